// Programs as students write them, compiled at the default settings (the run-time bounds check
// on) and run in the simulated robots' interpreter on the RCX, the NXT and TETRIX with every
// optimisation off and on: each must compile without an error, run to its end without a fault
// and leave the values C gives. The rows: guards whose left side decides whether the right side
// may run at all ("j >= 0 && a[j] > key", a call or a division on the right of && and ||), and a
// source file that starts with a UTF-8 byte-order mark. A file that is not a regular file is
// refused as a missing one is, without being read.
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct GuardCase {
    const char* pszProgram;
    std::vector<std::pair<const char*, int32_t>> expected; // global name, final value
};

void PrintTo(const GuardCase& c, std::ostream* pStream) {
    *pStream << c.pszProgram;
}

const GuardCase kGuardCases[] = {
    // An element read only where its index is in range.
    {"short a[4] = {5, 9, 2, 7}; short j = -1; short r1;\n"
     "task main() { if (j >= 0 && a[j] > 0) r1 = 1; else r1 = 2; }",
     {{"r1", 2}}},
    {"short a[4] = {5, 9, 2, 7}; short j = -1; short r1;\n"
     "task main() { r1 = j >= 0 && a[j] > 0; }",
     {{"r1", 0}}},
    {"short a[4] = {5, 9, 2, 7}; short j = -1; short r1;\n"
     "task main() { if (j < 0 || a[j] == 0) r1 = 1; else r1 = 2; }",
     {{"r1", 1}}},
    // The textbook insertion sort.
    {"short a[5] = {5, 2, 9, 1, 7}; short i, j, key, r0, r1, r2, r3, r4;\n"
     "task main() {\n"
     "  for (i = 1; i < 5; i++) {\n"
     "    key = a[i]; j = i - 1;\n"
     "    while (j >= 0 && a[j] > key) { a[j + 1] = a[j]; j--; }\n"
     "    a[j + 1] = key;\n"
     "  }\n"
     "  r0 = a[0]; r1 = a[1]; r2 = a[2]; r3 = a[3]; r4 = a[4];\n"
     "}",
     {{"r0", 1}, {"r1", 2}, {"r2", 5}, {"r3", 7}, {"r4", 9}}},
    // A linear search that runs off the end when the value is not there.
    {"short a[4] = {3, 8, 1, 4}; short i, found;\n"
     "task main() { i = 0; while (i <= 3 && a[i] != 6) i++; found = i; }",
     {{"found", 4}}},
    // The same guards in every place a condition stands.
    {"short a[4] = {3, 8, 1, 4}; short i, found;\n"
     "task main() { for (i = 0; i <= 3 && a[i] != 6; i++) found++; }",
     {{"found", 4}, {"i", 4}}},
    {"short a[4] = {3, 8, 1, 4}; short j = 3, n;\n"
     "task main() { do { j--; n++; } while (j >= 0 && a[j] > 0); }",
     {{"n", 4}, {"j", -1}}},
    {"short a[4] = {3, 8, 1, 4}; short j = -1, r1, r2;\n"
     "task main() { r1 = (j >= 0 && a[j] > 0) ? 5 : 6; r2 = !(j >= 0 && a[j] > 0); }",
     {{"r1", 6}, {"r2", 1}}},
    // A call on the right runs only when the left side lets it.
    {"short x = -1, calls, r; short bump() { calls++; return 1; }\n"
     "task main() { if (x >= 0 && bump() > 0) r = 1; else r = 2; }",
     {{"calls", 0}, {"r", 2}}},
    {"short x = -1, calls, r; inline short bump() { calls++; return 1; }\n"
     "task main() { if (x >= 0 && bump() > 0) r = 1; else r = 2; }",
     {{"calls", 0}, {"r", 2}}},
    {"short g = 90, calls, r; short f() { calls++; return 100; }\n"
     "task main() { if ((g <= 95) || !(f() >= 89)) r = 1; else r = 2; }",
     {{"calls", 0}, {"r", 1}}},
    {"short g = 90, calls, r; short f() { calls++; return 100; }\n"
     "task main() { r = (g <= 95) || !(f() >= 89); }",
     {{"calls", 0}, {"r", 1}}},
    // A change on the right happens only when the left side lets it.
    {"short x, n, r; task main() { if (x >= 5 && n++ > 0) r = 1; else r = 2; }", {{"n", 0}, {"r", 2}}},
    {"short x, n, r; task main() { if (x >= 5 && (n = 3) > 0) r = 1; else r = 2; }", {{"n", 0}, {"r", 2}}},
    // A division only by a divisor that is not zero (the simulated robots give 0 for a division by
    // zero, so this row shows its order in the listing only).
    {"short d, t = 50, r; task main() { if (d != 0 && t / d > 2) r = 1; else r = 2; }", {{"r", 2}}},
    // A reference parameter read in a guard of its own function.
    {"short a[4] = {5, 9, 2, 7}; short r, calls; short peek(short &v) { calls++; return v; }\n"
     "void check(short &k) { if (k >= 0 && peek(a[k]) > 0) r = 1; else r = 2; }\n"
     "short j = -1; task main() { check(j); }",
     {{"r", 2}, {"calls", 0}}},
    // A source file that starts with a UTF-8 byte-order mark.
    {"\xEF\xBB\xBF"
     "short r; task main() { r = 7; }",
     {{"r", 7}}},
    {"\xEF\xBB\xBF"
     "// a comment on the first line\nshort a[4] = {1, 2, 3, 4}; short j = 4, r;\n"
     "task main() { if (j <= 3 && a[j] > 0) r = 1; else r = 2; }",
     {{"r", 2}}},
};

class GuardedProgramsTest : public ProgramRunnerFixture, public ::testing::WithParamInterface<GuardCase> {
  protected:
    void SetUp() override {
        ProgramRunnerFixture::SetUp();
        nBoundsCheck = 1; // as the default settings have it
    }
};

TEST_P(GuardedProgramsTest, GiveTheValuesOfC) {
    ExpectValuesOfC(GetParam().pszProgram, GetParam().expected, {optNone, optAll});
}

INSTANTIATE_TEST_SUITE_P(Guards, GuardedProgramsTest, ::testing::ValuesIn(kGuardCases));

// An include of a device or a named pipe is refused before it is read, as a missing file is: a
// device that never ends ran the compiler out of memory, and a pipe nobody writes held it for ever.
using NotRegularSourcesTest = ProgramRunnerFixture;

TEST_F(NotRegularSourcesTest, AreRefusedAsMissingFilesAre) {
    const std::string strPipe = helper.PathOf("pipe.h");
    ASSERT_EQ(::mkfifo(strPipe.c_str(), 0600), 0);
    // A writer that keeps the pipe open would let a blocked read go on; none is there, so an open
    // of the pipe for reading would wait for ever (the test's time-out tells).
    const std::string strMissing = helper.PathOf("missing.h");
    for (const std::string& strInclude : {std::string("/dev/zero"), strPipe, helper.PathOf(""), strMissing}) {
        SCOPED_TRACE(strInclude);
        const std::string strText = "#include \"" + strInclude + "\"\nshort r; task main() { r = 1; }\n";
        EXPECT_FALSE(CompileAndRun(strText, optNone));
        bool bFound = false;
        for (const MessageRow& row : Messages())
            bFound = bFound || row.strText == "Couldn't open '#include' file '" + strInclude + "'";
        EXPECT_TRUE(bFound) << DescribeMessages();
    }
}

} // namespace
