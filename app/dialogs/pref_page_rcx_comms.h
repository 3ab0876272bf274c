// The "RCX Communications" page: the serial and USB tower settings of the infrared link, with a
// status text that tells how much faster than normal the chosen speed makes the messaging.
#pragma once
#include "app/dialogs/preference_page.h"

// The speed text for a baud index and the complement-bytes setting.
std::string RcxSpeedText(int nBaudIndex, bool bComplementsDisabled);

// The page's controls.
enum : int {
    IDC_PREF_BAUD_2400 = 1084,
    IDC_PREF_BAUD_4800 = 1064,
    IDC_PREF_BAUD_9600 = 1074,
    IDC_PREF_BAUD_115K = 1075,
    IDC_PREF_COMPLEMENT_OFF = 1100,
    IDC_PREF_SPEED_TEXT = 1098,
    IDC_PREF_FIRMWARE_STANDARD = 1020,
    IDC_PREF_FIRMWARE_2400 = 1021,
    IDC_PREF_FIRMWARE_4800_COMPLEMENTS = 1022,
    IDC_PREF_FIRMWARE_4800 = 1023,
    IDC_PREF_RCX_RANGE_SHORT = 1065,
    IDC_PREF_RCX_RANGE_LONG = 1067,
    IDC_PREF_PARITY_NONE = 1070,
    IDC_PREF_PARITY_EVEN = 1071,
    IDC_PREF_PARITY_ODD = 1072,
    IDC_PREF_PREAMBLE_LENGTH = 1206,
    IDC_PREF_INSERT_PREAMBLE = 1081,
    IDC_PREF_INTER_CHAR_TIMEOUT = 1227,
    IDC_PREF_TOWER_RANGE_SHORT = 1175,
    IDC_PREF_TOWER_RANGE_MEDIUM = 1174,
    IDC_PREF_TOWER_RANGE_LONG = 1176,
    IDC_PREF_FIRST_CHAR_TIMEOUT = 1195,
    IDC_PREF_BETWEEN_CHARS_TIMEOUT = 1196,
    IDC_PREF_WRITE_TIMEOUT = 1159,
    IDC_PREF_CARRIER_38 = 1069,
    IDC_PREF_CARRIER_76 = 1068,
    IDC_PREF_CARRIER_CUSTOM = 1077,
    IDC_PREF_CARRIER_KHZ = 1160,
};

class RcxCommunicationsPage : public PreferencePage {
  public:
    RcxCommunicationsPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;
    void OnFocus(int nId) override;
    std::string ControlText(int nId) override;
    bool OwnsControlText(int nId) override { return nId == IDC_PREF_SPEED_TEXT; }

    int32_t m_nBaudIndex = 0, m_bComplementsDisabled = 0, m_nFirmwareDownloadMode = 0, m_bLongRange = 0,
            m_nPreambleLength = 0, m_bPreamble = 0, m_nParity = 0, m_nUsbFirstCharTimeout = 0,
            m_nUsbInterCharTimeout = 0, m_nUsbWriteTimeout = 0, m_nCarrierFrequency = 0, m_nCarrierChoice = 0,
            m_nUsbRange = 0, m_nInterCharTimeout = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
    void OnControlChanged(int nId, bool bChanged) override;
};
