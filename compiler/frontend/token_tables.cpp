/*
 * Turns spellings into token codes, and codes back into display names, keyword classes and types.
 * The class and type rows are computed from the keyword table at compile time; the hash, the
 * length filter and the names are filled once at run time. Keyword lookup and name queries trigger
 * that build themselves, but code that reads the global arrays directly needs BuildTokenNames to
 * have run first.
 */
#include "compiler/frontend/token_tables.h"

#include <array>
#include <cstring>

// Order matters twice: a later spelling of a code gives its display name (task, byte, #warn),
// and the hash keeps the later entry of a shared slot (none share one).
// Columns: spelling, code, the places where the keyword opens a type (a cast after "(", a
// declaration, a struct member), the type it names.
constexpr KeywordEntry g_keywordTable[kKeywordCount] = {
    {"break", tokBreak, 0, kwtNone},
    {"goto", tokGoto, 0, kwtNone},
    {"case", tokCase, 0, kwtNone},
    {"default", tokDefault, 0, kwtNone},
    {"continue", tokContinue, 0, kwtNone},
    {"const", tokConst, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtNone},
    {"compileConst", tokCompileConst, kwcStartsCast | kwcStartsDeclaration, kwtNone},
    {"string", tokStringKeyword, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtString},
    {"do", tokDo, 0, kwtNone},
    {"else", tokElse, 0, kwtNone},
    {"for", tokFor, 0, kwtNone},
    {"loop", tokLoop, 0, kwtNone},
    {"sizeof", tokSizeof, 0, kwtNone},
    {"if", tokIf, 0, kwtNone},
    {"inline", tokInline, kwcStartsDeclaration, kwtNone},
    {"intrinsic", tokIntrinsic, kwcStartsDeclaration, kwtNone},
    {"monitor", tokMonitor, 0, kwtNone},
    {"catch", tokCatch, 0, kwtNone},
    {"semaphore", tokSemaphore, 0, kwtNone},
    {"extern", tokExtern, kwcStartsDeclaration, kwtNone},
    {"volatile", tokVolatile, kwcStartsDeclaration | kwcStartsMember, kwtNone},
    {"noinit", tokNoinit, kwcStartsDeclaration | kwcStartsMember, kwtNone},
    {"signed", tokSigned, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtNone},
    {"rom", tokRom, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtNone},
    {"far", tokFar, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtNone},
    {"near", tokNear, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtNone},
    {"unsigned", tokUnsigned, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtNone},
    {"word", tokWord, kwcStartsDeclaration | kwcStartsMember, kwtInt},
    {"sub", tokSub, 0, kwtNone},
    {"call", tokCall, 0, kwtNone},
    {"repeat", tokRepeat, 0, kwtNone},
    {"deprecated", tokDeprecated, kwcStartsDeclaration | kwcStartsMember, kwtNone},
    {"bool", tokBool, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtBool},
    {"char", tokByte, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtByte},
    {"byte", tokByte, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtByte},
    {"short", tokShort, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtInt},
    {"int", tokInt, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtInt},
    {"long", tokLong, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtLong},
    {"double", tokDouble, kwcStartsDeclaration | kwcStartsMember, kwtFloat},
    {"float", tokFloat, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtFloat},
    {"program", tokProgram, 0, kwtNone},
    {"return", tokReturn, 0, kwtNone},
    {"static", tokStatic, kwcStartsDeclaration, kwtNone},
    {"switch", tokSwitch, 0, kwtNone},
    {"thread", tokTask, 0, kwtNone},
    {"task", tokTask, 0, kwtNone},
    {"void", tokVoid, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember, kwtVoid},
    {"while", tokWhile, 0, kwtNone},
    {"until", tokUntil, 0, kwtNone},
    {"typedef", tokTypedef, 0, kwtNone},
    {"enum", tokEnum, 0, kwtNone},
    {"struct", tokStruct, 0, kwtNone},
    {"union", tokUnion, 0, kwtNone},
    {"asm", tokAsm, 0, kwtNone},
    {"#define", tokDefine, 0, kwtNone},
    {"#undef", tokUndef, 0, kwtNone},
    {"defined", tokDefined, 0, kwtNone},
    {"#include", tokInclude, 0, kwtNone},
    {"#ifdef", tokIfdef, 0, kwtNone},
    {"#ifndef", tokIfndef, 0, kwtNone},
    {"#if", tokIfDirective, 0, kwtNone},
    {"#else", tokElseDirective, 0, kwtNone},
    {"#elif", tokElif, 0, kwtNone},
    {"#endif", tokEndif, 0, kwtNone},
    {"#pragma", tokPragma, 0, kwtNone},
    {"#error", tokErrorDirective, 0, kwtNone},
    {"#warning", tokWarningDirective, 0, kwtNone},
    {"#warn", tokWarningDirective, 0, kwtNone},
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
// The length of the keyword in each slot, so that most names are told apart without comparing.
static uint8_t s_anKeywordLength[kKeywordHashSlots];
// Bit n of a character's entry: some keyword of n characters (below 16) starts with it. Most
// names of a program are no keyword and are told so without hashing.
static uint16_t s_anKeywordLengthsByFirst[256];

uint32_t KeywordHashSlot(const char* pChars, size_t nLength) {
    uint32_t h = 0;
    for (size_t i = 0; i < nLength; ++i) {
        // Widening through signed char gives bytes above 127 the same value whether the platform's
        // plain char is signed or not.
        uint32_t c = uint32_t(int32_t(static_cast<signed char>(pChars[i])));
        // The last term brings the seven bits shifted out at the top back in at the bottom. For
        // "do", 'd' gives 100, then 'o' gives (111 ^ 100) + 12800 + 0 = 12811, and modulo 4095
        // that is slot 526.
        h = (c ^ h) + (h << 7) + (h >> 25);
    }
    return h % 4095;
}

uint32_t KeywordHashSlot(const char* pszText) {
    return KeywordHashSlot(pszText, std::strlen(pszText));
}

static void BuildKeywordHash() {
    for (auto& pSlot : g_keywordHash)
        pSlot = nullptr;
    for (const KeywordEntry& entry : g_keywordTable) {
        g_keywordHash[KeywordHashSlot(entry.pszText)] = &entry;
        // Must describe the same entry as the pointer: lookup tests this length first, and a wrong
        // one would hide the keyword.
        s_anKeywordLength[KeywordHashSlot(entry.pszText)] = uint8_t(std::strlen(entry.pszText));
        // The mask has 16 bits, so only lengths up to 15 can be marked; lookup sends longer names
        // straight to the hash. "do" sets bit 2 in the entry of 'd', "double" bit 6.
        if (std::strlen(entry.pszText) < 16)
            s_anKeywordLengthsByFirst[uint8_t(entry.pszText[0])] |=
                uint16_t(1u << std::strlen(entry.pszText));
    }
}

// Runs inside the initialiser of a static, so nothing called from here may look up a keyword or a
// name: that would enter the same initialiser again.
static void BuildTokenNamesOnce() {
    // A code that none of the three tables names keeps its empty string, which GetTokenNameRef
    // answers with "Bad token".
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
    // A function-local static: after the first call, one test of its guard.
    static const bool s_bBuilt = (BuildTokenNamesOnce(), true);
    (void)s_bBuilt;
}

int LookupKeyword(const char* pChars, size_t nLength) {
    BuildTokenNames();
    // The empty name is tested first because it has no first character, and the shift is reached
    // only for lengths the mask covers. "dog" stops here: the table's words on 'd' have 2, 6, 7 or
    // 10 characters, so bit 3 is clear.
    if (nLength == 0 || (nLength < 16 && !(s_anKeywordLengthsByFirst[uint8_t(pChars[0])] & (1u << nLength))))
        return tokIdentifier;
    // Passing the filter proves little: "du" gets here just as "do" does. A slot holds one entry,
    // so a single comparison settles it.
    const uint32_t nSlot = KeywordHashSlot(pChars, nLength);
    // Keyword texts have no NUL, so a name with one never matches.
    if (g_keywordHash[nSlot] && s_anKeywordLength[nSlot] == nLength &&
        std::memcmp(g_keywordHash[nSlot]->pszText, pChars, nLength) == 0)
        return g_keywordHash[nSlot]->nCode;
    return tokIdentifier;
}

int LookupKeyword(const char* pszText) {
    return LookupKeyword(pszText, std::strlen(pszText));
}

int LookupKeyword(const std::string& strText) {
    return LookupKeyword(strText.data(), strText.size());
}

const std::string& GetTokenNameRef(int nCode) {
    static const std::string s_strBadToken = "Bad token";
    BuildTokenNames();
    // Codes run from 0 to 121, so -1 and 122 stop at the range test before the array is indexed.
    if (nCode < 0 || nCode >= kTokenCodeCount || g_tokenNames[nCode].empty())
        return s_strBadToken;
    return g_tokenNames[nCode];
}

std::string GetTokenName(int nCode) {
    return GetTokenNameRef(nCode);
}

namespace {
// A code's class and type, the same for every spelling of it.
struct KeywordCodeRow {
    uint8_t nClass = 0;
    uint8_t nType = kwtNone;
};
constexpr std::array<KeywordCodeRow, kTokenCodeCount> BuildKeywordCodeRows() {
    std::array<KeywordCodeRow, kTokenCodeCount> rows{};
    for (const KeywordEntry& entry : g_keywordTable) {
        rows[entry.nCode].nClass = entry.nClass;
        rows[entry.nCode].nType = entry.nType;
    }
    return rows;
}
constexpr std::array<KeywordCodeRow, kTokenCodeCount> kKeywordCodeRows = BuildKeywordCodeRows();
// Compares each table entry with the row its code ended up with. If "char" named another type than
// "byte", the row would hold that of "byte", and "char" would stop the build.
constexpr bool SpellingsOfACodeAgree() {
    for (const KeywordEntry& entry : g_keywordTable) {
        if (kKeywordCodeRows[entry.nCode].nClass != entry.nClass ||
            kKeywordCodeRows[entry.nCode].nType != entry.nType) {
            return false;
        }
    }
    return true;
}
static_assert(SpellingsOfACodeAgree(), "every spelling of a keyword has its code's class and type");
} // namespace

// True when any of the bits asked for is set, not all of them. "word" opens a declaration but not
// a cast, so kwcStartsCast | kwcStartsDeclaration gives true for it and kwcStartsCast alone false.
bool KeywordHasClass(int nCode, uint8_t nClass) {
    return nCode >= 0 && nCode < kTokenCodeCount && (kKeywordCodeRows[nCode].nClass & nClass) != 0;
}

// kwtNone does not mean that the code opens no type: const and unsigned do, yet name none here.
int GetKeywordType(int nCode) {
    return nCode >= 0 && nCode < kTokenCodeCount ? int(kKeywordCodeRows[nCode].nType) : int(kwtNone);
}

// A token's text: its own, or the name of its code.
std::string CToken::GetText() const {
    // Keywords answer with the name of their code, not the source spelling: "thread" scans to
    // tokTask and reads back as "task".
    if (TokenCarriesText(nCode))
        return strText;
    return GetTokenName(nCode);
}

// The reference may be to the token's own text, which changes with its next scan; GetText gives a
// copy to keep.
const std::string& CToken::GetTextRef() const {
    static const std::string s_strBadString = "Bad String";
    if (TokenCarriesText(nCode))
        return bHasText ? strText : s_strBadString;
    return GetTokenNameRef(nCode);
}
