// Element and member addresses through whole compiles: the operands of the instructions that
// store into array elements (each element type, one and two dimensions, globals, locals, struct
// members, arrays of structs) on RCX and NXT, read back from task main's code.
#include "tests/compiler/codegen/code_operations_fixture.h"
#include "compiler/codegen/element_addresses.h"
#include "compiler/codegen/operand_text.h"
#include "core/platform_model.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const char* const kStruct = "typedef struct { short x; byte b; byte c; long l; } S;\n";
const char* const kVectorStruct = "typedef struct { short x; short v[4]; } V;\n";

class ElementAddressesTest : public CodeOperationsFixture {
  protected:
    // The program: the declarations, then task main with i and j (set to 2 and 1), the locals and
    // the statement. Answers the statement's line.
    int CompileStatement(const std::string& strDeclarations, const std::string& strLocals,
                         const std::string& strStatement, const std::string& strFile) {
        const std::string strHead = strDeclarations + "task main()\n{\n  short i;\n  short j;\n  " +
                                    strLocals + "\n  i = 2;\n  j = 1;\n";
        CompileText(strHead + "  " + strStatement + "\n  i = j;\n}\n", strFile);
        return static_cast<int>(std::count(strHead.begin(), strHead.end(), '\n')) + 1;
    }
    // {i} and {j}: the words of i and j; {t}: the first temporary word of main (behind j); {q}: the
    // word of the local q; {ls}: the byte address of the local ls; "+n" adds n.
    std::vector<std::string> Expand(const std::vector<std::string>& lines) {
        std::map<std::string, int> values;
        auto add = [&](const char* pszKey, const char* pszName, bool bBytes) {
            if (CVariableSymbol* p = Variable(pszName))
                values[pszKey] = bBytes ? p->GetByteAddress() : p->GetWordAddress();
        };
        add("i", "i", false);
        add("j", "j", false);
        add("q", "q", false);
        add("ls", "ls", true);
        values["t"] = values["j"] + 1;
        std::vector<std::string> expanded;
        for (const std::string& line : lines) {
            std::string strOut;
            size_t nAt = 0;
            for (size_t nOpen; (nOpen = line.find('{', nAt)) != std::string::npos;) {
                const size_t nClose = line.find('}', nOpen);
                const std::string strKey = line.substr(nOpen + 1, nClose - nOpen - 1);
                const size_t nPlus = strKey.find('+');
                const int nAdd = nPlus == std::string::npos ? 0 : std::stoi(strKey.substr(nPlus + 1));
                strOut +=
                    line.substr(nAt, nOpen - nAt) + std::to_string(values[strKey.substr(0, nPlus)] + nAdd);
                nAt = nClose + 1;
            }
            expanded.push_back(strOut + line.substr(nAt));
        }
        return expanded;
    }
};

// Where each store lands: the forms of every element type and shape, with and without a run-time
// index, on both controller families (the packed forms are chosen in the emit pass on the NXT).
TEST_F(ElementAddressesTest, StoresIntoElementsAndMembers) {
    struct Row {
        const char* pszName;
        std::string strDeclarations;
        const char* pszLocals;
        const char* pszStatement;
        std::vector<std::string> code;
    };
    const Row rows[] = {
        {"short, constant index", "short a[10];\n", "", "a[3] = 1;", {"43:3:short = #1"}},
        {"short, variable index", "short a[10];\n", "", "a[i] = 2;", {"47:0[{i}]:short = #2"}},
        {"short element read", "short a[2] = {1, 2};\n", "", "j = a[i];", {"43:{j}:short = 47:0[{i}]:short"}},
        {"element into element",
         "short a[2] = {1, 2};\nbyte ba[2] = {3, 4};\n",
         "",
         "a[j] = ba[i];",
         {"47:0[{j}]:short = 46:4[{i}]:byte"}},
        {"long, variable index", "long la[10];\n", "", "la[i] = 3;", {"48:0[{i}]:long = #3"}},
        {"byte, variable index", "byte ba[10];\n", "", "ba[i] = 4;", {"46:0[{i}]:byte = #4"}},
        {"unsigned byte, variable index",
         "unsigned byte ub[10];\n",
         "",
         "ub[i] = 4;",
         {"60:0[{i}]:byte = #4"}},
        {"byte after a short, constant index",
         "short g;\nbyte ba[10];\n",
         "",
         "ba[5] = 4;",
         {"45:7:byte = #4"}},
        {"byte behind a short, variable index",
         "short g;\nbyte ba[10];\n",
         "",
         "ba[i] = 4;",
         {"46:2[{i}]:byte = #4"}},
        {"two dimensions, variable row",
         "short m[4][5];\n",
         "",
         "m[i][2] = 5;",
         {"43:{t}:short = 43:{i}:short", "43:{t}:short *= #5", "47:2[{t}]:short = #5"}},
        {"two dimensions, variable column", "short m[4][5];\n", "", "m[1][j] = 6;", {"47:5[{j}]:short = #6"}},
        {"two dimensions of longs, both variable",
         "long lm[3][4];\n",
         "",
         "lm[i][j] = 3;",
         {"43:{t}:short = 43:{i}:short", "43:{t}:short *= #4", "43:{t}:short += 43:{j}:short",
          "48:0[{t}]:long = #3"}},
        {"struct member at offset 0", std::string(kStruct) + "S s;\n", "", "s.x = 8;", {"43:0:short = #8"}},
        {"struct member at an odd offset",
         std::string(kStruct) + "S s;\n",
         "",
         "s.c = 9;",
         {"45:3:byte = #9"}},
        {"struct member long", std::string(kStruct) + "S s;\n", "", "s.l = 8;", {"43:2:long = #8"}},
        {"array of structs, constant index",
         std::string(kStruct) + "S sa[3];\n",
         "",
         "sa[2].b = 1;",
         {"45:18:byte = #1"}},
        {"array of structs, variable index",
         std::string(kStruct) + "S sa[3];\n",
         "",
         "sa[i].l = 8;",
         {"43:{t}:short = 43:{i}:short", "43:{t}:short *= #4", "43:{t}:short = addrOf 47:0[{t}]:short",
          "43:{t}:short += #4", "58:{t}:long = #8"}},
        {"array member, constant index",
         std::string(kVectorStruct) + "V vs;\n",
         "",
         "vs.v[2] = 3;",
         {"43:3:short = #3"}},
        {"array member, variable index",
         std::string(kVectorStruct) + "V vs;\n",
         "",
         "vs.v[i] = 3;",
         // The element through the index's own word, as the packed forms hold it.
         {"43:{t}:short = 43:{i}:short", "43:{t}:short *= #2", "43:{t+1}:short = addrOf 43:1:short",
          "43:{t}:short += 43:{t+1}:short", "58:{t}:short = #3"}},
        {"local array, variable index", "", "short q[3];", "q[i] = 4;", {"47:{q}[{i}]:short = #4"}},
        {"local array, constant index", "", "short q[3];", "q[2] = 5;", {"43:{q+2}:short = #5"}},
        {"local struct member", kStruct, "S ls;", "ls.b = 1;", {"45:{ls+2}:byte = #1"}},
    };
    theSettings.RunTimeArrayBoundsCheck = 0;
    int nFile = 0;
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT}) {
        for (const Row& row : rows) {
            theSettings.PlatformType = nPlatform;
            const int nLine = CompileStatement(row.strDeclarations, row.pszLocals, row.pszStatement,
                                               FormatText("p%d.c", nFile++));
            EXPECT_EQ(Problems(), std::vector<std::string>{}) << row.pszName;
            EXPECT_EQ(Operations("main", nLine), Expand(row.code))
                << row.pszName << " on " << nPlatform << "\n"
                << Dump(Operations("main", nLine));
        }
    }
}

// A float element takes its value from the constant pool on the NXT and through a temporary on
// the RCX, which has no pool.
TEST_F(ElementAddressesTest, FloatElements) {
    theSettings.RunTimeArrayBoundsCheck = 0;
    theSettings.PlatformType = PLATFORM_NXT;
    int nLine = CompileStatement("short g;\nfloat fa[4];\n", "", "fa[i] = 7;", "nxt.c");
    EXPECT_EQ(Operations("main", nLine), Expand({"48:2[{i}]:float = 50:0:float"}));
    theSettings.PlatformType = PLATFORM_RCX;
    nLine = CompileStatement("short g;\nfloat fa[4];\n", "", "fa[i] = 7;", "rcx.c");
    EXPECT_EQ(Operations("main", nLine),
              Expand({"43:{t}:float = #1088421888", "48:2[{i}]:float = 43:{t}:float"}));
}

// A run-time index is checked against its dimension, each index of two; constant ones need no check.
TEST_F(ElementAddressesTest, RunTimeBoundsChecks) {
    theSettings.RunTimeArrayBoundsCheck = 1;
    theSettings.PlatformType = PLATFORM_NXT;
    const int nLine = CompileStatement("short m[4][5];\n", "", "m[i][j] = 5; m[1][2] = 6;", "checks.c");
    const int i = Variable("i")->GetWordAddress();
    const int j = Variable("j")->GetWordAddress();
    EXPECT_EQ(Operations("main", nLine),
              Expand({FormatText("BoundsCheck(G%02d, 4)", i), FormatText("BoundsCheck(G%02d, 5)", j),
                      "43:{t}:short = 43:{i}:short", "43:{t}:short *= #5", "43:{t}:short += 43:{j}:short",
                      "47:0[{t}]:short = #5", "43:7:short = #6"}));
}

// Index mistakes the compiler can see: the constant ones only in the emit pass, so each is reported
// once, and the element is then taken as if the index were 0.
TEST_F(ElementAddressesTest, IndexMessages) {
    struct Row {
        const char* pszDeclarations;
        const char* pszStatement;
        std::string strMessage;
    };
    const Row rows[] = {
        {"short a[10];\n", "a[12] = 1;",
         "Error: Compile time constant array index '12' is outside of array bound '0..9'"},
        {"short a[10];\n", "a[-1] = 1;",
         "Error: Compile time constant array index '-1' is outside of array bound '0..9'"},
        {"short m[4][5];\n", "m[1][5] = 1;",
         "Error: Compile time constant array index '5' is outside of array bound '0..4'"},
        {"short a[10];\n", "a[1][2] = 1;", "Error: Array specifier invalid for variable 'a'"},
    };
    theSettings.PlatformType = PLATFORM_RCX;
    int nFile = 0;
    for (const Row& row : rows) {
        const int nLine =
            CompileStatement(row.pszDeclarations, "", row.pszStatement, FormatText("m%d.c", nFile++));
        EXPECT_EQ(Problems(), (std::vector<std::string>{FormatText("m%d.c:", nFile - 1) +
                                                        FormatText("%d: ", nLine) + row.strMessage}))
            << row.pszStatement;
    }
}

// The firmware's own arrays (motor[] of the system header): a constant index names the element, a
// run-time index the family with the index word.
TEST_F(ElementAddressesTest, IntrinsicArrays) {
    ASSERT_TRUE(helper.UseInstalledSystemIncludes());
    theSettings.PlatformType = PLATFORM_NXT;
    theSettings.RunTimeArrayBoundsCheck = 0;
    const int nLine = CompileStatement("", "", "motor[motorB] = 50; motor[i] = 20;", "motors.c");
    EXPECT_EQ(Problems(), std::vector<std::string>{});
    const int nMotor = Variable("motor")->opValue.GetSourceType();
    EXPECT_EQ(Operations("main", nLine),
              Expand({FormatText("%d:1:short = #50", nMotor), FormatText("6:%d[{i}]:short = #20", nMotor)}));
}

// A bool family of the firmware is written as words, as every firmware value is.
TEST_F(ElementAddressesTest, IntrinsicBoolArray) {
    ASSERT_TRUE(helper.UseInstalledSystemIncludes());
    theSettings.PlatformType = PLATFORM_RCX;
    const int nLine = CompileStatement("", "", "bFloatDuringInactivePWM[motorC] = true;", "float.c");
    EXPECT_EQ(Problems(), std::vector<std::string>{});
    const int nFamily = Variable("bFloatDuringInactivePWM")->opValue.GetSourceType();
    EXPECT_EQ(Operations("main", nLine), (std::vector<std::string>{FormatText("%d:2:short = #1", nFamily)}));
}

// Through a pointer to a struct: the pointer's value, copied into a word, addresses the member.
TEST_F(ElementAddressesTest, MemberThroughPointer) {
    theSettings.PlatformType = PLATFORM_NXT;
    const int nLine =
        CompileStatement(std::string(kStruct) + "S s;\nS* ps;\n", "", "ps->b = 6;", "pointer.c");
    const int nPointer = Variable("ps")->GetWordAddress();
    EXPECT_EQ(Operations("main", nLine),
              Expand({FormatText("43:{t}:short = 43:%d:short", nPointer), "62:2[{t}]:byte = #6"}))
        << Dump(Operations("main", nLine));
}

// The operand forms that carry a constant byte offset themselves, without code.
TEST(AddConstantByteOffset, FormsThatCarryTheOffset) {
    struct Row {
        int nSource;
        int32_t nValue;
        int nDataType;
        int32_t nOffset;
        int nResultSource;
        int32_t nResultValue;
        int nResultType;
        bool bCommentKept;
    };
    const Row rows[] = {
        {43, 5, dtShort, 0, 43, 5, dtShort, true},                      // nothing to add
        {43, 5, dtShort, 4, 43, 7, dtShort, false},                     // whole words
        {43, 5, dtShort, 3, 45, 13, dtByte, false},                     // an odd offset names a byte
        {49, 2, dtShort, 2, 49, 3, dtShort, false},                     // the second area's words
        {45, 7, dtByte, 2, 45, 9, dtByte, false},                       // bytes
        {46, (3 << 8) + 9, dtByte, 2, 46, (5 << 8) + 9, dtByte, false}, // the byte base grows
        {48, (3 << 8) + 9, dtLong, 4, 48, (5 << 8) + 9, dtLong, false}, // the word base grows
        {58, 9, dtShort, 6, 62, (6 << 8) + 9, dtShort, true},           // pointer plus offset
        {62, (6 << 8) + 9, dtShort, 4, 62, (10 << 8) + 9, dtShort, true},
        {61, 9, dtShort, 6, 61, (6 << 8) + 9, dtShort, false}, // I/O-map address
        {5, 1, dtShort, 2, 5, 3, dtShort, false},              // a firmware family
        {63, 0, dtShort, 4, 63, 0, dtShort, true},             // undefined stays
    };
    const int nSavedPass = TheCompilation().nCompilePass;
    TheCompilation().nCompilePass = passEmitCode;
    for (const Row& row : rows) {
        COperand operand(row.nSource, row.nValue, row.nDataType, "x", true);
        AddConstantByteOffset(nullptr, operand, row.nOffset);
        EXPECT_EQ(operand.GetSourceType(), row.nResultSource) << row.nSource << " + " << row.nOffset;
        EXPECT_EQ(operand.GetValue(), row.nResultValue) << row.nSource << " + " << row.nOffset;
        EXPECT_EQ(operand.GetDataType(), row.nResultType) << row.nSource << " + " << row.nOffset;
        EXPECT_EQ(operand.GetComment() == "x", row.bCommentKept) << row.nSource << " + " << row.nOffset;
    }
    TheCompilation().nCompilePass = nSavedPass;
}

// Immediates are computed at compile time.
TEST(OperandArithmetic, ImmediatesFold) {
    COperand x(srcImmediate, 3, dtShort, "", true);
    ScaleIndex(4, x, nullptr);
    EXPECT_EQ(x.GetValue(), 12);
    AddConstantToOperand(5, x, nullptr);
    EXPECT_EQ(x.GetValue(), 17);
    COperand addend(srcImmediate, 2, dtShort, "", true);
    AddOperands(addend, x, nullptr);
    EXPECT_EQ(x.GetValue(), 19);
    ScaleIndex(0, x, nullptr);
    EXPECT_TRUE(x.IsShortImmediate());
    EXPECT_EQ(x.GetValue(), 0);
}

} // namespace
