#include "app/dialogs/pref_page_compiler.h"

#include "app/dialogs/preferences_sheet.h"

CompilerPage::CompilerPage() : PreferencePage(8, "Compiler") {}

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
    m_nPresetChoice = OptimizationPresetOf(m_opt);
}

void CompilerPage::StoreToSettings() {
    bool bSymbolsChanged = false;
    {
        CSettingsWriteGuard guard;
        CVeltraSettingsData& s = theSettings;
        PutOptimizationFlags(s, m_opt);
        s.IncludeSystemDefinitions = m_bSystemInclude;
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
    if (bSymbolsChanged && m_pSheet)
        m_pSheet->Host().RefreshSymbolTableWindows();
    ComputeOptimizationLevel();
}

void CompilerPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(PrefCheck(1110, "Use System Include File", m_bSystemInclude));
    c.push_back(PrefCheck(1151, "Display files in listings", m_bDisplayFiles));
    c.push_back(PrefCheck(1117, "Allow macro redefinition", m_bMacroRedefinition));
    c.push_back(PrefCheck(1200, "Allow round braces for intrinsic variables", m_bIntrinsicBraces));
    c.push_back(PrefCheck(1205, "Setup motors prolog on 'main' entry", m_bMotorProlog));
    c.push_back(PrefCheck(1202, "Create 'stopAllTasks' epilog on 'main' exit", m_bStopAllTasksEpilog));
    c.push_back(PrefCheck(1208, "Open Last Project on Startup", m_bOpenLastProject));
    c.push_back(PrefCheck(1209, "Create Executable File on PC", m_bExecutableOnPC));
    c.push_back(PrefCheck(1155, "Show Compile Statistics in Error Listing", m_bCompileStatistics));
    c.push_back(
        PrefCheck(1156, "Create run-tim exception on illegal float calculations", m_bFloatExceptions));
    c.push_back(
        PrefCheck(1207, "Allow underscores in numeric constants for readability", m_bUnderscoresInNumbers));
    c.push_back(PrefCheck(1210, "Zero variables before program start (n/a RCX or VEX)", m_bZeroVariables));
    c.push_back(PrefGroup(0, "Code Optimization"));
    c.push_back(PrefRadio(1454, "Debugger", m_nPresetChoice, 0));
    c.push_back(PrefRadio(1455, "Release", m_nPresetChoice, 1));
    c.push_back(PrefRadio(1456, "Custom", m_nPresetChoice, 2));
    c.push_back(PrefCheck(1105, "Eliminate NOOPs", m_opt.EliminateNoops));
    c.push_back(PrefCheck(1112, "Eliminate Comments", m_opt.EliminateComments));
    c.push_back(PrefCheck(1107, "Eliminate dead code", m_opt.EliminateDeadCode));
    c.push_back(PrefCheck(1109, "Eliminate unncessary arith", m_opt.EliminateUnnecessaryArithmetic));
    c.push_back(PrefCheck(1106, "Optimize Jumps", m_opt.OptimizeJumps));
    c.push_back(PrefCheck(1113, "Eliminate Double Jumps", m_opt.EliminateJumps));
    c.push_back(PrefCheck(1166, "Collapse Trinary", m_opt.CollapseTrinaryExpressions));
    c.push_back(PrefCheck(1165, "Allow code reordering", m_opt.ReorderCode));
    c.push_back(PrefCheck(1116, "Run time array bounds check", m_opt.RunTimeArrayBoundsCheck));
    c.push_back(PrefEndGroup());
    c.push_back(PrefUnboundCheck(1167, "Spare Option"));
    c.push_back(PrefCheck(1104, "Download Immediately after compile", m_bDownloadAfterCompile));
    c.push_back(PrefCheck(1142, "Start Debugger after download", m_bDebuggerAfterDownload));
    c.push_back(PrefCheck(1108, "Incremental Download", m_bIncrementalDownload));
    c.push_back(PrefGroup(0, "Symbol Table Display"));
    c.push_back(PrefRadio(1168, "Only Referenced Symbols", m_nSymbolDisplay, 0));
    c.push_back(PrefRadio(1169, "All User Defined Symbols", m_nSymbolDisplay, 1));
    c.push_back(PrefRadio(1170, "Add Referenced System Symbols", m_nSymbolDisplay, 2));
    c.push_back(PrefRadio(1171, "Add all symbols from System files", m_nSymbolDisplay, 3));
    c.push_back(PrefEndGroup());
}

void CompilerPage::OnControlChanged(int nId, bool bChanged) {
    switch (nId) {
    case 1105:
    case 1112:
    case 1107:
    case 1109:
    case 1106:
    case 1113:
    case 1166:
    case 1165:
    case 1116:
        if (bChanged) {
            m_nPresetChoice = OptimizationPresetOf(m_opt);
            RequestRefresh();
            SetModified();
        }
        break;
    case 1454:
    case 1455:
    case 1456:
        if (bChanged) {
            SetModified();
            ApplyOptimizationPreset(m_opt, m_nPresetChoice);
        }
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
    s.IgnoreUnrefencedVariablesInIncludeFiles = m_bWarnUnrefIncludeVariables ? 0 : 1;
    s.CreateWarningMessageForUnreferencedMainFileStruct = m_bWarnUnrefTypedef;
    s.IgnoreUnimplementedKeywords = m_bIgnoreUnimplementedKeywords;
    s.CreateWarningMessageForUnReferencedUserVariables = m_bWarnUnreadMainVariables;
    s.TreatTokenSubstitutionsAsErrors = m_bSubstitutionsAsErrors;
    s.TreatOutOfRangeConstantInitializationsAsWarning = m_bOutOfRangeAsWarnings;
    s.SpareWarningOption = m_bSpareWarningOption;
}

void CompilerWarningsPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(PrefCheck(1203, "Only report 'typedef conversion' errors once", m_bSingleTypedefError));
    c.push_back(PrefCheck(1204, "Create warning message for  unreferenced variables in include files",
                          m_bWarnUnrefIncludeVariables));
    c.push_back(PrefCheck(1206, "Ignore unimplemented 'type' keywords", m_bIgnoreUnimplementedKeywords));
    c.push_back(PrefCheck(1205, "Create warning message for unreferenced 'typedef' in main files",
                          m_bWarnUnrefTypedef));
    c.push_back(PrefCheck(1208, "Create warning message for main file variables that are not 'read'.",
                          m_bWarnUnreadMainVariables));
    c.push_back(PrefCheck(1210,
                          "Treat ':' for ';' and other similar substitutions as errors rather than warnings",
                          m_bSubstitutionsAsErrors));
    c.push_back(
        PrefCheck(1211, "Treat out of range constant variables initializations as warnings instead of errors",
                  m_bOutOfRangeAsWarnings));
    c.push_back(PrefUnboundCheck(1167, "Spare Option"));
    c.push_back(PrefUnboundCheck(1207, "Spare Flag"));
}

void CompilerWarningsPage::OnControlChanged(int /*nId*/, bool /*bChanged*/) {
    SetModified();
}
