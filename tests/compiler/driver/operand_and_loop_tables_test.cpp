// Two rules crossed along every dimension they name, with the values the host C compiler gives
// (the reference harness's run of C text), on the RCX, the NXT and TETRIX at the defaults, with
// the optimiser off, all on and at the Release preset:
// - every compound operator, and "x = x op y", into a byte, an unsigned byte, a short and a long,
//   with every kind of right operand (variables, constants, an expression, elements at a computed
//   index, members, calls of ordinary and inline functions of each width, casts, a conditional),
//   negative and positive;
// - for, while and do-while loops over every kind of place (a global, a local, a reference
//   parameter, an inline reference parameter, an element at a constant and at a variable index, a
//   member) of each width, from a start that fits the place and one that does not.
#include "support/program_globals.h"
#include "tests/compiler/driver/host_reference.h"
#include "tests/compiler/driver/program_runner.h"
#include "tests/compiler/driver/reference_programs.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

// A namespace of its own: the unity build joins this file with the generators'.
namespace operand_and_loop_tables {

enum eWidth { wByte = 0, wUByte, wShort, wLong };
const char* const kRobot[] = {"byte", "unsigned byte", "short", "long"};
const char* const kC[] = {"int8_t", "uint8_t", "int16_t", "int32_t"};

std::string Str(long n) {
    return std::to_string(n);
}

// Both spellings of a program, the C side's prints gathered as the globals are declared.
struct TwoTexts {
    std::string strRobot, strC, strPrints;
    std::vector<std::string> names;

    void Both(const std::string& r, const std::string& c) {
        strRobot += r;
        strC += c;
    }
    void Both(const std::string& s) { Both(s, s); }
    // A global (nCount elements when not 0), printed as the robot side names it.
    void Global(int nWidth, const std::string& strName, int nCount = 0, const std::string& strInit = "") {
        const std::string strBounds = nCount ? "[" + Str(nCount) + "]" : "";
        const std::string strRest = strBounds + (strInit.empty() ? "" : " = " + strInit) + ";\n";
        Both(std::string(kRobot[nWidth]) + " " + strName + strRest,
             std::string("static ") + kC[nWidth] + " " + strName + strRest);
        names.push_back(strName);
        for (int i = 0; i < (nCount ? nCount : 1); ++i)
            Print(nCount ? strName + "[" + Str(i) + "]" : strName);
    }
    void Print(const std::string& strShown) {
        strPrints += "  printf(\"" + strShown + " = %ld\\n\", (long)" + strShown + ");\n";
    }
    // A function of both spellings: robot head, C head, the body in both.
    void Function(bool bInline, const std::string& strReturn, int nReturnC, const std::string& strName,
                  const std::string& strParametersR, const std::string& strParametersC,
                  const std::string& strBodyR, const std::string& strBodyC) {
        names.push_back(strName);
        const std::string strReturnC = nReturnC < 0 ? "void" : kC[nReturnC];
        Both((bInline ? "inline " : "") + strReturn + " " + strName + "(" + strParametersR + ") { " +
                 strBodyR + " }\n",
             "static " + std::string(bInline ? "inline " : "") + strReturnC + " " + strName + "(" +
                 (strParametersC.empty() ? "void" : strParametersC) + ") { " + strBodyC + " }\n");
    }
    ReferenceProgram Finish(const std::string& strMainR, const std::string& strMainC,
                            const std::string& strEntry) {
        ReferenceProgram program;
        program.strRobot = strRobot + "task main()\n{\n" + strMainR + "}\n";
        program.strC = "#include <stdint.h>\n#include <stdio.h>\n" + strC +
                       "static void robot_main(void)\n{\n" + strMainC + "}\nvoid " + strEntry +
                       "(void)\n{\n  robot_main();\n" + strPrints + "}\n";
        program.names = names;
        program.names.push_back("robot_main");
        return program;
    }
};

struct TableProgram {
    std::string strWhat;
    ReferenceProgram program;
};

class OperandAndLoopTablesTest : public ProgramRunnerFixture {
  protected:
    // Each program on every platform at every switch set: no error, no fault, C's globals.
    void ExpectTheValuesOfC(const std::vector<TableProgram>& table) {
        std::vector<HostProgram> programs;
        for (size_t i = 0; i < table.size(); ++i)
            programs.push_back({"row_" + Str(static_cast<long>(i)), &table[i].program});
        std::string strError;
        const auto host = RunOnHostCompiler(programs, strError);
        ASSERT_EQ(strError, "");
        const struct {
            const char* pszName;
            int nOptimisations;
        } kSwitches[] = {{"defaults", optDefaults},
                         {"optimiser off", optNone},
                         {"all on", optAll},
                         {"Release", optRelease}};
        const COptimizationFlags entry = GetOptimizationFlags(theSettings);
        for (size_t i = 0; i < table.size(); ++i) {
            const auto it = host.find(programs[i].strEntry);
            ASSERT_TRUE(it != host.end()) << table[i].strWhat;
            for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT, PLATFORM_TETRIX}) {
                theSettings.PlatformType = nPlatform;
                for (const auto& switches : kSwitches) {
                    PutOptimizationFlags(theSettings, entry);
                    const std::string strWhere = table[i].strWhat + " on platform " + Str(nPlatform) + ", " +
                                                 switches.pszName + "\n" + table[i].program.strRobot;
                    ASSERT_TRUE(CompileAndRun(table[i].program.strRobot, switches.nOptimisations))
                        << strWhere << DescribeMessages();
                    for (const MessageRow& row : Messages())
                        EXPECT_LT(row.nSeverity, 4) << row << " on " << strWhere;
                    ASSERT_EQ(strFault, "") << strWhere;
                    const std::vector<std::string> actual = DescribeGlobals(*pVm);
                    std::string strDiff;
                    for (size_t k = 0; k < std::max(actual.size(), it->second.size()); ++k) {
                        const std::string a = k < actual.size() ? actual[k] : "(none)";
                        const std::string e = k < it->second.size() ? it->second[k] : "(none)";
                        if (a != e)
                            strDiff += "  robot " + a + ", C " + e + "\n";
                    }
                    EXPECT_EQ(strDiff, "") << strWhere;
                }
            }
        }
    }
};

// ---- the programs reported, with C's values ---------------------------------------------------

struct ReportedCase {
    const char* pszProgram;
    std::vector<std::pair<const char*, int32_t>> expected;
};
const ReportedCase kReported[] = {
    {"byte b = 90; byte m4() { return -4; } task main() { b /= m4(); }", {{"b", -22}}},
    {"unsigned byte u = 7; short negS() { return -5; } task main() { u %= negS(); }", {{"u", 2}}},
    {"byte speed = 100; short slowDown() { return -4; } task main() { speed /= slowDown(); }",
     {{"speed", -25}}},
    {"byte x = -7; short f() { return -2; } task main() { x = x % f(); }", {{"x", -1}}},
    {"byte b = 90; inline long m4() { return -4; } task main() { b /= m4(); }", {{"b", -22}}},
    {"byte b = 90; byte c = 1, d = 5; task main() { b /= (short) (c - d); }", {{"b", -22}}},
    {"byte b = 90; byte c = 1, d = 5; task main() { b %= (long) (c - d); }", {{"b", 2}}},
    {"byte arr[4] = {40, 1, 60, 70}; byte IDX[4] = {3, 2, 1, 0}; short i = 1; byte r;\n"
     "task main() { arr[IDX[i]] /= (long) (arr[i] - 2); r = arr[2]; }",
     {{"r", -60}}},
    {"byte gb; short n; void loopRef(byte &b) { for (b = 200; b > 100; b++) n++; } task main() { "
     "loopRef(gb); }",
     {{"n", 0}, {"gb", -56}}},
    {"short gs; short n; void loopRef(short &b) { for (b = 40000; b > 100; b++) n++; }\n"
     "task main() { loopRef(gs); }",
     {{"n", 0}, {"gs", -25536}}},
    {"unsigned byte gu; short n; void loopRef(unsigned byte &b) { for (b = 300; b > 100; b++) n++; }\n"
     "task main() { loopRef(gu); }",
     {{"n", 0}, {"gu", 44}}},
    {"byte gb; short n; inline void loopRef(byte &b) { for (b = 200; b > 100; b++) n++; }\n"
     "task main() { loopRef(gb); }",
     {{"n", 0}, {"gb", -56}}},
};

TEST_F(OperandAndLoopTablesTest, TheReportedProgramsGiveTheValuesOfC) {
    for (const ReportedCase& c : kReported)
        ExpectValuesOfC(c.pszProgram, c.expected, {optDefaults, optNone, optAll, optRelease});
}

// ---- every operand of every compound operator -------------------------------------------------

// The right operands, in both spellings, each of its width's value.
struct OperandKind {
    const char* pszRobot;
    const char* pszC;
};
const OperandKind kOperands[] = {
    {"vb", "vb"},
    {"vu", "vu"},
    {"vs", "vs"},
    {"vl", "vl"},
    {"CS", "CS"}, // constants, replaced by their values
    {"CW", "CW"},
    {"CL", "CL"},
    {"(c - d)", "(int16_t) (c - d)"},
    {"ab[(k + 1) & 3]", "ab[(k + 1) & 3]"},
    {"au[(k + 1) & 3]", "au[(k + 1) & 3]"},
    {"as[(k + 1) & 3]", "as[(k + 1) & 3]"},
    {"al[(k + 1) & 3]", "al[(k + 1) & 3]"},
    {"rs.mb", "rs.mb"},
    {"rs.mu", "rs.mu"},
    {"rs.ms", "rs.ms"},
    {"rs.ml", "rs.ml"},
    {"ob()", "ob()"},
    {"ou()", "ou()"},
    {"os()", "os()"},
    {"ol()", "ol()"},
    {"nb()", "nb()"},
    {"nu()", "nu()"},
    {"ns()", "ns()"},
    {"nl()", "nl()"},
    {"(byte) (c - d)", "(int8_t) (c - d)"},
    {"(unsigned byte) (c - d)", "(uint8_t) (c - d)"},
    {"(short) (c - d)", "(int16_t) (c - d)"},
    {"(long) (c - d)", "(int32_t) (c - d)"},
    {"(k > 0 ? vs : vb)", "(k > 0 ? vs : vb)"},
};
constexpr int kOperandCount = sizeof kOperands / sizeof kOperands[0];

const char* const kOperators[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>"};

std::string WithConstants(std::string s, long nSmall, long nWide, long nLong) {
    for (const auto& [pszName, nValue] : {std::pair{"CS", nSmall}, {"CW", nWide}, {"CL", nLong}})
        if (const size_t at = s.find(pszName); at != std::string::npos)
            s.replace(at, 2, nValue < 0 ? "(" + Str(nValue) + ")" : Str(nValue));
    return s;
}

// The program of one destination width, one operator and the sign of the right operands: each
// operand kind in the compound form and in "x = x op y", from a negative and a positive
// destination, each result kept in an element of its own.
ReferenceProgram OperatorProgram(int nWidth, const std::string& op, bool bNegative, int nDestination,
                                 const std::string& strEntry) {
    const bool bShift = op == "<<" || op == ">>";
    // Shift counts are small and positive; the other operands negative or positive, never 0.
    const long vb = bShift ? 1 : (bNegative ? -4 : 5), vu = bShift ? 2 : (bNegative ? 250 : 3),
               vs = bShift ? 3 : (bNegative ? -5 : 6), vl = bShift ? 2 : (bNegative ? -70001 : 70003);
    const long c = 10, d = bShift ? 9 : (bNegative ? 13 : 6);
    const long nSmall = bShift ? 2 : (bNegative ? -7 : 7), nWide = bShift ? 3 : (bNegative ? -300 : 300),
               nLong = bShift ? 1 : (bNegative ? -100003 : 100003);
    const long kFrom[4][2] = {{-90, 90}, {250, 90}, {-30000, 30000}, {-1000000, 1000000}};
    TwoTexts t;
    t.Global(wByte, "vb", 0, Str(vb));
    t.Global(wUByte, "vu", 0, Str(vu));
    t.Global(wShort, "vs", 0, Str(vs));
    t.Global(wLong, "vl", 0, Str(vl));
    t.Global(wShort, "c", 0, Str(c));
    t.Global(wShort, "d", 0, Str(d));
    t.Global(wShort, "k", 0, "1");
    const char* const kArrays[] = {"ab", "au", "as", "al"};
    const long values[] = {vb, vu, vs, vl};
    for (int w = 0; w < 4; ++w)
        t.Global(w, kArrays[w], 4);
    t.Both("typedef struct { byte mb; unsigned byte mu; short ms; long ml; } TRec;\nTRec rs;\n",
           "typedef struct { int8_t mb; uint8_t mu; int16_t ms; int32_t ml; } TRec;\nstatic TRec rs;\n");
    t.names.insert(t.names.end(), {"TRec", "rs"});
    for (const char* pszMember : {"rs.mb", "rs.mu", "rs.ms", "rs.ml"})
        t.Print(pszMember);
    t.Global(nWidth, "r", 2 * kOperandCount);
    t.Global(nWidth, "x");
    t.Global(nWidth, "xa", 4);
    t.Both(std::string("typedef struct { short pad; ") + kRobot[nWidth] + " m; } TDst;\nTDst xd;\n",
           std::string("typedef struct { int16_t pad; ") + kC[nWidth] + " m; } TDst;\nstatic TDst xd;\n");
    t.names.insert(t.names.end(), {"TDst", "xd"});
    t.Print("xd.pad");
    t.Print("xd.m");
    const char* const kSuffix[] = {"b", "u", "s", "l"};
    for (int w = 0; w < 4; ++w) {
        t.Function(false, kRobot[w], w, std::string("o") + kSuffix[w], "", "",
                   "return " + Str(values[w]) + ";", "return " + Str(values[w]) + ";");
        t.Function(true, kRobot[w], w, std::string("n") + kSuffix[w], "", "",
                   "return " + Str(values[w]) + ";", "return " + Str(values[w]) + ";");
    }
    std::string r, cText;
    for (int w = 0; w < 4; ++w) {
        const std::string e = std::string(kArrays[w]) + "[2] = " + Str(values[w]) + ";\n";
        const std::string m = std::string("rs.m") + kSuffix[w] + " = " + Str(values[w]) + ";\n";
        r += e + m;
        cText += e + m;
    }
    // The destination: a global, an element at a computed index, a member, or a reference
    // parameter (of an ordinary or an inline function) bound to the global.
    const bool bReference = nDestination >= 3;
    const std::string xR = nDestination == 1   ? "xa[(k + 2) & 3]"
                           : nDestination == 2 ? "xd.m"
                           : bReference        ? "px"
                                               : "x";
    const std::string xC = bReference ? "(*px)" : xR;
    std::string strBodyR, strBodyC;
    for (int i = 0; i < kOperandCount; ++i) {
        const std::string yR = WithConstants(kOperands[i].pszRobot, nSmall, nWide, nLong);
        const std::string yC = WithConstants(kOperands[i].pszC, nSmall, nWide, nLong);
        const std::string a = Str(kFrom[nWidth][0]), b = Str(kFrom[nWidth][1]);
        for (const auto& [x, y, pstr] : {std::tuple{xR, yR, &strBodyR}, {xC, yC, &strBodyC}})
            *pstr += x + " = " + a + "; " + x + " " + op + "= " + y + "; r[" + Str(2 * i) + "] = " + x +
                     ";\n" + x + " = " + b + "; " + x + " = " + x + " " + op + " " + y + "; r[" +
                     Str(2 * i + 1) + "] = " + x + ";\n";
    }
    if (!bReference)
        return t.Finish(r + strBodyR, cText + strBodyC, strEntry);
    t.Function(nDestination == 4, "void", -1, "dv", std::string(kRobot[nWidth]) + " &px",
               std::string(kC[nWidth]) + " *px", strBodyR, strBodyC);
    return t.Finish(r + "dv(x);\n", cText + "dv(&x);\n", strEntry);
}

TEST_F(OperandAndLoopTablesTest, EveryOperandOfEveryOperatorGivesTheValueOfC) {
    std::vector<TableProgram> table;
    for (int nWidth = 0; nWidth < 4; ++nWidth)
        for (const char* pszOperator : kOperators)
            for (bool bNegative : {true, false}) {
                if ((std::string(pszOperator) == "<<" || std::string(pszOperator) == ">>") && bNegative)
                    continue;
                const std::string strEntry = "row_" + Str(static_cast<long>(table.size()));
                table.push_back({std::string(kRobot[nWidth]) + " " + pszOperator + "=, operands " +
                                     (bNegative ? "negative" : "positive"),
                                 OperatorProgram(nWidth, pszOperator, bNegative, 0, strEntry)});
            }
    ExpectTheValuesOfC(table);
}

// The quotient and the remainder into every other kind of destination.
TEST_F(OperandAndLoopTablesTest, EveryDivisorGivesTheValueOfCInEveryKindOfDestination) {
    const char* const kDestinations[] = {"", "an element", "a member", "a reference", "an inline reference"};
    std::vector<TableProgram> table;
    for (int nDestination = 1; nDestination < 5; ++nDestination)
        for (int nWidth = 0; nWidth < 4; ++nWidth)
            for (const char* pszOperator : {"/", "%"})
                for (bool bNegative : {true, false}) {
                    const std::string strEntry = "row_" + Str(static_cast<long>(table.size()));
                    table.push_back(
                        {std::string(kRobot[nWidth]) + " " + pszOperator + "= into " +
                             kDestinations[nDestination] + ", operands " +
                             (bNegative ? "negative" : "positive"),
                         OperatorProgram(nWidth, pszOperator, bNegative, nDestination, strEntry)});
                }
    ExpectTheValuesOfC(table);
}

// ---- loops over every kind of place ------------------------------------------------------------

// A loop kind's text around a place P, its start S, the test "P > 100" and the count it keeps.
std::string Loop(int nKind, const std::string& p, const std::string& s, const std::string& strCount) {
    switch (nKind) {
    case 0:
        return "for (" + p + " = " + s + "; " + p + " > 100; " + p + "++) " + strCount + "++;";
    case 1:
        return p + " = " + s + "; while (" + p + " > 100) { " + strCount + "++; " + p + "++; }";
    default:
        return p + " = " + s + "; do { " + strCount + "++; " + p + "++; } while (" + p + " > 100);";
    }
}

// The program of one loop kind and one width: every kind of place, from a start that fits and
// one that does not (a long's second start fits too, and the test fails at once).
ReferenceProgram LoopProgram(int nKind, int nWidth, const std::string& strEntry) {
    const long kStarts[4][2] = {{120, 200}, {250, 300}, {32760, 40000}, {2147483640, -5}};
    const char* const kPlaces[] = {"global",      "local",       "reference", "inline reference",
                                   "element [1]", "element [k]", "member"};
    constexpr int nPlaces = sizeof kPlaces / sizeof kPlaces[0];
    TwoTexts t;
    const char* pszType = kRobot[nWidth];
    const char* pszC = kC[nWidth];
    t.Global(wShort, "k", 0, "1");
    t.Global(wShort, "n", 2 * nPlaces);
    t.Global(nWidth, "res", 2 * nPlaces);
    t.Global(nWidth, "g");
    t.Global(nWidth, "ga", 3);
    t.Both(std::string("typedef struct { short x; ") + pszType + " m; } TRec;\nTRec rs;\n",
           std::string("typedef struct { int16_t x; ") + pszC + " m; } TRec;\nstatic TRec rs;\n");
    t.names.insert(t.names.end(), {"TRec", "rs"});
    t.Print("rs.x");
    t.Print("rs.m");
    std::string r, c;
    for (int nStart = 0; nStart < 2; ++nStart) {
        const std::string s = Str(kStarts[nWidth][nStart]);
        for (int nPlace = 0; nPlace < nPlaces; ++nPlace) {
            const int i = nStart * nPlaces + nPlace;
            const std::string strCount = "n[" + Str(i) + "]", strResult = "res[" + Str(i) + "] = ";
            switch (nPlace) {
            case 0:
                r += Loop(nKind, "g", s, strCount) + " " + strResult + "g;\n";
                break;
            case 1:
                r += std::string("{ ") + pszType + " v; " + Loop(nKind, "v", s, strCount) + " " + strResult +
                     "v; }\n";
                c += std::string("{ ") + pszC + " v; " + Loop(nKind, "v", s, strCount) + " " + strResult +
                     "v; }\n";
                continue;
            case 2:
            case 3: {
                const std::string strName = std::string(nPlace == 2 ? "f" : "i") + Str(i);
                t.Function(nPlace == 3, "void", -1, strName, std::string(pszType) + " &p",
                           std::string(pszC) + " *p", Loop(nKind, "p", s, strCount),
                           Loop(nKind, "(*p)", s, strCount));
                r += strName + "(g); " + strResult + "g;\n";
                c += strName + "(&g); " + strResult + "g;\n";
                continue;
            }
            case 4:
                r += Loop(nKind, "ga[1]", s, strCount) + " " + strResult + "ga[1];\n";
                break;
            case 5:
                r += Loop(nKind, "ga[k]", s, strCount) + " " + strResult + "ga[k];\n";
                break;
            default:
                r += Loop(nKind, "rs.m", s, strCount) + " " + strResult + "rs.m;\n";
                break;
            }
            c += r.substr(r.rfind('\n', r.size() - 2) + 1);
        }
    }
    // A reference's C spelling writes through the pointer: "(*p)++" as the robot's "p++".
    return t.Finish(r, c, strEntry);
}

TEST_F(OperandAndLoopTablesTest, ALoopsFirstTestReadsWhatItsPlaceHoldsAfterTheStore) {
    const char* const kKinds[] = {"for", "while", "do-while"};
    std::vector<TableProgram> table;
    for (int nKind = 0; nKind < 3; ++nKind)
        for (int nWidth = 0; nWidth < 4; ++nWidth) {
            const std::string strEntry = "row_" + Str(static_cast<long>(table.size()));
            table.push_back({std::string(kKinds[nKind]) + " over a " + kRobot[nWidth],
                             LoopProgram(nKind, nWidth, strEntry)});
        }
    ExpectTheValuesOfC(table);
}

} // namespace operand_and_loop_tables
