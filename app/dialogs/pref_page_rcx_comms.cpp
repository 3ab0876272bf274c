#include "app/dialogs/pref_page_rcx_comms.h"

#include "core/link_services.h"
#include "core/settings.h"

#include <cstdio>

namespace {
int32_t ClampRange(int32_t n) {
    return n < 0 ? 0 : n > 2 ? 2 : n;
}
int32_t CarrierChoiceOf(int32_t nFrequency) {
    return nFrequency == 38 ? 0 : nFrequency == 76 ? 1 : 2;
}
} // namespace

std::string RcxSpeedText(int nBaudIndex, bool bComplementsDisabled) {
    int nFactor = BaudRateFromIndex(ClampBaudIndex(nBaudIndex)) / 2400;
    if (bComplementsDisabled)
        nFactor *= 2;
    switch (nFactor) {
    case 1:
        return "";
    case 2:
        return "Messaging at twice normal speed";
    case 4:
        return "Messaging at four times normal speed";
    case 8:
        return "Messaging at eight times normal speed";
    default: {
        char sz[64];
        std::snprintf(sz, sizeof sz, "Messaging at %d times normal speed", nFactor);
        return sz;
    }
    }
}

RcxCommunicationsPage::RcxCommunicationsPage() : PreferencePage(7, "RCX Communications") {}

void RcxCommunicationsPage::LoadFromSettings() {
    const CVeltraSettingsData& s = theSettings;
    m_nBaudIndex = ClampBaudIndex(s.BaudRate);
    m_bComplementsDisabled = s.FastMessaging;
    m_nFirmwareDownloadMode = s.FastDownloading;
    m_bLongRange = s.LongRange ? 1 : 0;
    m_nPreambleLength = s.PreambleSize;
    m_bPreamble = s.AutoInsertPreambleForRobustness ? 1 : 0;
    m_nParity = s.ParityType;
    m_nUsbFirstCharTimeout = s.USBFirstCharTimeout;
    m_nUsbInterCharTimeout = s.USBInterCharTimeout;
    m_nUsbWriteTimeout = s.USBWriteTimeout;
    m_nCarrierFrequency = s.sUsbCxrFrequency;
    m_nUsbRange = ClampRange(s.USBTransmitRange);
    m_nInterCharTimeout = s.InterCharTimeout;
    m_nCarrierChoice = CarrierChoiceOf(m_nCarrierFrequency);
}

void RcxCommunicationsPage::StoreToSettings() {
    CSettingsWriteGuard guard;
    CVeltraSettingsData& s = theSettings;
    s.BaudRate = ClampBaudIndex(m_nBaudIndex);
    s.FastMessaging = m_bComplementsDisabled;
    s.FastDownloading = m_nFirmwareDownloadMode;
    s.LongRange = m_bLongRange ? 1 : 0;
    s.PreambleSize = m_nPreambleLength;
    s.AutoInsertPreambleForRobustness = m_bPreamble ? 1 : 0;
    s.ParityType = m_nParity;
    s.USBFirstCharTimeout = m_nUsbFirstCharTimeout;
    s.USBInterCharTimeout = m_nUsbInterCharTimeout;
    s.USBWriteTimeout = m_nUsbWriteTimeout;
    s.sUsbCxrFrequency = m_nCarrierFrequency;
    s.USBTransmitRange = ClampRange(m_nUsbRange);
    s.InterCharTimeout = m_nInterCharTimeout;
}

void RcxCommunicationsPage::OnInitDialog() {
    for (int nId : {1195, 1196, 1159, 1206, 1227, 1160})
        RegisterNumberField(nId);
}

std::string RcxCommunicationsPage::ControlText(int nId) {
    return nId == 1098 ? RcxSpeedText(m_nBaudIndex, m_bComplementsDisabled != 0) : "";
}

void RcxCommunicationsPage::OnFocus(int nId) {
    if (nId == 1160)
        m_nCarrierChoice = 2;
}

void RcxCommunicationsPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(PrefGroup(0, "Baud Rate"));
    c.push_back(PrefRadio(1084, "2400", m_nBaudIndex, 0));
    c.push_back(PrefRadio(1064, "4800", m_nBaudIndex, 1));
    c.push_back(PrefRadio(1074, "9600", m_nBaudIndex, 2));
    c.push_back(PrefRadio(1075, "115.2K", m_nBaudIndex, 6));
    c.push_back(PrefEndGroup());
    c.push_back(PrefCheck(1100, "Disable complement bytes in messages", m_bComplementsDisabled));
    c.push_back(PrefLabel(1098, "Messaging at normal speed"));
    c.push_back(PrefGroup(0, "Firmware Downloading Mode"));
    c.push_back(PrefRadio(1020, "Standard (2400, complements)", m_nFirmwareDownloadMode, 0));
    c.push_back(PrefRadio(1021, "2400, no complements", m_nFirmwareDownloadMode, 1));
    c.push_back(PrefRadio(1022, "4800, complements", m_nFirmwareDownloadMode, 2));
    c.push_back(PrefRadio(1023, "4800, no complements", m_nFirmwareDownloadMode, 3));
    c.push_back(PrefEndGroup());
    c.push_back(PrefGroup(0, "RCX Range"));
    c.push_back(PrefRadio(1065, "Short", m_bLongRange, 0));
    c.push_back(PrefRadio(1067, "Long", m_bLongRange, 1));
    c.push_back(PrefEndGroup());
    c.push_back(PrefGroup(0, "Parity Type"));
    c.push_back(PrefRadio(1070, "None", m_nParity, 0));
    c.push_back(PrefRadio(1071, "Even", m_nParity, 1));
    c.push_back(PrefRadio(1072, "Odd", m_nParity, 2));
    c.push_back(PrefEndGroup());
    c.push_back(PrefNumber(1206, "Message Preamble Length", m_nPreambleLength, 0, 10));
    c.push_back(PrefCheck(1081, "Insert preamble for robustness", m_bPreamble));
    c.push_back(PrefNumber(1227, "Inter Char Timeout", m_nInterCharTimeout, 5, 30));
    c.push_back(PrefGroup(0, "Range"));
    c.push_back(PrefRadio(1175, "Short", m_nUsbRange, 0));
    c.push_back(PrefRadio(1174, "Medium", m_nUsbRange, 1));
    c.push_back(PrefRadio(1176, "Long", m_nUsbRange, 2));
    c.push_back(PrefEndGroup());
    c.push_back(PrefNumber(1195, "First read char timeout", m_nUsbFirstCharTimeout, 0, 1000));
    c.push_back(PrefNumber(1196, "Inter-char read timeout", m_nUsbInterCharTimeout, 0, 1000));
    c.push_back(PrefNumber(1159, "Write timeout", m_nUsbWriteTimeout, 0, 1000));
    c.push_back(PrefGroup(0, "Carrier Freq"));
    c.push_back(PrefRadio(1069, "38 KHz", m_nCarrierChoice, 0));
    c.push_back(PrefRadio(1068, "76 Khz", m_nCarrierChoice, 1));
    c.push_back(PrefRadio(1077, "Custom", m_nCarrierChoice, 2));
    c.push_back(PrefNumber(1160, "", m_nCarrierFrequency, 30, 99));
    c.push_back(PrefEndGroup());
}

void RcxCommunicationsPage::OnControlChanged(int nId, bool bChanged) {
    switch (nId) {
    case 1084:
    case 1064:
    case 1074:
    case 1075:
    case 1100:
        if (bChanged)
            SetModified();
        RequestRefresh(); // the speed text follows
        break;
    case 1069:
    case 1068:
    case 1077:
        if (bChanged)
            SetModified();
        if (m_nCarrierChoice == 0)
            m_nCarrierFrequency = 38;
        else if (m_nCarrierChoice == 1)
            m_nCarrierFrequency = 76;
        RequestRefresh();
        break;
    case 1160:
        if (bChanged)
            SetModified();
        m_nCarrierChoice = CarrierChoiceOf(m_nCarrierFrequency);
        RequestRefresh();
        break;
    default:
        PreferencePage::OnControlChanged(nId, bChanged);
    }
}
