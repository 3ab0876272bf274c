// The few calls the documents and the text output make upward: telling a document's views what
// changed, reaching the main frame, the check-box message dialog and the active robot window.
// The window layers register their implementations at start-up; until then (and in tests) the
// defaults do nothing, so core code never depends on a window being there.
#pragma once
#include "platform/named_lock.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CDocumentWithText;
class CTextChangeHint;

// Window messages that cross from core to the windows; they are always posted, never sent.
enum : uint32_t {
    WM_COMM_STATUS_TEXT = 0x40B,     // show the status string as a new status line
    WM_INFO_TEXT_APPENDED = 0x412,   // information text was appended: refresh the message log once
    WM_COMM_STATUS_REFRESH = 0x413,  // forget the status history
    WM_COMM_UPLOAD_PROGRESS = 0x414, // replace the newest status line
};

// A view of a text document. The document calls it with the change's flags (the low 16 bits of
// the hint number), the first changed line in full (-1: all) and the hint object (may be null).
class IDocumentView {
  public:
    virtual ~IDocumentView() = default;
    virtual void OnDocumentChanged(CTextChangeHint* pHint, uint32_t nFlags, int nLine) = 0;
};

// The application shell as the core sees it.
class IShellServices {
  public:
    virtual ~IShellServices() = default;
    // Posts a message to the main frame's queue; never waits for the user-interface thread.
    virtual void PostMainFrameMessage(uint32_t /*nMessage*/) {}
    // The document of the "Message Log" information window, null when it is not open. Called
    // from any thread (with "debugText" held).
    virtual CDocumentWithText* GetMessageLogDocument() { return nullptr; }
    // A saved or opened file enters the recent-file list.
    virtual void AddToRecentFileList(const std::string& /*strPath*/) {}
    // Brings up the frame of the document's first view (after the document was cleared).
    virtual void ActivateDocumentFrame(CDocumentWithText* /*pDocument*/) {}
    // The "Message Log" information window: made (when needed) and brought forward; emptied.
    virtual void ShowMessageLog() {}
    virtual void ClearMessageLog() {}
    // Re-enables the main window and makes it the foreground window (a robot window went away).
    virtual void RestoreMainWindow() {}
    virtual void OpenDocumentationPage(const std::string& /*strPage*/) {}
};

// Installs the shell services (null: the do-nothing defaults) and answers the ones replaced.
IShellServices* SetShellServices(IShellServices* pServices);
IShellServices& ShellServices();

// The check-box message dialog (CDontShowAgainDlg) through the modal hook. The text is wrapped at
// 100 columns; bChecked is the state of the check box when the dialog closed.
struct DontShowAgainAnswer {
    int nResult = 0; // IDOK, IDCANCEL ...
    bool bChecked = false;
};
DontShowAgainAnswer RunDontShowAgainDlg(const std::string& strText, const std::string& strCheckBox,
                                        unsigned nStyle);
// The usual form with the check box "Do Not Show Message Again"; non-zero only when the user
// ticked the box and pressed OK.
int ShowDontShowAgainMessage(const std::string& strText);

// The part of a robot communication window that the text output writes: its status string, the
// text shown last and the status history, guarded by the window's "statusText" lock. Messages to
// the window are posted into its own queue; the window drains the queue on the user-interface
// thread (DispatchPostedMessages), tests drain it by hand. The tools layer derives the window.
class CCommWindowStatus {
  public:
    CCommWindowStatus();
    virtual ~CCommWindowStatus();
    CCommWindowStatus(const CCommWindowStatus&) = delete;
    CCommWindowStatus& operator=(const CCommWindowStatus&) = delete;

    static constexpr size_t kMaxStatusHistory = 30;
    static constexpr unsigned kStatusLockWaitMsec = 15;

    // Whether the window still exists (its handle is valid).
    virtual bool WindowExists() const { return true; }
    // The link tells the window something changed; the download window posts itself an update.
    virtual void OnLinkNotify() {}
    // One idle pass of the application with the link lock held (the robot tools' connect machine,
    // transfer progress or the debugger's poll); true asks for more idle time.
    virtual bool OnIdleStep(int /*nIdleCount*/) { return false; }

    // Queues a message with its text; any thread. OnMessagePosted then wakes the window's thread.
    void PostWindowMessage(uint32_t nMessage, const std::string& strText = std::string());
    // Runs the handlers of every queued message in order; user-interface thread. Answers how many.
    int DispatchPostedMessages();
    size_t GetPostedMessageCount() const;
    // Whether a message of this kind waits in the queue; the queue is left as it is.
    bool HasPostedMessage(uint32_t nMessage) const;

    void SetStatusString(const std::string& strText);
    std::string GetStatusString() const;
    std::string GetTextShownLast() const;
    std::vector<std::string> GetStatusHistory() const;
    // What the status control shows: the newest lines that fit, oldest first, each ending "\n".
    std::string GetStatusLinesText(size_t nVisibleLines) const;

    // Handlers of WM_COMM_STATUS_TEXT, WM_COMM_UPLOAD_PROGRESS and WM_COMM_STATUS_REFRESH; they
    // wait at most 15 ms for the status lock and skip the update when it stays taken.
    int OnShowStatusText(const std::string& strText);
    int OnShowUploadProgress(const std::string& strText);
    int OnStatusRefresh();

    platform::CNamedMutex statusLock;

  protected:
    virtual void OnMessagePosted() {}
    // Messages other than the three status messages.
    virtual void OnPostedMessage(uint32_t /*nMessage*/, const std::string& /*strText*/) {}
    // The history changed; the window redraws its status lines.
    virtual void OnStatusHistoryChanged() {}

  private:
    struct PostedMessage {
        uint32_t nMessage;
        std::string strText;
    };
    // A leaf lock for the queue and the fields, so any thread can read them safely.
    mutable std::mutex m_queueMutex;
    std::deque<PostedMessage> m_posted;
    std::string m_strStatus;
    std::string m_strShownLast;
    bool m_bShownAny = false; // false: the text shown last is forgotten
    std::deque<std::string> m_history;
};

// The active robot communication window, null when none is open (at most one at a time).
CCommWindowStatus* GetActiveCommWindow();
void SetActiveCommWindow(CCommWindowStatus* pWindow);
