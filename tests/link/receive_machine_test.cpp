/*
 * Feeds a link's receive state machine chosen bytes and checks the frames, log lines and state
 * that result. Arrive() puts time-stamped bytes in the link's port ring, and Drain() polls until
 * the ring is empty, collecting each frame the window is told of. A frame is the preamble 55 FF
 * 00, an opcode, its data and a checksum, the low byte of the sum of opcode and data. With
 * bComplementReply set, each byte after the preamble is followed by its complement. Gaps between
 * stamps stand in for real waiting.
 */
#include "core/elapsed_time.h"
#include "core/link_services.h"
#include "link_fixture.h"

#include <vector>

namespace {

// A link whose port ring the test fills itself, stamping each byte as it arrives.

class ReceiveMachineTest : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        SetActiveLinkWindow(&window);
        pLink = std::make_unique<CRingFedLink>();
        nTime = ElapsedTime();
    }
    void TearDown() override {
        pLink.reset();
        SetActiveLinkWindow(nullptr);
        LinkTest::TearDown();
    }
    // Bytes arriving nGapMsec after the one before.
    void Arrive(const std::vector<uint8_t>& bytes, int nGapMsec = 1) {
        for (uint8_t b : bytes) {
            nTime += MsecToTicks(nGapMsec);
            pLink->portRing.Append(b, nTime);
            // The gap applies to the first byte only, so a test can place one pause exactly.
            nGapMsec = 1;
        }
    }
    // Polls until the ring is drained; answers the frames delivered.
    std::vector<std::string> Drain() {
        std::vector<std::string> frames;
        // Polls at least once even on an empty ring, and gives up after 200 polls if the link
        // stops taking bytes.
        for (int i = 0; i < 200 && (pLink->portRing.Count() > 0 || i == 0); ++i) {
            size_t nBefore = window.unsolicited.size();
            pLink->PollUnsolicitedInput();
            // strReceivedText holds the latest frame only, so this counts on a poll delivering at
            // most one.
            if (window.unsolicited.size() > nBefore)
                frames.push_back(pLink->strReceivedText);
        }
        return frames;
    }

    CRecordingLinkWindow window;
    std::unique_ptr<CRingFedLink> pLink;
    int64_t nTime = 0;
};

TEST_F(ReceiveMachineTest, ComplementedFrame) {
    // The checksum is 12 + 05 + 01 = 18, and E7 is its complement.
    Arrive({0x55, 0xFF, 0x00, 0x12, 0xED, 0x05, 0xFA, 0x01, 0xFE, 0x18, 0xE7});
    std::vector<std::string> frames = Drain();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(std::string("\x12\x05\x01", 3), frames[0]);
    EXPECT_EQ("GetValue", window.unsolicited[0].first);
    // Its complement now starts a reply of the get-value length.
    Arrive({0x55, 0xFF, 0x00, 0xED, 0x12, 0x34, 0xCB, 0x12, 0xED, 0x33, 0xCC});
    frames = Drain();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(std::string("\xED\x34\x12", 3), frames[0]);
    EXPECT_TRUE(window.unsolicited[1].second) << "a reply";
    EXPECT_EQ("Reply to 'GetValue'", window.unsolicited[1].first);
}

TEST_F(ReceiveMachineTest, PlainAliveFrame) {
    pLink->bComplementReply = false;
    Arrive({0x55, 0xFF, 0x00, 0x10, 0x10});
    std::vector<std::string> frames = Drain();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(std::string("\x10", 1), frames[0]);
}

TEST_F(ReceiveMachineTest, ReceiveErrors) {
    // The first part is drained before the second arrives, so the machine is in mid-frame when the
    // gap or the new preamble comes.
    struct Row {
        bool bComplements;
        std::vector<uint8_t> first;
        int nGapMsec;
        std::vector<uint8_t> second;
        const char* pszText;
    } rows[] = {
        {true,
         {0x55, 0xFF, 0x00, 0x12, 0xED, 0x05, 0xFB},
         1,
         {},
         "Bad Inverse Data Byte. 'FB' instead of 'FA' during 'GetValue'"},
        {true,
         {0x55, 0xFF, 0x00, 0x12, 0xEC},
         1,
         {},
         "Bad Inverse Data Byte. 'EC' instead of 'ED' opcode 'GetValue'"},
        // A data transfer of 16 bytes interrupted by a preamble and the alive message.
        {false,
         {0x55, 0xFF, 0x00, 0x45, 0x01, 0x00, 0x10, 0x00, 0x01},
         1,
         {0x55, 0xFF, 0x00, 0x10, 0x10},
         "Preamble+opcode found in middle of message reception"},
        {true,
         {0x55, 0xFF, 0x00, 0x12, 0xED},
         100,
         {0x55},
         "Time out after 1 bytes (100 msec) receiving message"},
        {true,
         {0x55, 0xFF, 0x00, 0x12, 0xED, 0x05, 0xFA, 0x01, 0xFE, 0x17, 0xE8},
         1,
         {},
         "Bad Received Checksum '17' for 'GetValue'"},
        {true,
         {0x55, 0xFF, 0x00, 0x12, 0xED, 0x05, 0xFA, 0x01, 0xFE, 0x18, 0xE8},
         1,
         {},
         "Bad Inverse Checksum '18' & 'E8' for 'GetValue'"},
        {true, {0x37}, 1, {}, "' '37' for message or reply"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszText);
        ClearLog();
        pLink->bComplementReply = row.bComplements;
        Arrive(row.first);
        Drain();
        Arrive(row.second, row.nGapMsec);
        Drain();
        EXPECT_TRUE(LogHas(row.pszText));
        // Each error must return the machine to its start state, or the next row would begin in
        // the middle of a frame.
        EXPECT_EQ(0, pLink->nReceiveState);
        // Cleared by hand so that an error reported in this row cannot silence the next one.
        pLink->bReceiveErrorReported = false;
    }
}

TEST_F(ReceiveMachineTest, MidFramePreambleRestartsWithTheNewFrame) {
    pLink->bComplementReply = false;
    // The unfinished transfer is dropped, and the preamble that interrupted it still counts, so
    // the alive frame is delivered whole.
    Arrive({0x55, 0xFF, 0x00, 0x45, 0x01, 0x00, 0x10, 0x00, 0x01, 0x55, 0xFF, 0x00, 0x10, 0x10});
    std::vector<std::string> frames = Drain();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(std::string("\x10", 1), frames[0]);
}

TEST_F(ReceiveMachineTest, DataTransferLengthFromItsHeader) {
    pLink->bComplementReply = false;
    // The length 03 00 is low byte first, so 3 data bytes follow, then their own checksum 0A + 0B
    // + 0C = 21.
    std::vector<uint8_t> frame = {0x55, 0xFF, 0x00, 0x45, 0x01, 0x00, 0x03, 0x00, 0x0A, 0x0B, 0x0C, 0x21};
    uint8_t nSum = 0;
    // Starts at 3 because the preamble is not part of the sum, which comes to 8B here.
    for (size_t i = 3; i < frame.size(); ++i)
        nSum = uint8_t(nSum + frame[i]);
    frame.push_back(nSum);
    Arrive(frame);
    std::vector<std::string> frames = Drain();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(9u, frames[0].size()) << "3 data bytes and the block checksum after the 5-byte head";
}

TEST_F(ReceiveMachineTest, OtherPlatformsDoNotPoll) {
    theSettings.PlatformType = PLATFORM_NXT;
    Arrive({0x55, 0xFF, 0x00, 0x10, 0xEF, 0x10, 0xEF});
    EXPECT_FALSE(pLink->PollUnsolicitedInput());
    // All 7 bytes must still be there: the poll leaves the ring alone on this platform.
    EXPECT_EQ(7, pLink->portRing.Count());
}

TEST_F(ReceiveMachineTest, GarbageIsBoundedPerStep) {
    std::vector<uint8_t> garbage(500, 0x12);
    for (size_t i = 0; i < garbage.size(); i += 2)
        garbage[i] = 0x13; // 12 then a wrong complement, again and again
    Arrive(garbage);
    // A single poll, not Drain(): it must take fewer than 200 of the 500 bytes, so that noise
    // cannot hold up the caller.
    pLink->PollUnsolicitedInput();
    EXPECT_GT(pLink->portRing.Count(), 300) << "one poll took a bounded number of bytes";
}

} // namespace
