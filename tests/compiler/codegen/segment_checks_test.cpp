// What a segment's code is checked and tidied for around the optimiser: a conditional jump over a
// jump on one line is inverted even with "OptimizeJumps" off, and a non-void function that can run
// off its end is reported once, whatever the optimiser does with its code; the names of robot
// files the program refers to are checked and recorded.
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/frontend/compile_state.h"
#include "core/platform_model.h"
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SegmentChecksTest = ProgramRunnerFixture;

// The jumps of a segment: conditional ones by relation, unconditional ones by comment.
struct Jumps {
    int nEqualTests = 0;
    int nNotEqualTests = 0;
    int nTrueJumps = 0; // "Goto true part"
};

Jumps JumpsOf(CCodeSegment& segment) {
    Jumps jumps;
    for (CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext()) {
        if (auto* pTest = dynamic_cast<CTestAndBranchInstruction*>(p)) {
            jumps.nEqualTests += pTest->GetRelation() == relEqual;
            jumps.nNotEqualTests += pTest->GetRelation() == relNotEqual;
        } else if (p->IsBranch() && p->GetComment() && *p->GetComment() == "Goto true part") {
            ++jumps.nTrueJumps;
        }
    }
    return jumps;
}

TEST_F(SegmentChecksTest, ConditionOnOneLineIsInvertedWithOptimizeJumpsOff) {
    struct Row {
        const char* pszBody; // of task main
        int32_t nZ;
    } rows[] = {
        {"x = 3;\n  if (x == 3) z = 1;", 1},
        {"x = 4;\n  if (x == 3) z = 1;", 0},
        {"x = 3;\n  if (x == 3)\n    z = 1;", 1},
        {"x = 3;\n  while (x == 3) x = 5;\n  z = x;", 5},
    };
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT}) {
        theSettings.PlatformType = nPlatform;
        for (const Row& row : rows) {
            const std::string strProgram =
                std::string("int x;\nint z;\ntask main()\n{\n  ") + row.pszBody + "\n}\n";
            ASSERT_TRUE(CompileAndRun(strProgram, optDefaults)) << row.pszBody << DescribeMessages();
            ASSERT_EQ(theSettings.OptimizeJumps, 0);
            const Jumps jumps = JumpsOf(*FindSegment("main"));
            EXPECT_EQ(jumps.nTrueJumps, 0) << row.pszBody;
            EXPECT_EQ(jumps.nNotEqualTests, 1) << row.pszBody;
            EXPECT_EQ(jumps.nEqualTests, 0) << row.pszBody;
            EXPECT_EQ(strFault, "") << row.pszBody;
            EXPECT_EQ(Global("z"), row.nZ) << row.pszBody;
        }
    }
}

// Functions that return on every path compile and give their values under every setting; one
// that can run off its end gets one message, however its code was optimised.
TEST_F(SegmentChecksTest, ReturnPathsAreCheckedOnceUnderEverySetting) {
    const std::string strFunctions =
        "int f(int a)\n{\n  return a;\n}\n"
        "int g(int a)\n{\n  if (a > 2)\n    return 1;\n  return a + 1;\n}\n"
        "int h(int a)\n{\n  while (a > 0)\n  {\n    if (a == 3)\n      return 30;\n"
        "    a--;\n  }\n  return -1;\n}\n"
        "int s(int a)\n{\n  switch (a)\n  {\n  case 1: return 10;\n"
        "  default: return 20;\n  }\n}\n";
    const char* const missing[] = {
        "int m(int a)\n{\n  if (a > 2)\n    return 1;\n}\n",
        "int m(int a)\n{\n  while (a > 0)\n    a--;\n}\n",
        "int m(int a)\n{\n  if (a)\n    return 1;\n  else\n    a = 2;\n}\n",
    };
    for (int nOptimisations : {optNone, optDefaults, optAll}) {
        ASSERT_TRUE(CompileAndRun(strFunctions +
                                      "int x;\ntask main()\n{\n  x = f(3) + g(2) + g(7) + h(5) + s(1) + "
                                      "s(4);\n}\n",
                                  nOptimisations))
            << DescribeMessages();
        EXPECT_EQ(Global("x"), 3 + 3 + 1 + 30 + 10 + 20) << nOptimisations;
        for (const char* pszFunction : missing) {
            EXPECT_FALSE(CompileAndRun(std::string(pszFunction) + "int x;\ntask main()\n{\n  x = m(1);\n}\n",
                                       nOptimisations));
            int nReports = 0;
            for (const MessageRow& row : Messages())
                nReports += row.strText == "'return' statement required for exit from non 'void' functions";
            EXPECT_EQ(nReports, 1) << pszFunction << DescribeMessages();
        }
    }
}

// Whether a function can run off its end is decided on the paths its code really has: code
// after every return is never run, a path that joins another's label at the end still runs off,
// and what the optimiser removes, merges, inverts or reorders changes no answer. Each function is
// compiled on both platforms with the optimiser off, at its defaults and with everything on.
// One platform and one optimiser setting a test, so that the six run side by side.
class SegmentChecksEverySetting : public SegmentChecksTest, public ::testing::WithParamInterface<int> {};

TEST_P(SegmentChecksEverySetting, EveryPathOfAFunctionEndsInAReturnUnderEverySetting) {
    const char* const kMissing = "'return' statement required for exit from non 'void' functions";
    const char* const kEmpty = "Empty 'non-void' function not allowed. 'return' statement is required";
    const char* const kHelpers = "short g, w, a;\nshort h(short x) { return x + 1; }\n"
                                 "inline short i(short x) { if (x > 2) return x; return 0; }\n";
    const struct {
        const char* pszFunction; // f, called as g = f(a) with a = nArgument
        int nArgument;
        const char* pszMessage; // none: accepted, and g ends with nValue; "": accepted, never returns
        int32_t nValue;
    } rows[] = {
        {"short f(short x) { if (x > 2) return 1; else return 3; }", 1, nullptr, 3},
        {"short f(short x) { if (x == 3) return 1; return 2; }", 3, nullptr, 1},
        {"short f(short x) { if (x) { if (x > 2) return 1; else return 3; } else return 2; }", 2, nullptr, 3},
        {"short f(short x) { if (x == 1) return 10; else if (x == 2) return 20; else return 30; }", 2,
         nullptr, 20},
        {"short f(short x) { if (!(x < 5)) { if (x != 7) return 1; return 2; } return 3; }", 7, nullptr, 2},
        {"short f(short x) { switch (x) { case 1: return 10; case 2: w = 1; default: return 20; } }", 2,
         nullptr, 20},
        {"short f(short x) { while (x > 0) { if (x == 3) return 30; x--; } return -1; }", 5, nullptr, 30},
        {"short f(short x) { while (1) { if (x > 5) return x; x += 2; } }", 1, nullptr, 7},
        {"short f(short x) { for (;;) { if (x > 5) return x; x += 4; } }", 0, nullptr, 8},
        {"short f(short x) { do { x++; if (x > 3) return x; } while (1); }", 0, nullptr, 4},
        {"short f(short x) { L: if (x > 3) return x; x++; goto L; }", 1, nullptr, 4},
        {"short f(short x) { return h(x); }", 4, nullptr, 5},
        {"short f(short x) { if (x) return h(x); return i(x + 3) * 2; }", 0, nullptr, 6},
        {"inline short f(short x) { if (x) return 1; return 2; }", 0, nullptr, 2},
        {"inline short f(short x) { if (x > 1) return x; else return -x; }", -4, nullptr, 4},
        {"inline short f(short x) { if (x) goto L; return 1; L: return 2; }", 3, nullptr, 2},
        {"short f(short x) { return x + 1; x = 5; }", 4, nullptr, 5},
        {"short f(short x) { do { return x; } while (x); }", 6, nullptr, 6},
        {"short f(short x) { while (1) { if (x > 5) return x; x++; } return 1; }", 2, nullptr, 6},
        {"short f(short x) { while (1) { x++; w = x; } return 1; }", 2, "", 0},
        {"short f(short x) { while (1) { x++; w = x; } w = 1; }", 2, "", 0},
        {"short f(short x) { if (x > 2) return 1; }", 1, kMissing, 0},
        {"short f(short x) { while (x > 0) x--; }", 1, kMissing, 0},
        {"short f(short x) { while (x > 0) { return 3; } }", 1, kMissing, 0},
        {"short f(short x) { if (x) return 1; else w = 2; }", 1, kMissing, 0},
        {"short f(short x) { if (x) { w = 1; } else { return 2; } }", 1, kMissing, 0},
        {"short f(short x) { switch (x) { case 1: w = 1; break; default: return 2; } }", 1, kMissing, 0},
        {"short f(short x) { switch (x) { case 1: return 1; case 2: return 2; } }", 1, kMissing, 0},
        {"short f(short x) { if (x) { h(x); } else return h(x); }", 1, kMissing, 0},
        {"short f(short x) { while (1) { if (x > 5) break; return 1; } }", 1, kMissing, 0},
        {"short f(short x) { w = x; }", 1, kMissing, 0},
        {"inline short f(short x) { if (x) return 1; }", 1, kMissing, 0},
        {"inline short f(short x) { if (x) { w = 1; } else { return 2; } }", 1, kMissing, 0},
        {"inline short f(short x) { if (x) goto L; return 1; L: x++; }", 1, kMissing, 0},
        {"short f(short x) { while (1) { x++; } }", 1, kEmpty, 0},
        // A return whose value cannot be made is reported for what it is, not as a missing return.
        {"short f(short x) { if (x) return 1; return u(); }", 0,
         "No body declared for procedure 'u'. Global subroutine assumed.", 0},
    };
    const int anPlatforms[] = {PLATFORM_RCX, PLATFORM_NXT};
    const int anOptimisations[] = {optNone, optDefaults, optAll};
    {
        const int nPlatform = anPlatforms[GetParam() / 3];
        theSettings.PlatformType = nPlatform;
        const int nOptimisations = anOptimisations[GetParam() % 3];
        {
            for (const auto& row : rows) {
                const std::string strProgram = std::string(kHelpers) + row.pszFunction +
                                               "\ntask main() { a = " + std::to_string(row.nArgument) +
                                               "; w = i(1); g = f(a); }\n";
                const bool bCompiled = CompileAndRun(strProgram, nOptimisations);
                const std::string strCase = std::string(row.pszFunction) + " (platform " +
                                            std::to_string(nPlatform) + ", optimisations " +
                                            std::to_string(nOptimisations) + ")" + DescribeMessages();
                int nReports = 0;
                for (const MessageRow& row : Messages())
                    nReports += row.strText == kMissing || row.strText == kEmpty;
                if (row.pszMessage && *row.pszMessage) {
                    EXPECT_FALSE(bCompiled) << strCase;
                    EXPECT_EQ(nReports, row.pszMessage == kMissing || row.pszMessage == kEmpty) << strCase;
                    EXPECT_TRUE(HasMessage(row.pszMessage)) << strCase;
                    continue;
                }
                EXPECT_TRUE(bCompiled) << strCase;
                if (!bCompiled)
                    continue;
                EXPECT_EQ(nReports, 0) << strCase;
                if (row.pszMessage) {
                    EXPECT_EQ(strFault, "did not finish") << strCase;
                    continue;
                }
                EXPECT_EQ(strFault, "") << strCase;
                EXPECT_EQ(Global("g"), row.nValue) << strCase;
            }
        }
    }
}
INSTANTIATE_TEST_SUITE_P(PlatformsAndOptimisations, SegmentChecksEverySetting, ::testing::Range(0, 6));

// The instructions of a segment that give the function its value.
std::vector<CInstruction*> ValueStores(CCodeSegment& segment) {
    std::vector<CInstruction*> stores;
    for (CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext())
        if (auto* pArith = dynamic_cast<CArithInstruction*>(p);
            pArith && pArith->GetDestination().GetSourceType() == srcFunctionReturn)
            stores.push_back(p);
    return stores;
}

// With every optimisation on, the last return's jump to the exit goes and its value runs straight
// into the return point, the other becomes a return of its own: no jump of a return is left, and
// the function is still accepted. Without the value on that path, the check of the optimised code
// finds the path to the return point.
TEST_F(SegmentChecksTest, AReturnThatFallsIntoTheReturnPointIsAcceptedAfterOptimising) {
    const char* const kMissing = "'return' statement required for exit from non 'void' functions";
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT}) {
        theSettings.PlatformType = nPlatform;
        ASSERT_TRUE(
            CompileAndRun("short g;\nshort f(short x)\n{\n  if (x == 3)\n    return 1;\n  return 2;\n}\n"
                          "task main() { g = f(3) * 10 + f(4); }\n",
                          optAll))
            << DescribeMessages();
        EXPECT_EQ(Global("g"), 12);
        CCodeSegment* pFunction = FindSegment("f");
        ASSERT_NE(pFunction, nullptr);
        int nReturnJumps = 0;
        for (CInstruction* p = pFunction->code.instructions.GetFirst(); p; p = p->GetNext())
            if (auto* pBranch = dynamic_cast<CBranchInstruction*>(p))
                nReturnJumps += pBranch->IsReturnJump();
        EXPECT_EQ(nReturnJumps, 0) << nPlatform;
        const std::vector<CInstruction*> stores = ValueStores(*pFunction);
        ASSERT_EQ(stores.size(), 2u) << nPlatform;
        ASSERT_NE(stores[1]->GetNext(), nullptr);
        EXPECT_EQ(stores[1]->GetNext()->GetKind(), ikReturn) << nPlatform;
        EXPECT_FALSE(HasMessage(kMissing)) << DescribeMessages();

        const int nSavedPass = TheCompilation().nCompilePass;
        TheCompilation().nCompilePass = passEmitCode;
        pFunction->CheckReturnPathsAfterOptimising();
        EXPECT_FALSE(HasMessage(kMissing)) << DescribeMessages();
        stores[1]->Remove(true);
        pFunction->CheckReturnPathsAfterOptimising();
        TheCompilation().nCompilePass = nSavedPass;
        EXPECT_EQ(Message(kMissing).nLine, 2) << DescribeMessages();
    }
}

// A robot file named through a pooled string must already be in the NXT form; it is recorded
// among the files the program refers to.
TEST_F(SegmentChecksTest, ReferencedRobotFileNamesAreCheckedAndRecorded) {
    struct Row {
        const char* pszName;
        const char* pszRecorded; // none: nothing to record
        const char* pszMessage;  // none when the name is good
    } rows[] = {
        {"prog.rxe", "prog.rxe", nullptr},
        {"sound.rso", "sound.rso", nullptr},
        {"prog", "prog.rxe", "Bad conversion of 'prog' to NXT format filename"},
        {"", nullptr, "Bad conversion of '' to NXT format filename"},
    };
    theSettings.PlatformType = PLATFORM_NXT;
    for (const Row& row : rows) {
        const std::string strProgram =
            std::string("intrinsic void t(string s) asm(byte(0x67), variableRefFNExists(s));\n"
                        "task main()\n{\n  t(\"") +
            row.pszName + "\");\n}\n";
        EXPECT_EQ(CompileText(strProgram, "files" + std::to_string(nRun++) + ".c"), row.pszMessage == nullptr)
            << row.pszName << DescribeMessages();
        if (row.pszMessage) {
            EXPECT_EQ(Message(row.pszMessage).nLine, 4) << row.pszName << DescribeMessages();
        }
        ASSERT_EQ(TheCompilation().pProgramNode->GetReferencedFileCount(), row.pszRecorded ? 1 : 0)
            << row.pszName;
        if (!row.pszRecorded)
            continue;
        EXPECT_EQ(TheCompilation().pProgramNode->GetReferencedFile(0).strFileName, row.pszRecorded);
        EXPECT_TRUE(TheCompilation().pProgramNode->GetReferencedFile(0).bNeedsDownload);
    }
}

} // namespace
