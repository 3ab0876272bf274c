// The text view's layout, hit tests, markers, scrolling, selection, mouse and bookmarks, on a
// real text document with the colour scanner.
#include "editor_fixture.h"

namespace {

using TextViewModelTest = EditorTest;

TEST_F(TextViewModelTest, ClampKeepsPositionsInsideTheDocument) {
    SetLines({"abc", "", "hello"});
    struct Row {
        TextPosition in, expected;
    } rows[] = {
        {{0, 0}, {0, 0}},   {{5, 0}, {3, 0}},  {{-1, 1}, {0, 1}}, {{2, 9}, {2, 2}},
        {{-3, -2}, {0, 0}}, {{10, 2}, {5, 2}}, {{4, 1}, {0, 1}},  {{-1, 0}, {0, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, engine.ClampPosition(row.in)) << row.in;
}

// Columns are screen cells, indices are characters, and the stops here are two cells apart. In the
// third line ab fills cells 0 and 1, the tab runs from 2 to the stop at 4, and so c has index 3
// but column 4.
TEST_F(TextViewModelTest, DisplayColumnsAdvanceTabsToTheNextStop) {
    SetLines({"a\tb", "\t\tx", "ab\tc", "abc\td"});
    struct Row {
        int nLine, nIndex, nColumn;
    } rows[] = {
        {0, 1, 1}, {0, 2, 2}, {0, 3, 3}, // a tab at column 1 takes one cell
        {1, 1, 2}, {1, 2, 4}, {1, 3, 5}, // at column 0 it takes two
        {2, 3, 4}, {3, 4, 4}, {3, 5, 5},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.nColumn, engine.CharToColumn(row.nLine, row.nIndex)) << row.nLine << ":" << row.nIndex;
    // The tab size is never taken below 1 where it divides.
    g_nTabWidth = 0;
    EXPECT_EQ(2, engine.CharToColumn(1, 2));
}

TEST_F(TextViewModelTest, ClicksPlaceTheCaretByTheNearerCellEdge) {
    SetLines({"abcdef", "x\ty", "", "last"});
    struct Row {
        int x, y;
        TextPosition expected;
    } rows[] = {
        {ColumnX(2) + 2, RowY(0), {2, 0}}, // left half of 'c': before it
        {ColumnX(2) + 5, RowY(0), {3, 0}}, // right half: after it
        {ColumnX(30), RowY(0), {6, 0}},    // beyond the end: the line's end
        {ColumnX(0), RowY(0), {0, 0}},     {ColumnX(1) + 1, RowY(1), {1, 1}}, // the tab's first cell
        {ColumnX(2) + 5, RowY(1), {3, 1}}, {ColumnX(3), RowY(2), {0, 2}},
        {ColumnX(1), RowY(12), {1, 3}}, // below the last line: the last line
    };
    for (const Row& row : rows) {
        engine.OnLButtonDown(row.x, row.y, false, false);
        engine.OnLButtonUp(row.x, row.y);
        EXPECT_EQ(row.expected, engine.GetCaret()) << "x " << row.x << " y " << row.y;
    }
    int x = 0, y = 0;
    engine.PositionToPoint(TextPosition{2, 1}, x, y);
    EXPECT_EQ(ColumnX(2), x); // "x" and the tab up to column 2
    EXPECT_EQ(kLineHeight, y);
    EXPECT_EQ((TextPosition{0, 4}), engine.PointToPosition(ColumnX(0), RowY(4), true));
}

// The modified flag changing (the first key after a save) changes no text: the view repaints
// nothing for it and keeps every line's scanned state, so that key costs what any key costs.
TEST_F(TextViewModelTest, TheModifiedFlagChangingRepaintsNothing) {
    std::vector<std::string> lines(200, "  motor[motorA] = 1; // a");
    SetLines(lines);
    LexerState state;
    engine.GetLexerStateBefore(199, state);
    const int nScanned = document.GetFirstUnscannedLine();
    host.invalidated.clear();
    document.UpdateAllViews(hintModifiedChanged, -1, nullptr);
    EXPECT_TRUE(host.invalidated.empty());
    EXPECT_EQ(nScanned, document.GetFirstUnscannedLine());
}

// One icon answers for the whole set of bits. Some sets have an icon of their own: a breakpoint
// with a bookmark is 8, and with an error as well 22. Among message marks error comes before
// warning, and warning before info.
TEST_F(TextViewModelTest, MarkerBitsChooseOneIcon) {
    struct Row {
        uint32_t nBits;
        int nIcon;
    } rows[] = {
        {0, -1},
        {markerBookmark, 5},
        {BreakpointSlotMarker(3), 2},
        {BreakpointSlotMarker(0) | markerBookmark, 8},
        {BreakpointSlotMarker(0) | markerBookmark | markerMessageError, 22},
        {markerMessageError | markerMessageWarning, 13},
        {markerMessageWarning | markerMessageInfo, 12},
        {markerMessageInfo, 11},
        {0x80000000u | BreakpointSlotMarker(2), 3},
        {0x40000000u, 1},
        {markerExecuting, -1}, // the current line has a colour, no icon
        {0x40000u | BreakpointSlotMarker(1), 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.nIcon, GetMarkerIconIndex(row.nBits)) << std::hex << row.nBits;
}

// With 100 lines and 20 rows the last top line is 100 + 3 - 20 = 83. The Bottom command stops
// earlier, at 81, which leaves one empty row, so the two limits are separate. Requests outside the
// range are clamped, not refused.
TEST_F(TextViewModelTest, ScrollingStopsThreeRowsPastTheLastLine) {
    std::vector<std::string> lines(100, "text");
    SetLines(lines);
    ASSERT_EQ(20, engine.GetVisibleLineCount());
    engine.ScrollToLine(1000, true, true);
    EXPECT_EQ(83, engine.GetTopLine());
    engine.ScrollToLine(-5, true, true);
    EXPECT_EQ(0, engine.GetTopLine());
    for (int i = 0; i < 100; ++i)
        engine.OnMouseWheel(true);
    EXPECT_EQ(83, engine.GetTopLine());
    for (int i = 0; i < 100; ++i)
        engine.OnMouseWheel(false);
    EXPECT_EQ(0, engine.GetTopLine());
    engine.OnVScroll(TextViewModel::Bottom, 0);
    EXPECT_EQ(81, engine.GetTopLine());
}

// Upwards the 30 lines are covered in five steps of 6, and the host is told of each new top; the
// 10 lines down come as one jump.
TEST_F(TextViewModelTest, SmoothScrollingStepsUpAndJumpsShortWaysDown) {
    std::vector<std::string> lines(100, "text");
    SetLines(lines);
    engine.ScrollToLine(30, true, true);
    engine.SetSmoothScroll(true);
    host.tops.clear();
    engine.ScrollToLine(0, false, true);
    EXPECT_EQ((std::vector<int>{24, 18, 12, 6, 0}), host.tops);
    host.tops.clear();
    engine.ScrollToLine(10, false, true);
    EXPECT_EQ((std::vector<int>{10}), host.tops);
    // An immediate scroll never steps.
    host.tops.clear();
    engine.ScrollToLine(40, true, true);
    EXPECT_EQ((std::vector<int>{40}), host.tops);
    EXPECT_EQ((std::pair<int, int>{0, -30 * kLineHeight}), host.scrolls.back());
}

TEST_F(TextViewModelTest, EnsureLineVisibleCentresOrStepsOneLine) {
    std::vector<std::string> lines(100, "text");
    SetLines(lines);
    engine.EnsureLineVisible(TextPosition{0, 50}, false);
    EXPECT_EQ(41, engine.GetTopLine()); // 50 - 20 / 2 + 1
    engine.EnsureLineVisible(TextPosition{0, 61}, true);
    EXPECT_EQ(42, engine.GetTopLine()); // exactly one below: one line
    engine.EnsureLineVisible(TextPosition{0, 41}, true);
    EXPECT_EQ(41, engine.GetTopLine());
}

TEST_F(TextViewModelTest, StatusPanesShowTheCaretAndTheFileState) {
    SetLines({"a", "b", "c", "d", "hello"});
    engine.GoToPosition(TextPosition{2, 4});
    EXPECT_EQ("Ln 5, Col 3", engine.GetLineColumnPaneText());
    EXPECT_EQ("R/W", engine.GetReadOnlyPaneText());
    document.bReadOnly = true;
    EXPECT_EQ("R/O", engine.GetReadOnlyPaneText());
    TextViewModel empty;
    EXPECT_EQ("", empty.GetReadOnlyPaneText());
    EXPECT_EQ("Ln 1, Col 1", empty.GetLineColumnPaneText());
}

// Home goes to the first character that is no blank, and from there to column 0. The int starts at
// 4, so presses from column 8 give 4, 0, 4. A line of blanks only has no such character and goes
// to 0 at once.
TEST_F(TextViewModelTest, HomeTogglesBetweenIndentAndColumnZero) {
    SetLines({"    int x;", "abc", "   "});
    struct Row {
        TextPosition start;
        int nPresses;
        int nColumn;
    } rows[] = {
        {{8, 0}, 1, 4}, {{8, 0}, 2, 0}, {{8, 0}, 3, 4}, {{4, 0}, 1, 0}, {{2, 1}, 1, 0}, {{2, 2}, 1, 0},
    };
    for (const Row& row : rows) {
        engine.GoToPosition(row.start);
        for (int i = 0; i < row.nPresses; ++i)
            engine.OnCommand(ID_CARET_HOME);
        EXPECT_EQ(row.nColumn, engine.GetCaret().nColumn) << row.start << " x" << row.nPresses;
    }
}

// The column aimed at outlives a short line: from 10 the caret stops at 3 on abc but returns to 10
// on the next long line. Had the clamped 3 replaced the goal, the second move would land on 3.
TEST_F(TextViewModelTest, UpAndDownKeepTheGoalColumn) {
    SetLines({"0123456789abc", "abc", "0123456789abc", "\tx"});
    engine.GoToPosition(TextPosition{10, 0});
    engine.MoveDown(false);
    EXPECT_EQ((TextPosition{3, 1}), engine.GetCaret());
    engine.MoveDown(false);
    EXPECT_EQ((TextPosition{10, 2}), engine.GetCaret());
    engine.MoveUp(false);
    engine.MoveUp(false);
    EXPECT_EQ((TextPosition{10, 0}), engine.GetCaret());
    // Shift extends from the anchor; a plain move then starts from the selection's end.
    engine.MoveDown(true);
    EXPECT_EQ((TextPosition{10, 0}), engine.GetSelStart());
    EXPECT_EQ((TextPosition{3, 1}), engine.GetSelEnd());
    engine.GoToPosition(TextPosition{2, 2});
    engine.MoveDown(false);
    EXPECT_EQ((TextPosition{1, 3}), engine.GetCaret()); // column 2 is the end of the tab
}

TEST_F(TextViewModelTest, WordMovesStopAtWordAndPunctuationEdges) {
    SetLines({"int  foo_1(x);", "", "  y = a->b;"});
    struct Row {
        TextPosition start;
        bool bRight;
        TextPosition expected;
    } rows[] = {
        {{0, 0}, true, {5, 0}},  {{5, 0}, true, {10, 0}}, {{10, 0}, true, {11, 0}}, {{14, 0}, true, {0, 2}},
        {{0, 1}, true, {2, 2}},  {{7, 2}, true, {9, 2}},  {{11, 2}, true, {11, 2}}, {{10, 0}, false, {5, 0}},
        {{5, 0}, false, {0, 0}}, {{0, 0}, false, {0, 0}}, {{0, 2}, false, {0, 1}},  {{0, 1}, false, {12, 0}},
        {{9, 2}, false, {7, 2}},
    };
    for (const Row& row : rows) {
        engine.GoToPosition(row.start);
        engine.OnCommand(row.bRight ? ID_CARET_WORD_RIGHT : ID_CARET_WORD_LEFT);
        EXPECT_EQ(row.expected, engine.GetCaret()) << row.start << (row.bRight ? " right" : " left");
    }
}

TEST_F(TextViewModelTest, LeftAndRightWithASelectionCollapseIt) {
    SetLines({"abcdef", "gh"});
    engine.GoToPosition(TextPosition{1, 0});
    engine.MoveRight(true);
    engine.MoveRight(true);
    // The selection runs from 1 to 3, and a plain left move only drops it at its start. Moving one
    // left of the caret would give 2.
    engine.MoveLeft(false);
    EXPECT_EQ((TextPosition{1, 0}), engine.GetCaret());
    EXPECT_FALSE(engine.HasSelection());
    engine.GoToPosition(TextPosition{6, 0});
    engine.MoveRight(false);
    EXPECT_EQ((TextPosition{0, 1}), engine.GetCaret());
    engine.MoveLeft(false);
    EXPECT_EQ((TextPosition{6, 0}), engine.GetCaret());
    engine.MoveDocEnd(true);
    EXPECT_EQ((TextPosition{2, 1}), engine.GetSelEnd());
    engine.MoveDocStart(false);
    EXPECT_EQ((TextPosition{0, 0}), engine.GetCaret());
}

TEST_F(TextViewModelTest, MouseSelectsCharactersWordsAndLines) {
    SetLines({"alpha beta gamma", "second line", "third"});
    // Shift+click extends from the anchor.
    engine.OnLButtonDown(ColumnX(2), RowY(0), false, false);
    engine.OnLButtonUp(ColumnX(2), RowY(0));
    engine.OnLButtonDown(ColumnX(3), RowY(1), true, false);
    engine.OnLButtonUp(ColumnX(3), RowY(1));
    EXPECT_EQ((TextPosition{2, 0}), engine.GetSelStart());
    EXPECT_EQ((TextPosition{3, 1}), engine.GetSelEnd());
    // Ctrl+click snaps to words, dragging extends by words.
    engine.OnLButtonDown(ColumnX(1), RowY(2), false, false);
    engine.OnLButtonUp(ColumnX(1), RowY(2));
    engine.OnLButtonDown(ColumnX(7), RowY(0), false, true);
    EXPECT_EQ((TextPosition{6, 0}), engine.GetSelStart());
    EXPECT_EQ((TextPosition{10, 0}), engine.GetSelEnd());
    // The drag grows by whole words: column 12 lies in gamma, so the selection ends at 16, the end
    // of that word.
    engine.OnMouseMove(ColumnX(12), RowY(0));
    EXPECT_EQ((TextPosition{16, 0}), engine.GetSelEnd());
    engine.OnLButtonUp(ColumnX(12), RowY(0));
    // A click in the margin selects the whole line with its break; dragging adds lines.
    engine.OnLButtonDown(2, RowY(1), false, false);
    EXPECT_EQ((TextPosition{0, 1}), engine.GetSelStart());
    EXPECT_EQ((TextPosition{0, 2}), engine.GetSelEnd());
    engine.OnMouseMove(2, RowY(2));
    EXPECT_EQ((TextPosition{5, 2}), engine.GetSelEnd());
    engine.OnLButtonUp(2, RowY(2));
    // Ctrl+click in the margin selects all.
    engine.OnLButtonDown(2, RowY(0), false, true);
    engine.OnLButtonUp(2, RowY(0));
    EXPECT_EQ((TextPosition{0, 0}), engine.GetSelStart());
    EXPECT_EQ((TextPosition{5, 2}), engine.GetSelEnd());
    // A double click selects the word under the mouse.
    engine.OnLButtonDblClk(ColumnX(8), RowY(1));
    engine.OnLButtonUp(ColumnX(8), RowY(1));
    EXPECT_EQ((TextPosition{7, 1}), engine.GetSelStart());
    EXPECT_EQ((TextPosition{11, 1}), engine.GetSelEnd());
    // A click inside the selection and a release without moving empty it there.
    engine.OnLButtonDown(ColumnX(9), RowY(1), false, false);
    EXPECT_TRUE(engine.HasSelection());
    engine.OnLButtonUp(ColumnX(9), RowY(1));
    EXPECT_FALSE(engine.HasSelection());
    EXPECT_EQ((TextPosition{9, 1}), engine.GetCaret());
    EXPECT_FALSE(engine.IsMouseCaptured());
}

TEST_F(TextViewModelTest, DragScrollingFollowsTheMouseOutsideTheWindow) {
    std::vector<std::string> lines(100, "text");
    SetLines(lines);
    engine.ScrollToLine(50, true, true);
    engine.OnLButtonDown(ColumnX(1), RowY(0), false, false);
    // The farther out the mouse, the faster the scroll: 4 pixels above the window give one line
    // per tick, 40 above give three, and 40 below give three as well.
    engine.OnScrollTimer(ColumnX(1), -4);
    EXPECT_EQ(49, engine.GetTopLine());
    engine.OnScrollTimer(ColumnX(1), -40);
    EXPECT_EQ(46, engine.GetTopLine());
    EXPECT_EQ((TextPosition{1, 44}), engine.GetSelStart()); // the mouse is two rows above
    EXPECT_EQ((TextPosition{1, 50}), engine.GetSelEnd());
    engine.OnScrollTimer(ColumnX(1), 20 * kLineHeight + 40);
    EXPECT_EQ(49, engine.GetTopLine());
    engine.OnKillFocus(); // losing the focus ends the capture
    EXPECT_FALSE(engine.IsMouseCaptured());
}

TEST_F(TextViewModelTest, BookmarksToggleWrapAndClear) {
    SetLines({"a", "b", "c", "d", "e"});
    engine.GoToPosition(TextPosition{0, 1});
    engine.OnCommand(ID_BOOKMARK_TOGGLE);
    EXPECT_TRUE(engine.HasBookmarks());
    EXPECT_TRUE(engine.IsCommandEnabled(ID_BOOKMARK_NEXT));
    // A single bookmark on the caret's own line: nothing to go to.
    engine.OnCommand(ID_BOOKMARK_NEXT);
    EXPECT_EQ((TextPosition{0, 1}), engine.GetCaret());
    engine.GoToPosition(TextPosition{0, 3});
    engine.OnCommand(ID_BOOKMARK_TOGGLE);
    engine.OnCommand(ID_BOOKMARK_NEXT); // wraps past the end
    EXPECT_EQ(1, engine.GetCaret().nLine);
    engine.OnCommand(ID_BOOKMARK_PREVIOUS); // wraps past the start
    EXPECT_EQ(3, engine.GetCaret().nLine);
    engine.OnCommand(ID_BOOKMARK_TOGGLE);
    EXPECT_TRUE(engine.HasBookmarks());
    engine.OnCommand(ID_BOOKMARK_CLEAR);
    EXPECT_FALSE(engine.HasBookmarks());
    EXPECT_EQ(-1, document.FindFirstMarkedLine(markerBookmark));
    EXPECT_FALSE(engine.IsCommandEnabled(ID_BOOKMARK_NEXT));
}

// The text and colours of a row's text runs, as "text@x" entries.
std::vector<std::string> TextRuns(const std::vector<RowPaintOp>& ops) {
    // Keeps the strings in the order they are painted. Runs whose clip begins at x 0 are passed
    // over.
    std::vector<std::string> runs;
    for (const RowPaintOp& op : ops)
        if (op.kind == RowPaintOp::Text && op.nClipLeft > 0)
            runs.push_back(op.strText);
    return runs;
}

TEST_F(TextViewModelTest, RowsPaintSpansSelectionAndWhitespace) {
    SetLines({"x = 1; // c", "\tab c", "", "y"});
    std::vector<RowPaintOp> ops;
    engine.BuildRow(0, ops);
    EXPECT_EQ((std::vector<std::string>{"x ", "=", " ", "1", ";", " ", "// c"}), TextRuns(ops));
    // Whitespace display: a tab at a stop shows the double angle and blanks, a blank a bullet.
    engine.SetShowWhitespace(true);
    engine.BuildRow(1, ops);
    // The literal is split before c because a hex escape takes in the hex digits that follow it,
    // and c is one. In the text the leading tab shows as the angle and one blank, its two cells.
    EXPECT_EQ((std::vector<std::string>{"\xC2\xBB ab\xE2\x80\xA2"
                                        "c"}),
              TextRuns(ops));
    engine.SetShowWhitespace(false);
    // A selection ending at a line's end shows one more highlighted cell after the text.
    engine.SetSelection(TextPosition{1, 3}, TextPosition{0, 3});
    engine.SetSelection(TextPosition{0, 3}, TextPosition{1, 3});
    engine.SetSelection(TextPosition{0, 3}, TextPosition{0, 4});
    engine.SetAnchor(TextPosition{0, 3});
    engine.SetSelection(TextPosition{0, 3}, TextPosition{1, 3});
    engine.BuildRow(3, ops);
    const uint32_t nSelBack = engine.GetSelectionBackColour();
    // Cells are counted by background. A text run counts as one, which is right only because the
    // row's text is the single letter y; a fill counts by its width.
    int nSelectedCells = 0;
    for (const RowPaintOp& op : ops)
        if (op.nBack == nSelBack && op.x >= engine.GetTextLeft())
            nSelectedCells += op.kind == RowPaintOp::Text ? 1 : op.nWidth / kCharWidth;
    EXPECT_EQ(1, nSelectedCells); // "y" selected, the line end not
    engine.SetSelection(TextPosition{0, 2}, TextPosition{1, 3});
    engine.BuildRow(2, ops); // an empty selected line: one highlighted cell
    bool bCell = false;
    for (const RowPaintOp& op : ops)
        bCell |= op.kind == RowPaintOp::Fill && op.nBack == nSelBack && op.nWidth == kCharWidth;
    EXPECT_TRUE(bCell);
    // Past the last line: background only.
    engine.BuildRow(-1, ops);
    EXPECT_TRUE(TextRuns(ops).empty());
}

TEST_F(TextViewModelTest, ALineWithManyColourChangesIsColouredToItsEnd) {
    std::string strLine;
    // Each letter and each plus is a run of its own by colour, 80 * 2 and the final 1, which makes
    // the 161 runs expected.
    for (int i = 0; i < 80; ++i)
        strLine += "a+";
    strLine += "1";
    SetLines({strLine});
    std::vector<RowPaintOp> ops;
    engine.OnSize(2000, 320);
    engine.BuildRow(0, ops);
    std::vector<std::string> runs = TextRuns(ops);
    ASSERT_EQ(161u, runs.size());
    EXPECT_EQ("1", runs.back());
    uint32_t nLastFore = 0;
    for (const RowPaintOp& op : ops)
        if (op.kind == RowPaintOp::Text && op.nClipLeft > 0)
            nLastFore = op.nFore;
    EXPECT_EQ(GetColourOfIndex(clrNumber), nLastFore);
}

TEST_F(TextViewModelTest, MarkedLinesDrawInTheirOwnColours) {
    SetLines({"task main()", "x"});
    // Two marks on one line: the icon comes from 0x40000000, as the executing mark has none, and
    // the text runs take the line's colours instead of their syntax colours.
    document.SetLineMarker(markerExecuting, 0, true, false);
    document.SetLineMarker(0x40000000u, 0, true, false);
    std::vector<RowPaintOp> ops;
    engine.BuildRow(0, ops);
    for (const RowPaintOp& op : ops) {
        if (op.kind != RowPaintOp::Text)
            continue;
        EXPECT_EQ(GetColourOfIndex(16), op.nBack) << op.strText; // light grey
        EXPECT_EQ(GetColourOfIndex(15), op.nFore) << op.strText; // black
    }
    bool bIcon = false;
    for (const RowPaintOp& op : ops)
        bIcon |= op.kind == RowPaintOp::Icon && op.nIcon == 1;
    EXPECT_TRUE(bIcon);
}

// A printed row shows the text in its syntax colours, whatever is selected or marked on screen.
TEST_F(TextViewModelTest, PrintedRowsIgnoreTheSelectionAndLineHighlights) {
    SetLines({"x = 1; // c", "task main()"});
    auto Runs = [&](int nLine) {
        std::vector<RowPaintOp> ops;
        engine.BuildRow(nLine, ops);
        std::vector<std::pair<std::string, uint32_t>> runs;
        for (const RowPaintOp& op : ops)
            if (op.kind == RowPaintOp::Text && op.nClipLeft > 0)
                runs.emplace_back(op.strText, op.nFore);
        return runs;
    };
    const auto plain0 = Runs(0), plain1 = Runs(1);
    engine.SetSelection(TextPosition{0, 0}, TextPosition{5, 1});
    document.SetLineMarker(0x20000000u, 1, true, false); // the error mark
    EXPECT_NE(plain0, Runs(0)) << "the screen shows the selection";
    // A row width above 0 puts BuildRow into printing; 0 returns it to the screen and is restored
    // at the end.
    engine.nPrintRowWidth = 2000;
    EXPECT_EQ(plain0, Runs(0));
    EXPECT_EQ(plain1, Runs(1));
    engine.nPrintRowWidth = 0;
}

TEST_F(TextViewModelTest, LexerStatesAreScannedOnlyDownToThePaintedLine) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(i == 5 ? "/* open" : i == 7 ? "close */ x" : "int a;");
    SetLines(lines);
    std::vector<RowPaintOp> ops;
    engine.BuildRow(10, ops);
    EXPECT_NE(lexNotScanned, document.GetLineLexerState(9).nFlags);
    EXPECT_EQ(lexNotScanned, document.GetLineLexerState(11).nFlags);
    EXPECT_EQ(lexNotScanned, document.GetLineLexerState(999).nFlags);
    engine.BuildRow(6, ops); // inside the comment: one comment-coloured run
    ASSERT_EQ(1u, TextRuns(ops).size());
}

TEST_F(TextViewModelTest, DocumentChangesMoveCaretSelectionAndTopLine) {
    std::vector<std::string> lines(60, "line");
    SetLines(lines);
    engine.ScrollToLine(30, true, true);
    engine.GoToPosition(TextPosition{2, 40});
    TextPosition end;
    // Two lines go in above both the caret and the top line, so both move by 2, from 40 to 42 and
    // from 30 to 32, and the same text stays on screen.
    document.InsertText(TextPosition{0, 10}, end, "a\r\nb\r\n", undoPaste);
    EXPECT_EQ((TextPosition{2, 42}), engine.GetCaret());
    EXPECT_EQ(32, engine.GetTopLine());
    // The caret at {2, 42} lies inside the range removed and is put at its start.
    document.DeleteTextRange(undoDelete, TextPosition{0, 39}, TextPosition{3, 42});
    EXPECT_EQ((TextPosition{0, 39}), engine.GetCaret());
}

TEST_F(TextViewModelTest, SplitterPanesShareRowsAndColumns) {
    std::vector<std::string> lines(200, std::string(300, 'x'));
    SetLines(lines);
    CSplitterPaneGroup group;
    TextViewModel right, below;
    for (TextViewModel* p : {&right, &below}) {
        p->SetDocument(&document);
        p->OnSize(800, 320);
    }
    engine.SetSplitterGroup(&group);
    right.SetSplitterGroup(&group);
    below.SetSplitterGroup(&group);
    // The last two arguments are the pane's row and column. Panes in a row share the top line and
    // panes in a column the left column, so right follows the engine down and below follows it
    // sideways.
    group.AddPane(&engine, 0, 0);
    group.AddPane(&right, 0, 1);
    group.AddPane(&below, 1, 0);
    engine.GoToPosition(TextPosition{250, 120});
    EXPECT_EQ(engine.GetTopLine(), right.GetTopLine());
    EXPECT_EQ(0, below.GetTopLine());
    EXPECT_EQ(engine.GetLeftColumn(), below.GetLeftColumn());
    EXPECT_EQ(0, right.GetLeftColumn());
    // Without this the comparison of left columns would hold even if nothing had scrolled.
    EXPECT_GT(engine.GetLeftColumn(), 0);
    // The engine outlives the group, which is local to this test, so its pointer has to be cleared
    // before the test ends.
    for (TextViewModel* p : {&right, &below, static_cast<TextViewModel*>(&engine)}) {
        group.RemovePane(p);
        p->SetSplitterGroup(nullptr);
    }
    // Likewise the document outlives these two views, so they are detached from it before they are
    // destroyed.
    right.SetDocument(nullptr);
    below.SetDocument(nullptr);
}

TEST_F(TextViewModelTest, OneEmptyLineShowsBackgroundAndNoScrollBars) {
    SetLines({""});
    EXPECT_FALSE(host.bVertShown);
    EXPECT_FALSE(host.bHorzShown);
    EXPECT_EQ((TextPosition{0, 0}), engine.GetCaret());
    std::vector<RowPaintOp> ops;
    engine.BuildRow(0, ops);
    EXPECT_TRUE(TextRuns(ops).empty());
    // Long and many lines bring both bars.
    SetLines(std::vector<std::string>(30, std::string(200, 'x')));
    EXPECT_TRUE(host.bVertShown);
    EXPECT_TRUE(host.bHorzShown);
}

TEST_F(TextViewModelTest, AViewWithoutADocumentIsEmpty) {
    TextViewModel empty;
    empty.OnSize(400, 300);
    EXPECT_EQ(0, empty.GetLineCount());
    EXPECT_EQ("", empty.GetLineText(0));
    // The moves and the command have no line to act on and must leave the caret at the origin.
    empty.MoveDown(false);
    empty.MoveWordRight(true);
    empty.OnCommand(ID_BOOKMARK_TOGGLE);
    EXPECT_EQ((TextPosition{0, 0}), empty.GetCaret());
    std::vector<RowPaintOp> ops;
    empty.BuildRow(0, ops);
    EXPECT_TRUE(TextRuns(ops).empty());
}

} // namespace
