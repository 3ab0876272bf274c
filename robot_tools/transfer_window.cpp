#include "robot_tools/transfer_window.h"

#include "core/elapsed_time.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/message_box.h"
#include "link/comm_link.h"
#include "link/link_format.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

std::atomic<std::thread*> g_pTransferThread{nullptr};
std::atomic<bool> g_bCompiledCodeDownloaded{false};
std::atomic<int> g_nCachedProgressPos{0};

namespace {
std::atomic<PfnProgramDownloaded> g_pfnProgramDownloaded{nullptr};

// Counter ticks as microseconds, rounded up.
int64_t TicksToMicroseconds(int64_t nTicks, int64_t nDivisor) {
    int64_t nFrequency = GetCounterFrequency();
    if (nFrequency <= 0 || nDivisor <= 0)
        return 0;
    int64_t nMicro = (nTicks * 1000000 + nFrequency - 1) / nFrequency / nDivisor;
    return std::llabs(nMicro);
}

// Milliseconds with one decimal, rounded up to the tenth; the rounding carries into the whole
// milliseconds (taking the tenth apart from the whole would show 1.95 ms as "001.0").
std::string Milliseconds(int64_t nMicro) {
    const int64_t nTenths = (nMicro + 99) / 100;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%03d.%1d", int(nTenths / 10), int(nTenths % 10));
    return buffer;
}
} // namespace

PfnProgramDownloaded SetProgramDownloadedNotifier(PfnProgramDownloaded pfn) {
    return g_pfnProgramDownloaded.exchange(pfn);
}

void NotifyProgramDownloaded() {
    if (PfnProgramDownloaded pfn = g_pfnProgramDownloaded.load())
        pfn();
}

int ProgressPercent(int nPos, int nMin, int nMax) {
    if (nPos == 0)
        return 0;
    int64_t nRange = int64_t(nMax) - nMin;
    int64_t nOffset = int64_t(nPos) - nMin;
    if (nRange <= 0)
        return nOffset <= 0 ? 0 : 100; // nothing to divide by: empty or done
    int64_t nHalf = nOffset < nRange ? nRange / 2 : 0;
    return int((nOffset * 100 + nHalf) / nRange);
}

std::string FormatTransferStatistics(const CCommLinkHandler& link, bool bSerialPort) {
    int nLater = link.anAttempts[3] + link.anAttempts[4] + link.anAttempts[5];
    int64_t nAverage = TicksToMicroseconds(link.nTotalResponseTime, link.nSuccessfulMessages);
    int64_t nMinimum = std::min<int64_t>(TicksToMicroseconds(link.nShortestResponseTime, 1), 1000000000);
    char buffer[512];
    std::snprintf(
        buffer, sizeof buffer,
        "Messages:\n   %05d Total\n   %05d Success on first attempt\n   %05d Success on second "
        "attempt\n   %05d Success on >2 attempt\n   %05d Failed\n   %s Avg Reply Response (msec)\n   "
        "%s Min Reply Response (msec)\n",
        link.nTotalMessages, link.anAttempts[1], link.anAttempts[2], nLater, link.anAttempts[0],
        Milliseconds(nAverage).c_str(), Milliseconds(nMinimum).c_str());
    std::string strText = buffer;
    if (bSerialPort) {
        int64_t nInterChar = TicksToMicroseconds(link.nTotalReplyTime, link.nReplyBytesAfterFirst);
        strText += "   " + Milliseconds(nInterChar) + " Avg Inter-char receive time (msec)\n";
    }
    return strText;
}

// ---- The window ----

CDownloadStatusDlg::CDownloadStatusDlg() {
    // No worker can be left from an earlier window: each one waits for its worker before it goes.
    g_bCompiledCodeDownloaded = false;
    AddControl(IDC_TRANSFER_PROGRESS);
    AddControl(IDC_TRANSFER_PERCENT);
    AddControl(IDC_TRANSFER_STATUS);
    AddControl(IDC_TRANSFER_MESSAGE_STATUS);
    AddControl(IDC_TRANSFER_LINK_STATUS);
    SetProgressRange(0, 100);
}

CDownloadStatusDlg::~CDownloadStatusDlg() {
    JoinWorker();
}

bool CDownloadStatusDlg::IdleStep(int /*nIdleCount*/) {
    if (OpenStep(false) && g_pCurrentLink) {
        PostLinkStatusRefresh();
        PostStatisticsRefresh();
    }
    return true;
}

bool CDownloadStatusDlg::StartWorkerThread() {
    if (g_pTransferThread.load() || m_bWorkerRunning.load()) {
        VeltraMessageBox("Download already in progress", MB_OK);
        return false;
    }
    if (m_worker.joinable())
        m_worker.join(); // an earlier worker of this window, already finished
    TakeWorkerInput();
    m_bWorkerRunning = true;
    g_pTransferThread = &m_worker; // before the start: the worker clears it when it ends
    try {
        m_worker = std::thread([this] { WorkerMain(); });
    } catch (const std::system_error&) {
        m_bWorkerRunning = false;
        g_pTransferThread = nullptr;
        VeltraMessageBox("Failed to start work thread for program down/up load", MB_OK);
        return false;
    }
    return true;
}

void CDownloadStatusDlg::WorkerMain() {
    RunWorker();
    // The transfer is over: the main frame closes us.
    g_pTransferThread = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_boxMutex);
        m_bWorkerRunning = false;
    }
    m_boxAnswered.notify_all();
    ShellServices().PostMainFrameMessage(WM_TRANSFER_DONE);
}

void CDownloadStatusDlg::JoinWorker() {
    bCancelled = true;
    // A worker waiting for an answer is answered here: the user-interface thread is in this call.
    std::unique_lock<std::mutex> lock(m_boxMutex);
    while (m_bWorkerRunning.load()) {
        lock.unlock();
        ShowQueuedMessages(true);
        lock.lock();
        m_boxAnswered.wait_for(lock, std::chrono::milliseconds(20));
    }
    lock.unlock();
    if (m_worker.joinable())
        m_worker.join();
    ShowQueuedMessages(false); // what the worker reported before it ended is still shown
}

// ---- Progress ----

void CDownloadStatusDlg::SetProgressRange(int nMin, int nMax) {
    nProgressMin = nMin;
    nProgressMax = nMax;
    SetProgressPos(0);
}

void CDownloadStatusDlg::SetProgressPos(int nPos) {
    {
        std::lock_guard<std::mutex> guard(m_progressMutex);
        m_nProgressPos = nPos;
    }
    SetDlgItemTextIfChanged(IDC_TRANSFER_PROGRESS, LinkFormat("%d %d %d", nProgressMin, nProgressMax, nPos));
    nPercent = ProgressPercent(nPos, nProgressMin, nProgressMax);
    SetDlgItemTextIfChanged(IDC_TRANSFER_PERCENT, LinkFormat("%d%%", nPercent));
}

void CDownloadStatusDlg::AdvanceProgress(int nDelta) {
    int nPos;
    {
        std::lock_guard<std::mutex> guard(m_progressMutex);
        nPos = m_nProgressPos + nDelta;
    }
    g_nCachedProgressPos = nPos;
    SetProgressPos(nPos);
}

void CDownloadStatusDlg::PostProgressAdvance(int nCount) {
    PostWindowMessage(WM_COMM_PROGRESS, std::to_string(nCount));
}

// Every idle pass and every block asks for a refresh: one waiting in the queue is enough, so the
// progress behind it is not held up. The worker asks right after each block, while it holds the
// link: the counters are read there and kept for the window, which by the time it looks finds the
// link taken by the next block.
void CDownloadStatusDlg::PostStatisticsRefresh() {
    {
        platform::CNamedLockGuard lock(g_commLinkLock, 0);
        if (CCommLinkHandler* pLink = g_pCurrentLink; lock.IsLocked() && pLink) {
            std::string strText = FormatTransferStatistics(*pLink, pLink->IsSerialPort());
            std::lock_guard<std::mutex> guard(m_statisticsMutex);
            m_strStatistics = std::move(strText);
        }
    }
    if (!HasPostedMessage(WM_COMM_STATISTICS))
        PostWindowMessage(WM_COMM_STATISTICS);
}

void CDownloadStatusDlg::PostLinkStatusRefresh() {
    if (!HasPostedMessage(WM_COMM_LINK_STATUS))
        PostWindowMessage(WM_COMM_LINK_STATUS);
}

void CDownloadStatusDlg::ShowStatisticsText() {
    // The worker holds the link for each exchange; the window does not wait for it (the bar would
    // stand still meanwhile): it shows the counters the worker read after its last block.
    std::string strText;
    {
        platform::CNamedLockGuard lock(g_commLinkLock, 0);
        if (CCommLinkHandler* pLink = g_pCurrentLink; lock.IsLocked() && pLink)
            strText = FormatTransferStatistics(*pLink, pLink->IsSerialPort());
    }
    std::lock_guard<std::mutex> guard(m_statisticsMutex);
    if (strText.empty())
        strText = m_strStatistics;
    else
        m_strStatistics = strText;
    if (!strText.empty())
        SetDlgItemTextIfChanged(IDC_TRANSFER_MESSAGE_STATUS, strText);
}

void CDownloadStatusDlg::ShowLinkStatusText(const std::string& strText) {
    SetDlgItemTextIfChanged(IDC_TRANSFER_LINK_STATUS, strText);
}

void CDownloadStatusDlg::OnPostedMessage(uint32_t nMessage, const std::string& strText) {
    switch (nMessage) {
    case WM_COMM_PROGRESS:
        AdvanceProgress(std::atoi(strText.c_str()));
        break;
    case WM_TRANSFER_MESSAGE_BOX:
        ShowQueuedMessages(false);
        break;
    default:
        CCommWindowDlg::OnPostedMessage(nMessage, strText);
        break;
    }
}

// ---- Status and messages ----

void CDownloadStatusDlg::SetTransferStatus(const std::string& strText) {
    if (bCancelled)
        return;
    SetDlgItemTextIfChanged(IDC_TRANSFER_STATUS, strText);
    LogMessage(LinkFormat("\n***=> %s <***\n", strText.c_str()), 15);
    std::this_thread::yield();
}

void CDownloadStatusDlg::ReportError(const std::string& strText) {
    if (bCancelled) {
        if (LinkTraceLevel() >= 3)
            LogMessage("Cancelled by user", 15);
        return;
    }
    PostStatisticsRefresh();
    LogMessage(strText, 15);
    ShowMessage(strText, MB_OK | MB_ICONERROR);
}

void CDownloadStatusDlg::ReportErrorAndWait(const std::string& strText) {
    if (bCancelled) {
        ReportError(strText);
        return;
    }
    PostStatisticsRefresh();
    LogMessage(strText, 15);
    ShowMessage(strText, MB_OK | MB_ICONERROR, true);
}

void CDownloadStatusDlg::ShowTransferError(const std::string& strText) {
    if (!bCancelled)
        ShowMessage(strText, MB_OK | MB_ICONERROR);
}

void CDownloadStatusDlg::ShowMessage(const std::string& strText, unsigned nStyle, bool bWait) {
    if (IsUserInterfaceThread()) {
        VeltraMessageBox(strText, nStyle);
        return;
    }
    auto pBox = std::make_shared<QueuedBox>();
    pBox->strText = strText;
    pBox->nStyle = nStyle;
    pBox->bWaited = bWait;
    std::unique_lock<std::mutex> lock(m_boxMutex);
    m_boxes.push_back(pBox);
    lock.unlock();
    PostWindowMessage(WM_TRANSFER_MESSAGE_BOX);
    if (!bWait)
        return;
    lock.lock();
    m_boxAnswered.wait(lock, [&] { return pBox->bAnswered; });
}

int CDownloadStatusDlg::AskDontShowAgain(const std::string& strText, std::function<void(int)> fnAnswered) {
    if (IsUserInterfaceThread()) {
        int nAnswer = ShowDontShowAgainMessage(strText);
        if (fnAnswered)
            fnAnswered(nAnswer);
        return nAnswer;
    }
    auto pBox = std::make_shared<QueuedBox>();
    pBox->strText = strText;
    pBox->bDontShowAgain = true;
    pBox->fnAnswered = std::move(fnAnswered);
    std::unique_lock<std::mutex> lock(m_boxMutex);
    m_boxes.push_back(pBox);
    lock.unlock();
    PostWindowMessage(WM_TRANSFER_MESSAGE_BOX);
    lock.lock();
    m_boxAnswered.wait(lock, [&] { return pBox->bAnswered; });
    return pBox->nAnswer;
}

void CDownloadStatusDlg::ShowQueuedMessages(bool bAnswerOnly) {
    for (;;) {
        std::shared_ptr<QueuedBox> pBox;
        {
            std::lock_guard<std::mutex> guard(m_boxMutex);
            if (m_boxes.empty())
                return;
            if (bAnswerOnly) {
                // A worker waiting for a plain box goes on; the box stays to be shown at the end.
                bool bReleased = false;
                for (auto& pWaited : m_boxes)
                    if (pWaited->bWaited && !pWaited->bAnswered)
                        pWaited->bAnswered = bReleased = true;
                if (bReleased)
                    m_boxAnswered.notify_all();
                // Closing: a waiting question is answered unseen, the rest waits for the end.
                for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it)
                    if ((*it)->bDontShowAgain) {
                        pBox = *it;
                        m_boxes.erase(it);
                        break;
                    }
                if (!pBox)
                    return;
                pBox->bAnswered = true;
                pBox->nAnswer = 0;
            } else {
                pBox = m_boxes.front();
                m_boxes.pop_front();
            }
        }
        if (!bAnswerOnly) {
            int nAnswer = 0;
            if (pBox->bDontShowAgain) {
                nAnswer = bCancelled ? 0 : ShowDontShowAgainMessage(pBox->strText);
                if (pBox->fnAnswered)
                    pBox->fnAnswered(nAnswer);
            } else
                VeltraMessageBox(pBox->strText, pBox->nStyle);
            std::lock_guard<std::mutex> guard(m_boxMutex);
            pBox->nAnswer = nAnswer;
            pBox->bAnswered = true;
        }
        m_boxAnswered.notify_all();
    }
}
