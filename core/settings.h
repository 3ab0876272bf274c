// The settings object: every user-adjustable value of the system, one member per profile key,
// named exactly as its key. Members are read in place (theSettings.TabStops). The object is
// written on the user-interface thread only; threads that are not the user-interface thread (the
// serial watch thread, the transfer worker) read through ReadSetting or TakeSettingsSnapshot, which
// take the settings lock, so they never see a half-written value or string. Code that changes
// members outside the serializers holds a CSettingsWriteGuard while it does.
//
// Storage: the selected profile store (core/profile_store.h), an ini file or the registry store.
// A save writes only what changed and deletes a value equal to its default.
#pragma once
#include <cstdint>
#include <string>

// The operation every serializer is driven by. Values above 2 are treated as a load.
enum ProfileOperation : int { PROFILE_RESET = 0, PROFILE_LOAD = 1, PROFILE_SAVE = 2 };

// The data of the settings object: a plain, copyable record, so that a consistent snapshot can
// be handed to another thread. Numeric members in the order of the key list; the strings follow.
struct CVeltraSettingsData {
    int32_t UseAdvancedMenus;
    int32_t SuperUser;
    int32_t PlatformType;
    int32_t FeatureType;
    int32_t BaudRate;
    int32_t ParityType;
    int32_t LongRange;
    int32_t AutoInsertPreambleForRobustness;
    int32_t PreambleSize;
    int32_t InterCharTimeout;
    int32_t USBTransmitRange;
    int32_t USBFirstCharTimeout;
    int32_t USBInterCharTimeout;
    int32_t USBWriteTimeout;
    int32_t sUsbCxrFrequency;
    int32_t FastMessaging;
    int32_t FastDownloading;
    int32_t sBlipPing;
    int32_t NxtMsgSize;
    int32_t FirstCommunication;
    int32_t LastInstalledFirmwareVersion; // survives Reset
    int32_t LastInstalledIDEVersion;
    int32_t CheckAnyUSBConnection;
    int32_t UseLastSelectedNxt;
    int32_t NxtLinkSelection;
    int32_t MaximumI2CRetries;
    int32_t I2CCheckAllACKs;
    int32_t DefaultSoundVolume;
    int32_t LowVoltageBatteryCountLimits;
    int32_t MinimzeBluetoothACKs;
    int32_t IncludeBluetooth;
    int32_t OptimizeBTPerformance;
    int32_t SetUseDefaultNXTPassword;
    int32_t BTSearchTime;
    int32_t BTtreamSwitchDelay;
    int32_t UseFTCPrototypeHardware;
    int32_t ResetServoControllerOnProgramExit;
    int32_t UseFTCFastI2CMessaging;
    int32_t FtcServoUpdateInterval;
    int32_t FtcServoShutdownVoltage;
    int32_t CompetitionMailbox;
    int32_t ControlJoystick[2]; // keys "ControlJoystick[0]" and "ControlJoystick[1]"
    int32_t FtcMaxDaisyChainCtrllrs;
    int32_t MaxMotorCtrllrs;
    int32_t MaxServoCtrllrs;
    int32_t MaxTouchMUXes;
    int32_t ServoMotorController[16]; // stored together as one text under "ServoMotorController"
    int32_t AllDebuggingCommands;
    int32_t AlwaysAudit;
    int32_t traceScanner;
    int32_t bTraceRegisterAllocation;
    int32_t TracePreprocessorOperation;
    int32_t bTraceTowerMessages; // communications trace level 0..3
    int32_t splashScreenDisplayTime;
    int32_t MaxItemsInAutoCompleteList;
    int32_t HexadecimalVariableDisplay;
    int32_t AutostartContinuousPolling;
    int32_t AutoDisplayMessageLog;
    int32_t DisablePgmCounterAutoScroll;
    int32_t PollingDelay;
    int32_t PollingDuration;
    int32_t MoreLessDevices;
    int32_t MoreLessServoController;
    int32_t ViewIncludeFiles;
    int32_t IncludeSystemDefinitions;
    int32_t EliminateNoops;
    int32_t EliminateComments;
    int32_t EliminateDeadCode;
    int32_t EliminateUnnecessaryArithmetic;
    int32_t OpenLastProjectOnStartup;
    int32_t CreateExecutableFileOnPC;
    int32_t OptimizeJumps;
    int32_t ReorderCode;
    int32_t EliminateJumps;
    int32_t CollapseTrinaryExpressions;
    int32_t downloadCode;
    int32_t debuggerAfterDownload;
    int32_t RunTimeArrayBoundsCheck;
    int32_t SpareOption;
    int32_t SortSymbolsNoCase;
    int32_t UseSymbolsNoCase;
    int32_t NumericsAllowUnderscoresForReadability;
    int32_t ClearAllVariablesBeforeStartingProgram;
    int32_t IgnoreUnimplementedKeywords;
    int32_t SingleTypedefConversionError;
    int32_t IgnoreUnrefencedVariablesInIncludeFiles;
    int32_t CreateWarningMessageForUnreferencedMainFileStruct;
    int32_t CreateWarningMessageForUnReferencedUserVariables;
    int32_t TreatTokenSubstitutionsAsErrors;
    int32_t TreatOutOfRangeConstantInitializationsAsWarning;
    int32_t SpareWarningOption;
    int32_t AutoConversionInfo;
    int32_t AllowMacroRedefinition;
    int32_t IncrementalDownload;
    int32_t AllowRoundBracesForIntrinsicVariables;
    int32_t CreateStopAllTasksMainEpilog;
    int32_t CreateMotorSetupProlog;
    int32_t ShowCompileStatistics;
    int32_t CreateRunTimeFloatExceptions;
    int32_t PreferencesSheetIndex;
    int32_t ProgramSheetIndex;
    int32_t ConfigWizardSheetIndex;
    int32_t ShowSplashScreenOnStartup;
    int32_t ShowCommandRestriction;
    int32_t ShowSystemIncludesInMenu;
    int32_t EnableSuperUserMenuLevel;
    int32_t NumbOfRecentFiles;
    int32_t WarnVEXOptimizedDgltSensors;
    int32_t InformOnFirmwareDownload;
    int32_t WarnVersionOncePerSession;
    int32_t WarnVEXFileSystem;
    int32_t WarnVVexMasterVersionOncePerSession;
    int32_t sWarnControllerStationInteractions;
    int32_t WarnSpare1;
    int32_t WarnSpare2;
    int32_t WarnSpare3;
    int32_t VexMasterVersion;
    int32_t bVexMasterVersionWarned; // the VEX master-firmware warning's flag; no key
    int32_t FailedToSuccessfullyExitIDE;
    int32_t AutoSaveServoSettings;
    int32_t ApplicationLook; // section "Settings"
    int32_t UseVEXFileSystem;
    int32_t ViewIncludeSymbols;
    int32_t viewIntrinsicSymbols;
    int32_t MaximumCharsPerLine;
    int32_t AllowLegacyRCXSensors;
    int32_t AllowMindSensorsSensors;
    int32_t AllowHiTechnicSensors;
    int32_t AllowUserCustomSensors;
    int32_t SmartIndenting;
    int32_t MatchCurlyBraces;
    int32_t DontIndentPreprocessor;
    int32_t KeywordColoring;
    int32_t UseSpacesForTabs;
    int32_t SourceLineNumbersInMargin;
    int32_t AutoSave;
    int32_t TabStops;
    // Editor colours, COLORREF layout (red in the low byte).
    int32_t normalText;
    int32_t Comments;
    int32_t Numbers;
    int32_t Operators;
    int32_t Keywords;
    int32_t Intrinsics;
    int32_t Rreprocessor;
    int32_t Assembly;
    int32_t FontSize;
    int32_t CodeCompletion;
    int32_t MoveFilesToRecycleBin;
    int32_t AddSemicolonsToBuiltInVariables;
    int32_t WhatsNewFileModifiedDate;
    int32_t ShowMoreRecentWhatsNewMessage;
    int32_t ShowTooltipVsHelpWindowPrompt;
    int32_t BuiltInVariablesSingleExpand;
    int32_t BuiltInVariablesHelp;
    int32_t bTemplateEditMode; // the built-in-variables pane's template editing mode; no key, kept by Reset
    int32_t BuiltInVariablesWidth;
    int32_t UseRCXInstructionSet;
    // The application-look keys, section "ApplicationLook" (SerializeAppLookSettings).
    int32_t ShowAppLookAtStartup;
    int32_t OneNoteTabs;
    int32_t DockTabColors;
    int32_t RoundedTabs;
    int32_t CustomTooltips;
    int32_t AppLookIndex; // key "ApplicationLook" of section "ApplicationLook"
    int32_t AppStyle;
    int32_t ActiveTabCloseButton;
    int32_t PowerDown;
    int32_t ProgramNumber;
    int32_t ViewWatchType;
    int32_t MaxOpcodesPerTimeslice;
    int32_t MotorDirectionTransitionDelay;
    int32_t LCDRefreshRate100Msec;
    int32_t DefaultTaskStackSize;
    int32_t SensorRefreshRate;
    int32_t SensorStartupDelay;
    int32_t SensorDelayCycles;
    int32_t FloatDuringInactiveMotorPwmNxt;
    int32_t PFMotors;
    int32_t ShutdownVoltage;
    int32_t NoPowerDownOnACAdaptor;
    int32_t FloatDuringInactiveMotorPwmRcx;
    int32_t FloatConversionException;
    int32_t Robolab;
    int32_t SkipFirmwareVersionIntegrity;
    int32_t EmptyKeyOption;     // the boolean stored under the empty key name of "RCXBrickOptions"
    int32_t nOptimizationLevel; // 0 Debug preset, 1 Release preset, 2 custom; never stored
    int32_t nWatchFormat;       // RCX watch format 0..2 of the options page; no key

    std::string ArduinoCommPort;
    std::string TessnakCommPort;
    std::string GenericCommPort;
    std::string RCXCommPort;
    std::string VEXCommPort;
    std::string VEX2CommPort; // no key
    std::string FRCCommPort;
    std::string TeleopConfigFile;
    std::string LastProject;
    std::string FontName;
    // The passkey offered when a brick is paired over Bluetooth; never logged or shown.
    std::string BluetoothPairingPasskey;
    std::string strUnused;
};

class CVeltraSettings : public CVeltraSettingsData {
  public:
    CVeltraSettings();
    virtual ~CVeltraSettings();
    CVeltraSettings(const CVeltraSettings&) = delete;
    CVeltraSettings& operator=(const CVeltraSettings&) = delete;

    // Every number 0 except LastInstalledFirmwareVersion (and the template editing mode), the
    // platform type 1 (NXT); the port and path strings emptied except VEX2CommPort, FRCCommPort
    // and TeleopConfigFile.
    void Reset();
};

extern CVeltraSettings theSettings;

// The effective platform: the stored PlatformType when it is 0 (RCX), 1 (NXT) or 15 (TETRIX), else 1.
int GetPlatformType();
int GetPlatformType(const CVeltraSettingsData& settings);

// ---- The settings lock ----------------------------------------------------------------------
// Writers (the user-interface thread) hold a write guard while they change members; the
// serializers and setters below take it themselves. It is re-entrant on its thread. Work that
// must not run under the lock (calls out to other subsystems) is queued with RunAfterSettingsWrite
// and runs when the outermost guard is released. The lock is a leaf: nothing else is locked
// while it is held.
class CSettingsWriteGuard {
  public:
    CSettingsWriteGuard();
    ~CSettingsWriteGuard();
    CSettingsWriteGuard(const CSettingsWriteGuard&) = delete;
    CSettingsWriteGuard& operator=(const CSettingsWriteGuard&) = delete;
};
// Runs fn now when no write guard is held on this thread, else when the outermost one ends.
void RunAfterSettingsWrite(void (*fn)());

// Race-free reads. Members are written on the settings' own thread only (the one that
// constructed theSettings, the user-interface thread; SetSettingsOwnerThread moves it): it reads
// them in place, any other thread through these calls, which take the lock's shared side. A
// thread that must change a setting asks the user-interface thread to do it.
class CSettingsReadGuard {
  public:
    CSettingsReadGuard();
    ~CSettingsReadGuard();
    CSettingsReadGuard(const CSettingsReadGuard&) = delete;
    CSettingsReadGuard& operator=(const CSettingsReadGuard&) = delete;

  private:
    bool m_bLocked;
};
void SetSettingsOwnerThread(); // the calling thread becomes the settings' own thread
int32_t ReadSetting(int32_t CVeltraSettingsData::*pMember);
std::string ReadSetting(std::string CVeltraSettingsData::*pMember);
CVeltraSettingsData TakeSettingsSnapshot();

// ---- Typed accessors (semantics: a save writes only a changed value, deletes a default) -----
void ProfileString(int op, const char* pszSection, const char* pszKey, const char* pszDefault,
                   std::string& strField);
void ProfileInt(int op, const char* pszSection, const char* pszKey, int32_t nDefault, int32_t& nField);
void ProfileBool(int op, const char* pszSection, const char* pszKey, bool bDefault, int32_t& nField);
// On for every run: load sets 1 without reading; reset and save act as ProfileBool with default 1.
void SerializeOncePerSessionFlag(int op, const char* pszSection, const char* pszKey, int32_t& nField);

void DeleteProfileValue(const char* pszSection, const char* pszKey);
void FlushSettingsKey();
long DeleteProfileSection(const char* pszSection);
long DeleteSettingsKey();

// ---- The whole walk and the version upgrade -------------------------------------------------
void SerializeAllSettings(CVeltraSettings& settings, int op);
void CheckSettingsVersion(CVeltraSettings& settings);
void ResetForNewVersion(CVeltraSettings& settings);
void ResetSessionWarnings(CVeltraSettings& settings);
void ResetSessionWarnings();
void ResetOneTimeWarnings();
// Command 33042: ResetOneTimeWarnings, ResetSessionWarnings, WhatsNewFileModifiedDate 0 saved,
// SetUseDefaultNXTPassword cleared and saved.
void OnResetOneTimeWarnings();
void ResetWorkspaceLayout();

// ---- Single-key setters and serializers -----------------------------------------------------
void SaveMoreLessSetting(int nIndex, int nValue);
void SetFeatureMask(int nValue);
void SerializeFeatureType(int op);
void SerializeFeatureType(CVeltraSettings& settings, int op);
void SetFailedToExitFlag(int nValue);
void ClearTooltipVsHelpPrompt();
void SetWhatsNewFileDate(int nValue);
void SaveUseDefaultNxtPassword();
void ClearUseDefaultNxtPassword();
void SetBluetoothSearchTime(int nValue);
void SetBuiltInVariablesHelp(int nValue);
void SetApplicationLook(int nValue);
void SetLastProject(const char* pszPath); // null or "" clears it
void SerializeLastProject(int op);
void SaveLastInstalledFirmwareVersion();
void SerializeIncludeBluetooth(int op);
void SerializeFontSize(int op);
void SerializePreferencesSheetIndex(int op);
void SerializeProgramSheetIndex(int op);
void SerializeConfigWizardSheetIndex(int op);
void SerializeAllowUserCustomSensors(int op);
void SerializeAllowHiTechnicSensors(int op);
void SerializeAllowMindSensorsSensors(int op);
void SerializeAllowLegacyRCXSensors(int op);
void SerializeWarnSpare1(int op);
void SerializeWarnSpare2(int op);
void SerializeWarnSpare3(int op);
void SerializeInformOnFirmwareDownload(int op);
void SerializeFirstCommunication(int op);
void SerializeLastInstalledIDEVersion(int op);
void SerializeAutostartContinuousPolling(int op);
void SerializeShowCommandRestriction(int op);
void SerializeShowMoreRecentWhatsNewMessage(int op);
void SerializeAutoConversionInfo(int op);
void SerializeAutoSaveServoSettings(int op);
void SerializeWarnControllerStationInteractions(int op);
void SerializeControlJoysticks(int op);
void SerializeUseVEXFileSystem(int op);
void SerializeApplicationLook(int op);
void SerializeServoMotorController(int op);
void SerializeWarnVersionOnce(int op);
void SerializeWarnVexMasterVersionOnce(int op);
void SerializeWarnVEXOptimizedDgltSensors(int op);
void ResetWarnVEXFileSystem();

// ---- Derived values -------------------------------------------------------------------------
uint32_t GetFeatureMask();
uint32_t GetFeatureMask(const CVeltraSettingsData& settings);
// The eight optimisation flags and the bounds check, as the compiler options and the Compiler page
// both hold them; the one definition of the presets works on this.
struct COptimizationFlags {
    int32_t EliminateNoops;
    int32_t EliminateComments;
    int32_t EliminateDeadCode;
    int32_t EliminateUnnecessaryArithmetic;
    int32_t OptimizeJumps;
    int32_t EliminateJumps;
    int32_t CollapseTrinaryExpressions;
    int32_t ReorderCode;
    int32_t RunTimeArrayBoundsCheck;
};
COptimizationFlags GetOptimizationFlags(const CVeltraSettingsData& settings);
void PutOptimizationFlags(CVeltraSettingsData& settings, const COptimizationFlags& flags);
// The preferences page's preset choice: 0 Debug, 1 Release, 2 custom; the bounds check takes no
// part.
int OptimizationPresetOf(const COptimizationFlags& flags);
// The optimisation level: as the preset choice, but the arithmetic flag takes no part either.
int OptimizationLevelOf(const COptimizationFlags& flags);
// 0 Debug, 1 Release; any other preset changes nothing.
void ApplyOptimizationPreset(COptimizationFlags& flags, int nPreset);
void ComputeOptimizationLevel(CVeltraSettingsData& settings);
void ComputeOptimizationLevel();
void ApplyOptimizationPreset(int nPreset); // 0 Debug, 1 Release; nothing saved
void GetRcxTowerPort(std::string& strPort);

// ---- Hooks of the subsystems above ----------------------------------------------------------
// Each subsystem that must follow a setting registers its own function at start-up; a null
// function does nothing (the palette colours then come from the fixed palette numbers).
// They run on the user-interface thread under the settings write lock: they must not wait for
// another thread.
struct SettingsHookFunctions {
    void (*pfnRebuildPalette)() = nullptr;            // reset and load rebuild the editor palette first
    int32_t (*pfnPaletteColor)(int nEntry) = nullptr; // COLORREF of an entry; -1 the window-text colour
    void (*pfnInstructionSetProcessed)(int nKind) = nullptr; // after UseRCXInstructionSet (allocator)
    void (*pfnTabStopsProcessed)(int nTabStops) = nullptr;   // after TabStops (views re-measure)
};
extern SettingsHookFunctions g_settingsHooks;
// The colour default of a palette entry: the registered palette, else the palette's fixed numbers
// (26 0x008000, 22 0x2100A5, 20 0x0000FF, 27 0xFF0000, 29 0xCC3333, 34 0x007BFF, -1 black).
int32_t SettingsPaletteColor(int nEntry);

// Test reset: theSettings back to its constructed state and the hooks to their defaults.
void ResetSettingsForTests();
