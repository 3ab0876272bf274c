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

// Turns compiled code into lists of strings that a test can compare. The helpers read the global
// program tree, so CompileText has to run first. Body cuts its lines out of Code, which finds the
// segment by name and passes each instruction to Describe.
class CodeSegmentsTest : public DriverFixture {
  protected:
    // Looks only at the program node's direct children and answers the first segment of that name,
    // or null if there is no program or no match. The segment still belongs to the tree.
    static CCodeSegment* FindSegment(const std::string& strName) {
        for (CStatement* p = pProgramNode ? pProgramNode->pFirstChild : nullptr; p; p = p->pNextStatement)
            if (auto* pSegment = dynamic_cast<CCodeSegment*>(p);
                pSegment && pSegment->GetSegmentName() == strName)
                return pSegment;
        return nullptr;
    }
    // Labels are told apart by their comment, not their address, so the expected lists survive a
    // change in code size. A branch describes its target by a second call, as in "-> [End if]"; a
    // missing target gives "none".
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
            // Cuts at the last ", L", so an address such as L0012 becomes L0000 while the operands
            // before it stay. Text without that mark is left whole.
            if (nAt != std::string::npos)
                strText = strText.substr(0, nAt) + ", L0000)";
            return strText + " -> " + Describe(p->GetTarget());
        }
        // Code drops comment instructions, so this text is seen only where one is the target of a
        // branch, as in "-> [label done]". The kind has been checked, which makes the cast valid.
        case ikComment: // a user label or a case marker
            return "[" +
                   (p->GetComment() ? *p->GetComment()
                                    : static_cast<const CCommentInstruction*>(p)->GetText()) +
                   "]";
        // Only the word is compared; the cases and their targets are not part of the expected
        // text.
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
        // Not an ASSERT, since a fatal assertion cannot be used in a function that returns a
        // value. A missing segment fails the test and gives an empty list.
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
            // The end is tested before the line is added and the start after it, so neither label
            // gets into the body. Inner blocks carry other names, such as 'Statement Block', and
            // do not end it. Without a start label the body is empty.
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
    // Writes each line quoted and with a comma, the form of the expected lists, so a failed row
    // shows its actual code ready to compare.
    std::string Dump(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines)
            s += "    \"" + l + "\",\n";
        return s;
    }
};

// Each statement form: the main task's body between its start and end labels.
TEST_F(CodeSegmentsTest, StatementForms) {
    struct Row {
        const char* pszName;
        const char* pszBody; // inside "task main() { int i; ... }"
        // Goes into theSettings.ReorderCode. With 0 a loop's statement part comes after its test;
        // with 1 it comes straight after the initial expression, ahead of the end expression and
        // the test.
        int nReorder;
        std::vector<std::string> code;
    };
    // G00 is i, and G01 is the next variable or temporary. An if branches away on the opposite
    // test: "i > 3" becomes G00 <= 3 with the else part as target. In "repeat (3)" G01 is tested
    // and lowered before the statement, so it runs with 3, 2 and 1 and leaves at 0. A switch of
    // one case becomes a plain test. The two nested blocks both use G01, since j is gone when k is
    // declared.
    const Row rows[] = {
        {"if-else",
         "if (i > 3) i = 1; else i = 2;",
         0,
         {"[If start]", "TestAndBranchIntFar(G00 <= 3, L0000) -> [Else part]", "-> [Then part]",
          "[Then part]", "G00 = 1", "-> [End if]", "[Else part]", "G00 = 2", "[End if]"}},
        {"if",
         "if (i == 3) i = 1;",
         0,
         {"[If start]", "TestAndBranchIntFar(3 != G00, L0000) -> [Else part]", "-> [Then part]",
          "[Then part]", "G00 = 1", "-> [Else part]", "[Else part]"}},
        {"constant if", "if (1) i = 1; else i = 2;", 0, {"G00 = 1"}},
        {"while",
         "while (i < 10) i += 2;",
         0,
         {"[Block 'For block' start]", "[start initial expression]", "-> [Test expression part]",
          "[end expression]", "-> [Test expression part]", "[Test expression part]",
          "TestAndBranchIntFar(G00 >= 10, L0000) -> [Block 'For block' end]", "-> [Statement part]",
          "[Statement part]", "G00 += 2", "-> [end expression]", "[Block 'For block' end]"}},
        {"until",
         "until (i == 5) i++;",
         0,
         {"[Block 'For block' start]", "[start initial expression]", "-> [Test expression part]",
          "[end expression]", "-> [Test expression part]", "[Test expression part]",
          "TestAndBranchIntFar(5 != G00, L0000) -> [Statement part]", "-> [Block 'For block' end]",
          "[Statement part]", "G00 += 1", "-> [end expression]", "[Block 'For block' end]"}},
        {"do-while",
         "do { i++; } while (i != 5);",
         0,
         {"[Block ''do {} while()' block' start]", "[Beginning of Do]", "-> [Statement part]",
          "[Statement part]", "[Block 'Statement Block' start]", "G00 += 1", "[Block 'Statement Block' end]",
          "-> [Test expression part]", "[Test expression part]",
          "TestAndBranchIntFar(5 == G00, L0000) -> [end expression]", "-> [Statement part]",
          "[end expression]", "[Block ''do {} while()' block' end]"}},
        {"for bypassing the test",
         "for (i = 0; i < 10; i++) continue;",
         0,
         {"[Block 'For block' start]", "[start initial expression]", "G00 = 0", "-> [Statement part]",
          "[end expression]", "G00 += 1", "-> [Test expression part]", "[Test expression part]",
          "TestAndBranchIntFar(G00 >= 10, L0000) -> [Block 'For block' end]", "-> [Statement part]",
          "[Statement part]", "-> [end expression]", "-> [end expression]", "[Block 'For block' end]"}},
        {"for reordered",
         "for (i = 20; i < 10; i++) break;",
         1,
         {"[Block 'For block' start]", "[start initial expression]", "G00 = 20", "-> [Test expression part]",
          "[Statement part]", "-> [Block 'For block' end]", "-> [end expression]", "[end expression]",
          "G00 += 1", "-> [Test expression part]", "[Test expression part]",
          "TestAndBranchIntFar(G00 >= 10, L0000) -> [Block 'For block' end]", "-> [Statement part]",
          "[Block 'For block' end]"}},
        {"repeat",
         "repeat (3) i++;",
         0,
         {"[Block ''repeat' block' start]", "[Beginning of repeat]", "G01 = 3", "[Statement part]",
          "TestAndBranchIntFar(G01 <= 0, L0000) -> [exit 'repeat']", "G01 -= 1", "G00 += 1",
          "[end 'repeat' statement]", "-> [Statement part]", "[exit 'repeat']",
          "[Block ''repeat' block' end]"}},
        {"switch",
         "switch (i) { case 1: i = 2; break; case 2: i = 3; break; default: i = 4; }",
         0,
         {"[Block 'Switch Block' start]", "switch", "G00 = 2", "-> [Block 'Switch Block' end]", "G00 = 3",
          "-> [Block 'Switch Block' end]", "[default case label]", "G00 = 4", "[Block 'Switch Block' end]"}},
        {"switch of one case",
         "switch (i) { case 7: i = 2; }",
         0,
         {"[Block 'Switch Block' start]", "TestAndBranchIntFar(7 == G00, L0000) -> [case label 7]",
          "-> [Block 'Switch Block' end]", "G00 = 2", "[Block 'Switch Block' end]"}},
        {"goto", "goto done; i = 1; done: i = 2;", 0, {"-> [label done]", "G00 = 1", "G00 = 2"}},
        {"nested blocks",
         "{ int j; j = i; } { long k; k = i; }",
         0,
         {"[Block 'Statement Block' start]", "G01 = G00", "[Block 'Statement Block' end]",
          "[Block 'Statement Block' start]", "G01(long) = G00", "[Block 'Statement Block' end]"}},
    };
    int n = 0;
    for (const Row& row : rows) {
        // Set for every row before it compiles, so a row never inherits the value of the one
        // before.
        theSettings.ReorderCode = row.nReorder;
        // i is declared first, which is why it has G00 in all the lists.
        const std::string strProgram = std::string("task main()\n{\n  int i;\n  ") + row.pszBody + "\n}\n";
        // Not fatal, so a row that fails to compile still lets the later forms be checked. The
        // counter gives each row a file name of its own: form0.c, form1.c and so on.
        EXPECT_TRUE(CompileText(strProgram, "form" + std::to_string(n++) + ".c"))
            << row.pszName << DescribeMessages();
        EXPECT_EQ(Body("main"), row.code) << row.pszName << "\n" << Dump(Body("main"));
    }
}

} // namespace
