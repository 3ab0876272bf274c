// Constant evaluation and folding: what an expression simplifies to, the type it then has and
// the message it draws; the simplification rules one by one; the folding of two operands.
#include "tests/compiler/frontend/tree_fixture.h"

#include <cmath>
#include <limits>

namespace {

// Both x and y have g_typeInt, which the rows below print as "short": an int is 16 bits wide here,
// and long is the wider integer type. That difference decides the type of many folded results.
class FoldingTest : public TreeFixture {
  protected:
    // The base fixture is set up first, because the names are then declared in what it prepares. A
    // test that uses another constant or variable has to declare it itself before it reads an
    // expression with it.
    void SetUp() override {
        TreeFixture::SetUp();
        Var("x", g_typeInt);
        Var("y", g_typeInt);
        Var("l", g_typeLong);
        Var("f", g_typeFloat);
        Var("b", GetBoolType());
        Var("c", GetBoolType());
        Var("s", g_typeString);
        Proc("g", procSubroutine, g_typeInt);
    }
};

// One expression with the three texts expected of it. A message is written as its severity, a
// colon and its text, so "4:Shift value..." is a severity 4 message; an empty string demands that
// no message was given.
struct FoldRow {
    const char* pszExpression;
    const char* pszResult; // the text of the simplified tree
    const char* pszType;   // the text of its result type
    const char* pszMessages;
};

// Each row is simplified and then compared as text, so a failure shows the tree itself. Braces in
// an expression group operands and leave no trace in the result, whereas the parentheses in a
// result show how the tree nests: "{2 + x} + 3" must become "(2 + (x + 3))".
TEST_F(FoldingTest, ExpressionsFoldToTheirValueTypeAndMessage) {
    // Integer results wrap at 32 bits: 65536 * 65536 is 2^32 and leaves 0. Division truncates
    // toward zero, so -7 / 2 is -3 with remainder -1. A result is long if an operand was long or
    // the value does not fit a short: 100000 - 99999 is a long 1, and 30000 + 30000 a long 60000.
    // INT32_MIN / -1 is undefined in C++, so those two rows pin values that a plain host division
    // does not promise.
    const FoldRow rows[] = {
        {"7 / 2", "3", "short", ""},
        {"-7 / 2", "-3", "short", ""},
        {"-7 % 2", "-1", "short", ""},
        {"7 % -2", "1", "short", ""},
        {"1 << 31", "-2147483648", "long", ""},
        {"1 << 32", "0", "short", "4:Shift value is out of range 0..31"},
        {"1 << -1", "0", "short", "4:Shift value is out of range 0..31"},
        {"-16 >> 2", "-4", "short", ""},
        {"5 / 0", "0", "short", "4:Constant expression division by zero"},
        {"5 % 0", "0", "short", "4:Constant expression division by zero"},
        {"(-2147483647 - 1) / -1", "-2147483648", "long", ""},
        {"(-2147483647 - 1) % -1", "0", "long", ""},
        {"2147483647 + 1", "-2147483648", "long", ""},
        {"65536 * 65536", "0", "long", ""},
        {"30000 + 30000", "60000", "long", ""},
        {"100000 - 99999", "1", "long", ""},
        {"3 == 3", "1", "bool", ""},
        {"3 != 3", "0", "bool", ""},
        {"-1 < 1", "1", "bool", ""},
        {"2 && 0", "0", "bool", ""},
        {"1.5 > 1", "1", "bool", ""},
        {"2.5 % 2", "0", "short", ""},
        {"1.5 + 1", "2.5", "float", ""},
        {"1 / 4.0", "0.25", "float", ""},
        {"6 & 3", "2", "short", ""},
        {"6 | 3", "7", "short", ""},
        {"6 ^ 3", "5", "short", ""},
        {"~5", "-6", "short", ""},
        {"-{2 + 3}", "-5", "short", ""},
        {"-{1.5}", "-1.5", "float", ""},
        {"!{0}", "1", "short", ""},
        {"2 + {3 + x}", "(5 + x)", "short", ""},
        {"{2 + x} + 3", "(2 + (x + 3))", "short", ""},
        {"2 * {3 * {4 * x}}", "(24 * x)", "short", ""},
        {"0 - x", "(0 - x)", "short", ""},
        {"x - 0", "x", "short", ""},
        {"0 + x", "x", "short", ""},
        {"x << 0", "x", "short", ""},
        {"0 * x", "0", "short", ""},
        {"x * 0", "0", "short", ""},
        {"0 / x", "0", "short", ""},
        {"x / 0", "(x / 0)", "short", ""},
        // A long 0 leaves a long: the short left alone, or a short 0, would narrow what follows.
        {"{40000 & 15} + 1", "1", "long", ""},
        {"l + 0", "l", "long", ""},
        {"x + {40000 - 40000}", "(x + 0)", "long", ""},
        {"x * {40000 - 40000}", "0", "long", ""},
        {"{40000 - 40000} / x", "0", "long", ""},
        {"{40000 - 40000} << x", "0", "long", ""},
        {"0 << x", "0", "short", ""},
        {"-{40000 - 39999}", "-1", "long", ""},
        {"~{40000 - 40001}", "0", "long", ""},
        {"5 || x", "1", "short", ""},
        {"0 && x", "(0 && x)", "bool", ""},
        {"!{x < y}", "(x >= y)", "bool", ""},
        {"!{x == y}", "(x != y)", "bool", ""},
        {"!{b && c}", "(!(b && c))", "bool", ""},
        {"b == true", "(b != false)", "bool", ""},
        {"true != b", "(b == false)", "bool", ""},
        {"b == 1", "(b == 1)", "bool", "3:Invalid '==' operation for types 'bool' and 'short'"},
        {"b == false", "(b == false)", "bool", ""},
        {"\"a\" + \"b\"", "(\"a\" + \"b\")", "string", ""},
        // A call is never folded away.
        {"0 * g()", "(0 * g)", "short", ""},
        {"g() * 0", "(g * 0)", "short", ""},
        {"0 / g()", "(0 / g)", "short", ""},
        {"0 << g()", "(0 << g)", "long", ""},
        {"0 * {x = 3}", "(0 * (x = 3))", "short", "3:Assignment '=' embedded in expression"},
        {"1 ? 2 : 3", "(1 ? 2 : 3)", "short", ""},
        // A comparison is typed without its operands: a fault folded below it is reported once.
        {"{{1 / 0} * x << 2} > 3", "0", "bool", "4:Constant expression division by zero"},
        {"{x * {5 % 0}} >> 2 < 1", "1", "bool", "4:Constant expression division by zero"},
        {"{x * {1 / 0} << 40} == 1", "0", "bool", "4:Constant expression division by zero"},
    };
    for (const FoldRow& row : rows) {
        // Messages would otherwise pile up from row to row, and a row that expects none would fail
        // for the fault of an earlier one.
        ClearMessages();
        CExpression* pResult = Parse(row.pszExpression);
        // A null tree ends the whole table, since the next lines dereference it. The other checks
        // let the remaining rows run.
        ASSERT_NE(pResult, nullptr) << row.pszExpression;
        EXPECT_EQ(pResult->GetText(), row.pszResult) << row.pszExpression;
        EXPECT_EQ(TypeText(pResult), row.pszType) << row.pszExpression;
        EXPECT_EQ(MessageText(), row.pszMessages) << row.pszExpression;
    }
}

TEST_F(FoldingTest, MessagesStandAtTheExpression) {
    Parse("1 / 0");
    // The expected row holds file, line, severity and text. The table above leaves out file and
    // line, so this is where the position of a folding message is pinned.
    const std::vector<MessageRow> expected = {{"main.c", kLine, 4, "Constant expression division by zero"}};
    EXPECT_EQ(Messages(), expected);
}

// The value that Evaluate gives a constant expression, whether or not it was simplified.
TEST_F(FoldingTest, EvaluateGivesTheValueOfConstantExpressions) {
    // The two constants differ in width: k is a short 40, so k + 2 stays short, while big makes
    // big * 2 a long 200000.
    Const("k", g_typeInt, 40);
    Const("big", g_typeLong, 100000);
    struct Row {
        const char* pszExpression;
        int32_t nValue;
        const char* pszType;
    };
    // Casts from float drop the fraction toward zero, so -2.7 gives -2, and clamp at the ends of
    // the range: 3000000000.0 lies above INT32_MAX and becomes INT32_MAX. The last two rows name
    // the variable x and still have a value: an assignment has that of its right side, and a
    // product with 0 is 0 whatever x holds.
    const Row rows[] = {
        {"k + 2", 42, "short"},
        {"big * 2", 200000, "long"},
        {"k ? 1 : 2", 1, "short"},
        {"0 ? 1 : k", 40, "short"},
        {"(long) 7", 7, "long"},
        {"(short) 2.7", 2, "short"},
        {"(short) -2.7", -2, "short"},
        {"(long) 3000000000.0", INT32_MAX, "long"},
        {"(long) -3000000000.0", INT32_MIN, "long"},
        {"-k", -40, "short"},
        {"!k", 0, "short"},
        {"~k", -41, "short"},
        {"sizeof(l)", 4, "short"},
        {"sizeof(x)", 2, "short"},
        {"x = 5", 5, "short"},
        {"0 * x", 0, "short"},
    };
    for (const Row& row : rows) {
        // Read hands back the tree as written, where Parse would simplify it first. Evaluate
        // therefore has to work out the value by itself.
        CExpression* pExpr = Read(row.pszExpression);
        COperand op;
        CTypeDescriptor type;
        pExpr->Evaluate(op, type);
        EXPECT_EQ(op.GetValue(), row.nValue) << row.pszExpression;
        EXPECT_EQ(GetTypeDescriptorText(type), row.pszType) << row.pszExpression;
    }
    // The float cast stands apart because Row holds an integer value. 3.0f is exactly
    // representable, so comparing for equality is sound.
    COperand op;
    CTypeDescriptor type;
    Read("(float) 3")->Evaluate(op, type);
    EXPECT_EQ(op.GetDataType(), dtFloat);
    EXPECT_EQ(op.GetFloatValue(), 3.0f);
}

TEST_F(FoldingTest, EvaluatingAVariableThatIsNotConstantIsAnError) {
    COperand op;
    // The outputs are filled beforehand with values that evaluating x would not give by chance: 9,
    // and long where x itself is short. Finding them again afterwards shows that a failed Evaluate
    // wrote to neither.
    op.SetIntegerConstant(9, dtShort, nullptr);
    CTypeDescriptor type = g_typeLong;
    Read("x")->Evaluate(op, type);
    EXPECT_EQ(MessageText(), "4:expression 'x' is not constant");
    EXPECT_EQ(op.GetValue(), 9); // the outputs stay as they were
    EXPECT_EQ(GetTypeDescriptorText(type), "long");
}

// Reading k++ gives 5, the value before the step, while folding it leaves 6. The constant itself
// is not changed by any of this: after k++, ++k still gives 6 rather than 7, and the folded k--
// gives 4.
TEST_F(FoldingTest, PostfixIncrementEvaluatesToTheOldValueButFoldsToTheNewOne) {
    Const("k", g_typeInt, 5);
    EXPECT_EQ(Read("k++")->GetIntegerValue(), 5);
    EXPECT_EQ(Read("++k")->GetIntegerValue(), 6);
    EXPECT_EQ(Parse("k++")->GetText(), "6");
    EXPECT_EQ(Parse("k--")->GetText(), "4");
}

// The operands carry pool index -1 with their text, so equality has to compare the characters;
// comparing the indices would call "ab" and "AB" equal. Joining them gives another pool operand
// that again has index -1 and holds its text.
TEST_F(FoldingTest, StringsFoldByTextAndKeepTheirPoolPlaceOpen) {
    COperand left, right, result;
    left.SetPooledString(-1, "ab");
    right.SetPooledString(-1, "ab");
    CTypeDescriptor type;
    // The variable x takes no part in the folding. It merely fills the expression argument, and
    // the values come from the two operands.
    CExpression* pAt = Read("x");
    FoldBinaryConstants(pAt, left, tokEqual, right, result, type);
    EXPECT_EQ(result.GetValue(), 1);
    EXPECT_EQ(type, GetBoolType());
    right.SetPooledString(-1, "AB");
    FoldBinaryConstants(pAt, left, tokEqual, right, result, type);
    EXPECT_EQ(result.GetValue(), 0); // case counts
    // In character order 'a' (97) follows 'A' (65), so "ab" is not less than "AB".
    FoldBinaryConstants(pAt, left, tokLess, right, result, type);
    EXPECT_EQ(result.GetValue(), 0);
    FoldBinaryConstants(pAt, left, tokPlus, right, result, type);
    EXPECT_EQ(result.GetSourceType(), srcConstantPool);
    EXPECT_EQ(result.GetValue(), -1);
    EXPECT_EQ(result.GetStringValue(), "abAB");
    EXPECT_EQ(type, g_typeInt);
    // An operator without a meaning for strings still fills the result, with a short 0, so what
    // the previous call left there does not survive.
    FoldBinaryConstants(pAt, left, tokMinus, right, result, type);
    EXPECT_EQ(result.GetDataType(), dtShort);
    EXPECT_EQ(result.GetValue(), 0);
}

// 30000 + 30000 exceeds 32767, so the operand becomes a long 60000, yet the type handed back is
// still the operands' short type. The two outputs can disagree, and a caller that needs the width
// of the value must ask the operand. The tree for the same sum in the table above does report
// long.
TEST_F(FoldingTest, TwoShortOperandsGiveALongValueOfTheShortType) {
    COperand left, right, result;
    left.SetIntegerConstant(30000, dtShort, nullptr);
    right.SetIntegerConstant(30000, dtShort, nullptr);
    CTypeDescriptor type;
    FoldBinaryConstants(Read("x"), left, tokPlus, right, result, type);
    EXPECT_EQ(result.GetDataType(), dtLong);
    EXPECT_EQ(result.GetValue(), 60000);
    EXPECT_EQ(type, g_typeInt);
    EXPECT_EQ(type.nDataType, dtShort);
}

TEST_F(FoldingTest, FloatComparisonsWithNaNAreFalseExceptNotEqual) {
    COperand nan, one, result;
    nan.SetFloatConstant(std::numeric_limits<float>::quiet_NaN(), nullptr);
    one.SetFloatConstant(1.0f, nullptr);
    CTypeDescriptor type;
    CExpression* pAt = Read("x");
    // Every comparison operator but != is in this list. An implementation that derived >= by
    // negating < would answer 1 for NaN and fail here.
    for (int nOperator : {tokEqual, tokGreater, tokLess, tokGreaterEqual, tokLessEqual}) {
        FoldBinaryConstants(pAt, nan, nOperator, one, result, type);
        EXPECT_EQ(result.GetValue(), 0) << GetTokenName(nOperator);
    }
    FoldBinaryConstants(pAt, nan, tokNotEqual, one, result, type);
    EXPECT_EQ(result.GetValue(), 1);
    // With a float on the left, the short 0 is divided by as a float, which gives infinity. The
    // division by zero message of 5 / 0 belongs to integer operands.
    FoldBinaryConstants(pAt, one, tokSlash, COperand(srcImmediate, 0, dtShort, nullptr, true), result, type);
    EXPECT_TRUE(std::isinf(result.GetFloatValue())); // not checked, no message
    EXPECT_EQ(MessageText(), "");
}

// OrderOperands swaps the operands in place and returns whether it did. A second call on (1 + x)
// returns false, so a caller that repeats until nothing changes comes to an end.
TEST_F(FoldingTest, StandardOrderPutsConstantsFirstAndTheTargetFirstOfAll) {
    // The static_cast is unchecked, so the text read must have a binary operator at its root.
    auto* pSum = static_cast<CBinaryExpr*>(Read("x + 1"));
    EXPECT_TRUE(pSum->OrderOperands(nullptr));
    EXPECT_EQ(pSum->GetText(), "(1 + x)");
    EXPECT_FALSE(pSum->OrderOperands(nullptr));
    auto* pOther = static_cast<CBinaryExpr*>(Read("y + x"));
    // The target is read as a tree of its own, so it has to be matched with the operand x by what
    // it names and not by node address.
    CExpression* pTarget = Read("x");
    EXPECT_TRUE(pOther->OrderOperands(pTarget));
    EXPECT_EQ(pOther->GetText(), "(x + y)");
    // Adding to a string joins text, where the order of the operands matters, so the constant must
    // stay on the right.
    auto* pText = static_cast<CBinaryExpr*>(Read("s + 1"));
    EXPECT_FALSE(pText->OrderOperands(nullptr));
}

// The outer comparison goes away if it is == or != against 0 and its other side is itself a test.
// With == the inner test is inverted, so {x < y} == 0 becomes x >= y; with != it is kept. A plain
// x is no test, and against 1 or with > the tree must stay untouched and the method return false.
TEST_F(FoldingTest, ComparisonWithZeroTakesTheInnerTest) {
    struct Row {
        const char* pszExpression;
        bool bChanged;
        const char* pszResult;
    };
    const Row rows[] = {
        {"{x < y} == 0", true, "(x >= y)"},
        {"{x < y} != 0", true, "(x < y)"},
        {"0 == {x == y}", true, "(x != y)"},
        {"!x == 0", true, "(x != 0)"},
        {"0 != !x", true, "(0 == x)"},
        {"x == 0", false, "(x == 0)"},
        {"{x < y} == 1", false, "((x < y) == 1)"},
        {"{x < y} > 0", false, "((x < y) > 0)"},
    };
    for (const Row& row : rows) {
        auto* pExpr = static_cast<CBinaryExpr*>(Read(row.pszExpression));
        EXPECT_EQ(pExpr->SimplifyComparisonWithZero(), row.bChanged) << row.pszExpression;
        EXPECT_EQ(pExpr->GetText(), row.pszResult) << row.pszExpression;
    }
}

// The condition is worked out with the given value in place of the symbol: x < 10 holds for 0 and
// fails for 10. False also stands for "cannot tell", as with y < 10, so a caller may rely on true
// but must not take false as proof that the condition fails.
TEST_F(FoldingTest, TrueWhenSymbolEqualsAsksTheConditionWithTheValue) {
    CSymbol* pX = symbols["x"];
    EXPECT_TRUE(Read("x < 10")->IsTrueWhenSymbolEquals(pX, 0));
    EXPECT_FALSE(Read("x < 10")->IsTrueWhenSymbolEquals(pX, 10));
    EXPECT_TRUE(Read("10 > x")->IsTrueWhenSymbolEquals(pX, 3));
    EXPECT_FALSE(Read("y < 10")->IsTrueWhenSymbolEquals(pX, 0));
    EXPECT_TRUE(Read("(x < 10)")->IsTrueWhenSymbolEquals(pX, 0));
    CExpression* pCondition = Read("x != y");
    EXPECT_FALSE(pCondition->IsTrueWhenSymbolEquals(pX, 0)); // y is not known
    EXPECT_EQ(pCondition->GetText(), "(x != y)");            // the operands came back
}

// Both outputs are filled when a plain = assigns a constant to a variable. x += 3 is refused
// because its result depends on what x held before, and x = y because y has no known value.
TEST_F(FoldingTest, ConstantAssignmentOfALoopInitialiser) {
    CVariableSymbol* pSymbol = nullptr;
    int32_t nValue = 0;
    EXPECT_TRUE(Read("x = 3")->GetConstantAssignment(pSymbol, nValue));
    EXPECT_EQ(pSymbol, symbols["x"]);
    EXPECT_EQ(nValue, 3);
    EXPECT_FALSE(Read("x = y")->GetConstantAssignment(pSymbol, nValue));
    EXPECT_FALSE(Read("x += 3")->GetConstantAssignment(pSymbol, nValue));
}

// The source groups from the left, as ((x + y) + x) + 4. After folding, each + has its chain on
// the right, with the operands still in their written order.
TEST_F(FoldingTest, LongChainsAreReassociatedToTheRight) {
    CExpression* pExpr = Parse("x + y + x + 4");
    EXPECT_EQ(pExpr->GetText(), "(x + (y + (x + 4)))");
    EXPECT_EQ(MessageText(), "");
}

// Only as far as every step keeps its width: the shorts before a long are summed as shorts, and
// the steps after a long are long.
TEST_F(FoldingTest, ChainsAreReassociatedOnlyWhereEachStepKeepsItsWidth) {
    // Regrouping to x + (y + (l + 4)) would add y as a long. With x and y both 20000, the 16-bit
    // sum wraps to -25536, while the long sum would be 40000, so x + y has to stay together.
    EXPECT_EQ(Parse("x + y + l + 4")->GetText(), "((x + y) + (l + 4))");
    // Here the opposite would go wrong: joining x + y on the right would turn two long additions
    // into a short one that can wrap.
    EXPECT_EQ(Parse("l + x + y")->GetText(), "((l + x) + y)");
    EXPECT_EQ(Parse("l * x * y")->GetText(), "((l * x) * y)");
    EXPECT_EQ(Parse("x + l + y")->GetText(), "(x + (l + y))");
    EXPECT_EQ(Parse("l | x | y")->GetText(), "(l | (x | y))"); // the same bits at either width
    EXPECT_EQ(Parse("x + 30000 + 30000")->GetText(), "((x + 30000) + 30000)");
    EXPECT_EQ(Parse("x + 3 + 4")->GetText(), "(x + 7)");
    EXPECT_EQ(MessageText(), "");
}

} // namespace
