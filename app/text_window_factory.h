// The one seam between the shell's text views and the editor's text window. Every text view
// (sources, listings, information texts, the error and find lists) asks this factory for the
// window inside its tab. Until the editor registers its own window, the plain text window of
// app/plain_text_window.h stands in: it shows the document's lines with the view's margin and
// gap and takes simple typing.
//
// What a text window gets from its CVeltraView (app/shell_views.h):
//   GetTextDocument()       the document of lines to show and edit (CDocumentTextFile family;
//                           register as its IDocumentView to hear of changes)
//   GetViewKind()           2 source, 0 listing, 1 assembly, 3 other
//   GetMarginWidth()        line-number margin in characters (0: none)
//   GetTextGap()            pixels between margin and text (breakpoint column)
//   GetMarginText(line,...) the margin text of a line and its palette colour index
//   OnCaretMoved(line, col) to call whenever the caret moves (status panes "Ln %d, Col %d", R/O)
//   OnViewFocused()         to call when the window takes the focus
// The window is destroyed when its view goes, before the view's document does, so it may
// unregister from the document in its destructor.
// Commands reach the view by id (ICommandTarget); a text window that handles editing commands
// of its own answers them through the view's OnCommand/OnUpdateCommand.
#pragma once

class wxWindow;
class CVeltraView;

using PfnCreateTextWindow = wxWindow* (*)(wxWindow* pParent, CVeltraView& view);

// Installs the editor's factory (null: the plain window again); answers the one replaced.
PfnCreateTextWindow SetTextWindowFactory(PfnCreateTextWindow pfnFactory);
// The window for a view, made by the installed factory; null when it could not be made.
wxWindow* CreateTextWindow(wxWindow* pParent, CVeltraView& view);
