// Every statement line of a real program keeps code of its own: the debugger finds a breakpoint's
// instruction by the line, so each line that holds a statement must have an instruction with
// code whose position is that line, whether the code was optimised with the defaults or built
// with the "Debug" set-up. The line numbers count from 0.
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/ir/instruction.h"
#include "compiler/ir/instruction_list.h"
#include "core/settings.h"
#include "tests/compiler/driver/driver_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Compiles small programs and compares the source lines that ended up with instructions against a
// hand-written list for each program. LinesWithCode reads the segments the latest compile left in
// the task and subroutine tables, so it has to run after CompileText and before the next program
// is compiled. The check goes one way: a listed line without code fails, while code on an unlisted
// line is accepted.
class StatementLinesTest : public DriverFixture {
  protected:
    // The lines that carry code in the file's tasks and subroutines, as the debugger searches them.
    static std::set<int> LinesWithCode(int nFile) {
        // A set merges the many instructions one line can yield and keeps the lines ascending for
        // the failure text.
        std::set<int> lines;
        auto add = [&](CCodeSegment* pSegment) {
            // A table slot without a segment gives null and adds nothing, so both tables can be
            // scanned from end to end.
            if (!pSegment)
                return;
            // The file index is compared as well as the line, otherwise code from another file
            // could stand in for a missing line with the same number.
            for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext())
                if (p->IsCodeBearing() && p->pos.nFileIndex == nFile)
                    lines.insert(p->pos.nLine);
        };
        for (int i = 0; i < kTaskTableSize; ++i)
            add(GetTaskSegment(i));
        for (int i = 0; i < kSubroutineTableSize; ++i)
            add(GetSubroutineSegment(i));
        return lines;
    }
    // Runs on across both set-ups, so the eight compiles get distinct names, lines0.c to lines7.c.
    int nRun = 0;
};

TEST_F(StatementLinesTest, EveryStatementLineHasAnInstructionOfItsOwn) {
    // statementLines leaves out lines with only a brace, a declaration, else, do, a case label or
    // break. In the switch program 10 and 13 are required, but the breaks on 11 and 14 are not.
    struct Row {
        const char* pszName;
        const char* pszProgram;
        std::vector<int> statementLines;
    } rows[] = {
        {"a call in an endless loop",
         "int nCount;\n"            // 0
         "void bump()\n{\n"         // 1, 2
         "  nCount = nCount + 1;\n" // 3
         "}\n"                      // 4
         "task main()\n{\n"         // 5, 6
         "  while (1)\n"            // 7
         "    bump();\n"            // 8
         "}\n",
         {3, 8}},
        {"a counted loop and a test",
         "int a;\nint b;\n"            // 0, 1
         "task main()\n{\n"            // 2, 3
         "  for (a = 0; a < 5; ++a)\n" // 4
         "  {\n"                       // 5
         "    b = b + a;\n"            // 6
         "  }\n"                       // 7
         "  while (b > 3)\n"           // 8
         "    b = b - 2;\n"            // 9
         "  do\n"                      // 10
         "    a = a - 1;\n"            // 11
         "  while (a > 0);\n"          // 12
         "}\n",
         {4, 6, 8, 9, 11, 12}},
        {"if and else",
         "int a;\nint b;\n" // 0, 1
         "task main()\n{\n" // 2, 3
         "  a = 4;\n"       // 4
         "  if (a > 3)\n"   // 5
         "    b = 1;\n"     // 6
         "  else\n"         // 7
         "    b = 2;\n"     // 8
         "  if (b == 1)\n"  // 9
         "  {\n"            // 10
         "    a = a + b;\n" // 11
         "  }\n"            // 12
         "}\n",
         {4, 5, 6, 8, 9, 11}},
        {"a switch and a call with a result",
         "int a;\n"              // 0
         "int twice(int n)\n{\n" // 1, 2
         "  return n + n;\n"     // 3
         "}\n"                   // 4
         "task main()\n{\n"      // 5, 6
         "  switch (a)\n"        // 7
         "  {\n"                 // 8
         "  case 1:\n"           // 9
         "    a = 2;\n"          // 10
         "    break;\n"          // 11
         "  default:\n"          // 12
         "    a = 3;\n"          // 13
         "    break;\n"          // 14
         "  }\n"                 // 15
         "  a = twice(a);\n"     // 16
         "}\n",
         {3, 7, 10, 13, 16}},
    };
    struct Setup {
        const char* pszName;
        int nPreset; // -1: the settings' defaults
    } setups[] = {{"defaults", -1}, {"Debug", 0}};
    // The defaults must come first: nothing in these loops restores the settings once a preset has
    // been applied.
    for (const Setup& setup : setups) {
        for (const Row& row : rows) {
            theSettings.CreateMotorSetupProlog = 0;
            if (setup.nPreset >= 0)
                ApplyOptimizationPreset(setup.nPreset);
            // A failed compile ends the whole test here, so no lines are read from a program that
            // did not build.
            ASSERT_TRUE(CompileText(row.pszProgram, "lines" + std::to_string(nRun++) + ".c"))
                << row.pszName << DescribeMessages();
            ASSERT_TRUE(TheCompilation().pProgramNode);
            const std::set<int> lines = LinesWithCode(0);
            std::string strHave;
            for (int n : lines)
                strHave += " " + std::to_string(n);
            for (int nLine : row.statementLines)
                EXPECT_EQ(1u, lines.count(nLine))
                    << setup.pszName << ", " << row.pszName << ": no code on line " << nLine
                    << "; lines with code:" << strHave;
        }
    }
}

} // namespace
