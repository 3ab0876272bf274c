// The family rfReferenceLoops: for, while and do-while loops whose variable is reached through a
// reference parameter (of an ordinary or an inline function) bound to a global, an element at a
// constant or a variable index or a member, of every width, from a start that fits the variable
// and one that does not. Each loop steps toward its limit, which lies in the variable's range a
// few steps from the value the variable holds after the start is stored, so every loop ends soon
// (a do-while that wraps first takes at most a byte's or a short's range).
#include "tests/compiler/driver/reference_programs.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// A namespace of its own: the unity build joins this file with the other generators.
namespace loop_programs {

const int64_t kLoopLow[] = {-128, 0, -32768, -2147483647 - 1};
const int64_t kLoopHigh[] = {127, 255, 32767, 2147483647};

class CLoopWriter {
  public:
    CLoopWriter(uint32_t nSeed, bool bSmallIn, int nOrdinaryIn)
        : random(nSeed), bSmall(bSmallIn), nOrdinary(nOrdinaryIn) {}

    StudentPart Build() {
        Global(2, "lk", "1");
        Global(2, "lc", "0");
        Global(2, "lx", "0");
        // Where the rest of the program nearly fills the variable memory (the RCX's, beside the
        // student pieces), the piece keeps to shorts and fewer globals.
        const int nGlobals = bSmall ? 1 : 2 + Pick(2);
        for (int i = 0; i < nGlobals; ++i) {
            const int w = Pick(bSmall ? 3 : 4);
            places.push_back({"lg" + std::to_string(i), w});
            Global(w, places.back().strName, "0");
        }
        const int nArray = Pick(bSmall ? 2 : 4), nMember = Pick(bSmall ? 3 : 4);
        Global(nArray, "lpa", "", 3);
        places.push_back({"lpa[1]", nArray});
        places.push_back({"lpa[lk]", nArray});
        strDeclR += std::string("typedef struct { short x; ") + kPieceRobotTypes[nMember] +
                    " m; } TLoop;\nTLoop lr;\n";
        strDeclC += std::string("typedef struct { int16_t x; ") + kPieceCTypes[nMember] +
                    " m; } TLoop;\nstatic TLoop lr;\n";
        names.insert(names.end(), {"TLoop", "lr"});
        for (const char* pszMember : {"lr.x", "lr.m"})
            Print(pszMember);
        places.push_back({"lr.m", nMember});
        const int nLoops = 2 + Pick(4);
        for (int i = 0; i < nLoops; ++i)
            Loop(i);
        StudentPart part;
        part.strRobot = strDeclR + strFunR + "inline void refloops()\n{\n" + strBodyR + "}\n";
        part.strC = strDeclC + strFunC + "static void refloops(void)\n{\n" + strBodyC + "}\n";
        part.strPrints = strPrints;
        part.names = names;
        part.names.push_back("refloops");
        return part;
    }

  private:
    struct Place {
        std::string strName;
        int nWidth;
    };

    int Pick(int n) { return n <= 1 ? 0 : static_cast<int>(random() % static_cast<uint32_t>(n)); }
    bool Chance(int nPercent) { return Pick(100) < nPercent; }

    void Print(const std::string& e) { strPrints += "  printf(\"" + e + " = %ld\\n\", (long)" + e + ");\n"; }
    void Global(int nWidth, const std::string& strName, const std::string& strInit, int nCount = 0) {
        const std::string strRest = (nCount ? "[" + std::to_string(nCount) + "]" : "") +
                                    (strInit.empty() ? "" : " = " + strInit) + ";\n";
        strDeclR += std::string(kPieceRobotTypes[nWidth]) + " " + strName + strRest;
        strDeclC += std::string("static ") + kPieceCTypes[nWidth] + " " + strName + strRest;
        names.push_back(strName);
        for (int i = 0; i < (nCount ? nCount : 1); ++i)
            Print(nCount ? strName + "[" + std::to_string(i) + "]" : strName);
    }

    // A start for the width: one that fits, or (but for a long) one beyond its range.
    int64_t StartFor(int nWidth) {
        if (nWidth == 3 || Chance(40))
            return kLoopLow[nWidth] / 2 + Pick(1000) - 500 + (Chance(50) ? 0 : kLoopHigh[nWidth] / 2);
        const int64_t nSpan = kLoopHigh[nWidth] - kLoopLow[nWidth] + 1;
        return Chance(50) ? kLoopHigh[nWidth] + 1 + Pick(static_cast<int>(nSpan))
                          : kLoopLow[nWidth] - 1 - Pick(static_cast<int>(nSpan));
    }

    // One function with a reference parameter that loops over it, and a call of it.
    void Loop(int nIndex) {
        const Place& place = places[static_cast<size_t>(Pick(static_cast<int>(places.size())))];
        const int w = place.nWidth;
        const int64_t nStart = StartFor(w), nHeld = HeldInWidth(w, nStart);
        // Up toward a limit above, or down toward one below: the value held decides where the
        // limit lies, a few steps from it on either side, within the range.
        const bool bUp = Chance(50);
        int64_t nLimit = nHeld + Pick(7) - 3;
        nLimit = std::max(kLoopLow[w], std::min(kLoopHigh[w], nLimit));
        const std::string strLimit = nLimit < 0 ? "(" + std::to_string(nLimit) + ")" : std::to_string(nLimit);
        const std::string strStartText =
            nStart < 0 ? "(" + std::to_string(nStart) + ")" : std::to_string(nStart);
        const std::string strTest = std::string(bUp ? " < " : " > ") + strLimit;
        const int nKind = Pick(3);
        auto text = [&](const std::string& p, const std::string& strStep) {
            switch (nKind) {
            case 0:
                return "for (" + p + " = " + strStartText + "; " + p + strTest + "; " + strStep +
                       ") { lc++; lx ^= " + p + "; }";
            case 1:
                return p + " = " + strStartText + "; while (" + p + strTest + ") { lc++; lx ^= " + p + "; " +
                       strStep + "; }";
            default:
                return p + " = " + strStartText + "; do { lc++; lx ^= " + p + "; " + strStep + "; } while (" +
                       p + strTest + ");";
            }
        };
        const bool bInline = nOrdinary <= 0 || Chance(50);
        if (!bInline)
            --nOrdinary;
        const std::string strName = "lf" + std::to_string(nIndex);
        names.push_back(strName);
        const std::string strR = text("p", std::string("p") + (bUp ? "++" : "--"));
        const std::string strC = text("(*p)", std::string("(*p)") + (bUp ? "++" : "--"));
        strFunR += std::string(bInline ? "inline " : "") + "void " + strName + "(" + kPieceRobotTypes[w] +
                   " &p) { " + strR + " }\n";
        strFunC += std::string("static ") + (bInline ? "inline " : "") + "void " + strName + "(" +
                   kPieceCTypes[w] + " *p) { " + strC + " }\n";
        strBodyR += "  " + strName + "(" + place.strName + ");\n";
        strBodyC += "  " + strName + "(&" + place.strName + ");\n";
    }

    std::mt19937 random;
    bool bSmall;
    int nOrdinary;
    std::vector<Place> places;
    std::vector<std::string> names;
    std::string strDeclR, strDeclC, strFunR, strFunC, strBodyR, strBodyC, strPrints;
};

} // namespace loop_programs

StudentPart GenerateReferenceLoopPart(uint32_t nSeed, bool bSmall, int nOrdinary) {
    return loop_programs::CLoopWriter(nSeed, bSmall, nOrdinary).Build();
}
