#include "compiler/codegen/codegen_state.h"

#include "compiler/ir/instruction.h"

CCodeGenState g_codeGenState;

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
