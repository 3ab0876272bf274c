// A small interpreter of the robot's byte-code, for the test peers: it runs the code of a
// program's tasks and subroutines as the controller's virtual machine does (variable memory,
// tasks time-sliced one instruction at a time, branches and tests, arithmetic of bytes, shorts,
// longs and floats, three-operand forms, calls and returns, bounds checks) so that a compiled
// program's effect can be checked by running it. The simulated robots drive it step by step:
// load the segments, start a task, step it, read and write variables, and look at a task's
// state and program counter. Anything it does not know stops the task with a fault text, never
// a crash.
#pragma once
#include "tests/sim/robot_devices.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CBytecodeVm {
  public:
    static constexpr int kMaxTasks = 20;
    static constexpr int kMaxSubroutines = 160;
    static constexpr int kCallDepth = 32;

    enum eTaskState : int { tsIdle = 0, tsRunning = 1, tsStopped = 2, tsFaulted = 3 };

    explicit CBytecodeVm(int nVariableBytes = 30000);

    // Code of a task or subroutine: the bytes of its instructions in order.
    void LoadTask(int nTask, std::vector<uint8_t> code);
    void LoadSubroutine(int nSubroutine, std::vector<uint8_t> code);
    void SetConstantPool(std::vector<uint8_t> pool) { constantPool = std::move(pool); }
    // The byte order of shorts, longs and floats in variable memory: the RCX keeps them high
    // byte first, the NXT low byte first (the default). The code's own operands and the
    // constant pool are low byte first on both.
    void SetBigEndian(bool bBig) { bBigEndian = bBig; }
    bool IsBigEndian() const { return bBigEndian; }
    void ClearVariables();

    // Starts the task at its first byte (a running task starts again).
    void StartTask(int nTask);
    // Runs one instruction of the task; answers whether it is still running afterwards.
    bool Step(int nTask);
    // Every running task in turn, one instruction each, until all stop or the budget is spent;
    // answers whether all stopped.
    bool Run(int nMaxSteps);

    int GetTaskState(int nTask) const;
    // The address of the next instruction in the code it runs (a task's or a subroutine's).
    int GetProgramCounter(int nTask) const;
    // The code the task runs now: -1 its own, else the subroutine's number.
    int GetCurrentCode(int nTask) const;
    // The calls the task is inside of.
    int GetCallDepth(int nTask) const;
    // A running task stops where it is; the next instruction moves to the address in the code it
    // runs now.
    void StopTask(int nTask);
    // A task stopped on a fault goes on from its program counter, its fault forgotten.
    void ResumeFaultedTask(int nTask);
    // A task the debugger holds takes no turns: its wait does not keep the clock from moving on
    // to the wake-up of a task that does.
    void SetTaskHeld(int nTask, bool bHeld);
    // The task is in a wait whose time has not come.
    bool IsWaiting(int nTask) const;
    void SetProgramCounter(int nTask, int nAddress);
    // The code of a task or a subroutine as loaded (empty when none).
    const std::vector<uint8_t>& GetTaskCode(int nTask) const;
    const std::vector<uint8_t>& GetSubroutineCode(int nSubroutine) const;
    const std::string& GetFault(int nTask) const;
    // The first fault of any task, empty without one.
    std::string GetAnyFault() const;
    int64_t GetStepCount() const { return nSteps; }

    // Variables by their operand form: source type and value, with the data type (0 byte,
    // 1 short, 2 long, 3 float) that says how many bytes are read.
    int32_t ReadInteger(int nSourceType, int32_t nValue, int nDataType) const;
    float ReadFloat(int nSourceType, int32_t nValue) const;
    void WriteInteger(int nSourceType, int32_t nValue, int nDataType, int32_t nNew);
    const std::vector<uint8_t>& GetMemory() const { return memory; }
    // The text of the string variable at a byte address (string_opcodes.cpp).
    std::string ReadStringAt(int nByte) const;

    // The robot the program drives (robot_devices.h); its clock runs with the instructions.
    CSimRobot& Robot() { return robot; }
    const CSimRobot& Robot() const { return robot; }

  private:
    struct Frame {
        int nCode; // -1 - task, or the subroutine
        int nPc;
    };
    struct Task {
        int nState = tsIdle;
        Frame frame{-1, 0};
        Frame instruction{-1, 0}; // where the instruction that runs now begins
        bool bHeld = false;
        std::vector<Frame> calls;
        std::string strFault;
    };
    struct Operand {
        int nType;
        int32_t nValue;
    };

    const std::vector<uint8_t>* CodeOf(int nTask, const Frame& frame) const;
    void Fault(int nTask, const std::string& strText);
    bool Execute(int nTask, const std::vector<uint8_t>& code);

    // Operands read and written at an opcode's width.
    // The byte address of a memory operand read or written at the width; bCellStart names the
    // cell's first byte rather than the part of it that the width takes.
    bool Address(const Operand& op, int nDataType, int& nByte, bool bCellStart = false) const;
    bool ReadValue(const Operand& op, int nDataType, int32_t& nOut) const;
    bool ReadFloatValue(const Operand& op, float& fOut) const;
    bool WriteValue(const Operand& op, int nDataType, int32_t nNew);
    bool WriteFloatValue(const Operand& op, float f);
    // nSize bytes at a byte address of variable memory (already bounds-checked), in its order.
    uint32_t LoadMemory(int nByte, int nSize) const;
    void StoreMemory(int nByte, int nSize, uint32_t u);
    // The robot's side (robot_opcodes.cpp): device operands, the device opcodes (1 done, 0 a bad
    // instruction, -1 no such opcode) and a task's turn on the clock (true while it waits).
    bool ReadDevice(const Operand& op, int nDataType, int32_t& nOut) const;
    bool WriteDevice(const Operand& op, int nDataType, int32_t nNew);
    int ExecuteRobotOpcode(int nTask, const std::vector<uint8_t>& code);
    // The string instruction 0xEF and its operands (string_opcodes.cpp).
    bool ExecuteStringOp(int nTask, const std::vector<uint8_t>& code);
    bool ReadString(const Operand& op, std::string& strOut) const;
    bool WriteString(const Operand& op, const std::string& strText);
    bool Waits(int nTask);

    int nCurrentTask = 0;
    std::vector<uint8_t> memory;
    bool bBigEndian = false;
    std::vector<uint8_t> constantPool;
    CSimRobot robot;
    int32_t nReturnValue = 0;
    std::vector<std::vector<uint8_t>> tasks;
    std::vector<std::vector<uint8_t>> subroutines;
    std::vector<Task> taskStates;
    int64_t nSteps = 0;
};
