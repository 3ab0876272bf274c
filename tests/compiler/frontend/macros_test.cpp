// Macros through real program text: object-like and function-like expansion, argument counts,
// circular definitions, redefinition messages, and the display texts of the macro table.
#include "tests/compiler/frontend/preprocessor_fixture.h"

#include "compiler/frontend/symbol_report.h"
#include "core/veltra_doc.h"

namespace {

MessageRow MacroRow(int nLine, int nSeverity, const std::string& strText) {
    return {"main.c", nLine, nSeverity, strText};
}

// The expected tokens are joined by single blanks, whatever the spacing in the program. The
// messages must match in number and order as well as in content.
struct MacroCase {
    const char* pszName;
    const char* pszProgram;
    const char* pszTokens;
    std::vector<MessageRow> messages;
};

class MacrosTest : public PreprocessorFixture {
  protected:
    // Runs each row as if it were a test of its own. A failed ASSERT returns from this function
    // and skips the remaining rows, while a failed EXPECT goes on to the next.
    void CheckAll(const std::vector<MacroCase>& rows) {
        for (const MacroCase& row : rows) {
            // GoogleTest calls SetUp once before the test body, so the fixture is renewed by hand
            // for each row. Without this, the rows that all define M, F or A would draw
            // redefinition messages. TearDown comes first because a set-up fixture is already
            // there, and the last SetUp is matched by the framework's own TearDown.
            TearDown();
            SetUp();
            SCOPED_TRACE(std::string(row.pszName) + "\n" + row.pszProgram);
            PreprocessResult result = Run(row.pszProgram);
            ASSERT_TRUE(result.bOpened);
            EXPECT_EQ(result.strTokens, row.pszTokens);
            EXPECT_EQ(result.messages, row.messages) << "got:" << DescribeMessages(result.messages);
        }
    }
};

TEST_F(MacrosTest, Expansion) {
    // Arguments go in as tokens without added parentheses, so SQ(a+1) is a + 1 * a + 1. After an
    // error, reading resumes where the expansion gave up: M(1, 2, 3) with two parameters has used
    // everything through the second comma and leaves "3 )". In F(F(1)) the inner name is refused
    // as circular, but its "( 1 )" remains. A faulty #define defines nothing, so F then comes
    // through as an ordinary name.
    CheckAll({
        {"no parentheses are added", "#define SQ(x) x*x\nSQ(a+1)", "a + 1 * a + 1", {}},
        {"object-like", "#define N 10\nint a = N;", "int a = 10 ;", {}},
        {"macro in a body", "#define A B + 1\n#define B 2\nA", "2 + 1", {}},
        {"argument expanded when read back", "#define ONE 1\n#define ID(x) x\nID(ONE)", "1", {}},
        {"missing arguments are empty", "#define M(x, y) [x y]\nM(1)", "[ 1 ]", {}},
        {"empty call", "#define M(x, y) [x y]\nM()", "[ ]", {}},
        {"nested parentheses are one argument", "#define M(x, y) x; y\nM(f(a, b), c)", "f ( a , b ) ; c", {}},
        {"arguments over several lines", "#define M(x, y) x y\nM(1,\n  2)", "1 2", {}},
        {"no parameters", "#define F() go\nF() F ( )", "go go", {}},
        {"blank before the parenthesis makes it object-like", "#define N (x)\nN", "( x )", {}},
        {"nested calls",
         "#define TWICE(x) (x)+(x)\n#define SQ(x) x*x\nTWICE(SQ(2))",
         "( 2 * 2 ) + ( 2 * 2 )",
         {}},
        {"call built by another macro", "#define CALL F\n#define F(x) <x>\nCALL(7)", "< 7 >", {}},
        {"undef", "#define A 1\n#undef A\nA", "A", {}},
        {"continued definition", "#define L 1 + \\\n 2\nL", "1 + 2", {}},
        {"defined in code", "#define A\ndefined(A) defined(B)", "true false", {}},
        {"too many arguments",
         "#define M(x, y) x y\nM(1, 2, 3)",
         "3 )",
         {MacroRow(2, 6, "Wrong argument count for macro 'M'")}},
        {"missing parenthesis",
         "#define F(x) x\nF;",
         ";",
         {MacroRow(2, 6, "Wrong argument count for macro 'F'")}},
        {"argument to a macro without parameters",
         "#define F() go\nF(1) z",
         "1 ) z",
         {MacroRow(2, 6, "Wrong argument count for macro 'F'")}},
        {"end of file in the arguments",
         "#define F(x) x\nF(1\n2",
         "",
         {MacroRow(2, 5, "End of file found while collecting parameters for macro 'F'"),
          MacroRow(0, 6, "Wrong argument count for macro 'F'")}},
        {"self reference", "#define A A\nA x", "x", {MacroRow(2, 6, "Circular Definition of 'A'")}},
        {"mutual reference",
         "#define A B\n#define B A\nA x",
         "x",
         {MacroRow(3, 6, "Circular Definition of 'A'")}},
        {"function-like in its own argument",
         "#define F(x) x\nF(F(1))",
         "( 1 )",
         {MacroRow(2, 6, "Circular Definition of 'F'")}},
        {"bad parameter",
         "#define F(1) x\nF",
         "F",
         {MacroRow(1, 4, "Identifier name expected for macro parameter. Found '1'")}},
        {"missing comma",
         "#define F(a b) x\nF",
         "F",
         {MacroRow(1, 5, "',' or ')' expected following macro parameter definition")}},
    });
}

TEST_F(MacrosTest, ExpansionTakesThePositionOfTheName) {
    PreprocessResult result = Run("#define P(x) x +\n\nq P(\n1\n) r");
    EXPECT_EQ(result.strTokens, "q 1 + r");
    // The count is asserted so that the four indices below are valid.
    ASSERT_EQ(result.tokens.size(), 4u);
    EXPECT_EQ(result.tokens[0].pos.nLine, 2);
    EXPECT_EQ(result.tokens[1].pos.nLine, 2);
    EXPECT_EQ(result.tokens[2].pos.nLine, 2);
    EXPECT_EQ(result.tokens[3].pos.nLine, 4);
}

// The new body wins in both modes, so A gives 2 either way. The setting lowers the severity of
// both messages from 4 to 2 and drops the hint about the preferences. The first message stands at
// the older definition, the second at the newer one.
TEST_F(MacrosTest, RedefinitionIsAnErrorUnlessAllowed) {
    PreprocessResult result = Run("#define A 1\n#define A 2\nA");
    EXPECT_EQ(result.strTokens, "2");
    std::vector<MessageRow> expected = {
        MacroRow(1, 4, "Preprocessor Symbol 'A' definition is subsequently redefined later."),
        MacroRow(2, 4, "Overwriting Existing Preprocessor Symbol 'A' definition"),
        MacroRow(2, 2, "Use 'Compiler' tab in 'Preferences' on 'View' menu to disable this error message."),
    };
    EXPECT_EQ(result.messages, expected) << DescribeMessages(result.messages);

    // The A of the first run has to be gone, or the first #define of the second run would count as
    // a redefinition too. The setting is changed after SetUp and before Run, so that it is in
    // force when the program is read.
    TearDown();
    SetUp();
    theSettings.AllowMacroRedefinition = 1;
    result = Run("#define A 1\n#define A 2\nA");
    EXPECT_EQ(result.strTokens, "2");
    expected = {MacroRow(1, 2, "Preprocessor Symbol 'A' definition is subsequently redefined later."),
                MacroRow(2, 2, "Overwriting Existing Preprocessor Symbol 'A' definition")};
    EXPECT_EQ(result.messages, expected) << DescribeMessages(result.messages);
}

// One #define with the name to look it up by and the two texts shown for it. A function-like macro
// is displayed with its parameter list, even when that is empty, as in F().
struct DisplayCase {
    const char* pszDefine;
    const char* pszName;
    const char* pszDisplayName;
    const char* pszBodyText;
};

// The body text is rebuilt from the stored tokens, so its blanks come from spacing rules and not
// from the source: a+b is shown as "a + b", and f(x)[x] gains a blank before the bracket. A string
// literal is shown without its quotes.
TEST_F(MacrosTest, DisplayTexts) {
    const std::vector<DisplayCase> rows = {
        {"#define N 10", "N", "N", "10"},
        {"#define E", "E", "E", ""},
        {"#define F() go()", "F", "F()", "go()"},
        {"#define G(a, b) a+b", "G", "G(a, b)", "a + b"},
        {"#define H(x) f(x)[x]", "H", "H(x)", "f(x) [x]"},
        {"#define P(p) p->next.item++; --q, r[1] : s", "P", "P(p)", "p->next.item ++; --q, r[1]: s"},
        {"#define B {a; b}", "B", "B", "{a; b}"},
        {"#define S \"text\"", "S", "S", "text"},
    };
    std::string strProgram;
    for (const DisplayCase& row : rows)
        strProgram += std::string(row.pszDefine) + "\n";
    // All the definitions go into a single run, so the rows need distinct names; a repeated one
    // would draw messages and replace the earlier macro.
    PreprocessResult result = Run(strProgram);
    EXPECT_TRUE(result.messages.empty()) << DescribeMessages(result.messages);
    for (const DisplayCase& row : rows) {
        SCOPED_TRACE(row.pszDefine);
        CPreprocessorSymbol* pMacro = IsMacroDefined(row.pszName);
        ASSERT_NE(pMacro, nullptr);
        EXPECT_EQ(pMacro->GetDisplayName(), row.pszDisplayName);
        EXPECT_EQ(pMacro->GetText(), row.pszDisplayName);
        EXPECT_EQ(pMacro->GetBodyText(), row.pszBodyText);
    }
}

// A body of 31 tokens is cut to its first 25 and an ellipsis, while one of 30 is shown whole. The
// cut therefore drops more than the excess: tokens 26 to 31 are all missing.
TEST_F(MacrosTest, LongBodyTextIsCut) {
    // Each number is preceded by a blank, and the first of these blanks also separates the macro's
    // name from its body.
    std::string strBody;
    for (int i = 1; i <= 31; ++i)
        strBody += " " + std::to_string(i);
    Run("#define LONG" + strBody +
        "\n#define THIRTY 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 "
        "25 26 27 28 29 30");
    CPreprocessorSymbol* pLong = IsMacroDefined("LONG");
    ASSERT_NE(pLong, nullptr);
    EXPECT_EQ(pLong->GetBodyText(), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 ...");
    CPreprocessorSymbol* pThirty = IsMacroDefined("THIRTY");
    ASSERT_NE(pThirty, nullptr);
    EXPECT_EQ(pThirty->GetBodyCount(), 30);
    EXPECT_EQ(pThirty->GetBodyText().substr(pThirty->GetBodyText().size() - 5), "29 30");
}

// In the stored body a parameter is a reference token that points to the parameter's symbol, not a
// name to look up later. With x given twice, the body's x points to parameters[2], and nothing in
// the body refers to parameters[0].
TEST_F(MacrosTest, ParametersAndReferences) {
    Run("#define M(x, y, x) x y");
    auto* pMacro = dynamic_cast<CFunctionMacroSymbol*>(IsMacroDefined("M"));
    ASSERT_NE(pMacro, nullptr);
    EXPECT_TRUE(pMacro->bFunctionLike);
    ASSERT_EQ(pMacro->GetParameterCount(), 3);
    EXPECT_EQ(pMacro->GetParameterName(1), "y");
    // An index past the last parameter gives an empty name, so callers need not check the range
    // first.
    EXPECT_EQ(pMacro->GetParameterName(5), "");
    // A repeated parameter name stands for the last one of that name.
    EXPECT_EQ(FindMacroParameter(pMacro, "x"), pMacro->parameters[2]);
    ASSERT_EQ(pMacro->GetBodyCount(), 2);
    EXPECT_EQ(pMacro->GetBodyToken(0).nCode, tokReference);
    EXPECT_EQ(pMacro->GetBodyToken(0).pReference, pMacro->parameters[2]);
    EXPECT_EQ(pMacro->GetBodyToken(1).pReference, pMacro->parameters[1]);
    EXPECT_TRUE(pMacro->parameters[0]->HasOwner());
    EXPECT_TRUE(pMacro->parameters[0]->SkipsRelink());
    EXPECT_FALSE(pMacro->SkipsRelink());
    // Parameters are in no scope level, so the name x is not a macro.
    EXPECT_EQ(IsMacroDefined("x"), nullptr);
}

// The macro is defined from C++ after the file is opened and before its tokens are read, because
// the POS in the text has to find it. It expands without parentheses even though its symbol has
// the function macro class.
TEST_F(MacrosTest, NumberListMacro) {
    helper.AddFile("main.c", "POS");
    ASSERT_TRUE(Open("main.c"));
    // Values of 128 and above show that the bytes are taken as unsigned; as signed ones, 255 would
    // come out as -1.
    const uint8_t abyValues[8] = {10, 20, 30, 40, 128, 128, 0, 255};
    CFunctionMacroSymbol* pRow = DefineNumberListMacro("POS", CSourcePosition(0, 0), abyValues);
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->GetBodyText(), "10, 20, 30, 40, 128, 128, 0, 255");
    PreprocessResult result = ReadAll();
    EXPECT_EQ(result.strTokens, "10 , 20 , 30 , 40 , 128 , 128 , 0 , 255");
    // Eight numbers with seven commas between them make 15 tokens, so index 14 is the last number.
    EXPECT_EQ(result.tokens[14].nValue, 255);

    // Defining the name again takes the same path as a second #define, down to the closing hint
    // about the preferences.
    DefineNumberListMacro("POS", CSourcePosition(0, 0), abyValues);
    std::vector<MessageRow> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().strText,
              "Use 'Compiler' tab in 'Preferences' on 'View' menu to disable this error message.");
}

// Redefining a macro while its own arguments are being read replaces it; the expansion that
// was under way stops, and nothing reads the old definition after it is gone.
TEST_F(MacrosTest, RedefinitionInsideItsOwnArgumentsIsSafe) {
    PreprocessResult result = Run("#define F(x) [x]\nF(\n#define F 1\n) F");
    // The bracket must come from the first definition, since the body of the second is just 1.
    EXPECT_EQ(result.strTokens, "[");
    ASSERT_FALSE(result.messages.empty());
    EXPECT_EQ(result.messages[0].strText,
              "Preprocessor Symbol 'F' definition is subsequently redefined later.");
}

} // namespace

namespace {

// Four lines are asked for and two are written: the macro without a file and the parameter are
// both passed over. The numbers in (*1) and (*2) are the lines of the two definitions.
TEST_F(MacrosTest, ListingLine) {
    Run("#define SQ(x) x*x\n#define N 10");
    DefineMacro("BUILTIN", nullptr);
    CVeltraDoc listing;
    WriteSymbolListingLine(IsMacroDefined("SQ"), &listing);
    WriteSymbolListingLine(IsMacroDefined("N"), &listing);
    WriteSymbolListingLine(IsMacroDefined("BUILTIN"), &listing); // no file: not listed by default
    auto* pSquare = dynamic_cast<CFunctionMacroSymbol*>(IsMacroDefined("SQ"));
    WriteSymbolListingLine(pSquare->parameters[0], &listing);
    ASSERT_EQ(listing.GetLineCount(), 2);
    // The body, then the place and reference columns.
    EXPECT_EQ(listing.GetLineString(0), "SQ(x)                       x * x  (*1) Unreferenced symbol");
    EXPECT_EQ(listing.GetLineString(1), "N                           10  (*2) Unreferenced symbol");

    // With this setting the macro without a file is listed as well, and "(intrinsic)" takes the
    // place of its line number. The listing is appended to, so the new line has index 2.
    theSettings.ViewIncludeSymbols = 2;
    WriteSymbolListingLine(IsMacroDefined("BUILTIN"), &listing);
    ASSERT_EQ(listing.GetLineCount(), 3);
    EXPECT_EQ(listing.GetLineString(2), "BUILTIN                       (intrinsic) Unreferenced symbol");
}

} // namespace
