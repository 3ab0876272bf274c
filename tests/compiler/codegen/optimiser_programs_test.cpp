// The optimiser on real program text through the compile command: the main task's code with
// a rewrite's setting on and off, and the self-loop warning of an empty endless loop.
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/frontend/code_segments.h"
#include "core/settings.h"
#include "tests/compiler/driver/driver_fixture.h"
#include "tests/compiler/codegen/line_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compiles short programs from text and compares the main task's final instructions with expected
// lines. A test sets the optimiser's global settings, compiles, then calls the listing helper,
// which finds the main segment in the program tree that the compile left behind. The settings must
// therefore be in place before the compile, and the listing describes the latest compile alone.
class OptimiserProgramsTest : public DriverFixture {
  protected:
    static CCodeSegment* Main() {
        // Searches just the direct children of the program node, and gives null when the compile
        // left no program or no segment named main.
        for (CStatement* p = TheCompilation().pProgramNode ? TheCompilation().pProgramNode->pFirstChild
                                                           : nullptr;
             p; p = p->pNextStatement)
            if (auto* pSegment = dynamic_cast<CCodeSegment*>(p);
                pSegment && pSegment->GetSegmentName() == "main")
                return pSegment;
        return nullptr;
    }
    // The main task's instructions with code, after its first (the prolog's motor line); a
    // branch shows its target's text, "self" for a branch to itself.
    static Lines Code() {
        Lines lines;
        CCodeSegment* pMain = Main();
        if (!pMain)
            return lines;
        for (CInstruction* p = pMain->code.instructions.GetFirst(); p; p = p->GetNext()) {
            // Labels and comments take no room in the code, so they are left out and the lines
            // show what would run.
            if (p->GetSize() == 0)
                continue;
            std::string s;
            p->GetListingText(s);
            if (p->HasTargetKind() && p->GetTarget()) {
                std::string t = "self";
                // A branch to itself keeps the word "self", so the endless loop can be recognised
                // without comparing its own text.
                if (p->GetTarget() != p)
                    p->GetTarget()->GetListingText(t);
                // Cuts the operand list off at the first bracket, giving for example "BranchNear
                // -> self".
                s = s.substr(0, s.find('(')) + " -> " + t;
                if (p->IsTestAndBranch()) {
                    // For a test the operands matter, so the text is rebuilt from the full
                    // listing: cutting at the last ", " drops the target argument and leaves
                    // "TestAndBranchIntFar(5 != G00", to which the bracket and the target's text
                    // are added.
                    std::string full;
                    p->GetListingText(full);
                    s = full.substr(0, full.rfind(", ")) + ") -> " + t;
                }
            }
            lines.push_back(s);
        }
        // Erasing from an empty list would be undefined, hence the check.
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }
    static std::string Dump(const Lines& lines) { return DumpLines(lines); }
    // Numbers the source files, so the rows compile as r0.c, r1.c and so on instead of sharing one
    // name.
    int nFile = 0;
};

TEST_F(OptimiserProgramsTest, AnEmptyEndlessLoopIsABranchToItselfAndAWarning) {
    ASSERT_TRUE(helper.UseInstalledSystemIncludes()); // "true" is theirs
    ASSERT_TRUE(CompileText("task main(){ while(true){} }\n")) << DescribeMessages();
    EXPECT_TRUE(
        HasMessage("Possible programming error. Infinite loop (unconditional branch to itself) detected."))
        << DescribeMessages();
    const Lines code = Code();
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(code.back(), "BranchNear -> self") << Dump(code);
}

TEST_F(OptimiserProgramsTest, RewritesOfRealProgramsFollowTheirSettings) {
    struct Row {
        const char* pszName;
        const char* pszBody; // of task main, with "int i; int j;" declared before
        // These go into EliminateUnnecessaryArithmetic, OptimizeJumps and EliminateJumps in that
        // order.
        int nArith, nOptimizeJumps, nJumps;
        Lines expected;
    } rows[] = {
        {"folding off", "i = 5; i += 3;", 0, 0, 0, {"G00 = 5", "G00 += 3", "Return()"}},
        {"folding on", "i = 5; i += 3;", 1, 0, 0, {"G00 = 8", "Return()"}},
        {"adding 0", "i += 0; j = i;", 1, 0, 0, {"G01 = G00", "Return()"}},
        {"do-while inverted",
         "do { i++; } while (i != 5);",
         0,
         1,
         0,
         {"G00 += 1", "TestAndBranchIntFar(5 != G00) -> G00 += 1", "Return()"}},
        {"a test to the next instruction stays without EliminateJumps",
         "if (i == 3) {} j = 1;",
         0,
         0,
         0,
         {"TestAndBranchIntFar(3 == G00) -> G01 = 1", "G01 = 1", "Return()"}},
        {"and goes with it", "if (i == 3) {} j = 1;", 0, 0, 1, {"G01 = 1", "Return()"}},
        {"a switch on a known value",
         "i = 2; switch (i) { case 1: j = 1; break; case 2: j = 2; break; }",
         1,
         0,
         0,
         {"G00 = 2", "G01 = 2", "Return()"}},
    };
    for (const Row& row : rows) {
        // The preset comes first because it is the common starting point; the assignments after it
        // then override single settings. In the other order the preset could undo a row's choice.
        ApplyOptimizationPreset(0);
        theSettings.EliminateUnnecessaryArithmetic = row.nArith;
        theSettings.OptimizeJumps = row.nOptimizeJumps;
        theSettings.EliminateJumps = row.nJumps;
        // Held at 0 so that an assignment followed by arithmetic, as in "folding off", stays two
        // instructions.
        theSettings.CollapseTrinaryExpressions = 0;
        const std::string strProgram =
            std::string("#pragma noProlog\nint i;\nint j;\ntask main()\n{\n  ") + row.pszBody + "\n}\n";
        // A row that fails to compile ends the test, since the listing would have no valid program
        // to read.
        ASSERT_TRUE(CompileText(strProgram, "r" + std::to_string(nFile++) + ".c"))
            << row.pszName << DescribeMessages();
        EXPECT_EQ(Code(), row.expected) << row.pszName << "\n" << Dump(Code());
    }
}

} // namespace
