// The values the right-click menus show for symbols of a real compile: a named constant's own
// value, nothing for procedures and tasks, and without a debugger nothing for what only the
// robot knows.
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/symbol_match_list.h"
#include "compiler/frontend/symbol_table.h"
#include "debug_fixture.h"
#include "debugger/debugger_commands.h"

namespace {

// No debugger window is opened in this test, so values that live on the robot have no source.
class SymbolValueTest : public DebuggerTest {};

TEST_F(SymbolValueTest, ValuesOfTheSymbolsOfAName) {
    theSettings.IncludeSystemDefinitions = 0;
    helper->AddFile("values.c", "#define LIMIT 7\n"
                                "const int kSpeed = 40;\n"
                                "typedef enum { eRed, eGreen } TColour;\n"
                                "int nCount;\n"
                                "void bump() { nCount = nCount + LIMIT + kSpeed + eGreen; }\n"
                                "task main() { bump(); }\n");
    CompileResult result = helper->Compile("values.c");
    ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
    // A constant gives its own value and eGreen gives 1 as the second enumerator. The variable,
    // the procedures and the macro LIMIT have none, although LIMIT stands for 7.
    const struct {
        const char* pszName;
        bool bHasValue;
        const char* pszValue;
    } kRows[] = {
        {"kSpeed", true, "40"}, {"eGreen", true, "1"}, {"bump", false, ""},
        {"main", false, ""},    {"nCount", false, ""}, {"LIMIT", false, ""},
    };
    for (const auto& row : kRows) {
        CSymbolMatchList list;
        list.CollectAll(row.pszName);
        ASSERT_EQ(1, list.GetCount()) << row.pszName;
        // Starting from a marker text shows that the output is written in every case: without a
        // value it must come back empty, not as it was.
        std::string strValue = "unchanged";
        EXPECT_EQ(row.bHasValue, GetSymbolValueText(list.GetSymbol(0), strValue)) << row.pszName;
        EXPECT_EQ(row.pszValue, strValue) << row.pszName;
        const CMenuSymbol described = DescribeMenuSymbol(list.GetSymbol(0), 0, 1);
        EXPECT_EQ(row.bHasValue, described.bHasValue) << row.pszName;
        EXPECT_EQ(std::string(row.pszName) == "LIMIT", described.bMacro) << row.pszName;
        EXPECT_EQ(std::string(row.pszName) == "kSpeed", described.bDeclaredOnClickedLine) << row.pszName;
    }
}

} // namespace
