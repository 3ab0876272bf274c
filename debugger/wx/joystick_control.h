// The stand-alone joystick windows: the controller station on a robot window of its own (type
// codes 19 simple and 20 game) that owns the NXT link while it is open. The station is the same
// panel the debugger's joystick windows carry; it starts once the link is open.
#pragma once
#include "debugger/wx/joystick_panel.h"
#include "robot_tools/nxt_tool_window.h"
#include "robot_tools/wx/comm_window_view.h"

#include <memory>

class CJoystickControlDlg : public TWxCommWindow<CNxtToolDlg> {
  public:
    explicit CJoystickControlDlg(bool bGame);
    ~CJoystickControlDlg() override;

    int GetDialogTemplateId() override { return m_bGame ? 167 : 168; }
    std::string GetWindowName() override {
        return m_bGame ? "NXT Joystick Control - Game" : "NXT Joystick Control - Simple";
    }
    int GetWindowKind() override { return m_bGame ? 20 : 19; }
    // An aborted operation pauses the link: the station stops writing until resumed.
    void AbortOperation() override;
    void SetMode(int) override {}
    // Once the link is open: the window is enabled and the station started, the first time only.
    void StepMode(int nHow) override;
    bool IsMinimized() override;
    // The controllers are released before the window and its link go.
    void Close(bool bShowErrors) override;

    CJoystickControlPanel* GetPanel() const { return m_pPanel.get(); }
    bool IsStarted() const { return m_bStarted; }

  protected:
    void AddOwnControls(CWxCommViewWindow& view) override;
    void DestroyDialogWindow() override;

  private:
    bool m_bGame;
    bool m_bStarted = false;
    std::unique_ptr<CJoystickControlPanel> m_pPanel;
};

// Commands 32993 (simple) and 32994 (game): an open window of the kind is brought forward;
// otherwise the open robot window is closed and the joystick window opened.
void OnJoystickControl(bool bGame);
