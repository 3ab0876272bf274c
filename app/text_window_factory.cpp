#include "app/text_window_factory.h"

#include "app/plain_text_window.h"

namespace {
wxWindow* CreatePlainTextWindow(wxWindow* pParent, CVeltraView& view) {
    return new CPlainTextWindow(pParent, view);
}
PfnCreateTextWindow g_pfnFactory = &CreatePlainTextWindow;
} // namespace

PfnCreateTextWindow SetTextWindowFactory(PfnCreateTextWindow pfnFactory) {
    PfnCreateTextWindow pfnOld = g_pfnFactory;
    g_pfnFactory = pfnFactory ? pfnFactory : &CreatePlainTextWindow;
    return pfnOld;
}

wxWindow* CreateTextWindow(wxWindow* pParent, CVeltraView& view) {
    return g_pfnFactory(pParent, view);
}
