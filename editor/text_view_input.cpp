// What the text view takes from the user: mouse clicks, double clicks and drags that place the
// caret and select characters, words or lines, a drag of the selection, scrolling while the mouse is
// captured outside, the cursor shape, the focus, and the commands the keys and menus send.
#include "editor/text_view_model.h"

#include <algorithm>

// ---- mouse ----

TextPosition TextViewModel::StartOfLineAfter(int nLine) const {
    // A whole-line selection ends at the start of the next line so that it takes in the line
    // break; the last line has no next one and ends at its own end.
    if (nLine + 1 < GetLineCount())
        return TextPosition{0, nLine + 1};
    int nLast = std::max(GetLineCount() - 1, 0);
    return TextPosition{GetLineLength(nLast), nLast};
}

// Tells three places apart: the margin selects lines, a press inside the selection waits to see
// what follows, and a press in the text starts a new selection.
void TextViewModel::OnLButtonDown(int x, int y, bool bShift, bool bCtrl) {
    const TextPosition pos = MousePosition(x, y);
    if (IsInMarginArea(x)) {
        if (bCtrl) {
            SelectAll();
        } else {
            MoveCaretTo(TextPosition{0, pos.nLine});
            // With Shift the old anchor stays, so the click extends from it.
            if (!bShift)
                SetAnchor(m_caret);
            SetSelection(TextPosition{0, m_caret.nLine}, StartOfLineAfter(m_anchor.nLine));
            EnsureLineVisible(m_caret, false);
            // Exactly one of the two modes may be on; OnMouseMove reads them to decide what a drag
            // selects.
            bLineSelect = 1;
            bWordSelect = 0;
            StartMouseCapture();
        }
    } else if (IsInSelection(pos)) {
        // Nothing is moved yet: the next mouse move turns this into a drag of the text, and a
        // release without a move into a plain click.
        bClickInSelection = 1;
    } else {
        // The caret is moved first because the anchor is taken from its clamped position.
        MoveCaretTo(pos);
        if (!bShift)
            SetAnchor(m_caret);
        // With Ctrl this selects the whole word under the mouse; the helper sets the selection and
        // returns the end where the caret goes.
        SetCaretPosition(SelectFromAnchor(m_caret, bCtrl));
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
    // The anchor stays at the clicked spot, inside the word; SelectWordsFromAnchor finds the word
    // around it again when the mouse is dragged.
    SetAnchor(m_caret);
    TextPosition end = WordEnd(m_caret);
    SetSelection(WordStart(m_caret), end);
    SetCaretPosition(end);
    EnsureLineVisible(m_caret, false);
    StartMouseCapture();
    bWordSelect = 1;
    bLineSelect = 0;
}

void TextViewModel::SelectMouseRange(const TextPosition& mouse) {
    // Leaves the goal column alone during the drag; OnLButtonUp sets it once at the end.
    MoveCaretTo(SelectFromAnchor(mouse, bWordSelect != 0));
    UpdateCaretPos();
}

void TextViewModel::OnMouseMove(int x, int y) {
    if (bClickInSelection) {
        // Cleared before the drag starts, so that the button release is not taken for a click as
        // well.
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
        // Leaving the margin ends line selection for the rest of this drag, which goes on by
        // characters.
        m_pHost->SetIBeamCursor();
        bLineSelect = 0;
        bWordSelect = 0;
    }
    SelectMouseRange(pos);
}

void TextViewModel::StartMouseCapture() {
    m_pHost->CaptureMouse(true);
    bMouseCaptured = 1;
    // The timer scrolls while the mouse rests outside the window, when no mouse moves arrive.
    m_pHost->SetScrollTimer(true);
    nScrollTimer = kDragScrollTimer;
}

// Can be called with nothing captured, as OnKillFocus does: capture and timer are each released
// just when held.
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
        // The position is unchanged; the call is there for the goal column, which the drag did not
        // update.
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
    // A right click inside the selection keeps it, so that a command can still act on it.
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
    // When nothing took the text, the selection collapses to where the drag began; otherwise the
    // effect is handed on to finish the source side.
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
    // Further outside scrolls faster: with 16 pixel lines, y = -5 moves one line and y = -20
    // three. Below the window three begin a full line height past the edge.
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
    // Without scrolling the text under the mouse is unchanged, so there is nothing to extend.
    if (!bScrolled)
        return;
    // The mouse may not have moved, but other text now lies under it, so the position is computed
    // again after scrolling.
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

// ---- focus ----

void TextViewModel::OnSetFocus() {
    // Set before RefreshCaret, because UpdateCaretPos places no caret without the focus; the caret
    // itself must be made first too.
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

// ---- commands ----

namespace {
using Move = void (TextViewModel::*)(bool);
// nId is the plain movement and nId + 1 the same movement extending the selection, so the number
// after each id in the table has to stay reserved for it.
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
// Commands without an extending form; their lambdas capture nothing, which lets them convert to
// plain function pointers.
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
    // False tells the caller that the command was not carried out here.
    return false;
}

bool TextViewModel::HandlesCommand(int nId) const {
    for (const MoveRow& row : aMoves)
        if (nId == row.nId || nId == row.nId + 1)
            return true;
    for (const ViewCommandRow& row : aViewCommands)
        if (row.nId == nId)
            return true;
    // The two pane ids are claimed here although OnCommand carries out nothing for them.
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
        // Ids that are not listed count as enabled, whether or not this view handles them.
        return true;
    }
}
