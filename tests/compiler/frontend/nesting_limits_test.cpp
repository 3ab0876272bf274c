// The front end's limits on pathological programs: nesting past kMaxNestingDepth levels, an
// expression with more than kMaxExpressionOperators operators, scope levels past the symbol
// table's last one, call chains deeper than the reference walks look, and macro expansions larger
// or nested deeper than the preprocessor expands. Past a limit the compile
// reports one Fatal message and ends; just under it the program compiles as a shallow one does.
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/preprocessor.h"
#include "core/compile_message.h"
#include "support/compile_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const char kTooDeep[] = "Program is nested too deeply to compile (more than 256 levels)";
const char kTooComplex[] = "Expression is too complex to compile (more than 500 operators)";

std::string RepeatText(const std::string& strText, int nTimes) {
    std::string strResult;
    for (int i = 0; i < nTimes; ++i)
        strResult += strText;
    return strResult;
}

// strJoin between nTimes copies of strItem.
std::string Chain(const std::string& strItem, const std::string& strJoin, int nTimes) {
    std::string strResult = strItem;
    for (int i = 1; i < nTimes; ++i)
        strResult += strJoin + strItem;
    return strResult;
}

// The program every case is put in: declarations on line 1, the body of task main on line 6.
std::string Program(const std::string& strTop, const std::string& strBody) {
    return strTop + "\ntask main()\n{\n  int x;\n  int a[3];\n  " + strBody + "\n}\n";
}
constexpr int kBodyLine = 6;

std::vector<MessageRow> CompileMessages(const std::string& strProgram) {
    CCompileHelper helper;
    helper.AddFile("main.c", strProgram);
    CompileResult result = helper.Compile("main.c");
    EXPECT_TRUE(result.bOpened);
    return result.messages;
}

// A construct that nests n levels deep: the top-level text and main's body.
struct NestingCase {
    const char* pszName;
    std::function<std::string(int)> top;
    std::function<std::string(int)> body;
    int nLine; // where the Fatal message stands
};

std::string None(int) {
    return std::string();
}

const std::vector<NestingCase>& NestingCases() {
    static const std::vector<NestingCase> cases = {
        {"parentheses", None,
         [](int n) { return "x = " + RepeatText("(", n) + "1" + RepeatText(")", n) + ";"; }, kBodyLine},
        {"parentheses on lines of their own", None,
         [](int n) { return "x =\n" + RepeatText("(\n", n) + "1" + RepeatText(")\n", n) + ";"; }, 0},
        {"unary minus", None, [](int n) { return "x = " + RepeatText("- ", n) + "x;"; }, kBodyLine},
        {"logical not", None, [](int n) { return "x = " + RepeatText("!", n) + "x;"; }, kBodyLine},
        {"casts", None, [](int n) { return "x = " + RepeatText("(int) ", n) + "x;"; }, kBodyLine},
        {"sizeof", None,
         [](int n) { return "x = " + RepeatText("sizeof(", n) + "x" + RepeatText(")", n) + ";"; }, kBodyLine},
        {"assignments", None, [](int n) { return RepeatText("x = ", n) + "1;"; }, kBodyLine},
        {"conditionals", None, [](int n) { return "x = " + RepeatText("x ? 1 : ", n) + "0;"; }, kBodyLine},
        {"array indices", None,
         [](int n) { return "x = " + RepeatText("a[", n) + "0" + RepeatText("]", n) + ";"; }, kBodyLine},
        {"call arguments", [](int) { return std::string("int f(int v) { return v; }"); },
         [](int n) { return "x = " + RepeatText("f(", n) + "0" + RepeatText(")", n) + ";"; }, kBodyLine},
        {"if statements", None, [](int n) { return RepeatText("if (x) ", n) + "x = 1;"; }, kBodyLine},
        {"if statements on lines of their own", None,
         [](int n) { return RepeatText("if (x)\n", n) + "x = 1;"; }, 0},
        {"else if", None, [](int n) { return RepeatText("if (x) x = 1; else ", n) + "x = 2;"; }, kBodyLine},
        {"initialiser lists",
         [](int n) { return "int g[2] = " + RepeatText("{", n) + "1" + RepeatText("}", n) + ";"; }, None, 1},
        {"#if expression",
         [](int n) { return "#if " + RepeatText("(", n) + "1" + RepeatText(")", n) + "\n#endif"; }, None, 1},
        {"a macro's body",
         [](int n) { return "#define DEEP " + RepeatText("(", n) + "1" + RepeatText(")", n); },
         [](int) { return std::string("x = DEEP;"); }, kBodyLine},
    };
    return cases;
}

TEST(NestingLimits, JustUnderTheLimitCompilesAsAShallowProgram) {
    // The statement, task and operand levels around the construct count too.
    const int nUnder = kMaxNestingDepth - 8;
    for (const NestingCase& row : NestingCases()) {
        SCOPED_TRACE(row.pszName);
        const std::string strShallow = Program(row.top(2), row.body(2));
        const std::string strDeep = Program(row.top(nUnder), row.body(nUnder));
        std::vector<MessageRow> shallow = CompileMessages(strShallow);
        std::vector<MessageRow> deep = CompileMessages(strDeep);
        if (row.nLine == 0) {
            // The construct's own lines move what follows it.
            for (MessageRow& message : shallow)
                message.nLine = 0;
            for (MessageRow& message : deep)
                message.nLine = 0;
        }
        // Texts that quote the expression (sizeof) differ in length only.
        for (std::vector<MessageRow>* pRows : {&shallow, &deep})
            for (MessageRow& message : *pRows)
                if (message.strText.rfind("'sizeof' is invalid for expression", 0) == 0)
                    message.strText.resize(34);
        EXPECT_EQ(deep, shallow) << DescribeMessages(deep);
    }
}

TEST(NestingLimits, PastTheLimitOneFatalMessageEndsTheCompile) {
    for (const NestingCase& row : NestingCases()) {
        SCOPED_TRACE(row.pszName);
        const int n = kMaxNestingDepth + 1;
        const std::vector<MessageRow> messages = CompileMessages(Program(row.top(n), row.body(n)));
        ASSERT_EQ(messages.size(), 1u) << DescribeMessages(messages);
        EXPECT_EQ(messages[0].nSeverity, sevFatal);
        EXPECT_EQ(messages[0].strText, kTooDeep);
        if (row.nLine != 0) {
            EXPECT_EQ(messages[0].nLine, row.nLine);
        }
    }
}

TEST(NestingLimits, ThousandsOfLevelsEndJustTheSame) {
    const std::vector<MessageRow> expected = {{"main.c", kBodyLine, sevFatal, kTooDeep}};
    EXPECT_EQ(
        CompileMessages(Program("", "x = " + RepeatText("(", 10000) + "1" + RepeatText(")", 10000) + ";")),
        expected);
    EXPECT_EQ(CompileMessages(Program("", RepeatText("if (x) ", 10000) + "x = 1;")), expected);
    EXPECT_EQ(CompileMessages(Program("", "x = " + RepeatText("-", 10000) + "x;")), expected);
}

// ---- operators ---------------------------------------------------------------------------------

struct OperatorCase {
    const char* pszName;
    std::function<std::string(int)> top;
    std::function<std::string(int)> body; // n operators in all
    int nLine;
};

// n operators in an operand chain of x joined by + (n - 1 of them after the assignment).
std::string SumChain(int nOperators) {
    return "x = " + Chain("x", " + ", nOperators) + ";";
}

const std::vector<OperatorCase>& OperatorCases() {
    static const std::vector<OperatorCase> cases = {
        {"a chain of +", None, SumChain, kBodyLine},
        {"* inside a chain of +", None,
         [](int n) { return "x = " + Chain("x * x", " + ", n / 2) + (n % 2 ? " + x" : "") + ";"; },
         kBodyLine},
        {"unary operators", None,
         [](int n) { return "x = " + Chain("-x", " + ", n / 2) + (n % 2 ? " + x" : "") + ";"; }, kBodyLine},
        {"call arguments belong to the expression",
         [](int) { return std::string("int f(int u, int v) { return u + v; }"); },
         [](int n) {
             const int nFirst = (n - 1) / 2;
             return "x = f(" + Chain("x", " + ", nFirst + 1) + ", " + Chain("x", " + ", n - 1 - nFirst + 1) +
                    ");";
         },
         kBodyLine},
        {"#if expression", [](int n) { return "#if " + Chain("1", " + ", n + 1) + "\n#endif"; }, None, 1},
    };
    return cases;
}

// Each compile at the limit takes a while: the operators, one a test, run side by side.
class ExpressionLimitRow : public ::testing::TestWithParam<size_t> {};

TEST_P(ExpressionLimitRow, AtTheLimitCompilesAsAShortExpression) {
    const OperatorCase& row = OperatorCases()[GetParam()];
    SCOPED_TRACE(row.pszName);
    const std::vector<MessageRow> shallow = CompileMessages(Program(row.top(5), row.body(5)));
    const std::vector<MessageRow> atLimit =
        CompileMessages(Program(row.top(kMaxExpressionOperators), row.body(kMaxExpressionOperators)));
    EXPECT_EQ(atLimit, shallow) << DescribeMessages(atLimit);
}
INSTANTIATE_TEST_SUITE_P(Operators, ExpressionLimitRow, ::testing::Range(size_t(0), OperatorCases().size()));

TEST(ExpressionLimit, OneOperatorMoreIsFatal) {
    for (const OperatorCase& row : OperatorCases()) {
        SCOPED_TRACE(row.pszName);
        const int n = kMaxExpressionOperators + 1;
        const std::vector<MessageRow> messages = CompileMessages(Program(row.top(n), row.body(n)));
        const std::vector<MessageRow> expected = {{"main.c", row.nLine, sevFatal, kTooComplex}};
        EXPECT_EQ(messages, expected) << DescribeMessages(messages);
    }
}

TEST(ExpressionLimit, EachStatementCountsItsOwnOperators) {
    const int n = kMaxExpressionOperators / 2 + 50;
    EXPECT_EQ(CompileMessages(Program("", SumChain(n) + " " + SumChain(n))),
              CompileMessages(Program("", SumChain(3) + " " + SumChain(3))));
}

TEST(ExpressionLimit, ThousandsOfTermsEndAtOnce) {
    const std::vector<MessageRow> expected = {{"main.c", kBodyLine, sevFatal, kTooComplex}};
    EXPECT_EQ(CompileMessages(Program("", SumChain(10000))), expected);
}

TEST(ExpressionLimit, AMacroThatDoublesAtEachLevelEndsAtOnce) {
    // A25 expands to 2^25 terms; neither the parse nor the rest of the input expands it all.
    std::string strTop = "#define A0 x";
    for (int i = 1; i <= 25; ++i)
        strTop +=
            "\n#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " + A" + std::to_string(i - 1);
    const std::vector<MessageRow> messages = CompileMessages(Program(strTop, "x = A25;\n  x = A25;"));
    const std::vector<MessageRow> expected = {{"main.c", kBodyLine + 25, sevFatal, kTooComplex}};
    EXPECT_EQ(messages, expected) << DescribeMessages(messages);
}

// ---- after the limit -----------------------------------------------------------------------------

TEST(NestingLimits, TheNextCompileReportsAsUsual) {
    CompileMessages(Program("", SumChain(kMaxExpressionOperators + 1)));
    const std::vector<MessageRow> expected = {
        {"main.c", kBodyLine - 1, sevInfo, "Unreferenced variable 'a'"},
        {"main.c", kBodyLine, sevError, "Constant expression division by zero"},
        {"main.c", kBodyLine, sevInfo, "'x' is written but has no read references"},
    };
    EXPECT_EQ(CompileMessages(Program("", "x = 1 / 0;")), expected);
}

TEST(NestingLimits, StatementsBeforeTheLimitKeepTheirMessages) {
    const std::string strBody = "x == 3;\n  x = " + RepeatText("(", 300) + "1" + RepeatText(")", 300) + ";";
    const std::vector<MessageRow> expected = {
        {"main.c", kBodyLine, sevWarning, "Meaningless statement. Did you mean '=' instead of '=='?"},
        {"main.c", kBodyLine + 1, sevFatal, kTooDeep},
    };
    EXPECT_EQ(CompileMessages(Program("", strBody)), expected);
}

// ---- scope levels --------------------------------------------------------------------------------

// n blocks inside each other, one a line, each opening with the text.
std::string NestedBlocks(int n, const std::string& strOpening = " int y;") {
    return RepeatText("{" + strOpening + "\n", n) + "x = 1;\n" + RepeatText("}\n", n) + "x = 2;";
}

TEST(ScopeLimit, BlocksPastTheLastScopeLevelEndTheCompileOnce) {
    // Levels 1 and 2 are the program's and main's; the 28th block would open the 30th. As written
    // the blocks past it closed their parents' levels, and the symbols of main went with them.
    const std::vector<MessageRow> expected = {{"main.c", kBodyLine + 27, sevFatal, "Too many scope levels"}};
    EXPECT_EQ(CompileMessages(Program("", NestedBlocks(40))), expected);
    EXPECT_EQ(CompileMessages(Program("", NestedBlocks(28))), expected);
}

TEST(ScopeLimit, TheLastScopeLevelStillCompiles) {
    std::vector<MessageRow> deep = CompileMessages(Program("", NestedBlocks(27, "")));
    std::vector<MessageRow> shallow = CompileMessages(Program("", NestedBlocks(2, "")));
    for (std::vector<MessageRow>* pRows : {&deep, &shallow})
        for (MessageRow& message : *pRows)
            message.nLine = 0;
    EXPECT_EQ(deep, shallow) << DescribeMessages(deep);
}

// ---- reference walks -----------------------------------------------------------------------------

// p0 .. p(n-1), each returning the one before; main initialises a variable from the last one, so
// the check for a recursive definition walks the whole chain.
std::string CallChain(int n) {
    std::string strText = "inline int p0() { return 1; }\n";
    for (int i = 1; i < n; ++i)
        strText += "inline int p" + std::to_string(i) + "() { return p" + std::to_string(i - 1) + "(); }\n";
    return strText + "task main()\n{\n  int y = p" + std::to_string(n - 1) + "();\n  y = y + 1;\n}\n";
}

TEST(CallWalkLimit, AChainAsLongAsTheWalkGoesCompiles) {
    EXPECT_EQ(CompileMessages(CallChain(kMaxBodyWalkDepth)), std::vector<MessageRow>());
}

TEST(CallWalkLimit, ALongerChainIsReportedAtTheCallPastTheLimit) {
    // The walk from main's call meets p1's call of p0 as call 1001.
    const std::vector<MessageRow> expected = {
        {"main.c", 2, sevFatal, "Program is nested too deeply to compile (more than 1000 levels)"}};
    EXPECT_EQ(CompileMessages(CallChain(kMaxBodyWalkDepth + 1)), expected);
    const std::vector<MessageRow> messages = CompileMessages(CallChain(30000));
    ASSERT_EQ(messages.size(), 1u) << DescribeMessages(messages);
    EXPECT_EQ(messages[0].nSeverity, sevFatal);
}

// ---- macro expansions ------------------------------------------------------------------------------

// Macros L0 .. L3 (L0 is ten ';', each next one ten of the one before) and M, whose expansion hands
// out exactly nTokens tokens: every macro name in a body counts, as do the tokens it expands to.
std::string MacroOfTokens(int nTokens) {
    std::string strText = "#define L0" + RepeatText(" ;", 10) + "\n";
    int nExpanded[4] = {10};
    for (int i = 1; i < 4; ++i) {
        strText += "#define L" + std::to_string(i) + RepeatText(" L" + std::to_string(i - 1), 10) + "\n";
        nExpanded[i] = 10 + 10 * nExpanded[i - 1];
    }
    std::string strBody;
    for (int i = 3; i >= 0; --i) {
        const int nEach = 1 + nExpanded[i];
        strBody += RepeatText(" L" + std::to_string(i), nTokens / nEach);
        nTokens %= nEach;
    }
    return strText + "#define M" + strBody + RepeatText(" ;", nTokens);
}

const char kExpansionTooLarge[] = "Macro expansion is too large to compile (more than 100000 tokens)";
const char kExpansionTooDeep[] = "Macro expansion is nested too deeply to compile (more than 1000 levels)";

TEST(MacroLimit, AnExpansionAsLargeAsTheLimitCompiles) {
    const std::vector<MessageRow> messages =
        CompileMessages(Program(MacroOfTokens(kMaxMacroExpansionTokens), "M\n  M\n  x = 1;"));
    EXPECT_EQ(messages, CompileMessages(Program(MacroOfTokens(3), "M\n  M\n  x = 1;")))
        << DescribeMessages(messages);
}

TEST(MacroLimit, OneTokenMoreIsFatalAndEndsTheCompile) {
    // The five #define lines stand where the program's one line of declarations would.
    const int nLine = kBodyLine + 4;
    const std::vector<MessageRow> expected = {
        {"main.c", nLine, sevWarning, "Null statement found on existing line. Is this intentional?"},
        {"main.c", nLine, sevFatal, kExpansionTooLarge}};
    const std::vector<MessageRow> messages =
        CompileMessages(Program(MacroOfTokens(kMaxMacroExpansionTokens + 1), "M\n  x = 1 / 0;"));
    EXPECT_EQ(messages, expected) << DescribeMessages(messages);
}

TEST(MacroLimit, AMacroThatDoublesWithoutOperatorsEndsAtOnce) {
    // A30 stands for 2^30 names: as written it ran for hours and its memory grew without bound.
    std::string strTop = "#define A0 x";
    for (int i = 1; i <= 30; ++i)
        strTop +=
            "\n#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1);
    const std::vector<MessageRow> messages = CompileMessages(strTop + "\nA30\n");
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), MessageRow{"main.c", 32, sevFatal, kExpansionTooLarge}),
        messages.end())
        << DescribeMessages(messages);
}

// B0 .. B(n-1), each naming the one before; using the last opens n expansions inside each other.
std::string MacroChain(int n) {
    std::string strText = "#define B0 x = 1;\n";
    for (int i = 1; i < n; ++i)
        strText += "#define B" + std::to_string(i) + " B" + std::to_string(i - 1) + "\n";
    return strText + "task main()\n{\n  int x;\n  B" + std::to_string(n - 1) + "\n}\n";
}

bool HasText(const std::vector<MessageRow>& messages, const std::string& strText) {
    for (const MessageRow& message : messages)
        if (message.strText == strText)
            return true;
    return false;
}

TEST(MacroLimit, ExpansionsNestedAsDeepAsTheLimitAreExpanded) {
    // Past the macro table's scope levels the compile has failed already, but it goes on.
    const std::vector<MessageRow> messages = CompileMessages(MacroChain(kMaxMacroExpansionDepth));
    EXPECT_FALSE(HasText(messages, kExpansionTooDeep)) << DescribeMessages(messages);
    EXPECT_TRUE(HasText(messages, "Too many scope levels")) << DescribeMessages(messages);
}

TEST(MacroLimit, OneLevelMoreIsFatalAndEndsTheCompile) {
    const std::vector<MessageRow> messages =
        CompileMessages(MacroChain(kMaxMacroExpansionDepth + 1) + "x = 1 / 0;\n");
    const MessageRow expected{"main.c", kMaxMacroExpansionDepth + 5, sevFatal, kExpansionTooDeep};
    EXPECT_NE(std::find(messages.begin(), messages.end(), expected), messages.end())
        << DescribeMessages(messages);
    EXPECT_FALSE(HasText(messages, "Constant expression division by zero")) << DescribeMessages(messages);
}

} // namespace
