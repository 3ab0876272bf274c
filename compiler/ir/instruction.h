// The instruction model: one object per virtual-machine instruction or pseudo-instruction
// (label, comment, temporary release, return point) in a code segment's doubly linked list.
// Each carries its bytes, its address once addresses are given, the branch target it jumps to
// and the branches that jump to it (its referrers), a listing comment and the compile messages
// raised at it. The optimiser rewrites the list through the virtual operations here; listings
// and the program image read the bytes back. The trick is the referrer bookkeeping: a target
// always knows who jumps to it, so moving or deleting it can retarget every branch at once.
#pragma once
#include "compiler/ir/compile_pool.h"
#include "core/compile_message.h"
#include "core/opcodes.h"
#include "core/syntax_object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class COperand;
class CCodeSegment;
class CInstructionList;

// GetKind. Kinds 6 to 9 carry a branch target; no kind answers 6.
enum eInstructionKind : int32_t {
    ikGeneric = 1,       // also calls
    ikArith = 3,         // arithmetic, string and three-operand
    ikTestAndBranch = 7, // also the event branch
    ikBranch = 8,
    ikSwitch = 9,
    ikLabel = 11,
    ikReleaseTemp = 12,
    ikComment = 14, // also user labels
    ikBoundsCheck = 15,
    ikReturnPlaceholder = 16,
    ikReturn = 17,
};

// The class of an instruction object, a tag each constructor sets: the optimiser and the
// listings ask an instruction's class at every step, which a dynamic_cast through the virtual
// syntax-object base makes slow. The tags follow the class tree in pre-order, so each class and
// its subclasses hold one range, and Is<T>() is a comparison.
enum eInstructionClass : uint8_t {
    icInstruction,
    icOpcode,
    icLabel,
    icReleaseTemp,
    icReturn,
    icGeneric,
    icCall,
    icArith,
    icString,
    icThreeOperand,
    icBoundsCheck,
    icBranchBase,
    icBranch,
    icTestAndBranch,
    icEventBranch,
    icSwitch,
    icComment,
    icUserLabel,
};

// Declares the class's tag and the last tag of its subclasses; Is<T>() refuses to compile for a
// class that does not declare its own (it would answer for its base).
#define VELTRA_INSTRUCTION_CLASS(Self, First, Last)                                                          \
    using InstructionClassOwner = Self;                                                                      \
    static constexpr eInstructionClass kClassFirst = First;                                                  \
    static constexpr eInstructionClass kClassLast = Last

// What kind of jump a branch makes; the forward flow walk follows classes 1 to 3.
enum eBranchClass : int32_t {
    bcNone = 0,
    bcBranch = 1, // branches, test-and-branches and event branches
    bcSwitch = 4,
    bcReturn = 5, // the jump to the segment's return point
};

// The optimiser's flow questions: the stamp is raised before each question, and an instruction
// that carries the current stamp has been asked it already. The backward walk's depth bound and
// the forward walk's bounds.
extern int32_t g_nFlowStamp;
constexpr int kBackwardWalkDepth = 500;
constexpr int kForwardWalkDepth = 40;
constexpr int kForwardWalkInstructions = 40;

// Where an instruction lies: its segment's number and its address in it.
struct CCodeLocation {
    int32_t nSegment;
    int32_t nAddress;
};

class CInstruction : public virtual CSyntaxObject {
  public:
    VELTRA_INSTRUCTION_CLASS(CInstruction, icInstruction, icUserLabel);
    static constexpr int kCodeBytes = 35;

    // Links the instruction in behind the current code segment's insertion point, which it
    // becomes (no segment: the instruction stands alone).
    explicit CInstruction(const CSourcePosition& position);
    // Detaches from its target and referrers and unlinks itself, so no pointer is left behind.
    ~CInstruction() override;
    CInstruction(const CInstruction&) = delete;
    CInstruction& operator=(const CInstruction&) = delete;

    VELTRA_POOLED_OBJECT

    // Messages and comment.
    int GetHighestSeverity() const; // 0 without messages
    CCompileMessageList* GetMessages() const { return pMessages.get(); }
    // Attaches a message (the list is made on first use); no report to the registry.
    void AddMessage(int nSeverity, const std::string& strText);
    // Records the message in the registry at the instruction's position too.
    void ReportError(int nSeverity, const std::string& strText);
    // Hands every message to the other instruction, in front of its own.
    void TransferMessages(CInstruction* pTo);
    // An empty text removes the comment.
    void SetComment(const std::string& strText);
    void SetComment(std::string&& strText);
    // The same for a text that is not in a string of its own (null: none).
    void SetCommentText(std::string_view strText);
    void SetComment(const char* pszText) {
        SetCommentText(pszText ? std::string_view(pszText) : std::string_view());
    }
    const std::string* GetComment() const { return pComment ? &pComment->strText : nullptr; }

    // Flow questions of the optimiser. The base answers conservatively.
    virtual bool ReadsOperand(const COperand& operand) const;
    virtual bool AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart, int nDepth,
                                   CInstruction* pFrom);
    virtual bool IsValueDeadFrom(CInstruction* pStop, const COperand& operand, int nCount, int nDepth);
    virtual bool ReleasesOperand(const COperand& operand) const;
    virtual bool WritesOperand(const COperand& operand) const;
    virtual bool IsResultUnused() const;
    // The optimiser's questions and hooks (flow_questions.cpp); the base answers conservatively.
    virtual bool IsNoOp() const { return IsLabel(); } // labels and release markers
    virtual bool HasNoSideEffects() const { return !EmitsCode(); }
    virtual bool MustKeep() const { return false; }
    virtual bool IsConditionalBranch() const { return false; }
    // The instruction may change the operand's memory in a way no walk can follow (calls do).
    virtual bool Invalidates(const COperand& operand) const;
    // A side-effect-free "=" of the whole operand: the value it leaves there.
    virtual bool SetsKnownValue(const COperand& /*operand*/, COperand& /*value*/) const { return false; }
    // Known values substituted for sources; answers whether a source changed.
    virtual bool OperandHook() { return false; }
    // Small local rewrites (index additions, constant switches).
    virtual bool SimplifyHook() { return false; }
    // Tail merging and inversion over a branch; answers whether the list changed.
    virtual bool OptimizeBranch(bool /*bSameLineOnly*/) { return false; }

    // Code.
    virtual void GetListingText(std::string& strText) const = 0;
    virtual int GetSize() const = 0;
    virtual int GetKind() const = 0;
    uint16_t GetAddress() const { return nAddress; }
    void SetAddress(uint16_t nAddressIn) { nAddress = nAddressIn; }
    // The segment's base address plus the address; 0 outside a segment.
    int32_t GetAbsoluteAddress() const;
    CCodeLocation GetCodeLocation() const;
    virtual uint8_t GetByte(int i) const;
    // Byte 35 or beyond: "Too many bytes in instruction" (Severe) and nothing stored.
    virtual void SetInstructionByte(int i, uint8_t b);
    // Bytes 0 to n-1 as GetByte answers them, in one copy.
    virtual void CopyBytes(uint8_t* pOut, int n) const;
    void SetOpcode(int nCode) { SetInstructionByte(0, static_cast<uint8_t>(nCode & 0xFF)); }
    virtual int GetOpcode() const { return GetByte(0); }
    // The opcode's name through the name slots.
    virtual std::string GetMnemonic() const;
    virtual std::string GetReturnText() const { return "return"; }
    // "L%04X" of the address; labels have names of their own.
    virtual void GetLabelName(std::string& strName) const;
    // Same size and bytes.
    virtual bool IsSameAs(const CInstruction& other) const;
    // Both branch, with the same opcode, to the same target.
    bool IsSameBranch(const CInstruction& other) const;
    // False unless n is this instruction's size; then bytes 0 to n-1 compared.
    bool FirstBytesEqual(const CInstruction& other, int n) const;
    virtual bool IsVariableLengthOpcode() const;

    // Control flow.
    virtual bool FallsThrough() const { return true; }
    virtual bool FlowsIntoNext() const { return FallsThrough(); }
    // Kinds 7 and 8: marks the target the first time, answering whether it did.
    virtual bool MarkTargetReferenced();
    bool IsReferenced() const { return bReferenced != 0; }
    void SetReferenced(bool b) { bReferenced = b ? 1 : 0; }
    // True when every instruction after this one has no referrer and each but the last falls
    // through.
    bool OnlyUnreferencedFollow() const;

    // The object's class: T or one of its subclasses. As answers null for another class.
    eInstructionClass GetInstructionClass() const { return nClass; }
    template <class T> bool Is() const {
        using U = std::remove_cv_t<T>;
        static_assert(std::is_same_v<typename U::InstructionClassOwner, U>,
                      "the class declares no tag of its own");
        return nClass >= U::kClassFirst && nClass <= U::kClassLast;
    }
    template <class T> T* As() { return Is<T>() ? static_cast<T*>(this) : nullptr; }
    template <class T> const T* As() const { return Is<T>() ? static_cast<const T*>(this) : nullptr; }

    // Predicates of the kinds.
    virtual bool IsLabel() const { return false; }   // labels and release markers
    virtual bool IsComment() const { return false; } // comments and user labels
    virtual bool EmitsCode() const { return true; }
    virtual bool HasOperands() const { return false; }
    virtual bool IsArithmetic() const { return false; } // arithmetic and string
    virtual bool IsString() const { return false; }
    virtual bool IsThreeOperand() const { return false; }
    virtual bool IsTestAndBranch() const { return false; }
    virtual bool IsBranch() const { return false; }
    bool IsCodeBearing() const { return !IsLabel() && !IsComment(); }
    bool HasTargetKind() const;

    // Encoding. The branch and switch kinds pick their forms; arithmetic kinds re-encode.
    virtual void ChooseInitialForm() {}
    virtual void Finalise() {}
    virtual void Reencode() {}
    // Whether Reencode reads addresses (its own, its neighbour's, its targets'): only those
    // change while branches relax; the others encode the same bytes every time.
    virtual bool IsEncodedFromAddresses() const { return false; }
    // The displacement that the last encoding could not hold in its field (its bytes are then
    // wrong), else 0.
    virtual int32_t GetUnreachedDistance() const { return 0; }
    // Where a message about the instruction's encoding belongs: its own line, or for a jump
    // made without one, the statement that made it.
    virtual CSourcePosition GetStatementPosition() const { return pos; }
    // Set by a kind's Reencode when encoding once more would give the same bytes, comment and
    // operands; every edit of the bytes, the comment or (in the kinds) an operand clears it.
    bool IsEncodingCurrent() const { return bEncodingCurrent != 0; }
    void SetEncodingCurrent(bool b) { bEncodingCurrent = b ? 1 : 0; }
    virtual void ToShortestForm() {}
    // After the addresses are given; answers the kind.
    virtual int ChooseSize() { return GetKind(); }

    // Targets and referrers (kinds 6 to 9 are recorded).
    CInstruction* GetTarget() const { return pTarget; }
    int GetBranchClass() const { return nBranchClass; }
    void SetBranchClass(int nClass);
    int GetReferrerCount() const;
    // The single referrer whatever i is; element i of the array; null without referrers.
    CInstruction* GetReferrer(int i) const;
    void AddReferrer(CInstruction* pReferrer);
    void RemoveReferrer(CInstruction* pReferrer);
    // Sets the target and joins its referrers.
    virtual void SetTarget(CInstruction* pNewTarget);
    virtual void Retarget(CInstruction* pOldTarget, CInstruction* pNewTarget);
    // Leaves the target's referrers and forgets it.
    virtual void DetachFromTarget();
    void ClearTarget();
    // Every referrer, from the last, forgets its target.
    void DetachAllReferrers();
    // Every referrer, from the last, is retargeted here to the new target.
    void RedirectReferrersTo(CInstruction* pNewTarget);
    void RedirectAllReferrers(CInstruction* pNewTarget);
    virtual bool FoldConstantSwitch() { return false; }

    // List and segment.
    CInstruction* GetNext() const { return pNext; }
    CInstruction* GetPrevious() const { return pPrevious; }
    CInstructionList* GetOwningList() const { return pList; }
    CCodeSegment* GetOwningSegment() const;
    bool IsStatementStart() const { return bStatementStart != 0; }
    void SetStatementStart(bool b) { bStatementStart = b ? 1 : 0; }
    // A jump that closes a loop leads back to the loop's own line: it keeps that line when the
    // labels before it go.
    bool KeepsLine() const { return bKeepsLine != 0; }
    void SetKeepsLine(bool b) { bKeepsLine = b ? 1 : 0; }
    int32_t GetVisitStamp() const { return nVisitStamp; }
    void SetVisitStamp(int32_t n) { nVisitStamp = n; }
    // Takes the instruction out of its segment and destroys it: referrers optionally go to the
    // next instruction, the source position and messages to a neighbour.
    void Remove(bool bRetarget);

    // Serial lookups: its own serial or one of its messages'.
    CSyntaxObject* FindBySerial(uint32_t nSerialWanted) override;
    bool HasSerial(uint32_t nSerialWanted) const override;
    bool GetPositionForSerial(uint32_t nSerialWanted, CSourcePosition& posOut);

  protected:
    // SetInstructionByte and SetOpcode of the base, for the encoders of the kinds that keep their
    // bytes here (all but the switch): they store every byte of every encoding, and the virtual
    // call cost more than the store.
    void SetOwnCodeByte(int i, uint8_t b) {
        if (i < 0 || i >= kCodeBytes) {
            ReportTooManyBytes();
            return;
        }
        bEncodingCurrent = 0;
        codeBytes[i] = b;
    }
    void SetOwnOpcode(int nCode) { SetOwnCodeByte(0, static_cast<uint8_t>(nCode & 0xFF)); }

    // The fields every list walk reads (the links, the class tag, the first byte, which gives an
    // opcode's size) come first, beside the table pointer: a walk over a segment too large for
    // the cache then loads one line an instruction, not two. No padding holes between them.
    // Each constructor sets its own class first, so that while a base part is being built the
    // object answers as that base, as its virtual functions do.
    void SetInstructionClass(eInstructionClass nClassIn) { nClass = nClassIn; }
    // Tells the list the instruction was made in that it holds one of this class now (for
    // CInstructionList::MayHoldClass).
    void NoteClassInList();

  private:
    CInstruction* pNext = nullptr;
    CInstruction* pPrevious = nullptr;
    eInstructionClass nClass = icInstruction;
    uint8_t bReferenced = 0;
    uint8_t bStatementStart = 0;
    uint8_t bEncodingCurrent = 0;
    uint8_t bKeepsLine = 0;
    uint16_t nAddress = 0;

  protected:
    // Two bytes hold every branch class, so that the class tag fits beside them without
    // making the object larger.
    int16_t nBranchClass = bcNone;
    CInstruction* pTarget = nullptr;

  private:
    int32_t nVisitStamp = -1;

  protected:
    uint8_t codeBytes[kCodeBytes] = {};

  private:
    friend class CInstructionList;
    void MoveReferrersOut(std::vector<CInstruction*>& out) const;
    void ReportTooManyBytes();

    CInstructionList* pList = nullptr;
    std::unique_ptr<CCompileMessageList> pMessages;
    CInstruction* pSingleReferrer = nullptr;
    // Two or more, by address. The list and its items come from the pool, as the comment does:
    // a target gains and loses its second referrer many times while the optimiser moves branches.
    template <class T> struct CPoolAllocator {
        using value_type = T;
        CPoolAllocator() = default;
        template <class U> CPoolAllocator(const CPoolAllocator<U>& /*other*/) {}
        T* allocate(std::size_t n) { return static_cast<T*>(AllocateCompileObject(n * sizeof(T))); }
        void deallocate(T* p, std::size_t n) { FreeCompileObject(p, n * sizeof(T)); }
        bool operator==(const CPoolAllocator& /*other*/) const { return true; }
    };
    struct CReferrerList {
        std::vector<CInstruction*, CPoolAllocator<CInstruction*>> items;
        VELTRA_POOLED_OBJECT
    };
    std::unique_ptr<CReferrerList> pReferrers;
    // From the pool, as the instructions are: about every other instruction has a comment. The
    // code generator's own texts (label names, its notes) are a few dozen, each made by the
    // thousand: a text too long to sit inside its string is kept once and shared, counted by its
    // holders, so that the instructions make and free no string for it.
    struct CComment {
        std::string strText;
        uint32_t nHolders = 1;
        VELTRA_POOLED_OBJECT
    };
    struct CCommentRelease {
        void operator()(CComment* p) const;
    };
    // The shared comment of that text with a holder more, or null when the text is short.
    static CComment* ShareComment(std::string_view strText);
    template <class TText> void ReplaceComment(TText&& strText);
    std::unique_ptr<CComment, CCommentRelease> pComment;
};

// Every instruction that carries an opcode byte; its size is the opcode's length.
class COpcodeInstruction : public CInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(COpcodeInstruction, icOpcode, icSwitch);
    explicit COpcodeInstruction(const CSourcePosition& position) : CInstruction(position) {
        SetInstructionClass(kClassFirst);
    }
    // The opcode's length. The one kind that keeps its bytes elsewhere (the switch) has a size
    // of its own, so the opcode is the first stored byte.
    int GetSize() const override { return nOpcodeLengths[codeBytes[0]]; }
    // Same opcode, same size, equal bytes 1 to size-1.
    bool IsSameOpcodeAndBytes(const CInstruction& other) const;
    virtual bool IsCopyOf(const CInstruction& /*other*/) const { return false; }
    virtual bool AssignsOperandFromOther(const COperand& /*operand*/) const { return false; }
};
