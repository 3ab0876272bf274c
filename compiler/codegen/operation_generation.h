// Operation generation: statements and expressions ask for "destination op= source" or a test
// between two operands, and this layer decides what is emitted. It drops operations that change
// nothing, promotes or narrows the operands to types the opcodes accept, moves constants without
// an immediate form into temporaries or the constant pool, folds tests between two constants,
// and then makes the instruction. Instructions are made only in pass 2; pass 1 takes and gives
// back the same temporaries, so that it sizes what pass 2 uses. The node is where messages and
// temporaries belong.
#pragma once
#include "compiler/ir/operand.h"
#include "core/syntax_object.h"

#include <string>
#include <string_view>

class CInstruction;

// The generic operation of an operator or compound-assignment token; gopNone otherwise.
int GetOperationForToken(int nTokenCode);

// The instruction itself (pass 2; null otherwise): a string instruction for a string
// destination, else an arithmetic one. "Assignment to a constant value!" for a constant
// destination.
CInstruction* EmitAssignment(const CSyntaxObject* pNode, int nOperation, const COperand& destination,
                             const COperand& source, std::string_view strComment);
// The general entry; afterwards the source's temporary is given back.
void EmitOperation(const CSyntaxObject* pNode, COperand& destination, int nOperation, COperand& source,
                   std::string_view strComment = {});
// The same from a copy of the source, which is therefore not given back.
void EmitOperationFromCopy(const COperand& source, const CSyntaxObject* pNode, COperand& destination,
                           int nOperation);
void EmitStringOperation(const CSyntaxObject* pNode, COperand& destination, int nOperation, COperand& source,
                         std::string_view strComment);
// A copy that names the same place but owns no temporary.
COperand PlainCopy(const COperand& op);
// Jumps to the label when the relation (0 ">", 1 "<", 2 "==", 3 "!=") does not hold.
void EmitTestAndBranch(const CSyntaxObject* pNode, COperand& first, int nRelation, COperand& second,
                       CInstruction* pLabel, const CSourcePosition& position, std::string_view strComment);
void EmitBranchIfEqual(const CSyntaxObject* pNode, const COperand& first, COperand& second,
                       CInstruction* pLabel, const CSourcePosition& position, std::string_view strComment);

// Type conversions of an operand; the Convert… forms answer whether the operand was replaced
// by a new temporary, EmitConvertToShort whether code was emitted.
bool EmitConvertToShort(const CSyntaxObject* pNode, COperand& operand);
bool ConvertOperandToShort(const CSyntaxObject* pNode, COperand& operand);
bool ConvertOperandToLong(const CSyntaxObject* pNode, COperand& operand);
bool ConvertOperandToFloat(const CSyntaxObject* pNode, COperand& operand);
// A float or wide long constant into the pool (NXT, TETRIX) or into a temporary (RCX, true).
bool MoveFloatConstant(const CSyntaxObject* pNode, COperand& operand);
bool MoveLongConstant(const CSyntaxObject* pNode, COperand& operand);
// An operand brought to short, long or float in place or through a temporary; true when code
// did it, false when the operand itself changed (constants) or nothing was needed.
bool MakeShortOperand(const CSyntaxObject* pNode, COperand& operand);
bool MakeLongOperand(const CSyntaxObject* pNode, COperand& operand);
bool MakeFloatOperand(const CSyntaxObject* pNode, COperand& operand);
// destination op= source, directly where any destination accepts the operation, otherwise
// through a temporary of the destination's type. An undefined destination is reported.
void EmitIntoLocation(const CSyntaxObject* pNode, COperand& destination, int nOpcode, COperand& source);

// NXT and TETRIX carry a constant pool; the RCX does not.
bool PlatformHasConstantPool();
