#include "platform/wx/show_at_once.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <glib-object.h>
#endif

#ifdef __WXGTK__
namespace {

using DecorSize = wxTopLevelWindowGTK::DecorSize;

// The window and its decorations as the toolkit knew them when it was shown.
struct DecorationsAtShow {
    wxTopLevelWindow* pWindow;
    DecorSize decor;
    gulong nHandler = 0;
};

// Runs after the toolkit's own handler, which takes the window manager's report of the frame in by
// adding the decorations to the window's size; the size goes back to what it was, now with the
// decorations inside it. Other properties leave the decorations as they were.
gboolean OnPropertyChanged(GObject* pWidget, void* /*pEvent*/, gpointer pData) {
    auto* pShown = static_cast<DecorationsAtShow*>(pData);
    wxTopLevelWindow& window = *pShown->pWindow;
    const DecorSize& now = window.m_decorSize;
    const int dx = now.left + now.right - pShown->decor.left - pShown->decor.right;
    const int dy = now.top + now.bottom - pShown->decor.top - pShown->decor.bottom;
    if (dx == 0 && dy == 0)
        return FALSE;
    // Once: later reports are the toolkit's alone (a window that is going hears one of no size).
    g_signal_handler_disconnect(pWidget, pShown->nHandler);
    if (window.IsShown() && !window.IsMaximized() && !window.IsFullScreen() && !window.IsIconized()) {
        const wxSize size = window.GetSize();
        window.SetSize(size.x - dx, size.y - dy);
    }
    return FALSE;
}

} // namespace
#endif

void ShowWithoutWaitingForDecorations(wxTopLevelWindow& window) {
#ifdef __WXGTK__
    // The toolkit keeps the choice in a member of its own; a derived class may reach it.
    struct Access : wxTopLevelWindow {
        static bool wxTopLevelWindowGTK::*Member() { return &Access::m_deferShow; }
    };
    window.*Access::Member() = false;
    auto* pWidget = static_cast<GObject*>(static_cast<void*>(window.GetHandle()));
    if (!pWidget)
        return;
    auto* pShown = new DecorationsAtShow{&window, window.m_decorSize};
    pShown->nHandler = g_signal_connect_data(
        pWidget, "property-notify-event", G_CALLBACK(OnPropertyChanged), pShown,
        [](gpointer pData, GClosure*) { delete static_cast<DecorationsAtShow*>(pData); }, G_CONNECT_AFTER);
#else
    (void)window;
#endif
}
