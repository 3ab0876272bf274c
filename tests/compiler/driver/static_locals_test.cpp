// A static local keeps its value from one call to the next: its initial values are given once,
// when the program starts, as a global's are, not each time its function, task or block is
// entered; it has storage of its own, apart from the other locals of its block, and the static of
// an inline function is one variable in every caller. Each row is a whole program with the globals
// C gives (gcc, the robot's widths), run in the simulated robots' interpreter on the RCX, the NXT
// and TETRIX with the optimiser off, at its defaults and fully on.
#include "compiler/codegen/segment_generation.h"
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct StaticCase {
    const char* pszProgram;
    std::vector<std::pair<const char*, int32_t>> expected;    // global name, final value
    std::vector<std::pair<const char*, const char*>> texts{}; // string global, final text
    bool bNoRcx = false;                                      // strings and floats: the RCX has none
};

const StaticCase kCases[] = {
    // Numbers of each width, given a value once.
    {"short r0, r1, r2; short counter() { static short n = 0; n++; return n; }\n"
     "task main() { r0 = counter(); r1 = counter(); r2 = counter(); }",
     {{"r0", 1}, {"r1", 2}, {"r2", 3}}},
    {"short r0, r1, r2; short counter() { static short n = 5; n++; return n; }\n"
     "task main() { r0 = counter(); r1 = counter(); r2 = counter(); }",
     {{"r0", 6}, {"r1", 7}, {"r2", 8}}},
    {"short r0, r1, r2; short counter() { static short n = 2 * 3 + 1, m = -4; n += m; return n; }\n"
     "task main() { r0 = counter(); r1 = counter(); r2 = counter(); }",
     {{"r0", 3}, {"r1", -1}, {"r2", -5}}},
    {"byte r0, r1; byte next() { static byte b = 100; b += 10; return b; }\n"
     "task main() { r0 = next(); r1 = next(); }",
     {{"r0", 110}, {"r1", 120}}},
    {"long r0, r1; long next() { static long l = 70000; l += 70000; return l; }\n"
     "task main() { r0 = next(); r1 = next(); }",
     {{"r0", 140000}, {"r1", 210000}}},
    {"float r0; short r1; void next() { static float f = 1.5; f *= 2; r0 = f; }\n"
     "task main() { next(); next(); r1 = r0 == 6.0; }",
     {{"r1", 1}},
     {},
     true},
    // Without an initialiser it starts at 0 and keeps its value.
    {"short r0, r1, r2; short counter() { static short n; n++; return n; }\n"
     "task main() { r0 = counter(); r1 = counter(); r2 = counter(); }",
     {{"r0", 1}, {"r1", 2}, {"r2", 3}}},
    // A void function, a parameter beside it, and two functions with statics of the same name.
    {"short r0, r1, r2, r3; void add(short k) { static short n = 10; n += k; r0 = n; }\n"
     "short other() { static short n = 100; n--; return n; }\n"
     "task main() { add(1); add(2); r1 = other(); add(3); r2 = other(); r3 = r0; }",
     {{"r0", 16}, {"r1", 99}, {"r2", 98}, {"r3", 16}}},
    // Arrays, flat and of two bounds.
    {"short r0, r1, r2; short arr() { static short a[3] = {1, 2, 3}; a[1] += a[2]; return a[1]; }\n"
     "task main() { r0 = arr(); r1 = arr(); r2 = arr(); }",
     {{"r0", 5}, {"r1", 8}, {"r2", 11}}},
    {"short r0, r1, i = 1; short arr() { static short a[] = {4, 5}; a[i] += a[0]; return a[i]; }\n"
     "task main() { r0 = arr(); r1 = arr(); }",
     {{"r0", 9}, {"r1", 13}}},
    {"short r0, r1; short m2() { static short m[2][2] = {{1, 2}, {3, 4}}; m[1][0] += m[0][1];\n"
     "  return m[1][0]; } task main() { r0 = m2(); r1 = m2(); }",
     {{"r0", 5}, {"r1", 7}}},
    {"long r0, r1; long la() { static long a[2] = {70000, 1}; a[0] += a[1]; a[1] *= 2; return a[0]; }\n"
     "task main() { r0 = la(); r1 = la(); }",
     {{"r0", 70001}, {"r1", 70003}}},
    // An inline function's static: one variable, whichever caller expands it.
    {"short r0, r1, r2; inline short ic() { static short m = 10; m++; return m; }\n"
     "task main() { r0 = ic(); r1 = ic(); r2 = ic(); }",
     {{"r0", 11}, {"r1", 12}, {"r2", 13}}},
    {"short r0, r1, r2, r3; inline short ic() { static short m = 10; m++; return m; }\n"
     "short f() { short z = 7; return ic() + z; }\n"
     "task main() { r0 = ic(); r1 = f(); r2 = ic(); r3 = f(); }",
     {{"r0", 11}, {"r1", 19}, {"r2", 13}, {"r3", 21}}},
    {"short r0, r1, r2, r3; inline short ic() { static short m; m++; return m; }\n"
     "short f() { short z = 7; return ic() + z; }\n"
     "task main() { short y = 1; r0 = ic(); r1 = f(); { short w = 2; r2 = ic() + w + y; } r3 = f(); }",
     {{"r0", 1}, {"r1", 9}, {"r2", 6}, {"r3", 11}}},
    {"short r0, r1; inline short ia() { static short a[2] = {3, 4}; a[0] += a[1]; return a[0]; }\n"
     "short f() { return ia(); } task main() { r0 = ia(); r1 = f(); }",
     {{"r0", 7}, {"r1", 11}}},
    // A task's static, in a loop's body: given its value before the loop, not at each pass.
    {"short r0; task main() { short i; for (i = 0; i < 3; i++) { static short n = 3; n++; r0 = n; } }",
     {{"r0", 6}}},
    {"short r0, r1; task main() { static short n = 3; short i = 0; n++; r0 = n;\n"
     "  while (i < 2) { static short k = 1; k *= 5; r1 = k; i++; } }",
     {{"r0", 4}, {"r1", 25}}},
    // A static in a nested block has storage of its own, apart from the block's other locals.
    {"short r0, r1, r2;\n"
     "short f() { short a = 1; { static short n; short c, d, e, g; c = 0; d = 0; e = 0; g = 0;\n"
     "  n++; return n + c + d + e + g + a - 1; } }\n"
     "task main() { r0 = f(); r1 = f(); r2 = f(); }",
     {{"r0", 1}, {"r1", 2}, {"r2", 3}}},
    {"short r0, r1, r2;\n"
     "short f(short k) { short a = 1; if (k > 0) { static short n = 4; short c = 0, d = 0; n++;\n"
     "  return n + c + d + a - 1; } return -1; }\n"
     "task main() { r0 = f(1); r1 = f(1); r2 = f(1); }",
     {{"r0", 5}, {"r1", 6}, {"r2", 7}}},
    {"typedef struct { short a; short b; } S; short r0, r1;\n"
     "short f() { short x = 1; { static S s; short c = 0, d = 0; s.a++; s.b += 2;\n"
     "  return s.a + s.b + c + d + x - 1; } }\n"
     "task main() { r0 = f(); r1 = f(); }",
     {{"r0", 3}, {"r1", 6}}},
    {"short r0, r1;\n"
     "inline short ic(short p) { short q = p; if (p > 0) { static short m = 20; short z = 0;\n"
     "  m += q + z; return m; } return 0; }\n"
     "short f() { return ic(2); } task main() { r0 = ic(1); r1 = f(); }",
     {{"r0", 21}, {"r1", 23}}},
    {"short r0, r1; short sw(short k) { switch (k) { case 1: { static short n = 7; n++; return n; }\n"
     "  default: return -1; } } task main() { r0 = sw(1); r1 = sw(1); }",
     {{"r0", 8}, {"r1", 9}}},
    {"short r0, r1; short h() { static byte ba[3] = {1, 2, 3}; ba[2] += ba[0]; return ba[2]; }\n"
     "task main() { r0 = h(); r1 = h(); }",
     {{"r0", 4}, {"r1", 5}}},
    // The program's globals and the statics start in the order they are written.
    {"short g = 5; short f() { static short n = 1; n += g; return n; } short h = 7;\n"
     "short r0, r1; task main() { r0 = f(); g = h; r1 = f(); }",
     {{"r0", 6}, {"r1", 13}}},
    // Strings: a value, none (the empty string) and an array, each kept from call to call.
    {"string t; void f() { static string s = \"a\"; s += \"b\"; t = s; } task main() { f(); f(); }",
     {},
     {{"t", "abb"}},
     true},
    {"string t; void f() { static string s; s += \"x\"; t = s; } task main() { f(); f(); f(); }",
     {},
     {{"t", "xxx"}},
     true},
    {"string t, u; void f() { static string sa[2] = {\"p\", \"q\"}; sa[1] += \"z\"; t = sa[1]; u = sa[0]; }\n"
     "task main() { f(); f(); }",
     {},
     {{"t", "qzz"}, {"u", "p"}},
     true},
    {"string t; inline void f() { static string s = \"i\"; s += \"j\"; t = s; } void g() { f(); }\n"
     "task main() { f(); g(); }",
     {},
     {{"t", "ijj"}},
     true},
};

void PrintTo(const StaticCase& c, std::ostream* pStream) {
    *pStream << c.pszProgram;
}

class StaticLocalsTest : public ProgramRunnerFixture, public ::testing::WithParamInterface<StaticCase> {
  protected:
    std::string Text(const char* pszName) const {
        auto* pSymbol =
            dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, pszName));
        if (!pSymbol || !pVm)
            return "(none)";
        COperand op;
        MakeVariableOperand(*pSymbol, op);
        return pVm->ReadStringAt(op.GetValue());
    }
};

TEST_P(StaticLocalsTest, KeepTheirValuesFromCallToCall) {
    const StaticCase& c = GetParam();
    ExpectValuesOfC(c.pszProgram, c.expected, {optNone, optDefaults, optAll}, c.bNoRcx,
                    [&](const std::string& strWhere) {
                        for (const auto& [pszName, pszText] : c.texts)
                            EXPECT_EQ(pszText, Text(pszName)) << pszName << " on " << strWhere;
                    });
}

INSTANTIATE_TEST_SUITE_P(Statics, StaticLocalsTest, ::testing::ValuesIn(kCases));

} // namespace
