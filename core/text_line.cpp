/*
 * Holds the text of one line together with its display columns, colour spans and compile messages.
 * Text changes go through GrowBuffer when room runs out, end with a terminating zero and set
 * nDisplayWidth to -1, so that GetDisplayWidth measures again. Source lines get their colours from
 * the scanner in g_pfnScanSourceLine, which turns the lexer state at a line's start into the state
 * at its end, while coloured lines record spans as text is appended. A message line owns its
 * message list, created at the first message and deleted in DetachMessages.
 */
#include "core/text_line.h"

#include "core/compile_message.h"
#include "core/info_output.h"
#include "core/slot.h"
#include "core/text_document.h"
#include "core/text_encoding.h"

#include <algorithm>
#include <cstring>

int g_nTabWidth = 2;

int GetTabWidth() {
    // At least 1, since the column functions divide by it.
    return g_nTabWidth < 1 ? 1 : g_nTabWidth;
}

// Takes the three state bytes out of nPacked, lowest first: 0x00030201 gives brace level 1,
// continuation 2 and label 3. The top byte is ignored.
void PackColourSpan(LexerState& state, uint32_t nValue, uint32_t nPacked) {
    state.nFlags = nValue;
    state.nBraceLevel = uint8_t(nPacked & 0xFF);
    state.nContinuation = uint8_t((nPacked >> 8) & 0xFF);
    state.nLabel = uint8_t((nPacked >> 16) & 0xFF);
}

uint32_t SeverityMarkerBits(int nSeverity) {
    switch (nSeverity) {
    case 1:
    case 2:
        return markerMessageInfo;
    case 3:
        return markerMessageWarning;
    case 4:
    case 5:
    case 6:
        return markerMessageError;
    default:
        return 0;
    }
}

// Keeps start columns rising and neighbouring spans different in colour. A column before the last
// span's start, or a colour equal to the last one's, adds nothing.
void AddColourSpan(ColourSpanTable& table, int nColumn, uint32_t nColourIndex) {
    int n = table.nCount;
    if (n <= 0) {
        table.nCount = 1;
        table.spans[0] = ColourSpan{uint16_t(nColumn), nColourIndex};
        return;
    }
    if (n >= kMaxColourSpans && !table.bUnlimited)
        return; // a full table takes no more spans on this line
    ColourSpan& last = table.At(n - 1);
    if (last.nStartColumn == nColumn) {
        // Recolouring the last span may make it match the one before: (0, A), (5, B) with A added
        // at 5 shrinks to (0, A).
        if (n >= 2 && table.At(n - 2).nColourIndex == nColourIndex)
            table.nCount = n - 1;
        else
            last.nColourIndex = nColourIndex;
    } else if (last.nStartColumn < nColumn && last.nColourIndex != nColourIndex) {
        const ColourSpan span{uint16_t(nColumn), nColourIndex};
        if (n < kMaxColourSpans) {
            table.spans[n] = span;
        } else {
            // nCount can have shrunk without more being cut, so leftovers are dropped first and
            // the new span lands at index n - kMaxColourSpans.
            table.more.resize(size_t(n - kMaxColourSpans));
            table.more.push_back(span);
        }
        table.nCount = n + 1;
    }
}

namespace {
// For a length of 0 or more, rounds up to a multiple of 32 that exceeds it: 5 gives 32, 32 gives
// 64.
int CapacityFor(int nLength) {
    return (nLength / 32 + 1) * 32;
}

void DefaultScanSourceLine(const CSourceTextLine&, const LexerState& stateStart, ColourSpanTable& spans,
                           LexerState& stateEnd, bool) {
    spans.Reset(0);
    stateEnd = stateStart;
    stateEnd.nFlags &= ~(lexLineComment | lexPreprocessor | lexEscape | lexNotScanned);
    stateEnd.nContinuation = 0;
    stateEnd.nLabel = 0;
}

PfnScanSourceLineColours g_pfnScanSourceLine = &DefaultScanSourceLine;

bool IsWhiteInLine(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
} // namespace

PfnScanSourceLineColours SetSourceLineScanner(PfnScanSourceLineColours pfnScanner) {
    return ReplaceSlot(g_pfnScanSourceLine, pfnScanner, &DefaultScanSourceLine);
}

// ---- CTextLine ----

CTextLine::CTextLine(uint32_t nRefId, const CSourcePosition& position) : nLineRefId(nRefId) {
    pos = position;
    SetKind(nRefId >> 24);
}

CTextLine::~CTextLine() {
    // Text marked bTextInLine lies in the line's own room, not in a heap buffer, and must not go
    // to delete[].
    if (!bTextInLine)
        delete[] pszText;
}

void CTextLine::InitBuffer(int nNewLength) {
    nLength = 0;
    nDisplayWidth = -1;
    // Room in the line itself is reused when it suffices, as FreeBuffer would give it up for good;
    // a heap buffer is replaced by a new, zeroed one.
    if (bTextInLine && nNewLength >= 0 && nNewLength <= nCapacity) {
        std::memset(pszText, 0, size_t(nCapacity) + 1);
        return;
    }
    int nNewCapacity = CapacityFor(nNewLength);
    CTextLine::FreeBuffer(true);
    if (nNewCapacity < 1)
        return;
    pszText = new char[size_t(nNewCapacity) + 1]();
    nCapacity = nNewCapacity;
}

// pszChars must not point into this line's own text: GrowBuffer frees the old buffer before the
// copy is made.
void CTextLine::SetText(const char* pszChars, int nCount) {
    if (nCount < 0)
        nCount = 0;
    if (nCount > nCapacity || !pszText)
        GrowBuffer(nCount);
    if (nCount > 0 && pszChars)
        std::memcpy(pszText, pszChars, size_t(nCount));
    nLength = nCount;
    pszText[size_t(nLength)] = '\0';
    nDisplayWidth = -1;
}

void CTextLine::AppendText(const char* pszChars, int nCount, uint32_t) {
    if (nCount <= 0 || !pszChars)
        return;
    if (nCapacity < nLength + nCount || !pszText)
        GrowBuffer(nLength + nCount);
    std::memcpy(pszText + nLength, pszChars, size_t(nCount));
    nLength += nCount;
    pszText[size_t(nLength)] = '\0';
    nDisplayWidth = -1;
}

// Moves the text from nFrom on so that it starts at nTo, closing or opening a gap: on "abcdef",
// (1, 3) leaves "adef" and (5, 3) gives "abcdedef", whose bytes 3 and 4 are the caller's to
// overwrite. Nothing moves when nFrom is at or past the end.
void CTextLine::MoveTail(int nTo, int nFrom) {
    if (nFrom >= nLength || nFrom < 0 || nTo < 0)
        return;
    int nNewLength = nLength + (nTo - nFrom);
    if (nNewLength > nCapacity)
        GrowBuffer(nNewLength); // the caller normally grew it already
    std::memmove(pszText + nTo, pszText + nFrom, size_t(nLength - nFrom));
    nLength = nNewLength;
    pszText[size_t(nLength)] = '\0';
    nDisplayWidth = -1;
}

// The length of the character at i: one byte in an 8-bit text and for ASCII.
static int CellCharLength(const char* pszText, int nLength, int i, bool bEightBit) {
    if (bEightBit || (unsigned char)pszText[size_t(i)] < 0x80)
        return 1;
    return CharLengthAt(std::string_view(pszText, size_t(nLength)), i, false);
}

// A tab runs to the next multiple of the tab width: at width 4, index 2 in "a\tb" is column 4. An
// index past the end measures the whole line.
int CTextLine::ColumnToDisplay(int nIndex, bool bEightBit) const {
    int nWidth = GetTabWidth();
    int nEnd = std::min(nIndex, nLength);
    int nColumn = 0;
    for (int i = 0; i < nEnd; i += CellCharLength(pszText, nLength, i, bEightBit)) {
        if (pszText[size_t(i)] == '\t')
            nColumn += nWidth - nColumn % nWidth;
        else
            ++nColumn;
    }
    return nColumn;
}

int CTextLine::DisplayToColumn(int nDisplayColumn, bool bEightBit) const {
    if (nDisplayColumn == 0)
        return 0;
    int nWidth = GetTabWidth();
    int nColumn = 0;
    for (int i = 0; i < nLength;) {
        const int nNext = i + CellCharLength(pszText, nLength, i, bEightBit);
        int nEndColumn = pszText[size_t(i)] == '\t' ? nColumn + (nWidth - nColumn % nWidth) : nColumn + 1;
        // Within a tab the nearer side wins: at width 4 a leading tab ends at column 4, so display
        // column 2 <= 4 - 2 gives the tab itself and 3 the character after it.
        if (nEndColumn >= nDisplayColumn)
            return nDisplayColumn <= nEndColumn - nWidth / 2 ? i : nNext;
        nColumn = nEndColumn;
        i = nNext;
    }
    return nLength;
}

void CTextLine::FreeBuffer(bool bResetLength) {
    if (!bTextInLine)
        delete[] pszText;
    pszText = nullptr; // the room after a line is not used again
    bTextInLine = false;
    nCapacity = 0;
    if (bResetLength)
        nLength = 0;
    nDisplayWidth = -1;
}

void CTextLine::GrowBuffer(int nNewLength) {
    int nNewCapacity = CapacityFor(nNewLength);
    if (nNewCapacity < 1)
        return;
    // The new buffer is allocated before the old one is freed, so a failed allocation leaves the
    // line as it was.
    std::unique_ptr<char[]> pNew(new char[size_t(nNewCapacity) + 1]());
    int nKeep = std::min(nLength, nNewCapacity);
    if (nKeep > 0 && pszText)
        std::memcpy(pNew.get(), pszText, size_t(nKeep));
    // False keeps nLength and, in a coloured line, its spans, as the text lives on in the new
    // buffer.
    FreeBuffer(false);
    pszText = pNew.release();
    nCapacity = nNewCapacity;
    nLength = nKeep;
    pszText[size_t(nLength)] = '\0';
}

int CTextLine::GetDisplayWidth(bool bEightBit) {
    // The cached width holds for one encoding: the same bytes can take fewer columns in UTF-8 than
    // as 8-bit text.
    if (nDisplayWidth == -1 || bWidthOfBytes != bEightBit) {
        nDisplayWidth = ColumnToDisplay(nLength, bEightBit);
        bWidthOfBytes = bEightBit;
    }
    return nDisplayWidth;
}

void CTextLine::TerminateAtLength() {
    if (pszText && nLength < nCapacity && nLength >= 0)
        pszText[size_t(nLength)] = '\0';
}

void CTextLine::SetLength(int nNewLength) {
    if (nNewLength < 0)
        return;
    if (nNewLength > nCapacity || !pszText)
        GrowBuffer(nNewLength);
    if (nNewLength > nLength)
        std::memset(pszText + nLength, ' ', size_t(nNewLength - nLength));
    nLength = nNewLength;
    pszText[size_t(nLength)] = '\0';
    nDisplayWidth = -1;
}

// ---- CSourceTextLine ----

CSourceTextLine::CSourceTextLine(uint32_t nRefId, const CSourcePosition& position)
    : CTextLine(nRefId, position) {}

void CSourceTextLine::GetColourSpans(const LexerState& stateStart, ColourSpanTable& spans,
                                     LexerState& stateEnd, bool bBracesOnly) const {
    g_pfnScanSourceLine(*this, stateStart, spans, stateEnd, bBracesOnly);
}

// Follows strings, character constants, comments and escapes from nStartFlags up to nEnd and
// returns the flags in force there. p is the previous character, needed to recognise the
// two-character comment marks.
uint32_t ScanLineLexerFlags(const char* pszText, int nLength, int nEnd, uint32_t nStartFlags) {
    uint32_t nFlags = nStartFlags;
    bool bStartOfLine = (nFlags & ~lexBlockComment) == 0;
    char p = 0;
    for (int i = 0; i < nEnd; ++i) {
        char c = i < nLength ? pszText[size_t(i)] : '\0';
        if (nFlags & lexLineComment)
            break;
        if (nFlags & lexEscape) {
            nFlags &= ~lexEscape;
            p = c;
            continue;
        }
        if (c == '\\') {
            nFlags |= lexEscape;
            continue; // the backslash is not the previous character of the next one
        }
        if (nFlags & lexString) {
            if (c == '"')
                nFlags &= ~lexString;
        } else if (nFlags & lexCharConstant) {
            if (c == '\'')
                nFlags &= ~lexCharConstant;
        } else if (nFlags & lexBlockComment) {
            if (p == '*' && c == '/') {
                nFlags &= ~lexBlockComment;
                if (i == nLength - 1)
                    break;
                p = 0; // the closing '/' opens nothing
                continue;
            }
        } else if (p == '/' && c == '/') {
            nFlags |= lexLineComment;
            break;
        } else if (c == '"') {
            nFlags |= lexString;
            bStartOfLine = false;
        } else if (c == '\'') {
            nFlags |= lexCharConstant;
            bStartOfLine = false;
        } else if (p == '/' && c == '*') {
            nFlags |= lexBlockComment;
            p = 0; // "/*/" does not close the comment
            continue;
        } else if (bStartOfLine) {
            if (c == '#')
                nFlags |= lexPreprocessor;
            if (!IsWhiteInLine(c))
                bStartOfLine = false;
        }
        p = c;
    }
    return nFlags;
}

bool CSourceTextLine::EndsInCommentOrDirective(const LexerState& stateStart, int nColumn) const {
    if (nLength <= 0)
        return (stateStart.nFlags & lexBlockComment) != 0;
    const uint32_t nFlags =
        ScanLineLexerFlags(pszText, nLength, std::max(nColumn, nLength), stateStart.nFlags);
    return (nFlags & (lexLineComment | lexPreprocessor)) != 0;
}

// ---- CColoredTextLine ----

CColoredTextLine::CColoredTextLine(uint32_t nDefaultColour, const CSourcePosition& position, uint32_t nRefId,
                                   uint8_t nAttributeIn)
    : CTextLine(nRefId, position), nAttribute(nAttributeIn) {
    spanTable.Reset(nDefaultColour);
}

void CColoredTextLine::AppendText(const char* pszChars, int nCount, uint32_t nColourIndex) {
    int nOldLength = nLength;
    CTextLine::AppendText(pszChars, nCount, nColourIndex);
    // The span starts where the text ended before appending: "ab" in A, then "cd" in B, gives
    // starts 0 and 2. Null or empty input adds neither text nor span.
    if (nCount > 0 && pszChars)
        AddColourSpan(nOldLength, nColourIndex);
}

void CColoredTextLine::GetColourSpans(const LexerState& stateStart, ColourSpanTable& spans,
                                      LexerState& stateEnd, bool) const {
    // Every span, the last one included.
    spans.nCount = spanTable.nCount;
    // Copies from the fixed array alone, so spanTable must stay a limited table, in which
    // AddColourSpan stops at kMaxColourSpans.
    std::copy(spanTable.spans, spanTable.spans + spanTable.nCount, spans.spans);
    stateEnd = stateStart;
}

void CColoredTextLine::FreeBuffer(bool bResetLength) {
    CTextLine::FreeBuffer(bResetLength);
    if (bResetLength)
        spanTable.Reset(spanTable.spans[0].nColourIndex);
}

// ---- CMessageSourceLine ----

CMessageSourceLine::CMessageSourceLine(const CSourcePosition& position, uint32_t nRefId)
    : CSourceTextLine(nRefId, position) {
    // Overrides the kind the base constructor took from the ID's top byte; an ID of all ones is
    // then replaced by the line's serial.
    SetKind(kindSourceLine);
    if (nRefId == 0xFFFFFFFFu)
        nLineRefId = nSerial;
}

CMessageSourceLine::~CMessageSourceLine() {
    DetachMessages();
}

void CMessageSourceLine::AddMessage(int nSeverity, const std::string& strText, bool bAttachedToCode,
                                    bool bAlwaysDeduplicate) {
    if (!pMessages)
        pMessages = new CCompileMessageList;
    AddCompileMessageRecord(*pMessages, nSeverity, pos, strText, bAttachedToCode, bAlwaysDeduplicate);
    nLineMarkers |= SeverityMarkerBits(nSeverity);
}

int CMessageSourceLine::GetHighestSeverity() const {
    return pMessages ? pMessages->GetHighestSeverity() : 0;
}

bool CMessageSourceLine::RefersToSerial(uint32_t nSerialWanted) const {
    return nSerial == nSerialWanted || (pMessages && pMessages->HasMessageFor(nSerialWanted));
}

void CMessageSourceLine::DetachMessages() {
    nIncludedFileIndex = -1;
    // The line-being-executed marker is the debugger's and stays.
    nLineMarkers &= ~markerMessages;
    delete pMessages;
    // Null lets a later AddMessage start a new list and keeps the destructor's call from deleting
    // the old one twice.
    pMessages = nullptr;
}

void CMessageSourceLine::WriteLine(CDocumentWithText* pDocument, int nColourIndex) {
    if (!HasBuffer())
        return;
    AppendTextLinesPlain(pDocument, GetHighestSeverity(), uint32_t(nColourIndex), GetString(), pos, nSerial);
}

void CMessageSourceLine::AddMessageIfShown(CDocumentWithText* pDocument, int nMinSeverity, int nColourIndex) {
    // A line with an included file index is written whatever its severity, and a minimum of 0 lets
    // every line through. Otherwise a minimum of 3 hides a line whose worst message is 2.
    if (nIncludedFileIndex == -1 && nMinSeverity != 0 && GetHighestSeverity() < nMinSeverity)
        return;
    WriteLine(pDocument, nColourIndex);
    if (pMessages)
        pMessages->Write(pDocument, nMinSeverity, false);
}
