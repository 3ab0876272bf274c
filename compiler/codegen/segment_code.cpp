/*
 * Looks after the generated code of whole segments once it exists: deleting it, finding
 * instructions in it, and keeping the numbered tables of tasks and subroutines. Both searches
 * combine a segment's own list with its children's answers, and Earlier decides between the
 * candidates. Registration clears the tables and then walks down from the program's children, a
 * segment entering itself before its nested ones. The Get functions read those tables, so they
 * answer for the last registration.
 */
#include "compiler/codegen/segment_code.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/statement_dispatch.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/ir/instruction.h"
#include "compiler/ir/instruction_list.h"

#include <algorithm>
#include <iterator>

bool ReleaseSegmentCode(CCodeSegment& segment) {
    CBlockStatement* pSavedScope = TheCompilation().pCurrentScope;
    TheCompilation().pCurrentScope = &segment;
    CInstructionList& list = segment.code.instructions;
    list.SetInsertionPoint(list.GetFirst());
    const bool bHadCode = list.DeleteAll();
    segment.code.pReturnLabel = nullptr;
    TheCompilation().pCurrentScope = pSavedScope;
    return bHadCode;
}

void SetInsertionPoint(CInstruction* pLabel) {
    if (CCodeSegment* pSegment = GetCurrentCodeSegment()) {
        pSegment->code.instructions.SetInsertionPoint(pLabel);
    }
}

namespace {

// A null candidate loses to the other, so two nulls give null. Only the low 24 bits of the serials
// are compared: 0x02000005 counts as 5 and comes before 0x01000009. On a tie a stays.
CInstruction* Earlier(CInstruction* a, CInstruction* b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return (b->nSerial & 0x00FFFFFFu) < (a->nSerial & 0x00FFFFFFu) ? b : a;
}

// Blocks' rule: the earliest-made instruction among the children's answers.
template <typename Find> CInstruction* EarliestAmongChildren(CBlockStatement& block, Find find) {
    CInstruction* pBest = nullptr;
    for (CStatement* p = block.pFirstChild; p; p = p->pNextStatement) {
        pBest = Earlier(pBest, find(p));
    }
    return pBest;
}

} // namespace

CInstruction* FindSegmentInstructionBySerial(CCodeSegment& segment, uint32_t nSerial) {
    if (CInstruction* p = segment.code.instructions.FindBySerial(nSerial)) {
        return p;
    }
    return EarliestAmongChildren(segment,
                                 [&](CStatement* p) { return codegen::FindInstructionFor(*p, nSerial); });
}

CInstruction* FindInstructionByPosition(CStatement* pStatement, const CSourcePosition& position) {
    auto* pBlock = dynamic_cast<CBlockStatement*>(pStatement);
    if (!pBlock) {
        return nullptr;
    }
    CInstruction* pBest =
        EarliestAmongChildren(*pBlock, [&](CStatement* p) { return FindInstructionByPosition(p, position); });
    // A tie goes to the segment's own instruction, since it is passed as the first argument.
    if (auto* pSegment = dynamic_cast<CCodeSegment*>(pBlock)) {
        pBest = Earlier(pSegment->code.instructions.FindNearestAtOrAfter(position), pBest);
    }
    return pBest;
}

CInstruction* CCodeSegment::FindInstructionFor(uint32_t nSerialWanted) {
    return FindSegmentInstructionBySerial(*this, nSerialWanted);
}

// ---- the task and subroutine tables --------------------------------------------------------------

void CCodeSegment::RegisterCodeSegments() {
    // Segments of kind procInline or procIntrinsic get no table entry, but the walk still goes on
    // into their children.
    if (pProcedureSymbol && pProcedureSymbol->nProcedureKind != procInline &&
        pProcedureSymbol->nProcedureKind != procIntrinsic) {
        const int n = pProcedureSymbol->nProcedureIndex;
        if (pProcedureSymbol->IsTask()) {
            // Task number 160 still fits and 161 is left out; a task out of range is not tried as
            // a subroutine.
            if (n >= 0 && n < kTaskTableSize) {
                CodeGenState().pTaskSegments[n] = this;
            }
        } else if (n >= 0 && n < kSubroutineTableSize) {
            CodeGenState().pSubroutineSegments[n] = this;
        }
    }
    CBlockStatement::RegisterCodeSegments();
}

// Being empty, this also ends the walk here: segments nested inside are not registered either.
void CExpandableProcedureCodeSegment::RegisterCodeSegments() {}

void RegisterCodeSegments(CCodeSegment& program) {
    std::fill(std::begin(CodeGenState().pTaskSegments), std::end(CodeGenState().pTaskSegments), nullptr);
    std::fill(std::begin(CodeGenState().pSubroutineSegments), std::end(CodeGenState().pSubroutineSegments),
              nullptr);
    for (CStatement* p = program.pFirstChild; p; p = p->pNextStatement) {
        codegen::RegisterCodeSegments(*p);
    }
}

// Null means either a number out of range or a slot that no segment has filled.
CCodeSegment* GetTaskSegment(int nTask) {
    return nTask >= 0 && nTask < kTaskTableSize ? CodeGenState().pTaskSegments[nTask] : nullptr;
}

CCodeSegment* GetSubroutineSegment(int nSubroutine) {
    return nSubroutine >= 0 && nSubroutine < kSubroutineTableSize
               ? CodeGenState().pSubroutineSegments[nSubroutine]
               : nullptr;
}
