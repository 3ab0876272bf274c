// Whole programs compiled through the compile command, with the code of a task or subroutine
// read back through its instruction list: labels in brackets, branches by their target, tests by
// their listing text (the label address left out).
#pragma once
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/frontend/symbol_table.h"
#include "tests/compiler/driver/driver_fixture.h"

#include <string>
#include <vector>

class SegmentCodeFixture : public GeneratedCodeFixture {
  protected:
    static std::string Describe(const CInstruction* p) {
        if (!p)
            return "none";
        std::string strText;
        switch (p->GetKind()) {
        case ikLabel:
            return "[" + (p->GetComment() ? *p->GetComment() : std::string()) + "]";
        case ikBranch:
            return "-> " + Describe(p->GetTarget());
        case ikTestAndBranch: {
            p->GetListingText(strText);
            // The label's address says nothing here.
            const size_t nAt = strText.rfind(", L");
            if (nAt != std::string::npos)
                strText = strText.substr(0, nAt) + ", L0000)";
            return strText + " -> " + Describe(p->GetTarget());
        }
        case ikComment: // a user label or a case marker
            return "[" +
                   (p->GetComment() ? *p->GetComment()
                                    : static_cast<const CCommentInstruction*>(p)->GetText()) +
                   "]";
        case ikSwitch:
            return "switch";
        case ikReturn:
            return "return";
        default:
            p->GetListingText(strText);
            return strText;
        }
    }
    // The segment's instructions without comments and release markers; labels in brackets,
    // branches by their target.
    static std::vector<std::string> Code(const std::string& strSegment) {
        std::vector<std::string> lines;
        CCodeSegment* pSegment = FindSegment(strSegment);
        EXPECT_NE(pSegment, nullptr) << strSegment;
        if (!pSegment)
            return lines;
        for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext())
            if (p->GetKind() != ikComment && p->GetKind() != ikReleaseTemp)
                lines.push_back(Describe(p));
        return lines;
    }
    // Only the lines between the task's start label and its end label.
    static std::vector<std::string> Body(const std::string& strSegment) {
        std::vector<std::string> all = Code(strSegment);
        std::vector<std::string> body;
        bool bIn = false;
        for (const std::string& s : all) {
            if (s == "[Block '" + strSegment + "' end]")
                break;
            if (bIn)
                body.push_back(s);
            if (s == "[Block '" + strSegment + "' start]")
                bIn = true;
        }
        return body;
    }
    static CVariableSymbol* Variable(const std::string& strName) {
        return dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName));
    }
    std::string Dump(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines)
            s += "    \"" + l + "\",\n";
        return s;
    }
};
