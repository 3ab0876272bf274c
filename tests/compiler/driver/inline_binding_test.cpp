// Inline calls inside inline calls, where an argument is the enclosing expansion's own parameter
// (or an element indexed by one): the inner binding must stand for what the outer parameter is
// bound to. The body of the inner call, a function it calls or another of its arguments may
// change that variable without naming the outer parameter, and a reference bound to the element
// still names the element its index named at the call, a by-value parameter still holds the
// value of the call. Each program runs on the RCX, the NXT and TETRIX, with every optimisation
// off, at the defaults, with all on and at the Release preset, and must leave the values of C.
#include "core/settings.h"
#include "support/program_globals.h"
#include "tests/compiler/driver/host_reference.h"
#include "tests/compiler/driver/program_runner.h"
#include "tests/compiler/driver/reference_binding_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

struct BindingCase {
    const char* pszProgram;
    std::vector<std::pair<const char*, int32_t>> expected; // global name, final value
};

void PrintTo(const BindingCase& c, std::ostream* pStream) {
    *pStream << c.pszProgram;
}

const BindingCase kBindingCases[] = {
    // The element a reference names is the one its index named at the call.
    {"short a[4] = {10, 20, 30, 40}; short n = 1;\n"
     "inline void bumpN(short &r) { n++; r += 1; } inline void outer(short &k) { bumpN(a[k]); }\n"
     "task main() { outer(n); }",
     {{"n", 2}, {"a[0]", 10}, {"a[1]", 21}, {"a[2]", 30}, {"a[3]", 40}}},
    // The ring buffer filled through a helper.
    {"short buf[4]; short head;\n"
     "inline void store(short &slot, short v) { head = (head + 1) % 4; slot = v; }\n"
     "inline void push2(short &h, short v) { store(buf[h], v); store(buf[h], v + 1); }\n"
     "task main() { push2(head, 5); push2(head, 7); }",
     {{"head", 0}, {"buf[0]", 5}, {"buf[1]", 6}, {"buf[2]", 7}, {"buf[3]", 8}}},
    // Three levels deep: the element's index is the outermost call's argument, passed on twice.
    {"short a[4] = {10, 20, 30, 40}; short n = 1;\n"
     "inline void bumpN(short &r) { n++; r += 1; } inline void mid(short &j) { bumpN(a[j]); }\n"
     "inline void top(short &k) { mid(k); } task main() { top(n); }",
     {{"n", 2}, {"a[1]", 21}, {"a[2]", 30}}},
    {"short a[4] = {10, 20, 30, 40}; short n = 1;\n"
     "inline void bumpN(short &r) { n++; r += 1; } inline void mid(short &r) { bumpN(r); }\n"
     "inline void top(short &k) { mid(a[k]); } task main() { top(n); }",
     {{"n", 2}, {"a[1]", 21}, {"a[2]", 30}}},
    // A by-value parameter keeps the value of the call.
    {"short n = 1, r;\n"
     "inline short later(short v) { n++; return v; } inline short outer(short &k) { return later(k); }\n"
     "task main() { r = outer(n); }",
     {{"n", 2}, {"r", 1}}},
    {"short cnt; short lg[3]; short li;\n"
     "inline void record(short v) { cnt++; lg[li] = v; li++; } inline void tick(short &c) { record(c); }\n"
     "task main() { tick(cnt); tick(cnt); tick(cnt); }",
     {{"cnt", 3}, {"lg[0]", 0}, {"lg[1]", 1}, {"lg[2]", 2}}},
    // ... where the outer reference holds the address of an element whose index the body changes.
    {"short a[4] = {20, 30, 40, 50}; short i = 1, r;\n"
     "inline void p(short v) { a[i] += 100; r = v; } inline void o(short &k) { p(k); }\n"
     "task main() { o(a[i]); o(a[i]); }",
     {{"r", 130}, {"a[1]", 230}}},
    // ... where another argument, itself an outer parameter, is what changes it.
    {"short n = 1, r;\n"
     "inline short later(short v, short &w) { w++; return v; }\n"
     "inline short outer(short &k, short &m) { return later(k, m); } task main() { r = outer(n, n); }",
     {{"n", 2}, {"r", 1}}},
};

class InlineBindingTest : public ProgramRunnerFixture, public ::testing::WithParamInterface<BindingCase> {
  protected:
    // Each switch set, then the Release preset; the expected globals as "name = value" lines,
    // elements among them: these lines, or (bEvery) every global's just these.
    void ExpectEverywhere(const std::string& strProgram, const std::vector<std::string>& expected,
                          bool bEvery = false) {
        const auto fnLines = [&](const std::string& strWhere) {
            const std::vector<std::string> actual = DescribeGlobals(*pVm);
            if (bEvery)
                EXPECT_EQ(actual, expected) << strWhere;
            else
                for (const std::string& strLine : expected)
                    EXPECT_TRUE(std::find(actual.begin(), actual.end(), strLine) != actual.end())
                        << strLine << " on " << strWhere << "\n"
                        << ::testing::PrintToString(actual);
        };
        const COptimizationFlags defaults = GetOptimizationFlags(theSettings);
        ExpectValuesOfC(strProgram.c_str(), {}, {optNone, optDefaults, optAll}, false, fnLines);
        COptimizationFlags flags = defaults;
        ApplyOptimizationPreset(flags, 1);
        PutOptimizationFlags(theSettings, flags);
        ExpectValuesOfC(strProgram.c_str(), {}, {optDefaults}, false, fnLines);
        PutOptimizationFlags(theSettings, defaults);
    }
};

TEST_P(InlineBindingTest, GivesTheValuesOfC) {
    std::vector<std::string> expected;
    for (const auto& [pszName, nValue] : GetParam().expected)
        expected.push_back(std::string(pszName) + " = " + std::to_string(nValue));
    ExpectEverywhere(GetParam().pszProgram, expected);
}

INSTANTIATE_TEST_SUITE_P(Bindings, InlineBindingTest, ::testing::ValuesIn(kBindingCases));

// Every kind of parameter (by value, by reference; of an inline and of an ordinary function) x
// every kind of place x every way the place can change (the body, a callee, another reference
// argument), the place's index (or the place) given straight or through one, two and three
// enclosing inline functions' reference parameters; the values are the host C compiler's.
using InlineBindingTableTest = InlineBindingTest;

TEST_F(InlineBindingTableTest, EveryBindingGivesTheValuesOfTheHostCompiler) {
    std::vector<std::string> entries;
    std::vector<ReferenceProgram> programs;
    for (int nParameter = 0; nParameter < bpCount; ++nParameter)
        for (int nPlace = 0; nPlace < BindingPlaceCount(); ++nPlace)
            for (int nChange = 0; nChange < bcCount; ++nChange)
                for (int nDepth = 0; nDepth <= 3; ++nDepth) {
                    BindingShape shape;
                    shape.nParameter = nParameter;
                    shape.nPlace = nPlace;
                    shape.nChange = nChange;
                    shape.nDepth = nDepth;
                    const StudentPart part = GenerateBindingShape(shape);
                    const std::string strEntry = "shape_" + std::to_string(programs.size());
                    programs.push_back({part.strRobot + "task main()\n{\n  binding();\n}\n",
                                        part.strC + "void " + strEntry + "(void)\n{\n  binding();\n" +
                                            part.strPrints + "}\n",
                                        part.names});
                    entries.push_back(strEntry);
                }
    std::vector<HostProgram> onHost;
    for (size_t n = 0; n < programs.size(); ++n)
        onHost.push_back({entries[n], &programs[n]});
    std::string strError;
    const auto host = RunOnHostCompiler(onHost, strError);
    ASSERT_EQ(strError, "");
    for (size_t n = 0; n < programs.size() && !HasFailure(); ++n) {
        const auto it = host.find(entries[n]);
        ASSERT_NE(it, host.end()) << programs[n].strRobot;
        ExpectEverywhere(programs[n].strRobot, it->second, true);
    }
}

} // namespace
