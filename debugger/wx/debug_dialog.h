// The base of the debugger's dialog-kind windows: a modeless dialog over the main window that
// keeps its placement under its profile key (cascaded 32 pixels further for each window placed
// without one), hides its "Absorb Return" button, opens its help page, and on close saves its
// placement and hides. Each window builds its controls and says how it refreshes.
#pragma once
#include "debugger/debug_window_manager.h"

#include <string>
#include <wx/dialog.h>

enum : int { IDC_DEBUG_DIALOG_HELP = 1200 };

class CDebugDialog : public wxDialog, public IDebugWindow {
  public:
    CDebugDialog() = default;

    // ---- What each window gives ----
    bool Refresh(bool bFull, bool bTrace) override = 0;
    virtual std::string GetTitle() = 0;
    virtual std::string GetProfileKey() = 0;
    virtual std::string GetHelpKey() { return GetProfileKey(); }
    virtual void CreateWindowOfKind(int nKind) = 0;

    // ---- IDebugWindow ----
    bool IsWindowVisible() override { return IsShown(); }
    void Hide() override { wxDialog::Show(false); }
    void ShowDialog() override;

    // The modeless dialog over the application's main window, titled, placed; false on failure.
    bool CreateDialogWindow(int nKind, int nResourceId, int nPlacementMode);
    void SavePlacement();
    bool RestorePlacement(int nPlacementMode);
    int GetKind() const { return m_nKind; }
    int GetResourceId() const { return m_nResourceId; }

  private:
    void OnMoveOrSize(wxEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnButton(wxCommandEvent& event);

    int m_nKind = -1;
    int m_nResourceId = 0;
};
