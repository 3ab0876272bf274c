// The "NXT Brick Download" window: lists the NXT bricks on USB, renames a brick and downloads
// NXT firmware through the brick's boot mode and back. It owns an NXT transport of its own (so
// that it reaches bricks without our firmware and bricks in boot mode); the current link it
// makes stays unopened and the connect step is a search for bricks. Operations run one step per
// idle pass; waits never sleep long on the user-interface thread, they look at the clock on the
// next pass.
#pragma once
#include "link/nxt_link.h"
#include "platform/modal.h"
#include "robot_tools/brick_list.h"
#include "robot_tools/comm_window.h"
#include "robot_tools/nxt_brick_search.h"
#include "robot_tools/nxt_step_event.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace platform::nxt {
class CKestrafon;
}

enum : int {
    IDD_NXT_BRICK = 155,
    IDC_FIRMWARE_DOWNLOAD = 1349,
    IDC_REFRESH_LISTS = 1350,
    IDC_RENAME_NXT = 1387,
    IDC_USB_LIST = 1355,
    IDD_RENAME_BRICK = 183,
    IDC_NEW_BRICK_NAME = 1846,
};

// The steps of the rename, one per idle pass.
enum ENxtRenameStep : int {
    RENAME_STEP_CLOSE = 0,
    RENAME_STEP_OPEN = 1,
    RENAME_STEP_ASK = 2,
    RENAME_STEP_REFRESH = 3,
};

// The steps of a firmware download: through the brick's boot mode and back.
enum ENxtFirmwareStep : int {
    FIRMWARE_STEP_PREPARE = 0,
    FIRMWARE_STEP_CHOOSE_FILE = 1,
    FIRMWARE_STEP_FIND_BOOT_MODE = 2, // a brick already in boot mode
    FIRMWARE_STEP_ERASE = 3,          // open, battery check, erase
    FIRMWARE_STEP_BOOT = 4,
    FIRMWARE_STEP_WAIT_BOOT_MODE = 5,
    FIRMWARE_STEP_DOWNLOAD = 6,
    FIRMWARE_STEP_WAIT_RESTART = 7,
    FIRMWARE_STEP_SETTLE = 8,
    FIRMWARE_STEP_DONE = 9,
};

enum : int {
    NXT_OP_NONE = 0,
    NXT_OP_RENAME = 1,
    NXT_OP_FIRMWARE = 2,
    NXT_OP_OPEN_LINK = 3,
    NXT_OP_FACTORY_RESET = 4
};

class CNxtBrickDlg : public CCommWindowDlg, public INxtBrickSearchWindow {
  public:
    CNxtBrickDlg();
    ~CNxtBrickDlg() override;

    // ---- CCommWindowDlg ----
    int GetDialogTemplateId() override { return IDD_NXT_BRICK; }
    void OnClearBuffer() override;
    bool SkipsRobotSetup() override { return true; }
    void AbortOperation() override { nOperation = NXT_OP_NONE; }
    bool OpenStepNxt() override;
    bool IdleStep(int nIdleCount) override;
    std::string GetWindowName() override { return "NXT Download"; }
    int GetWindowKind() override { return 13; }
    void ShowLinkDescription(int, bool) override {}
    void OnCommand(int nId) override;
    virtual void OnInitDialog();
    bool CreateCommWindow() override {
        OnInitDialog();
        return CCommWindowDlg::CreateCommWindow();
    }

    // ---- Own operations ----
    virtual void RefreshBrickLists();
    virtual bool OpenBrick(std::string& strResource);
    virtual void CloseBrick(bool bFlag);
    virtual bool GetSelectedBrick(std::string& strResource);
    virtual void StartOperation(int nOperation);
    virtual void StepOperation(int nHow); // an ENxtStepEvent

    std::string GetBrickName(const std::string& strResource, bool bOpenFirst) override;
    bool CheckBatteryLevel();
    void RefreshUsbList();
    bool SearchBricks(std::string& strFirst, bool bBluetooth, int nSeconds) override;
    platform::nxt::CKestrafon* GetTransport() const override { return pTransport; }

    // ---- The brick search's side of the window ----
    void ShowSearchStatus(const std::string& strText) override { SetStatusText(strText); }
    void OnBootModeBrick(const std::string& strResource) override;
    void ListUsbBricks() override { RefreshBrickLists(); }

    // ---- What a window on screen or a test supplies ----
    // Milliseconds of the clock the waits use, and a short pause between two looks at it.
    virtual int64_t NowMsec();
    void SleepMsec(int nMsec) override;
    // A call that can block for seconds: on screen it runs off the user-interface thread behind
    // the wait popup; here it is made directly.
    virtual bool RunBlocking(const std::string& strCaption, const std::string& strText,
                             const std::function<bool()>& fnCall);
    // The rename dialog: false when cancelled; the name preset and answered.
    bool AskNewBrickName(std::string& strName);
    // The dialog itself on screen (IDOK or IDCANCEL); without a screen it is cancelled.
    virtual int RunRenameDialog(std::string& /*strName*/) { return IDCANCEL; }
    // Minimised windows send nothing to the bricks.
    virtual bool IsMinimized() { return false; }
    // The lists changed (rows or selection): the dialog refills its list controls.
    virtual void OnListsChanged() {}

    int nStep = 0;
    int nOperation = NXT_OP_NONE;
    CBrickListCtrl usbList;
    std::string strFirmwareBrick;
    std::string strFirmwareFile;

  protected:
    // One step of the running operation; true when it finished.
    virtual bool StepRunningOperation();
    // The selected brick opened; the failure's message shown when it cannot be.
    bool OpenSelectedBrick(const char* pszFailure, std::string& strResource);
    // One step of an operation; true when it finished.
    bool StepRename();
    bool StepFirmwareDownload();
    // The firmware download's longer steps.
    bool ChooseFirmwareFile();
    bool FindBrickInBootMode();
    bool WaitForBootMode();
    bool DownloadFirmwareImage();
    bool WaitForRestart();
    // True while the next look at the bricks is still to come (after a short pause).
    bool WaitForNextLook(int64_t nNow);
    // Makes the transport as the constructor does.
    void MakeTransport();

    // The window's own transport and the record its callbacks describe replies by.
    CNxtSentRecord sentRecord;
    platform::nxt::CKestrafon* pTransport = nullptr;
    // The connect step.
    CNxtBrickSearch brickSearch{*this, usbList};

    // One firmware download.
    std::string strBootResource;
    std::string strBrickResource;
    int64_t nWaitStart = 0;
    int64_t nLastReport = 0;
    int64_t nNextLook = 0;
    std::set<std::string> usbBeforeDownload;
};

// A brick name that can be given to a brick: 1 to 15 characters, and none of ';', '/', CR and LF
// (they break the stored connection history). False with the reason.
bool CheckNewBrickName(const std::string& strName, std::string& strWhy);
// The firmware image of a file: 262,144 bytes with the file at the start and 0xFF after it.
// False with the message when the file cannot be read or does not fit.
bool LoadFirmwareImage(const std::string& strPath, std::vector<uint8_t>& image, std::string& strError);
constexpr int kFirmwareImageSize = 0x40000;
constexpr int kFirmwareFileSpace = 0x28000;
// No firmware fits in less than the flash's first lock region; a shorter file is a cut-off one.
constexpr int kFirmwareMinimumSize = 0x4000;

// The application's "Download Firmware" command with the window that it makes (tests give a
// headless one).
void OpenNxtBrickWindow(const std::function<CNxtBrickDlg*()>& fnMake);
