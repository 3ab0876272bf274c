/*
 * Shows rows that refer to source positions, for compile messages and for Find in All Files, and
 * opens the source behind a row. A toolbar command or a double-click reaches SelectReference,
 * which asks FindReferenceRow for the target, moves the caret there, marks the row and shows its
 * source. Code that empties or fills a list updates the views, sets m_bScrollToFirstError and
 * calls ResetView, in that order, because the scroll is worked out from the rows and the flag. The
 * panes are looked up in the main frame when needed, so callers must cope with a null pane.
 */
#include "app/wx/error_list.h"

#include "app/command_ids.h"
#include "app/text_documents.h"
#include "app/wx/doc_templates.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/program_node.h"
#include "core/info_output.h"
#include "core/text_line.h"
#include "editor/find_replace_model.h"
#include "editor/wx/text_view.h"

#include <algorithm>
#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

namespace {
constexpr uint32_t kCurrentLineMarker = 0x20000000;
// These are the top six bits, 26 to 31. They include kCurrentLineMarker, which is bit 29, so
// clearing this mask removes the current-line marker as well.
constexpr uint32_t kMessageAndCurrentMarkers = 0xFC000000;

// Both tests count: a position that differs from g_posNone but has a negative file index still
// names no source.
bool HasPosition(const CSourcePosition& position) {
    return !(position == g_posNone) && position.nFileIndex >= 0;
}
} // namespace

int FindReferenceRow(const CDocumentWithText& document, int nStart, int nStep) {
    return FindReferenceRow(
        document.GetLineCount(), [&document](int nRow) { return document.GetLineSourcePosition(nRow); },
        nStart, nStep);
}

// With the positions A, A, none, B, a step of 1 from row 0 skips row 1 (same message) and row 2
// (no position) and answers 3. From row 3 it wraps to row 0. A step of -1 from row 3 answers row
// 1, the last line of message A and not its first.
int FindReferenceRow(int nCount, const std::function<CSourcePosition(int nRow)>& positionOf, int nStart,
                     int nStep) {
    if (nCount <= 0 || nStart < 0 || nStart >= nCount)
        return -1;
    const CSourcePosition start = positionOf(nStart);
    int i = nStart;
    // The loop ends because a step of 1 or -1 passes through the rows one by one and so comes back
    // to nStart, whose position equals start. Step 0 ends in the first round. A larger step could
    // jump over nStart.
    for (;;) {
        i += nStep;
        if (nStep > 0 && i >= nCount)
            i = 0;
        if (nStep < 0 && i < 0)
            i = nCount - 1;
        const CSourcePosition position = positionOf(i);
        if (position == start) {
            if (i == nStart || nStep == 0)
                return i;
            continue; // a further line of the same message
        }
        if (HasPosition(position))
            return i;
    }
}

// The first loop keeps the last row it finds, so a higher severity replaces a lower one. The
// second compares line numbers, so severities 4 to 6 rank equally. For {-1, 5, -1, 2, 9, 7, -1}
// the loops find 2 and 7, and the answer is 7; without the 9 and the 7 it would be 2.
int FindMostImportantRow(const int32_t anFirstLineOfSeverity[7]) {
    int nTarget = -1;
    for (int nSeverity = 0; nSeverity <= 3; ++nSeverity)
        if (anFirstLineOfSeverity[nSeverity] >= 0)
            nTarget = anFirstLineOfSeverity[nSeverity];
    int nFirstError = -1;
    for (int nSeverity = 4; nSeverity <= 6; ++nSeverity) {
        int nLine = anFirstLineOfSeverity[nSeverity];
        if (nLine >= 0 && (nFirstError < 0 || nLine < nFirstError))
            nFirstError = nLine;
    }
    return nFirstError >= 0 ? nFirstError : nTarget;
}

// Target 50 in 60 lines with 20 visible gives min(50, 40) = 40, which fills the last screen. With
// 5 lines and 20 visible the limit is -15, and the final max turns it into 0. A target of -1,
// meaning no row was found, also ends at 0.
int ComputeResetTopLine(int nTarget, int nLineCount, int nVisibleLines) {
    int nTop = std::min(nTarget, nLineCount - std::max(nVisibleLines, 3));
    return std::max(nTop, 0);
}

// The list's text view: read-only, a wide gap, and each row's source position in the margin.
class CReferenceListModel : public EditEngine {
  public:
    CReferenceListModel() { bReadOnlyView = true; }
    int GetTextGap() const override { return 20; }
    int GetMarginWidth() override { return 6 * GetCharWidth(); }
    bool GetMarginText(int nLine, std::string& strText, uint32_t& nColour) override {
        CDocumentWithText* pDocument = GetDocument();
        if (!pDocument)
            return false;
        CSourcePosition position = pDocument->GetLineSourcePosition(nLine);
        if (!HasPosition(position))
            return false;
        FormatPositionText(position.nFileIndex, position.nLine, strText, nColour);
        // Set after FormatPositionText, which is handed nColour too, so that this value is the one
        // the caller gets.
        nColour = 15; // the normal text colour
        return true;
    }
};

CSourceReferencesPane::CSourceReferencesPane(wxWindow* pParent, int nID, const char* pszName)
    : wxPanel(pParent, nID, wxDefaultPosition, wxSize(200, 200), wxTAB_TRAVERSAL | wxNO_BORDER, pszName),
      m_pDocument(std::make_unique<CVeltraDocSourceReferences>()) {
    m_pToolBar = new wxToolBar(this, ID_REFERENCE_TOOLBAR, wxDefaultPosition, wxDefaultSize,
                               wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
    const wxSize size(16, 16);
    m_pToolBar->AddTool(ToItemId(ID_REFERENCE_PREVIOUS), "Previous",
                        wxArtProvider::GetBitmap(wxART_GO_UP, wxART_TOOLBAR, size), "Previous");
    m_pToolBar->AddTool(ToItemId(ID_REFERENCE_CURRENT), "Select",
                        wxArtProvider::GetBitmap(wxART_GOTO_LAST, wxART_TOOLBAR, size), "Select");
    m_pToolBar->AddTool(ToItemId(ID_REFERENCE_NEXT), "Next",
                        wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_TOOLBAR, size), "Next");
    m_pToolBar->Realize();

    auto pModel = std::make_unique<CReferenceListModel>();
    // The pointer is taken before the move, which leaves pModel empty. The view owns the model
    // from then on, so m_pModel may be used only while the view lives.
    m_pModel = pModel.get();
    m_pListView = new CEditTextView(this, m_pDocument.get(), std::move(pModel), ID_ERRORS_PANE);
    m_pListView->SetName(pszName);

    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(m_pToolBar, 0, wxEXPAND);
    pSizer->Add(m_pListView, 1, wxEXPAND | wxALL, 1);
    SetSizer(pSizer);

    for (int nTool : {ID_REFERENCE_PREVIOUS, ID_REFERENCE_CURRENT, ID_REFERENCE_NEXT}) {
        m_pToolBar->Bind(wxEVT_TOOL, &CSourceReferencesPane::OnTool, this, ToItemId(nTool));
        m_pToolBar->Bind(wxEVT_UPDATE_UI, &CSourceReferencesPane::OnUpdateTool, this, ToItemId(nTool));
    }
    m_pListView->Bind(wxEVT_LEFT_DCLICK, &CSourceReferencesPane::OnListDoubleClick, this);
    // The panel passes the focus on, so that the keyboard works in the list when the pane is
    // activated.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { m_pListView->SetFocus(); });
}

CSourceReferencesPane::~CSourceReferencesPane() {
    // The view goes before its document.
    if (m_pListView)
        m_pListView->Destroy();
    m_pListView = nullptr;
    ForgetQueuedAppends(m_pDocument.get());
}

int CSourceReferencesPane::GetCaretRow() const {
    return m_pModel->GetCaret().nLine;
}

int CSourceReferencesPane::GetTopRow() const {
    return m_pModel->GetTopLine();
}

bool CSourceReferencesPane::IsReferenceCommandEnabled() const {
    return m_pDocument->GetLineCount() > 0;
}

bool CSourceReferencesPane::RunReferenceCommand(int nID) {
    int nStep = nID == ID_REFERENCE_NEXT ? 1 : nID == ID_REFERENCE_PREVIOUS ? -1 : 0;
    // The step alone cannot tell a foreign command from Current, since both give 0, so the id is
    // checked as well. For the three commands the result is true even when the list is empty and
    // nothing moves.
    if (nID != ID_REFERENCE_NEXT && nID != ID_REFERENCE_PREVIOUS && nID != ID_REFERENCE_CURRENT)
        return false;
    int nLine = GetCaretRow();
    if (nLine >= 0 && IsReferenceCommandEnabled())
        SelectReference(nLine, nStep);
    return true;
}

void CSourceReferencesPane::SelectReference(int nStart, int nStep) {
    int nRow = FindReferenceRow(*m_pDocument, nStart, nStep);
    if (nRow < 0)
        return;
    CSourcePosition position = m_pDocument->GetLineSourcePosition(nRow);
    // FindReferenceRow can answer the start row itself, for step 0 or after a full round, and that
    // row may have no position.
    if (!HasPosition(position))
        return; // a summary row shows nothing
    const TextPosition start{0, nRow};
    m_pModel->EnsureLineVisible(start, false);
    m_pModel->SetCaretPosition(start);
    m_pDocument->SetLineMarker(kCurrentLineMarker, nRow, true, true);
    ShowSourceLine(position);
    // Showing the source clears the current-line marker everywhere, this list included.
    m_pDocument->SetLineMarker(kCurrentLineMarker, nRow, true, true);
}

void CSourceReferencesPane::ResetView() {
    m_pModel->ResetView();
    int nTarget = 0;
    // The flag is read but not reset here, so whoever calls ResetView sets it first. When it is
    // false the target stays 0 and the list shows its top.
    if (m_bScrollToFirstError) {
        nTarget = FindMostImportantRow(m_pDocument->nFirstLineOfSeverity);
        m_pListView->Refresh();
        // Update paints the refreshed list at once, before the visible lines are counted below.
        m_pListView->Update();
    }
    int nTop = ComputeResetTopLine(nTarget, m_pDocument->GetLineCount(), m_pModel->GetVisibleLineCount());
    m_pModel->ScrollToLine(nTop, true, true);
    m_pToolBar->UpdateWindowUI(); // the buttons follow the rows at once
}

void CSourceReferencesPane::Clear() {
    ClearTextDocumentAndMessages(m_pDocument.get());
    m_pDocument->UpdateViewsFromLine(0, 0xF, nullptr);
    m_bScrollToFirstError = true;
    ResetView();
}

void CSourceReferencesPane::OnTool(wxCommandEvent& event) {
    RunReferenceCommand(FromItemId(event.GetId()));
}

void CSourceReferencesPane::OnUpdateTool(wxUpdateUIEvent& event) {
    event.Enable(IsReferenceCommandEnabled());
}

void CSourceReferencesPane::OnListDoubleClick(wxMouseEvent& event) {
    event.Skip(); // the view's own double-click first
    TextPosition position = m_pModel->PointToPosition(event.GetX(), event.GetY(), false);
    int nLine = position.nLine;
    // Skip lets the view handle the double-click only after this handler returns, so the selection
    // is queued to run after it. The line is captured by value because the event is gone by then.
    // A line outside the list is turned away by FindReferenceRow, which answers -1.
    CallAfter([this, nLine] { SelectReference(nLine, 0); });
}

// Documents without text are passed over, and only lines that carry one of the bits are written
// to.
void ClearLineMarkersInAllDocuments(uint32_t nBits) {
    for (CShellDocument* pDocument : GetAllShellDocuments())
        if (CDocumentWithText* pText = pDocument->GetTextDocument())
            for (int n = 0; n < pText->GetLineCount(); ++n)
                if (pText->GetLineMarkers(n) & nBits)
                    pText->SetLineMarker(nBits, n, false, false);
}

CSourceReferencesPane* GetErrorListPane() {
    CMainFrame* pFrame = GetMainFrame();
    // The cast gives null when the frame has no such pane or the window there is of another class.
    return pFrame ? dynamic_cast<CSourceReferencesPane*>(pFrame->GetPaneWindow(ID_ERRORS_PANE)) : nullptr;
}

void ClearErrorList() {
    if (CSourceReferencesPane* pPane = GetErrorListPane())
        pPane->Clear();
    // Runs even when there is no pane, because the markers sit in the open source documents and
    // not only in the list.
    ClearLineMarkersInAllDocuments(kMessageAndCurrentMarkers);
}

void RefreshErrorListing() {
    CSourceReferencesPane* pPane = GetErrorListPane();
    // Without a program node the old listing stays as it is; nothing is cleared before this test.
    if (!pPane || !TheCompilation().pProgramNode)
        return;
    CVeltraDocSourceReferences& document = pPane->GetDocument();
    ClearTextDocumentAndMessages(&document);
    WriteProgramListing(&document);
    document.UpdateViewsFromLine(0, 0xF, nullptr);
    pPane->m_bScrollToFirstError = true;
    pPane->ResetView();
    // Toggled only while hidden, since a toggle of a visible pane would take it away.
    if (CMainFrame* pFrame = GetMainFrame())
        if (!pFrame->IsPaneShown(ID_ERRORS_PANE))
            pFrame->TogglePane(ID_ERRORS_PANE);
}

// ---- the Find In Files pane ----

CSourceReferencesPane* GetFindInFilesPane() {
    CMainFrame* pFrame = GetMainFrame();
    return pFrame ? dynamic_cast<CSourceReferencesPane*>(pFrame->GetPaneWindow(ID_FIND_IN_FILES_PANE))
                  : nullptr;
}

namespace {
// Find in All Files writes its rows into the pane's list and its count into the status bar.
class CFindInFilesPaneOutput : public IFindInFilesOutput {
  public:
    // The pane is looked up again on every call and no pointer is kept, so the output object stays
    // usable when the frame or pane goes away.
    CDocumentWithText* GetFindInFilesDocument() override {
        CSourceReferencesPane* pPane = GetFindInFilesPane();
        return pPane ? &pPane->GetDocument() : nullptr;
    }
    void ShowFindInFilesPane() override {
        CSourceReferencesPane* pPane = GetFindInFilesPane();
        if (!pPane)
            return;
        // The rows are already in the document at this point; the views are told about them before
        // the reset scrolls.
        pPane->GetDocument().UpdateViewsFromLine(0, 0xF, nullptr);
        pPane->m_bScrollToFirstError = false; // the list starts at its first hit
        pPane->ResetView();
        if (CMainFrame* pFrame = GetMainFrame())
            if (!pFrame->IsPaneShown(ID_FIND_IN_FILES_PANE))
                pFrame->TogglePane(ID_FIND_IN_FILES_PANE);
    }
    void SetCompileStatusPane(const std::string& strText) override {
        if (CMainFrame* pFrame = GetMainFrame())
            pFrame->SetCompileStatusPane(strText);
    }
};
} // namespace

IFindInFilesOutput& GetFindInFilesPaneOutput() {
    // Built on the first call and kept until the program ends, so the reference may be stored. The
    // object has no fields, and all state is in the pane and the frame.
    static CFindInFilesPaneOutput s_output;
    return s_output;
}
