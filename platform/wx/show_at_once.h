// A top-level window shown at once under a window manager. The toolkit holds a window's first show
// back until the window manager has told it the size of its decorations, and meanwhile lays the
// window out at a pixel or two and then at its minimum size: a menu bar given less than its items
// need (a toolkit critical), regions of no size (the drawing library's complaints), buttons with
// no room for their content (toolkit warnings), and a window placed at the screen's corner.
// Shown at once, a window is laid out at its size; when its decorations become known they are
// taken from its inside, so that the window's size stays the one it was given, decorations
// included, as every size read back from it is: a size read at one close and given at the next
// start would otherwise grow by the decorations at every start.
#pragma once

class wxTopLevelWindow;

void ShowWithoutWaitingForDecorations(wxTopLevelWindow& window);
