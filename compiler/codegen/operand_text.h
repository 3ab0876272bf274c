// The texts of operands as listings, messages and the debugger show them.
#pragma once
#include "compiler/codegen/operand.h"

#include <string>

// The operand's comment when it has one, else the name of where it lives.
std::string FormatOperandText(const COperand& operand);
