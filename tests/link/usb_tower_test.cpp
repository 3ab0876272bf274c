// The USB tower link's own behaviour over the fake tower: speeds, range fallback, carrier duty
// cycles, time-outs, counters, the limit on driver error boxes, and the tower report.
#include "core/text_document.h"
#include "sim_link_fixture.h"

#include <thread>

namespace {

class UsbTowerTest : public SimLinkTest {
  protected:
    bool UsbTower() const override { return true; }
    CFakeUsbTower& Tower() { return *CFakeUsbTower::s_pOpen; }
    CCommLinkUsbTower& Usb() { return static_cast<CCommLinkUsbTower&>(*pLink); }
    std::vector<std::string> DocLines(const CDocumentTextFile& doc) const {
        std::vector<std::string> lines;
        for (int n = 0; n < doc.GetLineCount(); ++n)
            lines.push_back(doc.GetLineString(n));
        return lines;
    }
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
    pLink->nCarrierFrequency = 76;
    pLink->GetSettingsText(false, strText);
    EXPECT_EQ("Complement\tOFF 2.4K 76Khz", strText);
}

TEST_F(UsbTowerTest, BaudIndexesGiveTheTowerSpeeds) {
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
    EXPECT_EQ(16, Tower().nTransmitSpeed);
    ASSERT_TRUE(Exchange({0x10}, 1)) << "the robot still answers";
}

TEST_F(UsbTowerTest, LongRangeFallsBackToMediumWithoutAnErrorBox) {
    platform::CScriptedModalHook hook;
    int nApplied = -1;
    pLink->SetTransmitRange(2, nApplied);
    EXPECT_EQ(2, nApplied);
    EXPECT_EQ(3, Tower().nRange);
    Tower().bLongRange = false;
    pLink->SetTransmitRange(2, nApplied);
    EXPECT_EQ(1, nApplied);
    EXPECT_EQ(2, Tower().nRange);
    EXPECT_TRUE(hook.Texts().empty());
    EXPECT_TRUE(LogHas("Updating USB transmitter range"));
}

TEST_F(UsbTowerTest, CarrierFrequenciesSetTheirDutyCycles) {
    using Set = std::set<std::pair<int, int>>;
    struct Row {
        int nKHz;
        Set expected;
    } rows[] = {{38, {{1, 800}, {2, 250}, {3, 800}}},
                {57, {{1, 800}, {2, 250}, {3, 800}}},
                {76, {{1, 400}, {2, 125}, {3, 400}}},
                {96, {}}};
    for (const Row& row : rows) {
        Tower().dutyCycles.clear();
        int nKHz = row.nKHz;
        pLink->SetCarrierFrequency(nKHz);
        EXPECT_EQ(row.nKHz, Tower().nCarrier);
        EXPECT_EQ(row.expected, Tower().dutyCycles) << row.nKHz;
        EXPECT_EQ(row.nKHz, pLink->GetCarrierFrequency());
    }
}

TEST_F(UsbTowerTest, OnlyTwoDriverErrorsAreShownPerLink) {
    platform::CScriptedModalHook hook;
    Tower().refused = {"SetTimeouts", "SetCarrierFrequency"};
    pLink->SetTimeouts(1, 2, 3);
    int nKHz = 38;
    pLink->SetCarrierFrequency(nKHz);
    pLink->SetTimeouts(1, 2, 3);
    auto texts = hook.Texts();
    ASSERT_EQ(2u, texts.size());
    EXPECT_NE(std::string::npos, texts[0].find("'SetTimeouts' error:"));
    EXPECT_NE(std::string::npos, texts[1].find("'SetCarrierFrequency'"));
    EXPECT_TRUE(Tower().dutyCycles.empty()) << "no duty cycles after a refused frequency";
}

TEST_F(UsbTowerTest, CountersComeFromTheTowerStatistics) {
    int anRecord[5] = {9, 9, 9, 9, 9};
    g_nBadReplyChecksums = 7;
    ASSERT_TRUE(pLink->GetCounters(anRecord));
    EXPECT_EQ(4, anRecord[0]);
    EXPECT_EQ(6, anRecord[2]);
    EXPECT_EQ(7, anRecord[3]);
    EXPECT_EQ(0, anRecord[4]);
    Tower().refused = {"GetCommStats"};
    EXPECT_FALSE(pLink->GetCounters(anRecord));
    EXPECT_EQ(0, anRecord[0]);
}

TEST_F(UsbTowerTest, TheReportChangesTheLiveTowerOnlyUnderTheLinkLockAndPutsItBack) {
    platform::CScriptedModalHook hook;
    g_pCurrentLink = pLink.get();
    Tower().bLongRange = false;
    // Whether another thread could take the link lock while the report sets a speed.
    bool bOtherGotLock = false;
    int nSets = 0;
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
    Tower().onSet = nullptr;
    EXPECT_GT(nSets, 0);
    EXPECT_FALSE(bOtherGotLock);
    auto lines = DocLines(doc);
    EXPECT_TRUE(Has(lines, "Information About USB Tower Configuration"));
    EXPECT_TRUE(Has(lines, "Copyright:    fake tower"));
    EXPECT_TRUE(Has(lines, "Speed: 4800; Range: Medium range (5 - 6 m)"));
    EXPECT_TRUE(Has(lines, "USB Tower not configured to  support long range"));
    EXPECT_TRUE(Has(lines, "Failed to get capabilities for mode Normal Infrared I/O mode."));
    EXPECT_TRUE(Has(lines, "tests"));
    EXPECT_EQ(8, Tower().nTransmitSpeed) << "speed put back";
    EXPECT_EQ(1, Tower().nRange) << "range put back";
    ASSERT_TRUE(Exchange({0x10}, 1)) << "the link goes on after the report";
}

TEST(UsbTowerDeviceTest, NoTowerOnThisMachineGivesATextAndUnknownRequestsSaySo) {
    std::string strError;
    auto pTower = platform::OpenUsbTowerDevice("\\\\.\\LEGOTOWER1", strError);
    if (!pTower) {
        EXPECT_FALSE(strError.empty());
    }
    EXPECT_EQ("The USB tower has no known request for 'GetCommStats'",
              platform::NoTowerRequestText("GetCommStats"));
}

} // namespace
