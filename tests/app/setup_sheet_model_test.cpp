/*
 * These tests take the setup sheet from Begin through page changes to Ok, Apply or Cancel, and
 * compare the program text, the undo history and the saved settings before and after. ActivatePage
 * fills a page, LeavePage keeps its edits in the sheet, and Ok or Apply writes them out, given the
 * slot of the page still open. The second fixture works on TetrixControllersPageModel alone: a
 * chain is put into the configuration, loaded into the page and changed there, with scripted
 * answers to the question about replacing a sensor.
 */
#include "app/dialogs/setup_controllers_model.h"
#include "app/dialogs/setup_sheet_model.h"
#include "setup_test_support.h"

namespace {

class SetupSheet : public SetupModelTest {
  protected:
    // The program already holds one sensor line in front of the marker, so the sheet has a block
    // to read and an unwanted rewrite has something to alter. Level 1 brings in the Options page.
    void SetUp() override {
        SetupModelTest::SetUp();
        Platform(1, 1);
        Fill({"#pragma config(Sensor, S1,     touch,               sensorTouch)", kConfigMarker, "", "",
              "task main()", "{", "}"});
        strBefore = Text();
    }
    // Taken from the document after Fill, so later comparisons with Text() have the same form.
    std::string strBefore;
};

TEST_F(SetupSheet, OkWithoutChangeLeavesTheProgramAlone) {
    MotorsAndSensorsSheetModel sheet;
    ASSERT_TRUE(sheet.Begin(Program()));
    // Walking every page stores each one without changing anything.
    for (int nSlot : sheet.GetPages()) {
        sheet.ActivatePage(nSlot);
        sheet.LeavePage(nSlot);
    }
    sheet.ActivatePage(setupSlotSensors);
    // Ok returns whether it rewrote the program. The undo count below would also reveal a rewrite
    // that happened to produce the same text.
    EXPECT_FALSE(sheet.Ok(setupSlotSensors));
    EXPECT_EQ(strBefore, Text());
    EXPECT_EQ(0, doc.GetUndoRecordCount());
}

TEST_F(SetupSheet, ApplyThenOkRewritesTheBlockOnceAsOneUndoStep) {
    MotorsAndSensorsSheetModel sheet;
    ASSERT_TRUE(sheet.Begin(Program()));
    sheet.ActivatePage(setupSlotSensors);
    // Row 1 is port S2. The name goes in first, since naming an empty row picks a type by itself;
    // SetRowType then puts 23 in its place, which is written as sensorSONAR.
    sheet.pSensors->OnNameKillFocus(1, "sonar");
    sheet.pSensors->SetRowType(1, 23);
    sheet.Apply(setupSlotSensors);
    const std::string strApplied = Text();
    EXPECT_NE(strBefore, strApplied);
    EXPECT_NE(std::string::npos,
              strApplied.find("#pragma config(Sensor, S2,     sonar,               sensorSONAR)"));
    // The number of records is only compared with the one after Ok. That the edit is a single step
    // is proved further down, where one Undo restores the text and leaves nothing to undo.
    const int nRecords = doc.GetUndoRecordCount();
    EXPECT_EQ("Configuration Edit", doc.GetUndoName());

    // Apply makes the written state the new point of comparison, so Ok finds no difference.
    EXPECT_FALSE(sheet.Ok(setupSlotSensors)); // nothing further changed
    EXPECT_EQ(strApplied, Text());
    EXPECT_EQ(nRecords, doc.GetUndoRecordCount());
    TextPosition a, b;
    ASSERT_TRUE(doc.Undo(a, b));
    EXPECT_EQ(strBefore, Text());
    EXPECT_FALSE(doc.CanUndo());
}

TEST_F(SetupSheet, OkAfterAnEditRewritesAndCancelDoesNot) {
    {
        // This sheet ends with its block, before the second one begins on the same program. Its
        // edit was already kept by LeavePage, and Cancel must still drop it.
        MotorsAndSensorsSheetModel sheet;
        ASSERT_TRUE(sheet.Begin(Program()));
        sheet.ActivatePage(setupSlotMotors);
        sheet.pMotors->OnNameKillFocus(0, "left");
        sheet.LeavePage(setupSlotMotors);
        sheet.ActivatePage(setupSlotSensors);
        sheet.Cancel();
        EXPECT_EQ(strBefore, Text());
    }
    // Restarts the count, so that it covers the second sheet alone.
    host.nAsked = 0;
    MotorsAndSensorsSheetModel sheet;
    ASSERT_TRUE(sheet.Begin(Program()));
    sheet.ActivatePage(setupSlotMotors);
    sheet.pMotors->OnNameKillFocus(0, "left");
    // The Motors page was not left first: Ok has to store the page whose slot it is given.
    EXPECT_TRUE(sheet.Ok(setupSlotMotors));
    EXPECT_NE(std::string::npos, Text().find("motorA,          left,"));
    EXPECT_EQ(1, host.nAsked); // read and written on the one program asked for
}

TEST_F(SetupSheet, RemembersTheLastPage) {
    MotorsAndSensorsSheetModel sheet;
    ASSERT_TRUE(sheet.Begin(Program()));
    sheet.ActivatePage(setupSlotSensors);
    // At this level the pages are Options, Motors and Sensors, which puts Sensors at position 2
    // counted from zero. Activating the page is enough to save it; neither Ok nor Apply is needed.
    EXPECT_EQ(2, theSettings.ProgramSheetIndex);
    EXPECT_EQ(2, sheet.GetStartPage());
    EXPECT_EQ(2, GetProfileInt("Settings", "ProgramSheetIndex", 0));
}

TEST_F(SetupSheet, NoProgramMeansNoSheet) {
    host.pDocument = nullptr;
    ConfigProgram program;
    // Without a document GetConfigProgram reports failure, and Begin refuses the program it was
    // given. The result of Begin must be checked before a page is used.
    EXPECT_FALSE(GetConfigProgram(program));
    MotorsAndSensorsSheetModel sheet;
    EXPECT_FALSE(sheet.Begin(program));
}

TEST_F(SetupSheet, SensorOptionsAreStoredOnOkOrApplyOnly) {
    // Looks at the first row's list, which shows the sensor type once its family is switched on.
    const auto hitechnicListed = [](const DevicePageModel& page) {
        for (const auto& entry : page.rows[0].entries)
            if (entry.strText == "HiTechnic Accel")
                return true;
        return false;
    };
    {
        MotorsAndSensorsSheetModel sheet;
        ASSERT_TRUE(sheet.Begin(Program()));
        sheet.ActivatePage(setupSlotOptions);
        sheet.pOptions->flags[1] = 1;
        sheet.LeavePage(setupSlotOptions);
        sheet.ActivatePage(setupSlotSensors);
        EXPECT_TRUE(hitechnicListed(*sheet.pSensors)); // the sheet's lists follow at once
        // The last argument is the default, so a key not yet written reads as 0 as well.
        EXPECT_EQ(0, GetProfileInt("Editor", "AllowHiTechnicSensors", 0));
        sheet.Cancel();
        EXPECT_EQ(0, theSettings.AllowHiTechnicSensors);
    }
    MotorsAndSensorsSheetModel sheet;
    ASSERT_TRUE(sheet.Begin(Program()));
    sheet.ActivatePage(setupSlotOptions);
    // The new sheet starts from 0 again, which shows that the cancelled flag did not linger.
    EXPECT_EQ(0, sheet.pOptions->flags[1]);
    sheet.pOptions->flags[1] = 1;
    sheet.Apply(setupSlotOptions);
    EXPECT_EQ(1, GetProfileInt("Editor", "AllowHiTechnicSensors", 0));
    sheet.Cancel(); // after Apply, Cancel keeps what was applied
    EXPECT_EQ(1, theSettings.AllowHiTechnicSensors);
}

// ---- TETRIX controllers ---------------------------------------------------------------------

class Controllers : public SetupModelTest {
  protected:
    // Level 2 is needed for the MindSensors and RS485 entries.
    void SetUp() override {
        SetupModelTest::SetUp();
        Platform(15, 2);
    }
    // Reads the page's values, not the configuration, so a change is visible before it is stored.
    std::vector<int> Chain(const TetrixControllersPageModel& page, int nPort) const {
        std::vector<int> values;
        for (int i = 0; i < 4; ++i)
            values.push_back(page.GetValue(MotorSensorConfig::HubIndex(nPort, i)));
        return values;
    }
    // Writes to the configuration; a page sees the chain after its next LoadFromConfig. The list
    // must hold four values.
    void SetChain(int nPort, const std::vector<int>& values) {
        for (int i = 0; i < 4; ++i)
            config.hubType[MotorSensorConfig::HubIndex(nPort, i)] = values[i];
    }
    MotorSensorConfig config;
};

TEST_F(Controllers, ChainRules) {
    struct Row {
        std::vector<int> before;
        int nPosition;
        int nValue;
        std::vector<int> after;
        bool bChanged;
    };
    // Here 1 and 2 are HiTechnic controllers, 4 and 5 MindSensors ones, and 0 is "None". The
    // choice decides which neighbours may stay, then the gaps close: with 5 chosen at position 1
    // behind a 1, the 1 goes and the 5 moves up to position 0. In the same way 1 chosen behind a 5
    // ends at position 0.
    const Row rows[] = {
        // HiTechnic controllers chain with each other.
        {{1, 0, 0, 0}, 1, 2, {1, 2, 0, 0}, true},
        {{1, 2, 0, 0}, 2, 1, {1, 2, 1, 0}, true},
        // A MindSensors controller stays alone on its port.
        {{1, 0, 0, 0}, 1, 5, {5, 0, 0, 0}, true},
        {{1, 2, 0, 0}, 0, 4, {4, 0, 0, 0}, true},
        // A HiTechnic controller pushes a MindSensors one out.
        {{5, 0, 0, 0}, 1, 1, {1, 0, 0, 0}, true},
        // "None" closes the gap.
        {{1, 2, 1, 0}, 0, 0, {2, 1, 0, 0}, true},
        {{0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, false},
    };
    for (const Row& row : rows) {
        SetChain(0, row.before);
        TetrixControllersPageModel page(config);
        page.LoadFromConfig();
        page.StoreToConfig();
        // No sensor is set up on the port, so no answer has to be queued. The return value is
        // false when the choice changes nothing.
        EXPECT_EQ(row.bChanged, page.OnControllerChanged(0, row.nPosition, row.nValue)) << row.nValue;
        EXPECT_EQ(row.after, Chain(page, 0)) << row.nPosition << " <- " << row.nValue;
    }
}

TEST_F(Controllers, Rs485ChainsOnlyWithRs485OnPortS4) {
    TetrixControllersPageModel page(config);
    page.LoadFromConfig();
    EXPECT_EQ("LEGO NXT Slave (RS485)", page.lists[MotorSensorConfig::HubIndex(3, 0)].back().strText);
    EXPECT_EQ("MindSensors Motor", page.lists[MotorSensorConfig::HubIndex(2, 0)].back().strText);
    page.OnControllerChanged(3, 0, 1);
    // The RS485 entry, value 6, drives out the HiTechnic controller and moves up to position 0.
    // Choosing it again at position 1 then finds another 6 and chains with it.
    page.OnControllerChanged(3, 1, 6);
    EXPECT_EQ((std::vector<int>{6, 0, 0, 0}), Chain(page, 3));
    page.OnControllerChanged(3, 1, 6);
    EXPECT_EQ((std::vector<int>{6, 6, 0, 0}), Chain(page, 3));
    // Below level 2 the MindSensors and RS485 entries are not offered.
    theSettings.UseAdvancedMenus = 0;
    page.LoadFromConfig();
    EXPECT_EQ(3u, page.lists[MotorSensorConfig::HubIndex(3, 0)].size());
}

TEST_F(Controllers, ReplacingANamedSensorAsksFirst) {
    config.sensorType[0] = 1;
    config.sensorName[0] = "bumper";
    TetrixControllersPageModel page(config);
    page.LoadFromConfig();
    EXPECT_EQ(TetrixControllersPageModel::setupNone, page.controllerSetup);
    // The answer is queued first, because the question is asked and answered inside the call that
    // follows.
    modal.PushResult(IDNO);
    page.OnSetupChosen(TetrixControllersPageModel::setupStandard);
    ASSERT_EQ(1u, modal.Texts().size());
    // The question counts ports from one, while OnControllerChanged counts from zero.
    EXPECT_EQ("This will delete existing sensor 'bumper' on port '1'. \n\r \n\rDo you want to continue?",
              FormatSensorReplacementQuestion("bumper", 1));
    EXPECT_EQ(unsigned(MB_YESNO | MB_ICONINFORMATION), modal.Requests()[0].nStyle);
    EXPECT_NE(std::string::npos, modal.Texts()[0].find("bumper"));
    EXPECT_EQ(TetrixControllersPageModel::setupNone, page.controllerSetup);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Chain(page, 0));

    // A single list choice refused is taken back.
    page.OnSetupChosen(TetrixControllersPageModel::setupCustom);
    modal.PushResult(IDNO);
    EXPECT_FALSE(page.OnControllerChanged(0, 0, 1));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Chain(page, 0));

    modal.PushResult(IDYES);
    page.OnSetupChosen(TetrixControllersPageModel::setupStandard);
    EXPECT_EQ((std::vector<int>{1, 2, 0, 0}), Chain(page, 0));
    EXPECT_TRUE(page.IsModified());
    // No sensor on the port: no question.
    config.sensorType[1] = -1;
    // Drops the earlier questions, so that the count below covers this choice alone.
    modal.Clear();
    page.OnSetupChosen(TetrixControllersPageModel::setupOption2);
    EXPECT_TRUE(modal.Texts().size() == 1); // S1 still holds the sensor in the configuration
}

TEST_F(Controllers, PresetsDetectionAndLayout) {
    SetChain(0, {1, 2, 1, 0}); // Option 1 is never detected
    TetrixControllersPageModel page(config);
    page.LoadFromConfig();
    EXPECT_EQ(TetrixControllersPageModel::setupCustom, page.controllerSetup);
    // In Custom a position opens only while the earlier ones hold controllers.
    EXPECT_TRUE(page.enabled[MotorSensorConfig::HubIndex(0, 3)]);
    EXPECT_TRUE(page.enabled[MotorSensorConfig::HubIndex(1, 0)]);
    // Port 0 holds 1, 2, 1, which opens its fourth position. Port 1 is empty, so its first
    // position is open and its second is closed.
    EXPECT_FALSE(page.enabled[MotorSensorConfig::HubIndex(1, 1)]);

    page.OnSetupChosen(TetrixControllersPageModel::setupStandard);
    EXPECT_EQ(TetrixControllersPageModel::setupStandard, page.controllerSetup);
    // A preset fixes the chain, so the lists are locked until Custom is chosen.
    for (bool bEnabled : page.enabled)
        EXPECT_FALSE(bEnabled);
    page.StoreToConfig();
    EXPECT_EQ(1, config.hubType[0]);
    EXPECT_EQ(2, config.hubType[1]);
    // The preset replaced the longer chain 1, 2, 1: the third controller is gone, not kept behind
    // the two.
    EXPECT_EQ(0, config.hubType[2]);

    theSettings.FtcMaxDaisyChainCtrllrs = 2;
    SetChain(0, {1, 2, 0, 0});
    // The limit and the new chain take effect with this load. With at most two controllers per
    // port, positions 0 and 1 remain visible and 2 and 3 are hidden.
    page.LoadFromConfig();
    EXPECT_FALSE(page.positionShown[2]);
    EXPECT_FALSE(page.shown[MotorSensorConfig::HubIndex(3, 3)]);
    EXPECT_TRUE(page.shown[MotorSensorConfig::HubIndex(3, 1)]);
    page.OnSetupChosen(TetrixControllersPageModel::setupCustom);
    page.OnControllerChanged(0, 0, 0);
    EXPECT_EQ((std::vector<int>{2, 0, 0, 0}), Chain(page, 0));
}

} // namespace
