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

namespace {

// One segment's optimisation: the switches read once, and what each pass last found, so that a
// pass runs again only when what it looks at may have changed since a run that found nothing.
// Jumps to the next instruction: when no jump that went stood directly after another, and
// nothing but labels, markers and comments went since (code of no size between a jump and its
// target keeps it what it was). Dead code: when nothing changed the list since a look that found
// none, the removal of labels, markers and comments aside, which leaves every instruction reached.
// The idioms: when no arithmetic instruction may have changed since a look that found none and
// asked no flow question, as each answer then rests on the instruction alone; with the
// arithmetic passes off only an encoding off its fixed point (or the simplify hooks, where
// nothing collapses) edits one. Only the passes of the default settings are relied on to report
// every change (a bound reached in double jumps or in reordering stops them without saying what
// they moved).
class COptimiserRun {
  public:
    explicit COptimiserRun(CCodeSegment& segment) : m_segment(segment) {}

    void Run() {
        if (bNoops || bComments) {
            RemoveNoopsAndComments(m_segment, false);
        }
        // Every loop is bounded by the list as the passes find it.
        m_nBound = LoopBound(ListOf(m_segment));
        SettleBranches();
        RunMainLoop();
        ReplaceBranchesToReturns();
        CollapseAndSimplify();
        if (bArith) {
            // Every test that can be decided is: a division by a zero is folded where it can run.
            FoldConstantArithmetic(m_segment, true);
        }
        RewriteIdioms();
    }

  private:
    // Bounds checks and jumps to the next instruction, before anything else moves.
    void SettleBranches() {
        int nRound = 0;
        for (bool bChanged = true; bChanged; ++nRound) {
            if (nRound >= m_nBound) {
                ReportUnsettled(m_segment, "branch loop");
                break;
            }
            bChanged = RemoveRedundantBoundsChecks(m_segment);
            bChanged = RemoveBranchesToNext(bChanged) || bChanged;
            if (bJumps) {
                bChanged = RemoveRedundantBranches(m_segment, ikTestAndBranch) || bChanged;
            }
        }
    }

    // The passes in their order until a round changes nothing, twice over once the markers went.
    void RunMainLoop() {
        int nPass = 0;
        for (int nRound = 0;; ++nRound) {
            if (nRound >= m_nBound) {
                ReportUnsettled(m_segment, "main loop");
                break;
            }
            bool bIdioms = false;
            bool bChanged = RunMainRound(bIdioms);
            if (!bChanged) {
                bChanged = MoveCode();
            }
            if (bChanged || bIdioms) {
                m_bMarkersSettled = false;
            }
            if (bChanged) {
                continue;
            }
            // Once no-ops and comments went, nothing is left of them to go until the list changes.
            if ((bNoops || bComments) &&
                ((bMaySettle && m_bMarkersSettled) || !RemoveNoopsAndComments(m_segment, true))) {
                break;
            }
            m_bMarkersSettled = true;
            if (++nPass >= 2) {
                break;
            }
        }
    }

    // One round of the arithmetic, idiom, jump and dead-code passes; true when one changed the list.
    bool RunMainRound(bool& bIdioms) {
        bool bChanged = false;
        AssignAddresses();
        if (bArith) {
            bChanged = RunInstructionOperandHooks(m_segment) || bChanged;
            bChanged = RunInstructionSimplifyHooks(m_segment) || bChanged;
            bChanged = RemoveUnusedResults(m_segment) || bChanged;
            bChanged = FoldConstantArithmetic(m_segment) || bChanged;
        }
        bIdioms = RewriteIdioms();
        if (bJumps) {
            bChanged = EliminateDoubleJumps(m_segment) || bChanged;
        }
        bChanged = RemoveBranchesToNext(bChanged || bIdioms) || bChanged;
        if (bJumps) {
            bChanged = RemoveRedundantBranches(m_segment, ikTestAndBranch) || bChanged;
        }
        if (bDead && (bChanged || bIdioms || !m_bDeadCodeSettled || !bMaySettle)) {
            const bool bRemoved = EliminateDeadCode(m_segment);
            bChanged = bRemoved || bChanged;
            m_bDeadCodeSettled = !bRemoved;
            m_bBranchesSettled = m_bBranchesSettled && !bRemoved;
        }
        return bChanged;
    }

    // Shared tails, then code pulled in front of jumps, once the other passes found nothing.
    bool MoveCode() {
        bool bChanged = false;
        for (int n = 0; n < m_nBound && OptimizeBranchTails(m_segment, bSameLineOnly); ++n) {
            bChanged = true;
            MarkFlowUnsettled();
        }
        if (bReorder && !bChanged) {
            for (int n = 0; n < m_nBound && ReorderCode(m_segment); ++n) {
                bChanged = true;
                MarkFlowUnsettled();
            }
        }
        return bChanged;
    }

    void ReplaceBranchesToReturns() {
        for (int nRound = 0; ReplaceBranchesToReturn(m_segment); ++nRound) {
            if (nRound >= m_nBound) {
                ReportUnsettled(m_segment, "return replacement");
                break;
            }
        }
    }

    // Three-operand collapse where the platform has it, else the simplify hooks alone, until a
    // walk finds nothing.
    void CollapseAndSimplify() {
        bool bCollapseSettled = false;
        for (int nRound = 0;; ++nRound) {
            if (nRound >= m_nBound) {
                ReportUnsettled(m_segment, "collapse loop");
                break;
            }
            const bool bArithmeticReencoded = AssignAddresses();
            if (bCollapse) {
                // The last walk found no pair, and without the arithmetic passes only an encoding
                // off its fixed point can have made one since: the next walk would find none.
                if (bCollapseSettled && !bArithmeticReencoded && !bArith) {
                    break;
                }
                if (!CollapseThreeOperand(m_segment, bCollapseSettled)) {
                    break;
                }
                if (bArith) {
                    m_bIdiomsSettled = false;
                    RunInstructionSimplifyHooks(m_segment);
                    RunInstructionOperandHooks(m_segment);
                    RemoveUnusedResults(m_segment);
                    FoldConstantArithmetic(m_segment);
                }
            } else {
                if (!RunInstructionSimplifyHooks(m_segment)) {
                    break;
                }
                m_bIdiomsSettled = false;
                RemoveUnusedResults(m_segment);
            }
        }
    }

    bool RemoveBranchesToNext(bool bSomethingChanged) {
        if (bMaySettle && m_bBranchesSettled && !bSomethingChanged) {
            return false;
        }
        bool bMayEnableMore = false;
        const bool bRemoved = RemoveRedundantBranches(m_segment, ikBranch, bMayEnableMore);
        m_bBranchesSettled = !bMayEnableMore;
        return bRemoved;
    }

    bool RewriteIdioms() {
        if (bMaySettle && m_bIdiomsSettled) {
            return false;
        }
        bool bAskedFlow = false;
        const bool bRewritten = RewriteArithmeticIdioms(m_segment, bAskedFlow);
        m_bIdiomsSettled = !bRewritten && !bAskedFlow;
        return bRewritten;
    }

    // Answers whether an arithmetic instruction was encoded off its fixed point.
    bool AssignAddresses() {
        bool bArithmeticReencoded = false;
        AssignInstructionAddresses(m_segment, false, bArithmeticReencoded);
        m_bIdiomsSettled = m_bIdiomsSettled && !bArithmeticReencoded;
        m_bBranchesSettled = m_bBranchesSettled && !bArithmeticReencoded;
        return bArithmeticReencoded;
    }

    // Code moved: the jumps and the dead code are worth a new look.
    void MarkFlowUnsettled() {
        m_bDeadCodeSettled = false;
        m_bBranchesSettled = false;
    }

    CCodeSegment& m_segment;
    int m_nBound = 0;
    const bool bNoops = On(CompileOptions().EliminateNoops);
    const bool bComments = On(CompileOptions().EliminateComments);
    const bool bDead = On(CompileOptions().EliminateDeadCode);
    const bool bArith = On(CompileOptions().EliminateUnnecessaryArithmetic);
    const bool bJumps = On(CompileOptions().EliminateJumps);
    const bool bReorder = On(CompileOptions().ReorderCode);
    const bool bSameLineOnly = !On(CompileOptions().OptimizeJumps);
    const bool bCollapse =
        On(CompileOptions().CollapseTrinaryExpressions) && GetPlatformDescriptor().bCollapseTernary;
    const bool bMaySettle = !bArith && !bJumps && !bReorder;
    bool m_bBranchesSettled = false;
    bool m_bDeadCodeSettled = false;
    bool m_bIdiomsSettled = false;
    bool m_bMarkersSettled = false;
};

} // namespace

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
    COptimiserRun(segment).Run();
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
