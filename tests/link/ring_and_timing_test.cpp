/*
 * Feeds a link by hand and checks what its receive and timing code leaves behind. The tests append
 * bytes to rings, set the data event and move timer fields themselves, so the results do not
 * depend on a device. Byte times and wait quanta are plain table checks, while the delay timer
 * test runs against elapsed time.
 */
#include "core/elapsed_time.h"
#include "core/link_services.h"
#include "link/receive_ring.h"
#include "link_fixture.h"

namespace {

using RingTest = LinkTest;

TEST_F(RingTest, IndexesAcrossTheWrap) {
    CReceiveRingBuffer ring;
    // Ten slots before the wrap: 15 appends fill 2990 to 2999 and then 0 to 4, so the write index
    // ends at 5.
    ring.SetIndexes(2990, 2990);
    for (int i = 0; i < 15; ++i)
        ring.Append(uint8_t(i), 100 + i);
    EXPECT_EQ(5, ring.GetWriteIndex());
    EXPECT_EQ(15, ring.Count());
    EXPECT_EQ(0, ring.PeekByte(0));
    EXPECT_EQ(10, ring.PeekByte(10)) << "slot 0 after the wrap";
    EXPECT_EQ(110, ring.PeekTime(10));
    EXPECT_EQ(114, ring.GetLastByteTime());
    CReceiveRingBuffer other;
    // The twelve oldest bytes, 0 to 11, move over; 12, 13 and 14 stay behind.
    other.MoveFrom(ring, 12);
    EXPECT_EQ(3, ring.Count());
    EXPECT_EQ(12, other.Count());
    EXPECT_EQ(11, other.PeekByte(11));
    std::string strText;
    ring.PendingText(strText);
    EXPECT_EQ(std::string("\x0c\x0d\x0e", 3), strText);
    ring.Empty();
    EXPECT_EQ(0, ring.Count());
}

TEST_F(RingTest, ReadExpectedTakesWhatIsWaiting) {
    CRingFedLink link;
    theSettings.bTraceTowerMessages = 2;
    CReceiveRingBuffer into;
    EXPECT_FALSE(link.ReadExpected(into, 10));
    EXPECT_FALSE(LogHas("*Read*")) << "nothing read, nothing logged";
    for (uint8_t b : {0x55, 0xFF, 0x00, 0xEF})
        link.portRing.Append(b, ElapsedTime());
    // Bytes appended straight to the ring raise no event, so it is set here; the read must drain
    // the ring and leave the event reset.
    link.receiveDataEvent.Set();
    EXPECT_TRUE(link.ReadExpected(into, 10));
    EXPECT_EQ(4, into.Count());
    EXPECT_EQ(0, link.portRing.Count());
    EXPECT_FALSE(link.receiveDataEvent.IsSet());
    EXPECT_TRUE(LogHas("*Read* 4 chars (0 existing, 10 more expected).  55 FF 00 EF"));
}

TEST_F(RingTest, ByteTimes) {
    struct Row {
        // At a million ticks a second, 11 bits at 2400 baud take 4583.3 ticks, rounded up to 4584.
        // Indexes 9 and -1 lie outside the table and get the time of index 0.
        int nIndex;
        int64_t nTicks;
    } rows[] = {{0, 4584}, {9, 4584}, {-1, 4584}, {1, 2292}, {6, 96}, {8, 43}};
    for (const Row& row : rows)
        EXPECT_EQ(row.nTicks, ByteTimeTicksAt(row.nIndex, 1000000)) << row.nIndex;
    CRingFedLink link;
    ASSERT_EQ(1000000, GetCounterFrequency());
    EXPECT_EQ(5, link.ByteTimeMsec());
    link.nBaudIndex = 1;
    EXPECT_EQ(3, link.ByteTimeMsec());
}

TEST_F(RingTest, WaitQuanta) {
    struct Row {
        // The rows sit on both sides of each step: 101 gives 50 but 100 gives 25, and 50 gives 25
        // but 49 gives 6.
        int nRemaining, nQuantum;
    } rows[] = {{120, 50}, {101, 50}, {100, 25}, {50, 25}, {49, 6}, {10, 6},
                {9, 2},    {5, 2},    {4, 3},    {3, 2},   {1, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(row.nQuantum, CCommLinkMessaging::WaitQuantum(row.nRemaining)) << row.nRemaining;
}

TEST_F(RingTest, DelayTimer) {
    CRingFedLink link;
    link.StartDelayTimer("test", MsecToTicks(200));
    EXPECT_GT(link.DelayTimerRemainingMsecRoundedUp(), 150);
    EXPECT_FALSE(link.WaitDelayTimer(false));
    int64_t nBefore = ElapsedTime();
    EXPECT_FALSE(link.WaitDelayTimer(true));
    EXPECT_GE(TicksToMsec(ElapsedTime() - nBefore), 50) << "one quantum of 50 ms for 200 ms left";
    // Time added to a timer that expired long ago counts from its old start.
    link.delayTimer.nStart = ElapsedTime() - MsecToTicks(1000);
    link.delayTimer.nDuration = MsecToTicks(10);
    // The duration becomes 110 ms against 1000 ms already gone, so the timer is still expired;
    // counted from now it would have about 100 ms left.
    link.AddToDelayTimer("more", MsecToTicks(100));
    EXPECT_TRUE(link.WaitDelayTimer(true));
    EXPECT_EQ(0, link.DelayTimerRemainingMsec());
    link.ResetDelayTimer();
    EXPECT_TRUE(link.WaitDelayTimer(true));
}

} // namespace
