// The walk that turns the checked tree into code: each task, subroutine and the program become a
// code segment with its prolog, its statements and its epilog; the compile driver reaches it
// through the code-generation interface installed here.
#pragma once
#include <string>

class CVariableSymbol;
class COperand;
class CSyntaxObject;
class CStatement;
class CDeclarationStatement;

// Registers the code generator with the compile driver and the allocation hook with the parser.
void InstallCodeGeneration();

// Where a variable lives, as an operand (the block's base address applied).
void MakeVariableOperand(const CVariableSymbol& symbol, COperand& operand);
// The shared immediates 0 and 1 (short).
const COperand& ConstantZero();
const COperand& ConstantOne();
// "Statement Code for line %d" / "%d.%d" of a statement.
std::string FormatStatementComment(const CSyntaxObject& statement);
// The statement's code behind its statement-start comment: the comment keeps the statement's
// line on its first instruction when the optimiser takes out the labels and jumps before it.
void GenerateStartedStatement(CStatement& statement);
