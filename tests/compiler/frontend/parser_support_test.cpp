// Parser support: the token expectations and their repairs, array bounds, the declaration record
// and the operator precedence.
#include "tests/compiler/frontend/parser_test_support.h"

#include <ostream>

namespace {

// One program and the single message looked up in its output. Only that message is compared, so a
// program that makes further messages still passes its row.
struct RepairRow {
    const char* pszProgram; // a whole program
    int nLine;              // 1-based line of the message
    // 3 in the first seven rows and 4 in the other seven. TreatTokenSubstitutionsAsErrors raises
    // at least two of the 3s to 4, so these values hold with that setting off.
    int nSeverity;
    const char* pszText;
};

// Each program makes the message on the line given; parsing goes on.
const RepairRow g_repairRows[] = {
    {"task main()\n{\n  int x;\n  x = 1\n  if (x) x = 2;\n}\n", 4, 3,
     "Missing ';' has been automatically inserted by compiler"},
    {"task main()\n{\n  int x;\n  x = 1 }\n", 4, 3,
     "';' expected before '}'. Automatically inserted by compiler"},
    {"task main()\n{\n  int x;\n  x = 1:\n}\n", 4, 3, "':' found instead of ';'. Typing error?"},
    {"task main()\n{\n  int x;\n  switch (x)\n  {\n  case 3;\n    break;\n  }\n}\n", 6, 3,
     "';' found instead of ':'. Typing error?"},
    {"task main()\n{\n  int x, a, b;\n  x = (a + b;\n}\n", 4, 3,
     "Ummatched left parenthesis '(' before ';'. Automatically inserted."},
    {"int f(int v) { return v; }\ntask main()\n{\n  int x;\n  if (f(1)\n    x = 1;\n}\n", 5, 3,
     "Ummatched left parenthesis '(' at end of line. Automatically inserted."},
    {"task main()\n{\n  int a[2];\n  a[1} = 3;\n}\n", 4, 3,
     "expecting ']' and found '}'. Typing error assumed and ']' used."},
    {"int a[2][3][4];\ntask main() { }\n", 1, 4, "Too many array indices. Max allowed is '2'."},
    {"task main()\n{\n  int x;\n  int a[x];\n}\n", 4, 4, "Invalid array bound specification."},
    {"task main()\n{\n  int\n}\n", 4, 4, "Missing 'Identifier' before '}'"},
    {"task main()\n{\n  int x, y;\n  x = 1 y = 2;\n}\n", 4, 4, "Expected->';'. Found 'y'"},
    {"task main()\n{\n  int x;\n  x = (1 + 2};\n}\n", 4, 4, "'}' found instead of ')'. Typing error?"},
    {"task main()\n{\n  int x;\n  x = 1;\n", 2, 4, "Ummatched left brace '{'"},
    {"task main()\n{\n  int x;\n  x = (1 + 2 x;\n}\n", 4, 4, "Ummatched left parenthesis '('"},
};

// The row's message names its test (else the name is the row's bytes, pointers included, and
// changes with every build).
void PrintTo(const RepairRow& row, std::ostream* pStream) {
    *pStream << row.pszText;
}

} // namespace

// GoogleTest builds a new fixture for each row, so each program starts from fresh tables without a
// call to Restart.
class ParserRepairTest : public ParserFixture, public ::testing::WithParamInterface<RepairRow> {};

TEST_P(ParserRepairTest, ReportsTheRepairOnItsLine) {
    const RepairRow& row = GetParam();
    // True means that the file was opened and read; a program full of errors returns true as well.
    ASSERT_TRUE(Parse(row.pszProgram));
    const MessageRow message = Message(row.pszText);
    EXPECT_EQ(message.strText, row.pszText) << row.pszProgram << DescribeMessages();
    EXPECT_EQ(message.nLine, row.nLine) << row.pszProgram << DescribeMessages();
    EXPECT_EQ(message.nSeverity, row.nSeverity) << row.pszProgram << DescribeMessages();
}

// The tests are numbered by the position of their row, from 0, so a row put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Repairs, ParserRepairTest, ::testing::ValuesIn(g_repairRows));

using ParserSupportTest = ParserFixture;

// A repaired statement is the statement the user meant: the if after the missing ';' is parsed.
TEST_F(ParserSupportTest, MissingSemicolonBeforeIfLeavesTheIfIntact) {
    ASSERT_TRUE(ParseInMain("int x;\nx = 1\nif (x) x = 2;"));
    // The count matters as much as the text: a repair that also dropped a token of the if
    // statement could show up as a second message.
    EXPECT_EQ(Messages().size(), 1u) << DescribeMessages();
    // An assertion rather than an expectation, because the next line goes through the pointer.
    ASSERT_NE(FirstInMain<CIfStatement>(), nullptr);
    EXPECT_NE(FirstInMain<CIfStatement>()->pThenStatement, nullptr);
}

// The "}" left by the repair closes the block, so nothing else is reported.
TEST_F(ParserSupportTest, MissingSemicolonBeforeBraceClosesTheBlock) {
    // Written out whole because ParseInMain puts the closing brace on a line of its own, while
    // this repair needs '}' right after 'x = 1'.
    ASSERT_TRUE(Parse("task main()\n{\n  int x;\n  x = 1 }\n"));
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"';' expected before '}'. Automatically inserted by compiler"})
        << DescribeMessages();
}

TEST_F(ParserSupportTest, SubstitutionsAreErrorsWhenTheSettingSaysSo) {
    // The setting is global. It is put back right after the parse; the severity was settled when
    // the messages were made, so the checks below can run with it off.
    theSettings.TreatTokenSubstitutionsAsErrors = 1;
    ASSERT_TRUE(ParseInMain("int x;\nx = 1\nif (x) x = 2;\nx = 3:"));
    theSettings.TreatTokenSubstitutionsAsErrors = 0;
    EXPECT_EQ(Message("Missing ';' has been automatically inserted by compiler").nSeverity, 4)
        << DescribeMessages();
    EXPECT_EQ(Message("':' found instead of ';'. Typing error?").nSeverity, 4) << DescribeMessages();
}

// The bounds are read after the whole program is parsed: by then the two values in the braces have
// given a its count of 2. The unused second dimension of b is 0, which is where
// GetArrayElementCount stops.
TEST_F(ParserSupportTest, EmptyBoundsReadAsMinusOne) {
    ASSERT_TRUE(Parse("int a[] = {1, 2};\nint b[4];\ntask main() { }"));
    EXPECT_EQ(Variable("a")->dimensions.dims[0].nElementCount, 2) << DescribeMessages();
    EXPECT_EQ(Variable("b")->dimensions.dims[0].nElementCount, 4);
    EXPECT_EQ(Variable("b")->dimensions.dims[1].nElementCount, 0);
}

TEST_F(ParserSupportTest, DeclarationRecordStartsAsTheDefaultType) {
    CDeclarationType record;
    // These three fields are given other values first, so that the checks show InitDeclarationType
    // writing them and not just the constructor's defaults.
    record.bConst = true;
    record.nPointerKind = indReference;
    record.bounds.dims[0].nElementCount = 5;
    InitDeclarationType(record);
    EXPECT_FALSE(record.bConst);
    EXPECT_EQ(record.nPointerKind, indNone);
    EXPECT_EQ(record.nOperandSourceType, 63);
    EXPECT_TRUE(record.type == g_typeVoid);
    EXPECT_EQ(record.bounds.dims[0].nElementCount, 0);
    EXPECT_EQ(record.bounds.dims[0].indexType.nDataType, 1);
}

// The count is the product of the dimensions up to the first 0, starting from 1. So 3 and 4 give
// 12, 0 and 0 give 1, and 0 and 7 also give 1, because the 7 behind the empty dimension is not
// looked at.
TEST_F(ParserSupportTest, ElementCountStopsAtTheFirstEmptyDimension) {
    struct Row {
        int n1, n2, nExpected;
    };
    for (const Row& row : {Row{0, 0, 1}, Row{5, 0, 5}, Row{3, 4, 12}, Row{0, 7, 1}}) {
        CArrayBounds bounds;
        bounds.dims[0].nElementCount = row.n1;
        bounds.dims[1].nElementCount = row.n2;
        EXPECT_EQ(GetArrayElementCount(bounds), row.nExpected) << row.n1 << " x " << row.n2;
    }
}

// A higher number binds tighter, from 1 for the assignments to 12 for '%'. 0 marks a token that
// does not continue a binary expression, which is why the prefix '!' and '++' have it along with
// ';', ')' and the end of input.
TEST_F(ParserSupportTest, PrecedenceTable) {
    struct Row {
        int nCode, nPrecedence;
    };
    const Row rows[] = {{tokAssign, 1},     {tokXorAssign, 1}, {tokQuestion, 2},   {tokLogicalOr, 3},
                        {tokLogicalAnd, 4}, {tokBar, 5},       {tokCaret, 6},      {tokAmpersand, 7},
                        {tokNotEqual, 8},   {tokLessEqual, 9}, {tokShiftLeft, 10}, {tokMinus, 11},
                        {tokPercent, 12},   {tokSemicolon, 0}, {tokNot, 0},        {tokIncrement, 0},
                        {tokRightParen, 0}, {tokEOF, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(GetOperatorPrecedence(row.nCode), row.nPrecedence) << GetTokenName(row.nCode);
}
