/*
 * Fixes the visible behaviour of COperand and of the free functions that classify data types and
 * source types. The operand tests build their own operands, change them through one call or a
 * chain of calls, and read the fields back through getters. Several chains go on with the same
 * object, so a later expectation rests on the state that earlier calls left behind. Source types
 * appear both as named constants and as bare numbers, which pins the numeric codes along with the
 * behaviour.
 */
#include "compiler/ir/operand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OperandTest, DataTypeNamesAndSizes) {
    struct Row {
        int nType;
        const char* pszName;
        // A word is two bytes and a part of one counts as whole: a byte still takes 1 word, a
        // 20-byte string takes 10. dtNone and -3 both fall back to "bad", 2 bytes and 1 word.
        int nSize, nWords;
    } rows[] = {{dtByte, "byte", 1, 1},   {dtShort, "short", 2, 1},     {dtLong, "long", 4, 2},
                {dtFloat, "float", 4, 2}, {dtString, "string", 20, 10}, {dtNone, "bad", 2, 1},
                {-3, "bad", 2, 1}};
    for (const Row& row : rows) {
        EXPECT_STREQ(GetDataTypeName(row.nType), row.pszName) << row.nType;
        EXPECT_EQ(OperandDataSize(row.nType), row.nSize) << row.nType;
        EXPECT_EQ(TemporaryWordCount(row.nType), row.nWords) << row.nType;
    }
}

TEST(OperandTest, NarrowestIntegerConstant) {
    struct Row {
        int32_t nValue;
        // The requested type is a lower bound: a value that does not fit moves up to a wider type,
        // and one that fits is not narrowed. As a byte, 200 fits only unsigned and clears the
        // signed flag, while -129 and 256 move to short.
        int nRequested;
        int nType;
        bool bSigned;
    } rows[] = {
        {200, dtByte, dtByte, false},     {-129, dtByte, dtShort, true}, {127, dtByte, dtByte, true},
        {-128, dtByte, dtByte, true},     {256, dtByte, dtShort, true},  {70000, dtShort, dtLong, true},
        {-32768, dtShort, dtShort, true}, {5, dtLong, dtLong, true},     {5, dtFloat, dtFloat, true},
    };
    for (const Row& row : rows) {
        COperand op;
        op.SetIntegerConstant(row.nValue, row.nRequested, nullptr);
        EXPECT_EQ(op.GetDataType(), row.nType) << row.nValue;
        EXPECT_EQ(op.GetSignedFlag(), row.bSigned) << row.nValue;
        EXPECT_EQ(op.GetSourceType(), srcImmediate);
        EXPECT_EQ(op.GetStorageClass(), scNamed);
        EXPECT_EQ(op.GetValue(), row.nValue);
    }
}

TEST(OperandTest, ConstantConversion) {
    COperand op;
    op.SetFloatConstant(-2.7f, "x");
    // Conversion cuts toward zero, so -2.7 gives -2 where rounding would give -3. It also leaves
    // the comment empty, although "x" was passed above.
    op.ConvertConstant(dtShort, dtShort);
    EXPECT_EQ(op.GetDataType(), dtShort);
    EXPECT_EQ(op.GetValue(), -2);
    EXPECT_TRUE(op.IsCommentEmpty());
    // The way back starts from the stored integer, so the lost fraction does not return.
    op.ConvertConstant(dtShort, dtFloat);
    EXPECT_EQ(op.GetDataType(), dtFloat);
    EXPECT_FLOAT_EQ(op.GetFloatValue(), -2.0f);
    op.SetFloatConstant(1e20f, nullptr);
    op.ConvertConstant(dtByte, dtLong);
    EXPECT_EQ(op.GetValue(), INT32_MAX); // out of range: stops at the limit
    // A string is no target for a numeric constant: the operand keeps the long type it already
    // had.
    op.ConvertConstant(dtByte, dtString);
    EXPECT_EQ(op.GetDataType(), dtLong);
    COperand text(srcImmediate, 3, dtString, nullptr, true);
    // The result is 0.0 and not 3.0: the numeric value of a string operand plays no part in the
    // conversion.
    text.ConvertConstant(dtShort, dtFloat);
    EXPECT_FLOAT_EQ(text.GetFloatValue(), 0.0f);
}

TEST(OperandTest, RetypingTheSameMemory) {
    COperand op(srcGlobalWord, 5, dtShort, nullptr, true);
    // Going from words to bytes rescales the address: word 5 starts at byte 5 * 2 = 10.
    op.Retype(dtByte, false);
    EXPECT_EQ(op.GetSourceType(), srcUnsignedByte);
    EXPECT_EQ(op.GetValue(), 10);
    EXPECT_EQ(op.GetDataType(), dtByte);
    EXPECT_FALSE(op.IsSigned());
    // The address is halved again, 10 / 2 = 5, and the signed flag ends up true even though false
    // is passed.
    op.Retype(dtShort, false);
    EXPECT_EQ(op.GetSourceType(), srcGlobalWord);
    EXPECT_EQ(op.GetValue(), 5);
    EXPECT_EQ(op.GetDataType(), dtShort);
    EXPECT_TRUE(op.GetSignedFlag());
    // The operand is a word already, so its address must not be scaled a second time.
    op.Retype(dtShort, true);
    EXPECT_EQ(op.GetValue(), 5);
    COperand array(srcSignedByteArray, 0x0304, dtByte, nullptr, true);
    array.Retype(dtByte, false);
    EXPECT_EQ(array.GetSourceType(), srcUnsignedByteArray);
    COperand timer(1, 2, dtShort, nullptr, true);
    // Source type 1 cannot be retyped, so the data type stays short.
    timer.Retype(dtLong, true);
    EXPECT_EQ(timer.GetDataType(), dtShort);
}

TEST(OperandTest, HoldingWordOfATemporary) {
    struct Row {
        int nSource;
        int32_t nValue;
        int nDataType;
        // Packed values keep the wanted word in the low byte: 0x0507 gives word 7 and 0x0203 gives
        // word 3. Byte 9 lies in word 9 / 2 = 4. A long narrows to short, while a byte stays a
        // byte.
        int nExpectedSource, nExpectedValue, nExpectedType;
    } rows[] = {
        {srcSignedByte, 9, dtByte, 43, 4, dtByte},           {srcWordArray, 0x0507, dtShort, 43, 7, dtShort},
        {srcIndirectOffset, 0x0203, dtLong, 43, 3, dtShort}, {7, 12, dtLong, 43, 12, dtShort},
        {srcSecondAreaWord, 4, dtShort, 49, 4, dtShort},     {srcImmediate, 4, dtLong, 43, 4, dtShort},
    };
    for (const Row& row : rows) {
        COperand op(row.nSource, row.nValue, row.nDataType, "c", true);
        // The class has to be set before the call, because ToHoldingWord() changes temporaries
        // only; the operand after the loop lacks it and keeps its source type.
        op.SetStorageClass(scTemporary);
        op.ToHoldingWord();
        EXPECT_EQ(op.GetSourceType(), row.nExpectedSource) << row.nSource;
        EXPECT_EQ(op.GetValue(), row.nExpectedValue) << row.nSource;
        EXPECT_EQ(op.GetDataType(), row.nExpectedType) << row.nSource;
    }
    COperand named(srcSignedByte, 9, dtByte, nullptr, true);
    named.ToHoldingWord();
    EXPECT_EQ(named.GetSourceType(), srcSignedByte);
}

TEST(OperandTest, CommentsAreEscapedAndReplaced) {
    COperand op;
    // Tab, carriage return and line feed are each stored as a backslash and a letter, so the
    // comment stays on one line.
    op.SetComment("a\tb\r\nc");
    EXPECT_EQ(op.GetComment(), "a\\tb\\r\\nc");
    op.SetComment("second");
    EXPECT_EQ(op.GetComment(), "second");
    op.SetComment(nullptr);
    EXPECT_TRUE(op.IsCommentEmpty());
    EXPECT_EQ(op.GetComment(), "");
}

TEST(OperandTest, SamenessAndOverlap) {
    COperand abc(srcImmediate, -1, dtString, nullptr, true);
    abc.SetStringText("abc");
    COperand abc2(abc);
    COperand abd(srcImmediate, -1, dtString, nullptr, true);
    abd.SetStringText("abd");
    EXPECT_TRUE(abc.IsSameAs(abc2));
    EXPECT_FALSE(abc.IsSameAs(abd));
    COperand empty(srcImmediate, -1, dtString, nullptr, true);
    COperand emptyText(srcImmediate, -1, dtString, nullptr, true);
    emptyText.SetStringText("");
    // A string operand that was never given a text equals one whose text is empty.
    EXPECT_TRUE(empty.IsSameAs(emptyText));
    EXPECT_FALSE(COperand(srcGlobalWord, 3, dtShort, nullptr, true)
                     .IsSameAs(COperand(srcGlobalWord, 3, dtLong, nullptr, true)));
    // An indexed operand overlaps the word of its index variable and of its base.
    const COperand indexed(srcWordArray, (10 << 8) | 4, dtShort, nullptr, true);
    // The low byte, 4, is the index variable's word, and the high byte, 10, is the base.
    EXPECT_TRUE(indexed.Overlaps(COperand(srcGlobalWord, 4, dtShort, nullptr, true)));
    EXPECT_TRUE(indexed.Overlaps(COperand(srcGlobalWord, 10, dtShort, nullptr, true)));
    EXPECT_FALSE(indexed.Overlaps(COperand(srcGlobalWord, 5, dtShort, nullptr, true)));
    // Word 3 covers bytes 6 and 7, so the byte operand at 6 lies inside it.
    EXPECT_TRUE(COperand(srcGlobalWord, 3, dtShort, nullptr, true)
                    .Overlaps(COperand(srcSignedByte, 6, dtByte, nullptr, true)));
    // Even two identical pool operands do not overlap, so Overlaps() cannot stand in for
    // IsSameAs().
    EXPECT_FALSE(COperand(srcConstantPool, 3, dtLong, nullptr, true)
                     .Overlaps(COperand(srcConstantPool, 3, dtLong, nullptr, true)));
}

TEST(OperandTest, ClearKeepsTheDataTypeAndMakesItSigned) {
    COperand op(srcUnsignedByte, 7, dtByte, "x", false);
    op.Clear();
    EXPECT_EQ(op.GetDataType(), dtByte);
    EXPECT_TRUE(op.GetSignedFlag());
    EXPECT_TRUE(op.IsUndefined());
    EXPECT_EQ(op.GetSourceType(), srcCleared);
    EXPECT_EQ(op.GetValue(), -1);
    EXPECT_EQ(op.GetStorageClass(), scCleared);
    EXPECT_TRUE(op.IsCommentEmpty());
    EXPECT_TRUE(COperand().IsUndefined());
    // A new operand is undefined as well, but has no data type, whereas a cleared one keeps its
    // own.
    EXPECT_EQ(COperand().GetDataType(), dtNone);
}

// A copy, made or assigned, carries every field, shares the comment and has its own text; an
// operand of the string type always has a text, an empty one when its source had none.
TEST(OperandTest, CopiesCarryEveryField) {
    int nBlock = 0;
    // The fifth source stays default constructed, so copying an undefined operand is covered too.
    std::vector<COperand> sources(5);
    sources[0].SetOperand(&nBlock, false, srcGlobalWord, 12, dtLong, scTemporary, 3, 2, "t\tmp");
    sources[1] = COperand(srcImmediate, -1, dtString, "s", true);
    sources[1].SetStringText("abc");
    sources[2].SetOperand(nullptr, true, srcImmediate, 0, dtString, scNamed, -1, -1, nullptr);
    sources[3] = COperand(srcUnsignedByte, 7, dtByte, nullptr, false);
    // Each of the 5 sources is assigned over each of these 6 earlier states, so a field or text
    // left over from the old target shows up.
    std::vector<COperand> targets = sources;
    targets.emplace_back(srcConstantPool, 4, dtFloat, "f", true);
    const auto expectSame = [](const COperand& copy, const COperand& source, const char* pszHow, size_t i) {
        // The checks sit in a lambda, so a failure needs this trace to tell which source and which
        // kind of copy it came from.
        SCOPED_TRACE(std::string(pszHow) + " of source " + std::to_string(i));
        EXPECT_EQ(copy.GetSourceType(), source.GetSourceType());
        EXPECT_EQ(copy.GetValue(), source.GetValue());
        EXPECT_EQ(copy.GetDataType(), source.GetDataType());
        EXPECT_EQ(copy.GetSignedFlag(), source.GetSignedFlag());
        EXPECT_EQ(copy.GetStorageClass(), source.GetStorageClass());
        EXPECT_EQ(copy.GetOwner(), source.GetOwner());
        EXPECT_EQ(copy.GetFirstWord(), source.GetFirstWord());
        EXPECT_EQ(copy.GetWordCount(), source.GetWordCount());
        EXPECT_EQ(copy.GetComment(), source.GetComment());
        EXPECT_EQ(copy.HasStringText(), source.HasStringText() || source.GetDataType() == dtString);
        if (source.HasStringText()) {
            EXPECT_EQ(copy.GetStringValue(), source.GetStringValue());
        } else if (copy.HasStringText()) {
            EXPECT_EQ(copy.GetStringValue(), "");
        }
    };
    for (size_t i = 0; i < sources.size(); ++i) {
        const COperand made(sources[i]);
        expectSame(made, sources[i], "construction", i);
        for (const COperand& target : targets) {
            COperand assigned(target);
            assigned = sources[i];
            expectSame(assigned, sources[i], "assignment", i);
        }
    }
}

TEST(OperandTest, SourceTypeClasses) {
    for (int n = 0; n <= 70; ++n) {
        const bool bMemory = (n >= 43 && n <= 52) || (n >= 58 && n <= 62);
        EXPECT_EQ(IsMemorySourceType(n), bMemory) << n;
        EXPECT_EQ(IsMemoryOrIndirectIntrinsicSourceType(n), bMemory || n == 6 || n == 7) << n;
        // Up to 62, code 60 is the one source type that is not a word.
        EXPECT_EQ(IsWordSourceType(n), n <= 59 || n == 61 || n == 62) << n;
        const COperand op(n, 300, dtLong, nullptr, true);
        EXPECT_EQ(op.IsConstant(), n == 2 || n == 50) << n;
        // The operand is built with the signed flag true, so a false result here comes from the
        // source type alone.
        EXPECT_EQ(op.IsSigned(), n != 52 && n != 60) << n;
        EXPECT_EQ(op.GetStorageDataType(),
                  (n == 44 || n == 46 || n == 47 || n == 48 || n == 58 || n == 59 || n == 60 || n == 62)
                      ? dtShort
                      : dtLong)
            << n;
    }
    struct Row {
        int nSource;
        int32_t nValue;
        // For 47 the base is the high byte of 0x0304, a word, so 3 * 2 = 6; for 6 the low byte of
        // 0x0203 counts, again 3 * 2 = 6. With 59, 300 is 0x012C, whose high byte 1 gives the same
        // -17 as word 1 of source type 49.
        int nByteAddress;
        bool bByteForm;
    } rows[] = {{43, 5, 10, true},
                {45, 7, 7, true},
                {6, 0x0203, 6, false},
                {47, 0x0304, 6, false},
                {49, 1, -17, true},
                {59, 300, -17, false},
                {1, 3, -18, true},
                {2, 256, -18, false},
                // A byte element's base is a byte address already.
                {46, 0x0304, 3, false},
                {60, 0x0704, 7, false},
                {48, 0x0304, 6, false}};
    for (const Row& row : rows) {
        const COperand op(row.nSource, row.nValue, dtShort, nullptr, true);
        EXPECT_EQ(op.GetByteAddress(), row.nByteAddress) << row.nSource;
        EXPECT_EQ(op.HasByteValueForm(), row.bByteForm) << row.nSource;
    }
}

TEST(OperandTest, PredefinedAndPooledOperands) {
    EXPECT_EQ(g_opTrue.GetComment(), "true");
    EXPECT_FALSE(g_opTrue.GetSignedFlag());
    EXPECT_EQ(g_opMinusOneShort.GetValue(), -1);
    EXPECT_EQ(g_opReturnFloat.GetSourceType(), srcFunctionReturn);
    EXPECT_EQ(g_opReturnFloat.GetComment(), "fcnReturn");
    EXPECT_EQ(g_opZeroShort.GetStorageClass(), scNamed);
    EXPECT_EQ(g_opZeroShort.GetFirstWord(), -1);
    COperand pooled;
    pooled.SetPooledString(-1, "hello");
    EXPECT_EQ(pooled.GetSourceType(), srcConstantPool);
    EXPECT_EQ(pooled.GetStringValue(), "hello");
    EXPECT_EQ(pooled.GetComment(), "\"hello\"");
    // An operand without a text answers with this fixed string instead of an empty one.
    EXPECT_EQ(COperand(srcGlobalWord, 1, dtShort, nullptr, true).GetStringValue(), "Bad String");
    COperand copy;
    copy = pooled;
    EXPECT_EQ(copy.GetStringValue(), "hello");
    // Assigning a number over a string operand has to drop the old text.
    copy = g_opOneShort;
    EXPECT_FALSE(copy.HasStringText());
    EXPECT_EQ(COperand(srcImmediate, 42, dtShort, nullptr, true).GetValueText(), "42");
    COperand half;
    half.SetFloatConstant(0.5f, nullptr);
    // Floats are written with six decimals.
    EXPECT_EQ(half.GetValueText(), "0.500000");
    EXPECT_EQ(OperandNameText(dtShort, 43, 3), "G03"); // the code generator's own names
}

} // namespace
