#include "sim/program_runner.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace sim {

namespace {
enum : int {
    kModeStepOver = SIM_MODE_STEP_OVER,
    kModeStepOut = SIM_MODE_STEP_OUT,
    kModeStepPastBreakpoint = SIM_MODE_STEP_PAST_BREAKPOINT,
    kModeContinuePastBreakpoint = SIM_MODE_CONTINUE_PAST_BREAKPOINT,
};
// While the program is held the robot's clock runs on by the time a tick stands for, at most this
// many instructions' worth.
constexpr int kHeldTickInstructions = 40;
// Running as fast as it can, the program runs in bursts of this many instructions between looks
// at the time.
constexpr int kRunForBurst = 500;
} // namespace

CSimProgramRunner::CSimProgramRunner(CSimProgramState& state, SegmentNumberFn fnSegmentNumber)
    : m_state(state), m_fnSegmentNumber(std::move(fnSegmentNumber)),
      m_stepping(size_t(CBytecodeVm::kMaxTasks)), m_passBreakpoint(size_t(CBytecodeVm::kMaxTasks), false) {}

CSimProgramRunner::~CSimProgramRunner() {
    if (m_state.pListener == this)
        m_state.pListener = nullptr;
}

void CSimProgramRunner::Load(const std::vector<Segment>& tasks, const std::vector<Segment>& subroutines,
                             const std::vector<uint8_t>& pool) {
    // The robot keeps its clock, devices and sounds across downloads; only the waits go.
    CSimRobot robot = m_vm.Robot();
    m_vm = CBytecodeVm();
    m_vm.SetBigEndian(m_state.IsBigEndian());
    m_vm.Robot() = robot;
    std::fill(std::begin(m_vm.Robot().anWakeMicros), std::end(m_vm.Robot().anWakeMicros), 0);
    m_vm.Robot().nProgramStartMicros = robot.nClockMicros;
    m_tasks = tasks;
    m_subroutines = subroutines;
    for (size_t i = 0; i < m_tasks.size(); ++i)
        m_vm.LoadTask(int(i), m_tasks[i].code);
    for (size_t i = 0; i < m_subroutines.size(); ++i)
        m_vm.LoadSubroutine(int(i), m_subroutines[i].code);
    m_vm.SetConstantPool(pool);
    for (size_t i = 0; i < m_state.tasks.size(); ++i) {
        const bool bDefined = i < m_tasks.size() && !m_tasks[i].code.empty();
        m_state.tasks[i] = CSimTask{bDefined ? SIM_TASK_STOPPED : SIM_TASK_UNDEFINED,
                                    uint16_t(bDefined ? m_tasks[i].nAddress : 0), 0, 0};
    }
    m_state.nDebugMode = SIM_MODE_ALL_STOPPED;
    m_state.breakpoints.clear();
    m_state.anException[0] = m_state.anException[1] = m_state.anException[2] = 0;
    ++m_state.nProgramByte;
    m_state.pListener = this;
    m_stepping.assign(m_stepping.size(), Stepping{});
    m_passBreakpoint.assign(m_passBreakpoint.size(), false);
    m_bLoaded = true;
    Sync();
}

uint32_t CSimProgramRunner::AddressOf(int nTask) const {
    const int nCode = m_vm.GetCurrentCode(nTask);
    uint32_t nBase = 0;
    if (nCode < 0 && size_t(nTask) < m_tasks.size())
        nBase = m_tasks[size_t(nTask)].nAddress;
    else if (nCode >= 0 && size_t(nCode) < m_subroutines.size())
        nBase = m_subroutines[size_t(nCode)].nAddress;
    return nBase + uint32_t(m_vm.GetProgramCounter(nTask));
}

bool CSimProgramRunner::AtBreakpoint(int nTask) const {
    if (m_state.breakpoints.empty())
        return false;
    const int nCode = m_vm.GetCurrentCode(nTask);
    const int nSegment = m_fnSegmentNumber(nCode < 0, nCode < 0 ? nTask : nCode);
    const int nOffset = m_vm.GetProgramCounter(nTask);
    for (const auto& [nSlot, breakpoint] : m_state.breakpoints)
        if (breakpoint.nSegment == nSegment && breakpoint.nOffset == nOffset)
            return true;
    return false;
}

void CSimProgramRunner::StopAtBreakpoint(int nTask) {
    for (CSimTask& task : m_state.tasks)
        task.nState = HeldSimTaskState(task.nState);
    m_state.tasks[size_t(nTask)].nState = SIM_TASK_AT_BREAKPOINT;
    m_state.nDebugMode = SIM_MODE_BREAKPOINT;
    m_state.nCurrentTask = uint8_t(nTask);
    m_stepping.assign(m_stepping.size(), Stepping{});
}

int CSimProgramRunner::ExceptionOfFault(const std::string& strFault) {
    struct Known {
        const char* pszStart;
        int nException;
    };
    static const Known kKnown[] = {
        {"program counter outside the code", 13}, // PC out of range
        {"array index", 7},                       // array out of range
        {"bad call of subroutine", 15},           // invalid subroutine
        {"unknown opcode", 11},                   // invalid opcode
        {"bad instruction", 11},
        {"unknown special operation", 11},
    };
    for (const Known& known : kKnown)
        if (strFault.rfind(known.pszStart, 0) == 0)
            return known.nException;
    return 39; // internal interpreter error
}

bool CSimProgramRunner::RunOne(int nTask, bool bCheckBreakpoint) {
    if (bCheckBreakpoint && !m_passBreakpoint[size_t(nTask)] && AtBreakpoint(nTask)) {
        StopAtBreakpoint(nTask);
        return false;
    }
    m_passBreakpoint[size_t(nTask)] = false;
    const uint32_t nAt = AddressOf(nTask);
    m_vm.Step(nTask);
    CSimTask& task = m_state.tasks[size_t(nTask)];
    switch (m_vm.GetTaskState(nTask)) {
    case CBytecodeVm::tsRunning:
        FollowTaskStates(); // the instruction may have started or stopped another task
        return true;
    case CBytecodeVm::tsFaulted:
        for (CSimTask& other : m_state.tasks)
            other.nState = HeldSimTaskState(other.nState);
        task.nState = SIM_TASK_SUSPENDED;
        m_state.nDebugMode = SIM_MODE_EXCEPTION;
        m_state.nCurrentTask = uint8_t(nTask);
        m_state.anException[0] = uint8_t(ExceptionOfFault(m_vm.GetFault(nTask)));
        m_state.nExceptionPc = uint16_t(nAt);
        m_stepping[size_t(nTask)] = Stepping{};
        return false;
    default: { // ran to its end (or stopped every task)
        const bool bStepping = m_stepping[size_t(nTask)].bActive;
        m_stepping[size_t(nTask)] = Stepping{};
        task.nState = SIM_TASK_STOPPED;
        // The tasks it started run on: the program ends only with its last task.
        if (!FollowTaskStates())
            m_state.nDebugMode = SIM_MODE_ALL_STOPPED;
        else if (bStepping)
            m_state.nDebugMode = SIM_MODE_SUSPENDED; // the step ended with the task
        return false;
    }
    }
}

bool CSimProgramRunner::TakesTurns(int nTask) const {
    if (m_stepping[size_t(nTask)].bActive)
        return true;
    const int nState = m_state.tasks[size_t(nTask)].nState;
    return m_state.nDebugMode == SIM_MODE_NORMAL && (nState == SIM_TASK_RUNNING || nState == SIM_TASK_WAIT);
}

void CSimProgramRunner::RunStepTurn(int nTask) {
    Stepping& step = m_stepping[size_t(nTask)];
    const int nDepthBefore = m_vm.GetCallDepth(nTask);
    const int64_t nRunBefore = m_vm.GetStepCount();
    if (!RunOne(nTask, true))
        return; // it stopped, faulted or met a breakpoint: the step is over
    if (m_vm.GetStepCount() == nRunBefore)
        return; // a turn spent in a wait runs no instruction of the step
    const int nDepth = m_vm.GetCallDepth(nTask);
    bool bDone = nDepth < step.nDepth; // it returned from where the step began
    if (step.nMode != kModeStepOut) {
        // Stepping over, what the calls run does not count, and it ends outside them.
        if (step.nMode != kModeStepOver || nDepthBefore <= step.nDepth)
            --step.nLeft;
        bDone = bDone || (step.nLeft <= 0 && (step.nMode != kModeStepOver || nDepth <= step.nDepth));
    }
    if (bDone) {
        step = Stepping{};
        m_state.tasks[size_t(nTask)].nState = SIM_TASK_SUSPENDED;
        m_state.nDebugMode = SIM_MODE_SUSPENDED;
    }
}

bool CSimProgramRunner::RunFor(int nMicros) {
    const auto start = std::chrono::steady_clock::now();
    while (Tick(kRunForBurst))
        if (std::chrono::steady_clock::now() - start >= std::chrono::microseconds(nMicros))
            return true;
    return false;
}

bool CSimProgramRunner::Tick(int nInstructions) {
    if (!m_bLoaded)
        return false;
    const int nTasks = int(m_state.tasks.size());
    bool bAnyTurn = false;
    for (int n = 0; n < nInstructions;) {
        // Only the tasks that take turns keep the clock from jumping to the next wake-up.
        bool bAny = false;
        for (int i = 0; i < nTasks && i < CBytecodeVm::kMaxTasks; ++i) {
            const bool bTurns = TakesTurns(i);
            m_vm.SetTaskHeld(i, !bTurns);
            bAny = bAny || (bTurns && m_vm.GetTaskState(i) == CBytecodeVm::tsRunning);
        }
        if (!bAny)
            break;
        for (int k = 0; k < nTasks && n < nInstructions; ++k) {
            const int i = (m_nNext + k) % nTasks;
            if (m_vm.GetTaskState(i) != CBytecodeVm::tsRunning || !TakesTurns(i))
                continue;
            ++n;
            bAnyTurn = true;
            if (m_stepping[size_t(i)].bActive)
                RunStepTurn(i);
            else
                RunOne(i, true);
        }
        m_nNext = (m_nNext + 1) % nTasks;
    }
    // The robot's clock runs while the program is held or over, as a robot's does.
    if (!bAnyTurn)
        m_vm.Robot().Advance(int64_t(std::min(nInstructions, kHeldTickInstructions)) *
                             CSimRobot::kMicrosPerInstruction);
    Sync();
    return bAnyTurn;
}

void CSimProgramRunner::Sync() {
    // The clocks and devices the debugger reads come from the robot the program drives.
    const CSimRobot& robot = m_vm.Robot();
    CSimDevices& devices = m_state.devices;
    devices.nSystemTime = uint32_t(robot.ClockMsec());
    devices.nProgramTime = uint32_t((robot.nClockMicros - robot.nProgramStartMicros) / 1000);
    for (int t = 0; t < CSimRobot::kTimers; ++t)
        devices.anTimers[t] = uint32_t(robot.anTimerResetMicros[t] / 1000);
    devices.sensorValues.assign(robot.anSensorValue, robot.anSensorValue + m_nSensors);
    devices.sensorTypes.assign(robot.anSensorType, robot.anSensorType + m_nSensors);
    devices.sensorModes.assign(robot.anSensorMode, robot.anSensorMode + m_nSensors);
    devices.motorPowers.clear();
    for (int m = 0; m < m_nMotors; ++m)
        devices.motorPowers.push_back(int8_t(robot.anMotorPower[m]));
    const bool bAnyActive = FollowTaskStates();
    for (size_t i = 0; i < m_state.tasks.size() && i < size_t(CBytecodeVm::kMaxTasks); ++i) {
        CSimTask& task = m_state.tasks[i];
        if (task.nState < SIM_TASK_RUNNING && m_vm.GetTaskState(int(i)) != CBytecodeVm::tsRunning)
            continue;
        // A task in a wait says so, running or held; its wait over, it is running or held again.
        if (m_vm.GetTaskState(int(i)) == CBytecodeVm::tsRunning) {
            const bool bWaits = m_vm.IsWaiting(int(i));
            if (task.nState == SIM_TASK_RUNNING || task.nState == SIM_TASK_WAIT)
                task.nState = bWaits ? SIM_TASK_WAIT : SIM_TASK_RUNNING;
            else if (task.nState == SIM_TASK_SUSPENDED || task.nState == SIM_TASK_SUSPENDED_IN_WAIT)
                task.nState = bWaits ? SIM_TASK_SUSPENDED_IN_WAIT : SIM_TASK_SUSPENDED;
        }
        task.nProgramCounter = uint16_t(AddressOf(int(i)));
        task.nStackDepth = uint8_t(m_vm.GetCallDepth(int(i)));
    }
    if (!bAnyActive && m_state.nDebugMode == SIM_MODE_NORMAL)
        m_state.nDebugMode = SIM_MODE_ALL_STOPPED;
}

bool CSimProgramRunner::FollowTaskStates() {
    bool bAnyActive = false;
    for (size_t i = 0; i < m_state.tasks.size(); ++i) {
        CSimTask& task = m_state.tasks[i];
        const int nVmState =
            i < size_t(CBytecodeVm::kMaxTasks) ? m_vm.GetTaskState(int(i)) : CBytecodeVm::tsIdle;
        // A task the program started runs from its next turn; one the program stopped, or that
        // ended, is stopped, whatever the debugger had made of it. A faulted task stays as the
        // exception left it.
        if (nVmState == CBytecodeVm::tsRunning && task.nState == SIM_TASK_STOPPED)
            task.nState = SIM_TASK_RUNNING;
        else if ((nVmState == CBytecodeVm::tsStopped || nVmState == CBytecodeVm::tsIdle) &&
                 task.nState >= SIM_TASK_RUNNING)
            task.nState = SIM_TASK_STOPPED;
        bAnyActive = bAnyActive || task.nState >= SIM_TASK_RUNNING;
    }
    return bAnyActive;
}

void CSimProgramRunner::OnDebugMode(int nMode, int nTask, int nCount) {
    if (!m_bLoaded)
        return;
    if (nMode == SIM_MODE_START_SUSPENDED) {
        m_vm.StartTask(0);
        Sync();
        return;
    }
    if (nMode == SIM_MODE_NORMAL || nMode == kModeContinuePastBreakpoint) {
        // A task held on a fault goes on from where it stands, as every held task does.
        for (int i = 0; i < CBytecodeVm::kMaxTasks; ++i)
            if (size_t(i) < m_state.tasks.size() && IsSimTaskActive(m_state.tasks[size_t(i)].nState))
                m_vm.ResumeFaultedTask(i);
        if (nMode == kModeContinuePastBreakpoint)
            m_passBreakpoint.assign(m_passBreakpoint.size(), true);
        m_state.nDebugMode = SIM_MODE_NORMAL;
        Sync();
        return;
    }
    const bool bStep = nMode == SIM_MODE_STEP_INTO || nMode == kModeStepOver || nMode == kModeStepOut ||
                       nMode == kModeStepPastBreakpoint;
    if (!bStep || nTask >= int(m_stepping.size()))
        return;
    // The program state took the step only for a task that holds its place: it runs its step
    // from where it stands, a fault's hold included.
    m_vm.ResumeFaultedTask(nTask);
    Stepping& step = m_stepping[size_t(nTask)];
    step.bActive = true;
    step.nMode = nMode == kModeStepPastBreakpoint ? SIM_MODE_STEP_INTO : nMode;
    step.nLeft = nCount > 0 ? nCount : 1;
    step.nDepth = m_vm.GetCallDepth(nTask);
    // The instruction the task stands on runs even when a breakpoint is set there.
    m_passBreakpoint[size_t(nTask)] = true;
    m_state.tasks[size_t(nTask)].nState = SIM_TASK_RUNNING; // it runs its step; the others are held
}

void CSimProgramRunner::OnTaskStarted(int nTask) {
    if (!m_bLoaded || nTask < 0 || nTask >= CBytecodeVm::kMaxTasks)
        return;
    m_vm.StartTask(nTask);
    m_passBreakpoint[size_t(nTask)] = false;
    m_stepping[size_t(nTask)] = Stepping{};
    Sync();
}

void CSimProgramRunner::OnTaskStopped(int nTask) {
    if (!m_bLoaded || nTask < 0 || nTask >= CBytecodeVm::kMaxTasks)
        return;
    m_vm.StopTask(nTask);
    m_stepping[size_t(nTask)] = Stepping{};
    m_passBreakpoint[size_t(nTask)] = false;
    // The last task stopped ends the program.
    if (!FollowTaskStates())
        m_state.nDebugMode = SIM_MODE_ALL_STOPPED;
    Sync();
}

void CSimProgramRunner::OnTasksStopped() {
    if (!m_bLoaded)
        return;
    for (int i = 0; i < CBytecodeVm::kMaxTasks; ++i)
        m_vm.StopTask(i);
    m_stepping.assign(m_stepping.size(), Stepping{});
}

void CSimProgramRunner::OnProgramCounterSet(int nTask, int nAddress) {
    if (!m_bLoaded || nTask < 0 || nTask >= CBytecodeVm::kMaxTasks)
        return;
    const uint32_t nBase = AddressOf(nTask) - uint32_t(m_vm.GetProgramCounter(nTask));
    m_vm.SetProgramCounter(nTask, int(uint32_t(nAddress) - nBase));
    Sync();
}

} // namespace sim
