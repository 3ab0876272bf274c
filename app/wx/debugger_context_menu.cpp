/*
 * Builds the context menu of the text views and carries out the chosen command.
 * ShowProgramViewContextMenu turns the click into a line and column, gives a line of the
 * configuration block its own short menu, and otherwise fills a query that describes the line, the
 * selection and the symbols under the click. The menu is made from that query, and the query and
 * symbol list then go on to RunProgramViewMenuCommand, because some command ids are offsets into
 * them. Source files and symbols come from the shared compilation state, so a view is matched to
 * its file by document object. Changes to breakpoints end in a sync of the markers in the open
 * documents.
 */
#include "app/wx/debugger_context_menu.h"

#include "app/command_ids.h"
#include "app/text_documents.h"
#include "app/wx/doc_templates.h"
#include "app/wx/info_windows.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_match_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/instruction.h"
#include "core/config_pragma.h"
#include "core/message_box.h"
#include "core/robot_config.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"
#include "debugger/breakpoints.h"
#include "debugger/debug_access.h"
#include "debugger/debugger_commands.h"
#include "debugger/program_debug.h"
#include "editor/text_view_model.h"
#include "editor/wx/clipboard_watch.h"
#include "editor/wx/text_view.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>

namespace {

// Recurses for nested popups. An entry with a popup gives just its text: its own id and enabled
// state are not used. The parent menu takes ownership of each submenu, so deleting the top menu
// frees the whole tree.
void FillMenu(wxMenu& menu, const std::vector<CContextMenuItem>& items) {
    for (const CContextMenuItem& item : items) {
        if (item.IsSeparator()) {
            menu.AppendSeparator();
        } else if (!item.popup.empty()) {
            auto* pPopup = new wxMenu;
            FillMenu(*pPopup, item.popup);
            menu.AppendSubMenu(pPopup, wxString::FromUTF8(item.strText));
        } else {
            // The system's ids lie above what a menu item may carry: each gets its item id.
            menu.Append(ToItemId(item.nId), wxString::FromUTF8(item.strText));
            menu.Enable(ToItemId(item.nId), item.bEnabled);
        }
    }
}

// The view's lines and selection as the identifier lookups read them.
class CViewLines : public ILineSource {
  public:
    // Holds references, so it must not outlive the document and the model; it is meant for lookups
    // during one call.
    CViewLines(const CDocumentWithText& document, TextViewModel& model)
        : m_document(document), m_model(model) {}
    int GetLineCount() const override { return m_document.GetLineCount(); }
    std::string GetLine(int nLine) const override { return m_document.GetLineString(nLine); }
    // Gives an empty string unless the selection is non-empty and lies within one line.
    std::string GetSelectedWord() const override {
        TextPosition start, end;
        m_model.GetSelection(start, end);
        if (start.nLine != end.nLine || start == end)
            return std::string();
        const std::string strLine = m_document.GetLineString(start.nLine);
        // A selection may reach past the end of the text: columns 3 to 8 on a line of 5 characters
        // give an empty string. The test also keeps substr from throwing on a start beyond the
        // end.
        if (start.nColumn < 0 || size_t(end.nColumn) > strLine.size())
            return std::string();
        // The end column is exclusive: columns 4 to 9 give the 5 characters from index 4.
        return strLine.substr(size_t(start.nColumn), size_t(end.nColumn - start.nColumn));
    }

  private:
    const CDocumentWithText& m_document;
    TextViewModel& m_model;
};

// Null for a null view and for a view whose content window is not the editor's text view, so
// callers test the result.
CTextView* TextViewOf(CVeltraView* pView) {
    return pView ? dynamic_cast<CTextView*>(pView->GetContentWindow()) : nullptr;
}

// The line selected, the caret at its start and in sight.
void SelectViewLine(CVeltraView* pView, int nLine) {
    CTextView* pText = TextViewOf(pView);
    CDocumentWithText* pDocument = pView ? pView->GetTextDocument() : nullptr;
    if (!pText || !pDocument || nLine < 0 || nLine >= pDocument->GetLineCount())
        return;
    TextViewModel& model = pText->Model();
    model.SetSelection({0, nLine}, {pDocument->GetLineLength(nLine), nLine});
    model.MoveCaretTo({0, nLine});
    model.EnsureLineVisible({0, nLine}, false);
    model.UpdateCaretPos(); // the window's caret follows, or the old one stays on the screen
    pText->Refresh();
}

// The line of the assembly listing that the source position's code starts at: its listed source
// line, else its first instruction.
int FindDisassemblyLine(const CDocumentWithText& listing, const CSourcePosition& position) {
    const int nLine = FindLineOfSourcePosition(&listing, position);
    if (nLine >= 0)
        return nLine;
    CInstruction* pInstruction = FindBreakpointInstruction(position, 0);
    // The listing is searched for the instruction's serial number as a line reference; -1 when the
    // position has no instruction.
    return pInstruction ? listing.FindLineByReference(pInstruction->nSerial) : -1;
}

// The symbols of the name, described for the menu, and the members popup when one applies.
void AddSymbolsToQuery(CContextMenuQuery& query, CSymbolMatchList& symbols, const std::string& strName,
                       bool bSelectedWord, bool bCanEdit, int nFile, int nLine) {
    symbols.CollectAll(strName);
    // Keeps the order of the match list, since RunProgramViewMenuCommand uses the offset within a
    // command id as an index into that same list.
    for (int i = 0; i < symbols.GetCount(); ++i)
        query.symbols.push_back(DescribeMenuSymbol(symbols.GetSymbol(i), nFile, nLine));
    // Choosing a member pastes text, so the popup needs an editable view, and it needs a selected
    // word that matches exactly one symbol, or the type would be ambiguous.
    if (bSelectedWord && bCanEdit && symbols.GetCount() == 1)
        if (CSymbol* pType = symbols.GetSingleTypeSymbol()) {
            query.strMembersType = pType->GetName();
            query.members = GetTypeMemberNames(pType);
        }
}

// Inserts by way of the clipboard, so the text the user had copied before is replaced.
void PasteText(CVeltraView& view, const std::string& strText) {
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here.
        if (wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(strText))))
            NoteClipboardText();
        // Closed before the command is forwarded, so that the view's own paste can open the
        // clipboard.
        wxTheClipboard->Close();
    }
    view.ForwardCommand(ID_MENU_PASTE);
}

// The position ShowDisassemblyForSourceLine handled last; a repeated request for it leaves the
// listing's selection alone.
CSourcePosition g_posLastDisassembly = g_posNone;

// The source line a view line shows: a source view's own; in the listings the line's object,
// or the compiler's source line it copies (those carry the source line's serial).
CSourcePosition LineSourcePosition(CVeltraView& view, const CDocumentWithText& document, int nFile,
                                   int nLine) {
    // The file index may be -1 here, when the document is not among the compiled source files.
    if (view.GetViewKind() == 2)
        return CSourcePosition(nFile, nLine);
    CSourcePosition position = document.GetLineSourcePosition(nLine);
    const CTextLine* pLine = document.GetLine(nLine);
    // A reference id of 0 stands for no reference, so such a line keeps g_posNone.
    if (position == g_posNone && pLine && pLine->nLineRefId != 0)
        FindSourceLineBySerial(pLine->nLineRefId, position);
    return position;
}

// The chosen entry as the system's command id; wxID_NONE when the menu was dismissed.
int TrackPopupMenu(wxWindow& window, wxMenu& menu, const wxPoint& point) {
    // The entries keep the state the menu was built with: the frame's update handlers, asked on
    // the way up from the window, know nothing of them.
    auto keepAsBuilt = [](wxUpdateUIEvent& event) {
        auto* pMenu = dynamic_cast<wxMenu*>(event.GetEventObject());
        // The event's id is looked up in the menu that raised it; an event from anything else is
        // skipped on to the usual handlers.
        wxMenuItem* pItem = pMenu ? pMenu->FindItem(event.GetId()) : nullptr;
        if (!pItem) {
            event.Skip();
            return;
        }
        event.Enable(pItem->IsEnabled());
    };
    // The lambda has a name because Unbind finds a functor by its identity: a second lambda with
    // the same body would not match, and the handler would stay bound after the menu.
    window.Bind(wxEVT_UPDATE_UI, keepAsBuilt);
    // Runs the menu modally and comes back once an entry is chosen or the menu is dismissed.
    const int nItem = window.GetPopupMenuSelectionFromUser(menu, point);
    window.Unbind(wxEVT_UPDATE_UI, keepAsBuilt);
    // Undoes the ToItemId of FillMenu. wxID_NONE is kept apart, as it was never a converted id.
    return nItem == wxID_NONE ? wxID_NONE : FromItemId(nItem);
}

} // namespace

// Gives callers outside this file the same tracking, with the enabled states kept and the result
// turned back into a command id.
int TrackProgramViewMenu(wxWindow& window, wxMenu& menu, const wxPoint& point) {
    return TrackPopupMenu(window, menu, point);
}

// The caller owns the menu and deletes it after tracking.
wxMenu* CreatePopupMenu(const std::vector<CContextMenuItem>& items) {
    auto* pMenu = new wxMenu;
    FillMenu(*pMenu, items);
    return pMenu;
}

wxMenu* LoadPopupMenu(int nResource) {
    return CreatePopupMenu(LoadContextMenuResource(nResource));
}

bool IsInConfigurationBlock(CVeltraView& view, int nLine) {
    const CDocumentWithText* pDocument = view.GetTextDocument();
    if (!pDocument)
        return false;
    const auto* pProgram = dynamic_cast<const CVeltraDoc*>(pDocument);
    // The block is recognised in a source view of a user program, and just once a compile has left
    // a program node.
    if (view.GetViewKind() != 2 || !pProgram || !pProgram->IsUserProgram() || !TheCompilation().pProgramNode)
        return false;
    const MotorSensorConfig* pConfig = TheCompilation().pProgramNode->GetMotorSensorConfig();
    if (pConfig && pConfig->blockLineCount > 0)
        return nLine < pConfig->blockLineCount;
    // A compile that recorded no block (its main task's code never read it) leaves the block as
    // the text holds it.
    MotorSensorConfig scratch;
    // Parsed into a scratch object for the line count alone, so the compiled configuration stays
    // as it is.
    return nLine < ParseConfigText(scratch, *pDocument, true);
}

// Compares document objects, not paths. The result is -1 for a listing and for a source that is
// not part of the compilation, and callers must expect it.
int SourceFileIndexOfView(CVeltraView& view) {
    CDocumentWithText* pDocument = view.GetTextDocument();
    for (int i = 0; pDocument && i < TheCompilation().sourceFiles.GetCount(); ++i)
        if (TheCompilation().sourceFiles.GetFile(i) == pDocument)
            return i;
    return -1;
}

// Works through the open documents. The two listings are known by their slots in g_apInfoDocuments
// and get -1 for the file index, as neither stands for a single source file.
void SyncBreakpointMarkersInViews() {
    for (CShellDocument* pShell : GetAllShellDocuments()) {
        CDocumentWithText* pDocument = pShell->GetTextDocument();
        if (!pDocument)
            continue;
        if (pDocument == g_apInfoDocuments[1]) {
            SyncBreakpointMarkers(*pDocument, BKPT_DOC_LISTING, -1);
            continue;
        }
        if (pDocument == g_apInfoDocuments[0]) {
            SyncBreakpointMarkers(*pDocument, BKPT_DOC_ASSEMBLY, -1);
            continue;
        }
        // Does not stop at the first match, so a document that appears under several indices is
        // synced for each of them.
        for (int i = 0; i < TheCompilation().sourceFiles.GetCount(); ++i)
            if (TheCompilation().sourceFiles.GetFile(i) == pDocument)
                SyncBreakpointMarkers(*pDocument, BKPT_DOC_SOURCE, i);
    }
}

bool ToggleBreakpointOfViewLine(CVeltraView& view, int nLine) {
    CDocumentWithText* pDocument = view.GetTextDocument();
    if (!pDocument || nLine < 0 || nLine >= pDocument->GetLineCount())
        return false;
    const int nFile = SourceFileIndexOfView(view);
    bool bDone = false;
    // A source outside the compilation has index -1 and gets no breakpoint. View kinds other than
    // 2 and 1 toggle nothing, and the result stays false.
    if (view.GetViewKind() == 2 && nFile >= 0)
        bDone = ToggleBreakpointAtLine(pDocument, BKPT_SOURCE_LINE, 0, nFile, nLine);
    else if (view.GetViewKind() == 1)
        bDone = ToggleAssemblyBreakpoint(*pDocument, nLine);
    // A breakpoint can show in the source and in the listings at once, so the other open documents
    // are brought up to date as well.
    SyncBreakpointMarkersInViews();
    if (CTextView* pText = TextViewOf(&view))
        pText->Refresh();
    return bDone;
}

void PlaceBreakpointMarkersAfterCompile() {
    if (!GetMainBreakpointList())
        return;
    for (int i = 0; i < TheCompilation().sourceFiles.GetCount(); ++i) {
        // Files without an open document are passed over here, so their breakpoints are not
        // checked against the text.
        CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(i);
        if (pFile && FindShellDocument(pFile))
            ShowBreakpointMarkers(pFile, i); // a line that is gone drops its breakpoint, said so
    }
    // Comes after the loop, because a breakpoint dropped there must lose its marker in the
    // listings too.
    SyncBreakpointMarkersInViews();
}

bool ShowDisassemblyForSourceLine(const CSourcePosition& position) {
    // The window is opened first, since the listing's document is there to be found only while its
    // window is open.
    ShowInfoWindow(0);
    CShellDocument* pShell = FindInfoDocument(0);
    CDocumentWithText* pListing = pShell ? pShell->GetTextDocument() : nullptr;
    // The same position as last time returns false and leaves the selection and caret where the
    // user may have moved them.
    if (!pListing || position == g_posLastDisassembly)
        return false;
    // Stored before the search, so a position with no line in the listing counts as handled as
    // well.
    g_posLastDisassembly = position;
    const int nLine = FindDisassemblyLine(*pListing, position);
    if (nLine < 0)
        return false;
    SelectViewLine(GetFirstVeltraView(pShell), nLine);
    return true;
}

// Fills the query for one click. The two match lists belong to the caller because symbols is
// needed again when the command runs. On a view without a text window or a line out of range it
// returns false and leaves the query untouched.
bool BuildProgramViewContextMenu(CVeltraView& view, const CTextViewPoint& click, CContextMenuQuery& query,
                                 CSymbolMatchList& symbols, CSymbolMatchList& dotted) {
    auto* pText = TextViewOf(&view);
    CDocumentWithText* pDocument = view.GetTextDocument();
    if (!pText || !pDocument || click.nLine < 0 || click.nLine >= pDocument->GetLineCount())
        return false;
    TextViewModel& model = pText->Model();
    const int nLine = click.nLine;
    const int nFile = SourceFileIndexOfView(view);
    // Starts from defaults, so nothing from an earlier click remains in a query that is used
    // again.
    query = CContextMenuQuery();
    query.bMargin = click.bMargin;
    query.nDocumentKind = view.GetViewKind() == 2   ? MENU_DOC_SOURCE
                          : view.GetViewKind() == 1 ? MENU_DOC_ASSEMBLY
                          : view.GetViewKind() == 0 ? MENU_DOC_LISTING
                                                    : MENU_DOC_OTHER;
    query.strLineText = pDocument->GetLineString(nLine);
    if (query.nDocumentKind == MENU_DOC_SOURCE) {
        query.bHasBreakpointLocation = nFile >= 0;
    } else if (query.nDocumentKind == MENU_DOC_ASSEMBLY) {
        CSourcePosition position;
        int32_t nValue = 0;
        // Only the yes or no matters here; the position and value the call fills in are not used.
        query.bHasBreakpointLocation = AssemblyBreakpointLocation(*pDocument, nLine, position, nValue);
    }
    // The mask covers bits 2 to 17: markers of 0x3 give false, 0x4 gives true.
    query.bLineHasBreakpoint = (pDocument->GetLineMarkers(nLine) & 0x3FFFC) != 0;
    query.bDebuggerOpen = GetProgramDebugWindow() != nullptr;
    query.bSelectionEmpty = !model.HasSelection();
    query.bClipboardHasText = !click.bMargin && ClipboardHoldsText();

    // Reads the selection live from the model, so a selected word can take part in the identifier
    // lookup.
    const CViewLines lines(*pDocument, model);
    std::string strName;
    bool bSelectedWord = false;
    // Excludes only a click in the line numbers. The column between the numbers and the text
    // counts as margin, yet a click there still looks for an identifier.
    if ((!click.bMargin || !click.bInLineNumbers) &&
        GetIdentifierAtPosition(lines, click.nColumn, nLine, strName, bSelectedWord))
        AddSymbolsToQuery(query, symbols, strName, bSelectedWord, model.CanEdit(), nFile, nLine);
    else
        symbols.Clear();
    // Handles a click after "name." and uses a match list of its own, so the indices of the list
    // behind the declaration and definition entries stay valid. It runs second, so its members
    // replace those AddSymbolsToQuery may have stored.
    if (!click.bMargin && GetIdentifierBeforeDot(click.nColumn, nLine, lines, strName) &&
        dotted.FindGlobal(strName))
        if (CSymbol* pType = dotted.GetPrimaryTypeSymbol()) {
            query.strMembersType = pType->GetName();
            query.members = GetTypeMemberNames(pType);
        }
    return true;
}

// The query and symbols must be the ones the menu was built from, or an id would select the wrong
// entry. True means that the id was recognised, not that the command had an effect. The line is
// checked again, since the menu ran an event loop in between.
bool RunProgramViewMenuCommand(CVeltraView& view, int nId, int nLine, const CContextMenuQuery& query,
                               const CSymbolMatchList& symbols) {
    CTextView* pText = TextViewOf(&view);
    CDocumentWithText* pDocument = view.GetTextDocument();
    if (!pDocument || nLine < 0 || nLine >= pDocument->GetLineCount())
        return false;
    const int nFile = SourceFileIndexOfView(view);
    // For a line of a listing this finds the source line behind it, so the jumps to the source and
    // to the disassembly work from there too.
    const CSourcePosition position = LineSourcePosition(view, *pDocument, nFile, nLine);
    // The offset within the range is the symbol's index: ID_MENU_GO_TO_DECLARATION + 2 goes to the
    // third symbol. The same holds for the definition range below.
    if (nId >= ID_MENU_GO_TO_DECLARATION && nId < ID_MENU_GO_TO_DECLARATION + kMaxMenuSymbols) {
        if (CSymbol* pSymbol = symbols.GetSymbol(nId - ID_MENU_GO_TO_DECLARATION))
            ShowSourceLine(pSymbol->posDeclared);
        return true;
    }
    if (nId >= ID_MENU_GO_TO_DEFINITION && nId < ID_MENU_GO_TO_DEFINITION + kMaxMenuSymbols) {
        if (CSymbol* pSymbol = symbols.GetSymbol(nId - ID_MENU_GO_TO_DEFINITION))
            ShowSourceLine(pSymbol->GetDefinitionPosition());
        return true;
    }
    if (nId >= ID_MENU_MEMBER_FIRST && nId < ID_MENU_MEMBER_FIRST + kMaxMenuMembers) {
        const size_t k = size_t(nId - ID_MENU_MEMBER_FIRST);
        // The id range is fixed while the list may be shorter, so the index is checked before use.
        if (k < query.members.size())
            PasteText(view, query.members[k]);
        return true;
    }
    switch (nId) {
    case ID_MENU_TOGGLE_BREAKPOINT:
        ToggleBreakpointOfViewLine(view, nLine);
        break;
    case ID_MENU_REMOVE_ALL_BREAKPOINTS:
        RemoveAllBreakpoints(pDocument);
        // The call above is given this document alone; the sync updates the markers in the other
        // open ones.
        SyncBreakpointMarkersInViews();
        break;
    case ID_MENU_RUN_TO_LINE:
        break; // the line is redrawn below
    case ID_MENU_OPEN_INCLUDE: {
        std::string strName = GetIncludeFileName(query.strLineText);
        // The include opens only when its file can be found, and its frame is activated only when
        // a view was really made.
        if (FindSourceFile(strName))
            if (CVeltraView* pOpened = OpenSourceDocumentWindow(strName))
                ActivateViewFrame(pOpened);
        break;
    }
    case ID_MENU_SET_NEXT_INSTRUCTION:
        // The debug window may have been closed since the menu was built, so the state is tested
        // again here.
        if (!GetProgramDebugWindow())
            VeltraMessageBox("Command only valid when 'Debug Window' is open", MB_OK | MB_ICONERROR);
        else
            SetNextInstructionAtLine(pDocument, nFile, nLine);
        break;
    case ID_MENU_GO_TO_DISASSEMBLY:
        ShowDisassemblyForSourceLine(position);
        break;
    case ID_MENU_GO_TO_LISTING:
        ShowInfoWindow(1);
        break;
    case ID_MENU_GO_TO_SOURCE:
        ShowSourceLine(position);
        break;
    case ID_MENU_TOGGLE_BOOKMARK:
    case ID_MENU_CUT:
    case ID_MENU_COPY:
    case ID_MENU_PASTE:
        // Bookmarks and clipboard commands belong to the view, which gets the id unchanged.
        view.ForwardCommand(nId);
        break;
    default:
        // An unknown id is reported to the caller, and the view is not redrawn.
        return false;
    }
    if (pText)
        pText->Refresh();
    return true;
}

CTextViewPoint ClickOfPoint(CVeltraView& view, const wxPoint& screenPoint) {
    CTextViewPoint click;
    CTextView* pText = TextViewOf(&view);
    if (!pText)
        return click;
    TextViewModel& model = pText->Model();
    // wxDefaultPosition is what a context menu event carries when it comes from the keyboard; the
    // window's top left corner then serves as the click.
    const wxPoint point =
        screenPoint == wxDefaultPosition ? wxPoint(0, 0) : pText->ScreenToClient(screenPoint);
    // Half a character is added so that a click goes to the nearer gap between characters: with
    // characters 8 pixels wide, a click 5 pixels into one asks for the point 9 pixels in, which is
    // past its right edge.
    const int nHalf = model.GetCharWidth() / 2;
    const TextPosition position = model.PointToPosition(point.x + nHalf, point.y, true);
    click.nLine = position.nLine;
    click.nColumn = position.nColumn;
    click.bMargin = point.x + nHalf < model.GetTextLeft();
    // Tested without the half character, so the edge of the line numbers is exact to the pixel,
    // while bMargin above shares the rounding of the column.
    click.bInLineNumbers = point.x < model.GetMarginWidth();
    return click;
}

bool ShowConfigContextMenu(CVeltraView& view, wxWindow* pContent, const wxPoint& screenPoint) {
    wxMenu* pMenu = LoadPopupMenu(kConfigMenu);
    const wxPoint point =
        screenPoint == wxDefaultPosition ? wxPoint(0, 0) : pContent->ScreenToClient(screenPoint);
    const int nId = TrackPopupMenu(*pContent, *pMenu, point);
    delete pMenu;
    (void)view;
    // A dismissed menu gives wxID_NONE, which RunConfigMenuCommand ignores, so no test is needed
    // here.
    RunConfigMenuCommand(nId);
    // True because a menu was shown, whether or not an entry was chosen.
    return true;
}

// Acts on a single id and needs the application object; otherwise it returns false without routing
// anything.
bool RunConfigMenuCommand(int nId) {
    return nId == ID_MENU_EDIT_CONFIGURATION && theApp && theApp->RouteCommand(ID_MENU_EDIT_CONFIGURATION);
}

// True means that a menu was shown, even if it was dismissed. False means that the view has no
// text window or document, or that the click fell on no line.
bool ShowProgramViewContextMenu(CVeltraView& view, wxWindow* pContent, const wxPoint& screenPoint) {
    CDocumentWithText* pDocument = view.GetTextDocument();
    if (!TextViewOf(&view) || !pDocument)
        return false;
    const CTextViewPoint click = ClickOfPoint(view, screenPoint);
    if (click.nLine < 0 || click.nLine >= pDocument->GetLineCount())
        return false;
    // Comes before the query is built: inside the configuration block the program menu is replaced
    // as a whole, so no symbols are looked up for it.
    if (IsInConfigurationBlock(view, click.nLine))
        return ShowConfigContextMenu(view, pContent, screenPoint);
    CContextMenuQuery query;
    // Both lists stay alive until the command has run, since the chosen id may index into symbols.
    CSymbolMatchList symbols, dotted;
    if (!BuildProgramViewContextMenu(view, click, query, symbols, dotted))
        return false;
    wxMenu* pMenu = CreatePopupMenu(BuildContextMenu(query));
    const wxPoint point =
        screenPoint == wxDefaultPosition ? wxPoint(0, 0) : pContent->ScreenToClient(screenPoint);
    const int nId = TrackPopupMenu(*pContent, *pMenu, point);
    // Safe to free before the command runs, because the choice is already a plain id and the
    // command reads the query, not the menu.
    delete pMenu;
    if (nId != wxID_NONE)
        RunProgramViewMenuCommand(view, nId, click.nLine, query, symbols);
    return true;
}
