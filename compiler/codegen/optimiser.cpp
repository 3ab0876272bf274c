// The optimiser's driver: reads one code segment's finished instruction list and runs the passes
// over it in their order (no-ops and comments out, jumps to the next instruction and over jumps,
// dead code, shared tails, code pulled in front of jumps, proven bounds checks, constant arithmetic
// and idioms, three-operand collapse), each pass in a file of its own (optimiser_*.cpp), then
// relaxes the branches. It never looks at the syntax tree: every question goes to the instructions
// themselves (flow_questions.cpp). The trick that keeps it safe is the referrer bookkeeping: an
// instruction that goes hands its referrers to the one that takes its place, and nothing merges or
// moves across a jump target still referred to. Every loop is bounded; a bound reached is a Severe
// message at the segment, never a hang.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/optimiser_helpers.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/ir/compile_options.h"
#include "core/elapsed_time.h"
#include "core/platform_model.h"

#include <cassert>
#include <cstdint>

using optimiser::ListOf;
using optimiser::LoopBound;
using optimiser::On;
using optimiser::ReportUnsettled;

void ReportSelfLoops(CCodeSegment& segment) {
    for (CInstruction* p = ListOf(segment).GetFirst(); p; p = p->GetNext()) {
        if (p->IsBranch() && p->GetTarget() == p) {
            p->ReportError(sevWarning,
                           "Possible programming error. Infinite loop (unconditional branch to itself) "
                           "detected.");
        }
    }
}

namespace {

// Every target and every referrer is still an instruction of this list: a rewrite that dropped
// one fails here, in the sanitizer build, not at download.
void AssertListIsWhole([[maybe_unused]] CInstructionList& list) {
#ifndef NDEBUG
    int nWalked = 0;
    for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
        ++nWalked;
        assert(p->GetOwningList() == &list);
        assert(!p->GetTarget() || p->GetTarget()->GetOwningList() == &list);
        for (int i = 0; i < p->GetReferrerCount(); ++i) {
            assert(p->GetReferrer(i) && p->GetReferrer(i)->GetOwningList() == &list);
        }
    }
    assert(nWalked == list.GetCount());
#endif
}

} // namespace

void AssignInitialAddresses(CCodeSegment& segment) {
    AssignInstructionAddresses(segment, false);
}

namespace {
bool g_bOptimiserEnabled = true;
} // namespace

void SetOptimiserEnabled(bool bEnabled) {
    g_bOptimiserEnabled = bEnabled;
}

void OptimizeCodeSegment(CCodeSegment& segment) {
    CInstructionList& list = ListOf(segment);
    if (!list.GetFirst()) {
        return;
    }
    if (!g_bOptimiserEnabled) {
        RelaxBranches(segment);
        return;
    }
    const int64_t nStart = ElapsedTime();
    const bool bNoops = On(CompileOptions().EliminateNoops);
    const bool bComments = On(CompileOptions().EliminateComments);
    const bool bDead = On(CompileOptions().EliminateDeadCode);
    const bool bArith = On(CompileOptions().EliminateUnnecessaryArithmetic);
    const bool bJumps = On(CompileOptions().EliminateJumps);
    const bool bReorder = On(CompileOptions().ReorderCode);
    const bool bSameLineOnly = !On(CompileOptions().OptimizeJumps);
    const bool bCollapse =
        On(CompileOptions().CollapseTrinaryExpressions) && GetPlatformDescriptor().bCollapseTernary;

    if (bNoops || bComments) {
        RemoveNoopsAndComments(segment, false);
    }
    // A pass is run again only when what it looks at may have changed since a run that found
    // nothing. Jumps to the next instruction: when no jump that went stood directly after
    // another, and nothing but labels, markers and comments went since (code of no size between
    // a jump and its target keeps it what it was). Dead code: when nothing changed the list since
    // a look that found none, the removal of labels, markers and comments aside, which leaves
    // every instruction reached. The idioms: when no arithmetic instruction may have changed
    // since a look that found none and asked no flow question, as each answer then rests on the
    // instruction alone; with the arithmetic passes off only an encoding off its fixed point (or
    // the simplify hooks, where nothing collapses) edits one. Only the passes of the default
    // settings are relied on to report every change (a bound reached in double jumps or in
    // reordering stops them without saying what they moved).
    const bool bMaySettle = !bArith && !bJumps && !bReorder;
    bool bBranchesSettled = false;
    bool bDeadCodeSettled = false;
    bool bIdiomsSettled = false;
    bool bMarkersSettled = false;
    auto removeRedundantBranches = [&](bool bSomethingChanged) {
        if (bMaySettle && bBranchesSettled && !bSomethingChanged) {
            return false;
        }
        bool bMayEnableMore = false;
        const bool bRemoved = RemoveRedundantBranches(segment, ikBranch, bMayEnableMore);
        bBranchesSettled = !bMayEnableMore;
        return bRemoved;
    };
    const int nBound = LoopBound(list);
    int nRound = 0;
    for (bool bChanged = true; bChanged; ++nRound) {
        if (nRound >= nBound) {
            ReportUnsettled(segment, "branch loop");
            break;
        }
        bChanged = RemoveRedundantBoundsChecks(segment);
        bChanged = removeRedundantBranches(bChanged) || bChanged;
        if (bJumps) {
            bChanged = RemoveRedundantBranches(segment, ikTestAndBranch) || bChanged;
        }
    }
    auto rewriteIdioms = [&]() {
        if (bMaySettle && bIdiomsSettled) {
            return false;
        }
        bool bAskedFlow = false;
        const bool bRewritten = RewriteArithmeticIdioms(segment, bAskedFlow);
        bIdiomsSettled = !bRewritten && !bAskedFlow;
        return bRewritten;
    };
    // Answers whether an arithmetic instruction was encoded off its fixed point.
    auto assignAddresses = [&]() {
        bool bArithmeticReencoded = false;
        AssignInstructionAddresses(segment, false, bArithmeticReencoded);
        bIdiomsSettled = bIdiomsSettled && !bArithmeticReencoded;
        bBranchesSettled = bBranchesSettled && !bArithmeticReencoded;
        return bArithmeticReencoded;
    };
    int nPass = 0;
    for (nRound = 0;; ++nRound) {
        if (nRound >= nBound) {
            ReportUnsettled(segment, "main loop");
            break;
        }
        bool bChanged = false;
        assignAddresses();
        if (bArith) {
            bChanged = RunInstructionOperandHooks(segment) || bChanged;
            bChanged = RunInstructionSimplifyHooks(segment) || bChanged;
            bChanged = RemoveUnusedResults(segment) || bChanged;
            bChanged = FoldConstantArithmetic(segment) || bChanged;
        }
        const bool bIdioms = rewriteIdioms();
        if (bJumps) {
            bChanged = EliminateDoubleJumps(segment) || bChanged;
        }
        bChanged = removeRedundantBranches(bChanged || bIdioms) || bChanged;
        if (bJumps) {
            bChanged = RemoveRedundantBranches(segment, ikTestAndBranch) || bChanged;
        }
        if (bDead && (bChanged || bIdioms || !bDeadCodeSettled || !bMaySettle)) {
            const bool bRemoved = EliminateDeadCode(segment);
            bChanged = bRemoved || bChanged;
            bDeadCodeSettled = !bRemoved;
            bBranchesSettled = bBranchesSettled && !bRemoved;
        }
        if (!bChanged) {
            for (int n = 0; n < nBound && OptimizeBranchTails(segment, bSameLineOnly); ++n) {
                bChanged = true;
                bDeadCodeSettled = false;
                bBranchesSettled = false;
            }
        }
        if (bReorder && !bChanged) {
            for (int n = 0; n < nBound && ReorderCode(segment); ++n) {
                bChanged = true;
                bDeadCodeSettled = false;
                bBranchesSettled = false;
            }
        }
        if (bChanged || bIdioms) {
            bMarkersSettled = false;
        }
        if (bChanged) {
            continue;
        }
        // Once no-ops and comments went, nothing is left of them to go until the list changes.
        if ((bNoops || bComments) &&
            ((bMaySettle && bMarkersSettled) || !RemoveNoopsAndComments(segment, true))) {
            break;
        }
        bMarkersSettled = true;
        if (++nPass >= 2) {
            break;
        }
    }
    for (nRound = 0; ReplaceBranchesToReturn(segment); ++nRound) {
        if (nRound >= nBound) {
            ReportUnsettled(segment, "return replacement");
            break;
        }
    }
    bool bCollapseSettled = false;
    for (nRound = 0;; ++nRound) {
        if (nRound >= nBound) {
            ReportUnsettled(segment, "collapse loop");
            break;
        }
        const bool bArithmeticReencoded = assignAddresses();
        if (bCollapse) {
            // The last walk found no pair, and without the arithmetic passes only an encoding off
            // its fixed point can have made one since: the next walk would find none.
            if (bCollapseSettled && !bArithmeticReencoded && !bArith) {
                break;
            }
            if (!CollapseThreeOperand(segment, bCollapseSettled)) {
                break;
            }
            if (bArith) {
                bIdiomsSettled = false;
                RunInstructionSimplifyHooks(segment);
                RunInstructionOperandHooks(segment);
                RemoveUnusedResults(segment);
                FoldConstantArithmetic(segment);
            }
        } else {
            if (!RunInstructionSimplifyHooks(segment)) {
                break;
            }
            bIdiomsSettled = false;
            RemoveUnusedResults(segment);
        }
    }
    rewriteIdioms();
    for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
        p->Finalise();
    }
    AssertListIsWhole(list);
    RelaxBranches(segment);
    ReportSelfLoops(segment);
    RemoveEmptyStatementComments(segment);
    if (TheCompilation().pProgramNode) {
        TheCompilation().pProgramNode->nOptimisationTime += ElapsedTime() - nStart;
    }
}
