/*
 * Runs the link test as a state machine driven from idle processing: it connects first, then sends
 * one ping or applies one pending parameter change per idle step. Several user edits only set a
 * field and a test state, and the next idle step does the talking to the robot. Edits land in
 * theSettings in memory at once, while the persistent store changes only through SaveToStore, so
 * destructors, Cancel and Restore reload the panel's keys. Each ping feeds the chart, a ring of
 * past results and the error counters, from which the status line and labels are rebuilt.
 */
#include "robot_tools/link_test_windows.h"

#include "core/elapsed_time.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "core/view_services.h"
#include "link/comm_link.h"
#include "platform/nxt/nxt_transport.h"

#include <algorithm>
#include <cstdio>

namespace {

// Starts at -1 so that the first error ping, which increments before use, reads slot 0.
int g_nPingCounter = -1; // shared by the "Get Errors" and "Counter" pings of every window
std::function<CMessagingTestDlg*(bool)> g_fnTestWindowFactory;

// The ping counter indexes this table and anRobotErrors alike, so the order here fixes the order
// of the lines RefreshRobotErrors shows.
const uint8_t kGetErrorsCodes[8] = {0x46, 0x49, 0x47, 0x4E, 0x48, 0x4B, 0x4C, 0x4D};

bool IsRcxPlatform() {
    return GetPlatformType() == PLATFORM_RCX;
}

// A reply shorter than expected reads as zero bytes instead of running past the string, so callers
// that must tell the two apart check the size themselves.
uint8_t LinkTestReplyByte(CCommWindowDlg& window, size_t i) {
    const std::string& strReply = window.LinkReply();
    return i < strReply.size() ? uint8_t(strReply[i]) : 0;
}

platform::nxt::CKestrafon* LinkTestTransport() {
    return g_pCurrentLink ? g_pCurrentLink->GetNxtTransport() : nullptr;
}

// The op selects loading or saving; a key that FindSettingsKey does not know is skipped silently.
void SerializeCommunicationsKey(const char* pszKey, int op) {
    if (const SettingsKey* pKey = FindSettingsKey("Communications", pszKey))
        SerializeSettingsKey(*pKey, theSettings, op);
}

} // namespace

// ---- the link settings panel ------------------------------------------------------------------

CCommParmsDlg::CCommParmsDlg() {
    for (int nId : {IDC_SAVE_PARMS, IDC_RESTORE_PARMS, IDC_TOWER_BOX, IDC_COMPLEMENT_OFF, IDC_BAUD_2400,
                    IDC_BAUD_4800, IDC_BAUD_9600, IDC_BAUD_115K, IDC_PARITY_BOX, IDC_PARITY_NONE,
                    IDC_PARITY_EVEN, IDC_PARITY_ODD, IDC_CARRIER_KHZ, IDC_CARRIER_38, IDC_CARRIER_76,
                    IDC_CARRIER_CUSTOM, IDC_FIRST_CHAR_TIMEOUT, IDC_BETWEEN_CHARS_TIMEOUT, IDC_WRITE_TIMEOUT})
        AddControl(nId);
    // Virtual calls do not reach derived classes during construction, so each constructor names
    // its own version and the derived ones load again for their added fields.
    CCommParmsDlg::LoadFromSettings();
}

CCommParmsDlg::~CCommParmsDlg() {
    // Only "Save Parms" keeps what was changed here.
    ReloadPanelKeys();
}

std::vector<const char*> CCommParmsDlg::PanelKeys() const {
    return {"BaudRate",         "FastMessaging",       "ParityType",
            "sUsbCxrFrequency", "USBFirstCharTimeout", "USBInterCharTimeout",
            "USBWriteTimeout"};
}

// PanelKeys is virtual, so the keys reloaded are those of the class whose code is running: the
// full list on a live window, a shorter one inside a base destructor.
void CCommParmsDlg::ReloadPanelKeys() {
    for (const char* pszKey : PanelKeys())
        SerializeCommunicationsKey(pszKey, PROFILE_LOAD);
}

// The base window has to exist before its controls are enabled; the Save and Restore buttons start
// from bChanged, which a fresh load leaves false.
bool CCommParmsDlg::CreateCommWindow() {
    if (!CCommWindowDlg::CreateCommWindow())
        return false;
    EnableLinkControls();
    EnableWindowIfChanged(IDC_SAVE_PARMS, bChanged);
    EnableWindowIfChanged(IDC_RESTORE_PARMS, bChanged);
    return true;
}

void CCommParmsDlg::LoadFromSettings() {
    const bool bRcx = IsRcxPlatform();
    if (bRcx)
        GetRcxTowerPort(strPortName);
    // A stored index outside 0..8, such as -1 or 9, falls back to 0; platforms other than the RCX
    // get the fixed index 6.
    nBaudChoice =
        bRcx ? ((theSettings.BaudRate >= 0 && theSettings.BaudRate <= 8) ? theSettings.BaudRate : 0) : 6;
    nComplementOff = bRcx ? (theSettings.FastMessaging != 0) : 1;
    nParity = bRcx ? theSettings.ParityType : 0;
    nCarrierKHz = bRcx ? theSettings.sUsbCxrFrequency : 0;
    nCarrierChoice = nCarrierKHz == 38 ? 0 : 2;
    anTimeouts[0] = bRcx ? theSettings.USBFirstCharTimeout : 0;
    anTimeouts[1] = bRcx ? theSettings.USBInterCharTimeout : 0;
    anTimeouts[2] = bRcx ? theSettings.USBWriteTimeout : 0;
    bChanged = false;
}

void CCommParmsDlg::RestoreFromStore() {
    ReloadPanelKeys();
    LoadFromSettings();
    bChanged = false;
}

void CCommParmsDlg::StoreToSettings() {
    if (IsRcxPlatform())
        nParity = theSettings.ParityType;
}

// The fields go to theSettings first because the serializer writes from there; the flag is cleared
// last, which also disables both buttons.
void CCommParmsDlg::SaveToStore() {
    StoreToSettings();
    for (const char* pszKey : PanelKeys())
        SerializeCommunicationsKey(pszKey, PROFILE_SAVE);
    SetParametersChanged(false);
}

void CCommParmsDlg::ApplyTowerTimeouts() {
    if (CCommLinkMessaging* pLink = CurrentMessagingLink())
        pLink->SetTimeouts(anTimeouts[0], anTimeouts[1], anTimeouts[2]);
}

// Setting the flag copies the fields to theSettings at once, through the virtual StoreToSettings,
// so a derived window's fields go along. Clearing it copies nothing.
void CCommParmsDlg::SetParametersChanged(bool bFlag) {
    bChanged = bFlag;
    if (bFlag)
        StoreToSettings();
    EnableWindowIfChanged(IDC_SAVE_PARMS, bFlag);
    EnableWindowIfChanged(IDC_RESTORE_PARMS, bFlag);
}

// The field is assigned before SetParametersChanged, since that call stores the fields. The result
// is true only for a real change, which lets callers act on the link once per edit rather than
// each time the dialog reads its controls back.
bool CCommParmsDlg::UpdateIfChanged(int& nField, int nValue) {
    if (nField == nValue)
        return false;
    nField = nValue;
    SetParametersChanged(true);
    return true;
}

void CCommParmsDlg::OnTimeoutEdited(int nWhich, int nMs) {
    if (nWhich < 0 || nWhich > 2 || nMs < 0 || nMs > 1000)
        return; // the value check refuses it
    if (UpdateIfChanged(anTimeouts[nWhich], nMs))
        ApplyTowerTimeouts();
}

void CCommParmsDlg::OnComplementClicked(bool bComplementOff) {
    if (UpdateIfChanged(nComplementOff, bComplementOff ? 1 : 0))
        OnComplementChanged();
}

void CCommParmsDlg::OnParityClicked(int nNewParity) {
    if (UpdateIfChanged(nParity, nNewParity))
        OnParityChanged();
}

void CCommParmsDlg::OnBaudClicked(int nChoice) {
    // Kept before the update so that the idle step can return to this choice when the link refuses
    // the new rate.
    nPreviousBaudChoice = nBaudChoice;
    if (UpdateIfChanged(nBaudChoice, nChoice))
        OnBaudChanged();
}

void CCommParmsDlg::OnCarrierEdited(int nKHz) {
    // Values outside 0..99 leave both the field and the link alone.
    if (nKHz < 0 || nKHz > 99)
        return;
    UpdateIfChanged(nCarrierKHz, nKHz);
    nCarrierChoice = nCarrierKHz == 38 ? 0 : 2;
    SetIrLinkConfig(nCarrierKHz);
    if (CCommLinkMessaging* pLink = CurrentMessagingLink())
        ShowLinkDescription(pLink->nBaudIndex, pLink->bComplementReply);
}

void CCommParmsDlg::OnCarrierChoice(int nChoice) {
    UpdateIfChanged(nCarrierChoice, nChoice);
    // Choices 0 and 1 fix the frequency at 38 and 76; with any other choice the number already in
    // nCarrierKHz stays and is what the link gets.
    if (nCarrierChoice == 0)
        nCarrierKHz = 38;
    else if (nCarrierChoice == 1)
        nCarrierKHz = 76;
    SetIrLinkConfig(nCarrierKHz);
    if (CCommLinkMessaging* pLink = CurrentMessagingLink())
        ShowLinkDescription(pLink->nBaudIndex, pLink->bComplementReply);
}

void CCommParmsDlg::OnRestoreParms() {
    RestoreFromStore();
    SetParametersChanged(false);
    // The link is built anew after the settings are reloaded, not before, so that it is created
    // and opened while the restored values are in force. Creation may leave no link, hence the
    // check before Open.
    DeleteLink();
    CreateLinkForPlatform();
    std::string strError;
    if (g_pCurrentLink)
        g_pCurrentLink->Open(strError);
}

void CCommParmsDlg::OnCancelPanel() {
    // An unchanged panel skips the reload; a changed one must drop its edits from theSettings
    // before the window goes.
    if (bChanged)
        RestoreFromStore();
    OnCancel();
}

void CCommParmsDlg::EnableLinkControls() {
    if (!IsRcxPlatform())
        return;
    const bool bEnabled = IsLinkConnected();
    for (int nId : {IDC_TOWER_BOX, IDC_COMPLEMENT_OFF, IDC_BAUD_2400, IDC_BAUD_4800, IDC_BAUD_9600})
        EnableWindowIfChanged(nId, bEnabled);
    // Parity stays disabled whatever the connection state, while the baud and complement controls
    // follow it.
    for (int nId : {IDC_PARITY_BOX, IDC_PARITY_NONE, IDC_PARITY_EVEN, IDC_PARITY_ODD})
        EnableWindowIfChanged(nId, false);
    EnableTowerControls(bEnabled);
}

// ---- the messaging test ---------------------------------------------------------------------------

CMessagingTestDlg::CMessagingTestDlg() {
    for (int nId : {IDC_ROBOT_ERROR_LABEL, IDC_ROBOT_ERROR_NAMES, IDC_ROBOT_ERRORS, IDC_INTER_CHAR_TIMEOUT,
                    IDC_INTER_CHAR_LABEL, IDC_MESSAGE_LENGTH, IDC_LINK_ERRORS, IDC_CLEAR_COUNTERS, IDC_AXIS_0,
                    IDC_AXIS_25, IDC_AXIS_50, IDC_AXIS_75, IDC_AXIS_100})
        AddControl(nId);
    AddControl(IDC_PAUSE, "Pause");
    AddControl(IDC_ROBOT_ERROR_NAMES,
               "Timeout\nOverrun\nParity\nParity First\nFraming\nChecksum\nInvalid Op\nFW Slow");
    if (theSettings.AutoDisplayMessageLog && theSettings.UseAdvancedMenus >= 2)
        ShellServices().ShowMessageLog();
    // PingOnce and StatisticsLine index this ring modulo kHistory without a bounds check, so it
    // must have its full size before the first ping.
    history.resize(kHistory);
    CMessagingTestDlg::LoadFromSettings();
}

CMessagingTestDlg::~CMessagingTestDlg() {
    // The base's destructor sees only its own keys; this window's are reloaded here.
    ReloadPanelKeys();
}

std::vector<const char*> CMessagingTestDlg::PanelKeys() const {
    // Starts from the base list so that saving, restoring and reloading cover the inherited keys
    // as well as these three.
    auto keys = CCommParmsDlg::PanelKeys();
    keys.insert(keys.end(), {"sBlipPing", "InterCharTimeout", "NxtMsgSize"});
    return keys;
}

void CMessagingTestDlg::LoadFromSettings() {
    CCommParmsDlg::LoadFromSettings();
    nPingType = theSettings.sBlipPing;
    nInterCharTimeout = theSettings.InterCharTimeout;
    nMessageLength = theSettings.NxtMsgSize;
}

void CMessagingTestDlg::StoreToSettings() {
    CCommParmsDlg::StoreToSettings();
    theSettings.sBlipPing = std::clamp(nPingType, 0, 4);
    theSettings.InterCharTimeout = nInterCharTimeout;
    theSettings.NxtMsgSize = nMessageLength;
}

int64_t CMessagingTestDlg::Now() const {
    return fnNow ? fnNow() : ElapsedTime();
}

void CMessagingTestDlg::EnableLinkControls() {
    const bool bConnected = IsLinkConnected();
    EnableWindowIfChanged(IDC_INTER_CHAR_TIMEOUT, bConnected);
    EnableWindowIfChanged(IDC_INTER_CHAR_LABEL, bConnected);
    // Only ping type 2 reads the robot's error counters, so their display is enabled for that type
    // alone.
    for (int nId : {IDC_ROBOT_ERROR_LABEL, IDC_ROBOT_ERROR_NAMES, IDC_ROBOT_ERRORS})
        EnableWindowIfChanged(nId, bConnected && nPingType == 2);
    CCommParmsDlg::EnableLinkControls();
}

void CMessagingTestDlg::OnPingType(int nType) {
    nPingType = nType;
    EnableLinkControls();
}

void CMessagingTestDlg::OnInterCharTimeoutEdited(int nTimeout) {
    if (nTimeout >= 2 && nTimeout <= 30)
        UpdateIfChanged(nInterCharTimeout, nTimeout);
}

// The limits 1..60 match the clamp PingOnce applies to the mailbox message; a refused value leaves
// the old length.
void CMessagingTestDlg::OnMessageLengthEdited(int nLength) {
    if (nLength >= 1 && nLength <= 60)
        UpdateIfChanged(nMessageLength, nLength);
}

void CMessagingTestDlg::OnPause() {
    bPaused = !bPaused;
    SetDlgItemTextIfChanged(IDC_PAUSE, bPaused ? "Resume" : "Pause");
}

void CMessagingTestDlg::OnClearBuffer() {
    nTotalPings = nSuccessfulPings = 0;
    // The robot's own counters are not reset. Their present values become the baseline, and
    // RefreshRobotErrors shows the difference, which is zero right after this.
    std::copy(std::begin(anRobotErrors), std::end(anRobotErrors), std::begin(anRobotErrorBaseline));
    history.assign(kHistory, HistoryEntry());
    chart.Reset();
    PostStatisticsRefresh();
    if (g_pCurrentLink)
        g_pCurrentLink->ResetCounters();
}

// Works in hundredths: q is the whole part of the offset and f the remainder. Start 0, span 50 at
// 25 percent gives 1250, so q is 12, f is 50 and the label "12.5". From 100 up the tenth is
// dropped: start 100 with the same span gives "112". A remainder under 5 counts as whole, and one
// of 95 or more rounds up.
std::string CMessagingTestDlg::AxisLabel(int nStartMs, int nSpanMs, int nPercent) {
    const int q = nSpanMs * nPercent / 100;
    const int f = nSpanMs * nPercent % 100;
    const int nValue = nStartMs + q;
    char sz[32];
    if (f < 5)
        std::snprintf(sz, sizeof sz, "%d", nValue);
    else if (f >= 95)
        std::snprintf(sz, sizeof sz, "%d", nValue + 1);
    else if (nValue < 100)
        std::snprintf(sz, sizeof sz, "%d.%d", nValue, f / 10);
    else
        std::snprintf(sz, sizeof sz, "%d", nValue);
    return sz;
}

// Sends one ping of the chosen type and records its result and time. While paused it reports
// success and measures nothing.
bool CMessagingTestDlg::PingOnce() {
    if (bPaused)
        return true;
    const int64_t nStart = Now();
    const bool bRcx = IsRcxPlatform();
    // Acknowledgement minimising is turned off for the ping in both the setting and the transport,
    // and put back after the switch. Every case therefore has to leave by break; a return inside
    // the switch would skip the restoring.
    const int32_t nSavedMinimize = theSettings.MinimzeBluetoothACKs;
    theSettings.MinimzeBluetoothACKs = 0;
    int nType = nPingType;
    platform::nxt::CKestrafon* pTransport = bRcx ? nullptr : LinkTestTransport();
    if (pTransport) {
        pTransport->setMinimizeBluetoothAcks(false);
        int nVersion = 0;
        // Only the local type is overridden, so the user's choice in nPingType survives.
        if (pTransport->isStandardFirmware(nVersion))
            nType = 4; // the standard firmware only takes the mailbox message
    }
    bool bSuccess = false;
    bool bSent = true;
    switch (nType) {
    case 1: {
        const uint8_t msg[] = {opcPlaySound, 0x00};
        bSuccess = SendMessageAndGetReply(msg, 2, 1, 1);
        break;
    }
    case 2:
        // This type exists for the RCX alone. Elsewhere the window moves on to type 1, and bSent
        // keeps this call out of the statistics.
        if (!bRcx) {
            nPingType = 1;
            bSuccess = true;
            bSent = false;
            break;
        } else {
            // Each ping reads one of the eight counters, so a full refresh takes eight pings. From
            // -1 the first index is 0, and after 7 it wraps to 0.
            g_nPingCounter = (g_nPingCounter + 1) % 8;
            const int nCounter = g_nPingCounter < 0 ? 0 : g_nPingCounter;
            const uint8_t msg[] = {opcGetValue, 0x18, kGetErrorsCodes[nCounter]};
            bSuccess = SendMessageAndGetReply(msg, 3, 3, 1);
            if (bSuccess) {
                // The value arrives low byte first: reply bytes 0x34 and 0x12 after the leading
                // byte make 0x1234.
                anRobotErrors[nCounter] =
                    uint16_t(LinkTestReplyByte(*this, 1) | (LinkTestReplyByte(*this, 2) << 8));
                RefreshRobotErrors();
            }
        }
        break;
    case 3: {
        // The mask keeps the value in 0..127: the initial -1 becomes 127, and the next ping turns
        // 128 into 0. The ping succeeds only if the reply carries the same number back, and the
        // counter advances even after a failure, so a late answer to the previous ping does not
        // match.
        g_nPingCounter &= 127;
        const uint8_t msg[] = {opcGetValue, 0x02, uint8_t(g_nPingCounter)};
        bSuccess = SendMessageAndGetReply(msg, 3, 3, 1) && LinkReply().size() >= 3 &&
                   int(LinkTestReplyByte(*this, 1) | (LinkTestReplyByte(*this, 2) << 8)) == g_nPingCounter;
        ++g_nPingCounter;
        break;
    }
    case 4:
        if (bRcx || !pTransport) {
            nPingType = 1;
            bSuccess = true;
            bSent = false;
        } else {
            const int nLength = std::clamp(nMessageLength, 1, 60);
            // The zero terminator is part of the length: length 10 sends nine filler bytes and the
            // zero, length 1 just the zero.
            std::vector<uint8_t> data(size_t(nLength), 0xAA);
            data.back() = 0;
            bSuccess = pTransport->messageWrite(9, nLength, data.data(), true);
        }
        break;
    default: {
        const uint8_t msg[] = {opcAlive};
        bSuccess = SendMessageAndGetReply(msg, 1, 1, 1);
        break;
    }
    }
    theSettings.MinimzeBluetoothACKs = nSavedMinimize;
    if (pTransport)
        pTransport->setMinimizeBluetoothAcks(nSavedMinimize != 0);
    if (!bSent) {
        EnableLinkControls();
        return true; // the type was switched; nothing was measured
    }
    const int64_t nNow = Now();
    int nScaleStart = 0, nScaleEnd = 0;
    // The axis labels are rewritten only when AddSample returns true. A scale from 0 to 200 is
    // then labelled 0, 50, 100, 150 and 200.
    if (chart.AddSample(bSuccess, nNow - nStart, nScaleStart, nScaleEnd)) {
        const int anIds[5] = {IDC_AXIS_0, IDC_AXIS_25, IDC_AXIS_50, IDC_AXIS_75, IDC_AXIS_100};
        const int anPercent[5] = {0, 25, 50, 75, 100};
        for (int i = 0; i < 5; ++i)
            SetDlgItemTextIfChanged(anIds[i], AxisLabel(nScaleStart, nScaleEnd - nScaleStart, anPercent[i]));
    }
    ++nTotalPings;
    if (bSuccess)
        ++nSuccessfulPings;
    else
        RefreshLinkErrors();
    // The total is incremented first, so ping 1 goes to slot 1, ping 2000 to slot 0, and ping 2001
    // overwrites slot 1. StatisticsLine relies on the newest entry being at nTotalPings %
    // kHistory.
    history[size_t(nTotalPings % kHistory)] = {bSuccess, nNow};
    // Redrawing thins out as the test runs: each of the first 99 pings, then every 5th up to 499,
    // then every 25th. A failure is shown at once.
    if (!bSuccess || nTotalPings < 100 || (nTotalPings < 500 && nTotalPings % 5 == 0) ||
        (nTotalPings >= 500 && nTotalPings % 25 == 0)) {
        RefreshRobotErrors();
        RefreshStatistics();
    }
    return bSuccess;
}

// Walks the ring from the newest ping backwards. The periods overlap: a failure 7 seconds old
// counts under 10 and 20 but not under 1 or 5. As the ring holds 2000 entries, the 20-second
// figure covers its full period only up to 100 pings a second.
std::string CMessagingTestDlg::StatisticsLine(int64_t nNow) const {
    const int anSeconds[4] = {1, 5, 10, 20};
    int anFailed[4] = {}, anTotal[4] = {};
    const int64_t nFrequency = std::max<int64_t>(GetCounterFrequency(), 1);
    const int nEntries = std::min(nTotalPings, kHistory);
    for (int i = 0; i < nEntries; ++i) {
        const HistoryEntry& e = history[size_t((nTotalPings - i) % kHistory)];
        const int64_t nAge = nNow - e.nTime;
        // Entries only get older from here on, so the walk can stop at the first one beyond the
        // longest period.
        if (nAge > 20 * nFrequency)
            break;
        for (int k = 0; k < 4; ++k)
            if (nAge <= anSeconds[k] * nFrequency) {
                ++anTotal[k];
                if (!e.bSuccess)
                    ++anFailed[k];
            }
    }
    char sz[256];
    std::snprintf(sz, sizeof sz,
                  "Failed/Total Pings: %d/%d; Last %d/%d/%d/%d seconds: %d/%d; %d/%d; %d/%d; %d/%d",
                  nTotalPings - nSuccessfulPings, nTotalPings, 1, 5, 10, 20, anFailed[0], anTotal[0],
                  anFailed[1], anTotal[1], anFailed[2], anTotal[2], anFailed[3], anTotal[3]);
    return sz;
}

void CMessagingTestDlg::RefreshStatistics() {
    SetStatusText(StatisticsLine(Now()));
}

void CMessagingTestDlg::RefreshRobotErrors() {
    std::string strText;
    for (int i = 0; i < 8; ++i) {
        if (i)
            strText += "\n";
        // The cast keeps the difference right when a 16-bit counter wraps: baseline 65530 and
        // present value 4 show 10.
        strText += std::to_string(uint16_t(anRobotErrors[i] - anRobotErrorBaseline[i]));
    }
    SetDlgItemTextIfChanged(IDC_ROBOT_ERRORS, strText);
    RefreshLinkErrors();
}

void CMessagingTestDlg::RefreshLinkErrors() {
    int anCounters[5] = {};
    std::string strText;
    // Without a link, or when it has no counters to give, the text stays empty and clears the old
    // numbers.
    if (g_pCurrentLink && g_pCurrentLink->GetCounters(anCounters)) {
        char sz[96];
        std::snprintf(sz, sizeof sz, "%d\n%d\n%d\n%d\n%d", anCounters[0], anCounters[1], anCounters[2],
                      anCounters[3], anCounters[4]);
        strText = sz;
    }
    SetDlgItemTextIfChanged(IDC_LINK_ERRORS, strText);
}

// Returning true ends the caller's idle step. The connect is retried on each idle call until the
// link is up; the state then becomes 1, whose meaning each window defines, and its own work begins
// with the next call.
bool CMessagingTestDlg::ConnectIdleStep() {
    if (g_pCurrentLink)
        g_pCurrentLink->FlushInput();
    if (bCancelled)
        return true;
    if (nTestState != TEST_CONNECT)
        return false;
    OpenStep(false);
    if (IsLinkConnected()) {
        RefreshRobotErrors();
        nTestState = TEST_CONNECTED;
    }
    return true;
}

// ---- the RCX infra-red test ------------------------------------------------------------------------

CRcxIrTestDlg::CRcxIrTestDlg() {
    for (int nId : {IDC_RCX_RANGE_SHORT, IDC_RCX_RANGE_LONG, IDC_INSERT_PREAMBLE, IDC_PREAMBLE_SIZE,
                    IDC_RCX_RANGE_BOX, IDC_TOWER_RANGE_SHORT, IDC_TOWER_RANGE_MEDIUM, IDC_TOWER_RANGE_LONG,
                    IDC_TOWER_RANGE_BOX, IDC_FIRST_CHAR_LABEL, IDC_BETWEEN_CHARS_LABEL,
                    IDC_WRITE_TIMEOUT_LABEL, IDC_CARRIER_KHZ_LABEL, IDC_BLIP_VOLUME})
        AddControl(nId);
    CRcxIrTestDlg::LoadFromSettings();
}

CRcxIrTestDlg::~CRcxIrTestDlg() {
    // Done here while PanelKeys still resolves to this class, so that the range and preamble keys
    // are reloaded too.
    ReloadPanelKeys();
}

std::vector<const char*> CRcxIrTestDlg::PanelKeys() const {
    auto keys = CMessagingTestDlg::PanelKeys();
    keys.insert(keys.end(),
                {"LongRange", "AutoInsertPreambleForRobustness", "PreambleSize", "USBTransmitRange"});
    return keys;
}

void CRcxIrTestDlg::LoadFromSettings() {
    CMessagingTestDlg::LoadFromSettings();
    if (IsRcxPlatform()) {
        nPreambleLength = theSettings.PreambleSize;
        nRcxRange = theSettings.LongRange != 0 ? 1 : 0;
        bInsertPreamble = theSettings.AutoInsertPreambleForRobustness != 0;
        nTowerRange = std::clamp(int(theSettings.USBTransmitRange), 0, 2);
    } else {
        nPreambleLength = nRcxRange = nTowerRange = 0;
        bInsertPreamble = false;
    }
}

void CRcxIrTestDlg::StoreToSettings() {
    CMessagingTestDlg::StoreToSettings();
    // Narrows the 0..4 range the base has just stored, since type 4 is not sent to an RCX.
    theSettings.sBlipPing = std::clamp(nPingType, 0, 3);
    if (IsRcxPlatform()) {
        theSettings.LongRange = nRcxRange == 1;
        theSettings.AutoInsertPreambleForRobustness = bInsertPreamble;
        theSettings.PreambleSize = nPreambleLength;
        theSettings.USBTransmitRange = std::clamp(nTowerRange, 0, 2);
    }
}

void CRcxIrTestDlg::EnableLinkControls() {
    const bool bConnected = IsLinkConnected();
    for (int nId :
         {IDC_TOWER_BOX, IDC_PREAMBLE_SIZE, IDC_RCX_RANGE_BOX, IDC_RCX_RANGE_SHORT, IDC_RCX_RANGE_LONG})
        EnableWindowIfChanged(nId, bConnected);
    // The base versions run last and end in EnableTowerControls, which sets the tower's controls
    // by port name.
    CMessagingTestDlg::EnableLinkControls();
}

void CRcxIrTestDlg::EnableTowerControls(bool bConnected) {
    const bool bTower =
        bConnected && strPortName.size() > 1 && strPortName.find("LEGOTOWER", 1) != std::string::npos;
    for (int nId :
         {IDC_TOWER_RANGE_SHORT, IDC_TOWER_RANGE_MEDIUM, IDC_TOWER_RANGE_LONG, IDC_TOWER_RANGE_BOX,
          IDC_FIRST_CHAR_TIMEOUT, IDC_BETWEEN_CHARS_TIMEOUT, IDC_WRITE_TIMEOUT, IDC_FIRST_CHAR_LABEL,
          IDC_BETWEEN_CHARS_LABEL, IDC_WRITE_TIMEOUT_LABEL, IDC_CARRIER_KHZ_LABEL, IDC_CARRIER_38,
          IDC_CARRIER_76, IDC_CARRIER_CUSTOM, IDC_CARRIER_KHZ})
        EnableWindowIfChanged(nId, bTower);
}

void CRcxIrTestDlg::OnRcxRange(int nRange) {
    // Nothing is sent from the click; the state makes the next idle step send the range and then
    // return to pinging.
    if (UpdateIfChanged(nRcxRange, nRange))
        nTestState = RCX_TEST_RCX_RANGE_CHANGED;
}

void CRcxIrTestDlg::OnTowerRange(int nRange) {
    if (UpdateIfChanged(nTowerRange, nRange))
        nTestState = RCX_TEST_TOWER_RANGE_CHANGED;
}

void CRcxIrTestDlg::OnPreambleEdited(int nLength) {
    if (nLength < 0 || nLength > 10)
        return;
    if (UpdateIfChanged(nPreambleLength, nLength))
        SendPreambleSize(nPreambleLength);
}

void CRcxIrTestDlg::OnInsertPreambleClicked(bool bInsert) {
    // UpdateIfChanged takes an int reference, so this bool field repeats its compare, assign and
    // mark steps by hand.
    if (bInsertPreamble == bInsert)
        return;
    bInsertPreamble = bInsert;
    SetParametersChanged(true);
}

void CRcxIrTestDlg::OnInterCharTimeoutEdited(int nTimeout) {
    // The base may refuse the value and returns nothing, so comparing the field before and after
    // is the way to learn whether it changed.
    const int nBefore = nInterCharTimeout;
    CMessagingTestDlg::OnInterCharTimeoutEdited(nTimeout);
    // A changed time-out hands the preamble to the robot once more, as the preamble edit does.
    if (nInterCharTimeout != nBefore)
        SendPreambleSize(nPreambleLength);
}

void CRcxIrTestDlg::OnBlipVolume(int nVolume) {
    nVolume = std::clamp(nVolume, 0, 15);
    // Only a moved slider reaches the robot, not every repaint of it.
    if (nVolume == nBlipVolume)
        return;
    nBlipVolume = nVolume;
    SetValue(24, 30, nBlipVolume);
}

// Handles one state per call. The states for a changed parameter each apply it and fall back to
// pinging, so a change costs one idle step between two pings.
bool CRcxIrTestDlg::IdleStep(int) {
    if (ConnectIdleStep())
        return true;
    switch (nTestState) {
    case RCX_TEST_SEND_PREAMBLE:
        SendPreambleSize(nPreambleLength);
        [[fallthrough]];
    case RCX_TEST_START:
        EnableLinkControls();
        nTestState = RCX_TEST_PINGING;
        LogMessageChars("'Pinging' RCX", 15);
        break;
    case RCX_TEST_PINGING:
        PingOnce();
        break;
    case RCX_TEST_BAUD_CHANGED:
        // On refusal the panel returns to the rate that was in use, and the two fields agree again
        // afterwards.
        if (!ChangeBaudRate(nBaudChoice, true)) {
            nBaudChoice = nPreviousBaudChoice;
        }
        nPreviousBaudChoice = nBaudChoice;
        nTestState = RCX_TEST_PINGING;
        break;
    case RCX_TEST_COMPLEMENT_CHANGED:
        // The field holds "off", the call takes "on", hence the inversion.
        SetComplementMode(nComplementOff == 0, true);
        nTestState = RCX_TEST_PINGING;
        break;
    case RCX_TEST_RCX_RANGE_CHANGED:
        SendLongRangeSetting();
        nTestState = RCX_TEST_PINGING;
        break;
    case RCX_TEST_TOWER_RANGE_CHANGED:
        if (CCommLinkMessaging* pLink = CurrentMessagingLink()) {
            // The link may settle on another range than the one asked for. The variable starts as
            // the request, and the field then takes whatever the link reports.
            int nApplied = nTowerRange;
            pLink->SetTransmitRange(nTowerRange, nApplied);
            nTowerRange = nApplied;
        }
        nTestState = RCX_TEST_PINGING;
        break;
    case RCX_TEST_STOPPED:
        break;
    // A parity change also arrives here: it has no step of its own, and pinging simply resumes on
    // the next call.
    default:
        nTestState = RCX_TEST_PINGING;
        break;
    }
    return true;
}

// ---- the NXT and TETRIX ping test ------------------------------------------------------------------

CRobotPingTestDlg::CRobotPingTestDlg() {
    nPingType = 0;
    nTestState = TEST_CONNECT;
    CMessagingTestDlg::LoadFromSettings();
}

bool CRobotPingTestDlg::DownloadSystemConfig() {
    // Only the RCX goes through the base's download; for other platforms the step counts as done.
    if (!IsRcxPlatform())
        return true;
    return CMessagingTestDlg::DownloadSystemConfig();
}

bool CRobotPingTestDlg::IdleStep(int) {
    if (ConnectIdleStep())
        return true;
    switch (nTestState) {
    case PING_TEST_START:
        EnableLinkControls();
        nTestState = PING_TEST_PINGING;
        LogMessageChars("'Pinging' Robot Controller", 15);
        break;
    case PING_TEST_PINGING:
        PingOnce();
        break;
    // These two numbers ping in the same step and fold into the normal state, whereas the default
    // case only resets the state and leaves the ping to the next call.
    case PING_TEST_PINGING_3:
    case PING_TEST_PINGING_4:
        nTestState = PING_TEST_PINGING;
        PingOnce();
        break;
    case PING_TEST_STOPPED:
        break;
    default:
        nTestState = PING_TEST_PINGING;
        break;
    }
    return true;
}

// ---- the command ---------------------------------------------------------------------------------

void ResetLinkTestForTests() {
    g_nPingCounter = -1;
}

void SetLinkTestWindowFactory(std::function<CMessagingTestDlg*(bool bRcx)> fnFactory) {
    g_fnTestWindowFactory = std::move(fnFactory);
}

void OnStartLinkTest() {
    // Both test windows report kind 10, so whichever is open is brought forward instead of a
    // second one being made.
    if (CCommWindowDlg* pOpen = GetActiveCommWindowDlg(); pOpen && pOpen->GetWindowKind() == 10) {
        pOpen->RestoreForeground();
        return;
    }
    // If the open window does not close, no test window is made.
    if (!CloseCommWindow(false))
        return;
    const bool bRcx = IsRcxPlatform();
    CMessagingTestDlg* pWindow = g_fnTestWindowFactory ? g_fnTestWindowFactory(bRcx) : nullptr;
    // A missing factory and one that returns null are treated alike. The cast gives both branches
    // a common pointer type, which the conditional needs.
    if (!pWindow)
        pWindow = bRcx ? static_cast<CMessagingTestDlg*>(new CRcxIrTestDlg()) : new CRobotPingTestDlg();
    pWindow->OpenOrClose();
}
