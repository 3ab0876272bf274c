// The program-object model: every code segment owns an ordered list of instructions with an
// insertion point that decides where the next new instruction goes; the segment keeps that list
// and the rest of its code state in one CSegmentCode. What works on whole segments (their task
// and subroutine tables, the release of their code, the lookups by position and serial) is code
// generation's (compiler/codegen/segment_code.h).
#pragma once
#include "compiler/ir/instruction.h"
#include "core/syntax_object.h"

#include <cstdint>

class CInstruction;
class CCodeSegment;
struct CSegmentCode;
class CStatement;
class CDocumentWithText;

class CInstructionList {
  public:
    explicit CInstructionList(CCodeSegment* pOwnerIn = nullptr) : pOwner(pOwnerIn) {}
    virtual ~CInstructionList();
    CInstructionList(const CInstructionList&) = delete;
    CInstructionList& operator=(const CInstructionList&) = delete;

    virtual int32_t GetTotalSize() const;
    // The byte at a code offset, from the instruction that covers it; 0 beyond the end.
    virtual uint8_t GetByteAt(int32_t nOffset) const;
    // First code-bearing instruction at that file and line.
    virtual CInstruction* FindByPosition(int32_t nFile, int32_t nLine) const;
    // The code-bearing instruction at the address, else the one just before the first
    // code-bearing instruction beyond it.
    virtual CInstruction* FindByAddress(int32_t nAddress) const;
    // Code-bearing instruction of the file with the smallest line at or after the position's.
    virtual CInstruction* FindNearestAtOrAfter(const CSourcePosition& position) const;
    virtual CInstruction* FindBySerial(uint32_t nSerial) const;
    virtual CInstruction* GetChangedInstruction() const { return bChanged ? pInsertionPoint : nullptr; }
    virtual void ClearChanged() { bChanged = false; }
    virtual int32_t GetFirstAddress() const;
    // At least 2.
    virtual int GetHighestSeverity() const;

    // Links pNew after pAfter (null: at the front).
    void Insert(CInstruction* pAfter, CInstruction* pNew);
    void Unlink(CInstruction* pInstruction);
    // Pass 2: "Bad list structure" (Error) at the instruction when it or the list's ends are not
    // this list's; it becomes the insertion point in every case.
    void SetInsertionPoint(CInstruction* pInstruction);
    CInstruction* GetInsertionPoint() const { return pInsertionPoint; }
    // Answers whether the list held anything.
    bool DeleteAll();

    CInstruction* GetFirst() const { return pFirst; }
    CInstruction* GetLast() const { return pLast; }
    CCodeSegment* GetOwner() const { return pOwner; }
    // The segment code that holds the list (null for a list of its own).
    CSegmentCode* GetSegmentCode() const { return pSegmentCode; }
    void SetOwner(CCodeSegment* pOwnerIn) { pOwner = pOwnerIn; }
    bool IsChanged() const { return bChanged; }
    // Kept by Insert, Unlink and DeleteAll: the optimiser asks for it in every pass.
    int GetCount() const { return nCount; }
    // For a class whose constructor notes it (CInstruction::NoteClassInList): whether one was
    // ever made in the list. False lets a pass that looks only for that class skip its walk.
    // Instructions never move from one list to another.
    bool MayHoldClass(eInstructionClass nClassIn) const { return (nClassesNoted >> nClassIn) & 1u; }

  private:
    friend class CInstruction;
    friend struct CSegmentCode;
    CCodeSegment* pOwner;
    CSegmentCode* pSegmentCode = nullptr;
    CInstruction* pFirst = nullptr;
    CInstruction* pLast = nullptr;
    CInstruction* pInsertionPoint = nullptr;
    int nCount = 0;
    uint32_t nClassesNoted = 0; // a bit per eInstructionClass
    bool bChanged = false;
};

// The code state every code segment carries.
struct CSegmentCode {
    // ppEndLabelIn: the owner's end label, which moves on to the next instruction when its own is
    // unlinked (as the return label does).
    CSegmentCode(CCodeSegment* pOwner, CInstruction** ppEndLabelIn)
        : instructions(pOwner), ppEndLabel(ppEndLabelIn) {
        instructions.pSegmentCode = this;
    }
    CSegmentCode(const CSegmentCode&) = delete;
    CSegmentCode& operator=(const CSegmentCode&) = delete;

    CInstructionList instructions;
    CInstruction** ppEndLabel;
    CInstruction* pReturnLabel = nullptr; // "return address for '%s'"
    bool bChanged = false;                // set on every insertion through the segment
    int32_t nCodeBaseAddress = 0;         // where the segment's code starts in the image
    int32_t nSegmentNumber = -1;
    int32_t nBytesRemoved = 0; // by the optimiser
};
