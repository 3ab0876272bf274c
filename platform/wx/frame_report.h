// A top-level window destroyed without the window manager's last report of its frame. wx hides a
// window it is to destroy at the next idle time; the window manager, letting go of the hidden
// window, reports its frame as of no size, and the toolkit keeps the size it hears for every later
// window of the kind: the next such dialog is placed and laid out without room for its frame and
// squeezed when the frame's real size comes (toolkit warnings, a sheet at the screen's corner).
// A window that is going stops listening to the reports first.
#pragma once

class wxTopLevelWindow;

void DestroyWithoutFrameReport(wxTopLevelWindow& window);
