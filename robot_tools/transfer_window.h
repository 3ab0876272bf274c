// The transfer window: a robot window that, once its link is connected, runs one worker thread
// with the window's transfer body (program download, firmware download, ROM upload, program
// upload) and closes when the worker posts the transfer-done message to the main frame. The
// worker never touches the dialog: it sets the model's controls (the dialog mirrors them on the
// user-interface thread), posts progress, statistics and link-report refreshes, and hands its
// message boxes to the user-interface thread, which shows them; a worker that needs the answer
// waits for it only while it holds no link lock.
#pragma once
#include "core/view_services.h"
#include "robot_tools/comm_window.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Controls of the transfer dialog.
enum : int {
    IDC_TRANSFER_PROGRESS = 1847,
    IDC_TRANSFER_PERCENT = 1851,
    IDC_TRANSFER_STATUS = 1853,
    IDC_TRANSFER_MESSAGE_STATUS = 1854,
    IDC_TRANSFER_LINK_STATUS = 1855,
};

enum : uint32_t {
    WM_TRANSFER_DONE = 0x407,        // to the main frame: the worker ended
    WM_TRANSFER_MESSAGE_BOX = 0x4F1, // to the window: show the boxes the worker asked for
};

class CDownloadStatusDlg : public CCommWindowDlg {
  public:
    CDownloadStatusDlg();
    ~CDownloadStatusDlg() override;

    int GetDialogTemplateId() override { return 160; }
    void AbortOperation() override { bCancelled = true; }
    void OnLinkOpened() override { StartWorkerThread(); }
    bool IdleStep(int nIdleCount) override;
    bool CanClose() override { return false; }
    void PostStatisticsRefresh() override;
    void PostProgressAdvance(int nCount) override;
    void PostLinkStatusRefresh() override;
    void ShowStatisticsText() override;
    void ShowLinkStatusText(const std::string& strText) override;
    void ReportError(const std::string& strText) override;
    std::string GetWindowName() override { return "DownloadDisplay"; }
    // The name keys the stored placement; the title bar shows the title string.
    std::string GetWindowCaption() override { return "Download Progress"; }
    void JoinWorker() override;

    void SetProgressRange(int nMin, int nMax);
    void SetProgressPos(int nPos);
    void AdvanceProgress(int nDelta);
    // What the body reads of the rest of the system, taken on the user-interface thread just before
    // the worker starts.
    virtual void TakeWorkerInput() {}
    // The transfer body, on the worker thread.
    virtual void RunWorker() = 0;

    // Unless cancelled: the text in the status control and the message log.
    void SetTransferStatus(const std::string& strText);
    // A message box with the text unless the window is cancelled.
    void ShowTransferError(const std::string& strText);
    // A message box shown by the user-interface thread; from the worker it is queued and, unless
    // bWait, not waited for. A worker that waits (never holding the link lock) goes on once the box
    // was shown, or once the window closes (the box is shown after the worker's end then).
    void ShowMessage(const std::string& strText, unsigned nStyle, bool bWait = false);
    // As ReportError, but the worker goes on only after the box was shown: for a report the user
    // must read before the body changes the robot.
    void ReportErrorAndWait(const std::string& strText);
    // The "Do Not Show Message Again" box; the worker waits for the answer (never holding the link
    // lock). Cancelled while waiting: not shown, answered 0. fnAnswered runs on the user-interface
    // thread with the answer (settings are written there only).
    int AskDontShowAgain(const std::string& strText, std::function<void(int)> fnAnswered = {});
    // Runs the boxes the worker asked for (user-interface thread).
    void ShowQueuedMessages(bool bAnswerOnly);
    bool IsWorkerRunning() const { return m_bWorkerRunning.load(); }
    bool StartWorkerThread();

    std::string strFilePath;
    // The body reached its end: the robot holds the program or firmware, the file was written.
    std::atomic<bool> bTransferSucceeded{false};
    int nProgressMin = 0;
    int nProgressMax = 100;
    int nPercent = 0;
    int nTitleStringId = 102;

  protected:
    void OnPostedMessage(uint32_t nMessage, const std::string& strText) override;

  private:
    struct QueuedBox {
        std::string strText;
        unsigned nStyle = 0;
        bool bDontShowAgain = false;
        bool bWaited = false; // a worker waits until it is shown
        std::function<void(int)> fnAnswered;
        bool bAnswered = false;
        int nAnswer = 0;
    };
    void WorkerMain();

    std::thread m_worker;
    std::atomic<bool> m_bWorkerRunning{false};
    mutable std::mutex m_boxMutex;
    std::condition_variable m_boxAnswered;
    std::deque<std::shared_ptr<QueuedBox>> m_boxes;
    std::mutex m_progressMutex;
    // The message statistics as last read by whichever thread held the link.
    std::mutex m_statisticsMutex;
    std::string m_strStatistics;
    int m_nProgressPos = 0;
};

// The process-wide transfer state.
extern std::atomic<std::thread*> g_pTransferThread;
extern std::atomic<bool> g_bCompiledCodeDownloaded;
// The position AdvanceProgress set last.
extern std::atomic<int> g_nCachedProgressPos;
// The application's "downloaded since the last compile" flag is set through this (the shell
// registers it; null: nothing).
using PfnProgramDownloaded = void (*)();
PfnProgramDownloaded SetProgramDownloadedNotifier(PfnProgramDownloaded pfn);
void NotifyProgramDownloaded();

// The percent text's value for a position in a range (an empty range gives 0 or 100).
int ProgressPercent(int nPos, int nMin, int nMax);
// The statistics text of a link's counters (the inter-character line for a serial port).
std::string FormatTransferStatistics(const class CCommLinkHandler& link, bool bSerialPort);
