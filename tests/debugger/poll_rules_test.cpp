// Rules of the poll step against the simulated RCX: the hold-off after a panel command, a window
// that keeps the poll on itself, the two cycles after "Clear All", and no re-entry from a window
// whose refresh runs the event loop.
#include "debug_fixture.h"

namespace {

class PollRulesTest : public DebuggerTest {
  protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        UseSimulatedRcx();
        SetDebugWindowFactory([this](int nKind) {
            auto p = std::make_unique<CFakeDebugWindow>(nKind, &refreshes);
            made[nKind] = p.get();
            return p;
        });
        CreateListDebugWindows();
        CompileProgram();
        robot.SetValue(24, 2, 0); // no memory map: the status alone
        robot.EditProgram([](sim::CSimProgramState& program) { program.LoadProgram(1); });
    }
    CProgramDebugDlg* OpenAndRunFirstCycle() {
        CProgramDebugDlg* pWindow = OpenDebugger();
        if (!pWindow || !PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }))
            return nullptr;
        refreshes.clear();
        return pWindow;
    }
    std::vector<std::string> refreshes;
    std::map<int, CFakeDebugWindow*> made;
};

TEST_F(PollRulesTest, AHoldOffDelaysTheNextStep) {
    CProgramDebugDlg* pWindow = OpenAndRunFirstCycle();
    ASSERT_TRUE(pWindow);
    HoldOffDebugPoll();
    EXPECT_EQ(clock.nNow + 300, g_debugger.tPollHoldOff);
    clock.nNow += 100; // the delay is over, but the hold-off is not
    robot.ClearHistory();
    for (int i = 0; i < 5; ++i)
        RunCommWindowIdle(2);
    EXPECT_EQ(POLL_DELAY, pWindow->nPollState);
    EXPECT_TRUE(robot.Messages().empty());
    clock.nNow += 201;
    ASSERT_TRUE(PollUntil(pWindow, [&] { return !robot.Messages().empty(); }));
}

TEST_F(PollRulesTest, AnAbortParksThePollAndStopsWhatTheWindowsInstalled) {
    CProgramDebugDlg* pWindow = OpenAndRunFirstCycle();
    ASSERT_TRUE(pWindow);
    int nStopped = 0;
    SetDebugAbortHandler([&] { ++nStopped; });
    pWindow->AbortOperation();
    SetDebugAbortHandler(nullptr);
    EXPECT_EQ(1, nStopped);
    EXPECT_EQ(POLL_PARKED, pWindow->nPollState);
    EXPECT_EQ(REFRESH_MANUAL, g_debugger.nDebugRefreshMode);
    pWindow->AbortOperation(); // nothing installed: the poll still parks
    EXPECT_EQ(1, nStopped);
}

TEST_F(PollRulesTest, AWindowThatIsNotDoneHoldsThePollOnItself) {
    CProgramDebugDlg* pWindow = OpenAndRunFirstCycle();
    ASSERT_TRUE(pWindow);
    made[2]->nCallsNeeded = made[2]->nCalls + 3;
    clock.nNow += 100;
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState != POLL_DELAY; }));
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
    EXPECT_EQ((std::vector<std::string>{"0 full", "2 full", "2 more", "2 more", "4 full", "7 full", "8 full",
                                        "9 full", "10 full", "17 full", "18 full"}),
              refreshes);
}

// The cycle that "Clear All" starts, then two further cycles, the first of them with the clear flag.
TEST_F(PollRulesTest, ClearAllRunsTwoFurtherCyclesTheFirstWithTheClearFlag) {
    theSettings.bTraceTowerMessages = 1;
    CProgramDebugDlg* pWindow = OpenAndRunFirstCycle();
    ASSERT_TRUE(pWindow);
    pWindow->OnButton(IDC_DEBUG_ONCE); // manual, so that only the two cycles run
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_PARKED; }));
    refreshes.clear();
    pWindow->OnButton(IDC_DEBUG_CLEAR_ALL);
    ASSERT_TRUE(PollUntil(pWindow,
                          [&] { return pWindow->nPollState == POLL_PARKED && pWindow->nOneShotCount == 0; }));
    ASSERT_EQ(27u, refreshes.size()) << "three passes over the nine RCX windows";
    EXPECT_EQ("0 full", refreshes[0]);
    EXPECT_EQ("0 full trace", refreshes[9]);
    EXPECT_EQ("18 full trace", refreshes[17]);
    EXPECT_EQ("0 full", refreshes[18]);
    EXPECT_TRUE(LogHas("Trace 'Clear': 0, 0"));
    refreshes.clear();
    for (int i = 0; i < 5; ++i)
        RunCommWindowIdle(2);
    EXPECT_TRUE(refreshes.empty()) << "parked again";
}

// A window whose refresh shows a box runs the event loop, which idles again: that idle step
// must not poll inside the running one.
class CReentrantWindow : public CFakeDebugWindow {
  public:
    using CFakeDebugWindow::CFakeDebugWindow;
    bool Refresh(bool bFull, bool bTrace) override {
        if (pDebugger) {
            int nState = pDebugger->nPollState;
            EXPECT_TRUE(pDebugger->PollDebugger(2));
            EXPECT_EQ(nState, pDebugger->nPollState) << "the inner step did nothing";
            ++nInner;
        }
        return CFakeDebugWindow::Refresh(bFull, bTrace);
    }
    CProgramDebugDlg* pDebugger = nullptr;
    int nInner = 0;
};

TEST_F(PollRulesTest, APollStepIsNotEnteredTwice) {
    CReentrantWindow* pReentrant = nullptr;
    DestroyDebugWindows();
    SetDebugWindowFactory([&](int nKind) -> std::unique_ptr<IDebugWindow> {
        if (nKind != 4)
            return nullptr;
        auto p = std::make_unique<CReentrantWindow>(nKind, &refreshes);
        pReentrant = p.get();
        return p;
    });
    CreateListDebugWindows();
    ASSERT_TRUE(pReentrant);
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    pReentrant->pDebugger = pWindow;
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
    EXPECT_EQ(1, pReentrant->nInner);
    EXPECT_EQ((std::vector<std::string>{"4 full"}), refreshes);
}

} // namespace
