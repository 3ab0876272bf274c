// Breakpoints in the three documents that show them, over a real compile: where an entry stands
// in a source, in the compiler's listing of its lines and in the assembly listing (or why it
// stands nowhere), the instruction an assembly line names, and a breakpoint toggled there.
#include "compiler/codegen/assembly_listing.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/instruction.h"
#include "core/text_document.h"
#include "debug_fixture.h"
#include "debugger/breakpoints.h"

namespace {

constexpr int kListingMainCallLine = 11; // "  bump();" in task main
constexpr int kBraceLine = 2;            // "{" of bump: no code

class ListingBreakpointsTest : public DebuggerTest {
  protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        RegisterBreakpointListFactory();
        CompileProgram();
        TextPosition end;
        source.InsertText(TextPosition(), end, std::string(13, '\n'), 0);
        TheCompilation().sourceFiles.ResetListingPositions();
        ListSourceLinesUpTo(&listing, CSourcePosition(0, 12));
        WriteDisassemblyDocument(&assembly);
    }
    CDocumentTextFile source, listing, assembly;
};

TEST_F(ListingBreakpointsTest, WhereAnEntryStandsInEachDocument) {
    ASSERT_GE(listing.GetLineCount(), 13);
    ASSERT_GT(assembly.GetLineCount(), 0);
    const struct {
        CSourcePosition position;
        int nSourceReason, nListingReason, nAssemblyReason; // 0 placed, 1 no such line, 2 no code
    } kRows[] = {
        {{0, kListingMainCallLine}, 0, 0, 0},
        {{0, 3}, 0, 0, 0},
        {{0, kBraceLine}, 0, 2, 2},
        {{0, 400}, 1, 1, 1},
        {{1, 3}, 1, 1, 1}, // a file the compile does not have
    };
    for (const auto& row : kRows) {
        const CBreakpointList::Entry entry{BKPT_SOURCE_LINE, row.position, 0};
        const CDocumentWithText* apDocuments[] = {&source, &listing, &assembly};
        const int anReasons[] = {row.nSourceReason, row.nListingReason, row.nAssemblyReason};
        for (int nKind = BKPT_DOC_SOURCE; nKind <= BKPT_DOC_ASSEMBLY; ++nKind) {
            int nReason = -1;
            const int nLine = LocateBreakpointLine(*apDocuments[nKind], nKind, 0, entry, nReason);
            EXPECT_EQ(anReasons[nKind], nReason) << "line " << row.position.nLine << " kind " << nKind;
            if (anReasons[nKind] != 0) {
                EXPECT_EQ(-1, nLine);
                continue;
            }
            // The line found is the breakpoint's own source line (in the assembly listing, its
            // first instruction).
            ASSERT_GE(nLine, 0);
            uint32_t nSerial = 0;
            if (nKind == BKPT_DOC_SOURCE) {
                EXPECT_EQ(row.position.nLine, nLine);
            } else if (nKind == BKPT_DOC_LISTING) {
                ASSERT_TRUE(GetSourceLineSerial(0, row.position.nLine, nSerial));
                EXPECT_EQ(nSerial, listing.GetLine(nLine)->nLineRefId);
            } else {
                EXPECT_EQ(FindBreakpointInstruction(row.position, 0)->nSerial,
                          assembly.GetLine(nLine)->nLineRefId);
            }
        }
    }
}

TEST_F(ListingBreakpointsTest, AssemblyLinesNameTheirInstructionAndToggleIt) {
    // Every instruction line leads back to itself through its position and number.
    int nInstructionLines = 0;
    for (int n = 0; n < assembly.GetLineCount(); ++n) {
        CSourcePosition position;
        int32_t nValue = -1;
        if (!AssemblyBreakpointLocation(assembly, n, position, nValue))
            continue;
        ++nInstructionLines;
        CInstruction* pInstruction = FindBreakpointInstruction(position, nValue);
        ASSERT_NE(nullptr, pInstruction) << n;
        EXPECT_EQ(assembly.GetLine(n)->nLineRefId, pInstruction->nSerial) << assembly.GetLineString(n);
    }
    EXPECT_GT(nInstructionLines, 2);
    EXPECT_TRUE(hook.Texts().empty()) << "lines without code say nothing";

    // Toggled in the assembly listing: an instruction breakpoint, shown in the source too.
    CInstruction* pCall = FindBreakpointInstruction(CSourcePosition(0, kListingMainCallLine), 0);
    ASSERT_NE(nullptr, pCall);
    const int nLine = assembly.FindLineByReference(pCall->nSerial);
    ASSERT_TRUE(ToggleAssemblyBreakpoint(assembly, nLine));
    CBreakpointList* pList = GetMainBreakpointList();
    EXPECT_EQ(BKPT_INSTRUCTION, pList->GetEntry(0).nKind);
    EXPECT_EQ(CSourcePosition(0, kListingMainCallLine), pList->GetEntry(0).position);
    EXPECT_EQ(4u, assembly.GetLineMarkers(nLine) & 0x3FFFC);
    SyncBreakpointMarkers(source, BKPT_DOC_SOURCE, 0);
    SyncBreakpointMarkers(listing, BKPT_DOC_LISTING, 0);
    EXPECT_EQ(4u, source.GetLineMarkers(kListingMainCallLine) & 0x3FFFC);
    EXPECT_EQ(4u, listing.GetLineMarkers(
                      FindLineOfSourcePosition(&listing, CSourcePosition(0, kListingMainCallLine))) &
                      0x3FFFC);
    // A source breakpoint on the same line's first instruction is the same one here: toggling the
    // assembly line takes both away, and every view's markers follow.
    ASSERT_TRUE(ToggleBreakpointAtLine(nullptr, BKPT_SOURCE_LINE, 0, 0, 3));
    pList->Set(2, BKPT_SOURCE_LINE, CSourcePosition(0, kListingMainCallLine), 0);
    ASSERT_TRUE(ToggleAssemblyBreakpoint(assembly, nLine));
    EXPECT_EQ(BKPT_FREE, pList->GetEntry(0).nKind);
    EXPECT_EQ(BKPT_FREE, pList->GetEntry(2).nKind);
    EXPECT_EQ(BKPT_SOURCE_LINE, pList->GetEntry(1).nKind) << "line 3's stays";
    SyncBreakpointMarkers(source, BKPT_DOC_SOURCE, 0);
    EXPECT_EQ(0u, source.GetLineMarkers(kListingMainCallLine) & 0x3FFFC);
    EXPECT_EQ(8u, source.GetLineMarkers(3) & 0x3FFFC);

    // The refilled assembly listing reports a breakpoint on a line without code, and keeps it.
    pList->Set(3, BKPT_SOURCE_LINE, CSourcePosition(0, kBraceLine), 0);
    hook.Clear();
    ShowListingBreakpointMarkers(assembly, BKPT_DOC_ASSEMBLY);
    EXPECT_NE(std::string::npos, AllBoxes().find("Cannot find breakpoint instruction location."));
    EXPECT_EQ(BKPT_SOURCE_LINE, pList->GetEntry(3).nKind);
}

} // namespace
