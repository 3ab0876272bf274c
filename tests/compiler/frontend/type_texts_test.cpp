/*
 * Pins down the exact texts that types, variables, procedures and enum members produce for
 * display, including blanks at the end and empty results. The tests build symbols directly,
 * without source text, and compare the strings they return. Address and source names come from a
 * fake name provider that the fixture installs before a test and removes afterwards. The level at
 * which a symbol is made also counts, so the calls to Push() are part of what is tested.
 */
#include "compiler/frontend/type_texts.h"
#include "tests/compiler/frontend/symbols_fixture.h"

namespace {

// The code generator's operand names, as a recorder: "name(data,source,value)".
class CFakeOperandNames : public IOperandNames {
  public:
    // The arguments are echoed unchanged, so an expected text shows exactly which data type,
    // source type and value the tested code passed.
    std::string FormatOperandName(int nDataType, int nSourceType, int32_t nValue) override {
        return "name(" + std::to_string(nDataType) + "," + std::to_string(nSourceType) + "," +
               std::to_string(nValue) + ")";
    }
    // One source type has a name and the rest give an empty string, which lets a test cover both
    // the named and the nameless case.
    std::string FormatSourceTypeEnumName(int nSourceType) override {
        return nSourceType == 5 ? "motorPower" : std::string();
    }
};

class TypeTextsTest : public SymbolsFixture {
  protected:
    void SetUp() override {
        SymbolsFixture::SetUp();
        // The tested code keeps a pointer to the member names, so it must be registered anew for
        // each test's fixture object.
        SetOperandNames(&names);
    }
    void TearDown() override {
        // Unregistered while names still exists; otherwise the pointer would outlive the fixture
        // and dangle in the next test.
        SetOperandNames(nullptr);
        SymbolsFixture::TearDown();
    }
    CFakeOperandNames names;
};

// The descriptor columns are typedef, base type, data type and indirection. For btNumeric the data
// type picks the word, and the unknown value 9 gives "bad", as does the unknown base type 12. A
// typedef symbol supplies its own name instead of the base type's word. Indirection 1 adds " *", 2
// adds " &", and the unknown value 7 adds nothing. A small constant has an empty text.
TEST_F(TypeTextsTest, DescriptorTexts) {
    CEnumTypedefSymbol* pEnum = new CEnumTypedefSymbol("tColor", CSourcePosition(0, 1), nullptr);
    struct Row {
        CTypeDescriptor type;
        const char* pszText;
    } rows[] = {
        {{nullptr, btVoid, 1, 0}, "void"},        {{nullptr, btNumeric, 0, 0}, "byte"},
        {{nullptr, btNumeric, 1, 0}, "short"},    {{nullptr, btNumeric, 2, 0}, "long"},
        {{nullptr, btNumeric, 3, 0}, "float"},    {{nullptr, btNumeric, 4, 0}, "string"},
        {{nullptr, btNumeric, 9, 0}, "bad"},      {{nullptr, btBool, 0, 0}, "bool"},
        {{nullptr, btSmallConstant, 1, 0}, ""},   {{nullptr, btWord, 1, 0}, "word"},
        {{nullptr, btBad, 1, 0}, "bad"},          {{nullptr, btBaseTypedef, 1, 0}, "base typedef"},
        {{nullptr, btString, 4, 0}, "string"},    {{nullptr, btStruct, 1, 0}, "typedef struct"},
        {{nullptr, btTypedef, 1, 0}, "typedef"},  {{nullptr, 12, 1, 0}, "bad"},
        {{nullptr, btNumeric, 1, 1}, "short *"},  {{nullptr, btNumeric, 1, 2}, "short &"},
        {{pEnum, btBaseTypedef, 0, 0}, "tColor"}, {{pEnum, btBaseTypedef, 0, 1}, "tColor *"},
        {{nullptr, btNumeric, 1, 7}, "short"},
    };
    // The failure output adds base and data type, since several rows expect the same text.
    for (const Row& row : rows)
        EXPECT_EQ(GetTypeDescriptorText(row.type), row.pszText)
            << row.type.nBaseType << "/" << row.type.nDataType;
}

TEST_F(TypeTextsTest, DescriptorEqualityAndResolvedBaseType) {
    CEnumTypedefSymbol* pFirst = new CEnumTypedefSymbol("tFirst", CSourcePosition(0, 1), nullptr);
    CEnumTypedefSymbol* pSecond = new CEnumTypedefSymbol("tSecond", CSourcePosition(0, 1), nullptr);
    // Two ways to be equal show here. Different typedefs match when base type and data type agree,
    // and the same typedef matches even when both of those differ. Indirection plays no part: 0
    // equals 1 in this line and 2 in the next.
    EXPECT_TRUE(CTypeDescriptor(pFirst, 6, 1, 0) == CTypeDescriptor(pSecond, 6, 1, 1));
    EXPECT_TRUE(CTypeDescriptor(pFirst, 6, 1, 0) == CTypeDescriptor(pFirst, 1, 3, 2));
    // Neither way applies: the typedefs differ, and so do the data types, 1 against 0.
    EXPECT_FALSE(CTypeDescriptor(pFirst, 6, 1, 0) == CTypeDescriptor(pSecond, 6, 0, 0));
    EXPECT_TRUE(g_typeInt == CTypeDescriptor(nullptr, 1, 1, 1));
    EXPECT_TRUE(g_typeInt != g_typeLong);
    // typedef short tA; typedef tA tB;
    CDeclarationType decl = MakeDeclarationOfType(g_typeInt);
    auto* pA = new CTypedefAliasSymbol("tA", decl, CSourcePosition(0, 2), nullptr);
    // The declaration is reused for the second alias and now names tA as its type, so tB reaches
    // short through two steps.
    decl.type = CTypeDescriptor(pA, btTypedef, 1, 0);
    auto* pB = new CTypedefAliasSymbol("tB", decl, CSourcePosition(0, 3), nullptr);
    // Resolution follows tB to tA to short and ends at btNumeric. An enum typedef is not an alias,
    // so it stays btBaseTypedef. A btTypedef without a symbol has nothing to follow and is
    // returned as it is.
    EXPECT_EQ(ResolveBaseType(CTypeDescriptor(pB, btTypedef, 1, 0)), btNumeric);
    EXPECT_EQ(ResolveBaseType(CTypeDescriptor(pFirst, btBaseTypedef, 1, 0)), btBaseTypedef);
    EXPECT_EQ(ResolveBaseType(CTypeDescriptor(nullptr, btTypedef, 1, 0)), btTypedef);
}

TEST_F(TypeTextsTest, VariableTypeAndValueTexts) {
    // One task segment, its variables based at byte 100.
    CCodeSegment task;
    // The segment needs its procedure symbol because variables defined in it take their prefix
    // from there, as in "driveTask::count".
    task.pProcedureSymbol = new CProcedureSymbol(procTask, "driveTask", MakeDeclarationOfType(g_typeVoid),
                                                 CSourcePosition(0, 1), nullptr, &task);
    // Offsets given to SetMemoryLocation are added to this base in the value texts: offset 7 shows
    // as 107.
    task.SetSegmentValue(100);
    // From here on Variable() makes local symbols. At the global level their type texts would
    // start with "static ", and the pointer and reference checks below would fail.
    Push(); // a local block
    CDeclarationType decl = MakeDeclarationOfType(g_typeNumericByte);
    decl.bUnsigned = true;
    CStructMemberSymbol* pByte =
        new CStructMemberSymbol("count", decl, CSourcePosition(0, 3), &task, nullptr);
    pByte->SetMemoryLocation(1, 7, 1);
    // The type text ends with a blank so that a name can follow it directly.
    EXPECT_EQ(pByte->GetTypeText(), "unsigned byte ");
    EXPECT_EQ(pByte->GetValueText(), " = &name(0,52,107)");
    EXPECT_EQ(pByte->GetText(), "driveTask::count");

    CStructMemberSymbol* pWord = Variable("w", g_typeInt);
    pWord->pDefiningBlock = &task;
    // Offset 6 on base 100 is byte 106. A short is addressed in words, so the text shows 106 / 2 =
    // 53, whereas the byte variable above keeps its byte address of 107.
    pWord->SetMemoryLocation(1, 6, 2);
    EXPECT_EQ(pWord->GetValueText(), " = &name(1,43,53)"); // word address of byte 106

    // A pointer's type text ends in "*" with no blank after it.
    CStructMemberSymbol* pPointer = Variable("p", CTypeDescriptor(nullptr, btNumeric, dtShort, indPointer));
    EXPECT_EQ(pPointer->GetTypeText(), "short *");
    CStructMemberSymbol* pReference =
        Variable("r", CTypeDescriptor(nullptr, btNumeric, dtShort, indReference));
    // The reference mark is missing from the variable's type text but present in the text of its
    // descriptor.
    EXPECT_EQ(pReference->GetTypeText(), "short ");
    EXPECT_EQ(GetTypeDescriptorText(pReference->GetTypeDescriptor()), "short &");

    CDeclarationType constFloat = MakeDeclarationOfType(g_typeFloat);
    constFloat.bConst = true;
    CStructMemberSymbol* pHalf =
        new CStructMemberSymbol("half", constFloat, CSourcePosition(0, 4), nullptr, nullptr);
    // A float constant carries its value in opValue, and a constant shows that value where other
    // variables show an address.
    pHalf->opValue.SetFloatConstant(1.5f, nullptr);
    EXPECT_EQ(pHalf->GetTypeText(), "const float ");
    EXPECT_EQ(pHalf->GetValueText(), " = 1.5");

    CDeclarationType constShort = MakeDeclarationOfType(g_typeInt);
    constShort.bConst = true;
    // Both flags are set to fix the order of the words: "deprecated" comes before "const".
    constShort.bDeprecated = true;
    CStructMemberSymbol* pLimit =
        new CStructMemberSymbol("limit", constShort, CSourcePosition(0, 4), nullptr, nullptr);
    pLimit->SetConstantValue(-12);
    EXPECT_EQ(pLimit->GetTypeText(), "deprecated const short ");
    EXPECT_EQ(pLimit->GetValueText(), " = -12");

    CDeclarationType intrinsic = MakeDeclarationOfType(g_typeInt);
    // An intrinsic variable shows the name of its source type after " : " and no address.
    intrinsic.bIntrinsicVariable = true;
    intrinsic.nOperandSourceType = 5;
    CStructMemberSymbol* pPower =
        new CStructMemberSymbol("power", intrinsic, CSourcePosition(0, 4), nullptr, nullptr);
    EXPECT_EQ(pPower->GetValueText(), " : motorPower");
    // The fake has no name for 9. The whole text is then empty, with no " : " left standing alone.
    intrinsic.nOperandSourceType = 9;
    EXPECT_EQ((new CStructMemberSymbol("other", intrinsic, CSourcePosition(0, 4), nullptr, nullptr))
                  ->GetValueText(),
              "");
    // A struct type, a string without a known place, a bool, an array of constants.
    CStructTypedefSymbol* pStruct = new CStructTypedefSymbol("tPoint", CSourcePosition(0, 1), nullptr);
    EXPECT_EQ(Variable("pt", CTypeDescriptor(pStruct, btStruct, 1, 0))->GetValueText(), "");
    // No memory location was set, so the value part is 0.
    EXPECT_EQ(Variable("s", g_typeString)->GetValueText(), " = &name(4,63,0)");
}

// The same helper is used before and after Push(), so the level at the time of creation is what
// decides on "static ". A global's name also has no prefix.
TEST_F(TypeTextsTest, GlobalsAreStatic) {
    CStructMemberSymbol* pGlobal = Variable("gSpeed", g_typeInt);
    EXPECT_EQ(pGlobal->GetTypeText(), "static short ");
    EXPECT_EQ(pGlobal->GetText(), "gSpeed");
    Push();
    EXPECT_EQ(Variable("local", g_typeLong)->GetTypeText(), "long ");
}

TEST_F(TypeTextsTest, ProcedureTexts) {
    CDeclarationType returns = MakeDeclarationOfType(g_typeVoid);
    auto* pProc = new CProcedureSymbol(procSubroutine, "f", returns, CSourcePosition(0, 2), nullptr, nullptr);
    // Opens a level for the parameters made next.
    Push();
    MakeParameterSymbol(pProc, "p", MakeDeclarationOfType(g_typeInt), CSourcePosition(0, 2), nullptr);
    // The signature is built from the parameters known at the time of the call, so the same symbol
    // gives a longer text once the second parameter is added.
    EXPECT_EQ(pProc->GetSignatureText(), "f(short p)");
    CDeclarationType arrayParameter = MakeDeclarationOfType(g_typeLong);
    // Bounds are printed only where they are set: the plain parameter p shows no brackets, and the
    // counts 4 and 2 show as [4][2].
    arrayParameter.bounds.dims[0].nElementCount = 4;
    arrayParameter.bounds.dims[1].nElementCount = 2;
    MakeParameterSymbol(pProc, "table", arrayParameter, CSourcePosition(0, 2), nullptr);
    EXPECT_EQ(pProc->GetSignatureText(), "f(short p, long table[4][2])");
    std::string strText;
    // Puts the return type's text in front of the signature, with the single blank coming from the
    // end of the type text.
    pProc->FormatTypeAndName(strText);
    EXPECT_EQ(strText, "void f(short p, long table[4][2])");
    EXPECT_EQ(pProc->GetValueText(), "");

    auto* pInline = new CProcedureSymbol(procInline, "g", MakeDeclarationOfType(g_typeInt),
                                         CSourcePosition(0, 2), nullptr, nullptr);
    CDeclarationType compileConst = MakeDeclarationOfType(g_typeInt);
    // Both flags are set, yet the text has the one word "compileConst" and no separate "const".
    compileConst.bConst = compileConst.bCompileConst = true;
    CVariableSymbol* pConstParameter =
        MakeParameterSymbol(pInline, "n", compileConst, CSourcePosition(0, 2), nullptr);
    EXPECT_EQ(pInline->GetTypeText(), "inline short ");
    EXPECT_EQ(pConstParameter->GetTypeText(), "compileConst short ");
    EXPECT_EQ(pConstParameter->GetText(), "g::n");
    // A constant parameter has no value of its own to show, so the text is empty, unlike that of
    // the constants tested above.
    EXPECT_EQ(pConstParameter->GetValueText(), "");

    auto* pTask = new CProcedureSymbol(procTask, "main", returns, CSourcePosition(0, 2), nullptr, nullptr);
    // For a task the word "task" replaces the return type; "void" does not appear.
    EXPECT_EQ(pTask->GetTypeText(), "task ");
    EXPECT_EQ(pTask->GetSignatureText(), "main()");
    CProcedureSymbol* pBuiltIn = DefineIntrinsicProcedure(TheCompilation().pGlobalSymbolTable, "nSysTime",
                                                          procIntrinsic, 0, g_typeLong);
    // ASSERT_NE and not EXPECT_NE, because the next line uses the pointer.
    ASSERT_NE(pBuiltIn, nullptr);
    EXPECT_EQ(pBuiltIn->GetTypeText(), "intrinsic long ");
}

TEST_F(TypeTextsTest, EnumMemberTexts) {
    auto* pEnum = new CEnumTypedefSymbol("tColor", CSourcePosition(0, 1), nullptr);
    auto* pRed = new CEnumMemberSymbol("red", pEnum, 5, CSourcePosition(0, 1));
    // A member without an enum: its name stands without a prefix. Its type text is that of a
    // constant short.
    auto* pLoose = new CEnumMemberSymbol("kLimit", nullptr, 300, CSourcePosition(0, 1));
    EXPECT_EQ(pRed->GetText(), "tColor::red");
    EXPECT_EQ(pRed->GetValueText(), " = 5");
    EXPECT_EQ(pLoose->GetText(), "kLimit");
    EXPECT_EQ(pLoose->GetTypeText(), "const short ");
    EXPECT_EQ(pEnum->GetValueText(), "");
    // Building all these symbols must not have reported anything.
    EXPECT_EQ(MessageText(), "");
}

} // namespace
