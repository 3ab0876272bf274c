// Two simulated RCX on two pseudo-terminals with a serial tower link open on each at once: each
// link keeps its own statistics, error counts, receive state, last reply, last error and
// complement options.
#include "core/opcodes.h"
#include "link/serial_link.h"
#include "link_fixture.h"
#include "sim/rcx_sim.h"
#include "sim/virtual_link_world.h"

#include <memory>

namespace {

using Bytes = std::vector<uint8_t>;

class TwoLinksTest : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        pWorld = std::make_unique<sim::CVirtualLinkWorld>();
        for (int i = 0; i < 2; ++i) {
            ASSERT_FALSE(robots[i].GetPortPath().empty());
            theSettings.RCXCommPort = robots[i].GetPortPath();
            links[i].reset(static_cast<CCommLinkMessaging*>(CreateTowerLinkForPort()));
            ASSERT_TRUE(links[i]);
            CCommLinkMessaging* pLink = links[i].get();
            robots[i].RunOnClock(&pWorld->clock, [pLink] { return sim::CVirtualLinkWorld::LineOf(*pLink); });
            pLink->Configure(0, 2, 38, 3, 0);
            std::string strError;
            ASSERT_TRUE(pLink->Open(strError)) << strError;
            ASSERT_TRUE(pLink->SetupPort(0, 2, strError, true, true)) << strError;
        }
    }
    void TearDown() override {
        for (auto& pLink : links)
            pLink.reset();
        pWorld.reset();
        LinkTest::TearDown();
    }
    bool Exchange(int i, const Bytes& msg, int nReplyLength, int nAttempts = 1) {
        return links[i]->SendMessageAndGetReply(msg.data(), int(msg.size()), nReplyLength, nAttempts, true,
                                                true);
    }
    Bytes Reply(int i) const { return Bytes(links[i]->strLinkReply.begin(), links[i]->strLinkReply.end()); }
    // Robot i sends bytes unasked, and link i is polled until they have come and been taken
    // (each empty poll waits 1 ms, and a frame that stalls for 70 ms is dropped). The count is
    // read before the robot sends: the link's watch thread may take the bytes at once.
    void SendAndPoll(int i, const Bytes& bytes) {
        CCommLinkMessaging& link = *links[i];
        const int64_t nTarget = link.nPortBytesIn + int64_t(bytes.size());
        robots[i].SendUnsolicited(bytes);
        for (int nPoll = 0; nPoll < 200 && (link.nPortBytesIn < nTarget || link.portRing.Count() > 0);
             ++nPoll)
            link.PollUnsolicitedInput();
    }

    std::unique_ptr<sim::CVirtualLinkWorld> pWorld;
    sim::CSimulatedRcx robots[2];
    std::unique_ptr<CCommLinkMessaging> links[2];
};

TEST_F(TwoLinksTest, EachKeepsItsOwnStatisticsAndReceiveState) {
    robots[0].SetValue(0, 1, 111);
    robots[1].SetValue(0, 1, 222);
    ASSERT_TRUE(Exchange(0, {opcGetValue, 0x00, 0x01}, 3));
    EXPECT_EQ(Bytes({0xED, 111, 0}), Reply(0));
    ASSERT_TRUE(Exchange(1, {opcGetValue, 0x00, 0x01}, 3));
    EXPECT_EQ(Bytes({0xED, 222, 0}), Reply(1)) << "not flipped: link 1 sent no GetValue before";
    ASSERT_TRUE(Exchange(0, {opcAlive}, 1));
    ASSERT_TRUE(Exchange(0, {opcAlive}, 1));
    robots[1].SetSilent(true);
    EXPECT_FALSE(Exchange(1, {opcAlive}, 1, 2));
    robots[1].SetSilent(false);

    const CLinkStatistics& first = links[0]->statistics;
    const CLinkStatistics& second = links[1]->statistics;
    EXPECT_EQ(2, first.GetRecord(opcAlive).nPassed);
    EXPECT_EQ(1, second.GetRecord(opcAlive).nTotal);
    EXPECT_EQ(0, second.GetRecord(opcAlive).nPassed);
    EXPECT_EQ(1, first.GetRecord(opcGetValue).nPassed);
    EXPECT_EQ(1, second.GetRecord(opcGetValue).nPassed);
    EXPECT_EQ(0, first.GetFailedPairCount());
    ASSERT_EQ(1, second.GetFailedPairCount());
    EXPECT_EQ(opcGetValue, second.GetFailedPair(0).nPreviousOpcode);
    EXPECT_EQ(3, links[0]->nSuccessfulMessages);
    EXPECT_EQ(0, links[0]->anAttempts[0]);
    EXPECT_EQ(1, links[1]->nSuccessfulMessages);
    EXPECT_EQ(1, links[1]->anAttempts[0]);
    EXPECT_EQ(int64_t(robots[0].ReceivedBytes().size()), first.traffic.nBytesOut.load());
    EXPECT_EQ(int64_t(robots[1].ReceivedBytes().size()), second.traffic.nBytesOut.load());

    // A frame half received on the first link stays half received while the second link takes
    // a whole one, then completes.
    const Bytes frame = {0x55, 0xFF, 0x00, 0x12, 0xED, 0x05, 0xFA, 0x01, 0xFE, 0x18, 0xE7};
    SendAndPoll(0, Bytes(frame.begin(), frame.begin() + 6));
    EXPECT_EQ(4, links[0]->nReceiveState) << ReceiveStateName(links[0]->nReceiveState);
    SendAndPoll(1, {0x55, 0xFF, 0x00, 0x10, 0xEF, 0x10, 0xEF});
    EXPECT_EQ(std::string("\x10", 1), links[1]->strReceivedText);
    EXPECT_EQ(0, links[1]->nReceiveState);
    EXPECT_EQ(4, links[0]->nReceiveState) << "the first link's frame is still in progress";
    EXPECT_TRUE(links[0]->strReceivedText.empty());
    SendAndPoll(0, Bytes(frame.begin() + 6, frame.end()));
    EXPECT_EQ(std::string("\x12\x05\x01", 3), links[0]->strReceivedText);
    EXPECT_EQ(std::string("\x10", 1), links[1]->strReceivedText);
}

// A reply or a failure on one link never shows as the other's.
TEST_F(TwoLinksTest, EachKeepsItsOwnReplyErrorAndComplementOptions) {
    robots[0].SetValue(0, 1, 111);
    robots[1].SetValue(0, 1, 222);
    ASSERT_TRUE(Exchange(0, {opcGetValue, 0x00, 0x01}, 3));
    ASSERT_TRUE(Exchange(1, {opcGetValue, 0x00, 0x01}, 3));
    EXPECT_EQ(Bytes({0xED, 111, 0}), Reply(0)) << "the second link's reply is its own";
    EXPECT_EQ(Bytes({0xED, 222, 0}), Reply(1));
    robots[1].SetSilent(true);
    EXPECT_FALSE(Exchange(1, {opcAlive}, 1));
    robots[1].SetSilent(false);
    EXPECT_EQ(Bytes({0xED, 111, 0}), Reply(0)) << "a failure on the second link leaves the first's reply";

    links[0]->SetComplementMode(false, false);
    EXPECT_FALSE(links[0]->bComplementSend);
    EXPECT_FALSE(links[0]->bComplementReply);
    EXPECT_TRUE(links[1]->bComplementSend && links[1]->bComplementReply);

    links[1]->strPortName = "/dev/veltra-no-such-port";
    std::string strError;
    EXPECT_FALSE(links[1]->Open(strError));
    EXPECT_EQ(0u, links[1]->strLastCommError.find("Failure opening '/dev/veltra-no-such-port' serial file:"))
        << links[1]->strLastCommError;
    EXPECT_EQ(strError, links[1]->strLastCommError);
    EXPECT_TRUE(links[0]->strLastCommError.empty()) << links[0]->strLastCommError;
    ASSERT_TRUE(Exchange(0, {opcAlive}, 1)) << "the first link still talks";
    EXPECT_EQ(Bytes({0xEF}), Reply(0));
}

} // namespace
