// The front end's two outward slots, code generation and the shell. They live below the driver,
// so that nothing under it calls up into it.
#include "compiler/frontend/compile_interfaces.h"

#include "core/slot.h"

namespace {

ICodeGeneration g_defaultCodeGeneration;
ICodeGeneration* g_pCodeGeneration = &g_defaultCodeGeneration;
ICompileShell g_defaultCompileShell;
ICompileShell* g_pCompileShell = &g_defaultCompileShell;

} // namespace

ICodeGeneration* SetCodeGeneration(ICodeGeneration* pGeneration) {
    return ReplaceSlot(g_pCodeGeneration, pGeneration, &g_defaultCodeGeneration);
}

ICodeGeneration& CodeGeneration() {
    return *g_pCodeGeneration;
}

ICompileShell* SetCompileShell(ICompileShell* pShell) {
    return ReplaceSlot(g_pCompileShell, pShell, &g_defaultCompileShell);
}

ICompileShell& CompileShell() {
    return *g_pCompileShell;
}
