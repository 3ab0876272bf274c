// The one seam between the shell's text views and the editor's text window. Every text view
// (sources, listings, information texts, the error and find lists) asks this factory for the
// window inside its tab: by default the editor's editable view (editor/wx/text_view.h) for program
// sources and its read-only view for the others. Tests may install a factory of their own.
//
// What a text window gets from its CVeltraView (app/wx/shell_views.h):
//   GetTextDocument()       the document of lines to show and edit (CDocumentTextFile family;
//                           register as its IDocumentView to hear of changes)
//   GetViewKind()           2 source, 0 listing, 1 assembly, 3 other
//   GetMarginWidth()        line-number margin in characters (0: none)
//   GetTextGap()            pixels between margin and text (breakpoint column)
//   GetMarginText(line,...) the margin text of a line and its palette colour index
//   OnCaretMoved(line, col) may be called when the caret moves (status panes "Ln %d, Col %d", R/O)
//   OnViewFocused()         to call when the window takes the focus
// The frame also asks the window for panes 32881 and 32883 with update-UI events while idle, and
// the view passes the commands and update questions of the editor's ids that no table of the
// application or frame answers on to the window (wxEVT_MENU and wxEVT_UPDATE_UI, not propagated).
// The window is destroyed when its view goes, before the view's document does, so it may
// unregister from the document in its destructor.
// Commands reach the view by id (ICommandTarget); a text window that handles editing commands
// of its own answers them through the view's OnCommand/OnUpdateCommand.
#pragma once

class wxWindow;
class CVeltraView;

using PfnCreateTextWindow = wxWindow* (*)(wxWindow* pParent, CVeltraView& view);

// Installs a factory (null: the editor's windows again); answers the one replaced.
PfnCreateTextWindow SetTextWindowFactory(PfnCreateTextWindow pfnFactory);
// The window for a view, made by the installed factory; null when it could not be made.
wxWindow* CreateTextWindow(wxWindow* pParent, CVeltraView& view);
