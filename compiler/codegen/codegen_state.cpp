#include "compiler/codegen/codegen_state.h"

#include "compiler/ir/instruction.h"

CCodeGenState& CodeGenState() {
    CCompilation& compilation = TheCompilation();
    if (!compilation.pCodeGenPart)
        compilation.pCodeGenPart = std::make_unique<CCodeGenState>();
    return static_cast<CCodeGenState&>(*compilation.pCodeGenPart);
}

void CCodeGenState::Reset() {
    *this = CCodeGenState();
    ClearConstantPool();
    g_nFlowStamp = 0;
}

namespace {
std::atomic<bool> s_bTransferRunning{false};
}

void SetProgramTransferRunning(bool bRunning) {
    s_bTransferRunning.store(bRunning);
}
bool IsProgramTransferRunning() {
    return s_bTransferRunning.load();
}
