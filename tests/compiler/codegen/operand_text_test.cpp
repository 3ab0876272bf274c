// Operand names and value texts for every source type and display type, on each platform.
#include "compiler/codegen/operand_text.h"
#include "compiler/ir/constant_pool.h"
#include "core/platform_model.h"
#include "tests/compiler/compiler_fixture.h"

#include <cstring>

namespace {

// Checks the text produced for operands and for values by running tables of inputs through the
// formatters and comparing the exact strings. Results depend on the shared theSettings as well as
// on the arguments, so each table row carries its own platform, and the loops store it before they
// call the formatter. Constants take a second path: they are first added to the pool, and the
// index that comes back is then formatted as an operand. The base fixture is set up before the
// blank main file is registered, and teardown runs in the opposite order.
class OperandTextTest : public CompilerFixture {
  protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        RegisterBlankMainFile();
    }
    void TearDown() override {
        // The pool is emptied while the base fixture is still up, so constants added by one test
        // do not carry over into the next.
        ClearConstantPool();
        CompilerFixture::TearDown();
    }
};

constexpr int RCX = PLATFORM_RCX, NXT = PLATFORM_NXT, TETRIX = PLATFORM_TETRIX;

// Gives the bit pattern of a float, because the tables carry a float operand in the same int32_t
// column as integers. A cast would convert the number instead: 1.5f would become 1, while its
// pattern is 0x3FC00000. Copying with memcpy avoids the undefined behaviour of reading a float
// through an int pointer.
int32_t Bits(float f) {
    int32_t n;
    std::memcpy(&n, &f, sizeof n);
    return n;
}

// The same source can read differently per platform: source 33 with value 3 is "UARTData[3]" on
// RCX, "servoMinPos" on TETRIX and "BAD33[3]" on NXT. A source with no name on the platform gives
// BAD, its number and the value, rather than an empty text.
TEST_F(OperandTextTest, OperandNamesBySourceType) {
    struct Row {
        int nPlatform;
        // t is the operand's data type and s its source. The type often shows only as a suffix,
        // and which type goes without one depends on the source: for source 43 dtShort is plain
        // "G05", for source 58 dtByte is.
        int t, s;
        // Some sources pack two numbers into v. For source 47, 0x0302 is array base 3 in the high
        // byte and index word 2 in the low byte, giving "G03[G02]"; source 62 reads the same value
        // as pointer word 2 plus offset 3. Sources 45 and 52 count bytes, so 11 is word 5 with L
        // for the odd half, and 10 is the H half of the same word.
        int32_t v;
        const char* pszText;
    } rows[] = {
        {NXT, dtShort, 2, -7, "-7"},
        {NXT, dtFloat, 2, Bits(1.5f), "1.5"},
        {NXT, dtShort, 4, 10, "Random(10)"},
        {NXT, dtShort, 1, 0, "Timer100[T1]"},
        {NXT, dtShort, 22, 2, "Timer1[T3]"},
        {NXT, dtShort, 26, 3, "Timer10[T4]"},
        {NXT, dtShort, 9, 2, "Sensor[02]"},
        {NXT, dtShort, 8, 1, "cameraParms[01]"},
        {NXT, dtShort, 10, 3, "SensorType[03]"},
        {NXT, dtShort, 18, 4, "eventType[04]"},
        {NXT, dtShort, 19, 5, "EST_SENSOR[05]"},
        {NXT, dtShort, 20, 6, "eventCounts[06]"},
        {NXT, dtShort, 25, 7, "eventState[07]"},
        {NXT, dtShort, 27, 8, "eventClicks[08]"},
        {NXT, dtShort, 28, 9, "eventUpper[09]"},
        {NXT, dtShort, 29, 10, "eventLower[10]"},
        {NXT, dtShort, 30, 11, "eventHysteresis[11]"},
        {NXT, dtShort, 31, 12, "eventDuration[12]"},
        {RCX, dtShort, 33, 16, "UARTUserHeaders"},
        {RCX, dtShort, 33, 17, "UARTUserBaudRate"},
        {RCX, dtShort, 33, 18, "UARTNormalHeaders"},
        {RCX, dtShort, 33, 19, "UARTNormalBaudRate"},
        {RCX, dtShort, 33, 3, "UARTData[3]"},
        {TETRIX, dtShort, 33, 3, "servoMinPos"},
        {NXT, dtShort, 33, 3, "BAD33[3]"},
        {TETRIX, dtShort, 34, 0, "servoMaxPos"},
        {NXT, dtShort, 34, 0, "BAD34[0]"},
        {NXT, dtShort, 37, 0, "motorPWM"},
        {RCX, dtShort, 37, 0, "BAD37[0]"},
        {NXT, dtShort, 38, 3, "ServoValue[03]"},
        {RCX, dtShort, 38, 3, "BAD38[3]"},
        {TETRIX, dtShort, 39, 2, "servoChangeRate[02]"},
        {NXT, dtShort, 39, 2, "BAD39[2]"},
        {NXT, dtShort, 40, 0, "nI2CBytesReady"},
        {NXT, dtShort, 41, 1, "nI2CStatus[01]"},
        {NXT, dtShort, 42, 0, "SensorSubType"},
        {RCX, dtShort, 51, 0, "functionReturnValue"},
        {NXT, dtShort, 5, 1, "motor[motorB]"},
        {NXT, dtShort, 5, 25, "motor[0x19]"},
        {NXT, dtShort, 35, 18, "ServoEnabled[mtr_S2_C4_2]"},
        {RCX, dtShort, 35, 1, "BAD35[1]"},
        {NXT, dtShort, 36, 0, "servo[motorA]"},
        {NXT, dtShort, 53, 2, "motorRunState[motorC]"},
        {NXT, dtShort, 54, 0, "nMotorEncoder[motorA]"},
        {NXT, dtShort, 55, 0, "nMotorEncoderTarget[motorA]"},
        {NXT, dtShort, 56, 0, "nMotorPIDSpeedCtrl[motorA]"},
        {NXT, dtShort, 57, 0, "bMotorReflected[motorA]"},
        {NXT, dtShort, 16, 6, "bFloatDuringInactivePWM[motor11]"},
        {NXT, dtShort, 16, 7, "bFloatDuringInactivePWM[0x07]"},
        {NXT, dtShort, 11, 3, "sensorMode[03]"},
        {NXT, dtShort, 12, 3, "sensorRaw[03]"},
        {NXT, dtShort, 15, 0, "message"},
        {NXT, dtShort, 15, 2, "messageParm[2]"},
        {NXT, dtShort, 24, 16, "nSysTime"},
        {RCX, dtShort, 24, 16, "nSysTime"},
        {RCX, dtShort, 24, 18, "BAD24[18]"},
        {NXT, dtShort, 24, 18, "bBTBusy"},
        {NXT, dtShort, 24, 6, "systemInfo[6]"},
        {NXT, dtShort, 24, 200, "systemInfo[200]"},
        {RCX, dtShort, 24, 61, "programNumber"},
        {TETRIX, dtShort, 24, 104, "kSystemSpare104"},
        {NXT, dtShort, 6, 0x0902, "Sensor[G2]"},
        {NXT, dtShort, 7, 4, "indirectIntrinsic[G4]"},
        {NXT, dtByte, 43, 5, "G05(byte)"},
        {NXT, dtShort, 43, 5, "G05"},
        {NXT, dtLong, 43, 5, "G05(long)"},
        {NXT, dtFloat, 43, 5, "G05(float)"},
        {NXT, dtString, 43, 5, "G05(string)"},
        {NXT, dtNone, 43, 5, "G05(byte)"},
        {NXT, dtByte, 58, 5, "G05"},
        {NXT, dtLong, 58, 5, "G05(long)"},
        {NXT, dtFloat, 58, 5, "G05(float)"},
        {NXT, dtString, 58, 5, "G05(string)"},
        {NXT, dtShort, 44, 33, "*T01"},
        {NXT, dtShort, 44, 48, "*G48"},
        {NXT, dtByte, 45, 11, "G05L(byte)"},
        {NXT, dtByte, 45, 10, "G05H(byte)"},
        {NXT, dtByte, 52, 11, "G05L(byte)"},
        {NXT, dtShort, 46, 0x0302, "GB03[G02]"},
        {NXT, dtShort, 47, 0x0302, "G03[G02]"},
        {NXT, dtLong, 48, 0x0302, "GL03[G02]"},
        {NXT, dtByte, 60, 0x0302, "GUB03[G02]"},
        {NXT, dtShort, 49, 7, "S07"},
        {NXT, dtShort, 61, 0, "nUiIOMAPAddress"},
        {NXT, dtShort, 61, 8, "CameraTracking"},
        {NXT, dtShort, 61, 9, "externAddr[9]"},
        {NXT, dtLong, 62, 0x0302, "*G02+03(long)"},
        {NXT, dtFloat, 62, 0x0302, "*G02+03(float)"},
        {NXT, dtString, 62, 0x0302, "*G02+03(string)"},
        {NXT, dtShort, 62, 0x0302, "*G02+03"},
        {NXT, dtShort, 63, 7, "BAD63[7]"},
        {NXT, dtShort, 3, 9, "BAD3[9]"},
        {NXT, dtShort, 64, 1, "BAD64[1]"},
        {NXT, dtShort, 13, 200, "BAD13[200]"},
    };
    for (const Row& row : rows) {
        // Must be set before the call, since the platform is not an argument of the formatter.
        theSettings.PlatformType = row.nPlatform;
        EXPECT_EQ(FormatOperandName(row.t, row.s, row.v), row.pszText)
            << "platform " << row.nPlatform << " source " << row.s << " value " << row.v;
    }
    // Asked directly, the family lookup answers source 3 with a marker text, whereas
    // FormatOperandName turns the same source into "BAD3[9]" in the table above.
    EXPECT_EQ(IntrinsicFamilyName(3, 0), "<<BAD INTRINSIC>>");
}

TEST_F(OperandTextTest, PoolEntriesAndCommentsName) {
    // For source 50 the operand's value is the index returned here, not the constant itself.
    const int32_t nLong = AddLongConstant(-5, g_posNone);
    // The length 3 counts the two letters and the terminating zero, which does not appear in the
    // quoted text expected below.
    const int32_t nString = AddStringConstant("hi", 3, g_posNone);
    EXPECT_EQ(FormatOperandName(dtLong, 50, nLong), "-5");
    EXPECT_EQ(FormatOperandName(dtString, 50, nString), "\"hi\"");
    // A name carried by the operand is used in place of the text built from its source and value,
    // which would start with G05.
    EXPECT_EQ(FormatOperandText(COperand(srcGlobalWord, 5, dtLong, "total")), "total");
    EXPECT_EQ(FormatOperandText(COperand(srcIndirectWord, 5, dtLong, "")), "*G05"); // the word's own type
}

TEST_F(OperandTextTest, ValuesByDisplayType) {
    struct Row {
        int nPlatform;
        bool bHex;
        int d;
        // a is a second value that refines the display type d. With d 24 it picks the system item,
        // so 1375 under item 62 is "13.75"; with d 7 its high byte names another display type, so
        // 22 * 256 formats like d 22. The timer types differ in unit: 1375 is 137.5 seconds for d
        // 1 (100 ms), 1.375 for d 22 (1 ms) and 13.75 for d 26 (10 ms).
        int32_t a, v;
        const char* pszText;
    } rows[] = {
        {NXT, false, 1, 0, 1375, "2:17.500"},
        {NXT, false, 22, 0, 1375, "0:01.375"},
        {NXT, false, 26, 0, 1375, "0:13.750"},
        {NXT, false, 7, 22 * 256, 1375, "0:01.375"},
        {NXT, false, 10, 0, 9999, "BadType"},
        {NXT, false, 11, 0, 32, "modeBoolean"},
        {NXT, false, 11, 0, 224, "modeRotation"},
        {NXT, false, 11, 0, 33, "33"},
        {NXT, false, 18, 0, 16, "Reset"},
        {NXT, false, 18, 0, -1, "-1"},
        {NXT, false, 19, 0, 19, "InfraredState"},
        {NXT, false, 19, 0, 20, "20"},
        {NXT, false, 25, 0, 2, "high"},
        {NXT, false, 25, 0, 4, ""},
        {NXT, false, 25, 0, 5, "5"},
        {NXT, false, 24, 0, -1, "Not Avail"},
        {NXT, false, 24, 0, 8200, " 8.20 V"},
        {NXT, false, 24, 62, 1375, "13.75"},
        {NXT, false, 24, 10, 1, "true"},
        {NXT, false, 24, 9, 0, "false"},
        {RCX, false, 24, 9, 0, "disabled"},
        {RCX, false, 24, 9, 3, "3 x 100 mSec"},
        {RCX, false, 24, 7, 0, "0.5 mSec"},
        {NXT, false, 24, 4, -1, "65535"},
        {NXT, false, 24, 21, 1, "MM:SS"},
        {NXT, false, 24, 21, 7, "7"},
        {NXT, false, 24, 37, 0, "0"},
        {NXT, false, 24, 37, 10, "0xA"},
        {NXT, false, 24, 82, 1, "synchAB"},
        {NXT, false, 24, 57, 40, "40%"},
        {NXT, false, 24, 61, 3, "3"},
        {NXT, false, 24, 70, 123, "12.3K"},
        {NXT, false, 24, 74, 2, "Left"},
        {NXT, false, 24, 74, 9, "None"},
        {NXT, false, 24, 16, 1500, "1.500 sec"},
        {RCX, false, 24, 16, 0x10000 + 1500, "1.500 sec"},
        {NXT, false, 24, 120, 7, "7"},
        {NXT, false, 35, 0, 2, "true"},
        {RCX, false, 35, 0, 2, "2"},
        {NXT, false, 38, 0, -1, "65535"},
        {NXT, false, 45, 0, 0, "0 ('NULL')"},
        {NXT, false, 45, 0, 65, "65 ('A')"},
        {NXT, true, 45, 0, 65, "0x41 ('A')"},
        {NXT, false, 51, 0, 5, "5"},
        {NXT, true, 51, 0, 5, "5"},
        {NXT, false, 61, 0, 26, "0x001A"},
        {NXT, true, 0, 0, 0x0A3C, "0x0A3C"},
        {NXT, true, 0, 0, 5, "0x05"},
        {NXT, true, 0, 0, 0, "0"},
        {NXT, false, 0, 0, -12, "-12"},
    };
    for (const Row& row : rows) {
        theSettings.PlatformType = row.nPlatform;
        // Written for every row, so a hex row cannot affect the decimal row after it. The flag
        // does not decide alone: d 51 prints 5 either way, and d 61 prints "0x001A" even with it
        // off.
        theSettings.HexadecimalVariableDisplay = row.bHex;
        EXPECT_EQ(FormatValueByDisplayType(row.d, row.a, row.v), row.pszText)
            << "display " << row.d << " second " << row.a << " value " << row.v;
    }
    // Thousandths are rounded to two decimals, so 12.345 becomes 12.35 and is not cut to 12.34.
    EXPECT_EQ(BatteryText(12345), "12.35 V");
    EXPECT_EQ(PercentText(7), "7%");
}

} // namespace
