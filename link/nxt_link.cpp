// The NXT link: connecting by the three settings, the battery check, the exchange through the
// transport and the program start.
#include "link/nxt_link.h"

#include "core/info_output.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "core/slot.h"
#include "link/link_format.h"
#include "link/link_window.h"
#include "link/message_log.h"
#include "platform/nxt/nxt_protocol.h"
#include "platform/nxt/nxt_transport.h"

#include <mutex>
#include <vector>

using platform::nxt::CKestrafon;

namespace {

// Null means there is no wait display; the slow calls then simply run without one.
INxtLinkWaitUi* g_pWaitUi = nullptr;

// Tells a Bluetooth resource from a USB one: it decides on the wait popup, on what a search keeps
// and on how the last brick is addressed.
constexpr const char* kBthPrefix = "BTH::";
constexpr unsigned kErrorBox = MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND;

// Ties the wait cursor to a scope, so each early return ends it. These scopes nest:
// OpenAnyUsbBrick holds one while OpenLastUsbBrick opens another, so the wait UI gets Begin twice
// before the first End.
class CWaitCursor {
  public:
    CWaitCursor() {
        if (g_pWaitUi)
            g_pWaitUi->BeginWaitCursor();
    }
    // The slot is read again here, so the wait UI must stay installed while a cursor lives for
    // both calls to reach the same object.
    ~CWaitCursor() {
        if (g_pWaitUi)
            g_pWaitUi->EndWaitCursor();
    }
    // A copy would call EndWaitCursor a second time for one Begin.
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Returns what fnCall returns. The callers' lambdas capture their locals by reference, so a wait
// UI must have finished fnCall before it returns.
bool RunWithWaitPopup(const std::string& strCaption, const std::string& strText,
                      const std::function<bool()>& fnCall) {
    return g_pWaitUi ? g_pWaitUi->RunWithWaitPopup(strCaption, strText, fnCall) : fnCall();
}

std::string AddressOf(const std::string& strResource) {
    std::string strAddress;
    if (!CKestrafon::getBluetoothAddressFromResource(strResource, strAddress))
        strAddress.clear();
    return strAddress;
}

// Compares addresses because one brick can have different resource strings over USB and Bluetooth.
// A string without an address matches nothing, not even itself.
bool SameBrick(const std::string& strA, const std::string& strB) {
    std::string strAddress = AddressOf(strA);
    return !strAddress.empty() && strAddress == AddressOf(strB);
}

// Looks the window up at the time of the call, as the transport's callback has no window of its
// own; with none open nothing happens.
void OnNxtTransportAbort() {
    if (ILinkWindow* pWindow = GetActiveLinkWindow())
        pWindow->OnTransportAbort();
}

// pContext is the record given to AllocateNxtLinkTransport. The message is kept there because the
// reply callback gets only the reply, and its description needs the request. Without a record the
// message is still logged.
void OnNxtMessageSent(void* pContext, const uint8_t* pMessage, int nLength, int nReplyLength) {
    if (!pMessage || nLength < 1)
        return;
    if (auto* pRecord = static_cast<CNxtSentRecord*>(pContext)) {
        // Held only for the copy, so describing and logging run outside the lock.
        std::lock_guard<std::mutex> hold(pRecord->lock);
        pRecord->sent.assign(pMessage, pMessage + nLength);
        pRecord->nReplyLength = nReplyLength;
    }
    std::string strText;
    DescribeMessageForLog(pMessage[0], nLength, pMessage, strText, "\nSend  Message ", "");
    LogMessage(strText, 27);
}

void OnNxtReplyReceived(void* pContext, const uint8_t* pReply, int nLength) {
    auto* pRecord = static_cast<CNxtSentRecord*>(pContext);
    if (!pRecord)
        return;
    std::vector<uint8_t> sent;
    int nReplyLength = 0;
    {
        // Takes a copy of the request, so a later send can replace the record while this reply is
        // being described.
        std::lock_guard<std::mutex> hold(pRecord->lock);
        sent = pRecord->sent;
        nReplyLength = pRecord->nReplyLength;
    }
    // Without a recorded request there is nothing to interpret the reply by, so no line is logged.
    if (sent.empty() || !pReply)
        return;
    std::string strText;
    DescribeReplyForLog(sent.data(), int(sent.size()), nLength > 0 ? nLength : nReplyLength, pReply, strText,
                        "", "");
    LogMessage(strText, 27);
}

void LogTransportText(const char* pszText, int nColour) {
    LogMessageChars(pszText, uint32_t(nColour));
}

std::string GetNxtDeviceName(CKestrafon* pTransport) {
    char szName[256] = {};
    int nSignal = 0, nFree = 0, nVersion = 0;
    // A brick that doesn't answer is not an error here: "BAD" then goes into the connection
    // history and the log as its name.
    if (!pTransport->getDeviceInfo(szName, nSignal, nFree, nVersion))
        return "BAD";
    // Ends the text even if the name filled the whole buffer.
    szName[255] = 0;
    return szName;
}

} // namespace

INxtLinkWaitUi* SetNxtLinkWaitUi(INxtLinkWaitUi* pUi) {
    return ReplaceSlot(g_pWaitUi, pUi);
}

int RemindNxtBluetoothButton(const std::string& strResource) {
    return VeltraMessageBox(
        LinkFormat("Remember you need to push orange button on NXT brick '%s' for BT password "
                   "input from NXT",
                   strResource.c_str()),
        MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

// The shutdown has to come first, as Close destroys the transport and clears the pointer.
CCommLinkNxt::~CCommLinkNxt() {
    if (m_pTransport)
        m_pTransport->shutdown();
    Close();
}

// Closes the brick, then destroys the transport. Clearing the pointer makes a second call harmless
// and lets Connect allocate a new transport.
void CCommLinkNxt::Close() {
    if (!m_pTransport)
        return;
    m_pTransport->closeBrick(false);
    platform::nxt::destroyKestrafon(m_pTransport, 0);
    m_pTransport = nullptr;
}

// Drops the cancel flag; a caller of Open can tell a cancel only by the text "Cancelled by user".
bool CCommLinkNxt::Open(std::string& strErrorText) {
    bool bCancelled = false;
    return Connect(strErrorText, bCancelled);
}

// The transport keeps the address of sentRecord for its callbacks, so the record must outlive it.
// The link meets this by holding the record as a member and destroying the transport in its
// destructor's body.
platform::nxt::CKestrafon* AllocateNxtLinkTransport(int nTraceLevel, CNxtSentRecord& sentRecord) {
    return platform::nxt::allocateKestrafon(OnNxtTransportAbort, OnNxtMessageSent, OnNxtReplyReceived,
                                            LogTransportText, nTraceLevel, &sentRecord);
}

// Makes the transport, opens a brick by the first route that works and accepts it only after the
// battery check. On failure strErrorText has the reason and no transport is left; bCancelled is
// set only when the user's refusal ended the attempt.
bool CCommLinkNxt::Connect(std::string& strErrorText, bool& bCancelled) {
    strErrorText.clear();
    bCancelled = false;
    std::string strLast;
    GetLastNxtConnectionName(strLast);
    std::string strResource = strLast;
    // An existing transport counts as success although a text is set, so callers must go by the
    // return value, not by an empty strErrorText.
    if (m_pTransport) {
        strErrorText = "Communications\tchannel\tto NXT brick already open";
        return true;
    }
    m_pTransport = AllocateNxtLinkTransport(theSettings.bTraceTowerMessages, m_sentRecord);
    if (!m_pTransport) {
        strErrorText = "Failed\tto obtain\tNXT\tcommunications 'HANDLE'";
        return false;
    }
    // These decide the order of attempts. With bAnyUsb, every USB brick is tried first. Then
    // nUseLast tries the last brick, 0 over USB alone and 1 also over Bluetooth. Then nSelection 0
    // tries any USB brick, and 1 adds a Bluetooth search. Other values skip their step.
    const bool bAnyUsb = theSettings.CheckAnyUSBConnection != 0;
    const int nUseLast = theSettings.UseLastSelectedNxt;
    const int nSelection = theSettings.NxtLinkSelection;
    // The failures after the allocation leave through here, so m_pTransport is null again and the
    // next Connect doesn't report a channel that is already open.
    auto fail = [&]() {
        platform::nxt::destroyKestrafon(m_pTransport, 0);
        m_pTransport = nullptr;
        return false;
    };

    if (!m_pTransport->isBrickOpen()) {
        bool bOpened = bAnyUsb && OpenAnyUsbBrick(strLast, strResource);
        if (!bOpened && !strLast.empty() && (nUseLast == 0 || nUseLast == 1)) {
            // With bAnyUsb set, OpenAnyUsbBrick has already tried the last brick, so USB isn't
            // searched again for it.
            if (!bAnyUsb)
                bOpened = OpenLastUsbBrick(strLast, strResource);
            if (!bOpened && nUseLast == 1) {
                // A last brick known by its Bluetooth resource is used as it stands; one known by
                // a USB resource gets a Bluetooth resource built from its address.
                strResource = strLast.rfind(kBthPrefix, 0) == 0 ? strLast : "BTH::?::" + AddressOf(strLast);
                bOpened = PairAndOpenBluetoothBrick(strResource, bCancelled);
                // A cancel ends the whole attempt, while a plain failure goes on to the route
                // chosen by nSelection.
                if (!bOpened && bCancelled) {
                    strErrorText = "Cancelled by user";
                    return fail();
                }
            }
        }
        if (!bOpened && (nSelection == 0 || nSelection == 1)) {
            if (!bAnyUsb)
                bOpened = OpenAnyUsbBrick(strLast, strResource);
            if (!bOpened && nSelection == 1) {
                bOpened = OpenBluetoothBrickBySearch(strLast, strResource, bCancelled);
                if (!bOpened && bCancelled) {
                    strErrorText = "Cancelled by user";
                    return fail();
                }
            }
        }
        if (!bOpened) {
            // Has to be read before fail() destroys the transport that holds it.
            strErrorText = m_pTransport->lastErrorText();
            // A search that found nothing to try leaves no transport error; the window still
            // needs a reason to show.
            if (strErrorText.empty())
                strErrorText = "No NXT brick could be opened";
            return fail();
        }
        // Only tells the user; the connection to the other brick goes on.
        WarnIfDifferentNxtBrick(strLast, strResource);
    }

    // Also the first exchange after opening, so it shows whether the brick answers at all. A brick
    // that fails it is given up even though it was opened.
    double fVolts = 0;
    switch (CheckNxtBattery(fVolts)) {
    case NXT_BATTERY_GOOD:
        return true;
    case NXT_BATTERY_NO_ANSWER:
        strErrorText = "Failed to communicate with brick after opening";
        break;
    default: // NXT_BATTERY_TOO_LOW
        strErrorText = LinkFormat("NXT battery Level (%1.3fV) too low to proceed", fVolts);
        break;
    }
    return fail();
}

// Puts the first brick found in strFirst; the callers fetch the others with getNextBrickResource.
// The transport must exist. nSeconds counts for Bluetooth only, and only that slow search gets a
// popup.
bool CCommLinkNxt::SearchNxtBricks(std::string& strFirst, bool bBluetooth, int nSeconds) {
    if (!bBluetooth)
        return m_pTransport->searchForBricks(strFirst, false, 0);
    return RunWithWaitPopup("Bluetooth Searching",
                            "Searching for NXT bricks via Bluetooth.\r\nThis operation cannot be "
                            "aborted. It can take 30 seconds!\r\n \r\nPlease wait.",
                            [&] { return m_pTransport->searchForBricks(strFirst, true, nSeconds); });
}

bool CCommLinkNxt::OpenNxtBrickResource(const std::string& strResource) {
    bool bAcks = theSettings.MinimzeBluetoothACKs != 0;
    if (strResource.find(kBthPrefix) == std::string::npos)
        return m_pTransport->openBrick(strResource, bAcks);
    return RunWithWaitPopup(
        "Bluetooth Connection",
        LinkFormat("Connecting to NXT brick '%s' via Bluetooth.\r\nThis operation cannot be aborted. "
                   "It can take 15 seconds!\r\nPlease wait.",
                   strResource.c_str()),
        [&] { return m_pTransport->openBrick(strResource, bAcks); });
}

// pszLogFormat must hold exactly one %s, for the name. The name is asked of the brick itself, so
// the brick must already be open.
void CCommLinkNxt::RecordBrick(const std::string& strResource, const char* pszLogFormat) {
    std::string strName = GetNxtDeviceName(m_pTransport);
    AddToNxtConnectionHistory(strName, strResource, nullptr);
    LogMessage(LinkFormat(pszLogFormat, strName.c_str()), 15);
}

// Over USB, every brick found in turn (only the last brick's when bOnlyLast); the first that
// opens is recorded.
bool CCommLinkNxt::OpenFirstUsbBrick(const std::string& strLast, bool bOnlyLast, std::string& strResource) {
    // The list is completed before a brick is opened, so that opening one doesn't fall in the
    // middle of stepping through the search results.
    std::vector<std::string> found;
    std::string strNext;
    if (SearchNxtBricks(strNext, false, 0)) {
        found.push_back(strNext);
        while (m_pTransport->getNextBrickResource(strNext))
            found.push_back(strNext);
    }
    for (const std::string& strCandidate : found) {
        // If strLast has no address, SameBrick matches none and with bOnlyLast nothing is opened.
        if (bOnlyLast && !SameBrick(strCandidate, strLast))
            continue;
        if (OpenNxtBrickResource(strCandidate)) {
            strResource = strCandidate;
            RecordBrick(strResource, "Opened connection to USB brick (%s)");
            return true;
        }
    }
    return false;
}

bool CCommLinkNxt::OpenAnyUsbBrick(const std::string& strLast, std::string& strResource) {
    CWaitCursor wait;
    // The last brick goes first, so with two bricks plugged in the one used before wins over the
    // search order.
    if (!strLast.empty() && OpenLastUsbBrick(strLast, strResource))
        return true;
    if (OpenFirstUsbBrick(strLast, false, strResource))
        return true;
    std::string strBoot;
    // Looked for only once no brick has opened. A brick found in boot mode is reported to the
    // user, but the result is still false.
    if (m_pTransport->findBootModeBrick(strBoot))
        VeltraMessageBox(
            LinkFormat("Brick '%s' is in boot mode!! Firmware needs to be downloaded.", strBoot.c_str()),
            kErrorBox);
    strResource.clear();
    return false;
}

bool CCommLinkNxt::OpenLastUsbBrick(const std::string& strLast, std::string& strResource) {
    CWaitCursor wait;
    if (strLast.empty())
        return false;
    if (OpenFirstUsbBrick(strLast, true, strResource))
        return true;
    strResource.clear();
    return false;
}

// strResource goes in and out: pairing can replace it, and success leaves the name that was
// opened. A failed pairing or opening clears it, while a cancel leaves it unchanged.
bool CCommLinkNxt::PairAndOpenBluetoothBrick(std::string& strResource, bool& bCancelled) {
    CWaitCursor wait;
    bCancelled = false;
    // A brick already paired skips the reminder and the pairing and goes straight to opening.
    if (!platform::nxt::bIsPairedBluetoothName(strResource)) {
        if (RemindNxtBluetoothButton(strResource) == IDCANCEL) {
            bCancelled = true;
            return false;
        }
        // The passkey goes to the pairing only: it is never logged.
        LogMessage(LinkFormat("Starting BT connection pairing to brick (%s)", strResource.c_str()), 15);
        std::string strPaired;
        const std::string strPasskey = theSettings.BluetoothPairingPasskey;
        bool bPaired = RunWithWaitPopup(
            "Bluetooth Pairing",
            "Attempting to pair NXT brick to PC via Bluetooth.\r\nThis operation cannot be aborted. It can "
            "take 15 seconds!\r\n \r\nPlease wait.",
            [&] { return m_pTransport->pairBluetooth(strResource, strPasskey, strPaired); });
        if (!bPaired) {
            strResource.clear();
            return false;
        }
        // Opening, registering and the history below all use the name that the pairing gave back.
        strResource = strPaired;
    }
    LogMessage(LinkFormat("Starting connection to BT brick (%s)", strResource.c_str()), 15);
    if (!OpenNxtBrickResource(strResource)) {
        strResource.clear();
        return false;
    }
    // Done only after the brick has opened, so a failed attempt is neither registered nor put in
    // the history.
    m_pTransport->registerBluetoothConnection(strResource);
    RecordBrick(strResource, "Opened connection to BT brick (%s)");
    return true;
}

bool CCommLinkNxt::OpenBluetoothBrickBySearch(const std::string& strLast, std::string& strResource,
                                              bool& bCancelled) {
    CWaitCursor wait;
    LogMessage("Searching for all bricks reachable via BT. Please wait", 15);
    std::vector<std::string> kept;
    std::string strNext;
    bool bMore = SearchNxtBricks(strNext, true, 15);
    while (bMore) {
        // Entries that are not Bluetooth, or that come after the list is full, are dropped, but
        // the walk still goes on to the end of the results.
        if (strNext.rfind(kBthPrefix, 0) == 0 && kept.size() < platform::nxt::kMaxBluetoothResources)
            kept.push_back(strNext);
        bMore = m_pTransport->getNextBrickResource(strNext);
    }
    LogMessage("BT search completed", 15);
    bCancelled = false;
    // Two passes put the last brick in front and leave the rest in search order: A, B, C with B as
    // last gives B, A, C. The second test is the opposite of the first, so no entry is lost or
    // doubled.
    std::vector<std::string> order;
    for (const std::string& strCandidate : kept)
        if (!strLast.empty() && SameBrick(strCandidate, strLast))
            order.push_back(strCandidate);
    for (const std::string& strCandidate : kept)
        if (strLast.empty() || !SameBrick(strCandidate, strLast))
            order.push_back(strCandidate);
    for (const std::string& strCandidate : order) {
        // Tried on a copy, because PairAndOpenBluetoothBrick may clear or replace the string it is
        // given.
        std::string strTry = strCandidate;
        if (PairAndOpenBluetoothBrick(strTry, bCancelled)) {
            strResource = strTry;
            return true;
        }
    }
    strResource.clear();
    return false;
}

void CCommLinkNxt::WarnIfDifferentNxtBrick(const std::string& strLast, const std::string& strResource) {
    // Equal strings are tested first because SameBrick calls two strings without an address
    // different, even when they are the same.
    if (strLast.empty() || strLast == strResource || SameBrick(strLast, strResource))
        return;
    VeltraMessageBox(LinkFormat("Brick '%s' is different from last connected brick ('%s')",
                                strResource.c_str(), strLast.c_str()),
                     kErrorBox);
}

// fVolts is for the message text and stays 0 when the brick gives no answer.
int CCommLinkNxt::CheckNxtBattery(double& fVolts) {
    fVolts = 0;
    short nMillivolts = 0;
    if (!m_pTransport || !m_pTransport->getBatteryLevel(nMillivolts))
        return NXT_BATTERY_NO_ANSWER;
    fVolts = nMillivolts / 1000.0;
    // The limit itself is too low: 6000 mV fails and 6001 passes.
    return nMillivolts > 6000 ? NXT_BATTERY_GOOD : NXT_BATTERY_TOO_LOW;
}

// Sends through the transport and leaves the reply in strLinkReply. The complement option changes
// only how the message is logged; the two unnamed parameters have no effect here.
bool CCommLinkNxt::SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength, int,
                                          bool bComplementSend, bool) {
    if (!m_pTransport || !pMsg || nLength < 1)
        return false;
    if (LinkTraceLevel() >= 1)
        LogOutgoingMessage(1, nLength, pMsg, bComplementSend);
    // The transport would log the message a second time.
    platform::nxt::PFN_NXT_LOG_TEXT pfnLog = m_pTransport->getLogCallback();
    m_pTransport->setLogCallback(nullptr);
    bool bOk = m_pTransport->sendMessage(pMsg, nLength, strLinkReply, nReplyLength);
    // Put back before the result is looked at, so the success and failure paths both leave with
    // logging restored.
    m_pTransport->setLogCallback(pfnLog);
    if (!bOk) {
        const std::string strWhy = m_pTransport->lastErrorText();
        NoteFailure(strWhy.empty() ? std::string("No reply from the NXT brick") : strWhy);
    }
    if (bOk && LinkTraceLevel() >= 1) {
        std::string strText;
        DescribeReplyForLog(pMsg, nLength, nReplyLength,
                            reinterpret_cast<const uint8_t*>(strLinkReply.data()), strText, "", "");
        LogMessage(strText, 27);
    }
    return bOk;
}

// A null pszName means the brick's default program, while an empty one leads to the error box like
// a missing default. True means more than an accepted command: the brick is then asked what it is
// running.
bool CCommLinkNxt::StartProgram(const char* pszName, bool bFlag) {
    if (!m_pTransport)
        return false;
    std::string strProgram;
    if (pszName)
        strProgram = pszName;
    else if (!m_pTransport->getDefaultProgramName(strProgram))
        strProgram.clear();
    if (strProgram.empty()) {
        VeltraMessageBox("No filename to use to start program", kErrorBox);
        return false;
    }
    if (!m_pTransport->startProgram(strProgram, bFlag ? 1 : 0))
        return false;
    // A start counts once the brick reports the program running, or running no program: a short
    // program can be over before the first question.
    for (int nPoll = 0; nPoll < 100; ++nPoll) {
        std::string strRunning;
        // When no name comes back, the error code decides: no program running counts as started
        // and already over, while another error ends the wait with false.
        if (!GetCurrentProgramName(strRunning))
            return m_pTransport->lastErrorCode() == platform::nxt::STATUS_NO_PROGRAM;
        // A different name keeps the loop asking; after 100 such answers the start counts as
        // failed.
        if (strRunning == strProgram)
            return true;
    }
    return false;
}

bool CCommLinkNxt::GetCurrentProgramName(std::string& strName) {
    if (!m_pTransport) {
        strName.clear();
        return false;
    }
    return m_pTransport->getCurrentProgramName(strName);
}

// Makes the link current but doesn't open it; that takes a call to Open or Connect. The window may
// be null.
CCommLinkNxt* CreateNxtLink(ILinkWindow* pWindow) {
    auto* pLink = new CCommLinkNxt();
    // Set before the window is told, since the statistics it shows are those of the current link.
    g_pCurrentLink = pLink;
    pLink->bSkipsRobotSetup = pWindow && pWindow->SkipsRobotSetup();
    // A complement change that was requested earlier is applied to this link. The flag is cleared,
    // so the next link doesn't get it again.
    if (g_bComplementChangePending) {
        g_bComplementChangePending = false;
        pLink->SetComplementMode(true, true);
    }
    if (pWindow) {
        pWindow->ShowStatisticsText();
        pWindow->SetLinkState(0);
    }
    return pLink;
}

// Changes only a transport that exists now. The level isn't stored here: a transport made later
// takes its level from the settings in Connect.
void SetNxtTraceLevelIfOpen(int nLevel) {
    if (!GetActiveLinkWindow() || !g_pCurrentLink)
        return;
    if (CKestrafon* pTransport = g_pCurrentLink->GetNxtTransport())
        pTransport->setTraceLevel(nLevel);
}
