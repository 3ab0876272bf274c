/*
 * Carries out the program commands and runs the compile sequence behind them. AddAppCommandRows
 * turns the command rows into routing entries bound to the application. The Compile command picks
 * its document in GetActiveSourceDocument, and the document then passes through
 * CompileDocumentPerSettings, which checks the open files on disk, CompileShellDocument, which
 * holds the guards and reports failure, and RunCompileCommand, which resets and runs the compiler.
 * These steps share theSettings, TheCompilation and flags on the application object, so their
 * order matters.
 */
#include "app/wx/program_commands.h"

#include "app/command_ids.h"
#include "app/wx/debugger_context_menu.h"
#include "app/wx/doc_templates.h"
#include "app/wx/editor_tool_windows.h"
#include "app/wx/error_list.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_commands.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_panes.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "core/veltra_doc.h"
#include "robot_tools/comm_window.h"
#include "robot_tools/transfer_commands.h"
#include "robot_tools/transfer_window.h"

#include <algorithm>
#include <cstdio>

const char kNoProgramToCompile[] = "No program to compile";
const char kRcxInstructionSetRefused[] =
    "The program was not compiled: the RCX instruction set is selected (\"UseRCXInstructionSet\"), "
    "and this version compiles only with the standard instruction set.";

namespace {
// Stop icon, set foreground, topmost.
constexpr unsigned kProgramStopBoxFlags = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
// GetActiveSourceDocument stops collecting at this many programs, which also bounds the list in
// its message.
constexpr size_t kMaxCountedPrograms = 25;
// Set at the end of RunCompileCommand, also after a failed or refused compile; from then on the
// precompiled includes may be declared valid.
bool g_bCompileFinishedThisRun = false;

// Answers false for null and for a document without text, so lookup results can be passed in
// unchecked.
bool IsUserProgramDocument(const CShellDocument* pDocument) {
    return pDocument && pDocument->GetTextDocument() && pDocument->GetTextDocument()->IsUserProgram();
}

// ---- Handlers ----

void OnFileNew(CVeltraApp& app, int) {
    g_pSourceFileTemplate->OpenNewDocument();
    app.RefreshDynamicMenus(true);
}

void OnFileOpen(CVeltraApp& app, int) {
    app.OpenProgramWithDialog();
}

void OnOpenRecentFile(CVeltraApp& app, int nID) {
    std::vector<std::string> files = app.GetRecentFiles();
    // An id below the first would wrap to a huge size_t, so the one comparison covers both ends.
    // With two files, the id two above the first gives 2 < 2 and nothing opens.
    size_t nIndex = size_t(nID - ID_FILE_MRU_FIRST);
    if (nIndex < files.size())
        app.OpenDocumentFile(files[nIndex]);
}

void OnUpdateRecentFile(CVeltraApp& app, CCmdUI& cmdUI) {
    cmdUI.Enable(size_t(cmdUI.nID - ID_FILE_MRU_FIRST) < app.GetRecentFiles().size());
}

void OnCompileProgram(CVeltraApp& app, int) {
    if (CShellDocument* pDocument = GetActiveSourceDocument(true))
        CompileDocumentPerSettings(app, pDocument);
    else
        VeltraMessageBox(kNoProgramToCompile, kProgramStopBoxFlags);
}

void OnUpdateCompileProgram(CVeltraApp&, CCmdUI& cmdUI) {
    static int s_nReloadsSeen = 0;
    CheckUserFilesUnchanged();
    // The update pass doubles as the watch for reloaded sources. The counter is compared with the
    // last value seen, so the list is emptied once per change: 3 against 2 clears it and stores 3,
    // and the next pass finds 3 against 3 and leaves new messages alone.
    if (g_nSourceReloads != s_nReloadsSeen) {
        s_nReloadsSeen = g_nSourceReloads;
        ClearErrorList(); // its messages point at lines the reload replaced
    }
    // Enabled even without a program, since OnCompileProgram then tells the user why nothing
    // compiles.
    cmdUI.Enable();
}

void OnSaveAll(CVeltraApp&, int) {
    for (CShellDocument* pDocument : GetAllShellDocuments())
        if (pDocument->IsModified())
            pDocument->Save();
}

void OnFileClose(CVeltraApp& app, int) {
    if (CChildFrame* pChild = app.GetMainFrame() ? app.GetMainFrame()->GetActiveChild() : nullptr)
        pChild->CloseChild(false);
}

void OnAppExit(CVeltraApp& app, int) {
    if (app.GetMainFrame())
        app.GetMainFrame()->Close();
}

void OnAppAbout(CVeltraApp& app, int) {
    app.OnAppAbout();
}

void OnCompileErrorsView(CVeltraApp& app, int) {
    app.GetMainFrame()->TogglePane(ID_ERRORS_PANE);
}

void OnUpdateCompileErrorsView(CVeltraApp& app, CCmdUI& cmdUI) {
    cmdUI.SetCheck(app.GetMainFrame()->IsPaneShown(ID_ERRORS_PANE));
}

void OnMenuLevel(CVeltraApp& app, int nID) {
    // The level is the id's distance from the Basic id, so the level ids must stay consecutive and
    // in order: the id after Basic gives level 1. OnUpdateMenuLevel relies on the same arithmetic.
    SetMenuLevel(app, nID - ID_MENU_LEVEL_BASIC);
}

void OnUpdateMenuLevel(CVeltraApp&, CCmdUI& cmdUI) {
    cmdUI.SetCheck(theSettings.UseAdvancedMenus == cmdUI.nID - ID_MENU_LEVEL_BASIC);
}

// Find in All Files from wherever the focus is: the active text window's dialog, else that of the
// program's source view.
void OnFindInAllFiles(CVeltraApp&, int nID) {
    CVeltraView* pActive = GetActiveVeltraView();
    if (pActive && pActive->ForwardCommand(nID))
        return;
    // Asking is off here: with several programs open and none chosen, the command ends without a
    // message.
    CShellDocument* pDocument = GetActiveSourceDocument(false);
    if (CVeltraView* pSource = pDocument ? GetFirstVeltraView(pDocument) : nullptr)
        pSource->ForwardCommand(nID);
}

// A row covers its first to last id inclusive, and the handler receives the id that was actually
// sent, which is how the recent files and the menu levels tell their items apart.
const std::vector<AppCommandRow> kAppCommandRows = {
    {ID_FILE_NEW, ID_FILE_NEW, "New File\tCtrl+N", "Ctrl+N", &OnFileNew, nullptr},
    {ID_FILE_OPEN, ID_FILE_OPEN, "Open and Compile", "Ctrl+O", &OnFileOpen, nullptr},
    {ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, "Recent File", "", &OnOpenRecentFile, &OnUpdateRecentFile},
    {ID_COMPILE_PROGRAM, ID_COMPILE_PROGRAM, "Compile Program", "F7", &OnCompileProgram,
     &OnUpdateCompileProgram},
    {ID_FILE_SAVE_ALL, ID_FILE_SAVE_ALL, "Save All", "", &OnSaveAll, nullptr},
    {ID_FILE_CLOSE, ID_FILE_CLOSE, "Close", "", &OnFileClose, nullptr},
    {ID_APP_EXIT, ID_APP_EXIT, "Exit", "", &OnAppExit, nullptr},
    {ID_VIEW_COMPILE_ERRORS, ID_VIEW_COMPILE_ERRORS, "Compile Errors View", "", &OnCompileErrorsView,
     &OnUpdateCompileErrorsView},
    {ID_MENU_LEVEL_BASIC, ID_MENU_LEVEL_SUPER_USER, "Basic, Expert, Super User", "", &OnMenuLevel,
     &OnUpdateMenuLevel},
    {ID_APP_ABOUT, ID_APP_ABOUT, "About VELTRA", "", &OnAppAbout, nullptr},
    {ID_FIND_IN_ALL_FILES, ID_FIND_IN_ALL_FILES, "Find In All Files", "Ctrl+Shift+F", &OnFindInAllFiles,
     nullptr},
};
} // namespace

const std::vector<AppCommandRow>& GetAppCommandRows() {
    // Joined on the first call, not during static initialisation: the row vectors live in
    // different source files, whose initialisation order is not fixed. The first call therefore
    // has to come after start-up of the statics.
    static const std::vector<AppCommandRow> rows = [] {
        std::vector<AppCommandRow> all = kAppCommandRows;
        // The two iterators come from separate calls, which works because the getter returns a
        // reference to one lasting vector.
        all.insert(all.end(), GetShellCommandRows().begin(), GetShellCommandRows().end());
        all.insert(all.end(), GetEditorToolCommandRows().begin(), GetEditorToolCommandRows().end());
        return all;
    }();
    return rows;
}

void AddAppCommandRows(CVeltraApp& app, CCommandTable& table) {
    for (const AppCommandRow& row : GetAppCommandRows()) {
        // Stays empty when the row has no function, so the table receives an empty handler and not
        // one that calls null. The closures keep a reference to the application, which must
        // outlive the table, but copy the function pointer out of the row.
        CCommandTable::Handler fnRun;
        CCommandTable::UpdateHandler fnUpdate;
        if (row.pfnRun)
            fnRun = [&app, pfn = row.pfnRun](int nID) { pfn(app, nID); };
        if (row.pfnUpdate)
            fnUpdate = [&app, pfn = row.pfnUpdate](CCmdUI& cmdUI) { pfn(app, cmdUI); };
        table.Add(row.nFirst, row.nLast, std::move(fnRun), std::move(fnUpdate));
    }
    AddUpdateOnlyCommands(table);
}

// ---- The compile sequence ----

bool RunCompileCommand(CVeltraApp& app, CShellDocument* pDocument) {
    if (!pDocument || !pDocument->GetSourceFile())
        return false;
    // An untitled program needs a path before it can be compiled. A cancelled save, or one that
    // still leaves the path empty, ends here with the compiler state untouched.
    if (pDocument->GetPath().empty() && (!pDocument->SaveAs() || pDocument->GetPath().empty()))
        return false;
    CSourceFile* pFile = pDocument->GetSourceFile();
    // Reads the source file list as the previous compile left it, so this has to come before
    // ResetCompiler.
    if (app.m_bHeadersPrecompiled && !TheCompilation().sourceFiles.ContainsFile(pFile) &&
        g_bCompileFinishedThisRun)
        TheCompilation().sourceFiles.PrecompiledIncludesValid();

    ResetCompiler(eCompileReset::NewCompile);
    // Made current before the compiler runs; GetActiveSourceDocument later answers this document
    // while certain views without a program of their own are active.
    SetCurrentProgramDocument(pDocument);
    bool bResult = false;
    // The system include file is checked only when the settings ask for system definitions. If the
    // instruction set is refused or that check fails, bResult stays false and
    // m_bHeadersPrecompiled keeps its value, yet the refresh steps below still run.
    if (theSettings.UseRCXInstructionSet != 0)
        VeltraMessageBox(kRcxInstructionSetRefused, kProgramStopBoxFlags);
    else if (!theSettings.IncludeSystemDefinitions || CheckSystemIncludeFile()) {
        bResult = ::RunCompiler(pFile);
        app.m_bHeadersPrecompiled = true; // the compile recorded its settings
    }
    g_bCompileFinishedThisRun = true;
    PlaceBreakpointMarkersAfterCompile();
    // The compile set the message marks and the names the colours follow behind the views' backs
    // (and a view that painted meanwhile showed the lines without them): every open text shows
    // the outcome at once.
    for (CShellDocument* pOpen : GetAllShellDocuments())
        pOpen->UpdateAllViews();
    // Only "User Defined" is made anew, unless a platform, feature or level change asked for all.
    RebuildShellFunctionLibrary();
    app.RefreshDynamicMenus(true);
    return bResult;
}

bool CompileShellDocument(CVeltraApp& app, bool bDownload, CShellDocument* pDocument) {
    // Cleared before the guards, so even a call that compiles nothing leaves the program marked as
    // not downloaded.
    app.m_bProgramDownloaded = 0;
    if (!pDocument || !GetFirstVeltraView(pDocument) || !IsUserProgramDocument(pDocument))
        return false;
    if (g_pTransferThread.load())
        return false; // one robot job at a time; the transfer's window says so
    // Only a download needs the robot window out of the way; a plain compile leaves it open.
    if (bDownload && !CloseCommWindow(false))
        return false; // a busy robot window stays and says why
    // Comes after the guards, so a call turned away above keeps the earlier messages on show.
    ClearErrorList();
    app.DropCompileFailureBox(); // this compile's outcome replaces that of one before
    const bool bResult = RunCompileCommand(app, pDocument);
    RefreshErrorListing();
    // The refused instruction set said why itself; an untitled program whose save was cancelled
    // compiled nothing. The box waits for the input that came during the compile.
    if (!bResult && !pDocument->GetPath().empty() && TheCompilation().sourceFiles.nErrorCount > 0)
        app.PostCompileFailureBox(kCodeGenerationNotPerformed, kProgramStopBoxFlags);
    // The download window runs the connection and the transfer from the idle processing.
    if (bResult && bDownload)
        CreateProgramDownloadWindow();
    // True means that code was generated. With bDownload the transfer is still to come at this
    // point.
    return bResult;
}

bool CompileDocumentPerSettings(CVeltraApp& app, CShellDocument* pDocument) {
    // A program changed on disk under unsaved edits: the user says which text is compiled.
    for (CShellDocument* pOpen : GetAllShellDocuments())
        pOpen->CheckFileOnDisk();
    return CompileShellDocument(app, theSettings.downloadCode != 0, pDocument);
}

// ---- The program a command acts on ----

std::string FormatMultipleProgramsMessage(const std::vector<std::string>& names) {
    // The names "a.c" and "b.c" become "a.c,", a line break, five spaces and "b.c". The first name
    // gets no separator because the fixed text already ends with its indent.
    std::string strList;
    for (size_t i = 0; i < names.size(); ++i)
        strList += (i ? ",\n     " : "") + names[i];
    return "There are multiple user programs open. Bring the desired user program to the top (visible) "
           "window.\n \nThe open user program files are:\n    " +
           strList;
}

CShellDocument* GetActiveSourceDocument(bool bAsk) {
    CVeltraView* pActive = GetActiveVeltraView();
    CShellDocument* pActiveDocument = pActive ? pActive->GetShellDocument() : nullptr;
    if (IsUserProgramDocument(pActiveDocument))
        return pActiveDocument;
    std::vector<CShellDocument*> programs;
    for (CShellDocument* pDocument : GetAllShellDocuments())
        if (GetFirstView(pDocument) && IsUserProgramDocument(pDocument) &&
            programs.size() < kMaxCountedPrograms)
            programs.push_back(pDocument);
    // No open program gives null without a message, even with bAsk; telling the user is left to
    // the caller.
    if (programs.empty())
        return nullptr;
    // A single open program is the answer whatever window is active.
    if (programs.size() == 1)
        return programs.front();
    // Without an active view the kind is -1, which matches none of the kinds tested below. The
    // current program is answered only if it is found among the collected ones, so null or a
    // document without a view is not returned.
    const int nKind = pActive ? pActive->GetViewKind() : -1;
    CShellDocument* pCurrent = GetCurrentProgramDocument();
    if ((nKind == 0 || nKind == 1 || nKind == 3) &&
        std::find(programs.begin(), programs.end(), pCurrent) != programs.end())
        return pCurrent;
    if (bAsk) {
        std::vector<std::string> names;
        for (CShellDocument* pDocument : programs)
            names.push_back(pDocument->GetPath().empty() ? pDocument->MakeTitle() : pDocument->GetPath());
        VeltraMessageBox(FormatMultipleProgramsMessage(names), kProgramStopBoxFlags);
    }
    return nullptr;
}

bool SetMenuLevel(CVeltraApp& app, int nLevel) {
    // Choosing the level already in force returns before the library is rebuilt and the settings
    // are written.
    if (nLevel == theSettings.UseAdvancedMenus)
        return false;
    theSettings.UseAdvancedMenus = nLevel;
    app.RefreshDynamicMenus(true);
    // Has to be set before RebuildShellFunctionLibrary, which otherwise remakes only the "User
    // Defined" part.
    app.m_bTemplatesNeedRebuild = true;
    RebuildShellFunctionLibrary(); // the code templates follow the level
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    return true;
}
