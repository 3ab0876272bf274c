// Every key: its row in the key table (section, type, default) against the list below, written
// from the key list of the settings, and its member after a start-up over an empty store.
#include "core/settings_keys.h"
#include "settings_test_support.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

// Section|Key|type|default, in the order of the walk; keys outside the walk at the end.
const char kExpectedKeys[] = R"(Bluetooth|NXTConnectionHistory|string|
Settings|PlatformType|int|31
Settings|FeatureType|int|9
ApplicationLook|ShowAppLookAtStartup|bool|1
ApplicationLook|OneNoteTabs|bool|1
ApplicationLook|DockTabColors|bool|0
ApplicationLook|RoundedTabs|bool|0
ApplicationLook|CustomTooltips|bool|1
ApplicationLook|ApplicationLook|int|3
ApplicationLook|AppStyle|int|0
ApplicationLook|ActiveTabCloseButton|bool|0
Debug|PollingDelay|int|50
Debug|PollingDuration|int|20
Debug|AutostartContinuousPolling|bool|1
Debug|DisablePgmCounterAutoScroll|bool|1
Debug|AutoDisplayMessageLog|bool|0
Debug|HexadecimalVariableDisplay|bool|0
Internal|AllDebuggingCommands|bool|0
Internal|AlwaysAudit|bool|0
Internal|traceScanner|bool|0
Internal|TracePreprocessorOperation|bool|0
Internal|bTraceRegisterAllocation|bool|0
Internal|splashScreenDisplayTime|int|5
Internal|bTraceTowerMessages|int|0
Settings|PreferencesSheetIndex|int|0
Settings|ProgramSheetIndex|int|0
Settings|ConfigWizardSheetIndex|int|0
Settings|MoreLessDevices|bool|0
Settings|MoreLessServoController|bool|0
Editor|WarnVEXOptimizedDgltSensors|once|1
Settings|sWarnControllerStationInteractions|bool|1
Settings|WarnSpare1|bool|1
Settings|WarnSpare2|bool|1
Settings|WarnSpare3|bool|1
Communications|RCXCommPort|string|
Communications|VEXCommPort|string|
Communications|FRCCommPort|string|
Communications|ArduinoCommPort|string|
Communications|TessnakCommPort|string|
Communications|GenericCommPort|string|
Communications|BaudRate|int|0
Communications|ParityType|int|2
Communications|LongRange|bool|0
Communications|AutoInsertPreambleForRobustness|bool|0
Communications|USBTransmitRange|int|0
Communications|PreambleSize|int|3
Communications|InterCharTimeout|int|15
Communications|USBFirstCharTimeout|int|0
Communications|USBInterCharTimeout|int|0
Communications|USBWriteTimeout|int|1000
Settings|PowerDown|int|-1
Settings|DefaultSoundVolume|int|2
Settings|SuperUser|bool|0
Settings|ViewWatchType|int|0
Settings|UseAdvancedMenus|int|0
Communications|IncludeBluetooth|bool|0
Communications|BTSearchTime|int|15
Communications|MinimzeBluetoothACKs|bool|1
Communications|OptimizeBTPerformance|bool|0
Communications|BTtreamSwitchDelay|int|100
Communications|FastMessaging|bool|1
Communications|FastDownloading|int|0
Communications|sBlipPing|int|1
Communications|NxtMsgSize|int|10
Communications|FirstCommunication|bool|1
Communications|CheckAnyUSBConnection|bool|1
Communications|UseLastSelectedNxt|int|1
Communications|NxtLinkSelection|int|1
Communications|BluetoothPairingPasskey|string|8063
Communications|sUsbCxrFrequency|int|38
RCXBrickOptions|MaxOpcodesPerTimeslice|int|255
RCXBrickOptions|MotorDirectionTransitionDelay|int|60
RCXBrickOptions|LCDRefreshRate100Msec|int|1
RCXBrickOptions|DefaultTaskStackSize|int|30
RCXBrickOptions|ShutdownVoltage|int|6300
RCXBrickOptions|SensorDelayCycles|int|2
RCXBrickOptions|SensorRefreshRate|int|3
RCXBrickOptions|SensorStartupDelay|int|5
RCXBrickOptions|NoPowerDownOnACAdaptor|bool|1
RCXBrickOptions|PFMotors|bool|0
RCXBrickOptions|FloatConversionException|int|1
RCXBrickOptions|Robolab|bool|0
RCXBrickOptions|SkipFirmwareVersionIntegrity|bool|0
RCXBrickOptions||bool|0
RCXBrickOptions|FloatDuringInactiveMotorPwmRcx|bool|0
RCXBrickOptions|FloatDuringInactiveMotorPwmNxt|bool|0
FTCOptions|MaximumI2CRetries|int|3
FTCOptions|LowVoltageBatteryCountLimits|int|6
FTCOptions|I2CCheckAllACKs|bool|1
FTCOptions|UseFTCPrototypeHardware|bool|1
FTCOptions|ResetServoControllerOnProgramExit|bool|1
FTCOptions|UseFTCFastI2CMessaging|bool|1
FTCOptions|FtcServoUpdateInterval|int|-1
FTCOptions|FtcServoShutdownVoltage|int|7000
FTCOptions|CompetitionMailbox|int|0
FTCOptions|ControlJoystick[0]|int|0
FTCOptions|ControlJoystick[1]|int|1
FTCOptions|FtcMaxDaisyChainCtrllrs|int|4
FTCOptions|MaxMotorCtrllrs|int|4
FTCOptions|MaxServoCtrllrs|int|3
FTCOptions|MaxTouchMUXes|int|3
FTCOptions|TeleopConfigFile|string|FTCConfig.txt
Compiler|ProgramNumber|int|0
Compiler|EliminateNoops|bool|1
Compiler|EliminateComments|bool|1
Compiler|EliminateDeadCode|bool|1
Compiler|EliminateUnnecessaryArithmetic|bool|0
Compiler|CreateExecutableFileOnPC|bool|0
Compiler|OptimizeJumps|bool|0
Compiler|ReorderCode|bool|0
Compiler|EliminateJumps|bool|0
Compiler|CollapseTrinaryExpressions|bool|1
Compiler|RunTimeArrayBoundsCheck|bool|1
Compiler|NumericsAllowUnderscoresForReadability|bool|1
Compiler|ClearAllVariablesBeforeStartingProgram|bool|1
Compiler|SpareOption|bool|1
Compiler|IgnoreUnimplementedKeywords|bool|1
Compiler|SingleTypedefConversionError|bool|1
Compiler|IgnoreUnrefencedVariablesInIncludeFiles|bool|1
Compiler|CreateWarningMessageForUnreferencedMainFileStruct|bool|1
Compiler|CreateWarningMessageForUnReferencedUserVariables|bool|1
Compiler|TreatTokenSubstitutionsAsErrors|bool|0
Compiler|TreatOutOfRangeConstantInitializationsAsWarning|bool|1
Compiler|AutoConversionInfo|bool|1
Compiler|SpareWarningOption|bool|1
Compiler|AllowRoundBracesForIntrinsicVariables|bool|1
Compiler|downloadCode|bool|0
Compiler|debuggerAfterDownload|bool|1
Compiler|SortSymbolsNoCase|bool|1
Compiler|UseSymbolsNoCase|bool|1
Compiler|AllowMacroRedefinition|bool|0
Compiler|CreateMotorSetupProlog|bool|1
Compiler|CreateStopAllTasksMainEpilog|bool|1
Compiler|IncrementalDownload|bool|1
Compiler|ShowCompileStatistics|bool|0
Compiler|CreateRunTimeFloatExceptions|bool|1
Settings|AutoSaveServoSettings|bool|1
Editor|NumbOfRecentFiles|int|6
Settings|ShowCommandRestriction|bool|1
Settings|ShowSystemIncludesInMenu|bool|0
Settings|EnableSuperUserMenuLevel|bool|0
Settings|ShowSplashScreenOnStartup|bool|1
Settings|OpenLastProjectOnStartup|bool|0
Compiler|LastProject|string|
Compiler|UseRCXInstructionSet|int|0
Settings|ViewIncludeFiles|bool|0
Compiler|IncludeSystemDefinitions|bool|1
Settings|VexMasterVersion|int|9
Settings|FailedToSuccessfullyExitIDE|bool|0
Settings|ApplicationLook|int|277
Editor|CodeCompletion|bool|1
Editor|MoveFilesToRecycleBin|bool|1
Editor|BuiltInVariablesSingleExpand|bool|0
Editor|BuiltInVariablesHelp|bool|0
Editor|AddSemicolonsToBuiltInVariables|bool|1
Editor|WhatsNewFileModifiedDate|int|0
Editor|ShowMoreRecentWhatsNewMessage|bool|1
Settings|InformOnFirmwareDownload|bool|1
Editor|ShowTooltipVsHelpWindowPrompt|bool|1
Editor|SmartIndenting|bool|1
Editor|SourceLineNumbersInMargin|bool|1
Editor|MaxItemsInAutoCompleteList|int|30
Editor|MatchCurlyBraces|bool|1
Editor|DontIndentPreprocessor|bool|1
Editor|KeywordColoring|bool|1
Editor|UseSpacesForTabs|bool|1
Editor|AutoSave|bool|1
Editor|TabStops|int|2
Editor|BuiltInVariablesWidth|int|120
Editor|FontName|string|Courier New
Editor|FontSize|int|10
Editor|normalText|int|0x000000
Editor|Comments|int|0x008000
Editor|Numbers|int|0x2100A5
Editor|Operators|int|0x0000FF
Editor|Keywords|int|0xFF0000
Editor|Intrinsics|int|0xCC3333
Editor|Rreprocessor|int|0xCC3333
Editor|Assembly|int|0x007BFF
SymbolTable|ViewIncludeSymbols|int|1
SymbolTable|viewIntrinsicSymbols|bool|0
SymbolTable|MaximumCharsPerLine|int|110
Settings|UseVEXFileSystem|bool|0
Editor|AllowLegacyRCXSensors|bool|0
Editor|AllowHiTechnicSensors|bool|0
Editor|AllowMindSensorsSensors|bool|0
Editor|AllowUserCustomSensors|bool|0
Editor|ServoMotorController|text|0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
Settings|LastInstalledIDEVersion|int|0
Settings|LastInstalledFirmwareVersion|int|0
Settings|WarnVersionOncePerSession|once|1
Settings|WarnVVexMasterVersionOncePerSession|once|1
Settings|WarnVEXFileSystem|bool|1
Settings|SetUseDefaultNXTPassword|bool|0
)";

struct Expected {
    std::string strSection, strKey, strType, strDefault;
};

std::vector<Expected> ExpectedKeys() {
    std::vector<Expected> rows;
    std::istringstream in(kExpectedKeys);
    std::string line;
    while (std::getline(in, line)) {
        Expected e;
        std::istringstream fields(line);
        std::getline(fields, e.strSection, '|');
        std::getline(fields, e.strKey, '|');
        std::getline(fields, e.strType, '|');
        std::getline(fields, e.strDefault);
        rows.push_back(e);
    }
    return rows;
}

const char* TypeName(EKeyType e) {
    switch (e) {
    case EKeyType::Int:
        return "int";
    case EKeyType::Bool:
        return "bool";
    case EKeyType::String:
        return "string";
    case EKeyType::Once:
        return "once";
    case EKeyType::Text:
        return "text";
    }
    return "?";
}

bool IsNumberType(const std::string& s) {
    return s == "int" || s == "bool" || s == "once";
}

// The member after start-up, as text.
std::string MemberText(const SettingsKey& key) {
    if (std::string(key.pszKey) == "NXTConnectionHistory")
        return g_nxtConnectionHistory.astrEntries[0];
    switch (key.eType) {
    case EKeyType::String:
        return *key.pfnString(theSettings);
    case EKeyType::Text:
        return FormatServoMotorController(key.pfnInt(theSettings));
    default:
        return std::to_string(*key.pfnInt(theSettings));
    }
}

class SettingsKeysTest : public SettingsFixture {};

TEST_F(SettingsKeysTest, TheTableHoldsEveryKeyInWalkOrderWithItsSectionTypeAndDefault) {
    std::vector<Expected> expected = ExpectedKeys();
    ASSERT_EQ(expected.size(), g_nSettingsKeys);
    for (size_t i = 0; i < g_nSettingsKeys; ++i) {
        const SettingsKey& key = g_aSettingsKeys[i];
        const Expected& e = expected[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + e.strSection + "/" + e.strKey);
        EXPECT_EQ(e.strSection, key.pszSection);
        EXPECT_EQ(e.strKey, key.pszKey);
        EXPECT_EQ(e.strType, TypeName(key.eType));
        if (IsNumberType(e.strType))
            EXPECT_EQ(int32_t(std::strtol(e.strDefault.c_str(), nullptr, 0)), SettingsKeyDefault(key));
        else
            EXPECT_EQ(e.strDefault, key.pszDefault ? key.pszDefault : "");
        EXPECT_EQ(&key, FindSettingsKey(e.strSection, e.strKey)) << "section and key name one row only";
    }
}

TEST_F(SettingsKeysTest, StartUpOverAnEmptyStoreGivesEveryDefault) {
    UseIni("");
    StartUp();
    // Members that start-up leaves other than the key's default, and why.
    const std::map<std::string, std::string> kAfterStartUp = {
        {"Settings/PlatformType", "1"},      // 31 (not chosen) acts as NXT
        {"Settings/WarnVEXFileSystem", "0"}, // never loaded; only reset by the one-time warnings
    };
    for (const Expected& e : ExpectedKeys()) {
        SCOPED_TRACE(e.strSection + "/" + e.strKey);
        const SettingsKey* pKey = FindSettingsKey(e.strSection, e.strKey);
        ASSERT_NE(nullptr, pKey);
        std::string strWant = e.strDefault;
        if (IsNumberType(e.strType))
            strWant = std::to_string(int32_t(std::strtol(e.strDefault.c_str(), nullptr, 0)));
        auto it = kAfterStartUp.find(e.strSection + "/" + e.strKey);
        if (it != kAfterStartUp.end())
            strWant = it->second;
        EXPECT_EQ(strWant, MemberText(*pKey));
    }
    EXPECT_EQ(0, theSettings.nOptimizationLevel) << "the default switches are the Debug preset";
    EXPECT_EQ(0, theSettings.UseAdvancedMenus);
}

TEST_F(SettingsKeysTest, ColourDefaultsComeFromTheRegisteredPalette) {
    g_settingsHooks.pfnPaletteColor = [](int nEntry) -> int32_t { return 0x100000 + nEntry; };
    static int s_nRebuilds;
    s_nRebuilds = 0;
    g_settingsHooks.pfnRebuildPalette = [] { ++s_nRebuilds; };
    UseIni("");
    StartUp();
    EXPECT_EQ(1, s_nRebuilds);
    EXPECT_EQ(0x100000 - 1, theSettings.normalText);
    EXPECT_EQ(0x100000 + 26, theSettings.Comments);
    EXPECT_EQ(0x100000 + 29, theSettings.Rreprocessor);
    EXPECT_EQ(0x100000 + 34, theSettings.Assembly);
}

TEST_F(SettingsKeysTest, SavingEveryDefaultLeavesNoKeyInTheStore) {
    UseIni("");
    StartUp();
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    // What a first start leaves: the version it upgraded to and the platform it runs on.
    EXPECT_EQ("[Settings]\nLastInstalledIDEVersion=798\nPlatformType=1\n", IniText());
}

} // namespace
