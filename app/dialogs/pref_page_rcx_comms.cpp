/*
 * Edits the serial and USB tower settings for RCX communication, copying them into members on load
 * and back under a write guard on store. The controls are bound directly to those members, and the
 * change handler keeps two dependent parts in step: the speed text, which follows baud rate and
 * complement bytes, and the carrier buttons, which follow the frequency. The carrier button choice
 * is derived from the frequency on load and is not stored itself.
 */
#include "app/dialogs/pref_page_rcx_comms.h"

#include "core/link_services.h"
#include "core/settings.h"

#include <cstdio>

namespace {
// Keeps the tower range within the three values that have a button: -1 becomes 0 and 5 becomes 2.
int32_t ClampRange(int32_t n) {
    return n < 0 ? 0 : n > 2 ? 2 : n;
}
// Maps a frequency to its button: 38 gives 0, 76 gives 1, and any other value, such as 50, gives 2
// for Custom.
int32_t CarrierChoiceOf(int32_t nFrequency) {
    return nFrequency == 38 ? 0 : nFrequency == 76 ? 1 : 2;
}
} // namespace

// The factor is the rate over 2400, doubled when complement bytes are off. A rate of 9600 gives 4,
// or 8 without complements; 115200 gives 48 and takes the general wording.
std::string RcxSpeedText(int nBaudIndex, bool bComplementsDisabled) {
    int nFactor = BaudRateFromIndex(ClampBaudIndex(nBaudIndex)) / 2400;
    if (bComplementsDisabled)
        nFactor *= 2;
    switch (nFactor) {
    case 1:
        // Normal speed returns an empty text; the wording for it is the one given to the label in
        // DescribeControls.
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

// Flags bound to a pair of radios or a check box are reduced to 0 or 1 here where needed, since a
// radio shows as chosen only on an exact match with its value.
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
    // Must follow the loading of the frequency, from which it is derived.
    m_nCarrierChoice = CarrierChoiceOf(m_nCarrierFrequency);
}

// Writes the members back with the same clamping as on load. Of the carrier setting only the
// frequency is written: Custom with 76 in the field comes back as the 76 button.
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

// Registered fields make SwallowsEnter true while they have the focus. Registering twice is
// harmless, so this may run again for a new window.
void RcxCommunicationsPage::OnInitDialog() {
    for (int nId : {IDC_PREF_FIRST_CHAR_TIMEOUT, IDC_PREF_BETWEEN_CHARS_TIMEOUT, IDC_PREF_WRITE_TIMEOUT,
                    IDC_PREF_PREAMBLE_LENGTH, IDC_PREF_INTER_CHAR_TIMEOUT, IDC_PREF_CARRIER_KHZ})
        RegisterNumberField(nId);
}

// Computed from the current members at each call, so the text changes only once a refresh asks for
// it again.
std::string RcxCommunicationsPage::ControlText(int nId) {
    return nId == IDC_PREF_SPEED_TEXT ? RcxSpeedText(m_nBaudIndex, m_bComplementsDisabled != 0) : "";
}

// Entering the frequency field selects Custom. The frequency itself is untouched and the page is
// not marked modified, as nothing that is stored has changed.
void RcxCommunicationsPage::OnFocus(int nId) {
    if (nId == IDC_PREF_CARRIER_KHZ)
        m_nCarrierChoice = 2;
}

void RcxCommunicationsPage::DescribeControls(std::vector<PrefControl>& c) {
    c.push_back(PrefGroup(0, "Baud Rate"));
    c.push_back(PrefRadio(IDC_PREF_BAUD_2400, "2400", m_nBaudIndex, 0));
    c.push_back(PrefRadio(IDC_PREF_BAUD_4800, "4800", m_nBaudIndex, 1));
    c.push_back(PrefRadio(IDC_PREF_BAUD_9600, "9600", m_nBaudIndex, 2));
    // The value is a baud index, not the button's position, hence the jump from 2 to 6. With an
    // index of 3 to 5 none of the four buttons would show as chosen.
    c.push_back(PrefRadio(IDC_PREF_BAUD_115K, "115.2K", m_nBaudIndex, 6));
    c.push_back(PrefEndGroup());
    c.push_back(
        PrefCheck(IDC_PREF_COMPLEMENT_OFF, "Disable complement bytes in messages", m_bComplementsDisabled));
    c.push_back(PrefLabel(IDC_PREF_SPEED_TEXT, "Messaging at normal speed"));
    c.push_back(PrefGroup(0, "Firmware Downloading Mode"));
    c.push_back(
        PrefRadio(IDC_PREF_FIRMWARE_STANDARD, "Standard (2400, complements)", m_nFirmwareDownloadMode, 0));
    c.push_back(PrefRadio(IDC_PREF_FIRMWARE_2400, "2400, no complements", m_nFirmwareDownloadMode, 1));
    c.push_back(
        PrefRadio(IDC_PREF_FIRMWARE_4800_COMPLEMENTS, "4800, complements", m_nFirmwareDownloadMode, 2));
    c.push_back(PrefRadio(IDC_PREF_FIRMWARE_4800, "4800, no complements", m_nFirmwareDownloadMode, 3));
    c.push_back(PrefEndGroup());
    c.push_back(PrefGroup(0, "RCX Range"));
    // This range and the tower range further down have similar captions but are separate settings,
    // with two and three steps.
    c.push_back(PrefRadio(IDC_PREF_RCX_RANGE_SHORT, "Short", m_bLongRange, 0));
    c.push_back(PrefRadio(IDC_PREF_RCX_RANGE_LONG, "Long", m_bLongRange, 1));
    c.push_back(PrefEndGroup());
    c.push_back(PrefGroup(0, "Parity Type"));
    c.push_back(PrefRadio(IDC_PREF_PARITY_NONE, "None", m_nParity, 0));
    c.push_back(PrefRadio(IDC_PREF_PARITY_EVEN, "Even", m_nParity, 1));
    c.push_back(PrefRadio(IDC_PREF_PARITY_ODD, "Odd", m_nParity, 2));
    c.push_back(PrefEndGroup());
    // The limits apply to typed input only. A stored value outside them is loaded as it is and
    // kept until a valid number replaces it.
    c.push_back(PrefNumber(IDC_PREF_PREAMBLE_LENGTH, "Message Preamble Length", m_nPreambleLength, 0, 10));
    c.push_back(PrefCheck(IDC_PREF_INSERT_PREAMBLE, "Insert preamble for robustness", m_bPreamble));
    c.push_back(PrefNumber(IDC_PREF_INTER_CHAR_TIMEOUT, "Inter Char Timeout", m_nInterCharTimeout, 5, 30));
    c.push_back(PrefGroup(0, "Range"));
    c.push_back(PrefRadio(IDC_PREF_TOWER_RANGE_SHORT, "Short", m_nUsbRange, 0));
    c.push_back(PrefRadio(IDC_PREF_TOWER_RANGE_MEDIUM, "Medium", m_nUsbRange, 1));
    c.push_back(PrefRadio(IDC_PREF_TOWER_RANGE_LONG, "Long", m_nUsbRange, 2));
    c.push_back(PrefEndGroup());
    c.push_back(
        PrefNumber(IDC_PREF_FIRST_CHAR_TIMEOUT, "First read char timeout", m_nUsbFirstCharTimeout, 0, 1000));
    c.push_back(PrefNumber(IDC_PREF_BETWEEN_CHARS_TIMEOUT, "Inter-char read timeout", m_nUsbInterCharTimeout,
                           0, 1000));
    c.push_back(PrefNumber(IDC_PREF_WRITE_TIMEOUT, "Write timeout", m_nUsbWriteTimeout, 0, 1000));
    c.push_back(PrefGroup(0, "Carrier Freq"));
    c.push_back(PrefRadio(IDC_PREF_CARRIER_38, "38 KHz", m_nCarrierChoice, 0));
    c.push_back(PrefRadio(IDC_PREF_CARRIER_76, "76 Khz", m_nCarrierChoice, 1));
    c.push_back(PrefRadio(IDC_PREF_CARRIER_CUSTOM, "Custom", m_nCarrierChoice, 2));
    c.push_back(PrefNumber(IDC_PREF_CARRIER_KHZ, "", m_nCarrierFrequency, 30, 99));
    c.push_back(PrefEndGroup());
}

void RcxCommunicationsPage::OnControlChanged(int nId, bool bChanged) {
    switch (nId) {
    case IDC_PREF_BAUD_2400:
    case IDC_PREF_BAUD_4800:
    case IDC_PREF_BAUD_9600:
    case IDC_PREF_BAUD_115K:
    case IDC_PREF_COMPLEMENT_OFF:
        // A click on the button already chosen arrives with bChanged false: it refreshes the text
        // but leaves the page unmodified.
        if (bChanged)
            SetModified();
        RequestRefresh(); // the speed text follows
        break;
    case IDC_PREF_CARRIER_38:
    case IDC_PREF_CARRIER_76:
    case IDC_PREF_CARRIER_CUSTOM:
        if (bChanged)
            SetModified();
        // The two fixed buttons write their frequency into the field. Custom keeps the present
        // number as a starting point, so choosing 76 and then Custom leaves 76 to be edited.
        if (m_nCarrierChoice == 0)
            m_nCarrierFrequency = 38;
        else if (m_nCarrierChoice == 1)
            m_nCarrierFrequency = 76;
        RequestRefresh();
        break;
    case IDC_PREF_CARRIER_KHZ:
        if (bChanged)
            SetModified();
        // A typed number moves the buttons: 38 or 76 selects the fixed button, and something like
        // 40 selects Custom.
        m_nCarrierChoice = CarrierChoiceOf(m_nCarrierFrequency);
        RequestRefresh();
        break;
    default:
        PreferencePage::OnControlChanged(nId, bChanged);
    }
}
