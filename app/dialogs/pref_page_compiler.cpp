/*
 * Backs two settings pages, one for how programs are compiled and downloaded and one for which
 * compiler messages appear. Each page copies values from theSettings into its members, lets
 * controls edit those, and writes them back in StoreToSettings, so edits stay local until then.
 * Loading has to come before storing, because a page never loaded would write its zero defaults
 * over the saved values. On the first page the preset buttons and the optimisation boxes follow
 * each other through m_opt and m_nPresetChoice.
 */
#include "app/dialogs/pref_page_compiler.h"

#include "app/dialogs/preferences_sheet.h"

CompilerPage::CompilerPage() : PreferencePage(8, "Compiler") {}

// Copies the settings into the page, replacing edits not yet stored.
void CompilerPage::LoadFromSettings() {
    const CVeltraSettingsData& s = theSettings;
    m_opt = GetOptimizationFlags(s);
    m_bSystemInclude = s.IncludeSystemDefinitions;
    m_nSymbolDisplay = s.ViewIncludeSymbols;
    m_bDownloadAfterCompile = s.downloadCode;
    m_bDisplayFiles = s.ViewIncludeFiles;
    m_bDebuggerAfterDownload = s.debuggerAfterDownload;
    m_bSpareOption = s.SpareOption;
    m_bMacroRedefinition = s.AllowMacroRedefinition;
    m_bCompileStatistics = s.ShowCompileStatistics;
    m_bFloatExceptions = s.CreateRunTimeFloatExceptions;
    m_bIntrinsicBraces = s.AllowRoundBracesForIntrinsicVariables;
    m_bStopAllTasksEpilog = s.CreateStopAllTasksMainEpilog;
    m_bMotorProlog = s.CreateMotorSetupProlog;
    m_bIncrementalDownload = s.IncrementalDownload;
    m_bOpenLastProject = s.OpenLastProjectOnStartup;
    m_bExecutableOnPC = s.CreateExecutableFileOnPC;
    m_bUnderscoresInNumbers = s.NumericsAllowUnderscoresForReadability;
    m_bZeroVariables = s.ClearAllVariablesBeforeStartingProgram;
    // The preset is worked out from the flags, so this has to follow the line that fills m_opt;
    // run earlier, it would judge the old flags.
    m_nPresetChoice = OptimizationPresetOf(m_opt);
}

// Writes the page back and then triggers what depends on it. The preset choice is not written,
// since the flags are stored and the choice is derived from them on load.
void CompilerPage::StoreToSettings() {
    bool bSymbolsChanged = false;
    {
        // The guard lives only to the inner closing brace, so it is gone before the host is asked
        // to refresh and before the level is recomputed. Keep the writes to the settings inside
        // this block.
        CSettingsWriteGuard guard;
        CVeltraSettingsData& s = theSettings;
        PutOptimizationFlags(s, m_opt);
        s.IncludeSystemDefinitions = m_bSystemInclude;
        // Compare before the assignment below, or old and new would be equal and the refresh would
        // be lost. With 1 saved and 3 chosen this gives true; with 3 saved and 3 chosen it gives
        // false.
        bSymbolsChanged = s.ViewIncludeSymbols != m_nSymbolDisplay;
        s.ViewIncludeSymbols = m_nSymbolDisplay;
        s.downloadCode = m_bDownloadAfterCompile;
        s.ViewIncludeFiles = m_bDisplayFiles;
        s.debuggerAfterDownload = m_bDebuggerAfterDownload;
        s.SpareOption = m_bSpareOption;
        s.AllowMacroRedefinition = m_bMacroRedefinition;
        s.ShowCompileStatistics = m_bCompileStatistics;
        s.CreateRunTimeFloatExceptions = m_bFloatExceptions;
        s.AllowRoundBracesForIntrinsicVariables = m_bIntrinsicBraces;
        s.CreateStopAllTasksMainEpilog = m_bStopAllTasksEpilog;
        s.CreateMotorSetupProlog = m_bMotorProlog;
        s.IncrementalDownload = m_bIncrementalDownload;
        s.OpenLastProjectOnStartup = m_bOpenLastProject;
        s.CreateExecutableFileOnPC = m_bExecutableOnPC;
        s.NumericsAllowUnderscoresForReadability = m_bUnderscoresInNumbers;
        s.ClearAllVariablesBeforeStartingProgram = m_bZeroVariables;
    }
    // The refresh is skipped when the symbol choice is the same, and also when the page has no
    // sheet, since the host is reached through it.
    if (bSymbolsChanged && m_pSheet)
        m_pSheet->Host().RefreshSymbolTableWindows();
    // Runs on each store, changed flags or not, and after the block above so that the new flags
    // are already in the settings.
    ComputeOptimizationLevel();
}

// Ties controls to members. A new option needs a line here as well as one in LoadFromSettings and
// one in StoreToSettings, or it would not be read or not be saved.
void CompilerPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(PrefCheck(IDC_PREF_USE_SYSTEM_INCLUDE, "Use System Include File", m_bSystemInclude));
    c.push_back(PrefCheck(IDC_PREF_DISPLAY_FILES_IN_LISTINGS, "Display files in listings", m_bDisplayFiles));
    c.push_back(PrefCheck(IDC_PREF_MACRO_REDEFINITION, "Allow macro redefinition", m_bMacroRedefinition));
    c.push_back(PrefCheck(IDC_PREF_INTRINSIC_ROUND_BRACES, "Allow round braces for intrinsic variables",
                          m_bIntrinsicBraces));
    c.push_back(PrefCheck(IDC_PREF_MOTOR_PROLOG, "Setup motors prolog on 'main' entry", m_bMotorProlog));
    c.push_back(PrefCheck(IDC_PREF_STOP_ALL_TASKS_EPILOG, "Create 'stopAllTasks' epilog on 'main' exit",
                          m_bStopAllTasksEpilog));
    c.push_back(PrefCheck(IDC_PREF_OPEN_LAST_PROJECT, "Open Last Project on Startup", m_bOpenLastProject));
    c.push_back(PrefCheck(IDC_PREF_EXECUTABLE_ON_PC, "Create Executable File on PC", m_bExecutableOnPC));
    c.push_back(PrefCheck(IDC_PREF_COMPILE_STATISTICS, "Show Compile Statistics in Error Listing",
                          m_bCompileStatistics));
    c.push_back(PrefCheck(IDC_PREF_FLOAT_EXCEPTIONS, "Create run-tim exception on illegal float calculations",
                          m_bFloatExceptions));
    c.push_back(PrefCheck(IDC_PREF_UNDERSCORES_IN_NUMBERS,
                          "Allow underscores in numeric constants for readability", m_bUnderscoresInNumbers));
    c.push_back(PrefCheck(IDC_PREF_ZERO_VARIABLES, "Zero variables before program start (n/a RCX or VEX)",
                          m_bZeroVariables));
    c.push_back(PrefGroup(0, "Code Optimization"));
    // The last argument is the value a button stands for: 0, 1 or 2. The same numbers go to
    // ApplyOptimizationPreset and come from OptimizationPresetOf, so all three must agree.
    c.push_back(PrefRadio(IDC_PREF_PRESET_DEBUGGER, "Debugger", m_nPresetChoice, 0));
    c.push_back(PrefRadio(IDC_PREF_PRESET_RELEASE, "Release", m_nPresetChoice, 1));
    c.push_back(PrefRadio(IDC_PREF_PRESET_CUSTOM, "Custom", m_nPresetChoice, 2));
    // These boxes edit m_opt itself rather than separate members, which lets OnControlChanged
    // derive the preset from m_opt alone.
    c.push_back(PrefCheck(IDC_PREF_ELIMINATE_NOOPS, "Eliminate NOOPs", m_opt.EliminateNoops));
    c.push_back(PrefCheck(IDC_PREF_ELIMINATE_COMMENTS, "Eliminate Comments", m_opt.EliminateComments));
    c.push_back(PrefCheck(IDC_PREF_ELIMINATE_DEAD_CODE, "Eliminate dead code", m_opt.EliminateDeadCode));
    c.push_back(PrefCheck(IDC_PREF_ELIMINATE_ARITHMETIC, "Eliminate unncessary arith",
                          m_opt.EliminateUnnecessaryArithmetic));
    c.push_back(PrefCheck(IDC_PREF_OPTIMIZE_JUMPS, "Optimize Jumps", m_opt.OptimizeJumps));
    c.push_back(PrefCheck(IDC_PREF_ELIMINATE_DOUBLE_JUMPS, "Eliminate Double Jumps", m_opt.EliminateJumps));
    c.push_back(PrefCheck(IDC_PREF_COLLAPSE_TRINARY, "Collapse Trinary", m_opt.CollapseTrinaryExpressions));
    c.push_back(PrefCheck(IDC_PREF_REORDER_CODE, "Allow code reordering", m_opt.ReorderCode));
    c.push_back(
        PrefCheck(IDC_PREF_ARRAY_BOUNDS_CHECK, "Run time array bounds check", m_opt.RunTimeArrayBoundsCheck));
    c.push_back(PrefEndGroup());
    c.push_back(PrefUnboundCheck(IDC_PREF_SPARE_OPTION, "Spare Option"));
    c.push_back(PrefCheck(IDC_PREF_DOWNLOAD_AFTER_COMPILE, "Download Immediately after compile",
                          m_bDownloadAfterCompile));
    c.push_back(PrefCheck(IDC_PREF_DEBUGGER_AFTER_DOWNLOAD, "Start Debugger after download",
                          m_bDebuggerAfterDownload));
    c.push_back(PrefCheck(IDC_PREF_INCREMENTAL_DOWNLOAD, "Incremental Download", m_bIncrementalDownload));
    c.push_back(PrefGroup(0, "Symbol Table Display"));
    // The button values are what ends up in ViewIncludeSymbols, so renumbering them would change
    // the meaning of settings already saved. Picking the third button, for example, stores 2.
    c.push_back(PrefRadio(IDC_PREF_SYMBOLS_REFERENCED, "Only Referenced Symbols", m_nSymbolDisplay, 0));
    c.push_back(PrefRadio(IDC_PREF_SYMBOLS_USER_DEFINED, "All User Defined Symbols", m_nSymbolDisplay, 1));
    c.push_back(
        PrefRadio(IDC_PREF_SYMBOLS_REFERENCED_SYSTEM, "Add Referenced System Symbols", m_nSymbolDisplay, 2));
    c.push_back(
        PrefRadio(IDC_PREF_SYMBOLS_ALL_SYSTEM, "Add all symbols from System files", m_nSymbolDisplay, 3));
    c.push_back(PrefEndGroup());
}

// Keeps the preset buttons and the optimisation boxes in step, in both directions; controls
// without such a link go to the base class.
void CompilerPage::OnControlChanged(int nId, bool bChanged) {
    switch (nId) {
    case IDC_PREF_ELIMINATE_NOOPS:
    case IDC_PREF_ELIMINATE_COMMENTS:
    case IDC_PREF_ELIMINATE_DEAD_CODE:
    case IDC_PREF_ELIMINATE_ARITHMETIC:
    case IDC_PREF_OPTIMIZE_JUMPS:
    case IDC_PREF_ELIMINATE_DOUBLE_JUMPS:
    case IDC_PREF_COLLAPSE_TRINARY:
    case IDC_PREF_REORDER_CODE:
    case IDC_PREF_ARRAY_BOUNDS_CHECK:
        // By now m_opt holds the new tick, so the preset is derived from it and the refresh lets
        // the buttons show the result.
        if (bChanged) {
            m_nPresetChoice = OptimizationPresetOf(m_opt);
            RequestRefresh();
            SetModified();
        }
        break;
    case IDC_PREF_PRESET_DEBUGGER:
    case IDC_PREF_PRESET_RELEASE:
    case IDC_PREF_PRESET_CUSTOM:
        // Here the direction is reversed: the chosen button rewrites the flags. A button that was
        // already chosen applies nothing and does not mark the page modified.
        if (bChanged) {
            SetModified();
            ApplyOptimizationPreset(m_opt, m_nPresetChoice);
        }
        // Requested even when the choice is unchanged, and after the preset is applied so that the
        // boxes show the new flags.
        RequestRefresh();
        break;
    default:
        PreferencePage::OnControlChanged(nId, bChanged);
    }
}

CompilerWarningsPage::CompilerWarningsPage() : PreferencePage(9, "Compiler Warnings") {}

void CompilerWarningsPage::LoadFromSettings() {
    const CVeltraSettingsData& s = theSettings;
    m_bSingleTypedefError = s.SingleTypedefConversionError;
    // The setting says ignore while the box says warn, so the value is turned round: 1 saved gives
    // an empty box, 0 gives a ticked one.
    m_bWarnUnrefIncludeVariables = s.IgnoreUnrefencedVariablesInIncludeFiles ? 0 : 1;
    m_bWarnUnrefTypedef = s.CreateWarningMessageForUnreferencedMainFileStruct;
    m_bIgnoreUnimplementedKeywords = s.IgnoreUnimplementedKeywords;
    m_bWarnUnreadMainVariables = s.CreateWarningMessageForUnReferencedUserVariables;
    m_bSubstitutionsAsErrors = s.TreatTokenSubstitutionsAsErrors;
    m_bOutOfRangeAsWarnings = s.TreatOutOfRangeConstantInitializationsAsWarning;
    m_bSpareWarningOption = s.SpareWarningOption;
}

void CompilerWarningsPage::StoreToSettings() {
    CSettingsWriteGuard guard;
    CVeltraSettingsData& s = theSettings;
    s.SingleTypedefConversionError = m_bSingleTypedefError;
    // Turns the value back the same way: a ticked box stores 0 and an empty one 1. Change both
    // conversions together, or a load followed by a store would flip the option.
    s.IgnoreUnrefencedVariablesInIncludeFiles = m_bWarnUnrefIncludeVariables ? 0 : 1;
    s.CreateWarningMessageForUnreferencedMainFileStruct = m_bWarnUnrefTypedef;
    s.IgnoreUnimplementedKeywords = m_bIgnoreUnimplementedKeywords;
    s.CreateWarningMessageForUnReferencedUserVariables = m_bWarnUnreadMainVariables;
    s.TreatTokenSubstitutionsAsErrors = m_bSubstitutionsAsErrors;
    s.TreatOutOfRangeConstantInitializationsAsWarning = m_bOutOfRangeAsWarnings;
    s.SpareWarningOption = m_bSpareWarningOption;
}

void CompilerWarningsPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(PrefCheck(IDC_PREF_SINGLE_TYPEDEF_ERROR, "Only report 'typedef conversion' errors once",
                          m_bSingleTypedefError));
    c.push_back(PrefCheck(IDC_PREF_WARN_UNREFERENCED_INCLUDE_VARIABLES,
                          "Create warning message for  unreferenced variables in include files",
                          m_bWarnUnrefIncludeVariables));
    c.push_back(PrefCheck(IDC_PREF_IGNORE_UNIMPLEMENTED_KEYWORDS, "Ignore unimplemented 'type' keywords",
                          m_bIgnoreUnimplementedKeywords));
    c.push_back(PrefCheck(IDC_PREF_WARN_UNREFERENCED_TYPEDEF,
                          "Create warning message for unreferenced 'typedef' in main files",
                          m_bWarnUnrefTypedef));
    c.push_back(PrefCheck(IDC_PREF_WARN_UNREAD_MAIN_VARIABLES,
                          "Create warning message for main file variables that are not 'read'.",
                          m_bWarnUnreadMainVariables));
    c.push_back(PrefCheck(IDC_PREF_SUBSTITUTIONS_AS_ERRORS,
                          "Treat ':' for ';' and other similar substitutions as errors rather than warnings",
                          m_bSubstitutionsAsErrors));
    c.push_back(
        PrefCheck(IDC_PREF_OUT_OF_RANGE_AS_WARNINGS,
                  "Treat out of range constant variables initializations as warnings instead of errors",
                  m_bOutOfRangeAsWarnings));
    // Neither spare box is tied to a member; SpareWarningOption passes through load and store
    // unchanged.
    c.push_back(PrefUnboundCheck(IDC_PREF_WARNINGS_SPARE_OPTION, "Spare Option"));
    c.push_back(PrefUnboundCheck(IDC_PREF_WARNINGS_SPARE_FLAG, "Spare Flag"));
}

// The boxes do not depend on each other, so nothing is recomputed. Each notification marks the
// page modified, including one that reports no change, and the base handler is not called.
void CompilerWarningsPage::OnControlChanged(int /*nId*/, bool /*bChanged*/) {
    SetModified();
}
