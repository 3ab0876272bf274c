// Places bound through enclosing inline calls, for the family rfBindingThroughInlines and the table
// of every kind of binding: a function (inline or ordinary) takes a place (a variable, an element
// at a constant, a variable or an element's index, a member, a member of an element, an element
// of a two-dimensional array) by value or by reference, while its body, a function it calls or
// another reference argument changes that place or its index, and the place's index (or the
// place itself) reaches the call through one, two or three enclosing inline functions' reference
// parameters. C's reading decides every value: a by-value parameter holds the value of the call,
// a reference the place its index named at the call.
#include "tests/compiler/driver/reference_binding_programs.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// A namespace of its own: the unity build joins this file with the other generators.
namespace binding_programs {

struct PlaceShape {
    const char* pszKey;    // what the call's argument is made of and the enclosing calls pass on
    const char* pszBefore; // the place around its key: before and after it
    const char* pszAfter;
    const char* pszChanged; // what the body, the callee or the other argument changes
    bool bIndex;            // that is an index, kept in 0..3
};
const PlaceShape kPlaces[] = {
    {"bdn", "", "", "bdn", false},
    {"bda[1]", "", "", "bda[1]", false},
    {"bdi", "bda[", "]", "bdi", true},
    {"bds.x", "", "", "bds.x", false},
    {"bdi", "bdsa[", "].x", "bdi", true},
    {"bdi", "bda[bdix[", "]]", "bdi", true},
    {"bdi", "bdmm[", "][1]", "bdi", true},
    // The element passed on whole, changed itself or through its index.
    {"bda[bdi]", "", "", "bda[bdi]", false},
    {"bda[bdi]", "", "", "bdi", true},
    {"bdsa[bdi].x", "", "", "bdi", true},
    {"bda[bdix[bdi]]", "", "", "bdix[bdi]", true},
    {"bdmm[bdi][1]", "", "", "bdi", true},
};

// Whether the place's array is one of eight words (the two-dimensional one, the structs).
bool TakesEightWords(const PlaceShape& place) {
    const std::string strText = std::string(place.pszKey) + place.pszBefore;
    return strText.find("bdmm") != std::string::npos || strText.find("bdsa") != std::string::npos;
}

// The change of the key, named as the text has it (a global, or a reference parameter in C as *p).
std::string Change(const std::string& strKey, bool bIndex) {
    return bIndex ? strKey + " = (" + strKey + " + 1) % 4;" : strKey + " += 100;";
}

class CBindingWriter : CPieceText {
  public:
    explicit CBindingWriter(const BindingShape& shapeIn) : shape(shapeIn) {}

    StudentPart Build(const std::vector<int>& values, int nCalls) {
        const PlaceShape& place = kPlaces[shape.nPlace];
        Declarations(values);
        const bool bReference = shape.nParameter == bpReference || shape.nParameter == bpOrdinaryReference;
        const bool bInline = shape.nParameter == bpValue || shape.nParameter == bpReference;
        const bool bOther = shape.nChange == bcAnotherArgument;
        // The callee that changes the key.
        if (shape.nChange == bcCallee) {
            Fun(std::string(shape.bInlineCallee ? "inline " : "") + "void bdchg()\n{\n  " +
                    Change(place.pszChanged, place.bIndex) + "\n}\n",
                "static void bdchg(void)\n{\n  " + Change(place.pszChanged, place.bIndex) + "\n}\n");
            names.push_back("bdchg");
        }
        std::string strChangeR, strChangeC;
        switch (shape.nChange) {
        case bcBody:
            strChangeR = strChangeC = Change(place.pszChanged, place.bIndex);
            break;
        case bcCallee:
            strChangeR = strChangeC = "bdchg();";
            break;
        default:
            strChangeR = Change("w", place.bIndex);
            strChangeC = Change("(*w)", place.bIndex);
            break;
        }
        const std::string strV = bReference ? "(*v)" : "v";
        std::string strUseR = bReference ? "v += 1000;\n  bdr1 = v;" : "bdr1 = v;\n  bdr2 = v + 1;";
        std::string strUseC =
            bReference ? strV + " += 1000;\n  bdr1 = " + strV + ";" : "bdr1 = v;\n  bdr2 = v + 1;";
        const std::string strOtherR = bOther ? ", short &w" : "", strOtherC = bOther ? ", int16_t *w" : "";
        Fun(std::string(bInline ? "inline " : "") + "void bdp(short " + (bReference ? "&" : "") + "v" +
                strOtherR + ")\n{\n  " + strChangeR + "\n  " + strUseR + "\n}\n",
            std::string("static void bdp(int16_t ") + (bReference ? "*" : "") + "v" + strOtherC + ")\n{\n  " +
                strChangeC + "\n  " + strUseC + "\n}\n");
        names.push_back("bdp");
        // The call, with the key as the caller names it: the global itself, or the enclosing
        // inline function's reference parameter k; the other argument, when it is not the key,
        // reaches the call through a second one, c.
        const bool bNested = shape.nDepth > 0;
        const bool bSecond = bOther && std::string(place.pszChanged) != place.pszKey;
        const std::string strKeyR = bNested ? "k" : place.pszKey;
        const std::string strKeyC = bNested ? "(*k)" : place.pszKey;
        const std::string strChangedR = !bSecond ? strKeyR : bNested ? "c" : place.pszChanged;
        const std::string strChangedC = !bSecond ? strKeyC : bNested ? "(*c)" : place.pszChanged;
        const std::string strPlaceR = place.pszBefore + strKeyR + place.pszAfter;
        const std::string strPlaceC = place.pszBefore + strKeyC + place.pszAfter;
        std::string strOuterR = "bdp(" + strPlaceR + (bOther ? ", " + strChangedR : "") + ");";
        std::string strOuterC =
            "bdp(" + (bReference ? "&" + strPlaceC : strPlaceC) + (bOther ? ", &" + strChangedC : "") + ");";
        for (int nLevel = 1; nLevel <= shape.nDepth; ++nLevel) {
            const std::string strName = "bdo" + std::to_string(nLevel);
            Fun("inline void " + strName + "(short &k" + (bSecond ? ", short &c" : "") + ")\n{\n  " +
                    strOuterR + "\n}\n",
                "static void " + strName + "(int16_t *k" + (bSecond ? ", int16_t *c" : "") + ")\n{\n  " +
                    strOuterC + "\n}\n");
            names.push_back(strName);
            if (nLevel < shape.nDepth) {
                strOuterR = strName + (bSecond ? "(k, c);" : "(k);");
                strOuterC = strOuterR;
            } else {
                strOuterR = strName + "(" + place.pszKey +
                            (bSecond ? std::string(", ") + place.pszChanged : "") + ");";
                strOuterC = strName + "(&" + place.pszKey +
                            (bSecond ? std::string(", &") + place.pszChanged : "") + ");";
            }
        }
        for (int n = 0; n < nCalls; ++n)
            Body(strOuterR, strOuterC);
        return Finish("binding", true);
    }

  private:
    // The globals the place is made of and the two results, and the C lines that print them.
    void Declarations(const std::vector<int>& values) {
        auto value = [&](size_t n) { return std::to_string(n < values.size() ? values[n] : int(n) * 10); };
        const std::string strKey = kPlaces[shape.nPlace].pszKey;
        const std::string strPlace =
            std::string(kPlaces[shape.nPlace].pszBefore) + kPlaces[shape.nPlace].pszAfter;
        auto uses = [&](const std::string& strName) {
            return strKey.find(strName) != std::string::npos || strPlace.find(strName) != std::string::npos;
        };
        Global("bdr1", 0, "");
        Global("bdr2", 0, "");
        if (uses("bdn"))
            Global("bdn", 0, value(0));
        if (uses("bdi"))
            Global("bdi", 0, std::to_string(values.size() > 1 ? values[1] & 3 : 1));
        if (uses("bda"))
            Global("bda", 4, value(2) + ", " + value(3) + ", " + value(4) + ", " + value(5));
        if (uses("bdix"))
            Global("bdix", 4, "1, 2, 3, 0");
        if (uses("bdmm")) {
            strDeclR += "short bdmm[4][2];\n";
            strDeclC += "static int16_t bdmm[4][2];\n";
            names.push_back("bdmm");
            for (int n = 0; n < 8; ++n)
                Print("bdmm[" + std::to_string(n) + "]",
                      "bdmm[" + std::to_string(n / 2) + "][" + std::to_string(n % 2) + "]");
            for (int n = 0; n < 4; ++n)
                Body("bdmm[" + std::to_string(n) + "][1] = " + std::to_string(n * 2 + 1) + ";");
        }
        if (uses("bds")) {
            strDeclR += "typedef struct\n{\n  short x;\n  short y;\n} TBind;\n";
            strDeclC += "typedef struct\n{\n  int16_t x;\n  int16_t y;\n} TBind;\n";
            names.push_back("TBind");
            // A member of a struct or of an element of an array of structs.
            const bool bArray = uses("bdsa");
            const std::string strName = bArray ? "bdsa" : "bds";
            strDeclR += "TBind " + strName + (bArray ? "[4]" : "") + ";\n";
            strDeclC += "static TBind " + strName + (bArray ? "[4]" : "") + ";\n";
            names.push_back(strName);
            for (int n = 0; n < (bArray ? 4 : 1); ++n) {
                const std::string strElement = bArray ? strName + "[" + std::to_string(n) + "]" : strName;
                for (const char* pszMember : {".x", ".y"})
                    Print(strElement + pszMember, strElement + pszMember);
                Body(strElement + ".x = " + (bArray ? std::to_string(n + 1) : value(6)) + ";");
            }
        }
    }
    // A short global (an array of nCount) with its initial values, printed element by element.
    void Global(const std::string& strName, int nCount, const std::string& strValues) {
        const std::string strBounds = nCount ? "[" + std::to_string(nCount) + "]" : "";
        const std::string strInit = strValues.empty() ? ""
                                    : nCount          ? " = {" + strValues + "}"
                                                      : " = " + strValues;
        strDeclR += "short " + strName + strBounds + strInit + ";\n";
        strDeclC += "static int16_t " + strName + strBounds + strInit + ";\n";
        names.push_back(strName);
        for (int n = 0; n < std::max(nCount, 1); ++n) {
            const std::string strElement = nCount ? strName + "[" + std::to_string(n) + "]" : strName;
            Print(strElement, strElement);
        }
    }

    BindingShape shape;
};

} // namespace binding_programs

int BindingPlaceCount() {
    return static_cast<int>(sizeof binding_programs::kPlaces / sizeof binding_programs::kPlaces[0]);
}

StudentPart GenerateBindingShape(const BindingShape& shape) {
    return binding_programs::CBindingWriter(shape).Build({}, 2);
}

StudentPart GenerateBindingPart(uint32_t nSeed, bool bRcx) {
    std::mt19937 random(nSeed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    BindingShape shape;
    // The RCX's eight subroutines go to the rest of the program: its shapes are inline.
    shape.nParameter = bRcx ? pick(2) : pick(bpCount);
    shape.bInlineCallee = bRcx || pick(2) == 0;
    // The RCX's variable memory is the rest of the program's: its places take few words.
    do
        shape.nPlace = pick(BindingPlaceCount());
    while (bRcx && binding_programs::TakesEightWords(binding_programs::kPlaces[shape.nPlace]));
    shape.nChange = pick(bcCount);
    // Mostly through enclosing inline calls, which the rest of the generator never makes.
    shape.nDepth = pick(4) == 0 ? 0 : 1 + pick(3);
    std::vector<int> values;
    for (int n = 0; n < 7; ++n)
        values.push_back(pick(61) - 30);
    return binding_programs::CBindingWriter(shape).Build(values, 1 + pick(3));
}
