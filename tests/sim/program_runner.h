// The downloaded program running on a simulated robot: the byte-code interpreter (bytecode_vm.h)
// joined to the program state the debugger sees (program_state.h). The robot loads the segments
// it holds with their robot addresses, and calls Tick on its own thread (under its lock) to run a
// few instructions of every running task; the runner keeps the debug mode, the task states, the
// program counters and the stack depths of the state in step with the interpreter, stops a task
// at a breakpoint (debug mode 8, task state 6), steps a task by instruction counts (into, over,
// out, past a breakpoint) and turns an interpreter fault into the firmware's exception bytes.
// It hears the debugger's requests as the state's listener. A state that no program was loaded
// into is left to the test that sets its fields.
#pragma once
#include "sim/bytecode_vm.h"
#include "sim/program_state.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

class CSimProgramRunner : public IDebugRequestListener {
  public:
    struct Segment {
        std::vector<uint8_t> code;
        uint32_t nAddress = 0; // where the robot keeps it, as its program counters say
    };
    // The breakpoint segment number of a task (bTask) or subroutine index, as the debugger names it.
    using SegmentNumberFn = std::function<int(bool bTask, int nIndex)>;

    CSimProgramRunner(CSimProgramState& state, SegmentNumberFn fnSegmentNumber);
    ~CSimProgramRunner() override;

    // A new program: its tasks and subroutines (an empty code is no such segment) and constant
    // pool. Defined tasks are stopped, the variables cleared, the program byte moves on.
    void Load(const std::vector<Segment>& tasks, const std::vector<Segment>& subroutines,
              const std::vector<uint8_t>& pool = {});
    bool IsLoaded() const { return m_bLoaded; }

    // Runs up to nInstructions of the running tasks, one at a time in turn; whether any task took
    // a turn (a held or ended program takes none, and the robot's clock runs on by itself).
    bool Tick(int nInstructions);
    // Runs the program as fast as the machine allows for about nMicros of real time, or until no
    // task takes a turn; whether tasks still do.
    bool RunFor(int nMicros);

    // The robot's sensor and motor counts, as its device-variables reply carries them.
    void SetDeviceCounts(int nSensors, int nMotors) {
        m_nSensors = nSensors;
        m_nMotors = nMotors;
    }

    CBytecodeVm& Vm() { return m_vm; }
    const CBytecodeVm& Vm() const { return m_vm; }

    // IDebugRequestListener
    void OnDebugMode(int nMode, int nTask, int nCount) override;
    void OnTaskStarted(int nTask) override;
    void OnTaskStopped(int nTask) override;
    void OnTasksStopped() override;
    void OnProgramCounterSet(int nTask, int nAddress) override;

    // The firmware's exception number for an interpreter fault text.
    static int ExceptionOfFault(const std::string& strFault);

  private:
    struct Stepping {
        bool bActive = false;
        int nMode = 0;
        int nLeft = 0;  // instructions still to run at the depth
        int nDepth = 0; // the call depth the step began at
    };
    uint32_t AddressOf(int nTask) const;
    bool AtBreakpoint(int nTask) const;
    // One instruction of the task; false when it stopped, faulted or reached a breakpoint.
    bool RunOne(int nTask, bool bCheckBreakpoint);
    // Whether the task gets turns now: every running task while the program runs, else the task
    // that a step runs.
    bool TakesTurns(int nTask) const;
    // One turn of a task that runs a step; the step ends when its instructions have run.
    void RunStepTurn(int nTask);
    void Sync();
    // The debugger's task states brought in line with the interpreter's; whether a task is active.
    bool FollowTaskStates();
    void StopAtBreakpoint(int nTask);

    CSimProgramState& m_state;
    SegmentNumberFn m_fnSegmentNumber;
    CBytecodeVm m_vm;
    std::vector<Segment> m_tasks, m_subroutines;
    std::vector<Stepping> m_stepping;
    std::vector<bool> m_passBreakpoint; // the next instruction runs even when it is a breakpoint's
    bool m_bLoaded = false;
    int m_nNext = 0; // the task whose turn comes first in the next tick
    int m_nSensors = 4, m_nMotors = 3;
};

} // namespace sim
