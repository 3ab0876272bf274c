// The simulated robot's program runner on a real compiled program, driven by the debugger's own
// messages: start a task, stop at a breakpoint, step over a call, into it and out of it, step past
// the breakpoint, suspend and resume, stop, and an array index out of its bounds as the
// firmware's exception; the program counters the robot reports follow the interpreter.
#include "compiler/codegen/segment_code.h"
#include "core/opcodes.h"
#include "tests/compiler/driver/program_runner.h"
#include "tests/sim/program_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t kTaskAt = 0x4100, kSubAt = 0x4000;
constexpr int kCallLine = 11, kAfterCallLine = 12, kBumpBodyLine = 6;

const char kRunnerProgram[] = "int nCount;\n"                // 0
                              "int nOther;\n"                // 1
                              "int nValues[3];\n"            // 2
                              "void bump()\n"                // 3
                              "{\n"                          // 4
                              "  nOther = 7;\n"              // 5
                              "  nCount = nCount + 1;\n"     // 6
                              "}\n"                          // 7
                              "task main()\n"                // 8
                              "{\n"                          // 9
                              "  nOther = 1;\n"              // 10
                              "  bump();\n"                  // 11
                              "  nOther = nCount + 2;\n"     // 12
                              "  nValues[nCount + 2] = 1;\n" // 13
                              "}\n";

class SimProgramRunnerTest : public ProgramRunnerFixture {
  protected:
    // The program compiled and loaded: task main at kTaskAt, subroutine bump at kSubAt, breakpoint
    // segments numbered as on the RCX in program slot 0.
    void SetUp() override {
        ProgramRunnerFixture::SetUp();
        theSettings.CreateMotorSetupProlog = 0;
        ApplyOptimizationPreset(0);
        ASSERT_TRUE(CompileText(kRunnerProgram, "runner.c")) << DescribeMessages();
        RegisterCodeSegments(*TheCompilation().pProgramNode);
        ASSERT_TRUE(GetTaskSegment(0) && GetSubroutineSegment(0));
        std::vector<sim::CSimProgramRunner::Segment> tasks(1), subs(1);
        tasks[0] = {CodeOf(*GetTaskSegment(0)), kTaskAt};
        subs[0] = {CodeOf(*GetSubroutineSegment(0)), kSubAt};
        runner.Load(tasks, subs);
    }
    // The address of the first instruction of a line, as the robot reports it.
    static uint16_t LineAddress(int nLine, bool bInTask = true) {
        CCodeSegment* pSegment = bInTask ? GetTaskSegment(0) : GetSubroutineSegment(0);
        CInstruction* p = pSegment->code.instructions.FindByPosition(0, nLine);
        EXPECT_NE(nullptr, p) << "line " << nLine;
        return uint16_t((bInTask ? kTaskAt : kSubAt) + (p ? p->GetAddress() : 0));
    }
    // The number of instructions with code on the line, as the debugger counts a statement.
    static int LineInstructions(int nLine) {
        int n = 0;
        for (CInstruction* p = GetTaskSegment(0)->code.instructions.GetFirst(); p; p = p->GetNext())
            n += p->IsCodeBearing() && p->GetSize() > 0 && p->pos.nLine == nLine;
        return n;
    }
    void Send(const std::vector<uint8_t>& message) {
        std::vector<uint8_t> reply;
        ASSERT_TRUE(state.AnswerDebugRequest(message, reply)) << int(message[0]);
    }
    void RunFor(int nTicks) {
        for (int i = 0; i < nTicks; ++i)
            runner.Tick(10);
    }
    int32_t Word(int nIndex) const { return runner.Vm().ReadInteger(43, nIndex, 1); }
    void BreakAt(uint16_t nAddress) {
        const uint16_t nOffset = uint16_t(nAddress - kTaskAt);
        Send({opcDebugSetBreak, 0x00, 40, uint8_t(nOffset), uint8_t(nOffset >> 8)});
    }

    sim::CSimProgramState state{10, true};
    sim::CSimProgramRunner runner{state, [](bool bTask, int i) { return bTask ? i + 40 : i; }};
};

TEST_F(SimProgramRunnerTest, ABreakpointStopsTheTaskAndStepsMoveItThroughTheProgram) {
    EXPECT_EQ(sim::SIM_TASK_STOPPED, state.tasks[0].nState);
    EXPECT_EQ(sim::SIM_TASK_UNDEFINED, state.tasks[1].nState);
    EXPECT_EQ(sim::SIM_MODE_ALL_STOPPED, state.nDebugMode);
    BreakAt(LineAddress(kCallLine));

    // Started and at once suspended: nothing runs until it is resumed.
    Send({opcBStartTask, 0x00});
    Send({opcDebugSuspendResume, 0x01, 0x00});
    RunFor(20);
    EXPECT_EQ(0, Word(1)) << "suspended before its first instruction";
    EXPECT_EQ(kTaskAt, state.tasks[0].nProgramCounter);
    Send({opcDebugSuspendResume, 0x00, 0x00});
    RunFor(20);
    EXPECT_EQ(sim::SIM_MODE_BREAKPOINT, state.nDebugMode);
    EXPECT_EQ(sim::SIM_TASK_AT_BREAKPOINT, state.tasks[0].nState);
    EXPECT_EQ(LineAddress(kCallLine), state.tasks[0].nProgramCounter);
    EXPECT_EQ(1, Word(1)) << "nOther = 1 ran before the stop";
    RunFor(20);
    EXPECT_EQ(LineAddress(kCallLine), state.tasks[0].nProgramCounter) << "it stays at the breakpoint";

    struct Step {
        const char* pszName;
        std::vector<uint8_t> message;
        uint16_t nPc;   // where the task stands afterwards
        uint8_t nDepth; // in how many calls
        int32_t nCount; // nCount afterwards
    } steps[] = {
        {"past the breakpoint into the call", {0xE2, 0x09, 1}, LineAddress(kBumpBodyLine - 1, false), 1, 0},
        {"into the next line of the subroutine", {0xE2, 0x05, 1}, LineAddress(kBumpBodyLine, false), 1, 0},
        {"out of the subroutine", {0xE2, 0x07, 0}, LineAddress(kAfterCallLine), 0, 1},
    };
    for (const Step& step : steps) {
        Send(step.message);
        RunFor(5);
        EXPECT_EQ(sim::SIM_MODE_SUSPENDED, state.nDebugMode) << step.pszName;
        EXPECT_EQ(sim::SIM_TASK_SUSPENDED, state.tasks[0].nState) << step.pszName;
        EXPECT_EQ(step.nPc, state.tasks[0].nProgramCounter) << step.pszName;
        EXPECT_EQ(step.nDepth, state.tasks[0].nStackDepth) << step.pszName;
        EXPECT_EQ(step.nCount, Word(0)) << step.pszName;
    }

    // Stopped and started again, to the breakpoint; a step over the call's line runs it whole.
    Send({opcStopAllTasks});
    EXPECT_EQ(sim::SIM_MODE_ALL_STOPPED, state.nDebugMode);
    RunFor(5);
    EXPECT_EQ(LineAddress(kAfterCallLine), state.tasks[0].nProgramCounter) << "a stopped task stays";
    Send({opcBStartTask, 0x00});
    RunFor(20);
    ASSERT_EQ(sim::SIM_MODE_BREAKPOINT, state.nDebugMode);
    Send({opcDebugSuspendResume, 0x06, uint8_t(LineInstructions(kCallLine))});
    RunFor(5);
    EXPECT_EQ(LineAddress(kAfterCallLine), state.tasks[0].nProgramCounter);
    EXPECT_EQ(0, state.tasks[0].nStackDepth);
    EXPECT_EQ(2, Word(0)) << "the call ran";
    EXPECT_EQ(7, Word(1));

    // Running on: nValues[2 + 2] is past the array's end, the firmware's "Array out of range".
    Send({opcDebugSuspendResume, 0x00, 0x00});
    RunFor(20);
    EXPECT_EQ(sim::SIM_MODE_EXCEPTION, state.nDebugMode);
    EXPECT_EQ(7, state.anException[0]);
    EXPECT_EQ(0, state.nCurrentTask);
    EXPECT_GE(state.nExceptionPc, LineAddress(13));
    EXPECT_EQ(4, Word(1)) << "nOther = nCount + 2 ran";
    Send({opcDebugClearException});
    EXPECT_EQ(sim::SIM_MODE_SUSPENDED, state.nDebugMode) << "the exception cleared";
}

TEST(SimProgramRunnerFaults, InterpreterFaultsAreTheFirmwaresExceptions) {
    struct Row {
        const char* pszFault;
        int nException;
    } rows[] = {
        {"program counter outside the code at 12", 13}, {"array index 4 out of bounds 0..2 at 30", 7},
        {"bad call of subroutine 9 at 4", 15},          {"unknown opcode 0xEE at 2", 11},
        {"unknown system function 3 at 2", 39},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.nException, sim::CSimProgramRunner::ExceptionOfFault(row.pszFault)) << row.pszFault;
}

} // namespace
