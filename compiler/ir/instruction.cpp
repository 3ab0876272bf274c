#include "compiler/ir/instruction.h"

#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/instruction_list.h"
#include "core/opcodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CInstruction::CInstruction(const CSourcePosition& position) {
    pos = position;
    SetKind(kindInstruction);
    if (CCodeSegment* pSegment = GetCurrentCodeSegment()) {
        CInstructionList& list = pSegment->code.instructions;
        list.Insert(list.GetInsertionPoint(), this);
        list.pInsertionPoint = this;
        pSegment->code.bChanged = true;
    }
}

CInstruction::~CInstruction() {
    DetachFromTarget();
    DetachAllReferrers();
    if (pList) {
        pList->Unlink(this);
    }
}

// ---- messages and comment -----------------------------------------------------------------------

int CInstruction::GetHighestSeverity() const {
    return pMessages ? pMessages->GetHighestSeverity() : 0;
}

void CInstruction::AddMessage(int nSeverity, const std::string& strText) {
    if (!pMessages) {
        pMessages = std::make_unique<CCompileMessageList>();
    }
    AddCompileMessageRecord(*pMessages, nSeverity, pos, strText, true, false);
}

void CInstruction::ReportError(int nSeverity, const std::string& strText) {
    if (nSeverity <= sevNone || strText.empty()) {
        return;
    }
    if ((nSerial & 0x00FFFFFFu) != 0) {
        AddCompileMessage(pos, g_sourceFiles, nSeverity, strText, true, false);
    }
    AddMessage(nSeverity, strText);
}

void CInstruction::TransferMessages(CInstruction* pTo) {
    if (!pMessages || !pTo || pTo == this) {
        return;
    }
    if (!pTo->pMessages) {
        pTo->pMessages = std::make_unique<CCompileMessageList>();
    }
    CCompileMessageList::Splice(*pMessages, *pTo->pMessages);
    pMessages.reset();
}

void CInstruction::SetComment(const std::string& strText) {
    bEncodingCurrent = 0;
    if (strText.empty()) {
        pComment.reset();
    } else {
        pComment = std::make_unique<std::string>(strText);
    }
}

// The flow questions live in flow_questions.cpp.

// ---- code ----------------------------------------------------------------------------------------

CCodeSegment* CInstruction::GetOwningSegment() const {
    return pList ? pList->GetOwner() : nullptr;
}

int32_t CInstruction::GetAbsoluteAddress() const {
    const CCodeSegment* pSegment = GetOwningSegment();
    return pSegment ? pSegment->code.nCodeBaseAddress + nAddress : 0;
}

CCodeLocation CInstruction::GetCodeLocation() const {
    const CCodeSegment* pSegment = GetOwningSegment();
    return {pSegment ? pSegment->code.nSegmentNumber : -1, nAddress};
}

uint8_t CInstruction::GetByte(int i) const {
    return i >= 0 && i < kCodeBytes ? codeBytes[i] : 0;
}

void CInstruction::CopyBytes(uint8_t* pOut, int n) const {
    const int nStored = n < kCodeBytes ? n : kCodeBytes;
    if (nStored > 0)
        std::memcpy(pOut, codeBytes, size_t(nStored));
    if (n > nStored)
        std::memset(pOut + nStored, 0, size_t(n - nStored));
}

void CInstruction::SetInstructionByte(int i, uint8_t b) {
    if (i < 0 || i >= kCodeBytes) {
        ReportError(sevSevere, "Too many bytes in instruction");
        return;
    }
    bEncodingCurrent = 0;
    codeBytes[i] = b;
}

std::string CInstruction::GetMnemonic() const {
    return GetOpcodeName(GetOpcode());
}

void CInstruction::GetLabelName(std::string& strName) const {
    char sz[8];
    std::snprintf(sz, sizeof sz, "L%04X", static_cast<unsigned>(nAddress));
    strName = sz;
}

bool CInstruction::FirstBytesEqual(const CInstruction& other, int n) const {
    if (n != GetSize()) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (GetByte(i) != other.GetByte(i)) {
            return false;
        }
    }
    return true;
}

bool CInstruction::IsSameAs(const CInstruction& other) const {
    return GetSize() == other.GetSize() && FirstBytesEqual(other, other.GetSize());
}

bool CInstruction::IsSameBranch(const CInstruction& other) const {
    return pTarget && other.pTarget && GetOpcode() == other.GetOpcode() && pTarget == other.pTarget;
}

bool CInstruction::IsVariableLengthOpcode() const {
    return ::IsVariableLengthOpcode(GetOpcode());
}

bool CInstruction::MarkTargetReferenced() {
    const int nKind = GetKind();
    if ((nKind == ikTestAndBranch || nKind == ikBranch) && pTarget && !pTarget->bReferenced) {
        pTarget->bReferenced = 1;
        return true;
    }
    return false;
}

bool CInstruction::OnlyUnreferencedFollow() const {
    for (const CInstruction* p = pNext; p; p = p->pNext) {
        if (p->GetReferrerCount() > 0) {
            return false;
        }
        if (!p->FallsThrough() && p->pNext) {
            return false;
        }
    }
    return true;
}

// ---- targets and referrers -----------------------------------------------------------------------

bool CInstruction::HasTargetKind() const {
    const int nKind = GetKind();
    return nKind >= 6 && nKind <= 9;
}

void CInstruction::SetBranchClass(int nClass) {
    if (HasTargetKind()) {
        nBranchClass = nClass;
    }
}

int CInstruction::GetReferrerCount() const {
    if (pSingleReferrer) {
        return 1;
    }
    return pReferrers ? static_cast<int>(pReferrers->size()) : 0;
}

CInstruction* CInstruction::GetReferrer(int i) const {
    if (pSingleReferrer) {
        return pSingleReferrer;
    }
    if (pReferrers && i >= 0 && i < static_cast<int>(pReferrers->size())) {
        return (*pReferrers)[i];
    }
    return nullptr;
}

void CInstruction::AddReferrer(CInstruction* pReferrer) {
    if (!pReferrer || !pReferrer->HasTargetKind()) {
        return;
    }
    if (!pSingleReferrer && !pReferrers) {
        pSingleReferrer = pReferrer;
        return;
    }
    if (pSingleReferrer) {
        pReferrers = std::make_unique<std::vector<CInstruction*>>();
        pReferrers->reserve(3);
        pReferrers->push_back(pSingleReferrer);
        pSingleReferrer = nullptr;
    }
    // Kept in address order so that flow walks meet the referrers in code order.
    auto it = std::find_if(pReferrers->begin(), pReferrers->end(),
                           [&](const CInstruction* p) { return p->nAddress >= pReferrer->nAddress; });
    pReferrers->insert(it, pReferrer);
}

void CInstruction::RemoveReferrer(CInstruction* pReferrer) {
    if (pSingleReferrer) {
        if (pSingleReferrer == pReferrer) {
            pSingleReferrer = nullptr;
        }
        return;
    }
    if (!pReferrers) {
        return;
    }
    for (auto it = pReferrers->end(); it != pReferrers->begin();) {
        --it;
        if (*it == pReferrer) {
            pReferrers->erase(it);
            break;
        }
    }
    if (pReferrers->size() == 1) {
        pSingleReferrer = pReferrers->front();
        pReferrers.reset();
    } else if (pReferrers->empty()) {
        pReferrers.reset();
    }
}

void CInstruction::SetTarget(CInstruction* pNewTarget) {
    if (!HasTargetKind()) {
        return;
    }
    pTarget = pNewTarget;
    if (pNewTarget) {
        pNewTarget->AddReferrer(this);
    }
}

void CInstruction::Retarget(CInstruction* pOldTarget, CInstruction* pNewTarget) {
    if (!HasTargetKind()) {
        return;
    }
    if (pOldTarget) {
        pOldTarget->RemoveReferrer(this);
    }
    pTarget = pNewTarget;
    if (pNewTarget) {
        pNewTarget->AddReferrer(this);
    }
}

void CInstruction::DetachFromTarget() {
    if (pTarget) {
        pTarget->RemoveReferrer(this);
        pTarget = nullptr;
    }
}

void CInstruction::ClearTarget() {
    if (pTarget) {
        DetachFromTarget();
    }
}

void CInstruction::DetachAllReferrers() {
    RedirectReferrersTo(nullptr);
}

void CInstruction::RedirectReferrersTo(CInstruction* pNewTarget) {
    if (pNewTarget == this) {
        return;
    }
    // Each retarget shrinks the bookkeeping, so it is read again every step.
    while (CInstruction* p = GetReferrer(GetReferrerCount() - 1)) {
        const int nBefore = GetReferrerCount();
        p->Retarget(this, pNewTarget);
        if (GetReferrerCount() == nBefore) {
            RemoveReferrer(p); // a referrer that no longer aimed here
        }
    }
}

void CInstruction::RedirectAllReferrers(CInstruction* pNewTarget) {
    if (pNewTarget == this) {
        return;
    }
    const int nCount = GetReferrerCount();
    for (int i = nCount - 1; i >= 0; --i) {
        if (CInstruction* p = GetReferrer(i)) {
            p->Retarget(this, pNewTarget);
        }
    }
}

void CInstruction::MoveReferrersOut(std::vector<CInstruction*>& out) const {
    for (int i = 0; i < GetReferrerCount(); ++i) {
        out.push_back(GetReferrer(i));
    }
}

// ---- removal -------------------------------------------------------------------------------------

namespace {

// Whether the successor takes over the removed instruction's source position, so that the line
// mapping stays on user code.
void HandOverPosition(const CInstruction& from, CInstruction& to) {
    const CSourcePosition mine = from.pos;
    const CSourcePosition theirs = to.pos;
    const int f = mine.nFileIndex;
    const int g = theirs.nFileIndex;
    if (from.IsStatementStart()) {
        const bool bRefuse = (g_sourceFiles.IsSystemIncludeFile(f) && !IsSystemIncludeFile(g)) ||
                             (IsSystemIncludeFile(f) && f != g) ||
                             ((f != 0 || g == 0) && to.IsStatementStart());
        if (!bRefuse) {
            to.pos = mine;
            to.SetStatementStart(true);
            return;
        }
    }
    if (mine.IsNone()) {
        return;
    }
    bool bTake = false;
    if (f == g) {
        bTake = mine.nLine > theirs.nLine && from.GetSize() == 0;
    } else if (IsSystemIncludeFile(f)) {
        bTake = g == -1;
    } else {
        bTake = g_sourceFiles.IsSystemIncludeFile(g) || f == 0;
    }
    if (bTake) {
        to.pos = mine;
        to.SetStatementStart(from.IsStatementStart());
    }
}

} // namespace

void CInstruction::Remove(bool bRetarget) {
    CCodeSegment* pSegment = GetOwningSegment();
    if (pSegment) {
        pSegment->code.nBytesRemoved += GetSize();
        if (pProgramNode) {
            pProgramNode->AddOptimisedBytes(GetSize());
        }
    }
    if (bRetarget && pNext) {
        RedirectReferrersTo(pNext);
    }
    if (pNext) {
        HandOverPosition(*this, *pNext);
    }
    TransferMessages(pNext ? pNext : pPrevious);
    delete this; // the destructor unlinks and detaches what is left
}

// ---- serial lookups ------------------------------------------------------------------------------

bool CInstruction::HasSerial(uint32_t nSerialWanted) const {
    return nSerial == nSerialWanted || (pMessages && pMessages->HasMessageFor(nSerialWanted));
}

CSyntaxObject* CInstruction::FindBySerial(uint32_t nSerialWanted) {
    return HasSerial(nSerialWanted) ? this : nullptr;
}

bool CInstruction::GetPositionForSerial(uint32_t nSerialWanted, CSourcePosition& posOut) {
    if (!HasSerial(nSerialWanted)) {
        return false;
    }
    posOut = pos;
    return true;
}

// ---- opcode instructions -------------------------------------------------------------------------

int COpcodeInstruction::GetSize() const {
    return GetOpcodeLength(static_cast<int16_t>(GetOpcode()));
}

bool COpcodeInstruction::IsSameOpcodeAndBytes(const CInstruction& other) const {
    const int n = GetSize();
    if (GetOpcode() != other.GetOpcode() || n != other.GetSize()) {
        return false;
    }
    for (int i = 1; i < n; ++i) {
        if (GetByte(i) != other.GetByte(i)) {
            return false;
        }
    }
    return true;
}
