// The controller option pages "RCX", "NXT" and "FTC". RCX and NXT share four options of the
// brick: both pages edit one copy of them, so an edit on one page shows on the other.
#pragma once
#include "app/dialogs/preference_page.h"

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
