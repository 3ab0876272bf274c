// Type rules: compatibility of two descriptors and the rule tables of the binary operations (their
// check, which reports at the node, is operand_type_checks.cpp). An operand enters the rule tables by its
// effective base type (an enum counts as "int", an alias as the type it names); the tables then give the
// result base type or 0 for an invalid operation. Operations on enums that the tables refuse go to the
// typedef-conversion step, which names the enum member a constant stands for.
#include "compiler/frontend/types.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/symbol_base.h"
#include "compiler/frontend/token.h"
#include "core/syntax_object.h"

#include <cstdio>

const CTypeDescriptor g_typeVoid(nullptr, btVoid, 1, indNone);
const CTypeDescriptor g_typeBoolByte(nullptr, btBool, 0, indNone);
const CTypeDescriptor g_typeBoolShort(nullptr, btBool, 1, indNone);
const CTypeDescriptor g_typeNumericByte(nullptr, btNumeric, 0, indNone);
const CTypeDescriptor g_typeInt(nullptr, btNumeric, 1, indNone);
const CTypeDescriptor g_typeLong(nullptr, btNumeric, 2, indNone);
const CTypeDescriptor g_typeFloat(nullptr, btNumeric, 3, indNone);
const CTypeDescriptor g_typeString(nullptr, btString, 4, indNone);
const CTypeDescriptor g_typeBaseTypedef(nullptr, btBaseTypedef, 1, indNone);

namespace {

// Rows: left effective base type; columns: right effective base type 0..8; 0 = invalid, else the
// base type of the result.
const int8_t g_operatorRules[ruleTableCount][9][9] = {
    // ruleArithmetic: + - * / % << >>
    {
        {0, 0, 0, 0, 0, 0, 0, 0, 0}, // void
        {0, 1, 1, 0, 0, 5, 1, 0, 0}, // numeric
        {0, 1, 2, 0, 0, 0, 0, 0, 0}, // bool
        {0, 0, 0, 0, 0, 0, 0, 0, 0}, // 3
        {0, 0, 0, 0, 0, 0, 0, 0, 0}, // word
        {0, 0, 0, 0, 0, 0, 0, 0, 0}, // bad
        {0, 1, 1, 0, 0, 5, 6, 0, 0}, // base typedef
        {0, 7, 7, 7, 0, 0, 7, 7, 0}, // string
        {0, 0, 0, 0, 0, 0, 0, 0, 0}, // struct
    },
    // ruleAssignment: = += -= &= |= *= /= %= <<= >>= ^=
    {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 1, 1, 0, 0, 0, 1, 0, 0},
        {0, 0, 2, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 5, 0, 0, 5},
        {0, 6, 0, 0, 0, 0, 6, 0, 0},
        {0, 7, 7, 7, 0, 0, 7, 7, 0},
        {0, 0, 0, 0, 0, 8, 0, 0, 8},
    },
    // ruleComparison: == != > < >= <=
    {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 2, 0, 0, 0, 0, 2, 0, 0},
        {0, 0, 2, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 2, 0, 0, 0},
        {0, 2, 0, 0, 0, 0, 2, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 2, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    },
    // ruleLogicalGlobal: && || while the global table is current
    {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 2, 0, 0, 0, 0, 2, 0, 0},
        {0, 0, 2, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 2, 0, 0, 0},
        {0, 2, 2, 0, 0, 0, 2, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 2, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    },
    // ruleLogicalOther: the same pairs plus numeric with bool either way
    {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 2, 2, 0, 0, 0, 2, 0, 0},
        {0, 2, 2, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 2, 0, 0, 0},
        {0, 2, 2, 0, 0, 0, 2, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 2, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    },
};

bool IsEnumTypedefSymbol(const CSymbol* pSymbol) {
    return pSymbol && pSymbol->IsEnumTypedef();
}
bool IsAliasOfConstant(const CSymbol* pSymbol) {
    return pSymbol && pSymbol->IsTypedefAliasOfConstant();
}

// Replaces the descriptor by its typedef's resolved type until it no longer changes; answers
// whether pWanted was met on the way.
bool FollowTypedefChain(CTypeDescriptor& type, const CSymbol* pWanted) {
    for (int nDepth = 0; nDepth < 64 && type.pTypedef; ++nDepth) {
        if (pWanted && type.pTypedef == pWanted)
            return true;
        CTypeDescriptor next;
        type.pTypedef->GetResolvedType(next);
        if (next.pTypedef == type.pTypedef && next.nBaseType == type.nBaseType &&
            next.nDataType == type.nDataType)
            break;
        type = next;
    }
    return pWanted && type.pTypedef == pWanted;
}

} // namespace

bool PlatformHasByteVariables() {
    return TheCompilation().bByteVariables;
}

const CTypeDescriptor& GetByteSizedIntType() {
    return PlatformHasByteVariables() ? g_typeNumericByte : g_typeInt;
}
const CTypeDescriptor& GetBoolType() {
    return PlatformHasByteVariables() ? g_typeBoolByte : g_typeBoolShort;
}

// A plain descriptor accepts any plain one (the rule tables then decide what an operation makes
// of them), an enum and an alias of a constant.
bool TypesCompatible(const CTypeDescriptor& a, const CTypeDescriptor& b) {
    if (!a.pTypedef && (!b.pTypedef || IsEnumTypedefSymbol(b.pTypedef) || IsAliasOfConstant(b.pTypedef)))
        return true;
    if (a.pTypedef && IsEnumTypedefSymbol(a.pTypedef)) {
        if (b.pTypedef == a.pTypedef)
            return true;
        if (IsAliasOfConstant(b.pTypedef))
            return false;
    }
    CTypeDescriptor finalB = b;
    if (FollowTypedefChain(finalB, a.pTypedef))
        return true;
    CTypeDescriptor finalA = a;
    FollowTypedefChain(finalA, nullptr);
    if (finalA.nBaseType != finalB.nBaseType || finalA.nBaseType == btBaseTypedef)
        return false;
    return finalA.nBaseType == btNumeric || finalA.nDataType == finalB.nDataType;
}

eOperatorClass GetOperatorClass(int nOperatorToken) {
    const OperatorRow* pRow = FindOperatorRow(nOperatorToken);
    return pRow ? pRow->nClass : opNone;
}

int GetRuleResult(int nTable, int nLeftBase, int nRightBase) {
    if (nTable < 0 || nTable >= ruleTableCount || nLeftBase < 0 || nLeftBase > 8 || nRightBase < 0 ||
        nRightBase > 8)
        return 0;
    return g_operatorRules[nTable][nLeftBase][nRightBase];
}

CTypeDescriptor GetTypedefEffectiveType(const CTypeDescriptor& type) {
    if (IsEnumTypedefSymbol(type.pTypedef) || IsAliasOfConstant(type.pTypedef))
        return g_typeInt;
    if (type.pTypedef->IsTypedefAlias() || type.pTypedef->IsStruct()) {
        CTypeDescriptor resolved;
        type.pTypedef->GetResolvedType(resolved);
        return resolved;
    }
    return g_typeVoid;
}

bool CTypeDescriptor::operator==(const CTypeDescriptor& other) const {
    if (pTypedef && pTypedef == other.pTypedef)
        return true;
    return nBaseType == other.nBaseType && nDataType == other.nDataType;
}

int ResolveBaseType(const CTypeDescriptor& typeIn) {
    CTypeDescriptor type = typeIn;
    // A typedef chain ends; the bound only guards against a malformed cycle.
    for (int nDepth = 0; nDepth < 64 && type.nBaseType == btTypedef && type.pTypedef; ++nDepth) {
        CTypeDescriptor next;
        type.pTypedef->GetType(next);
        if (next.pTypedef == type.pTypedef && next.nBaseType == type.nBaseType)
            break;
        type = next;
    }
    return type.nBaseType;
}
