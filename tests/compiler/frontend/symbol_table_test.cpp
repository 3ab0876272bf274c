/*
 * Checks the compiler's symbol table through its free functions, with no parser running. A test
 * makes symbols with the fixture's Variable, whose constructor files them in the current table at
 * its current level, and then asks for them by look-up, by name search or by a walk of the sorted
 * list. Pushing and popping scopes decides which of equal names a look-up sees. The tests work on
 * state shared through TheCompilation() and theSettings, so settings that affect sorting are
 * changed before the first symbol is made. Diagnostics are compared as full text, which also fixes
 * their number and order.
 */
#include "compiler/frontend/token_tables.h"
#include "tests/compiler/frontend/symbols_fixture.h"

#include <map>

namespace {

class SymbolTableTest : public SymbolsFixture {};

struct LineSource : ILineSource {
    std::vector<std::string> lines;
    std::string strSelected;
    int GetLineCount() const override { return int(lines.size()); }
    std::string GetLine(int n) const override { return lines[size_t(n)]; }
    std::string GetSelectedWord() const override { return strSelected; }
};

// The walk passes no symbol to GetNextSymbol, so the table itself keeps the position. Do not call
// this inside another walk of the same table.
std::vector<std::string> TableNames(CSymbolTable* pTable) {
    std::vector<std::string> names;
    for (CSymbol* p = pTable->GetFirstSymbol(); p; p = pTable->GetNextSymbol())
        names.push_back(p->strName);
    return names;
}

TEST_F(SymbolTableTest, HashIsTheKeywordHashAndCaseSensitive) {
    // Keywords and symbols must hash alike, so one hash value of a word serves for both tables.
    for (const KeywordEntry& entry : g_keywordTable)
        EXPECT_EQ(HashSymbolName(entry.pszText), KeywordHashSlot(entry.pszText)) << entry.pszText;
    EXPECT_NE(HashSymbolName("Motor"), HashSymbolName("motor"));
    // Where char is signed, bytes such as 0xff are negative. The hash must still give a valid
    // bucket index for them.
    EXPECT_LT(HashSymbolName("\xff\xfe high bytes"), uint32_t(kSymbolHashBuckets));
    EXPECT_EQ(HashSymbolName(""), 0u);
}

TEST_F(SymbolTableTest, InnerDeclarationHidesOuterUntilItsScopeCloses) {
    CSymbol* pOuter = Variable("speed", g_typeInt, 1);
    Push();
    CSymbol* pInner = Variable("speed", g_typeLong, 2);
    // Both symbols are open here; the look-up returns the one of the innermost scope.
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "speed", true), pInner);
    // Equal names keep their order: the older one comes first.
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "speed"), pOuter);
    // The third argument is the symbol to continue after, so repeated calls step through all
    // symbols of one name.
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "speed", pOuter), pInner);
    PopScope(TheCompilation().pGlobalSymbolTable);
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "speed", true), pOuter);
    // Closing a scope negates the level of its symbols: the inner one was made at level 2 and now
    // holds -2. The sign marks it closed while the number still tells where it lived.
    EXPECT_EQ(pInner->nScopeLevel, -2);
    EXPECT_FALSE(pInner->bInHash);
    // Closed-scope symbols stay in the alphabetical list.
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "speed", pOuter), pInner);
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "speed", pInner), nullptr);
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, ""), nullptr);
    EXPECT_EQ(MessageText(), "");
}

TEST_F(SymbolTableTest, AlphabeticalOrderAndFirstLetters) {
    // The pairs Alpha/alpha and bravo/Bravo are made in opposite case order, so a hidden tie-break
    // by case would show. "_under" comes first because '_' (0x5F) is below 'a' (0x61); folding to
    // upper case would put it last.
    for (const char* psz : {"delta", "Alpha", "charlie", "bravo", "alpha", "echo", "Bravo", "_under"})
        Variable(psz, g_typeInt);
    // Sorted without case (the default), equal names in the order made.
    EXPECT_EQ(
        TableNames(TheCompilation().pGlobalSymbolTable),
        (std::vector<std::string>{"_under", "Alpha", "alpha", "bravo", "Bravo", "charlie", "delta", "echo"}));
    // Without case, the letter index is filled under the lower-case letter and the upper-case
    // entry stays null, even though the first name is "Alpha".
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pFirstByLetter['a']->strName, "Alpha");
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pFirstByLetter['A'], nullptr);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pLastSymbol->strName, "echo");
}

TEST_F(SymbolTableTest, SortByByteOrderWithTheSettingOff) {
    // Must come before the first Variable: each symbol is placed by the setting in force when it
    // is made, and a later change would leave the list in the old order.
    theSettings.SortSymbolsNoCase = 0;
    for (const char* psz : {"motor", "MOTOR", "Motor", "alpha"})
        Variable(psz, g_typeInt);
    // Upper-case letters have the lower byte values: 'O' (0x4F) puts MOTOR before Motor, and 'M'
    // (0x4D) puts both before alpha (0x61).
    EXPECT_EQ(TableNames(TheCompilation().pGlobalSymbolTable),
              (std::vector<std::string>{"MOTOR", "Motor", "alpha", "motor"}));
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pFirstByLetter['M']->strName, "MOTOR");
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pFirstByLetter['m']->strName, "motor");
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "Motor")->strName, "Motor");
    // In byte order the search by name is exact, so another spelling of an existing name finds
    // nothing.
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "mOTOR"), nullptr);
}

TEST_F(SymbolTableTest, NamesOfOneLetterShareAnEntryWithoutCase) {
    CSymbol* pFirst = Variable("motor", g_typeInt);
    Variable("MOTOR", g_typeInt);
    Variable("Motor", g_typeInt);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pFirstByLetter['m'], pFirst);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pFirstByLetter['M'], nullptr);
    // All three names fold to the same text, so the search returns the oldest, which stands first
    // among equals.
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "MoToR"), pFirst);
    // Unlinking the first of a letter hands the entry to its successor of the same letter.
    UnlinkSymbolAlphabetical(TheCompilation().pGlobalSymbolTable, pFirst);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pFirstByLetter['m']->strName, "MOTOR");
    // Links the symbol in again, so the test does not end with a live symbol missing from its
    // table's list.
    InsertSymbolAlphabetical(TheCompilation().pGlobalSymbolTable, pFirst);
}

TEST_F(SymbolTableTest, SimilarNameIsSubstitutedWithAWarning) {
    CSymbol* pMotor = Variable("MotorA", g_typeInt);
    // The last argument permits a similar name. With false the look-up is exact and silent, which
    // is why one warning is expected below, not two.
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "motorA", false), nullptr);
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "motorA", true), pMotor);
    EXPECT_EQ(MessageText(),
              "main.c:6: Warning: Substituting similar variable 'MotorA' for 'motorA'. Check spelling "
              "and letter case.\n");
}

TEST_F(SymbolTableTest, SimilarNameSearchAlsoWithByteOrderSorting) {
    theSettings.SortSymbolsNoCase = 0;
    CSymbol* pMotor = Variable("MotorA", g_typeInt);
    Variable("motorB", g_typeInt);
    // In byte order MotorA is filed under 'M' while the name asked for starts with 'm'. The search
    // has to cover both letters and must not stop at motorB, the one name under 'm'.
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "motorA", true), pMotor);
    EXPECT_EQ(Messages().size(), 1u);
}

// Which name of other letter case stands in, and its warning, among many names of one letter:
// the first visible one in the list's order, none when only longer, shorter or closed ones are
// there; names as long as the comparison's limit compare by their first 200 letters.
TEST_F(SymbolTableTest, SimilarNameTakesTheFirstVisibleOfEqualFolding) {
    // 205 letters against 206 in the next name: they differ in length and in case but fold to the
    // same first 200 letters, so they count as similar.
    const std::string strLong(205, 'q');
    const std::string strLongUpper = std::string(200, 'Q') + "qqqqqq";
    struct Row {
        std::vector<std::string> open;   // declared in the row's own scope, in this order
        std::vector<std::string> closed; // declared in a scope closed before the look-up
        std::string strAsked;
        std::string strFound; // "" for none
    };
    // In the second row AB, ab and Ab all fold to the name asked for, and AB wins as the first
    // made. In the headA row the closed HeadA stands earlier in the list and must be passed over.
    const Row rows[] = {
        {{"MotorA"}, {}, "motorA", "MotorA"},
        {{"aa", "AB", "ab", "Ab", "ac"}, {}, "aB", "AB"},
        {{"SpeedLeft", "speedleftX", "speedlef"}, {}, "SPEEDLEFT", "SpeedLeft"},
        {{"gearX", "gearY"}, {}, "GEAR", ""},
        {{"tailB"}, {"TailA", "taila"}, "TAILA", ""},
        {{"headA"}, {"HeadA"}, "HEADA", "headA"},
        {{strLongUpper}, {}, strLong, strLongUpper},
    };
    for (const Row& row : rows) {
        // The first scope is closed before the look-up, so its names remain in the sorted list but
        // are invisible. The second stays open until the end of the row.
        Push();
        for (const std::string& strName : row.closed)
            Variable(strName, g_typeInt);
        PopScope(TheCompilation().pGlobalSymbolTable);
        Push();
        std::map<std::string, CSymbol*> declared;
        for (const std::string& strName : row.open)
            declared[strName] = Variable(strName, g_typeInt);
        // Messages pile up over the rows, so the text so far is cut off to leave what this look-up
        // added.
        const std::string strBefore = MessageText();
        CSymbol* pFound = LookupSymbol(TheCompilation().pGlobalSymbolTable, row.strAsked, true);
        const std::string strMessage = MessageText().substr(strBefore.size());
        if (row.strFound.empty()) {
            EXPECT_EQ(nullptr, pFound) << row.strAsked;
            EXPECT_EQ("", strMessage) << row.strAsked;
        } else {
            EXPECT_EQ(declared[row.strFound], pFound) << row.strAsked;
            // The warning prints at most 200 letters of each name, so the 205 and 206 letter names
            // both appear shortened.
            EXPECT_EQ("main.c:6: Warning: Substituting similar variable '" + row.strFound.substr(0, 200) +
                          "' for '" + row.strAsked.substr(0, 200) + "'. Check spelling and letter case.\n",
                      strMessage);
        }
        PopScope(TheCompilation().pGlobalSymbolTable);
    }
}

TEST_F(SymbolTableTest, NoSubstitutionWhenOffClosedOrTooDeep) {
    CSymbol* pMotor = Variable("MotorA", g_typeInt);
    // The setting overrules the argument: even a look-up that permits similar names finds nothing
    // while it is 0.
    theSettings.UseSymbolsNoCase = 0;
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "motorA", true), nullptr);
    theSettings.UseSymbolsNoCase = 1;
    delete pMotor;
    Push();
    Variable("SpeedX", g_typeInt);
    PopScope(TheCompilation().pGlobalSymbolTable);
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "speedx", true), nullptr);
    // A symbol of another table at a level deeper than the global table's current one.
    {
        // Makes the macro table current until the block ends, so Push and Variable act on it. The
        // global table is back at level 1 by now, and its level is the one that limits which
        // symbols may stand in.
        CCurrentTableSwitch current(TheCompilation().pMacroSymbolTable);
        Push();
        Push();
        Variable("DeepName", g_typeInt);
        EXPECT_EQ(LookupSymbol(TheCompilation().pMacroSymbolTable, "deepname", true), nullptr);
    }
    EXPECT_EQ(MessageText(), "");
}

TEST_F(SymbolTableTest, ScopeLevelsAndTheirLimits) {
    // Level 29 is the highest: a push from 28 reaches it and a push from 29 is refused. Levels
    // outside the range, such as -1 or 30, are left as they are.
    struct Row {
        int nLevel;
        bool bPush;
        int nExpectedLevel;
    } rows[] = {
        {28, true, 29},  {29, true, 29}, {-1, true, -1},
        {1, false, 0},   {0, false, 0}, // level 0 holds the built-in symbols and is never closed
        {30, false, 30},
    };
    for (const Row& row : rows) {
        CMacroSymbolTable table;
        table.nScopeLevel = row.nLevel;
        const int32_t nIdBefore = TheCompilation().nNextScopeId;
        int32_t nId = 0;
        if (row.bPush)
            PushScope(&table, nId);
        else
            PopScope(&table);
        EXPECT_EQ(table.nScopeLevel, row.nExpectedLevel) << row.nLevel << " " << row.bPush;
        // A push uses up a scope id even when it is refused, while a pop does so only when it
        // really closes a level.
        const bool bChanged = row.bPush || row.nExpectedLevel != row.nLevel; // a refused pop changes nothing
        EXPECT_EQ(TheCompilation().nNextScopeId, nIdBefore + (bChanged ? 1 : 0))
            << row.nLevel << " " << row.bPush;
        // The id handed back is compared with the stored one just for an accepted push, since a
        // refused one opens no level to store it under.
        if (row.bPush && row.nExpectedLevel != row.nLevel) {
            EXPECT_EQ(table.nScopeIds[row.nExpectedLevel], nId);
        }
        // Back to a valid level before the table is destroyed, as several rows leave it at an
        // extreme one.
        table.nScopeLevel = 0;
    }
}

// Three calls are refused here, a push at 29, a pop at 0 and a push at -1, but two messages are
// expected. A refusal therefore does not always add a line of its own.
TEST_F(SymbolTableTest, ScopeMessagesAreFatal) {
    CMacroSymbolTable table;
    table.nScopeLevel = 29;
    int32_t nId = 0;
    PushScope(&table, nId);
    table.nScopeLevel = 0;
    PopScope(&table);
    table.nScopeLevel = -1;
    PushScope(&table, nId);
    table.nScopeLevel = 0;
    EXPECT_EQ(MessageText(), "main.c:6: Fatal: Too many scope levels\n"
                             "main.c:6: Fatal: Bad Scope level -- internal error\n");
}

TEST_F(SymbolTableTest, RedefinitionOnlyAtTheSameLevel) {
    Variable("x", g_typeInt);
    EXPECT_FALSE(CheckSymbolRedefinition(TheCompilation().pGlobalSymbolTable, "x", CSourcePosition(0, 3)));
    Push();
    // The existing x is at level 1 and the current level is now 2, so a new x would hide it, which
    // is allowed and gives no message.
    EXPECT_TRUE(CheckSymbolRedefinition(TheCompilation().pGlobalSymbolTable, "x", CSourcePosition(0, 7)));
    EXPECT_TRUE(CheckSymbolRedefinition(TheCompilation().pGlobalSymbolTable, "y", CSourcePosition(0, 7)));
    EXPECT_EQ(MessageText(), "main.c:4: Error: Variable 'x' redefinition.\n");
}

TEST_F(SymbolTableTest, ProbeHistogramCountsChainSteps) {
    // 26 names in one chain: the oldest is found after 25 steps.
    std::map<uint32_t, std::vector<std::string>> byBucket;
    std::vector<std::string> chain;
    // Ends for certain: the number of buckets is finite, so some bucket must collect 26 names
    // sooner or later.
    for (int i = 0; chain.empty(); ++i) {
        std::string strName = "n" + std::to_string(i);
        auto& names = byBucket[HashSymbolName(strName)];
        names.push_back(strName);
        if (names.size() == 26)
            chain = names;
    }
    for (const std::string& strName : chain)
        Variable(strName, g_typeInt);
    // New symbols go to the head of their chain, so the last one declared is met at once and the
    // first one after passing the 25 others.
    LookupSymbol(TheCompilation().pGlobalSymbolTable, chain.back(), false);  // head: 0 steps
    LookupSymbol(TheCompilation().pGlobalSymbolTable, chain.front(), false); // 25 steps
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->nProbeHistogram[0], 1);
    // The search of 25 steps is counted in entry 20.
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->nProbeHistogram[20], 1);
    EXPECT_FLOAT_EQ(TheCompilation().pGlobalSymbolTable->GetAverageProbeCount(), 1.0f);
    FindSymbolByName(TheCompilation().pGlobalSymbolTable, chain.front());
    // The search by name adds to entry 0 although this symbol lies 25 steps deep, because it does
    // not follow the hash chain.
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->nProbeHistogram[0], 2);
    // With no look-ups counted the average must be 0 and not the result of a division by zero.
    CMacroSymbolTable empty;
    EXPECT_EQ(empty.GetAverageProbeCount(), 0.0f);
}

TEST_F(SymbolTableTest, ResetKeepsSystemSymbolsInModeOne) {
    CSymbol* pSystem = Variable("nMotorEncoder", g_typeInt, 3);
    pSystem->bInSystemFile = 1;
    pSystem->posDefined = CSourcePosition(0, 4);
    pSystem->AddReference(CSourcePosition(0, 9));
    pSystem->AddReference(CSourcePosition(1, 2));
    pSystem->pDefiningBlock = TheCompilation().pProgramNodeBlock;
    Variable("userVariable", g_typeInt, 5);
    ResetSymbolTable(TheCompilation().pGlobalSymbolTable, eCompileReset::KeepSystemSymbols);
    EXPECT_EQ(TableNames(TheCompilation().pGlobalSymbolTable), std::vector<std::string>{"nMotorEncoder"});
    EXPECT_EQ(pSystem->GetReferenceCount(), 2);
    EXPECT_EQ(pSystem->GetReferences()->nLine, 3);
    EXPECT_EQ(pSystem->GetReferences()->pNext->nLine, 4);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->nSymbolCount, 0);
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "userVariable", false), nullptr);
    // This mode removes system symbols as well, from the sorted list and from the hash.
    ResetSymbolTable(TheCompilation().pGlobalSymbolTable, eCompileReset::NewCompile);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pFirstSymbol, nullptr);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pLastSymbol, nullptr);
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "nMotorEncoder", false), nullptr);
}

TEST_F(SymbolTableTest, HandOverAndRelinkOfKeptSymbols) {
    CSymbol* pSystem = Variable("sysVar", g_typeInt, 3);
    pSystem->bInSystemFile = 1;
    PopScope(TheCompilation().pGlobalSymbolTable); // the program's globals close at its end
    EXPECT_FALSE(pSystem->bInLevelList);
    // The order matters: the scope is closed first, then the symbols are handed over, and
    // relinking afterwards makes the kept ones visible again at level 1.
    HandSymbolsToProgramNode(TheCompilation().pGlobalSymbolTable);
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->nScopeLevel, 0);
    RelinkKeptSymbols(TheCompilation().pGlobalSymbolTable);
    EXPECT_TRUE(pSystem->bInLevelList);
    EXPECT_EQ(pSystem->nScopeLevel, 1);
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "sysVar", false), pSystem);
    Push();
}

TEST_F(SymbolTableTest, RenameRefilesTheSymbol) {
    CSymbol* pSymbol = Variable("structName0001", g_typeInt);
    Variable("alpha", g_typeInt);
    // The bucket depends on the name, so a plain change of strName would leave the symbol in its
    // old chain, where a look-up of "zebra" would not find it.
    RenameSymbol(pSymbol, "zebra");
    EXPECT_EQ(TableNames(TheCompilation().pGlobalSymbolTable), (std::vector<std::string>{"alpha", "zebra"}));
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "zebra", false), pSymbol);
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "structName0001", false), nullptr);
}

TEST_F(SymbolTableTest, SymbolsMayBeDeletedDuringAWalk) {
    for (const char* psz : {"a", "b", "c", "d"})
        Variable(psz, g_typeInt);
    std::vector<std::string> seen;
    for (CSymbol* p = TheCompilation().pGlobalSymbolTable->GetFirstSymbol(); p;
         p = TheCompilation().pGlobalSymbolTable->GetNextSymbol()) {
        seen.push_back(p->strName);
        // While the walk stands on b, the symbol it would reach next is deleted, and then b
        // itself. The table must move its saved position on to d rather than keep a pointer to a
        // deleted symbol.
        if (p->strName == "b")
            delete LookupSymbol(TheCompilation().pGlobalSymbolTable, "c", false);
        delete p;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_TRUE(TheCompilation().pGlobalSymbolTable->VerifyLinks());
    EXPECT_EQ(TheCompilation().pGlobalSymbolTable->pFirstSymbol, nullptr);
}

TEST_F(SymbolTableTest, OutermostLevelAndImplicitSymbols) {
    CMacroSymbolTable table;
    EXPECT_TRUE(table.IsAtOutermostLevel());
    {
        CCurrentTableSwitch current(&table);
        Push();
        Push();
        CSymbol* pSymbol = Variable("undeclared", g_typeInt);
        PopScope(&table);
        EXPECT_FALSE(table.IsAtOutermostLevel());
        // The symbol's own scope was closed by the pop above. This call files it again at level 1
        // and marks it implicit and assigned.
        table.AddImplicitSymbol(pSymbol);
        EXPECT_TRUE(pSymbol->bImplicit && pSymbol->bAssigned);
        EXPECT_EQ(pSymbol->nScopeLevel, 1);
        PopScope(&table);
        EXPECT_TRUE(table.IsAtOutermostLevel());
    }
}

TEST_F(SymbolTableTest, IdentifierUnderTheCaret) {
    LineSource view;
    // In the first line motor covers columns 2 to 6, motorA 8 to 13 and speed_1 18 to 24. Column 7
    // is the bracket: a caret directly behind a word still belongs to it.
    view.lines = {"  motor[motorA] = speed_1;", "", "x = robot.arm ", "x = .5", ". a"};
    view.strSelected = "speed_1";
    struct Row {
        int nColumn, nLine;
        bool bFound;
        const char* pszName;
        bool bSame;
    } rows[] = {
        {3, 0, true, "motor", false},   {7, 0, true, "motor", false}, {9, 0, true, "motorA", false},
        {20, 0, true, "speed_1", true}, {0, 0, false, "", false},     {1, 1, false, "", false},
        {2, 9, false, "", false},       {40, 0, false, "", false},
    };
    for (const Row& row : rows) {
        // Both outputs start with wrong values, so the rows without a word prove that a failed
        // call clears them.
        std::string strName = "old";
        bool bSame = true;
        EXPECT_EQ(GetIdentifierAtPosition(view, row.nColumn, row.nLine, strName, bSame), row.bFound)
            << row.nColumn << "," << row.nLine;
        EXPECT_EQ(strName, row.pszName) << row.nColumn << "," << row.nLine;
        EXPECT_EQ(bSame, row.bSame) << row.nColumn << "," << row.nLine;
    }
    struct DotRow {
        int nColumn, nLine;
        bool bFound;
        const char* pszName;
    } dots[] = {
        {10, 2, true, "robot"}, {11, 2, false, ""}, {15, 2, false, ""}, {5, 3, false, ""}, {1, 4, false, ""}};
    for (const DotRow& row : dots) {
        std::string strName;
        EXPECT_EQ(GetIdentifierBeforeDot(row.nColumn, row.nLine, view, strName), row.bFound) << row.nColumn;
        EXPECT_EQ(strName, row.pszName) << row.nColumn;
    }
}

TEST_F(SymbolTableTest, NextOverloadAlongTheChain) {
    CTypeDescriptor voidType = g_typeVoid;
    auto* pFirst = new CProcedureSymbol(procSubroutine, "f", MakeDeclarationOfType(voidType),
                                        CSourcePosition(0, 1), nullptr, nullptr);
    // A variable of the same name lies between the two procedures in the chain, so the search for
    // the next overload has to step over it.
    Variable("f", g_typeInt);
    auto* pSecond = new CProcedureSymbol(procSubroutine, "f", MakeDeclarationOfType(voidType),
                                         CSourcePosition(0, 2), nullptr, nullptr);
    EXPECT_EQ(LookupSymbol(TheCompilation().pGlobalSymbolTable, "f", false), pSecond);
    EXPECT_EQ(FindNextOverload(pSecond), pFirst);
    EXPECT_EQ(FindNextOverload(pFirst), nullptr);
}

} // namespace
