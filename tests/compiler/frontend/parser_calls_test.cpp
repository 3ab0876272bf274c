// Calls: resolving the called name, the argument count, and the choice among overloads.
#include "tests/compiler/frontend/parser_test_support.h"

using ParserCallsTest = ParserFixture;

namespace {

// The procedure the n-th expression statement of task main calls.
CProcedureSymbol* CalledProcedure(CExpression* pExpression) {
    // A null expression and an expression of another kind both come out of the cast as null, so
    // callers can pass in whatever MainExpression returns and read null as "not a call".
    auto* pCall = dynamic_cast<CProcedureCallExpr*>(pExpression);
    return pCall ? pCall->pProcedure : nullptr;
}

// A procedure without parameters gives -1, so no null parameter is read. Callers assert that
// pProcedure itself is not null before they come here.
int FirstParameterDataType(CProcedureSymbol* pProcedure) {
    CIntrinsicParameterSymbol* pParameter = GetFirstParameter(pProcedure);
    return pParameter ? pParameter->GetDataType() : -1;
}

} // namespace

TEST_F(ParserCallsTest, PicksTheLongOverloadForALargeConstant) {
    // 1000 does not fit in a byte, so the long overload has to win even though the byte one is
    // declared first, and the choice must cause no message.
    ASSERT_TRUE(Parse("void f(byte v){} void f(long v){} task main(){ f(1000); }"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    CProcedureSymbol* pCalled = CalledProcedure(MainExpression());
    ASSERT_NE(pCalled, nullptr);
    EXPECT_EQ(FirstParameterDataType(pCalled), dtLong);
    // Resolving the call is what marks the chosen procedure as used; nothing else in the program
    // refers to it.
    EXPECT_TRUE(pCalled->bRead);
}

TEST_F(ParserCallsTest, ExactMatchesWin) {
    struct Row {
        const char* pszProcedures;
        const char* pszCall;
        int nDataType; // of the chosen overload's first parameter
    };
    // The second and third rows hold the same pair in opposite order, so declaration order must
    // not decide. An int parameter is reported as dtShort. In the first row the short variable
    // matches neither overload exactly and goes to the wider long, not to byte.
    const Row rows[] = {
        {"void f(byte v){} void f(long v){}", "int s; s = 1; f(s);", dtLong},
        {"void f(int v){} void f(long v){}", "f(5);", dtShort},
        {"void f(long v){} void f(int v){}", "f(5);", dtShort},
        {"void f(int v){} void f(float v){}", "float g; g = 1.5; f(g);", dtFloat},
        {"void f(bool v){} void f(long v){}", "f(5);", dtLong},
    };
    for (const Row& row : rows) {
        Restart();
        ASSERT_TRUE(Parse(std::string(row.pszProcedures) + "\ntask main()\n{\n" + row.pszCall + "\n}\n"));
        CProcedureSymbol* pCalled = nullptr;
        // The scan ends at the first index without an expression and keeps the last call found.
        // Rows such as "s = 1; f(s);" put an assignment before the call, and CalledProcedure gives
        // null for it.
        for (int i = 0; MainExpression(i); ++i)
            if (CProcedureSymbol* p = CalledProcedure(MainExpression(i)))
                pCalled = p;
        ASSERT_NE(pCalled, nullptr) << row.pszProcedures << DescribeMessages();
        EXPECT_EQ(FirstParameterDataType(pCalled), row.nDataType)
            << row.pszProcedures << " / " << row.pszCall;
    }
}

// Overloads that differ only in a const parameter: the higher qualifier score wins, silently.
TEST_F(ParserCallsTest, ConstParameterWinsForAConstant) {
    // Both prototypes take an int, so the type cannot separate them and only the const is left to
    // decide.
    ASSERT_TRUE(Parse("void f(int a);\nvoid f(const int a);\ntask main()\n{\n  f(1);\n}\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    CProcedureSymbol* pCalled = CalledProcedure(MainExpression());
    ASSERT_NE(pCalled, nullptr);
    EXPECT_TRUE(GetFirstParameter(pCalled)->bConst);
}

TEST_F(ParserCallsTest, IdenticalOverloadsAreAmbiguous) {
    // The parameter names a and b do not tell the overloads apart, so nothing is left to prefer
    // one of them.
    ASSERT_TRUE(Parse("void f(int a);\nvoid f(int b);\ntask main()\n{\n  f(1);\n}\n"));
    std::vector<MessageRow> errors;
    std::vector<MessageRow> warnings;
    // Whatever is not sevError lands among the warnings, so a stray note of lower severity would
    // also upset the count of two below.
    for (const MessageRow& row : Messages())
        (row.nSeverity == sevError ? errors : warnings).push_back(row);
    ASSERT_EQ(errors.size(), 1u) << DescribeMessages();
    EXPECT_EQ(errors[0].strText, "Multiple exact overloads for 'f' match [including some 'const' parms]");
    ASSERT_EQ(warnings.size(), 2u) << DescribeMessages();
    int nSelected = 0, nWorse = 0;
    // One error is followed by a line for each candidate. rfind with position 0 matches only at
    // the start of the text, and each comparison adds 0 or 1 to its counter.
    for (const MessageRow& row : warnings) {
        nSelected += row.strText.rfind("Selected:  ", 0) == 0;
        nWorse += row.strText.rfind("Worse:     ", 0) == 0;
    }
    EXPECT_EQ(nSelected, 1) << DescribeMessages();
    EXPECT_EQ(nWorse, 1) << DescribeMessages();
}

TEST_F(ParserCallsTest, CallMessages) {
    struct Row {
        const char* pszProgram;
        const char* pszMessage;
        int nSeverity;
    };
    // An undefined g() without arguments is assumed to be a subroutine and gets severity 2, while
    // g(1) is an error of severity 4. The program calling the variable v appears twice because it
    // gives two messages.
    const Row rows[] = {
        {"task t() { }\ntask main()\n{\n  t();\n}\n",
         "Trying to call task 't' as a function. Use 'startTask(t)' instead", 4},
        {"task main()\n{\n  g();\n}\n", "Undefined procedure 'g'. Global subroutine assumed.", 2},
        {"task main()\n{\n  g(1);\n}\n", "Undefined procedure 'g'.", 4},
        {"int v;\ntask main()\n{\n  v();\n}\n", "Variable 'v' is not a Procedure.", 4},
        {"int v;\ntask main()\n{\n  v();\n}\n", "Variable 'v' is subsequently used as a procedure", 4},
        {"void f(int a, int b) { }\ntask main()\n{\n  f(1);\n}\n",
         "Procedure call Parameters don't match declaration for 'f(short a, short b)'", 4},
        {"void f(int a) { }\ntask main()\n{\n  f(1, 2);\n}\n",
         "Procedure call Parameters don't match declaration for 'f(short a)'", 4},
    };
    for (const Row& row : rows) {
        Restart();
        ASSERT_TRUE(Parse(row.pszProgram));
        // This looks for one message among all those the program gave, so a row does not claim
        // that its message is the only one.
        const MessageRow message = Message(row.pszMessage);
        EXPECT_EQ(message.strText, row.pszMessage) << row.pszProgram << DescribeMessages();
        EXPECT_EQ(message.nSeverity, row.nSeverity) << row.pszProgram << DescribeMessages();
    }
}

// A task called like a function is still resolved, so code generation sees a task symbol.
TEST_F(ParserCallsTest, TaskCallKeepsTheTask) {
    ASSERT_TRUE(Parse("task t() { }\ntask main()\n{\n  t();\n}\n"));
    CProcedureSymbol* pCalled = CalledProcedure(MainExpression());
    ASSERT_NE(pCalled, nullptr);
    EXPECT_TRUE(pCalled->IsTask());
}

// An undefined name is reported once; later calls find the implicit procedure.
TEST_F(ParserCallsTest, ImplicitProcedureIsReportedOnce) {
    // The first call creates the implicit prototype, the second finds it, and the body after main
    // then completes that same symbol instead of adding a second g.
    ASSERT_TRUE(Parse("task main()\n{\n  g();\n  g();\n}\nvoid g() { }\n"));
    int nUndefined = 0;
    for (const MessageRow& row : Messages())
        nUndefined += row.strText == "Undefined procedure 'g'. Global subroutine assumed.";
    EXPECT_EQ(nUndefined, 1) << DescribeMessages();
    std::vector<CProcedureSymbol*> procedures = Procedures("g");
    ASSERT_EQ(procedures.size(), 1u) << "the body completes the implicit prototype" << DescribeMessages();
    EXPECT_EQ(procedures[0]->nDeclarationState, declBodyAndPrototype);
}

TEST_F(ParserCallsTest, DefaultValuesFillMissingArguments) {
    // The call passes one argument for two parameters and stays silent because b has a default.
    // Without a default, the same call is a mismatch, as a row of CallMessages shows.
    ASSERT_TRUE(Parse("void f(int a, int b = 2) { }\ntask main()\n{\n  f(1);\n}\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    EXPECT_NE(CalledProcedure(MainExpression()), nullptr);
}

TEST_F(ParserCallsTest, ArgumentsMarkTheirParameters) {
    // Nothing in the program assigns x, so its bAssigned flag can come only from being passed to
    // the reference parameter a.
    ASSERT_TRUE(Parse("void f(int &a, int b) { }\ntask main()\n{\n  int x, y;\n  f(x, y);\n}\n"));
    CProcedureSymbol* pCalled = CalledProcedure(MainExpression());
    ASSERT_NE(pCalled, nullptr) << DescribeMessages();
    CIntrinsicParameterSymbol* pA = GetFirstParameter(pCalled);
    EXPECT_TRUE(pA->bAssigned);
    EXPECT_GE(pA->GetReferenceCount(), 1);
    EXPECT_TRUE(Variable("x")->bAssigned) << "passed by reference";
}
