/*
 * Checks the serials and source positions that lines, messages and program objects share, and the
 * way back from a serial to a position. A serial has its kind in the top byte and a counter in the
 * lower 24 bits. GetPositionOfSerial uses the kind to choose where to look: among the lines of the
 * source files, in the compiled program, or nowhere. Both places are reached through the
 * registered services, so a test creates a CFakeCompiler before its first lookup.
 */
#include "core/compile_message.h"
#include "core/syntax_object.h"
#include "core/text_document.h"
#include "text_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A compiler stand-in: registered documents as the source files, an optional program.
class CFakeCompiler : public ISyntaxObjectServices {
  public:
    // The services are one program-wide pointer. The previous one is kept and put back by the
    // destructor, so the pointer never outlives this object.
    CFakeCompiler() { pOld = SetSyntaxObjectServices(this); }
    ~CFakeCompiler() override { SetSyntaxObjectServices(pOld); }
    int GetSourceFileCount() override { return int(files.size()); }
    // The index is not checked; it must be below GetSourceFileCount.
    CDocumentWithText* GetSourceFileDocument(int n) override { return files[size_t(n)]; }
    bool HasCompiledProgram() override { return bProgram; }
    // The position is written only on a match, so a caller that wants "no position" after a
    // failure must set it itself.
    bool FindProgramSerialPosition(uint32_t nSerial, CSourcePosition& pos) override {
        if (nSerial != nProgramSerial)
            return false;
        pos = programPos;
        return true;
    }
    // Records the request and also appends a visible line, so a test can check both the position
    // asked for and the order of the output.
    void ListSourceLinesUpTo(CDocumentWithText* pDocument, const CSourcePosition& pos) override {
        listed.push_back(pos);
        AppendTextLinesUnlocked(pDocument, 0, "source line", true, 15, 0, 0, pos);
    }

    // Neither this pointer nor the documents in files are owned here.
    ISyntaxObjectServices* pOld;
    std::vector<CDocumentWithText*> files;
    bool bProgram = false;
    uint32_t nProgramSerial = 0;
    CSourcePosition programPos;
    std::vector<CSourcePosition> listed;
};

// Given to a document as pfnLineFactory so that its lines can hold messages. The text length is
// not used, so these lines get no room of their own for the text.
CTextLine* MakeMessageLine(const CSourcePosition& pos, uint32_t nRefId, int /*nTextLength*/) {
    return new CMessageSourceLine(pos, nRefId);
}

class SyntaxObjectTest : public TextModelTest {};

TEST_F(SyntaxObjectTest, SerialsCountUpAndNeverRepeat) {
    CSyntaxObject first;
    CSyntaxObject second;
    EXPECT_EQ(first.nSerial + 1, second.nSerial);
    // The counter equals the serial handed out last, not the one to come.
    EXPECT_EQ(g_nNextSerial, second.nSerial);
    EXPECT_EQ(g_posNone, first.pos);
    EXPECT_EQ(0u, first.GetKind());
    // A copy is an object of its own and must not share a serial, or a lookup could not tell the
    // two apart.
    CSyntaxObject copy(second);
    EXPECT_NE(second.nSerial, copy.nSerial);
    // On a plain object FindBySerial returns null even for its own serial, while HasSerial accepts
    // it.
    EXPECT_EQ(nullptr, first.FindBySerial(first.nSerial));
    EXPECT_TRUE(first.HasSerial(first.nSerial));
}

// Only the top byte changes, so an object keeps its unique counter when its kind is set later.
TEST_F(SyntaxObjectTest, SetKindKeepsTheCounterPart) {
    CSyntaxObject object;
    uint32_t nCounter = object.nSerial & 0x00FFFFFF;
    object.SetKind(kindSyntaxNode);
    EXPECT_EQ(4u, object.GetKind());
    EXPECT_EQ(nCounter, object.nSerial & 0x00FFFFFF);
}

// File 0 with line -1 is the one value for no position. File 1 with line -1 differs from it, and
// 0,0 is the first line of the first file.
TEST_F(SyntaxObjectTest, NoPositionMeansBothMembersMatch) {
    EXPECT_TRUE(g_posNone == CSourcePosition(0, -1));
    EXPECT_TRUE(CSourcePosition(1, -1) != g_posNone);
    EXPECT_TRUE(CSourcePosition(0, 0) != g_posNone);
    EXPECT_FALSE(CSourcePosition(2, 7) != CSourcePosition(2, 7));
}

TEST_F(SyntaxObjectTest, MarginText) {
    theSettings.normalText = 0x00123456;
    const struct {
        int nFile, nLine;
        const char* pszText;
        bool bColourSet;
    } rows[] = {
        {0, 9, "   10", true}, {2, 9, "2.010", true}, {0, 99999, "100000", true},
        {-1, 3, "", false},    {0, -1, "", false},    {12, 0, "12.001", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.nFile << "," << row.nLine);
        std::string strText = "old";
        uint32_t nColour = 7;
        FormatPositionText(row.nFile, row.nLine, strText, nColour);
        EXPECT_EQ(row.pszText, strText);
        EXPECT_EQ(row.bColourSet ? 0x00123456u : 7u, nColour);
    }
    CSyntaxObject object;
    std::string strText = "old";
    uint32_t nColour = 7;
    object.GetPositionText(strText, nColour);
    EXPECT_EQ("", strText);
    object.pos = CSourcePosition{0, 9};
    object.GetPositionText(strText, nColour);
    EXPECT_EQ("   10", strText);
}

TEST_F(SyntaxObjectTest, PositionOfAMessageOrLineSerialIsFoundAmongTheSourceLines) {
    CFakeCompiler compiler;
    CDocumentWithText mainFile, includeFile;
    mainFile.pfnLineFactory = &MakeMessageLine;
    includeFile.pfnLineFactory = &MakeMessageLine;
    for (int n = 0; n < 3; ++n)
        mainFile.AddLine(CSourcePosition{0, n}, 0xFFFFFFFFu, "x");
    for (int n = 0; n < 5; ++n)
        includeFile.AddLine(CSourcePosition{1, n}, 0xFFFFFFFFu, "y");
    compiler.files = {&mainFile, &includeFile};
    auto* pLine = dynamic_cast<CMessageSourceLine*>(includeFile.GetLine(3));
    ASSERT_NE(nullptr, pLine);
    pLine->AddMessage(4, "Undefined variable 'z'", false);
    uint32_t nMessageSerial = pLine->GetMessages()->GetHead()->nSerial;
    ASSERT_EQ(3u, nMessageSerial >> 24);

    CSourcePosition pos;
    EXPECT_TRUE(GetPositionOfSerial(nMessageSerial, pos));
    EXPECT_EQ(CSourcePosition(1, 3), pos);
    EXPECT_TRUE(GetPositionOfSerial(mainFile.GetLine(2)->nSerial, pos));
    EXPECT_EQ(CSourcePosition(0, 2), pos);
    // A line reports itself through its reference id.
    EXPECT_EQ(CSourcePosition(1, 3), includeFile.GetLineSourcePosition(3));

    // The counter part is one no line has reached. The position still holds 0,2 from the lookup
    // before, so this also shows that a failed lookup clears it.
    EXPECT_FALSE(GetPositionOfSerial((1u << 24) | 0xFFFFFF, pos));
    EXPECT_EQ(g_posNone, pos);
}

TEST_F(SyntaxObjectTest, InstructionSerialsNeedACompiledProgram) {
    CFakeCompiler compiler;
    uint32_t nSerial = (2u << 24) | 77;
    // Starts as a real position so that the reset on failure can be seen.
    CSourcePosition pos{5, 5};
    EXPECT_FALSE(GetPositionOfSerial(nSerial, pos));
    EXPECT_EQ(g_posNone, pos);
    compiler.bProgram = true;
    compiler.nProgramSerial = nSerial;
    compiler.programPos = CSourcePosition{0, 12};
    EXPECT_TRUE(GetPositionOfSerial(nSerial, pos));
    EXPECT_EQ(CSourcePosition(0, 12), pos);
    // A message serial not on any line is looked for in the program's code.
    uint32_t nMessage = (3u << 24) | 78;
    // No source files are registered here, so the search of the lines finds nothing and the
    // program is asked next.
    compiler.nProgramSerial = nMessage;
    EXPECT_TRUE(GetPositionOfSerial(nMessage, pos));
}

TEST_F(SyntaxObjectTest, OtherKindsNeverYieldAPosition) {
    CFakeCompiler compiler;
    compiler.bProgram = true;
    for (uint32_t nKind : {0u, 4u, 5u, 0xFFu}) {
        SCOPED_TRACE(nKind);
        uint32_t nSerial = (nKind << 24) | 5;
        // The program would answer for this very serial, so a failure shows that the kind alone
        // rules it out.
        compiler.nProgramSerial = nSerial;
        CSourcePosition pos;
        EXPECT_FALSE(GetPositionOfSerial(nSerial, pos));
        EXPECT_EQ(g_posNone, pos);
    }
}

TEST_F(SyntaxObjectTest, WriteTaggedLineListsTheSourceFirstThenTagsTheText) {
    CFakeCompiler compiler;
    CDocumentWithText listing;
    CSyntaxObject object;
    object.pos = CSourcePosition{0, 4};
    object.WriteTaggedLine(&listing, 27, "  0010: Add");
    ASSERT_EQ(2, listing.GetLineCount());
    ASSERT_EQ(1u, compiler.listed.size());
    EXPECT_EQ(CSourcePosition(0, 4), compiler.listed[0]);
    EXPECT_EQ("  0010: Add", listing.GetLineString(1));
    EXPECT_EQ(object.nSerial, listing.GetLine(1)->nLineRefId);
    EXPECT_EQ(CSourcePosition(0, 4), listing.GetLine(1)->pos);
    EXPECT_TRUE(listing.GetLine(1)->IsColouredLine());
}

} // namespace
