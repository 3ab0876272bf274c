// The settings the compiler reads, as one record copied from the settings when a compile starts:
// a setting changed while a compile runs (from a box the compile shows, from another thread)
// takes effect with the next compile, and every phase of one compile reads the same values.
// Outside a compile the options are the settings of now, so that what is asked between compiles
// (listings, value texts, whether the kept system symbols still fit) follows the settings.
// The members keep the settings' names; this file's source is the one place of the compiler that
// reads the settings.
#pragma once
#include <cstdint>

struct CVeltraSettingsData;

struct CCompileOptions {
    int32_t PlatformType;       // the effective platform, 0 (RCX), 1 (NXT) or 15 (TETRIX), as GetPlatformType
    uint32_t nFeatureMask;      // GetFeatureMask of "FeatureType" and "UseVEXFileSystem"
    int32_t nOptimizationLevel; // 0 Debug preset, 1 Release preset, 2 custom, from the switches below

    // Optimisation and run-time checks.
    int32_t EliminateNoops;
    int32_t EliminateComments;
    int32_t EliminateDeadCode;
    int32_t EliminateUnnecessaryArithmetic;
    int32_t OptimizeJumps;
    int32_t EliminateJumps;
    int32_t CollapseTrinaryExpressions;
    int32_t ReorderCode;
    int32_t RunTimeArrayBoundsCheck;

    // The language and its messages.
    int32_t IncludeSystemDefinitions;
    int32_t NumericsAllowUnderscoresForReadability;
    int32_t AllowMacroRedefinition;
    int32_t AllowRoundBracesForIntrinsicVariables;
    int32_t AddSemicolonsToBuiltInVariables;
    int32_t UseAdvancedMenus;
    int32_t IgnoreUnimplementedKeywords;
    int32_t SingleTypedefConversionError;
    int32_t TreatTokenSubstitutionsAsErrors;
    int32_t TreatOutOfRangeConstantInitializationsAsWarning;
    int32_t CreateWarningMessageForUnReferencedUserVariables;
    int32_t CreateWarningMessageForUnreferencedMainFileStruct;
    int32_t IgnoreUnrefencedVariablesInIncludeFiles;
    int32_t AutoConversionInfo;
    int32_t UseSymbolsNoCase;
    int32_t SortSymbolsNoCase;

    // The code around the program and the program's file.
    int32_t ProgramNumber;
    int32_t CreateMotorSetupProlog;
    int32_t CreateStopAllTasksMainEpilog;
    int32_t FloatDuringInactiveMotorPwmRcx;
    int32_t FloatDuringInactiveMotorPwmNxt;
    int32_t CreateExecutableFileOnPC;

    // Listings, statistics and traces.
    int32_t ViewIncludeFiles;
    int32_t ViewIncludeSymbols;
    int32_t MaximumCharsPerLine;
    int32_t ShowCompileStatistics;
    int32_t HexadecimalVariableDisplay;
    int32_t traceScanner;
    int32_t bTraceRegisterAllocation;
};

// The options of the compile running on this thread; outside a compile, the settings of now.
const CCompileOptions& CompileOptions();

// The options of these settings, and of a snapshot of the settings of now.
CCompileOptions CompileOptionsOf(const CVeltraSettingsData& settings);
CCompileOptions TakeCompileOptions();

// A compile on this thread: the options are taken from the settings when it is made and read
// until it goes. Inside another one it changes nothing (the outer compile's options stay).
class CCompileOptionsScope {
  public:
    CCompileOptionsScope();
    ~CCompileOptionsScope();
    CCompileOptionsScope(const CCompileOptionsScope&) = delete;
    CCompileOptionsScope& operator=(const CCompileOptionsScope&) = delete;

  private:
    CCompileOptions options;
    bool bHolds;
};

// The user asked not to see the explanation of the automatic call-by-reference conversion again:
// "AutoConversionInfo" is turned off and saved, and the running compile stops showing it too.
void TurnOffAutoConversionInfo();
