// The one base of the compiler's test fixtures. Its CCompileHelper gives the temporary folder,
// settings at their defaults, an empty source-file registry and the message rows. A layer's SetUp
// asks for the pieces of a compile it drives by hand (a blank main file under a fixed token
// source, the symbol tables, a preprocessor, the compile driver); TearDown deletes whatever was
// made and sets every per-compile global and hook back to none, so that the next test, or the next
// row of a table after TearDown(); SetUp();, starts from the same state.
#pragma once
#include "compiler/codegen/codegen_state.h"
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/initializer_queries.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "compiler/frontend/tokenizer.h"
#include "compiler/frontend/types.h"
#include "core/settings.h"
#include "support/compile_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A token source that stays where it is put: reports made without a parser land on its line.
class CFixedTokenSource : public CTokenSource {
  public:
    void NextToken() override {}
};

class CompilerFixture : public ::testing::Test {
  protected:
    static constexpr int kLine = 6; // 1-based line of the fixed token source in the blank main file

    void SetUp() override { ClearCompileState(); }
    void TearDown() override { ClearCompileState(); }

    // ---- pieces of a compile ---------------------------------------------------------------------

    // "main.c" of blank lines as the registered main file, to carry messages; the fixed token source
    // stands on line kLine and is current, in pass 0.
    void RegisterBlankMainFile() {
        BuildTokenNames();
        helper.AddFile("main.c", std::string(40, '\n'));
        TheCompilation().sourceFiles.Reset();
        CSourceFile* pMain = OpenSourceDocument(helper.PathOf("main.c"));
        ASSERT_NE(pMain, nullptr);
        TheCompilation().sourceFiles.RegisterMainSourceFile(pMain);
        tokens.currentToken.SetPosition(0, kLine - 1);
        TheCompilation().pCurrentTokenSource = &tokens;
        TheCompilation().nCompilePass = passBuildSyntax;
    }

    // Fresh global and macro tables, the global one current.
    void MakeSymbolTables() {
        TheCompilation().pGlobalSymbolTable = new CGlobalSymbolTable;
        TheCompilation().pMacroSymbolTable = new CMacroSymbolTable;
        TheCompilation().pCurrentSymbolTable = TheCompilation().pGlobalSymbolTable;
    }

    // Opens one more scope level of the current table (the first makes the program's global level 1).
    void Push() {
        int32_t nId = 0;
        PushScope(TheCompilation().pCurrentSymbolTable, nId);
    }

    // A compile's symbol state without a parser: the blank main file, fresh tables, and the global
    // level open, at level 1 like the program's globals.
    void StartSymbolState() {
        RegisterBlankMainFile();
        MakeSymbolTables();
        Push();
    }

    // A preprocessor, the current one and the current token source.
    void MakePreprocessor() {
        TheCompilation().pPreprocessor = nullptr;
        preprocessor = new CPreprocessor;
    }

    // The parser's start-up (the default declaration type) for a test that drives the parser itself.
    void StartParser() { InitParser(); }

    // The compile driver's tables and services, with the recording shell of the test.
    void StartCompileDriver(ICompileShell* pShell) {
        helper.StartCompileDriver();
        SetCompileShell(pShell);
    }

    // Deletes what was made and resets the rest, through the compiler's own reset.
    void ClearCompileState() {
        SetCompileShell(nullptr);
        SetCodeGeneration(nullptr);
        helper.StopCompileDriver();
        // The layers have deleted their trees by now.
        TheCompilation().pCurrentScope = nullptr;
        TheCompilation().pProgramNodeBlock = nullptr;
        if (preprocessor != TheCompilation().pPreprocessor)
            delete preprocessor;
        preprocessor = nullptr;
        ResetCompileState(eCompileReset::ShutDown);
        CodeGenState().Reset(); // code generation was uninstalled above, so the reset left it
        SetFinishAllocationHook(nullptr);
        helper.ResetSourceFiles(); // no document of an earlier row stays loaded
    }

    // ---- messages --------------------------------------------------------------------------------

    // Every kept message, file by file; the file relative to the helper's folder.
    std::vector<MessageRow> Messages() const { return helper.Messages(); }

    // "file:line: Severity: text" of every message.
    std::vector<std::string> MessageLines() const {
        std::vector<std::string> lines;
        for (const MessageRow& row : Messages())
            lines.push_back(FormatMessageRow(row));
        return lines;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const MessageRow& row : Messages())
            texts.push_back(row.strText);
        return texts;
    }

    // The row of the first message with the text; an empty row when there is none.
    MessageRow Message(const std::string& strText) const {
        for (const MessageRow& row : Messages())
            if (row.strText == strText)
                return row;
        return MessageRow{};
    }

    bool HasMessage(const std::string& strText) const {
        for (const MessageRow& row : Messages())
            if (row.strText == strText)
                return true;
        return false;
    }

    std::string DescribeMessages() const { return ::DescribeMessages(Messages()); }
    static std::string DescribeMessages(const std::vector<MessageRow>& rows) {
        return ::DescribeMessages(rows);
    }

    CCompileHelper helper;
    CFixedTokenSource tokens;
    CPreprocessor* preprocessor = nullptr;
};
