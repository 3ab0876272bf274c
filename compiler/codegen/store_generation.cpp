// The destination side of assignments: the location of a destination, the store of a value into
// a location, the split of "x = a + b" into "x = a; x += b" so that no temporary is needed, the
// conditional operator, and the stores into a symbol that initial values use.
#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/expression_generation.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/operation_generation.h"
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

namespace {

bool InEmitStores() {
    return TheCompilation().nCompilePass == passEmitCode;
}

CSymbol* TypedefOf(CExpression* pExpression) {
    if (!pExpression)
        return nullptr;
    CTypeDescriptor type;
    pExpression->GetResultType(type);
    return type.pTypedef;
}

// The split of a store "result op= L o R": the two stores, or false when the pair has none.
struct SplitRow {
    int nStore;
    int nOperator;
    int nFirst;
    int nSecond;
};
constexpr SplitRow kSplitRows[] = {
    {tokAssign, tokPlus, tokAssign, tokPlusAssign},
    {tokAssign, tokMinus, tokAssign, tokMinusAssign},
    {tokAssign, tokStar, tokAssign, tokTimesAssign},
    {tokAssign, tokSlash, tokAssign, tokDivideAssign},
    {tokAssign, tokPercent, tokAssign, tokModAssign},
    {tokAssign, tokShiftLeft, tokAssign, tokShiftLeftAssign},
    {tokAssign, tokShiftRight, tokAssign, tokShiftRightAssign},
    {tokAssign, tokAmpersand, tokAssign, tokAndAssign},
    {tokAssign, tokBar, tokAssign, tokOrAssign},
    {tokAssign, tokCaret, tokAssign, tokXorAssign},
    {tokPlusAssign, tokPlus, tokPlusAssign, tokPlusAssign},
    {tokPlusAssign, tokMinus, tokPlusAssign, tokMinusAssign},
    {tokMinusAssign, tokPlus, tokMinusAssign, tokMinusAssign},
    {tokMinusAssign, tokMinus, tokMinusAssign, tokPlusAssign},
    {tokTimesAssign, tokStar, tokTimesAssign, tokTimesAssign},
    {tokDivideAssign, tokStar, tokDivideAssign, tokDivideAssign},
    {tokAndAssign, tokAmpersand, tokAndAssign, tokAndAssign},
    {tokOrAssign, tokBar, tokOrAssign, tokOrAssign},
};

const SplitRow* FindSplit(int nStore, int nOperator) {
    for (const SplitRow& row : kSplitRows)
        if (row.nStore == nStore && row.nOperator == nOperator)
            return &row;
    return nullptr;
}

// A value that is the storage it is stored into, seen through brackets, a unary plus and casts
// to the type it has already: "x = (x)", "x = +x", "x = (int)x", or an inline parameter bound to
// the call's own target ("x = f(x)"). Such a store changes nothing.
// Whether a cast is between integer types (or to its operand's own type): asked of a value that
// turned out to be its target itself, as "b = (byte) ((short) b)" of a byte is, which converted
// nothing on the way.
bool IntegerCastOfInteger(CCastExpr& cast) {
    const int t = cast.declType.type.nDataType;
    const int s = cast.pOperand->GetResultDataType();
    return t == s || (t >= dtByte && t <= dtLong && s >= dtByte && s <= dtLong);
}

bool IsStoreOfItself(CExpression* pExpression) {
    for (;;) {
        if (auto* pUnary = ExpressionAs<CUnaryExpr>(pExpression); pUnary && pUnary->nOperator == tokPlus)
            pExpression = pUnary->pOperand;
        else if (auto* pParen = ExpressionAs<CParenExpr>(pExpression))
            pExpression = pParen->pOperand;
        else if (auto* pCast = ExpressionAs<CCastExpr>(pExpression);
                 pCast && pCast->pOperand && IntegerCastOfInteger(*pCast))
            pExpression = pCast->pOperand;
        else
            break;
    }
    return ExpressionAs<CVariableRefExpr>(pExpression) || ExpressionAs<CMemberAccessExpr>(pExpression);
}

// The expression inside its brackets and unary pluses, which hand a value or a store on as it is.
CExpression* SeenThroughBrackets(CExpression* pExpression) {
    for (;;) {
        if (auto* pUnary = ExpressionAs<CUnaryExpr>(pExpression); pUnary && pUnary->nOperator == tokPlus)
            pExpression = pUnary->pOperand;
        else if (auto* pParen = ExpressionAs<CParenExpr>(pExpression))
            pExpression = pParen->pOperand;
        else
            return pExpression;
    }
}

// An inline call built in the destination must be asked whether its body reads that
// destination, however it is written ("(f())", "+f()", or "f() >> 0" once the shift is folded away).
CProcedureCallExpr* CallSeenThroughBrackets(CExpression* pExpression) {
    return ExpressionAs<CProcedureCallExpr>(SeenThroughBrackets(pExpression));
}

// The shared return value, an indirect word and a word of the second area take assignments and
// the arithmetic block forms only, not the Special Math forms (shifts, exclusive or, negation) at
// word width: a value is built there only as a whole.
bool TakesEveryWordOperation(const COperand& destination) {
    if (destination.GetDataType() == dtLong || destination.GetDataType() == dtFloat)
        return true;
    switch (destination.GetSourceType()) {
    case srcIndirectWord:
    case srcSecondAreaWord:
    case srcFunctionReturn:
        return false;
    default:
        return true;
    }
}

// "=" and the compound assignments but "%=" and "^=".
bool IsSplittableStore(int nOperator) {
    return OperatorHasFlag(nOperator, opfExpressionAssignment);
}

// Whether building the value in a byte destination would divide only the low eight bits of its
// left part: those are right for a sum or a product, not for their quotient or remainder. A
// value computed in a temporary is a short. A plain byte of the other signedness changes its
// value as it is stored, and the quotient or remainder with it.
bool CutsBeforeDivision(int nDataType, bool bSignedDestination, int nSecond, CExpression* pLeft) {
    if (nDataType != dtByte)
        return false;
    if (nSecond != tokDivideAssign && nSecond != tokModAssign)
        return false;
    if (!pLeft->IsSimpleOperand())
        return true;
    const CVariableSymbol* pSymbol = pLeft->GetSymbol();
    return pSymbol && pLeft->GetResultDataType() == dtByte && pSymbol->IsSigned() != bSignedDestination;
}

bool IsSignedDestination(CExpression* pDestination) {
    const CVariableSymbol* pSymbol = pDestination->GetSymbol();
    return !pSymbol || pSymbol->IsSigned();
}

// The RCX shifts at the width of what takes the result: a short or byte shifted into a long is
// shifted there as a long, so that the bits leaving the short's sixteen stay, as C keeps them.
// Brackets and a unary plus change nothing of that: an inline call's argument "(s << 4)" is
// asked here as it is written, not through a store that would pass them by.
CBinaryExpr* ShiftIntoLong(CExpression* pExpression, int nTargetType) {
    auto* pShift = ExpressionAs<CBinaryExpr>(SeenThroughBrackets(pExpression));
    if (!pShift || CompileOptions().PlatformType != PLATFORM_RCX || nTargetType != dtLong || !pShift->pLeft ||
        !pShift->pRight || pShift->IsConstant() ||
        (pShift->nOperator != tokShiftLeft && pShift->nOperator != tokShiftRight))
        return nullptr;
    const int nLeft = pShift->pLeft->GetResultDataType();
    return nLeft == dtByte || nLeft == dtShort ? pShift : nullptr;
}

// The shift's value in a long temporary: the operand widened first, then shifted there.
void GenerateShiftAsLong(CBinaryExpr* pShift, COperand& R0) {
    R0.Clear();
    COperand VL, VR;
    codegen::GenerateValue(*pShift->pLeft, VL);
    codegen::GenerateValue(*pShift->pRight, VR);
    if (VL.IsUndefined() || VR.IsUndefined())
        ReportTextAtNode(pShift, sevError, "Undefined value in expression");
    AllocateTemporary(R0, pShift, dtLong);
    EmitOperation(pShift, R0, gopAssign, VL, "");
    EmitOperation(pShift, R0, GetOperationForToken(pShift->nOperator), VR, "");
}

} // namespace

void GenerateValueFor(CExpression* pExpression, int nDataType, COperand& value) {
    if (CBinaryExpr* pShift = ShiftIntoLong(pExpression, nDataType))
        GenerateShiftAsLong(pShift, value);
    else
        codegen::GenerateValue(*pExpression, value);
}

bool CExpression::AssignInPlace(CExpression* pDestination, int /*nOperator*/, COperand& opResult) {
    if (!pDestination)
        return false;
    codegen::GenerateLocation(*pDestination, opResult);
    if (CVariableSymbol* pSymbol = pDestination->GetSymbol())
        pSymbol->AddReference(pos);
    return false;
}

bool CExpression::EvaluateInto(COperand& opResult, CExpression* pDestination, int nOperator) {
    const bool bResult = codegen::AssignInPlace(*this, pDestination, nOperator, opResult);
    codegen::GenerateStore(*this, opResult, nOperator, TypedefOf(pDestination));
    return bResult;
}

void CExpression::GenerateStore(COperand& opResult, int nOperator, CSymbol* pTypedef) {
    COperand V;
    GenerateValueFor(this, opResult.GetDataType(), V);
    if (pTypedef && V.IsConstant() && V.IsCommentEmpty()) {
        std::string strName;
        if (auto* pType = dynamic_cast<CVariableSymbol*>(pTypedef);
            pType && pType->GetValueName(V.GetValue(), strName))
            V.SetComment(strName);
    }
    const int O = GetOperationForToken(nOperator);
    if (InEmitStores() && !V.IsUndefined() && V.IsSameAs(opResult)) {
        if (nOperator != tokAssign) {
            EmitAssignment(this, O, opResult, V, "");
            return;
        }
        if (IsStoreOfItself(this))
            return;
        ReportTextAtNode(
            this, sevSevere,
            "Internal:: 'assign location' is same as 'exppression location' on simple assignment. "
            "Recursive proc call or 'cast' may cause this.");
    }
    EmitIntoLocation(this, opResult, O, V);
}

void CExpression::GenerateStoreInPlace(COperand& opResult, int nOperator) {
    codegen::GenerateStore(*this, opResult, nOperator, nullptr);
}

// A reference node for one store, at this node's position.
void CExpression::StoreIntoSymbol(CVariableSymbol* pSymbol, int nOperator) {
    if (!pSymbol)
        return;
    CVariableRefExpr reference(pSymbol);
    reference.pos = pos;
    COperand T;
    codegen::EvaluateInto(*this, T, &reference, nOperator);
    ReleaseTemporary(T, this, true);
}

void CExpression::StoreIntoSymbolIndirect(CVariableSymbol* pSymbol, int nOperator) {
    if (!pSymbol)
        return;
    if (pSymbol->nIndirection != indPointer && pSymbol->nIndirection != indReference) {
        codegen::StoreIntoSymbol(*this, pSymbol, nOperator);
        return;
    }
    COperand L;
    MakeVariableOperand(*pSymbol, L);
    pSymbol->AddReference(pos);
    COperand V;
    codegen::GenerateValue(*this, V);
    EmitOperation(this, L, opcAddressOf, V);
    ReleaseTemporary(L, this, true);
}

bool CBinaryExpr::EvaluateInto(COperand& opResult, CExpression* pDestination, int nOperator) {
    if (!pLeft || !pRight || !pDestination)
        return CExpression::EvaluateInto(opResult, pDestination, nOperator);
    if (nOperator == tokAssign) {
        if (this->nOperator == tokAssign && pLeft->IsSameAs(pDestination)) {
            codegen::GenerateValue(*this, opResult);
            return false;
        }
        if (const int c = GetCompoundAssignment(this->nOperator)) {
            const bool bCommutative = this->nOperator == tokPlus || this->nOperator == tokStar ||
                                      this->nOperator == tokAmpersand || this->nOperator == tokBar ||
                                      this->nOperator == tokCaret;
            if (pLeft->IsSameAs(pDestination))
                return codegen::EvaluateInto(*pRight, opResult, pDestination, c);
            if (bCommutative && pRight->IsSameAs(pDestination))
                return codegen::EvaluateInto(*pLeft, opResult, pDestination, c);
            // The value goes through the destination only at its own width: a narrower
            // destination would cut the left operand before a division, a wider one would
            // compute it without the wrap of the operands' width.
            if (codegen::IsDirectMemoryOperand(*pDestination) &&
                pDestination->GetResultDataType() == GetResultDataType() &&
                !CutsBeforeDivision(GetResultDataType(), IsSignedDestination(pDestination), c, pLeft)) {
                CSymbol* pTypedef = TypedefOf(pDestination);
                const bool bLeftAliases = pLeft->MayAliasExpression(pDestination);
                const bool bRightAliases = pRight->MayAliasExpression(pDestination);
                CExpression* pFirst = nullptr;
                CExpression* pSecond = nullptr;
                if (bLeftAliases && !bRightAliases) {
                    pFirst = pLeft; // read before the destination is written
                    pSecond = pRight;
                } else if (bRightAliases && !bLeftAliases && bCommutative) {
                    pFirst = pRight;
                    pSecond = pLeft;
                }
                if (pFirst) {
                    // A call asks for itself whether it may be built in the destination it reads.
                    if (CProcedureCallExpr* pCall = CallSeenThroughBrackets(pFirst)) {
                        codegen::EvaluateInto(*pCall, opResult, pDestination, tokAssign);
                    } else {
                        codegen::AssignInPlace(*this, pDestination, tokAssign, opResult);
                        codegen::GenerateStore(*pFirst, opResult, tokAssign, pTypedef);
                    }
                    codegen::GenerateStore(*pSecond, opResult, c, pTypedef);
                    return false;
                }
            }
        }
    }
    if (IsSplittableStore(nOperator) && !MayAliasExpression(pDestination) &&
        codegen::IsMemoryOperand(*pDestination)) {
        const bool bResult = codegen::AssignInPlace(*this, pDestination, nOperator, opResult);
        CBinaryExpr::GenerateStoreInPlace(opResult, nOperator);
        return bResult;
    }
    return CExpression::EvaluateInto(opResult, pDestination, nOperator);
}

void CBinaryExpr::GenerateStoreInPlace(COperand& opResult, int nOperator) {
    const SplitRow* pRow = FindSplit(nOperator, this->nOperator);
    if (!pLeft || !pRight || !pRow || !IsMemorySourceType(opResult.GetSourceType()) ||
        opResult.IsIndirectAccess() || opResult.GetDataType() == dtString ||
        (opResult.GetDataType() != GetResultDataType() && !ShiftIntoLong(this, opResult.GetDataType())) ||
        !TakesEveryWordOperation(opResult) ||
        CutsBeforeDivision(opResult.GetDataType(), opResult.IsSigned() && opResult.GetSignedFlag(),
                           pRow->nSecond, pLeft)) {
        codegen::GenerateStore(*this, opResult, nOperator, nullptr);
        return;
    }
    const int s = pRow->nSecond;
    const bool bComplexRightFirst = pRow->nFirst == tokAssign &&
                                    (s == tokPlusAssign || s == tokAndAssign || s == tokOrAssign ||
                                     s == tokTimesAssign || s == tokXorAssign) &&
                                    pLeft->IsSimpleOperand() && !pRight->IsSimpleOperand();
    // Every call leaves its value in the shared return value: a part with a call in it, computed
    // while that holds a partial value, would overwrite it. The value is then built elsewhere.
    if (opResult.GetSourceType() == srcFunctionReturn &&
        (HasSideEffects(bComplexRightFirst ? pLeft : pRight) ||
         (nOperator != tokAssign && HasSideEffects(this)))) {
        codegen::GenerateStore(*this, opResult, nOperator, nullptr);
        return;
    }
    if (bComplexRightFirst) {
        // The complex side is computed straight into the destination.
        codegen::GenerateStoreInPlace(*pRight, opResult, tokAssign);
        codegen::GenerateStoreInPlace(*pLeft, opResult, s);
        return;
    }
    codegen::GenerateStoreInPlace(*pLeft, opResult, pRow->nFirst);
    codegen::GenerateStoreInPlace(*pRight, opResult, s);
}

// ---- the conditional operator ---------------------------------------------------------------------

bool CConditionalExpr::EvaluateInto(COperand& opResult, CExpression* pDestination, int nOperator) {
    CInstruction* pAssign = NewLabelAt("Assign location");
    CInstruction* pTrue = NewLabelAt("True Assignment");
    CInstruction* pFalse = NewLabelAt("False Assignment");
    CInstruction* pEnd = NewLabelAt("End '?'");
    MoveInsertionPoint(pAssign);
    const bool bResult = codegen::AssignInPlace(*this, pDestination, tokAssign, opResult);
    CSymbol* pTypedef = TypedefOf(pDestination);
    if (pCondition)
        codegen::GenerateConditionalJump(*pCondition, pTrue, pFalse);
    // "x = c ? x : y": the part that is the destination itself leaves it as it is (storing it
    // would be reported as an internal fault of a valid program).
    // A part that may read the destination (an inline call whose body reads it) is computed
    // completely first: built in the destination, it would read its own first half.
    auto store = [&](CExpression* pPart) {
        if (!pPart || (nOperator == tokAssign && pDestination && pPart->IsSameAs(pDestination)))
            return;
        if (pDestination && CallSeenThroughBrackets(pPart) && pPart->MayAliasExpression(pDestination))
            pPart->CExpression::GenerateStore(opResult, nOperator, pTypedef);
        else
            codegen::GenerateStore(*pPart, opResult, nOperator, pTypedef);
    };
    MoveInsertionPoint(pTrue);
    store(pLeft);
    NewBranch(pos, pEnd);
    MoveInsertionPoint(pFalse);
    store(pRight);
    MoveInsertionPoint(pEnd);
    return bResult;
}

void CConditionalExpr::GenerateValue(COperand& opResult) {
    opResult.Clear();
    CInstruction* pStart = NewLabelAt("");
    CInstruction* pTrue = NewLabelAt("");
    CInstruction* pFalse = NewLabelAt("");
    CInstruction* pEnd = NewLabelAt("");
    MoveInsertionPoint(pStart);
    int nType = GetResultDataType();
    // A byte value is computed on as a short, as C promotes it: a byte temporary would carry the
    // operations that follow at byte width.
    if (nType <= dtByte || nType > dtString)
        nType = dtShort;
    AllocateTemporary(opResult, this, nType);
    if (pCondition)
        codegen::GenerateConditionalJump(*pCondition, pTrue, pFalse);
    MoveInsertionPoint(pTrue);
    if (pLeft)
        codegen::GenerateStoreInPlace(*pLeft, opResult, tokAssign);
    NewBranch(pos, pEnd);
    MoveInsertionPoint(pFalse);
    if (pRight)
        codegen::GenerateStoreInPlace(*pRight, opResult, tokAssign);
    MoveInsertionPoint(pEnd);
}
