// The check of one binary operation's operand types, with the messages it reports at the node:
// a check, above the symbols and the type texts it names.
#pragma once
#include "compiler/frontend/types.h"

#include <cstdint>
#include <optional>

class CSyntaxNode;

// Validates one binary operation and reports at the node what is wrong with it: the invalid
// operation as a Warning, typedef conversions once per compile. rightConstant holds the value of
// the right expression when there is one and it is constant. Answers whether the operation is
// valid (a typedef conversion makes it valid).
bool CheckOperandTypes(const CSyntaxNode* pNode, int nOperatorToken, const CTypeDescriptor& left,
                       const CTypeDescriptor& right, const std::optional<int32_t>& rightConstant);
