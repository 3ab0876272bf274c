#include "compiler/codegen/operand_text.h"

std::string FormatOperandText(const COperand& operand) {
    if (!operand.IsCommentEmpty()) {
        return operand.GetComment();
    }
    return OperandNameText(operand.GetStorageDataType(), operand.GetSourceType(), operand.GetValue());
}
