// The locations and values of reference nodes: a variable with its indices (a reference parameter
// through its address, a bound parameter as its argument, a device value widened to a word), a
// struct member access, and a procedure named as a value.
#include "compiler/codegen/element_address_helpers.h"
#include "compiler/codegen/element_addresses.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/memory_allocation.h"
#include "compiler/codegen/operand_text.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/compile_options.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

namespace {

bool IsIntrinsicVariable(const CVariableSymbol& variable) {
    return variable.GetConstructorFlag();
}

bool IsPassedByReference(const CVariableSymbol& variable) {
    return variable.IsParameter() && variable.nIndirection == indReference;
}

// A parameter of an expanded procedure (built-in, query or inline) lives where its argument was
// bound: its operand is the argument's, not a place of its own.
bool IsBoundParameter(const CVariableSymbol& variable) {
    return variable.IsParameter() && (variable.IsOfInlineProcedure() || variable.IsOfBuiltInProcedure());
}

// The operand a reference to the variable starts from, before any index or fix-up.
void MakeReferenceBase(const CVariableSymbol& variable, COperand& operand) {
    if (IsBoundParameter(variable))
        operand.CopyFrom(variable.opValue);
    else
        MakeVariableOperand(variable, operand);
}

// The firmware's values are words: no byte opcode reaches a bool or byte device value.
void WidenDeviceValue(COperand& operand) {
    const int t = operand.GetSourceType();
    if (operand.GetDataType() == dtByte && !IsMemorySourceType(t) && !operand.IsConstant() &&
        t != srcUndefined && t != srcCleared)
        operand.ForceDataType(dtShort, operand.GetSignedFlag());
}

} // namespace

void CVariableRefExpr::GenerateLocation(COperand& opResult) {
    opResult.Clear();
    if (!pSymbol)
        return;
    CVariableSymbol& variable = *pSymbol;
    COperand opVariable;
    MakeReferenceBase(variable, opVariable);
    const bool bBoundParameter = IsBoundParameter(variable);
    if (!IsIndexed()) {
        if (IsIntrinsicVariable(variable) && variable.IsArray())
            ReportAtNode(this, sevError, "Missing array index on intrinsic variable '%s'",
                         variable.GetName());
        opResult.CopyFrom(opVariable);
        WidenDeviceValue(opResult);
        // A reference parameter is reached through the address it holds.
        if (!bBoundParameter && IsPassedByReference(variable))
            FixUpReferenceOperand(opResult, opResult.GetDataType(), this);
        return;
    }
    COperand opIndex;
    int32_t nConstant = 0;
    GenerateArrayIndex(variable, this, pIndices, opIndex, nConstant);
    const int32_t s = GetElementSize(variable);
    const bool bZeroIndex = opIndex.IsShortImmediate() && opIndex.GetValue() == 0;
    const int nSource = opVariable.GetSourceType();
    opResult.CopyFrom(opVariable);
    if (bZeroIndex && !IsIntrinsicVariable(variable) && !IsPassedByReference(variable)) {
        AddConstantByteOffset(this, opResult, nConstant * s);
    } else if (!IsMemorySourceType(nSource) && !opVariable.IsConstant()) {
        ApplyVariableIndex(opIndex, this, opResult, nConstant, 1, opVariable.GetSignedFlag());
    } else {
        if (!bBoundParameter && IsPassedByReference(variable))
            FixUpReferenceOperand(opResult, opResult.GetDataType(), this);
        ApplyVariableIndex(opIndex, this, opResult, nConstant * s, s, opVariable.GetSignedFlag());
    }
    if (!IsMemorySourceType(nSource) && !opVariable.IsConstant() && opResult.GetDataType() == dtByte)
        opResult.ForceDataType(dtShort, true);
    opResult.SetComment("");
}

void CVariableRefExpr::GenerateValue(COperand& opResult) {
    codegen::GenerateLocation(*this, opResult);
}

bool CVariableRefExpr::IsMemoryOperand() {
    if (!pSymbol)
        return false;
    COperand place;
    MakeReferenceBase(*pSymbol, place);
    return IsMemorySourceType(place.GetSourceType());
}

bool CVariableRefExpr::IsDirectMemoryOperand() {
    return HasConstantIndices() && codegen::IsMemoryOperand(*this);
}

void CMemberAccessExpr::GenerateLocation(COperand& opResult) {
    auto* pMember = dynamic_cast<CVariableRefExpr*>(pMemberSide);
    if (!pStructSide || !pMember || !pMember->pSymbol)
        return;
    bool bSigned = true;
    int32_t k = 0;
    int nDataType = dtShort;
    COperand opIndex;
    ComputeElementAddress(*pMember, bSigned, k, opIndex, nDataType);
    COperand opBase;
    codegen::GenerateLocation(*pStructSide, opBase);
    if (opBase.GetSourceType() == srcUndefined || opBase.IsUndefined()) {
        ReleaseTemporary(opIndex, this);
        return;
    }
    opIndex.SetComment("");
    CTypeDescriptor structType;
    pStructSide->GetResultType(structType);
    // A reference parameter of an expanded procedure is its argument's own place, not an address.
    if (auto* pReference = dynamic_cast<CVariableRefExpr*>(pStructSide);
        structType.nIndirection == indReference && pReference && pReference->pSymbol &&
        IsBoundParameter(*pReference->pSymbol))
        structType.nIndirection = indNone;
    // An element of an array of structs passed by reference is reached through the array's
    // address already: the element is the struct, not an address of one.
    if (pStructSide->IsIndexed())
        structType.nIndirection = indNone;
    auto finish = [&]() {
        // A word or long element is read and written as its cell, and the robot's narrower access
        // to a cell takes its low part: on a big-endian robot that is not the member at the
        // cell's start, so a narrower member is reached through its own address instead.
        const int nCell = opBase.GetSourceType();
        if (GetPlatformDescriptor().bBigEndian &&
            ((nCell == srcWordArray && nDataType == dtByte) ||
             (nCell == srcLongArray && (nDataType == dtByte || nDataType == dtShort))))
            MakeAddressOperand(opBase, this);
        opResult.CopyFrom(opBase);
        opResult.Retype(nDataType, bSigned);
        opResult.SetComment("");
    };
    if (structType.nIndirection == indNone) {
        if (opIndex.IsShortImmediate() && opIndex.GetValue() == 0 && k == 0) {
            finish();
            return;
        }
        if (IsMemorySourceType(opBase.GetSourceType()) && !opBase.IsIndirectAccess()) {
            if (opIndex.IsShortImmediate()) {
                AddConstantByteOffset(this, opBase, opIndex.GetValue() + k);
                finish();
                return;
            }
            AddConstantByteOffset(this, opBase, k);
            k = 0;
        }
    } else {
        // The pointer's value is the struct's address: it is copied, not its own address taken
        // (that would reach the pointer variable instead of the struct).
        COperand pointer;
        AllocateTemporary(pointer, this, dtShort);
        COperand value = AsPlainWord(opBase);
        if (CInstruction* pCopy = EmitAssignment(this, gopAssign, pointer, value, ""))
            pCopy->SetComment("Convert to RAM address [3]");
        ReleaseTemporary(opBase, this, true);
        opBase.CopyFrom(pointer);
        opBase.SetWordAddressed();
    }
    ApplyVariableIndex(opIndex, this, opBase, k, 1, !pStructSide->QueryStructBase());
    finish();
}

// A procedure named as a value: a task's or subroutine's number, for starting a task or passing a
// subroutine on; built-in procedures have none.
void CProcedureRefExpr::GenerateValue(COperand& opResult) {
    opResult.Clear();
    auto* pProcedure = dynamic_cast<CProcedureSymbol*>(pSymbol);
    if (!pProcedure)
        return;
    const int nKind = pProcedure->nProcedureKind;
    if (nKind == procBuiltIn || nKind == procIntrinsic) {
        opResult.SetIntegerConstant(0, dtShort, nullptr);
        return;
    }
    if (nKind < procSubroutine || nKind > procMainBody)
        return;
    opResult.SetIntegerConstant(pProcedure->nProcedureIndex, dtShort, pProcedure->GetName().c_str());
    if (!pProcedure->IsTask())
        ReportTextAtNode(
            this, sevWarning,
            FormatText("Possible invalid reference to procedure '%s'", pProcedure->GetName().c_str()));
}
