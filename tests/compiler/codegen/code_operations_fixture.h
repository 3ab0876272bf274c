// Whole compiles whose code is read back operand by operand: each instruction that emits code as
// one line, arithmetic as "destination op source" with the operands' source types, values and data
// types ("47:3[72]:short" for a packed element with base 3 and index word 72), the others by their
// listing text.
#pragma once
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/frontend/symbol_table.h"
#include "core/format.h"
#include "tests/compiler/driver/driver_fixture.h"

#include <string>
#include <vector>

class CodeOperationsFixture : public GeneratedCodeFixture {
  protected:
    static std::string Form(const COperand& op) {
        const int nSource = op.GetSourceType();
        const int32_t v = op.GetValue();
        if (nSource == srcImmediate)
            return FormatText("#%d", static_cast<int>(v));
        std::string strValue = FormatText("%d", static_cast<int>(v));
        if (nSource == 46 || nSource == 47 || nSource == 48 || nSource == 60 || nSource == 62 || nSource == 6)
            strValue = FormatText("%d", static_cast<int>((v >> 8) & 0xFF)) +
                       FormatText("[%d]", static_cast<int>(v & 0xFF));
        return FormatText("%d:", nSource) + strValue + ":" + GetDataTypeName(op.GetDataType());
    }
    static std::string Describe(CInstruction* p) {
        if (auto* pArith = dynamic_cast<CArithInstruction*>(p))
            return Form(pArith->GetDestination()) + " " + pArith->GetMnemonic() + " " +
                   Form(pArith->GetSource());
        std::string strText;
        p->GetListingText(strText);
        return strText;
    }
    // The code of the segment; with a line, only what the statement on that line (1-based) made.
    static std::vector<std::string> Operations(const std::string& strSegment, int nLine = 0) {
        std::vector<std::string> lines;
        CCodeSegment* pSegment = FindSegment(strSegment);
        EXPECT_NE(pSegment, nullptr) << strSegment;
        if (!pSegment)
            return lines;
        const std::string strStart = FormatText("Statement Code for line %d", nLine);
        bool bIn = nLine == 0;
        for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext()) {
            if (auto* pComment = dynamic_cast<CCommentInstruction*>(p); pComment && nLine != 0) {
                if (pComment->GetText().rfind("Statement Code for line ", 0) == 0)
                    bIn = pComment->GetText() == strStart;
                continue;
            }
            if (bIn && p->EmitsCode())
                lines.push_back(Describe(p));
        }
        return lines;
    }
    static CVariableSymbol* Variable(const std::string& strName) {
        return dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName));
    }
    // The messages of severity Warning and above.
    std::vector<std::string> Problems() const {
        std::vector<std::string> lines;
        for (const std::string& line : MessageLines())
            if (line.find(": Info: ") == std::string::npos && line.find(": Debug: ") == std::string::npos)
                lines.push_back(line);
        return lines;
    }
    static std::string Dump(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines)
            s += "    \"" + l + "\",\n";
        return s;
    }
};
