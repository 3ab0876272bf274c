// The syntax-tree dump of real programs: statement rows with their headers and children,
// declarations with their addresses, expressions with the header on their first line, and the
// source lines interleaved.
#include "compiler/codegen/syntax_tree_dump.h"
#include "core/format.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/veltra_doc.h"
#include "tests/compiler/driver/driver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class SyntaxTreeDumpTest : public DriverFixture {
  protected:
    std::vector<std::string> DumpOf(const std::string& strProgram) {
        theSettings.PlatformType = PLATFORM_NXT;
        EXPECT_TRUE(CompileText(strProgram, "d" + std::to_string(nProgram++) + ".c")) << strProgram;
        CVeltraDoc document;
        TheCompilation().pProgramNode->DumpSyntaxTree(&document);
        return DocumentLines(document);
    }
    // The lines from the first that equals strFirst, n of them.
    static std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& strFirst,
                                         size_t n) {
        auto it = std::find(lines.begin(), lines.end(), strFirst);
        std::vector<std::string> part;
        for (; it != lines.end() && part.size() < n; ++it)
            part.push_back(*it);
        return part;
    }
    int nProgram = 0;
};

TEST_F(SyntaxTreeDumpTest, DeclarationsIfAndSwitchRows) {
    const std::vector<std::string> lines =
        DumpOf("int g = 3;\nint twice(int n)\n{\n  return n + n;\n}\n"
               "task main()\n{\n  int i, j;\n  i = 1;\n  j = i;\n"
               "  if (g)\n    g = twice(j);\n"
               "  switch (g)\n  {\n  case 1:\n    break;\n  default:\n    g = 0;\n  }\n}\n");
    // One variable: the header line, then the variable at the same level; a global's word
    // address in hexadecimal, its initialiser one level deeper.
    EXPECT_EQ(
        From(lines, "int g = 3;", 4),
        (std::vector<std::string>{"int g = 3;", "DECLARE  ",
                                  "Var: static short  g, addr: @ 0x0000, defining block: Complete File Block",
                                  "  Const: short 3"}));
    // A subroutine: its header, its parameter (decimal word address), then its body block.
    EXPECT_EQ(From(lines, "Procedure 'twice', Body & Prototype, Body", 3),
              (std::vector<std::string>{"Procedure 'twice', Body & Prototype, Body",
                                        "-->Procedure parameter 'twice::n'",
                                        "  Var: short  n, addr: @ 1, defining block: Function Block"}));
    EXPECT_EQ(From(lines, "-->Procedure parameter 'twice::n'", 3)[2].rfind(
                  "START BLOCK. Type: 'Function Block', object address: 0x", 0),
              0u);
    EXPECT_EQ(From(lines, "  RETURN:  Operator: +", 2),
              (std::vector<std::string>{"  RETURN:  Operator: +",
                                        "    Var: short  'twice::n'   Addr:' = &G01'   Desc:'G01'"}));
    // Two variables: "DECLARE" and both one level deeper, locals in decimal.
    EXPECT_EQ(
        From(lines, "  DECLARE", 3),
        (std::vector<std::string>{"  DECLARE", "    Var: short  i, addr: @ 3, defining block: Task Block",
                                  "    Var: short  j, addr: @ 4, defining block: Task Block"}));
    // An if without else: the condition on the "IF:  " line, no "ELSE:  ".
    EXPECT_EQ(
        From(lines, "  IF:  Var: static short  'g'   Addr:' = &G00'   Desc:'G00'", 9),
        (std::vector<std::string>{"  IF:  Var: static short  'g'   Addr:' = &G00'   Desc:'G00'",
                                  "  THEN:  ", "    g = twice(j);", "    Expression Statement:  Operator: =",
                                  "      Var: static short  'g'   Addr:' = &G00'   Desc:'G00'",
                                  "      ProcCall: 'twice(short n)'", "      Variable",
                                  "        Parm: 'n' => Var: short  'main::j'   Addr:' = &G04'   Desc:'G04'",
                                  "      EndProcCall"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  END IF"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "  ELSE:  "), lines.end());
    // A switch: its expression one level deeper, then its block without a header line; a default
    // case shows "CASE".
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "    SWITCH:  Var: static short  'g'   Addr:' = &G00'   Desc:'G00'"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    CASE:  Const: short 1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    CASE"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    BREAK"), lines.end());
}

TEST_F(SyntaxTreeDumpTest, DeepNestingKeepsTheDeepestIndentation) {
    std::string strProgram = "int g;\ntask main()\n{\n";
    for (int i = 0; i < 22; ++i)
        strProgram += "{\n";
    strProgram += "g = 1;\n";
    for (int i = 0; i < 22; ++i)
        strProgram += "}\n";
    strProgram += "}\n";
    const std::vector<std::string> lines = DumpOf(strProgram);
    auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& s) {
        return s.find("Expression Statement:  Operator: =") != std::string::npos;
    });
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(it->find_first_not_of(' '), 38u) << *it;
    EXPECT_EQ(it[1].find_first_not_of(' '), 38u) << it[1];
}

// Statement forms, each a program and the consecutive lines its dump must hold.
TEST_F(SyntaxTreeDumpTest, StatementFormsAsRows) {
    const struct {
        const char* pszBody;
        std::vector<std::string> expected;
    } kRows[] = {
        {"  while (g < 3)\n    g++;\n",
         {"  WHILE:", "    Operator: <", "      Var: static short  'g'   Addr:' = &G00'   Desc:'G00'",
          "      Const: short 3", "  DO:"}},
        {"  do\n  {\n    g = -g;\n  } while (g);\n", {"  DO:  "}},
        {"  if (g)\n    g = 1;\n  else\n    g = (g + 1);\n",
         {"  ELSE:  ", "  else", "    g = (g + 1);", "    Expression Statement:  Operator: =",
          "      Var: static short  'g'   Addr:' = &G00'   Desc:'G00'",
          "      Braced Expression:", "        Operator: +"}},
        // A statement's postfix increment is made a prefix one before code generation.
        {"  g++;\n", {"  Expression Statement:  Unary Prefix Operator: ++  "}},
        {"  for (g = 0; g < 2; g++)\n    ;\n", {"  FOR Initializer Expression:"}},
        {"  int a[3] = {1, 2, 3};\n  g = a[1];\n",
         {"  DECLARE  ", "  Var: short  a, addr: @ 1, defining block: Task Block",
          "  Initializer 0: Const: short 1", "  Initializer 1: Const: short 2",
          "  Initializer 2: Const: short 3"}},
    };
    for (const auto& row : kRows) {
        const std::vector<std::string> lines =
            DumpOf(std::string("int g;\ntask main()\n{\n") + row.pszBody + "}\n");
        const std::vector<std::string> part = From(lines, row.expected.front(), row.expected.size());
        EXPECT_EQ(part, row.expected) << row.pszBody << "\n"
                                      << [&] {
                                             std::string s;
                                             for (const std::string& line : lines)
                                                 s += "  [" + line + "]\n";
                                             return s;
                                         }();
    }
}

} // namespace
