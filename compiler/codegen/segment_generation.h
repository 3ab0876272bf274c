// The walk that turns the checked tree into code: each task, subroutine and the program become a
// code segment with its prolog, its statements and its epilog; the compile driver reaches it
// through the code-generation interface installed here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CVariableSymbol;
class COperand;
class CSyntaxObject;
class CStatement;
class CDeclarationStatement;
struct CSourcePosition;

// Registers the code generator with the compile driver and the allocation hook with the parser.
void InstallCodeGeneration();

// The configuration block's set-up code in pass 2: a constant stored to a motor's or sensor's
// setting, and the opcode that defines the multiplexers.
void EmitConfigAssignConstant(int nSourceType, int nIndex, int nConstant, const CSourcePosition& position);
void EmitConfigGenericOpcode(const std::string& strMnemonic, const std::vector<uint8_t>& bytes,
                             const std::vector<std::string>& operandTexts, const CSourcePosition& position);

// Where a variable lives, as an operand (the block's base address applied).
void MakeVariableOperand(const CVariableSymbol& symbol, COperand& operand);
// The shared immediates 0 and 1 (short).
const COperand& ConstantZero();
const COperand& ConstantOne();
// The statement's code behind its statement-start comment: the comment keeps the statement's
// line on its first instruction when the optimiser takes out the labels and jumps before it.
void GenerateStartedStatement(CStatement& statement);
