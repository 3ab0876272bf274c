/*
 * Decides which debugger commands are enabled, queues them on the program-debug window, and builds
 * the right-click menus of the program views as plain data. Commands come from one table:
 * GetDebuggerCommandEnabling tests a row's rule against the debug state, and RunDebuggerCommand
 * repeats that test before it latches the step. For the menus, DescribeMenuSymbol and
 * GetTypeMemberNames turn symbols into plain records. BuildContextMenu takes such records in its
 * query, starts from a resource's entries, removes what does not fit the click and adds the symbol
 * entries.
 */
#include "debugger/debugger_commands.h"

#include "compiler/codegen/operand_text.h"
#include "compiler/frontend/symbol_match_list.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/operand.h"
#include "core/platform_model.h"
#include "debugger/debug_access.h"
#include "debugger/debug_window_manager.h"
#include "debugger/global_variables_window.h"
#include "debugger/program_debug.h"
#include "link/link_format.h"

#include <algorithm>

namespace {

// The rule of each command, by the debug state s, once a status read has been shown.
bool RuleHolds(char cRule, int s) {
    // State 3 separates the rules: A and E hold there while B, C and D fail, so start and step
    // into are enabled but stop, resume and step over are not. A negative state or one above 10
    // fails every rule.
    switch (cRule) {
    case 'A':
        return s >= 0 && s <= 10;
    case 'B':
        return s >= 0 && s <= 10 && s != 3;
    case 'C':
        return s >= 1 && s <= 10 && s != 3;
    case 'D':
        return s == 0;
    case 'E':
        return s >= 1 && s <= 10;
    default:
        return false;
    }
}

struct CommandRow {
    int nId;
    char cRule; // 'W': the program-debug window is open; '-': never (no action is settled)
    int nLatch; // 0 none
};
// Step over and step statement latch the same number, 5, so the window gets the same request for
// both. Latch 0 keeps RunDebuggerCommand from queuing anything.
const CommandRow kCommands[] = {
    {IDM_DEBUG_START, 'A', 7},
    {IDM_DEBUG_STOP, 'B', 8},
    {IDM_DEBUG_RESUME, 'C', 2},
    {IDM_DEBUG_SUSPEND, 'D', 1},
    {IDM_DEBUG_STEP_OVER, 'C', 5},
    {IDM_DEBUG_STEP_INTO, 'E', 4},
    {IDM_DEBUG_STEP_OUT, 'C', 6},
    {IDM_DEBUG_STEP_STATEMENT, 'C', 5},
    {IDM_DEBUG_RUN_TO_CURSOR, 'W', 3},
    {IDM_DEBUG_SET_BREAKPOINT, '-', 0},
    {IDM_DEBUG_CLEAR_BREAKPOINT, '-', 0},
};

const CommandRow* FindCommand(int nId) {
    for (const CommandRow& row : kCommands)
        if (row.nId == nId)
            return &row;
    return nullptr;
}

} // namespace

int GetDebuggerCommandEnabling(int nId) {
    const CommandRow* pRow = FindCommand(nId);
    if (!pRow)
        return -1;
    if (pRow->cRule == '-' || !GetProgramDebugWindow())
        return 0;
    if (pRow->cRule == 'W')
        return 1;
    // The state counts only after a status has been shown; until then these commands stay
    // disabled, while 'W' above needs just the open window.
    return g_debugger.bStatusShown && RuleHolds(pRow->cRule, DebugStatusBlock.nState) ? 1 : 0;
}

bool RunDebuggerCommand(int nId) {
    const CommandRow* pRow = FindCommand(nId);
    // An enabling of 1 also proves that the program-debug window exists, which the call below
    // relies on without a null check of its own.
    if (!pRow || pRow->nLatch == 0 || GetDebuggerCommandEnabling(nId) != 1)
        return false;
    GetProgramDebugWindow()->QueueDebugCommand(pRow->nLatch);
    return true;
}

// ---- the context menus ---------------------------------------------------------------------------

std::string EscapeAmpersands(const std::string& strText) {
    std::string strOut;
    for (char c : strText) {
        strOut += c;
        if (c == '&')
            strOut += '&';
    }
    return strOut;
}

// Tabs become spaces first, so that trimming has one blank character to deal with. An indented
// #include "a.h" // x gives a.h. A name in angle brackets gives an empty string, and so does an
// empty pair of quotes. Without a closing quote the rest of the line is taken.
std::string GetIncludeFileName(const std::string& strLineText) {
    std::string s = strLineText;
    std::replace(s.begin(), s.end(), '\t', ' ');
    auto trim = [](std::string& t) {
        size_t b = t.find_first_not_of(' ');
        size_t e = t.find_last_not_of(' ');
        t = b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
    };
    trim(s);
    const std::string kInclude = "#include";
    if (s.compare(0, kInclude.size(), kInclude) != 0)
        return std::string();
    s.erase(0, kInclude.size());
    trim(s);
    if (s.empty() || s[0] != '"')
        return std::string();
    size_t nEnd = s.find('"', 1);
    return s.substr(1, nEnd == std::string::npos ? std::string::npos : nEnd - 1);
}

namespace {

using Items = std::vector<CContextMenuItem>;

void Remove(Items& menu, int nId) {
    menu.erase(
        std::remove_if(menu.begin(), menu.end(), [&](const CContextMenuItem& i) { return i.nId == nId; }),
        menu.end());
}

// The pointer is good only until the menu next changes, since Remove and InsertAt shift or
// reallocate the entries.
CContextMenuItem* Find(Items& menu, int nId) {
    for (CContextMenuItem& item : menu)
        if (item.nId == nId)
            return &item;
    return nullptr;
}

void InsertAt(Items& menu, size_t nPosition, CContextMenuItem item) {
    menu.insert(menu.begin() + std::ptrdiff_t(std::min(nPosition, menu.size())), std::move(item));
}

// The go-to entries of symbol i, at position 4 of the menu.
void AddGoToMenu(Items& menu, const CMenuSymbol& symbol, const std::string& strShown, int i) {
    // Each symbol goes in at the same position, so the last one handled ends up on top. The number
    // i in the id tells the symbols apart; with at most 20 symbols the declaration ids end at
    // 33519, below the definition ids, which start at 33530.
    CContextMenuItem item;
    if (symbol.bMacro) {
        item = {ID_MENU_GO_TO_DEFINITION + i, "Go to '#define' definition"};
    } else if (symbol.bDefinedWhereDeclared) {
        item = {ID_MENU_GO_TO_DEFINITION + i,
                symbol.bImplicit ? "Go to undefined symbol definition" : "Go to definition/declaration"};
    } else {
        item.strText = strShown;
        item.popup = {{ID_MENU_GO_TO_DEFINITION + i, "Go to definition"},
                      {ID_MENU_GO_TO_DECLARATION + i, "Go to declaration"}};
    }
    InsertAt(menu, 4, std::move(item));
}

} // namespace

// The "variable value" and 'X' entries are placeholders, which BuildContextMenu removes before it
// adds the real ones.
std::vector<CContextMenuItem> LoadContextMenuResource(int nResource) {
    switch (nResource) {
    case kMarginMenu:
        return {{ID_MENU_OPEN_INCLUDE, "Open '#include' file"},
                {ID_MENU_TOGGLE_BREAKPOINT, "Insert/Remove Breakpoint"},
                {ID_MENU_REMOVE_ALL_BREAKPOINTS, "Remove all breakpoints"},
                {ID_MENU_TOGGLE_BOOKMARK, "Toggle bookmark"},
                {ID_MENU_RUN_TO_LINE, "Run to line"},
                {ID_MENU_SET_NEXT_INSTRUCTION, "Set Next Instruction"},
                {ID_MENU_GO_TO_DISASSEMBLY, "Go to Disassembly"},
                {ID_MENU_VARIABLE_VALUE, "variable value"},
                {ID_MENU_GO_TO_DEFINITION, "Go to Definition of 'X'"},
                {ID_MENU_GO_TO_DECLARATION, "Go to Declaration of 'X'"},
                {},
                {ID_MENU_GO_TO_LISTING, "Go to Listing"},
                {ID_MENU_GO_TO_SOURCE, "Go to Source File"}};
    case kTextMenu:
        return {{ID_MENU_OPEN_INCLUDE, "Open '#include' file"},
                {ID_MENU_CUT, "Cu&t\tCtrl+X"},
                {ID_MENU_COPY, "&Copy\tCtrl+C"},
                {ID_MENU_PASTE, "&Paste\tCtrl+V"},
                {},
                {ID_MENU_GO_TO_DISASSEMBLY, "Go to Disassembly"},
                {ID_MENU_VARIABLE_VALUE, "variable value"},
                {ID_MENU_GO_TO_DEFINITION, "Go to Definition of 'X'"},
                {ID_MENU_GO_TO_DECLARATION, "Go to Declaration of 'X'"},
                {},
                {ID_MENU_GO_TO_SOURCE, "Go to Source File"},
                {ID_MENU_GO_TO_LISTING, "Go to Listing"}};
    case kConfigMenu:
        return {{ID_MENU_EDIT_CONFIGURATION, "Edit Motor and Sensor Configuration"}};
    default:
        return {};
    }
}

std::vector<CContextMenuItem> BuildContextMenu(const CContextMenuQuery& q) {
    Items menu = LoadContextMenuResource(q.bMargin ? kMarginMenu : kTextMenu);
    if (!q.bMargin) {
        for (CContextMenuItem& item : menu) {
            if (item.nId == ID_MENU_CUT || item.nId == ID_MENU_COPY)
                item.bEnabled = !q.bSelectionEmpty;
            else if (item.nId == ID_MENU_PASTE)
                item.bEnabled = q.bClipboardHasText;
        }
    }
    // A source, listing or assembly view does not offer to go to itself; a kind without a case
    // keeps all the go-to entries.
    switch (q.nDocumentKind) {
    case MENU_DOC_SOURCE:
        Remove(menu, ID_MENU_GO_TO_SOURCE);
        Remove(menu, ID_MENU_RUN_TO_LINE);
        break;
    case MENU_DOC_LISTING:
        Remove(menu, ID_MENU_GO_TO_LISTING);
        break;
    case MENU_DOC_ASSEMBLY:
        Remove(menu, ID_MENU_GO_TO_DISASSEMBLY);
        break;
    default:
        break;
    }
    // "Run to line" has no action: shown greyed.
    if (CContextMenuItem* pRun = Find(menu, ID_MENU_RUN_TO_LINE))
        pRun->bEnabled = false;
    if (CContextMenuItem* pInclude = Find(menu, ID_MENU_OPEN_INCLUDE)) {
        const std::string strFile = GetIncludeFileName(q.strLineText);
        pInclude->bEnabled = !strFile.empty();
        if (!strFile.empty())
            pInclude->strText = LinkFormat("Open include file '%s'", EscapeAmpersands(strFile).c_str());
    }
    if (q.bMargin) {
        if (!q.bHasBreakpointLocation) {
            Remove(menu, ID_MENU_TOGGLE_BREAKPOINT);
            Remove(menu, ID_MENU_REMOVE_ALL_BREAKPOINTS);
        } else if (CContextMenuItem* pToggle = Find(menu, ID_MENU_TOGGLE_BREAKPOINT)) {
            pToggle->strText = q.bLineHasBreakpoint ? "Remove Breakpoint" : "Insert Breakpoint";
        }
        if (!q.bDebuggerOpen) {
            Remove(menu, ID_MENU_SET_NEXT_INSTRUCTION);
            Remove(menu, ID_MENU_RUN_TO_LINE);
        }
    }
    // The placeholders have to go before the loop: symbol 0 uses the plain definition id and the
    // value entries reuse the variable id, so removing them later would delete real entries.
    Remove(menu, ID_MENU_VARIABLE_VALUE);
    Remove(menu, ID_MENU_GO_TO_DEFINITION);
    Remove(menu, ID_MENU_GO_TO_DECLARATION);
    const int nSymbols = std::min<int>(int(q.symbols.size()), kMaxMenuSymbols);
    for (int i = 0; i < nSymbols; ++i) {
        const CMenuSymbol& symbol = q.symbols[size_t(i)];
        const std::string strShown = EscapeAmpersands(symbol.strName);
        // When the click is already on the symbol's only position there is nowhere to go, but its
        // value is still shown.
        if (!(symbol.bDefinedWhereDeclared && symbol.bDeclaredOnClickedLine))
            AddGoToMenu(menu, symbol, strShown, i);
        if (symbol.bHasValue)
            menu.push_back({ID_MENU_VARIABLE_VALUE, LinkFormat("'%s' = %s", strShown.c_str(),
                                                               EscapeAmpersands(symbol.strValue).c_str())});
    }
    if (!q.members.empty()) {
        CContextMenuItem popup;
        popup.strText = EscapeAmpersands(q.strMembersType);
        for (size_t k = 0; k < q.members.size() && k < size_t(kMaxMenuMembers); ++k)
            popup.popup.push_back({ID_MENU_MEMBER_FIRST + int(k), EscapeAmpersands(q.members[k])});
        // Position 6 counts the go-to entries added above. In a source margin menu with a
        // breakpoint location, a closed debugger and one go-to entry, the popup lands between "Go
        // to Disassembly" at 5 and the separator.
        InsertAt(menu, 6, std::move(popup));
    }
    return menu;
}

// ---- the symbols of the context menus ------------------------------------------------------------

bool GetSymbolValueText(const CSymbol* pSymbol, std::string& strText) {
    strText.clear();
    if (!pSymbol)
        return false;
    // Macros skip this block and are looked up in the global-variables window. Inside it, a
    // constant is answered from the symbol alone, so its value shows even with no debugger open;
    // an empty text falls through to the window as well.
    if (!IsPreprocessorMacro(pSymbol)) {
        if (pSymbol->IsProcedure())
            return false;
        const auto* pVariable = dynamic_cast<const CVariableSymbol*>(pSymbol);
        // A constant's value is placed when it was allocated, or when the compiler made it an
        // immediate (its constants are never given memory).
        const bool bPlaced =
            pVariable && (pVariable->bAllocated == 1 || pVariable->opValue.GetSourceType() == srcImmediate);
        if (pVariable && pVariable->IsConstant() && !pVariable->opValue.IsUndefined() && bPlaced) {
            strText = FormatOperandName(pVariable->GetStorageDataType(), pVariable->opValue.GetSourceType(),
                                        pVariable->opValue.GetValue());
            if (!strText.empty())
                return true;
        }
    }
    // The program-debug window answers from its global-variables window; other robot windows
    // know no values.
    if (!GetProgramDebugWindow())
        return false;
    // Kind 2 may have no window yet, or one of another type; the cast then gives null and the
    // symbol has no value.
    auto* pGlobals = dynamic_cast<CGlobalVariablesWnd*>(GetDebugWindow(2));
    return pGlobals && pGlobals->GetVariableValueText(pSymbol, strText);
}

// The symbol must not be null. Equal definition and declaration positions reduce the go-to choice
// to one entry. The clicked line is compared together with its file index, so the same line number
// in another file does not count.
CMenuSymbol DescribeMenuSymbol(const CSymbol* pSymbol, int nFileIndex, int nLine) {
    CMenuSymbol symbol;
    symbol.strName = pSymbol->GetName();
    symbol.bMacro = IsPreprocessorMacro(pSymbol);
    symbol.bDefinedWhereDeclared = pSymbol->GetDefinitionPosition() == pSymbol->posDeclared;
    symbol.bImplicit = pSymbol->bImplicit != 0;
    symbol.bDeclaredOnClickedLine = pSymbol->posDeclared == CSourcePosition(nFileIndex, nLine);
    symbol.bHasValue = GetSymbolValueText(pSymbol, symbol.strValue);
    return symbol;
}

std::vector<std::string> GetTypeMemberNames(const CSymbol* pType) {
    std::vector<std::string> names;
    const auto* pTypedef = dynamic_cast<const CTypedefSymbol*>(pType);
    // A null type, or one that is not a typedef symbol, fails the cast and yields an empty list. A
    // type with more members than the cap is cut to its first 25.
    for (const CVariableSymbol* p = pTypedef ? pTypedef->GetFirstMember() : nullptr;
         p && names.size() < size_t(kMaxMenuMembers); p = p->pNextMember)
        names.push_back(p->GetName());
    return names;
}
