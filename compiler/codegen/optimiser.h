// The optimiser of a code segment's instruction list: it runs once per segment at the end of its
// code generation (pass 2) and rewrites the list in place, each rewrite chosen by its setting.
#pragma once

class CBlockStatement;
class CCodeSegment;
class CInstruction;
class CInstructionList;

// New instructions are linked behind the current segment's insertion point: while one of these
// lives, that point is just after pAfter (null: the front) of the given segment.
class CInsertAfter {
  public:
    CInsertAfter(CCodeSegment& segment, CInstruction* pAfter);
    ~CInsertAfter();
    CInsertAfter(const CInsertAfter&) = delete;
    CInsertAfter& operator=(const CInsertAfter&) = delete;

  private:
    CBlockStatement* pSavedScope;
    CInstructionList& list;
    CInstruction* pSavedPoint;
};

// The driver: every pass in its order, then the branches relaxed and the addresses given.
void OptimizeCodeSegment(CCodeSegment& segment);
// Tests that read the code as the generator made it turn the optimiser off; the branches are
// still relaxed. On unless a test says otherwise.
void SetOptimiserEnabled(bool bEnabled);
// Every instruction's address is the sum of the sizes before it; then each is encoded once.
void AssignInitialAddresses(CCodeSegment& segment);
// AssignInstructionAddresses, also answering whether it encoded an arithmetic instruction off
// its fixed point again (which may edit its operands).
bool AssignInstructionAddresses(CCodeSegment& segment, bool bCheck, bool& bArithmeticReencoded);

// The passes, each answering whether it changed the list (exposed for the tests).
bool RemoveNoopsAndComments(CCodeSegment& segment, bool bReleaseMarkers);
bool RemoveRedundantBranches(CCodeSegment& segment, int nKind);
// Also answers whether a jump that went stood directly after another (code of no size aside):
// only then can the next walk over plain jumps find more.
bool RemoveRedundantBranches(CCodeSegment& segment, int nKind, bool& bMayEnableMore);
bool EliminateDoubleJumps(CCodeSegment& segment);
bool EliminateDeadCode(CCodeSegment& segment);
// Marks (CInstruction::IsReferenced) every instruction a path from the segment's first reaches.
void MarkReachableInstructions(CCodeSegment& segment);
bool RemoveRedundantBoundsChecks(CCodeSegment& segment);
bool RunInstructionOperandHooks(CCodeSegment& segment);
bool RunInstructionSimplifyHooks(CCodeSegment& segment);
bool RemoveUnusedResults(CCodeSegment& segment);
bool FoldConstantArithmetic(CCodeSegment& segment);
// Once the other passes settled: the same folds, and a division by a zero where one can run.
bool FoldConstantArithmetic(CCodeSegment& segment, bool bSettled);
bool RewriteArithmeticIdioms(CCodeSegment& segment);
// Also answers whether a rewrite was decided by a flow question rather than by the instruction
// alone.
bool RewriteArithmeticIdioms(CCodeSegment& segment, bool& bAskedFlow);
bool OptimizeBranchTails(CCodeSegment& segment, bool bSameLineOnly);
bool ReorderCode(CCodeSegment& segment);
bool CollapseThreeOperand(CCodeSegment& segment);
// Also answers whether its last walk found no pair (rather than its bound ending the walks).
bool CollapseThreeOperand(CCodeSegment& segment, bool& bSettled);
bool ReplaceBranchesToReturn(CCodeSegment& segment);
void ReportSelfLoops(CCodeSegment& segment);
bool RemoveEmptyStatementComments(CCodeSegment& segment);

// The instruction that runs after this one when it falls through, past labels, markers,
// comments, bounds checks and unconditional branches; null when there is none or it loops.
// Joined is set when another path can arrive there.
CInstruction* NextExecutedInstruction(CInstruction* pFrom, bool& bJoined);
// Nothing after the instruction is a jump target and all of it runs straight on to the end.
bool OnlyStraightCodeFollows(const CInstruction* pInstruction);
