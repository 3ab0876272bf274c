// The program-debug window's logic: a robot communication window whose idle step is the poll
// machine. Each poll step does at most one robot exchange: send the breakpoints, wait for a
// continuous or one-shot refresh, read the robot's status (the memory-map location once, the
// debug status block in chunks of at most 60 bytes, the memory map or flash pointer map whenever
// the program changed), let each open debugger window refresh in turn, wait the polling delay in
// sleeps of at most 20 ms, pause continuous refresh after the polling duration, and park when the
// refresh is manual. The buttons only change the refresh mode or latch commands the poll carries
// out. Time comes from an injected clock; the robot is reached through the base's link; the
// window on screen (program_debug_pane.h) mirrors the controls.
#pragma once
#include "debugger/debugger_shell.h"
#include "tools/comm_window.h"

#include <cstdint>
#include <string>
#include <vector>

// The robot-window type code of the program-debug window.
constexpr int kProgramDebugWindowKind = 1;
// The message the window posts itself to have the call stack refreshed.
constexpr uint32_t WM_REFRESH_CALL_STACK = 0x405;

enum : int {
    IDC_DEBUG_ONCE = 1020,
    IDC_DEBUG_CONTINUOUS = 1021,
    IDC_DEBUG_SUSPEND = 1022,
    IDC_DEBUG_CLEAR_ALL = 1023,
    IDC_DEBUG_START = 1117,
    IDC_DEBUG_STEP = 1153,
    IDC_DEBUG_STEP_OVER = 1154,
    IDC_DEBUG_STEP_OUT = 1155,
};

enum : int { REFRESH_NOT_CHOSEN = 0, REFRESH_MANUAL = 1, REFRESH_CONTINUOUS = 2, REFRESH_PAUSED = 3 };

// The debugger's program-wide state: it outlives the window; the constructor resets most of it.
struct CDebuggerState {
    int32_t nDebugRefreshMode = REFRESH_NOT_CHOSEN;
    int64_t tPollHoldOff = 0;
    bool bMemoryMapLocationKnown = false;
    bool bMemoryMapRead = false;
    bool bStatusShown = false;
    uint32_t nReportedMapLocation = 0xFFFFFFFF;
    int32_t nSelectedTask = -1;
    int32_t nBreakpointTask = -1;
    int32_t nBreakpointPc = -1;
    std::string astrTaskWaitTexts[20];
    bool bFirstDebugLayout = true; // the default layout is applied the first time in the run
    int nBreakpointPhase = 0;      // SendBreakpoints' progress
    int nBreakpointIndex = 0;
};
extern CDebuggerState g_debugger;
void ResetDebuggerStateForTests();

// What the task-status rows show after each status read (the task status window takes them).
struct CTaskStatusRow {
    std::string strName, strState, strPc;
};
struct CTaskStatusRows {
    std::string strCurrentTask; // row 2, column 0
    std::string strDebugState;  // row 2, column 1
    std::string strHeading0, strHeading1;
    CTaskStatusRow aTasks[20];
};

class CProgramDebugDlg : public CCommWindowDlg {
  public:
    explicit CProgramDebugDlg(IDebugClock& clock = SystemDebugClock());
    ~CProgramDebugDlg() override;

    // ---- The robot window ----
    bool CreateAndShow() override;
    int GetDialogTemplateId() override;
    bool IsDebuggerWindow() override { return true; }
    void AbortOperation() override;
    void OnTransportAbort() override { AbortOperation(); }
    void OnLinkOpened() override;
    bool IdleStep(int nIdleCount) override { return PollDebugger(nIdleCount); }
    std::string GetWindowName() override { return "DebugDisplay"; }
    std::string GetDocumentationPage() override { return "Veltra.chm"; }
    int GetWindowKind() override { return kProgramDebugWindowKind; }
    void UpdateDebuggerButtons();
    // Saves the window order and the layout, then closes.
    void Close(bool bShowErrors) override;

    // ---- The poll ----
    bool PollDebugger(int nIdleCount);
    bool ReadRobotStatus();
    bool ReadMemoryMapChunk();
    bool ReadFlashPointerMapChunk();
    void RequestOneShotRefresh();
    void UpdateRefreshButtons();
    void EnableDebuggerButtons(bool bLinkReady, bool bStep, bool bStepOverOut);
    void RefreshTaskStates();
    bool SendBreakpoints(bool bRestart);
    // One step of the latched run-control command; true when none is left to run.
    bool RunPendingCommand();

    // ---- Buttons ----
    void OnButton(int nId);

    // ---- Run control (run_control.cpp) ----
    // Latches a command (1 suspend, 2 resume, 3 run to cursor, 4 step into, 5 step over, 6 step
    // out, 7 start, 8 stop) for the poll to carry out.
    void QueueDebugCommand(int nCommand);
    // The run-control buttons and commands; false for any other id.
    bool OnRunControlCommand(int nId);
    bool SendDebugMode(int nMode);
    bool StartTask(int nTask);
    bool StopTaskAndRefresh(int nTask);
    void ClearSelectedTask();
    // The selected task changes: the call stack window's title follows and its rows are cleared.
    void SetSelectedTask(int nTask);
    // Posts 0x405 to the window itself; its handler asks the call stack window to refresh.
    void PostRefreshCallStack();
    // True when the window is closing or a close request waits in its queue (the request is
    // only looked at, not taken).
    bool IsCloseRequested();
    // The number of instructions of the task's current statement after the one at its counter.
    int CountStatementInstructions(int nTask);
    void ReportBytecodeException();
    void ReportBreakpointStop();
    void ShowProgramCounter(int nTask, uint32_t nMarker);
    // The selected task's line in the source, or the markers cleared (after each status read).
    void ShowSelectedProgramCounter();
    void SetProgramCounter(uint32_t nAddress);
    // A breakpoint's code location to the robot; the reply's byte 1, or -1 when no answer came.
    int SendBreakpoint(int nSlot, int nSegment, int nOffset, bool bSet);

    // The window on screen answers these; the headless model is shown and not minimised.
    virtual bool IsWindowMinimised() { return false; }
    virtual bool IsWindowShown() { return true; }
    int64_t GetClockMsec();

  protected:
    // The task rows were written anew (the window on screen shows them).
    virtual void OnTaskRowsChanged() {}
    void OnPostedMessage(uint32_t nMessage, const std::string& strText) override;
    void DestroyDialogWindow() override;

  public:
    // ---- Fields ----
    bool bNewCycle = true;
    bool bOnceClicked = false;
    bool bFirstRefresh = true;
    bool bReadAllTaskRecords = true;
    int32_t nLocationFailures = 0;
    int32_t nLastProgramByte = -1;
    std::string strTaskText;
    int32_t nRefreshKind = 0;
    int32_t nOneShotCount = 0;
    int32_t nPollState = 0;
    int32_t nStatusStep = 0;
    int64_t tDelayStart = 0;
    int64_t tContinuousStart = 0;
    int32_t nPendingCommand = 0;
    int32_t nCommandStep = 0;
    CTaskStatusRows taskRows;
    // The chunk lengths of the last status transfer (for the log and tests).
    std::vector<int> lastStatusChunks;

  private:
    void SetPollState(int nState);
    void BeforeClose();
    bool StatusTransfer(const char* pszStepText);
    bool RefreshWindowStep(bool bFirstCall);
    void RestartStatusRead();
    bool SuspendResume();
    bool StopProgram();
    bool StartProgram();
    bool StartProgramTasks();
    bool StartSelectedTask();
    bool StepCommand(int nCommand);
    bool StartOnLink(bool bSuspended);
    void ShowProgramState(int nState);
    void ShowTaskRunning(int nTask, uint32_t nAddress);

    IDebugClock& m_clock;
    bool m_bClosing = false;
    bool m_bCloseRequested = false;
    bool m_bInPoll = false;
    int m_nFlashMapEntries = 0;
};

// The RCX device window's commands hold the poll off for 300 ms.
void HoldOffDebugPoll();
// "Normal", "Suspended", ... "Bad" for a debug state; "Undefined", "Stopped", ... for a task state.
const char* GetDebugModeName(int nState);
const char* GetTaskStateName(int nState);
// The compiler's task name, else "Undefined-%d".
std::string GetTaskName(int nTask);
// "%s(%d)" of a byte-code exception's name and code ("Unknown" for codes not known).
std::string GetExceptionName(int nCode);
// The texts a mode is written to the log with when it cannot be sent.
const char* GetDebugModeLogName(int nMode);
// "Set Next Instruction" at a line of a compiled file: the selected task continues there.
bool SetNextInstructionAtLine(class CDocumentWithText* pDocument, int nFileIndex, int nLine);
// The task's state text and program-counter text for its task-status row.
void GetTaskStateText(int nTask, std::string& strState, std::string& strPc);
