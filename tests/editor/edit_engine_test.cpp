// The editing commands on a real text document with undo: indentation, the special characters,
// the delete keys, tabs, transforms, undo grouping, the clipboard and drag and drop.
#include "editor/search_engine.h"
#include "editor_fixture.h"

namespace {

using EditEngineTest = EditorTest;
using Lines_t = std::vector<std::string>;

// The new line takes its indent from the nearest line above that holds code, and an open brace
// adds one level of two cells. "    if (x) {" has width 4, so the new line is 6 cells wide: the
// four old blanks plus a tab, or six blanks with spaces on. In the row with the note, the empty
// line and the comment are passed over and "\t{" is the reference, which gives two tabs.
TEST_F(EditEngineTest, EnterIndentsFromTheReferenceLine) {
    struct Row {
        Lines_t before;
        // Positions are written column first, then line, so {0, 3} is the start of the fourth
        // line. The column counts bytes from 0.
        TextPosition caret;
        bool bSpaces;
        Lines_t after;
    } rows[] = {
        {{"    if (x) {"}, {12, 0}, false, {"    if (x) {", "    \t"}},
        {{"    if (x) {"}, {12, 0}, true, {"    if (x) {", "      "}},
        {{"  a;"}, {4, 0}, false, {"  a;", "  "}},
        {{"a;"}, {2, 0}, false, {"a;", ""}},
        {{"{"}, {1, 0}, false, {"{", "\t"}},
        {{"   {"}, {4, 0}, false, {"   {", "     "}}, // width 3 is no tab stop: blanks
        {{"  {}"}, {3, 0}, false, {"  {", "  }"}},    // before "}": one level less
        {{"\t{", "", "  // note", ""}, {0, 3}, false, {"\t{", "", "  // note", "", "\t\t"}},
        {{"  x", "b   c"}, {1, 1}, false, {"  x", "b", "c"}}, // the moved text loses its blanks
    };
    for (const Row& row : rows) {
        // Set for each row, so that no row depends on the setting the one before it left behind.
        theSettings.UseSpacesForTabs = row.bSpaces;
        SetLines(row.before);
        engine.GoToPosition(row.caret);
        engine.OnEnterKey();
        EXPECT_EQ(row.after, Lines()) << row.before[0];
    }
}

// On a line of blanks, '#' goes to column 0 and '}' goes back one level: four blanks become two,
// three become one, and an empty line stays at column 0. Once the line holds other text, as in "x
// = ", the character goes in where it was typed.
TEST_F(EditEngineTest, HashAndClosingBraceFindTheirColumns) {
    struct Row {
        std::string strLine;
        char ch;
        std::string strAfter;
    } rows[] = {
        {"    ", '#', "#"},   {"  \t", '#', "#"}, {"x = ", '#', "x = #"}, {"    ", '}', "  }"},
        {"\t\t", '}', "\t}"}, {"   ", '}', " }"}, {"a ", '}', "a }"},     {"", '}', "}"},
    };
    for (const Row& row : rows) {
        SetLines({row.strLine});
        // The caret goes behind the last byte, so all the blanks are to its left when the
        // character arrives.
        engine.GoToPosition(TextPosition{int(row.strLine.size()), 0});
        engine.OnChar((unsigned char)row.ch);
        EXPECT_EQ(Lines_t{row.strAfter}, Lines()) << "'" << row.strLine << "' + " << row.ch;
        // The caret has to follow the character when blanks in front of it are removed: after "
        // " and '#' it stands at column 1, not 5.
        EXPECT_EQ(int(row.strAfter.size()), engine.GetCaret().nColumn);
    }
    // Without smart indenting the characters go in as typed.
    CSourceFileEditModel source;
    theSettings.SmartIndenting = 0;
    // The lines go in before the second model is attached, because SetLines detaches only the
    // fixture's engine while it empties the document.
    SetLines({"    "});
    source.SetDocument(&document);
    source.GoToPosition(TextPosition{4, 0});
    source.OnChar('#');
    EXPECT_EQ(Lines_t{"    #"}, Lines());
    // The local model is detached here because the document belongs to the fixture and goes on
    // after the model is gone.
    source.SetDocument(nullptr);
}

// Runs are measured in cells from the line start, with a stop at each second cell. In "a   b" the
// b stands at cell 4, so one tab reaches 2 and the next 4; in "a  b" it stands at 3, so a tab and
// a blank remain. The single blank of "a b" is kept although it ends on a stop. Untabify also
// drops blanks at the line end.
TEST_F(EditEngineTest, TabifyAndUntabifyRewriteRuns) {
    struct Row {
        int nCommand;
        std::string strLine, strAfter;
    } rows[] = {
        {ID_UNTABIFY_SELECTION, "a\tb", "a b"},  {ID_UNTABIFY_SELECTION, "\tx\t", "  x"},
        {ID_UNTABIFY_SELECTION, "ab  ", "ab"},   {ID_TABIFY_SELECTION, "a   b", "a\t\tb"},
        {ID_TABIFY_SELECTION, "a b", "a b"},     {ID_TABIFY_SELECTION, "a  b", "a\t b"},
        {ID_TABIFY_SELECTION, "    x", "\t\tx"}, {ID_FORMAT_SELECTION, "      x;", "x;"},
    };
    for (const Row& row : rows) {
        SetLines({row.strLine});
        // The selection commands get the whole line. The file command further down runs without a
        // selection being made.
        engine.SelectAll();
        engine.OnCommand(row.nCommand);
        EXPECT_EQ(Lines_t{row.strAfter}, Lines()) << row.nCommand << " '" << row.strLine << "'";
    }
    // Auto format of a file indents by the brace levels, preprocessor lines at column 0.
    SetLines({"task main()", "{", "x = 1;", "    #define A", "if (x)", "y();", "}"});
    // The body of the braces gets one tab, and the statement under "if (x)" one more for that line
    // alone, so the closing brace is back at column 0.
    engine.OnCommand(ID_FORMAT_FILE);
    EXPECT_EQ((Lines_t{"task main()", "{", "\tx = 1;", "#define A", "\tif (x)", "\t\ty();", "}"}), Lines());
    EXPECT_EQ("&Undo Auto Format\tCtrl+Z", engine.GetUndoMenuText());
    // One undo has to bring back all the lines the format changed, including the blanks before the
    // "#define".
    engine.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ((Lines_t{"task main()", "{", "x = 1;", "    #define A", "if (x)", "y();", "}"}), Lines());
}

// The caret goes to the last stop before its display cell, while nColumn counts bytes. In "a\tb"
// column 2 is cell 2, so the stop before it is cell 0; in "\t\tx" column 2 is cell 4, and cell 2
// is column 1.
TEST_F(EditEngineTest, ShiftTabGoesBackToThePreviousStop) {
    struct Row {
        std::string strLine;
        int nColumn, nExpected;
    } rows[] = {
        {"abcdef", 4, 2}, {"abcdef", 3, 2}, {"abcdef", 1, 0},
        {"abcdef", 0, 0}, {"\t\tx", 2, 1},  {"a\tb", 2, 0},
    };
    for (const Row& row : rows) {
        SetLines({row.strLine});
        engine.GoToPosition(TextPosition{row.nColumn, 0});
        engine.OnCommand(ID_EDIT_SHIFT_TAB);
        EXPECT_EQ(row.nExpected, engine.GetCaret().nColumn) << row.strLine << " at " << row.nColumn;
        // With no selection the command moves the caret and leaves the text alone.
        EXPECT_EQ(Lines_t{row.strLine}, Lines());
    }
}

TEST_F(EditEngineTest, TabIndentsAndShiftTabOutdentsSelectedLines) {
    SetLines({"a", "  b", "\tc", "d"});
    // The selection ends at column 0 of the fourth line, so "d" has no selected character and
    // keeps its place through all three commands.
    engine.SetSelection(TextPosition{0, 0}, TextPosition{0, 3});
    engine.OnCommand(ID_EDIT_TAB);
    EXPECT_EQ((Lines_t{"\ta", "\t  b", "\t\tc", "d"}), Lines());
    // No new selection is made between the commands: each relies on the one before it to leave the
    // same lines selected.
    engine.OnCommand(ID_EDIT_SHIFT_TAB);
    EXPECT_EQ((Lines_t{"a", "  b", "\tc", "d"}), Lines());
    // A level is taken off as one tab or as two blanks, so "  b" and "\tc" both reach column 0,
    // and "a", with nothing to give up, stays as it is.
    engine.OnCommand(ID_EDIT_SHIFT_TAB);
    EXPECT_EQ((Lines_t{"a", "b", "c", "d"}), Lines());
    // Without a selection Tab inserts a tab, or blanks to the stop with spaces on.
    engine.GoToPosition(TextPosition{1, 3});
    // The caret stands behind "d" at cell 1, so the tab ends at cell 2. The next Tab, with spaces
    // on, fills cells 2 and 3 up to the stop at 4, which gives "d\t  ".
    engine.OnCommand(ID_EDIT_TAB);
    theSettings.UseSpacesForTabs = 1;
    engine.OnCommand(ID_EDIT_TAB);
    EXPECT_EQ("d\t  ", Lines()[3]);
    // The increase-indent command works on the caret line alone.
    engine.OnCommand(ID_INCREASE_INDENT);
    // The new indent is expected as a tab, although UseSpacesForTabs is still 1 at this point.
    EXPECT_EQ("\td\t  ", Lines()[3]);
}

// Characters typed in a row share one undo step, and a blank opens a new one. "ab cd" is therefore
// two steps, "ab" and " cd", and the first undo takes the blank away together with the word after
// it.
TEST_F(EditEngineTest, UndoGroupsTypingUntilABlank) {
    Type("abc");
    EXPECT_EQ("&Undo Typing\tCtrl+Z", engine.GetUndoMenuText());
    EXPECT_EQ("Can't &Redo\tCtrl+Y", engine.GetRedoMenuText());
    engine.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Lines_t{""}, Lines());
    EXPECT_EQ("Can't &Undo\tCtrl+Z", engine.GetUndoMenuText());
    EXPECT_EQ("&Redo Typing\tCtrl+Y", engine.GetRedoMenuText());
    engine.OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(Lines_t{"abc"}, Lines());
    // Redo puts the caret behind the text it brings back, where it stood after the typing.
    EXPECT_EQ((TextPosition{3, 0}), engine.GetCaret());

    SetLines({""});
    // The first half leaves a typing record that can be undone. Without clearing it, the last
    // check, that undo is disabled after two steps, could not rely on the new typing alone.
    document.ClearUndoRecords();
    Type("ab cd");
    engine.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Lines_t{"ab"}, Lines());
    engine.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Lines_t{""}, Lines());
    EXPECT_FALSE(engine.IsCommandEnabled(ID_EDIT_UNDO));
}

// At the start and the end of the text the delete keys do nothing, while Backspace at the start of
// a later line joins it to the line above and leaves the caret at the seam, here column 2 between
// "ab" and "cd".
TEST_F(EditEngineTest, DeleteKeysAtTheEdges) {
    SetLines({"ab", "cd"});
    engine.GoToPosition(TextPosition{0, 0});
    engine.OnCommand(ID_EDIT_BACKSPACE); // nothing at the start
    EXPECT_EQ((Lines_t{"ab", "cd"}), Lines());
    engine.GoToPosition(TextPosition{0, 1});
    engine.OnCommand(ID_EDIT_BACKSPACE); // joins the lines
    EXPECT_EQ(Lines_t{"abcd"}, Lines());
    EXPECT_EQ((TextPosition{2, 0}), engine.GetCaret());
    EXPECT_EQ("&Undo Backspace\tCtrl+Z", engine.GetUndoMenuText());
    engine.GoToPosition(TextPosition{4, 0});
    engine.OnCommand(ID_EDIT_DELETE_CHAR); // nothing at the end of the last line
    EXPECT_EQ(Lines_t{"abcd"}, Lines());
    engine.GoToPosition(TextPosition{1, 0});
    engine.OnCommand(ID_EDIT_DELETE_CHAR);
    EXPECT_EQ(Lines_t{"acd"}, Lines());

    // Delete word takes one run of like characters from the caret on: letters, blanks or operator
    // signs. The blanks behind "foo" are a run of their own, "+=" goes as one, and in "x1y" the
    // digit ends the run after "x".
    struct Row {
        std::string strLine;
        int nColumn;
        std::string strAfter;
    } rows[] = {
        {"foo bar", 0, " bar"},
        {"foo   bar", 3, "foobar"},
        {"a+=b", 1, "ab"},
        {"x1y", 0, "1y"},
    };
    for (const Row& row : rows) {
        SetLines({row.strLine});
        engine.GoToPosition(TextPosition{row.nColumn, 0});
        engine.OnCommand(ID_EDIT_DELETE_WORD);
        EXPECT_EQ(Lines_t{row.strAfter}, Lines()) << row.strLine;
    }
}

// A character of several bytes is one step for the caret and the delete keys, and a click
// never lands inside it; an 8-bit text steps byte by byte.
TEST_F(EditEngineTest, EditsNeverSplitACharacter) {
    // Kept as a string of its own because a hex escape takes in all hex digits that follow it:
    // with a "b" directly behind it in one literal, \xA9b would be read as a single escape.
    const std::string e = "\xC3\xA9"; // "é" in UTF-8; in an 8-bit text "Ã" and "©"
    struct Row {
        const char* pszName;
        bool bEightBit;
        std::string strLine;
        // Columns count bytes in both kinds of text, so the caret behind "x" and a two-byte
        // character is at 3, and Backspace brings it to 1. In the 8-bit row the same key goes from
        // 3 to 2.
        TextPosition caret;
        int nCommand;
        std::string strAfter;
        TextPosition caretAfter;
    } rows[] = {
        {"Backspace after a two-byte character", false, "x" + e, {3, 0}, ID_EDIT_BACKSPACE, "x", {1, 0}},
        {"Delete before it", false, "x" + e + "y", {1, 0}, ID_EDIT_DELETE_CHAR, "xy", {1, 0}},
        {"Backspace after a four-byte character",
         false,
         "a\xF0\x9F\x98\x80",
         {5, 0},
         ID_EDIT_BACKSPACE,
         "a",
         {1, 0}},
        {"a stray byte is a character of its own",
         false,
         "a\xA9" + e,
         {2, 0},
         ID_EDIT_BACKSPACE,
         "a" + e,
         {1, 0}},
        {"an 8-bit text deletes one byte", true, "x" + e, {3, 0}, ID_EDIT_BACKSPACE, "x\xC3", {2, 0}},
    };
    for (const Row& row : rows) {
        SetLines({row.strLine});
        // The flag has to be set before the caret is placed, since GoToPosition moves a position
        // inside a UTF-8 character to its start, and what counts as a character depends on the
        // flag.
        document.bEightBit = row.bEightBit;
        engine.GoToPosition(row.caret);
        engine.OnCommand(row.nCommand);
        EXPECT_EQ(Lines_t{row.strAfter}, Lines()) << row.pszName;
        EXPECT_EQ(row.caretAfter, engine.GetCaret()) << row.pszName;
    }

    SetLines({"a" + e + "b"});
    document.bEightBit = false;
    std::vector<int> rights, lefts;
    // The line has four bytes but three characters, so three steps cross it, and column 2, in the
    // middle of the two-byte character, is passed over both ways.
    for (int i = 0; i < 3; ++i) {
        engine.MoveRight(false);
        rights.push_back(engine.GetCaret().nColumn);
    }
    for (int i = 0; i < 3; ++i) {
        engine.MoveLeft(true);
        lefts.push_back(engine.GetCaret().nColumn);
    }
    EXPECT_EQ((std::vector<int>{1, 3, 4}), rights);
    EXPECT_EQ((std::vector<int>{3, 1, 0}), lefts);
    engine.GoToPosition(TextPosition{2, 0});
    EXPECT_EQ((TextPosition{1, 0}), engine.GetCaret()) << "a position inside a character moves to its start";

    // Typing, then one Backspace, leaves nothing behind.
    SetLines({""});
    // OnChar takes a character code, not a byte: 0xE9 is stored as the two bytes C3 A9 in a UTF-8
    // text, and one Backspace has to take both.
    engine.OnChar(0xE9);
    EXPECT_EQ(Lines_t{e}, Lines());
    engine.OnCommand(ID_EDIT_BACKSPACE);
    EXPECT_EQ(Lines_t{""}, Lines());
}

// In a UTF-8 text each character takes one cell, and Col counts characters; an 8-bit text keeps a
// cell and a column for each byte (shown as Latin-1). The bytes stay as they are.
TEST_F(EditEngineTest, ACharacterIsOneCellAndOneColumn) {
    const std::string e = "\xC3\xA9";          // "é"
    const std::string smile = "\xF0\x9F\x98\x80"; // four bytes
    struct Row {
        const char* pszName;
        bool bEightBit;
        std::string strLine;
        int nClickCell;           // a click just inside the cell
        TextPosition clicked;     // lands on the character of that cell
        TextPosition caret;       // the caret there
        int nCaretX;              // is drawn at this cell
        const char* pszPane;      // and the status bar says
        int nWidth;               // cells of the whole line
    } rows[] = {
        {"after a two-byte character", false, "a" + e + "b", 2, {3, 0}, {3, 0}, 2, "Ln 1, Col 3", 3},
        {"on it", false, "a" + e + "b", 1, {1, 0}, {4, 0}, 3, "Ln 1, Col 4", 3},
        {"after a four-byte one", false, smile + "xy", 2, {5, 0}, {4, 0}, 1, "Ln 1, Col 2", 3},
        {"a stray byte is a cell", false, "\xA9" + e + "z", 2, {3, 0}, {3, 0}, 2, "Ln 1, Col 3", 3},
        {"after a tab", false, "\t" + e + "b", 3, {3, 0}, {3, 0}, 3, "Ln 1, Col 3", 4},
        {"an 8-bit text: each byte", true, "a" + e + "b", 2, {2, 0}, {3, 0}, 3, "Ln 1, Col 4", 4},
    };
    for (const Row& row : rows) {
        SetLines({row.strLine});
        document.bEightBit = row.bEightBit;
        // One pixel is added so that the click falls inside the cell and not on the edge it shares
        // with the cell before it.
        EXPECT_EQ(row.clicked, engine.PointToPosition(ColumnX(row.nClickCell) + 1, RowY(0), false))
            << row.pszName;
        engine.GoToPosition(row.caret);
        int x = 0, y = 0;
        engine.PositionToPoint(engine.GetCaret(), x, y);
        EXPECT_EQ(ColumnX(row.nCaretX), x) << row.pszName;
        EXPECT_EQ(row.pszPane, engine.GetLineColumnPaneText()) << row.pszName;
        EXPECT_EQ(row.nWidth, document.GetLineDisplayWidth(0)) << row.pszName;
        // Placing the caret and measuring must not change the bytes of the line, a stray byte
        // included.
        EXPECT_EQ(Lines_t{row.strLine}, Lines()) << row.pszName;
    }

    // Up and down keep the cell: from after "é" on the first line to after "b" on the second.
    SetLines({"a" + e + "c", "abcd"});
    document.bEightBit = false;
    // Column 3 is cell 2 on the first line, since the "é" has two bytes. On "abcd" cell 2 is
    // column 2, and going up again turns it back into column 3.
    engine.GoToPosition(TextPosition{3, 0});
    engine.MoveDown(false);
    EXPECT_EQ((TextPosition{2, 1}), engine.GetCaret());
    engine.MoveUp(false);
    EXPECT_EQ((TextPosition{3, 0}), engine.GetCaret());

    // The row shows "é" in one cell: the text after it starts one cell on.
    SetLines({"a" + e + "b"});
    std::vector<RowPaintOp> ops;
    engine.BuildRow(0, ops);
    int nCells = 0;
    std::string strShown;
    // A row may be drawn in several pieces, so their text and cells are added up. Pieces whose
    // clip starts at the left edge are left out of the sum.
    for (const RowPaintOp& op : ops)
        if (op.kind == RowPaintOp::Text && op.nClipLeft > 0) {
            strShown += op.strText;
            nCells += op.nCells;
        }
    EXPECT_EQ("a" + e + "b", strShown);
    EXPECT_EQ(3, nCells);
}

// The clipboard speaks UTF-8; an 8-bit text keeps one byte per character on the way in and out.
TEST_F(EditEngineTest, ClipboardAndTypingKeepTheDocumentsEncoding) {
    SetLines({"\xA9 1", ""});
    document.bEightBit = true;
    // The end column 4 is past the three bytes of the line. The copied text stops with the line
    // and holds no line break.
    engine.SetSelection(TextPosition{0, 0}, TextPosition{4, 0});
    engine.OnCommand(ID_EDIT_COPY);
    EXPECT_EQ("\xC2\xA9 1", host.strClipboard);
    engine.GoToPosition(TextPosition{0, 1});
    engine.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ((Lines_t{"\xA9 1", "\xA9 1"}), Lines());
    host.strClipboard = "\xE2\x98\xBA\xC3\xA9"; // a character no 8-bit text holds, then "é"
    // The caret still stands behind the first paste, so this text is added to it. The character
    // without an 8-bit form becomes "?", and the two-byte "é" becomes the one byte E9.
    engine.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ((Lines_t{"\xA9 1", "\xA9 1?\xE9"}), Lines());
    engine.OnChar(0xE9);
    EXPECT_EQ("\xA9 1?\xE9\xE9", document.GetLineString(1));
    const int nBeeps = host.nBeeps;
    // Unlike a paste, typing puts in no "?" for a character the text cannot hold: the line stays
    // the same and the host beeps once.
    engine.OnChar(0x263A);
    EXPECT_EQ("\xA9 1?\xE9\xE9", document.GetLineString(1)) << "no byte for it: a beep";
    EXPECT_EQ(nBeeps + 1, host.nBeeps);

    SetLines({"x"});
    document.bEightBit = false;
    host.strClipboard = "\xC2\xA9";
    engine.GoToPosition(TextPosition{1, 0});
    engine.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(Lines_t{"x\xC2\xA9"}, Lines()) << "a UTF-8 text takes it as it is";
}

// Typing in overwrite mode replaces to the line end and then appends: from column 1 of "abc", X
// and Y take the places of b and c, and Z makes the line longer. The next line is not drawn in,
// and Enter goes to its start without splitting anything.
TEST_F(EditEngineTest, OverwriteReplacesAndEnterOnlyMoves) {
    SetLines({"abc", "de"});
    engine.OnCommand(ID_EDIT_OVERWRITE);
    EXPECT_TRUE(engine.IsCommandChecked(ID_EDIT_OVERWRITE));
    engine.GoToPosition(TextPosition{1, 0});
    Type("XYZ");
    EXPECT_EQ((Lines_t{"aXYZ", "de"}), Lines());
    engine.OnEnterKey();
    EXPECT_EQ((TextPosition{0, 1}), engine.GetCaret());
    EXPECT_EQ(2, document.GetLineCount());
    // Tab moves over text to the next stop, stopping after a tab character.
    SetLines({"abcdef", "a\tbc"});
    // The command is a toggle. SetLines attached the document anew and that left overwrite off, so
    // this turns it on again; otherwise the last toggle below could not end with the mode off.
    engine.OnCommand(ID_EDIT_OVERWRITE);
    engine.GoToPosition(TextPosition{1, 0});
    engine.OnCommand(ID_EDIT_TAB);
    EXPECT_EQ((TextPosition{2, 0}), engine.GetCaret());
    engine.GoToPosition(TextPosition{1, 1});
    // From cell 1 the caret passes the tab character as a whole and stands at column 2, which is
    // cell 2.
    engine.OnCommand(ID_EDIT_TAB);
    EXPECT_EQ((TextPosition{2, 1}), engine.GetCaret());
    EXPECT_EQ((Lines_t{"abcdef", "a\tbc"}), Lines());
    engine.OnCommand(ID_EDIT_OVERWRITE);
    EXPECT_FALSE(engine.IsOverwrite());
}

// The cut runs from the middle of the first line to the middle of the third, so what is left, "o"
// and "ree", becomes one line. The paste that follows needs no new caret position, as the cut
// leaves the caret where the text was taken out, and it rebuilds the three lines.
TEST_F(EditEngineTest, ClipboardCarriesLinesJoinedWithCrLf) {
    SetLines({"one", "two", "three"});
    engine.SetSelection(TextPosition{1, 0}, TextPosition{2, 2});
    EXPECT_TRUE(engine.IsCommandEnabled(ID_EDIT_CUT));
    engine.OnCommand(ID_EDIT_CUT);
    EXPECT_EQ("ne\r\ntwo\r\nth", host.strClipboard);
    EXPECT_EQ(Lines_t{"oree"}, Lines());
    engine.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ((Lines_t{"one", "two", "three"}), Lines());
    EXPECT_EQ((TextPosition{2, 2}), engine.GetCaret());
    EXPECT_EQ("&Undo Paste\tCtrl+Z", engine.GetUndoMenuText());
    engine.SelectAll();
    engine.OnCommand(ID_EDIT_COPY);
    EXPECT_EQ("one\r\ntwo\r\nthree", host.strClipboard);
    // Text from other programs may end lines with a line feed alone.
    host.strClipboard = "x\ny";
    // Placing the caret also drops the selection that SelectAll made, which the paste would
    // otherwise replace. The last piece of the pasted text, "y", then joins the old first line.
    engine.GoToPosition(TextPosition{0, 0});
    engine.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ((Lines_t{"x", "yone", "two", "three"}), Lines());
}

// A "<=>" at the start of a dropped line stands for the column of the drop point. With the drop at
// column 8, the second line gets eight blanks in place of the mark, and the dropped text is left
// selected from {8, 0} to {9, 1}.
TEST_F(EditEngineTest, DroppedTemplatesLineUpUnderTheDropPoint) {
    SetLines({"        ", "end"});
    engine.OnDragEnter(false, true);
    EXPECT_TRUE(engine.IsDropCaret());
    EXPECT_EQ(dropEffectMove, engine.OnDragOver(ColumnX(8), RowY(0), false, true));
    EXPECT_TRUE(engine.OnDrop(ColumnX(8), RowY(0), dropEffectMove, true, "a\r\n<=>b"));
    EXPECT_EQ((Lines_t{"        a", "        b", "end"}), Lines());
    EXPECT_EQ((TextPosition{8, 0}), engine.GetSelStart());
    EXPECT_EQ((TextPosition{9, 1}), engine.GetSelEnd());
    EXPECT_FALSE(engine.IsDropCaret());
    EXPECT_EQ("&Undo Drag And Drop\tCtrl+Z", engine.GetUndoMenuText());
}

// The whole drag runs inside one OnMouseMove call: the model hands its text to the host, and the
// scripted loop calls the drop methods of that same model before it returns. The insertion and the
// removal at the old place must then come back with one undo.
TEST_F(EditEngineTest, DraggingASelectionMovesItInOneUndoStep) {
    SetLines({"alpha beta", "gamma"});
    engine.SetAnchor(TextPosition{0, 0});
    engine.SetSelection(TextPosition{0, 0}, TextPosition{6, 0});
    // The drag loop drops the text at the end of the second line of this same view.
    host.dragLoop = [&](const std::string& strText) {
        engine.OnDragEnter(false, true);
        engine.OnDragOver(ColumnX(5), RowY(1), false, true);
        return engine.OnDrop(ColumnX(5), RowY(1), dropEffectMove, true, strText) ? dropEffectMove
                                                                                 : dropEffectNone;
    };
    // A press inside the selection keeps it, because it may begin a drag. The drag itself starts
    // with the mouse move after it.
    engine.OnLButtonDown(ColumnX(2), RowY(0), false, false); // inside the selection
    engine.OnMouseMove(ColumnX(3), RowY(0));
    EXPECT_EQ("alpha ", host.strDragged);
    EXPECT_EQ(dropEffectCopy | dropEffectMove, host.nOfferedEffects);
    EXPECT_EQ((Lines_t{"beta", "gammaalpha "}), Lines());
    engine.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ((Lines_t{"alpha beta", "gamma"}), Lines());
    // A drop onto its own selection does nothing.
    engine.SetSelection(TextPosition{0, 0}, TextPosition{5, 0});
    host.dragLoop = [&](const std::string& strText) {
        engine.OnDragEnter(false, true);
        // Column 2 lies inside the selected columns 0 to 5. The text must come out neither doubled
        // by the drop nor shortened by the removal that belongs to a move.
        return engine.OnDrop(ColumnX(2), RowY(0), dropEffectMove, true, strText) ? dropEffectMove
                                                                                 : dropEffectNone;
    };
    engine.OnLButtonDown(ColumnX(1), RowY(0), false, false);
    engine.OnMouseMove(ColumnX(2), RowY(0));
    EXPECT_EQ((Lines_t{"alpha beta", "gamma"}), Lines());
}

// While text is dragged over the view the caret shows the drop point, and the old caret is kept
// aside until the drag leaves.
TEST_F(EditEngineTest, LeavingADropTargetRestoresTheCaret) {
    SetLines({"abc", "def"});
    engine.GoToPosition(TextPosition{1, 0});
    engine.OnDragEnter(false, true);
    engine.OnDragOver(ColumnX(2), RowY(1), false, true);
    EXPECT_EQ((TextPosition{2, 1}), engine.GetCaret());
    engine.OnDragLeave();
    EXPECT_FALSE(engine.IsDropCaret());
    EXPECT_EQ((TextPosition{1, 0}), engine.GetCaret());
    // The two flags decide the effect: nothing when the last one is false, a copy when both are
    // true, and a move when just the last one is true, as in the drags above.
    EXPECT_EQ(dropEffectNone, engine.OnDragEnter(true, false));
    EXPECT_EQ(dropEffectCopy, engine.OnDragOver(ColumnX(2), RowY(1), true, true));
}

// The beep counter runs on through the test, so each expected count includes the earlier ones. The
// character, Enter and Backspace at the text start are three inputs but give two beeps.
TEST_F(EditEngineTest, ReadOnlyTextsBeepInsteadOfChanging) {
    SetLines({"fixed"});
    document.bReadOnly = true;
    Type("x\n");
    engine.OnCommand(ID_EDIT_BACKSPACE);
    EXPECT_EQ(Lines_t{"fixed"}, Lines());
    EXPECT_EQ(2, host.nBeeps);
    EXPECT_FALSE(engine.IsCommandEnabled(ID_EDIT_REPLACE));
    // The document's flag is cleared first, so that from here on the flag of the view alone has to
    // stop the typing.
    document.bReadOnly = false;
    engine.bReadOnlyView = true; // an information window
    Type("y");
    EXPECT_EQ(Lines_t{"fixed"}, Lines());
    EXPECT_EQ(3, host.nBeeps);
    // Its text is only ever copied out by a drag.
    EXPECT_EQ(dropEffectCopy, engine.GetDragEffects());
    engine.SetSelection(TextPosition{0, 0}, TextPosition{3, 0});
    // The loop reports a move although a copy is all this view offers. The text has to stay even
    // then.
    host.dragLoop = [](const std::string&) { return dropEffectMove; };
    engine.OnLButtonDown(ColumnX(1), RowY(0), false, false);
    engine.OnMouseMove(ColumnX(2), RowY(0));
    EXPECT_EQ(Lines_t{"fixed"}, Lines());
    // A control character beeps everywhere.
    engine.bReadOnlyView = false;
    // Both read-only flags are off now, so the beep comes from the character itself. The count of
    // 4 also shows that the drag before it made no sound.
    engine.OnChar(0x07);
    EXPECT_EQ(4, host.nBeeps);
}

// The body gets its tab from Enter after "{", and the "}" typed on the indented empty line moves
// back to column 0. The untabify is a step of its own, so one undo brings back the tab and leaves
// the typing in place.
TEST_F(EditEngineTest, TheEditingScenarioTypesAProgram) {
    Type("task main()\n{\nx\n}");
    EXPECT_EQ((Lines_t{"task main()", "{", "\tx", "}"}), Lines());
    engine.OnCommand(ID_UNTABIFY_FILE);
    EXPECT_EQ((Lines_t{"task main()", "{", "  x", "}"}), Lines());
    engine.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ((Lines_t{"task main()", "{", "\tx", "}"}), Lines());
}

// Without a selection the call changes nothing and returns false. With "two" selected from 4 to 7,
// the new selection covers "three", from 4 to 9, so a caller can go on from either end of it.
TEST_F(EditEngineTest, ReplaceSelectionSelectsTheNewText) {
    SetLines({"one two"});
    EXPECT_FALSE(engine.ReplaceSelection("x"));
    engine.SetSelection(TextPosition{4, 0}, TextPosition{7, 0});
    EXPECT_TRUE(engine.ReplaceSelection("three"));
    EXPECT_EQ(Lines_t{"one three"}, Lines());
    EXPECT_EQ((TextPosition{4, 0}), engine.GetSelStart());
    EXPECT_EQ((TextPosition{9, 0}), engine.GetSelEnd());
}

} // namespace

namespace {

using EditTargetTest = EditorTest;

// The last search is kept in globals, which the test fills in by hand. The caret at column 3 is
// already inside the first "motor", so the next match begins at column 6, and with no flags set it
// may be the front part of "motorA".
TEST_F(EditTargetTest, FindNextSelectsTheMatchInTheView) {
    SetLines({"motor[motorA] = 50;", "wait1Msec(10); // motor", "motor[motorB] = 0;"});
    engine.GoToPosition(TextPosition{3, 0});
    g_bLastFindValid = true;
    g_nLastFindFlags = 0;
    g_strLastFindText = "motor";
    ASSERT_TRUE(RepeatLastFind(engine.GetEditTarget(), false));
    EXPECT_EQ((TextPosition{6, 0}), engine.GetSelStart());
    EXPECT_EQ((TextPosition{11, 0}), engine.GetSelEnd());
    // Column 20 of the second line is inside the word "motor" behind the "//", which starts at
    // column 15.
    EXPECT_TRUE(engine.GetEditTarget().IsInCommentOrString(TextPosition{20, 1}));
    // The search selected the match through the edit target, and the replacement works on that
    // same selection, so just the five letters before the "A" change.
    EXPECT_TRUE(engine.GetEditTarget().ReplaceSelection("servo"));
    EXPECT_EQ("motor[servoA] = 50;", Lines()[0]);
    // The globals outlive the fixture, so they are cleared to keep this search out of later tests.
    ResetLastFind();
}

} // namespace
