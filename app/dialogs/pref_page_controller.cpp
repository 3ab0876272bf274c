/*
 * Backs the settings pages for the RCX, NXT and FTC. The first two are built on a common base
 * page, which keeps four options in one global, g_brickSharedOptions, so both show and edit the
 * same values; the FTC page keeps its values in its own members. Values move from theSettings to
 * the members or the global on load, are edited through the described controls, and go back on
 * store. A page derived from the common base has to call the base load and store as well, or the
 * shared options would be missed.
 */
#include "app/dialogs/pref_page_controller.h"

#include "core/settings.h"

// One copy serves the RCX and NXT pages, so a value edited on one is the value the other shows and
// stores.
BrickSharedOptions g_brickSharedOptions;

namespace {
// Reduces a tick to 0 or 1: 0 stays 0, while 1, 5 or -1 all become 1.
int32_t Flag(int32_t n) {
    return n ? 1 : 0;
}
} // namespace

BrickOptionsPage::BrickOptionsPage(int nSlot, const char* pszTitle) : PreferencePage(nSlot, pszTitle) {
    // The derived part does not exist yet here, so only the base version can run; naming the class
    // says so. The shared options are filled at construction, while a derived page's own members
    // wait for its LoadFromSettings.
    BrickOptionsPage::LoadFromSettings();
}

// Fills the global, not the page, so loading either page replaces shared edits made on the other
// that are not yet stored. Load both pages before editing starts.
void BrickOptionsPage::LoadFromSettings() {
    const CVeltraSettingsData& s = theSettings;
    g_brickSharedOptions.nMaxOpcodesPerTimeslice = s.MaxOpcodesPerTimeslice;
    g_brickSharedOptions.nDefaultTaskStackSize = s.DefaultTaskStackSize;
    g_brickSharedOptions.nShutdownVoltage = s.ShutdownVoltage;
    g_brickSharedOptions.bNoPowerDownOnACAdaptor = s.NoPowerDownOnACAdaptor;
}

// Both derived pages come through here and write from the same global, so storing one after the
// other writes the same four values twice, whichever goes first.
void BrickOptionsPage::StoreToSettings() {
    CSettingsWriteGuard guard;
    CVeltraSettingsData& s = theSettings;
    s.MaxOpcodesPerTimeslice = g_brickSharedOptions.nMaxOpcodesPerTimeslice;
    s.DefaultTaskStackSize = g_brickSharedOptions.nDefaultTaskStackSize;
    s.ShutdownVoltage = g_brickSharedOptions.nShutdownVoltage;
    s.NoPowerDownOnACAdaptor = Flag(g_brickSharedOptions.bNoPowerDownOnACAdaptor);
}

// Called first by both derived pages, so the shared controls lead each list. The last two numbers
// of a number control are its range, for example 4 to 100 for the stack size; StoreToSettings does
// not check it again.
void BrickOptionsPage::DescribeSharedControls(std::vector<PrefControl>& c) {
    c.push_back(PrefNumber(IDC_PREF_MAX_OPCODES_PER_TIMESLICE, "Maximum Opcodes per Timeslice",
                           g_brickSharedOptions.nMaxOpcodesPerTimeslice, 1, 255));
    c.push_back(PrefNumber(IDC_PREF_TASK_STACK_SIZE, "Default task stack size",
                           g_brickSharedOptions.nDefaultTaskStackSize, 4, 100));
    c.push_back(PrefNumber(IDC_PREF_SHUTDOWN_VOLTAGE, "Shutdown Voltage",
                           g_brickSharedOptions.nShutdownVoltage, 6000, 10000));
    c.push_back(PrefCheck(IDC_PREF_NO_POWER_DOWN_ON_AC, "No Power Down when powered by AC Adaptor",
                          g_brickSharedOptions.bNoPowerDownOnACAdaptor));
}

// ---- RCX ----

RcxPage::RcxPage() : BrickOptionsPage(1, "RCX") {}

void RcxPage::LoadFromSettings() {
    // Refreshes the shared options; without this call only the page's own members would be read.
    BrickOptionsPage::LoadFromSettings();
    const CVeltraSettingsData& s = theSettings;
    m_nMotorDirectionTransitionDelay = s.MotorDirectionTransitionDelay;
    m_nSensorRefreshRate = s.SensorRefreshRate;
    m_nSensorDelayCycles = s.SensorDelayCycles;
    m_nLCDRefreshRate = s.LCDRefreshRate100Msec;
    m_nDefaultProgram = s.ProgramNumber;
    m_bPFMotors = s.PFMotors;
    m_bFloatInactive = s.FloatDuringInactiveMotorPwmRcx;
    m_nWatchFormat = s.nWatchFormat;
}

void RcxPage::StoreToSettings() {
    BrickOptionsPage::StoreToSettings();
    // The base method's guard ended when that call returned, so this one covers the page's own
    // writes and the two never overlap.
    CSettingsWriteGuard guard;
    CVeltraSettingsData& s = theSettings;
    s.MotorDirectionTransitionDelay = m_nMotorDirectionTransitionDelay;
    s.SensorRefreshRate = m_nSensorRefreshRate;
    s.SensorDelayCycles = m_nSensorDelayCycles;
    s.LCDRefreshRate100Msec = m_nLCDRefreshRate;
    s.ProgramNumber = m_nDefaultProgram;
    s.PFMotors = m_bPFMotors;
    s.FloatDuringInactiveMotorPwmRcx = Flag(m_bFloatInactive);
    s.nWatchFormat = m_nWatchFormat;
}

void RcxPage::OnInitDialog() {
    // Number fields are registered by id here, apart from DescribeControls, so a new field that
    // needs it has to be added in both places. The last two ids belong to the shared controls.
    const int anFields[] = {IDC_PREF_MOTOR_TRANSITION_DELAY,    IDC_PREF_SENSOR_REFRESH_RATE,
                            IDC_PREF_SENSOR_DELAY_CYCLES,       IDC_PREF_LCD_REFRESH_RATE,
                            IDC_PREF_MAX_OPCODES_PER_TIMESLICE, IDC_PREF_TASK_STACK_SIZE};
    for (int nId : anFields)
        RegisterNumberField(nId);
}

void RcxPage::DescribeControls(std::vector<PrefControl>& c) {
    DescribeSharedControls(c);
    c.push_back(PrefNumber(IDC_PREF_MOTOR_TRANSITION_DELAY, "Motor Direction Transition Delay (msec)",
                           m_nMotorDirectionTransitionDelay, 0, 255));
    c.push_back(
        PrefNumber(IDC_PREF_SENSOR_REFRESH_RATE, "Sensor Refresh Rate (msec)", m_nSensorRefreshRate, 0, 127));
    c.push_back(PrefNumber(IDC_PREF_SENSOR_DELAY_CYCLES, "Sensor Delay Cycles", m_nSensorDelayCycles, 0, 10));
    // The value counts ticks of 100 msec: 10 means one second, and the upper limit of 255 means
    // 25.5 seconds.
    c.push_back(PrefNumber(IDC_PREF_LCD_REFRESH_RATE, "LCD Refresh Rate (in 100 Msec ticks), 0 = never",
                           m_nLCDRefreshRate, 0, 255));
    c.push_back(PrefCheck(IDC_PREF_PC_MOTORS, "PC Motors", m_bPFMotors));
    c.push_back(PrefCheck(IDC_PREF_RCX_FLOAT_INACTIVE, "Use Float / Coast (vs Brake) for inactive motor PWM",
                          m_bFloatInactive));
    c.push_back(PrefGroup(0, "Default Program"));
    // Labels start at 1 but the stored value starts at 0: i = 4 gives the button "Program 5" and
    // stores 4. The ids are formed by adding i, so the five ids from IDC_PREF_PROGRAM_1 must stay
    // consecutive.
    static const char* const kPrograms[] = {"Program 1", "Program 2", "Program 3", "Program 4", "Program 5"};
    for (int i = 0; i < 5; ++i)
        c.push_back(PrefRadio(IDC_PREF_PROGRAM_1 + i, kPrograms[i], m_nDefaultProgram, i));
    c.push_back(PrefEndGroup());
    c.push_back(PrefGroup(0, "Watch Format"));
    // Stored in nWatchFormat as 0, 1 or 2, so a new format needs a new number, not a renumbering
    // of these.
    c.push_back(PrefRadio(IDC_PREF_WATCH_HH_MM, "HH:MM", m_nWatchFormat, 0));
    c.push_back(PrefRadio(IDC_PREF_WATCH_MM_SS, "MM:SS", m_nWatchFormat, 1));
    c.push_back(PrefRadio(IDC_PREF_WATCH_M_SS_S, "M:SS.S", m_nWatchFormat, 2));
    c.push_back(PrefEndGroup());
}

// ---- NXT ----

NxtPage::NxtPage() : BrickOptionsPage(2, "NXT") {}

void NxtPage::LoadFromSettings() {
    BrickOptionsPage::LoadFromSettings();
    const CVeltraSettingsData& s = theSettings;
    m_nI2CRetries = s.MaximumI2CRetries;
    m_nSoundVolume = s.DefaultSoundVolume;
    m_nBTStreamSwitchDelay = s.BTtreamSwitchDelay;
    m_bMinimizeBTAcks = s.MinimzeBluetoothACKs;
    m_bFloatInactive = s.FloatDuringInactiveMotorPwmNxt;
    m_bLegacyRcxSensors = s.AllowLegacyRCXSensors;
    m_bHiTechnicSensors = s.AllowHiTechnicSensors;
    m_bMindSensorsSensors = s.AllowMindSensorsSensors;
    m_bCustomSensors = s.AllowUserCustomSensors;
}

void NxtPage::StoreToSettings() {
    BrickOptionsPage::StoreToSettings();
    CSettingsWriteGuard guard;
    CVeltraSettingsData& s = theSettings;
    s.MaximumI2CRetries = m_nI2CRetries;
    s.DefaultSoundVolume = m_nSoundVolume;
    s.BTtreamSwitchDelay = m_nBTStreamSwitchDelay;
    s.MinimzeBluetoothACKs = m_bMinimizeBTAcks;
    s.FloatDuringInactiveMotorPwmNxt = Flag(m_bFloatInactive);
    s.AllowLegacyRCXSensors = m_bLegacyRcxSensors;
    s.AllowHiTechnicSensors = m_bHiTechnicSensors;
    s.AllowMindSensorsSensors = m_bMindSensorsSensors;
    s.AllowUserCustomSensors = m_bCustomSensors;
}

void NxtPage::OnInitDialog() {
    // Names two of the shared fields again, because each page registers them for itself.
    const int anFields[] = {IDC_PREF_BT_STREAM_SWITCH_DELAY, IDC_PREF_MAX_OPCODES_PER_TIMESLICE,
                            IDC_PREF_TASK_STACK_SIZE};
    for (int nId : anFields)
        RegisterNumberField(nId);
}

void NxtPage::DescribeControls(std::vector<PrefControl>& c) {
    DescribeSharedControls(c);
    c.push_back(PrefNumber(IDC_PREF_I2C_RETRIES, "Maximum I2C Message Retries", m_nI2CRetries, 0, 5));
    c.push_back(PrefNumber(IDC_PREF_SOUND_VOLUME, "Default Sound Volume", m_nSoundVolume, 0, 4));
    c.push_back(PrefNumber(IDC_PREF_BT_STREAM_SWITCH_DELAY, "Bluetooth Stream Switch Delay",
                           m_nBTStreamSwitchDelay, 3, 255));
    c.push_back(PrefCheck(IDC_PREF_MINIMIZE_BT_ACKS, "Minimize Bluetooth ACKs", m_bMinimizeBTAcks));
    c.push_back(PrefCheck(IDC_PREF_NXT_FLOAT_INACTIVE, "Use Float  / Coast (vs Brake) for inactive motor PWM",
                          m_bFloatInactive));
    c.push_back(PrefCheck(IDC_PREF_LEGACY_RCX_SENSORS, "Allow Legacy RCX Sensors", m_bLegacyRcxSensors));
    c.push_back(
        PrefCheck(IDC_PREF_HITECHNIC_SENSORS, "Allow 3rd Party Sensors from HiTechnic", m_bHiTechnicSensors));
    c.push_back(PrefCheck(IDC_PREF_MINDSENSORS_SENSORS, "Allow 3rd Party Sensors from MindSensors",
                          m_bMindSensorsSensors));
    c.push_back(PrefCheck(IDC_PREF_CUSTOM_SENSORS, "Allow Custom Designed Sensors", m_bCustomSensors));
}

// ---- FTC ----

FtcPage::FtcPage() : PreferencePage(3, "FTC") {}

// Leaves g_brickSharedOptions alone: the page derives from PreferencePage directly, so unlike the
// RCX and NXT pages it has no shared options to load first.
void FtcPage::LoadFromSettings() {
    const CVeltraSettingsData& s = theSettings;
    m_bEmulation = s.UseFTCPrototypeHardware;
    m_bResetOnExit = s.ResetServoControllerOnProgramExit;
    m_bFastI2C = s.UseFTCFastI2CMessaging;
    m_nServoShutdownVoltage = s.FtcServoShutdownVoltage;
    m_nServoUpdateInterval = s.FtcServoUpdateInterval;
    m_nCompetitionMailbox = s.CompetitionMailbox;
    m_nMaxMotorCtrllrs = s.MaxMotorCtrllrs;
    m_nMaxServoCtrllrs = s.MaxServoCtrllrs;
    m_nMaxTouchMUXes = s.MaxTouchMUXes;
    m_nMaxDaisyChainCtrllrs = s.FtcMaxDaisyChainCtrllrs;
}

void FtcPage::StoreToSettings() {
    CSettingsWriteGuard guard;
    CVeltraSettingsData& s = theSettings;
    s.UseFTCPrototypeHardware = m_bEmulation;
    s.ResetServoControllerOnProgramExit = m_bResetOnExit;
    s.UseFTCFastI2CMessaging = m_bFastI2C;
    s.FtcServoShutdownVoltage = m_nServoShutdownVoltage;
    s.FtcServoUpdateInterval = m_nServoUpdateInterval;
    s.CompetitionMailbox = m_nCompetitionMailbox;
    s.MaxMotorCtrllrs = m_nMaxMotorCtrllrs;
    s.MaxServoCtrllrs = m_nMaxServoCtrllrs;
    s.MaxTouchMUXes = m_nMaxTouchMUXes;
    s.FtcMaxDaisyChainCtrllrs = m_nMaxDaisyChainCtrllrs;
}

void FtcPage::OnInitDialog() {
    for (int nId : {IDC_PREF_SERVO_SHUTDOWN_VOLTAGE, IDC_PREF_SERVO_UPDATE_INTERVAL,
                    IDC_PREF_COMPETITION_MAILBOX, IDC_PREF_MAX_DAISY_CHAINED})
        RegisterNumberField(nId);
}

void FtcPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(
        PrefCheck(IDC_PREF_SERVO_EMULATION, "Use Servo Controller Emulation Mode (no h/w)", m_bEmulation));
    c.push_back(
        PrefCheck(IDC_PREF_RESET_SERVOS_ON_EXIT, "Reset servos and motors on program exit", m_bResetOnExit));
    c.push_back(PrefCheck(IDC_PREF_FAST_I2C,
                          "Use Fast I2C Messaging for Servo Controller (may be unreliable)", m_bFastI2C));
    c.push_back(PrefNumber(IDC_PREF_SERVO_SHUTDOWN_VOLTAGE, "Servo Controller Battery Shutdown Voltage",
                           m_nServoShutdownVoltage, 0, 15000));
    // The lower limit is -1 because that value means keep what the NXT has stored; the range must
    // go on admitting it, and the member must stay signed.
    c.push_back(
        PrefNumber(IDC_PREF_SERVO_UPDATE_INTERVAL,
                   "Servo Controller Update Interval (milli-seconds. -1 to use existing value stored in NXT)",
                   m_nServoUpdateInterval, -1, 100));
    c.push_back(PrefNumber(IDC_PREF_COMPETITION_MAILBOX, "Competition Mailbox", m_nCompetitionMailbox, 0, 9));
    // Starts at 1, unlike the three limits below, which may be 0.
    c.push_back(PrefNumber(IDC_PREF_MAX_DAISY_CHAINED, "Maximum Dasiy Chained Controllers",
                           m_nMaxDaisyChainCtrllrs, 1, 4));
    c.push_back(
        PrefNumber(IDC_PREF_MAX_MOTOR_CONTROLLERS, "Maximum Motor Controllers", m_nMaxMotorCtrllrs, 0, 4));
    c.push_back(
        PrefNumber(IDC_PREF_MAX_SERVO_CONTROLLERS, "Maximum Servo Controllers", m_nMaxServoCtrllrs, 0, 4));
    c.push_back(PrefNumber(IDC_PREF_MAX_TOUCH_MUXES, "Maximum Touch MUXes", m_nMaxTouchMUXes, 0, 4));
}
