// The right-click menus of the program views (the margin menu and the text menu): built from the
// debugger's list of entries, shown at the click, and the chosen entry carried out.
#pragma once
#include <wx/gdicmn.h>

class CVeltraView;
class wxWindow;

// False when the click gives no menu (no document, or below the last line).
bool ShowProgramViewContextMenu(CVeltraView& view, wxWindow* pContent, const wxPoint& screenPoint);
// The compile's index of the view's document, -1 when it is not a compiled file.
int SourceFileIndexOfView(CVeltraView& view);
