// The program a simulated robot runs, as the debugger sees it: the debug mode, each task's state,
// program counter and call-stack bytes, the exception bytes, the breakpoints the PC set, and the
// program byte that changes with every download. A test sets the fields directly; an interpreter
// drives them through the same fields and learns of the debugger's requests (run, suspend, step,
// start and stop a task, a new program counter) through IDebugRequestListener.
//
// AnswerDebugRequest answers the debugger's messages from this state: the status block in
// pieces {0x01, offset, count}, the mode change {0xE2, mode + 16 * task, count}, breakpoints
// {0xE4, slot (+0x80 to clear), segment, offset}, the program counter {0xF4, slot, task, address},
// clearing the exception, starting and stopping tasks and clearing the breakpoints (0xC7 bit 0x20).
// Replies that the firmware masks are masked here with kReplyMask.
#pragma once
#include "sim/debug_tables.h"

#include <cstdint>
#include <map>
#include <vector>

namespace sim {

// Task states and debug modes as the firmware numbers them.
enum : int {
    SIM_TASK_UNDEFINED = 0,
    SIM_TASK_STOPPED = 1,
    SIM_TASK_RUNNING = 2,
    SIM_TASK_WAIT = 3,
    SIM_TASK_SUSPENDED = 4,
    SIM_TASK_SUSPENDED_IN_WAIT = 5, // held while its wait's time has not come
    SIM_TASK_AT_BREAKPOINT = 6,
};
enum : int {
    SIM_MODE_NORMAL = 0,
    SIM_MODE_SUSPENDED = 1,
    SIM_MODE_EXCEPTION = 2,
    SIM_MODE_ALL_STOPPED = 3,
    SIM_MODE_START_SUSPENDED = 4,
    SIM_MODE_STEP_INTO = 5,
    SIM_MODE_STEP_OVER = 6,
    SIM_MODE_STEP_OUT = 7,
    SIM_MODE_BREAKPOINT = 8,
    SIM_MODE_STEP_PAST_BREAKPOINT = 9,
    SIM_MODE_CONTINUE_PAST_BREAKPOINT = 10,
};
// A task that holds a place in the program: running, waiting, held or at a breakpoint.
inline bool IsSimTaskActive(int nState) {
    return nState >= SIM_TASK_RUNNING && nState <= SIM_TASK_AT_BREAKPOINT;
}
// What holding a task makes of its state: a running task is Suspended, a waiting one Suspended
// in its wait; a held one stays as it is.
inline int HeldSimTaskState(int nState) {
    return nState == SIM_TASK_RUNNING ? SIM_TASK_SUSPENDED
           : nState == SIM_TASK_WAIT  ? SIM_TASK_SUSPENDED_IN_WAIT
                                      : nState;
}

struct CSimTask {
    int nState = SIM_TASK_UNDEFINED;
    uint16_t nProgramCounter = 0; // as the robot reports it (NXT: relative to the code base)
    uint8_t nStackDepth = 0;
    uint8_t nFramePointer = 0;
};

struct CSimBreakpoint {
    int nSegment = 0;
    int nOffset = 0;
};

// What an interpreter hears of the debugger's requests; the state is already changed.
class IDebugRequestListener {
  public:
    virtual ~IDebugRequestListener() = default;
    virtual void OnDebugMode(int /*nMode*/, int /*nTask*/, int /*nCount*/) {}
    virtual void OnTaskStarted(int /*nTask*/) {}
    virtual void OnTaskStopped(int /*nTask*/) {}
    virtual void OnTasksStopped() {}
    virtual void OnProgramCounterSet(int /*nTask*/, int /*nAddress*/) {}
};

// The clocks and devices the debugger's timers, motors and sensors windows read: answered with
// 0xB6 (system time, program time, timers 1 to 4, each 32 bits) and, once a test gives sensors,
// 0xD6 (sensor values, types, modes, motor powers).
struct CSimDevices {
    uint32_t nSystemTime = 0;
    uint32_t nProgramTime = 0;
    uint32_t anTimers[4] = {};
    std::vector<int16_t> sensorValues;
    std::vector<uint8_t> sensorTypes, sensorModes;
    std::vector<int8_t> motorPowers;
};

class CSimProgramState {
  public:
    // The platform's task count and byte order of 16-bit values (RCX: 10, big-endian).
    CSimProgramState(int nTasks, bool bBigEndian);

    int nDebugMode = SIM_MODE_ALL_STOPPED;
    uint8_t nProgramSlot = 0;
    uint8_t nCurrentTask = 0;
    uint8_t anException[3] = {};
    uint8_t nProgramByte = 0;
    uint16_t nExceptionPc = 0;
    std::vector<CSimTask> tasks;
    std::map<int, CSimBreakpoint> breakpoints; // by slot
    IDebugRequestListener* pListener = nullptr;
    int nExceptionClears = 0;
    CSimDevices devices;
    CSimDebugTables tables; // the datalog and the events

    // A downloaded program: tasks 0..n-1 defined and stopped, a new program byte.
    void LoadProgram(int nDefinedTasks);
    // The robot's status block as it keeps it (header, task states, task records).
    std::vector<uint8_t> StatusBlock() const;
    // The answer to a debugger message (opcode as sent, bit 0x08 ignored), from the reply's
    // leading byte on; false for messages that are not the debugger's.
    bool AnswerDebugRequest(const std::vector<uint8_t>& message, std::vector<uint8_t>& reply);

    int GetTaskCount() const { return int(tasks.size()); }
    bool IsBigEndian() const { return m_bBigEndian; }

  private:
    void Put16(std::vector<uint8_t>& out, uint16_t v) const;
    bool m_bBigEndian;
};

// The bytes of the RCX memory-map table: 8 subroutine starts per program slot, then the task
// starts of each slot, then datalog head, next datalog, first free and last available, each a
// big-endian 16-bit address.
std::vector<uint8_t> RcxMemoryMapTable(const std::vector<uint16_t>& entries);
// The bytes of the NXT flash pointer map at location L: entry 0 (unused), entry 1 = the entry
// count less 2, then the task starts, the subroutine starts and the end of the code, each
// little-endian 16 bits relative to L; an unused entry starts where the next used one does.
std::vector<uint8_t> NxtFlashPointerMap(const std::vector<uint16_t>& taskStarts,
                                        const std::vector<uint16_t>& subStarts, int nTasks, uint16_t nEnd);

} // namespace sim
