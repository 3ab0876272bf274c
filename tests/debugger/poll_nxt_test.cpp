// The poll machine against the simulated NXT over the real NXT link and transport: the status
// read in chunks of 58, 60 and 2 bytes, the flash pointer map read by 0xE6, the code base added
// to the program counters, and the refresh modes.
#include "core/opcodes.h"
#include "nxt_brick_fixture.h"

namespace {

constexpr uint32_t kPollFlashMap = kNxtFlashMap;

class NxtDebuggerTest : public NxtBrickDebuggerTest {
  protected:
    // Two tasks and a subroutine in flash, every task record of the status block filled.
    void DownloadProgram() {
        CompileIntoBrick();
        sim::CSimProgramState& program = brick->program;
        program.nDebugMode = sim::SIM_MODE_SUSPENDED;
        program.tasks[0] = {sim::SIM_TASK_SUSPENDED, 0x0104, 2, 0x31};
        program.tasks[1] = {sim::SIM_TASK_WAIT, 0x0180 - 4, 0, 0};
        // Records past the chunk seams: task 6 ends the first chunk, task 19 is the last.
        program.tasks[6] = {sim::SIM_TASK_STOPPED, 0, 5, 0x66};
        program.tasks[19] = {sim::SIM_TASK_STOPPED, 0, 7, 0x99};
    }
    std::vector<std::vector<uint8_t>> Sent(uint8_t nOpcode) const {
        return MessagesWithOpcode(brick->robotMessages, nOpcode, false);
    }
    // Status reads begin at offset 0.
    size_t StatusReads() const {
        size_t n = 0;
        for (const auto& m : Sent(opcDebugGetStatus))
            n += m.size() > 1 && m[1] == 0;
        return n;
    }
};

TEST_F(NxtDebuggerTest, StatusInChunksAndTheFlashPointerMap) {
    DownloadProgram();
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState >= POLL_BEGIN_DELAY; }))
        << AllBoxes() << LogLines().size() << (LogLines().empty() ? "" : LogLines().back());
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{
                  {opcDebugGetStatus, 0, 58}, {opcDebugGetStatus, 58, 60}, {opcDebugGetStatus, 118, 2}}),
              Sent(opcDebugGetStatus));
    EXPECT_EQ((std::vector<int>{58, 60, 2}), pWindow->lastStatusChunks);
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{opcUploadMemoryContentsBig, 0x00, 0x00, 0x20, 0x00, 60}}),
              Sent(opcUploadMemoryContentsBig))
        << "entry 1 of the map limits the read to one message";
    // The seams keep every byte: the frame pointers of tasks 6 and 19.
    EXPECT_EQ(0x66, DebugStatusBlock.aTaskEntries[6].byFramePointer);
    EXPECT_EQ(0x99, DebugStatusBlock.aTaskEntries[19].byFramePointer);
    EXPECT_EQ(7, DebugStatusBlock.aTaskEntries[19].byStackDepth);
    EXPECT_EQ(DEBUG_STATE_SUSPENDED, DebugStatusBlock.nState);
    CProgramMemoryMap& map = GetProgramMemoryMap();
    EXPECT_EQ(kPollFlashMap + 0x100, map.GetTaskStart(0));
    EXPECT_EQ(kPollFlashMap + 0x180, map.GetTaskStart(1));
    EXPECT_EQ(kPollFlashMap + 0x200, map.GetSubStart(0));
    EXPECT_EQ(kPollFlashMap + 0x200, map.GetTaskStart(2)) << "an unused task has no length";
    EXPECT_EQ(kPollFlashMap + 0x240, map.GetSubEnd(0));
    EXPECT_EQ(kPollFlashMap + 0x240, map.GetSubEnd(159)) << "the gaps are filled up to the end";
    // The counters come relative to the code base, the map's location + 4.
    EXPECT_EQ(int32_t(kPollFlashMap + 4 + 0x104), DebugStatusBlock.aTaskEntries[0].nAddress);
    EXPECT_EQ("Task: main+0x0008", pWindow->taskRows.aTasks[0].strPc);
    EXPECT_EQ("Suspended", pWindow->taskRows.aTasks[0].strState);
    EXPECT_EQ("Resume", pWindow->GetControlText(IDC_DEBUG_SUSPEND));
    EXPECT_EQ("Stop", pWindow->GetControlText(IDC_DEBUG_START));

    // Next cycle: the records up to the last task that is not idle (19), the map not again.
    brick->robotMessages.clear();
    brick->program.tasks[19].nState = sim::SIM_TASK_UNDEFINED;
    brick->program.tasks[6].nState = sim::SIM_TASK_UNDEFINED;
    clock.nNow += 100;
    ASSERT_TRUE(PollUntil(pWindow, [&] {
        return !Sent(opcDebugGetStatus).empty() && pWindow->nPollState >= POLL_BEGIN_DELAY;
    }));
    EXPECT_EQ((std::vector<int>{58, 60, 2}), pWindow->lastStatusChunks) << "task 19 was running last time";
    EXPECT_TRUE(Sent(opcUploadMemoryContentsBig).empty());
    brick->robotMessages.clear();
    clock.nNow += 100;
    ASSERT_TRUE(PollUntil(pWindow, [&] {
        return !Sent(opcDebugGetStatus).empty() && pWindow->nPollState >= POLL_BEGIN_DELAY;
    }));
    EXPECT_EQ((std::vector<int>{48}), pWindow->lastStatusChunks) << "up to task 1: 20 + 24 + 4 bytes";
}

// Every task idle still reads every task state (11 + 20 bytes), so a task that starts is seen; a
// program that stopped clears the map and is shown at once.
TEST_F(NxtDebuggerTest, AllStoppedStillReadsEveryTaskState) {
    DownloadProgram();
    for (auto& task : brick->program.tasks)
        task.nState = sim::SIM_TASK_UNDEFINED;
    brick->program.nDebugMode = sim::SIM_MODE_ALL_STOPPED;
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState >= POLL_BEGIN_DELAY; }));
    brick->robotMessages.clear();
    brick->program.tasks[17].nState = sim::SIM_TASK_RUNNING;
    clock.nNow += 100;
    ASSERT_TRUE(PollUntil(pWindow, [&] {
        return !Sent(opcDebugGetStatus).empty() && pWindow->nPollState >= POLL_BEGIN_DELAY;
    }));
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{opcDebugGetStatus, 0, 30}}), Sent(opcDebugGetStatus));
    EXPECT_EQ(TASK_STATE_RUNNING, DebugStatusBlock.anTaskStates[17]) << "the high task's start is seen";
    EXPECT_TRUE(Sent(opcUploadMemoryContentsBig).empty()) << "all stopped: no map read";
    EXPECT_EQ("All Stopped", pWindow->taskRows.strDebugState);
    EXPECT_EQ("Start", pWindow->GetControlText(IDC_DEBUG_START));
    EXPECT_TRUE(pWindow->IsControlEnabled(IDC_DEBUG_START)) << "a compiled program can be started";
}

// Manual refresh: one cycle at the start, then one per "Once"; "Pause Refresh" and the polling
// duration as on the RCX.
TEST_F(NxtDebuggerTest, RefreshModes) {
    theSettings.AutostartContinuousPolling = 0;
    DownloadProgram();
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    EXPECT_EQ(REFRESH_MANUAL, g_debugger.nDebugRefreshMode);
    EXPECT_EQ("Continuous", pWindow->GetControlText(IDC_DEBUG_CONTINUOUS));
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_PARKED; }));
    for (int nOnce = 0; nOnce < 2; ++nOnce) {
        brick->robotMessages.clear();
        for (int i = 0; i < 5; ++i)
            RunCommWindowIdle(2);
        EXPECT_TRUE(Sent(opcDebugGetStatus).empty()) << "parked";
        pWindow->OnButton(IDC_DEBUG_ONCE);
        ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_PARKED; }));
        EXPECT_EQ(1u, StatusReads()) << "one status read per Once";
    }
    pWindow->OnButton(IDC_DEBUG_CONTINUOUS);
    EXPECT_EQ("Pause Refresh", pWindow->GetControlText(IDC_DEBUG_CONTINUOUS));
    brick->robotMessages.clear();
    ASSERT_TRUE(PollUntil(pWindow, [&] { return StatusReads() >= 3; }));
    clock.nNow += 21 * 60000;
    ASSERT_TRUE(PollUntil(pWindow, [&] { return g_debugger.nDebugRefreshMode == REFRESH_PAUSED; }));
    EXPECT_EQ("Continuous", pWindow->GetControlText(IDC_DEBUG_CONTINUOUS));
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_PARKED; }));
}

} // namespace
