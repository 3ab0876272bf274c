/*
 * Checks the undo history of a text document: which edits are recorded, how records form actions,
 * what Undo and Redo bring back and when old actions are dropped, as well as the conversion of
 * tabs and indentation. An action is a run of records, and its first one carries the start flag.
 * PrepareUndoRecord opens an action and BeginEndUndoGroup closes it; an insertion or deletion
 * outside such a pair is an action of its own. The text counts as unmodified only while the undo
 * position is the one remembered at the last save, so dropping records must also take care of that
 * position.
 */
#include "core/text_document.h"
#include "core/undo.h"
#include "text_test_support.h"

#include <gtest/gtest.h>

namespace {

class UndoTest : public TextModelTest {
  protected:
    // One keystroke as the editor types it: merging asked, one record, the action closed.
    void Type(const std::string& strText) {
        // True asks to join the action before this one. The document may still refuse, for example
        // after a line break or an automatic indent.
        document.PrepareUndoRecord(true);
        TextPosition end;
        document.InsertText(caret, end, strText, undoTyping);
        document.BeginEndUndoGroup();
        // The caret follows the text, so the next call goes on where this one ended. Undo and Redo
        // do not move it; a test that types after them sets it first.
        caret = end;
    }
    // A TextPosition is column first, then line. The range ends behind the last character of the
    // last line, and lines are joined with "\r\n", so a final line break shows up in the result.
    std::string Text() const {
        std::string strText;
        int nLast = document.GetLineCount() - 1;
        document.GetRangeText(TextPosition{0, 0}, TextPosition{document.GetLineLength(nLast), nLast},
                              strText);
        return strText;
    }
    // The result is true even when there is nothing to undo; CanUndo is the call that tells the
    // difference.
    void Undo() {
        TextPosition start, end;
        EXPECT_TRUE(document.Undo(start, end));
    }
    void Redo() {
        TextPosition pos;
        EXPECT_TRUE(document.Redo(pos));
    }

    CDocumentTextFile document;
    TextPosition caret;
};

// The line break still joins the typing before it but ends the merging, so "abc\r\n" is one action
// and "d" the next. The first Undo therefore removes only "d".
TEST_F(UndoTest, TypingMergesUntilALineBreak) {
    document.ResetContents();
    for (const char* psz : {"a", "b", "c", "\r\n", "d"})
        Type(psz);
    EXPECT_EQ("abc\r\nd", Text());
    EXPECT_EQ("Typing", document.GetUndoName());
    Undo();
    EXPECT_EQ("abc\r\n", Text());
    Undo();
    EXPECT_EQ("", Text());
    EXPECT_FALSE(document.CanUndo());
    EXPECT_EQ("Typing", document.GetRedoName());
    Redo();
    EXPECT_EQ("abc\r\n", Text());
    Redo();
    EXPECT_EQ("abc\r\nd", Text());
    EXPECT_FALSE(document.CanRedo());
}

TEST_F(UndoTest, UndoBackToTheSavedTextClearsTheModifiedFlag) {
    CTempFolder folder;
    document.ResetContents();
    Type("x");
    // The line break keeps "y" from joining the saved action. Without it, one Undo would go past
    // the saved text and never stop there.
    Type("\r\n");
    ASSERT_TRUE(document.SaveToFile(folder.File("a.c")));
    EXPECT_FALSE(document.IsModified());
    Type("y");
    EXPECT_TRUE(document.IsModified());
    Undo();
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ("x\r\n", Text());
    Redo();
    EXPECT_TRUE(document.IsModified());
    // The first Undo returns to the saved text and the second goes to the empty text before it,
    // which is modified again although nothing is left to undo.
    Undo();
    Undo();
    EXPECT_TRUE(document.IsModified()) << "before the saved text";
    EXPECT_EQ("", Text());
}

TEST_F(UndoTest, AfterSaveUndoAndNewTypingTheTextCountsAsModified) {
    CTempFolder folder;
    document.ResetContents();
    Type("a");
    Type("\r\n");
    Type("b");
    ASSERT_TRUE(document.SaveToFile(folder.File("a.c")));
    // The rest of the test depends on the save having marked the current end of the history.
    ASSERT_EQ(document.GetUndoPosition(), document.GetSavedPosition());
    Undo(); // removes b
    EXPECT_TRUE(document.IsModified());
    caret = TextPosition{0, 1};
    // The history is now as long as it was at the save, but it ends in "c" instead of "b".
    // Comparing positions alone would call the text unmodified, so the remembered position has to
    // be given up when the record is dropped.
    Type("c"); // the record that led to the saved text is gone
    EXPECT_EQ("a\r\nc", Text());
    EXPECT_TRUE(document.IsModified());
    Undo();
    EXPECT_TRUE(document.IsModified()) << "no undo position reaches the saved text any more";
    Redo();
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(document.SaveToFile(folder.File("a.c")));
    EXPECT_FALSE(document.IsModified());
}

TEST_F(UndoTest, UndoAtPositionZeroDoesNothing) {
    document.ResetContents();
    TextPosition end;
    // The raw insertion changes the text without a record, so the history stays empty and both
    // calls must leave the text alone.
    document.InsertTextRaw(TextPosition{0, 0}, end, "kept", 1, false, 15);
    Undo();
    EXPECT_EQ("kept", Text());
    Redo();
    EXPECT_EQ("kept", Text());
}

TEST_F(UndoTest, KindTenIsAppliedButNotRecorded) {
    document.ResetContents();
    TextPosition end;
    document.InsertText(TextPosition{0, 0}, end, "log line", undoNotRecorded);
    EXPECT_EQ("log line", Text());
    EXPECT_EQ(0, document.GetUndoRecordCount());
    EXPECT_EQ("", document.GetUndoName());
    // Columns 0 to 4 hold "log ", with the blank, so "line" remains.
    document.DeleteTextRange(undoNotRecorded, TextPosition{0, 0}, TextPosition{4, 0});
    EXPECT_EQ("line", Text());
    EXPECT_EQ(0, document.GetUndoRecordCount());
}

TEST_F(UndoTest, DeletionsComeBackWithTheirSelection) {
    SetDocumentLines(document, {"abc", "def"});
    document.DeleteTextRange(undoCut, TextPosition{1, 0}, TextPosition{2, 1});
    EXPECT_EQ("af", Text());
    EXPECT_EQ("Cut", document.GetUndoName());
    TextPosition start, end;
    // Undo returns the range of the text it brought back so that it can be selected again. Redo
    // returns one position, where the removed text began.
    document.Undo(start, end);
    EXPECT_EQ("abc\r\ndef", Text());
    EXPECT_EQ(TextPosition(1, 0), start);
    EXPECT_EQ(TextPosition(2, 1), end);
    TextPosition caretAfter;
    document.Redo(caretAfter);
    EXPECT_EQ("af", Text());
    EXPECT_EQ(TextPosition(1, 0), caretAfter);
}

TEST_F(UndoTest, AnActionOfSeveralChangesUndoesAtOnce) {
    SetDocumentLines(document, {"old"});
    // False opens a new action without joining the one before it. The deletion and the insertion
    // are two records, but only the first starts the action, so one Undo takes back both.
    document.PrepareUndoRecord(false);
    document.DeleteTextRange(undoReplace, TextPosition{0, 0}, TextPosition{3, 0});
    TextPosition end;
    document.InsertText(TextPosition{0, 0}, end, "new\r\ntext", undoReplace);
    EXPECT_EQ("", document.GetUndoName()) << "the open action's own start is skipped";
    document.BeginEndUndoGroup();
    EXPECT_EQ("Replace", document.GetUndoName());
    EXPECT_EQ(2, document.GetUndoRecordCount());
    Undo();
    EXPECT_EQ("old", Text());
    EXPECT_EQ(0, document.GetUndoPosition());
}

// Typing asks to merge, yet "x" after the indent starts a new action, and only "y" joins it. The
// records are indent, "x" and "y", with the start flag on the first two, so one Undo removes "xy"
// and leaves the blanks.
TEST_F(UndoTest, NothingJoinsAnAutomaticIndent) {
    document.ResetContents();
    document.PrepareUndoRecord(true);
    TextPosition end;
    document.InsertText(TextPosition{0, 0}, end, "  ", undoAutoIndent);
    document.BeginEndUndoGroup();
    caret = end;
    Type("x");
    Type("y");
    EXPECT_EQ(3, document.GetUndoRecordCount());
    EXPECT_TRUE(document.GetUndoRecord(1)->StartsAction());
    EXPECT_FALSE(document.GetUndoRecord(2)->StartsAction());
    EXPECT_EQ(undoTyping, document.GetLastUndoRecord()->nKind);
    Undo();
    EXPECT_EQ("  ", Text());
}

// The limit counts actions and not records. The first action has 3 records and 1022 more have one
// each, which gives 1023 actions and 1025 records. "c" brings it to 1024 actions and 1026 records.
// "d" would be the 1025th, so the oldest action goes with all 3 records and 1024 are left.
// Dropping only one record would leave half an action at the front.
TEST_F(UndoTest, AtTheCapTheOldestActionIsDroppedWhole) {
    document.ResetContents();
    // One action of three records, then single-record actions up to 1023 actions.
    document.PrepareUndoRecord(false);
    TextPosition end;
    for (int i = 0; i < 3; ++i)
        document.InsertText(TextPosition{0, 0}, end, "a", undoPaste);
    document.BeginEndUndoGroup();
    for (int i = 0; i < 1022; ++i)
        document.InsertText(TextPosition{0, 0}, end, "b", undoPaste);
    EXPECT_EQ(1023, document.GetUndoActionCount());
    EXPECT_EQ(1025, document.GetUndoRecordCount());
    document.InsertText(TextPosition{0, 0}, end, "c", undoDelete);
    EXPECT_EQ(1024, document.GetUndoActionCount()) << "1023 actions simply grow";
    EXPECT_EQ(0, document.GetSavedPosition());
    document.InsertText(TextPosition{0, 0}, end, "d", undoIndent);
    EXPECT_EQ(1024, document.GetUndoActionCount());
    EXPECT_EQ(1024, document.GetUndoRecordCount());
    EXPECT_EQ(1024, document.GetUndoPosition());
    EXPECT_EQ("b", document.GetUndoRecord(0)->strText);
    EXPECT_TRUE(document.GetUndoRecord(0)->StartsAction());
    EXPECT_EQ(-1, document.GetSavedPosition()) << "the empty text can no longer be reached";
    // The dropped records can no longer be taken back, so their "aaa" stays in the text after the
    // last Undo.
    while (document.CanUndo())
        Undo();
    EXPECT_EQ("aaa", Text());
    EXPECT_TRUE(document.IsModified());
}

// An action of more records than the old record cap (a Replace All of many matches, up to
// 140,000 of them) stays whole and undoable behind the actions that follow it, and so do the
// actions before it.
TEST_F(UndoTest, AnActionOfManyRecordsStaysUndoableBehindLaterActions) {
    document.ResetContents();
    Type("x"); // an earlier action
    // Holds the text before the first round and after each one, for the way back at the end.
    std::vector<std::string> texts = {Text()};
    for (int nRecords : {600, 5000, 140000}) {
        document.PrepareUndoRecord(false);
        for (int i = 0; i < nRecords; ++i) { // one line each: the text grows at its end
            TextPosition end;
            document.InsertText(caret, end, "r\r\n", undoReplace);
            caret = end;
        }
        document.BeginEndUndoGroup();
        EXPECT_EQ("Replace", document.GetUndoName()) << nRecords;
        const std::string strReplaced = Text();
        TextPosition end;
        // With no PrepareUndoRecord before it, this insertion cannot merge into the large action.
        // The 19 that follow do merge with it, so the 20 characters are one action.
        document.InsertText(caret, end, "k", undoTyping); // typing afterwards: an action of its own
        caret = end;
        for (int i = 0; i < 19; ++i)
            Type("k");
        EXPECT_EQ("Typing", document.GetUndoName()) << nRecords;
        Undo();
        EXPECT_EQ(strReplaced, Text()) << nRecords << ": one Undo takes back the typing";
        Undo();
        EXPECT_EQ(texts.back(), Text()) << nRecords << ": one Undo takes back the whole action";
        // Two calls bring back the large action and the typing, so the next round builds on the
        // full history.
        Redo();
        Redo();
        texts.push_back(Text());
        caret =
            TextPosition{document.GetLineLength(document.GetLineCount() - 1), document.GetLineCount() - 1};
    }
    // texts has four entries, so n runs through 2, 1 and 0. Each round takes back two actions, the
    // typing and the large one, and must arrive at the text before them. Testing before the
    // decrement ends the loop at 0, although the type has no negative values.
    for (size_t n = texts.size() - 1; n-- > 0;) {
        Undo();
        Undo();
        EXPECT_EQ(texts[n], Text()) << n;
    }
    Undo();
    EXPECT_EQ("", Text()) << "the action before the large ones is still there";
    EXPECT_FALSE(document.CanUndo());
}

// The memory the history takes is bounded: older actions go once the records hold more than the
// budget, but never the action just finished.
TEST_F(UndoTest, TheOldestActionsGoWhenTheHistoryHoldsTooMuchMemory) {
    std::string strLong; // 1 MiB a record, in lines of 1 KiB
    for (int i = 0; i < 1024; ++i)
        strLong += std::string(1022, 'L') + "\r\n";
    // Each record goes at the end of the text, which then only grows.
    auto Append = [&] {
        // Called alone, each insertion is an action of its own; between PrepareUndoRecord and
        // BeginEndUndoGroup they all belong to one.
        const int nLast = document.GetLineCount() - 1;
        TextPosition end;
        document.InsertText(TextPosition{document.GetLineLength(nLast), nLast}, end, strLong, undoPaste);
    };
    document.ResetContents();
    for (int i = 0; i < 100; ++i)
        Append();
    EXPECT_LT(document.GetUndoActionCount(), 100);
    // The test fixes only a range for the budget: more than 32 of these records of 1 MiB must
    // stay, but not all 100.
    EXPECT_GT(document.GetUndoActionCount(), 32);
    document.ResetContents();
    document.PrepareUndoRecord(false);
    for (int i = 0; i < 80; ++i)
        Append();
    document.BeginEndUndoGroup();
    TextPosition end;
    document.InsertText(TextPosition{0, 0}, end, "t", undoTyping);
    EXPECT_EQ(2, document.GetUndoActionCount()) << "the large action just finished stays";
    Undo();
    Undo();
    // An empty text still has one line, of length 0.
    EXPECT_EQ(1, document.GetLineCount());
    EXPECT_EQ(0, document.GetLineLength(0));
}

// Kind 0 has the name "Unknown", while kind 10, which is not recorded, and numbers outside the
// list give an empty name.
TEST_F(UndoTest, ActionNames) {
    const struct {
        int nKind;
        const char* pszName;
    } rows[] = {{0, "Unknown"},
                {1, "Paste"},
                {2, "Delete Selection"},
                {3, "Cut"},
                {4, "Typing"},
                {5, "Backspace"},
                {6, "Indent"},
                {7, "Drag And Drop"},
                {8, "Replace"},
                {9, "Delete"},
                {10, ""},
                {11, "Auto Indent"},
                {12, "Tabify"},
                {13, "Untabify"},
                {14, "Auto Format"},
                {15, "Configuration Edit"},
                {16, ""},
                {-1, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nKind);
        CUndoRecord record(undoFlagStartsAction, TextPosition{}, TextPosition{}, row.nKind, "");
        EXPECT_EQ(row.pszName, GetUndoActionName(&record));
    }
    // The function gets a string id and returns false for one it does not have. Typing is then
    // named by it, and Paste falls back to the built-in name.
    SetUndoStringModule([](int nId, std::string& strText) {
        if (nId != 8624)
            return false;
        strText = "Tippen";
        return true;
    });
    EXPECT_EQ("Tippen", GetUndoActionNameOfKind(undoTyping));
    EXPECT_EQ("Paste", GetUndoActionNameOfKind(undoPaste));
    // The fixture does not reset this function, so the test must, or later tests would see its
    // names.
    SetUndoStringModule(nullptr);
    EXPECT_EQ("Typing", GetUndoActionNameOfKind(undoTyping));
}

// A position behind the change keeps its distance from the end of it. Column 5 is 3 behind the
// insertion's start at column 2, so it moves to 1 + 3 = 4 on the next line. A deletion with the
// same range does the reverse.
TEST_F(UndoTest, RecordsShiftPositionsLikeTheHints) {
    CUndoRecord insertion(undoFlagInsertion, TextPosition{2, 1}, TextPosition{1, 2}, undoPaste, "x\r\ny");
    TextPosition p{5, 1};
    insertion.ShiftPosition(p);
    EXPECT_EQ(TextPosition(4, 2), p);
    CUndoRecord deletion(0, TextPosition{2, 1}, TextPosition{1, 2}, undoDelete, "x\r\ny");
    p = TextPosition{4, 2};
    deletion.ShiftPosition(p);
    EXPECT_EQ(TextPosition(5, 1), p);
}

// Blanks become a tab only where they reach a tab stop: at width 4, five blanks give one tab and
// one blank, while the two in "x  y" stay. Blanks at the end are cut by both kinds, but only
// untabify reports that alone as a change. Any other kind, such as undoIndent, gives an empty
// result.
TEST_F(UndoTest, TabifyAndUntabify) {
    const struct {
        int nWidth, nKind;
        const char *pszLine, *pszResult;
        bool bChanged;
        bool bEightBit = false; // a UTF-8 character takes one column, an 8-bit text's byte too
    } rows[] = {
        {4, undoTabify, "   x", "   x", false},
        {4, undoTabify, "        x", "\t\tx", true},
        {4, undoTabify, "     x", "\t x", true},
        {4, undoTabify, "x  y", "x  y", false},
        {4, undoTabify, "ab      y", "ab\t\ty", true},
        {4, undoTabify, "x   \t ", "x", false},
        {4, undoTabify, "\tx", "\tx", true},
        {2, undoUntabify, "\tx", "  x", true},
        {4, undoUntabify, "a\tb", "a   b", true},
        {2, undoUntabify, "x  ", "x", true},
        {2, undoUntabify, "x\t", "x", true},
        {2, undoUntabify, "plain", "plain", false},
        {2, undoIndent, "\tx", "", false},
        {4, undoUntabify, "\xC3\xA9\tb", "\xC3\xA9   b", true},
        {4, undoUntabify, "\xC3\xA9\tb", "\xC3\xA9  b", true, true},
        {4, undoTabify, "\xC3\xA9       y", "\xC3\xA9\t\ty", true},
        {4, undoTabify, "\xC3\xA9       y", "\xC3\xA9\t\t y", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.nKind << " '" << row.pszLine << "'");
        g_nTabWidth = row.nWidth;
        SetDocumentLines(document, {row.pszLine});
        // With the flag off, the two bytes "\xC3\xA9" take one column and the tab after them fills
        // 3; with it on they take two and the tab fills 2. It is set for each row so that it does
        // not carry over.
        document.bEightBit = row.bEightBit;
        // The starting text shows that the result is replaced even when nothing changed.
        std::string strText = "junk";
        EXPECT_EQ(row.bChanged, document.TabifyRange(0, row.nKind, strText));
        EXPECT_EQ(row.pszResult, strText);
        EXPECT_EQ(row.pszLine, document.GetLineString(0)) << "the line itself stays";
    }
}

// The level comes from the brace level in the start state, plus one for a continued statement
// unless the line begins with "else" or '{'. A '}' uses the line's own level, a label goes one
// back, and a directive goes to column 0. Blanks at the end are cut without being reported as a
// change. Indentation of the right width still counts as changed when it mixes tabs and blanks.
TEST_F(UndoTest, AutomaticIndentation) {
    const struct {
        const char* pszLine;
        LexerState start, own;
        bool bSpaces;
        const char* pszResult;
        bool bChanged;
    } rows[] = {
        {"x = 1;", {0, 1, 0, 0}, {0, 1, 0, 0}, false, "\tx = 1;", true},
        {"\tx = 1;  ", {0, 1, 0, 0}, {0, 1, 0, 0}, false, "\tx = 1;", false},
        {"x;", {0, 1, 1, 0}, {0, 1, 0, 0}, false, "\t\tx;", true},         // continuation: one more
        {"else y;", {0, 1, 1, 0}, {0, 1, 0, 0}, false, "\telse y;", true}, // "else" keeps the level
        {"{", {0, 1, 1, 0}, {0, 2, 0, 0}, false, "\t{", true},             // so does '{'
        {"}", {0, 2, 0, 0}, {0, 1, 0, 0}, false, "\t}", true},             // '}' takes its own level
        {"label:", {0, 2, 0, 0}, {0, 2, 0, 1}, false, "\tlabel:", true},   // a label goes one back
        {"#define X", {0, 3, 1, 0}, {0, 3, 0, 0}, false, "#define X", false},
        {"  #if", {0, 3, 1, 0}, {0, 3, 0, 0}, false, "#if", true},
        {"x;", {0, 0xFF, 0, 0}, {0, 0xFF, 0, 0}, false, "x;", false}, // a negative level is 0
        {"x;", {0, 1, 0, 0}, {0, 1, 0, 0}, true, "  x;", true},
        {"  x;", {0, 1, 0, 0}, {0, 1, 0, 0}, true, "  x;", false},
        {"\tx;", {0, 1, 0, 0}, {0, 1, 0, 0}, true, "  x;", true},   // same width, a tab among blanks
        {" \tx;", {0, 1, 0, 0}, {0, 1, 0, 0}, false, "\tx;", true}, // same width, a blank among tabs
        {"  \t ", {0, 1, 0, 0}, {0, 1, 0, 0}, false, "", true},
        {"", {0, 1, 0, 0}, {0, 1, 0, 0}, false, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszLine);
        theSettings.UseSpacesForTabs = row.bSpaces;
        SetDocumentLines(document, {row.pszLine});
        // Set by hand because '}' and labels are judged by the state stored in the line, while the
        // state passed to AutoIndentLine is the one before it.
        document.GetLine(0)->lexState = row.own;
        std::string strText = "junk";
        EXPECT_EQ(row.bChanged, document.AutoIndentLine(0, row.start, strText));
        EXPECT_EQ(row.pszResult, strText);
    }
}

} // namespace
