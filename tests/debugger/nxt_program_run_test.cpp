// A real NXT program on the simulated brick: compiled, its image written over the simulated USB
// link, started from the debugger's Start button with a breakpoint on a line by itself. The
// brick runs the image's code: the debugger reads the flash pointer map the brick laid out, the
// task stops at the breakpoint, the globals read back hold what the program computed, and a step
// runs the line. A started file that is no program image leaves the brick's state alone.
#include "compiler/codegen/nxt_program_image.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/instruction.h"
#include "debugger/breakpoints.h"
#include "nxt_brick_fixture.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/nxt_tool_window.h"

#include <cstdio>

namespace {

constexpr int kBreakLine = 6, kNextLine = 7;

const char kProgram[] = "int nCount;\n"                  // 0
                        "int nResult;\n"                 // 1
                        "task main()\n"                  // 2
                        "{\n"                            // 3
                        "  while (nCount < 3000)\n"      // 4
                        "    nCount = nCount + 3;\n"     // 5
                        "  nResult = nCount + 5;\n"      // 6
                        "  nResult = nResult * 2;\n"     // 7
                        "  while (1)\n    nCount = 1;\n" // 8, 9
                        "}\n";

class NxtProgramRunTest : public NxtBrickDebuggerTest {
  protected:
    void SetUp() override {
        NxtBrickDebuggerTest::SetUp();
        RegisterBreakpointListFactory();
        theSettings.IncludeSystemDefinitions = 0;
        theSettings.CreateMotorSetupProlog = 0;
        helper->AddFile("run.c", kProgram);
        CompileResult result = helper->Compile("run.c");
        ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
        ASSERT_NE(nullptr, TheCompilation().pProgramNode);
        RegisterCodeSegments(*TheCompilation().pProgramNode);
        std::string strError;
        ASSERT_TRUE(MakeNxtProgramImage(image, strError)) << strError;
    }
    // The debugger open on the brick and the image written to it as run.rxe.
    CProgramDebugDlg* OpenAndDownload(const std::vector<uint8_t>& bytes) {
        CProgramDebugDlg* pWindow = OpenDebugger();
        if (!pWindow || !PollUntil(pWindow, [&] { return pWindow->nPollState >= POLL_BEGIN_DELAY; }))
            return nullptr;
        platform::nxt::CKestrafon* pTransport = GetCurrentNxtTransport();
        if (!pTransport || !pTransport->writeFile("run.rxe", bytes.data(), int(bytes.size()), true))
            return nullptr;
        return pWindow;
    }
    // A global's value as the debugger reads it, through the transport's variable read.
    int Global(const char* pszName) {
        auto* pSymbol =
            dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, pszName));
        EXPECT_TRUE(pSymbol) << pszName;
        uint8_t ab[2] = {};
        platform::nxt::CKestrafon* pTransport = GetCurrentNxtTransport();
        EXPECT_TRUE(pSymbol && pTransport && pTransport->readVariables(pSymbol->GetByteAddress(), 2, ab))
            << pszName;
        return int16_t(ab[0] | (ab[1] << 8));
    }
    static uint16_t LineOffset(int nLine) {
        CInstruction* p = FindBreakpointInstruction(CSourcePosition(0, nLine), 0);
        EXPECT_TRUE(p) << "line " << nLine;
        return p ? p->GetAddress() : 0;
    }
    // Task main held at its first instruction, the program suspended, as a suspended start leaves it.
    void ExpectSuspendedAtItsStart() {
        EXPECT_EQ(sim::SIM_MODE_SUSPENDED, brick->program.nDebugMode);
        EXPECT_EQ(sim::SIM_TASK_SUSPENDED, brick->program.tasks[0].nState);
        // The brick counts program counters from four bytes past the image's map.
        const int nMainAt = image[200 + 4] | (image[200 + 5] << 8);
        EXPECT_EQ(nMainAt - 4, brick->program.tasks[0].nProgramCounter) << "at main's first instruction";
    }
    // Step pressed, then time for the brick to run, were it running.
    bool StepAndLetTheBrickRun(CProgramDebugDlg* pWindow) {
        pWindow->OnButton(IDC_DEBUG_STEP);
        if (!PollUntil(
                pWindow, [&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }, 4000))
            return false;
        for (int i = 0; i < 20; ++i) {
            clock.nNow += 100;
            PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; });
        }
        return true;
    }
    std::vector<uint8_t> image;
};

TEST_F(NxtProgramRunTest, TheDownloadedProgramRunsToABreakpointShowsItsGlobalsAndSteps) {
    ASSERT_TRUE(ToggleBreakpointAtLine(nullptr, BKPT_SOURCE_LINE, 0, 0, kBreakLine));
    CProgramDebugDlg* pWindow = OpenAndDownload(image);
    ASSERT_TRUE(pWindow) << AllBoxes();
    ASSERT_TRUE(brick->HasWholeFile("run.rxe", image));
    EXPECT_EQ(sim::SIM_TASK_UNDEFINED, brick->program.tasks[0].nState) << "nothing runs before the start";

    pWindow->OnButton(IDC_DEBUG_START);
    ASSERT_TRUE(PollUntil(
        pWindow, [&] { return DebugStatusBlock.anTaskStates[0] == TASK_STATE_AT_BREAKPOINT; }, 4000))
        << AllBoxes();
    EXPECT_EQ(sim::SIM_MODE_BREAKPOINT, brick->program.nDebugMode);

    // The map the brick laid out for the image, as the debugger read it: task main's code where
    // the image's offset table puts it.
    const uint32_t nImageAt = sim::CSimNxtBrick::kProgramImageAt;
    const uint32_t nMainAt = image[200 + 4] | (image[200 + 5] << 8);
    EXPECT_EQ(nImageAt + nMainAt, GetProgramMemoryMap().GetTaskStart(0));
    EXPECT_EQ(int32_t(nImageAt + nMainAt + LineOffset(kBreakLine)),
              DebugStatusBlock.aTaskEntries[0].nAddress);
    char szAt[40];
    std::snprintf(szAt, sizeof szAt, "Task: main+0x%04X", unsigned(LineOffset(kBreakLine)));
    const std::string strReport = std::string("Breakpoint in task 'main'[0] at ") + szAt;
    auto reported = [&] {
        for (const std::string& strBox : Boxes())
            if (strBox == strReport)
                return true;
        return false;
    };
    for (int nCycle = 0; nCycle < 3 && !reported(); ++nCycle) {
        clock.nNow += 100;
        PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; });
        clock.nNow += 100;
        PollUntil(pWindow, [&] { return pWindow->nPollState != POLL_DELAY; });
    }
    EXPECT_TRUE(reported()) << AllBoxes();

    EXPECT_EQ(3000, Global("nCount")) << "the loop ran to its end";
    EXPECT_EQ(0, Global("nResult")) << "the line of the breakpoint has not run";

    // A step runs the line and stops the task on the next one.
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));
    pWindow->OnButton(IDC_DEBUG_STEP);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));
    ASSERT_TRUE(PollUntil(
        pWindow, [&] { return DebugStatusBlock.anTaskStates[0] == TASK_STATE_SUSPENDED; }, 4000))
        << AllBoxes();
    EXPECT_EQ(sim::SIM_MODE_SUSPENDED, brick->program.nDebugMode);
    EXPECT_EQ(3005, Global("nResult"));
    EXPECT_EQ(int32_t(nImageAt + nMainAt + LineOffset(kNextLine)), DebugStatusBlock.aTaskEntries[0].nAddress);
}

// A breakpoint on the program's first statement: Start leaves the program suspended at its first
// instruction until the breakpoints are on the brick, so the first test of the loop stops before
// the loop has run once. And a step on a stopped program starts it suspended, never running.
TEST_F(NxtProgramRunTest, ABreakpointOnTheFirstStatementStopsThereAndAStepStartsSuspended) {
    constexpr int kFirstLine = 4; // "  while (nCount < 3000)"
    ASSERT_TRUE(ToggleBreakpointAtLine(nullptr, BKPT_SOURCE_LINE, 0, 0, kFirstLine));
    CProgramDebugDlg* pWindow = OpenAndDownload(image);
    ASSERT_TRUE(pWindow) << AllBoxes();
    pWindow->OnButton(IDC_DEBUG_START);
    ASSERT_TRUE(PollUntil(
        pWindow, [&] { return DebugStatusBlock.anTaskStates[0] == TASK_STATE_AT_BREAKPOINT; }, 4000))
        << AllBoxes();
    const uint32_t nMainAt = sim::CSimNxtBrick::kProgramImageAt + (image[200 + 4] | (image[200 + 5] << 8));
    // The status is read in pieces: the task's record follows its state.
    ASSERT_TRUE(PollUntil(
        pWindow, [&] { return DebugStatusBlock.aTaskEntries[0].nAddress != 0; }, 4000));
    EXPECT_EQ(int32_t(nMainAt + LineOffset(kFirstLine)), DebugStatusBlock.aTaskEntries[0].nAddress);
    EXPECT_EQ(0, Global("nCount")) << "the loop has not run";

    // Stopped, the program is stepped: it starts suspended at its first instruction.
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));
    pWindow->OnButton(IDC_DEBUG_START); // "Stop"
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));
    ASSERT_TRUE(PollUntil(
        pWindow, [&] { return brick->program.nDebugMode == sim::SIM_MODE_ALL_STOPPED; }, 4000));
    ASSERT_TRUE(PollUntil(
        pWindow, [&] { return DebugStatusBlock.nState == DEBUG_STATE_ALL_STOPPED; }, 4000));
    ASSERT_TRUE(StepAndLetTheBrickRun(pWindow));
    ExpectSuspendedAtItsStart();
    EXPECT_EQ(0, Global("nCount")) << "the stepped program did not run on";
    EXPECT_EQ(0, Global("nResult"));
}

// A program that ended by itself is no longer the brick's running program: a step starts it again
// suspended at its first instruction, and nothing of it runs.
TEST_F(NxtProgramRunTest, AStepAfterTheProgramEndedByItselfStartsItSuspendedAtItsFirstInstruction) {
    helper->AddFile("ends.c", "int b;\ntask main()\n{\n  while (b < 117)\n    b = b + 1;\n}\n");
    CompileResult result = helper->Compile("ends.c");
    ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
    RegisterCodeSegments(*TheCompilation().pProgramNode);
    std::string strError;
    ASSERT_TRUE(MakeNxtProgramImage(image, strError)) << strError;
    CProgramDebugDlg* pWindow = OpenAndDownload(image);
    ASSERT_TRUE(pWindow) << AllBoxes();
    pWindow->OnButton(IDC_DEBUG_START);
    ASSERT_TRUE(PollUntil(
        pWindow, [&] { return brick->program.nDebugMode == sim::SIM_MODE_ALL_STOPPED && Global("b") == 117; },
        4000))
        << "it ran to its end by itself";
    EXPECT_TRUE(brick->strRunningProgram.empty()) << "an ended program is not running";
    ASSERT_TRUE(PollUntil(
        pWindow, [&] { return DebugStatusBlock.nState == DEBUG_STATE_ALL_STOPPED; }, 4000));
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));

    ASSERT_TRUE(StepAndLetTheBrickRun(pWindow));
    ExpectSuspendedAtItsStart();
    EXPECT_EQ(0, Global("b")) << "started again, the program has not run";
    EXPECT_EQ("run.rxe", brick->strRunningProgram);
}

// A program that faults before the debugger's first status read after Start: the exception's box
// names where the task stands, as the brick reports it, not an unread place of 0.
TEST_F(NxtProgramRunTest, AnExceptionAtOnceAfterStartNamesTheTasksProgramCounter) {
    helper->AddFile("fault.c",
                    "int a[3];\nint i;\ntask main()\n{\n  for (i = 0; i < 10; i++)\n    a[i] = i;\n}\n");
    theSettings.RunTimeArrayBoundsCheck = 1;
    CompileResult result = helper->Compile("fault.c");
    ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
    RegisterCodeSegments(*TheCompilation().pProgramNode);
    std::string strError;
    ASSERT_TRUE(MakeNxtProgramImage(image, strError)) << strError;
    CProgramDebugDlg* pWindow = OpenAndDownload(image);
    ASSERT_TRUE(pWindow) << AllBoxes();
    pWindow->OnButton(IDC_DEBUG_START);
    // The report the exception's box shows.
    auto report = [&] {
        for (const platform::ModalRequest& request : hook.Requests())
            if (request.strText.find("Task PC:") != std::string::npos)
                return request.strText;
        return std::string();
    };
    for (int nCycle = 0; nCycle < 20 && report().empty(); ++nCycle) {
        clock.nNow += 100;
        PollUntil(pWindow, [&] { return !report().empty(); });
    }
    ASSERT_FALSE(report().empty()) << AllBoxes();
    EXPECT_NE(std::string::npos, report().find("Task PC: Task: main+0x")) << report();
    EXPECT_EQ(std::string::npos, report().find("Task offset start")) << report();
}

TEST_F(NxtProgramRunTest, AStartedFileThatIsNoImageOrIsDamagedRunsNothing) {
    struct Row {
        const char* pszName;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> shortened(image.begin(), image.end() - 3);
    std::vector<uint8_t> badOffsets = image;
    badOffsets[200 + 4] = 0xFF;
    badOffsets[200 + 5] = 0x7F;
    std::vector<uint8_t> unsigned_(image);
    unsigned_[0] = 'X';
    const Row rows[] = {
        {"not an image", {1, 2, 3, 4}},
        {"no signature", unsigned_},
        {"cut short", shortened},
        {"an offset past its end", badOffsets},
    };
    CProgramDebugDlg* pWindow = OpenAndDownload({9});
    ASSERT_TRUE(pWindow) << AllBoxes();
    platform::nxt::CKestrafon* pTransport = GetCurrentNxtTransport();
    for (const Row& row : rows) {
        ASSERT_TRUE(pTransport->writeFile("run.rxe", row.bytes.data(), int(row.bytes.size()), true))
            << row.pszName;
        ASSERT_TRUE(pTransport->startProgram("run.rxe", 0)) << row.pszName;
        EXPECT_FALSE(brick->runner.IsLoaded()) << row.pszName;
        EXPECT_EQ(sim::SIM_TASK_UNDEFINED, brick->program.tasks[0].nState) << row.pszName;
        EXPECT_EQ(0u, brick->parameters.count({24, 2})) << row.pszName;
        ASSERT_TRUE(pTransport->stopProgram()) << row.pszName;
    }
}

} // namespace
