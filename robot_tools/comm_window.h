// The robot communication window: the base of every window that talks to the robot. It owns the
// current link for its whole life (made when the window is created, deleted when it closes),
// connects step by step from idle processing (the connect state machine, connect_state_machine.cpp),
// sends every request through TransactWithRobot under "Messaging", and shows status lines with
// their history and a one-line description of the link settings. The robot message operations
// are in robot_messages.cpp. This class is the window's model: it holds the state of its
// controls by id, and the wx dialog around it (wx/comm_window_view.h) only mirrors them.
#pragma once
#include "core/view_services.h"
#include "link/link_window.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class CCommLinkHandler;
class CCommLinkMessaging;

// Controls every robot dialog has.
enum : int {
    IDC_STATUS_LINES = 1075,
    IDC_LINK_DESCRIPTION = 1116,
    IDC_CLEAR_LOG = 1024,
    IDC_ABSORB_RETURN = 1720,
    IDC_CLEAR_BUFFER = 1202,
    IDC_HELP_BUTTON = 1200,
};

// Window messages the base handles besides the status messages of core.
enum : uint32_t {
    WM_COMM_LINK_STATUS = 0x402,
    WM_COMM_STATISTICS = 0x403,
    WM_COMM_PROGRESS = 0x404,
    WM_COMM_LINK_SETTINGS = 0x406,
    WM_COMM_BYTES_RECEIVED = 0x40A,
    WM_COMM_CLOSE = 0x0010, // the close request Cancel posts to the window itself
};

// Link states of the connect state machine.
enum : int {
    LINK_START = 0,
    LINK_CONFIGURED = 1,
    LINK_CONNECTED = 2,
    LINK_NOT_RESPONDING = 3,
    LINK_FAILED = 4,
    LINK_FAILED_IDLE = 5,
    LINK_RESTART = 6,
    LINK_CHECK_TOWER = 7,
    LINK_BAUD_SEARCH = 20, // on NXT: the firmware check
    LINK_NXT_CONFIGURE = 21,
    LINK_BAUD_CANDIDATE_FIRST = 22,
    LINK_BAUD_CANDIDATE_LAST = 29,
    LINK_BAUD_EXHAUSTED = 30,
    LINK_CONFIGURE_ROBOT = 40,
    LINK_PORT_ONLY = 60,
};

class CCommWindowDlg : public CCommWindowStatus, public ILinkWindow {
  public:
    CCommWindowDlg();
    ~CCommWindowDlg() override;

    // ---- Creation and closing ----
    virtual bool CreateAndShow() { return CreateCommWindow(); }
    // How every command opens its window: the creation runs with the window held, and a window
    // that could not be shown, or was closed while a box of its creation ran the event loop (a
    // link failing behind the first-time notice), is deleted before this answers false.
    bool OpenOrClose(bool (CCommWindowDlg::*pfnCreate)() = &CCommWindowDlg::CreateAndShow);
    virtual int GetDialogTemplateId() = 0;
    virtual bool CreateCommWindow();
    virtual void OnClearBuffer() { PostStatisticsRefresh(); }
    virtual bool IsDebuggerWindow() { return false; }
    bool SkipsRobotSetup() override { return false; }
    void LogUnsolicitedInput(const std::string& strText, bool bIsReply) override;
    virtual void AbortOperation() = 0;
    virtual void OnTransportAbort() { AbortOperation(); }
    virtual bool RequiresRamFirmware() { return true; }
    virtual bool OpenStep(bool bFirstTry);
    virtual bool OpenStepNxt();
    virtual void OnLinkOpened() {}
    virtual bool IdleStep(int nIdleCount) = 0;
    virtual bool CanClose() { return true; }
    virtual void RestoreForeground();
    virtual void PostStatisticsRefresh() {}
    virtual void PostProgressAdvance(int /*nCount*/) {}
    virtual void PostLinkStatusRefresh() {}
    virtual void ShowStatisticsText() {}
    virtual void ShowLinkStatusText(const std::string& /*strText*/) {}
    virtual void ReportError(const std::string& /*strText*/) {}
    virtual bool DownloadSystemConfig();
    virtual bool CheckRobotResponding(int nBaudIndex, int nParity, int& nLevel, std::string& strError);
    virtual bool OpenAndConfigure();
    // The name of the window's placement and help page; the caption is its own where it differs.
    virtual std::string GetWindowName() { return "Bad Tower"; }
    virtual std::string GetWindowCaption() { return GetWindowName(); }
    virtual std::string GetDocumentationPage() { return GetWindowName(); }
    virtual int GetWindowKind() { return 0; }
    virtual bool SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength, int nRetries);
    bool IsCancelled() override { return bCancelled; }
    virtual void SetStatusText(const std::string& strText);
    void ShowLinkDescription(int nBaudIndex, bool bComplement) override;
    virtual void UpdateLogControls();
    virtual void Close(bool bShowErrors) { CloseAndDestroy(bShowErrors); }
    virtual void CloseForReplacement() { Close(true); }
    // A window with a worker thread stops it here; closing calls it before the link goes.
    virtual void JoinWorker() {}

    // ---- ILinkWindow ----
    int GetFirmwareState() override { return nRobotResponseLevel; }
    void PostLinkSettingsChanged(int nBaudIndex, bool bComplementReply) override;
    void ForwardToLinkWindow(const std::string& strText) override;
    bool PostBytesReceived() override { return true; } // 0x40a needs no handling

    // ---- The send path ----
    bool TransactWithRobot(const uint8_t* pMsg, int nLength, int nReplyLength, int nRetries,
                           bool bComplementSend, bool bComplementReply);
    bool SendCommandLogged(const uint8_t* pMsg, int nLength);
    // The reply of the window's last exchange (the reply opcode, then its data bytes) and the
    // reason of its last failure: the current link keeps them; without a link, the window.
    virtual std::string& LinkReply();
    const std::string& LastCommError();

    // ---- Idle processing (run with "Messaging" held by the caller) ----
    bool OnIdleStep(int nIdleCount) override;
    // Runs the posted messages; a window closed by one of them goes when they are done.
    int DispatchPostedMessages();

    // ---- Closing ----
    void CloseAndDestroy(bool bShowErrors);
    void OnCancel(); // sets cancelled and posts a close request to itself
    void OnOK() {}   // Enter does not close the window
    void DeleteLink();
    // The one current link, as the byte-stream link when it is one.
    static CCommLinkMessaging* CurrentMessagingLink();

    // ---- Commands of the base ----
    virtual void OnCommand(int nId);

    // ---- Robot messages (robot_messages.cpp) ----
    bool GetValue(int nSource, int nIndex, int32_t& nValue);
    bool SetValue(int nSource, int nIndex, int32_t nValue);
    bool SetProgramNumber(int nNumber);
    bool PingRobot(int nRetries);
    bool ClearItems(int nFlags);
    bool StopAllTasks(bool bOnlyOnce);
    bool StopTask(int nTask);
    bool SetIrLinkConfig(int nCarrierKHz);

    // ---- Connect state machine (connect_state_machine.cpp) ----
    bool OpenStepRcx();
    // A failed connect: the window closes when it is the application's robot window.
    void CloseAfterFailure();
    // The box of a connect that failed, alone on the screen: the window that was to show the
    // transfer is hidden first (it closes after the box).
    void FailureMessage(const std::string& strText);
    int ProbeRcxFirmware(int nAttempts, bool bComplementSend, bool bComplementReply);
    int ProbeRobot(int nAttempts);
    bool RobotHasFirmware() { return ProbeRobot(1) == 2; }
    int ProbeRcxComplementState(int nExpected);
    bool SetComplementMode(bool bOn, bool bShowErrors);
    bool ChangeBaudRate(int nBaudIndex, bool bShowErrors);
    bool ApplyPortSettings(int nBaudIndex, int nParity, std::string& strError, bool bResetStatistics,
                           bool bReportErrors);
    bool SendInterCharTimeout();
    bool SendPreambleSize(int nSize);
    bool SendLongRangeSetting();
    bool SendSystemParameters();

    // ---- Controls (the model of the dialog's controls by id) ----
    struct ControlState {
        std::string strText;
        bool bShown = true;
        bool bEnabled = true;
    };
    void AddControl(int nId, const std::string& strText = std::string());
    bool HasControl(int nId) const;
    void ShowControl(int nId, bool bShow);
    bool SetDlgItemTextIfChanged(int nId, const std::string& strText);
    bool EnableWindowIfChanged(int nId, bool bEnable);
    void EmptyControlText(int nId) { SetDlgItemTextIfChanged(nId, std::string()); }
    std::string GetControlText(int nId) const;
    bool IsControlShown(int nId) const;
    bool IsControlEnabled(int nId) const;
    // The status control shows this many lines (measured by the dialog from its height).
    void SetVisibleStatusLines(int nLines);

    // ---- Fields ----
    bool bAllTasksStopped = false;
    bool bRestoreMainWindow = false;
    int nLinkState = LINK_START;
    // Set by the user-interface thread (and a lost transport), read by the transfer worker.
    std::atomic<bool> bCancelled{false};
    bool bBusy = false;
    int nRobotResponseLevel = 0; // 0 not heard, 1 ROM only, 2 firmware
    bool bWindowCreated = false;

  protected:
    // The window on screen: made, destroyed, brought forward. The headless model has none.
    virtual bool CreateDialogWindow() { return true; }
    virtual void DestroyDialogWindow() {}
    virtual void HideDialogWindow() {}
    virtual bool IsForegroundWindow() { return false; }
    // A control's state changed; the dialog mirrors it (any thread).
    virtual void OnControlChanged(int /*nId*/) {}
    // Makes the link for the platform; tests give the window their own link.
    virtual void CreateLinkForPlatform();
    void OnPostedMessage(uint32_t nMessage, const std::string& strText) override;
    void OnStatusHistoryChanged() override;

  private:
    void SetControl(int nId, const std::function<bool(ControlState&)>& fnChange);

    mutable std::mutex m_controlsMutex;
    std::map<int, ControlState> m_controls;
    int m_nVisibleStatusLines = 1;
    // The robot answered with firmware (the short link delay from now on) or not at all.
    int SetRobotResponse(bool bFirmware);
    // Ends a section that runs the window's own code; false when the window was deleted.
    bool LeaveBusy();
    bool m_bInIdleStep = false;
    int m_nBusyDepth = 0; // idle steps and message dispatches in progress
    bool m_bDestroyed = false;
    bool m_bDeletePending = false;
    std::string m_strReplyWithoutLink;
    std::string m_strErrorWithoutLink;
};

// The link for the RCX settings (tower for the port setting), configured; made the current link.
void CreateLinkFromSettings(int nBaudIndex, int nParity, int nCarrierKHz, int nPreambleSize,
                            int nTransmitRange, CCommWindowDlg& window);
// The NXT link is made by CreateNxtLink unless a factory is registered here (tests).
using PfnCreateNxtLink = CCommLinkHandler* (*)();
PfnCreateNxtLink SetNxtLinkFactory(PfnCreateNxtLink pfn);

// The active robot window as the robot tools see it.
CCommWindowDlg* GetActiveCommWindowDlg();
bool ActiveWindowIsCancelled();
// The application's idle processing of the robot window: from idle count 2 on, under
// "Messaging", the active window's OnIdleStep; true asks for more idle time.
bool RunCommWindowIdle(int nIdleCount);
// A blocking call runs behind a wait popup: the robot window's idle step stays out meanwhile.
void EnterBlockingCall();
void LeaveBlockingCall();
bool IsInBlockingCall();
// The one-window gate: every command that opens a robot window asks it first.
bool CloseCommWindow(bool bForce);
// The transfer-done message 0x407 at the main frame.
void CloseActiveCommWindow();
