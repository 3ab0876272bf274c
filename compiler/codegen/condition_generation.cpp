// The conditional jumps of expressions, with the partial evaluation of && and ||, and the 0/1
// value of a condition. A construct that needs labels makes them one after another (they land in
// that order) and then emits each part after making the label in front of it the insertion point.
#include "compiler/codegen/element_addresses.h"
#include "compiler/codegen/expression_generation.h"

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

// A null target emits nothing, so a caller may pass a label it does not have. Without a position
// the branch is made with g_posNone.
void BranchTo(CInstruction* pTarget, const char* pszComment, const CSourcePosition& position = g_posNone) {
    if (!pTarget)
        return;
    if (CBranchInstruction* p = NewBranch(position, pTarget))
        if (pszComment)
            p->SetComment(pszComment);
}

// A random source counts as a constant here, so a comparison moves it to the left side just as it
// does a number.
bool IsConstantLike(const COperand& operand) {
    return operand.IsConstant() || operand.GetSourceType() == srcRandom;
}

// The truth constants of a logical value, made on first use.
const COperand& TruthConstant(bool bTrue, bool bByte) {
    static const COperand trueByte(srcImmediate, 1, dtByte, "true", true);
    static const COperand falseByte(srcImmediate, 0, dtByte, "false", true);
    static const COperand trueShort(srcImmediate, 1, dtShort, "true", true);
    static const COperand falseShort(srcImmediate, 0, dtShort, "false", true);
    if (bByte)
        return bTrue ? trueByte : falseByte;
    return bTrue ? trueShort : falseShort;
}

} // namespace

// R0 must arrive with its data type set, since that picks byte or short constants. The code ends
// up in label order: test, store 1, store 0, finish. It is generated in another order, with both
// stores first and the test last.
void GenerateLogicalValue(CExpression& node, COperand& R0) {
    const bool bByte = R0.GetDataType() == dtByte;
    CInstruction* pStart = NewLabelAt("Condition start", node.pos);
    CInstruction* pTrue = NewLabelAt("Condition True part");
    CInstruction* pFalse = NewLabelAt("Condition False part");
    CInstruction* pFinished = NewLabelAt("Logical Assignment Finished");
    MoveInsertionPoint(pTrue);
    EmitOperationFromCopy(TruthConstant(true, bByte), &node, R0, gopAssign);
    BranchTo(pFinished, nullptr);
    MoveInsertionPoint(pFalse);
    EmitOperationFromCopy(TruthConstant(false, bByte), &node, R0, gopAssign);
    BranchTo(pFinished, nullptr);
    // Going back to the start label puts the test above the two stores. Left at the false part, it
    // would land behind their branches.
    MoveInsertionPoint(pStart);
    codegen::GenerateConditionalJump(node, pTrue, pFalse);
    // Code generated after this call must follow both parts, so the insertion point is left at the
    // last label.
    MoveInsertionPoint(pFinished);
}

// The general case, which the operator classes fall back on: a constant becomes one unconditional
// branch, and any other expression is computed and compared with zero.
void CExpression::GenerateConditionalJump(CInstruction* pTrueLabel, CInstruction* pFalseLabel) {
    if (IsConstant()) {
        if (GetIntegerValue() != 0)
            BranchTo(pTrueLabel, "Goto true part");
        else
            BranchTo(pFalseLabel, "Goto false part");
        return;
    }
    COperand V;
    codegen::GenerateValue(*this, V);
    // The error is already reported; a zero stands in so that the branch below still has a defined
    // operand.
    if (V.IsUndefined()) {
        ReportTextAtNode(this, sevError,
                         FormatText("Internal failure in expression evaluation for '%s'", GetText().c_str()));
        V = COperand(srcImmediate, 0, dtShort, "Bad Expression");
    }
    // Zero leaves for the false label; every other value falls through to the branch to the true
    // label.
    EmitBranchIfEqual(this, ConstantZero(), V, pFalseLabel, pos, "");
    BranchTo(pTrueLabel, "Goto true part");
}

// Negation costs no instruction: the operand is generated with the two labels exchanged. A
// constant goes to the general case, which folds the whole expression, the negation included.
void CUnaryExpr::GenerateConditionalJump(CInstruction* pTrueLabel, CInstruction* pFalseLabel) {
    if (nOperator == tokNot && pOperand && !IsConstant()) {
        codegen::GenerateConditionalJump(*pOperand, pFalseLabel, pTrueLabel);
        return;
    }
    CExpression::GenerateConditionalJump(pTrueLabel, pFalseLabel);
}

namespace {
// Whether running the expression, or running it before the other operand, can be told from the
// outside: a call, a store, ++ or --, an element at a computed index (the bounds check may stop
// the robot), a division or remainder by a variable (by zero), a read through a reference or a
// pointer. A guard such as "j >= 0 && a[j] > 0" relies on its left side going first.
bool RunCanBeSeen(CExpression* pExpr) {
    if (!pExpr || pExpr->IsConstant())
        return false;
    if (pExpr->IsProcedureCall())
        return true;
    if (auto* pConditional = ExpressionAs<CConditionalExpr>(pExpr))
        return RunCanBeSeen(pConditional->pCondition) || RunCanBeSeen(pConditional->pLeft) ||
               RunCanBeSeen(pConditional->pRight);
    if (auto* pOperator = ExpressionAs<COperatorExpr>(pExpr)) {
        const int op = pOperator->nOperator;
        if (IsAssignmentOperator(op) || op == tokModAssign || op == tokXorAssign)
            return true;
        // x / y counts as visible, while for x / 4 the answer depends on x alone.
        if ((op == tokSlash || op == tokPercent) && pOperator->pRight && !pOperator->pRight->IsConstant())
            return true;
        return RunCanBeSeen(pOperator->pLeft) || RunCanBeSeen(pOperator->pRight);
    }
    if (auto* pUnary = ExpressionAs<CUnaryExpr>(pExpr)) {
        // sizeof does not run its operand, so even a call inside it does not count.
        if (pUnary->nOperator == tokSizeof)
            return false;
        if (pUnary->nOperator == tokIncrement || pUnary->nOperator == tokDecrement ||
            pUnary->nOperator == tokStar)
            return true;
        return RunCanBeSeen(pUnary->pOperand);
    }
    if (auto* pOne = ExpressionAs<CUnaryBaseExpr>(pExpr))
        return RunCanBeSeen(pOne->pOperand);
    // Access other than by a dot goes through a pointer and counts at once; with a dot, both sides
    // are asked.
    if (auto* pAccess = ExpressionAs<CMemberAccessExpr>(pExpr))
        return !pAccess->IsDotAccess() || RunCanBeSeen(pAccess->pStructSide) ||
               RunCanBeSeen(pAccess->pMemberSide);
    if (auto* pReference = ExpressionAs<CVariableRefExpr>(pExpr)) {
        if (pReference->pSymbol && pReference->pSymbol->nIndirection == indReference)
            return true;
        // a[3] passes this loop, a[i] does not.
        for (CExpression* pIndex : pReference->pIndices)
            if (pIndex && !pIndex->IsConstant())
                return true;
    }
    return false;
}
} // namespace

// Takes one of three routes: && and || become two chained jumps, a truth value compared with zero
// becomes that value's own jump, and other comparisons become one test and one branch. Constants
// and the remaining operators go to the general case.
void CBinaryExpr::GenerateConditionalJump(CInstruction* pTrueLabel, CInstruction* pFalseLabel) {
    const int op = nOperator;
    if (!pLeft || !pRight || IsConstant() ||
        !(IsComparisonOperator(op) || op == tokLogicalAnd || op == tokLogicalOr)) {
        CExpression::GenerateConditionalJump(pTrueLabel, pFalseLabel);
        return;
    }
    if (op == tokLogicalAnd || op == tokLogicalOr) {
        const int a = pLeft->GetComparisonKind();
        const int b = pRight->GetComparisonKind();
        // Kinds 0 and 1 put the right side first for both operators. Kinds 2 and 0 do so for &&
        // only, kinds 1 and 0 for || only. Equal kinds keep the written order.
        bool bRightFirst = op == tokLogicalAnd ? (a == 0 && b == 1) || (a == 2 && b != 2)
                                               : (a == 0 && b == 1) || (a == 1 && b != 1);
        // The right side goes first only where no one can tell.
        if (bRightFirst && (RunCanBeSeen(pLeft) || RunCanBeSeen(pRight)))
            bRightFirst = false;
        CExpression* pFirst = bRightFirst ? pRight : pLeft;
        CExpression* pSecond = bRightFirst ? pLeft : pRight;
        // The labels are made before either operand, so whatever labels the operands add land
        // between these three.
        CInstruction* pStart = NewLabelAt("Condition start");
        CInstruction* pPartial = NewLabelAt("Partial Logical Expression Evaluation");
        CInstruction* pEnd = NewLabelAt("Condition end");
        MoveInsertionPoint(pStart);
        // The first operand can settle the result alone: false ends an &&, true ends an ||, and
        // only the other outcome reaches the partial label. For a > 0 && b > 0 with a = 0, control
        // goes to the false label and b is not tested.
        if (op == tokLogicalAnd)
            codegen::GenerateConditionalJump(*pFirst, pPartial, pFalseLabel);
        else
            codegen::GenerateConditionalJump(*pFirst, pTrueLabel, pPartial);
        MoveInsertionPoint(pPartial);
        // Once control is here, the second operand alone decides, for either operator.
        codegen::GenerateConditionalJump(*pSecond, pTrueLabel, pFalseLabel);
        MoveInsertionPoint(pEnd);
        return;
    }
    if (op == tokEqual || op == tokNotEqual) {
        // Strings are ruled out before the integer value is asked for.
        const auto isZero = [](CExpression* p) {
            return p->IsConstant() && p->GetResultDataType() != dtString && p->GetIntegerValue() == 0;
        };
        CExpression* pLogical = nullptr;
        if (isZero(pLeft) && pRight->IsBooleanValue())
            pLogical = pRight;
        else if (isZero(pRight) && pLeft->IsBooleanValue())
            pLogical = pLeft;
        // (a < b) == 0 means the same as !(a < b), so == exchanges the labels and != keeps them.
        // No 0/1 value has to be built.
        if (pLogical) {
            if (op == tokEqual)
                codegen::GenerateConditionalJump(*pLogical, pFalseLabel, pTrueLabel);
            else
                codegen::GenerateConditionalJump(*pLogical, pTrueLabel, pFalseLabel);
            return;
        }
    }
    COperand VL, VR;
    // Both sides are computed in written order before any exchange, so the swap below changes
    // operand places and not the order of evaluation.
    codegen::GenerateValue(*pLeft, VL);
    codegen::GenerateValue(*pRight, VR);
    int nRelationOp = op;
    // A lone constant goes to the left, and the relation is mirrored to keep its meaning: x > 5
    // becomes 5 < x. == and != read the same both ways and stay as they are.
    if (IsConstantLike(VR) && !IsConstantLike(VL)) {
        std::swap(VL, VR);
        switch (op) {
        case tokGreater:
            nRelationOp = tokLess;
            break;
        case tokLess:
            nRelationOp = tokGreater;
            break;
        case tokGreaterEqual:
            nRelationOp = tokLessEqual;
            break;
        case tokLessEqual:
            nRelationOp = tokGreaterEqual;
            break;
        default:
            break;
        }
    }
    // The test branches when its relation (0 ">", 1 "<", 2 "==", 3 "!=") does not hold.
    int nRelation = 0;
    // > and < test themselves and branch to the false label on failure. The other four test their
    // opposite, so failure means the comparison holds and the branch goes to the true label. For x
    // >= 5, swapped to 5 <= x, the test is 5 > x: x = 7 fails it and goes to true, x = 3 passes it
    // and falls through.
    bool bToFalse = true;
    switch (nRelationOp) {
    case tokGreater:
        nRelation = 0;
        break;
    case tokLess:
        nRelation = 1;
        break;
    case tokEqual:
        nRelation = 3;
        bToFalse = false;
        break;
    case tokNotEqual:
        nRelation = 2;
        bToFalse = false;
        break;
    case tokGreaterEqual:
        nRelation = 1;
        bToFalse = false;
        break;
    default: // <=
        nRelation = 0;
        bToFalse = false;
        break;
    }
    EmitTestAndBranch(this, VL, nRelation, VR, bToFalse ? pFalseLabel : pTrueLabel, pos, "");
    // The test branches for one outcome only, so the other needs this branch to the opposite
    // label.
    if (bToFalse)
        BranchTo(pTrueLabel, "Goto true part");
    else
        BranchTo(pFalseLabel, "Goto false part");
}
