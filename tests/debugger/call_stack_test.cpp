// The call stack window against the simulated robots: the selected task's stack read from robot
// memory (32-bit reads on the NXT, 16-bit on the RCX), each frame named through the program
// memory map of the compiled program, and the robot's sizes held to the window's table.
#include "compiler/codegen/segment_code.h"
#include "core/opcodes.h"
#include "list_window_fixture.h"

#include "compiler/frontend/symbols.h"
#include "debugger/call_stack_window.h"
#include "debugger/list_window_factory.h"

namespace {

constexpr uint32_t kCallStackFlashMap = 0x00200000;
constexpr uint32_t kNxtStackBase = 0x00301000; // past 16 bits: only the 32-bit read reaches it

// main calls first, first calls second, second calls third.
constexpr const char* kThreeDeep = "int nDepth;\n"
                                   "void third()\n{\n  nDepth = 3;\n}\n"
                                   "void second()\n{\n  third();\n  nDepth = 2;\n}\n"
                                   "void first()\n{\n  second();\n  nDepth = 1;\n}\n"
                                   "task main()\n{\n  first();\n}\n";

std::string SegmentName(CCodeSegment* pSegment) {
    return pSegment && pSegment->pProcedureSymbol ? pSegment->pProcedureSymbol->strName : std::string();
}

class CallStackNxtTest : public NxtListWindowTest {
  protected:
    // The program compiled and laid out in flash as the brick keeps it: task main from 0x100,
    // the subroutines one after another from 0x200. Each subroutine's start (relative to the map)
    // by name.
    void CompileThreeDeep() {
        theSettings.IncludeSystemDefinitions = 0;
        helper->AddFile("main.c", kThreeDeep);
        CompileResult result = helper->Compile("main.c");
        ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
        RegisterCodeSegments(*TheCompilation().pProgramNode);
        std::vector<uint16_t> subStarts;
        uint16_t a = 0x200;
        for (int s = 0; s < 160 && GetSubroutineSegment(s); ++s) {
            subStarts.push_back(a);
            starts[SegmentName(GetSubroutineSegment(s))] = a;
            a = uint16_t(a + std::max(SegmentSize(GetSubroutineSegment(s)), 2));
        }
        ASSERT_EQ(3u, subStarts.size()) << "three subroutines";
        starts["main"] = 0x100;
        brick->parameters[{24, 2}] = int32_t(kCallStackFlashMap);
        brick->parameters[{24, 51}] = int32_t(kNxtStackBase);
        std::vector<uint8_t> map = sim::NxtFlashPointerMap({0x0100}, subStarts, 20, a);
        for (size_t i = 0; i < map.size(); ++i)
            brick->memory[kCallStackFlashMap + uint32_t(i)] = map[i];
        brick->program.LoadProgram(1);
    }
    void SetStack(const std::vector<uint32_t>& entries) {
        for (size_t i = 0; i < entries.size(); ++i)
            for (int k = 0; k < 4; ++k)
                brick->memory[kNxtStackBase + uint32_t(4 * i + k)] = uint8_t(entries[i] >> (8 * k));
    }
    uint32_t At(const std::string& strName, uint32_t nOffset) {
        return kCallStackFlashMap + starts[strName] + nOffset;
    }
    CCallStackWnd* OpenCallStack() {
        pDebugger = OpenDebugger();
        if (!pDebugger || !PollUntil(pDebugger, [&] { return pDebugger->nPollState >= POLL_BEGIN_DELAY; }))
            return nullptr;
        CreateDebugWindow(8);
        auto* pWindow = dynamic_cast<CCallStackWnd*>(GetDebugWindow(8));
        if (pWindow)
            pWindow->ShowPane(1);
        return pWindow;
    }
    std::vector<std::vector<uint8_t>> Sent(uint8_t nOpcode) {
        return MessagesWithOpcode(brick->robotMessages, nOpcode, false);
    }
    std::map<std::string, uint32_t> starts;
    CProgramDebugDlg* pDebugger = nullptr;
};

TEST_F(CallStackNxtTest, AProgramThreeCallsDeepShowsItsFrames) {
    CompileThreeDeep();
    // Task main runs inside third: its frames hold the return addresses into second, first and
    // main, each frame's first entry pointing at the frame below.
    brick->program.tasks[0].nState = sim::SIM_TASK_RUNNING;
    brick->program.nDebugMode = sim::SIM_MODE_NORMAL;
    brick->program.tasks[0].nStackDepth = 6;
    brick->program.tasks[0].nFramePointer = 4;
    SetStack({255, At("main", 2), 0, At("first", 3), 2, At("second", 1)});
    CCallStackWnd* pWindow = OpenCallStack();
    ASSERT_TRUE(pWindow);
    g_debugger.nSelectedTask = 0;
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(3, 0) == "0x00"; }))
        << pWindow->GetCellText(0, 1) << " | " << pWindow->GetCellText(1, 1);

    struct Row {
        const char* pszOffset;
        const char* pszLocation;
    };
    const Row expected[] = {
        {"0x04", "Sub: second+0x0001"},
        {"0x02", "Sub: first+0x0003"},
        {"0x00", "Task: main+0x0002"},
    };
    EXPECT_EQ("PC", pWindow->GetCellText(0, 0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].pszOffset, pWindow->GetCellText(i + 1, 0)) << "frame " << i;
        EXPECT_EQ(expected[i].pszLocation, pWindow->GetCellText(i + 1, 1)) << "frame " << i;
    }
    EXPECT_EQ("", pWindow->GetCellText(4, 1)) << "nothing past the outermost frame";
    EXPECT_EQ("Call Stack - 'main'", pWindow->GetTitle());

    // The stack's address came with the system-value read; the stack itself with the 32-bit read.
    std::vector<std::vector<uint8_t>> values = Sent(opcSystemFunction);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ((std::vector<uint8_t>{opcSystemFunction, sysFuncBulkSysParms, 1, 24, 0, 51}), values[0]);
    std::vector<std::vector<uint8_t>> reads = Sent(opcUploadMemoryContentsBig);
    bool bStackRead = false;
    for (const std::vector<uint8_t>& m : reads)
        bStackRead |= m == std::vector<uint8_t>{opcUploadMemoryContentsBig, 0x00, 0x10, 0x30, 0x00, 24};
    EXPECT_TRUE(bStackRead) << "six 4-byte entries at the 32-bit address";
    EXPECT_TRUE(Sent(opcUploadMemoryContents).empty()) << "no 16-bit read of a 32-bit address";
}

TEST_F(CallStackNxtTest, TheWalkStopsWhereTheFramesDoNotGoDown) {
    CompileThreeDeep();
    brick->program.tasks[0].nState = sim::SIM_TASK_RUNNING;
    brick->program.nDebugMode = sim::SIM_MODE_NORMAL;
    brick->program.tasks[0].nStackDepth = 6;
    brick->program.tasks[0].nFramePointer = 4;
    // The frame at 4 points at 3: not two entries further down, so the walk ends after it; and a
    // return address outside every task and subroutine is named as such.
    SetStack({255, At("main", 2), 0, At("first", 3), 3, 0x00900000});
    CCallStackWnd* pWindow = OpenCallStack();
    ASSERT_TRUE(pWindow);
    g_debugger.nSelectedTask = 0;
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(1, 0) == "0x04"; }));
    EXPECT_EQ("BAD_LOC +0x900000", pWindow->GetCellText(1, 1));
    EXPECT_EQ("", pWindow->GetCellText(2, 0));
}

struct FrameCase {
    const char* pszName;
    int nState;
    int nDepth;
    int nFramePointer;
    const char* pszRow0Column1; // empty: the task's location
    int nRowsWithText;
};

class CallStackRowsTest : public CallStackNxtTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(CallStackRowsTest, RowsShownForTheTaskAndItsStack) {
    const FrameCase& c = GetParam();
    CompileThreeDeep();
    brick->program.tasks[0].nState = c.nState;
    brick->program.nDebugMode = sim::SIM_MODE_NORMAL;
    brick->program.tasks[0].nStackDepth = uint8_t(c.nDepth);
    brick->program.tasks[0].nFramePointer = uint8_t(c.nFramePointer);
    std::vector<uint32_t> stack(256, 0);
    stack[0] = 255;
    stack[1] = At("main", 2);
    SetStack(stack);
    CCallStackWnd* pWindow = OpenCallStack();
    ASSERT_TRUE(pWindow);
    g_debugger.nSelectedTask = 0;
    if (c.nState == sim::SIM_TASK_RUNNING) {
        ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(0, 0) == "PC"; }));
    }
    if (c.pszRow0Column1[0]) {
        ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(0, 1) == c.pszRow0Column1; }));
    }
    int nRows = 0;
    for (int r = 0; r < pWindow->GetRowCount(); ++r)
        nRows += !pWindow->GetCellText(r, 1).empty();
    EXPECT_EQ(c.nRowsWithText, nRows);
    EXPECT_LE(pWindow->GetEntriesRead(), kCallStackEntries);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CallStackRowsTest,
    ::testing::Values(
        // A stopped task has no stack to show.
        FrameCase{"StoppedTask", sim::SIM_TASK_STOPPED, 2, 0, "Inactive", kCallStackEntries},
        // Frame pointer 255: the task is in its own code, only the PC row.
        FrameCase{"NoFrame", sim::SIM_TASK_RUNNING, 2, 255, "", 1},
        FrameCase{"OneFrame", sim::SIM_TASK_RUNNING, 2, 0, "", 2},
        // A garbage depth past the table is held to it, and a stack not read whole is not walked.
        FrameCase{"DepthPastTheTable", sim::SIM_TASK_RUNNING, 200, 0, "", 1}),
    [](const auto& info) { return std::string(info.param.pszName); });

// ---- RCX ----------------------------------------------------------------------------------------

class CallStackRcxTest : public RcxListWindowTest {};

TEST_F(CallStackRcxTest, ASixtyEntryStackIsReadInChunksOfTheUploadLimit) {
    CompileProgram();
    uint16_t starts[10] = {};
    LoadCompiledProgramIntoRcx(0x1000, starts, 1);
    robot.SetValue(24, 51, 0x2000);
    std::vector<uint8_t> stack(120, 0);
    stack[0] = 0x00; // the outermost frame at 0: next 255, the return into main
    stack[1] = 0xFF;
    const uint16_t nReturn = uint16_t(starts[0] + 1);
    stack[2] = uint8_t(nReturn >> 8);
    stack[3] = uint8_t(nReturn);
    robot.SetMemory(0x2000, stack);
    robot.EditProgram([](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_NORMAL;
        program.tasks[0].nState = sim::SIM_TASK_RUNNING;
        program.tasks[0].nStackDepth = 60;
        program.tasks[0].nFramePointer = 0;
    });
    auto* pWindow = OpenWindow<CCallStackWnd>(8);
    ASSERT_TRUE(pWindow);
    g_debugger.nSelectedTask = 0;
    robot.ClearHistory();
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(1, 0) == "0x00"; }));
    EXPECT_EQ("Task: main+0x0001", pWindow->GetCellText(1, 1));
    std::vector<std::vector<uint8_t>> reads;
    for (std::vector<uint8_t> m : robot.Messages())
        if (!m.empty() && (m[0] & 0xF7) == opcUploadMemoryContents && m.size() >= 4 && m[2] == 0x20) {
            m[0] &= 0xF7;
            reads.push_back(m);
        }
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ((std::vector<uint8_t>{opcUploadMemoryContents, 0x00, 0x20, 100}), reads[0]);
    EXPECT_EQ((std::vector<uint8_t>{opcUploadMemoryContents, 0x64, 0x20, 20}), reads[1]);
}

} // namespace
