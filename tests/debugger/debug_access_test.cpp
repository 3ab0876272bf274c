// The debugger's value reads and writes with their retry reporting, against the simulated RCX.
#include "core/opcodes.h"
#include "debug_fixture.h"

#include "link/comm_link.h"
#include "link/link_names.h"

namespace {

// Switches the simulated RCX between answering and silent and checks how the debugger's reads,
// writes and status steps report it. A test usually waits for the link, makes a call, and then
// looks at the result, the message log, the status lines and the messages the robot took. The
// retry record g_debugRetry is global and carries over from one call to the next, so the steps
// within a test depend on their order.
class DebugAccessTest : public DebuggerTest {
  protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        UseSimulatedRcx();
    }
    // Gives null both when the window fails to open and when the link is not up within PollUntil's
    // passes, so callers must assert the result before using it.
    CProgramDebugDlg* OpenConnected() {
        CProgramDebugDlg* pWindow = OpenDebugger();
        if (pWindow && !PollUntil(pWindow, [&] { return pWindow->nLinkState == LINK_CONNECTED; }))
            return nullptr;
        return pWindow;
    }
    size_t GetValueMessages() const {
        size_t n = 0;
        // Counts since the last ClearHistory. The mask takes off the repeat flip 0x08, so a
        // message sent again with the flipped opcode is counted too.
        for (const auto& m : robot.Messages())
            n += !m.empty() && (m[0] & 0xF7) == opcGetValue;
        return n;
    }
};

TEST_F(DebugAccessTest, AFailedItemIsRetriedWithItsCount) {
    CProgramDebugDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow);
    robot.SetValue(0, 5, 1234);
    int32_t nValue = 0;
    ASSERT_TRUE(ReadWithRetry(nValue, 5, "nSpeed", 0));
    EXPECT_EQ(1234, nValue);
    EXPECT_TRUE(LogHas("Reading 'nSpeed' succeeded"));

    robot.SetSilent(true);
    // The earlier successful read must not count towards the messages of the failing one.
    robot.ClearHistory();
    EXPECT_FALSE(ReadWithRetry(nValue, 5, "nSpeed", 0));
    const size_t nOneRead = GetValueMessages();
    EXPECT_GE(nOneRead, 2u) << "the RCX tries a failed read once more in the same call";
    EXPECT_NE(std::string::npos, pWindow->GetStatusLinesText(30).find("Failure reading 'nSpeed'"));
    EXPECT_TRUE(g_debugRetry.bLastReadFailed);
    EXPECT_EQ(5, g_debugRetry.nFailedItem);

    robot.SetSilent(false);
    ASSERT_TRUE(ReadWithRetry(nValue, 5, "nSpeed", 0));
    // The failure left item 5 with a count of 1, so reading the same item again is logged as retry
    // 2, together with the link's last error. Success then clears the failed flag.
    EXPECT_TRUE(LogHas("Reading 'nSpeed'. Retry 2. " + pWindow->LastCommError())) << "the same item: retry 2";
    EXPECT_FALSE(g_debugRetry.bLastReadFailed);

    // Item 5 has to fail again first; otherwise the count of 1 below would not show that changing
    // the item is what restarts it.
    robot.SetSilent(true);
    EXPECT_FALSE(ReadWithRetry(nValue, 5, "nSpeed", 0));
    robot.SetSilent(false);
    robot.SetValue(0, 6, 77);
    ASSERT_TRUE(ReadWithRetry(nValue, 6, "nOther", 0));
    EXPECT_EQ(1, g_debugRetry.nRetryCount) << "another item starts again at 1";
    EXPECT_TRUE(LogHas("Reading 'nOther' succeeded"));

    ASSERT_TRUE(WriteWithRetry("nOther", 0, 6, -3));
    EXPECT_EQ(-3, robot.GetValue(0, 6));
    EXPECT_TRUE(LogHas("Writing 'nOther' succeeded"));

    // The remote screen's parameter: system parameter 56, reported as item 56.
    robot.SetSilent(true);
    EXPECT_FALSE(WriteScreenParameter("Remote Button", 4));
    EXPECT_EQ(56, g_debugRetry.nFailedItem);
    EXPECT_NE(std::string::npos, pWindow->GetStatusLinesText(30).find("Failure writing 'Remote Button'"));
    robot.SetSilent(false);
    // Writes keep their count in the same record as reads: the failure on item 56 makes this
    // second attempt retry 2.
    ASSERT_TRUE(WriteScreenParameter("Remote Button", 4));
    EXPECT_EQ(4, robot.GetValue(24, 56));
    EXPECT_TRUE(LogHas("Writing 'Remote Button'. Retry 2."));
}

// A window's refresh on a read that keeps failing: retried on the next steps, then given up and
// counted, so that the poll moves on.
TEST_F(DebugAccessTest, ARefreshReadThatKeepsFailingIsGivenUpAndCounted) {
    CProgramDebugDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow);
    robot.SetSilent(true);
    int32_t nValue = 0;
    bool bDone = true;
    // The counter is global, so the test compares against its value beforehand.
    const int nBefore = g_nRefreshReadsGivenUp;
    std::vector<bool> done;
    // A false bDone asks the caller to try again on its next step. With three attempts the third
    // sets it to true although the read failed, which releases the poll.
    for (int n = 0; n < kRefreshReadAttempts; ++n) {
        EXPECT_FALSE(ReadForRefresh(nValue, 9, "nLost", 0, bDone));
        done.push_back(bDone);
    }
    EXPECT_EQ((std::vector<bool>{false, false, true}), done);
    EXPECT_EQ(nBefore + 1, g_nRefreshReadsGivenUp);
    EXPECT_EQ(kRefreshReadAttempts, g_debugRetry.nRetryCount);
    robot.SetSilent(false);
    robot.SetValue(0, 9, 5);
    EXPECT_TRUE(ReadForRefresh(nValue, 9, "nLost", 0, bDone));
    EXPECT_TRUE(bDone);
    EXPECT_EQ(5, nValue);
    EXPECT_EQ(1, g_debugRetry.nRetryCount) << "a new count after giving up";
}

TEST_F(DebugAccessTest, OnlyTheProgramDebugWindowServesTheReads) {
    CTestCommWindow* pDownload = Open(8);
    ASSERT_TRUE(pDownload);
    EXPECT_EQ(nullptr, GetProgramDebugWindow()) << "a download window is the active robot window";
    int32_t nValue = 0;
    EXPECT_FALSE(ReadWithRetry(nValue, 1, "x", 0));
    // OpenConnected closes the download window first, so the debugger becomes the active robot
    // window and is found again.
    CProgramDebugDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow);
    EXPECT_EQ(pWindow, GetProgramDebugWindow());
}

TEST_F(DebugAccessTest, RepliesAreUnmaskedAtOddBytes) {
    std::string strReply("\x01\x02\x03\x04", 4);
    // Works in place and counts bytes from 0, so those at index 1 and 3 change and the others
    // stay.
    UnmaskReply(strReply);
    EXPECT_EQ(std::string({char(0x01), char(0x02 ^ kReplyMask), char(0x03), char(0x04 ^ kReplyMask)}),
              strReply);
}

// A map chunk that fails says so and is tried again at the same chunk.
TEST_F(DebugAccessTest, AFailedMapChunkStaysOnItsChunk) {
    CProgramDebugDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow);
    g_nMemoryMapLocation = 0x3C00;
    // Starts at the second chunk, so that staying on a chunk can be told apart from starting over.
    pWindow->nStatusStep = STATUS_MEMORY_MAP_FIRST + 1;
    robot.SetSilent(true);
    EXPECT_FALSE(pWindow->ReadMemoryMapChunk());
    EXPECT_EQ(STATUS_MEMORY_MAP_FIRST + 1, pWindow->nStatusStep);
    EXPECT_NE(std::string::npos, pWindow->GetStatusLinesText(30).find("Failure Reading memory map"));
    robot.SetSilent(false);
    robot.ClearHistory();
    // False here means that chunks remain, not that the read failed; the step moving on by one
    // tells the two apart. The request carries address 0x3C64, low byte first, which is 100 bytes
    // past the map's location.
    EXPECT_FALSE(pWindow->ReadMemoryMapChunk());
    EXPECT_EQ(STATUS_MEMORY_MAP_FIRST + 2, pWindow->nStatusStep);
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{opcUploadMemoryContents, 0x64, 0x3C, 0x58}}),
              MessagesFrom(robot.Messages(), opcUploadMemoryContents));
    EXPECT_TRUE(pWindow->ReadMemoryMapChunk()) << "the third chunk completes the map";
}

TEST_F(DebugAccessTest, TheMemoryMapLocationFailsSixTimesThenTheCycleGoesOn) {
    CProgramDebugDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow);
    robot.SetSilent(true);
    for (int n = 1; n <= 6; ++n) {
        // The step is set back before each call, so that every round tries the location read
        // again.
        pWindow->nStatusStep = STATUS_MAP_LOCATION;
        EXPECT_FALSE(pWindow->ReadRobotStatus());
        EXPECT_EQ(n, pWindow->nLocationFailures);
    }
    EXPECT_TRUE(LogHas("Failure reading 'memoryMapAddress'"));
    // The robot is still silent, so this true cannot come from a reply: after six failures the
    // step gives up, lets the cycle go on and resets the counter for the next time.
    EXPECT_TRUE(pWindow->ReadRobotStatus()) << "the seventh step skips the status read";
    EXPECT_EQ(0, pWindow->nLocationFailures);
    robot.SetSilent(false);
}

} // namespace
