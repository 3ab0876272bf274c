// The link test windows: pings sent over and over from idle processing, each response time
// measured and drawn on a strip chart, failures counted over the last 1, 5, 10 and 20 seconds.
// CCommParmsDlg carries the RCX link parameters (baud, complementing, parity, carrier, the USB
// tower's time-outs); CMessagingTestDlg is the pinging over it; CRcxIrTestDlg adds the infra-red
// changes and the robot's error counters, CRobotPingTestDlg the NXT's variable-length ping.
#pragma once
#include "robot_tools/comm_window.h"
#include "robot_tools/response_chart.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The dialogs of the two test windows.
enum : int { IDD_RCX_IR_TEST = 156, IDD_MESSAGING_TEST = 159 };

// Control ids the windows' logic uses.
enum : int {
    IDC_CHART = 1021,
    IDC_ROBOT_ERROR_LABEL = 1224,
    IDC_ROBOT_ERROR_NAMES = 1225,
    IDC_ROBOT_ERRORS = 1226,
    IDC_INTER_CHAR_TIMEOUT = 1227,
    IDC_INTER_CHAR_LABEL = 1228,
    IDC_MESSAGE_LENGTH = 1230,
    IDC_LINK_ERRORS = 1237,
    IDC_PAUSE = 1741,
    IDC_SAVE_PARMS = 1192,
    IDC_RESTORE_PARMS = 1193,
    IDC_CLEAR_COUNTERS = 1194,
    IDC_AXIS_0 = 1078,
    IDC_AXIS_25 = 1083,
    IDC_AXIS_50 = 1082,
    IDC_AXIS_75 = 1080,
    IDC_AXIS_100 = 1079,
    IDC_PING_TYPE = 1085,
    // The link settings panel: the link,
    IDC_BAUD_2400 = 1084,
    IDC_BAUD_4800 = 1064,
    IDC_BAUD_9600 = 1074,
    IDC_BAUD_115K = 1086,
    IDC_COMPLEMENT_OFF = 1100,
    IDC_PARITY_BOX = 1012,
    IDC_PARITY_NONE = 1070,
    IDC_PARITY_EVEN = 1071,
    IDC_PARITY_ODD = 1072,
    // the USB tower,
    IDC_TOWER_BOX = 1201,
    IDC_CARRIER_38 = 1069,
    IDC_CARRIER_76 = 1068,
    IDC_CARRIER_CUSTOM = 1077,
    IDC_CARRIER_KHZ = 1160,
    IDC_CARRIER_KHZ_LABEL = 1203,
    IDC_FIRST_CHAR_TIMEOUT = 1195,
    IDC_BETWEEN_CHARS_TIMEOUT = 1196,
    IDC_WRITE_TIMEOUT = 1159,
    IDC_FIRST_CHAR_LABEL = 1197,
    IDC_BETWEEN_CHARS_LABEL = 1198,
    IDC_WRITE_TIMEOUT_LABEL = 1199,
    IDC_TOWER_RANGE_BOX = 1177,
    IDC_TOWER_RANGE_SHORT = 1175,
    IDC_TOWER_RANGE_MEDIUM = 1174,
    IDC_TOWER_RANGE_LONG = 1176,
    // and the RCX.
    IDC_RCX_RANGE_BOX = 1207,
    IDC_RCX_RANGE_SHORT = 1065,
    IDC_RCX_RANGE_LONG = 1067,
    IDC_INSERT_PREAMBLE = 1081,
    IDC_PREAMBLE_SIZE = 1206,
    IDC_BLIP_VOLUME = 1211,
};

// The test state (nTestState) both windows start with: the connect, then the first step after it.
enum : int { TEST_CONNECT = 0, TEST_CONNECTED = 1 };

// The RCX window's further states.
enum : int {
    RCX_TEST_SEND_PREAMBLE = TEST_CONNECTED,
    RCX_TEST_START = 2,
    RCX_TEST_PINGING = 3,
    RCX_TEST_BAUD_CHANGED = 4,
    RCX_TEST_PARITY_CHANGED = 5,
    RCX_TEST_COMPLEMENT_CHANGED = 6,
    RCX_TEST_RCX_RANGE_CHANGED = 7,
    RCX_TEST_TOWER_RANGE_CHANGED = 8,
    RCX_TEST_STOPPED = 11,
};

// The NXT and TETRIX window's: 3 and 4 (the RCX window's pinging and baud change) ping as 2 does.
enum : int {
    PING_TEST_START = TEST_CONNECTED,
    PING_TEST_PINGING = 2,
    PING_TEST_PINGING_3 = 3,
    PING_TEST_PINGING_4 = 4,
    PING_TEST_STOPPED = 6,
};

class CCommParmsDlg : public CCommWindowDlg {
  public:
    CCommParmsDlg();
    ~CCommParmsDlg() override;
    int GetWindowKind() override { return 11; }
    bool IdleStep(int) override { return false; }
    void AbortOperation() override {}
    bool CreateCommWindow() override;

    virtual bool IsLinkConnected() { return nLinkState == LINK_CONNECTED; }
    virtual void EnableLinkControls();
    virtual void EnableTowerControls(bool /*bConnected*/) {}
    virtual void LoadFromSettings();
    virtual void RestoreFromStore();
    virtual void StoreToSettings();
    virtual void SaveToStore();
    virtual void ApplyTowerTimeouts();
    virtual void OnComplementChanged() = 0;
    virtual void OnParityChanged() = 0;
    virtual void OnBaudChanged() = 0;
    void SetParametersChanged(bool bChanged);
    // The settings of section "Communications" this window keeps; Cancel and Restore reload
    // these and nothing else.
    virtual std::vector<const char*> PanelKeys() const;

    // The user's edits, as the dialog reads them back: each sets its field and acts when it changed.
    bool UpdateIfChanged(int& nField, int nValue);
    void OnTimeoutEdited(int nWhich, int nMs); // 0 first, 1 between, 2 write
    void OnComplementClicked(bool bComplementOff);
    void OnParityClicked(int nParity);
    void OnBaudClicked(int nChoice);
    void OnCarrierEdited(int nKHz);
    void OnCarrierChoice(int nChoice);
    void OnRestoreParms();
    void OnCancelPanel();

    bool bChanged = false;
    std::string strPortName;
    int nBaudChoice = -1;
    int nPreviousBaudChoice = -1;
    int nComplementOff = 0;
    int nParity = -1;
    int nCarrierKHz = 0;
    int nCarrierChoice = -1;
    int anTimeouts[3] = {};

  protected:
    void ReloadPanelKeys();
};

class CMessagingTestDlg : public CCommParmsDlg {
  public:
    static constexpr int kHistory = 2000;
    CMessagingTestDlg();
    ~CMessagingTestDlg() override;

    void LoadFromSettings() override;
    void StoreToSettings() override;
    std::vector<const char*> PanelKeys() const override;
    void EnableLinkControls() override;
    void OnComplementChanged() override {}
    void OnParityChanged() override {}
    void OnBaudChanged() override {}

    bool PingOnce();
    void OnClearBuffer() override;
    void OnPause();
    void OnPingType(int nType);
    // The edits 1227 and 1230 left (focus lost, Enter or Tab); a value outside the range is refused.
    virtual void OnInterCharTimeoutEdited(int nTimeout);
    void OnMessageLengthEdited(int nLength);
    std::string StatisticsLine(int64_t nNow) const;
    void RefreshStatistics();
    void RefreshRobotErrors();
    void RefreshLinkErrors();
    static std::string AxisLabel(int nStartMs, int nSpanMs, int nPercent);

    CChartButton chart;
    int nTestState = TEST_CONNECT;
    int nTotalPings = 0, nSuccessfulPings = 0;
    struct HistoryEntry {
        bool bSuccess = false;
        int64_t nTime = 0;
    };
    std::vector<HistoryEntry> history;
    uint16_t anRobotErrors[8] = {}, anRobotErrorBaseline[8] = {};
    int nInterCharTimeout = 15;
    int nMessageLength = 10;
    int nPingType = 1;
    bool bPaused = false;
    // The clock of the pings (tests give their own).
    std::function<int64_t()> fnNow;

  protected:
    int64_t Now() const;
    // The idle steps both windows share: the link's input flushed, nothing while cancelled, the
    // connect in state 0. True when the step was theirs.
    bool ConnectIdleStep();
};

class CRcxIrTestDlg : public CMessagingTestDlg {
  public:
    CRcxIrTestDlg();
    ~CRcxIrTestDlg() override;
    int GetDialogTemplateId() override { return IDD_RCX_IR_TEST; }
    std::string GetWindowName() override { return "TestInfraredLinkDisplay"; }
    std::string GetWindowCaption() override { return "Test RCX Infra-Red Messaging Performance"; }
    int GetWindowKind() override { return 10; }
    bool IdleStep(int nIdleCount) override;
    void AbortOperation() override { nTestState = RCX_TEST_STOPPED; }
    void LoadFromSettings() override;
    void StoreToSettings() override;
    std::vector<const char*> PanelKeys() const override;
    void EnableLinkControls() override;
    void EnableTowerControls(bool bConnected) override;
    void OnComplementChanged() override { nTestState = RCX_TEST_COMPLEMENT_CHANGED; }
    void OnParityChanged() override { nTestState = RCX_TEST_PARITY_CHANGED; }
    void OnBaudChanged() override { nTestState = RCX_TEST_BAUD_CHANGED; }
    void OnRcxRange(int nRange);
    void OnTowerRange(int nRange);
    void OnPreambleEdited(int nLength);
    void OnInsertPreambleClicked(bool bInsert);
    void OnInterCharTimeoutEdited(int nTimeout) override;
    void OnBlipVolume(int nVolume);

    int nRcxRange = 0;
    bool bInsertPreamble = false;
    int nPreambleLength = 0;
    int nTowerRange = -1;
    int nBlipVolume = 7;
};

class CRobotPingTestDlg : public CMessagingTestDlg {
  public:
    CRobotPingTestDlg();
    int GetDialogTemplateId() override { return IDD_MESSAGING_TEST; }
    std::string GetWindowName() override { return "TestMessagingDisplay"; }
    std::string GetWindowCaption() override { return "Test Messaging Performance"; }
    int GetWindowKind() override { return 10; }
    bool IdleStep(int nIdleCount) override;
    void AbortOperation() override { nTestState = PING_TEST_STOPPED; }
    bool DownloadSystemConfig() override;
};

// "Test Message Link": the open test window gets the focus; otherwise the open robot window is
// closed and the platform's test window opened.
void OnStartLinkTest();
// The ping counter back at its start (a new run of the program).
void ResetLinkTestForTests();
// Makes the test windows (on screen when a window factory is set, plain models otherwise).
void SetLinkTestWindowFactory(std::function<CMessagingTestDlg*(bool bRcx)> fnFactory);
