// The family rfDivisors: quotients and remainders of destinations of every width, compound
// ("x /= d", "x %= d") and as "x = x / d", "x = x % d", by divisors that no other family gives:
// calls of ordinary and inline functions of every width, casts to every width, conditionals,
// elements at a computed index, negative and positive. The divisors read only values of the
// piece's own that nothing writes, so the writer knows each one and never divides by zero; the
// destinations are the piece's own too, and stay far from a long's lowest value, so no quotient
// overflows C's int.
#include "tests/compiler/driver/reference_programs.h"

#include <random>
#include <string>
#include <vector>

// A namespace of its own: the unity build joins this file with the other generators.
namespace divisor_programs {

std::string Number(int64_t n) {
    return n < 0 ? "(" + std::to_string(n) + ")" : std::to_string(n);
}

// A divisor in both spellings, with the value it has, its width and whether it is a constant.
struct Divisor {
    std::string r, c;
    int32_t nValue;
    int nWidth;
    bool bConstant = false;
};

class CDivisorWriter {
  public:
    CDivisorWriter(uint32_t nSeed, bool bSmallIn, int nOrdinaryIn)
        : random(nSeed), bSmall(bSmallIn), nOrdinary(nOrdinaryIn) {}

    StudentPart Build() {
        for (int i = 0; i < 4; ++i) {
            const int w = bSmall ? Pick(2) : Width();
            known.push_back({"dk" + std::to_string(i), "dk" + std::to_string(i), NonZero(w), w});
            Global(w, known.back().r, std::to_string(known.back().nValue));
        }
        Global(pwShort, "dki", "1");
        // Where the rest of the program nearly fills the variable memory (the RCX's, beside the
        // student pieces), the piece keeps to bytes and fewer destinations: its divisors of the
        // other widths come from calls, casts and constants.
        const int nElementWidth = bSmall ? Pick(2) : Width();
        std::vector<int32_t> elements;
        std::string strInit = "{";
        for (int i = 0; i < 4; ++i) {
            elements.push_back(NonZero(nElementWidth));
            strInit += (i ? ", " : "") + std::to_string(elements.back());
        }
        Global(nElementWidth, "dka", strInit + "}", 4);
        element = {"dka[(dki + 1) & 3]", "dka[(dki + 1) & 3]", elements[2], nElementWidth};
        const int nDestinations = bSmall ? 2 : 2 + Pick(3);
        for (int i = 0; i < nDestinations; ++i) {
            destinations.push_back("dq" + std::to_string(i));
            const int nWidth = bSmall ? Pick(3) : Width();
            Global(nWidth, destinations.back(), Start(nWidth));
        }
        if (!bSmall) {
            const int nArrayWidth = Width();
            const std::string a = Start(nArrayWidth), b = Start(nArrayWidth), c = Start(nArrayWidth),
                              d = Start(nArrayWidth);
            Global(nArrayWidth, "dqa", "{" + a + ", " + b + ", " + c + ", " + d + "}", 4);
            destinations.push_back("dqa[(dki + 2) & 3]");
        }
        const int nFunctions = 2 + Pick(3);
        for (int i = 0; i < nFunctions; ++i)
            Function(i);
        const int nStatements = 4 + Pick(6);
        for (int i = 0; i < nStatements; ++i)
            Statement();
        StudentPart part;
        part.strRobot = strDeclR + strFunR + "inline void divisors()\n{\n" + strBodyR + "}\n";
        part.strC = strDeclC + strFunC + "static void divisors(void)\n{\n" + strBodyC + "}\n";
        part.strPrints = strPrints;
        part.names = names;
        part.names.push_back("divisors");
        return part;
    }

  private:
    int Pick(int n) { return n <= 1 ? 0 : static_cast<int>(random() % static_cast<uint32_t>(n)); }
    bool Chance(int nPercent) { return Pick(100) < nPercent; }
    int Width() { return Pick(4); }
    // A value of the width that is not 0: now and then one at the ends of its range.
    int32_t NonZero(int nWidth) {
        static const int32_t kLow[] = {-128, 0, -32768, -100000}, kHigh[] = {127, 255, 32767, 100000};
        int32_t v = 0;
        while (v == 0)
            v = Chance(25) ? (Chance(50) ? kLow[nWidth] : kHigh[nWidth])
                           : HeldInWidth(nWidth, Pick(19) - 9 + (Chance(30) ? Pick(600) - 300 : 0));
        return v;
    }
    // A destination's first value, negative or positive.
    std::string Start(int nWidth) { return std::to_string(HeldInWidth(nWidth, Pick(2001) - 1000)); }

    void Global(int nWidth, const std::string& strName, const std::string& strInit, int nCount = 0) {
        const std::string strBounds = nCount ? "[" + std::to_string(nCount) + "]" : "";
        strDeclR +=
            std::string(kPieceRobotTypes[nWidth]) + " " + strName + strBounds + " = " + strInit + ";\n";
        strDeclC += std::string("static ") + kPieceCTypes[nWidth] + " " + strName + strBounds + " = " +
                    strInit + ";\n";
        names.push_back(strName);
        for (int i = 0; i < (nCount ? nCount : 1); ++i) {
            const std::string e = nCount ? strName + "[" + std::to_string(i) + "]" : strName;
            strPrints += "  printf(\"" + e + " = %ld\\n\", (long)" + e + ");\n";
        }
    }

    // A function of any width returning a known value or a constant; inline or ordinary.
    void Function(int nIndex) {
        const int nWidth = Width();
        Divisor body =
            Chance(50) ? known[static_cast<size_t>(Pick(4))] : Divisor{"", "", NonZero(nWidth), nWidth};
        if (body.r.empty())
            body.r = body.c = Number(body.nValue);
        const int32_t nValue = HeldInWidth(nWidth, body.nValue);
        const bool bInline = nOrdinary <= 0 || Chance(50);
        if (!bInline)
            --nOrdinary;
        const std::string strName = "df" + std::to_string(nIndex);
        names.push_back(strName);
        strFunR += std::string(bInline ? "inline " : "") + kPieceRobotTypes[nWidth] + " " + strName +
                   "() { return " + body.r + "; }\n";
        strFunC += std::string("static ") + (bInline ? "inline " : "") + kPieceCTypes[nWidth] + " " +
                   strName + "(void) { return " + body.c + "; }\n";
        if (nValue != 0)
            calls.push_back({strName + "()", strName + "()", nValue, nWidth});
    }

    // A leaf divisor: a call, a known value, the element, a constant.
    Divisor Leaf() {
        const int n = Pick(4);
        if (n == 0 && !calls.empty())
            return calls[static_cast<size_t>(Pick(static_cast<int>(calls.size())))];
        if (n == 1)
            return known[static_cast<size_t>(Pick(4))];
        if (n == 2)
            return element;
        const int32_t v = NonZero(pwShort);
        return {Number(v), Number(v), v, pwShort, true};
    }

    // A divisor that is not 0: a leaf, a cast of a leaf or of a difference, a conditional.
    Divisor Make(int nDepth) {
        for (;;) {
            Divisor d = Leaf();
            const int n = nDepth > 1 ? 0 : Pick(4);
            if (n == 1) {
                // A cast of a leaf or of a difference computed at the robot's width (short unless a
                // long takes part).
                const int nWidth = Width();
                Divisor a = d;
                if (Chance(50)) {
                    // Two constants fold at 32 bits, as the compiler folds them.
                    const Divisor b = Leaf();
                    const bool bLong =
                        a.nWidth == pwLong || b.nWidth == pwLong || (a.bConstant && b.bConstant);
                    const int32_t v = HeldInWidth(bLong ? pwLong : pwShort, int64_t(a.nValue) - b.nValue);
                    a = {"(" + a.r + " - " + b.r + ")",
                         std::string("((") + (bLong ? "int32_t" : "int16_t") + ") (" + a.c + " - " + b.c +
                             "))",
                         v, bLong ? pwLong : pwShort, a.bConstant && b.bConstant};
                }
                d = {std::string("(") + kPieceRobotTypes[nWidth] + ") " + a.r,
                     std::string("((") + kPieceCTypes[nWidth] + ") " + a.c + ")",
                     HeldInWidth(nWidth, a.nValue), nWidth};
            } else if (n == 2) {
                // A conditional whose arms are not two bytes of either signedness.
                const Divisor other = Make(nDepth + 1);
                const bool bBytes =
                    d.nWidth <= pwUByte && other.nWidth <= pwUByte && d.nWidth != other.nWidth;
                if (bBytes)
                    continue;
                const Divisor& test = known[static_cast<size_t>(Pick(4))];
                const int32_t nLimit = Pick(21) - 10;
                const bool bHolds = test.nValue > nLimit;
                const int nWidth = d.nWidth == pwLong || other.nWidth == pwLong ? pwLong : pwShort;
                d = {"(" + test.r + " > " + Number(nLimit) + " ? " + d.r + " : " + other.r + ")",
                     "(" + test.c + " > " + Number(nLimit) + " ? " + d.c + " : " + other.c + ")",
                     bHolds ? d.nValue : other.nValue, nWidth};
            }
            if (d.nValue != 0)
                return d;
        }
    }

    void Statement() {
        const std::string& x = destinations[static_cast<size_t>(Pick(static_cast<int>(destinations.size())))];
        const Divisor d = Make(0);
        const char* pszOperator = Chance(50) ? "/" : "%";
        if (Chance(50)) {
            strBodyR += "  " + x + " " + pszOperator + "= " + d.r + ";\n";
            strBodyC += "  " + x + " " + pszOperator + "= " + d.c + ";\n";
        } else {
            strBodyR += "  " + x + " = " + x + " " + pszOperator + " " + d.r + ";\n";
            strBodyC += "  " + x + " = " + x + " " + pszOperator + " " + d.c + ";\n";
        }
    }

    std::mt19937 random;
    bool bSmall;
    int nOrdinary;
    std::vector<Divisor> known, calls;
    Divisor element;
    std::vector<std::string> destinations, names;
    std::string strDeclR, strDeclC, strFunR, strFunC, strBodyR, strBodyC, strPrints;
};

} // namespace divisor_programs

StudentPart GenerateDivisorPart(uint32_t nSeed, bool bSmall, int nOrdinary) {
    return divisor_programs::CDivisorWriter(nSeed, bSmall, nOrdinary).Build();
}
