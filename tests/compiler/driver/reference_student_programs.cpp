// Pieces of programs as students write them, for the families rfStudentGuards and rfStudentPlaces: an
// insertion sort and a linear search guarded by "j >= 0 && a[j] > key", calls and changes on the right of &&
// and
// ||, a ring buffer filled through a reference parameter bound to the element its index names,
// an array's element used straight as another's index, and inline bodies with initialised locals
// of several widths. Unlike the rest of the generator, the order of evaluation is what these
// pieces try: C's order decides every value, so the right side of && and || may call a function
// that writes a global, and an index may go unmasked where the program keeps it in range (the
// default bounds check stops the robot when it is not). Every value stays small, so no result
// needs a cut to the robot's widths.
#include "tests/compiler/driver/reference_programs.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

enum eWidth { wByte = 0, wShort = 1, wLong = 2 };
const char* const kRobot[] = {"byte", "short", "long"};
const char* const kC[] = {"int8_t", "int16_t", "int32_t"};

std::string Str(int n) {
    return std::to_string(n);
}

class CStudentWriter {
  public:
    CStudentWriter(uint32_t nSeed, bool bRcxIn, unsigned nFeaturesIn)
        : random(nSeed), bRcx(bRcxIn), nFeatures(nFeaturesIn) {}

    StudentPart Build() {
        // Each piece of the families asked for now and then, and at least one.
        using Piece = void (CStudentWriter::*)();
        std::vector<Piece> pieces;
        if (nFeatures & rfStudentGuards)
            pieces.insert(pieces.end(), {&CStudentWriter::Sort, &CStudentWriter::Search,
                                         &CStudentWriter::GuardedCalls, &CStudentWriter::GuardedIndexes});
        if (nFeatures & rfStudentPlaces)
            pieces.insert(pieces.end(), {&CStudentWriter::RingBuffer, &CStudentWriter::ElementIndexes,
                                         &CStudentWriter::InlineLocals});
        std::vector<Piece> chosen;
        for (Piece p : pieces)
            if (Chance(40))
                chosen.push_back(p);
        if (chosen.empty())
            chosen.push_back(pieces[static_cast<size_t>(Pick(static_cast<int>(pieces.size())))]);
        // More than three leave the RCX without memory for the rest of the program (two beside
        // the places of rfBindingThroughInlines).
        const size_t nMost = (nFeatures & rfBindingThroughInlines) ? 2 : 3;
        if (bRcx && chosen.size() > nMost)
            chosen.resize(nMost);
        Global(wShort, "si"); // the loops' counter
        for (Piece p : chosen)
            (this->*p)();
        StudentPart part;
        part.strRobot = strDeclR + strFunR + "void student()\n{\n" + strBodyR + "}\n";
        part.strC = strDeclC + strFunC + "static void student(void)\n{\n" + strBodyC + "}\n";
        part.strPrints = strPrints;
        part.names = names;
        part.names.push_back("student");
        return part;
    }

  private:
    int Pick(int n) { return n <= 1 ? 0 : static_cast<int>(random() % static_cast<uint32_t>(n)); }
    bool Chance(int nPercent) { return Pick(100) < nPercent; }
    int Between(int nLow, int nHigh) { return nLow + Pick(nHigh - nLow + 1); }
    int Width() { return Pick(3); }

    // A global and the C lines that print it (every element of an array, flat, as the robot
    // side names them).
    void Global(int nWidth, const std::string& strName, int nCount = 0, const std::vector<int>& values = {},
                int nSecond = 0) {
        std::string strBounds = nCount ? "[" + Str(nCount) + "]" : "";
        if (nSecond)
            strBounds += "[" + Str(nSecond) + "]";
        std::string strInit;
        if (!values.empty()) {
            strInit = " = ";
            if (nCount)
                strInit += "{";
            for (size_t i = 0; i < values.size(); ++i)
                strInit += (i ? ", " : "") + Str(values[i]);
            if (nCount)
                strInit += "}";
        }
        strDeclR += std::string(kRobot[nWidth]) + " " + strName + strBounds + strInit + ";\n";
        strDeclC += std::string("static ") + kC[nWidth] + " " + strName + strBounds + strInit + ";\n";
        names.push_back(strName);
        const int nAll = std::max(nCount, 1) * std::max(nSecond, 1);
        for (int i = 0; i < nAll; ++i) {
            std::string strShown = strName, strRead = strName;
            if (nCount) {
                strShown += "[" + Str(i) + "]";
                strRead +=
                    nSecond ? "[" + Str(i / nSecond) + "][" + Str(i % nSecond) + "]" : "[" + Str(i) + "]";
            }
            Print(strShown, strRead);
        }
    }
    void Print(const std::string& strShown, const std::string& strRead) {
        strPrints += "  printf(\"" + strShown + " = %ld\\n\", (long)" + strRead + ");\n";
    }
    // A statement of student(), in both spellings.
    void Body(const std::string& r, const std::string& c) {
        strBodyR += "  " + r + "\n";
        strBodyC += "  " + c + "\n";
    }
    void Body(const std::string& s) { Body(s, s); }
    // A helper's text, in both spellings.
    void Fun(const std::string& r, const std::string& c) {
        strFunR += r;
        strFunC += c;
    }
    void Fun(const std::string& s) { Fun(s, s); }
    // Inline or ordinary: the RCX has eight subroutines, of which the rest of the program may take
    // four and student() one.
    bool Inline() {
        if (Chance(50) || (bRcx && nOrdinary >= 3))
            return true;
        ++nOrdinary;
        return false;
    }
    std::string Head(bool bInline, const std::string& strReturnR, const std::string& strReturnC,
                     const std::string& strName, const std::string& strParametersR,
                     const std::string& strParametersC, std::string& c) {
        names.push_back(strName);
        c = "static " + std::string(bInline ? "inline " : "") + strReturnC + " " + strName + "(" +
            (strParametersC.empty() ? "void" : strParametersC) + ")\n";
        return (bInline ? "inline " : "") + strReturnR + " " + strName + "(" + strParametersR + ")\n";
    }
    std::vector<int> Values(int nCount, int nLow, int nHigh) {
        std::vector<int> values;
        for (int i = 0; i < nCount; ++i)
            values.push_back(Between(nLow, nHigh));
        return values;
    }
    // A comparison of a variable with a constant that holds or not as the values fall.
    std::string Comparison(const std::string& strLeft, int nRight) {
        static const char* const kOps[] = {"<", "<=", ">", ">=", "==", "!="};
        const std::string s = strLeft + " " + kOps[Pick(6)] + " " + Str(nRight);
        return Chance(20) ? "!(" + s + ")" : s;
    }

    void Sort();
    void Search();
    void GuardedCalls();
    void GuardedIndexes();
    void RingBuffer();
    void ElementIndexes();
    void InlineLocals();

    std::mt19937 random;
    bool bRcx;
    unsigned nFeatures;
    int nOrdinary = 0;
    std::string strDeclR, strDeclC, strFunR, strFunC, strBodyR, strBodyC, strPrints;
    std::vector<std::string> names;
};

// The textbook insertion sort: the guard keeps j in range for the element beside it.
void CStudentWriter::Sort() {
    const int n = Between(3, 6), w = Width();
    Global(w, "sv", n, Values(n, -40, 40));
    static const char* const kGuards[] = {"j >= 0", "0 <= j", "j > -1", "!(j < 0)"};
    const std::string strGuard = kGuards[Pick(4)];
    const std::string strOrder = Chance(50) ? ">" : (Chance(50) ? ">=" : "<");
    const std::string strLoop =
        "  for (i = 1; i < " + Str(n) + "; i++)\n  {\n    key = sv[i];\n    j = i - 1;\n    while (" +
        strGuard + " && sv[j] " + strOrder +
        " key)\n    {\n      sv[j + 1] = sv[j];\n      j--;\n    }\n    sv[j + 1] = key;\n  }\n";
    std::string c;
    const std::string r = Head(Inline(), "void", "void", "sortv", "", "", c);
    Fun(r + "{\n  short i;\n  short j;\n  " + kRobot[w] + " key;\n" + strLoop + "}\n",
        c + "{\n  int16_t i;\n  int16_t j;\n  " + kC[w] + " key;\n" + strLoop + "}\n");
    Body("sortv();");
}

// A linear search that runs off the end when the value is not there.
void CStudentWriter::Search() {
    const int n = Between(3, 6), w = Width();
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(i * 7 - 10 + Pick(5));
    std::shuffle(values.begin(), values.end(), random);
    Global(w, "sw", n, values);
    Global(wShort, "fr0");
    Global(wShort, "fr1");
    const std::string strN = Str(n), strLast = Str(n - 1);
    const std::string kGuards[] = {"i < " + strN, "i <= " + strLast, strN + " > i", "i != " + strN};
    const std::string strGuard = kGuards[Pick(4)];
    std::string c;
    const std::string r = Head(Inline(), "short", "int16_t", "findv", std::string(kRobot[w]) + " t",
                               std::string(kC[w]) + " t", c);
    const std::string strBody =
        "{\n  short i = 0;\n  while (" + strGuard + " && sw[i] != t)\n    i++;\n  return i;\n}\n";
    Fun(r + strBody, c + strBody);
    Body("fr0 = findv(" + Str(values[static_cast<size_t>(Pick(n))]) + ");");
    Body("fr1 = findv(" + Str(Chance(50) ? 100 : -100) + ");");
}

// Calls on the right of && and || run only when the left side lets them: the count tells.
void CStudentWriter::GuardedCalls() {
    Global(wShort, "calls");
    Global(wShort, "sx", 0, {Between(-3, 3)});
    std::string c;
    const std::string r = Head(Inline(), "short", "int16_t", "bump", "short v", "int16_t v", c);
    const std::string strBody =
        Chance(50) ? "{\n  calls++;\n  return v;\n}\n" : "{\n  calls = calls + 1;\n  return v;\n}\n";
    Fun(r + strBody, c + strBody);
    const int nCount = Between(2, 4);
    for (int k = 0; k < nCount; ++k) {
        const std::string strResult = "rc" + Str(k);
        Global(wShort, strResult);
        const std::string strLeft = Comparison("sx", Between(-3, 3));
        std::string strRight = Comparison("bump(" + Str(Between(-3, 3)) + ")", Between(-3, 3));
        if (Chance(25))
            strRight =
                "(" + strRight + (Chance(50) ? " && " : " || ") + Comparison("sx", Between(-3, 3)) + ")";
        const std::string strOp = Chance(50) ? " && " : " || ";
        // Now and then the call on the left, and the plain comparison on the right.
        const std::string strCondition =
            Chance(20) ? strRight + strOp + strLeft : "(" + strLeft + ")" + strOp + strRight;
        if (Chance(50))
            Body("if (" + strCondition + ") " + strResult + " = 1; else " + strResult + " = 2;");
        else
            Body(strResult + " = " + strCondition + ";");
    }
}

// An element or a quotient read only where the guard keeps its index or divisor in range.
void CStudentWriter::GuardedIndexes() {
    const int n = Between(3, 5), w = Width();
    Global(w, "gv", n, Values(n, -5, 5));
    Global(wShort, "gd", 0, {Pick(4)});
    Global(wShort, "gt", 0, {Between(0, 40)});
    Global(wShort, "gcount");
    const int nCount = Between(2, 4);
    for (int k = 0; k < nCount; ++k) {
        const std::string strResult = "rg" + Str(k);
        Global(wShort, strResult);
        const std::string strJ = "gj" + Str(k);
        std::string strCondition;
        const std::string strN = Str(n);
        switch (Pick(5)) {
        case 0: // j from -1: the lower bound guards
            Global(wShort, strJ, 0, {Between(-1, n - 1)});
            strCondition = (Chance(50) ? strJ + " >= 0 && " : "0 <= " + strJ + " && ") +
                           Comparison("gv[" + strJ + "]", Between(-3, 3));
            break;
        case 1: // j up to n: the upper bound guards
            Global(wShort, strJ, 0, {Between(0, n)});
            strCondition = (Chance(50) ? strJ + " < " + strN : strJ + " <= " + Str(n - 1)) + " && " +
                           Comparison("gv[" + strJ + "]", Between(-3, 3));
            break;
        case 2: // the same with ||
            Global(wShort, strJ, 0, {Between(-1, n - 1)});
            strCondition = strJ + " < 0 || " + Comparison("gv[" + strJ + "]", Between(-3, 3));
            break;
        case 3:
            Global(wShort, strJ, 0, {Between(-1, n)});
            strCondition = strJ + " >= 0 && " + strJ + " < " + strN + " && " +
                           Comparison("gv[" + strJ + "]", Between(-3, 3));
            break;
        default: // a divisor that may be zero
            strCondition = Chance(50) ? "gd != 0 && gt / gd > " + Str(Between(0, 10))
                                      : "gd == 0 || gt % gd == " + Str(Pick(3));
            break;
        }
        if (Chance(50))
            Body("if (" + strCondition + ") " + strResult + " = 1; else " + strResult + " = 2;");
        else
            Body(strResult + " = " + strCondition + ";");
    }
    // A loop that counts the elements above zero, its index running past both ends.
    Body("for (si = -1; si <= " + Str(n) + "; si++)");
    Body("  if (si >= 0 && si < " + Str(n) + " && gv[si] > 0) gcount++;");
}

// A ring buffer filled through a reference parameter bound to the element its index names, while
// the body, a function it calls or another reference argument moves the index on: the reference
// is the element the index named at the call.
void CStudentWriter::RingBuffer() {
    const int w = Width();
    Global(w, "rb", 4);
    Global(wShort, "head", 0, {Pick(4)});
    const std::string strStep = Chance(50) ? "head = (head + 1) % 4;" : "head = (head + 1) & 3;";
    const std::string strStore = Chance(50) ? "slot = v;" : "slot += v;";
    const std::string strStoreC = strStore == "slot = v;" ? "(*slot) = v;" : "(*slot) += v;";
    const std::string strT = kRobot[w], strTC = kC[w];
    std::string c, r;
    const int nShape = Pick(3);
    if (nShape == 1) {
        // The callee moves the index.
        r = Head(Inline(), "void", "void", "advance", "", "", c);
        Fun(r + "{\n  " + strStep + "\n}\n", c + "{\n  " + strStep + "\n}\n");
    }
    const std::string strMove = nShape == 1 ? "advance();" : strStep;
    if (nShape == 2) {
        // Another reference argument is the index.
        r = Head(Inline(), "void", "void", "take", strT + " &slot, short &m", strTC + " *slot, int16_t *m",
                 c);
        const bool bMask = Chance(50);
        const std::string strStepR = bMask ? "m = (m + 1) & 3;" : "m = (m + 1) % 4;";
        const std::string strStepC = bMask ? "(*m) = ((*m) + 1) & 3;" : "(*m) = ((*m) + 1) % 4;";
        const std::string strTake = Chance(50) ? "slot += 10;" : "slot = 5;";
        const std::string strTakeC = strTake == "slot = 5;" ? "(*slot) = 5;" : "(*slot) += 10;";
        Fun(r + "{\n  " + strStepR + "\n  " + strTake + "\n}\n",
            c + "{\n  " + strStepC + "\n  " + strTakeC + "\n}\n");
    } else {
        r = Head(Inline(), "void", "void", "push", strT + " &slot, " + strT + " v",
                 strTC + " *slot, " + strTC + " v", c);
        Fun(r + "{\n  " + strMove + "\n  " + strStore + "\n}\n",
            c + "{\n  " + strMove + "\n  " + strStoreC + "\n}\n");
    }
    const std::string strTimes = Str(Between(1, 6));
    const std::string strValue = "si * 10 + " + Str(Between(1, 9));
    Body("for (si = 0; si < " + strTimes + "; si++)");
    if (nShape == 2)
        Body("  take(rb[head], head);", "  take(&rb[head], &head);");
    else
        Body("  push(rb[head], " + strValue + ");", "  push(&rb[head], (" + strTC + ")(" + strValue + "));");
}

// An element of one array used straight as another's index, the bounds check on: each index
// array holds values in range and nothing writes it out of range.
void CStudentWriter::ElementIndexes() {
    std::vector<int> perm = {0, 1, 2, 3};
    std::shuffle(perm.begin(), perm.end(), random);
    // A short destination on the RCX, whose variable memory a long one can fill beside the rest.
    const int w = bRcx ? int(wShort) : Width();
    const int wl = Chance(50) ? int(wLong) : Width();
    Global(Chance(25) ? wByte : wShort, "perm", 4, perm);
    Global(w, "dst", 4);
    Global(wl, "la", 4, Values(4, -9, 9));
    Global(wShort, "mm", 4, {}, 2);
    // The RCX's struct takes a short where the others take a long, for the same reason.
    const std::string strY = bRcx ? "short" : "long", strYC = bRcx ? "int16_t" : "int32_t";
    strDeclR += "typedef struct\n{\n  short x;\n  " + strY + " y;\n  byte k;\n} TPoint;\nTPoint pts[4];\n";
    strDeclC += "typedef struct\n{\n  int16_t x;\n  " + strYC +
                " y;\n  int8_t k;\n} TPoint;\nstatic TPoint pts[4];\n";
    names.insert(names.end(), {"TPoint", "pts"});
    for (int i = 0; i < 4; ++i)
        for (const char* pszMember : {"x", "y", "k"})
            Print("pts[" + Str(i) + "]." + pszMember, "pts[" + Str(i) + "]." + pszMember);
    Global(wLong, "re0");
    Global(wShort, "re1");
    Global(wShort, "gi", 0, {Pick(4)});
    Body("for (si = 0; si < 4; si++)");
    Body("{");
    const std::string kStatements[] = {
        "dst[perm[si]] = si * 3 + 1;",
        "re0 = re0 + la[perm[si]];",
        "mm[perm[si]][1] = si + 1;",
        "pts[perm[si]].x = si + 2;",
        "pts[si].k = perm[3 - si];",
        "la[perm[perm[si]]] += 1;",
        "dst[perm[si]] += 2;",
        "re1 += mm[perm[si]][1];",
        "pts[perm[si]].y = la[perm[si]];",
        "re1 = re1 + dst[pts[si].k & 3];",
        "re1 += pts[perm[si]].x;",
        "mm[si][0] = perm[si] + la[perm[3 - si]];",
    };
    const int nCount = Between(3, 7);
    for (int k = 0; k < nCount; ++k)
        Body("  " + kStatements[Pick(12)]);
    Body("}");
    Body("re1 = re1 + dst[perm[gi]];");
    if (Chance(50))
        Body("re0 = re0 + la[perm[gi]] + mm[perm[gi]][1];");
}

// Inline bodies (and ordinary ones) with initialised locals of several widths, given a short
// beside a long element at a computed index.
void CStudentWriter::InlineLocals() {
    Global(wLong, "ll", 4, Values(4, -20, 20));
    Global(wShort, "sb", 0, {Between(-30, 30)});
    Global(wShort, "gk", 0, {Pick(4)});
    const int nFunctions = Between(1, 2);
    for (int f = 0; f < nFunctions; ++f) {
        const std::string strName = "mix" + Str(f);
        std::string strLocalsR, strLocalsC, strSum = "q";
        const int nLocals = Between(1, 3);
        for (int k = 0; k < nLocals; ++k) {
            const int w = Pick(3);
            const std::string strLocal = std::string("v") + Str(k);
            const std::string strInit = Chance(30) ? "q + " + Str(Pick(5)) : Str(Between(-5, 5));
            const std::string strValue = w == wByte && strInit[0] == 'q' ? Str(Pick(5)) : strInit;
            strLocalsR += std::string("  ") + kRobot[w] + " " + strLocal + " = " + strValue + ";\n";
            strLocalsC += std::string("  ") + kC[w] + " " + strLocal + " = " + strValue + ";\n";
            if (Chance(70))
                strSum += " + " + strLocal;
        }
        std::string c;
        const std::string r = Head(Inline(), "short", "int16_t", strName, "short q", "int16_t q", c);
        Fun(r + "{\n" + strLocalsR + "  return " + strSum + ";\n}\n",
            c + "{\n" + strLocalsC + "  return " + strSum + ";\n}\n");
        const std::string strResult = "ri" + Str(f);
        Global(wShort, strResult);
        static const char* const kArguments[] = {"sb + ll[gk]", "ll[gk] + sb", "sb", "ll[gk]",
                                                 "sb - ll[3 - gk]"};
        const std::string strArgument = kArguments[Pick(5)];
        Body(strResult + " = " + strName + "(" + strArgument + ");",
             strResult + " = " + strName + "((int16_t)(" + strArgument + "));");
        if (Chance(40))
            Body(strResult + " += " + strName + "(" + strName + "(1) + gk);");
    }
}

} // namespace

StudentPart GenerateStudentPart(uint32_t nSeed, bool bRcx, unsigned nFeatures) {
    return CStudentWriter(nSeed, bRcx, nFeatures).Build();
}
