/*
 * Ties text, picture and web page windows to the frame's tabs and commands. A view makes a child
 * frame in the notebook, fills it through the virtual CreateContent and then has the main frame
 * add it as a page; view and child frame hold pointers to each other that their destructors take
 * care of. Commands come in through OnCommand and OnUpdateCommand, where CommandEnabling settles
 * some ids and the editor's own ids are passed to the content window as wx events. Code views add
 * breakpoint clicks, program counter markers and margin text on top of this.
 */
#include "app/wx/shell_views.h"

#include "app/command_ids.h"
#include "app/text_documents.h"
#include "app/wx/debugger_context_menu.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/text_window_factory.h"
#include "app/wx/veltra_app.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "debugger/breakpoints.h"
#include "editor/text_view_model.h"
#include "editor/wx/text_view.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_filter.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

// Each macro names the class's direct base, which wx's run-time class information follows, and
// needs a default constructor to create the object from that information.
wxIMPLEMENT_DYNAMIC_CLASS(CVeltraView, wxView);
wxIMPLEMENT_DYNAMIC_CLASS(CVeltraCodeView, CVeltraView);
wxIMPLEMENT_DYNAMIC_CLASS(CVeltraViewSourceFile, CVeltraCodeView);
wxIMPLEMENT_DYNAMIC_CLASS(CVeltraViewListing, CVeltraCodeView);
wxIMPLEMENT_DYNAMIC_CLASS(CVeltraViewAssembler, CVeltraCodeView);
wxIMPLEMENT_DYNAMIC_CLASS(CVeltraViewTextInfo, CVeltraView);
wxIMPLEMENT_DYNAMIC_CLASS(CPictureDocView, CVeltraView);
wxIMPLEMENT_DYNAMIC_CLASS(CWebPageView, CVeltraView);

// ---- Child frame ----

CChildFrame::CChildFrame(wxWindow* pParent, wxDocument* pDocument, wxView* pView)
    : wxPanel(pParent, wxID_ANY), wxDocChildFrameAnyBase(pDocument, pView, this) {
    SetSizer(new wxBoxSizer(wxVERTICAL));
    // Focus on a control inside the tab makes its view the active one. Skipping the event lets the
    // parent windows see it too.
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        if (auto* pVeltraView = dynamic_cast<CVeltraView*>(m_childView))
            pVeltraView->Activate(true);
        event.Skip();
    });
}

// The view's pointer is cleared first, so that a view outliving this panel does not reach into it
// from its destructor.
CChildFrame::~CChildFrame() {
    if (auto* pView = dynamic_cast<CVeltraView*>(m_childView))
        pView->m_pChild = nullptr;
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->RemoveDocumentPage(this);
}

void CChildFrame::SetContent(wxWindow* pContent) {
    m_pContent = pContent;
    GetSizer()->Add(pContent, 1, wxEXPAND);
    Layout();
}

// The content is deleted at once, not through a delayed Destroy, because a text window is built on
// a reference to the view and the view's destructor calls this. The member is cleared before the
// deletion, so GetContent gives null meanwhile and a second call does nothing.
void CChildFrame::DestroyContent() {
    if (!m_pContent)
        return;
    wxWindow* pContent = m_pContent;
    m_pContent = nullptr;
    GetSizer()->Detach(pContent);
    delete pContent;
}

// With bForce the close event cannot be vetoed. A refusal leaves the tab as it was; when CloseView
// agrees it has already deleted the view, and only the panel is left to destroy.
bool CChildFrame::CloseChild(bool bForce) {
    wxCloseEvent event(wxEVT_CLOSE_WINDOW, GetId());
    event.SetEventObject(this);
    event.SetCanVeto(!bForce);
    if (!CloseView(event))
        return false;
    Destroy();
    return true;
}

// Events of the tab go to the view and document before the window's own handlers.
bool CChildFrame::TryBefore(wxEvent& event) {
    return TryProcessEvent(event) || wxPanel::TryBefore(event);
}

// ---- CVeltraView ----

CVeltraView::~CVeltraView() {
    // Null when the child frame went first or OnCreate failed, and then there is no content to
    // remove.
    if (m_pChild)
        m_pChild->DestroyContent();
}

bool CVeltraView::OnCreate(wxDocument* pDocument, long) {
    CMainFrame* pFrame = GetMainFrame();
    if (!pFrame)
        return false;
    auto* pChild = new CChildFrame(pFrame->GetNotebook(), pDocument, this);
    wxWindow* pContent = CreateContent(pChild);
    if (!pContent) {
        // The child frame attached itself to the view in its constructor. The link is undone
        // before Destroy, so the view keeps no pointer to a window that is going away.
        SetDocChildFrame(nullptr);
        pChild->Destroy();
        return false;
    }
    // Content and frame are set before the page is added, so GetContentWindow already works should
    // adding the page activate the view.
    pChild->SetContent(pContent);
    SetFrame(pChild);
    m_pChild = pChild;
    auto* pShell = GetShellDocument();
    pFrame->AddDocumentPage(pChild, pShell ? pShell->MakeTitle() : std::string(),
                            pShell ? pShell->GetPath() : std::string());
    return true;
}

wxWindow* CVeltraView::CreateContent(wxWindow* pParent) {
    return CreateTextWindow(pParent, *this);
}

// Both arguments are ignored: whatever changed, the whole content is repainted.
void CVeltraView::OnUpdate(wxView*, wxObject*) {
    if (wxWindow* pContent = GetContentWindow())
        pContent->Refresh();
}

void CVeltraView::OnChangeFilename() {
    CMainFrame* pFrame = GetMainFrame();
    CShellDocument* pShell = GetShellDocument();
    // Before OnCreate has set the frame there is no tab to update; OnCreate passes the first title
    // and path itself.
    if (pFrame && pShell && GetChildFrame())
        pFrame->UpdateDocumentPage(GetChildFrame(), pShell->MakeTitle(), pShell->GetPath());
}

// Only activation matters. The posted check captures the frame and not this view, so it does not
// depend on the view still existing when it runs.
void CVeltraView::OnActivateView(bool bActivate, wxView*, wxView*) {
    if (!bActivate)
        return;
    OnViewFocused();
    // After the activation is done: the question is a window of its own.
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->CallAfter([pFrame] { pFrame->CheckActiveDocumentOnDisk(); });
}

CShellDocument* CVeltraView::GetShellDocument() const {
    return dynamic_cast<CShellDocument*>(GetDocument());
}

CDocumentWithText* CVeltraView::GetTextDocument() const {
    CShellDocument* pShell = GetShellDocument();
    return pShell ? pShell->GetTextDocument() : nullptr;
}

// Null until OnCreate has called SetFrame, and so is GetContentWindow, which is built on it.
CChildFrame* CVeltraView::GetChildFrame() const {
    return dynamic_cast<CChildFrame*>(GetFrame());
}

wxWindow* CVeltraView::GetContentWindow() const {
    CChildFrame* pChild = GetChildFrame();
    return pChild ? pChild->GetContent() : nullptr;
}

bool CVeltraView::IsDocumentModified() const {
    CDocumentWithText* pText = GetTextDocument();
    return pText && pText->IsModified();
}

// False means the line has no margin text; the output arguments are left untouched.
bool CVeltraView::GetMarginText(int, std::string&, uint32_t&) const {
    return false;
}

void CVeltraView::OnCaretMoved(int nLine, int nColumn) {
    CMainFrame* pFrame = GetMainFrame();
    if (!pFrame)
        return;
    CDocumentWithText* pText = GetTextDocument();
    pFrame->SetStatusPane(ID_INDICATOR_READ_ONLY, pText && pText->bReadOnly ? "R/O" : "R/W");
    char szPosition[48];
    std::snprintf(szPosition, sizeof szPosition, "Ln %d, Col %d", nLine + 1, nColumn + 1);
    pFrame->SetStatusPane(ID_INDICATOR_POSITION, szPosition);
}

void CVeltraView::OnViewFocused() {
    if (theApp)
        theApp->RefreshDynamicMenus(true);
}

namespace {
// Command enabling by the views: 1 enabled, 0 disabled, -1 the framework's (enabled while the
// document can save). Columns: CVeltraView, source view, listing, assembly, information view.
struct EnablingRow {
    int nID;
    int8_t anEnabled[5];
};
const EnablingRow kCommandEnabling[] = {
    {ID_FILE_SAVE, {-1, 1, 0, 0, 0}}, {ID_FILE_SAVE_AS, {-1, 1, 0, 0, 0}},
    {32900, {0, 1, 1, 1, 0}}, // Insert/Remove Breakpoint
    {32918, {0, 0, 1, 1, 0}}, // Go to Source File
    {32906, {0, 1, 0, 1, 0}}, // Go to Listing
    {32902, {0, 1, 1, 0, 0}}, // Go to Disassembly
};
} // namespace

// The view's EnablingColumn picks the column and must lie in 0 to 4. For 32906 a listing view
// reads column 2 and gets 0. Ids without a row give -1.
int CVeltraView::CommandEnabling(int nID) const {
    for (const EnablingRow& row : kCommandEnabling)
        if (row.nID == nID)
            return row.anEnabled[EnablingColumn()];
    return -1;
}

namespace {
// The ids the editor's windows handle themselves (caret moves, editing, bookmarks, panes).
bool IsTextWindowCommand(int nID) {
    // A command the frame has in its own table stays with the frame, even when its id falls into
    // the ranges below.
    if (GetMainFrame() && GetMainFrame()->GetFrameCommands().HasCommand(nID))
        return false;
    return (nID >= 32800 && nID <= 33300) || (nID >= 57600 && nID <= 57700) || nID == ID_FIND_IN_ALL_FILES;
}
} // namespace

bool CVeltraView::ForwardCommand(int nID) {
    wxWindow* pContent = GetContentWindow();
    if (!pContent || !IsTextWindowCommand(nID))
        return false;
    wxCommandEvent event(wxEVT_MENU, nID);
    event.SetEventObject(pContent);
    event.StopPropagation(); // the frame routed it here: it must not come back
    // Sent to the window's event handler, so that handlers pushed onto the window take part. False
    // lets the caller look elsewhere.
    return pContent->GetEventHandler()->ProcessEvent(event);
}

bool CVeltraView::ForwardUpdate(CCmdUI& cmdUI) {
    wxWindow* pContent = GetContentWindow();
    if (!pContent || !IsTextWindowCommand(cmdUI.nID))
        return false;
    wxUpdateUIEvent event(cmdUI.nID);
    event.SetEventObject(pContent);
    event.StopPropagation();
    // A handler may set the enabled state and still skip the event, so an unprocessed event counts
    // when that state was set.
    if (!pContent->GetEventHandler()->ProcessEvent(event) && !event.GetSetEnabled())
        return false;
    if (event.GetSetEnabled())
        cmdUI.Enable(event.GetEnabled());
    if (event.GetSetChecked())
        cmdUI.SetCheck(event.GetChecked());
    if (event.GetSetText())
        cmdUI.SetText(event.GetText().utf8_string());
    // Only parts a handler has set are copied, and the update counts as handled only when there
    // was at least one. An event processed without setting anything leaves the command to others.
    return event.GetSetEnabled() || event.GetSetChecked() || event.GetSetText();
}

bool CVeltraView::OnCommand(int nID) {
    CShellDocument* pShell = GetShellDocument();
    if (!pShell)
        return false;
    switch (nID) {
    case ID_FILE_SAVE:
        // Both 1 and -1 let the save go ahead. With 0 nothing is saved, yet the command still
        // counts as handled and goes no further.
        if (CommandEnabling(nID) != 0)
            pShell->Save();
        return true;
    case ID_FILE_SAVE_AS:
        if (CommandEnabling(nID) != 0)
            pShell->SaveAs();
        return true;
    default:
        return ForwardCommand(nID);
    }
}

bool CVeltraView::OnUpdateCommand(CCmdUI& cmdUI) {
    int nEnabled = CommandEnabling(cmdUI.nID);
    // Here -1 means enabled for Save and Save As, while other ids with -1 take their state from
    // the content window.
    if (nEnabled < 0 && (cmdUI.nID == ID_FILE_SAVE || cmdUI.nID == ID_FILE_SAVE_AS))
        nEnabled = 1;
    if (nEnabled < 0)
        return ForwardUpdate(cmdUI);
    cmdUI.Enable(nEnabled != 0);
    return true;
}

// ---- Code views ----

bool CVeltraCodeView::GetMarginText(int nLine, std::string& strText, uint32_t& nColour) const {
    CDocumentWithText* pText = GetTextDocument();
    CTextLine* pLine = pText ? pText->GetLine(nLine) : nullptr;
    // A reference id of 0 marks a line that belongs to no source position. Otherwise the id leads
    // to a file index and line, from which the text and its colour are made.
    if (!pLine || pLine->nLineRefId == 0)
        return false;
    CSourcePosition position;
    if (!GetPositionOfSerial(pLine->nLineRefId, position))
        return false;
    FormatPositionText(position.nFileIndex, position.nLine, strText, nColour);
    // An empty text counts as no margin text, although the output arguments may have been written
    // by then.
    return !strText.empty();
}

// A negative line takes the marker away; a line past the end changes nothing, so an earlier marker
// stays. The marker is kept in the document and is set even when the view has no text window.
void CVeltraCodeView::ShowProgramCounterLine(int nLine, uint32_t nMarker) {
    CDocumentWithText* pText = GetTextDocument();
    if (!pText || nLine >= pText->GetLineCount())
        return;
    // One program-counter marker on one line at most: the other kind gives way to it.
    if (nLine >= 0) {
        const uint32_t nOther = nMarker == kStoppedProgramCounterMarker ? kRunningProgramCounterMarker
                                                                        : kStoppedProgramCounterMarker;
        // Clearing the first line found is enough as long as no more than one line carries this
        // marker.
        if (const int nCarrier = pText->FindFirstMarkedLine(nOther); nCarrier >= 0)
            pText->SetLineMarker(nOther, nCarrier, false, false);
        pText->SetLineMarker(nMarker, nLine, true, true);
    } else if (const int nCarrier = pText->FindFirstMarkedLine(nMarker); nCarrier >= 0) {
        pText->SetLineMarker(nMarker, nCarrier, false, false);
    }
    auto* pWindow = dynamic_cast<CTextView*>(GetContentWindow());
    // Taking a marker away does not scroll.
    if (!pWindow || nLine < 0)
        return;
    // A line near an edge of the rows in view, or past them, is brought to the middle.
    TextViewModel& model = pWindow->Model();
    const int nTop = model.GetTopLine(), nRows = model.GetVisibleLineCount();
    if (nLine <= nTop + 1 || nLine >= nTop + nRows - 1)
        model.ScrollToLine(std::max(nLine - (nRows + 1) / 2, 0), true, true);
}

int CVeltraViewSourceFile::GetMarginWidth() const {
    // Read from the settings at each call, so the view keeps no copy that could go stale.
    return theSettings.SourceLineNumbersInMargin ? 6 : 0;
}

wxWindow* CVeltraCodeView::CreateContent(wxWindow* pParent) {
    wxWindow* pContent = CVeltraView::CreateContent(pParent);
    auto* pText = dynamic_cast<CTextView*>(pContent);
    if (!pContent)
        return pContent;
    // The context menu is bound for whatever window was made; the breakpoint clicks below need a
    // text window and its model.
    pContent->Bind(wxEVT_CONTEXT_MENU, [this, pContent](wxContextMenuEvent& event) {
        ShowProgramViewContextMenu(*this, pContent, event.GetPosition());
    });
    if (!pText)
        return pContent;
    // A click in the breakpoint column (pressed and released there on one line) toggles the
    // line's breakpoint once the text window has selected the line.
    pContent->Bind(wxEVT_LEFT_DOWN, [this, pText](wxMouseEvent& event) {
        // Skipping lets the text window handle the click as well, which places the caret and the
        // selection.
        event.Skip();
        m_bPressInGap = pText->Model().IsInGapColumn(event.GetX());
        m_nPressLine = pText->Model().PointToPosition(event.GetX(), event.GetY(), false).nLine;
    });
    pContent->Bind(wxEVT_LEFT_UP, [this, pText](wxMouseEvent& event) {
        event.Skip();
        const bool bPressInGap = m_bPressInGap;
        // The press is used up by the first release, so a release whose press went to another
        // window cannot count as a click here.
        m_bPressInGap = false;
        TextViewModel& model = pText->Model();
        const int nLine = model.PointToPosition(event.GetX(), event.GetY(), false).nLine;
        if (!bPressInGap || !model.IsInGapColumn(event.GetX()) || nLine != m_nPressLine)
            return;
        // The text window handles the skipped release only after this handler returns, so the
        // selection is read in a posted call.
        pText->CallAfter([this, pText, nLine] {
            TextPosition start, end;
            pText->Model().GetSelection(start, end);
            if (start.nLine <= nLine && (nLine < end.nLine || (nLine == end.nLine && start != end)))
                ToggleBreakpointOfViewLine(*this, nLine);
        });
    });
    return pContent;
}

bool CVeltraCodeView::OnCommand(int nID) {
    // The command works on the caret's line, unlike the click, which uses the line under the
    // pointer. It counts as handled even without a text window.
    if (nID != 32900)
        return CVeltraView::OnCommand(nID);
    if (auto* pText = dynamic_cast<CTextView*>(GetContentWindow()))
        ToggleBreakpointOfViewLine(*this, pText->Model().GetCaret().nLine);
    return true;
}

// Replaces the code view's source positions with plain line numbers. Index 41 gives "   42", and
// rows outside the text show dots, so there is text for every row.
bool CVeltraViewSourceFile::GetMarginText(int nLine, std::string& strText, uint32_t& nColour) const {
    CDocumentWithText* pText = GetTextDocument();
    char szText[32];
    if (pText && nLine >= 0 && nLine < pText->GetLineCount())
        std::snprintf(szText, sizeof szText, "%5d", nLine + 1);
    else
        std::snprintf(szText, sizeof szText, ".....");
    strText = szText;
    nColour = kLineNumberColour;
    return true;
}

// ---- Information views ----

int CVeltraViewTextInfo::GetInfoKind() const {
    auto* pInfo = dynamic_cast<CVeltraDocTextInfo*>(GetTextDocument());
    return pInfo ? pInfo->nInfoKind : kNoInfoKind;
}

int CVeltraViewTextInfo::GetTextGap() const {
    int nKind = GetInfoKind();
    // Kinds 0 and 1 get the wide gap; other kinds, and a view whose document is no information
    // text, get 1.
    return nKind == 0 || nKind == 1 ? 20 : 1;
}

int CVeltraViewTextInfo::GetMarginWidth() const {
    int nKind = GetInfoKind();
    // The same kinds, 0 to 2, must pass the test in GetMarginText, or a margin would stay blank or
    // its text would have no room.
    return nKind >= 0 && nKind <= 2 ? 6 : 0;
}

bool CVeltraViewTextInfo::GetMarginText(int nLine, std::string& strText, uint32_t&) const {
    int nKind = GetInfoKind();
    if (nKind < 0 || nKind > 2)
        return false;
    char szText[32];
    // Index 0 gives "     1". The line is not checked against the length of the text, and the
    // colour is left as the caller set it.
    std::snprintf(szText, sizeof szText, "%6d", nLine + 1);
    strText = szText;
    return true;
}

// ---- Picture view ----

namespace {
class CWxPictureWindow : public wxWindow {
  public:
    CWxPictureWindow(wxWindow* pParent, const std::string& strPath) : wxWindow(pParent, wxID_ANY) {
        // wxAutoBufferedPaintDC requires this style; the paint handler then has to fill the whole
        // background itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        wxImage image;
        // The file is read once, when the window is made. With an empty path or a failed load the
        // bitmap stays invalid and the window is plain white. Pictures with their own alpha or
        // mask keep it.
        if (!strPath.empty() && image.LoadFile(wxString::FromUTF8(strPath), wxBITMAP_TYPE_PNG)) {
            // Magenta is the picture's transparent colour.
            if (!image.HasAlpha() && !image.HasMask())
                image.SetMaskColour(0xFF, 0x00, 0xFF);
            m_bitmap = wxBitmap(image);
        }
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            if (m_bitmap.IsOk())
                dc.DrawBitmap(m_bitmap, 0, 0, true);
        });
    }

  private:
    wxBitmap m_bitmap;
};
} // namespace

wxWindow* CPictureDocView::CreateContent(wxWindow* pParent) {
    CShellDocument* pShell = GetShellDocument();
    return new CWxPictureWindow(pParent, pShell ? pShell->GetPath() : std::string());
}

// Save and print are off and Close is on whatever the table says; other ids follow the base class.
int CPictureDocView::CommandEnabling(int nID) const {
    switch (nID) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_SETUP:
    case 57609: // print preview
        return 0;
    case ID_FILE_CLOSE:
        return 1;
    default:
        return CVeltraView::CommandEnabling(nID);
    }
}

// Claims the save commands without doing anything, so they travel no further. Other commands are
// refused here and not forwarded to the picture window.
bool CPictureDocView::OnCommand(int nID) {
    return nID == ID_FILE_SAVE || nID == ID_FILE_SAVE_AS;
}

// ---- Web page view ----

namespace {
// Local pages are HTML whatever the machine's MIME table says (some map ".htm" to XHTML, which
// the HTML window would show as plain text).
class CLocalHtmlPageHandler : public wxLocalFSHandler {
  public:
    bool CanOpen(const wxString& strLocation) override {
        if (GetProtocol(strLocation) != "file")
            return false;
        // The extension is compared in lower case, so "PAGE.HTM" matches too. Locations refused
        // here are left to the other file system handlers.
        const wxString strExtension = wxFileName(GetRightLocation(strLocation)).GetExt().Lower();
        return strExtension == "htm" || strExtension == "html";
    }
    wxFSFile* OpenFile(wxFileSystem& fs, const wxString& strLocation) override {
        std::unique_ptr<wxFSFile> pFile(wxLocalFSHandler::OpenFile(fs, strLocation));
        if (!pFile)
            return nullptr;
        // Wraps the same stream again under a fixed MIME type. DetachStream hands the stream to
        // the new object, so deleting the old one does not close it; the caller owns the result.
        return new wxFSFile(pFile->DetachStream(), pFile->GetLocation(), "text/html", pFile->GetAnchor(),
                            pFile->GetModificationTime());
    }
};

// A local page goes as a file URL, so it is read as HTML and its links resolve against its folder.
void LoadWebPage(wxHtmlWindow* pHtml, const std::string& strUrl) {
    // Handlers are global to wxFileSystem, which takes ownership, so one is added for all web
    // views. wx asks the handler added last first, which puts this one ahead of those already
    // there.
    static bool s_bHandlerAdded = false;
    if (!s_bHandlerAdded) {
        wxFileSystem::AddHandler(new CLocalHtmlPageHandler);
        s_bHandlerAdded = true;
    }
    // A leading '/' marks a local path; other strings are passed to the window as they are.
    if (!strUrl.empty() && strUrl[0] == '/')
        pHtml->LoadPage(wxFileSystem::FileNameToURL(wxFileName(wxString::FromUTF8(strUrl))));
    else
        pHtml->LoadPage(wxString::FromUTF8(strUrl));
}
} // namespace

wxWindow* CWebPageView::CreateContent(wxWindow* pParent) {
    auto* pHtml = new wxHtmlWindow(pParent, wxID_ANY);
    CShellDocument* pShell = GetShellDocument();
    // Without a path the window starts empty and waits for Navigate.
    if (pShell && !pShell->GetPath().empty())
        LoadWebPage(pHtml, pShell->GetPath());
    return pHtml;
}

// Does nothing while there is no HTML window. The document's path and the tab's title are not
// changed here.
void CWebPageView::Navigate(const std::string& strUrl) {
    if (auto* pHtml = dynamic_cast<wxHtmlWindow*>(GetContentWindow()))
        LoadWebPage(pHtml, strUrl);
}

// CVeltraView::OnCommand tests the same 0 for Save and Save As, so it takes these commands without
// saving.
int CWebPageView::CommandEnabling(int nID) const {
    switch (nID) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        return 0;
    case ID_FILE_CLOSE:
        return 1;
    default:
        return CVeltraView::CommandEnabling(nID);
    }
}
