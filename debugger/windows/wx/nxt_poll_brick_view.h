// The "NXT Poll Brick" window on screen (dialog 154): the poll buttons and the trace box above
// the NXT device panel's controls, on the robot window's dialog with its status lines. The
// command "Poll Brick" opens it.
#pragma once
#include "debugger/nxt_poll_brick.h"
#include "debugger/windows/wx/nxt_device_panel_controls.h"
#include "robot_tools/wx/comm_window_view.h"

// The device panel of this window: every change is mirrored into its controls.
class CMirroredDevicePanel : public CNxtDevicePanel {
  public:
    CNxtDevicePanelControls controls{*this};

  protected:
    void ControlsChanged() override { controls.Mirror(); }
    void MotorListRowsChanged() override { controls.Mirror(); }
    void RefuseTypedValue() override;
};

class CWxNxtPollBrickWindow : public TWxCommWindow<CNxtDeviceDisplayDlg> {
  public:
    explicit CWxNxtPollBrickWindow(IDebugClock& clock);
    bool IsMinimized() override { return GetView() && GetView()->IsIconized(); }
    CMirroredDevicePanel& MirroredPanel() { return static_cast<CMirroredDevicePanel&>(Panel()); }

  protected:
    void AddOwnControls(CWxCommViewWindow& view) override;
    void DestroyDialogWindow() override;
};

// The command "Poll Brick": brings the open window forward, else opens one on NXT and TETRIX.
void OnPollBrick();
// The clock the window times its polling with (tests give their own; null: the system's).
void SetPollBrickClock(IDebugClock* pClock);
