// What the element addresses' files share: the words of an operand seen as a plain word variable.
#pragma once
#include "compiler/ir/operand.h"
#include "core/opcodes.h"

// The same words seen as a signed short word variable (43).
inline COperand AsPlainWord(const COperand& operand) {
    COperand word(operand);
    word.SetSourceType(srcGlobalWord);
    word.ForceDataType(dtShort, true);
    return word;
}
