/*
 * Tests MotorSensorConfig, a table of motor, sensor, servo and hub settings, together with the
 * global theSettings that it depends on. A test sets PlatformType first and constructs the config
 * second, because construction fills the table for the platform in force at that moment. Tests of
 * hub defaults then fill hubType and call ApplyHubDefaults, which names the motors and servos of
 * the fitted controllers. Name and presence queries look at the platform again when called, so a
 * test can switch it under an existing config and see the answers change. The later tests cover
 * normalising, comparing and copying.
 */
#include "core/robot_config.h"
#include "core/settings.h"

#include <gtest/gtest.h>

namespace {

class RobotConfig : public ::testing::Test {
  protected:
    // theSettings is shared by the whole test program, so it is reset on both sides of each test.
    // Otherwise a platform chosen in one test would decide how the next test's config is built.
    void SetUp() override { theSettings.Reset(); }
    void TearDown() override { theSettings.Reset(); }
    static void Platform(int nType) { theSettings.PlatformType = nType; }
    static void Hub(MotorSensorConfig& config, int nPort, int nPosition, int nType) {
        // Stores the hub type alone. It is ApplyHubDefaults that turns hub types into motorName
        // and servoName, so tests that read those arrays call it after their last Hub().
        config.hubType[MotorSensorConfig::HubIndex(nPort, nPosition)] = nType;
    }
};

TEST_F(RobotConfig, ResetOnNxt) {
    Platform(1);
    MotorSensorConfig config;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(1, config.motor[i].type) << i;
        EXPECT_EQ(1, config.motor[i].encoder) << i;
        EXPECT_EQ(1, config.motor[i].pidControl) << i;
    }
    // Indexes 0 to 2 are the NXT's own motor ports. Index 3 is the first controller motor and
    // starts unequipped, with type 0.
    EXPECT_EQ(0, config.motor[3].type);
    EXPECT_EQ(0, config.motor[3].encoder);
    EXPECT_EQ(0, config.motor[3].pidControl);
    for (int i = 0; i < kConfigSensors; ++i) {
        // Unset is -1 because 0 is a value of its own here: the comparison test counts a
        // sensorMode of 0 as a change.
        EXPECT_EQ(-1, config.sensorType[i]);
        EXPECT_EQ(-1, config.sensorMode[i]);
        EXPECT_EQ(-1, config.secondSensorPort[i]);
    }
    for (int i = 0; i < kConfigServos; ++i) {
        EXPECT_EQ(0, config.servoType[i]);
        EXPECT_EQ(0x00FF0000, config.servoSpare[i]);
    }
    EXPECT_EQ(1, config.joystickCount);
    EXPECT_EQ(0, config.servoPositionCount);
    EXPECT_FALSE(config.bDefaultsApplied);
}

TEST_F(RobotConfig, ResetOnRcx) {
    Platform(0);
    MotorSensorConfig config;
    // The same constructor under platform 0 presets no motor, not even the first three, so the
    // loop covers the whole array.
    for (int i = 0; i < kConfigMotors; ++i) {
        EXPECT_EQ(0, config.motor[i].type) << i;
        EXPECT_EQ(0, config.motor[i].encoder) << i;
        EXPECT_EQ(0, config.motor[i].pidControl) << i;
    }
}

TEST_F(RobotConfig, ResetRestoresTheNoPositionValue) {
    Platform(15);
    MotorSensorConfig config;
    // Each of the three position arrays gets one real position, so Reset has something to undo in
    // each before the loops look at all elements.
    config.motor[4].position = CSourcePosition(0, 7);
    config.sensorPosition[1] = CSourcePosition(2, 3);
    config.servoPosition[100] = CSourcePosition(0, 0);
    config.motorName[4] = "arm";
    config.hubType[3] = hubHTServo;
    config.blockLineCount = 9;
    config.Reset();
    for (int i = 0; i < kConfigMotors; ++i)
        EXPECT_TRUE(config.motor[i].position.IsNone()) << i;
    for (int i = 0; i < kConfigSensors; ++i)
        EXPECT_TRUE(config.sensorPosition[i].IsNone()) << i;
    for (int i = 0; i < kConfigServos; ++i)
        EXPECT_TRUE(config.servoPosition[i].IsNone()) << i;
    EXPECT_EQ("", config.motorName[4]);
    EXPECT_EQ(0, config.hubType[3]);
    EXPECT_EQ(0, config.blockLineCount);
}

TEST_F(RobotConfig, ControllerMotorsGetDefaultNamesInChainOrder) {
    Platform(15);
    MotorSensorConfig config;
    // A motor's index is 3 + 8 * port + 2 * position + motor, so these controllers own 3 and 4,
    // and 11 and 12. Letters follow the fitted controllers and not the index: 11 becomes motorF,
    // right after motorE at 4.
    Hub(config, 0, 0, hubHTMotor);
    Hub(config, 1, 0, hubHTMotor);
    config.ApplyHubDefaults(false);
    EXPECT_EQ("motorD", config.motorName[3]);
    EXPECT_EQ("motorE", config.motorName[4]);
    EXPECT_EQ("motorF", config.motorName[11]);
    EXPECT_EQ("motorG", config.motorName[12]);
    EXPECT_EQ(1, config.motor[3].type); // an unequipped slot that gets a name becomes a motor
    EXPECT_EQ(0, config.motor[3].pidControl);
    EXPECT_TRUE(config.IsMotorSlotPresent(3));
    EXPECT_TRUE(config.IsMotorSlotPresent(12));
    EXPECT_FALSE(config.IsMotorSlotPresent(5));
    // Three built-in motors and four ports of eight end at index 34, so 35 is no controller slot.
    EXPECT_FALSE(config.IsMotorSlotPresent(35));
    EXPECT_TRUE(config.IsMotorSlotPresent(2));
    EXPECT_TRUE(config.HasControllerOnPort(1));
    EXPECT_FALSE(config.HasControllerOnPort(2));
    EXPECT_EQ(MotorSensorConfig::MotorIndex(1, 0, 1), 12);
}

TEST_F(RobotConfig, OnlySixMotorControllersGetNames) {
    Platform(15);
    MotorSensorConfig config;
    // Eight controllers fill ports 0 and 1, but six get names, two motors each: motorD at 3 up to
    // motorO at 14. Index 15 is the seventh controller's first motor and has none, nor has the
    // built-in motor 0.
    for (int k = 0; k < 8; ++k)
        Hub(config, k / 4, k % 4, hubHTMotor);
    struct {
        int nIndex;
        const char* pszName;
    } rows[] = {{3, "motorD"}, {10, "motorK"}, {11, "motorL"}, {13, "motorN"}, {14, "motorO"},
                {15, ""},      {18, ""},       {0, ""},        {35, ""},       {-1, ""}};
    for (const auto& r : rows)
        EXPECT_EQ(r.pszName, config.GetMotorPortName(r.nIndex)) << r.nIndex;
    // The hubs are still in the config; the changed platform alone takes the name and the slot
    // away.
    Platform(0);
    EXPECT_EQ("", config.GetMotorPortName(3));
    EXPECT_FALSE(config.IsMotorSlotPresent(3)); // only TETRIX has controller motors
    Platform(1);
    EXPECT_FALSE(config.IsMotorSlotPresent(3));
}

TEST_F(RobotConfig, ServoDefaultNamesAndPresence) {
    Platform(15);
    MotorSensorConfig config;
    // A position has eight servo slots, of which hubHTServo uses six. Positions 0 and 2 therefore
    // give indexes 0 to 5 and 16 to 21, and the numbering runs on across the gap: servo6 at 5,
    // servo7 at 16.
    Hub(config, 0, 0, hubHTServo);
    Hub(config, 0, 2, hubHTServo);
    Hub(config, 1, 1, hubMSServo);
    Hub(config, 1, 2, hubHTTouch);
    config.ApplyHubDefaults(false);
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ("servo" + std::to_string(n + 1), config.servoName[n]);
        EXPECT_EQ("servo" + std::to_string(n + 7), config.servoName[16 + n]);
    }
    EXPECT_FALSE(config.IsServoChannelPresent(6));
    EXPECT_FALSE(config.IsServoChannelPresent(7));
    EXPECT_EQ("", config.servoName[6]);
    // hubMSServo has all eight channels present yet gets no default names, so an empty name does
    // not mean a missing channel.
    for (int n = 0; n < 8; ++n) {
        const int nIndex = MotorSensorConfig::ServoIndex(1, 1, n);
        EXPECT_TRUE(config.IsServoChannelPresent(nIndex)) << nIndex;
        EXPECT_EQ("", config.servoName[nIndex]) << nIndex;
    }
    EXPECT_FALSE(config.IsServoChannelPresent(MotorSensorConfig::ServoIndex(1, 2, 0)));
    // 4 ports * 4 positions * 8 channels = 128, one past the last channel.
    EXPECT_FALSE(config.IsServoChannelPresent(128));
    Platform(1);
    EXPECT_FALSE(config.IsServoChannelPresent(0));
}

TEST_F(RobotConfig, ServoNamesEndAtServo24) {
    Platform(15);
    MotorSensorConfig config;
    // Four controllers of six servos use up the 24 names; the fifth, first on port 1, gets none.
    for (int k = 0; k < 5; ++k)
        Hub(config, k / 4, k % 4, hubHTServo);
    EXPECT_EQ("servo24", config.GetServoName(MotorSensorConfig::ServoIndex(0, 3, 5)));
    EXPECT_EQ("", config.GetServoName(MotorSensorConfig::ServoIndex(1, 0, 0)));
}

TEST_F(RobotConfig, HubDefaultsRunOnceUnlessForced) {
    Platform(15);
    MotorSensorConfig config;
    Hub(config, 0, 0, hubHTMotor);
    config.ApplyHubDefaults(false);
    // A name cleared after the first run must stay cleared on an unforced call. Passing true
    // repeats the naming and brings it back.
    config.motorName[3].clear();
    config.ApplyHubDefaults(false);
    EXPECT_EQ("", config.motorName[3]);
    config.ApplyHubDefaults(true);
    EXPECT_EQ("motorD", config.motorName[3]);
}

TEST_F(RobotConfig, DefaultNamesAreNotKept) {
    Platform(15);
    MotorSensorConfig config;
    Hub(config, 0, 0, hubHTMotor);
    Hub(config, 0, 1, hubHTServo);
    config.ApplyHubDefaults(false);
    config.motorName[4] = "lift";
    // Motor names are cleared here as well as servo names. Only defaults go: lift stays, although
    // its slot had the default motorE.
    ClearDefaultServoNames(config);
    EXPECT_EQ("", config.motorName[3]);
    EXPECT_EQ("lift", config.motorName[4]);
    EXPECT_EQ("", config.servoName[8]);
}

TEST_F(RobotConfig, NormalizeMotorType) {
    Platform(1);
    struct {
        int nType;
        int nPid, nReversed; // before
        // Types 3 to 7 and -1 all end as type 1, and the flags take up the difference: 3 and 6
        // switch pidControl off, 4 and 7 switch it on, 5 sets reversed. Types 0 and 2 lose both
        // flags, while 1 keeps what it had.
        int nTypeAfter, nPidAfter, nReversedAfter;
    } rows[] = {
        {0, 1, 1, 0, 0, 0}, {2, 1, 1, 2, 0, 0}, {1, 1, 1, 1, 1, 1}, {1, 0, 0, 1, 0, 0}, {3, 1, 0, 1, 0, 0},
        {6, 1, 1, 1, 0, 1}, {4, 0, 0, 1, 1, 0}, {7, 0, 1, 1, 1, 1}, {5, 0, 0, 1, 0, 1}, {-1, 1, 0, 1, 1, 0},
    };
    for (const auto& r : rows) {
        MotorSensorConfig config;
        config.motor[0].type = r.nType;
        config.motor[0].pidControl = r.nPid;
        config.motor[0].reversed = r.nReversed;
        config.NormalizeMotorType(0);
        EXPECT_EQ(r.nTypeAfter, config.motor[0].type) << r.nType;
        EXPECT_EQ(r.nPidAfter, config.motor[0].pidControl) << r.nType;
        EXPECT_EQ(r.nReversedAfter, config.motor[0].reversed) << r.nType;
    }
}

TEST_F(RobotConfig, ComparisonIgnoresSourcePositions) {
    Platform(15);
    MotorSensorConfig a, b;
    EXPECT_TRUE(a == b);
    // These differences stay in b and are copied into each c below, so the one change made there
    // is the only reason for c to compare unequal.
    b.sensorPosition[0] = CSourcePosition(0, 4);
    b.motor[1].position = CSourcePosition(0, 5);
    b.servoPosition[9] = CSourcePosition(0, 6);
    b.strGeneratedText = "text";
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    struct {
        const char* pszWhat;
        void (*fnChange)(MotorSensorConfig&);
    } changes[] = {
        {"motor name", [](MotorSensorConfig& c) { c.motorName[39] = "x"; }},
        {"servo-position name", [](MotorSensorConfig& c) { c.servoPositionName[0] = "x"; }},
        {"motor flag", [](MotorSensorConfig& c) { c.motor[2].reversed = 1; }},
        {"sensor type", [](MotorSensorConfig& c) { c.sensorType[3] = 1; }},
        {"sensor mode", [](MotorSensorConfig& c) { c.sensorMode[3] = 0; }},
        {"servo value", [](MotorSensorConfig& c) { c.servoPositionValues[39][7] = 1; }},
        {"hub", [](MotorSensorConfig& c) { c.hubType[15] = hubMSMotor; }},
        {"grabber", [](MotorSensorConfig& c) { c.grabberButton[3] = 2; }},
        {"drive", [](MotorSensorConfig& c) { c.driveJoystick = 2; }},
        {"case of a name", [](MotorSensorConfig& c) { c.sensorName[0] = "A"; }},
    };
    a.sensorName[0] = "a";
    b.sensorName[0] = "a";
    for (const auto& change : changes) {
        MotorSensorConfig c = b;
        change.fnChange(c);
        EXPECT_TRUE(a != c) << change.pszWhat;
    }
}

TEST_F(RobotConfig, CopyKeepsTheTargetsBookkeeping) {
    Platform(15);
    MotorSensorConfig src, dst;
    src.motorName[3] = "m";
    src.hubType[0] = hubHTMotor;
    src.strGeneratedText = "src";
    // Both bookkeeping members differ before the copy, so a plain memberwise assignment would fail
    // here. The configs compare equal with this flag still different, so the comparison leaves it
    // out too.
    src.bDefaultsApplied = true;
    dst.strGeneratedText = "dst";
    CopyMotorSensorConfig(dst, src);
    EXPECT_TRUE(dst == src);
    EXPECT_EQ("dst", dst.strGeneratedText);
    EXPECT_FALSE(dst.bDefaultsApplied);
    CopyMotorSensorConfig(dst, dst);
    EXPECT_TRUE(dst == src);
}

TEST_F(RobotConfig, MotorTypeFlags) {
    Platform(1);
    MotorSensorConfig config;
    // The calls work on one motor, so each starts from the flags that the call before it left.
    config.SetMotorTypeFlags(0, 2);
    EXPECT_EQ(0, config.motor[0].pidControl);
    config.SetMotorTypeFlags(0, 7);
    EXPECT_EQ(1, config.motor[0].pidControl);
    config.SetMotorTypeFlags(0, 5);
    EXPECT_EQ(1, config.motor[0].reversed);
    config.SetMotorTypeFlags(0, 1);
    EXPECT_EQ(1, config.motor[0].pidControl);
    config.SetMotorTypeFlags(40, 5); // outside the motors: nothing
    EXPECT_TRUE(MotorSensorConfig::IsNxtMotorPort(2));
    EXPECT_FALSE(MotorSensorConfig::IsNxtMotorPort(3));
    Platform(0);
    EXPECT_FALSE(MotorSensorConfig::IsNxtMotorPortForModel(0));
}

TEST_F(RobotConfig, PortPlacementCheckClearsItsWarnings) {
    MotorSensorConfig config;
    // Starts from a non-zero value so that both outcomes show: false leaves the flags at 3, true
    // clears them.
    config.warningFlags = 3;
    CheckPortPlacementForPlatform(config, false);
    EXPECT_EQ(3, config.warningFlags);
    CheckPortPlacementForPlatform(config, true);
    EXPECT_EQ(0, config.warningFlags);
}

} // namespace
