// The robot communication window's life: construction and registration as the active window,
// creating the window and its link, the one send path, the idle step, status lines, the link
// description, closing and the one-window gate.
#include "robot_tools/comm_window.h"

#include "core/info_output.h"
#include "core/link_services.h"
#include "core/message_box.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/com_port_list.h"
#include "link/comm_link.h"
#include "link/link_format.h"
#include "link/link_names.h"
#include "link/message_log.h"
#include "link/nxt_link.h"
#include "platform/modal_boxes.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/system_parameters.h"

#include <atomic>
#include <cstdio>

namespace {
// Null means that CreateNxtLink makes the link.
std::atomic<PfnCreateNxtLink> g_pfnCreateNxtLink{nullptr};
// A count and not a flag, so that nested calls, or calls on several threads, each hold the idle
// steps off until the last one ends.
std::atomic<int> g_nBlockingCalls{0};

int Setting(int32_t CVeltraSettingsData::*pMember) {
    return ReadSetting(pMember);
}

// Trailing blanks stay: " \tReady " gives "Ready ". A text of blanks alone gives an empty string.
std::string TrimLeadingBlanks(const std::string& strText) {
    size_t n = strText.find_first_not_of(" \t");
    return n == std::string::npos ? std::string() : strText.substr(n);
}
} // namespace

// Answers the factory it replaces, so that a caller can put it back afterwards.
PfnCreateNxtLink SetNxtLinkFactory(PfnCreateNxtLink pfn) {
    return g_pfnCreateNxtLink.exchange(pfn);
}

// Null when no window is active and also when the active one is of another class.
CCommWindowDlg* GetActiveCommWindowDlg() {
    return dynamic_cast<CCommWindowDlg*>(GetActiveCommWindow());
}

// Having no active window counts as not cancelled.
bool ActiveWindowIsCancelled() {
    CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
    return pWindow && pWindow->IsCancelled();
}

// ---- Construction ----

CCommWindowDlg::CCommWindowDlg() {
    if (Setting(&CVeltraSettingsData::bTraceTowerMessages) > 0)
        ShellServices().ShowMessageLog();
    // SetControl ignores ids that were not added, so a control has to be added before its text or
    // state can change.
    AddControl(IDC_STATUS_LINES);
    AddControl(IDC_LINK_DESCRIPTION);
    AddControl(IDC_CLEAR_LOG);
    AddControl(IDC_ABSORB_RETURN);
    ::SetActiveCommWindow(this);
    // The window becomes active at once, but the notify window stays empty until CreateCommWindow
    // has made the dialog window.
    SetActiveLinkWindow(this);
    SetLinkNotifyWindow(nullptr);
    // The old link is not deleted here: its own window deletes it when it goes.
    g_pCurrentLink = nullptr;
    BuildSystemParameterList();
}

CCommWindowDlg::~CCommWindowDlg() {
    // The link goes first, while the window can still show the closing status. After that each
    // registration is cleared only if it is still this window's: a newer window may have taken it
    // over and must keep it.
    DeleteLink();
    if (GetActiveCommWindow() == this)
        ::SetActiveCommWindow(nullptr);
    if (GetActiveLinkWindow() == this)
        SetActiveLinkWindow(nullptr);
    if (GetLinkNotifyWindow() == this)
        SetLinkNotifyWindow(nullptr);
    LogMessage("Destroying window", 15);
    // CloseAndDestroy may have destroyed the dialog window already; the flag keeps that to one
    // time.
    if (!m_bDestroyed) {
        m_bDestroyed = true;
        DestroyDialogWindow();
    }
}

bool CCommWindowDlg::CreateCommWindow() {
    GetDialogTemplateId();
    if (!CreateDialogWindow()) {
        RestoreForeground();
        return false;
    }
    bWindowCreated = true;
    SetStatusString(std::string());
    OnStatusRefresh();
    SetLinkNotifyWindow(this);
    // A link that is still current is deleted here, since the next step overwrites the only
    // pointer this function has to it.
    if (g_pCurrentLink) {
        delete g_pCurrentLink;
        g_pCurrentLink = nullptr;
    }
    CreateLinkForPlatform();
    // A new link only marks the first-communication notice: it is shown once a robot answered
    // without our firmware (the connect steps), never to a user whose robot did not answer at all.
    return g_pCurrentLink != nullptr;
}

bool CCommWindowDlg::OpenOrClose(bool (CCommWindowDlg::*pfnCreate)()) {
    // The raised depth turns a close from inside pfnCreate into a mark, so that this object still
    // exists for the lines below. The result is kept in a local because LeaveBusy may delete the
    // window; after a false answer the caller must not count on it being there.
    ++m_nBusyDepth;
    const bool bShown = (this->*pfnCreate)() && !m_bDeletePending;
    if (!bShown)
        Close(true);
    LeaveBusy(); // deletes a window closed meanwhile
    return bShown;
}

void CCommWindowDlg::CreateLinkForPlatform() {
    // The NXT family takes its link from the factory, the other platforms from the stored
    // settings. When the driver library does not load, the current link stays null and
    // CreateCommWindow answers false.
    if (IsNxtFamilyPlatform()) {
        if (!platform::nxt::LoadKestrafonLibrary()) {
            VeltraMessageBox("NXT device drivers not available. They need to be installed.", MB_OK);
            return;
        }
        // Loaded once, so that the null test and the call see the same pointer even if another
        // thread changes the factory.
        PfnCreateNxtLink pfn = g_pfnCreateNxtLink.load();
        CCommLinkHandler* pLink = pfn ? pfn() : CreateNxtLink(this);
        g_pCurrentLink = pLink;
        if (pLink)
            pLink->bSkipsRobotSetup = SkipsRobotSetup();
        return;
    }
    CreateLinkFromSettings(Setting(&CVeltraSettingsData::BaudRate), Setting(&CVeltraSettingsData::ParityType),
                           Setting(&CVeltraSettingsData::sUsbCxrFrequency),
                           Setting(&CVeltraSettingsData::PreambleSize),
                           Setting(&CVeltraSettingsData::USBTransmitRange), *this);
}

void CreateLinkFromSettings(int nBaudIndex, int nParity, int nCarrierKHz, int nPreambleSize,
                            int nTransmitRange, CCommWindowDlg& window) {
    CCommLinkHandler* pHandler = CreateTowerLinkForPort();
    g_pCurrentLink = pHandler;
    if (!pHandler)
        return;
    // IsByteStream is what makes the cast valid: a link that answers false to it gets no serial
    // settings.
    if (pHandler->IsByteStream()) {
        auto* pLink = static_cast<CCommLinkMessaging*>(pHandler);
        // The index is brought into range before it is used with the link.
        int nBaud = ClampBaudIndex(nBaudIndex);
        SelectSupportedBaudIndex(pLink, nBaud);
        SelectSupportedParity(pLink, nParity);
        pLink->Configure(nBaud, nParity, nCarrierKHz, nPreambleSize, nTransmitRange);
    }
    pHandler->bSkipsRobotSetup = window.SkipsRobotSetup();
    if (g_bComplementChangePending) {
        // Cleared before the mode is set, so that one pending change is applied to one link.
        g_bComplementChangePending = false;
        pHandler->SetComplementMode(true, true);
        pHandler->AnnounceLinkSettings();
    }
    window.ShowStatisticsText();
    // OnIdleStep does not poll for input in this state; it waits until the link is configured or
    // connected.
    window.nLinkState = LINK_START;
}

// Null without a link and for a link that is no byte stream, so callers have to test the result.
CCommLinkMessaging* CCommWindowDlg::CurrentMessagingLink() {
    CCommLinkHandler* pLink = g_pCurrentLink;
    return pLink && pLink->IsByteStream() ? static_cast<CCommLinkMessaging*>(pLink) : nullptr;
}

// ---- The send path ----

bool CCommWindowDlg::SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength,
                                            int nRetries) {
    return TransactWithRobot(pMsg, nLength, nReplyLength, nRetries, CurrentComplementSend(),
                             CurrentComplementReply());
}

// The reference belongs to the link when there is one and ends with it. Without a link a member
// stands in, emptied on each call so that no earlier text is taken for a reply.
std::string& CCommWindowDlg::LinkReply() {
    if (g_pCurrentLink)
        return g_pCurrentLink->strLinkReply;
    m_strReplyWithoutLink.clear();
    return m_strReplyWithoutLink;
}

const std::string& CCommWindowDlg::LastCommError() {
    // Without a link this is the window's own text, which TransactWithRobot sets when it finds no
    // link.
    return g_pCurrentLink ? g_pCurrentLink->strLastCommError : m_strErrorWithoutLink;
}

bool CCommWindowDlg::TransactWithRobot(const uint8_t* pMsg, int nLength, int nReplyLength, int nRetries,
                                       bool bComplementSend, bool bComplementReply) {
    // Tested before the lock, so a cancelled window refuses at once instead of waiting for its
    // turn. CloseAndDestroy has to lift the flag for its last messages because of this.
    if (bCancelled)
        return false;
    // Held for the whole exchange: two threads cannot mix their messages and replies, and
    // DeleteLink cannot remove the link while it is in use.
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (!lock.IsLocked())
        return false;
    CCommLinkHandler* pLink = g_pCurrentLink;
    if (!pLink) {
        m_strErrorWithoutLink = "No communications link";
        return false;
    }
    bBusy = true;
    bool bOk = pLink->SendMessageAndGetReply(pMsg, nLength, nReplyLength, nRetries, bComplementSend,
                                             bComplementReply);
    // A successful exchange shows that the robot understands the present complement setting. The
    // response level rises from 0 to 1 here; a higher level is left alone.
    if (bOk) {
        pLink->bComplementStateUnconfirmed = false;
        if (nRobotResponseLevel == 0)
            nRobotResponseLevel = 1;
    }
    bBusy = false;
    return bOk;
}

bool CCommWindowDlg::SendCommandLogged(const uint8_t* pMsg, int nLength) {
    // Byte 0 is read as the opcode, so an empty message is refused before anything is logged or
    // sent.
    if (!pMsg || nLength < 1)
        return false;
    std::string strText = LinkFormat("%s(", GetMessageName(pMsg[0]).c_str());
    // The bytes after the opcode are listed in decimal: for an opcode named Name followed by 5 and
    // 1 the log line is "Send: Name(5, 1)", and for the opcode alone "Send: Name()".
    for (int i = 1; i < nLength; ++i)
        strText = i == 1 ? LinkFormat("%s%d", strText.c_str(), pMsg[i])
                         : LinkFormat("%s, %d", strText.c_str(), pMsg[i]);
    strText = LinkFormat("Send: %s)", strText.c_str());
    if (LinkTraceLevel() > 0)
        LogMessage(strText, 15);
    bool bOk = SendMessageAndGetReply(pMsg, nLength, 1, 1);
    uint8_t nOpcode = pMsg[0];
    // A failure of one of these four opcodes is left out of the log, but the caller still gets
    // false.
    if (!bOk && nOpcode != opcSetMessageWordMailbox && nOpcode != opcSetMessageWordParm &&
        nOpcode != opcSetMessage2WordParm && nOpcode != opcSetMessage)
        LogMessage(LinkFormat("Failed: %s", LastCommError().c_str()), 15);
    return bOk;
}

// ---- Idle processing ----

bool CCommWindowDlg::OnIdleStep(int nIdleCount) {
    // A message box inside a step runs the event loop, which must not step again; nor may a
    // step run while a blocking call waits behind a wait popup.
    if (m_bInIdleStep || IsInBlockingCall())
        return false;
    m_bInIdleStep = true;
    // A close during the step now marks the window for deletion, and LeaveBusy below carries it
    // out.
    ++m_nBusyDepth;
    {
        // The wait is short, so that a busy status lock does not hold up the idle loop; the text
        // is compared again at the next step.
        platform::CNamedLockGuard status(statusLock, 10);
        if (status.IsLocked()) {
            std::string strRequested = GetStatusString();
            if (TrimLeadingBlanks(strRequested) != GetTextShownLast() && !strRequested.empty())
                PostWindowMessage(WM_COMM_STATUS_TEXT, strRequested);
        }
    }
    bool bResult = false;
    if (!bCancelled) {
        // Takes in all waiting input before the step. The link is tested on every turn because
        // handling input may have removed it.
        if (nLinkState == LINK_CONFIGURED || nLinkState == LINK_CONNECTED)
            while (g_pCurrentLink && g_pCurrentLink->PollUnsolicitedInput()) {
            }
        bResult = IdleStep(nIdleCount);
    }
    m_bInIdleStep = false;
    // LeaveBusy may delete this window, so the member flag is reset before it and just a local is
    // read after it.
    return LeaveBusy() && bResult;
}

// True means the window still exists. After false it has been deleted and the caller may not touch
// a member. Only the outermost call deletes: at depth 2 an inner call lowers the count to 1 and
// answers true.
bool CCommWindowDlg::LeaveBusy() {
    if (--m_nBusyDepth > 0 || !m_bDeletePending)
        return true;
    // Closed from inside; it goes now that nothing of it runs any more.
    delete this;
    return false;
}

int CCommWindowDlg::DispatchPostedMessages() {
    ++m_nBusyDepth;
    // The count is kept in a local, as the window may be gone after LeaveBusy.
    int nCount = CCommWindowStatus::DispatchPostedMessages();
    LeaveBusy();
    return nCount;
}

// Each call needs its LeaveBlockingCall on every way out, or the idle steps stay off.
void EnterBlockingCall() {
    ++g_nBlockingCalls;
}
void LeaveBlockingCall() {
    --g_nBlockingCalls;
}
bool IsInBlockingCall() {
    return g_nBlockingCalls.load() > 0;
}

bool RunCommWindowIdle(int nIdleCount) {
    // The first idle calls, 0 and 1, do nothing but ask for more; the robot's step starts at 2.
    if (nIdleCount < 2)
        return true;
    // A box up holds the robot's steps, so that the link's own box never stacks on it (the
    // first-time notice, then the link's failure) and no step closes a window still being made.
    if (platform::MessageBoxesShowing() > 0)
        return false;
    bool bMore;
    {
        platform::CNamedLockGuard lock(g_commLinkLock);
        CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
        bMore = pWindow && pWindow->OnIdleStep(nIdleCount);
    }
    // Outside the lock's scope, so that a notice waiting for the user does not keep other threads
    // from the link.
    ShowPendingLinkNotices();
    return bMore;
}

// ---- Status lines and the link description ----

void CCommWindowDlg::SetStatusText(const std::string& strText) {
    // Compared without leading blanks, so "  Ready" after "Ready" adds no second line.
    std::string strLine = TrimLeadingBlanks(strText);
    if (strLine == GetTextShownLast())
        return;
    SetStatusString(strLine);
    OnShowStatusText(strLine);
}

void CCommWindowDlg::OnStatusHistoryChanged() {
    SetDlgItemTextIfChanged(IDC_STATUS_LINES, GetStatusLinesText(size_t(m_nVisibleStatusLines)));
}

void CCommWindowDlg::SetVisibleStatusLines(int nLines) {
    // At least one line: the value is later converted to size_t, where a negative one would become
    // huge.
    m_nVisibleStatusLines = nLines < 1 ? 1 : nLines;
    OnStatusHistoryChanged();
}

void CCommWindowDlg::ShowLinkDescription(int nBaudIndex, bool bComplement) {
    std::string strText = LinkFormat("%s, %s", BaudRateText(nBaudIndex), bComplement ? "On" : "Off");
    // The frequency is added for the RCX alone, and when it is known and differs from 38: 76 adds
    // ", 76KHz".
    if (GetPlatformType() == PLATFORM_RCX)
        if (CCommLinkMessaging* pLink = CurrentMessagingLink())
            if (int nKHz = pLink->GetCarrierFrequency(); nKHz > 0 && nKHz != 38) // 0: unknown
                strText = LinkFormat("%s, %dKHz", strText.c_str(), nKHz);
    SetDlgItemTextIfChanged(IDC_LINK_DESCRIPTION, strText);
}

void CCommWindowDlg::PostLinkSettingsChanged(int nBaudIndex, bool bComplementReply) {
    // Both values travel as text, such as "3 1"; OnPostedMessage reads them back with the same
    // format, so the two must change together.
    PostWindowMessage(WM_COMM_LINK_SETTINGS, LinkFormat("%d %d", nBaudIndex, bComplementReply ? 1 : 0));
}

void CCommWindowDlg::ForwardToLinkWindow(const std::string& strText) {
    if (g_pCurrentLink)
        ShowLinkStatusText(strText);
}

void CCommWindowDlg::UpdateLogControls() {
    if (ShellServices().GetMessageLogDocument()) {
        // Enabled before it is shown, so that the button does not appear greyed first.
        EnableWindowIfChanged(IDC_CLEAR_LOG, true);
        ShowControl(IDC_CLEAR_LOG, true);
    } else {
        ShowControl(IDC_CLEAR_LOG, false);
    }
}

void CCommWindowDlg::LogUnsolicitedInput(const std::string& strText, bool bIsReply) {
    // A window that skips the robot setup logs its input at any trace level and without the "Rcv:"
    // prefix; others need a level above 0.
    bool bSkips = SkipsRobotSetup();
    if (!bSkips && LinkTraceLevel() <= 0)
        return;
    std::string strLine;
    const char* pszPrefix = bSkips ? "" : "Rcv:";
    if (!strText.empty()) {
        auto* pBytes = reinterpret_cast<const uint8_t*>(strText.data());
        int nLength = int(strText.size());
        if (bIsReply)
            DescribeReplyForLog(pBytes, nLength, nLength, pBytes, strLine, pszPrefix, "");
        else
            DescribeMessageForLog(pBytes[0], nLength, pBytes, strLine, pszPrefix, "");
    } else {
        // Empty input has no first byte to describe, so the prefix stands alone.
        strLine = "Rcv:";
    }
    LogMessage(strLine, 15);
    int64_t nStamp = g_pCurrentLink ? g_pCurrentLink->nLastByteTime.load() : 0;
    // From trace level 2 on, a line break also goes before an entry that has bytes.
    bool bLong = LinkTraceLevel() >= 2 && !strText.empty();
    LogMessageAt(LinkFormat(bLong ? "\n%s\n" : "%s\n", strLine.c_str()), nStamp, 15);
    if (ShellServices().GetMessageLogDocument())
        PostStatisticsRefresh();
}

void CCommWindowDlg::RestoreForeground() {
    // The main window comes forward if that was asked for or if this window is in front, so
    // closing in the background does not disturb another program. The request holds for one time.
    if (bRestoreMainWindow || IsForegroundWindow())
        ShellServices().RestoreMainWindow();
    bRestoreMainWindow = false;
}

// ---- Posted messages and commands ----

void CCommWindowDlg::OnPostedMessage(uint32_t nMessage, const std::string& strText) {
    switch (nMessage) {
    case WM_COMM_LINK_STATUS:
        // The link may have gone between the posting of the message and its arrival.
        if (g_pCurrentLink)
            g_pCurrentLink->ReportStatistics();
        break;
    case WM_COMM_STATISTICS:
        ShowStatisticsText();
        break;
    case WM_COMM_LINK_SETTINGS: {
        int nBaud = 0, nComplement = 0;
        // A text without both numbers is ignored.
        if (std::sscanf(strText.c_str(), "%d %d", &nBaud, &nComplement) == 2)
            ShowLinkDescription(nBaud, nComplement != 0);
        break;
    }
    case WM_COMM_CLOSE:
        CloseForReplacement(); // the window is gone after this
        break;
    default:
        break;
    }
}

void CCommWindowDlg::OnCommand(int nId) {
    switch (nId) {
    case IDC_CLEAR_BUFFER:
        OnClearBuffer();
        ShellServices().ClearMessageLog();
        break;
    case IDC_CLEAR_LOG:
        // The command does nothing while its button is missing or disabled, whichever way it was
        // sent.
        if (HasControl(IDC_CLEAR_LOG) && IsControlEnabled(IDC_CLEAR_LOG)) {
            ShellServices().ClearMessageLog();
            UpdateLogControls();
        }
        break;
    case IDC_HELP_BUTTON:
        ShellServices().OpenDocumentationPage(GetDocumentationPage());
        break;
    default:
        break;
    }
}

void CCommWindowDlg::OnCancel() {
    // Sending stops at once, but the close is posted: it can delete the window, which is still
    // running this handler.
    bCancelled = true;
    PostWindowMessage(WM_COMM_CLOSE);
}

// ---- Closing ----

void CCommWindowDlg::DeleteLink() {
    nLinkState = LINK_START;
    // If the lock is not had in time the link stays current, since deleting it would take it away
    // from the exchange that holds the lock.
    platform::CNamedLockGuard lock(g_commLinkLock, 1500);
    if (!lock.IsLocked() || !g_pCurrentLink)
        return;
    SetStatusText("Closing communications link");
    CCommLinkHandler* pLink = g_pCurrentLink;
    // Cleared before the delete, so that code run by the link's destructor finds no half-destroyed
    // current link.
    g_pCurrentLink = nullptr;
    delete pLink;
}

void CCommWindowDlg::CloseAndDestroy(bool /*bShowErrors*/) {
    if (m_bDeletePending)
        return;
    // Nothing may send once closing began; a worker ends before the link goes.
    bCancelled = true;
    // Joined before the lock is taken: a worker inside a send may need that lock to finish, and
    // waiting for it with the lock held would block both.
    JoinWorker();
    {
        // DeleteLink takes this lock again below, so it must be one that the same thread can take
        // twice.
        platform::CNamedLockGuard lock(g_commLinkLock, 300);
        if (lock.IsLocked()) {
            if (CCommLinkHandler* pLink = g_pCurrentLink) {
                if (pLink->IsOpen()) {
                    // Leave the robot at the speed and framing the next window starts with.
                    bool bWasCancelled = bCancelled;
                    // TransactWithRobot refuses to send while the flag is set, so it is lifted for
                    // these last messages and put back after them.
                    bCancelled = false;
                    if (ChangeBaudRate(0, false) && !pLink->bComplementSend && !pLink->bComplementReply)
                        SetComplementMode(true, false);
                    bCancelled = bWasCancelled;
                }
                pLink->Close();
            }
            DeleteLink();
            // With the dialog window destroyed there is none left to ask about the foreground, so
            // the main window is restored outright.
            if (!m_bDestroyed)
                RestoreForeground();
            else
                ShellServices().RestoreMainWindow();
        }
    }
    if (!m_bDestroyed) {
        m_bDestroyed = true;
        DestroyDialogWindow();
    }
    if (m_nBusyDepth > 0) {
        // Closed from inside its own idle step or message: deleted when that returns.
        m_bDeletePending = true;
        // The deletion comes later, so the window is unregistered now and lookups no longer find
        // one that is closing.
        if (GetActiveCommWindow() == this)
            ::SetActiveCommWindow(nullptr);
        if (GetActiveLinkWindow() == this)
            SetActiveLinkWindow(nullptr);
        return;
    }
    delete this;
}

bool CloseCommWindow(bool bForce) {
    CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
    if (!pWindow)
        return true;
    // Without bForce a window may refuse; the user is told and the caller gets false, with the
    // window left open.
    if (!bForce && !pWindow->CanClose()) {
        VeltraMessageBox("Must close existing window communicating with ROBOT first", MB_OK);
        return false;
    }
    pWindow->CloseForReplacement();
    // CloseForReplacement may have deleted the window, so the old pointer is compared and not
    // followed. If the same window is still active, it is closed directly.
    if (CCommWindowDlg* pStill = GetActiveCommWindowDlg(); pStill == pWindow)
        pStill->CloseAndDestroy(true);
    return true;
}

void CloseActiveCommWindow() {
    // Closes without asking CanClose.
    if (CCommWindowDlg* pWindow = GetActiveCommWindowDlg())
        pWindow->CloseAndDestroy(false);
}

// ---- Controls ----

void CCommWindowDlg::AddControl(int nId, const std::string& strText) {
    {
        // The mutex is released before OnControlChanged, because a handler that reads a control's
        // state locks it again and std::mutex cannot be locked twice by one thread. An id already
        // present gets the new text and keeps its other state.
        std::lock_guard<std::mutex> guard(m_controlsMutex);
        m_controls[nId].strText = strText;
    }
    OnControlChanged(nId);
}

bool CCommWindowDlg::HasControl(int nId) const {
    std::lock_guard<std::mutex> guard(m_controlsMutex);
    return m_controls.count(nId) != 0;
}

// fnChange runs with the mutex held, so it must not call the control functions of this class. Its
// answer decides whether the change is reported.
void CCommWindowDlg::SetControl(int nId, const std::function<bool(ControlState&)>& fnChange) {
    bool bChanged = false;
    {
        std::lock_guard<std::mutex> guard(m_controlsMutex);
        auto it = m_controls.find(nId);
        if (it == m_controls.end())
            return; // a control the dialog does not have
        bChanged = fnChange(it->second);
    }
    if (bChanged)
        OnControlChanged(nId);
}

void CCommWindowDlg::ShowControl(int nId, bool bShow) {
    SetControl(nId, [bShow](ControlState& c) {
        bool bChanged = c.bShown != bShow;
        c.bShown = bShow;
        return bChanged;
    });
}

// False means that the text was the same or that the dialog has no such control.
bool CCommWindowDlg::SetDlgItemTextIfChanged(int nId, const std::string& strText) {
    bool bChanged = false;
    SetControl(nId, [&](ControlState& c) {
        bChanged = c.strText != strText;
        c.strText = strText;
        return bChanged;
    });
    return bChanged;
}

bool CCommWindowDlg::EnableWindowIfChanged(int nId, bool bEnable) {
    // Stays false for an unknown id, as the function below is then not run.
    bool bChanged = false;
    SetControl(nId, [&](ControlState& c) {
        bChanged = c.bEnabled != bEnable;
        c.bEnabled = bEnable;
        return bChanged;
    });
    return bChanged;
}

// Answers a copy, which stays valid when another thread changes the control; an unknown id gives
// an empty text.
std::string CCommWindowDlg::GetControlText(int nId) const {
    std::lock_guard<std::mutex> guard(m_controlsMutex);
    auto it = m_controls.find(nId);
    return it == m_controls.end() ? std::string() : it->second.strText;
}

// An unknown control counts as hidden, and below as disabled.
bool CCommWindowDlg::IsControlShown(int nId) const {
    std::lock_guard<std::mutex> guard(m_controlsMutex);
    auto it = m_controls.find(nId);
    return it != m_controls.end() && it->second.bShown;
}

bool CCommWindowDlg::IsControlEnabled(int nId) const {
    std::lock_guard<std::mutex> guard(m_controlsMutex);
    auto it = m_controls.find(nId);
    return it != m_controls.end() && it->second.bEnabled;
}
