// Types of the robot language: the type descriptor that every declaration, expression and symbol
// carries, the fixed type values, the compatibility test and the operator rules. The rules are
// data: one table of (operator class, left base type, right base type) -> result base type, where
// 0 means the operation is invalid and draws the "Invalid '%s' operation" warning
// (operand_type_checks.h).
#pragma once
#include "compiler/frontend/operator_table.h"
#include <cstdint>
#include <optional>
#include <string>

class CSymbol;
class CSyntaxNode;

// Base types; 3 is the unnamed type of built-in parameters that take small constants.
enum eBaseType : int32_t {
    btVoid = 0,
    btNumeric = 1,
    btBool = 2,
    btSmallConstant = 3,
    btWord = 4,
    btBad = 5,
    btBaseTypedef = 6, // an enum: its members are numbers
    btString = 7,
    btStruct = 8,  // typedef struct
    btTypedef = 9, // an alias of another type
};

// Indirection of a type.
enum eIndirection : int32_t {
    indNone = 0,
    indPointer = 1,
    indReference = 2,
};

struct CTypeDescriptor {
    CSymbol* pTypedef = nullptr; // the typedef symbol, null for a base type
    int32_t nBaseType = btVoid;
    int32_t nDataType = 1; // eDataType of numeric and bool types
    int32_t nIndirection = indNone;

    constexpr CTypeDescriptor() = default;
    constexpr CTypeDescriptor(CSymbol* pTypedefIn, int32_t nBase, int32_t nData, int32_t nIndirect)
        : pTypedef(pTypedefIn), nBaseType(nBase), nDataType(nData), nIndirection(nIndirect) {}

    // The same typedef symbol (not none), else the same base and data type; indirection is not
    // compared.
    bool operator==(const CTypeDescriptor& other) const;
    bool operator!=(const CTypeDescriptor& other) const { return !(*this == other); }
};

// The fixed type values.
extern const CTypeDescriptor g_typeVoid;
extern const CTypeDescriptor g_typeBoolByte;
extern const CTypeDescriptor g_typeBoolShort;
extern const CTypeDescriptor g_typeNumericByte;
extern const CTypeDescriptor g_typeInt; // numeric short, the default integer type
extern const CTypeDescriptor g_typeLong;
extern const CTypeDescriptor g_typeFloat;
extern const CTypeDescriptor g_typeString;
extern const CTypeDescriptor g_typeBaseTypedef;

// Numeric byte when the platform has byte variables, else numeric short; the bool type follows
// the same choice.
const CTypeDescriptor& GetByteSizedIntType();
const CTypeDescriptor& GetBoolType();
// Whether the compile's platform has byte variables (the compile object's bByteVariables).
bool PlatformHasByteVariables();

// The base type behind a chain of typedef aliases.
int ResolveBaseType(const CTypeDescriptor& type);

bool TypesCompatible(const CTypeDescriptor& a, const CTypeDescriptor& b);

// The class of an operator for the rule table (operator_table.h); opNone for tokens no rule knows.
eOperatorClass GetOperatorClass(int nOperatorToken);

// The rule tables; rows and columns are effective base types 0..8.
enum eRuleTable : int32_t {
    ruleArithmetic = 0, // also the shifts
    ruleAssignment,
    ruleComparison,
    ruleLogicalGlobal, // && and || while the global symbol table is current
    ruleLogicalOther,  // && and || while another table is current
    ruleTableCount,
};
// The result base type of one rule (0: invalid); out-of-range types give 0.
int GetRuleResult(int nTable, int nLeftBase, int nRightBase);

// The base type an operand counts as in the rule tables. Inline for the common operand of no
// typedef, which counts as itself; a typedef's is worked out by GetTypedefEffectiveType.
CTypeDescriptor GetTypedefEffectiveType(const CTypeDescriptor& type);
inline CTypeDescriptor GetEffectiveType(const CTypeDescriptor& type) {
    return type.pTypedef ? GetTypedefEffectiveType(type) : type;
}

// One dimension of an array bound: the element count (0 no dimension, -1 written as "[]") and
// the type of its index.
struct CArrayDimension {
    int32_t nElementCount = 0;
    CTypeDescriptor indexType{nullptr, btNumeric, 1, indNone};
};

struct CArrayBounds {
    CArrayDimension dims[2];
    bool bIsFunction = false; // an intrinsic "function" variable, indexed with round braces
};

// The declaration record: what the parser collects of one declaration and hands, copied whole, to
// the symbol constructors. The parser support owns its reset and reading; the symbols read it.
struct CDeclarationType {
    CTypeDescriptor type;
    bool bDeprecated = false;
    bool bVoidSeen = false; // the keyword void was written
    bool bIntrinsic = false;
    bool bConst = false;
    bool bCompileConst = false;
    bool bStatic = false;
    bool bInline = false;
    bool bNotInVariableMemory = false; // intrinsic variables whose source type is not a memory type
    bool bExtern = false;
    bool bVolatile = false;
    bool bNoInit = false;
    bool bSigned = false;
    bool bUnsigned = false;
    int32_t nPointerKind = indNone; // 0 none, 1 '*', 2 '&'
    CArrayBounds bounds;
    bool bIntrinsicVariable = false;
    int32_t nOperandSourceType = 63; // 63 none, 2 for typedef aliases
    int32_t nOperandIndex = 0;
};
