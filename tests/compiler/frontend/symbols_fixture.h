// A compile's symbol state without a parser: the blank main file under the fixed token source
// (line 6) and fresh global and macro tables, the global one current at level 1 like the
// program's globals.
#pragma once
#include "compiler/frontend/syntax_node.h"
#include "tests/compiler/compiler_fixture.h"

#include <string>

class SymbolsFixture : public CompilerFixture {
  protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        StartSymbolState();
    }

    // "file:line: Severity: text\n" of every message, in order.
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
};
