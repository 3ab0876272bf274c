// The monitor statement: its block runs while the virtual machine watches a set of task events,
// and an event transfers control to the first catch clause whose mask it matches. The start
// instruction jumps to the first clause; each masked clause tests the task's event flags and
// passes on to the next clause when its events did not occur. With a constant event mask the
// clauses are checked against it at compile time.
#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/codegen/statement_dispatch.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/statements.h"
#include "compiler/ir/instruction_list.h"
#include "core/opcodes.h"

#include <vector>

namespace {

bool InEmitMonitors() {
    return TheCompilation().nCompilePass == passEmitCode;
}

CInstruction* Label(const char* pszName, const CSourcePosition& position = g_posNone) {
    CLabelInstruction* p = NewLabel(pszName);
    if (p)
        p->pos = position;
    return p;
}

void Place(CInstruction* pLabel) {
    if (InEmitMonitors())
        SetInsertionPoint(pLabel);
}

void BranchToEnd(CInstruction* pEnd) {
    if (CBranchInstruction* p = NewBranch(g_posNone, pEnd))
        p->SetComment("MONITOR end");
}

// The messages of the catch clauses against the monitored mask.
void CheckCatchClauses(CMonitorStatement& monitor, int32_t nMonitored) {
    int32_t nCovered = 0;
    bool bCatchAny = false;
    for (int i = 0; i < monitor.nCatchCount && i < CMonitorStatement::nMaxCatches; ++i) {
        const int32_t nMask = monitor.nCatchEventMasks[i];
        const CSourcePosition& at = monitor.posCatches[i];
        if (nMask == 0) {
            if (bCatchAny) {
                ReportTextAt(at, sevWarning, "'Catch' block for any event already encountered");
            } else {
                bCatchAny = true;
                if ((nCovered & nMonitored) == nMonitored)
                    ReportTextAt(at, sevWarning, "Catch handlers already exist for all events");
                else
                    nCovered |= nMonitored;
            }
        } else if (monitor.pCatchBlocks[i]) {
            if ((nCovered & nMask) != 0)
                ReportTextAt(at, sevWarning,
                             bCatchAny ? "Previous 'catch any' handler. Code unreachable."
                                       : "Previous catch clause already captures some of these events");
            else if ((nMask & ~nMonitored) != 0)
                ReportTextAt(at, sevError, "'Catch' block for non-monitored events");
        }
        nCovered |= nMask;
    }
    if ((nCovered & nMonitored) != nMonitored && !bCatchAny)
        ReportTextAtNode(&monitor, nCovered == 0 ? sevInfo : sevWarning,
                         nCovered == 0 ? "No catch handlers for 'monitor' statement"
                                       : "Catch handlers do not exist for all monitored events");
}

} // namespace

void CMonitorStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    CBlockStatement* pSaved = nullptr;
    EnterScope(pParentBlock, &pSaved);
    const int nClauses = nCatchCount < nMaxCatches ? nCatchCount : nMaxCatches;
    CInstruction* pStart = Label("MONITOR start", pos);
    CInstruction* pTry = Label("TRY part");
    std::vector<CInstruction*> catchLabels;
    for (int i = 0; i < nClauses; ++i)
        catchLabels.push_back(Label("CATCH part", pCatchBlocks[i] ? pCatchBlocks[i]->pos : posCatches[i]));
    catchLabels.push_back(Label("CATCH part")); // after the last clause: on to the end
    CInstruction* pEnd = Label("End MONITOR");

    Place(pStart);
    COperand events;
    if (pEventExpression)
        codegen::GenerateValue(*pEventExpression, events);
    if (InEmitMonitors() && !events.IsUndefined()) {
        auto* pMonitor = new CEventBranchInstruction(pos, events);
        pMonitor->SetTarget(catchLabels.front());
    }
    const bool bConstantMask = events.GetSourceType() == srcImmediate;
    const int32_t nMonitored = events.GetValue();
    ReleaseTemporary(events, this); // once, now that the start instruction holds the mask
    if (bConstantMask && InEmitMonitors())
        CheckCatchClauses(*this, nMonitored);

    Place(pTry);
    GenerateChildStatements();
    ReleaseTemporary(opResult, this);
    if (InEmitMonitors())
        new CCallInstruction(pos, opcExitEventMonitor, "ExitEventMonitor");
    BranchToEnd(pEnd);

    for (int i = 0; i < nClauses; ++i) {
        if (!pCatchBlocks[i])
            continue;
        Place(catchLabels[i]);
        const int32_t nMask = nCatchEventMasks[i];
        if (nMask != 0) {
            // The clause's own node owns the temporary's messages.
            CNumericConstExpr maskNode(nMask, GetTypeForDataType(dtShort));
            maskNode.pos = posCatches[i];
            const bool bShort = nMask >= -32768 && nMask <= 32767;
            COperand mask(srcImmediate, nMask, bShort ? dtShort : dtLong, "", true);
            COperand flags;
            AllocateTemporary(flags, &maskNode, dtShort);
            COperand taskEvents(23, 10, dtShort, "taskEvents", true);
            EmitOperation(&maskNode, flags, gopAssign, taskEvents);
            EmitOperation(&maskNode, flags, gopAnd, mask);
            EmitBranchIfEqual(&maskNode, ConstantZero(), flags, catchLabels[i + 1], posCatches[i], "");
        }
        codegen::GenerateStatement(*pCatchBlocks[i]);
        BranchToEnd(pEnd);
    }
    Place(catchLabels.back());
    Place(pEnd);
    CheckBlockTemporariesReleased(*this, this);
    LeaveScope(pSaved, pSaved);
}
