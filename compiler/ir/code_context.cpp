/*
 * Keeps the current code context in a pointer that starts at a do-nothing default, so
 * CodeContext() dereferences it unchecked.
 */
#include "compiler/ir/code_context.h"

#include "core/slot.h"

namespace {
ICodeContext g_noCompileContext;
ICodeContext* g_pCodeContext = &g_noCompileContext;
} // namespace

ICodeContext* SetCodeContext(ICodeContext* pContext) {
    return ReplaceSlot(g_pCodeContext, pContext, &g_noCompileContext);
}

ICodeContext& CodeContext() {
    return *g_pCodeContext;
}
