// The value code of the binary, unary and cast operators and their stores into a target (the
// conditional jumps and the 0/1 value of a condition are condition_generation.cpp's).
// A construct that needs labels makes them one after another (they land in that order) and then
// emits each part after making the label in front of it the insertion point.
#include "compiler/codegen/expression_generation.h"
#include "compiler/codegen/element_addresses.h"

#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/flow_questions.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/operator_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/instruction_list.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

#include <string>
#include <string_view>

namespace {

bool InEmitExpressions() {
    return TheCompilation().nCompilePass == passEmitCode;
}

// "Perform <operator> on temp variable": every binary operation computed in a temporary has one,
// in both passes, so the text is put together once an operator (and again should the operator's
// name read otherwise).
std::string_view PerformOnTemporaryComment(int nOperator) {
    static constexpr std::string_view kLead = "Perform ";
    static constexpr std::string_view kEnd = " on temp variable";
    static thread_local std::string texts[128];
    const std::string& strName = GetTokenNameRef(nOperator);
    std::string& strText = texts[static_cast<unsigned>(nOperator) % 128];
    if (strText.size() != kLead.size() + strName.size() + kEnd.size() ||
        strText.compare(kLead.size(), strName.size(), strName) != 0)
        strText.assign(kLead).append(strName).append(kEnd);
    return strText;
}

const COperand& ZeroOfType(int nDataType) {
    switch (nDataType) {
    case dtByte:
        return g_opZeroByte;
    case dtLong:
        return g_opZeroLong;
    case dtFloat:
        return g_opZeroFloat;
    default:
        return ConstantZero();
    }
}

// The re-associated operators are exactly the commutative ones.
bool IsCommutative(int nOperator) {
    return OperatorHasFlag(nOperator, opfAssociative);
}

bool IsFoldableOperator(int nOperator) {
    return IsValueOperator(nOperator);
}

// An immediate that the other operand's type takes without a conversion of its own.
bool TakesImmediate(int nOtherType) {
    return nOtherType == dtShort || nOtherType == dtLong || (IsNxtFamilyPlatform() && nOtherType == dtFloat);
}

} // namespace

CLabelInstruction* NewLabelAt(const char* pszName, const CSourcePosition& position) {
    CLabelInstruction* p = NewLabel(pszName);
    if (p)
        p->pos = position;
    return p;
}

void MoveInsertionPoint(CInstruction* pLabel) {
    if (InEmitExpressions() && pLabel)
        SetInsertionPoint(pLabel);
}

bool IsStoreOperator(int nOperator) {
    return nOperator == tokAssign || (nOperator >= tokPlusAssign && nOperator <= tokXorAssign);
}

int GetCompoundAssignment(int nOperator) {
    switch (nOperator) {
    case tokPlus:
        return tokPlusAssign;
    case tokMinus:
        return tokMinusAssign;
    case tokStar:
        return tokTimesAssign;
    case tokSlash:
        return tokDivideAssign;
    case tokPercent:
        return tokModAssign;
    case tokShiftLeft:
        return tokShiftLeftAssign;
    case tokShiftRight:
        return tokShiftRightAssign;
    case tokAmpersand:
        return tokAndAssign;
    case tokBar:
        return tokOrAssign;
    case tokCaret:
        return tokXorAssign;
    default:
        return 0;
    }
}

// References answer by their symbol and operand; a member access by its member; parentheses by
// what they hold. A member access counts too: its member is storage like any variable.
bool IsLValueExpression(CExpression* pExpression) {
    if (!pExpression)
        return false;
    if (auto* pParen = ExpressionAs<CParenExpr>(pExpression))
        return IsLValueExpression(pParen->pOperand);
    if (auto* pMember = ExpressionAs<CMemberAccessExpr>(pExpression))
        return IsLValueExpression(pMember->pStructSide); // the member lies in the struct
    auto* pReference = ExpressionAs<CVariableRefExpr>(pExpression);
    if (!pReference || !pReference->pSymbol)
        return false;
    CVariableSymbol* pSymbol = pReference->pSymbol;
    if (pSymbol->IsParameter())
        return true;
    const COperand& operand = pSymbol->opValue;
    const int t = operand.GetSourceType();
    return !operand.IsConstant() && t != srcImmediate && t != srcConstantPool && t != srcUndefined;
}

bool ReuseTemporaryForResult(int nDataType, COperand& operand, const CSyntaxObject* pNode) {
    if (operand.GetStorageClass() != scTemporary)
        return false;
    int nWords;
    switch (nDataType) {
    case dtByte:
    case dtShort:
        nWords = 1;
        break;
    case dtLong:
    case dtFloat:
        nWords = 2;
        break;
    case dtString:
        nWords = 10;
        break;
    default:
        return false;
    }
    if (operand.GetWordCount() < nWords)
        return false;
    // The word holds the value at the result's width: a byte goes on as a short, as C promotes
    // it (in a byte the operations that follow would be cut to eight bits), and a value narrower
    // than the result is widened as it is taken. A temporary that once held a long and now holds
    // a short, or whose index word is a long, keeps its room but not its type.
    const int nValueType = operand.GetDataType() == dtByte ? dtShort : operand.GetDataType();
    const bool bWidens = nDataType > nValueType && nValueType <= dtLong;
    const int nHeld = bWidens && nDataType <= dtLong ? nDataType : nValueType;
    if (nDataType != dtString && nHeld != dtString && operand.GetWordCount() < TemporaryWordCount(nHeld))
        return false;
    switch (operand.GetSourceType()) {
    case srcGlobalWord:
        if (nHeld == operand.GetDataType() || nDataType == dtString)
            return true;
        if (nHeld != nDataType)
            return false;
        {
            const COperand copy(operand);
            operand.ForceDataType(nHeld, true);
            EmitOperationFromCopy(copy, pNode, operand, gopAssign);
        }
        return true;
    case srcIntrinsicIndexedByVariable:
    case srcIndirectIntrinsic:
    case srcIndirectWord:
    case srcSignedByteArray:
    case srcWordArray:
    case srcLongArray:
    case srcWordAddressed:
    case srcUnsignedByteArray:
    case srcIndirectOffset: {
        const COperand copy(operand);
        operand.MakePlainWord();
        operand.SetComment("");
        if (nDataType != dtString)
            operand.ForceDataType(nHeld, true);
        EmitOperationFromCopy(copy, pNode, operand, gopAssign);
        return true;
    }
    default:
        return false;
    }
}

// ---- the front end's nodes' code -------------------------------------------------------------------

void CExpression::GenerateValue(COperand& /*opResult*/) {}

void CExpression::GenerateLocation(COperand& opResult) {
    codegen::GenerateValue(*this, opResult);
}

void CMemberAccessExpr::GenerateValue(COperand& opResult) {
    codegen::GenerateLocation(*this, opResult);
}

void CNumericConstExpr::GenerateValue(COperand& opResult) {
    if (type.nDataType >= dtByte && type.nDataType <= dtLong)
        opResult.SetIntegerConstant(nIntegerValue, type.nDataType, "");
    else if (type.nDataType == dtFloat)
        opResult.SetFloatConstant(fFloatValue, strText.c_str());
}

void CStringConstExpr::GenerateValue(COperand& opResult) {
    opValue.SetPooledString(-1, strText);
    opResult.CopyFrom(opValue);
}

void CParenExpr::GenerateValue(COperand& opResult) {
    if (pOperand)
        codegen::GenerateValue(*pOperand, opResult);
}

void CParenExpr::StoreIntoSymbol(CVariableSymbol* pSymbol, int nOperator) {
    if (pOperand)
        codegen::StoreIntoSymbol(*pOperand, pSymbol, nOperator);
}

void CParenExpr::StoreIntoSymbolIndirect(CVariableSymbol* pSymbol, int nOperator) {
    if (pOperand)
        codegen::StoreIntoSymbolIndirect(*pOperand, pSymbol, nOperator);
}

bool CParenExpr::AssignInPlace(CExpression* pDestination, int nOperator, COperand& opResult) {
    return pOperand && codegen::AssignInPlace(*pOperand, pDestination, nOperator, opResult);
}

bool CParenExpr::EvaluateInto(COperand& opResult, CExpression* pDestination, int nOperator) {
    return pOperand && codegen::EvaluateInto(*pOperand, opResult, pDestination, nOperator);
}

void CParenExpr::GenerateStore(COperand& opResult, int nOperator, CSymbol* pTypedef) {
    if (pOperand)
        codegen::GenerateStore(*pOperand, opResult, nOperator, pTypedef);
}

void CParenExpr::GenerateStoreInPlace(COperand& opResult, int nOperator) {
    if (pOperand)
        codegen::GenerateStoreInPlace(*pOperand, opResult, nOperator);
}

void CParenExpr::GenerateConditionalJump(CInstruction* pTrueLabel, CInstruction* pFalseLabel) {
    if (pOperand)
        codegen::GenerateConditionalJump(*pOperand, pTrueLabel, pFalseLabel);
}

bool CMemberAccessExpr::IsDirectMemoryOperand() {
    return pStructSide && pMemberSide && codegen::IsDirectMemoryOperand(*pStructSide) &&
           codegen::IsDirectMemoryOperand(*pMemberSide);
}

bool CMemberAccessExpr::IsMemoryOperand() {
    return pStructSide && pMemberSide && codegen::IsMemoryOperand(*pStructSide) &&
           codegen::IsMemoryOperand(*pMemberSide);
}

// ---- the dispatch ------------------------------------------------------------------------------------

void codegen::GenerateLocation(CExpression& expression, COperand& opResult) {
    DispatchExpression(expression, [&](auto& visited) { visited.GenerateLocation(opResult); });
}
void codegen::GenerateValue(CExpression& expression, COperand& opResult) {
    DispatchExpression(expression, [&](auto& visited) { visited.GenerateValue(opResult); });
}
void codegen::StoreIntoSymbol(CExpression& expression, CVariableSymbol* pSymbol, int nOperator) {
    DispatchExpression(expression, [&](auto& visited) { visited.StoreIntoSymbol(pSymbol, nOperator); });
}
void codegen::StoreIntoSymbolIndirect(CExpression& expression, CVariableSymbol* pSymbol, int nOperator) {
    DispatchExpression(expression,
                       [&](auto& visited) { visited.StoreIntoSymbolIndirect(pSymbol, nOperator); });
}
bool codegen::AssignInPlace(CExpression& expression, CExpression* pDestination, int nOperator,
                            COperand& opResult) {
    bool bTemporary = false;
    DispatchExpression(expression, [&](auto& visited) {
        bTemporary = visited.AssignInPlace(pDestination, nOperator, opResult);
    });
    return bTemporary;
}
bool codegen::EvaluateInto(CExpression& expression, COperand& opResult, CExpression* pDestination,
                           int nOperator) {
    bool bTemporary = false;
    DispatchExpression(expression, [&](auto& visited) {
        bTemporary = visited.EvaluateInto(opResult, pDestination, nOperator);
    });
    return bTemporary;
}
void codegen::GenerateStore(CExpression& expression, COperand& opResult, int nOperator, CSymbol* pTypedef) {
    DispatchExpression(expression,
                       [&](auto& visited) { visited.GenerateStore(opResult, nOperator, pTypedef); });
}
void codegen::GenerateStoreInPlace(CExpression& expression, COperand& opResult, int nOperator) {
    DispatchExpression(expression, [&](auto& visited) { visited.GenerateStoreInPlace(opResult, nOperator); });
}
void codegen::GenerateConditionalJump(CExpression& expression, CInstruction* pTrueLabel,
                                      CInstruction* pFalseLabel) {
    DispatchExpression(expression,
                       [&](auto& visited) { visited.GenerateConditionalJump(pTrueLabel, pFalseLabel); });
}
bool codegen::IsDirectMemoryOperand(CExpression& expression) {
    bool bAnswer = false;
    DispatchExpression(expression, [&](auto& visited) { bAnswer = visited.IsDirectMemoryOperand(); });
    return bAnswer;
}
bool codegen::IsMemoryOperand(CExpression& expression) {
    bool bAnswer = false;
    DispatchExpression(expression, [&](auto& visited) { bAnswer = visited.IsMemoryOperand(); });
    return bAnswer;
}

// ---- values ---------------------------------------------------------------------------------------

namespace {

// A struct assigned to a struct of its type: the whole of it, as C copies it, not its first word.
bool AssignWholeStruct(CBinaryExpr& assignment, COperand& R0) {
    // The right side's type is asked only of a struct destination: every assignment passes here.
    CTypeDescriptor left;
    assignment.pLeft->GetResultType(left);
    if (!left.pTypedef || left.nIndirection == indPointer)
        return false;
    auto* pStruct = dynamic_cast<CStructTypedefSymbol*>(left.pTypedef->GetStructType());
    if (!pStruct || pStruct->GetStructSize() <= 0)
        return false;
    CTypeDescriptor right;
    assignment.pRight->GetResultType(right);
    // A reference parameter stands for its struct; a pointer is a word of its own.
    if (right.nIndirection == indPointer || !right.pTypedef || right.pTypedef->GetStructType() != pStruct)
        return false;
    COperand source;
    codegen::GenerateLocation(*assignment.pRight, source);
    codegen::AssignInPlace(assignment, assignment.pLeft, tokAssign, R0);
    if (R0.IsUndefined() || source.IsUndefined()) {
        ReleaseTemporary(source, &assignment);
        return true;
    }
    CopyWholeStruct(&assignment, R0, source, pStruct->GetStructSize(), pStruct->GetStructAlignment() >= 2);
    return true;
}

} // namespace

void CBinaryExpr::GenerateValue(COperand& R0) {
    R0.Clear();
    if (!pLeft || !pRight)
        return;
    const int op = nOperator;
    if (op == tokAssign && pRight->IsSameAs(pLeft)) {
        // A self-assignment: the place, and no store.
        if (codegen::AssignInPlace(*this, pLeft, op, R0))
            R0.UndefineTemporary();
        return;
    }
    if (IsStoreOperator(op)) {
        if (!IsLValueExpression(pLeft)) {
            ReportTextAtNode(
                this, sevError,
                FormatText("Invalid L-Value '%s' in '%s'", pLeft->GetText().c_str(), GetText().c_str()));
            return;
        }
        if (op == tokAssign && AssignWholeStruct(*this, R0))
            return;
        codegen::EvaluateInto(*pRight, R0, pLeft, op);
        return;
    }
    if (IsComparisonOperator(op) || op == tokLogicalAnd || op == tokLogicalOr) {
        AllocateTemporary(R0, this, dtShort);
        GenerateLogicalValue(*this, R0);
        return;
    }
    const bool bCommutative = IsCommutative(op) && pLeft->GetResultDataType() != dtString &&
                              pRight->GetResultDataType() != dtString;
    if (pLeft->IsConstant() && pRight->IsConstant() && IsFoldableOperator(op)) {
        CTypeDescriptor type;
        EvaluateOperands(pLeft, pRight, R0, type);
        return;
    }
    COperand VL, VR;
    codegen::GenerateValue(*pLeft, VL);
    codegen::GenerateValue(*pRight, VR);
    if (VL.IsUndefined() || VR.IsUndefined())
        ReportTextAtNode(this, sevError, "Undefined value in expression");
    const int dL = VL.GetDataType();
    const int dR = VR.GetDataType();
    const int dM = std::max(dL, dR);
    if (dL < dR && !(dL == dtByte && dR == dtShort) &&
        !(VL.GetSourceType() == srcImmediate && TakesImmediate(dR)) &&
        !(VR.GetSourceType() == srcImmediate && TakesImmediate(dL))) {
        COperand widened;
        AllocateTemporary(widened, this, dR);
        EmitOperation(this, widened, gopAssign, VL);
        VL = widened;
    }
    const int O = GetOperationForToken(op);
    const auto isBlockTemporary = [](const COperand& v) {
        return v.GetStorageClass() == scTemporary && v.IsIndirectAccess() && v.GetDataType() == dtShort;
    };
    // A temporary of the operand's own is built on; an element reached through a temporary
    // index or address is not: only its index is the operand's, and the element stays as it is
    // unless its word can hold the result in place of the index. Nor is a byte temporary (the
    // value of -b or ~b): its word has room, but the operation would be cut to eight bits, where
    // a result computed in a temporary is a short at least.
    const auto isOwnTemporary = [dM](const COperand& v) {
        return v.HasRoomFor(dM) && v.GetDataType() != dtByte && IsMemorySourceType(v.GetSourceType()) &&
               !v.IsIndirectAccess();
    };
    // A temporary with the room may still hold a narrower value (the short of a reused long):
    // it is widened in place before the operation runs there.
    const auto widen = [this, dM](COperand& v) {
        if (v.GetDataType() < dM && dM <= dtFloat) {
            const COperand copy(v);
            v.ForceDataType(dM, true);
            EmitOperationFromCopy(copy, this, v, gopAssign);
        }
    };
    if (isOwnTemporary(VL) && !(bCommutative && VR.IsPrimaryTemporary())) {
        widen(VL);
        EmitOperation(this, VL, O, VR);
        R0 = VL;
    } else if (bCommutative && isOwnTemporary(VR)) {
        widen(VR);
        EmitOperation(this, VR, O, VL);
        R0 = VR;
    } else if (bCommutative && isBlockTemporary(VR) && ReuseTemporaryForResult(dM, VR, this)) {
        EmitOperation(this, VR, O, VL);
        R0 = VR;
    } else if (isBlockTemporary(VL) && !(bCommutative && VR.IsPrimaryTemporary()) &&
               ReuseTemporaryForResult(dM, VL, this)) {
        EmitOperation(this, VL, O, VR);
        R0 = VL;
    } else {
        const bool bShift = op == tokShiftLeft || op == tokShiftRight;
        if (ReuseTemporaryForResult(dM, VL, this)) {
            R0 = VL;
        } else {
            int nResultType = GetResultDataType();
            if (nResultType == dtByte || nResultType < dtByte || nResultType > dtString)
                nResultType = dtShort;
            AllocateTemporary(R0, this, nResultType);
            EmitOperation(this, R0, gopAssign, VL, bShift ? "" : "Store in temp variable");
        }
        EmitOperation(this, R0, O, VR, bShift ? std::string_view() : PerformOnTemporaryComment(op));
    }
}

namespace {
// The type a complement is computed in: its operand's, but an unsigned byte's is a short (C
// widens it first; in a byte the result would read back signed). An operand typed wider than the
// value it hands on ("(short) b" is the byte itself) is taken at its type's width: at the byte's,
// -((short) b) of -128 gave -128.
int NegationType(const COperand& V, CExpression& operand) {
    if (V.IsUndefined())
        return dtShort;
    const int nTyped = operand.GetResultDataType();
    if (nTyped > V.GetDataType() && nTyped >= dtShort && nTyped <= dtLong && V.GetDataType() <= dtLong)
        return nTyped;
    if (V.GetDataType() == dtByte && !(V.IsSigned() && V.GetSignedFlag()))
        return dtShort;
    return V.GetDataType();
}

// The type a minus is computed in: a byte of either signedness is negated as a short, as C
// widens it first: within a signed byte -(-128) would wrap back to -128. Only a byte target takes
// nothing but the low byte, which is the same either way.
int MinusType(const COperand& V, CExpression& operand, int nTargetType = dtNone) {
    const int nType = NegationType(V, operand);
    return nType == dtByte && nTargetType != dtByte ? int(dtShort) : nType;
}
} // namespace

void CUnaryExpr::GenerateValue(COperand& R0) {
    R0.Clear();
    if (!pOperand)
        return;
    if (IsConstant() && nOperator != tokSizeof) {
        CTypeDescriptor type;
        Evaluate(R0, type);
        return;
    }
    switch (nOperator) {
    case tokPlus:
        codegen::GenerateValue(*pOperand, R0);
        break;
    case tokMinus: {
        COperand V;
        codegen::GenerateValue(*pOperand, V);
        AllocateTemporary(R0, this, MinusType(V, *pOperand));
        EmitOperationFromCopy(ConstantZero(), this, R0, gopAssign);
        EmitOperation(this, R0, gopSubtract, V);
        break;
    }
    case tokTilde: {
        COperand V;
        codegen::GenerateValue(*pOperand, V);
        if (ReuseTemporaryForResult(NegationType(V, *pOperand), V, this)) {
            R0 = V;
            EmitOperationFromCopy(V, this, R0, gopComplement);
        } else {
            AllocateTemporary(R0, this, NegationType(V, *pOperand));
            EmitOperation(this, R0, gopComplement, V);
        }
        break;
    }
    case tokNot:
        // The operand is evaluated once, by the condition's jump; evaluating it here as well would
        // run its calls and increments twice.
        AllocateTemporary(R0, this, dtShort);
        GenerateLogicalValue(*this, R0);
        break;
    case tokAmpersand: {
        codegen::GenerateValue(*pOperand, R0);
        if (ReuseTemporaryForResult(dtShort, R0, this)) {
            const COperand copy(R0);
            R0.MakePlainWord();
            EmitOperationFromCopy(copy, this, R0, opcAddressOf);
        } else {
            COperand T;
            AllocateTemporary(T, this, dtShort);
            EmitOperation(this, T, opcAddressOf, R0);
            R0 = T;
        }
        break;
    }
    case tokIncrement:
    case tokDecrement: {
        const int O = nOperator == tokIncrement ? gopAdd : gopSubtract;
        if (!bPostfix) {
            codegen::GenerateLocation(*pOperand, R0);
            EmitOperationFromCopy(ConstantOne(), this, R0, O);
            break;
        }
        COperand P;
        codegen::GenerateLocation(*pOperand, P);
        AllocateTemporary(R0, this, P.IsUndefined() ? dtShort : P.GetDataType());
        EmitOperationFromCopy(P, this, R0, gopAssign);
        EmitOperationFromCopy(ConstantOne(), this, P, O);
        ReleaseTemporary(P, this);
        break;
    }
    case tokSizeof: {
        const int32_t nSize = pOperand->GetSizeof();
        R0.SetOperand(nullptr, true, srcImmediate, nSize,
                      nSize >= -32768 && nSize <= 32767 ? dtShort : dtLong, scNamed, -1, -1, "");
        break;
    }
    case tokStar:
        ReportTextAtNode(this, sevWarning,
                         "'*' (Pointer dereference) operator is not supported in VELTRA and can produce "
                         "unpredictable results");
        break;
    default:
        codegen::GenerateValue(*pOperand, R0);
        break;
    }
}

namespace {
// Whether a byte operand's signedness is not the one a cast (bUnsigned) gives.
bool CastChangesSignedness(const COperand& V, bool bUnsigned) {
    return (V.IsSigned() && V.GetSignedFlag()) == bUnsigned;
}
// Whether V, the operand's value, is an integer constant cast to an integer type: a constant
// written, or an inline function's parameter bound to one.
bool IsCastOfConstant(const CCastExpr& cast, const COperand& V) {
    const int t = cast.declType.type.nDataType;
    const int s = V.GetDataType();
    return t >= dtByte && t <= dtLong && s >= dtByte && s <= dtLong && V.GetSourceType() == srcImmediate;
}
// Such a constant becomes the value the cast gives it, cut to the type's width and signedness:
// "(byte) 200" is -56 wherever it goes, stored, passed, returned or folded with what follows.
void TakeCastOfConstant(const CCastExpr& cast, COperand& V) {
    if (IsCastOfConstant(cast, V))
        V.SetIntegerConstant(cast.CastValue(V.GetValue()), cast.declType.type.nDataType, nullptr);
}
} // namespace

void CCastExpr::GenerateValue(COperand& R0) {
    R0.Clear();
    if (!pOperand)
        return;
    codegen::GenerateValue(*pOperand, R0);
    if (R0.IsUndefined())
        return;
    const int t = declType.type.nDataType;
    const int s = R0.GetDataType();
    if (IsCastOfConstant(*this, R0)) {
        // "g < (short) 100000" compares with -31072.
        TakeCastOfConstant(*this, R0);
    } else if (t == dtByte && ((s >= dtShort && s <= dtFloat) ||
                               (s == dtByte && CastChangesSignedness(R0, MakesUnsigned())))) {
        // The value is cut to its byte, of the cast's signedness: "if ((byte) h)" with h = 256
        // is false, as every use of the cast's value sees it; "(unsigned byte) b" of b = -56
        // is 200.
        COperand B;
        AllocateTemporary(B, this, dtByte);
        if (MakesUnsigned())
            B.Retype(dtByte, false);
        EmitOperation(this, B, gopAssign, R0);
        R0 = B;
    } else if ((t == dtByte || t == dtShort) && (s == dtLong || s == dtFloat))
        ConvertOperandToShort(this, R0);
    else if (t == dtLong && (s == dtByte || s == dtShort || s == dtFloat))
        ConvertOperandToLong(this, R0);
    else if (t == dtFloat && (s == dtByte || s == dtShort || s == dtLong))
        ConvertOperandToFloat(this, R0);
    if (!InEmitExpressions() || !R0.IsConstant())
        return;
    // Listings show a constant cast to an enum type by the member's name.
    auto* pTypedef = dynamic_cast<CVariableSymbol*>(declType.type.pTypedef);
    if (!pTypedef)
        return;
    CTypeDescriptor resolved;
    pTypedef->GetResolvedType(resolved);
    if (resolved.nBaseType != btNumeric && resolved.nBaseType != btBool &&
        resolved.nBaseType != btBaseTypedef)
        return;
    std::string strName;
    if (pTypedef->GetValueName(R0.GetValue(), strName))
        R0.SetComment(strName);
}

// ---- stores of the unary and cast operators -------------------------------------------------------

void CCastExpr::GenerateStore(COperand& target, int nOperator, CSymbol* pTypedef) {
    const int t = declType.type.nDataType;
    if (t == target.GetDataType() && nOperator == tokAssign) {
        CExpression::GenerateStore(target, nOperator, pTypedef);
        return;
    }
    COperand V;
    if (pOperand)
        codegen::GenerateValue(*pOperand, V);
    TakeCastOfConstant(*this, V);
    if (V.IsShortImmediate() && (t == dtByte || t == dtShort || t == dtLong)) {
        V.ForceDataType(t, V.GetSignedFlag());
    } else if (!V.IsUndefined() &&
               (V.GetDataType() != t || (t == dtByte && CastChangesSignedness(V, MakesUnsigned()))) &&
               t >= dtByte && t <= dtString) {
        // A byte of the cast's signedness: the target widens it as the cast says.
        COperand converted;
        AllocateTemporary(converted, this, t);
        if (t == dtByte && MakesUnsigned())
            converted.Retype(dtByte, false);
        EmitOperation(this, converted, gopAssign, V);
        V = converted;
    }
    EmitOperation(this, target, GetOperationForToken(nOperator), V);
}

void CUnaryExpr::GenerateStore(COperand& target, int nOperator, CSymbol* pTypedef) {
    if (!pOperand)
        return;
    const bool bAssign = nOperator == tokAssign;
    if (this->nOperator == tokPlus) {
        codegen::GenerateStore(*pOperand, target, nOperator, pTypedef);
        return;
    }
    if (this->nOperator == tokStar)
        return;
    if (this->nOperator == tokAmpersand) {
        if (CompileOptions().UseAdvancedMenus == 0)
            ReportTextAtNode(
                this, sevWarning,
                "Use of invalid pointer values can produce difficult to debug memory overwrite errors.");
        COperand V;
        codegen::GenerateValue(*pOperand, V);
        EmitOperation(this, target, opcAddressOf, V);
        return;
    }
    if (!bAssign ||
        (this->nOperator != tokMinus && this->nOperator != tokTilde && this->nOperator != tokNot) ||
        IsConstant()) {
        CExpression::GenerateStore(target, nOperator, pTypedef);
        return;
    }
    if (this->nOperator == tokNot) {
        GenerateLogicalValue(*this, target);
        return;
    }
    COperand V;
    codegen::GenerateValue(*pOperand, V);
    // Built in the target, the negation writes it before it reads the operand: only where the
    // two cannot be one storage (an element at a run-time index may be any of its array's).
    const bool bDirect = IsMemorySourceType(target.GetSourceType()) && !OperandsMayOverlap(target, V) &&
                         target.GetDataType() == dtShort && V.GetDataType() == dtShort;
    if (this->nOperator == tokMinus) {
        if (bDirect) {
            EmitOperationFromCopy(ConstantZero(), this, target, gopAssign);
            EmitOperation(this, target, gopSubtract, V);
            return;
        }
        COperand T;
        const int nType = MinusType(V, *pOperand, target.GetDataType());
        AllocateTemporary(T, this, nType);
        EmitOperationFromCopy(ZeroOfType(nType), this, T, gopAssign);
        EmitOperation(this, T, gopSubtract, V);
        EmitOperation(this, target, gopAssign, T);
        return;
    }
    if (bDirect) {
        EmitOperation(this, target, gopComplement, V);
        return;
    }
    COperand T;
    AllocateTemporary(T, this, NegationType(V, *pOperand));
    EmitOperation(this, T, gopComplement, V);
    EmitOperation(this, target, gopAssign, T);
}
