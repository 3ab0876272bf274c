// The common layer of the robot windows that drive an NXT brick straight through the current
// link's NXT transport: a "Trace all Activity" box that raises the transport's trace level, a
// long-running mode with a step counter, and the idle step that runs one step of the mode once
// the link is open. GetCurrentNxtTransport is the one way to that transport.
#pragma once
#include "robot_tools/comm_window.h"
#include "robot_tools/nxt_step_event.h"

#include <functional>

namespace platform::nxt {
class CKestrafon;
}

enum : int { IDC_NXT_TRACE_ACTIVITY = 1331 };

class CNxtToolDlg : public CCommWindowDlg {
  public:
    CNxtToolDlg();

    void OnClearBuffer() override;
    bool SkipsRobotSetup() override { return true; }
    bool IdleStep(int nIdleCount) override;
    bool DownloadSystemConfig() override { return true; }
    std::string GetWindowName() override { return "NXT Common Base"; }
    int GetWindowKind() override { return 15; }
    void ShowLinkDescription(int, bool) override {}
    virtual void OnInitDialog();
    bool CreateCommWindow() override {
        OnInitDialog();
        return CCommWindowDlg::CreateCommWindow();
    }
    // The trace box was clicked; its new state.
    void OnTraceActivity(bool bChecked);
    // Minimised windows send nothing to the brick.
    virtual bool IsMinimized() { return false; }

    virtual void SetMode(int nMode) = 0;
    virtual void StepMode(int nHow) = 0; // an ENxtStepEvent

    int nMode = 0;
    int nModeStep = 0;
    int nTraceFlag = 0;
};

// How an NXT tool window opens from its command: an open window of the kind is brought forward;
// otherwise the open robot window is closed (nothing opens when it refuses), the NXT transport
// loaded (nothing opens without it) and the made window created, or closed again when that fails.
void OpenNxtToolWindow(int nKind, const std::function<CCommWindowDlg*()>& fnMake);

// The transport of the current link; null when there is none (no link, an RCX link, not open).
platform::nxt::CKestrafon* GetCurrentNxtTransport();
