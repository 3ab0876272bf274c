// The program debugger window: its shell and clock, the names it shows, its construction and the
// robot window's operations, its buttons and the poll that keeps it current (the status read is
// debugger_status_read.cpp's).
#include "debugger/program_debug.h"
#include "debugger/program_debug_helpers.h"

#include "compiler/codegen/segment_code.h"
#include "compiler/driver/compiled_program.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/instruction_list.h"
#include "core/debugger_services.h"
#include "core/elapsed_time.h"
#include "core/info_output.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "debugger/breakpoints.h"
#include "debugger/call_stack_window.h"
#include "debugger/debug_access.h"
#include "debugger/debug_window_manager.h"
#include "debugger/memory_map.h"
#include "link/comm_link.h"
#include "link/link_format.h"

#include <algorithm>
#include <chrono>
#include <thread>

CDebuggerState g_debugger;

void ResetDebuggerStateForTests() {
    g_debugger = CDebuggerState();
    ClearDebugRetryState();
    g_debugRetry = CDebugRetryState();
    // A run's window kinds would otherwise make real windows in the next run's default layout.
    ClearDebugWindowKinds();
}

// ---- the shell and the clock ------------------------------------------------------------------------

namespace {

// GetDebuggerShell returns this one while no shell is set, so callers use the result without a
// null test.
IDebuggerShell g_nullDebuggerShell;
IDebuggerShell* g_pDebuggerShell = nullptr;

int32_t Setting(int32_t CVeltraSettingsData::*pMember) {
    return ReadSetting(pMember);
}

} // namespace

void SetDebuggerShell(IDebuggerShell* pShell) {
    g_pDebuggerShell = pShell;
}
IDebuggerShell& GetDebuggerShell() {
    return g_pDebuggerShell ? *g_pDebuggerShell : g_nullDebuggerShell;
}
IDebugClock& SystemDebugClock() {
    return SystemClock();
}

// ---- names --------------------------------------------------------------------------------------------

const char* GetDebugModeName(int nState) {
    // Indexed by the DEBUG_STATE_ numbers, so the order must follow them. State 4, the suspended
    // start, reads "Bad" just as a number outside 0 to 10 does.
    static const char* const kNames[] = {"Normal",
                                         "Suspended",
                                         "Exception",
                                         "All Stopped",
                                         "Bad",
                                         "Step Into",
                                         "Step Over",
                                         "Step Out",
                                         "Breakpoint",
                                         "StepPastBreakpoint",
                                         "ContinuePastBreakpoint"};
    return nState >= 0 && nState <= 10 ? kNames[nState] : "Bad";
}

const char* GetTaskStateName(int nState) {
    static const char* const kNames[] = {"Undefined", "Stopped",   "Running",     "Wait",
                                         "Suspended", "Suspended", "BrkPtSuspend"};
    return nState >= 0 && nState <= 6 ? kNames[nState] : "Bad";
}

std::string GetTaskName(int nTask) {
    std::shared_ptr<const CCompiledProgram> pProgram = GetCompiledProgram();
    const std::string strName = pProgram ? pProgram->TaskName(nTask) : std::string();
    return strName.empty() ? LinkFormat("Undefined-%d", nTask) : strName;
}

void HoldOffDebugPoll() {
    // PollDebugger compares the hold-off with the window's own clock, so the time must come from
    // that clock when a window is open; the two clocks need not agree.
    if (CProgramDebugDlg* pWindow = GetProgramDebugWindow())
        g_debugger.tPollHoldOff = pWindow->GetClockMsec() + 300;
    else
        g_debugger.tPollHoldOff = ElapsedTimeMsec() + 300;
}

// ---- construction and the robot window's operations ------------------------------------------------

CProgramDebugDlg::CProgramDebugDlg(IDebugClock& clock) : m_clock(clock) {
    // The mode outlives the window. A mode not chosen yet comes from the settings, one paused by
    // the polling duration starts again as continuous, and manual or continuous stay as they were.
    int32_t& nMode = g_debugger.nDebugRefreshMode;
    if (nMode == REFRESH_NOT_CHOSEN)
        nMode =
            Setting(&CVeltraSettingsData::AutostartContinuousPolling) ? REFRESH_CONTINUOUS : REFRESH_MANUAL;
    else if (nMode == REFRESH_PAUSED)
        nMode = REFRESH_CONTINUOUS;
    // g_debugger still holds what the previous window left, so what belongs to one session is
    // reset here. The -1 in nSelectedTask makes RefreshTaskStates choose a task again.
    for (std::string& strText : g_debugger.astrTaskWaitTexts)
        strText.clear();
    g_debugger.bMemoryMapLocationKnown = false;
    g_debugger.bMemoryMapRead = false;
    g_debugger.bStatusShown = false;
    g_debugger.nSelectedTask = g_debugger.nBreakpointTask = g_debugger.nBreakpointPc = -1;
    g_debugger.tPollHoldOff = 0;
    g_nMemoryMapLocation = 0;
    tContinuousStart = m_clock.NowMsec();
    RegisterProgramMemoryMapFactory();
    RegisterBreakpointListFactory();
    GetDebuggerShell().BringMessageLogToFront();
    // Until the first status read the block reports all tasks stopped instead of what the last
    // session read.
    CDebugStatusBlock cleared{};
    cleared.nState = DEBUG_STATE_ALL_STOPPED;
    DebugStatusBlock = cleared;
    if (TheCompilation().pGlobalSymbolTable)
        WriteAllDeclarations(TheCompilation().pGlobalSymbolTable);
    // The task and subroutine tables name the robot's code for the locations and the map.
    if (TheCompilation().pProgramNode)
        RegisterCodeSegments(*TheCompilation().pProgramNode);
    // The controls of the dialog; the stepping buttons of the advanced layout above menu level 0.
    const bool bAdvanced = Setting(&CVeltraSettingsData::UseAdvancedMenus) > 0;
    AddControl(IDC_DEBUG_START, "Start");
    AddControl(IDC_DEBUG_STEP, bAdvanced ? "Step Into" : "Step");
    if (bAdvanced) {
        AddControl(IDC_DEBUG_STEP_OVER, "Step Over");
        AddControl(IDC_DEBUG_STEP_OUT, "Step Out");
    }
    AddControl(IDC_DEBUG_SUSPEND, "Suspend");
    AddControl(IDC_DEBUG_CLEAR_ALL, "Clear All");
    AddControl(IDC_DEBUG_ONCE, "Once");
    AddControl(IDC_DEBUG_CONTINUOUS, "Pause Refresh");
    SetDlgItemTextIfChanged(IDC_LINK_DESCRIPTION, "2400");
    // No status has been shown yet, so only the two refresh buttons are usable.
    EnableDebuggerButtons(false, false, false);
}

CProgramDebugDlg::~CProgramDebugDlg() = default;

int64_t CProgramDebugDlg::GetClockMsec() {
    return m_clock.NowMsec();
}

int CProgramDebugDlg::GetDialogTemplateId() {
    return Setting(&CVeltraSettingsData::UseAdvancedMenus) > 0 ? 164 : 163;
}

bool CProgramDebugDlg::CreateAndShow() {
    if (!CreateCommWindow())
        return false;
    int32_t& nMode = g_debugger.nDebugRefreshMode;
    nMode = nMode == REFRESH_CONTINUOUS || nMode == REFRESH_PAUSED ? REFRESH_CONTINUOUS : REFRESH_MANUAL;
    UpdateRefreshButtons();
    LogMessage("", 15);
    return true;
}

namespace {
std::function<void()> g_onDebugAbort;
}

void SetDebugAbortHandler(std::function<void()> onAbort) {
    g_onDebugAbort = std::move(onAbort);
}

void CProgramDebugDlg::AbortOperation() {
    if (g_onDebugAbort)
        g_onDebugAbort();
    // Manual mode, no one-shot count and the parked state together keep the poll still:
    // POLL_PARKED then holds until something asks for a refresh.
    nOneShotCount = 0;
    nPollState = POLL_PARKED;
    g_debugger.nDebugRefreshMode = REFRESH_MANUAL;
    UpdateRefreshButtons();
}

void CProgramDebugDlg::OnLinkOpened() {
    for (int k = 0; k < kDebugWindowKindCount; ++k)
        if (IDebugWindow* pWindow = GetDebugWindow(k);
            pWindow && IsDebugWindowAvailable(k) && !IsDialogDebugWindow(k))
            pWindow->RebuildRows();
    ShowSavedDialogWindows();
    RestoreForeground();
    IDebuggerShell& shell = GetDebuggerShell();
    shell.SaveDockingState();
    if (g_debugger.bFirstDebugLayout) {
        ApplyDefaultDebugLayout(2);
        g_debugger.bFirstDebugLayout = false;
    }
    shell.LoadDockingContext("ZContext::Debugging");
    shell.RefreshDynamicMenus(true);
}

// Every way the window goes (its close, another robot window taking its place, the end of a
// transfer) passes here once.
void CProgramDebugDlg::BeforeClose() {
    // Close runs this before the base class closes, and DestroyDialogWindow runs it too. A second
    // pass would save the docking state after the normal context was loaded and the dialog windows
    // hidden.
    if (m_bClosing)
        return;
    m_bClosing = true;
    SaveDialogWindowOrder();
    IDebuggerShell& shell = GetDebuggerShell();
    shell.SaveDockingState();
    shell.LoadDockingContext("ZContext::Normal");
    HideAllDialogDebugWindows();
    shell.RefreshDynamicMenus(true);
}

void CProgramDebugDlg::Close(bool bShowErrors) {
    BeforeClose();
    CCommWindowDlg::Close(bShowErrors);
}

void CProgramDebugDlg::DestroyDialogWindow() {
    BeforeClose();
}

// ---- buttons ----------------------------------------------------------------------------------------------

void CProgramDebugDlg::RestartStatusRead() {
    // A cycle already under way is left to finish; only a parked poll jumps straight to the status
    // read, past POLL_WAIT_FOR_REFRESH.
    if (nPollState == POLL_PARKED) {
        nStatusStep = STATUS_MAP_LOCATION;
        SetPollState(POLL_READ_STATUS);
    }
}

void CProgramDebugDlg::OnButton(int nId) {
    auto usable = [&](int nControl) { return HasControl(nControl) && IsControlEnabled(nControl); };
    int32_t& nMode = g_debugger.nDebugRefreshMode;
    switch (nId) {
    case IDC_DEBUG_ONCE:
        if (!usable(nId))
            return;
        bOnceClicked = true;
        nMode = REFRESH_MANUAL;
        UpdateRefreshButtons();
        UpdateDebuggerButtons();
        nOneShotCount = 0;
        bNewCycle = true;
        RestartStatusRead();
        break;
    case IDC_DEBUG_CONTINUOUS:
        if (!usable(nId))
            return;
        // Each click starts the polling duration anew.
        tContinuousStart = m_clock.NowMsec();
        nMode = nMode == REFRESH_CONTINUOUS || nMode == REFRESH_PAUSED ? REFRESH_MANUAL : REFRESH_CONTINUOUS;
        UpdateRefreshButtons();
        UpdateDebuggerButtons();
        break;
    case IDC_DEBUG_CLEAR_ALL:
        if (!usable(nId))
            return;
        // A count of 1 starts the clearing: the poll makes an ordinary pass, then one with the
        // count at 2 that has bTrace set for the windows. The count is advanced at POLL_PARKED.
        nOneShotCount = 1;
        bNewCycle = true;
        UpdateDebuggerButtons();
        nOneShotCount = 1;
        RestartStatusRead();
        bNewCycle = true;
        break;
    default:
        if (!OnRunControlCommand(nId))
            OnCommand(nId);
        break;
    }
}

void CProgramDebugDlg::RequestOneShotRefresh() {
    // Continuous polling refreshes by itself, and resetting a count of 1 or 2 below would break
    // off a Clear All in progress.
    if (g_debugger.nDebugRefreshMode == REFRESH_CONTINUOUS || nOneShotCount != 0)
        return;
    bOnceClicked = true;
    g_debugger.nDebugRefreshMode = REFRESH_MANUAL;
    UpdateRefreshButtons();
    UpdateDebuggerButtons();
    nOneShotCount = 0;
    bNewCycle = true;
    RestartStatusRead();
}

void CProgramDebugDlg::UpdateRefreshButtons() {
    SetDlgItemTextIfChanged(IDC_DEBUG_CONTINUOUS, g_debugger.nDebugRefreshMode == REFRESH_CONTINUOUS
                                                      ? "Pause Refresh"
                                                      : "Continuous");
}

void CProgramDebugDlg::EnableDebuggerButtons(bool bLinkReady, bool bStep, bool bStepOverOut) {
    EnableWindowIfChanged(IDC_DEBUG_STEP, bStep);
    if (Setting(&CVeltraSettingsData::UseAdvancedMenus) > 0) {
        EnableWindowIfChanged(IDC_DEBUG_STEP_OVER, bStepOverOut);
        EnableWindowIfChanged(IDC_DEBUG_STEP_OUT, bStepOverOut);
    }
    if (!bLinkReady)
        EnableWindowIfChanged(IDC_DEBUG_SUSPEND, false);
    EnableWindowIfChanged(IDC_DEBUG_START, bLinkReady);
    EnableWindowIfChanged(IDC_DEBUG_CLEAR_ALL, bLinkReady);
    EnableWindowIfChanged(IDC_DEBUG_CONTINUOUS, true);
    EnableWindowIfChanged(IDC_DEBUG_ONCE, true);
}

void CProgramDebugDlg::UpdateDebuggerButtons() {
    if (!g_debugger.bStatusShown) {
        EnableDebuggerButtons(false, false, false);
        return;
    }
    UpdateLogControls();
    const bool bAdvanced = Setting(&CVeltraSettingsData::UseAdvancedMenus) > 0;
    const char* pszStep = bAdvanced ? "Step Into" : "Step";
    const bool bTask0 = DebugStatusBlock.anTaskStates[0] != TASK_STATE_UNDEFINED;
    auto running = [&](const char* pszSuspend) {
        EnableDebuggerButtons(true, bTask0, bTask0);
        EnableWindowIfChanged(IDC_DEBUG_SUSPEND, true);
        SetDlgItemTextIfChanged(IDC_DEBUG_SUSPEND, pszSuspend);
        SetDlgItemTextIfChanged(IDC_DEBUG_START, "Stop");
        SetDlgItemTextIfChanged(IDC_DEBUG_STEP, pszStep);
    };
    int nState = DebugStatusBlock.nState;
    switch (nState) {
    case DEBUG_STATE_NORMAL:
    case DEBUG_STATE_CONTINUE_PAST_BREAKPOINT:
        running("Suspend");
        return;
    case DEBUG_STATE_SUSPENDED:
    case DEBUG_STATE_EXCEPTION:
    case DEBUG_STATE_STEP_INTO:
    case DEBUG_STATE_STEP_OVER:
    case DEBUG_STATE_STEP_OUT:
    case DEBUG_STATE_STEP_PAST_BREAKPOINT:
        running("Resume");
        return;
    case DEBUG_STATE_BREAKPOINT:
        // Here Start carries the text "Stop", and unlike in the other running states it needs a
        // task 0.
        running("Continue");
        EnableWindowIfChanged(IDC_DEBUG_START, bTask0);
        return;
    default:
        break;
    }
    if (nState != DEBUG_STATE_ALL_STOPPED && nState != DEBUG_STATE_START_SUSPENDED)
        g_debugger.bStatusShown = true;
    // From all stopped, Start and Step need a task 0 on the robot or, except on the RCX, a
    // compiled program in the shell. In any other state that gets here, such as 4, both are
    // disabled.
    bool bStep = nState == DEBUG_STATE_ALL_STOPPED &&
                 (bTask0 || (!IsRcxPlatform() && GetDebuggerShell().HasCompiledProgram()));
    EnableDebuggerButtons(true, bStep, false);
    EnableWindowIfChanged(IDC_DEBUG_SUSPEND, false);
    SetDlgItemTextIfChanged(IDC_DEBUG_SUSPEND, "Suspend");
    // EnableDebuggerButtons has just enabled Start for the ready link, so this must come after it
    // to apply the narrower condition.
    EnableWindowIfChanged(IDC_DEBUG_START, bStep);
    SetDlgItemTextIfChanged(IDC_DEBUG_START, "Start");
    GetDebuggerShell().ClearProgramCounterMarkers();
    SetDlgItemTextIfChanged(IDC_DEBUG_STEP, "Step Into");
}

// The rows the task status window shows; the program-counter display of the source views comes
// with run control.
void CProgramDebugDlg::RefreshTaskStates() {
    const CDebugStatusBlock& b = DebugStatusBlock;
    taskRows.strCurrentTask = LinkFormat("%1d", int(b.byCurrentTask));
    taskRows.strDebugState = GetDebugModeName(b.nState);
    if (bFirstRefresh) {
        taskRows.strHeading0 = "Selected Task";
        taskRows.strHeading1 = "Task States";
        bFirstRefresh = false;
    }
    for (int t = 0; t < ProgramTaskCount(); ++t) {
        CTaskStatusRow& row = taskRows.aTasks[t];
        int nState = b.anTaskStates[t];
        // The row is emptied so that a task which is gone does not leave its old texts behind.
        if (nState == TASK_STATE_UNDEFINED) {
            row = CTaskStatusRow();
            continue;
        }
        row.strName = GetTaskName(t);
        // With everything stopped the name alone is shown; a program counter from the earlier run
        // would mislead.
        if (b.nState == DEBUG_STATE_ALL_STOPPED) {
            row.strState.clear();
            row.strPc.clear();
        } else if (nState == TASK_STATE_STOPPED) {
            row.strState.clear();
            row.strPc = "Stopped";
        } else if (nState == TASK_STATE_WAIT) {
            row.strState = LinkFormat("%s: %s", "Wait", g_debugger.astrTaskWaitTexts[t].c_str());
            row.strPc = FormatCodeLocation(t, uint32_t(b.aTaskEntries[t].nAddress));
        } else if (nState >= TASK_STATE_RUNNING && nState <= TASK_STATE_AT_BREAKPOINT) {
            row.strState = GetTaskStateName(nState);
            row.strPc = FormatCodeLocation(t, uint32_t(b.aTaskEntries[t].nAddress));
        } else {
            row.strState = "Bad";
            row.strPc.clear();
        }
        // With no selection yet, the lowest-numbered defined task becomes the selected one, before
        // its program counter is shown below.
        if (g_debugger.nSelectedTask < 0)
            SetSelectedTask(t);
    }
    ShowSelectedProgramCounter();
    bOnceClicked = false;
    OnTaskRowsChanged();
    ReportBytecodeException();
    ReportBreakpointStop();
}

// The robot forgets its old breakpoints first, then each used slot is placed at its line (which
// gives its code location), one a call.
bool CProgramDebugDlg::SendBreakpoints(bool bRestart) {
    CBreakpointList* pList = GetMainBreakpointList();
    if (!pList)
        return true;
    if (bRestart)
        g_debugger.nBreakpointPhase = BREAKPOINTS_CLEAR;
    if (g_debugger.nBreakpointPhase == BREAKPOINTS_CLEAR) {
        ClearItems(0x20);
        g_debugger.nBreakpointIndex = 0;
        g_debugger.nBreakpointPhase = BREAKPOINTS_PLACE;
        return false;
    }
    const int nCount = GetBreakpointSlotCount();
    // The index in g_debugger carries the progress from call to call. With slots 0 and 2 used and
    // slot 1 free, the first call clears, the second places slot 0, the third skips 1 and places
    // 2, and the fourth finds no more and returns true.
    for (int i = g_debugger.nBreakpointIndex; i < nCount; ++i) {
        const CBreakpointList::Entry& entry = pList->GetEntry(i);
        if (entry.nKind == BKPT_FREE)
            continue;
        PlaceBreakpoint(*pList, i, true);
        g_debugger.nBreakpointIndex = i + 1;
        return false;
    }
    return true;
}

// ---- the poll ---------------------------------------------------------------------------------------------

void CProgramDebugDlg::SetPollState(int nState) {
    nPollState = nState;
    // Each state starts with a clean retry count. Code that stays in a state must not call this
    // for it, or the count of its failures would start over each time.
    ClearDebugRetryState();
}

bool CProgramDebugDlg::PollDebugger(int /*nIdleCount*/) {
    if (m_bInPoll)
        return true; // a box shown inside a step runs the event loop, which idles again
    m_bInPoll = true;
    // The destructor clears the flag on each way out of the function; a flag left set would stop
    // the poll for good.
    struct Leave {
        bool& b;
        ~Leave() { b = false; }
    } leave{m_bInPoll};

    if (!OpenStep(false))
        return true;
    // A window about to close starts no more robot exchanges.
    if (IsCloseRequested())
        return false;
    if (IsWindowMinimised())
        return true;
    if (!IsWindowShown())
        return false;
    int64_t tNow = m_clock.NowMsec();
    // HoldOffDebugPoll sets a time 300 ms ahead and the poll rests until it has passed. A clock
    // reading below 250 drops the hold-off instead: a clock that starts at 0 would otherwise match
    // a hold-off of 0, and one that started over could face a time far ahead.
    if (tNow <= g_debugger.tPollHoldOff) {
        if (tNow >= 250)
            return true;
        g_debugger.tPollHoldOff = 0;
    }
    // A latched command goes first, one step a call, and the refresh machine below stands still
    // until it is finished.
    if (!RunPendingCommand())
        return true;

    const int32_t nMode = g_debugger.nDebugRefreshMode;
    switch (nPollState) {
    case POLL_SEND_BREAKPOINTS_FIRST:
        // SendBreakpoints answers true at once when there is no breakpoint list; otherwise its
        // first call only clears, and the placing goes on in the next state.
        SetPollState(SendBreakpoints(true) ? POLL_WAIT_FOR_REFRESH : POLL_SEND_BREAKPOINTS);
        return true;
    case POLL_SEND_BREAKPOINTS:
        if (SendBreakpoints(false))
            SetPollState(POLL_WAIT_FOR_REFRESH);
        return true;
    case POLL_WAIT_FOR_REFRESH:
        // bFirstRefresh gives a window in manual mode its first status; after that a pass needs
        // continuous mode, a new cycle or a running one-shot count.
        if (bFirstRefresh || nMode == REFRESH_CONTINUOUS || bNewCycle || nOneShotCount != 0) {
            nStatusStep = STATUS_MAP_LOCATION;
            SetPollState(POLL_READ_STATUS);
            // The first step of the status read runs in this same call. When it is not done,
            // POLL_READ_STATUS goes on with it from nStatusStep.
            if (ReadRobotStatus())
                SetPollState(POLL_CHOOSE_PASS);
        }
        return true;
    case POLL_READ_STATUS:
        if (ReadRobotStatus())
            SetPollState(POLL_CHOOSE_PASS);
        return true;
    case POLL_CHOOSE_PASS:
        nRefreshKind = 0;
        SetPollState(bNewCycle ? POLL_REFRESH_FIRST : POLL_REFRESH_MORE);
        return true;
    case POLL_REFRESH_FIRST:
    case POLL_REFRESH_MORE:
        if (!RefreshWindowStep(nPollState == POLL_REFRESH_FIRST))
            return true;
        break; // the pass's end from a later call at once
    case POLL_PASS_DONE:
        break;
    case POLL_BEGIN_DELAY:
        break;
    case POLL_DELAY:
        break;
    case POLL_PARKED:
        break;
    default: // no work, idle and any other value
        break;
    }

    // From the pass's end to the parked poll the states run on into each other as far as each allows.
    for (;;) {
        switch (nPollState) {
        case POLL_PASS_DONE:
            SetPollState(POLL_BEGIN_DELAY);
            continue;
        case POLL_BEGIN_DELAY:
            bNewCycle = false;
            SetPollState(POLL_DELAY);
            tDelayStart = m_clock.NowMsec();
            // With a duration of 0 or 1 the delay state follows in this same call; with a longer
            // one the step ends here and the delay is looked at on the next.
            if (Setting(&CVeltraSettingsData::PollingDuration) > 1) {
                if (LinkTraceLevel() >= 2)
                    LogMessage("Delay between polling cycles", 15);
                return true;
            }
            continue;
        case POLL_DELAY: {
            // Without continuous mode there is no delay to wait for: the pass goes by way of idle
            // to the parked state, with bNewCycle ready for the next request.
            if (g_debugger.nDebugRefreshMode != REFRESH_CONTINUOUS) {
                bNewCycle = true;
                SetPollState(POLL_IDLE);
                continue;
            }
            int64_t tNowDelay = m_clock.NowMsec();
            int32_t nDuration = Setting(&CVeltraSettingsData::PollingDuration);
            // The duration is in minutes: with 5, polling pauses once more than 300000 ms have
            // passed since tContinuousStart, while 0 and 1 set no limit. The state stays
            // POLL_DELAY, so the next step sees a mode that is no longer continuous and parks the
            // poll.
            if (tNowDelay - tContinuousStart > int64_t(nDuration) * 60000 && nDuration > 1) {
                g_debugger.nDebugRefreshMode = REFRESH_PAUSED;
                UpdateRefreshButtons();
                return false;
            }
            int64_t nElapsed = tNowDelay - tDelayStart;
            int32_t nDelay = Setting(&CVeltraSettingsData::PollingDelay);
            if (nElapsed >= nDelay) {
                bNewCycle = true;
                SetPollState(POLL_IDLE);
                continue;
            }
            // The wait is cut into short sleeps so that the window's events are served between
            // them. With a delay of 50 ms and 35 elapsed it sleeps 15; with 500 and 35 it sleeps
            // 20 and comes back on the next step.
            m_clock.SleepMsec(int(std::min<int64_t>(nDelay - nElapsed, 20)));
            bNewCycle = true;
            return true;
        }
        case POLL_PARKED:
            if (g_debugger.nDebugRefreshMode == REFRESH_CONTINUOUS || nOneShotCount != 0) {
                // The one-shot count steps 1, 2, 0 here. After Clear All from a parked poll, the
                // pass at 1 is ordinary, the pass at 2 has bTrace set, and the step to 0 still
                // leads to one more ordinary pass because bNewCycle stays set. Then the poll
                // parks.
                if (nOneShotCount == 1)
                    nOneShotCount = 2;
                else if (nOneShotCount == 2)
                    nOneShotCount = 0;
                SetPollState(POLL_WAIT_FOR_REFRESH);
            }
            return true;
        case POLL_REFRESH_FIRST:
        case POLL_REFRESH_MORE:
            return true; // the next window's refresh runs on the next step
        default:         // no work, idle and unknown states
            if (LinkTraceLevel() >= 2)
                LogMessage("Idle", 15);
            // Parking runs straight on into the case above, so in continuous mode the next step
            // already starts a status read.
            SetPollState(POLL_PARKED);
            continue;
        }
    }
}

bool CProgramDebugDlg::IsCloseRequested() {
    if (m_bClosing || m_bCloseRequested)
        return true;
    // The answer is remembered, since the message may be taken from the queue before the window
    // has closed.
    m_bCloseRequested = HasPostedMessage(WM_COMM_CLOSE);
    return m_bCloseRequested;
}

void CProgramDebugDlg::OnPostedMessage(uint32_t nMessage, const std::string& strText) {
    if (nMessage != WM_REFRESH_CALL_STACK) {
        CCommWindowDlg::OnPostedMessage(nMessage, strText);
        return;
    }
    // The cast gives null when no such window is open or the window of kind 8 is of another class;
    // the request is then dropped.
    if (auto* pCallStack = dynamic_cast<CDebugListWnd*>(GetDebugWindow(8)))
        pCallStack->RequestRefresh();
}

// States 5 and 6: one refresh call of the current window; false when the step ends here.
bool CProgramDebugDlg::RefreshWindowStep(bool bFirstCall) {
    int k = nRefreshKind;
    IDebugWindow* pWindow = GetDebugWindow(k);
    if (pWindow && IsDebugWindowAvailable(k)) {
        const bool bTrace = nOneShotCount == 2;
        if (bTrace) {
            const char* pszWord = bFirstCall ? "Clear" : "Clear More";
            if (IsDialogDebugWindow(k))
                LogMessage(LinkFormat("Trace '%s': %d", pszWord, k), 15);
            else
                LogMessage(LinkFormat("Trace '%s': %d, %d", pszWord, k, pWindow->GetRefreshStep()), 15);
        }
        // False means the window has more to do. It is called again on the next step with
        // bFirstCall false.
        if (!pWindow->Refresh(bFirstCall, bTrace)) {
            // Staying on the window is no new state: its retry count goes on.
            if (nPollState != POLL_REFRESH_MORE)
                SetPollState(POLL_REFRESH_MORE);
            return false;
        }
    }
    // With windows 0, 3 and 8 open, finishing 0 makes 3 the next; each window begins on its own
    // poll step.
    for (++k; k < kDebugWindowKindCount; ++k)
        if (GetDebugWindow(k) && IsDebugWindowAvailable(k))
            break;
    if (k < kDebugWindowKindCount) {
        nRefreshKind = k;
        SetPollState(POLL_REFRESH_FIRST);
        return false;
    }
    // A last window that needed several calls lets PollDebugger run on into the pass's end at
    // once; one that finished on its first call returns false, so the end waits for the next step.
    // POLL_PASS_DONE is set in both cases.
    bool bFromLaterCall = !bFirstCall;
    SetPollState(POLL_PASS_DONE);
    return bFromLaterCall;
}
