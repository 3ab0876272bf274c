#include "app/wx/text_window_factory.h"

#include "app/wx/shell_views.h"
#include "editor/edit_engine.h"
#include "editor/wx/text_view.h"

#include <memory>

namespace {
// The listings' read-only window takes its margin, its margin texts and the gap its breakpoint
// markers are drawn in from its view.
class CCodeListingModel : public EditEngine {
  public:
    explicit CCodeListingModel(CVeltraView& view) : m_view(view) { bReadOnlyView = true; }
    int GetTextGap() const override { return m_view.GetTextGap(); }
    int GetMarginWidth() override { return m_view.GetMarginWidth() * GetCharWidth(); }
    bool GetMarginText(int nLine, std::string& strText, uint32_t& nColour) override {
        return m_view.GetMarginText(nLine, strText, nColour);
    }

  private:
    CVeltraView& m_view;
};

// The editor's windows: the editable view for program sources, the read-only view for listings,
// information texts and the reference lists.
wxWindow* CreateEditorTextWindow(wxWindow* pParent, CVeltraView& view) {
    if (view.GetViewKind() == 2)
        return CreateSourceTextView(pParent, view.GetTextDocument());
    if (view.GetViewKind() == 0 || view.GetViewKind() == 1)
        return new CEditTextView(pParent, view.GetTextDocument(), std::make_unique<CCodeListingModel>(view));
    return CreateReadOnlyTextView(pParent, view.GetTextDocument());
}
PfnCreateTextWindow g_pfnFactory = &CreateEditorTextWindow;
} // namespace

PfnCreateTextWindow SetTextWindowFactory(PfnCreateTextWindow pfnFactory) {
    PfnCreateTextWindow pfnOld = g_pfnFactory;
    g_pfnFactory = pfnFactory ? pfnFactory : &CreateEditorTextWindow;
    return pfnOld;
}

wxWindow* CreateTextWindow(wxWindow* pParent, CVeltraView& view) {
    return g_pfnFactory(pParent, view);
}
