// Operation generation: what an operation between two operands emits on each platform.
#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/ir/constant_pool.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "tests/compiler/codegen/codegen_fixture.h"

#include <vector>

namespace {

// Pins the opcodes the generator appends to the fixture's segment when one operand is assigned to,
// combined with or tested against another. A test builds operands, calls an emit or convert
// function, and reads the code-bearing instructions back as a list of opcodes. That list grows
// with successive calls in a test, so a test that wants to look at one call alone empties it
// first. Errors are checked through the message list, because a rejected operation is reported
// there. The platform is a global setting that decides how float constants are reached.
class OperationGenerationTest : public CodegenFixture {
  protected:
    void SetUp() override {
        CodegenFixture::SetUp();
        // Emitting may take temporaries, so the segment needs room for them before the first call;
        // the pass-one test sets this back to 0 to watch the mark grow.
        pSegment->nTempHighWaterMark = 1024; // as pass 1 would have found
        // Set again before each test because the setting is global and the float constant test
        // leaves it at RCX.
        theSettings.PlatformType = PLATFORM_NXT;
    }
    // Walks the list from the front and keeps the latest code-bearing instruction, so trailing
    // labels or comments do not hide it. The result is null when nothing with code was made.
    CInstruction* LastCode() const {
        CInstruction* pLast = nullptr;
        for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext()) {
            if (p->IsCodeBearing()) {
                pLast = p;
            }
        }
        return pLast;
    }
    // The opcodes of the code instructions made so far.
    std::vector<int> Opcodes() const {
        std::vector<int> v;
        for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext()) {
            // Labels share the list but carry no code; counting them would spoil the exact
            // comparisons of tests that make a label first.
            if (p->IsCodeBearing()) {
                v.push_back(p->GetOpcode());
            }
        }
        return v;
    }
    // The operands come by value, so a conversion done while emitting cannot alter the x, l or f
    // that a test passes again in its next call.
    void Emit(COperand d, int nOperation, COperand s) { EmitOperation(pSegment, d, nOperation, s); }
};

TEST_F(OperationGenerationTest, OperationsThatChangeNothingEmitNothing) {
    const COperand x = Var(43, 3, dtShort);
    for (int nOperation : {gopAdd, gopSubtract, gopOr, gopXorAssign}) {
        Emit(x, nOperation, Imm(0));
    }
    for (int nOperation : {gopMultiply, gopDivide}) {
        Emit(x, nOperation, Imm(1));
    }
    // Assigning a variable to itself is dropped in the same way as adding 0 or multiplying by 1.
    Emit(x, gopAssign, x);
    EXPECT_TRUE(Opcodes().empty());
    // A counter-check: adding 2 to the same variable does emit, so the empty list above is not due
    // to a generator that emits nothing.
    Emit(x, gopAdd, Imm(2));
    EXPECT_EQ(Opcodes(), (std::vector<int>{0x58}));
}

TEST_F(OperationGenerationTest, LongDestinationsConvertTheirSources) {
    const COperand l = Var(43, 6, dtLong);
    Emit(l, gopAssign, Var(43, 3, dtShort));
    Emit(l, gopAssign, Var(43, 8, dtFloat));
    Emit(l, gopAssign, Imm(100000, dtLong));
    Emit(l, gopAssign, Imm(7));
    // In order: a short variable, a float variable, a constant too big for 16 bits, and a small
    // constant. The source's type or size picks the opcode, since the long destination is the same
    // throughout.
    EXPECT_EQ(Opcodes(), (std::vector<int>{0x8D, 0x8C, 0x29, 0x76}));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

TEST_F(OperationGenerationTest, FloatConstantsGoToThePoolOrATemporary) {
    const COperand f = Var(43, 6, dtFloat);
    Emit(f, gopAssign, FloatImm(1.5f));
    EXPECT_EQ(Opcodes(), (std::vector<int>{0x26}));
    // The pool holds one float of 4 bytes, and the assignment below names the pool as its source
    // instead of carrying the value itself.
    EXPECT_EQ(GetConstantPoolSize(), 4);
    auto* pAssign = dynamic_cast<CArithInstruction*>(pSegment->code.instructions.GetFirst());
    ASSERT_NE(pAssign, nullptr);
    EXPECT_EQ(pAssign->GetSource().GetSourceType(), srcConstantPool);

    // Emptied so that the RCX run is counted from zero. There the same assignment takes two
    // instructions: the constant into a temporary, then the temporary into the variable.
    pSegment->code.instructions.DeleteAll();
    theSettings.PlatformType = PLATFORM_RCX;
    Emit(f, gopAssign, FloatImm(1.5f));
    ASSERT_EQ(Opcodes().size(), 2u);
    CInstruction* pFirst = pSegment->code.instructions.GetFirst();
    ASSERT_NE(pFirst->GetComment(), nullptr);
    // A match at position 0 makes this a prefix test, so whatever follows in the comment text is
    // left open.
    EXPECT_EQ(pFirst->GetComment()->rfind("convert 'float' constant to temp", 0), 0u);
    EXPECT_EQ(pFirst->GetOpcode(), 0x29); // the float's 32 bits into the temporary
    EXPECT_EQ(Opcodes()[1], 0x26);
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

TEST_F(OperationGenerationTest, ShiftsTakeAShortSource) {
    Emit(Var(43, 3, dtShort), gopShiftLeft, Var(43, 6, dtLong));
    // The long shift count is first narrowed into a temporary; the shift itself then sees two
    // shorts.
    EXPECT_EQ(Opcodes(), (std::vector<int>{opcLongToShort, 0xE7}));
    EXPECT_EQ(LastCode()->GetByte(7), 0x10); // "<<=" on a short
}

TEST_F(OperationGenerationTest, TestsBetweenConstantsFold) {
    CLabelInstruction* pLabel = NewLabel("l");
    COperand three = Imm(3), five = Imm(5);
    EmitTestAndBranch(pSegment, three, 0, five, pLabel, g_posNone, ""); // 3 > 5 fails: the branch is taken
    EXPECT_EQ(Opcodes(), (std::vector<int>{opcBranchNear}));
    // Made anew because the emit function received the first pair as named variables and may have
    // changed them.
    COperand three2 = Imm(3), five2 = Imm(5);
    EmitTestAndBranch(pSegment, three2, 1, five2, pLabel, g_posNone, ""); // 3 < 5 holds: nothing
    // The one instruction is still the branch of the first call, as the list was not emptied in
    // between.
    EXPECT_EQ(Opcodes().size(), 1u);
}

TEST_F(OperationGenerationTest, ByteTestsNarrowWhenSignednessDiffers) {
    CLabelInstruction* pLabel = NewLabel("l");
    COperand a(srcUnsignedByte, 9, dtByte, nullptr, false), b = Var(45, 10, dtByte);
    EmitTestAndBranch(pSegment, a, 2, b, pLabel, g_posNone, "");
    const std::vector<int> narrowed = Opcodes();
    ASSERT_FALSE(narrowed.empty());
    // Just the last opcode is fixed here: an unsigned and a signed byte end in a short comparison,
    // whatever conversions precede it. Two signed bytes below need no conversion and use the byte
    // comparison directly.
    EXPECT_EQ(narrowed.back(), opcTestAndBranchIntFar);
    pSegment->code.instructions.DeleteAll();
    // The label was in the list that has just been emptied, so the old pointer must not be used
    // again.
    pLabel = NewLabel("l");
    COperand c = Var(45, 8, dtByte), d = Var(45, 10, dtByte);
    EmitTestAndBranch(pSegment, c, 2, d, pLabel, g_posNone, "");
    EXPECT_EQ(Opcodes(), (std::vector<int>{opcTestAndBranchSignedByteFar}));
}

TEST_F(OperationGenerationTest, UndefinedOperandsAndConstantDestinationsReport) {
    COperand undefined;
    COperand x = Var(43, 3, dtShort);
    EmitOperation(pSegment, x, gopAssign, undefined);
    EXPECT_TRUE(HasMessage("Internal -- trying to emit for undefined variable")) << DescribeMessages();
    // The undefined source is refused before code is made, so the segment stays as it was.
    EXPECT_TRUE(Opcodes().empty());
    EmitAssignment(pSegment, gopAssign, Imm(4), Var(43, 3, dtShort), "");
    EXPECT_TRUE(HasMessage("Assignment to a constant value!")) << DescribeMessages();
    // A short destination with an operation no opcode serves.
    Emit(x, 0x42, Var(43, 4, dtShort));
    EXPECT_TRUE(HasMessage("Bad code generation for opcode")) << DescribeMessages();
}

TEST_F(OperationGenerationTest, StringsAppendNumbersThroughATemporary) {
    COperand s = Var(43, 20, dtString);
    Emit(s, gopAdd, Var(43, 3, dtShort));
    EXPECT_EQ(Opcodes(), (std::vector<int>{opcStringOp, opcStringOp}));
    EXPECT_EQ(pSegment->code.instructions.GetFirst()->GetByte(1), 2); // short to string
    EXPECT_EQ(LastCode()->GetByte(1), 7);                             // concatenation
}

TEST_F(OperationGenerationTest, PassOneMakesNoInstructionsButTheSameTemporaries) {
    TheCompilation().nCompilePass = passAssignAddresses;
    // Starting at 0 shows the growth. The shift needs a temporary for its narrowed count, so the
    // mark rises to 2 although no instruction is made; pass two relies on that figure.
    pSegment->nTempHighWaterMark = 0;
    Emit(Var(43, 3, dtShort), gopShiftLeft, Var(43, 6, dtLong));
    EXPECT_TRUE(Opcodes().empty());
    EXPECT_EQ(pSegment->nTempHighWaterMark, 2);
    // The mark remembers the peak, while the map shows current use: zeros here mean the temporary
    // was given back after the operation.
    for (uint8_t b : pSegment->TemporaryWordMap) {
        ASSERT_EQ(b, 0);
    }
}

TEST_F(OperationGenerationTest, OperandsAreMadeShortLongOrFloat) {
    struct Row {
        COperand op;
        int nTarget; // dtShort, dtLong or dtFloat
        // Expected return value: true when the conversion needed an instruction, false when the
        // operand was usable as it stood or was a constant changed in place.
        bool bByCode;
        // The type afterwards. It equals the target except for the byte of memory, which a short
        // operation accepts unchanged.
        int nDataType;
        std::vector<int> opcodes;
    } rows[] = {
        {Imm(7), dtShort, false, dtShort, {}},
        {FloatImm(-2.7f), dtShort, false, dtShort, {}},
        {Var(43, 3, dtShort), dtShort, false, dtShort, {}},
        {Var(45, 8, dtByte), dtShort, false, dtByte, {}}, // a byte of memory stays as it is
        {Var(58, 3, dtByte), dtShort, true, dtShort, {0xAB}},
        {Var(43, 3, dtLong), dtShort, true, dtShort, {opcLongToShort}},
        {Var(43, 3, dtFloat), dtShort, true, dtShort, {opcFloatToShort}},
        {Imm(7), dtLong, false, dtLong, {}},
        {Var(43, 3, dtShort), dtLong, true, dtLong, {0x8D}},
        {Var(43, 3, dtFloat), dtLong, true, dtLong, {0x8C}},
        {Imm(7), dtFloat, false, dtFloat, {}},
        {Var(43, 3, dtShort), dtFloat, true, dtFloat, {0xAC}},
        {Var(43, 3, dtLong), dtFloat, true, dtFloat, {0xAD}},
    };
    for (Row& row : rows) {
        List().DeleteAll();
        // The functions rewrite the operand they are given, which is why the loop takes its rows
        // by non-const reference.
        const bool bByCode = row.nTarget == dtShort  ? MakeShortOperand(pSegment, row.op)
                             : row.nTarget == dtLong ? MakeLongOperand(pSegment, row.op)
                                                     : MakeFloatOperand(pSegment, row.op);
        EXPECT_EQ(bByCode, row.bByCode) << row.nTarget;
        EXPECT_EQ(row.op.GetDataType(), row.nDataType);
        EXPECT_EQ(Opcodes(), row.opcodes);
        // A converted operand may now be a temporary; giving it back keeps one row from using up
        // room that later rows need.
        ReleaseTemporary(row.op, pSegment, true);
    }
    COperand truncated = FloatImm(-2.7f);
    MakeShortOperand(pSegment, truncated);
    // The fraction is cut off towards zero: -2.7 becomes -2, where rounding down would give -3.
    EXPECT_EQ(truncated.GetValue(), -2);
}

TEST_F(OperationGenerationTest, OperationsIntoALocation) {
    COperand x = Var(43, 3, dtShort);
    COperand five = Imm(5);
    EmitIntoLocation(pSegment, x, gopAdd, five);
    EXPECT_EQ(Opcodes(), (std::vector<int>{0x58}));
    List().DeleteAll();
    // An opcode that not every destination takes goes through a temporary.
    COperand source = Var(43, 4, dtShort);
    EmitIntoLocation(pSegment, x, 0x7D, source);
    // The 0x2D on either side of 0x7D are the copy of x into the temporary and the copy of the
    // result back into x.
    EXPECT_EQ(Opcodes(), (std::vector<int>{0x2D, 0x7D, 0x2D}));
    COperand undefined;
    COperand one = Imm(1);
    EmitIntoLocation(pSegment, undefined, gopAdd, one);
    EXPECT_TRUE(HasMessage("Invalid storage location for expression result")) << DescribeMessages();
}

} // namespace
