// The listings of compiled programs: the assembly listing's columns and its folding of no-op
// runs on hand-built code, the memory map of real programs, and the system defines generated
// from the installed system include file, checked against the opcode table.
#include "tests/compiler/codegen/codegen_fixture.h"
#include "compiler/codegen/assembly_listing.h"
#include "compiler/codegen/listing_progress.h"
#include "compiler/codegen/memory_map_listing.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/codegen/system_defines.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/instruction.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/veltra_doc.h"
#include "tests/compiler/driver/driver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Formats lines for failure messages. The brackets make trailing blanks visible, which matters
// because the listings pad their lines and several tests compare them whole.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& line : lines)
        s += "  [" + line + "]\n";
    return s;
}

// Builds instruction lists by hand and lists them without compiling anything. The tests count on
// construction alone to put an instruction into the list under test, so the order in which a test
// creates instructions is the order of the listing. Addresses are assigned here too, since no
// layout step runs.
class AssemblyListingTest : public CodegenFixture {
  protected:
    // Hand-built code: n bytes each, counting up from 0x10, at consecutive addresses.
    CGenericOpcodeInstruction* Instruction(int nSize, const std::string& strText) {
        CGenericOpcodeInstruction* p = Filler(nSize);
        // The byte values show their own position: a 7-byte instruction holds 10 to 16, and an
        // 11-byte one ends in 1A, so a dropped or swapped byte shows up in the expected text.
        for (int i = 0; i < nSize; ++i)
            p->SetInstructionByte(i, uint8_t(0x10 + i));
        p->SetListingText(strText);
        p->SetAddress(uint16_t(nNextAddress));
        nNextAddress += nSize;
        return p;
    }
    // A label occupies no bytes, so nNextAddress stays where it is: labels made in a row share one
    // address with the instruction that follows them.
    CLabelInstruction* Label() {
        auto* p = new CLabelInstruction(g_posNone, "", false);
        p->SetAddress(uint16_t(nNextAddress));
        return p;
    }
    // Lists into a fresh document and resets the indentation first, because that is kept outside
    // the document and would carry over from an earlier listing. A test can therefore list the
    // same code repeatedly, even inside a failure message, and get the same lines.
    std::vector<std::string> Listing(int nMode = listFull) {
        CVeltraDoc document;
        ResetIndentation();
        ListCodeSegment(*pSegment, &document, nMode);
        return DocumentLines(document);
    }
    // Address of the next instruction. A test that empties the list to start over must set this
    // back to 0 as well, or the expected addresses no longer match.
    int nNextAddress = 0;
};

// One line holds ten bytes. With 11 bytes the last one, 1A, moves to a second line whose address
// column is blank but keeps the colon. The padding after the text is part of the expected string.
TEST_F(AssemblyListingTest, BytesColumnsAndContinuationLines) {
    const struct {
        int nSize;
        std::vector<std::string> expected;
    } kRows[] = {
        {7, {"0000: 10111213141516           seven                              "}},
        {10, {"0000: 10111213141516171819     ten                                "}},
        {11,
         {"0000: 10111213141516171819     eleven                             ",
          "    : 1A                                                          "}},
    };
    for (const auto& row : kRows) {
        List().DeleteAll();
        nNextAddress = 0;
        Instruction(row.nSize, row.nSize == 7 ? "seven" : row.nSize == 10 ? "ten" : "eleven");
        EXPECT_EQ(Listing(), row.expected) << row.nSize << " bytes:\n" << Joined(Listing());
    }
}

// Only the target of a branch gets a label, built from its address: the second instruction starts
// after the first one's 2 bytes, hence L0002. The label fills columns that are otherwise blank, so
// the text starts at column 31 in both lines.
TEST_F(AssemblyListingTest, BranchTargetsShowTheirLabel) {
    CGenericOpcodeInstruction* pFirst = Instruction(2, "first");
    CGenericOpcodeInstruction* pTarget = Instruction(3, "target");
    pFirst->SetComment("not jumped to");
    auto* pBranch = NewBranch(g_posNone, pTarget);
    ASSERT_NE(pBranch, nullptr);
    // The branch stands behind both instructions at address 5 (2 + 3 bytes), so it jumps backward.
    // NewBranch takes no address, so it is set here by hand.
    pBranch->SetAddress(uint16_t(nNextAddress));
    const std::vector<std::string> lines = Listing();
    ASSERT_EQ(lines.size(), 3u) << Joined(lines);
    EXPECT_EQ(lines[0].substr(0, 36), "0000: 1011                     first");
    EXPECT_NE(lines[0].find(" // not jumped to"), std::string::npos);
    EXPECT_EQ(lines[1].substr(0, 37), "0002: 101112            L0002: target") << lines[1];
}

TEST_F(AssemblyListingTest, RunsOfNoOpsFoldFromFive) {
    // The lengths lie on both sides of the limit: a run of 4 is listed in full, while 5 and 7 both
    // shrink to two Noop() lines and one line for the skipped rest.
    for (int nRun : {4, 5, 7}) {
        List().DeleteAll();
        nNextAddress = 0;
        Instruction(2, "before");
        // Labels serve as the no-ops, since each is listed as "Noop()".
        for (int i = 0; i < nRun; ++i)
            Label();
        Instruction(2, "after");
        const std::vector<std::string> lines = Listing();
        const long nNoops = std::count_if(lines.begin(), lines.end(), [](const std::string& s) {
            return s.find("Noop()") != std::string::npos;
        });
        const long nSkipped = std::count_if(lines.begin(), lines.end(), [](const std::string& s) {
            return s.find("... Many NoOps skipped") != std::string::npos;
        });
        EXPECT_EQ(nNoops, nRun > 4 ? 2 : nRun) << nRun << ":\n" << Joined(lines);
        EXPECT_EQ(nSkipped, nRun > 4 ? 1 : 0) << nRun;
        // The text column starts behind the first 30 characters, so "after" must be missing there
        // and present in the whole line. This also proves that the fold ends before the next real
        // instruction and doesn't swallow it.
        EXPECT_EQ(lines.back().substr(0, 30).find("after"), std::string::npos);
        EXPECT_NE(lines.back().find("after"), std::string::npos);
    }
}

TEST_F(AssemblyListingTest, CommentLinesFollowEliminateComments) {
    for (bool bEliminate : {false, true}) {
        List().DeleteAll();
        nNextAddress = 0;
        theSettings.EliminateComments = bEliminate;
        // The two comments differ, apart from their text, only in the last constructor argument.
        // When it is true, the comment stays in the listing even with EliminateComments set.
        new CCommentInstruction(g_posNone, "a comment", false, false);
        new CCommentInstruction(g_posNone, "kept", false, true);
        Instruction(2, "code");
        const std::vector<std::string> lines = Listing();
        const std::vector<std::string> expected = bEliminate
                                                      ? std::vector<std::string>{"//kept"}
                                                      : std::vector<std::string>{"//a comment", "//kept"};
        // The last line is the "code" instruction, which is there only to give the listing some
        // code; it is cut off so that just the comment lines are compared.
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected) << Joined(lines);
        // No comment line in the error listing.
        EXPECT_EQ(Listing(listErrors).size(), 0u);
    }
}

// Three instructions give two lines: the warned instruction and, below it, its message. An
// information message isn't enough to list its instruction, and an instruction without messages is
// left out as well.
TEST_F(AssemblyListingTest, ErrorListingShowsOnlyWarningsAndWorse) {
    CGenericOpcodeInstruction* pInfo = Instruction(2, "informed");
    pInfo->AddMessage(sevInfo, "just so you know");
    CGenericOpcodeInstruction* pWarned = Instruction(2, "warned");
    pWarned->AddMessage(sevWarning, "look here");
    Instruction(2, "quiet");
    const std::vector<std::string> lines = Listing(listErrors);
    ASSERT_EQ(lines.size(), 2u) << Joined(lines);
    EXPECT_NE(lines[0].find("warned"), std::string::npos);
    EXPECT_NE(lines[1].find("look here"), std::string::npos);
}

// The label in front bears no code, so the return still counts as the first code of the task, and
// its line must not appear.
TEST_F(AssemblyListingTest, TaskWhoseFirstCodeIsItsReturnListsNoCode) {
    Label();
    auto* pReturn = new CReturnInstruction(g_posNone, false);
    pReturn->SetAddress(0);
    const std::vector<std::string> lines = Listing();
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Return()"), std::string::npos) << Joined(lines);
}

// Compiles real programs for NXT and reads their memory map back as lines. The sizes and addresses
// in the tests follow from that platform's layout.
class MemoryMapTest : public DriverFixture {
  protected:
    std::vector<std::string> MapOf(const std::string& strProgram) {
        theSettings.PlatformType = PLATFORM_NXT;
        // EXPECT rather than ASSERT, because an ASSERT can't be used in a function that returns a
        // value. After a failed compile the map is still dumped, and the caller's checks run on
        // what it gives. The counter gives each program of a test its own file name.
        EXPECT_TRUE(CompileText(strProgram, "m" + std::to_string(nProgram++) + ".c"));
        CVeltraDoc document;
        // Takes no program as an argument: it describes the result of the latest compile, so it
        // has to follow CompileText directly.
        DumpMemoryMap(&document);
        return DocumentLines(document);
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& strText) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& s) { return s.find(strText) != std::string::npos; });
    }
    int nProgram = 0;
};

TEST_F(MemoryMapTest, GlobalsTaskLocalsAndBlocks) {
    const std::vector<std::string> lines =
        MapOf("string s1;\nconst int kLimit = 3;\ntask main()\n{\n  byte b;\n  long l;\n  b = 1;\n  l = 2;\n"
              "  s1 = \"x\";\n}\n");
    EXPECT_TRUE(Has(lines, "Variable: s1; size = 20 bytes")) << Joined(lines);
    EXPECT_FALSE(Has(lines, "kLimit")) << Joined(lines); // a constant has no place in memory
    // The task's line, then its two locals one level deeper at byte addresses 0 and 4.
    auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& s) {
        return s.find("Task Block base = ") != std::string::npos;
    });
    ASSERT_NE(it, lines.end()) << Joined(lines);
    EXPECT_EQ(it->substr(0, 16), "main          0 ");
    EXPECT_NE(it->find("::Align:Long"), std::string::npos) << *it;
    // Guards the reads of it[1] and it[2] below, which would otherwise run past the end if the map
    // stopped at the task's line.
    ASSERT_LT(std::distance(lines.begin(), it) + 2, long(lines.size()));
    // The task's frame follows the 20 bytes of the globals.
    EXPECT_EQ(it[1], FormatText("%-80s", "main          0 20      Variable: b; size = 1 bytes"));
    // The byte b takes address 20. A long needs a multiple of 4, so 21 to 23 stay unused and l
    // starts at 24. That alignment is also why the task's line says "::Align:Long".
    EXPECT_EQ(it[2], FormatText("%-80s", "main          0 24      Variable: l; size = 4 bytes"));
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), 80u) << line; // padded to the suffix column; the suffix is empty
}

TEST_F(MemoryMapTest, EmptyBlockShowsNoSizesAndLongNamesAreCut) {
    const std::vector<std::string> lines = MapOf("task aVeryLongTaskName()\n{\n}\ntask main()\n{\n}\n");
    // The search uses the name as already cut, at the very start of the line; the full name would
    // never be found.
    auto it = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& s) { return s.find("aVeryLongTas") == 0; });
    ASSERT_NE(it, lines.end()) << Joined(lines);
    EXPECT_EQ(it->substr(0, 13), "aVeryLongTas "); // cut to 12 characters
    // A task without variables has no size entry at all, rather than one that says 0.
    EXPECT_EQ(it->find("vars"), std::string::npos) << *it;
}

// The system defines of the installed system include file agree with the opcode table.
TEST(SystemDefines, AgreeWithTheOpcodeTable) {
    CCompileHelper helper;
    // Has to come before the compile: the opcode and source type names checked below come from the
    // installed include file, not from main.c, which holds only an empty task.
    ASSERT_TRUE(helper.UseInstalledSystemIncludes());
    helper.AddFile("main.c", "task main()\n{\n}\n");
    ASSERT_EQ(0, helper.Compile("main.c").nErrors);
    CVeltraDoc document;
    TheCompilation().pGlobalSymbolTable->DrawSystemDefines(&document);
    const std::vector<std::string> lines = DocumentLines(document);
    // Compares whole lines, blanks included, and yields the first match or lines.end(). The
    // iterators point into lines, so lines must not change while they are in use.
    auto Find = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s); };

    // Lengths: one line per opcode after the declaration and its brace.
    auto it = Find("const romtype ubyte nOpcodeLengths[256] =");
    ASSERT_NE(it, lines.end());
    it += 2;
    for (int op = 0; op < 256; ++op, ++it) {
        ASSERT_NE(it, lines.end());
        // An empty line separates groups of entries and doesn't count as an opcode. One at a time
        // is skipped, so two in a row would make the scan below fail.
        if (it->empty())
            ++it;
        int nLength = -1, nCode = -1;
        // "%*[, ]" swallows the comma and blanks without storing them, so two conversions count. "
        // 1,  // 0x00 opcNoop" gives length 1 and code 0. The last entry has no comma, but its
        // blanks still satisfy the set.
        ASSERT_EQ(std::sscanf(it->c_str(), " %d%*[, ]// 0x%X", &nLength, &nCode), 2) << *it;
        EXPECT_EQ(nCode, op);
        EXPECT_EQ(nLength, GetOpcodeLength(int16_t(op))) << *it;
        if (op == 0) {
            EXPECT_EQ(*it, "   1,  // 0x00 opcNoop");
        }
        // The last initializer of the array is the one entry written without a comma.
        if (op == 0xFF) {
            EXPECT_EQ(it->find(','), std::string::npos) << *it;
        }
    }
    // Message types: the part of opcode 0x01.
    EXPECT_NE(Find("   (opTypeMessageAlways  << 2) |  //  0x01 opcDebugGetStatus"), lines.end());
    int nTypes = 0;
    for (int op = 0; op < 256; ++op) {
        // Indexed by the result of GetMessageOpcodeType, so the order of the names must follow its
        // values 0 to 3.
        static const char* const kNames[] = {"opTypeMessageNone", "opTypeMessageAlways",
                                             "opTypeMessageFlipped", "opTypeMessageSetMsg"};
        // Four opcodes share a byte with two bits each, so the shift is twice the opcode's place
        // in its group: 0x01 gives 2, 0x06 gives 4. The name is padded to 20 characters, which
        // puts two blanks after the 19 of opTypeMessageAlways.
        const std::string strPart =
            FormatText("(%-20s << %d)", kNames[GetMessageOpcodeType(uint8_t(op))], 2 * (op & 3));
        const std::string strComment = FormatText("//  0x%02X ", op);
        // Adds at most 1 per opcode, however many lines match, so the sum can reach 256 only if
        // each opcode has its entry.
        nTypes += std::any_of(lines.begin(), lines.end(), [&](const std::string& s) {
            return s.find(strPart) != std::string::npos && s.find(strComment) != std::string::npos;
        });
    }
    EXPECT_GE(nTypes, 256);
    // Long replies: opcode 0x09 has no entry of its own, 0x01 stands for both.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& s) { return s.find("<< 1) |  //  0x09") != std::string::npos; }),
        0);
    // Every opcode has its entry in the function table: its handler when it has a name.
    auto table = Find("static const TOpcodeFunction * romtype pOpcodeFunctions[256] =");
    ASSERT_NE(table, lines.end());
    int nEntries = 0, nHandlers = 0;
    // Starts behind the declaration and its brace and stops at the closing one. Only lines that
    // begin with "   &" are entries; rfind with position 0 is a prefix test.
    for (auto p = table + 2; p != lines.end() && *p != "};"; ++p)
        if (p->rfind("   &", 0) == 0) {
            ++nEntries;
            // Goes by the name written in the table. A handler name can itself be defined as
            // invalidOpcode, as executeNoop is further down, and still counts as a handler here.
            nHandlers += p->rfind("   &invalidOpcode", 0) == 0 ? 0 : 1;
        }
    EXPECT_EQ(nEntries, 256);
    int nNamed = 0;
    for (int op = 0; op < 256; ++op)
        nNamed += kOpcodeTable[op].pszName ? 1 : 0;
    EXPECT_EQ(nHandlers, nNamed);
    EXPECT_NE(Find(FormatText("#define %-45s  invalidOpcode", "executeNoop")), lines.end());
    // Find returns only the first match, so a table written twice would go unnoticed without this
    // count.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "static const TOpcodeFunction * romtype pOpcodeFunctions[256] ="),
              1);
    // Source types: handler names from the member names, unnamed types as empty lines.
    // (The trimming writer leaves one blank after "#define".)
    EXPECT_NE(Find(FormatText("#define %-45s  invalidSourceType  // 0x02 sourceTypeImmediate",
                              "executeSrceImmediate")),
              lines.end());
    EXPECT_NE(Find(FormatText("%-44s  // 0x05 sourceTypeMotor", "   &executeSrceMotor,")), lines.end());
    EXPECT_NE(Find(FormatText("%-44s  // 0x00 Unused", "   &invalidSourceType,")), lines.end());
    // The enumeration defines: "#define", the last member first.
    EXPECT_NE(Find("//                   typedef enum  TVMOpcode"), lines.end());
    // No line may keep the "%define" spelling at its start; the generated defines have to begin
    // with "#define".
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind("%define", 0), 0u) << line;
}

// One value above 0xFF widens the hexadecimal column of the whole enumeration: 300 is written as
// 0x012C, and 1 becomes 0x0001 too. The members come in reverse order, so wide stands before
// small.
TEST(SystemDefines, EnumerationWithWideValuesWritesFourDigits) {
    CCompileHelper helper;
    helper.AddFile("main.c", "typedef enum { small = 1, wide = 300 } TWide;\ntask main()\n{\n}\n");
    helper.Compile("main.c");
    CVeltraDoc document;
    TheCompilation().pGlobalSymbolTable->DrawSystemDefines(&document);
    const std::vector<std::string> lines = DocumentLines(document);
    auto it = std::find(lines.begin(), lines.end(), "//                   typedef enum  TWide");
    ASSERT_NE(it, lines.end()) << Joined(lines);
    it += 4; // "//", the slashes and the empty line after the title
    ASSERT_LT(std::distance(lines.begin(), it) + 1, long(lines.size()));
    EXPECT_EQ(it[0], FormatText("#define %-35s %7d  // 0x%04X", "wide", 300, 300u));
    EXPECT_EQ(it[1], FormatText("#define %-35s %7d  // 0x%04X", "small", 1, 1u));
}

} // namespace

namespace {

// A macro's line in the preprocessor symbol listing carries the place and reference columns.
TEST(MacroListing, ShowsWhereTheMacroIsDefinedAndUsed) {
    CCompileHelper helper;
    // Expansions record no references (only "#if" conditions would).
    helper.AddFile("main.c", "#define LIMIT 5\nint a = LIMIT;\ntask main()\n{\n  a = LIMIT + 1;\n}\n");
    helper.Compile("main.c");
    CVeltraDoc document;
    WriteSymbolListing(TheCompilation().pMacroSymbolTable, &document);
    const std::vector<std::string> lines = DocumentLines(document);
    auto it = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& s) { return s.rfind("LIMIT", 0) == 0; });
    ASSERT_NE(it, lines.end()) << Joined(lines);
    // LIMIT is used twice in the program and is still listed as unreferenced, because expansions
    // aren't recorded. The 5 right behind the 28-character name column is the macro's value.
    EXPECT_EQ(*it, FormatText("%-28s5  (*1) Unreferenced symbol", "LIMIT"));
}

} // namespace

namespace {

// A progress window that records what the listing told it and cancels on the nth update.
class CFakeProgress : public IListingProgress {
  public:
    void SetText(const std::string& strTextIn) override { strText = strTextIn; }
    void SetRange(int nLow, int nHigh) override { nRangeHigh = nHigh - nLow; }
    void SetPosition(int nPosition) override { positions.push_back(nPosition); }
    // Counts the updates received, not the position reached. With nCancelAt at 3 it answers true
    // once three positions are recorded; 0 means the listing is never cancelled.
    bool IsCancelled() override { return nCancelAt > 0 && int(positions.size()) >= nCancelAt; }

    std::string strText;
    // Stays at -1 until SetRange is called, so a listing that sets no range fails the check on it.
    int nRangeHigh = -1;
    int nCancelAt = 0;
    std::vector<int> positions;
};

class ListingProgressTest : public DriverFixture {
  protected:
    // The progress object lives on the test's stack while the listing code keeps a pointer to it.
    // It is cleared here, not at the end of the test, because TearDown also runs after a failed
    // ASSERT has left the body early.
    void TearDown() override {
        SetListingProgress(nullptr);
        DriverFixture::TearDown();
    }
    // 300 assignments make the listing long enough for many progress updates, so that a cancel on
    // the third one clearly cuts it short.
    std::string Program() const {
        std::string s = "int g;\ntask main()\n{\n";
        for (int i = 0; i < 300; ++i)
            s += "  g = " + std::to_string(i) + ";\n";
        return s + "}\n";
    }
};

TEST_F(ListingProgressTest, ListingMovesTheWindowAndStopsWhenCancelled) {
    theSettings.PlatformType = PLATFORM_NXT;
    ASSERT_TRUE(CompileText(Program()));
    CFakeProgress progress;
    SetListingProgress(&progress);
    CVeltraDoc full;
    WriteDisassemblyDocument(&full);
    EXPECT_EQ(progress.strText, "Drawing Assembly Listing");
    EXPECT_GT(progress.nRangeHigh, 600);
    ASSERT_FALSE(progress.positions.empty());
    // 200 steps and one more for the starting or final position give the limit of 201.
    EXPECT_LE(progress.positions.size(), 201u); // every 1/200 of the code at most
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));

    CFakeProgress cancelling;
    cancelling.nCancelAt = 3;
    // Replaces the first window, so the second listing of the same compiled program reports only
    // to the cancelling one. Comparing the two documents then shows the effect of the cancel
    // alone.
    SetListingProgress(&cancelling);
    CVeltraDoc part;
    WriteDisassemblyDocument(&part);
    // Exactly three: once IsCancelled has answered true, no further position is sent.
    EXPECT_EQ(cancelling.positions.size(), 3u);
    EXPECT_LT(part.GetLineCount(), full.GetLineCount()); // what was written stays, the rest is left out
    EXPECT_GT(part.GetLineCount(), 0);
}

} // namespace

// The jump that closes a loop belongs to the loop's own line, so that a step that stops on it
// shows the line the program goes to next, and the listing puts it before the line after the
// loop; a block ends at its closing brace.
class LoopLinesTest : public DriverFixture {};

TEST_F(LoopLinesTest, ALoopsClosingJumpIsOnTheLoopsLine) {
    // The trailing numbers count the lines from 0, as pos.nLine does. Inserting or removing a line
    // here shifts the values in kLoopLines.
    const char* kProgram = "int n;\n"                    // 0
                           "int m;\n"                    // 1
                           "task main()\n"               // 2
                           "{\n"                         // 3
                           "  while (n < 5)\n"           // 4
                           "  {\n"                       // 5
                           "    n = n + 1;\n"            // 6
                           "  }\n"                       // 7
                           "  m = 1;\n"                  // 8
                           "  for (n = 0; n < 3; n++)\n" // 9
                           "    m = m * 2;\n"            // 10
                           "  m = 2;\n"                  // 11
                           "  do\n"                      // 12
                           "  {\n"                       // 13
                           "    n--;\n"                  // 14
                           "  } while (n > 0);\n"        // 15
                           "  m = 3;\n"                  // 16
                           "  while (1)\n"               // 17
                           "    n = 7;\n"                // 18
                           "}\n";
    // The while and for loops close on the line of their heading, the do loop on the line of its
    // condition, 15. The order is that of the code, and the comparison below depends on it.
    const std::vector<int> kLoopLines = {4, 9, 15, 17};
    theSettings.IncludeSystemDefinitions = 0;
    int nProgram = 0;
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT}) {
        for (int nPreset : {0, 1}) {
            theSettings.PlatformType = nPlatform;
            // Platform and preset must both be set before the compile, since they shape the code
            // it generates. The jump has to keep its line in all four combinations.
            ApplyOptimizationPreset(nPreset);
            const std::string strCase =
                "platform " + std::to_string(nPlatform) + " preset " + std::to_string(nPreset);
            ASSERT_TRUE(CompileText(kProgram, "loops" + std::to_string(nProgram++) + ".c")) << strCase;
            // Has to come before GetTaskSegment, which fetches the task by its number instead of
            // searching the program for it.
            RegisterCodeSegments(*TheCompilation().pProgramNode);
            CCodeSegment* pMain = GetTaskSegment(0);
            ASSERT_TRUE(pMain) << strCase;
            std::vector<int> backward;
            // A jump closes a loop when its target has a lower address than the jump itself. The
            // jumps that leave a loop go forward and aren't collected, so the four loops must give
            // exactly four entries.
            for (CInstruction* p = pMain->code.instructions.GetFirst(); p; p = p->GetNext())
                if (p->IsCodeBearing() && p->GetTarget() && p->GetTarget()->GetAddress() < p->GetAddress())
                    backward.push_back(p->pos.nLine);
            EXPECT_EQ(kLoopLines, backward) << strCase;

            // In the listing each loop's closing jump stands before the line after the loop.
            CVeltraDoc document;
            WriteDisassemblyDocument(&document);
            const std::vector<std::string> lines = DocumentLines(document);
            // These are the source lines right after the first while loop and after the do loop.
            // They are matched whole, with their indentation, as the listing repeats the source
            // text.
            for (const char* pszAfter : {"  m = 1;", "  m = 3;"}) {
                auto itAfter = std::find(lines.begin(), lines.end(), pszAfter);
                ASSERT_NE(itAfter, lines.end()) << pszAfter << Joined(lines);
                ASSERT_NE(itAfter, lines.begin());
                // Steps back from the line after the loop over lines made up only of blanks and
                // closing braces, such as "  }". The line it stops on must be the loop's closing
                // jump. The check above ensures that there is a line to step back to.
                auto itBefore = itAfter - 1;
                // The closing brace of the loop's body is listed with the line after it.
                while (itBefore != lines.begin() && itBefore->find_first_not_of(" }") == std::string::npos)
                    --itBefore;
                EXPECT_NE(itBefore->find("Branch"), std::string::npos)
                    << strCase << ": before '" << pszAfter << "'\n"
                    << Joined(lines);
            }
        }
    }
}
