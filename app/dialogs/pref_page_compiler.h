// The "Compiler" and "Compiler Warnings" pages. The Compiler page's three "Code Optimization"
// buttons show and set the optimisation preset of the eight optimisation flags.
#pragma once
#include "app/dialogs/preference_page.h"
#include "core/settings.h"

class CompilerPage : public PreferencePage {
  public:
    CompilerPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;

    COptimizationFlags m_opt{};
    int32_t m_bSystemInclude = 0, m_nSymbolDisplay = 0, m_bDownloadAfterCompile = 0, m_bDisplayFiles = 0,
            m_bDebuggerAfterDownload = 0, m_nPresetChoice = 0, m_bSpareOption = 0, m_bMacroRedefinition = 0,
            m_bCompileStatistics = 0, m_bFloatExceptions = 0, m_bIntrinsicBraces = 0,
            m_bStopAllTasksEpilog = 0, m_bMotorProlog = 0, m_bIncrementalDownload = 0, m_bOpenLastProject = 0,
            m_bExecutableOnPC = 0, m_bUnderscoresInNumbers = 0, m_bZeroVariables = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
    void OnControlChanged(int nId, bool bChanged) override;
};

class CompilerWarningsPage : public PreferencePage {
  public:
    CompilerWarningsPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;

    int32_t m_bSingleTypedefError = 0, m_bWarnUnrefIncludeVariables = 0, m_bWarnUnrefTypedef = 0,
            m_bIgnoreUnimplementedKeywords = 0, m_bWarnUnreadMainVariables = 0, m_bSubstitutionsAsErrors = 0,
            m_bOutOfRangeAsWarnings = 0, m_bSpareWarningOption = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
    void OnControlChanged(int nId, bool bChanged) override;
};
