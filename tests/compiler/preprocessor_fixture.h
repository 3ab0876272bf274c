// Runs program text through the preprocessor the way the parser reads it: a CCompileHelper gives
// the temporary folder, clean settings and registry; the fixture makes the compiler's tables and
// a preprocessor, opens the main file and reads every token up to the end of input. The tokens
// come back joined by blanks, the compile messages as (file, line, severity, text) rows.
#pragma once
#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/macros.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "core/settings.h"
#include "tools/support/compile_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct PreprocessResult {
    bool bOpened = false;
    std::vector<CToken> tokens;
    std::string strTokens; // the tokens' texts joined by single blanks
    std::vector<MessageRow> messages;
};

class PreprocessorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSourceFilesForTests(); // no document of an earlier case stays loaded
        pGlobalSymbolTable = new CGlobalSymbolTable;
        pMacroSymbolTable = new CMacroSymbolTable;
        pCurrentSymbolTable = pGlobalSymbolTable;
        ResetCompileFields();
        pPreprocessor = nullptr;
        preprocessor = new CPreprocessor;
        // The interim evaluator unless a test installs another; an earlier test may have left the
        // expression parser's.
        pSavedEvaluator = SetPreprocessorExpressionEvaluator(nullptr);
    }

    void TearDown() override {
        SetPreprocessorExpressionEvaluator(pSavedEvaluator);
        delete preprocessor;
        preprocessor = nullptr;
        pPreprocessor = nullptr;
        // Emptied before deletion: the tables' own destructor cannot ask their reset hook any more.
        ResetSymbolTable(pMacroSymbolTable, 0);
        ResetSymbolTable(pGlobalSymbolTable, 0);
        pCurrentSymbolTable = pMacroSymbolTable;
        delete pMacroSymbolTable;
        pMacroSymbolTable = nullptr;
        pCurrentSymbolTable = pGlobalSymbolTable;
        delete pGlobalSymbolTable;
        pGlobalSymbolTable = nullptr;
        pCurrentSymbolTable = nullptr;
        pCurrentTokenSource = nullptr;
        ResetCompileFields();
    }

    // Opens the file (written beforehand) as the main file of a compile.
    bool Open(const std::string& strMain) {
        g_sourceFiles.Reset();
        CSourceFile* pMain = OpenSourceDocument(helper.PathOf(strMain));
        return preprocessor->OpenMainFile(pMain);
    }

    // The next token the parser would get.
    const CToken& Next() {
        preprocessor->getToken();
        return preprocessor->currentToken;
    }

    PreprocessResult ReadAll() {
        PreprocessResult result;
        result.bOpened = true;
        nCompilePass = passBuildSyntax;
        for (int i = 0; i < 10000; ++i) {
            const CToken& token = Next();
            if (token.nCode == tokEOF)
                break;
            result.tokens.push_back(token);
            if (!result.strTokens.empty())
                result.strTokens += ' ';
            result.strTokens += token.GetText();
        }
        nCompilePass = -1;
        result.messages = Messages();
        return result;
    }

    // Writes the main file and reads it to its end.
    PreprocessResult Run(const std::string& strText, const std::string& strMain = "main.c") {
        helper.AddFile(strMain, strText);
        if (!Open(strMain))
            return PreprocessResult();
        return ReadAll();
    }

    std::vector<MessageRow> Messages() const {
        std::vector<CompileMessageRow> rows;
        CollectCompileMessages(rows);
        std::vector<MessageRow> messages;
        const std::string strPrefix = helper.GetFolder() + "/";
        for (const CompileMessageRow& row : rows) {
            MessageRow message;
            message.strFile = row.strFilePath.rfind(strPrefix, 0) == 0
                                  ? row.strFilePath.substr(strPrefix.size())
                                  : row.strFilePath;
            message.nLine = row.nLine + 1;
            message.nSeverity = row.nSeverity;
            message.strText = row.strText;
            messages.push_back(message);
        }
        return messages;
    }

    CCompileHelper helper;
    CPreprocessor* preprocessor = nullptr;
    IPreprocessorExpressionEvaluator* pSavedEvaluator = nullptr;
};

inline std::string DescribeMessages(const std::vector<MessageRow>& rows) {
    std::string strText;
    for (const MessageRow& row : rows)
        strText += "\n  " + FormatMessageRow(row);
    return strText.empty() ? "\n  (none)" : strText;
}
