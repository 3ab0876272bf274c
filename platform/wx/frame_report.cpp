#include "platform/wx/frame_report.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <glib-object.h>
#endif

void DestroyWithoutFrameReport(wxTopLevelWindow& window) {
#ifdef __WXGTK__
    // wx listens on the window's own widget, with the window as the handler's data.
    if (auto* pWidget = static_cast<GObject*>(static_cast<void*>(window.GetHandle()))) {
        const guint nSignal = g_signal_lookup("property-notify-event", G_OBJECT_TYPE(pWidget));
        if (nSignal != 0)
            g_signal_handlers_disconnect_matched(pWidget,
                                                 GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                                 nSignal, 0, nullptr, nullptr, &window);
    }
#endif
    window.Destroy();
}
