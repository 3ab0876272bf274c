// Layout and scrolling of the text view: the font's measures and the rows and columns that fit,
// the conversions between client pixels and text positions, invalidating lines, the scroll bars and
// their messages, the wheel, smooth scrolling, keeping a position in view, and the splitter panes
// that scroll together.
#include "editor/text_view_model.h"

#include "core/text_encoding.h"

#include <algorithm>

namespace {

// Only one call of the nested show/hide chain (a shown bar resizes the client area, which
// updates the bars again) may show or hide a bar.
int g_nVertBarNesting = 0;
int g_nHorzBarNesting = 0;

} // namespace

// ---- the panes of a splitter window ----

void CSplitterPaneGroup::AddPane(TextViewModel* pView, int nRow, int nColumn) {
    // Removing first keeps one entry for a view, so adding it again just moves it to the new cell.
    // The group stores the pointer without owning the view.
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

// The outputs are written just on success; on false they keep the caller's values.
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

// ---- the client area ----

void TextViewModel::OnSize(int nWidth, int nHeight) {
    m_nClientWidth = std::max(nWidth, 0);
    m_nClientHeight = std::max(nHeight, 0);
    // -1 marks a cached value as unknown. The counts are dropped before the scroll bars are
    // updated, because those ask for them at once.
    nVisibleLines = -1;
    nVisibleColumns = -1;
    UpdateVertScrollBar(false);
    nMaxLineWidth = -1;
    UpdateHorzScrollBar(false);
}

// The visible rows and columns are derived from the font's size and have to be forgotten along
// with it.
void TextViewModel::ForgetFontMetrics() {
    nCharWidth = -1;
    nLineHeight = -1;
    nVisibleLines = -1;
    nVisibleColumns = -1;
}

// ---- metrics ----

int TextViewModel::GetCharWidth() {
    if (nCharWidth < 0) {
        // One measurement fills both caches. The values here stand if the host leaves them
        // unchanged, and the lower limit of 1 keeps the later divisions by width and height valid.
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
    // The text begins one character width to the right of the gap.
    return GetMarginWidth() + GetTextGap() + GetCharWidth();
}

int TextViewModel::GetVisibleLineCount() {
    // Counts whole rows: 410 pixels at 16 a line give 25, and the partly visible row is left out.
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
    nMaxWidthLine = -1;
    if (m_pDocument)
        for (int n = 0; n < m_pDocument->GetLineCount(); ++n) {
            const int nLineWidth = m_pDocument->GetLineDisplayWidth(n);
            if (nLineWidth > nWidth || nMaxWidthLine < 0) {
                nWidth = nLineWidth;
                nMaxWidthLine = n;
            }
        }
    nMaxLineWidth = nWidth;
    return nWidth;
}

// Keeps the cached greatest width up to date after a change by measuring just the changed lines.
// True means the cache still holds; false means the whole text has to be counted again.
bool TextViewModel::FollowMaxLineWidth(const CTextChangeHint& hint) {
    if (nMaxLineWidth < 0 || nMaxWidthLine < 0 || !m_pDocument)
        return false;
    // The hint's type tells how to read its range: for an insertion the end lies after the new
    // text, otherwise start to end is what was replaced.
    const bool bInsert = dynamic_cast<const CTextInsertHint*>(&hint) != nullptr;
    const int nFirst = hint.start.nLine;
    const int nLastBefore = bInsert ? hint.start.nLine : hint.end.nLine; // the lines the change replaced
    const int nLastAfter = bInsert ? hint.end.nLine : hint.start.nLine;  // the lines now in their place
    bool bWidestChanged = false;
    if (nMaxWidthLine > nLastBefore)
        nMaxWidthLine += nLastAfter - nLastBefore;
    else if (nMaxWidthLine >= nFirst)
        bWidestChanged = true;
    // An insertion into one line only makes it longer.
    const bool bOnlyGrew = bInsert && nLastAfter == nFirst;
    for (int n = nFirst; n <= nLastAfter && n < m_pDocument->GetLineCount(); ++n) {
        const int nWidth = m_pDocument->GetLineDisplayWidth(n);
        // A wider line takes over. If the widest line itself was touched, a changed line as wide
        // as before is enough to keep the old maximum.
        if (nWidth > nMaxLineWidth || (bWidestChanged && nWidth == nMaxLineWidth)) {
            nMaxLineWidth = nWidth;
            nMaxWidthLine = n;
            bWidestChanged = false;
        }
    }
    if (bWidestChanged && bOnlyGrew)
        return true;
    // When the widest line was touched and no changed line reaches the old width, the new maximum
    // may lie in an untouched line. If 80 columns shrink to 60, a line of 70 elsewhere would be
    // missed without a full count.
    return !bWidestChanged;
}

int TextViewModel::GetMaxLineWidth() {
    return nMaxLineWidth >= 0 ? nMaxLineWidth : ComputeMaxLineWidth();
}

// ---- pixels and positions ----

TextPosition TextViewModel::PointToPosition(int x, int y, bool bAllowPastEnd) {
    const int nCount = GetLineCount();
    int nLine = y / GetLineHeight() + nTopLine;
    // With bAllowPastEnd the line may be one past the last, for a point below the text. The next
    // step turns the -1 of an empty text into 0.
    nLine = std::min(nLine, bAllowPastEnd ? nCount : nCount - 1);
    nLine = std::max(nLine, 0);
    // Turns pixels into a display column: with a margin of 20, a gap of 12 and characters of 8
    // pixels, x = 100 gives column 7, plus the columns scrolled off to the left.
    int nTarget = (x - GetMarginWidth() - GetTextGap() - GetCharWidth()) / GetCharWidth() + nLeftColumn;
    nTarget = std::max(nTarget, 0);
    const std::string strText = GetLineText(nLine);
    const int nTab = GetTabWidth();
    // A character of a UTF-8 text takes one cell whatever its bytes.
    const bool bEightBit = !m_pDocument || m_pDocument->bEightBit;
    int nColumn = 0;
    for (int i = 0; i < int(strText.size()); i += CharLengthAt(strText, i, bEightBit)) {
        // A tab reaches to the next multiple of the tab width: at column 2 with width 4 it takes
        // two cells.
        int nWidth = strText[size_t(i)] == '\t' ? nTab - nColumn % nTab : 1;
        // Finds the character whose cells cover the target. In "ab", a tab and "c" with width 4,
        // targets 2 and 3 give the tab at index 2, and target 4 gives index 3.
        if (nColumn + nWidth > nTarget)
            return TextPosition{i, nLine};
        nColumn += nWidth;
    }
    return TextPosition{int(strText.size()), nLine};
}

// The reverse of PointToPosition. A position scrolled out of view gives coordinates outside the
// client area, negative ones included.
void TextViewModel::PositionToPoint(const TextPosition& pos, int& x, int& y) {
    x = GetTextLeft() + (CharToColumn(pos.nLine, pos.nColumn) - nLeftColumn) * GetCharWidth();
    y = (pos.nLine - nTopLine) * GetLineHeight();
}

TextPosition TextViewModel::MousePosition(int x, int y, bool bAllowPastEnd) {
    // Half a character is added so that a click goes to the nearer edge: with text from x = 40 and
    // 8 pixel characters, 43 gives column 0 and 45 gives column 1.
    return PointToPosition(x + GetCharWidth() / 2, y, bAllowPastEnd);
}

bool TextViewModel::IsInMarginArea(int x) {
    // The gap and the blank character before the text belong to the margin here; IsInGapColumn
    // tests for the gap alone.
    return x < GetTextLeft();
}

bool TextViewModel::IsInGapColumn(int x) {
    int nMargin = GetMarginWidth();
    return nMargin <= x && x < nMargin + GetTextGap();
}

// ---- repainting lines and the tab width ----

void TextViewModel::InvalidateLines(int a, int b) {
    // -1 as the second line stands for everything down to the bottom of the view, with one row
    // more for a partly visible line.
    if (b == -1)
        b = nTopLine + GetVisibleLineCount() + 1;
    if (b < a)
        std::swap(a, b);
    if (b < nTopLine)
        return; // lines above the view show nowhere
    const int nHeight = GetLineHeight();
    int nTop = std::max(a - nTopLine, 0) * nHeight;
    int nBottom = (std::max(b - nTopLine, 0) + 1) * nHeight;
    nTop = std::min(nTop, m_nClientHeight);
    nBottom = std::min(nBottom, m_nClientHeight);
    if (nBottom > nTop)
        m_pHost->InvalidateRect(0, nTop, m_nClientWidth, nBottom);
}

void TextViewModel::SetTabSize(int nSize) {
    if (nSize == g_nTabWidth)
        return;
    nMaxLineWidth = -1;
    // The width is global, while this goes on to recompute one document's lines and repaint one
    // view. It is set before the lines are recomputed.
    g_nTabWidth = nSize;
    if (m_pDocument)
        for (int n = 0; n < m_pDocument->GetLineCount(); ++n)
            m_pDocument->RecomputeDisplayWidth(n);
    ComputeMaxLineWidth();
    UpdateHorzScrollBar(false);
    m_pHost->InvalidateAll();
    UpdateCaretPos();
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
    // Moves the top line and shifts the pixels by the difference: from 10 to 13 at 16 pixels, the
    // contents move by -48. Painting at once makes the steps of a smooth scroll visible.
    auto Step = [&](int nNewTop) {
        int nOld = nTopLine;
        nTopLine = nNewTop;
        m_pHost->ScrollContents(0, (nOld - nNewTop) * nHeight, 0);
        if (!m_bScrollAtOnce) // the end of a hold leaves the one paint to the window's next
            m_pHost->UpdateWindow();
        if (bUpdateBar)
            UpdateVertScrollBar(true);
    };
    if (!bImmediate && bSmoothScroll) {
        // Positive steps go up and negative ones down, about a sixth of the way each: from 30 to 0
        // takes five steps of 6, from 0 to 30 steps of 4 and a last one of 2.
        const int nStep = (nTopLine - nLine) / 6 + 1;
        while (nTopLine != nLine) {
            int nNew = nTopLine - nStep;
            // Stops at the goal instead of passing it, and covers short ways down: 5 lines give a
            // step of 1, which points the wrong way, and 6 give 0. Both go straight to the goal;
            // without this the loop would not end.
            if (nStep == 0 || (nStep > 0 && nNew < nLine) || (nStep < 0 && nNew > nLine))
                nNew = nLine;
            Step(nNew);
        }
    } else {
        Step(nLine);
    }
    UpdateCaretPos();
}

// Does not limit the column itself; ApplyHorzScroll, EnsureLineVisible and the scroll timer do so
// before they call.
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

void TextViewModel::HoldScrolling(bool bHold) {
    if (bHold) {
        ++m_nScrollHolds;
        return;
    }
    // Holds nest, and the last release does the work, if a request came in meanwhile. A release
    // without a hold is ignored. The caret is shown, whatever position was asked for during the
    // hold.
    if (m_nScrollHolds > 0 && --m_nScrollHolds == 0 && m_bScrollHeld) {
        m_bScrollHeld = false;
        m_bScrollAtOnce = true; // one jump, not smooth steps that each paint
        EnsureLineVisible(m_caret, false);
        m_bScrollAtOnce = false;
    }
}

void TextViewModel::EnsureLineVisible(const TextPosition& pos, bool bStep) {
    if (m_nScrollHolds > 0) {
        m_bScrollHeld = true; // the caret is brought into view once the hold ends
        return;
    }
    const int nVisible = GetVisibleLineCount();
    int nTop = nTopLine;
    // With fewer than two rows there is no middle to aim at, so the line itself goes to the top.
    if (nVisible < 2) {
        nTop = pos.nLine;
    } else if (pos.nLine >= nTopLine + nVisible) {
        nTop = (bStep && pos.nLine == nTopLine + nVisible) ? nTopLine + 1 : pos.nLine - nVisible / 2 + 1;
    } else if (pos.nLine < nTopLine) {
        nTop = (bStep && pos.nLine == nTopLine - 1) ? nTopLine - 1 : pos.nLine - nVisible / 2 + 1;
    }
    nTop = std::clamp(nTop, 0, std::max(GetLineCount() - 1, 0));
    if (nTop != nTopLine) {
        ScrollToLine(nTop, m_bScrollAtOnce, true);
        SyncSplitterPanes(true);
    }
    const int c = CharToColumn(pos.nLine, pos.nColumn);
    const int nColumns = GetVisibleColumnCount();
    int nLeft = nLeftColumn;
    // Scrolls just far enough: with 57 columns and nothing scrolled, column 80 gives a left column
    // of 23, which puts the position at the right edge.
    if (c > nLeft + nColumns)
        nLeft = c - nColumns;
    if (c < nLeft)
        nLeft = c;
    nLeft = std::min(nLeft, GetMaxLineWidth() - 1);
    // Comes after the upper limit, because a text of width 0 makes that limit -1.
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
    // Showing the bar can change the client size and lead back here through OnSize; the counter
    // keeps that inner call from switching the bar again.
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
    // Once the whole width fits, the text returns to column 0; otherwise it would stay shifted
    // with no bar to bring it back.
    if (!bShow && nLeftColumn != 0) {
        nLeftColumn = 0;
        m_pHost->InvalidateAll();
        UpdateCaretPos();
    }
    ++g_nHorzBarNesting;
    // Unlike the vertical bar, this one lets one nested call through, which can then set the bar
    // from the new client width; deeper calls are stopped.
    if (g_nHorzBarNesting <= 2)
        m_pHost->SetScrollBar(false, bShow, std::max(GetMaxLineWidth(), 0), GetVisibleColumnCount(),
                              nLeftColumn);
    --g_nHorzBarNesting;
}

void TextViewModel::OnVScroll(ScrollCode code, int nTrackPos) {
    const int nVisible = GetVisibleLineCount();
    int nTop = nTopLine;
    // Single lines and the thumb jump straight to their goal; pages, top and bottom clear this and
    // may scroll smoothly.
    bool bImmediate = true;
    switch (code) {
    case LineUp:
        nTop -= 1;
        break;
    case LineDown:
        nTop += 1;
        break;
    case PageUp:
        // A page is one line less than the view, so a line of the old page stays in sight.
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
        // The end of a scroll brings no new position, so nothing is moved or synchronized.
        return;
    }
    nTop = std::clamp(nTop, 0, std::max(GetLineCount() - 1, 0));
    ScrollToLine(nTop, bImmediate, true);
    SyncSplitterPanes(true);
}

// The codes are shared with the vertical bar: here LineUp and PageUp go left, and Top and Bottom
// mean the left and right ends.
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
        // One column is left free behind the longest line: width 120 in 57 columns gives 64.
        nLeft = GetMaxLineWidth() - nColumns + 1;
        break;
    case EndScroll:
        return;
    }
    ApplyHorzScroll(nLeft);
}

void TextViewModel::OnMouseWheel(bool bTowardUser) {
    const int nVisible = GetVisibleLineCount();
    // A notch is a sixth of the view, at least one line: 40 rows give 6, and a view of a few rows
    // still moves.
    const int nNotch = std::max((nVisible / 2) / 3, 1);
    int nTop = nTopLine;
    if (bTowardUser)
        nTop = std::min(nTop + nNotch, std::max(GetLineCount() - nVisible / 2, 0));
    else
        nTop = std::max(nTop - nNotch, 0);
    ScrollToLine(nTop, false, true);
}

// Moves the view alone; the caret keeps its place in the text, even if that scrolls out of sight.
void TextViewModel::ScrollOneLine(bool bDown) {
    int nTop = std::clamp(nTopLine + (bDown ? 1 : -1), 0, std::max(GetLineCount() - 1, 0));
    ScrollToLine(nTop, false, true);
    SyncSplitterPanes(true);
}

// ---- panes that scroll together ----

TextViewModel* TextViewModel::GetSplitterPane(int nRow, int nColumn) const {
    return m_pSplitter ? m_pSplitter->GetPane(nRow, nColumn) : nullptr;
}

void TextViewModel::SyncSplitterPanes(bool bVertical) {
    int nRow = 0, nColumn = 0;
    if (!bInSplitter || !m_pSplitter || !m_pSplitter->FindPane(this, nRow, nColumn))
        return;
    for (int k = 0; k < 16; ++k) {
        // Panes in one row share their vertical position and panes in one column their horizontal
        // one. Empty cells come back as null and are passed over, and indices from 16 on are not
        // looked at.
        TextViewModel* pPane = bVertical ? m_pSplitter->GetPane(nRow, k) : m_pSplitter->GetPane(k, nColumn);
        if (pPane && pPane != this)
            pPane->SyncScrollFrom(this, bVertical);
    }
}

void TextViewModel::SyncScrollFrom(TextViewModel* pOther, bool bVertical) {
    if (bVertical) {
        // Scrolls directly and does not synchronize in turn, so the panes do not call each other
        // without end. It is immediate, and this pane's bar is left alone.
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
    // A pane below the first row takes its left column from the top pane of its column, and a pane
    // right of the first column its top line from the first pane of its row, so it starts in line
    // with them.
    if (nRow > 0)
        if (TextViewModel* pFirst = m_pSplitter->GetPane(0, nColumn))
            ScrollToColumn(pFirst->nLeftColumn, false, true);
    if (nColumn > 0)
        if (TextViewModel* pFirst = m_pSplitter->GetPane(nRow, 0))
            ScrollToLine(pFirst->nTopLine, true, true);
}
