// The servo control panel against the simulated brick on TETRIX: the servo block read, the
// +/- steps at the limits, the resets, the replay of a saved setting in frames, and the saved
// settings list with its save into the program text.
#include "core/config_pragma.h"
#include "core/opcodes.h"
#include "core/robot_config.h"
#include "core/text_document.h"
#include "debugger/servo_panel.h"
#include "nxt_brick_fixture.h"
#include "robot_tools/nxt_step_event.h"

namespace {

// The panel under test with its two outside dependencies replaced: the configuration is a plain
// member that the tests can read and change, and timers are noted down and never fire. Tests call
// OnRepeatTimer themselves when a tick is due.
class CTestServoPanel : public CServoControlPanel {
  public:
    MotorSensorConfig config;
    std::vector<int> timerStarts;

  protected:
    MotorSensorConfig* GetConfig() override { return &config; }
    // The id still has to be stored, because the panel's nTimerId is how a test sees whether a
    // repetition is running; it is 0 again once the repetition has ended.
    void StartTimer(int nId, int nMsec) override {
        nTimerId = nId;
        timerStarts.push_back(nMsec);
    }
};

// The active program for the save: one document, the compiled program's configuration.
class CTestConfigHost : public IConfigSourceHost {
  public:
    bool GetActiveProgram(CDocumentTextFile*& pDocument, IConfigSourceView*& pView) override {
        pDocument = &document;
        // No view is open on the document, so the save works on the text alone.
        pView = nullptr;
        return true;
    }
    MotorSensorConfig* GetCompiledProgramConfig() override { return pConfig; }
    CDocumentTextFile document;
    // Not owned. It points at the panel's own configuration, so the settings made in the panel are
    // the ones written to the source.
    MotorSensorConfig* pConfig = nullptr;
};

class ServoPanelTest : public NxtBrickDebuggerTest {
  protected:
    void SetUp() override {
        SetUpOnPlatform(PLATFORM_TETRIX);
        // Servos on ports 0x40 and 0x41 in rows 0 and 1, the other rows empty.
        brick->servoBlock.assign(32, 0xFF);
        // The block has eight rows of four bytes. Byte 0 is the port, the middle bytes hold the
        // position, both set alike here, and byte 3 is the change rate. Rows left at 0xFF read as
        // port 255, which means no servo.
        const uint8_t rows[2][4] = {{0x40, 100, 100, 10}, {0x41, 254, 254, 20}};
        for (int r = 0; r < 2; ++r)
            std::copy(rows[r], rows[r] + 4, brick->servoBlock.begin() + 4 * r);
    }
    // Runs a request to its end by idle events. A true result from StartRequest means there is
    // nothing left to continue, and a ContinueRequest of 0 means it is still under way. The limit
    // of 400 passes keeps a request that never finishes from hanging the test.
    void RunToEnd(CServoControlPanel& panel, int nRequest) {
        if (panel.StartRequest(nRequest))
            return;
        for (int n = 0; n < 400 && panel.ContinueRequest(STEP_EVENT_IDLE) == 0; ++n) {
        }
    }
    // The servo targets written (source 36) to a port, in order.
    std::vector<int> Targets(int nPort) const {
        std::vector<int> out;
        // The value is sent low byte first, so 255 arrives as 0xFF in byte 5 and 0 in byte 6.
        // Checking the length first keeps the indexing within the message.
        for (const auto& m : brick->robotMessages)
            if (m.size() == 7 && m[0] == opcSetSourceValueLong && m[1] == 36 && m[2] == nPort)
                out.push_back(m[5] | (m[6] << 8));
        return out;
    }
};

TEST_F(ServoPanelTest, TheBlockReadFillsTheRowsAndStepsStopAtTheLimits) {
    ASSERT_TRUE(OpenOnBrick());
    CTestServoPanel panel;
    panel.InitControls();
    RunToEnd(panel, SERVO_READ);
    EXPECT_FALSE(panel.bEnabledRead) << "the ports were not known before this read";
    EXPECT_EQ(1, panel.nPollCount);
    EXPECT_EQ(0x41, panel.nServoPort[1]);
    EXPECT_EQ(255, panel.nServoPort[2]);
    EXPECT_EQ(254, panel.nValue[1]);
    EXPECT_EQ(20, panel.nChangeRate[1]);

    // The row is added to the control id of row 0, so this is the plus button of row 1, the servo
    // at 0x41. One step takes it from 254 to the limit of 255.
    panel.OnPlusMinusPressed(IDC_SERVO_TARGET_PLUS + 1);
    EXPECT_EQ(255, panel.nValue[1]);
    EXPECT_EQ((std::vector<int>{255}), Targets(0x41));
    EXPECT_EQ((std::vector<int>{kServoRepeatMsec}), panel.timerStarts);
    panel.OnRepeatTimer(); // the pause before repeating: the value again
    panel.OnRepeatTimer(); // at the limit: nothing sent, the repetition ends
    EXPECT_EQ((std::vector<int>{255, 255}), Targets(0x41));
    EXPECT_EQ(0, panel.nTimerId);
    panel.OnButtonReleased();
    panel.OnPlusMinusPressed(IDC_SERVO_TARGET_PLUS + 1);
    EXPECT_EQ((std::vector<int>{255, 255}), Targets(0x41)) << "a further press sends nothing";
    // A row without a servo sends nothing either.
    panel.OnPlusMinusPressed(IDC_SERVO_TARGET_MINUS + 3);
    EXPECT_TRUE(Targets(255).empty());
}

// The one-time read of the enabled states waits for the servo ports, then asks each servo.
TEST_F(ServoPanelTest, TheEnabledStatesAreReadOnceThePortsAreKnown) {
    ASSERT_TRUE(OpenOnBrick());
    // Parameter 35 is the enabled state of the servo on the given port. The two differ so that a
    // mix-up of the rows would show.
    brick->parameters[{35, 0x40}] = 0;
    brick->parameters[{35, 0x41}] = 1;
    CTestServoPanel panel;
    panel.InitControls();
    RunToEnd(panel, SERVO_READ);
    for (int n = 0; n < 20; ++n)
        panel.ContinueRequest(STEP_EVENT_IDLE); // idle passes with nothing pending
    EXPECT_TRUE(panel.bEnabledRead);
    EXPECT_EQ(0, panel.bEnabled[0]);
    EXPECT_EQ(1, panel.bEnabled[1]) << "the servo at 0x41 is enabled";
}

TEST_F(ServoPanelTest, ResetAllSendsCentreRateAndEnabledToTheServosOnly) {
    ASSERT_TRUE(OpenOnBrick());
    CTestServoPanel panel;
    panel.InitControls();
    RunToEnd(panel, SERVO_READ);
    const size_t nBefore = brick->robotMessages.size();
    RunToEnd(panel, SERVO_RESET_ALL);
    // Position, change rate and enabled state for two servos make 2 x 3 = 6 messages; the six
    // empty rows add none.
    EXPECT_EQ(6u, brick->robotMessages.size() - nBefore) << "three values for each of the two servos";
    // The reset also updates the panel's own values, from 100 to the centre 128 in row 0 and from
    // rate 20 to 10 in row 1.
    EXPECT_EQ(128, panel.nValue[0]);
    EXPECT_EQ(10, panel.nChangeRate[1]);
    EXPECT_EQ(1, (brick->parameters[{35, 0x41}]));
    RunToEnd(panel, SERVO_DISABLE_ALL);
    EXPECT_EQ(0, (brick->parameters[{35, 0x40}]));
    EXPECT_EQ(0, panel.bEnabled[0]);
}

TEST_F(ServoPanelTest, ASavedSettingIsReplayedInFramesOfTwo) {
    ASSERT_TRUE(OpenOnBrick());
    CTestServoPanel panel;
    panel.InitControls();
    RunToEnd(panel, SERVO_READ);
    panel.OnNewSetting();
    ASSERT_EQ(1, panel.GetSettingCount());
    EXPECT_EQ("Position01", panel.config.servoPositionName[0]) << "the first new setting";
    // Rows 0 and 1 give their current positions, and the rows without a servo are stored as the
    // centre value 128.
    EXPECT_EQ("Position01\t100,254,128,128,128,128,128,128", panel.GetSettingText(0));
    panel.config.servoPositionValues[0][0] = 105; // five steps away: three frames after the start
    panel.OnSetToSetting(0);
    for (int n = 0; n < 20 && panel.nRequest != SERVO_REQUEST_NONE; ++n)
        panel.ContinueRequest(STEP_EVENT_IDLE); // one frame per timer tick
    // The steps use whole-number division: 5 x 1 / 3 = 1, 5 x 2 / 3 = 3 and 5 x 3 / 3 = 5, added
    // to 100. The last frame lands exactly on the saved value.
    EXPECT_EQ((std::vector<int>{100, 101, 103, 105}), Targets(0x40)) << "start + 5 x frame / 3";
    EXPECT_EQ(105, panel.nValue[0]);
    const size_t nBefore = brick->robotMessages.size();
    panel.OnSetToSetting(0);
    EXPECT_EQ(SERVO_REQUEST_NONE, panel.nRequest) << "equal values end at once";
    EXPECT_EQ(nBefore, brick->robotMessages.size());
}

// Traces the list through its edits. Two new entries give 01, 02; a new one with row 0 selected
// gives 01, 03, 02; moving it up gives 03, 01, 02; after the rename and the deletion of the last
// row, Open and 01 remain. The selection follows the entry that was added or moved.
TEST_F(ServoPanelTest, TheSettingsListKeepsNamesAndOrder) {
    CTestServoPanel panel;
    panel.InitControls();
    EXPECT_EQ(-1, panel.nSelectedSetting);
    panel.OnNewSetting();
    panel.OnNewSetting();
    EXPECT_EQ("Position01", panel.config.servoPositionName[0]);
    EXPECT_EQ("Position02", panel.config.servoPositionName[1]);
    panel.nSelectedSetting = 0;
    panel.OnNewSetting();
    EXPECT_EQ("Position03", panel.config.servoPositionName[1]) << "inserted after row 0";
    EXPECT_EQ(1, panel.nSelectedSetting);
    panel.OnMoveSetting(true);
    EXPECT_EQ("Position03", panel.config.servoPositionName[0]);
    EXPECT_EQ(0, panel.nSelectedSetting);
    panel.OnRenameSetting("Open");
    EXPECT_EQ("Open", panel.config.servoPositionName[0]);
    panel.nSelectedSetting = 2;
    panel.OnDeleteSetting();
    EXPECT_EQ(2, panel.GetSettingCount());
    EXPECT_EQ(1, panel.nSelectedSetting) << "the new last row";
    EXPECT_TRUE(panel.bSettingsModified);

    // At 40 settings New adds nothing; Replace still takes the current values.
    while (panel.GetSettingCount() < kMaxServoSettings)
        panel.OnNewSetting();
    // One more press at the limit must leave the count as it is.
    panel.OnNewSetting();
    EXPECT_EQ(kMaxServoSettings, panel.GetSettingCount());
    // Row 3 has no servo port here, yet its value is stored all the same, because a setting keeps
    // all eight positions.
    panel.nValue[3] = 7;
    panel.OnReplaceSetting();
    EXPECT_EQ(7, panel.config.servoPositionValues[panel.nSelectedSetting][3]);
}

TEST_F(ServoPanelTest, SaveInSourceFileRewritesTheConfigurationBlock) {
    CTestServoPanel panel;
    CTestConfigHost host;
    host.pConfig = &panel.config;
    std::string strProgram = "task main()\n{\n}\n";
    TextPosition end;
    host.document.InsertText(TextPosition(0, 0), end, strProgram, 10);
    // The host is global while this one lives on the stack, so the old host is put back right
    // after the save, before this object goes away.
    IConfigSourceHost* pOld = SetConfigSourceHost(&host);
    panel.InitControls();
    panel.OnNewSetting();
    panel.OnSaveInSource();
    SetConfigSourceHost(pOld);
    EXPECT_FALSE(panel.bSettingsModified);
    std::string strText;
    for (int i = 0; i < host.document.GetLineCount(); ++i)
        strText += host.document.GetLineString(i) + "\n";
    EXPECT_NE(std::string::npos, strText.find("Position01")) << strText;
    EXPECT_NE(std::string::npos, strText.find("task main()")) << strText;
}

TEST_F(ServoPanelTest, TheSettingButtonsFollowTheListAndItsSelection) {
    CTestServoPanel panel;
    panel.InitControls();
    // {entries, selected row, modified} -> New, Replace, Delete, Up, Down, Prev/Next, Save.
    const struct {
        int nEntries;
        int nSelected;
        bool bModified;
        bool bExpected[7];
    } rows[] = {
        {0, -1, false, {true, false, false, false, false, false, false}},
        {1, 0, true, {true, true, true, false, false, false, true}},
        {3, 0, false, {true, true, true, false, true, true, false}},
        {3, 1, false, {true, true, true, true, true, true, false}},
        {3, 2, false, {true, true, true, true, false, true, false}},
        {3, -1, false, {true, true, true, false, false, true, false}},
    };
    const int kButtons[7] = {IDC_SERVO_NEW,           IDC_SERVO_REPLACE,   IDC_SERVO_DELETE,
                             IDC_SERVO_MOVE_UP,       IDC_SERVO_MOVE_DOWN, IDC_SERVO_SET_TO_NEXT,
                             IDC_SERVO_SAVE_IN_SOURCE};
    // The state is set directly, so each row stands alone. Up needs a selected row above 0 and
    // Down one before the last; both are off at -1. Previous and Next need at least two entries
    // but no selection, and Save depends on the modified flag alone.
    for (const auto& row : rows) {
        panel.config.servoPositionCount = row.nEntries;
        panel.nSelectedSetting = row.nSelected;
        panel.bSettingsModified = row.bModified;
        for (int b = 0; b < 7; ++b)
            EXPECT_EQ(row.bExpected[b], panel.IsSettingButtonEnabled(kButtons[b]))
                << row.nEntries << " entries, row " << row.nSelected << ", button " << kButtons[b];
        EXPECT_EQ(panel.IsSettingButtonEnabled(IDC_SERVO_SET_TO_NEXT),
                  panel.IsSettingButtonEnabled(IDC_SERVO_SET_TO_PREV));
        EXPECT_EQ(row.nEntries > 0, panel.IsSettingButtonEnabled(IDC_SERVO_RENAME));
        EXPECT_EQ(row.nEntries > 0, panel.IsSettingButtonEnabled(IDC_SERVO_SET_TO_THIS));
    }
}

} // namespace
