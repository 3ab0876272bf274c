/*
 * Answers a debugger's byte messages from plain fields that hold the debug mode, the tasks, the
 * exception bytes and the breakpoints. AnswerDebugRequest offers a message to the debug tables
 * first, then picks a case by opcode; cases that start, stop, hold or move a task change the
 * fields before they call the listener, so that it finds the new state. StatusBlock lays the
 * fields out as the bytes that status requests read in pieces. Nothing here locks, so callers on
 * several threads must take turns themselves.
 */
#include "sim/program_state.h"

#include "link/link_names.h"

namespace sim {

CSimProgramState::CSimProgramState(int nTasks, bool bBigEndian)
    : tasks(size_t(nTasks)), m_bBigEndian(bBigEndian) {}

// Of 10 tasks with nDefinedTasks 3, tasks 0 to 2 become stopped and 3 to 9 undefined. The listener
// is not called, and the exception bytes stay as they were. The program byte wraps from 255 to 0.
void CSimProgramState::LoadProgram(int nDefinedTasks) {
    for (size_t i = 0; i < tasks.size(); ++i)
        tasks[i] = CSimTask{int(i) < nDefinedTasks ? SIM_TASK_STOPPED : SIM_TASK_UNDEFINED, 0, 0, 0};
    nDebugMode = SIM_MODE_ALL_STOPPED;
    breakpoints.clear();
    ++nProgramByte;
}

void CSimProgramState::Put16(std::vector<uint8_t>& out, uint16_t v) const {
    uint8_t lo = uint8_t(v), hi = uint8_t(v >> 8);
    out.push_back(m_bBigEndian ? hi : lo);
    out.push_back(m_bBigEndian ? lo : hi);
}

// Ten header bytes ending in the exception's program counter, one state byte per task, then four
// bytes per task. With 10 tasks that is 10 + 10 + 40 = 60 bytes, and the record of task 2 begins
// at 10 + 10 + 8 = 28.
std::vector<uint8_t> CSimProgramState::StatusBlock() const {
    std::vector<uint8_t> b = {uint8_t(nDebugMode), nProgramSlot,   nCurrentTask, anException[0],
                              anException[1],      anException[2], nProgramByte, 0};
    Put16(b, nExceptionPc);
    for (const CSimTask& t : tasks)
        b.push_back(uint8_t(t.nState));
    for (const CSimTask& t : tasks) {
        Put16(b, t.nProgramCounter);
        b.push_back(t.nStackDepth);
        b.push_back(t.nFramePointer);
    }
    return b;
}

// On false the reply may already hold bytes, so a caller must drop it, as the simulated RCX does
// by passing a separate buffer.
bool CSimProgramState::AnswerDebugRequest(const std::vector<uint8_t>& m, std::vector<uint8_t>& reply) {
    if (m.empty())
        return false;
    auto at = [&](size_t i) { return i < m.size() ? int(m[i]) : 0; };
    reply = {uint8_t(~m[0])};
    // Changes positions 1, 3, 5 and so on, which leaves the leading byte as it is; it must run
    // after the last byte is appended.
    auto mask = [&] {
        for (size_t i = 1; i < reply.size(); i += 2)
            reply[i] ^= kReplyMask;
    };
    if (AnswerDebugTables(tables, m_bBigEndian, m, reply))
        return true;
    auto definedTask = [&](int n) { return n >= 0 && n < GetTaskCount() && tasks[size_t(n)].nState != 0; };
    auto put32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            reply.push_back(uint8_t(m_bBigEndian ? v >> (8 * (3 - k)) : v >> (8 * k)));
    };
    switch (m[0] & 0xF7) {
    case 0xB6: // the clocks: system, program, timers 1 to 4
        put32(devices.nSystemTime);
        put32(devices.nProgramTime);
        for (uint32_t t : devices.anTimers)
            put32(t);
        mask();
        return true;
    case 0xD6: // device variables
        // Without sensors the message is refused, which leaves the caller free to answer it in its
        // own way.
        if (devices.sensorValues.empty())
            return false;
        for (int16_t v : devices.sensorValues)
            Put16(reply, uint16_t(v));
        reply.insert(reply.end(), devices.sensorTypes.begin(), devices.sensorTypes.end());
        reply.insert(reply.end(), devices.sensorModes.begin(), devices.sensorModes.end());
        for (int8_t p : devices.motorPowers)
            reply.push_back(uint8_t(p));
        mask();
        return true;
    case 0x01: { // DebugGetStatus: offset, count
        std::vector<uint8_t> block = StatusBlock();
        for (int i = 0; i < at(2); ++i) {
            // Bytes past the block's end read as 0, so the reply has the length asked for: offset
            // 58, count 4 of a 60-byte block gives two bytes and two zeros.
            size_t n = size_t(at(1) + i);
            reply.push_back(n < block.size() ? block[n] : 0);
        }
        mask();
        return true;
    }
    case 0xE2: { // DebugSuspendResume: mode + 16 * task, count
        const int nMode = at(1) & 0x0F, nTask = at(1) >> 4;
        const bool bStep = nMode == SIM_MODE_STEP_INTO || nMode == SIM_MODE_STEP_OVER ||
                           nMode == SIM_MODE_STEP_OUT || nMode == SIM_MODE_STEP_PAST_BREAKPOINT;
        // A step of a task that holds no place in the program steps nothing: the robot refuses it
        // and stays as it was.
        const bool bKnown =
            nMode <= SIM_MODE_CONTINUE_PAST_BREAKPOINT &&
            (!bStep || (nTask < GetTaskCount() && IsSimTaskActive(tasks[size_t(nTask)].nState)));
        if (bKnown) {
            nDebugMode = nMode == SIM_MODE_START_SUSPENDED ? SIM_MODE_SUSPENDED : nMode;
            for (CSimTask& t : tasks) {
                // A task suspended in its wait goes back to waiting and must be tested first,
                // since its state 5 also passes the test for held states, which turns 4 and 6 into
                // running. States below 4 stay.
                if (nMode == SIM_MODE_NORMAL || nMode == SIM_MODE_CONTINUE_PAST_BREAKPOINT)
                    t.nState = t.nState == SIM_TASK_SUSPENDED_IN_WAIT ? SIM_TASK_WAIT
                               : t.nState >= SIM_TASK_SUSPENDED       ? SIM_TASK_RUNNING
                                                                      : t.nState;
                else if (nMode == SIM_MODE_SUSPENDED || nMode == SIM_MODE_START_SUSPENDED || bStep)
                    t.nState = HeldSimTaskState(t.nState); // a step holds every other task
            }
            // HeldSimTaskState leaves a stopped task stopped, so a suspended start has to set task
            // 0 itself.
            if (nMode == SIM_MODE_START_SUSPENDED && definedTask(0))
                tasks[0].nState = SIM_TASK_SUSPENDED;
            // The listener gets the mode as asked, 4 for a suspended start, while nDebugMode
            // already says 1.
            if (pListener)
                pListener->OnDebugMode(nMode, nTask, at(2));
        }
        reply.push_back(bKnown ? 0 : 1);
        return true;
    }
    case 0xE4: { // DebugSetBreak: slot (+0x80 clears), segment, offset
        // 0x83 clears slot 3. The offset is low byte first whatever the platform's byte order.
        int nSlot = at(1) & 0x7F;
        if (at(1) & 0x80)
            breakpoints.erase(nSlot);
        else
            breakpoints[nSlot] = CSimBreakpoint{at(2), at(3) | (at(4) << 8)};
        reply.push_back(0);
        return true;
    }
    case 0xF4: { // DebugSetProgramCounter: slot, task, address
        int nTask = at(2);
        bool bOk = definedTask(nTask);
        if (bOk) {
            tasks[size_t(nTask)].nProgramCounter = uint16_t(at(3) | (at(4) << 8));
            if (pListener)
                pListener->OnProgramCounterSet(nTask, at(3) | (at(4) << 8));
        }
        reply.push_back(bOk ? 0 : 1);
        return true;
    }
    case 0x16: // DebugClearException
        anException[0] = anException[1] = anException[2] = 0;
        ++nExceptionClears;
        if (nDebugMode == SIM_MODE_EXCEPTION)
            nDebugMode = SIM_MODE_SUSPENDED;
        return true;
    case 0x71: // start a task
        if (definedTask(at(1))) {
            tasks[size_t(at(1))].nState = SIM_TASK_RUNNING;
            nDebugMode = SIM_MODE_NORMAL;
            if (pListener)
                pListener->OnTaskStarted(at(1));
        }
        return true;
    case 0x50: // StopAllTasks
        for (CSimTask& t : tasks)
            if (t.nState != 0)
                t.nState = SIM_TASK_STOPPED;
        nDebugMode = SIM_MODE_ALL_STOPPED;
        if (pListener)
            pListener->OnTasksStopped();
        return true;
    case 0x81: // StopTask
        if (definedTask(at(1))) {
            tasks[size_t(at(1))].nState = SIM_TASK_STOPPED;
            if (pListener)
                pListener->OnTaskStopped(at(1));
        }
        return true;
    case 0xC7: // clear items: bit 0x20 forgets every breakpoint
        if ((at(1) | (at(2) << 8)) & 0x20)
            breakpoints.clear();
        return true;
    default:
        return false;
    }
}

std::vector<uint8_t> RcxMemoryMapTable(const std::vector<uint16_t>& entries) {
    std::vector<uint8_t> bytes;
    for (uint16_t v : entries) {
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
    }
    return bytes;
}

// With task start 10, nTasks 2, subroutine start 30 and end 50 the entries are 0, 0, 10, 0, 30,
// 50. The fill turns the empty fourth one into 30, and entry 1 becomes 6 - 2 = 4. A start of 0
// counts as unused.
std::vector<uint8_t> NxtFlashPointerMap(const std::vector<uint16_t>& taskStarts,
                                        const std::vector<uint16_t>& subStarts, int nTasks, uint16_t nEnd) {
    std::vector<uint16_t> entries = {0, 0};
    for (int i = 0; i < nTasks; ++i)
        entries.push_back(size_t(i) < taskStarts.size() ? taskStarts[size_t(i)] : 0);
    entries.insert(entries.end(), subStarts.begin(), subStarts.end());
    entries.push_back(nEnd);
    // An unused entry starts where the next used one does, so that it has no length.
    uint16_t nNext = nEnd;
    // Goes from the last entry down to index 2, so nNext already holds the start that follows;
    // entries 0 and 1 are no addresses and stay out of it.
    for (size_t i = entries.size(); i-- > 2;) {
        if (entries[i] == 0)
            entries[i] = nNext;
        else
            nNext = entries[i];
    }
    entries[1] = uint16_t(entries.size() - 2);
    std::vector<uint8_t> bytes;
    for (uint16_t v : entries) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    return bytes;
}

} // namespace sim
