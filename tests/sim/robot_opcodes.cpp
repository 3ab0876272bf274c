// The interpreter's robot side: the opcodes that drive the devices (waits, sounds, the clear-items
// opcode, power off, the camera and event-monitor switches) and the operands that read and write
// them (motors, sensors, timers, system parameters, random numbers). Everything lands in the
// CSimRobot the interpreter owns, which the simulated robots report to the debugger.
#include "tests/sim/bytecode_vm.h"

#include <algorithm>
#include <limits>

void CSimRobot::Advance(int64_t nMicros) {
    nClockMicros += std::max<int64_t>(0, nMicros);
    const int64_t nNow = ClockMsec();
    auto due = [&](const SensorInput& input) { return input.nAtMsec <= nNow; };
    for (const SensorInput& input : sensorInputs)
        if (due(input) && input.nPort >= 0 && input.nPort < kSensors)
            anSensorValue[input.nPort] = int16_t(input.nValue);
    sensorInputs.erase(std::remove_if(sensorInputs.begin(), sensorInputs.end(), due), sensorInputs.end());
}

void CSimRobot::ClearItems(int nMask) {
    if (nMask & 0x01)
        std::fill(std::begin(anTimerResetMicros), std::end(anTimerResetMicros), nClockMicros);
    if (nMask & 0x40)
        std::fill(std::begin(anMotorPower), std::end(anMotorPower), 0);
}

namespace {

constexpr int kSourceTimer100 = 1, kSourceRandom = 4, kSourceMotor = 5, kSourceSensor = 9,
              kSourceSensorType = 10, kSourceSensorMode = 11, kSourceSensorRaw = 12,
              kSourceSensorBoolean = 13, kSourceTimer1 = 22, kSourceSystemInfo = 24, kSourceTimer10 = 26;

int32_t Wrap(int nDataType, int64_t v) {
    const uint64_t u = static_cast<uint64_t>(v);
    if (nDataType == 0)
        return static_cast<int32_t>(u & 0xFF);
    if (nDataType == 1)
        return static_cast<int16_t>(static_cast<uint16_t>(u & 0xFFFF));
    return static_cast<int32_t>(static_cast<uint32_t>(u & 0xFFFFFFFFu));
}

// The timer's unit in microseconds, 0 for a source type that is no timer.
int64_t TimerUnit(int nSourceType) {
    switch (nSourceType) {
    case kSourceTimer1:
        return 1000;
    case kSourceTimer10:
        return 10000;
    case kSourceTimer100:
        return 100000;
    default:
        return 0;
    }
}

} // namespace

bool CBytecodeVm::ReadDevice(const Operand& op, int nDataType, int32_t& nOut) const {
    const int32_t i = op.nValue & 0xFFFF;
    const CSimRobot& r = robot;
    int64_t v = 0;
    if (const int64_t nUnit = TimerUnit(op.nType)) {
        if (i >= CSimRobot::kTimers)
            return false;
        v = (r.nClockMicros - r.anTimerResetMicros[i]) / nUnit;
    } else if (op.nType == kSourceMotor) {
        if (i >= CSimRobot::kMotors)
            return false;
        v = r.anMotorPower[i];
    } else if (op.nType >= kSourceSensor && op.nType <= kSourceSensorBoolean) {
        if (i >= CSimRobot::kSensors)
            return false;
        v = op.nType == kSourceSensorType   ? r.anSensorType[i]
            : op.nType == kSourceSensorMode ? r.anSensorMode[i]
            : op.nType == kSourceSensorBoolean
                ? (r.anSensorValue[i] != 0)
                : r.anSensorValue[i]; // the raw value is the value: no scaling is simulated
    } else if (op.nType == kSourceRandom) {
        // A number from 0 to the operand's value, the same series on every run.
        const uint32_t n = robot.nRandom * 1103515245u + 12345u;
        robot.nRandom = n;
        v = i > 0 ? int64_t((n >> 8) % uint32_t(i + 1)) : 0;
    } else if (op.nType == kSourceSystemInfo && (i == 16 || i == 54)) {
        v = (r.nClockMicros - (i == 54 ? r.nProgramStartMicros : 0)) / 1000; // nSysTime, nPgmTime
    } else if (op.nType == kSourceSystemInfo && (i == 0 || i == 59)) {
        auto it = r.cells.find({op.nType, i});
        v = it == r.cells.end() ? 7500 : it->second; // battery levels in millivolts
    } else {
        auto it = r.cells.find({op.nType, i});
        v = it == r.cells.end() ? 0 : it->second;
    }
    nOut = Wrap(nDataType == 3 ? 2 : nDataType, v);
    return true;
}

bool CBytecodeVm::WriteDevice(const Operand& op, int nDataType, int32_t nNew) {
    const int32_t i = op.nValue & 0xFFFF;
    const int32_t v = Wrap(nDataType == 3 ? 2 : nDataType, nNew);
    if (const int64_t nUnit = TimerUnit(op.nType)) {
        if (i >= CSimRobot::kTimers)
            return false;
        robot.anTimerResetMicros[i] = robot.nClockMicros - int64_t(v) * nUnit; // it reads v from now
        return true;
    }
    if (op.nType == kSourceMotor) {
        if (i >= CSimRobot::kMotors)
            return false;
        robot.anMotorPower[i] = v;
        return true;
    }
    if (op.nType >= kSourceSensor && op.nType <= kSourceSensorBoolean) {
        if (i >= CSimRobot::kSensors)
            return false;
        if (op.nType == kSourceSensorType)
            robot.anSensorType[i] = uint8_t(v);
        else if (op.nType == kSourceSensorMode)
            robot.anSensorMode[i] = uint8_t(v);
        else
            robot.anSensorValue[i] = int16_t(v);
        return true;
    }
    if (op.nType == kSourceRandom)
        return false;
    robot.cells[{op.nType, i}] = v;
    return true;
}

bool CBytecodeVm::Waits(int nTask) {
    robot.Advance(CSimRobot::kMicrosPerInstruction);
    const int64_t nNow = robot.nClockMicros;
    if (nTask >= CSimRobot::kTasks || robot.anWakeMicros[nTask] <= nNow)
        return false;
    // While another task can run, this one waits; when every running task waits, the clock
    // jumps to the first wake-up instead of idling.
    int64_t nFirst = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < kMaxTasks && i < CSimRobot::kTasks; ++i) {
        if (taskStates[static_cast<size_t>(i)].nState != tsRunning ||
            taskStates[static_cast<size_t>(i)].bHeld)
            continue;
        if (robot.anWakeMicros[i] <= nNow)
            return true;
        nFirst = std::min(nFirst, robot.anWakeMicros[i]);
    }
    robot.Advance(nFirst - nNow);
    return robot.anWakeMicros[nTask] > robot.nClockMicros;
}

int CBytecodeVm::ExecuteRobotOpcode(int nTask, const std::vector<uint8_t>& code) {
    Task& t = taskStates[static_cast<size_t>(nTask)];
    const int pc = t.frame.nPc;
    const int nSize = static_cast<int>(code.size());
    auto b = [&](int k) -> int { return pc + k < nSize ? code[static_cast<size_t>(pc + k)] : 0; };
    auto operand = [&](int k) -> Operand {
        return {b(k), b(k) == 2 ? int32_t(int16_t(uint16_t(b(k + 1) | (b(k + 2) << 8))))
                                : int32_t(b(k + 1) | (b(k + 2) << 8))};
    };
    auto length = [&](int n) {
        if (pc + n > nSize)
            return 0;
        t.frame.nPc = pc + n;
        return 1;
    };
    switch (b(0)) {
    case 0x43: { // wait10Msec
        int32_t n = 0;
        if (!length(4) || !ReadValue(operand(1), 1, n))
            return 0;
        if (nTask < CSimRobot::kTasks)
            robot.anWakeMicros[nTask] = robot.nClockMicros + std::max(0, n) * int64_t(10000);
        return 1;
    }
    case 0x51: // PlaySound
        if (!length(2))
            return 0;
        robot.sounds.push_back({robot.ClockMsec(), b(1), 0, 0, false});
        return 1;
    case 0xC5:   // PlayTone
    case 0xE9: { // PlayToneImmediate
        int32_t nFrequency = 0, nTenMsecs = 0;
        if (!length(7) || !ReadValue(operand(1), 1, nFrequency) || !ReadValue(operand(4), 1, nTenMsecs))
            return 0;
        robot.sounds.push_back({robot.ClockMsec(), -1, nFrequency, nTenMsecs, b(0) == 0xE9});
        return 1;
    }
    case 0x80: // ClearSound: what is queued stops; what was played stays recorded
        return length(1);
    case 0x60: // powerOff: the robot stops everything
        if (!length(1))
            return 0;
        robot.bPoweredOff = true;
        robot.ClearItems(0x40);
        for (Task& other : taskStates)
            if (other.nState == tsRunning)
                other.nState = tsStopped;
        return 1;
    case 0xC7: // clear items: timers (1), motors (64)
        if (!length(3))
            return 0;
        robot.ClearItems(b(1) | (b(2) << 8));
        return 1;
    case 0x67: // system function: the camera on or off
        if (b(1) != 18 || !length(3))
            return 0;
        robot.bCameraOn = b(2) != 0;
        return 1;
    case 0xB4: // start an event monitor: no events are simulated, so the block just runs
    case 0xB5:
        robot.bMonitoring = true;
        return length(b(0) == 0xB4 ? 5 : 6);
    case 0xB0: // leave the event monitor
        robot.bMonitoring = false;
        return length(1);
    default:
        return -1;
    }
}
