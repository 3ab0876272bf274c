// The optimiser on small hand-built instruction lists: each rewrite with its setting on and off
// (the list before and after), the cases that must not fire, and the flow questions behind
// them. Lists are read back one line per instruction: labels by name, branches by the name of
// their target, everything else by its listing text.
#include "compiler/codegen/flow_questions.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/optimiser.h"
#include "tests/compiler/codegen/line_dump.h"
#include "tests/compiler/codegen/codegen_fixture.h"

#include <string>
#include <vector>

namespace {

// The eight switches, in the order of the settings page.
struct Switches {
    // With 0 as the default, a row names just the switches it turns on, and {} means that none is
    // set. Named initialisers must follow the order of declaration, so moving a field breaks rows
    // that set several.
    int nNoops = 0, nComments = 0, nDead = 0, nArith = 0, nOptimizeJumps = 0, nReorder = 0, nJumps = 0,
        nCollapse = 0;
};

// Builds small instruction lists by hand, optimises them and compares the resulting text line by
// line. The builders append at the segment's insertion point, so the order of the calls in a test
// is the order of the code. Labels are created first, so that branches can point forwards, and are
// moved to their place when the code reaches them. Table tests tear down and set up the fixture
// for each row, because optimising changes the list in place. The last tests skip the optimiser
// and ask the flow functions directly.
class OptimiserTest : public CodegenFixture {
  protected:
    // Writes the eight settings whether on or off, so nothing set for an earlier row carries over.
    static void Apply(const Switches& s) {
        theSettings.EliminateNoops = s.nNoops;
        theSettings.EliminateComments = s.nComments;
        theSettings.EliminateDeadCode = s.nDead;
        theSettings.EliminateUnnecessaryArithmetic = s.nArith;
        theSettings.OptimizeJumps = s.nOptimizeJumps;
        theSettings.ReorderCode = s.nReorder;
        theSettings.EliminateJumps = s.nJumps;
        theSettings.CollapseTrinaryExpressions = s.nCollapse;
    }
    // A label answers with its own name, other instructions with their text in brackets. The
    // brackets show that a branch was redirected to a real instruction, as happens once labels are
    // removed.
    static std::string Name(const CInstruction* p) {
        if (!p)
            return "none";
        if (p->GetKind() == ikLabel)
            return p->GetComment() ? *p->GetComment() : "?";
        return "(" + Text(*p) + ")";
    }
    Lines Listing() {
        Lines lines;
        for (CInstruction* p = List().GetFirst(); p; p = p->GetNext()) {
            switch (p->GetKind()) {
            case ikLabel:
                lines.push_back(Name(p) + ":");
                break;
            case ikComment:
                lines.push_back("// " + static_cast<CCommentInstruction*>(p)->GetText());
                break;
            case ikBranch:
                // A self-branch is caught before its target is named; otherwise it would be
                // printed as its own bracketed text.
                lines.push_back("goto " + (p->GetTarget() == p ? std::string("self") : Name(p->GetTarget())));
                break;
            case ikTestAndBranch: {
                std::string s = Text(*p);
                // Drops the target argument after the last ", " and then the opcode name up to the
                // bracket, leaving just the comparison, such as "G01 <= 2".
                s = s.substr(0, s.rfind(", "));
                s = s.substr(s.find('(') + 1);
                lines.push_back("if " + s + " goto " + Name(p->GetTarget()));
                break;
            }
            case ikReturn:
                lines.push_back("return");
                break;
            default:
                lines.push_back(Text(*p));
            }
        }
        return lines;
    }
    static std::string Dump(const Lines& lines) { return DumpLines(lines); }
    // Runs the whole optimiser with these switches and answers the list.
    Lines Optimise(const Switches& s) {
        // The settings are global and read during optimising, so they are applied first.
        Apply(s);
        OptimizeCodeSegment(*pSegment);
        return Listing();
    }

    // Builders.
    static CArithInstruction* Op(int nOperation, const COperand& d, const COperand& s) {
        // Making the instruction is enough to put it in the segment's list; most callers ignore
        // the returned pointer, which belongs to the list.
        return new CArithInstruction(g_posNone, nOperation, d, s, "");
    }
    static CTestAndBranchInstruction* Test(const COperand& a, int nRelation, const COperand& b,
                                           CInstruction* pTo, const CSourcePosition& pos = g_posNone) {
        return new CTestAndBranchInstruction(a, nRelation, b, pTo, pos);
    }
    // Labels are made first, in their final order, and placed later (as statements do).
    void Place(CInstruction* pLabel) {
        // The label is already in the list, so it is unlinked before being inserted at the current
        // point. Making it the new insertion point lets the code that follows land behind it.
        List().Unlink(pLabel);
        List().Insert(List().GetInsertionPoint(), pLabel);
        List().SetInsertionPoint(pLabel);
    }
    CLabelInstruction* Label(const char* psz) {
        // Making a label moves the insertion point, so it is saved and put back; code built next
        // goes where it would have gone without the label.
        CInstruction* pSaved = List().GetInsertionPoint();
        CLabelInstruction* p = NewLabel(psz);
        List().SetInsertionPoint(pSaved);
        return p;
    }
    void End() { NewReturnPoint(g_posNone, false); }

    // Three neighbouring shorts, which the listings show as G00, G01 and G02.
    const COperand x = Var(43, 0, dtShort);
    const COperand y = Var(43, 1, dtShort);
    const COperand z = Var(43, 2, dtShort);
};

// ---- labels, comments, jumps ------------------------------------------------------------------------

TEST_F(OptimiserTest, NoopsAndCommentsGoByTheirSettings) {
    struct Row {
        Switches s;
        Lines expected;
    } rows[] = {
        {{}, {"// Statement Code for line 1", "// keep me", "start:", "G00 = 1", "return"}},
        {{.nNoops = 1}, {"// Statement Code for line 1", "// keep me", "G00 = 1", "return"}},
        {{.nComments = 1}, {"// keep me", "start:", "G00 = 1", "return"}},
        {{.nNoops = 1, .nComments = 1}, {"// keep me", "G00 = 1", "return"}},
    };
    for (const Row& row : rows) {
        // Rebuilds the fixture, so a row starts with an empty segment and does not see what the
        // previous row's run left behind.
        TearDown();
        SetUp();
        NewComment(g_posNone, "Statement Code for line 1", false, false);
        // The last argument separates this comment from the one above: with it true the comment
        // survives EliminateComments, while the statement comment goes.
        NewComment(g_posNone, "keep me", false, true);
        NewLabel("start");
        Op(gopAssign, x, Imm(1));
        End();
        EXPECT_EQ(Optimise(row.s), row.expected) << Dump(Listing());
    }
}

TEST_F(OptimiserTest, AJumpToTheNextInstructionGoesWithTheLabelsBetween) {
    // goto b; a: b: G00 = 1 -- a's referrer moves to the target.
    struct Row {
        // Even with the switches off the jump to b is gone, as nothing but labels lies between it
        // and b. EliminateNoops then removes the labels too, and the test that named a points at
        // G00 = 1.
        Switches s;
        Lines expected;
    } rows[] = {
        {{}, {"if G01 <= 2 goto a", "a:", "b:", "G00 = 1", "return"}},
        {{.nNoops = 1}, {"if G01 <= 2 goto (G00 = 1)", "G00 = 1", "return"}},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        // The labels are created in the order in which they will be placed, before the branches
        // that need their addresses.
        CLabelInstruction* pA = Label("a");
        CLabelInstruction* pB = Label("b");
        Test(y, relLessEqual, Imm(2), pA);
        NewBranch(g_posNone, pB);
        Place(pA);
        Place(pB);
        Op(gopAssign, x, Imm(1));
        End();
        EXPECT_EQ(Optimise(row.s), row.expected) << Dump(Listing());
    }
}

TEST_F(OptimiserTest, JumpsThatEachLeadToTheNextGoOneAfterAnother) {
    // goto a; goto b; goto c; c: b: a: G00 = 1 -- each jump leads to the next instruction only
    // once the one behind it has gone.
    struct Row {
        Switches s;
        Lines expected;
    } rows[] = {
        {{}, {"c:", "b:", "a:", "G00 = 1", "return"}},
        {{.nNoops = 1, .nComments = 1, .nDead = 1}, {"G00 = 1", "return"}},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        CLabelInstruction* pA = Label("a");
        CLabelInstruction* pB = Label("b");
        CLabelInstruction* pC = Label("c");
        // The labels are placed in the reverse order of these jumps. At first just "goto c" leads
        // to what follows it; its removal exposes "goto b", and that one exposes "goto a", so a
        // single look at each jump from the front would leave two behind.
        NewBranch(g_posNone, pA);
        NewBranch(g_posNone, pB);
        NewBranch(g_posNone, pC);
        Place(pC);
        Place(pB);
        Place(pA);
        Op(gopAssign, x, Imm(1));
        End();
        EXPECT_EQ(Optimise(row.s), row.expected) << Dump(Listing());
    }
}

// The pair "test to L, jump to M" becomes one opposite test to M, and L is reached by falling
// through. The opposite of G00 <= 5 is G00 > 5, written as G00 >= 6 by moving the constant by one.
// With 32767 the constant would have to become 32768, which a short cannot hold, so the pair
// stays. Two variables offer no constant to move.
TEST_F(OptimiserTest, TestsInvertOverAJump) {
    // if (test) goto L; goto M; L: ...; M: ...
    struct Row {
        const char* pszName;
        COperand a;
        int nRelation;
        COperand b;
        // Whether the jump carries the test's source line. On one line the pair is inverted even
        // without OptimizeJumps; on different lines that setting is needed.
        bool bSameLine;
        Switches s;
        std::string strTest; // the surviving test
    } rows[] = {
        {"equality", Imm(3), relEqual, x, false, {.nOptimizeJumps = 1}, "if 3 != G00 goto M"},
        {"less or equal", x, relLessEqual, Imm(5), false, {.nOptimizeJumps = 1}, "if G00 >= 6 goto M"},
        {"greater or equal, constant first",
         Imm(5),
         relGreaterEqual,
         x,
         false,
         {.nOptimizeJumps = 1},
         "if 6 <= G00 goto M"},
        {"other lines without OptimizeJumps", Imm(3), relEqual, x, false, {}, "if 3 == G00 goto L"},
        {"same line without OptimizeJumps", Imm(3), relEqual, x, true, {}, "if 3 != G00 goto M"},
        {"two variables cannot shift",
         x,
         relLessEqual,
         y,
         false,
         {.nOptimizeJumps = 1},
         "if G00 <= G01 goto L"},
        {"the shifted constant would overflow",
         x,
         relLessEqual,
         Imm(32767),
         false,
         {.nOptimizeJumps = 1},
         "if G00 <= 32767 goto L"},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        const CSourcePosition line{0, 3};
        CLabelInstruction* pL = Label("L");
        CLabelInstruction* pM = Label("M");
        Test(row.a, row.nRelation, row.b, pL, line);
        NewBranch(row.bSameLine ? line : CSourcePosition{0, 4}, pM);
        Place(pL);
        Op(gopAssign, y, Imm(1));
        Place(pM);
        Op(gopAssign, z, Imm(2));
        End();
        const Lines lines = Optimise(row.s);
        ASSERT_FALSE(lines.empty());
        // Comparing the first line is enough, because the test is the first instruction built and
        // stays in front in both outcomes.
        EXPECT_EQ(lines[0], row.strTest) << row.pszName << "\n" << Dump(lines);
    }
}

// EliminateJumps alone shortens the first jump to "goto b" but leaves the unreachable stores, so
// the two jumps still have code to pass over. Removing dead code takes those stores away and so
// lets the jumps go as well; the last row also loses its labels.
TEST_F(OptimiserTest, DoubleJumpsAndDeadCode) {
    // goto a; G01 = 1 (dead); a: goto b; G02 = 9 (dead); b: G00 = 2
    struct Row {
        Switches s;
        Lines expected;
    } rows[] = {
        {{}, {"goto a", "G01 = 1", "a:", "goto b", "G02 = 9", "b:", "G00 = 2", "return"}},
        // The dead code gone, both jumps lead to the next instruction and go too.
        {{.nDead = 1}, {"a:", "b:", "G00 = 2", "return"}},
        {{.nJumps = 1}, {"goto b", "G01 = 1", "a:", "goto b", "G02 = 9", "b:", "G00 = 2", "return"}},
        {{.nNoops = 1, .nDead = 1, .nJumps = 1}, {"G00 = 2", "return"}},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        CLabelInstruction* pA = Label("a");
        CLabelInstruction* pB = Label("b");
        NewBranch(g_posNone, pA);
        Op(gopAssign, y, Imm(1));
        Place(pA);
        NewBranch(g_posNone, pB);
        Op(gopAssign, z, Imm(9));
        Place(pB);
        Op(gopAssign, x, Imm(2));
        End();
        EXPECT_EQ(Optimise(row.s), row.expected) << Dump(Listing());
    }
}

TEST_F(OptimiserTest, CodeReachedOnlyFromBehindIsNotDead) {
    // goto b; a: G01 = 1; goto c; G02 = 9 (dead); b: G00 = 2; then a jump back to a (or a switch
    // with a case there); c: return. Only the one dead line goes.
    for (bool bSwitch : {false, true}) {
        TearDown();
        SetUp();
        CLabelInstruction* pA = Label("a");
        CLabelInstruction* pB = Label("b");
        CLabelInstruction* pC = Label("c");
        NewBranch(g_posNone, pB);
        Place(pA);
        Op(gopAssign, y, Imm(1));
        NewBranch(g_posNone, pC);
        Op(gopAssign, z, Imm(9));
        Place(pB);
        Op(gopAssign, x, Imm(2));
        if (bSwitch) {
            new CSwitchInstruction(g_posNone, y, {{1, pA}}, pC);
        } else {
            NewBranch(g_posNone, pA);
        }
        Place(pC);
        End();
        // Taken before the elimination, so the expected result is the same list less one line.
        Lines expected = Listing();
        std::erase(expected, "G02 = 9");
        // Confirms that the erase hit exactly one line; had the listing text changed, the test
        // would otherwise expect that nothing is removed.
        ASSERT_EQ(expected.size() + 1, Listing().size()) << Dump(Listing());
        // Called directly, so no other rewrite can touch the list. The answer tells whether
        // something was removed, which is why a second call must return false.
        EXPECT_TRUE(EliminateDeadCode(*pSegment));
        EXPECT_EQ(Listing(), expected) << (bSwitch ? "switch" : "jump") << "\n" << Dump(Listing());
        EXPECT_FALSE(EliminateDeadCode(*pSegment));
    }
}

TEST_F(OptimiserTest, ACycleOfJumpsIsReportedInsteadOfFollowedForever) {
    // goto a; G00 = 1; a: goto b; G01 = 1; b: goto a
    CLabelInstruction* pA = Label("a");
    CLabelInstruction* pB = Label("b");
    NewBranch(g_posNone, pA);
    // The two stores keep the jumps from leading straight to what follows them; otherwise they
    // could be dropped as useless before the cycle was followed.
    Op(gopAssign, x, Imm(1));
    Place(pA);
    NewBranch(g_posNone, pB);
    Op(gopAssign, y, Imm(1));
    Place(pB);
    NewBranch(g_posNone, pA);
    End();
    // Following the jumps leads from a to b and back to a without an end, so the elimination has
    // to stop by itself and report it.
    Optimise({.nJumps = 1});
    EXPECT_TRUE(HasMessage("Compiler loop in double branch elimination")) << Dump(Listing());
}

TEST_F(OptimiserTest, ASelfLoopSurvivesAndIsReported) {
    CLabelInstruction* pTop = Label("top");
    Place(pTop);
    NewBranch(at, pTop);
    End();
    const Lines lines = Optimise({.nNoops = 1, .nComments = 1, .nDead = 1, .nJumps = 1});
    // With the label gone the jump's target is the jump itself. It must not be mistaken for a jump
    // to the next instruction, since dropping it would turn an endless loop into a return. The
    // return behind it is unreachable and goes.
    EXPECT_EQ(lines, (Lines{"goto self"})) << Dump(lines);
    EXPECT_TRUE(
        HasMessage("Possible programming error. Infinite loop (unconditional branch to itself) detected."));
}

// ---- shared tails -------------------------------------------------------------------------------------

TEST_F(OptimiserTest, CommonTailsOfBranchesMerge) {
    // if G00 <= 0 goto else; [if G01 <= 9 goto mid;] G01 = 1; [mid:] G02 = 5; goto end;
    // else: G01 = 1; G02 = 5; end: return
    struct Row {
        const char* pszName;
        // Adds a test that enters the tail halfway, at G02 = 5. The row expects both copies of the
        // tail to stay.
        bool bTargetBetween; // a jump target inside the tail
        Switches s;
        Lines expected;
    } rows[] = {
        // Both ways now lead to the same code: the test then inverts over the jump to it.
        {"merged",
         false,
         {.nNoops = 1, .nOptimizeJumps = 1},
         {"if G00 >= 1 goto (G01 = 1)", "G01 = 1", "G02 = 5", "return"}},
        {"OptimizeJumps off, other lines",
         false,
         {.nNoops = 1},
         {"if G00 <= 0 goto (G01 = 1)", "G01 = 1", "G02 = 5", "return", "G01 = 1", "G02 = 5", "return"}},
        {"no merge across a jump target",
         true,
         {.nNoops = 1, .nOptimizeJumps = 1},
         {"if G00 <= 0 goto (G01 = 1)", "if G01 <= 9 goto (G02 = 5)", "G01 = 1", "G02 = 5", "return",
          "G01 = 1", "G02 = 5", "return"}},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        CLabelInstruction* pElse = Label("else");
        CLabelInstruction* pEnd = Label("end");
        // Stays null when the row has no middle target; the two checks below then skip both the
        // test and the placing.
        CLabelInstruction* pMid = row.bTargetBetween ? Label("mid") : nullptr;
        Test(x, relLessEqual, Imm(0), pElse);
        if (pMid)
            Test(y, relLessEqual, Imm(9), pMid);
        Op(gopAssign, y, Imm(1));
        if (pMid)
            Place(pMid);
        Op(gopAssign, z, Imm(5));
        // The jump has a source line of its own while the test has none, so the merge depends on
        // OptimizeJumps and not on a shared line.
        NewBranch(CSourcePosition{0, 5}, pEnd);
        Place(pElse);
        // The same two stores as in front of the jump: this is the tail that both ways share. Once
        // the first copy is merged into it, the test merely skips a jump, and G00 <= 0 turns into
        // G00 >= 1.
        Op(gopAssign, y, Imm(1));
        Op(gopAssign, z, Imm(5));
        Place(pEnd);
        End();
        EXPECT_EQ(Optimise(row.s), row.expected) << row.pszName << "\n" << Dump(Listing());
    }
}

// The order of execution is the same before and after: G00 = 1, G02 = 1, G01 = 1, return. Before
// the rewrite two jumps are needed to get there; afterwards the code falls straight through, and
// the jump left behind the return is no longer reached.
TEST_F(OptimiserTest, CodeIsPulledInFrontOfAJump) {
    // G00 = 1; goto t; G01 = 1; return; t: G02 = 1; goto back ... with ReorderCode the target code
    // moves in front of the first jump.
    struct Row {
        Switches s;
        Lines expected;
    } rows[] = {
        {{}, {"G00 = 1", "goto t", "back:", "G01 = 1", "return", "t:", "G02 = 1", "goto back"}},
        // Pulled up to the next jump target; the first jump then leads to the next instruction.
        {{.nReorder = 1}, {"G00 = 1", "t:", "G02 = 1", "back:", "G01 = 1", "return", "goto t"}},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        CLabelInstruction* pBack = Label("back");
        CLabelInstruction* pT = Label("t");
        Op(gopAssign, x, Imm(1));
        NewBranch(g_posNone, pT);
        Place(pBack);
        Op(gopAssign, y, Imm(1));
        End();
        Place(pT);
        Op(gopAssign, z, Imm(1));
        NewBranch(g_posNone, pBack);
        EXPECT_EQ(Optimise(row.s), row.expected) << Dump(Listing());
    }
}

// ---- bounds checks -----------------------------------------------------------------------------------

TEST_F(OptimiserTest, BoundsChecksGoOnlyWhenBothBoundsAreProven) {
    // Array of 10: index 0..9.
    struct Row {
        const char* pszName;
        // Selects what is built in front of the check in the switch below.
        int nShape;
        bool bRemoved;
    } rows[] = {
        {"assigned 3 on every path", 0, true},
        {"assigned 10", 1, false},
        {"assigned -1", 2, false},
        {"after i < 10 only: a negative i is still caught", 3, false},
        {"after i >= 0 and i < 10", 4, true},
        {"checked just before", 5, true},
        {"checked before against a larger array", 6, false},
        {"changed since the last check", 7, false},
        {"the first instruction of the segment", 8, false},
        {"a loop back to the check: 0 on entry, kept at 0 around", 9, true},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        CLabelInstruction* pSkip = Label("skip");
        CLabelInstruction* pLoop = Label("loop");
        switch (row.nShape) {
        case 0:
        case 1:
        case 2:
            // With an array of 10, just 3 lies inside 0 to 9; 10 is one past the top and -1 one
            // below the bottom.
            Op(gopAssign, x, Imm(row.nShape == 0 ? 3 : row.nShape == 1 ? 10 : -1));
            break;
        case 3: // if (i >= 10) skip
            // Falling through proves that the index is at most 9 but says nothing about the lower
            // bound, so the check must stay.
            Test(x, relGreaterEqual, Imm(10), pSkip);
            break;
        case 4:
            // Passing this test leaves 0 or more and passing the next leaves 9 or less, which
            // together prove both bounds.
            Test(x, relLessEqual, Imm(-1), pSkip);
            Test(x, relGreaterEqual, Imm(10), pSkip);
            break;
        case 5:
        case 6:
        case 7:
            Op(gopAssign, y, Imm(0));
            // A check that was passed is itself a proof: size 10 leaves 0 to 9. Size 20 still
            // allows 10 to 19, which is not enough for the check that follows.
            NewBoundsCheck(g_posNone, x, row.nShape == 6 ? 20 : 10);
            // Adding 1 after the check turns a valid 9 into 10, so the earlier proof no longer
            // holds.
            if (row.nShape == 7)
                Op(gopAdd, x, Imm(1));
            break;
        case 8:
            break;
        case 9:
            // The check is reached in two ways, from here with 0 and from the jump at the end. The
            // loop body writes y and not x, so the index is 0 on both ways.
            Op(gopAssign, x, Imm(0));
            Place(pLoop);
            break;
        }
        CBoundsCheckInstruction* pCheck = NewBoundsCheck(g_posNone, x, 10);
        Op(gopAssign, y, x);
        if (row.nShape == 9)
            NewBranch(g_posNone, pLoop);
        // Placed in every shape, although just shapes 3 and 4 branch to it; elsewhere it is a
        // label without a referrer.
        Place(pSkip);
        End();
        ASSERT_TRUE(pCheck);
        // The earlier check of shapes 5 and 7 stays too.
        const int nExpected = (row.bRemoved ? 0 : 1) + (row.nShape == 5 || row.nShape == 7 ? 1 : 0);
        int nChecks = 0;
        // Run with the switches off, so the removal of proven checks does not depend on a setting.
        // The prefix names size 10, so the earlier check against 20 in shape 6 is not counted.
        for (const std::string& s : Optimise({}))
            nChecks += s.rfind("BoundsCheck(G00, 10)", 0) == 0;
        EXPECT_EQ(nChecks, nExpected) << row.pszName << "\n" << Dump(Listing());
    }
}

// ---- arithmetic ----------------------------------------------------------------------------------------

TEST_F(OptimiserTest, IdiomsAndFolding) {
    // A long at word 4 covers bytes 8 to 11, so the byte operand at 9 in the overlap row lies
    // inside it.
    const COperand l = Var(43, 4, dtLong);
    struct Row {
        const char* pszName;
        // The instructions to build, in order, as operation, destination and source.
        std::vector<std::tuple<int, COperand, COperand>> ops;
        // Rows without nArith show rewrites that happen regardless, such as doubling by adding the
        // variable to itself. Folding two instructions into one needs the switch.
        Switches s;
        Lines expected;
    } rows[] = {
        {"adding 0, off", {{gopAdd, x, Imm(0)}}, {}, {"G00 += 0", "return"}},
        {"adding 0, on", {{gopAdd, x, Imm(0)}}, {.nArith = 1}, {"return"}},
        {"and with 0", {{gopAnd, x, Imm(0)}}, {}, {"G00 = 0", "return"}},
        {"times 2", {{gopMultiply, x, Imm(2)}}, {}, {"G00 += G00", "return"}},
        {"shift left by 1", {{gopShiftLeft, x, Imm(1)}}, {}, {"G00 += G00", "return"}},
        {"negated constant", {{gopNegate, x, Imm(4)}}, {}, {"G00 = -(4)", "return"}},
        {"and 0xFFFF of a short", {{gopAnd, x, Imm(0xFFFF, dtLong)}}, {}, {"return"}},
        {"and 0xFFFF of a long stays",
         {{gopAnd, l, Imm(0xFFFF, dtLong)}},
         {},
         {"G04(long) &= 65535", "return"}},
        {"5 then plus 3, off",
         {{gopAssign, x, Imm(5)}, {gopAdd, x, Imm(3)}},
         {},
         {"G00 = 5", "G00 += 3", "return"}},
        {"5 then plus 3, on",
         {{gopAssign, x, Imm(5)}, {gopAdd, x, Imm(3)}},
         {.nArith = 1},
         {"G00 = 8", "return"}},
        {"7 then divided by 0",
         {{gopAssign, x, Imm(7)}, {gopDivide, x, Imm(0)}},
         {.nArith = 1},
         {"G00 = 0", "return"}},
        {"plus 2 then minus 5",
         {{gopAdd, x, Imm(2)}, {gopSubtract, x, Imm(5)}},
         {.nArith = 1},
         {"G00 += -3", "return"}},
        {"times 4 then divided by 2 is left alone",
         {{gopMultiply, x, Imm(4)}, {gopDivide, x, Imm(2)}},
         {.nArith = 1},
         {"G00 *= 4", "G00 /= 2", "return"}},
        {"a short wraps",
         {{gopAssign, x, Imm(30000)}, {gopAdd, x, Imm(30000)}},
         {.nArith = 1},
         {"G00 = -5536", "return"}},
        {"a store overwritten",
         {{gopAssign, x, y}, {gopAssign, x, z}},
         {.nArith = 1},
         {"G00 = G02", "return"}},
        {"an overlapping store stays: the byte inside the long is read",
         {{gopAssign, l, Imm(70000, dtLong)}, {gopAssign, l, Var(52, 9, dtByte, false)}},
         {.nArith = 1},
         {"G04(long) = 70000", "G04(long) = G04L(byte)", "return"}},
        {"a copy substituted, then the dead store dropped",
         {{gopAssign, x, Imm(6)}, {gopAssign, y, x}, {gopAssign, x, Imm(1)}},
         {.nArith = 1},
         {"G01 = 6", "G00 = 1", "return"}},
    };
    // Two of the rows in numbers: 30000 + 30000 is 60000, which wraps in a short to 60000 - 65536
    // = -5536. In the copy row G01 = G00 first becomes G01 = 6; after that nobody reads the 6 in
    // G00 before it is overwritten, so that store goes.
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        for (const auto& [nOperation, d, s] : row.ops)
            Op(nOperation, d, s);
        End();
        EXPECT_EQ(Optimise(row.s), row.expected) << row.pszName << "\n" << Dump(Listing());
        // Dividing by a constant 0 still folds, with 0 as the result, so the message is the sole
        // sign of the mistake in the program.
        if (std::string(row.pszName) == "7 then divided by 0") {
            EXPECT_TRUE(HasMessage("Division by zero in constant expression"));
        }
    }
}

// A test between two constants has a known outcome. 2 <= 3 holds, so it becomes a plain jump; 2 >=
// 3 does not, so it disappears and the code falls through. G00 = 1 remains behind the jump because
// dead code elimination is off here.
TEST_F(OptimiserTest, ConstantTestsBecomeJumpsOrGo) {
    struct Row {
        int nRelation;
        Switches s;
        Lines expected;
    } rows[] = {
        {relLessEqual, {.nArith = 1}, {"goto t", "G00 = 1", "t:", "G01 = 2", "return"}}, // 2 <= 3 holds
        {relGreaterEqual, {.nArith = 1}, {"G00 = 1", "t:", "G01 = 2", "return"}},        // never holds
        {relGreaterEqual, {}, {"if 2 >= 3 goto t", "G00 = 1", "t:", "G01 = 2", "return"}},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        CLabelInstruction* pT = Label("t");
        Test(Imm(2), row.nRelation, Imm(3), pT);
        Op(gopAssign, x, Imm(1));
        Place(pT);
        Op(gopAssign, y, Imm(2));
        End();
        EXPECT_EQ(Optimise(row.s), row.expected) << Dump(Listing());
    }
}

TEST_F(OptimiserTest, ASwitchOnAConstantBecomesAJump) {
    // switch (v) { case 1: G00 = 1; break; case 2: G00 = 2; break; default: G00 = 3; }
    struct Row {
        const char* pszName;
        COperand value;
        // Such a case adds nothing, since a value of 1 would reach the same place through the
        // default; it is expected to be dropped from the switch.
        bool bCaseToDefault; // case 1 leads where the default does
        Switches s;
        // 0 means that the switch itself must be gone, 1 that the redundant case was removed, and
        // 2 that nothing was touched.
        size_t nCasesLeft; // of the switch, when one is left
        Lines expected;    // empty: not compared
    } rows[] = {
        {"a constant", Imm(2), false, {.nNoops = 1, .nDead = 1, .nArith = 1}, 0, {"G00 = 2", "return"}},
        {"a constant, arithmetic off", Imm(2), false, {.nNoops = 1, .nDead = 1}, 2, {}},
        {"a variable with a case that leads to the default",
         y,
         true,
         {.nNoops = 1, .nDead = 1, .nArith = 1},
         1,
         {}},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        CLabelInstruction* pOne = Label("one");
        CLabelInstruction* pTwo = Label("two");
        CLabelInstruction* pDefault = Label("default");
        CLabelInstruction* pEnd = Label("end");
        // For the constant 2 this becomes a jump to "two". The other arms are then unreachable,
        // and with dead code and labels removed just G00 = 2 and the return remain.
        auto* pSwitch = new CSwitchInstruction(
            g_posNone, row.value, {{1, row.bCaseToDefault ? pDefault : pOne}, {2, pTwo}}, pDefault);
        Place(pOne);
        Op(gopAssign, x, Imm(1));
        NewBranch(g_posNone, pEnd);
        Place(pTwo);
        Op(gopAssign, x, Imm(2));
        NewBranch(g_posNone, pEnd);
        Place(pDefault);
        Op(gopAssign, x, Imm(3));
        Place(pEnd);
        End();
        const Lines lines = Optimise(row.s);
        bool bSwitchLeft = false;
        // Looks for the switch by address without following the pointer, because the optimiser may
        // have deleted it. Its cases are read below once it is known to be in the list.
        for (CInstruction* p = List().GetFirst(); p; p = p->GetNext())
            bSwitchLeft = bSwitchLeft || p == pSwitch;
        EXPECT_EQ(bSwitchLeft, row.nCasesLeft > 0) << row.pszName << "\n" << Dump(lines);
        if (bSwitchLeft) {
            EXPECT_EQ(pSwitch->GetCases().size(), row.nCasesLeft) << row.pszName;
        }
        if (!row.expected.empty()) {
            EXPECT_EQ(lines, row.expected) << row.pszName << "\n" << Dump(lines);
        }
    }
}

// "G00 = G01" followed by "G00 += 5" becomes the single "G00 = G01 + 5". The first destination
// must be the one that the second instruction changes.
TEST_F(OptimiserTest, AssignmentsAndArithmeticCollapseIntoThreeOperands) {
    struct Row {
        const char* pszName;
        int nOperation;
        COperand second;
        Switches s;
        Lines expected;
    } rows[] = {
        {"off", gopAdd, Imm(5), {}, {"G00 = G01", "G00 += 5", "return"}},
        {"add", gopAdd, Imm(5), {.nCollapse = 1}, {"G00 = G01 + 5", "return"}},
        {"subtract", gopSubtract, z, {.nCollapse = 1}, {"G00 = G01 - (G02)", "return"}},
        {"times itself", gopMultiply, x, {.nCollapse = 1}, {"G00 = G01 * G01", "return"}},
        {"adding 0 is not collapsed", gopAdd, Imm(0), {.nCollapse = 1}, {"G00 = G01", "G00 += 0", "return"}},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        Op(gopAssign, x, y);
        // When the second operand is x itself, it holds the copy of y at this point, so G00 *= G00
        // turns into G01 * G01 and not into a product with the old G00.
        Op(row.nOperation, x, row.second);
        End();
        EXPECT_EQ(Optimise(row.s), row.expected) << row.pszName << "\n" << Dump(Listing());
    }
}

TEST_F(OptimiserTest, JumpsToAReturnBecomeReturnsAndEmptyStatementCommentsGo) {
    CLabelInstruction* pEnd = Label("end");
    NewComment(g_posNone, "Statement Code for line 2", false, false);
    NewComment(g_posNone, "Statement Code for line 3", false, false);
    Test(x, relLessEqual, Imm(0), pEnd);
    NewBranch(g_posNone, pEnd);
    Op(gopAssign, y, Imm(1));
    Place(pEnd);
    End();
    // Only the jump remains to replace: the labels go with EliminateNoops.
    EXPECT_EQ(Optimise({.nNoops = 1}), (Lines{"// Statement Code for line 3", "if G00 <= 0 goto (Return())",
                                              "return", "G01 = 1", "return"}))
        << Dump(Listing());
}

// ---- the flow questions --------------------------------------------------------------------------------

TEST_F(OptimiserTest, AStoreIsLiveUntilProvenDead) {
    struct Row {
        const char* pszName;
        int nShape;
        // True needs proof on each way forward that the value is overwritten before it is read; in
        // doubt the answer is that the store is live.
        bool bDead;
    } rows[] = {
        {"overwritten", 0, true},
        {"read next", 1, false},
        {"followed by a return point", 2, false},
        {"followed by a hand-built instruction", 3, false},
        {"read after the 41st code instruction", 4, false},
        {"a byte of it read", 5, false},
        {"read on the taken branch of a test", 6, false},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        CLabelInstruction* pT = Label("t");
        // The store in question; what follows decides whether its 5 can still be read.
        CArithInstruction* pStore = Op(gopAssign, x, Imm(5));
        switch (row.nShape) {
        case 0:
            Op(gopAssign, x, Imm(6));
            break;
        case 1:
            Op(gopAssign, y, x);
            break;
        case 2:
            break;
        case 3: {
            // An instruction made from a bare opcode gives no operands to examine, so the store
            // before it counts as live.
            auto* p = new CGenericOpcodeInstruction(g_posNone, "StopAllTasks");
            p->SetOpcode(opcStopAllTasks);
            break;
        }
        case 4:
            // Puts 41 unrelated stores between the value and its reader, so the answer must stay
            // "live" even when the read lies that far away.
            for (int i = 0; i < 41; ++i)
                Op(gopAssign, y, Imm(i));
            Op(gopAssign, y, x);
            break;
        case 5:
            // The short at word 0 covers bytes 0 and 1, so this byte read uses half of the stored
            // value before the overwrite below.
            Op(gopAssign, y, Var(45, 1, dtByte));
            Op(gopAssign, x, Imm(6));
            break;
        case 6:
            // Falling through overwrites x, but the taken branch reads it at t. Looking at the
            // straight path alone would wrongly call the store dead.
            Test(y, relLessEqual, Imm(0), pT);
            Op(gopAssign, x, Imm(6));
            End();
            Place(pT);
            Op(gopAssign, z, x);
            break;
        }
        // For shape 2 this return point directly follows the store and is what keeps it live.
        End();
        EXPECT_EQ(pStore->IsResultUnused(), row.bDead) << row.pszName;
    }
}

// Operands with 43 count in words and those with 45 in bytes, so they are compared as byte ranges:
// the long at word 2 covers bytes 4 to 7, and the short at word 3 covers 6 and 7. A constant has
// no place in memory and overlaps nothing.
TEST_F(OptimiserTest, OverlapComparesMemoryRanges) {
    struct Row {
        COperand a, b;
        bool bOverlap;
    } rows[] = {
        {Var(43, 2, dtLong), Var(45, 6, dtByte), true},  // bytes 4..7 hold byte 6
        {Var(43, 2, dtLong), Var(45, 8, dtByte), false}, // byte 8 lies past the long
        {Var(43, 2, dtShort), Var(43, 3, dtShort), false},
        {Var(43, 2, dtLong), Var(43, 3, dtShort), true},        // the long's second word
        {Var(47, 0x0305, dtShort), Var(43, 40, dtShort), true}, // an element may be anywhere
        {Imm(3), Var(43, 3, dtShort), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OperandsMayOverlap(row.a, row.b), row.bOverlap);
        // Asked the other way round as well, since overlap must not depend on which operand comes
        // first.
        EXPECT_EQ(OperandsMayOverlap(row.b, row.a), row.bOverlap);
    }
}

TEST_F(OptimiserTest, TheNextExecutedInstructionFollowsJumps) {
    CLabelInstruction* pA = Label("a");
    CArithInstruction* pFirst = Op(gopAssign, x, Imm(1));
    NewBranch(g_posNone, pA);
    // This return stands next in the list but is jumped over, so an answer based on list order
    // would be caught here.
    End();
    Place(pA);
    CArithInstruction* pThird = Op(gopAssign, z, Imm(3));
    End();
    // Starts as true so that the final check proves the function cleared it and did not merely
    // leave it alone.
    bool bJoined = true;
    // The jump and the label are passed over; the answer is the store that the jump leads to.
    EXPECT_EQ(NextExecutedInstruction(pFirst, bJoined), pThird);
    EXPECT_FALSE(bJoined);
}

} // namespace
