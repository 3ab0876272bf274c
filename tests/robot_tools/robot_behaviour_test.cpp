// What the simulated RCX and NXT do with a program's tasks, as tests/sim/ROBOT_BEHAVIOUR.md writes
// it down, each through the wire: a real program compiled and downloaded by the download window,
// then the robot's messages sent through a robot window's link, the status block read back as the
// debugger reads it and the program's globals with GetValue.
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "link/link_names.h"
#include "platform/nxt/nxt_protocol.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/nxt_tool_window.h"
#include "sim/nxt_brick.h"
#include "transfer_fixture.h"

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The debug modes and task states as the robot reports them.
enum : int { kNormal = 0, kSuspended = 1, kException = 2, kAllStopped = 3, kAtBreakpoint = 8 };
enum : int {
    kUndefined = 0,
    kStopped = 1,
    kRunning = 2,
    kWaiting = 3,
    kTaskSuspended = 4,
    kSuspendedInWait = 5,
    kTaskAtBreakpoint = 6
};

// main starts a counter and ends; the counter outlives it.
const char kOutliving[] = "int a;\nint nStarts;\nint nCount;\n"
                          "task counter()\n{\n  nStarts = nStarts + 1;\n  while (true)\n"
                          "    nCount = nCount + 1;\n}\n"
                          "task main()\n{\n  StartTask(counter);\n  a = 1;\n}\n";
enum : int { kMain = 0, kCounter = 1 };

// Every task ends by itself.
const char kEnding[] = "int a;\nlong total;\nint steps;\n"
                       "task summer()\n{\n  int i;\n  for (i = 0; i < 300; i++)\n  {\n"
                       "    total = total + i;\n    steps++;\n  }\n}\n"
                       "task main()\n{\n  StartTask(summer);\n  a = 7;\n}\n";

// Two tasks that never end; the second one in a wait nearly all the time.
const char kTwoRunning[] = "int n;\nint m;\n"
                           "task other()\n{\n  while (true)\n    m = m + 1;\n}\n"
                           "task main()\n{\n  StartTask(other);\n  while (true)\n    n = n + 1;\n}\n";
const char kWaitingBeside[] =
    "int n;\nint m;\n"
    "task other()\n{\n  while (true)\n  {\n    m = m + 1;\n    wait1Msec(1000);\n  }\n}\n"
    "task main()\n{\n  StartTask(other);\n  while (true)\n    n = n + 1;\n}\n";
// The second task faults at once (an index out of its array's bounds) and would then end.
const char kFaulting[] = "int a[3];\nint n;\nint m;\nint idx;\n"
                         "task other()\n{\n  idx = 7;\n  a[idx] = 5;\n  m = 1;\n}\n"
                         "task main()\n{\n  StartTask(other);\n  while (true)\n    n = n + 1;\n}\n";
enum : int { kOther = 1 };

class RobotBehaviourTest : public TransferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        ASSERT_TRUE(compiler.UseInstalledSystemIncludes()); // StartTask is the system's
        if (Nxt()) {
            theSettings.PlatformType = PLATFORM_NXT;
            theSettings.CheckAnyUSBConnection = 1;
            theSettings.UseLastSelectedNxt = 2;
            theSettings.NxtLinkSelection = 0;
            theSettings.WarnVersionOncePerSession = 0;
            brick = world.AddBrick("Veltra", "001653001122");
            brick->bInBluetoothReach = false;
        } else {
            UseSimulatedRcx();
        }
    }
    bool Nxt() const { return GetParam() == PLATFORM_NXT; }
    int Tasks() const { return Nxt() ? 20 : 10; }

    // The program compiled, downloaded by the download window and a robot window connected.
    bool Download(const char* pszProgram) {
        // Each program a file of its own: the compiler keeps a file it has read.
        strProgram = "behave" + std::to_string(++nDownloads);
        if (!Compile(pszProgram, strProgram + ".c") || !Transfer(Nxt() ? 7 : 8))
            return false;
        pWindow = Open();
        return pWindow && Connect(pWindow);
    }
    // One message through the window's link; the reply from its leading byte on.
    Bytes Send(const Bytes& message, int nReplyLength = 1) {
        if (!pWindow->SendMessageAndGetReply(message.data(), int(message.size()), nReplyLength, 1)) {
            ADD_FAILURE() << "no reply to message " << int(message[0]);
            return {};
        }
        const std::string& strReply = pWindow->LinkReply();
        return Bytes(strReply.begin(), strReply.end());
    }
    // The program started as the debugger's Start does: task 0 on the RCX, the file on the NXT.
    void StartProgram() {
        if (Nxt())
            ASSERT_TRUE(GetCurrentNxtTransport()->startProgram(strProgram + ".rxe", 0));
        else
            Send({0x71, 0x00});
    }
    // The robot runs on for a while: the NXT between telegrams, the RCX on its clock.
    void RunFor(int nExchanges) {
        for (int n = 0; n < nExchanges; ++n) {
            Send({0x10});
            if (!Nxt())
                pWorld->clock.SleepMsec(20);
        }
    }
    // The status block as the robot keeps it (header, task states, task records), unmasked.
    Bytes Status() {
        const int nSize = 10 + Tasks() + 4 * Tasks();
        Bytes block;
        for (int nAt = 0; nAt < nSize; nAt += 40) {
            const int n = std::min(40, nSize - nAt);
            Bytes reply = Send({0x01, uint8_t(nAt), uint8_t(n)}, n + 1);
            if (reply.size() != size_t(n + 1))
                return {};
            for (int i = 1; i <= n; ++i)
                block.push_back(uint8_t(reply[size_t(i)] ^ (i % 2 ? kReplyMask : 0)));
        }
        return block;
    }
    int DebugMode() {
        Bytes block = Status();
        return block.empty() ? -1 : block[0];
    }
    int TaskState(int nTask) {
        Bytes block = Status();
        return block.empty() ? -1 : block[size_t(10 + nTask)];
    }
    // A task's program counter, as the robot reports it.
    int TaskPc(int nTask) {
        Bytes block = Status();
        if (block.empty())
            return -1;
        const size_t i = size_t(10 + Tasks() + 4 * nTask);
        return Nxt() ? block[i] | (block[i + 1] << 8) : (block[i] << 8) | block[i + 1];
    }
    int ProgramByte() {
        Bytes block = Status();
        return block.empty() ? -1 : block[6];
    }
    // A global's word through GetValue (a long's low word on the NXT, its high word on the RCX).
    int Global(const char* pszName) {
        auto* pSymbol =
            dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, pszName));
        EXPECT_TRUE(pSymbol) << pszName;
        if (!pSymbol)
            return -1;
        const int nWord = pSymbol->GetWordAddress();
        Bytes reply = Send({0x12, 0x00, uint8_t(nWord)}, 3);
        return reply.size() == 3 ? int16_t(reply[1] | (reply[2] << 8)) : -1;
    }
    void SetGlobal(const char* pszName, int nValue) {
        auto* pSymbol =
            dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, pszName));
        ASSERT_TRUE(pSymbol) << pszName;
        const int nWord = pSymbol->GetWordAddress();
        Send({0xD3, 0x00, uint8_t(nWord), uint8_t(nWord >> 8), 0x02, uint8_t(nValue), uint8_t(nValue >> 8)});
    }
    // Whether the NXT names a program as running (GetCurrentProgramName).
    bool NxtNamesARunningProgram() {
        std::string strName;
        return GetCurrentNxtTransport()->getCurrentProgramName(strName) && !strName.empty();
    }
    // Runs until the program is all stopped; false when it never is.
    bool RunToEnd() {
        for (int n = 0; n < 400; ++n) {
            if (DebugMode() == kAllStopped)
                return true;
            RunFor(1);
        }
        ADD_FAILURE() << "debug mode " << DebugMode() << ", tasks " << TaskState(0) << TaskState(1)
                      << TaskState(2);
        return false;
    }

    CTestCommWindow* pWindow = nullptr;
    std::string strProgram;
    int nDownloads = 0;
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
};

// A started task runs until it ends, whatever main does: main ending stops nothing else, a task
// that ends leaves the others running, and the last one ending ends the program (the NXT then
// names no program as running).
TEST_P(RobotBehaviourTest, StartedTasksOutliveMainAndTheLastEndingEndsTheProgram) {
    ASSERT_TRUE(Download(kOutliving)) << AllBoxes();
    StartProgram();
    RunFor(20);
    EXPECT_EQ(1, Global("a"));
    EXPECT_EQ(kStopped, TaskState(kMain)) << "main ran to its end";
    EXPECT_EQ(kRunning, TaskState(kCounter)) << "counter runs on";
    EXPECT_EQ(kNormal, DebugMode());
    const int nBefore = Global("nCount");
    RunFor(5);
    EXPECT_GT(Global("nCount"), nBefore);
    if (Nxt()) {
        EXPECT_TRUE(NxtNamesARunningProgram());
    }

    // The counter stopped with StopTask: its count stays, and as the last task its stop ends the
    // program.
    Send({0x81, uint8_t(kCounter)});
    const int nStopped = Global("nCount");
    RunFor(5);
    EXPECT_EQ(nStopped, Global("nCount")) << "a stopped task runs no more";
    EXPECT_EQ(kStopped, TaskState(kCounter));
    EXPECT_EQ(kAllStopped, DebugMode());
    if (Nxt()) {
        EXPECT_FALSE(NxtNamesARunningProgram()) << "the program is over";
    }

    // A program whose tasks all end by themselves ends all stopped, every task run to its end.
    ASSERT_TRUE(Download(kEnding)) << AllBoxes();
    StartProgram();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(7, Global("a"));
    EXPECT_EQ(300, Global("steps"));
    EXPECT_EQ(kStopped, TaskState(0));
    EXPECT_EQ(kStopped, TaskState(1));
    if (Nxt()) {
        EXPECT_FALSE(NxtNamesARunningProgram()) << "a program that ended by itself is not running";
    }
}

// StartTask of a running task starts it again at its first instruction; StopTask of a task that
// is not running changes nothing; StopAllTasks stops every task and the program, and so does the
// end of a main that has two tasks besides it (its epilog stops them all).
TEST_P(RobotBehaviourTest, StartTaskStopTaskAndStopAll) {
    ASSERT_TRUE(Download(kOutliving)) << AllBoxes();
    StartProgram();
    RunFor(20);
    ASSERT_EQ(kRunning, TaskState(kCounter));
    ASSERT_EQ(1, Global("nStarts"));
    Send({0x71, uint8_t(kCounter)});
    RunFor(5);
    EXPECT_EQ(2, Global("nStarts")) << "counter began again at its first instruction";
    EXPECT_EQ(kRunning, TaskState(kCounter));
    Send({0x81, uint8_t(kMain)});
    EXPECT_EQ(kRunning, TaskState(kCounter)) << "stopping a stopped task stops nothing else";
    EXPECT_EQ(kNormal, DebugMode());

    Send({0x50});
    const int nStopped = Global("nCount");
    RunFor(5);
    EXPECT_EQ(nStopped, Global("nCount"));
    EXPECT_EQ(kStopped, TaskState(kCounter));
    EXPECT_EQ(kAllStopped, DebugMode());
    if (Nxt()) {
        EXPECT_FALSE(NxtNamesARunningProgram());
    }

    theSettings.CreateStopAllTasksMainEpilog = 1;
    ASSERT_TRUE(Download("int a;\nint nCount;\nint nOther;\n"
                         "task counter()\n{\n  while (true)\n    nCount = nCount + 1;\n}\n"
                         "task other()\n{\n  while (true)\n    nOther = nOther + 1;\n}\n"
                         "task main()\n{\n  StartTask(counter);\n  StartTask(other);\n  a = 1;\n}\n"))
        << AllBoxes();
    StartProgram();
    ASSERT_TRUE(RunToEnd()) << "main's end stopped its two tasks";
    EXPECT_EQ(1, Global("a"));
    for (int t : {0, 1, 2})
        EXPECT_EQ(kStopped, TaskState(t)) << "task " << t;
}

// Start and suspend holds task 0 at its first instruction (on the NXT it arms the next program
// start, while no program runs); a step runs the instructions it asks for and suspends again.
TEST_P(RobotBehaviourTest, StartSuspendedHoldsTaskZeroAtItsFirstInstructionAndAStepRunsIt) {
    ASSERT_TRUE(Download(kEnding)) << AllBoxes();
    StartProgram();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(7, Global("a"));
    ASSERT_EQ(300, Global("steps"));
    // The program ended by itself; started suspended, nothing of it runs.
    Bytes reply = Send({0xE2, 0x04, 0x00}, 2);
    ASSERT_EQ(2u, reply.size());
    EXPECT_EQ(0, reply[1]) << "accepted";
    if (Nxt()) {
        ASSERT_TRUE(GetCurrentNxtTransport()->startProgram(strProgram + ".rxe", 0));
        EXPECT_TRUE(NxtNamesARunningProgram()) << "a suspended program is a running one";
    }
    const int nFirstPc = TaskPc(0);
    RunFor(10);
    EXPECT_EQ(kSuspended, DebugMode());
    EXPECT_EQ(kTaskSuspended, TaskState(0));
    EXPECT_EQ(nFirstPc, TaskPc(0)) << "held where it starts";
    if (Nxt()) {
        EXPECT_EQ(0, Global("a")) << "a new start of the NXT program begins with its variables cleared";
    }
    EXPECT_EQ(kStopped, TaskState(1)) << "main has not started summer";

    // Step into main's first statement: StartTask(summer) runs, and main stands suspended after it.
    reply = Send({0xE2, 0x05, 0x01}, 2);
    ASSERT_EQ(2u, reply.size());
    EXPECT_EQ(0, reply[1]);
    RunFor(5);
    EXPECT_EQ(kSuspended, DebugMode());
    EXPECT_EQ(kTaskSuspended, TaskState(0));
    EXPECT_NE(nFirstPc, TaskPc(0)) << "the step moved main on";

    // Resumed, the program runs to its end (the RCX keeps its variables from run to run).
    Send({0xE2, 0x00, 0x00}, 2);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(7, Global("a"));
    EXPECT_EQ(Nxt() ? 300 : 600, Global("steps"));
}

// Each debug mode a message asks for and each task state, as the robot reports them after the
// message, in a program whose tasks run, wait or fault: a message's reply (0 taken, 1 refused),
// the debug mode, the states of main and the other task, and whether each task's count moves on
// (a task reported Running or Waiting runs, a held one does not).
struct StateRow {
    const char* pszName;
    const char* pszProgram;
    std::vector<Bytes> before; // sent first, the robot running on after each
    Bytes message;             // none: the state the program reached by itself
    int nReply;                // for a DebugSuspendResume
    int nMode;
    int anStates[2];
    int nMainMoves, nOtherMoves; // 1 its count grows, 0 it stays, -1 not looked at
};
const StateRow kStateRows[] = {
    {"both tasks run", kTwoRunning, {}, {}, 0, kNormal, {kRunning, kRunning}, 1, 1},
    {"a task in a wait waits", kWaitingBeside, {}, {}, 0, kNormal, {kRunning, kWaiting}, 1, 0},
    {"suspend holds every task, a waiting one in its wait",
     kWaitingBeside,
     {},
     {0xE2, 0x01, 0x00},
     0,
     kSuspended,
     {kTaskSuspended, kSuspendedInWait},
     0,
     0},
    {"resume lets them run and wait again",
     kWaitingBeside,
     {{0xE2, 0x01, 0x00}},
     {0xE2, 0x00, 0x00},
     0,
     kNormal,
     {kRunning, kWaiting},
     1,
     0},
    {"a step of one task holds the other",
     kTwoRunning,
     {},
     {0xE2, 0x15, 0x01},
     0,
     kSuspended,
     {kTaskSuspended, kTaskSuspended},
     0,
     0},
    {"a step of a task in a wait ends the wait and runs it",
     kWaitingBeside,
     {{0xE2, 0x01, 0x00}},
     {0xE2, 0x15, 0x01},
     0,
     kSuspended,
     {kTaskSuspended, kTaskSuspended},
     0,
     -1},
    {"a step of a stopped task is refused and changes nothing",
     kTwoRunning,
     {{0x81, 0x01}},
     {0xE2, 0x15, 0x01},
     1,
     kNormal,
     {kRunning, kStopped},
     1,
     0},
    {"a step of a stopped task in a held program changes nothing",
     kTwoRunning,
     {{0x81, 0x01}, {0xE2, 0x01, 0x00}},
     {0xE2, 0x15, 0x01},
     1,
     kSuspended,
     {kTaskSuspended, kStopped},
     0,
     0},
    {"start and suspend while running holds every task",
     kWaitingBeside,
     {},
     {0xE2, 0x04, 0x00},
     0,
     kSuspended,
     {kTaskSuspended, kSuspendedInWait},
     0,
     0},
    {"a fault holds every task", kFaulting, {}, {}, 0, kException, {kTaskSuspended, kTaskSuspended}, 0, 0},
    {"clearing the exception leaves them held",
     kFaulting,
     {},
     {0x16},
     0,
     kSuspended,
     {kTaskSuspended, kTaskSuspended},
     0,
     0},
    {"resume after a fault runs the faulted task on to its end",
     kFaulting,
     {{0x16}},
     {0xE2, 0x00, 0x00},
     0,
     kNormal,
     {kRunning, kStopped},
     1,
     -1},
    {"a step of the faulted task runs it on",
     kFaulting,
     {{0x16}},
     {0xE2, 0x15, 0x01},
     0,
     kSuspended,
     {kTaskSuspended, kTaskSuspended},
     0,
     -1},
};

TEST_P(RobotBehaviourTest, EachModeAndTaskStateAsTheRobotReportsIt) {
    theSettings.RunTimeArrayBoundsCheck = 1; // the faulting program's index is checked
    for (const StateRow& row : kStateRows) {
        SCOPED_TRACE(row.pszName);
        ASSERT_TRUE(Download(row.pszProgram)) << AllBoxes();
        StartProgram();
        RunFor(20);
        for (const Bytes& message : row.before) {
            Send(message, message[0] == 0xE2 ? 2 : 1);
            RunFor(5);
        }
        if (!row.message.empty()) {
            Bytes reply = Send(row.message, row.message[0] == 0xE2 ? 2 : 1);
            if (row.message[0] == 0xE2) {
                ASSERT_EQ(2u, reply.size());
                EXPECT_EQ(row.nReply, reply[1]) << "the reply";
            }
        }
        RunFor(5);
        EXPECT_EQ(row.nMode, DebugMode());
        EXPECT_EQ(row.anStates[0], TaskState(kMain)) << "main";
        EXPECT_EQ(row.anStates[1], TaskState(kOther)) << "the other task";
        const int nMain = Global("n"), nOther = Global("m");
        RunFor(10);
        if (row.nMainMoves >= 0) {
            EXPECT_EQ(row.nMainMoves == 1, Global("n") != nMain) << "main's count";
        }
        if (row.nOtherMoves >= 0) {
            EXPECT_EQ(row.nOtherMoves == 1, Global("m") != nOther) << "the other task's count";
        }
        EXPECT_EQ(row.nMode, DebugMode()) << "it stays so";
    }
}

// A step of a task goes on through its waits, the other task held: every step moves its program
// counter, and the count grows as the steps pass its statement, the robot's clock running while
// the program is held.
TEST_P(RobotBehaviourTest, EveryStepOfATaskInALoopWithAWaitMovesIt) {
    ASSERT_TRUE(Download("int m;\nint k;\ntask other()\n{\n  while (true)\n    k = k + 1;\n}\n"
                         "task main()\n{\n  StartTask(other);\n  while (true)\n  {\n    m = m + 1;\n"
                         "    wait1Msec(10);\n  }\n}\n"))
        << AllBoxes();
    StartProgram();
    RunFor(5);
    Send({0xE2, 0x01, 0x00}, 2);
    RunFor(2);
    const int nFirst = Global("m");
    for (int nStep = 0; nStep < 40; ++nStep) {
        SCOPED_TRACE("step " + std::to_string(nStep));
        const int nPc = TaskPc(kMain);
        Bytes reply = Send({0xE2, 0x05, 0x01}, 2);
        ASSERT_EQ(2u, reply.size());
        ASSERT_EQ(0, reply[1]);
        RunFor(2);
        ASSERT_EQ(kSuspended, DebugMode());
        ASSERT_NE(nPc, TaskPc(kMain)) << "the step ran nothing";
    }
    EXPECT_GE(Global("m"), nFirst + 5) << "40 steps went round the loop";
}

// A breakpoint holds the task that reached it and the program; a step past it (mode 9) runs the
// task on by its count and holds it; continuing past it (mode 10) runs the program until the task
// comes round to it again.
TEST_P(RobotBehaviourTest, ABreakpointHoldsTheProgramAndModesNineAndTenGoPastIt) {
    ASSERT_TRUE(Download(kTwoRunning)) << AllBoxes();
    Send({0xE2, 0x04, 0x00}, 2);
    if (Nxt()) {
        ASSERT_TRUE(GetCurrentNxtTransport()->startProgram(strProgram + ".rxe", 0));
    }
    const int nStart = TaskPc(kMain);
    Send({0xE2, 0x00, 0x00}, 2);
    RunFor(20);
    Send({0xE2, 0x01, 0x00}, 2);
    const int nAt = TaskPc(kMain), nOffset = nAt - nStart;
    const uint8_t nSegment = Nxt() ? 0 : 40;
    Send({0xE4, 0x00, nSegment, uint8_t(nOffset), uint8_t(nOffset >> 8)}, 2);
    Send({0xE2, 0x00, 0x00}, 2);
    RunFor(10);
    ASSERT_EQ(kAtBreakpoint, DebugMode());
    EXPECT_EQ(kTaskAtBreakpoint, TaskState(kMain));
    EXPECT_EQ(kTaskSuspended, TaskState(kOther));
    EXPECT_EQ(nAt, TaskPc(kMain));

    Bytes reply = Send({0xE2, 0x09, 0x01}, 2);
    ASSERT_EQ(2u, reply.size());
    EXPECT_EQ(0, reply[1]);
    RunFor(5);
    EXPECT_EQ(kSuspended, DebugMode());
    EXPECT_EQ(kTaskSuspended, TaskState(kMain));
    EXPECT_EQ(kTaskSuspended, TaskState(kOther));
    EXPECT_NE(nAt, TaskPc(kMain)) << "stepped past the breakpoint";

    const int nCount = Global("n");
    Send({0xE2, 0x0A, 0x00}, 2);
    RunFor(10);
    EXPECT_EQ(kAtBreakpoint, DebugMode()) << "round the loop to the breakpoint again";
    EXPECT_EQ(kTaskAtBreakpoint, TaskState(kMain));
    EXPECT_EQ(kTaskSuspended, TaskState(kOther));
    EXPECT_EQ(nAt, TaskPc(kMain));
    EXPECT_NE(nCount, Global("n")) << "the program ran on";
}

// A new program stops the old one, leaves its own tasks defined and stopped, its variables
// cleared, and moves the program byte on, so the debugger reads the program's map again (the NXT
// takes the program up when it starts it).
TEST_P(RobotBehaviourTest, ANewDownloadStopsEverythingAndMovesTheProgramByteOn) {
    ASSERT_TRUE(Download(kOutliving)) << AllBoxes();
    StartProgram();
    RunFor(20);
    ASSERT_EQ(kRunning, TaskState(kCounter));
    const int nByte = ProgramByte();
    ASSERT_TRUE(Download(kEnding)) << AllBoxes();
    if (Nxt()) { // the NXT takes the program up when it starts it: held at its start, then stopped
        Send({0xE2, 0x04, 0x00}, 2);
        StartProgram();
        EXPECT_EQ(0, Global("steps")) << "the new program's variables start cleared";
        Send({0x50});
    }
    EXPECT_NE(nByte, ProgramByte());
    EXPECT_EQ(kAllStopped, DebugMode());
    for (int t : {0, 1})
        EXPECT_EQ(kStopped, TaskState(t)) << "task " << t;
    EXPECT_EQ(kUndefined, TaskState(2));
    EXPECT_EQ(0, Global("steps")) << "the new program's variables start cleared";
}

INSTANTIATE_TEST_SUITE_P(Robots, RobotBehaviourTest, ::testing::Values(int(PLATFORM_RCX), int(PLATFORM_NXT)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == PLATFORM_NXT ? "Nxt" : "Rcx");
                         });

} // namespace
