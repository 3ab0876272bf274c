// Constant folding: a simpler tree for a checked expression, commutative chains put in a standard
// order, constant subtrees folded into constant nodes (their values from the constant evaluation),
// a few comparisons rewritten. An operand that does something besides giving its value (a call, an
// assignment, ++ or --) is never folded away.
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/constant_folding_helpers.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

// Simplification steps give up after this many rounds at one node; every step makes the tree
// smaller or settles, so the limit only guards against a fault.
constexpr int kMaxSimplifyRounds = 10000;
constexpr int kMaxStandardizeIterations = 500;

bool IsFoldedOperator(int nOperator) {
    return OperatorHasFlag(nOperator, opfFolds);
}

// The operators whose chains are re-associated and whose constants are gathered.
bool IsAssociativeOperator(int nOperator) {
    return OperatorHasFlag(nOperator, opfAssociative);
}

bool IsString(CExpression* pExpr) {
    return pExpr && pExpr->GetResultDataType() == dtString;
}

// A new constant for a folded value, standing where the node stood.
CNumericConstExpr* MakeFoldedConstant(const CSyntaxObject* pAt, const COperand& op,
                                      const CTypeDescriptor& type) {
    CNumericConstExpr* pConstant = type.nDataType == dtFloat ? new CNumericConstExpr(op.GetFloatValue(), type)
                                                             : new CNumericConstExpr(op.GetValue(), type);
    pConstant->pos = pAt->pos;
    return pConstant;
}

CNumericConstExpr* MakeIntegerConstant(const CSyntaxObject* pAt, int32_t nValue,
                                       const CTypeDescriptor& type) {
    auto* pConstant = new CNumericConstExpr(nValue, type);
    pConstant->pos = pAt->pos;
    return pConstant;
}

// A long or a float operation keeps its width when a constant 0 drops out of it: the side left
// must be of its type. "(40000 & 15) + 1" is a long 1; the short 1 made the sum around it a short.
bool MayStandFor(CExpression* pNode, CExpression* pSide) {
    const int nNode = ResultDataType(pNode);
    return (nNode != dtLong && nNode != dtFloat) || ResultDataType(pSide) == nNode;
}

// Whether a sum or product of A, B and R computes at one width however it is bracketed: "L + s + s"
// of a long L adds each short as a long, and regrouped as "L + (s + s)" the shorts' own sum
// overflowed. A bitwise chain gives the same bits at either width.
bool RegroupsAtOneWidth(int nOperator, CExpression* pA, CExpression* pB, CExpression* pR) {
    if (OperatorClassOf(nOperator) != opArithmetic)
        return true;
    const auto width = [](CExpression* p) {
        const int n = ResultDataType(p);
        return n == dtByte ? dtShort : n;
    };
    const int a = width(pA);
    const int b = width(pB);
    const int r = width(pR);
    for (int n : {a, b, r})
        if (n < dtShort || n > dtFloat)
            return true;
    // Two constants regrouped together fold at once, to a long where their value leaves a short's
    // range: "s + 30000 + 30000" is a short sum of shorts, and 60000 would make it long.
    int nInner = std::max(b, r);
    if (pB->IsConstant() && pR->IsConstant()) {
        COperand opB, opR, opFolded;
        CTypeDescriptor typeB, typeR, typeFolded;
        pB->Evaluate(opB, typeB);
        pR->Evaluate(opR, typeR);
        FoldBinaryConstants(pB, opB, nOperator, opR, opFolded, typeFolded);
        int nFolded = typeFolded.nDataType == dtByte ? int(dtShort) : typeFolded.nDataType;
        if (nFolded == dtShort && (opFolded.GetValue() < -32768 || opFolded.GetValue() > 32767))
            nFolded = dtLong;
        nInner = std::max(nInner, nFolded);
    }
    const int nWhole = std::max({a, b, r});
    return std::max(a, b) == nWhole && nInner == nWhole;
}

// The 0 a product or quotient becomes, of the operation's type: a long 0 times a short is a long.
CNumericConstExpr* MakeZeroOfType(CExpression* pNode) {
    const int nNode = ResultDataType(pNode);
    if (nNode == dtFloat) {
        auto* pConstant = new CNumericConstExpr(0.0f, g_typeFloat);
        pConstant->pos = pNode->pos;
        return pConstant;
    }
    return MakeIntegerConstant(pNode, 0, nNode == dtLong ? g_typeLong : g_typeInt);
}

} // namespace

// ---- simplification ----------------------------------------------------------------------------

CExpression* SimplifyExpression(CExpression* pNode) {
    for (int nRound = 0; pNode && nRound < kMaxSimplifyRounds; ++nRound) {
        CExpression* pReplacement = pNode;
        if (!pNode->Simplify(pReplacement))
            break;
        if (pReplacement && pReplacement != pNode) {
            delete pNode;
            pNode = pReplacement;
        }
    }
    return pNode;
}

CExpression* SimplifyExpressionTree(CExpression* pNode) {
    if (!pNode)
        return nullptr;
    pNode->FinishStandardize();
    for (int nRound = 0; nRound < kMaxSimplifyRounds; ++nRound) {
        // A binary node's rewrite step is the finishing walk alone, and the walk that opens the
        // loop or closes each round has just been made: on the same tree it would change nothing.
        // (It could only if the standard order gave up on a chain, which takes more operators
        // than an expression may have.)
        bool bChanged = false;
        if (!pNode->Is<CBinaryExpr>()) {
            bChanged = pNode->RewriteStep(0);
            pNode->FinishStandardize();
        }
        CExpression* pResult = SimplifyExpression(pNode);
        if (pResult != pNode)
            bChanged = true;
        pNode = pResult;
        pNode->FinishStandardize();
        if (!bChanged)
            break;
    }
    return pNode;
}

bool CExpression::Simplify(CExpression*& pReplacement) {
    pReplacement = this;
    return false;
}

bool CExpression::RewriteStep(int /*nContext*/) {
    return false;
}

bool CProcedureCallExpr::Simplify(CExpression*& pReplacement) {
    pReplacement = nullptr;
    return false;
}

bool CUnaryBaseExpr::Simplify(CExpression*& pReplacement) {
    pReplacement = this;
    if (!pOperand)
        return false;
    CExpression* pSimplified = SimplifyExpression(pOperand);
    const bool bReplaced = pSimplified != pOperand;
    pOperand = pSimplified;
    return bReplaced;
}

bool CUnaryExpr::Simplify(CExpression*& pReplacement) {
    pReplacement = this;
    if (pOperand)
        pOperand = SimplifyExpression(pOperand);
    if (!pOperand || nOperator == tokSizeof || nOperator == tokAmpersand)
        return false;
    if (!pOperand->IsConstant()) {
        // !(a < b) is a >= b.
        if (nOperator == tokNot && pOperand->IsBinary() && IsComparisonOperator(pOperand->GetOperator())) {
            pOperand->SetOperator(NegateComparison(pOperand->GetOperator()));
            pReplacement = pOperand;
            pOperand = nullptr;
            return true;
        }
        return false;
    }
    COperand opValue;
    CTypeDescriptor typeValue;
    pOperand->Evaluate(opValue, typeValue);
    const int nDataType = opValue.GetDataType();
    if (nDataType >= dtByte && nDataType <= dtLong) {
        const int32_t v = opValue.GetValue();
        const uint32_t u = static_cast<uint32_t>(v);
        int32_t r = 0;
        switch (nOperator) {
        case tokPlus:
            r = v;
            break;
        case tokMinus:
            r = Negate(v);
            break;
        case tokIncrement:
            r = Wrap(u + 1u);
            break;
        case tokDecrement:
            r = Wrap(u - 1u);
            break;
        case tokNot:
            r = v == 0 ? 1 : 0;
            break;
        case tokTilde:
            r = ~v;
            break;
        default:
            return false;
        }
        // Of a long, the value is a long though it fits a short: "-(40000 - 39999)".
        pReplacement =
            MakeIntegerConstant(this, r, nDataType == dtLong && nOperator != tokNot ? g_typeLong : g_typeInt);
        return true;
    }
    if (nDataType == dtFloat) {
        const float f = opValue.GetFloatValue();
        float r = 0.0f;
        switch (nOperator) {
        case tokPlus:
            r = f;
            break;
        case tokMinus:
            r = -f;
            break;
        case tokIncrement:
            r = f + 1.0f;
            break;
        case tokDecrement:
            r = f - 1.0f;
            break;
        case tokNot:
            r = f == 0.0f ? 1.0f : 0.0f;
            break;
        default:
            return false; // ~ of a float is not folded
        }
        auto* pConstant = new CNumericConstExpr(r, g_typeFloat);
        pConstant->pos = pos;
        pReplacement = pConstant;
        return true;
    }
    return false;
}

bool CBinaryExpr::Simplify(CExpression*& pReplacement) {
    pReplacement = this;
    // 1. A true left side decides an || before the right side is looked at.
    if (pLeft)
        pLeft = SimplifyExpression(pLeft);
    if (nOperator == tokLogicalOr && pLeft && pLeft->IsConstant() && pLeft->GetIntegerValue() != 0) {
        pReplacement = MakeIntegerConstant(this, 1, g_typeInt);
        return true;
    }
    // 2. Nothing is simplified around a string.
    if (pRight)
        pRight = SimplifyExpression(pRight);
    if (!pLeft || !pRight || IsString(pLeft) || IsString(pRight))
        return false;
    // 3. and 4. A constant 0 on either side. Whether a side is constant is asked once: the
    // question walks an operator's whole operand tree, and nothing below changes before the rules
    // that ask it again.
    const bool bLeftConstant = pLeft->IsConstant();
    if (bLeftConstant && pLeft->GetIntegerValue() == 0) {
        if (nOperator == tokPlus && MayStandFor(this, pRight)) {
            pReplacement = pRight;
            ReleaseRight();
            return true;
        }
        if ((nOperator == tokStar || nOperator == tokSlash) && !HasSideEffects(pRight)) {
            pReplacement = MakeZeroOfType(this);
            return true;
        }
        if ((nOperator == tokShiftLeft || nOperator == tokShiftRight) && !HasSideEffects(pRight)) {
            // A shift has the width of what is shifted: a long 0 stays a long.
            pReplacement =
                MakeIntegerConstant(this, 0, ResultDataType(pLeft) == dtLong ? g_typeLong : g_typeInt);
            return true;
        }
    }
    const bool bRightConstant = pRight->IsConstant();
    if (bRightConstant && pRight->GetIntegerValue() == 0) {
        if ((nOperator == tokPlus || nOperator == tokMinus || nOperator == tokShiftLeft ||
             nOperator == tokShiftRight) &&
            MayStandFor(this, pLeft)) {
            pReplacement = pLeft;
            ReleaseLeft();
            return true;
        }
        if (nOperator == tokStar && !HasSideEffects(pLeft)) {
            pReplacement = MakeZeroOfType(this);
            return true;
        }
    }
    // 5. Two constants.
    if (bLeftConstant && bRightConstant) {
        if (!IsFoldedOperator(nOperator))
            return false;
        COperand opValue;
        CTypeDescriptor type;
        EvaluateOperands(pLeft, pRight, opValue, type);
        pReplacement = MakeFoldedConstant(this, opValue, type);
        return true;
    }
    // 6. Comparisons of two truth values.
    if (nOperator == tokEqual || nOperator == tokNotEqual)
        return NormalizeBooleanComparison(pReplacement);
    // 7. c1 op (c2 op x) becomes (c1 op c2) op x.
    if (IsAssociativeOperator(nOperator) && pRight->IsBinaryOperator(nOperator)) {
        auto* pInner = static_cast<CBinaryExpr*>(pRight);
        if (pInner->pLeft && pInner->pRight && bLeftConstant && pInner->pLeft->IsConstant()) {
            COperand opValue;
            CTypeDescriptor type;
            EvaluateOperands(pLeft, pInner->pLeft, opValue, type);
            CNumericConstExpr* pConstant = MakeIntegerConstant(this, opValue.GetValue(), type);
            CExpression* pRest = pInner->pRight;
            pInner->ReleaseRight();
            delete pInner;
            delete pLeft;
            pLeft = pConstant;
            pRight = pRest;
            return true;
        }
    }
    return false;
}

bool CBinaryExpr::NormalizeBooleanComparison(CExpression*& pReplacement) {
    pReplacement = this;
    if (nOperator != tokEqual && nOperator != tokNotEqual)
        return false;
    if (!pLeft || !pRight || !pLeft->IsBooleanValue() || !pRight->IsBooleanValue())
        return false;
    const bool bLeftTrue = pLeft->IsConstant() && pLeft->GetIntegerValue() != 0;
    const bool bRightTrue = !bLeftTrue && pRight->IsConstant() && pRight->GetIntegerValue() != 0;
    if (!bLeftTrue && !bRightTrue)
        return false;
    if (bLeftTrue) {
        delete pLeft;
        pLeft = pRight;
    } else {
        delete pRight;
    }
    auto* pFalse = new CNumericConstExpr(0, GetBoolType(), "false");
    pFalse->pos = pos;
    pRight = pFalse;
    nOperator = nOperator == tokEqual ? tokNotEqual : tokEqual;
    return true;
}

bool CBinaryExpr::SimplifyComparisonWithZero() {
    if (nOperator != tokEqual && nOperator != tokNotEqual)
        return false;
    // The constant 0 on the right is tried first.
    for (int nPass = 0; nPass < 2; ++nPass) {
        CExpression*& pZero = nPass == 0 ? pRight : pLeft;
        CExpression*& pOther = nPass == 0 ? pLeft : pRight;
        if (!pOther || !IsZeroConstant(pZero))
            continue;
        if (pOther->IsUnaryOperator(tokNot)) {
            auto* pNot = static_cast<CUnaryExpr*>(pOther);
            CExpression* pInner = pNot->pOperand;
            pNot->pOperand = nullptr;
            delete pNot;
            pOther = pInner;
            nOperator = NegateComparison(nOperator);
            return true;
        }
        if (pOther->IsBinary() && IsComparisonOperator(pOther->GetOperator())) {
            auto* pComparison = static_cast<CBinaryExpr*>(pOther);
            const int nInner = pComparison->nOperator;
            CExpression* pInnerLeft = pComparison->pLeft;
            CExpression* pInnerRight = pComparison->pRight;
            pComparison->ReleaseLeft();
            pComparison->ReleaseRight();
            delete pComparison;
            delete pZero;
            pLeft = pInnerLeft;
            pRight = pInnerRight;
            nOperator = nOperator == tokNotEqual ? nInner : NegateComparison(nInner);
            return true;
        }
    }
    return false;
}

bool CBinaryExpr::IsTrueWhenSymbolHolds(CSymbol* pSymbol, const COperand& value, CExpression* pTarget) {
    const auto refersTo = [pSymbol, pTarget](CExpression* pExpr) {
        return pExpr && pExpr->IsSimpleOperand() && !pExpr->IsConstant() && pExpr->GetSymbol() &&
               static_cast<CSymbol*>(pExpr->GetSymbol()) == pSymbol &&
               (!pTarget || (pTarget->IsSameAs(pExpr) && pExpr->IsSameAs(pTarget)));
    };
    const bool bLeft = refersTo(pLeft);
    const bool bRight = refersTo(pRight);
    if (!bLeft && !bRight)
        return false;
    auto* pConstant = value.GetDataType() == dtFloat
                          ? new CNumericConstExpr(value.GetFloatValue(), g_typeFloat)
                          : new CNumericConstExpr(value.GetValue(), g_typeInt);
    CBinaryExpr test(bLeft ? pConstant : pLeft, nOperator, bRight ? pConstant : pRight);
    test.pos = pos;
    const bool bTrue = test.IsConstant() && test.GetIntegerValue() != 0;
    test.ReleaseLeft();
    test.ReleaseRight();
    delete pConstant;
    return bTrue;
}

// ---- standard order ----------------------------------------------------------------------------

void CBinaryExpr::StandardizeExpression() {
    if (!pLeft || IsString(pLeft))
        return;
    for (int nIteration = 0;;) {
        pLeft->StandardizeExpression();
        if (pRight)
            pRight->StandardizeExpression();
        if (!IsAssociativeOperator(nOperator))
            return;
        if (++nIteration > kMaxStandardizeIterations) {
            ReportAtNode(this, sevSevere, "Infinite loop in standardizing expression syntax tree",
                         std::string());
            return;
        }
        // (A op B) op R becomes A op (B op R).
        if (!pLeft->IsBinaryOperator(nOperator))
            return;
        auto* pInner = static_cast<CBinaryExpr*>(pLeft);
        CExpression* pA = pInner->pLeft;
        if (!pA || !pInner->pRight || !pRight || !RegroupsAtOneWidth(nOperator, pA, pInner->pRight, pRight))
            return;
        pInner->pLeft = pInner->pRight;
        pInner->pRight = pRight;
        pLeft = pA;
        pRight = pInner;
    }
}

void CBinaryExpr::FinishStandardize() {
    if (!pLeft || IsString(pLeft))
        return;
    pLeft->FinishStandardize();
    if (pRight)
        pRight->FinishStandardize();
}

bool CBinaryExpr::RewriteStep(int /*nContext*/) {
    FinishStandardize();
    return false;
}

bool CBinaryExpr::OrderOperands(CExpression* pTarget) {
    if (!pLeft || !pRight || IsString(pLeft))
        return false;
    bool bSwapped = false;
    if (pLeft->GetOrderRank(pTarget) > pRight->GetOrderRank(pTarget)) {
        std::swap(pLeft, pRight);
        bSwapped = true;
    }
    FinishStandardize();
    return bSwapped;
}

void CConditionalExpr::StandardizeExpression() {
    for (CExpression* pPart : {pCondition, pLeft, pRight})
        if (pPart)
            pPart->StandardizeExpression();
}

void CConditionalExpr::FinishStandardize() {
    for (CExpression* pPart : {pCondition, pLeft, pRight})
        if (pPart)
            pPart->FinishStandardize();
}

bool CConditionalExpr::RewriteStep(int nContext) {
    for (CExpression* pPart : {pCondition, pLeft, pRight}) {
        if (!pPart)
            continue;
        const bool bChanged = pPart->RewriteStep(nContext);
        pPart->FinishStandardize();
        if (bChanged)
            return true;
    }
    return false;
}

void CUnaryBaseExpr::StandardizeExpression() {
    if (pOperand)
        pOperand->StandardizeExpression();
}

void CUnaryBaseExpr::FinishStandardize() {
    if (pOperand)
        pOperand->StandardizeExpression();
}

bool CUnaryBaseExpr::RewriteStep(int nContext) {
    if (!pOperand)
        return false;
    const bool bChanged = pOperand->RewriteStep(nContext);
    pOperand->FinishStandardize();
    return bChanged;
}
