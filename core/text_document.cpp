// Text documents: the line array, raw edits and view hints (reading and saving the text files are
// text_file_io.cpp's).
#include "core/text_document.h"

#include "core/text_encoding.h"

#include "core/file_locations.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Subtracting one flips the lowest set bit and the zeros below it, so the AND leaves nothing when
// that was the sole bit: 8 & 7 is 0, but 6 & 5 is 4. Zero passes the AND too, hence the separate
// test.
bool IsSingleBit(uint32_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

} // namespace

// ---- Change hints ----

void CTextChangeHint::FillChangeHint(bool bMultiLineChange, uint8_t nFlag, int nHintLine,
                                     const TextPosition& posStart, const TextPosition& posEnd) {
    bMultiLine = bMultiLineChange ? 1 : 0;
    nHintFlag = nFlag;
    nLine = nHintLine;
    start = posStart;
    end = posEnd;
}

void ShiftPositionForInsert(TextPosition& position, const TextPosition& start, const TextPosition& end) {
    if (position.nLine < start.nLine)
        return;
    if (position.nLine > start.nLine) {
        position.nLine += end.nLine - start.nLine;
        return;
    }
    if (position.nColumn > start.nColumn) {
        position.nLine += end.nLine - start.nLine;
        position.nColumn += end.nColumn - start.nColumn;
    }
}

// Expects start not to lie after end. The cases are tested in order, and the later ones rely on
// the earlier ones having returned.
void ShiftPositionForDelete(TextPosition& position, const TextPosition& start, const TextPosition& end) {
    if (position.nLine < start.nLine)
        return;
    if (position.nLine > end.nLine) {
        position.nLine -= end.nLine - start.nLine;
        return;
    }
    if (position.nLine == end.nLine && position.nColumn >= end.nColumn) {
        position.nLine = start.nLine;
        position.nColumn += start.nColumn - end.nColumn;
        return;
    }
    // The deletion spans several lines and the position is on the first: everything right of the
    // start column is gone, so the column is capped there.
    if (position.nLine == start.nLine && position.nLine != end.nLine) {
        if (position.nColumn > start.nColumn)
            position.nColumn = start.nColumn;
        return;
    }
    // The test above has taken the deletions over several lines, so here the range lies within one
    // line and the position is in front of it.
    if (position.nLine == start.nLine && position.nColumn <= start.nColumn)
        return;
    position = start; // inside the deleted range
}

void CTextInsertHint::ShiftPosition(TextPosition& position) const {
    ShiftPositionForInsert(position, start, end);
}
void CTextDeleteHint::ShiftPosition(TextPosition& position) const {
    ShiftPositionForDelete(position, start, end);
}

CTextLine* MakeSourceTextLine(const CSourcePosition& position, uint32_t nRefId, int nTextLength) {
    return NewLineWithText<CSourceTextLine>(nTextLength, nRefId, position);
}

// ---- CDocumentWithText ----

CDocumentWithText::CDocumentWithText() {
    ResetFirstLines();
    CDocumentWithText::ResetFileState();
}

CDocumentWithText::~CDocumentWithText() {
    ForgetQueuedAppends(this);
}

void CDocumentWithText::ResetFirstLines() {
    for (int32_t& n : nFirstLineOfSeverity)
        n = -1;
}

// Leaves the document with no line at all, unlike ResetContents, which adds an empty one. Path,
// views and the modified flag stay as they are.
void CDocumentWithText::DeleteContents() {
    m_lines.clear();
    // With no lines there is nothing left to scan, and INT32_MAX is the value that says so.
    m_nFirstStaleLine = INT32_MAX;
    // clear() keeps the capacity of the array; this asks for it to be given back.
    m_lines.shrink_to_fit();
    ResetFirstLines();
}

bool CDocumentWithText::OnOpenDocument(const std::string& strPath) {
    return ReadTextFile(strPath);
}

// Goes through the virtual SaveToFile, so a derived class can add its own bookkeeping to a save.
bool CDocumentWithText::OnSaveDocument(const std::string& strPath) {
    return SaveToFile(strPath);
}

void CDocumentWithText::SetPathName(const std::string& strPath, bool bAddToRecentFiles) {
    m_strPathName = strPath;
    if (bAddToRecentFiles)
        ShellServices().AddToRecentFileList(strPath);
}

// A null view or one already in the list is ignored, so a view registered twice is still told once
// per change. The list does not own its views.
void CDocumentWithText::AddView(IDocumentView* pView) {
    if (pView && std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
        m_views.push_back(pView);
}

void CDocumentWithText::RemoveView(IDocumentView* pView) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
}

namespace {
// Shared by all documents and never reset, so callers compare it with a value they kept earlier;
// the number itself carries no meaning.
unsigned g_nDocumentChanges = 0;
}

unsigned GetDocumentChangeCount() {
    return g_nDocumentChanges;
}

void CDocumentWithText::UpdateAllViews(uint32_t nFlags, int nLine, CTextChangeHint* pHint) {
    // Raised before the views are told, so a view that reads the count while handling the change
    // already sees the new value.
    ++g_nDocumentChanges;
    // A view may close itself while it is told; walk a copy.
    std::vector<IDocumentView*> views = m_views;
    for (IDocumentView* pView : views)
        pView->OnDocumentChanged(pHint, nFlags, nLine);
}

void CDocumentWithText::GetLineColourSpans(int n, const LexerState& stateStart, ColourSpanTable& spans,
                                           LexerState& stateEnd, bool bBracesOnly) {
    CTextLine* pLine = GetLine(n);
    // A line that does not exist has no spans and passes the lexer state through unchanged.
    if (!pLine) {
        spans.Reset(0);
        stateEnd = stateStart;
        return;
    }
    pLine->GetColourSpans(stateStart, spans, stateEnd, bBracesOnly);
    pLine->lexState = stateEnd;
    // A scan of the first unscanned line from the true state before it makes that line known.
    if (n == m_nFirstStaleLine && stateStart == (n > 0 ? GetLine(n - 1)->lexState : LexerState{}))
        m_nFirstStaleLine = n + 1 < GetLineCount() ? n + 1 : INT32_MAX;
}

// The first two calls are virtual, so a derived class resets its own state here as well. The base
// version tells no view.
void CDocumentWithText::ResetContents() {
    DeleteContents();
    ResetFileState();
    bEightBit = false; // a new text is UTF-8, without a byte-order mark
    bByteOrderMark = false;
    // Editing code and views get a line to stand on: one empty, uncoloured line.
    AddLine(g_posNone, 0, "", 0, -1, false, 15);
}

void CDocumentWithText::ResetFileState() {
    bReadOnly = false;
    SetModifiedFlag(false);
    // There is no file time to take over yet, so the current time stands in until a read or save.
    nFileTime = int64_t(std::time(nullptr));
}

int CDocumentWithText::RecomputeDisplayWidth(int n) {
    CTextLine* pLine = GetLine(n);
    if (!pLine)
        return 0;
    // The line keeps its measured width, so it has to be dropped first for the next call to
    // measure again.
    pLine->ForgetDisplayWidth();
    return pLine->GetDisplayWidth(bEightBit);
}

bool CDocumentWithText::SaveToFile(const std::string& strPath) {
    return SaveTextFile(strPath);
}

int CDocumentWithText::GetLineLength(int n) const {
    CTextLine* pLine = GetLine(n);
    return pLine ? pLine->GetLength() : 0;
}

int CDocumentWithText::LineColumnToDisplay(int n, int nIndex) const {
    CTextLine* pLine = GetLine(n);
    return pLine ? pLine->ColumnToDisplay(nIndex, bEightBit) : 0;
}

int CDocumentWithText::GetLineDisplayWidth(int n) {
    CTextLine* pLine = GetLine(n);
    return pLine ? pLine->GetDisplayWidth(bEightBit) : 0;
}

// The guard is the line check inside LineColumnToDisplay, which gives 0 for a missing line; the
// column is passed on as it came.
int CDocumentWithText::LineColumnToDisplayGuarded(int n, int nIndex) const {
    return LineColumnToDisplay(n, nIndex);
}

int CDocumentWithText::LineDisplayToColumn(int n, int nDisplayColumn) const {
    CTextLine* pLine = GetLine(n);
    return pLine ? pLine->DisplayToColumn(nDisplayColumn, bEightBit) : 0;
}

// A missing line gives an empty string and not null. The pointer refers to the line's own text, so
// it must not be kept across an edit.
const char* CDocumentWithText::GetLineText(int n) const {
    CTextLine* pLine = GetLine(n);
    return pLine ? pLine->GetText() : "";
}

std::string CDocumentWithText::GetLineString(int n) const {
    CTextLine* pLine = GetLine(n);
    return pLine ? pLine->GetString() : std::string();
}

void CDocumentWithText::GetRangeText(const TextPosition& startIn, const TextPosition& endIn,
                                     std::string& strText) const {
    // The result is emptied first, so an empty range or document yields no text and not the
    // caller's old string.
    strText.clear();
    if (startIn == endIn || m_lines.empty())
        return;
    TextPosition start = startIn, end = endIn;
    // The ends may come in either order, as from a selection dragged backwards.
    if (end.nLine < start.nLine || (end.nLine == start.nLine && end.nColumn < start.nColumn))
        std::swap(start, end);
    start = ClampPosition(start);
    end = ClampPosition(end);
    // Two extra bytes a line leave room for the breaks; the last line gets none, so this is a
    // slight overestimate that avoids regrowing the string.
    size_t nSize = 0;
    for (int n = start.nLine; n <= end.nLine; ++n)
        nSize += size_t(GetLineLength(n)) + 2;
    strText.reserve(nSize);
    const CTextLine* pStart = GetLine(start.nLine);
    // Clamping can bring both ends to the same place, which leaves the result empty.
    if (start.nLine == end.nLine) {
        if (end.nColumn > start.nColumn)
            strText.assign(pStart->GetText() + start.nColumn, size_t(end.nColumn - start.nColumn));
        return;
    }
    // Lines are joined with "\r\n" whatever breaks the file had. From "abc" and "de", the range
    // from column 1 of the first to column 1 of the second gives "bc\r\nd".
    strText.append(pStart->GetText() + start.nColumn, size_t(pStart->GetLength() - start.nColumn));
    strText += "\r\n";
    for (int n = start.nLine + 1; n < end.nLine; ++n) {
        const CTextLine* pLine = GetLine(n);
        strText.append(pLine->GetText(), size_t(pLine->GetLength()));
        strText += "\r\n";
    }
    strText.append(GetLine(end.nLine)->GetText(), size_t(end.nColumn));
}

// Changes the line alone: no view is told and no lexer state is forgotten. A negative length is
// ignored.
void CDocumentWithText::SetLineLength(int n, int nLength) {
    CTextLine* pLine = GetLine(n);
    if (pLine && nLength >= 0)
        pLine->SetLength(nLength);
}

// Puts a line into the array without telling views or marking lexer states stale; callers that
// need this do it themselves. The array owns the line. Since it holds pointers, the returned
// address stays valid when other lines are added or removed.
CTextLine* CDocumentWithText::AddLine(const CSourcePosition& position, uint32_t nRefId, const char* pszText,
                                      int nLength, int nIndex, bool bColoured, uint32_t nColourIndex,
                                      uint8_t nAttribute) {
    // A length of -1 means a zero-terminated text to be measured; other negative lengths and a
    // null text give an empty line.
    if (nLength == -1)
        nLength = pszText ? int(std::strlen(pszText)) : 0;
    if (nLength < 0 || !pszText)
        nLength = 0;
    std::unique_ptr<CTextLine> pLine;
    if (bColoured)
        pLine.reset(new CColoredTextLine(nColourIndex, position, nRefId, nAttribute));
    else
        pLine.reset(pfnLineFactory(position, nRefId, nLength));
    pLine->InitBuffer(nLength);
    pLine->SetText(pszText, nLength);
    // Taken before the move below, which leaves pLine null.
    CTextLine* pResult = pLine.get();
    // An index equal to the line count appends as well, so a caller can insert after the last line
    // without a special case.
    if (nIndex < 0 || nIndex >= GetLineCount())
        m_lines.push_back(std::move(pLine));
    else
        m_lines.insert(m_lines.begin() + nIndex, std::move(pLine));
    return pResult;
}

CTextLine* CDocumentWithText::GetLine(int n) const {
    if (n < 0 || n >= GetLineCount())
        return nullptr;
    return m_lines[size_t(n)].get();
}

uint32_t CDocumentWithText::GetLineMarkers(int n) const {
    CTextLine* pLine = GetLine(n);
    return pLine ? pLine->nLineMarkers : 0;
}

int CDocumentWithText::FindFirstMarkedLine(uint32_t nMask) const {
    for (int n = 0; n < GetLineCount(); ++n)
        if (m_lines[size_t(n)]->nLineMarkers & nMask)
            return n;
    return -1;
}

// Searches in a circle and skips nFrom itself, so a lone bookmark on that line gives -1. An empty
// document never enters the loop, which keeps the modulo from dividing by zero.
int CDocumentWithText::FindNextMarkedLine(int nFrom, bool bForward) const {
    int nCount = GetLineCount();
    for (int k = 1; k <= nCount; ++k) {
        int n = bForward ? nFrom + k : nFrom - k;
        n = ((n % nCount) + nCount) % nCount;
        if (n == nFrom)
            continue;
        if (m_lines[size_t(n)]->nLineMarkers & markerBookmark)
            return n;
    }
    return -1;
}

bool CDocumentWithText::SetLineMarker(uint32_t nMask, int n, bool bSet, bool bExclusive) {
    if (IsSingleBit(nMask) || nMask != markerGroupHigh) {
        // Line -1 means "wherever the marker is" and always clears. When no line has it, the
        // search gives -1 again and the method returns false below.
        if (n == -1) {
            bSet = false;
            n = FindFirstMarkedLine(nMask);
        }
    } else if (bSet) {
        return false; // the high group is only ever cleared together
    }
    CTextLine* pLine = GetLine(n);
    if (!pLine)
        return false;
    uint32_t nNew = bSet ? (pLine->nLineMarkers | nMask) : (pLine->nLineMarkers & ~nMask);
    // Nothing to change counts as success, and the views are not bothered with a repaint.
    if (nNew == pLine->nLineMarkers)
        return true;
    // Moves a marker that may stand on one line at a time. The old line is looked up before the
    // new bit is set, as the search could otherwise stop at the new line. Both lines are reported
    // to the views.
    if (bExclusive && bSet) {
        int nOld = FindFirstMarkedLine(nMask);
        if (nOld >= 0 && nOld != n) {
            m_lines[size_t(nOld)]->nLineMarkers &= ~nMask;
            UpdateViewsFromLine(nOld, hintMarkers, nullptr);
        }
    }
    pLine->nLineMarkers = nNew;
    UpdateViewsFromLine(n, hintMarkers, nullptr);
    return true;
}

// When a line carries several breakpoint markers, the lowest slot is returned.
int CDocumentWithText::GetBreakpointSlotOfLine(int n) const {
    uint32_t nMarkers = GetLineMarkers(n);
    for (int nSlot = 0; nSlot < 16; ++nSlot)
        if (nMarkers & BreakpointSlotMarker(nSlot))
            return nSlot;
    return -1;
}

bool CDocumentWithText::FindLineByReference(uint32_t nRefId, int& nIndex) const {
    // Searched from the end, so the last of several lines with the same reference wins. Lines made
    // by splitting inserted text all have reference 0, so 0 does not identify a line.
    for (int n = GetLineCount() - 1; n >= 0; --n) {
        if (m_lines[size_t(n)]->nLineRefId == nRefId) {
            nIndex = n;
            return true;
        }
    }
    nIndex = -1;
    return false;
}

int CDocumentWithText::FindLineByReference(uint32_t nRefId) const {
    int nIndex = -1;
    FindLineByReference(nRefId, nIndex);
    return nIndex;
}

CSourcePosition CDocumentWithText::GetLineSourcePosition(int n) const {
    CSourcePosition position = g_posNone;
    CTextLine* pLine = GetLine(n);
    if (pLine)
        GetPositionOfSerial(pLine->nLineRefId, position);
    return position;
}

// The line is clamped before the column, because the column's limit is the length of the line
// finally chosen.
TextPosition CDocumentWithText::ClampPosition(const TextPosition& position) const {
    // The origin is valid in every document, even an empty one, and needs no lookup.
    if (position == TextPosition{0, 0})
        return position;
    TextPosition result = position;
    int nCount = GetLineCount();
    // The inner max keeps the upper bound at 0 for an empty document; std::clamp is undefined when
    // its bounds are reversed.
    result.nLine = std::clamp(result.nLine, 0, std::max(nCount - 1, 0));
    result.nColumn = std::clamp(result.nColumn, 0, GetLineLength(result.nLine));
    // In UTF-8 text a column counts bytes and may fall inside a character. It then moves back to
    // the character's first byte: column 1 in a line starting with a two-byte letter becomes 0.
    // Eight-bit text has no such columns.
    if (!bEightBit && result.nColumn > 0)
        if (const CTextLine* pLine = GetLine(result.nLine))
            result.nColumn = CharStartIndex(std::string_view(pLine->GetText(), size_t(pLine->GetLength())),
                                            result.nColumn, false);
    return result;
}

int CDocumentWithText::NextCharIndex(int n, int nIndex) const {
    const CTextLine* pLine = GetLine(n);
    if (!pLine)
        return 0;
    // The leading :: is needed, since the member of the same name hides the free function.
    return ::NextCharIndex(std::string_view(pLine->GetText(), size_t(pLine->GetLength())), nIndex, bEightBit);
}

int CDocumentWithText::PrevCharIndex(int n, int nIndex) const {
    const CTextLine* pLine = GetLine(n);
    if (!pLine)
        return 0;
    return ::PrevCharIndex(std::string_view(pLine->GetText(), size_t(pLine->GetLength())), nIndex, bEightBit);
}

std::string CDocumentWithText::FromUtf8(const std::string& strText) const {
    return Utf8ToDocumentText(strText, bEightBit);
}

std::string CDocumentWithText::ToUtf8(const std::string& strText) const {
    return DocumentTextToUtf8(strText, bEightBit);
}

// Hands the line to the caller, who then owns it; null when the index is outside. Views and lexer
// states are left untouched.
std::unique_ptr<CTextLine> CDocumentWithText::RemoveLine(int n) {
    if (n < 0 || n >= GetLineCount())
        return nullptr;
    // Moved out first, as erasing the slot would otherwise destroy the line.
    std::unique_ptr<CTextLine> pLine = std::move(m_lines[size_t(n)]);
    m_lines.erase(m_lines.begin() + n);
    return pLine;
}

LexerState CDocumentWithText::GetLineLexerState(int n) const {
    CTextLine* pLine = GetLine(n);
    if (!pLine)
        return LexerState{};
    // A stale line still holds its old state, but it is reported as not scanned. This is what lets
    // an edit invalidate all later lines by lowering one number.
    return n < m_nFirstStaleLine ? pLine->lexState : kLexStateNotScanned;
}

void CDocumentWithText::ForgetLexStatesFrom(int n) {
    if (n < GetLineCount())
        m_nFirstStaleLine = std::min(m_nFirstStaleLine, std::max(n, 0));
}

// Overwrites the state of this one line and leaves the first stale line where it is.
void CDocumentWithText::ResetLineLexState(int n) {
    if (CTextLine* pLine = GetLine(n))
        pLine->lexState = kLexStateNotScanned;
}

bool CDocumentWithText::IsInCommentOrDirective(int n, const LexerState& stateStart, int nColumn) const {
    CTextLine* pLine = GetLine(n);
    return pLine ? pLine->EndsInCommentOrDirective(stateStart, nColumn) : false;
}

void CDocumentWithText::AppendToLine(int n, const char* pszText, int nLength, uint32_t nColourIndex) {
    if (!pszText)
        return;
    if (nLength == -1)
        nLength = int(std::strlen(pszText));
    if (nLength <= 0)
        return;
    // An empty document gets its first line here, whatever n says.
    if (m_lines.empty()) {
        AddLine(g_posNone, 0, pszText, nLength);
        return;
    }
    if (CTextLine* pLine = GetLine(n))
        pLine->AppendText(pszText, nLength, nColourIndex);
}

// ---- Raw editing ----

bool CDocumentWithText::InsertTextRaw(const TextPosition& startIn, TextPosition& end,
                                      const std::string& strText, uint8_t nHintFlag, bool bColoured,
                                      uint32_t nColourIndex) {
    // The code below splits an existing line, so an empty document first gets one. An empty text
    // needs no line and changes nothing.
    if (m_lines.empty()) {
        if (strText.empty()) {
            end = TextPosition{0, 0};
            return true;
        }
        if (bColoured)
            AddLine(g_posNone, 0, "", 0, -1, true, nColourIndex);
        else
            AddLine(g_posNone, 0, "", 0, -1, false, 15);
    }
    TextPosition start = ClampPosition(startIn);
    CTextLine* pStartLine = GetLine(start.nLine);
    // The text right of the insertion point is set aside and put back behind the last inserted
    // piece. Inserting "x\r\ny" at column 2 of "abcd" gives "abx" and "ycd".
    std::string strRight(pStartLine->GetText() + start.nColumn,
                         size_t(pStartLine->GetLength() - start.nColumn));
    pStartLine->SetLength(start.nColumn);
    // Copied because the start line may be replaced below; the lines added by the insert take this
    // position too.
    CSourcePosition position = pStartLine->pos;

    // An empty line of the other kind becomes a line of the kind asked for.
    if (start.nColumn == 0 && strRight.empty() && pStartLine->IsColouredLine() != bColoured) {
        std::unique_ptr<CTextLine> pNew;
        if (bColoured)
            pNew.reset(new CColoredTextLine(nColourIndex, position, pStartLine->nLineRefId, 0));
        else
            pNew.reset(pfnLineFactory(position, pStartLine->nLineRefId, 0));
        pNew->InitBuffer(0);
        pNew->SetText("", 0);
        // The replacement stands for the same line, so bookmarks and other markers carry over.
        pNew->nLineMarkers = pStartLine->nLineMarkers;
        m_lines[size_t(start.nLine)] = std::move(pNew);
        // The assignment destroyed the old line, so the pointer has to be fetched again.
        pStartLine = GetLine(start.nLine);
    }

    int nLine = start.nLine;
    bool bMultiLine = false;
    size_t i = 0, nPieceStart = 0;
    CTextLine* pCurrent = pStartLine;
    const size_t nSize = strText.size();
    // Collects runs of text between breaks. For "a\r\nb" it appends "a" at i = 1, steps over both
    // break characters, opens a new line with nPieceStart = 3 and appends "b" at the end of the
    // string.
    while (true) {
        if (i < nSize && strText[i] != '\r' && strText[i] != '\n') {
            ++i;
            continue;
        }
        if (i > nPieceStart)
            pCurrent->AppendText(strText.data() + nPieceStart, int(i - nPieceStart), nColourIndex);
        if (i >= nSize)
            break;
        // "\r\n" and "\n\r" count as one break.
        char c = strText[i++];
        // The second character must differ from the first: "\n\n" is two breaks and makes an empty
        // line between them.
        if (i < nSize && (strText[i] == '\r' || strText[i] == '\n') && strText[i] != c)
            ++i;
        nPieceStart = i;
        bMultiLine = true;
        ++nLine;
        pCurrent = AddLine(position, 0, "", 0, nLine, bColoured, nColourIndex);
    }
    // Taken before the set-aside text goes back, so end marks the end of the inserted text, not of
    // the line.
    end = TextPosition{pCurrent->GetLength(), nLine};
    if (!strRight.empty())
        pCurrent->AppendText(strRight.data(), int(strRight.size()), 15);

    CTextInsertHint hint;
    hint.FillChangeHint(bMultiLine, nHintFlag, start.nLine, start, end);
    AfterChange(hint);
    SetModifiedFlag(true);
    return true;
}

void CDocumentWithText::DeleteTextRaw(uint8_t nHintFlag, const TextPosition& startIn,
                                      const TextPosition& endIn) {
    if (startIn == endIn || m_lines.empty())
        return;
    TextPosition start = startIn, end = endIn;
    if (end.nLine < start.nLine || (end.nLine == start.nLine && end.nColumn < start.nColumn))
        std::swap(start, end);
    int nCount = GetLineCount();
    if (end.nLine == nCount && end.nColumn == 0)
        end = TextPosition{GetLineLength(nCount - 1), nCount - 1};
    start = ClampPosition(start);
    end = ClampPosition(end);
    // Different positions can clamp to the same place, and then no change is reported.
    if (start == end)
        return;
    CTextLine* pStartLine = GetLine(start.nLine);
    if (start.nLine == end.nLine) {
        if (end.nColumn >= pStartLine->GetLength())
            pStartLine->SetLength(start.nColumn);
        else
            pStartLine->MoveTail(start.nColumn, end.nColumn);
    } else {
        CTextLine* pEndLine = GetLine(end.nLine);
        // Copied now, because the erase below destroys the end line.
        std::string strRight(pEndLine->GetText() + end.nColumn, size_t(pEndLine->GetLength() - end.nColumn));
        m_lines.erase(m_lines.begin() + start.nLine + 1, m_lines.begin() + end.nLine + 1);
        pStartLine->SetLength(start.nColumn);
        if (!strRight.empty())
            pStartLine->AppendText(strRight.data(), int(strRight.size()), 15);
    }
    CTextDeleteHint hint;
    // Passes true even for a deletion within one line, so AfterChange skips its one-line check and
    // lines from here on are scanned again.
    hint.FillChangeHint(true, nHintFlag, start.nLine, start, end);
    AfterChange(hint);
    SetModifiedFlag(true);
}

// Picks the cheapest update that is still right. If an insert within one line leaves its end state
// unchanged, the following lines scan as before, and hintOneLine spares their states. Otherwise
// hintTextChanged makes them stale from the changed line on.
void CDocumentWithText::AfterChange(CTextChangeHint& hint) {
    uint32_t nFlags = hintTextChanged;
    if (!hint.bMultiLine) {
        CTextLine* pLine = GetLine(hint.nLine);
        if (pLine) {
            LexerState stateBefore = hint.nLine > 0 ? GetLineLexerState(hint.nLine - 1) : LexerState{};
            // Must be read before the scan below, which overwrites the state stored in the line.
            LexerState stateOld = GetLineLexerState(hint.nLine);
            LexerState stateNew;
            // Only the end state is wanted: the quick pass gives it without colouring the line.
            ColourSpanTable spans;
            GetLineColourSpans(hint.nLine, stateBefore, spans, stateNew, true);
            if (stateNew.nFlags == stateOld.nFlags && stateNew.nBraceLevel == stateOld.nBraceLevel &&
                stateNew.nContinuation == stateOld.nContinuation)
                nFlags = hintOneLine;
        }
    }
    UpdateViewsFromLine(hint.nLine, nFlags, &hint);
}

void CDocumentWithText::UpdateViewsFromLine(int nLine, uint32_t nFlags, CTextChangeHint* pHint) {
    // States are forgotten before the views are told, so a view that scans at once does not build
    // on old ones. hintTextChanged contains the hintResetFromLine bit; hintOneLine and hintMarkers
    // do not. A negative line means from the top.
    if (nFlags & (hintRescanAll | hintResetFromLine))
        ForgetLexStatesFrom(nLine < 0 ? 0 : nLine);
    // A text change forgets the widths of the lines it touched; a full rescan (tab width) all.
    // A width is measured when a view first asks for it: a compile opens its files and never asks.
    if (nFlags & hintRescanAll)
        for (const std::unique_ptr<CTextLine>& pLine : m_lines)
            pLine->ForgetDisplayWidth();
    // The line goes to the views in full, so documents over 65,535 lines work.
    UpdateAllViews(nFlags & 0xFFFF, nLine, pHint);
}

// ---- Free functions ----

int FindLineOfSourcePosition(const CDocumentWithText* pDocument, const CSourcePosition& position) {
    // The position is turned into the compiler's line serial, which is then matched against the
    // lines' references. Without the syntax services there is no serial, and the result is -1.
    if (!pDocument || position == g_posNone)
        return -1;
    ISyntaxObjectServices* pServices = GetSyntaxObjectServices();
    uint32_t nSerial = 0;
    if (!pServices || !pServices->GetSourceLineSerial(position, nSerial))
        return -1;
    return pDocument->FindLineByReference(nSerial);
}

bool IsSystemIncludeDocument(const CDocumentWithText* pDocument) {
    return pDocument && IsSystemIncludeHeaderPath(pDocument->GetPathName());
}

// ---- CDocumentTextFile (the undo part is in undo.cpp) ----

CDocumentTextFile::CDocumentTextFile() = default;

CDocumentTextFile::~CDocumentTextFile() = default;

// Undo records describe edits to the text just dropped, so they go with it.
void CDocumentTextFile::DeleteContents() {
    CDocumentWithText::DeleteContents();
    ClearUndoRecords();
}

bool CDocumentTextFile::OnOpenDocument(const std::string& strPath) {
    if (!ReadTextFile(strPath))
        return false;
    // A path set beforehand is kept. The name is set here without adding it to the recent files.
    if (m_strPathName.empty())
        SetPathName(strPath, false);
    UpdateViewsFromLine(0, hintTextChanged, nullptr);
    return true;
}

bool CDocumentTextFile::OnSaveDocument(const std::string& strPath) {
    return SaveToFile(strPath);
}

void CDocumentTextFile::ResetContents() {
    CDocumentWithText::ResetContents();
    // Sent after the base class has added the empty line, so the views find a complete document.
    UpdateViewsFromLine(0, hintTextChanged, nullptr);
}

// With both positions at 0 the undo state counts as saved. The base constructor runs its own
// version and not this one, so the member initialisers supply the same values at construction.
void CDocumentTextFile::ResetFileState() {
    CDocumentWithText::ResetFileState();
    m_nUndoPosition = 0;
    m_nSavedPosition = 0;
    m_bActionOpen = false;
    m_bNextStartsAction = false;
}

bool CDocumentTextFile::SaveToFile(const std::string& strPath) {
    if (!CDocumentWithText::SaveToFile(strPath))
        return false;
    // Reached only after a successful write; a failed save keeps the earlier saved position.
    m_nSavedPosition = m_nUndoPosition;
    return true;
}

bool CDocumentTextFile::OnFileSave() {
    return DoSave(m_strPathName);
}

// A document without a path is not saved and gives false; choosing a name is left to the caller.
bool CDocumentTextFile::DoSave(const std::string& strPath) {
    if (strPath.empty())
        return false;
    return OnSaveDocument(strPath);
}
