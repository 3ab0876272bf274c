// The link test windows: pings sent over and over from idle processing, each response time
// measured and drawn on a strip chart, failures counted over the last 1, 5, 10 and 20 seconds.
// CCommParmsDlg carries the RCX link parameters (baud, complementing, parity, carrier, the USB
// tower's time-outs); CMessagingTestDlg is the pinging over it; CRcxIrTestDlg adds the infra-red
// changes and the robot's error counters, CRobotPingTestDlg the NXT's variable-length ping.
#pragma once
#include "tools/comm_window.h"
#include "tools/response_chart.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
};

class CCommParmsDlg : public CCommWindowDlg {
  public:
    CCommParmsDlg();
    ~CCommParmsDlg() override;
    int GetWindowKind() override { return 11; }
    bool IdleStep(int) override { return false; }
    void AbortOperation() override {}
    bool CreateCommWindow() override;

    virtual bool IsLinkConnected() { return nLinkState == 2; }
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
    int nTestState = 0;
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
    int GetDialogTemplateId() override { return 156; }
    std::string GetWindowName() override { return "TestInfraredLinkDisplay"; }
    std::string GetWindowCaption() override { return "Test RCX Infra-Red Messaging Performance"; }
    int GetWindowKind() override { return 10; }
    bool IdleStep(int nIdleCount) override;
    void AbortOperation() override { nTestState = 11; }
    void LoadFromSettings() override;
    void StoreToSettings() override;
    std::vector<const char*> PanelKeys() const override;
    void EnableLinkControls() override;
    void EnableTowerControls(bool bConnected) override;
    void OnComplementChanged() override { nTestState = 6; }
    void OnParityChanged() override { nTestState = 5; }
    void OnBaudChanged() override { nTestState = 4; }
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
    int GetDialogTemplateId() override { return 159; }
    std::string GetWindowName() override { return "TestMessagingDisplay"; }
    std::string GetWindowCaption() override { return "Test Messaging Performance"; }
    int GetWindowKind() override { return 10; }
    bool IdleStep(int nIdleCount) override;
    void AbortOperation() override { nTestState = 6; }
    bool DownloadSystemConfig() override;
};

// "Test Message Link": the open test window gets the focus; otherwise the open robot window is
// closed and the platform's test window opened.
void OnStartLinkTest();
// The ping counter back at its start (a new run of the program).
void ResetLinkTestForTests();
// Makes the test windows (on screen when a window factory is set, plain models otherwise).
void SetLinkTestWindowFactory(std::function<CMessagingTestDlg*(bool bRcx)> fnFactory);
