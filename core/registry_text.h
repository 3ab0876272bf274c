// Registry reading for the registry information window: values as text, value names by
// index, key counts and the deletion of a whole key tree.
#pragma once
#include "platform/registry_store.h"

#include <string>

// An open key: a store and a key path in it.
struct RegKeyHandle {
    platform::CRegistryStore* pStore = nullptr;
    std::string strPath;
};

long RegValueToText(const RegKeyHandle& key, const std::string& strValueName, std::string& strText);
long RegEnumValueName(const RegKeyHandle& key, int nIndex, std::string& strName);
void RegQueryKeyCounts(const RegKeyHandle& key, int& nSubKeys, int& nValues);
long RegDeleteKeyTree(const RegKeyHandle& parent, const std::string& strName);
