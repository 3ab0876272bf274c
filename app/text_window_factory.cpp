#include "app/text_window_factory.h"

#include "app/shell_views.h"
#include "editor/text_view.h"

namespace {
// The editor's windows: the editable view for program sources, the read-only view for listings,
// information texts and the reference lists.
wxWindow* CreateEditorTextWindow(wxWindow* pParent, CVeltraView& view) {
    if (view.GetViewKind() == 2)
        return CreateSourceTextView(pParent, view.GetTextDocument());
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
