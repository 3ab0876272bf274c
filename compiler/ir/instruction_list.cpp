/*
 * Keeps a segment's instructions in a doubly linked list, holding both ends, the count and the
 * insertion point in step with the links. The lookups walk from the front, so each costs time in
 * proportion to the list's length. Insert and Unlink change the links of one instruction; Unlink
 * also moves on the labels that the segment code remembers. DeleteAll destroys the instructions,
 * which the list owns, and the destructor runs it.
 */
#include "compiler/ir/instruction_list.h"

#include "compiler/ir/code_context.h"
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

// Offsets are summed from the sizes, so this works before addresses are given. With sizes 3, 0 and
// 2, offset 3 passes over the empty instruction and reads byte 0 of the third.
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
        // Relies on addresses rising along the list. With code at 0, 4 and 9, address 6 stops at 9
        // and answers its predecessor, which may be a label or comment. An address past the last
        // code-bearing instruction gives null.
        if (p->GetAddress() > nAddress) {
            return p->pPrevious;
        }
    }
    return nullptr;
}

CInstruction* CInstructionList::FindNearestAtOrAfter(const CSourcePosition& position) const {
    CInstruction* pBest = nullptr;
    for (CInstruction* p = pFirst; p; p = p->pNext) {
        // Lines need not rise along the list, so the walk goes to the end; the strict comparison
        // keeps the earliest of several instructions on the same line.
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

// pNew's old links are overwritten, so it must not be in a list, and pAfter must be in this one.
// The insertion point stays where it is.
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
    // An unlinked instruction has no list, so unlinking it again does nothing.
    if (!pInstruction || pInstruction->pList != this) {
        return;
    }
    CInstruction* pFollowing = pInstruction->pNext;
    if (pOwner && pSegmentCode) {
        if (pSegmentCode->ppEndLabel && *pSegmentCode->ppEndLabel == pInstruction) {
            *pSegmentCode->ppEndLabel = pFollowing;
        }
        if (pSegmentCode->pReturnLabel == pInstruction) {
            pSegmentCode->pReturnLabel = pFollowing;
        }
    }
    // Left alone, the insertion point would refer to an instruction outside the list; it becomes
    // null when the last one goes.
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
    if (!CodeContext().IsEmittingCode()) {
        return;
    }
    // Only the two ends are sampled, which avoids a walk; null passes unchecked and clears the
    // point.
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
        // Both directions are cut while p still exists, so no remaining branch keeps a pointer to
        // it.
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
        // With no list set, an Unlink during the delete returns at once and cannot lower the count
        // twice.
        p->pList = nullptr;
        --nCount;
        delete p;
    }
    pInsertionPoint = nullptr;
    return true;
}
