// The questions the optimiser asks of the instructions, and the helpers they share: whether two
// operands may touch the same memory, the value an operand is known to hold at an instruction,
// and which half of a bound the backward walk is asked to prove.
#pragma once

class CInstruction;
class COperand;

// Whether the memory of the two operands may overlap: byte ranges for direct variables (a byte
// inside a long, a word inside a float); anything reached through an index or an address may
// touch any memory. Constants overlap nothing.
bool OperandsMayOverlap(const COperand& a, const COperand& b);

// The value the memory operand x holds on entry to instruction pAt, found by walking back over
// straight code (at most 30 steps, never past the fence): a short immediate or a memory operand
// that nothing on the way changes.
bool FindKnownValue(const COperand& x, const CInstruction* pFence, CInstruction* pAt, COperand& value);

// The backward walk proves one half of a bound at a time: the index is at most the limit, or the
// index is not negative. A bounds check goes only when both halves hold.
enum eBoundQuestion : int {
    bqUpper = 0,
    bqLower = 1,
};
void SetBoundQuestion(int nQuestion);
int GetBoundQuestion();
