// The debugger's commands on the application (start, stop, suspend, resume, the steps, run to
// cursor, the breakpoint-at-selection pair) with their enabling rules, and the two right-click
// menus of the program views as a list of entries that the view turns into its menu.
#pragma once
#include <string>
#include <utility>
#include <vector>

enum : int {
    IDM_DEBUG_OPEN = 32935,
    IDM_DEBUG_START = 33366,
    IDM_DEBUG_STOP = 33367,
    IDM_DEBUG_RESUME = 33368,
    IDM_DEBUG_SUSPEND = 33369,
    IDM_DEBUG_STEP_OVER = 33370,
    IDM_DEBUG_STEP_INTO = 33371,
    IDM_DEBUG_STEP_OUT = 33372,
    IDM_DEBUG_STEP_STATEMENT = 33373,
    IDM_DEBUG_RUN_TO_CURSOR = 33374,
    IDM_DEBUG_SET_BREAKPOINT = 33375,
    IDM_DEBUG_CLEAR_BREAKPOINT = 33376,
};

enum : int {
    ID_MENU_TOGGLE_BREAKPOINT = 32900,
    ID_MENU_RUN_TO_LINE = 32901,
    ID_MENU_GO_TO_DISASSEMBLY = 32902,
    ID_MENU_SET_NEXT_INSTRUCTION = 32903,
    ID_MENU_VARIABLE_VALUE = 32904,
    ID_MENU_GO_TO_LISTING = 32906,
    ID_MENU_OPEN_INCLUDE = 32907,
    ID_MENU_GO_TO_SOURCE = 32918,
    ID_MENU_REMOVE_ALL_BREAKPOINTS = 32937,
    ID_MENU_TOGGLE_BOOKMARK = 33200,
    ID_MENU_MEMBER_FIRST = 33230,       // to 33254
    ID_MENU_GO_TO_DECLARATION = 33500,  // + the symbol's number
    ID_MENU_GO_TO_DEFINITION = 33530,   // + the symbol's number
    ID_MENU_EDIT_CONFIGURATION = 32844, // the Motors and Sensors Setup
    ID_MENU_CUT = 57635,
    ID_MENU_COPY = 57634,
    ID_MENU_PASTE = 57637,
};
constexpr int kMaxMenuMembers = 25;
constexpr int kMaxMenuSymbols = 20;

// 1 enabled, 0 disabled, -1 not a debugger command of this table.
int GetDebuggerCommandEnabling(int nId);
// Latches the command's run-control step on the open program-debug window; false when the id is
// not one of the table's (or its rule does not hold).
bool RunDebuggerCommand(int nId);

// ---- The context menus -------------------------------------------------------------------------

struct CContextMenuItem {
    CContextMenuItem() = default;
    CContextMenuItem(int nIdIn, std::string strTextIn, bool bEnabledIn = true)
        : nId(nIdIn), strText(std::move(strTextIn)), bEnabled(bEnabledIn) {}
    int nId = 0; // 0 for a separator or a popup
    std::string strText;
    bool bEnabled = true;
    std::vector<CContextMenuItem> popup;
    bool IsSeparator() const { return nId == 0 && strText.empty() && popup.empty(); }
};

// One symbol of the name under the click.
struct CMenuSymbol {
    std::string strName;
    bool bMacro = false;
    bool bDefinedWhereDeclared = false;
    bool bImplicit = false;              // declared by the use of an undefined identifier
    bool bDeclaredOnClickedLine = false; // in the view's own file
    bool bHasValue = false;
    std::string strValue;
};

enum : int { MENU_DOC_SOURCE = 0, MENU_DOC_LISTING = 1, MENU_DOC_ASSEMBLY = 2, MENU_DOC_OTHER = 3 };

struct CContextMenuQuery {
    bool bMargin = true;
    int nDocumentKind = MENU_DOC_SOURCE;
    std::string strLineText;
    // Margin menu: the line's breakpoint location and marker; the debugger's task status.
    bool bHasBreakpointLocation = false;
    bool bLineHasBreakpoint = false;
    bool bDebuggerOpen = false;
    std::vector<CMenuSymbol> symbols;
    // The members popup (inserted at position 6) and its title; none when empty.
    std::string strMembersType;
    std::vector<std::string> members;
    // Text menu: the selection and the clipboard.
    bool bSelectionEmpty = true;
    bool bClipboardHasText = false;
};

// The menu resources of the program views: the margin menu, the text menu and the menu of the
// configuration block at the top of a program.
enum : int { kTextMenu = 203, kMarginMenu = 204, kConfigMenu = 207 };
// A resource's entries as they stand; none for an unknown id.
std::vector<CContextMenuItem> LoadContextMenuResource(int nResource);
std::vector<CContextMenuItem> BuildContextMenu(const CContextMenuQuery& query);
// The quoted file name of an "#include" line, empty for any other line.
std::string GetIncludeFileName(const std::string& strLineText);
// Doubles every "&" so that a name shows literally in a menu.
std::string EscapeAmpersands(const std::string& strText);

class CSymbol;
// The value a context menu shows for a symbol: a named constant's value, else what the open robot
// window reads for it (the program-debug window asks its global-variables window); false for
// procedures and tasks, and without an answer.
bool GetSymbolValueText(const CSymbol* pSymbol, std::string& strText);
// The menu entries of one symbol: its name, kind and whether it is declared on the clicked line
// of the file nFileIndex, and its value.
CMenuSymbol DescribeMenuSymbol(const CSymbol* pSymbol, int nFileIndex, int nLine);
// The members of a struct or enum type for the members popup (at most 25); empty for none.
std::vector<std::string> GetTypeMemberNames(const CSymbol* pType);
