/*
 * Checks how the device type tables turn names and values into each other, and which of their rows
 * are offered in lists. Both depend on the platform in theSettings, and lists also on the menu
 * level and the sensor options, so a test sets these before it calls a function. The two differ in
 * strictness: a lookup prefers a row of the current platform but falls back to others, while a
 * list leaves such rows out. The fixture resets the shared settings before and after each test.
 */
#include "core/device_types.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DeviceTypes : public ::testing::Test {
  protected:
    void SetUp() override { theSettings.Reset(); }
    void TearDown() override { theSettings.Reset(); }

    // Sets both values, so a call without a level also drops an earlier menu level back to 0.
    static void Platform(int nType, int nMenuLevel = 0) {
        theSettings.PlatformType = nType;
        theSettings.UseAdvancedMenus = nMenuLevel;
    }
    // Keeps the list order, so comparisons with the result check the order of the entries as well
    // as their texts.
    static std::vector<std::string> Texts(const std::vector<DeviceTypeListEntry>& entries) {
        std::vector<std::string> texts;
        for (const auto& e : entries)
            texts.push_back(e.strText);
        return texts;
    }
};

// Empty text is a valid 0, while signs, blanks and trailing letters fail with -1. Nine digits pass
// and ten are refused, even for 1234567890, which would still fit a 32-bit int.
TEST_F(DeviceTypes, ParseDecimal) {
    struct {
        const char* pszText;
        bool bOk;
        int nValue;
    } rows[] = {
        {"", true, 0},
        {"0", true, 0},
        {"12", true, 12},
        {"123456789", true, 123456789},
        {"1234567890", false, -1},
        {"99999999999", false, -1},
        {"12a", false, -1},
        {"-1", false, -1},
        {" 1", false, -1},
    };
    for (const auto& r : rows) {
        // Starts as the opposite of the expected result, so the check fails if ParseDecimal does
        // not write the flag.
        bool bOk = !r.bOk;
        EXPECT_EQ(r.nValue, ParseDecimal(r.pszText, bOk)) << r.pszText;
        EXPECT_EQ(r.bOk, bOk) << r.pszText;
    }
}

// Motor names count from 3, after motorA to motorC: "mtr_S2_C3_2" is 3 + (1 * 4 + 2) * 2 + 1 = 16.
// Servo names take 32 values for each S and 8 for each C: "srvo_S2_C1_6" is 32 + 0 + 5 = 37. Only
// S1 C1 has eight servos, the others six, so "srvo_S1_C2_7" is unknown. Digits are handled without
// the table, which is why "7" works with a null one.
TEST_F(DeviceTypes, NameLookups) {
    struct {
        int nPlatform;
        const DeviceTypeRecord* pTable;
        const char* pszName;
        int nValue;
    } rows[] = {
        {1, g_SensorTypeTable, "12", 12}, // a number is itself, whatever the table holds
        {1, g_SensorTypeTable, "", 0},
        {1, g_SensorTypeTable, "sensorI2CHiTechnicCompass", 30},
        {0, g_SensorTypeTable, "sensorI2CHiTechnicCompass", 30}, // no RCX row: found by the fallback
        {1, g_SensorTypeTable, "SensorTouch", -1},               // case-sensitive
        {1, g_SensorTypeTable, "sensorSONAR9V", 23},
        {1, g_SensorModeTable, "modeEdgeCount", 64},
        {1, g_SensorPortTable, "S4", 3},
        {0, g_SensorPortTable, "S4", 3},
        {1, g_SensorPortTable, "None", -1},
        {1, g_MotorPortTable, "motorC", 2},
        {0, g_MotorPortTable, "motorA", 0}, // the RCX has no motor-port row
        {15, g_MotorPortTable, "mtr_S1_C1_1", 3},
        {15, g_MotorPortTable, "mtr_S1_C1_2", 4},
        {15, g_MotorPortTable, "mtr_S2_C3_2", 3 + (1 * 4 + 2) * 2 + 1},
        {1, g_MotorPortTable, "mtr_S4_C4_2", 34},
        {15, g_MotorPortTable, "mtr_S5_C1_1", -1},
        {15, g_ServoPortTable, "srvo_S1_C1_8", 7},
        {15, g_ServoPortTable, "srvo_S1_C2_1", 8},
        {15, g_ServoPortTable, "srvo_S2_C1_6", 37},
        {15, g_ServoPortTable, "srvo_S4_C4_6", 125},
        {15, g_ServoPortTable, "srvo_S1_C2_7", -1},
        {15, g_ServoPortTable, "servo3", 10},
        {1, g_MotorTypeTable, "tmotorNxtEncoderOpenLoop", 3},
        {0, g_MotorTypeTable, "tmotor12VEncoderClosedLoop", 7},
        {15, g_ServoTypeTable, "tServoNormal", 1},
        {1, nullptr, "abc", -1},
        {1, nullptr, "7", 7},
    };
    for (const auto& r : rows) {
        Platform(r.nPlatform);
        EXPECT_EQ(r.nValue, LookupTypeByName(r.pTable, r.pszName)) << r.pszName << " on " << r.nPlatform;
    }
    // Here an empty name is not found, whereas LookupTypeByName turns it into 0.
    EXPECT_EQ(-1, LookupPlatformPortByName("int1"));
    EXPECT_EQ(-1, LookupPlatformPortByName(""));
    EXPECT_STREQ("", GetPlatformPortIdentifier(0));
}

// One value can belong to several rows. Sensor type 0 is "sensorNone" on the NXT but
// "sensorRawValue" on the RCX, and motor type 1 keeps its identifier while its display text
// changes with the platform. A value with no row gives the text "BadType", such as servo port 14,
// which would be the seventh servo of S1 C2.
TEST_F(DeviceTypes, ValueLookupsPreferTheCurrentPlatform) {
    struct {
        int nPlatform;
        const DeviceTypeRecord* pTable;
        int nValue;
        const char* pszIdentifier;
        const char* pszDisplay;
    } rows[] = {
        {1, g_SensorTypeTable, 23, "sensorSONAR", "SONAR"},
        {1, g_SensorTypeTable, 0, "sensorNone", "No Sensor"},
        {0, g_SensorTypeTable, 0, "sensorRawValue", "Raw Value"},
        {1, g_SensorTypeTable, 30, "sensorI2CHiTechnicCompass", "HiTechnic Compass"},
        {1, g_MotorTypeTable, 1, "tmotorNormal", "Motor equipped"},
        {15, g_MotorTypeTable, 1, "tmotorNormal", "Motor equipped (NXT)"},
        {15, g_ServoPortTable, 8, "srvo_S1_C2_1", "srvo_S1_C2_1"},
        {1, g_ServoPortTable, 8, "servo1", "servo1"}, // no NXT row: the first row in table order
        {0, g_MotorPortTable, 1, "motorB", "motorB"},
        {15, g_MotorPortTable, 34, "mtr_S4_C4_2", "mtr_S4_C4_2"},
        {1, g_ControllerTypeTable, 5, "0", "MindSensors Motor"},
        {1, g_MotorRunStateTable, 1, "ON(Float)  1", "ON(Float)  1"},
        {1, g_MotorPowerStepTable, -5, "  -5", "  -5"},
        {1, g_SensorTypeTable, 99, "BadType", "BadType"},
        {15, g_ServoPortTable, 14, "BadType", "BadType"},
    };
    for (const auto& r : rows) {
        Platform(r.nPlatform);
        EXPECT_STREQ(r.pszIdentifier, GetTypeIdentifier(r.pTable, r.nValue))
            << r.nValue << " on " << r.nPlatform;
        EXPECT_STREQ(r.pszDisplay, GetTypeDisplayName(r.pTable, r.nValue))
            << r.nValue << " on " << r.nPlatform;
    }
    // The record lookup reports a missing value as null, and a null table is accepted; only the
    // text functions substitute "BadType".
    EXPECT_EQ(nullptr, FindTypeRecordByValue(g_SensorPortTable, 4));
    EXPECT_EQ(nullptr, FindTypeRecordByValue(nullptr, 0));
}

TEST_F(DeviceTypes, GeneratedPortTablesFollowTheirFormulas) {
    Platform(15, 2);
    int nRows = 0;
    // The first three rows are motorA to motorC, so the generated ones start at index 3. A null
    // pszDisplay ends the table.
    for (const DeviceTypeRecord* p = g_MotorPortTable + 3; p->pszDisplay; ++p, ++nRows) {
        // Undoes the numbering: value 16 gives k = 13, so 13 / 8 + 1 = 2 for S, 13 % 8 / 2 + 1 = 3
        // for C and 13 % 2 + 1 = 2, which is "mtr_S2_C3_2".
        const int k = p->nValue - 3;
        const std::string strExpected = "mtr_S" + std::to_string(k / 8 + 1) + "_C" +
                                        std::to_string(k % 8 / 2 + 1) + "_" + std::to_string(k % 2 + 1);
        EXPECT_EQ(strExpected, p->pszIdentifier);
        EXPECT_STREQ(p->pszIdentifier, p->pszDisplay);
        EXPECT_EQ(3 + nRows, p->nValue);
        EXPECT_EQ(platformBitTETRIX, p->nPlatformMask);
        EXPECT_EQ(2, p->nMinMenuLevel);
    }
    // Four S times four C times two motors.
    EXPECT_EQ(32, nRows);

    int nServoRows = 0, nOldRows = 0;
    for (const DeviceTypeRecord* p = g_ServoPortTable; p->pszDisplay; ++p) {
        // The old names carry no platform bit, which tells them apart from generated rows with the
        // same values: servo1 is 8, as is srvo_S1_C2_1.
        if (p->nPlatformMask == 0) {
            ++nOldRows;
            EXPECT_EQ("servo" + std::to_string(p->nValue - 7), p->pszIdentifier);
            continue;
        }
        const int v = p->nValue;
        const std::string strExpected = "srvo_S" + std::to_string(v / 32 + 1) + "_C" +
                                        std::to_string(v % 32 / 8 + 1) + "_" + std::to_string(v % 8 + 1);
        EXPECT_EQ(strExpected, p->pszIdentifier);
        // Past the first eight values the last two of each group of eight stay unused, because
        // those controllers have six servos.
        EXPECT_TRUE(v % 8 < 6 || v < 8) << v;
        ++nServoRows;
    }
    // Eight for S1 C1 plus six for each of the other fifteen controllers.
    EXPECT_EQ(98, nServoRows);
    EXPECT_EQ(6, nOldRows);
    // The six old names stand between the S1 C1 and S1 C2 rows.
    EXPECT_STREQ("srvo_S1_C1_8", g_ServoPortTable[7].pszIdentifier);
    EXPECT_STREQ("servo1", g_ServoPortTable[8].pszIdentifier);
    EXPECT_STREQ("srvo_S1_C2_1", g_ServoPortTable[14].pszIdentifier);
}

TEST_F(DeviceTypes, SensorTypeListAtMenuLevelZero) {
    Platform(1, 0);
    // The three options are switched off explicitly, so the expected list does not rest on their
    // defaults.
    theSettings.AllowHiTechnicSensors = 0;
    theSettings.AllowMindSensorsSensors = 0;
    theSettings.AllowLegacyRCXSensors = 0;
    const std::vector<std::string> expected = {"No Sensor", "Touch",     "Light Active", "Light Inactive",
                                               "Sound DB",  "Sound DBA", "SONAR"};
    EXPECT_EQ(expected, Texts(ListSensorTypeRecords()));
    EXPECT_EQ(0, theSettings.AllowUserCustomSensors); // the custom-sensor option is not left on
}

// The class argument selects within the motor types: class 2 lists the 12V motors and class 1 the
// plain one, with "No motor" in both. The MindSensors controllers are missing at level 0 and
// present at level 2. The RCX gets an empty motor port list, although looking up "motorA" by name
// succeeds there.
TEST_F(DeviceTypes, ListRules) {
    struct {
        int nPlatform;
        int nLevel;
        const DeviceTypeRecord* pTable;
        uint32_t nClass;
        std::vector<std::string> texts;
    } rows[] = {
        {15,
         3,
         g_MotorTypeTable,
         2,
         {"No motor", "Motor equipped (12V)", "12V Motor with Speed Ctrl", "12V Motor w/o Speed Ctrl"}},
        {1, 0, g_MotorTypeTable, 1, {"No motor", "Motor equipped"}},
        {15, 0, g_MotorTypeTable, 1, {"No motor", "Motor equipped (NXT)"}},
        {1,
         3,
         g_SensorModeTable,
         0,
         {"Bad Mode", "Raw", "Boolean", "Percent", "Temp C", "Temp F", "Rotation"}}, // never the edge count
        {1, 0, g_ControllerTypeTable, 0, {"None", "Hitechnic Motor", "Hitechnic Servo"}},
        {15,
         2,
         g_ControllerTypeTable,
         0,
         {"None", "Hitechnic Motor", "Hitechnic Servo", "MindSensors Servo", "MindSensors Motor"}},
        {0, 0, g_ControllerTypeTable, 0, {}},
        {15, 0, g_ServoTypeTable, 0, {"No servo", "Standard Servo"}},
        {1, 0, g_ServoTypeTable, 0, {"No servo"}},
        {1, 0, g_MotorPortTable, 0, {"motorA", "motorB", "motorC"}},
        {0, 0, g_MotorPortTable, 0, {}},
    };
    for (const auto& r : rows) {
        Platform(r.nPlatform, r.nLevel);
        EXPECT_EQ(r.texts, Texts(ListTypeRecords(r.pTable, r.nClass)))
            << "platform " << r.nPlatform << " level " << r.nLevel;
    }
}

TEST_F(DeviceTypes, ListsShowATextOnceAndKeepItsFirstValue) {
    Platform(1, 3);
    theSettings.AllowHiTechnicSensors = 1;
    theSettings.AllowMindSensorsSensors = 1;
    const auto entries = ListSensorTypeRecords();
    int nNoSensor = 0, nCustom = 0;
    for (const auto& e : entries) {
        if (e.strText == "No Sensor") {
            ++nNoSensor;
            // The NXT row for value 0 is also displayed as "No Sensor", but the list keeps the
            // value of the entry that came first, which is -1.
            EXPECT_EQ(-1, e.nValue);
        }
        if (e.strText == "I2C Custom") {
            ++nCustom;
            EXPECT_EQ(10, e.nValue);
        }
    }
    EXPECT_EQ(1, nNoSensor);
    EXPECT_EQ(1, nCustom);
    // "SONAR" and "Sonar" are different texts.
    const auto texts = Texts(entries);
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "SONAR"));
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "Sonar"));
}

TEST_F(DeviceTypes, OptionGroupsFollowTheSettings) {
    Platform(1, 1);
    // Builds the list afresh on each call, so an option changed between two calls takes effect in
    // the second.
    auto has = [](const char* pszText) {
        const auto entries = ListSensorTypeRecords();
        for (const auto& e : entries)
            if (e.strText == pszText)
                return true;
        return false;
    };
    EXPECT_FALSE(has("HiTechnic Gyro"));
    EXPECT_FALSE(has("Temperature (RCX)"));
    EXPECT_TRUE(has("I2C Custom 9V")); // user custom sensors are offered in the sensor list anyway
    theSettings.AllowHiTechnicSensors = 1;
    theSettings.AllowLegacyRCXSensors = 1;
    EXPECT_TRUE(has("HiTechnic Gyro"));
    EXPECT_TRUE(has("Temperature (RCX)"));
    // Switching on the other two groups must not bring in this one, whose option is still off.
    EXPECT_FALSE(has("Mindsensors Dist"));

    Platform(0, 0); // the legacy sensors are always there on the RCX
    theSettings.AllowLegacyRCXSensors = 0;
    EXPECT_TRUE(has("Temperature (RCX)"));
    EXPECT_FALSE(has("Light Active"));
}

// The servo table has 104 rows, but the six old names without a platform bit are left out, so 98
// remain.
TEST_F(DeviceTypes, LongListsKeepEveryText) {
    Platform(15, 2);
    const auto entries = ListTypeRecords(g_ServoPortTable, 0);
    ASSERT_EQ(98u, entries.size());
    EXPECT_EQ("srvo_S1_C1_1", entries.front().strText);
    EXPECT_EQ("srvo_S4_C4_6", entries.back().strText);
    EXPECT_EQ(125, entries.back().nValue);
    // A list of 25 still shows all its rows, while the 98 entries here are cut to a drop-down of
    // 15.
    EXPECT_EQ(15, GetTypeListDropDownRows(int(entries.size())));
    EXPECT_EQ(25, GetTypeListDropDownRows(25));
    EXPECT_EQ(3, GetTypeListDropDownRows(3));
}

// The RCX list ends at S3, although the name lookup accepts "S4" on that platform too.
TEST_F(DeviceTypes, SensorPortListStartsAtS1) {
    Platform(1);
    EXPECT_EQ((std::vector<std::string>{"S1", "S2", "S3", "S4"}), Texts(ListSensorPortRecords()));
    Platform(0);
    EXPECT_EQ((std::vector<std::string>{"S1", "S2", "S3"}), Texts(ListSensorPortRecords()));
    // Neither platform offers any ports here, so callers have to cope with an empty list.
    EXPECT_TRUE(ListPlatformPortRecords(15).empty());
    EXPECT_TRUE(ListPlatformPortRecords(23).empty());
}

TEST_F(DeviceTypes, SynchModeNames) {
    const char* expected[] = {"synchNone", "synchAB", "synchAC", "synchBA", "synchBC", "synchCA", "synchCB"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(expected[i], GetSynchModeName(i));
    // Numbers beyond either end of the list fall back to the name of mode 0 and do not read
    // outside it.
    EXPECT_STREQ("synchNone", GetSynchModeName(7));
    EXPECT_STREQ("synchNone", GetSynchModeName(-1));
}

} // namespace
