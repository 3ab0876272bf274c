// Four small pages: "Debugger" (polling), "Intrinsic Help", "Internal" (tracing) and
// "Environment" (splash screen, menu options, completion list size, controller and link options).
#pragma once
#include "app/dialogs/preference_page.h"

// The Debugger page's controls.
enum : int {
    IDC_PREF_POLLING_DELAY = 1156,
    IDC_PREF_POLLING_DURATION = 1158,
    IDC_PREF_CONTINUOUS_POLLING = 33359,
    IDC_PREF_MESSAGE_LOG_VIEW = 33360,
    IDC_PREF_NO_AUTO_SCROLL = 33361,
};

class DebuggerPage : public PreferencePage {
  public:
    DebuggerPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;
    int32_t m_nPollingDelay = 0, m_bContinuousPolling = 0, m_bMessageLog = 0, m_bNoAutoScroll = 0,
            m_nPollingDuration = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
};

class IntrinsicHelpPage : public PreferencePage {
  public:
    IntrinsicHelpPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    int32_t m_bHelpWindow = 0, m_bSingleExpand = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
};

class InternalPage : public PreferencePage {
  public:
    InternalPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    int32_t m_bTraceRegisterAllocation = 0, m_bTraceScanner = 0, m_bAudit = 0, m_bTracePreprocessor = 0,
            m_nMessageTraceLevel = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
    void OnControlChanged(int nId, bool bChanged) override;
};

class EnvironmentPage : public PreferencePage {
  public:
    EnvironmentPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;
    int32_t m_bAllDebuggingCommands = 0, m_bSplashScreen = 0, m_bSystemIncludesInMenu = 0,
            m_bSuperUserLevel = 0, m_nSplashTime = 0, m_nCompletionListSize = 0, m_bRobolab = 0,
            m_bSkipFirmwareIntegrity = 0, m_bBluetoothPerformance = 0, m_bSpareFlag = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
    void OnControlChanged(int nId, bool bChanged) override;
};
