// What the operation generation's files share: the node's position, whether the code is being
// emitted, the byte operands that a wider operation reads otherwise, a constant's float value, and
// the move of an operand into a new temporary.
#pragma once
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/ir/operand.h"
#include "core/opcodes.h"
#include "core/syntax_object.h"

#include <string_view>

inline CSourcePosition OperationPositionOf(const CSyntaxObject* pNode) {
    return pNode ? pNode->pos : g_posNone;
}
inline bool InEmitPassForOperations() {
    return TheCompilation().nCompilePass == passEmitCode;
}
inline bool IsWordAddressedByte(const COperand& op) {
    const int t = op.GetSourceType();
    return op.GetDataType() == dtByte && (t == 58 || t == 59 || t == 61 || t == 62);
}
// A byte member in a word's or a long's cell: a wider operation would read the whole cell.
inline bool IsByteInCell(const COperand& op) {
    const int t = op.GetSourceType();
    return op.GetDataType() == dtByte && (t == srcWordArray || t == srcLongArray);
}
// A byte that a wider operation reads as more than its byte: it is read as its byte first.
inline bool IsByteReadAsWord(const COperand& op) {
    return IsWordAddressedByte(op) || IsByteInCell(op);
}

inline float ConstantAsFloat(const COperand& op) {
    return op.GetDataType() == dtFloat ? op.GetFloatValue() : static_cast<float>(op.GetValue());
}

// source into a new temporary of the type with the opcode; the temporary replaces the source.
inline void MoveIntoTemporary(const CSyntaxObject* pNode, COperand& operand, int nDataType, int nOpcode,
                              std::string_view strComment) {
    COperand temporary;
    AllocateTemporary(temporary, pNode, nDataType);
    EmitAssignment(pNode, nOpcode, temporary, operand, strComment);
    ReleaseUnlessSameTemporary(temporary, operand, pNode);
    operand = temporary;
}
