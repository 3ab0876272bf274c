// A const array is an initialised array that may not be written: its elements hold their values
// and read back as C gives them, at a constant and at a computed index, for bytes, shorts, longs
// and strings, two dimensions, globals and locals of tasks and functions, and passed to a
// reference parameter. Each program runs in the simulated robots' interpreter on the RCX, the NXT
// and TETRIX with every optimisation off, at the Debug and Release presets and with every one on.
#include "core/platform_model.h"
#include "core/settings.h"
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct ConstArrayCase {
    const char* pszProgram;
    std::vector<std::pair<const char*, int32_t>> expected; // global name, final value
    bool bNxtOnly = false;                                 // strings and floats: the RCX has none
};

const ConstArrayCase kCases[] = {
    {"const short t[3] = {10, 20, 30};\nshort r1; short r2; short i = 2;\n"
     "task main() { r1 = t[1]; r2 = t[i]; }",
     {{"r1", 20}, {"r2", 30}}},
    {"const short t[4] = {-7, 300, 5, 0}; short i = 3, r0, r1, r2, r3;\n"
     "task main() { r0 = t[0]; r1 = t[1] + t[2]; r2 = t[i]; r3 = t[i - 2] * 2; }",
     {{"r0", -7}, {"r1", 305}, {"r2", 0}, {"r3", 600}}},
    {"const unsigned byte b[3] = {1, 200, 3}; const byte sb[2] = {-5, 100}; short i = 1, r0, r1, r2, r3;\n"
     "task main() { r0 = b[1]; r1 = b[i + 1]; r2 = sb[0]; r3 = sb[i]; }",
     {{"r0", 200}, {"r1", 3}, {"r2", -5}, {"r3", 100}}},
    {"const long l[3] = {70000, -100000, 3}; long r0, r1; short i = 1;\n"
     "task main() { r0 = l[0]; r1 = l[i] + l[2]; }",
     {{"r0", 70000}, {"r1", -99997}}},
    {"const short m[2][3] = {{1, 2, 3}, {4, 5, 6}}; short i = 1, j = 2, r0, r1, r2;\n"
     "task main() { r0 = m[1][0]; r1 = m[i][j]; r2 = m[0][j] + m[i][1]; }",
     {{"r0", 4}, {"r1", 6}, {"r2", 8}}},
    {"short i = 2, r0, r1;\n"
     "task main() { const short t[3] = {10, 20, 30}; r0 = t[1]; r1 = t[i]; }",
     {{"r0", 20}, {"r1", 30}}},
    {"short i = 1, r0, r1, r2;\n"
     "long pick(short k) { const long l[2] = {40000, 9}; const byte b[2] = {7, 8}; r2 = b[k]; return l[k]; "
     "}\n"
     "task main() { r0 = pick(1); r1 = pick(0) == 40000; }",
     {{"r0", 9}, {"r1", 1}, {"r2", 7}}},
    {"const short t[3] = {10, 20, 30}; short i = 2, r0, r1;\n"
     "short get(const short &v) { return v; }\n"
     "task main() { r0 = get(t[1]); r1 = get(t[i]); }",
     {{"r0", 20}, {"r1", 30}}},
    {"const short t[3] = {10, 20, 30}; short i = 2, r0, r1;\n"
     "typedef short T3[3]; short at(const T3 &a, short k) { return a[k]; }\n"
     "task main() { r0 = at(t, 1); r1 = at(t, i); }",
     {{"r0", 20}, {"r1", 30}}},
    // An array declared through a typedef of an array type.
    {"typedef short T3[3]; const T3 t = {10, 20, 30}; short i = 2, r0, r1;\n"
     "task main() { r0 = t[1]; r1 = t[i]; }",
     {{"r0", 20}, {"r1", 30}}},
    {"const string s[3] = {\"ab\", \"cd\", \"ef\"}; short i = 2, r0, r1, r2;\n"
     "task main() { r0 = (s[1] == \"cd\"); r1 = (s[i] == \"ef\"); r2 = (s[0] < s[1]); }",
     {{"r0", 1}, {"r1", 1}, {"r2", 1}},
     true},
    {"short i = 1, r0, r1;\n"
     "task main() { const string s[2] = {\"x\", \"yz\"}; r0 = (s[i] == \"yz\"); r1 = (s[0] == \"x\"); }",
     {{"r0", 1}, {"r1", 1}},
     true},
    {"typedef enum { eA, eB, eC } E; const E e[3] = {eC, eA, eB}; short i = 2, r0, r1;\n"
     "task main() { r0 = e[0]; r1 = e[i]; }",
     {{"r0", 2}, {"r1", 1}}},
    {"const float f[2] = {1.5, 2.5}; short i = 1, r0, r1; task main() { r0 = f[0] * 2; r1 = f[i] * 2; }",
     {{"r0", 3}, {"r1", 5}},
     true},
    // Arrays of one element.
    {"const short t[1] = {7}; short i, r0; task main() { r0 = t[i]; }", {{"r0", 7}}},
    {"const string s[1] = {\"ab\"}; short r0; task main() { r0 = (s[0] == \"ab\"); }", {{"r0", 1}}, true},
    {"short r0; task main() { const string s[1] = {\"ab\"}; r0 = (s[0] == \"ab\"); }", {{"r0", 1}}, true},
    // Elements passed to an inline function's reference parameters.
    {"typedef short T3[3]; const T3 t = {1, 2, 3}; short r0, r1, i = 2;\n"
     "inline short at(const T3 &a, short k) { return a[k]; } inline short get(const short &v) { return v; }\n"
     "task main() { r0 = at(t, i) * 10 + at(t, 0); r1 = get(t[i]) + get(t[1]); }",
     {{"r0", 31}, {"r1", 5}}},
};

// An array named without an index stands for its first element here (C has no such value); a
// const array's first element is read from memory as any other array's, never folded.
const ConstArrayCase kWholeArrayCases[] = {
    {"const short t[3] = {5, 2, 3}; short r0, r1, r2, r3;\n"
     "task main() { r0 = t; r1 = t + 1; r2 = t * 2 + t; if (t == 5) r3 = 9; }",
     {{"r0", 5}, {"r1", 6}, {"r2", 15}, {"r3", 9}}},
    {"const long l[2] = {70000, 1}; long r0; short r1;\n"
     "task main() { r0 = l - 1; r1 = (l > 69999) + (3 < l); }",
     {{"r0", 69999}, {"r1", 2}}},
};

void PrintTo(const ConstArrayCase& c, std::ostream* pStream) {
    *pStream << c.pszProgram;
}

class ConstArrayResultsTest : public ProgramRunnerFixture,
                              public ::testing::WithParamInterface<ConstArrayCase> {
  protected:
    void ExpectTheValues();
};

void ConstArrayResultsTest::ExpectTheValues() {
    const ConstArrayCase& c = GetParam();
    const struct {
        const char* pszName;
        int nType;
    } kPlatforms[] = {{"RCX", PLATFORM_RCX}, {"NXT", PLATFORM_NXT}, {"TETRIX", PLATFORM_TETRIX}};
    // All off, the Debug preset (the defaults), the Release preset, all on.
    const struct {
        const char* pszName;
        int nOptimisations;
        int nPreset;
    } kSwitches[] = {{"all off", optNone, -1},
                     {"Debug", optDefaults, 0},
                     {"Release", optDefaults, 1},
                     {"all on", optAll, -1}};
    for (const auto& platform : kPlatforms) {
        if (c.bNxtOnly && platform.nType == PLATFORM_RCX)
            continue;
        for (const auto& switches : kSwitches) {
            theSettings.PlatformType = platform.nType;
            if (switches.nPreset >= 0) {
                COptimizationFlags flags = GetOptimizationFlags(theSettings);
                ApplyOptimizationPreset(flags, switches.nPreset);
                PutOptimizationFlags(theSettings, flags);
            }
            const std::string strWhere =
                std::string(platform.pszName) + ", " + switches.pszName + "\n" + c.pszProgram;
            ASSERT_TRUE(CompileAndRun(c.pszProgram, switches.nOptimisations))
                << strWhere << DescribeMessages();
            for (const MessageRow& row : Messages())
                EXPECT_LT(row.nSeverity, 4) << row << " on " << strWhere;
            ASSERT_EQ(strFault, "") << strWhere;
            for (const auto& [pszName, nValue] : c.expected)
                EXPECT_EQ(nValue, Global(pszName)) << pszName << " on " << strWhere;
        }
    }
}

TEST_P(ConstArrayResultsTest, GivesTheValuesOfC) {
    ExpectTheValues();
}

INSTANTIATE_TEST_SUITE_P(ConstArrays, ConstArrayResultsTest, ::testing::ValuesIn(kCases));

using WholeConstArrayTest = ConstArrayResultsTest;

TEST_P(WholeConstArrayTest, IsItsFirstElement) {
    ExpectTheValues();
}

INSTANTIATE_TEST_SUITE_P(ConstArrays, WholeConstArrayTest, ::testing::ValuesIn(kWholeArrayCases));

} // namespace
