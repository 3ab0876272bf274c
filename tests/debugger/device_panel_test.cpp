// The NXT device panel against the simulated brick through the real NXT link and transport: the
// block read and its motor count, the slow path for older firmware, the texts of the cells, the
// motor writes from the row controls and the reset requests.
#include "core/device_types.h"
#include "debugger/nxt_device_panel.h"
#include "debugger/nxt_poll_brick.h"
#include "nxt_brick_fixture.h"
#include "platform/nxt/nxt_veltra_frame.h"

namespace {

// Runs the NXT device panel and its poll window against a simulated brick and compares the cells
// with the data planted there. DeviceBlock builds the memory image that newer firmware returns in
// one block, and RunRead drives a request from StartRequest through ContinueRequest until it stops
// running. A read is sized by the motor count of the read before it, so several tests read twice.
// The poll window tests advance the connection and the polling by idle passes and move a fake
// clock to reach the time limit.
class DevicePanelTest : public NxtBrickDebuggerTest {
  protected:
    // A device block of nMotors motor records on ports 0, 1, 2, ...; sensor 1 a sonar.
    static std::vector<uint8_t> DeviceBlock(int nMotors, int nSonar, int nMillivolts) {
        // The motor records start at byte 48, the size of two 24-byte records, hence the + 2:
        // three motors give 120 bytes, six give 192.
        std::vector<uint8_t> block(size_t(nMotors + 2) * 24, 0);
        block[0] = uint8_t(nMotors);
        block[1] = 10;   // sleep minutes
        block[2] = 3;    // volume
        // The byte is read as signed: 0xF6 is 246 - 256 = -10.
        block[4] = 0xF6; // sync turn -10
        // Low byte first: 7995 is 0x1F3B, stored as 0x3B, 0x1F.
        block[6] = uint8_t(nMillivolts);
        block[7] = uint8_t(nMillivolts >> 8);
        // Four sensor records of 10 bytes fill bytes 8 to 47 and end right where the motors begin.
        for (int s = 0; s < 4; ++s) {
            uint8_t* r = &block[8 + 10 * size_t(s)];
            r[0] = uint8_t(s);
            r[1] = s == 1 ? 23 : 0;
            r[4] = s == 1 ? uint8_t(nSonar) : 0;
        }
        for (int m = 0; m < nMotors; ++m) {
            uint8_t* r = &block[48 + 24 * size_t(m)];
            r[0] = uint8_t(m);
            // The power is a signed byte, so motor 2 holds -20 as 0xEC.
            r[1] = uint8_t(int8_t(-m * 10));
            r[2] = 7;
            r[3] = 1;
            r[4] = 0x20;
            r[5] = 4;
            r[20] = uint8_t(100 + m); // tacho user
        }
        return block;
    }
    size_t BlockReads(size_t nOffset = 0) const {
        return nBlockReads.count(nOffset) ? nBlockReads.at(nOffset) : 0;
    }
    // Returns the number of steps with StartRequest counted as the first. The limit of 50 ends the
    // loop if a request never finishes, so a test fails instead of hanging.
    int RunRead(CNxtDevicePanel& panel) {
        int nSteps = 1;
        int r = panel.StartRequest(PANEL_READ_ALL) ? PANEL_STEP_READ_DONE : PANEL_STEP_RUNNING;
        while (r == PANEL_STEP_RUNNING && nSteps < 50) {
            r = panel.ContinueRequest(STEP_EVENT_IDLE);
            ++nSteps;
        }
        return nSteps;
    }
    std::map<size_t, size_t> nBlockReads;
};

TEST_F(DevicePanelTest, ABlockReadFillsTheListsAndItsMotorCountSizesTheNextRead) {
    ASSERT_TRUE(OpenOnBrick());
    brick->deviceBlock = DeviceBlock(6, 254, 7995);
    CNxtDevicePanel panel;
    panel.InitControls();
    // Before any block has been seen the panel assumes three motors, so the first read covers just
    // three records.
    EXPECT_EQ(3, panel.nMotorCount);
    RunRead(panel);
    EXPECT_EQ("1", panel.strPollCount);
    // The count stands in the block's first byte, so it is known after the first read although the
    // records of motors 3 to 5 were not fetched.
    EXPECT_EQ(6, panel.nMotorCount);
    EXPECT_EQ(6, panel.nMotorListRows);
    EXPECT_EQ("8.00V", panel.variableCells[2][1]) << "the battery rounds once";
    EXPECT_EQ("10 min", panel.variableCells[3][1]);
    EXPECT_EQ("3", panel.variableCells[4][1]);
    EXPECT_EQ("-10", panel.variableCells[1][1]);
    // The sonar value 254 is shown as an error text, not as a distance.
    EXPECT_EQ("BusErr", panel.sensorCells[1][3]);
    EXPECT_EQ("motorA", panel.motorCells[0][0]);
    EXPECT_EQ("-20", panel.motorCells[2][1]);
    // Mode 7 comes from byte 2 of the record; the regulation, run state and tacho columns below
    // come from bytes 3, 4 and 20.
    EXPECT_EQ("ON(Brake, Reg) 7", panel.motorCells[0][3]);
    EXPECT_EQ("Speed", panel.motorCells[0][4]);
    EXPECT_EQ("Running", panel.motorCells[0][5]);
    EXPECT_EQ("100", panel.motorCells[0][6]);
    EXPECT_TRUE(panel.motorCells[3][0].empty()) << "only the three records read so far";
    EXPECT_EQ(2, panel.nMotorPort[2]);

    // The next read is 8 x 24 = 192 bytes and brings all six rows.
    size_t nBefore = brick->nCommandsSeen;
    const int nWritesBefore = panel.nCellWrites;
    RunRead(panel);
    // 192 bytes need 60 + 60 + 60 + 12, so four commands are the least possible.
    EXPECT_GE(brick->nCommandsSeen - nBefore, 4u) << "192 bytes in pieces of 60";
    EXPECT_EQ(GetTypeIdentifier(g_MotorPortTable, 3), panel.motorCells[3][0]);
    EXPECT_EQ("N/A", panel.motorCells[3][2]) << "PID only on the first three rows";
    // Motor 2 still has its PID value, which shows that the limit lies between rows 2 and 3.
    EXPECT_EQ("4", panel.motorCells[2][2]);
    EXPECT_EQ(5, panel.nMotorPort[5]);
    EXPECT_TRUE(panel.bRowControlsShown[5]);
    EXPECT_LT(0, panel.nCellWrites - nWritesBefore);
    const int nWritesAfter = panel.nCellWrites;
    RunRead(panel);
    // Cells are written only when their text changes, so repeating the same block touches nothing
    // but the counter.
    EXPECT_EQ(nWritesAfter + 1, panel.nCellWrites) << "only the poll count changed";
}

TEST_F(DevicePanelTest, AMotorCountAboveTheRowsIsHeldToThem) {
    ASSERT_TRUE(OpenOnBrick());
    std::vector<uint8_t> block = DeviceBlock(19, 0, 8000);
    // The block claims 40 motors but holds 19 records, as many as the panel has rows; an unchecked
    // count would index past the row arrays.
    block[0] = 40;
    brick->deviceBlock = block;
    CNxtDevicePanel panel;
    panel.InitControls();
    RunRead(panel);
    EXPECT_EQ(19, panel.nMotorCount);
    // The first read only learns the count; the second is the one sized for 19 motors.
    RunRead(panel);
    EXPECT_EQ(19, panel.nMotorListRows);
    EXPECT_EQ(18, panel.nMotorPort[18]);
}

TEST_F(DevicePanelTest, OlderFirmwareTakesTheSlowPath) {
    ASSERT_TRUE(OpenOnBrick());
    // The read begins with a firmware check, so a version set after connecting still decides the
    // path.
    brick->nFirmwareVersion = 795;
    brick->outputs[1].nPower = 40;
    brick->outputs[1].nRunState = 0x10;
    // 90000 ms are 1.5 minutes; the slow path gets milliseconds where the block holds whole
    // minutes.
    brick->nSleepTimeoutMsec = 90000;
    CNxtDevicePanel panel;
    panel.InitControls();
    const int nSteps = RunRead(panel);
    // 1 + 4 + 3 + 1 + 1 + 1 + 1 = 12, where the three motors are the panel's starting count.
    EXPECT_EQ(12, nSteps) << "firmware check, 4 sensors, 3 motors, sleep, battery, data, end";
    EXPECT_TRUE(LogHas("Slow Poll End"));
    EXPECT_EQ("40", panel.motorCells[1][1]);
    EXPECT_EQ("RampUp", panel.motorCells[1][5]);
    EXPECT_EQ("0", panel.motorCells[1][2]);
    EXPECT_EQ("1.5 min", panel.variableCells[3][1]);
    EXPECT_FALSE(panel.variableCells[2][1].empty());
    EXPECT_EQ(kNoMotorPort, panel.nMotorPort[0]) << "the slow path leaves the row ports";
}

// Halves round up: 7995 and 8005 lie exactly between two hundredths and give 8.00 and 8.01, while
// 8004 stays at 8.00.
TEST_F(DevicePanelTest, BatteryTextsRoundOnce) {
    const struct {
        int nMillivolts;
        const char* pszText;
    } rows[] = {{7995, "8.00V"}, {8000, "8.00V"}, {8004, "8.00V"},
                {8005, "8.01V"}, {0, "0.00V"},    {9994, "9.99V"}};
    for (const auto& row : rows)
        EXPECT_EQ(row.pszText, FormatBatteryVolts(row.nMillivolts)) << row.nMillivolts;
}

TEST_F(DevicePanelTest, RowControlsWriteTheMotor) {
    ASSERT_TRUE(OpenOnBrick());
    brick->deviceBlock = DeviceBlock(3, 0, 8000);
    CNxtDevicePanel panel;
    panel.InitControls();
    // The block read gives each row its motor port, which the row controls need before they can
    // write.
    RunRead(panel);
    // A marker value: changing the speed must leave the tacho limit of the same motor as it was.
    brick->outputs[0].nTachoLimit = 77;
    panel.strSpeedText[0] = "150";
    panel.OnMotorSpeedSelected(0);
    EXPECT_EQ(100, brick->outputs[0].nPower) << "a typed power is held to 100";
    // 0x20 is the run state the panel shows as "Running", so choosing a speed also starts the
    // motor.
    EXPECT_EQ(0x20, brick->outputs[0].nRunState);
    EXPECT_EQ(77u, brick->outputs[0].nTachoLimit);
    // From here the speed comes from the list entry, not from typed text.
    panel.nSpeedSelection[0] = 16; // "-100"
    panel.OnMotorSpeedSelected(0);
    EXPECT_EQ(-100, brick->outputs[0].nPower);

    // A negative target is counted as refused and never reaches the brick, so the limit stays at
    // 77.
    panel.strTarget[0] = "-5";
    panel.OnMotorTargetEdited(0);
    EXPECT_EQ(1, panel.nRefusedValues) << "refused with a beep";
    EXPECT_EQ(77u, brick->outputs[0].nTachoLimit);
    panel.strTarget[0] = "360";
    panel.OnMotorTargetEdited(0);
    EXPECT_EQ(360u, brick->outputs[0].nTachoLimit);
    // An accepted target empties the edit field.
    EXPECT_TRUE(panel.strTarget[0].empty());

    panel.nModeSelection[1] = 3;
    panel.OnMotorModeSelected(1);
    EXPECT_EQ(3, brick->outputs[1].nMode);
    panel.bRegulate[2] = 1;
    panel.OnMotorRegClicked(2);
    EXPECT_EQ(1, brick->outputs[2].nRegulation);
}

TEST_F(DevicePanelTest, ResetRequestsRunToTheirEnd) {
    ASSERT_TRUE(OpenOnBrick());
    brick->deviceBlock = DeviceBlock(3, 0, 8000);
    CNxtDevicePanel panel;
    panel.InitControls();
    RunRead(panel);
    // Types and powers start nonzero, so the zeros expected afterwards can come only from the
    // reset.
    for (int s = 0; s < 4; ++s)
        brick->inputs[s].nType = 5;
    brick->outputs[1].nPower = 60;
    // The start counts as one step if work remains, and each continue that is still running adds
    // one; the final call that ends the request is not counted.
    int nSteps = panel.StartRequest(PANEL_RESET_DEVICES) ? 0 : 1;
    while (panel.ContinueRequest(STEP_EVENT_IDLE) == PANEL_STEP_RUNNING)
        ++nSteps;
    EXPECT_EQ(20, nSteps);
    EXPECT_EQ(0, brick->inputs[0].nType);
    EXPECT_EQ(0, brick->outputs[1].nPower);
    EXPECT_EQ(2, brick->outputs[1].nMode) << "brake";
    EXPECT_EQ(PANEL_STEP_NO_REQUEST, panel.ContinueRequest(STEP_EVENT_IDLE)) << "nothing pending";

    theSettings.PlatformType = PLATFORM_TETRIX;
    // The first reset cleared this type, so it is set again to show whether the second one touches
    // it.
    brick->inputs[0].nType = 5;
    panel.StartRequest(PANEL_RESET_DEVICES);
    while (panel.ContinueRequest(STEP_EVENT_IDLE) == PANEL_STEP_RUNNING) {
    }
    EXPECT_EQ(5, brick->inputs[0].nType) << "TETRIX leaves S1 alone";
    EXPECT_EQ(0, brick->inputs[1].nType);

    theSettings.PlatformType = PLATFORM_NXT;
    panel.StartRequest(PANEL_USER_RESET);
    while (panel.ContinueRequest(STEP_EVENT_IDLE) == PANEL_STEP_RUNNING) {
    }
    EXPECT_EQ(0, (brick->parameters[{54, 2}]));
}

// The "NXT Poll Brick" window on the brick: connected through its own idle step, one read by
// "Poll Once", reads one after the other by "Poll Continuous" until the polling duration is up.
class PollBrickTest : public DevicePanelTest {
  protected:
    // Returns a connected window, or null if the old window would not close, creation failed,
    // another window became active, or 200 passes were not enough.
    CNxtDeviceDisplayDlg* OpenPollWindow() {
        if (!CloseCommWindow(false))
            return nullptr;
        auto* pWindow = new CNxtDeviceDisplayDlg(clock);
        if (!pWindow->CreateAndShow()) {
            pWindow->Close(true);
            return nullptr;
        }
        for (int n = 0; n < 200 && pWindow->nLinkState != LINK_CONNECTED; ++n) {
            RunCommWindowIdle(2);
            // This check comes before the window is used again, since the idle pass may have
            // replaced it as the active one.
            if (GetActiveCommWindowDlg() != pWindow)
                return nullptr;
            // Messages the window posted to itself are delivered by hand, as no message loop runs
            // here.
            pWindow->DispatchPostedMessages();
        }
        return pWindow->nLinkState == LINK_CONNECTED ? pWindow : nullptr;
    }
    void Idle(int nPasses) {
        for (int n = 0; n < nPasses; ++n)
            RunCommWindowIdle(2);
    }
};

TEST_F(PollBrickTest, ContinuousPollingStopsAfterThePollingDuration) {
    brick->deviceBlock = DeviceBlock(3, 0, 8000);
    theSettings.PollingDuration = 20;
    CNxtDeviceDisplayDlg* pWindow = OpenPollWindow();
    ASSERT_TRUE(pWindow);
    EXPECT_EQ("NXT Poll Brick", pWindow->GetWindowName());
    pWindow->OnPollContinuous();
    EXPECT_EQ("Stop Polling", pWindow->GetControlText(IDC_POLL_CONTINUOUS));
    // Starting stores 0 and stopping stores 1; the next test pins the other half.
    EXPECT_EQ(0, theSettings.AutostartContinuousPolling);
    Idle(10);
    const int nCount = pWindow->Panel().nPollCount;
    EXPECT_GE(nCount, 4) << "a new read whenever none is pending";
    // The duration is in minutes and the clock in milliseconds: 20 * 60000 = 1200000. Polling ends
    // only once that is exceeded, which the extra millisecond below does.
    clock.nNow += 20 * 60000; // exactly the duration: still polling
    Idle(4);
    EXPECT_EQ(POLL_MODE_CONTINUOUS, pWindow->nPollMode);
    clock.nNow += 1;
    Idle(4);
    EXPECT_EQ(POLL_MODE_NONE, pWindow->nPollMode);
    EXPECT_EQ("Poll Continuous", pWindow->GetControlText(IDC_POLL_CONTINUOUS));
    const int nStopped = pWindow->Panel().nPollCount;
    Idle(6);
    EXPECT_EQ(nStopped, pWindow->Panel().nPollCount) << "no read starts once stopped";
}

// A duration of 0 or 1 means no limit, so polling must survive ten hours on the clock.
TEST_F(PollBrickTest, ShortDurationsNeverStopAndTheButtonsFlipTheSavedChoice) {
    brick->deviceBlock = DeviceBlock(3, 0, 8000);
    const int kDurations[] = {0, 1};
    for (int nDuration : kDurations) {
        theSettings.PollingDuration = nDuration;
        CNxtDeviceDisplayDlg* pWindow = OpenPollWindow();
        ASSERT_TRUE(pWindow);
        pWindow->OnPollContinuous();
        clock.nNow += 600 * 60000;
        Idle(4);
        EXPECT_EQ(POLL_MODE_CONTINUOUS, pWindow->nPollMode) << nDuration;
        // The same button starts and stops, depending on the current mode.
        pWindow->OnPollContinuous();
        EXPECT_EQ(POLL_MODE_NONE, pWindow->nPollMode);
        EXPECT_EQ(1, theSettings.AutostartContinuousPolling) << "stopping stores 1, as the window always did";
    }
    // A new window brings a new panel, so the count below starts from zero.
    CNxtDeviceDisplayDlg* pWindow = OpenPollWindow();
    ASSERT_TRUE(pWindow);
    pWindow->OnPollOnce();
    Idle(6);
    EXPECT_EQ(1, pWindow->Panel().nPollCount) << "one read";
    EXPECT_EQ(POLL_MODE_ONCE, pWindow->nPollMode);
    EXPECT_EQ("Poll Continuous", pWindow->GetControlText(IDC_POLL_CONTINUOUS));
    // The handler is called directly, so it must check the control's state itself.
    pWindow->EnableWindowIfChanged(IDC_POLL_ONCE, false);
    pWindow->OnPollOnce();
    Idle(6);
    EXPECT_EQ(1, pWindow->Panel().nPollCount) << "a disabled button does nothing";
}

TEST_F(PollBrickTest, LessMoreHidesTheTraceBoxBelowMenuLevelThree) {
    brick->deviceBlock = DeviceBlock(3, 0, 8000);
    // {menu level, trace box shown at opening, shown after Less/More}
    const struct {
        int nLevel;
        bool bAtOpening;
        bool bAfter;
    } rows[] = {{1, false, false}, {2, true, false}, {3, true, true}};
    for (const auto& row : rows) {
        // Both settings are put in place before the window opens, because they decide what it
        // shows at that moment.
        theSettings.UseAdvancedMenus = row.nLevel;
        theSettings.AutoDisplayMessageLog = 1;
        CNxtDeviceDisplayDlg* pWindow = OpenPollWindow();
        ASSERT_TRUE(pWindow);
        EXPECT_EQ("Trace  Activity", pWindow->GetControlText(IDC_NXT_TRACE_ACTIVITY));
        EXPECT_EQ(row.bAtOpening, pWindow->IsControlShown(IDC_NXT_TRACE_ACTIVITY)) << row.nLevel;
        const int bMore = pWindow->Panel().bMoreControls;
        pWindow->OnCommand(IDC_PANEL_LESS_MORE);
        EXPECT_NE(bMore, pWindow->Panel().bMoreControls);
        // Level 2 is the telling row: the box is there at opening, but one press of Less/More
        // takes it away and turns tracing off.
        EXPECT_EQ(row.bAfter, pWindow->IsControlShown(IDC_NXT_TRACE_ACTIVITY)) << row.nLevel;
        EXPECT_EQ(row.bAfter, pWindow->IsControlShown(IDC_CLEAR_BUFFER)) << "shown while tracing";
        EXPECT_EQ(row.bAfter ? 1 : 0, pWindow->nTraceFlag);
    }
}

} // namespace
