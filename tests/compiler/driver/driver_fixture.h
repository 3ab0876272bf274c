// Whole compiles for tests: the compile command (ResetCompiler, RunCompiler, statistics and
// summary) over real files in the helper's temporary folder, with the shell replaced by a
// recorder. Settings start at their defaults except "IncludeSystemDefinitions", which is off
// until the system include files exist.
#pragma once
#include "compiler/codegen/optimiser.h"
#include "compiler/frontend/program_node.h"
#include "tests/compiler/compiler_fixture.h"

#include <string>
#include <vector>

class CRecordingCompileShell : public ICompileShell {
  public:
    void ShowCompileSummary(const std::string& strText) override { strSummary = strText; }
    void ShowCompileFailure(const std::string& strText) override { failures.push_back(strText); }
    void CloseRobotWindow() override { ++nRobotWindowCloses; }
    void BeginWaitCursor() override { ++nWaitCursorDepth; }
    void EndWaitCursor() override { --nWaitCursorDepth; }
    CDocumentWithText* GetStatisticsDocument() override { return pStatistics; }

    std::string strSummary;
    std::vector<std::string> failures;
    int nRobotWindowCloses = 0;
    int nWaitCursorDepth = 0;
    CDocumentWithText* pStatistics = nullptr;
};

class DriverFixture : public CompilerFixture {
  protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        StartCompileDriver(&shell);
    }

    // Writes the file and runs the compile command on it; answers its result. (A file is read
    // once per test: write new text under a new name.)
    bool CompileText(const std::string& strText, const std::string& strName = "main.c") {
        helper.AddFile(strName, strText);
        return CompileFile(strName);
    }

    bool CompileFile(const std::string& strName) {
        CSourceFile* pMain = OpenSourceDocument(helper.PathOf(strName));
        EXPECT_NE(pMain, nullptr) << strName;
        if (!pMain)
            return false;
        return CompileDocument(pMain);
    }

    // The task or subroutine of the compiled program with the name.
    static CCodeSegment* FindSegment(const std::string& strName) {
        for (CStatement* p = TheCompilation().pProgramNode ? TheCompilation().pProgramNode->pFirstChild
                                                           : nullptr;
             p; p = p->pNextStatement)
            if (auto* pSegment = dynamic_cast<CCodeSegment*>(p);
                pSegment && pSegment->GetSegmentName() == strName)
                return pSegment;
        return nullptr;
    }

    CRecordingCompileShell shell;
};

// Compiles whose code is read as the generator makes it, statement comments and labels included:
// the optimiser is off (it has its own tests).
class GeneratedCodeFixture : public DriverFixture {
  protected:
    void SetUp() override {
        DriverFixture::SetUp();
        SetOptimiserEnabled(false);
    }
    void TearDown() override {
        SetOptimiserEnabled(true);
        DriverFixture::TearDown();
    }
};
