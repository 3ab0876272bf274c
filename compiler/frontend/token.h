// Tokens: what the reader scans from text, the preprocessor filters and expands and the parser
// consumes. A token has a code (eTokenCode), the position of the line it was read from, its own
// text (identifiers, numbers, strings, unknown characters) and, for numbers, a value. Keywords,
// directive words and operators are known by their code alone; their display name is the text.
#pragma once
#include "core/syntax_object.h"

#include <cstdint>
#include <string>

class CPreprocessorSymbol;

// Token codes. Operators stay token codes inside the syntax tree, so these numbers are fixed.
enum eTokenCode : int32_t {
    tokEOF = 0,        // end of input
    tokUndefined = 1,  // nothing scanned yet, or a stray backslash
    tokUnknown = 2,    // "???": a character that starts no token, an unterminated string or char
    tokString = 3,     // string literal, text without the quotes
    tokWhitespace = 4, // a run of blanks, only when blanks are significant
    tokNewLine = 5,    // a line end, only when line ends are significant

    // keywords
    tokMonitor = 6,
    tokCatch = 7,
    tokProgram = 8,
    tokTask = 9, // also "thread"
    tokInline = 10,
    tokIf = 11,
    tokElse = 12,
    tokSwitch = 13,
    tokCase = 14,
    tokDefault = 15,
    tokReturn = 16,
    tokBreak = 17,
    tokGoto = 18,
    tokContinue = 19,
    tokFor = 20,
    tokDo = 21,
    tokWhile = 22,
    tokSizeof = 23,
    tokUntil = 24,
    tokLoop = 25,
    tokTypedef = 26,
    tokEnum = 27,
    tokStruct = 28,
    tokUnion = 29,
    tokAsm = 30,
    tokIntrinsic = 31,
    tokSemaphore = 32,
    tokVoid = 33,
    tokByte = 34, // also "char"
    tokShort = 35,
    tokWord = 36,
    tokInt = 37,
    tokBool = 38,
    tokLong = 39,
    tokDouble = 40,
    tokFloat = 41,
    tokDeprecated = 42,
    tokStatic = 43,
    tokConst = 44,
    tokCompileConst = 45,
    tokStringKeyword = 46, // the type word "string"
    tokSigned = 47,
    tokUnsigned = 48,
    tokExtern = 49,
    tokVolatile = 50,
    tokNoinit = 51,
    tokRom = 52,
    tokFar = 53,
    tokNear = 54,
    tokSub = 55,
    tokCall = 56,
    tokRepeat = 57,

    tokIdentifier = 58,
    tokNumeric = 59, // integer, float or character constant

    // operators and punctuation
    tokAssign = 60,           // =
    tokAt = 61,               // @
    tokEqual = 62,            // ==
    tokNotEqual = 63,         // !=
    tokGreater = 64,          // >
    tokLess = 65,             // <
    tokGreaterEqual = 66,     // >=
    tokLessEqual = 67,        // <=
    tokPlus = 68,             // +
    tokMinus = 69,            // -
    tokStar = 70,             // *
    tokSlash = 71,            // /
    tokPercent = 72,          // %
    tokShiftLeft = 73,        // <<
    tokShiftRight = 74,       // >>
    tokIncrement = 75,        // ++
    tokDecrement = 76,        // --
    tokQuestion = 77,         // ?
    tokAmpersand = 78,        // &
    tokBar = 79,              // |
    tokLogicalAnd = 80,       // &&
    tokLogicalOr = 81,        // ||
    tokNot = 82,              // !
    tokTilde = 83,            // ~
    tokCaret = 84,            // ^
    tokLeftParen = 85,        // (
    tokRightParen = 86,       // )
    tokLeftBrace = 87,        // {
    tokRightBrace = 88,       // }
    tokLeftBracket = 89,      // [
    tokRightBracket = 90,     // ]
    tokPlusAssign = 91,       // +=
    tokMinusAssign = 92,      // -=
    tokAndAssign = 93,        // &=
    tokOrAssign = 94,         // |=
    tokTimesAssign = 95,      // *=
    tokDivideAssign = 96,     // /=
    tokModAssign = 97,        // %=
    tokShiftLeftAssign = 98,  // <<=
    tokShiftRightAssign = 99, // >>=
    tokXorAssign = 100,       // ^=
    tokSemicolon = 101,       // ;
    tokColon = 102,           // :
    tokComma = 103,           // ,
    tokArrow = 104,           // ->
    tokDot = 105,             // .
    tokDotDot = 106,          // ..
    tokEllipsis = 107,        // ...

    // directive words, recognised with their '#' at the start of a line
    tokDefine = 108,
    tokUndef = 109,
    tokInclude = 110,
    tokReference = 111, // "#argument": a macro or macro parameter reference inside the preprocessor
    tokIfdef = 112,
    tokIfndef = 113,
    tokIfDirective = 114,
    tokElseDirective = 115,
    tokElif = 116,
    tokEndif = 117,
    tokDefined = 118, // "defined", without '#'
    tokPragma = 119,
    tokErrorDirective = 120,
    tokWarningDirective = 121, // also "#warn"
};
constexpr int kTokenCodeCount = 122;

// Where a keyword opens a type.
enum eKeywordClass : uint8_t {
    kwcStartsCast = 1,        // after "(": the parenthesis is a cast
    kwcStartsDeclaration = 2, // at the start of a statement: it is a declaration
    kwcStartsMember = 4,      // in a struct's braces: a member's declaration
};
// The type a type keyword names.
enum eKeywordType : uint8_t {
    kwtNone = 0,
    kwtVoid,
    kwtByte, // byte-sized where the platform has byte variables
    kwtInt,
    kwtBool,
    kwtLong,
    kwtFloat,
    kwtString,
};

// The keyword table: every spelling of a keyword or directive word with its code, its class
// (eKeywordClass bits) and the type it names.
struct KeywordEntry {
    const char* pszText;
    int32_t nCode;
    uint8_t nClass;
    uint8_t nType;
};
constexpr int kKeywordCount = 68;
extern const KeywordEntry g_keywordTable[kKeywordCount];
bool KeywordHasClass(int nCode, uint8_t nClass);
// An eKeywordType; kwtNone for a code that names no type.
int GetKeywordType(int nCode);

// The keyword's code when the text is one (exact, case-sensitive), else tokIdentifier.
int LookupKeyword(const char* pszText);
int LookupKeyword(const std::string& strText);
int LookupKeyword(const char* pChars, size_t nLength);
// The display name of a code; "Bad token" when it has none.
std::string GetTokenName(int nCode);
const std::string& GetTokenNameRef(int nCode);
// Builds the keyword hash and the display names; done once, later calls do nothing.
void BuildTokenNames();

class CToken {
  public:
    CToken() = default;
    CToken(const CToken& other);
    CToken& operator=(const CToken& other);
    CToken(CToken&& other) noexcept = default;
    CToken& operator=(CToken&& other) noexcept = default;
    virtual ~CToken() = default;

    // Becomes what a copy of other would make it, taking other's text instead of copying it:
    // other is left with an empty text (its "has a text" as it was) for its next scan.
    void TakeFrom(CToken& other) {
        if (this == &other)
            return;
        CopyPlainFields(other);
        // A text is never kept without its flag, so as in the copy: an empty text leaves ours as it was.
        bHasText = bHasText || other.bHasText;
        // Most tokens (operators, keywords) have no text of their own: nothing to move then.
        strText.clear();
        if (!other.strText.empty())
            strText.swap(other.strText); // ours is empty: other's text comes over, other's is left empty
    }

  private:
    // Everything but the text and its flag, which the copy and the take treat each in its way.
    void CopyPlainFields(const CToken& other) {
        nCode = other.nCode;
        pos = other.pos;
        fValue = other.fValue;
        nValue = other.nValue;
        bIsFloat = other.bIsFloat;
        pReference = other.pReference;
    }

  public:
    // Frees the text; code Undefined at the position, values reset; the reference stays.
    void Reset(const CSourcePosition& position);

    // The own text for codes 2, 3, 58 and 59, else the display name. A text-carrying token
    // without text gives "" here and "Bad String" from the reference form.
    std::string GetText() const;
    const std::string& GetTextRef() const;
    // The own text as stored, whatever the code ("" without one).
    const std::string& GetOwnText() const { return strText; }
    bool HasOwnText() const { return bHasText; }
    void SetText(const std::string& strNewText);
    void SetText(const char* pszChars, size_t nLength);
    void AppendChar(char c);
    void AppendChars(const char* pszChars, size_t nCount);
    void ClearText(); // empties the text, keeping it allocated
    void FreeText();  // drops the text altogether

    // Stores a 64-bit value by the 32-bit rule: from 2^32-1 up it becomes 2147483647, below -2^31
    // it becomes -2147483648, anything else keeps its low 32 bits.
    void SetInt(int64_t nNewValue);
    void SetFloat(int64_t nNumerator, int64_t nDenominator);
    void SetReference(CPreprocessorSymbol* pSymbol);
    double GetValue() const { return bIsFloat ? double(fValue) : double(nValue); }
    int32_t GetIntValue() const { return nValue; }
    CPreprocessorSymbol* GetReference() const { return pReference; }

    void SetPosition(const CSourcePosition& position) { pos = position; }
    void SetFileIndex(int32_t nFileIndex) { pos.nFileIndex = nFileIndex; }
    void SetPosition(int32_t nFileIndex, int32_t nLine) { pos = CSourcePosition(nFileIndex, nLine); }

    int32_t nCode = tokUndefined;
    CSourcePosition pos;
    float fValue = 0.0f;
    int32_t nValue = -1;
    bool bIsFloat = false;
    CPreprocessorSymbol* pReference = nullptr; // only on reference tokens (code 111), not owned

  private:
    // The text is kept by value: the readers reuse the same tokens for every scan, so copying
    // seldom allocates. bHasText tells an empty text from none.
    std::string strText;
    bool bHasText = false;
};

// True for the codes whose text is their own (unknown, string, identifier, number).
constexpr bool TokenCarriesText(int nCode) {
    return nCode == tokUnknown || nCode == tokString || nCode == tokIdentifier || nCode == tokNumeric;
}
