// Operations on two operands become opcodes and bytes: one row per operand layout, with the
// listing text, and the choosers' messages. An indirect word's name has its own star and the
// listing adds the indirect prefix to it, as the listing always has.
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/ir/constant_pool.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "tests/compiler/codegen/codegen_fixture.h"

#include <cstring>
#include <vector>

namespace {

// Checks that an arithmetic or string instruction, built from an operation and two operands, gets
// the expected opcode, operand bytes, listing text and note, with the platform set to NXT. Layouts
// and refused combinations stand in tables, and a loop builds one instruction per row and compares
// it. The constructor already chooses the encoding, so most results are read straight after it; a
// later change of value, operation or operand has to choose again. New instructions join the
// fixture's current segment, and the messages they raise collect in the fixture. The last test
// also runs address assignment, which encodes edited instructions and places them behind one
// another.
class ArithEncodingTest : public CodegenFixture {
  protected:
    // The platform is set after the base set-up, so nothing the base does there can replace it.
    // The last test calls this again for its rows, which therefore start with NXT too.
    void SetUp() override {
        CodegenFixture::SetUp();
        theSettings.PlatformType = PLATFORM_NXT;
    }
};

TEST_F(ArithEncodingTest, OneRowPerLayout) {
    // The row that reads Var(50, 0, dtLong) lists its source as 7, so this constant must lie at
    // index 0 of the pool. An ASSERT stops the test here, since that row would mean nothing
    // otherwise.
    ASSERT_EQ(AddLongConstant(7, g_posNone), 0);
    struct Row {
        int nOperation;
        COperand d, s;
        // The opcode comes first. A full operand is its source type, then its index with the low
        // byte first: index 300 is 0x2C, 0x01. Constants in the short forms go the other way
        // round, so "G03 = 300" is opcode 0x2C, index 3, then 0x01, 0x2C, where the last byte is
        // part of 300 and not the opcode again. A negative one-byte constant is its two's
        // complement: -3 gives 0xFD.
        std::vector<int> bytes;
        // Global words are listed by word number, but byte operands carry a byte index: 8 and 9
        // both halve to word 4 and are listed as G04H and G04L.
        const char* pszText;
        // Compared character for character, so the double spaces in some conversion notes count.
        // An empty string stands for an instruction without a note.
        const char* pszComment;
    } rows[] = {
        // Dv lo, Sv lo (global word, one-byte constant)
        {gopAssign, Var(43, 3, dtShort), Imm(5), {0x2B, 3, 5}, "G03 = 5", ""},
        // Dv lo, Sv hi, Sv lo
        {gopAssign, Var(43, 3, dtShort), Imm(300), {0x2C, 3, 0x01, 0x2C}, "G03 = 300", ""},
        // Dv lo, St, Sv lo
        {gopAssign, Var(43, 3, dtShort), Var(43, 4, dtShort), {0x2D, 3, 43, 4}, "G03 = G04", ""},
        // Dt, Dv lo, Sv lo
        {gopAssign, Var(44, 3, dtShort), Imm(5), {0x11, 44, 3, 5}, "**G03 = 5", ""},
        // Dt, Dv lo, St, Sv lo
        {gopAssign, Var(44, 3, dtShort), Var(43, 4, dtShort), {0x36, 44, 3, 43, 4}, "**G03 = G04", ""},
        // Dt, Dv lo, St, Sv lo, Sv hi
        {gopAssign,
         Var(44, 3, dtShort),
         Var(43, 300, dtShort),
         {0x05, 44, 3, 43, 0x2C, 0x01},
         "**G03 = G300",
         ""},
        // Dt, Dv lo, Dv hi, St, Sv lo, Sv hi
        {gopAssign,
         Var(43, 300, dtShort),
         Var(43, 4, dtShort),
         {0xD3, 43, 0x2C, 0x01, 43, 4, 0},
         "G300 = G04",
         ""},
        // the global-word forms of arithmetic
        {gopAdd, Var(43, 3, dtShort), Imm(5), {0x58, 3, 0, 5}, "G03 += 5", ""},
        {gopAdd, Var(43, 3, dtShort), Var(43, 4, dtShort), {0xC8, 3, 43, 4}, "G03 += G04", ""},
        {gopSubtract, Var(43, 300, dtShort), Imm(5), {0x09, 43, 0x2C, 0x01, 2, 5, 0}, "G300 -= 5", ""},
        // a short that is not in memory, and the indirect word's forms
        {gopMultiply,
         Var(24, 5, dtShort),
         Imm(3),
         {0xFA, 24, 5, 0, 2, 3, 0},
         "nOpcodesPerTimeslice *= 3",
         ""},
        {gopAdd, Var(44, 3, dtShort), Imm(5), {0xD8, 44, 3, 0, 5}, "**G03 += 5", ""},
        {gopAdd, Var(44, 3, dtShort), Var(43, 4, dtShort), {0xB8, 44, 3, 43, 4}, "**G03 += G04", ""},
        // Special Math with its sub-operation last
        {gopXorAssign,
         Var(43, 3, dtShort),
         Var(43, 4, dtShort),
         {0xE7, 43, 3, 0, 43, 4, 0, 0x16},
         "G03 ^= G04",
         ""},
        // conversions into a short
        {gopAssign,
         Var(43, 3, dtShort),
         Var(45, 8, dtByte),
         {0xAB, 43, 3, 0, 45, 8, 0},
         "G03 = G04H(byte)",
         "Convert 'sbyte'  to 'short'"},
        {gopAssign,
         Var(43, 3, dtShort),
         Var(43, 4, dtLong),
         {0xAF, 43, 3, 0, 43, 4, 0},
         "G03 = G04(long)",
         "Convert 'long'  to 'short'"},
        {gopAssign,
         Var(43, 3, dtShort),
         Var(43, 4, dtFloat),
         {0xAE, 43, 3, 0, 43, 4, 0},
         "G03 = G04(float)",
         "Convert 'float' to 'short'"},
        // longs: constants most significant byte first
        {gopAssign,
         Var(43, 6, dtLong),
         Imm(100000, dtLong),
         {0x29, 43, 6, 0, 0x00, 0x01, 0x86, 0xA0},
         "G06(long) = 100000",
         "Assign 4-byte constant to 'long/float'"},
        {gopAssign,
         Var(43, 6, dtLong),
         Imm(1000),
         {0x28, 43, 6, 0, 0x03, 0xE8},
         "G06(long) = 1000",
         "Assign 2-byte constant to 'long/float'"},
        {gopAssign,
         Var(43, 6, dtLong),
         Imm(-3),
         {0x76, 43, 6, 0, 0xFD},
         "G06(long) = -3",
         "Assign 1-byte constant to 'long/float'"},
        {gopAdd, Var(43, 6, dtLong), Imm(5), {0x68, 43, 6, 0, 0, 0, 0, 5}, "G06(long) += 5", "long"},
        {gopAdd,
         Var(43, 6, dtLong),
         Var(43, 8, dtLong),
         {0x18, 43, 6, 0, 43, 8, 0},
         "G06(long) += G08(long)",
         "long"},
        {gopAssign,
         Var(43, 6, dtLong),
         Var(43, 8, dtShort),
         {0x8D, 43, 6, 0, 43, 8, 0},
         "G06(long) = G08",
         "Convert 'short' to 'long'"},
        {gopAssign,
         Var(43, 6, dtLong),
         Var(43, 8, dtFloat),
         {0x8C, 43, 6, 0, 43, 8, 0},
         "G06(long) = G08(float)",
         "Convert 'float' to 'long'"},
        // a pool entry keeps its source-type byte: the memory-source layout
        {gopAssign,
         Var(43, 6, dtLong),
         Var(50, 0, dtLong),
         {0x26, 43, 6, 0, 50, 0, 0},
         "G06(long) = 7",
         "long/float"},
        // floats
        {gopAdd,
         Var(43, 6, dtFloat),
         Var(43, 8, dtFloat),
         {0x38, 43, 6, 0, 43, 8, 0},
         "G06(float) += G08(float)",
         "float"},
        {gopAssign,
         Var(43, 6, dtFloat),
         Var(43, 8, dtShort),
         {0xAC, 43, 6, 0, 43, 8, 0},
         "G06(float) = G08",
         "Convert 'short' to 'float'"},
        {gopAssign,
         Var(43, 6, dtFloat),
         Var(43, 8, dtLong),
         {0xAD, 43, 6, 0, 43, 8, 0},
         "G06(float) = G08(long)",
         "Convert 'long'  to 'float'"},
        // bytes
        {gopAssign, Var(45, 8, dtByte), Imm(5), {0x11, 45, 8, 5}, "G04H(byte) = 5", ""},
        {gopAdd, Var(45, 8, dtByte), Imm(5), {0x48, 45, 8, 0, 2, 5, 0}, "G04H(byte) += 5", ""},
        {gopAdd, Var(52, 9, dtByte, false), Imm(5), {0x30, 52, 9, 0, 2, 5, 0}, "G04L(byte) += 5", ""},
        {gopAssign,
         Var(43, 3, dtByte),
         Var(45, 8, dtByte),
         {0x9A, 43, 3, 0, 45, 8, 0},
         "G03(byte) = G04H(byte)",
         ""},
        // address of
        {opcAddressOf,
         Var(43, 3, dtShort),
         Var(43, 9, dtShort),
         {0x7D, 43, 3, 0, 43, 9, 0},
         "G03 = addrOf G09",
         ""},
    };
    for (Row& row : rows) {
        auto* p = new CArithInstruction(CSourcePosition(0, kLine - 1), row.nOperation, row.d, row.s, "");
        // EXPECT lets the loop go on after a mismatch, and the printed text tells which row
        // failed.
        EXPECT_EQ(Bytes(*p), row.bytes) << row.pszText;
        EXPECT_EQ(Text(*p), row.pszText);
        // GetComment may return null when there is no note, so it is tested before it is
        // dereferenced, and null counts as empty.
        EXPECT_EQ(p->GetComment() ? *p->GetComment() : std::string(), row.pszComment) << row.pszText;
        EXPECT_EQ(p->GetHighestSeverity(), 0) << row.pszText;
    }
    // Checked once after the loop: messages from the pool constant and from all the rows would
    // show up here.
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

// Byte 1 of a string instruction tells the variants apart: 0 for a string assigned to a string, 2
// for a short assigned to a string, 8 for a byte appended. In the first case two operands of three
// bytes follow, which makes 8 bytes in all.
TEST_F(ArithEncodingTest, StringOperations) {
    auto* pAssign =
        new CStringInstruction(g_posNone, gopAssign, Var(43, 20, dtString), Var(50, 4, dtString), "");
    EXPECT_EQ(Bytes(*pAssign), (std::vector<int>{0xEF, 0, 43, 20, 0, 50, 4, 0}));
    auto* pNumber =
        new CStringInstruction(g_posNone, gopAssign, Var(43, 20, dtString), Var(43, 3, dtShort), "");
    EXPECT_EQ(pNumber->GetByte(1), 2);
    // The note has two parts joined by " :: ", and both must be there in this order.
    EXPECT_EQ(*pNumber->GetComment(), "Convert 'short' to string :: Convert 'short' to 'string'");
    EXPECT_EQ(Text(*pNumber), "G20(string) = G03");
    auto* pAppend = new CStringInstruction(g_posNone, gopAdd, Var(43, 20, dtString), Var(45, 8, dtByte), "");
    EXPECT_EQ(pAppend->GetByte(1), 8);
    EXPECT_EQ(pAppend->GetSize(), 15);
    // The destination is in the constant pool (source type 50). The constructor reports this
    // itself, so the object is not kept.
    new CStringInstruction(g_posNone, gopAssign, Var(50, 0, dtString), Var(50, 4, dtString), "");
    EXPECT_TRUE(HasMessage("Internal Error: Assignment to variable in constant pool!")) << DescribeMessages();
}

TEST_F(ArithEncodingTest, ChoosersReport) {
    struct Row {
        int nOperation;
        COperand d, s;
        const char* pszMessage;
        // Zero leaves the size unchecked. The first row expects 4 because 300 is cut to one byte
        // and still uses the opcode, type, index and constant layout of "G04H(byte) = 5".
        int nSize; // bytes written: only the opcode when 1
    } rows[] = {
        {gopAssign, Var(52, 9, dtByte, false), Imm(300),
         "Numeric constant '300' outside of 'unsigned char' value "
         "range. It will be truncated.",
         4},
        {gopModulo, Var(43, 6, dtFloat), Var(43, 8, dtFloat),
         "Invalid function type ('%', '&', '|', or '^') for float variables", 0},
        {gopAdd, Var(45, 8, dtShort), Imm(1), "'byte' addressed specified for 'word' operation opcode", 0},
        {gopAdd, Var(61, 2, dtShort), Imm(1), "'word' arithmetic opcodes attemped on I/O variable", 0},
        {gopAssign, Var(45, 8, dtByte), Var(43, 4, dtFloat),
         "Invalid numeric type (float, string) for assignment to byte variable", 0},
        {gopAssign, Var(63, 0, dtShort), Var(43, 4, dtShort),
         "Internal: Invalid first parameter in code generation", 0},
        {gopAssign, Var(43, 4, dtShort), Var(63, 0, dtShort),
         "Internal: nvalid second parameter in code generation", 0},
        {gopNegate, Var(43, 6, dtString), Var(43, 8, dtString), "Bad code generation for opcode", 0},
        {gopAdd, Var(43, 6, dtFloat), FloatImm(1.0f),
         "Illegal compiler use of 'float constant' in second parm", 0},
        {opcAddressOf, Var(2, 6, dtShort), Var(43, 8, dtShort),
         "Bad arithmetic opcode '= addrOf' to non memory "
         "variable '6'",
         0},
    };
    for (Row& row : rows) {
        auto* p = new CArithInstruction(CSourcePosition(0, kLine - 1), row.nOperation, row.d, row.s, "");
        // The fixture is not reset between rows, so messages from earlier rows are still there.
        // The check works because no two rows expect the same text; a new row needs a text of its
        // own.
        EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszMessage << DescribeMessages();
        // The severity is also kept on the instruction. The lower bound lets one check cover both
        // the truncation warning and the graver messages.
        EXPECT_GE(p->GetHighestSeverity(), sevWarning) << row.pszMessage;
        if (row.nSize) {
            EXPECT_EQ(p->GetSize(), row.nSize);
        }
    }
    // A float modulo writes no operand bytes.
    auto* pFloat = new CArithInstruction(g_posNone, gopModulo, Var(43, 6, dtFloat), Var(43, 8, dtFloat), "");
    // Starts at 1 because byte 0 is the opcode. Whatever room the size leaves for operands must
    // hold zeros.
    for (int i = 1; i < pFloat->GetSize(); ++i) {
        EXPECT_EQ(pFloat->GetByte(i), 0);
    }
}

TEST_F(ArithEncodingTest, ANewSourceValueChoosesAgain) {
    auto* p = new CArithInstruction(g_posNone, gopAssign, Var(43, 3, dtShort), Imm(5), "");
    EXPECT_EQ(p->GetOpcode(), 0x2B);
    // 5 fits the one-byte form 0x2B, but 1000 is 0x03E8 and needs the two-byte form 0x2C, so the
    // opcode has to change along with the constant.
    p->SetSourceValue(1000);
    EXPECT_EQ(Bytes(*p), (std::vector<int>{0x2C, 3, 0x03, 0xE8}));
    // The operands stay and only the operation changes, which leads to 0x58, the form "G03 += 5"
    // has in the table above.
    p->ChangeOperation(gopAdd);
    EXPECT_EQ(p->GetOpcode(), 0x58);
    EXPECT_EQ(p->GetOperation(), gopAdd);
    EXPECT_EQ(p->GetMnemonic(), "+=");
    // Takes an opcode, not an operation: 0xAE is the float to short conversion, which counts as an
    // assignment.
    EXPECT_TRUE(CArithInstruction::IsAssignmentOperation(0xAE));
}

// Address assignment skips instructions that nothing edited since their last encoding; every
// edit after it (operands, comment) must still reach the bytes, the size and the note.
TEST_F(ArithEncodingTest, EditsAfterAnEncodingAreEncodedAtTheNextAddresses) {
    struct Row {
        const char* pszName;
        COperand d, s;
        // A plain function pointer, so the lambdas in the rows cannot capture anything; they reach
        // the instruction through the argument alone.
        void (*edit)(CArithInstruction&);
        std::vector<int> bytes;
        const char* pszComment;
    } rows[] = {
        {"wider source constant",
         Var(43, 3, dtShort),
         Imm(5),
         [](CArithInstruction& a) { a.EditSource().SetValue(300); },
         {0x2C, 3, 0x01, 0x2C},
         ""},
        {"indirect destination",
         Var(43, 3, dtShort),
         Imm(5),
         [](CArithInstruction& a) { a.EditDestination().SetSourceType(44); },
         {0x11, 44, 3, 5},
         ""},
        {"source becomes long",
         Var(43, 3, dtShort),
         Var(43, 4, dtShort),
         [](CArithInstruction& a) { a.EditSource().SetDataType(dtLong, true); },
         {0xAF, 43, 3, 0, 43, 4, 0},
         "Convert 'long'  to 'short'"},
        {"comment replaced",
         Var(43, 3, dtShort),
         Var(45, 8, dtByte),
         [](CArithInstruction& a) { a.SetComment("kept"); },
         {0xAB, 43, 3, 0, 45, 8, 0},
         "kept :: Convert 'sbyte'  to 'short'"},
    };
    for (Row& row : rows) {
        // A fresh segment for the row: the instruction under test must be the first one in it, and
        // messages of earlier rows must be gone. The calls stay paired with the ones the test
        // framework makes around the test body.
        TearDown();
        SetUp();
        auto* p = new CArithInstruction(g_posNone, gopAssign, row.d, row.s, "");
        // Serves as a marker: its address shows how many bytes the instruction before it takes.
        new CArithInstruction(g_posNone, gopAssign, Var(43, 9, dtShort), Imm(1), "");
        // Two passes bring the instruction to rest before the edit, so that the next pass could
        // wrongly skip it. With false, addresses may move without a message; the edits need that,
        // since they change sizes.
        AssignInstructionAddresses(*pSegment, false);
        AssignInstructionAddresses(*pSegment, false);
        row.edit(*p);
        AssignInstructionAddresses(*pSegment, false);
        // Once more with nothing edited: the same bytes.
        AssignInstructionAddresses(*pSegment, false);
        EXPECT_EQ(Bytes(*p), row.bytes) << row.pszName;
        // In the "kept" row the conversion note is added behind the new comment exactly once,
        // although two passes follow the edit.
        EXPECT_EQ(p->GetComment() ? *p->GetComment() : std::string(), row.pszComment) << row.pszName;
        // The first instruction starts at address 0, so the next address equals its size. In the
        // first row "G03 = 5" takes 3 bytes and "G03 = 300" takes 4, which moves the marker from 3
        // to 4.
        EXPECT_EQ(p->GetNext()->GetAddress(), row.bytes.size()) << row.pszName;
        EXPECT_TRUE(Messages().empty()) << row.pszName << DescribeMessages();
    }
}

} // namespace
