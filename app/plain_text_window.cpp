/*
 * Draws a text document and edits it through a single caret. Keys and clicks become document edits
 * or calls to SetCaret, which clamps the position, scrolls to it and tells the view. Changes come
 * back through OnDocumentChanged, which shifts the caret with the text and repaints. Positions are
 * kept as line and character column; display columns, where tabs are wide, are used only for
 * drawing and for mouse hits.
 */
#include "app/plain_text_window.h"

#include "app/shell_views.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "platform/wx/fonts.h"

#include <algorithm>
#include <wx/dcbuffer.h>

// The cast gives null when the view's document is of another kind; the window then paints empty
// and passes keys on. wxWANTS_CHARS is what lets Enter, Tab and the arrows arrive here.
CPlainTextWindow::CPlainTextWindow(wxWindow* pParent, CVeltraView& view)
    : wxWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_view(view), m_pDocument(dynamic_cast<CDocumentTextFile*>(view.GetTextDocument())) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    ApplyEditorFont();
    if (m_pDocument)
        m_pDocument->AddView(this);
    Bind(wxEVT_PAINT, &CPlainTextWindow::OnPaint, this);
    Bind(wxEVT_CHAR, &CPlainTextWindow::OnChar, this);
    Bind(wxEVT_KEY_DOWN, &CPlainTextWindow::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &CPlainTextWindow::OnLeftDown, this);
    Bind(wxEVT_MOUSEWHEEL, &CPlainTextWindow::OnMouseWheel, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        m_view.OnCaretMoved(m_nCaretLine, m_nCaretColumn);
        m_view.OnViewFocused();
        Refresh();
        event.Skip();
    });
}

CPlainTextWindow::~CPlainTextWindow() {
    // Undoes the constructor's AddView, so the document keeps no pointer to a destroyed window.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CPlainTextWindow::ApplyEditorFont() {
    m_font = platform::MakeNamedFont(theSettings.FontName, theSettings.FontSize);
    wxClientDC dc(this);
    dc.SetFont(m_font);
    // The width of "M" serves as the width of every column, which fits a fixed-pitch font. Both
    // sizes are at least 1 because other methods divide by them.
    m_nCharWidth = std::max(1, dc.GetTextExtent("M").GetWidth());
    m_nLineHeight = std::max(1, dc.GetCharHeight());
    Refresh();
}

int CPlainTextWindow::TextLeft() const {
    // With a margin of 5 columns, 8-pixel characters and a gap of 3, text starts at 5 * 8 + 3 + 2
    // = 45.
    return m_view.GetMarginWidth() * m_nCharWidth + m_view.GetTextGap() + 2;
}

void CPlainTextWindow::OnDocumentChanged(CTextChangeHint* pHint, uint32_t nFlags, int) {
    // The hint moves the caret along with the edited text, and the clamp keeps it inside what is
    // left. Without a hint the caret stays where it was.
    if (pHint) {
        TextPosition caret{m_nCaretColumn, m_nCaretLine};
        pHint->ShiftPosition(caret);
        if (m_pDocument)
            caret = m_pDocument->ClampPosition(caret);
        m_nCaretLine = caret.nLine;
        m_nCaretColumn = caret.nColumn;
    }
    if (nFlags & 0x0800)
        ApplyEditorFont();
    Refresh();
}

void CPlainTextWindow::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    wxSize size = GetClientSize();
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(m_font);
    int nMarginWidth = m_view.GetMarginWidth() * m_nCharWidth;
    if (nMarginWidth > 0) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(240, 240, 240)));
        dc.DrawRectangle(0, 0, nMarginWidth, size.GetHeight());
    }
    if (!m_pDocument)
        return;
    int nLeft = TextLeft();
    // The extra row covers a partly visible last line: 100 pixels at 16 a line give 6 + 1 = 7.
    int nRows = size.GetHeight() / m_nLineHeight + 1;
    for (int nRow = 0; nRow < nRows; ++nRow) {
        int nLine = m_nTopLine + nRow;
        if (nLine >= m_pDocument->GetLineCount())
            break;
        int y = nRow * m_nLineHeight;
        std::string strMargin;
        uint32_t nColour = 0;
        if (nMarginWidth > 0 && m_view.GetMarginText(nLine, strMargin, nColour)) {
            dc.SetTextForeground(wxColour(128, 128, 128));
            dc.DrawText(wxString::FromUTF8(strMargin), 0, y);
        }
        dc.SetTextForeground(*wxBLACK);
        int nTab = std::max(1, int(theSettings.TabStops));
        wxString line = platform::DecodeLineForDisplay(m_pDocument->GetLineText(nLine),
                                                       m_pDocument->GetLineLength(nLine));
        wxString shown;
        for (wxUniChar c : line) {
            // A tab fills up to the next stop: with stops every 4, a tab after 5 characters adds 3
            // spaces, and one after 4 adds 4.
            if (c == '\t')
                shown.append(size_t(nTab - int(shown.length()) % nTab), ' ');
            else
                shown += c;
        }
        dc.DrawText(shown, nLeft, y);
    }
    if (HasFocus() && m_nCaretLine >= m_nTopLine) {
        // Converted to a display column so that the caret lands after the expanded tabs.
        int nColumn = m_pDocument->LineColumnToDisplay(m_nCaretLine, m_nCaretColumn);
        int x = nLeft + nColumn * m_nCharWidth;
        int y = (m_nCaretLine - m_nTopLine) * m_nLineHeight;
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.DrawLine(x, y, x, y + m_nLineHeight);
    }
}

void CPlainTextWindow::SetCaret(int nLine, int nColumn) {
    // Callers may pass positions outside the text and leave them to the clamp: Up on the first
    // line asks for line -1.
    TextPosition caret{nColumn, nLine};
    if (m_pDocument)
        caret = m_pDocument->ClampPosition(caret);
    m_nCaretLine = caret.nLine;
    m_nCaretColumn = caret.nColumn;
    ScrollCaretIntoView();
    m_view.OnCaretMoved(m_nCaretLine, m_nCaretColumn);
    Refresh();
}

void CPlainTextWindow::ScrollCaretIntoView() {
    int nRows = std::max(1, GetClientSize().GetHeight() / m_nLineHeight);
    if (m_nCaretLine < m_nTopLine)
        m_nTopLine = m_nCaretLine;
    else if (m_nCaretLine >= m_nTopLine + nRows)
        m_nTopLine = m_nCaretLine - nRows + 1;
}

void CPlainTextWindow::InsertAtCaret(const std::string& strText, int nKind) {
    if (!m_pDocument)
        return;
    TextPosition start{m_nCaretColumn, m_nCaretLine}, end;
    // InsertText reports in end where the new text stops; the caret moves only if the insertion
    // succeeded.
    if (m_pDocument->InsertText(start, end, strText, nKind))
        SetCaret(end.nLine, end.nColumn);
}

void CPlainTextWindow::OnChar(wxKeyEvent& event) {
    int nKey = event.GetKeyCode();
    if (event.ControlDown() || event.AltDown() || !m_pDocument) {
        event.Skip();
        return;
    }
    if (nKey == WXK_RETURN || nKey == WXK_NUMPAD_ENTER) {
        InsertAtCaret("\r\n", 4);
        return;
    }
    if (nKey == WXK_BACK) {
        if (m_nCaretColumn == 0 && m_nCaretLine == 0)
            return;
        TextPosition end{m_nCaretColumn, m_nCaretLine};
        // At column 0 the range runs from the end of the previous line, so the line break goes and
        // the two lines join.
        TextPosition start =
            m_nCaretColumn > 0 ? TextPosition{m_nCaretColumn - 1, m_nCaretLine}
                               : TextPosition{m_pDocument->GetLineLength(m_nCaretLine - 1), m_nCaretLine - 1};
        m_pDocument->DeleteTextRange(5, start, end);
        SetCaret(start.nLine, start.nColumn);
        return;
    }
    wxChar c = event.GetUnicodeKey();
    // Control characters other than tab, and keys without a character, fall through to Skip.
    if (c >= 32 || c == '\t') {
        InsertAtCaret(wxString(c).utf8_string(), 4);
        return;
    }
    event.Skip();
}

void CPlainTextWindow::OnKeyDown(wxKeyEvent& event) {
    if (!m_pDocument) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
        if (m_nCaretColumn > 0)
            SetCaret(m_nCaretLine, m_nCaretColumn - 1);
        else if (m_nCaretLine > 0)
            SetCaret(m_nCaretLine - 1, m_pDocument->GetLineLength(m_nCaretLine - 1));
        break;
    case WXK_RIGHT:
        if (m_nCaretColumn < m_pDocument->GetLineLength(m_nCaretLine))
            SetCaret(m_nCaretLine, m_nCaretColumn + 1);
        else if (m_nCaretLine + 1 < m_pDocument->GetLineCount())
            SetCaret(m_nCaretLine + 1, 0);
        break;
    case WXK_UP:
        SetCaret(m_nCaretLine - 1, m_nCaretColumn);
        break;
    case WXK_DOWN:
        SetCaret(m_nCaretLine + 1, m_nCaretColumn);
        break;
    case WXK_HOME:
        SetCaret(m_nCaretLine, 0);
        break;
    case WXK_END:
        SetCaret(m_nCaretLine, m_pDocument->GetLineLength(m_nCaretLine));
        break;
    case WXK_DELETE: {
        TextPosition start{m_nCaretColumn, m_nCaretLine};
        // At the end of a line the range reaches column 0 of the next, which removes the line
        // break. On the last line there is no next one and nothing happens.
        TextPosition end = m_nCaretColumn < m_pDocument->GetLineLength(m_nCaretLine)
                               ? TextPosition{m_nCaretColumn + 1, m_nCaretLine}
                               : TextPosition{0, m_nCaretLine + 1};
        if (end.nLine < m_pDocument->GetLineCount())
            m_pDocument->DeleteTextRange(9, start, end);
        break;
    }
    default:
        // Needed for typing: wxWidgets produces the character event for OnChar only if the
        // key-down event is skipped.
        event.Skip();
    }
}

void CPlainTextWindow::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    if (!m_pDocument)
        return;
    int nLine = m_nTopLine + event.GetY() / m_nLineHeight;
    // Half a character is added so that a click goes to the nearer edge: at 8 pixels a character,
    // 3 pixels in gives column 0 and 5 gives column 1.
    int nDisplay = std::max(0, (event.GetX() - TextLeft() + m_nCharWidth / 2) / m_nCharWidth);
    // Clicks below the text go to the last line. The clamp relies on a document having at least
    // one line.
    nLine = std::clamp(nLine, 0, m_pDocument->GetLineCount() - 1);
    SetCaret(nLine, m_pDocument->LineDisplayToColumn(nLine, nDisplay));
}

void CPlainTextWindow::OnMouseWheel(wxMouseEvent& event) {
    // Three lines per event, whatever the size of the rotation. The view moves and the caret
    // stays.
    int nLines = event.GetWheelRotation() > 0 ? -3 : 3;
    int nMax = m_pDocument ? std::max(0, m_pDocument->GetLineCount() - 1) : 0;
    m_nTopLine = std::clamp(m_nTopLine + nLines, 0, nMax);
    Refresh();
}
