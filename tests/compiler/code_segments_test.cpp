// Whole programs through the compile command, with the code of each task and subroutine read
// back through its instruction list: frames and addresses, the prolog and epilog, and the
// labels, branches and tests of every statement form.
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/frontend/symbol_table.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "driver_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CodeSegmentsTest : public DriverFixture {
  protected:
    static CCodeSegment* FindSegment(const std::string& strName) {
        for (CStatement* p = pProgramNode ? pProgramNode->pFirstChild : nullptr; p; p = p->pNextStatement)
            if (auto* pSegment = dynamic_cast<CCodeSegment*>(p);
                pSegment && pSegment->GetSegmentName() == strName)
                return pSegment;
        return nullptr;
    }
    static std::string Describe(const CInstruction* p) {
        if (!p)
            return "none";
        std::string strText;
        switch (p->GetKind()) {
        case ikLabel:
            return "[" + (p->GetComment() ? *p->GetComment() : std::string()) + "]";
        case ikBranch:
            return "-> " + Describe(p->GetTarget());
        case ikTestAndBranch:
            p->GetListingText(strText);
            return strText + " -> " + Describe(p->GetTarget());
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
        return dynamic_cast<CVariableSymbol*>(FindSymbolByName(pGlobalSymbolTable, strName));
    }
    std::string Dump(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines)
            s += "    \"" + l + "\",\n";
        return s;
    }
};

TEST_F(CodeSegmentsTest, Probe) {
    ASSERT_TRUE(CompileText("task main()\n{\n  int x;\n  if (x > 3)\n    x = 1;\n  else\n    x = 2;\n}\n"))
        << DescribeMessages();
    std::printf("%s", Dump(Code("main")).c_str());
}

} // namespace
