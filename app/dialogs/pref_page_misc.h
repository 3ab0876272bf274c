// Four small pages: "Debugger" (polling), "Intrinsic Help", "Internal" (tracing) and
// "Environment" (splash screen, menu options, completion list size, controller and link options).
#pragma once
#include "app/dialogs/preference_page.h"

// The Debugger page's controls.
enum : int {
    // Ids are not unique across pages: 1158 is also a path field on the "RCX Directories" page, so
    // code that handles an id has to know which page it belongs to.
    IDC_PREF_POLLING_DELAY = 1156,
    IDC_PREF_POLLING_DURATION = 1158,
    IDC_PREF_CONTINUOUS_POLLING = 33359,
    IDC_PREF_MESSAGE_LOG_VIEW = 33360,
    IDC_PREF_NO_AUTO_SCROLL = 33361,
};

// Edits stay in the members until StoreToSettings copies them out.
class DebuggerPage : public PreferencePage {
  public:
    DebuggerPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;
    // The delay is in milliseconds, 0 to 5000, and the duration in minutes, 0 to 60.
    int32_t m_nPollingDelay = 0, m_bContinuousPolling = 0, m_bMessageLog = 0, m_bNoAutoScroll = 0,
            m_nPollingDuration = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
};

// The Intrinsic Help page's controls.
enum : int {
    IDC_PREF_HELP_WINDOW = 1560,
    IDC_PREF_SINGLE_EXPAND = 1561,
};

// Has no number fields to register, so it leaves OnInitDialog to the base class.
class IntrinsicHelpPage : public PreferencePage {
  public:
    IntrinsicHelpPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    int32_t m_bHelpWindow = 0, m_bSingleExpand = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
};

// The Internal page's controls.
enum : int {
    IDC_PREF_TRACE_SCANNER = 1141, // group: compiler tracing
    IDC_PREF_TRACE_REGISTER_ALLOCATION = 1144,
    IDC_PREF_TRACE_PREPROCESSOR = 1152,
    IDC_PREF_INTERNAL_AUDITS = 1150,
    // These four are one choice and stand for m_nMessageTraceLevel values 0, 1, 2 and 3, in this
    // order.
    IDC_PREF_TRACE_NONE = 1842, // group: the message trace level
    IDC_PREF_TRACE_MESSAGES = 1843,
    IDC_PREF_TRACE_LOW_LEVEL = 1844,
    IDC_PREF_TRACE_CHARACTERS = 1845,
};

// Storing also passes a changed trace level to the host, if the page has a sheet.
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

// The Environment page's controls.
enum : int {
    IDC_PREF_ALL_DEBUGGING_COMMANDS = 1151,
    IDC_PREF_SPLASH_SCREEN = 1182,
    IDC_PREF_SPLASH_TIME = 1230,
    IDC_PREF_COMPLETION_LIST_SIZE = 1543,
    IDC_PREF_SYSTEM_INCLUDES_IN_MENU = 1153,
    IDC_PREF_SUPER_USER_LEVEL = 1154,
    IDC_PREF_ROBOLAB = 1178,
    IDC_PREF_SKIP_FIRMWARE_INTEGRITY = 1179,
    IDC_PREF_BLUETOOTH_PERFORMANCE = 1180,
    IDC_PREF_SPARE_INTERNAL_FLAG = 1181,
};

// Storing also refreshes the dynamic menus, but only when the super user level changed and the
// page has a sheet.
class EnvironmentPage : public PreferencePage {
  public:
    EnvironmentPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;
    // The zeros hold until LoadFromSettings runs; for the list size, 0 lies outside the 1 to 30
    // given to its control.
    int32_t m_bAllDebuggingCommands = 0, m_bSplashScreen = 0, m_bSystemIncludesInMenu = 0,
            m_bSuperUserLevel = 0, m_nSplashTime = 0, m_nCompletionListSize = 0, m_bRobolab = 0,
            m_bSkipFirmwareIntegrity = 0, m_bBluetoothPerformance = 0, m_bSpareFlag = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
    // The two number fields mark the page as modified only with bChanged set; the check boxes do
    // so regardless.
    void OnControlChanged(int nId, bool bChanged) override;
};
