/*
 * Ties the wxWidgets document/view framework to the program's own text documents. A window
 * document gets its text when it is created, registers itself as a view of it, and passes new,
 * open and save requests on to it. The modified state is read from the text, while path and title
 * are kept here and refreshed whenever either may have changed. Program sources differ in
 * lifetime: their text can be handed in from outside and can outlive the window. Pictures and web
 * pages only record a path.
 */
#include "app/wx/shell_documents.h"

#include "app/source_dialog_folder.h"

#include "app/text_documents.h"
#include "app/wx/doc_templates.h"
#include "compiler/frontend/source_file.h"
#include "core/file_locations.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"

#include <cstdio>
#include <wx/utils.h>

// wxWidgets creates these classes through their run-time class information with the default
// constructor, so no text document can be passed in as an argument. The second name must be the
// direct base, since run-time type checks follow it.
wxIMPLEMENT_DYNAMIC_CLASS(CShellDocument, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CSourceFileDocument, CShellDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CInfoTextDocument, CShellDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CSourceListingDocument, CShellDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CAssemblyListingDocument, CShellDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CSourceReferencesDocument, CShellDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CDocumentNull, CShellDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CDocumentPicture, CDocumentNull);
wxIMPLEMENT_DYNAMIC_CLASS(CDocumentWebPage, CDocumentNull);

// One-shot hand-over: a source placed here is taken by the next program document that makes its
// text, which also clears the pointer.
CSourceFile* CSourceFileDocument::s_pAdoptNext = nullptr;

CShellDocument::CShellDocument() = default;

CShellDocument::~CShellDocument() {
    // Runs before the members are destroyed, so an owned text still exists here. The pointer is
    // already null when the derived source destructor has detached itself.
    if (m_pText)
        m_pText->RemoveView(this);
}

// With bOwned false the text's lifetime stays the caller's concern; only the view registration is
// made here.
void CShellDocument::AttachText(CVeltraDoc* pText, bool bOwned) {
    m_pText = pText;
    if (bOwned)
        m_pOwned.reset(pText);
    if (m_pText)
        m_pText->AddView(this);
}

std::string CShellDocument::GetPath() const {
    return NormalizeDocumentPath(GetFilename().utf8_string());
}

void CShellDocument::SetPath(const std::string& strPath) {
    std::string strNormal = NormalizeDocumentPath(strPath);
    SetFilename(wxString::FromUTF8(strNormal), true);
    // The text gets the same normalized path, so both documents agree on the file.
    if (m_pText)
        m_pText->SetPathName(strNormal, false);
    RefreshTitle();
}

std::string CShellDocument::MakeTitle() const {
    std::string strPath = GetPath();
    return strPath.empty() ? m_strUntitled : PathFileName(strPath);
}

void CShellDocument::RefreshTitle() {
    SetTitle(wxString::FromUTF8(MakeTitle()));
    UpdateAllViews(nullptr, nullptr);
    // Each view is told separately so that its frame takes over the new title.
    for (wxList::compatibility_iterator node = GetViews().GetFirst(); node; node = node->GetNext())
        static_cast<wxView*>(node->GetData())->OnChangeFilename();
}

std::string CShellDocument::GetDefaultExtension() const {
    auto* pTemplate = dynamic_cast<CVeltraDocTemplate*>(GetDocumentTemplate());
    return pTemplate ? pTemplate->GetDefaultExtensionWithDot() : std::string();
}

bool CShellDocument::OnCreate(const wxString& path, long flags) {
    // The text must exist before the base call, because that call creates the view.
    if (!m_pText)
        MakeTextDocument();
    return wxDocument::OnCreate(path, flags);
}

bool CShellDocument::OnNewDocument() {
    if (m_pText)
        m_pText->ResetContents();
    SetDocumentSaved(false);
    // Must be set before RefreshTitle, since the title falls back on this name while there is no
    // path.
    m_strUntitled = MakeUntitledName(GetDocumentTemplate());
    Modify(false);
    RefreshTitle();
    return true;
}

bool CShellDocument::OnOpenDocument(const wxString& filename) {
    std::string strPath = NormalizeDocumentPath(filename.utf8_string());
    // A failed read returns before the name is changed, so the document keeps its former path and
    // title. Without a text, only the path is recorded.
    if (m_pText && !m_pText->OnOpenDocument(strPath))
        return false;
    SetFilename(wxString::FromUTF8(strPath), true);
    SetDocumentSaved(true);
    RefreshTitle();
    return true;
}

bool CShellDocument::OnSaveDocument(const wxString& filename) {
    if (!CanSave() || !m_pText)
        return false;
    return m_pText->OnSaveDocument(NormalizeDocumentPath(filename.utf8_string()));
}

// The text document is closed by its owner when the window document goes (the compiler may keep
// a source); until then nothing of it is thrown away, and nothing asks again.
bool CShellDocument::OnCloseDocument() {
    NotifyClosing();
    // IsModified tests this flag and answers false from here on, even if the text still holds
    // changes.
    m_bClosing = true;
    return true;
}

bool CShellDocument::IsModified() const {
    return !m_bClosing && CanSave() && m_pText && m_pText->IsModified();
}

void CShellDocument::Modify(bool bModified) {
    // The flag is passed on only when it differs, so repeating the same state does not reach the
    // text.
    if (m_pText && CanSave() && m_pText->IsModified() != bModified)
        m_pText->SetModifiedFlag(bModified);
}

// True means the caller may go on. Yes counts only if the save succeeds, so cancelling the Save As
// dialog also keeps the document open.
bool CShellDocument::OnSaveModified() {
    if (!IsModified())
        return true;
    char szQuestion[1024];
    std::snprintf(szQuestion, sizeof szQuestion, "Save changes to %s?",
                  MakeDefaultSaveName(MakeTitle(), "").c_str());
    switch (VeltraMessageBox(szQuestion, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        return Save();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CShellDocument::Save() {
    if (!CanSave())
        return false;
    // A shipped sample stays as shipped: the changed program becomes the user's own file.
    if (IsShippedSampleProgram(GetPath()))
        return DoSave("", true);
    // An untitled document has an empty path here, which makes DoSave ask for a name.
    return DoSave(GetPath(), true);
}

bool CShellDocument::SaveAs() {
    return CanSave() && DoSave("", true);
}

// The save is atomic (the text document writes a temporary file and renames it), so a failed save
// leaves the old file as it was and no half-written file is left to delete.
bool CShellDocument::DoSave(const std::string& strPathIn, bool bReplace) {
    // An empty path asks for one. The result is false when saving is not allowed, the dialog is
    // cancelled, the target is open elsewhere or the write fails.
    if (!CanSave() || !m_pText)
        return false;
    std::string strPath = NormalizeDocumentPath(strPathIn);
    if (strPath.empty()) {
        std::string strCurrent = GetPath();
        platform::ModalRequest request;
        request.eKind = platform::EModalKind::FileSave;
        request.strCaption = "Save As";
        request.strFileName = strCurrent.empty() ? MakeDefaultSaveName(MakeTitle(), GetDefaultExtension())
                                                 : PathFileName(strCurrent);
        // A shipped sample offers the source dialog folder instead of its own, though its file
        // name is still suggested.
        request.strFolder = strCurrent.empty() || IsShippedSampleProgram(strCurrent)
                                ? SourceDialogFolder()
                                : PathDriveDir(strCurrent);
        request.strFilter = "Source Files (*.c)|*.c|Header Files (*.h)|*.h|All Files (*.*)|*.*";
        platform::ModalAnswer answer = platform::AskModal(request);
        if (answer.nResult != IDOK || answer.strPath.empty())
            return false;
        strPath = NormalizeDocumentPath(answer.strPath);
        // Two windows on one file would overwrite each other's text: the other one is closed first.
        CShellDocument* pOther = FindOpenProgramDocument(strPath);
        // Choosing the document's own present name is allowed.
        if (pOther && pOther != this) {
            VeltraMessageBox("'" + strPath +
                                 "' is open in another window.\nClose that window first, or save under "
                                 "another name.",
                             MB_ICONEXCLAMATION | MB_OK);
            return false;
        }
    }
    // A newer file on disk is never overwritten unasked; a reload leaves nothing to save.
    CSourceFile* pSource = GetSourceFile();
    // Only a save onto the document's own path is checked, including when that name was picked in
    // the dialog. The result is then true although nothing was written.
    if (pSource && strPath == GetPath() && pSource->CheckNewerOnDisk()) {
        RefreshTitle();
        return true;
    }
    wxBusyCursor wait;
    if (!m_pText->OnSaveDocument(strPath))
        return false;
    // Reached only after a successful write. With bReplace false, this document's name and the
    // recent file list stay as they were.
    if (bReplace) {
        SetPath(strPath);
        SetDocumentSaved(true);
        ShellServices().AddToRecentFileList(strPath);
    }
    RememberSourceDialogFolder(strPath);
    RefreshTitle();
    return true;
}

void CShellDocument::CheckFileOnDisk() {
    // The question's own window takes and gives back the focus: that activation asks nothing.
    static bool s_bChecking = false;
    CSourceFile* pSource = GetSourceFile();
    if (s_bChecking || !pSource)
        return;
    s_bChecking = true;
    if (pSource->CheckNewerOnDisk())
        RefreshTitle();
    s_bChecking = false;
}

void CShellDocument::OnDocumentChanged(CTextChangeHint*, uint32_t nFlags, int) {
    // Other text changes leave the title alone.
    if (nFlags & hintModifiedChanged)
        RefreshTitle();
}

// ---- Program sources ----

CSourceFileDocument::~CSourceFileDocument() {
    OnProgramDocumentClosed(this);
    if (!m_pSource)
        return;
    m_pSource->RemoveView(this);
    // Keeps the base destructor from using the source again, which may be deleted by then.
    m_pText = nullptr;
    // A true answer leaves deletion to this window; on false the source lives on without it.
    if (m_pSource->OnCloseDocument())
        delete m_pSource;
}

CVeltraDoc* CSourceFileDocument::MakeTextDocument() {
    m_pSource = s_pAdoptNext ? s_pAdoptNext : new CSourceFile();
    s_pAdoptNext = nullptr;
    // Not owned, because the destructor asks the source itself whether it may be deleted.
    AttachText(m_pSource, false);
    return m_pSource;
}

std::string CSourceFileDocument::MakeTitle() const {
    // The title depends on the modified state, so it has to be rebuilt when that changes, not only
    // on a rename.
    return MakeSourceTitle(GetPath(), m_strUntitled, m_pSource && m_pSource->IsModified());
}

bool CSourceFileDocument::OnNewDocument() {
    if (!CShellDocument::OnNewDocument())
        return false;
    // Relies on OnCreate having made the source already.
    m_pSource->nKind = sfMain;
    return true;
}

bool CSourceFileDocument::OnOpenDocument(const wxString& filename) {
    wxBusyCursor wait;
    if (!CShellDocument::OnOpenDocument(filename))
        return false;
    std::string strPath = GetPath();
    // Only a main source outside the system headers becomes the last project, so opening an
    // include file does not replace it.
    if (m_pSource->nKind == sfMain && !IsSystemIncludeHeaderPath(strPath))
        SetLastProject(strPath.c_str());
    return true;
}

// ---- Information texts ----

CVeltraDoc* CInfoTextDocument::MakeTextDocument() {
    return MakeOwnedText<CVeltraDocTextInfo>();
}
CVeltraDoc* CSourceListingDocument::MakeTextDocument() {
    return MakeOwnedText<CVeltraDocSourceListing>();
}
CVeltraDoc* CAssemblyListingDocument::MakeTextDocument() {
    return MakeOwnedText<CVeltraDocAssemblyListing>();
}
CVeltraDoc* CSourceReferencesDocument::MakeTextDocument() {
    return MakeOwnedText<CVeltraDocSourceReferences>();
}

// A picture or page is shown from its path by the view; there is nothing to read here.
bool CDocumentNull::OnOpenDocument(const wxString& filename) {
    // The name is stored as given and the file is not looked for, so a missing one still opens
    // successfully here.
    SetFilename(filename, true);
    SetDocumentSaved(true);
    RefreshTitle();
    return true;
}
