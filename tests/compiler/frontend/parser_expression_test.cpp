// The expression parser: operands, precedence, assignments and their marks, casts, indices,
// member accesses, calls, and the #if expressions of the preprocessor.
#include "tests/compiler/frontend/parser_test_support.h"

#include <climits>

using ParserExpressionTest = ParserFixture;

namespace {

// Parses short programs and compares what comes out. A row's expression is spliced into "v = ..."
// inside main, the assignment node is fetched, and the text of its right operand is compared,
// where the parentheses show how the parser grouped the operands. The other tests take the same
// path: parse first, then read the tree, the variables' marks and the messages, which belong to
// the latest parse. A test that parses more than once calls Restart in between.
struct TextRow {
    const char* pszExpression; // the right side of "v = ..."
    const char* pszText;       // the text of the parsed right side
};

} // namespace

// Grouping by precedence, left to right among equals; the folded and standardised forms.
TEST_F(ParserExpressionTest, GroupsByPrecedence) {
    // The printed text tells a folded constant from an operator node: "-5" comes back bare, while
    // "- a" keeps its unary node and prints as "(-a)". Parentheses written in the source survive
    // too, so "(a)" does not shrink to "a".
    const TextRow rows[] = {
        {"a - b - c", "((a - b) - c)"},
        {"a + b * c", "(a + (b * c))"},
        {"a * b + c", "((a * b) + c)"},
        {"a << b + c", "(a << (b + c))"},
        {"a == b && c", "((a == b) && c)"},
        {"a | b ^ c & d", "(a | (b ^ (c & d)))"},
        {"a ? b : c ? d : c", "(a ? b : (c ? d : c))"},
        {"- a", "(-a)"},
        {"-5", "-5"},
        {"!0", "1"},
        {"(a)", "(a)"},
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.pszExpression);
        // Each row declares the same names again, so the symbols and messages of the row before
        // must be gone.
        Restart();
        ASSERT_TRUE(ParseInMain(std::string("int v, a, b, c, d;\nv = ") + row.pszExpression + ";"));
        auto* pAssignment = dynamic_cast<CBinaryExpr*>(MainExpression());
        // The cast gives null for anything but a binary node. ASSERT then leaves the whole test,
        // so the dereference below is not reached and the remaining rows do not run.
        ASSERT_NE(pAssignment, nullptr) << DescribeMessages();
        EXPECT_EQ(pAssignment->pRight->GetText(), row.pszText) << DescribeMessages();
    }
}

TEST_F(ParserExpressionTest, SignedNumbersFoldIntoOneConstant) {
    // Holds the value and the type that the constant itself must have, whatever the type of the
    // variable it is assigned to.
    struct Row {
        const char* pszExpression;
        int32_t nValue;
        int nDataType;
    };
    // The type follows the signed value: -32768 still fits 16 bits and stays dtShort, -40000 does
    // not and becomes dtLong. For -2147483648 the digits alone are one more than INT_MAX, so the
    // result is right only if the sign is taken together with the number.
    const Row rows[] = {
        {"-5", -5, dtShort},
        {"-40000", -40000, dtLong},
        {"+7", 7, dtShort},
        {"!0", 1, dtShort},
        {"!3", 0, dtShort},
        {"-32768", -32768, dtShort},
        {"-2147483648", INT_MIN, dtLong},
        {"2147483647", INT_MAX, dtLong},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszExpression);
        Restart();
        ASSERT_TRUE(ParseInMain(std::string("long v;\nv = ") + row.pszExpression + ";"));
        auto* pAssignment = dynamic_cast<CBinaryExpr*>(MainExpression());
        ASSERT_NE(pAssignment, nullptr) << DescribeMessages();
        // This cast is the proof of folding. A sign or '!' left as an operator would be a unary
        // node and give null here. A conversion node to the long target would fail as well.
        auto* pConstant = dynamic_cast<CNumericConstExpr*>(pAssignment->pRight);
        ASSERT_NE(pConstant, nullptr) << pAssignment->pRight->GetText();
        EXPECT_EQ(pConstant->nIntegerValue, row.nValue);
        EXPECT_EQ(pConstant->type.nDataType, row.nDataType);
    }
}

// The right operand must be a single float constant holding -1.5, with no unary minus above it.
TEST_F(ParserExpressionTest, AFloatSignFoldsToo) {
    ASSERT_TRUE(ParseInMain("float f;\nf = -1.5;"));
    auto* pConstant = dynamic_cast<CNumericConstExpr*>(dynamic_cast<CBinaryExpr*>(MainExpression())->pRight);
    ASSERT_NE(pConstant, nullptr);
    EXPECT_FLOAT_EQ(pConstant->fFloatValue, -1.5f);
    EXPECT_EQ(pConstant->type.nDataType, dtFloat);
}

// "x = y = 0" is one assignment inside the right side of another, and both targets get bAssigned.
// The operators that change an existing value, "+=" and "++", are checked through a mark of their
// own, bUpdated.
TEST_F(ParserExpressionTest, AssignmentsGroupToTheRightAndMarkTheirTargets) {
    ASSERT_TRUE(ParseInMain("int x, y, z, w;\nx = y = 0;\nz += 1;\n++w;"));
    EXPECT_EQ(MainExpression(0)->GetText(), "(x = (y = 0))");
    EXPECT_TRUE(Variable("x")->bAssigned);
    EXPECT_TRUE(Variable("y")->bAssigned);
    EXPECT_TRUE(Variable("z")->bUpdated);
    EXPECT_TRUE(Variable("w")->bUpdated);
}

TEST_F(ParserExpressionTest, PostfixIncrementReadsAndMakesAPostfixNode) {
    ASSERT_TRUE(ParseInMain("int x, y;\ny = x++ + 1;"));
    // The outer cast takes the assignment, whose right side is the sum. The increment is then the
    // sum's left operand, because it binds tighter than '+'.
    auto* pSum = dynamic_cast<CBinaryExpr*>(dynamic_cast<CBinaryExpr*>(MainExpression())->pRight);
    ASSERT_NE(pSum, nullptr);
    auto* pUnary = dynamic_cast<CUnaryExpr*>(pSum->pLeft);
    ASSERT_NE(pUnary, nullptr);
    EXPECT_TRUE(pUnary->bPostfix);
    EXPECT_EQ(pUnary->nOperator, tokIncrement);
    // The old value of x goes into the sum, so x counts as read and not just as changed.
    EXPECT_TRUE(Variable("x")->bRead);
}

// Only a whole-statement x++ drops its copy of the old value: assigned, the old value is the value.
TEST_F(ParserExpressionTest, PostfixIncrementKeepsItsValueWhenAssigned) {
    // Holds a statement and whether its increment or decrement node must still be marked as
    // postfix.
    struct Row {
        const char* pszStatement;
        bool bPostfix;
    } rows[] = {{"y = x++;", true}, {"y = z = x--;", true}, {"y = (long) x++;", true}, {"x++;", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszStatement);
        Restart();
        ASSERT_TRUE(ParseInMain(std::string("int x, y, z;\n") + row.pszStatement));
        CExpression* pExpr = MainExpression();
        // Goes down the right operands to the innermost value. "y = z = x--" is "(y = (z = x--))",
        // so two steps lead to the decrement, while "x++;" has no binary node and the loop does
        // nothing.
        while (auto* pBinary = dynamic_cast<CBinaryExpr*>(pExpr))
            pExpr = pBinary->pRight;
        // In "(long) x++" the cast encloses the increment, so one more level has to be taken off.
        if (auto* pCast = dynamic_cast<CCastExpr*>(pExpr))
            pExpr = pCast->pOperand;
        auto* pUnary = dynamic_cast<CUnaryExpr*>(pExpr);
        ASSERT_NE(pUnary, nullptr) << DescribeMessages();
        EXPECT_EQ(row.bPostfix, pUnary->bPostfix);
    }
}

// Variables of a typedef alias or enum are variables: they take assignments like any other.
TEST_F(ParserExpressionTest, VariablesOfATypedefAreAssignable) {
    // Three cases share one program: an alias variable, an enum variable and a const alias
    // variable. The first two must not be refused as non-variables. The last must be refused as
    // const, which shows that 'const' holds when the type comes from a typedef.
    ASSERT_TRUE(ParseInMain("T v;\nv = 1;\nE e;\ne = eB;\nconst T c = 3;\nc = 4;",
                            "typedef int T;\ntypedef enum { eA, eB } E;\n"));
    EXPECT_FALSE(HasMessage("Invalid assignment to a non-variable")) << DescribeMessages();
    EXPECT_TRUE(HasMessage("Invalid assignment to a 'const'")) << DescribeMessages();
    EXPECT_TRUE(Variable("v")->bAssigned);
}

TEST_F(ParserExpressionTest, CastsAndWhatIsNoCast) {
    ASSERT_TRUE(ParseInMain("int x;\nlong y;\ny = (long) x;"));
    EXPECT_NE(dynamic_cast<CCastExpr*>(dynamic_cast<CBinaryExpr*>(MainExpression())->pRight), nullptr)
        << DescribeMessages();
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    // Neither word is accepted as a type name, so the parentheses do not form a cast and the
    // keyword itself is reported.
    for (const char* pszKeyword : {"word", "double"}) {
        Restart();
        ASSERT_TRUE(ParseInMain(std::string("int x, y;\ny = (") + pszKeyword + ") x;"));
        EXPECT_TRUE(HasMessage(std::string("Unexpected scanner token-> '") + pszKeyword + "'"))
            << pszKeyword << DescribeMessages();
    }
}

TEST_F(ParserExpressionTest, IndexTypoIsRepairedWithAWarning) {
    // The closing brace stands where ']' belongs. The parser takes it as the bracket, and the
    // index it had already read stays in the reference.
    ASSERT_TRUE(ParseInMain("int a[3];\nint v;\nv = a[1};"));
    // The whole list of texts is compared, so a second, follow-on message would fail the test too.
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"expecting ']' and found '}'. Typing error assumed and ']' used."})
        << DescribeMessages();
    auto* pReference = dynamic_cast<CVariableRefExpr*>(dynamic_cast<CBinaryExpr*>(MainExpression())->pRight);
    ASSERT_NE(pReference, nullptr);
    EXPECT_NE(pReference->pIndices[0], nullptr);
}

// The first use of q reports it and declares it as an implicit variable. The second use finds that
// symbol, so the list holds one message and not two.
TEST_F(ParserExpressionTest, UndefinedVariableIsDeclaredOnce) {
    ASSERT_TRUE(ParseInMain("int v;\nv = q;\nv = q + 1;"));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Undefined variable 'q'. 'short' assumed."})
        << DescribeMessages();
    ASSERT_NE(Variable("q"), nullptr);
    EXPECT_TRUE(Variable("q")->bImplicit);
}

TEST_F(ParserExpressionTest, AssignmentMessages) {
    // Holds whole programs, as some rows need a constant or a task outside main.
    struct Row {
        const char* pszProgram;
        const char* pszMessage;
    };
    const Row rows[] = {
        {"const int k = 3;\ntask main()\n{\n  k = 4;\n}\n", "Invalid assignment to a 'const'"},
        {"task t() { }\ntask main()\n{\n  t = 4;\n}\n", "Invalid assignment to a non-variable"},
        {"task main()\n{\n  int x;\n  x = ;\n}\n", "Invalid assignment expression"},
        {"task main()\n{\n  int x;\n  x = &3;\n}\n", "Illegal unary '&' operator"},
        {"task main()\n{\n  int x;\n  x = (int);\n}\n", "Invalid expression after cast"},
    };
    for (const Row& row : rows) {
        Restart();
        // Parse returns true for these faulty programs as well, so only the messages tell that
        // something was refused.
        ASSERT_TRUE(Parse(row.pszProgram));
        EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszProgram << DescribeMessages();
    }
}

TEST_F(ParserExpressionTest, MemberAccesses) {
    // Goes in ahead of main, so p and n are globals here and the statements under test need no
    // declarations of their own.
    const char* pszStruct = "typedef struct { int a; int b[2]; } TPair;\nTPair p;\nint n;\n";
    ASSERT_TRUE(ParseInMain("n = p.a + p.b[1];", pszStruct));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    auto* pSum = dynamic_cast<CBinaryExpr*>(dynamic_cast<CBinaryExpr*>(MainExpression())->pRight);
    ASSERT_NE(pSum, nullptr);
    EXPECT_NE(dynamic_cast<CMemberAccessExpr*>(pSum->pLeft), nullptr);
    EXPECT_EQ(pSum->GetText(), "(p.a + p.b[1])");

    struct Row {
        const char* pszStatement;
        const char* pszMessage;
    };
    // The two failures differ in where the lookup stops: n is an int and has no members at all,
    // while p is a struct that lacks the member c.
    const Row rows[] = {
        {"n = n.a;", "'n' is not a 'struct' variable"},
        {"n = p.c;", "'c' is not a 'struct' element of struct variable 'p'"},
    };
    for (const Row& row : rows) {
        Restart();
        ASSERT_TRUE(ParseInMain(row.pszStatement, pszStruct));
        EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszStatement << DescribeMessages();
    }
}

// A missing argument ends the list early, so the call's closing parenthesis is not found where the
// parser looks for it. The spelling "Ummatched" belongs to the text being looked up and must stay
// the same as in the parser's message.
TEST_F(ParserExpressionTest, DoubledCommasEndTheArgumentList) {
    for (const char* pszCall : {"f(,x);", "f(x,,x);"}) {
        Restart();
        ASSERT_TRUE(ParseInMain(std::string("int x;\n") + pszCall, "void f(int a, int b) { }\n"));
        EXPECT_TRUE(HasMessage("Ummatched left parenthesis '('")) << pszCall << DescribeMessages();
    }
}

TEST_F(ParserExpressionTest, MainWithoutTask) {
    ASSERT_TRUE(Parse("main()\n{\n}\n"));
    EXPECT_TRUE(HasMessage("'task' keyword missing before 'main'")) << DescribeMessages();
}

// An array bound has to be known while parsing, and x is a plain variable, so "x + 1" cannot be
// folded.
TEST_F(ParserExpressionTest, ConstantExpressionExpected) {
    ASSERT_TRUE(Parse("int x;\nint a[x + 1];\ntask main() { }"));
    EXPECT_EQ(Message("Constant Expression Expected").nSeverity, 5) << DescribeMessages();
}

// The preprocessor evaluates #if lines with this parser.
TEST_F(ParserExpressionTest, PreprocessorConditions) {
    struct Row {
        const char* pszCondition;
        bool bTrue;
        const char* pszMessage; // expected among the messages, or null for none at all
    };
    // In "1 ? 0 : 1" the chosen value 0 decides, not the condition 1, so the #else part is taken.
    // The last two rows cannot be evaluated: they are reported and count as false.
    const Row rows[] = {
        {"1 + 2 * 3 == 7", true, nullptr},
        {"(4 - 5) < 0 && !0", true, nullptr},
        {"1 ? 0 : 1", false, nullptr},
        {"ONE == 1", true, nullptr},
        {"defined(ONE) && !defined(TWO)", true, nullptr},
        {"UNDEFINED", false, "Undefined preprocessor variable 'UNDEFINED'."},
        {"sizeof(x)", false, "Unexpected scanner token-> 'sizeof'"},
    };
    for (const Row& row : rows) {
        Restart();
        ASSERT_TRUE(Parse(std::string("#define ONE 1\n#if ") + row.pszCondition +
                          "\nint yes;\n#else\nint no;\n#endif\ntask main() { }\n"));
        // Both variables are looked up, so the test also fails if both branches or neither of them
        // were compiled.
        EXPECT_EQ(Variable("yes") != nullptr, row.bTrue) << row.pszCondition << DescribeMessages();
        EXPECT_EQ(Variable("no") != nullptr, !row.bTrue) << row.pszCondition << DescribeMessages();
        if (row.pszMessage)
            EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszCondition << DescribeMessages();
        else
            EXPECT_TRUE(Messages().empty()) << row.pszCondition << DescribeMessages();
    }
}
