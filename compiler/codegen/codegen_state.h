// The code generator's program-wide state in one place, reset by the compile driver before
// every compile: the task and subroutine tables, the optimiser's flow stamp and the flag that
// holds compiles off while a transfer reads the program objects on its worker thread.
#pragma once
#include <atomic>
#include <cstdint>

class CCodeSegment;

struct CCodeGenState {
    CCodeSegment* pTaskSegments[161] = {};
    CCodeSegment* pSubroutineSegments[160] = {};
    int32_t nFlowStamp = 0; // raised before each flow question

    void Reset();
};
extern CCodeGenState g_codeGenState;

// The transfer worker reads the opcode tables and the program objects without a lock, so no
// compile may replace them meanwhile; the transfer code sets this while it runs.
void SetProgramTransferRunning(bool bRunning);
bool IsProgramTransferRunning();
