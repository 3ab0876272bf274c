// Whole compiles for tests: the compile command (ResetCompiler, RunCompiler, statistics and
// summary) over real files in the helper's temporary folder, with the shell replaced by a
// recorder. Settings start at their defaults except "IncludeSystemDefinitions", which is off
// until the system include files exist.
#pragma once
#include "compiler/frontend/compile_driver.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "core/settings.h"
#include "tools/support/compile_helper.h"

#include <gtest/gtest.h>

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

class DriverFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        theSettings.IncludeSystemDefinitions = 0;
        InitCompileDriver();
        SetCompileShell(&shell);
    }

    void TearDown() override {
        SetCompileShell(nullptr);
        SetCodeGeneration(nullptr);
        ShutdownCompileDriver();
        DeleteLoadedSourceFiles();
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

    // Every kept message, file by file, as "file:line: Severity: text" rows.
    std::vector<MessageRow> Messages() const {
        std::vector<CompileMessageRow> rows;
        CollectCompileMessages(rows);
        const std::string strPrefix = helper.GetFolder() + "/";
        std::vector<MessageRow> messages;
        for (const CompileMessageRow& row : rows) {
            MessageRow message;
            message.strFile = row.strFilePath.rfind(strPrefix, 0) == 0
                                  ? row.strFilePath.substr(strPrefix.size())
                                  : row.strFilePath;
            message.nLine = row.nLine < 0 ? 0 : row.nLine + 1;
            message.nSeverity = row.nSeverity;
            message.strText = row.strText;
            messages.push_back(message);
        }
        return messages;
    }

    std::vector<std::string> MessageLines() const {
        std::vector<std::string> lines;
        for (const MessageRow& row : Messages())
            lines.push_back(FormatMessageRow(row));
        return lines;
    }

    bool HasMessage(const std::string& strText) const {
        for (const MessageRow& row : Messages())
            if (row.strText == strText)
                return true;
        return false;
    }

    CCompileHelper helper;
    CRecordingCompileShell shell;
};
