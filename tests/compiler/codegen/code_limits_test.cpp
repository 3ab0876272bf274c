// Programs at the limits of what the byte-code can hold: jumps longer than their fields reach,
// code segments larger than 16-bit addresses, variables larger than memory, and the alignment of
// longs and floats in every kind of block. What cannot be encoded is an error at its statement;
// what compiles runs in the simulated robot's interpreter with the values C gives.
#include "compiler/codegen/instruction_kinds.h"
#include "core/compile_message.h"
#include "core/platform_model.h"
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CodeLimitsTest = ProgramRunnerFixture;

// n copies of a statement, one a line.
std::string Lines(int n, const std::string& strLine) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "    " + strLine + "\n";
    return s;
}

std::vector<MessageRow> AtLeast(const std::vector<MessageRow>& rows, int nSeverity) {
    std::vector<MessageRow> out;
    for (const MessageRow& row : rows)
        if (row.nSeverity >= nSeverity)
            out.push_back(row);
    return out;
}

bool HasTextStarting(const std::vector<MessageRow>& rows, const std::string& strStart) {
    for (const MessageRow& row : rows)
        if (row.strText.rfind(strStart, 0) == 0)
            return true;
    return false;
}

// On NXT "L += k;" for a short k is 14 bytes (a conversion and an addition, which no optimisation
// merges): 2,400 of them put 33,600 bytes between a jump and its target. Such a jump is an error at
// the statement that makes it; when the optimiser arranges the code so that every jump reaches,
// the program runs as C says.
TEST_F(CodeLimitsTest, JumpsBeyondTheirReachAreErrorsAtTheirStatement) {
    struct Row {
        const char* pszName;
        std::string strBody; // of task main; the jump's statement is on line 6
        int32_t nL, nX;      // when it compiles
    } rows[] = {
        {"a loop's jumps", "  while (x < 3) {\n" + Lines(2400, "L += k;") + "    x++;\n  }\n", 21600, 3},
        {"a condition's jump", "  if (x == 0) {\n" + Lines(2400, "L += k;") + "  }\n  x = 7;\n", 7200, 7},
        {"a do loop's jump back", "  do {\n" + Lines(2400, "L += k;") + "  } while (x > 5);\n", 7200, 0},
    };
    theSettings.PlatformType = PLATFORM_NXT;
    for (const Row& row : rows) {
        for (int nOptimisations : {optNone, optDefaults, optAll}) {
            const std::string strProgram =
                "long L;\nint x;\nint k;\ntask main()\n{\n  k = 3;\n" + row.strBody + "}\n";
            const bool bCompiled = CompileAndRun(strProgram, nOptimisations);
            const std::vector<MessageRow> errors = AtLeast(Messages(), sevError);
            EXPECT_EQ(bCompiled, errors.empty()) << row.pszName;
            EXPECT_TRUE(!bCompiled || nOptimisations != optNone) << row.pszName;
            for (const MessageRow& error : errors) {
                EXPECT_EQ(error.strText.rfind("Jump too far: ", 0), 0u)
                    << row.pszName << ": " << error.strText;
                EXPECT_EQ(error.nLine, 7) << row.pszName << ": " << error.strText;
            }
            if (!bCompiled)
                continue;
            EXPECT_EQ(strFault, "") << row.pszName << " switches " << nOptimisations;
            EXPECT_EQ(Global("L"), row.nL) << row.pszName << " switches " << nOptimisations;
            EXPECT_EQ(Global("x"), row.nX) << row.pszName << " switches " << nOptimisations;
        }
    }
}

// Just inside the reach the same loop compiles and runs.
TEST_F(CodeLimitsTest, JumpsJustInsideTheirReachRun) {
    theSettings.PlatformType = PLATFORM_NXT;
    const std::string strProgram = "long L;\nint x;\nint k;\ntask main()\n{\n  k = 3;\n  while (x < 3) {\n" +
                                   Lines(2300, "L += k;") + "    x++;\n  }\n}\n";
    for (int nOptimisations : {optNone, optAll}) {
        ASSERT_TRUE(CompileAndRun(strProgram, nOptimisations)) << DescribeMessages();
        EXPECT_EQ(strFault, "");
        EXPECT_EQ(Global("L"), 20700);
        EXPECT_EQ(Global("x"), 3);
    }
}

// 5,000 lines of 14 bytes: one error for the segment, naming it, its size and the limit.
TEST_F(CodeLimitsTest, SegmentLargerThanItsAddressesIsOneError) {
    theSettings.PlatformType = PLATFORM_NXT;
    const std::string strProgram = "long L;\nint k;\ntask main()\n{\n" + Lines(5000, "L += k;") + "}\n";
    EXPECT_FALSE(CompileText(strProgram, "large.c"));
    const std::vector<MessageRow> errors = AtLeast(Messages(), sevError);
    ASSERT_EQ(errors.size(), 1u) << DescribeMessages(errors);
    EXPECT_EQ(errors[0].strText, "Code segment 'main' is too large: 70047 bytes of code, at most 65535 fit");
    EXPECT_EQ(errors[0].nLine, 3);
    EXPECT_FALSE(HasTextStarting(Messages(), "Invalid address update"));
}

// Every long and float operand in variable memory of every segment: at an even word.
std::vector<std::string> MisalignedOperands() {
    std::vector<std::string> out;
    for (CStatement* pStatement = TheCompilation().pProgramNode ? TheCompilation().pProgramNode->pFirstChild
                                                                : nullptr;
         pStatement; pStatement = pStatement->pNextStatement) {
        auto* pSegment = dynamic_cast<CCodeSegment*>(pStatement);
        if (!pSegment)
            continue;
        for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext()) {
            auto* pArith = dynamic_cast<CArithInstruction*>(p);
            if (!pArith)
                continue;
            for (const COperand* pOperand : {&pArith->GetDestination(), &pArith->GetSource()}) {
                const int nType = pOperand->GetDataType();
                if ((nType == dtLong || nType == dtFloat) && pOperand->GetSourceType() == srcGlobalWord &&
                    pOperand->GetValue() % 2 != 0)
                    out.push_back(pSegment->GetSegmentName() + ": word " +
                                  std::to_string(pOperand->GetValue()));
            }
        }
    }
    return out;
}

TEST_F(CodeLimitsTest, LongsAndFloatsAreFourByteAlignedInEveryBlock) {
    struct Row {
        const char* pszProgram; // g must end as 100000
    } rows[] = {
        {"byte b1, b2, b3, b4, b5; long g;\ntask main() { short s; s = 1; { long l; l = 100000; g = l; } }"},
        {"long g;\ntask main() { long a; short s; s = 1; a = 99999; { long l; l = a + s; g = l; } }"},
        {"long g;\ntask main() { short s; for (s = 0; s < 1; s++) { long l; l = 100000; g = l; } }"},
        {"long g;\ntask main() { short s; s = 1; if (s == 1) { long l; l = 100000; g = l; } }"},
        {"long g; float h;\ntask main() { byte c; c = 1; { float f; f = 100000; h = f; g = f; } }"},
        {"long g;\nvoid half() { byte c; c = 2; { long l; l = 50000; g = l * c; } }\ntask main() { half(); "
         "}"},
        {"long g;\ntask main() { byte c; c = 3; { short t; t = 3; g = (long)t * 100000 / c; } }"},
    };
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT}) {
        theSettings.PlatformType = nPlatform;
        for (const Row& row : rows) {
            for (int nOptimisations : {optNone, optAll}) {
                ASSERT_TRUE(CompileAndRun(row.pszProgram, nOptimisations))
                    << row.pszProgram << DescribeMessages();
                EXPECT_EQ(MisalignedOperands(), std::vector<std::string>()) << row.pszProgram;
                EXPECT_EQ(strFault, "") << row.pszProgram;
                EXPECT_EQ(Global("g"), 100000) << row.pszProgram << " switches " << nOptimisations;
            }
        }
    }
}

// A catch block lies in its task's frame, where the monitored block does: not over the globals.
TEST_F(CodeLimitsTest, CatchBlockVariablesLieInTheirTasksFrame) {
    theSettings.PlatformType = PLATFORM_NXT;
    ASSERT_TRUE(
        CompileText("long g;\nlong h;\ntask main()\n{\n  short s;\n  s = 1;\n  monitor (1) { long m; m = 7; "
                    "g = m; } catch { long k; k = 9; h = k + s; }\n}\n",
                    "monitor.c"))
        << DescribeMessages();
    int nStores = 0;
    for (CInstruction* p = FindSegment("main")->code.instructions.GetFirst(); p; p = p->GetNext()) {
        auto* pArith = dynamic_cast<CArithInstruction*>(p);
        if (!pArith || pArith->GetSource().GetSourceType() != srcImmediate ||
            pArith->GetSource().GetValue() < 7)
            continue;
        ++nStores; // m = 7 and k = 9: behind the globals (words 0 to 3) and s (word 4), 4-aligned
        EXPECT_GE(pArith->GetDestination().GetValue(), 6) << pArith->GetSource().GetValue();
        EXPECT_EQ(pArith->GetDestination().GetValue() % 2, 0) << pArith->GetSource().GetValue();
    }
    EXPECT_EQ(nStores, 2);
}

// Sizes are reckoned without overflow: a variable larger than memory is refused, whatever its
// dimensions multiply to in 32 bits.
TEST_F(CodeLimitsTest, VariablesLargerThanMemoryAreRefused) {
    const char* const programs[] = {
        "int p[1073741824];\ntask main() { p[0] = 1; }",
        "int a;\nint b[1073741823];\nint c;\ntask main() { c = 1; }",
        "int p[46341][46341];\ntask main() { p[0][0] = 1; }",
        "long q[1073741824];\ntask main() { q[1] = 1; }",
        "typedef int T[65536];\nT t[65536];\ntask main() { t[0][0] = 1; }",
        "typedef struct { int m[1073741824]; int n; } S;\nS s;\ntask main() { s.n = 1; }",
        "typedef struct { int m[1073741823]; long n[1073741823]; } S;\nS s;\ntask main() { s.m[0] = 1; }",
        "task main() { long q[536870912]; q[0] = 1; }",
        "int a[32768];\nint b[32768];\ntask main() { a[0] = b[0]; }",
    };
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT}) {
        theSettings.PlatformType = nPlatform;
        for (const char* pszProgram : programs) {
            EXPECT_FALSE(CompileAndRun(pszProgram, optDefaults)) << pszProgram;
            EXPECT_TRUE(HasMessage("Out of memory for variable allocation."))
                << pszProgram << DescribeMessages();
        }
    }
}

// The Special Math instruction holds a 16-bit source: a wider constant goes to the pool (or, on
// RCX, to a temporary) first instead of losing its high bits.
TEST_F(CodeLimitsTest, WideConstantsOfSpecialMathKeepTheirHighBits) {
    struct Row {
        const char* pszBody; // of task main, on the long L
        int32_t nL;
    } rows[] = {
        {"L = 0; L ^= 100000;", 100000},
        {"L = 5; L ^= -100000;", 5 ^ -100000},
        {"L = 1; L ^= 70000; L ^= 70000;", 1},
        {"L = 3; L ^= 1000;", 3 ^ 1000},
    };
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT}) {
        theSettings.PlatformType = nPlatform;
        for (const Row& row : rows) {
            for (int nOptimisations : {optNone, optDefaults, optAll}) {
                const std::string strProgram =
                    std::string("long L;\ntask main()\n{\n  ") + row.pszBody + "\n}\n";
                ASSERT_TRUE(CompileAndRun(strProgram, nOptimisations)) << row.pszBody << DescribeMessages();
                EXPECT_EQ(strFault, "") << row.pszBody;
                EXPECT_EQ(Global("L"), row.nL)
                    << row.pszBody << " platform " << nPlatform << " switches " << nOptimisations;
            }
        }
    }
}

// With task main present, the globals are initialised in it, once; the program's own segment
// makes no code.
TEST_F(CodeLimitsTest, GlobalInitialisersRunOnceInTaskMain) {
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT}) {
        theSettings.PlatformType = nPlatform;
        ASSERT_TRUE(CompileAndRun("int g = 5;\nlong h = 100000;\ntask main() { g += 1; h += g; }", optNone))
            << DescribeMessages();
        EXPECT_EQ(strFault, "");
        EXPECT_EQ(Global("g"), 6);
        EXPECT_EQ(Global("h"), 100006);
        int nProgramCode = 0;
        for (CInstruction* p = TheCompilation().pProgramNode->code.instructions.GetFirst(); p;
             p = p->GetNext())
            nProgramCode += p->HasOperands() ? 1 : 0;
        EXPECT_EQ(nProgramCode, 0) << "platform " << nPlatform;
    }
}

} // namespace
