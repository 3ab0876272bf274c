// The text view's logic. Everything here works in text positions and client pixels; the host
// turns invalidations, scrolls, the caret and the scroll bars into window calls.
#include "editor/text_view_model.h"

#include "core/colour_scanner.h"
#include "core/settings.h"
#include "core/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

bool Before(const TextPosition& a, const TextPosition& b) {
    return a.nLine < b.nLine || (a.nLine == b.nLine && a.nColumn < b.nColumn);
}

// One row of the icon table per icon: the reduced marker bits it shows.
const uint32_t g_aIconBits[] = {
    0x80000000, 0x40000000, 0x3FFFC,    0x8003FFFC, 0x4003FFFC, 0x1,        0x80000001, 0x40000001,
    0x3FFFD,    0x8003FFFD, 0x4003FFFD, 0x4000000,  0x8000000,  0x10000000, 0x403FFFC,  0x803FFFC,
    0x1003FFFC, 0x4000001,  0x8000001,  0x10000001, 0x403FFFD,  0x803FFFD,  0x1003FFFD,
};
constexpr uint32_t kBreakpointBits = 0x3FFFC;
constexpr uint32_t kExecutionBits = 0xC0000000;
constexpr uint32_t kMessageBits = 0x1C000000;

// Only one call of the nested show/hide chain (a shown bar resizes the client area, which
// updates the bars again) may show or hide a bar.
int g_nVertBarNesting = 0;
int g_nHorzBarNesting = 0;

} // namespace

bool IsBlankChar(char c) {
    return std::isspace((unsigned char)c) != 0;
}

bool IsWordChar(char c) {
    return std::isalnum((unsigned char)c) != 0 || c == '_';
}

int GetMarkerIconIndex(uint32_t nMarkers) {
    uint32_t n = nMarkers;
    if (n & markerMessageError)
        n &= ~(markerMessageWarning | markerMessageInfo);
    else if (n & markerMessageWarning)
        n &= ~markerMessageInfo;
    n &= ~markerExecuting;
    if (n & kBreakpointBits)
        n |= kBreakpointBits;
    if (n == 0)
        return -1;
    const int nIcons = int(sizeof g_aIconBits / sizeof g_aIconBits[0]);
    for (int i = 0; i < nIcons; ++i)
        if (g_aIconBits[i] == n)
            return i;
    if ((n & ~kBreakpointBits) == 0)
        return 2;
    if ((n & kBreakpointBits) && (n & kExecutionBits) &&
        (n & ~(kBreakpointBits | kExecutionBits | kMessageBits)) == 0)
        return 3;
    for (int i = 0; i < nIcons; ++i)
        if (g_aIconBits[i] & n)
            return i;
    return -1;
}

uint32_t GetMarkerIconBits(int nIcon) {
    return nIcon >= 0 && nIcon < kMarkerIconCount ? g_aIconBits[nIcon] : 0;
}

uint32_t GetColourOfIndex(uint32_t nIndex) {
    uint32_t nColour = GetPaletteColor(int(nIndex));
    // An editor colour of -1 follows the desktop's text colour.
    if (nIndex < 8 && nColour == 0xFFFFFFFFu)
        return GetSystemColour(sysWindowText);
    return nColour;
}

// ---- splitter panes ----

void CSplitterPaneGroup::AddPane(TextViewModel* pView, int nRow, int nColumn) {
    RemovePane(pView);
    m_panes.push_back(Pane{pView, nRow, nColumn});
}

void CSplitterPaneGroup::RemovePane(TextViewModel* pView) {
    m_panes.erase(
        std::remove_if(m_panes.begin(), m_panes.end(), [&](const Pane& p) { return p.pView == pView; }),
        m_panes.end());
}

TextViewModel* CSplitterPaneGroup::GetPane(int nRow, int nColumn) const {
    for (const Pane& p : m_panes)
        if (p.nRow == nRow && p.nColumn == nColumn)
            return p.pView;
    return nullptr;
}

bool CSplitterPaneGroup::FindPane(const TextViewModel* pView, int& nRow, int& nColumn) const {
    for (const Pane& p : m_panes) {
        if (p.pView == pView) {
            nRow = p.nRow;
            nColumn = p.nColumn;
            return true;
        }
    }
    return false;
}

// ---- construction and the document ----

TextViewModel::TextViewModel() {
    spans.bUnlimited = true; // a line with many colour changes is coloured to its end
    TextViewModel::ResetView();
}

TextViewModel::~TextViewModel() {
    if (m_pSplitter)
        m_pSplitter->RemovePane(this);
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void TextViewModel::SetDocument(CDocumentWithText* pDocument) {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = pDocument;
    m_pTextFile = dynamic_cast<CDocumentTextFile*>(pDocument);
    if (m_pDocument)
        m_pDocument->AddView(this);
    nMaxLineWidth = -1;
    ResetView();
    UpdateVertScrollBar(false);
    UpdateHorzScrollBar(false);
}

void TextViewModel::OnSize(int nWidth, int nHeight) {
    m_nClientWidth = std::max(nWidth, 0);
    m_nClientHeight = std::max(nHeight, 0);
    nVisibleLines = -1;
    nVisibleColumns = -1;
    UpdateVertScrollBar(false);
    nMaxLineWidth = -1;
    UpdateHorzScrollBar(false);
}

void TextViewModel::ForgetFontMetrics() {
    nCharWidth = -1;
    nLineHeight = -1;
    nVisibleLines = -1;
    nVisibleColumns = -1;
}

void TextViewModel::ResetView() {
    m_caret = m_anchor = m_selStart = m_selEnd = m_paintSelStart = m_paintSelEnd = TextPosition{0, 0};
    dragStart = dragEnd = TextPosition{0, 0};
    bHasFocus = 0;
    bClickInSelection = bDraggingFromHere = bMouseCaptured = bWordSelect = bLineSelect = 0;
    bSmoothScroll = 0;
    nTopLine = 0;
    nLeftColumn = 0;
    ForgetFontMetrics();
    nMaxLineWidth = -1;
    nGoalColumn = -1;
    if (theSettings.TabStops != g_nTabWidth) {
        g_nTabWidth = theSettings.TabStops;
        if (m_pDocument)
            for (int n = 0; n < m_pDocument->GetLineCount(); ++n)
                m_pDocument->RecomputeDisplayWidth(n);
    }
    if (nScrollTimer) {
        m_pHost->SetScrollTimer(false);
        nScrollTimer = 0;
    }
    bKeepSelectionVisible = 1;
    bFoundByFindNext = 0;
    if (m_pHost->WindowExists()) {
        m_pHost->MakeFont();
        ForgetFontMetrics();
        UpdateVertScrollBar(false);
        UpdateHorzScrollBar(false);
        m_pHost->InvalidateAll();
    }
}

// ---- metrics ----

int TextViewModel::GetCharWidth() {
    if (nCharWidth < 0) {
        int nWidth = 8, nHeight = 16;
        m_pHost->MeasureFont(nWidth, nHeight);
        nCharWidth = std::max(nWidth, 1);
        nLineHeight = std::max(nHeight, 1);
    }
    return nCharWidth;
}

int TextViewModel::GetLineHeight() {
    if (nLineHeight < 0)
        GetCharWidth();
    return nLineHeight;
}

int TextViewModel::GetTextLeft() {
    return GetMarginWidth() + GetTextGap() + GetCharWidth();
}

int TextViewModel::GetVisibleLineCount() {
    if (nVisibleLines < 0)
        nVisibleLines = m_nClientHeight / std::max(GetLineHeight(), 1);
    return nVisibleLines;
}

int TextViewModel::GetVisibleColumnCount() {
    if (nVisibleColumns < 0)
        nVisibleColumns =
            (m_nClientWidth - GetMarginWidth() - GetTextGap() - GetCharWidth()) / GetCharWidth();
    return nVisibleColumns;
}

int TextViewModel::ComputeMaxLineWidth() {
    int nWidth = 0;
    if (m_pDocument)
        for (int n = 0; n < m_pDocument->GetLineCount(); ++n)
            nWidth = std::max(nWidth, m_pDocument->GetLineDisplayWidth(n));
    nMaxLineWidth = nWidth;
    return nWidth;
}

int TextViewModel::GetMaxLineWidth() {
    return nMaxLineWidth >= 0 ? nMaxLineWidth : ComputeMaxLineWidth();
}

// ---- the document's lines ----

int TextViewModel::GetLineCount() const {
    return m_pDocument ? m_pDocument->GetLineCount() : 0;
}

int TextViewModel::GetLineLength(int nLine) const {
    return m_pDocument ? m_pDocument->GetLineLength(nLine) : 0;
}

std::string TextViewModel::GetLineText(int nLine) const {
    return m_pDocument ? m_pDocument->GetLineString(nLine) : std::string();
}

int TextViewModel::CharToColumn(int nLine, int nIndex) const {
    return m_pDocument ? m_pDocument->LineColumnToDisplay(nLine, nIndex) : 0;
}

void TextViewModel::GetTextRange(const TextPosition& start, const TextPosition& end,
                                 std::string& strText) const {
    strText.clear();
    if (m_pDocument)
        m_pDocument->GetRangeText(start, end, strText);
}

uint32_t TextViewModel::GetLineMarkers(int nLine) const {
    return m_pDocument ? m_pDocument->GetLineMarkers(nLine) : 0;
}

int TextViewModel::FindLineByReference(uint32_t nId) const {
    if (!m_pDocument)
        return -1;
    for (int n = 0; n < m_pDocument->GetLineCount(); ++n)
        if (m_pDocument->GetLine(n)->nLineRefId == nId)
            return n;
    return -1;
}

uint32_t TextViewModel::GetLineReference(int nLine) const {
    CTextLine* pLine = m_pDocument ? m_pDocument->GetLine(nLine) : nullptr;
    return pLine ? pLine->nLineRefId : 0;
}

void TextViewModel::SetLineMarker(int nLine, uint32_t nBits, bool bSet, bool bExclusive) {
    if (m_pDocument)
        m_pDocument->SetLineMarker(nBits, nLine, bSet, bExclusive);
}

TextPosition TextViewModel::ClampPosition(const TextPosition& pos) const {
    if (!m_pDocument)
        return TextPosition{0, 0};
    return m_pDocument->ClampPosition(pos);
}

void TextViewModel::FillColourSpans(int nLine, const LexerState& state, ColourSpanTable& table) {
    LexerState stateEnd;
    if (m_pDocument)
        m_pDocument->GetLineColourSpans(nLine, state, table, stateEnd, false);
    else
        table.nCount = 0;
}

void TextViewModel::GetLexerStateBefore(int nLine, LexerState& state) {
    state = LexerState{};
    if (!m_pDocument || nLine < 0 || nLine >= m_pDocument->GetLineCount())
        return;
    // Back to the nearest line whose end state is known, then forward scanning each line.
    int k = nLine;
    while (k >= 0 && m_pDocument->GetLineLexerState(k).nFlags == lexNotScanned)
        --k;
    if (k >= 0)
        state = m_pDocument->GetLineLexerState(k);
    ColourSpanTable scratch;
    for (int j = k + 1; j <= nLine; ++j) {
        FillColourSpans(j, state, scratch);
        state = m_pDocument->GetLineLexerState(j);
    }
}

bool TextViewModel::IsCaretInCommentOrString() {
    return IsPositionInCommentOrString(m_caret);
}

bool TextViewModel::IsPositionInCommentOrString(const TextPosition& posIn) {
    const TextPosition pos = ClampPosition(posIn);
    if (GetLineCount() == 0)
        return false;
    LexerState state;
    GetLexerStateBefore(pos.nLine - 1, state);
    if (GetLineLength(pos.nLine) == 0)
        return state.nFlags == 1 || state.nFlags == 4;
    static const uint32_t aKnown[] = {0, 1, 2, 4, 8, 16, 64};
    if (std::find(std::begin(aKnown), std::end(aKnown), state.nFlags) == std::end(aKnown))
        state = LexerState{};
    return m_pDocument->IsInCommentOrDirective(pos.nLine, state, pos.nColumn);
}

// ---- pixels and positions ----

TextPosition TextViewModel::PointToPosition(int x, int y, bool bAllowPastEnd) {
    const int nCount = GetLineCount();
    int nLine = y / GetLineHeight() + nTopLine;
    nLine = std::min(nLine, bAllowPastEnd ? nCount : nCount - 1);
    nLine = std::max(nLine, 0);
    int nTarget = (x - GetMarginWidth() - GetTextGap() - GetCharWidth()) / GetCharWidth() + nLeftColumn;
    nTarget = std::max(nTarget, 0);
    const std::string strText = GetLineText(nLine);
    const int nTab = GetTabWidth();
    int nColumn = 0;
    for (int i = 0; i < int(strText.size()); ++i) {
        int nWidth = strText[size_t(i)] == '\t' ? nTab - nColumn % nTab : 1;
        if (nColumn + nWidth > nTarget)
            return ClampPosition(TextPosition{i, nLine}); // a click never lands inside a character
        nColumn += nWidth;
    }
    return TextPosition{int(strText.size()), nLine};
}

void TextViewModel::PositionToPoint(const TextPosition& pos, int& x, int& y) {
    x = GetTextLeft() + (CharToColumn(pos.nLine, pos.nColumn) - nLeftColumn) * GetCharWidth();
    y = (pos.nLine - nTopLine) * GetLineHeight();
}

TextPosition TextViewModel::MousePosition(int x, int y, bool bAllowPastEnd) {
    return PointToPosition(x + GetCharWidth() / 2, y, bAllowPastEnd);
}

bool TextViewModel::IsInMarginArea(int x) {
    return x < GetTextLeft();
}

bool TextViewModel::IsInGapColumn(int x) {
    int nMargin = GetMarginWidth();
    return nMargin <= x && x < nMargin + GetTextGap();
}

// ---- caret and selection ----

void TextViewModel::UpdateCaretPos() {
    m_caret = ClampPosition(m_caret);
    if (!m_pHost->WindowExists() || !m_pDocument || !(bHasFocus || bDropCaret))
        return;
    int x = 0, y = 0;
    PositionToPoint(m_caret, x, y);
    m_pHost->PlaceCaret(x, y);
}

void TextViewModel::RefreshCaret() {
    SetCaretPosition(m_caret);
    UpdateCaretPos();
}

void TextViewModel::SetCaretPosition(const TextPosition& pos) {
    if (pos != m_caret) {
        TextPosition old = m_caret;
        m_caret = ClampPosition(pos);
        bool bOneRight = m_caret.nLine == old.nLine && m_caret.nColumn == old.nColumn + 1;
        if (bHasFocus && !bOneRight)
            OnCaretMoved();
    }
    nGoalColumn = CharToColumn(m_caret.nLine, m_caret.nColumn);
    UpdateCaretPos();
}

void TextViewModel::MoveCaretTo(const TextPosition& pos) {
    if (pos == m_caret)
        return;
    TextPosition old = m_caret;
    m_caret = ClampPosition(pos);
    if (!(m_caret.nLine == old.nLine && m_caret.nColumn == old.nColumn + 1))
        OnCaretMoved();
}

void TextViewModel::SetAnchor(const TextPosition& pos) {
    m_anchor = ClampPosition(pos);
}

void TextViewModel::GetSelection(TextPosition& start, TextPosition& end) const {
    start = m_selStart;
    end = m_selEnd;
    if (Before(end, start))
        std::swap(start, end);
}

void TextViewModel::SetSelection(const TextPosition& aIn, const TextPosition& bIn) {
    TextPosition a = ClampPosition(aIn), b = ClampPosition(bIn);
    if (Before(b, a))
        std::swap(a, b);
    if (a == m_selStart && b == m_selEnd)
        return;
    if (a == m_selStart) {
        InvalidateLines(m_selEnd.nLine, b.nLine);
    } else if (b == m_selEnd) {
        InvalidateLines(m_selStart.nLine, a.nLine);
    } else {
        InvalidateLines(m_selStart.nLine, m_selEnd.nLine);
        InvalidateLines(a.nLine, b.nLine);
    }
    m_selStart = a;
    m_selEnd = b;
}

bool TextViewModel::IsInSelection(const TextPosition& posIn) {
    RefreshPaintSelection();
    TextPosition p = ClampPosition(posIn);
    const TextPosition& s = m_paintSelStart;
    const TextPosition& e = m_paintSelEnd;
    if (s.nLine == e.nLine)
        return p.nLine == s.nLine && s.nColumn <= p.nColumn && p.nColumn < e.nColumn;
    if (p.nLine > s.nLine && p.nLine < e.nLine)
        return true;
    if (p.nLine == s.nLine)
        return p.nColumn >= s.nColumn;
    if (p.nLine == e.nLine)
        return p.nColumn < e.nColumn;
    return false;
}

void TextViewModel::GoToPosition(const TextPosition& pos) {
    SetSelection(pos, pos);
    SetCaretPosition(pos);
    SetAnchor(pos);
    EnsureLineVisible(m_caret, false);
}

bool TextViewModel::SelectRange(const TextPosition& posIn, int nLength) {
    TextPosition pos = ClampPosition(posIn);
    MoveCaretTo(pos);
    m_caret = ClampPosition(TextPosition{m_caret.nColumn + nLength, m_caret.nLine});
    SetAnchor(m_caret);
    SetSelection(pos, m_caret);
    UpdateCaretPos();
    EnsureLineVisible(pos, false);
    EnsureLineVisible(m_caret, false);
    return true;
}

void TextViewModel::SelectAll() {
    int nLast = std::max(GetLineCount() - 1, 0);
    m_caret = ClampPosition(TextPosition{GetLineLength(nLast), nLast});
    SetSelection(TextPosition{0, 0}, m_caret);
    UpdateCaretPos();
}

void TextViewModel::InvalidateSelection() {
    if (m_selStart != m_selEnd)
        InvalidateLines(m_selStart.nLine, m_selEnd.nLine);
}

void TextViewModel::InvalidateLines(int a, int b) {
    if (b == -1)
        b = nTopLine + GetVisibleLineCount() + 1;
    if (b < a)
        std::swap(a, b);
    const int nHeight = GetLineHeight();
    int nTop = std::max(a - nTopLine, 0) * nHeight;
    int nBottom = (std::max(b - nTopLine, 0) + 1) * nHeight;
    nTop = std::min(nTop, m_nClientHeight);
    nBottom = std::min(nBottom, m_nClientHeight);
    if (nBottom > nTop)
        m_pHost->InvalidateRect(0, nTop, m_nClientWidth, nBottom);
}

// ---- clipboard and drag source ----

bool TextViewModel::CanPaste() {
    return m_pHost->ClipboardHasText();
}

// The clipboard and drag and drop carry UTF-8; the document's bytes are converted on the way.
bool TextViewModel::PutTextOnClipboard(const std::string& strText) {
    if (strText.empty())
        return false;
    return m_pHost->PutClipboardText(m_pDocument ? m_pDocument->ToUtf8(strText) : strText);
}

bool TextViewModel::GetClipboardText(std::string& strText) {
    strText.clear();
    return m_pHost->GetClipboardText(strText);
}

void TextViewModel::CopySelection() {
    if (!HasSelection())
        return;
    std::string strText;
    GetTextRange(m_selStart, m_selEnd, strText);
    PutTextOnClipboard(strText);
}

bool TextViewModel::GetSelectionAsGlobal(std::string& strText) {
    if (!HasSelection())
        return false;
    GetTextRange(m_selStart, m_selEnd, strText);
    dragStart = m_selStart;
    dragEnd = m_selEnd;
    return true;
}

// ---- colours ----

void TextViewModel::GetLineColours(int nLine, int64_t& nBack, int64_t& nText, bool& bHasBack) const {
    struct Rule {
        uint32_t nBit;
        int nBack;
        int nText;
    };
    static const Rule aRules[] = {
        {0x20000000, 16, 15},
        {0x40000000, 25, 15},
        {0x80000000, 30, 15},
        {0x40000, 32, 19},
    };
    uint32_t nMarkers = GetLineMarkers(nLine);
    for (const Rule& rule : aRules) {
        if (nMarkers & rule.nBit) {
            nBack = GetColourOfIndex(uint32_t(rule.nBack));
            nText = GetColourOfIndex(uint32_t(rule.nText));
            bHasBack = true;
            return;
        }
    }
    nBack = -1;
    nText = -1;
    bHasBack = false;
}

uint32_t TextViewModel::GetSelectionBackColour() const {
    return GetColourOfIndex(bHasFocus || bKeepSelectionVisible ? 11 : 12);
}

uint32_t TextViewModel::GetSelectionTextColour() const {
    return GetColourOfIndex(bHasFocus ? 13 : 14);
}

void TextViewModel::SetShowWhitespace(bool bOn) {
    if ((bShowWhitespace != 0) == bOn)
        return;
    bShowWhitespace = bOn ? 1 : 0;
    m_pHost->InvalidateAll();
}

void TextViewModel::SetTabSize(int nSize) {
    if (nSize == g_nTabWidth)
        return;
    nMaxLineWidth = -1;
    g_nTabWidth = nSize;
    if (m_pDocument)
        for (int n = 0; n < m_pDocument->GetLineCount(); ++n)
            m_pDocument->RecomputeDisplayWidth(n);
    ComputeMaxLineWidth();
    UpdateHorzScrollBar(false);
    m_pHost->InvalidateAll();
    UpdateCaretPos();
}

// ---- painting ----

void TextViewModel::BuildRow(int nLine, std::vector<RowPaintOp>& ops) {
    ops.clear();
    const int cw = GetCharWidth();
    const int nMargin = GetMarginWidth();
    const int nGap = GetTextGap();
    const int nMarkerLeft = nMargin + nGap;
    const int nTextLeft = nMarkerLeft + cw;
    const int nRight = nPrintRowWidth > 0 ? nPrintRowWidth : m_nClientWidth;
    auto Fill = [&](int x0, int x1, uint32_t nColour) {
        if (x1 > x0)
            ops.push_back(RowPaintOp{RowPaintOp::Fill, x0, x1 - x0, nColour, 0, {}, -1});
    };

    // The margin.
    Fill(0, nMargin, GetColourOfIndex(8));
    std::string strMargin;
    uint32_t nMarginColour = 0;
    if (nLine >= 0 && nMargin > 0 && GetMarginText(nLine, strMargin, nMarginColour)) {
        strMargin = strMargin.substr(0, size_t(nMargin / cw + 1));
        ops.push_back(
            RowPaintOp{RowPaintOp::Text, 0, nMargin, GetColourOfIndex(8), nMarginColour, strMargin, -1});
    }
    // The gap and the marker column.
    Fill(nMargin, nMarkerLeft, GetColourOfIndex(8));
    Fill(nMarkerLeft, nTextLeft, GetColourOfIndex(10));
    if (nLine >= 0) {
        int nIcon = GetMarkerIconIndex(GetLineMarkers(nLine));
        if (nIcon >= 0)
            // The 16-pixel icon ends at the marker cell's right edge, reaching into the gap, so
            // the text drawn after it never covers it.
            ops.push_back(
                RowPaintOp{RowPaintOp::Icon, std::max(nMargin + 1, nTextLeft - 16), 16, 0, 0, {}, nIcon});
    }

    // The text.
    if (nLine < 0) {
        Fill(nTextLeft, nRight, GetColourOfIndex(9));
        return;
    }
    int64_t nBack = -1, nText = -1;
    bool bHasBack = false;
    GetLineColours(nLine, nBack, nText, bHasBack);
    const uint32_t nLineBack = nBack < 0 ? GetColourOfIndex(9) : uint32_t(nBack);
    const uint32_t nRestBack = bHasBack ? uint32_t(nBack) : GetColourOfIndex(8);
    const std::string strText = GetLineText(nLine);
    const int nLength = int(strText.size());
    LexerState state;
    GetLexerStateBefore(nLine - 1, state);
    static const uint32_t aKnown[] = {0, 1, 2, 4, 8, 10, 16, 64};
    if (std::find(std::begin(aKnown), std::end(aKnown), state.nFlags) == std::end(aKnown))
        state = LexerState{};
    FillColourSpans(nLine, state, spans);
    RefreshPaintSelection();
    const bool bShowSel = SelectionKeptVisible();

    if (nLength == 0) {
        int x = nTextLeft;
        if (bShowSel && IsInSelection(TextPosition{0, nLine})) {
            Fill(x, std::min(x + cw, nRight), GetSelectionBackColour());
            x += cw;
        }
        Fill(x, nRight, nRestBack);
        return;
    }
    int x = nTextLeft - cw * nLeftColumn;
    if (spans.nCount <= 0)
        spans.Reset(0);
    int nPrevEnd = 0;
    for (int i = 1; i <= spans.nCount && nPrevEnd < nLength; ++i) {
        int nEnd = i == spans.nCount ? nLength : std::clamp(int(spans.At(i).nStartColumn), nPrevEnd, nLength);
        if (nEnd > nPrevEnd) {
            uint32_t nFore = nText >= 0 ? uint32_t(nText) : GetColourOfIndex(spans.At(i - 1).nColourIndex);
            DrawTextSegment(ops, x, nRight, strText.data() + nPrevEnd, nEnd - nPrevEnd, nPrevEnd, nLine,
                            nLineBack, nFore);
        }
        nPrevEnd = nEnd;
    }
    int xRest = std::max(nTextLeft, x);
    if (bShowSel && IsInSelection(TextPosition{nLength, nLine})) {
        Fill(xRest, std::min(xRest + cw, nRight), GetSelectionBackColour());
        xRest += cw;
    }
    Fill(xRest, nRight, nRestBack);
}

void TextViewModel::DrawTextSegment(std::vector<RowPaintOp>& ops, int& x, int nRight, const char* pszText,
                                    int nCount, int nStartIndex, int nLine, uint32_t nBack, uint32_t nFore) {
    if (!SelectionKeptVisible()) {
        PlainSegment(ops, x, nRight, pszText, nCount, nStartIndex, nLine, nBack, nFore);
        return;
    }
    const TextPosition& s = m_paintSelStart;
    const TextPosition& e = m_paintSelEnd;
    int a = nLine > s.nLine ? 0 : nLine == s.nLine ? std::clamp(s.nColumn - nStartIndex, 0, nCount) : nCount;
    int b = nLine < e.nLine ? nCount : nLine == e.nLine ? std::clamp(e.nColumn - nStartIndex, 0, nCount) : 0;
    if (s == e || b <= a) {
        PlainSegment(ops, x, nRight, pszText, nCount, nStartIndex, nLine, nBack, nFore);
        return;
    }
    PlainSegment(ops, x, nRight, pszText, a, nStartIndex, nLine, nBack, nFore);
    PlainSegment(ops, x, nRight, pszText + a, b - a, nStartIndex + a, nLine, GetSelectionBackColour(),
                 GetSelectionTextColour());
    PlainSegment(ops, x, nRight, pszText + b, nCount - b, nStartIndex + b, nLine, nBack, nFore);
}

void TextViewModel::PlainSegment(std::vector<RowPaintOp>& ops, int& x, int nRight, const char* pszText,
                                 int nCount, int nStartIndex, int nLine, uint32_t nBack, uint32_t nFore) {
    if (nCount <= 0)
        return;
    const int cw = GetCharWidth();
    const int nTab = GetTabWidth();
    const int nTextLeft = GetTextLeft();
    int nColumn = CharToColumn(nLine, nStartIndex);
    // The document's encoding decides how bytes read; a stray byte of a UTF-8 text shows as
    // Latin-1. Either way each byte keeps its own cell.
    const bool bEightBit = m_pDocument && m_pDocument->bEightBit;
    const std::string_view segment(pszText, size_t(nCount));
    std::string strOut;
    int nCells = 0;
    for (int i = 0; i < nCount; ++i) {
        const unsigned char c = (unsigned char)pszText[i];
        if (c == '\t') {
            int nBlanks = nTab - nColumn % nTab;
            if (bShowWhitespace) {
                strOut += "\xC2\xBB";
                strOut.append(size_t(nBlanks - 1), ' ');
            } else {
                strOut.append(size_t(nBlanks), ' ');
            }
            nColumn += nBlanks;
            nCells += nBlanks;
        } else if (c == ' ') {
            strOut += bShowWhitespace ? "\xE2\x80\xA2" : " ";
            ++nColumn;
            ++nCells;
        } else if (c < 0x80) {
            strOut += char(c);
            ++nColumn;
            ++nCells;
        } else if (int nBytes = CharLengthAt(segment, i, bEightBit); nBytes > 1) {
            strOut.append(pszText + i, size_t(nBytes));
            strOut.append(size_t(nBytes - 1), ' '); // the other bytes keep their cells
            i += nBytes - 1;
            nColumn += nBytes;
            nCells += nBytes;
        } else {
            strOut += char(0xC0 | (c >> 6));
            strOut += char(0x80 | (c & 0x3F));
            ++nColumn;
            ++nCells;
        }
    }
    const int nWidth = nCells * cw;
    if (x < nRight && x + nWidth > nTextLeft)
        ops.push_back(
            RowPaintOp{RowPaintOp::Text, x, nRight - nTextLeft, nBack, nFore, strOut, -1, nTextLeft});
    x += nWidth;
}

// ---- scrolling ----

void TextViewModel::ApplyVertScroll(int nTop, bool bImmediate) {
    nTop = std::clamp(nTop, 0, std::max(GetLineCount() - 1, 0));
    ScrollToLine(nTop, bImmediate, true);
    SyncSplitterPanes(true);
}

void TextViewModel::ApplyHorzScroll(int nLeft) {
    nLeft = std::clamp(nLeft, 0, std::max(GetMaxLineWidth() - 1, 0));
    ScrollToColumn(nLeft, false, true);
    SyncSplitterPanes(false);
}

void TextViewModel::ScrollToLine(int nLine, bool bImmediate, bool bUpdateBar) {
    nLine = std::min(nLine, GetLineCount() - GetVisibleLineCount() + 3);
    nLine = std::max(nLine, 0);
    if (nLine == nTopLine)
        return;
    const int nHeight = GetLineHeight();
    auto Step = [&](int nNewTop) {
        int nOld = nTopLine;
        nTopLine = nNewTop;
        m_pHost->ScrollContents(0, (nOld - nNewTop) * nHeight, 0);
        m_pHost->UpdateWindow();
        if (bUpdateBar)
            UpdateVertScrollBar(true);
    };
    if (!bImmediate && bSmoothScroll) {
        const int nStep = (nTopLine - nLine) / 6 + 1;
        while (nTopLine != nLine) {
            int nNew = nTopLine - nStep;
            if (nStep == 0 || (nStep > 0 && nNew < nLine) || (nStep < 0 && nNew > nLine))
                nNew = nLine;
            Step(nNew);
        }
    } else {
        Step(nLine);
    }
    UpdateCaretPos();
}

void TextViewModel::ScrollToColumn(int nColumn, bool, bool bUpdateBar) {
    if (nColumn != nLeftColumn) {
        int nOld = nLeftColumn;
        nLeftColumn = nColumn;
        m_pHost->ScrollContents((nOld - nColumn) * GetCharWidth(), 0, GetTextLeft());
        m_pHost->UpdateWindow();
        if (bUpdateBar)
            UpdateHorzScrollBar(true);
    }
    UpdateCaretPos();
}

void TextViewModel::EnsureLineVisible(const TextPosition& pos, bool bStep) {
    const int nVisible = GetVisibleLineCount();
    int nTop = nTopLine;
    if (nVisible < 2) {
        nTop = pos.nLine;
    } else if (pos.nLine >= nTopLine + nVisible) {
        nTop = (bStep && pos.nLine == nTopLine + nVisible) ? nTopLine + 1 : pos.nLine - nVisible / 2 + 1;
    } else if (pos.nLine < nTopLine) {
        nTop = (bStep && pos.nLine == nTopLine - 1) ? nTopLine - 1 : pos.nLine - nVisible / 2 + 1;
    }
    nTop = std::clamp(nTop, 0, std::max(GetLineCount() - 1, 0));
    if (nTop != nTopLine) {
        ScrollToLine(nTop, false, true);
        SyncSplitterPanes(true);
    }
    const int c = CharToColumn(pos.nLine, pos.nColumn);
    const int nColumns = GetVisibleColumnCount();
    int nLeft = nLeftColumn;
    if (c > nLeft + nColumns)
        nLeft = c - nColumns;
    if (c < nLeft)
        nLeft = c;
    nLeft = std::min(nLeft, GetMaxLineWidth() - 1);
    nLeft = std::max(nLeft, 0);
    if (nLeft != nLeftColumn) {
        ScrollToColumn(nLeft, false, true);
        SyncSplitterPanes(false);
    }
}

bool TextViewModel::NeedsHorzScrollBar() {
    return GetVisibleColumnCount() < GetMaxLineWidth() || nLeftColumn < 0;
}

void TextViewModel::UpdateVertScrollBar(bool bPosOnly) {
    if (bPosOnly) {
        m_pHost->SetScrollPos(true, nTopLine);
        return;
    }
    const int nCount = GetLineCount();
    bool bShow = GetVisibleLineCount() < nCount || nTopLine > 0;
    if (!bShow && nTopLine != 0) {
        nTopLine = 0;
        m_pHost->InvalidateAll();
        UpdateCaretPos();
    }
    ++g_nVertBarNesting;
    if (g_nVertBarNesting == 1)
        m_pHost->SetScrollBar(true, bShow, std::max(nCount, 0), GetVisibleLineCount(), nTopLine);
    --g_nVertBarNesting;
}

void TextViewModel::UpdateHorzScrollBar(bool bPosOnly) {
    if (!m_pDocument)
        return;
    if (bPosOnly) {
        m_pHost->SetScrollPos(false, nLeftColumn);
        return;
    }
    bool bShow = NeedsHorzScrollBar();
    if (!bShow && nLeftColumn != 0) {
        nLeftColumn = 0;
        m_pHost->InvalidateAll();
        UpdateCaretPos();
    }
    ++g_nHorzBarNesting;
    if (g_nHorzBarNesting <= 2)
        m_pHost->SetScrollBar(false, bShow, std::max(GetMaxLineWidth(), 0), GetVisibleColumnCount(),
                              nLeftColumn);
    --g_nHorzBarNesting;
}

void TextViewModel::OnVScroll(ScrollCode code, int nTrackPos) {
    const int nVisible = GetVisibleLineCount();
    int nTop = nTopLine;
    bool bImmediate = true;
    switch (code) {
    case LineUp:
        nTop -= 1;
        break;
    case LineDown:
        nTop += 1;
        break;
    case PageUp:
        nTop -= nVisible - 1, bImmediate = false;
        break;
    case PageDown:
        nTop += nVisible - 1, bImmediate = false;
        break;
    case ThumbPosition:
    case ThumbTrack:
        nTop = nTrackPos;
        break;
    case Top:
        nTop = 0, bImmediate = false;
        break;
    case Bottom:
        nTop = GetLineCount() - nVisible + 1, bImmediate = false;
        break;
    case EndScroll:
        return;
    }
    nTop = std::clamp(nTop, 0, std::max(GetLineCount() - 1, 0));
    ScrollToLine(nTop, bImmediate, true);
    SyncSplitterPanes(true);
}

void TextViewModel::OnHScroll(ScrollCode code, int nTrackPos) {
    if (!m_pDocument)
        return;
    const int nColumns = GetVisibleColumnCount();
    int nLeft = nLeftColumn;
    switch (code) {
    case LineUp:
        nLeft -= 1;
        break;
    case LineDown:
        nLeft += 1;
        break;
    case PageUp:
        nLeft -= nColumns - 1;
        break;
    case PageDown:
        nLeft += nColumns - 1;
        break;
    case ThumbPosition:
    case ThumbTrack:
        nLeft = nTrackPos;
        break;
    case Top:
        nLeft = 0;
        break;
    case Bottom:
        nLeft = GetMaxLineWidth() - nColumns + 1;
        break;
    case EndScroll:
        return;
    }
    ApplyHorzScroll(nLeft);
}

void TextViewModel::OnMouseWheel(bool bTowardUser) {
    const int nVisible = GetVisibleLineCount();
    const int nNotch = std::max((nVisible / 2) / 3, 1);
    int nTop = nTopLine;
    if (bTowardUser)
        nTop = std::min(nTop + nNotch, std::max(GetLineCount() - nVisible / 2, 0));
    else
        nTop = std::max(nTop - nNotch, 0);
    ScrollToLine(nTop, false, true);
}

void TextViewModel::ScrollOneLine(bool bDown) {
    int nTop = std::clamp(nTopLine + (bDown ? 1 : -1), 0, std::max(GetLineCount() - 1, 0));
    ScrollToLine(nTop, false, true);
    SyncSplitterPanes(true);
}

// ---- splitter panes ----

TextViewModel* TextViewModel::GetSplitterPane(int nRow, int nColumn) const {
    return m_pSplitter ? m_pSplitter->GetPane(nRow, nColumn) : nullptr;
}

void TextViewModel::SyncSplitterPanes(bool bVertical) {
    int nRow = 0, nColumn = 0;
    if (!bInSplitter || !m_pSplitter || !m_pSplitter->FindPane(this, nRow, nColumn))
        return;
    for (int k = 0; k < 16; ++k) {
        TextViewModel* pPane = bVertical ? m_pSplitter->GetPane(nRow, k) : m_pSplitter->GetPane(k, nColumn);
        if (pPane && pPane != this)
            pPane->SyncScrollFrom(this, bVertical);
    }
}

void TextViewModel::SyncScrollFrom(TextViewModel* pOther, bool bVertical) {
    if (bVertical) {
        ScrollToLine(pOther->nTopLine, true, false);
        UpdateCaretPos();
    } else {
        ScrollToColumn(pOther->nLeftColumn, false, false);
    }
}

void TextViewModel::OnInitialSplitterUpdate() {
    int nRow = 0, nColumn = 0;
    if (!m_pSplitter || !m_pSplitter->FindPane(this, nRow, nColumn))
        return;
    if (nRow > 0)
        if (TextViewModel* pFirst = m_pSplitter->GetPane(0, nColumn))
            ScrollToColumn(pFirst->nLeftColumn, false, true);
    if (nColumn > 0)
        if (TextViewModel* pFirst = m_pSplitter->GetPane(nRow, 0))
            ScrollToLine(pFirst->nTopLine, true, true);
}

// ---- the document changed ----

void TextViewModel::OnDocumentChanged(CTextChangeHint* pHint, uint32_t nFlags, int nLine) {
    if (nFlags & 0x800) {
        m_pHost->MakeFont();
        ForgetFontMetrics();
        nMaxLineWidth = -1;
    }
    if (nFlags & 0x1000) {
        ResetView();
        UpdateVertScrollBar(false);
        UpdateHorzScrollBar(false);
        UpdateCaretPos();
        m_pHost->InvalidateAll();
        return;
    }
    const int nFirst = nLine < 0 ? 0 : nLine;
    if (m_pDocument && !(nFlags & 0x200)) {
        if (nFlags & 0x100) {
            // The document rescanned the line and its end state stayed: the lines below keep theirs.
            m_pDocument->RecomputeDisplayWidth(nFirst);
        } else if (!(nFlags & 0x2)) {
            // The document itself resets from the line on whenever it reports 0x2.
            for (int n = nFirst; n < m_pDocument->GetLineCount(); ++n) {
                m_pDocument->ResetLineLexState(n);
                m_pDocument->RecomputeDisplayWidth(n);
            }
        }
    }
    // A change that stayed inside one line repaints that line only.
    if (nFlags & 0x100)
        InvalidateLines(nFirst, nFirst);
    else
        InvalidateLines(nFirst, -1);
    if (pHint) {
        for (TextPosition* p : {&m_caret, &m_selStart, &m_selEnd, &m_anchor}) {
            pHint->ShiftPosition(*p);
            *p = ClampPosition(*p);
        }
        if (bDraggingFromHere) {
            pHint->ShiftPosition(dragStart);
            pHint->ShiftPosition(dragEnd);
            dragStart = ClampPosition(dragStart);
            dragEnd = ClampPosition(dragEnd);
        }
        TextPosition top{0, nTopLine};
        pHint->ShiftPosition(top);
        nTopLine = std::max(ClampPosition(top).nLine, 0);
        UpdateCaretPos();
    }
    if (nFlags & 0x2)
        UpdateVertScrollBar(false);
    if (nFlags & 0x1) {
        nMaxLineWidth = -1;
        UpdateHorzScrollBar(false);
    }
}

// ---- focus ----

void TextViewModel::OnSetFocus() {
    bHasFocus = 1;
    InvalidateSelection();
    m_pHost->MakeCaret(bDropCaret != 0);
    nCaretHideCount = 0;
    RefreshCaret();
    UpdateVertScrollBar(true);
    UpdateHorzScrollBar(true);
}

void TextViewModel::OnKillFocus() {
    bHasFocus = 0;
    m_pHost->DestroyCaret();
    ++nCaretHideCount;
    InvalidateSelection();
    StopMouseCapture();
}

// ---- caret movements ----

void TextViewModel::AfterCaretMove(bool bExtend) {
    nGoalColumn = CharToColumn(m_caret.nLine, m_caret.nColumn);
    EnsureLineVisible(m_caret, false);
    UpdateCaretPos();
    OnCaretMoved();
    if (!bExtend)
        m_anchor = m_caret;
    SetSelection(m_anchor, m_caret);
}

void TextViewModel::MoveLeft(bool bExtend) {
    if (HasSelection() && !bExtend) {
        m_caret = m_selStart;
    } else if (m_caret.nColumn == 0) {
        if (m_caret.nLine > 0)
            m_caret = TextPosition{GetLineLength(m_caret.nLine - 1), m_caret.nLine - 1};
    } else {
        m_caret.nColumn = m_pDocument->PrevCharIndex(m_caret.nLine, m_caret.nColumn);
    }
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveRight(bool bExtend) {
    if (HasSelection() && !bExtend) {
        m_caret = m_selEnd;
    } else if (m_caret.nColumn >= GetLineLength(m_caret.nLine)) {
        if (m_caret.nLine + 1 < GetLineCount())
            m_caret = TextPosition{0, m_caret.nLine + 1};
    } else {
        m_caret.nColumn = m_pDocument->NextCharIndex(m_caret.nLine, m_caret.nColumn);
    }
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveWordLeft(bool bExtend) {
    if (HasSelection() && !bExtend) {
        MoveLeft(false);
        return;
    }
    if (m_caret.nColumn == 0) {
        if (m_caret.nLine == 0)
            return;
        m_caret = TextPosition{GetLineLength(m_caret.nLine - 1), m_caret.nLine - 1};
    }
    const std::string s = GetLineText(m_caret.nLine);
    int i = std::min(m_caret.nColumn, int(s.size()));
    while (i > 0 && IsBlankChar(s[size_t(i - 1)]))
        --i;
    if (i > 0 && IsWordChar(s[size_t(i - 1)])) {
        while (i > 0 && IsWordChar(s[size_t(i - 1)]))
            --i;
    } else {
        while (i > 0 && !IsWordChar(s[size_t(i - 1)]) && !IsBlankChar(s[size_t(i - 1)]))
            --i;
    }
    m_caret.nColumn = i;
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveWordRight(bool bExtend) {
    if (HasSelection() && !bExtend) {
        MoveRight(false);
        return;
    }
    if (m_caret.nColumn >= GetLineLength(m_caret.nLine)) {
        if (m_caret.nLine + 1 >= GetLineCount())
            return;
        m_caret = TextPosition{0, m_caret.nLine + 1};
        if (GetLineLength(m_caret.nLine) == 0) {
            MoveRight(bExtend);
            return;
        }
    }
    const std::string s = GetLineText(m_caret.nLine);
    const int n = int(s.size());
    int i = m_caret.nColumn;
    if (i < n && IsWordChar(s[size_t(i)])) {
        while (i < n && IsWordChar(s[size_t(i)]))
            ++i;
    } else {
        while (i < n && !IsWordChar(s[size_t(i)]) && !IsBlankChar(s[size_t(i)]))
            ++i;
    }
    while (i < n && IsBlankChar(s[size_t(i)]))
        ++i;
    m_caret.nColumn = i;
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveUp(bool bExtend) {
    MoveVertically(-1, bExtend);
}

void TextViewModel::MoveDown(bool bExtend) {
    MoveVertically(1, bExtend);
}

// Up and down keep the goal column, not the character index.
void TextViewModel::MoveVertically(int nDirection, bool bExtend) {
    if (HasSelection() && !bExtend)
        m_caret = nDirection < 0 ? m_selStart : m_selEnd;
    const int nLine = m_caret.nLine + nDirection;
    if (nLine >= 0 && nLine < GetLineCount()) {
        if (nGoalColumn == -1)
            nGoalColumn = CharToColumn(m_caret.nLine, m_caret.nColumn);
        m_caret.nLine = nLine;
        int nIndex = m_pDocument ? m_pDocument->LineDisplayToColumn(nLine, nGoalColumn) : 0;
        m_caret.nColumn = std::min(nIndex, GetLineLength(nLine));
    }
    EnsureLineVisible(m_caret, true);
    UpdateCaretPos();
    if (!bExtend)
        m_anchor = m_caret;
    SetSelection(m_anchor, m_caret);
}

void TextViewModel::MoveHome(bool bExtend) {
    const std::string s = GetLineText(m_caret.nLine);
    int i = 0;
    while (i < int(s.size()) && IsBlankChar(s[size_t(i)]))
        ++i;
    m_caret.nColumn = (i == int(s.size()) || m_caret.nColumn == i) ? 0 : i;
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveEnd(bool bExtend) {
    m_caret.nColumn = GetLineLength(m_caret.nLine);
    AfterCaretMove(bExtend);
}

void TextViewModel::MovePageUp(bool bExtend) {
    const int nVisible = GetVisibleLineCount();
    int nTop = std::max(nTopLine - nVisible + 1, 0);
    if (nTop != nTopLine) {
        nTop = std::min(nTop, GetLineCount() - nVisible / 2);
        ScrollToLine(nTop, false, true);
        SyncSplitterPanes(true);
    }
    m_caret.nLine = std::max(m_caret.nLine - (nVisible - 1), 0);
    m_caret.nColumn = std::min(m_caret.nColumn, GetLineLength(m_caret.nLine));
    AfterCaretMove(bExtend);
}

void TextViewModel::MovePageDown(bool bExtend) {
    const int nVisible = GetVisibleLineCount();
    int nTop = std::min(nTopLine + nVisible - 1, GetLineCount() - nVisible / 2);
    nTop = std::max(nTop, 0);
    if (nTop != nTopLine) {
        ScrollToLine(nTop, false, true);
        SyncSplitterPanes(true);
    }
    m_caret.nLine = std::max(std::min(m_caret.nLine + nVisible - 1, GetLineCount() - 1), 0);
    m_caret.nColumn = std::min(m_caret.nColumn, GetLineLength(m_caret.nLine));
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveDocStart(bool bExtend) {
    m_caret = TextPosition{0, 0};
    AfterCaretMove(bExtend);
}

void TextViewModel::MoveDocEnd(bool bExtend) {
    int nLast = std::max(GetLineCount() - 1, 0);
    m_caret = TextPosition{GetLineLength(nLast), nLast};
    AfterCaretMove(bExtend);
}

// ---- mouse ----

TextPosition TextViewModel::WordStart(const TextPosition& pos) const {
    const std::string s = GetLineText(pos.nLine);
    int i = std::min(pos.nColumn, int(s.size()));
    while (i > 0 && IsWordChar(s[size_t(i - 1)]))
        --i;
    return TextPosition{i, pos.nLine};
}

TextPosition TextViewModel::WordEnd(const TextPosition& pos) const {
    const std::string s = GetLineText(pos.nLine);
    int i = std::min(pos.nColumn, int(s.size()));
    while (i < int(s.size()) && IsWordChar(s[size_t(i)]))
        ++i;
    return TextPosition{i, pos.nLine};
}

TextPosition TextViewModel::StartOfLineAfter(int nLine) const {
    if (nLine + 1 < GetLineCount())
        return TextPosition{0, nLine + 1};
    int nLast = std::max(GetLineCount() - 1, 0);
    return TextPosition{GetLineLength(nLast), nLast};
}

void TextViewModel::OnLButtonDown(int x, int y, bool bShift, bool bCtrl) {
    const TextPosition pos = MousePosition(x, y);
    if (IsInMarginArea(x)) {
        if (bCtrl) {
            SelectAll();
        } else {
            MoveCaretTo(TextPosition{0, pos.nLine});
            if (!bShift)
                SetAnchor(m_caret);
            SetSelection(TextPosition{0, m_caret.nLine}, StartOfLineAfter(m_anchor.nLine));
            EnsureLineVisible(m_caret, false);
            bLineSelect = 1;
            bWordSelect = 0;
            StartMouseCapture();
        }
    } else if (IsInSelection(pos)) {
        bClickInSelection = 1;
    } else {
        MoveCaretTo(pos);
        if (!bShift)
            SetAnchor(m_caret);
        TextPosition caret = m_caret;
        if (bCtrl)
            caret = SelectWordsFromAnchor(caret);
        else
            SetSelection(m_anchor, caret);
        SetCaretPosition(caret);
        EnsureLineVisible(m_caret, false);
        StartMouseCapture();
        bWordSelect = bCtrl ? 1 : 0;
        bLineSelect = 0;
    }
    UpdateCaretPos();
}

void TextViewModel::OnLButtonDblClk(int x, int y) {
    if (bMouseCaptured)
        return;
    const TextPosition pos = MousePosition(x, y);
    MoveCaretTo(pos);
    SetAnchor(m_caret);
    TextPosition end = WordEnd(m_caret);
    SetSelection(WordStart(m_caret), end);
    SetCaretPosition(end);
    EnsureLineVisible(m_caret, false);
    StartMouseCapture();
    bWordSelect = 1;
    bLineSelect = 0;
}

TextPosition TextViewModel::SelectWordsFromAnchor(const TextPosition& mouse) {
    if (!Before(mouse, m_anchor)) {
        TextPosition caret = WordEnd(mouse);
        SetSelection(WordStart(m_anchor), caret);
        return caret;
    }
    TextPosition caret = WordStart(mouse);
    SetSelection(caret, WordEnd(m_anchor));
    return caret;
}

void TextViewModel::SelectMouseRange(const TextPosition& mouse) {
    TextPosition caret = mouse;
    if (bWordSelect)
        caret = SelectWordsFromAnchor(mouse);
    else
        SetSelection(m_anchor, mouse);
    MoveCaretTo(caret);
    UpdateCaretPos();
}

void TextViewModel::OnMouseMove(int x, int y) {
    if (bClickInSelection) {
        bClickInSelection = 0;
        StartDrag();
        return;
    }
    if (!bMouseCaptured)
        return;
    const TextPosition pos = MousePosition(x, y);
    if (bLineSelect) {
        if (IsInMarginArea(x)) {
            if (pos.nLine >= m_anchor.nLine) {
                SetSelection(TextPosition{0, m_anchor.nLine}, StartOfLineAfter(pos.nLine));
                m_caret = TextPosition{0, pos.nLine};
            } else {
                m_caret = TextPosition{0, pos.nLine};
                SetSelection(m_caret, StartOfLineAfter(m_anchor.nLine));
            }
            UpdateCaretPos();
            return;
        }
        m_pHost->SetIBeamCursor();
        bLineSelect = 0;
        bWordSelect = 0;
    }
    SelectMouseRange(pos);
}

void TextViewModel::StartMouseCapture() {
    m_pHost->CaptureMouse(true);
    bMouseCaptured = 1;
    m_pHost->SetScrollTimer(true);
    nScrollTimer = kDragScrollTimer;
}

void TextViewModel::StopMouseCapture() {
    if (bMouseCaptured)
        m_pHost->CaptureMouse(false);
    if (nScrollTimer)
        m_pHost->SetScrollTimer(false);
    bMouseCaptured = 0;
    nScrollTimer = 0;
}

void TextViewModel::OnLButtonUp(int x, int y) {
    if (bMouseCaptured) {
        SetCaretPosition(m_caret);
        EnsureLineVisible(m_caret, false);
        StopMouseCapture();
    }
    if (bClickInSelection) {
        bClickInSelection = 0;
        GoToPosition(MousePosition(x, y));
    }
    m_caret = ClampPosition(m_caret);
}

void TextViewModel::OnRButtonDown(int x, int y) {
    const TextPosition pos = MousePosition(x, y);
    if (!IsInSelection(pos))
        GoToPosition(pos);
}

void TextViewModel::StartDrag() {
    std::string strText;
    if (!GetSelectionAsGlobal(strText))
        return;
    PrepareUndoStep();
    bDraggingFromHere = 1;
    int nEffect =
        m_pHost->RunDragLoop(m_pDocument ? m_pDocument->ToUtf8(strText) : strText, GetDragEffects());
    if (nEffect == dropEffectNone)
        GoToPosition(dragStart);
    else
        OnDragSourceEnd(nEffect);
    bDraggingFromHere = 0;
    BeginUndoAction();
}

void TextViewModel::OnScrollTimer(int x, int y) {
    const int nHeight = GetLineHeight();
    bool bScrolled = false;
    int nTop = nTopLine;
    if (y < 0)
        nTop -= y < -nHeight ? 3 : 1;
    else if (y >= m_nClientHeight)
        nTop += y >= m_nClientHeight + nHeight ? 3 : 1;
    nTop = std::clamp(nTop, 0, std::max(GetLineCount() - 1, 0));
    if (nTop != nTopLine) {
        ScrollToLine(nTop, true, true);
        SyncSplitterPanes(true);
        bScrolled = true;
    }
    int nLeft = nLeftColumn;
    if (x < 0)
        --nLeft;
    else if (x >= m_nClientWidth)
        ++nLeft;
    nLeft = std::clamp(nLeft, 0, std::max(GetMaxLineWidth() - 1, 0));
    if (nLeft != nLeftColumn) {
        ScrollToColumn(nLeft, false, true);
        SyncSplitterPanes(false);
        bScrolled = true;
    }
    if (!bScrolled)
        return;
    TextPosition pos = MousePosition(x, y);
    if (pos != m_caret)
        SetCaretPosition(pos);
    else
        UpdateCaretPos();
    SetSelection(m_anchor, m_caret);
}

TextViewModel::CursorKind TextViewModel::GetCursorKind(int x, int y) {
    if (IsInMarginArea(x))
        return CursorMargin;
    if (IsInSelection(MousePosition(x, y)))
        return CursorArrow;
    return CursorIBeam;
}

// ---- undo steps ----

void TextViewModel::BeginUndoAction() {
    if (m_pTextFile)
        m_pTextFile->BeginEndUndoGroup();
}

void TextViewModel::PrepareUndoStep() {
    if (m_pTextFile)
        m_pTextFile->PrepareUndoRecord(false);
}

// ---- bookmarks ----

void TextViewModel::ToggleBookmark() {
    if (!m_pDocument)
        return;
    bool bSet = !(GetLineMarkers(m_caret.nLine) & markerBookmark);
    SetLineMarker(m_caret.nLine, markerBookmark, bSet, false);
    bHasBookmarks = m_pDocument->FindFirstMarkedLine(markerBookmark) >= 0 ? 1 : 0;
}

void TextViewModel::GoToBookmark(bool bForward) {
    if (!m_pDocument)
        return;
    int n = m_pDocument->FindNextMarkedLine(m_caret.nLine, bForward);
    if (n >= 0)
        GoToPosition(TextPosition{0, n});
}

void TextViewModel::ClearBookmarks() {
    if (!m_pDocument)
        return;
    for (int n = 0; n < m_pDocument->GetLineCount(); ++n)
        if (m_pDocument->GetLineMarkers(n) & markerBookmark)
            SetLineMarker(n, markerBookmark, false, false);
    bHasBookmarks = 0;
}

// ---- commands ----

namespace {
using Move = void (TextViewModel::*)(bool);
struct MoveRow {
    int nId;
    Move pfn;
};
const MoveRow aMoves[] = {
    {ID_CARET_LEFT, &TextViewModel::MoveLeft},
    {ID_CARET_RIGHT, &TextViewModel::MoveRight},
    {ID_CARET_WORD_LEFT, &TextViewModel::MoveWordLeft},
    {ID_CARET_WORD_RIGHT, &TextViewModel::MoveWordRight},
    {ID_CARET_UP, &TextViewModel::MoveUp},
    {ID_CARET_DOWN, &TextViewModel::MoveDown},
    {ID_CARET_PAGE_UP, &TextViewModel::MovePageUp},
    {ID_CARET_PAGE_DOWN, &TextViewModel::MovePageDown},
    {ID_CARET_END, &TextViewModel::MoveEnd},
    {ID_CARET_HOME, &TextViewModel::MoveHome},
    {ID_CARET_DOC_START, &TextViewModel::MoveDocStart},
    {ID_CARET_DOC_END, &TextViewModel::MoveDocEnd},
};
struct ViewCommandRow {
    int nId;
    void (*pfn)(TextViewModel&);
};
const ViewCommandRow aViewCommands[] = {
    {ID_SCROLL_LINE_UP, [](TextViewModel& v) { v.ScrollOneLine(false); }},
    {ID_SCROLL_LINE_DOWN, [](TextViewModel& v) { v.ScrollOneLine(true); }},
    {ID_EDIT_COPY, [](TextViewModel& v) { v.CopySelection(); }},
    {ID_EDIT_SELECT_ALL, [](TextViewModel& v) { v.SelectAll(); }},
    {ID_BOOKMARK_TOGGLE, [](TextViewModel& v) { v.ToggleBookmark(); }},
    {ID_BOOKMARK_NEXT, [](TextViewModel& v) { v.GoToBookmark(true); }},
    {ID_BOOKMARK_PREVIOUS, [](TextViewModel& v) { v.GoToBookmark(false); }},
    {ID_BOOKMARK_CLEAR, [](TextViewModel& v) { v.ClearBookmarks(); }},
};
} // namespace

bool TextViewModel::OnCommand(int nId) {
    for (const MoveRow& row : aMoves) {
        if (nId == row.nId || nId == row.nId + 1) {
            (this->*row.pfn)(nId == row.nId + 1);
            return true;
        }
    }
    for (const ViewCommandRow& row : aViewCommands) {
        if (row.nId == nId) {
            row.pfn(*this);
            return true;
        }
    }
    return false;
}

bool TextViewModel::HandlesCommand(int nId) const {
    for (const MoveRow& row : aMoves)
        if (nId == row.nId || nId == row.nId + 1)
            return true;
    for (const ViewCommandRow& row : aViewCommands)
        if (row.nId == nId)
            return true;
    return nId == ID_PANE_LINE_COLUMN || nId == ID_PANE_READ_ONLY;
}

bool TextViewModel::IsCommandEnabled(int nId) {
    switch (nId) {
    case ID_EDIT_COPY:
        return HasSelection();
    case ID_BOOKMARK_NEXT:
    case ID_BOOKMARK_PREVIOUS:
    case ID_BOOKMARK_CLEAR:
        return bHasBookmarks != 0;
    default:
        return true;
    }
}

std::string TextViewModel::GetLineColumnPaneText() const {
    char sz[64];
    std::snprintf(sz, sizeof sz, "Ln %d, Col %d", m_caret.nLine + 1, m_caret.nColumn + 1);
    return sz;
}

std::string TextViewModel::GetReadOnlyPaneText() const {
    if (!m_pDocument)
        return std::string();
    return m_pDocument->bReadOnly ? "R/O" : "R/W";
}
