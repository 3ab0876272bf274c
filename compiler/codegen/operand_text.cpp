/*
 * Turns operands into readable names, and values into text that suits the display type they are
 * shown under. FormatOperandText takes an operand's own comment if it has one; otherwise
 * FormatOperandName tries the formatters for constants, memory and devices, then the operand name
 * map, and falls back on a BAD text when the result is empty. FormatValueByDisplayType starts from
 * the plain number and lets the display type replace it. The platform is read from the compile
 * options at each call, so the same numbers can read differently on RCX, NXT and TETRIX.
 * InstallOperandNames hands the naming functions to the operands' layer.
 */
#include "compiler/codegen/operand_text.h"

#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/constant_pool.h"
#include "core/device_types.h"
#include "core/format.h"
#include "core/platform_model.h"

#include <cstdio>
#include <cstring>

namespace {

// Asked afresh at each use rather than stored, so a change of platform takes effect at once.
bool IsRcx() {
    return CompileOptions().PlatformType == PLATFORM_RCX;
}
bool IsTetrix() {
    return CompileOptions().PlatformType == PLATFORM_TETRIX;
}

// The operand's value is the index, so the order is fixed. After the first three, the S, C and
// last numbers count up like digits: mtr_S2_C1_1 is 3 + 8 = 11, and mtr_S2_C4_2 is 3 + 8 + 6 + 1 =
// 18.
const char* const kMotorPortNames[19] = {
    "motorA",      "motorB",      "motorC",      "mtr_S1_C1_1", "mtr_S1_C1_2", "mtr_S1_C2_1", "mtr_S1_C2_2",
    "mtr_S1_C3_1", "mtr_S1_C3_2", "mtr_S1_C4_1", "mtr_S1_C4_2", "mtr_S2_C1_1", "mtr_S2_C1_2", "mtr_S2_C2_1",
    "mtr_S2_C2_2", "mtr_S2_C3_1", "mtr_S2_C3_2", "mtr_S2_C4_1", "mtr_S2_C4_2"};
// Used for source type 16 alone, whose values from 3 up name other motors than the port list does.
const char* const kSecondMotorNames[7] = {"motorA",  "motorB",  "motorC", "motor00",
                                          "motor01", "motor10", "motor11"};

// Intrinsic families named alike on every platform.
struct FamilyRow {
    int nSourceType;
    const char* pszName;
};
// IntrinsicFamilyName searches this table first, so a source type listed here takes its name from
// it on all platforms, whatever the later tables say.
constexpr FamilyRow kFamilies[] = {
    {1, "Timer100"},
    {4, "Random"},
    {5, "motor"},
    {8, "cameraParms"},
    {9, "Sensor"},
    {10, "SensorType"},
    {11, "SensorMode"},
    {12, "SensorRaw"},
    {13, "SensorBoolean"},
    {15, "messageStuff"},
    {16, "bFloatDuringInactivePWM"},
    {18, "eventType"},
    {19, "EST_SENSOR"},
    {20, "eventCounts"},
    {22, "Timer1"},
    {24, "systemInfo"},
    {25, "eventState"},
    {26, "Timer10"},
    {27, "eventClicks"},
    {28, "eventUpper"},
    {29, "eventLower"},
    {30, "eventHysteresis"},
    {31, "eventDuration"},
    {51, "functionReturnValue"},
    {53, "motorRunState"},
    {54, "nMotorEncoder"},
    {55, "nMotorEncoderTarget"},
    {56, "nMotorPIDSpeedCtrl"},
    {57, "bMotorReflected"},
};

// Families that only some platforms have: the RCX name and the NXT name; TETRIX has the NXT's
// unless it differs.
struct PlatformFamilyRow {
    int nSourceType;
    // A null name in one of these three columns means that the platform lacks the family. The
    // lookup then gives an empty string, which ends as a BAD text in FormatOperandName.
    const char* pszRcx;
    const char* pszNxt;
    const char* pszTetrix;
    // Rows with this flag already carry their index in the name, so a caller must not add a second
    // one.
    bool bIndexed; // "%s[%02d]" with the value
};
constexpr PlatformFamilyRow kPlatformFamilies[] = {
    {34, nullptr, nullptr, "servoMaxPos", false},
    {35, nullptr, "ServoEnabled", "ServoEnabled", false},
    {36, nullptr, "servo", "servo", false},
    {37, nullptr, "motorPWM", "motorPWM", false},
    {38, nullptr, "ServoValue", "ServoValue", true},
    {39, nullptr, nullptr, "servoChangeRate", true},
    {40, nullptr, "nI2CBytesReady", "nI2CBytesReady", false},
    {41, nullptr, "nI2CStatus", "nI2CStatus", true},
    {42, nullptr, "SensorSubType", "SensorSubType", false},
};

// System parameters 0 to 104: the RCX name and the NXT and TETRIX name; kReserved marks an
// index shown as "systemInfo[%d]", null one without a name.
const char kReserved[] = "";
struct SystemParameterRow {
    const char* pszRcx;
    const char* pszNxt;
};
// The position in the table is the parameter number, so a row cannot be inserted or dropped
// without shifting the ones after it. Many numbers stand for different parameters on the two
// sides: 17 is nPreambleSize on the RCX and bBTHasProgressSounds elsewhere.
const SystemParameterRow kSystemParameters[105] = {
    {"immediateBatteryLevel", "immediateBatteryLevel"},               // 0
    {"debugTaskMode", "debugTaskMode"},                               // 1
    {"nMemoryMapAddress", "nStartOfFlashFileHeader"},                 // 2
    {"currentTask", "currentTask"},                                   // 3
    {"nSerialLinkStatus", "NXTGMessagingCompatability"},              // 4
    {"nOpcodesPerTimeslice", "nOpcodesPerTimeslice"},                 // 5
    {kReserved, kReserved},                                           // 6
    {"nSensorRefreshRate", nullptr},                                  // 7
    {nullptr, nullptr},                                               // 8
    {"LCDRefreshRate", "bStreamCameraIOToPC"},                        // 9
    {"bNoPowerDownOnACAdaptor", "bNoPowerDownOnACAdaptor"},           // 10
    {"nDefaultTaskStackSize", "nDefaultTaskStackSize"},               // 11
    {kReserved, kReserved},                                           // 12
    {"bLongRangeTransmitter", "bUltrasonicFilterCnt"},                // 13
    {"bFloatDuringInactiveMotorPWM", "bFloatDuringInactiveMotorPWM"}, // 14
    {"nSensorRotationErrorsCount", "nSensorRotationErrorsCount"},     // 15
    {"nSysTime", "nSysTime"},                                         // 16
    {"nPreambleSize", "bBTHasProgressSounds"},                        // 17
    {nullptr, "bBTBusy"},                                             // 18
    {nullptr, "bDebugBluetooth"},                                     // 19
    {"nPowerDownDelayMinutes", "nPowerDownDelayMinutes"},             // 20
    {"nWatchFormat", "nWatchFormat"},                                 // 21
    {kReserved, kReserved},                                           // 22
    {kReserved, kReserved},                                           // 23
    {nullptr, "LowVoltageBatteryCountLimts"},                         // 24
    {kReserved, kReserved},                                           // 25
    {kReserved, kReserved},                                           // 26
    {kReserved, kReserved},                                           // 27
    {kReserved, kReserved},                                           // 28
    {"nSchedulePriority", "nSchedulePriority"},                       // 29
    {"nVolume", "nVolume"},                                           // 30
    {"bSoundActive", "bSoundActive"},                                 // 31
    {"bPlaySounds", "bPlaySounds"},                                   // 32
    {"bSoundQueueAvailable", "bSoundQueueAvailable"},                 // 33
    {"bFloatConversionException", "bFloatConversionException"},       // 34
    {"bClearVariablesOnPgmStart", "bClearVariablesOnPgmStart"},       // 35
    {kReserved, kReserved},                                           // 36
    {"nVirtualMotorChanges", "nVirtualMotorChanges"},                 // 37
    {"nVirtualSensorTypeChanges", "nVirtualSensorTypeChanges"},       // 38
    {"nVirtualSensorModeChanges", "nVirtualSensorModeChanges"},       // 39
    {"nSensorStartUpDelay", "nSensorStartUpDelay"},                   // 40
    {"nSensorDelayCycles", "nSensorDelayCycles"},                     // 41
    {"nDatalogSize", "nDatalogSize"},                                 // 42
    {"nOffButtonTask", "nOffButtonTask"},                             // 43
    {"nRunButtonTask", "nRunButtonTask"},                             // 44
    {"nShutdownVoltage", "nShutdownVoltage"},                         // 45
    {kReserved, kReserved},                                           // 46
    {kReserved, kReserved},                                           // 47
    {kReserved, kReserved},                                           // 48
    {kReserved, kReserved},                                           // 49
    {kReserved, kReserved},                                           // 50
    {"nTaskStackAddress", "nTaskStackAddress"},                       // 51
    {kReserved, kReserved},                                           // 52
    {"nViewState", "nViewState"},                                     // 53
    {"nPgmTime", "nPgmTime"},                                         // 54
    {kReserved, kReserved},                                           // 55
    {"nSystemRemoteButtonMask", "nSystemRemoteButtonMask"},           // 56
    {nullptr, "avgBackgroundTime"},                                   // 57
    {nullptr, "avgInterpreterTime"},                                  // 58
    {"averageBatteryLevel", "averageBatteryLevel"},                   // 59
    {"nClockMinutes", "nClockMinutes"},                               // 60
    {"programNumber", "nBTCurrentStreamIndex"},                       // 61
    {"firmwareVersion", "firmwareVersion"},                           // 62
    {kReserved, kReserved},                                           // 63
    {"nUsedDatalogBytes", "nUsedDatalogBytes"},                       // 64
    {"nSerialReadData", "nBluetoothMode"},                            // 65
    {"nSerialState", "nBTCmdStatus"},                                 // 66
    {"nSerialReadState", "nLastBTCommand"},                           // 67
    {"nSensorMissedAtoDConversions", "nBluetoothState"},              // 68
    {"bIgnoreMessagesCPU", "bNxtLCDStatusDisplay"},                   // 69
    {"nCommErrorsTimeout", "nAvailableUserFlash"},                    // 70
    {"nCommErrorsParity", "nI2CRetries"},                             // 71
    {"nCommErrorsFraming", "nNxtButtonTask"},                         // 72
    {"nCommErrorsOverrun", "nNXTExitClicks"},                         // 73
    {"nInterCharTimeout", "nNxtButtonPressed"},                       // 74
    {"nCommErrorsChecksum", "nNxtMaxDataFileCount"},                  // 75
    {"nCommErrorsInvalidOp", "nNxtMaxDataFileSize"},                  // 76
    {"nCommErrorsMsgOverrun", "nNxtRechargable"},                     // 77
    {"nCommErrorsParityFirst", "bNxtHideDataFile"},                   // 78
    {"nSensorRefreshState", "bNxtBTVisible"},                         // 79
    {nullptr, "bNxBTEnabled"},                                        // 80
    {nullptr, nullptr},                                               // 81
    {"nNxtSychMotors", "nNxtSychMotors"},                             // 82
    {"nNxtSynchSlaveSpeedRatio", "nNxtSynchSlaveSpeedRatio"},         // 83
    {"nMaxRegulatedSpeedNxt", "nMaxRegulatedSpeedNxt"},               // 84
    {nullptr, "PIDUpdateIntervalNxt"},                                // 85
    {nullptr, "PIDUpdateInterval12V"},                                // 86
    {nullptr, "bI2CCheckACK"},                                        // 87
    {nullptr, "bNxtBTSkipPasswordPrompt"},                            // 88
    {nullptr, "nBluetoothMode"},                                      // 89
    {nullptr, "nBTCmdStatus"},                                        // 90
    {nullptr, "muxUpdateInterval"},                                   // 91
    {nullptr, "bServoUseFastI2C"},                                    // 92
    {nullptr, "muxLowBatteryShutdown"},                               // 93
    {"nMaxRegulatedSpeed12V", "nMaxRegulatedSpeed12V"},               // 94
    {nullptr, "nHighSpeedMode"},                                      // 95
    {nullptr, "nHighSpeedStatus"},                                    // 96
    {nullptr, "nOptimizeBluetooth"},                                  // 97
    {nullptr, "nBTStreamSwitchDelay"},                                // 98
    {nullptr, "BatteryLevelAvgExternal"},                             // 99
    {nullptr, "BatteryLevelExternal"},                                // 100
    {nullptr, "ButtonTransition"},                                    // 101
    {nullptr, "VolumeLevelDefault"},                                  // 102
    {nullptr, "PowerDownDelayDefault"},                               // 103
    {nullptr, "kSystemSpare104"},                                     // 104
};

// A value outside the list is shown in hexadecimal instead of being used as an index: 20 with the
// 19 port names gives "0x14".
std::string MotorName(const char* const* ppNames, int nCount, int32_t nValue) {
    if (nValue >= 0 && nValue < nCount) {
        return ppNames[nValue];
    }
    return FormatText("0x%02X", static_cast<unsigned>(nValue));
}

// Minutes, seconds and milliseconds: 83456 gives "1:23.456". There is no hour field, so an hour
// reads "60:00.000". The 64-bit parameter leaves room for callers that scale a 32-bit value by 10
// or 100.
std::string TimeText(int64_t nMsec) {
    const int64_t nMinutes = nMsec / 60000;
    const int64_t nSeconds = nMsec / 1000 % 60;
    const int64_t nMilli = nMsec % 1000;
    return FormatText("%d:%02d.%03d", static_cast<int>(nMinutes), static_cast<int>(nSeconds),
                      static_cast<int>(nMilli));
}

// The operand name map: a declared variable that stands for the operand.
std::string RegisteredName(int nSourceType, int32_t nValue) {
    // The bounds are checked before the map is asked. An empty result tells FormatOperandName that
    // no declared variable stands for this operand.
    if (nSourceType < 0 || nSourceType >= kOperandNameSourceTypes || nValue < 0 ||
        nValue >= kOperandNameValues) {
        return "";
    }
    const CSymbol* pSymbol = GetOperandName(nSourceType, nValue);
    if (!pSymbol) {
        return "";
    }
    const auto* pVariable = dynamic_cast<const CVariableSymbol*>(pSymbol);
    // A symbol that is no variable, or a variable whose first dimension has no elements, is shown
    // by its bare name. Otherwise the operand's value follows the name, in parentheses when the
    // dimensions are marked as a function's and in brackets when not.
    if (!pVariable || pVariable->GetDimensions().dims[0].nElementCount == 0) {
        return pSymbol->strName;
    }
    const char* pszFormat = pVariable->GetDimensions().bIsFunction ? "%s(%d)" : "%s[%d]";
    return FormatText(pszFormat, pSymbol->strName.c_str(), static_cast<int>(nValue));
}

} // namespace

// A comment set on the operand wins over a name worked out from its numbers.
std::string FormatOperandText(const COperand& operand) {
    if (!operand.IsCommentEmpty()) {
        return operand.GetComment();
    }
    return FormatOperandName(operand.GetStorageDataType(), operand.GetSourceType(), operand.GetValue());
}

// There are two kinds of failure here: an empty string for a family that the current platform
// lacks, and "<<BAD INTRINSIC>>" for a source type found in no table. The value matters only for
// source type 33 on the RCX and for the indexed rows.
std::string IntrinsicFamilyName(int nSourceType, int32_t nValue) {
    for (const FamilyRow& row : kFamilies) {
        if (row.nSourceType == nSourceType) {
            return row.pszName;
        }
    }
    // This type stands outside the tables because on the RCX its name depends on the value: 17
    // gives "UARTUserBaudRate", while 5 gives "UARTData[5]". TETRIX has one name for it and the
    // NXT has none.
    if (nSourceType == 33) {
        if (IsRcx()) {
            switch (nValue) {
            case 16:
                return "UARTUserHeaders";
            case 17:
                return "UARTUserBaudRate";
            case 18:
                return "UARTNormalHeaders";
            case 19:
                return "UARTNormalBaudRate";
            default:
                return FormatText("UARTData[%d]", static_cast<int>(nValue));
            }
        }
        return IsTetrix() ? "servoMinPos" : "";
    }
    for (const PlatformFamilyRow& row : kPlatformFamilies) {
        if (row.nSourceType == nSourceType) {
            const char* pszName = IsRcx() ? row.pszRcx : IsTetrix() ? row.pszTetrix : row.pszNxt;
            if (!pszName) {
                return "";
            }
            return row.bIndexed ? FormatText("%s[%02d]", pszName, static_cast<int>(nValue)) : pszName;
        }
    }
    return "<<BAD INTRINSIC>>";
}

std::string SystemParameterName(int32_t nIndex) {
    // Only the low byte picks the row, but a numbered text shows the whole index. So 517, which is
    // 0x0205, finds row 5, nOpcodesPerTimeslice. Masking also keeps a negative index from reaching
    // in front of the table.
    const int nLow = nIndex & 0xFF;
    if (nLow >= 105) {
        return FormatText("systemInfo[%d]", static_cast<int>(nIndex));
    }
    const SystemParameterRow& row = kSystemParameters[nLow];
    const char* pszName = IsRcx() ? row.pszRcx : row.pszNxt;
    // The marker is recognised by its address, not by its characters, so a reserved row has to use
    // kReserved itself. A null name is a different case: it returns an empty string, and parameter
    // 8 ends up as "BAD24[8]" in FormatOperandName.
    if (pszName == kReserved) {
        return FormatText("systemInfo[%d]", static_cast<int>(nIndex));
    }
    return pszName ? pszName : "";
}

namespace {

// Constants and what stands for one: immediates, random values, pooled constants, the
// firmware's external addresses; the undefined operand has no text.
bool FormatValueOperand(int t, int s, int32_t v, std::string& strText) {
    const int n = static_cast<int>(v);
    switch (s) {
    case 2:
        // A float immediate travels as its bit pattern in the integer value: 0x3F800000 is 1.0.
        // Copying the bytes keeps the pattern, where a cast would convert the number.
        if (t == dtFloat) {
            float f;
            std::memcpy(&f, &v, sizeof f);
            FormatFloatValue(f, strText);
        } else {
            strText = std::to_string(n);
        }
        return true;
    case 4:
        strText = FormatText("Random(%d)", n);
        return true;
    case 49:
        strText = FormatText("S%02d", n);
        return true;
    case 50:
        // Here the value says where the constant lies in the pool, so its text has to be fetched
        // from there. Quotes are added for strings only.
        strText = FormatPoolValue(t, v);
        if (t == dtString) {
            strText = "\"" + strText + "\"";
        }
        return true;
    case 61: {
        static const char* const kAddresses[] = {"nUiIOMAPAddress",
                                                 "nNxtBluetoothContactTableAddress",
                                                 "nNxtBluetoothConnectionTableAddress",
                                                 "nSensorIOMAPAddress",
                                                 "nMotorIOMAPAddress",
                                                 "nBrickDataAddress",
                                                 "txData",
                                                 "rxData",
                                                 "CameraTracking"};
        // The low byte picks the name and higher bits are ignored: 262 is 0x0106 and gives
        // "txData". From 9 up the whole value is shown instead, as in "externAddr[9]".
        const int lo = v & 255;
        strText = lo <= 8 ? kAddresses[lo] : FormatText("externAddr[%d]", n);
        return true;
    }
    // The true result ends the search with no text, so the operand comes out as "BAD63[0]" when
    // its value is 0.
    case 63:
        return true;
    default:
        return false;
    }
}

// The suffix of a variable's text that is neither short nor byte.
const char* WideDataTypeSuffix(int t) {
    return t == dtLong ? "(long)" : t == dtFloat ? "(float)" : t == dtString ? "(string)" : "";
}

// Variable memory: variables, their bytes, indirect and indexed access.
bool FormatMemoryOperand(int t, int s, int32_t v, std::string& strText) {
    // Some source types pack two numbers into one value: 773 is 0x0305, which splits into hi = 3
    // and lo = 5. The other cases use the value whole.
    const int hi = (v / 256) & 255;
    const int lo = v & 255;
    const int n = static_cast<int>(v);
    switch (s) {
    case 43: {
        // The data type itself is the index, so the order must follow the numbering of the types
        // from dtByte to dtString. A short has no suffix, and a type outside that range is shown
        // as a byte.
        static const char* const kSuffix[] = {"(byte)", "", "(long)", "(float)", "(string)"};
        strText = FormatText("G%02d%s", n, t >= dtByte && t <= dtString ? kSuffix[t] : "(byte)");
        return true;
    }
    case 58:
        strText = FormatText("G%02d%s", n, WideDataTypeSuffix(t));
        return true;
    case 44:
        // Values 32 to 47 are shown as T numbers counted from 0, so 35 gives "*T03". Values
        // outside that range keep their own number after "*G".
        strText = v >= 32 && v <= 47 ? FormatText("*T%02d", n - 32) : FormatText("*G%02d", n);
        return true;
    case 45:
    case 52:
        // The value counts bytes, two to a numbered word, and its lowest bit picks the half: 6
        // gives "G03H(byte)" and 7 gives "G03L(byte)".
        strText = FormatText((v & 1) ? "G%02dL(byte)" : "G%02dH(byte)", n / 2);
        return true;
    case 46:
        // The high byte is the base and the low byte the variable that holds the index, so 773
        // gives "GB03[G05]". The next three cases pack their numbers the same way and differ only
        // in the prefix.
        strText = FormatText("GB%02d[G%02d]", hi, lo);
        return true;
    case 47:
        strText = FormatText("G%02d[G%02d]", hi, lo);
        return true;
    case 48:
        strText = FormatText("GL%02d[G%02d]", hi, lo);
        return true;
    case 60:
        strText = FormatText("GUB%02d[G%02d]", hi, lo);
        return true;
    case 62:
        // The halves change roles here: the low byte names the word holding the address and the
        // high byte is the offset added to it, so 773 gives "*G05+03" and then the suffix.
        strText = FormatText("*G%02d+%02d%s", lo, hi, WideDataTypeSuffix(t));
        return true;
    default:
        return false;
    }
}

// The robot's devices and built-in variables, by their intrinsic families.
bool FormatDeviceOperand(int s, int32_t v, std::string& strText) {
    const int n = static_cast<int>(v);
    switch (s) {
    case 1:
    case 22:
    case 26:
        // Timers are shown counting from 1 while the value counts from 0: source type 1 with value
        // 0 gives "Timer100[T1]".
        strText = FormatText("%s[T%d]", IntrinsicFamilyName(s, v).c_str(), n + 1);
        return true;
    case 8:
    case 9:
    case 10:
    case 18:
    case 19:
    case 20:
    case 25:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
        strText = FormatText("%s[%02d]", IntrinsicFamilyName(s, v).c_str(), n);
        return true;
    case 33:
    case 34:
    case 37:
    case 39:
    case 40:
    case 41:
    case 42:
    case 51:
        // No index is added for these types. Where one is wanted, as for 39 and 41, the platform
        // table's flag has already put it into the name.
        strText = IntrinsicFamilyName(s, v);
        return true;
    case 38:
        // On the RCX the text stays empty but the type still counts as handled, so
        // FormatOperandName gives its BAD text without asking the name map.
        if (!IsRcx()) {
            strText = IntrinsicFamilyName(s, v);
        }
        return true;
    case 5:
    case 35:
    case 36:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57: {
        const std::string strFamily = IntrinsicFamilyName(s, v);
        // An empty family, such as 35 or 36 on the RCX, must not leave a bare "[motorA]" behind.
        // With the text left empty, FormatOperandName supplies "BAD35[0]" instead.
        if (!strFamily.empty()) {
            strText = strFamily + "[" + MotorName(kMotorPortNames, 19, v) + "]";
        }
        return true;
    }
    case 16:
        strText = IntrinsicFamilyName(s, v) + "[" + MotorName(kSecondMotorNames, 7, v) + "]";
        return true;
    case 11:
        // Types 11 and 12 spell their names out here with a small first letter, so they differ
        // from the family table's SensorMode and SensorRaw.
        strText = FormatText("%s[%02d]", "sensorMode", n);
        return true;
    case 12:
        strText = FormatText("%s[%02d]", "sensorRaw", n);
        return true;
    case 15:
        strText = v == 0 ? "message" : FormatText("messageParm[%d]", n);
        return true;
    case 24:
        strText = SystemParameterName(v);
        return true;
    case 6:
        // An intrinsic whose index is in a variable: the high byte is the family's source type and
        // the low byte the variable. 0x0903 gives "Sensor[G3]".
        strText = FormatText("%s[G%d]", IntrinsicFamilyName((v / 256) & 255, v).c_str(), v & 255);
        return true;
    case 7:
        strText = FormatText("indirectIntrinsic[G%d]", n);
        return true;
    default:
        return false;
    }
}

} // namespace

// Each formatter is asked only if those before it did not know the source type, and the name map
// only if none did. The last check also catches a type that was recognised but left without a
// text, so the result is never empty.
std::string FormatOperandName(int t, int s, int32_t v) {
    std::string strText;
    if (!FormatValueOperand(t, s, v, strText) && !FormatMemoryOperand(t, s, v, strText) &&
        !FormatDeviceOperand(s, v, strText)) {
        strText = RegisteredName(s, v);
    }
    if (strText.empty()) {
        strText = FormatText("BAD%d[%d]", s, static_cast<int>(v));
    }
    return strText;
}

std::string FormatSourceTypeEnumName(int nSourceType) {
    std::string strName;
    // The cast gives null both for a missing enum and for a symbol of another class, and the name
    // then stays empty.
    const auto* pEnum = dynamic_cast<const CVariableSymbol*>(TheCompilation().pSourceTypesEnum);
    if (pEnum && pEnum->IsEnumTypedef()) {
        pEnum->GetValueName(nSourceType, strName);
    }
    return strName;
}

namespace {

// The names the operands' layer gives the symbol texts, installed at start-up.
class CCodeGenOperandNames : public IOperandNames {
  public:
    std::string FormatOperandName(int nDataType, int nSourceType, int32_t nValue) override {
        // The leading :: is needed: without it the call would find this member again and recurse
        // without end. The same holds for the other override.
        return ::FormatOperandName(nDataType, nSourceType, nValue);
    }
    std::string FormatSourceTypeEnumName(int nSourceType) override {
        return ::FormatSourceTypeEnumName(nSourceType);
    }
};
// An object with static storage, so the address that InstallOperandNames passes on does not go out
// of scope.
CCodeGenOperandNames g_codeGenOperandNames;

} // namespace

void InstallOperandNames() {
    SetDefaultOperandNames(&g_codeGenOperandNames);
}

std::string BatteryText(int32_t nValue) {
    // The value is in thousandths of a volt, with -1 meaning that there is no reading. The width
    // of 5 pads short numbers, so 7850 gives " 7.85 V".
    return nValue == -1 ? "Not Avail" : FormatText("%5.2f V", static_cast<double>(nValue) / 1000.0);
}
std::string DecimalText(int32_t nValue) {
    return std::to_string(nValue);
}
std::string UnsignedShortText(int32_t nValue) {
    // The mask shows a sign-extended 16-bit value as unsigned: -1 gives 65535.
    return std::to_string(nValue & 0xFFFF);
}
std::string PercentText(int32_t nValue) {
    return FormatText("%d%%", static_cast<int>(nValue));
}
std::string TrueFalseText(int32_t nValue) {
    return nValue != 0 ? "true" : "false";
}

namespace {

bool Contains(std::initializer_list<int> list, int n) {
    for (int m : list) {
        if (m == n) {
            return true;
        }
    }
    return false;
}

// The value of system parameter a; false keeps the default text.
bool SystemParameterValueText(int a, int32_t v, std::string& strText) {
    // The same parameter number can mean different things on the two sides, so many lists apply to
    // one side only. Parameter 17, for example, is a plain number on the RCX and true or false
    // elsewhere. When adding a number, check that no earlier branch already takes it for that
    // platform.
    const bool bRcx = IsRcx();
    if (Contains({0, 45, 59}, a) || (!bRcx && Contains({93, 99, 100}, a))) {
        strText = BatteryText(v);
    } else if (Contains({10, 13, 14, 31, 32, 34, 35}, a) ||
               (!bRcx && Contains({9, 17, 18, 19, 77, 78, 79, 80, 87, 88, 92, 97, 104}, a))) {
        strText = TrueFalseText(v);
    } else if (Contains({4, 15, 30, 33, 41, 53, 65, 66, 67, 68, 72, 73, 76, 84, 94}, a) ||
               (bRcx && Contains({17, 61, 71, 74, 75, 77, 78, 79}, a)) ||
               (!bRcx && Contains({24, 85, 86, 89, 90, 91, 95, 96, 98, 101}, a))) {
        strText = UnsignedShortText(v);
    } else if (a == 16 || a == 54) {
        // On the RCX only the low 16 bits of the time count, so -1 is read as 65535 ms. Elsewhere
        // all 32 bits are used.
        FormatElapsedMsec(bRcx ? static_cast<uint32_t>(v & 0xFFFF) : static_cast<uint32_t>(v), strText);
    } else if (a == 21) {
        static const char* const kFormats[] = {"HH:MM", "MM:SS", "M.SS.S"};
        // Returning false here leaves the caller's default number in place for a format that has
        // no name.
        if (v < 0 || v > 2) {
            return false;
        }
        strText = kFormats[v];
    } else if (Contains({37, 38, 39}, a)) {
        // Zero is written without the hexadecimal prefix, as in the default text of
        // FormatValueByDisplayType.
        strText = v == 0 ? "0" : FormatText("0x%01X", static_cast<unsigned>(v));
    } else if (a == 62) {
        // The version is held as one number with two decimal digits: 905 gives "9.05".
        strText = FormatText("%d.%02d", static_cast<int>(v / 100), static_cast<int>(v % 100));
    } else if (a == 82) {
        strText = GetSynchModeName(v);
    } else if (bRcx && a == 7) {
        // Zero stands for half a millisecond here, which a whole number of milliseconds could not
        // express.
        strText = v == 0 ? "0.5 mSec" : FormatText("%d mSec", static_cast<int>(v));
    } else if (bRcx && a == 9) {
        strText = v == 0 ? "disabled" : FormatText("%d x 100 mSec", static_cast<int>(v));
    } else if (!bRcx && (a == 57 || a == 58)) {
        strText = PercentText(v);
    } else if (!bRcx && a == 61) {
        strText = DecimalText(v);
    } else if (!bRcx && a == 70) {
        // The value counts tenths, so 1234 gives "123.4K".
        strText = FormatText("%d.%01dK", static_cast<int>(v / 10), static_cast<int>(v % 10));
    } else if (!bRcx && a == 74) {
        static const char* const kButtons[] = {"Exit", "Right", "Left", "Enter"};
        strText = v >= 0 && v <= 3 ? kButtons[v] : "None";
    } else {
        return false;
    }
    return true;
}

} // namespace

// Here d is the display type, numbered like the operand source types, a is the number of the item
// shown and v its value. Cases that find no special text return the default built first, so the
// hexadecimal setting reaches them too.
std::string FormatValueByDisplayType(int d, int32_t a, int32_t v) {
    const unsigned u = static_cast<unsigned>(v);
    std::string strText;
    const bool bHex = CompileOptions().HexadecimalVariableDisplay != 0;
    // Zero stays "0" even in hexadecimal. Two digits are the minimum for character types and for
    // values with bits 8 to 15 clear, and four for the rest: 5 gives "0x05" and 0x1234 gives
    // "0x1234".
    if (bHex && v != 0) {
        strText = (d == 45 || d == 52 || !(u & 0xFF00u)) ? FormatText("0x%02X", u) : FormatText("0x%04X", u);
    } else {
        strText = std::to_string(v);
    }
    switch (d) {
    case 1:
        // The three timer types differ in their tick: 100 ms here, 1 ms for 22 and 10 ms for 26.
        // So 15 gives "0:01.500" here. Widening before the multiplication keeps a large count from
        // overflowing 32 bits.
        return TimeText(static_cast<int64_t>(v) * 100);
    case 22:
        return TimeText(v);
    case 26:
        return TimeText(static_cast<int64_t>(v) * 10);
    case 7:
        // For an indirect item, a holds the real display type in its high byte and the item's
        // number in the low one: 0x1803 means type 24, parameter 3. The number passed on is below
        // 256, so a second 7 would lead to type 0 and the recursion ends.
        return FormatValueByDisplayType(a / 256, a & 255, v);
    case 10:
        return GetTypeIdentifier(g_SensorTypeTable, v);
    case 11: {
        static const char* const kModes[] = {"modeRaw",          "modeBoolean",    "modeEdgeCount",
                                             "modePulseCount",   "modePercentage", "modeTemperatureC",
                                             "modeTemperatureF", "modeRotation"};
        // The mode is a multiple of 32, so 64 gives index 2, "modeEdgeCount". A value with any of
        // its low five bits set, or above 224, keeps the default number.
        if (v >= 0 && v % 32 == 0 && v / 32 < 8) {
            return kModes[v / 32];
        }
        return strText;
    }
    case 18: {
        static const char* const kEvents[] = {
            "Pressed",     "Released",         "Period",   "Transition",  "VrtMtrChg", "VrtMtrPwr",
            "VrtSnsrDefn", "ExceedChangerate", "EnterLow", "EnterNormal", "EnterHigh", "Click",
            "DoubleClick", "IRidle",           "Mailbox",  "Bad15",       "Reset"};
        // The range check must follow the length of the list: 17 names, for values 0 to 16.
        return v >= 0 && v <= 16 ? kEvents[v] : strText;
    }
    case 19: {
        static const char* const kSources[] = {
            "Sensor1", "Sensor2",  "Sensor3",   "Timer1",     "Timer2",     "Timer3",       "Timer4",
            "Message", "Counter1", "Counter2",  "Counter3",   "User0",      "User1",        "User2",
            "User3",   "User4",    "VirtMotor", "VirtSensor", "WaitForMsg", "InfraredState"};
        return v >= 0 && v <= 19 ? kSources[v] : strText;
    }
    case 25: {
        // Only five states have a text; any other value keeps the number.
        static const char* const kStates[] = {"low", "norm", "high", "unknown", ""};
        return v >= 0 && v <= 4 ? kStates[v] : strText;
    }
    case 24:
        if (a >= 0 && a < 105) {
            // The result can be ignored, because the call leaves strText alone when it returns
            // false and the default number then stands.
            SystemParameterValueText(a, v, strText);
        }
        return strText;
    case 35:
    case 57:
        return IsRcx() ? strText : TrueFalseText(v);
    case 38:
        return IsRcx() ? strText : UnsignedShortText(v);
    case 45:
    case 52: {
        // Zero gets its own text because a zero character would end the formatted string early.
        if (v == 0) {
            return FormatText("%d ('%s')", 0, "NULL");
        }
        // Only the low byte is shown, as a signed number in decimal: 200 reads as -56, while 65
        // gives "65 ('A')".
        const signed char c = static_cast<signed char>(v & 0xFF);
        if (bHex) {
            // The step through unsigned char stops the sign from spreading: -56 prints as 0xC8,
            // not as 0xFFFFFFC8.
            return FormatText("0x%02X ('%c')", static_cast<unsigned>(static_cast<unsigned char>(c)), c);
        }
        return FormatText("%d ('%c')", c, c);
    }
    case 51:
        // Made again from the value so that it stays decimal when the hexadecimal display is on.
        return std::to_string(v);
    case 61:
        // Shown in hexadecimal whatever the display setting, with at least four digits, so even
        // zero reads "0x0000".
        return FormatText("0x%04X", u);
    default:
        return strText;
    }
}
