// Pieces of programs for the family rfGuardedDivisions: a division guarded against a zero divisor
// whose value is known where the guard stands (a local or a global just given a constant, an
// inline function's parameter given one), as a student writes it: behind ||, &&, ?:, if, if/else,
// a nested if, a while or a switch, by /, %, /= or %=, the divisor often 0. The guard always keeps
// the division from running with a zero, so C gives every value; the optimiser, which learns the
// divisor's value along the path the guard forbids, must fold only what can run. Both spellings
// come from one text: the robot's types and function heads are rewritten for C.
#include "tests/compiler/driver/reference_programs.h"

#include <random>
#include <string>
#include <vector>

namespace {

// $D the divisor, $E the division as a value, $S as a statement into $R; each runs the division
// only where the divisor is not 0.
const char* const kGuards[] = {
    "if ($D == 0 || $E == 1) $R = 3; else $R = 4;",
    "if ($D != 0 && $E > 1) $R = 3; else $R = 4;",
    "$R = $D != 0 ? $E : -1;",
    "$R = $D ? $E : -1;",
    "$R = $D == 0 ? -1 : $E;",
    "if ($D != 0) { $S }",
    "if ($D == 0) $R = -1; else { $S }",
    "if ($D >= 0) { if ($D != 0) { $S } else $R = -1; } else $R = -2;",
    "while ($D != 0) { $S break; }",
    "switch ($D) { case 0: $R = -1; break; default: $S break; }",
    "switch ($D) { case 0: $R = -1; break; case 5: $R = -5; break; default: $S break; }",
};

std::string Substitute(std::string strText, const std::string& strFrom, const std::string& strTo) {
    for (size_t n = strText.find(strFrom); n != std::string::npos;
         n = strText.find(strFrom, n + strTo.size()))
        strText.replace(n, strFrom.size(), strTo);
    return strText;
}

class CGuardWriter {
  public:
    CGuardWriter(uint32_t nSeed, bool bRcxIn) : random(nSeed), bRcx(bRcxIn) {}

    StudentPart Build() {
        // The RCX has few variables left for a piece: one or two there.
        const int nPieces = bRcx ? 1 + Pick(2) : 2 + Pick(3);
        for (int i = 0; i < nPieces; ++i)
            Piece(i);
        // The RCX's eight subroutines may all be taken: there the piece is an inline function.
        const std::string strRobot =
            strDecl + strFunctions + (bRcx ? "inline " : "") + "void guards()\n{\n" + strBody + "}\n";
        StudentPart part;
        part.strRobot = strRobot;
        part.strC = ToC(Substitute(Substitute(strRobot, "inline void guards()", "void guards()"),
                                   "void guards()", "static void guards(void)"));
        part.strPrints = strPrints;
        part.names = names;
        part.names.push_back("guards");
        return part;
    }

  private:
    int Pick(int n) { return n <= 1 ? 0 : static_cast<int>(random() % static_cast<uint32_t>(n)); }
    bool Chance(int nPercent) { return Pick(100) < nPercent; }

    static std::string ToC(std::string strText) {
        strText = Substitute(strText, "inline void ", "static void ");
        strText = Substitute(strText, "short ", "int16_t ");
        strText = Substitute(strText, "long ", "int32_t ");
        return Substitute(strText, "byte ", "int8_t ");
    }

    void Global(const std::string& strType, const std::string& strName) {
        strDecl += strType + " " + strName + ";\n";
        strPrints += "  printf(\"" + strName + " = %ld\\n\", (long)" + strName + ");\n";
        names.push_back(strName);
    }

    void Piece(int i) {
        const std::string strResult = "qr" + std::to_string(i);
        Global("short", strResult);
        static const int kDivisors[] = {0, 0, 0, 1, 2, 3, 7, 10, 100};
        const std::string strValue = std::to_string(kDivisors[Pick(9)]);
        const std::string strType = Chance(70) ? "short" : (Chance(50) ? "long" : "byte");
        const std::string strDividend = std::to_string(Pick(1501) - 500);
        std::string strValueForm, strStatement;
        if (Chance(50)) {
            const char* pszOp = Chance(50) ? " / " : " % ";
            strValueForm = strDividend + pszOp + "$D";
            strStatement = "$R = " + strValueForm + ";";
        } else {
            // The compound form divides a global given its value just before the guard.
            if (!bDividend) {
                Global("short", "qt");
                bDividend = true;
            }
            const char* pszOp = Chance(50) ? " /= " : " %= ";
            strValueForm = std::string("(qt") + pszOp + "$D)";
            strStatement = std::string("qt") + pszOp + "$D; $R = qt;";
            strBody += "  qt = " + strDividend + ";\n";
        }
        std::string strGuard =
            Substitute(kGuards[Pick(sizeof kGuards / sizeof kGuards[0])], "$E", strValueForm);
        strGuard = Substitute(Substitute(strGuard, "$S", strStatement), "$R", strResult);
        switch (Pick(3)) {
        case 0: // a local of a block
            strBody += "  {\n    " + strType + " d = " + strValue + ";\n    " +
                       Substitute(strGuard, "$D", "d") + "\n  }\n";
            break;
        case 1: { // a global
            const std::string strName = "qd" + std::to_string(i);
            Global(strType, strName);
            strBody +=
                "  " + strName + " = " + strValue + ";\n  " + Substitute(strGuard, "$D", strName) + "\n";
            break;
        }
        default: { // an inline function's parameter
            const std::string strName = "qdiv" + std::to_string(i);
            strFunctions += "inline void " + strName + "(" + strType + " d)\n{\n  " +
                            Substitute(strGuard, "$D", "d") + "\n}\n";
            names.push_back(strName);
            strBody += "  " + strName + "(" + strValue + ");\n";
            break;
        }
        }
    }

    std::mt19937 random;
    bool bRcx;
    bool bDividend = false;
    std::string strDecl, strFunctions, strBody, strPrints;
    std::vector<std::string> names;
};

} // namespace

StudentPart GenerateGuardPart(uint32_t nSeed, bool bRcx) {
    return CGuardWriter(nSeed, bRcx).Build();
}
