#include "compiler/codegen/codegen_state.h"

CCodeGenState g_codeGenState;

void CCodeGenState::Reset() {
    const uint32_t nNextSerial = nCompileSerial + 1;
    *this = CCodeGenState();
    nCompileSerial = nNextSerial;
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
