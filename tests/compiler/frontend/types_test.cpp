/*
 * Tests how the front end judges types: which descriptors fit together, what the rule tables
 * answer, which operand pairs an operator accepts and how wide a variable is stored. The fixture
 * supplies two enums, a struct and several aliases, and most tests run rows of data through one
 * function. Operand checks answer twice, by their return value and by messages in the shared
 * compile state, so the tests compare both. Some results also depend on the current symbol table
 * and on whether the platform has byte variables, and tests change these settings midway.
 */
#include "compiler/frontend/operand_type_checks.h"
#include "compiler/frontend/token.h"
#include "compiler/frontend/type_texts.h"
#include "tests/compiler/frontend/symbols_fixture.h"

namespace {

class TypesTest : public SymbolsFixture {
  protected:
    void SetUp() override {
        SymbolsFixture::SetUp();
        // The enums and the struct come before the aliases, because the alias declarations take
        // these pointers as their types.
        pEnum = new CEnumTypedefSymbol("tColor", CSourcePosition(0, 1), nullptr);
        // The members are attached to the enum by their constructor, so the pointers are not kept.
        // Their values 0 and 1 matter later: the conversion messages look up a member's name by
        // value.
        new CEnumMemberSymbol("red", pEnum, 0, CSourcePosition(0, 1));
        new CEnumMemberSymbol("green", pEnum, 1, CSourcePosition(0, 1));
        pOtherEnum = new CEnumTypedefSymbol("tShape", CSourcePosition(0, 2), nullptr);
        pStruct = new CStructTypedefSymbol("tPoint", CSourcePosition(0, 3), nullptr);
        CDeclarationType alias = MakeDeclarationOfType(g_typeInt);
        alias.nOperandSourceType = srcImmediate;
        pAlias = new CTypedefAliasSymbol("tSpeed", alias, CSourcePosition(0, 4), nullptr);
        // Set after tSpeed is built, so that the two aliases differ in constness alone.
        alias.bConst = true;
        pConstAlias = new CTypedefAliasSymbol("tSensors", alias, CSourcePosition(0, 4), nullptr);
        CDeclarationType ofStruct = MakeDeclarationOfType(CTypeDescriptor(pStruct, btStruct, 1, 0));
        pStructAlias = new CTypedefAliasSymbol("tPointAlias", ofStruct, CSourcePosition(0, 5), nullptr);
        // EnumType() reads pEnum, so this line needs the enum made above.
        CDeclarationType ofEnum = MakeDeclarationOfType(EnumType());
        pEnumAlias = new CTypedefAliasSymbol("tColorAlias", ofEnum, CSourcePosition(0, 5), nullptr);
    }

    // Enums are byte-wide here, while AliasType() has the data type of a short.
    CTypeDescriptor EnumType() const { return CTypeDescriptor(pEnum, btBaseTypedef, dtByte, indNone); }
    CTypeDescriptor AliasType() const { return CTypeDescriptor(pAlias, btTypedef, dtShort, indNone); }

    CEnumTypedefSymbol* pEnum = nullptr;
    CEnumTypedefSymbol* pOtherEnum = nullptr;
    CStructTypedefSymbol* pStruct = nullptr;
    CTypedefAliasSymbol* pAlias = nullptr;
    CTypedefAliasSymbol* pConstAlias = nullptr;
    CTypedefAliasSymbol* pStructAlias = nullptr;
    CTypedefAliasSymbol* pEnumAlias = nullptr;
};

TEST_F(TypesTest, FixedTypeValuesAndDefaultDescriptor) {
    const CTypeDescriptor fresh;
    EXPECT_EQ(fresh.pTypedef, nullptr);
    EXPECT_EQ(fresh.nBaseType, 0);
    EXPECT_EQ(fresh.nDataType, 1);
    EXPECT_EQ(fresh.nIndirection, 0);
    EXPECT_EQ(GetByteSizedIntType().nDataType, dtByte);
    EXPECT_EQ(GetBoolType().nDataType, dtByte);
    // The flag is read when the functions are called, so the same calls now answer dtShort where
    // they gave dtByte. The base types remain btNumeric and btBool.
    TheCompilation().bByteVariables = false; // a platform without byte variables
    EXPECT_EQ(GetByteSizedIntType().nBaseType, btNumeric);
    EXPECT_EQ(GetByteSizedIntType().nDataType, dtShort);
    EXPECT_EQ(GetBoolType().nBaseType, btBool);
    EXPECT_EQ(GetBoolType().nDataType, dtShort);
}

// The order of the operands matters. The first is the receiving side: a plain number takes an enum
// value, but an enum does not take a plain number, another enum or a constant alias.
TEST_F(TypesTest, Compatibility) {
    const CTypeDescriptor otherEnum(pOtherEnum, btBaseTypedef, dtByte, indNone);
    const CTypeDescriptor constAlias(pConstAlias, btTypedef, dtShort, indNone);
    const CTypeDescriptor structType(pStruct, btStruct, dtShort, indNone);
    // Aliases are judged by what they stand for. An alias of the struct fits the struct, and an
    // alias of one enum does not fit another enum. They are also judged more strictly than plain
    // types: a string fits a plain short but not an alias of short.
    struct Row {
        const char* pszCase;
        CTypeDescriptor a, b;
        bool bCompatible;
    } rows[] = {
        {"byte / long", g_typeNumericByte, g_typeLong, true},
        // Plain descriptors are always compatible; the rule tables judge them.
        {"bool byte / bool short", g_typeBoolByte, g_typeBoolShort, true},
        {"bool / bool", g_typeBoolByte, g_typeBoolByte, true},
        {"plain from enum", g_typeInt, EnumType(), true},
        {"enum from plain", EnumType(), g_typeInt, false},
        {"enum / same enum", EnumType(), EnumType(), true},
        {"enum / other enum", EnumType(), otherEnum, false},
        {"plain from constant alias", g_typeInt, constAlias, true},
        {"enum from constant alias", EnumType(), constAlias, false},
        {"alias / its type", AliasType(), g_typeInt, true},
        {"plain / alias", g_typeFloat, AliasType(), true},
        {"string / alias of short", g_typeString, AliasType(), false},
        {"string / short", g_typeString, g_typeInt, true},
        {"struct / same struct", structType, structType, true},
        {"struct / short", structType, g_typeInt, false},
        {"base typedefs", g_typeBaseTypedef, g_typeBaseTypedef, true},
        {"struct / its alias", structType, CTypeDescriptor(pStructAlias, btTypedef, 1, 0), true},
        {"alias of enum / other enum", CTypeDescriptor(pEnumAlias, btTypedef, 0, 0), otherEnum, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TypesCompatible(row.a, row.b), row.bCompatible) << row.pszCase;
}

// A result of 0 means that the table has no rule for the pair. A btBad operand gives btBad in the
// rows that have one. Numeric with bool is refused by the global logical table and accepted by the
// other one. An unresolved btTypedef and a left type of -1 also give 0, so an index below the
// table is answered and not read.
TEST_F(TypesTest, RuleTablesAsData) {
    struct Row {
        int nTable, nLeft, nRight, nResult;
    } rows[] = {
        {ruleArithmetic, btNumeric, btNumeric, btNumeric},
        {ruleArithmetic, btNumeric, btBad, btBad},
        {ruleArithmetic, btString, btSmallConstant, btString},
        {ruleArithmetic, btBaseTypedef, btBaseTypedef, btBaseTypedef},
        {ruleArithmetic, btBool, btBool, btBool},
        {ruleArithmetic, btVoid, btNumeric, 0},
        {ruleAssignment, btBad, btStruct, btBad},
        {ruleAssignment, btStruct, btStruct, btStruct},
        {ruleAssignment, btBool, btNumeric, 0},
        {ruleAssignment, btBaseTypedef, btNumeric, btBaseTypedef},
        {ruleComparison, btString, btString, btBool},
        {ruleComparison, btBool, btNumeric, 0},
        {ruleLogicalGlobal, btNumeric, btBool, 0},
        {ruleLogicalOther, btNumeric, btBool, btBool},
        {ruleLogicalGlobal, btBaseTypedef, btBool, btBool},
        {ruleLogicalOther, btBool, btNumeric, btBool},
        {ruleArithmetic, btTypedef, btNumeric, 0},
        {ruleArithmetic, -1, btNumeric, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GetRuleResult(row.nTable, row.nLeft, row.nRight), row.nResult)
            << row.nTable << " " << row.nLeft << " " << row.nRight;
    // The tables have no rule for an alias, so a type is reduced first. Enums and aliases of
    // numbers count as numeric there, while a struct stays a struct.
    EXPECT_EQ(GetEffectiveType(EnumType()).nBaseType, btNumeric);
    EXPECT_EQ(GetEffectiveType(AliasType()).nBaseType, btNumeric);
    EXPECT_EQ(GetEffectiveType(CTypeDescriptor(pStruct, btStruct, 1, 0)).nBaseType, btStruct);
}

TEST_F(TypesTest, OperationChecks) {
    // Void with a pointer mark can be assigned to its like, whereas plain void cannot, as the two
    // void rows for = show.
    const CTypeDescriptor voidPointer(nullptr, btVoid, 1, indPointer);
    const CTypeDescriptor structType(pStruct, btStruct, dtShort, indNone);
    // bValid and pszMessage are checked separately, so a row fails if an operand pair is refused
    // silently or accepted with a message. The messages name the struct and the enum by their
    // typedef names.
    struct Row {
        int nOperator;
        CTypeDescriptor left, right;
        bool bValid;
        const char* pszMessage; // "" when nothing is reported
    } rows[] = {
        {tokPlus, g_typeString, g_typeInt, true, ""},
        {tokMinus, g_typeString, g_typeInt, false,
         "Warning: Invalid '-' operation for types 'string' and 'short'"},
        {tokAssign, g_typeString, g_typeInt, true, ""},
        {tokPlusAssign, g_typeString, g_typeString, true, ""},
        {tokMinusAssign, g_typeString, g_typeInt, false,
         "Warning: Invalid '-=' operation for types 'string' and 'short'"},
        {tokStar, g_typeFloat, g_typeLong, true, ""},
        {tokPlus, g_typeVoid, g_typeInt, false,
         "Warning: Invalid '+' operation for types 'void' and 'short'"},
        {tokEqual, g_typeInt, g_typeString, false,
         "Warning: Invalid '==' operation for types 'short' and 'string'"},
        {tokLess, g_typeInt, EnumType(), true, ""},
        {tokEqual, EnumType(), g_typeBoolByte, true, ""},
        {tokShiftLeft, g_typeInt, g_typeString, false,
         "Warning: Invalid '<<' operation for types 'short' and 'string'"},
        {tokQuestion, g_typeString, g_typeVoid, true, ""},
        {tokAmpersand, g_typeInt, g_typeBoolByte, true, ""},
        {tokBar, g_typeString, g_typeInt, true, ""},
        {tokBar, structType, g_typeInt, false,
         "Warning: Invalid '|' operation for types 'tPoint' and 'short'"},
        {tokLogicalAnd, g_typeBoolByte, g_typeInt, false,
         "Warning: Invalid '&&' operation for types 'bool' and 'short'"},
        {tokAssign, voidPointer, voidPointer, true, ""},
        {tokAssign, g_typeVoid, g_typeVoid, false,
         "Warning: Invalid '=' operation for types 'void' and 'void'"},
        {tokAssign, structType, structType, true, ""},
        {tokAssign, g_typeInt, AliasType(), true, ""},
        {tokComma, g_typeInt, g_typeInt, false,
         "Warning: Invalid ',' operation for types 'short' and 'short'"},
        // E e; e = 5: the rules make it the invalid-operation Warning, not an Error.
        {tokAssign, EnumType(), g_typeInt, false,
         "Warning: Invalid '=' operation for types 'tColor' and 'short'"},
        {tokAssign, EnumType(), EnumType(), true, ""},
    };
    // Each row reports on a line of its own, so the rows' messages stay apart.
    int nLine = 10;
    for (const Row& row : rows) {
        // The position must be set before the node is made and checked, so that the message
        // carries this row's line.
        tokens.currentToken.SetPosition(0, nLine);
        CSyntaxNode node;
        // The last argument is the right operand's constant value, 5 in each row. No enum member
        // has that value, which shows that the rows accepting an enum do not depend on it.
        EXPECT_EQ(CheckOperandTypes(&node, row.nOperator, row.left, row.right, 5), row.bValid)
            << GetTokenName(row.nOperator) << " " << GetTypeDescriptorText(row.left) << " "
            << GetTypeDescriptorText(row.right);
        std::string strMessages;
        for (const MessageRow& message : Messages())
            if (message.nLine == nLine + 1)
                strMessages +=
                    GetSeverityRow(message.nSeverity).pszName + std::string(": ") + message.strText;
        // Valid rows must leave an empty text, so this also catches a warning that comes with a
        // true result.
        EXPECT_EQ(strMessages, row.pszMessage) << GetTokenName(row.nOperator);
        ++nLine;
    }
}

TEST_F(TypesTest, LogicalRulesFollowTheCurrentTable) {
    CSyntaxNode node;
    // With the macro table current, the other logical rules apply and bool || short passes. The
    // row with && in the test above has the same operand types and fails under the global table.
    // The variable is not used again; creating it makes the switch.
    CCurrentTableSwitch current(TheCompilation().pMacroSymbolTable);
    EXPECT_TRUE(CheckOperandTypes(&node, tokLogicalOr, g_typeBoolByte, g_typeInt, std::nullopt));
    EXPECT_EQ(MessageText(), "");
}

// The return value stays true throughout, even when an Error is reported, so callers cannot tell a
// failed conversion from the result alone.
TEST_F(TypesTest, TypedefConversionsAreReportedOnce) {
    CSyntaxNode node;
    // An enum compared with a string: the typedef conversion step.
    EXPECT_TRUE(CheckOperandTypes(&node, tokEqual, EnumType(), g_typeString, std::nullopt));
    // The constant value selects the text. No value gives '', 1 finds the member green, and 7
    // matches no member, which turns the Warning into an Error.
    EXPECT_TRUE(CheckOperandTypes(&node, tokNotEqual, EnumType(), g_typeString, 1));
    EXPECT_TRUE(CheckOperandTypes(&node, tokEqual, EnumType(), g_typeString, 7));
    // Repeats the call before it exactly; the expected text has three lines for four calls.
    EXPECT_TRUE(CheckOperandTypes(&node, tokEqual, EnumType(), g_typeString, 7));
    EXPECT_EQ(MessageText(), "main.c:6: Warning: Converting 'string' to typedef 'tColor', value ''\n"
                             "main.c:6: Warning: Converting 'string' to typedef 'tColor', value 'green'\n"
                             "main.c:6: Error: Mismatched typedefs. Converting typedef 'string' to typedef "
                             "'tColor', value '?"
                             "?'\n");
}

TEST_F(TypesTest, TypedefConversionWithoutLeftTypedefIsInvalid) {
    CSyntaxNode node;
    // A string compared with an enum: the arithmetic rule for "+" accepts it.
    EXPECT_TRUE(CheckOperandTypes(&node, tokEqual, g_typeString, EnumType(), std::nullopt));
    // The left side has the base type of a typedef but no typedef symbol to convert to, so the
    // operation is refused with the ordinary invalid-operation Warning.
    EXPECT_FALSE(CheckOperandTypes(&node, tokEqual, g_typeBaseTypedef, g_typeString, std::nullopt));
    EXPECT_EQ(MessageText(),
              "main.c:6: Warning: Invalid '==' operation for types 'base typedef' and 'string'\n");
}

TEST_F(TypesTest, BoolStorageOnAPlatformWithoutBytes) {
    // Made while byte variables are still allowed, so the Error expected below must come from the
    // later storage query and not from creating the symbol. The 8 is the line counted from 0,
    // which the message shows as 9.
    CStructMemberSymbol* pFlag = Variable("bFlag", g_typeBoolByte, 8);
    EXPECT_EQ(pFlag->GetStorageDataType(), dtByte);
    TheCompilation().bByteVariables = false; // a platform without byte variables
    // The answer widens to a short, and the same call reports the symbol by name.
    EXPECT_EQ(pFlag->GetStorageDataType(), dtShort);
    EXPECT_EQ(MessageText(),
              "main.c:9: Error: Symbol 'bFlag'. Byte-size variables not supported on platform\n");
    // Void is stored as a long and a string keeps its own storage type. None of these types is
    // byte-sized, so the missing byte support does not change them.
    struct Row {
        CTypeDescriptor type;
        int nStorage;
    } rows[] = {
        {g_typeVoid, dtLong}, {g_typeLong, dtLong}, {g_typeString, dtString}, {g_typeBoolShort, dtShort}};
    for (const Row& row : rows)
        EXPECT_EQ(Variable("v", row.type)->GetStorageDataType(), row.nStorage)
            << GetTypeDescriptorText(row.type);
    // The struct was given no members. Its storage type is a byte even with byte variables
    // switched off.
    EXPECT_EQ(pStruct->GetStorageDataType(), dtByte);
}

} // namespace
