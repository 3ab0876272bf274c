// Procedure calls: a call becomes, by the called procedure's kind, the expansion of a built-in
// with an "asm" byte list, a compile-time query of its argument, the statements of an inline
// procedure generated again at the call (inline_expansion.cpp), or a callSub of a subroutine. Here
// are the call node's value and stores, the subroutine call with its checks, and the operand
// lending between them.
#include "compiler/codegen/call_checks.h"
#include "compiler/codegen/call_generation_helpers.h"
#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/element_addresses.h"
#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/expression_generation.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/memory_allocation.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/codegen/statement_dispatch.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/instruction_list.h"
#include "core/format.h"
#include "core/opcodes.h"

#include <algorithm>
#include <vector>

namespace {

int ProcedureDataType(const CProcedureSymbol& procedure) {
    CTypeDescriptor type;
    procedure.GetResolvedType(type);
    return type.nDataType;
}

// Whether a call of the expanded procedure yields a value.
bool ReturnsValue(const CProcedureSymbol& procedure) {
    CTypeDescriptor type;
    procedure.GetResolvedType(type);
    switch (type.nBaseType) {
    case btNumeric:
    case btBool:
    case btBaseTypedef:
    case btStruct:
    case btTypedef:
        break;
    default:
        return false;
    }
    if (procedure.nProcedureKind != procInline)
        return true;
    return procedure.pCodeSegment && procedure.pCodeSegment->CountReturnStatements() > 0;
}

} // namespace

// ---- lending operands -----------------------------------------------------------------------------

void HoldOperandForProcedure(CProcedureSymbol* pProcedure, COperand& operand) {
    if (!IsMemoryOrIndirectIntrinsicSourceType(operand.GetSourceType()) ||
        operand.GetStorageClass() != scTemporary)
        return;
    operand.SetOperand(pProcedure ? pProcedure->pCodeSegment : nullptr, operand.GetSignedFlag(),
                       operand.GetSourceType(), operand.GetValue(), operand.GetDataType(), scHandedOver,
                       operand.GetFirstWord(), operand.GetWordCount(), operand.GetComment().c_str());
}

void ReleaseOperandFromProcedure(COperand& operand, CProcedureSymbol* /*pProcedure*/) {
    if (operand.GetStorageClass() != scHandedOver)
        return;
    operand.SetOperand(TheCompilation().pCurrentScope, operand.GetSignedFlag(), operand.GetSourceType(),
                       operand.GetValue(), operand.GetDataType(), scTemporary, operand.GetFirstWord(),
                       operand.GetWordCount(), operand.GetComment().c_str());
}

// ---- the call node --------------------------------------------------------------------------------

bool CheckProcedureDefined(CProcedureCallExpr& call) {
    CProcedureSymbol* pProcedure = call.pProcedure;
    if (!pProcedure)
        return false;
    if (pProcedure->nDeclarationState == declBodyAndPrototype || pProcedure->nProcedureKind == procIntrinsic)
        return true;
    if (pProcedure->nDeclarationState == declBad)
        ReportTextAtNode(&call, sevError,
                         FormatText("Undefined procedure '%s'", pProcedure->GetName().c_str()));
    else
        ReportTextAtNode(&call, sevError,
                         FormatText("No body declared for procedure '%s'. Global subroutine assumed.",
                                    pProcedure->GetName().c_str()));
    return false;
}

void CProcedureCallExpr::GenerateCall() {
    if (!pProcedure)
        return;
    switch (pProcedure->nProcedureKind) {
    case procBuiltIn:
        ExpandIntrinsicCall(*this);
        break;
    case procIntrinsic: {
        // A query of the argument: its value or its source type, as a constant.
        const int nQuery = GetParameterFunction();
        if ((nQuery != 1 && nQuery != 2) || !pFirstArgument || !pFirstArgument->pExpression)
            break;
        COperand V;
        codegen::GenerateValue(*pFirstArgument->pExpression, V);
        pProcedure->opReturnValue.SetIntegerConstant(nQuery == 1 ? V.GetValue() : V.GetSourceType(), dtShort,
                                                     nullptr);
        ReleaseTemporary(V, this);
        break;
    }
    case procInline:
        ExpandInlineCall(*this);
        break;
    case procSubroutine:
    case procTask:
        GenerateSubroutineCall(*this);
        break;
    default:
        break;
    }
}

void CProcedureCallExpr::GenerateValue(COperand& R0) {
    R0.Clear();
    if (!pProcedure || !CheckProcedureDefined(*this))
        return;
    CProcedureSymbol& P = *pProcedure;
    switch (P.nProcedureKind) {
    case procBuiltIn:
    case procInline: {
        const bool bValue = ReturnsValue(P);
        P.opReturnValue.Clear();
        if (bValue) {
            AllocateTemporary(P.opReturnValue, this, ProcedureDataType(P));
            // An unsigned byte function's value is read as one.
            if (ProcedureDataType(P) == dtByte && !P.IsSigned())
                P.opReturnValue.Retype(dtByte, false);
            HoldOperandForProcedure(&P, P.opReturnValue);
            if (P.nProcedureKind == procBuiltIn)
                opResult.CopyFrom(P.opReturnValue);
        }
        GenerateCall();
        if (bValue) {
            ReleaseOperandFromProcedure(P.opReturnValue, &P);
            R0 = P.opReturnValue;
            P.opReturnValue.Clear();
        }
        break;
    }
    case procIntrinsic:
        P.opReturnValue.Clear();
        GenerateCall();
        R0 = P.opReturnValue;
        break;
    default: {
        GenerateCall();
        // Copied out of the shared return operand at once, so that a second call in the same
        // expression does not overwrite it.
        const COperand shared = P.GetReturnOperand();
        if (shared.IsUndefined() || shared.GetDataType() > dtString)
            break;
        AllocateTemporary(R0, this, shared.GetDataType());
        EmitOperationFromCopy(shared, this, R0, gopAssign);
        break;
    }
    }
}

void CProcedureCallExpr::GenerateStore(COperand& target, int nOperator, CSymbol* /*pTypedef*/) {
    const int O = GetOperationForToken(nOperator);
    const bool bDirect =
        pProcedure && nOperator == tokAssign && pProcedure->nProcedureKind != procIntrinsic &&
        ProcedureDataType(*pProcedure) == target.GetDataType() && IsMemorySourceType(target.GetSourceType());
    if (!bDirect) {
        COperand V;
        codegen::GenerateValue(*this, V);
        EmitOperation(this, target, O, V);
        return;
    }
    if (!CheckProcedureDefined(*this))
        return;
    CProcedureSymbol& P = *pProcedure;
    if (P.nProcedureKind == procBuiltIn || P.nProcedureKind == procInline) {
        // The expansion computes straight into the target. The target stays the caller's as it
        // was: one that an enclosing expansion holds (its return operand) is still held after.
        const COperand original(target);
        P.opReturnValue = target;
        HoldOperandForProcedure(&P, P.opReturnValue);
        if (P.nProcedureKind == procBuiltIn)
            opResult.CopyFrom(P.opReturnValue);
        GenerateCall();
        P.opReturnValue.Clear();
        target = original;
        return;
    }
    GenerateCall();
    EmitOperationFromCopy(P.GetReturnOperand(), this, target, O);
}

bool CProcedureCallExpr::EvaluateInto(COperand& opResultOut, CExpression* pDestination, int nOperator) {
    if (!CheckProcedureDefined(*this))
        return false;
    const bool bResult = codegen::AssignInPlace(*this, pDestination, nOperator, opResultOut);
    if (pProcedure->nProcedureKind == procInline && nOperator == tokAssign && pDestination &&
        MayAliasExpression(pDestination)) {
        // The body reads the destination: built in it, the value would read its own first part.
        COperand V;
        codegen::GenerateValue(*this, V);
        EmitOperation(this, opResultOut, gopAssign, V);
        return bResult;
    }
    CSymbol* pTypedef = nullptr;
    if (pDestination) {
        CTypeDescriptor type;
        pDestination->GetResultType(type);
        pTypedef = type.pTypedef;
    }
    const bool bIntrinsic = pProcedure->nProcedureKind == procBuiltIn;
    if (bIntrinsic) {
        HoldOperandForProcedure(pProcedure, opResultOut);
        opResult.CopyFrom(opResultOut);
    }
    codegen::GenerateStore(*this, opResultOut, nOperator, pTypedef);
    if (bIntrinsic)
        ReleaseOperandFromProcedure(opResultOut, pProcedure);
    return bResult;
}

// ---- subroutine calls -----------------------------------------------------------------------------

// Whether a later argument of the call may touch the parameter (a call in it of the same
// procedure, or of one that calls it, stores into the parameter variables).
bool LaterArgumentTouches(CProcedureSymbol& procedure, CCallArgument* pArgument,
                          CIntrinsicParameterSymbol& parameter) {
    CCallArgument* pLater = pArgument ? pArgument->pNextArgument : nullptr;
    for (CSymbol* p = parameter.GetNextParameter(); p;) {
        auto* pNext = dynamic_cast<CIntrinsicParameterSymbol*>(p);
        if (!pNext)
            break;
        if (CExpression* pValue = ArgumentOrDefault(pLater, *pNext))
            if (pValue->MayReferenceSymbol(&parameter) || pValue->MayReferenceSymbol(&procedure))
                return true;
        pLater = pLater ? pLater->pNextArgument : nullptr;
        p = pNext->GetNextParameter();
    }
    return false;
}

// Whether the argument, built in its parameter, may store into that parameter before it is
// complete: an inline call computes straight into its target, and a call in it of the same
// procedure (or of one that calls it) stores into the parameter variables. A call of a subroutine
// finishes before its value is stored.
bool ArgumentTouchesItsParameter(CProcedureSymbol& procedure, CExpression& value,
                                 CIntrinsicParameterSymbol& parameter) {
    auto* pCall = dynamic_cast<CProcedureCallExpr*>(&value);
    if (pCall && pCall->pProcedure && pCall->pProcedure->nProcedureKind == procSubroutine)
        return false;
    return value.MayReferenceSymbol(&parameter) || value.MayReferenceSymbol(&procedure);
}

void GenerateSubroutineCall(CProcedureCallExpr& call) {
    CProcedureSymbol* pProcedure = call.pProcedure;
    if (!pProcedure)
        return;
    // Arguments that a later argument could overwrite wait in temporaries until every argument
    // has been computed.
    struct Staged {
        COperand destination;
        COperand value;
        CExpression* pValue;
    };
    std::vector<Staged> staged;
    CCallArgument* pArgument = call.pFirstArgument;
    for (CSymbol* p = pProcedure->GetFirstParameter(); p;) {
        auto* pParameter = dynamic_cast<CIntrinsicParameterSymbol*>(p);
        if (!pParameter)
            break;
        if (CExpression* pValue = ArgumentOrDefault(pArgument, *pParameter)) {
            CTypeDescriptor type;
            pParameter->GetResolvedType(type);
            switch (type.nBaseType) {
            case btNumeric:
            case btBool:
            case btBaseTypedef:
            case btString:
            case btStruct: {
                COperand destination;
                MakeVariableOperand(*pParameter, destination);
                const int nDataType = destination.GetDataType();
                if (pParameter->nIndirection == indReference) {
                    // The parameter holds the argument's RAM address.
                    COperand place;
                    codegen::GenerateLocation(*pValue, place);
                    EmitOperation(pValue, destination, opcAddressOf, place);
                } else if (nDataType >= dtByte && nDataType <= dtFloat &&
                           (LaterArgumentTouches(*pProcedure, pArgument, *pParameter) ||
                            ArgumentTouchesItsParameter(*pProcedure, *pValue, *pParameter))) {
                    Staged entry{destination, COperand(), pValue};
                    AllocateTemporary(entry.value, pValue, nDataType == dtByte ? dtShort : nDataType);
                    codegen::GenerateStore(*pValue, entry.value, tokAssign, type.pTypedef);
                    staged.push_back(entry);
                } else {
                    codegen::GenerateStore(*pValue, destination, tokAssign, type.pTypedef);
                }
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
        p = pParameter->GetNextParameter();
    }
    for (Staged& entry : staged)
        EmitOperation(entry.pValue, entry.destination, gopAssign, entry.value);
    CheckCallRecursion(*pProcedure, call.pos);
    pProcedure->bRead = 1;
    NewCallSub(call.pos, pProcedure->nProcedureIndex, pProcedure->GetName());
    if (InEmitCalls() && pProcedure->nProcedureIndex < 0)
        ReportTextAtNode(&call, sevError, "Call to invalid procedure number");
    CheckMultiTaskSubroutine(call);
}
