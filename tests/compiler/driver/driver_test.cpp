// The compile driver from the compile command down: the order of the input files, pass 0's
// top-level loop and its error ceiling, the whole-program checks, the hand-over to code
// generation, the statistics and the summary.
#include "tests/compiler/driver/driver_fixture.h"

#include "compiler/codegen/nxt_program_image.h"
#include "compiler/frontend/compiler_tables.h"
#include "compiler/frontend/precompiled_headers.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "core/platform_model.h"
#include "core/veltra_doc.h"
#include "platform/modal.h"

#include <functional>
#include <utility>

namespace {

// Code generation that records what the driver asks of it.
class CRecordingCodeGeneration : public ICodeGeneration {
  public:
    // Answering true lets the driver go on to passes 1 and 2 after a clean pass 0. With no
    // generator set, a compile ends after pass 0 instead.
    bool CanGenerateCode() const override { return true; }
    void ReleaseCode(CProgramNode&) override { ++nReleases; }
    // The size has nothing to do with the program compiled: a test picks it through nMemorySize to
    // land below or above the platform's limit.
    int32_t ComputeProgramMemorySize(CProgramNode&) override { return nMemorySize; }
    // Keeps the pass number the driver has set at the moment of the call, so the vector shows how
    // many passes ran, which ones and in what order.
    void RunCodeGenerationPass(CProgramNode&) override { passes.push_back(TheCompilation().nCompilePass); }
    // Every program here has a task main, which lists the pool in its own code.
    bool PlaceConstantPoolListing(CProgramNode&) override { return true; }
    void ListConstantPool(CProgramNode&) override { ++nPoolListings; }
    void ClearConstantPool() override { ++nPoolClears; }

    int32_t nMemorySize = 10;
    std::vector<int> passes;
    int nReleases = 0;
    int nPoolListings = 0;
    int nPoolClears = 0;
};

// strLine has to bring its own newline. Since each copy is then one source line, text appended
// after n copies starts on line n + 1, which the line numbers expected by the tests rely on.
std::string RepeatLine(const std::string& strLine, int nTimes) {
    std::string strText;
    for (int i = 0; i < nTimes; ++i)
        strText += strLine;
    return strText;
}

} // namespace

// The plain sentence needs both counts to be zero: two warnings without an error already give the
// counted form. The counted form has no singular, hence "1 Warnings".
TEST(CompileSummary, Texts) {
    EXPECT_EQ(FormatCompileSummary(0, 0), "No compile errors");
    EXPECT_EQ(FormatCompileSummary(3, 1), "3 Errors, 1 Warnings");
    EXPECT_EQ(FormatCompileSummary(0, 2), "0 Errors, 2 Warnings");
}

TEST_F(DriverFixture, DiagnosticsProgramStopsBeforeCodeGeneration) {
    EXPECT_FALSE(CompileText("task main()\n"
                             "{\n"
                             "  int x;\n"
                             "  x == 3;\n"
                             "  if (x = 3) {}\n"
                             "  x = 1 / 0;\n"
                             "  x = 1 << 32;\n"
                             "}\n"));
    const std::vector<std::string> expected = {
        "main.c:4: Warning: Meaningless statement. Did you mean '=' instead of '=='?",
        "main.c:5: Warning: Assignment '=' embedded in expression",
        "main.c:5: Error: Assignment '=' embedded in 'if' conditional expression. Should be '=='!!",
        "main.c:6: Error: Constant expression division by zero",
        "main.c:7: Error: Shift value is out of range 0..31",
    };
    EXPECT_EQ(MessageLines(), expected);
    EXPECT_EQ(shell.strSummary, "3 Errors, 2 Warnings");
    EXPECT_EQ(shell.failures, std::vector<std::string>{kCodeGenerationNotPerformed});
    EXPECT_EQ(TheCompilation().nCompilePass, passEmitCode); // errors take pass 0 straight to 2
    // The shell adds one for each BeginWaitCursor and takes one off for each EndWaitCursor, so
    // zero means the pair stays balanced on the failing path too.
    EXPECT_EQ(shell.nWaitCursorDepth, 0);
    EXPECT_EQ(shell.nRobotWindowCloses, 1);
}

// A lone ';' passes without a message although it declares no task main, while a file with no text
// at all gives both the missing 'main' and the empty-file message.
TEST_F(DriverFixture, TopLevelStatements) {
    const struct {
        const char* pszName;
        const char* pszText;
        std::vector<std::string> messages;
    } kCases[] = {
        {"clean.c", "task main()\n{\n  int x;\n  x = 1;\n  x = x + 1;\n}\n", {}},
        {"null.c", ";\n", {}},
        {"empty.c",
         "",
         {"empty.c:1: Fatal: No 'main' statement block defined",
          "empty.c:1: Severe: User program file is empty"}},
        {"if.c",
         "if (1) {}\ntask main() {}\n",
         {"if.c:1: Error: Executable statements not valid in 'main' declaration block"}},
        {"braces.c", "{\n}\n", {}}, // a top-level block is the body of task main
    };
    // The result of CompileText is left unchecked because some cases are meant to fail. Each case
    // has its own file name, since a file is read once per test, and the comparison is exact, so a
    // message left over from the case before would show up here.
    for (const auto& c : kCases) {
        CompileText(c.pszText, c.pszName);
        EXPECT_EQ(MessageLines(), c.messages) << c.pszName;
    }
}

// The 'if' is reported as an error but still linked into the program, so the count is 2 (the 'if'
// and task main) and the 'if' keeps its place at the front.
TEST_F(DriverFixture, RejectedStatementsStayInTheProgram) {
    CompileText("if (1) {}\ntask main() {}\n");
    ASSERT_NE(TheCompilation().pProgramNode, nullptr);
    EXPECT_EQ(TheCompilation().pProgramNode->GetStatementCount(), 2);
    EXPECT_EQ(TheCompilation().pProgramNode->GetFirstStatement()->GetStatementType(), stmtIf);
}

// Both sides of the ceiling are tried: one hundred errors still let the parse reach the end of the
// file, one more ends it.
TEST_F(DriverFixture, TheHundredAndFirstErrorStopsParsing) {
    const std::string strMain = "task main() {}\n";
    CompileText(RepeatLine("if (1) {}\n", 100) + strMain, "hundred.c");
    EXPECT_EQ(TheCompilation().sourceFiles.nErrorCount, 100);
    EXPECT_FALSE(HasMessage("Too many errors. Compilation aborted"));

    CompileText(RepeatLine("if (1) {}\n", 101) + strMain + "if (1) {}\n", "more.c");
    const std::vector<MessageRow> rows = Messages();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), (MessageRow{"more.c", 102, sevFatal, "Too many errors. Compilation aborted"}));
    EXPECT_EQ(TheCompilation().sourceFiles.nErrorCount, 102); // the rest, task main included, is not parsed
    EXPECT_EQ(TheCompilation().pProgramNode->GetStatementCount(), 101);
}

TEST_F(DriverFixture, MissingSystemIncludeFileIsFatal) {
    theSettings.IncludeSystemDefinitions = 1;
    EXPECT_FALSE(CompileText("task main() {}\n"));
    EXPECT_EQ(MessageLines(), std::vector<std::string>{"main.c:1: Fatal: Cannot open system include file '" +
                                                       helper.PathOf("Includes/VeltraIncludes.h") + "'"});
    EXPECT_EQ(shell.nWaitCursorDepth, 0);
    EXPECT_EQ(shell.failures, std::vector<std::string>{kCodeGenerationNotPerformed});
}

// Each file checks that the one read before it has been read: the system include file first, then
// the feature include files from the last opened back to the first, then the main file.
TEST_F(DriverFixture, InputFilesAreReadSystemFirstThenFeaturesInReverseThenMain) {
    // The settings must be in place before CompileText, because the compile command opens the
    // system and feature files itself.
    theSettings.IncludeSystemDefinitions = 1;
    theSettings.FeatureType = 1 | 4; // Basic and FTC
    helper.AddFile("Includes/VeltraIncludes.h", "#define SYSTEM_READ\n");
    // Macros carry over from one input file to the next, so each file can test for the one its
    // predecessor defines. A wrong order trips an #error, and the empty message list further down
    // proves the whole chain: system, FTC, Basic, main.
    helper.AddFile("Includes/FeatureFTC.c", "#ifndef SYSTEM_READ\n#error \"FTC before system\"\n#endif\n"
                                            "#define FTC_READ\n");
    helper.AddFile("Includes/FeatureBasic.c", "#ifndef FTC_READ\n#error \"Basic before FTC\"\n#endif\n"
                                              "#define BASIC_READ\n");
    EXPECT_TRUE(CompileText("#ifndef BASIC_READ\n#error \"main before Basic\"\n#endif\ntask main() {}\n"));
    EXPECT_EQ(MessageLines(), std::vector<std::string>{});
    // Registered in the order of opening: main, the features by bit, the system include file.
    ASSERT_EQ(TheCompilation().sourceFiles.GetCount(), 4);
    // The index is the order of opening, which differs from the order of reading: the system
    // include file is read first yet sits at index 3, and FeatureBasic.c is opened before
    // FeatureFTC.c but read after it.
    EXPECT_EQ(TheCompilation().sourceFiles.GetFile(0)->GetKind(), sfMain);
    EXPECT_EQ(TheCompilation().sourceFiles.GetSourceFileName(1), "FeatureBasic.c");
    EXPECT_EQ(TheCompilation().sourceFiles.GetFile(1)->GetKind(), sfFeatureInclude);
    EXPECT_EQ(TheCompilation().sourceFiles.GetSourceFileName(2), "FeatureFTC.c");
    EXPECT_EQ(TheCompilation().sourceFiles.GetSourceFileName(3), "VeltraIncludes.h");
    EXPECT_EQ(TheCompilation().sourceFiles.GetFile(3)->GetKind(), sfSystemInclude);
    // The precompiled-header list holds the main, system and feature files after a full build.
    EXPECT_EQ(TheCompilation().sourceFiles.cachedFiles.size(), 4u);
}

// Bits 1 and 4 ask for two feature files and just the second is written. The count of 2 is the
// main file plus FeatureFTC.c, so a missing feature file is not registered, in contrast to a
// missing system include file, which is fatal.
TEST_F(DriverFixture, MissingFeatureFileIsSkippedSilently) {
    theSettings.FeatureType = 1 | 4;
    helper.AddFile("Includes/FeatureFTC.c", "#define FTC_READ\n");
    EXPECT_TRUE(CompileText("#ifndef FTC_READ\n#error \"no FTC\"\n#endif\ntask main() {}\n"));
    EXPECT_EQ(MessageLines(), std::vector<std::string>{});
    EXPECT_EQ(TheCompilation().sourceFiles.GetCount(), 2);
}

TEST_F(DriverFixture, SystemIncludeStatementsComeFirstAndAreDeletedWithTheProgram) {
    theSettings.IncludeSystemDefinitions = 1;
    // Two declarations, so two system statements: this is the 2 expected of keptSystemNodes below.
    helper.AddFile("Includes/VeltraIncludes.h", "int nSystemValue;\nconst int kSystemLimit = 4;\n");
    EXPECT_TRUE(CompileText("task main()\n{\n  nSystemValue = kSystemLimit;\n}\n"));
    // The variable is declared in the system include file, but the message names the line in the
    // main file that writes it. The constant is read there and gets no message.
    EXPECT_EQ(MessageLines(), std::vector<std::string>{
                                  "main.c:3: Info: 'nSystemValue' is written but has no read references"});
    ASSERT_NE(TheCompilation().pProgramNode->GetFirstStatement(), nullptr);
    // The first statement of the program carries the system flag, which shows that the include
    // file's declarations are linked ahead of task main.
    EXPECT_TRUE(TheCompilation().pProgramNode->GetFirstStatement()->bInSystemIncludeFile);
    TheCompilation().pProgramNode->KeepSystemNodes();
    EXPECT_EQ(TheCompilation().keptSystemNodes.nCount, 2);
    // The next compile command deletes every statement, the kept ones included.
    EXPECT_TRUE(CompileText("task main() {}\n", "second.c"));
    EXPECT_EQ(TheCompilation().keptSystemNodes.nCount, 0);
    EXPECT_EQ(MessageLines(), std::vector<std::string>{});
}

// The file is written once and compiled twice through CompileFile, so the second run has to start
// from the same state as the first. A symbol or reference mark left behind would change the
// messages about 'a' and 'g', which depend on the reads and writes found.
TEST_F(DriverFixture, CompilingTwiceGivesTheSameMessages) {
    helper.AddFile("twice.c", "int g;\ntask main()\n{\n  int a;\n  a = g;\n}\n");
    CompileFile("twice.c");
    const std::vector<std::string> first = MessageLines();
    CompileFile("twice.c");
    EXPECT_EQ(MessageLines(), first);
    const std::vector<std::string> expected = {
        "twice.c:5: Info: 'a' is written but has no read references",
        "twice.c:5: Warning: Read references exist to variable 'g', but it's value is never initialized",
    };
    EXPECT_EQ(first, expected);
}

// Two names are easy to mix up here: "_main__" is the procedure symbol and segment name of the
// program node as a whole, while "main" is the segment of the task the user wrote.
TEST_F(DriverFixture, MainProcedureIsDeclaredAndRead) {
    CompileText("task main() {}\n");
    CSymbol* pMain = FindSymbolByName(TheCompilation().pGlobalSymbolTable, "_main__");
    ASSERT_NE(pMain, nullptr);
    EXPECT_TRUE(pMain->bRead);
    EXPECT_EQ(TheCompilation().pProgramNode->pProcedureSymbol, pMain);
    EXPECT_EQ(TheCompilation().pProgramNode->GetSegmentName(), "_main__");
    ASSERT_NE(TheCompilation().pMainTaskSegment, nullptr);
    EXPECT_EQ(TheCompilation().pMainTaskSegment->GetSegmentName(), "main");
    // Both built-in parameter functions are declared again after the reset.
    EXPECT_NE(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "parameterType"), nullptr);
    EXPECT_NE(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "parameterIndex"), nullptr);
}

// The recorder stands in for the real generator, so this checks the driver's calls and their
// order, not any code.
TEST_F(DriverFixture, CleanCompileRunsBothCodeGenerationPasses) {
    CRecordingCodeGeneration generation;
    SetCodeGeneration(&generation);
    EXPECT_TRUE(CompileText("task main()\n{\n  int x;\n  x = 2;\n  x = x * 3;\n}\n"));
    EXPECT_EQ(generation.passes, (std::vector<int>{passAssignAddresses, passEmitCode}));
    EXPECT_EQ(generation.nPoolListings, 0); // task main lists the pool in its own code
    EXPECT_EQ(generation.nPoolClears, 1);
    // The 10 is the recorder's default nMemorySize, so the driver stores what
    // ComputeProgramMemorySize answers in the program node.
    EXPECT_EQ(TheCompilation().pProgramNode->nVariableMemorySize, 10);
    EXPECT_EQ(shell.strSummary, "No compile errors");
    EXPECT_TRUE(shell.failures.empty());
}

TEST_F(DriverFixture, TooLittleVariableMemoryStopsBeforePassTwo) {
    CRecordingCodeGeneration generation;
    // One above the platform's variable memory is the smallest size that has to fail.
    generation.nMemorySize = GetPlatformDescriptor().nVariableMemory + 1;
    SetCodeGeneration(&generation);
    EXPECT_FALSE(CompileText("task main() {}\n"));
    EXPECT_EQ(generation.passes, std::vector<int>{passAssignAddresses});
    EXPECT_EQ(MessageLines(), std::vector<std::string>{"main.c:0: Severe: Not enough space for variables"});
    EXPECT_EQ(shell.failures, std::vector<std::string>{kCodeGenerationNotPerformed});
}

// The division by zero is found in pass 0, so the generator is not asked for a single pass,
// although it says it can generate code.
TEST_F(DriverFixture, ErrorsPreventCodeGeneration) {
    CRecordingCodeGeneration generation;
    SetCodeGeneration(&generation);
    EXPECT_FALSE(CompileText("task main()\n{\n  int x;\n  x = 1 / 0;\n}\n"));
    EXPECT_TRUE(generation.passes.empty());
    EXPECT_EQ(generation.nPoolListings, 0);
}

// Having no generator is not a failure: the result is true, the summary is the clean one and the
// shell gets no "not performed" message. The pass number stays where pass 0 left it.
TEST_F(DriverFixture, WithoutCodeGenerationACleanCompileEndsAfterPassZero) {
    SetCodeGeneration(nullptr);
    EXPECT_TRUE(CompileText("task main() {}\n"));
    EXPECT_EQ(TheCompilation().nCompilePass, passBuildSyntax);
    EXPECT_EQ(shell.strSummary, "No compile errors");
    EXPECT_TRUE(shell.failures.empty());
}

TEST_F(DriverFixture, StatisticsFollowTheSetting) {
    CVeltraDoc statistics;
    // The shell keeps a plain pointer to this local document, so no compile may run through the
    // shell once the test body has ended.
    shell.pStatistics = &statistics;
    CompileText("task main() {}\n");
    // The shell offers a document here, so it is the setting that keeps the statistics from being
    // written.
    EXPECT_EQ(statistics.GetLineCount(), 0); // off by default

    theSettings.ShowCompileStatistics = 1;
    CompileText("task main()\n{\n  int x;\n  x = 1;\n  x = x + 1;\n}\n", "stats.c");
    // Numbers vary with the machine: each run of digits (with ',', '.' and '-') reads as 0.
    const std::vector<std::string> expected = {
        "",
        "Compile Statistics:  (stats.c)",
        "        6 User Source file lines,        0 tokens",
        "        0 System Include file lines,      0 tokens",
        "        0 Errors, 0 Warnings, 0 Info Messages",
        "        0 Used memory locations (of 0), 0 Tasks, 0 Procedures",
        "        0 Constant Pool Size (in bytes)",
        "        0 Total code bytes, (after 0 bytes removed during optimization)",
        "                                 CPU     .....Lines/sec....",
        "                             Seconds         Total   Source",
        "     Scanner/parsing: Setup    0.000             0        0",
        "    Scanner/parsing: System    0.000             0        0",
        "Scanner/parsing: User Files    0.000             0        0",
        "            Code Generation    0.000             0        0",
        "              Code Optimize    0.000             0        0",
        "                      Total    0.000             0        0",
        "        0 Total symbols added to symbol table",
        "   0.000 Avg hash bucket depth (1.0 is best possible)",
    };
    auto normalize = [](const std::string& strLine) {
        std::string strOut;
        for (size_t i = 0; i < strLine.size();) {
            // A '.' counts as part of a number unless it ends the line or is followed by another
            // '.' or an 'L'. That keeps the dots of ".....Lines/sec...." as text, while "0.000"
            // shrinks to a single '#'.
            if (std::string("0123456789,.-").find(strLine[i]) != std::string::npos &&
                !(strLine[i] == '.' &&
                  (i + 1 >= strLine.size() || strLine[i + 1] == '.' || strLine[i + 1] == 'L'))) {
                while (i < strLine.size() &&
                       std::string("0123456789,.").find(strLine[i]) != std::string::npos)
                    ++i;
                strOut += '#';
            } else if (strLine[i] == ' ') {
                // Padding changes with the width of the number after it, so a run of spaces counts
                // as one: "        6 User" and "       12 User" both become " # User".
                while (i < strLine.size() && strLine[i] == ' ')
                    ++i;
                strOut += ' ';
            } else {
                strOut += strLine[i++];
            }
        }
        return strOut;
    };
    // This has to stop the test on a mismatch, because the loop below uses the document's line
    // count to index expected.
    ASSERT_EQ(statistics.GetLineCount(), int(expected.size()));
    for (int i = 0; i < statistics.GetLineCount(); ++i)
        EXPECT_EQ(normalize(statistics.GetLineString(i)), normalize(expected[size_t(i)])) << i;
    // The widths: "%6s" columns line up.
    EXPECT_EQ(statistics.GetLineString(2).substr(0, 38), "        6 User Source file lines,     ");
    // x alone in main's frame: "x = x + 1" is made as "x += 1", without a temporary.
    EXPECT_EQ(statistics.GetLineString(5).substr(0, 40), "        2 Used memory locations (of 1500");
}

// No compile has run, so there are no source files to report on. The "x" put in beforehand shows
// that the text is emptied and not merely left alone.
TEST_F(DriverFixture, StatisticsAreEmptyWithoutFiles) {
    CProgramNode node;
    std::string strText = "x";
    node.BuildCompileStatistics(strText);
    EXPECT_EQ(strText, "");
}

// The compile comes first because it makes the program node that holds the list.
TEST_F(DriverFixture, ReferencedFilesKeepAtMostNine) {
    CompileText("task main() {}\n");
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(
            TheCompilation().pProgramNode->AddReferencedFile("file" + std::to_string(i) + ".rso", true));
    EXPECT_FALSE(TheCompilation().pProgramNode->AddReferencedFile("tenth.rso", true));
    // The list is full at this point, yet a name it already holds is still accepted and the count
    // stays at 9. The search for a duplicate must therefore come before the test for room.
    EXPECT_TRUE(TheCompilation().pProgramNode->AddReferencedFile("file3.rso", false)); // already recorded
    EXPECT_EQ(TheCompilation().pProgramNode->GetReferencedFileCount(), 9);
    // The next compile empties them.
    CompileText("task main() {}\n", "next.c");
    EXPECT_EQ(TheCompilation().pProgramNode->GetReferencedFileCount(), 0);
}

// The compile fails, and the listing must still carry both the error and the statistics after it.
TEST_F(DriverFixture, MessageListingEndsWithTheStatisticsWhenOn) {
    theSettings.ShowCompileStatistics = 1;
    CompileText("task main()\n{\n  int x;\n  x = 1 / 0;\n}\n");
    CVeltraDoc listing;
    WriteProgramListing(&listing);
    std::string strText;
    for (int i = 0; i < listing.GetLineCount(); ++i)
        strText += listing.GetLineString(i) + "\n";
    EXPECT_NE(strText.find("**Error**:Constant expression division by zero"), std::string::npos) << strText;
    EXPECT_NE(strText.find("Compile Statistics:  (main.c)"), std::string::npos) << strText;
}

// The compile helper's Compile is the compile command too.
TEST(CompileHelperProgram, RunsTheWholeFrontEnd) {
    CCompileHelper helper;
    helper.AddFile("main.c", "task main()\n{\n  int x;\n  x = 1 << 32;\n}\n");
    // There is no fixture here: the helper alone has to set up the compile and hand back its
    // messages, counts and listing.
    CompileResult result = helper.Compile("main.c");
    ASSERT_TRUE(result.bOpened);
    const std::vector<MessageRow> expected = {
        {"main.c", 4, sevError, "Shift value is out of range 0..31"},
        {"main.c", 4, sevInfo, "'x' is written but has no read references"},
    };
    EXPECT_EQ(result.messages, expected);
    // The information message about 'x' does not count as an error. It appears because the
    // assignment still counts as a write to 'x', although its value was refused.
    EXPECT_EQ(result.nErrors, 1);
    EXPECT_EQ(
        result.strListing,
        "**Error**:Shift value is out of range 0..31\n**Info***:'x' is written but has no read references");
    // A file that does not exist is told apart by bOpened, not by a message.
    EXPECT_FALSE(helper.Compile("missing.c").bOpened);
}

// ---- one process, many compiles --------------------------------------------------------------------

namespace {

// What a compile leaves for the user and the next compile: messages, the symbol listing, the
// summary and every counter of the compile state.
struct CompileOutcome {
    std::vector<std::string> messages;
    std::vector<std::string> listing;
    std::string strSummary;
    // The values have no names: they are compared by position, so the order in which the compile
    // step fills them must be the same for each outcome.
    std::vector<int64_t> counters;
    // The defaulted comparison takes in every member, so a field added to the struct is compared
    // without further work.
    bool operator==(const CompileOutcome&) const = default;
};

} // namespace

TEST_F(DriverFixture, TheSameProgramCompilesAlikeAgainAndAfterAnother) {
    // The program touches many kinds of state at once: a named and an unnamed struct, an enum, a
    // constant, a subroutine, a second task and a nested block. nUnused is never used and
    // undefinedName never declared, which gives the compile something to report.
    const char* pszProgram =
        "typedef struct { int a; } tPair;\n"
        "typedef enum { eOne, eTwo } tKind;\n"
        "struct { int b; } anonymous;\n"
        "int nUnused;\n"
        "const int kLimit = 4;\n"
        "void helper(int p) { int q; q = p; }\n"
        "task side() { }\n"
        "task main()\n{\n  tPair x;\n  int n;\n  x.a = n;\n  { int k; k = 1; }\n  helper(2);\n"
        "  undefinedName = 3;\n}\n";
    helper.AddFile("first.c", pszProgram);
    helper.AddFile("other.c", "typedef struct { long c; } tOther;\nint g;\ntask main() { g = 1; g++; }\n");
    auto compile = [this](const char* pszName) {
        CompileFile(pszName);
        CompileOutcome outcome;
        outcome.messages = MessageLines();
        CVeltraDoc listing;
        WriteSymbolListing(TheCompilation().pGlobalSymbolTable, &listing);
        outcome.listing = DocumentLines(listing);
        outcome.strSummary = shell.strSummary;
        // Copied straight after the compile, because the next compile command resets this state.
        outcome.counters = {TheCompilation().nTypedefNameCounter,
                            TheCompilation().nStructNameCounter,
                            TheCompilation().nNextScopeId,
                            TheCompilation().programCounters.nTaskCounter,
                            TheCompilation().programCounters.m_nSubroutineCounter,
                            TheCompilation().sourceFiles.nErrorCount,
                            TheCompilation().sourceFiles.nWarningCount,
                            TheCompilation().sourceFiles.nInformationCount,
                            TheCompilation().pGlobalSymbolTable->nSymbolCount,
                            TheCompilation().pGlobalSymbolTable->GetScopeLevel()};
        return outcome;
    };
    const CompileOutcome first = compile("first.c");
    // Two empty outcomes would compare equal and prove nothing, so the first must have both
    // messages and symbols.
    ASSERT_FALSE(first.messages.empty());
    ASSERT_FALSE(first.listing.empty());
    EXPECT_EQ(compile("first.c"), first);
    const CompileOutcome other = compile("other.c");
    // The listings must differ, or the repeat of first.c after other.c could not show that
    // something of other.c had stayed behind.
    EXPECT_NE(other.listing, first.listing);
    EXPECT_EQ(compile("first.c"), first);
    EXPECT_EQ(compile("other.c"), other);
}

// ---- the options a compile reads --------------------------------------------------------------------

namespace {

// Answers the don't-show-again box of a compile and runs a step of the test while it is up, as a
// user could change the preferences while the compile waits for the box.
class CActingModalHook : public platform::IModalHook {
  public:
    // Installs itself and remembers the hook it replaces, which the destructor puts back. Hooks
    // must therefore be destroyed in the reverse order of their making, as locals are.
    CActingModalHook() : pPrevious(platform::SetModalHook(this)) {}
    ~CActingModalHook() override { platform::SetModalHook(pPrevious); }
    platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
        ++nAsked;
        // The step is taken out of fnAct before it runs, so it runs once, even if it raises a box
        // itself. An empty fnAct afterwards is the test's proof that the box came up.
        if (fnAct)
            std::exchange(fnAct, nullptr)();
        // The default answer is given whether or not a step ran, so the runs differ by the
        // settings alone.
        return platform::DefaultAnswer(request);
    }
    std::function<void()> fnAct;
    int nAsked = 0;

  private:
    platform::IModalHook* pPrevious;
};

// Every switch the program below answers to, turned the other way.
void TurnSwitches() {
    // The '!' turns 0 into 1 and any other value into 0.
    for (int32_t* pSwitch :
         {&theSettings.UseAdvancedMenus, &theSettings.IgnoreUnimplementedKeywords,
          &theSettings.EliminateNoops, &theSettings.EliminateComments, &theSettings.EliminateDeadCode,
          &theSettings.EliminateUnnecessaryArithmetic, &theSettings.OptimizeJumps,
          &theSettings.EliminateJumps, &theSettings.CollapseTrinaryExpressions, &theSettings.ReorderCode})
        *pSwitch = !*pSwitch;
}

} // namespace

// The box about the struct parameter comes while the parameter is read; the declarations after it,
// the code and the optimiser all answer to the switches.
TEST_F(DriverFixture, ASettingChangedDuringACompileCountsFromTheNextCompile) {
    const std::string strProgram = "typedef struct { int a; } TS;\n"
                                   "void f(TS s) { s.a = 1; }\n"
                                   "int *p;\n"
                                   "far int y;\n"
                                   "TS t;\n"
                                   "task main()\n{\n"
                                   "  int x = 0;\n  x = x + 0;\n  x = x * 1;\n"
                                   "  if (x > 1) x = 2; else x = 3;\n"
                                   "  for (int i = 0; i < 3; ++i) x += i;\n"
                                   "  y = x > 2 ? 1 : 0;\n"
                                   "  f(t);\n}\n";
    theSettings.AutoConversionInfo = 1;
    CActingModalHook modal;
    int nProgram = 0;
    // The files are named p0.c, p1.c and so on, because a file is read once per test. The checks
    // inside are EXPECT and not ASSERT, as an ASSERT returns without a value and this lambda has
    // to return one.
    auto compile = [&]() {
        const std::string strName = "p" + std::to_string(nProgram++) + ".c";
        EXPECT_TRUE(CompileText(strProgram, strName)) << DescribeMessages();
        std::vector<std::string> messages;
        for (MessageRow row : Messages()) {
            row.strFile.clear(); // each compile reads a file of its own
            messages.push_back(FormatMessageRow(row));
        }
        std::vector<uint8_t> image;
        std::string strError;
        EXPECT_TRUE(MakeNxtProgramImage(image, strError)) << strError;
        return std::make_pair(messages, image);
    };

    const auto before = compile();
    // Without a box in the first run, the second would have no moment at which to change the
    // settings.
    ASSERT_GE(modal.nAsked, 1);

    modal.fnAct = TurnSwitches;
    const auto during = compile();
    ASSERT_EQ(modal.fnAct, nullptr) << "the box was not shown";
    // The switches were turned in the middle of this compile, yet its messages and its image match
    // the first run byte for byte. The compile must therefore work from the options as they stood
    // at its start and not read theSettings again on the way.
    EXPECT_EQ(during.first, before.first);
    EXPECT_EQ(during.second, before.second);

    // Nothing is changed during this run: it starts with the switches already turned. The two
    // differences show that they do affect this program, without which the equalities above would
    // mean nothing.
    const auto after = compile();
    EXPECT_NE(after.first, before.first) << "the switches change the messages";
    EXPECT_NE(after.second, before.second) << "the switches change the code";
}
