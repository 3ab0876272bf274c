/*
 * Describes the robot's system parameters in one constant table and writes PC settings to the
 * robot from it. BuildListLocked filters the table by the current platform into g_list, which the
 * count, row and write functions share under g_listMutex and build on first use.
 * WriteSystemParameter finds a row in that list, works out its value from the row's marker, and
 * sends it through the window's SetValue. After a platform change, BuildSystemParameterList must
 * run to refresh the list.
 */
#include "robot_tools/system_parameters.h"

#include "core/platform_model.h"
#include "robot_tools/comm_window.h"

#include <mutex>
#include <vector>

namespace {
// One bit per robot family, joined with | in the table's first column. A row is listed when it
// shares a bit with the current platform.
constexpr uint32_t kRcx = 0x1, kNxt = 0x2, kTetrix = 0x8000;
constexpr auto kNone = SystemParameter::None;
constexpr auto kReadOnly = SystemParameter::ReadOnly;
constexpr auto kZero = SystemParameter::Zero;
} // namespace

// A row with a PC-side setting; the others name their marker and no member.
#define S(member) SystemParameter::Setting, &CVeltraSettingsData::member
// Lets one word in a row fill two members, the marker and a null setting pointer. The preprocessor
// does not expand a macro again inside its own expansion, so the inner kNone is the constant
// declared above. The constants must therefore be declared before these macros, and the macros are
// removed after the table.
#define kNone kNone, nullptr
#define kReadOnly kReadOnly, nullptr
#define kZero kZero, nullptr

// clang-format off
// platforms, source, index, name, PC-side value, edit range (records of other robot families
// never pass the filter and are left out)
const SystemParameter g_aSystemParameters[] = {
    {kRcx | kNxt | kTetrix, 24, 60, "nClockMinutes", kNone, 0, 1440},
    {kRcx, 24, 61, "programNumber", kNone, 0, 4},
    {kRcx | kNxt | kTetrix, 24, 62, "firmwareVersion", kReadOnly, 0, 0},
    {kRcx, 15, 0, "message", kNone, 0, 0},
    {kRcx | kNxt | kTetrix, 24, 16, "nSysTime", kReadOnly, 0, 0},
    {kRcx | kNxt | kTetrix, 24, 54, "nPgmTime", kReadOnly, 0, 0},
    {kNxt | kTetrix, 24, 95, "nHighSpeedMode", kNone, 0, 255},
    {kNxt | kTetrix, 24, 96, "nHighSpeedStatus", kReadOnly, 0, 255},
    {kRcx | kNxt | kTetrix, 24, 59, "averageBatteryLevel", kReadOnly, 0, 0},
    {kRcx | kNxt | kTetrix, 24, 0, "immediateBatteryLevel", kReadOnly, 0, 0},
    {kRcx, 24, 45, "nShutdownVoltage", S(ShutdownVoltage), 5000, 9000},
    {kNxt | kTetrix, 24, 24, "LowVoltageBatteryCountLimts", kNone, 0, 255},
    {kTetrix, 24, 100, "BatteryLevelExternal", kReadOnly, -1, 20000},
    {kTetrix, 24, 99, "BatteryLevelAvgExternal", kReadOnly, -1, 20000},
    {kTetrix, 24, 93, "muxLowBatteryShutdown", S(FtcServoShutdownVoltage), -1, 20000},
    {kRcx | kNxt | kTetrix, 24, 10, "bNoPowerDownOnACAdaptor", S(NoPowerDownOnACAdaptor), 0, 1},
    {kNxt | kTetrix, 24, 77, "nNxtRechargable", kNone, 0, 1},
    {kRcx, 24, 20, "nPowerDownDelayMinutes", S(PowerDown), 0, 255},
    {kNxt | kTetrix, 24, 20, "nPowerDownDelayMinutes", kNone, 0, 255},
    {kNxt | kTetrix, 24, 103, "PowerDownDelayDefault", S(PowerDown), 0, 255},
    {kRcx, 24, 9, "LCDRefreshRate", S(LCDRefreshRate100Msec), 0, 0},
    {kRcx | kNxt | kTetrix, 24, 5, "nOpcodesPerTimeslice", S(MaxOpcodesPerTimeslice), 0, 1000},
    {kRcx | kNxt | kTetrix, 24, 1, "debugTaskMode", kReadOnly, 0, 10},
    {kNxt | kTetrix, 24, 34, "bFloatConversionException", S(FloatConversionException), 0, 1},
    {kNxt | kTetrix, 24, 35, "bClearVariablesOnPgmStart", S(ClearAllVariablesBeforeStartingProgram), 0, 1},
    {kRcx, 24, 13, "bLongRangeTransmitter", S(LongRange), 0, 1},
    {kRcx, 24, 69, "bIgnoreMessagesCPU", kZero, 0, 0},
    {kRcx, 24, 70, "nCommErrorsTimeout", kNone, 0, 0},
    {kRcx, 24, 71, "nCommErrorsParity", kNone, 0, 0},
    {kRcx, 24, 78, "nCommErrorsParityFirst", kNone, 0, 0},
    {kRcx, 24, 72, "nCommErrorsFraming", kNone, 0, 0},
    {kRcx, 24, 75, "nCommErrorsChecksum", kNone, 0, 0},
    {kRcx, 24, 76, "nCommErrorsInvalidOp", kNone, 0, 0},
    {kRcx, 24, 73, "nCommErrorsOverrun", kNone, 0, 0},
    {kRcx, 24, 77, "nCommErrorsMsgOverrun", kNone, 0, 0},
    {kRcx, 24, 17, "nPreambleSize", S(PreambleSize), 0, 10},
    {kRcx, 24, 74, "nInterCharTimeout", S(InterCharTimeout), 3, 30},
    {kRcx, 24, 14, "bFloatDuringInactiveMotorPWM", S(FloatDuringInactiveMotorPwmRcx), 0, 1},
    {kNxt | kTetrix, 24, 14, "bFloatDuringInactiveMotorPWM", S(FloatDuringInactiveMotorPwmNxt), 0, 1},
    {kNxt | kTetrix, 24, 37, "nVirtualMotorChanges", kNone, 0, 0},
    {kNxt | kTetrix, 24, 38, "nVirtualSensorTypeChanges", kNone, 0, 0},
    {kNxt | kTetrix, 24, 39, "nVirtualSensorModeChanges", kNone, 0, 0},
    {kRcx | kNxt | kTetrix, 24, 42, "nDatalogSize", kNone, 0, 0},
    {kRcx, 24, 7, "nSensorRefreshRate", S(SensorRefreshRate), 0, 100},
    {kRcx, 24, 40, "nSensorStartUpDelay", S(SensorStartupDelay), 0, 25},
    {kRcx, 24, 41, "nSensorDelayCycles", kNone, 0, 255},
    {kRcx, 24, 68, "nSensorMissedAtoDConversions", kNone, 0, 0},
    {kRcx, 24, 79, "nSensorRefreshState", kReadOnly, 0, 0},
    {kRcx, 24, 15, "nSensorRotationErrorsCount", kNone, 0, 0},
    {kRcx, 24, 44, "nRunButtonTask", kNone, -2, 10},
    {kRcx, 24, 43, "nOffButtonTask", kNone, -2, 10},
    {kNxt | kTetrix, 24, 57, "avgBackgroundTime", kReadOnly, 0, 0},
    {kNxt | kTetrix, 24, 58, "avgInterpreterTime", kReadOnly, 0, 0},
    {kNxt | kTetrix, 24, 74, "nNxtButtonPressed", kReadOnly, -1, 10},
    {kNxt | kTetrix, 24, 72, "nNxtButtonTask", kNone, -1, 10},
    {kNxt | kTetrix, 24, 73, "nNXTExitClicks", kNone, 1, 10},
    {kNxt | kTetrix, 24, 82, "nNxtSychMotors", kNone, 0, 7},
    {kNxt | kTetrix, 24, 83, "nNxtSynchSlaveSpeedRatio", kNone, -100, 100},
    {kNxt | kTetrix, 24, 85, "PIDUpdateIntervalNxt", kNone, 5, 100},
    {kNxt | kTetrix, 24, 86, "PIDUpdateInterval12V", kNone, 5, 100},
    {kNxt | kTetrix, 24, 84, "nMaxRegulatedSpeedNxt", kNone, 100, 1200},
    {kNxt | kTetrix, 24, 94, "nMaxRegulatedSpeed12V", kNone, 100, 10000},
    {kNxt | kTetrix, 24, 66, "nBTCmdStatus", kNone, 0, 255},
    {kNxt | kTetrix, 24, 65, "nBluetoothMode", kNone, 0, 255},
    {kNxt | kTetrix, 24, 71, "nI2CRetries", S(MaximumI2CRetries), 0, 5},
    {kNxt | kTetrix, 24, 87, "bI2CCheckACK", S(I2CCheckAllACKs), 0, 1},
    {kNxt | kTetrix, 24, 80, "bNxBTEnabled", kReadOnly, 0, 1},
    {kNxt | kTetrix, 24, 79, "bNxtBTVisible", kReadOnly, 0, 1},
    {kNxt | kTetrix, 24, 18, "bBTBusy", kReadOnly, 0, 1},
    {kNxt | kTetrix, 24, 17, "bBTHasProgressSounds", kNone, 0, 1},
    {kNxt | kTetrix, 24, 19, "bDebugBluetooth", kNone, 0, 1},
    {kNxt | kTetrix, 24, 88, "bNxtBTSkipPasswordPrompt", kNone, 0, 1},
    {kNxt | kTetrix, 24, 67, "nLastBTCommand", kReadOnly, 0, 65535},
    {kNxt | kTetrix, 24, 68, "nBluetoothState", kNone, 0, 65535},
    {kNxt | kTetrix, 24, 61, "nBTCurrentStreamIndex", kReadOnly, -1, 3},
    {kNxt | kTetrix, 24, 4, "NXTGMessagingCompatability", kNone, 0, 2},
    {kNxt | kTetrix, 24, 97, "nOptimizeBluetooth", S(OptimizeBTPerformance), 0, 1},
    {kNxt | kTetrix, 24, 98, "nBTStreamSwitchDelay", S(BTtreamSwitchDelay), 3, 255},
    {kNxt | kTetrix, 24, 78, "bNxtHideDataFile", kNone, 0, 1},
    {kNxt | kTetrix, 24, 76, "nNxtMaxDataFileSize", kNone, 0, 100},
    {kNxt | kTetrix, 24, 13, "bUltrasonicFilterCnt", kNone, 0, 0},
    {kTetrix, 24, 91, "muxUpdateInterval", kNone, 0, 200},
    {kNxt | kTetrix, 24, 70, "nAvailableUserFlash", kReadOnly, 0, 4},
    {kNxt | kTetrix, 24, 30, "nVolume", S(DefaultSoundVolume), 0, 4},
    {kRcx | kNxt | kTetrix, 24, 32, "bPlaySounds", kNone, 0, 1},
    {kRcx, 24, 53, "nViewState", kNone, 0, 10},
    {kRcx, 24, 21, "nWatchFormat", S(nWatchFormat), 0, 0},
};
// clang-format on
#undef S
#undef kNone
#undef kReadOnly
#undef kZero

// Taken from the array itself, so adding or removing a row needs no other change.
const int g_nSystemParameters = int(sizeof g_aSystemParameters / sizeof g_aSystemParameters[0]);

namespace {
// Guards both g_list and g_bListBuilt; every function below that touches them takes it first.
std::mutex g_listMutex;
// Points into the constant table, so the entries stay valid after the list is cleared or rebuilt.
std::vector<const SystemParameter*> g_list;
bool g_bListBuilt = false;

// The caller must already hold g_listMutex. A std::mutex cannot be locked twice by the same
// thread, so this function must not lock it itself.
void BuildListLocked() {
    g_list.clear();
    // For a platform bit of 0x1, a row marked kNxt | kTetrix (0x8002) gives 0 and is left out.
    // This is how nPowerDownDelayMinutes can have one row for the RCX and another for the NXT and
    // Tetrix. Rows keep their table order.
    uint32_t nBit = PlatformFeatureBit(GetPlatformType());
    for (int i = 0; i < g_nSystemParameters; ++i)
        if (g_aSystemParameters[i].nPlatforms & nBit)
            g_list.push_back(&g_aSystemParameters[i]);
    g_bListBuilt = true;
}
} // namespace

// Rebuilds even when a list exists, unlike the functions below, which build it once and then keep
// it whatever the platform becomes.
void BuildSystemParameterList() {
    std::lock_guard<std::mutex> guard(g_listMutex);
    BuildListLocked();
}

int GetSystemParameterCount() {
    std::lock_guard<std::mutex> guard(g_listMutex);
    if (!g_bListBuilt)
        BuildListLocked();
    return int(g_list.size());
}

// nRow counts within the filtered list, not the full table, and at() throws std::out_of_range
// beyond its end. A rebuild can give a row number another meaning. The returned reference is to
// the constant table, so it may be used after the lock is released.
const SystemParameter& GetSystemParameterRow(int nRow) {
    std::lock_guard<std::mutex> guard(g_listMutex);
    if (!g_bListBuilt)
        BuildListLocked();
    return *g_list.at(size_t(nRow));
}

// Returns true when the value was written and also when there is nothing to write; false means
// that both attempts failed.
bool WriteSystemParameter(CCommWindowDlg& window, int nIndex) {
    const SystemParameter* pRow = nullptr;
    {
        // The lock covers just the search. It is released before the settings are read and the
        // robot is contacted, so a slow link does not hold up other users of the list; pRow stays
        // good because it points into the constant table.
        std::lock_guard<std::mutex> guard(g_listMutex);
        if (!g_bListBuilt)
            BuildListLocked();
        // The platform is tested again because the list may date from an earlier one. Index 61,
        // for example, is programNumber on the RCX but nBTCurrentStreamIndex on the NXT.
        uint32_t nBit = PlatformFeatureBit(GetPlatformType());
        for (const SystemParameter* p : g_list)
            if (p->nSourceType == 24 && p->nIndex == nIndex && (p->nPlatforms & nBit)) {
                pRow = p;
                break;
            }
    }
    // An index that the current platform does not have counts as done, so a caller can ask for it
    // without checking the platform first.
    if (!pRow)
        return true;
    // A negative PC setting means leave the robot's value alone: with PowerDown at -1, index 20
    // returns true and sends nothing.
    if ((nIndex == 20 && ReadSetting(&CVeltraSettingsData::PowerDown) < 0) ||
        (nIndex == 91 && ReadSetting(&CVeltraSettingsData::FtcServoUpdateInterval) < 0))
        return true;
    int32_t nValue = 0;
    // The marker decides whether anything is sent. Index 69 on the RCX is marked Zero and sends
    // the initial 0, index 30 on the NXT sends the DefaultSoundVolume setting, and index 62 is
    // read-only and sends nothing.
    switch (pRow->eValue) {
    case SystemParameter::None:
    case SystemParameter::ReadOnly:
        return true;
    case SystemParameter::Zero:
        break;
    case SystemParameter::Setting:
        // Just the rows made with S carry a member pointer. The other markers hold null, so they
        // must not reach this read.
        nValue = ReadSetting(pRow->pSetting);
        break;
    }
    // A failed write gets one more attempt with the same value, and the second result is the
    // answer. SetValue reports an error for each failure.
    if (window.SetValue(24, nIndex, nValue))
        return true;
    return window.SetValue(24, nIndex, nValue);
}

// Returns the list to its unbuilt state, so the next access filters the table again for the
// platform current at that time.
void ResetSystemParametersForTests() {
    std::lock_guard<std::mutex> guard(g_listMutex);
    g_list.clear();
    g_bListBuilt = false;
}
