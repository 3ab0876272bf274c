#include "compiler/frontend/token_tables.h"

#include <cstring>
#include <mutex>

// Order matters twice: a later spelling of a code gives its display name (task, byte, #warn),
// and the hash keeps the later entry of a shared slot (none share one).
const KeywordEntry g_keywordTable[kKeywordCount] = {
    {"break", tokBreak},
    {"goto", tokGoto},
    {"case", tokCase},
    {"default", tokDefault},
    {"continue", tokContinue},
    {"const", tokConst},
    {"compileConst", tokCompileConst},
    {"string", tokStringKeyword},
    {"do", tokDo},
    {"else", tokElse},
    {"for", tokFor},
    {"loop", tokLoop},
    {"sizeof", tokSizeof},
    {"if", tokIf},
    {"inline", tokInline},
    {"intrinsic", tokIntrinsic},
    {"monitor", tokMonitor},
    {"catch", tokCatch},
    {"semaphore", tokSemaphore},
    {"extern", tokExtern},
    {"volatile", tokVolatile},
    {"noinit", tokNoinit},
    {"signed", tokSigned},
    {"rom", tokRom},
    {"far", tokFar},
    {"near", tokNear},
    {"unsigned", tokUnsigned},
    {"word", tokWord},
    {"sub", tokSub},
    {"call", tokCall},
    {"repeat", tokRepeat},
    {"deprecated", tokDeprecated},
    {"bool", tokBool},
    {"char", tokByte},
    {"byte", tokByte},
    {"short", tokShort},
    {"int", tokInt},
    {"long", tokLong},
    {"double", tokDouble},
    {"float", tokFloat},
    {"program", tokProgram},
    {"return", tokReturn},
    {"static", tokStatic},
    {"switch", tokSwitch},
    {"thread", tokTask},
    {"task", tokTask},
    {"void", tokVoid},
    {"while", tokWhile},
    {"until", tokUntil},
    {"typedef", tokTypedef},
    {"enum", tokEnum},
    {"struct", tokStruct},
    {"union", tokUnion},
    {"asm", tokAsm},
    {"#define", tokDefine},
    {"#undef", tokUndef},
    {"defined", tokDefined},
    {"#include", tokInclude},
    {"#ifdef", tokIfdef},
    {"#ifndef", tokIfndef},
    {"#if", tokIfDirective},
    {"#else", tokElseDirective},
    {"#elif", tokElif},
    {"#endif", tokEndif},
    {"#pragma", tokPragma},
    {"#error", tokErrorDirective},
    {"#warning", tokWarningDirective},
    {"#warn", tokWarningDirective},
};

// The names of the codes that are neither keywords nor operators.
const TokenNameRow g_specialNameTable[] = {
    {tokEOF, "EOF"},
    {tokUndefined, "Undefined"},
    {tokUnknown, "???"},
    {tokString, "String"},
    {tokWhitespace, "Whitespace"},
    {tokNewLine, "NewLine"},
    {tokIdentifier, "Identifier"},
    {tokNumeric, "Numeric"},
    {tokReference, "#argument"},
};

std::string g_tokenNames[kTokenCodeCount];
const KeywordEntry* g_keywordHash[kKeywordHashSlots];

uint32_t KeywordHashSlot(const char* pszText) {
    uint32_t h = 0;
    for (const char* p = pszText; *p; ++p) {
        uint32_t c = uint32_t(int32_t(static_cast<signed char>(*p)));
        h = (c ^ h) + (h << 7) + (h >> 25);
    }
    return h % 4095;
}

static void BuildKeywordHash() {
    for (auto& pSlot : g_keywordHash)
        pSlot = nullptr;
    for (const KeywordEntry& entry : g_keywordTable)
        g_keywordHash[KeywordHashSlot(entry.pszText)] = &entry;
}

static void BuildTokenNamesOnce() {
    for (auto& strName : g_tokenNames)
        strName.clear();
    BuildKeywordHash();
    for (const KeywordEntry& entry : g_keywordTable)
        g_tokenNames[entry.nCode] = entry.pszText;
    for (const OperatorRow& row : kOperatorTable)
        g_tokenNames[row.nToken] = row.pszSpelling;
    for (const TokenNameRow& row : g_specialNameTable)
        g_tokenNames[row.nCode] = row.pszName;
}

void BuildTokenNames() {
    static std::once_flag s_built;
    std::call_once(s_built, BuildTokenNamesOnce);
}

int LookupKeyword(const char* pszText) {
    BuildTokenNames();
    const KeywordEntry* pEntry = g_keywordHash[KeywordHashSlot(pszText)];
    if (pEntry && std::strcmp(pEntry->pszText, pszText) == 0)
        return pEntry->nCode;
    return tokIdentifier;
}

int LookupKeyword(const std::string& strText) {
    // An embedded NUL can never match a keyword.
    if (strText.find('\0') != std::string::npos)
        return tokIdentifier;
    return LookupKeyword(strText.c_str());
}

const std::string& GetTokenNameRef(int nCode) {
    static const std::string s_strBadToken = "Bad token";
    BuildTokenNames();
    if (nCode < 0 || nCode >= kTokenCodeCount || g_tokenNames[nCode].empty())
        return s_strBadToken;
    return g_tokenNames[nCode];
}

std::string GetTokenName(int nCode) {
    return GetTokenNameRef(nCode);
}
