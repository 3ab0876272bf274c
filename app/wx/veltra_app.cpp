#include "app/wx/veltra_app.h"

#include "app/command_ids.h"
#include "app/source_dialog_folder.h"
#include "app/text_documents.h"
#include "app/wx/about_dialog.h"
#include "app/wx/doc_templates.h"
#include "app/wx/editor_tool_windows.h"
#include "app/wx/info_windows.h"
#include "app/wx/main_frame.h"
#include "app/wx/nxt_tool_commands.h"
#include "app/wx/program_commands.h"
#include "app/wx/shell_commands.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "core/colour_scanner.h"
#include "core/debugger_services.h"
#include "core/elapsed_time.h"
#include "core/file_locations.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "core/text_document.h"
#include "core/view_services.h"
#include "debugger/breakpoints.h"
#include "debugger/debug_window_manager.h"
#include "debugger/debugger_commands.h"
#include "debugger/debugger_shell.h"
#include "debugger/exception_report.h"
#include "debugger/list_window_factory.h"
#include "debugger/memory_map.h"
#include "debugger/program_debug.h"
#include "debugger/windows/wx/device_dialogs.h"
#include "debugger/wx/debug_list_pane.h"
#include "debugger/wx/exception_report_box.h"
#include "debugger/wx/joystick_panel.h"
#include "editor/templates/template_store.h"
#include "editor/text_view_model.h"
#include "editor/wx/clipboard_watch.h"
#include "editor/wx/text_view.h"
#include "link/usb_tower_link.h"
#include "platform/wx/wx_modal_hook.h"
#include "robot_tools/comm_window.h"
#include "robot_tools/link_naming.h"
#include "robot_tools/transfer_commands.h"
#include "robot_tools/transfer_window.h"
#include "robot_tools/transfer_windows.h"
#include "robot_tools/wx/transfer_window_view.h"
#include "robot_tools/wx/wait_popup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <unistd.h>
#include <wx/aui/framemanager.h>
#include <wx/cmdline.h>
#include <wx/filehistory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

CVeltraApp* theApp = nullptr;

namespace {
// Taken when the program is loaded, so the start-up figure covers the whole of start-up; the
// start-up benchmark passes the moment it started the process (the monotonic clock in
// nanoseconds), so that loading the libraries counts too.
const auto g_processStart = [] {
    if (const char* pszLaunch = std::getenv("VELTRA_STARTUP_LAUNCH"))
        return std::chrono::steady_clock::time_point(
            std::chrono::nanoseconds(std::strtoll(pszLaunch, nullptr, 10)));
    return std::chrono::steady_clock::now();
}();

const char kRecentFileSection[] = "Recent File List";
const char kWorkspaceSection[] = "Workspace";

class CAppShellServices : public IShellServices {
  public:
    void PostMainFrameMessage(uint32_t nMessage) override {
        if (theApp)
            theApp->GetPostedMessages().Post(nMessage);
    }
    void AddToRecentFileList(const std::string& strPath) override {
        if (theApp)
            theApp->AddToRecentFileList(strPath);
    }
    void ActivateDocumentFrame(CDocumentWithText* pDocument) override {
        ActivateDocument(FindShellDocument(dynamic_cast<CVeltraDoc*>(pDocument)));
    }
    CDocumentWithText* GetMessageLogDocument() override { return ::GetMessageLogDocument(); }
    void ShowMessageLog() override { ::ShowMessageLog(); }
    void ClearMessageLog() override { ::ClearMessageLog(); }
    void OpenDocumentationPage(const std::string& strPage) override { ::OpenDocumentationPage(strPage); }
};

class CAppCompileShell : public ICompileShell {
  public:
    void ShowCompileSummary(const std::string& strText) override {
        if (CMainFrame* pFrame = GetMainFrame())
            pFrame->SetCompileStatusPane(strText);
    }
    void ShowCompileFailure(const std::string& strText) override {
        if (theApp)
            theApp->PostCompileFailureBox(strText, MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    }
    // The robot window goes before a compile: the debugger's windows point at the program's
    // symbols, which the compile replaces.
    void CloseRobotWindow() override { CloseCommWindow(true); }
    void BeginWaitCursor() override { wxBeginBusyCursor(); }
    void EndWaitCursor() override { wxEndBusyCursor(); }
    const CDocumentWithText* GetCurrentProgramDocument() override {
        CShellDocument* pDocument = ::GetCurrentProgramDocument();
        return pDocument ? pDocument->GetTextDocument() : nullptr;
    }
};

class CAppSettingsHooks : public IShellSettingsHooks {
  public:
    void SetTemplatesNeedRebuild() override {
        if (theApp)
            theApp->m_bTemplatesNeedRebuild = true;
    }
};

CAppShellServices g_shellServices;

// What the debugger asks of the shell: docking contexts, menus and the compiled program.
class CAppDebuggerShell : public IDebuggerShell {
  public:
    void SaveDockingState() override {
        if (theApp)
            theApp->SaveDockingState();
    }
    void LoadDockingContext(const std::string& strContext) override {
        if (theApp)
            theApp->LoadDockingContext(strContext);
    }
    void RefreshDynamicMenus(bool bForce) override {
        if (theApp)
            theApp->RefreshDynamicMenus(bForce);
    }
    bool HasCompiledProgram() override { return TheCompilation().pProgramNode != nullptr; }
    // The program-counter markers live in the compiled files' documents.
    void ClearProgramCounterMarkers() override { ::ClearProgramCounterMarkers(); }
    void ShowProgramCounterLine(int nFileIndex, int nLine, uint32_t nMarker) override {
        ShowProgramCounterInSource(nFileIndex, nLine, nMarker);
    }
    void ShowProgramCounterInListings(uint32_t nInstructionSerial, const CSourcePosition& position,
                                      uint32_t nMarker) override {
        ::ShowProgramCounterInListings(nInstructionSerial, position, nMarker);
    }
    void ShowSourcePosition(const CSourcePosition& position) override { ShowSourceLine(position); }
    CDocumentWithText* GetSourceDocument(int nFileIndex) override {
        return TheCompilation().sourceFiles.GetFile(nFileIndex);
    }
};
CAppDebuggerShell g_debuggerShell;
CAppCompileShell g_compileShell;
CAppSettingsHooks g_appSettingsHooks;

bool IsPicturePath(const std::string& strPath) {
    std::string strExtension = PathExtension(strPath);
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(), ::tolower);
    return strExtension == ".png";
}

bool IsWebPagePath(const std::string& strPath) {
    std::string strExtension = PathExtension(strPath);
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(), ::tolower);
    return strExtension == ".htm" || strExtension == ".html";
}
} // namespace

CVeltraApp::CVeltraApp() : m_start(g_processStart) {
    theApp = this;
    InitPerformanceCounter();
    m_pPosted = std::make_unique<CPostedMessages>([](std::function<void()> fnCall) {
        if (wxTheApp)
            wxTheApp->CallAfter(std::move(fnCall));
    });
}

CVeltraApp::~CVeltraApp() {
    if (m_bDeletePlacementsOnExit)
        ResetWorkspaceLayout();
    if (theApp == this)
        theApp = nullptr;
}

// ---- Start-up ----

// The IDE draws with the toolkit's painting only and never with OpenGL: without this GTK opens the
// display by loading the GL driver and asking the X server for its GL visuals, about a third of a
// bare GTK program's start. A value the user set is left as it is, and programs the IDE starts
// get the environment it was started with.
bool CVeltraApp::Initialize(int& argc, wxChar** argv) {
    const bool bSet = !std::getenv("GDK_GL") && setenv("GDK_GL", "disable", 0) == 0;
    const bool bInitialised = wxApp::Initialize(argc, argv);
    if (bSet)
        unsetenv("GDK_GL");
    return bInitialised;
}

// Without a session bus (a bare X server, a remote login) the toolkit's settings store cannot write
// what the file chooser keeps and prints a warning at each attempt: its settings then stay in
// memory, which loses nothing that could have been kept.
static void KeepToolkitSettingsInMemoryWithoutASessionBus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") || std::getenv("GSETTINGS_BACKEND"))
        return;
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (pszRuntime && ::access((std::string(pszRuntime) + "/bus").c_str(), F_OK) == 0)
        return;
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
}

bool CVeltraApp::InitInstance() {
    InstallCompilerServices(); // first: the compile object every document and view may ask
    KeepToolkitSettingsInMemoryWithoutASessionBus();
    ResetOncePerRunHints();
    wxInitAllImageHandlers();
    SetAppName("VELTRA");
    // The toolkit's own complaints (a clipboard that did not answer in time, a picture it could not
    // read) go to the error stream: the default log window is a modal box outside the one modal
    // hook, which nobody answers and which would stop the IDE over a message that is not ours.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    SetUserInterfaceThread();
    // A hook already in place (a test's scripted answerer) keeps answering.
    if (platform::IModalHook* pHook = platform::SetModalHook(nullptr))
        platform::SetModalHook(pHook);
    else
        platform::InstallWxModalHook();
    InstallNxtLinkWaitPopups(true); // Bluetooth search, pairing and connect show their popups

    if (!SelectProfileStore())
        VeltraMessageBox(GetProfileStoreError(), MB_OK | MB_ICONWARNING);
    SerializeAllSettings(theSettings, PROFILE_LOAD);
    ResetSessionWarnings();
    RegisterColourScanner(); // program lines are coloured by the source scanner

    int nRecent = std::clamp(int(theSettings.NumbOfRecentFiles), 1, ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1);
    for (int nID = ID_FILE_MRU_FIRST; nID <= ID_FILE_MRU_LAST; ++nID)
        ToItemId(nID); // the recent-file items need consecutive item ids
    m_pFileHistory = std::make_unique<wxFileHistory>(size_t(nRecent), ToItemId(ID_FILE_MRU_FIRST));
    for (int i = nRecent; i >= 1; --i) {
        std::string strFile = GetProfileString(kRecentFileSection, "File" + std::to_string(i), "");
        if (!strFile.empty())
            m_pFileHistory->AddFileToHistory(wxString::FromUTF8(strFile));
    }

    InitCompileDriver();
    InstallCompilerLinkNaming();
    RegisterUsbTowerLink(); // the USB infrared tower is a link like the serial ports
    InitRcxSegmentImages();
    SetProgramDownloadedNotifier([] {
        // Called on the transfer's worker thread: the flag is the user-interface thread's.
        if (wxTheApp)
            wxTheApp->CallAfter([] {
                if (theApp)
                    theApp->m_bProgramDownloaded = 1;
            });
    });
    SetCurrentProgramDocument(nullptr);

    // The code templates and their help index are read afresh in every run, from this run's
    // program folder.
    ResetCodeTemplates();
    ForgetLastShownSourceLine();
    m_bTemplatesNeedRebuild = true;
    m_pDocManager = std::make_unique<wxDocManager>();
    RegisterDocTemplates(m_pDocManager.get(), m_pDocTemplates);
    InstallSourceDocumentHost();
    InstallShellConfigSourceHost(true);
    SetShellServices(&g_shellServices);
    SetCompileShell(&g_compileShell);
    SetShellSettingsHooks(&g_appSettingsHooks);
    SetDebuggerShell(&g_debuggerShell);
    // The debugger's program-wide state starts as a run's: its first window applies the default
    // layout.
    g_debugger = CDebuggerState();
    RegisterProgramMemoryMapFactory();
    RegisterBreakpointListFactory();
    RegisterDebugWindowKinds();
    SetListPaneAttacher(&AttachDebugListPane);
    RegisterJoystickDebugWindows();
    InstallExceptionReportBox();
    InstallTransferWindowViews();
    CreateProgramMemoryMap();
    // The debugger's windows, one maker per group of kinds.
    SetDebugWindowFactory([](int nKind) -> std::unique_ptr<IDebugWindow> {
        if (std::unique_ptr<IDebugWindow> pWindow = MakeDeviceDebugWindow(nKind))
            return pWindow;
        return nullptr;
    });

    m_pMainFrame = new CMainFrame();
    if (!m_pMainFrame->CreateFrame()) {
        m_pMainFrame->Destroy();
        m_pMainFrame = nullptr;
        return false;
    }
    SetTopWindow(m_pMainFrame);
    platform::CWxModalHook::SetOwner(m_pMainFrame);
    AddAppCommands();

    std::string strFile;
    ParseCommandLine(strFile);
    if (strFile.empty()) {
        RestoreOpenDocuments();
        ShowStartPage();
    } else {
        OpenDocumentFile(strFile); // a file that cannot be opened was reported; the IDE stays up
    }

    // Crash recovery: a run that did not reach ExitInstance left the flag set.
    bool bReopen = false;
    std::string strLastProject = theSettings.LastProject;
    if (strFile.empty() && theSettings.OpenLastProjectOnStartup && !strLastProject.empty()) {
        if (theSettings.FailedToSuccessfullyExitIDE) {
            std::string strQuestion = "VELTRA failed to properly shut down the last time it was run. The "
                                      "last project opened was the file: "
                                      "\r\n   '" +
                                      strLastProject +
                                      "'\r\n\r\nErrors in this file may have caused VELTRA to crash. \r\nDo "
                                      "you want VELTRA to open this "
                                      "file now?";
            if (VeltraMessageBox(strQuestion, MB_YESNO | MB_ICONINFORMATION) == IDYES)
                bReopen = true;
            else
                SetLastProject(nullptr);
        } else {
            bReopen = true;
        }
    }
    SetFailedToExitFlag(1);
    if (bReopen)
        OpenDocumentFile(strLastProject);

    m_pMainFrame->DragAcceptFiles(true);
    m_pMainFrame->RestorePlacementOrShow();
    // Over the shown frame, which stays enabled: a disabled GTK frame gets no clicks or keys, so
    // nothing could close the splash early and the frame ignored the user for its whole time.
    ShowSplashScreen(m_pMainFrame);
    LoadDockingContext("ZContext::Normal");
    RefreshDynamicMenus(true);
    ShowGettingStartedIfNew();
    m_bInitialised = true;
    return true;
}

bool CVeltraApp::ParseCommandLine(std::string& strFile) {
    for (int i = 1; i < argc; ++i) {
        std::string strArg = argv[i].utf8_string();
        if (strArg == "/nosplash" || strArg == "-nosplash" || strArg == "--nosplash") {
            m_bShowSplash = false;
            continue;
        }
        if (!strArg.empty() && strArg[0] == '-')
            continue;
        if (strFile.empty())
            strFile = NormalizeDocumentPath(strArg);
    }
    return !strFile.empty();
}

// ---- Idle ----

// The enable states of the bars' buttons and the status bar's panes depend on the document, the
// view, the focus, the clipboard and the robot link, which only change by an event (a key, a
// click, a timer, a message of another thread, the clipboard's notice) or by work done in an idle
// pass. A pass after neither leaves them as they are instead of asking every command again; the
// first pass after one updates them before the user can see or use them. A key, a click or a
// timer reaches the states only through the documents, the focus, the view's caret, selection,
// typing mode and bookmarks and the clipboard (a command it runs, a tab or a pane it changes are
// events of their own): after one that changed none of these the states stand.
bool CVeltraApp::ProcessIdle() {
    bool bRefresh = m_bCommandStatesStale;
    if (bRefresh || m_bInputSeen) {
        const CommandInputs inputs = ReadCommandInputs();
        bRefresh = bRefresh || !(inputs == m_commandInputs);
        m_commandInputs = inputs;
    }
    m_bCommandStatesStale = false;
    m_bInputSeen = false;
    wxUpdateUIEvent::SetUpdateInterval(bRefresh ? 0 : -1);
    bool bBase = wxApp::ProcessIdle();
    wxUpdateUIEvent::SetUpdateInterval(0);
    bool bMore = OnIdle(m_nIdleCount, bBase, bRefresh);
    // A window still at work in idle time, or the robot window's step, may change a state.
    if (bBase || GetActiveCommWindow())
        m_bCommandStatesStale = true;
    m_nIdleCount = bMore ? m_nIdleCount + 1 : 0;
    return bMore;
}

bool CVeltraApp::OnIdle(int nIdleCount, bool bBaseResult, bool bRefresh) {
    if (!m_bShownReported && m_pMainFrame && m_pMainFrame->IsShown())
        OnFirstShown();
    if (m_pMainFrame && bRefresh)
        m_pMainFrame->UpdateStatusPanesFromView();
    return RunIdlePass(nIdleCount, bBaseResult, GetActiveCommWindow());
}

// A new message starts the idle count again, as the framework's loop does; painting and the
// idle machinery's own events do not, nor the docking manager's own queries (its toolbars look
// for their manager on every idle pass, which would keep the robot window's step from ever
// running).
int CVeltraApp::FilterEvent(wxEvent& event) {
    wxEventType type = event.GetEventType();
    if (m_bStartupKeySent && type == wxEVT_KEY_DOWN) {
        m_bStartupKeySent = false;
        // The processor time too: steadier than the wall time on a loaded machine.
        std::printf(
            "input answered after %.1f ms, %.1f ms processor\n",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count(),
            1000.0 * double(std::clock()) / CLOCKS_PER_SEC);
        std::fflush(stdout);
        if (m_pMainFrame)
            m_pMainFrame->Close();
        return Event_Processed;
    }
    if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN ||
        type == wxEVT_MIDDLE_DOWN || type == wxEVT_LEFT_DCLICK)
        if (CSplashDialog::PreTranslateAppMessage(event))
            return Event_Processed;
    if (type != wxEVT_IDLE && type != wxEVT_UPDATE_UI && type != wxEVT_PAINT &&
        type != wxEVT_ERASE_BACKGROUND && type != wxEVT_MOTION && type != wxEVT_AUI_FIND_MANAGER &&
        type != wxEVT_AUI_RENDER && type != wxEVT_SET_CURSOR) {
        m_nIdleCount = 0;
        // Keys, clicks and timers tell what they changed through the inputs the states read.
        const wxEventCategory category = event.GetEventCategory();
        if (!event.IsCommandEvent() &&
            (category == wxEVT_CATEGORY_USER_INPUT || category == wxEVT_CATEGORY_TIMER))
            m_bInputSeen = true;
        else
            m_bCommandStatesStale = true;
    }
    // A drag with a button held moves the selection.
    if (type == wxEVT_MOTION && static_cast<wxMouseEvent&>(event).ButtonIsDown(wxMOUSE_BTN_ANY))
        m_bInputSeen = true;
    return Event_Skip;
}

CVeltraApp::CommandInputs CVeltraApp::ReadCommandInputs() const {
    CommandInputs inputs;
    inputs.pFocus = wxWindow::FindFocus();
    CChildFrame* pChild = m_pMainFrame ? m_pMainFrame->GetActiveChild() : nullptr;
    inputs.pContent = pChild ? pChild->GetContent() : nullptr;
    if (auto* pView = dynamic_cast<CTextView*>(inputs.pContent)) {
        inputs.caret = pView->Model().GetCaret();
        inputs.anchor = pView->Model().GetAnchor();
        inputs.bOverwrite = pView->Model().IsOverwrite();
        inputs.bBookmarks = pView->Model().HasBookmarks();
    }
    inputs.nDocumentChanges = GetDocumentChangeCount();
    inputs.bClipboardText = ClipboardHoldsText();
    return inputs;
}

CCommWindowStatus* CVeltraApp::GetActiveCommWindow() const {
    return ::GetActiveCommWindow();
}

void CVeltraApp::OnFirstShown() {
    m_bShownReported = true;
    m_fStartupMsec =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    // The start-up benchmark: report the figure, then type a key through the X server as a user
    // would (over the frame: without a window manager the key goes to the window under the
    // pointer); its arrival is reported and ends the run as a user would. The pointer goes to the
    // middle of the frame, as with the bare frame the benchmark compares: a corner lies on a
    // toolbar here, whose buttons would light up and repaint under it before the key.
    if (std::getenv("VELTRA_STARTUP_REPORT")) {
        std::printf("main frame shown after %.1f ms\n", m_fStartupMsec);
        std::fflush(stdout);
        m_bStartupKeySent = true;
        const wxRect frame = m_pMainFrame->GetScreenRect();
        wxUIActionSimulator simulator;
        simulator.MouseMove(frame.GetLeft() + frame.GetWidth() / 2, frame.GetTop() + frame.GetHeight() / 2);
        simulator.KeyDown(WXK_SHIFT);
        simulator.KeyUp(WXK_SHIFT);
    }
}

// ---- The compile's failure box ----

// A compile runs on this thread, so the keys typed and the window manager's close sent meanwhile
// wait in the queue. A box shown at once would take them: its modal loop hands every key to the
// box (a space presses its OK) and the frame refuses a close while a modal box is up. So the box
// comes from the loop, which hands the queued input to its windows first (the toolkit's events
// come before the calls posted for idle time). A frame that closes takes the box along; one that
// asks its close questions keeps it until they are answered.
void CVeltraApp::PostCompileFailureBox(const std::string& strText, unsigned nStyle) {
    m_pendingBox = PendingBox{strText, nStyle};
    ResumeCompileFailureBox();
}

void CVeltraApp::DropCompileFailureBox() {
    m_pendingBox.reset();
}

void CVeltraApp::ResumeCompileFailureBox() {
    if (!m_pendingBox || m_bPendingBoxPosted)
        return;
    m_bPendingBoxPosted = true;
    CallAfter([this] { ShowCompileFailureBox(); });
}

void CVeltraApp::ShowCompileFailureBox() {
    m_bPendingBoxPosted = false;
    if (!m_pendingBox || !m_pMainFrame || m_pMainFrame->IsBeingDeleted())
        return;
    if (m_pMainFrame->IsClosing())
        return; // a refused close resumes it
    const PendingBox box = *m_pendingBox;
    m_pendingBox.reset();
    VeltraMessageBox(box.strText, box.nStyle);
}

// ---- Documents ----

CShellDocument* CVeltraApp::OpenDocumentFile(const std::string& strPathIn) {
    std::string strPath = NormalizeDocumentPath(strPathIn);
    int nTemplate = IsPicturePath(strPath) ? tplPicture : IsWebPagePath(strPath) ? tplWebPage : tplSourceFile;
    CShellDocument* pDocument = m_pDocTemplates[nTemplate]->OpenDocumentFile(strPath, true);
    if (!pDocument) {
        char szText[2048];
        std::error_code error;
        const auto nBytes = std::filesystem::file_size(strPath, error);
        if (!FileExists(strPath)) {
            std::snprintf(szText, sizeof szText, "Cannot open file '%s'", strPath.c_str());
            VeltraMessageBox(szText, MB_OK | MB_ICONERROR);
        } else if (nTemplate == tplSourceFile && !error &&
                   nBytes > static_cast<uintmax_t>(CDocumentWithText::kMaxTextFileBytes)) {
            // The text refuses a file of that size before reading it; the user is told why.
            std::snprintf(
                szText, sizeof szText,
                "Cannot open file '%s'\n\nIt is more than %lld bytes long, far more than a program.",
                strPath.c_str(), static_cast<long long>(CDocumentWithText::kMaxTextFileBytes));
            VeltraMessageBox(szText, MB_OK | MB_ICONERROR);
        }
        return nullptr;
    }
    if (!pDocument->GetSourceFile())
        return nullptr;
    AddToRecentFileList(pDocument->GetPath());
    if (IsSystemIncludeHeaderPath(pDocument->GetPath()))
        return pDocument;
    CompileDocumentPerSettings(*this, pDocument);
    RefreshDynamicMenus(true);
    return pDocument;
}

// The modified sources are asked about once, as closing a tab asks: writing them unasked could
// overwrite a sample the user only tried out. They come last, so that a Cancel elsewhere has not
// yet thrown their edits away.
bool CVeltraApp::SaveAllModified() {
    for (CVeltraDocTemplate* pTemplate : m_pDocTemplates) {
        if (pTemplate == g_pSourceFileTemplate)
            continue;
        for (CShellDocument* pDocument : pTemplate->GetOpenDocuments())
            if (!pDocument->OnSaveModified())
                return false;
    }
    if (!g_pSourceFileTemplate)
        return true;
    std::vector<CShellDocument*> modified;
    std::string strNames;
    for (CShellDocument* pDocument : g_pSourceFileTemplate->GetOpenDocuments())
        if (pDocument->IsModified()) {
            modified.push_back(pDocument);
            strNames += (strNames.empty() ? "" : ", ") + MakeDefaultSaveName(pDocument->MakeTitle(), "");
        }
    if (modified.empty())
        return true;
    switch (VeltraMessageBox("Save changes to " + strNames + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        return g_pSourceFileTemplate->SaveAllModifiedSilently();
    case IDNO:
        for (CShellDocument* pDocument : modified)
            pDocument->Modify(false); // discarded: nothing later writes or asks about them
        return true;
    default:
        return false;
    }
}

// The set of open documents, in tab order, for the next start without a file.
void CVeltraApp::SaveOpenDocuments() {
    CProfileBatch batch;
    TheProfileStore().DeleteSection(kWorkspaceSection);
    int nCount = 0;
    if (m_pMainFrame)
        for (const std::string& strPath : m_pMainFrame->GetOpenDocumentPaths())
            WriteProfileString(kWorkspaceSection, "Document" + std::to_string(nCount++), strPath);
    WriteProfileInt(kWorkspaceSection, "DocumentCount", nCount);
    if (m_pMainFrame)
        WriteProfileString(kWorkspaceSection, "ActiveDocument", m_pMainFrame->GetActiveDocumentPath());
}

void CVeltraApp::RestoreOpenDocuments() {
    int nCount = GetProfileInt(kWorkspaceSection, "DocumentCount", 0);
    for (int i = 0; i < nCount; ++i) {
        std::string strPath = GetProfileString(kWorkspaceSection, "Document" + std::to_string(i), "");
        if (!strPath.empty() && FileExists(strPath))
            m_pMainFrame->CreateDocumentWindow(strPath);
    }
    std::string strActive = GetProfileString(kWorkspaceSection, "ActiveDocument", "");
    if (!strActive.empty())
        if (CShellDocument* pDocument = FindOpenProgramDocument(strActive))
            ActivateDocument(pDocument);
}

void CVeltraApp::SaveDockingState() {
    if (m_pMainFrame)
        m_pMainFrame->SaveDockingState(m_strDockingContext);
}

void CVeltraApp::LoadDockingContext(const std::string& strContext) {
    m_strDockingContext = strContext;
    if (m_pMainFrame)
        m_pMainFrame->LoadDockingState(strContext);
}

void CVeltraApp::ClearRecentFileList() {
    if (!m_pFileHistory)
        return;
    while (m_pFileHistory->GetCount() > 0)
        m_pFileHistory->RemoveFileFromHistory(m_pFileHistory->GetCount() - 1);
    CProfileBatch batch;
    for (size_t i = 0; i < size_t(m_pFileHistory->GetMaxFiles()); ++i)
        TheProfileStore().DeleteValue(kRecentFileSection, "File" + std::to_string(i + 1));
    TheProfileStore().Flush();
}

void CVeltraApp::AddToRecentFileList(const std::string& strPath) {
    if (!m_pFileHistory || strPath.empty())
        return;
    m_pFileHistory->AddFileToHistory(wxString::FromUTF8(strPath));
    CProfileBatch batch;
    for (size_t i = 0; i < size_t(m_pFileHistory->GetMaxFiles()); ++i) {
        std::string strKey = "File" + std::to_string(i + 1);
        if (i < m_pFileHistory->GetCount())
            WriteProfileString(kRecentFileSection, strKey, m_pFileHistory->GetHistoryFile(i).utf8_string());
        else
            TheProfileStore().DeleteValue(kRecentFileSection, strKey);
    }
    TheProfileStore().Flush();
}

std::vector<std::string> CVeltraApp::GetRecentFiles() const {
    std::vector<std::string> files;
    if (m_pFileHistory)
        for (size_t i = 0; i < m_pFileHistory->GetCount(); ++i)
            files.push_back(m_pFileHistory->GetHistoryFile(i).utf8_string());
    return files;
}

void CVeltraApp::OpenProgramWithDialog() {
    FreeRcxSegmentImages(); // another program: the robot's cached segments no longer compare
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::FileOpen;
    GetFileLocationTitle(FLOC_SourceFileDirectory, request.strCaption);
    request.strFolder = SourceDialogFolder();
    request.strFilter =
        "C Files (*.c;*.cpp;*.nqc;*.h)|*.c;*.cpp;*.h|C Files (*.c;*.cpp)|*.c;*.cpp|Header Files "
        "(*.h)|*.h|All Files (*.*)|*.*";
    platform::ModalAnswer answer = platform::AskModal(request);
    if (answer.nResult == IDOK && !answer.strPath.empty() && OpenDocumentFile(answer.strPath))
        RememberSourceDialogFolder(answer.strPath);
}

// ---- Commands ----

void CVeltraApp::AddAppCommands() {
    AddAppCommandRows(*this, m_commands);
    AddNxtToolCommands(m_commands);
    m_commands.Add(
        ID_DEBUG_WINDOW_FIRST, ID_DEBUG_WINDOW_FIRST + kDebugWindowKinds - 1,
        [](int nID) { OnDebugWindowCommand(nID); }, [this](CCmdUI& cmdUI) { OnUpdateDebugWindow(cmdUI); });
    m_commands.Add(
        IDM_DEBUG_START, IDM_DEBUG_CLEAR_BREAKPOINT, [](int nID) { RunDebuggerCommand(nID); },
        [](CCmdUI& cmdUI) { cmdUI.Enable(GetDebuggerCommandEnabling(cmdUI.nID) == 1); });
    for (int nId : {IDM_GLOBAL_SNAPSHOT, IDM_DATALOG_SNAPSHOT, IDM_HEXADECIMAL_DISPLAY})
        m_commands.Add(
            nId, nId, [](int nID) { RunListWindowCommand(nID); },
            [](CCmdUI& cmdUI) {
                bool bEnabled = false, bChecked = false;
                GetListWindowCommandState(cmdUI.nID, bEnabled, bChecked);
                cmdUI.Enable(bEnabled);
                cmdUI.SetCheck(bChecked);
            });
}

// The debugger's windows act only while the debugger's robot window is open; the basic menu level
// offers the simpler kinds only.
void CVeltraApp::OnUpdateDebugWindow(CCmdUI& cmdUI) {
    const int nKind = cmdUI.nID - ID_DEBUG_WINDOW_FIRST;
    CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
    bool bEnable = pWindow && pWindow->IsDebuggerWindow();
    if (bEnable && theSettings.UseAdvancedMenus == 0)
        bEnable = nKind == 2 || nKind == 3 || nKind == 4 || nKind == 5 || nKind == 11 ||
                  (nKind >= 13 && nKind <= 20);
    cmdUI.Enable(bEnable);
    cmdUI.SetCheck(IsDebugWindowVisible(nKind));
}

bool CVeltraApp::RouteCommand(int nID) {
    m_bCommandStatesStale = true; // whatever called it, a command may change what others enable
    CChildFrame* pChild = m_pMainFrame ? m_pMainFrame->GetActiveChild() : nullptr;
    auto* pView = pChild ? dynamic_cast<CVeltraView*>(pChild->GetView()) : nullptr;
    static CCommandTable s_none;
    return ::RouteCommand(nID, m_commands, pView, m_pMainFrame ? m_pMainFrame->GetFrameCommands() : s_none);
}

CCmdUI CVeltraApp::QueryCommand(int nID) {
    CCmdUI cmdUI;
    cmdUI.nID = nID;
    CChildFrame* pChild = m_pMainFrame ? m_pMainFrame->GetActiveChild() : nullptr;
    auto* pView = pChild ? dynamic_cast<CVeltraView*>(pChild->GetView()) : nullptr;
    static CCommandTable s_none;
    RouteUpdate(cmdUI, m_commands, pView, m_pMainFrame ? m_pMainFrame->GetFrameCommands() : s_none);
    return cmdUI;
}

void CVeltraApp::OnAppAbout() {
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::Dialog;
    request.strDialogName = "About VELTRA";
    request.fnRun = [this] {
        CAboutDlg dlg(m_pMainFrame, false);
        return dlg.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
    };
    platform::AskModal(request);
}

// ---- Timers ----

bool CVeltraApp::SetTimer(int nID, int nMsec, std::function<void()> fnTick) {
    auto pTimer = std::make_unique<wxTimer>();
    pTimer->Bind(wxEVT_TIMER, [fnTick](wxTimerEvent&) { fnTick(); });
    bool bStarted = pTimer->Start(nMsec);
    m_timers[nID] = std::move(pTimer);
    if (!bStarted)
        m_timers.erase(nID);
    return bStarted;
}

void CVeltraApp::KillTimer(int nID) {
    auto it = m_timers.find(nID);
    if (it == m_timers.end())
        return;
    it->second->Stop();
    // The timer may be the one whose tick is running now: it goes once the tick is over.
    wxTimer* pTimer = it->second.release();
    m_timers.erase(it);
    CallAfter([pTimer] { delete pTimer; });
}

bool CVeltraApp::IsTimerRunning(int nID) const {
    auto it = m_timers.find(nID);
    return it != m_timers.end() && it->second->IsRunning();
}

// ---- Shut-down ----

int CVeltraApp::ExitInstance() {
    // What the exit keeps goes to the store in one write (see CMainFrame::CloseFrame).
    TheProfileStore().BeginBatch();
    struct EndBatchOnReturn {
        ~EndBatchOnReturn() { TheProfileStore().EndBatch(); }
    } endBatch;
    m_pPreferencesSheet = nullptr;
    for (auto& [nID, pTimer] : m_timers)
        pTimer->Stop();
    m_timers.clear();
    m_pDocManager.reset();
    FreeRcxSegmentImages(); // the frame closed the robot window before the run ends
    SetProgramDownloadedNotifier(nullptr);
    ShutdownCompileDriver();
    SetFailedToExitFlag(0);
    SetShellServices(nullptr);
    InstallShellConfigSourceHost(false);
    SetCompileShell(nullptr);
    SetShellSettingsHooks(nullptr);
    SetDebuggerShell(nullptr);
    // The window layer's makers go with the windows: a later run without a window system runs
    // its debugger and transfer windows headless.
    SetListPaneAttacher(nullptr);
    SetDebugAbortHandler(nullptr);
    SetExceptionReportBoxMaker(nullptr);
    SetTransferWindowScreenFactory(nullptr);
    platform::ShutdownJoysticks();
    SetSourceDocumentHost(nullptr);
    platform::CWxModalHook::SetOwner(nullptr);
    InstallNxtLinkWaitPopups(false);
    m_pMainFrame = nullptr;
    return wxApp::OnExit();
}
