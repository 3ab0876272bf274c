// Breakpoints: the list's slots, errors and listing; a breakpoint set on a line of task main and
// sent to the simulated NXT over the real NXT link, the stop there reported once, the step past
// it, and the line toggled off again.
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/instruction.h"
#include "core/opcodes.h"
#include "core/text_document.h"
#include "debug_fixture.h"
#include "debugger/breakpoints.h"
#include "nxt_brick_fixture.h"

namespace {

// Drives the breakpoint list from both ends: directly through its slots, and through
// ToggleBreakpointAtLine as a user would. Both fixtures register the list factory after the base
// set-up, and each test compiles the program before it touches a breakpoint, because a line is
// resolved to an instruction of the compiled code. The first group checks slots, collected errors,
// line markers and the listing, reading message boxes back through the hook. The second group
// places the simulated brick in a chosen state, polls the debugger window until it reaches a given
// poll state, and compares the recorded robot messages byte by byte. Lines count from 0, so the
// constant names the twelfth line.
constexpr int kBreakpointMainCallLine = 11; // "  bump();" in task main

class BreakpointListTest : public DebuggerTest {
  protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        RegisterBreakpointListFactory();
    }
};

// Slots are handed out lowest first, and a failed Allocate sets the slot number to -1 rather than
// leaving the last good one, 7, in place.
TEST_F(BreakpointListTest, SlotsStopAtThePlatformsCountAndClearAllForgetsPositions) {
    CompileProgram();
    CBreakpointList* pList = GetMainBreakpointList();
    ASSERT_TRUE(pList);
    EXPECT_FALSE(BreakpointListHasEntries());
    int nSlot = -1;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(pList->Allocate(BKPT_SOURCE_LINE, nSlot));
        EXPECT_EQ(i, nSlot);
    }
    EXPECT_FALSE(pList->Allocate(BKPT_SOURCE_LINE, nSlot)) << "the RCX holds eight";
    EXPECT_EQ(-1, nSlot);
    EXPECT_TRUE(BreakpointListHasEntries());
    // Gives slot 3 a position and a nonzero value, so that the checks after ClearAll show both
    // being reset and not just the kind.
    pList->Set(3, BKPT_INSTRUCTION, CSourcePosition(0, 4), 2);
    pList->ClearAll();
    EXPECT_TRUE(pList->GetEntry(3).position.IsNone());
    EXPECT_EQ(0, pList->GetEntry(3).nValue);
    EXPECT_FALSE(BreakpointListHasEntries());

    // The list is empty again here, so this refusal comes from the limit of one entry of this kind
    // and not from a shortage of slots; the entry found is therefore in slot 0.
    ASSERT_TRUE(pList->Allocate(BKPT_RUN_TO_CURSOR, nSlot));
    EXPECT_FALSE(pList->Allocate(BKPT_RUN_TO_CURSOR, nSlot)) << "one run-to-cursor entry";
    int nFound = -1;
    EXPECT_TRUE(pList->FindRunToCursor(nFound));
    EXPECT_EQ(0, nFound);
}

TEST_F(BreakpointListTest, ErrorsAreCollectedAndShownInOneBox) {
    CompileProgram();
    CBreakpointList* pList = GetMainBreakpointList();
    ASSERT_TRUE(pList);
    // Reasons 1 and 3 free the slot, while 2 and 4 leave the entry in place. Reason 2 appears
    // twice because its text depends on the optimization preset: the hint to change the compile
    // option is added only for preset 1, as preset 0 is already the debug one. Reason 4 adds no
    // text at all.
    const struct {
        int nReason;
        int nOptimization; // 0 the Debug preset
        const char* pszAdded;
        bool bCleared;
    } kRows[] = {
        {1, 0, "Source line no longer exists. Breakpoint deleted.", true},
        {2, 0, "Cannot find breakpoint instruction location.", false},
        {2, 1, "Cannot find breakpoint instruction location. Try changing compile option to 'debug'.", false},
        {3, 0, "Unknown error displaying breakpoint. Breakpoint deleted.", true},
        {4, 0, "", false},
    };
    for (const auto& row : kRows) {
        // Error text accumulates from one report to the next, so it is emptied for each row; the
        // entry is set anew as well, since rows with reason 1 or 3 have freed slot 5.
        pList->ClearErrors();
        pList->Set(5, BKPT_SOURCE_LINE, CSourcePosition(0, 3), 0);
        ApplyOptimizationPreset(row.nOptimization);
        pList->ReportError(5, row.nReason);
        EXPECT_EQ(row.pszAdded, pList->strErrors) << row.nReason;
        EXPECT_EQ(row.bCleared, pList->GetEntry(5).nKind == BKPT_FREE) << row.nReason;
    }
    pList->ClearErrors();
    pList->ReportError(1, 1);
    pList->ReportError(2, 3);
    // Drops boxes recorded so far, so that the count of one below belongs to ShowErrors alone.
    hook.Clear();
    pList->ShowErrors();
    ASSERT_EQ(1u, hook.Texts().size());
    // Each message is stored with a leading \r, which is why the two join under the heading
    // without further separators. The text must still be in the list after ShowErrors: had it been
    // emptied, the conditional would yield an empty string and the comparison would fail.
    EXPECT_EQ(
        "Errors during breakpoint application/display\rSource line no longer exists. Breakpoint deleted."
        "\rUnknown error displaying breakpoint. Breakpoint deleted.",
        pList->strErrors.empty() ? "" : "Errors during breakpoint application/display\r" + pList->strErrors);
    EXPECT_NE(std::string::npos, AllBoxes().find("Errors during breakpoint application/display"));
}

// Markers placed from the list: a line that is gone drops its entry with the message.
TEST_F(BreakpointListTest, MarkersAndAGoneLine) {
    CompileProgram();
    CBreakpointList* pList = GetMainBreakpointList();
    CDocumentTextFile document;
    TextPosition end;
    document.InsertText(TextPosition(), end, std::string(20, '\n'), 0);
    ASSERT_TRUE(pList);
    ASSERT_TRUE(ToggleBreakpointAtLine(&document, BKPT_SOURCE_LINE, 0, 0, kBreakpointMainCallLine));
    // The mask keeps bits 2 to 17 and ignores other markers on the line. The value 4 means that
    // bit 2 alone is set among them.
    EXPECT_EQ(4u, document.GetLineMarkers(kBreakpointMainCallLine) & 0x3FFFC);
    pList->Set(1, BKPT_SOURCE_LINE, CSourcePosition(0, 400), 0);
    ShowBreakpointMarkers(&document, 0);
    EXPECT_EQ(BKPT_FREE, pList->GetEntry(1).nKind);
    EXPECT_EQ(BKPT_SOURCE_LINE, pList->GetEntry(0).nKind);
    EXPECT_NE(std::string::npos, AllBoxes().find("Errors during breakpoint application/display"));
    EXPECT_NE(std::string::npos, AllBoxes().find("Source line no longer exists. Breakpoint deleted."));
    // Toggling the line again removes it.
    ASSERT_TRUE(ToggleBreakpointAtLine(&document, BKPT_SOURCE_LINE, 0, 0, kBreakpointMainCallLine));
    EXPECT_EQ(0u, document.GetLineMarkers(kBreakpointMainCallLine) & 0x3FFFC);
    EXPECT_FALSE(BreakpointListHasEntries());
    // Past the robot's count: the box.
    int nSlot = -1;
    // The list was just seen to be empty, so eight allocations use it up. The toggle that follows
    // names a line that does have code, which leaves the lack of a slot as the reason for its
    // refusal.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(pList->Allocate(BKPT_SOURCE_LINE, nSlot));
    hook.Clear();
    EXPECT_FALSE(ToggleBreakpointAtLine(&document, BKPT_SOURCE_LINE, 0, 0, kBreakpointMainCallLine));
    EXPECT_EQ(std::vector<std::string>{"All breakpoints are currently in use"}, Boxes());
}

// A line of the compiled program without an instruction takes no slot: it is refused with the
// locate step's message, however often it is toggled, and a line with code still gets a slot.
TEST_F(BreakpointListTest, ALineWithoutCodeIsRefusedAndTakesNoSlot) {
    CompileProgram();
    CBreakpointList* pList = GetMainBreakpointList();
    ASSERT_TRUE(pList);
    CDocumentTextFile document;
    TextPosition end;
    document.InsertText(TextPosition(), end, std::string(20, '\n'), 0);
    // Nine rounds are one more than the eight slots: if each refusal kept a slot, the ninth would
    // find none left and the box would show a different message.
    for (int i = 0; i < 9; ++i) {
        hook.Clear();
        EXPECT_FALSE(ToggleBreakpointAtLine(&document, BKPT_SOURCE_LINE, 0, 0, 0)) << "\"int nCount;\"";
        EXPECT_EQ(std::vector<std::string>{"Cannot find breakpoint instruction location."}, Boxes());
        EXPECT_EQ(0u, document.GetLineMarkers(0) & 0x3FFFC);
    }
    EXPECT_FALSE(BreakpointListHasEntries());
    hook.Clear();
    ASSERT_TRUE(ToggleBreakpointAtLine(&document, BKPT_SOURCE_LINE, 0, 0, kBreakpointMainCallLine));
    EXPECT_TRUE(Boxes().empty()) << AllBoxes();
    // The valid line lands in slot 0, so the nine refusals before it left even the first slot
    // free.
    EXPECT_EQ(BKPT_SOURCE_LINE, pList->GetEntry(0).nKind);
}

TEST_F(BreakpointListTest, TheBreakpointInfoListing) {
    CompileProgram();
    CBreakpointList* pList = GetMainBreakpointList();
    ASSERT_TRUE(pList);
    pList->Set(0, BKPT_SOURCE_LINE, CSourcePosition(0, 11), 0);
    pList->Set(2, BKPT_INSTRUCTION, CSourcePosition(0, 3), 2);
    CDocumentTextFile document;
    pList->WriteListing(&document);
    ASSERT_GE(document.GetLineCount(), 19);
    EXPECT_EQ("                      Breakpoint Info", document.GetLineString(0));
    EXPECT_EQ(" ", document.GetLineString(1));
    char szHeader[200];
    std::snprintf(szHeader, sizeof szHeader, "%5s %14s    %50s:%-5s    %-5s", "Index", "Bkpt Level",
                  "Source [File", "Line]", "Instruction Offset");
    EXPECT_EQ(szHeader, document.GetLineString(2));
    const std::string strPath = TheCompilation().sourceFiles.GetSourceFilePathName(0);
    char szRow[300];
    // An empty last column is still padded to five characters, and the comparison includes those
    // trailing spaces.
    std::snprintf(szRow, sizeof szRow, "%5s %14s    %50s:%-5s    %-5s", "0", "Source Line", strPath.c_str(),
                  "11", "");
    EXPECT_EQ(szRow, document.GetLineString(3));
    // The value stored with an instruction breakpoint, here 2, appears as the offset in the last
    // column; a source line entry leaves that column blank.
    std::snprintf(szRow, sizeof szRow, "%5s %14s    %50s:%-5s    %-5s", "2", "Instruction", strPath.c_str(),
                  "3", "+2 assembly lines");
    EXPECT_EQ(szRow, document.GetLineString(5));
    // Unused slots are listed too, with the kind "None" and the other columns empty.
    std::snprintf(szRow, sizeof szRow, "%5s %14s    %50s:%-5s    %-5s", "15", "None", "", "", "");
    EXPECT_EQ(szRow, document.GetLineString(18));
}

class NxtBreakpointTest : public NxtBrickDebuggerTest {
  protected:
    void SetUp() override {
        NxtBrickDebuggerTest::SetUp();
        RegisterBreakpointListFactory();
    }
    // Task main suspended at its start.
    void DownloadProgram() {
        CompileIntoBrick();
        brick->program.nDebugMode = sim::SIM_MODE_SUSPENDED;
        // The second value, 0x00FC, is where the simulated task stands at offset 0 of main; a stop
        // further in is made by adding the instruction's offset to it.
        brick->program.tasks[0] = {sim::SIM_TASK_SUSPENDED, 0x0100 - 4, 0, 0};
    }
    // The robot messages from the debugger's first clearing of the breakpoints on.
    std::vector<std::vector<uint8_t>> Sent() const {
        // Messages are skipped until a clear, suspend/resume, set-breakpoint or empty one turns
        // up; from there on everything is kept, whatever its opcode. That is what lets the status
        // reads after a step be counted from the same result.
        std::vector<std::vector<uint8_t>> out;
        for (const auto& m : brick->robotMessages)
            if (!out.empty() || (!m.empty() && m[0] == opcClearAllItems) || m.empty() ||
                m[0] == opcDebugSuspendResume || m[0] == opcDebugSetBreak)
                out.push_back(m);
        return out;
    }
    size_t CountBoxes(const std::string& strStart) const {
        size_t n = 0;
        // A find from the end limited to position 0 matches only at the start of the text, so a
        // box that merely contains the words further on is not counted.
        for (const std::string& strText : Boxes())
            n += strText.rfind(strStart, 0) == 0;
        return n;
    }
};

TEST_F(NxtBreakpointTest, ABreakpointOnALineOfMainStopsReportsOnceStepsAndIsCleared) {
    DownloadProgram();
    // With no document there are no markers to draw. The entry is made before the debugger opens,
    // so the window's start-up has to send it.
    ASSERT_TRUE(ToggleBreakpointAtLine(nullptr, BKPT_SOURCE_LINE, 0, 0, kBreakpointMainCallLine));
    CInstruction* pAt = FindBreakpointInstruction(CSourcePosition(0, kBreakpointMainCallLine), 0);
    ASSERT_TRUE(pAt);
    ASSERT_EQ(GetTaskSegment(0), pAt->GetOwningSegment()) << "the line is in task main";
    // The offset within main is used three times below: in the set and clear messages, in the
    // task's simulated position, and in the location text of the box.
    const uint16_t nOffset = pAt->GetAddress();

    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState >= POLL_BEGIN_DELAY; })) << AllBoxes();
    // The clear has to come first, or it would take off the breakpoint just set. The offset
    // travels low byte first: 0x0012 would be sent as 0x12, 0x00.
    const std::vector<std::vector<uint8_t>> expected = {
        {opcClearAllItems, 0x20, 0x00},
        {opcDebugSetBreak, 0x00, 0x00, uint8_t(nOffset), uint8_t(nOffset >> 8)}};
    ASSERT_GE(Sent().size(), 2u);
    EXPECT_EQ(expected[0], Sent()[0]);
    EXPECT_EQ(expected[1], Sent()[1]);
    EXPECT_EQ(1u, brick->program.breakpoints.count(0));

    // The robot stops there: one box, whatever the number of cycles that read the stop.
    brick->program.nDebugMode = sim::SIM_MODE_BREAKPOINT;
    brick->program.tasks[0] = {sim::SIM_TASK_AT_BREAKPOINT, uint16_t(0x0100 - 4 + nOffset), 0, 0};
    // Each round waits for the pause between cycles and then for its end, moving the clock on by
    // 100 before each wait, so that the unchanged stop is read afresh. A report per read would
    // give three boxes.
    for (int nCycle = 0; nCycle < 3; ++nCycle) {
        clock.nNow += 100;
        ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
        clock.nNow += 100;
        ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState != POLL_DELAY; }));
    }
    char szLocation[40];
    std::snprintf(szLocation, sizeof szLocation, "Task: main+0x%04X", unsigned(nOffset));
    EXPECT_EQ(1u, CountBoxes(std::string("Breakpoint in task 'main'[0] at ") + szLocation)) << AllBoxes();
    EXPECT_EQ("Continue", pWindow->GetControlText(IDC_DEBUG_SUSPEND));

    // Step: past the breakpoint (mode 9) for task 0, then three status reads.
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_DELAY; }));
    brick->robotMessages.clear();
    pWindow->OnButton(IDC_DEBUG_STEP);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(opcDebugSuspendResume, Sent()[0][0]);
    EXPECT_EQ(0x09, Sent()[0][1]);
    // Byte 2 carries the number of instructions in the statement plus one: a statement of three
    // instructions gives 4.
    EXPECT_EQ(pWindow->CountStatementInstructions(0) + 1, Sent()[0][2]);
    size_t nReads = 0;
    for (const auto& m : Sent())
        nReads += m.size() == 3 && m[0] == opcDebugGetStatus && m[1] == 0;
    EXPECT_EQ(3u, nReads);
    // The boxes were not cleared since the stop, so the one counted here is the earlier report.
    EXPECT_EQ(1u, CountBoxes("Breakpoint in task")) << "no second report";

    // Toggling the line clears it on the robot.
    brick->robotMessages.clear();
    ASSERT_TRUE(ToggleBreakpointAtLine(nullptr, BKPT_SOURCE_LINE, 0, 0, kBreakpointMainCallLine));
    ASSERT_FALSE(Sent().empty());
    // The message equals the one that set the breakpoint except for 0x80 in byte 1. It goes out
    // from the toggle itself, with no polling in between.
    EXPECT_EQ((std::vector<uint8_t>{opcDebugSetBreak, 0x80, 0x00, uint8_t(nOffset), uint8_t(nOffset >> 8)}),
              Sent()[0]);
    EXPECT_TRUE(brick->program.breakpoints.empty());
    EXPECT_FALSE(BreakpointListHasEntries());
}

} // namespace

namespace {

// Byte 1 of the step message holds tasks 0 to 15 only: a step of task 17 is refused, not sent.
TEST_F(NxtBreakpointTest, AStepOfATaskAbove15IsRefused) {
    DownloadProgram();
    brick->program.tasks[17] = {sim::SIM_TASK_SUSPENDED, 0x0180 - 4, 0, 0};
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState >= POLL_BEGIN_DELAY; })) << AllBoxes();
    // Makes sure the debugger has read task 17 as suspended, so that the refusal is due to its
    // number and not to its state.
    ASSERT_EQ(TASK_STATE_SUSPENDED, DebugStatusBlock.anTaskStates[17]);
    g_debugger.nSelectedTask = 17;
    brick->robotMessages.clear();
    pWindow->OnButton(IDC_DEBUG_STEP);
    // A refused step must still finish as a command; otherwise the pending command would never
    // return to none and this wait would fail.
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));
    for (const auto& m : brick->robotMessages)
        EXPECT_NE(opcDebugSuspendResume, m.empty() ? 0 : m[0]) << "no step message";
    EXPECT_NE(std::string::npos, pWindow->GetStatusLinesText(30).find("Task 17 cannot be stepped"))
        << pWindow->GetStatusLinesText(30);
}

} // namespace
