/*
 * Carries what the debugger's dialogs share: creation, placement and closing. A derived window
 * calls CreateDialogWindow first, which restores the placement stored under its profile key;
 * moves, resizes and the close then save it again. Closing only hides the dialog, so ShowDialog
 * can bring the same object back.
 */
#include "debugger/wx/debug_dialog.h"

#include "core/view_services.h"
#include "robot_tools/comm_window.h"
#include "robot_tools/wx/comm_window_view.h"

#include <wx/app.h>
#include <wx/button.h>

namespace {

// Lets the placement code find and move the dialog without knowing wxWidgets; it holds a
// reference, so it must not outlive the dialog.
class CDialogMover : public IDebugDialogMover {
  public:
    explicit CDialogMover(wxDialog& dialog) : m_dialog(dialog) {}
    void GetClientOrigin(int& x, int& y) override {
        wxPoint origin = m_dialog.ClientToScreen(wxPoint(0, 0));
        x = origin.x;
        y = origin.y;
    }
    void MoveTo(int x, int y) override { m_dialog.Move(x, y); }

  private:
    wxDialog& m_dialog;
};

} // namespace

bool CDebugDialog::CreateDialogWindow(int nKind, int nResourceId, int nPlacementMode) {
    std::string strTitle = GetTitle();
    m_nKind = nKind;
    m_nResourceId = nResourceId;
    if (!Create(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, wxString::FromUTF8(strTitle),
                wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
        return false;
    // Takes Enter so that it never reaches another button; hidden as the dialog starts.
    (new wxButton(this, IDC_ABSORB_RETURN, "Absorb Return"))->Hide();
    Bind(wxEVT_MOVE, &CDebugDialog::OnMoveOrSize, this);
    Bind(wxEVT_SIZE, &CDebugDialog::OnMoveOrSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDebugDialog::OnCloseWindow, this);
    Bind(wxEVT_BUTTON, &CDebugDialog::OnButton, this);
    RestorePlacement(nPlacementMode);
    return true;
}

void CDebugDialog::ShowDialog() {
    Show();
    // Undoes the Disable of OnCloseWindow; without it a reopened dialog would take no input.
    Enable();
    SetFocus();
}

void CDebugDialog::SavePlacement() {
    CWxPlacementWindow placement(*this);
    SaveDebugDialogPlacement(placement, GetProfileKey());
}

bool CDebugDialog::RestorePlacement(int /*nPlacementMode*/) {
    CWxPlacementWindow placement(*this);
    CDialogMover mover(*this);
    return RestoreDebugDialogPlacement(placement, mover, GetProfileKey());
}

void CDebugDialog::OnMoveOrSize(wxEvent& event) {
    std::lock_guard<std::recursive_mutex> guard(DebugWindowsLock());
    event.Skip();
    // Moves made while the dialog is still hidden, as when CreateDialogWindow restores the
    // placement, are not written back.
    if (IsShown())
        SavePlacement();
}

void CDebugDialog::OnCloseWindow(wxCloseEvent& /*event*/) {
    std::lock_guard<std::recursive_mutex> guard(DebugWindowsLock());
    // Saved before hiding. The event is not skipped and nothing is destroyed, so the window and
    // its controls live on.
    SavePlacement();
    Disable();
    wxDialog::Show(false);
}

void CDebugDialog::OnButton(wxCommandEvent& event) {
    // Returning without Skip ends the event here, so Enter has no further effect.
    if (event.GetId() == IDC_ABSORB_RETURN)
        return;
    if (event.GetId() == IDC_DEBUG_DIALOG_HELP) {
        ShellServices().OpenDocumentationPage(GetHelpKey());
        return;
    }
    event.Skip();
}
