/*
 * Connects four small option pages to the program settings. A load copies settings into a page's
 * members, DescribeControls builds the controls from those members, and a store copies them back
 * while a CSettingsWriteGuard is alive. Two of the pages also act on the running program: a
 * changed trace level or super user menu level leads to a call on the sheet's host, if the page
 * has a sheet. Both detect the change by comparing the member with the old setting, which has to
 * happen before that setting is overwritten.
 */
#include "app/dialogs/pref_page_misc.h"

#include "app/dialogs/preferences_sheet.h"
#include "core/settings.h"

// ---- Debugger ----

DebuggerPage::DebuggerPage() : PreferencePage(10, "Debugger") {}

// Replaces edits not yet stored, since the members hold the page's working values.
void DebuggerPage::LoadFromSettings() {
    const CVeltraSettingsData& s = theSettings;
    m_nPollingDelay = s.PollingDelay;
    m_bContinuousPolling = s.AutostartContinuousPolling;
    m_bMessageLog = s.AutoDisplayMessageLog;
    m_bNoAutoScroll = s.DisablePgmCounterAutoScroll;
    m_nPollingDuration = s.PollingDuration;
}

void DebuggerPage::StoreToSettings() {
    // The guard lives to the end of the function and so covers all five assignments.
    CSettingsWriteGuard guard;
    CVeltraSettingsData& s = theSettings;
    s.PollingDelay = m_nPollingDelay;
    s.AutostartContinuousPolling = m_bContinuousPolling;
    s.AutoDisplayMessageLog = m_bMessageLog;
    s.DisablePgmCounterAutoScroll = m_bNoAutoScroll;
    s.PollingDuration = m_nPollingDuration;
}

void DebuggerPage::OnInitDialog() {
    // These are the two number controls of DescribeControls, so the two lists belong together.
    RegisterNumberField(IDC_PREF_POLLING_DELAY);
    RegisterNumberField(IDC_PREF_POLLING_DURATION);
}

void DebuggerPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(PrefGroup(0, "Debugger Polling Control"));
    // The range is in milliseconds, so the longest pause between polling cycles is 5 seconds; the
    // duration below is in minutes, up to one hour.
    c.push_back(PrefNumber(IDC_PREF_POLLING_DELAY, "Delay [milliseconds] between polling cycles",
                           m_nPollingDelay, 0, 5000));
    c.push_back(PrefNumber(IDC_PREF_POLLING_DURATION, "Maximum duration of polling (minutes)",
                           m_nPollingDuration, 0, 60));
    c.push_back(PrefLabel(0, "Maximum variable words 'polled' per upload"));
    c.push_back(
        PrefCheck(IDC_PREF_CONTINUOUS_POLLING, "Continuous Polling on Startup", m_bContinuousPolling));
    c.push_back(PrefCheck(IDC_PREF_MESSAGE_LOG_VIEW,
                          "Automatic change to \"Message Log\" view when debugger activated.",
                          m_bMessageLog));
    c.push_back(PrefCheck(IDC_PREF_NO_AUTO_SCROLL,
                          "Disable auto scroll to current program line execution during background polling",
                          m_bNoAutoScroll));
    c.push_back(PrefEndGroup());
}

// ---- Intrinsic Help ----

IntrinsicHelpPage::IntrinsicHelpPage() : PreferencePage(11, "Intrinsic Help") {}

void IntrinsicHelpPage::LoadFromSettings() {
    m_bHelpWindow = theSettings.BuiltInVariablesHelp;
    m_bSingleExpand = theSettings.BuiltInVariablesSingleExpand;
}

// Writes the settings and nothing more; no host call follows, unlike on the Internal and
// Environment pages.
void IntrinsicHelpPage::StoreToSettings() {
    CSettingsWriteGuard guard;
    theSettings.BuiltInVariablesHelp = m_bHelpWindow;
    theSettings.BuiltInVariablesSingleExpand = m_bSingleExpand;
}

void IntrinsicHelpPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(
        PrefCheck(IDC_PREF_HELP_WINDOW, "Show intrinsic help details in separate Window", m_bHelpWindow));
    c.push_back(PrefCheck(IDC_PREF_SINGLE_EXPAND, "Single Expand Intrinsic Tree List", m_bSingleExpand));
}

// ---- Internal ----

InternalPage::InternalPage() : PreferencePage(13, "Internal") {}

void InternalPage::LoadFromSettings() {
    const CVeltraSettingsData& s = theSettings;
    m_bTraceRegisterAllocation = s.bTraceRegisterAllocation;
    m_bTraceScanner = s.traceScanner;
    m_bAudit = s.AlwaysAudit;
    m_bTracePreprocessor = s.TracePreprocessorOperation;
    // Despite its prefix, this setting holds a level, one of the values 0 to 3 that the radio
    // buttons offer, and not a flag.
    m_nMessageTraceLevel = s.bTraceTowerMessages;
}

void InternalPage::StoreToSettings() {
    // Runs before the assignment below, since the comparison needs the old level. A move from
    // "None" to "Low Level Messaging" compares 2 with 0 and passes 2 to the host; a second store
    // finds 2 equal to 2 and passes nothing.
    if (m_nMessageTraceLevel != theSettings.bTraceTowerMessages && m_pSheet)
        m_pSheet->Host().SetNxtTraceLevelIfOpen(m_nMessageTraceLevel);
    // Created after the host call, so the guard covers just the settings writes.
    CSettingsWriteGuard guard;
    CVeltraSettingsData& s = theSettings;
    s.bTraceRegisterAllocation = m_bTraceRegisterAllocation;
    s.traceScanner = m_bTraceScanner;
    s.AlwaysAudit = m_bAudit;
    s.TracePreprocessorOperation = m_bTracePreprocessor;
    s.bTraceTowerMessages = m_nMessageTraceLevel;
}

void InternalPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(PrefGroup(0, "CompilerTracing"));
    c.push_back(PrefCheck(IDC_PREF_TRACE_SCANNER, "Trace Token Scanner", m_bTraceScanner));
    c.push_back(PrefCheck(IDC_PREF_TRACE_REGISTER_ALLOCATION, "Trace Register Allocation",
                          m_bTraceRegisterAllocation));
    c.push_back(PrefCheck(IDC_PREF_TRACE_PREPROCESSOR, "Trace Preprocessor Operation", m_bTracePreprocessor));
    c.push_back(PrefCheck(IDC_PREF_INTERNAL_AUDITS, "Frequent Internal Audits", m_bAudit));
    c.push_back(PrefEndGroup());
    c.push_back(PrefGroup(0, "Message Tracing"));
    // The four radio buttons share one member, and the last argument is the value a button stands
    // for: 2 in m_nMessageTraceLevel selects "Low Level Messaging".
    c.push_back(PrefRadio(IDC_PREF_TRACE_NONE, "None", m_nMessageTraceLevel, 0));
    c.push_back(PrefRadio(IDC_PREF_TRACE_MESSAGES, "Messages", m_nMessageTraceLevel, 1));
    c.push_back(PrefRadio(IDC_PREF_TRACE_LOW_LEVEL, "Low Level Messaging", m_nMessageTraceLevel, 2));
    c.push_back(PrefRadio(IDC_PREF_TRACE_CHARACTERS, "Character Level", m_nMessageTraceLevel, 3));
    c.push_back(PrefEndGroup());
}

// A report marks the page as modified whichever control it comes from and whether or not bChanged
// is set.
void InternalPage::OnControlChanged(int /*nId*/, bool /*bChanged*/) {
    SetModified();
}

// ---- Environment ----

EnvironmentPage::EnvironmentPage() : PreferencePage(14, "Environment") {}

void EnvironmentPage::LoadFromSettings() {
    const CVeltraSettingsData& s = theSettings;
    m_bAllDebuggingCommands = s.AllDebuggingCommands;
    m_bSplashScreen = s.ShowSplashScreenOnStartup;
    m_bSystemIncludesInMenu = s.ShowSystemIncludesInMenu;
    m_bSuperUserLevel = s.EnableSuperUserMenuLevel;
    m_nSplashTime = s.splashScreenDisplayTime;
    m_nCompletionListSize = s.MaxItemsInAutoCompleteList;
    m_bRobolab = s.Robolab;
    m_bSkipFirmwareIntegrity = s.SkipFirmwareVersionIntegrity;
    m_bBluetoothPerformance = s.OptimizeBTPerformance;
    // The names differ: the page's spare flag is kept as EmptyKeyOption in the settings.
    m_bSpareFlag = s.EmptyKeyOption;
}

void EnvironmentPage::StoreToSettings() {
    // Carries the result of the comparison out of the guarded block to the menu refresh.
    bool bMenus = false;
    {
        CSettingsWriteGuard guard;
        CVeltraSettingsData& s = theSettings;
        s.AllDebuggingCommands = m_bAllDebuggingCommands;
        s.ShowSplashScreenOnStartup = m_bSplashScreen;
        s.ShowSystemIncludesInMenu = m_bSystemIncludesInMenu;
        // Must stand before the next assignment, which makes both sides equal.
        bMenus = s.EnableSuperUserMenuLevel != m_bSuperUserLevel;
        s.EnableSuperUserMenuLevel = m_bSuperUserLevel;
        s.splashScreenDisplayTime = m_nSplashTime;
        s.MaxItemsInAutoCompleteList = m_nCompletionListSize;
        s.Robolab = m_bRobolab;
        s.SkipFirmwareVersionIntegrity = m_bSkipFirmwareIntegrity;
        s.OptimizeBTPerformance = m_bBluetoothPerformance;
        s.EmptyKeyOption = m_bSpareFlag;
    }
    // By now the guard is gone and the settings hold the new menu level, so a refresh that reads
    // them sees the new value.
    if (bMenus && m_pSheet)
        m_pSheet->Host().RefreshDynamicMenus(true);
}

void EnvironmentPage::OnInitDialog() {
    // Both ids also get their own treatment in OnControlChanged.
    RegisterNumberField(IDC_PREF_SPLASH_TIME);
    RegisterNumberField(IDC_PREF_COMPLETION_LIST_SIZE);
}

void EnvironmentPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(
        PrefCheck(IDC_PREF_ALL_DEBUGGING_COMMANDS, "All debugging commands", m_bAllDebuggingCommands));
    c.push_back(PrefCheck(IDC_PREF_SPLASH_SCREEN, "Show Splash Screen on Startup", m_bSplashScreen));
    c.push_back(PrefNumber(IDC_PREF_SPLASH_TIME, "Splash Screen Display Time", m_nSplashTime, 0, 20));
    // The lower bound is 1, while the splash time above may be 0.
    c.push_back(PrefNumber(IDC_PREF_COMPLETION_LIST_SIZE, "Maximum items in auto complete list",
                           m_nCompletionListSize, 1, 30));
    c.push_back(PrefCheck(IDC_PREF_SYSTEM_INCLUDES_IN_MENU, "Show system include files in \"view\" menu",
                          m_bSystemIncludesInMenu));
    c.push_back(PrefCheck(IDC_PREF_SUPER_USER_LEVEL, "Enable Super User Menu Level", m_bSuperUserLevel));
    c.push_back(PrefCheck(IDC_PREF_ROBOLAB, "Robolab", m_bRobolab));
    c.push_back(PrefCheck(IDC_PREF_SKIP_FIRMWARE_INTEGRITY, "Skip Integrity Checking on Firmware Version",
                          m_bSkipFirmwareIntegrity));
    c.push_back(PrefCheck(IDC_PREF_BLUETOOTH_PERFORMANCE, "Optimize Bluetooth Performance ",
                          m_bBluetoothPerformance));
    c.push_back(PrefCheck(IDC_PREF_SPARE_INTERNAL_FLAG, "Spare Internal Flag", m_bSpareFlag));
}

void EnvironmentPage::OnControlChanged(int nId, bool bChanged) {
    // For the two number fields a report counts only when bChanged is set. The early return keeps
    // an unchanged field from reaching the SetModified below, which serves the check boxes.
    if (nId == IDC_PREF_SPLASH_TIME || nId == IDC_PREF_COMPLETION_LIST_SIZE) {
        if (bChanged) {
            SetModified();
            RequestRefresh();
        }
        return;
    }
    SetModified();
}
