/*
 * Checks how the compiler's global and macro symbol tables are created, reset and deleted, and the
 * lookups that rest on them. Each test calls InitCompiler to build a fresh set of tables in the
 * shared compilation state, then reads the results back through that state. The fixture puts its
 * own tables aside first and restores them afterwards, so the two sets never mix. Symbols made in
 * the tests enter a table or a struct through their constructors, which makes the current symbol
 * table at that moment part of each test's input.
 */
#include "compiler/frontend/compiler_tables.h"
#include "compiler/frontend/preprocessor.h"
#include "core/colour_scanner.h"
#include "tests/compiler/frontend/symbols_fixture.h"

namespace {

// Start-up and exit of the compiler's tables run with their own globals, not the fixture's.
class CompilerTablesTest : public SymbolsFixture {
  protected:
    // The base set-up has already made tables of its own. Their pointers are kept and the shared
    // ones cleared, so that the tables a test finds are those InitCompiler made.
    void SetUp() override {
        SymbolsFixture::SetUp();
        pSavedGlobal = TheCompilation().pGlobalSymbolTable;
        pSavedMacro = TheCompilation().pMacroSymbolTable;
        TheCompilation().pGlobalSymbolTable = nullptr;
        TheCompilation().pMacroSymbolTable = nullptr;
    }
    // The order matters: ShutdownCompiler must run while the shared pointers still name the test's
    // tables, and the saved ones must be back before the base tear-down runs.
    void TearDown() override {
        ShutdownCompiler();
        TheCompilation().pGlobalSymbolTable = pSavedGlobal;
        TheCompilation().pMacroSymbolTable = pSavedMacro;
        TheCompilation().pCurrentTokenSource = &tokens;
        SymbolsFixture::TearDown();
    }
    CGlobalSymbolTable* pSavedGlobal = nullptr;
    CMacroSymbolTable* pSavedMacro = nullptr;
};

// Answers null both when the name is missing and when it belongs to a symbol that is not a
// procedure, so callers test the result before using it.
CProcedureSymbol* Intrinsic(const char* pszName) {
    return dynamic_cast<CProcedureSymbol*>(LookupSymbolExact(TheCompilation().pGlobalSymbolTable, pszName));
}

TEST_F(CompilerTablesTest, StartUpMakesTablesAndParameterFunctions) {
    // A leftover value, so that the check for 0 below proves that start-up resets the count.
    TheCompilation().keptSystemNodes.nCount = 7;
    InitCompiler();
    ASSERT_NE(TheCompilation().pGlobalSymbolTable, nullptr);
    ASSERT_NE(TheCompilation().pMacroSymbolTable, nullptr);
    ASSERT_NE(TheCompilation().pPreprocessor, nullptr);
    EXPECT_EQ(TheCompilation().pCurrentSymbolTable, TheCompilation().pGlobalSymbolTable);
    EXPECT_EQ(TheCompilation().keptSystemNodes.nCount, 0);
    struct Row {
        const char* pszName;
        int nArgument;
    } rows[] = {{"parameterType", 2}, {"parameterIndex", 1}};
    for (const Row& row : rows) {
        CProcedureSymbol* pProcedure = Intrinsic(row.pszName);
        ASSERT_NE(pProcedure, nullptr) << row.pszName;
        EXPECT_EQ(pProcedure->nProcedureKind, procIntrinsic);
        EXPECT_EQ(pProcedure->nBuiltInArgument, row.nArgument);
        EXPECT_EQ(pProcedure->GetTypeDescriptor(), g_typeInt);
        EXPECT_EQ(pProcedure->nScopeLevel, 0);
        ASSERT_EQ(pProcedure->GetParameterCount(), 1);
        EXPECT_EQ(pProcedure->GetFirstParameter()->strName, "value");
        EXPECT_EQ(pProcedure->GetFirstParameter()->GetTypeDescriptor(), g_typeInt);
        // The signature text spells g_typeInt as "short".
        EXPECT_EQ(pProcedure->GetSignatureText(), std::string(row.pszName) + "(short value)");
    }
    // The parameter "value" is not a visible name.
    EXPECT_EQ(LookupSymbolExact(TheCompilation().pGlobalSymbolTable, "value"), nullptr);
}

// Comparing with the pointer taken before the reset shows that the same symbol object survived,
// not that an equal one was declared again. The parameter count is read through that old pointer
// for the same reason.
TEST_F(CompilerTablesTest, ParameterFunctionsSurviveTheCompileReset) {
    InitCompiler();
    CProcedureSymbol* pType = Intrinsic("parameterType");
    // A compile's start: reset in mode 1, symbols handed to the program node.
    ResetSymbolTable(TheCompilation().pGlobalSymbolTable, eCompileReset::KeepSystemSymbols);
    HandSymbolsToProgramNode(TheCompilation().pGlobalSymbolTable);
    ResetSymbolTable(TheCompilation().pMacroSymbolTable, eCompileReset::KeepSystemSymbols);
    EXPECT_EQ(Intrinsic("parameterType"), pType);
    ASSERT_NE(Intrinsic("parameterIndex"), nullptr);
    EXPECT_EQ(pType->GetParameterCount(), 1);
    // The compiler reset declares them again: nothing doubles, nothing is reported.
    DefineParameterIntrinsics();
    DefineParameterIntrinsics();
    int nCount = 0;
    // Passing the last hit back in continues the search behind it, so the loop counts every symbol
    // of that name; a second declaration would give 2.
    for (CSymbol* p = FindSymbolByName(TheCompilation().pGlobalSymbolTable, "parameterType"); p;
         p = FindSymbolByName(TheCompilation().pGlobalSymbolTable, "parameterType", p))
        ++nCount;
    EXPECT_EQ(nCount, 1);
    EXPECT_EQ(MessageText(), "");
}

TEST_F(CompilerTablesTest, TearDownClearsEveryPointerOnce) {
    InitCompiler();
    DeleteCompilerTables();
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable, nullptr);
    EXPECT_EQ(TheCompilation().pMacroSymbolTable, nullptr);
    EXPECT_EQ(TheCompilation().pCurrentSymbolTable, nullptr);
    EXPECT_EQ(TheCompilation().pPreprocessor, nullptr);
    // The pointers are null by now, so a second call has to do nothing. The fixture's tear-down
    // relies on this kind of repeat as well, since it shuts the compiler down once more.
    DeleteCompilerTables();
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable, nullptr);
    // Asking for a colour must also work without any tables and then answers that there is none.
    EXPECT_EQ(GetNameColourClass("parameterType"), kNoColourClass);
}

TEST_F(CompilerTablesTest, StructMemberLookupForgivesLetterCase) {
    InitCompiler();
    TheCompilation().pCurrentTokenSource = &tokens;
    // Passing pStruct to a member's constructor is what makes it findable in the struct; no
    // separate call adds it.
    auto* pStruct = new CStructTypedefSymbol("tRobot", CSourcePosition(0, 1), nullptr);
    auto* pSpeed = new CStructMemberSymbol("Speed", MakeDeclarationOfType(g_typeInt), CSourcePosition(0, 2),
                                           nullptr, pStruct);
    auto* pLower = new CStructMemberSymbol("speed", MakeDeclarationOfType(g_typeInt), CSourcePosition(0, 3),
                                           nullptr, pStruct);
    // An exact match wins over a similar one, even though "Speed" was declared first, and it gives
    // no warning.
    EXPECT_EQ(FindStructMember(pStruct, "speed"), pLower);
    EXPECT_EQ(FindStructMember(pStruct, "Speed"), pSpeed);
    EXPECT_EQ(MessageText(), "");
    // No member is spelled this way and both differ only in letter case, so the first declared,
    // "Speed", is taken and a warning is given.
    EXPECT_EQ(FindStructMember(pStruct, "SPEED"), pSpeed);
    EXPECT_EQ(FindStructMember(pStruct, "heading"), nullptr);
    EXPECT_EQ(FindStructMember(nullptr, "x"), nullptr);
    // One warning in all: neither the unknown name nor the null struct adds a message.
    EXPECT_EQ(MessageText(),
              "main.c:6: Warning: Substituting similar variable 'Speed' for 'SPEED'. Check spelling "
              "and letter case.\n");
}

TEST_F(CompilerTablesTest, NameColoursFromTheLastCompile) {
    // The registry of the last compile: file 1 a system include file, 2 a feature include file,
    // 3 a user include file; files 4 and up are not registered.
    const std::pair<const char*, int> files[] = {
        {"sys.h", sfSystemInclude}, {"feature.h", sfFeatureInclude}, {"user.h", sfUserInclude}};
    for (int i = 0; i < 3; ++i) {
        helper.AddFile(files[i].first, std::string(8, '\n'));
        CSourceFile* pFile = OpenSourceFile(helper.PathOf(files[i].first), files[i].second);
        ASSERT_NE(pFile, nullptr) << files[i].first;
        // The positions below name files by these numbers, so the opening order must give 1, 2 and
        // 3.
        EXPECT_EQ(pFile->nFileIndex, i + 1) << files[i].first;
    }
    InitCompiler();
    int32_t nId = 0;
    PushScope(TheCompilation().pGlobalSymbolTable, nId);
    CDeclarationType constant = MakeDeclarationOfType(g_typeInt);
    // The const flag is what this symbol is about: a constant from a system file is expected in
    // the number colour, not the intrinsic one.
    constant.bConst = true;
    new CTypedefAliasSymbol("motorA", constant, CSourcePosition(1, 3), nullptr);
    new CStructMemberSymbol("nSysTime", MakeDeclarationOfType(g_typeLong), CSourcePosition(1, 4), nullptr,
                            nullptr);
    new CStructMemberSymbol("featureVar", MakeDeclarationOfType(g_typeLong), CSourcePosition(2, 4), nullptr,
                            nullptr);
    new CStructMemberSymbol("userVar", MakeDeclarationOfType(g_typeLong), CSourcePosition(0, 4), nullptr,
                            nullptr);
    new CStructMemberSymbol("includedVar", MakeDeclarationOfType(g_typeLong), CSourcePosition(3, 4), nullptr,
                            nullptr);
    new CStructMemberSymbol("strayVar", MakeDeclarationOfType(g_typeLong), CSourcePosition(9, 4), nullptr,
                            nullptr);
    auto* pProc = new CProcedureSymbol(procIntrinsic, "playTone", MakeDeclarationOfType(g_typeVoid),
                                       CSourcePosition(1, 5), nullptr, nullptr);
    // Parameters belong to their procedure and are not visible names, so "frequency" gets no
    // colour although its position is in the system file.
    MakeParameterSymbol(pProc, "frequency", MakeDeclarationOfType(g_typeInt), CSourcePosition(1, 5), nullptr);
    {
        // New symbols go into the current table, so these two land among the macros. The switch
        // lasts until the end of the block.
        CCurrentTableSwitch current(TheCompilation().pMacroSymbolTable);
        new CStructMemberSymbol("SYS_MACRO", MakeDeclarationOfType(g_typeInt), CSourcePosition(1, 1), nullptr,
                                nullptr);
        new CStructMemberSymbol("USER_MACRO", MakeDeclarationOfType(g_typeInt), CSourcePosition(0, 1),
                                nullptr, nullptr);
    }
    // The file of the declaration decides: names from the system file 1 and the feature file 2 are
    // coloured, those from the main file 0, the user file 3 and the unregistered file 9 are not.
    // Macros follow the same rule.
    struct Row {
        const char* pszName;
        int nClass;
    } rows[] = {
        {"parameterType", clrIntrinsic},
        {"motorA", clrNumber},
        {"nSysTime", clrIntrinsic},
        {"featureVar", clrIntrinsic},
        {"userVar", -1},
        {"includedVar", -1},
        {"strayVar", -1},
        {"playTone", clrIntrinsic},
        {"frequency", -1},
        {"SYS_MACRO", clrIntrinsic},
        {"USER_MACRO", -1},
        {"unknownName", -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GetNameColourClass(row.pszName), row.nClass) << row.pszName;
    EXPECT_EQ(TheCompilation().pCurrentSymbolTable, TheCompilation().pGlobalSymbolTable);
}

} // namespace
