/*
 * Carries out the shell's menu commands: platform choice, configuration dialogs, preferences,
 * samples and templates, robot tools, help and registry maintenance. The handlers are mostly thin
 * adapters with the row table's signature, and GetShellCommandRows hands that table to the
 * application's routing. Configuration dialogs reach the program through a registered source host,
 * which RunConfigCommand swaps in and out around the dialog. Help goes through one shared book
 * controller, created on demand, or through HTML pages opened as documents. Functions that can run
 * without an application object test theApp first.
 */
#include "app/wx/shell_commands.h"

#include "app/command_ids.h"
#include "app/dialogs/pref_page_platform.h"
#include "app/dialogs/preferences_sheet.h"
#include "app/dialogs/wx/app_look_view.h"
#include "app/dialogs/wx/platforms_dialog.h"
#include "app/dialogs/wx/preferences_sheet_view.h"
#include "app/dialogs/wx/setup_sheet_dialog.h"
#include "app/dialogs/wx/wizard_dialog.h"
#include "app/run_time_menus.h"
#include "app/wx/debugger_open.h"
#include "app/wx/doc_templates.h"
#include "app/wx/info_windows.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_panes.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "core/config_pragma.h"
#include "core/file_locations.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "platform/modal.h"
#include "robot_tools/comm_window.h"
#include "robot_tools/transfer_commands.h"
#include "robot_tools/transfer_window.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <wx/bookctrl.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/log.h>
#include <wx/statusbr.h>

const char kDeleteAllRegistryQuestion[] =
    "This command will reset all registry values. Do you want to continue?";
const char kAppWillExitMessage[] = "The VELTRA application will now EXIT to complete the operation";

namespace {
constexpr unsigned kShellStopBoxFlags = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
// Masked out wherever feature masks are compared, so masks that differ only in these bits count as
// the same choice: 0x61 and 0x01 are equal here.
constexpr uint32_t kShellDerivedFeatureBits = 0x20 | 0x40;
// Opening this topic also records its page's date, which decides whether ShowGettingStartedIfNew
// shows it again.
constexpr int kGettingStartedCommand = 33009;
// One folder on disk serves both spellings the pages are looked up by (paths are case-sensitive
// here): the help topics' "Veltra Documentation".
const char kDocumentationFolder[] = "Veltra Documentation";
const char kHelpBook[] = "Veltra.hhp";

CMainFrame* Frame();

// The help book's window, laid out before it first shows (its lists and page would otherwise be
// given the few pixels of a new window, less than a scroll bar needs) and centred on the main
// window.
class CHelpBookController : public wxHtmlHelpController {
  public:
    using wxHtmlHelpController::wxHtmlHelpController;

  protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* pData) override {
        wxHtmlHelpFrame* pFrame = wxHtmlHelpController::CreateHelpFrame(pData);
        // The frame is laid out first because LayOutBookPages copies the size the shown page has
        // by then to the pages behind it.
        pFrame->Layout();
        LayOutBookPages(pFrame);
        pFrame->CentreOnParent();
        return pFrame;
    }

  private:
    // The pages behind the first (Index, Search) at the size of the one shown.
    static void LayOutBookPages(wxWindow* pWindow) {
        // Recurses through the whole window tree, so the book control need not be a direct child
        // of the frame.
        for (wxWindow* pChild : pWindow->GetChildren()) {
            if (auto* pBook = dynamic_cast<wxBookCtrlBase*>(pChild)) {
                pBook->Layout();
                wxWindow* pShown = pBook->GetCurrentPage();
                // A book without a current page has no size to copy, and the null test ends the
                // loop at once.
                for (size_t n = 0; pShown && n < pBook->GetPageCount(); ++n) {
                    pBook->GetPage(n)->SetSize(pShown->GetSize());
                    pBook->GetPage(n)->Layout();
                }
            }
            LayOutBookPages(pChild);
        }
    }
};

// Handed out by reference so that GetHelpBook can fill the pointer and CloseHelpWindows can empty
// it. It is null until the help book is first needed.
std::unique_ptr<wxHtmlHelpController>& HelpController() {
    static std::unique_ptr<wxHtmlHelpController> pController;
    return pController;
}

// The help book beside the program, loaded once; null when it is not installed.
wxHtmlHelpController* GetHelpBook() {
    const std::string strBook = GetProgramFolder() + kHelpBook;
    // Tested on every call, so the answer is null once the file is gone, even if the controller
    // was already created.
    if (!FileExists(strBook))
        return nullptr;
    std::unique_ptr<wxHtmlHelpController>& pController = HelpController();
    if (!pController) {
        wxConfigBase::DontCreateOnDemand(); // our settings live in our own store
        pController = std::make_unique<CHelpBookController>(wxHF_DEFAULT_STYLE, Frame());
        pController->UseConfig(nullptr);
        wxLogNull quiet; // a damaged book shows nothing rather than a log window
        // A book that fails to load drops the controller again, so the next call starts afresh
        // instead of handing out an empty one. The false argument suppresses the wait message
        // while loading.
        if (!pController->AddBook(wxFileName(wxString::FromUTF8(strBook)), false)) {
            pController.reset();
            return nullptr;
        }
    }
    return pController.get();
}

// Null before the application object or its main frame exists, so callers that use members of the
// frame test the result.
CMainFrame* Frame() {
    return theApp ? theApp->GetMainFrame() : nullptr;
}

// ---- Platform ----

void OnPlatformsAndFeatures(CVeltraApp& app, int);

void OnPlatformType(CVeltraApp& app, int nID) {
    // An id in the range that has no platform row is ignored.
    if (nID == kCustomizedConfigurationCommand)
        OnPlatformsAndFeatures(app, nID); // the range holds the dialog's command too
    else if (const PlatformCommandRow* pRow = FindPlatformCommand(nID))
        SetPlatformAndFeaturesAndFlush(pRow->nPlatformType, pRow->nFeatureMask);
}

void OnUpdatePlatformType(CVeltraApp&, CCmdUI& cmdUI) {
    // The check comes from the settings and not from the last item clicked. "Customized
    // Configuration" is checked when no row matches, because the lookup falls back to that
    // command.
    cmdUI.SetCheck(FindCheckedPlatformCommand(GetPlatformType(), GetFeatureMask()) == cmdUI.nID);
}

void OnPlatformsAndFeatures(CVeltraApp& app, int) {
    if (RunPlatformsAndFeatures(Frame(), app.m_bTemplatesNeedRebuild))
        app.RefreshDynamicMenus(true);
}

// ---- The configuration dialogs over the active program ----

// Outside the configuration dialogs (the servo window's save into the source): the active
// program, looked up on every call.
class CShellConfigSourceHost : public IConfigSourceHost {
  public:
    bool GetActiveProgram(CDocumentTextFile*& pDocument, IConfigSourceView*& pView) override {
        // This host offers the program's source file and no view, so users of the interface must
        // accept a null view even when the answer is true.
        pView = nullptr;
        CShellDocument* pProgram = GetActiveSourceDocument(true);
        pDocument = pProgram ? pProgram->GetSourceFile() : nullptr;
        return pDocument != nullptr;
    }
    MotorSensorConfig* GetCompiledProgramConfig() override {
        // Comes from the last compile's program node and is null while there is none.
        return TheCompilation().pProgramNode ? TheCompilation().pProgramNode->GetMotorSensorConfig()
                                             : nullptr;
    }
};

// One static instance, so the address InstallShellConfigSourceHost registers outlives any dialog.
CShellConfigSourceHost s_shellConfigHost;

// A configuration dialog asks for its program once.
class CAppConfigSourceHost : public CShellConfigSourceHost {
  public:
    bool GetActiveProgram(CDocumentTextFile*& pDocument, IConfigSourceView*& pView) override {
        pView = nullptr;
        // With several programs open, each lookup could show the message box again, or pick
        // another program once a different window is active. The separate flag makes a null answer
        // count as asked too.
        if (!m_bAsked) {
            m_pProgram = GetActiveSourceDocument(true);
            m_bAsked = true;
        }
        pDocument = m_pProgram ? m_pProgram->GetSourceFile() : nullptr;
        return pDocument != nullptr;
    }
    CShellDocument* m_pProgram = nullptr;
    bool m_bAsked = false;
};

// Runs a configuration dialog with the shell's program host in place; after a change the
// program's view shows its first line and takes the focus, and a program that was empty before is
// compiled.
void RunConfigCommand(CVeltraApp& app, bool (*pfnRun)(wxWindow*)) {
    // The host lives on this function's stack, so the previous one must be put back on every way
    // out; otherwise the registration would point at a dead object.
    CAppConfigSourceHost host;
    CDocumentTextFile* pDocument = nullptr;
    IConfigSourceView* pView = nullptr;
    IConfigSourceHost* pPrevious = SetConfigSourceHost(&host);
    // This first call also fixes host.m_pProgram for the rest of the command. A program without a
    // view is refused, since the result is to be shown there.
    if (!host.GetActiveProgram(pDocument, pView) || !GetFirstVeltraView(host.m_pProgram)) {
        SetConfigSourceHost(pPrevious);
        return;
    }
    // Taken before the dialog runs, because the dialog may add lines to this same file.
    const int nLinesBefore = pDocument->GetLineCount();
    const bool bChanged = pfnRun(Frame());
    SetConfigSourceHost(pPrevious);
    if (!bChanged)
        return;
    // Looked up again, since the view found before the dialog was not kept and may no longer be
    // the first.
    if (CVeltraView* pProgramView = GetFirstVeltraView(host.m_pProgram)) {
        pProgramView->ForwardCommand(ID_CARET_DOC_START);
        if (wxWindow* pWindow = pProgramView->GetContentWindow()) {
            pWindow->Refresh();
            pWindow->SetFocus();
        }
    }
    // A text of no lines or one line counts as empty. A program that had 40 lines is only shown
    // again, and compiling it is left to the user.
    if (nLinesBefore <= 1)
        CompileDocumentPerSettings(app, host.m_pProgram);
}

void OnMotorsAndSensorsSetup(CVeltraApp& app, int) {
    RunConfigCommand(app, &RunSetupSheet);
}

void OnConfigWizard(CVeltraApp& app, int) {
    // The wizard pictures the program the user sees: its main file comes to the front first.
    if (TheCompilation().sourceFiles.HasMainSourceFile())
        if (CVeltraView* pView = OpenSourceFileByIndex(0))
            ActivateViewFrame(pView);
    // The wizard's outcome is not passed on: true makes RunConfigCommand go through its
    // after-change steps every time. The lambda must stay without captures to convert to the plain
    // function pointer.
    RunConfigCommand(app, [](wxWindow* pParent) {
        RunConfigWizard(pParent);
        return true;
    });
}

// ---- Preferences ----

class CAppPreferencesHost : public IPreferencesHost {
  public:
    // The leading :: in these methods matters: without it the name would find the method itself,
    // and the call would recurse without end.
    void SetPlatformAndFeaturesAndFlush(int nPlatformType, uint32_t nFeatureMask) override {
        ::SetPlatformAndFeaturesAndFlush(nPlatformType, nFeatureMask);
    }
    void RefreshDynamicMenus(bool bForce) override {
        if (theApp)
            theApp->RefreshDynamicMenus(bForce);
    }
    void ApplyEditorFontToViews() override {
        // Documents without text are passed over; the others update all their views.
        for (CShellDocument* pDocument : GetAllShellDocuments())
            if (CVeltraDoc* pText = pDocument->GetTextDocument())
                pText->UpdateAllViews(0x0800, -1, nullptr);
    }
    void RefreshSymbolTableWindows() override { ::RefreshSymbolTableWindows(); }
    bool OpenDocumentationPage(const std::string& strPage) override {
        return ::OpenDocumentationPage(strPage);
    }
};

void OnPreferences(CVeltraApp&, int) {
    // Host and sheet live only for this call, and the sheet keeps being used through a reference,
    // so ShowPreferences has to be done with both when it returns.
    CAppPreferencesHost host;
    PreferencesSheet sheet(&host);
    ShowPreferences(Frame(), sheet);
}

void OnQuickSetup(CVeltraApp&, int nID) {
    OnQuickSetupCompilerOptions(nID);
}

void OnUpdateQuickSetup(CVeltraApp&, CCmdUI& cmdUI) {
    // The starting values stand for whatever the query leaves unset: enabled and unchecked.
    bool bEnable = true, bCheck = false;
    OnUpdateQuickSetupCompilerOptions(cmdUI.nID, bEnable, bCheck);
    cmdUI.Enable(bEnable);
    cmdUI.SetCheck(bCheck);
}

void OnArrayBounds(CVeltraApp&, int) {
    OnToggleArrayBoundsCheck();
}

void OnUpdateArrayBounds(CVeltraApp&, CCmdUI& cmdUI) {
    cmdUI.SetCheck(theSettings.RunTimeArrayBoundsCheck != 0);
}

void OnAppLook(CVeltraApp&, int) {
    ShowAppLookDialog(Frame());
}

// ---- Programs ----

void OnOpenSampleProgram(CVeltraApp& app, int) {
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::FileOpen;
    GetFileLocationTitle(FLOC_SampleProgramDirectory, request.strCaption);
    std::string strFamily;
    GetPlatformFamilyName(strFamily);
    // The family name is appended directly, so the stored folder must end with a slash. For a
    // TETRIX platform whose family name is "NXT", the dialog starts in "NXT/TETRIX/" below the
    // samples folder.
    LoadFileLocation(request.strFolder, FLOC_SampleProgramDirectory);
    request.strFolder += strFamily + "/";
    // The TETRIX samples are a folder of the NXT family's own.
    if (GetPlatformType() == PLATFORM_TETRIX)
        request.strFolder += "TETRIX/";
    request.strFilter =
        "C Files (*.c;*.cpp;*.nqc;*.h)|*.c;*.cpp;*.h|C Files (*.c;*.cpp)|*.c;*.cpp|Header Files "
        "(*.h)|*.h|All Files (*.*)|*.*";
    platform::ModalAnswer answer = platform::AskModal(request);
    if (answer.nResult != IDOK || answer.strPath.empty())
        return;
    app.OpenDocumentFile(answer.strPath);
    app.RefreshDynamicMenus(true);
}

void OnNewTemplate(CVeltraApp&, int nID) {
    struct Row {
        int nCommand;
        const char* pszTemplate;
        const char* pszName;
    };
    // Must cover the commands of both template rows in kShellCommandRows; an id without an entry
    // here does nothing.
    static const Row kRows[] = {
        {33128, "NXT/Templates/Autonomous.c", "Autonomous.c"},
        {33129, "NXT/Templates/Teleop.c", "Teleop.c"},
        {33131, "NXT/Templates/Ferrowin.c", "Ferrowin.c"},
    };
    for (const Row& row : kRows)
        if (row.nCommand == nID)
            NewFromTemplate(row.pszTemplate, row.pszName);
}

void OnCompileAndDownload(CVeltraApp& app, int) {
    // Chosen once, before the sequence starts. The lambda refers to this function's locals, so the
    // sequence must call it before returning. It passes false for the download because otherwise
    // CompileShellDocument would open a download window as well.
    CShellDocument* pDocument = GetActiveSourceDocument(true);
    // The sequence opens the download window itself once the compile succeeded.
    RunCompileAndDownload(pDocument != nullptr, [&] { return CompileShellDocument(app, false, pDocument); });
    app.RefreshDynamicMenus(true);
}

// Download RCX firmware: the robot window goes first, then the firmware file is chosen; a new
// firmware means the next connect starts from scratch.
void OnDownloadRcxFirmware(CVeltraApp&, int) {
    if (!CloseCommWindow(false))
        return;
    std::string strPath;
    if (!BrowseFileLocation(strPath, FLOC_FWFileName, OFN_FILEMUSTEXIST, false, false))
        return;
    // Reset only after a file was chosen, so cancelling the file dialog leaves the connection
    // state alone.
    theSettings.FirstCommunication = 0;
    OpenRcxFirmwareDownloadWindow(strPath);
}

void OnDebugger(CVeltraApp&, int) {
    OnOpenDebugger();
}

void OnUploadProgram(CVeltraApp&, int) {
    OpenProgramUploadWindow();
}

void OnUploadRcxFirmware(CVeltraApp&, int) {
    OnUploadRcxRom();
}

void OnCreateFirmwareFile(CVeltraApp&, int) {
    ConvertFirmwareFile();
}

void OnUpdateAlwaysEnabled(CVeltraApp&, CCmdUI& cmdUI) {
    cmdUI.Enable();
}

// ---- Information windows ----

void OnInfoWindow(CVeltraApp&, int nID) {
    OnInfoWindowCommand(nID);
}

void OnUpdateInfoWindow(CVeltraApp&, CCmdUI& cmdUI) {
    OnUpdateInfoWindowCommand(cmdUI);
}

// The menu rows without a handler of their own open the window they name.
void OnNamedInfoWindow(CVeltraApp&, int nID) {
    // The cases match the rows that name this handler, 33316 to 33317 and 33320; an id added to
    // those rows needs a case here.
    switch (nID) {
    case 33316:
        ShowInfoWindow(kInfoHistogram);
        break;
    case 33317:
        ShowInfoWindow(10);
        break;
    case 33320:
        ShowInfoWindow(12);
        break;
    }
}

void OnClearMessageLog(CVeltraApp&, int) {
    ClearMessageLog();
}

void OnClearMessageHistogram(CVeltraApp&, int) {
    ClearMessageHistogram();
}

// ---- Help ----

void OnHelpTopic(CVeltraApp&, int nID) {
    OpenHelpTopic(nID);
}

void OnHelp(CVeltraApp&, int) {
    ShowHelpContents();
}

void OnShowStartPage(CVeltraApp&, int) {
    ShowStartPage();
}

// ---- Registry maintenance ----

void OnResetOneTimeWarningFlags(CVeltraApp&, int) {
    OnResetOneTimeWarnings();
}

void OnDeleteWindowPositions(CVeltraApp&, int) {
    OnDeleteSavedWindowPositions();
}

void OnDeleteRegistry(CVeltraApp&, int) {
    OnDeleteAllRegistryValues();
}

void OnToggleStatusBar(CVeltraApp&, int) {
    if (CMainFrame* pFrame = Frame())
        if (wxStatusBar* pBar = pFrame->GetStatusBar()) {
            // Hiding the bar does not lay out the frame by itself, so the size event that follows
            // makes the frame give the strip to its contents or take it back.
            pBar->Show(!pBar->IsShown());
            pFrame->SendSizeEvent();
        }
}

void OnUpdateStatusBar(CVeltraApp&, CCmdUI& cmdUI) {
    CMainFrame* pFrame = Frame();
    // A missing frame or status bar counts as hidden, so the item is simply unchecked.
    cmdUI.SetCheck(pFrame && pFrame->GetStatusBar() && pFrame->GetStatusBar()->IsShown());
}

// Ranges include both ends, and the handler sees the id that was sent: 33128 and 33129 share one
// row but open different templates. Rows with null as the last entry have no update handler.
const std::vector<AppCommandRow> kShellCommandRows = {
    {32835, 32835, "Open Sample Program", "", &OnOpenSampleProgram, nullptr},
    {33128, 33129, "Autonomous Template, User Control Template", "", &OnNewTemplate, nullptr},
    {33131, 33131, "Ferrowin Template", "", &OnNewTemplate, nullptr},
    // 32842 and 32843 do the same as 32841.
    {ID_COMPILE_AND_DOWNLOAD, ID_COMPILE_AND_DOWNLOAD + 2, "Compile and Download Program", "F5",
     &OnCompileAndDownload, &OnUpdateAlwaysEnabled},
    {32935, 32935, "Debugger", "", &OnDebugger, nullptr},
    {32845, 32845, "Download Firmware", "", &OnDownloadRcxFirmware, nullptr},
    {32848, 32848, "Upload Current Program", "", &OnUploadProgram, nullptr},
    {32849, 32849, "Upload  RCX Firmware", "", &OnUploadRcxFirmware, nullptr},
    {32840, 32840, "Create Lego Firmware File", "", &OnCreateFirmwareFile, nullptr},
    // 33030 "Customized Configuration ..." lies in the range and opens the Platforms dialog.
    {33011, 33032, "Platform Type", "", &OnPlatformType, &OnUpdatePlatformType},
    {32844, 32844, "Motors and Sensors Setup", "", &OnMotorsAndSensorsSetup, nullptr},
    {33325, 33325, "Config Wizard", "", &OnConfigWizard, nullptr},
    {33315, 33315, "Preferences", "", &OnPreferences, nullptr},
    {33044, 33046, "Debug, Release, Custom", "", &OnQuickSetup, &OnUpdateQuickSetup},
    {33047, 33047, "Check Array Bounds", "", &OnArrayBounds, &OnUpdateArrayBounds},
    {33358, 33358, "Application Look...", "", &OnAppLook, nullptr},
    {kFirstInfoCommand, kLastInfoCommand, "Information windows", "F9", &OnInfoWindow, &OnUpdateInfoWindow},
    {33316, 33317, "Message Histogram, USB Tower Information", "", &OnNamedInfoWindow, nullptr},
    {33320, 33320, "Check Installation Integrity", "", &OnNamedInfoWindow, nullptr},
    {33040, 33040, "Clear Message Log", "", &OnClearMessageLog, nullptr},
    {33319, 33319, "Clear Message Histogram", "", &OnClearMessageHistogram, nullptr},
    {ID_HELP_INDEX, ID_HELP_INDEX, "VELTRA Help\tF1", "F1", &OnHelp, nullptr},
    {33009, 33010, "Getting Started, User Program Debugging", "", &OnHelpTopic, nullptr},
    {33098, 33098, "License Agreement", "", &OnHelpTopic, nullptr},
    {ID_SHOW_START_PAGE, ID_SHOW_START_PAGE, "Show StartPage", "", &OnShowStartPage, nullptr},
    {33038, 33038, "Delete All Registry Values", "", &OnDeleteRegistry, nullptr},
    {33041, 33041, "Delete All Saved Window Positions", "", &OnDeleteWindowPositions, nullptr},
    {33042, 33042, "Reset One Time Warning Flags", "", &OnResetOneTimeWarningFlags, nullptr},
    {59393, 59393, "Status Bar", "", &OnToggleStatusBar, &OnUpdateStatusBar},
};

int64_t FileModifiedTime(const std::string& strPath) {
    // A file that cannot be examined gives -1, which callers can tell from a real date.
    struct stat info {};
    return stat(strPath.c_str(), &info) == 0 ? int64_t(info.st_mtime) : -1;
}
} // namespace

void InstallShellConfigSourceHost(bool bInstall) {
    // The shell's host answers whenever no configuration dialog runs; RunConfigCommand puts its
    // own in front and restores this one afterwards. Passing false registers no host at all.
    SetConfigSourceHost(bInstall ? &s_shellConfigHost : nullptr);
}

const std::vector<AppCommandRow>& GetShellCommandRows() {
    return kShellCommandRows;
}

void AddUpdateOnlyCommands(CCommandTable& table) {
    // "Code Completion": nothing handles the command, so the item stays disabled with its check.
    table.AddUpdate(33036, 33036, [](CCmdUI& cmdUI) {
        cmdUI.Enable(false);
        cmdUI.SetCheck(theSettings.CodeCompletion != 0);
    });
}

int FindCheckedPlatformCommand(int nPlatformType, uint32_t nFeatureMask) {
    // The derived bits are dropped before the search, and a mask with nothing left is looked up as
    // 1. So 0x61 and 0x60 both search for 1, the first by masking and the second through the zero
    // case.
    uint32_t nMask = nFeatureMask & ~kShellDerivedFeatureBits;
    if (nMask == 0)
        nMask = 1;
    for (const PlatformCommandRow& row : g_aPlatformCommands)
        if (row.nPlatformType == nPlatformType && row.nFeatureMask == nMask)
            return row.nCommand;
    // No exact match of platform and features means a customized configuration.
    return kCustomizedConfigurationCommand;
}

void SetPlatformAndFeaturesAndFlush(int nPlatformType, uint32_t nFeatureMask) {
    // A change in the derived bits alone is no change, so it neither closes the robot window nor
    // discards the function library.
    const bool bChanged =
        GetPlatformType() != nPlatformType ||
        (GetFeatureMask() & ~kShellDerivedFeatureBits) != (nFeatureMask & ~kShellDerivedFeatureBits);
    if (bChanged) {
        // The robot window is closed while the settings still describe the old platform. The
        // library is emptied only after the new platform is stored, and the flag then asks for a
        // full rebuild of the templates.
        CloseActiveCommWindow();
        SetPlatformAndFeaturesInSettings(nPlatformType, nFeatureMask);
        ClearShellFunctionLibrary();
        if (theApp)
            theApp->m_bTemplatesNeedRebuild = true;
    }
    // Runs without a change too, so the menus match the settings again after the same item is
    // chosen twice.
    if (theApp)
        theApp->RefreshDynamicMenus(true);
    FlushSettingsKey();
}

void NewFromTemplate(const std::string& strTemplate, const std::string& strNewName) {
    // The search works on a copy, which afterwards serves as the path to open, while the message
    // still shows the name that was asked for.
    std::string strPath = strTemplate;
    if (!FindSourceFile(strPath)) {
        char szText[600];
        std::snprintf(szText, sizeof szText, "Template File '%s' not found", strTemplate.c_str());
        VeltraMessageBox(szText, kShellStopBoxFlags);
        // A missing template still leaves the user with an empty new document to write in.
        g_pSourceFileTemplate->OpenNewDocument();
        if (theApp)
            theApp->RefreshDynamicMenus(true);
        return;
    }
    CShellDocument* pDocument = g_pSourceFileTemplate->OpenDocumentFile(strPath);
    if (!pDocument)
        return;
    // The template itself is never written: the program lives under its new name in the user's
    // program folder, or stays untitled (proposing that name) when a file of the name is there.
    std::string strFolder;
    LoadFileLocation(strFolder, FLOC_SourceFileDirectory);
    const std::string strTarget = strFolder + strNewName;
    if (!FileExists(strTarget)) {
        pDocument->SetPath(strTarget);
    } else {
        // The empty path marks the program as untitled, so RunCompileCommand below asks for a name
        // before compiling.
        pDocument->SetPath("");
        // "Autonomous.c" is proposed as "Autonomous". A name without a dot stays whole, because
        // substr accepts the not-found position as a length.
        pDocument->SetUntitledTitle(strNewName.substr(0, strNewName.rfind('.')));
    }
    if (theApp) {
        CompileDocumentPerSettings(*theApp, pDocument);
        theApp->RefreshDynamicMenus(true);
    }
}

// ---- Help pages and the start page ----

std::string GetHelpTopicPath(int nCommand) {
    const HelpTopicRow* pRow = FindHelpTopic(nCommand);
    // An unknown command gives an empty path, which OpenHtmlPage turns down.
    return pRow ? GetProgramFolder() + pRow->pszPage : std::string();
}

bool OpenHtmlPage(const std::string& strPath, const std::string& strTitle) {
    if (strPath.empty() || !FileExists(strPath) || !theApp)
        return false;
    (void)strTitle; // the page's window shows its file's title
    theApp->OpenDocumentFile(strPath);
    // True means that the page exists and was handed to the application; whether a window opened
    // is not checked.
    return true;
}

bool OpenDocumentationPage(const std::string& strPage) {
    std::string strFolder = GetProgramFolder();
    // One trailing slash is removed so that the joins below do not double it.
    if (!strFolder.empty() && strFolder.back() == '/')
        strFolder.pop_back();
    std::string strPlatform;
    GetPlatformFamilyName(strPlatform);
    const std::string strDocs = strFolder + "/" + kDocumentationFolder;
    // Ordered from specific to general: the platform's folder, the common documentation folder,
    // then the program folder. Each is tried with ".htm" added first, so "LocalStart.htm" misses
    // as "LocalStart.htm.htm" and is found by the entry that adds nothing.
    const std::string candidates[] = {
        strDocs + "/" + strPlatform + "/" + strPage + ".htm",
        strDocs + "/" + strPlatform + "/" + strPage,
        strDocs + "/" + strPage + ".htm",
        strDocs + "/" + strPage,
        strFolder + "/" + strPage + ".htm",
        strFolder + "/" + strPage,
    };
    // The first existing file decides the answer; if opening it fails, later candidates are not
    // tried.
    for (const std::string& strPath : candidates)
        if (FileExists(strPath))
            return OpenHtmlPage(strPath, strPage);
    return false;
}

bool OpenHelpTopic(int nCommand) {
    const std::string strPath = GetHelpTopicPath(nCommand);
    // A page that could not be opened returns here, before its date is recorded, so it still
    // counts as unseen.
    if (!OpenHtmlPage(strPath, PathFileTitle(strPath)))
        return false;
    if (nCommand == kGettingStartedCommand)
        SetWhatsNewFileDate(int(FileModifiedTime(strPath)));
    return true;
}

bool ShowHelpContents() {
    wxHtmlHelpController* pHelp = GetHelpBook();
    if (pHelp)
        pHelp->DisplayContents();
    return pHelp != nullptr;
}

bool ShowHelpKeyword(const std::string& strKeyword) {
    wxHtmlHelpController* pHelp = GetHelpBook();
    if (!pHelp)
        return false;
    // The keyword's own index entry: the index search alone opens the first entry that merely
    // contains it ("motor" in "bFloatDuringInactiveMotorPWM").
    const wxString strName = wxString::FromUTF8(strKeyword);
    const wxHtmlHelpDataItems& index = pHelp->GetHelpData()->GetIndexArray();
    // The comparison is exact and case-sensitive, so "Motor" does not match an entry "motor" and
    // goes on to the index search. With several entries of one name, the first is shown.
    for (size_t n = 0; n < index.size(); ++n)
        if (index[n].name == strName) {
            pHelp->Display(index[n].page);
            return true;
        }
    if (!pHelp->KeywordSearch(strName, wxHELP_SEARCH_INDEX))
        pHelp->DisplayIndex(); // an unknown keyword shows the index
    // The answer tells that the help book is available, not that the keyword was found.
    return true;
}

wxWindow* GetHelpWindow() {
    // Asks the controller directly and not through GetHelpBook, so the query never loads the book.
    return HelpController() ? HelpController()->GetFrame() : nullptr;
}

void CloseHelpWindows() {
    if (HelpController()) {
        // The frame is reached through the controller, so it is destroyed before the controller is
        // released. The next call of GetHelpBook creates a new one.
        if (wxWindow* pFrame = HelpController()->GetFrame())
            pFrame->Destroy();
        HelpController().reset();
    }
}

// No network at start-up: the start page is always the local one.
void ShowStartPage() {
    OpenDocumentationPage("LocalStart.htm");
}

void ShowGettingStartedIfNew() {
    const std::string strPath = GetHelpTopicPath(kGettingStartedCommand);
    const int64_t nTime = FileModifiedTime(strPath);
    // A missing page has the time -1 and is skipped. With a stored date of 1000, a page dated 1500
    // opens and one dated 1000 does not.
    if (nTime >= 0 && nTime > int64_t(theSettings.WhatsNewFileModifiedDate))
        OpenHelpTopic(kGettingStartedCommand);
    // Cleared and saved once, whether or not the page was opened above; later starts skip the
    // write.
    if (theSettings.ShowMoreRecentWhatsNewMessage) {
        theSettings.ShowMoreRecentWhatsNewMessage = 0;
        SerializeAllSettings(theSettings, PROFILE_SAVE);
    }
}

// ---- Registry maintenance ----

void OnDeleteSavedWindowPositions() {
    if (!theApp)
        return;
    // Only marks the request; no position is removed in this function. The mark must be set before
    // the exit that is queued below.
    theApp->m_bDeletePlacementsOnExit = true;
    VeltraMessageBox(kAppWillExitMessage, kShellStopBoxFlags);
    // The exit is queued with CallAfter, so the menu command that led here returns before the
    // frame starts to close. The application pointer is tested again because the queued call runs
    // later.
    if (CMainFrame* pFrame = Frame())
        pFrame->CallAfter([] {
            if (theApp)
                theApp->RouteCommand(ID_APP_EXIT);
        });
}

void OnDeleteAllRegistryValues() {
    if (!theApp)
        return;
    if (g_pTransferThread.load())
        return; // the robot window is busy and says so
    if (VeltraMessageBox(kDeleteAllRegistryQuestion,
                         MB_YESNO | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST) != IDYES)
        return;
    // Nothing is touched until the user has agreed. The defaults are then set in memory and
    // written with PROFILE_RESET, so the store and theSettings agree.
    CloseActiveCommWindow();
    ResetForNewVersion(theSettings);
    SerializeAllSettings(theSettings, PROFILE_RESET);
    ResetSessionWarnings();
    theApp->ClearRecentFileList();
    // Ends like the command for window positions: it sets the same mark, shows the exit message
    // and closes the application.
    OnDeleteSavedWindowPositions();
}
