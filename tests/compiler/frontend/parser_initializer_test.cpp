// Initialisers: their shapes against the variables' bounds, constants, string lengths and the
// deferred list of a code segment.
#include "tests/compiler/frontend/parser_test_support.h"

using ParserInitializerTest = ParserFixture;

namespace {

// Checks how initialisers are matched to their variables and what the symbols keep afterwards. A
// shape row with a null message gives the bounds and item count to expect; in a row with a message
// these numbers are zeros that no check reads. An open first bound is worked out from the list:
// six values for "a[][3]" make 6 / 3 = 2 rows. Nested lists are flattened, so {{1, 2}, {3, 4}}
// counts as four items. The later tests cover constants, strings, parameter defaults and the
// ownership of initialiser trees.
struct ShapeRow {
    const char* pszDeclaration;
    const char* pszMessage; // null: accepted
    int nBound1;            // the bounds afterwards (accepted rows)
    int nBound2;
    int nItems; // the number of top-level items kept
};

// Every declaration names its variable "a".
const ShapeRow g_shapeRows[] = {
    {"int a[] = {1, 2, 3};", nullptr, 3, 0, 3},
    {"int a[][3] = {1, 2, 3, 4, 5, 6};", nullptr, 2, 3, 6},
    {"int a[2][3] = {1, 2, 3, 4, 5, 6};", nullptr, 2, 3, 6},
    {"int a[][2] = {{1, 2}, {3, 4}};", nullptr, 2, 2, 4},
    {"int a[2][2] = {{1, 2}, {3, 4}};", nullptr, 2, 2, 4},
    {"int a[3][1] = {{1}, {2}, {3}};", nullptr, 3, 1, 3},
    {"int a[2] = {1, 2, };", nullptr, 2, 0, 2},
    {"int a[2][] = {1, 2, 3, 4, 5, 6};", "Incorrect number of array initialization elements for 'a'", 0, 0,
     0},
    {"int a[3] = {1, 2};", "Incorrect number of array initialization elements for 'a'", 0, 0, 0},
    {"int a[][] = {1, 2};", "Incorrect number of array initialization elements for 'a'", 0, 0, 0},
    {"int a[][2] = {{1, 2}, {3, 4, 5}};",
     "Wrong number of initialization elements for second array bound of 'a'", 0, 0, 0},
    {"int a[2][2] = {{1, 2}, {3, 4}, {5, 6}};",
     "Wrong number of initialization elements for first array bound of 'a'", 0, 0, 0},
    {"int a[2][2] = {{1, 2, 3}, {4, 5, 6}};",
     "Wrong number of initialization elements for second array bound of 'a'", 0, 0, 0},
    {"int a[2] = {1, {2}};", "Wrong 'shape' of initialization elements for array variable 'a'", 0, 0, 0},
    {"int a[3] = {{1}, {2}, {3}};", "Wrong 'shape' of initialization elements for array variable 'a'", 0, 0,
     0},
    {"int a[2][1] = {{{1}}, {{2}}};", "Wrong 'shape' of initialization elements for array variable 'a'", 0, 0,
     0},
    {"int a[2] = {};", "Invalid declaration list initialization", 0, 0, 0},
    {"int a = {1};", "Invalid initialization for scalar variable 'a'", 0, 0, 0},
    {"int a[2] = 5;", "Invalid initialization for array variable 'a'", 0, 0, 0},
};

} // namespace

TEST_F(ParserInitializerTest, ShapesAgainstTheBounds) {
    for (const ShapeRow& row : g_shapeRows) {
        Restart();
        ASSERT_TRUE(Parse(std::string(row.pszDeclaration) + "\ntask main() { }\n"));
        // The variable must exist even when its initialiser is refused: the error costs the
        // initial value, not the declaration.
        CVariableSymbol* pA = Variable("a");
        ASSERT_NE(pA, nullptr) << row.pszDeclaration;
        if (row.pszMessage) {
            EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszDeclaration << DescribeMessages();
            // A refused initialiser must not stay on the symbol, where later steps would take it
            // for a valid one.
            EXPECT_EQ(pA->pInitializer, nullptr) << row.pszDeclaration;
            continue;
        }
        EXPECT_TRUE(Messages().empty()) << row.pszDeclaration << DescribeMessages();
        // Read from the symbol after parsing, so this covers bounds that were written and bounds
        // that were filled in. "a[] = {1, 2, 3}" ends with 3 here and 0 for the unused second
        // dimension.
        EXPECT_EQ(pA->dimensions.dims[0].nElementCount, row.nBound1) << row.pszDeclaration;
        EXPECT_EQ(pA->dimensions.dims[1].nElementCount, row.nBound2) << row.pszDeclaration;
        ASSERT_NE(pA->pInitializer, nullptr) << row.pszDeclaration;
        EXPECT_EQ(pA->pInitializer->GetCount(), row.nItems) << row.pszDeclaration;
        // Element e is item e, a value.
        for (int e = 0; e < pA->pInitializer->GetCount(); ++e)
            EXPECT_NE(pA->pInitializer->GetItem(e)->GetExpression(), nullptr)
                << row.pszDeclaration << " item " << e;
    }
}

// The shape rows only count items; here their order is checked. Row after row, items 0 to 3 must
// hold 1, 2, 3, 4, so element [1][0] is item 1 * 2 + 0 = 2 and has the value 3.
TEST_F(ParserInitializerTest, FlatteningKeepsElementOrder) {
    ASSERT_TRUE(Parse("int a[][2] = {{1, 2}, {3, 4}};\ntask main() { }\n"));
    CInitializer* pInit = Variable("a")->pInitializer;
    ASSERT_NE(pInit, nullptr);
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(pInit->GetItem(e)->GetExpression()->GetIntegerValue(), e + 1);
}

TEST_F(ParserInitializerTest, StructVariablesTakeEitherForm) {
    ASSERT_TRUE(Parse("typedef struct { int x; int y; } TP;\nTP p = {1, 2};\nTP q = 3;\ntask main() { }\n"));
    // Both forms are accepted; code generation says, once per variable, that it cannot initialise
    // a struct yet.
    EXPECT_EQ(MessageLines(),
              (std::vector<std::string>{
                  "main1.c:2: Warning: No code generation yet for static struct initialization",
                  "main1.c:3: Warning: No code generation yet for static struct initialization"}));
    // The warning does not drop the initialiser: the braced list and the single value both stay on
    // their symbols.
    EXPECT_NE(Variable("p")->pInitializer, nullptr);
    EXPECT_NE(Variable("q")->pInitializer, nullptr);
}

// A constant's value is worked out while parsing and stored in the symbol: 2 * 21 is kept as 42
// and no initialiser tree is left behind. The integer 3 given to the float constant must read back
// as 3.0.
TEST_F(ParserInitializerTest, ConstantsCarryOnlyTheirValue) {
    ASSERT_TRUE(
        Parse("const int k = 2 * 21;\nconst float f = 3;\nconst string s = \"abc\";\ntask main() { }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    EXPECT_EQ(Variable("k")->GetConstantValue(), 42);
    EXPECT_EQ(Variable("k")->pInitializer, nullptr);
    EXPECT_FLOAT_EQ(Variable("f")->opValue.GetFloatValue(), 3.0f);
    EXPECT_EQ(Variable("s")->GetStringValue(), "abc");
}

// An unsigned char ends at 255, so 300 brings the warning. The symbol still holds 300, and not the
// 44 that cutting it to eight bits would give, so a reader of the constant cannot count on its
// range.
TEST_F(ParserInitializerTest, ByteConstantOutOfRange) {
    ASSERT_TRUE(Parse("const byte b = 300;\ntask main() { }\n"));
    EXPECT_EQ(Message("Numeric constant '300' outside of 'unsigned char' value range. It will be truncated.")
                  .nSeverity,
              3)
        << DescribeMessages();
    EXPECT_EQ(Variable("b")->GetConstantValue(), 300) << "stored all the same";
}

// n is an ordinary variable, so k has no value that could be settled while parsing.
TEST_F(ParserInitializerTest, ConstantWithAVariableValue) {
    ASSERT_TRUE(Parse("int n;\nconst int k = n;\ntask main() { }\n"));
    EXPECT_TRUE(HasMessage("Variable 'k' initialization is not constant expression")) << DescribeMessages();
}

// A string holds 19 characters; a longer one is reported with one text on every path.
TEST_F(ParserInitializerTest, LongStringsAreReported) {
    // Has 20 characters, one more than the limit. The string given to u has exactly 19 and marks
    // the accepted side of the boundary.
    const std::string strLong = "01234567890123456789";
    ASSERT_TRUE(Parse("string s = \"" + strLong + "\";\nconst string c = \"" + strLong +
                      "\";\nstring t[2] = {\"ok\", \"" + strLong +
                      "\"};\nstring u = \"0123456789012345678\";\n"
                      "task main() { }\n"));
    const std::string strMessage = "String \"" + strLong + "\" exceeds 19 chars";
    std::vector<int> lines;
    for (const MessageRow& row : Messages()) {
        // Comparing every message with the one text also catches unrelated messages.
        EXPECT_EQ(row.strText, strMessage) << DescribeMessages();
        EXPECT_EQ(row.nSeverity, 3);
        lines.push_back(row.nLine);
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3})) << DescribeMessages();
}

// A parameter's default is stored as an initialiser on the parameter symbol, so it is fetched
// through the same helper that takes the first expression of an initialiser.
TEST_F(ParserInitializerTest, ParameterDefaultIsTheFirstItem) {
    ASSERT_TRUE(Parse("void f(int a = 7) { }\ntask main() { }\n"));
    CIntrinsicParameterSymbol* pA = GetFirstParameter(Procedures("f")[0]);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(GetInitializerFirstExpression(pA->pInitializer), nullptr);
    EXPECT_EQ(GetInitializerFirstExpression(pA->pInitializer)->GetIntegerValue(), 7);
}

// Builds the trees by hand, without the parser, to pin the shape numbers: 3 is a single value, 4
// an empty list, 0 a list of values, 1 a list of lists, and 2 a mixture, whichever kind comes
// first.
TEST_F(ParserInitializerTest, ListShapes) {
    auto Item = [] { return new CInitializerItem(new CNumericConstExpr(1, g_typeInt)); };
    auto List = [](std::initializer_list<CInitializer*> children) {
        auto* pList = new CInitializerList;
        for (CInitializer* pChild : children)
            pList->Append(pChild);
        return pList;
    };
    struct Row {
        CInitializer* pInit;
        int nShape;
    };
    const Row rows[] = {
        {Item(), 3},
        {List({}), 4},
        {List({Item(), Item()}), 0},
        {List({List({Item()}), List({Item()})}), 1},
        {List({Item(), List({Item()})}), 2},
        {List({List({Item()}), Item()}), 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.pInit->GetShape(), row.nShape);
        // Deletes from the root. The children were handed to their lists by Append and have no
        // other owner here.
        DeleteInitializerTree(row.pInit);
    }
}

// The deferred list deletes what its assignments own and leaves the rest to its owner.
TEST_F(ParserInitializerTest, DeferredAssignmentsOwnWhatTheySay) {
    ASSERT_TRUE(Parse("int v;\ntask main() { }\n"));
    CCodeSegment* pMain = Segment("main");
    ASSERT_NE(pMain, nullptr);
    CExpression* pKeptValue = new CNumericConstExpr(5, g_typeInt);
    // AddDeferredInitializer is not told a segment; it files the assignment under the current
    // scope. After parsing that scope is null, so it is set by hand for these calls and put back
    // afterwards.
    TheCompilation().pCurrentScope = pMain;
    // The final false says that the list does not own the assigned value. The next call passes
    // true and gives its constant away.
    AddDeferredInitializer(new CBinaryExpr(new CVariableRefExpr(Variable("v")), tokAssign, pKeptValue), true,
                           false);
    AddDeferredInitializer(
        new CBinaryExpr(new CVariableRefExpr(Variable("v")), tokAssign, new CNumericConstExpr(6, g_typeInt)),
        true, true);
    // A null assignment is ignored, which is why the count below is 2 and not 3.
    AddDeferredInitializer(nullptr, true, true);
    TheCompilation().pCurrentScope = nullptr;
    ASSERT_NE(pMain->pDeferredInitializers, nullptr);
    EXPECT_EQ(pMain->pDeferredInitializers->GetCount(), 2);
    pMain->pDeferredInitializers->RemoveAll();
    EXPECT_EQ(pMain->pDeferredInitializers->GetCount(), 0);
    // Reads the value after the list was emptied. Had the list deleted it, this would touch freed
    // memory.
    EXPECT_EQ(pKeptValue->GetIntegerValue(), 5) << "the value it did not own is still there";
    // Ownership stayed with the test, so the test has to delete the value.
    delete pKeptValue;
}
