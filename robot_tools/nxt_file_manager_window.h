// The NXT file management window: a robot window of kind 16 that owns the NXT link while it is
// open, connects through the connect state machine, lists the brick's files once connected and
// runs the flash image upload a few pieces per idle step. The file commands are the logic's.
#pragma once
#include "robot_tools/comm_window.h"
#include "robot_tools/nxt_file_manager.h"
#include "robot_tools/nxt_tool_window.h"

#include <functional>

class CNxtFileManagerDlg : public CNxtToolDlg {
  public:
    CNxtFileManagerDlg();
    ~CNxtFileManagerDlg() override;
    int GetDialogTemplateId() override { return 15; }
    std::string GetWindowName() override { return "NXT File Management"; }
    int GetWindowKind() override { return 16; }
    void AbortOperation() override { manager.SetMode(0); }
    bool OpenStep(bool bFirstTry) override;
    // The mode and its step counter are the file manager's own.
    void SetMode(int nNewMode) override { manager.SetMode(nNewMode); }
    void StepMode(int nHow) override { manager.StepMode(nHow); }

    CNxtFileManager manager;
    // Called after every change of the list or the buttons, so the dialog shows them.
    std::function<void()> fnListChanged;
};

// "File Management": the open file manager gets the focus; otherwise the open robot window is
// closed and a file manager opened.
void OnNxtFileManagement();
void SetNxtFileManagerFactory(std::function<CNxtFileManagerDlg*()> fnFactory);
