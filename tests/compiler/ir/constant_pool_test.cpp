// The constant pool: entries shared, aligned and stored low byte first, the limits, the value
// texts and the listing lines.
#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/constant_pool_listing.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/ir/constant_pool.h"
#include "tests/compiler/compiler_fixture.h"

#include <vector>

namespace {

// Checks that constants of several types end up in one byte array and that callers get back the
// offsets where they were placed. Constants go in directly through the Add calls, or through an
// operand that swaps its own value for an offset, and come back as raw bytes, value texts or
// listing lines. The pool is state shared by the whole program and is cleared before a test
// starts, so expected offsets count from 0 and depend on the order of the additions before them.
class ConstantPoolTest : public CompilerFixture {
  protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        RegisterBlankMainFile();
        ClearConstantPool();
    }
    void TearDown() override {
        CodeGenState().Reset();
        CompilerFixture::TearDown();
    }
    // Reads up to the pool's size, so alignment gaps show up in the result as well as the
    // constants.
    static std::vector<int> PoolBytes() {
        std::vector<int> v;
        for (int i = 0; i < GetConstantPoolSize(); ++i) {
            v.push_back(GetPoolByte(i));
        }
        return v;
    }
    // The bytes column is 57 characters wide.
    static std::string Pad(const std::string& strBytes) {
        // The subtraction is unsigned: a text longer than 57 characters would wrap to a huge count
        // and make the string constructor throw. The longest one here has 44.
        return strBytes + std::string(57 - strBytes.size(), ' ');
    }
    const CSourcePosition at{0, kLine - 1};
};

TEST_F(ConstantPoolTest, EqualConstantsShareOneEntryAndTypesAlign) {
    EXPECT_EQ(AddLongConstant(1, at), 0);
    EXPECT_EQ(AddLongConstant(1, at), 0);
    EXPECT_EQ(GetConstantPoolCount(), 1);
    EXPECT_EQ(AddShortConstant(1, at), 4); // another type and length: its own entry
    EXPECT_EQ(AddByteConstant(7, at), 6);
    // The byte at 6 leaves 7 as the next free offset, but a short must start on an even one. In
    // the same way the float skips from 10 to 12.
    EXPECT_EQ(AddShortConstant(-2, at), 8); // the gap byte at 7 belongs to nobody
    EXPECT_EQ(AddFloatConstant(1.0f, at), 12);
    // Three bytes count the closing zero. Strings and bytes need no alignment, so the next byte
    // follows directly at 19.
    EXPECT_EQ(AddStringConstant("ab", 3, at), 16);
    EXPECT_EQ(AddByteConstant(9, at), 19);
    EXPECT_EQ(AddLongConstant(0x01020304, at), 20);
    // Low byte first, -2 becomes FE FF and 1.0f, which is 0x3F800000, becomes 00 00 80 3F. Gap
    // bytes read as zero.
    EXPECT_EQ(PoolBytes(), (std::vector<int>{1, 0, 0,    0,    1,   0,   7, 0, 0xFE, 0xFF, 0, 0,
                                             0, 0, 0x80, 0x3F, 'a', 'b', 0, 9, 4,    3,    2, 1}));
    // An offset outside the pool, past the end or negative, answers 0xFF rather than reading
    // beyond the data.
    EXPECT_EQ(GetPoolByte(GetConstantPoolSize()), 0xFF);
    EXPECT_EQ(GetPoolByte(-1), 0xFF);
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

TEST_F(ConstantPoolTest, StringsKeepTheirZeroWithinTwentyBytes) {
    const std::string str19(19, 'x');
    const std::string str25 = "abcdefghijklmnopqrstuvwxy";
    EXPECT_EQ(AddStringConstant(str19, 20, at), 0);
    EXPECT_EQ(GetConstantPoolSize(), 20);
    EXPECT_EQ(GetPoolByte(19), 0);
    // The limit of 20 includes the closing zero, so 19 of the 25 characters survive: 's' is the
    // last one at 38 and the zero sits at 39.
    EXPECT_EQ(AddStringConstant(str25, 20, at), 20);
    EXPECT_EQ(GetConstantPoolSize(), 40);
    EXPECT_EQ(GetPoolByte(20 + 18), 's');
    EXPECT_EQ(GetPoolByte(20 + 19), 0);
    EXPECT_TRUE(HasMessage("String '" + str25 + "' truncated to 20 characters")) << DescribeMessages();
    EXPECT_EQ(FormatPoolValue(dtString, 20), "abcdefghijklmnopqrs");

    // Through an operand: a 20-character constant is reported and still placed.
    COperand op;
    // The operand already names the pool as its source but holds -1 instead of an offset. Placing
    // it must replace that with 40, the first byte after the two strings above.
    op.SetOperand(nullptr, true, srcConstantPool, -1, dtString, scNamed, -1, -1, nullptr);
    op.SetStringText(std::string(20, 'z'));
    op.AddToConstantPool(dtString, at);
    EXPECT_EQ(op.GetSourceType(), srcConstantPool);
    EXPECT_EQ(op.GetValue(), 40);
    EXPECT_TRUE(HasMessage("String \"" + std::string(20, 'z') + "\" exceeds 19 chars")) << DescribeMessages();
    // Placed once: a second call leaves it.
    op.AddToConstantPool(dtString, at);
    EXPECT_EQ(GetConstantPoolCount(), 3);
}

TEST_F(ConstantPoolTest, OperandsGoToThePoolByType) {
    COperand wide;
    // 100000 does not fit a short, so it moves to the pool, while the short 3 below stays inside
    // the instruction.
    wide.SetIntegerConstant(100000, dtLong, nullptr);
    wide.PoolWideConstant(at);
    EXPECT_EQ(wide.GetSourceType(), srcConstantPool);
    EXPECT_EQ(wide.GetValue(), 0);
    COperand small;
    small.SetIntegerConstant(3, dtShort, nullptr);
    small.PoolWideConstant(at);
    EXPECT_EQ(small.GetSourceType(), srcImmediate);
    COperand real;
    real.SetFloatConstant(2.5f, nullptr);
    real.PoolWideConstant(at);
    EXPECT_EQ(real.GetValue(), 4);
    EXPECT_EQ(FormatPoolValue(dtFloat, 4), "2.500000");
    // A float too large for a short widens to a long, which then goes to the pool.
    COperand large;
    large.SetFloatConstant(200000.5f, nullptr);
    // 200000.5 is above 32767, so the type becomes long although a short was asked for, and the
    // fraction is dropped.
    large.ConvertConstant(dtShort, dtShort);
    EXPECT_EQ(large.GetDataType(), dtLong);
    EXPECT_EQ(large.GetValue(), 200000);
    large.PoolWideConstant(at);
    EXPECT_EQ(large.GetValue(), 8);
    EXPECT_EQ(FormatPoolValue(dtLong, 8), "200000");
    COperand variable(srcGlobalWord, 3, dtLong, "");
    variable.PoolWideConstant(at);
    EXPECT_EQ(variable.GetSourceType(), srcGlobalWord);
}

TEST_F(ConstantPoolTest, LimitsRefuseWithOverflow) {
    // 159 strings of 20 bytes fill 3180 bytes: one more would end at 3200, one of 19 bytes at 3199.
    auto text = [](int i, int nLength) {
        // The number in front keeps the strings distinct; equal ones would share an entry and
        // never fill the pool.
        std::string s = std::to_string(i);
        return s + std::string(static_cast<size_t>(nLength) - s.size(), 'x');
    };
    for (int i = 0; i < 159; ++i) {
        ASSERT_EQ(AddStringConstant(text(i, 19), 20, at), 20 * i);
    }
    EXPECT_EQ(AddStringConstant(text(500, 19), 20, at), -1);
    EXPECT_TRUE(HasMessage("Constant pool overflow"));
    EXPECT_EQ(GetConstantPoolCount(), 159);
    // The length argument is an upper bound: 18 characters and their zero take 19 bytes, so 3180 +
    // 19 = 3199 still fits.
    EXPECT_EQ(AddStringConstant(text(501, 18), 20, at), 3180);
    EXPECT_EQ(GetConstantPoolSize(), 3199);

    // The 401st distinct constant is refused although bytes remain.
    ClearConstantPool();
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(AddShortConstant(i, at), 2 * i);
    }
    // 400 shorts take just 800 bytes, so it is the number of entries that refuses this one.
    EXPECT_EQ(AddByteConstant(1, at), -1);
    EXPECT_EQ(AddShortConstant(399, at), 798); // an equal one is still found
    EXPECT_EQ(GetConstantPoolSize(), 800);
}

TEST_F(ConstantPoolTest, ClearingZeroesTheBytes) {
    AddLongConstant(0x11223344, at);
    ClearConstantPool();
    EXPECT_EQ(GetConstantPoolSize(), 0);
    EXPECT_EQ(GetConstantPool().bytes[0], 0);
    AddByteConstant(1, at);
    AddLongConstant(2, at);
    // The long was stored as 44 33 22 11, so a clear that reset the size alone would leave 0x33
    // here. The new long starts at 4, which leaves bytes 1 to 3 unwritten.
    EXPECT_EQ(GetConstantPool().bytes[1], 0); // the gap is clean
}

TEST_F(ConstantPoolTest, ValueTexts) {
    AddByteConstant('A', at);         // 0
    AddByteConstant(7, at);           // 1
    AddShortConstant(-300, at);       // 2
    AddStringConstant("a\tb", 4, at); // 4
    EXPECT_EQ(FormatPoolValue(dtByte, 0), "65 ('A')");
    // A byte without a printable character shows a dot in the quotes.
    EXPECT_EQ(FormatPoolValue(dtByte, 1), "7 ('.')");
    EXPECT_EQ(FormatPoolValue(dtShort, 2), "-300");
    EXPECT_EQ(FormatPoolValue(dtString, 4), "a\\tb");
    EXPECT_EQ(FormatPoolValue(dtNone, 0), "Bad Type");
}

TEST_F(ConstantPoolTest, ListingLinesAfterTheCode) {
    CCodeSegment segment;
    TheCompilation().pCurrentScope = &segment;
    TheCompilation().nCompilePass = passEmitCode;
    // The listing adds nothing to a segment without instructions, so one label has to be there
    // first.
    NewLabel("code");
    AddLongConstant(1, at);
    AddStringConstant(std::string(19, 'q'), 20, at);
    ListConstantPool(segment);
    std::vector<std::string> lines;
    // Starts at the second instruction to step over that label.
    for (CInstruction* p = segment.code.instructions.GetFirst()->GetNext(); p; p = p->GetNext()) {
        auto* pComment = dynamic_cast<CCommentInstruction*>(p);
        ASSERT_NE(pComment, nullptr);
        EXPECT_TRUE(pComment->MustKeep());
        lines.push_back(pComment->GetText());
    }
    // The string runs from 4 to 23, so the line that holds an address alone gives the end, 0x18 or
    // 24.
    const std::vector<std::string> expected = {
        "",
        " Constants Pool:",
        "",
        "0000: " + Pad("01000000") + "  long    \"1\"",
        "0004: " + Pad("71717171 71717171 71717171 71717171 71717100") + "  string  \"" +
            std::string(19, 'q') + "\"",
        "0018:",
        "",
        "Constants Summary    Items: 2, Size: 24 bytes",
        "",
    };
    EXPECT_EQ(lines, expected);
    TheCompilation().pCurrentScope = nullptr;

    // Nothing without code or without entries.
    CCodeSegment empty;
    // The pool still holds its two entries here, so it is the lack of code that keeps this list
    // empty.
    ListConstantPool(empty);
    EXPECT_EQ(empty.code.instructions.GetCount(), 0);
}

} // namespace
