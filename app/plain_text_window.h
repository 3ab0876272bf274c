// The plain text window: the stand-in for the editor's text window until that is plugged into the
// factory. It draws the document's lines with the view's line-number margin and gap in the
// editor font, keeps a caret, and takes typing, Enter, Backspace, Delete and the arrow keys as
// undoable edits of the document.
#pragma once
#include "core/view_services.h"

#include <wx/window.h>

class CVeltraView;
class CDocumentTextFile;

class CPlainTextWindow : public wxWindow, private IDocumentView {
  public:
    CPlainTextWindow(wxWindow* pParent, CVeltraView& view);
    ~CPlainTextWindow() override;

    int GetCaretLine() const { return m_nCaretLine; }
    int GetCaretColumn() const { return m_nCaretColumn; }
    void SetCaret(int nLine, int nColumn);
    // The font changed ("FontName", "FontSize").
    void ApplyEditorFont();

  private:
    void OnDocumentChanged(CTextChangeHint* pHint, uint32_t nFlags, int nLine) override;
    void OnPaint(wxPaintEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    int TextLeft() const;
    void ScrollCaretIntoView();
    void InsertAtCaret(const std::string& strText, int nKind);

    CVeltraView& m_view;
    CDocumentTextFile* m_pDocument;
    wxFont m_font;
    int m_nCharWidth = 8;
    int m_nLineHeight = 16;
    int m_nTopLine = 0;
    int m_nCaretLine = 0;
    int m_nCaretColumn = 0;
};
