// The concrete instruction kinds: labels, comments and user labels, release markers, return
// points, generic (hand-built) and call instructions, arithmetic, string and three-operand
// instructions, bounds checks, the branches (plain, test-and-branch, event monitor) and the
// switch. Each knows its kind, its size, its listing text and, where its layout is not the
// operand encoding of the arithmetic kinds, its bytes. The factories at the end make them for
// the code generator; most make nothing outside pass 2 and answer null.
#pragma once
#include "compiler/ir/instruction.h"
#include "compiler/ir/operand.h"
#include "core/opcodes.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class CLabelInstruction : public COpcodeInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CLabelInstruction, icLabel, icReleaseTemp);
    // The name shows as the label's listing comment; a hidden label lists nothing while no
    // branch refers to it.
    CLabelInstruction(const CSourcePosition& position, std::string_view strName, bool bHideUnreferenced);
    int GetKind() const override { return ikLabel; }
    int GetSize() const override { return 0; }
    void GetListingText(std::string& strText) const override { strText = "Noop()"; }
    // "L%04X", with ".n" when n labels stand directly before it (comments skipped).
    void GetLabelName(std::string& strName) const override;
    bool IsLabel() const override { return true; }
    bool EmitsCode() const override { return false; }
    bool IsHiddenWhenUnreferenced() const { return bHide; }

  private:
    bool bHide;
};

class CCommentInstruction : public CInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CCommentInstruction, icComment, icUserLabel);
    CCommentInstruction(const CSourcePosition& position, std::string strText, bool bUserLine, bool bKeep);
    // The comment every statement's code starts with, "Statement Code for line <n>" of the
    // statement's line then ("<file>.<n>" outside the main file). Most are removed unread, so the
    // text is only put together when it is first read.
    CCommentInstruction(const CSyntaxObject& statement, bool bUserLine);
    int GetKind() const override { return ikComment; }
    int GetSize() const override { return 0; }
    void GetListingText(std::string& strText) const override { strText = "Noop()"; }
    std::string GetMnemonic() const override { return ""; }
    bool IsComment() const override { return true; }
    bool EmitsCode() const override { return false; }
    // Another comment or user label with the same text.
    bool IsSameAs(const CInstruction& other) const override;
    const std::string& GetText() const;
    bool IsUserLine() const { return bUserLineFlag != 0; }
    // Listed even while "EliminateComments" is on.
    bool MustKeep() const override { return bKeepFlag != 0; }
    void ClearKeep() { bKeepFlag = 0; }

  private:
    uint8_t bUserLineFlag;
    uint8_t bKeepFlag;
    mutable uint8_t bStatementText = 0; // the text is still to be made from the line below
    int32_t nStatementFile = 0;
    int32_t nStatementLine = 0;
    mutable std::string strCommentText;
};

class CUserLabelInstruction : public CCommentInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CUserLabelInstruction, icUserLabel, icUserLabel);
    CUserLabelInstruction(const CSourcePosition& position, const std::string& strName)
        : CCommentInstruction(position, strName, true, false), strLabelName(strName) {
        SetInstructionClass(kClassFirst);
    }
    const std::string& GetLabelText() const { return strLabelName; }

  private:
    std::string strLabelName;
};

// Marks where a block temporary was given back (for the optimiser and the listing).
class CReleaseTempInstruction : public CLabelInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CReleaseTempInstruction, icReleaseTemp, icReleaseTemp);
    CReleaseTempInstruction(const CSourcePosition& position, const COperand& temporary);
    int GetKind() const override { return ikReleaseTemp; }
    void GetListingText(std::string& strText) const override;
    const COperand& GetOperand() const { return opTemporary; }
    bool ReleasesOperand(const COperand& operand) const override;
    bool AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart, int nDepth,
                           CInstruction* pFrom) override;

  private:
    COperand opTemporary;
};

class CReturnInstruction : public COpcodeInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CReturnInstruction, icReturn, icReturn);
    CReturnInstruction(const CSourcePosition& position, bool bPlaceholderIn);
    int GetKind() const override { return bPlaceholder ? ikReturnPlaceholder : ikReturn; }
    int GetSize() const override { return bPlaceholder ? 0 : 1; }
    void GetListingText(std::string& strText) const override { strText = "Return()"; }
    // The one-byte return leaves the segment; the placeholder has no code.
    bool FallsThrough() const override { return bPlaceholder != 0; }
    bool IsPlaceholder() const { return bPlaceholder != 0; }

  private:
    uint8_t bPlaceholder;
};

// A hand-built instruction: the caller sets its opcode, bytes, byte count and operand texts.
class CGenericOpcodeInstruction : public COpcodeInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CGenericOpcodeInstruction, icGeneric, icGeneric);
    static constexpr int kMaxOperandTexts = 20;
    CGenericOpcodeInstruction(const CSourcePosition& position, const std::string& strMnemonicIn);
    int GetKind() const override { return ikGeneric; }
    int GetSize() const override { return nByteCount; }
    std::string GetMnemonic() const override { return strMnemonic; }
    void GetListingText(std::string& strText) const override;
    // StopAllTasks and the StopTask of its own task end the flow.
    bool FallsThrough() const override;
    void SetByteCount(int n) { nByteCount = n; }
    int GetByteCount() const { return nByteCount; }
    void SetOperandCount(int n) { nOperandCount = n < 0 ? 0 : (n > kMaxOperandTexts ? kMaxOperandTexts : n); }
    int GetOperandCount() const { return nOperandCount; }
    // Stores text i when i is below the operand count.
    void SetOperandText(int i, const std::string& strText);
    void SetListingText(const std::string& strText) { strWholeText = strText; }
    // "Intrinsic opcode length (%d) differs from what compiler expected (%d)" (Error) when a
    // fixed-length opcode has another byte count than its table length.
    void CheckIntrinsicOpcodeLength();
    // A hand-built instruction may read and write anything.
    bool ReadsOperand(const COperand& /*operand*/) const override { return true; }
    bool WritesOperand(const COperand& /*operand*/) const override { return true; }

  private:
    int32_t nByteCount = 1;
    int32_t nOperandCount = 0;
    std::string strMnemonic;
    std::string strWholeText;
    std::array<std::string, kMaxOperandTexts> operandTexts;
};

class CCallInstruction : public COpcodeInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CCallInstruction, icCall, icCall);
    CCallInstruction(const CSourcePosition& position, int nOpcode, const std::string& strProcedureName);
    int GetKind() const override { return ikGeneric; }
    std::string GetMnemonic() const override { return strName; }
    void GetListingText(std::string& strText) const override { strText = strName + "()"; }
    // The called code may read and write anything.
    bool ReadsOperand(const COperand& /*operand*/) const override { return true; }
    bool WritesOperand(const COperand& /*operand*/) const override { return true; }

  private:
    std::string strName;
};

// Destination op= source. The operation is a generic code (or a conversion or special opcode);
// the instruction chooses the shortest opcode that the destination's type, both operands' kinds
// and their values allow, and writes the operand bytes in that opcode's layout
// (arith_encoding.cpp).
class CArithInstruction : public COpcodeInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CArithInstruction, icArith, icString);
    CArithInstruction(const CSourcePosition& position, int nOperationIn, const COperand& destination,
                      const COperand& source, std::string_view strCommentIn);
    int GetKind() const override { return ikArith; }
    bool IsArithmetic() const override { return true; }
    bool HasOperands() const override { return true; }
    // Arithmetic prints as its generic operator ("+=", "= ~").
    std::string GetMnemonic() const override;
    // The operands, and a note on conversions and wide types merged into the comment.
    void GetListingText(std::string& strText) const override;
    // The last encoding, skipped as Reencode skips it: most instructions are at their fixed
    // point by then, and branch relaxation's first round then skips them too.
    void Finalise() override { Reencode(); }
    // Skipped while the encoding is current: nothing edited the instruction since an encoding
    // that reported nothing and reached its fixed point.
    void Reencode() override;

    // Copies the operands, stores the operation and chooses the opcode.
    void Set(int nOperationIn, const COperand& destination, const COperand& source);
    // Stores the code and writes a provisional opcode byte.
    void SetOperation(int nCode);
    void ChangeOperation(int nCode);
    int GetOperationCode() const { return nOperation; }
    // The generic operation of the stored code; normalised also maps the conversions to "=".
    int GetOperation() const;
    int GetNormalisedOperation() const;
    static bool IsAssignmentOperation(int nCode);
    int32_t GetSourceValue() const { return opSource.GetValue(); }
    // A new source constant: comment cleared, value stored, opcode chosen again.
    void SetSourceValue(int32_t nValue);
    void ChooseOpcode();
    // Writes the opcode and its operand layout.
    void EncodeOpcodeOperands(int nOpcode);
    // The data type an arithmetic opcode works on (for the listing note).
    int GetOpcodeDataType(int nOpcode) const;

    // Flow questions and hooks (flow_questions.cpp).
    bool ReadsOperand(const COperand& operand) const override;
    bool WritesOperand(const COperand& operand) const override;
    bool AssignsOperandFromOther(const COperand& operand) const override;
    bool AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart, int nDepth,
                           CInstruction* pFrom) override;
    bool IsResultUnused() const override;
    bool IsSameAs(const CInstruction& other) const override;
    bool HasNoSideEffects() const override;
    bool Invalidates(const COperand& operand) const override;
    bool SetsKnownValue(const COperand& operand, COperand& value) const override;
    // The known value of the source takes its place.
    bool OperandHook() override;
    // A constant added to the index variable just before goes into the indexed destination.
    bool SimplifyHook() override;
    // "=" of a destination that is not indexed and denotes the operand: its source.
    bool IsCopyOfOperand(const COperand& operand, COperand& value, bool bByAddress) const;

    const COperand& GetDestination() const { return opDestination; }
    const COperand& GetSource() const { return opSource; }
    // The only ways to edit an operand from outside: each makes the encoding stale.
    COperand& EditDestination() {
        SetEncodingCurrent(false);
        return opDestination;
    }
    COperand& EditSource() {
        SetEncodingCurrent(false);
        return opSource;
    }

  protected:
    void ChooseByteOpcode();
    void ChooseShortOpcode();
    void ChooseLongOpcode();
    void ChooseFloatOpcode();
    void ChooseStringOpcode();
    void ChooseWordAssignment();
    void ChooseWordForm(int b, int c, int d, int e, int f);
    void ChooseByteValueForm(int a, int b, int c);
    void ChooseSpecialMath();
    void ChooseConstantAssignment();
    // A chooser that found no opcode: an internal error at the instruction.
    void WriteNothing();
    // The note of the listing text, merged into the comment ("" without one).
    const char* GetNote() const;

    COperand opDestination;
    COperand opSource;
    int32_t nOperation = gopNone;
    int32_t nSubOperation = 0;
    mutable bool bNoteMerged = false;
};

class CStringInstruction : public CArithInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CStringInstruction, icString, icString);
    CStringInstruction(const CSourcePosition& position, int nOperationIn, const COperand& destination,
                       const COperand& source, std::string_view strCommentIn);
    bool IsString() const override { return true; }
    // 8 bytes for the sub-operations below 7, else the opcode length.
    int GetSize() const override;
    void GetListingText(std::string& strText) const override;
};

// destination = first op second: opcAdd3, opcSubtract3 or opcMultiply3.
class CThreeOperandInstruction : public COpcodeInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CThreeOperandInstruction, icThreeOperand, icThreeOperand);
    CThreeOperandInstruction(const COperand& destination, int nOpcode, const COperand& first,
                             const COperand& second, const CSourcePosition& position);
    int GetKind() const override { return ikArith; }
    bool IsThreeOperand() const override { return true; }
    bool HasOperands() const override { return true; }
    int GetSize() const override { return 10; }
    void GetListingText(std::string& strText) const override;
    void Reencode() override;
    COperand& GetSecondSource() { return opSecond; }
    const COperand& GetSecondSource() const { return opSecond; }
    const COperand& GetDestination() const { return opDestination; }
    const COperand& GetFirstSource() const { return opFirst; }

    bool ReadsOperand(const COperand& operand) const override;
    bool WritesOperand(const COperand& operand) const override;
    bool AssignsOperandFromOther(const COperand& operand) const override;
    bool AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart, int nDepth,
                           CInstruction* pFrom) override;
    bool IsResultUnused() const override;
    bool HasNoSideEffects() const override;
    bool Invalidates(const COperand& operand) const override;

  private:
    COperand opDestination;
    COperand opFirst;
    COperand opSecond;
};

// Stops the program when the index leaves 0..size-1.
class CBoundsCheckInstruction : public COpcodeInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CBoundsCheckInstruction, icBoundsCheck, icBoundsCheck);
    CBoundsCheckInstruction(const CSourcePosition& position, const COperand& operand, int32_t nArraySizeIn);
    int GetKind() const override { return ikBoundsCheck; }
    void GetListingText(std::string& strText) const override;
    void Reencode() override;
    // The stored limit, size - 1.
    int32_t GetLimit() const;
    const COperand& GetOperand() const { return opChecked; }
    bool ReadsOperand(const COperand& operand) const override;
    // Every path into the check has proven the bound (the optimiser's question).
    bool AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart, int nDepth,
                           CInstruction* pFrom) override;

  private:
    COperand opChecked;
    int32_t nArraySize;
};

// Everything that jumps: its bytes hold a displacement counted from its target field.
class CBranchBaseInstruction : public COpcodeInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CBranchBaseInstruction, icBranchBase, icSwitch);
    explicit CBranchBaseInstruction(const CSourcePosition& position);
    int GetKind() const override { return ikBranch; }
    static int GetTargetFieldOffset(int nOpcode);
    // Sign and magnitude: the near opcode when the magnitude fits 7 bits, else the far one.
    void EncodeBranch(int nFarOpcode, int nNearOpcode);
    void ToShortestForm() override;
    int ChooseSize() override;
    bool IsEncodedFromAddresses() const override { return true; }
    int32_t GetUnreachedDistance() const override { return nUnreachedDistance; }
    CSourcePosition GetStatementPosition() const override {
        return posStatement.nLine >= 0 ? posStatement : pos;
    }

  protected:
    int32_t nUnreachedDistance = 0;
    CSourcePosition posStatement;
};

class CBranchInstruction : public CBranchBaseInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CBranchInstruction, icBranch, icBranch);
    CBranchInstruction(const CSourcePosition& position, CInstruction* pTargetIn, bool bReturnJumpIn);
    bool IsBranch() const override { return true; }
    bool FallsThrough() const override { return false; }
    // The target comes before any instruction with code.
    bool FlowsIntoNext() const override { return IsJumpToNext(); }
    bool IsJumpToNext() const;
    bool IsSameAs(const CInstruction& other) const override { return IsSameBranch(other); }
    bool IsReturnJump() const { return bReturnJump != 0; }
    void Reencode() override;
    // "%s(L%04X)" with the target decoded from the bytes.
    void GetListingText(std::string& strText) const override;
    // Tail merging (optimiser.cpp).
    bool OptimizeBranch(bool bSameLineOnly) override;
    bool CrossJump(CInstruction* pOther);
    bool MergeTails(bool bSameLineOnly);
    bool PullTargetCode();

  private:
    bool CrossJumpReferrersOf(CInstruction* pTargetIn);
    uint8_t bReturnJump;
};

// Relations of a test-and-branch; the branch is taken when the relation does not hold.
enum eBranchRelation : int32_t {
    relLessEqual = 0,
    relGreaterEqual = 1,
    relNotEqual = 2,
    relEqual = 3,
};
// "<=", ">=", "!=", "==", else "error".
const char* GetRelationText(int nRelation);

// Compares two operands and jumps when the relation does not hold; always the 10-byte far form.
class CTestAndBranchInstruction : public CBranchBaseInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CTestAndBranchInstruction, icTestAndBranch, icTestAndBranch);
    // An undefined operand becomes the long 0xFFFF "Undefined/BAD)"; an equality test keeps its
    // constant first; the opcode follows both data types (branch_encoding.cpp).
    CTestAndBranchInstruction(const COperand& first, int nRelationIn, const COperand& second,
                              CInstruction* pTargetIn, const CSourcePosition& position);
    int GetKind() const override { return ikTestAndBranch; }
    bool IsTestAndBranch() const override { return true; }
    bool HasOperands() const override { return true; }
    bool ReadsOperand(const COperand& operand) const override;
    // Never a copy of another instruction.
    bool IsSameAs(const CInstruction& /*other*/) const override { return false; }
    void GetListingText(std::string& strText) const override;
    void Reencode() override { SetTestOpcode(GetOpcode()); }
    // The far test opcodes stay, the near twin opcTestAndBranchIntNear becomes opcTestAndBranchIntFar;
    // then the bytes are written.
    void SetTestOpcode(int nOpcode);
    int GetRelation() const { return nRelation; }
    const COperand& GetFirst() const { return opFirst; }
    const COperand& GetSecond() const { return opSecond; }

    bool IsConditionalBranch() const override { return true; }
    bool AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart, int nDepth,
                           CInstruction* pFrom) override;
    bool OperandHook() override;
    // Inversion over the unconditional branch that follows (optimiser.cpp).
    bool CanInvertOverBranch(bool bSameLineOnly) const;
    bool InvertOverBranch(bool bSameLineOnly);
    bool OptimizeBranch(bool bSameLineOnly) override { return InvertOverBranch(bSameLineOnly); }

  private:
    void ChooseTestOpcode();
    void EncodeTestAndBranch(int nOpcode);

    COperand opFirst;
    COperand opSecond;
    int32_t nRelation;
};

// Starts an event monitor whose handler code lies at the target.
class CEventBranchInstruction : public CBranchBaseInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CEventBranchInstruction, icEventBranch, icEventBranch);
    CEventBranchInstruction(const CSourcePosition& position, const COperand& monitored);
    int GetKind() const override { return ikTestAndBranch; }
    void Reencode() override { EncodeBranch(opcStartEventMonitorLong, opcStartEventMonitorShort); }
    // "%s(%s, L%04X)": mnemonic, monitored operand, target decoded from the bytes.
    void GetListingText(std::string& strText) const override;
    bool AllPathsEstablish(const COperand&, int, CInstruction*, int, CInstruction*) override { return false; }
    // The first four bytes and the target.
    bool IsSameAs(const CInstruction& other) const override;

  private:
    COperand opMonitored;
};

// A switch over at most 256 cases; it is a referrer of every case target and of the default.
class CSwitchInstruction : public CBranchBaseInstruction {
  public:
    VELTRA_INSTRUCTION_CLASS(CSwitchInstruction, icSwitch, icSwitch);
    static constexpr int kMaxCases = 256;
    static constexpr int kBufferSize = 1034;
    struct Case {
        int32_t nValue;
        CInstruction* pTarget;
        int32_t nAddress = -1;
    };
    CSwitchInstruction(const CSourcePosition& position, const COperand& switchValue,
                       const std::vector<Case>& cases, CInstruction* pDefault);
    ~CSwitchInstruction() override;
    int GetKind() const override { return ikSwitch; }
    int GetSize() const override;
    uint8_t GetByte(int i) const override;
    void CopyBytes(uint8_t* pOut, int n) const override;
    void SetInstructionByte(int i, uint8_t b) override;
    void GetListingText(std::string& strText) const override;
    void ChooseInitialForm() override;
    // Encodes the densest form that the current addresses allow; answers the kind.
    int ChooseSize() override;
    void Reencode() override { ChooseSize(); }
    bool IsEncodedFromAddresses() const override { return true; }
    void ToShortestForm() override {}
    bool FallsThrough() const override { return false; }
    // The default first, else the first case that aims at the old target.
    void Retarget(CInstruction* pOldTarget, CInstruction* pNewTarget) override;
    // Leaves the referrers of every target.
    void DetachFromTarget() override;
    bool MarkTargetReferenced() override;
    bool ReadsOperand(const COperand& operand) const override;
    bool IsSameAs(const CInstruction& /*other*/) const override { return false; }
    // A constant value: a jump to its case in front, the switch left unreached. Otherwise the
    // cases that lead where the default does go.
    bool FoldConstantSwitch() override;
    bool SimplifyHook() override { return FoldConstantSwitch(); }
    // A value known to be a constant of one byte takes the switch value's place.
    bool OperandHook() override;
    CInstruction* GetDefaultTarget() const { return pDefaultTarget; }
    const std::vector<Case>& GetCases() const { return caseTable; }

  private:
    void WriteHeader(int nOpcode, int nCount);
    void WriteWord(int i, int32_t nValue); // high byte first
    int32_t Distance(const CInstruction* pTo, int nField) const;
    void WriteDistance(int i, const CInstruction* pTo); // a word, noted when it does not fit
    void GetValueRange(int32_t& nMin, int32_t& nMax) const;

    std::vector<uint8_t> buffer;
    COperand opValue;
    COperand opSecond;
    std::vector<Case> caseTable;
    CInstruction* pDefaultTarget = nullptr;
};

// Addresses: each instruction's is the sum of the sizes before it; then every instruction is
// encoded again. True when a size changed. With the check, a moved address is an Error.
bool AssignInstructionAddresses(CCodeSegment& segment, bool bCheck);
// Shortest forms first, then addresses and encodings until no size changes. The rounds are
// bounded; a segment that does not settle gets a Severe message instead of a hang.
void RelaxBranches(CCodeSegment& segment);

// Factories. Outside pass 2 those marked so make nothing and answer null.
// Pass 2; a name is only made into text in that pass.
CLabelInstruction* NewLabel(std::string_view strName, bool bHideUnreferenced = false);
CLabelInstruction* NewLabel(const char* pszName, bool bHideUnreferenced = false);
CCommentInstruction* NewComment(const CSourcePosition& position, std::string strText, bool bUserLine,
                                bool bKeep);
// The statement comment at the statement's position.
CCommentInstruction* NewStatementComment(const CSyntaxObject& statement, bool bUserLine);
CBranchInstruction* NewBranch(const CSourcePosition& position, CInstruction* pTarget);       // pass 2
CBranchInstruction* NewReturnBranch(const CSourcePosition& position, CInstruction* pTarget); // pass 2
CGenericOpcodeInstruction* NewCallSub(const CSourcePosition& position, int nSubroutine,
                                      const std::string& strText); // pass 2
CBoundsCheckInstruction* NewBoundsCheck(const CSourcePosition& position, const COperand& operand,
                                        int32_t nArraySize); // pass 2
CReturnInstruction* NewReturnPoint(const CSourcePosition& position, bool bPlaceholder);
// The release marker of a temporary (pass 2).
CReleaseTempInstruction* NewReleaseTemp(const CSourcePosition& position, const COperand& temporary);

// Byte writers for hand-built instructions: the opcode and bytes 1 to n.
void SetBytes(CInstruction& instruction, int nOpcode, std::initializer_list<uint8_t> bytes);
