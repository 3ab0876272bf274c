// The message rules: where a report lands, which duplicates are dropped, what the counters count,
// once-only texts, inline-expansion context lines, and how lists are written into listings.
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/tokenizer.h"
#include "core/compile_message.h"
#include "core/settings.h"
#include "core/text_line.h"
#include "core/veltra_doc.h"
#include "tests/compiler/compiler_fixture.h"

#include <set>

namespace {

// A registered main file of ten lines, for reports to land on.
class CompileMessagesTest : public CompilerFixture {
  protected:
    // Besides the framework, several tests call this by hand to get an empty registry in the
    // middle of their body. The main file is registered as file 0, which is why the positions
    // below that are meant to land use 0 as their first number. Its ten lines make 0 to 9 the
    // valid line numbers.
    void SetUp() override {
        CompilerFixture::SetUp();
        pMain = MakeSourceDocument("l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9", helper.PathOf("main.c"));
        TheCompilation().sourceFiles.Reset();
        ASSERT_TRUE(TheCompilation().sourceFiles.RegisterMainSourceFile(pMain.get()));
        // ReportAtNode keeps quiet outside the passes, so a pass must be set; its name also
        // appears in the inline-expansion context lines.
        TheCompilation().nCompilePass = passBuildSyntax;
    }

    std::vector<MessageRow> Rows() const { return Messages(); }

    // The fixture owns the file; the registry is handed only a bare pointer to it.
    std::unique_ptr<CSourceFile> pMain;
};

struct Report {
    int nLine;
    int nSeverity;
    std::string strText;
    bool bDeduplicate = true;
};

// Each row makes its reports on a fresh registry and compares the kept messages and the three
// counters. A dropped duplicate must not be counted either, so the counters follow the kept rows
// and not the number of calls.
TEST_F(CompileMessagesTest, DuplicatesAreDroppedPerLineAndCountersCountWhatWasKept) {
    struct Row {
        std::string strName;
        std::vector<Report> reports;
        std::vector<MessageRow> kept;
        int nInfo, nWarnings, nErrors;
    };
    // Duplicates are judged by line and text, not by severity: "w" at 3 and then at 5 on one line
    // keeps only the first. Only severity 1 may repeat when deduplication is off; severity 2 is
    // still dropped. Severities 1 and 2 count as information, 3 as a warning and 4 to 7 as errors,
    // so the row with all seven expects 2, 1 and 4. An expected line of 0 stands for the file's
    // own list, which drops duplicates as well: "far" is reported twice and kept once.
    const std::vector<Row> rows = {
        {"same error twice on one line", {{2, 4, "bad"}, {2, 4, "bad"}}, {{"main.c", 3, 4, "bad"}}, 0, 0, 1},
        {"same error on two lines",
         {{2, 4, "bad"}, {3, 4, "bad"}},
         {{"main.c", 3, 4, "bad"}, {"main.c", 4, 4, "bad"}},
         0,
         0,
         2},
        {"same text at another severity is still a duplicate",
         {{1, 3, "w"}, {1, 5, "w"}},
         {{"main.c", 2, 3, "w"}},
         0,
         1,
         0},
        {"debug repeated without deduplication",
         {{0, 1, "trace", false}, {0, 1, "trace", false}},
         {{"main.c", 1, 1, "trace"}, {"main.c", 1, 1, "trace"}},
         2,
         0,
         0},
        {"debug repeated through ReportAt",
         {{0, 1, "trace"}, {0, 1, "trace"}},
         {{"main.c", 1, 1, "trace"}},
         1,
         0,
         0},
        {"info repeated without deduplication",
         {{0, 2, "i", false}, {0, 2, "i", false}},
         {{"main.c", 1, 2, "i"}},
         1,
         0,
         0},
        {"every severity counted",
         {{0, 1, "a"}, {0, 2, "b"}, {0, 3, "c"}, {0, 4, "d"}, {0, 5, "e"}, {0, 6, "f"}, {0, 7, "g"}},
         {{"main.c", 1, 1, "a"},
          {"main.c", 1, 2, "b"},
          {"main.c", 1, 3, "c"},
          {"main.c", 1, 4, "d"},
          {"main.c", 1, 5, "e"},
          {"main.c", 1, 6, "f"},
          {"main.c", 1, 7, "g"}},
         2,
         1,
         4},
        {"severity 0 reports nothing", {{0, 0, "none"}}, {}, 0, 0, 0},
        {"line -1 is the first line", {{-1, 3, "top"}}, {{"main.c", 1, 3, "top"}}, 0, 1, 0},
        {"a line past the end goes to the file's own list",
         {{10, 4, "past"}, {60000, 4, "far"}, {60000, 4, "far"}},
         {{"main.c", 0, 4, "past"}, {"main.c", 0, 4, "far"}},
         0,
         0,
         2},
    };
    for (const Row& row : rows) {
        // Without a fresh start the counters would add up from row to row. As the framework also
        // calls SetUp before the loop and TearDown after it, both have to bear being run twice in
        // a row.
        SetUp();
        for (const Report& report : row.reports) {
            CSourcePosition position(0, report.nLine);
            if (report.bDeduplicate)
                ReportTextAt(position, report.nSeverity, report.strText);
            else
                AddCompileMessage(position, TheCompilation().sourceFiles, report.nSeverity, report.strText,
                                  false, false);
        }
        EXPECT_EQ(Rows(), row.kept) << row.strName;
        EXPECT_EQ(TheCompilation().sourceFiles.nInformationCount, row.nInfo) << row.strName;
        EXPECT_EQ(TheCompilation().sourceFiles.nWarningCount, row.nWarnings) << row.strName;
        EXPECT_EQ(TheCompilation().sourceFiles.nErrorCount, row.nErrors) << row.strName;
        TearDown();
    }
}

TEST_F(CompileMessagesTest, HighestSeverityAndLineMarkers) {
    // The registry's highest severity starts at 2 with nothing reported, so only a warning or
    // worse can raise it.
    EXPECT_EQ(TheCompilation().sourceFiles.nHighestSeverity, 2);
    ReportTextAt(CSourcePosition(0, 4), sevWarning, "w");
    EXPECT_EQ(TheCompilation().sourceFiles.nHighestSeverity, 3);
    ReportTextAt(CSourcePosition(0, 5), sevFatal, "f");
    ReportTextAt(CSourcePosition(0, 5), sevInfo, "i");
    // The value is a maximum, not the latest severity: the information message after the fatal one
    // leaves it at 6.
    EXPECT_EQ(TheCompilation().sourceFiles.nHighestSeverity, 6);
    EXPECT_EQ(pMain->GetLineMarkers(4) & markerMessages, markerMessageWarning);
    // Markers on a line add up. The fatal message sets the error marker, the later information
    // message adds its own, and neither replaces the other.
    EXPECT_EQ(pMain->GetLineMarkers(5) & markerMessages, markerMessageError | markerMessageInfo);
    EXPECT_EQ(pMain->GetMessageLine(5)->GetHighestSeverity(), 6);
    // The next compile's registration takes the messages off the lines again.
    TheCompilation().sourceFiles.Reset();
    TheCompilation().sourceFiles.RegisterMainSourceFile(pMain.get());
    EXPECT_EQ(pMain->GetLineMarkers(5) & markerMessages, 0u);
    EXPECT_TRUE(Rows().empty());
    // The highest severity falls back to its starting value of 2, not to 0.
    EXPECT_EQ(TheCompilation().sourceFiles.nHighestSeverity, 2);
}

// Only file 0 is registered, so the file numbers -1, 1 and 7 all miss. The call must then answer
// false and leave both the messages and the error counter alone.
TEST_F(CompileMessagesTest, PositionsOutsideTheRegistryRecordNothing) {
    for (const CSourcePosition& position :
         {CSourcePosition(-1, 0), CSourcePosition(1, 0), CSourcePosition(7, 2)})
        EXPECT_FALSE(AddCompileMessage(position, TheCompilation().sourceFiles, sevError, "x", false, true));
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(TheCompilation().sourceFiles.nErrorCount, 0);
}

// The reports with the same text go to different lines on purpose. The duplicate rule works per
// line and would keep both, so a dropped second report can only come from the once-only memory.
TEST_F(CompileMessagesTest, OnceOnlyTextsFollowTheSetting) {
    theSettings.SingleTypedefConversionError = 1;
    ReportOnce(CSourcePosition(0, 1), sevWarning, "conversion");
    ReportOnce(CSourcePosition(0, 2), sevWarning, "conversion");
    EXPECT_EQ(Rows(), (std::vector<MessageRow>{{"main.c", 2, 3, "conversion"}}));

    // Starts again with nothing remembered, so that the two rows below show the setting at 0 and
    // not leftovers from the first half.
    SetUp();
    theSettings.SingleTypedefConversionError = 0;
    ReportOnce(CSourcePosition(0, 1), sevWarning, "conversion");
    ReportOnce(CSourcePosition(0, 2), sevWarning, "conversion");
    EXPECT_EQ(Rows().size(), 2u);

    // Nine texts are remembered; the tenth is reported every time.
    SetUp();
    theSettings.SingleTypedefConversionError = 1;
    // Ten different texts on one line are all kept, which gives rows 0 to 9. Texts 1 to 9 fill the
    // memory and text 10 finds no room.
    for (int i = 1; i <= 10; ++i)
        ReportOnce(CSourcePosition(0, 0), sevWarning, "text " + std::to_string(i));
    // Text 9 is remembered and dropped. Text 10 is kept on both new lines, which makes 10 + 2 = 12
    // rows.
    ReportOnce(CSourcePosition(0, 1), sevWarning, "text 9");
    ReportOnce(CSourcePosition(0, 1), sevWarning, "text 10");
    ReportOnce(CSourcePosition(0, 2), sevWarning, "text 10");
    std::vector<MessageRow> rows = Rows();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[10], (MessageRow{"main.c", 2, 3, "text 10"}));
    EXPECT_EQ(rows[11], (MessageRow{"main.c", 3, 3, "text 10"}));
    // The count stops at 9 although text 10 was reported three times.
    EXPECT_EQ(TheCompilation().sourceFiles.nOnceOnlyCount, 9);

    // A new compile forgets them.
    SetUp();
    ReportOnce(CSourcePosition(0, 1), sevWarning, "text 1");
    EXPECT_EQ(Rows().size(), 1u);
}

// While more than one inline expansion is open, a message is recorded at its own position and once
// more for each nesting step, with the pass name and the original text inside. A single open
// expansion adds nothing.
TEST_F(CompileMessagesTest, InlineExpansionsAddContextLines) {
    TheCompilation().nCompilePass = passEmitCode;
    PushInlineExpansion(CSourcePosition(0, 1), "outer");
    ReportTextAt(CSourcePosition(0, 8), sevError, "depth one");
    EXPECT_EQ(Rows().size(), 1u);

    PushInlineExpansion(CSourcePosition(0, 2), "middle");
    PushInlineExpansion(CSourcePosition(0, 3), "inner");
    EXPECT_EQ(GetInlineExpansionDepth(), 3);
    EXPECT_EQ(GetInlineExpansionPosition(), CSourcePosition(0, 3));
    ReportTextAt(CSourcePosition(0, 9), sevError, "too big");
    std::vector<MessageRow> expected = {
        {"main.c", 2, 4,
         "Expansion (nesting 1 of 2) of inline procedure call 'middle'. Pass 'Emit Code'\n          too big"},
        {"main.c", 3, 4,
         "Expansion (nesting 2 of 2) of inline procedure call 'inner'. Pass 'Emit Code'\n          too big"},
        {"main.c", 9, 4, "depth one"},
        {"main.c", 10, 4, "too big"},
    };
    EXPECT_EQ(Rows(), expected);

    // Dropping 'inner' leaves two open, and the new name replaces 'middle', now the innermost. One
    // context row remains, so its text has no "nesting 1 of 1" part.
    PopInlineExpansion();
    SetInlineExpansionName("renamed");
    TheCompilation().nCompilePass = passBuildSyntax;
    ReportTextAt(CSourcePosition(0, 7), sevWarning, "w");
    std::vector<MessageRow> rows = Rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1],
              (MessageRow{"main.c", 2, 3,
                          "Expansion of inline procedure call 'renamed'. Pass 'BuildSyntax'\n          w"}));
}

TEST_F(CompileMessagesTest, ReportAtNodeOnlyDuringThePasses) {
    CSyntaxObject node;
    node.pos = CSourcePosition(0, 3);
    // The passes run from 0 to 2; the values just outside, -1 and 3, check both ends of the range.
    const std::vector<std::pair<int, bool>> passes = {
        {-1, false}, {0, true}, {1, true}, {2, true}, {3, false}};
    for (const auto& [nPass, bRecorded] : passes) {
        // SetUp sets the pass itself, so the pass under test must be stored after it.
        SetUp();
        TheCompilation().nCompilePass = nPass;
        ReportAtNode(&node, sevError, "Symbol '%s' is wrong", "abc");
        EXPECT_EQ(Rows().size(), bRecorded ? 1u : 0u) << "pass " << nPass;
        if (bRecorded) {
            EXPECT_EQ(Rows()[0], (MessageRow{"main.c", 4, 4, "Symbol 'abc' is wrong"}));
        }
        // The plain text form reports in every pass.
        ReportTextAtNode(&node, sevWarning, "plain");
        // Both reports hit the same line, but their texts differ, so the duplicate rule does not
        // hide the second.
        EXPECT_EQ(Rows().size(), bRecorded ? 2u : 1u) << "pass " << nPass;
    }
}

// The setting changes only the severity, 3 when it is on and 4 when it is off; the wording stays
// the same. Negative constants keep their sign in the text.
TEST_F(CompileMessagesTest, ConstantOutOfRangeFollowsTheSetting) {
    theSettings.TreatOutOfRangeConstantInitializationsAsWarning = 1;
    ReportConstantOutOfRange(300, "byte", CSourcePosition(0, 1));
    theSettings.TreatOutOfRangeConstantInitializationsAsWarning = 0;
    ReportConstantOutOfRange(-70000, "short", CSourcePosition(0, 2));
    std::vector<MessageRow> expected = {
        {"main.c", 2, 3, "Numeric constant '300' outside of 'byte' value range. It will be truncated."},
        {"main.c", 3, 4, "Numeric constant '-70000' outside of 'short' value range. It will be truncated."},
    };
    EXPECT_EQ(Rows(), expected);
}

TEST_F(CompileMessagesTest, UnexpectedTokenNamesTheTokenLastConsumedAndMovesOn) {
    CSourceReader& reader = pMain->GetReader();
    pMain->GetLine(2)->SetText("a ; b", 5);
    TheCompilation().pCurrentTokenSource = &reader;
    // Reads until ";" is the current token, which makes "a" the one consumed last. The lines
    // before this one hold no ";", so the loop cannot stop early.
    do
        reader.NextToken();
    while (reader.currentToken.GetText() != ";");
    ReportUnexpectedToken(); // names "a", stands at ";", moves on to "b"
    EXPECT_EQ(reader.currentToken.GetText(), "b");
    // Unlike the call before it, this one names the current token, so it reports "b" and not the
    // ";" that was passed over.
    ReportUnexpectedCurrentToken();
    // The reader comes from pMain, which goes away with the fixture, so the compilation must not
    // keep pointing to it.
    TheCompilation().pCurrentTokenSource = nullptr;
    std::vector<MessageRow> expected = {{"main.c", 3, 4, "Unexpected scanner token-> 'a'"},
                                        {"main.c", 3, 4, "Unexpected scanner token-> 'b'"}};
    EXPECT_EQ(Rows(), expected);
}

// ---- lists and their writing ----

TEST(CompileMessageListTest, AddRecordSpliceAndHighestSeverity) {
    CCompileMessageList list;
    // An empty list answers 0, unlike the registry, whose highest severity starts at 2.
    EXPECT_EQ(list.GetHighestSeverity(), 0);
    EXPECT_NE(AddCompileMessageRecord(list, 3, g_posNone, "a", false, true), nullptr);
    // The text is refused although deduplication is off, because only severity 1 may repeat. That
    // leaves "a" and two "d", and the refused severity 5 does not raise the highest severity above
    // 3.
    EXPECT_EQ(AddCompileMessageRecord(list, 5, g_posNone, "a", false, false), nullptr);
    EXPECT_NE(AddCompileMessageRecord(list, 1, g_posNone, "d", false, false), nullptr);
    EXPECT_NE(AddCompileMessageRecord(list, 1, g_posNone, "d", false, false), nullptr);
    EXPECT_EQ(AddCompileMessageRecord(list, 1, g_posNone, "d", false, true), nullptr);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetHighestSeverity(), 3);
    EXPECT_EQ(list.GetHead()->GetKind(), uint32_t(kindCompileMessage));

    CCompileMessageList target;
    AddCompileMessageRecord(target, 6, g_posNone, "t", false, true);
    // Splice moves the messages of its first argument in front of those of the second and leaves
    // the first empty: three plus one make four, with "a" at the head.
    CCompileMessageList::Splice(list, target);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(target.GetCount(), 4);
    EXPECT_EQ(target.GetHead()->strText, "a");
    EXPECT_EQ(target.GetHighestSeverity(), 6);
    EXPECT_TRUE(target.HasMessageFor(target.GetHead()->pNext->nSerial));
    AddCompileMessageRecord(target, 2, g_posNone, "after splice", false, true);
    EXPECT_EQ(target.GetCount(), 5);
    // The spliced list still knows the texts of both.
    for (const char* pszText : {"a", "d", "t", "after splice"})
        EXPECT_EQ(AddCompileMessageRecord(target, 4, g_posNone, pszText, false, true), nullptr) << pszText;
    // The emptied list has forgotten its texts, so "a" counts as new there. RemoveAll below has
    // the same effect on the target.
    EXPECT_NE(AddCompileMessageRecord(list, 4, g_posNone, "a", false, true), nullptr);
    target.RemoveAll();
    EXPECT_NE(AddCompileMessageRecord(target, 4, g_posNone, "t", false, true), nullptr);
}

// The texts differ, so none is dropped as a duplicate, and a repeated serial would leave the set
// smaller than 100.
TEST(CompileMessageListTest, SerialsNeverRepeat) {
    CCompileMessageList list;
    for (int i = 0; i < 100; ++i)
        AddCompileMessageRecord(list, 4, g_posNone, std::to_string(i), false, true);
    std::set<uint32_t> serials;
    for (const CCompileMessage* p = list.GetHead(); p; p = p->pNext)
        serials.insert(p->nSerial);
    EXPECT_EQ(serials.size(), 100u);
}

// Each tag with its colon is ten characters wide, so a second line indented by ten spaces lines up
// with the text of the first. Blanks and tabs at the end of the text are cut off, and severity 9
// gets the same tag as 6.
TEST(CompileMessageListTest, WritesTagAndTextOnOneLine) {
    const std::vector<std::pair<int, std::string>> rows = {
        {1, "**Debug**:t"}, {2, "**Info***:t"}, {3, "*Warning*:t"}, {4, "**Error**:t"},
        {5, "**Severe*:t"}, {6, "**FATAL**:t"}, {9, "**FATAL**:t"},
    };
    for (const auto& [nSeverity, strLine] : rows) {
        CVeltraDoc document;
        CCompileMessage message(CSourcePosition(0, 2), nSeverity, "t  \t", false);
        WriteMessageLine(&document, message);
        EXPECT_EQ(DocumentLines(document), std::vector<std::string>{strLine}) << nSeverity;
        // The written line carries the serial of its message, which ties a listing line back to
        // the message it shows.
        EXPECT_EQ(document.GetLine(0)->nLineRefId, message.nSerial);
    }
    CVeltraDoc document;
    CCompileMessage message(g_posNone, 4, "first\n          second", false);
    WriteMessageLine(&document, message);
    EXPECT_EQ(DocumentLines(document), (std::vector<std::string>{"**Error**:first", "          second"}));
}

// Sixty warnings, one severe and one fatal message go in. Warnings 0 to 50 fill the 51 places, the
// other nine are left out, and the last two are written regardless, giving 53 lines.
TEST(CompileMessageListTest, WriteShowsAtMost51ButAlwaysTheSevereOnes) {
    CCompileMessageList list;
    for (int i = 0; i < 60; ++i)
        AddCompileMessageRecord(list, 3, g_posNone, "warning " + std::to_string(i), false, true);
    AddCompileMessageRecord(list, 5, g_posNone, "severe", false, true);
    AddCompileMessageRecord(list, 6, g_posNone, "fatal", false, true);
    CVeltraDoc document;
    list.Write(&document, 3, false);
    std::vector<std::string> lines = DocumentLines(document);
    ASSERT_EQ(lines.size(), 53u);
    EXPECT_EQ(lines[50], "*Warning*:warning 50");
    EXPECT_EQ(lines[51], "**Severe*:severe");
    EXPECT_EQ(lines[52], "**FATAL**:fatal");

    // Messages below the minimum are written while few were written; flagged ones can be skipped.
    CCompileMessageList mixed;
    AddCompileMessageRecord(mixed, 1, g_posNone, "debug", false, true);
    AddCompileMessageRecord(mixed, 4, g_posNone, "attached", true, true);
    AddCompileMessageRecord(mixed, 4, g_posNone, "free", false, true);
    CVeltraDoc second;
    // The last argument leaves out flagged messages, so "attached" is missing although its
    // severity is above the minimum of 3, while "debug" is written from below it.
    mixed.Write(&second, 3, true);
    EXPECT_EQ(DocumentLines(second), (std::vector<std::string>{"**Debug**:debug", "**Error**:free"}));
}

TEST(CompileMessageListTest, CompileHelperListsTheMessages) {
    CCompileHelper helper;
    // The number has twenty digits and exceeds the largest unsigned 64-bit value,
    // 18446744073709551615. After C++ escaping, the second line ends in a single backslash, which
    // triggers the warning.
    helper.AddFile("main.c", "x = 99999999999999999999;\n// end \\\n");
    CompileResult result = helper.ScanTokens("main.c");
    ASSERT_TRUE(result.bOpened);
    EXPECT_EQ(result.nErrors, 1);
    EXPECT_EQ(result.nWarnings, 1);
    EXPECT_EQ(result.strListing,
              "**Error**:Numeric constant '99999999999999999999' does not fit in 64 bits\n"
              "*Warning*:Single line comment (i.e. \"//. . .\") ends with line continuation character");
    EXPECT_EQ(FormatMessageRow(result.messages[0]),
              "main.c:1: Error: Numeric constant '99999999999999999999' does not fit in 64 bits");
}

} // namespace
