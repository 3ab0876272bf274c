// The text view's mouse and keyboard: focus, the wheel, the buttons and the drag-scroll timer,
// handed on to the model; the view's own keys and the completion list's, the list kept under its
// word; and the menu commands the keys run, with their update.
#include "editor/wx/text_view.h"

#include <wx/utils.h>

#include <cstdlib>

namespace {

// Key, modifiers (1 Shift, 2 Ctrl, 4 Alt), command: the view's own keys.
struct KeyRow {
    // A row matches only if key and modifiers are both equal, so a key with several modifier
    // combinations needs a row for each.
    int nKey;
    // The bits add up: 3 is Ctrl+Shift. HandleKeyDown builds its value from the same bits.
    int nModifiers;
    int nCommand;
};
// HandleKeyDown scans from the top and stops at the first match. A caret command's selecting form
// is its id plus 1: Shift+Left finds {WXK_LEFT, 1} and runs ID_CARET_LEFT + 1, so the ids must
// stay paired that way.
const KeyRow g_keyTable[] = {
    {WXK_LEFT, 0, ID_CARET_LEFT},
    {WXK_LEFT, 1, ID_CARET_LEFT + 1},
    {WXK_RIGHT, 0, ID_CARET_RIGHT},
    {WXK_RIGHT, 1, ID_CARET_RIGHT + 1},
    {WXK_LEFT, 2, ID_CARET_WORD_LEFT},
    {WXK_LEFT, 3, ID_CARET_WORD_LEFT + 1},
    {WXK_RIGHT, 2, ID_CARET_WORD_RIGHT},
    {WXK_RIGHT, 3, ID_CARET_WORD_RIGHT + 1},
    {WXK_UP, 0, ID_CARET_UP},
    {WXK_UP, 1, ID_CARET_UP + 1},
    {WXK_DOWN, 0, ID_CARET_DOWN},
    {WXK_DOWN, 1, ID_CARET_DOWN + 1},
    {WXK_UP, 2, ID_SCROLL_LINE_UP},
    {WXK_DOWN, 2, ID_SCROLL_LINE_DOWN},
    {WXK_PAGEUP, 0, ID_CARET_PAGE_UP},
    {WXK_PAGEUP, 1, ID_CARET_PAGE_UP + 1},
    {WXK_PAGEDOWN, 0, ID_CARET_PAGE_DOWN},
    {WXK_PAGEDOWN, 1, ID_CARET_PAGE_DOWN + 1},
    {WXK_END, 0, ID_CARET_END},
    {WXK_END, 1, ID_CARET_END + 1},
    {WXK_HOME, 0, ID_CARET_HOME},
    {WXK_HOME, 1, ID_CARET_HOME + 1},
    {WXK_HOME, 2, ID_CARET_DOC_START},
    {WXK_HOME, 3, ID_CARET_DOC_START + 1},
    {WXK_END, 2, ID_CARET_DOC_END},
    {WXK_END, 3, ID_CARET_DOC_END + 1},
    {'C', 2, ID_EDIT_COPY},
    {WXK_INSERT, 2, ID_EDIT_COPY},
    {'A', 2, ID_EDIT_SELECT_ALL},
    {WXK_F2, 2, ID_BOOKMARK_TOGGLE},
    {WXK_F2, 0, ID_BOOKMARK_NEXT},
    {WXK_F2, 1, ID_BOOKMARK_PREVIOUS},
    {WXK_F2, 3, ID_BOOKMARK_CLEAR},
    {WXK_F3, 0, ID_EDIT_REPEAT},
    {WXK_F3, 2, ID_EDIT_REPEAT},
    {WXK_F3, 1, ID_EDIT_FIND_PREVIOUS},
    {'F', 2, ID_EDIT_FIND},
    {'F', 3, ID_FIND_IN_ALL_FILES},
    {'P', 2, ID_FILE_PRINT},
    // The editable view's own keys.
    {'X', 2, ID_EDIT_CUT},
    {WXK_DELETE, 1, ID_EDIT_CUT},
    {'V', 2, ID_EDIT_PASTE},
    {WXK_INSERT, 1, ID_EDIT_PASTE},
    {'Z', 2, ID_EDIT_UNDO},
    {WXK_BACK, 4, ID_EDIT_UNDO},
    {'Y', 2, ID_EDIT_REDO},
    {'H', 2, ID_EDIT_REPLACE},
    {WXK_DELETE, 0, ID_EDIT_DELETE_CHAR},
    {WXK_BACK, 0, ID_EDIT_BACKSPACE},
    {WXK_DELETE, 2, ID_EDIT_DELETE_WORD},
    {WXK_TAB, 0, ID_EDIT_TAB},
    {WXK_TAB, 1, ID_EDIT_SHIFT_TAB},
    {WXK_INSERT, 0, ID_EDIT_OVERWRITE},
};

} // namespace

// ---- focus, wheel, mouse ----

void CTextView::OnSetFocus(wxFocusEvent& event) {
    // The event is skipped after the model has seen it, because wxWidgets needs its own focus
    // handling to run as well.
    m_pModel->OnSetFocus();
    event.Skip();
}

void CTextView::OnKillFocus(wxFocusEvent& event) {
    m_pModel->OnKillFocus();
    event.Skip();
}

void CTextView::OnMouseWheel(wxMouseEvent& event) {
    // The rotation is counted in whole notches, and a delta of 0 is raised to 1 to avoid a
    // division by zero. A rotation of -240 with a delta of 120 gives -2, so the model is called
    // twice with true.
    const int nNotches = event.GetWheelRotation() / std::max(event.GetWheelDelta(), 1);
    for (int i = 0; i < std::abs(nNotches); ++i)
        m_pModel->OnMouseWheel(nNotches < 0);
    SyncCompletionList(); // the list stays under its word
}

void CTextView::OnLeftDown(wxMouseEvent& event) {
    // The event is not skipped, so the default handling that would give the window the focus does
    // not run; it is taken here.
    SetFocus();
    m_pModel->OnLButtonDown(event.GetX(), event.GetY(), event.ShiftDown(), event.ControlDown());
    SyncCompletionList();
}

void CTextView::OnLeftUp(wxMouseEvent& event) {
    m_pModel->OnLButtonUp(event.GetX(), event.GetY());
}

void CTextView::OnLeftDClick(wxMouseEvent& event) {
    m_pModel->OnLButtonDblClk(event.GetX(), event.GetY());
}

void CTextView::OnMotion(wxMouseEvent& event) {
    // Movement matters to the model only while the left button is held, that is, during a drag.
    if (event.LeftIsDown())
        m_pModel->OnMouseMove(event.GetX(), event.GetY());
}

void CTextView::OnRightDown(wxMouseEvent& event) {
    SetFocus();
    m_pModel->OnRButtonDown(event.GetX(), event.GetY());
    event.Skip(); // the program views open their context menu
}

void CTextView::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Losing the capture ends the drag as a button release would. The event carries no position,
    // so the pointer is asked for and turned into client coordinates.
    const wxPoint point = ScreenToClient(wxGetMousePosition());
    m_pModel->OnLButtonUp(point.x, point.y);
}

void CTextView::OnSetCursor(wxSetCursorEvent& event) {
    switch (m_pModel->GetCursorKind(event.GetX(), event.GetY())) {
    case TextViewModel::CursorMargin:
        event.SetCursor(wxCursor(wxCURSOR_RIGHT_ARROW));
        break;
    case TextViewModel::CursorArrow:
        event.SetCursor(wxCursor(wxCURSOR_ARROW));
        break;
    case TextViewModel::CursorIBeam:
        event.SetCursor(wxCursor(wxCURSOR_IBEAM));
        break;
    }
}

void CTextView::CaptureMouse(bool bCapture) {
    // wxWidgets stacks captures and asserts on a release without one. Testing HasCapture() lets
    // the model ask for the same state twice without unbalancing them. The base call is qualified
    // because this method hides it.
    if (bCapture && !HasCapture())
        wxWindow::CaptureMouse();
    else if (!bCapture && HasCapture())
        ReleaseMouse();
}

void CTextView::SetScrollTimer(bool bRun) {
    // While it runs, the timer leads to OnTimer, which passes the pointer to the model even when
    // the mouse is still and sends no motion events.
    if (bRun)
        m_scrollTimer.Start(int(kDragScrollMsec));
    else
        m_scrollTimer.Stop();
}

void CTextView::OnTimer(wxTimerEvent& event) {
    if (event.GetId() != int(kDragScrollTimer)) {
        event.Skip();
        return;
    }
    const wxPoint point = ScreenToClient(wxGetMousePosition());
    m_pModel->OnScrollTimer(point.x, point.y);
}

// ---- keys and commands ----

void CTextView::OnKeyDown(wxKeyEvent& event) {
    // HandleKeyDown returns from several places. Syncing here, after it, covers them all, whether
    // the key moved the caret, changed the text or worked the list.
    HandleKeyDown(event);
    SyncCompletionList();
}

void CTextView::OnChar(wxKeyEvent& event) {
    HandleChar(event);
    SyncCompletionList();
}

CCodeCompletion* CTextView::Completion() const {
    // Only a source file edit model has a completion; for other models this is null, so callers
    // test the result. It is looked up on each use, not stored.
    auto* pSource = dynamic_cast<CSourceFileEditModel*>(m_pModel.get());
    return pSource ? pSource->GetCompletion() : nullptr;
}

bool CTextView::CompletionKeyDown(int nKey, int nModifiers) {
    CCodeCompletion* pCompletion = Completion();
    // Mask 6 is Ctrl or Alt. With either held the list takes nothing and the key goes on to the
    // key table; Shift alone is passed along as a flag.
    if (!pCompletion || (nModifiers & 6) != 0)
        return false;
    switch (nKey) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return pCompletion->OnKeyDown(EListKey::Enter, (nModifiers & 1) != 0);
    case WXK_UP:
        return pCompletion->OnKeyDown(EListKey::Up, (nModifiers & 1) != 0);
    case WXK_DOWN:
        return pCompletion->OnKeyDown(EListKey::Down, (nModifiers & 1) != 0);
    case WXK_TAB: // the Tab command is offered as the character 9
        // Shift+Tab is refused here and so reaches its own row in the key table.
        return nModifiers == 0 && pCompletion->OnChar(EListKey::Tab, false);
    default:
        return false;
    }
}

void CTextView::SyncCompletionList() {
    CCodeCompletion* pCompletion = Completion();
    CCodeCompletionListModel* pList = pCompletion ? pCompletion->GetList() : nullptr;
    // The list model decides and the window follows. An empty list counts as hidden, and the
    // return comes before the window is created, so a view that never shows a list never makes
    // one.
    if (!pList || !pList->IsVisible() || pList->GetCount() == 0) {
        if (m_pCompletionList && m_pCompletionList->IsShown())
            m_pCompletionList->Hide();
        return;
    }
    if (!m_pCompletionList)
        m_pCompletionList = new CCodeCompletionListBox(
            this, *m_pCompletionMetrics,
            [this]() -> CCodeCompletionListModel* {
                // The list is asked for again on each call, so the box does not hold on to the
                // pointer found when it was created.
                CCodeCompletion* p = Completion();
                return p ? p->GetList() : nullptr;
            },
            [this] {
                if (CCodeCompletion* p = Completion())
                    p->OnListDoubleClick();
                // The double click may have closed the list or changed the text, so the window is
                // brought into line again.
                SyncCompletionList();
            });
    int x = 0, y = 0;
    m_pModel->PositionToPoint(pList->anchor, x, y);
    // One line height is added so that the list opens below the anchor's line and does not cover
    // the word.
    m_pCompletionList->ShowAt(wxPoint(x, y + m_pModel->GetLineHeight()));
}

void CTextView::HandleKeyDown(wxKeyEvent& event) {
    const int nModifiers =
        (event.ShiftDown() ? 1 : 0) | (event.ControlDown() ? 2 : 0) | (event.AltDown() ? 4 : 0);
    const int nKey = event.GetKeyCode();
    EditEngine* pEngine = Editor();
    // The completion list has first call on the key, as Enter, Up, Down and Tab mean something
    // else to the editor once it declines them.
    if (CompletionKeyDown(nKey, nModifiers))
        return;
    // Shift+Enter counts as Enter; with Ctrl or Alt it goes on to the table. Returning without
    // Skip() also keeps wxWidgets from sending a char event, so HandleChar does not see the same
    // Enter.
    if ((nKey == WXK_RETURN || nKey == WXK_NUMPAD_ENTER) && (nModifiers & 6) == 0 && pEngine) {
        pEngine->OnEnterKey();
        return;
    }
    for (const KeyRow& row : g_keyTable) {
        if (row.nKey == nKey && row.nModifiers == nModifiers) {
            if (RunKeyCommand(row.nCommand))
                return;
            // A command that nobody ran ends the search, and the event is skipped as if no row had
            // matched.
            break;
        }
    }
    // Skipping is also what makes wxWidgets send the char event, so ordinary letters reach
    // HandleChar this way.
    event.Skip(); // the application's keys go on to the frame
}

void CTextView::HandleChar(wxKeyEvent& event) {
    EditEngine* pEngine = Editor();
    const wxChar ch = event.GetUnicodeKey();
    if (CCodeCompletion* pCompletion = Completion()) {
        if (ch == WXK_ESCAPE && pCompletion->OnChar(EListKey::Escape, false))
            return;
        const CCodeCompletionListModel* pList = pCompletion->GetList();
        const bool bListUp = pList && pList->IsVisible() && pList->GetCount() > 0;
        if (ch == ' ' && event.ControlDown() && !event.AltDown() && pEngine && bListUp) {
            pCompletion->OnChar(EListKey::Space, true);
            pEngine->OnChar(' '); // the space is typed as well
            return;
        }
    }
    // Without an editor, without a character, or with Ctrl or Alt held, nothing is typed and the
    // event passes on.
    if (!pEngine || ch == WXK_NONE || event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    const bool bButtonDown = wxGetMouseState().LeftIsDown() || wxGetMouseState().RightIsDown();
    pEngine->OnChar(uint32_t(ch), bButtonDown);
}

bool CTextView::RunKeyCommand(int nId) {
    // The model sees only the ids that the search and print commands do not claim. Those return
    // true even when they had nothing to do, so a Find without an editor stops here too.
    return RunSearchOrPrintCommand(nId) || m_pModel->OnCommand(nId);
}

void CTextView::OnMenuCommand(wxCommandEvent& event) {
    if (!RunKeyCommand(event.GetId()))
        event.Skip();
    SyncCompletionList();
}

void CTextView::OnUpdateCommand(wxUpdateUIEvent& event) {
    const int nId = event.GetId();
    bool bEnabled = false;
    std::string strText;
    // Of these commands only ID_EDIT_REPEAT fills in a text; for the others it stays empty and the
    // menu keeps its label.
    if (UpdateSearchOrPrintCommand(nId, bEnabled, strText)) {
        event.Enable(bEnabled);
        if (!strText.empty())
            event.SetText(wxString::FromUTF8(strText));
        return;
    }
    if (!m_pModel->HandlesCommand(nId)) {
        event.Skip(); // not this window's: the application's handler, or greyed
        return;
    }
    event.Enable(m_pModel->IsCommandEnabled(nId));
    if (EditEngine* pEngine = Editor()) {
        if (nId == ID_EDIT_OVERWRITE)
            event.Check(pEngine->IsOverwrite());
        if (nId == ID_EDIT_UNDO)
            event.SetText(wxString::FromUTF8(pEngine->GetUndoMenuText()));
        else if (nId == ID_EDIT_REDO)
            event.SetText(wxString::FromUTF8(pEngine->GetRedoMenuText()));
    }
    // These two texts come from the model, so they stand outside the block above and are set
    // without an editor too.
    if (nId == ID_PANE_LINE_COLUMN)
        event.SetText(wxString::FromUTF8(m_pModel->GetLineColumnPaneText()));
    else if (nId == ID_PANE_READ_ONLY)
        event.SetText(wxString::FromUTF8(m_pModel->GetReadOnlyPaneText()));
}
