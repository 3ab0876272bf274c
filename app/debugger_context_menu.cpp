/*
 * Turns a right click in a program view into a menu and carries out the choice. The click is
 * mapped to a text line, the facts about that line and the debugger go into a query, and the
 * entries built from the query become a wxMenu. The menu's answer comes back as an id, which is
 * handled here or forwarded to the view.
 */
#include "app/debugger_context_menu.h"

#include "app/shell_views.h"
#include "app/veltra_app.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "core/message_box.h"
#include "core/text_document.h"
#include "debugger/breakpoints.h"
#include "debugger/debug_access.h"
#include "debugger/debugger_commands.h"
#include "debugger/program_debug.h"
#include "editor/text_view.h"
#include "editor/text_view_model.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>

namespace {

// Calls itself for nested entries, so popups may be of any depth. An entry with a popup uses only
// its text; its id and enabled state are not applied.
void FillMenu(wxMenu& menu, const std::vector<CContextMenuItem>& items) {
    for (const CContextMenuItem& item : items) {
        if (item.IsSeparator()) {
            menu.AppendSeparator();
        } else if (!item.popup.empty()) {
            // The parent menu takes ownership in AppendSubMenu, so the popup is not deleted here.
            auto* pPopup = new wxMenu;
            FillMenu(*pPopup, item.popup);
            menu.AppendSubMenu(pPopup, wxString::FromUTF8(item.strText));
        } else {
            menu.Append(item.nId, wxString::FromUTF8(item.strText));
            menu.Enable(item.nId, item.bEnabled);
        }
    }
}

// The clipboard must be open to be asked for its formats, and is closed again only if the opening
// worked. When it cannot be opened, the answer is false.
bool ClipboardHasText() {
    bool bText = false;
    if (wxTheClipboard->Open()) {
        bText = wxTheClipboard->IsSupported(wxDF_TEXT) || wxTheClipboard->IsSupported(wxDF_UNICODETEXT);
        wxTheClipboard->Close();
    }
    return bText;
}

} // namespace

// Compares document pointers, so the index is the file's place in g_sourceFiles. A view without a
// document skips the loop and gets -1.
int SourceFileIndexOfView(CVeltraView& view) {
    CDocumentWithText* pDocument = view.GetTextDocument();
    for (int i = 0; pDocument && i < g_sourceFiles.GetCount(); ++i)
        if (g_sourceFiles.GetFile(i) == pDocument)
            return i;
    return -1;
}

bool ShowProgramViewContextMenu(CVeltraView& view, wxWindow* pContent, const wxPoint& screenPoint) {
    auto* pText = dynamic_cast<CTextView*>(pContent);
    CDocumentWithText* pDocument = view.GetTextDocument();
    if (!pText || !pDocument)
        return false;
    TextViewModel& model = pText->Model();
    // A menu asked for from the keyboard has no mouse position and arrives as wxDefaultPosition;
    // it is placed at the window's top left corner, and the line found there is used.
    const wxPoint point =
        screenPoint == wxDefaultPosition ? wxPoint(0, 0) : pText->ScreenToClient(screenPoint);
    const TextPosition position = model.PointToPosition(point.x + model.GetCharWidth() / 2, point.y, true);
    const int nLine = position.nLine;
    if (nLine < 0 || nLine >= pDocument->GetLineCount())
        return false;
    const int nFile = SourceFileIndexOfView(view);
    CContextMenuQuery query;
    // Everything left of the text counts as margin and is told to the menu builder.
    query.bMargin = point.x < model.GetTextLeft();
    query.nDocumentKind = view.GetViewKind() == 2   ? MENU_DOC_SOURCE
                          : view.GetViewKind() == 1 ? MENU_DOC_ASSEMBLY
                          : view.GetViewKind() == 0 ? MENU_DOC_LISTING
                                                    : MENU_DOC_OTHER;
    query.strLineText = pDocument->GetLineString(nLine);
    // Breakpoints are set by file index and line, so the view must show source and its document
    // must be a compiled file.
    query.bHasBreakpointLocation = query.nDocumentKind == MENU_DOC_SOURCE && nFile >= 0;
    // The mask covers marker bits 2 to 17: markers 0x3 give false, 0x4 gives true.
    query.bLineHasBreakpoint = (pDocument->GetLineMarkers(nLine) & 0x3FFFC) != 0;
    query.bDebuggerOpen = GetProgramDebugWindow() != nullptr;
    query.bSelectionEmpty = !model.HasSelection();
    query.bClipboardHasText = ClipboardHasText();
    wxMenu menu;
    FillMenu(menu, BuildContextMenu(query));
    // Waits for the user's choice. A menu closed without one gives an id that matches no case, and
    // the answer is still true because the menu was shown.
    const int nId = pText->GetPopupMenuSelectionFromUser(menu, point);
    switch (nId) {
    case ID_MENU_TOGGLE_BREAKPOINT:
        ToggleBreakpointAtLine(pDocument, BKPT_SOURCE_LINE, 0, nFile, nLine);
        pText->Refresh();
        break;
    case ID_MENU_REMOVE_ALL_BREAKPOINTS:
        RemoveAllBreakpoints(pDocument);
        pText->Refresh();
        break;
    case ID_MENU_OPEN_INCLUDE: {
        std::string strName = GetIncludeFileName(query.strLineText);
        if (FindSourceFile(strName) && theApp)
            theApp->OpenDocumentFile(strName);
        break;
    }
    case ID_MENU_SET_NEXT_INSTRUCTION:
        // Asks for the window at the time of the choice, as the query's answer dates from before
        // the menu opened.
        if (!GetProgramDebugWindow())
            VeltraMessageBox("Command only valid when 'Debug Window' is open", MB_OK | MB_ICONERROR);
        else
            SetNextInstructionAtLine(pDocument, nFile, nLine);
        break;
    case ID_MENU_TOGGLE_BOOKMARK:
    case ID_MENU_CUT:
    case ID_MENU_COPY:
    case ID_MENU_PASTE:
        view.ForwardCommand(nId);
        break;
    default:
        break;
    }
    return true;
}
