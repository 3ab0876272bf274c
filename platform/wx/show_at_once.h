// A top-level window shown at once under a window manager. The toolkit holds a window's first show
// back until the window manager has told it the size of its decorations, and meanwhile lays the
// window out at a pixel or two and then at its minimum size: a menu bar given less than its items
// need (a toolkit critical), regions of no size (the drawing library's complaints), buttons with
// no room for their content (toolkit warnings), and a window placed at the screen's corner.
// Shown at once, a window is laid out at its size; its decorations are added when they are known.
#pragma once
#include <wx/toplevel.h>

inline void ShowWithoutWaitingForDecorations(wxTopLevelWindow& window) {
#ifdef __WXGTK__
    // The toolkit keeps the choice in a member of its own; a derived class may reach it.
    struct Access : wxTopLevelWindow {
        static bool wxTopLevelWindowGTK::*Member() { return &Access::m_deferShow; }
    };
    window.*Access::Member() = false;
#else
    (void)window;
#endif
}
