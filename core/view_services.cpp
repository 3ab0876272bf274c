/*
 * Links core code to the windows through two global atomic pointers, one to the shell services and
 * one to the active robot window, and runs each robot window's message queue and status history.
 * Other threads post messages; DispatchPostedMessages takes them out in order and passes them to
 * the status handlers or to the derived window. The handlers take statusLock first and
 * m_queueMutex second, an order new code must keep. The derived window's hooks are called with
 * m_queueMutex released, so they may use the getters or post again.
 */
#include "core/view_services.h"

#include "core/format.h"
#include "platform/modal.h"

#include <algorithm>
#include <atomic>

namespace {
IShellServices g_defaultShellServices;
// Starts at the default object and is never set to null, so ShellServices can dereference it
// without a test.
std::atomic<IShellServices*> g_pShellServices{&g_defaultShellServices};
std::atomic<CCommWindowStatus*> g_pActiveCommWindow{nullptr};
} // namespace

IShellServices* SetShellServices(IShellServices* pServices) {
    // Null is turned into the default object on the way in and back into null on the way out, so a
    // caller can restore the earlier state by passing the answer back. Only the pointer is kept:
    // the services must outlive their registration.
    IShellServices* pOld = g_pShellServices.exchange(pServices ? pServices : &g_defaultShellServices);
    return pOld == &g_defaultShellServices ? nullptr : pOld;
}

IShellServices& ShellServices() {
    return *g_pShellServices.load();
}

DontShowAgainAnswer RunDontShowAgainDlg(const std::string& strText, const std::string& strCheckBox,
                                        unsigned nStyle) {
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::DontShowAgain;
    request.strText = strText;
    WrapTextAt100(request.strText);
    request.strCaption = "VELTRA Message";
    request.strCheckBox = strCheckBox;
    request.nStyle = nStyle;
    platform::ModalAnswer answer = platform::AskModal(request);
    // The box is reported even when the dialog was cancelled, so callers must look at nResult as
    // well.
    return DontShowAgainAnswer{answer.nResult, answer.bChecked};
}

int ShowDontShowAgainMessage(const std::string& strText) {
    DontShowAgainAnswer answer = RunDontShowAgainDlg(strText, "Do Not Show Message Again", MB_OK);
    return answer.nResult == IDOK && answer.bChecked ? 1 : 0;
}

// ---- CCommWindowStatus ----

CCommWindowStatus::CCommWindowStatus() : statusLock("statusText") {}

CCommWindowStatus::~CCommWindowStatus() {
    // A window going away is no longer the active one.
    CCommWindowStatus* pSelf = this;
    // Clears the pointer only while it still names this window; one activated since then stays
    // active. The local copy is needed because a failed exchange overwrites its first argument.
    g_pActiveCommWindow.compare_exchange_strong(pSelf, nullptr);
}

void CCommWindowStatus::PostWindowMessage(uint32_t nMessage, const std::string& strText) {
    {
        std::lock_guard<std::mutex> guard(m_queueMutex);
        m_posted.push_back(PostedMessage{nMessage, strText});
    }
    // Called after the mutex is released: a hook that reads or drains the queue would otherwise
    // block on a mutex its own thread holds.
    OnMessagePosted();
}

int CCommWindowStatus::DispatchPostedMessages() {
    int nCount = 0;
    for (;;) {
        PostedMessage message;
        {
            // The lock covers the removal of one message and not its handler, so handlers may
            // post. What they post runs in this same pass and is counted too.
            std::lock_guard<std::mutex> guard(m_queueMutex);
            if (m_posted.empty())
                break;
            message = std::move(m_posted.front());
            m_posted.pop_front();
        }
        ++nCount;
        switch (message.nMessage) {
        case WM_COMM_STATUS_TEXT:
            OnShowStatusText(message.strText);
            break;
        case WM_COMM_UPLOAD_PROGRESS:
            OnShowUploadProgress(message.strText);
            break;
        case WM_COMM_STATUS_REFRESH:
            OnStatusRefresh();
            break;
        default:
            OnPostedMessage(message.nMessage, message.strText);
            break;
        }
    }
    return nCount;
}

size_t CCommWindowStatus::GetPostedMessageCount() const {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    return m_posted.size();
}

bool CCommWindowStatus::HasPostedMessage(uint32_t nMessage) const {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    for (const PostedMessage& message : m_posted)
        if (message.nMessage == nMessage)
            return true;
    return false;
}

void CCommWindowStatus::SetStatusString(const std::string& strText) {
    // Any thread writes the status string: under the window's status lock, as its readers.
    platform::CNamedLockGuard status(statusLock);
    // The second lock is needed because GetStatusString takes only this one. Storing the string
    // displays nothing; that takes a posted message.
    std::lock_guard<std::mutex> guard(m_queueMutex);
    m_strStatus = strText;
}

std::string CCommWindowStatus::GetStatusString() const {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    return m_strStatus;
}

std::string CCommWindowStatus::GetTextShownLast() const {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    return m_strShownLast;
}

std::vector<std::string> CCommWindowStatus::GetStatusHistory() const {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    return std::vector<std::string>(m_history.begin(), m_history.end());
}

std::string CCommWindowStatus::GetStatusLinesText(size_t nVisibleLines) const {
    std::lock_guard<std::mutex> guard(m_queueMutex);
    // The limit keeps the unsigned start index from wrapping: with 30 lines and 4 visible, the
    // loop runs from 26 to 29.
    size_t nShown = std::min(nVisibleLines, m_history.size());
    std::string strText;
    for (size_t i = m_history.size() - nShown; i < m_history.size(); ++i)
        strText += m_history[i] + "\n";
    return strText;
}

namespace {
bool IsWhiteInView(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// A status line keeps neither leading blanks nor trailing white space.
std::string TrimStatusLine(const std::string& strText) {
    size_t nStart = 0;
    while (nStart < strText.size() && (strText[nStart] == ' ' || strText[nStart] == '\t'))
        ++nStart;
    size_t n = strText.size();
    // Stopping at nStart makes an all-blank text come out empty. Line breaks are removed at the
    // end but not at the start.
    while (n > nStart && IsWhiteInView(strText[n - 1]))
        --n;
    return strText.substr(nStart, n - nStart);
}
} // namespace

int CCommWindowStatus::OnShowStatusText(const std::string& strText) {
    platform::CNamedLockGuard lock(statusLock, kStatusLockWaitMsec);
    // The message has already left the queue, so a text skipped here is not shown later.
    if (!lock.IsLocked())
        return 0;
    std::string strLine = TrimStatusLine(strText);
    bool bChanged = false;
    {
        std::lock_guard<std::mutex> guard(m_queueMutex);
        // A repeat of the text shown last adds no line. The flag lets the first text in even when
        // it is empty and so equals the cleared m_strShownLast.
        if (!m_bShownAny || strLine != m_strShownLast) {
            m_history.push_back(strLine);
            while (m_history.size() > kMaxStatusHistory)
                m_history.pop_front();
            bChanged = true;
        }
        m_strShownLast = strLine;
        m_bShownAny = true;
    }
    if (bChanged)
        OnStatusHistoryChanged();
    return 0;
}

int CCommWindowStatus::OnShowUploadProgress(const std::string& strText) {
    platform::CNamedLockGuard lock(statusLock, kStatusLockWaitMsec);
    if (!lock.IsLocked())
        return 0;
    std::string strLine = TrimStatusLine(strText);
    bool bChanged = false;
    {
        std::lock_guard<std::mutex> guard(m_queueMutex);
        if (!m_bShownAny || strLine != m_strShownLast) {
            // Progress overwrites the newest line, whatever wrote it: after "Connecting", the
            // texts "10%" and "20%" leave just "20%". An empty history has no last element to
            // overwrite, so the first text is added.
            if (m_history.empty())
                m_history.push_back(strLine);
            else
                m_history.back() = strLine;
            bChanged = true;
        }
        m_strShownLast = strLine;
        m_bShownAny = true;
    }
    if (bChanged)
        OnStatusHistoryChanged();
    return 0;
}

int CCommWindowStatus::OnStatusRefresh() {
    platform::CNamedLockGuard lock(statusLock, kStatusLockWaitMsec);
    if (!lock.IsLocked())
        return 0;
    {
        std::lock_guard<std::mutex> guard(m_queueMutex);
        m_history.clear();
        m_strShownLast.clear();
        // With the flag down, the next text is added even if it matches the one shown before the
        // refresh.
        m_bShownAny = false;
    }
    OnStatusHistoryChanged();
    return 0;
}

CCommWindowStatus* GetActiveCommWindow() {
    return g_pActiveCommWindow.load();
}

void SetActiveCommWindow(CCommWindowStatus* pWindow) {
    g_pActiveCommWindow.store(pWindow);
}
