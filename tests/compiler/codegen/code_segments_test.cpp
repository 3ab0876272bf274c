// Whole programs through the compile command, with the code of each task and subroutine read
// back through its instruction list: frames and addresses, the prolog and epilog, and the
// labels, branches and tests of every statement form.
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/frontend/symbol_table.h"
#include "core/format.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "tests/compiler/codegen/segment_code_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compiles small C programs and compares the resulting instruction listings, variable addresses or
// messages with exact expected lists. Most tests walk a table of rows: a row's settings go into
// theSettings first, then CompileText builds the program, and only then are the results read,
// since they describe the latest compile. Table loops use EXPECT, so one failing row still lets
// the rest run, while ASSERT guards compiles and pointers that later lines depend on. Code covers
// a whole segment and Body the part between its start and end labels, so prolog changes leave the
// Body lists alone.
class CodeSegmentsTest : public SegmentCodeFixture {};

// Each statement form: the main task's body between its start and end labels. A comparison is
// tested with its constant first; "==" and "!=" jump to the true part, the others to the false.
TEST_F(CodeSegmentsTest, StatementForms) {
    // The name only labels failures. nReorder is copied into theSettings.ReorderCode, which
    // decides whether a loop's body is laid out before or after its increment and test.
    struct Row {
        const char* pszName;
        const char* pszBody; // inside "task main() { int i; ... }"
        int nReorder;
        std::vector<std::string> code;
    };
    // Putting the constant first mirrors the operator, and jumping to the false part negates it:
    // "i > 3" fails when i <= 3, so the listing reads "3 >= G00" and goes to the else part. "for"
    // from 0 jumps straight to the statement because 0 < 10 is already known, whereas a start of
    // 20 must go through the test. "repeat (3)" keeps its counter in G01, behind i, and decrements
    // it before the body, so the body runs with 2, 1 and 0 left. A switch with a single case
    // becomes an ordinary compare and branch.
    const Row rows[] = {
        {"if-else",
         "if (i > 3) i = 1; else i = 2;",
         0,
         {"[If start]", "TestAndBranchIntFar(3 >= G00, L0000) -> [Else part]", "-> [Then part]",
          "[Then part]", "G00 = 1", "-> [End if]", "[Else part]", "G00 = 2", "[End if]"}},
        {"if",
         "if (i == 3) i = 1;",
         0,
         {"[If start]", "TestAndBranchIntFar(3 == G00, L0000) -> [Then part]", "-> [Else part]",
          "[Then part]", "G00 = 1", "-> [Else part]", "[Else part]"}},
        {"constant if", "if (1) i = 1; else i = 2;", 0, {"G00 = 1"}},
        {"while",
         "while (i < 10) i += 2;",
         0,
         {"[Block 'For block' start]", "[start initial expression]", "-> [Test expression part]",
          "[end expression]", "-> [Test expression part]", "[Test expression part]",
          "TestAndBranchIntFar(10 <= G00, L0000) -> [Block 'For block' end]", "-> [Statement part]",
          "[Statement part]", "G00 += 2", "-> [end expression]", "[Block 'For block' end]"}},
        {"until",
         "until (i == 5) i++;",
         0,
         {"[Block 'For block' start]", "[start initial expression]", "-> [Test expression part]",
          "[end expression]", "-> [Test expression part]", "[Test expression part]",
          "TestAndBranchIntFar(5 == G00, L0000) -> [Block 'For block' end]", "-> [Statement part]",
          "[Statement part]", "G00 += 1", "-> [end expression]", "[Block 'For block' end]"}},
        {"do-while",
         "do { i++; } while (i != 5);",
         0,
         {"[Block ''do {} while()' block' start]", "[Beginning of Do]", "-> [Statement part]",
          "[Statement part]", "[Block 'Statement Block' start]", "G00 += 1", "[Block 'Statement Block' end]",
          "-> [Test expression part]", "[Test expression part]",
          "TestAndBranchIntFar(5 != G00, L0000) -> [Statement part]", "-> [end expression]",
          "[end expression]", "[Block ''do {} while()' block' end]"}},
        {"for bypassing the test",
         "for (i = 0; i < 10; i++) continue;",
         0,
         {"[Block 'For block' start]", "[start initial expression]", "G00 = 0", "-> [Statement part]",
          "[end expression]", "G00 += 1", "-> [Test expression part]", "[Test expression part]",
          "TestAndBranchIntFar(10 <= G00, L0000) -> [Block 'For block' end]", "-> [Statement part]",
          "[Statement part]", "-> [end expression]", "-> [end expression]", "[Block 'For block' end]"}},
        {"for reordered",
         "for (i = 20; i < 10; i++) break;",
         1,
         {"[Block 'For block' start]", "[start initial expression]", "G00 = 20", "-> [Test expression part]",
          "[Statement part]", "-> [Block 'For block' end]", "-> [end expression]", "[end expression]",
          "G00 += 1", "-> [Test expression part]", "[Test expression part]",
          "TestAndBranchIntFar(10 <= G00, L0000) -> [Block 'For block' end]", "-> [Statement part]",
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
          "[Block 'Statement Block' start]", "G02(long) = G00", "[Block 'Statement Block' end]"}},
    };
    // Numbers the source files, so each row compiles under its own name: form0.c, form1.c and so
    // on.
    int n = 0;
    for (const Row& row : rows) {
        // Set for every row, not just the reordered one, because the value would otherwise carry
        // over from the row before.
        theSettings.ReorderCode = row.nReorder;
        // i is the first variable declared, so it takes word 0 and appears as G00 in every
        // expected list. Variables and temporaries that a row adds start at G01.
        const std::string strProgram = std::string("task main()\n{\n  int i;\n  ") + row.pszBody + "\n}\n";
        EXPECT_TRUE(CompileText(strProgram, "form" + std::to_string(n++) + ".c"))
            << row.pszName << DescribeMessages();
        EXPECT_EQ(Body("main"), row.code) << row.pszName << "\n" << Dump(Body("main"));
    }
}

// Checks that each task and subroutine gets its own stretch of variable memory, laid out in source
// order behind the globals: g, other, twice, main. A variable's byte address is its segment's
// start plus its offset in the frame.
TEST_F(CodeSegmentsTest, FramesOfTasksAndSubroutines) {
    ASSERT_TRUE(CompileText("int g;\n#pragma autoStartTasks\n"
                            "task other()\n{\n  byte b;\n  long l;\n  b = 1;\n  l = 2;\n}\n"
                            "int twice(int n)\n{\n  return n + n;\n}\n"
                            "task main()\n{\n  int m;\n  m = twice(g);\n}\n"))
        << DescribeMessages();
    CVariableSymbol* b = Variable("b");
    CVariableSymbol* l = Variable("l");
    ASSERT_TRUE(b && l);
    // The byte b fills only offset 0, yet the long l starts at 4 and not at 1, so three bytes of
    // padding lie between them.
    EXPECT_EQ(b->nAddress, 0); // inside the task's frame
    EXPECT_EQ(l->nAddress, 4);
    const int32_t nOther = FindSegment("other")->GetSegmentValue();
    const int32_t nTwice = FindSegment("twice")->GetSegmentValue();
    const int32_t nMain = FindSegment("main")->GetSegmentValue();
    EXPECT_EQ(Variable("g")->GetByteAddress(), 0);
    // g is a two-byte int at address 0, so the first frame cannot begin before byte 2. The lower
    // bound leaves room for alignment; an exact value would tie the test to one particular gap.
    EXPECT_GE(nOther, 2);
    EXPECT_EQ(b->GetByteAddress(), nOther);
    EXPECT_EQ(l->GetByteAddress(), nOther + 4);
    // The frame of other is 8 bytes long: b and its padding take 0 to 3, l takes 4 to 7.
    EXPECT_GE(nTwice, nOther + 8);
    EXPECT_GE(nMain, nTwice + 4) << "the parameter and the temporary of n + n";
    EXPECT_EQ(Variable("m")->GetByteAddress(), nMain);
    // main comes last and holds one two-byte int, so the program's total ends right behind m. A
    // frame added after main, or an extra temporary in it, would break this equality.
    EXPECT_EQ(TheCompilation().pProgramNode->nVariableMemorySize, nMain + 2);
    // Listing names count words while segment values count bytes, hence the division by 2: a frame
    // at byte 14 shows as G07. The caller stores the argument straight into the first word of
    // twice's frame, calls, and then fetches the result from fcnReturn.
    EXPECT_EQ(Body("main"), (std::vector<std::string>{FormatText("G%02d = G00", nTwice / 2), "callSub(twice)",
                                                      FormatText("G%02d = fcnReturn", nMain / 2)}))
        << Dump(Code("main"));
}

// Each array needs 70 * 4 = 280 bytes. The two tasks do not share memory, so their frames add up
// to 560 bytes, more than the RCX allows here.
TEST_F(CodeSegmentsTest, TooMuchVariableMemory) {
    theSettings.PlatformType = PLATFORM_RCX;
    EXPECT_FALSE(CompileText("task other()\n{\n  long a[70];\n  a[0] = 1;\n}\n"
                             "task main()\n{\n  long b[70];\n  b[0] = 1;\n}\n"));
    EXPECT_EQ(MessageLines(), (std::vector<std::string>{"main.c:1: Warning: Unreferenced task 'other'",
                                                        "main.c:0: Severe: Not enough space for variables"}));
}

TEST_F(CodeSegmentsTest, MainTaskPrologAndEpilog) {
    struct Row {
        int nPlatform;
        const char* pszProgram;
        std::vector<std::string> code;
    };
    // Order matters in these lists. On the NXT the global's initial value, "G00 = 5", is stored
    // before StartTask(a), so a started task already finds it set. noProlog removes StopAllMotors
    // at both ends but keeps the bFloatDuringInactiveMotorPWM line. On TETRIX, StopAllTasks joins
    // the epilog only in the row with two started tasks.
    const Row rows[] = {
        {PLATFORM_RCX,
         "task main()\n{\n}\n",
         {"bFloatDuringInactiveMotorPWM = 0", "StopAllMotors", "[Block 'main' start]", "[Block 'main' end]",
          "[return address for 'main']", "StopAllMotors", "return"}},
        {PLATFORM_RCX,
         "#pragma noProlog\ntask main()\n{\n}\n",
         {"bFloatDuringInactiveMotorPWM = 0", "[Block 'main' start]", "[Block 'main' end]",
          "[return address for 'main']", "return"}},
        {PLATFORM_TETRIX,
         "#pragma autoStartTasks\ntask a() {}\ntask main()\n{\n}\n",
         {"defineMUXes", "bMotorReflected[motorA] = 0", "nMotorPIDSpeedCtrl[motorA] = 1",
          "bMotorReflected[motorB] = 0", "nMotorPIDSpeedCtrl[motorB] = 1", "bMotorReflected[motorC] = 0",
          "nMotorPIDSpeedCtrl[motorC] = 1", "StartTask(a)", "[Block 'main' start]", "[Block 'main' end]",
          "[return address for 'main']", "StopAllMotors", "return"}},
        {PLATFORM_TETRIX,
         "#pragma autoStartTasks\ntask a() {}\ntask b() {}\ntask main()\n{\n}\n",
         {"defineMUXes", "bMotorReflected[motorA] = 0", "nMotorPIDSpeedCtrl[motorA] = 1",
          "bMotorReflected[motorB] = 0", "nMotorPIDSpeedCtrl[motorB] = 1", "bMotorReflected[motorC] = 0",
          "nMotorPIDSpeedCtrl[motorC] = 1", "StartTask(a)", "StartTask(b)", "[Block 'main' start]",
          "[Block 'main' end]", "[return address for 'main']", "StopAllTasks", "StopAllMotors", "return"}},
        {PLATFORM_NXT,
         "int g = 5;\n#pragma autoStartTasks\ntask a() {}\ntask main()\n{\n}\n",
         {"bFloatDuringInactiveMotorPWM = 0", "defineMUXes", "bMotorReflected[motorA] = 0",
          "nMotorPIDSpeedCtrl[motorA] = 1", "bMotorReflected[motorB] = 0", "nMotorPIDSpeedCtrl[motorB] = 1",
          "bMotorReflected[motorC] = 0", "nMotorPIDSpeedCtrl[motorC] = 1", "G00 = 5", "StartTask(a)",
          "[Block 'main' start]", "[Block 'main' end]", "[return address for 'main']", "return"}},
    };
    int n = 0;
    for (const Row& row : rows) {
        theSettings.PlatformType = row.nPlatform;
        EXPECT_TRUE(CompileText(row.pszProgram, "prolog" + std::to_string(n++) + ".c")) << DescribeMessages();
        // Code and not Body, because the lines under test lie before main's start label and after
        // its end label.
        std::vector<std::string> code = Code("main");
        // Cuts these instructions at the opening parenthesis, so their arguments are not compared.
        // Text without a parenthesis stays whole, as find then yields npos. StartTask keeps its
        // argument, since which task is started, and in what order, is part of the check.
        for (std::string& s : code)
            if (s.rfind("defineMUXes", 0) == 0 || s.rfind("StopAll", 0) == 0)
                s = s.substr(0, s.find('('));
        EXPECT_EQ(code, row.code) << row.pszProgram << "\n" << Dump(code);
    }
}

// Compares the complete message list of each program, so an unexpected extra message fails as
// surely as one that is absent.
TEST_F(CodeSegmentsTest, StatementMessages) {
    struct Row {
        const char* pszProgram;
        std::vector<std::string> messages;
    };
    // The file number in the expected text is the row's index, so a row inserted in the middle
    // renumbers all that follow. "until (0)" loops forever and is accepted silently, while "while
    // (0)" never runs and is warned about. A function whose "if" returns but has no "else" can
    // still reach its end, which is an error at the function's line; with a return in both
    // branches it passes. "Written but has no read references" names the line of the first write,
    // not the declaration.
    const Row rows[] = {
        {"task main()\n{\n  int i;\n  until (0) i++;\n}\n", {}},
        {"task main()\n{\n  int i;\n  while (0) i++;\n}\n",
         {"msg1.c:4: Warning: 'while' expression is constant 'false'. Loop never executed."}},
        {"task main()\n{\n  int i;\n  goto nowhere;\n}\n",
         {"msg2.c:3: Info: Unreferenced variable 'i'", "msg2.c:4: Error: 'nowhere' is an undefined label"}},
        {"task main()\n{\n  int i;\n  switch (i) { }\n}\n",
         {"msg3.c:4: Error: 'switch' statement block must have at least one 'case/default' statement"}},
        {"int f(int n)\n{\n  if (n > 1)\n    return 1;\n}\ntask main()\n{\n  int i;\n  i = f(2);\n}\n",
         {"msg4.c:1: Error: 'return' statement required for exit from non 'void' functions",
          "msg4.c:9: Info: 'i' is written but has no read references"}},
        {"int f(int n)\n{\n  if (n > 1)\n    return 1;\n  else\n    return 2;\n}\ntask main()\n{\n  int i;\n "
         " i = "
         "f(2);\n}\n",
         {"msg5.c:11: Info: 'i' is written but has no read references"}},
        {"int g;\nint f()\n{\n  g = 1;\n}\ntask main()\n{\n  g = f();\n}\n",
         {"msg6.c:2: Error: 'return' statement required for exit from non 'void' functions",
          "msg6.c:4: Info: 'g' is written but has no read references"}},
    };
    int n = 0;
    for (const Row& row : rows) {
        // The result is ignored on purpose: some rows compile and others fail, and the messages
        // alone tell which.
        CompileText(row.pszProgram, "msg" + std::to_string(n++) + ".c");
        EXPECT_EQ(MessageLines(), row.messages) << row.pszProgram;
    }
}

// Two compiles of one program in one process make the same code.
TEST_F(CodeSegmentsTest, RecompilingGivesTheSameCode) {
    // Uses a global, a parameter, a call and a repeat counter, so addresses, temporaries and
    // labels all take part. Any numbering that carried on from the first compile would change the
    // listing.
    const char* pszProgram =
        "int g;\nvoid f(int p)\n{\n  g = p;\n}\ntask main()\n{\n  f(3);\n  repeat (2) g++;\n}\n";
    ASSERT_TRUE(CompileText(pszProgram, "again1.c")) << DescribeMessages();
    // Both listings are kept as text before the second compile, because Code reads the segments of
    // the current compilation.
    const std::vector<std::string> first = Code("main");
    const std::vector<std::string> firstF = Code("f");
    ASSERT_TRUE(CompileText(pszProgram, "again2.c")) << DescribeMessages();
    EXPECT_EQ(Code("main"), first);
    // f is compared separately, since main's listing shows only the call and not the code behind
    // it.
    EXPECT_EQ(Code("f"), firstF);
}

} // namespace
