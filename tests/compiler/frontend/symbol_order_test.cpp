// The orders the symbol tables keep however the symbols arrive: the alphabetical list (mixed
// case, equal names, unlinks and renames, either setting of "SortSymbolsNoCase", a change of it
// between compiles) and each symbol's reference list (out of source order, repeated on one line,
// other files, a declaration that moves to another file). Also the table's own listing and the
// operand name map when symbols and tables come and go.
#include "tests/compiler/frontend/symbols_fixture.h"

#include "compiler/frontend/symbol_report.h"
#include "core/veltra_doc.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

class SymbolOrderTest : public SymbolsFixture {
  protected:
    // A declared variable whose declaration position tells it from others of the same name.
    CStructMemberSymbol* Declare(const std::string& strName, int nFile, int nLine) {
        return new CStructMemberSymbol(strName, MakeDeclarationOfType(g_typeInt),
                                       CSourcePosition(nFile, nLine), nullptr, nullptr);
    }
};

std::vector<std::string> OrderedNames(CSymbolTable* pTable) {
    std::vector<std::string> names;
    for (CSymbol* p = pTable->GetFirstSymbol(); p; p = pTable->GetNextSymbol())
        names.push_back(p->strName + "@" + std::to_string(p->posDeclared.nLine));
    return names;
}

unsigned char Lower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// The order the list is sorted in: letters without case under the setting, else bytes.
bool NameBefore(const std::string& a, const std::string& b, bool bNoCase) {
    if (!bNoCase)
        return a < b;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Lower((unsigned char)x) < Lower((unsigned char)y);
    });
}

unsigned char LetterOf(const std::string& strName, bool bNoCase) {
    const unsigned char c = strName.empty() ? 0 : (unsigned char)strName[0];
    return bNoCase ? Lower(c) : c;
}

// The list is linked both ways, ends at pLastSymbol, and each first-letter entry names the first
// symbol of its letter (null for a letter without one).
void ExpectLinksAndLetters(CSymbolTable* pTable, bool bNoCase, const std::string& strWhere) {
    CSymbol* apFirst[256] = {};
    CSymbol* pPrev = nullptr;
    for (CSymbol* p = pTable->pFirstSymbol; p; pPrev = p, p = p->pAlphaNext) {
        ASSERT_EQ(p->pAlphaPrev, pPrev) << strWhere;
        CSymbol*& pEntry = apFirst[LetterOf(p->strName, bNoCase)];
        if (!pEntry)
            pEntry = p;
    }
    EXPECT_EQ(pTable->pLastSymbol, pPrev) << strWhere;
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(pTable->pFirstByLetter[c], apFirst[c]) << strWhere << " letter " << c;
}

TEST_F(SymbolOrderTest, MixedCaseAndEqualNames) {
    // Equal names (equal without case under the default) keep the order they were made in.
    const struct {
        int nNoCase;
        std::vector<std::string> names; // made in this order, the n-th at line n
        std::vector<std::string> expected;
    } kCases[] = {
        {1,
         {"motor", "Motor", "alpha", "MOTOR", "motor", "Alpha", "b", "_x", "motorA", "Motor"},
         {"_x@7", "alpha@2", "Alpha@5", "b@6", "motor@0", "Motor@1", "MOTOR@3", "motor@4", "Motor@9",
          "motorA@8"}},
        {0,
         {"motor", "Motor", "alpha", "MOTOR", "motor", "Alpha", "b", "_x", "motorA", "Motor"},
         {"Alpha@5", "MOTOR@3", "Motor@1", "Motor@9", "_x@7", "alpha@2", "b@6", "motor@0", "motor@4",
          "motorA@8"}},
        {1, {"n", "n", "N", "nA", "n", "na", "NA"}, {"n@0", "n@1", "N@2", "n@4", "nA@3", "na@5", "NA@6"}},
        {1,
         {"zeta", "Zeta", "\xc3\xa9t\xc3\xa9", "zeta"},
         {"zeta@0", "Zeta@1", "zeta@3", "\xc3\xa9t\xc3\xa9@2"}},
    };
    for (const auto& c : kCases) {
        theSettings.SortSymbolsNoCase = c.nNoCase;
        {
            CGlobalSymbolTable table;
            CCurrentTableSwitch current(&table);
            for (size_t i = 0; i < c.names.size(); ++i)
                Declare(c.names[i], 0, int(i));
            EXPECT_EQ(OrderedNames(&table), c.expected) << c.names.front() << " " << c.nNoCase;
            ExpectLinksAndLetters(&table, c.nNoCase != 0, c.names.front());
            // FindSymbolByName walks every symbol of the first name, oldest first.
            std::vector<int> lines;
            for (CSymbol* p = FindSymbolByName(&table, c.names.front()); p;
                 p = FindSymbolByName(&table, c.names.front(), p))
                lines.push_back(p->posDeclared.nLine);
            std::vector<int> expectedLines;
            for (size_t i = 0; i < c.names.size(); ++i)
                if (c.nNoCase ? !NameBefore(c.names[i], c.names[0], true) &&
                                    !NameBefore(c.names[0], c.names[i], true)
                              : c.names[i] == c.names[0])
                    expectedLines.push_back(int(i));
            EXPECT_EQ(lines, expectedLines) << c.names.front();
        }
    }
}

// Made, deleted and renamed symbols in a long mixed sequence: the list is always the names in
// sort order, equal names by the time they entered it (a rename enters anew).
TEST_F(SymbolOrderTest, OrderSurvivesDeletesAndRenames) {
    const std::vector<std::string> pool = {"a",  "A",  "ab",  "aB", "Ab", "b",        "B", "ba", "_x",
                                           "x1", "X1", "abc", "zz", "ZZ", "\xc3\xa9", "m", "M",  "mm"};
    for (int nNoCase = 0; nNoCase < 2; ++nNoCase) {
        theSettings.SortSymbolsNoCase = nNoCase;
        CGlobalSymbolTable table;
        CCurrentTableSwitch current(&table);
        std::vector<CSymbol*> entered; // in the order they entered the list
        uint32_t nSeed = 12345 + nNoCase;
        auto next = [&nSeed](uint32_t n) {
            nSeed = nSeed * 1103515245u + 12345u;
            return (nSeed >> 16) % n;
        };
        for (int nStep = 0; nStep < 600; ++nStep) {
            const uint32_t nAction = next(10);
            if (nAction < 6 || entered.size() < 3) {
                entered.push_back(Declare(pool[next(uint32_t(pool.size()))], 0, nStep));
            } else if (nAction < 8) {
                const size_t n = next(uint32_t(entered.size()));
                delete entered[n];
                entered.erase(entered.begin() + long(n));
            } else {
                const size_t n = next(uint32_t(entered.size()));
                CSymbol* pSymbol = entered[n];
                RenameSymbol(pSymbol, pool[next(uint32_t(pool.size()))]);
                entered.erase(entered.begin() + long(n));
                entered.push_back(pSymbol);
            }
            std::vector<CSymbol*> expected = entered;
            std::stable_sort(expected.begin(), expected.end(), [nNoCase](const CSymbol* a, const CSymbol* b) {
                return NameBefore(a->strName, b->strName, nNoCase != 0);
            });
            std::vector<CSymbol*> actual;
            for (CSymbol* p = table.pFirstSymbol; p; p = p->pAlphaNext)
                actual.push_back(p);
            ASSERT_EQ(actual, expected) << "step " << nStep << " without case " << nNoCase;
            ExpectLinksAndLetters(&table, nNoCase != 0, "step " + std::to_string(nStep));
        }
    }
}

// The symbols of system include files outlive a compile; when the setting changed in between,
// the next compile's reset sorts them the new way and leaves no first-letter entry pointing at a
// deleted symbol.
TEST_F(SymbolOrderTest, ChangedSortSettingBetweenCompiles) {
    theSettings.SortSymbolsNoCase = 1;
    CGlobalSymbolTable table;
    CCurrentTableSwitch current(&table);
    for (const char* psz : {"beta", "Alpha", "Beta", "alpha"})
        Declare(psz, 0, 1)->bInSystemFile = 1;
    Declare("Motor", 0, 2); // the first of letter 'm', deleted by the reset
    Declare("apple", 0, 3);
    EXPECT_EQ(OrderedNames(&table),
              (std::vector<std::string>{"Alpha@1", "alpha@1", "apple@3", "beta@1", "Beta@1", "Motor@2"}));
    theSettings.SortSymbolsNoCase = 0;
    ResetSymbolTable(&table, eCompileReset::KeepSystemSymbols);
    EXPECT_EQ(OrderedNames(&table), (std::vector<std::string>{"Alpha@1", "Beta@1", "alpha@1", "beta@1"}));
    ExpectLinksAndLetters(&table, false, "after the reset");
    for (const char* psz : {"mango", "Motor", "alps"})
        Declare(psz, 0, 4);
    EXPECT_EQ(OrderedNames(&table), (std::vector<std::string>{"Alpha@1", "Beta@1", "Motor@4", "alpha@1",
                                                              "alps@4", "beta@1", "mango@4"}));
    EXPECT_EQ(FindSymbolByName(&table, "Beta")->strName, "Beta");
    EXPECT_EQ(FindSymbolByName(&table, "mango")->strName, "mango");
    ExpectLinksAndLetters(&table, false, "after the compile");
}

// Even a change within a compile leaves no first-letter entry at a deleted symbol.
TEST_F(SymbolOrderTest, ChangedSortSettingBeforeADelete) {
    theSettings.SortSymbolsNoCase = 1;
    CGlobalSymbolTable table;
    CCurrentTableSwitch current(&table);
    CSymbol* pMotor = Declare("Motor", 0, 1);
    ASSERT_EQ(table.pFirstByLetter['m'], pMotor);
    theSettings.SortSymbolsNoCase = 0;
    delete pMotor;
    EXPECT_EQ(table.pFirstByLetter['m'], nullptr);
    EXPECT_EQ(table.pFirstByLetter['M'], nullptr);
    Declare("mango", 0, 2);
    EXPECT_EQ(OrderedNames(&table), (std::vector<std::string>{"mango@2"}));
}

using References = std::vector<std::pair<int, int>>;

References OrderedReferences(const CSymbol* pSymbol) {
    References list;
    for (const CSymbolReference* p = pSymbol->GetReferences(); p; p = p->pNext)
        list.emplace_back(p->nFileIndex, p->nLine);
    return list;
}

TEST_F(SymbolOrderTest, ReferencesOutOfOrderAndRepeated) {
    const struct {
        const char* pszWhat;
        int nDeclarationFile;
        References added; // {file, line}; {0, -1} is 'no position'
        References expected;
    } kCases[] = {
        {"source order, repeated on one line",
         0,
         {{0, 3}, {0, 3}, {0, 5}, {0, 5}, {0, 5}, {0, 9}},
         {{0, 3}, {0, 5}, {0, 9}}},
        {"backwards", 0, {{0, 9}, {0, 7}, {0, 7}, {0, 2}, {0, 9}}, {{0, 2}, {0, 7}, {0, 9}}},
        {"into the middle",
         0,
         {{0, 1}, {0, 10}, {0, 5}, {0, 3}, {0, 7}, {0, 5}},
         {{0, 1}, {0, 3}, {0, 5}, {0, 7}, {0, 10}}},
        {"no position", 0, {{0, -1}, {0, 4}, {0, -1}}, {{0, 4}}},
        {"own file first",
         2,
         {{0, 7}, {2, 30}, {1, 4}, {2, 3}, {0, 2}, {2, 30}, {1, 4}},
         {{2, 3}, {2, 30}, {0, 2}, {0, 7}, {1, 4}}},
        {"other files after a long own run",
         0,
         {{0, 1}, {0, 2}, {3, 1}, {0, 3}, {1, 8}, {3, 1}, {0, 2}, {1, 2}, {0, 4}},
         {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 8}, {3, 1}}},
        {"every use recorded again in source order, as code generation does",
         0,
         {{0, 1},
          {0, 5},
          {0, 9},
          {2, 1},
          {2, 8},
          {0, 1},
          {0, 2},
          {0, 5},
          {0, 7},
          {0, 9},
          {0, 3},
          {2, 1},
          {2, 4},
          {2, 8},
          {1, 6},
          {2, 2}},
         {{0, 1}, {0, 2}, {0, 3}, {0, 5}, {0, 7}, {0, 9}, {1, 6}, {2, 1}, {2, 2}, {2, 4}, {2, 8}}},
        {"only other files", 0, {{2, 5}, {1, 9}, {2, 5}, {1, 1}, {2, 6}}, {{1, 1}, {1, 9}, {2, 5}, {2, 6}}},
        {"own file after other files",
         1,
         {{0, 5}, {1, 7}, {1, 2}, {0, 1}, {1, 7}},
         {{1, 2}, {1, 7}, {0, 1}, {0, 5}}},
    };
    for (const auto& c : kCases) {
        CSymbol* pSymbol = Declare("x", c.nDeclarationFile, 0);
        for (const auto& [nFile, nLine] : c.added)
            pSymbol->AddReference(CSourcePosition(nFile, nLine));
        EXPECT_EQ(OrderedReferences(pSymbol), c.expected) << c.pszWhat;
        EXPECT_EQ(pSymbol->GetReferenceCount(), int(c.expected.size())) << c.pszWhat;
        pSymbol->ClearReferences();
        EXPECT_EQ(pSymbol->GetReferences(), nullptr);
        pSymbol->AddReference(CSourcePosition(c.nDeclarationFile, 4));
        EXPECT_EQ(OrderedReferences(pSymbol), (References{{c.nDeclarationFile, 4}})) << c.pszWhat;
        delete pSymbol;
    }
}

// A body that replaces a prototype of another file takes the prototype's declaration position:
// the references recorded so far stay where they are, and a new one goes before the first listed
// position that does not come before it in the new order.
TEST_F(SymbolOrderTest, ReferencesAfterTheDeclarationMovesToAnotherFile) {
    CSymbol* pSymbol = Declare("f", 1, 5);
    for (CSourcePosition pos : {CSourcePosition(1, 5), CSourcePosition(0, 3), CSourcePosition(0, 9)})
        pSymbol->AddReference(pos);
    pSymbol->posDeclared = CSourcePosition(0, 2);
    for (CSourcePosition pos : {CSourcePosition(0, 4), CSourcePosition(0, 9), CSourcePosition(2, 1),
                                CSourcePosition(1, 5), CSourcePosition(0, 3)})
        pSymbol->AddReference(pos);
    EXPECT_EQ(OrderedReferences(pSymbol), (References{{0, 4}, {1, 5}, {0, 3}, {0, 9}, {2, 1}}));
    // Moved there and back with nothing new recorded in between, the list is in its order again.
    pSymbol->posDeclared = CSourcePosition(1, 5);
    pSymbol->ClearReferences();
    for (CSourcePosition pos : {CSourcePosition(0, 3), CSourcePosition(1, 5)})
        pSymbol->AddReference(pos);
    pSymbol->posDeclared = CSourcePosition(0, 2);
    pSymbol->AddReference(CSourcePosition(0, 3)); // already listed
    pSymbol->posDeclared = CSourcePosition(1, 5);
    pSymbol->AddReference(CSourcePosition(1, 6));
    pSymbol->AddReference(CSourcePosition(0, 2));
    EXPECT_EQ(OrderedReferences(pSymbol), (References{{1, 5}, {1, 6}, {0, 2}, {0, 3}}));
}

// Long mixed sequences against the rule itself: no position and listed positions are ignored, a
// new one goes before the first listed position that does not come before it.
TEST_F(SymbolOrderTest, ReferencesFollowTheRuleInLongSequences) {
    uint32_t nSeed = 777;
    auto next = [&nSeed](uint32_t n) {
        nSeed = nSeed * 1103515245u + 12345u;
        return (nSeed >> 16) % n;
    };
    for (int nRun = 0; nRun < 20; ++nRun) {
        CSymbol* pSymbol = Declare("r", int(next(3)), 0);
        References model;
        for (int nStep = 0; nStep < 300; ++nStep) {
            if (next(60) == 0)
                pSymbol->posDeclared.nFileIndex = int(next(3));
            // Mostly forward through one file, as a parser meets them, with jumps back.
            const int nFile = next(4) == 0 ? int(next(3)) : pSymbol->posDeclared.nFileIndex;
            const int nLine = next(5) == 0 ? int(next(80)) : nStep / 4;
            pSymbol->AddReference(CSourcePosition(nFile, nLine));
            const int nOwn = pSymbol->posDeclared.nFileIndex;
            auto before = [nOwn](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                if ((a.first != nOwn) != (b.first != nOwn))
                    return a.first == nOwn;
                return a < b;
            };
            const std::pair<int, int> added(nFile, nLine);
            if (std::find(model.begin(), model.end(), added) == model.end()) {
                auto it = model.begin();
                while (it != model.end() && before(*it, added))
                    ++it;
                model.insert(it, added);
            }
            ASSERT_EQ(OrderedReferences(pSymbol), model) << "run " << nRun << " step " << nStep;
        }
        delete pSymbol;
    }
}

// The table's listing writes every symbol's line, in alphabetical order, the way one symbol's
// line is formatted.
TEST_F(SymbolOrderTest, TableListingWritesEverySymbolsLine) {
    CGlobalSymbolTable table;
    CCurrentTableSwitch current(&table);
    int32_t nScopeId = 0;
    PushScope(&table, nScopeId); // program level
    Declare("speed", 0, 2)->AddReference(CSourcePosition(0, 4));
    Declare("Alpha", 0, 3);
    CVeltraDoc listing;
    WriteSymbolListing(&table, &listing);
    ASSERT_EQ(listing.GetLineCount(), 2);
    EXPECT_EQ(listing.GetLineString(0), FormatSymbolListingLine(FindSymbolByName(&table, "Alpha")));
    EXPECT_EQ(listing.GetLineString(1), FormatSymbolListingLine(FindSymbolByName(&table, "speed")));
}

// An intrinsic variable that goes away leaves the operand name map; a new table starts it empty.
TEST_F(SymbolOrderTest, OperandNameMapForgetsDeletedSymbols) {
    CStructMemberSymbol* pVariable = Declare("SensorValue", 0, 1);
    pVariable->bConstructorFlag = 1;
    pVariable->opValue.SetSourceType(9);
    pVariable->opValue.SetValue(3);
    RegisterOperandName(pVariable);
    ASSERT_EQ(GetOperandName(9, 3), pVariable);
    pVariable->opValue.SetValue(4); // the entry is found by the symbol, not by its operand now
    delete pVariable;
    EXPECT_EQ(GetOperandName(9, 3), nullptr);

    CStructMemberSymbol* pKept = Declare("SensorType", 0, 1);
    pKept->bConstructorFlag = 1;
    pKept->opValue.SetSourceType(9);
    pKept->opValue.SetValue(5);
    RegisterOperandName(pKept);
    ASSERT_EQ(GetOperandName(9, 5), pKept);
    { CMacroSymbolTable another; }
    EXPECT_EQ(GetOperandName(9, 5), nullptr);
}

} // namespace
