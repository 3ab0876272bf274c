// The simulated robots' byte-code interpreter against known answers: small programs compiled
// through the compile command (under every optimisation setting) must leave the values C gives,
// and code the interpreter cannot run stops its task with a fault text instead of a crash.
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using BytecodeVmTest = ProgramRunnerFixture;

TEST_F(BytecodeVmTest, ProgramsLeaveTheValuesOfC) {
    struct Row {
        const char* pszBody; // of task main; globals x, y (int) and l (long)
        int32_t nX, nY, nL;
    } rows[] = {
        {"x = 7; x *= 3; x -= 1;", 20, 0, 0},
        {"x = -7; x /= 2; y = -7; y %= 2;", -3, -1, 0},
        {"x = 30000; x += 30000;", -5536, 0, 0},
        {"l = 100000; l *= 3; x = 2;", 2, 0, 300000},
        {"x = 0; repeat (5) x += 2;", 10, 0, 0},
        {"x = 1; for (y = 0; y < 4; y++) x *= 3;", 81, 4, 0},
        {"x = 5; x <<= 2; y = -16; y >>= 2;", 20, -4, 0},
        {"x = 6; x ^= 3; y = 12; y = y & 10;", 5, 8, 0},
        {"y = 12; x = y | 3;", 15, 12, 0},
        {"x = 4; if (x > 3) y = 1; else y = 2;", 4, 1, 0},
        {"x = 4; if (x >= 5) y = 1; else y = 2;", 4, 2, 0},
        {"x = 3; do { x--; y++; } while (x != 0);", 0, 3, 0},
        {"x = 3; until (x == 0) { x--; y += 10; }", 0, 30, 0},
        {"x = 9; f(); f();", 19, 0, 0},
        {"b = 100; b += 50; x = b;", -106, 0, 0},
        {"b = -3; x = b * 5;", -15, 0, 0},
        {"r = 2; r *= 3; r += 0.5; x = r;", 6, 0, 0},
        {"r = 7; r /= 2; l = r; x = 1;", 1, 0, 3},
        // A conditional's value has the wider of its two types, whichever branch it takes.
        {"l = 100000; x = 0; l = ((x == 0) ? l : x) + 1;", 0, 0, 100001},
        {"l = 999; y = 0; x = (y == 0) ? l : (y > 1);", 999, 0, 999},
        {"l = 70000; y = 1; x = 5; l = ((y == 0) ? x : l) * 2;", 5, 1, 140000},
        {"b = 3; x = 0; l = ((x == 0) ? b : b) | (x + 1000);", 0, 0, 1003},
        // A long against a constant truth value: the constant widens as any other would.
        {"l = 1; if (l == (1 == 1)) x = 3;", 3, 0, 1},
        {"l = 0; if (l <= (3 > 4)) y = 2;", 0, 2, 0},
        // Each doubling goes through a temporary given back after it: no value may cross that.
        {"l = 3; x = 4; do { l = l * 2; l = l * 2; x--; } while (x > 0);", 0, 0, 768},
    };
    for (int nPlatform : {0, 1}) {
        theSettings.PlatformType = nPlatform;
        for (const Row& row : rows) {
            const std::string strProgram =
                std::string("int x;\nint y;\nlong l;\nchar b;\nfloat r;\nvoid f()\n{\n  x += 5;\n}\n") +
                "task main()\n{\n  " + row.pszBody + "\n}\n";
            for (int nOptimisations : {optNone, optDefaults, optAll}) {
                ASSERT_TRUE(CompileAndRun(strProgram, nOptimisations)) << row.pszBody << DescribeMessages();
                EXPECT_EQ(strFault, "") << row.pszBody;
                EXPECT_EQ(Global("x"), row.nX) << row.pszBody << " switches " << nOptimisations;
                EXPECT_EQ(Global("y"), row.nY) << row.pszBody << " switches " << nOptimisations;
                EXPECT_EQ(Global("l"), row.nL) << row.pszBody << " switches " << nOptimisations;
            }
        }
    }
}

// Elements at indexes known only at run time: the packed element forms of word, long and byte
// arrays and the access through a word that holds the element's address.
TEST_F(BytecodeVmTest, ElementsAtVariableIndexesHoldTheirValues) {
    struct Row {
        const char* pszBody; // of task main; x, y (int), l (long), a, c, m and t as declared below
        int32_t nX, nL;
    } rows[] = {
        {"y = 3; a[y] = 7; x = a[y] + a[3];", 14, 0},
        {"y = 1; a[y + 2] = 9; x = a[4 - 1];", 9, 0},
        {"y = 4; c[y] = -5; x = c[y]; c[y - 1] = 200; l = c[3];", -5, -56},
        {"y = 2; m[y] = 100000; l = m[y] * 2; x = m[2] / 1000;", 100, 200000},
        {"y = 2; t[y].q = 70000; t[y].p = 3; l = t[2].q; x = t[y].p;", 3, 70000},
        {"for (y = 0; y < 5; y++) a[y] = y * y; x = a[4] + a[y - 2];", 25, 0},
        // Three index temporaries, the element's held to the end: both passes hold the same ones.
        {"y = 1; x = 2; m[1] = 5; c[x & 3] = m[y & 3] + (x + 5); l = c[2];", 2, 12},
        // A byte element goes on as a short: the sum is never cut to eight bits.
        // An element at a run-time index may be the element being stored.
        {"a[0] = 3; y = 0; a[0] = 10 - a[y]; x = a[0];", 7, 0},
        {"y = 1; a[1] = 3; a[y] = 10 - a[1]; x = a[1];", 7, 0},
        {"y = 2; m[2] = 5; m[y & 3] = 100000 - m[2]; l = m[2];", 0, 99995},
        {"x = -32768; y = 10; l = x + (c[y & 3] % ((x & 15) + 1));", -32768, -32768},
        {"x = 1000; y = 2; c[2] = 5; l = x + (c[y & 3] % (x + 3));", 1000, 1005},
    };
    for (int nPlatform : {0, 1}) {
        theSettings.PlatformType = nPlatform;
        for (const Row& row : rows) {
            const std::string strProgram =
                std::string("int x;\nint y;\nlong l;\nint a[5];\nchar c[6];\nlong m[4];\n") +
                "typedef struct\n{\n  int p;\n  long q;\n} T;\nT t[3];\ntask main()\n{\n  " + row.pszBody +
                "\n}\n";
            for (int nOptimisations : {optNone, optAll}) {
                ASSERT_TRUE(CompileAndRun(strProgram, nOptimisations)) << row.pszBody << DescribeMessages();
                EXPECT_EQ(strFault, "") << row.pszBody << " platform " << nPlatform;
                EXPECT_EQ(Global("x"), row.nX) << row.pszBody << " platform " << nPlatform;
                EXPECT_EQ(Global("l"), row.nL) << row.pszBody << " platform " << nPlatform;
            }
        }
    }
}

// A call in an argument runs before the call it is an argument of: the arguments stored before
// it must survive it, when it calls the same function or one that calls it. And a call's value
// keeps its width in the expression around it.
TEST_F(BytecodeVmTest, CallsInArgumentsKeepTheArgumentsBeforeThem) {
    struct Row {
        const char* pszBody; // of task main, with x and y (int)
        int32_t nX;
    } rows[] = {
        {"x = diff(10, diff(3, 1));", 8},
        {"y = 4; x = diff(y * 5, diff(diff(y, 1), 1) + 1);", 17},
        {"x = pick(7, 8, diff(2, 1));", 15},
        {"x = diff(10, twice(3));", 4},
        {"x = diff(diff(9, 1), 2);", 6},
        // A call's value is divided at its own width, not at the width of what takes the result.
        {"x = big() / 10;", 10000},
        {"b = diff(11345, 0) / 10; x = b;", 110},
        {"b = diff(1000, 0) >> 2; x = b;", -6},
    };
    for (int nPlatform : {0, 1}) {
        theSettings.PlatformType = nPlatform;
        for (const Row& row : rows) {
            const std::string strProgram =
                std::string("int x;\nint y;\nchar b;\nint diff(int a, int b)\n{\n  return a - b;\n}\n") +
                "long big()\n{\n  return 100000;\n}\n" +
                "int twice(int n)\n{\n  return diff(n, 0) * 2;\n}\n" +
                "int pick(int p, int q, int r)\n{\n  return r == 1 ? p + q : 0;\n}\n" + "task main()\n{\n  " +
                row.pszBody + "\n}\n";
            for (int nOptimisations : {optNone, optAll}) {
                ASSERT_TRUE(CompileAndRun(strProgram, nOptimisations)) << row.pszBody << DescribeMessages();
                EXPECT_EQ(strFault, "") << row.pszBody;
                EXPECT_EQ(Global("x"), row.nX) << row.pszBody << " platform " << nPlatform;
            }
        }
    }
}

TEST(BytecodeVm, CodeItCannotRunFaultsTheTask) {
    struct Row {
        const char* pszName;
        std::vector<uint8_t> code;
        const char* pszFault; // the start of the fault text
    } rows[] = {
        {"an unknown opcode", {0xEE}, "unknown opcode 0xEE"},
        {"a cut test-and-branch", {0x3E, 0x00, 0x02}, "bad instruction"},
        {"a jump out of the code", {0x27, 0x10}, "program counter outside the code"},
        {"an operand of an intrinsic family", {0xD3, 6, 0x01, 0x02, 2, 0, 0}, "bad instruction"},
        {"a call of a missing subroutine", {0x17, 0x05}, "bad call of subroutine 5"},
        {"an index out of bounds", {0x2A, 2, 12, 9}, "array index 12 out of bounds 0..9"},
        {"an unknown string operation", {0xEF, 5, 45, 0, 0, 45, 20, 0}, "unknown string operation 5"},
        {"a cut concatenation", {0xEF, 7, 45, 0, 0, 45, 20, 0}, "bad instruction"},
        {"a string outside variable memory", {0xEF, 0, 45, 0x40, 0x75, 45, 0, 0}, "bad instruction"},
        {"a cut string comparison", {0x9B, 3, 45, 0, 0, 45, 20, 0}, "bad instruction"},
        {"a compared string outside variable memory", {0x9B, 3, 45, 0x40, 0x75, 45, 0, 0, 0, 0},
         "bad instruction"},
        {"a compared string past the constants", {0x9B, 2, 50, 0x10, 0, 45, 0, 0, 0, 0}, "bad instruction"},
        {"a string compared with a number", {0x9B, 2, 2, 5, 0, 45, 0, 0, 0, 0}, "bad instruction"},
        {"an unknown string relation", {0x9B, 4, 45, 0, 0, 45, 20, 0, 0, 0}, "bad instruction"},
    };
    for (const Row& row : rows) {
        CBytecodeVm vm;
        vm.LoadTask(0, row.code);
        vm.StartTask(0);
        EXPECT_TRUE(vm.Run(100)) << row.pszName;
        EXPECT_EQ(vm.GetTaskState(0), CBytecodeVm::tsFaulted) << row.pszName;
        EXPECT_EQ(vm.GetFault(0).rfind(row.pszFault, 0), 0u) << row.pszName << ": " << vm.GetFault(0);
    }
}

TEST(BytecodeVm, TasksStepOneInstructionAtATime) {
    CBytecodeVm vm;
    // G00 = 5 (0x11: type, index, byte); G00 += 1 (0x58: index, value high, low); return
    vm.LoadTask(0, {0x11, 43, 0, 5, 0x58, 0, 0, 1, 0xF6});
    // A branch to itself never ends.
    vm.LoadTask(1, {0x27, 0x81});
    vm.StartTask(0);
    vm.StartTask(1);
    EXPECT_TRUE(vm.Step(0));
    EXPECT_EQ(vm.GetProgramCounter(0), 4);
    EXPECT_EQ(vm.ReadInteger(43, 0, 1), 5);
    EXPECT_TRUE(vm.Step(0));
    EXPECT_EQ(vm.ReadInteger(43, 0, 1), 6);
    EXPECT_FALSE(vm.Step(0));
    EXPECT_EQ(vm.GetTaskState(0), CBytecodeVm::tsStopped);
    EXPECT_FALSE(vm.Run(50));
    EXPECT_EQ(vm.GetTaskState(1), CBytecodeVm::tsRunning);
    EXPECT_EQ(vm.GetProgramCounter(1), 0);
    vm.WriteInteger(43, 3, 2, -70000);
    EXPECT_EQ(vm.ReadInteger(43, 3, 2), -70000);
}

} // namespace
