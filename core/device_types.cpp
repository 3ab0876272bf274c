// The device-type tables as constant data, one row a line, and their lookups. The controller
// port tables (mtr_S{p}_C{c}_{m}, srvo_S{p}_C{c}_{n}) follow a formula, so their rows are built
// at compile time from it rather than typed out; everything else is written as the lists show it.
#include "core/device_types.h"

#include "core/platform_model.h"
#include "core/settings.h"

#include <array>
#include <cstring>

namespace {

// One bit per live platform: a row that serves several carries their OR, and a single AND with
// CurrentPlatformBit() tells whether it applies.
constexpr uint32_t R = platformBitRCX;
constexpr uint32_t N = platformBitNXT;
constexpr uint32_t T = platformBitTETRIX;
constexpr uint32_t NT = N | T;
constexpr uint32_t RNT = R | N | T;
constexpr uint32_t kAllPlatforms = 0xFFFFFFFF;
// The bits of the other platform families (VEX 4; VEX2, STM3210E, VEXPRO, PIC24 8; ARDUINO,
// GENERIC, TESSNAK 0x40; ARM 0x100; FRC 0x800): rows no live platform offers.
constexpr uint32_t kOtherPlatforms = 0x4 | 0x8 | 0x40 | 0x100 | 0x800;

constexpr uint32_t F = 0xFFFFFFFF;    // feature mask: every bit, read by nothing
constexpr uint32_t kAlways = 0x19DCF; // common option-group mask: bit 16 is always enabled
// A zero mask shares no bit with the enabled groups, so ListTypeRecords skips the row whatever the
// settings are. The lookups by name and by value do not read this mask and still find it.
constexpr uint32_t kNever = 0;        // rows found by name only, never offered in a list
constexpr uint32_t kAllGroups = 0xFFFFFFFF;

// Closes a table. The loops stop at the null display text, not at a value, because 0 and -1 are
// values of real rows. A table without this row would be read past its end.
constexpr DeviceTypeRecord kEnd = {0, 0, 0, 0, 0, 0, nullptr, nullptr};

} // namespace

// clang-format off
// platform, feature, class, option group, menu level, value, identifier, display text
const DeviceTypeRecord g_SensorModeTable[] = {
    {RNT, F, 0, kAlways, 0,  -1, "BadMode",          "Bad Mode"},
    {RNT, F, 0, kAlways, 0,   0, "modeRaw",          "Raw"},
    {RNT, F, 0, kAlways, 0,  32, "modeBoolean",      "Boolean"},
    {RNT, F, 0, kNever,  1,  64, "modeEdgeCount",    "Edge Count"},
    {RNT, F, 0, kNever,  1,  96, "modePulseCount",   "Pulse Count"},
    {RNT, F, 0, kAlways, 0, 128, "modePercentage",   "Percent"},
    {RNT, F, 0, kAlways, 0, 160, "modeTemperatureC", "Temp C"},
    {RNT, F, 0, kAlways, 0, 192, "modeTemperatureF", "Temp F"},
    {RNT, F, 0, kAlways, 0, 224, "modeRotation",     "Rotation"},
    kEnd,
};

// Classes: 1 analog, 2 digital and I2C, 3 both.
const DeviceTypeRecord g_SensorTypeTable[] = {
    {RNT, F, 3, kAlways,           0, -1, "NoSensor",                        "No Sensor"},
    {RNT, F, 2, kAlways,           0,  1, "sensorTouch",                     "Touch"},
    {NT,  F, 1, kAlways,           1,  0, "sensorNone",                      "No Sensor"},
    {RNT, F, 1, kAlways,           1,  0, "sensorRawValue",                  "Raw Value"},
    {RNT, F, 1, optionLegacyRCX,   0,  2, "sensorTemperature",               "Temperature (RCX)"},
    {RNT, F, 1, optionLegacyRCX,   0,  3, "sensorReflection",                "Reflection (RCX)"},
    {RNT, F, 1, optionLegacyRCX,   0,  4, "sensorRotation",                  "Rotation (RCX)"},
    {NT,  F, 1, kAlways,           0,  5, "sensorLightActive",               "Light Active"},
    {NT,  F, 1, kAlways,           0,  6, "sensorLightInactive",             "Light Inactive"},
    {NT,  F, 1, kAlways,           0,  7, "sensorSoundDB",                   "Sound DB"},
    {NT,  F, 1, kAlways,           0,  8, "sensorSoundDBA",                  "Sound DBA"},
    {NT,  F, 2, kAlways,           0, 23, "sensorSONAR",                     "SONAR"},
    {NT,  F, 2, kAlways,           3, 23, "sensorSONAR",                     "Sonar"},
    {NT,  F, 2, kAlways,           3, 10, "sensorLowSpeed",                  "LowSpeed I2C (NXT-G)"},
    {NT,  F, 2, kAlways,           3, 11, "sensorLowSpeed9v",                "LowSpeed I2C 9V (NXT-G)"},
    {NT,  F, 2, kAlways,           3, 10, "sensorNxtgSONARCm",               "LowSpeed I2C (NXT-G)"},
    {NT,  F, 2, kAlways,           3, 11, "sensorNxtgSONARInch",             "LowSpeed I2C 9V (NXT-G)"},
    {NT,  F, 3, kAlways,           3, 23, "sensorSONAR9V",                   "SONAR 9V"},
    {NT,  F, 3, kAlways,           1, 12, "sensorHighSpeed",                 "High Speed"},
    {RNT, F, 3, optionUserCustom,  1,  9, "sensorCustom",                    "Custom"},
    {NT,  F, 2, optionUserCustom,  3, 10, "sensorI2CCustomStd",              "I2C Custom"},
    {NT,  F, 2, optionUserCustom,  1, 10, "sensorI2CCustom",                 "I2C Custom"},
    {NT,  F, 2, optionUserCustom,  1, 11, "sensorI2CCustom9V",               "I2C Custom 9V"},
    {NT,  F, 2, optionUserCustom,  3, 11, "sensorI2CCustomStd9V",            "I2C Custom 9V"},
    {NT,  F, 2, optionUserCustom,  1, 16, "sensorI2CCustomFast",             "I2C Custom Faster"},
    {NT,  F, 2, optionUserCustom,  1, 39, "sensorI2CCustomFast9V",           "I2C Custom Faster 9V"},
    {NT,  F, 2, optionUserCustom,  1, 15, "sensorI2CCustomFastSkipStates",   "I2C Custom Fastest"},
    {NT,  F, 2, optionUserCustom,  1, 38, "sensorI2CCustomFastSkipStates9V", "I2C Custom Fastest 9V"},
    {R,   F, 1, optionUserCustom,  1, 20, "sensorActiveRawValue",            "Active Raw Value"},
    {NT,  F, 1, kAlways,           1, 24, "sensorLegoColorSensor",           "LEGO Color Sensor"},
    {NT,  F, 1, optionUserCustom,  1, 21, "sensorAnalogActive",              "Analog Raw Value (1)"},
    {NT,  F, 1, optionUserCustom,  1, 22, "sensorAnalogInactive",            "Analog Raw Value (0)"},
    {NT,  F, 2, kAlways,           1, 19, "sensorDigitalIn",                 "Digital In"},
    {NT,  F, 2, optionUserCustom,  1, 40, "sensorI2CodatexRFID",             "Codatex RFID"},
    {NT,  F, 2, kAlways,           1, 25, "sensorI2CMuxController",          "TETRIX Controller"},
    {NT,  F, 2, optionHiTechnic,   1, 26, "sensorI2CMuxControllerFast",      "TETRIX Controller Fast"},
    {NT,  F, 2, optionHiTechnic,   1, 27, "sensorI2CHiTechnicColor",         "HiTechnic Color"},
    {NT,  F, 3, optionHiTechnic,   1, 28, "sensorI2CHiTechnicGyro",          "HiTechnic Gyro"},
    {NT,  F, 2, optionHiTechnic,   1, 29, "sensorI2CHiTechnicAccel",         "HiTechnic Accel"},
    {NT,  F, 2, optionHiTechnic,   1, 41, "sensorHiTechnicIRSeeker600",      "HiTechnic IRSeeker 600"},
    {NT,  F, 2, optionHiTechnic,   1, 42, "sensorHiTechnicIRSeeker1200",     "HiTechnic IRSeeker 1200"},
    {T,   F, 2, kAlways,           0, 30, "sensorI2CHiTechnicCompass",       "HiTechnic Compass"},
    {N,   F, 2, optionHiTechnic,   1, 30, "sensorI2CHiTechnicCompass",       "HiTechnic Compass"},
    {T,   F, 2, kAlways,           0, 31, "sensorHiTechnicTouchMux",         "HiTechnic Touch Mux"},
    {N,   F, 2, optionHiTechnic,   1, 31, "sensorHiTechnicTouchMux",         "HiTechnic Touch Mux"},
    {NT,  F, 2, optionMindsensors, 1, 35, "sensorI2CMindsensorsCompass",     "Mindsensors Compass"},
    {NT,  F, 2, optionMindsensors, 1, 36, "sensorI2CMindsensorsAccel",       "Mindsensors Accel"},
    {NT,  F, 2, optionMindsensors, 1, 37, "sensorI2CMindsensorsDist",        "Mindsensors Dist"},
    {NT,  F, 2, optionMindsensors, 1, 43, "sensorI2CMindsensorsLineFollow",  "Mindsensors Line Follow"},
    kEnd,
};

// The one row repeats identifier, value and text of the same controller in g_SensorTypeTable; a
// change to one has to be made in the other.
const DeviceTypeRecord g_I2CMuxTable[] = {
    {NT, F, 2, kAlways, 0, 25, "sensorI2CMuxController", "TETRIX Controller"},
    kEnd,
};

// Classes: 1 NXT motor, 2 12V controller motor.
const DeviceTypeRecord g_MotorTypeTable[] = {
    {RNT, F, 3, kAlways, 0, 0, "tmotorNone",                 "No motor"},
    {R|N, F, 1, kAlways, 0, 1, "tmotorNormal",               "Motor equipped"},
    {T,   F, 1, kAlways, 0, 1, "tmotorNormal",               "Motor equipped (NXT)"},
    {RNT, F, 2, kAlways, 0, 1, "tmotorNormal",               "Motor equipped (12V)"},
    {NT,  F, 1, kAlways, 3, 4, "tmotorNxtEncoderClosedLoop", "NXT Motor with Speed Ctrl"},
    {NT,  F, 1, kAlways, 3, 3, "tmotorNxtEncoderOpenLoop",   "NXT Motor w/o Speed Ctrl"},
    {T,   F, 2, kAlways, 3, 7, "tmotor12VEncoderClosedLoop", "12V Motor with Speed Ctrl"},
    {T,   F, 2, kAlways, 3, 6, "tmotor12VEncoderOpenLoop",   "12V Motor w/o Speed Ctrl"},
    {kOtherPlatforms, F, 3, kAlways, 0, 1, "tmotorNormal",   "Motor equipped"},
    {kOtherPlatforms, F, 3, kAlways, 0, 5, "tmotorReversed", "Reversed Motor"},
    {kOtherPlatforms, F, 3, kAlways, 0, 2, "tmotorAudio",    "Audio Speaker"},
    kEnd,
};

// "No servo" has both class bits, so it stays in the list under class mask 1 or 2, while "Standard
// Servo" needs bit 1 and the TETRIX platform.
const DeviceTypeRecord g_ServoTypeTable[] = {
    {RNT, F, 3, kAlways, 0, 0, "tServoNone",   "No servo"},
    {T,   F, 1, kAlways, 0, 1, "tServoNormal", "Standard Servo"},
    kEnd,
};

// Values count from zero, so "S3" is 2. The "None" row has to stay first, because
// ListSensorPortRecords starts one row further on. S4 lacks the RCX bit, which ends that
// platform's list at S3.
const DeviceTypeRecord g_SensorPortTable[] = {
    {RNT, F, 0, kAlways, 0, -1, "None", "None"},
    {RNT, F, 0, kAlways, 0,  0, "S1",   "S1"},
    {RNT, F, 0, kAlways, 0,  1, "S2",   "S2"},
    {RNT, F, 0, kAlways, 0,  2, "S3",   "S3"},
    {NT,  F, 0, kAlways, 0,  3, "S4",   "S4"},
    kEnd,
};

// Daisy-chain controller types; the identifier is "0" in every row.
const DeviceTypeRecord g_ControllerTypeTable[] = {
    {NT, F, 0, kAlways, 0, 0, "0", "None"},
    {NT, F, 0, kAlways, 0, 1, "0", "Hitechnic Motor"},
    {NT, F, 0, kAlways, 0, 2, "0", "Hitechnic Servo"},
    {NT, F, 0, kAlways, 2, 4, "0", "MindSensors Servo"},
    {NT, F, 0, kAlways, 2, 5, "0", "MindSensors Motor"},
    kEnd,
};

// The double blanks stand as the debugger shows them.
const DeviceTypeRecord g_MotorRunStateTable[] = {
    {kAllPlatforms, F, 0, kAllGroups, 0, 0, "OFF(Float) 0",      "OFF(Float) 0"},
    {kAllPlatforms, F, 0, kAllGroups, 0, 1, "ON(Float)  1",      "ON(Float)  1"},
    {kAllPlatforms, F, 0, kAllGroups, 0, 2, "OFF(Brake) 2",      "OFF(Brake) 2"},
    {kAllPlatforms, F, 0, kAllGroups, 0, 3, "ON(Brake)  3",      "ON(Brake)  3"},
    {kAllPlatforms, F, 0, kAllGroups, 0, 4, "OFF(Float, Reg) 4", "OFF(Float, Reg) 4"},
    {kAllPlatforms, F, 0, kAllGroups, 0, 5, "ON(Float, Reg) 5",  "ON(Float, Reg) 5"},
    {kAllPlatforms, F, 0, kAllGroups, 0, 6, "OFF(Brake, Reg) 6", "OFF(Brake, Reg) 6"},
    {kAllPlatforms, F, 0, kAllGroups, 0, 7, "ON(Brake, Reg) 7",  "ON(Brake, Reg) 7"},
    kEnd,
};

// The texts are padded with blanks to four characters, and the identifiers are too, so a lookup by
// name has to pass " +75" with its blank. Row order is the order in which a list shows the steps,
// from full forward down to full reverse.
const DeviceTypeRecord g_MotorPowerStepTable[] = {
    {kAllPlatforms, F, 0, kAllGroups, 0,  100, "+100", "+100"},
    {kAllPlatforms, F, 0, kAllGroups, 0,   75, " +75", " +75"},
    {kAllPlatforms, F, 0, kAllGroups, 0,   50, " +50", " +50"},
    {kAllPlatforms, F, 0, kAllGroups, 0,   40, " +40", " +40"},
    {kAllPlatforms, F, 0, kAllGroups, 0,   20, " +20", " +20"},
    {kAllPlatforms, F, 0, kAllGroups, 0,   15, " +15", " +15"},
    {kAllPlatforms, F, 0, kAllGroups, 0,   10, " +10", " +10"},
    {kAllPlatforms, F, 0, kAllGroups, 0,    5, "  +5", "  +5"},
    {kAllPlatforms, F, 0, kAllGroups, 0,    0, "   0", "   0"},
    {kAllPlatforms, F, 0, kAllGroups, 0,   -5, "  -5", "  -5"},
    {kAllPlatforms, F, 0, kAllGroups, 0,  -10, " -10", " -10"},
    {kAllPlatforms, F, 0, kAllGroups, 0,  -15, " -15", " -15"},
    {kAllPlatforms, F, 0, kAllGroups, 0,  -20, " -20", " -20"},
    {kAllPlatforms, F, 0, kAllGroups, 0,  -40, " -40", " -40"},
    {kAllPlatforms, F, 0, kAllGroups, 0,  -50, " -50", " -50"},
    {kAllPlatforms, F, 0, kAllGroups, 0,  -75, " -75", " -75"},
    {kAllPlatforms, F, 0, kAllGroups, 0, -100, "-100", "-100"},
    kEnd,
};
// clang-format on

// ---- The controller port tables, built from their formulas --------------------------------------

namespace {

// Holds the characters themselves, because a constexpr function cannot hand out a pointer to text
// it built locally. The longest name, such as "srvo_S1_C1_1", takes 12 characters and the
// terminator, so 16 is enough; a prefix may have at most 9 characters.
struct PortName {
    char sz[16];
};

// Each of p, c and n becomes a single character, so they have to stay within 0 to 9. With "mtr_S",
// 2, 3, 1 the result is "mtr_S2_C3_1".
constexpr PortName MakePortName(const char* pszPrefix, int p, int c, int n) {
    PortName name{};
    int i = 0;
    for (const char* s = pszPrefix; *s; ++s)
        name.sz[i++] = *s;
    name.sz[i++] = char('0' + p);
    name.sz[i++] = '_';
    name.sz[i++] = 'C';
    name.sz[i++] = char('0' + c);
    name.sz[i++] = '_';
    name.sz[i++] = char('0' + n);
    name.sz[i] = '\0';
    return name;
}

// mtr_S{p}_C{c}_{m}: sensor port p, daisy-chain controller c, motor m; m fastest.
constexpr std::array<PortName, 32> MakeMotorPortNames() {
    std::array<PortName, 32> names{};
    int k = 0;
    for (int p = 1; p <= 4; ++p)
        for (int c = 1; c <= 4; ++c)
            for (int m = 1; m <= 2; ++m)
                names[k++] = MakePortName("mtr_S", p, c, m);
    return names;
}
// The port table keeps pointers into this array, so it needs static storage and has to be defined
// before the table that is built from it.
constexpr auto kMotorPortNames = MakeMotorPortNames();

// Three built-in motors, 4 ports x 4 controllers x 2 motors = 32 controller motors, and the end
// row: 36 in all.
constexpr int kMotorPortRows = 3 + 32 + 1;

constexpr std::array<DeviceTypeRecord, kMotorPortRows> MakeMotorPortTable() {
    std::array<DeviceTypeRecord, kMotorPortRows> rows{};
    int k = 0;
    rows[k++] = {NT, F, 0, kAlways, 0, 0, "motorA", "motorA"};
    rows[k++] = {NT, F, 0, kAlways, 0, 1, "motorB", "motorB"};
    rows[k++] = {NT, F, 0, kAlways, 0, 2, "motorC", "motorC"};
    for (int p = 1; p <= 4; ++p)
        for (int c = 1; c <= 4; ++c)
            for (int m = 1; m <= 2; ++m) {
                // Values 0 to 2 belong to motorA to motorC, so controller motors start at 3 and
                // run without gaps to 34. For mtr_S2_C3_1: 3 + ((1 * 4) + 2) * 2 + 0 = 15.
                const int nValue = 3 + ((p - 1) * 4 + (c - 1)) * 2 + (m - 1);
                // Without the offset of 3 the value is also the index of the name, because
                // MakeMotorPortNames nests its loops in the same order. Value 15 takes name 12,
                // "mtr_S2_C3_1". Changing the formula or either loop order alone would pair values
                // with wrong names.
                const char* psz = kMotorPortNames[nValue - 3].sz;
                rows[k++] = {T, F, 0, kAlways, 2, nValue, psz, psz};
            }
    rows[k++] = kEnd;
    return rows;
}
constexpr auto kMotorPortTable = MakeMotorPortTable();

// srvo_S{p}_C{c}_{n}: six channels per controller, eight on the first controller of S1.
constexpr int ServoChannels(int p, int c) {
    // The total over all controllers is 16 * 6 + 2 = 98. That number is written out in
    // MakeServoPortNames and kServoPortRows, so a change here has to be carried there too.
    return p == 1 && c == 1 ? 8 : 6;
}

// Built at compile time, so if ServoChannels yields more names than the array holds, the
// out-of-range index stops the build. Too few would leave empty names at the end without any
// error.
constexpr std::array<PortName, 98> MakeServoPortNames() {
    std::array<PortName, 98> names{};
    int k = 0;
    for (int p = 1; p <= 4; ++p)
        for (int c = 1; c <= 4; ++c)
            for (int n = 1; n <= ServoChannels(p, c); ++n)
                names[k++] = MakePortName("srvo_S", p, c, n);
    return names;
}
constexpr auto kServoPortNames = MakeServoPortNames();

// 98 channel names, 6 old names and the end row, 105 in all.
constexpr int kServoPortRows = 98 + 6 + 1;

constexpr std::array<DeviceTypeRecord, kServoPortRows> MakeServoPortTable() {
    std::array<DeviceTypeRecord, kServoPortRows> rows{};
    // Older programs name the first servos servo1..servo6; no list offers them (mask 0), but
    // name lookups still find them.
    constexpr const char* kOldNames[6] = {"servo1", "servo2", "servo3", "servo4", "servo5", "servo6"};
    int k = 0;
    // The names need their own counter. The row index k runs six ahead once the old names are
    // inserted, and the port values have gaps, so neither can serve as index into kServoPortNames.
    int nName = 0;
    for (int p = 1; p <= 4; ++p)
        for (int c = 1; c <= 4; ++c) {
            for (int n = 1; n <= ServoChannels(p, c); ++n) {
                // Each controller takes a block of eight values even where it has only six
                // channels, so a value divides cleanly into controller and channel. srvo_S2_C1_3
                // is (4 + 0) * 8 + 2 = 34; srvo_S4_C4_6 is the highest, 125. The two values left
                // over in a six-channel block have no row.
                const int nValue = ((p - 1) * 4 + (c - 1)) * 8 + (n - 1);
                const char* psz = kServoPortNames[nName++].sz;
                rows[k++] = {T, F, 0, kAlways, 2, nValue, psz, psz};
            }
            // With platform mask 0 these rows fail the first pass of LookupTypeByName on any
            // platform; its second pass, which ignores the platform, is what finds them.
            // ListTypeRecords has no such second pass and so leaves them out.
            if (p == 1 && c == 1)
                for (int i = 0; i < 6; ++i)
                    rows[k++] = {0, F, 0, kAlways, 2, 8 + i, kOldNames[i], kOldNames[i]};
        }
    rows[k++] = kEnd;
    return rows;
}
constexpr auto kServoPortTable = MakeServoPortTable();

} // namespace

// The built tables are private to this file; callers see them through these pointers and walk them
// up to the end row, just like the tables written out above.
const DeviceTypeRecord* const g_MotorPortTable = kMotorPortTable.data();
const DeviceTypeRecord* const g_ServoPortTable = kServoPortTable.data();

// ---- Lookups ----------------------------------------------------------------------------------

uint32_t CurrentPlatformBit() {
    // Asked anew on each call and not kept here, so lookups and lists follow a change of platform
    // at once.
    return PlatformFeatureBit(GetPlatformType());
}

// Accepts digits only: a sign, a blank or a letter gives -1 with bOk false, so "-1" is not a
// number here. Leading zeros are allowed, and an empty text passes as 0 because the loop finds
// nothing to refuse. Callers have to test bOk rather than the result.
int ParseDecimal(const std::string& strText, bool& bOk) {
    // Nine digits always fit a 32-bit value; a longer run is no device number.
    if (strText.size() > 9) {
        bOk = false;
        return -1;
    }
    int nValue = 0;
    for (char c : strText) {
        if (c < '0' || c > '9') {
            bOk = false;
            return -1;
        }
        nValue = nValue * 10 + (c - '0');
    }
    bOk = true;
    return nValue;
}

// Turns an identifier into its stored value. Digits are taken as the value itself, before the
// table is looked at, so "23" gives 23 even when no row has that value or the table is null. This
// lets a value without a name be read back.
int LookupTypeByName(const DeviceTypeRecord* pTable, const std::string& strName) {
    bool bNumber = false;
    const int nNumber = ParseDecimal(strName, bNumber);
    if (bNumber)
        return nNumber;
    if (!pTable)
        return -1;
    const uint32_t nBit = CurrentPlatformBit();
    // Rows of the current platform come first, since one identifier can stand in several rows for
    // different platforms. Within a pass the first match wins, so row order matters.
    for (const DeviceTypeRecord* p = pTable; p->pszDisplay; ++p)
        if ((p->nPlatformMask & nBit) && strName == p->pszIdentifier)
            return p->nValue;
    // The second pass takes a row of any platform, so a name the current one does not offer still
    // resolves: "tServoNormal" is marked for TETRIX only, yet gives 1 elsewhere.
    for (const DeviceTypeRecord* p = pTable; p->pszDisplay; ++p)
        if (strName == p->pszIdentifier)
            return p->nValue;
    // -1 is also the value of the "NoSensor", "BadMode" and "None" rows, so in those tables the
    // result alone does not tell an unknown name from the row that means nothing is attached.
    return -1;
}

// This and the wrappers below only choose the table. They do not check a number against it: the
// text "7" comes back as port 7 although the last sensor port is 3.
int LookupSensorPortByName(const std::string& strName) {
    return LookupTypeByName(g_SensorPortTable, strName);
}
int LookupSensorTypeByName(const std::string& strName) {
    return LookupTypeByName(g_SensorTypeTable, strName);
}
int LookupServoTypeByName(const std::string& strName) {
    return LookupTypeByName(g_ServoTypeTable, strName);
}
int LookupServoPortByName(const std::string& strName) {
    return LookupTypeByName(g_ServoPortTable, strName);
}
int LookupMotorPortByName(const std::string& strName) {
    return LookupTypeByName(g_MotorPortTable, strName);
}
int LookupMotorTypeByName(const std::string& strName) {
    return LookupTypeByName(g_MotorTypeTable, strName);
}

int LookupPlatformPortByName(const std::string& /*strName*/) {
    return -1;
}

// Values are not unique, so the first row of the current platform stands for all that share one.
// Going from name to value and back can therefore change the spelling: "sensorI2CCustom" has value
// 10, and on NXT 10 gives the "sensorLowSpeed" row. The result points into the constant tables and
// must not be freed; it is null for a null table or an unknown value.
const DeviceTypeRecord* FindTypeRecordByValue(const DeviceTypeRecord* pTable, int nValue) {
    if (!pTable)
        return nullptr;
    const uint32_t nBit = CurrentPlatformBit();
    for (const DeviceTypeRecord* p = pTable; p->pszDisplay; ++p)
        if ((p->nPlatformMask & nBit) && p->nValue == nValue)
            return p;
    // A value from another platform still gets a name: with RCX current, 23 matches nothing in the
    // first pass, and this one returns the "sensorSONAR" row.
    for (const DeviceTypeRecord* p = pTable; p->pszDisplay; ++p)
        if (p->nValue == nValue)
            return p;
    return nullptr;
}

// Never null: a null table or a value without a row gives "BadType", so the result can be shown
// directly. In the sensor type table -1 does have a row and gives "No Sensor".
const char* GetTypeDisplayName(const DeviceTypeRecord* pTable, int nValue) {
    const DeviceTypeRecord* p = FindTypeRecordByValue(pTable, nValue);
    return p ? p->pszDisplay : "BadType";
}

// For g_ControllerTypeTable this gives "0" whatever the type, so only the display name tells its
// rows apart.
const char* GetTypeIdentifier(const DeviceTypeRecord* pTable, int nValue) {
    const DeviceTypeRecord* p = FindTypeRecordByValue(pTable, nValue);
    return p ? p->pszIdentifier : "BadType";
}

const char* GetPlatformPortIdentifier(int /*nValue*/) {
    return "";
}

// ---- Lists ------------------------------------------------------------------------------------

uint32_t GetEnabledOptionGroups() {
    uint32_t nGroups = optionAlwaysEnabled;
    // Platform type 0 gets the RCX sensors whatever the setting says; other platforms have to
    // switch them on.
    if (GetPlatformType() == 0 || theSettings.AllowLegacyRCXSensors)
        nGroups |= optionLegacyRCX;
    if (theSettings.AllowHiTechnicSensors)
        nGroups |= optionHiTechnic;
    if (theSettings.AllowMindSensorsSensors)
        nGroups |= optionMindsensors;
    if (theSettings.AllowUserCustomSensors)
        nGroups |= optionUserCustom;
    return nGroups;
}

// Collects the rows a user may choose from, in table order. Unlike the lookups it has no fallback
// to other platforms, so a stored value can have a name and still be absent from the list. The
// settings are read on each call, so a change shows up in the next list.
std::vector<DeviceTypeListEntry> ListTypeRecords(const DeviceTypeRecord* pTable, uint32_t nClassMask,
                                                 uint32_t nExtraGroups) {
    std::vector<DeviceTypeListEntry> entries;
    if (!pTable)
        return entries;
    const uint32_t nBit = CurrentPlatformBit();
    // The extra groups are added to those the settings enable, which lets a caller force a group
    // on but never switch one off.
    const uint32_t nGroups = GetEnabledOptionGroups() | nExtraGroups;
    const int nLevel = theSettings.UseAdvancedMenus;
    for (const DeviceTypeRecord* p = pTable; p->pszDisplay; ++p) {
        // Mask 0 turns the class test off. Tables whose rows have class 0, such as the ports and
        // modes, depend on that, since any other mask would drop all their rows. With mask 2 the
        // motor types keep the 12V rows and "No motor", which has both bits.
        if (nClassMask != 0 && (nClassMask & p->nClassMask) == 0)
            continue;
        if ((p->nPlatformMask & nBit) == 0 || (p->nOptionGroupMask & nGroups) == 0)
            continue;
        // At level 1 "Raw Value" (level 1) is listed, while "LowSpeed I2C (NXT-G)" (level 3) is
        // not.
        if (p->nMinMenuLevel > nLevel)
            continue;
        // Several rows share a text (two spellings of one sensor); the list shows it once.
        bool bShown = false;
        // The first row with a text also supplies the value: "No Sensor" is listed with -1, and
        // the later "sensorNone" row with 0 is dropped. The comparison is case-sensitive, so
        // "SONAR" and "Sonar" both stay. Only rows that passed the filters are compared, so a
        // hidden row cannot suppress a visible one with the same text.
        for (const auto& entry : entries)
            if (entry.strText == p->pszDisplay) {
                bShown = true;
                break;
            }
        if (!bShown)
            entries.push_back({p->pszDisplay, p->nValue});
    }
    return entries;
}

std::vector<DeviceTypeListEntry> ListSensorPortRecords() {
    return ListTypeRecords(g_SensorPortTable + 1, 0); // from S1: "None" is not offered
}

// Custom sensor types are offered even when AllowUserCustomSensors is off, because their group is
// passed as an extra. The menu level still applies, so at level 0 "Custom" stays hidden. No class
// mask is given, so analog and digital types come together.
std::vector<DeviceTypeListEntry> ListSensorTypeRecords() {
    return ListTypeRecords(g_SensorTypeTable, 0, optionUserCustom);
}

// "Edge Count" and "Pulse Count" never appear here, at any menu level, because their group mask is
// kNever; programs that name them still resolve.
std::vector<DeviceTypeListEntry> ListSensorModeRecords() {
    return ListTypeRecords(g_SensorModeTable, 0);
}

std::vector<DeviceTypeListEntry> ListPlatformPortRecords(int /*nKind*/) {
    return {};
}

// Up to 25 entries are all visible at once; a longer list drops to 15 rows and has to scroll. So
// 25 entries give 25 rows, but 26 give 15.
int GetTypeListDropDownRows(int nEntries) {
    return nEntries <= 25 ? nEntries : 15;
}

// The mode is the index into the list, so the order of the names is fixed: 3 is "synchBA". The
// bound 7 has to match the number of names. A mode outside 0 to 6 reads as "synchNone", so the
// result is never null.
const char* GetSynchModeName(int nMode) {
    static const char* const kNames[] = {"synchNone", "synchAB", "synchAC", "synchBA",
                                         "synchBC",   "synchCA", "synchCB"};
    return nMode >= 0 && nMode < 7 ? kNames[nMode] : "synchNone";
}
