// Statement nodes: type codes and kinds, list deletion, the tree walks, and the statement checks
// with their messages, on hand-built trees.
#include "tests/compiler/frontend/tree_fixture.h"

namespace {

// Each test starts from the state the base class prepares plus three symbols, builds its nodes by
// hand and compares what the node reports with MessageText. Expression text goes through Read, and
// Take then moves the result to the node that will own it. Much depends on
// TheCompilation().pCurrentScope: a statement records its parent block when it is constructed, so
// tests set the scope before making the nodes that should sit inside it.
class StatementsTest : public TreeFixture {
  protected:
    void SetUp() override {
        TreeFixture::SetUp();
        // The expression strings in the tests refer to these three names, so renaming one or
        // changing its type changes what those strings mean. The constant k is the one name that
        // can serve as a case label.
        Var("x", g_typeInt);
        Var("s", g_typeString);
        Const("k", g_typeInt, 3);
    }

    // Returns a bare pointer that nothing owns yet. The caller has to attach it to a block or a
    // body pointer, or delete it.
    CExpressionStatement* Statement(const char* pszExpression) {
        return new CExpressionStatement(Take(Read(pszExpression)));
    }
    // The label is parsed like any other expression, so a test can pass a number, the constant k,
    // or a deliberately bad label such as a variable or a quoted string.
    CCaseStatement* Case(const char* pszValue) { return new CCaseStatement(Take(Read(pszValue))); }
};

// A code does not identify one class: declarations, task prototypes and typedefs all answer 8, and
// CRepeatStatement shares 12 with one form of CDoStatement. Code that switches on the number must
// not cast on the strength of it alone.
TEST_F(StatementsTest, TypeCodesAndKinds) {
    struct Row {
        std::unique_ptr<CStatement> pStatement;
        int nType;
    };
    Row rows[] = {
        {std::make_unique<CBreakStatement>(), 0},
        {std::make_unique<CGotoStatement>("l"), 1},
        {std::make_unique<CLabelStatement>("l"), 2},
        {std::make_unique<CDefaultStatement>(), 3},
        {std::make_unique<CSwitchStatement>(nullptr), 4},
        {std::make_unique<CContinueStatement>(), 5},
        {std::make_unique<CNullStatement>(), 7},
        {std::make_unique<CDeclarationStatement>(), 8},
        {std::make_unique<CTaskPrototypeStatement>(nullptr, g_posNone), 8},
        {std::make_unique<CTypedefStatement>(nullptr), 8},
        {std::make_unique<CAsmStatement>(), 9},
        {std::make_unique<CForStatement>(), 10},
        {std::make_unique<CRepeatStatement>(nullptr), 12},
        {std::make_unique<CExpressionStatement>(), 14},
        {std::make_unique<CIfStatement>(), 16},
        {std::make_unique<CMonitorStatement>(nullptr), 18},
        {std::make_unique<CReturnStatement>(), 19},
        {std::make_unique<CBlockStatement>("Stmt Block"), 20},
        {std::make_unique<CWhileStatement>(true), 22},
        {std::make_unique<CWhileStatement>(false), 23},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.pStatement->GetStatementType(), row.nType);
    // The code of a do loop is worked out from bIsWhile at the time of the call: 13 as
    // constructed, 12 once the flag is set. CWhileStatement gets its flag through the constructor
    // instead, giving 22 for true and 23 for false.
    CDoStatement loop;
    EXPECT_EQ(loop.GetStatementType(), 13);
    loop.bIsWhile = true;
    EXPECT_EQ(loop.GetStatementType(), 12);
    EXPECT_TRUE(CNullStatement().IsNullStatement());
    EXPECT_FALSE(CBreakStatement().IsNullStatement());
}

TEST_F(StatementsTest, KindNamesAndTargets) {
    CBlockStatement block("Stmt Block");
    CSwitchStatement switchStatement(nullptr);
    CMonitorStatement monitor(nullptr);
    CForStatement forLoop;
    CWhileStatement whileLoop(true), untilLoop(false);
    CDoStatement doLoop;
    CRepeatStatement repeatLoop(nullptr);
    // The two flags are break target and continue target. The switch is the one row where they
    // differ: it stops a break but lets a continue pass to a loop further out. Plain and monitor
    // blocks stop neither.
    const std::tuple<CBlockStatement*, const char*, bool, bool> rows[] = {
        {&block, "Statement Block", false, false}, {&switchStatement, "Switch Block", true, false},
        {&monitor, "Monitor Block", false, false}, {&forLoop, "For Block", true, true},
        {&whileLoop, "While Block", true, true},   {&untilLoop, "Until Block", true, true},
        {&doLoop, "Do Block", true, true},         {&repeatLoop, "Repeat Block", true, true},
    };
    for (const auto& [pBlock, pszKind, bBreak, bContinue] : rows) {
        EXPECT_EQ(pBlock->GetKindName(), pszKind);
        EXPECT_EQ(pBlock->IsBreakTarget(), bBreak) << pszKind;
        EXPECT_EQ(pBlock->IsContinueTarget(), bContinue) << pszKind;
    }
    // The stored strKindName has a lower-case "block" while GetKindName answers with a capital, as
    // in "For block" against "For Block". The two spellings are separate values and cannot replace
    // each other in a comparison.
    EXPECT_EQ(forLoop.strKindName, "For block");
    EXPECT_EQ(switchStatement.strKindName, "Switch block");
    EXPECT_EQ(monitor.strKindName, "Monitor block");
}

TEST_F(StatementsTest, AStatementMadeWithoutTokenSourceHasNoPosition) {
    // The position is read from the current token source during construction, so the pointer must
    // be cleared before the node is made. Without a source the node gets g_posNone instead of
    // failing.
    TheCompilation().pCurrentTokenSource = nullptr;
    CBreakStatement statement;
    EXPECT_EQ(statement.pos, g_posNone);
    EXPECT_EQ(statement.GetKind(), kindSyntaxNode);
    // With the source back in place the next node gets a real position. The earlier one keeps
    // g_posNone, since nothing updates it afterwards.
    TheCompilation().pCurrentTokenSource = &tokens;
    CBreakStatement placed;
    EXPECT_EQ(placed.pos, CSourcePosition(0, kLine - 1));
    EXPECT_NE(placed.nSerial, statement.nSerial);
}

TEST_F(StatementsTest, DeletingAListSparesSystemIncludeStatements) {
    auto* pFirst = new CBreakStatement;
    auto* pKept = new CNullStatement;
    // The flag is set on this one node only. The list is break, null, continue, expression, and
    // the two nodes after the flagged one are still deleted, so the deletion has to step past a
    // spared node rather than stop at it.
    pKept->bInSystemIncludeFile = true;
    auto* pKeptNext = new CContinueStatement;
    pKept->pNextStatement = pKeptNext;
    pFirst->pNextStatement = pKept;
    auto* pLast = new CExpressionStatement(Take(Read("x = 1")));
    pKeptNext->pNextStatement = pLast;
    delete pFirst; // the whole list but the system-include statement goes
    // The spared node's link must be cleared, because its successor has just been freed. Otherwise
    // deleting pKept below would walk into dead memory.
    EXPECT_EQ(pKept->pNextStatement, nullptr);
    delete pKept;
}

TEST_F(StatementsTest, BlocksOwnAndSearchTheirChildren) {
    CBlockStatement block("Stmt Block");
    auto* pInner = new CBlockStatement("Stmt Block");
    auto* pBreak = new CBreakStatement;
    // Once added, a child belongs to its block, so nothing here is deleted by hand. Destroying the
    // outer block takes the inner one and its break along.
    pInner->AddChild(pBreak);
    block.AddChild(Statement("x = 1"));
    block.AddChild(pInner);
    // The search begins with the block itself and then goes down through nested blocks, as the
    // break two levels below shows. A serial that no node in the tree has gives null.
    EXPECT_EQ(block.FindStatementBySerial(block.nSerial), &block);
    EXPECT_EQ(block.FindStatementBySerial(pBreak->nSerial), pBreak);
    EXPECT_EQ(block.FindStatementBySerial(0xFFFFFF), nullptr);
    // AddChild does not fill in the parent either: the link stays null although the block is now a
    // child. Lookups that climb through parents therefore need the right current scope at
    // construction.
    EXPECT_EQ(pInner->pParentBlock, nullptr); // made while no scope was current
}

TEST_F(StatementsTest, ReturnsAreCountedThroughBranchesAndLoops) {
    CBlockStatement block("Stmt Block");
    auto* pIf = new CIfStatement;
    pIf->pCondition = Take(Read("x"));
    pIf->pThenStatement = new CReturnStatement;
    pIf->pElseStatement = new CReturnStatement;
    block.AddChild(pIf);
    auto* pLoop = new CWhileStatement(true);
    pLoop->pBody = new CReturnStatement;
    block.AddChild(pLoop);
    block.AddChild(new CReturnStatement);
    // One return in each branch of the if, one as the loop body and one directly in the block make
    // 4. The body and the branches are single statements, not blocks, so the count has to follow
    // those pointers as well as child lists.
    EXPECT_EQ(block.CountReturnStatements(), 4);
}

TEST_F(StatementsTest, BreakAndContinueFindTheirLoop) {
    CWhileStatement loop(true);
    // The order matters here: the switch is made while the loop is current and the break while the
    // switch is current, which gives the chain break, switch, loop. Assigning pBody alone would
    // not link the switch to the loop.
    TheCompilation().pCurrentScope = &loop;
    auto* pSwitch = new CSwitchStatement(nullptr);
    loop.pBody = pSwitch;
    TheCompilation().pCurrentScope = pSwitch;
    CBreakStatement inSwitch;
    EXPECT_EQ(inSwitch.GetEnclosingBreakTarget(), pSwitch);
    auto* pLabel = reinterpret_cast<CInstruction*>(&loop); // any distinct pointer stands for a label
    loop.pContinueLabel = pLabel;
    pSwitch->pEndLabel = reinterpret_cast<CInstruction*>(pSwitch);
    EXPECT_EQ(FindContinueTarget(&inSwitch), pLabel);
    EXPECT_EQ(GetEnclosingBreakLabel(&inSwitch), reinterpret_cast<CInstruction*>(pSwitch));
    // A statement made with no current scope has no parent, and both lookups then answer null.
    // Clearing the scope also keeps it from pointing at the local loop after the test ends.
    TheCompilation().pCurrentScope = nullptr;
    CContinueStatement outside;
    EXPECT_EQ(FindContinueTarget(&outside), nullptr);
    EXPECT_EQ(GetEnclosingBreakLabel(&outside), nullptr);
}

TEST_F(StatementsTest, ScopesAreEnteredAndLeft) {
    CBlockStatement block("Stmt Block");
    const int nLevel = TheCompilation().pGlobalSymbolTable->nScopeLevel;
    // Starts at a value that is neither null nor a real block, so the null found afterwards proves
    // that EnterScope wrote the previous scope here.
    CBlockStatement* pSaved = reinterpret_cast<CBlockStatement*>(1);
    block.EnterScope(nullptr, &pSaved);
    EXPECT_EQ(pSaved, nullptr);
    EXPECT_EQ(TheCompilation().pCurrentScope, &block);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->nScopeLevel, nLevel + 1);
    CBreakStatement inner;
    // A plain block is not a break target, so the climb goes past it, finds no further parent and
    // ends with null.
    EXPECT_EQ(inner.GetEnclosingBreakTarget(), nullptr);
    // Must be given the pointer that EnterScope saved, since that is what becomes current again.
    // The symbol table level, raised by one on entry, drops back at the same time.
    block.LeaveScope(nullptr, pSaved);
    EXPECT_EQ(TheCompilation().pCurrentScope, nullptr);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->nScopeLevel, nLevel);
}

TEST_F(StatementsTest, MeaninglessStatementsAreFoundInBranchesAndLoops) {
    CBlockStatement block("Stmt Block");
    auto* pIf = new CIfStatement;
    pIf->pCondition = Take(Read("x"));
    pIf->pThenStatement = Statement("x == 1");
    block.AddChild(pIf);
    auto* pLoop = new CForStatement;
    pLoop->pBody = Statement("x + 1");
    block.AddChild(pLoop);
    block.AddChild(Statement("x = 2"));
    // One call on the outer block reaches the then branch and the loop body, and the messages come
    // in child order. The comparison gets its own wording, "x + 1" the general one, and "x = 2"
    // none because it stores a value. The bare x used as the if condition is not reported, as it
    // is not a statement.
    block.CheckMeaninglessStatement();
    EXPECT_EQ(MessageText(), "3:Meaningless statement. Did you mean '=' instead of '=='?\n"
                             "3:Meaningless statement -- no code generated");
}

// ---- checks --------------------------------------------------------------------------------

TEST_F(StatementsTest, SwitchChecks) {
    struct Row {
        const char* pszName;
        std::vector<const char*> children; // "case N", "default", or an expression statement
        bool bSound;
        const char* pszMessages;
    };
    const Row rows[] = {
        {"starts with a label", {"case 1", "x = 1", "default"}, true, ""},
        {"starts with a statement",
         {"x = 1", "case 1"},
         false,
         "4:'switch' statement block must start with 'case/default' statement"},
        {"empty", {}, false, "4:'switch' statement block must have at least one 'case/default' statement"},
    };
    for (const Row& row : rows) {
        ClearMessages();
        CSwitchStatement statement(Take(Read("x")));
        // Set before the children are made so that each one records this switch as its parent.
        TheCompilation().pCurrentScope = &statement;
        for (const char* pszChild : row.children) {
            // The text selects the node type. For "case 1" the prefix matches at position 0 and
            // the five characters of "case " are skipped, leaving "1" to be parsed as the label.
            const std::string strChild = pszChild;
            if (strChild == "default")
                statement.AddChild(new CDefaultStatement);
            else if (strChild.rfind("case ", 0) == 0)
                statement.AddChild(Case(pszChild + 5));
            else
                statement.AddChild(Statement(pszChild));
        }
        EXPECT_EQ(statement.CheckSemantics(), row.bSound) << row.pszName;
        EXPECT_EQ(MessageText(), row.pszMessages) << row.pszName;
        // The switch dies at the end of this pass, so the scope must be cleared or the next row's
        // switch would be constructed with a dangling parent.
        TheCompilation().pCurrentScope = nullptr;
    }
}

TEST_F(StatementsTest, ASwitchTakesAtMost256Cases) {
    CSwitchStatement statement(Take(Read("x")));
    TheCompilation().pCurrentScope = &statement;
    // Labels 0 to 255 fill the limit exactly, and the check below still accepts them. The 257th
    // label, added later, is the first to be refused.
    for (int i = 0; i < 256; ++i)
        statement.AddChild(Case(std::to_string(i).c_str()));
    EXPECT_TRUE(statement.CheckSemantics());
    EXPECT_EQ(MessageText(), "");
    auto* pBlock = new CBlockStatement("Stmt Block");
    pBlock->AddChild(Case("256")); // nested in a plain block, the label still belongs to the switch
    statement.AddChild(pBlock);
    EXPECT_FALSE(statement.CheckSemantics());
    EXPECT_EQ(MessageText(), "4:Too many 'case' labels in 'switch' statement. Max allowed is '256'.");
    // The table refuses the 257th entry, never writing past its end.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(statement.AddCase(i, i, nullptr));
    // The 256 additions before this all succeed, which shows that the earlier semantic checks put
    // nothing in caseTable. A refused entry leaves nCount at 256.
    EXPECT_FALSE(statement.AddCase(256, 256, &statement));
    EXPECT_EQ(statement.caseTable.nCount, 256);
    TheCompilation().pCurrentScope = nullptr;
}

TEST_F(StatementsTest, CaseTableOperations) {
    CSwitchCaseTable table;
    EXPECT_TRUE(table.Add(10, 1));
    EXPECT_TRUE(table.Add(20, 2));
    EXPECT_TRUE(table.Add(30, 3));
    EXPECT_TRUE(table.Contains(20));
    // Add takes the value and the label. The address is not known at that point and stays at -1.
    EXPECT_EQ(table.entries[0].nAddress, -1);
    // Removal closes the gap and keeps the order: 10, 20, 30 becomes 20, 30, so an index held from
    // before the call now refers to a different entry.
    table.RemoveAt(0);
    EXPECT_EQ(table.nCount, 2);
    EXPECT_EQ(table.entries[0].nValue, 20);
    EXPECT_FALSE(table.Contains(10));
    CSwitchCaseTable copy;
    copy.CopyFrom(table);
    EXPECT_EQ(copy.nCount, 2);
    EXPECT_EQ(copy.entries[1].nLabel, 3);
    table.Clear();
    EXPECT_EQ(table.nCount, 0);
    // After Clear a lookup must not find values that were stored earlier, so anything beyond
    // nCount does not count as present.
    EXPECT_FALSE(table.Contains(20));
    table.RemoveAt(5); // outside the table: nothing
    EXPECT_EQ(table.nCount, 0);
}

TEST_F(StatementsTest, CaseLabelChecks) {
    CSwitchStatement statement(Take(Read("x")));
    TheCompilation().pCurrentScope = &statement;
    // A named constant is as good as a literal. The temporary unique_ptr frees the case node at
    // the end of the line, since these labels are never added to the switch.
    EXPECT_TRUE(std::unique_ptr<CCaseStatement>(Case("k"))->CheckSemantics());
    EXPECT_EQ(MessageText(), "");
    EXPECT_FALSE(std::unique_ptr<CCaseStatement>(Case("x"))->CheckSemantics());
    EXPECT_EQ(MessageText(), "4:'case' statement expression must have constant value");
    ClearMessages();
    // A label must also be assignable to an int, which the messages print as 'short'. A string
    // fails on its type, and that is the only message it gives.
    EXPECT_FALSE(std::unique_ptr<CCaseStatement>(Case("\"t\""))->CheckSemantics());
    EXPECT_EQ(MessageText(), "3:Invalid '=' operation for types 'short' and 'string'");
    ClearMessages();
    // Constructed while the switch is still current, so this loop is nested in the switch. A label
    // directly inside the loop is refused all the same, whereas one in a plain nested block is
    // accepted.
    CWhileStatement loop(true);
    TheCompilation().pCurrentScope = &loop;
    EXPECT_FALSE(std::unique_ptr<CCaseStatement>(Case("1"))->CheckSemantics());
    EXPECT_FALSE(CDefaultStatement().CheckSemantics());
    EXPECT_EQ(MessageText(), "4:'case' statement must be within a  'switch' statement block");
    TheCompilation().pCurrentScope = nullptr;
}

TEST_F(StatementsTest, LoopConditionsAreCheckedAsAssignmentsToInt) {
    CWhileStatement loop(true);
    // The condition is checked as if it were assigned to an int, hence the '=' in the message
    // although the source text contains no assignment.
    loop.pCondition = Take(Read("s"));
    EXPECT_FALSE(loop.CheckSemantics());
    EXPECT_EQ(MessageText(), "3:Invalid '=' operation for types 'short' and 'string'");
    ClearMessages();
    // A loop without a condition is valid, so the check must cope with a null pCondition.
    CForStatement forever;
    EXPECT_TRUE(forever.CheckSemantics());
    CDoStatement doLoop;
    doLoop.pCondition = Take(Read("x = 3"));
    EXPECT_TRUE(doLoop.CheckSemantics()); // at top level: no embedded-assignment warning
    EXPECT_EQ(MessageText(), "");
}

TEST_F(StatementsTest, IfChecksItsConditionAsACondition) {
    struct Row {
        const char* pszCondition;
        const char* pszMessages;
    };
    // The first row expects two messages in this order: the general one about an embedded
    // assignment, then the one naming the 'if'. A comparison gives neither.
    const Row rows[] = {
        {"x = 3", "3:Assignment '=' embedded in expression\n"
                  "4:Assignment '=' embedded in 'if' conditional expression. Should be '=='!!"},
        {"x == 3", ""},
    };
    for (const Row& row : rows) {
        ClearMessages();
        CIfStatement statement;
        statement.pCondition = Take(Parse(row.pszCondition)); // the parser checks it first
        statement.CheckSemantics();
        EXPECT_EQ(MessageText(), row.pszMessages) << row.pszCondition;
    }
}

TEST_F(StatementsTest, ReturnChecksAgainstTheProcedure) {
    CProcedureSymbol* pValued = Proc("valued", procSubroutine, g_typeInt);
    CProcedureSymbol* pVoid = Proc("nothing", procSubroutine, g_typeVoid);
    struct Row {
        CProcedureSymbol* pProcedure;
        const char* pszValue;
        bool bSound;
        const char* pszMessages;
    };
    // A null value stands for a bare return. A value is checked as an assignment to the
    // procedure's return type, so "x + 1" passes for the int function and the string s does not.
    // For the void function any value is an error, whatever its type.
    const Row rows[] = {
        {pValued, nullptr, false, "5:Function must return a value"},
        {pValued, "x + 1", true, ""},
        {pValued, "s", false, "3:Invalid '=' operation for types 'short' and 'string'"},
        {pVoid, "1", false, "5:'void' function cannot return a value"},
        {pVoid, nullptr, true, ""},
    };
    for (const Row& row : rows) {
        ClearMessages();
        CTestSegment segment(row.pProcedure);
        // The return statement learns its procedure through the scope, so the segment has to be
        // current before the statement is constructed.
        TheCompilation().pCurrentScope = &segment;
        CReturnStatement statement;
        if (row.pszValue)
            statement.pValueExpression = Take(Read(row.pszValue));
        EXPECT_EQ(statement.CheckSemantics(), row.bSound) << row.pszValue;
        EXPECT_EQ(MessageText(), row.pszMessages) << (row.pszValue ? row.pszValue : "(none)");
        TheCompilation().pCurrentScope = nullptr;
    }
}

// Builds one side of a redeclaration. The element count goes into the first dimension only, and
// the defaults describe a variable that is neither extern nor const.
CDeclarationType Declaration(const CTypeDescriptor& type, int nElements = 0, bool bExtern = false,
                             bool bConst = false) {
    CDeclarationType decl = MakeDeclarationOfType(type);
    decl.bounds.dims[0].nElementCount = nElements;
    decl.bExtern = bExtern;
    decl.bConst = bConst;
    return decl;
}

TEST_F(StatementsTest, RedeclaringAName) {
    struct Row {
        const char* pszName;
        CDeclarationType first;
        CDeclarationType second;
        bool bReused;
        const char* pszMessages;
    };
    // bReused says whether the second declaration ends up with the first one's symbol. That needs
    // an earlier extern or const declaration with the same type and size: extern int[5] followed
    // by int[5] is reused silently, while int[6] gets a message and a new symbol. Two ordinary
    // declarations at one level are duplicates even when identical.
    const Row rows[] = {
        {"externSame", Declaration(g_typeInt, 5, true), Declaration(g_typeInt, 5), true, ""},
        {"externBigger", Declaration(g_typeInt, 5, true), Declaration(g_typeInt, 6), false,
         "4:Array size mismatch with previous 'extern' declaration"},
        {"externLong", Declaration(g_typeInt, 5, true), Declaration(g_typeLong, 5), false,
         "4:Type mismatch with previous 'extern' declaration"},
        {"plain", Declaration(g_typeInt), Declaration(g_typeInt), false,
         "4:Duplicate variable declaration of 'plain'"},
        {"constSame", Declaration(g_typeInt, 0, false, true), Declaration(g_typeInt, 0, false, true), true,
         ""},
        {"constLong", Declaration(g_typeInt, 0, false, true), Declaration(g_typeLong), false,
         "4:Type mismatch with previous 'const' declaration for variable with same name"},
        {"constArray", Declaration(g_typeInt, 2, false, true), Declaration(g_typeInt, 3, false, true), false,
         "4:Array size mismatch with previous 'extern' declaration\n4:Duplicate variable declaration of "
         "'constArray'"},
    };
    for (const Row& row : rows) {
        ClearMessages();
        // Every row uses its own name, so symbols declared by earlier rows cannot affect this one.
        CVariableDeclaration first(row.first, row.pszName, nullptr, CSourcePosition(0, 2), nullptr);
        ASSERT_NE(first.pVariable, nullptr) << row.pszName;
        EXPECT_EQ(MessageText(), "") << row.pszName;
        CVariableDeclaration second(row.second, row.pszName, nullptr, CSourcePosition(0, 3), nullptr);
        // Even a rejected redeclaration yields a variable, so callers have a symbol to go on with
        // after the error.
        ASSERT_NE(second.pVariable, nullptr) << row.pszName;
        EXPECT_EQ(second.pVariable == first.pVariable, row.bReused) << row.pszName;
        EXPECT_EQ(MessageText(), row.pszMessages) << row.pszName;
    }
}

TEST_F(StatementsTest, ANameOfAnotherLevelIsDeclaredAgain) {
    CVariableDeclaration outer(MakeDeclarationOfType(g_typeInt), "n", nullptr, CSourcePosition(0, 2),
                               nullptr);
    // Opens a new level between the two declarations. On the same level this pair would be
    // reported as a duplicate, like the "plain" row of the previous test.
    Push();
    CVariableDeclaration inner(MakeDeclarationOfType(g_typeInt), "n", nullptr, CSourcePosition(0, 3),
                               nullptr);
    EXPECT_NE(inner.pVariable, outer.pVariable);
    EXPECT_EQ(MessageText(), "");
}

TEST_F(StatementsTest, ParametersAreNeverCheckedAgainstEarlierNames) {
    CProcedureSymbol* pProcedure = Proc("p", procInline);
    // SetUp has already declared x, yet no duplicate is reported. Passing a procedure instead of
    // null is what makes the declaration a parameter and skips the comparison with earlier names.
    CVariableDeclaration parameter(MakeDeclarationOfType(g_typeInt), "x", pProcedure, CSourcePosition(0, 2),
                                   nullptr);
    ASSERT_NE(parameter.pVariable, nullptr);
    EXPECT_TRUE(parameter.pVariable->IsParameter());
    EXPECT_EQ(MessageText(), "");
}

TEST_F(StatementsTest, MonitorTakesAtMost16CatchClauses) {
    CMonitorStatement monitor(nullptr);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(monitor.AddCatch(i + 1, new CBlockStatement("Catch block"), CSourcePosition(0, 3)));
    // The clause after the 16th is refused with a message, and nCatchCount stays at 16. The number
    // 99 plays no part in the refusal.
    EXPECT_FALSE(monitor.AddCatch(99, new CBlockStatement("Catch block"), CSourcePosition(0, 3)));
    EXPECT_EQ(monitor.nCatchCount, 16);
    EXPECT_EQ(MessageText(), "4:Too many 'catch' clauses in 'monitor' statement. Max allowed is '16'.");
}

TEST_F(StatementsTest, AsmListsTakeAtMost15Operands) {
    CAsmStatement statement;
    for (int i = 0; i < CAsmStatement::nMaxOperands; ++i)
        ASSERT_TRUE(statement.AddOperand(i, Take(Read("x"))));
    // Passed on without Take, unlike the operands above. A refused operand is not adopted by the
    // statement, so releasing it from the fixture first would leave it without an owner.
    CExpression* pExtra = Read("x");
    EXPECT_FALSE(statement.AddOperand(99, pExtra)); // not taken: the fixture still owns it
    // The limit is written out here while the loop uses nMaxOperands, so changing the constant
    // makes this line fail.
    EXPECT_EQ(statement.nOperandCount, 15);
}

} // namespace
