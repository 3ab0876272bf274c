/*
 * Answers four requests on a RegKeyHandle, each going straight to the platform store the handle
 * points at. No state is kept between calls: values, names and subkeys are fetched afresh from the
 * store. A null pStore is caught first in each function, and failures come back as Win32 error
 * codes or, for the counts, as zeros.
 */
#include "core/registry_text.h"

#include <cstdio>

long RegValueToText(const RegKeyHandle& key, const std::string& strValueName, std::string& strText) {
    platform::RegValue value;
    long nResult = ERROR_FILE_NOT_FOUND;
    if (!key.pStore)
        nResult = ERROR_INVALID_HANDLE;
    else if (key.pStore->GetValue(key.strPath, strValueName, value))
        nResult = value.data.size() > 16383 ? ERROR_MORE_DATA : ERROR_SUCCESS;
    char buffer[64];
    // A failure is reported twice, as text and as the result. Data above 16383 bytes counts as
    // one, although it was read.
    if (nResult != ERROR_SUCCESS) {
        std::snprintf(buffer, sizeof buffer, "Error result: %ld", nResult);
        strText = buffer;
        return nResult;
    }
    switch (value.nType) {
    case REG_NONE:
        strText = "No defined value type";
        break;
    case REG_SZ:
    case REG_EXPAND_SZ:
        strText = "\"" + value.data + "\"";
        break;
    case REG_BINARY:
        strText = "Binary Data";
        break;
    case REG_DWORD: {
        uint32_t n = 0;
        // The low byte comes first: 2C 01 00 00 gives 300. Missing bytes count as zero, and
        // FFFFFFFF prints as -1.
        for (size_t i = 0; i < 4 && i < value.data.size(); ++i)
            n |= uint32_t(uint8_t(value.data[i])) << (8 * i);
        std::snprintf(buffer, sizeof buffer, "%d", int(n));
        strText = buffer;
        break;
    }
    // Other types return success but leave strText as the caller passed it.
    default:
        break;
    }
    return nResult;
}

long RegEnumValueName(const RegKeyHandle& key, int nIndex, std::string& strName) {
    if (!key.pStore) {
        strName = "<Bad index>";
        return ERROR_INVALID_HANDLE;
    }
    auto names = key.pStore->ValueNames(key.strPath);
    if (nIndex < 0 || size_t(nIndex) >= names.size()) {
        strName = "<Bad index>";
        return ERROR_NO_MORE_ITEMS;
    }
    strName = names[size_t(nIndex)];
    return ERROR_SUCCESS;
}

void RegQueryKeyCounts(const RegKeyHandle& key, int& nSubKeys, int& nValues) {
    nSubKeys = nValues = 0;
    if (!key.pStore || !key.pStore->KeyExists(key.strPath))
        return;
    nSubKeys = int(key.pStore->SubKeys(key.strPath).size());
    nValues = int(key.pStore->ValueNames(key.strPath).size());
}

long RegDeleteKeyTree(const RegKeyHandle& parent, const std::string& strName) {
    if (!parent.pStore)
        return ERROR_INVALID_HANDLE;
    std::string strKey = parent.strPath.empty() ? strName : parent.strPath + "\\" + strName;
    parent.pStore->CreateKey(strKey); // opened with full access, made when missing
    parent.pStore->BeginBatch();
    auto subKeys = parent.pStore->SubKeys(strKey);
    // Children are deleted before their parent, from a list taken before the first deletion; each
    // recursion opens its own batch inside this one.
    for (size_t i = subKeys.size(); i-- > 0;)
        RegDeleteKeyTree(RegKeyHandle{parent.pStore, strKey}, subKeys[i]);
    bool bDeleted = parent.pStore->DeleteKeyTree(strKey);
    parent.pStore->EndBatch();
    return bDeleted ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}
