// Temporaries in the block's 512-word map: first fit, the high-water mark, releases and their
// checks, and the end-of-statement check.
#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/ir/constant_pool.h"
#include "tests/compiler/codegen/codegen_fixture.h"

#include <vector>

namespace {

// The tests allocate in the fixture's segment during the address-assigning pass, where a growing
// high-water mark is simply recorded. Tests about code emission switch the pass themselves,
// because there the recorded mark becomes a limit.
class TemporariesTest : public CodegenFixture {
  protected:
    void SetUp() override {
        CodegenFixture::SetUp();
        TheCompilation().nCompilePass = passAssignAddresses;
    }
    // The result is only a handle: dropping it frees nothing, and its words stay marked in the map
    // until ReleaseTemporary or ResetTemporaries clears them. Several tests below discard the
    // result on purpose to keep words taken.
    COperand Take(int nDataType) {
        COperand op;
        AllocateTemporary(op, pSegment, nDataType);
        return op;
    }
};

// Words are two bytes and the high-water marks are in bytes. A long or float starts on an even
// word, so after the short at 0 the long goes to 2 and the next short fills the gap at 1. A byte
// uses a whole word, but its operand value is a byte address: word 4 gives 8. The string takes ten
// words, 8 to 17, which makes the last mark 36.
TEST_F(TemporariesTest, FirstFitFromTheLowestWord) {
    struct Row {
        int nDataType;
        int nWord;
        int nSourceType;
        int32_t nValue;
        int nHighWaterMark;
    } rows[] = {
        {dtShort, 0, srcGlobalWord, 0, 2},  {dtLong, 2, srcGlobalWord, 2, 6},
        {dtShort, 1, srcGlobalWord, 1, 6},  {dtByte, 4, srcSignedByte, 8, 10},
        {dtFloat, 6, srcGlobalWord, 6, 16}, {dtString, 8, srcGlobalWord, 8, 36},
    };
    // All six operands stay allocated while later rows are placed, since each expected word
    // depends on the rows before it. Reordering the rows changes the results.
    std::vector<COperand> taken;
    for (const Row& row : rows) {
        const COperand op = Take(row.nDataType);
        EXPECT_EQ(op.GetFirstWord(), row.nWord) << row.nDataType;
        EXPECT_EQ(op.GetSourceType(), row.nSourceType);
        EXPECT_EQ(op.GetValue(), row.nValue);
        EXPECT_EQ(op.GetStorageClass(), scTemporary);
        EXPECT_EQ(op.GetWordCount(), TemporaryWordCount(row.nDataType));
        EXPECT_EQ(op.GetOwner(), pSegment);
        taken.push_back(op);
    }
    // The string did not fit at word 5 (word 6 is the float's) and moved up to 8.
    EXPECT_EQ(pSegment->nTempAlignment, 3);
    // The loop goes by reference because ReleaseTemporary clears the operand it is given, and the
    // next check looks at that same object.
    for (COperand& op : taken) {
        ReleaseTemporary(op, pSegment);
        EXPECT_TRUE(op.IsUndefined());
    }
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    CheckBlockTemporariesReleased(*pSegment, pSegment);
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

// Both bases are in bytes. A temporary base of 5 rounds up to word 3, and the variable base of 100
// adds 50 words to the operand's value but not to GetFirstWord, which stays relative to the block.
TEST_F(TemporariesTest, TheBaseAndTheMemoryBaseMoveTheWords) {
    pSegment->SetTempBase(5);
    pSegment->nVariableBaseAddress = 100;
    COperand op = Take(dtShort);
    EXPECT_EQ(op.GetFirstWord(), 3);
    EXPECT_EQ(op.GetValue(), 50 + 3);
    // The byte lands in the next word, 4, and its value is again a byte address: 2 * (50 + 4) =
    // 108.
    COperand byte = Take(dtByte);
    EXPECT_EQ(byte.GetValue(), 2 * (50 + 4));
    ReleaseTemporary(op, pSegment);
    ReleaseTemporary(byte, pSegment);
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    // A base beyond the variable memory is refused and the old one kept.
    pSegment->SetTempBase(100000);
    EXPECT_EQ(pSegment->GetTempBase(), 5);
    EXPECT_TRUE(HasMessage("Memory overflow in variable allocation")) << DescribeMessages();
}

// Each block counts from its own word 0, so the inner short gets word 0 although the outer long
// still holds words 0 and 1 of the segment's map. The marks stay separate too: 2 bytes inside, 4
// outside.
TEST_F(TemporariesTest, NestedBlocksKeepTheirOwnMaps) {
    COperand outer = Take(dtLong);
    CBlockStatement* pInner = new CBlockStatement("Inner");
    pSegment->AddChild(pInner);
    // The current scope is kept in step with the block being allocated in, and is set back before
    // the outer operand is released.
    TheCompilation().pCurrentScope = pInner;
    COperand inner;
    AllocateTemporary(inner, pInner, dtShort);
    EXPECT_EQ(inner.GetFirstWord(), 0);
    EXPECT_EQ(inner.GetOwner(), pInner);
    EXPECT_EQ(pInner->nTempHighWaterMark, 2);
    ReleaseTemporary(inner, pInner);
    CheckBlockTemporariesReleased(*pInner, pInner);
    TheCompilation().pCurrentScope = pSegment;
    ReleaseTemporary(outer, pSegment);
    EXPECT_EQ(pSegment->nTempHighWaterMark, 4);
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

// The number after the pass name in the messages counts allocations and releases. The first Take
// is 1 and its release 2; releasing the cleared operand is not counted, so the stale copy reports
// 3. The second Take is 4 and the release of the moved operand 5.
TEST_F(TemporariesTest, ReleasesThatDoNotMatchAreReported) {
    COperand op = Take(dtShort);
    // The copy still names the word after the original has been released and cleared, which is how
    // a double release can be provoked.
    COperand copy = op;
    ReleaseTemporary(op, pSegment);
    ReleaseTemporary(op, pSegment); // cleared: nothing happens
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    ReleaseTemporary(copy, pSegment); // its word is already free
    EXPECT_TRUE(HasMessage("Bad temporary bitmap for index. 'Bad Name' [0]. Pass/Seq: Assign Addresses:3"))
        << DescribeMessages();

    COperand wrong = Take(dtShort);
    COperand moved = wrong;
    // Changing the value makes it disagree with the word recorded at allocation, 0, and the
    // message shows both as 0/40.
    moved.SetValue(40);
    ReleaseTemporary(moved, pSegment);
    EXPECT_TRUE(HasMessage("Internal. Bad temp index in releasing temporary. G40(short). Allocation Index "
                           "0/40Pass/Seq: Assign Addresses:5"))
        << DescribeMessages();
    // Named operands and pool entries are never released.
    COperand named(srcGlobalWord, 3, dtShort, "");
    ReleaseTemporary(named, pSegment);
    EXPECT_EQ(named.GetSourceType(), srcGlobalWord);
}

// Three shorts take words 0 to 2, and the long skips word 3 to start on an even one. With word 2
// released, two separate runs remain, and each gets its own message with its first and last word.
TEST_F(TemporariesTest, AStatementThatKeepsWordsIsReported) {
    Take(dtShort);
    Take(dtShort);
    COperand gap = Take(dtShort);
    Take(dtLong); // words 4 and 5
    ReleaseTemporary(gap, pSegment);
    CheckBlockTemporariesReleased(*pSegment, pSegment);
    EXPECT_TRUE(HasMessage(
        "Compiler error. Failed to release temporary registers 0(0) to 1. Pass 'Assign Addresses'"))
        << DescribeMessages();
    EXPECT_TRUE(HasMessage(
        "Compiler error. Failed to release temporary registers 4(4) to 5. Pass 'Assign Addresses'"))
        << DescribeMessages();
    // The check also frees what it reports, so one leaking statement does not carry its words into
    // the next.
    for (uint8_t b : pSegment->TemporaryWordMap) {
        ASSERT_EQ(b, 0);
    }
}

TEST_F(TemporariesTest, AFullMapFailsCleanly) {
    for (int i = 0; i < CBlockStatement::nTemporaryWords; ++i) {
        ASSERT_FALSE(Take(dtShort).IsUndefined()) << i;
    }
    // This message is already present after 512 successful requests. The request after them is the
    // one that returns an undefined operand and adds the second message.
    EXPECT_TRUE(
        HasMessage("Out of memory for allocating temporary variables. Move some local function variables to "
                   "global scope level \nto make more memory available within task and proedure definitions"))
        << DescribeMessages();
    const COperand none = Take(dtShort);
    EXPECT_TRUE(none.IsUndefined());
    EXPECT_TRUE(HasMessage("Not enought memory to allocate temporary variable")) << DescribeMessages();
    pSegment->ResetTemporaries();
    // Nine free words in a row are no room for a string.
    std::fill(pSegment->TemporaryWordMap.begin(), pSegment->TemporaryWordMap.end(), uint8_t{1});
    // The end of the range is exclusive, so words 10 to 18 are free, one short of the ten a string
    // needs.
    std::fill(pSegment->TemporaryWordMap + 10, pSegment->TemporaryWordMap + 19, uint8_t{0});
    EXPECT_TRUE(Take(dtString).IsUndefined());
}

TEST_F(TemporariesTest, PassTwoMayNotGoPastPassOne) {
    Take(dtShort);
    // The reset frees the words but keeps the high-water mark of 2 bytes, which the emitting pass
    // is then held to.
    pSegment->ResetTemporaries();
    TheCompilation().nCompilePass = passEmitCode;
    COperand first = Take(dtShort);
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    // The first short reuses word 0 and stays within 2 bytes; this one needs word 1, which raises
    // the mark to 4.
    COperand second = Take(dtShort);
    EXPECT_TRUE(
        HasMessage("Compiler error allocating new temporary (HWM mismatch 4 (temp) vs 2 (pass 1 max)). "
                   "Pass/Seq: 'Emit Code:3"))
        << DescribeMessages();
    // Pass 2 leaves a release marker in the code.
    ReleaseTemporary(first, pSegment);
    ReleaseTemporary(second, pSegment, true);
    // The one instruction comes from releasing the first operand. The second release, called with
    // true, adds none.
    ASSERT_EQ(pSegment->code.instructions.GetCount(), 1);
    std::string strText;
    pSegment->code.instructions.GetFirst()->GetListingText(strText);
    EXPECT_EQ(strText, "Noop() -- Release Temp G00");
}

TEST_F(TemporariesTest, TracingNamesEveryStep) {
    theSettings.bTraceRegisterAllocation = 1;
    COperand op = Take(dtLong);
    ReleaseTemporary(op, pSegment);
    EXPECT_TRUE(HasMessage("Assigning temporary. G00(long). Offset 0(words). Size 4(bytes). HWM 4(bytes). "
                           "Pass/Seq: Assign Addresses:1"))
        << DescribeMessages();
    EXPECT_TRUE(HasMessage("Releasing temporary. G00(long). Pass/Seq: Assign Addresses:2"))
        << DescribeMessages();
}

// Room is judged by word count, not by type: a one-word short can hold a byte, and a two-word long
// can hold a float but not a string. A named operand has no room for anything, as its storage is
// not a temporary's to reuse.
TEST_F(TemporariesTest, RoomAndInPlaceConversionCountWords) {
    const COperand shortTemp = Take(dtShort);
    const COperand longTemp = Take(dtLong);
    EXPECT_TRUE(shortTemp.HasRoomFor(dtShort));
    EXPECT_TRUE(shortTemp.HasRoomFor(dtByte));
    EXPECT_FALSE(shortTemp.HasRoomFor(dtLong));
    EXPECT_TRUE(longTemp.HasRoomFor(dtFloat));
    EXPECT_FALSE(longTemp.HasRoomFor(dtString));
    EXPECT_TRUE(CanConvertInPlace(dtShort, longTemp));
    EXPECT_FALSE(CanConvertInPlace(dtLong, shortTemp));
    EXPECT_FALSE(COperand(srcGlobalWord, 1, dtShort, "").HasRoomFor(dtByte));
    EXPECT_FALSE(shortTemp.IsPrimaryTemporary());
    EXPECT_FALSE(shortTemp.IsNewestPrimaryTemporary());
    EXPECT_EQ(FormatTemporaryName(10, 2, dtString), "G07L(string)");
    EXPECT_EQ(FormatTemporaryName(0, 2, dtNone), "");
    // The operands are const and cannot be passed to ReleaseTemporary, which clears its argument,
    // so the whole map is reset instead.
    pSegment->ResetTemporaries();
}

TEST_F(TemporariesTest, StringOperandsArePlaced) {
    TheCompilation().nCompilePass = passEmitCode;
    // No address pass ran here, so the mark is set by hand to the full map, 512 words of two
    // bytes. Otherwise the string temporary below would exceed the limit of the emitting pass.
    pSegment->nTempHighWaterMark = 1024;
    COperand text;
    text.SetOperand(nullptr, true, srcUndefined, -1, dtString, scNamed, -1, -1, nullptr);
    text.SetStringText("hello");
    EXPECT_FALSE(PlaceStringConstant(text, pSegment, g_posNone));
    EXPECT_EQ(text.GetSourceType(), srcConstantPool);
    EXPECT_EQ(text.GetValue(), 0);
    // Five characters and the terminating zero.
    EXPECT_EQ(GetConstantPoolSize(), 6);
    EXPECT_EQ(text.GetComment(), "\"hello\"");

    COperand number(srcGlobalWord, 3, dtShort, "");
    // A number cannot go to the pool: it is converted by one emitted instruction into a string
    // temporary that replaces the operand. The result is true here, and the temporary has to be
    // released afterwards.
    EXPECT_TRUE(PlaceStringConstant(number, pSegment, g_posNone));
    EXPECT_EQ(number.GetDataType(), dtString);
    EXPECT_EQ(number.GetStorageClass(), scTemporary);
    ASSERT_EQ(pSegment->code.instructions.GetCount(), 1);
    EXPECT_TRUE(pSegment->code.instructions.GetFirst()->IsString());
    ReleaseTemporary(number, pSegment, true);
}

} // namespace
