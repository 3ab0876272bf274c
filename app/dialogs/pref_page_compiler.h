// The "Compiler" and "Compiler Warnings" pages. The Compiler page's three "Code Optimization"
// buttons show and set the optimisation preset of the eight optimisation flags.
#pragma once
#include "app/dialogs/preference_page.h"
#include "core/settings.h"

// The Compiler page's controls.
enum : int {
    IDC_PREF_USE_SYSTEM_INCLUDE = 1110,
    IDC_PREF_DISPLAY_FILES_IN_LISTINGS = 1151,
    IDC_PREF_MACRO_REDEFINITION = 1117,
    IDC_PREF_INTRINSIC_ROUND_BRACES = 1200,
    IDC_PREF_MOTOR_PROLOG = 1205,
    IDC_PREF_STOP_ALL_TASKS_EPILOG = 1202,
    IDC_PREF_OPEN_LAST_PROJECT = 1208,
    IDC_PREF_EXECUTABLE_ON_PC = 1209,
    IDC_PREF_COMPILE_STATISTICS = 1155,
    IDC_PREF_FLOAT_EXCEPTIONS = 1156,
    IDC_PREF_UNDERSCORES_IN_NUMBERS = 1207,
    IDC_PREF_ZERO_VARIABLES = 1210,
    IDC_PREF_PRESET_DEBUGGER = 1454, // group: the optimisation preset
    IDC_PREF_PRESET_RELEASE = 1455,
    IDC_PREF_PRESET_CUSTOM = 1456,
    IDC_PREF_ELIMINATE_NOOPS = 1105,
    IDC_PREF_ELIMINATE_COMMENTS = 1112,
    IDC_PREF_ELIMINATE_DEAD_CODE = 1107,
    IDC_PREF_ELIMINATE_ARITHMETIC = 1109,
    IDC_PREF_OPTIMIZE_JUMPS = 1106,
    IDC_PREF_ELIMINATE_DOUBLE_JUMPS = 1113,
    IDC_PREF_COLLAPSE_TRINARY = 1166,
    IDC_PREF_REORDER_CODE = 1165,
    IDC_PREF_ARRAY_BOUNDS_CHECK = 1116,
    IDC_PREF_SPARE_OPTION = 1167, // not bound
    IDC_PREF_DOWNLOAD_AFTER_COMPILE = 1104,
    IDC_PREF_DEBUGGER_AFTER_DOWNLOAD = 1142,
    IDC_PREF_INCREMENTAL_DOWNLOAD = 1108,
    IDC_PREF_SYMBOLS_REFERENCED = 1168, // group: the symbol table display
    IDC_PREF_SYMBOLS_USER_DEFINED = 1169,
    IDC_PREF_SYMBOLS_REFERENCED_SYSTEM = 1170,
    IDC_PREF_SYMBOLS_ALL_SYSTEM = 1171,
};

// The Compiler Warnings page's controls.
enum : int {
    // Ids are unique within a page only: 1167, 1205, 1207, 1208 and 1210 also belong to controls
    // on the Compiler page, so an id has to be read together with its page.
    IDC_PREF_SINGLE_TYPEDEF_ERROR = 1203,
    IDC_PREF_WARN_UNREFERENCED_INCLUDE_VARIABLES = 1204, // ticked when the setting is off
    IDC_PREF_IGNORE_UNIMPLEMENTED_KEYWORDS = 1206,
    IDC_PREF_WARN_UNREFERENCED_TYPEDEF = 1205,
    IDC_PREF_WARN_UNREAD_MAIN_VARIABLES = 1208,
    IDC_PREF_SUBSTITUTIONS_AS_ERRORS = 1210,
    IDC_PREF_OUT_OF_RANGE_AS_WARNINGS = 1211,
    IDC_PREF_WARNINGS_SPARE_OPTION = 1167, // not bound
    IDC_PREF_WARNINGS_SPARE_FLAG = 1207,   // not bound
};

// Edits work on the members below and reach the settings in StoreToSettings alone, so dropping the
// page without storing leaves the settings as they were.
class CompilerPage : public PreferencePage {
  public:
    CompilerPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;

    // Set as a whole by a preset button and one flag at a time by the boxes; after either,
    // m_nPresetChoice has to agree with it.
    COptimizationFlags m_opt{};
    // Ticks are int32_t values with 0 for off. Two members are choices instead: m_nSymbolDisplay
    // runs from 0 to 3 and m_nPresetChoice from 0 to 2, matching the radio buttons. The preset
    // choice is derived from m_opt on load and has no setting of its own.
    int32_t m_bSystemInclude = 0, m_nSymbolDisplay = 0, m_bDownloadAfterCompile = 0, m_bDisplayFiles = 0,
            m_bDebuggerAfterDownload = 0, m_nPresetChoice = 0, m_bSpareOption = 0, m_bMacroRedefinition = 0,
            m_bCompileStatistics = 0, m_bFloatExceptions = 0, m_bIntrinsicBraces = 0,
            m_bStopAllTasksEpilog = 0, m_bMotorProlog = 0, m_bIncrementalDownload = 0, m_bOpenLastProject = 0,
            m_bExecutableOnPC = 0, m_bUnderscoresInNumbers = 0, m_bZeroVariables = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
    void OnControlChanged(int nId, bool bChanged) override;
};

// Simpler than CompilerPage: no option depends on another, and storing does nothing beyond writing
// the settings.
class CompilerWarningsPage : public PreferencePage {
  public:
    CompilerWarningsPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;

    // m_bWarnUnrefIncludeVariables holds the opposite of its setting; the others hold the
    // setting's value as it is. m_bSpareWarningOption has no control tied to it.
    int32_t m_bSingleTypedefError = 0, m_bWarnUnrefIncludeVariables = 0, m_bWarnUnrefTypedef = 0,
            m_bIgnoreUnimplementedKeywords = 0, m_bWarnUnreadMainVariables = 0, m_bSubstitutionsAsErrors = 0,
            m_bOutOfRangeAsWarnings = 0, m_bSpareWarningOption = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
    void OnControlChanged(int nId, bool bChanged) override;
};
