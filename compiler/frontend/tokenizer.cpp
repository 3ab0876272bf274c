// The tokenizer: characters of the current line in, one CToken per call out, every scanned
// token recorded (token_recording.cpp keeps and replays them). Numbers accumulate in 64 bits; a
// literal that does not fit is reported rather than wrapped. Also here: the reports at the current
// token of the current token source.
#include "compiler/frontend/tokenizer.h"

#include "compiler/frontend/operator_table.h"
#include "compiler/ir/compile_options.h"

#include "compiler/frontend/compile_messages.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

CTokenSource::CTokenSource() {
    BuildTokenNames();
}

CTokenSource::~CTokenSource() {
    if (TheCompilation().pCurrentTokenSource == this)
        TheCompilation().pCurrentTokenSource = nullptr;
}

namespace {

bool IsLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(int c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(int c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}
bool IsLineEnd(int c) {
    return c == '\n' || c == '\r';
}

// Identifier and number texts keep their first kMaxTokenText characters.
void AppendLimited(CToken& token, int c) {
    if (int(token.GetOwnText().size()) < kMaxTokenText)
        token.AppendChar(char(c));
}

constexpr uint64_t kDenominatorLimit = 72057594037927935ull; // 2^56 - 1

} // namespace

CSourceReader::CSourceReader() {
    ClearRecordedTokens();
    Rewind();
}

CSourceReader::~CSourceReader() {
    ClearRecordedTokens();
}

int CSourceReader::ReadSourceCharSlow() {
    if (bAtEnd)
        return -1;
    if (nColumn == nLineLength) {
        ++nColumn;
        return '\n';
    }
    const char* pszText = nullptr;
    int nLength = 0;
    if (!ReadNextLine(pszText, nLength)) {
        bAtEnd = true;
        return -1;
    }
    pLineText = pszText ? pszText : "";
    nLineLength = nLength > 0 ? nLength : 0;
    nColumn = 0;
    bNewLine = true;
    if (nColumn < nLineLength)
        return static_cast<unsigned char>(pLineText[nColumn++]);
    ++nColumn;
    return '\n';
}

bool CSourceReader::SkipWhitespace(int& c) {
    CToken& token = currentToken;
    if (bAtEnd) {
        token.nCode = tokEOF;
        return true;
    }
    token.nCode = tokUndefined;
    for (;;) {
        c = ReadSourceChar();
        if (c == -1) {
            token.nCode = tokEOF;
            return true;
        }
        if (c == ' ' || c == '\t') {
            token.nCode = tokWhitespace;
            continue;
        }
        if (IsLineEnd(c)) {
            token.nCode = tokNewLine;
            if (nWhitespaceMode == wsSkipAll)
                continue;
            return true;
        }
        if (nWhitespaceMode == wsSkipAll)
            return false;
        if (nWhitespaceMode == wsLineEnds) {
            token.nCode = tokUndefined;
            return false;
        }
        if (token.nCode == tokUndefined)
            return false;
        UnreadSourceChar(); // the blanks before it are the token
        return true;
    }
}

void CSourceReader::ConsumeRestOfLine() {
    for (;;) {
        int c = ReadSourceChar();
        if (c == -1)
            return;
        if (IsLineEnd(c)) {
            UnreadSourceChar(); // the line end still ends the line for whoever reads it
            return;
        }
    }
}

void CSourceReader::ReportNumberTooLarge() {
    ReportTextAt(currentToken.pos, sevError,
                 "Numeric constant '" + currentToken.GetOwnText() + "' does not fit in 64 bits");
}

void CSourceReader::ScanHexOrBinary(bool bHex) {
    CToken& token = currentToken;
    uint64_t nValue = 0;
    int nDigits = 0;
    bool bOverflow = false;
    const uint64_t nLimit = bHex ? (UINT64_MAX >> 4) : (UINT64_MAX >> 1);
    for (;;) {
        int c = ReadSourceChar();
        bool bDigit = bHex ? IsHexDigit(c) : (c == '0' || c == '1');
        if (!bDigit) {
            UnreadSourceChar();
            break;
        }
        AppendLimited(token, c);
        ++nDigits;
        if (nValue > nLimit)
            bOverflow = true;
        if (!bOverflow)
            nValue = bHex ? nValue * 16 + uint64_t(HexValue(c)) : nValue * 2 + uint64_t(c - '0');
    }
    if (nDigits == 0) {
        token.nCode = tokUnknown;
        return;
    }
    token.nCode = tokNumeric;
    if (bOverflow) {
        ReportNumberTooLarge();
        token.SetInt(INT64_MAX);
        return;
    }
    token.SetInt(int64_t(nValue)); // the bit pattern: 0xFFFFFFFFFFFFFFFF is -1
}

void CSourceReader::ScanNumber(int c, bool bStartsWithDot) {
    CToken& token = currentToken;
    token.nCode = tokNumeric;
    if (!bStartsWithDot && c == '0') {
        int d = ReadSourceChar();
        if (d == 'x' || d == 'X' || d == 'b' || d == 'B') {
            token.AppendChar('0');
            token.AppendChar(char(d));
            ScanHexOrBinary(d == 'x' || d == 'X');
            return;
        }
        UnreadSourceChar();
    }
    const bool bUnderscores = CompileOptions().NumericsAllowUnderscoresForReadability != 0;
    uint64_t nValue = 0;
    uint64_t nDenominator = 1;
    bool bFloat = bStartsWithDot;
    bool bSaturated = false;
    bool bOverflow = false;
    // The kept characters gather here and go over in one append: most numbers are a few
    // digits, and appending them one by one cost more than reading them.
    char kept[kMaxTokenText];
    const int nRoom = kMaxTokenText - int(token.GetOwnText().size());
    int nKept = 0;
    auto keep = [&](int d) {
        if (nKept < nRoom)
            kept[nKept++] = char(d);
    };
    keep(bStartsWithDot ? '.' : c);
    if (!bStartsWithDot)
        nValue = uint64_t(c - '0');
    for (;;) {
        int d = ReadSourceChar();
        if (IsDigit(d)) {
            keep(d);
            if (bSaturated || bOverflow)
                continue;
            uint64_t nDigit = uint64_t(d - '0');
            if (nValue > (uint64_t(INT64_MAX) - nDigit) / 10) {
                // Past 63 bits: a fraction just stops gaining digits, an integer part is reported.
                if (bFloat)
                    bSaturated = true;
                else
                    bOverflow = true;
                continue;
            }
            nValue = nValue * 10 + nDigit;
            if (bFloat) {
                nDenominator *= 10;
                if (nDenominator >= kDenominatorLimit)
                    bSaturated = true;
            }
            continue;
        }
        if (d == '.' && !bFloat) {
            bFloat = true;
            keep(d);
            continue;
        }
        if (d == '_' && bUnderscores)
            continue;
        UnreadSourceChar();
        break;
    }
    if (nKept > 0)
        token.AppendChars(kept, size_t(nKept));
    if (bOverflow) {
        ReportNumberTooLarge();
        nValue = uint64_t(INT64_MAX);
    }
    if (bFloat)
        token.SetFloat(int64_t(nValue), int64_t(nDenominator));
    else
        token.SetInt(int64_t(nValue));
}

void CSourceReader::ScanCharConstant() {
    CToken& token = currentToken;
    token.nCode = tokNumeric;
    token.AppendChar('\'');
    int d = ReadSourceChar();
    int nCloseCandidate = -2; // not read yet
    if (d == -1 || IsLineEnd(d)) {
        UnreadSourceChar();
        token.nCode = tokUnknown;
        return;
    }
    if (d == '\\') {
        int e = ReadSourceChar();
        int nEscape = -1;
        switch (e) {
        case 'n':
            nEscape = 10;
            break;
        case 'r':
            nEscape = 13;
            break;
        case 't':
            nEscape = 9;
            break;
        case '\'':
            nEscape = 39;
            break;
        default:
            break;
        }
        if (nEscape >= 0) {
            token.AppendChar('\\');
            token.AppendChar(char(e));
            token.SetInt(nEscape);
        } else if (IsHexDigit(e)) {
            int f = ReadSourceChar();
            if (IsHexDigit(f)) {
                int nByte = HexValue(e) * 16 + HexValue(f);
                token.AppendChar(char(nByte));
                token.SetInt(nByte);
            } else {
                // One digit forms no byte; the character after it must be the closing quote.
                token.AppendChar('\\');
                token.AppendChar(char(e));
                token.SetInt(HexValue(e));
                nCloseCandidate = f;
            }
        } else if (e == -1 || IsLineEnd(e)) {
            UnreadSourceChar();
            token.AppendChar('\\');
            token.nCode = tokUnknown;
            return;
        } else {
            token.AppendChar('\\');
            token.AppendChar(char(e));
            token.nCode = tokUnknown;
        }
    } else {
        token.AppendChar(char(d));
        token.SetInt(d);
    }
    int q = nCloseCandidate != -2 ? nCloseCandidate : ReadSourceChar();
    if (q == '\'') {
        token.AppendChar('\'');
        return;
    }
    UnreadSourceChar();
    token.nCode = tokUnknown;
}

void CSourceReader::ScanString() {
    CToken& token = currentToken;
    token.nCode = tokString;
    token.SetText("");
    for (;;) {
        int d = ReadSourceChar();
        if (d == -1) {
            token.nCode = tokUnknown;
            return;
        }
        if (d == '"')
            return;
        if (d != '\\') {
            token.AppendChar(char(d));
            continue;
        }
        int e = ReadSourceChar();
        switch (e) {
        case -1:
            token.AppendChar('\\');
            token.nCode = tokUnknown;
            return;
        case 'n':
            token.AppendChar('\n');
            continue;
        case 'r':
            token.AppendChar('\r');
            continue;
        case 't':
            token.AppendChar('\t');
            continue;
        case '"':
            token.AppendChar('"');
            continue;
        default:
            break;
        }
        if (!IsHexDigit(e)) {
            token.AppendChar('\\');
            token.AppendChar(char(e));
            continue;
        }
        int f = ReadSourceChar();
        if (IsHexDigit(f)) {
            token.AppendChar(char(HexValue(e) * 16 + HexValue(f)));
            continue;
        }
        token.AppendChar('\\');
        token.AppendChar(char(e));
        if (f == -1) {
            token.nCode = tokUnknown;
            return;
        }
        if (f == '"')
            return; // "abc\0": the quote after a one-digit escape still ends the string
        token.AppendChar(char(f));
    }
}

void CSourceReader::ScanUnknown(int c) {
    CToken& token = currentToken;
    token.nCode = tokUnknown;
    token.AppendChar(char(c));
    for (;;) {
        int d = ReadSourceChar();
        if (IsLetter(d) || IsDigit(d)) {
            token.AppendChar(char(d));
            continue;
        }
        if (d == '\\') {
            ConsumeRestOfLine();
            return;
        }
        UnreadSourceChar();
        return;
    }
}

// Blanks, line continuations and comments before a token. True when they make the token
// themselves (a blank or a line end the whitespace mode keeps, the end of the input, a comment
// the input ends in); otherwise c is the token's first character.
bool CSourceReader::SkipBlanksAndComments(int& c) {
    CToken& token = currentToken;
    for (;;) {
        if (c == -1) {
            token.nCode = tokEOF;
            return true;
        }
        if (c == ' ' || c == '\t') {
            if (nWhitespaceMode == wsBlanksAndEnds) {
                token.nCode = tokWhitespace;
                return true;
            }
            c = ReadSourceChar();
            continue;
        }
        if (IsLineEnd(c)) {
            if (nWhitespaceMode == wsSkipAll) {
                c = ReadSourceChar();
                continue;
            }
            token.nCode = tokNewLine;
            return true;
        }
        if (c == '\\') {
            int d = ReadSourceChar();
            if (IsLineEnd(d)) {
                // A line continuation: the next line goes on as part of this one.
                int e = ReadSourceChar();
                if (!((d == '\n' && e == '\r') || (d == '\r' && e == '\n')))
                    UnreadSourceChar();
                bNewLine = false;
                c = ReadSourceChar();
                continue;
            }
            UnreadSourceChar();
            return false;
        }
        if (c == '/') {
            int d = ReadSourceChar();
            if (d == '/') {
                if (SkipLineComment())
                    return true;
                c = -1;
                continue;
            }
            if (d == '*') {
                if (!SkipBlockComment())
                    return true;
                c = ReadSourceChar();
                continue;
            }
            UnreadSourceChar();
        }
        return false;
    }
}

// "//" up to the line's end, which is the token; false at the end of the input when the
// whitespace mode skips everything (the input's end is then read as the next character).
bool CSourceReader::SkipLineComment() {
    CToken& token = currentToken;
    int nLast = '/';
    for (;;) {
        int e = ReadSourceChar();
        if (e == -1) {
            if (nWhitespaceMode != wsSkipAll) {
                token.nCode = tokEOF;
                return true;
            }
            return false;
        }
        if (IsLineEnd(e)) {
            if (nLast == '\\')
                ReportTextAt(token.pos, sevWarning,
                             "Single line comment (i.e. \"//. . .\") ends with line continuation "
                             "character");
            token.nCode = tokNewLine;
            return true;
        }
        nLast = e;
    }
}

// "/*" up to "*/"; false when the input ends first (the token is then the '/').
bool CSourceReader::SkipBlockComment() {
    int nPrevious = 0;
    for (;;) {
        int e = ReadSourceChar();
        if (e == -1) {
            currentToken.nCode = tokSlash;
            return false;
        }
        if (nPrevious == '*' && e == '/')
            return true;
        nPrevious = e;
    }
}

// A name, a keyword or a preprocessor word ('#' first on a line).
void CSourceReader::ScanName(int c) {
    CToken& token = currentToken;
    AppendLimited(token, c);
    // The name's characters within the line go over at once; the loop below reads on where
    // the line ends, as for any character.
    int nEnd = nColumn;
    while (nEnd < nLineLength && (IsLetter((unsigned char)pLineText[nEnd]) ||
                                  IsDigit((unsigned char)pLineText[nEnd]) || pLineText[nEnd] == '_'))
        ++nEnd;
    const int nRoom = kMaxTokenText - int(token.GetOwnText().size());
    if (nEnd > nColumn && nRoom > 0)
        token.AppendChars(pLineText + nColumn, size_t(std::min(nRoom, nEnd - nColumn)));
    nColumn = nEnd;
    // Where the name stops within the line the character there is no part of it; at the
    // line's end the next character is read as any other.
    if (nEnd == nLineLength) {
        for (;;) {
            int d = ReadSourceChar();
            if (IsLetter(d) || IsDigit(d) || d == '_') {
                AppendLimited(token, d);
                continue;
            }
            UnreadSourceChar();
            break;
        }
    }
    token.nCode = LookupKeyword(token.GetOwnText().data(), token.GetOwnText().size());
}

// A backslash that continues no line takes the rest of its line with it.
void CSourceReader::ScanStrayBackslash() {
    CToken& token = currentToken;
    int d = ReadSourceChar();
    UnreadSourceChar();
    if (d == -1 || IsLineEnd(d)) {
        token.nCode = tokUndefined;
        return;
    }
    ConsumeRestOfLine();
    token.nCode = tokUnknown;
    token.SetText("");
}

void CSourceReader::ScanToken(int c) {
    CToken& token = currentToken;
    token.nCode = tokUndefined;
    token.ClearText();
    if (SkipBlanksAndComments(c))
        return;
    if (c == '.') {
        int d = ReadSourceChar();
        UnreadSourceChar();
        if (IsDigit(d)) {
            ScanNumber(c, true);
            return;
        }
    }
    if (IsDigit(c)) {
        ScanNumber(c, false);
        return;
    }
    if (IsLetter(c) || c == '_' || (c == '#' && bNewLine)) {
        ScanName(c);
        return;
    }
    if (c == '\'') {
        ScanCharConstant();
        return;
    }
    if (c == '"') {
        ScanString();
        return;
    }
    // Operators, longest match over the operator table's spellings.
    if (int nCode = ScanOperator(c)) {
        token.nCode = nCode;
        return;
    }
    if (c == '\\') {
        ScanStrayBackslash();
        return;
    }
    ScanUnknown(c);
}

namespace {

// The operator spellings as a tree of prefixes: a node per prefix, with the token it spells and
// the nodes one character longer. Every character of the program that is no letter, digit or
// space is looked up here, so each step is one index.
struct OperatorPrefixTree {
    struct Node {
        int32_t nCode = 0;               // the token this prefix spells; 0 when it spells none
        bool bHasLonger = false;         // some spelling goes on from here
        std::array<uint8_t, 256> next{}; // the node of prefix + character; 0 for none
    };
    std::vector<Node> nodes; // the root, the empty prefix, first

    OperatorPrefixTree() : nodes(1) {
        for (const OperatorRow& row : kOperatorTable) {
            size_t nNode = 0;
            for (const char* p = row.pszSpelling; *p; ++p) {
                if (nodes[nNode].next[uint8_t(*p)] == 0) {
                    nodes[nNode].next[uint8_t(*p)] = uint8_t(nodes.size());
                    nodes.emplace_back(); // may move the nodes: no reference into them is held
                }
                nodes[nNode].bHasLonger = true;
                nNode = nodes[nNode].next[uint8_t(*p)];
            }
            nodes[nNode].nCode = row.nToken;
        }
    }
};
static_assert(std::size(kOperatorTable) * 3 < 256, "the prefix tree's nodes fit its byte indices");

} // namespace

// A character is taken while some spelling goes on with it; the one read beyond is put back.
// Every start of a spelling is a spelling too (operator_table.h checks it), so where the match
// stops it names its token. 0 when c starts no operator.
int CSourceReader::ScanOperator(int c) {
    static const OperatorPrefixTree tree;
    if (c < 0 || c > 255)
        return 0;
    const OperatorPrefixTree::Node* pNode = &tree.nodes[tree.nodes[0].next[size_t(c)]];
    if (pNode == &tree.nodes[0] || pNode->nCode == 0)
        return 0;
    for (int nLength = 1; nLength < 3 && pNode->bHasLonger; ++nLength) {
        const int d = ReadSourceChar();
        const uint8_t nNext = d < 0 || d > 255 ? 0 : pNode->next[size_t(d)];
        if (nNext == 0 || tree.nodes[nNext].nCode == 0) {
            UnreadSourceChar();
            break;
        }
        pNode = &tree.nodes[nNext];
    }
    return pNode->nCode;
}

void CSourceReader::NextToken() {
    previousToken = currentToken;
    ScanNextToken();
}

void CSourceReader::ScanNextToken() {
    currentToken.ClearText();
    if (bReplaying) {
        ReplayNextToken();
        return;
    }
    if (bAtEnd) {
        currentToken.nCode = tokEOF;
        return;
    }
    currentToken.nCode = tokUndefined;
    int c = 0;
    if (!SkipWhitespace(c)) {
        ScanToken(c);
        bNewLine = false;
    }
    RecordToken();
}

bool CSourceReader::ReadIncludeFileName() {
    previousToken = currentToken;
    currentToken.ClearText();
    currentToken.nCode = tokUndefined;
    if (bReplaying)
        return ReplayNextToken() && currentToken.nCode == tokString;
    int c = ReadSourceChar();
    while (c == ' ' || c == '\t')
        c = ReadSourceChar();
    int nClose;
    if (c == '"')
        nClose = '"';
    else if (c == '<')
        nClose = '>';
    else {
        UnreadSourceChar();
        return false;
    }
    std::string strName;
    for (;;) {
        int d = ReadSourceChar();
        if (d == -1 || IsLineEnd(d)) {
            UnreadSourceChar();
            return false;
        }
        if (d == nClose)
            break;
        strName.push_back(char(d));
    }
    currentToken.nCode = tokString;
    currentToken.SetText(strName);
    RecordToken();
    return true;
}

void CSourceReader::SkipRestOfLine() {
    if (bNewLine)
        return;
    int32_t nSavedMode = nWhitespaceMode;
    nWhitespaceMode = wsLineEnds;
    for (;;) {
        NextToken();
        if (currentToken.nCode == tokNewLine || currentToken.nCode == tokEOF)
            break;
    }
    nWhitespaceMode = nSavedMode;
}

// ---- reports at the current token ----

namespace {

CSourcePosition CurrentTokenPosition() {
    return TheCompilation().pCurrentTokenSource ? TheCompilation().pCurrentTokenSource->currentToken.pos
                                                : g_posNone;
}

} // namespace

void ReportTextAtCurrentToken(int nSeverity, const std::string& strText) {
    ReportTextAt(CurrentTokenPosition(), nSeverity, strText);
}

void ReportAtCurrentToken(int nSeverity, const char* pszFormat, ...) {
    if (nSeverity == sevNone)
        return;
    va_list args;
    va_start(args, pszFormat);
    std::string strText = FormatReportText(pszFormat, args);
    va_end(args);
    ReportTextAtCurrentToken(nSeverity, strText);
}

namespace {

// The token's text reported at the current token, which is then passed over unless it ends the line.
void ReportUnexpectedText(const std::string& strText) {
    ReportAtCurrentToken(sevError, "Unexpected scanner token-> '%s'", strText.c_str());
    if (TheCompilation().pCurrentTokenSource->currentToken.nCode != tokNewLine)
        TheCompilation().pCurrentTokenSource->NextToken();
}

} // namespace

void ReportUnexpectedToken() {
    if (TheCompilation().pCurrentTokenSource)
        ReportUnexpectedText(TheCompilation().pCurrentTokenSource->previousToken.GetText());
}

void ReportUnexpectedCurrentToken() {
    if (TheCompilation().pCurrentTokenSource)
        ReportUnexpectedText(TheCompilation().pCurrentTokenSource->currentToken.GetText());
}
