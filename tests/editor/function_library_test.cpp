// The Function Library after a compile: the template file's groups, the user's symbols, the
// "_C Constructs" group, the drag and copy texts, the help look-up and the leaf walk.
#include "compiler/frontend/symbol_table.h"
#include "core/text_document.h"
#include "editor/edit_engine.h"
#include "editor/templates/function_library.h"
#include "editor_fixture.h"
#include "support/compile_helper.h"
#include "template_test_support.h"

#include <algorithm>

namespace {

// A host with a real tree model but no window. The library clears the rebuild flag through the
// returned reference. The flag starts as true so that the first rebuild has work to do, and the
// counter shows whether the host was told to drop its current item.
class CTestLibraryHost : public IFunctionLibraryHost {
  public:
    ITemplateTree* GetFunctionLibraryTree() override { return &tree; }
    bool& TemplatesNeedRebuild() override { return bNeedRebuild; }
    void ForgetTemplateWindowItem() override { ++nForgotten; }
    CTemplateTreeModel tree;
    bool bNeedRebuild = true;
    int nForgotten = 0;
};

// Lists one level of the tree in display order. Item 0 serves as the root when passed as the
// parent, and as the end mark when returned.
std::vector<std::string> ChildTexts(const ITemplateTree& tree, TemplateTreeItem parent) {
    std::vector<std::string> texts;
    for (TemplateTreeItem item = tree.GetFirstChild(parent); item; item = tree.GetNextSibling(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

class FunctionLibraryTest : public TemplateFixture {
  protected:
    void SetUp() override {
        TemplateFixture::SetUp();
        // A record takes one line of the file. The doubled backslash writes a backslash and an "n"
        // into the help text, not a line break, so the first record stays on its line.
        WriteFile(TemplatePath(), "Sounds, Intrinsics, ALL, B, B, PlayTone(f, d); // plays\\n a tone\n"
                                  "Motors, Variables, ALL, B, B, motor[] // power\n");
        // Built with a length because a plain literal would end at its first zero byte and give an
        // empty file.
        WriteFile(IndexPath(), std::string(2, '\0'));
    }
    CTestLibraryHost host;
};

// Follows one compile into the tree, then rebuilds twice: once with nothing changed and once with
// a feature bit removed.
TEST_F(FunctionLibraryTest, ACompileFillsTheGroups) {
    CCompileHelper helper;
    helper.AddFile("main.c",
                   "int speeds[4];\nvoid go(int power, int time)\n{\n  speeds[0] = power + time;\n}\n"
                   "task main()\n{\n  go(1, 2);\n}\n");
    CompileResult result = helper.Compile("main.c");
    ASSERT_EQ(result.nErrors, 0) << DescribeMessages(result.messages);
    RebuildFunctionLibrary(host);
    const ITemplateTree& tree = host.tree;
    EXPECT_FALSE(host.bNeedRebuild);
    EXPECT_FALSE(tree.bRebuilding);
    // The template file's own groups, Sounds and Motors, are not at the top level after this
    // compile.
    EXPECT_EQ(ChildTexts(tree, 0), (std::vector<std::string>{"User Defined", "_C Constructs"}));
    const TemplateTreeItem user = tree.FindChild(0, "User Defined");
    EXPECT_EQ(ChildTexts(tree, user), (std::vector<std::string>{"Intrinsics", "Variables"}));
    const std::vector<std::string> functions = ChildTexts(tree, tree.FindChild(user, "Intrinsics"));
    // Looked up rather than compared as a whole list, so other functions may be present. Parameter
    // types are dropped: "go(int power, int time)" is shown as "go(power, time);".
    EXPECT_NE(std::find(functions.begin(), functions.end(), "go(power, time);"), functions.end());
    // The array size is dropped as well, so "speeds[4]" becomes "speeds[]".
    EXPECT_EQ(ChildTexts(tree, tree.FindChild(user, "Variables")), (std::vector<std::string>{"speeds[]"}));
    const TemplateTreeItem leaf = tree.FindChild(tree.FindChild(user, "Variables"), "speeds[]");
    ASSERT_NE(tree.GetItemRecord(leaf), nullptr);
    EXPECT_EQ(tree.GetItemRecord(leaf)->strHelp, "No information available");
    const TemplateTreeItem constructs = tree.FindChild(0, "_C Constructs");
    EXPECT_EQ(ChildTexts(tree, constructs),
              (std::vector<std::string>{"Tasks/Subroutines", "Variable Definitions", "If Statements",
                                        "Control Structures"}));

    // The next compile remakes only the user's entries; without feature bit 1 no group of
    // constructs, and only the records already made for the user's names.
    RebuildFunctionLibrary(host);
    EXPECT_EQ(ChildTexts(tree, 0), (std::vector<std::string>{"User Defined", "_C Constructs"}));
    // Clears just the lowest bit. The old tree is then emptied and the flag set by hand, so that
    // the last rebuild starts from nothing and cannot show a constructs group left over from
    // before.
    SetFeatureMask(int(GetFeatureMask() & ~1u));
    ClearFunctionLibraryTree(host);
    host.bNeedRebuild = true;
    RebuildFunctionLibrary(host);
    EXPECT_EQ(ChildTexts(tree, 0), (std::vector<std::string>{"User Defined"}));
    EXPECT_GE(host.nForgotten, 1);
}

TEST_F(FunctionLibraryTest, TemplateFileRecordsMatchTheirSymbolsByName) {
    LoadCodeTemplates();
    TemplateRecord* pRecord = nullptr;
    ASSERT_TRUE(FindTemplateRecord("motor[]", pRecord));
    // A symbol declared in a system include file links to its record and files under its group.
    CTemplateTreeModel& tree = host.tree;
    AddTemplateToTree(tree, pRecord);
    EXPECT_EQ(ChildTexts(tree, 0), (std::vector<std::string>{"Motors"}));
    // Compares pointers: the tree item must refer to the store's own record, not to a copy with
    // the same text.
    EXPECT_EQ(tree.GetItemRecord(
                  tree.FindChild(tree.FindChild(tree.FindChild(0, "Motors"), "Variables"), "motor[]")),
              pRecord);
    EXPECT_EQ(GetTemplateToolTip(
                  tree, tree.FindChild(tree.FindChild(tree.FindChild(0, "Motors"), "Variables"), "motor[]")),
              "motor[]\r\npower");
}

// In an item text a backslash stands for a line break, written doubled in these literals, and
// "<=>" marks where the caret goes.
TEST_F(FunctionLibraryTest, DragKeepsTheCaretMarksAndCopyDropsThem) {
    const std::string strItem = "if (condition) statement;\\";
    EXPECT_EQ(GetTemplateInsertText(strItem, true), "if (condition) statement;\r\n<=>");
    EXPECT_EQ(GetTemplateInsertText(strItem, false), "if (condition) statement;\r\n");
    // An item that does not end in a backslash gets a line break at the end all the same, with the
    // caret mark behind it.
    EXPECT_EQ(GetTemplateInsertText("setMotor(m, p);", true), "setMotor(m, p);\r\n<=>");
    EXPECT_EQ(GetTemplateInsertText("if (condition)\\{\\  body\\}\\", false),
              "if (condition)\r\n{\r\n  body\r\n}\r\n");
    // The info tip drops the final break.
    EXPECT_EQ(GetTemplateInfoTip(strItem), "if (condition) statement;");
}

class FunctionLibraryDropTest : public EditorTest {};

TEST_F(FunctionLibraryDropTest, ADroppedTemplateLinesUpUnderTheDropColumn) {
    struct Row {
        const char* pszItem;
        std::vector<std::string> expected;
    };
    // Dropped at column 4, the later lines get four blanks in front. The two blanks of "
    // statement;" add to these and make six. The line of four blanks is where the caret mark
    // stood, and the mark itself must not reach the text.
    const Row rows[] = {
        {"if (condition) statement;\\", {"    if (condition) statement;", "    ", "x"}},
        {"if (condition)\\  statement;\\", {"    if (condition)", "      statement;", "    ", "x"}},
    };
    for (const Row& row : rows) {
        SetLines({"    ", "x"});
        EXPECT_TRUE(engine.InsertDroppedText(ColumnX(4), RowY(0), GetTemplateInsertText(row.pszItem, true)));
        EXPECT_EQ(Lines(), row.expected) << row.pszItem;
    }
}

// A help callback that notes each keyword it is asked for and knows just "Motors", which forces
// the look-up to climb to the top group.
bool AnswerFor(const std::string& strKeyword, void* pContext) {
    auto* pAsked = static_cast<std::vector<std::string>*>(pContext);
    pAsked->push_back(strKeyword);
    return strKeyword == "Motors";
}

TEST_F(FunctionLibraryTest, DoubleClickLooksUpTheNameThenItsParents) {
    CTemplateTreeModel& tree = host.tree;
    const TemplateTreeItem group = tree.FindOrAddChild(0, "Motors");
    const TemplateTreeItem sub = tree.FindOrAddChild(group, "Variables");
    const TemplateTreeItem leaf = tree.FindOrAddChild(sub, "arr[]");
    std::vector<std::string> asked;
    EXPECT_EQ(ShowHelpForItem(tree, leaf, AnswerFor, &asked), "Motors");
    // The brackets are cut off first, so "arr[]" is asked for as "arr". Then come the parents from
    // the inside out, until one is answered.
    EXPECT_EQ(asked, (std::vector<std::string>{"arr", "Variables", "Motors"}));
    EXPECT_EQ(GetHelpKeyword("setMotor(m, p);"), "setMotor");
}

// Three groups with one leaf each. The walk has to cross from one group to the next, though the
// leaves are not siblings.
TEST_F(FunctionLibraryTest, NextAndPreviousWalkTheLeavesAndWrap) {
    CTemplateTreeModel& tree = host.tree;
    const TemplateTreeItem a =
        tree.FindOrAddChild(tree.FindOrAddChild(tree.FindOrAddChild(0, "A"), "s"), "a1");
    const TemplateTreeItem b =
        tree.FindOrAddChild(tree.FindOrAddChild(tree.FindOrAddChild(0, "B"), "s"), "b1");
    tree.FindOrAddChild(tree.FindOrAddChild(tree.FindOrAddChild(0, "_C Constructs"), "s"), "c1");
    EXPECT_EQ(GetAdjacentLeaf(tree, a, true), b);
    // From the last leaf the walk wraps to the first and passes over "c1": the leaves of "_C
    // Constructs" are left out, in both directions.
    EXPECT_EQ(GetAdjacentLeaf(tree, b, true), a);
    EXPECT_EQ(GetAdjacentLeaf(tree, a, false), b);
    // The blank before the first escape disappears, and the escaped pair of return and newline
    // turns into a single return.
    EXPECT_EQ(HelpEscapesToText("one \\ntwo\\r\\nthree"), "one\ntwo\rthree");
}

// The "Templates Definitions" listing: the store's records in file form, each followed by a line
// of two blanks, then a proposed "User Defined" line for each function and variable of the
// program that no record of its subcategory describes.
TEST_F(FunctionLibraryTest, TheTemplatesDefinitionsListingProposesLinesForUndescribedSymbols) {
    LoadCodeTemplates();
    CCompileHelper helper;
    // The program declares its own motor array, whose listed name "motor[]" equals that of a
    // record under Variables. This is the case in which no line may be proposed.
    helper.AddFile("main.c",
                   "int speeds[4];\nint motor[3];\nvoid go(int power, int time)\n{\n"
                   "  speeds[0] = power + time;\n}\ntask main()\n{\n  go(1, 2);\n  motor[0] = 1;\n}\n");
    CompileResult result = helper.Compile("main.c");
    ASSERT_EQ(result.nErrors, 0) << DescribeMessages(result.messages);
    CDocumentWithText document;
    WriteTemplateDefinitions(TheCompilation().pGlobalSymbolTable, &document);
    std::vector<std::string> lines;
    for (int n = 0; n < document.GetLineCount(); ++n)
        lines.push_back(document.GetLineString(n));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ("Sounds,                   Intrinsics,   ALL,       B,         B,   PlayTone(f, d);          "
              "//plays\\n\\",
              lines[0]);
    EXPECT_EQ("  ", lines[2]) << "a line of two blanks after each record";
    EXPECT_EQ(
        "Motors,                   Variables,    ALL,       B,         B,   motor[]                  //power",
        lines[3]);
    EXPECT_EQ("  ", lines[4]);
    // Counts whole lines, so the padding between the columns is part of the comparison.
    auto count = [&](const std::string& strLine) { return std::count(lines.begin(), lines.end(), strLine); };
    const struct {
        const char* pszLine;
        int nTimes;
    } rows[] = {
        {"User Defined,             Intrinsics,   ALL,       B,         B,   go(power, time)          //", 1},
        {"User Defined,             Variables,    ALL,       B,         B,   speeds[]                 //", 1},
        // motor[] has its record in the store: nothing proposed for it.
        {"User Defined,             Variables,    ALL,       B,         B,   motor[]                  //", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.nTimes, count(row.pszLine)) << row.pszLine;

    // Once the library has made the user's records, they are listed and nothing is proposed twice.
    RebuildFunctionLibrary(host);
    CDocumentWithText again;
    WriteTemplateDefinitions(TheCompilation().pGlobalSymbolTable, &again);
    int nGo = 0;
    for (int n = 0; n < again.GetLineCount(); ++n)
        nGo += again.GetLineString(n).find("go(power, time)") != std::string::npos;
    // The one line is the record made by the rebuild. A proposal next to it would make the count
    // 2.
    EXPECT_EQ(1, nGo);
}

} // namespace
