// The robot around the interpreter: the clock, motors, sensors, timers and sounds a program
// drives and reads. The clock is simulated: every instruction slot takes a fixed time,
// and when every running task waits the clock jumps to the first wake-up, so a run with long
// waits takes no real time. Timers keep the clock time of their last reset, as the robot reports
// them. Tests set sensor values directly or schedule them on the clock (a touch pressed at 500 ms).
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct CSimRobot {
    static constexpr int kMotors = 35; // TETRIX has the most
    static constexpr int kSensors = 4;
    static constexpr int kTimers = 4;
    static constexpr int kTasks = 20;
    static constexpr int64_t kMicrosPerInstruction = 100;

    struct Sound {
        int64_t nAtMsec = 0;
        int nSound = -1; // a system sound, or -1 for a tone
        int nFrequency = 0;
        int nTenMsecs = 0;
        bool bImmediate = false;
    };
    struct SensorInput {
        int64_t nAtMsec = 0;
        int nPort = 0;
        int nValue = 0;
    };

    int64_t nClockMicros = 0;
    int64_t nProgramStartMicros = 0;
    int32_t anMotorPower[kMotors] = {};
    int16_t anSensorValue[kSensors] = {};
    uint8_t anSensorType[kSensors] = {};
    uint8_t anSensorMode[kSensors] = {};
    int64_t anTimerResetMicros[kTimers] = {};
    int64_t anWakeMicros[kTasks] = {}; // a task waits until the clock reaches this
    std::vector<Sound> sounds;
    std::vector<SensorInput> sensorInputs; // applied when the clock reaches them
    bool bPoweredOff = false;
    bool bCameraOn = false;
    bool bMonitoring = false;         // an event monitor is active (no events are simulated)
    mutable uint32_t nRandom = 12345; // the random source's series moves on with each read
    // Every other device cell a program writes, by source type and index.
    std::map<std::pair<int, int32_t>, int32_t> cells;

    int64_t ClockMsec() const { return nClockMicros / 1000; }
    // Moves the clock on, applying the scheduled sensor inputs it passes.
    void Advance(int64_t nMicros);
    // Clears the items of the clear-items opcode and message (1 timers, 64 motors).
    void ClearItems(int nMask);
};
