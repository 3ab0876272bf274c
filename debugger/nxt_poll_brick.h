// The "NXT Poll Brick" robot window: the NXT device panel on its own, outside the debugger,
// with "Poll Once", "Poll Continuous"/"Stop Polling" and the reset buttons. Its idle step
// connects, then lets the panel go on with its request and starts the next read while polling
// continuously; continuous polling stops by itself after "PollingDuration" minutes.
#pragma once
#include "debugger/debugger_shell.h"
#include "debugger/nxt_device_panel.h"
#include "robot_tools/nxt_tool_window.h"

#include <memory>

constexpr int kNxtPollBrickWindowKind = 18;
enum : int { IDC_POLL_ONCE = 1020, IDC_POLL_CONTINUOUS = 1021 };
constexpr int kPollBrickCommand = 32990;
enum : int { POLL_MODE_NONE = 0, POLL_MODE_ONCE = 1, POLL_MODE_CONTINUOUS = 2 };

class CNxtDeviceDisplayDlg : public CNxtToolDlg {
  public:
    // The window on screen gives its own panel, one that mirrors itself into the controls.
    explicit CNxtDeviceDisplayDlg(IDebugClock& clock, std::unique_ptr<CNxtDevicePanel> pPanel = nullptr);
    ~CNxtDeviceDisplayDlg() override;

    int GetDialogTemplateId() override { return 154; }
    std::string GetWindowName() override { return "NXT Poll Brick"; }
    int GetWindowKind() override { return kNxtPollBrickWindowKind; }
    bool RequiresRamFirmware() override { return false; }
    void AbortOperation() override;
    void OnLinkOpened() override;
    bool IdleStep(int nIdleCount) override;
    void OnInitDialog() override;
    void SetMode(int nRequest) override { m_pPanel->StartRequest(nRequest); }
    void StepMode(int) override {} // the idle step drives the panel itself
    void OnCommand(int nId) override;

    void OnPollOnce();
    void OnPollContinuous();
    void OnResetButton(int nRequest) { SetMode(nRequest); }
    // After Less/More: the trace box from menu level 3, "Clear Buffer" while tracing.
    void ShowTraceControls();
    CNxtDevicePanel& Panel() { return *m_pPanel; }

    int nPollMode = POLL_MODE_NONE;
    int64_t tPollStart = 0;

  private:
    void UpdatePollButtonText();
    IDebugClock& m_clock;
    std::unique_ptr<CNxtDevicePanel> m_pPanel;
};
