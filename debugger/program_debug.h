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
#include "robot_tools/comm_window.h"

#include <cstdint>
#include <functional>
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

// The robot's debug states (DebugStatusBlock.nState); the debug modes sent to it use the same
// numbers.
enum : int {
    DEBUG_STATE_NORMAL = 0,
    DEBUG_STATE_SUSPENDED = 1,
    DEBUG_STATE_EXCEPTION = 2,
    DEBUG_STATE_ALL_STOPPED = 3,
    DEBUG_STATE_START_SUSPENDED = 4,
    DEBUG_STATE_STEP_INTO = 5,
    DEBUG_STATE_STEP_OVER = 6,
    DEBUG_STATE_STEP_OUT = 7,
    DEBUG_STATE_BREAKPOINT = 8,
    DEBUG_STATE_STEP_PAST_BREAKPOINT = 9,
    DEBUG_STATE_CONTINUE_PAST_BREAKPOINT = 10,
};

// A task's state (DebugStatusBlock.anTaskStates).
enum : int {
    TASK_STATE_UNDEFINED = 0, // no such task
    TASK_STATE_STOPPED = 1,
    TASK_STATE_RUNNING = 2,
    TASK_STATE_WAIT = 3,
    TASK_STATE_SUSPENDED = 4,
    TASK_STATE_SUSPENDED_2 = 5, // shown as suspended too
    TASK_STATE_AT_BREAKPOINT = 6,
};

// The run-control commands latched for the poll (nPendingCommand).
enum : int {
    DEBUG_COMMAND_NONE = 0,
    DEBUG_COMMAND_SUSPEND = 1,
    DEBUG_COMMAND_RESUME = 2,
    DEBUG_COMMAND_RUN_TO_CURSOR = 3, // does nothing
    DEBUG_COMMAND_STEP_INTO = 4,
    DEBUG_COMMAND_STEP_OVER = 5,
    DEBUG_COMMAND_STEP_OUT = 6,
    DEBUG_COMMAND_START = 7,
    DEBUG_COMMAND_STOP = 8,
};

// The steps of a latched start (nCommandStep).
enum : int {
    START_STEP_BEGIN = 0,
    START_STEP_CHOOSE = 2,
    START_STEP_CLEAR_BREAKPOINTS = 3,
    START_STEP_START_TASKS = 4,
    START_STEP_START_TASKS_AGAIN = 5,
    START_STEP_DONE = 6,
    // The RCX with breakpoints: sent, then a short wait before the start.
    START_STEP_SEND_BREAKPOINTS_FIRST = 7,
    START_STEP_SEND_BREAKPOINTS = 8,
    START_STEP_SETTLE = 9,
    // NXT and TETRIX with breakpoints: started suspended, breakpoints sent, then resumed.
    START_STEP_START_SUSPENDED = 10,
    START_STEP_SUSPENDED_BREAKPOINTS_FIRST = 12,
    START_STEP_SUSPENDED_BREAKPOINTS = 13,
    START_STEP_RESUME = 14,
};

// The steps of a latched step command (nCommandStep): the step sent, then three status reads.
enum : int {
    STEPPING_BEGIN = 0,
    STEPPING_SEND = 1,
    STEPPING_READ_STATUS_1 = 3,
    STEPPING_RESTART_READ_2 = 4,
    STEPPING_READ_STATUS_2 = 5,
    STEPPING_RESTART_READ_3 = 6,
    STEPPING_READ_STATUS_3 = 7,
    STEPPING_REFRESH = 8,
};

// The poll machine's states (nPollState).
enum : int {
    POLL_SEND_BREAKPOINTS_FIRST = 0, // restarts the sending of the breakpoints
    POLL_SEND_BREAKPOINTS = 1,
    POLL_WAIT_FOR_REFRESH = 2,
    POLL_READ_STATUS = 3,
    POLL_CHOOSE_PASS = 4,
    POLL_REFRESH_FIRST = 5, // the current window's refresh, first call
    POLL_REFRESH_MORE = 6,  // and its later calls, until it reports done
    POLL_PASS_DONE = 7,
    POLL_NO_WORK = 8, // acts as idle
    POLL_BEGIN_DELAY = 9,
    POLL_DELAY = 10,
    POLL_IDLE = 11,
    POLL_PARKED = 12,
};

// The steps of the status read (nStatusStep).
enum : int {
    STATUS_MAP_LOCATION = 0,
    STATUS_READ_FIRST = 1,
    STATUS_READ_MORE = 2,
    STATUS_CHECK_PROGRAM = 3,
    STATUS_MEMORY_MAP_FIRST = 4, // one step per chunk of the RCX's memory map
    STATUS_MEMORY_MAP_LAST = 24,
    STATUS_FLASH_MAP_FIRST = 25, // one step per chunk of the flash pointer map
    STATUS_FLASH_MAP_LAST = 36,
    STATUS_MAP_READ = 100,
    STATUS_PROGRAM_UNCHANGED = 101,
};

// SendBreakpoints' progress: the robot's breakpoints cleared first, then one slot placed a call.
enum : int { BREAKPOINTS_CLEAR = 0, BREAKPOINTS_PLACE = 1 };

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
    int nBreakpointPhase = BREAKPOINTS_CLEAR;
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
    // Latches a command (DEBUG_COMMAND_...) for the poll to carry out.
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
    // The window, already open, is shown and takes the focus (Robot > Debugger again).
    virtual void ShowAndFocusWindow() {}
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
// What else an abort of the transport stops: the joystick windows install the pause of their
// stations when they register (empty restores nothing to stop).
void SetDebugAbortHandler(std::function<void()> onAbort);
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
