// Type definitions: typedef aliases, enums, structs and unions.
#include "tests/compiler/frontend/parser_test_support.h"

#include "compiler/frontend/compiler_tables.h"
#include "compiler/ir/operand.h"

#include <cstdint>
#include <cstdio>

using ParserTypesTest = ParserFixture;

namespace {

// Stands in for the variable allocator: a struct member advances its struct by its size.
void PlaceStructMember(CVariableSymbol* pSymbol) {
    // The cast gives null for a symbol whose owner is not a struct, such as a global, and the hook
    // then leaves it alone.
    auto* pStruct = dynamic_cast<CStructTypedefSymbol*>(pSymbol->pOwner);
    // The size grows by the member's own size with no padding, and the alignment is handed back
    // unchanged, so the sizes a test expects are plain sums.
    if (pStruct)
        pStruct->SetStructSize(pStruct->GetStructSize() + OperandDataSize(pSymbol->GetStorageDataType()),
                               pStruct->GetStructAlignment());
}

// A missing name gives -9999, which no test expects, so it shows as a wrong value in the failure
// output instead of a crash on a null symbol.
int32_t ConstantOf(const char* pszName) {
    CSymbol* pSymbol = FindSymbolByName(TheCompilation().pGlobalSymbolTable, pszName);
    return pSymbol ? pSymbol->GetConstantValue() : -9999;
}

} // namespace

// A value left out is the previous one plus 1, starting at 0: A is 0, B is set to 5 and C becomes
// 6. The largest value fits a byte, hence dtByte.
TEST_F(ParserTypesTest, TypedefEnumValues) {
    ASSERT_TRUE(Parse("typedef enum { A, B = 5, C } tE;\ntE e;\ntask main() { e = C; }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    EXPECT_EQ(ConstantOf("A"), 0);
    EXPECT_EQ(ConstantOf("B"), 5);
    EXPECT_EQ(ConstantOf("C"), 6);
    CSymbol* pEnum = FindSymbolByName(TheCompilation().pGlobalSymbolTable, "tE");
    ASSERT_NE(pEnum, nullptr);
    EXPECT_TRUE(pEnum->IsEnumTypedef());
    EXPECT_EQ(pEnum->GetDataType(), dtByte);
    // The variable points at the very symbol found by name, not at an equal one.
    EXPECT_EQ(Variable("e")->pTypedef, pEnum);
}

// The implicit value after the largest one wraps round, as constant arithmetic does.
TEST_F(ParserTypesTest, ImplicitEnumValuePastTheLargestWraps) {
    // B is 2147483647 + 1, which wraps to INT32_MIN, and C counts on from there. The wrap has to
    // pass without a message.
    ASSERT_TRUE(Parse("typedef enum { A = 2147483647, B, C } tE;\ntE e;\ntask main() { e = C; }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    EXPECT_EQ(ConstantOf("B"), INT32_MIN);
    EXPECT_EQ(ConstantOf("C"), INT32_MIN + 1);
}

// The largest value picks the type: 255 still fits a byte, 256 needs a short. The word 'short'
// after enum forces the short even though A is 0, while any other name there is a tag and changes
// nothing.
TEST_F(ParserTypesTest, EnumDataType) {
    struct Row {
        const char* pszEnum;
        int nDataType;
    };
    const Row rows[] = {
        {"typedef enum { A = 255 } tE;", dtByte},
        {"typedef enum { A = 256 } tE;", dtShort},
        {"typedef enum short { A } tE;", dtShort},
        {"typedef enum tag { A } tE;", dtByte},
    };
    for (const Row& row : rows) {
        // Every row defines tE and A again in the global table, so without a fresh state the
        // second row would meet the names of the first.
        Restart();
        ASSERT_TRUE(Parse(std::string(row.pszEnum) + "\ntask main() { }\n"));
        CSymbol* pEnum = FindSymbolByName(TheCompilation().pGlobalSymbolTable, "tE");
        ASSERT_NE(pEnum, nullptr) << row.pszEnum << DescribeMessages();
        EXPECT_EQ(pEnum->GetDataType(), row.nDataType) << row.pszEnum;
        EXPECT_TRUE(Messages().empty()) << row.pszEnum << DescribeMessages();
    }
}

// Without typedef each name needs its own '=' and value; there is no counting on from the previous
// one.
TEST_F(ParserTypesTest, PlainEnumNeedsValues) {
    ASSERT_TRUE(Parse("enum { X = 3, Y = 7 };\ntask main() { }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    EXPECT_EQ(ConstantOf("Y"), 7);

    Restart();
    ASSERT_TRUE(Parse("enum { A };\ntask main() { }\n"));
    // Either wording for the missing '=' is accepted; the message that the value itself is missing
    // is required in both cases.
    EXPECT_TRUE(HasMessage("Expected->'='. Found '}'") || HasMessage("Missing '=' before '}'"))
        << DescribeMessages();
    EXPECT_EQ(Message("Constant Expression Expected").nSeverity, 5) << DescribeMessages();
}

// The three ways an enumerator is refused: repeated within its own enum, already taken by a global
// variable, and given a string as its value. Only the presence of the message is checked, so
// others may come with it.
TEST_F(ParserTypesTest, EnumMessages) {
    struct Row {
        const char* pszProgram;
        const char* pszMessage;
    };
    const Row rows[] = {
        {"typedef enum { A, A } tE;", "Duplicate enum definition for 'A'"},
        {"int A;\ntypedef enum { A } tE;", "Typedef enum 'A' is already defined."},
        {"typedef enum { A = \"x\" } tE;", "Enum value for 'A' must be integer/boolean"},
    };
    for (const Row& row : rows) {
        Restart();
        ASSERT_TRUE(Parse(std::string(row.pszProgram) + "\ntask main() { }\n"));
        EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszProgram << DescribeMessages();
    }
}

TEST_F(ParserTypesTest, AnonymousStructsGetProvisionalNames) {
    ASSERT_TRUE(Parse("typedef struct { int a; } T1;\ntypedef struct { int b; } T2;\ntask main() { }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    // Two structs without a tag have drawn two provisional names.
    EXPECT_EQ(TheCompilation().nStructNameCounter, 2);
    // Renamed after the closing brace.
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "structName0001"), nullptr);
    ASSERT_NE(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "T1"), nullptr);
    EXPECT_TRUE(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "T2")->IsStruct());
    // Each compile numbers its provisional names from the start.
    Restart();
    ASSERT_TRUE(Parse("typedef struct { int c; } T3;\ntask main() { }\n"));
    // 1 and not 3: the counter started again with the new compile.
    EXPECT_EQ(TheCompilation().nStructNameCounter, 1);
}

TEST_F(ParserTypesTest, StructMembersAndUnions) {
    // Has to be set before Parse, since the members are placed while the struct is being read.
    SetFinishAllocationHook(&PlaceStructMember);
    ASSERT_TRUE(
        Parse("typedef struct\n{\n  byte a;\n  union\n  {\n    long l;\n    byte b;\n  };\n  int c;\n} TS;\n"
              "task main() { }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    auto* pStruct =
        dynamic_cast<CStructTypedefSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "TS"));
    ASSERT_NE(pStruct, nullptr);
    // a, l, b and c: the members of the unnamed union count as members of TS itself, and the union
    // adds no entry of its own.
    EXPECT_EQ(pStruct->GetMemberCount(), 4);
    // The hook adds every member it is given, which for 1, 4, 1 and 2 would make 8. The expected 7
    // therefore depends on the parser keeping the union to the 4 bytes of its long.
    EXPECT_EQ(pStruct->GetStructSize(), 1 + 4 + 2) << "the union advances by its larger member only";
    EXPECT_NE(FindStructMember(pStruct, "l"), nullptr);
    // The owner is TS and not some inner struct, so a lookup through TS and the member's own link
    // agree.
    EXPECT_EQ(FindStructMember(pStruct, "l")->pOwner, pStruct);
}

TEST_F(ParserTypesTest, StructMessages) {
    struct Row {
        const char* pszProgram;
        const char* pszMessage;
    };
    std::string strNine = "typedef struct {";
    // With the outer struct already in the text, eight more make nine levels. The braces are never
    // closed, which does no harm because only the one message is looked for.
    for (int i = 0; i < 8; ++i)
        strNine += " struct {";
    strNine += " int a; ";
    // The first row keeps a bare pointer into this string, so it must stay alive and unchanged
    // until the loop is done.
    const std::string strNineText = strNine;
    const Row rows[] = {
        {strNineText.c_str(), "Too many nested 'struct/union'"},
        {"typedef struct { static int a; } TS;",
         "Qualifier 'static' is not valid for structure elements. Ignored."},
        {"int v;\ntypedef struct { v a; } TS;", "Variable 'v' is not valid structure element type"},
    };
    for (const Row& row : rows) {
        Restart();
        ASSERT_TRUE(Parse(std::string(row.pszProgram) + "\ntask main() { }\n"));
        EXPECT_TRUE(HasMessage(row.pszMessage)) << row.pszProgram << DescribeMessages();
    }
}

// The name after the closing brace is the type; the tag before the brace is read and dropped
// without a message.
TEST_F(ParserTypesTest, StructTagIsPassedOver) {
    ASSERT_TRUE(Parse("typedef struct tag { int a; } TS;\nTS s;\ntask main() { s.a = 1; }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    EXPECT_TRUE(Variable("s")->IsStructVariable());
}

TEST_F(ParserTypesTest, TypedefAliases) {
    ASSERT_TRUE(
        Parse("typedef int TInt;\ntypedef int TInt;\ntypedef long TPair[2];\nTPair p;\ntask main() { }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    CSymbol* pAlias = FindSymbolByName(TheCompilation().pGlobalSymbolTable, "TInt");
    ASSERT_NE(pAlias, nullptr);
    EXPECT_TRUE(pAlias->IsTypedefAlias());
    // Passing the symbol found makes the search go on behind it, so null means there is no second
    // TInt.
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "TInt", pAlias), nullptr)
        << "the second typedef reuses the first";
    // The array bound belongs to the alias: p is written without brackets and still has two
    // elements.
    EXPECT_TRUE(Variable("p")->IsArray());
    EXPECT_EQ(Variable("p")->GetElementCount(), 2);
    // Declaring p is the only use of TPair in the program.
    EXPECT_TRUE(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "TPair")->bRead);
}

// A struct declared without members is completed by a later definition of the same name.
TEST_F(ParserTypesTest, LaterDefinitionCompletesAnEmptyStruct) {
    ASSERT_TRUE(Parse("typedef struct { } TS;\ntypedef struct { int a; long b; } TS;\nTS s;\n"
                      "task main() { s.b = 1; }\n"));
    auto* pStruct =
        dynamic_cast<CStructTypedefSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "TS"));
    ASSERT_NE(pStruct, nullptr) << DescribeMessages();
    // The search goes on behind the struct found, so null shows that the second definition filled
    // the first symbol instead of adding another.
    EXPECT_EQ(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "TS", pStruct), nullptr)
        << "one struct of the name";
    EXPECT_EQ(pStruct->GetMemberCount(), 2);
    // The new member has to point at the completed symbol, otherwise s.b would lead to a struct
    // that the name TS does not reach.
    EXPECT_EQ(FindStructMember(pStruct, "b")->pOwner, pStruct);
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}
