// The search engine over real documents: case, whole words, direction, wrapping and range ends,
// and the Find Next / Find Previous commands that repeat the last dialog search.
#include "editor/search_engine.h"
#include "editor_test_support.h"

#include <optional>

namespace {

// Runs one table of searches against freshly built documents, then checks the line search
// functions and the repeat commands on top of them. A row's range decides whether it goes through
// FindInDocument or FindText, and both report a position as column and line. The repeat commands
// take text and flags from global variables left by the last search, and move the selection of an
// edit target. Each step therefore depends on the selection the previous one left, so their order
// matters.
constexpr TextPosition kNoRange{-1, -1};

// A row without an expected position must fail. The two range ends come last with defaults, so
// rows that search the whole document can leave them out.
struct SearchRow {
    const char* pszName;
    std::vector<std::string> lines;
    std::string strText;
    TextPosition start;
    int32_t nFlags;
    bool bWrap;
    std::optional<TextPosition> expected;
    TextPosition rangeStart = kNoRange; // kNoRange: the whole document
    TextPosition rangeEnd = kNoRange;
};

// Turns both sides into text, so a mismatch prints readable positions, and a missing result
// compares like any other value.
std::string Describe(const std::optional<TextPosition>& pos) {
    return pos ? "{" + std::to_string(pos->nColumn) + ", " + std::to_string(pos->nLine) + "}" : "not found";
}

} // namespace

TEST(SearchEngine, FindsWhatTheTableSays) {
    const std::vector<std::string> words = {"int x1 = _x;", "x += 2; x;", "X"};
    // Forward searches include the start column; backward ones take only matches that begin before
    // it. The range end limits where a match begins, not where it finishes: in "ab ab ab" an end
    // of 3 rejects the match at 3, while an end of 4 accepts it although it covers column 4.
    // Wrapping returns to the range start, so a range from 2 finds the match at 3 and not the one
    // at 0.
    const SearchRow rows[] = {
        {"case-blind finds capitals", {"Motor speed"}, "motor", {0, 0}, 0, false, TextPosition{0, 0}},
        {"match case skips capitals",
         {"Motor motor"},
         "motor",
         {0, 0},
         findMatchCase,
         false,
         TextPosition{6, 0}},
        {"upper-case text finds lower case", {"abc"}, "ABC", {0, 0}, 0, false, TextPosition{0, 0}},
        {"whole word: not inside x1 nor after _",
         words,
         "x",
         {0, 0},
         findWholeWord,
         false,
         TextPosition{0, 1}},
        {"without whole word x1 matches", words, "x", {0, 0}, 0, false, TextPosition{4, 0}},
        {"operator text ignores whole word", words, "+=", {0, 0}, findWholeWord, false, TextPosition{2, 1}},
        {"whole word at the start continuing a word",
         {"abc bc"},
         "bc",
         {1, 0},
         findWholeWord,
         false,
         TextPosition{4, 0}},
        {"whole word at the line end", {"a.b"}, "b", {0, 0}, findWholeWord, false, TextPosition{2, 0}},
        {"forward from the start column", {"ab ab"}, "ab", {1, 0}, 0, false, TextPosition{3, 0}},
        {"forward continues on the next line", {"ab", "cab"}, "ab", {1, 0}, 0, false, TextPosition{1, 1}},
        {"after the last match: wraps", {"ab", "cd", "ef"}, "ab", {1, 1}, 0, true, TextPosition{0, 0}},
        {"after the last match: no wrap fails", {"ab", "cd", "ef"}, "ab", {1, 1}, 0, false, std::nullopt},
        {"empty text finds nothing", {"ab"}, "", {0, 0}, 0, true, std::nullopt},
        {"range end inside a line",
         {"ab ab ab"},
         "ab",
         {1, 0},
         0,
         false,
         std::nullopt,
         TextPosition{0, 0},
         TextPosition{3, 0}},
        {"range end just after a match start",
         {"ab ab ab"},
         "ab",
         {1, 0},
         0,
         false,
         TextPosition{3, 0},
         TextPosition{0, 0},
         TextPosition{4, 0}},
        {"empty range finds nothing",
         {"ab"},
         "ab",
         {0, 0},
         0,
         true,
         std::nullopt,
         TextPosition{1, 0},
         TextPosition{1, 0}},
        {"start before the range moves to it",
         {"ab ab"},
         "ab",
         {0, 0},
         0,
         false,
         TextPosition{3, 0},
         TextPosition{2, 0},
         TextPosition{5, 0}},
        {"wrap goes back to the range start",
         {"ab ab ab"},
         "ab",
         {7, 0},
         0,
         true,
         TextPosition{3, 0},
         TextPosition{2, 0},
         TextPosition{8, 0}},
        {"backward: before the start column", {"ab ab ab"}, "ab", {6, 0}, findUp, false, TextPosition{3, 0}},
        {"backward: at the last two columns", {"x ab"}, "ab", {4, 0}, findUp, false, TextPosition{2, 0}},
        {"backward: one column before the end", {"xab"}, "b", {3, 0}, findUp, false, TextPosition{2, 0}},
        {"backward: whole earlier line", {"abab", "x"}, "ab", {0, 1}, findUp, false, TextPosition{2, 0}},
        {"backward: not the match at the start", {"ab"}, "ab", {0, 0}, findUp, false, std::nullopt},
        {"backward wrap searches the last line",
         {"x", "y", "ab ab"},
         "ab",
         {0, 0},
         findUp,
         true,
         TextPosition{3, 2}},
        {"backward whole word",
         {"ab abc ab_ ab"},
         "ab",
         {13, 0},
         findUp | findWholeWord,
         false,
         TextPosition{11, 0}},
        {"start is clamped into the document", {"ab"}, "ab", {50, 50}, 0, true, TextPosition{0, 0}},
        {"an empty document", {}, "ab", {0, 0}, 0, true, std::nullopt},
        {"an empty document upwards", {}, "ab", {3, 3}, findUp, true, std::nullopt},
    };
    for (const SearchRow& row : rows) {
        CDocumentTextFile document;
        document.DeleteContents();
        for (const std::string& strLine : row.lines)
            document.AddLine(g_posNone, 0, strLine.c_str());
        SearchEngine engine(document);
        // An impossible position, so a search that reports success without setting its result is
        // noticed. The value is looked at only after success.
        TextPosition found{-7, -7};
        // The row's range start selects the call; a row that gives a range has to give both ends.
        bool bFound = row.rangeStart == kNoRange
                          ? engine.FindInDocument(row.strText, row.start, row.nFlags, row.bWrap, found)
                          : engine.FindText(row.strText, row.start, row.rangeStart, row.rangeEnd, row.nFlags,
                                            row.bWrap, found);
        std::optional<TextPosition> result;
        if (bFound)
            result = found;
        EXPECT_EQ(Describe(result), Describe(row.expected)) << row.pszName;
    }
}

TEST(SearchEngine, LineSearchRejectsCandidatesOneCharacterAtATime) {
    // "aa" inside "aaa_aa": candidates at 0 and 1 continue words; the one at 4 is whole.
    EXPECT_EQ(FindInLine("aaa aa", "aa", 0, true), 4);
    // The limit is exclusive and applies to the first character of a match: 6 rules out the match
    // at 6 and leaves the one at 3, while 7 admits it although its second character lies on column
    // 7.
    EXPECT_EQ(FindLastInLine("aa aa aa", "aa", 6, true), 3);
    EXPECT_EQ(FindLastInLine("aa aa aa", "aa", 7, true), 6);
    EXPECT_EQ(FormatCannotFindMessage("ab"), "Cannot find string\"ab\"");
}

class RepeatFindTest : public EditorFixture {};

TEST_F(RepeatFindTest, FindNextAndPreviousWalkTheMatches) {
    CFakeEditTarget view({"ab x ab", "ab"});
    EXPECT_FALSE(IsRepeatFindEnabled());
    EXPECT_EQ(GetRepeatFindMenuText(), "Repeat");
    // Without a stored search the command fails silently; the message box is kept for a text that
    // was searched and not found.
    EXPECT_FALSE(RepeatLastFind(view, false));
    EXPECT_TRUE(hook.Texts().empty());

    // These three variables stand in for a completed dialog search; the flags of 0 mean downward,
    // case-blind and not limited to whole words.
    g_bLastFindValid = true;
    g_nLastFindFlags = 0;
    g_strLastFindText = "ab";
    EXPECT_EQ(GetRepeatFindMenuText(), "Find Next");
    const TextPosition expectedNext[] = {{0, 0}, {5, 0}, {0, 1}, {0, 0}};
    for (const TextPosition& expected : expectedNext) {
        ASSERT_TRUE(RepeatLastFind(view, false));
        EXPECT_EQ(view.anchor, expected);
        // The selection runs from the match start to two columns further, the length of "ab".
        EXPECT_EQ(view.caret, (TextPosition{expected.nColumn + 2, expected.nLine}));
    }
    // Back from the match at the top: wraps to the end, then walks up match by match.
    const TextPosition expectedPrevious[] = {{0, 1}, {5, 0}, {0, 0}};
    for (const TextPosition& expected : expectedPrevious) {
        ASSERT_TRUE(RepeatLastFind(view, true));
        EXPECT_EQ(view.anchor, expected);
    }
    // The upward direction applies to the single call. If it were stored, a following Find Next
    // would also run upwards.
    EXPECT_EQ(g_nLastFindFlags, 0) << "Find Previous leaves the stored direction";

    g_strLastFindText = "zz";
    // Even with wrapping there is no "zz" in the text, so this failure, unlike the one before any
    // search was stored, shows exactly one message.
    EXPECT_FALSE(RepeatLastFind(view, false));
    EXPECT_EQ(hook.Texts(), std::vector<std::string>{"Cannot find string\"zz\""});
}
