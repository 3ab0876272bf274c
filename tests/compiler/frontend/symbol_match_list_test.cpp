// The right-click menus' symbol lookup over real compiles: which symbols of a name are collected
// (each once, none twice from one line, at most ten, the macro table after the global one) and
// which struct or enum type offers its members.
#include "tests/compiler/driver/driver_fixture.h"

#include "compiler/frontend/symbol_match_list.h"

namespace {

// One function per line, each with its own local "n"; line 13 holds two of them.
std::string ManyLocals() {
    std::string strText;
    for (int i = 0; i < 12; ++i)
        strText += "void f" + std::to_string(i) + "() { int n; n = " + std::to_string(i) + "; }\n";
    strText += "void g0() { int n; n = 1; } void g1() { int n; n = 2; }\n";
    return strText;
}

const char kMatchListProgram[] = "typedef struct { int x; int gain; } TPoint;\n" // 1
                                 "typedef TPoint TAlias;\n"
                                 "typedef enum { eRed, eGreen } TColour;\n"
                                 "#define gain 2\n"
                                 "TPoint pt;\n" // 5
                                 "TAlias alias;\n"
                                 "TColour colour;\n"
                                 "int speed;\n"
                                 "void Twice() { int speed; speed = 2; }\n"
                                 "void Once() { int speed; speed = 3; }\n" // 10
                                 "task main()\n"
                                 "{\n"
                                 "  pt.x = 1; alias.x = pt.x; colour = eGreen; speed = gain;\n"
                                 "  Twice(); Once();\n"
                                 "}\n";

using SymbolMatchListFixture = DriverFixture;

TEST_F(SymbolMatchListFixture, CollectsEachSymbolOfANameOnce) {
    ASSERT_TRUE(CompileText(kMatchListProgram));
    const struct {
        const char* pszName;
        std::vector<int> lines; // 1-based declaration lines, in collection order
        std::vector<bool> macros;
    } kRows[] = {
        {"speed", {8, 9, 10}, {false, false, false}},
        {"gain", {1, 4}, {false, true}}, // the struct member, then the macro
        {"pt", {5}, {false}},
        {"nothing", {}, {}},
    };
    for (const auto& row : kRows) {
        CSymbolMatchList list;
        list.CollectAll(row.pszName);
        std::vector<int> lines;
        std::vector<bool> macros;
        for (int i = 0; i < list.GetCount(); ++i) {
            EXPECT_EQ(row.pszName, list.GetSymbol(i)->GetName());
            lines.push_back(list.GetSymbol(i)->GetDefinitionPosition().nLine + 1);
            macros.push_back(IsPreprocessorMacro(list.GetSymbol(i)));
        }
        EXPECT_EQ(row.lines, lines) << row.pszName;
        EXPECT_EQ(row.macros, macros) << row.pszName;
    }
    // Collecting again starts from an empty list; adding a symbol twice keeps one.
    CSymbolMatchList list;
    list.CollectAll("speed");
    list.CollectAll("pt");
    list.Add(list.GetSymbol(0));
    EXPECT_EQ(1, list.GetCount());
}

TEST_F(SymbolMatchListFixture, TenSymbolsAtMostAndOnePerLine) {
    ASSERT_TRUE(CompileText(ManyLocals() + "task main() { f0(); g0(); g1(); }\n", "many.c"));
    CSymbolMatchList list;
    list.CollectAll("n");
    ASSERT_EQ(CSymbolMatchList::kMaxSymbols, list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(i, list.GetSymbol(i)->GetDefinitionPosition().nLine) << "the first ten, in order";

    // The two locals of line 13 count once: a list short of ten takes only the first.
    CSymbolMatchList fromOneLine;
    for (CSymbol* p = FindSymbolByName(TheCompilation().pGlobalSymbolTable, "n"); p;
         p = FindSymbolByName(TheCompilation().pGlobalSymbolTable, "n", p))
        if (p->GetDefinitionPosition().nLine == 12)
            fromOneLine.Add(p);
    EXPECT_EQ(1, fromOneLine.GetCount());
}

TEST_F(SymbolMatchListFixture, TypeSymbolsThatOfferMembers) {
    ASSERT_TRUE(CompileText(kMatchListProgram, "types.c"));
    const struct {
        const char* pszName;
        const char* pszPrimaryType; // GetPrimaryTypeSymbol after FindGlobal; "" none
        const char* pszSingleType;  // GetSingleTypeSymbol after CollectAll; "" none
    } kRows[] = {
        {"pt", "TPoint", "TPoint"},
        {"alias", "TPoint", "TPoint"},
        {"colour", "TColour", "TColour"},
        {"TPoint", "", "TPoint"},
        {"TColour", "", "TColour"},
        {"TAlias", "", "TPoint"},
        {"speed", "", ""},
        {"main", "", ""},
        {"eGreen", "TColour", "TColour"},
        {"unknownName", "", ""},
    };
    CSymbolTable* pSaved = TheCompilation().pCurrentSymbolTable;
    auto name = [](CSymbol* p) { return p ? p->GetName() : std::string(); };
    for (const auto& row : kRows) {
        CSymbolMatchList list;
        list.FindGlobal(row.pszName);
        EXPECT_EQ(row.pszPrimaryType, name(list.GetPrimaryTypeSymbol())) << row.pszName;
        list.CollectAll(row.pszName);
        EXPECT_EQ(row.pszSingleType, name(list.GetSingleTypeSymbol())) << row.pszName;
    }
    CSymbolMatchList().CollectAll("pt");
    EXPECT_EQ(pSaved, TheCompilation().pCurrentSymbolTable)
        << "the lookups leave the current table as it was";
}

} // namespace
