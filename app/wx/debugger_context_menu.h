// The right-click menus of the program views (the margin menu, the text menu and the menu of the
// configuration block): built from the debugger's menu resources and the symbols under the click,
// shown at the click, and the chosen entry carried out.
#pragma once
#include "debugger/debugger_commands.h"

#include <vector>
#include <wx/gdicmn.h>

class CVeltraView;
class CSymbolMatchList;
class wxMenu;
class wxWindow;
struct CSourcePosition;

// Where a right-click landed in a text view.
struct CTextViewPoint {
    int nLine = -1;
    int nColumn = 0;
    bool bMargin = false;        // left of the text: the margin menu
    bool bInLineNumbers = false; // inside the line-number margin: no identifier is taken
};

// A plain popup of the entries (ids, texts, separators, submenus, greyed entries).
wxMenu* CreatePopupMenu(const std::vector<CContextMenuItem>& items);
// The menu resource (203, 204, 207) as a popup, ready to track.
wxMenu* LoadPopupMenu(int nResource);
// Shows the popup at the window's point until an entry is chosen or the menu dismissed; answers
// the entry's command id (wxID_NONE for none). Entries keep the enabling they were built with.
int TrackProgramViewMenu(wxWindow& window, wxMenu& menu, const wxPoint& point);

// False when the click gives no menu (no document, or below the last line).
bool ShowProgramViewContextMenu(CVeltraView& view, wxWindow* pContent, const wxPoint& screenPoint);
// Menu 207 at the point; its entry runs the Motors and Sensors Setup.
bool ShowConfigContextMenu(CVeltraView& view, wxWindow* pContent, const wxPoint& screenPoint);
// The configuration menu's entry chosen: the Motors and Sensors Setup runs.
bool RunConfigMenuCommand(int nId);
CTextViewPoint ClickOfPoint(CVeltraView& view, const wxPoint& screenPoint);
// The line lies in the configuration block at the top of the compiled user program.
bool IsInConfigurationBlock(CVeltraView& view, int nLine);
// The menu's query for a click: false below the last line. The symbol lists keep the symbols that
// the go-to entries name (symbols: the name under the click; dotted: the name before a ".").
bool BuildProgramViewContextMenu(CVeltraView& view, const CTextViewPoint& click, CContextMenuQuery& query,
                                 CSymbolMatchList& symbols, CSymbolMatchList& dotted);
// Carries out a chosen entry; false for an id the menus do not have.
bool RunProgramViewMenuCommand(CVeltraView& view, int nId, int nLine, const CContextMenuQuery& query,
                               const CSymbolMatchList& symbols);

// The compile's index of the view's document, -1 when it is not a compiled file.
int SourceFileIndexOfView(CVeltraView& view);
// Inserts or removes the breakpoint of a source view's or assembly listing's line (the listing
// of the compiler sets none), every view's markers kept in step.
bool ToggleBreakpointOfViewLine(CVeltraView& view, int nLine);
// Every open source, listing and assembly window's breakpoint markers as the list places them.
void SyncBreakpointMarkersInViews();
// After a compile: the open sources' markers placed again from the list (breakpoints whose line
// is gone dropped with a message), then every view's.
void PlaceBreakpointMarkersAfterCompile();
// Opens the Disassembly window and selects the line where the position's code is listed.
bool ShowDisassemblyForSourceLine(const CSourcePosition& position);
