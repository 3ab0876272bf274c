#include "compiler/frontend/compiler_tables.h"
#include "tests/compiler/frontend/symbols_fixture.h"

namespace {

class SymbolsTest : public SymbolsFixture {};

// Flattens the linked reference list into file and line pairs in list order, so that one
// comparison checks order, duplicates and length together.
std::vector<std::pair<int, int>> SymbolReferences(const CSymbol* pSymbol) {
    std::vector<std::pair<int, int>> list;
    for (const CSymbolReference* p = pSymbol->GetReferences(); p; p = p->pNext)
        list.emplace_back(p->nFileIndex, p->nLine);
    return list;
}

// The references go in out of order, with {2, 30} twice and with g_posNone. The list comes back
// grouped by file with lines ascending: file 2, which holds the symbol itself, comes first, then
// files 0 and 1. The repeated position appears once, g_posNone leaves no entry, and the symbol's
// own position {2, 10} is not listed as a reference.
TEST_F(SymbolsTest, ReferencesAreOrderedAndUnique) {
    CSymbol* pSymbol = new CStructMemberSymbol("x", MakeDeclarationOfType(g_typeInt), CSourcePosition(2, 10),
                                               nullptr, nullptr);
    for (CSourcePosition pos :
         {CSourcePosition(0, 7), CSourcePosition(2, 30), CSourcePosition(1, 4), CSourcePosition(2, 3),
          CSourcePosition(0, 2), CSourcePosition(2, 30), g_posNone})
        pSymbol->AddReference(pos);
    EXPECT_EQ(SymbolReferences(pSymbol),
              (std::vector<std::pair<int, int>>{{2, 3}, {2, 30}, {0, 2}, {0, 7}, {1, 4}}));
    EXPECT_EQ(pSymbol->GetDefinitionPosition(), CSourcePosition(2, 10));
    // With posDefined cleared, the position given at construction is still the answer, so
    // GetDefinitionPosition must have something to fall back on besides that field.
    pSymbol->posDefined = g_posNone;
    EXPECT_EQ(pSymbol->GetDefinitionPosition(), CSourcePosition(2, 10));
}

// Use is derived from flags set directly here. An enum typedef has to ask its members, since
// nothing is ever marked on the typedef itself.
TEST_F(SymbolsTest, UseFlagsDecideUnreferenced) {
    auto* pEnum = new CEnumTypedefSymbol("tMode", CSourcePosition(0, 1), nullptr);
    auto* pMember = new CEnumMemberSymbol("modeA", pEnum, 0, CSourcePosition(0, 1));
    // Having a member is not a use; only a flag on that member makes the typedef count as
    // referenced.
    EXPECT_TRUE(pEnum->IsUnreferenced());
    pMember->bRead = 1;
    EXPECT_FALSE(pMember->IsUnreferenced());
    EXPECT_FALSE(pEnum->IsUnreferenced()); // a typedef is used while a member is
    CStructMemberSymbol* pVariable = Variable("v", g_typeInt);
    // Being written is enough for a variable to count as referenced, even when bRead is never set.
    pVariable->bUpdated = 1;
    EXPECT_FALSE(pVariable->IsUnreferenced());
}

// Follows one enum as its members grow from 0 and 255 to 300, and checks that the chosen data type
// reaches both the enum and the members made before the choice.
TEST_F(SymbolsTest, EnumMembersAndTheirDataType) {
    auto* pEnum = new CEnumTypedefSymbol("tColor", CSourcePosition(0, 1), nullptr);
    auto* pRed = new CEnumMemberSymbol("red", pEnum, 0, CSourcePosition(0, 1));
    auto* pBlue = new CEnumMemberSymbol("blue", pEnum, 255, CSourcePosition(0, 1));
    EXPECT_EQ(pEnum->GetMemberCount(), 2);
    EXPECT_TRUE(pRed->IsConstant());
    EXPECT_EQ(pRed->GetEnum(), pEnum);
    EXPECT_EQ(pEnum->FindMember("blue"), pBlue);
    // Member lookup is case-sensitive.
    EXPECT_EQ(pEnum->FindMember("Blue"), nullptr);
    std::string strName;
    EXPECT_TRUE(pEnum->GetValueName(255, strName));
    EXPECT_EQ(strName, "blue");
    // A value that no member has is answered with false, so callers must test the result before
    // they use the name.
    EXPECT_FALSE(pEnum->GetValueName(7, strName));
    // With false as first argument the passed type does not decide. The largest value is 255,
    // which fits a byte, so the members become dtByte although dtShort was passed.
    pEnum->ChooseDataType(false, dtShort);
    EXPECT_EQ(pEnum->GetLargestValue(), 255);
    EXPECT_EQ(pBlue->GetDataType(), dtByte);
    // The constructor adds the member to pEnum, so the pointer is not needed. 300 no longer fits a
    // byte, and the next choice gives dtShort even though dtByte is passed.
    new CEnumMemberSymbol("big", pEnum, 300, CSourcePosition(0, 1));
    pEnum->ChooseDataType(false, dtByte);
    EXPECT_EQ(pBlue->GetDataType(), dtShort);
    EXPECT_EQ(pEnum->GetDataType(), dtShort);
    // With true the passed type is taken as it is: dtLong, although 300 would fit a short.
    pEnum->ChooseDataType(true, dtLong);
    EXPECT_EQ(pRed->GetDataType(), dtLong);
    // A named constant without enum is numeric and const.
    auto* pLoose = new CEnumMemberSymbol("kMax", nullptr, 9, CSourcePosition(0, 1));
    EXPECT_EQ(pLoose->GetBaseType(), btNumeric);
    EXPECT_TRUE(pLoose->bConst);
    EXPECT_EQ(pLoose->GetConstantValue(), 9);
    EXPECT_EQ(pLoose->opValue.GetSourceType(), srcImmediate);
    EXPECT_EQ(MessageText(), "");
}

// The compilation keeps a pointer to the enum with this particular name. It has to follow the
// symbol's life: set on construction, cleared on deletion so that it does not dangle, and set
// again when a symbol made under another name is renamed to it.
TEST_F(SymbolsTest, SourceTypesEnumIsRemembered) {
    auto* pEnum = new CEnumTypedefSymbol("TOpCodeSourceTypes", CSourcePosition(0, 1), nullptr);
    EXPECT_EQ(TheCompilation().pSourceTypesEnum, pEnum);
    delete pEnum;
    EXPECT_EQ(TheCompilation().pSourceTypesEnum, nullptr);
    auto* pLater = new CEnumTypedefSymbol("typedefName0001", CSourcePosition(0, 1), nullptr);
    RenameSymbol(pLater, "TOpCodeSourceTypes");
    EXPECT_EQ(TheCompilation().pSourceTypesEnum, pLater);
}

// A constant can be set once, while the operand is still undefined. The first call turns the
// operand into an immediate 4; the second finds it defined, leaves the 4 in place and warns at the
// variable's line, 2 counted from zero and so 3 in the message.
TEST_F(SymbolsTest, ConstantValuesOnlyForUndefinedOperands) {
    CStructMemberSymbol* pFresh = Variable("a", g_typeInt, 2);
    pFresh->SetConstantValue(4);
    EXPECT_EQ(pFresh->opValue.GetSourceType(), srcImmediate);
    EXPECT_EQ(pFresh->GetConstantValue(), 4);
    pFresh->SetConstantValue(5);
    EXPECT_EQ(pFresh->GetConstantValue(), 4);
    EXPECT_EQ(MessageText(), "main.c:3: Warning: Trying to set constant value to a non-constant\n");
    // A variable that was never given a constant holds the marker, so code reading the value must
    // compare against it first.
    EXPECT_EQ(Variable("b", g_typeInt)->opValue.GetValue(), kUndefinedConstantMarker);
}

// Passing the struct as owner chains the members in the order of their construction and keeps them
// out of ordinary name lookup; they are reached through FindStructMember instead.
TEST_F(SymbolsTest, StructMembers) {
    auto* pStruct = new CStructTypedefSymbol("tPoint", CSourcePosition(0, 1), nullptr);
    auto* pX = new CStructMemberSymbol("x", MakeDeclarationOfType(g_typeInt), CSourcePosition(0, 2), nullptr,
                                       pStruct);
    auto* pY = new CStructMemberSymbol("y", MakeDeclarationOfType(g_typeInt), CSourcePosition(0, 3), nullptr,
                                       pStruct);
    EXPECT_EQ(pStruct->GetFirstMember(), pX);
    EXPECT_EQ(pX->pNextMember, pY);
    EXPECT_TRUE(pX->IsStructMember());
    EXPECT_FALSE(pX->IsStatic());
    // Members are not visible as names of their own.
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "x", false), nullptr);
    EXPECT_TRUE(pX->CheckStructElement());
    CStructMemberSymbol* pPlain = Variable("z", g_typeInt, 4);
    // CheckStructElement does more than answer: for a symbol that is no member it also reports an
    // error at that symbol's position.
    EXPECT_FALSE(pPlain->CheckStructElement());
    EXPECT_EQ(MessageText(), "main.c:5: Error: variable 'z' is not a structure element\n");
    // A variable whose type is the struct is a struct variable, which is something other than a
    // member of one.
    CStructMemberSymbol* pPoint = Variable("pt", CTypeDescriptor(pStruct, btStruct, 1, 0));
    EXPECT_TRUE(pPoint->IsStructVariable());
    EXPECT_EQ(pPoint->GetStructType(), pStruct);
    EXPECT_TRUE(pStruct->IsStruct());
    EXPECT_EQ(FindStructMember(pStruct, "y"), pY);
}

// A struct body is built under a temporary name and then given its real one. If that name belongs
// to a forward declaration, the contents move into the forward symbol, so pointers already taken
// to it stay valid and now see the full struct.
TEST_F(SymbolsTest, StructDefinitionCompletesItsForwardDeclaration) {
    auto* pForward = new CStructTypedefSymbol("tNode", CSourcePosition(0, 1), nullptr);
    auto* pDefinition = new CStructTypedefSymbol("structName0001", CSourcePosition(0, 4), nullptr);
    auto* pMember = new CStructMemberSymbol("next", MakeDeclarationOfType(g_typeInt), CSourcePosition(0, 5),
                                            nullptr, pDefinition);
    // Size and alignment are set before the naming, because DefineVariableSymbol carries them over
    // together with the members.
    pDefinition->SetStructSize(2, 2);
    EXPECT_EQ(DefineVariableSymbol(pDefinition, "tNode"), pForward);
    EXPECT_EQ(pForward->GetFirstMember(), pMember);
    // The owner pointer must move along with the member list; otherwise the member would still
    // point to the definition that is about to be retired.
    EXPECT_EQ(pMember->pOwner, pForward);
    EXPECT_EQ(pForward->GetStructSize(), 2);
    EXPECT_EQ(pForward->GetStructAlignment(), 2);
    pDefinition->Retire();
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "structName0001"), nullptr);
    // Completed once: a second definition is a redefinition.
    auto* pAgain = new CStructTypedefSymbol("structName0002", CSourcePosition(0, 8), nullptr);
    new CStructMemberSymbol("m", MakeDeclarationOfType(g_typeInt), CSourcePosition(0, 9), nullptr, pAgain);
    // The refused definition yields nullptr and an error at its own line, 8 counted from zero and
    // so 9 in the message.
    EXPECT_EQ(DefineVariableSymbol(pAgain, "tNode"), nullptr);
    EXPECT_EQ(MessageText(), "main.c:9: Error: Variable 'tNode' redefinition.\n");
    // A new name: the definition is renamed and stands.
    EXPECT_EQ(DefineVariableSymbol(pAgain, "tOther"), nullptr);
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "tOther", false), pAgain);
}

// The kind of procedure picks the class of the parameter: a task gets none, an inline procedure
// gets a CParameterSymbol, a subroutine gets a CIntrinsicParameterSymbol, and with no procedure
// the result is a CStructMemberSymbol. A declaration of g_typeBaseTypedef is refused with nullptr.
TEST_F(SymbolsTest, ParameterFactory) {
    const CDeclarationType shortDecl = MakeDeclarationOfType(g_typeInt);
    auto* pTask = new CProcedureSymbol(procTask, "t1", MakeDeclarationOfType(g_typeVoid),
                                       CSourcePosition(0, 1), nullptr, nullptr);
    EXPECT_EQ(MakeParameterSymbol(pTask, "p", shortDecl, CSourcePosition(0, 1), nullptr), nullptr);
    auto* pInline = new CProcedureSymbol(procInline, "f", MakeDeclarationOfType(g_typeVoid),
                                         CSourcePosition(0, 1), nullptr, nullptr);
    CVariableSymbol* pFirst = MakeParameterSymbol(pInline, "a", shortDecl, CSourcePosition(0, 1), nullptr);
    CVariableSymbol* pSecond = MakeParameterSymbol(pInline, "b", shortDecl, CSourcePosition(0, 1), nullptr);
    EXPECT_NE(dynamic_cast<CParameterSymbol*>(pFirst), nullptr);
    EXPECT_TRUE(pFirst->IsParameter());
    EXPECT_TRUE(pFirst->IsOfInlineProcedure());
    EXPECT_EQ(pInline->GetParameterCount(), 2);
    EXPECT_TRUE(pInline->CheckLinks());
    EXPECT_TRUE(pFirst->CheckLinks());
    auto* pSub = new CProcedureSymbol(procSubroutine, "s", MakeDeclarationOfType(g_typeVoid),
                                      CSourcePosition(0, 1), nullptr, nullptr);
    CVariableSymbol* pSubParameter =
        MakeParameterSymbol(pSub, "c", shortDecl, CSourcePosition(0, 1), nullptr);
    EXPECT_NE(dynamic_cast<CIntrinsicParameterSymbol*>(pSubParameter), nullptr);
    // The cast above does not settle the class by itself, because a parameter of an inline
    // procedure can be treated as a CIntrinsicParameterSymbol as well.
    EXPECT_EQ(dynamic_cast<CParameterSymbol*>(pSubParameter), nullptr);
    EXPECT_NE(dynamic_cast<CStructMemberSymbol*>(
                  MakeParameterSymbol(nullptr, "v", shortDecl, CSourcePosition(0, 1), nullptr)),
              nullptr);
    EXPECT_EQ(MakeParameterSymbol(nullptr, "e", MakeDeclarationOfType(g_typeBaseTypedef),
                                  CSourcePosition(0, 1), nullptr),
              nullptr);
    // Deleting a parameter takes it out of the list; deleting the procedure frees the others.
    delete pFirst;
    EXPECT_EQ(pInline->GetParameterCount(), 1);
    EXPECT_EQ(pInline->GetFirstParameter(), pSecond);
    EXPECT_TRUE(TheCompilation().pGlobalSymbolTable->VerifyLinks());
    delete pInline;
    // The remaining parameter is set loose, not deallocated: it can still be read, but its
    // procedure pointer is null. From then on its own link check fails, and so does that of the
    // whole table, which passed just before the deletion.
    EXPECT_EQ(static_cast<CIntrinsicParameterSymbol*>(pSecond)->pProcedure, nullptr);
    EXPECT_FALSE(pSecond->CheckLinks());
    EXPECT_FALSE(TheCompilation().pGlobalSymbolTable->VerifyLinks());
}

// A prototype and a later body are two symbols of one name until Supersede joins them. The test
// also covers the state texts and the rule for a procedure's constant value.
TEST_F(SymbolsTest, ProcedureStatesAndSuperseding) {
    const CDeclarationType voidDecl = MakeDeclarationOfType(g_typeVoid);
    auto* pPrototype =
        new CProcedureSymbol(procSubroutine, "drive", voidDecl, CSourcePosition(0, 2), nullptr, nullptr);
    pPrototype->nDeclarationState = declPrototype;
    EXPECT_FALSE(pPrototype->HasBody());
    int nColour = 0;
    EXPECT_EQ(pPrototype->GetDeclarationStateText(&nColour), "Prototype");
    EXPECT_EQ(nColour, 33);
    auto* pBody =
        new CProcedureSymbol(procSubroutine, "drive", voidDecl, CSourcePosition(0, 9), nullptr, nullptr);
    pBody->nDeclarationState = declBodyAndPrototype;
    EXPECT_TRUE(pBody->HasBody());
    EXPECT_EQ(pBody->GetDeclarationStateText(&nColour), "Body & Prototype");
    EXPECT_EQ(nColour, 15);
    pPrototype->Supersede(pBody);
    EXPECT_TRUE(pPrototype->bSuperseded);
    EXPECT_FALSE(pPrototype->bInHash);
    EXPECT_EQ(pPrototype->posDefined, CSourcePosition(0, 9));
    EXPECT_EQ(pBody->posDeclared, CSourcePosition(0, 2));
    EXPECT_EQ(SymbolReferences(pBody), (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "drive", false), pBody);
    EXPECT_EQ(FindNextOverload(pBody), nullptr);
    pBody->nProcedureIndex = 3;
    EXPECT_EQ(pBody->GetConstantValue(), kUndefinedConstantMarker); // only a task's constant is its index
    auto* pTask = new CProcedureSymbol(procTask, "t", voidDecl, CSourcePosition(0, 9), nullptr, nullptr);
    pTask->nProcedureIndex = 4;
    EXPECT_EQ(pTask->GetConstantValue(), 4);
    EXPECT_TRUE(pTask->IsTask());
    EXPECT_TRUE(pTask->IsConstant());
}

TEST_F(SymbolsTest, InvalidReturnType) {
    auto* pStruct = new CStructTypedefSymbol("tPoint", CSourcePosition(0, 1), nullptr);
    new CProcedureSymbol(procSubroutine, "f", MakeDeclarationOfType(CTypeDescriptor(pStruct, btStruct, 1, 0)),
                         CSourcePosition(0, 3), nullptr, nullptr);
    new CProcedureSymbol(procBuiltIn, "g", MakeDeclarationOfType(CTypeDescriptor(pStruct, btStruct, 1, 0)),
                         CSourcePosition(0, 4), nullptr, nullptr);
    auto* pLong = new CProcedureSymbol(procSubroutine, "h", MakeDeclarationOfType(g_typeLong),
                                       CSourcePosition(0, 5), nullptr, nullptr);
    EXPECT_EQ(pLong->GetReturnOperand().GetDataType(), dtLong);
    EXPECT_EQ(MessageText(), "main.c:4: Error: Invalid procedure return type\n");
}

TEST_F(SymbolsTest, PragmaConfigAliases) {
    CDeclarationType sensors = MakeDeclarationOfType(g_typeInt);
    sensors.bConst = true;
    // The operand must be undefined here, or SetConstantValue would refuse the value.
    sensors.nOperandSourceType = srcUndefined;
    auto* pS2 = new CTypedefAliasSymbol("S2", sensors, CSourcePosition(0, 1), nullptr);
    pS2->SetConstantValue(1);
    Variable("plain", g_typeInt);
    CVariableSymbol* pTouch =
        DeclarePragmaConfigSymbol(TheCompilation().pGlobalSymbolTable, "S2", "touch", CSourcePosition(0, 2));
    ASSERT_NE(pTouch, nullptr);
    EXPECT_EQ(pTouch->GetConstantValue(), 1);
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "touch", false), pTouch);
    EXPECT_EQ(DeclarePragmaConfigSymbol(TheCompilation().pGlobalSymbolTable, "plain", "other",
                                        CSourcePosition(0, 2)),
              nullptr);
    EXPECT_EQ(
        DeclarePragmaConfigSymbol(TheCompilation().pGlobalSymbolTable, "S9", "other", CSourcePosition(0, 2)),
        nullptr);
    // Inside a nested scope the symbol is still made, at level 2, but a warning tells that it
    // belongs at global level.
    Push();
    CVariableSymbol* pLight =
        DeclarePragmaConfigSymbol(TheCompilation().pGlobalSymbolTable, "S2", "light", CSourcePosition(0, 7));
    ASSERT_NE(pLight, nullptr);
    EXPECT_EQ(pLight->nScopeLevel, 2);
    EXPECT_EQ(MessageText(),
              "main.c:8: Warning: '#pragma config(...} should be defined at global scope level\n");
}

// A symbol's block answers through the code segment around it: the program's has no name, a
// task's its task's; a static lives in the segment, anything else in its own block.
TEST_F(SymbolsTest, QualifiedNamesAndDefiningBlocks) {
    CCodeSegment program;
    // The compilation now points to an object on this function's stack, so the pointer is cleared
    // again before the test returns.
    TheCompilation().pProgramNodeBlock = &program;
    CCodeSegment task;
    task.pProcedureSymbol = new CProcedureSymbol(procTask, "task1", MakeDeclarationOfType(g_typeVoid),
                                                 CSourcePosition(0, 1), nullptr, &task);
    CBlockStatement programBlock("Statement Block");
    programBlock.pParentBlock = &program;
    CBlockStatement taskBlock("Statement Block");
    taskBlock.pParentBlock = &task;

    CStructMemberSymbol* pGlobal = Variable("g", g_typeInt);
    pGlobal->pDefiningBlock = &programBlock;
    EXPECT_EQ(pGlobal->GetText(), "g");
    EXPECT_EQ(pGlobal->GetDefiningBlock(), &program); // static: the code segment
    // The new scope level makes the next variable a local one. It therefore keeps its own block
    // and gets the task's name as a prefix.
    Push();
    CStructMemberSymbol* pLocal = Variable("n", g_typeInt);
    pLocal->pDefiningBlock = &taskBlock;
    EXPECT_EQ(pLocal->GetText(), "task1::n");
    EXPECT_EQ(pLocal->GetDefiningBlock(), &taskBlock);
    TheCompilation().pProgramNodeBlock = nullptr;
}

// Retiring has to undo each way of reaching the symbol: hash lookup, search by name and the list
// of its scope level. The list at level 1 can be expected empty because this is the only symbol
// the test makes.
TEST_F(SymbolsTest, RetireTakesTheSymbolOutEverywhere) {
    CStructMemberSymbol* pSymbol = Variable("gone", g_typeInt);
    pSymbol->Retire();
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "gone", false), nullptr);
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "gone"), nullptr);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pLevelFirst[1], nullptr);
}

} // namespace
