// Loops entered right after a constant is stored into the variable their condition tests: the
// first test may be left out only when the condition holds for the value the variable then has,
// the constant at the variable's width and signedness (a float truncated toward zero into an
// integer), not for the constant as written. Each program runs on the RCX, the NXT and TETRIX
// with the optimiser off, at the defaults and all on, and must leave the globals C leaves (signed
// char, unsigned char, 16-bit short, 32-bit long). The optimiser's values known from such a
// store (a switch on the variable decided at compile time, a bounds check proven) are the values
// the variable holds too.
#include "core/platform_model.h"
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct LoopEntryCase {
    const char* pszProgram;
    std::vector<std::pair<const char*, int32_t>> expected; // global name, final value
    bool bFloats = false;                                  // the RCX has none
};

const LoopEntryCase kLoopEntryCases[] = {
    // Constants that do not fit the variable: the stored value decides.
    {"short n; short m;\n"
     "task main() { byte b; short s;\n"
     "  for (b = 200; b > 100; b++) n++;\n"
     "  for (s = 40000; s > 0; s = 0) m++; }",
     {{"n", 0}, {"m", 0}}},
    {"short n; byte gb; task main() { for (gb = 200; gb > 100; gb++) n++; }", {{"n", 0}, {"gb", -56}}},
    {"short n, m; task main() { byte b; for (b = 128; b != -128; b = -128) n++; for (b = -129; b < 0; b = 0) "
     "m++; }",
     {{"n", 0}, {"m", 0}}},
    {"short n, m; short gs; task main() { short s; for (s = 65536; s != 0; s = 0) n++;\n"
     "  for (gs = -40000; gs < 0; gs = 0) m++; }",
     {{"n", 0}, {"m", 0}, {"gs", 25536}}},
    {"short n, m, k; task main() { unsigned byte u; for (u = 300; u > 100; u = 0) n++;\n"
     "  for (u = -1; u > 100; u = 0) m++; for (u = 200; u > 100; u++) k++; }",
     {{"n", 0}, {"m", 1}, {"k", 56}}},
    {"typedef unsigned byte ub; short n, m, k; task main() { ub u; for (u = -56; u < 0; u = 0) n++;\n"
     "  for (u = 200; u < 0; u = 0) m++; for (u = 256; u < 1; u = 1) k++; }",
     {{"n", 0}, {"m", 0}, {"k", 1}}},
    {"short n; void f(byte p) { for (p = 200; p > 100; p++) n++; } task main() { f(1); }", {{"n", 0}}},
    {"short n; task main() { short i, j; for (i = 0; i < 2; i++) for (j = 70000; j == 70000; j = 0) n++; }",
     {{"n", 0}}},
    // Members and elements: the one the initialiser stores into, not another of the same name.
    {"typedef struct { short x; byte b; } P; P p1, p2; short a[3]; short n1, n2, n3, n4, n5;\n"
     "task main() { p2.x = 9; a[1] = 9;\n"
     "  for (p1.x = 0; p2.x < 5; p1.x = 10) { n1++; break; }\n"
     "  for (a[0] = 0; a[1] < 5; a[0] = 10) { n2++; break; }\n"
     "  for (p1.b = 200; p1.b > 100; p1.b = 0) n3++;\n"
     "  for (a[2] = 40000; a[2] > 0; a[2] = 0) n4++;\n"
     "  for (a[0] = 0; a[0] < 3; a[0]++) n5++; }",
     {{"n1", 0}, {"n2", 0}, {"n3", 0}, {"n4", 0}, {"n5", 3}}},
    // Constants that fit keep their bypass, longs included.
    {"short n, m, k; task main() { long l; for (l = 100000; l > 99999; l = 0) n++;\n"
     "  for (l = 40000; l > 32767; l = 0) m++; for (l = -70000; l < -65536; l++) k++; }",
     {{"n", 1}, {"m", 1}, {"k", 4464}}},
    {"short n, m; task main() { byte b; short s; for (b = -128; b < 0; b += 64) n++; for (s = 32767; s > 0; "
     "s += 16384) m++; }",
     {{"n", 2}, {"m", 1}}},
    // Floats stored into either kind of variable.
    {"short n1, n2, n3, n4, n5, n6;\n"
     "task main() { float f; short s; byte b;\n"
     "  for (f = 0.5; f > 1000; f = 0) n1++;\n"
     "  for (f = 1.5; f < 1.2; f = 5) n2++;\n"
     "  for (f = 0.5; f > 0.25; f = 0) n3++;\n"
     "  for (s = 0.5; s > 0; s = 0) n4++;\n"
     "  for (s = 40000.5; s > 0; s = 0) n5++;\n"
     "  for (b = -1.5; b < -1; b = 0) n6++; }",
     {{"n1", 0}, {"n2", 0}, {"n3", 1}, {"n4", 0}, {"n5", 0}, {"n6", 0}},
     true},
    {"short n1, n2; task main() { float f; for (f = 3; f > 2.5; f = 0) n1++; for (f = -2.75; f < -2.5; f = "
     "0) "
     "n2++; }",
     {{"n1", 1}, {"n2", 1}},
     true},
    // The other loops and branches after such a store, which always tested the stored value.
    {"short n1, n2, n3, r; task main() { byte b; short s;\n"
     "  s = 40000; while (s > 0) { n1++; s = 0; }\n"
     "  b = 200; do { n2++; } while (b > 100);\n"
     "  b = 200; if (b > 100) n3 = 1;\n"
     "  b = 200; switch (b) { case 200: r = 1; break; case -56: r = 2; break; default: r = 3; } }",
     {{"n1", 0}, {"n2", 1}, {"n3", 0}, {"r", 2}}},
    {"short r1, r2; task main() { unsigned byte u; short s;\n"
     "  u = 300; switch (u) { case 44: r1 = 1; break; default: r1 = 3; }\n"
     "  s = 65537; switch (s) { case 1: r2 = 1; break; default: r2 = 3; } }",
     {{"r1", 1}, {"r2", 1}}},
    {"short n1, n2, n3, n4, n5, n6, r;\n"
     "inline void f(byte p) { if (p > 100) n1 = 1; } inline void g(short s) { while (s > 0) { n2++; s = 0; } "
     "}\n"
     "inline short h(unsigned byte u) { return u; } void k(byte p) { if (p > 100) n4 = 1; }\n"
     "inline void m(byte p) { for (; p > 100; p = 0) n5++; }\n"
     "inline void q(byte p) { switch (p) { case -56: r = 2; break; default: r = 3; } }\n"
     "task main() { byte b = 200; f(200); g(40000); n3 = h(-1); k(200); m(200); q(200); if (b > 100) n6 = 1; "
     "}",
     {{"n1", 0}, {"n2", 0}, {"n3", 255}, {"n4", 0}, {"n5", 0}, {"n6", 0}, {"r", 2}}},
};

void PrintTo(const LoopEntryCase& c, std::ostream* pStream) {
    *pStream << c.pszProgram;
}

class LoopEntryConstantTest : public ProgramRunnerFixture,
                              public ::testing::WithParamInterface<LoopEntryCase> {};

TEST_P(LoopEntryConstantTest, GivesTheValuesOfC) {
    const LoopEntryCase& c = GetParam();
    ExpectValuesOfC(c.pszProgram, c.expected, {optNone, optDefaults, optAll}, c.bFloats);
}

INSTANTIATE_TEST_SUITE_P(LoopEntries, LoopEntryConstantTest, ::testing::ValuesIn(kLoopEntryCases));

// A run-time bounds check stays where only the constant as written, not the value the index
// variable holds, lies within the bounds.
TEST_F(ProgramRunnerFixture, ABoundsCheckIsProvenByTheStoredValueOfAConstant) {
    nBoundsCheck = 1;
    const char* kPrograms[] = {
        "short a[210]; short s; task main() { byte b; b = 200; a[b] = 7; s = 1; }",
        "byte a[250]; byte gb; short s; task main() { gb = 150; a[gb] = 7; s = 1; }",
    };
    for (const char* pszProgram : kPrograms)
        for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT, PLATFORM_TETRIX}) {
            theSettings.PlatformType = nPlatform;
            for (int nOptimisations : {optNone, optDefaults, optAll}) {
                const std::string strWhere = "platform " + std::to_string(nPlatform) + " switches " +
                                             std::to_string(nOptimisations) + "\n" + pszProgram;
                ASSERT_TRUE(CompileAndRun(pszProgram, nOptimisations)) << strWhere << DescribeMessages();
                EXPECT_NE(strFault.find("out of bounds"), std::string::npos)
                    << strFault << " on " << strWhere;
                EXPECT_EQ(Global("s"), 0) << strWhere;
            }
        }
}

} // namespace
