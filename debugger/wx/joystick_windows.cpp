#include "debugger/program_debug.h"
#include "debugger/wx/debug_dialog.h"
#include "debugger/wx/joystick_panel.h"

#include <wx/app.h>

namespace {

// The debugger's joystick windows: the panel on the debugger's own link. The poll's refresh
// has nothing to do, the panel runs on its own timer.
class CJoystickDebugDlg : public CDebugDialog {
  public:
    explicit CJoystickDebugDlg(bool bGame) : m_bGame(bGame) {}
    ~CJoystickDebugDlg() override { m_pPanel.reset(); }
    bool Refresh(bool, bool) override { return true; }
    std::string GetTitle() override {
        return m_bGame ? "Joystick Control - Game" : "Joystick Control - Simple";
    }
    std::string GetProfileKey() override { return "NxtJpystick"; }
    void CreateWindowOfKind(int nKind) override {
        if (!CreateDialogWindow(nKind, m_bGame ? 169 : 170, 0))
            return;
        m_pPanel = std::make_unique<CJoystickControlPanel>(this, m_bGame);
        m_pPanel->InitControls(GetResourceId());
        Bind(wxEVT_CLOSE_WINDOW, &CJoystickDebugDlg::OnClose, this);
    }
    // Each showing through the menu command starts the station afresh.
    void PrepareToShow() override {
        if (m_pPanel)
            m_pPanel->Restart();
    }
    CJoystickControlPanel* GetPanel() { return m_pPanel.get(); }

  private:
    void OnClose(wxCloseEvent& event) {
        if (m_pPanel)
            m_pPanel->StopTimer();
        platform::ReleaseAllJoysticks();
        // Then what the base's close does: the placement saved, the window disabled and hidden.
        std::lock_guard<std::recursive_mutex> guard(DebugWindowsLock());
        SavePlacement();
        Disable();
        wxDialog::Show(false);
        event.Veto();
    }

    bool m_bGame;
    std::unique_ptr<CJoystickControlPanel> m_pPanel;
};

} // namespace

CJoystickControlPanel* GetJoystickDebugPanel(int nKind) {
    if (nKind != 15 && nKind != 16)
        return nullptr;
    auto* pWindow = dynamic_cast<CJoystickDebugDlg*>(GetDebugWindow(nKind));
    return pWindow ? pWindow->GetPanel() : nullptr;
}

void PauseJoystickDebugWindows() {
    for (int nKind : {15, 16})
        if (CJoystickControlPanel* pPanel = GetJoystickDebugPanel(nKind))
            pPanel->Pause();
}

void RegisterJoystickDebugWindows() {
    SetDebugAbortHandler(&PauseJoystickDebugWindows);
    for (int nKind : {15, 16})
        RegisterDebugWindowKind(nKind, [](int nWanted) -> std::unique_ptr<IDebugWindow> {
            auto pWindow = std::make_unique<CJoystickDebugDlg>(nWanted == 16);
            pWindow->CreateWindowOfKind(nWanted);
            return pWindow;
        });
}
