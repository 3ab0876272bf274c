// Expression code: the values, stores and conditional jumps of the operator, cast, conditional
// and call nodes, and the helpers they share with the statement code and the call expansions.
// Values travel in operands; an operand left undefined means there is no value. Temporaries that
// a value holds belong to whoever receives the value, who releases them.
#pragma once
#include "compiler/ir/operand.h"
#include "core/syntax_object.h"

#include <vector>

class CExpression;
class CInstruction;
class CLabelInstruction;
class CProcedureSymbol;
class CProcedureCallExpr;
class CCodeSegment;

// A label at the position (pass 2; null otherwise), and the insertion point moved to a label:
// code with several paths makes its labels first, then fills in behind each.
CLabelInstruction* NewLabelAt(const char* pszName, const CSourcePosition& position = g_posNone);
void MoveInsertionPoint(CInstruction* pLabel);

// Whether the operand, a block temporary big enough for the data type, can take a result; an
// indirect or indexed form is first turned into its plain word and given its own value.
bool ReuseTemporaryForResult(int nDataType, COperand& operand, const CSyntaxObject* pNode);
// The 0/1 value of a condition node into the result (byte constants for a byte result).
void GenerateLogicalValue(CExpression& node, COperand& result);
// The operator of an assignment "x o= y" for the binary operator o, or 0 when it has none.
int GetCompoundAssignment(int nOperator);
// The assignment and compound-assignment tokens "=", "+=" ... "^=".
bool IsStoreOperator(int nOperator);
// Whether the expression names storage that can be assigned.
bool IsLValueExpression(CExpression* pExpression);
// The value of an expression for something of the data type to take: on the RCX, which shifts
// at the width of what takes the result, a short shift taken by a long is shifted as a long.
void GenerateValueFor(CExpression* pExpression, int nDataType, COperand& value);

// A procedure's operand lent for one expansion or call: while held, a block temporary cannot be
// freed by the code inside; handing it back makes the current block its owner again.
void HoldOperandForProcedure(CProcedureSymbol* pProcedure, COperand& operand);
void ReleaseOperandFromProcedure(COperand& operand, CProcedureSymbol* pProcedure);

// Subroutine calls: the argument stores, the checks and the callSub.
bool CheckProcedureDefined(CProcedureCallExpr& call);
void GenerateSubroutineCall(CProcedureCallExpr& call);

// Inline and intrinsic expansion.
void ExpandInlineCall(CProcedureCallExpr& call);
void ExpandIntrinsicCall(CProcedureCallExpr& call);
// The statements of an inline procedure generated once more, at the current call (null in pass 1).
CCodeSegment* GenerateInlineFunctionBody(CCodeSegment& segment);
// Reserves the bytes a + b of an expansion in the current block's word map; false (index 0) with
// the out-of-memory message when they do not fit. The inverse frees them again.
bool AllocateBlockWords(int32_t a, int32_t b, int32_t& nWordIndex, int nDataType, const CSyntaxObject* pNode);
void FreeBlockWords(int32_t a, int32_t b, int32_t nWordIndex);
// The instruction of a built-in call from its "asm" item list (pass 2; null in pass 1); the
// extra operands are the arguments beyond the last parameter.
CInstruction* GenerateIntrinsicAsmCode(CCodeSegment& segment, CProcedureCallExpr& call,
                                       std::vector<COperand>& extraArguments);
