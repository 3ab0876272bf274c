/*
 * Drives the source-line colour scanner over single lines and short runs of lines, comparing the
 * colour spans and the end state with expected values. A line goes in with the lexer state left by
 * the line above; out come the spans, which SpanText turns into text, and the state for the next
 * line. The scanner reads global settings and a registered name lookup, so the fixture installs
 * both before a test and puts them back afterwards. Further tests cover token recognition, the
 * palette, and source lines that reach the scanner through its registration.
 */
#include "core/colour_scanner.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Spans as "column:class" pairs joined by blanks.
std::string SpanText(const ColourSpanTable& spans) {
    // A span stores no length: it runs until the next one starts or the line ends. "0:4 3:0 5:3"
    // for "int x;" thus puts columns 0 to 2 in class 4, columns 3 and 4 in class 0 and column 5 in
    // class 3.
    std::string strText;
    for (int i = 0; i < spans.nCount; ++i) {
        if (i)
            strText += ' ';
        strText +=
            std::to_string(spans.spans[i].nStartColumn) + ":" + std::to_string(spans.spans[i].nColourIndex);
    }
    return strText;
}

// Gives two names a class of their own, so "motor[motorA]" must show 5 at column 0 and 2 at column
// 6. Other names get kNoColourClass, which leaves a plain identifier such as x in class 0.
class CNames : public IColourNameLookup {
  public:
    int GetNameColourClass(const std::string& strName) override {
        if (strName == "motor")
            return clrIntrinsic;
        if (strName == "motorA")
            return clrNumber;
        return kNoColourClass;
    }
};

class ColourScannerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first, or it would undo the underscore option that the "1_000" row
        // depends on.
        ResetSettingsForTests();
        theSettings.NumericsAllowUnderscoresForReadability = 1;
        // The registered lookup is a member of this fixture, so TearDown has to put the old one
        // back before the member is destroyed.
        pOldLookup = SetColourNameLookup(&names);
    }
    void TearDown() override {
        SetColourNameLookup(pOldLookup);
        // The palette test registers a local object; clearing the hook here keeps a pointer to it
        // from outliving the test.
        SetSystemColours(nullptr);
        ResetSettingsForTests();
    }

    ColourSpanTable spans;
    CNames names;
    IColourNameLookup* pOldLookup = nullptr;
};

// One line, the state it starts in and what the scan must give. States list flags, brace level,
// continuation and label in that order. A null pszSpans means that only the end state is compared.
struct ScanRow {
    const char* pszLine;
    LexerState start;
    bool bBracesOnly;
    const char* pszSpans;
    LexerState end;
};

// The end states follow a few rules. An "if (...)" or "else" with no statement behind it sets the
// continuation, and "case 3:" sets the label; the next line clears both unless it sets them again.
// The brace level carries over, and "}" at level 0 wraps to 255. A trailing backslash keeps
// lexPreprocessor on a "#" line but carries nothing over from "x = 1 \". An empty line keeps only
// the comment and string flags and the brace level.
TEST_F(ColourScannerTest, ClassesAndEndStates) {
    const LexerState none{};
    // Quotes are class 3 and the text between them class 2, so an unclosed "open gives "0:3 1:2"
    // and leaves lexString set. A prefix without valid digits ends the number after its zero: in
    // "y = 0xZ;" column 4 is class 2 and column 5 is back to 0.
    const ScanRow rows[] = {
        {"x = 5; // note", none, false, "0:0 2:3 3:0 4:2 5:3 6:0 7:1", {0, 0, 0, 0}},
        {"/* open", none, false, "0:1", {lexBlockComment, 0, 0, 0}},
        {"still */ x", {lexBlockComment, 0, 0, 0}, false, "0:1 8:0", {0, 0, 0, 0}},
        {"a /* b */ c /* d", none, false, "0:0 2:1 9:0 12:1", {lexBlockComment, 0, 0, 0}},
        {"end */", {lexBlockComment, 2, 1, 1}, false, "0:1", {0, 2, 0, 0}},
        {"s = \"a\\\"b\";", none, false, "0:0 2:3 3:0 4:3 5:2 9:3", {0, 0, 0, 0}},
        {"\"open", none, false, "0:3 1:2", {lexString, 0, 0, 0}},
        {"rest\" ok", {lexString, 0, 0, 0}, false, "0:2 4:3 5:0", {0, 0, 0, 0}},
        {"'a' + b", none, false, "0:3 1:2 2:3 3:0 4:3 5:0", {0, 0, 0, 0}},
        {"#define LIMIT 10 \\", none, false, "0:4 7:6 14:2 16:6", {lexPreprocessor, 0, 0, 0}},
        {"  + 1", {lexPreprocessor, 0, 0, 0}, false, "0:6 2:3 3:6 4:2", {0, 0, 0, 0}},
        {"#include \"a.h\"", none, false, "0:4 8:6 9:3 10:2 13:3", {0, 0, 0, 0}},
        {"  # pragma", none, false, "0:0 2:6", {0, 0, 0, 0}},
        {"x = 0x1F;", none, false, "0:0 2:3 3:0 4:2 8:3", {0, 0, 0, 0}},
        {"y = 0xZ;", none, false, "0:0 2:3 3:0 4:2 5:0 7:3", {0, 0, 0, 0}},
        {"b = 0b12", none, false, "0:0 2:3 3:0 4:2", {0, 0, 0, 0}},
        {"f = 1.5e+3;", none, false, "0:0 2:3 3:0 4:2 10:3", {0, 0, 0, 0}},
        {"n = 1_000", none, false, "0:0 2:3 3:0 4:2", {0, 0, 0, 0}},
        {"motor[motorA] = 50;", none, false, "0:5 5:3 6:2 12:3 13:0 14:3 15:0 16:2 18:3", {0, 0, 0, 0}},
        {"if (x > 1)", none, false, "0:4 2:0 3:3 4:0 6:3 7:0 8:2 9:3", {0, 0, 1, 0}},
        {"if (x > 1) y = 2;",
         none,
         false,
         "0:4 2:0 3:3 4:0 6:3 7:0 8:2 9:3 10:0 13:3 14:0 15:2 16:3",
         {0, 0, 0, 0}},
        {"else", none, false, "0:4", {0, 0, 1, 0}},
        {"int whilst", none, false, "0:4 3:0", {0, 0, 0, 0}},
        {"case 3:", none, false, "0:4 4:0 5:2 6:3", {0, 0, 0, 1}},
        {"a::b", none, false, "0:0 1:3 3:0", {0, 0, 0, 0}},
        {"{", none, false, "0:3", {0, 1, 0, 0}},
        {"}", none, false, "0:3", {0, 255, 0, 0}},
        {"} else {", {0, 2, 0, 0}, false, "0:3 1:0 2:4 6:0 7:3", {0, 2, 0, 0}},
        // The quick pass for indentation: its spans are not painted.
        {"{ c = '{'; x = \"}\" /* { */", none, true, nullptr, {0, 1, 0, 0}},
        {"default:", none, true, nullptr, {0, 0, 0, 1}},
        {"if (a) { b = 1;", none, true, nullptr, {0, 1, 0, 0}},
        {"",
         {lexBlockComment | lexLineComment | lexPreprocessor | lexString | lexEscape, 3, 1, 1},
         false,
         "0:0",
         {lexBlockComment | lexString, 3, 0, 0}},
        {"x = 1 \\", none, false, "0:0 2:3 3:0 4:2 5:0", {0, 0, 0, 0}},
        {"s = \"abc\\", none, false, "0:0 2:3 3:0 4:3 5:2", {lexString, 0, 0, 0}},
        {"a @ b", none, false, "0:0", {0, 0, 0, 0}},
        // Each mode carried in from the line above, and escapes inside strings, characters and comments.
        {"s = \"a\\\"", none, false, "0:0 2:3 3:0 4:3 5:2", {lexString, 0, 0, 0}},
        {"b' + c", {lexCharConstant, 0, 0, 0}, false, "0:2 1:3 2:0 3:3 4:0", {0, 0, 0, 0}},
        {"\"a\" b", {lexString | lexEscape, 0, 0, 0}, false, "0:2 2:3 3:0", {0, 0, 0, 0}},
        {"a *\\/ b */ c", {lexBlockComment, 0, 0, 0}, false, "0:1 10:0", {0, 0, 0, 0}},
        {"x = 1", {lexLineComment, 0, 0, 0}, false, "0:1", {0, 0, 0, 0}},
        {"c = '\\'';", none, false, "0:0 2:3 3:0 4:3 5:2 7:3", {0, 0, 0, 0}},
        {"b = 0bz;", none, false, "0:0 2:3 3:0 4:2 5:0 7:3", {0, 0, 0, 0}},
    };
    for (const ScanRow& row : rows) {
        // Filled with junk, so that a field the scan left unwritten would not pass for a correct
        // zero.
        LexerState end{0x1234, 9, 9, 9};
        ScanSourceLineColours(row.pszLine, int(std::strlen(row.pszLine)), row.start, spans, end,
                              row.bBracesOnly);
        if (row.pszSpans) {
            EXPECT_EQ(SpanText(spans), row.pszSpans) << "line: " << row.pszLine;
        }
        EXPECT_EQ(end.nFlags, row.end.nFlags) << "line: " << row.pszLine;
        // The casts make a mismatch print as numbers, since byte-sized fields would be shown as
        // characters.
        EXPECT_EQ(int(end.nBraceLevel), int(row.end.nBraceLevel)) << "line: " << row.pszLine;
        EXPECT_EQ(int(end.nContinuation), int(row.end.nContinuation)) << "line: " << row.pszLine;
        EXPECT_EQ(int(end.nLabel), int(row.end.nLabel)) << "line: " << row.pszLine;
    }
}

// With the option off the number stops at the underscore: "1" is class 2 and "_000" drops to class
// 0, while the table above expects one number for the same text.
TEST_F(ColourScannerTest, UnderscoresFollowTheSetting) {
    theSettings.NumericsAllowUnderscoresForReadability = 0;
    LexerState end;
    ScanSourceLineColours("1_000", 5, LexerState{}, spans, end, false);
    EXPECT_EQ(SpanText(spans), "0:2 1:0");
}

TEST_F(ColourScannerTest, LinesOfADocumentChainTheirStates) {
    // Each line starts from the state the line above ended with.
    const char* apszLines[] = {"/* a", "   b */ int x;", "#define A \\", "  1", "z"};
    // In the second line the comment carried in lasts through column 6, then "int" at column 8 is
    // a keyword again. The fourth line starts in class 6 because the backslash above it continued
    // the "#define".
    const char* apszSpans[] = {"0:1", "0:1 7:0 8:4 11:0 13:3", "0:4 7:6", "0:6 2:2", "0:0"};
    LexerState state{};
    for (int i = 0; i < 5; ++i) {
        LexerState end;
        ScanSourceLineColours(apszLines[i], int(std::strlen(apszLines[i])), state, spans, end, false);
        EXPECT_EQ(SpanText(spans), apszSpans[i]) << apszLines[i];
        state = end;
    }
    // The fourth line has no backslash of its own, so the preprocessor state must be gone by the
    // end.
    EXPECT_EQ(state.nFlags, 0u);
}

// The quick pass over lines nobody sees ends every line in the state the colour scan ends it in
// (comments, strings, escapes, preprocessor lines, braces, labels and the continuation after a
// first keyword), so a view that jumps far ahead colours the lines there as a full scan would.
TEST_F(ColourScannerTest, TheQuickPassEndsEachLineAsTheColourScanDoes) {
    const char* apszLines[] = {
        "task main()", "{", "  if (x)", "    y = 1;", "  else", "  1else z;", "  0xif;", "  for(;;)",
        "  while (a) // if", "  x = 1e+5; /* if", "  still */ if (b)", "  s = \"a /* \\\" b\";", "  c = '\\'';",
        "  c = '/'; if (c)", "#define A \\", "  if B", "#include <if.h>", "label: x = a::b;", "  } else {",
        "  s = \"open", "  still\";", "  /*/ x", "  */ while (1)", "  y = x/ *p; /", "/ z", "  wait1Msec(10);",
        "  forward = 1;", "}",
    };
    // Each pass continues from its own end state, so a difference that arose on one line would
    // also reach the lines after it.
    LexerState full{}, quick{};
    for (const char* pszLine : apszLines) {
        LexerState fullEnd, quickEnd;
        ScanSourceLineColours(pszLine, int(std::strlen(pszLine)), full, spans, fullEnd, false);
        ScanSourceLineColours(pszLine, int(std::strlen(pszLine)), quick, spans, quickEnd, true);
        EXPECT_EQ(fullEnd, quickEnd) << pszLine << ": flags " << fullEnd.nFlags << " / " << quickEnd.nFlags
                                     << ", braces " << int(fullEnd.nBraceLevel) << " / "
                                     << int(quickEnd.nBraceLevel) << ", continuation "
                                     << int(fullEnd.nContinuation) << " / " << int(quickEnd.nContinuation)
                                     << ", label " << int(fullEnd.nLabel) << " / " << int(quickEnd.nLabel);
        full = fullEnd;
        quick = quickEnd;
    }
}

TEST_F(ColourScannerTest, TokenTests) {
    struct Row {
        const char* pszText;
        bool bNumber;
    } numbers[] = {{"0x1F", true}, {"0x", false},   {"0X0a", true},   {"0b101", true}, {"0b2", false},
                   {"0B", false},  {"12", true},    {"1.5e+3", true}, {"1_000", true}, {"x1", false},
                   {"", false},    {"0x1G", false}, {"7-", true}};
    // A prefix needs at least one digit of its base, so "0x" and "0b2" fail, and one bad digit
    // spoils the whole text, as in "0x1G". A sign at the end is accepted: "7-" passes.
    for (const Row& row : numbers)
        EXPECT_EQ(IsNumberToken(row.pszText), row.bNumber) << row.pszText;
    for (const char* psz : {"::", "<>", "&&", ">=", "%", "~"})
        EXPECT_TRUE(IsOperatorToken(psz)) << psz;
    // The whole text has to match: ">>=" fails although its last two characters, ">=", are an
    // operator.
    for (const char* psz : {"->", ".", "===", "@", "", ">>="})
        EXPECT_FALSE(IsOperatorToken(psz)) << psz;
    for (const char* psz : {"compileConst", "#define", "loop", "parameterType", "StartTask", "#warn"})
        EXPECT_TRUE(IsKeywordToken(psz)) << psz;
    // Keywords are case-sensitive, and the "#" belongs to the word: "#define" is one, "define" is
    // not.
    for (const char* psz : {"CompileConst", "define", "Task", "#Define", ""})
        EXPECT_FALSE(IsKeywordToken(psz)) << psz;
}

// Returns a different value for each request, so the palette rows show which system colour an
// entry asked for: entry 10 must give 0x101, entry 11 0x102.
class CDesktop : public ISystemColours {
  public:
    uint32_t GetSystemColour(int nWhich) override { return 0x100 + uint32_t(nWhich); }
};

TEST_F(ColourScannerTest, Palette) {
    theSettings.normalText = 0x010203;
    theSettings.Comments = 0x008000;
    theSettings.Assembly = 0x007BFF;
    CDesktop desktop;
    SetSystemColours(&desktop);
    // The settings and the system colours have to be in place before this call, because
    // g_aPaletteColours is compared with them below.
    InitPaletteColors();
    struct Row {
        int nIndex;
        uint32_t nColour;
    } rows[] = {{0, 0x010203},  {1, 0x008000},  {7, 0x007BFF},  {8, 0x100},     {9, 0x100},
                {12, 0x100},    {10, 0x101},    {11, 0x102},    {13, 0x103},    {14, 0x103},
                {15, 0x000000}, {16, 0xD2D2D2}, {20, 0x0000FF}, {22, 0x2100A5}, {26, 0x008000},
                {27, 0xFF0000}, {29, 0xCC3333}, {33, 0xFF00FF}, {34, 0x007BFF}, {35, 0xF2F2F2}};
    for (const Row& row : rows) {
        EXPECT_EQ(GetPaletteColor(row.nIndex), row.nColour) << row.nIndex;
        EXPECT_EQ(g_aPaletteColours[row.nIndex], row.nColour) << row.nIndex;
    }
    // Indexes outside the palette give 0, which is also the proper colour of entry 15, so 0 alone
    // does not signal a bad index.
    EXPECT_EQ(GetPaletteColor(36), 0u);
    EXPECT_EQ(GetPaletteColor(-1), 0u);
    SetSystemColours(nullptr);
    // Without a provider the entry becomes white at once, with no second InitPaletteColors call.
    EXPECT_EQ(GetPaletteColor(8), 0xFFFFFFu);
}

TEST_F(ColourScannerTest, SourceLinesUseTheRegisteredScanner) {
    // Source lines call whichever scanner is registered, so this must come before GetColourSpans;
    // the hook is cleared at the end to leave none behind for other tests.
    RegisterColourScanner();
    CSourceTextLine line(0, CSourcePosition(0, 0));
    line.SetText("int x;", 6);
    LexerState end;
    line.GetColourSpans(LexerState{}, spans, end, false);
    EXPECT_EQ(SpanText(spans), "0:4 3:0 5:3");
    SetSourceLineScanner(nullptr);
}

} // namespace
