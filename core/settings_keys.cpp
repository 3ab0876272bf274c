// The settings keys, one row per key, in the order of the settings walk. Columns: section, key,
// type, default, member, load rule, how the walk treats the row, what follows the row.
// Sections of the walk in order: Bluetooth (history), Settings (platform, features),
// ApplicationLook, Debug, Internal, Settings (sheets and panels), Communications (ports and
// link), Settings (robot and menus), Communications (NXT and Bluetooth), RCXBrickOptions,
// FTCOptions, Compiler, Settings and Editor (start-up and editor), SymbolTable and the sensor
// families, ServoMotorController. Keys outside the walk close the table.
#include "core/settings_keys.h"

#include "core/link_services.h"
#include "core/platform_model.h"
#include "core/shell_services.h"
#include "core/text_line.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

using K = SettingsKey;
using T = EKeyType;
using R = EKeyRule;
using W = EKeyWalk;
using A = EKeyAfter;

// A captureless lambda becomes a plain function pointer, so a row can hold it with no object
// behind it. It returns the member's address inside whichever settings record is passed in. Unlike
// a pointer to member, it can also name one array element, as the rows for ControlJoystick[0] and
// ControlJoystick[1] need.
#define NUM(m) [](CVeltraSettingsData& s) -> int32_t* { return &s.m; }
#define STR(m) [](CVeltraSettingsData& s) -> std::string* { return &s.m; }

// Builds a number row. The optional rule and follow-up come last, so a row that needs only a
// follow-up must still spell out R::None, as TabStops does. R::Copy has no branch of its own in
// SerializeKeyBody; such a row takes the same path there as R::None.
constexpr K Int(const char* sec, const char* key, int32_t def, int32_t* (*m)(CVeltraSettingsData&),
                R rule = R::None, A after = A::None) {
    // The values are positional: section, key, type, numeric default, text default, number
    // accessor, string accessor, rule, walk, handler, follow-up. Reordering the fields of
    // SettingsKey means changing these builders and the rows written out in braces together.
    return {sec, key, T::Int, def, nullptr, m, nullptr, rule, W::Walk, nullptr, after};
}
// The optional last argument is the walk treatment, not a load rule as in Int. That lets a flag be
// marked ByHandler or Outside.
constexpr K Bool(const char* sec, const char* key, int32_t def, int32_t* (*m)(CVeltraSettingsData&),
                 W walk = W::Walk) {
    return {sec, key, T::Bool, def, nullptr, m, nullptr, R::None, walk, nullptr, A::None};
}
// The default 1 is kept for callers of SettingsKeyDefault. SerializeKeyBody does not pass it on,
// because SerializeOncePerSessionFlag takes no default.
constexpr K Once(const char* sec, const char* key, int32_t* (*m)(CVeltraSettingsData&), W walk = W::Walk) {
    return {sec, key, T::Once, 1, nullptr, m, nullptr, R::None, walk, nullptr, A::None};
}
// The default text goes into pszDefault and the numeric default stays 0, so SettingsKeyDefault
// says nothing useful about a string row.
constexpr K Str(const char* sec, const char* key, const char* def, std::string* (*m)(CVeltraSettingsData&),
                A after = A::None) {
    return {sec, key, T::String, 0, def, nullptr, m, R::None, W::Walk, nullptr, after};
}
// For a colour row nDefault holds a palette entry number, not a colour. SettingsKeyDefault turns
// it into a COLORREF when the row is used, so a palette registered after start-up is still
// followed. Comments carries 26, which becomes 0x008000 under the fixed palette.
constexpr K Colour(const char* key, int32_t nPaletteEntry, int32_t* (*m)(CVeltraSettingsData&)) {
    return {"Editor", key, T::Int, nPaletteEntry, nullptr, m, nullptr, R::Colour, W::Walk, nullptr, A::None};
}

// Fits the history serializer to the handler signature. The settings argument is ignored because
// the connection history is not passed through the settings record.
void HandleHistory(CVeltraSettings&, int op) {
    SerializeNxtConnectionHistory(op);
}
// Stands behind the ShowAppLookAtStartup row, the only ApplicationLook row marked Handler. The
// section's other rows are marked ByHandler, so that a walk does not process them a second time.
void HandleAppLook(CVeltraSettings& s, int op) {
    SerializeAppLookSettings(s, op);
}

// The member name is also turned into the key text, so the two cannot drift apart, and renaming a
// member here renames its stored key. Rows whose key differs from the member, such as
// ApplicationLook with AppLookIndex, are written out without the shorthand. The ## drops the comma
// when no optional argument is given.
#define I(sec, name, def, ...) Int(sec, #name, def, NUM(name), ##__VA_ARGS__)
#define B(sec, name, def, ...) Bool(sec, #name, def, NUM(name), ##__VA_ARGS__)
#define S(sec, name, def, ...) Str(sec, #name, def, STR(name), ##__VA_ARGS__)

// Must stay identical to what FormatServoMotorController produces for sixteen zeros, including the
// final comma. A save compares texts, so with any difference an all-zero array would no longer
// count as the default and its key would not be deleted.
const char kServoDefault[] = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,";

} // namespace

// clang-format off
const SettingsKey g_aSettingsKeys[] = {
    // Handled by their own serializers, first in the walk.
    {"Bluetooth", "NXTConnectionHistory", T::String, 0, "", nullptr, nullptr, R::None, W::Handler, HandleHistory, A::None},
    {"Settings", "PlatformType", T::Int, 31, nullptr, NUM(PlatformType), nullptr, R::Copy, W::Handler, SerializePlatformType, A::None},
    {"Settings", "FeatureType", T::Int, 9, nullptr, NUM(FeatureType), nullptr, R::Copy, W::Handler, SerializeFeatureType, A::None},
    {"ApplicationLook", "ShowAppLookAtStartup", T::Bool, 1, nullptr, NUM(ShowAppLookAtStartup), nullptr, R::None, W::Handler, HandleAppLook, A::None},
    B("ApplicationLook", OneNoteTabs, 1, W::ByHandler),
    B("ApplicationLook", DockTabColors, 0, W::ByHandler),
    B("ApplicationLook", RoundedTabs, 0, W::ByHandler),
    B("ApplicationLook", CustomTooltips, 1, W::ByHandler),
    {"ApplicationLook", "ApplicationLook", T::Int, 3, nullptr, NUM(AppLookIndex), nullptr, R::None, W::ByHandler, nullptr, A::None},
    {"ApplicationLook", "AppStyle", T::Int, 0, nullptr, NUM(AppStyle), nullptr, R::None, W::ByHandler, nullptr, A::None},
    B("ApplicationLook", ActiveTabCloseButton, 0, W::ByHandler),
    // Debug
    I("Debug", PollingDelay, 50),
    I("Debug", PollingDuration, 20),
    B("Debug", AutostartContinuousPolling, 1),
    B("Debug", DisablePgmCounterAutoScroll, 1),
    B("Debug", AutoDisplayMessageLog, 0),
    B("Debug", HexadecimalVariableDisplay, 0),
    // Internal
    B("Internal", AllDebuggingCommands, 0),
    B("Internal", AlwaysAudit, 0),
    B("Internal", traceScanner, 0),
    B("Internal", TracePreprocessorOperation, 0),
    B("Internal", bTraceRegisterAllocation, 0),
    I("Internal", splashScreenDisplayTime, 5),
    I("Internal", bTraceTowerMessages, 0, R::TraceLevel),
    // Settings: sheets and panels
    I("Settings", PreferencesSheetIndex, 0),
    I("Settings", ProgramSheetIndex, 0),
    I("Settings", ConfigWizardSheetIndex, 0),
    B("Settings", MoreLessDevices, 0),
    B("Settings", MoreLessServoController, 0),
    Once("Editor", "WarnVEXOptimizedDgltSensors", NUM(WarnVEXOptimizedDgltSensors)),
    B("Settings", sWarnControllerStationInteractions, 1),
    B("Settings", WarnSpare1, 1),
    B("Settings", WarnSpare2, 1),
    B("Settings", WarnSpare3, 1),
    // Communications: ports and link
    S("Communications", RCXCommPort, ""),
    S("Communications", VEXCommPort, ""),
    S("Communications", FRCCommPort, ""),
    S("Communications", ArduinoCommPort, ""),
    S("Communications", TessnakCommPort, ""),
    S("Communications", GenericCommPort, ""),
    I("Communications", BaudRate, 0, R::BaudIndex),
    I("Communications", ParityType, 2, R::Copy),
    B("Communications", LongRange, 0),
    B("Communications", AutoInsertPreambleForRobustness, 0),
    I("Communications", USBTransmitRange, 0),
    I("Communications", PreambleSize, 3),
    I("Communications", InterCharTimeout, 15),
    I("Communications", USBFirstCharTimeout, 0),
    I("Communications", USBInterCharTimeout, 0),
    I("Communications", USBWriteTimeout, 1000),
    // Settings: robot and menus
    I("Settings", PowerDown, -1),
    I("Settings", DefaultSoundVolume, 2),
    B("Settings", SuperUser, 0),
    I("Settings", ViewWatchType, 0, R::Copy),
    I("Settings", UseAdvancedMenus, 0, R::MenuLevel),
    // Communications: NXT and Bluetooth
    B("Communications", IncludeBluetooth, 0),
    I("Communications", BTSearchTime, 15),
    B("Communications", MinimzeBluetoothACKs, 1),
    B("Communications", OptimizeBTPerformance, 0),
    I("Communications", BTtreamSwitchDelay, 100),
    B("Communications", FastMessaging, 1),
    I("Communications", FastDownloading, 0, R::Copy),
    I("Communications", sBlipPing, 1),
    I("Communications", NxtMsgSize, 10),
    B("Communications", FirstCommunication, 1),
    B("Communications", CheckAnyUSBConnection, 1),
    I("Communications", UseLastSelectedNxt, 1, R::Copy), // 0..2: an integer, so choice 2 is kept
    I("Communications", NxtLinkSelection, 1, R::Copy),
    S("Communications", BluetoothPairingPasskey, "8063"),
    I("Communications", sUsbCxrFrequency, 38),
    // RCXBrickOptions
    I("RCXBrickOptions", MaxOpcodesPerTimeslice, 255),
    I("RCXBrickOptions", MotorDirectionTransitionDelay, 60),
    I("RCXBrickOptions", LCDRefreshRate100Msec, 1),
    I("RCXBrickOptions", DefaultTaskStackSize, 30),
    I("RCXBrickOptions", ShutdownVoltage, 6300),
    I("RCXBrickOptions", SensorDelayCycles, 2),
    I("RCXBrickOptions", SensorRefreshRate, 3),
    I("RCXBrickOptions", SensorStartupDelay, 5),
    B("RCXBrickOptions", NoPowerDownOnACAdaptor, 1),
    B("RCXBrickOptions", PFMotors, 0),
    I("RCXBrickOptions", FloatConversionException, 1),
    B("RCXBrickOptions", Robolab, 0),
    B("RCXBrickOptions", SkipFirmwareVersionIntegrity, 0),
    Bool("RCXBrickOptions", "", 0, NUM(EmptyKeyOption)),
    B("RCXBrickOptions", FloatDuringInactiveMotorPwmRcx, 0),
    B("RCXBrickOptions", FloatDuringInactiveMotorPwmNxt, 0),
    // FTCOptions
    I("FTCOptions", MaximumI2CRetries, 3),
    I("FTCOptions", LowVoltageBatteryCountLimits, 6),
    B("FTCOptions", I2CCheckAllACKs, 1),
    B("FTCOptions", UseFTCPrototypeHardware, 1),
    B("FTCOptions", ResetServoControllerOnProgramExit, 1),
    B("FTCOptions", UseFTCFastI2CMessaging, 1),
    I("FTCOptions", FtcServoUpdateInterval, -1),
    I("FTCOptions", FtcServoShutdownVoltage, 7000),
    I("FTCOptions", CompetitionMailbox, 0),
    Int("FTCOptions", "ControlJoystick[0]", 0, NUM(ControlJoystick[0])),
    Int("FTCOptions", "ControlJoystick[1]", 1, NUM(ControlJoystick[1])),
    I("FTCOptions", FtcMaxDaisyChainCtrllrs, 4),
    I("FTCOptions", MaxMotorCtrllrs, 4),
    I("FTCOptions", MaxServoCtrllrs, 3),
    I("FTCOptions", MaxTouchMUXes, 3),
    S("FTCOptions", TeleopConfigFile, "FTCConfig.txt"),
    // Compiler
    I("Compiler", ProgramNumber, 0),
    B("Compiler", EliminateNoops, 1),
    B("Compiler", EliminateComments, 1),
    B("Compiler", EliminateDeadCode, 1),
    B("Compiler", EliminateUnnecessaryArithmetic, 0),
    B("Compiler", CreateExecutableFileOnPC, 0),
    B("Compiler", OptimizeJumps, 0),
    B("Compiler", ReorderCode, 0),
    B("Compiler", EliminateJumps, 0),
    B("Compiler", CollapseTrinaryExpressions, 1),
    B("Compiler", RunTimeArrayBoundsCheck, 1),
    B("Compiler", NumericsAllowUnderscoresForReadability, 1),
    B("Compiler", ClearAllVariablesBeforeStartingProgram, 1),
    B("Compiler", SpareOption, 1),
    B("Compiler", IgnoreUnimplementedKeywords, 1),
    B("Compiler", SingleTypedefConversionError, 1),
    B("Compiler", IgnoreUnrefencedVariablesInIncludeFiles, 1),
    B("Compiler", CreateWarningMessageForUnreferencedMainFileStruct, 1),
    B("Compiler", CreateWarningMessageForUnReferencedUserVariables, 1),
    B("Compiler", TreatTokenSubstitutionsAsErrors, 0),
    B("Compiler", TreatOutOfRangeConstantInitializationsAsWarning, 1),
    B("Compiler", AutoConversionInfo, 1),
    B("Compiler", SpareWarningOption, 1),
    B("Compiler", AllowRoundBracesForIntrinsicVariables, 1),
    B("Compiler", downloadCode, 0),
    B("Compiler", debuggerAfterDownload, 1),
    B("Compiler", SortSymbolsNoCase, 1),
    B("Compiler", UseSymbolsNoCase, 1),
    B("Compiler", AllowMacroRedefinition, 0),
    B("Compiler", CreateMotorSetupProlog, 1),
    B("Compiler", CreateStopAllTasksMainEpilog, 1),
    B("Compiler", IncrementalDownload, 1),
    B("Compiler", ShowCompileStatistics, 0),
    B("Compiler", CreateRunTimeFloatExceptions, 1),
    // Settings and Editor: start-up and editor
    B("Settings", AutoSaveServoSettings, 1),
    I("Editor", NumbOfRecentFiles, 6),
    B("Settings", ShowCommandRestriction, 1),
    B("Settings", ShowSystemIncludesInMenu, 0),
    B("Settings", EnableSuperUserMenuLevel, 0),
    B("Settings", ShowSplashScreenOnStartup, 1),
    B("Settings", OpenLastProjectOnStartup, 0),
    S("Compiler", LastProject, "", A::Flush),
    I("Compiler", UseRCXInstructionSet, 0, R::Copy, A::InstructionSet),
    B("Settings", ViewIncludeFiles, 0),
    B("Compiler", IncludeSystemDefinitions, 1),
    I("Settings", VexMasterVersion, 9),
    B("Settings", FailedToSuccessfullyExitIDE, 0),
    I("Settings", ApplicationLook, 277),
    B("Editor", CodeCompletion, 1),
    B("Editor", MoveFilesToRecycleBin, 1),
    B("Editor", BuiltInVariablesSingleExpand, 0),
    B("Editor", BuiltInVariablesHelp, 0),
    B("Editor", AddSemicolonsToBuiltInVariables, 1),
    I("Editor", WhatsNewFileModifiedDate, 0),
    B("Editor", ShowMoreRecentWhatsNewMessage, 1),
    B("Settings", InformOnFirmwareDownload, 1),
    B("Editor", ShowTooltipVsHelpWindowPrompt, 1),
    B("Editor", SmartIndenting, 1),
    B("Editor", SourceLineNumbersInMargin, 1),
    I("Editor", MaxItemsInAutoCompleteList, 30),
    B("Editor", MatchCurlyBraces, 1),
    B("Editor", DontIndentPreprocessor, 1),
    B("Editor", KeywordColoring, 1),
    B("Editor", UseSpacesForTabs, 1),
    B("Editor", AutoSave, 1),
    I("Editor", TabStops, 2, R::None, A::TabStops),
    I("Editor", BuiltInVariablesWidth, 120),
    S("Editor", FontName, "Courier New"),
    I("Editor", FontSize, 10),
    Colour("normalText", -1, NUM(normalText)),
    Colour("Comments", 26, NUM(Comments)),
    Colour("Numbers", 22, NUM(Numbers)),
    Colour("Operators", 20, NUM(Operators)),
    Colour("Keywords", 27, NUM(Keywords)),
    Colour("Intrinsics", 29, NUM(Intrinsics)),
    Colour("Rreprocessor", 29, NUM(Rreprocessor)),
    Colour("Assembly", 34, NUM(Assembly)),
    // SymbolTable, sensor families and controllers
    I("SymbolTable", ViewIncludeSymbols, 1, R::Copy),
    B("SymbolTable", viewIntrinsicSymbols, 0),
    I("SymbolTable", MaximumCharsPerLine, 110),
    B("Settings", UseVEXFileSystem, 0),
    B("Editor", AllowLegacyRCXSensors, 0),
    B("Editor", AllowHiTechnicSensors, 0),
    B("Editor", AllowMindSensorsSensors, 0),
    B("Editor", AllowUserCustomSensors, 0),
    {"Editor", "ServoMotorController", T::Text, 0, kServoDefault, NUM(ServoMotorController[0]), nullptr, R::None, W::Walk, nullptr, A::None},
    // Outside the walk: each has its own serializer.
    {"Settings", "LastInstalledIDEVersion", T::Int, 0, nullptr, NUM(LastInstalledIDEVersion), nullptr, R::None, W::Outside, nullptr, A::None},
    {"Settings", "LastInstalledFirmwareVersion", T::Int, 0, nullptr, NUM(LastInstalledFirmwareVersion), nullptr, R::None, W::Outside, nullptr, A::None},
    Once("Settings", "WarnVersionOncePerSession", NUM(WarnVersionOncePerSession), W::Outside),
    Once("Settings", "WarnVVexMasterVersionOncePerSession", NUM(WarnVVexMasterVersionOncePerSession), W::Outside),
    B("Settings", WarnVEXFileSystem, 1, W::Outside),
    B("Settings", SetUseDefaultNXTPassword, 0, W::Outside),
};
// clang-format on
// The table's shorthands end with it: a source compiled in the same batch keeps its own I, B and S.
#undef I
#undef B
#undef S
#undef NUM
#undef STR
// Taken from the array itself, so a new row is picked up by the loops below without a count to
// maintain.
const size_t g_nSettingsKeys = sizeof g_aSettingsKeys / sizeof g_aSettingsKeys[0];

// Linear search with exact, case-sensitive comparison. Both names are needed because a key can
// occur in two sections: ApplicationLook exists under Settings with default 277 and under
// ApplicationLook with default 3. The result points into the constant table and must not be freed.
const SettingsKey* FindSettingsKey(const std::string& strSection, const std::string& strKey) {
    for (size_t i = 0; i < g_nSettingsKeys; ++i)
        if (strSection == g_aSettingsKeys[i].pszSection && strKey == g_aSettingsKeys[i].pszKey)
            return &g_aSettingsKeys[i];
    // An unknown pair gives null, so callers must test the result before using it.
    return nullptr;
}

// Gives the numeric default only. TabStops returns its 2 unchanged, while a Colour row is looked
// up in the current palette and can therefore change between calls. For String and Text rows the
// default is in pszDefault.
int32_t SettingsKeyDefault(const SettingsKey& key) {
    return key.eRule == EKeyRule::Colour ? SettingsPaletteColor(key.nDefault) : key.nDefault;
}

// The caller must supply sixteen readable values. Every number is followed by a comma, the last
// one too: 1, 2 and then zeros gives "1,2,0," and so on, ending in a comma.
// ParseServoMotorController reads this form back to the same values.
std::string FormatServoMotorController(const int32_t anValues[16]) {
    std::string s;
    for (int i = 0; i < 16; ++i)
        s += std::to_string(anValues[i]) + ",";
    return s;
}

// Reads "%d,%d,...": each number after optional blanks, with a sign, then exactly one ','.
// Reading stops at the first mismatch; numbers not read are 0.
void ParseServoMotorController(const std::string& strText, int32_t anValues[16]) {
    // Clearing first lets each early return below simply stop: the slots not reached are already 0
    // and nothing of the array's former content survives.
    for (int i = 0; i < 16; ++i)
        anValues[i] = 0;
    // The text is scanned up to its terminating zero. That character is neither blank, sign, digit
    // nor comma, so each test below stops at it without a length check.
    const char* p = strText.c_str();
    for (int i = 0; i < 16; ++i) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        // Looks past an optional sign with a second pointer, leaving p on the sign so that strtoll
        // still sees it.
        const char* q = p;
        if (*q == '+' || *q == '-')
            ++q;
        // Requires a digit before strtoll is called, which would otherwise report 0 for text that
        // is no number. With "5,-,7," slot 0 becomes 5, the lone minus ends the reading, and the 7
        // is not reached.
        if (*q < '0' || *q > '9')
            return;
        char* pEnd = nullptr;
        long long n = std::strtoll(p, &pEnd, 10);
        // Numbers beyond 32 bits are held at the limits instead of wrapping in the cast:
        // 3000000000 is stored as 2147483647. strtoll itself stops at the long long limits, so
        // longer digit strings end up the same way.
        anValues[i] = int32_t(n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : n);
        p = pEnd;
        // The number is stored before the separator is checked, so a missing comma costs only what
        // follows it. "4,5" yields 4 and 5 and then zeros; "4;5," yields 4 and then zeros.
        if (*p != ',')
            return;
        ++p;
    }
}

namespace {

// Both limits are inclusive and nLow must not exceed nHigh. With 0 and 3, -1 becomes 0 and 7
// becomes 3.
int ClampInt(int n, int nLow, int nHigh) {
    return n < nLow ? nLow : n > nHigh ? nHigh : n;
}

// Processes one row in two steps: the value goes through the accessor for its type, then the row's
// follow-up runs on the finished member. It takes no lock, so callers must hold a
// CSettingsWriteGuard. It does not look at eWalk either; choosing between a row and its handler is
// the caller's job.
void SerializeKeyBody(const SettingsKey& key, CVeltraSettings& settings, int op) {
    switch (key.eType) {
    case EKeyType::Int: {
        int32_t& nMember = *key.pfnInt(settings);
        // Works on a copy so that the member is written once, at the end, with a value that has
        // passed the rule.
        int32_t nCopy = nMember;
        // Bounding before the accessor matters for a save: a trace level of 7 in memory is handed
        // over as 3, so 7 is not written to the store. MenuLevel is bounded only after the call.
        if (key.eRule == EKeyRule::TraceLevel)
            nCopy = ClampInt(nCopy, 0, 3);
        else if (key.eRule == EKeyRule::BaudIndex)
            nCopy = nCopy < 0 ? 0 : BaudIndexIfValid(nCopy, nCopy);
        // The default must come through SettingsKeyDefault. Passing nDefault directly would give a
        // colour row its palette entry number, such as 26, as the colour.
        ProfileInt(op, key.pszSection, key.pszKey, SettingsKeyDefault(key), nCopy);
        // Bounding again matters for a load, since the stored value can be anything: a stored menu
        // level of 5 becomes 2 and a trace level of -1 becomes 0.
        if (key.eRule == EKeyRule::TraceLevel)
            nCopy = ClampInt(nCopy, 0, 3);
        else if (key.eRule == EKeyRule::BaudIndex)
            nCopy = ClampBaudIndex(nCopy);
        else if (key.eRule == EKeyRule::MenuLevel)
            nCopy = ClampInt(nCopy, 0, 2);
        // Written back for every operation, a save included, so a trace level of 7 that was saved
        // as 3 is also 3 in memory afterwards.
        nMember = nCopy;
        break;
    }
    // Flags are handed over in place. The load rules belong to the Int case alone, so a rule set
    // on a flag row would have no effect.
    case EKeyType::Bool:
        ProfileBool(op, key.pszSection, key.pszKey, key.nDefault != 0, *key.pfnInt(settings));
        break;
    case EKeyType::Once:
        SerializeOncePerSessionFlag(op, key.pszSection, key.pszKey, *key.pfnInt(settings));
        break;
    case EKeyType::String:
        ProfileString(op, key.pszSection, key.pszKey, key.pszDefault, *key.pfnString(settings));
        break;
    // The accessor gives the address of element 0, and the formatter and parser go on through the
    // following fifteen. A Text row must therefore point at an array of sixteen numbers.
    case EKeyType::Text: {
        int32_t* pnValues = key.pfnInt(settings);
        // The array is turned into text first because a save needs the current values in stored
        // form. ProfileString changes only this text; the array follows when the text is parsed
        // back.
        std::string strText = FormatServoMotorController(pnValues);
        ProfileString(op, key.pszSection, key.pszKey, key.pszDefault, strText);
        if (op >= 0 && op <= 2)
            ParseServoMotorController(strText, pnValues);
        break;
    }
    }
    // Follow-ups run for every operation, not just a load, and only after the member has its final
    // value. They run while the caller's write guard is held, so a hook called here must not wait
    // for another thread.
    switch (key.eAfter) {
    case EKeyAfter::None:
        break;
    case EKeyAfter::Flush:
        FlushSettingsKey();
        break;
    // Reads the member again rather than a saved copy, so the hook receives the value as it stands
    // after the accessor.
    case EKeyAfter::InstructionSet:
        if (g_settingsHooks.pfnInstructionSetProcessed)
            g_settingsHooks.pfnInstructionSetProcessed(*key.pfnInt(settings));
        break;
    case EKeyAfter::TabStops:
        // Set before the hook is called, because views that measure again in the hook need the new
        // width. It is also set when no hook is registered.
        g_nTabWidth = *key.pfnInt(settings); // every text line measures tabs with it
        if (g_settingsHooks.pfnTabStopsProcessed)
            g_settingsHooks.pfnTabStopsProcessed(*key.pfnInt(settings));
        break;
    }
}

} // namespace

// Processes a single row under the write lock. The guard is re-entrant, so a handler that takes
// its own guard does not block, and work queued with RunAfterSettingsWrite waits until the
// outermost guard ends.
void SerializeSettingsKey(const SettingsKey& key, CVeltraSettings& settings, int op) {
    CSettingsWriteGuard guard;
    // Only Handler rows are diverted. ByHandler and Outside rows are processed like ordinary ones,
    // so a caller that walks the whole table has to leave them out itself.
    if (key.eWalk == EKeyWalk::Handler)
        key.pfnHandler(settings, op);
    else
        SerializeKeyBody(key, settings, op);
}

// Processes a section's rows in table order, wherever they stand: Editor also picks up
// WarnVEXOptimizedDgltSensors from among the Settings rows. The name is matched exactly, must not
// be null, and does nothing if unknown. Rows go straight to SerializeKeyBody, so no handler is
// called and one may use this for its own section without being entered again.
void SerializeSettingsSection(const char* pszSection, CVeltraSettings& settings, int op) {
    // One guard spans the whole loop, so threads reading through the settings lock see the section
    // either before or after the operation, not half changed.
    CSettingsWriteGuard guard;
    for (size_t i = 0; i < g_nSettingsKeys; ++i)
        if (std::strcmp(g_aSettingsKeys[i].pszSection, pszSection) == 0)
            SerializeKeyBody(g_aSettingsKeys[i], settings, op);
}
