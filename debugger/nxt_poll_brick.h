// The "NXT Poll Brick" robot window: the NXT device panel on its own, outside the debugger,
// with "Poll Once", "Poll Continuous"/"Stop Polling" and the reset buttons. Its idle step
// connects, then lets the panel go on with its request and starts the next read while polling
// continuously; continuous polling stops by itself after "PollingDuration" minutes.
#pragma once
#include "debugger/debugger_shell.h"
#include "debugger/nxt_device_panel.h"
#include "tools/comm_window.h"

#include <memory>

constexpr int kNxtPollBrickWindowKind = 18;
enum : int { IDC_POLL_ONCE = 1020, IDC_POLL_CONTINUOUS = 1021 };
enum : int { POLL_MODE_NONE = 0, POLL_MODE_ONCE = 1, POLL_MODE_CONTINUOUS = 2 };

class CNxtDeviceDisplayDlg : public CCommWindowDlg {
  public:
    explicit CNxtDeviceDisplayDlg(IDebugClock& clock);
    ~CNxtDeviceDisplayDlg() override;

    int GetDialogTemplateId() override { return 154; }
    std::string GetWindowName() override { return "NXT Poll Brick"; }
    int GetWindowKind() override { return kNxtPollBrickWindowKind; }
    bool RequiresRamFirmware() override { return false; }
    void AbortOperation() override;
    void OnLinkOpened() override;
    bool IdleStep(int nIdleCount) override;
    bool SetMode(int nRequest) { return m_pPanel->StartRequest(nRequest); }

    void OnPollOnce();
    void OnPollContinuous();
    void OnResetButton(int nRequest) { SetMode(nRequest); }
    CNxtDevicePanel& Panel() { return *m_pPanel; }

    int nPollMode = POLL_MODE_NONE;
    int64_t tPollStart = 0;

  protected:
    virtual bool IsMinimised() { return false; }

  private:
    void UpdatePollButtonText();
    IDebugClock& m_clock;
    std::unique_ptr<CNxtDevicePanel> m_pPanel;
};
