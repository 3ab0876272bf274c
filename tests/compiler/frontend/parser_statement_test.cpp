// Statement forms: the node each makes and the messages on the way.
#include "tests/compiler/frontend/parser_test_support.h"

using ParserStatementTest = ParserFixture;

namespace {

// Parses one statement form at a time and checks the node it makes, the messages and the way the
// parser recovers from broken input. A form row is placed in main after a declaration, and the
// type of the node that follows is compared. Further tests look into single nodes, such as the
// parts of a for loop or the clauses of a monitor. The last two feed cut-off and random programs
// and check that the scopes are back at their starting state.
struct FormRow {
    const char* pszStatement; // inside task main, after "int x, y;"
    int nType;                // statement type of the first statement after the declaration
};

} // namespace

TEST_F(ParserStatementTest, EveryFormMakesItsNode) {
    // Every row must also parse without a message. That is why the null statement after "done:"
    // has a line of its own: on the same line as other code it could bring the warning that
    // NullStatementWarnings checks. The repeat and loop forms report the type stmtDoWhile.
    const FormRow rows[] = {
        {";", stmtNull},
        {"x = 1;", stmtExpression},
        {"{ x = 1; }", stmtBlock},
        {"if (x) x = 1;", stmtIf},
        {"while (x) x--;", stmtWhile},
        {"until (x) x++;", stmtUntil},
        {"do x++; while (x < 5);", stmtDoWhile},
        {"do x++; until (x > 5);", stmtDoUntil},
        {"for (x = 0; x < 10; x++) y += x;", stmtFor},
        {"repeat (5) { x++; }", stmtDoWhile},
        {"loop (5) x++;", stmtDoWhile},
        {"switch (x) { case 1: y = 1; break; default: y = 2; }", stmtSwitch},
        {"return;", stmtReturn},
        {"goto done;\ndone:\n;", stmtGoto},
        {"done: x = 1;", stmtLabel},
        {"monitor (1) { x = 1; } catch { y = 1; }", stmtMonitor},
        {"for (;;) { break; }", stmtFor},
        {"while (x) { continue; }", stmtWhile},
    };
    for (const FormRow& row : rows) {
        Restart();
        ASSERT_TRUE(ParseInMain(std::string("int x, y;\n") + row.pszStatement));
        const std::vector<CStatement*> body = MainBody();
        // Entry 0 is the declaration of x and y, so the statement under test is entry 1 and two
        // entries are the least that can be indexed.
        ASSERT_GE(body.size(), 2u) << row.pszStatement << DescribeMessages();
        EXPECT_EQ(body[1]->GetStatementType(), row.nType) << row.pszStatement << DescribeMessages();
        EXPECT_TRUE(Messages().empty()) << row.pszStatement << DescribeMessages();
    }
}

// The repeat loop keeps its count and its body.
TEST_F(ParserStatementTest, RepeatLoopsStayInTheTree) {
    for (const char* pszLoop : {"repeat (5) { x++; }", "loop (5) x++;"}) {
        Restart();
        ASSERT_TRUE(ParseInMain(std::string("int x;\n") + pszLoop));
        // Looks for the node's class, because its statement type is shared with the do-while loop
        // and cannot tell the two apart.
        auto* pRepeat = FirstInMain<CRepeatStatement>();
        ASSERT_NE(pRepeat, nullptr) << pszLoop;
        ASSERT_NE(pRepeat->pCountExpression, nullptr);
        EXPECT_EQ(pRepeat->pCountExpression->GetIntegerValue(), 5);
        EXPECT_NE(pRepeat->pBody, nullptr);
        // The same number that the table of forms above expects as stmtDoWhile for these loops.
        EXPECT_EQ(pRepeat->GetStatementType(), 12);
    }
}

TEST_F(ParserStatementTest, ElseDirectlyAfterTheCondition) {
    ASSERT_TRUE(ParseInMain("int x, y;\nif (x) else y = 1;"));
    auto* pIf = FirstInMain<CIfStatement>();
    ASSERT_NE(pIf, nullptr) << DescribeMessages();
    // The missing branch is a null pointer and not a null statement, so code that walks an if node
    // must test for it.
    EXPECT_EQ(pIf->pThenStatement, nullptr);
    ASSERT_NE(pIf->pElseStatement, nullptr);
    EXPECT_EQ(pIf->pElseStatement->GetStatementType(), stmtExpression);
    // Positions in nodes count lines from 0. Two lines stand before the text given to ParseInMain,
    // so its second line is the fourth of the program and has the index 3.
    EXPECT_EQ(pIf->posElse.nLine, 3);
}

TEST_F(ParserStatementTest, NullStatementWarnings) {
    // Has two null statements: the second ';' on the line of "x = 1;" and the one alone on the
    // next line. Only the first is suspicious, and the exact list shows that the other stays
    // silent.
    ASSERT_TRUE(ParseInMain("int x;\nx = 1;;\n;"));
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Null statement found on existing line. Is this intentional?"})
        << DescribeMessages();
    EXPECT_EQ(Messages()[0].nLine, 4);

    Restart();
    // A ';' straight after the loop's header leaves the loop without a real body and has a warning
    // text that names the statement.
    ASSERT_TRUE(ParseInMain("int i;\nfor (i = 0; i < 10; i++);"));
    EXPECT_TRUE(
        HasMessage("Null statement (i.e. ';') found on same line for 'for' statment. Is this intentional?"))
        << DescribeMessages();
}

TEST_F(ParserStatementTest, ForWithoutParts) {
    ASSERT_TRUE(ParseInMain("int x;\nfor (;;) x++;"));
    auto* pFor = FirstInMain<CForStatement>();
    ASSERT_NE(pFor, nullptr);
    // Parts left out are null pointers. A null condition is therefore a valid state of the node
    // and not a sign of an error.
    EXPECT_EQ(pFor->pInitializer, nullptr);
    EXPECT_EQ(pFor->pCondition, nullptr);
    EXPECT_EQ(pFor->pUpdate, nullptr);
    EXPECT_NE(pFor->pBody, nullptr);
}

TEST_F(ParserStatementTest, ForDeclaresItsVariableInItsOwnScope) {
    // The final "s = i;" stands outside the loop. It must find no i and declare one implicitly,
    // which proves that the loop's scope was closed.
    ASSERT_TRUE(ParseInMain("int s;\nfor (int i = 0; i < 3; i++) s += i;\ns = i;"));
    auto* pFor = FirstInMain<CForStatement>();
    ASSERT_NE(pFor, nullptr) << DescribeMessages();
    EXPECT_EQ(pFor->pInitializer->GetStatementType(), stmtDeclaration);
    EXPECT_TRUE(HasMessage("Undefined variable 'i'. 'short' assumed.")) << DescribeMessages();
}

TEST_F(ParserStatementTest, DoWhileWithoutItsSemicolon) {
    // What follows decides the outcome. Before a '}' the missing semicolon is put in and the loop
    // is kept; in the second program a statement follows, the token is reported and no do node
    // remains.
    ASSERT_TRUE(ParseInMain("int x;\ndo x++; while (x < 5)\n"));
    EXPECT_NE(FirstInMain<CDoStatement>(), nullptr) << DescribeMessages();
    EXPECT_TRUE(HasMessage("';' expected before '}'. Automatically inserted by compiler"))
        << DescribeMessages();

    Restart();
    ASSERT_TRUE(ParseInMain("int x, y;\ndo x++; while (x < 5)\ny = 1;"));
    EXPECT_EQ(FirstInMain<CDoStatement>(), nullptr) << DescribeMessages();
    EXPECT_TRUE(HasMessage("Expected->';'. Found 'y'")) << DescribeMessages();
}

TEST_F(ParserStatementTest, MalformedLoopsAndLabels) {
    // Pairs a broken statement with the message it must bring; other messages may come along with
    // it.
    struct Row {
        const char* pszStatement;
        const char* pszMessage;
    };
    // The texts are looked up as written, including the two spaces in "within a  'switch'", so
    // they must change together with the parser's own.
    const Row rows[] = {
        {"while () x++;", "Invalid 'while' condition"},
        {"do x++; x = 2;", "Invalid statement following 'do'"},
        {"do x++; while ();", "Invalid 'do' condition"},
        {"switch (x) { case : break; }", "'case' label must have a following expression"},
        {"monitor (1) x = 1;", "Expected <stmt block> as part of 'MONITOR' statement"},
        {"else x = 1;", "Unexpected 'else'. Ignored."},
        {"switch (x) { x = 1; case 1: break; }",
         "'switch' statement block must start with 'case/default' statement"},
        {"case 1: x = 1;", "'case' statement must be within a  'switch' statement block"},
    };
    for (const Row& row : rows) {
        Restart();
        ASSERT_TRUE(ParseInMain(std::string("int x;\n") + row.pszStatement));
        EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszStatement << DescribeMessages();
    }
}

TEST_F(ParserStatementTest, ProgramNumber) {
    // Holds top-level text, the number that must be stored afterwards, and the message, or null if
    // none may appear.
    struct Row {
        const char* pszStatement;
        int nProgramNumber;
        const char* pszMessage;
    };
    // The source counts programs from 1 and the stored number counts from 0, so "program(3);"
    // stores 2. The numbers 0 and 6 lie just outside the range of 1 to 5. A refused statement
    // leaves the stored number as it was.
    const Row rows[] = {
        {"program(3);", 2, nullptr},
        {"program(1);", 0, nullptr},
        {"program(6);", -1, "Program number must be 1 to 5"},
        {"program(0);", -1, "Program number must be 1 to 5"},
        {"int n;\nprogram(n);", -1, "Program number must be constant integer"},
        {"program();", -1, "Invalid program number"},
    };
    for (const Row& row : rows) {
        Restart();
        // A valid statement stores 0 to 4, so -1 shows that nothing was stored. It is set for each
        // row, after Restart, so that no earlier result can pass for this one.
        TheCompilation().programCounters.ProgramNumber = -1;
        ASSERT_TRUE(Parse(std::string(row.pszStatement) + "\ntask main() { }\n"));
        EXPECT_EQ(TheCompilation().programCounters.ProgramNumber, row.nProgramNumber) << row.pszStatement;
        if (row.pszMessage)
            EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszStatement << DescribeMessages();
        else
            EXPECT_TRUE(Messages().empty()) << row.pszStatement << DescribeMessages();
        // The directive must not leave a null statement in the program, whether it was accepted or
        // refused.
        for (CStatement* pStatement : TopLevel())
            EXPECT_NE(pStatement->GetStatementType(), stmtNull) << row.pszStatement;
    }
}

TEST_F(ParserStatementTest, TaskPrototypesAndBodies) {
    ASSERT_TRUE(Parse("task t;\ntask u();\ntask t() { }\ntask main()\n{\n  startTask(t);\n}\n"));
    std::vector<CStatement*> top = TopLevel();
    // Two prototypes and two bodies make at least four entries, and entry 0 is the prototype of t.
    ASSERT_GE(top.size(), 4u) << DescribeMessages();
    EXPECT_NE(dynamic_cast<CTaskPrototypeStatement*>(top[0]), nullptr);
    auto* pTask = Segment("t");
    ASSERT_NE(pTask, nullptr);
    ASSERT_NE(pTask->pFirstChild, nullptr);
    // An empty body is not an empty list: it holds exactly one null statement, with nothing after
    // it.
    EXPECT_TRUE(pTask->pFirstChild->IsNullStatement());
    EXPECT_EQ(pTask->pFirstChild->pNextStatement, nullptr);
    std::vector<CProcedureSymbol*> tasks = Procedures("t");
    // The prototype and the later body must meet in one symbol; a second entry would mean that the
    // body was declared anew.
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->nDeclarationState, declBodyAndPrototype);
    // The index is 1 although t comes first in the source, because 0 belongs to main, as the next
    // test shows.
    EXPECT_EQ(tasks[0]->nProcedureIndex, 1);
    EXPECT_EQ(Procedures("u")[0]->nDeclarationState, declPrototype);
    EXPECT_EQ(TheCompilation().pMainTaskSegment, Segment("main"));
}

// A block without a header at the top level becomes the body of main, with main's symbol and its
// index 0. The declaration before the block stays global, so the body has one statement.
TEST_F(ParserStatementTest, TopLevelBlockIsTaskMain) {
    ASSERT_TRUE(Parse("int x;\n{\n  x = 1;\n}\n"));
    ASSERT_NE(Segment("main"), nullptr) << DescribeMessages();
    EXPECT_EQ(MainBody().size(), 1u);
    EXPECT_EQ(Procedures("main")[0]->nProcedureIndex, 0);
}

// ParseInMain puts the task inside main's block. The misplaced definition is reported, and the
// parse still returns true.
TEST_F(ParserStatementTest, TaskInsideABlock) {
    ASSERT_TRUE(ParseInMain("task inner() { }"));
    EXPECT_TRUE(HasMessage("Task 'inner' is not defined at global scope level")) << DescribeMessages();
}

// Clauses are stored in source order, and slot i of the masks, the blocks and the positions
// belongs to the same clause. A catch without an event list gets the mask 0 and may stand between
// the others.
TEST_F(ParserStatementTest, MonitorCatchClauses) {
    ASSERT_TRUE(ParseInMain("int x;\nmonitor (7)\n{\n  x = 1;\n}\ncatch (1) { x = 2; }\ncatch { x = 3; }\n"
                            "catch (6) { x = 4; }"));
    auto* pMonitor = FirstInMain<CMonitorStatement>();
    ASSERT_NE(pMonitor, nullptr) << DescribeMessages();
    ASSERT_EQ(pMonitor->nCatchCount, 3);
    EXPECT_EQ(pMonitor->nCatchEventMasks[0], 1);
    EXPECT_EQ(pMonitor->nCatchEventMasks[1], 0);
    EXPECT_EQ(pMonitor->nCatchEventMasks[2], 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(pMonitor->pCatchBlocks[i], nullptr);
    EXPECT_EQ(pMonitor->posCatches[1].nLine, 8); // 0-based
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

TEST_F(ParserStatementTest, MalformedCatchClauses) {
    // nStored is the number of clauses that must remain. In the last row the first clause is well
    // formed and is kept, although the second is refused.
    struct Row {
        const char* pszCatches;
        int nStored;
        const char* pszMessage;
    };
    // "catch (0)" is refused because a mask of 0 already stands for a clause without an event
    // list.
    const Row rows[] = {
        {"catch (2) x = 1;", 0, "Illegal 'catch' statement format"},
        {"catch x { }", 0, "Illegal 'catch' statement format"},
        {"catch (0) { }", 0, "'catch' event list is zero!"},
        {"catch (1) { } catch (2)\nx = 1;", 1, "Illegal 'catch' statement format"},
    };
    for (const Row& row : rows) {
        Restart();
        ASSERT_TRUE(ParseInMain(std::string("int x;\nmonitor (3) { x = 0; }\n") + row.pszCatches));
        auto* pMonitor = FirstInMain<CMonitorStatement>();
        ASSERT_NE(pMonitor, nullptr) << row.pszCatches << DescribeMessages();
        EXPECT_EQ(pMonitor->nCatchCount, row.nStored) << row.pszCatches;
        // The count must not run ahead of the blocks: each slot below nCatchCount has to hold one,
        // even after a refused clause.
        for (int i = 0; i < pMonitor->nCatchCount; ++i)
            EXPECT_NE(pMonitor->pCatchBlocks[i], nullptr) << row.pszCatches;
        EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszCatches << DescribeMessages();
    }
}

// A monitor keeps 16 clauses at most. One more must bring an error and leave the first 16 in
// place, without counting past them.
TEST_F(ParserStatementTest, SeventeenthCatchIsAnError) {
    std::string strCatches;
    // Each clause gets a line of its own, so that the line of the error tells which clause caused
    // it.
    for (int i = 1; i <= 17; ++i)
        strCatches += "catch (" + std::to_string(i) + ") { }\n";
    ASSERT_TRUE(ParseInMain("int x;\nmonitor (3) { x = 0; }\n" + strCatches));
    auto* pMonitor = FirstInMain<CMonitorStatement>();
    ASSERT_NE(pMonitor, nullptr);
    EXPECT_EQ(pMonitor->nCatchCount, 16);
    bool bError = false;
    for (const MessageRow& row : Messages())
        bError = bError || (row.nSeverity == sevError && row.nLine == 5 + 16);
    EXPECT_TRUE(bError) << DescribeMessages();
}

// "semaphore" is consumed and reported; the statements after it are parsed.
TEST_F(ParserStatementTest, SemaphoreIsAnUnexpectedToken) {
    ASSERT_TRUE(ParseInMain("int x;\nsemaphore;\nx = 1;"));
    EXPECT_TRUE(HasMessage("Unexpected scanner token-> 'semaphore'")) << DescribeMessages();
    // Finding an expression shows that parsing went on to "x = 1;" after the reported token.
    EXPECT_NE(MainExpression(), nullptr);
}

// A token that cannot start a statement has to be consumed when it is reported. If it stayed in
// place, the parser would meet it again and again and never reach the rest.
TEST_F(ParserStatementTest, UnexpectedTokensAreConsumed) {
    ASSERT_TRUE(ParseInMain("int x;\n) ] 5 \"s\" x = 1;"));
    EXPECT_TRUE(HasMessage("Unexpected scanner token-> ')'")) << DescribeMessages();
    EXPECT_NE(MainExpression(), nullptr) << DescribeMessages();
}

// Whatever the input, parsing ends at the end of the input and leaves the scopes as it found them.
TEST_F(ParserStatementTest, MalformedInputEndsCleanly) {
    // Most of these stop in the middle of a construct, with blocks, parentheses or loops still
    // open. The last one has the opposite fault, closing braces that were never opened, which must
    // not take the scope level below 0.
    const char* const apszPrograms[] = {
        "task main() { if ( }",
        "task main() { for (int i = 0; i < ; ) { int j; } }",
        "task main() { while (x y) { int k; } }",
        "task main() { do { int k; } }",
        "task main() { switch }",
        "void f( { }",
        "task main() { catch }",
        "{ { { {",
        "typedef struct { int a; ",
        "enum { A = 1, ",
        "task main() { x = (((((( ; }",
        "task main() { f(1, 2, ",
        "int a[2] = {1, {2}, ",
        "}}}} task main() { }",
    };
    for (const char* pszProgram : apszPrograms) {
        Restart();
        ASSERT_TRUE(Parse(pszProgram)) << pszProgram;
        // Each scope that was opened must also be closed when its construct fails. One left open
        // would show here as a level above 0.
        EXPECT_EQ(TheCompilation().pGlobalSymbolTable->nScopeLevel, 0) << pszProgram;
        EXPECT_EQ(TheCompilation().pCurrentScope, nullptr) << pszProgram;
        // Makes sure that the input was reported and not silently accepted.
        EXPECT_GE(TheCompilation().sourceFiles.nErrorCount, 1) << pszProgram;
    }
}

// Token soup: random programs from the language's vocabulary end, without a crash, at the end of
// the input with the scopes left as they were found.
TEST_F(ParserStatementTest, RandomTokenSoupEndsCleanly) {
    const char* const apszWords[] = {
        "task",      "main",    "(",      ")",      "{",       "}",      "[",    "]",         ";",
        ",",         ":",       "=",      "+",      "-",       "*",      "&",    "!",         "++",
        "?",         "if",      "else",   "while",  "do",      "until",  "for",  "repeat",    "switch",
        "case",      "default", "break",  "return", "monitor", "catch",  "goto", "int",       "long",
        "const",     "void",    "struct", "union",  "typedef", "enum",   "sub",  "intrinsic", "asm",
        "x",         "y",       "f",      "1",      "2.5",     "\"s\"",  "...",  ".",         "->",
        "semaphore", "program", "sizeof", "inline", "string",  "static", "{ }",  "( )",
    };
    const size_t nWords = sizeof(apszWords) / sizeof(apszWords[0]);
    // A fixed seed gives the same 300 programs on every run, so a failure can be repeated.
    uint32_t nSeed = 12345;
    auto Next = [&nSeed] {
        // Unsigned arithmetic wraps at 32 bits, which is well defined and part of how this
        // generator works.
        nSeed = nSeed * 1103515245u + 12345u;
        // Takes 15 of the upper bits, giving 0 to 32767, because the low bits of such a generator
        // repeat after short periods.
        return (nSeed >> 16) & 0x7fff;
    };
    for (int nProgram = 0; nProgram < 300; ++nProgram) {
        // Odd programs start at the top level, after a complete function. Even ones start inside
        // main, whose opening brace is closed only if the random words happen to do it.
        std::string strProgram =
            nProgram % 2 ? "int x, y;\nvoid f(int a) { }\n" : "int x, y;\ntask main() {\n";
        // Gives 5 to 64 words.
        const int nLength = 5 + int(Next() % 60);
        for (int i = 0; i < nLength; ++i) {
            strProgram += apszWords[Next() % nWords];
            // About one separator in seven is a line break, so that line-dependent rules are met
            // as well.
            strProgram += (Next() % 7 == 0) ? "\n" : " ";
        }
        Restart();
        // Prints the whole program on failure, as the random text can be seen nowhere else. The
        // number of errors is not checked, since a random program may happen to be valid.
        ASSERT_TRUE(Parse(strProgram)) << strProgram;
        EXPECT_EQ(TheCompilation().pGlobalSymbolTable->nScopeLevel, 0) << strProgram;
        EXPECT_EQ(TheCompilation().pCurrentScope, nullptr) << strProgram;
    }
}
