// The application object: start-up (InitInstance), the idle passes that drive the robot window and
// the debugger, command routing by the system's ids, posted messages, timers, and shut-down with
// the crash-recovery flag "FailedToSuccessfullyExitIDE".
#pragma once
#include "app/app_services.h"
#include "app/command_table.h"
#include "app/wx/doc_templates.h"
#include "core/text_position.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/timer.h>

class CTemplateHelpWnd;
class CMainFrame;
class CShellDocument;
class CCommWindowStatus;
class CProgressDlg;

class CVeltraApp : public wxApp, public ITimerHost {
  public:
    CVeltraApp();
    ~CVeltraApp() override;

    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override { return InitInstance(); }
    int OnExit() override { return ExitInstance(); }
    bool ProcessIdle() override;
    int FilterEvent(wxEvent& event) override;

    bool InitInstance();
    int ExitInstance();
    // One idle pass with the framework's idle count; true asks for more. bRefresh: the status
    // bar's panes follow the view (something may have changed since they last did).
    bool OnIdle(int nIdleCount, bool bBaseResult, bool bRefresh = true);

    // Opens a document of any template; the program document, null otherwise (a picture or web
    // page still opens in its window).
    CShellDocument* OpenDocumentFile(const std::string& strPath);
    bool SaveAllModified();
    // The set of open documents, for the next start without a file on the command line.
    void SaveOpenDocuments();
    // Saves the docking layout under m_strDockingContext; loads one context and makes it current.
    void SaveDockingState();
    void LoadDockingContext(const std::string& strContext);
    // The run-time menus are rebuilt (the menu tables come with the run-time menus).
    void RefreshDynamicMenus(bool bForce);
    void AddToRecentFileList(const std::string& strPath);
    std::vector<std::string> GetRecentFiles() const;
    // Every entry of the recent-file list removed, from the last to the first.
    void ClearRecentFileList();

    // Commands by id: the application's table first, then the active view, then the frame.
    CCommandTable& GetCommandTable() { return m_commands; }
    bool RouteCommand(int nID);
    CCmdUI QueryCommand(int nID);
    CPostedMessages& GetPostedMessages() { return *m_pPosted; }
    // A compile's failure box, shown from the loop once the input that came while the compile ran
    // has reached its windows; a compile that starts meanwhile drops the one still waiting.
    void PostCompileFailureBox(const std::string& strText, unsigned nStyle);
    void DropCompileFailureBox();
    // After the frame's close was refused: a box that waited for the close's questions comes.
    void ResumeCompileFailureBox();

    // Timers by id.
    bool SetTimer(int nID, int nMsec, std::function<void()> fnTick) override;
    void KillTimer(int nID) override;
    bool IsTimerRunning(int nID) const override;

    wxDocManager* GetDocManager() const { return m_pDocManager.get(); }
    CMainFrame* GetMainFrame() const { return m_pMainFrame; }
    CCommWindowStatus* GetActiveCommWindow() const;
    void OnAppAbout();
    // Open (and compile) through the file chooser, starting in the program sources' folder.
    void OpenProgramWithDialog();
    bool IsSplashAllowed() const { return m_bShowSplash; }
    // Milliseconds from the construction of the application to the first show of the main frame.
    double GetStartupMsec() const { return m_fStartupMsec; }

    // Own fields (other parts read them directly).
    bool m_bHeadersPrecompiled = false;
    bool m_bHiColorIcons = false;
    CVeltraDocTemplate* m_pDocTemplates[kDocTemplateCount] = {};
    std::string m_strDockingContext = "ZContext::Normal";
    void* m_pPreferencesSheet = nullptr;
    bool m_bTemplatesNeedRebuild = true;
    int32_t m_bProgramDownloaded = 1;
    CProgressDlg* m_pProgressDlg = nullptr;         // while a long listing is drawn
    CTemplateHelpWnd* m_pTemplateHelpWnd = nullptr; // the template help window or editor
    bool m_bDeletePlacementsOnExit = false;

  private:
    void AddAppCommands();
    // Commands 33430 to 33453: enabled while the debugger is open; checked while the kind shows.
    void OnUpdateDebugWindow(CCmdUI& cmdUI);
    bool ParseCommandLine(std::string& strFile);
    void RestoreOpenDocuments();
    void OnFirstShown();
    void ShowCompileFailureBox();

    wxDECLARE_NO_COPY_CLASS(CVeltraApp);
    std::unique_ptr<wxDocManager> m_pDocManager;
    std::unique_ptr<wxFileHistory> m_pFileHistory;
    CMainFrame* m_pMainFrame = nullptr;
    CCommandTable m_commands;
    std::unique_ptr<CPostedMessages> m_pPosted;
    std::map<int, std::unique_ptr<wxTimer>> m_timers;
    int m_nIdleCount = 0;
    // An event or idle work may have changed what the bars' and status bar's states depend on
    // since their last update.
    bool m_bCommandStatesStale = true;
    // What the states read that a key, a click or a timer may change, as it stood at their last
    // update: such an input leaves them as they are unless it changed one of these.
    struct CommandInputs {
        wxWindow* pFocus = nullptr;
        wxWindow* pContent = nullptr;
        unsigned nDocumentChanges = 0;
        TextPosition caret, anchor;
        bool bOverwrite = false;
        bool bBookmarks = false;
        bool bClipboardText = false;
        bool operator==(const CommandInputs&) const = default;
    };
    CommandInputs ReadCommandInputs() const;
    CommandInputs m_commandInputs;
    bool m_bInputSeen = false; // a key, a click or a timer since the last pass
    bool m_bShowSplash = true;
    bool m_bInitialised = false;
    bool m_bShownReported = false;
    bool m_bStartupKeySent = false; // the start-up benchmark's key is on its way
    std::chrono::steady_clock::time_point m_start;
    double m_fStartupMsec = 0;
    struct PendingBox {
        std::string strText;
        unsigned nStyle = 0;
    };
    std::optional<PendingBox> m_pendingBox;
    bool m_bPendingBoxPosted = false;

    friend class CMainFrame;
};

// The one application object.
extern CVeltraApp* theApp;
