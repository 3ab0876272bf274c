// The "RCX Communications" page: the serial and USB tower settings of the infrared link, with a
// status text that tells how much faster than normal the chosen speed makes the messaging.
#pragma once
#include "app/dialogs/preference_page.h"

// The speed text for a baud index and the complement-bytes setting.
std::string RcxSpeedText(int nBaudIndex, bool bComplementsDisabled);

class RcxCommunicationsPage : public PreferencePage {
  public:
    RcxCommunicationsPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;
    void OnFocus(int nId) override;
    std::string ControlText(int nId) override;
    bool OwnsControlText(int nId) override { return nId == 1098; }

    int32_t m_nBaudIndex = 0, m_bComplementsDisabled = 0, m_nFirmwareDownloadMode = 0, m_bLongRange = 0,
            m_nPreambleLength = 0, m_bPreamble = 0, m_nParity = 0, m_nUsbFirstCharTimeout = 0,
            m_nUsbInterCharTimeout = 0, m_nUsbWriteTimeout = 0, m_nCarrierFrequency = 0, m_nCarrierChoice = 0,
            m_nUsbRange = 0, m_nInterCharTimeout = 0;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
    void OnControlChanged(int nId, bool bChanged) override;
};
