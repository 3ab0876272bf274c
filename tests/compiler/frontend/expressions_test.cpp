// Expression nodes: text forms, order ranks, the constant and identity tests, result types, the
// semantic checks with their messages, meaningless statements, and the reference and alias walks.
#include "tests/compiler/frontend/tree_fixture.h"

namespace {

class ExpressionsTest : public TreeFixture {
  protected:
    // Declares the names the expressions below are built from. Type texts show g_typeInt as short,
    // and the 4 by 3 shape of a feeds the sizeof expectations.
    void SetUp() override {
        TreeFixture::SetUp();
        Var("x", g_typeInt);
        Var("y", g_typeInt);
        Var("b8", g_typeNumericByte);
        Var("l", g_typeLong);
        Var("f", g_typeFloat);
        Var("c", GetBoolType());
        Var("s", g_typeString);
        Array("a", g_typeInt, 4, 3);
        Array("v", g_typeInt, 5);
        Const("k", g_typeInt, 7);
    }

    void SetPlatform(int nPlatform) { theSettings.PlatformType = nPlatform; }
};

TEST_F(ExpressionsTest, TextForms) {
    // Binary nodes print their own parentheses, which makes grouping visible: x - y - 1 groups to
    // the left as ((x - y) - 1), and x = y = 3 to the right as (x = (y = 3)).
    const std::pair<const char*, const char*> rows[] = {
        {"x + y * 2", "(x + (y * 2))"},
        {"c ? x : 2", "(c ? x : 2)"},
        {"-x", "(-x)"},
        {"x++", "(++x)"}, // postfix and prefix read alike
        {"sizeof(x)", "sizeof(x)"},
        {"(long) x", "(long) x)"}, // one opening and two closing parentheses
        {"(x)", "(x)"},
        {"a[1][x]", "a[1][x]"},
        {"v[2]", "v[2]"},
        {"\"ab\"", "\"ab\""},
        {"1.5", "1.5"},
        {"x = y = 3", "(x = (y = 3))"},
        {"x - y - 1", "((x - y) - 1)"},
    };
    for (const auto& [pszExpression, pszText] : rows)
        EXPECT_EQ(Read(pszExpression)->GetText(), pszText) << pszExpression;
    CNumericConstExpr folded(2.5f, g_typeFloat);
    EXPECT_EQ(folded.GetText(), "2.5");
    CNumericConstExpr number(-12, g_typeInt);
    EXPECT_EQ(number.GetText(), "-12");
}

TEST_F(ExpressionsTest, MemberAccessAndCallTexts) {
    CProcedureSymbol* pProc = Proc("go", procSubroutine);
    auto* pCall = new CProcedureCallExpr(pProc);
    pCall->AddArgument(Take(Read("x")));
    // A call prints just the procedure's name; the argument x does not appear in the text.
    EXPECT_EQ(Keep(pCall)->GetText(), "go");
    CMemberAccessExpr access(new CVariableRefExpr(static_cast<CVariableSymbol*>(symbols["x"])), tokDot,
                             new CStructElementRefExpr(static_cast<CVariableSymbol*>(symbols["y"])));
    EXPECT_EQ(access.GetText(), "x.y");
    access.nOperator = tokArrow;
    EXPECT_EQ(access.GetText(), "x->y");
}

TEST_F(ExpressionsTest, IntegerConstantsWidenToFitTheirValue) {
    struct Row {
        int32_t nValue;
        CTypeDescriptor type;
        int nDataType;
    };
    // The value may widen the declared type but not narrow it. 128 does not fit a signed byte, so
    // it becomes short; 40000 exceeds 32767 and goes from byte straight to long; 5 declared as
    // long stays long.
    const Row rows[] = {
        {127, g_typeNumericByte, dtByte},
        {128, g_typeNumericByte, dtShort},
        {-129, g_typeNumericByte, dtShort},
        {32767, g_typeInt, dtShort},
        {32768, g_typeInt, dtLong},
        {40000, g_typeNumericByte, dtLong},
        {5, g_typeLong, dtLong},
    };
    for (const Row& row : rows) {
        CNumericConstExpr constant(row.nValue, row.type);
        EXPECT_EQ(constant.type.nDataType, row.nDataType) << row.nValue;
    }
    // A float type takes the integer's bits as they are.
    CNumericConstExpr bits(0x3FC00000, g_typeFloat);
    // 0x3FC00000 is the IEEE 754 single precision pattern of 1.5: sign 0, biased exponent 127,
    // fraction one half. The integer field stays 0, so the value is held in one place.
    EXPECT_EQ(bits.fFloatValue, 1.5f);
    EXPECT_EQ(bits.nIntegerValue, 0);
}

TEST_F(ExpressionsTest, OrderRanks) {
    CExpression* pTarget = Read("x");
    // Ranks are relative to the target: x itself ranks 0, the other variable y ranks 2 and a
    // constant 1. The table pins exact numbers, even where operators look alike, such as 9 for x <
    // y and 11 for x >= y.
    const std::pair<const char*, int> rows[] = {
        {"3", 1},      {"\"t\"", 1},  {"x", 0},       {"y", 2},       {"k", 1},     {"(long) x", 4},
        {"-x", 6},     {"!x", 9},     {"~x", 9},      {"++x", 5},     {"(x)", 10},  {"c ? x : y", 11},
        {"x == y", 9}, {"x < y", 9},  {"x >= y", 11}, {"x <= y", 11}, {"x + y", 6}, {"x % y", 7},
        {"x ^ y", 8},  {"x = y", 11}, {"x && y", 9},
    };
    for (const auto& [pszExpression, nRank] : rows)
        EXPECT_EQ(Read(pszExpression)->GetOrderRank(pTarget), nRank) << pszExpression;
    EXPECT_EQ(Read("k")->GetOrderRank(nullptr), 2);
    CProcedureSymbol* pProc = Proc("go", procSubroutine);
    CProcedureCallExpr call(pProc);
    EXPECT_EQ(call.GetOrderRank(pTarget), 3);
}

TEST_F(ExpressionsTest, ConstantTest) {
    // A zero factor makes a product constant on either side, even beside the variable x. A
    // conditional follows the branch its constant condition selects, so 1 ? k : x is constant and
    // 0 ? k : x is not, while the variable condition in x ? 1 : 2 selects nothing. sizeof(x)
    // depends on the type alone.
    const std::pair<const char*, bool> rows[] = {
        {"3", true},          {"k", true},          {"x", false},        {"k + 1", true},
        {"x + 1", false},     {"0 * x", true},      {"x * 0", true},     {"k = 3", false},
        {"k += 3", false},    {"k %= 3", true},     {"k ^= 3", true},    {"1 ? k : x", true},
        {"0 ? k : x", false}, {"x ? 1 : 2", false}, {"sizeof(x)", true}, {"-k", true},
        {"!x", false},        {"&x", false},        {"(long) k", true},  {"(k)", true},
        {"\"s\"", true},      {"v[1]", false},
    };
    for (const auto& [pszExpression, bConstant] : rows)
        EXPECT_EQ(Read(pszExpression)->IsConstant(), bConstant) << pszExpression;
    Proc("go", procSubroutine, g_typeInt);
    CBinaryExpr product(new CNumericConstExpr(0, g_typeInt), tokStar, Take(Read("go()")));
    EXPECT_FALSE(product.IsConstant()); // the call must still be made
}

TEST_F(ExpressionsTest, ParameterFunctionsAreConstantOnlyWhileCodeIsEmitted) {
    CProcedureSymbol* pType = DefineIntrinsicProcedure(TheCompilation().pGlobalSymbolTable, "parameterType",
                                                       procIntrinsic, 2, g_typeInt);
    ASSERT_NE(pType, nullptr);
    pType->AddIntrinsicParameter("value", g_typeInt);
    symbols["parameterType"] = pType;
    CExpression* pCall = Read("parameterType(x)");
    EXPECT_FALSE(pCall->IsConstant());
    COperand op;
    CTypeDescriptor type;
    // Outside the emitting pass the call is no constant, yet it still evaluates, to 0 of type byte
    // with PassZeroValue as its comment.
    pCall->Evaluate(op, type);
    EXPECT_EQ(op.GetValue(), 0);
    EXPECT_EQ(op.GetComment(), "PassZeroValue");
    EXPECT_EQ(GetTypeDescriptorText(type), "byte");
    TheCompilation().nCompilePass = passEmitCode;
    // The same node now answers differently, so the result must be worked out from the current
    // pass and not cached from an earlier one.
    EXPECT_TRUE(pCall->IsConstant());
    EXPECT_FALSE(Read("parameterType(x + 1)")->IsConstant());
}

TEST_F(ExpressionsTest, BooleanValues) {
    // The literal 0 counts as boolean but 1 does not. An assignment takes the answer of its right
    // side, so x = c passes and x = y fails. A conditional needs both branches: c ? c : 0 passes,
    // and c ? c : x fails on x.
    const std::pair<const char*, bool> rows[] = {
        {"c", true},          {"x", false},     {"0", true},      {"1", false},        {"true", true},
        {"x < y", true},      {"x >= y", true}, {"x && y", true}, {"x + y", false},    {"x = c", true},
        {"x = y", false},     {"!x", true},     {"-c", false},    {"(bool) x", false}, {"c ? c : 0", true},
        {"c ? c : x", false}, {"(c)", true},    {"\"\"", false},
    };
    for (const auto& [pszExpression, bBoolean] : rows)
        EXPECT_EQ(Read(pszExpression)->IsBooleanValue(), bBoolean) << pszExpression;
}

TEST_F(ExpressionsTest, SameValueOrStorage) {
    struct Row {
        const char* pszLeft;
        const char* pszRight;
        bool bSame;
    };
    // The comparison is one-sided for arrays: a[1] covers the element a[1][2], but the element
    // does not cover the row, so swapping the operands changes the answer. Constants compare by
    // value, which makes 7 and k alike. Sums are not compared part by part, so x + y does not
    // match another x + y.
    const Row rows[] = {
        {"x", "x", true},
        {"x", "y", false},
        {"a[1]", "a[1][2]", true},
        {"a[1][2]", "a[1]", false},
        {"a[1][2]", "a[1][2]", true},
        {"a[x]", "a[x]", true},
        {"a[1]", "a[2]", false},
        {"3", "3", true},
        {"3", "k", false},
        {"7", "k", true},
        {"3", "x", false},
        {"\"ab\"", "\"ab\"", true},
        {"\"ab\"", "\"aB\"", false},
        {"x + y", "x + y", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Read(row.pszLeft)->IsSameAs(Read(row.pszRight)), row.bSame)
            << row.pszLeft << " / " << row.pszRight;
    // Null takes the part of zero or the empty string. The variable x does not match it, whatever
    // it may hold at run time.
    EXPECT_TRUE(Read("0")->IsSameAs(nullptr));
    EXPECT_FALSE(Read("1")->IsSameAs(nullptr));
    EXPECT_TRUE(Read("\"\"")->IsSameAs(nullptr));
    EXPECT_FALSE(Read("x")->IsSameAs(nullptr));
}

// Expected type texts for one expression: pszRcx applies on platform 0, pszNxt on platforms 1 and
// 15.
struct TypeRow {
    const char* pszExpression;
    const char* pszRcx;
    const char* pszNxt;
};

TEST_F(ExpressionsTest, ResultTypesByPlatform) {
    // The columns differ in a single row, 2 << x. Assignments keep the type of the left side, so
    // b8 += l is byte. A conditional takes the wider branch, so c ? 1 : 100000 is long because
    // 100000 does not fit a short.
    const TypeRow rows[] = {
        {"x << 2", "short", "short"},      {"b8 << 2", "short", "short"},
        {"l >> 1", "long", "long"},        {"2 << x", "short", "long"},
        {"100000 >> x", "long", "long"},   {"-f", "float", "float"},
        {"++f", "float", "float"},         {"-b8", "byte", "byte"},
        {"-s", "short", "short"},          {"~l", "long", "long"},
        {"~f", "short", "short"},          {"!x", "bool", "bool"},
        {"&x", "short *", "short *"},      {"sizeof(l)", "short", "short"},
        {"x < y", "bool", "bool"},         {"x && y", "bool", "bool"},
        {"x + l", "long", "long"},         {"l + x", "long", "long"},
        {"x + b8", "short", "short"},      {"x * f", "float", "float"},
        {"x + s", "string", "string"},     {"s + x", "string", "string"},
        {"b8 = l", "byte", "byte"},        {"b8 += l", "byte", "byte"},
        {"x %= 3", "short", "short"},      {"x ^= 3", "short", "short"},
        {"x % l", "long", "long"},         {"c ? 1 : 100000", "long", "long"},
        {"c ? 1.5 : x", "float", "float"}, {"(long) x", "long", "long"},
        {"(x)", "short", "short"},         {"\"t\"", "string", "string"},
        {"3", "short", "short"},           {"k", "short", "short"},
    };
    for (int nPlatform : {0, 1, 15}) {
        SetPlatform(nPlatform);
        for (const TypeRow& row : rows)
            EXPECT_EQ(TypeText(Read(row.pszExpression)), nPlatform == 0 ? row.pszRcx : row.pszNxt)
                << row.pszExpression << " on platform " << nPlatform;
    }
}

TEST_F(ExpressionsTest, ProceduresAndTasksHaveTheirTypes) {
    CProcedureSymbol* pTask = Proc("t", procTask);
    CProcedureSymbol* pFunction = Proc("fn", procSubroutine, g_typeLong);
    EXPECT_EQ(TypeText(Read("t")), "short");
    EXPECT_EQ(TypeText(Read("fn")), "long");
    EXPECT_EQ(TypeText(Read("fn()")), "long");
    (void)pTask;
    (void)pFunction;
}

// bStatementLevel says whether the expression is the whole statement, bSound is the expected
// return value, and pszMessages holds severity, colon and text. The severity does not decide the
// result: an embedded assignment is reported with 3 and passes, while subtracting from a string is
// reported with 3 and fails.
struct CheckRow {
    const char* pszExpression;
    bool bStatementLevel;
    bool bSound;
    const char* pszMessages;
};

TEST_F(ExpressionsTest, SemanticChecksAndTheirMessages) {
    CProcedureSymbol* pSub = Proc("sub1", procSubroutine);
    Param(pSub, "cp", g_typeInt, true);
    CProcedureSymbol* pInline = Proc("inl", procInline);
    (void)pInline;
    // A directly chained assignment is silent, but one inside a sum or a branch is reported, as is
    // an assignment that is not the whole statement. Writing to the constant k or the const
    // parameter cp fails for the compound operators listed here too.
    const CheckRow rows[] = {
        {"x = 3", true, true, ""},
        {"x = y = 3", true, true, ""},
        {"x = {y = 3} + 1", true, true, "3:Assignment '=' embedded in expression"},
        {"x + {y += 3}", true, true, "3:Assignment '+=' embedded in expression"},
        {"x = 3", false, true, "3:Assignment '=' embedded in expression"},
        {"k = 3", true, false, "5:Can't assign to compile time constant variable"},
        {"k += 3", true, false, "5:Can't assign to compile time constant variable"},
        {"k %= 3", true, false, "5:Can't assign to compile time constant variable"},
        {"k ^= 3", true, false, "5:Can't assign to compile time constant variable"},
        {"cp = 3", true, false, "5:Can't assign to read only 'const' variable"},
        {"cp ^= 3", true, false, "5:Can't assign to read only 'const' variable"},
        {"s - 1", false, false, "3:Invalid '-' operation for types 'string' and 'short'"},
        {"s + 1", false, true, ""},
        {"x = s", true, false, "3:Invalid '=' operation for types 'short' and 'string'"},
        {"sizeof(x)", false, true, ""},
        {"sizeof(3)", false, false, ""},
        {"&x", false, false, ""},
        {"-x", false, true, ""},
        {"c ? x : y", false, true, ""},
        {"c ? {x = 1} : y", false, true, "3:Assignment '=' embedded in expression"},
        {"sub1", false, true, ""},
        {"inl", false, false, "4:Procedure 'inl' is invalid syntax at this point"},
    };
    for (const CheckRow& row : rows) {
        ClearMessages();
        CExpression* pExpr = Read(row.pszExpression);
        EXPECT_EQ(pExpr->CheckSemantics(row.bStatementLevel), row.bSound) << row.pszExpression;
        EXPECT_EQ(MessageText(), row.pszMessages) << row.pszExpression;
    }
}

TEST_F(ExpressionsTest, PostfixIncrementAsAWholeStatementBecomesPrefix) {
    auto* pStatement = static_cast<CUnaryExpr*>(Read("x++"));
    EXPECT_TRUE(pStatement->CheckSemantics(true));
    // As a whole statement the old value of x goes unused, so the check rewrites the node in
    // place. Reading bPostfix before and after the check gives different answers.
    EXPECT_FALSE(pStatement->bPostfix);
    auto* pSum = static_cast<CBinaryExpr*>(Read("y = (x++) + 1"));
    EXPECT_TRUE(pSum->CheckSemantics(true));
    // The way down from the assignment: its right side is the sum, the sum's left side the
    // parentheses, and their operand the x++ node, which stays postfix because its old value is
    // used.
    auto* pParen = static_cast<CParenExpr*>(static_cast<CBinaryExpr*>(pSum->pRight)->pLeft);
    EXPECT_TRUE(static_cast<CUnaryExpr*>(pParen->pOperand)->bPostfix);
}

TEST_F(ExpressionsTest, MemberAccessChecksTheOperatorAgainstTheIndirection) {
    struct Row {
        int nIndirection;
        int nOperator;
        bool bSound;
        const char* pszMessages;
    };
    // The indirection picks the operator: dot for a plain structure or a reference, arrow for a
    // pointer. An arrow on a plain structure has a message of its own, without a hint about the
    // other operator.
    const Row rows[] = {
        {indNone, tokDot, true, ""},
        {indNone, tokArrow, false, "4:Invalid use of '->' [1]"},
        {indPointer, tokDot, false, "4:Invalid use of '.'. Syntax should use '->' instead"},
        {indPointer, tokArrow, true, ""},
        {indReference, tokArrow, false, "4:Invalid use of '->'. Syntax should use '.' instead"},
        {indReference, tokDot, true, ""},
    };
    for (const Row& row : rows) {
        ClearMessages();
        CTypeDescriptor structType = g_typeInt;
        structType.nIndirection = row.nIndirection;
        CVariableSymbol* pStruct =
            Var("st" + std::to_string(row.nIndirection) + std::to_string(row.nOperator), structType);
        CMemberAccessExpr access(new CVariableRefExpr(pStruct), row.nOperator,
                                 new CStructElementRefExpr(static_cast<CVariableSymbol*>(symbols["x"])));
        EXPECT_EQ(access.CheckSemantics(false), row.bSound) << row.nIndirection << "/" << row.nOperator;
        EXPECT_EQ(MessageText(), row.pszMessages) << row.nIndirection << "/" << row.nOperator;
    }
}

TEST_F(ExpressionsTest, IfConditions) {
    // A string condition is checked as if it were assigned to a short, hence an '=' in the message
    // that the source does not contain.
    const std::pair<const char*, const char*> rows[] = {
        {"x = 3", "4:Assignment '=' embedded in 'if' conditional expression. Should be '=='!!"},
        {"x == 3", ""},
        {"x", ""},
        {"s + s", "3:Invalid '=' operation for types 'short' and 'string'"},
    };
    for (const auto& [pszCondition, pszMessages] : rows) {
        ClearMessages();
        Read(pszCondition)->CheckAsCondition();
        EXPECT_EQ(MessageText(), pszMessages) << pszCondition;
    }
}

TEST_F(ExpressionsTest, MeaninglessStatements) {
    // A non-empty message also means that the statement is expected to be meaningless. Parentheses
    // change the verdict: x is reported and (x) is not.
    const std::pair<const char*, const char*> rows[] = {
        {"3", "3:Meaningless statement -- no code generated"},
        {"x == 3", "3:Meaningless statement. Did you mean '=' instead of '=='?"},
        {"x", "3:Meaningless statement -- no code generated"},
        {"(x)", ""},
        {"x + 1", "3:Meaningless statement -- no code generated"},
        {"x != 1", "3:Meaningless statement -- no code generated"},
        {"x ^ 1", "3:Meaningless statement -- no code generated"},
        {"x = 1", ""},
        {"x += 1", ""},
        {"x %= 1", ""},
        {"++x", ""},
        {"x--", ""},
        {"-x", "3:Meaningless statement -- no code generated"},
        {"(long) x", "3:Meaningless statement -- no code generated"},
        {"c ? x : y", ""},
        {"\"s\"", ""},
    };
    for (const auto& [pszExpression, pszMessages] : rows) {
        ClearMessages();
        CExpression* pExpr = Read(pszExpression);
        // Asked with false, the node answers without reporting, which the empty message text
        // confirms. Asked with true, it gives the same answer and reports.
        EXPECT_EQ(pExpr->IsMeaninglessStatement(false), *pszMessages != 0) << pszExpression;
        EXPECT_EQ(MessageText(), "") << pszExpression;
        EXPECT_EQ(pExpr->IsMeaninglessStatement(true), *pszMessages != 0) << pszExpression;
        EXPECT_EQ(MessageText(), pszMessages) << pszExpression;
    }
}

TEST_F(ExpressionsTest, SizeofOfAnExpressionWithoutSizeWarnsAtTheCurrentToken) {
    EXPECT_EQ(Read("x + 1")->GetSizeof(), 0);
    const std::vector<MessageRow> expected = {
        {"main.c", kLine, 3, "'sizeof' is invalid for expression '(x + 1)'"}};
    EXPECT_EQ(Messages(), expected);
    // Elements are 2-byte shorts: a has 4 * 3 * 2 = 24 bytes, the row a[1] has 3 * 2 = 6, and a
    // single element has 2.
    EXPECT_EQ(Read("a")->GetSizeof(), 24);
    EXPECT_EQ(Read("a[1]")->GetSizeof(), 6);
    EXPECT_EQ(Read("a[1][2]")->GetSizeof(), 2);
    EXPECT_EQ(Read("s")->GetSizeof(), 20);
}

TEST_F(ExpressionsTest, ReadOnly) {
    CSymbol* pArray = Array("ca", g_typeInt, 3);
    static_cast<CVariableSymbol*>(pArray)->bConst = 1;
    const std::pair<const char*, bool> rows[] = {
        {"3", true}, {"k", true}, {"x", false}, {"ca[1]", true}, {"(x)", false}, {"(k)", true},
    };
    for (const auto& [pszExpression, bReadOnly] : rows)
        EXPECT_EQ(Read(pszExpression)->IsReadOnly(), bReadOnly) << pszExpression;
    CDeclarationType decl = MakeDeclarationOfType(g_typeInt);
    decl.bConst = true;
    CCastExpr cast(decl, Take(Read("x")));
    EXPECT_TRUE(cast.IsReadOnly());
}

// ---- the walks -----------------------------------------------------------------------------

class WalksTest : public ExpressionsTest {
  protected:
    // A procedure whose body is the one expression statement.
    CProcedureSymbol* ProcWithBody(const std::string& strName, int nKind, const char* pszStatement) {
        // The segment is created without a procedure because Proc takes it as an argument; the
        // back link is set once the procedure exists.
        auto* pBody = new CTestSegment(nullptr);
        bodies.emplace_back(pBody);
        CProcedureSymbol* pProcedure = Proc(strName, nKind, g_typeVoid, pBody);
        pBody->pProcedure = pProcedure;
        // The statement is read after the procedure is declared, so it may call that same
        // procedure. Null leaves the body empty for AddToBody.
        if (pszStatement)
            pBody->AddChild(new CExpressionStatement(Take(Read(pszStatement))));
        return pProcedure;
    }
    void AddToBody(CProcedureSymbol* pProcedure, const char* pszStatement) {
        pProcedure->pCodeSegment->AddChild(new CExpressionStatement(Take(Read(pszStatement))));
    }

    void TearDown() override {
        // The bodies refer to symbols of the fixture, so they are released before the base class
        // takes its state down.
        bodies.clear();
        ExpressionsTest::TearDown();
    }

    std::vector<std::unique_ptr<CBlockStatement>> bodies;
};

TEST_F(WalksTest, ReferencesAndAliases) {
    CSymbol* pX = symbols["x"];
    CExpression* pTarget = Read("x");
    struct Row {
        const char* pszExpression;
        bool bReferences;
        bool bAliases;
    };
    // The operand of sizeof is not evaluated, so sizeof(x) touches nothing. An index and a
    // condition count as uses: v[x] and x ? y : y both reach x.
    const Row rows[] = {
        {"x", true, true},         {"y", false, false},  {"3", false, false},
        {"y + x", true, true},     {"-x", true, true},   {"sizeof(x)", false, false},
        {"(long) x", true, true},  {"(x)", true, true},  {"c ? y : x", true, true},
        {"x ? y : y", true, true}, {"v[x]", true, true}, {"v[y]", false, false},
    };
    for (const Row& row : rows) {
        CExpression* pExpr = Read(row.pszExpression);
        EXPECT_EQ(pExpr->MayReferenceSymbol(pX), row.bReferences) << row.pszExpression;
        EXPECT_EQ(pExpr->MayAliasExpression(pTarget), row.bAliases) << row.pszExpression;
    }
}

TEST_F(WalksTest, NamingAProcedureMayTouchEveryVariableOfTheOuterLevels) {
    Proc("sub1", procSubroutine);
    CExpression* pReference = Read("sub1");
    CSymbol* pGlobal = symbols["x"];
    EXPECT_EQ(pGlobal->nScopeLevel, 1);
    EXPECT_TRUE(pReference->MayReferenceSymbol(pGlobal));
    // Opens a deeper scope than the globals at level 1. The reference walk leaves a variable
    // declared there out, while the alias walk stays cautious and says yes even for it.
    Push();
    CSymbol* pLocal = Var("local", g_typeInt);
    EXPECT_FALSE(pReference->MayReferenceSymbol(pLocal));
    EXPECT_TRUE(pReference->MayAliasExpression(Read("local")));
}

TEST_F(WalksTest, ACallWithoutArgumentsAnswersFromItsBody) {
    ProcWithBody("setX", procSubroutine, "x = 1");
    ProcWithBody("setInline", procInline, "x = 2");
    CSymbol* pX = symbols["x"];
    CSymbol* pY = symbols["y"];
    // The reference walk looks into the body of both kinds. The alias walk does so for an inline
    // procedure, which rules out y there, but not for a subroutine.
    EXPECT_TRUE(Read("setX()")->MayReferenceSymbol(pX));
    EXPECT_FALSE(Read("setX()")->MayReferenceSymbol(pY));
    EXPECT_TRUE(Read("setInline()")->MayReferenceSymbol(pX));
    EXPECT_TRUE(Read("setInline()")->MayAliasExpression(Read("x")));
    EXPECT_FALSE(Read("setInline()")->MayAliasExpression(Read("y")));
    EXPECT_TRUE(Read("setX()")->MayAliasExpression(Read("y"))); // a subroutine may touch anything
}

TEST_F(WalksTest, ArgumentsAndDefaultsAreAskedBeforeTheBody) {
    CProcedureSymbol* pProcedure = ProcWithBody("put", procInline, "y = 2");
    Param(pProcedure, "p", g_typeInt);
    CSymbol* pX = symbols["x"];
    EXPECT_TRUE(Read("put(x + 1)")->MayReferenceSymbol(pX));
    EXPECT_TRUE(Read("put(x + 1)")->MayAliasExpression(Read("x")));
    EXPECT_FALSE(Read("put(3)")->MayReferenceSymbol(pX));
    EXPECT_EQ(MessageText(), "");
    // An argument left out without a default.
    auto* pCall = new CProcedureCallExpr(pProcedure);
    // The parameter p has no default, so the null argument cannot be filled in. The walk reports
    // the mismatch and says no even for y, which the body assigns: it ends before reaching the
    // body.
    pCall->AddArgument(nullptr);
    EXPECT_FALSE(Keep(pCall)->MayReferenceSymbol(symbols["y"]));
    EXPECT_EQ(MessageText(), "4:Proc call variables mismatch");
}

TEST_F(WalksTest, RecursiveProceduresEndTheWalk) {
    CProcedureSymbol* pSelf = ProcWithBody("self", procInline, nullptr);
    AddToBody(pSelf, "self()");
    // ping calls pong, and pong calls itself and then ping before it assigns y. Both names are
    // declared before the calls between them are read, which is why the bodies are completed
    // afterwards.
    CProcedureSymbol* pPing = ProcWithBody("ping", procInline, nullptr);
    CProcedureSymbol* pPong = ProcWithBody("pong", procInline, "pong()");
    AddToBody(pPing, "pong()");
    AddToBody(pPong, "ping()");
    AddToBody(pPong, "y = 1");
    CSymbol* pX = symbols["x"];
    EXPECT_FALSE(Read("self()")->MayReferenceSymbol(pX));
    EXPECT_FALSE(Read("self()")->MayAliasExpression(Read("x")));
    EXPECT_FALSE(Read("ping()")->MayReferenceSymbol(pX));
    // Ending the recursion is not enough here. The assignment to y is the last statement of pong,
    // so the walk has to go on after the calls it cuts short. Marks left over from the previous
    // query would hide y as well.
    EXPECT_TRUE(Read("ping()")->MayReferenceSymbol(symbols["y"]));
    EXPECT_TRUE(Read("pong()")->MayAliasExpression(Read("y")));
}

TEST_F(WalksTest, BuiltInCallsAskTheirFirstArgument) {
    CProcedureSymbol* pBuiltIn =
        DefineIntrinsicProcedure(TheCompilation().pGlobalSymbolTable, "nMotor", procIntrinsic, 0, g_typeInt);
    ASSERT_NE(pBuiltIn, nullptr);
    pBuiltIn->AddIntrinsicParameter("port", g_typeInt);
    symbols["nMotor"] = pBuiltIn;
    // This built-in is declared without a body, so the answer comes from the argument in the call.
    EXPECT_TRUE(Read("nMotor(x)")->MayReferenceSymbol(symbols["x"]));
    EXPECT_FALSE(Read("nMotor(y)")->MayReferenceSymbol(symbols["x"]));
    EXPECT_TRUE(Read("nMotor(x)")->MayAliasExpression(Read("x")));
    EXPECT_TRUE(Read("nMotor(x)")->MayReferenceSymbol(pBuiltIn));
}

TEST_F(WalksTest, StatementsAskTheirParts) {
    CSymbol* pX = symbols["x"];
    // The block takes over the statements added to it, so they are not deleted here. pReturn below
    // is not added and is therefore deleted by hand.
    CBlockStatement block("Stmt Block");
    auto* pIf = new CIfStatement;
    pIf->pCondition = Take(Read("y"));
    pIf->pThenStatement = new CExpressionStatement(Take(Read("y = 1")));
    block.AddChild(pIf);
    EXPECT_FALSE(block.MayReferenceSymbol(pX));
    auto* pLoop = new CWhileStatement(true);
    pLoop->pCondition = Take(Read("y"));
    pLoop->pBody = new CExpressionStatement(Take(Read("x = 2")));
    block.AddChild(pLoop);
    EXPECT_TRUE(block.MayReferenceSymbol(pX));
    EXPECT_TRUE(block.MayAliasExpression(Read("x")));
    EXPECT_FALSE(block.MayAliasExpression(Read("c")));
    auto* pReturn = new CReturnStatement;
    EXPECT_FALSE(pReturn->MayReferenceSymbol(pX));
    delete pReturn;
    // A declaration whose variable has no initialiser may share storage with anything.
    auto* pDeclaration = new CDeclarationStatement;
    pDeclaration->AddDeclaration(new CVariableDeclaration(static_cast<CVariableSymbol*>(symbols["s"])));
    block.AddChild(pDeclaration);
    // The reference walk sees no use of c in the declaration, but the alias walk now says yes for
    // c, which it denied before the declaration was added.
    EXPECT_FALSE(pDeclaration->MayReferenceSymbol(symbols["c"]));
    EXPECT_TRUE(block.MayAliasExpression(Read("c")));
}

} // namespace
