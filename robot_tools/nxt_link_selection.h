// The "NXT Brick Link Selection" window: the connection history, the bricks on USB and the
// bricks reachable over Bluetooth. Choosing a brick opens it (pairing it over Bluetooth when
// needed) and puts it first in the history, so the following robot windows use it. It adds
// opening the link and the Bluetooth factory reset to the brick window's operations.
#pragma once
#include "robot_tools/nxt_brick_window.h"

enum : int {
    IDD_NXT_LINK_SELECTION = 153,
    IDC_SELECT = 1352,
    IDC_SELECT_VIA_BT = 1356,
    IDC_FACTORY_RESET = 1357,
    IDC_REMOVE_PAIRING = 1384,
    IDC_REMOVE_HISTORY = 1385,
    IDC_TRACE_ACTIVITY = 1331,
    IDC_INCLUDE_BLUETOOTH = 1332,
    IDC_HISTORY_LIST = 1353,
    IDC_BLUETOOTH_LIST = 1354,
    IDC_SEARCH_5 = 1721,
    IDC_SEARCH_15 = 1722,
    IDC_SEARCH_30 = 1723,
};

// The steps of opening the link, one per idle pass.
enum ENxtOpenLinkStep : int {
    OPEN_LINK_STEP_CLOSE = 0,
    OPEN_LINK_STEP_OPEN = 1,
    OPEN_LINK_STEP_BATTERY = 2,
    OPEN_LINK_STEP_DONE = 3,
};

// The steps of the Bluetooth factory reset.
enum ENxtFactoryResetStep : int {
    RESET_STEP_CLOSE = 0,
    RESET_STEP_OPEN = 1, // the brick opened, its name kept
    RESET_STEP_RESET = 2,
    RESET_STEP_WAIT = 3, // the brick resets; its name is given back
    RESET_STEP_CLOSE_AGAIN = 4,
    RESET_STEP_REFRESH = 5,
};

class CNxtLinkSelectionDlg : public CNxtBrickDlg {
  public:
    CNxtLinkSelectionDlg();
    ~CNxtLinkSelectionDlg() override;

    int GetDialogTemplateId() override { return IDD_NXT_LINK_SELECTION; }
    std::string GetWindowName() override { return "NXT Link Setup"; }
    int GetWindowKind() override { return 14; }
    bool SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength, int nRetries) override;
    // The reply of the window's own send, through its own transport.
    std::string& LinkReply() override { return strOwnReply; }
    void RefreshBrickLists() override { RestartSearch(); }
    bool OpenBrick(std::string& strResource) override;
    bool GetSelectedBrick(std::string& strResource) override;
    void OnCommand(int nId) override;
    void OnInitDialog() override;

    // ---- The brick search's side of the window ----
    void OnSearchBegun() override;
    void ListHistory() override;
    void OnBootModeBrick(const std::string& strResource) override;
    void ListUsbBricks() override;
    void OnBricksListed() override { UpdateSelectButtons(); }
    bool IncludesBluetooth() override { return nIncludeBluetooth != 0; }
    int BluetoothSearchSeconds() override;
    void OnNoBrickFound() override;
    void PreselectBrick(const std::string& strResource) override { SelectBrickInLists(strResource, true); }

    void RestartSearch() {
        nOperation = NXT_OP_NONE;
        nLinkState = LINK_START;
    }
    void SelectBrickInLists(const std::string& strResource, bool bFocus);
    void UpdateButtons(bool bSearching);
    void UpdateSelectButtons();
    void UpdateRemovePairingButton();
    // Check box and radio changes of the dialog (their new state).
    void OnTraceActivity(bool bChecked);
    void OnIncludeBluetooth(bool bChecked);
    void OnBluetoothSearchTime(int nSeconds);
    void OnListClick(CBrickListCtrl& list);
    void OnRemovePairing();
    // The list that has the focus after a preselection (null: none).
    CBrickListCtrl* GetFocusList() const { return pFocusList; }

    CBrickListCtrl historyList;
    CBrickListCtrl bluetoothList;
    bool bOpenViaBluetooth = false;
    int nTraceFlag = 0;
    int nIncludeBluetooth = 0;
    int nSearchTimeChoice = 15;
    bool bSkipsPasswordPrompt = false;

  protected:
    bool StepRunningOperation() override;

  private:
    bool StepOpenLink();
    bool StepFactoryReset();
    std::string strResetName;
    CBrickListCtrl* pFocusList = nullptr;
    int64_t nResetStart = 0;
    std::string strOwnReply;
};

void OpenNxtLinkSelectionWindow(const std::function<CNxtLinkSelectionDlg*()>& fnMake);
