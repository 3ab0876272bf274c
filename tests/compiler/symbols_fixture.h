// A compile's symbol state without a parser: clean settings and registry from a CCompileHelper,
// a registered main file of blank lines to carry the messages, a token source standing on a line
// of it, and fresh global and macro tables (the global one current, at level 1 like the program's
// globals). Messages come back as (file, line, severity, text) rows.
#pragma once
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/source_reader.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/syntax_node.h"
#include "compiler/frontend/types.h"
#include "core/settings.h"
#include "tools/support/compile_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CFixedTokenSource : public CTokenSource {
  public:
    void NextToken() override {}
};

class SymbolsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string strBlank;
        for (int i = 0; i < 40; ++i)
            strBlank += "\n";
        helper.AddFile("main.c", strBlank);
        g_sourceFiles.Reset();
        CSourceFile* pMain = OpenSourceDocument(helper.PathOf("main.c"));
        ASSERT_NE(pMain, nullptr);
        g_sourceFiles.RegisterMainSourceFile(pMain);
        tokens.currentToken.SetPosition(0, 5);
        pCurrentTokenSource = &tokens;
        nCompilePass = passBuildSyntax;
        pGlobalSymbolTable = new CGlobalSymbolTable;
        pMacroSymbolTable = new CMacroSymbolTable;
        pCurrentSymbolTable = pGlobalSymbolTable;
        nNextScopeId = 1000;
        int32_t nId = 0;
        PushScope(pGlobalSymbolTable, nId);
    }

    void TearDown() override {
        SetSymbolServices(nullptr); // a test's services may be gone before its symbols
        pCurrentSymbolTable = pMacroSymbolTable;
        delete pMacroSymbolTable;
        pMacroSymbolTable = nullptr;
        pCurrentSymbolTable = pGlobalSymbolTable;
        delete pGlobalSymbolTable;
        pGlobalSymbolTable = nullptr;
        pCurrentSymbolTable = nullptr;
        pCurrentTokenSource = nullptr;
        nCompilePass = -1;
        SetSymbolServices(nullptr);
        SetByteVariablesQuery(nullptr);
    }

    std::vector<MessageRow> Messages() const {
        std::vector<CompileMessageRow> rows;
        CollectCompileMessages(rows);
        std::vector<MessageRow> messages;
        for (const CompileMessageRow& row : rows)
            messages.push_back(MessageRow{"main.c", row.nLine + 1, row.nSeverity, row.strText});
        return messages;
    }

    std::string MessageText() const {
        std::string strText;
        for (const MessageRow& row : Messages())
            strText += FormatMessageRow(row) + "\n";
        return strText;
    }

    // A declared variable of the type at the current level, at line nLine of the main file.
    CStructMemberSymbol* Variable(const std::string& strName, const CTypeDescriptor& type, int nLine = 1) {
        return new CStructMemberSymbol(strName, MakeDeclarationOfType(type), CSourcePosition(0, nLine),
                                       nullptr, nullptr);
    }

    void Push() {
        int32_t nId = 0;
        PushScope(pCurrentSymbolTable, nId);
    }

    CCompileHelper helper;
    CFixedTokenSource tokens;
};
