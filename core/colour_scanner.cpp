// The colour scanner: one pass over a line with a small token state machine (none, brace, label
// colon, number, hexadecimal, binary, name, operator). Comments, strings and escapes are followed
// before any token rule, so a quote or a comment opener ends whatever token was being read; a token
// that cannot take the next character is classified and that character is scanned again.
#include "core/colour_scanner.h"

#include "core/settings.h"
#include "core/slot.h"

#include <cctype>
#include <cstring>
#include <unordered_set>

uint32_t g_aPaletteColours[kPaletteEntries];

namespace {

class CFallbackSystemColours : public ISystemColours {
  public:
    uint32_t GetSystemColour(int nWhich) override {
        switch (nWhich) {
        case sysWindow:
            return 0xFFFFFF;
        case sysScrollBar:
            return 0xC8C8C8;
        case sysHighlight:
            return 0xD77800;
        case sysHighlightText:
            return 0xFFFFFF;
        default:
            return 0x000000;
        }
    }
};
CFallbackSystemColours g_fallbackColours;
ISystemColours* g_pSystemColours = &g_fallbackColours;
IColourNameLookup* g_pNameLookup = nullptr;

// The fixed entries of the palette, 15 to 35.
const uint32_t g_fixedColours[] = {
    0x000000, 0xD2D2D2, 0x969696, 0x3C3C3C, 0xFFFFFF, 0x0000FF, 0xCCCCFF,
    0x2100A5, 0x00FF00, 0xCCFFCC, 0x33CA33, 0x008000, 0xFF0000, 0xFFECCC,
    0xCC3333, 0x00FFFF, 0xCCFFFF, 0x0099FF, 0xFF00FF, 0x007BFF, 0xF2F2F2,
};
static_assert(sizeof g_fixedColours / sizeof g_fixedColours[0] == kPaletteEntries - 15, "entries 15..35");

// The keyword list; "static", "inline" and "intrinsic" appear twice, as they always have.
const char* const g_apszKeywords[] = {
    "for",
    "if",
    "else",
    "while",
    "case",
    "default",
    "do",
    "switch",
    "deprecated",
    "bool",
    "int",
    "short",
    "long",
    "float",
    "char",
    "double",
    "void",
    "string",
    "noinit",
    "false",
    "true",
    "extern",
    "static",
    "inline",
    "const",
    "compileConst",
    "unsigned",
    "signed",
    "volatile",
    "static",
    "intrinsic",
    "rom",
    "typedef",
    "struct",
    "enum",
    "union",
    "class",
    "this",
    "try",
    "new",
    "main",
    "typeid",
    "register",
    "inline",
    "intrinsic",
    "sizeof",
    "continue",
    "break",
    "return",
    "goto",
    "#include",
    "#ifdef",
    "#ifndef",
    "#if",
    "#else",
    "#elif",
    "#endif",
    "#define",
    "#undef",
    "#pragma",
    "#warning",
    "#warn",
    "#error",
    "byte",
    "asm",
    "word",
    "taskNameConstant",
    "taskNameVariable",
    "functionReturn",
    "variable",
    "variableRefByte",
    "variableRefWord",
    "variableRefLong",
    "variableRefFloat",
    "variableRefString",
    "variableRefFNExists",
    "variableRefRAM",
    "variableRefPointer",
    "varArgList",
    "startTask",
    "StartTask",
    "StopTask",
    "validNxtFileName",
    "filenameExists",
    "voidPtr",
    "stringConstant",
    "function",
    "shortVariable",
    "variableIndex",
    "parameterIndex",
    "parameterIndexByte",
    "parameterType",
    "program",
    "task",
    "thread",
    "monitor",
    "acquire",
    "catch",
    "start",
    "sub",
    "stop",
    "repeat",
    "loop",
};
static_assert(sizeof g_apszKeywords / sizeof g_apszKeywords[0] == 103, "103 keywords");

const char* const g_apszOperators[] = {
    ":", ";",  ",", "=",  "+=", "-=", "*=", "/=", "%=", "==", "!=", "^=", "&=", "|=", "<>",
    ">", ">=", "<", "<=", "(",  ")",  "{",  "}",  "[",  "]",  "+",  "-",  "*",  "/",  "%",
    "?", "~",  "!", "^",  "|",  "||", "&",  "&&", "++", "--", "<<", ">>", "::",
};
static_assert(sizeof g_apszOperators / sizeof g_apszOperators[0] == 43, "43 operators");

const std::unordered_set<std::string>& KeywordSet() {
    static const std::unordered_set<std::string> keywords = [] {
        std::unordered_set<std::string> set(200);
        for (const char* pszKeyword : g_apszKeywords)
            set.insert(pszKeyword);
        return set;
    }();
    return keywords;
}

bool IsLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsNameChar(unsigned char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '#';
}
bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t';
}

void ScanLine(const CSourceTextLine& line, const LexerState& stateStart, ColourSpanTable& spans,
              LexerState& stateEnd, bool bBracesOnly) {
    ScanSourceLineColours(line.GetText(), line.GetLength(), stateStart, spans, stateEnd, bBracesOnly);
}

// Token states of the full scan.
enum : int {
    tsNone = 0,
    tsBrace = 1,
    tsLabel = 2,
    tsNumber = 3,
    tsHex = 4,
    tsBinary = 5,
    tsName = 6,
    tsOperator = 7,
};

constexpr int kMaxTokenChars = 64;

} // namespace

// ---- palette ----------------------------------------------------------------------------------

ISystemColours* SetSystemColours(ISystemColours* pColours) {
    return ReplaceSlot(g_pSystemColours, pColours, &g_fallbackColours);
}

uint32_t GetSystemColour(int nWhich) {
    return g_pSystemColours->GetSystemColour(nWhich);
}

uint32_t GetPaletteColor(int nIndex) {
    switch (nIndex) {
    case 0:
        return uint32_t(theSettings.normalText);
    case 1:
        return uint32_t(theSettings.Comments);
    case 2:
        return uint32_t(theSettings.Numbers);
    case 3:
        return uint32_t(theSettings.Operators);
    case 4:
        return uint32_t(theSettings.Keywords);
    case 5:
        return uint32_t(theSettings.Intrinsics);
    case 6:
        return uint32_t(theSettings.Rreprocessor);
    case 7:
        return uint32_t(theSettings.Assembly);
    case 8:
    case 9:
    case 12:
        return GetSystemColour(sysWindow);
    case 10:
        return GetSystemColour(sysScrollBar);
    case 11:
        return GetSystemColour(sysHighlight);
    case 13:
    case 14:
        return GetSystemColour(sysHighlightText);
    default:
        return (nIndex >= 15 && nIndex < kPaletteEntries) ? g_fixedColours[nIndex - 15] : 0;
    }
}

void InitPaletteColors() {
    std::memset(g_aPaletteColours, 0, sizeof g_aPaletteColours);
    for (int i = 0; i < kPaletteEntries; ++i)
        g_aPaletteColours[i] = GetPaletteColor(i);
}

// ---- token tests --------------------------------------------------------------------------------

bool IsNumberToken(const std::string& strText) {
    const size_t n = strText.size();
    if (n >= 2 && strText[0] == '0' && (strText[1] == 'x' || strText[1] == 'X')) {
        if (n == 2)
            return false;
        for (size_t i = 2; i < n; ++i)
            if (!IsHexDigit((unsigned char)strText[i]))
                return false;
        return true;
    }
    if (n >= 2 && strText[0] == '0' && (strText[1] == 'b' || strText[1] == 'B')) {
        if (n == 2)
            return false;
        for (size_t i = 2; i < n; ++i)
            if (strText[i] != '0' && strText[i] != '1')
                return false;
        return true;
    }
    if (n == 0 || !IsDigit((unsigned char)strText[0]))
        return false;
    const bool bUnderscores = theSettings.NumericsAllowUnderscoresForReadability != 0;
    for (size_t i = 1; i < n; ++i) {
        const char c = strText[i];
        if (!(IsDigit((unsigned char)c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' ||
              (c == '_' && bUnderscores)))
            return false;
    }
    return true;
}

bool IsOperatorToken(const std::string& strText) {
    for (const char* pszOperator : g_apszOperators) {
        const size_t n = std::strlen(pszOperator);
        if (n != strText.size())
            continue;
        bool bEqual = true;
        for (size_t i = 0; i < n && bEqual; ++i)
            bEqual = std::tolower((unsigned char)pszOperator[i]) == std::tolower((unsigned char)strText[i]);
        if (bEqual)
            return true;
    }
    return false;
}

bool IsKeywordToken(const std::string& strText) {
    return KeywordSet().count(strText) != 0;
}

// ---- name lookup --------------------------------------------------------------------------------

IColourNameLookup* SetColourNameLookup(IColourNameLookup* pLookup) {
    return ReplaceSlot(g_pNameLookup, pLookup);
}

int GetNameColourClass(const std::string& strName) {
    return g_pNameLookup ? g_pNameLookup->GetNameColourClass(strName) : kNoColourClass;
}

// ---- the scanner --------------------------------------------------------------------------------

void ScanSourceLineColours(const char* pszText, int nLength, const LexerState& stateStart,
                           ColourSpanTable& spans, LexerState& stateEnd, bool bBracesOnly) {
    stateEnd = stateStart;
    stateEnd.nContinuation = 0;
    stateEnd.nLabel = 0;
    spans.Reset(clrNormalText);
    if (!pszText || nLength <= 0) {
        stateEnd.nFlags = stateStart.nFlags & (lexBlockComment | lexString);
        return;
    }
    // Spans are only recorded inside the line.
    auto setClass = [&](int nColumn, int nClass) {
        if (nColumn >= 0 && nColumn < nLength)
            AddColourSpan(spans, nColumn, uint32_t(nClass));
    };
    uint32_t& nFlags = stateEnd.nFlags;
    nFlags &= ~uint32_t(lexNotScanned);
    if (stateStart.nFlags & (lexLineComment | lexBlockComment))
        setClass(0, clrComment);
    else if (stateStart.nFlags & (lexString | lexCharConstant))
        setClass(0, clrNumber);
    else if (stateStart.nFlags & lexPreprocessor)
        setClass(0, clrPreprocessor);
    bool bStartOfLine = (stateStart.nFlags & ~uint32_t(lexBlockComment)) == 0;
    bool bFirstKeyword = true;
    int nTokenState = tsNone;
    int nTokenStart = 0;
    char cLastSignificant = 0;
    char p = 0;
    auto defaultClass = [&]() { return (nFlags & lexPreprocessor) ? clrPreprocessor : clrNormalText; };
    auto charAt = [&](int i) -> char { return (i >= 0 && i < nLength) ? pszText[i] : '\0'; };
    auto tokenText = [&](int nEnd) {
        int n = nEnd - nTokenStart;
        if (n > kMaxTokenChars)
            n = kMaxTokenChars;
        return std::string(pszText + nTokenStart, size_t(n < 0 ? 0 : n));
    };
    // Classifies a finished name token that ended before nEnd.
    auto finishName = [&](int nEnd) {
        const std::string strToken = tokenText(nEnd);
        if (IsKeywordToken(strToken)) {
            setClass(nTokenStart, clrKeyword);
            if (bFirstKeyword) {
                bFirstKeyword = false;
                static const char* const apszOpeners[] = {"if", "else", "for", "while"};
                for (const char* pszOpener : apszOpeners)
                    if (strToken.compare(0, std::strlen(pszOpener), pszOpener) == 0)
                        stateEnd.nContinuation = 1;
            }
            return;
        }
        const int nClass = GetNameColourClass(strToken);
        setClass(nTokenStart, nClass == kNoColourClass ? defaultClass() : nClass);
    };

    for (int i = 0; i <= nLength; ++i) {
        const char c = charAt(i);
        if (nFlags & lexLineComment)
            break;
        // A token in progress takes the character, or ends and lets it be scanned afresh.
        if (nTokenState >= tsNumber) {
            bool bContinues = false;
            switch (nTokenState) {
            case tsNumber:
                if (i == nTokenStart + 1 && pszText[nTokenStart] == '0' && (c == 'x' || c == 'X')) {
                    nTokenState = tsHex;
                    bContinues = true;
                } else if (i == nTokenStart + 1 && pszText[nTokenStart] == '0' && (c == 'b' || c == 'B')) {
                    nTokenState = tsBinary;
                    bContinues = true;
                } else {
                    bContinues = c != '\0' && IsNumberToken(tokenText(i + 1));
                }
                break;
            case tsHex:
            case tsBinary:
                if (i == nTokenStart + 2 &&
                    !(nTokenState == tsHex ? IsHexDigit((unsigned char)c) : (c == '0' || c == '1'))) {
                    // "0x" without a digit: the 0 is a number and the letter starts again.
                    nTokenState = tsNone;
                    i = nTokenStart; // the loop's step moves on to the letter
                    setClass(i + 1, defaultClass());
                    p = pszText[nTokenStart];
                    continue;
                }
                bContinues = c != '\0' && IsNumberToken(tokenText(i + 1));
                break;
            case tsName:
                bContinues = IsNameChar((unsigned char)c);
                if (!bContinues)
                    finishName(i);
                break;
            case tsOperator:
                bContinues = c != '\0' && IsOperatorToken(tokenText(i + 1));
                break;
            }
            if (bContinues) {
                p = c;
                continue;
            }
            nTokenState = tsNone;
            // A slash that turns out to open a comment keeps its span for the comment colour.
            if (!(p == '/' && (c == '/' || c == '*')))
                setClass(i, defaultClass());
        }
        if (nFlags & lexEscape) {
            nFlags &= ~uint32_t(lexEscape);
            p = 0;
            continue;
        }
        if (c == '\\') {
            nFlags |= lexEscape;
            p = 0;
            continue;
        }
        if (nFlags & lexString) {
            if (c == '"') {
                nFlags &= ~uint32_t(lexString);
                setClass(i, clrOperator);
                setClass(i + 1, defaultClass());
            }
            p = c;
            continue;
        }
        if (nFlags & lexCharConstant) {
            if (c == '\'') {
                nFlags &= ~uint32_t(lexCharConstant);
                setClass(i, clrOperator);
                setClass(i + 1, defaultClass());
            }
            p = c;
            continue;
        }
        if (nFlags & lexBlockComment) {
            if (p == '*' && c == '/') {
                nFlags &= ~uint32_t(lexBlockComment);
                if (i == nLength - 1)
                    break;
                setClass(i + 1, defaultClass());
                nTokenState = tsNone;
                p = 0;
                continue;
            }
            p = c;
            continue;
        }
        if (p == '/' && c == '/') {
            setClass(i - 1, clrComment);
            nFlags |= lexLineComment;
            break;
        }
        if (c != '\0' && !IsBlank((unsigned char)c))
            cLastSignificant = c;
        if (c == '"' || c == '\'') {
            nFlags |= c == '"' ? lexString : lexCharConstant;
            setClass(i, clrOperator);
            setClass(i + 1, clrNumber);
            p = c;
            continue;
        }
        if (p == '/' && c == '*') {
            setClass(i - 1, clrComment);
            nFlags |= lexBlockComment;
            p = 0;
            continue;
        }
        if (bStartOfLine) {
            if (c == '#') {
                nFlags |= lexPreprocessor;
                setClass(i, clrPreprocessor);
            } else if (c != '\0' && !IsBlank((unsigned char)c)) {
                bStartOfLine = false;
            }
        }
        p = c;
        const bool bLabelColon = c == ':' && charAt(i + 1) != ':';
        if (bBracesOnly) {
            if (c == '{' || c == '}') {
                stateEnd.nBraceLevel = uint8_t(stateEnd.nBraceLevel + (c == '{' ? 1 : -1));
                setClass(i, clrOperator);
            } else if (bLabelColon) {
                stateEnd.nLabel = 1;
                setClass(i, clrOperator);
            }
            continue;
        }
        // Token state 0: the character decides.
        if (c == '{' || c == '}') {
            stateEnd.nBraceLevel = uint8_t(stateEnd.nBraceLevel + (c == '{' ? 1 : -1));
            setClass(i, clrOperator);
        } else if (bLabelColon) {
            stateEnd.nLabel = 1;
            setClass(i, clrOperator);
        } else if (c != '\0' && IsOperatorToken(std::string(1, c))) {
            nTokenState = tsOperator;
            nTokenStart = i;
            setClass(i, clrOperator);
        } else if (IsDigit((unsigned char)c)) {
            nTokenState = tsNumber;
            nTokenStart = i;
            setClass(i, clrNumber);
        } else if (IsNameChar((unsigned char)c)) {
            nTokenState = tsName;
            nTokenStart = i;
        } else {
            setClass(i, defaultClass());
        }
    }

    if (cLastSignificant == ';' || cLastSignificant == '}' || cLastSignificant == '{')
        stateEnd.nContinuation = 0;
    if (pszText[nLength - 1] == '\\')
        nFlags &= ~uint32_t(lexLineComment);
    else
        nFlags &= ~uint32_t(lexLineComment | lexPreprocessor);
}

void RegisterColourScanner() {
    SetSourceLineScanner(&ScanLine);
}
