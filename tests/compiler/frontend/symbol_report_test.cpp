// The symbol reports over real compiles: the unreferenced-symbol pass with its settings, the
// "Symbol Table" listing lines, the C declarations and the name maps.
#include "tests/compiler/driver/driver_fixture.h"

#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "core/format.h"
#include "core/veltra_doc.h"

namespace {

// Null when the name is unknown or its symbol is not a CVariableSymbol. Several callers use the
// result unchecked, so a name passed to them must be declared as a variable or member in the
// compiled text.
CVariableSymbol* FindVariable(const std::string& strName) {
    return dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName));
}

} // namespace

using SymbolReportFixture = DriverFixture;

TEST_F(SymbolReportFixture, UnreferencedSymbolMessages) {
    const struct {
        const char* pszName;
        const char* pszProgram;
        std::vector<std::string> messages;
    } kCases[] = {
        {"written.c",
         "task main()\n{\n  int a;\n  a = 1;\n}\n",
         {"written.c:4: Info: 'a' is written but has no read references"}},
        {"const.c", "const int k = 3;\ntask main() {}\n", {"const.c:1: Warning: Unreferenced variable 'k'"}},
        {"updated.c",
         "task main()\n{\n  int b;\n  b += 2;\n}\n",
         {"updated.c:4: Warning: Read references exist to variable 'b', before it is assigned a value"}},
        {"global.c",
         "int g;\ntask main()\n{\n  int a;\n  a = g;\n  a++;\n}\n",
         {"global.c:5: Warning: Read references exist to variable 'g', but it's value is never initialized"}},
        {"unused.c", "int h;\ntask main() {}\n", {"unused.c:1: Info: Unreferenced variable 'h'"}},
        {"enum.c",
         "typedef enum { eA, eB } tE;\ntask main()\n{\n  tE e;\n  e = eA;\n  if (e == eA) {}\n}\n",
         {}},
        {"task.c", "task helper() {}\ntask main() {}\n", {"task.c:1: Warning: Unreferenced task 'helper'"}},
        {"function.c", "void f() {}\ntask main() {}\n", {"function.c:1: Warning: Unreferenced function 'f'"}},
        {"inline.c",
         "inline void h() {}\ntask main() {}\n",
         {"inline.c:1: Warning: Unreferenced (non-include file) procedure 'h'"}},
        {"struct.c",
         "typedef struct { int m; } tS;\ntask main() {}\n",
         {"struct.c:1: Warning: Unreferenced struct 'tS'"}},
        {"typedef.c",
         "typedef enum { eA, eB } tE;\ntask main() {}\n",
         {"typedef.c:1: Warning: Unreferenced typedef 'tE'"}},
        {"parameter.c",
         "void f(int p) { p = 1; }\ntask main() { f(2); }\n",
         {"parameter.c:1: Warning: Unreferenced function parameter 'f::p'"}},
        {"called.c",
         "void q();\ntask main() { q(); }\n",
         {"called.c:1: Error: No body defined for procedure prototype 'q'",
          "called.c:2: Error: No body declared for procedure 'q'. Global subroutine assumed."}},
        {"uncalled.c",
         "void p();\ntask main() {}\n",
         {"uncalled.c:1: Warning: No body defined for unreferenced procedure prototype 'p'"}},
        {"main.c", "task main() {}\n", {}},
    };
    for (const auto& c : kCases) {
        // Some rows expect Error messages, so the result of CompileText is left alone and only the
        // messages are judged.
        CompileText(c.pszProgram, c.pszName);
        // Each row names messages of its own file alone, so this also needs every compile to begin
        // with an empty message list.
        EXPECT_EQ(MessageLines(), c.messages) << c.pszName;
    }
}

// The program holds an unused global, an unused constant, an unused function and a local that is
// written but not read. Each kind draws a message in the table above, and this one setting
// silences all four.
TEST_F(SymbolReportFixture, UserVariableWarningsFollowTheSetting) {
    theSettings.CreateWarningMessageForUnReferencedUserVariables = 0;
    CompileText("int h;\nconst int k = 3;\nvoid f() {}\ntask main()\n{\n  int a;\n  a = 1;\n}\n");
    EXPECT_EQ(MessageLines(), std::vector<std::string>{});
}

TEST_F(SymbolReportFixture, StructAndTypedefWarningsFollowTheSetting) {
    // One setting covers both kinds: the struct tS and the enum typedef tE each draw a warning in
    // the table above, and neither may appear here.
    theSettings.CreateWarningMessageForUnreferencedMainFileStruct = 0;
    CompileText("typedef struct { int m; } tS;\ntypedef enum { eA } tE;\ntask main() {}\n");
    EXPECT_EQ(MessageLines(), std::vector<std::string>{});
}

// An unused variable of the user's file is Info; unused symbols of the system header are silent.
TEST_F(SymbolReportFixture, SystemHeaderSymbolsAreNotReported) {
    // The main text has no #include. The header comes in through this setting, which must be set
    // before the compile, as must the file registered under the path below.
    theSettings.IncludeSystemDefinitions = 1;
    helper.AddFile("Includes/VeltraIncludes.h",
                   "int nUnusedSystemValue;\ntask systemTask() {}\ninline void systemHelper() {}\n");
    EXPECT_TRUE(CompileText("int nUnusedUserValue;\ntask main() {}\n"));
    // The header's variable, task and inline function are all unreferenced, yet only the user's
    // variable is named. Its place is still main.c:1, so the header's lines do not shift the
    // numbering of the main file.
    EXPECT_EQ(MessageLines(),
              std::vector<std::string>{"main.c:1: Info: Unreferenced variable 'nUnusedUserValue'"});
}

// nSystemValue is assigned in SetIt and read nowhere, the case that gives "written but has no read
// references" in a user's file. The main program calls SetIt, so the function itself has nothing
// to report and the variable is the only candidate.
TEST_F(SymbolReportFixture, WritesInSystemHeadersFollowTheIgnoreSetting) {
    theSettings.IncludeSystemDefinitions = 1;
    helper.AddFile("Includes/VeltraIncludes.h",
                   "int nSystemValue;\ninline void SetIt() { nSystemValue = 1; }\n");
    const char* pszMain = "task main() { SetIt(); }\n";
    CompileText(pszMain, "ignored.c");
    EXPECT_EQ(MessageLines(), std::vector<std::string>{});

    // The same text is compiled again with the setting off, so the one message that appears can
    // only come from the setting.
    theSettings.IgnoreUnrefencedVariablesInIncludeFiles = 0;
    CompileText(pszMain, "shown.c");
    const std::vector<MessageRow> rows = Messages();
    // Stops the test here if the count is wrong, since the lines below read rows[0].
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].strText, "'nSystemValue' is written but has no read references");
    EXPECT_EQ(rows[0].nSeverity, sevInfo);
    // The message is placed in the header that declares and writes the variable, not in shown.c,
    // which was compiled.
    EXPECT_EQ(rows[0].strFile, "Includes/VeltraIncludes.h");
}

TEST_F(SymbolReportFixture, ListingLines) {
    CompileText("int g;\n"
                "const int k = 3;\n"
                "void f(int p) { p = k; }\n"
                "task helper() {}\n"
                "task main()\n"
                "{\n"
                "  int a;\n"
                "  a = g;\n"
                "  g = a + 1;\n"
                "  f(a);\n"
                "}\n");
    auto line = [](const char* pszName) {
        return FormatSymbolListingLine(FindSymbolByName(TheCompilation().pGlobalSymbolTable, pszName));
    };
    // Type right-aligned in 26 columns, the name, the remark, blanks to column 50, the place, then
    // the references (line numbers, 1-based).
    EXPECT_EQ(line("k"), "       static const short k = 3                    (*2) 3");
    // The number after "=" is the task's number. main has 0 although helper is declared first, and
    // main gets no "Unreferenced symbol" remark although nothing refers to it.
    EXPECT_EQ(line("helper"), "                     task helper()= 1              (*4) Unreferenced symbol");
    EXPECT_EQ(line("main"), "                     task main()= 0                (*5) ");
    // Needs a text of at most 50 characters: the count is unsigned, so a longer one would wrap to
    // a huge number and append would throw.
    auto padded = [](std::string strText) { return strText.append(50 - strText.size(), ' '); };
    EXPECT_EQ(line("f"), padded("                     void f(short p)= 0") + " (*3) 10");
    const std::string strA = line("a");
    // A local is listed with its owner in front. The 33 characters are the 26 type columns and the
    // 7 of "main::a".
    EXPECT_EQ(strA.substr(0, 33), "                    short main::a");
    // Compares the last 14 characters only, so whatever stands between the name and the place is
    // left open.
    EXPECT_EQ(strA.substr(strA.size() - 14), " (*7) 8, 9, 10");
    // Built-ins are not listed unless the level asks for them.
    EXPECT_EQ(line("parameterType"), "");
    // The level is read when a line is formatted, so the same symbol shows up now without another
    // compile.
    theSettings.ViewIncludeSymbols = 4;
    // The expected text stops inside a word because substr ends at column 50: 26 columns of type,
    // then 24 characters of the declaration.
    EXPECT_EQ(line("parameterType").substr(0, 50), "          intrinsic short parameterType(short valu");
    // A built-in has no source line to show, so "(intrinsic)" stands where other symbols have
    // their "(*n)" place.
    EXPECT_NE(line("parameterType").find(" (intrinsic) Unreferenced symbol"), std::string::npos);
}

TEST_F(SymbolReportFixture, LongReferenceListsContinueIndented) {
    std::string strProgram = "int g;\ntask main()\n{\n";
    for (int i = 0; i < 40; ++i)
        strProgram += "  g = g + 1;\n";
    strProgram += "}\n";
    CompileText(strProgram);
    // Set after the compile, as only the formatting of the line depends on it.
    theSettings.MaximumCharsPerLine = 80;
    const std::string strText =
        FormatSymbolListingLine(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "g"));
    std::vector<std::string> lines;
    size_t nStart = 0;
    for (size_t nEnd; (nEnd = strText.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
        lines.push_back(strText.substr(nStart, nEnd - nStart));
    // The loop ends at the last line break, so the text after it is added here.
    lines.push_back(strText.substr(nStart));
    ASSERT_GT(lines.size(), 1u) << strText;
    // "(*1) " is five characters long, so this starts at the first reference number.
    std::string strReferences = lines[0].substr(lines[0].find("(*1) ") + 5);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 81u) << i; // the "," may stand in column 81
        // A break comes only after a comma, so each line but the last must end in one.
        if (i + 1 < lines.size()) {
            EXPECT_EQ(lines[i].back(), ',') << i;
        }
        if (i == 0)
            continue;
        // The first line has 50 columns, a blank and then the place, so 51 blanks put continued
        // numbers right under its opening bracket.
        EXPECT_EQ(lines[i].substr(0, 51), std::string(51, ' ')) << i;
        strReferences += " " + lines[i].substr(51);
    }
    // Every reference once, in order (a line break takes the blank after its ",").
    std::string strExpected;
    for (int i = 0; i < 40; ++i)
        strExpected += (i ? ", " : "") + std::to_string(i + 4);
    EXPECT_EQ(strReferences, strExpected);
}

TEST_F(SymbolReportFixture, ListingGoesToTheDocumentInColours) {
    CompileText("int g;\ntask main() { g = 1; g++; }\n");
    CVeltraDoc listing;
    WriteSymbolListingLine(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "g"), &listing);
    // Exactly one line: the writer must not leave an empty line behind the text. That text must
    // equal what the formatter returns for the same symbol.
    ASSERT_EQ(listing.GetLineCount(), 1);
    EXPECT_EQ(listing.GetLineString(0),
              FormatSymbolListingLine(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "g")));
}

TEST_F(SymbolReportFixture, EnumAndStructDeclarations) {
    // An enumerator's value is written only where it departs from counting on: eA and eB are 0 and
    // 1, eC needs "= 5", eD follows as 6, and eE jumps to 20, written as 0x14.
    CompileText("typedef enum { eA, eB, eC = 5, eD, eE = 20 } tE;\n"
                "typedef struct { int m; long n[2]; } tS;\n"
                "tE e;\ntS s;\n"
                "task main() { e = eA; s.m = 1; }\n");
    CVeltraDoc declarations;
    // The indentation is kept outside the document and carries over between calls, so it is reset
    // before the first declaration to make that one start at column 0.
    ResetIndentation();
    WriteDeclaration(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "tE"), &declarations);
    WriteDeclaration(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "tS"), &declarations);
    WriteDeclaration(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "e"), &declarations);
    const std::vector<std::string> expected = {
        "typedef enum",   "{",
        "  eA,",          "  eB,",
        "  eC = 5,",      "  eD,",
        "  eE = 0x14",    "} tE;",
        "typedef struct", "{",
        "  short m;",     "  long n[2];",
        "} tS;",          "static tE e;",
    };
    EXPECT_EQ(DocumentLines(declarations), expected);
}

TEST_F(SymbolReportFixture, BannerComment) {
    CVeltraDoc banner;
    WriteBannerComment(&banner, "Opcodes");
    // The banner is seven lines: a blank one, the slashes, three comment lines with the title in
    // the middle, the slashes again and a blank one.
    const std::string strSlashes(85, '/');
    EXPECT_EQ(DocumentLines(banner),
              (std::vector<std::string>{"", strSlashes, "//", "// Opcodes", "//", strSlashes, ""}));
}

TEST_F(SymbolReportFixture, NameMapsNameElementsAndMembers) {
    CompileText("typedef enum { red, green, blue } tColour;\n"
                "typedef struct { int m; long n; } tS;\n"
                "int a[3];\n"
                "int grid[2][3];\n"
                "tS s;\n"
                "int tail[3];\n"
                "char last;\n"
                "task helper() {}\n"
                "task main() { a[0] = grid[1][red] + s.m + last + tail[2]; }\n");
    // The second dimension of grid is indexed by the enumeration.
    FindVariable("grid")->dimensions.dims[1].indexType.pTypedef =
        FindSymbolByName(TheCompilation().pGlobalSymbolTable, "tColour");
    // Memory allocation comes with code generation; the test places the variables itself.
    FindVariable("a")->SetMemoryLocation(1, 10, 2);
    // Elements are two bytes apart, row by row: grid[1][blue] is element 1 * 3 + 2 = 5, so its
    // address is 100 + 5 * 2 = 110.
    FindVariable("grid")->SetMemoryLocation(1, 100, 2);
    FindVariable("s")->SetMemoryLocation(1, 200, 2);
    // The member's address is its offset within the struct: s at 200 plus 2 makes s.n 202.
    FindVariable("n")->nAddress = 2;
    // The top of NXT variable memory is the map's end: the walk starts at its last entry.
    FindVariable("tail")->SetMemoryLocation(1, 14996, 2);
    // tail has elements at 14996, 14998 and 15000. The third lies past the map's end and must be
    // dropped, while address 14999 belongs to last.
    FindVariable("last")->SetMemoryLocation(1, 14999, 1);
    // The name maps are read after this call, so the index type and all the addresses must be set
    // before it.
    WriteAllDeclarations(TheCompilation().pGlobalSymbolTable);

    const struct {
        int nAddress;
        const char* pszName;
    } kNames[] = {
        {10, "a[0]"},          {12, "a[1]"},
        {14, "a[2]"},          {16, ""},
        {100, "grid[0][red]"}, {102, "grid[0][green]"},
        {106, "grid[1][red]"}, {110, "grid[1][blue]"},
        {200, "s.m"},          {202, "s.n"},
        {14996, "tail[0]"},    {14998, "tail[1]"},
        {14999, "last"},
    };
    for (const auto& c : kNames)
        EXPECT_EQ(TheCompilation().globalNameMaps.GetAddressName(c.nAddress), c.pszName) << c.nAddress;
    // The first address past the end and a negative one give an empty name instead of reading
    // outside the map.
    EXPECT_EQ(TheCompilation().globalNameMaps.GetAddressName(15000), "");
    EXPECT_EQ(TheCompilation().globalNameMaps.GetAddressName(-1), "");
    // Tasks by number; main too, since it has code.
    EXPECT_EQ(TheCompilation().globalNameMaps.apTasks[1],
              FindSymbolByName(TheCompilation().pGlobalSymbolTable, "helper"));
    EXPECT_EQ(TheCompilation().globalNameMaps.apTasks[0],
              FindSymbolByName(TheCompilation().pGlobalSymbolTable, "main"));
}

// System parameters by index: each indexed intrinsic variable of the system file names its
// index, a program's own declaration of an index is preferred, and nothing else enters the map.
TEST_F(SymbolReportFixture, SystemParameterNamesByIndex) {
    ASSERT_TRUE(helper.UseInstalledSystemIncludes());
    // nMyClock is declared with variableIndex and claims index 16. myTimers is declared with plain
    // variable, so its 3 is no index and entry 3 must still be currentTask.
    ASSERT_TRUE(CompileText("intrinsic long variableIndex(nMyClock, sourceTypeSystemInfo, 16);\n"
                            "intrinsic int variable(myTimers, sourceTypeSystemInfo, 3);\n"
                            "task main()\n{\n  if (nMyClock > 0 && immediateBatteryLevel > 0)\n"
                            "    motor[motorA] = myTimers[1];\n}\n"))
        << DescribeMessages();
    WriteAllDeclarations(TheCompilation().pGlobalSymbolTable);
    const struct {
        int nIndex;
        const char* pszName; // null: no name
    } kRows[] = {
        {0, "immediateBatteryLevel"}, {3, "currentTask"}, {16, "nMyClock"},
        {59, "averageBatteryLevel"},  {6, nullptr},       {104, nullptr},
    };
    for (const auto& row : kRows) {
        CSymbol* pEntry = TheCompilation().globalNameMaps.apSourceType24[row.nIndex];
        if (!row.pszName) {
            // The streamed text is evaluated only when the check fails, and then pEntry is not
            // null, so GetName is not called on a null pointer.
            EXPECT_EQ(pEntry, nullptr) << row.nIndex << " " << pEntry->GetName();
            continue;
        }
        ASSERT_NE(pEntry, nullptr) << row.nIndex;
        EXPECT_EQ(pEntry->GetName(), row.pszName) << row.nIndex;
    }
    // Goes through the whole map, since the table above looks at a few indexes only and these
    // names may not stand at any other either.
    for (CSymbol* pEntry : TheCompilation().globalNameMaps.apSourceType24)
        if (pEntry) {
            EXPECT_NE(pEntry->GetName(), "myTimers");
            EXPECT_NE(pEntry->GetName(), "nSysTime");
        }
    // Timer and motor arrays are not device names.
    for (CSymbol* pEntry : TheCompilation().globalNameMaps.apTimers)
        EXPECT_EQ(pEntry, nullptr) << pEntry->GetName();
}

TEST_F(SymbolReportFixture, OperandNameMap) {
    CompileText("int v;\ntask main() { v = 1; v++; }\n");
    CVariableSymbol* pVariable = FindVariable("v");
    ASSERT_NE(pVariable, nullptr);
    // Starts from an empty map, so that the null expected below is not affected by entries of the
    // compile.
    ClearOperandNameMap();
    pVariable->opValue.SetSourceType(9);
    pVariable->opValue.SetValue(3);
    // The map's key is the operand's source type and value, here 9 and 3.
    RegisterOperandName(pVariable); // no constructor flag: not an intrinsic variable
    EXPECT_EQ(GetOperandName(9, 3), nullptr);
    pVariable->bConstructorFlag = 1;
    RegisterOperandName(pVariable);
    EXPECT_EQ(GetOperandName(9, 3), pVariable);
    pVariable->opValue.SetValue(105); // out of the map
    RegisterOperandName(pVariable);
    EXPECT_EQ(GetOperandName(9, 105), nullptr);
    // The symbol's operand is now 9 and 105, yet its entry under 9 and 3 has to go, so the entry
    // cannot be looked up by the current operand.
    ForgetOperandName(pVariable);
    EXPECT_EQ(GetOperandName(9, 3), nullptr);
    // The symbol stays in the global table after this test body, so the flag forced on above is
    // taken back.
    pVariable->bConstructorFlag = 0;
}

TEST_F(SymbolReportFixture, SystemHeaderSymbolsAreListedByLevel) {
    theSettings.IncludeSystemDefinitions = 1;
    // Nothing refers to nUsedBySystem, despite its name. Level 1 lists neither variable, level 2
    // adds the one the program uses, and level 3 adds the unused one too.
    helper.AddFile("Includes/VeltraIncludes.h", "int nUsedBySystem;\nint nUsedByUser;\n");
    CompileText("task main() { nUsedByUser = 1; nUsedByUser++; }\n");
    const struct {
        int nLevel;
        bool bUsedBySystemListed;
        bool bUsedByUserListed;
    } kLevels[] = {{1, false, false}, {2, false, true}, {3, true, true}};
    for (const auto& c : kLevels) {
        // One compile serves all three levels, because the setting takes effect at formatting.
        theSettings.ViewIncludeSymbols = c.nLevel;
        EXPECT_EQ(
            !FormatSymbolListingLine(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "nUsedBySystem"))
                 .empty(),
            c.bUsedBySystemListed)
            << c.nLevel;
        const std::string strLine =
            FormatSymbolListingLine(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "nUsedByUser"));
        EXPECT_EQ(!strLine.empty(), c.bUsedByUserListed) << c.nLevel;
        if (!strLine.empty()) {
            // The header is named without its directory, and the reference carries "main.c:"
            // because it lies in another file than the declaration.
            EXPECT_NE(strLine.find(" (*VeltraIncludes.h:2) main.c:1"), std::string::npos) << strLine;
        }
    }
}
