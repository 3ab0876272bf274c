// What the constant folding's files share: a 32-bit value wrapped and negated in two's complement,
// whether an expression is the constant 0, and the data type an expression gives.
#pragma once
#include "compiler/frontend/expressions.h"

#include <cstdint>

inline int32_t Wrap(uint32_t nValue) {
    return static_cast<int32_t>(nValue);
}
inline int32_t Negate(int32_t nValue) {
    return Wrap(0u - static_cast<uint32_t>(nValue));
}

inline bool IsZeroConstant(CExpression* pExpr) {
    return pExpr && pExpr->IsConstant() && pExpr->GetIntegerValue() == 0;
}

inline int ResultDataType(CExpression* pExpr) {
    CTypeDescriptor type;
    pExpr->GetResultType(type);
    return type.nDataType;
}
