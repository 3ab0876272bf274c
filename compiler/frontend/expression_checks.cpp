// Result types and semantic checks of expressions. The parser checks every expression it has
// read (statement-level expressions with the flag set, so their value counts as unused); the if
// statement checks its condition; the expression statement asks whether its expression does
// anything at all. A call checks its arguments against its parameters in call_expression_checks.cpp.
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/operand_type_checks.h"
#include "compiler/frontend/operator_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "compiler/frontend/tokenizer.h"
#include "compiler/ir/compile_options.h"

#include <optional>

namespace {

bool IsNumericOrBoolType(int nBaseType) {
    return nBaseType == btNumeric || nBaseType == btBool;
}

bool IsSmallIntegerType(int nDataType) {
    return nDataType == dtByte || nDataType == dtShort || nDataType == dtLong;
}

constexpr const char* kNoCodeMessage = "Meaningless statement -- no code generated";

void ReportMeaningless(CSyntaxNode* pNode, bool bReport, const char* pszText) {
    if (bReport)
        ReportAtNode(pNode, sevWarning, pszText, std::string());
}

} // namespace

// The assignment and binary-operation checks on which the expression and statement checks rest.
bool CheckBinaryOperation(CSyntaxNode* pNode, int nOperator, const CTypeDescriptor& left,
                          CExpression* pRight) {
    CTypeDescriptor right;
    std::optional<int32_t> rightConstant;
    if (pRight) {
        pRight->GetResultType(right);
        if (pRight->IsConstant())
            rightConstant = pRight->GetIntegerValue();
    }
    return CheckOperandTypes(pNode, nOperator, left, right, rightConstant);
}

bool CheckAssignTo(CExpression* pExpr, const CTypeDescriptor& target, bool bTopLevel) {
    if (!pExpr)
        return false;
    const bool bTypesPass = CheckBinaryOperation(pExpr, tokAssign, target, pExpr);
    const bool bExpressionPasses = CheckUsedValueSemantics(pExpr, bTopLevel);
    return bTypesPass && bExpressionPasses;
}

void ReportMeaninglessStatement(CSyntaxNode* pNode) {
    ReportAtNode(pNode, sevWarning, kNoCodeMessage, std::string());
}

CTypeDescriptor CombineOperandTypes(const CTypeDescriptor& left, const CTypeDescriptor& right,
                                    int nOperator) {
    CTypeDescriptor result = left;
    // A typedef of a number is that number: kept as it stood, "TS + 2147483647" was computed at
    // the short's width and "s + TL" too.
    const auto numeric = [](const CTypeDescriptor& type) {
        return IsNumericOrBoolType(type.nBaseType) ||
               (type.nBaseType == btTypedef && IsNumericOrBoolType(ResolveBaseType(type)));
    };
    if (numeric(left)) {
        if (numeric(right))
            result = right.nDataType > left.nDataType ? right : left;
        else if (right.nBaseType == btString)
            result = right;
    }
    if (IsAssignmentOperator(nOperator))
        return left;
    if (nOperator == tokPlus || nOperator == tokMinus) {
        result.nIndirection =
            (left.nIndirection == indPointer || right.nIndirection == indPointer) ? indPointer : indNone;
    } else if (nOperator == tokPercent) {
        // A remainder is computed at the wider operand's width, as every other operator: typed
        // as its left operand, a short's remainder by a long made "c ? 7 : s % l" a short and
        // cut the sum it stood in to 16 bits, though "s % l" alone is a long.
        if (!(numeric(left) && numeric(right)))
            result = left;
        result.nIndirection = indNone;
    } else {
        result.nIndirection = indNone;
    }
    return result;
}

// ---- result types ------------------------------------------------------------------------------

void CVariableRefExpr::GetResultType(CTypeDescriptor& type) {
    if (pSymbol)
        pSymbol->GetType(type);
    else
        type = g_typeVoid;
}

void CProcedureRefExpr::GetResultType(CTypeDescriptor& type) {
    auto* pProcedure = dynamic_cast<CProcedureSymbol*>(pSymbol);
    if (pProcedure && (pProcedure->nProcedureKind == procTask || pProcedure->nProcedureKind == procMainBody))
        type = g_typeInt;
    else
        CVariableRefExpr::GetResultType(type);
}

void CUnaryExpr::GetResultType(CTypeDescriptor& type) {
    CTypeDescriptor operandType;
    if (pOperand)
        pOperand->GetResultType(operandType);
    switch (nOperator) {
    case tokSizeof:
        type = g_typeInt;
        return;
    case tokPlus:
    case tokMinus:
    case tokIncrement:
    case tokDecrement:
        // A float keeps its type: -f of a float is a float.
        type = (IsSmallIntegerType(operandType.nDataType) || operandType.nDataType == dtFloat) ? operandType
                                                                                               : g_typeInt;
        return;
    case tokTilde:
        if (IsSmallIntegerType(operandType.nDataType)) {
            type = operandType;
            type.nIndirection = indNone;
        } else {
            type = g_typeInt;
        }
        return;
    case tokAmpersand:
        type = operandType;
        type.nIndirection = indPointer;
        return;
    case tokNot:
        type = GetBoolType();
        return;
    default:
        type = g_typeVoid;
        return;
    }
}

void CBinaryExpr::GetResultType(CTypeDescriptor& type) {
    // A truth value's type does not depend on its operands: the checks and the standard order ask
    // it at every level of a condition, and each answer typed the whole tree below.
    if (IsTruthOperator(nOperator)) {
        type = GetBoolType();
        return;
    }
    CTypeDescriptor left, right;
    if (pLeft)
        pLeft->GetResultType(left);
    if (pRight)
        pRight->GetResultType(right);
    if (OperatorClassOf(nOperator) == opShift) {
        const bool bRcx = CompileOptions().PlatformType == 0;
        if (bRcx && pLeft && left.nDataType == dtLong) {
            // A long is shifted at its own width: cut to a short first, the bits shifted in
            // from above sixteen were lost ("s = l >> 3" gave -3884 for 100000).
            type = pLeft->IsConstant() ? g_typeLong : left;
            type.nIndirection = indNone;
        } else if (bRcx && pLeft && left.nDataType == dtFloat && left.nIndirection != indPointer) {
            // A float stays a float, so that its shift is refused as on every platform: typed as
            // a short it was converted first and shifted without a word. A float reference
            // parameter is such a float.
            type = left;
            type.nIndirection = indNone;
        } else if (pLeft && pLeft->IsConstant()) {
            type = bRcx ? g_typeInt : g_typeLong;
        } else if (bRcx) {
            // The RCX computes a shift as a short. Typed void (a short's width with no base
            // type), every valid use was refused or warned about: an argument did not match
            // its parameter, "x = y >> 1" was an invalid '=' for 'short' and 'void'.
            type = g_typeInt;
        } else {
            type = left;
            type.nIndirection = indNone;
            // A truth value is a byte on this platform: shifted as one, a value stored into a
            // byte would be built there at eight bits ((x < 7) << 12 >> 9 giving 0), so it is
            // shifted as a short, as a byte is.
            // A typedef of a byte is a byte: "(TB) b << 10" was shifted within the byte.
            if (left == g_typeNumericByte || (left.nBaseType == btBool && left.nDataType == dtByte) ||
                (left.nBaseType == btTypedef && left.nDataType == dtByte &&
                 IsNumericOrBoolType(ResolveBaseType(left))))
                type = g_typeInt;
        }
        return;
    }
    if (IsValueOperator(nOperator) || OperatorHasFlag(nOperator, opfExpressionAssignment))
        type = CombineOperandTypes(left, right, nOperator);
    else if (OperatorClassOf(nOperator) == opAssignment) {
        // "%=" and "^=": their value is the target's new value, as for the other compound
        // assignments; void made "y = (x ^= 1)" an invalid '=' for 'long' and 'void'.
        type = left;
        type.nIndirection = indNone;
    } else
        type = g_typeVoid;
}

void CConditionalExpr::GetResultType(CTypeDescriptor& type) {
    CTypeDescriptor thenType, elseType;
    if (pLeft)
        pLeft->GetResultType(thenType);
    if (pRight)
        pRight->GetResultType(elseType);
    // A reference parameter's arm is the value it refers to: typed as a reference it was not
    // taken for a number, and "c ? p : s" with a long p was computed at the short's width.
    for (CTypeDescriptor* pArm : {&thenType, &elseType})
        if (pArm->nIndirection == indReference)
            pArm->nIndirection = indNone;
    type =
        TypesCompatible(elseType, thenType) ? elseType : CombineOperandTypes(thenType, elseType, tokQuestion);
    // Whichever branch runs, its value must fit: of two numbers the wider type holds both. A
    // typedef of a number is that number: "c ? -2147483647 : TS" was cut to the short.
    auto isNumber = [](const CTypeDescriptor& t) {
        const bool bNumeric = t.nBaseType == btNumeric || t.nBaseType == btBool ||
                              (t.nBaseType == btTypedef && IsNumericOrBoolType(ResolveBaseType(t)));
        return bNumeric && t.nIndirection == indNone && t.nDataType >= dtByte && t.nDataType <= dtFloat;
    };
    if (isNumber(thenType) && isNumber(elseType) && isNumber(type) && thenType.nDataType > type.nDataType)
        type = thenType;
    type.nIndirection = indNone;
}

// ---- sizeof of an expression without a size ------------------------------------------------------

int32_t CExpression::GetSizeof() {
    ReportAtCurrentToken(sevWarning, "'sizeof' is invalid for expression '%s'", GetText().c_str());
    return 0;
}

// ---- meaningless statements ------------------------------------------------------------------------

bool CExpression::IsMeaninglessStatement(bool /*bReport*/) {
    return false;
}

bool CBinaryExpr::IsMeaninglessStatement(bool bReport) {
    if (nOperator == tokEqual) {
        ReportMeaningless(this, bReport, "Meaningless statement. Did you mean '=' instead of '=='?");
        return true;
    }
    if (IsTruthOperator(nOperator) || IsValueOperator(nOperator)) {
        ReportMeaningless(this, bReport, kNoCodeMessage);
        return true;
    }
    return false; // the assignments, and every other operator
}

bool CUnaryExpr::IsMeaninglessStatement(bool bReport) {
    if (nOperator == tokIncrement || nOperator == tokDecrement)
        return false;
    ReportMeaningless(this, bReport, kNoCodeMessage);
    return true;
}

bool CNumericConstExpr::IsMeaninglessStatement(bool bReport) {
    ReportMeaningless(this, bReport, kNoCodeMessage);
    return true;
}

bool CVariableRefExpr::IsMeaninglessStatement(bool bReport) {
    ReportMeaningless(this, bReport, kNoCodeMessage);
    return true;
}

bool CCastExpr::IsMeaninglessStatement(bool bReport) {
    return pOperand && pOperand->IsMeaninglessStatement(bReport);
}

// ---- semantic checks -------------------------------------------------------------------------------

bool CExpression::CheckSemantics(bool /*bStatementLevel*/) {
    return true;
}

bool CheckUsedValueSemantics(CExpression* pExpr, bool bStatementLevel) {
    ++TheCompilation().nValueUsedDepth;
    const bool bSound = pExpr->CheckSemantics(bStatementLevel);
    --TheCompilation().nValueUsedDepth;
    return bSound;
}

bool CUnaryExpr::CheckSemantics(bool bStatementLevel) {
    if (!pOperand)
        return false;
    if (nOperator == tokSizeof)
        return pOperand->IsTypeName() || pOperand->IsStorageReference();
    if (nOperator == tokAmpersand)
        return pOperand->HasConstantAddress();
    // As a whole statement x++ needs no copy of the old value.
    if (bStatementLevel && TheCompilation().nValueUsedDepth == 0 && bPostfix &&
        (nOperator == tokIncrement || nOperator == tokDecrement))
        bPostfix = false;
    return pOperand->CheckSemantics(false);
}

bool CCastExpr::CheckSemantics(bool bStatementLevel) {
    return !pOperand || pOperand->CheckSemantics(bStatementLevel);
}

bool CConditionalExpr::CheckSemantics(bool /*bStatementLevel*/) {
    for (CExpression* pPart : {pCondition, pLeft, pRight})
        if (!pPart || !pPart->CheckSemantics(false))
            return false;
    return true;
}

bool CMemberAccessExpr::CheckSemantics(bool /*bStatementLevel*/) {
    if (!pStructSide || !pMemberSide)
        return false;
    CTypeDescriptor structType;
    pStructSide->GetResultType(structType);
    const bool bArrow = nOperator == tokArrow;
    switch (structType.nIndirection) {
    case indNone:
        if (bArrow) {
            ReportAtNode(this, sevError, "Invalid use of '->' [1]", std::string());
            return false;
        }
        break;
    case indPointer:
        if (!bArrow) {
            ReportAtNode(this, sevError, "Invalid use of '.'. Syntax should use '->' instead", std::string());
            return false;
        }
        break;
    case indReference:
        if (bArrow) {
            ReportAtNode(this, sevError, "Invalid use of '->'. Syntax should use '.' instead", std::string());
            return false;
        }
        break;
    default:
        return false;
    }
    return pStructSide->CheckSemantics(false) && pMemberSide->CheckSemantics(false);
}

bool CVariableRefExpr::CheckSemantics(bool /*bStatementLevel*/) {
    if (!pSymbol)
        return false;
    for (CExpression* pIndex : pIndices)
        if (pIndex && !pIndex->CheckSemantics(false))
            return false;
    return true;
}

bool CProcedureRefExpr::CheckSemantics(bool /*bStatementLevel*/) {
    auto* pProcedure = dynamic_cast<CProcedureSymbol*>(pSymbol);
    if (!pProcedure)
        return false;
    if (pProcedure->nProcedureKind >= procSubroutine && pProcedure->nProcedureKind <= procMainBody)
        return true;
    ReportAtNode(this, sevError, "Procedure '%s' is invalid syntax at this point", pProcedure->GetName());
    return false;
}

bool CBinaryExpr::CheckSemantics(bool bStatementLevel) {
    bool bFlag = bStatementLevel;
    // "=" and every compound assignment, "^=" included.
    if (OperatorClassOf(nOperator) == opAssignment) {
        if (!bStatementLevel)
            ReportAtNode(this, sevWarning, "Assignment '%s' embedded in expression", GetTokenName(nOperator));
        if (pLeft && pLeft->IsConstant()) {
            ReportAtNode(this, sevSevere, "Can't assign to compile time constant variable", std::string());
            return false;
        }
        if (pLeft && pLeft->IsReadOnly()) {
            ReportAtNode(this, sevSevere, "Can't assign to read only 'const' variable", std::string());
            return false;
        }
    } else {
        bFlag = false;
    }
    if (!pLeft || !pRight)
        return false;
    ++TheCompilation().nValueUsedDepth;
    bool bSound = pLeft->CheckSemantics(bFlag) && pRight->CheckSemantics(bFlag);
    --TheCompilation().nValueUsedDepth;
    if (!bSound)
        return false;
    CTypeDescriptor leftType;
    pLeft->GetResultType(leftType);
    return CheckBinaryOperation(this, nOperator, leftType, pRight);
}

bool CBinaryExpr::CheckAsCondition() {
    if (nOperator == tokAssign) {
        ReportAtNode(this, sevError,
                     "Assignment '%s' embedded in 'if' conditional expression. Should be '=='!!",
                     GetTokenName(nOperator));
        return false;
    }
    return CheckAssignTo(this, g_typeInt, true);
}
