// The controller option pages "RCX", "NXT" and "FTC". RCX and NXT share four options of the
// brick: both pages edit one copy of them, so an edit on one page shows on the other.
#pragma once
#include "app/dialogs/preference_page.h"

// The four shared controls, the same on the RCX and the NXT page.
enum : int {
    IDC_PREF_MAX_OPCODES_PER_TIMESLICE = 1139,
    IDC_PREF_TASK_STACK_SIZE = 1166,
    IDC_PREF_SHUTDOWN_VOLTAGE = 1163,
    IDC_PREF_NO_POWER_DOWN_ON_AC = 1174,
};

// The RCX page's own controls.
enum : int {
    IDC_PREF_MOTOR_TRANSITION_DELAY = 1162,
    IDC_PREF_SENSOR_REFRESH_RATE = 1164,
    IDC_PREF_SENSOR_DELAY_CYCLES = 1167,
    IDC_PREF_LCD_REFRESH_RATE = 1165,
    IDC_PREF_PROGRAM_1 = 1099, // to 1103, "Program 1" to "Program 5"
    IDC_PREF_PC_MOTORS = 1179,
    IDC_PREF_RCX_FLOAT_INACTIVE = 1175,
    IDC_PREF_WATCH_HH_MM = 1095, // group: the watch format
    IDC_PREF_WATCH_MM_SS = 1096,
    IDC_PREF_WATCH_M_SS_S = 1097,
};

// The NXT page's own controls.
enum : int {
    IDC_PREF_I2C_RETRIES = 1167,
    IDC_PREF_SOUND_VOLUME = 1168,
    IDC_PREF_BT_STREAM_SWITCH_DELAY = 1164,
    IDC_PREF_MINIMIZE_BT_ACKS = 1176,
    IDC_PREF_NXT_FLOAT_INACTIVE = 1175,
    IDC_PREF_LEGACY_RCX_SENSORS = 1177,
    IDC_PREF_HITECHNIC_SENSORS = 1178,
    IDC_PREF_MINDSENSORS_SENSORS = 1179,
    IDC_PREF_CUSTOM_SENSORS = 1180,
};

// The FTC page's controls.
enum : int {
    IDC_PREF_SERVO_EMULATION = 1739,
    IDC_PREF_RESET_SERVOS_ON_EXIT = 1217,
    IDC_PREF_FAST_I2C = 1218,
    IDC_PREF_SERVO_SHUTDOWN_VOLTAGE = 1740,
    IDC_PREF_SERVO_UPDATE_INTERVAL = 1741,
    IDC_PREF_COMPETITION_MAILBOX = 1762,
    IDC_PREF_MAX_DAISY_CHAINED = 1944,
    IDC_PREF_MAX_MOTOR_CONTROLLERS = 1942,
    IDC_PREF_MAX_SERVO_CONTROLLERS = 1941,
    IDC_PREF_MAX_TOUCH_MUXES = 1943,
};

// The four options both bricks have, one copy for the program.
struct BrickSharedOptions {
    int32_t nMaxOpcodesPerTimeslice = 0;
    int32_t nDefaultTaskStackSize = 0;
    int32_t nShutdownVoltage = 0;
    int32_t bNoPowerDownOnACAdaptor = 0;
};
extern BrickSharedOptions g_brickSharedOptions;

class BrickOptionsPage : public PreferencePage {
  public:
    BrickOptionsPage(int nSlot, const char* pszTitle);
    // Every load takes the shared options from the settings again, so that an edit cancelled on
    // either page is not stored by a later OK.
    void LoadFromSettings() override;
    void StoreToSettings() override;

  protected:
    void DescribeSharedControls(std::vector<PrefControl>& controls);
};

class RcxPage : public BrickOptionsPage {
  public:
    RcxPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;

    int32_t m_nMotorDirectionTransitionDelay = 0, m_nSensorRefreshRate = 0, m_nSensorDelayCycles = 0,
            m_nLCDRefreshRate = 0, m_nDefaultProgram = 0, m_bPFMotors = 0, m_bFloatInactive = 0,
            m_nWatchFormat = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
};

class NxtPage : public BrickOptionsPage {
  public:
    NxtPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;

    int32_t m_nI2CRetries = 0, m_nSoundVolume = 0, m_nBTStreamSwitchDelay = 0, m_bMinimizeBTAcks = 0,
            m_bFloatInactive = 0, m_bLegacyRcxSensors = 0, m_bHiTechnicSensors = 0, m_bMindSensorsSensors = 0,
            m_bCustomSensors = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
};

class FtcPage : public PreferencePage {
  public:
    FtcPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;

    int32_t m_bEmulation = 0, m_bResetOnExit = 0, m_bFastI2C = 0, m_nServoShutdownVoltage = 0,
            m_nServoUpdateInterval = -1, m_nCompetitionMailbox = 0, m_nMaxMotorCtrllrs = 0,
            m_nMaxServoCtrllrs = 0, m_nMaxTouchMUXes = 0, m_nMaxDaisyChainCtrllrs = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
};
