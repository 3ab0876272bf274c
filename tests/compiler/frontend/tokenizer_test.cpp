// The tokenizer and the token tables: codes, texts, values and positions of what the reader scans
// from program text, in each whitespace mode; keyword lookup and display names; token copies and
// SetInt's rule; the recorded stream and its replay.
#include "compiler/frontend/operator_table.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/token.h"
#include "compiler/frontend/token_tables.h"
#include "compiler/frontend/tokenizer.h"
#include "tests/compiler/compiler_fixture.h"
#include "core/settings.h"

#include <cmath>
#include <sstream>

namespace {

// Marks a value that a row leaves unchecked. It is compared exactly, which works because it is
// copied and never computed; a row that really expected this number would go unchecked.
constexpr double kAnyValue = -12345.0;
// Marks an unchecked line. It cannot be -1, since that is a real position: a reader stands there
// before its first token.
constexpr int kAnyLine = -99;

// One expected token. The defaults let a row name just the code and the text and leave value and
// line open.
struct Tok {
    int nCode;
    std::string strText;
    double fValue = kAnyValue;
    int nLine = kAnyLine;
};

// Renders the scanned tokens for failure messages, so that a mismatch shows the whole stream and
// not just one index.
std::string Describe(const std::vector<CToken>& tokens) {
    std::ostringstream stream;
    for (const CToken& token : tokens)
        stream << "[" << token.nCode << " '" << token.GetText() << "' " << token.GetValue() << " L"
               << token.pos.nLine << "] ";
    return stream.str();
}

// Scans the input in the given whitespace mode and compares token by token. The trace adds input,
// mode and actual tokens to any failure, which is what tells the rows of a table apart.
void ExpectTokens(const std::string& strInput, int nMode, const std::vector<Tok>& expected) {
    std::vector<CToken> tokens = ScanAllTokens(strInput, nMode);
    SCOPED_TRACE("input: \"" + strInput + "\" mode " + std::to_string(nMode) + "\n got: " + Describe(tokens));
    // Must be fatal: the loop indexes both lists by the expected size. It leaves only this helper,
    // so a caller that loops over rows goes on with the next one.
    ASSERT_EQ(tokens.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tokens[i].nCode, expected[i].nCode) << "token " << i;
        EXPECT_EQ(tokens[i].GetText(), expected[i].strText) << "token " << i;
        if (expected[i].fValue != kAnyValue) {
            EXPECT_NEAR(tokens[i].GetValue(), expected[i].fValue, 1e-6) << "token " << i;
        }
        if (expected[i].nLine != kAnyLine) {
            EXPECT_EQ(tokens[i].pos.nLine, expected[i].nLine) << "token " << i;
        }
    }
}

using TokenizerTest = CompilerFixture; // clean settings and registry

// The end of input is a token like any other and closes the expected lists. It has no text of its
// own, so its display name is compared.
const Tok kEnd{tokEOF, "EOF"};

struct ScanRow {
    std::string strInput;
    std::vector<Tok> tokens;
};

// Runs single inputs through the mode that skips blanks and line ends. A line is given only where
// it matters, as after a comment or an empty line that moves the next token down.
TEST_F(TokenizerTest, ScansCodesTextsAndValues) {
    // Some rows are easy to misread. A character escape takes two hex digits, so '\41' is 65, the
    // letter A. 0xFFFFFFFE becomes -2, but 0xFFFFFFFF becomes 2147483647, by the rule of SetInt. A
    // number ends where it stops making sense: 0b102 is 0b10 and then 2. A directive counts only
    // at the start of a line, so in "x #define y" it is unknown. A line comment leaves a NewLine
    // token even in this mode, while a plain line end leaves none.
    const std::vector<ScanRow> rows = {
        {"a", {{tokIdentifier, "a", kAnyValue, 0}, kEnd}},
        {"task thread char byte Task WHILE",
         {{tokTask, "task"},
          {tokTask, "task"},
          {tokByte, "byte"},
          {tokByte, "byte"},
          {tokIdentifier, "Task"},
          {tokIdentifier, "WHILE"},
          kEnd}},
        {"_x1 x_2", {{tokIdentifier, "_x1"}, {tokIdentifier, "x_2"}, kEnd}},
        {"42", {{tokNumeric, "42", 42}, kEnd}},
        {".5", {{tokNumeric, ".5", 0.5}, kEnd}},
        {"1.5.2", {{tokNumeric, "1.5", 1.5}, {tokNumeric, ".2", 0.2}, kEnd}},
        {"3.", {{tokNumeric, "3.", 3}, kEnd}},
        {"007", {{tokNumeric, "007", 7}, kEnd}},
        {"0x1F 0Xff", {{tokNumeric, "0x1F", 31}, {tokNumeric, "0Xff", 255}, kEnd}},
        {"0x", {{tokUnknown, "0x"}, kEnd}},
        {"0b102", {{tokNumeric, "0b10", 2}, {tokNumeric, "2", 2}, kEnd}},
        {"0xFFFFFFFE 4294967294", {{tokNumeric, "0xFFFFFFFE", -2}, {tokNumeric, "4294967294", -2}, kEnd}},
        {"0xFFFFFFFF 4294967295",
         {{tokNumeric, "0xFFFFFFFF", 2147483647}, {tokNumeric, "4294967295", 2147483647}, kEnd}},
        {"12abc", {{tokNumeric, "12", 12}, {tokIdentifier, "abc"}, kEnd}},
        {"'a'", {{tokNumeric, "'a'", 97}, kEnd}},
        {"'\\n'", {{tokNumeric, "'\\n'", 10}, kEnd}},
        {"'\\t' '\\r' '\\''",
         {{tokNumeric, "'\\t'", 9}, {tokNumeric, "'\\r'", 13}, {tokNumeric, "'\\''", 39}, kEnd}},
        {"'\\41'", {{tokNumeric, "'A'", 65}, kEnd}},
        {"'\\0'", {{tokNumeric, "'\\0'", 0}, kEnd}},
        {"'\\\\'", {{tokUnknown, "'\\\\'"}, kEnd}},
        {"'ab'", {{tokUnknown, "'a"}, {tokIdentifier, "b"}, {tokUnknown, "'"}, kEnd}},
        {"\"abc\"", {{tokString, "abc"}, kEnd}},
        {"\"\"", {{tokString, ""}, kEnd}},
        {"\"a\\tb\\n\\\"c\\\"\"", {{tokString, "a\tb\n\"c\""}, kEnd}},
        {"\"\\41\\x\"", {{tokString, "A\\x"}, kEnd}},
        {"\"abc\\0\" x", {{tokString, "abc\\0"}, {tokIdentifier, "x"}, kEnd}},
        {"\"\\4z\"", {{tokString, "\\4z"}, kEnd}},
        {"\"abc", {{tokUnknown, "abc\n"}, kEnd}}, // a string runs on over line ends
        {"x #define y", {{tokIdentifier, "x"}, {tokUnknown, "#define"}, {tokIdentifier, "y"}, kEnd}},
        {"#define X 1", {{tokDefine, "#define"}, {tokIdentifier, "X"}, {tokNumeric, "1", 1}, kEnd}},
        {"# define", {{tokIdentifier, "#"}, {tokIdentifier, "define"}, kEnd}},
        {"#Define", {{tokIdentifier, "#Define"}, kEnd}},
        {"#warn #warning", {{tokWarningDirective, "#warn"}, {tokUnknown, "#warning"}, kEnd}},
        {"defined", {{tokDefined, "defined"}, kEnd}},
        {"a /* c\n d */ b", {{tokIdentifier, "a", kAnyValue, 0}, {tokIdentifier, "b", kAnyValue, 1}, kEnd}},
        {"a /* open", {{tokIdentifier, "a"}, {tokSlash, "/"}, kEnd}},
        {"a // c\nb", {{tokIdentifier, "a"}, {tokNewLine, "NewLine"}, {tokIdentifier, "b"}, kEnd}},
        {"$abc1 x", {{tokUnknown, "$abc1"}, {tokIdentifier, "x"}, kEnd}},
        {"abc \\ def\nx",
         {{tokIdentifier, "abc"}, {tokUnknown, ""}, {tokIdentifier, "x", kAnyValue, 1}, kEnd}},
        {"a\n\n  b", {{tokIdentifier, "a", kAnyValue, 0}, {tokIdentifier, "b", kAnyValue, 2}, kEnd}},
    };
    for (const ScanRow& row : rows)
        ExpectTokens(row.strInput, wsSkipAll, row.tokens);
}

// Wherever one spelling of the operator table begins another, the longer one is taken.
TEST_F(TokenizerTest, ScansOperatorsLongestMatchFirst) {
    // The pairs are computed from the operator table, so a new operator is covered without a
    // change here. The count guards against a loop that finds nothing to compare and passes.
    int nPairs = 0;
    for (const OperatorRow& shorter : kOperatorTable) {
        for (const OperatorRow& longer : kOperatorTable) {
            const std::string strShort = shorter.pszSpelling;
            const std::string strLong = longer.pszSpelling;
            if (strLong.size() > strShort.size() && strLong.compare(0, strShort.size(), strShort) == 0) {
                // The blank between the two spellings keeps them from being read as one still
                // longer operator.
                ExpectTokens(strLong + " " + strShort, wsSkipAll,
                             {{longer.nToken, strLong}, {shorter.nToken, strShort}, kEnd});
                ++nPairs;
            }
        }
    }
    EXPECT_GT(nPairs, 20);
    // The scanner takes the longest spelling at each point and does not look ahead for a better
    // split: "-->" gives "--" and then ">".
    ExpectTokens("a-->b", wsSkipAll,
                 {{tokIdentifier, "a"}, {tokDecrement, "--"}, {tokGreater, ">"}, {tokIdentifier, "b"}, kEnd});
}

// Every spelling of the operator table scans as its token, alone and run together with a letter
// or with the next character that no spelling takes.
TEST_F(TokenizerTest, EveryOperatorSpellingScansAsItsToken) {
    // The bare spelling also tests an operator that ends the input, where the scanner has no
    // further character to look at.
    for (const OperatorRow& row : kOperatorTable) {
        const std::string strSpelling = row.pszSpelling;
        ExpectTokens(strSpelling, wsSkipAll, {{row.nToken, strSpelling}, kEnd});
        ExpectTokens("x" + strSpelling + "y", wsSkipAll,
                     {{tokIdentifier, "x"}, {row.nToken, strSpelling}, {tokIdentifier, "y"}, kEnd});
        // The name must lead back to the spelling, which also means that two different spellings
        // in the table cannot share a token code.
        EXPECT_EQ(GetTokenName(row.nToken), strSpelling);
    }
    // Runs that are no single operator are cut greedily from the left: "<<<=" yields "<<" and
    // leaves "<=", and four dots yield "..." and then ".".
    ExpectTokens("<<<=", wsSkipAll, {{tokShiftLeft, "<<"}, {tokLessEqual, "<="}, kEnd});
    ExpectTokens("....", wsSkipAll, {{tokEllipsis, "..."}, {tokDot, "."}, kEnd});
    ExpectTokens("..a", wsSkipAll, {{tokDotDot, ".."}, {tokIdentifier, "a"}, kEnd});
    ExpectTokens("|||=", wsSkipAll, {{tokLogicalOr, "||"}, {tokOrAssign, "|="}, kEnd});
    ExpectTokens("x<", wsSkipAll, {{tokIdentifier, "x"}, {tokLess, "<"}, kEnd});
}

// wsLineEnds turns line ends into tokens, and wsBlanksAndEnds does the same for blanks as well. A
// run of blanks makes one token. The last line gets its NewLine even though the input does not end
// in one, and a NewLine token stands on the line it closes.
TEST_F(TokenizerTest, WhitespaceModesMakeBlanksAndLineEndsTokens) {
    ExpectTokens("a b\nc", wsLineEnds,
                 {{tokIdentifier, "a", kAnyValue, 0},
                  {tokIdentifier, "b"},
                  {tokNewLine, "NewLine", kAnyValue, 0},
                  {tokIdentifier, "c", kAnyValue, 1},
                  {tokNewLine, "NewLine"},
                  kEnd});
    ExpectTokens("a  b", wsBlanksAndEnds,
                 {{tokIdentifier, "a"},
                  {tokWhitespace, "Whitespace"},
                  {tokIdentifier, "b"},
                  {tokNewLine, "NewLine"},
                  kEnd});
    ExpectTokens(
        "a // note\nb", wsLineEnds,
        {{tokIdentifier, "a"}, {tokNewLine, "NewLine"}, {tokIdentifier, "b"}, {tokNewLine, "NewLine"}, kEnd});
}

// A continued line must look like one line to whoever reads a directive up to its NewLine token,
// so no such token may appear between "1" and "+".
TEST_F(TokenizerTest, BackslashAtLineEndContinuesTheLineInEveryMode) {
    for (int nMode : {wsSkipAll, wsLineEnds, wsBlanksAndEnds}) {
        std::vector<CToken> tokens = ScanAllTokens("#define A 1 \\\n  + 2\n#x", nMode);
        std::vector<int> codes;
        // Blanks are left out so that one expected list can serve the three modes; what still
        // differs between them is the line ends.
        for (const CToken& token : tokens)
            if (token.nCode != tokWhitespace)
                codes.push_back(token.nCode);
        // The tokens of the define up to its real end: 58 is the code of the name A, and 59 that
        // of the numbers 1 and 2.
        std::vector<int> expected = {tokDefine, 58, 59, tokPlus, 59};
        if (nMode != wsSkipAll)
            expected.push_back(tokNewLine);
        expected.push_back(58); // "#x" on a new line is an identifier
        if (nMode != wsSkipAll)
            expected.push_back(tokNewLine);
        expected.push_back(tokEOF);
        EXPECT_EQ(codes, expected) << "mode " << nMode << ": " << Describe(tokens);
    }
    // The continued token stands on the line it was read from.
    std::vector<CToken> tokens = ScanAllTokens("x \\\ny", wsSkipAll);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].pos.nLine, 1);
    // A directive word on the continued line is not at the start of a line.
    tokens = ScanAllTokens("a \\\n#if", wsSkipAll);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].nCode, tokUnknown);
}

// With the setting on, underscores vanish from the text as well as from the value: "1_0.2_5" reads
// as "10.25". With it off, the number ends at the underscore and the rest is scanned as an
// identifier.
TEST_F(TokenizerTest, UnderscoresInNumbersFollowTheSetting) {
    theSettings.NumericsAllowUnderscoresForReadability = 1;
    ExpectTokens("1_000 1_0.2_5", wsSkipAll,
                 {{tokNumeric, "1000", 1000}, {tokNumeric, "10.25", 10.25}, kEnd});
    theSettings.NumericsAllowUnderscoresForReadability = 0;
    ExpectTokens("1_000", wsSkipAll, {{tokNumeric, "1", 1}, {tokIdentifier, "_000"}, kEnd});
}

// Token texts are cut at 199 characters, but the scanner still consumes the whole word. If it
// stopped at the limit, the rest would come back as a second token; three tokens here mean the
// name, z and the end.
TEST_F(TokenizerTest, LongTextsKeep199Characters) {
    std::string strName(250, 'q');
    std::vector<CToken> tokens = ScanAllTokens(strName + " z", wsSkipAll);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].GetText(), std::string(199, 'q'));
    EXPECT_EQ(tokens[1].GetText(), "z");
    std::string strDigits(220, '1');
    tokens = ScanAllTokens(strDigits, wsSkipAll);
    EXPECT_EQ(tokens[0].GetText().size(), 199u);
    // A name that runs past the limit up to its line's end, and one that ends its line.
    tokens = ScanAllTokens(std::string(198, 'q') + "rst\nab_9\nc", wsSkipAll);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].GetText(), std::string(198, 'q') + "r");
    EXPECT_EQ(tokens[1].GetText(), "ab_9");
    EXPECT_EQ(tokens[2].GetText(), "c");
}

// A fraction is kept as a numerator over a power of ten. The 24 digits here would need a
// denominator of 10 to the 24th, far beyond 64 bits, so the later digits are dropped. The value
// has to stay close to one third instead of overflowing.
TEST_F(TokenizerTest, FloatFractionStopsGrowingAtTheDenominatorLimit) {
    std::vector<CToken> tokens = ScanAllTokens("0.333333333333333333333333", wsSkipAll);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_TRUE(tokens[0].bIsFloat);
    EXPECT_NEAR(tokens[0].GetValue(), 1.0 / 3.0, 1e-6);
}

// Separates numbers that merely exceed 32 bits, which are clamped silently, from those that exceed
// 64 bits, which are reported. Decimal ends at the signed limit: 9223372036854775807 passes and
// the next number is reported. Hex may use all 64 bits, so sixteen F digits pass and give -1.
// Surplus fraction digits are not reported, but an integer part that is too long is.
TEST_F(TokenizerTest, NumbersBeyond64BitsAreReportedNotWrapped) {
    struct Row {
        std::string strNumber;
        bool bReported;
        double fValue;
    };
    const std::vector<Row> rows = {
        {"9223372036854775807", false, 2147483647},  {"9223372036854775808", true, 2147483647},
        {"18446744073709551617", true, 2147483647},  {"0xFFFFFFFFFFFFFFFF", false, -1},
        {"0x10000000000000000", true, 2147483647},   {"0b" + std::string(65, '1'), true, 2147483647},
        {"99999999999999999999.5", true, kAnyValue}, {"1.12345678901234567890123", false, 1.1234568},
    };
    for (const Row& row : rows) {
        // A new helper for each row keeps the messages of one number out of the next comparison.
        CCompileHelper compile;
        compile.AddFile("main.c", "x = " + row.strNumber + ";\n");
        CompileResult result = compile.ScanTokens("main.c");
        std::vector<MessageRow> expected;
        if (row.bReported)
            expected.push_back(
                {"main.c", 1, 4, "Numeric constant '" + row.strNumber + "' does not fit in 64 bits"});
        EXPECT_EQ(result.messages, expected) << row.strNumber;
        // Scanned again without the assignment around it, so that the number is token 0 and its
        // value can be read.
        std::vector<CToken> tokens = ScanAllTokens(row.strNumber, wsSkipAll);
        if (row.fValue != kAnyValue) {
            EXPECT_NEAR(tokens[0].GetValue(), row.fValue, 1e-6) << row.strNumber;
        }
    }
}

// The warning is placed at the start of the comment, column 3 counted from zero, and not at the
// backslash that causes it.
TEST_F(TokenizerTest, LineCommentEndingInBackslashIsWarned) {
    helper.AddFile("main.c", "a; // note \\\nb;\n");
    CompileResult result = helper.ScanTokens("main.c");
    std::vector<MessageRow> expected = {
        {"main.c", 1, 3, "Single line comment (i.e. \"//. . .\") ends with line continuation character"}};
    EXPECT_EQ(result.messages, expected);
}

// The numbering starts at 1 and includes the end of input, so three visible tokens give four
// messages. They are counted as information, and the setting has to be on before the scan.
TEST_F(TokenizerTest, TraceScannerRecordsADebugMessagePerToken) {
    theSettings.traceScanner = 1;
    helper.AddFile("main.c", "int x;");
    CompileResult result = helper.ScanTokens("main.c");
    std::vector<std::string> expected = {"getSourceFileToken    1>> int <<", "getSourceFileToken    2>> x <<",
                                         "getSourceFileToken    3>> ; <<",
                                         "getSourceFileToken    4>> EOF <<"};
    EXPECT_EQ(result.Texts(), expected);
    EXPECT_EQ(result.nInformation, 4);
}

// The reader stands on the directive when the name is asked for. Quotes and angle brackets are
// both accepted and stripped, while a bare word, a missing name and an unclosed quote are refused.
TEST_F(TokenizerTest, ReadsIncludeFileNames) {
    struct Row {
        std::string strLine;
        bool bRead;
        std::string strName;
    };
    const std::vector<Row> rows = {
        {"#include \"a.h\"", true, "a.h"}, {"#include   <sys/b.h> // c", true, "sys/b.h"},
        {"#include \"a.h", false, ""},     {"#include a.h", false, ""},
        {"#include", false, ""},
    };
    for (const Row& row : rows) {
        TheCompilation().sourceFiles.Reset();
        auto pFile = MakeSourceDocument(row.strLine + "\nnext");
        TheCompilation().sourceFiles.RegisterMainSourceFile(pFile.get());
        CSourceReader& reader = pFile->GetReader();
        reader.NextToken();
        ASSERT_EQ(reader.currentToken.nCode, tokInclude) << row.strLine;
        EXPECT_EQ(reader.ReadIncludeFileName(), row.bRead) << row.strLine;
        if (row.bRead) {
            // On success the name replaces the directive as the current token, with the code of a
            // string even when it was written in angle brackets.
            EXPECT_EQ(reader.currentToken.nCode, tokString);
            EXPECT_EQ(reader.currentToken.GetText(), row.strName);
        }
        // The rest of the line goes; the next line's token follows.
        reader.SkipRestOfLine();
        reader.NextToken();
        EXPECT_EQ(reader.currentToken.GetText(), "next") << row.strLine;
        EXPECT_EQ(reader.currentToken.pos.nLine, 1) << row.strLine;
    }
}

// Shows which parts of a replay come from the recording and which from the document: codes, texts
// and lines are the recorded ones, while the file index is the one the document has now.
TEST_F(TokenizerTest, RewoundReaderReplaysItsRecordingWithTheCurrentFileIndex) {
    TheCompilation().sourceFiles.Reset();
    auto pFile = MakeSourceDocument("int x = 5;\ny");
    TheCompilation().sourceFiles.RegisterMainSourceFile(pFile.get());
    CSourceReader& reader = pFile->GetReader();
    std::vector<CToken> scanned;
    // The loop tests after storing, so the end token is collected too and the count can match that
    // of the recording.
    do {
        reader.NextToken();
        scanned.push_back(reader.currentToken);
    } while (reader.currentToken.nCode != tokEOF);
    ASSERT_EQ(reader.GetRecordedCount(), int(scanned.size()));

    // The text changes under the recording, which is still valid, so the old tokens come back.
    pFile->SetLineFileIndex(3);
    pFile->GetLine(0)->SetText("zzz", 3);
    reader.Rewind();
    // The recording was not marked out of date, so Rewind chooses replay although the first line
    // now reads "zzz". Whoever changes the text has to set bRescanNeeded.
    EXPECT_TRUE(reader.bReplaying);
    for (const CToken& expected : scanned) {
        reader.NextToken();
        EXPECT_EQ(reader.currentToken.nCode, expected.nCode);
        EXPECT_EQ(reader.currentToken.GetText(), expected.GetText());
        EXPECT_EQ(reader.currentToken.pos.nFileIndex, 3);
        EXPECT_EQ(reader.currentToken.pos.nLine, expected.pos.nLine);
    }
    // Reading on past the end of the recording keeps returning the end token.
    reader.NextToken();
    EXPECT_EQ(reader.currentToken.nCode, tokEOF);

    // An out-of-date recording is dropped and the text scanned again.
    reader.bRescanNeeded = true;
    reader.Rewind();
    EXPECT_FALSE(reader.bReplaying);
    EXPECT_EQ(reader.GetRecordedCount(), 0);
    reader.NextToken();
    EXPECT_EQ(reader.currentToken.GetText(), "zzz");
    // The list was given a plain pointer to a document that this test owns, so it is emptied
    // before the document goes.
    TheCompilation().sourceFiles.Reset();
}

// After the parse the recording goes but its count stays; the next pass scans the text afresh. A
// reader not yet at its end keeps its recording, so that it can still be read.
TEST_F(TokenizerTest, AReleasedRecordingKeepsItsCountAndTheNextPassScansAgain) {
    TheCompilation().sourceFiles.Reset();
    auto pFile = MakeSourceDocument("int x = 5;\ny");
    TheCompilation().sourceFiles.RegisterMainSourceFile(pFile.get());
    CSourceReader& reader = pFile->GetReader();
    std::vector<std::string> scanned;
    // Unlike the recording, this list leaves out the end token, so its last entry is the "y" of
    // the second line.
    for (reader.NextToken(); reader.currentToken.nCode != tokEOF; reader.NextToken())
        scanned.push_back(reader.currentToken.GetText());
    const int nCount = reader.GetRecordedCount();
    ASSERT_GT(nCount, 2);

    // Replaying, half way: the release waits.
    reader.Rewind();
    ASSERT_TRUE(reader.bReplaying);
    reader.NextToken();
    // The request comes after one replayed token and must not take effect: the next token is still
    // the second of the first pass, "x".
    reader.ReleaseRecording();
    reader.NextToken();
    EXPECT_EQ(reader.currentToken.GetText(), scanned[1]);
    while (reader.currentToken.nCode != tokEOF)
        reader.NextToken();

    // Now the reader is at its end and the tokens really go. The count survives, so it no longer
    // says that a token can be fetched: asking for the first one yields an undefined token.
    reader.ReleaseRecording();
    EXPECT_EQ(reader.GetRecordedCount(), nCount);
    EXPECT_EQ(reader.GetRecordedToken(0).nCode, tokUndefined);
    // The changed line tells the two ways apart: a replay would return "y", a new scan returns
    // "zzz".
    pFile->GetLine(1)->SetText("zzz", 3);
    reader.Rewind();
    EXPECT_FALSE(reader.bReplaying);
    std::vector<std::string> again;
    for (reader.NextToken(); reader.currentToken.nCode != tokEOF; reader.NextToken())
        again.push_back(reader.currentToken.GetText());
    scanned.back() = "zzz";
    EXPECT_EQ(again, scanned);
    // The second pass records from the beginning and does not append to the old count, which would
    // have doubled it.
    EXPECT_EQ(reader.GetRecordedCount(), nCount);
    TheCompilation().sourceFiles.Reset();
}

// Each NextToken moves the current token into previousToken. Before the first call the previous
// position is line -1, just ahead of the first line, so it can be read at any time.
TEST_F(TokenizerTest, PreviousTokenIsTheOneLastConsumed) {
    TheCompilation().sourceFiles.Reset();
    auto pFile = MakeSourceDocument("a\nb");
    TheCompilation().sourceFiles.RegisterMainSourceFile(pFile.get());
    CSourceReader& reader = pFile->GetReader();
    EXPECT_EQ(reader.previousToken.pos, CSourcePosition(0, -1));
    reader.NextToken();
    reader.NextToken();
    EXPECT_EQ(reader.previousToken.GetText(), "a");
    EXPECT_EQ(reader.previousToken.pos, CSourcePosition(0, 0));
    EXPECT_EQ(reader.currentToken.pos, CSourcePosition(0, 1));
    TheCompilation().sourceFiles.Reset();
}

// ---- token tables ----

TEST(TokenTablesTest, KeywordsAreCaseSensitiveAndShareCodes) {
    const std::vector<std::pair<std::string, int>> rows = {
        {"task", 9},          {"thread", 9},  {"char", 34},     {"byte", 34},     {"#warn", 121},
        {"#warning", 121},    {"Task", 58},   {"WHILE", 58},    {"#Define", 58},  {"while", 22},
        {"compileConst", 45}, {"string", 46}, {"defined", 118}, {"#define", 108}, {"#if", 114},
        {"#endif", 117},      {"repeat", 57}, {"", 58},         {"#", 58},        {"monitor", 6},
    };
    for (const auto& [strText, nCode] : rows)
        EXPECT_EQ(LookupKeyword(strText), nCode) << strText;
    // Looking up each entry again shows that none is hidden by another one in the hash.
    for (const KeywordEntry& entry : g_keywordTable)
        EXPECT_EQ(LookupKeyword(entry.pszText), entry.nCode) << entry.pszText;
}

// A keyword that names a type opens a declaration and a struct member; one that opens a cast opens
// a declaration too. Codes that are no keywords have no class.
TEST(TokenTablesTest, KeywordClassesAgreeWithTheTypesTheyName) {
    for (const KeywordEntry& entry : g_keywordTable) {
        if (entry.nType != kwtNone) {
            EXPECT_TRUE(KeywordHasClass(entry.nCode, kwcStartsDeclaration)) << entry.pszText;
            EXPECT_TRUE(KeywordHasClass(entry.nCode, kwcStartsMember)) << entry.pszText;
        }
        if (KeywordHasClass(entry.nCode, kwcStartsCast)) {
            EXPECT_TRUE(KeywordHasClass(entry.nCode, kwcStartsDeclaration)) << entry.pszText;
        }
        EXPECT_EQ(GetKeywordType(entry.nCode), entry.nType) << entry.pszText;
    }
    // The last two codes lie just outside the valid range at either end and must be answered like
    // a code without a class. tokWhile shows that being a keyword does not imply having one.
    for (int nCode : {int(tokIdentifier), int(tokNumeric), int(tokWhile), int(tokTypedef), int(tokStruct), -1,
                      kTokenCodeCount}) {
        EXPECT_FALSE(KeywordHasClass(nCode, kwcStartsCast | kwcStartsDeclaration | kwcStartsMember)) << nCode;
        EXPECT_EQ(GetKeywordType(nCode), kwtNone) << nCode;
    }
    EXPECT_EQ(GetKeywordType(tokDouble), kwtFloat);
    EXPECT_EQ(GetKeywordType(tokWord), kwtInt);
}

// Counts the occupied slots. Two keywords that fell into one slot would make the count smaller
// than the number of keywords, so a new keyword that collides is noticed here.
TEST(TokenTablesTest, KeywordsOccupyDistinctHashSlots) {
    // The hash has to be filled before its slots are read directly.
    BuildTokenNames();
    int nFilled = 0;
    for (const KeywordEntry* pEntry : g_keywordHash)
        nFilled += pEntry != nullptr;
    EXPECT_EQ(nFilled, kKeywordCount);
    EXPECT_EQ(g_keywordHash[4095], nullptr);
}

// Where two spellings share a code, one of them is the display name: "task" and not "thread",
// "byte" and not "char", "#warn" and not "#warning".
TEST(TokenTablesTest, DisplayNames) {
    const std::vector<std::pair<int, std::string>> rows = {
        {tokEOF, "EOF"},
        {tokUndefined, "Undefined"},
        {tokUnknown, "???"},
        {tokString, "String"},
        {tokWhitespace, "Whitespace"},
        {tokNewLine, "NewLine"},
        {tokTask, "task"},
        {tokByte, "byte"},
        {tokIdentifier, "Identifier"},
        {tokNumeric, "Numeric"},
        {tokRightBrace, "}"},
        {tokRightBracket, "]"},
        {tokDotDot, ".."},
        {tokEllipsis, "..."},
        {tokReference, "#argument"},
        {tokWarningDirective, "#warn"},
        {tokStringKeyword, "string"},
        {tokAssign, "="},
        {122, "Bad token"},
        {-1, "Bad token"},
    };
    for (const auto& [nCode, strName] : rows)
        EXPECT_EQ(GetTokenName(nCode), strName) << nCode;
    // Each valid code needs a real name. Together with the row for 122 above, this means that 122
    // lies outside the range; if the codes grow that far, that row has to change.
    for (int nCode = 0; nCode < kTokenCodeCount; ++nCode)
        EXPECT_NE(GetTokenNameRef(nCode), "Bad token") << nCode;
}

// Values are reduced to 32 bits in three ways. Up to 4294967294 the bit pattern is kept, so
// 2147483648 turns into the smallest int and 4294967294 into -2. From 4294967295 upward the result
// is held at 2147483647. Below -2147483648 it is held at that smallest value.
TEST(TokenTest, SetIntKeepsThe32BitRule) {
    const std::vector<std::pair<int64_t, int32_t>> rows = {
        {0, 0},
        {2147483647, 2147483647},
        {2147483648ll, -2147483647 - 1},
        {4294967294ll, -2},
        {4294967295ll, 2147483647},
        {5000000000ll, 2147483647},
        {-2147483648ll, -2147483647 - 1},
        {-2147483649ll, -2147483647 - 1},
        {-1, -1},
    };
    for (const auto& [nIn, nOut] : rows) {
        CToken token;
        // The token first holds a fraction, so the checks below can show that SetInt also clears
        // the float flag and the float value.
        token.SetFloat(1, 2);
        token.SetInt(nIn);
        EXPECT_EQ(token.nValue, nOut) << nIn;
        EXPECT_FALSE(token.bIsFloat);
        EXPECT_EQ(token.fValue, 0.0f);
    }
}

// Distinguishes a token whose text is empty from one that has no text at all, since the two answer
// differently, and checks that copies and resets keep that difference.
TEST(TokenTest, CopiesAndTexts) {
    CToken source;
    source.nCode = tokIdentifier;
    source.SetText("alpha");
    source.pos = CSourcePosition(2, 7);
    CToken copy(source);
    EXPECT_EQ(copy.GetText(), "alpha");
    EXPECT_EQ(copy.pos, CSourcePosition(2, 7));

    // A copy of an empty text leaves the target's text empty, not missing.
    CToken empty;
    empty.nCode = tokIdentifier;
    empty.SetText("");
    copy = empty;
    EXPECT_EQ(copy.GetText(), "");
    EXPECT_EQ(copy.GetTextRef(), "");

    CToken fresh;
    fresh.nCode = tokString;
    // Without a text of its own, a string token gives an empty GetText but the placeholder "Bad
    // String" from GetTextRef, so the two calls are not interchangeable. An operator token falls
    // back to its spelling instead.
    EXPECT_EQ(fresh.GetText(), "");
    EXPECT_EQ(fresh.GetTextRef(), "Bad String");
    fresh.nCode = tokPlus;
    EXPECT_EQ(fresh.GetText(), "+");

    // Reset must drop what was copied from the source: code and text go, the integer value becomes
    // -1 and not 0, and only the new position remains.
    CToken reset = source;
    reset.Reset(CSourcePosition(1, 4));
    EXPECT_EQ(reset.nCode, tokUndefined);
    EXPECT_EQ(reset.nValue, -1);
    EXPECT_FALSE(reset.HasOwnText());
    EXPECT_EQ(reset.pos, CSourcePosition(1, 4));

    CToken number;
    // The arguments are numerator and denominator: 5 over 10 gives 0.5. The integer value is 0, so
    // code that reads nValue without testing bIsFloat loses the number.
    number.SetFloat(5, 10);
    EXPECT_TRUE(number.bIsFloat);
    EXPECT_DOUBLE_EQ(number.GetValue(), 0.5);
    EXPECT_EQ(number.nValue, 0);
}

} // namespace
