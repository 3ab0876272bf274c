// The comments the code generator gives the instructions of an expression computed in a
// temporary, through whole compiles: each operation names its own operator, whatever operators
// came before it in the program.
#include "tests/compiler/codegen/code_operations_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class OperationCommentsTest : public CodeOperationsFixture {
  protected:
    // The comments of task main's arithmetic, in code order.
    static std::vector<std::string> ArithmeticComments() {
        std::vector<std::string> comments;
        CCodeSegment* pSegment = FindSegment("main");
        if (!pSegment)
            return comments;
        for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext())
            if (p->Is<CArithInstruction>() && p->GetComment())
                comments.push_back(*p->GetComment());
        return comments;
    }
};

TEST_F(OperationCommentsTest, EachOperationNamesItsOperator) {
    ASSERT_TRUE(CompileText("int a = 1;\nint b = 2;\nint r;\ntask main()\n{\n"
                            "  r = a * 3 - b / 2;\n  r = a - b * 5;\n  r = a + b % 6;\n  r = a - (b | 6);\n"
                            "  r = a / 3 - b * 2;\n}\n"))
        << DescribeMessages();
    const std::vector<std::string> expected = {
        "Store in temp variable",     "Perform / on temp variable", "Store in temp variable",
        "Perform * on temp variable", "Store in temp variable",     "Perform | on temp variable",
        "Store in temp variable",     "Perform * on temp variable",
    };
    EXPECT_EQ(ArithmeticComments(), expected) << Dump(ArithmeticComments());
}

} // namespace
