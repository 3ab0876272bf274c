/*
 * Gives the compiler one record of the settings it depends on, held steady for the length of a
 * compile. The outermost CCompileOptionsScope on a thread fills the record and publishes it
 * through a thread-local pointer, and CompileOptions() returns it until that scope ends. With no
 * scope open, CompileOptions() rebuilds the record from the live settings on each call.
 * TurnOffAutoConversionInfo writes to both the settings and the running compile's record.
 */
#include "compiler/ir/compile_options.h"

#include "core/settings.h"

namespace {

// The options of the compile running on this thread; null outside a compile. Per thread, so that
// a debugger window formatting a value on another thread reads the settings of now.
thread_local CCompileOptions* t_pCompileOptions = nullptr;

} // namespace

CCompileOptions CompileOptionsOf(const CVeltraSettingsData& s) {
    // The braces value-initialise the record, so an option without a line below keeps its initial
    // value whatever the settings say.
    CCompileOptions o{};
    o.PlatformType = GetPlatformType(s);
    o.nFeatureMask = GetFeatureMask(s);
    o.nOptimizationLevel = OptimizationLevelOf(GetOptimizationFlags(s));
    o.EliminateNoops = s.EliminateNoops;
    o.EliminateComments = s.EliminateComments;
    o.EliminateDeadCode = s.EliminateDeadCode;
    o.EliminateUnnecessaryArithmetic = s.EliminateUnnecessaryArithmetic;
    o.OptimizeJumps = s.OptimizeJumps;
    o.EliminateJumps = s.EliminateJumps;
    o.CollapseTrinaryExpressions = s.CollapseTrinaryExpressions;
    o.ReorderCode = s.ReorderCode;
    o.RunTimeArrayBoundsCheck = s.RunTimeArrayBoundsCheck;
    o.IncludeSystemDefinitions = s.IncludeSystemDefinitions;
    o.NumericsAllowUnderscoresForReadability = s.NumericsAllowUnderscoresForReadability;
    o.AllowMacroRedefinition = s.AllowMacroRedefinition;
    o.AllowRoundBracesForIntrinsicVariables = s.AllowRoundBracesForIntrinsicVariables;
    o.AddSemicolonsToBuiltInVariables = s.AddSemicolonsToBuiltInVariables;
    o.UseAdvancedMenus = s.UseAdvancedMenus;
    o.IgnoreUnimplementedKeywords = s.IgnoreUnimplementedKeywords;
    o.SingleTypedefConversionError = s.SingleTypedefConversionError;
    o.TreatTokenSubstitutionsAsErrors = s.TreatTokenSubstitutionsAsErrors;
    o.TreatOutOfRangeConstantInitializationsAsWarning = s.TreatOutOfRangeConstantInitializationsAsWarning;
    o.CreateWarningMessageForUnReferencedUserVariables = s.CreateWarningMessageForUnReferencedUserVariables;
    o.CreateWarningMessageForUnreferencedMainFileStruct = s.CreateWarningMessageForUnreferencedMainFileStruct;
    o.IgnoreUnrefencedVariablesInIncludeFiles = s.IgnoreUnrefencedVariablesInIncludeFiles;
    o.AutoConversionInfo = s.AutoConversionInfo;
    o.UseSymbolsNoCase = s.UseSymbolsNoCase;
    o.SortSymbolsNoCase = s.SortSymbolsNoCase;
    o.ProgramNumber = s.ProgramNumber;
    o.CreateMotorSetupProlog = s.CreateMotorSetupProlog;
    o.CreateStopAllTasksMainEpilog = s.CreateStopAllTasksMainEpilog;
    o.FloatDuringInactiveMotorPwmRcx = s.FloatDuringInactiveMotorPwmRcx;
    o.FloatDuringInactiveMotorPwmNxt = s.FloatDuringInactiveMotorPwmNxt;
    o.CreateExecutableFileOnPC = s.CreateExecutableFileOnPC;
    o.ViewIncludeFiles = s.ViewIncludeFiles;
    o.ViewIncludeSymbols = s.ViewIncludeSymbols;
    o.MaximumCharsPerLine = s.MaximumCharsPerLine;
    o.ShowCompileStatistics = s.ShowCompileStatistics;
    o.HexadecimalVariableDisplay = s.HexadecimalVariableDisplay;
    o.traceScanner = s.traceScanner;
    o.bTraceRegisterAllocation = s.bTraceRegisterAllocation;
    return o;
}

CCompileOptions TakeCompileOptions() {
    return CompileOptionsOf(TakeSettingsSnapshot());
}

const CCompileOptions& CompileOptions() {
    if (t_pCompileOptions)
        return *t_pCompileOptions;
    // Between compiles: the settings as they are, read without copying the whole settings record.
    thread_local CCompileOptions t_current;
    // The guard must be held while the conversion reads theSettings directly. The result is a
    // per-thread object, so a reference kept by a caller changes with the next call outside a
    // compile.
    CSettingsReadGuard hold;
    t_current = CompileOptionsOf(theSettings);
    return t_current;
}

// A nested scope finds the pointer set, takes no snapshot and leaves the outer options in force.
CCompileOptionsScope::CCompileOptionsScope() : options(), bHolds(t_pCompileOptions == nullptr) {
    if (!bHolds)
        return;
    options = TakeCompileOptions();
    // The pointer refers to a member of this object, so the scope must stay in place and end on
    // the thread that opened it.
    t_pCompileOptions = &options;
}

CCompileOptionsScope::~CCompileOptionsScope() {
    // Only the scope that set the pointer clears it; otherwise the end of a nested scope would cut
    // off the outer compile's options.
    if (bHolds)
        t_pCompileOptions = nullptr;
}

void TurnOffAutoConversionInfo() {
    theSettings.AutoConversionInfo = 0;
    SerializeAutoConversionInfo(PROFILE_SAVE);
    // A running compile reads its own copy, so without this it would keep the old value until its
    // scope ended.
    if (t_pCompileOptions)
        t_pCompileOptions->AutoConversionInfo = 0;
}
