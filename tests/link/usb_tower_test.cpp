// The USB tower link's own behaviour over the fake tower: speeds, range fallback, carrier duty
// cycles, time-outs, counters, the limit on driver error boxes, and the tower report.
#include "core/opcodes.h"
#include "core/text_document.h"
#include "sim_link_fixture.h"

#include <deque>
#include <functional>
#include <thread>

namespace {

class UsbTowerTest : public SimLinkTest {
  protected:
    // Answering true makes the shared fixture build pLink over the USB tower, as the first test
    // confirms through IsUsbTower; the helper below that returns the fake relies on it.
    bool UsbTower() const override { return true; }
    // Dereferences the fake's static pointer to the open tower without a check, so it may be
    // called only while a link holds the tower open. The first test asserts the pointer before it
    // uses this.
    CFakeUsbTower& Tower() { return *CFakeUsbTower::s_pOpen; }
    CCommLinkUsbTower& Usb() { return static_cast<CCommLinkUsbTower&>(*pLink); }
    std::vector<std::string> DocLines(const CDocumentTextFile& doc) const {
        std::vector<std::string> lines;
        for (int n = 0; n < doc.GetLineCount(); ++n)
            lines.push_back(doc.GetLineString(n));
        return lines;
    }
    // Matches any part of a line, so a test can name the words it cares about without fixing the
    // whole layout of the report.
    static bool Has(const std::vector<std::string>& lines, const std::string& strText) {
        for (const auto& s : lines)
            if (s.find(strText) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(UsbTowerTest, TheLinkIsTheUsbTowerWithTheSettingsOfItsOpen) {
    EXPECT_TRUE(pLink->IsUsbTower());
    EXPECT_FALSE(pLink->IsSerialPort());
    // This has to stop the test rather than merely record a failure, because each Tower() call
    // below dereferences the pointer.
    ASSERT_NE(nullptr, CFakeUsbTower::s_pOpen);
    EXPECT_EQ(8, Tower().nTransmitSpeed);
    EXPECT_EQ(8, Tower().nReceiveSpeed);
    EXPECT_EQ(1, Tower().nRange);
    EXPECT_EQ(0, Tower().anTimeouts[0]);
    EXPECT_EQ(0, Tower().anTimeouts[1]);
    EXPECT_EQ(1000, Tower().anTimeouts[2]);
    std::string strText;
    pLink->GetSettingsText(true, strText);
    EXPECT_EQ("Complement\tON 2.4K", strText);
    // Until a frequency is set the settings text ends at the speed; with 76 it gains "76Khz". The
    // flag passed in picks ON or OFF, and the tower speed 8 is the one shown as 2.4K.
    pLink->nCarrierFrequency = 76;
    pLink->GetSettingsText(false, strText);
    EXPECT_EQ("Complement\tOFF 2.4K 76Khz", strText);
}

TEST_F(UsbTowerTest, BaudIndexesGiveTheTowerSpeeds) {
    // The speed function returns a number even for an index the link does not support: 2 and 6
    // both give 32, and 8 gives 8 again. Support therefore has to be asked for separately, through
    // IsBaudIndexSupported.
    struct Row {
        int nIndex, nSpeed;
        bool bSupported;
    } rows[] = {{0, 8, true}, {1, 16, true}, {2, 32, false}, {6, 32, false}, {8, 8, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.nSpeed, UsbTowerSpeedForBaudIndex(row.nIndex)) << row.nIndex;
        EXPECT_EQ(row.bSupported, pLink->IsBaudIndexSupported(row.nIndex)) << row.nIndex;
    }
    std::string strError;
    ASSERT_TRUE(pLink->SetupPort(1, 2, strError, false, false));
    // 16 is the speed the table above gives for index 1, so the set-up has reached the tower
    // itself and not just the link's own fields.
    EXPECT_EQ(16, Tower().nTransmitSpeed);
    ASSERT_TRUE(Exchange({opcAlive}, 1)) << "the robot still answers";
}

TEST_F(UsbTowerTest, LongRangeFallsBackToMediumWithoutAnErrorBox) {
    platform::CScriptedModalHook hook;
    // Starts at a value that is no range, so the checks below show that the call wrote its result.
    int nApplied = -1;
    pLink->SetTransmitRange(2, nApplied);
    // The link counts ranges from 0 and the tower from 1: index 2 is the tower's 3. Without long
    // range the link settles one step lower, reporting 1 while the tower stands at 2, so a caller
    // must use nApplied and not the index it asked for.
    EXPECT_EQ(2, nApplied);
    EXPECT_EQ(3, Tower().nRange);
    Tower().bLongRange = false;
    pLink->SetTransmitRange(2, nApplied);
    EXPECT_EQ(1, nApplied);
    EXPECT_EQ(2, Tower().nRange);
    EXPECT_TRUE(hook.Texts().empty());
    EXPECT_TRUE(LogHas("Updating USB transmitter range"));
}

// The carrier's duty cycles by frequency; the tower itself has no request for either, so the link
// asks it nothing, raises no box and calls the frequency unknown (0).
TEST_F(UsbTowerTest, CarrierFrequenciesHaveTheirDutyCyclesAndTheTowerIsNotAsked) {
    platform::CScriptedModalHook hook;
    using Set = std::set<std::pair<int, int>>;
    // The values for 76 are half of those for 38 and 57: 800 becomes 400 and 250 becomes 125. For
    // 96 no entries are expected, so the function must return a count of 0.
    struct Row {
        int nKHz;
        Set expected;
    } rows[] = {{38, {{1, 800}, {2, 250}, {3, 800}}},
                {57, {{1, 800}, {2, 250}, {3, 800}}},
                {76, {{1, 400}, {2, 125}, {3, 400}}},
                {96, {}}};
    for (const Row& row : rows) {
        int anRanges[3], anValues[3];
        Set got;
        // The returned count says how many of the three slots were filled, and no slot beyond it
        // is read. Collecting the pairs in a set leaves the order of the entries open.
        for (int i = 0, n = UsbTowerDutyCycles(row.nKHz, anRanges, anValues); i < n; ++i)
            got.insert({anRanges[i], anValues[i]});
        EXPECT_EQ(row.expected, got) << row.nKHz;
        int nKHz = row.nKHz;
        pLink->SetCarrierFrequency(nKHz);
        EXPECT_EQ(0, pLink->GetCarrierFrequency());
    }
    pLink->ResetCounters();
    // The streamed text is evaluated only when the check fails, that is when there is at least one
    // box, so index 0 exists whenever it is read.
    EXPECT_TRUE(hook.Texts().empty()) << hook.Texts()[0];
    ASSERT_TRUE(Exchange({opcAlive}, 1)) << "the robot still answers";
}

TEST_F(UsbTowerTest, OnlyTwoDriverErrorsAreShownPerLink) {
    platform::CScriptedModalHook hook;
    // The fake fails the calls named here. Three refusals follow (SetTimeouts, GetRange,
    // SetTimeouts), and the third must stay silent.
    Tower().refused = {"SetTimeouts", "GetRange"};
    pLink->SetTimeouts(1, 2, 3);
    int nApplied = 0;
    // The box names GetRange although a range is being set, so setting a range also reads the
    // tower's range.
    pLink->SetTransmitRange(0, nApplied);
    pLink->SetTimeouts(1, 2, 3);
    auto texts = hook.Texts();
    // Stops the test unless there are exactly two texts, since both indexes are used below.
    ASSERT_EQ(2u, texts.size());
    EXPECT_NE(std::string::npos, texts[0].find("'SetTimeouts' error:"));
    EXPECT_NE(std::string::npos, texts[1].find("'GetRange'"));
}

// The tower keeps no statistics we can ask for: its counters are unknown, the link's own are kept.
TEST_F(UsbTowerTest, CountersWithoutTheTowerStatisticsAreUnknown) {
    platform::CScriptedModalHook hook;
    // Filled with nines so that a zero afterwards proves the call wrote the slot. Slot 3 carries
    // the link's own nBadReplyChecksums, which is why it is 7 even though the call returns false.
    int anRecord[5] = {9, 9, 9, 9, 9};
    pLink->nBadReplyChecksums = 7;
    EXPECT_FALSE(pLink->GetCounters(anRecord));
    EXPECT_EQ(0, anRecord[0]);
    EXPECT_EQ(0, anRecord[2]);
    EXPECT_EQ(7, anRecord[3]);
    EXPECT_EQ(0, anRecord[4]);
    EXPECT_TRUE(hook.Texts().empty());
}

TEST_F(UsbTowerTest, TheReportChangesTheLiveTowerOnlyUnderTheLinkLockAndPutsItBack) {
    platform::CScriptedModalHook hook;
    // The report is handed only a document, so it finds the link through this global; pLink still
    // owns the object.
    g_pCurrentLink = pLink.get();
    Tower().bLongRange = false;
    // Whether another thread could take the link lock while the report sets a speed.
    bool bOtherGotLock = false;
    int nSets = 0;
    // Runs each time the report sets something on the tower. The attempt has to come from a second
    // thread, because a named mutex lets its owner in again and a try from this one would succeed.
    // The zero wait makes the attempt return at once, so the report, which waits in join, cannot
    // deadlock; the join also makes the plain bool fit to read afterwards.
    auto check = [&] {
        std::thread other([&] {
            platform::CNamedLockGuard lock(g_commLinkLock, 0);
            bOtherGotLock = bOtherGotLock || lock.IsLocked();
        });
        other.join();
        ++nSets;
    };
    Tower().onSet = check;
    CDocumentTextFile doc;
    BuildUsbTowerReport(&doc);
    // The callback holds references to locals of this test, and the later exchange should not run
    // it, so it is taken off as soon as the report is done.
    Tower().onSet = nullptr;
    // Without at least one set the lock check below would pass with nothing tested.
    EXPECT_GT(nSets, 0);
    EXPECT_FALSE(bOtherGotLock);
    auto lines = DocLines(doc);
    EXPECT_TRUE(Has(lines, "Information About USB Tower Configuration"));
    EXPECT_TRUE(Has(lines, "Copyright:    fake tower"));
    EXPECT_TRUE(Has(lines, "Speed: 4800; Range: Medium range (5 - 6 m)"));
    EXPECT_TRUE(Has(lines, "USB Tower not configured to  support long range"));
    EXPECT_TRUE(Has(lines, "Capabilities unknown for mode Normal Infrared I/O mode."));
    EXPECT_TRUE(Has(lines, "Cxr Freq:     unknown"));
    EXPECT_FALSE(Has(lines, "Failed to get")) << "nothing the tower can answer failed";
    EXPECT_TRUE(hook.Texts().empty()) << hook.Texts()[0];
    EXPECT_TRUE(Has(lines, "tests"));
    // 8 and 1 are the speed and range the first test finds after opening, so the report has to
    // restore both after trying others.
    EXPECT_EQ(8, Tower().nTransmitSpeed) << "speed put back";
    EXPECT_EQ(1, Tower().nRange) << "range put back";
    ASSERT_TRUE(Exchange({opcAlive}, 1)) << "the link goes on after the report";
}

// The tower's bus as a host controller carries it: packets of the size the tower sent, an
// overflow when the read has less room than the packet, every vendor request answered.
class CFakeUsbBus : public platform::IUsbTowerBus {
  public:
    // Hands over at most one packet a call and never joins two. An empty queue is a time-out with
    // nDone 0.
    platform::EUsbTransfer InterruptIn(uint8_t* pBytes, int nLength, int& nDone, unsigned) override {
        nDone = 0;
        if (packets.empty())
            return platform::EUsbTransfer::TimedOut;
        std::vector<uint8_t> packet = packets.front();
        // Removed before the size is checked, so a read with too little room loses the whole
        // packet. A tower that passed a caller's short length straight to the bus would lose data
        // here.
        packets.pop_front();
        if (int(packet.size()) > nLength)
            return platform::EUsbTransfer::Overflow; // the packet is gone
        std::copy(packet.begin(), packet.end(), pBytes);
        nDone = int(packet.size());
        return platform::EUsbTransfer::Done;
    }
    platform::EUsbTransfer InterruptOut(const uint8_t*, int nLength, int& nDone, unsigned) override {
        nDone = nLength;
        return platform::EUsbTransfer::Done;
    }
    // Notes the request number first, which lets a test prove that a call never reached the bus.
    // The reply is zeros except for its first byte, which holds the returned length, at most 8;
    // nLength must be at least 1.
    int VendorIn(uint8_t nRequest, uint16_t, uint8_t* pReply, int nLength, unsigned) override {
        requests.push_back(nRequest);
        std::fill(pReply, pReply + nLength, 0);
        pReply[0] = uint8_t(std::min(nLength, 8));
        return std::min(nLength, 8);
    }
    std::string ErrorText() const override { return "fake bus"; }
    std::deque<std::vector<uint8_t>> packets;
    std::vector<uint8_t> requests;
};

// Reads shorter than the tower's packets take every byte, in order, packet after packet.
TEST(UsbTowerDeviceTest, ShortReadsKeepTheRestOfThePacket) {
    auto pBus = std::make_unique<CFakeUsbBus>();
    // The tower takes ownership of the bus in the next line, so this reference is kept to reach it
    // afterwards; it is good for as long as the tower keeps the bus.
    CFakeUsbBus& bus = *pBus;
    auto pTower = platform::MakeUsbTowerOnBus(std::move(pBus));
    std::vector<uint8_t> sent;
    for (int nPacket = 0; nPacket < 4; ++nPacket) {
        std::vector<uint8_t> packet;
        // Byte i of packet n is n * 16 + i, so byte 3 of packet 2 is 35. The 32 bytes all differ,
        // and a lost, repeated or swapped one shows in the comparison.
        for (int i = 0; i < 8; ++i)
            packet.push_back(uint8_t(nPacket * 16 + i));
        sent.insert(sent.end(), packet.begin(), packet.end());
        bus.packets.push_back(packet);
    }
    // The sizes lie below, at and above the packet's 8 bytes; 3 and 5 do not divide 8, so a
    // packet's rest must be carried to the next read. 64 is the whole buffer.
    for (int nMax : {1, 3, 5, 8, 64}) {
        SCOPED_TRACE(nMax);
        bus.packets.clear();
        for (size_t at = 0; at < sent.size(); at += 8)
            bus.packets.push_back(std::vector<uint8_t>(sent.begin() + long(at), sent.begin() + long(at) + 8));
        std::vector<uint8_t> got;
        // One byte at a time needs 32 reads and one more that returns 0, so 100 is ample and still
        // ends a tower that never runs dry. An exhausted bus has to count as success with n at 0,
        // not as an error.
        for (int nRead = 0; nRead < 100; ++nRead) {
            uint8_t aby[64];
            int n = -1;
            ASSERT_TRUE(pTower->Read(aby, nMax, n)) << pTower->LastErrorText();
            ASSERT_LE(n, nMax);
            if (n == 0)
                break;
            got.insert(got.end(), aby, aby + n);
        }
        EXPECT_EQ(sent, got);
    }
}

// The tower asks the bus only for what it has a request for; the fake tower of the link tests
// refuses the same functions the same way.
TEST(UsbTowerDeviceTest, TheFakeTowerRefusesWhatTheRealOneHasNoRequestFor) {
    auto pBus = std::make_unique<CFakeUsbBus>();
    CFakeUsbBus& bus = *pBus;
    auto pReal = platform::MakeUsbTowerOnBus(std::move(pBus));
    CFakeUsbTower fake("/dev/null");
    using Call = std::function<bool(platform::IUsbTowerDevice&)>;
    // Each entry takes the device interface, so the same call runs on the real tower class and on
    // the fake. The names double as the keys for UsbTowerHasRequest and for the expected error
    // text.
    const std::pair<const char*, Call> kCalls[] = {
        {"SetIRSpeed", [](auto& t) { return t.SetIRSpeed(8, 8); }},
        {"GetIRSpeed",
         [](auto& t) {
             int a, b;
             return t.GetIRSpeed(a, b);
         }},
        {"SetRange", [](auto& t) { return t.SetRange(1); }},
        {"GetRange",
         [](auto& t) {
             int n;
             return t.GetRange(n);
         }},
        {"GetLinkMode",
         [](auto& t) {
             int n;
             return t.GetLinkMode(n);
         }},
        {"SetCarrierFrequency", [](auto& t) { return t.SetCarrierFrequency(38); }},
        {"GetCarrierFrequency",
         [](auto& t) {
             int n;
             return t.GetCarrierFrequency(n);
         }},
        {"SetCarrierDutyCycle", [](auto& t) { return t.SetCarrierDutyCycle(1, 800); }},
        {"GetCarrierDutyCycle",
         [](auto& t) {
             int n;
             return t.GetCarrierDutyCycle(1, n);
         }},
        {"SetTimeouts", [](auto& t) { return t.SetTimeouts(1, 2, 3); }},
        {"GetTimeouts",
         [](auto& t) {
             int a, b, c;
             return t.GetTimeouts(a, b, c);
         }},
        {"ResetCommStats", [](auto& t) { return t.ResetCommStats(); }},
        {"GetCommStats",
         [](auto& t) {
             uint32_t an[3];
             return t.GetCommStats(an);
         }},
        {"GetVersion",
         [](auto& t) {
             platform::UsbTowerVersion v;
             return t.GetVersion(v);
         }},
        {"GetCopyright",
         [](auto& t) {
             std::string s;
             return t.GetCopyright(s);
         }},
        {"GetCredits",
         [](auto& t) {
             std::string s;
             return t.GetCredits(s);
         }},
    };
    for (const auto& [pszName, fnCall] : kCalls) {
        SCOPED_TRACE(pszName);
        // This answer decides what both towers must do: succeed if the request is known, since the
        // bus answers every vendor request, or else refuse with the same text.
        const bool bKnown = platform::UsbTowerHasRequest(pszName);
        bus.requests.clear();
        EXPECT_EQ(bKnown, fnCall(*pReal));
        EXPECT_EQ(bKnown, fnCall(fake));
        if (!bKnown) {
            EXPECT_TRUE(bus.requests.empty()) << "nothing asked of the tower";
            EXPECT_EQ(platform::NoTowerRequestText(pszName), pReal->LastErrorText());
            EXPECT_EQ(platform::NoTowerRequestText(pszName), fake.LastErrorText());
        }
    }
    // A fixed list beside the loop, which would also pass if UsbTowerHasRequest wrongly claimed a
    // request and both towers agreed with it.
    for (const char* pszName :
         {"GetCarrierFrequency", "GetCarrierDutyCycle", "GetCommStats", "GetCaps", "GetEndianness"})
        EXPECT_FALSE(platform::UsbTowerHasRequest(pszName)) << pszName;
}

TEST(UsbTowerDeviceTest, NoTowerOnThisMachineGivesATextAndUnknownRequestsSaySo) {
    std::string strError;
    auto pTower = platform::OpenUsbTowerDevice("\\\\.\\LEGOTOWER1", strError);
    // A machine that runs the tests may have a tower, so the error text is required only when none
    // was opened.
    if (!pTower) {
        EXPECT_FALSE(strError.empty());
    }
    EXPECT_EQ("The USB tower has no known request for 'GetCommStats'",
              platform::NoTowerRequestText("GetCommStats"));
}

} // namespace
