// The link family's base behaviour, the current link, the delay timer, the byte time and the RCX
// link factories.
#include "link/comm_link.h"

#include "core/elapsed_time.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "link/com_port_list.h"
#include "link/link_format.h"
#include "link/link_statistics.h"
#include "link/link_window.h"
#include "link/message_log.h"
#include "link/serial_link.h"
#include "platform/serial_port.h"

#include <mutex>

// Set by the CCommLinkMessaging constructor, so the link built last is the current one; null when
// that link has been destroyed.
CCommLinkHandler* g_pCurrentLink = nullptr;
bool g_bComplementChangePending = true;

namespace {
std::atomic<ILinkWindow*> g_pActiveLinkWindow{nullptr};
std::atomic<ILinkWindow*> g_pLinkNotifyWindow{nullptr};
std::atomic<PfnCreateUsbTowerLink> g_pfnCreateUsbTowerLink{nullptr};
std::atomic<bool> g_bFirmwareNoticeShown{false};
// Set when a link asks for the notice and taken back by ShowPendingFirmwareNotice, so asking and
// showing can happen at different times.
std::atomic<bool> g_bFirmwareNoticePending{false};
std::atomic<IClock*> g_pNewLinkClock{nullptr};
// The complement mode the links of this session set last: the robot keeps it between windows,
// so the next link starts with it.
std::atomic<bool> g_bComplementModeLeft{true};

int64_t CounterFrequency() {
    ElapsedTime();
    return GetCounterFrequency();
}

// Only the user interface thread reads theSettings directly; other threads must go through
// ReadSetting.
int LinkSetting(int32_t CVeltraSettingsData::*pMember) {
    return IsUserInterfaceThread() ? theSettings.*pMember : ReadSetting(pMember);
}

void NotifyLinkSettings(const CCommLinkMessaging& link) {
    if (ILinkWindow* pWindow = GetActiveLinkWindow()) {
        pWindow->PostLinkSettingsChanged(link.nBaudIndex, link.bComplementReply);
        pWindow->ShowLinkDescription(link.nBaudIndex, link.bComplementSend);
    }
}
} // namespace

// Affects only links built afterwards, since each link takes its clock in its constructor. The
// clock must outlive those links; the previous one is returned so that a caller can put it back.
IClock* SetNewLinkClock(IClock* pClock) {
    return g_pNewLinkClock.exchange(pClock);
}

ILinkWindow* GetActiveLinkWindow() {
    return g_pActiveLinkWindow.load();
}
void SetActiveLinkWindow(ILinkWindow* pWindow) {
    g_pActiveLinkWindow = pWindow;
}
ILinkWindow* GetLinkNotifyWindow() {
    return g_pLinkNotifyWindow.load();
}
void SetLinkNotifyWindow(ILinkWindow* pWindow) {
    g_pLinkNotifyWindow = pWindow;
}

// With no current link, answers with the mode the last link left behind, which is also what the
// next link will start with.
bool CurrentComplementSend() {
    return g_pCurrentLink ? g_pCurrentLink->bComplementSend : g_bComplementModeLeft.load();
}

bool CurrentComplementReply() {
    return g_pCurrentLink ? g_pCurrentLink->bComplementReply : g_bComplementModeLeft.load();
}

int LinkTraceLevel() {
    return LinkSetting(&CVeltraSettingsData::bTraceTowerMessages);
}

// The level is checked here, after the caller has already built the text. Code with costly text,
// such as WaitDelayTimer, therefore checks LinkTraceLevel itself first.
void LinkLog(int nLevel, const std::string& strText, uint32_t nColourIndex) {
    if (LinkTraceLevel() >= nLevel)
        LogMessage(strText, nColourIndex);
}

void ShowFirmwareNoticeOnce() {
    if (!g_bFirmwareNoticeShown && LinkSetting(&CVeltraSettingsData::FirstCommunication))
        g_bFirmwareNoticePending = true;
}

bool IsFirmwareNoticePending() {
    return g_bFirmwareNoticePending;
}

void ShowPendingFirmwareNotice() {
    // The order matters: with nothing pending, the test stops before it touches the shown flag, so
    // a later request can still be displayed. Once the shown flag is set, further requests are
    // dropped until ResetLinkLayerForTests.
    if (!g_bFirmwareNoticePending.exchange(false) || g_bFirmwareNoticeShown.exchange(true))
        return;
    // The setting is read again because it may have been switched off between the request and this
    // call.
    if (!theSettings.FirstCommunication)
        return;
    if (ShowDontShowAgainMessage(
            "VELTRA uses a special firmware version different from the standard LEGO firmware. You must load "
            "this firmware onto the robot before you can run VELTRA programs on the robot. \n\nUse the "
            "\"Download Firmware\" command found on VELTRA's \"Robot\" menu \nto download firmware to the "
            "robot.")) {
        theSettings.LastInstalledFirmwareVersion = 798;
        SaveLastInstalledFirmwareVersion();
        theSettings.FirstCommunication = 0;
        SerializeFirstCommunication(PROFILE_SAVE);
    }
}

// Leaves the clock and the USB tower factory alone; their setters return the old value for
// restoring. The current link is forgotten, not deleted.
void ResetLinkLayerForTests() {
    g_pCurrentLink = nullptr;
    g_bComplementModeLeft = true;
    g_bComplementChangePending = true;
    g_bFirmwareNoticeShown = false;
    g_bFirmwareNoticePending = false;
    SetActiveLinkWindow(nullptr);
    SetLinkNotifyWindow(nullptr);
}

// ---- CCommLinkHandler ----

CCommLinkHandler::CCommLinkHandler() {
    IClock* pClock = g_pNewLinkClock.load();
    m_pClock = pClock ? pClock : &SystemClock();
    bComplementSend = bComplementReply = g_bComplementModeLeft.load();
    GetDefaultPortName(strPortName);
    // This only marks the notice as pending; no message box opens while a link is being built.
    ShowFirmwareNoticeOnce();
    LinkLog(3, LinkFormat("\n'CController' Constructor called for '%s'", strPortName.c_str()));
}

// If link B was built after link A, destroying A leaves B as the current link, because the pointer
// is cleared only when it still names the dying object.
CCommLinkHandler::~CCommLinkHandler() {
    bSystemParametersSent = false;
    LinkLog(2, "'CCommLinkHandler' Destructor called");
    // Nobody may reach a link that is gone.
    if (g_pCurrentLink == this)
        g_pCurrentLink = nullptr;
}

// Besides this link, the session's remembered mode changes too, so a link built later starts with
// the same value.
void CCommLinkHandler::SetComplementOptions(bool bOn) {
    bComplementSend = bComplementReply = bOn;
    g_bComplementModeLeft = bOn;
}

void CCommLinkHandler::SetComplementMode(bool bOn, bool) {
    SetComplementOptions(bOn);
}

void CCommLinkHandler::LogOutgoingMessage(int nAttempt, int nLength, const uint8_t* pMsg, bool bComplement) {
    if (LinkTraceLevel() < 1 || !pMsg || nLength < 1)
        return;
    std::string strSettings;
    GetSettingsText(bComplement, strSettings);
    // Attempts count from 1, so attempt 3 is logged as "Retry (2)".
    std::string strHeader =
        nAttempt == 1 ? "\nSend  Message " : LinkFormat("\nRetry (%d) of Message ", nAttempt - 1);
    std::string strText;
    DescribeMessageForLog(pMsg[0], nLength, pMsg, strText, strHeader, strSettings);
    LogMessage(strText, 27);
}

// ---- CCommLinkMessaging ----

CCommLinkMessaging::CCommLinkMessaging() {
    g_pCurrentLink = this;
    // One reading of the clock serves all the time stamps, so every interval measured from them
    // starts at the same moment.
    int64_t nNow = Now();
    portRing.SetLastByteTime(nNow);
    receiveRing.SetLastByteTime(nNow);
    nLastTransmitTime = nNow;
    nLastExchangeTime = nNow;
    bReceiveErrorReported = false;
    bLastExchangeSucceeded = false;
    // 9 lies outside the valid indexes 0 to 8. Until Configure sets a real one, BaudRateText
    // answers "BAD BAUD" and ByteTimeTicks uses its 2400 baud fallback.
    nBaudIndex = 9;
    ResetStatistics();
    nLastByteTime = 0;
    nReceiveState = waitFirstHdrByteOrOpcode;
    strReceivedText.clear();
    UseDefaultLinkDelay();
    nReceiveTimeout = GetPlatformType() == PLATFORM_RCX ? 70 : 60;
}

CCommLinkMessaging::~CCommLinkMessaging() = default;

bool CCommLinkMessaging::IsOpen() {
    return pCommDevice && pCommDevice->IsOpen();
}

// The text is kept in strLastCommError whatever the trace level; only the log line depends on it.
void CCommLinkHandler::NoteFailure(const std::string& strText, uint32_t nColourIndex) {
    strLastCommError = strText;
    LinkLog(1, strText, nColourIndex);
}

// Keeps and returns the text with the system error on a second line, while the log gets both on
// one line and only from trace level 3.
std::string CCommLinkHandler::ReportPortOpenFailure(const std::string& strSystemError) {
    std::string strText = LinkFormat("Failure opening '%s' serial file:", strPortName.c_str());
    if (LinkTraceLevel() >= 3)
        LogMessage(LinkFormat("%s: %s", strText.c_str(), strSystemError.c_str()), 20);
    strText += "\n" + strSystemError;
    strLastCommError = strText;
    return strText;
}

bool CCommLinkMessaging::Open(std::string& strErrorText) {
    strErrorText.clear();
    std::string strDevice = platform::SerialDevicePath(strPortName);
    // Held until the function returns, so closing the old port, opening the new one and setting it
    // up count as one step for other users of this lock.
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (IsOpen())
        Close(); // the watch thread never outlives the port it reads
    pCommDevice = platform::CreateSerialPort();
    std::string strSystemError;
    if (!pCommDevice->Open(strDevice, strSystemError)) {
        // Dropping the device makes IsOpen answer false after a failed open.
        pCommDevice.reset();
        strErrorText = ReportPortOpenFailure(strSystemError);
        return false;
    }
    Purge();
    int nApplied = nTransmitRange;
    // Configure only stores the range, so it has to be passed on here after each successful open.
    SetTransmitRange(nTransmitRange, nApplied);
    return true;
}

void CCommLinkMessaging::FlushInput() {
    CReceiveRingBuffer scratch;
    while (IsOpen()) {
        // Emptied on each round so that discarded bytes never pile up; the loop ends when a read
        // brings nothing or the port is closed.
        scratch.Empty();
        if (!ReadRaw(scratch, 1000))
            break;
    }
}

void CCommLinkMessaging::AnnounceLinkSettings() {
    const char* pszParity = nParity == 1 ? "Even" : nParity == 2 ? "Odd" : "None";
    std::string strText =
        GetPlatformType() == PLATFORM_RCX
            ? LinkFormat("Baud rate set to %s. Parity to '%s'. Frequency to '%d'", BaudRateText(nBaudIndex),
                         pszParity, nCarrierFrequency)
            : LinkFormat("Baud rate set to %s. Parity to '%s'.", BaudRateText(nBaudIndex), pszParity);
    LinkLog(1, strText);
    NotifyLinkSettings(*this);
}

void CCommLinkMessaging::ResetStatistics() {
    statistics.ResetTraffic(Now());
}

void CCommLinkMessaging::ResetCounters() {
    nBadReplyChecksums = nPseudoChecksums = 0;
}

void CCommLinkMessaging::SetComplementMode(bool bOn, bool bForce) {
    // A link that is not a tower link just takes the flags, with no log line and no message to the
    // window.
    if (!IsTowerLink()) {
        SetComplementOptions(bOn);
        return;
    }
    if (bOn != bComplementSend || bOn != bComplementReply || bForce) {
        SetComplementOptions(bOn);
        LinkLog(1, LinkFormat("Msg byte complement state turned '%s'", bOn ? "ON" : "OFF"));
    }
    // Outside the test above on purpose of the flow: the window is told the current state even
    // when nothing changed.
    NotifyLinkSettings(*this);
}

void CCommLinkMessaging::UseShortLinkDelay() {
    SetLinkDelay(GetPlatformDescriptor().nLinkDelay);
}

void CCommLinkMessaging::UseDefaultLinkDelay() {
    SetLinkDelay(GetPlatformLinkDelay());
}

void CCommLinkMessaging::ReportStatistics() {
    std::string strText;
    if (StatisticsText(strText))
        if (ILinkWindow* pWindow = GetActiveLinkWindow())
            pWindow->ForwardToLinkWindow(strText);
}

bool CCommLinkMessaging::StatisticsText(std::string& strText) {
    return statistics.TrafficText(strText, Now());
}

bool CCommLinkMessaging::WriteStamped(const uint8_t* pBuffer, int nCount) {
    // Stamped before the write, so the time marks the start of the transmission and moves even if
    // the write fails.
    nLastTransmitTime = Now();
    return WriteBytes(pBuffer, nCount);
}

bool CCommLinkMessaging::WindowSkipsRobotSetup() {
    ILinkWindow* pWindow = GetActiveLinkWindow();
    return pWindow && pWindow->SkipsRobotSetup();
}

// Accepts exactly one parity per platform: 2 (odd) for the RCX and 0 (none) for the others.
bool CCommLinkMessaging::IsParitySupported(int nParityIn) {
    return GetPlatformType() == PLATFORM_RCX ? nParityIn == 2 : nParityIn == 0;
}

// Never waits: it moves what the port ring already holds, up to nCount, and returns true if at
// least one byte arrived. With 10 wanted and 4 present it takes 4 and succeeds, so the caller must
// count the bytes itself.
bool CCommLinkMessaging::ReadExpected(CReceiveRingBuffer& into, int nCount) {
    int nTake = std::min(nCount, portRing.Count());
    if (nTake < 0)
        nTake = 0;
    int nBefore = into.Count();
    TakeFromPortRing(into, nTake);
    if (LinkTraceLevel() >= 2 && (into.Count() > nBefore || nTake > 0)) {
        std::string strText =
            LinkFormat("*Read* %d chars (%d existing, %d more expected). ", nTake, nBefore, nCount);
        for (int i = 0; i < nTake; ++i) {
            strText += LinkFormat(" %02X", into.PeekByte(nBefore + i));
            // The first break comes at i = 25, after 26 bytes; later lines hold 25.
            if (i > 0 && i % 25 == 0)
                strText += "\n            ";
        }
        LogMessage(strText, 15);
    }
    return into.Count() > nBefore;
}

// Keeps receiveDataEvent in step with the ring: set while bytes remain, reset once it is empty.
// Taking from portRing elsewhere without this update would make WaitDelayTimer wake for nothing. A
// count of 0 just refreshes the event.
void CCommLinkMessaging::TakeFromPortRing(CReceiveRingBuffer& into, int n) {
    if (n != 0)
        into.MoveFrom(portRing, n);
    if (portRing.Count() > 0)
        receiveDataEvent.Set();
    else
        receiveDataEvent.Reset();
}

void CCommLinkMessaging::Configure(int nBaudIndexIn, int nParityIn, int nCarrierKHz, int nPreambleSizeIn,
                                   int nTransmitRangeIn) {
    nBaudIndex = nBaudIndexIn;
    nParity = nParityIn;
    nCarrierFrequency = nCarrierKHz;
    // Read from the settings on each call, so a changed timeout reaches an existing link only when
    // it is configured again.
    nInterCharTimeoutSetting = LinkSetting(&CVeltraSettingsData::InterCharTimeout);
    SetPreambleSize(nPreambleSizeIn);
    nTransmitRange = nTransmitRangeIn;
}

int64_t ByteTimeTicksAt(int nBaudIndex, int64_t nFrequency) {
    int nBaud = nBaudIndex >= 1 && nBaudIndex <= 8 ? BaudRateFromIndex(nBaudIndex) : 2400;
    // The time of 11 bits, rounded up so that a byte is never taken as shorter than it is. At
    // 1,000,000 ticks per second and 2400 baud, 4583.3 becomes 4584.
    return (nFrequency * 11 + nBaud - 1) / nBaud;
}

int64_t CCommLinkMessaging::ByteTimeTicks() const {
    // Computed once for all nine rates, from the frequency of the first call.
    static const struct Cache {
        int64_t an[10];
        Cache() {
            int64_t nFrequency = CounterFrequency();
            for (int i = 0; i < 10; ++i)
                an[i] = ByteTimeTicksAt(i, nFrequency);
        }
    } cache;
    // Slot 9 stands for any index out of range and holds the 2400 baud time.
    return cache.an[nBaudIndex >= 0 && nBaudIndex <= 8 ? nBaudIndex : 9];
}

int CCommLinkMessaging::ByteTimeMsec() const {
    int64_t nFrequency = CounterFrequency();
    // Rounded up again: 4584 ticks at 1,000,000 per second give 5 msec, not 4.
    return int((ByteTimeTicks() * 1000 + nFrequency - 1) / nFrequency);
}

// ---- The delay timer ----

void CCommLinkMessaging::StartDelayTimer(const char* pszName, int64_t nTicks) {
    LinkLog(3, LinkFormat("Starting elapsed timer for '%s' of '%d' msec", pszName, int(TicksToMsec(nTicks))));
    // A restart discards whatever time was left, unlike AddToDelayTimer, which keeps the start.
    delayTimer.nStart = Now();
    delayTimer.nDuration = nTicks;
}

void CCommLinkMessaging::AddToDelayTimer(const char* pszName, int64_t nTicks) {
    LinkLog(3, LinkFormat("Adding '%s' to delay timer [%d msec]", pszName, int(TicksToMsec(nTicks))));
    // The extra time counts from the original start, not from now. A 10 msec timer extended by 15
    // after 30 msec has passed ends at 25 and is still expired.
    delayTimer.nDuration += nTicks;
}

void CCommLinkMessaging::ResetDelayTimer() {
    delayTimer.nStart = Now();
    delayTimer.nDuration = 0;
}

int64_t CCommLinkMessaging::DelayTimerDeadline() const {
    int64_t nDeadline = delayTimer.nStart + delayTimer.nDuration;
    return nDeadline < 0 ? 0 : nDeadline;
}

int CCommLinkMessaging::DelayTimerRemainingMsec() const {
    int64_t nLeft = DelayTimerDeadline() - Now();
    return nLeft >= 0 ? int(TicksToMsec(nLeft)) : 0;
}

int CCommLinkMessaging::DelayTimerRemainingMsecRoundedUp() const {
    int64_t nPassed = Now() - delayTimer.nStart;
    if (nPassed > delayTimer.nDuration)
        return 0;
    // Adds one tick less than a millisecond before converting, so a remainder below 1 msec counts
    // as 1 and WaitDelayTimer does not report the end too early.
    return int(TicksToMsec(delayTimer.nDuration - nPassed + CounterFrequency() / 1000 - 1));
}

// Sleeps get shorter as the deadline nears, to avoid overshooting it: 120 left gives 50, 60 gives
// 25, 20 gives 6, 7 gives 2, 4 gives 3 and 1 gives 0.
int CCommLinkMessaging::WaitQuantum(int nRemaining) {
    if (nRemaining > 100)
        return 50;
    if (nRemaining >= 50)
        return 25;
    if (nRemaining >= 10)
        return 6;
    if (nRemaining >= 5)
        return 2;
    return nRemaining - 1 > 0 ? nRemaining - 1 : 0;
}

// Performs at most one wait and returns true only if the time was already up on entry. After a
// wait it returns false even if the timer has since run out, so callers repeat the call, and can
// look at received bytes in between. With bSleep false it merely polls.
bool CCommLinkMessaging::WaitDelayTimer(bool bSleep) {
    int nRemaining = DelayTimerRemainingMsecRoundedUp();
    if (nRemaining <= 0)
        return true;
    if (!bSleep)
        return false;
    int nQuantum = WaitQuantum(nRemaining);
    int nCounter = ++nWaitCounter;
    if (LinkTraceLevel() >= 3) {
        int64_t nFrequency = CounterFrequency();
        int64_t nSince = Now() - delayTimer.nStart;
        int64_t nDeadlineMsec = TicksToMsec(DelayTimerDeadline());
        LogMessage(LinkFormat("%d::%d.%06d:: Sleep for %d (of %d) msec. Timeout at  %d.%03d [1]", nCounter,
                              int(nSince / nFrequency), int((nSince % nFrequency) * 1000000 / nFrequency),
                              nQuantum, nRemaining, int(nDeadlineMsec / 1000), int(nDeadlineMsec % 1000)),
                   15);
    }
    // A serial port can wait for the whole remainder because incoming data ends the wait early;
    // other links sleep one quantum at a time.
    if (IsSerialPort()) {
        if (Clock().WaitForEvent(receiveDataEvent, nRemaining))
            LinkLog(3, LinkFormat("Read I/O Event before Timeout of %d msec", nRemaining));
    } else {
        Clock().SleepMsec(nQuantum);
    }
    return false;
}

// ---- Factories and selections ----

PfnCreateUsbTowerLink SetUsbTowerLinkFactory(PfnCreateUsbTowerLink pfn) {
    return g_pfnCreateUsbTowerLink.exchange(pfn);
}

// Returns null when no factory has been set, so callers must check the result.
CCommLinkHandler* CreateUsbTowerLink() {
    PfnCreateUsbTowerLink pfn = g_pfnCreateUsbTowerLink.load();
    return pfn ? pfn() : nullptr;
}

CCommLinkMessaging* CreateSerialTowerLink() {
    return new CCommLinkSerialTower();
}

// Null means the platform is not the RCX, the port name fits neither kind, or no USB factory is
// set. A link that is returned came from a plain new in the serial case, so the caller has to
// delete it.
CCommLinkHandler* CreateTowerLinkForPort() {
    if (GetPlatformType() != PLATFORM_RCX)
        return nullptr;
    std::string strPort;
    GetRcxTowerPort(strPort);
    if (platform::IsUsbTowerPortName(strPort))
        return CreateUsbTowerLink();
    if (platform::IsSerialPortName(strPort))
        return CreateSerialTowerLink();
    return nullptr;
}

// An unsupported index goes to 0 and then alternates with 6: 3 becomes 0, then 6 if 0 is refused
// too. The guard ends the search after ten changes, so if neither is supported the index comes
// back unsupported.
void SelectSupportedBaudIndex(CCommLinkMessaging* pLink, int& nIndex) {
    for (int nGuard = 0; nGuard < 10 && !pLink->IsBaudIndexSupported(nIndex); ++nGuard)
        nIndex = nIndex == 0 ? 6 : 0;
}

void SelectSupportedParity(CCommLinkMessaging* pLink, int& nParityIn) {
    // Each entry is the parity to try next, so the cycle 0, 2, 1 reaches all three from any start.
    // On the RCX, 1 moves to 0 and then to 2; a value out of range is treated as 0.
    static const int kNext[3] = {2, 0, 1};
    for (int nGuard = 0; nGuard < 4 && !pLink->IsParitySupported(nParityIn); ++nGuard)
        nParityIn = kNext[nParityIn >= 0 && nParityIn <= 2 ? nParityIn : 0];
}
