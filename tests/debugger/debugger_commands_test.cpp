// The debugger commands' enabling rules by debug state, and the program views' context menus.
#include "debug_fixture.h"
#include "debugger/debugger_commands.h"

namespace {

// Pins which debugger commands can be used in each debug state, and what the editor's context
// menus offer for a clicked line. The command test writes the global status block directly and
// asks for the enabling of one id after another, so no robot state has to be provoked. The include
// and menu tests need no debugger: they fill a plain query or line, call the builder and compare
// the result as text. Texts flattens a menu into strings for that comparison, while ids and
// submenus are checked separately.
class DebuggerCommandsTest : public DebuggerTest {};

TEST_F(DebuggerCommandsTest, EnablingByDebugState) {
    // The order here fixes the digit positions in kRows, so a new id needs a new digit in each row
    // at the same place.
    const int kIds[] = {IDM_DEBUG_START,           IDM_DEBUG_STOP,
                        IDM_DEBUG_RESUME,          IDM_DEBUG_SUSPEND,
                        IDM_DEBUG_STEP_OVER,       IDM_DEBUG_STEP_INTO,
                        IDM_DEBUG_STEP_OUT,        IDM_DEBUG_STEP_STATEMENT,
                        IDM_DEBUG_RUN_TO_CURSOR,   IDM_DEBUG_SET_BREAKPOINT,
                        IDM_DEBUG_CLEAR_BREAKPOINT};
    // Per state: start stop resume suspend over into out statement cursor set clear.
    const struct {
        // In "11010000100" digits 1, 2, 4 and 9 are set: start, stop, suspend and run to cursor.
        // Run to cursor stays enabled even for a state that does not exist.
        int nState;
        const char* pszEnabled;
    } kRows[] = {
        {DEBUG_STATE_NORMAL, "11010000100"},
        {DEBUG_STATE_SUSPENDED, "11101111100"},
        {DEBUG_STATE_EXCEPTION, "11101111100"},
        {DEBUG_STATE_ALL_STOPPED, "10000100100"},
        {DEBUG_STATE_BREAKPOINT, "11101111100"},
        {DEBUG_STATE_CONTINUE_PAST_BREAKPOINT, "11101111100"},
        {11, "00000000100"}, // no such state
        {-1, "00000000100"},
    };
    theSettings.PlatformType = PLATFORM_RCX;
    UseSimulatedRcx();
    for (int nId : kIds)
        EXPECT_EQ(0, GetDebuggerCommandEnabling(nId)) << nId << ": no debugger open";
    // -1 means the id is not handled here, which a caller can tell from 0, a known but disabled
    // command.
    EXPECT_EQ(-1, GetDebuggerCommandEnabling(IDM_DEBUG_OPEN)) << "not one of the run-time commands";
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    // Suspend is enabled in the normal state, so the 0 below can come only from the missing
    // status.
    g_debugger.bStatusShown = false;
    DebugStatusBlock.nState = DEBUG_STATE_NORMAL;
    EXPECT_EQ(0, GetDebuggerCommandEnabling(IDM_DEBUG_SUSPEND)) << "no status read yet";
    g_debugger.bStatusShown = true;
    for (const auto& row : kRows) {
        DebugStatusBlock.nState = row.nState;
        std::string strGot;
        // Comparing with 1 makes both 0 and -1 a '0' in the string.
        for (int nId : kIds)
            strGot += GetDebuggerCommandEnabling(nId) == 1 ? '1' : '0';
        EXPECT_EQ(row.pszEnabled, strGot) << "state " << row.nState;
    }
    // A command latches its step on the window; a disabled one latches nothing.
    DebugStatusBlock.nState = DEBUG_STATE_NORMAL;
    // The refused command goes first, while nothing is latched yet; after the suspend below the
    // pending step would no longer be DEBUG_COMMAND_NONE.
    EXPECT_FALSE(RunDebuggerCommand(IDM_DEBUG_RESUME));
    EXPECT_EQ(DEBUG_COMMAND_NONE, pWindow->nPendingCommand);
    EXPECT_TRUE(RunDebuggerCommand(IDM_DEBUG_SUSPEND));
    EXPECT_EQ(DEBUG_COMMAND_SUSPEND, pWindow->nPendingCommand);
    EXPECT_FALSE(RunDebuggerCommand(IDM_DEBUG_SET_BREAKPOINT));
}

// Only a quoted name counts, with blanks or tabs allowed around the directive. A missing closing
// quote takes the rest of the line, so "#include \"open" gives "open".
TEST(IncludeMenuItem, FileNamesOfIncludeLines) {
    const struct {
        const char* pszLine;
        const char* pszFile;
    } kRows[] = {
        {"#include \"foo.h\"", "foo.h"}, {"\t #include\t\"dir/bar.c\"  // comment", "dir/bar.c"},
        {"#include <stdio.h>", ""},      {"  nCount = 1;", ""},
        {"// #include \"foo.h\"", ""},   {"#include \"open", "open"},
    };
    for (const auto& row : kRows)
        EXPECT_EQ(row.pszFile, GetIncludeFileName(row.pszLine)) << row.pszLine;
}

// Popup entries are not descended into, so a submenu shows up by its title alone.
std::vector<std::string> Texts(const std::vector<CContextMenuItem>& menu) {
    std::vector<std::string> texts;
    for (const CContextMenuItem& item : menu)
        texts.push_back(item.IsSeparator() ? "-" : item.strText + (item.bEnabled ? "" : " (off)"));
    return texts;
}

TEST(ContextMenus, MarginMenuOfASourceLine) {
    CContextMenuQuery query;
    query.strLineText = "#include \"foo.h\"";
    query.bHasBreakpointLocation = true;
    auto menu = BuildContextMenu(query);
    EXPECT_EQ(
        (std::vector<std::string>{"Open include file 'foo.h'", "Insert Breakpoint", "Remove all breakpoints",
                                  "Toggle bookmark", "Go to Disassembly", "-", "Go to Listing"}),
        Texts(menu))
        << "no debugger: no next instruction, no run to line";

    // The query is reused, so the breakpoint location set above still holds and only the changed
    // fields alter the menu.
    query.strLineText = "  nA&B = 1;";
    query.bLineHasBreakpoint = true;
    query.bDebuggerOpen = true;
    query.nDocumentKind = MENU_DOC_ASSEMBLY;
    CMenuSymbol symbol;
    // A single ampersand in a menu text marks the shortcut letter, so the name must come out
    // doubled.
    symbol.strName = "nA&B";
    symbol.bHasValue = true;
    symbol.strValue = "42";
    query.symbols = {symbol};
    menu = BuildContextMenu(query);
    EXPECT_EQ(
        (std::vector<std::string>{"Open '#include' file (off)", "Remove Breakpoint", "Remove all breakpoints",
                                  "Toggle bookmark", "nA&&B", "Run to line (off)", "Set Next Instruction",
                                  "-", "Go to Listing", "Go to Source File", "'nA&&B' = 42"}),
        Texts(menu));
    // Index 4 is the symbol's own entry, "nA&&B", in the list above.
    ASSERT_EQ(2u, menu[4].popup.size());
    EXPECT_EQ(ID_MENU_GO_TO_DEFINITION, menu[4].popup[0].nId);
    EXPECT_EQ(ID_MENU_GO_TO_DECLARATION, menu[4].popup[1].nId);
    EXPECT_EQ(ID_MENU_VARIABLE_VALUE, menu.back().nId);

    query.bHasBreakpointLocation = false;
    menu = BuildContextMenu(query);
    for (const CContextMenuItem& item : menu)
        EXPECT_TRUE(item.nId != ID_MENU_TOGGLE_BREAKPOINT && item.nId != ID_MENU_REMOVE_ALL_BREAKPOINTS);
}

TEST(ContextMenus, TextMenuWithGoToEntriesAndMembers) {
    CContextMenuQuery query;
    query.bMargin = false;
    query.nDocumentKind = MENU_DOC_LISTING;
    query.bSelectionEmpty = true;
    query.bClipboardHasText = true;
    // One symbol for each outcome: a macro entry, an undefined symbol entry, and none for a symbol
    // defined on the clicked line itself.
    CMenuSymbol macro, implicit, self;
    macro.strName = "LIMIT";
    macro.bMacro = true;
    implicit.strName = "nUnknown";
    implicit.bDefinedWhereDeclared = implicit.bImplicit = true;
    self.strName = "nHere";
    self.bDefinedWhereDeclared = self.bDeclaredOnClickedLine = true;
    query.symbols = {macro, implicit, self};
    query.strMembersType = "TPoint";
    // Thirty members exceed the limit of 25, so m25 to m29 must be dropped.
    for (int i = 0; i < 30; ++i)
        query.members.push_back("m" + std::to_string(i));
    auto menu = BuildContextMenu(query);
    EXPECT_EQ((std::vector<std::string>{"Open '#include' file (off)", "Cu&t\tCtrl+X (off)",
                                        "&Copy\tCtrl+C (off)", "&Paste\tCtrl+V",
                                        "Go to undefined symbol definition", "Go to '#define' definition",
                                        "TPoint", "-", "Go to Disassembly", "-", "Go to Source File"}),
              Texts(menu));
    // The id carries the symbol's index in the query, not its place in the menu: the macro is
    // symbol 0 yet comes second.
    EXPECT_EQ(ID_MENU_GO_TO_DEFINITION + 1, menu[4].nId);
    EXPECT_EQ(ID_MENU_GO_TO_DEFINITION + 0, menu[5].nId);
    ASSERT_EQ(size_t(kMaxMenuMembers), menu[6].popup.size()) << "at most 25 members";
    EXPECT_EQ(ID_MENU_MEMBER_FIRST + 24, menu[6].popup.back().nId);
    EXPECT_EQ("m24", menu[6].popup.back().strText);
}

} // namespace
