// The tables behind token names and keyword lookup: the keyword table (token.h), the keyword
// hash of 4096 slots and the two name tables that give the display names of the special codes
// and of the operators.
#pragma once
#include "compiler/frontend/token.h"

#include <cstdint>
#include <string>

struct TokenNameRow {
    int32_t nCode;
    const char* pszName;
};

// Names of the special codes and the operators, applied before the keyword names.
extern const TokenNameRow g_operatorNameTable[];
extern const int g_nOperatorNameCount;
// Applied last: repeats the special and operator names and adds those the first one lacks.
extern const TokenNameRow g_secondNameTable[];
extern const int g_nSecondNameCount;

constexpr int kKeywordHashSlots = 4096;
// The slot of a keyword: the symbol tables' name hash, modulo 4095 (the last slot stays empty).
uint32_t KeywordHashSlot(const char* pszText);

// The display names, indexed by token code, and the hash; built by BuildTokenNames.
extern std::string g_tokenNames[kTokenCodeCount];
extern const KeywordEntry* g_keywordHash[kKeywordHashSlots];
