// The Find, Replace and Find in All Files dialogs' logic on real documents and a real profile
// store: histories, proposals, Find Next and Mark All, Replace and Replace All with their undo
// step, the stored options, and the Find In Files listing.
#include "core/info_output.h"
#include "editor/find_replace_model.h"
#include "editor_test_support.h"

namespace {

// Reads the numbered keys of one history from the profile store, stopping at the first empty one.
// It looks at twelve slots, two more than a history may hold, so an entry that was not trimmed
// would show up in the comparison. Entries behind a gap are not seen.
std::vector<std::string> StoredHistory(const char* pszPrefix) {
    std::vector<std::string> entries;
    for (int i = 0; i < 12; ++i) {
        std::string strValue = GetProfileString(kFindSection, pszPrefix + std::to_string(i), "");
        if (strValue.empty())
            break;
        entries.push_back(strValue);
    }
    return entries;
}

} // namespace

// Works on the combo model alone, without a dialog around it.
class HistoryComboTest : public EditorFixture {};

TEST_F(HistoryComboTest, KeepsTenNewestFirstAndCaseMatters) {
    struct Row {
        const char* pszName;
        std::vector<std::string> searches;
        std::vector<std::string> expected;
    };
    // With eleven searches "1" to "11", the oldest, "1", falls out and ten remain. "Ab" and "ab"
    // stay two entries, while a second "a" moves up instead of being stored twice.
    const Row rows[] = {
        {"newest first", {"a", "b", "c"}, {"c", "b", "a"}},
        {"a repeated search moves to the top", {"a", "b", "c", "a"}, {"a", "c", "b"}},
        {"letter case makes separate entries", {"Ab", "ab"}, {"ab", "Ab"}},
        {"an eleventh drops the oldest",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
         {"11", "10", "9", "8", "7", "6", "5", "4", "3", "2"}},
    };
    for (const Row& row : rows) {
        Restart();
        // The rows share one profile section. Without the deletion, the entries of the row before
        // would follow the new ones and break the exact comparison.
        TheProfileStore().DeleteSection(kFindSection);
        for (const std::string& strSearch : row.searches) {
            // A new combo for each search, loaded before it is saved, stands for a dialog opened
            // again. The earlier entries have to come back through the history, not from a model
            // that stayed alive.
            CHistoryComboModel combo("FindHistory");
            std::string strCurrent;
            combo.LoadHistory(strCurrent);
            combo.strEditText = strSearch;
            combo.OnKillFocus(); // the user clicks a button: the combo loses the focus first
            combo.SaveHistory();
        }
        EXPECT_EQ(StoredHistory("FindHistory"), row.expected) << row.pszName;
        CHistoryComboModel combo("FindHistory");
        std::string strCurrent;
        combo.LoadHistory(strCurrent);
        EXPECT_EQ(combo.GetEntries(), row.expected) << row.pszName;
        EXPECT_EQ(strCurrent, row.expected.front()) << "an empty proposal shows the newest entry";
        // The text is proposed without selecting a list entry, so -1 is expected even though the
        // newest entry is shown.
        EXPECT_EQ(combo.GetSelection(), -1);
    }
    // The store still holds the last row's history, "11" down to "2". A proposal that is not empty
    // wins over the newest entry, and the look-up gives the index in the list or -1.
    CHistoryComboModel combo("FindHistory");
    std::string strCurrent = "given";
    combo.LoadHistory(strCurrent);
    EXPECT_EQ(combo.strEditText, "given");
    EXPECT_EQ(combo.FindExactEntry("11"), 0);
    EXPECT_EQ(combo.FindExactEntry("12"), -1);
}

class FindDialogTest : public EditorFixture {};

// The cases run in order of fallback and build on each other: the profile values written first are
// still there when the later dialogs must ignore them.
TEST_F(FindDialogTest, ProposesSelectionLastSearchOrNewestHistory) {
    CFakeEditTarget view({"alpha beta", "gamma"});
    WriteProfileString(kFindSection, "FindHistory0", "stored");
    WriteProfileInt(kFindSection, "MatchCase", 1);

    // With no earlier search in this run, both the text and the options come from the profile.
    // Direction 1 is down and 0 is up.
    CFindModel fresh(&view);
    fresh.OnInitDialog();
    EXPECT_EQ(fresh.GetFindText(), "stored") << "new run, no selection: the newest history entry";
    EXPECT_EQ(fresh.bMatchCase, 1);
    EXPECT_EQ(fresh.nDirection, 1);
    EXPECT_TRUE(fresh.bFindNextEnabled);

    view.SetSelection({6, 0}, {10, 0});
    CFindModel selected(&view);
    selected.OnInitDialog();
    EXPECT_EQ(selected.GetFindText(), "beta");
    EXPECT_EQ(selected.searchPos, (TextPosition{10, 0}));

    view.SetSelection({6, 0}, {2, 1});
    g_bLastFindValid = true;
    g_nLastFindFlags = findWholeWord | findUp;
    g_strLastFindText = "last";
    CFindModel multiLine(&view);
    multiLine.OnInitDialog();
    EXPECT_EQ(multiLine.GetFindText(), "last") << "a selection over lines proposes nothing";
    EXPECT_EQ(multiLine.bMatchCase, 0);
    EXPECT_EQ(multiLine.bWholeWord, 1);
    EXPECT_EQ(multiLine.nDirection, 0);

    // Emptying the text switches Find Next off. A list selection switches it on again without a
    // look at the text, which is still empty here.
    multiLine.SetFindText("");
    multiLine.OnEditChange();
    EXPECT_FALSE(multiLine.bFindNextEnabled);
    multiLine.OnSelectionChange();
    EXPECT_TRUE(multiLine.bFindNextEnabled);
}

TEST_F(FindDialogTest, FindNextWalksDownOrUpAndSavesTheOptions) {
    CFakeEditTarget view({"ab ab", "x ab"});
    CFindModel dialog(&view);
    dialog.OnInitDialog();
    dialog.SetFindText("AB");
    // Three matches and then the first again: the search wraps at the end of the text. The upper
    // case "AB" finds "ab" because match case is off.
    const TextPosition down[] = {{0, 0}, {3, 0}, {2, 1}, {0, 0}};
    for (const TextPosition& expected : down) {
        dialog.DoFind();
        EXPECT_EQ(view.anchor, expected);
    }
    dialog.nDirection = 0;
    // Turning to Up starts at the caret after the current match, which is found once more.
    const TextPosition up[] = {{0, 0}, {2, 1}, {3, 0}};
    // The caret stands behind the match at {0, 0}, so going up meets that match first, then wraps
    // to the last one at {2, 1} and goes on to {3, 0}.
    for (const TextPosition& expected : up) {
        dialog.DoFind();
        EXPECT_EQ(view.anchor, expected);
    }
    EXPECT_TRUE(g_bLastFindValid);
    // Compared for equality, so this also shows that neither match case nor whole word was
    // recorded.
    EXPECT_EQ(g_nLastFindFlags, findUp);
    EXPECT_EQ(g_strLastFindText, "AB");
    EXPECT_EQ(GetProfileInt(kFindSection, "MatchCase", -1), 0);
    EXPECT_EQ(GetProfileString(kFindSection, "FindHistory0", ""), "AB");

    dialog.SetFindText("zz");
    dialog.DoFind();
    // One message in total: the two wraps above were made without telling the user.
    EXPECT_EQ(hook.Texts(), std::vector<std::string>{"Cannot find string\"zz\""});
}

// Marks belong to lines, not to matches, so a line with two hits appears once in the list.
TEST_F(FindDialogTest, MarkAllMarksEveryMatchingLineOnce) {
    struct Row {
        std::vector<std::string> lines;
        std::vector<int> marked;
    };
    const Row rows[] = {
        {{"ab", "ab ab", "ab"}, {0, 1, 2}},
        {{"x", "ab", "y", "ab"}, {1, 3}},
        {{"ab"}, {0}},
    };
    for (const Row& row : rows) {
        CFakeEditTarget view(row.lines);
        view.PlaceCaret({1, 1});
        CFindModel dialog(&view);
        dialog.OnInitDialog();
        dialog.SetFindText("ab");
        dialog.OnMarkAll();
        std::vector<int> marked;
        for (int n = 0; n < view.document.GetLineCount(); ++n)
            if (view.document.GetLineMarkers(n) & markerBookmark)
                marked.push_back(n);
        EXPECT_EQ(marked, row.marked);
        EXPECT_TRUE(view.bHasBookmarks);
    }
    // Without a match the bookmark flag must stay off and the user gets one message. The rows
    // before it, which had matches, added none.
    CFakeEditTarget view({"x"});
    CFindModel dialog(&view);
    dialog.SetFindText("ab");
    dialog.OnMarkAll();
    EXPECT_FALSE(view.bHasBookmarks);
    EXPECT_EQ(hook.Texts(), std::vector<std::string>{"Cannot find string\"ab\""});
}

class ReplaceDialogTest : public EditorFixture {};

// Covers the whole life of a Replace All: the edit, the stored values, the repeated search, the
// undo step and the proposals of the next run.
TEST_F(ReplaceDialogTest, ReplaceAllFromTheMiddleIsOneUndoStepAndIsRemembered) {
    const std::vector<std::string> original = {"ab 1", "2 ab", "ab ab", "x ab y", "ab", "end ab"};
    CFakeEditTarget view(original);
    // Column 1 lies between the "a" and the "b" of the match at {0, 2}. The pass down from the
    // caret misses that match, and the wrapped pass has to pick it up.
    view.PlaceCaret({1, 2}); // line 3, inside its first match
    {
        CReplaceModel dialog(&view);
        dialog.OnInitDialog();
        // Without a selection the choice is 1, the whole document, and the selection option is not
        // offered.
        EXPECT_EQ(dialog.nReplaceIn, 1);
        EXPECT_EQ(dialog.bSelectionAllowed, 0);
        dialog.SetFindText("ab");
        dialog.SetReplaceText("xyz");
        dialog.OnReplaceAll();
    }
    EXPECT_EQ(view.Lines(),
              (std::vector<std::string>{"xyz 1", "2 xyz", "xyz xyz", "x xyz y", "xyz", "end xyz"}));
    EXPECT_EQ(GetProfileString(kFindSection, "FindHistory0", ""), "ab");
    EXPECT_EQ(GetProfileString(kFindSection, "ReplaceHistory0", ""), "xyz");
    // The key holds the value of nReplaceIn as it is, so despite the key's name 1 means the whole
    // document and 0 the selection.
    EXPECT_EQ(GetProfileInt(kFindSection, "ReplaceInSelectionOnly", -1), 1);

    // F3 afterwards: nothing is left to find.
    EXPECT_FALSE(RepeatLastFind(view, false));
    EXPECT_EQ(hook.Texts(), std::vector<std::string>{"Cannot find string\"ab\""});

    TextPosition start, end;
    // The six replacements must form one step: the first Undo brings back the original lines, and
    // after it there is nothing more to undo.
    ASSERT_TRUE(view.document.CanUndo());
    view.document.Undo(start, end);
    EXPECT_EQ(view.Lines(), original) << "one Undo restores every line";
    EXPECT_FALSE(view.document.CanUndo());

    // From here on the proposals can come only from the profile store, since the new view has no
    // selection and the run starts afresh.
    Restart();
    CFakeEditTarget next({"anything"});
    CFindModel find(&next);
    find.OnInitDialog();
    EXPECT_EQ(find.GetFindText(), "ab") << "a new run proposes the newest history entry";
    CReplaceModel replace(&next);
    replace.OnInitDialog();
    EXPECT_EQ(replace.GetReplaceText(), "xyz");
    EXPECT_EQ(CReplaceModel::LoadStoredReplaceIn(), 1);
}

// Replace All runs from the caret to the end and then from the top to the caret. The rows probe
// where the two passes meet and whether replaced text is searched again.
TEST_F(ReplaceDialogTest, ReplaceAllStartingAtAMatchReplacesEachOnce) {
    struct Row {
        const char* pszName;
        std::vector<std::string> lines;
        // Column and line, from zero. It decides which matches belong to the first pass and which
        // to the wrapped one.
        TextPosition caret;
        std::string strFind;
        std::string strReplace;
        std::vector<std::string> expected;
    };
    // "x = aab;" with "ab" to "b" becomes "x = ab;". The new "ab" consists of the old "a" and the
    // inserted "b", so it is not a match. In the same way "bbbaa" without its "ba" gives "bba",
    // and the "ba" joined by the deletion stays.
    const Row rows[] = {
        {"caret in the middle",
         {"ab", "ab", "ab", "ab", "ab", "ab"},
         {0, 2},
         "ab",
         "xyz",
         {"xyz", "xyz", "xyz", "xyz", "xyz", "xyz"}},
        {"replacement holds the text", {"ab ab", "ab"}, {0, 1}, "ab", "abab", {"abab abab", "abab"}},
        {"shorter text on the stop line", {"ab ab ab"}, {3, 0}, "ab", "c", {"c c c"}},
        {"case-blind", {"AB ab Ab"}, {0, 0}, "ab", "-", {"- - -"}},
        {"an empty replacement deletes", {"ab x ab", "abab"}, {0, 1}, "ab", "", {" x ", ""}},
        {"the replacement makes new matches", {"a a"}, {0, 0}, "a", "aa", {"aa aa"}},
        {"a replacement never makes a match of its own", {"x = aab;"}, {0, 0}, "ab", "b", {"x = ab;"}},
        {"a deletion never joins a match", {"bbbaa"}, {0, 0}, "ba", "", {"bba"}},
        {"the wrapped pass stops at the caret", {"aab aab"}, {4, 0}, "ab", "b", {"ab ab"}},
        {"the wrapped pass leaves replaced text alone", {"ababc"}, {2, 0}, "abc", "c", {"abc"}},
        {"a line break in the replacement, from the top",
         {"b b", "b b", "b"},
         {0, 0},
         "b",
         "x\ny",
         {"x", "y x", "y", "x", "y x", "y", "x", "y"}},
        {"a line break in the replacement, from the caret",
         {"b b", "b b", "b"},
         {2, 1},
         "b",
         "x\ny",
         {"x", "y x", "y", "x", "y x", "y", "x", "y"}},
        {"a line break in the replacement, caret on the last line",
         {"b b", "b b", "b"},
         {0, 2},
         "b",
         "x\r\ny",
         {"x", "y x", "y", "x", "y x", "y", "x", "y"}},
    };
    // In "ababc" with the caret at column 2, the first pass turns "abc" into "c" and leaves "abc".
    // The wrapped pass must not take that one, since it reaches past the caret into replaced text.
    // With "x\ny", a line "b b" becomes "x", "y x", "y", so the stop position has to move down
    // with the lines added above it.
    for (const Row& row : rows) {
        CFakeEditTarget view(row.lines);
        view.PlaceCaret(row.caret);
        CReplaceModel dialog(&view);
        dialog.OnInitDialog();
        dialog.SetFindText(row.strFind);
        dialog.SetReplaceText(row.strReplace);
        dialog.OnReplaceAll();
        // The three rows with a line break expect the same lines from different carets, and "\r\n"
        // counts as one break just like "\n".
        EXPECT_EQ(view.Lines(), row.expected) << row.pszName;
        // After Replace All no match is current, so a following Replace has to search first.
        EXPECT_EQ(dialog.bFound, 0);
    }
}

// Guards against replacing a stale match, by both buttons.
TEST_F(ReplaceDialogTest, ASelectionThatNoLongerMatchesIsNotReplaced) {
    // The one-line selection was the match of an earlier find text.
    for (bool bAll : {true, false}) {
        CFakeEditTarget view({"motors speed"});
        view.SetSelection({0, 0}, {6, 0});
        CReplaceModel dialog(&view);
        dialog.OnInitDialog();
        // Opening the dialog took "motors" as the current match. The new find text must make that
        // void, otherwise the result would be "60 speed".
        dialog.SetFindText("speed");
        dialog.SetReplaceText("60");
        if (bAll)
            dialog.OnReplaceAll();
        else
            dialog.OnReplace();
        EXPECT_EQ(view.Lines(), (std::vector<std::string>{"motors 60"}))
            << (bAll ? "Replace All" : "Replace");
    }
}

// Replacing must stay inside the range taken from the selection when the dialog opened, and the
// range must follow the edits.
TEST_F(ReplaceDialogTest, ReplaceInsideAMultiLineSelectionKeepsItSelected) {
    CFakeEditTarget view({"ab ab", "ab ab", "ab ab"});
    view.SetSelection({3, 0}, {2, 2}); // from the second "ab" of line 1 to the first of line 3
    CReplaceModel dialog(&view);
    dialog.OnInitDialog();
    // A selection over several lines switches the choice to 0, the selection, where a selection
    // within one line is taken as a match instead.
    EXPECT_EQ(dialog.nReplaceIn, 0);
    EXPECT_EQ(dialog.bSelectionAllowed, 1);
    EXPECT_TRUE(view.bReplaceInSelection);
    EXPECT_EQ(dialog.rangeStart, (TextPosition{3, 0}));
    dialog.SetFindText("ab");
    dialog.SetReplaceText("xyz");
    dialog.OnReplaceAll();
    EXPECT_EQ(view.Lines(), (std::vector<std::string>{"ab xyz", "xyz xyz", "xyz ab"}));
    EXPECT_EQ(dialog.rangeStart, (TextPosition{3, 0}));
    // The range ended at column 2, right behind an "ab". Its replacement is one character longer,
    // so the end becomes column 3.
    EXPECT_EQ(dialog.rangeEnd, (TextPosition{3, 2})) << "the range end moved with the longer text";
    TextPosition start, end;
    // The view's own selection must agree with the dialog's range after the edit, not just the
    // numbers kept in the model.
    ASSERT_TRUE(view.GetSelection(start, end));
    EXPECT_EQ(start, (TextPosition{3, 0}));
    EXPECT_EQ(end, (TextPosition{3, 2}));
    EXPECT_EQ(GetProfileInt(kFindSection, "ReplaceInSelectionOnly", -1), 0);
    EXPECT_EQ(CReplaceModel::LoadStoredReplaceIn(), 0);
}

TEST_F(ReplaceDialogTest, ALineBreakInTheReplacementKeepsTheSelectionRange) {
    CFakeEditTarget view({"b b", "b b", "b"});
    view.SetSelection({0, 0}, {3, 1}); // the first two lines
    CReplaceModel dialog(&view);
    dialog.OnInitDialog();
    dialog.SetFindText("b");
    dialog.SetReplaceText("x\ny");
    dialog.OnReplaceAll();
    EXPECT_EQ(view.Lines(), (std::vector<std::string>{"x", "y x", "y", "x", "y x", "y", "b"}));
    EXPECT_EQ(dialog.rangeEnd, (TextPosition{1, 5})) << "the range end follows the text behind it";
}

// However many matches, Replace All is one action that one Undo takes back whole.
TEST_F(ReplaceDialogTest, OneUndoTakesBackALargeReplaceAll) {
    // The sizes grow so that an undo history which split or dropped part of a long action would
    // fail in one of them.
    for (int nLines : {600, 1000, 10000}) {
        std::vector<std::string> original;
        for (int i = 0; i < nLines; ++i)
            original.push_back("  motor[motorA] = " + std::to_string(i) + ";");
        CFakeEditTarget view(original);
        view.PlaceCaret({0, 0});
        CReplaceModel dialog(&view);
        dialog.OnInitDialog();
        dialog.SetFindText("motorA");
        dialog.SetReplaceText("motorB");
        dialog.OnReplaceAll();
        // The last line is checked before the undo. If the replacing had stopped early, restoring
        // the original would prove little.
        ASSERT_EQ(view.Lines()[size_t(nLines - 1)], "  motor[motorB] = " + std::to_string(nLines - 1) + ";");
        TextPosition start, end;
        ASSERT_TRUE(view.document.CanUndo()) << nLines;
        view.document.Undo(start, end);
        EXPECT_EQ(view.Lines(), original) << nLines << " lines: one Undo restores every line";
        EXPECT_FALSE(view.document.CanUndo()) << nLines;
        // Taking back the single step must also return the document to its unmodified state.
        EXPECT_FALSE(view.document.IsModified()) << nLines;
        TextPosition caret;
        view.document.Redo(caret);
        EXPECT_EQ(view.Lines()[0], "  motor[motorB] = 0;") << nLines << ": Redo replaces them all again";
    }
}

// One press replaces the current match and moves on to the next, so the state after each press
// decides what the following one does.
TEST_F(ReplaceDialogTest, ReplaceFindsFirstThenReplacesOneByOne) {
    CFakeEditTarget view({"ab", "x", "ab"});
    CReplaceModel dialog(&view);
    dialog.OnInitDialog();
    dialog.SetFindText("ab");
    dialog.SetReplaceText("Q");
    dialog.OnReplace(); // no match selected yet: finds and replaces the first at once
    EXPECT_EQ(view.Lines(), (std::vector<std::string>{"Q", "x", "ab"}));
    // The dialog already stands on the match at {0, 2}, which the second press replaces without
    // searching for it again.
    EXPECT_EQ(dialog.bFound, 1);
    EXPECT_EQ(dialog.currentPos, (TextPosition{0, 2})) << "the next match is current";
    EXPECT_EQ(view.anchor, (TextPosition{0, 2}));
    dialog.OnReplace();
    EXPECT_EQ(view.Lines(), (std::vector<std::string>{"Q", "x", "Q"}));
    // No further match is left. The replacement "Q" does not contain "ab", so a wrapped search
    // finds nothing either.
    EXPECT_EQ(dialog.bFound, 0);
    TextPosition start, end;
    view.document.Undo(start, end);
    EXPECT_EQ(view.Lines(), (std::vector<std::string>{"Q", "x", "ab"})) << "each Replace is its own step";

    dialog.SetFindText("none");
    dialog.OnReplace();
    // The single message belongs to "none". Running out of matches in the second Replace above was
    // silent.
    EXPECT_EQ(hook.Texts(), std::vector<std::string>{"Cannot find string\"none\""});
}

// Each command is called once while the view reports no document. None may touch the text, and the
// repeated search must report failure.
TEST_F(ReplaceDialogTest, ViewWithoutDocumentChangesNothing) {
    CFakeEditTarget view({"ab"});
    view.bHasDocument = false;
    CReplaceModel dialog(&view);
    dialog.OnInitDialog();
    dialog.SetFindText("ab");
    dialog.SetReplaceText("x");
    dialog.OnReplace();
    dialog.OnReplaceAll();
    dialog.DoFind();
    CFindModel find(&view);
    find.SetFindText("ab");
    find.DoFind();
    find.OnMarkAll();
    EXPECT_EQ(view.Lines(), std::vector<std::string>{"ab"});
    EXPECT_FALSE(RepeatLastFind(view, false));
}

// The selection fills both text boxes and counts as found, so Replace could act on it at once.
TEST_F(ReplaceDialogTest, OneLineSelectionIsTheCurrentMatch) {
    CFakeEditTarget view({"one two two"});
    view.SetSelection({4, 0}, {7, 0});
    CReplaceModel dialog(&view);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetFindText(), "two");
    EXPECT_EQ(dialog.GetReplaceText(), "two");
    EXPECT_EQ(dialog.bFound, 1);
    EXPECT_EQ(dialog.currentPos, (TextPosition{4, 0}));
    EXPECT_EQ(dialog.nReplaceIn, 1);
    // The search continues behind the current match: the result is the "two" at column 8, not the
    // selected one at column 4 again.
    dialog.DoFind();
    EXPECT_EQ(dialog.currentPos, (TextPosition{8, 0}));
    EXPECT_EQ(view.anchor, (TextPosition{8, 0}));
}

namespace {

// Stands in for the output pane and records what the search does to it. The results document is a
// member handed out by pointer, so the object must outlive the dialog that writes to it.
class CRecordingFindOutput : public IFindInFilesOutput {
  public:
    CDocumentWithText* GetFindInFilesDocument() override { return &results; }
    void ShowFindInFilesPane() override { ++nShown; }
    void SetCompileStatusPane(const std::string& strText) override { strStatus = strText; }

    CDocumentTextFile results;
    int nShown = 0;
    std::string strStatus;
};

// Builds a source document from its lines. The contents are cleared first, so that entry n of the
// list is line n, which the position checks rely on.
std::unique_ptr<CDocumentTextFile> MakeDocument(const std::vector<std::string>& lines) {
    auto pDocument = std::make_unique<CDocumentTextFile>();
    pDocument->DeleteContents();
    for (const std::string& strLine : lines)
        pDocument->AddLine(g_posNone, 0, strLine.c_str());
    return pDocument;
}

} // namespace

class FindInFilesTest : public EditorFixture {};

// The hits are counted by line: a line that contains the text twice is listed once and adds one to
// the total.
TEST_F(FindInFilesTest, ListsEachHitLineUnderItsFile) {
    auto pMain = MakeDocument({"task main()", "{", "  ab(); ab();", "}"});
    auto pInclude = MakeDocument({"// nothing"});
    auto pOther = MakeDocument({"void AB()", "x", "int ab_c;"});
    // Each source has the file index that comes back in the result positions, its path and a plain
    // pointer. The documents above keep ownership and must live as long as the list is used.
    std::vector<FindInFilesSource> sources = {
        {0, "/p/main.c", pMain.get()}, {1, "/p/inc.h", pInclude.get()}, {2, "/p/other.h", pOther.get()}};

    struct Row {
        const char* pszName;
        std::string strText;
        int bMatchCase;
        int bWholeWord;
        std::vector<std::string> lines;
        std::string strStatus;
    };
    const Row rows[] = {
        {"3 hits in 2 files",
         "ab",
         0,
         0,
         {"File: /p/main.c", "  ab(); ab();", "File: /p/other.h", "void AB()", "int ab_c;"},
         "3 occurences found"},
        {"match case", "AB", 1, 0, {"File: /p/other.h", "void AB()"}, "1 occurences found"},
        {"whole word",
         "ab",
         0,
         1,
         {"File: /p/main.c", "  ab(); ab();", "File: /p/other.h", "void AB()"},
         "2 occurences found"},
        {"punctuation ignores whole word",
         "();",
         0,
         1,
         {"File: /p/main.c", "  ab(); ab();"},
         "1 occurences found"},
        {"nothing found", "zz", 0, 0, {}, "No items found"},
    };
    for (const Row& row : rows) {
        CRecordingFindOutput output;
        // An old line is put in first to show that a search empties the list, also when it finds
        // nothing.
        AppendTextToDocument(&output.results, 0, "old result", 0);
        CFindInFilesModel dialog(nullptr, sources, &output);
        dialog.OnInitDialog();
        dialog.SetFindText(row.strText);
        dialog.bMatchCase = row.bMatchCase;
        dialog.bWholeWord = row.bWholeWord;
        dialog.DoFind();
        std::vector<std::string> lines;
        for (int n = 0; n < output.results.GetLineCount(); ++n)
            lines.push_back(output.results.GetLineString(n));
        EXPECT_EQ(lines, row.lines) << row.pszName;
        EXPECT_EQ(output.strStatus, row.strStatus) << row.pszName;
        // The pane is brought up once per search, even for "No items found".
        EXPECT_EQ(output.nShown, 1);
        EXPECT_TRUE(dialog.bEndDialog);
        // The listing is output, so filling it must not leave the document marked as changed.
        EXPECT_FALSE(output.results.IsModified());
    }

    // The lines lead back to the source: file index and line of the hit.
    CRecordingFindOutput output;
    CFindInFilesModel dialog(nullptr, sources, &output);
    dialog.SetFindText("ab");
    dialog.DoFind();
    // Stops the test here if lines are lacking, because the checks below use the line pointers
    // directly.
    ASSERT_EQ(output.results.GetLineCount(), 5);
    EXPECT_EQ(output.results.GetLine(0)->pos, (CSourcePosition{0, 2}));
    EXPECT_EQ(output.results.GetLine(1)->pos, (CSourcePosition{0, 2}));
    EXPECT_EQ(output.results.GetLine(4)->pos, (CSourcePosition{2, 2}));
    // Besides the position, a hit keeps the serial number of its source line.
    EXPECT_EQ(output.results.GetLine(4)->nLineRefId, pOther->GetLine(2)->nSerial);
    EXPECT_EQ(g_strLastFindText, "ab");
}

// Non-ASCII text is found in 8-bit documents as in UTF-8 ones, and listed as the text it is.
TEST_F(FindInFilesTest, FindsNonAsciiTextInEightBitAndUtf8Documents) {
    // Byte E9 is the accented letter in Latin-1. The second line, with a plain "e", must not be
    // found. A hex escape takes in the hex digits that follow it, so a letter from a to f must not
    // be put right behind one.
    auto pLatin = MakeDocument({"int caf\xE9;", "int cafe;"});
    // Tells the search to read the bytes as 8-bit characters. A lone E9 is not valid UTF-8.
    pLatin->bEightBit = true;
    auto pUtf8 = MakeDocument({"int caf\xC3\xA9 = 1;"});
    std::vector<FindInFilesSource> sources = {{0, "/p/latin.c", pLatin.get()}, {1, "/p/utf8.c", pUtf8.get()}};
    CRecordingFindOutput output;
    CFindInFilesModel dialog(nullptr, sources, &output);
    // The find text is UTF-8, so for the first document the two sides have to be brought to one
    // encoding before comparing.
    dialog.SetFindText("caf\xC3\xA9");
    dialog.DoFind();
    std::vector<std::string> lines;
    for (int n = 0; n < output.results.GetLineCount(); ++n)
        lines.push_back(output.results.GetLineString(n));
    // Both hits are listed in UTF-8: the E9 of the first file appears as C3 A9.
    EXPECT_EQ(lines, (std::vector<std::string>{"File: /p/latin.c", "int caf\xC3\xA9;", "File: /p/utf8.c",
                                               "int caf\xC3\xA9 = 1;"}));
    EXPECT_EQ(output.strStatus, "2 occurences found");
}

TEST_F(FindInFilesTest, EmptyTextOnlyClosesAndNoCompileFindsNothing) {
    CRecordingFindOutput output;
    // Empty text closes the dialog and leaves the pane alone, yet the last search still counts as
    // valid afterwards.
    CFindInFilesModel empty(nullptr, {}, &output);
    empty.SetFindText("");
    empty.DoFind();
    EXPECT_TRUE(empty.bEndDialog);
    EXPECT_EQ(output.nShown, 0);
    EXPECT_TRUE(g_bLastFindValid);

    // Nothing has been compiled in this test, so the search has no files to go through and ends
    // with the ordinary status for no hits.
    CFindInFilesModel noCompile(nullptr, GetCompiledSourceFiles(), &output);
    noCompile.SetFindText("ab");
    noCompile.DoFind();
    EXPECT_EQ(output.strStatus, "No items found");
}
