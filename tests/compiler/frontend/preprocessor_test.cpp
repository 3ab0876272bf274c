// The preprocessor through real program text: conditional sections, directives, includes,
// pragmas and the predefined symbols, with the tokens the parser gets and the messages reported.
#include "tests/compiler/frontend/preprocessor_fixture.h"

#include "compiler/frontend/parser.h"
#include "core/platform_model.h"

#include <algorithm>

namespace {

// One program with all that should come out of it. Unlike a search for a single message, the whole
// list is compared, in order, so an additional message fails the case.
struct ProgramCase {
    // Used only in the trace that a failure prints.
    const char* pszName;
    const char* pszProgram;
    // The texts of the tokens joined by single blanks; empty when the program hands out none.
    const char* pszTokens;
    std::vector<MessageRow> messages;
};

// The file name is the default one of Run. Tests that read another file have to build their
// MessageRow by hand.
MessageRow PreprocessorRow(int nLine, int nSeverity, const std::string& strText) {
    return {"main.c", nLine, nSeverity, strText};
}

class PreprocessorTest : public PreprocessorFixture {
  protected:
    // Returns void because ASSERT_TRUE leaves the function with a plain return. Such a return ends
    // this case only, and CheckAll goes on with the next row.
    void Check(const ProgramCase& row) {
        // Adds the name and the program to each failure below, which would otherwise not tell
        // which row of the table it came from.
        SCOPED_TRACE(std::string(row.pszName) + "\n" + row.pszProgram);
        PreprocessResult result = Run(row.pszProgram);
        ASSERT_TRUE(result.bOpened);
        EXPECT_EQ(result.strTokens, row.pszTokens);
        EXPECT_EQ(result.messages, row.messages) << "got:" << DescribeMessages(result.messages);
    }

    // Each case in a fresh compile of its own: the tables and the registry start empty.
    void CheckAll(const std::vector<ProgramCase>& rows) {
        for (const ProgramCase& row : rows) {
            // GoogleTest has already called SetUp before the test body and calls TearDown after
            // it. Tearing down first and setting up second keeps the pairs matched, also for the
            // last row.
            TearDown();
            SetUp();
            Check(row);
        }
    }
};

TEST_F(PreprocessorTest, ConditionalSections) {
    // A misplaced directive is reported and then leaves the section as it was. In "second else"
    // the first branch was taken, so b and c both stay out and only a is left; in "elif after
    // else" the else branch is active, so c comes out after b. A condition that cannot be read
    // counts as false, and the end of its line ends it, so the '#endif' still finds its '#if'. In
    // "ternary and shifts" 1 << 4 is 16, the comparison picks 0, and the else branch gives b.
    CheckAll({
        {"if 0, elif 1, else", "#if 0\na\n#elif 1\nb\n#else\nc\n#endif\nd", "b d", {}},
        {"if 1 takes the first branch only", "#if 1\na\n#elif 1\nb\n#else\nc\n#endif", "a", {}},
        {"elif chain", "#if 0\na\n#elif 0\nb\n#elif 2\nc\n#elif 1\nd\n#else\ne\n#endif", "c", {}},
        {"else after false", "#if 0\na\n#else\nb\n#endif", "b", {}},
        {"nested in dead stays dead", "#if 0\n#if 1\na\n#else\nb\n#endif\nc\n#endif\nd", "d", {}},
        {"nested live", "#if 1\n#if 0\na\n#elif 1\nb\n#endif\nc\n#endif", "b c", {}},
        {"ifdef and ifndef",
         "#define X\n#ifdef X\na\n#endif\n#ifndef X\nb\n#endif\n#ifdef Y\nc\n#else\nd\n#endif",
         "a d",
         {}},
        {"expression",
         "#define V 3\n#if V * 2 == 6 && defined(V) && !defined(W)\na\n#endif\n#if (1 + 2) * 3 != 9 || -1 > "
         "0\nb\n#endif",
         "a",
         {}},
        {"ternary and shifts", "#if (1 << 4) == 16 ? 0 : 1\na\n#else\nb\n#endif", "b", {}},
        {"second else",
         "#if 1\na\n#else\nb\n#else\nc\n#endif",
         "a",
         {PreprocessorRow(5, 5, "Unexpected  '#else'")}},
        {"elif after else",
         "#if 0\na\n#else\nb\n#elif 1\nc\n#endif",
         "b c",
         {PreprocessorRow(5, 5, "Unexpected  '#elif'")}},
        {"stray endif", "a\n#endif\nb", "a b", {PreprocessorRow(2, 5, "Unexpected  '#endif'")}},
        {"stray else", "a\n#else\nb", "a b", {PreprocessorRow(2, 5, "Unexpected  '#else'")}},
        {"stray elif", "a\n#elif 1\nb", "a b", {PreprocessorRow(2, 5, "Unexpected  '#elif'")}},
        {"unterminated", "x\n#if 1\na\n#if 0\nb", "x a", {PreprocessorRow(4, 5, "Unterminated '#if'")}},
        {"no expression",
         "#if\na\n#endif\nb",
         "b",
         {PreprocessorRow(1, 4, "Unexpected scanner token-> 'NewLine'"),
          PreprocessorRow(1, 5, "Constant Expression Expected")}},
        {"ifdef without name",
         "#ifdef\na\n#endif\nb",
         "b",
         {PreprocessorRow(1, 5, "No symbol for '#ifdef/#ifndef/defined' directive")}},
        {"defined without parentheses",
         "#define X\n#if defined X\na\n#endif",
         "a",
         {PreprocessorRow(2, 5, "No '('for 'defined' macro"),
          PreprocessorRow(2, 5, "No ')' for 'defined' macro")}},
        {"defined of nothing",
         "#if defined()\na\n#endif\nb",
         "b",
         {PreprocessorRow(1, 5, "No symbol for '#ifdef/#ifndef/defined' directive")}},
        {"comments end a directive line",
         "#define X 1 // one\n#if X // yes\na X\n#endif /* done */\nb",
         "a 1 b",
         {}},
        {"continued condition", "#if 1 && \\\n 0\na\n#endif\nb", "b", {}},
        {"macro arguments end with the condition's line",
         "#define F(x, y) x\n#if F(1,\n#endif\nz",
         "z",
         {PreprocessorRow(2, 6, "Wrong argument count for macro 'F'"),
          PreprocessorRow(2, 4, "Unexpected scanner token-> 'NewLine'"),
          PreprocessorRow(2, 5, "Constant Expression Expected")}},
        {"endif with trailing text", "#if 0\na\n#endif junk\nb", "b", {}},
    });
}

// Inside an inactive section nothing acts and nothing is reported.
TEST_F(PreprocessorTest, DeadSectionsHaveNoEffect) {
    // The first row asks '#ifdef X' after the section, which proves that the '#define' inside it
    // did nothing. The rows with UNDEFINED work through the messages: evaluating such a name
    // reports an undefined preprocessor variable, so an empty list shows that the condition was
    // skipped. Nested '#if' lines still have to be counted, or the inner '#endif' would end the
    // outer section.
    CheckAll({
        {"directives in dead code",
         "#if 0\n#define X 1\n#include \"missing.h\"\n#pragma bogus\n#error \"boom\"\n#warning "
         "\"hmm\"\n#undef Y\n#endif\n"
         "#ifdef X\na\n#endif\nb",
         "b",
         {}},
        {"conditions in dead code are not evaluated",
         "#if 0\n#if UNDEFINED\n#elif ALSO_UNDEFINED\n#endif\n#endif\nx",
         "x",
         {}},
        {"elif after a taken branch is not evaluated", "#if 1\na\n#elif UNDEFINED\nb\n#endif", "a", {}},
        {"dead defined stays a name", "#if 0\ndefined(X)\n#endif\nz", "z", {}},
    });
}

TEST_F(PreprocessorTest, UndefinedNameInConditionIsZeroAndStaysUndefined) {
    PreprocessResult result = Run("#if FOO\na\n#endif\n#ifdef FOO\nb\n#endif\n#if !FOO\nc\n#endif\nd");
    EXPECT_EQ(result.strTokens, "c d");
    std::vector<MessageRow> expected = {PreprocessorRow(1, 4, "Undefined preprocessor variable 'FOO'."),
                                        PreprocessorRow(7, 4, "Undefined preprocessor variable 'FOO'.")};
    EXPECT_EQ(result.messages, expected) << DescribeMessages(result.messages);
    // Null is the answer for a name that is not a macro, here after two conditions have used it.
    EXPECT_EQ(IsMacroDefined("FOO"), nullptr);
}

// A macro defined without a text stands for 0 but, unlike an undefined name, without a message: E
// is 0 and drops a, E + 1 is 1 and keeps b, E == 0 is true and keeps c.
TEST_F(PreprocessorTest, EmptyMacroIsZeroInCondition) {
    PreprocessResult result = Run("#define E\n#if E\na\n#endif\n#if E + 1\nb\n#endif\n#if E == 0\nc\n#endif");
    EXPECT_EQ(result.strTokens, "b c");
    EXPECT_TRUE(result.messages.empty()) << DescribeMessages(result.messages);
}

// Tokens of a macro that the condition did not use stay on the directive's line.
TEST_F(PreprocessorTest, ConditionLeavesNoTokensBehind) {
    // M expands to three tokens and the condition needs only the 1. If the 2 and the 3 were left
    // waiting, the text would begin with '2 3' instead of a.
    PreprocessResult result = Run("#define M 1 2 3\n#if M\na\n#endif\nb");
    EXPECT_EQ(result.strTokens, "a b");
}

// The x on the second line is the probe: a directive that looked for its operand beyond the end of
// its line would swallow it.
TEST_F(PreprocessorTest, DirectiveWithoutOperandKeepsNextLine) {
    // An '#error' without a string makes two messages: that the string is missing, and then the
    // error itself with an empty text. An '#include' followed by a bare name counts as having no
    // file name, and the name is dropped with the rest of the line.
    CheckAll({
        {"define alone", "#define\nx", "x", {PreprocessorRow(1, 5, "No variable name for '#define'")}},
        {"undef alone", "#undef\nx", "x", {PreprocessorRow(1, 5, "No symbol for '#undef' directive")}},
        {"include alone",
         "#include\nx",
         "x",
         {PreprocessorRow(1, 5, "No filename for '#include' directive")}},
        {"include of a name",
         "#include foo\nx",
         "x",
         {PreprocessorRow(1, 5, "No filename for '#include' directive")}},
        {"error alone",
         "#error\nx",
         "x",
         {PreprocessorRow(1, 5, "Error string expected"), PreprocessorRow(1, 4, "")}},
    });
}

// '#error' has severity 4, '#warning' and its short form '#warn' have 3, and the parentheses are
// optional. An unclosed parenthesis is reported first, and the text is still given after it.
TEST_F(PreprocessorTest, ErrorAndWarningTexts) {
    CheckAll({
        {"error", "#error \"boom\"\nx", "x", {PreprocessorRow(1, 4, "boom")}},
        {"warning in parentheses", "#warning(\"careful\")\nx", "x", {PreprocessorRow(1, 3, "careful")}},
        {"warn", "#warn \"short\"", "", {PreprocessorRow(1, 3, "short")}},
        {"unmatched parenthesis",
         "#error(\"x\"\ny",
         "y",
         {PreprocessorRow(1, 5, "Unmatched paranthesis"), PreprocessorRow(1, 4, "x")}},
    });
}

TEST_F(PreprocessorTest, IncludeReadsTheFileInPlace) {
    helper.AddFile("inc.h", "#define H 5\nh1 H __File__\n#pragma autoStartTasks\nh2");
    helper.AddFile("prog.c",
                   "a __File__ __Name__\n#include \"inc.h\"\nb H __File__\n#include \"missing.h\"\nc");
    // Opened and read by hand instead of through Run, because the auto start flag has to be
    // sampled at each token and not once at the end.
    ASSERT_TRUE(Open("prog.c"));
    std::vector<std::string> texts;
    std::vector<bool> autoStart;
    for (;;) {
        // Next returns a reference to the preprocessor's current token, which the following call
        // overwrites, so the text is copied out before that.
        const CToken& token = Next();
        if (token.nCode == tokEOF)
            break;
        texts.push_back(token.GetText());
        // The flag belongs to the file being read at this moment, so it is taken right after the
        // token.
        autoStart.push_back(preprocessor->GetAutoStartTasks());
    }
    // __File__ follows the file being read, without its extension: 'inc' inside the header and
    // 'prog' again after it. The macro H, by contrast, outlives the header and still gives 5 in
    // the main file.
    std::vector<std::string> expectedTexts = {"a",  "prog", "prog", "h1",   "5", "inc",
                                              "h2", "b",    "5",    "prog", "c"};
    EXPECT_EQ(texts, expectedTexts);
    // The pragma flag holds for the rest of the header only.
    std::vector<bool> expectedAutoStart = {false, false, false, false, false, false,
                                           true,  false, false, false, false};
    EXPECT_EQ(autoStart, expectedAutoStart);
    std::vector<MessageRow> messages = Messages();
    ASSERT_EQ(messages.size(), 1u) << DescribeMessages(messages);
    // The file that cannot be opened costs one message on its own line, and reading goes on with
    // c.
    EXPECT_EQ(messages[0], (MessageRow{"prog.c", 4, 5, "Couldn't open '#include' file 'missing.h'"}));
    // prog.c and inc.h; the missing header leaves no entry in the list.
    EXPECT_EQ(TheCompilation().sourceFiles.GetCount(), 2);
}

// A section may not reach past the end of the file that opened it. The '#if 1' is closed at the
// end of the header and reported under the header's name and line, and z in the main file is read
// as usual.
TEST_F(PreprocessorTest, UnterminatedIfInIncludeIsReportedAtItsLine) {
    helper.AddFile("open.h", "x\n#if 1\ny");
    PreprocessResult result = Run("#include \"open.h\"\nz");
    EXPECT_EQ(result.strTokens, "x y z");
    ASSERT_EQ(result.messages.size(), 1u) << DescribeMessages(result.messages);
    EXPECT_EQ(result.messages[0], (MessageRow{"open.h", 2, 5, "Unterminated '#if'"}));
}

// ---- pragmas ------------------------------------------------------------------------------------

struct PlatformCase {
    // The value for PlatformType. The mismatch messages show the names that go with the values
    // used here: 0 is 'RCX', 1 is 'NXT' and 15 is 'TETRIX'.
    int nPlatform;
    const char* pszPragma;
    std::vector<MessageRow> messages;
};

TEST_F(PreprocessorTest, PragmaPlatformOnEachPlatform) {
    const std::vector<PlatformCase> rows = {
        {0,
         "#pragma platform(NXT)",
         {PreprocessorRow(1, 4,
                          "Platform compilation mismatch. Current selection 'RCX'; Required type 'NXT'")}},
        {1, "#pragma platform(NXT)", {}},
        {15, "#pragma platform(NXT)", {}},
        {0, "#pragma platform(Nxt, RCX)", {}},
        {1, "#pragma platform(Nxt, RCX)", {}},
        {15, "#pragma platform(Nxt, RCX)", {}},
        {15,
         "#pragma platform(RCX)",
         {PreprocessorRow(1, 4,
                          "Platform compilation mismatch. Current selection 'TETRIX'; Required type 'RCX'")}},
        {1,
         "#pragma platform(\"TETRIX\", FTC)",
         {PreprocessorRow(
             1, 4, "Platform compilation mismatch. Current selection 'NXT'; Required type 'TETRIX, FTC'")}},
        {15, "#pragma PLATFORM(tetrix)", {}},
        {1,
         "#pragma platform(Foo, NXT)",
         {PreprocessorRow(1, 3, "Unknown platform 'Foo' in '#pragma platform' definition")}},
        {1,
         "#pragma platform(NXT RCX)",
         {PreprocessorRow(1, 4, "Invalid type 'NXT' list in '#pragma platform(<platform list>)' directive"),
          PreprocessorRow(1, 4, "#pragma platform must end with a ')'"),
          PreprocessorRow(1, 4, "Illegal #pragma 'platform' definition")}},
        {1, "#pragma platform NXT", {PreprocessorRow(1, 4, "Illegal #pragma 'platform' definition")}},
    };
    for (const PlatformCase& row : rows) {
        SCOPED_TRACE(std::to_string(row.nPlatform) + ": " + row.pszPragma);
        // Done here and not through CheckAll because the platform has to be set between SetUp and
        // the run.
        TearDown();
        SetUp();
        // Must follow SetUp, which starts with clean settings and would undo it.
        theSettings.PlatformType = row.nPlatform;
        PreprocessResult result = Run(std::string(row.pszPragma) + "\nx");
        EXPECT_EQ(result.strTokens, "x");
        EXPECT_EQ(result.messages, row.messages) << DescribeMessages(result.messages);
    }
}

TEST_F(PreprocessorTest, PragmaMessages) {
    CheckAll({
        {"unknown pragma", "#pragma bogus(1)\nx", "x", {PreprocessorRow(1, 4, "Illegal #pragma definition")}},
        {"pragma without name", "#pragma\nx", "x", {PreprocessorRow(1, 4, "Illegal #pragma definition")}},
        {"missing parenthesis",
         "#pragma fileExtension rxe\nx",
         "x",
         {PreprocessorRow(1, 4, "Illegal #pragma 'fileExtension' definition")}},
        {"extension too long",
         "#pragma fileExtension(abcd)",
         "",
         {PreprocessorRow(1, 4, "Invalid file extension 'abcd' in '#pragma fileExtension(type)' directive"),
          PreprocessorRow(1, 4, "Illegal #pragma 'fileExtension' definition")}},
        {"extension with a dot",
         "#pragma fileExtension(\"r.e\")",
         "",
         {PreprocessorRow(1, 4, "Invalid file extension 'r.e' in '#pragma fileExtension(type)' directive"),
          PreprocessorRow(1, 4, "Illegal #pragma 'fileExtension' definition")}},
        {"extension not closed",
         "#pragma fileExtension(rxe, x)",
         "",
         {PreprocessorRow(1, 4, "#pragma fileExtension must end with a ')'")}},
        {"competition word",
         "#pragma competitionControl(Sometimes)",
         "",
         {PreprocessorRow(1, 4, "Invalid type 'Sometimes' in '#pragma competitionControl(type)' directive"),
          PreprocessorRow(1, 4, "Illegal #pragma 'competitionControl' definition")}},
        {"duration without value",
         "#pragma AutonomousDuration()",
         "",
         {PreprocessorRow(1, 4, "Unexpected scanner token-> ')'"),
          PreprocessorRow(1, 5, "Constant Expression Expected"),
          PreprocessorRow(1, 4, "Invalid duration in '#pragma xxxDuration(type)' directive"),
          PreprocessorRow(1, 4, "#pragma AutonomousDuration must end with a ')'"),
          PreprocessorRow(1, 4, "Illegal #pragma 'AutonomousDuration' definition")}},
        {"duration not closed",
         "#pragma userControlDuration(10\nx",
         "x",
         {PreprocessorRow(1, 4, "#pragma userControlDuration must end with a ')'")}},
        {"autoTaskStart",
         "#pragma autoTaskStart()",
         "",
         {PreprocessorRow(1, 4, "Illegal #pragma 'autoTaskStart' definition")}},
        {"deviceDriver with argument",
         "#pragma deviceDriver(1)",
         "",
         {PreprocessorRow(1, 4, "#pragma deviceDriver must end with a ')'")}},
        {"camera field unknown",
         "#pragma camera(Zoom, 1, 2)\nx",
         "x",
         {PreprocessorRow(1, 4, "Invalid camera field in '#pragma camera' definition"),
          PreprocessorRow(1, 4, "Illegal #pragma 'camera' definition")}},
        {"camera short",
         "#pragma camera(ViewPort, 1, 2)",
         "",
         {PreprocessorRow(1, 4, "Not enough camera parameters in list. Expected 4"),
          PreprocessorRow(1, 4, "Illegal #pragma 'camera' definition")}},
        {"camera long",
         "#pragma camera(ViewPort, 1, 2, 3, 4, 5)",
         "",
         {PreprocessorRow(1, 4, "Too many camera parameters in list. Expected 4"),
          PreprocessorRow(1, 4, "#pragma camera must end with a ')'"),
          PreprocessorRow(1, 4, "Illegal #pragma 'camera' definition")}},
        {"camera no comma",
         "#pragma camera(ViewPort, 1 2, 3, 4)",
         "",
         {PreprocessorRow(1, 4, "Expected comma between parameter list"),
          PreprocessorRow(1, 4, "#pragma camera must end with a ')'"),
          PreprocessorRow(1, 4, "Illegal #pragma 'camera' definition")}},
        {"camera text",
         "#pragma camera(ViewPort, 1, x, 3, 4)",
         "",
         {PreprocessorRow(1, 4, "Non-numeric parameter 'x' in #pragma camera definition"),
          PreprocessorRow(1, 4, "#pragma camera must end with a ')'"),
          PreprocessorRow(1, 4, "Illegal #pragma 'camera' definition")}},
    });
}

// The pragma rows no other test reaches: a name that is not an identifier still takes an argument
// list and is never accepted; a pragma without one passes over whatever follows its name.
TEST_F(PreprocessorTest, PragmaRowsWithoutAnArgumentOfTheirOwn) {
    // In '5(1)' the list is opened but the 1 stands where ')' should be, so the bracket is
    // reported before the refusal; '"name"()' closes its list properly and gets the refusal alone.
    // deviceDriver needs its empty brackets, while localScope ignores an argument.
    CheckAll({
        {"number as the name",
         "#pragma 5(1)\nx",
         "x",
         {PreprocessorRow(1, 4, "#pragma 5 must end with a ')'"),
          PreprocessorRow(1, 4, "Illegal #pragma '5' definition")}},
        {"string as the name",
         "#pragma \"name\"()\nx",
         "x",
         {PreprocessorRow(1, 4, "Illegal #pragma 'name' definition")}},
        {"number without an argument list",
         "#pragma 5\nx",
         "x",
         {PreprocessorRow(1, 4, "Illegal #pragma '5' definition")}},
        {"deviceDriver", "#pragma deviceDriver()\nx", "x", {}},
        {"deviceDriver without an argument list",
         "#pragma deviceDriver\nx",
         "x",
         {PreprocessorRow(1, 4, "Illegal #pragma 'deviceDriver' definition")}},
        {"localScope with an argument", "#pragma localScope(1)\nx", "x", {}},
    });
    // The flag holds to the end of the file that set it.
    TearDown();
    // A fresh state for the last part, so that the empty message list checked at its end is this
    // file's own.
    SetUp();
    helper.AddFile("scope.c", "#pragma LOCALSCOPE\nx");
    ASSERT_TRUE(Open("scope.c"));
    // Read by hand and stopped at x, because the flag has to be looked at while scope.c is still
    // being read; ReadAll would go on to the end of the file.
    EXPECT_EQ(Next().GetText(), "x");
    EXPECT_TRUE(preprocessor->GetLocalScope());
    EXPECT_TRUE(Messages().empty()) << DescribeMessages(Messages());
}

TEST_F(PreprocessorTest, PragmasWriteTheCompileFields) {
    // The duration goes through macros and the expression parser: SECONDS is 15, so SECONDS * 2
    // gives 30. The camera names are accepted both as a bare word and as a string.
    PreprocessResult result =
        Run("#pragma fileExtension(\"rx2\")\n#pragma defaultFile\n#pragma noProlog\n"
            "#pragma competitionControl(autonomoustest)\n#define SECONDS 15\n"
            "#pragma AutonomousDuration(SECONDS * 2)\n#pragma userControlDuration(120)\n"
            "#pragma camera(config, 1, 2, 3, 4, 5, 6, 7, 300)\n#pragma camera(\"ViewPort\", 9, 8, 7, 6)\n"
            "#pragma systemFile\nx");
    EXPECT_TRUE(result.messages.empty()) << DescribeMessages(result.messages);
    EXPECT_EQ(result.strTokens, "x");
    // A reference to the live fields and not a copy, so it has to be read before
    // ResetCompileFields runs.
    const CCompileFields& fields = TheCompilation().compileFields;
    EXPECT_EQ(fields.strFileExtension, "rx2");
    EXPECT_TRUE(fields.bDefaultFile);
    EXPECT_FALSE(fields.bCreateMotorSetupProlog);
    EXPECT_EQ(fields.nCompetitionControl, competitionAutonomousTest);
    EXPECT_EQ(fields.nAutonomousDuration, 30);
    EXPECT_EQ(fields.nUserControlDuration, 120);
    EXPECT_TRUE(fields.camera.bCameraUsed);
    // One flag for each camera field: config has index 0 and ViewPort index 3. Index 1 was not
    // mentioned and must stay false, so a field left out can be told from one given as 0.
    EXPECT_TRUE(fields.camera.abGiven[0]);
    EXPECT_TRUE(fields.camera.abGiven[3]);
    EXPECT_FALSE(fields.camera.abGiven[1]);
    // 300 - 256 = 44.
    const uint8_t abyConfig[8] = {1, 2, 3, 4, 5, 6, 7, 44}; // 300 keeps its low byte
    EXPECT_EQ(std::vector<uint8_t>(fields.camera.abyValues, fields.camera.abyValues + 8),
              std::vector<uint8_t>(abyConfig, abyConfig + 8));
    const uint8_t abyViewPort[4] = {9, 8, 7, 6};
    // All camera fields share one byte array. The eight bytes of config start at 0 and the four of
    // ViewPort at 30, so a change to the layout of that array has to be followed here.
    EXPECT_EQ(std::vector<uint8_t>(fields.camera.abyValues + 30, fields.camera.abyValues + 34),
              std::vector<uint8_t>(abyViewPort, abyViewPort + 4));
    ASSERT_NE(TheCompilation().sourceFiles.GetFile(0), nullptr);
    EXPECT_EQ(TheCompilation().sourceFiles.GetFile(0)->bSystemFileMark, 1);

    // Back to the values a compile starts with: the durations go from 30 to 25 and from 120 to
    // 150, and the prolog that noProlog switched off is on again.
    ResetCompileFields();
    EXPECT_EQ(TheCompilation().compileFields.strFileExtension, "");
    EXPECT_FALSE(TheCompilation().compileFields.camera.bCameraUsed);
    EXPECT_EQ(TheCompilation().compileFields.nAutonomousDuration, 25);
    EXPECT_EQ(TheCompilation().compileFields.nUserControlDuration, 150);
    EXPECT_TRUE(TheCompilation().compileFields.bCreateMotorSetupProlog);
}

// "#pragma config(" hands the line to the configuration reader (config_compile), which reads its
// parameters up to the closing bracket: a line it takes leaves no message and no token, and one
// it refuses is the preprocessor's "Illegal #pragma 'config' definition" after the reader's own.
TEST_F(PreprocessorTest, PragmaConfigGoesToTheConfigurationReader) {
    PreprocessResult result = Run("#pragma config(Sensor, S1, touch, sensorTouch)\n#pragma config(bad)\nx");
    EXPECT_EQ(result.strTokens, "x");
    // Stops the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(result.messages.empty());
    for (const MessageRow& row : result.messages)
        EXPECT_EQ(row.nLine, 2) << DescribeMessages(result.messages);
    // Only the last message is compared in full, so the reader is free in the number and wording
    // of its own.
    EXPECT_EQ(result.messages.back(), PreprocessorRow(2, 4, "Illegal #pragma 'config' definition"))
        << DescribeMessages(result.messages);
}

// ---- predefined symbols ---------------------------------------------------------------------------

struct PredefinedCase {
    // Goes into PlatformType and decides which platform name is defined.
    int nPlatform;
    // 0 Debug, 1 Release, 2 Release with one switch off (custom), 3 Release with the arithmetic
    // flag off (still Release: that flag takes no part in the level)
    int nPreset;
    // Bits that add names to that of the platform: with 4, platform 1 defines 'TETRIX', 'Tetrix'
    // and 'FTC' next to 'NXT'. Bits can be combined, as in 1 | 2 | 16.
    int nFeatureType;
    // Names that must exist after the definition; their values are not looked at. Upper and lower
    // case make different names: platform 15 without features defines 'TETRIX' but not 'Tetrix'.
    std::vector<std::string> defined;
    // Also holds names the row before had defined, which is how leftovers are found.
    std::vector<std::string> undefined;
};

TEST_F(PreprocessorTest, PredefinedSymbolsPerPlatformAndOptimisationLevel) {
    const std::vector<PredefinedCase> rows = {
        {0,
         0,
         0,
         {"VELTRA", "_DEBUG", "RCX", "firmwareVersion"},
         {"_RELEASE", "_CUSTOM", "NXT", "TETRIX", "Basic"}},
        {1, 1, 0, {"VELTRA", "_RELEASE", "NXT"}, {"_DEBUG", "_CUSTOM", "RCX", "TETRIX", "FTC"}},
        {15, 2, 0, {"VELTRA", "_CUSTOM", "_DEBUG", "TETRIX"}, {"_RELEASE", "NXT", "RCX", "FTC", "Tetrix"}},
        {1, 0, 4, {"NXT", "TETRIX", "Tetrix", "FTC", "_DEBUG"}, {"RCX", "IFI", "Basic"}},
        {0, 1, 1 | 2 | 16, {"RCX", "IFI", "Ferrowin"}, {"Basic", "TETRIX", "Spare1"}},
        {1, 3, 0, {"VELTRA", "_RELEASE", "NXT"}, {"_DEBUG", "_CUSTOM"}},
    };
    // Left without TearDown and SetUp on purpose: the rows run one after another on the same
    // symbol table.
    for (const PredefinedCase& row : rows) {
        SCOPED_TRACE("platform " + std::to_string(row.nPlatform) + " preset " + std::to_string(row.nPreset) +
                     " features " + std::to_string(row.nFeatureType));
        theSettings.PlatformType = row.nPlatform;
        theSettings.FeatureType = row.nFeatureType;
        // Presets 2 and 3 start from Release and then turn one switch off. The preset has to come
        // first, because it sets the switches and would overwrite the change.
        ApplyOptimizationPreset(row.nPreset == 0 ? 0 : 1);
        // One switch away from Release makes the level custom, and the row for it expects _DEBUG
        // as well as _CUSTOM.
        if (row.nPreset == 2)
            theSettings.ReorderCode = 0;
        if (row.nPreset == 3)
            theSettings.EliminateUnnecessaryArithmetic = 0;
        // Defined again in the same table, as every compile does: nothing of the last one stays.
        preprocessor->DefinePredefinedSymbols();
        // IsMacroDefined gives the macro or null, so the two loops are the same lookup with
        // opposite expectations.
        for (const std::string& strName : row.defined)
            EXPECT_NE(IsMacroDefined(strName), nullptr) << strName;
        // The second row, for example, needs _DEBUG and RCX from the first one to be gone.
        for (const std::string& strName : row.undefined)
            EXPECT_EQ(IsMacroDefined(strName), nullptr) << strName;
    }
}

TEST_F(PreprocessorTest, PredefinedSymbolsInProgramText) {
    // The predefined symbols are worked out from the platform and the optimisation switches, so
    // both are set before the symbols are defined.
    theSettings.PlatformType = 1;
    ApplyOptimizationPreset(0);
    preprocessor->DefinePredefinedSymbols();
    // The last condition uses a symbol that is defined but counts as 0: '#ifdef' keeps c, while
    // '#if' on the same name drops d. firmwareVersion can be compared in a condition and also
    // comes out as a token, 798.
    PreprocessResult result =
        Run("#if defined(NXT) && firmwareVersion == 798\na\n#endif\n#ifdef _DEBUG\nb\n#endif\n"
            "#ifdef VELTRA\nc\n#endif\n#if VELTRA\nd\n#endif\nfirmwareVersion __Name__ __File__",
            "demo.c");
    // The two names at the end come from demo.c, the file name given to Run, with the extension
    // removed.
    EXPECT_EQ(result.strTokens, "a b c 798 demo demo");
    EXPECT_TRUE(result.messages.empty()) << DescribeMessages(result.messages);
}

TEST_F(PreprocessorTest, TraceScannerRecordsEachToken) {
    // Off while the file is opened and on only around ReadAll, so the trace covers just the
    // reading of the tokens.
    theSettings.traceScanner = 0;
    helper.AddFile("main.c", "a b");
    ASSERT_TRUE(Open("main.c"));
    theSettings.traceScanner = 1;
    PreprocessResult result = ReadAll();
    // The setting is global and is switched off again as soon as the tokens are read.
    theSettings.traceScanner = 0;
    std::vector<std::string> traces;
    // Trace lines arrive among the ordinary messages and are told apart by severity 1. Only the
    // presence of the two lines is checked, so other trace output does no harm.
    for (const MessageRow& row : result.messages)
        if (row.nSeverity == 1)
            traces.push_back(row.strText);
    EXPECT_NE(std::find(traces.begin(), traces.end(), "getToken>> 'a' <<"), traces.end());
    EXPECT_NE(std::find(traces.begin(), traces.end(), "getToken>> 'b' <<"), traces.end());
}

// Plain TEST without the fixture, since the stack needs neither files nor tables. The steps build
// on one another: each check depends on the state left by the calls before it.
TEST(ConditionalStackTest, StatesFollowTheBranches) {
    CConditionalStack stack;
    EXPECT_TRUE(stack.IsEmpty());
    // Outside of any section the text counts as active.
    EXPECT_TRUE(stack.IsActive());
    // False from Pop and Else is the answer for an '#endif' or '#else' that has no '#if'.
    EXPECT_FALSE(stack.Pop());
    EXPECT_FALSE(stack.Else());
    // A false condition waits: a later branch of the same section may still be taken.
    stack.Push(false, CSourcePosition(0, 3));
    EXPECT_EQ(stack.GetTopState(), CConditionalStack::stateWaiting);
    // The true condition does not count here. The section goes straight to done, so that none of
    // its branches can become active inside the inactive one.
    stack.Push(true, CSourcePosition(0, 4)); // inside an inactive section
    EXPECT_EQ(stack.GetTopState(), CConditionalStack::stateDone);
    // The '#else' is in a legal place, hence true, but it does not wake the section; the state
    // stays done.
    EXPECT_TRUE(stack.Else());
    EXPECT_EQ(stack.GetTopState(), CConditionalStack::stateDone);
    // Removes the inner section, and the calls that follow act on the outer one, which is still
    // waiting.
    EXPECT_TRUE(stack.Pop());
    EXPECT_TRUE(stack.Elif(false));
    EXPECT_EQ(stack.GetTopState(), CConditionalStack::stateWaiting);
    EXPECT_TRUE(stack.Elif(true));
    EXPECT_TRUE(stack.IsActive());
    // The branch before was taken, so this true condition ends the active text instead of starting
    // another branch.
    EXPECT_TRUE(stack.Elif(true));
    EXPECT_EQ(stack.GetTopState(), CConditionalStack::stateDone);
    EXPECT_TRUE(stack.Else());
    // After the one '#else' a section accepts neither a second one nor an '#elif'; both return
    // false.
    EXPECT_FALSE(stack.Else());
    EXPECT_FALSE(stack.Elif(true));
    // The position is still that of the '#if' itself, after all the branches, since an
    // unterminated section is reported there.
    EXPECT_EQ(stack.GetTopPosition(), CSourcePosition(0, 3));
    EXPECT_TRUE(stack.Pop());
    EXPECT_TRUE(stack.IsEmpty());
}

} // namespace

namespace {

// The compile driver opens the main file first and the system include file last; frames form a
// stack, so the system file is read first.
TEST_F(PreprocessorTest, SystemIncludeFileIsReadBeforeTheMainFile) {
    helper.AddFile("sys.h", "#define SYS 1\nsys SYS");
    helper.AddFile("main.c", "main SYS");
    // The main file is opened first and so lies below the system file on the stack of frames.
    ASSERT_TRUE(Open("main.c"));
    ASSERT_TRUE(preprocessor->OpenFileOfKind(helper.PathOf("sys.h"), sfSystemInclude));
    // A file that is not there gives false and nothing else: the test ends by checking that no
    // message was made, unlike for a missing '#include'.
    EXPECT_FALSE(preprocessor->OpenFileOfKind(helper.PathOf("nothere.h"), sfFeatureInclude));
    // Still 0 after the opening. The time is taken when reading reaches the user's file, not when
    // that file is opened.
    EXPECT_EQ(TheCompilation().compileFields.nUserSourceStartTime, 0);
    std::vector<std::string> texts;
    std::vector<bool> userTimeTaken;
    for (;;) {
        const CToken& token = Next();
        if (token.nCode == tokEOF)
            break;
        texts.push_back(token.GetText());
        // Taken after each token, to find the exact one at which the time appears.
        userTimeTaken.push_back(TheCompilation().compileFields.nUserSourceStartTime != 0);
    }
    // SYS is defined in the system file and expands in the main file, which works only because the
    // system file is read first.
    EXPECT_EQ(texts, (std::vector<std::string>{"sys", "1", "main", "1"}));
    // The time is missing for both tokens of the system file and there from the first token of the
    // main file.
    EXPECT_EQ(userTimeTaken, (std::vector<bool>{false, false, true, true}));
    // Files are indexed in the order of opening and not of reading: the main file has index 0, and
    // the system file, though read first, has 1.
    ASSERT_NE(TheCompilation().sourceFiles.GetFile(1), nullptr);
    EXPECT_EQ(TheCompilation().sourceFiles.GetFile(1)->GetKind(), sfSystemInclude);
    EXPECT_TRUE(Messages().empty()) << DescribeMessages(Messages());
}

} // namespace

namespace {

// The same conditions with the expression parser as the evaluator, as a compile runs them.
TEST_F(PreprocessorTest, ConditionsThroughTheExpressionParser) {
    const std::vector<ProgramCase> rows = {
        {"elif chain", "#if 0\na\n#elif 1\nb\n#else\nc\n#endif\nd", "b d", {}},
        {"expression",
         "#define V 3\n#if V * 2 == 6 && defined(V) && !defined(W)\na\n#endif\n#if (1 + 2) * 3 != 9 || -1 > "
         "0\nb\n#endif",
         "a",
         {}},
        {"undefined name",
         "#if FOO\na\n#endif\n#ifdef FOO\nb\n#endif\nc",
         "c",
         {PreprocessorRow(1, 4, "Undefined preprocessor variable 'FOO'.")}},
        {"empty macro", "#define E\n#if E + 1\na\n#endif\n#if E\nb\n#endif", "a", {}},
        {"dead section", "#if 0\n#if UNDEFINED\n#endif\n#endif\nx", "x", {}},
        {"no expression keeps the next line",
         "#if\na\n#endif\nb",
         "b",
         {PreprocessorRow(1, 4, "Unexpected scanner token-> 'NewLine'"),
          PreprocessorRow(1, 5, "Constant Expression Expected")}},
        {"incomplete expression keeps the next line",
         "#if 1 +\na\n#endif\nb",
         "b",
         {PreprocessorRow(1, 4, "Unexpected scanner token-> 'NewLine'"),
          PreprocessorRow(1, 5, "Constant Expression Expected")}},
    };
    for (const ProgramCase& row : rows) {
        TearDown();
        SetUp();
        Check(row);
    }
}

// Whatever a directive between two tokens reads (a condition through the expression parser, a
// definition, an include), the previous token is the one handed out before it, text and place.
TEST_F(PreprocessorTest, PreviousTokenIsTheOneHandedOutBefore) {
    const char* const apszPrograms[] = {
        "a = 1;\n#if 2 * 3 == 6\nb\n#elif X\nc\n#endif\nd \"s\" 7;",
        "#define M(x) x + 1\nk M(2)\n#undef M\nM\n#if defined(M)\nz\n#endif\nw",
        "x\n#include \"inc.h\"\ny",
        "p\n#pragma autoStartTasks\nq",
    };
    for (const char* pszProgram : apszPrograms) {
        SCOPED_TRACE(pszProgram);
        TearDown();
        SetUp();
        // Written for every program, though only the third one includes it.
        helper.AddFile("inc.h", "i1 i2\n#if 1\ni3\n#endif");
        helper.AddFile("main.c", pszProgram);
        // The scope and the compile pass are set by hand here, since this test reads token by
        // token and does not go through Run and ReadAll.
        const CCompileOptionsScope options;
        ASSERT_TRUE(Open("main.c"));
        TheCompilation().nCompilePass = passBuildSyntax;
        // A copy and not a reference: Next returns the preprocessor's own token, which the next
        // call overwrites, and the comparison would then be with the wrong one.
        CToken handedOut = Next();
        // Stops at the end of input, or after 100 tokens should the end never come. The step that
        // reads the end is still checked, so the last real token has to be the previous one there
        // as well.
        for (int i = 0; i < 100 && handedOut.nCode != tokEOF; ++i) {
            const CToken next = Next();
            EXPECT_EQ(preprocessor->previousToken.GetText(), handedOut.GetText())
                << "before " << next.GetText();
            // The place is compared as well as the text, since a token read by a directive may
            // have the same text as the one handed out.
            EXPECT_EQ(preprocessor->previousToken.pos, handedOut.pos) << "before " << next.GetText();
            EXPECT_EQ(preprocessor->previousToken.nCode, handedOut.nCode) << "before " << next.GetText();
            handedOut = next;
        }
        // Back to the value ReadAll leaves behind, so that the next program does not start inside
        // a compile pass.
        TheCompilation().nCompilePass = -1;
    }
}

} // namespace
