/*
 * Exercises single lines of a text document with no document around them: their character buffers,
 * tab columns, lexing, colour spans and attached compile messages. Most tests make a line, call
 * InitBuffer to give it room, fill it with SetText and read the result back through its getters.
 * Lexing depends on the state the line above left behind, so those tests pass a LexerState or its
 * flags along with the text. The tab width is shared by the whole program; the fixture sets it
 * again before each test, so a test may change it freely.
 */
#include "core/compile_message.h"
#include "core/text_line.h"
#include "text_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class TextLineTest : public TextModelTest {};

// Capacities grow in steps of 32, as (length / 32 + 1) * 32: 31 gives 32, but 32 already gives 64.
// InitBuffer only makes room, so the length stays 0 until text is set.
TEST_F(TextLineTest, BufferCapacityRoundsUpToWholeBlocksOf32) {
    const struct {
        int nLength, nCapacity;
    } rows[] = {{0, 32}, {1, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 96}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nLength);
        CSourceTextLine line(0, g_posNone);
        line.InitBuffer(row.nLength);
        EXPECT_EQ(row.nCapacity, line.GetCapacity());
        EXPECT_EQ(0, line.GetLength());
    }
}

TEST_F(TextLineTest, AppendingPastTheCapacityGrowsAndKeepsTheText) {
    CSourceTextLine line(0, g_posNone);
    std::string strText(32, 'a');
    line.InitBuffer(31);
    // All 32 characters go into a buffer made for 31 without growing it, because the block of 32
    // has room for them. The capacity therefore does not count the terminating zero.
    line.SetText(strText.c_str(), 32);
    ASSERT_EQ(32, line.GetCapacity());
    std::string strMore = "0123456789";
    // Only 8 of the 10 characters are passed, which shows that the count ends the text and not its
    // zero. 32 + 8 = 40 characters no longer fit in 32, so the buffer grows to the next block, 64,
    // and the zero stands at index 40.
    line.AppendText(strMore.c_str(), 8, 0);
    EXPECT_EQ(64, line.GetCapacity());
    EXPECT_EQ(strText + "01234567", line.GetString());
    EXPECT_EQ('\0', line.GetText()[40]);
}

// A line made with room for its text keeps a text that fits there and moves one that does not to
// an array of its own; the edits of a line work alike either way, and the line is freed whole
// (the checked build sees a wrong size or a double free).
TEST_F(TextLineTest, ALineMadeWithItsTextEditsAsAnyLine) {
    const struct {
        const char* pszName;
        std::function<void(CTextLine&)> fnEdit;
        const char* pszExpected;
    } rows[] = {
        {"nothing", [](CTextLine&) {}, "abcdef"},
        {"a shorter text", [](CTextLine& line) { line.SetText("xy", 2); }, "xy"},
        {"a longer text", [](CTextLine& line) { line.SetText("0123456789", 10); }, "0123456789"},
        {"append past the room",
         [](CTextLine& line) { line.AppendText(std::string(40, 'z').c_str(), 40, 0); },
         "abcdefzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"},
        {"delete and open a gap",
         [](CTextLine& line) {
             // Moving the tail from index 3 to 1 makes "adef". Moving it from 1 to 2 then shifts
             // "def" right by one and leaves the old 'd' in the gap, which gives "addef".
             line.MoveTail(1, 3);
             line.MoveTail(2, 1);
         },
         "addef"},
        {"lengthen with blanks", [](CTextLine& line) { line.SetLength(8); }, "abcdef  "},
        {"read again, fitting",
         [](CTextLine& line) {
             // Three characters still fit in the room for six the line was made with.
             line.InitBuffer(3);
             line.SetText("pqr", 3);
         },
         "pqr"},
        {"read again, larger",
         [](CTextLine& line) {
             // Seven characters are one more than the line's own room, so this text needs an array
             // of its own.
             line.InitBuffer(7);
             line.SetText("1234567", 7);
         },
         "1234567"},
        {"freed and refilled",
         [](CTextLine& line) {
             // After the buffer is freed the length is 0, and AppendText has to get a new buffer
             // by itself, with no InitBuffer before it.
             line.FreeBuffer(true);
             line.AppendText("q", 1, 0);
         },
         "q"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        // The room is asked for here, so the later InitBuffer(6) keeps it and the capacity is
        // exactly 6, not rounded up to 32 as for a line with a separate buffer. The pointer
        // deletes through the base type, so freeing must work for both kinds of storage.
        std::unique_ptr<CTextLine> pLine(NewLineWithText<CMessageSourceLine>(6, g_posNone, 0u));
        pLine->InitBuffer(6);
        pLine->SetText("abcdef", 6);
        EXPECT_EQ(pLine->GetCapacity(), 6);
        row.fnEdit(*pLine);
        EXPECT_EQ(pLine->GetString(), row.pszExpected);
        // GetText hands out the raw characters, so each edit has to leave a zero right behind the
        // last one, also where the text got shorter.
        EXPECT_EQ(pLine->GetText()[pLine->GetLength()], '\0');
    }
}

// MoveTail takes the target index first and the source index second, and the length changes by
// their difference: (1, 3) takes 6 to 4, and (3, 1) takes 4 back to 6. A source at the length has
// no tail to move and leaves the line alone, whatever the target.
TEST_F(TextLineTest, MoveTailDeletesOrOpensAGap) {
    CSourceTextLine line(0, g_posNone);
    line.InitBuffer(6);
    line.SetText("abcdef", 6);
    line.MoveTail(1, 3); // delete "bc"
    EXPECT_EQ("adef", line.GetString());
    line.MoveTail(3, 1); // open two characters at index 1
    EXPECT_EQ(6, line.GetLength());
    // Only the moved part is compared, since the two characters in the opened gap are left for the
    // caller to fill.
    EXPECT_EQ("def", line.GetString().substr(3));
    line.MoveTail(0, 6); // from at the length: nothing
    EXPECT_EQ(6, line.GetLength());
}

TEST_F(TextLineTest, DisplayColumnsExpandTabsToTheTabWidth) {
    g_nTabWidth = 4;
    CSourceTextLine line(0, g_posNone);
    line.InitBuffer(2);
    line.SetText("\tx", 2);
    // With a width of 4 the tab covers display columns 0 to 3, so 'x' starts at 4 and the text
    // ends at 5.
    EXPECT_EQ(0, line.ColumnToDisplay(0));
    EXPECT_EQ(4, line.ColumnToDisplay(1));
    EXPECT_EQ(5, line.ColumnToDisplay(2));
    EXPECT_EQ(5, line.GetDisplayWidth());
    // A display column inside a tab goes to the nearer edge, and the middle goes to the left one:
    // 1 and 2 give the tab itself, 3 gives the character after it. Display columns past the end
    // stop at the length, so 6 gives 2.
    const int expected[] = {0, 0, 0, 1, 1, 2, 2};
    for (int d = 0; d < 7; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(expected[d], line.DisplayToColumn(d));
    }
}

TEST_F(TextLineTest, DisplayToColumnIsTheIdentityWithoutTabs) {
    for (int nWidth : {2, 3, 8}) {
        g_nTabWidth = nWidth;
        CSourceTextLine line(0, g_posNone);
        line.InitBuffer(5);
        line.SetText("hello", 5);
        // The bound includes 5, the place behind the last character, where a caret can stand.
        for (int d = 0; d <= 5; ++d) {
            SCOPED_TRACE(testing::Message() << "width " << nWidth << " column " << d);
            EXPECT_EQ(d, line.DisplayToColumn(d));
            EXPECT_EQ(d, line.ColumnToDisplay(d));
        }
        EXPECT_EQ(5, line.DisplayToColumn(9));
    }
}

TEST_F(TextLineTest, EndsInCommentOrDirective) {
    const struct {
        const char* pszText;
        uint32_t nStartFlags;
        int nColumn;
        bool bExpected;
    } rows[] = {
        {"// comment", 0, 0, true},
        {"x = 1; // comment", 0, 0, true},
        {"#define X 1", 0, 0, true},
        {"  \t#include \"a.h\"", 0, 0, true},
        {"#define X 1", lexBlockComment, 0, false}, // inside the comment from above
        {"*/ #x", lexBlockComment, 0, true},        // only the block flag keeps the line start
        {"#define X 1", lexString, 0, false},       // a string went on from the line above
        {"x = 1;", 0, 0, false},
        {"x # y", 0, 0, false},
        {"\"//\" x", 0, 0, false},    // inside a string
        {"'\"' // c", 0, 0, true},    // a double quote does not close a character constant
        {"'\\'' // c", 0, 0, true},   // an escaped quote does not close it either
        {"\"a\\\"//\"", 0, 0, false}, // nor a string
        {"/* // */ x", 0, 0, false},
        {"a /* x", 0, 0, false},
        {"*/ // c", lexBlockComment, 0, true}, // the comment from above ends, then a line comment
        {"x */", lexBlockComment, 0, false},
        {"/*/ // */", 0, 0, false}, // the slash right after "/*" does not close it
        {"", lexBlockComment, 0, true},
        {"", 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszText);
        CSourceTextLine line(0, g_posNone);
        line.InitBuffer(int(strlen(row.pszText)));
        line.SetText(row.pszText, int(strlen(row.pszText)));
        // The members are flags, brace level, continuation and label; only the flags vary here.
        LexerState state{row.nStartFlags, 0, 0, 0};
        EXPECT_EQ(row.bExpected, line.EndsInCommentOrDirective(state, row.nColumn));
    }
}

// The walk the per-line test and completion's test at the caret share, stopped at a column.
TEST_F(TextLineTest, TheLineLexerStopsAtTheColumnItIsGiven) {
    const struct {
        const char* pszText;
        uint32_t nStartFlags;
        int nEnd;
        uint32_t nExpected;
    } rows[] = {
        {"x /* a */ y", 0, 6, lexBlockComment},
        {"x /* a */ y", 0, 11, 0},
        {"s = \"ab", 0, 7, lexString},
        {"s = \"ab\" x", 0, 10, 0},
        {"c = 'a", 0, 6, lexCharConstant},
        {"a \\\" b", 0, 6, 0}, // a backslash escapes outside strings as well
        {"#define", 0, 3, lexPreprocessor},
        {"x; // c", 0, 4, 0},
        {"x; // c", 0, 6, lexLineComment},
        {"*/ x", lexBlockComment, 1, lexBlockComment},
        {"*/ x", lexBlockComment, 4, 0},
        {"ab", lexString, 2, lexString},
    };
    // The scan may return further flags of its own; the mask keeps the ones that the rows are
    // about.
    const uint32_t nShown = lexLineComment | lexPreprocessor | lexBlockComment | lexString | lexCharConstant;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pszText << " up to " << row.nEnd);
        EXPECT_EQ(row.nExpected,
                  ScanLineLexerFlags(row.pszText, int(strlen(row.pszText)), row.nEnd, row.nStartFlags) &
                      nShown);
    }
}

// A span runs from its start column to the start of the next one, so the table only needs the
// places where the colour changes. Columns have to arrive in rising order.
TEST_F(TextLineTest, ColourSpansMerge) {
    ColourSpanTable table;
    table.Reset(15);
    AddColourSpan(table, 0, 20); // same column: the span takes the colour
    ASSERT_EQ(1, table.nCount);
    EXPECT_EQ(20u, table.spans[0].nColourIndex);
    AddColourSpan(table, 3, 20); // same colour: nothing new
    EXPECT_EQ(1, table.nCount);
    AddColourSpan(table, 3, 27);
    // The spans are now 0 in colour 20 and 3 in colour 27. Giving column 3 colour 20 makes it
    // equal to the span before it, so it is removed instead of kept as a duplicate.
    AddColourSpan(table, 3, 20); // back to the colour before: the span goes
    EXPECT_EQ(1, table.nCount);
    AddColourSpan(table, 5, 27);
    AddColourSpan(table, 2, 33); // before the last span: ignored
    ASSERT_EQ(2, table.nCount);
    EXPECT_EQ(5, table.spans[1].nStartColumn);
}

TEST_F(TextLineTest, AColouredLineKeepsAHundredSpansAndHandsOutAllOfThem) {
    CColoredTextLine line(15, g_posNone, 0, 0);
    line.InitBuffer(0);
    line.SetText("", 0);
    // The colours alternate, so each character would need a span of its own. The 101st character
    // is still added to the text, but the table is full at 100 and that character gets no span.
    for (int i = 0; i < 101; ++i)
        line.AppendText("x", 1, i % 2 ? 15 : 20);
    EXPECT_EQ(101, line.GetLength());
    EXPECT_EQ(100, line.GetSpanTable().nCount);
    ColourSpanTable spans;
    // The colours were given with the text and nothing is lexed, so the state at the end must be
    // the one at the start, whatever values it holds.
    LexerState start{0x04, 3, 1, 0}, end;
    line.GetColourSpans(start, spans, end, false);
    EXPECT_EQ(100, spans.nCount);
    EXPECT_EQ(99, spans.spans[99].nStartColumn);
    EXPECT_EQ(start, end);
    EXPECT_TRUE(line.IsColouredLine());
    // A coloured line answers true even with plain text and an empty state.
    EXPECT_TRUE(line.EndsInCommentOrDirective(LexerState{}, 0));
}

TEST_F(TextLineTest, FreeingAColouredLineResetsItsSpansToTheFirstColour) {
    CColoredTextLine line(27, g_posNone, 0, 1);
    line.InitBuffer(0);
    line.AppendText("ab", 2, 20);
    line.AppendText("cd", 2, 33);
    ASSERT_EQ(2, line.GetSpanTable().nCount);
    line.FreeBuffer(true);
    EXPECT_EQ(0, line.GetLength());
    EXPECT_FALSE(line.HasBuffer());
    ASSERT_EQ(1, line.GetSpanTable().nCount);
    // The colour left over is 20, from the first text appended at column 0, and not the 27 the
    // line was made with.
    EXPECT_EQ(20u, line.GetSpanTable().spans[0].nColourIndex);
    EXPECT_EQ(1, line.GetLineAttribute());
}

// The kind is the top byte of the reference id: 0x03000123 gives 3, and an id of 0 gives kind 0.
// The id itself is kept unchanged, and the lexer state begins as not scanned.
TEST_F(TextLineTest, ALineTakesItsKindFromTheReferenceId) {
    CSourceTextLine plain(0, CSourcePosition{1, 4});
    EXPECT_EQ(0u, plain.GetKind());
    EXPECT_EQ(CSourcePosition(1, 4), plain.pos);
    CSourceTextLine tagged(0x03000123u, g_posNone);
    EXPECT_EQ(3u, tagged.GetKind());
    EXPECT_EQ(0x03000123u, tagged.nLineRefId);
    EXPECT_EQ(kLexStateNotScanned, tagged.lexState);
    EXPECT_TRUE(tagged.IsSourceLine());
}

// Unlike a plain source line, a message line stays kind 1 even when its reference id is of kind 2.
// The id 0xFFFFFFFF asks for the line's own serial, while 0 stays 0 and means no reference.
TEST_F(TextLineTest, AMessageLineIsKindOneAndMayReferToItself) {
    CMessageSourceLine fromInstruction(CSourcePosition{0, 2}, 0x02000010u);
    EXPECT_EQ(1u, fromInstruction.GetKind());
    EXPECT_EQ(0x02000010u, fromInstruction.nLineRefId);
    CMessageSourceLine own(CSourcePosition{0, 3}, 0xFFFFFFFFu);
    EXPECT_EQ(own.nSerial, own.nLineRefId);
    CMessageSourceLine none(CSourcePosition{0, 4}, 0);
    EXPECT_EQ(0u, none.nLineRefId);
    EXPECT_EQ(-1, none.nIncludedFileIndex);
}

TEST_F(TextLineTest, MessagesSetTheirMarkersAndDetachingKeepsTheOthers) {
    const struct {
        int nSeverity;
        uint32_t nMarker;
    } rows[] = {{1, 0x04000000}, {2, 0x04000000}, {3, 0x08000000}, {4, 0x10000000},
                {5, 0x10000000}, {6, 0x10000000}, {7, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nSeverity);
        CMessageSourceLine line(CSourcePosition{0, 1}, 0);
        // These markers lie outside the bits used for messages, so they must come through both
        // AddMessage and DetachMessages unchanged.
        line.nLineMarkers = BreakpointSlotMarker(3) | markerExecuting | markerBookmark;
        line.AddMessage(row.nSeverity, "problem", false);
        // The mask is the sum of the three message markers, 0x04000000, 0x08000000 and 0x10000000.
        // Severity 7 sets none of them.
        EXPECT_EQ(row.nMarker, line.nLineMarkers & 0x1C000000u);
        // Set to a value other than -1 so that the check below proves that detaching resets it.
        line.nIncludedFileIndex = 2;
        line.DetachMessages();
        EXPECT_EQ(BreakpointSlotMarker(3) | markerExecuting | markerBookmark, line.nLineMarkers);
        EXPECT_EQ(-1, line.nIncludedFileIndex);
        EXPECT_EQ(0, line.GetHighestSeverity());
        EXPECT_EQ(nullptr, line.GetMessages());
    }
}

TEST_F(TextLineTest, AMessageLineAnswersForItsMessages) {
    CMessageSourceLine line(CSourcePosition{0, 5}, 0);
    line.AddMessage(3, "first", false);
    line.AddMessage(4, "second", false);
    EXPECT_EQ(4, line.GetHighestSeverity());
    ASSERT_NE(nullptr, line.GetMessages());
    uint32_t nMessageSerial = line.GetMessages()->GetHead()->nSerial;
    EXPECT_TRUE(line.HasSerial(nMessageSerial));
    EXPECT_TRUE(line.HasSerial(line.nSerial));
    // Serials are handed out in rising order, so one this far ahead belongs to nothing yet.
    EXPECT_FALSE(line.HasSerial(nMessageSerial + 1000));
    // Called through the base type, HasSerial must still find the message, so it has to be virtual
    // for searches that only know CSyntaxObject.
    CSyntaxObject& base = line;
    EXPECT_TRUE(base.HasSerial(nMessageSerial));
}

TEST_F(TextLineTest, PackColourSpanFillsTheStateRecord) {
    LexerState state;
    // The second number is taken apart byte by byte from the low end: 0x01 is the brace level,
    // 0x02 the continuation and 0x03 the label.
    PackColourSpan(state, 0x44, 0x00030201);
    EXPECT_EQ(0x44u, state.nFlags);
    EXPECT_EQ(1, state.nBraceLevel);
    EXPECT_EQ(2, state.nContinuation);
    EXPECT_EQ(3, state.nLabel);
}

} // namespace
