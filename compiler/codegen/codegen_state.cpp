#include "compiler/codegen/codegen_state.h"

#include "compiler/ir/instruction.h"

CCodeGenState g_codeGenState;

void CCodeGenState::Reset() {
    *this = CCodeGenState();
    ClearConstantPool();
    g_nFlowStamp = 0;
}
