// The poll machine against the simulated RCX over a pseudo-terminal: the opening sequence on the
// wire, the memory map read from the robot's table, the refresh modes, the delay and the pause.
#include "core/opcodes.h"
#include "debug_fixture.h"

namespace {

constexpr uint16_t kPollMapLocation = 0x3C00;

class RcxDebuggerTest : public DebuggerTest {
  protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        UseSimulatedRcx();
    }
    // The compiled program as the robot holds it after a download: subroutines then tasks of
    // program slot 0 from 0x4000, the datalog behind them.
    void DownloadProgram() {
        CompileProgram();
        LoadCompiledProgramIntoRcx(kPollMapLocation, nTaskStarts, 2);
    }
    uint16_t nTaskStarts[10] = {};
};

TEST_F(RcxDebuggerTest, OpeningTheDebuggerReadsStatusAndMapInOrder) {
    DownloadProgram();
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState >= POLL_BEGIN_DELAY; }))
        << pWindow->nPollState;
    const std::vector<std::vector<uint8_t>> expected = {
        {opcClearAllItems, 0x20, 0x00},
        {opcGetValue, 0x18, 0x02},
        {opcDebugGetStatus, 0x00, 0x3C},
        {opcDebugGetStatus, 0x3C, 0x0A},
        {opcUploadMemoryContents, uint8_t(kPollMapLocation), uint8_t(kPollMapLocation >> 8), 0x64},
        {opcUploadMemoryContents, uint8_t(kPollMapLocation + 100), uint8_t((kPollMapLocation + 100) >> 8),
         0x58},
    };
    std::vector<std::vector<uint8_t>> sent = MessagesFrom(robot.Messages(), opcClearAllItems);
    ASSERT_GE(sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], sent[i]) << "message " << i;
    EXPECT_EQ(expected.size(), sent.size()) << "nothing else in the first cycle";
    EXPECT_EQ("All Stopped", pWindow->taskRows.strDebugState);
    EXPECT_EQ(TASK_STATE_STOPPED, DebugStatusBlock.anTaskStates[0]);
    EXPECT_EQ(TASK_STATE_UNDEFINED, DebugStatusBlock.anTaskStates[2]);
    EXPECT_EQ("main", pWindow->taskRows.aTasks[0].strName);
    EXPECT_EQ("Start", pWindow->GetControlText(IDC_DEBUG_START));
    EXPECT_TRUE(pWindow->IsControlEnabled(IDC_DEBUG_START));
    EXPECT_FALSE(pWindow->IsControlEnabled(IDC_DEBUG_SUSPEND));
    EXPECT_EQ("Pause Refresh", pWindow->GetControlText(IDC_DEBUG_CONTINUOUS));
    EXPECT_TRUE(g_debugger.bMemoryMapRead);
    EXPECT_EQ(nTaskStarts[0], GetProgramMemoryMap().GetTaskStart(0));
    EXPECT_EQ(nTaskStarts[1], GetProgramMemoryMap().GetTaskStart(1));
    EXPECT_EQ("Task: main+0x0001", FormatCodeLocation(0, nTaskStarts[0] + 1u));
    EXPECT_EQ((std::vector<std::string>{"save", "load ZContext::Debugging", "menus forced"}),
              debugShell.calls);
    EXPECT_TRUE(LogHas("Reading 'memoryMapAddress' succeeded"));
}

// A running program: its task records come through the status read, later cycles ask only up to
// the last task that is not idle, and the map is not read again while the program byte stays.
TEST_F(RcxDebuggerTest, ARunningProgramIsReadEachCycleWithoutTheMap) {
    DownloadProgram();
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_NORMAL;
        program.tasks[0] = {sim::SIM_TASK_RUNNING, uint16_t(nTaskStarts[0] + 2), 1, 9};
        program.tasks[1] = {sim::SIM_TASK_WAIT, uint16_t(nTaskStarts[1]), 0, 0};
        program.tasks[9] = {sim::SIM_TASK_UNDEFINED, 0, 3, 0x5A}; // its frame pointer ends the first chunk
    });
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
    EXPECT_EQ(nTaskStarts[0] + 2, DebugStatusBlock.aTaskEntries[0].nAddress);
    EXPECT_EQ(9, DebugStatusBlock.aTaskEntries[0].byFramePointer);
    EXPECT_EQ(0x5A, DebugStatusBlock.aTaskEntries[9].byFramePointer)
        << "the chunk seam keeps the frame pointer";
    EXPECT_EQ(3, DebugStatusBlock.aTaskEntries[9].byStackDepth);
    EXPECT_EQ("Normal", pWindow->taskRows.strDebugState);
    EXPECT_EQ("Running", pWindow->taskRows.aTasks[0].strState);
    EXPECT_EQ("Task: main+0x0002", pWindow->taskRows.aTasks[0].strPc);
    EXPECT_EQ("Stop", pWindow->GetControlText(IDC_DEBUG_START));
    EXPECT_EQ("Suspend", pWindow->GetControlText(IDC_DEBUG_SUSPEND));
    EXPECT_TRUE(pWindow->IsControlEnabled(IDC_DEBUG_SUSPEND));
    // The next cycle after the delay: task records up to task 1 (T + 24 + 4 = 38 bytes).
    robot.ClearHistory();
    clock.nNow += 100;
    ASSERT_TRUE(PollUntil(pWindow,
                          [&] { return robot.Messages().size() >= 1 && pWindow->nPollState == POLL_DELAY; }));
    std::vector<std::vector<uint8_t>> sent = MessagesFrom(robot.Messages(), opcDebugGetStatus);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((std::vector<uint8_t>{opcDebugGetStatus, 0x00, 38}), sent[0]);
}

// The delay between cycles is slept in pieces of at most 20 ms; after the polling duration the
// continuous refresh pauses and the button offers "Continuous" again.
TEST_F(RcxDebuggerTest, RefreshModesDelayAndPause) {
    DownloadProgram();
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
    clock.sleeps.clear();
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState != POLL_DELAY; }));
    EXPECT_EQ((std::vector<int>{20, 20, 10}), clock.sleeps);
    EXPECT_EQ(POLL_WAIT_FOR_REFRESH, pWindow->nPollState) << "continuous: on to the next cycle";

    // Twenty minutes later the pause.
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
    clock.nNow += 20 * 60000 + 1;
    RunCommWindowIdle(2);
    EXPECT_EQ(REFRESH_PAUSED, g_debugger.nDebugRefreshMode);
    EXPECT_EQ("Continuous", pWindow->GetControlText(IDC_DEBUG_CONTINUOUS));
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_PARKED; }));
    robot.ClearHistory();
    for (int i = 0; i < 5; ++i)
        RunCommWindowIdle(2);
    EXPECT_TRUE(robot.Messages().empty()) << "parked while paused";

    // "Continuous" while paused selects manual mode; "Once" runs exactly one more cycle.
    pWindow->OnButton(IDC_DEBUG_CONTINUOUS);
    EXPECT_EQ(REFRESH_MANUAL, g_debugger.nDebugRefreshMode);
    EXPECT_EQ("Continuous", pWindow->GetControlText(IDC_DEBUG_CONTINUOUS));
    pWindow->OnButton(IDC_DEBUG_ONCE);
    EXPECT_EQ(POLL_READ_STATUS, pWindow->nPollState) << "the status read restarts at once";
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_PARKED; }));
    EXPECT_EQ(1u, MessagesFrom(robot.Messages(), opcDebugGetStatus).size());
    robot.ClearHistory();
    for (int i = 0; i < 5; ++i)
        RunCommWindowIdle(2);
    EXPECT_TRUE(robot.Messages().empty()) << "manual: parked after the one cycle";

    // A second press resumes continuous refresh.
    pWindow->OnButton(IDC_DEBUG_CONTINUOUS);
    EXPECT_EQ(REFRESH_CONTINUOUS, g_debugger.nDebugRefreshMode);
    EXPECT_EQ("Pause Refresh", pWindow->GetControlText(IDC_DEBUG_CONTINUOUS));
    ASSERT_TRUE(
        PollUntil(pWindow, [&] { return !MessagesFrom(robot.Messages(), opcDebugGetStatus).empty(); }));
}

TEST_F(RcxDebuggerTest, PollingDurationOfOneNeverPauses) {
    theSettings.PollingDuration = 1;
    DownloadProgram();
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
    clock.nNow += 3 * 60 * 60000;
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_READ_STATUS; }));
    EXPECT_EQ(REFRESH_CONTINUOUS, g_debugger.nDebugRefreshMode);
}

// A silent robot: the status transfer fails, says so and starts again; the poll stays on it.
TEST_F(RcxDebuggerTest, AFailedStatusReadIsRetriedFromItsStart) {
    DownloadProgram();
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
    robot.SetSilent(true);
    ASSERT_TRUE(PollUntil(pWindow, [&] {
        return pWindow->nPollState == POLL_READ_STATUS && pWindow->nStatusStep == STATUS_READ_MORE;
    }));
    RunCommWindowIdle(2);
    EXPECT_EQ(POLL_READ_STATUS, pWindow->nPollState);
    EXPECT_NE(std::string::npos, pWindow->GetStatusLinesText(30).find("FailureReading brick status more"))
        << pWindow->GetStatusLinesText(30);
    robot.SetSilent(false);
    robot.ClearHistory();
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
    std::vector<std::vector<uint8_t>> sent = MessagesFrom(robot.Messages(), opcDebugGetStatus);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(0, sent[0][1]) << "from offset 0 again";
}

// Closing stores the visible dialog kinds; opening again reopens them at link-up.
TEST_F(RcxDebuggerTest, ClosingStoresTheDialogWindowsAndOpeningReopensThem) {
    std::vector<std::string> refreshes;
    std::map<int, CFakeDebugWindow*> made;
    SetDebugWindowFactory([&](int nKind) {
        auto p = std::make_unique<CFakeDebugWindow>(nKind, &refreshes);
        made[nKind] = p.get();
        return p;
    });
    CreateListDebugWindows();
    DownloadProgram();
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
    EXPECT_EQ(1, made[2]->nShown) << "the first time in the run the globals window is shown";
    EXPECT_EQ(1, made[0]->nRebuilt) << "list windows rebuild their rows at link-up";
    EXPECT_EQ(0, made[1]->nRebuilt) << "kind 1 is not offered on the RCX";
    // One refresh pass, kinds in order, only those the RCX offers.
    EXPECT_EQ((std::vector<std::string>{"0 full", "2 full", "4 full", "7 full", "8 full", "9 full", "10 full",
                                        "17 full", "18 full"}),
              refreshes);
    ShowDebugWindow(11, 0);
    ASSERT_TRUE(made.count(11));
    EXPECT_TRUE(made[11]->bVisible);
    CloseCommWindow(true);
    EXPECT_FALSE(made[11]->bVisible) << "dialog windows hide with the debugger";
    std::string strOrder = GetProfileString("DebugWindowZOrder", "WindowOrder", "");
    EXPECT_EQ(0u, strOrder.rfind("11,-1,", 0)) << strOrder;
    made[11]->nShown = 0;
    pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState >= POLL_READ_STATUS; }));
    EXPECT_EQ(1, made[11]->nShown);
    EXPECT_EQ(1, made[2]->nShown) << "the default layout only once in the run";

    // The end of a transfer closes the robot window without its own close: the layout still goes.
    debugShell.calls.clear();
    CloseActiveCommWindow();
    EXPECT_EQ(nullptr, GetActiveCommWindowDlg());
    EXPECT_EQ((std::vector<std::string>{"save", "load ZContext::Normal", "menus forced"}), debugShell.calls);
    EXPECT_FALSE(made[11]->bVisible);
}

} // namespace
