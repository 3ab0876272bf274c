// What a segment's code is checked and tidied for around the optimiser: a conditional jump over a
// jump on one line is inverted even with "OptimizeJumps" off, and a non-void function that can run
// off its end is reported once, whatever the optimiser does with its code; the names of robot
// files the program refers to are checked and recorded.
#include "compiler/codegen/instruction_kinds.h"
#include "core/platform_model.h"
#include "program_runner.h"

#include <gtest/gtest.h>

#include <string>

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
        ASSERT_EQ(pProgramNode->GetReferencedFileCount(), row.pszRecorded ? 1 : 0) << row.pszName;
        if (!row.pszRecorded)
            continue;
        EXPECT_EQ(pProgramNode->GetReferencedFile(0).strFileName, row.pszRecorded);
        EXPECT_TRUE(pProgramNode->GetReferencedFile(0).bNeedsDownload);
    }
}

} // namespace
