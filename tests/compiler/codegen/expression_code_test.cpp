// Expressions, stores and calls compiled from real program text, with the code of the main task
// read back: the split of an assignment into stores on the destination, the value code of every
// operator on every type and platform, conditions, and inline, intrinsic and subroutine calls.
#include "compiler/codegen/instruction_kinds.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "tests/compiler/codegen/segment_code_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ExpressionCodeTest : public SegmentCodeFixture {
  protected:
    // Messages that mean the code generator lost a value or a temporary.
    std::vector<std::string> InternalMessages() const {
        std::vector<std::string> lines;
        for (const MessageRow& row : Messages())
            if (row.nSeverity >= 5 || row.strText.find("Internal") != std::string::npos ||
                row.strText.find("Undefined value") != std::string::npos ||
                row.strText.find("Invalid storage location") != std::string::npos)
                lines.push_back(FormatMessageRow(row));
        return lines;
    }
    // The comments of a segment, in order.
    static std::vector<std::string> Comments(const std::string& strSegment) {
        std::vector<std::string> comments;
        CCodeSegment* pSegment = FindSegment(strSegment);
        if (!pSegment)
            return comments;
        for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext())
            if (p->GetKind() == ikComment)
                comments.push_back(static_cast<const CCommentInstruction*>(p)->GetText());
        return comments;
    }
    static int CountKind(const std::string& strSegment, int nKind) {
        int n = 0;
        CCodeSegment* pSegment = FindSegment(strSegment);
        for (CInstruction* p = pSegment ? pSegment->code.instructions.GetFirst() : nullptr; p;
             p = p->GetNext())
            n += p->GetKind() == nKind;
        return n;
    }
};

// x = a + b becomes x = a, x += b; x = x - a one subtraction; neither takes a temporary.
TEST_F(ExpressionCodeTest, AssignmentsBuildTheirValueInTheDestination) {
    theSettings.PlatformType = PLATFORM_NXT;
    ASSERT_TRUE(
        CompileText("task main()\n{\n  short x, a, b;\n  a = 1;\n  b = 2;\n  x = a + b;\n  x = x - a;\n}\n"))
        << DescribeMessages();
    EXPECT_EQ(Body("main"),
              (std::vector<std::string>{"G01 = 1", "G02 = 2", "G00 = G01", "G00 += G02", "G00 -= G01"}))
        << Dump(Body("main"));
    EXPECT_EQ(CountKind("main", ikReleaseTemp), 0) << "no temporary was taken";
}

// The stores and values of the edge cases, on NXT: the code between the task's labels.
TEST_F(ExpressionCodeTest, StoreAndValueForms) {
    struct Row {
        const char* pszBody; // inside "task main() { short x, a, b; long l; ... }"
        std::vector<std::string> code;
    };
    const Row rows[] = {
        {"x = x;", {}},
        {"x = 3 * (a + b);", {"G00 = G01", "G00 += G02", "G00 *= 3"}},
        // The temporaries start at G06, behind l (G04, 4-aligned).
        {"x = a - x;", {"G06 = G01", "G06 -= G00", "G00 = G06"}},
        {"x %= a + b;", {"G06 = G01", "G06 += G02", "G00 %= G06"}},
        {"l = a + 4;", {"G06 = G01", "G06 += 4", "G04(long) = G06"}},
        {"x = -a;", {"G00 = 0", "G00 -= G01"}},
        {"x = -x;", {"G06 = 0", "G06 -= G00", "G00 = G06"}},
        {"x = a++;", {"G06 = G01", "G01 += 1", "G00 = G06"}},
        {"x = ++a;", {"G01 += 1", "G00 = G01"}},
        {"x = a > 5;",
         {"[Condition start]", "TestAndBranchIntFar(5 >= G01, L0000) -> [Condition False part]",
          "-> [Condition True part]", "[Condition True part]", "G06 = true",
          "-> [Logical Assignment Finished]", "[Condition False part]", "G06 = false",
          "-> [Logical Assignment Finished]", "[Logical Assignment Finished]", "G00 = G06"}},
        {"x = a ? b : 7;",
         {"[Assign location]", "TestAndBranchIntFar(0 == G01, L0000) -> [False Assignment]",
          "-> [True Assignment]", "[True Assignment]", "G00 = G02", "-> [End '?']", "[False Assignment]",
          "G00 = 7", "[End '?']"}},
        // The part that is the destination itself stores nothing.
        {"x = a ? x : 7;",
         {"[Assign location]", "TestAndBranchIntFar(0 == G01, L0000) -> [False Assignment]",
          "-> [True Assignment]", "[True Assignment]", "-> [End '?']", "[False Assignment]", "G00 = 7",
          "[End '?']"}},
        {"if (a && b) x = 1;",
         {"[If start]", "[Condition start]", "TestAndBranchIntFar(0 == G01, L0000) -> [Else part]",
          "-> [Partial Logical Expression Evaluation]", "[Partial Logical Expression Evaluation]",
          "TestAndBranchIntFar(0 == G02, L0000) -> [Else part]", "-> [Then part]", "[Condition end]",
          "[Then part]", "G00 = 1", "-> [Else part]", "[Else part]"}},
        {"if (!(a < b)) x = 1;",
         {"[If start]", "TestAndBranchIntFar(G01 >= G02, L0000) -> [Then part]", "-> [Else part]",
          "[Then part]", "G00 = 1", "-> [Else part]", "[Else part]"}},
    };
    theSettings.PlatformType = PLATFORM_NXT;
    int n = 0;
    for (const Row& row : rows) {
        const std::string strProgram =
            std::string("task main()\n{\n  short x, a, b;\n  long l;\n  ") + row.pszBody + "\n}\n";
        EXPECT_TRUE(CompileText(strProgram, "store" + std::to_string(n++) + ".c"))
            << row.pszBody << DescribeMessages();
        EXPECT_EQ(Body("main"), row.code) << row.pszBody << "\n" << Dump(Body("main"));
    }
}

// Every operator on every type, with conversions, conditions and calls as values: no internal
// message on any platform, and no temporary left in use when the statement ends (the task's only
// statement; a word still used there is reported Fatal).
TEST_F(ExpressionCodeTest, EveryOperatorOnEveryPlatform) {
    struct Row {
        const char* pszStatement;
        bool bFloat; // uses float variables (the RCX has none)
    };
    const Row rows[] = {
        {"s = s1 + s2 - s1 * s2 / 3 % 7;", false},
        {"s = (s1 << 2) | (s2 >> 1) & 0xFF ^ b1;", false},
        {"s = ~s1 + -s2 + !b2;", false},
        {"b = b1 + b2 * b1;", false},
        {"l = l1 * s1 + b1 - l2 / 3;", false},
        {"l = (l1 << 3) ^ (l2 & s1) | l1 % l2;", false},
        {"f = f1 * s1 + l1 - f2 / 2.5;", true},
        {"f = -f1 + b1;", true},
        {"s = (s1 < s2) + (l1 >= l2) - (s1 == b1) * (s2 != 3);", false},
        {"s = f1 > f2;", true},
        {"s = s1 && (s2 || !b1);", false},
        {"s = s1 > 3 ? s2 : l1 + 1;", false},
        {"s = s1 > 3 ? s : s2; l = b1 ? l1 : l;", false},
        {"s = s1++ + --s2 + b1-- + ++l1;", false},
        {"s += s1 * s2; s -= l1; s *= 3; s /= s2; s %= 5; s <<= 1; s >>= s1; s &= 7; s |= b1; s ^= s2;",
         false},
        {"l += s1 + s2; l -= l1 - s2; f += f1 * 2;", true},
        {"s = twice(s1) + twice(s2 + 1) * twice(3);", false},
        {"l = add(l1, s1) - add(3, 4);", false},
        {"s = (short) l1 + (byte) s2; l = (long) s1; f = (float) l1;", true},
        {"s = sizeof(l1) + sizeof(s);", false},
        {"if (s1 > 3 && (l1 < 2 || !b1)) s = 1; else s = 2;", false},
        {"while (f1 > 0.5) f1 = f1 / 2;", true},
        {"s = halve(s1) + halve(s2);", false},
        {"b1 = s1; s = b1; l = b1; b2 = l1;", false},
        {"s = (s1 ? s2 : 3) + (b1 < 2 ? l1 : s1) * 2;", false},
        {"if (s1 == 0 || (l1 > l2 && s2 != b1)) s = 1;", false},
        {"s = s1 = s2 + 1; l = (s2 += 2) * 3;", false},
    };
    const char* kDeclarations = "byte b, b1, b2;\nshort s, s1, s2;\nlong l, l1, l2;\n";
    const char* kFloats = "float f, f1, f2;\n";
    const char* kProcedures = "short twice(short p)\n{\n  return p + p;\n}\n"
                              "long add(long p, short q)\n{\n  return p + q;\n}\n"
                              "inline short halve(short p)\n{\n  return p / 2;\n}\n";
    int n = 0;
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT, PLATFORM_TETRIX}) {
        theSettings.PlatformType = nPlatform;
        for (const Row& row : rows) {
            if (row.bFloat && nPlatform == PLATFORM_RCX)
                continue;
            const std::string strProgram = std::string(kDeclarations) +
                                           (nPlatform == PLATFORM_RCX ? "" : kFloats) + kProcedures +
                                           "task main()\n{\n  " + row.pszStatement + "\n}\n";
            EXPECT_TRUE(CompileText(strProgram, "every" + std::to_string(n++) + ".c"))
                << nPlatform << ": " << row.pszStatement << DescribeMessages();
            EXPECT_EQ(InternalMessages(), std::vector<std::string>{})
                << nPlatform << ": " << row.pszStatement;
        }
    }
}

// A subroutine's result leaves the shared return operand right after its call.
TEST_F(ExpressionCodeTest, SubroutineResultsAreCopiedOut) {
    theSettings.PlatformType = PLATFORM_NXT;
    ASSERT_TRUE(CompileText("short f(short p)\n{\n  return p;\n}\nshort g(short p)\n{\n  return p;\n}\n"
                            "task main()\n{\n  short x;\n  x = f(1) + g(2);\n}\n"))
        << DescribeMessages();
    const std::vector<std::string> body = Body("main");
    // f's p at G00, g's at G01, x at G02; f's result is copied into G03 before g runs.
    EXPECT_EQ(body, (std::vector<std::string>{"G00 = 1", "callSub(f)", "G03 = fcnReturn", "G01 = 2",
                                              "callSub(g)", "G04 = fcnReturn", "G03 += G04", "G02 = G03"}))
        << Dump(body);
}

// The checks made at each subroutine call: recursion, and a subroutine with its own memory
// called from two tasks.
TEST_F(ExpressionCodeTest, SubroutineCallChecks) {
    theSettings.PlatformType = PLATFORM_NXT;
    EXPECT_FALSE(CompileText("short f(short n)\n{\n  return f(n - 1);\n}\n"
                             "task main()\n{\n  short x;\n  x = f(2);\n}\n",
                             "recursion.c"));
    EXPECT_EQ(Message("Recursive function calls not currently supported by VELTRA").nSeverity, sevError)
        << DescribeMessages();

    const char* kShared = "Use 'inline' to avoid possible simultaneous variable memory access conflicts for\n"
                          "    \t\t\tsubroutine 's' called from multiple tasks 'other' and 'main'?";
    EXPECT_TRUE(CompileText("#pragma autoStartTasks\nvoid s(short p)\n{\n  short q;\n  q = p;\n}\n"
                            "task other()\n{\n  s(2);\n}\ntask main()\n{\n  s(1);\n}\n",
                            "tasks.c"))
        << DescribeMessages();
    std::vector<int> severities;
    for (const MessageRow& row : Messages())
        if (row.strText == kShared)
            severities.push_back(row.nSeverity);
    // At the subroutine, at the first call (in 'other', generated first) and at the second.
    EXPECT_EQ(severities, (std::vector<int>{sevWarning, sevInfo, sevInfo})) << DescribeMessages();
}

// A call with fewer arguments stores the missing parameters' defaults.
TEST_F(ExpressionCodeTest, DefaultArgumentsAreStored) {
    theSettings.PlatformType = PLATFORM_NXT;
    ASSERT_TRUE(CompileText("short g;\nvoid f(short a, short b = 4)\n{\n  g = a + b;\n}\n"
                            "task main()\n{\n  f(1);\n}\n"))
        << DescribeMessages();
    const std::vector<std::string> body = Body("main");
    ASSERT_EQ(body.size(), 3u) << Dump(body);
    EXPECT_EQ(body[0].substr(body[0].find('=')), "= 1");
    EXPECT_EQ(body[1].substr(body[1].find('=')), "= 4");
    EXPECT_EQ(body[2], "callSub(f)");
}

// An inline call is bracketed by its comments; the body's result goes straight into a target of
// its type; a recursive inline call is reported and not expanded without end.
TEST_F(ExpressionCodeTest, InlineExpansion) {
    theSettings.PlatformType = PLATFORM_NXT;
    ASSERT_TRUE(CompileText("inline short f(short p)\n{\n  return p + 1;\n}\n"
                            "task main()\n{\n  short x, y;\n  x = f(y);\n  x = f(2) + f(x);\n}\n"))
        << DescribeMessages();
    std::vector<std::string> brackets;
    for (const std::string& s : Comments("main"))
        if (s.find("nline function") != std::string::npos)
            brackets.push_back(s);
    EXPECT_EQ(brackets,
              (std::vector<std::string>{"Start inline function 'f' call", "End Inline function 'f'",
                                        "Start inline function 'f' call", "End Inline function 'f'",
                                        "Start inline function 'f' call", "End Inline function 'f'"}));
    const std::vector<std::string> body = Body("main");
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + 3),
              (std::vector<std::string>{"[Block 'f' start]", "G00 = G01", "G00 += 1"}))
        << "the return stores straight into x\n"
        << Dump(body);
    EXPECT_EQ(InternalMessages(), std::vector<std::string>{}) << Dump(Body("main"));

    EXPECT_FALSE(CompileText("short g;\ninline void r(short n)\n{\n  if (n > 0)\n    r(n - 1);\n}\n"
                             "task main()\n{\n  r(g);\n}\n",
                             "recursive.c"))
        << Dump(Code("main")) << DescribeMessages();
    EXPECT_TRUE(HasMessage("Recursive inline procedure calls not allowed")) << DescribeMessages();
}

// A by-value parameter stands for a variable argument directly, unless the body changes it.
TEST_F(ExpressionCodeTest, InlineParametersByValue) {
    theSettings.PlatformType = PLATFORM_NXT;
    ASSERT_TRUE(CompileText("short g;\ninline void show(short p)\n{\n  g = p;\n}\n"
                            "inline void bump(short p)\n{\n  p += 1;\n  g = p;\n}\n"
                            "task main()\n{\n  short x;\n  x = 4;\n  show(x);\n  bump(x);\n}\n"))
        << DescribeMessages();
    // g G00, x G01; bump's p is a copy in a temporary of main's.
    EXPECT_EQ(Body("main"),
              (std::vector<std::string>{"G01 = 4", "[Block 'show' start]", "G00 = G01", "[Block 'show' end]",
                                        "[return address for 'show']", "Return()", "G02 = G01",
                                        "[Block 'bump' start]", "G02 += 1", "G00 = G02", "[Block 'bump' end]",
                                        "[return address for 'bump']", "Return()"}))
        << Dump(Body("main"));
}

// An expansion's locals, nested blocks included, lie in the calling task's frame behind its own
// variables; two expansions in one statement get words of their own.
TEST_F(ExpressionCodeTest, InlineLocalsLiveInTheCallersFrame) {
    theSettings.PlatformType = PLATFORM_NXT;
    ASSERT_TRUE(CompileText("inline short f(short p)\n{\n  short t;\n  t = p * 2;\n  {\n    long u;\n"
                            "    u = t;\n    t = u + 1;\n  }\n  return t + 1;\n}\n"
                            "task main()\n{\n  short x, y;\n  y = 3;\n  x = f(y) + f(x);\n}\n"))
        << DescribeMessages();
    // x G00, y G01; the two results are held in G02 and G03 meanwhile, so each expansion's t
    // lies at G04 (its frame reserved 4-aligned for the long of the nested block).
    const std::vector<std::string> body = Body("main");
    ASSERT_EQ(body.size(), 33u) << Dump(body);
    EXPECT_EQ(body[2], "G04 = G01");
    EXPECT_EQ(body[17], "G04 = G00");
    EXPECT_EQ(body[11], "G02 += 1") << "the first result built in its temporary";
    EXPECT_EQ(body[26], "G03 += 1");
    EXPECT_EQ(std::vector<std::string>(body.end() - 2, body.end()),
              (std::vector<std::string>{"G02 += G03", "G00 = G02"}));
    EXPECT_EQ(InternalMessages(), std::vector<std::string>{});
}

// A built-in procedure's call is one instruction built from its "asm" list.
TEST_F(ExpressionCodeTest, IntrinsicCallBytes) {
    theSettings.PlatformType = PLATFORM_NXT;
    ASSERT_TRUE(CompileText("intrinsic void tone(short f, long d) asm(byte(0x67), word(300), variable(f), "
                            "variableRefLong(d), stringConstant(\"abc\"));\n"
                            "task main()\n{\n  short s;\n  long l;\n  tone(s, l);\n  tone(7, s);\n}\n"))
        << DescribeMessages();
    std::vector<std::vector<int>> calls;
    CCodeSegment* pMain = FindSegment("main");
    ASSERT_NE(pMain, nullptr);
    for (CInstruction* p = pMain->code.instructions.GetFirst(); p; p = p->GetNext())
        if (p->GetMnemonic() == "tone") {
            std::vector<int> bytes;
            for (int i = 0; i < p->GetSize(); ++i)
                bytes.push_back(p->GetByte(i));
            calls.push_back(bytes);
        }
    ASSERT_EQ(calls.size(), 2u) << Dump(Code("main"));
    // s at G00, l at G02 (4-aligned); the second call's long copy of s lies in a temporary.
    EXPECT_EQ(calls[0], (std::vector<int>{0x67, 0x2C, 0x01, 43, 0, 0, 43, 2, 0, 4, 'a', 'b', 'c', 0}));
    EXPECT_EQ(std::vector<int>(calls[1].begin(), calls[1].begin() + 6),
              (std::vector<int>{0x67, 0x2C, 0x01, 2, 7, 0}));
    EXPECT_EQ(calls[1][6], 43) << "the long temporary";
    EXPECT_EQ(InternalMessages(), std::vector<std::string>{});
}

// The items of an "asm" list one by one: their bytes, and the messages of items that cannot be
// made (the instruction is built all the same).
TEST_F(ExpressionCodeTest, IntrinsicItems) {
    struct Row {
        const char* pszDeclaration; // of "t"
        const char* pszCall;
        std::vector<int> bytes;
        const char* pszMessage; // a message that must be there, or null for none at all
    };
    const Row rows[] = {
        {"intrinsic void t() asm(byte(0x67), word(300));", "t();", {0x67, 0x2C, 0x01}, nullptr},
        {"intrinsic void t() asm(byte(0x67), word(g));",
         "t();",
         {0x67, 0xFF, 0xFF},
         "ASM code byte 1 of intrinsic 't' must evaluate to constant expression"},
        {"intrinsic void t(short p) asm(byte(0x67), shortVariable(p));",
         "t(0x12);",
         {0x67, 2, 0x12},
         nullptr},
        {"intrinsic void t(short p) asm(byte(0x67), shortVariable(p));", "t(-2);", {0x67, 2, 0xFE}, nullptr},
        {"intrinsic void t(short p) asm(byte(0x67), shortVariable(p));",
         "t(0x01FE);",
         {0x67, 2, 0xFE},
         "Parameter '510' index must evaluation to one byte value"},
        {"intrinsic void t(string s) asm(byte(0x67), stringConstant(s));",
         "t(\"abc\");",
         {0x67, 4, 'a', 'b', 'c', 0},
         nullptr},
        {"intrinsic void t(string s) asm(byte(0x67), filenameExists(s));",
         "t(\"prog\");",
         {0x67, 9, 'p', 'r', 'o', 'g', '.', 'r', 'x', 'e', 0},
         nullptr},
        {"intrinsic void t(long d) asm(byte(0x67), variableRefLong(d));", "t(l);", {0x67, 43, 2, 0}, nullptr},
        {"intrinsic void t(short a, ...) asm(byte(0x67), varArgList);",
         "t(1, g, 5);",
         {0x67, 2, 43, 0, 0, 2, 5, 0},
         nullptr},
        {"intrinsic void t(short a, ...) asm(byte(0x67), varArgList);",
         "t(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);",
         {0x67, 10, 2, 1, 0, 2, 2, 0, 2, 3, 0, 2, 4, 0, 2,  5,
          0,    2,  6, 0, 2, 7, 0, 2, 8, 0, 2, 9, 0, 2, 10, 0},
         "More than 10 extra arguments in call of intrinsic procedure 't'"},
        {"intrinsic void t() asm(byte(0x67), parameterIndex(g));",
         "t();",
         {0x67, 0xFF, 0xFF},
         "ASM code byte 1 of intrinsic 't' is invalid parmType"},
        {"intrinsic void t() asm(byte(0x67), parameterIndexByte(g));",
         "t();",
         {0x67, 0xFF},
         "ASM code byte 1 of intrinsic 't' is invalid parmType"},
        {"intrinsic void t() asm(byte(0x67), voidPtr(g));",
         "t();",
         {0x67, 50, 0, 0},
         "ASM code byte 1 of intrinsic 't' is invalid parmType"},
        {"intrinsic short t() asm(byte(0x67), functionReturn);", "g = t();", {0x67, 43, 0, 0}, nullptr},
        {"intrinsic void t(void T) asm(byte(0x67), taskNameConstant(T));", "t(main);", {0x67, 0}, nullptr},
        {"intrinsic void t(short p) asm(byte(0x67), taskNameVariable(p));",
         "t(g);",
         {0x67, 43, 0, 0},
         nullptr},
        {"intrinsic void t(long p) asm(byte(0x67), variable(p));", "t(l);", {0x67, 43, 2, 0}, nullptr},
        {"intrinsic void t(short p) asm(byte(0x67), variableRefByte(p));",
         "t(g);",
         {0x67, 45, 8, 0},
         nullptr},
        {"intrinsic void t(short p) asm(byte(0x67), variableRefWord(p));",
         "t(g);",
         {0x67, 43, 0, 0},
         nullptr},
        {"intrinsic void t(short p) asm(byte(0x67), variableRefWord(p));",
         "t(l);",
         {0x67, 43, 4, 0},
         nullptr},
        {"intrinsic void t(float p) asm(byte(0x67), variableRefFloat(p));",
         "t(g);",
         {0x67, 43, 4, 0},
         nullptr},
        {"intrinsic void t(short p) asm(byte(0x67), variableRefRAM(p));", "t(g);", {0x67, 43, 0, 0}, nullptr},
        {"intrinsic void t(short p) asm(byte(0x67), variableRefRAM(p));", "t(5);", {0x67, 50, 0, 0}, nullptr},
        {"intrinsic void t(short p) asm(byte(0x67), variableRefPointer(p));",
         "t(g);",
         {0x67, 43, 4, 0},
         nullptr},
        {"intrinsic void t(short &p) asm(byte(0x67), variableRefPointer(p));",
         "t(g);",
         {0x67, 43, 4, 0},
         nullptr},
        {"intrinsic void t(string s) asm(byte(0x67), variableRefString(s));",
         "t(\"abc\");",
         {0x67, 50, 0, 0},
         nullptr},
        {"intrinsic void t(string s) asm(byte(0x67), validNxtFileName(s));",
         "t(\"a.rxe\");",
         {0x67, 6, 'a', '.', 'r', 'x', 'e', 0},
         nullptr},
        {"intrinsic void t(string s) asm(byte(0x67), variableRefFNExists(s));",
         "t(\"a.rxe\");",
         {0x67, 50, 0, 0},
         nullptr},
        {"intrinsic void t(string s) asm(byte(0x67), variableRefFNExists(s));",
         "t(\"a*.rxe\");",
         {0x67, 50, 0, 0},
         "Illegal NXT filename 'a*.rxe'"},
    };
    theSettings.PlatformType = PLATFORM_NXT;
    int n = 0;
    for (const Row& row : rows) {
        const std::string strProgram = std::string("short g;\nlong l;\n") + row.pszDeclaration +
                                       "\ntask main()\n{\n  g = 1;\n  l = g;\n  " + row.pszCall + "\n}\n";
        const bool bCompiled = CompileText(strProgram, "items" + std::to_string(n++) + ".c");
        EXPECT_EQ(bCompiled, row.pszMessage == nullptr) << row.pszDeclaration << DescribeMessages();
        if (row.pszMessage) {
            EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszDeclaration << DescribeMessages();
        }
        std::vector<int> bytes;
        CCodeSegment* pMain = FindSegment("main");
        for (CInstruction* p = pMain ? pMain->code.instructions.GetFirst() : nullptr; p; p = p->GetNext())
            if (p->GetMnemonic() == "t")
                for (int i = 0; i < p->GetSize(); ++i)
                    bytes.push_back(p->GetByte(i));
        EXPECT_EQ(bytes, row.bytes) << row.pszDeclaration;
    }
}

// A reference argument passes the variable's RAM address; the subroutine reaches the variable
// through it.
TEST_F(ExpressionCodeTest, ReferenceArguments) {
    theSettings.PlatformType = PLATFORM_NXT;
    CompileText("void f(short &r)\n{\n  r = 1;\n}\ntask main()\n{\n  short x;\n  f(x);\n}\n");
    EXPECT_EQ(InternalMessages(), std::vector<std::string>{});
    EXPECT_EQ(Body("main"), (std::vector<std::string>{"G00 = addrOf G01", "callSub(f)"}))
        << Dump(Body("main"));
    EXPECT_EQ(Body("f"), (std::vector<std::string>{"*G00 = 1"})) << Dump(Body("f"));
}

} // namespace
