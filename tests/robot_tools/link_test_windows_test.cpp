// The link test windows against the simulated RCX on a pseudo-terminal and the simulated brick
// over the real NXT link: the ping types and their switches, the statistics line, the robot's
// error counters, the settings the panel keeps; and the strip chart's scale rules on its bitmap.
#include "comm_window_fixture.h"
#include "core/colour_scanner.h"
#include "core/elapsed_time.h"
#include "core/opcodes.h"
#include "core/settings_keys.h"
#include "robot_tools/link_test_windows.h"
#include "sim/nxt_brick.h"

namespace {

using Bytes = std::vector<uint8_t>;

class LinkTestWindowTest : public CommWindowTest {
  protected:
    void SetUp() override {
        CommWindowTest::SetUp();
        ResetLinkTestForTests();
    }
    // The test window the command opens, its clocks moving one millisecond per reading.
    template <class TWindow> TWindow* Start() {
        OnStartLinkTest();
        auto* pWindow = dynamic_cast<TWindow*>(GetActiveCommWindowDlg());
        if (!pWindow)
            return nullptr;
        const int64_t nMs = std::max<int64_t>(GetCounterFrequency() / 1000, 1);
        pWindow->fnNow = [this, nMs] { return nClock += nMs; };
        pWindow->chart.fnNow = [this] { return nClock; };
        pWindow->chart.SetClientSize(400, 106);
        return pWindow;
    }
    // Idle passes until the window has sent this many pings in all (a bound, not a time).
    template <class TWindow> bool PingUntil(TWindow* pWindow, int nTotal) {
        for (int n = 0; n < 400 && pWindow->nTotalPings < nTotal; ++n) {
            if (GetActiveCommWindowDlg() != pWindow)
                return false;
            RunCommWindowIdle(2);
            pWindow->DispatchPostedMessages();
        }
        return pWindow->nTotalPings >= nTotal;
    }
    std::vector<Bytes> RobotMessagesWith(uint8_t nOpcode) const {
        std::vector<Bytes> found;
        for (const auto& m : robot.Messages())
            if ((m[0] & 0xF7) == nOpcode)
                found.push_back(m);
        return found;
    }
    int64_t nClock = 1000;
};

TEST_F(LinkTestWindowTest, TheRcxWindowPingsAndCountsFailures) {
    UseSimulatedRcx();
    theSettings.sBlipPing = 3; // "Counter"
    for (int k = 0; k < 128; ++k)
        robot.SetValue(2, k, k);
    auto* pWindow = Start<CRcxIrTestDlg>();
    ASSERT_TRUE(pWindow) << AllBoxes();
    EXPECT_EQ(10, pWindow->GetWindowKind());
    EXPECT_EQ("TestInfraredLinkDisplay", pWindow->GetWindowName()) << "its placement and help page";
    EXPECT_EQ("Test RCX Infra-Red Messaging Performance", pWindow->GetWindowCaption());
    ASSERT_TRUE(PingUntil(pWindow, 10)) << AllBoxes();
    EXPECT_TRUE(LogHas("'Pinging' RCX"));
    const auto counters = RobotMessagesWith(opcGetValue);
    ASSERT_GE(counters.size(), 10u);
    // The first counter ping of a run sends 127, then the counter goes on from 0.
    std::vector<int> sent;
    for (const auto& m : counters)
        if (m.size() == 3 && m[1] == 0x02)
            sent.push_back(m[2]);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ((std::vector<int>{127, 0, 1}), std::vector<int>(sent.begin(), sent.begin() + 3));
    EXPECT_EQ(pWindow->nTotalPings, pWindow->nSuccessfulPings);

    // A counter the robot answers wrongly fails the ping and is counted in the last second.
    for (int k = 0; k < 128; ++k)
        robot.SetValue(2, k, k + 1);
    const int nBefore = pWindow->nTotalPings;
    ASSERT_TRUE(PingUntil(pWindow, nBefore + 3));
    const int nFailed = pWindow->nTotalPings - pWindow->nSuccessfulPings;
    EXPECT_EQ(pWindow->nTotalPings - nBefore, nFailed);
    char szExpected[200];
    std::snprintf(szExpected, sizeof szExpected,
                  "Failed/Total Pings: %d/%d; Last 1/5/10/20 seconds: %d/%d; %d/%d; %d/%d; %d/%d", nFailed,
                  pWindow->nTotalPings, nFailed, pWindow->nTotalPings, nFailed, pWindow->nTotalPings, nFailed,
                  pWindow->nTotalPings, nFailed, pWindow->nTotalPings);
    EXPECT_EQ(szExpected, pWindow->StatisticsLine(nClock));
    EXPECT_NE(std::string::npos, pWindow->GetStatusLinesText(30).find(szExpected))
        << pWindow->GetStatusLinesText(30);
}

TEST_F(LinkTestWindowTest, PingTypesAndTheirSwitches) {
    UseSimulatedRcx();
    theSettings.sBlipPing = 2; // "Get Errors"
    robot.SetValue(0x18, 0x46, 5);
    robot.SetValue(0x18, 0x49, 65535);
    auto* pWindow = Start<CRcxIrTestDlg>();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PingUntil(pWindow, 2)) << AllBoxes();
    std::vector<Bytes> asked;
    for (const auto& m : RobotMessagesWith(opcGetValue))
        if (m.size() >= 3 && m[1] == 0x18)
            asked.push_back(m);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(0x46, asked[0][2]) << "Timeout first";
    EXPECT_EQ(0x49, asked[1][2]) << "then Overrun";
    EXPECT_EQ("5\n65535\n0\n0\n0\n0\n0\n0", pWindow->GetControlText(IDC_ROBOT_ERRORS));
    EXPECT_TRUE(pWindow->IsControlEnabled(IDC_ROBOT_ERRORS));

    // "Clear Counters" takes the counters as the new baseline.
    pWindow->OnClearBuffer();
    EXPECT_EQ(0, pWindow->nTotalPings);
    pWindow->RefreshRobotErrors();
    EXPECT_EQ("0\n0\n0\n0\n0\n0\n0\n0", pWindow->GetControlText(IDC_ROBOT_ERRORS));

    // "Variable Length" on RCX becomes "Blip 1" without sending anything.
    const size_t nSent = robot.Messages().size();
    pWindow->OnPingType(4);
    EXPECT_TRUE(pWindow->PingOnce());
    EXPECT_EQ(1, pWindow->nPingType);
    EXPECT_EQ(nSent, robot.Messages().size());
    EXPECT_EQ(0, pWindow->nTotalPings);
    EXPECT_FALSE(pWindow->IsControlEnabled(IDC_ROBOT_ERRORS));
    EXPECT_TRUE(pWindow->PingOnce());
    ASSERT_EQ(nSent + 1, robot.Messages().size());
    EXPECT_EQ(opcPlaySound, robot.Messages().back()[0] & 0xF7);

    // A ping while paused counts nothing.
    pWindow->OnPause();
    EXPECT_EQ("Resume", pWindow->GetControlText(IDC_PAUSE));
    EXPECT_TRUE(pWindow->PingOnce());
    EXPECT_EQ(1, pWindow->nTotalPings);
    pWindow->OnPause();
    EXPECT_EQ("Pause", pWindow->GetControlText(IDC_PAUSE));

    // A silent robot: the ping fails and is counted.
    robot.SetSilent(true);
    EXPECT_FALSE(pWindow->PingOnce());
    EXPECT_EQ(2, pWindow->nTotalPings);
    EXPECT_EQ(1, pWindow->nSuccessfulPings);
    robot.SetSilent(false);
}

TEST_F(LinkTestWindowTest, TheStatisticsCoverTheLastTwentySecondsOfAtMost2000Pings) {
    UseSimulatedRcx();
    auto* pWindow = Start<CRcxIrTestDlg>();
    ASSERT_TRUE(pWindow);
    const int64_t f = GetCounterFrequency();
    const int64_t nNow = 100 * f;
    // 2,001 pings all in the last second, every third one failed.
    pWindow->nTotalPings = 2001;
    pWindow->nSuccessfulPings = 0;
    for (int n = 1; n <= 2001; ++n) {
        pWindow->history[size_t(n % 2000)] = {n % 3 != 0, nNow - f / 2};
        pWindow->nSuccessfulPings += n % 3 != 0;
    }
    const std::string strLine = pWindow->StatisticsLine(nNow);
    EXPECT_EQ("Failed/Total Pings: 667/2001; Last 1/5/10/20 seconds: 667/2000; 667/2000; 667/2000; 667/2000",
              strLine);
    // Older pings fall out of the shorter windows; one older than 20 seconds ends the walk.
    pWindow->nTotalPings = 4;
    pWindow->nSuccessfulPings = 1;
    pWindow->history[1] = {false, nNow - 30 * f};
    pWindow->history[2] = {false, nNow - 8 * f};
    pWindow->history[3] = {false, nNow - 3 * f};
    pWindow->history[4] = {true, nNow};
    EXPECT_EQ("Failed/Total Pings: 3/4; Last 1/5/10/20 seconds: 0/1; 1/2; 2/3; 2/3",
              pWindow->StatisticsLine(nNow));
}

TEST_F(LinkTestWindowTest, AxisLabels) {
    struct Case {
        int nStart, nSpan, nPercent;
        const char* pszText;
    } const cases[] = {
        {0, 10, 25, "2.5"},  {0, 10, 50, "5"}, {0, 3, 33, "1"},     {0, 7, 25, "1.7"},
        {0, 130, 99, "128"}, {5, 1, 3, "5"},   {0, 400, 25, "100"}, {0, 50, 100, "50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pszText, CMessagingTestDlg::AxisLabel(c.nStart, c.nSpan, c.nPercent))
            << c.nSpan << " " << c.nPercent;
}

TEST_F(LinkTestWindowTest, ThePanelKeepsOnlyWhatSaveParmsStored) {
    UseSimulatedRcx();
    theSettings.InterCharTimeout = 15;
    SerializeSettingsKey(*FindSettingsKey("Communications", "InterCharTimeout"), theSettings, PROFILE_SAVE);
    auto* pWindow = Start<CRcxIrTestDlg>();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PingUntil(pWindow, 1)) << AllBoxes();
    // The carrier edit: 76 typed is "Custom", 38 is "38 KHz"; the robot is told the carrier.
    const size_t nWrites = RobotMessagesWith(opcSetSourceValueLong).size();
    pWindow->OnCarrierEdited(76);
    EXPECT_EQ(2, pWindow->nCarrierChoice);
    EXPECT_TRUE(pWindow->bChanged);
    EXPECT_TRUE(pWindow->IsControlEnabled(IDC_SAVE_PARMS));
    pWindow->OnCarrierEdited(38);
    EXPECT_EQ(0, pWindow->nCarrierChoice);
    const auto writes = RobotMessagesWith(opcSetSourceValueLong);
    ASSERT_EQ(nWrites + 2, writes.size());
    EXPECT_EQ(33, writes.back()[1]);
    EXPECT_EQ(19, writes.back()[2]);

    // A changed field goes into the settings at once; Cancel brings back the stored value of the
    // panel's keys and leaves every other setting as it is.
    pWindow->nInterCharTimeout = 22;
    pWindow->SetParametersChanged(true);
    EXPECT_EQ(22, theSettings.InterCharTimeout);
    theSettings.MaxOpcodesPerTimeslice = 77; // not the panel's
    pWindow->RestoreFromStore();
    EXPECT_EQ(15, theSettings.InterCharTimeout);
    EXPECT_EQ(15, pWindow->nInterCharTimeout);
    EXPECT_EQ(77, theSettings.MaxOpcodesPerTimeslice);

    // "Save Parms" makes it last.
    pWindow->nInterCharTimeout = 25;
    pWindow->SaveToStore();
    EXPECT_FALSE(pWindow->IsControlEnabled(IDC_SAVE_PARMS));
    theSettings.InterCharTimeout = 3;
    SerializeSettingsKey(*FindSettingsKey("Communications", "InterCharTimeout"), theSettings, PROFILE_LOAD);
    EXPECT_EQ(25, theSettings.InterCharTimeout);
}

TEST_F(LinkTestWindowTest, TheBlipVolumeReachesTheRobotOnlyWhenItMoves) {
    UseSimulatedRcx();
    auto* pWindow = Start<CRcxIrTestDlg>();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PingUntil(pWindow, 1)) << AllBoxes();
    const size_t nBefore = RobotMessagesWith(opcSetSourceValueLong).size();
    pWindow->OnBlipVolume(7); // a repaint at the same position
    EXPECT_EQ(nBefore, RobotMessagesWith(opcSetSourceValueLong).size());
    pWindow->OnBlipVolume(12);
    const auto writes = RobotMessagesWith(opcSetSourceValueLong);
    ASSERT_EQ(nBefore + 1, writes.size());
    EXPECT_EQ((Bytes{opcSetSourceValueLong, 24, 30, 0, 2, 12, 0}),
              Bytes(writes.back().begin(), writes.back().begin() + 7));
    EXPECT_EQ(12, robot.GetValue(24, 30));
}

class NxtPingTest : public LinkTestWindowTest {
  protected:
    void SetUp() override {
        LinkTestWindowTest::SetUp();
        theSettings.PlatformType = PLATFORM_NXT;
        theSettings.CheckAnyUSBConnection = 1;
        theSettings.UseLastSelectedNxt = 2;
        theSettings.NxtLinkSelection = 0;
        brick = world.AddBrick("Veltra", "001653001122");
        brick->bInBluetoothReach = false;
    }
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
};

TEST_F(NxtPingTest, TheBrickIsPingedAndGetErrorsBecomesBlip) {
    theSettings.sBlipPing = 2;
    auto* pWindow = Start<CRobotPingTestDlg>();
    ASSERT_TRUE(pWindow) << AllBoxes();
    EXPECT_EQ("TestMessagingDisplay", pWindow->GetWindowName()) << "its placement and help page";
    EXPECT_EQ("Test Messaging Performance", pWindow->GetWindowCaption());
    ASSERT_TRUE(PingUntil(pWindow, 3)) << AllBoxes();
    EXPECT_EQ(1, pWindow->nPingType) << "Get Errors switched to Blip 1";
    EXPECT_TRUE(LogHas("'Pinging' Robot Controller"));
    int nBlips = 0;
    for (const auto& m : brick->robotMessages)
        nBlips += !m.empty() && m[0] == opcPlaySound;
    EXPECT_EQ(pWindow->nTotalPings, nBlips);
    EXPECT_EQ(pWindow->nTotalPings, pWindow->nSuccessfulPings);
    EXPECT_NE(std::string::npos, pWindow->GetStatusLinesText(30).find("Failed/Total Pings: 0/"));
}

TEST_F(NxtPingTest, AStandardFirmwareBrickGetsTheMailboxMessage) {
    brick->bStandardFirmware = true;
    theSettings.sBlipPing = 0;
    theSettings.NxtMsgSize = 5;
    auto* pWindow = Start<CRobotPingTestDlg>();
    ASSERT_TRUE(pWindow) << AllBoxes();
    ASSERT_TRUE(PingUntil(pWindow, 2)) << AllBoxes();
    ASSERT_GE(brick->mailboxes[9].size(), 2u);
    EXPECT_EQ((Bytes{0xAA, 0xAA, 0xAA, 0xAA, 0}), brick->mailboxes[9].front());
    EXPECT_EQ(pWindow->nTotalPings, pWindow->nSuccessfulPings);
}

// ---- the strip chart -----------------------------------------------------------------------------

TEST(ResponseChart, ScaleRulesOnTheBitmap) {
    const int64_t nMs = std::max<int64_t>(GetCounterFrequency() / 1000, 1);
    CChartButton chart;
    int64_t nNow = 0;
    chart.fnNow = [&] { return nNow; };
    chart.SetClientSize(1000, 56);
    EXPECT_EQ(799, chart.ChartWidth());
    EXPECT_EQ(50, chart.ChartHeight());
    int nStart = 0, nEnd = 0;
    // Column 0 always rescales.
    EXPECT_TRUE(chart.AddSample(true, 10 * nMs, nStart, nEnd));
    EXPECT_EQ(0, nStart);
    EXPECT_EQ(10, nEnd);
    ASSERT_TRUE(chart.HasBitmap());
    EXPECT_EQ(1000, chart.BitmapWidth());
    EXPECT_EQ(CChartButton::kBarColour, chart.Pixel(0, 49));
    EXPECT_EQ(CChartButton::kBarColour, chart.Pixel(0, 0)) << "the largest response fills the column";
    // The same response again: no new scale.
    EXPECT_FALSE(chart.AddSample(true, 5 * nMs, nStart, nEnd));
    EXPECT_EQ(CChartButton::kBarColour, chart.Pixel(1, 49));
    EXPECT_NE(CChartButton::kBarColour, chart.Pixel(1, 49 - 25)) << "half the scale, half the height";
    // A response longer than the chart height in ms: the scale stops at 50 ms, the bar is full.
    EXPECT_TRUE(chart.AddSample(true, 400 * nMs, nStart, nEnd));
    EXPECT_EQ(50, nEnd);
    for (int y = 0; y < 50; ++y)
        ASSERT_EQ(CChartButton::kBarColour, chart.Pixel(2, y)) << y;
    // A failure column, then the cursor two pixels wide after it.
    nNow = GetCounterFrequency() * 3;
    EXPECT_FALSE(chart.AddSample(false, 0, nStart, nEnd));
    EXPECT_EQ(GetPaletteColor(20), chart.Pixel(3, 10));
    EXPECT_EQ(GetPaletteColor(33), chart.Pixel(4, 10));
    EXPECT_EQ(GetPaletteColor(33), chart.Pixel(5, 10));
    EXPECT_EQ(GetPaletteColor(33), chart.Pixel(4, 52)) << "one pixel in the strip";
    // The seconds strip: a new second marks the column.
    EXPECT_EQ(GetPaletteColor(15), chart.Pixel(3, 52));
    EXPECT_EQ(GetPaletteColor(19), chart.Pixel(2, 52));
    chart.Reset();
    EXPECT_FALSE(chart.HasBitmap());
    EXPECT_EQ(0, chart.SampleCount());
    EXPECT_TRUE(chart.AddSample(true, 20 * nMs, nStart, nEnd)) << "column 0 of a new chart";
    EXPECT_EQ(20, nEnd);
}

} // namespace
