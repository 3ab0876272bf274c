// The optimiser's shared helpers that are more than a line, the insertion point the rewrites make
// their new instructions at, and the flow helpers the passes and the flow questions ask: where
// control goes after an instruction, and whether only straight code follows one.
#include "compiler/codegen/optimiser_helpers.h"

#include "compiler/codegen/optimiser.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compile_state.h"
#include "core/format.h"

#include <cstdint>
#include <vector>

namespace {

// Gives the passes bounded walks along the flow and a scoped way to insert code.
// NextExecutedInstruction passes over markers, bounds checks and jumps to the instruction that
// runs next, and PathReads goes over the stretch between two instructions to see whether an
// operand is touched there. A ring of jumps cannot hang either walk: the first gives up at the
// 51st jump, the second after 200 steps. CInsertAfter changes the shared compilation scope and the
// list's insertion point only while the object lives.
constexpr int kNextExecutedBranches = 50;

} // namespace

namespace optimiser {

void ReportUnsettled(CCodeSegment& segment, const char* pszLoop) {
    ReportTextAtNode(&segment, sevSevere,
                     FormatText("Internal: optimiser %s did not settle in code segment '%s'", pszLoop,
                                segment.GetSegmentName().c_str()));
}

std::vector<CInstruction*>& Collect(CCodeSegment& segment, bool (*pWanted)(const CInstruction*),
                                    std::vector<CInstruction*>& v) {
    // The walk ends before the caller sees v, so the caller can remove the collected instructions
    // without disturbing it.
    v.clear();
    for (CInstruction* p = ListOf(segment).GetFirst(); p; p = p->GetNext()) {
        if (pWanted(p)) {
            v.push_back(p);
        }
    }
    return v;
}

void DeleteRedirecting(CInstruction* p, CInstruction* pTo) {
    if (pTo && pTo != p) {
        p->RedirectReferrersTo(pTo);
    }
    // The flag is true only without a pTo, the case in which the referrers go to the next
    // instruction.
    p->Remove(pTo == nullptr);
}

COperand MakeImmediate(int32_t v, const std::string& strComment) {
    COperand op;
    // 32767 still makes a dtShort, 32768 a dtLong.
    const bool bShort = v >= -32768 && v <= 32767;
    op.SetIntegerConstant(v, bShort ? dtShort : dtLong, nullptr);
    if (!strComment.empty()) {
        op.SetComment(strComment);
    }
    return op;
}

bool PathReads(CInstruction* pFrom, CInstruction* pTo, const COperand& operand) {
    CInstruction* p = pFrom->GetNext();
    for (int nStep = 0; p && p != pTo && nStep < 200; ++nStep) {
        // A write that invalidates the operand counts as a read too.
        if (p->ReadsOperand(operand) || p->Invalidates(operand)) {
            return true;
        }
        p = p->IsBranch() ? p->GetTarget() : p->GetNext();
    }
    // Stopping short of pTo, at the end of the list or at the step limit, answers true, so an
    // unfinished search never passes as "not read".
    return p != pTo;
}

} // namespace optimiser

CInsertAfter::CInsertAfter(CCodeSegment& segment, CInstruction* pAfter)
    : pSavedScope(TheCompilation().pCurrentScope), list(segment.code.instructions),
      pSavedPoint(list.GetInsertionPoint()) {
    // Both old values were saved by the initialisers above, before this line changes the scope.
    TheCompilation().pCurrentScope = &segment;
    list.SetInsertionPoint(pAfter);
}

CInsertAfter::~CInsertAfter() {
    list.SetInsertionPoint(pSavedPoint);
    TheCompilation().pCurrentScope = pSavedScope;
}

// ---- flow helpers ----------------------------------------------------------------------------------

CInstruction* NextExecutedInstruction(CInstruction* pFrom, bool& bJoined) {
    bJoined = false;
    CInstruction* p = pFrom ? pFrom->GetNext() : nullptr;
    // A referrer here means a branch can arrive without passing pFrom.
    if (p && p->GetReferrerCount() > 0) {
        bJoined = true;
    }
    int nBranches = 0;
    while (p) {
        const int k = p->GetKind();
        if (k == ikLabel || k == ikReleaseTemp || k == ikComment || k == ikBoundsCheck) {
            p = p->GetNext();
            if (p && p->GetReferrerCount() > 0) {
                bJoined = true;
            }
            continue;
        }
        // The flow has come back round to pFrom with nothing else to run, so there is no next
        // instruction.
        if (p == pFrom) {
            return nullptr;
        }
        if (p->IsBranch()) {
            CInstruction* pTarget = p->GetTarget();
            if (++nBranches > kNextExecutedBranches || !pTarget || pTarget == p || pTarget == pFrom) {
                return nullptr;
            }
            // Another path arrives at the target: a second referrer, or code falling into it.
            if (pTarget->GetReferrerCount() > 1 || (pTarget->GetPrevious() && pTarget->GetPrevious() != p &&
                                                    pTarget->GetPrevious()->FallsThrough())) {
                bJoined = true;
            }
            p = pTarget;
            continue;
        }
        return p;
    }
    return nullptr;
}

bool OnlyStraightCodeFollows(const CInstruction* pInstruction) {
    return pInstruction && pInstruction->OnlyUnreferencedFollow();
}
