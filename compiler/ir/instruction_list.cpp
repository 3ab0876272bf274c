#include "compiler/ir/instruction_list.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/ir/instruction.h"

#include <algorithm>

CInstructionList::~CInstructionList() {
    DeleteAll();
}

int32_t CInstructionList::GetTotalSize() const {
    int32_t n = 0;
    for (const CInstruction* p = pFirst; p; p = p->pNext) {
        n += p->GetSize();
    }
    return n;
}

uint8_t CInstructionList::GetByteAt(int32_t nOffset) const {
    int32_t nStart = 0;
    for (const CInstruction* p = pFirst; p; p = p->pNext) {
        const int nSize = p->GetSize();
        if (nOffset >= nStart && nOffset < nStart + nSize) {
            return p->GetByte(nOffset - nStart);
        }
        nStart += nSize;
    }
    return 0;
}

CInstruction* CInstructionList::FindByPosition(int32_t nFile, int32_t nLine) const {
    for (CInstruction* p = pFirst; p; p = p->pNext) {
        if (p->IsCodeBearing() && p->pos.nFileIndex == nFile && p->pos.nLine == nLine) {
            return p;
        }
    }
    return nullptr;
}

CInstruction* CInstructionList::FindByAddress(int32_t nAddress) const {
    for (CInstruction* p = pFirst; p; p = p->pNext) {
        if (!p->IsCodeBearing()) {
            continue;
        }
        if (p->GetAddress() == nAddress) {
            return p;
        }
        if (p->GetAddress() > nAddress) {
            return p->pPrevious;
        }
    }
    return nullptr;
}

CInstruction* CInstructionList::FindNearestAtOrAfter(const CSourcePosition& position) const {
    CInstruction* pBest = nullptr;
    for (CInstruction* p = pFirst; p; p = p->pNext) {
        if (p->IsCodeBearing() && p->pos.nFileIndex == position.nFileIndex &&
            p->pos.nLine >= position.nLine && (!pBest || p->pos.nLine < pBest->pos.nLine)) {
            pBest = p;
        }
    }
    return pBest;
}

CInstruction* CInstructionList::FindBySerial(uint32_t nSerial) const {
    for (CInstruction* p = pFirst; p; p = p->pNext) {
        if (p->IsCodeBearing() && p->HasSerial(nSerial)) {
            return p;
        }
    }
    return nullptr;
}

int32_t CInstructionList::GetFirstAddress() const {
    return pFirst ? pFirst->GetAddress() : 0;
}

int CInstructionList::GetHighestSeverity() const {
    int n = 2;
    for (const CInstruction* p = pFirst; p; p = p->pNext) {
        n = std::max(n, p->GetHighestSeverity());
    }
    return n;
}

void CInstructionList::Insert(CInstruction* pAfter, CInstruction* pNew) {
    pNew->pList = this;
    if (pAfter) {
        pNew->pPrevious = pAfter;
        pNew->pNext = pAfter->pNext;
        if (pAfter->pNext) {
            pAfter->pNext->pPrevious = pNew;
        } else {
            pLast = pNew;
        }
        pAfter->pNext = pNew;
    } else {
        pNew->pPrevious = nullptr;
        pNew->pNext = pFirst;
        if (pFirst) {
            pFirst->pPrevious = pNew;
        } else {
            pLast = pNew;
        }
        pFirst = pNew;
    }
    ++nCount;
    bChanged = true;
}

void CInstructionList::Unlink(CInstruction* pInstruction) {
    if (!pInstruction || pInstruction->pList != this) {
        return;
    }
    CInstruction* pFollowing = pInstruction->pNext;
    if (pOwner) {
        if (pOwner->pEndLabel == pInstruction) {
            pOwner->pEndLabel = pFollowing;
        }
        if (pOwner->code.pReturnLabel == pInstruction) {
            pOwner->code.pReturnLabel = pFollowing;
        }
    }
    if (pInsertionPoint == pInstruction) {
        pInsertionPoint = pFollowing;
    }
    if (pInstruction->pPrevious) {
        pInstruction->pPrevious->pNext = pFollowing;
    } else {
        pFirst = pFollowing;
    }
    if (pFollowing) {
        pFollowing->pPrevious = pInstruction->pPrevious;
    } else {
        pLast = pInstruction->pPrevious;
    }
    pInstruction->pPrevious = nullptr;
    pInstruction->pNext = nullptr;
    pInstruction->pList = nullptr;
    --nCount;
}

void CInstructionList::SetInsertionPoint(CInstruction* pInstruction) {
    if (nCompilePass != passEmitCode) {
        return;
    }
    if (pInstruction && (pInstruction->pList != this || (pFirst && pFirst->pList != this) ||
                         (pLast && pLast->pList != this))) {
        pInstruction->ReportError(sevError, "Bad list structure");
    }
    pInsertionPoint = pInstruction;
}

bool CInstructionList::DeleteAll() {
    if (!pFirst) {
        return false;
    }
    while (CInstruction* p = pFirst) {
        p->DetachFromTarget();
        p->DetachAllReferrers();
        if (pInsertionPoint == p) {
            pInsertionPoint = p->pNext;
        }
        // Unlinked here without moving the owner's label fields: the whole list goes.
        pFirst = p->pNext;
        if (pFirst) {
            pFirst->pPrevious = nullptr;
        } else {
            pLast = nullptr;
        }
        p->pNext = nullptr;
        p->pList = nullptr;
        --nCount;
        delete p;
    }
    pInsertionPoint = nullptr;
    return true;
}

// ---- segment-level operations --------------------------------------------------------------------

bool ReleaseSegmentCode(CCodeSegment& segment) {
    CBlockStatement* pSavedScope = pCurrentScope;
    pCurrentScope = &segment;
    CInstructionList& list = segment.code.instructions;
    list.SetInsertionPoint(list.GetFirst());
    const bool bHadCode = list.DeleteAll();
    segment.code.pReturnLabel = nullptr;
    pCurrentScope = pSavedScope;
    return bHadCode;
}

void SetInsertionPoint(CInstruction* pLabel) {
    if (CCodeSegment* pSegment = GetCurrentCodeSegment()) {
        pSegment->code.instructions.SetInsertionPoint(pLabel);
    }
}

namespace {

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
    return EarliestAmongChildren(segment, [&](CStatement* p) { return p->FindInstructionFor(nSerial); });
}

CInstruction* FindInstructionByPosition(CStatement* pStatement, const CSourcePosition& position) {
    auto* pBlock = dynamic_cast<CBlockStatement*>(pStatement);
    if (!pBlock) {
        return nullptr;
    }
    CInstruction* pBest =
        EarliestAmongChildren(*pBlock, [&](CStatement* p) { return FindInstructionByPosition(p, position); });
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
    if (pProcedureSymbol && pProcedureSymbol->nProcedureKind != procInline &&
        pProcedureSymbol->nProcedureKind != procIntrinsic) {
        const int n = pProcedureSymbol->nProcedureIndex;
        if (pProcedureSymbol->IsTask()) {
            if (n >= 0 && n < kTaskTableSize) {
                g_codeGenState.pTaskSegments[n] = this;
            }
        } else if (n >= 0 && n < kSubroutineTableSize) {
            g_codeGenState.pSubroutineSegments[n] = this;
        }
    }
    CBlockStatement::RegisterCodeSegments();
}

void CExpandableProcedureCodeSegment::RegisterCodeSegments() {}

void RegisterCodeSegments(CCodeSegment& program) {
    std::fill(std::begin(g_codeGenState.pTaskSegments), std::end(g_codeGenState.pTaskSegments), nullptr);
    std::fill(std::begin(g_codeGenState.pSubroutineSegments), std::end(g_codeGenState.pSubroutineSegments),
              nullptr);
    for (CStatement* p = program.pFirstChild; p; p = p->pNextStatement) {
        p->RegisterCodeSegments();
    }
}

CCodeSegment* GetTaskSegment(int nTask) {
    return nTask >= 0 && nTask < kTaskTableSize ? g_codeGenState.pTaskSegments[nTask] : nullptr;
}

CCodeSegment* GetSubroutineSegment(int nSubroutine) {
    return nSubroutine >= 0 && nSubroutine < kSubroutineTableSize
               ? g_codeGenState.pSubroutineSegments[nSubroutine]
               : nullptr;
}
