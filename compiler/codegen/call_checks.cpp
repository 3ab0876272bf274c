/*
 * Both checks run while a subroutine call is generated and do nothing outside the emitting pass.
 * CheckCallRecursion compares the calling segment with the procedure's first caller, kept in
 * CodeGenState().firstCalls, so its outcome depends on the order in which calls are generated. The
 * first call only makes that record; later calls are judged against it and do not replace it.
 * CheckMultiTaskSubroutine keeps no record and relies on a flag already set on the procedure
 * symbol.
 */
#include "compiler/codegen/call_checks.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/statement_dispatch.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbols.h"
#include "core/format.h"

namespace {

const char* const kRecursionText = "Recursive function calls not currently supported by VELTRA";

bool IsTaskSegment(CBlockStatement* pSegment) {
    auto* pCode = dynamic_cast<CCodeSegment*>(pSegment);
    return pCode && pCode->IsTask();
}

std::string SegmentName(CBlockStatement* pSegment) {
    auto* pCode = dynamic_cast<CCodeSegment*>(pSegment);
    return pCode ? pCode->GetSegmentName() : std::string();
}

// A null segment counts as owning nothing; otherwise a nonzero size or high-water mark is enough,
// and the class is ignored.
bool OwnsLocalMemory(CBlockStatement* pSegment) {
    if (!pSegment)
        return false;
    int32_t nSize = 0, nHighWaterMark = 0, nClass = 0;
    codegen::GetMemoryNeeds(*pSegment, nSize, nHighWaterMark, nClass);
    return nSize != 0 || nHighWaterMark != 0;
}

} // namespace

void CheckCallRecursion(CProcedureSymbol& procedure, const CSourcePosition& posCall) {
    if (TheCompilation().nCompilePass != passEmitCode)
        return;
    CBlockStatement* pCaller = GetCurrentCodeSegment();
    // try_emplace leaves an existing entry alone, so a later call sees the first caller and
    // position, not its own.
    auto [it, bFirst] = CodeGenState().firstCalls.try_emplace(&procedure, CFirstCall{pCaller, posCall});
    if (bFirst) {
        procedure.bRecursive = 0; // the mark, like the record, lives for one compile
        return;
    }
    const CFirstCall& first = it->second;
    CBlockStatement* pOwn = procedure.pCodeSegment;
    // The null test matters: without it a missing caller would match a procedure that has no code
    // segment.
    if (pCaller && pCaller == pOwn) {
        procedure.ReportMessage(sevError, kRecursionText);
        ReportTextAt(posCall, sevError, kRecursionText);
        procedure.bRecursive = 1;
        return;
    }
    // Only a first caller that is a task can lead to the warning below. A first call made by the
    // procedure itself was merely recorded, so it is reported here, when a later call meets the
    // record.
    if (!IsTaskSegment(first.pCaller)) {
        if (first.pCaller && first.pCaller == pOwn) {
            procedure.ReportMessage(sevError, kRecursionText);
            procedure.bRecursive = 1;
        }
        return;
    }
    // With first caller A, a call from task B warns, while another from A does not.
    if (!OwnsLocalMemory(pOwn) || !IsTaskSegment(pCaller) || pCaller == first.pCaller)
        return;
    const std::string strText = FormatText("Use 'inline' to avoid possible simultaneous variable memory "
                                           "access conflicts for\n    \t\t\tsubroutine "
                                           "'%s' called from multiple tasks '%s' and '%s'?",
                                           procedure.GetName().c_str(), SegmentName(first.pCaller).c_str(),
                                           SegmentName(pCaller).c_str());
    procedure.ReportMessage(sevWarning, strText);
    ReportTextAt(first.position, sevInfo, strText);
    ReportTextAt(posCall, sevInfo, strText);
}

void CheckMultiTaskSubroutine(CProcedureCallExpr& call) {
    if (TheCompilation().nCompilePass != passEmitCode || !call.pProcedure ||
        call.pProcedure->nProcedureKind != procSubroutine)
        return;
    if (call.pProcedure->bCalledFromSeveralTasks)
        ReportTextAtNode(&call, sevWarning,
                         "Subroutine called from multiple tasks not yet supported by VELTRA");
}
