// The text view window: a custom-painted wx window around a TextViewModel (an EditEngine for
// the editable view). It measures the view font, paints row by row through one off-screen bitmap
// one row high under "DC Update", keeps the caret and its own scroll bars, and forwards keys,
// mouse, wheel, focus, clipboard and drag and drop to the model.
#pragma once
#include "editor/edit_engine.h"
#include "editor/wx/completion_list_box.h"

#include <wx/dnd.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>

struct CTextCellMetrics;

class CTextView : public wxWindow, public ITextViewHost {
  public:
    // The model defaults to a read-only text view.
    CTextView(wxWindow* pParent, CDocumentWithText* pDocument,
              std::unique_ptr<TextViewModel> pModel = nullptr, wxWindowID nId = wxID_ANY);
    ~CTextView() override;

    TextViewModel& Model() { return *m_pModel; }
    // The editing part; null for a view that only shows its text.
    EditEngine* Editor() { return dynamic_cast<EditEngine*>(m_pModel.get()); }
    // Runs one of the views' commands (caret moves, editing, bookmarks); false when unknown.
    bool DoCommand(int nId);
    // Makes the view font anew from "FontName" and "FontSize" and repaints.
    void RecreateFont();

    // ITextViewHost
    bool WindowExists() override { return !IsBeingDeleted(); }
    void MeasureFont(int& nCharWidth, int& nLineHeight) override;
    void MakeFont() override;
    void InvalidateRect(int x0, int y0, int x1, int y1) override;
    void InvalidateAll() override;
    void ScrollContents(int dx, int dy, int nLeftEdge) override;
    void UpdateWindow() override { Update(); }
    void PlaceCaret(int x, int y) override;
    void MakeCaret(bool bDropShape) override;
    void DestroyCaret() override;
    void SetScrollBar(bool bVertical, bool bShow, int nRange, int nPage, int nPos) override;
    void SetScrollPos(bool bVertical, int nPos) override;
    void CaptureMouse(bool bCapture) override;
    void SetScrollTimer(bool bRun) override;
    void SetIBeamCursor() override { SetCursor(wxCursor(wxCURSOR_IBEAM)); }
    int RunDragLoop(const std::string& strText, int nEffects) override;
    bool PutClipboardText(const std::string& strText) override;
    bool GetClipboardText(std::string& strText) override;
    bool ClipboardHasText() override;
    void Beep() override;
    void TakeFocus() override { SetFocus(); }
    void RunReplaceDialog() override;

    // The views' search and print commands (the dialogs, Find Next and Previous, printing);
    // false for other ids.
    bool RunSearchOrPrintCommand(int nId);
    // Their enable state and menu text; false for other ids.
    bool UpdateSearchOrPrintCommand(int nId, bool& bEnabled, std::string& strText);

    // Paints every row into a bitmap of the client size (the window tests' screenshot).
    wxBitmap RenderToBitmap();
    // Paints the rows invalidated since the last paint into dc (the benchmark's repaint, which
    // does not wait for the desktop's frame clock); answers how many rows it painted.
    int PaintInvalidRows(wxDC& dc);
    int GetBeepCount() const { return m_nBeeps; }
    // The completion of a program's source view (null for other views, and until the first
    // completion) and its pop-up window (null until first shown).
    CCodeCompletion* Completion() const;
    CCodeCompletionListBox* GetCompletionListBox() const { return m_pCompletionList; }

  private:
    // What the scroll bars were last set to (0 horizontal, 1 vertical).
    struct ScrollBarValues {
        bool bSet = false;
        int nPos = 0;
        int nThumb = 0;
        int nRange = 0;
    };
    ScrollBarValues m_lastScrollBar[2];

    friend class CTextPrintout;
    friend void PreviewTextView(CTextView& view);
    // A command of the key table: the view's own first, then the model's.
    bool RunKeyCommand(int nId);
    // The pop-up follows the completion list: shown under its anchor, or hidden.
    void SyncCompletionList();
    void HandleKeyDown(wxKeyEvent& event);
    void HandleChar(wxKeyEvent& event);
    // The keys completion takes first; true when it consumed the key.
    bool CompletionKeyDown(int nKey, int nModifiers);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnScrollWin(wxScrollWinEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void PaintRows(wxDC& dc, int nFirstRow, int nLastRow);
    void DrawRow(wxDC& dc, int nLine, int nHeight);
    void DrawRunAtCells(wxDC& dc, const RowPaintOp& op, int nCharWidth, int nHeight);
    // Whether the run drawn whole in the DC (the row's, with the view's font) lands on its cells;
    // the pairs of a character are measured there the first time a run holds one.
    bool RunFitsCells(wxDC& dc, const wxString& strText);
    wxImageList& MarkerImages();

    std::unique_ptr<TextViewModel> m_pModel;
    wxFont m_font;
    wxDC* m_pMeasureDC = nullptr; // while printing: the printer's, with the printer font
    // What the font measures (cells, and the pairs it draws off their cells): shared by the views
    // of one font on the screen, the printer's own while printing.
    std::shared_ptr<CTextCellMetrics> m_pCells;
    wxWeakRef<wxFrame> m_pPreviewFrame;
    std::unique_ptr<CCompletionListMetrics> m_pCompletionMetrics;
    CCodeCompletionListBox* m_pCompletionList = nullptr;
    wxBitmap m_rowBitmap;
    std::unique_ptr<wxImageList> m_pMarkerImages;
    wxTimer m_scrollTimer;
    std::vector<RowPaintOp> m_ops;
    wxRect m_invalid; // the box the toolkit was asked to repaint since the last paint
    int m_nBeeps = 0;
};

// The editable view: a text view whose model is an EditEngine, with a drop target.
class CEditTextView : public CTextView {
  public:
    CEditTextView(wxWindow* pParent, CDocumentWithText* pDocument,
                  std::unique_ptr<EditEngine> pEngine = nullptr, wxWindowID nId = wxID_ANY);
};

// The view the source document template makes for a program file.
CEditTextView* CreateSourceTextView(wxWindow* pParent, CDocumentWithText* pDocument);
// A view that shows a text without letting it change (information and reference windows):
// selection, copy and bookmarks work, typing beeps.
CTextView* CreateReadOnlyTextView(wxWindow* pParent, CDocumentWithText* pDocument);
