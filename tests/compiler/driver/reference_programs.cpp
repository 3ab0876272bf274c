// The generator builds robot text and C text side by side, node by node: each expression carries
// both spellings and the width the robot computes it in, so the C side can cut every result to
// that width. Loops count down (or up) a counter of their own that nothing else writes, so every
// program ends; array indexes are masked into range; divisors are constants or masked to 1..16.
#include "tests/compiler/driver/reference_programs.h"
#include "tests/compiler/driver/reference_binding_programs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <utility>

namespace {

enum eType { tByte = 0, tShort = 1, tLong = 2, tUByte = 3 };

const char* const kRobotType[] = {"byte", "short", "long", "unsigned byte"};
const char* const kCType[] = {"int8_t", "int16_t", "int32_t", "uint8_t"};

bool IsByte(int nType) {
    return nType == tByte || nType == tUByte;
}
// The width the robot computes an operation in: long when a long takes part, else short.
int Computed(int nType) {
    return nType == tLong ? tLong : tShort;
}
int Wider(int nA, int nB) {
    return nA == tLong || nB == tLong ? tLong : tShort;
}

struct Variable {
    Variable(std::string strNameIn, int nTypeIn, bool bWritableIn = true, std::string strCIn = {})
        : strName(std::move(strNameIn)), nType(nTypeIn), bWritable(bWritableIn), strC(std::move(strCIn)) {}
    std::string strName;
    int nType;
    bool bWritable;
    std::string strC; // the C spelling where it is not the name: a reference parameter's (*p0)
};

const std::string& CName(const Variable& v) {
    return v.strC.empty() ? v.strName : v.strC;
}

struct Expr {
    std::string r, c; // robot and C spellings
    int nType = tShort;
    // A value the compiler knows: it folds at 32 bits with another constant, and a zero drops
    // out of a sum or makes a product a constant.
    bool bConstant = false;
    int32_t nValue = 0; // when constant
};

// Whether the two values compare as the relation says.
bool Holds(const std::string& op, int32_t a, int32_t b) {
    if (op == "<")
        return a < b;
    if (op == "<=")
        return a <= b;
    if (op == ">")
        return a > b;
    if (op == ">=")
        return a >= b;
    return op == "==" ? a == b : a != b;
}

struct Array {
    std::string strName;
    int nType;
    int nSize; // a power of two
};

struct Member {
    std::string strName;
    int nType;
    int nSize = 0; // the element count of an array member, 0 for a plain one
};

struct Function {
    std::string strName;
    int nReturn; // -1 void
    std::vector<int> parameters;
    std::vector<bool> references; // which parameters are passed by reference
    bool bInline;
    size_t nExpanded = 0; // the text its body stands for, inline calls expanded
};

// The most text one task or function may stand for, inline calls expanded: a segment's code grows
// with it, and well inside this a jump reaches across any loop or branch of it. A call that would
// go past it is left out, so a program within the bound is as the seed makes it.
constexpr size_t kSegmentBudget = 20000;

class CGenerator {
  public:
    CGenerator(uint32_t nSeed, bool bRcxIn, unsigned nFeaturesIn)
        : random(nSeed), bRcx(bRcxIn), nSeedOfProgram(nSeed), nFeatures(nFeaturesIn) {}

    ReferenceProgram Build(const std::string& strEntry);

  private:
    int Pick(int n) { return n <= 1 ? 0 : static_cast<int>(random() % static_cast<uint32_t>(n)); }
    bool Chance(int nPercent) { return Pick(100) < nPercent; }
    bool Has(unsigned nFeature) const { return (nFeatures & nFeature) != 0; }
    // A later piece asked for: on the RCX beside the student pieces, which leave little variable
    // memory, one of them at a time, as the seed chooses among those asked for.
    bool HasPiece(unsigned nFeature) const {
        if (!Has(nFeature) || !bRcx || !Has(rfStudentPrograms))
            return Has(nFeature);
        std::vector<unsigned> asked;
        for (unsigned nPiece : {rfReferenceLoops, rfDivisors, rfBindingThroughInlines, rfGuardedDivisions})
            if (Has(nPiece))
                asked.push_back(nPiece);
        return asked[nSeedOfProgram % asked.size()] == nFeature;
    }
    int RandomType() {
        const int n = Pick(10);
        const int nType = n < 2 ? tByte : (n < 7 || !bLongs ? tShort : tLong);
        return nType == tByte && Has(rfUnsignedBytes) && Chance(50) ? int(tUByte) : nType;
    }
    // The robot's name of a type: its own, or now and then a typedef of it.
    std::string RobotType(int nType) {
        if (!Has(rfTypedefs) || !Chance(35))
            return kRobotType[nType];
        static const char* const kNames[4][2] = {{"TB", "TB2"}, {"TS", "TS2"}, {"TL", "TL2"}, {"TU", "TU2"}};
        return kNames[nType][Pick(2)];
    }

    // Both spellings of a line, indented.
    void Line(const std::string& r, const std::string& c) {
        const std::string indent(static_cast<size_t>(2 * nIndent), ' ');
        strRobot += indent + r + "\n";
        strC += indent + c + "\n";
    }
    void Both(const std::string& s) { Line(s, s); }

    Expr Constant(int nType);
    Expr UnsignedConstant();
    Expr Cast(int nDepth);
    Expr Parameter(int& nType);
    void OptimiserShape(int nLevel, bool bInLoop);
    void StructAssignment();
    std::pair<std::string, std::string> StructInstance();
    Expr Leaf(bool bAllowSideEffect);
    // A leaf that is no constant: two constants fold at 32 bits, whatever the robot's widths.
    Expr NonConstant() {
        Expr e = Leaf(false);
        while (e.bConstant)
            e = Leaf(false);
        return e;
    }
    Expr Reference(bool bForWrite, int& nType);
    Expr MemberOf(const Member& m);
    Expr OfType(int nType, bool bForWrite);
    Expr ByteToCompare(int nType);
    Expr Index(int nSize);
    Expr Value(int nDepth);
    Expr Condition(int nDepth);
    Expr Call(int nDepth);
    Expr Cut(const std::string& r, const std::string& c, int nType);
    void Fit(Expr& a, Expr& b);

    void Statement(int nLevel, bool bInLoop);
    void Statements(int nCount, int nLevel, bool bInLoop);
    void Block(int nLevel, bool bInLoop);
    void Assignment();
    void Switch(int nLevel, bool bInLoop);
    void WideSwitch(int nLevel, bool bInLoop);
    void DeclareLocals(int nCount);
    void DefineFunction(int nIndex);
    void AddLaterPieces(size_t nMainRobot, size_t nMainC, StudentPart& student);

    std::mt19937 random;
    bool bRcx;
    bool bLongs = true;
    uint32_t nSeedOfProgram;
    int nArgumentDepth = 0;    // inside the arguments of a call
    bool bShortTarget = false; // the value goes straight into a short variable
    int nLongTargetDepth = -1; // the depth of a value that goes straight into a long variable
    unsigned nFeatures;
    int nIndexDepth = 0; // inside an index
    int nParameters = 0; // the function's parameters: the first of the locals
    std::string strRobot, strC;
    int nIndent = 0;

    std::vector<Variable> globals;
    std::vector<Array> arrays;
    std::vector<Member> members; // of the struct s0
    std::vector<Function> functions;
    // In scope now: locals and parameters; counters of the loops (c0, c1, ...).
    std::vector<Variable> locals;
    int nCounters = 0;
    int nLoopDepth = 0;
    // Inside a function used as a value: no global is written there.
    bool bPure = false;
    int nCallable = 0; // functions below this index may be called
    bool bSideEffectTaken = false;
    int nLocalNames = 0;
    // The segment being written: where its text starts, and the text its inline calls add.
    size_t nSegmentStart = 0;
    size_t nExpandedCalls = 0;
    size_t SegmentSize() const { return strRobot.size() - nSegmentStart + nExpandedCalls; }
    // Whether a call of f keeps the segment within its bound; an inline call is counted in.
    bool TakeCall(const Function& f) {
        if (!f.bInline)
            return true;
        if (SegmentSize() + f.nExpanded > kSegmentBudget)
            return false;
        nExpandedCalls += f.nExpanded;
        return true;
    }
    void StartSegment() {
        nSegmentStart = strRobot.size();
        nExpandedCalls = 0;
    }
};

// Whether the name stands in the text as a whole word (not as the start of a longer one).
bool Mentions(const std::string& strText, const std::string& strName) {
    for (size_t n = strText.find(strName); n != std::string::npos; n = strText.find(strName, n + 1)) {
        const size_t nEnd = n + strName.size();
        const bool bStart =
            n == 0 || !(std::isalnum(static_cast<unsigned char>(strText[n - 1])) || strText[n - 1] == '.');
        const bool bEnd = nEnd >= strText.size() || !std::isalnum(static_cast<unsigned char>(strText[nEnd]));
        if (bStart && bEnd)
            return true;
    }
    return false;
}

Expr CGenerator::Cut(const std::string& r, const std::string& c, int nType) {
    Expr e;
    e.r = r;
    e.c = std::string("((") + kCType[nType] + ")(" + c + "))";
    e.nType = nType;
    return e;
}

// A byte operand cuts a constant on the other side to 8 bits (with a warning), where C widens
// the byte instead: such a constant is made small.
void CGenerator::Fit(Expr& a, Expr& b) {
    auto wide = [](const Expr& e, bool bUnsigned) {
        if (!e.bConstant)
            return false;
        const long v = std::strtol(e.r.c_str() + (e.r[0] == '(' ? 1 : 0), nullptr, 10);
        return bUnsigned ? v < 0 || v > 255 : v < -128 || v > 127;
    };
    if (a.nType == tByte && wide(b, false))
        b = Constant(tByte);
    if (b.nType == tByte && wide(a, false))
        a = Constant(tByte);
    if (a.nType == tUByte && wide(b, true))
        b = UnsignedConstant();
    if (b.nType == tUByte && wide(a, true))
        a = UnsignedConstant();
}

// A constant an unsigned byte holds.
Expr CGenerator::UnsignedConstant() {
    static const int32_t kValues[] = {0, 1, 2, 3, 5, 7, 10, 100, 127, 128, 200, 255};
    const int32_t v = kValues[Pick(sizeof kValues / sizeof kValues[0])];
    const std::string s = std::to_string(v);
    return {s, s, tShort, true, v};
}

Expr CGenerator::Constant(int nType) {
    if (nType == tUByte)
        return UnsignedConstant();
    static const int32_t kSmall[] = {0, 1, 2, 3, 5, 7, 10, 100, 127, -1, -2, -7, -128};
    static const int32_t kShort[] = {255, 256, 1000, 4096, 30000, 32767, -32768, -300, -1000, 12345};
    static const int32_t kLong[] = {40000, 65535, 65536, 100000, -100000, 2147483647, -2147483647, 1234567};
    int32_t v = 0;
    const int n = Pick(10);
    if (nType == tLong && n < 4)
        v = kLong[Pick(sizeof kLong / sizeof kLong[0])];
    else if (nType != tByte && n < 7)
        v = kShort[Pick(sizeof kShort / sizeof kShort[0])];
    else
        v = kSmall[Pick(sizeof kSmall / sizeof kSmall[0])];
    Expr e;
    e.bConstant = true;
    e.nValue = v;
    e.nType = v >= -32768 && v <= 32767 ? tShort : tLong;
    const std::string s = std::to_string(v);
    e.r = v < 0 ? "(" + s + ")" : s;
    // A C constant below -2147483647 would not be an int; none is generated.
    e.c = e.r;
    return e;
}

// An index always inside 0..nSize-1: a constant, or a short value masked.
Expr CGenerator::Index(int nSize) {
    if (Chance(35)) {
        const int n = Pick(nSize);
        const std::string s = std::to_string(n);
        return {s, s, tShort, true, n};
    }
    if (Has(rfComputedIndexes) && nIndexDepth == 0 && Chance(40)) {
        // Any value that is read: a long, a member or an element (whose own index is simpler).
        ++nIndexDepth;
        int nType = 0;
        const Expr v = Reference(false, nType);
        --nIndexDepth;
        const std::string strMask = std::to_string(nSize - 1);
        if (Chance(50)) {
            return {"(" + v.r + " & " + strMask + ")", "(" + v.c + " & " + strMask + ")", tShort, false};
        }
        const std::string strAdd = std::to_string(1 + Pick(5));
        return {"((" + v.r + " + " + strAdd + ") & " + strMask + ")",
                "((" + std::string(kCType[Computed(nType)]) + ")(" + v.c + " + " + strAdd + ") & " + strMask +
                    ")",
                tShort, false};
    }
    // A short variable (a local, a global or a counter) and now and then a little arithmetic.
    std::vector<Variable> candidates;
    for (size_t i = 1; i < globals.size(); ++i) // not h0
        if (globals[i].nType != tLong)
            candidates.push_back(globals[i]);
    for (const Variable& v : locals)
        if (v.nType != tLong)
            candidates.push_back(v);
    for (int i = 0; i < nCounters; ++i)
        candidates.push_back({"c" + std::to_string(i), tShort, false});
    const Variable& v = candidates[static_cast<size_t>(Pick(static_cast<int>(candidates.size())))];
    const std::string strMask = std::to_string(nSize - 1);
    if (Chance(50))
        return {"(" + v.strName + " & " + strMask + ")", "(" + CName(v) + " & " + strMask + ")", tShort,
                false};
    const std::string strAdd = std::to_string(1 + Pick(5));
    const std::string r = "((" + v.strName + " + " + strAdd + ") & " + strMask + ")";
    const std::string c = "((int16_t)(" + CName(v) + " + " + strAdd + ") & " + strMask + ")";
    return {r, c, tShort, false};
}

// A variable, array element or struct member to read or write.
Expr CGenerator::Reference(bool bForWrite, int& nType) {
    for (;;) {
        const int n = Pick(10);
        if (n < 4 && !(bForWrite && bPure)) {
            // h0 is changed inside expressions only, and read nowhere else.
            const Variable& v = globals[static_cast<size_t>(1 + Pick(static_cast<int>(globals.size()) - 1))];
            nType = v.nType;
            return {v.strName, v.strName, v.nType, false};
        }
        if (n < 7 && !locals.empty()) {
            const Variable& v = locals[static_cast<size_t>(Pick(static_cast<int>(locals.size())))];
            if (bForWrite && !v.bWritable)
                continue;
            nType = v.nType;
            return {v.strName, CName(v), v.nType, false};
        }
        if (bForWrite && bPure)
            continue;
        if (n < 9) {
            const Array& a = arrays[static_cast<size_t>(Pick(static_cast<int>(arrays.size())))];
            const Expr i = Index(a.nSize);
            nType = a.nType;
            return {a.strName + "[" + i.r + "]", a.strName + "[" + i.c + "]", a.nType, false};
        }
        const Member& m = members[static_cast<size_t>(Pick(static_cast<int>(members.size())))];
        nType = m.nType;
        if (!Has(rfStructs))
            return {"s0." + m.strName, "s0." + m.strName, m.nType, false};
        return MemberOf(m);
    }
}

// The member of s0 or of an element of sa (at an index of its own when it is an array).
Expr CGenerator::MemberOf(const Member& m) {
    const auto instance = StructInstance();
    std::string r = instance.first + "." + m.strName, c = instance.second + "." + m.strName;
    if (m.nSize > 0) {
        const Expr i = Index(m.nSize);
        r += "[" + i.r + "]";
        c += "[" + i.c + "]";
    }
    return {r, c, m.nType, false};
}

// A variable, element or member of the type, whatever spelling of the type declared it: to write
// (what a reference parameter is given) or to read (in a function that writes nothing too).
Expr CGenerator::OfType(int nType, bool bForWrite) {
    for (int k = 0; k < 30; ++k) {
        int n = 0;
        Expr e = Reference(bForWrite, n);
        if (n == nType)
            return e;
    }
    for (const Array& a : arrays)
        if (a.nType == nType) {
            const Expr i = Index(a.nSize);
            return {a.strName + "[" + i.r + "]", a.strName + "[" + i.c + "]", nType, false};
        }
    return {"h0", "h0", tShort, false}; // every type has an array: not reached
}

// A byte to compare as it stands: a member of an element half the time, as the byte beside it in
// its cell is what a test must leave out.
Expr CGenerator::ByteToCompare(int nType) {
    std::vector<const Member*> candidates;
    for (const Member& m : members)
        if (m.nType == nType)
            candidates.push_back(&m);
    if (Has(rfStructs) && !candidates.empty() && Chance(50))
        return MemberOf(*candidates[static_cast<size_t>(Pick(static_cast<int>(candidates.size())))]);
    return OfType(nType, false);
}

Expr CGenerator::Leaf(bool bAllowSideEffect) {
    const int n = Pick(20);
    if (n < 5)
        return Constant(RandomType());
    if (n < 7 && nCounters > 0) {
        const std::string s = "c" + std::to_string(Pick(nCounters));
        return {s, s, tShort, false};
    }
    if (n == 7 && bAllowSideEffect && !bSideEffectTaken && !bPure) {
        // The one change inside an expression: h0, prefix or (as a value) postfix.
        bSideEffectTaken = true;
        static const char* const kPrefix[] = {"++h0", "--h0"};
        static const char* const kPostfix[] = {"h0++", "h0--"};
        const std::string s = Has(rfPostfixValue) && Chance(50) ? kPostfix[Pick(2)] : kPrefix[Pick(2)];
        return {"(" + s + ")", "(" + s + ")", tShort, false};
    }
    int nType = 0;
    Expr e = Reference(false, nType);
    e.nType = nType;
    return e;
}

Expr CGenerator::Call(int nDepth) {
    // Functions that give a value and are below the caller.
    std::vector<int> candidates;
    for (int i = 0; i < nCallable; ++i)
        if (functions[static_cast<size_t>(i)].nReturn >= 0 &&
            (Has(rfInlineFunctions) || !functions[static_cast<size_t>(i)].bInline))
            candidates.push_back(i);
    if (candidates.empty())
        return Leaf(true);
    const Function& f = functions[static_cast<size_t>(
        candidates[static_cast<size_t>(Pick(static_cast<int>(candidates.size())))])];
    if (!TakeCall(f))
        return Leaf(true);
    std::string r = f.strName + "(", c = f.strName + "(";
    ++nArgumentDepth;
    const int nOuterLongTarget = nLongTargetDepth;
    for (size_t i = 0; i < f.parameters.size(); ++i) {
        nLongTargetDepth = f.parameters[i] == tLong ? nDepth + 1 : -1;
        const Expr a = Value(nDepth + 1);
        r += (i ? ", " : "") + a.r;
        c += (i ? ", " : "") + a.c;
    }
    nLongTargetDepth = nOuterLongTarget;
    --nArgumentDepth;
    Expr e{r + ")", c + ")", IsByte(f.nReturn) ? int(tShort) : f.nReturn, false};
    if (IsByte(f.nReturn))
        e.c = "((int16_t)" + e.c + ")";
    return e;
}

// A condition: a comparison, a logical combination or a plain value.
Expr CGenerator::Condition(int nDepth) {
    static const char* const kRelations[] = {"<", "<=", ">", ">=", "==", "!="};
    const int n = Pick(10);
    if (n < 5 || nDepth > 2) {
        if (Has(rfByteComparisons) && Chance(25)) {
            // Both bytes as they stand: a byte test, where a byte beside one may not take part.
            const int nType = Has(rfUnsignedBytes) && Chance(60) ? int(tUByte) : int(tByte);
            const Expr a = ByteToCompare(nType), b = ByteToCompare(nType);
            const std::string op = kRelations[Pick(6)];
            return {a.r + " " + op + " " + b.r, a.c + " " + op + " " + b.c, tShort, false};
        }
        Expr a = Value(nDepth + 1), b = Value(nDepth + 1);
        Fit(a, b);
        const std::string op = kRelations[Pick(6)];
        // Of two constants it is a constant, which folds at 32 bits with what it meets.
        const bool bConstant = a.bConstant && b.bConstant;
        return {a.r + " " + op + " " + b.r, a.c + " " + op + " " + b.c, tShort, bConstant,
                bConstant && Holds(op, a.nValue, b.nValue)};
    }
    if (n < 8) {
        const Expr a = Condition(nDepth + 1), b = Condition(nDepth + 1);
        const bool bAnd = Chance(50);
        Expr e{"(" + a.r + ")" + (bAnd ? " && " : " || ") + "(" + b.r + ")",
               "(" + a.c + ")" + (bAnd ? " && " : " || ") + "(" + b.c + ")", tShort,
               a.bConstant && b.bConstant};
        if (e.bConstant)
            e.nValue = bAnd ? (a.nValue && b.nValue) : (a.nValue || b.nValue);
        // A constant true on the left makes an "or" the constant 1 whatever follows it.
        if (!bAnd && a.bConstant && a.nValue) {
            e.bConstant = true;
            e.nValue = 1;
        }
        return e;
    }
    if (n < 9) {
        const Expr a = Condition(nDepth + 1);
        return {"!(" + a.r + ")", "!(" + a.c + ")", tShort, a.bConstant, !a.nValue};
    }
    const Expr a = Value(nDepth + 1);
    return a;
}

Expr CGenerator::Value(int nDepth) {
    if (nDepth >= 3)
        return Leaf(true);
    const int n = Pick(24);
    if (n < 6)
        return Leaf(true);
    if (Has(rfCasts) && n < 13 && Chance(15))
        return Cast(nDepth);
    if (n < 13) {
        // Arithmetic and bitwise operators; never two constants (their folding runs at 32 bits).
        static const char* const kOps[] = {"+", "-", "*", "&", "|", "^", "+", "-"};
        Expr a = Value(nDepth + 1), b = Value(nDepth + 1);
        Fit(a, b);
        if (!Has(rfWideValues)) {
            if (a.bConstant && a.nType == tLong && b.nType != tLong)
                a = Constant(tShort);
            if (b.bConstant && b.nType == tLong && a.nType != tLong)
                b = Constant(tShort);
        }
        if (a.bConstant && b.bConstant)
            b = NonConstant();
        std::string op = kOps[Pick(8)];
        auto computedElement = [](const Expr& e) {
            return e.r.find("[(") != std::string::npos && e.r.back() == ']';
        };
        if (!Has(rfElementInCommutative) && (computedElement(a) || computedElement(b))) {
            // Widened to a long, such an element is computed in its own place too.
            op = "-";
            if (a.nType == tLong)
                a = Constant(tShort);
            if (b.nType == tLong)
                b = Constant(tShort);
            while (a.bConstant && b.bConstant)
                b = Index(8); // a short value that is no element
        }
        // The compiler drops a zero from a sum (0 + x, x + 0, x - 0 are x, with x's type, or the
        // long's when the zero is a long) and makes a product with a zero the constant 0 of the
        // product's width.
        const bool bZeroA = a.bConstant && a.nValue == 0, bZeroB = b.bConstant && b.nValue == 0;
        const std::string r = "(" + a.r + " " + op + " " + b.r + ")", c = a.c + " " + op + " " + b.c;
        // A product that changes h0 or calls a function is kept.
        const auto hasEffect = [](const Expr& e) {
            for (size_t n = e.r.find('f'); n != std::string::npos; n = e.r.find('f', n + 1))
                if (n + 2 < e.r.size() && std::isdigit(static_cast<unsigned char>(e.r[n + 1])) &&
                    e.r[n + 2] == '(')
                    return true;
            return Mentions(e.r, "h0");
        };
        if (op == "*" && ((bZeroA && !hasEffect(b)) || (bZeroB && !hasEffect(a)))) {
            Expr e = Cut(r, c, Wider(a.nType, b.nType));
            e.bConstant = true;
            return e;
        }
        if ((op == "+" && bZeroA) || ((op == "+" || op == "-") && bZeroB)) {
            const Expr& x = bZeroA ? b : a;
            const Expr& zero = bZeroA ? a : b;
            Expr e = Cut(r, c, zero.nType == tLong && x.nType != tLong ? int(tLong) : x.nType);
            e.bConstant = x.bConstant;
            e.nValue = x.nValue;
            return e;
        }
        return Cut(r, c, Wider(a.nType, b.nType));
    }
    if (n < 15) {
        // Division and remainder by a positive divisor: a constant, or a value masked to 1..16.
        Expr a = Value(nDepth + 1);
        if (a.bConstant)
            a = NonConstant();
        const std::string op = Chance(50) ? "/" : "%";
        // The host's quotient is a call: gcc turns x - a / d into x + a / -d, which traps at a
        // long's lowest value over 1 (the robot, and C with wrapping, give that value).
        const auto host = [&](const std::string& x, const std::string& y) {
            return op == "/" ? "quotient(" + x + ", " + y + ")" : x + " % " + y;
        };
        if (Chance(50)) {
            static const int kDivisors[] = {1, 2, 3, 4, 7, 10, 16, 100, 1000};
            static const int kMore[] = {127, 128, 255, 13, 5, 200};
            const std::string d =
                std::to_string(Has(rfMixedDivisors) && Chance(30) ? kMore[Pick(6)] : kDivisors[Pick(9)]);
            return Cut("(" + a.r + " " + op + " " + d + ")", host(a.c, d), Computed(a.nType));
        }
        Expr b = Value(nDepth + 1);
        if (Has(rfMixedDivisors)) {
            // A divisor of any width: a long one makes the whole operation long.
            const int nType = Computed(b.nType);
            const Expr d = Cut("((" + b.r + " & 15) + 1)",
                               "(" + std::string(kCType[nType]) + ")(" + b.c + " & 15) + 1", nType);
            return Cut("(" + a.r + " " + op + " " + d.r + ")", host(a.c, d.c), Wider(a.nType, nType));
        }
        if (b.nType == tLong)
            b = NonConstant();
        if (b.nType == tLong || b.bConstant)
            b = Constant(tShort);
        const Expr d = Cut("((" + b.r + " & 15) + 1)", "(int16_t)(" + b.c + " & 15) + 1", tShort);
        return Cut("(" + a.r + " " + op + " " + d.r + ")", host(a.c, d.c), Computed(a.nType));
    }
    if (n < 17) {
        // Shifts by less than the width.
        Expr a = Value(nDepth + 1);
        if (a.bConstant)
            a = NonConstant();
        const int nType = Computed(a.nType);
        // The RCX shifts a long at its own width, and a short at the width of what takes the
        // result: straight into a short, or straight into a long variable, parameter or return
        // value (at the long's width, as C promotes it). A partner of another width, a short
        // parameter or a comparison would not take a short's shift at C's width.
        const bool bIntoLong = bRcx && nType != tLong && nDepth == nLongTargetDepth;
        if (bRcx && nType != tLong && !bIntoLong && (nArgumentDepth > 0 || nDepth > 0 || !bShortTarget))
            return a;
        const std::string op = Chance(50) ? "<<" : ">>";
        const int nFirst = Has(rfSelfAssignment) ? 0 : 1;
        const int nCount = nFirst + Pick(nType == tLong ? 31 : 15);
        const std::string k = std::to_string(nCount);
        // A shift by 0 is dropped: the operand stays, with its own type.
        return Cut("(" + a.r + " " + op + " " + k + ")", a.c + " " + op + " " + k,
                   nCount ? (bIntoLong ? int(tLong) : nType) : a.nType);
    }
    if (n < 19) {
        // A condition is a truth value, or now and then a plain value of its own width.
        const Expr a = Condition(nDepth + 1);
        // A plain value keeps its own width: the robot's "(b)" of a byte is still a byte.
        Expr e = Cut("(" + a.r + ")", a.c, a.nType);
        e.bConstant = a.bConstant;
        e.nValue = a.nValue;
        return e;
    }
    if (n < 20) {
        // Unary minus and complement of a short or long value, and of a byte of either
        // signedness: negated it is a short, as C widens it (-(-128) is 128), and so is an
        // unsigned byte's complement; a signed byte's complement stays within the byte.
        Expr a = Value(nDepth + 1);
        if ((IsByte(a.nType) && !Has(rfByteNegation)) || a.bConstant)
            return a;
        const std::string op = Chance(50) ? "-" : "~";
        const int nType =
            IsByte(a.nType) ? (op == "-" || a.nType == tUByte ? int(tShort) : int(tByte)) : a.nType;
        // The host's minus is a call: gcc turns -(a / b) into a / -b, which traps at the
        // long's lowest value over 1 where the robot (and C with wrapping) gives that value.
        return Cut("(" + op + a.r + ")", op == "-" ? "negate(" + a.c + ")" : op + a.c, nType);
    }
    if (n < 21) {
        const Expr c = Condition(nDepth + 1);
        Expr a = Value(nDepth + 1), b = Value(nDepth + 1);
        Fit(a, b);
        const int nType = Wider(a.nType, b.nType);
        Expr e =
            Cut("((" + c.r + ") ? " + a.r + " : " + b.r + ")", "(" + c.c + ") ? " + a.c + " : " + b.c, nType);
        // With a constant condition it is the constant it selects, when that one is constant.
        const Expr& chosen = c.nValue ? a : b;
        e.bConstant = c.bConstant && chosen.bConstant;
        e.nValue = chosen.nValue;
        return e;
    }
    return Call(nDepth);
}

// A cast of a sub-expression to a type narrower or wider than its own, or of the other signedness.
Expr CGenerator::Cast(int nDepth) {
    // The operand goes into no variable straight: the RCX's shift of a short stays as it is.
    const int nOuterLongTarget = nLongTargetDepth;
    const bool bOuterShortTarget = bShortTarget;
    nLongTargetDepth = -1;
    bShortTarget = false;
    const Expr a = Value(nDepth + 1);
    nLongTargetDepth = nOuterLongTarget;
    bShortTarget = bOuterShortTarget;
    if (a.bConstant && !Has(rfConstantCasts))
        return a;
    static const int kTypes[] = {tByte, tShort, tLong, tUByte};
    const int nType = kTypes[Pick(Has(rfUnsignedBytes) ? 4 : 3)];
    Expr e = Cut("((" + RobotType(nType) + ") " + a.r + ")", a.c, nType);
    if (a.bConstant) {
        // Still a constant, now the type's value: it folds at 32 bits with what it meets.
        e.bConstant = true;
        e.nValue = nType == tByte    ? int32_t(int8_t(a.nValue))
                   : nType == tUByte ? int32_t(uint8_t(a.nValue))
                   : nType == tShort ? int32_t(int16_t(a.nValue))
                                     : a.nValue;
        e.nType = nType == tLong ? int(tLong) : int(tShort);
    }
    return e;
}

// One of the function's parameters, to be written.
Expr CGenerator::Parameter(int& nType) {
    const Variable& v = locals[static_cast<size_t>(Pick(nParameters))];
    nType = v.nType;
    return {v.strName, CName(v), v.nType, false};
}

// A struct: the global one or an element of the array of them.
std::pair<std::string, std::string> CGenerator::StructInstance() {
    if (Chance(40))
        return {"s0", "s0"};
    const Expr i = Index(2);
    return {"sa[" + i.r + "]", "sa[" + i.c + "]"};
}

// A whole struct copied: between globals and elements, or through a local struct whose member
// changes on the way.
void CGenerator::StructAssignment() {
    bSideEffectTaken = true;
    if (Chance(60)) {
        const auto a = StructInstance(), b = StructInstance();
        Line(a.first + " = " + b.first + ";", a.second + " = " + b.second + ";");
        return;
    }
    Both("{");
    ++nIndent;
    const std::string strName = "r" + std::to_string(nLocalNames++);
    Both("TRecord " + strName + ";");
    const auto source = StructInstance();
    Line(strName + " = " + source.first + ";", strName + " = " + source.second + ";");
    const Member& m = members[static_cast<size_t>(Pick(static_cast<int>(members.size())))];
    std::string strMember = strName + "." + m.strName;
    if (m.nSize > 0)
        strMember += "[" + std::to_string(Pick(m.nSize)) + "]";
    bSideEffectTaken = false;
    const Expr e = Value(1);
    static const char* const kOps[] = {"=", "+=", "-=", "^=", "|="};
    const std::string op = kOps[Pick(5)];
    Line(strMember + " " + op + " " + e.r + ";", strMember + " " + op + " " + e.c + ";");
    const auto target = StructInstance();
    Line(target.first + " = " + strName + ";", target.second + " = " + strName + ";");
    --nIndent;
    Both("}");
}

// Statements whose code the optimiser changes: a store the next one makes dead, a branch on a
// constant, arithmetic that leaves the value as it is, a value through a local that dies, a
// conditional value straight into a variable.
void CGenerator::OptimiserShape(int nLevel, bool bInLoop) {
    int n = Pick(5);
    if (n == 1 && nLevel >= 3)
        n = 0;
    int nType = 0;
    if (n == 1) {
        const bool bTrue = Chance(50);
        Both(std::string("if (") + (bTrue ? "1" : "0") + ")");
        Block(nLevel + 1, bInLoop);
        if (Chance(50)) {
            Both("else");
            Block(nLevel + 1, bInLoop);
        }
        return;
    }
    const Expr t = Reference(true, nType);
    if (n == 0) {
        bSideEffectTaken = false;
        const Expr a = Value(2);
        Line(t.r + " = " + a.r + ";", t.c + " = " + a.c + ";");
        bSideEffectTaken = false;
        const Expr b = Value(1);
        Line(t.r + " = " + b.r + ";", t.c + " = " + b.c + ";");
        return;
    }
    if (n == 2) {
        static const char* const kSteps[] = {" += 0;", " -= 0;",  " *= 1;",  " |= 0;",  " /= 1;",
                                             " ^= 0;", " <<= 0;", " >>= 0;", " &= -1;", " %= 32767;"};
        const std::string op = kSteps[Pick(nType == tLong ? 10 : 9)];
        Line(t.r + op, t.c + op);
        return;
    }
    if (n == 3) {
        Both("{");
        ++nIndent;
        const std::string strName = "t" + std::to_string(nLocalNames++);
        bSideEffectTaken = false;
        const Expr e = Value(1);
        Line(RobotType(nType) + " " + strName + " = " + e.r + ";",
             std::string(kCType[nType]) + " " + strName + " = " + e.c + ";");
        Line(t.r + " = " + strName + ";", t.c + " = " + strName + ";");
        --nIndent;
        Both("}");
        return;
    }
    bSideEffectTaken = false;
    const Expr c = Condition(1);
    Expr a = Value(2), b = Value(2);
    Fit(a, b);
    Line(t.r + " = (" + c.r + ") ? " + a.r + " : " + b.r + ";",
         t.c + " = (" + c.c + ") ? " + a.c + " : " + b.c + ";");
}

void CGenerator::Assignment() {
    bSideEffectTaken = false;
    int nType = 0;
    Expr t =
        Has(rfWrittenParameters) && nParameters > 0 && Chance(30) ? Parameter(nType) : Reference(true, nType);
    const int n = Pick(12);
    // Into a long the robot computes the whole value at the long's width.
    for (int i = 0; i < 20 && !Has(rfWideValues) && nType == tLong && n < 8; ++i)
        t = Reference(true, nType);
    if (!Has(rfWideValues) && nType == tLong && n < 8) {
        const Expr e = Leaf(true);
        Line(t.r + " = " + e.r + ";", t.c + " = " + e.c + ";");
        return;
    }
    if (n < 5) {
        bShortTarget = nType == tShort;
        nLongTargetDepth = nType == tLong ? 0 : -1;
        Expr e = Value(0);
        // Where the value names the target, the compiler may compute it in the target's place
        // and then meet a self-assignment.
        while (!Has(rfSelfAssignment) && Mentions(e.r, t.r))
            e = Value(0);
        bShortTarget = false;
        nLongTargetDepth = -1;
        Line(t.r + " = " + e.r + ";", t.c + " = " + e.c + ";");
        return;
    }
    if (n < 8) {
        static const char* const kOps[] = {"+=", "-=", "*=", "&=", "|=", "^="};
        const std::string op = kOps[Pick(6)];
        nLongTargetDepth = nType == tLong ? 1 : -1;
        const Expr e = Value(1);
        nLongTargetDepth = -1;
        Line(t.r + " " + op + " " + e.r + ";", t.c + " " + op + " " + e.c + ";");
        return;
    }
    if (n < 9) {
        static const char* const kDivisors[] = {"1", "2", "3", "5", "16", "100"};
        const std::string op = Chance(50) ? " /= " : " %= ";
        const std::string d = kDivisors[Pick(6)];
        Line(t.r + op + d + ";", t.c + op + d + ";");
        return;
    }
    if (n < 10) {
        const std::string op = Chance(50) ? " <<= " : " >>= ";
        const std::string k = std::to_string(Pick(nType == tLong ? 31 : nType == tShort ? 15 : 7));
        Line(t.r + op + k + ";", t.c + op + k + ";");
        return;
    }
    static const char* const kSteps[] = {"++", "--"};
    const std::string s = kSteps[Pick(2)];
    if (Chance(50))
        Line(t.r + s + ";", t.c + s + ";");
    else
        Line(s + t.r + ";", s + t.c + ";");
}

void CGenerator::Switch(int nLevel, bool bInLoop) {
    bSideEffectTaken = true; // the value is read once; keep it plain
    if (Has(rfWideSwitches) && Chance(50)) {
        WideSwitch(nLevel, bInLoop);
        return;
    }
    std::string r, c;
    if (Has(rfSwitchOnComputedValue) && Chance(50)) {
        const Expr v = Value(1);
        r = "((" + v.r + ") & 7)";
        c = "(int16_t)(" + v.c + ") & 7";
    } else {
        // On a variable that was just given a value in range.
        // An element at a computed index is a computed value too.
        int nType = 0;
        Expr t = Reference(true, nType);
        while ((IsByte(nType) && Chance(70)) ||
               (!Has(rfSwitchOnComputedValue) && t.r.find('(') != std::string::npos))
            t = Reference(true, nType);
        Expr v = Value(1);
        while (!Has(rfSelfAssignment) && Mentions(v.r, t.r))
            v = Value(1);
        Line(t.r + " = " + v.r + " & 7;", t.c + " = (int16_t)(" + v.c + ") & 7;");
        r = t.r;
        c = t.c;
    }
    Line("switch (" + r + ")", "switch (" + c + ")");
    Both("{");
    std::vector<int> values = {0, 1, 2, 3, 4, 5, 6, 7};
    std::shuffle(values.begin(), values.end(), random);
    const int nCases = 1 + Pick(4);
    for (int i = 0; i < nCases; ++i) {
        Both("case " + std::to_string(values[static_cast<size_t>(i)]) + ":");
        ++nIndent;
        Statements(1 + Pick(2), nLevel + 1, bInLoop);
        if (Chance(70))
            Both("break;");
        --nIndent;
    }
    if (Chance(50)) {
        Both("default:");
        ++nIndent;
        Statements(1, nLevel + 1, bInLoop);
        --nIndent;
    }
    Both("}");
}

// A switch on a variable of any width, given one of four values from a base near the ends of the
// type's range (for a long, across a word's bounds); the cases are among those values, others
// just outside them and, on a long, values 65536 away, which differ from a value in the high word
// only.
void CGenerator::WideSwitch(int nLevel, bool bInLoop) {
    int nType = 0;
    Expr t = Reference(true, nType);
    while (!Has(rfSwitchOnComputedValue) && t.r.find('(') != std::string::npos)
        t = Reference(true, nType);
    static const int32_t kByteBases[] = {-128, -4, -2, 0, 5, 124};
    static const int32_t kUByteBases[] = {0, 100, 126, 200, 252};
    static const int32_t kShortBases[] = {-32768, -300, -2, 0, 253, 1000, 32764};
    static const int32_t kLongBases[] = {-2147483647, -100000, -65536, -32770, -2,
                                         32766,       65534,   65536,  100000, 2147483644};
    const int32_t* pBases = kShortBases;
    int nBases = sizeof kShortBases / sizeof kShortBases[0];
    int64_t nLow = -32768, nHigh = 32767;
    if (nType == tByte) {
        pBases = kByteBases;
        nBases = sizeof kByteBases / sizeof kByteBases[0];
        nLow = -128;
        nHigh = 127;
    } else if (nType == tUByte) {
        pBases = kUByteBases;
        nBases = sizeof kUByteBases / sizeof kUByteBases[0];
        nLow = 0;
        nHigh = 255;
    } else if (nType == tLong) {
        pBases = kLongBases;
        nBases = sizeof kLongBases / sizeof kLongBases[0];
        nLow = -2147483647;
        nHigh = 2147483647;
    }
    const int32_t nBase = pBases[Pick(nBases)];
    // The value: the base and a value masked to 0..3, at the base's width or the long's.
    // A byte's "& 3" would stay a byte, which cuts the base to eight bits.
    Expr v = NonConstant();
    while (IsByte(v.nType) || (!Has(rfSelfAssignment) && Mentions(v.r, t.r)))
        v = NonConstant();
    const std::string strBase = nBase < 0 ? "(" + std::to_string(nBase) + ")" : std::to_string(nBase);
    // At the robot's width: a short base and a short value add as shorts, into a long too.
    const int nSum = nBase < -32768 || nBase > 32767 ? int(tLong) : Computed(v.nType);
    Line(t.r + " = " + strBase + " + (" + v.r + " & 3);",
         t.c + " = (" + kCType[nSum] + ")(" + strBase + " + (" + v.c + " & 3));");
    std::vector<int64_t> values;
    for (int64_t d : {0, 1, 2, 3, -1, 4})
        values.push_back(nBase + d);
    if (nType == tLong)
        for (int64_t d : {65536, -65536, 65537, 131072})
            values.push_back(nBase + d);
    values.erase(
        std::remove_if(values.begin(), values.end(), [&](int64_t n) { return n < nLow || n > nHigh; }),
        values.end());
    std::shuffle(values.begin(), values.end(), random);
    Line("switch (" + t.r + ")", "switch (" + t.c + ")");
    Both("{");
    const int nCases = 1 + Pick(std::min<int>(5, static_cast<int>(values.size())));
    for (int i = 0; i < nCases; ++i) {
        const int64_t n = values[static_cast<size_t>(i)];
        Both("case " + std::to_string(n) + ":");
        ++nIndent;
        Statements(1 + Pick(2), nLevel + 1, bInLoop);
        if (Chance(70))
            Both("break;");
        --nIndent;
    }
    if (Chance(50)) {
        Both("default:");
        ++nIndent;
        Statements(1, nLevel + 1, bInLoop);
        --nIndent;
    }
    Both("}");
}

void CGenerator::Block(int nLevel, bool bInLoop) {
    Both("{");
    ++nIndent;
    Statements(1 + Pick(3), nLevel, bInLoop);
    --nIndent;
    Both("}");
}

void CGenerator::Statement(int nLevel, bool bInLoop) {
    const int n = nLevel >= 3 ? 0 : Pick(20);
    const std::string strTimes = std::to_string(1 + Pick(4));
    if (Has(rfOptimiserShapes) && n < 8 && Chance(12)) {
        OptimiserShape(nLevel, bInLoop);
        return;
    }
    if (Has(rfStructs) && Has(rfStructCopies) && !bPure && n < 8 && Chance(8)) {
        StructAssignment();
        return;
    }
    if (n >= 8 && n < 12 && nCounters < 3) {
        // A loop with a counter of its own.
        const std::string c = "c" + std::to_string(nCounters);
        ++nCounters;
        ++nLoopDepth;
        if (n == 8) {
            Both("for (" + c + " = 0; " + c + " < " + strTimes + "; " + c + "++)");
            Block(nLevel + 1, true);
        } else if (n == 9 || n == 10) {
            Both(c + " = " + strTimes + ";");
            const bool bDo = n == 10;
            Both(bDo ? "do" : "while (" + c + " > 0)");
            Both("{");
            ++nIndent;
            Both(c + "--;"); // first, so that a continue cannot skip it
            Statements(1 + Pick(3), nLevel + 1, true);
            --nIndent;
            Both(bDo ? "} while (" + c + " > 0);" : "}");
        } else {
            Both("for (" + c + " = " + strTimes + "; " + c + " > 0; " + c + "--)");
            Block(nLevel + 1, true);
        }
        --nLoopDepth;
        --nCounters;
        return;
    }
    if (n == 12 || n == 13) {
        bSideEffectTaken = false;
        const Expr e = Condition(0);
        Line("if (" + e.r + ")", "if (" + e.c + ")");
        Block(nLevel + 1, bInLoop);
        if (Chance(50)) {
            Both("else");
            Block(nLevel + 1, bInLoop);
        }
        return;
    }
    if (n == 14 && bInLoop) {
        bSideEffectTaken = false;
        const Expr e = Condition(1);
        Line("if (" + e.r + ")", "if (" + e.c + ")");
        ++nIndent;
        Both(Chance(50) ? "break;" : "continue;");
        --nIndent;
        return;
    }
    if (n == 15) {
        Switch(nLevel, bInLoop);
        return;
    }
    if (n == 16 && !bPure) {
        // A call as a statement: void functions write globals.
        std::vector<int> candidates;
        for (int i = 0; i < nCallable; ++i)
            if (Has(rfInlineFunctions) || !functions[static_cast<size_t>(i)].bInline)
                candidates.push_back(i);
        const Function* pFunction =
            candidates.empty()
                ? nullptr
                : &functions[static_cast<size_t>(
                      candidates[static_cast<size_t>(Pick(static_cast<int>(candidates.size())))])];
        if (pFunction && TakeCall(*pFunction)) {
            const Function& f = *pFunction;
            bSideEffectTaken = false;
            std::string r = f.strName + "(", c = f.strName + "(";
            ++nArgumentDepth;
            for (size_t i = 0; i < f.parameters.size(); ++i) {
                if (i < f.references.size() && f.references[i]) {
                    const Expr a = OfType(f.parameters[i], true);
                    r += (i ? ", " : "") + a.r;
                    c += (i ? ", " : "") + ("&" + a.c);
                    continue;
                }
                nLongTargetDepth = f.parameters[i] == tLong ? 1 : -1;
                const Expr a = Value(1);
                r += (i ? ", " : "") + a.r;
                c += (i ? ", " : "") + a.c;
            }
            nLongTargetDepth = -1;
            --nArgumentDepth;
            Line(r + ");", c + ");");
            return;
        }
    }
    if (n == 17) {
        // A block with a local of its own.
        Both("{");
        ++nIndent;
        const int nType = RandomType();
        const std::string strName = "t" + std::to_string(nLocalNames++);
        bSideEffectTaken = false;
        const Expr e = Value(1);
        Line(RobotType(nType) + " " + strName + " = " + e.r + ";",
             std::string(kCType[nType]) + " " + strName + " = " + e.c + ";");
        locals.push_back({strName, nType, true});
        Statements(1 + Pick(2), nLevel + 1, bInLoop);
        locals.pop_back();
        --nIndent;
        Both("}");
        return;
    }
    Assignment();
}

void CGenerator::Statements(int nCount, int nLevel, bool bInLoop) {
    for (int i = 0; i < nCount; ++i)
        Statement(nLevel, bInLoop);
}

void CGenerator::DeclareLocals(int nCount) {
    for (int i = 0; i < nCount; ++i) {
        const int nType = RandomType();
        const std::string strName = "l" + std::to_string(nLocalNames++);
        bSideEffectTaken = true;
        const Expr e = Value(2);
        Line(RobotType(nType) + " " + strName + " = " + e.r + ";",
             std::string(kCType[nType]) + " " + strName + " = " + e.c + ";");
        locals.push_back({strName, nType, true});
    }
    // The loop counters; nothing but their loops writes them.
    Both("short c0 = 0;");
    Both("short c1 = 0;");
    Both("short c2 = 0;");
}

void CGenerator::DefineFunction(int nIndex) {
    Function& f = functions[static_cast<size_t>(nIndex)];
    std::string r = (f.bInline ? "inline " : "") +
                    (f.nReturn < 0 ? std::string("void") : RobotType(f.nReturn)) + " " + f.strName + "(";
    std::string c = "static " + std::string(f.bInline ? "inline " : "") +
                    (f.nReturn < 0 ? "void" : kCType[f.nReturn]) + " " + f.strName + "(";
    locals.clear();
    for (size_t i = 0; i < f.parameters.size(); ++i) {
        const std::string strName = "p" + std::to_string(i);
        const int t = f.parameters[i];
        if (i < f.references.size() && f.references[i]) {
            // The caller's variable itself, which the body reads and writes.
            r += (i ? ", " : "") + RobotType(t) + " &" + strName;
            c += (i ? ", " : "") + std::string(kCType[t]) + " *" + strName;
            locals.push_back({strName, t, true, "(*" + strName + ")"});
            continue;
        }
        r += (i ? ", " : "") + RobotType(t) + " " + strName;
        c += (i ? ", " : "") + std::string(kCType[t]) + " " + strName;
        // An inline function's parameters stand for the caller's values, which a parameter that
        // is written must leave as they are.
        locals.push_back({strName, t, !f.bInline || Has(rfWrittenParameters)});
    }
    nParameters = static_cast<int>(f.parameters.size());
    Line(r + ")", c + (f.parameters.empty() ? "void)" : ")"));
    StartSegment();
    Both("{");
    ++nIndent;
    nCallable = nIndex;
    bPure = f.nReturn >= 0;
    nCounters = 0;
    DeclareLocals(1 + Pick(2)); // at least one that a function used as a value may write
    Statements(1 + Pick(4), 1, false);
    if (f.nReturn >= 0) {
        bSideEffectTaken = true;
        nLongTargetDepth = f.nReturn == tLong ? 0 : -1;
        const Expr e = Value(0);
        nLongTargetDepth = -1;
        Line("return " + e.r + ";", "return " + e.c + ";");
    }
    --nIndent;
    Both("}");
    f.nExpanded = SegmentSize();
    bPure = false;
    nParameters = 0;
    locals.clear();
}

// The later pieces follow the student's, from seeds drawn after its one, and join its text,
// prints and names; on the RCX they share the four subroutines and the variable memory that the
// rest leaves, little beside the students'.
void CGenerator::AddLaterPieces(size_t nMainRobot, size_t nMainC, StudentPart& student) {
    const bool bSmall = bRcx && Has(rfStudentPrograms);
    const int nOrdinary = bRcx ? (bSmall ? 0 : 2) : 4;
    for (const auto& [nFeature, pfnPart] :
         {std::pair{rfDivisors, &GenerateDivisorPart}, {rfReferenceLoops, &GenerateReferenceLoopPart}})
        if (HasPiece(nFeature)) {
            const StudentPart part = pfnPart(static_cast<uint32_t>(random()), bSmall, nOrdinary);
            strRobot.insert(nMainRobot + student.strRobot.size(), part.strRobot);
            strC.insert(nMainC + student.strC.size(), part.strC);
            student.strRobot += part.strRobot;
            student.strC += part.strC;
            student.strPrints += part.strPrints;
            student.names.insert(student.names.end(), part.names.begin(), part.names.end());
        }
}

ReferenceProgram CGenerator::Build(const std::string& strEntry) {
    strC = "#include <stdint.h>\n#include <stdio.h>\n"
           "static int32_t negate(int32_t v) { return -v; }\n"
           "static int32_t quotient(int32_t a, int32_t b) { return a / b; }\n";
    // Globals: h0 first (changed only inside expressions), then a few of each width.
    globals.push_back({"h0", tShort, false});
    const int nGlobals = 4 + Pick(4);
    for (int i = 0; i < nGlobals; ++i)
        globals.push_back({"g" + std::to_string(i), i == 0 ? tShort : RandomType(), true});
    arrays.push_back({"a0", tShort, 8});
    arrays.push_back({"a1", tByte, 4});
    if (bLongs)
        arrays.push_back({"a2", tLong, 4});
    if (Has(rfUnsignedBytes))
        arrays.push_back({"a3", tUByte, 4});
    members = {{"x", tShort}, {"y", bLongs ? tLong : tShort}, {"z", tByte}};
    if (Has(rfStructs)) {
        // Members of every width, an unsigned one and a byte array among them.
        members.push_back({"w", Has(rfUnsignedBytes) && Chance(50) ? int(tUByte) : int(tByte), 2});
        members.push_back({"u", Has(rfUnsignedBytes) ? int(tUByte) : int(tByte)});
        members.push_back({"v", tLong});
        std::shuffle(members.begin(), members.end(), random);
    }
    if (Has(rfTypedefs)) {
        // Names for every type, and a name for a name.
        strRobot += "typedef byte TB;\ntypedef TB TB2;\ntypedef short TS;\ntypedef TS TS2;\n"
                    "typedef long TL;\ntypedef TL TL2;\ntypedef unsigned byte TU;\ntypedef TU TU2;\n";
    }

    for (const Variable& v : globals) {
        if (Chance(40)) {
            const Expr e = Constant(v.nType);
            Line(RobotType(v.nType) + " " + v.strName + " = " + e.r + ";",
                 std::string("static ") + kCType[v.nType] + " " + v.strName + " = " + e.c + ";");
        } else {
            Line(RobotType(v.nType) + " " + v.strName + ";",
                 std::string("static ") + kCType[v.nType] + " " + v.strName + ";");
        }
    }
    for (const Array& a : arrays)
        Line(RobotType(a.nType) + " " + a.strName + "[" + std::to_string(a.nSize) + "];",
             std::string("static ") + kCType[a.nType] + " " + a.strName + "[" + std::to_string(a.nSize) +
                 "];");
    std::string strStruct = "typedef struct\n{\n";
    std::string strCStruct = "typedef struct\n{\n";
    for (const Member& m : members) {
        const std::string strBounds = m.nSize > 0 ? "[" + std::to_string(m.nSize) + "]" : "";
        strStruct += "  " + RobotType(m.nType) + " " + m.strName + strBounds + ";\n";
        strCStruct += std::string("  ") + kCType[m.nType] + " " + m.strName + strBounds + ";\n";
    }
    strRobot += strStruct + "} TRecord;\nTRecord s0;\n";
    strC += strCStruct + "} TRecord;\nstatic TRecord s0;\n";
    if (Has(rfStructs)) {
        strRobot += "TRecord sa[2];\n";
        strC += "static TRecord sa[2];\n";
    }

    const int nFunctions = Pick(5);
    for (int i = 0; i < nFunctions; ++i) {
        Function f;
        f.strName = "f" + std::to_string(i);
        if (Chance(70)) {
            const int nType = RandomType();
            // A byte of either signedness returns as a short unless byte return values are asked.
            f.nReturn = IsByte(nType) && !Has(rfByteReturns) ? int(tShort) : nType;
        } else {
            f.nReturn = -1;
        }
        f.bInline = Has(rfInlineFunctions) && Chance(30);
        const int nParameters = Pick(3);
        for (int k = 0; k < nParameters; ++k)
            f.parameters.push_back(RandomType());
        // Only a function called as a statement: one used as a value writes no variable.
        if (Has(rfReferenceParameters) && f.nReturn < 0 && Chance(60)) {
            f.references.assign(f.parameters.size(), false);
            const int nAt = Pick(static_cast<int>(f.parameters.size()) + 1);
            f.parameters.insert(f.parameters.begin() + nAt, RandomType());
            f.references.insert(f.references.begin() + nAt, true);
        }
        functions.push_back(f);
    }
    for (int i = 0; i < nFunctions; ++i)
        DefineFunction(i);

    const size_t nMainRobot = strRobot.size(), nMainC = strC.size();
    strRobot += "task main()\n";
    strC += "static void robot_main(void)\n";
    StartSegment();
    Both("{");
    ++nIndent;
    nCallable = nFunctions;
    nCounters = 0;
    DeclareLocals(Pick(3));
    Statements(4 + Pick(8), 0, false);
    if (Has(rfStudentPrograms))
        Both("student();");
    for (const auto& [nFeature, pszCall] :
         {std::pair{rfDivisors, "divisors();"}, {rfReferenceLoops, "refloops();"}})
        if (HasPiece(nFeature))
            Both(pszCall);
    if (HasPiece(rfBindingThroughInlines))
        Both("binding();");
    if (HasPiece(rfGuardedDivisions))
        Both("guards();");
    --nIndent;
    Both("}");
    locals.clear();
    // The student pieces come from a seed drawn last, so the rest stays as the seed made it.
    StudentPart student;
    if (Has(rfStudentPrograms)) {
        student = GenerateStudentPart(static_cast<uint32_t>(random()), bRcx, nFeatures);
        strRobot.insert(nMainRobot, student.strRobot);
        strC.insert(nMainC, student.strC);
    }
    AddLaterPieces(nMainRobot, nMainC, student);
    if (HasPiece(rfBindingThroughInlines)) {
        const StudentPart binding = GenerateBindingPart(static_cast<uint32_t>(random()), bRcx);
        strRobot.insert(nMainRobot + student.strRobot.size(), binding.strRobot);
        strC.insert(nMainC + student.strC.size(), binding.strC);
        student.strPrints += binding.strPrints;
        student.strRobot += binding.strRobot;
        student.strC += binding.strC;
        student.names.insert(student.names.end(), binding.names.begin(), binding.names.end());
    }
    StudentPart guards;
    if (HasPiece(rfGuardedDivisions)) {
        guards = GenerateGuardPart(static_cast<uint32_t>(random()), bRcx);
        strRobot.insert(nMainRobot + student.strRobot.size(), guards.strRobot);
        strC.insert(nMainC + student.strC.size(), guards.strC);
    }

    // The C side prints what the robot side reads back.
    strC += "void " + strEntry + "(void)\n{\n  robot_main();\n";
    for (const Variable& v : globals)
        strC += "  printf(\"" + v.strName + " = %ld\\n\", (long)" + v.strName + ");\n";
    for (const Array& a : arrays)
        for (int i = 0; i < a.nSize; ++i) {
            const std::string e = a.strName + "[" + std::to_string(i) + "]";
            strC += "  printf(\"" + e + " = %ld\\n\", (long)" + e + ");\n";
        }
    std::vector<std::string> instances = {"s0"};
    if (Has(rfStructs))
        instances.insert(instances.end(), {"sa[0]", "sa[1]"});
    for (const std::string& strInstance : instances)
        for (const Member& m : members)
            for (int i = 0; i < std::max(m.nSize, 1); ++i) {
                const std::string e =
                    strInstance + "." + m.strName + (m.nSize > 0 ? "[" + std::to_string(i) + "]" : "");
                strC += "  printf(\"" + e + " = %ld\\n\", (long)" + e + ");\n";
            }
    strC += student.strPrints + guards.strPrints + "}\n";
    std::vector<std::string> names = {"s0", "sa", "TRecord", "robot_main", "negate", "quotient"};
    names.insert(names.end(), student.names.begin(), student.names.end());
    names.insert(names.end(), guards.names.begin(), guards.names.end());
    for (const Variable& v : globals)
        names.push_back(v.strName);
    for (const Array& a : arrays)
        names.push_back(a.strName);
    for (const Function& f : functions)
        names.push_back(f.strName);
    return {strRobot, strC, names};
}

} // namespace

const char* const kPieceRobotTypes[4] = {"byte", "unsigned byte", "short", "long"};
const char* const kPieceCTypes[4] = {"int8_t", "uint8_t", "int16_t", "int32_t"};

int32_t HeldInWidth(int nWidth, int64_t v) {
    switch (nWidth) {
    case pwByte:
        return static_cast<int8_t>(v);
    case pwUByte:
        return static_cast<uint8_t>(v);
    case pwShort:
        return static_cast<int16_t>(v);
    default:
        return static_cast<int32_t>(v);
    }
}

ReferenceProgram GenerateReferenceProgram(uint32_t nSeed, bool bRcx, unsigned nFeatures,
                                          const std::string& strEntry) {
    return CGenerator(nSeed, bRcx, nFeatures).Build(strEntry);
}
