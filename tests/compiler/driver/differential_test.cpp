// Optimised code must do what unoptimised code does. Generated programs (short, long, byte and
// float globals and the elements of a short array at constant indices; assignments with every
// arithmetic and compound operator, ++ and --, ?: and conditions as values; if/else on comparisons,
// joined by && and || or negated; switch, while, for, do-while, until and repeat loops, nested
// blocks, subroutine calls and a function's result, on random constants) are compiled with every
// optimisation off, with the default settings and with every optimisation on; each build runs to
// its end in the byte-code interpreter of the simulated robots, and the final values of all
// globals must agree (a float by its bits). Elements at variable indices, strings, pointers and
// several tasks stay out: the interpreter runs no indexed or indirect operand. Every loop counts
// down a variable of its own, so every run ends.
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kDifferentialGlobals = 8;
constexpr int kLoopCounters = 4;
constexpr int kElements = 3; // of the array a, always at constant indices

// Builds one program from a seed: globals g0..g7 (shorts, and two longs), loop counters c0..c3.
class CProgramGenerator {
  public:
    explicit CProgramGenerator(uint32_t nSeed) : random(nSeed) {}

    std::string Program() {
        std::string s;
        for (int i = 0; i < kDifferentialGlobals; ++i)
            s += std::string(i >= kDifferentialGlobals - 2 ? "long" : "int") + " g" + std::to_string(i) +
                 ";\n";
        for (int i = 0; i < kLoopCounters; ++i)
            s += "int c" + std::to_string(i) + ";\n";
        s += "char b0;\nfloat r0;\nint a[" + std::to_string(kElements) + "];\n";
        // The subroutine counts with c2 and c3, so that a loop of main around a call keeps its own.
        nCounterBase = 2;
        s += "void bump()\n{\n" + Statements(3, 1) + "}\n";
        nCounterBase = 0;
        s += "int twice(int n)\n{\n  return n + n;\n}\n";
        s += "task main()\n{\n";
        for (int i = 0; i < kDifferentialGlobals; ++i)
            s += "  g" + std::to_string(i) + " = " + Constant() + ";\n";
        s += Statements(10, 0);
        s += "}\n";
        return s;
    }

  private:
    int Pick(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }
    std::string Global() { return "g" + std::to_string(Pick(kDifferentialGlobals)); }
    std::string ShortGlobal() { return "g" + std::to_string(Pick(kDifferentialGlobals - 2)); }
    std::string Constant() {
        static const int kValues[] = {0, 1, 2, 3, 5, 7, 10, 100, 255, 1000, 30000, -1, -2, -128, -30000};
        return std::to_string(kValues[Pick(sizeof kValues / sizeof kValues[0])]);
    }
    std::string Divisor() {
        static const int kValues[] = {1, 2, 3, 7, 16, -3};
        return std::to_string(kValues[Pick(6)]);
    }
    std::string Element() { return "a[" + std::to_string(Pick(kElements)) + "]"; }
    std::string Operand() {
        const int n = Pick(5);
        return n < 2 ? Global() : n < 4 ? Constant() : Element();
    }
    std::string Relation() {
        static const char* const kRelations[] = {"<", "<=", ">", ">=", "==", "!="};
        return kRelations[Pick(6)];
    }

    std::string Comparison() { return Operand() + " " + Relation() + " " + Operand(); }
    // A comparison, or two joined by && or ||, or one negated: the partial evaluations.
    std::string Condition() {
        switch (Pick(6)) {
        case 0:
            return Comparison() + " && " + Comparison();
        case 1:
            return Comparison() + " || " + Comparison();
        case 2:
            return "!(" + Comparison() + ")";
        default:
            return Comparison();
        }
    }

    std::string Assignment(int nDepth) {
        const std::string d = Pick(6) ? Global() : Element();
        switch (Pick(15)) {
        case 0:
            return d + " = " + Operand() + ";";
        case 1: {
            static const char* const kOps[] = {"+", "-", "*", "&", "|", "^"};
            return d + " = " + Operand() + " " + kOps[Pick(6)] + " " + Operand() + ";";
        }
        case 2:
            return d + " = " + Global() + (Pick(2) ? " / " : " % ") + Divisor() + ";";
        case 3: {
            static const char* const kCompound[] = {"+=", "-=", "*=", "&=", "|=", "^="};
            return d + " " + kCompound[Pick(6)] + " " + Operand() + ";";
        }
        case 4:
            return d + (Pick(2) ? " /= " : " %= ") + Divisor() + ";";
        case 5:
            return ShortGlobal() + (Pick(2) ? " <<= " : " >>= ") + std::to_string(Pick(4)) + ";";
        case 6:
            return Pick(2) ? d + "++;" : "--" + d + ";";
        case 7:
            return nDepth == 0 ? (Pick(2) ? "bump();" : d + " = twice(" + Operand() + ");")
                               : d + " = " + Constant() + ";";
        case 8: {
            // A constant and then arithmetic with another: the folding's shape.
            static const char* const kCompound[] = {"+=", "-=", "*=", "/=", "&=", "|=", "%="};
            const int k = Pick(7);
            return d + " = " + Constant() + "; " + d + " " + kCompound[k] + " " +
                   (k == 3 || k == 6 ? Divisor() : Constant()) + ";";
        }
        case 9: {
            static const char* const kNothing[] = {" += 0;", " *= 1;", " -= 0;",
                                                   " |= 0;", " &= 0;", " /= 1;"};
            return d + kNothing[Pick(6)];
        }
        case 10: {
            static const char* const kForms[] = {"b0 = %c;",  "b0 += %c;",    "b0 = %g;", "%g = b0;",
                                                 "%g += b0;", "b0 = b0 * 2;", "b0 -= %c;"};
            return Fill(kForms[Pick(7)]);
        }
        case 11: {
            static const char* const kForms[] = {"r0 = %g;",     "r0 *= 1.5;", "r0 += 0.25;",  "r0 -= 2;",
                                                 "r0 = r0 / 4;", "%g = r0;",   "r0 = r0 * 2;", "r0 += %g;"};
            return Fill(kForms[Pick(8)]);
        }
        case 12:
            return d + " = (" + Condition() + ") ? " + Operand() + " : " + Operand() + ";";
        case 13:
            // A condition as a value: 1 or 0.
            return d + " = " + (Pick(2) ? Comparison() : "(" + Condition() + ")") + ";";
        default:
            return d + " = " + d + " * 2;";
        }
    }

    // %g a short global, %c a small constant that any byte holds.
    std::string Fill(const char* pszForm) {
        std::string s;
        for (const char* p = pszForm; *p; ++p) {
            if (p[0] == '%' && p[1] == 'g') {
                s += ShortGlobal(), ++p;
            } else if (p[0] == '%' && p[1] == 'c') {
                s += std::to_string(Pick(201) - 100), ++p;
            } else {
                s += *p;
            }
        }
        return s;
    }

    std::string Statement(int nDepth, int nLevel) {
        const std::string indent(static_cast<size_t>(2 * (nLevel + 1)), ' ');
        const int nKind = nLevel >= 2 ? 0 : Pick(10);
        const std::string strCondition = Condition();
        const int nCounter = nCounterBase + nLevel;
        const std::string c = "c" + std::to_string(nCounter);
        const std::string strTimes = std::to_string(1 + Pick(4));
        switch (nKind) {
        case 1:
            return indent + "if (" + strCondition + ")\n" + Block(nDepth, nLevel + 1) +
                   (Pick(2) ? indent + "else\n" + Block(nDepth, nLevel + 1) : "");
        case 2:
            return indent + c + " = " + strTimes + ";\n" + indent + "while (" + c + " > 0" +
                   (Pick(2) ? " && " + Comparison() : "") + ")\n" + indent + "{\n" +
                   Statements(2, nLevel + 1, nDepth) + indent + "  " + c + "--;\n" + indent + "}\n";
        case 3:
            return indent + "for (" + c + " = 0; " + c + " < " + strTimes + "; " + c + "++)\n" +
                   Block(nDepth, nLevel + 1);
        case 4:
            return indent + c + " = " + strTimes + ";\n" + indent + "do\n" + indent + "{\n" +
                   Statements(2, nLevel + 1, nDepth) + indent + "  " + c + " -= 1;\n" + indent + "} while (" +
                   c + (Pick(2) ? " != 0" : " > 0") + ");\n";
        case 7:
            return indent + c + " = " + strTimes + ";\n" + indent + "until (" +
                   (Pick(2) ? c + " == 0" : "0 >= " + c) + ")\n" + indent + "{\n" +
                   Statements(2, nLevel + 1, nDepth) + indent + "  " + c + "--;\n" + indent + "}\n";
        case 5:
            return indent + "repeat (" + strTimes + ")\n" + Block(nDepth, nLevel + 1);
        case 6:
            return indent + "{\n" + indent + "  int t;\n" + indent + "  t = " + Operand() + ";\n" + indent +
                   "  " + Global() + " += t;\n" + indent + "}\n";
        case 8: {
            // Case values close together or far apart: the dense and the listed forms.
            const int nSpread = Pick(2) ? 1 : 37;
            std::string strCases;
            for (int i = 0; i < 1 + Pick(4); ++i)
                strCases += indent + "  case " + std::to_string(i * nSpread - 1) + ":\n" + indent + "    " +
                            Assignment(nDepth) + "\n" + (Pick(3) ? indent + "    break;\n" : "");
            if (Pick(2))
                strCases += indent + "  default:\n" + indent + "    " + Assignment(nDepth) + "\n";
            // Now and then on a value known here, which the optimiser can follow.
            const std::string strValue = Global();
            const std::string strKnown =
                Pick(3) ? "" : indent + strValue + " = " + std::to_string(Pick(4)) + ";\n";
            return strKnown + indent + "switch (" + strValue + ")\n" + indent + "{\n" + strCases + indent +
                   "}\n";
        }
        default:
            return indent + Assignment(nDepth) + "\n";
        }
    }

    std::string Block(int nDepth, int nLevel) {
        const std::string indent(static_cast<size_t>(2 * nLevel), ' ');
        return indent + "{\n" + Statements(1 + Pick(3), nLevel, nDepth) + indent + "}\n";
    }

    std::string Statements(int nCount, int nDepth) { return Statements(nCount, 0, nDepth); }
    std::string Statements(int nCount, int nLevel, int nDepth) {
        std::string s;
        for (int i = 0; i < nCount; ++i)
            s += Statement(nDepth, nLevel);
        return s;
    }

    std::mt19937 random;
    int nCounterBase = 0;
};

using DifferentialTest = ProgramRunnerFixture;

TEST_F(DifferentialTest, OptimisedProgramsGiveTheSameResults) {
    struct Platform {
        const char* pszName;
        int nType;
    } platforms[] = {{"RCX", 0}, {"NXT", 1}};
    for (const Platform& platform : platforms) {
        theSettings.PlatformType = platform.nType;
        for (uint32_t nSeed = 1; nSeed <= 100; ++nSeed) {
            const std::string strProgram = CProgramGenerator(nSeed * 7919u + platform.nType).Program();
            std::vector<int32_t> reference;
            for (int nOptimisations : {optNone, optDefaults, optAll}) {
                const std::string strWhere = std::string(platform.pszName) + " seed " +
                                             std::to_string(nSeed) + " switches " +
                                             std::to_string(nOptimisations) + "\n" + strProgram;
                ASSERT_TRUE(CompileAndRun(strProgram, nOptimisations)) << strWhere << DescribeMessages();
                ASSERT_EQ(strFault, "") << strWhere;
                std::vector<int32_t> values;
                for (int i = 0; i < kDifferentialGlobals; ++i)
                    values.push_back(Global("g" + std::to_string(i)));
                values.push_back(Global("b0"));
                values.push_back(Global("r0")); // the float's bits
                for (int i = 0; i < kElements; ++i)
                    values.push_back(Element("a", i));
                if (nOptimisations == optNone)
                    reference = values;
                else
                    EXPECT_EQ(values, reference) << strWhere;
            }
        }
    }
}

} // namespace
