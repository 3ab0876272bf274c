/*
 * These tests edit a setup page as a user would and check what reaches the configuration. A test
 * picks the platform, fills a MotorSensorConfig, builds a DevicePageModel on it and calls
 * LoadFromConfig, which makes the rows. Edits then go through the row methods, and StoreToConfig
 * carries them back, so the stored values are checked after that call. Settings and controllers
 * must be in place before the load, because labels, type lists and row counts come out of it.
 */
#include "app/dialogs/setup_device_page_model.h"
#include "app/dialogs/setup_sheet_model.h"
#include "setup_test_support.h"

namespace {

// GoogleTest builds a new fixture object for each test, so config starts fresh. The page models
// write into this same config, and as locals of the test body they are gone before it is.
class DevicePages : public SetupModelTest {
  protected:
    // Comparing the whole list of labels checks the number of rows and their order in one
    // expectation.
    static std::vector<std::string> Labels(const DevicePageModel& page) {
        std::vector<std::string> labels;
        for (const auto& row : page.rows)
            labels.push_back(row.strLabel);
        return labels;
    }
    // Port and position count from zero, while the labels count from one: port 2, position 0
    // appears as S3_C1. The value goes straight into the configuration, past the chain rules of
    // the controllers page.
    static void Hub(MotorSensorConfig& config, int nPort, int nPosition, int nType) {
        config.hubType[MotorSensorConfig::HubIndex(nPort, nPosition)] = nType;
    }
    MotorSensorConfig config;
};

TEST_F(DevicePages, TabsFollowPlatformAndMenuLevel) {
    struct Row {
        uint32_t nBit;
        int nLevel;
        std::vector<int> slots;
    };
    // The order of the slots is compared too. RCX gets no Options page even at level 2, while NXT
    // and TETRIX gain it in front of the others when the level goes from 0 to 1.
    const Row rows[] = {
        {platformBitRCX, 2, {setupSlotMotors, setupSlotSensors}},
        {platformBitNXT, 0, {setupSlotMotors, setupSlotSensors}},
        {platformBitNXT, 1, {setupSlotOptions, setupSlotMotors, setupSlotSensors}},
        {platformBitTETRIX, 0, {setupSlotControllers, setupSlotMotors, setupSlotServos, setupSlotSensors}},
        {platformBitTETRIX,
         1,
         {setupSlotOptions, setupSlotControllers, setupSlotMotors, setupSlotServos, setupSlotSensors}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.slots, GetSetupSheetPages(row.nBit, row.nLevel)) << row.nBit << " level " << row.nLevel;
}

TEST_F(DevicePages, RcxProgramShowsThreeMotorsWithoutEncoderBoxesAndThreeSensors) {
    Platform(0);
    Fill({"task main() {}"});
    MotorsAndSensorsSheetModel sheet;
    ASSERT_TRUE(sheet.Begin(Program()));
    EXPECT_EQ((std::vector<int>{setupSlotMotors, setupSlotSensors}), sheet.GetPages());
    // The pointer of a page outside the list stays null, so code using the sheet must test it
    // before reading the page.
    EXPECT_FALSE(sheet.pServos);
    EXPECT_FALSE(sheet.pOptions);

    sheet.ActivatePage(setupSlotMotors);
    const DevicePageModel& motors = *sheet.pMotors;
    EXPECT_STREQ("Motors", motors.GetTitle());
    EXPECT_STREQ("Motor Definition", motors.GetCaption());
    EXPECT_EQ((std::vector<std::string>{"motorA", "motorB", "motorC"}), Labels(motors));
    EXPECT_FALSE(motors.ShowsEncoderHeadings());
    for (const auto& row : motors.rows) {
        EXPECT_TRUE(row.bShown);
        EXPECT_TRUE(row.bReversedShown);
        EXPECT_FALSE(row.bEncoderShown);
        EXPECT_FALSE(row.bPidShown);
        EXPECT_EQ((std::vector<std::string>{"No motor", "Motor equipped"}), Texts(row.entries));
    }

    sheet.ActivatePage(setupSlotSensors);
    EXPECT_EQ((std::vector<std::string>{"S1", "S2", "S3"}), Labels(*sheet.pSensors));
    EXPECT_STREQ("Device Definition", sheet.pSensors->GetCaption());
}

TEST_F(DevicePages, NamesKeepLettersUnderscoresAndLaterDigits) {
    struct Row {
        const char* pszTyped;
        const char* pszClean;
        bool bChanged;
    };
    // Leading characters are dropped until a letter or underscore starts the name; after that
    // digits may stay. In "9ab!_1" the 9 goes because it leads and the '!' because it is not
    // allowed, which leaves "ab_1". "123" has nothing left, and both UTF-8 bytes of an accented
    // letter are dropped.
    const Row rows[] = {
        {"9ab!_1", "ab_1", true}, {"left2", "left2", false},
        {"_x9", "_x9", false},    {"123", "", true},
        {"12a3", "a3", true},     {"arm motor", "armmotor", true},
        {"", "", false},          {"\xC3\xA9t\xC3\xA9", "t", true},
    };
    for (const Row& row : rows) {
        // Starting from false shows that the function itself sets the flag in the rows that expect
        // true.
        bool bChanged = false;
        EXPECT_EQ(row.pszClean, SanitizeDeviceName(row.pszTyped, bChanged)) << row.pszTyped;
        EXPECT_EQ(row.bChanged, bChanged) << row.pszTyped;
    }
}

TEST_F(DevicePages, CleanedNameSaysSoInTheStatusText) {
    Platform(1);
    DevicePageModel sensors(devicePageSensors, config);
    sensors.LoadFromConfig();
    EXPECT_EQ("ab_1", sensors.OnNameKillFocus(0, "9ab!_1"));
    EXPECT_EQ("Name '9ab!_1' changed to 'ab_1': names hold letters, '_' and digits after the first character",
              sensors.GetStatusText());
    // A name typed into a "No Sensor" row gives it the plain sensor type 0 where the list has it.
    EXPECT_EQ(-1, config.sensorType[0]);
    // From level 1 the sensor list has an entry of value 0. The reload follows the change of
    // level, and it also clears the status text left by the cleaned name.
    theSettings.UseAdvancedMenus = 1;
    sensors.LoadFromConfig();
    EXPECT_TRUE(sensors.GetStatusText().empty());
    EXPECT_EQ("bumper", sensors.OnNameKillFocus(0, "bumper"));
    EXPECT_TRUE(sensors.GetStatusText().empty());
    EXPECT_TRUE(sensors.IsModified());
    // Naming the row moved it from -1 to type 0, although no type was chosen.
    EXPECT_EQ(0, sensors.GetRowType(0));
    sensors.StoreToConfig();
    EXPECT_EQ("bumper", config.sensorName[0]);
    EXPECT_EQ(0, config.sensorType[0]);
    EXPECT_EQ(0, config.sensorMode[0]);
}

// The extra entry belongs to the one row that needs it: row 1 gets a third entry for its stored 4,
// while row 0 keeps the plain two. Without it the row would have no entry to select for 4, and
// storing the page could not give the value back.
TEST_F(DevicePages, HiddenStoredTypeStaysSelectedAndIsKept) {
    Platform(1, 0);
    config.motor[1].type = 4; // "NXT Motor with Speed Ctrl" is offered from level 3 only
    config.motorName[1] = "arm";
    config.sensorType[2] = 29; // a HiTechnic sensor with its family switched off
    DevicePageModel motors(devicePageMotors, config);
    motors.LoadFromConfig();
    EXPECT_EQ((std::vector<std::string>{"No motor", "Motor equipped"}), Texts(motors.rows[0].entries));
    EXPECT_EQ((std::vector<std::string>{"No motor", "Motor equipped", "NXT Motor with Speed Ctrl"}),
              Texts(motors.rows[1].entries));
    EXPECT_EQ(4, motors.GetRowType(1));
    motors.StoreToConfig();
    EXPECT_EQ(4, config.motor[1].type);
    EXPECT_EQ("arm", config.motorName[1]);

    DevicePageModel sensors(devicePageSensors, config);
    sensors.LoadFromConfig();
    EXPECT_EQ(29, sensors.GetRowType(2));
    // The added entry stands at the end of the list, after those the settings offer.
    EXPECT_EQ("HiTechnic Accel", sensors.rows[2].entries.back().strText);
    sensors.StoreToConfig();
    EXPECT_EQ(29, config.sensorType[2]);
    // A value no table knows selects nothing.
    EXPECT_FALSE(sensors.AddMissingType(2, 999));
    EXPECT_FALSE(sensors.AddMissingType(2, -1));
}

TEST_F(DevicePages, TetrixRowsFollowTheWholeControllerChain) {
    Platform(15);
    // Five motor controllers: 3 + 10 motors, so rows 11 and 12 carry motors too.
    Hub(config, 0, 0, hubHTMotor);
    Hub(config, 0, 1, hubHTMotor);
    Hub(config, 1, 0, hubHTMotor);
    Hub(config, 1, 1, hubHTMotor);
    Hub(config, 2, 0, hubHTMotor);
    Hub(config, 3, 0, hubHTServo);
    Hub(config, 3, 1, hubHTServo);
    Hub(config, 3, 2, hubHTServo);
    DevicePageModel motors(devicePageMotors, config);
    motors.LoadFromConfig();
    ASSERT_EQ(13, motors.GetRowCount());
    EXPECT_EQ("motorA", motors.rows[0].strLabel);
    EXPECT_EQ("mtr_S1_C1_1", motors.rows[3].strLabel);
    // Rows 3 and up take two per motor controller in chain order: 3 + 4 * 2 + 1 = 12 is the second
    // motor of the fifth controller, which sits on S3.
    EXPECT_EQ("mtr_S3_C1_2", motors.rows[12].strLabel);
    EXPECT_TRUE(motors.ShowsEncoderHeadings());
    EXPECT_EQ((std::vector<std::string>{"No motor", "Motor equipped (NXT)"}), Texts(motors.rows[0].entries));
    EXPECT_EQ((std::vector<std::string>{"No motor", "Motor equipped (12V)"}), Texts(motors.rows[12].entries));
    // A row number is no index into the configuration; nDevice is, so later checks go through it.
    const int d12 = motors.rows[12].nDevice;
    EXPECT_EQ(config.GetMotorPortName(d12), motors.rows[12].strName); // ApplyHubDefaults named it
    // Setting strName directly skips OnNameKillFocus and its switch of type, hence the explicit
    // SetRowType for this row.
    motors.rows[11].strName = "lift";
    motors.SetRowType(11, 1);
    motors.rows[12].strName = "winch";
    motors.StoreToConfig();
    EXPECT_EQ("lift", config.motorName[motors.rows[11].nDevice]);
    EXPECT_EQ("winch", config.motorName[d12]);
    EXPECT_EQ(1, config.motor[motors.rows[11].nDevice].type);

    // Three servo controllers: 18 channels, every one on a row of its own.
    DevicePageModel servos(devicePageServos, config);
    servos.LoadFromConfig();
    ASSERT_EQ(18, servos.GetRowCount());
    EXPECT_EQ("srvo_S4_C1_1", servos.rows[0].strLabel);
    // Six channels per controller: row 17 = 2 * 6 + 5 is channel 6 of the third one. The default
    // name counts across controllers, so it is "servo18".
    EXPECT_EQ("srvo_S4_C3_6", servos.rows[17].strLabel);
    EXPECT_EQ("servo18", servos.rows[17].strName);
    servos.OnNameKillFocus(17, "claw");
    servos.StoreToConfig();
    EXPECT_EQ("claw", config.servoName[servos.rows[17].nDevice]);
    EXPECT_EQ(1, config.servoType[servos.rows[17].nDevice]);
}

TEST_F(DevicePages, NamingAndClearingSwitchTheType) {
    Platform(15);
    Hub(config, 0, 1, hubHTServo);
    DevicePageModel motors(devicePageMotors, config);
    motors.LoadFromConfig();
    // Type 0 is "No motor". The row is cleared first so that the name typed next has to equip it
    // again.
    motors.OnTypeChosen(1, 0);
    EXPECT_EQ(0, motors.GetRowType(1));
    motors.OnNameKillFocus(1, "drive");
    EXPECT_EQ(1, motors.GetRowType(1)); // "Motor equipped"

    // Motor A set to "No motor" stays so.
    motors.OnTypeChosen(0, 0);
    EXPECT_EQ(0, motors.GetRowType(0));
    // A click on a box of a "No motor" row equips it with the brick's defaults.
    motors.OnMotorBoxClicked(2, 2, true);
    EXPECT_EQ(1, motors.GetRowType(2));
    // Clearing box 0 leaves encoder and pidControl both at 0 and the PID box disabled, so PID
    // control does not outlast the encoder.
    motors.OnMotorBoxClicked(2, 0, false);
    EXPECT_EQ(0, motors.rows[2].encoder);
    EXPECT_EQ(0, motors.rows[2].pidControl);
    EXPECT_FALSE(motors.rows[2].bPidEnabled);

    DevicePageModel servos(devicePageServos, config);
    servos.LoadFromConfig();
    ASSERT_EQ(6, servos.GetRowCount());
    EXPECT_EQ(0, servos.GetRowType(0)); // the default name alone is no servo
    EXPECT_EQ("servo1", servos.rows[0].strName);
    servos.OnNameKillFocus(0, "claw");
    EXPECT_EQ(1, servos.GetRowType(0));
    // An emptied name takes the servo away again, the reverse of the step before.
    servos.OnNameKillFocus(0, "");
    EXPECT_EQ(0, servos.GetRowType(0)); // "No servo"
    // Choosing "No servo" leaves the default name in the row instead of an empty one.
    servos.OnTypeChosen(1, 0);
    EXPECT_EQ("servo2", servos.rows[1].strName);
}

TEST_F(DevicePages, PortWithControllersOffersOnlyTheController) {
    Platform(15);
    Hub(config, 0, 0, hubHTMotor);
    config.sensorType[0] = 25;
    config.sensorName[0] = "mux";
    config.sensorType[1] = 1;
    DevicePageModel sensors(devicePageSensors, config);
    sensors.LoadFromConfig();
    EXPECT_EQ((std::vector<std::string>{"TETRIX Controller"}), Texts(sensors.rows[0].entries));
    EXPECT_EQ(25, sensors.GetRowType(0));
    // nSelected is an index into the row's own entries, not a type value.
    EXPECT_EQ("Touch", sensors.rows[1].entries[sensors.rows[1].nSelected].strText);
    // The row shows 25, but for a port with controllers the store writes type 0 and an empty name.
    // The port without controllers keeps its Touch sensor.
    sensors.StoreToConfig();
    EXPECT_EQ(0, config.sensorType[0]);
    EXPECT_EQ("", config.sensorName[0]);
    EXPECT_EQ(1, config.sensorType[1]);
}

TEST_F(DevicePages, StorePageDeviceRowsWalksFromTheLastRow) {
    Platform(1);
    DevicePageModel sensors(devicePageSensors, config);
    sensors.LoadFromConfig();
    // A row without a device is skipped, so the four rows give 3, 2, 0.
    sensors.rows[1].nDevice = -1;
    std::vector<int> devices;
    StorePageDeviceRows(sensors, [&](int d, int, const std::string&, int) { devices.push_back(d); });
    EXPECT_EQ((std::vector<int>{3, 2, 0}), devices);
}

TEST_F(DevicePages, TypeListsShowEachValueOnce) {
    Platform(1, 1);
    // Two records share the text "No Sensor" with values -1 and 0: both stay, each once.
    const auto entries = FillTypeComboBox(g_SensorTypeTable, 0);
    int nNone = 0;
    for (const auto& entry : entries) {
        nNone += entry.strText == "No Sensor";
        // The entry meets itself in the inner loop, so a value that occurs once counts 1, not 0.
        int nSame = 0;
        for (const auto& other : entries)
            nSame += other.nValue == entry.nValue;
        EXPECT_EQ(1, nSame) << entry.strText;
    }
    EXPECT_EQ(2, nNone);
}

} // namespace
