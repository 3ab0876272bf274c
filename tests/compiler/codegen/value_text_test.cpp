// The texts of values as the debugger and the generated C text show them, for the symbols of a
// compiled program: bytes with their characters, numbers in decimal and hexadecimal, enum values
// by member names, flag combinations, complements and the one past the last member.
#include "tests/compiler/codegen/code_operations_fixture.h"
#include "compiler/codegen/value_text.h"
#include "core/platform_model.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One small program is compiled for each test, and its symbols are then handed to the text
// generators with values chosen by the test. The values the program itself assigns play no part in
// the expected texts.
class ValueTextTest : public CodeOperationsFixture {
  protected:
    void SetUp() override {
        CodeOperationsFixture::SetUp();
        theSettings.PlatformType = PLATFORM_NXT;
        ASSERT_TRUE(CompileText("typedef enum { A = 1, B = 2, C = 4 } TFlags;\n"
                                "typedef enum { P = 0, Q = 1, R = 2, S = 3 } TCount;\n"
                                "typedef enum { X = 1, Y = 3 } TOverlap;\n"
                                "typedef enum { Big = 300 } TBig;\n"
                                "byte vb;\nunsigned byte vub;\nshort vs;\nlong vl;\nfloat vf;\nTFlags ve;\n"
                                "task main()\n{\n  vb = 1; vub = 1; vs = 1; vl = 1; vf = 1; ve = A;\n"
                                "  vs = vb + vub + vl + vf + ve;\n}\n"))
            << DescribeMessages();
    }
    void TearDown() override {
        // The display mode is global and the number test ends with it on hexadecimal, so it is put
        // back before the next test.
        SetHexadecimalDisplay(false);
        CodeOperationsFixture::TearDown();
    }
    // The name must be one of the enum typedefs above; the cast does not produce a usable symbol
    // for a plain variable.
    static const CEnumTypedefSymbol& Enum(const char* pszName) {
        return *dynamic_cast<CEnumTypedefSymbol*>(Variable(pszName));
    }
    // Meant for the plain numeric variables: the generator returns true only when enum members
    // name the value, so a false result is expected here.
    static std::string Text(const char* pszVariable, int32_t nValue) {
        std::string strText;
        EXPECT_FALSE(GenerateValueText(*Variable(pszVariable), nValue, vtkAutomatic, strText, false));
        return strText;
    }
};

// The same bits are read by the variable's type: 200 in a signed byte is 200 - 256 = -56, but both
// byte types show 0xC8. Likewise -2 in a short is 0xFFFE. Characters that cannot be printed appear
// as a dot, and zero as NULL in both modes.
TEST_F(ValueTextTest, NumbersInDecimalAndHexadecimal) {
    int32_t nFloatBits;
    const float fValue = 2.5f;
    // A float is passed as its 32-bit pattern, not converted to an integer: 2.5 becomes
    // 0x40200000, the text expected in hexadecimal.
    std::memcpy(&nFloatBits, &fValue, sizeof nFloatBits);
    struct Row {
        const char* pszVariable;
        int32_t nValue;
        const char* pszDecimal;
        const char* pszHexadecimal;
    };
    const Row rows[] = {
        {"vb", 65, "65 ('A')", "0x41 ('A')"},    {"vb", 0, "0 (NULL)", "0 (NULL)"},
        {"vb", 7, "7 ('.')", "0x07 ('.')"},      {"vb", 200, "-56 ('.')", "0xC8 ('.')"},
        {"vub", 200, "200 ('.')", "0xC8 ('.')"}, {"vs", -2, "-2", "0xFFFE"},
        {"vl", 70000, "70000", "0x11170"},       {"vf", nFloatBits, "2.5", "0x40200000"},
    };
    for (const Row& row : rows) {
        SetHexadecimalDisplay(false);
        EXPECT_EQ(Text(row.pszVariable, row.nValue), row.pszDecimal) << row.pszVariable << " " << row.nValue;
        SetHexadecimalDisplay(true);
        EXPECT_EQ(Text(row.pszVariable, row.nValue), row.pszHexadecimal)
            << row.pszVariable << " " << row.nValue;
    }
}

// Combinations list the higher member first, and they win over the one past the last member: 5 in
// TFlags is "C | A", not C + 1. The kind sets the width of a complement: 0xFE in a byte inverts to
// 1, hence "~A". In TOverlap, 7 has the bit 4 that no member supplies, so the number itself is
// shown.
TEST_F(ValueTextTest, EnumValuesByMemberNames) {
    struct Row {
        const char* pszEnum;
        int32_t nValue;
        int nKind;
        bool bNamed;
        const char* pszText;
    };
    const Row rows[] = {
        {"TFlags", 2, vtkAutomatic, true, "B"},         {"TFlags", 3, vtkAutomatic, true, "B | A"},
        {"TFlags", 5, vtkAutomatic, true, "C | A"},     {"TFlags", 7, vtkAutomatic, true, "C | B | A"},
        {"TFlags", 8, vtkAutomatic, false, "0x0008"},   {"TFlags", 0xFE, vtkByte, true, "~A"},
        {"TFlags", 0xFFFD, vtkWord, true, "~B"},        {"TFlags", 0x10, vtkByte, false, "0x10"},
        {"TCount", 4, vtkAutomatic, true, "(S + 1)"},   {"TCount", 0, vtkAutomatic, true, "P"},
        {"TOverlap", 7, vtkAutomatic, false, "0x0007"}, {"TBig", 5, vtkByte, false, "0x0005"},
    };
    for (const Row& row : rows) {
        std::string strText;
        EXPECT_EQ(GenerateEnumValueText(Enum(row.pszEnum), row.nValue, row.nKind, strText, false), row.bNamed)
            << row.pszEnum << " " << row.nValue;
        EXPECT_EQ(strText, row.pszText) << row.pszEnum << " " << row.nValue;
    }
    // A variable of the enum type is shown by its members.
    std::string strText;
    // Unlike the numeric variables, this one returns true: 6 is made up of C = 4 and B = 2.
    EXPECT_TRUE(GenerateValueText(*Variable("ve"), 6, vtkAutomatic, strText, false));
    EXPECT_EQ(strText, "C | B");
}

// Written into C text, a value no member names is worth a warning; 0 is not.
TEST_F(ValueTextTest, UnnamedEnumValueInCText) {
    // Counted first, so that messages left by the compile do not disturb the comparison.
    const size_t nBefore = MessageLines().size();
    std::string strText;
    EXPECT_FALSE(GenerateEnumValueText(Enum("TOverlap"), 0, vtkAutomatic, strText, true));
    EXPECT_EQ(MessageLines().size(), nBefore);
    EXPECT_FALSE(GenerateEnumValueText(Enum("TOverlap"), 9, vtkAutomatic, strText, true));
    ASSERT_EQ(MessageLines().size(), nBefore + 1);
    // Kept in a variable because MessageLines returns a new vector on each call, and both
    // iterators of the search must come from the same one.
    const std::vector<std::string> lines = MessageLines();
    EXPECT_NE(
        std::find(
            lines.begin(), lines.end(),
            "main.c:3: Warning: Numeric value '9(0x9)' not found in 'enum' type 'TOverlap' during C-Code "
            "creation"),
        lines.end())
        << DescribeMessages();
}

} // namespace
