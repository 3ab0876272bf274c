// What the arithmetic instruction's files share: the generic operations Special Math does, and the
// opcodes that convert a value from one data type to another.
#pragma once
#include "core/opcodes.h"

inline bool IsSpecialMath(int g) {
    return g == gopXorAssign || g == gopNegate || g == gopShiftLeft || g == gopShiftRight;
}
inline bool IsConversionOpcode(int n) {
    return IsDirectAssignmentOpcode(n);
}
