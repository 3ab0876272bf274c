// A division guarded against its divisor being zero, as students write it: the guard's kind (||,
// &&, ?:, if, if/else, nested if, while, switch) crossed with where the divisor lives (a local, a
// global, an initialised global, an inline function's parameter, a function's parameter, a value
// from a call), the operator (/, %, /=, %=), the divisor's value (0 or 7) and the guard's sense
// (the division runs where the divisor is not zero, or where it is). Compiled on the RCX, the NXT
// and TETRIX with every optimisation off, the defaults, every one on, the Release preset and the
// arithmetic pass alone. A division that cannot run gives no message and the program C's values
// (the host C compiler runs every such program); one by a zero the optimiser knows that can run
// keeps "Division by zero in constant expression" wherever the arithmetic pass runs.
#include "support/compile_helper.h"
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// $E the division as a value, $S as a statement; the first text runs it only where d is not 0.
// bSeen: the optimiser follows the divisor's value across the guard (not into a loop's body, and
// into a switch's case only once the jumps are optimised too).
const struct {
    const char* pszName;
    const char* pszGuarded; // the division runs where d != 0
    const char* pszWrong;   // the division runs where d == 0
    bool bSeen = true;
} kDivisionGuards[] = {
    {"||", "if (d == 0 || $E == 1) r2 = 3; else r2 = 4;", "if (d != 0 || $E == 1) r2 = 3; else r2 = 4;"},
    {"&&", "if (d != 0 && $E > 1) r2 = 3; else r2 = 4;", "if (d == 0 && $E > 1) r2 = 3; else r2 = 4;"},
    {"?:", "r2 = d != 0 ? $E : -1;", "r2 = d == 0 ? $E : -1;"},
    {"?: on d", "r2 = d ? $E : -1;", "r2 = !d ? $E : -1;"},
    {"if", "if (d != 0) { $S }", "if (d == 0) { $S }"},
    {"if/else", "if (d == 0) r2 = -1; else { $S }", "if (d != 0) r2 = -1; else { $S }"},
    {"nested if", "if (d >= 0) { if (d != 0) { $S } else r2 = -1; } else r2 = -2;",
     "if (d >= 0) { if (d == 0) { $S } else r2 = -1; } else r2 = -2;"},
    {"while", "while (d != 0) { $S d = 0; }", "while (d == 0) { $S d = 1; }", false},
    {"switch", "switch (d) { case 0: r2 = -1; break; default: $S break; }",
     "switch (d) { case 0: $S break; default: r2 = -1; break; }", false},
    {"switch of cases", "switch (d) { case 0: r2 = -1; break; case 5: r2 = -5; break; default: $S break; }",
     "switch (d) { case 0: $S break; case 5: r2 = -5; break; default: r2 = -1; break; }", false},
};

// $V the divisor's value, $B the guarded code; bKnown: the optimiser sees the value at the guard;
// bDividendApart: the store of the dividend t is not next to the division (d's stands between).
const struct {
    const char* pszName;
    const char* pszProgram;
    bool bKnown;
    bool bDividendApart = false;
} kDivisorPlaces[] = {
    {"local", "short r, r2, t; task main() { short d = $V; t = 100; $B }", true},
    {"global", "short r, r2, t, d; task main() { d = $V; t = 100; $B }", true},
    {"initialised global", "short r, r2, t = 100, d = $V; task main() { $B }", true, true},
    {"inline parameter",
     "short r, r2, t; inline void work(short d) { t = 100; $B } task main() { work($V); }", true},
    {"parameter", "short r, r2, t; void work(short d) { t = 100; $B } task main() { work($V); }", false},
    {"call", "short r, r2, t, d; short value() { return $V; } task main() { d = value(); t = 100; $B }",
     false},
};

const struct {
    const char* pszName;
    const char* pszValue;     // $E
    const char* pszStatement; // $S
    bool bCompound;           // divides t
} kDivisionOperators[] = {
    {"/", "100 / d", "r = 100 / d;", false},
    {"%", "100 % d", "r = 100 % d;", false},
    {"/=", "(t /= d)", "t /= d; r = t;", true},
    {"%=", "(t %= d)", "t %= d; r = t;", true},
};

const int kDivisionSwitchSets[] = {optNone, optDefaults, optAll, optRelease, optArithmeticOnly};

std::string Replace(std::string strText, const std::string& strFrom, const std::string& strTo) {
    for (size_t n = strText.find(strFrom); n != std::string::npos;
         n = strText.find(strFrom, n + strTo.size()))
        strText.replace(n, strFrom.size(), strTo);
    return strText;
}

struct DivisionRow {
    std::string strName, strProgram;
    bool bRunsWithZero = false; // the division by zero can run
    bool bKnownZero = false;    // ... and the optimiser sees the zero and what it divides
};

std::vector<DivisionRow> DivisionRows() {
    std::vector<DivisionRow> rows;
    for (const auto& guard : kDivisionGuards)
        for (const auto& place : kDivisorPlaces)
            for (const auto& op : kDivisionOperators)
                for (const char* pszValue : {"0", "7"})
                    for (const bool bWrong : {false, true}) {
                        std::string strBody =
                            Replace(bWrong ? guard.pszWrong : guard.pszGuarded, "$E", op.pszValue);
                        strBody = Replace(strBody, "$S", op.pszStatement);
                        DivisionRow row;
                        row.strProgram = Replace(Replace(place.pszProgram, "$B", strBody), "$V", pszValue);
                        row.strName = std::string(guard.pszName) + ", " + place.pszName + ", " + op.pszName +
                                      ", d = " + pszValue + (bWrong ? ", runs where d == 0" : "");
                        row.bRunsWithZero = bWrong && *pszValue == '0';
                        row.bKnownZero = row.bRunsWithZero && place.bKnown && guard.bSeen &&
                                         !(place.bDividendApart && op.bCompound);
                        rows.push_back(row);
                    }
    return rows;
}

// The globals r, r2 and t of each row that never divides by zero, as the host C compiler's build
// gives them, by row number: all rows in one translation unit, each with its names prefixed.
std::map<int, std::vector<int32_t>> DivisionResultsOfC(const std::vector<DivisionRow>& rows) {
    const char* kNames[] = {"r", "r2", "t", "d", "work", "value", "main"};
    std::string strText = "#include <stdio.h>\n#define task void\n#define inline static inline\n";
    std::string strMain = "int main(void) {\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].bRunsWithZero)
            continue;
        const std::string strPrefix = "row" + std::to_string(i) + "_";
        for (const char* pszName : kNames)
            strText += std::string("#define ") + pszName + " " + strPrefix + pszName + "\n";
        strText += rows[i].strProgram + "\n";
        for (const char* pszName : kNames)
            strText += std::string("#undef ") + pszName + "\n";
        strMain += "  " + strPrefix + "main(); printf(\"%d %d %d %d\\n\", " + std::to_string(i) + ", " +
                   strPrefix + "r, " + strPrefix + "r2, " + strPrefix + "t);\n";
    }
    const std::string strFolder = MakeTempFolder();
    std::ofstream(strFolder + "/rows.c") << strText << strMain << "  return 0;\n}\n";
    std::map<int, std::vector<int32_t>> results;
    const std::string strCompile =
        "cc -std=gnu99 -O0 -fwrapv -w -o " + strFolder + "/rows " + strFolder + "/rows.c";
    if (std::system(strCompile.c_str()) == 0)
        if (FILE* pPipe = ::popen((strFolder + "/rows").c_str(), "r")) {
            int n = 0, r = 0, r2 = 0, t = 0;
            while (std::fscanf(pPipe, "%d %d %d %d", &n, &r, &r2, &t) == 4)
                results[n] = {r, r2, t};
            ::pclose(pPipe);
        }
    RemoveFolder(strFolder);
    return results;
}

using GuardedDivisionTest = ProgramRunnerFixture;

TEST_F(GuardedDivisionTest, RunsOnlyWhereItCanAndIsRefusedOnlyThere) {
    const std::vector<DivisionRow> rows = DivisionRows();
    const auto results = DivisionResultsOfC(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        const DivisionRow& row = rows[i];
        const auto it = results.find(static_cast<int>(i));
        if (!row.bRunsWithZero && it == results.end()) {
            ADD_FAILURE() << "the host C compiler gave nothing for " << row.strName << "\n" << row.strProgram;
            continue;
        }
        for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT, PLATFORM_TETRIX}) {
            theSettings.PlatformType = nPlatform;
            for (int nSwitches : kDivisionSwitchSets) {
                const std::string strWhere = row.strName + ", platform " + std::to_string(nPlatform) +
                                             ", switches " + std::to_string(nSwitches) + "\n" +
                                             row.strProgram;
                const bool bArithmetic =
                    nSwitches == optAll || nSwitches == optRelease || nSwitches == optArithmeticOnly;
                const bool bCompiled = CompileAndRun(row.strProgram, nSwitches);
                bool bRefused = false;
                for (const MessageRow& message : Messages()) {
                    const bool bDivision = message.strText == "Division by zero in constant expression";
                    bRefused = bRefused || bDivision;
                    EXPECT_TRUE(message.nSeverity < 4 || bDivision) << message << " on " << strWhere;
                }
                if (row.bKnownZero && bArithmetic) {
                    EXPECT_TRUE(bRefused && !bCompiled) << strWhere << DescribeMessages();
                    continue;
                }
                // One by a zero the optimiser need not see (in a loop's body, in a case): its
                // message where it does see it, else a run as the robot runs it.
                if (row.bRunsWithZero && bArithmetic && bRefused && !bCompiled)
                    continue;
                if (!bCompiled || bRefused || !strFault.empty()) {
                    ADD_FAILURE() << strWhere << "\n" << strFault << DescribeMessages();
                    continue;
                }
                if (row.bRunsWithZero)
                    continue; // C has no value for it
                EXPECT_EQ(it->second, (std::vector<int32_t>{Global("r"), Global("r2"), Global("t")}))
                    << strWhere;
            }
        }
    }
}

} // namespace
