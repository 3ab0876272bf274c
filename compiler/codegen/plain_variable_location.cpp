// The place of a variable reference at constant indices, enough for the expression code; to be
// folded into the element-address code, which handles every index.
#include "compiler/codegen/expression_generation.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/types.h"

namespace {

// A parameter of an expanded procedure (kinds 0 to 2) lives where its argument was bound.
bool IsBoundParameter(const CVariableSymbol& symbol) {
    return symbol.IsParameter() && (symbol.IsOfInlineProcedure() || symbol.IsOfBuiltInProcedure());
}

// A device value (neither memory nor a constant) is a word on the robot, whatever its declared
// type: a bool device variable is read and written as a short.
void WidenDeviceValue(COperand& operand) {
    const int t = operand.GetSourceType();
    if (operand.GetDataType() == dtByte && !IsMemorySourceType(t) && !operand.IsConstant() &&
        t != srcUndefined && t != srcCleared)
        operand.ForceDataType(dtShort, operand.GetSignedFlag());
}

void MakePlace(CVariableSymbol& symbol, COperand& operand) {
    if (IsBoundParameter(symbol)) {
        operand.CopyFrom(symbol.opValue);
        return;
    }
    MakeVariableOperand(symbol, operand);
    WidenDeviceValue(operand);
    // A reference parameter is reached through the address it holds.
    if (symbol.IsParameter() && symbol.nIndirection == indReference)
        FixUpReferenceOperand(operand, nullptr);
}

} // namespace

void CVariableRefExpr::GenerateValue(COperand& opResult) {
    GenerateLocation(opResult);
}

// An element at constant indices: a device array's element number, or a memory array's byte
// offset. Any other element stays undefined here, so its users report it.
void CVariableRefExpr::GenerateLocation(COperand& opResult) {
    opResult.Clear();
    if (!pSymbol)
        return;
    if (pSymbol->IsProcedure()) {
        // A task or subroutine named as a value: its number.
        opResult.SetIntegerConstant(pSymbol->GetConstantValue(), dtShort, pSymbol->GetName().c_str());
        return;
    }
    if (!IsIndexed()) {
        MakePlace(*pSymbol, opResult);
        return;
    }
    if (!HasConstantIndices() || pSymbol->IsStruct() || IsBoundParameter(*pSymbol))
        return;
    const CArrayBounds& bounds = pSymbol->GetDimensions();
    const int32_t n1 = bounds.dims[0].nElementCount;
    const int32_t n2 = bounds.dims[1].nElementCount;
    const int32_t i1 = pIndices[0]->GetIntegerValue();
    const int32_t i2 = pIndices[1] ? pIndices[1]->GetIntegerValue() : 0;
    if (i1 < 0 || (n1 > 0 && i1 >= n1) || i2 < 0 || (n2 > 0 && i2 >= n2) || (pIndices[1] && n2 == 0))
        return;
    const int32_t nElement = n2 > 0 ? i1 * n2 + i2 : i1;
    COperand place;
    MakeVariableOperand(*pSymbol, place);
    const int t = place.GetSourceType();
    const int32_t nBytes = nElement * OperandDataSize(place.GetDataType());
    if (t == srcGlobalWord && nBytes % 2 == 0)
        place.SetValue(place.GetValue() + nBytes / 2);
    else if (t == srcSignedByte || t == srcUnsignedByte)
        place.SetValue(place.GetValue() + nBytes);
    else if (!IsMemorySourceType(t) && !place.IsConstant() && t != srcUndefined && t != srcCleared)
        place.SetValue(place.GetValue() + nElement);
    else
        return;
    WidenDeviceValue(place);
    opResult = place;
}

bool CVariableRefExpr::IsMemoryOperand() {
    if (!pSymbol || pSymbol->IsProcedure())
        return false;
    COperand place;
    MakePlace(*pSymbol, place);
    return IsMemorySourceType(place.GetSourceType());
}

bool CVariableRefExpr::IsDirectMemoryOperand() {
    return HasConstantIndices() && IsMemoryOperand();
}
