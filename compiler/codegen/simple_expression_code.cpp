// The least expression code that statements need until the expression generator exists: the
// values of variables, constants, assignments, the arithmetic operators through a temporary,
// ++/--, subroutine calls, and conditions as a test-and-branch between two operands.
#include "compiler/codegen/call_checks.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/opcodes.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/token.h"
#include "core/format.h"

namespace {

// A null label emits no jump, so control runs on into whatever code follows. The branch carries no
// source position on purpose: after a loop's test, MarkClosingJumps gives the condition's line
// only to jumps into the body that have none.
void BranchTo(CInstruction* pTarget) {
    if (pTarget)
        NewBranch(g_posNone, pTarget);
}

// Data type for the temporary of an arithmetic result. A type below dtShort is raised to it, and
// one outside dtByte to dtFloat falls back to it, so 100 + 100 keeps 200 where a signed byte would
// hold -56.
int ResultDataType(CExpression& expression) {
    CTypeDescriptor type;
    expression.GetResultType(type);
    return type.nDataType >= dtByte && type.nDataType <= dtFloat ? std::max<int>(type.nDataType, dtShort)
                                                                 : dtShort;
}

// Stores a value into a parameter or the target of an assignment.
void StoreInto(CExpression& node, COperand destination, int nOperation, COperand& source) {
    // With no operation emitted here, nothing would consume the source, so a temporary it may hold
    // is given back at once.
    if (nOperation == gopNone || source.IsUndefined() || destination.IsUndefined()) {
        ReleaseTemporary(source, &node);
        return;
    }
    EmitOperation(&node, destination, nOperation, source);
}

} // namespace

// A variable's value is where it lives.
void CVariableRefExpr::GenerateValue(COperand& opResult) {
    // A cleared operand is the signal for "no value": callers test IsUndefined and emit nothing
    // for it.
    opResult.Clear();
    if (pSymbol)
        GenerateLocation(opResult);
}

void CBinaryExpr::GenerateValue(COperand& opResult) {
    opResult.Clear();
    if (!pLeft || !pRight)
        return;
    // A constant expression is folded into an immediate before its operator is looked at, so it
    // costs no instructions and no temporary.
    if (IsConstant()) {
        CTypeDescriptor type;
        Evaluate(opResult, type);
        return;
    }
    const int nOperation = GetOperationForToken(nOperator);
    // The two extra tokens are tested by name so that they store into the left side whatever
    // IsAssignmentOperator answers; on the arithmetic path below, the result would stay in a
    // temporary and the target would not change.
    if (IsAssignmentOperator(nOperator) || nOperator == tokXorAssign || nOperator == tokModAssign) {
        COperand destination;
        pLeft->GenerateValue(destination);
        COperand source;
        pRight->GenerateValue(source);
        StoreInto(*this, destination, nOperation, source);
        // The assignment's value is the target's place itself. In "a = b = 3" the inner node
        // stores 3 in b and yields b, which the outer node then stores in a.
        opResult.CopyFrom(destination);
        return;
    }
    if (nOperation == gopNone)
        return; // comparisons and logical operators as values: the expression generator's
    COperand left;
    pLeft->GenerateValue(left);
    if (left.IsUndefined())
        return;
    COperand temporary;
    // The work is done in a temporary so that the left operand keeps its value: for a - b with 7
    // and 2, the temporary takes 7, then becomes 5, and a still holds 7.
    AllocateTemporary(temporary, this, ResultDataType(*this));
    // The left value is copied before the right side is generated. In f() + g() both calls answer
    // in the shared return operand, so g would otherwise overwrite f's result.
    EmitOperation(this, temporary, gopAssign, left);
    COperand right;
    pRight->GenerateValue(right);
    if (!right.IsUndefined())
        EmitOperation(this, temporary, nOperation, right);
    // The temporary is handed over still allocated; whoever takes the value must release it, as
    // GenerateConditionalJump does.
    opResult.CopyFrom(temporary);
}

// Emits one test that jumps when its relation fails, then a plain jump for when it holds. "<" and
// ">" use their own relation and fail to the false label; "<=" and ">=" use the opposite relation
// and fail to the true label.
void CBinaryExpr::GenerateConditionalJump(CInstruction* pTrueLabel, CInstruction* pFalseLabel) {
    // The test branches when its relation fails: 0 ">", 1 "<", 2 "==", 3 "!=".
    int nRelation = -1;
    bool bToFalse = true;
    switch (nOperator) {
    case tokGreater:
        nRelation = 0;
        break;
    case tokLess:
        nRelation = 1;
        break;
    case tokEqual:
        nRelation = 2;
        break;
    case tokNotEqual:
        nRelation = 3;
        break;
    // For 3 <= 5, "3 > 5" fails and the test jumps to true; for 7 <= 5, "7 > 5" holds and control
    // reaches the jump to false.
    case tokLessEqual: // not ">": branch to true when ">" fails
        nRelation = 0;
        bToFalse = false;
        break;
    case tokGreaterEqual:
        nRelation = 1;
        bToFalse = false;
        break;
    default:
        CExpression::GenerateConditionalJump(pTrueLabel, pFalseLabel);
        return;
    }
    COperand left;
    pLeft->GenerateValue(left);
    COperand right;
    pRight->GenerateValue(right);
    if (left.IsUndefined() || right.IsUndefined())
        return; // operands the stand-in expression code cannot make yet
    EmitTestAndBranch(this, left, nRelation, right, bToFalse ? pFalseLabel : pTrueLabel, pos, "");
    // The operands are given back only after the test that reads them has been emitted.
    ReleaseTemporary(right, this);
    ReleaseTemporary(left, this);
    BranchTo(bToFalse ? pTrueLabel : pFalseLabel);
}

// Any other condition: its value against 0.
void CExpression::GenerateConditionalJump(CInstruction* pTrueLabel, CInstruction* pFalseLabel) {
    COperand value;
    GenerateValue(value);
    if (value.IsUndefined())
        return;
    COperand zero(ConstantZero());
    // Relation 3 is "!=", which fails when the value is 0, so zero goes to the false label and
    // anything else reaches the jump to true.
    EmitTestAndBranch(this, value, 3, zero, pFalseLabel, pos, "");
    ReleaseTemporary(value, this);
    BranchTo(pTrueLabel);
}

void CUnaryExpr::GenerateValue(COperand& opResult) {
    opResult.Clear();
    if (!pOperand)
        return;
    if (IsConstant()) {
        CTypeDescriptor type;
        Evaluate(opResult, type);
        return;
    }
    if (nOperator == tokIncrement || nOperator == tokDecrement) {
        COperand destination;
        pOperand->GenerateValue(destination);
        if (destination.IsUndefined())
            return;
        // The operand is updated where it lives. The 1 is a shared constant, so it goes in through
        // a copy.
        EmitOperationFromCopy(ConstantOne(), this, destination,
                              nOperator == tokIncrement ? gopAdd : gopSubtract);
        opResult.CopyFrom(destination);
        return;
    }
    pOperand->GenerateValue(opResult);
}

// Stores each argument straight into its parameter's memory, then emits the call and yields the
// return operand. On an early return the result stays cleared, so callers see no value.
void CProcedureCallExpr::GenerateValue(COperand& result) {
    result.Clear();
    if (!pProcedure || pProcedure->nProcedureKind != procSubroutine)
        return; // inline and intrinsic expansion is the expression generator's
    if (pProcedure->nDeclarationState != declBodyAndPrototype) {
        if (pProcedure->nDeclarationState == declBad)
            ReportTextAtNode(this, sevError,
                             FormatText("Undefined procedure '%s'", pProcedure->GetName().c_str()));
        else
            ReportTextAtNode(this, sevError,
                             FormatText("No body declared for procedure '%s'. Global subroutine assumed.",
                                        pProcedure->GetName().c_str()));
        return;
    }
    CCallArgument* pArgument = pFirstArgument;
    // The parameters drive the walk, not the arguments: surplus arguments are not generated, and a
    // parameter without one gets no store.
    for (CSymbol* pParameter = pProcedure->GetFirstParameter(); pParameter;) {
        auto* pVariable = dynamic_cast<CIntrinsicParameterSymbol*>(pParameter);
        if (!pVariable)
            break;
        CExpression* pValue = pArgument ? pArgument->pExpression : nullptr;
        if (pValue) {
            CTypeDescriptor type;
            pVariable->GetResolvedType(type);
            switch (type.nBaseType) {
            case btNumeric:
            case btBool:
            case btBaseTypedef:
            case btString:
            case btStruct: {
                COperand destination;
                MakeVariableOperand(*pVariable, destination);
                COperand source;
                pValue->GenerateValue(source);
                StoreInto(*this, destination, gopAssign, source);
                break;
            }
            case btWord:
                ReportTextAtNode(pValue, sevError, "'word' type argument cannot be passed to a subroutine");
                break;
            default:
                break;
            }
        }
        pArgument = pArgument ? pArgument->pNextArgument : nullptr;
        pParameter = pVariable->GetNextParameter();
    }
    CheckCallRecursion(*pProcedure, pos);
    pProcedure->bRead = 1;
    NewCallSub(pos, pProcedure->nProcedureIndex, pProcedure->GetName());
    // The index is judged only in the emitting pass; in other passes a negative one goes
    // unreported.
    if (nCompilePass == passEmitCode && pProcedure->nProcedureIndex < 0)
        ReportTextAtNode(this, sevError, "Call to invalid procedure number");
    CheckMultiTaskSubroutine(*this);
    // This is the procedure's return operand, not a fresh temporary, so a caller that needs the
    // value beyond a later call must copy it first.
    result = pProcedure->GetReturnOperand();
}
