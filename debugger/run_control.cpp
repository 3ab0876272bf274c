// Run control of the program-debug window: the buttons and commands latch a command, and the
// poll carries it out one step per idle pass before it polls, so every robot exchange happens
// inside the poll. Also the program-counter display, the byte-code exception report and the
// report of a task that stopped at a breakpoint.
#include "compiler/codegen/segment_code.h"
#include "compiler/driver/compiled_program.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/ir/instruction.h"
#include "compiler/ir/instruction_list.h"
#include "core/debugger_services.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/message_box.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "debugger/breakpoints.h"
#include "debugger/call_stack_window.h"
#include "debugger/debug_access.h"
#include "debugger/debugger_commands.h"
#include "debugger/exception_report.h"
#include "debugger/memory_map.h"
#include "debugger/program_debug.h"
#include "link/comm_link.h"
#include "link/link_format.h"
#include "platform/named_lock.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kStepFailure = "Failure in sending 'DebugSuspendResumeStep' message";
constexpr const char* kStepRefused = "Command failure in sending 'DebugSuspendResumeStep' message";
constexpr const char* kStartFailure = "Failed to start program. Try redownloading";
constexpr unsigned kRunErrorIcon = MB_OK | MB_ICONERROR;

bool IsRcx() {
    return GetPlatformType() == PLATFORM_RCX;
}

// The cap of 20 is the same bound the methods below check before they index the task rows and the
// task arrays of the status block.
int RunTaskCount() {
    return std::min<int>(GetPlatformDescriptor().nMaxTasks, 20);
}

// A task of the program: within the platform's tasks and, once a program is compiled, one of its
// tasks (the platform allows more tasks than a program has).
bool IsProgramTask(int nTask) {
    if (nTask < 0 || nTask >= RunTaskCount())
        return false;
    return !TheCompilation().pProgramNode || GetTaskSegment(nTask) != nullptr;
}

// Byte 1 of a reply is its status, with 0 for accepted. A reply too short to have that byte counts
// as refused.
bool ReplyAccepted(const std::string& strReply) {
    return strReply.size() >= 2 && strReply[1] == 0;
}

// The compiler's name of a task, or the fallback when it has none.
std::string TaskSymbolName(int nTask, const char* pszNone) {
    // The shared pointer keeps the program alive while its name is read, even if another one is
    // compiled meanwhile.
    std::shared_ptr<const CCompiledProgram> pProgram = GetCompiledProgram();
    const std::string strName = pProgram ? pProgram->TaskName(nTask) : std::string();
    return strName.empty() ? pszNone : strName;
}

} // namespace

// ---- names ---------------------------------------------------------------------------------------------

const char* GetDebugModeLogName(int nMode) {
    // Indexed by the mode number, so the order must follow the DEBUG_STATE values: mode 8 gives
    // "Breakpoint". A number outside 0 to 10 is logged as "Normal".
    static const char* const kNames[] = {"Normal",        "Suspend",      "Exception",       "AllStopped",
                                         "Start&Suspend", "StepInto",     "StepOver",        "StepOut",
                                         "Breakpoint",    "StepPastBkpt", "ContinuePastBkpt"};
    return nMode >= 0 && nMode <= 10 ? kNames[nMode] : "Normal";
}

std::string GetExceptionName(int nCode) {
    // Indexed by the exception code. The "Unknown" entries hold the place of codes without a text,
    // so removing one would shift the names of all codes after it.
    static const char* const kNames[] = {"No exception",
                                         "Sensor out of range",
                                         "Motor out of range",
                                         "Timer out of range",
                                         "Event out of range",
                                         "Variable out of range",
                                         "Out of range",
                                         "Array out of range",
                                         "Variable out of range",
                                         "Stack overflow",
                                         "Stack underflow",
                                         "Invalid opcode",
                                         "Read only parameter",
                                         "PC Out of range",
                                         "Shift value Out of range",
                                         "Invalid subroutine",
                                         "Invalid subroutine return",
                                         "Assertion failure",
                                         "Parm out of range [Read]",
                                         "System parm read out of range",
                                         "Value out of range",
                                         "UART parm out of range",
                                         "Sound parm out of range",
                                         "Task Number out of range",
                                         "Invalid length long message",
                                         "Invalid Breakpoint",
                                         "Word(2 byte) read of long(4 byte) value",
                                         "'float' arithmetic not supported in firmware version",
                                         "'long' arithmetic not supported in firmware version",
                                         "Breakpoint encountered",
                                         "Unknown",
                                         "System parm write out of range",
                                         "System parm EXTERN out of range",
                                         "Bluetooth Raw Mode Error",
                                         "Servo out of range",
                                         "Float to short conversion out of range",
                                         "Float to long conversion out of range",
                                         "Unknown",
                                         "llegal float calculation",
                                         "Internal Interpreter Error",
                                         "Parm out of range [Write]",
                                         "Invalid PC on branch instruction",
                                         "Invalid PC on subroutine return instruction",
                                         "Unknown",
                                         "Bad integrity of internal task queues 1",
                                         "Bad integrity of internal task queues 2",
                                         "Bad integrity of internal task queues 3",
                                         "Bad integrity of internal task queues 4",
                                         "Bad integrity of internal task queues 5",
                                         "Bad integrity of internal task queues 6",
                                         "Bad integrity of internal task queues 7",
                                         "Bad integrity of internal task queues 8",
                                         "Bad integrity of internal task queues 0",
                                         "Invalid Analog Port",
                                         "Unknown",
                                         "Servo Controller Disabled",
                                         "Unknown",
                                         "Unknown",
                                         "Unknown",
                                         "Unknown",
                                         "Bad integrity of internal list of valid events 3",
                                         "Unknown",
                                         "Unknown",
                                         "Internal error in Assembly glue routines",
                                         "Invalid index into datalog",
                                         "Raw access to datalog not implemented",
                                         "Datalog overflow",
                                         "Invalid datalog source",
                                         "Real Address Range Exception",
                                         "Cannot Update Slave Sync",
                                         "String Index Out Of Range"};
    // Catches an entry added or dropped by mistake, since the range test below counts on codes 0
    // to 70. Code 9 gives "Stack overflow(9)", while code 71 gives a plain "Unknown" without its
    // number.
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == 71);
    if (nCode < 0 || nCode > 70)
        return "Unknown";
    return LinkFormat("%s(%d)", kNames[nCode], nCode);
}

// Fills the two text columns of a task's row. An undefined task gets only a state and a stopped
// one only the word in the PC column; the waiting, running, suspended and breakpoint states get
// both. With everything stopped or a task number outside 0 to 19 both stay empty, which lets
// ReportBytecodeException pass in a number straight from the robot.
void GetTaskStateText(int nTask, std::string& strState, std::string& strPc) {
    strState.clear();
    strPc.clear();
    const CDebugStatusBlock& b = DebugStatusBlock;
    if (b.nState == DEBUG_STATE_ALL_STOPPED || nTask < 0 || nTask >= 20)
        return;
    const int nState = b.anTaskStates[nTask];
    switch (nState) {
    case TASK_STATE_UNDEFINED:
        strState = "Undefined";
        return;
    case TASK_STATE_STOPPED:
        strPc = "Stopped";
        return;
    case TASK_STATE_WAIT:
        strState = LinkFormat("%s: %s", "Wait", g_debugger.astrTaskWaitTexts[nTask].c_str());
        break;
    case TASK_STATE_RUNNING:
    case TASK_STATE_SUSPENDED:
    case TASK_STATE_SUSPENDED_2:
    case TASK_STATE_AT_BREAKPOINT:
        strState = GetTaskStateName(nState);
        break;
    default:
        strState = "Bad";
        return;
    }
    strPc = FormatCodeLocation(nTask, uint32_t(b.aTaskEntries[nTask].nAddress));
}

// ---- latching ------------------------------------------------------------------------------------------

void CProgramDebugDlg::QueueDebugCommand(int nCommand) {
    // A step command counts as done once its first status read is complete, although its later
    // reads are still to come. A new command may then replace it, so quick repeated stepping need
    // not wait for all three reads. Any other command in progress makes the new one be dropped,
    // not queued.
    const bool bStepDone = nPendingCommand >= DEBUG_COMMAND_RUN_TO_CURSOR &&
                           nPendingCommand <= DEBUG_COMMAND_STEP_OUT &&
                           (nCommandStep < 0 || nCommandStep > STEPPING_READ_STATUS_1);
    if (nPendingCommand != DEBUG_COMMAND_NONE && !bStepDone)
        return;
    nPendingCommand = nCommand;
    nCommandStep = START_STEP_BEGIN; // the first step of every sequence
}

bool CProgramDebugDlg::OnRunControlCommand(int nId) {
    switch (nId) {
    case IDC_DEBUG_START:
        // One button serves for both: it starts when the last known state is all stopped and stops
        // otherwise. The id counts as handled even when the button is missing or disabled.
        if (HasControl(nId) && IsControlEnabled(nId))
            QueueDebugCommand(DebugStatusBlock.nState == DEBUG_STATE_ALL_STOPPED ? DEBUG_COMMAND_START
                                                                                 : DEBUG_COMMAND_STOP);
        return true;
    case IDC_DEBUG_SUSPEND:
        // The button's current label tells which command is meant; any text but "Suspend" is taken
        // as resume.
        QueueDebugCommand(GetControlText(nId) == "Suspend" ? DEBUG_COMMAND_SUSPEND : DEBUG_COMMAND_RESUME);
        return true;
    case IDC_DEBUG_STEP:
    case IDM_DEBUG_STEP_INTO:
        QueueDebugCommand(DEBUG_COMMAND_STEP_INTO);
        return true;
    case IDC_DEBUG_STEP_OVER:
    case IDM_DEBUG_STEP_OVER:
    case IDM_DEBUG_STEP_STATEMENT:
        QueueDebugCommand(DEBUG_COMMAND_STEP_OVER);
        return true;
    case IDC_DEBUG_STEP_OUT:
    case IDM_DEBUG_STEP_OUT:
        QueueDebugCommand(DEBUG_COMMAND_STEP_OUT);
        return true;
    case IDM_DEBUG_START:
        QueueDebugCommand(DEBUG_COMMAND_START);
        return true;
    case IDM_DEBUG_STOP:
        QueueDebugCommand(DEBUG_COMMAND_STOP);
        return true;
    case IDM_DEBUG_SUSPEND:
        QueueDebugCommand(DEBUG_COMMAND_SUSPEND);
        return true;
    case IDM_DEBUG_RESUME:
        QueueDebugCommand(DEBUG_COMMAND_RESUME);
        return true;
    case IDM_DEBUG_RUN_TO_CURSOR:
        QueueDebugCommand(DEBUG_COMMAND_RUN_TO_CURSOR);
        return true;
    default:
        return false;
    }
}

// Carries the latched command one step further. False leaves it latched, so the next call goes on
// at nCommandStep; true releases the latch, and QueueDebugCommand then accepts any command again.
// With nothing latched it returns true at once.
bool CProgramDebugDlg::RunPendingCommand() {
    bool bFinished = true;
    switch (nPendingCommand) {
    case DEBUG_COMMAND_SUSPEND:
    case DEBUG_COMMAND_RESUME:
        // If the button is missing or disabled, the command ends here without a message to the
        // robot. Suspend and resume share one method, which picks the direction from the robot's
        // state and not from the command.
        bFinished =
            !(HasControl(IDC_DEBUG_SUSPEND) && IsControlEnabled(IDC_DEBUG_SUSPEND)) || SuspendResume();
        break;
    case DEBUG_COMMAND_STEP_INTO:
    case DEBUG_COMMAND_STEP_OVER:
    case DEBUG_COMMAND_STEP_OUT:
        bFinished = StepCommand(nPendingCommand);
        break;
    case DEBUG_COMMAND_START:
        bFinished = StartProgram();
        break;
    case DEBUG_COMMAND_STOP:
        bFinished = StopProgram();
        break;
    default: // none, run to cursor (which does nothing) and unknown values
        break;
    }
    if (bFinished)
        nPendingCommand = DEBUG_COMMAND_NONE;
    return bFinished;
}

// ---- the sequences -------------------------------------------------------------------------------------

// The task-status rows stand for the task status window: its state text and a task's row.
void CProgramDebugDlg::ShowProgramState(int nState) {
    // Changes only the text shown. DebugStatusBlock.nState stays as last read from the robot, so
    // code that decides by it still sees the old state until the next status read.
    taskRows.strDebugState = GetDebugModeName(nState);
    OnTaskRowsChanged();
}

void CProgramDebugDlg::ShowTaskRunning(int nTask, uint32_t nAddress) {
    if (nTask < 0 || nTask >= 20)
        return;
    CTaskStatusRow& row = taskRows.aTasks[nTask];
    row.strName = GetTaskName(nTask);
    row.strState = GetTaskStateName(TASK_STATE_RUNNING);
    row.strPc = FormatCodeLocation(nTask, nAddress);
    OnTaskRowsChanged();
}

// Sends a mode change for the program and shows the mode once a reply comes. False covers both a
// missing reply, which is logged, and a refused one; SuspendResume tries again on either.
bool CProgramDebugDlg::SendDebugMode(int nMode) {
    uint8_t msg[3] = {opcDebugSuspendResume, uint8_t(nMode), 0};
    if (!SendMessageAndGetReply(msg, 3, 2, 1)) {
        LogMessageAlways(LinkFormat("Response failure in sending '%s' message", GetDebugModeLogName(nMode)));
        return false;
    }
    ShowProgramState(nMode);
    if (!ReplyAccepted(LinkReply()))
        return false;
    UpdateDebuggerButtons();
    RequestOneShotRefresh();
    return true;
}

// Works as a toggle on the state last read: a running program is suspended, a suspended, stepping
// or excepted one goes on. From a breakpoint it needs a mode of its own that carries the task past
// the place where it stands.
bool CProgramDebugDlg::SuspendResume() {
    int nMode;
    switch (DebugStatusBlock.nState) {
    case DEBUG_STATE_NORMAL:
    case DEBUG_STATE_STEP_PAST_BREAKPOINT:
    case DEBUG_STATE_CONTINUE_PAST_BREAKPOINT:
        nMode = DEBUG_STATE_SUSPENDED;
        break;
    case DEBUG_STATE_SUSPENDED:
    case DEBUG_STATE_EXCEPTION:
    case DEBUG_STATE_STEP_INTO:
    case DEBUG_STATE_STEP_OVER:
    case DEBUG_STATE_STEP_OUT:
        nMode = DEBUG_STATE_NORMAL;
        break;
    case DEBUG_STATE_BREAKPOINT:
        // Forgets the place of the last stop, so that a loop which brings the task back to the
        // same breakpoint is reported again. ReportBreakpointStop would otherwise take the same
        // task and PC for the stop it has already shown.
        g_debugger.nBreakpointPc = -1;
        nMode = DEBUG_STATE_CONTINUE_PAST_BREAKPOINT;
        break;
    case DEBUG_STATE_ALL_STOPPED:
        // With nothing running there is nothing to resume, so task 0 is started instead. The
        // command ends whether or not that works.
        if (StartTask(0)) {
            UpdateDebuggerButtons();
            RequestOneShotRefresh();
        }
        return true;
    default:
        return false; // stays latched until the state changes
    }
    // Up to three tries within one pass. The command then ends even if all of them failed, so a
    // silent robot does not keep the latch occupied.
    for (int i = 0; i < 3; ++i)
        if (SendDebugMode(nMode))
            break;
    return true;
}

bool CProgramDebugDlg::StopProgram() {
    StopAllTasks(false);
    ShowProgramState(DEBUG_STATE_ALL_STOPPED);
    // Marks the memory map as unread, which keeps the program counter from being drawn from the
    // old map until it has been read again.
    if (!IsRcx())
        g_debugger.bMemoryMapRead = false;
    UpdateDebuggerButtons();
    RequestOneShotRefresh();
    return true;
}

bool CProgramDebugDlg::StartOnLink(bool bSuspended) {
    // The brick's tasks exist only once it runs the program, and the status read sizes itself
    // from the tasks it last saw: the first read after a start fetches every task's record, so a
    // fault before it is reported with the place the task stands, not an unread one.
    bReadAllTaskRecords = true;
    // Held over both the test of the link and its use, so that code taking the same lock cannot
    // change the link between the two.
    platform::CNamedLockGuard lock(g_commLinkLock);
    return g_pCurrentLink && g_pCurrentLink->StartProgram(nullptr, bSuspended);
}

// Runs the start as a chain of steps, one for each call. Without breakpoints it goes choose,
// clear, start, done. An RCX with breakpoints gets them first, then a short pause, then the start.
// Other platforms are started suspended, get their breakpoints and are then resumed, so the
// breakpoints are in place before the program runs on. True ends the command, after success or
// failure.
bool CProgramDebugDlg::StartProgram() {
    switch (nCommandStep) {
    case START_STEP_BEGIN:
        nCommandStep = START_STEP_CHOOSE;
        return false;
    case START_STEP_CHOOSE:
        nCommandStep = BreakpointListHasEntries()
                           ? (IsRcx() ? START_STEP_SEND_BREAKPOINTS_FIRST : START_STEP_START_SUSPENDED)
                           : START_STEP_CLEAR_BREAKPOINTS;
        return false;
    case START_STEP_CLEAR_BREAKPOINTS:
        ClearItems(0x20);
        nCommandStep = START_STEP_START_TASKS;
        return false;
    case START_STEP_START_TASKS:
        // A failed first start is tried once more on the next pass, without a message; the user
        // hears only of the second failure.
        nCommandStep = StartProgramTasks() ? START_STEP_DONE : START_STEP_START_TASKS_AGAIN;
        return false;
    case START_STEP_START_TASKS_AGAIN:
        if (!StartProgramTasks()) {
            // The program did not start: the state stays as the robot last reported it.
            VeltraMessageBox(kStartFailure, kRunErrorIcon);
            UpdateDebuggerButtons();
            return true;
        }
        nCommandStep = START_STEP_DONE;
        return false;
    case START_STEP_DONE:
        ShowProgramState(DEBUG_STATE_NORMAL);
        UpdateDebuggerButtons();
        return true;
    case START_STEP_SEND_BREAKPOINTS_FIRST:
    case START_STEP_SUSPENDED_BREAKPOINTS_FIRST:
        // Adds to the step number, so the first sending, the repeated sending and the step after
        // it must stay consecutive in the enum. If all is sent at once, 2 skips the repeated
        // sending; otherwise 1 leads to it.
        nCommandStep += SendBreakpoints(true) ? 2 : 1; // on past the sending, or to it
        return false;
    case START_STEP_SEND_BREAKPOINTS:
    case START_STEP_SUSPENDED_BREAKPOINTS:
        // Stays on this step, with one more call each pass, until SendBreakpoints reports that it
        // is through.
        if (SendBreakpoints(false))
            ++nCommandStep;
        return false;
    case START_STEP_SETTLE:
        m_clock.SleepMsec(25);
        nCommandStep = START_STEP_START_TASKS;
        return false;
    case START_STEP_START_SUSPENDED:
        if (!StartSelectedTask()) {
            VeltraMessageBox(kStartFailure, kRunErrorIcon);
            return true;
        }
        nCommandStep = START_STEP_SUSPENDED_BREAKPOINTS_FIRST;
        return false;
    case START_STEP_RESUME:
        SendDebugMode(DEBUG_STATE_NORMAL);
        nCommandStep = START_STEP_DONE;
        return false;
    default:
        return true;
    }
}

// Starts the program running, with task 0 selected. The RCX is told to start task 0; elsewhere the
// link starts the whole program. Both map flags are dropped before that, so that nothing found for
// the previous run is used for the new one.
bool CProgramDebugDlg::StartProgramTasks() {
    ClearSelectedTask();
    if (IsRcx())
        return StartTask(0);
    g_debugger.bMemoryMapLocationKnown = false;
    g_debugger.bMemoryMapRead = false;
    return StartOnLink(false);
}

bool CProgramDebugDlg::StartTask(int nTask) {
    // The range test must come first, since it guards the array index after it. A task the status
    // block calls undefined is refused without a message.
    if (nTask < 0 || nTask >= 20 || DebugStatusBlock.anTaskStates[nTask] == TASK_STATE_UNDEFINED)
        return false;
    uint8_t msg[2] = {opcBStartTask, uint8_t(nTask)};
    if (!SendCommandLogged(msg, 2))
        return false;
    ShowProgramState(DEBUG_STATE_NORMAL);
    if (IsRcx()) {
        // On the RCX the start address comes from the memory map and is stored right away, so the
        // row and the status block hold a position before the next status read brings the real
        // one.
        uint32_t nStart = GetProgramMemoryMap().GetTaskStart(nTask);
        DebugStatusBlock.aTaskEntries[nTask].nAddress = int32_t(nStart);
        ShowTaskRunning(nTask, nStart);
        RefreshTaskStates();
    }
    return true;
}

// Starts the program suspended, with task 0 selected whatever task was selected before.
// StartProgram uses it to place breakpoints before the program runs, and StepCommand uses it when
// the task to be stepped has stopped. On failure it returns before any state is shown.
bool CProgramDebugDlg::StartSelectedTask() {
    ClearSelectedTask();
    if (!IsRcx()) {
        g_debugger.bMemoryMapLocationKnown = false;
        g_debugger.bMemoryMapRead = false;
        if (!StartOnLink(true))
            return false;
    } else {
        if (DebugStatusBlock.anTaskStates[0] == TASK_STATE_UNDEFINED)
            return false;
        // Forgets the last exception report. ReportBytecodeException skips a report equal to this
        // text, so the same fault in the new run would otherwise go unmentioned.
        strTaskText.clear();
        // Byte 1 is packed as in StepCommand, mode + 16 * task, so 0x04 is mode 4 ("Start&Suspend"
        // in the log names) for task 0.
        uint8_t msg[3] = {opcDebugSuspendResume, 0x04, 0x00};
        if (!SendMessageAndGetReply(msg, 3, 2, 1)) {
            SetStatusText(kStepFailure);
            return false;
        }
        if (!ReplyAccepted(LinkReply())) {
            SetStatusText(kStepRefused);
            return false;
        }
    }
    ShowProgramState(DEBUG_STATE_SUSPENDED);
    ShowTaskRunning(0, GetProgramMemoryMap().GetTaskStart(0));
    UpdateDebuggerButtons();
    RequestOneShotRefresh();
    return true;
}

// Sends the step in one pass and spends the following passes on three full status reads, so the
// display follows the task as it comes to rest. Early returns of true end the command where
// nothing can be stepped or the robot does not accept it.
bool CProgramDebugDlg::StepCommand(int nCommand) {
    switch (nCommandStep) {
    case STEPPING_BEGIN:
        if (!(HasControl(IDC_DEBUG_STEP) && IsControlEnabled(IDC_DEBUG_STEP)))
            return true;
        nCommandStep = STEPPING_SEND;
        [[fallthrough]];
    case STEPPING_SEND: {
        const CDebugStatusBlock& b = DebugStatusBlock;
        // A program that is not running has no task to step. It is started suspended instead, and
        // that start takes the place of the step.
        if (!IsRcx() && (!g_debugger.bMemoryMapLocationKnown || b.nState == DEBUG_STATE_ALL_STOPPED)) {
            // A program that is not running starts suspended, at its first instruction.
            ClearSelectedTask();
            if (!StartOnLink(true))
                return true;
        } else if (IsRcx() && !g_debugger.bMemoryMapLocationKnown) {
            StartOnLink(false); // the RCX link cannot start a program by name
            return true;
        } else {
            // No selection, or one beyond the platform's tasks, falls back to task 0. Selecting it
            // keeps the display on the task that is stepped.
            int t = g_debugger.nSelectedTask < 0 || g_debugger.nSelectedTask >= RunTaskCount()
                        ? 0
                        : g_debugger.nSelectedTask;
            SetSelectedTask(t);
            // The index is checked against the array's own size as well, and a task beyond it is
            // treated as undefined, which ends the command.
            const int nState = t < int(std::size(b.anTaskStates)) ? b.anTaskStates[t] : TASK_STATE_UNDEFINED;
            if (nState == TASK_STATE_STOPPED) {
                if (!StartSelectedTask())
                    return true;
            } else if (nState == TASK_STATE_UNDEFINED) {
                return true;
            } else {
                if (t > 15) {
                    // Byte 1 has room for tasks 0 to 15 only; another task must not be stepped.
                    SetStatusText(
                        LinkFormat("Task %d cannot be stepped: only tasks 0 to 15 can be stepped", t));
                    return true;
                }
                // The task's state goes before the kind of step: from a breakpoint, step into,
                // over and out all become the mode that gets past it, or the task would be held at
                // the same place.
                int nMode = nState == TASK_STATE_AT_BREAKPOINT    ? DEBUG_STATE_STEP_PAST_BREAKPOINT
                            : nCommand == DEBUG_COMMAND_STEP_OVER ? DEBUG_STATE_STEP_OVER
                            : nCommand == DEBUG_COMMAND_STEP_OUT  ? DEBUG_STATE_STEP_OUT
                                                                  : DEBUG_STATE_STEP_INTO;
                int nCount;
                switch (GetDebuggerShell().GetActiveProgramViewKind()) {
                case IDebuggerShell::kAssemblyProgramView:
                    nCount = 1;
                    break;
                case IDebuggerShell::kNoProgramView:
                    nCount = 0;
                    break;
                default:
                    // The count leaves out the instruction the task stands on, hence the 1 added.
                    // Three further instructions on the line give 4. The message has one byte for
                    // the count, so 300 is sent as 255 and not cut to its low byte.
                    nCount = std::min(CountStatementInstructions(t) + 1, 255);
                    break;
                }
                strTaskText.clear();
                // The mode sits in the low four bits and the task above them: step over (6) for
                // task 2 gives 6 + 32 = 38. Task 16 would give 262, which is cut to 6 and would
                // step task 0, so the test above keeps it out.
                uint8_t msg[3] = {opcDebugSuspendResume, uint8_t(nMode + 16 * t), uint8_t(nCount)};
                if (!SendMessageAndGetReply(msg, 3, 2, 1)) {
                    SetStatusText(kStepFailure);
                    return true;
                }
                if (!ReplyAccepted(LinkReply())) {
                    SetStatusText(kStepRefused);
                    return true;
                }
            }
        }
        ShowProgramState(DEBUG_STATE_SUSPENDED);
        UpdateDebuggerButtons();
        // Starts the status read from its beginning. Without this it could go on in the middle of
        // a read begun before the step and mix old values with new ones.
        nStatusStep = STATUS_MAP_LOCATION;
        nCommandStep = STEPPING_READ_STATUS_1;
        return false;
    }
    case STEPPING_READ_STATUS_1:
    case STEPPING_READ_STATUS_2:
    case STEPPING_READ_STATUS_3:
        // A status read takes several passes itself. The step moves on only when the read is
        // complete, and the increments here and below count on read and restart steps following
        // each other in the enum.
        if (ReadRobotStatus())
            ++nCommandStep;
        return false;
    case STEPPING_RESTART_READ_2:
    case STEPPING_RESTART_READ_3:
        nStatusStep = STATUS_MAP_LOCATION;
        ++nCommandStep;
        return false;
    default:
        RequestOneShotRefresh();
        return true;
    }
}

void CProgramDebugDlg::ClearSelectedTask() {
    // Cleared means task 0 here, not no task; a negative number stands for no selection.
    SetSelectedTask(0);
}

void CProgramDebugDlg::SetSelectedTask(int nTask) {
    // An unchanged selection leaves the title alone. A negative number is let through to drop the
    // selection, while a task the program does not have is ignored and the old selection stands.
    if (g_debugger.nSelectedTask == nTask || (nTask >= 0 && !IsProgramTask(nTask)))
        return;
    g_debugger.nSelectedTask = nTask;
    UpdateCallStackTitle();
}

void CProgramDebugDlg::PostRefreshCallStack() {
    PostWindowMessage(WM_REFRESH_CALL_STACK);
}

bool CProgramDebugDlg::StopTaskAndRefresh(int nTask) {
    if (DebugStatusBlock.nState == DEBUG_STATE_ALL_STOPPED ||
        DebugStatusBlock.anTaskStates[0] == TASK_STATE_UNDEFINED || nTask < 0 || nTask >= 20)
        return false;
    StopTask(nTask);
    // Marks the task as stopped at once, so the rows redrawn next agree with the command without
    // waiting for a status read.
    DebugStatusBlock.anTaskStates[nTask] = TASK_STATE_STOPPED;
    RefreshTaskStates();
    return true;
}

// Returns how many instructions of the current statement follow the one at the task's PC, or 0 if
// no instruction is found there. For a line of three instructions it gives 2 at the first and 0 at
// the last.
int CProgramDebugDlg::CountStatementInstructions(int nTask) {
    CInstruction* pAt = FindInstructionAtTaskPC(nTask);
    if (!pAt)
        return 0;
    // The instructions the task runs next, in the order it runs them: control goes on at an
    // unconditional branch's target, so a loop's closing jump and the test of the loop's line it
    // leads to are one step (the walk stops where it began, for a loop of one line).
    int nCount = 0;
    CInstruction* p = pAt;
    // The limit ends a walk caught in a circle of jumps that does not lead back to the starting
    // instruction.
    for (int nGuard = 0; nGuard < 1000; ++nGuard) {
        // A conditional branch is followed straight on, not to its target, since which way it will
        // go is not known here.
        const bool bJumps = p->IsBranch() && !p->IsConditionalBranch() && p->GetTarget();
        CInstruction* pNext = bJumps ? p->GetTarget() : p->GetNext();
        while (pNext && !pNext->IsCodeBearing())
            pNext = pNext->GetNext();
        // An instruction without a source position is counted as part of the statement; only one
        // with a different position ends it. Coming back to the start ends it too.
        if (!pNext || pNext == pAt || (!pNext->pos.IsNone() && pNext->pos != pAt->pos))
            break;
        ++nCount;
        p = pNext;
    }
    return nCount;
}

// ---- what the status shows ----------------------------------------------------------------------

void CProgramDebugDlg::ShowProgramCounter(int nTask, uint32_t nMarker) {
    CInstruction* pInstruction = FindInstructionAtTaskPC(nTask);
    // The instruction at the PC may have no source position, so the marker goes to the next one
    // that has. If none follows, the markers stay where they are.
    for (; pInstruction; pInstruction = pInstruction->GetNext())
        if (!pInstruction->pos.IsNone())
            break;
    if (!pInstruction)
        return;
    IDebuggerShell& shell = GetDebuggerShell();
    shell.ShowProgramCounterLine(pInstruction->pos.nFileIndex, pInstruction->pos.nLine, nMarker);
    shell.ShowProgramCounterInListings(pInstruction->nSerial, pInstruction->pos, nMarker);
}

// Moves the selected task's PC, first in the status block, the task row and the markers and then
// on the robot, so the display does not wait for the reply. SetNextInstructionAtLine checks
// beforehand that the state and the task allow it.
void CProgramDebugDlg::SetProgramCounter(uint32_t nAddress) {
    const int t = g_debugger.nSelectedTask < 0 || g_debugger.nSelectedTask >= RunTaskCount()
                      ? 0
                      : g_debugger.nSelectedTask;
    CDebugStatusBlock& b = DebugStatusBlock;
    b.aTaskEntries[t].nAddress = int32_t(nAddress);
    b.byCurrentTask = uint8_t(t);
    taskRows.strDebugState = GetDebugModeName(b.nState);
    CTaskStatusRow& row = taskRows.aTasks[t];
    row.strName = GetTaskName(t);
    GetTaskStateText(t, row.strState, row.strPc);
    if (b.anTaskStates[t] > TASK_STATE_STOPPED && g_debugger.bMemoryMapRead)
        ShowProgramCounter(t, b.nState == DEBUG_STATE_NORMAL ? kRunningProgramCounterMarker
                                                             : kStoppedProgramCounterMarker);
    OnTaskRowsChanged();
    // Where addresses are not 16 bits wide, the robot gets one relative to the memory map. With
    // the map at 0x1000, address 0x1064 becomes 0x60. This has to come after the status block and
    // the row have taken the full address.
    if (!GetPlatformDescriptor().b16BitAddresses)
        nAddress = nAddress - 4 - g_nMemoryMapLocation;
    // The address goes out low byte first, and only its low 16 bits are sent.
    uint8_t msg[5] = {opcDebugSetProgramCounter, b.byProgramSlot, uint8_t(t), uint8_t(nAddress),
                      uint8_t(nAddress >> 8)};
    SendMessageAndGetReply(msg, 5, 2, 1);
}

// Builds a report from the status block, either of an exception that stopped the program or of one
// raised by a message sent to the robot, and shows it once. The exception state is looked at
// first, so a message's exception is reported only outside that state.
void CProgramDebugDlg::ReportBytecodeException() {
    const CDebugStatusBlock& b = DebugStatusBlock;
    std::string strReport;
    bool bBadTask = false;
    if (b.nState == DEBUG_STATE_EXCEPTION) {
        const int t = b.byCurrentTask;
        // The task number is the robot's: one outside the program's tasks is reported, not used.
        bBadTask = !IsProgramTask(t);
        std::string strState, strPc;
        GetTaskStateText(t, strState, strPc);
        strReport =
            LinkFormat("Byte Code Interpreter Exception:\r\r       Program Slot: %1d, Task ID: %s[%1d]\r"
                       "       Error at PC: %s\r       Task PC: %s,\r       TaskState: '%s'\r"
                       "       Exception Type: '%s'",
                       int(b.byProgramSlot), TaskSymbolName(t, "undefined").c_str(), t,
                       FormatCodeLocation(t, uint32_t(b.nExceptionAddress)).c_str(), strPc.c_str(),
                       GetDebugModeName(b.nState), GetExceptionName(b.anExceptionValues[0]).c_str());
        if (!bBadTask) {
            if (g_debugger.bMemoryMapRead)
                ShowProgramCounter(t, kStoppedProgramCounterMarker);
            SetSelectedTask(t);
        }
    } else if (b.anExceptionValues[1] != 0) {
        const int nOpcode = b.anExceptionValues[2], nCode = b.anExceptionValues[1];
        strReport =
            LinkFormat("***Byte Code Exception***: \r         Source: opcode message <%s> (0x%02X)\r"
                       "         Exception Type: '%s' (%d) \r",
                       GetMessageName(nOpcode).c_str(), nOpcode, GetExceptionName(nCode).c_str(), nCode);
    }
    // The same fault stays in the status over many polls, and comparing the text keeps it from
    // being shown each time. When the fault is gone, the empty report replaces the old text, so
    // the same fault can be reported anew later.
    if (strReport == strTaskText)
        return;
    strTaskText = strReport;
    if (bBadTask)
        LogMessageAlways(
            LinkFormat("The robot reported task %d, which the program does not have", int(b.byCurrentTask)));
    if (!strReport.empty()) {
        LogMessage(strReport, 15);
        ShowExceptionReport(strReport);
    }
    // Sent whenever the report has changed, also when it has become empty.
    uint8_t msg[1] = {opcDebugClearException};
    SendMessageAndGetReply(msg, 1, 1, 1);
}

// Reports the first task found at a breakpoint, in order of task number, and remembers its task
// and PC. A task found at the same place by the next poll brings up no second message box. Tasks
// after it are not looked at until it has moved on.
void CProgramDebugDlg::ReportBreakpointStop() {
    const CDebugStatusBlock& b = DebugStatusBlock;
    const bool bStepping =
        nPendingCommand >= DEBUG_COMMAND_STEP_INTO && nPendingCommand <= DEBUG_COMMAND_STEP_OUT;
    for (int t = 0; t < RunTaskCount(); ++t) {
        const int32_t nPc = b.aTaskEntries[t].nAddress;
        if (b.anTaskStates[t] == TASK_STATE_AT_BREAKPOINT) {
            // During a step the box is left out, since the user expects the stop. The place is
            // still remembered below, so the box does not appear once the step command has ended.
            if (!bStepping && !(g_debugger.nBreakpointTask == t && g_debugger.nBreakpointPc == nPc)) {
                std::string strState, strPc;
                GetTaskStateText(t, strState, strPc);
                VeltraMessageBox(
                    LinkFormat("Breakpoint in task '%s'[%d] at %s", GetTaskName(t).c_str(), t, strPc.c_str()),
                    kRunErrorIcon);
                SetSelectedTask(t);
            }
            g_debugger.nBreakpointTask = t;
            g_debugger.nBreakpointPc = nPc;
            return;
        }
        // The remembered task is no longer at its breakpoint, so its place is forgotten and a
        // later stop there counts as new.
        if (t == g_debugger.nBreakpointTask) {
            g_debugger.nBreakpointTask = -1;
            g_debugger.nBreakpointPc = -1;
        }
    }
}

// Sets or clears one breakpoint and returns the status byte of the reply, or -1 for a negative
// segment, a reply too short or no reply after two tries.
int CProgramDebugDlg::SendBreakpoint(int nSlot, int nSegment, int nOffset, bool bSet) {
    if (nSegment < 0)
        return -1;
    // Adding 0x80 to the slot asks for clearing: slot 3 is set with 0x03 and cleared with 0x83.
    // The offset goes low byte first, so 0x0123 is sent as 0x23, 0x01.
    uint8_t msg[5] = {opcDebugSetBreak, uint8_t(bSet ? nSlot : nSlot + 0x80), uint8_t(nSegment),
                      uint8_t(nOffset), uint8_t(nOffset >> 8)};
    if (!SendMessageAndGetReply(msg, 5, 2, 1) && !SendMessageAndGetReply(msg, 5, 2, 1))
        return -1;
    const std::string& strReply = LinkReply();
    // The cast keeps a status of 0x80 or more positive where char is signed; 0xFF would otherwise
    // look like the -1 for failure.
    return strReply.size() >= 2 ? uint8_t(strReply[1]) : -1;
}

void CProgramDebugDlg::ShowSelectedProgramCounter() {
    const CDebugStatusBlock& b = DebugStatusBlock;
    const int t = g_debugger.nSelectedTask;
    if (t < 0 || t >= RunTaskCount() || b.anTaskStates[t] == TASK_STATE_UNDEFINED)
        return;
    const int nState = b.anTaskStates[t];
    const bool bContinuous = g_debugger.nDebugRefreshMode == REFRESH_CONTINUOUS;
    const bool bNoAutoScroll = ReadSetting(&CVeltraSettingsData::DisablePgmCounterAutoScroll) != 0;
    // The last two conditions make this true unless refresh is continuous and auto-scroll is
    // turned off. In that case a normally running program shows its counter only if bOnceClicked
    // is set, so the view does not jump while the user reads.
    bool bShow = b.nState != DEBUG_STATE_NORMAL || bOnceClicked || !bContinuous || !bNoAutoScroll;
    // A task that stands still is shown whatever the settings say. The range test relies on the
    // suspended and breakpoint states being neighbours in the enum.
    if (nState >= TASK_STATE_SUSPENDED && nState <= TASK_STATE_AT_BREAKPOINT)
        bShow = true;
    // A stopped task has no place to show, so old markers are removed. If the map has not been
    // read, neither branch applies and the markers stay as they are.
    if (nState <= TASK_STATE_STOPPED || (bContinuous && bNoAutoScroll && !bShow))
        GetDebuggerShell().ClearProgramCounterMarkers();
    else if (g_debugger.bMemoryMapRead)
        ShowProgramCounter(t, b.nState == DEBUG_STATE_NORMAL ? kRunningProgramCounterMarker
                                                             : kStoppedProgramCounterMarker);
}

bool SetNextInstructionAtLine(CDocumentWithText* pDocument, int nFileIndex, int nLine) {
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    CInstruction* pInstruction = FindBreakpointInstruction(CSourcePosition(nFileIndex, nLine), 0);
    if (!pWindow || !pInstruction || !pInstruction->GetOwningSegment())
        return false;
    // The instruction knows its address within its segment, so the segment's start is added: 0x20
    // in a segment at 0x300 gives 0x320.
    const uint32_t nAddress =
        pInstruction->GetAddress() + GetCodeSegmentStartAddress(*pInstruction->GetOwningSegment());
    const int s = DebugStatusBlock.nState;
    // The counter may be moved only in states 0 to 2 and 8, which the log names call Normal,
    // Suspend, Exception and Breakpoint. During a step or with all tasks stopped the request is
    // turned down, as it is for an address of 0.
    if (nAddress == 0 || !((s >= 0 && s <= 2) || s == 8))
        return false;
    // The counter goes to the selected task (task 0 without one): never to one the program lacks.
    if (!IsProgramTask(g_debugger.nSelectedTask < 0 ? 0 : g_debugger.nSelectedTask))
        return false;
    if (pDocument)
        pDocument->SetLineMarker(kStoppedProgramCounterMarker, nLine, true, true);
    pWindow->SetProgramCounter(nAddress);
    return true;
}
