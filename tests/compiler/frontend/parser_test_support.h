// Parses small programs for tests the way the compile driver's top level does: CompilerFixture
// gives the temporary folder, clean settings, fresh tables and a preprocessor; the fixture adds
// the parser's services and a program node, opens the main file, reads top-level statements up to
// the end of the input and runs the whole-program walks. The tree stays until the test ends (or
// Restart), so tests look at the nodes and symbols the parser made, and at the compile messages.
#pragma once
#include "compiler/frontend/calls.h"
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/initializers.h"
#include "compiler/ir/compile_options.h"
#include "tests/compiler/compiler_fixture.h"
#include "platform/modal.h"

#include <string>
#include <vector>

// The program as a whole: the block that holds the top-level statements.
class CTestProgramNode : public CCodeSegment {
  public:
    int GetStatementType() const override { return stmtTask; }
    std::string GetKindName() const override { return "Complete File Block"; }
    std::string GetCodeBlockName() const override { return "Main procedure"; }
};

// Of code generation only what the whole-program walks ask for: a global's initial value (and
// code generation's warnings about it).
class CInitializerGeneration : public ICodeGeneration {
  public:
    void GenerateInitializer(CVariableSymbol& variable) override { variable.GenerateInitializer(); }
};

class ParserFixture : public CompilerFixture {
  protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        MakeSymbolTables();
        MakePreprocessor();
        StartParser();
        SetCodeGeneration(&initializerGeneration);
    }

    void TearDown() override {
        delete program;
        program = nullptr;
        CompilerFixture::TearDown();
    }

    // A fresh compiler state for the next row of a table.
    void Restart() {
        TearDown();
        SetUp();
    }

    // Writes the main file and parses it to its end; false when it cannot be opened.
    bool Parse(const std::string& strText) {
        // Each parse reads a file of its own: the compiler keeps the documents it loaded.
        const std::string strFile = "main" + std::to_string(++nParses) + ".c";
        helper.AddFile(strFile, strText);
        TheCompilation().sourceFiles.Reset();
        CSourceFile* pMain = OpenSourceDocument(helper.PathOf(strFile));
        const CCompileOptionsScope options; // as the compile command takes them
        if (!preprocessor->OpenMainFile(pMain))
            return false;
        TheCompilation().nCompilePass = passBuildSyntax;
        program = new CTestProgramNode;
        TheCompilation().pProgramNodeBlock = program;
        program->EnterScope(nullptr);
        CDeclarationType record;
        InitDeclarationType(record);
        program->pProcedureSymbol =
            DefineProcedure(program, procMainBody, "_main__", record, g_posNone, program);
        program->pProcedureSymbol->bRead = 1;
        preprocessor->getToken();
        for (int nGuard = 0; CurrentCode() != tokEOF && nGuard < 100000; ++nGuard)
            if (CStatement* pStatement = ParseStatement(program, true))
                program->AddChild(pStatement);
        program->AssignSubroutineNumbers();
        program->FindMainTaskSegment();
        program->CheckMeaninglessStatement();
        program->LeaveScope(nullptr);
        TheCompilation().nCompilePass = -1;
        return true;
    }

    // The program inside "task main() { ... }".
    bool ParseInMain(const std::string& strBody, const std::string& strBefore = "") {
        return Parse(strBefore + "task main()\n{\n" + strBody + "\n}\n");
    }

    // ---- the tree ------------------------------------------------------------------------------

    std::vector<CStatement*> TopLevel() const { return Chain(program ? program->pFirstChild : nullptr); }

    static std::vector<CStatement*> Chain(CStatement* pHead) {
        std::vector<CStatement*> statements;
        for (; pHead; pHead = pHead->pNextStatement)
            statements.push_back(pHead);
        return statements;
    }

    CCodeSegment* Segment(const std::string& strName) const {
        for (CStatement* pStatement : TopLevel())
            if (auto* pSegment = dynamic_cast<CCodeSegment*>(pStatement))
                if (pSegment->GetSegmentName() == strName)
                    return pSegment;
        return nullptr;
    }

    // The statements of task main's body.
    std::vector<CStatement*> MainBody() const {
        CCodeSegment* pMain = Segment("main");
        return Chain(pMain ? pMain->pFirstChild : nullptr);
    }

    // The expression of the n-th expression statement of task main (null without one).
    CExpression* MainExpression(int n = 0) const {
        for (CStatement* pStatement : MainBody())
            if (auto* pExpression = dynamic_cast<CExpressionStatement*>(pStatement))
                if (n-- == 0)
                    return pExpression->pExpression;
        return nullptr;
    }

    template <class T> T* FirstInMain() const {
        for (CStatement* pStatement : MainBody())
            if (auto* p = dynamic_cast<T*>(pStatement))
                return p;
        return nullptr;
    }

    static CVariableSymbol* Variable(const std::string& strName) {
        return dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName));
    }

    // The procedures of the name that are not superseded, in alphabetical (declaration) order.
    static std::vector<CProcedureSymbol*> Procedures(const std::string& strName) {
        std::vector<CProcedureSymbol*> procedures;
        for (CSymbol* pSymbol = FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName); pSymbol;
             pSymbol = FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName, pSymbol))
            if (auto* pProcedure = dynamic_cast<CProcedureSymbol*>(pSymbol);
                pProcedure && !pProcedure->bSuperseded)
                procedures.push_back(pProcedure);
        return procedures;
    }

    platform::CScriptedModalHook modal;
    CTestProgramNode* program = nullptr;
    int nParses = 0;
    CInitializerGeneration initializerGeneration;
};
