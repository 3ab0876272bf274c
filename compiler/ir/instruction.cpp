/*
 * Implements the instruction node of a segment's code list: its place in the list, its messages
 * and comment, its branch links, and the questions optimisation asks about it. A new instruction
 * enters the current segment's list by itself and leaves it in its destructor. Branch links are
 * kept from both ends, a target pointer in the branch and a referrer record in the target, and the
 * two must change together. The flow walks follow those links and the list neighbours, and answer
 * false whenever they run out of depth or certainty. Removal hands branches, source position and
 * messages to a neighbour before the object deletes itself.
 */
#include "compiler/ir/instruction.h"

#include "compiler/ir/code_context.h"
#include "compiler/ir/instruction_list.h"
#include "compiler/ir/operand.h"
#include "core/opcodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

CInstruction::CInstruction(const CSourcePosition& position) {
    pos = position;
    SetKind(kindInstruction);
    // With no current segment the instruction stays outside any list, and the address and segment
    // queries below then give their fallback values. Otherwise it becomes the insertion point
    // itself, so the next one constructed is placed relative to it.
    if (CSegmentCode* pCode = CodeContext().GetCurrentSegmentCode()) {
        CInstructionList& list = pCode->instructions;
        list.Insert(list.GetInsertionPoint(), this);
        list.pInsertionPoint = this;
        pCode->bChanged = true;
    }
}

void CInstruction::NoteClassInList() {
    static_assert(icUserLabel < 32, "a bit per class in the list's mask");
    // Bits are only ever added here, so a set bit means that the class was noted at some time, not
    // that such an instruction is still in the list.
    if (pList)
        pList->nClassesNoted |= 1u << nClass;
}

CInstruction::~CInstruction() {
    // The own target goes first, so that a branch to itself is already off its own referrer record
    // when that is emptied. Skipping either step would leave another instruction with a pointer to
    // freed memory.
    DetachFromTarget();
    if (pSingleReferrer || pReferrers) {
        DetachAllReferrers();
    }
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
    // The compile's context hears of the message only when the low 24 bits of the serial are not
    // all zero; the instruction's own list gets it in both cases.
    if ((nSerial & 0x00FFFFFFu) != 0) {
        CodeContext().AddMessage(pos, nSeverity, strText, true, false);
    }
    AddMessage(nSeverity, strText);
}

void CInstruction::TransferMessages(CInstruction* pTo) {
    // Moving to itself has to be refused: the reset at the end would throw away the messages just
    // kept.
    if (!pMessages || !pTo || pTo == this) {
        return;
    }
    if (!pTo->pMessages) {
        pTo->pMessages = std::make_unique<CCompileMessageList>();
    }
    CCompileMessageList::Splice(*pMessages, *pTo->pMessages);
    pMessages.reset();
}

void CInstruction::CCommentRelease::operator()(CComment* p) const {
    if (--p->nHolders == 0)
        delete p;
}

// Returns a shared record with a hold already counted for the caller, who must put it in an owner
// that releases it, or null when the text is short and the caller should store it itself.
CInstruction::CComment* CInstruction::ShareComment(std::string_view strText) {
    // A text a string holds in place costs no allocation to copy.
    constexpr size_t kShortText = 15;
    const size_t n = strText.size();
    if (n <= kShortText)
        return nullptr;
    // The recent texts by a hash of their length and their first and last eight bytes (the texts
    // that repeat differ at one end or the other: "... start" and "... end"); a text that meets
    // another in its slot takes the slot. One table a thread, as the pool is; its holds go with
    // the thread, each text when its last instruction does.
    constexpr size_t kSlotBits = 8;
    struct CRecentTexts {
        CComment* apSlots[size_t(1) << kSlotBits] = {};
        ~CRecentTexts() {
            for (CComment* p : apSlots)
                if (p)
                    CCommentRelease()(p);
        }
    };
    static thread_local CRecentTexts recent;
    uint64_t nFirst = 0;
    uint64_t nLast = 0;
    // Both reads stay inside the text, since it has at least 16 characters here; at exactly 16
    // they cover bytes 0 to 7 and 8 to 15.
    std::memcpy(&nFirst, strText.data(), sizeof nFirst);
    std::memcpy(&nLast, strText.data() + n - sizeof nLast, sizeof nLast);
    const uint64_t nHash =
        (nFirst * 0x9E3779B97F4A7C15u) ^ (nLast * 0xC2B2AE3D27D4EB4Fu) ^ (n * 0x165667B19E3779F9u);
    // The top 8 bits of the hash choose one of the 256 slots. Equal hashes prove nothing, so the
    // whole text is compared next.
    CComment*& pSlot = recent.apSlots[nHash >> (64 - kSlotBits)];
    if (!pSlot || pSlot->strText != strText) {
        // Only the table's hold is given up: instructions that use the old text keep it alive
        // through their own.
        if (pSlot)
            CCommentRelease()(pSlot);
        pSlot = new CComment{std::string(strText)}; // the table's hold
    }
    // The caller's hold, on top of the table's; without it the text would vanish from the
    // instruction as soon as its slot was taken.
    ++pSlot->nHolders;
    return pSlot;
}

// Both overloads: a long text is shared; a short one replaced keeps the old buffer where no other
// instruction holds it, and a moved one takes the caller's.
template <class TText> void CInstruction::ReplaceComment(TText&& strText) {
    if (strText.empty()) {
        pComment.reset();
        return;
    }
    if (CComment* pShared = ShareComment(strText)) {
        pComment.reset(pShared); // the same text again: the new hold pays for the old
        return;
    }
    // A record with other holders must not be written to, or their comments would change as well.
    // The table counts as a holder, so a text still in its slot is also replaced by a new record.
    if (!pComment || pComment->nHolders > 1)
        pComment.reset(new CComment);
    pComment->strText = std::forward<TText>(strText);
}

void CInstruction::SetComment(const std::string& strText) {
    bEncodingCurrent = 0;
    ReplaceComment(strText);
}

void CInstruction::SetComment(std::string&& strText) {
    bEncodingCurrent = 0;
    ReplaceComment(std::move(strText));
}

void CInstruction::SetCommentText(std::string_view strText) {
    bEncodingCurrent = 0;
    ReplaceComment(strText);
}

// ---- the flow questions' base answers (the kinds' own are code generation's) --------------------

int32_t g_nFlowStamp = 0;

namespace {

// One step of the forward walk and the shared tail of the backward walk.
bool WalkPredecessors(CInstruction& self, const COperand& operand, int nLimit, CInstruction* pStart,
                      int nDepth) {
    CInstruction* pPrevious = self.GetPrevious();
    // Reaching the head of the list or the depth limit means that nothing was proved, so the
    // answer is false.
    if (nDepth > kBackwardWalkDepth || !pPrevious) {
        return false;
    }
    // The instruction before counts only if control can run on from it. After one that does not
    // fall through, only the branches to this place matter, and with none of those either the
    // answer is true, as no path leads here.
    if (pPrevious->FallsThrough() &&
        !pPrevious->AllPathsEstablish(operand, nLimit, pStart, nDepth + 1, &self)) {
        return false;
    }
    // Every branch to here has to agree. The record is walked from its end, so the referrer with
    // the highest address is asked first.
    for (int i = self.GetReferrerCount() - 1; i >= 0; --i) {
        CInstruction* pReferrer = self.GetReferrer(i);
        if (pReferrer && !pReferrer->AllPathsEstablish(operand, nLimit, pStart, nDepth + 1, &self)) {
            return false;
        }
    }
    return true;
}

// The base's visit test: true at the start (met again) and where this question already was.
bool AlreadyAnswered(CInstruction& self, CInstruction* pStart, int nDepth) {
    // True here means that a loop adds no new path, not that anything was established. It cannot
    // hide an earlier refusal, because a false ends the walk above at once. Each question needs a
    // stamp value of its own: with an old one, instructions visited by an earlier question would
    // agree without being looked at.
    if ((&self == pStart && nDepth > 0) || self.GetVisitStamp() == g_nFlowStamp) {
        return true;
    }
    self.SetVisitStamp(g_nFlowStamp);
    return false;
}

} // namespace

// A kind that reads operands has to override this: with the base answer the forward walk passes
// over the read and may call a value dead that is still needed.
bool CInstruction::ReadsOperand(const COperand& /*operand*/) const {
    return false;
}

bool CInstruction::ReleasesOperand(const COperand& /*operand*/) const {
    return false;
}

bool CInstruction::WritesOperand(const COperand& /*operand*/) const {
    return false;
}

bool CInstruction::IsResultUnused() const {
    return false;
}

bool CInstruction::Invalidates(const COperand& /*operand*/) const {
    return GetKind() == ikGeneric; // calls and hand-built instructions
}

// The base never finds the wanted value itself. It refuses when this instruction disturbs the
// operand, and otherwise passes the question on to everything that can lead here.
bool CInstruction::AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart, int nDepth,
                                     CInstruction* /*pFrom*/) {
    if (AlreadyAnswered(*this, pStart, nDepth)) {
        return true;
    }
    if (Invalidates(operand) || WritesOperand(operand)) {
        return false;
    }
    return WalkPredecessors(*this, operand, nLimit, pStart, nDepth);
}

// True only when the value is proved to be unneeded on every path from here. False covers both
// "still used" and "not known", so a caller may drop a store on true and must keep it on false.
bool CInstruction::IsValueDeadFrom(CInstruction* pStop, const COperand& operand, int nCount, int nDepth) {
    if (nDepth >= kForwardWalkDepth) {
        return false;
    }
    int n = nCount + 1;
    CInstruction* p = this;
    while (true) {
        if (!p || p == pStop) {
            return false;
        }
        // Only instructions that emit code use up this limit, while labels and comments still cost
        // a step of depth below. The count is passed into branch targets, so a side path does not
        // start afresh.
        if (p->EmitsCode() && ++n > kForwardWalkInstructions) {
            return false;
        }
        if (p->ReleasesOperand(operand)) {
            return true;
        }
        // Asked before the read and write test, since this instruction also writes the operand and
        // would otherwise end the walk with false. Being overwritten from another source is just
        // what makes the old value dead.
        const auto* pOpcode = p->As<COpcodeInstruction>();
        if (p->HasOperands() && pOpcode && pOpcode->AssignsOperandFromOther(operand)) {
            return true;
        }
        if (p->ReadsOperand(operand) || p->WritesOperand(operand)) {
            return false;
        }
        CInstruction* pNextStep = nullptr;
        const int nKind = p->GetKind();
        if (nKind == ikTestAndBranch) {
            // Both ways have to be dead: the target is settled by a call of its own, and the loop
            // goes on with the fall-through.
            if (!p->IsTestAndBranch() || !p->GetTarget() ||
                !p->GetTarget()->IsValueDeadFrom(pStop, operand, n, nDepth + 1)) {
                return false;
            }
            pNextStep = p->GetNext();
        } else if (nKind == ikBranch) {
            if (p->GetBranchClass() == bcReturn || !p->GetTarget()) {
                return false;
            }
            pNextStep = p->GetTarget();
        } else if (p->HasTargetKind()) {
            return false; // a switch
        } else if (nKind == ikReturn) {
            return false;
        } else if (!p->FallsThrough()) {
            // The task stops here; a named variable stays visible to the debugger and other
            // tasks, so only a temporary's value is gone.
            return operand.IsTemporary();
        } else {
            pNextStep = p->GetNext();
        }
        // Each step costs one level, not only each branch, so a path from depth 0 covers at most
        // kForwardWalkDepth instructions. This is also what ends the walk in a loop of jumps, as
        // no visit stamps are used here.
        if (++nDepth > kForwardWalkDepth - 1) {
            return false;
        }
        p = pNextStep;
    }
}

// ---- code ----------------------------------------------------------------------------------------

CCodeSegment* CInstruction::GetOwningSegment() const {
    return pList ? pList->GetOwner() : nullptr;
}

int32_t CInstruction::GetAbsoluteAddress() const {
    const CSegmentCode* pCode = pList ? pList->GetSegmentCode() : nullptr;
    // With a segment base of 0x100 and an own address of 0x1A this is 0x11A. Outside a segment it
    // is 0, which the caller cannot tell from a real address 0.
    return pCode ? pCode->nCodeBaseAddress + nAddress : 0;
}

CCodeLocation CInstruction::GetCodeLocation() const {
    const CSegmentCode* pCode = pList ? pList->GetSegmentCode() : nullptr;
    return {pCode ? pCode->nSegmentNumber : -1, nAddress};
}

uint8_t CInstruction::GetByte(int i) const {
    return i >= 0 && i < kCodeBytes ? codeBytes[i] : 0;
}

void CInstruction::CopyBytes(uint8_t* pOut, int n) const {
    // The output must have room for n bytes: those beyond the stored ones are filled with zero. A
    // negative n writes nothing.
    const int nStored = n < kCodeBytes ? n : kCodeBytes;
    if (nStored > 0)
        std::memcpy(pOut, codeBytes, size_t(nStored));
    if (n > nStored)
        std::memset(pOut + nStored, 0, size_t(n - nStored));
}

void CInstruction::SetInstructionByte(int i, uint8_t b) {
    SetOwnCodeByte(i, b);
}

void CInstruction::ReportTooManyBytes() {
    ReportError(sevSevere, "Too many bytes in instruction");
}

std::string CInstruction::GetMnemonic() const {
    return GetOpcodeName(GetOpcode());
}

void CInstruction::GetLabelName(std::string& strName) const {
    char sz[8];
    // Address 0x1A gives "L001A". The name uses the address inside the segment, so labels of two
    // segments can have the same name, and it changes when the code is laid out anew.
    std::snprintf(sz, sizeof sz, "L%04X", static_cast<unsigned>(nAddress));
    strName = sz;
}

bool CInstruction::FirstBytesEqual(const CInstruction& other, int n) const {
    // Not a prefix test: n has to be this instruction's whole size, and any other count gives
    // false.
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
    // Two instructions of size 0 compare as equal, whatever their kinds, because there are no
    // bytes to differ.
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
    // True only when the mark is new, so a caller can repeat its pass until nothing changes. Of
    // the kinds with targets, only the two branch kinds are followed here.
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
        // An instruction that stops the flow is accepted only as the last of the list. With
        // nothing after this one the answer is true.
        if (!p->FallsThrough() && p->pNext) {
            return false;
        }
    }
    return true;
}

// ---- targets and referrers -----------------------------------------------------------------------

bool CInstruction::HasTargetKind() const {
    const int nKind = GetKind();
    // Depends on the numeric order of the kinds: a kind inserted among them or renumbered changes
    // which instructions may have targets.
    return nKind >= 6 && nKind <= 9;
}

void CInstruction::SetBranchClass(int nClass) {
    if (HasTargetKind()) {
        nBranchClass = static_cast<int16_t>(nClass);
    }
}

int CInstruction::GetReferrerCount() const {
    if (pSingleReferrer) {
        return 1;
    }
    return pReferrers ? static_cast<int>(pReferrers->items.size()) : 0;
}

CInstruction* CInstruction::GetReferrer(int i) const {
    // With a single referrer the index is not looked at, so loops have to be bounded by
    // GetReferrerCount.
    if (pSingleReferrer) {
        return pSingleReferrer;
    }
    if (pReferrers && i >= 0 && i < static_cast<int>(pReferrers->items.size())) {
        return pReferrers->items[i];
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
    // One referrer is held directly, and the list is made when the second arrives. The two forms
    // are never in use together, and the readers above rely on that.
    if (pSingleReferrer) {
        pReferrers = std::make_unique<CReferrerList>();
        pReferrers->items.reserve(3);
        pReferrers->items.push_back(pSingleReferrer);
        pSingleReferrer = nullptr;
    }
    // Kept in address order so that flow walks meet the referrers in code order.
    auto it = std::find_if(pReferrers->items.begin(), pReferrers->items.end(),
                           [&](const CInstruction* p) { return p->nAddress >= pReferrer->nAddress; });
    // With referrers at 10 and 40, one at 25 goes between them; at an equal address the newer one
    // goes first. The order is that of the addresses at the time of adding and is not renewed when
    // they change.
    pReferrers->items.insert(it, pReferrer);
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
    // Takes out one entry, the last that matches, so a referrer entered twice is still there once.
    for (auto it = pReferrers->items.end(); it != pReferrers->items.begin();) {
        --it;
        if (*it == pReferrer) {
            pReferrers->items.erase(it);
            break;
        }
    }
    // Down to one, the record returns to the direct form, which keeps a list at two entries or
    // more.
    if (pReferrers->items.size() == 1) {
        pSingleReferrer = pReferrers->items.front();
        pReferrers.reset();
    } else if (pReferrers->items.empty()) {
        pReferrers.reset();
    }
}

void CInstruction::SetTarget(CInstruction* pNewTarget) {
    if (!HasTargetKind()) {
        return;
    }
    // The former target is not told, so this is for an instruction that has none yet; Retarget is
    // the one that moves an existing link.
    pTarget = pNewTarget;
    if (pNewTarget) {
        pNewTarget->AddReferrer(this);
    }
}

void CInstruction::Retarget(CInstruction* pOldTarget, CInstruction* pNewTarget) {
    if (!HasTargetKind()) {
        return;
    }
    // Removed before it is added, so that the same old and new target still ends with one entry.
    // The caller names the old target; it is not compared with pTarget.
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
    // Most instructions that go or move have no referrer at all.
    if (pNewTarget == this || (!pSingleReferrer && !pReferrers)) {
        return;
    }
    // Each retarget shrinks the bookkeeping, so it is read again every step.
    while (CInstruction* p = GetReferrer(GetReferrerCount() - 1)) {
        const int nBefore = GetReferrerCount();
        p->Retarget(this, pNewTarget);
        // A retarget that did not shrink the record would make this loop run forever, so the entry
        // is then dropped by hand.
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
    // Counting down stays right while entries disappear: of two, index 1 goes first, the other
    // becomes the single referrer, and index 0 finds it.
    for (int i = nCount - 1; i >= 0; --i) {
        if (CInstruction* p = GetReferrer(i)) {
            p->Retarget(this, pNewTarget);
        }
    }
}

void CInstruction::MoveReferrersOut(std::vector<CInstruction*>& out) const {
    for (int i = 0; i < GetReferrerCount(); ++i) {
        // Only the pointers are copied: the referrers still aim here afterwards.
        out.push_back(GetReferrer(i));
    }
}

// ---- removal -------------------------------------------------------------------------------------

namespace {

// Whether the successor takes over the removed instruction's source position, so that the line
// mapping stays on user code.
void HandOverPosition(const CInstruction& from, CInstruction& to) {
    if (to.KeepsLine())
        return;
    const CSourcePosition mine = from.pos;
    const CSourcePosition theirs = to.pos;
    const int f = mine.nFileIndex;
    const int g = theirs.nFileIndex;
    if (from.IsStatementStart()) {
        const ICodeContext& context = CodeContext();
        // A statement start is normally passed on. It is refused when it would carry a system
        // include position into other code, or when the successor starts a statement itself,
        // unless this one is in file 0 and the successor is not. A refusal still leaves the weaker
        // rules below to try.
        const bool bRefuse = (context.IsRegisteredSystemIncludeFile(f) && !context.IsSystemIncludeFile(g)) ||
                             (context.IsSystemIncludeFile(f) && f != g) ||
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
    } else if (CodeContext().IsSystemIncludeFile(f)) {
        bTake = g == -1;
    } else {
        bTake = CodeContext().IsRegisteredSystemIncludeFile(g) || f == 0;
    }
    if (bTake) {
        to.pos = mine;
        to.SetStatementStart(from.IsStatementStart());
    }
}

} // namespace

void CInstruction::Remove(bool bRetarget) {
    // The size has to be counted while the instruction is still in its list, as the segment is
    // found through the list.
    if (CSegmentCode* pCode = pList ? pList->GetSegmentCode() : nullptr) {
        // Most removals are labels and comments, of no size: nothing to count for them.
        if (const int nSize = GetSize()) {
            pCode->nBytesRemoved += nSize;
            CodeContext().AddOptimisedBytes(nSize);
        }
    }
    // Done before the delete, because the destructor sets the target of any remaining referrer to
    // null. That is what happens to branches here when bRetarget is false or nothing follows.
    if (bRetarget && pNext && (pSingleReferrer || pReferrers)) {
        RedirectReferrersTo(pNext);
    }
    if (pNext) {
        HandOverPosition(*this, *pNext);
    }
    if (pMessages) {
        // At the end of the list the messages go to the instruction before; with no neighbour at
        // all they are lost with this one.
        TransferMessages(pNext ? pNext : pPrevious);
    }
    // The object must come from new, and no pointer to it may be used after the call: a loop over
    // the list has to fetch the next instruction first.
    delete this; // the destructor unlinks and detaches what is left
}

// ---- serial lookups ------------------------------------------------------------------------------

bool CInstruction::HasSerial(uint32_t nSerialWanted) const {
    // A match through the message list counts too, so an instruction can be found by a serial that
    // is not its own.
    return nSerial == nSerialWanted || (pMessages && pMessages->HasMessageFor(nSerialWanted));
}

CSyntaxObject* CInstruction::FindBySerial(uint32_t nSerialWanted) {
    return HasSerial(nSerialWanted) ? this : nullptr;
}

bool CInstruction::GetPositionForSerial(uint32_t nSerialWanted, CSourcePosition& posOut) {
    if (!HasSerial(nSerialWanted)) {
        return false;
    }
    // The instruction's own position, even when a message matched the serial. On false posOut is
    // left untouched.
    posOut = pos;
    return true;
}

// ---- opcode instructions -------------------------------------------------------------------------

bool COpcodeInstruction::IsSameOpcodeAndBytes(const CInstruction& other) const {
    const int n = GetSize();
    if (GetOpcode() != other.GetOpcode() || n != other.GetSize()) {
        return false;
    }
    // Byte 0 is left out, as the opcodes were compared in its place; IsSameAs does the reverse,
    // comparing all the bytes and not the opcode.
    for (int i = 1; i < n; ++i) {
        if (GetByte(i) != other.GetByte(i)) {
            return false;
        }
    }
    return true;
}
