// The two reference panes (compile messages, find-in-files results): a toolbar with Previous,
// Current and Next above a read-only list whose rows refer to source positions. Choosing a row
// opens the source at its line. The row rules are plain functions so they can be tested alone.
#pragma once
#include "core/syntax_object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <wx/panel.h>

class CDocumentWithText;
class CVeltraDocSourceReferences;
class CTextView;
class CReferenceListModel;
class wxToolBar;

enum : int {
    ID_REFERENCE_CURRENT = 33608,
    ID_REFERENCE_PREVIOUS = 33609,
    ID_REFERENCE_NEXT = 33610,
    ID_REFERENCE_TOOLBAR = 353,
};

// The row a step lands on from row nStart: rows with the start row's position are skipped (the
// further lines of one message), as are rows without a position; the search wraps at both ends and
// ends back at the start row when nothing else qualifies. Step 0 answers the start row.
int FindReferenceRow(int nRowCount, const std::function<CSourcePosition(int nRow)>& positionOf, int nStart,
                     int nStep);
int FindReferenceRow(const CDocumentWithText& document, int nStart, int nStep);
// The row the list scrolls to after a compile: the first error row (severities 4 to 6, the
// smallest line) wins over the highest of severities 0 to 3; -1 when no severity has a row.
int FindMostImportantRow(const int32_t anFirstLineOfSeverity[7]);
// The top line for a target row: never further than the last screenful (at least 3 lines), 0 when
// negative.
int ComputeResetTopLine(int nTarget, int nLineCount, int nVisibleLines);

class CSourceReferencesPane : public wxPanel {
  public:
    CSourceReferencesPane(wxWindow* pParent, int nID, const char* pszName);
    ~CSourceReferencesPane() override;

    CVeltraDocSourceReferences& GetDocument() { return *m_pDocument; }
    CTextView* GetListView() const { return m_pListView; }
    // Previous, Current, Next from the caret's row; nothing while the caret row is negative.
    bool RunReferenceCommand(int nID);
    bool IsReferenceCommandEnabled() const;
    // Moves to the row found from nStart, marks it and shows its source line.
    void SelectReference(int nStart, int nStep);
    // The base reset, then the scroll to the most important row when asked to.
    void ResetView();
    // Empties the list and asks the next reset to scroll to the most important row.
    void Clear();
    int GetCaretRow() const;
    int GetTopRow() const;
    bool m_bScrollToFirstError = true;

  private:
    void OnTool(wxCommandEvent& event);
    void OnUpdateTool(wxUpdateUIEvent& event);
    void OnListDoubleClick(wxMouseEvent& event);

    std::unique_ptr<CVeltraDocSourceReferences> m_pDocument;
    wxToolBar* m_pToolBar = nullptr;
    CTextView* m_pListView = nullptr;
    CReferenceListModel* m_pModel = nullptr;
};

// Clears the marker bits on every line of every open text document.
void ClearLineMarkersInAllDocuments(uint32_t nBits);
// The main frame's error list emptied and reset, and the compile-message and current-line markers
// cleared everywhere.
void ClearErrorList();
// After a compile, when it left a program: the program's error listing (the compile's messages
// file by file) written afresh into the error list, which scrolls to the most important one and
// is brought up.
void RefreshErrorListing();
CSourceReferencesPane* GetErrorListPane();

class IFindInFilesOutput;
// The main frame's Find In Files pane, and the output Find in All Files writes to through it.
CSourceReferencesPane* GetFindInFilesPane();
IFindInFilesOutput& GetFindInFilesPaneOutput();
