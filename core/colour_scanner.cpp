// The colour scanner: one pass over a line with a small token state machine (none, brace, label
// colon, number, hexadecimal, binary, name, operator). Comments, strings and escapes are followed
// before any token rule, so a quote or a comment opener ends whatever token was being read; a token
// that cannot take the next character is classified and that character is scanned again. Each
// lexical mode (code, a string or character constant, a block comment) is one step of the walk.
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

bool IsNumberToken(std::string_view strText) {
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

// The scanner asks for every character; no text is built for the question.
bool IsOperatorText(const char* pszText, size_t nLength) {
    if (nLength == 0 || nLength > 2)
        return false;
    for (const char* pszOperator : g_apszOperators) {
        // No operator holds a letter, so letter case never matters.
        if (pszOperator[0] == pszText[0] &&
            (nLength == 1 ? pszOperator[1] == '\0' : pszOperator[1] == pszText[1] && pszOperator[2] == '\0'))
            return true;
    }
    return false;
}

bool IsOperatorToken(const std::string& strText) {
    return IsOperatorText(strText.data(), strText.size());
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

namespace {

// One line's walk, position 0 to the length (the last reads as NUL), with c the character and p
// the one before it (a consumed character leaves p at NUL). Each character goes first to a token in
// progress, then to a pending escape or a backslash, which every mode but the line comment obeys,
// then to the mode it is in: a string or a character constant, a block comment, or code, where
// comments, quotes, preprocessor lines and tokens start. A preprocessor line is code whose
// uncoloured characters take the preprocessor class; a line comment ends the walk.
class CLineColourScan {
  public:
    CLineColourScan(const char* pszText, int nLength, const LexerState& stateStart, ColourSpanTable& spans,
                    LexerState& stateEnd, bool bBracesOnly)
        : m_pszText(pszText), m_nLength(nLength), m_spans(spans), m_stateEnd(stateEnd),
          m_nFlags(stateEnd.nFlags), m_bBracesOnly(bBracesOnly) {
        m_nFlags &= ~uint32_t(lexNotScanned);
        if (stateStart.nFlags & (lexLineComment | lexBlockComment))
            SetClass(0, clrComment);
        else if (stateStart.nFlags & (lexString | lexCharConstant))
            SetClass(0, clrNumber);
        else if (stateStart.nFlags & lexPreprocessor)
            SetClass(0, clrPreprocessor);
        m_bStartOfLine = (stateStart.nFlags & ~uint32_t(lexBlockComment)) == 0;
    }

    void Run() {
        for (int i = 0; i <= m_nLength; ++i) {
            const char c = CharAt(i);
            if (m_nFlags & lexLineComment)
                break;
            if (m_nTokenState >= tsNumber && TokenStep(i, c) == stepConsumed)
                continue;
            if (EscapeStep(c) == stepConsumed)
                continue;
            if (ModeStep(i, c) == stepStop)
                break;
        }
        if (m_cLastSignificant == ';' || m_cLastSignificant == '}' || m_cLastSignificant == '{')
            m_stateEnd.nContinuation = 0;
        // A backslash at the end carries a preprocessor line on; strings, character constants,
        // block comments and a pending escape carry on by themselves.
        if (m_pszText[m_nLength - 1] == '\\')
            m_nFlags &= ~uint32_t(lexLineComment);
        else
            m_nFlags &= ~uint32_t(lexLineComment | lexPreprocessor);
    }

  private:
    enum Step {
        stepConsumed, // the character is used up
        stepPassOn,   // the next rule takes the character
        stepStop,     // the walk ends
    };

    // Spans are only recorded inside the line.
    void SetClass(int nColumn, int nClass) {
        if (nColumn >= 0 && nColumn < m_nLength && !m_bBracesOnly)
            AddColourSpan(m_spans, nColumn, uint32_t(nClass));
    }
    int DefaultClass() const { return (m_nFlags & lexPreprocessor) ? clrPreprocessor : clrNormalText; }
    char CharAt(int i) const { return (i >= 0 && i < m_nLength) ? m_pszText[i] : '\0'; }
    // The token so far, without building a text: the scanner asks at every character.
    std::string_view TokenView(int nEnd) const {
        int n = nEnd - m_nTokenStart;
        if (n > kMaxTokenChars)
            n = kMaxTokenChars;
        return std::string_view(m_pszText + m_nTokenStart, size_t(n < 0 ? 0 : n));
    }
    std::string TokenText(int nEnd) const { return std::string(TokenView(nEnd)); }

    Step EscapeStep(char c) {
        if (m_nFlags & lexEscape) {
            m_nFlags &= ~uint32_t(lexEscape);
            m_p = 0;
            return stepConsumed;
        }
        if (c == '\\') {
            m_nFlags |= lexEscape;
            m_p = 0;
            return stepConsumed;
        }
        return stepPassOn;
    }

    Step ModeStep(int i, char c) {
        if (m_nFlags & lexString)
            return QuotedStep(i, c, '"', lexString);
        if (m_nFlags & lexCharConstant)
            return QuotedStep(i, c, '\'', lexCharConstant);
        if (m_nFlags & lexBlockComment)
            return BlockCommentStep(i, c);
        return CodeStep(i, c);
    }

    // Inside a string or a character constant: only its own (unescaped) quote ends it.
    Step QuotedStep(int i, char c, char cQuote, uint32_t nFlag) {
        if (c == cQuote) {
            m_nFlags &= ~nFlag;
            SetClass(i, clrOperator);
            SetClass(i + 1, DefaultClass());
        }
        m_p = c;
        return stepConsumed;
    }

    Step BlockCommentStep(int i, char c) {
        if (m_p == '*' && c == '/') {
            m_nFlags &= ~uint32_t(lexBlockComment);
            if (i == m_nLength - 1)
                return stepStop;
            SetClass(i + 1, DefaultClass());
            m_nTokenState = tsNone;
            m_p = 0;
            return stepConsumed;
        }
        m_p = c;
        return stepConsumed;
    }

    Step CodeStep(int i, char c) {
        if (m_p == '/' && c == '/') {
            SetClass(i - 1, clrComment);
            m_nFlags |= lexLineComment;
            return stepStop;
        }
        if (c != '\0' && !IsBlank((unsigned char)c))
            m_cLastSignificant = c;
        if (c == '"' || c == '\'') {
            m_nFlags |= c == '"' ? lexString : lexCharConstant;
            SetClass(i, clrOperator);
            SetClass(i + 1, clrNumber);
            m_p = c;
            return stepConsumed;
        }
        if (m_p == '/' && c == '*') {
            SetClass(i - 1, clrComment);
            m_nFlags |= lexBlockComment;
            m_p = 0;
            return stepConsumed;
        }
        if (m_bStartOfLine)
            LineStartStep(i, c);
        m_p = c;
        if (!BraceOrLabelStep(i, c))
            StartToken(i, c);
        return stepConsumed;
    }

    // Up to the first character that is not white space, a '#' makes the line a preprocessor line.
    void LineStartStep(int i, char c) {
        if (c == '#') {
            m_nFlags |= lexPreprocessor;
            SetClass(i, clrPreprocessor);
        } else if (c != '\0' && !IsBlank((unsigned char)c)) {
            m_bStartOfLine = false;
        }
    }

    // Braces and label colons: the only tokens the quick pass for indentation follows.
    bool BraceOrLabelStep(int i, char c) {
        if (c == '{' || c == '}') {
            m_stateEnd.nBraceLevel = uint8_t(m_stateEnd.nBraceLevel + (c == '{' ? 1 : -1));
            SetClass(i, clrOperator);
            return true;
        }
        if (c == ':' && CharAt(i + 1) != ':') {
            m_stateEnd.nLabel = 1;
            SetClass(i, clrOperator);
            return true;
        }
        return false;
    }

    // Token state 0: the character decides.
    void StartToken(int i, char c) {
        // The quick pass leaves operators out: they change no state. Numbers and names it follows,
        // for a number may swallow letters and the line's first keyword decides its continuation.
        if (c != '\0' && !m_bBracesOnly && IsOperatorText(&c, 1)) {
            m_nTokenState = tsOperator;
            m_nTokenStart = i;
            SetClass(i, clrOperator);
        } else if (IsDigit((unsigned char)c)) {
            m_nTokenState = tsNumber;
            m_nTokenStart = i;
            SetClass(i, clrNumber);
        } else if (IsNameChar((unsigned char)c)) {
            m_nTokenState = tsName;
            m_nTokenStart = i;
        } else {
            SetClass(i, DefaultClass());
        }
    }

    // A token in progress takes the character, or ends and lets the character be scanned afresh.
    Step TokenStep(int& i, char c) {
        bool bContinues = false;
        switch (m_nTokenState) {
        case tsNumber:
            if (i == m_nTokenStart + 1 && m_pszText[m_nTokenStart] == '0' && (c == 'x' || c == 'X')) {
                m_nTokenState = tsHex;
                bContinues = true;
            } else if (i == m_nTokenStart + 1 && m_pszText[m_nTokenStart] == '0' && (c == 'b' || c == 'B')) {
                m_nTokenState = tsBinary;
                bContinues = true;
            } else {
                bContinues = c != '\0' && IsNumberToken(TokenView(i + 1));
            }
            break;
        case tsHex:
        case tsBinary:
            if (i == m_nTokenStart + 2 &&
                !(m_nTokenState == tsHex ? IsHexDigit((unsigned char)c) : (c == '0' || c == '1'))) {
                // "0x" without a digit: the 0 is a number and the letter starts again.
                m_nTokenState = tsNone;
                i = m_nTokenStart; // the walk's step moves on to the letter
                SetClass(i + 1, DefaultClass());
                m_p = m_pszText[m_nTokenStart];
                return stepConsumed;
            }
            bContinues = c != '\0' && IsNumberToken(TokenView(i + 1));
            break;
        case tsName:
            bContinues = IsNameChar((unsigned char)c);
            if (!bContinues)
                FinishName(i);
            break;
        case tsOperator:
            bContinues =
                c != '\0' && IsOperatorText(m_pszText + m_nTokenStart, size_t(i + 1 - m_nTokenStart));
            break;
        }
        if (bContinues) {
            m_p = c;
            return stepConsumed;
        }
        m_nTokenState = tsNone;
        // A slash that turns out to open a comment keeps its span for the comment colour.
        if (!(m_p == '/' && (c == '/' || c == '*')))
            SetClass(i, DefaultClass());
        return stepPassOn;
    }

    // Classifies a finished name token that ended before nEnd.
    void FinishName(int nEnd) {
        if (m_bBracesOnly && !m_bFirstKeyword)
            return; // only the first keyword changes the state
        const std::string strToken = TokenText(nEnd);
        if (IsKeywordToken(strToken)) {
            SetClass(m_nTokenStart, clrKeyword);
            if (m_bFirstKeyword) {
                m_bFirstKeyword = false;
                static const char* const apszOpeners[] = {"if", "else", "for", "while"};
                for (const char* pszOpener : apszOpeners)
                    if (strToken.compare(0, std::strlen(pszOpener), pszOpener) == 0)
                        m_stateEnd.nContinuation = 1;
            }
            return;
        }
        if (m_bBracesOnly)
            return;
        const int nClass = GetNameColourClass(strToken);
        SetClass(m_nTokenStart, nClass == kNoColourClass ? DefaultClass() : nClass);
    }

    const char* const m_pszText;
    const int m_nLength;
    ColourSpanTable& m_spans;
    LexerState& m_stateEnd;
    uint32_t& m_nFlags; // the end state's flags, changed as the walk goes
    const bool m_bBracesOnly;
    bool m_bStartOfLine = false;
    bool m_bFirstKeyword = true;
    int m_nTokenState = tsNone;
    int m_nTokenStart = 0;
    char m_cLastSignificant = 0;
    char m_p = 0;
};

} // namespace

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
    CLineColourScan(pszText, nLength, stateStart, spans, stateEnd, bBracesOnly).Run();
}

void RegisterColourScanner() {
    SetSourceLineScanner(&ScanLine);
}
