// The tables behind token names and keyword lookup: the keyword table (token.h), the keyword
// hash of 4096 slots and the names of the special codes; the operators' names are their
// spellings in the operator table (operator_table.h).
#pragma once
#include "compiler/frontend/operator_table.h"
#include "compiler/frontend/token.h"

#include <cstdint>
#include <string>

struct TokenNameRow {
    int32_t nCode;
    const char* pszName;
};

// Names of the codes that are neither keywords nor operators (end of input, identifier, ...).
extern const TokenNameRow g_specialNameTable[9];

constexpr int kKeywordHashSlots = 4096;
// The slot of a keyword: the symbol tables' name hash, modulo 4095 (the last slot stays empty).
uint32_t KeywordHashSlot(const char* pszText);
uint32_t KeywordHashSlot(const char* pChars, size_t nLength);

// The display names, indexed by token code, and the hash; built by BuildTokenNames.
extern std::string g_tokenNames[kTokenCodeCount];
extern const KeywordEntry* g_keywordHash[kKeywordHashSlots];
