/*
 * Hangs the generator's state on the compilation as its pCodeGenPart, so callers reach it without
 * passing it around.
 */
#include "compiler/codegen/codegen_state.h"

#include "compiler/ir/instruction.h"

CCodeGenState& CodeGenState() {
    CCompilation& compilation = TheCompilation();
    if (!compilation.pCodeGenPart)
        compilation.pCodeGenPart = std::make_unique<CCodeGenState>();
    // The cast is unchecked and relies on pCodeGenPart holding nothing but a CCodeGenState.
    return static_cast<CCodeGenState&>(*compilation.pCodeGenPart);
}

void CCodeGenState::Reset() {
    *this = CCodeGenState();
    // The pool and the stamp live outside the struct, so the assignment above does not reach them.
    ClearConstantPool();
    g_nFlowStamp = 0;
}
