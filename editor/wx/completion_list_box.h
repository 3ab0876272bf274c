// The completion pop-up's window (control 1100): a child of the source view that draws the
// entries of its list model, the selected one in the desktop's highlight colours and the others
// on editor palette entry 31, one row the height of a blank in the list font. It never takes the
// focus: typing stays in the view, and a double-click inserts the entry.
#pragma once
#include "editor/completion.h"

#include <wx/font.h>
#include <wx/window.h>

#include <functional>

enum : int { IDC_COMPLETION_LIST = 1100 };

// The list font ("MS Sans Serif", 9 points; the desktop's sans face where that face is missing)
// and its measures.
class CCompletionListMetrics : public IListMetrics {
  public:
    explicit CCompletionListMetrics(wxWindow* pWindow);
    int GetItemHeight() const override;
    int GetTextWidth(const std::string& strText) const override;
    const wxFont& GetFont() const { return m_font; }

  private:
    wxWindow* m_pWindow;
    wxFont m_font;
};

class CCodeCompletionListBox : public wxWindow {
  public:
    // fnList answers the view's current list (null when it has none); fnDoubleClick inserts.
    CCodeCompletionListBox(wxWindow* pView, const CCompletionListMetrics& metrics,
                           std::function<CCodeCompletionListModel*()> fnList,
                           std::function<void()> fnDoubleClick);
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    // Shows the list at the point, sized to its contents, above its siblings.
    void ShowAt(const wxPoint& point);
    // The entries as drawn (a test reads them).
    std::vector<std::string> GetEntries() const;

  private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    int RowAt(int y) const;
    int TopRow(const CCodeCompletionListModel& list) const;

    const CCompletionListMetrics& m_metrics;
    std::function<CCodeCompletionListModel*()> m_fnList;
    std::function<void()> m_fnDoubleClick;
};
