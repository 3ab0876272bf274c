/*
 * Makes the shell's document templates and finds, opens and activates the windows of program text.
 * Opening by path tries an open document first, then a source file the compiler has already
 * loaded, then the disk, and ends by activating the view's tab. On top of that, compiler positions
 * and task program counters are turned into line markers in sources and listings. File-level
 * variables remember the current program document and the places marked last, so repeated calls
 * for the same place do not pull windows forward again. The compiler reaches the open sources
 * through a host object installed here.
 */
#include "app/wx/doc_templates.h"

#include "app/run_time_menus.h"
#include "app/text_documents.h"
#include "app/wx/info_windows.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "editor/wx/text_view.h"

#include <wx/aui/auibook.h>

const char kDocumentString[] = "VELTRA\nSourceCode\nSourceCode\n\n\nVeltra.Document\nVeltra Document";
CVeltraDocTemplate* g_pSourceFileTemplate = nullptr;

namespace {
// Not owned. OnProgramDocumentClosed resets it when that document closes, or it would point at a
// deleted document.
CShellDocument* g_pCurrentProgramDocument = nullptr;
CSourcePosition g_posLastShown = g_posNone;
// Where the program counter was marked last.
struct ProgramCounterShown {
    // Only compared by address with the next file to mark, not followed.
    const CSourceFile* pFile = nullptr;
    int nLine = -1;
    uint32_t nMarker = 0;
} g_programCounterShown;

void ReportCannotCreate() {
    VeltraMessageBox("Failed to create empty document.", MB_OK | MB_ICONERROR);
}
} // namespace

CVeltraDocTemplate::CVeltraDocTemplate(wxDocManager* pManager, int nIndex, const wxString& descr,
                                       const wxString& filter, const wxString& ext, wxClassInfo* pDocClass,
                                       wxClassInfo* pViewClass, long flags)
    : wxDocTemplate(pManager, descr, filter, "", ext, "SourceCode", "SourceCode", pDocClass, pViewClass,
                    flags),
      m_nIndex(nIndex) {}

std::string CVeltraDocTemplate::GetDefaultExtensionWithDot() const {
    std::string strExtension = GetDefaultExtension().utf8_string();
    return strExtension.empty() ? std::string() : "." + strExtension;
}

std::vector<CShellDocument*> CVeltraDocTemplate::GetOpenDocuments() const {
    std::vector<CShellDocument*> documents;
    for (CShellDocument* pDocument : GetAllShellDocuments())
        if (pDocument->GetDocumentTemplate() == this)
            documents.push_back(pDocument);
    return documents;
}

// The file to adopt cannot be passed through the framework's CreateDocument, so it is left with
// CSourceFileDocument just before the call. It is reset to null right after, whatever the outcome,
// so that a later document cannot take up a file meant for this one. A null pAdopt makes an
// ordinary document.
CShellDocument* CVeltraDocTemplate::MakeDocument(const std::string& strPath, CSourceFile* pAdopt) {
    CSourceFileDocument::AdoptNext(pAdopt);
    wxDocument* pDocument = CreateDocument(wxString::FromUTF8(strPath), wxDOC_SILENT);
    CSourceFileDocument::AdoptNext(nullptr);
    // The cast also covers a null result of CreateDocument, so both failures take the same way
    // out.
    auto* pShell = dynamic_cast<CShellDocument*>(pDocument);
    if (!pShell) {
        if (pAdopt)
            KeepLoadedSourceFile(pAdopt); // back to the compiler, not lost
        ReportCannotCreate();
        return nullptr;
    }
    return pShell;
}

// An empty path makes a new untitled document. With bMakeVisible false the document is found or
// made, but its tab is not brought forward.
CShellDocument* CVeltraDocTemplate::OpenDocumentFile(const std::string& strPathIn, bool bMakeVisible) {
    std::string strPath = NormalizeDocumentPath(strPathIn);
    // Only this template's documents are searched; the same path open under another template does
    // not count here.
    for (CShellDocument* pOpen : GetOpenDocuments())
        if (IsSameDocumentPath(pOpen->GetPath(), strPath)) {
            if (bMakeVisible)
                ActivateDocument(pOpen);
            return pOpen;
        }
    // A file the compiler loaded (an include) gets a window without being read again.
    if (m_nIndex == tplSourceFile)
        if (CSourceFile* pLoaded = ReleaseLoadedSourceFile(strPath)) {
            // ReleaseLoadedSourceFile has taken the file from the compiler, so from here it must
            // end up in a document. MakeDocument gives it back if no document can be made.
            CShellDocument* pShell = MakeDocument(strPath, pLoaded);
            if (!pShell)
                return nullptr;
            pShell->SetFilename(wxString::FromUTF8(pLoaded->GetPathName()), true);
            // Without this the framework would take the document for one never saved, and Save
            // would ask for a file name although the path is known.
            pShell->SetDocumentSaved(true);
            pShell->RefreshTitle();
            if (bMakeVisible)
                ActivateDocument(pShell);
            return pShell;
        }
    CShellDocument* pShell = MakeDocument(strPath, nullptr);
    if (!pShell)
        return nullptr;
    bool bOk =
        strPath.empty() ? pShell->OnNewDocument() : pShell->OnOpenDocument(wxString::FromUTF8(strPath));
    if (!bOk) {
        pShell->DeleteAllViews(); // the last view takes the document with it
        return nullptr;
    }
    if (bMakeVisible)
        ActivateDocument(pShell);
    return pShell;
}

CShellDocument* CVeltraDocTemplate::OpenNewDocument() {
    return OpenDocumentFile("", true);
}

// A save that fails or is cancelled (an untitled document) answers false, so the frame stays open
// rather than closing over edits that were not saved.
bool CVeltraDocTemplate::SaveAllModifiedSilently() {
    // A failed save does not end the loop: the remaining documents are still saved, and the
    // failure is only remembered for the answer.
    bool bAllSaved = true;
    for (CShellDocument* pDocument : GetOpenDocuments())
        if (pDocument->IsModified() && !pDocument->Save())
            bAllSaved = false;
    return bAllSaved;
}

void RegisterDocTemplates(wxDocManager* pManager, CVeltraDocTemplate* apTemplates[kDocTemplateCount]) {
    struct Row {
        const char* pszDescription;
        const char* pszFilter;
        const char* pszExtension;
        wxClassInfo* pDocument;
        wxClassInfo* pView;
        long nFlags;
    };
    // The rows must stand in the order of EDocTemplateIndex, because the row number becomes the
    // template's index. Swapping the rows of Find In Files and Source Files, for example, would
    // make ClosesAlways and the adoption of loaded files act on the wrong template.
    const Row rows[kDocTemplateCount] = {
        {"Source Files", "*.c;*.h", "c", CLASSINFO(CSourceFileDocument), CLASSINFO(CVeltraViewSourceFile),
         wxTEMPLATE_VISIBLE},
        {"Pictures", "*.png", "png", CLASSINFO(CDocumentPicture), CLASSINFO(CPictureDocView),
         wxTEMPLATE_INVISIBLE},
        {"Web Pages", "*.htm;*.html", "htm", CLASSINFO(CDocumentWebPage), CLASSINFO(CWebPageView),
         wxTEMPLATE_INVISIBLE},
        {"Source Listing", "", "", CLASSINFO(CSourceListingDocument), CLASSINFO(CVeltraViewListing),
         wxTEMPLATE_INVISIBLE},
        {"Assembly Listing", "", "", CLASSINFO(CAssemblyListingDocument), CLASSINFO(CVeltraViewAssembler),
         wxTEMPLATE_INVISIBLE},
        {"Find In Files", "", "", CLASSINFO(CSourceReferencesDocument), CLASSINFO(CVeltraView),
         wxTEMPLATE_INVISIBLE},
        {"Error List", "", "", CLASSINFO(CSourceReferencesDocument), CLASSINFO(CVeltraView),
         wxTEMPLATE_INVISIBLE},
        {"Information", "", "", CLASSINFO(CInfoTextDocument), CLASSINFO(CVeltraViewTextInfo),
         wxTEMPLATE_INVISIBLE},
    };
    // The wxDocTemplate constructor registers each template with the manager, so no separate call
    // adds them.
    for (int i = 0; i < kDocTemplateCount; ++i)
        apTemplates[i] =
            new CVeltraDocTemplate(pManager, i, rows[i].pszDescription, rows[i].pszFilter,
                                   rows[i].pszExtension, rows[i].pDocument, rows[i].pView, rows[i].nFlags);
    g_pSourceFileTemplate = apTemplates[tplSourceFile];
}

// One counter serves all templates and never goes back, so a number is not used again in the same
// run even after its document is closed.
std::string MakeUntitledName(wxDocTemplate* pTemplate) {
    static int s_nUntitled = 0;
    (void)pTemplate;
    return "SourceCode" + std::to_string(++s_nUntitled);
}

// The answer is a list of its own, so opening or closing documents while walking it does not upset
// the loop. It is empty while there is no application object or document manager.
std::vector<CShellDocument*> GetAllShellDocuments() {
    std::vector<CShellDocument*> documents;
    if (!theApp || !theApp->GetDocManager())
        return documents;
    for (wxDocument* pDocument : theApp->GetDocManager()->GetDocumentsVector())
        if (auto* pShell = dynamic_cast<CShellDocument*>(pDocument))
            documents.push_back(pShell);
    return documents;
}

CShellDocument* FindShellDocument(const CVeltraDoc* pText) {
    // Documents without text answer null for their text, so a null argument would otherwise match
    // the first of them.
    if (!pText)
        return nullptr;
    for (CShellDocument* pDocument : GetAllShellDocuments())
        if (pDocument->GetTextDocument() == pText)
            return pDocument;
    return nullptr;
}

// Documents without text, such as pictures, are passed over even when their path matches.
CShellDocument* FindOpenProgramDocument(const std::string& strPath) {
    for (CShellDocument* pDocument : GetAllShellDocuments())
        if (pDocument->GetTextDocument() && IsSameDocumentPath(pDocument->GetPath(), strPath))
            return pDocument;
    return nullptr;
}

CVeltraView* OpenSourceDocumentWindow(const std::string& strPath) {
    CShellDocument* pDocument = FindOpenProgramDocument(strPath);
    if (!pDocument && g_pSourceFileTemplate)
        pDocument = g_pSourceFileTemplate->OpenDocumentFile(strPath, true);
    if (!pDocument)
        return nullptr;
    // Needed for a document that was already open; one opened just above has been activated by
    // OpenDocumentFile.
    ActivateDocument(pDocument);
    return GetFirstVeltraView(pDocument);
}

CVeltraView* OpenSourceFileByIndex(int nFileIndex) {
    CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(nFileIndex);
    return pFile ? OpenSourceDocumentWindow(pFile->GetPathName()) : nullptr;
}

// Markers of the previous position are taken off before the new position is checked, so an invalid
// position, such as file index -1, still clears them.
void ShowSourceLine(const CSourcePosition& position) {
    constexpr uint32_t kCurrentLine = 0x20000000;
    for (CShellDocument* pDocument : GetAllShellDocuments())
        if (CDocumentWithText* pText = pDocument->GetTextDocument()) {
            int nMarked = pText->FindFirstMarkedLine(kCurrentLine);
            if (nMarked >= 0)
                pText->SetLineMarker(kCurrentLine, nMarked, false, false);
        }
    // The same limit as the View menu's source items: every file the menu lists can be shown.
    if (position == g_posLastShown || position.nFileIndex >= kMaxViewMenuSourceFiles ||
        position.nFileIndex < 0)
        return;
    // Recorded before the file is opened, so a position whose file cannot be shown is not tried
    // again at the next call with the same position.
    g_posLastShown = position;
    CVeltraView* pView = OpenSourceFileByIndex(position.nFileIndex);
    if (!pView || !pView->GetTextDocument())
        return;
    pView->GetTextDocument()->SetLineMarker(kCurrentLine, position.nLine, true, true);
    // The caret goes to the line, so the line is in sight and typing starts there; the window's
    // caret goes with it, or the screen keeps showing it where it was.
    if (auto* pText = dynamic_cast<CTextView*>(pView->GetContentWindow())) {
        // The column comes first in the position, so the caret goes to the start of the line.
        pText->Model().GoToPosition({0, position.nLine});
        pText->Model().UpdateCaretPos();
    }
    ActivateViewFrame(pView);
}

// Without this a new run that first stops where the last one ended would be taken for already
// shown, and ShowSourceLine would return before opening the file.
void ForgetLastShownSourceLine() {
    g_posLastShown = g_posNone;
}

namespace {
// The open listings, source listing first.
std::vector<CDocumentWithText*> OpenListings() {
    std::vector<CDocumentWithText*> listings;
    for (int nKind : {1, 0})
        if (CShellDocument* pDocument = FindInfoDocument(nKind))
            if (CDocumentWithText* pText = pDocument->GetTextDocument())
                listings.push_back(pText);
    return listings;
}

// Each round removes the first marked line and searches again, so every marked line is cleared,
// and the loop ends when the search answers a negative number.
void ClearProgramCounterMarkersOf(CDocumentWithText& document) {
    for (uint32_t nMarker : {kStoppedProgramCounterMarker, kRunningProgramCounterMarker})
        for (int n = document.FindFirstMarkedLine(nMarker); n >= 0; n = document.FindFirstMarkedLine(nMarker))
            document.SetLineMarker(nMarker, n, false, false);
}
} // namespace

// Clearing everything also forgets the last place shown, so the next stop counts as new and brings
// its view forward even on the same line. With a kept document the record stays, because
// ShowProgramCounterInSource still has to compare with it.
void ClearProgramCounterMarkers(const CDocumentWithText* pKept) {
    if (!pKept)
        g_programCounterShown = {};
    // The compile's own file list is walked rather than the open windows, so files without a
    // window lose their markers too.
    for (CSourceFile* pFile : TheCompilation().sourceFiles.files)
        if (pFile && pFile != pKept)
            ClearProgramCounterMarkersOf(*pFile);
    for (CDocumentWithText* pListing : OpenListings())
        if (pListing != pKept)
            ClearProgramCounterMarkersOf(*pListing);
}

// Call this after ShowProgramCounterInSource for the same stop: that function clears the markers
// of the listings and would remove the ones set here.
void ShowProgramCounterInListings(uint32_t nInstructionSerial, const CSourcePosition& position,
                                  uint32_t nMarker) {
    for (int nKind : {1, 0}) {
        CVeltraView* pView = GetFirstVeltraView(FindInfoDocument(nKind));
        CDocumentWithText* pListing = pView ? pView->GetTextDocument() : nullptr;
        const int nSourceLine = pListing ? FindLineOfSourcePosition(pListing, position) : -1;
        // A listing that does not contain the source position is skipped before the instruction is
        // looked up at all.
        if (nSourceLine < 0)
            continue;
        // The instruction's own line where the listing lists instructions, else its source line.
        const int nLine = pListing->FindLineByReference(nInstructionSerial);
        pView->ShowProgramCounterLine(nLine >= 0 ? nLine : nSourceLine, nMarker);
    }
}

// Clears the other files first, then marks the line through a view or directly in the file. An
// index without a file returns at once and leaves all markers as they are.
void ShowProgramCounterInSource(int nFileIndex, int nLine, uint32_t nMarker) {
    CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(nFileIndex);
    if (!pFile)
        return;
    ClearProgramCounterMarkers(pFile);
    // Every poll shows the stop again: only a stop somewhere else brings its view forward, so a
    // user who turned to another tab, or closed this one, is left there. A running task's line
    // moves at every poll and is marked only where a view already shows its file.
    const bool bMoved = g_programCounterShown.pFile != pFile || g_programCounterShown.nLine != nLine ||
                        g_programCounterShown.nMarker != nMarker;
    g_programCounterShown = {pFile, nLine, nMarker};
    CVeltraView* pView = nullptr;
    if (bMoved && nMarker == kStoppedProgramCounterMarker)
        pView = OpenSourceFileByIndex(nFileIndex);
    else
        pView = GetFirstVeltraView(FindShellDocument(pFile));
    // The view must show this very CSourceFile object. If there is no view, or it holds another
    // document, the marker is put into the file itself.
    if (pView && pView->GetTextDocument() == pFile)
        pView->ShowProgramCounterLine(nLine, nMarker);
    else
        pFile->SetLineMarker(nMarker, nLine, true, true);
}

// Accepts null, so the result of a search that found nothing can be passed straight in.
wxView* GetFirstView(wxDocument* pDocument) {
    return pDocument ? pDocument->GetFirstView() : nullptr;
}

CVeltraView* GetFirstVeltraView(wxDocument* pDocument) {
    return dynamic_cast<CVeltraView*>(GetFirstView(pDocument));
}

// Picture and web page views can pass the cast to CVeltraView, so they are sorted out by name.
// Commands that work on text then find no active view while such a tab is in front.
// GetFirstVeltraView makes no such exception.
CVeltraView* GetActiveVeltraView() {
    CMainFrame* pFrame = GetMainFrame();
    CChildFrame* pChild = pFrame ? pFrame->GetActiveChild() : nullptr;
    auto* pView = pChild ? dynamic_cast<CVeltraView*>(pChild->GetView()) : nullptr;
    if (!pView || dynamic_cast<CPictureDocView*>(pView) || dynamic_cast<CWebPageView*>(pView))
        return nullptr;
    return pView;
}

CShellDocument* GetActiveVeltraDocument() {
    CVeltraView* pView = GetActiveVeltraView();
    return pView ? pView->GetShellDocument() : nullptr;
}

// Does nothing for a null view or a view whose frame is not a child frame of the main window.
void ActivateViewFrame(wxView* pView) {
    CMainFrame* pFrame = GetMainFrame();
    if (pFrame && pView)
        if (auto* pChild = dynamic_cast<CChildFrame*>(pView->GetFrame()))
            pFrame->ActivateChild(pChild);
}

void ActivateDocument(wxDocument* pDocument) {
    ActivateViewFrame(GetFirstView(pDocument));
}

// Changing the current program also discards the program tree of the last compile. A fresh, empty
// CProgramNode is made even for a null document, so pProgramNode is set after every call. Passing
// the document that is already current replaces the tree as well, so pointers into the old tree
// must not be kept across this call.
void SetCurrentProgramDocument(CShellDocument* pDocument) {
    g_pCurrentProgramDocument = pDocument;
    if (TheCompilation().pProgramNode) {
        // The statements and the kept system nodes go before the program node itself is deleted.
        TheCompilation().pProgramNode->DeleteStatements();
        DeleteKeptSystemNodes();
        delete TheCompilation().pProgramNode;
    }
    TheCompilation().pProgramNode = new CProgramNode();
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->SetProgramNamePane(pDocument ? pDocument->MakeTitle() : std::string());
}

CShellDocument* GetCurrentProgramDocument() {
    return g_pCurrentProgramDocument;
}

// Closing any other document leaves the program, its tree and the last project alone.
void OnProgramDocumentClosed(CShellDocument* pDocument) {
    if (!pDocument || pDocument != g_pCurrentProgramDocument)
        return;
    SetCurrentProgramDocument(nullptr);
    SetLastProject(nullptr);
}

namespace {
// Gives the compiler the CSourceFile objects of open windows. Documents without a source file,
// such as listings, are left out.
class CShellSourceDocumentHost : public ISourceDocumentHost {
  public:
    CSourceFile* FindOpenDocument(const std::string& strPath) override {
        for (CShellDocument* pDocument : GetAllShellDocuments())
            if (CSourceFile* pFile = pDocument->GetSourceFile())
                if (IsSameDocumentPath(pDocument->GetPath(), strPath))
                    return pFile;
        return nullptr;
    }
    // Appends to the caller's list without emptying it first.
    void GetOpenDocuments(std::vector<CSourceFile*>& documents) override {
        for (CShellDocument* pDocument : GetAllShellDocuments())
            if (CSourceFile* pFile = pDocument->GetSourceFile())
                documents.push_back(pFile);
    }
};
} // namespace

void InstallSourceDocumentHost() {
    // Static because only its address is handed over: a local object would be gone when this
    // function returns.
    static CShellSourceDocumentHost host;
    SetSourceDocumentHost(&host);
}
