/*
 * Builds the byte encodings and listing texts of the concrete instruction classes that make up a
 * code segment. The factory functions at the end create instructions, and several of them return
 * null outside the emit pass. Constructors set the opcode and usually the operand bytes, while a
 * branch or switch keeps a pointer to its target instruction and writes distances later from the
 * addresses current at that moment. ChooseSize() must therefore run again whenever addresses move,
 * since a distance and the form chosen for it may both change. Listing texts come partly from the
 * stored operands and partly from the encoded bytes, so those read from bytes are right only after
 * encoding.
 */
#include "compiler/codegen/instruction_kinds.h"

#include "compiler/codegen/codegen_state.h"

#include "compiler/codegen/operand_text.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// Masks to 16 bits, so the result has exactly four digits: 0x12345 gives "2345" and -1 gives
// "FFFF".
std::string Hex4(int32_t nValue) {
    char sz[12];
    std::snprintf(sz, sizeof sz, "%04X", static_cast<unsigned>(nValue) & 0xFFFFu);
    return sz;
}

// "*" in front of an operand reached through another word or an index.
const char* Prefix(const COperand& operand) {
    return operand.IsIndirectAccess() ? "*" : "";
}

// Sign and magnitude of a displacement: low 7 bits, bit 7 for backward; the rest above.
int32_t DecodeSignMagnitude(uint8_t nLow, uint8_t nHigh) {
    // This undoes the packing in EncodeBranch(). Low 0x05 with high 1 gives 5 + 128 = 133 forward,
    // and low 0x85 with high 0 gives -5. One-byte forms pass 0 for the high part.
    const int32_t nMagnitude = (nLow & 0x7F) + 128 * nHigh;
    return (nLow & 0x80) ? -nMagnitude : nMagnitude;
}

} // namespace

// ---- labels, comments, markers, return points ----------------------------------------------------

CLabelInstruction::CLabelInstruction(const CSourcePosition& position, std::string_view strName,
                                     bool bHideUnreferenced)
    : COpcodeInstruction(position), bHide(bHideUnreferenced) {
    SetInstructionClass(kClassFirst);
    SetCommentText(strName);
}

// Labels that stand together with no code between them need distinct names, so the base name gets
// a suffix counting the labels and temp releases directly before this one. Of three labels in a
// row the first keeps the plain name, and the next two end in ".1" and ".2".
void CLabelInstruction::GetLabelName(std::string& strName) const {
    CInstruction::GetLabelName(strName);
    int n = 0;
    for (const CInstruction* p = GetPrevious(); p; p = p->GetPrevious()) {
        // Comments neither count nor end the run, so adding or dropping them leaves label names
        // unchanged.
        if (p->IsComment()) {
            continue;
        }
        if (p->GetKind() != ikLabel && p->GetKind() != ikReleaseTemp) {
            break;
        }
        ++n;
    }
    if (n > 0) {
        strName += "." + std::to_string(n);
    }
}

CCommentInstruction::CCommentInstruction(const CSourcePosition& position, std::string strText, bool bUserLine,
                                         bool bKeep)
    : CInstruction(position), bUserLineFlag(bUserLine ? 1 : 0), bKeepFlag(bKeep ? 1 : 0),
      strCommentText(std::move(strText)) {
    SetInstructionClass(kClassFirst);
    SetStatementStart(bUserLine);
}

// Stores only the file index and line. The text is put together on the first GetText() call, so
// comments whose text is not asked for cost no string building.
CCommentInstruction::CCommentInstruction(const CSyntaxObject& statement, bool bUserLine)
    : CInstruction(statement.pos), bUserLineFlag(bUserLine ? 1 : 0), bKeepFlag(0), bStatementText(1),
      nStatementFile(statement.pos.nFileIndex), nStatementLine(statement.pos.nLine) {
    SetInstructionClass(kClassFirst);
    SetStatementStart(bUserLine);
}

// A const call that may still fill strCommentText: the first call on a statement comment builds
// the text and clears bStatementText, and later calls return the stored string.
const std::string& CCommentInstruction::GetText() const {
    if (bStatementText) {
        // Put together in place, in one allocation.
        static constexpr char kLead[] = "Statement Code for line ";
        constexpr size_t kNumber = 11; // an int's digits and sign
        char szText[sizeof kLead + 2 * kNumber + 1];
        std::memcpy(szText, kLead, sizeof kLead - 1);
        char* p = szText + sizeof kLead - 1;
        if (nStatementFile != 0) {
            p = std::to_chars(p, p + kNumber, static_cast<int>(nStatementFile)).ptr;
            *p++ = '.';
        }
        p = std::to_chars(p, p + kNumber, static_cast<int>(nStatementLine + 1)).ptr;
        // to_chars writes no terminating null, so the string is assigned from the pointer range.
        strCommentText.assign(szText, p);
        bStatementText = 0;
    }
    return strCommentText;
}

CReleaseTempInstruction::CReleaseTempInstruction(const CSourcePosition& position, const COperand& temporary)
    : CLabelInstruction(position, "", false), opTemporary(temporary) {
    SetInstructionClass(kClassFirst);
}

void CReleaseTempInstruction::GetListingText(std::string& strText) const {
    strText = "Noop() -- Release Temp " + FormatOperandText(opTemporary);
}

// Tells whether this release ends the life of the operand. For a simple temporary any overlap
// counts, but for an array element only the directly addressed memory word that held the index
// does.
bool CReleaseTempInstruction::ReleasesOperand(const COperand& operand) const {
    switch (opTemporary.GetSourceType()) {
    case srcSignedByteArray:
    case srcWordArray:
    case srcLongArray:
    case srcUnsignedByteArray:
        // An element gives back only the temporary word that held its index: the array itself
        // keeps its values, and a store into one of its elements is still read after the task.
        return IsMemorySourceType(operand.GetSourceType()) && !operand.IsIndirectAccess() &&
               operand.GetByteAddress() == (opTemporary.GetValue() & 0xFF) * 2;
    default:
        return opTemporary.Overlaps(operand);
    }
}

CReturnInstruction::CReturnInstruction(const CSourcePosition& position, bool bPlaceholderIn)
    : COpcodeInstruction(position), bPlaceholder(bPlaceholderIn ? 1 : 0) {
    SetInstructionClass(kClassFirst);
    SetOpcode(opcReturn);
}

// ---- generic and call instructions ---------------------------------------------------------------

CGenericOpcodeInstruction::CGenericOpcodeInstruction(const CSourcePosition& position,
                                                     const std::string& strMnemonicIn)
    : COpcodeInstruction(position), strMnemonic(strMnemonicIn) {
    SetInstructionClass(kClassFirst);
}

// An index at or beyond the operand count is ignored without a message, so SetOperandCount() has
// to come before the texts are set, as in NewCallSub().
void CGenericOpcodeInstruction::SetOperandText(int i, const std::string& strText) {
    if (i >= 0 && i < nOperandCount) {
        operandTexts[i] = strText;
    }
}

void CGenericOpcodeInstruction::GetListingText(std::string& strText) const {
    // A whole text, once set, replaces the mnemonic and operand list completely.
    if (!strWholeText.empty()) {
        strText = strWholeText;
        return;
    }
    strText = strMnemonic + "(";
    for (int i = 0; i < nOperandCount; ++i) {
        if (i > 0) {
            strText += ", ";
        }
        strText += operandTexts[i];
    }
    strText += ")";
}

// Tells whether control can reach the next instruction. Stopping all tasks ends the flow here,
// while stopping one task does so only when it is the task this code belongs to. In task 3 a stop
// of task 3 returns false, and a stop of task 4 returns true because execution goes on.
bool CGenericOpcodeInstruction::FallsThrough() const {
    if (GetOpcode() == opcStopAllTasks) {
        return false;
    }
    if (GetOpcode() == opcStopTask) {
        const CCodeSegment* pSegment = GetOwningSegment();
        // Without an owning segment or a procedure symbol the task cannot be identified, and the
        // answer falls back to true, so the code that follows still counts as reachable.
        const CProcedureSymbol* pSymbol = pSegment ? pSegment->pProcedureSymbol : nullptr;
        if (pSymbol && pSymbol->IsTask() && pSymbol->nProcedureIndex == GetByte(1)) {
            return false;
        }
    }
    return true;
}

// Compares the declared byte count with the length table, so the opcode and the byte count must
// both be set before the call. Variable-length opcodes have no single length to compare with and
// are let through.
void CGenericOpcodeInstruction::CheckIntrinsicOpcodeLength() {
    const int nExpected = GetOpcodeLength(static_cast<int16_t>(GetOpcode()));
    if (nByteCount != nExpected && !IsVariableLengthOpcode()) {
        char sz[96];
        std::snprintf(sz, sizeof sz, "Intrinsic opcode length (%d) differs from what compiler expected (%d)",
                      nByteCount, nExpected);
        ReportError(sevError, sz);
    }
}

CCallInstruction::CCallInstruction(const CSourcePosition& position, int nOpcode,
                                   const std::string& strProcedureName)
    : COpcodeInstruction(position), strName(strProcedureName) {
    SetInstructionClass(kClassFirst);
    SetOpcode(nOpcode);
}

// ---- arithmetic, string and three-operand instructions ------------------------------------------

CThreeOperandInstruction::CThreeOperandInstruction(const COperand& destination, int nOpcode,
                                                   const COperand& first, const COperand& second,
                                                   const CSourcePosition& position)
    : COpcodeInstruction(position), opDestination(destination), opFirst(first), opSecond(second) {
    SetInstructionClass(kClassFirst);
    assert(nOpcode == opcAdd3 || nOpcode == opcSubtract3 || nOpcode == opcMultiply3);
    SetOpcode(nOpcode);
    Reencode();
}

// Each operand takes three bytes: source type, then the value with its low byte first. The
// destination fills bytes 1 to 3, the first operand 4 to 6 and the second 7 to 9; a value of
// 0x1234 is stored as 34 12. Call this again after changing an operand, because the bytes are
// copies.
void CThreeOperandInstruction::Reencode() {
    int i = 1;
    for (const COperand* p : {&opDestination, &opFirst, &opSecond}) {
        SetOwnCodeByte(i++, static_cast<uint8_t>(p->GetSourceType()));
        SetOwnCodeByte(i++, static_cast<uint8_t>(p->GetValue() & 0xFF));
        SetOwnCodeByte(i++, static_cast<uint8_t>((p->GetValue() >> 8) & 0xFF));
    }
}

void CThreeOperandInstruction::GetListingText(std::string& strText) const {
    const int nOpcode = GetOpcode();
    const char c = nOpcode == opcAdd3        ? '+'
                   : nOpcode == opcSubtract3 ? '-'
                   : nOpcode == opcMultiply3 ? '*'
                                             : '?';
    const std::string strD = Prefix(opDestination) + FormatOperandText(opDestination);
    const std::string strA = Prefix(opFirst) + FormatOperandText(opFirst);
    const std::string strB = Prefix(opSecond) + FormatOperandText(opSecond);
    // Only subtraction puts its second operand in parentheses, which keeps a leading sign in that
    // operand apart from the minus: "a - (b)", but "a + b".
    strText = strD + " = " + strA + " " + c + " " + (c == '-' ? "(" + strB + ")" : strB);
}

// ---- bounds check --------------------------------------------------------------------------------

CBoundsCheckInstruction::CBoundsCheckInstruction(const CSourcePosition& position, const COperand& operand,
                                                 int32_t nArraySizeIn)
    : COpcodeInstruction(position), opChecked(operand), nArraySize(nArraySizeIn) {
    SetInstructionClass(kClassFirst);
    NoteClassInList(); // the optimiser's bounds check pass runs only where there are checks
    Reencode();
}

// Chooses between a byte and a word form and stores the highest legal index, not the array size.
// The word form is taken as soon as either the array size or the operand value needs it.
void CBoundsCheckInstruction::Reencode() {
    const int32_t nValue = opChecked.GetValue();
    const int32_t nLimit = nArraySize - 1;
    // On platforms with at most 512 bytes of variable memory, sizes and operand values that would
    // call for the word form are reported as severe errors. Encoding still continues after the
    // report.
    if (GetPlatformDescriptor().nVariableMemory <= 512) {
        if (nArraySize > 256) {
            ReportError(sevSevere, "Array Bounds not in range 0..255");
        }
        if (nValue > 255) {
            ReportError(sevSevere, "Array Bounds index not in range 0..255");
        }
    }
    SetOwnCodeByte(1, static_cast<uint8_t>(opChecked.GetSourceType()));
    SetOwnCodeByte(2, static_cast<uint8_t>(nValue & 0xFF));
    // A size of 256 still fits the byte form because its limit is 255. A size of 300 needs the
    // word form: the limit 299 is 0x012B, stored as 2B in byte 4 and 01 in byte 5.
    if (nArraySize <= 256 && nValue < 256) {
        SetOwnOpcode(opcBoundsCheckByte);
        SetOwnCodeByte(3, static_cast<uint8_t>(nLimit & 0xFF));
    } else {
        SetOwnOpcode(opcBoundsCheckWord);
        SetOwnCodeByte(3, static_cast<uint8_t>((nValue >> 8) & 0xFF));
        SetOwnCodeByte(4, static_cast<uint8_t>(nLimit & 0xFF));
        SetOwnCodeByte(5, static_cast<uint8_t>((nLimit >> 8) & 0xFF));
    }
}

// Reads the limit back from the bytes, so it depends on the layout Reencode() wrote for the
// current opcode. For 300 elements it computes 43 + 256 * 1 = 299.
int32_t CBoundsCheckInstruction::GetLimit() const {
    return GetOpcode() == opcBoundsCheckByte ? GetByte(3) : GetByte(4) + 256 * GetByte(5);
}

void CBoundsCheckInstruction::GetListingText(std::string& strText) const {
    strText = "BoundsCheck(" + FormatOperandText(opChecked) + ", " + std::to_string(nArraySize) + ")";
}

// ---- branches ------------------------------------------------------------------------------------

CBranchBaseInstruction::CBranchBaseInstruction(const CSourcePosition& position)
    : COpcodeInstruction(position), posStatement(CodeGenState().posStatement) {
    SetInstructionClass(kClassFirst);
}

// Gives the index of the first distance byte, which is also the point the distance is measured
// from. It equals the number of opcode and operand bytes in front: 1 for a plain branch, 4 after
// the three operand bytes of an event monitor. Opcodes not named here use 6, so a new branch
// opcode with another layout needs its own case.
int CBranchBaseInstruction::GetTargetFieldOffset(int nOpcode) {
    switch (nOpcode) {
    case opcBranchNear:
    case opcBranchFar:
        return 1;
    case opcTestAndBranchSignedByteFar:
    case opcTestAndBranchUnsignedByteFar:
    case opcTestAndBranchLongFar:
    case opcTestAndBranchIntFar:
    case opcTestAndBranchFloatFar:
    case opcTestAndBranchIntNear:
    case opcTestAndBranchIntNearAlt:
    case opcTestAndBranchStringFar:
        return 8;
    case opcStartEventMonitorShort:
    case opcStartEventMonitorLong:
        return 4;
    default:
        return 6;
    }
}

// Writes opcode and distance from the current addresses. The near form is used when seven bits of
// magnitude suffice and the caller passes a nonzero near opcode; otherwise the far form is.
// Without a target the bytes and opcode stay as they are.
void CBranchBaseInstruction::EncodeBranch(int nFarOpcode, int nNearOpcode) {
    assert(!Is<CSwitchInstruction>()); // its bytes are its buffer's
    if (!pTarget) {
        return;
    }
    const int p = GetTargetFieldOffset(nFarOpcode);
    // The origin is the distance field, not the start of the instruction. With the branch at 300,
    // p = 1 and the target at 101, d is 101 - 300 - 1 = -200.
    const int32_t d = static_cast<int32_t>(pTarget->GetAddress()) - GetAddress() - p;
    const int32_t m = d < 0 ? -d : d;
    // Fifteen bits of magnitude: a longer jump cannot be written.
    nUnreachedDistance = m > 0x7FFF ? d : 0;
    // Sign and magnitude, not two's complement: -200 has magnitude 200, which gives low byte 72 |
    // 0x80 = 0xC8 and high byte 1, so it needs the far form. Magnitude 127 is the largest that
    // leaves the high byte zero.
    const uint8_t nLow = static_cast<uint8_t>((m & 0x7F) | (d < 0 ? 0x80 : 0));
    const uint8_t nHigh = static_cast<uint8_t>((m >> 7) & 0xFF);
    SetOwnOpcode(nHigh == 0 && nNearOpcode ? nNearOpcode : nFarOpcode);
    SetOwnCodeByte(p, nLow);
    SetOwnCodeByte(p + 1, nHigh);
}

// Changes only the opcode, so the distance bytes do not describe the new form until the next
// Reencode(), which goes back to the far form if the distance demands it. Opcodes without an entry
// here keep their form.
void CBranchBaseInstruction::ToShortestForm() {
    switch (GetOpcode()) {
    case opcBranchFar:
        SetOpcode(opcBranchNear);
        break;
    case opcTestAndBranchIntNearAlt:
        SetOpcode(opcTestAndBranchIntNear);
        break;
    case opcStartEventMonitorLong:
        SetOpcode(opcStartEventMonitorShort);
        break;
    default:
        break;
    }
}

int CBranchBaseInstruction::ChooseSize() {
    Reencode();
    return GetKind();
}

CBranchInstruction::CBranchInstruction(const CSourcePosition& position, CInstruction* pTargetIn,
                                       bool bReturnJumpIn)
    : CBranchBaseInstruction(position), bReturnJump(bReturnJumpIn ? 1 : 0) {
    SetInstructionClass(kClassFirst);
    nBranchClass = bReturnJumpIn ? bcReturn : bcBranch;
    // The 0xFF bytes only hold the place of the distance, one byte for a near branch and two for a
    // far one, until EncodeBranch() runs with a target. A return jump starts in the far form, yet
    // Reencode() may still shorten it.
    if (bReturnJumpIn) {
        SetOpcode(opcBranchFar);
        SetInstructionByte(1, 0xFF);
        SetInstructionByte(2, 0xFF);
    } else {
        SetOpcode(opcBranchNear);
        SetInstructionByte(1, 0xFF);
    }
    SetTarget(pTargetIn);
}

// True when nothing that takes up space lies between the branch and its target, so that taking the
// branch and falling through lead to the same place.
bool CBranchInstruction::IsJumpToNext() const {
    for (const CInstruction* p = GetNext(); p; p = p->GetNext()) {
        // The target is tested before its size, so a target that itself has bytes still counts.
        // With no target set the loop ends in false.
        if (p == pTarget) {
            return true;
        }
        if (p->GetSize() != 0) {
            return false;
        }
    }
    return false;
}

void CBranchInstruction::Reencode() {
    EncodeBranch(opcBranchFar, opcBranchNear);
}

void CBranchInstruction::GetListingText(std::string& strText) const {
    const int nOpcode = GetOpcode();
    if (nOpcode != opcBranchNear && nOpcode != opcBranchFar) {
        strText.clear();
        return;
    }
    // The destination is worked out from the encoded bytes, not from pTarget. Adding 1 goes back
    // to the distance field: a near branch at 0x0100 with byte 0x05 lists as L0106.
    const int32_t d = DecodeSignMagnitude(GetByte(1), nOpcode == opcBranchFar ? GetByte(2) : 0);
    strText = GetMnemonic() + "(L" + Hex4(GetAddress() + 1 + d) + ")";
}

// The relation number indexes the table directly, so the order of the texts must follow the
// numbering. Anything outside 0 to 3 yields "error" instead of reading past the table.
const char* GetRelationText(int nRelation) {
    static const char* const kTexts[] = {"<=", ">=", "!=", "=="};
    return nRelation >= 0 && nRelation < 4 ? kTexts[nRelation] : "error";
}

void CTestAndBranchInstruction::GetListingText(std::string& strText) const {
    std::string strLabel;
    // Uses the target's label name instead of a decoded address, and leaves the label empty when
    // there is no target.
    if (pTarget) {
        pTarget->GetLabelName(strLabel);
    }
    strText = GetMnemonic() + "(" + FormatOperandText(opFirst) + " " + GetRelationText(nRelation) + " " +
              FormatOperandText(opSecond) + ", " + strLabel + ")";
}

CEventBranchInstruction::CEventBranchInstruction(const CSourcePosition& position, const COperand& monitored)
    : CBranchBaseInstruction(position), opMonitored(monitored) {
    SetInstructionClass(kClassFirst);
    nBranchClass = bcBranch;
    // Starts in the long form. The operand type and value fill bytes 1 to 3, which is why the
    // distance begins at byte 4 in both the short and the long form.
    SetOpcode(opcStartEventMonitorLong);
    SetInstructionByte(1, static_cast<uint8_t>(monitored.GetSourceType()));
    SetInstructionByte(2, static_cast<uint8_t>(monitored.GetValue() & 0xFF));
    SetInstructionByte(3, static_cast<uint8_t>((monitored.GetValue() >> 8) & 0xFF));
}

void CEventBranchInstruction::GetListingText(std::string& strText) const {
    const bool bLong = GetOpcode() == opcStartEventMonitorLong;
    const int32_t d = DecodeSignMagnitude(GetByte(4), bLong ? GetByte(5) : 0);
    const std::string strOperand =
        opMonitored.IsConstant() ? std::to_string(opMonitored.GetValue()) : FormatOperandText(opMonitored);
    strText = GetMnemonic() + "(" + strOperand + ", L" + Hex4(GetAddress() + 4 + d) + ")";
}

// ---- switch --------------------------------------------------------------------------------------

CSwitchInstruction::CSwitchInstruction(const CSourcePosition& position, const COperand& switchValue,
                                       const std::vector<Case>& cases, CInstruction* pDefault)
    : CBranchBaseInstruction(position), buffer(kBufferSize, 0), opValue(switchValue), caseTable(cases),
      pDefaultTarget(pDefault) {
    SetInstructionClass(kClassFirst);
    // The parser refuses a 257th case; the buffer holds the widest form of 256.
    assert(cases.size() <= static_cast<size_t>(kMaxCases));
    if (caseTable.size() > static_cast<size_t>(kMaxCases)) {
        caseTable.resize(kMaxCases);
    }
    nBranchClass = bcSwitch;
    // The switch registers as a referrer once for each case with a target, even when cases share
    // one, and once more for the default. DetachFromTarget() and Retarget() remove references on
    // the same one-for-one basis.
    for (Case& c : caseTable) {
        c.nAddress = -1;
        if (c.pTarget) {
            c.pTarget->AddReferrer(this);
        }
    }
    if (pDefaultTarget) {
        pDefaultTarget->AddReferrer(this);
    }
    WriteHeader(opcSwitchByteCases, static_cast<int>(caseTable.size()));
    // Only the opcode is replaced here; the count byte still holds the number of cases. GetSize()
    // thus takes three cases as 3 + 8 = 11 bytes until a form is chosen.
    SetOpcode(opcSwitchDenseByte);
}

CSwitchInstruction::~CSwitchInstruction() {
    CSwitchInstruction::DetachFromTarget();
}

uint8_t CSwitchInstruction::GetByte(int i) const {
    return i >= 0 && i < kBufferSize ? buffer[static_cast<size_t>(i)] : 0;
}

// Fills the rest of the output with zeros when more bytes are asked for than the buffer holds,
// matching what GetByte() returns there. A zero or negative count writes nothing.
void CSwitchInstruction::CopyBytes(uint8_t* pOut, int n) const {
    const int nStored = std::min(n, static_cast<int>(buffer.size()));
    if (nStored > 0)
        std::memcpy(pOut, buffer.data(), size_t(nStored));
    if (n > nStored)
        std::memset(pOut + std::max(nStored, 0), 0, size_t(n - std::max(nStored, 0)));
}

void CSwitchInstruction::SetInstructionByte(int i, uint8_t b) {
    if (i >= 0 && i < kBufferSize) {
        buffer[static_cast<size_t>(i)] = b;
    }
}

// Fills the five bytes common to the forms written here: opcode, count, operand type and operand
// value, low byte first. The count means cases in the list forms and table slots in the dense
// forms.
void CSwitchInstruction::WriteHeader(int nOpcode, int nCount) {
    SetOpcode(nOpcode);
    SetInstructionByte(1, static_cast<uint8_t>(nCount));
    SetInstructionByte(2, static_cast<uint8_t>(opValue.GetSourceType()));
    SetInstructionByte(3, static_cast<uint8_t>(opValue.GetValue() & 0xFF));
    SetInstructionByte(4, static_cast<uint8_t>((opValue.GetValue() >> 8) & 0xFF));
}

// Words after the header go high byte first, the reverse of the operand value in the header: -2 is
// stored as FF FE.
void CSwitchInstruction::WriteWord(int i, int32_t nValue) {
    SetInstructionByte(i, static_cast<uint8_t>((nValue >> 8) & 0xFF));
    SetInstructionByte(i + 1, static_cast<uint8_t>(nValue & 0xFF));
}

// Each distance counts from its own field, so the same target gives different values in different
// slots. A null target counts as address 0.
int32_t CSwitchInstruction::Distance(const CInstruction* pTo, int nField) const {
    return (pTo ? pTo->GetAddress() : 0) - (GetAddress() + nField);
}

// An empty case table gives 0 and -1, so the callers' range, nMax - nMin + 1, comes out as 0.
void CSwitchInstruction::GetValueRange(int32_t& nMin, int32_t& nMax) const {
    nMin = 0;
    nMax = -1;
    for (size_t i = 0; i < caseTable.size(); ++i) {
        if (i == 0 || caseTable[i].nValue < nMin) {
            nMin = caseTable[i].nValue;
        }
        if (i == 0 || caseTable[i].nValue > nMax) {
            nMax = caseTable[i].nValue;
        }
    }
}

// The sizes add up the layouts of ChooseSize(). A list has 5 header bytes, one or two bytes for
// each value and a two-byte distance for each case and the default. A dense table has the header,
// a two-byte minimum, and one distance for each slot plus the default, of one or two bytes.
int CSwitchInstruction::GetSize() const {
    const int n = static_cast<int>(caseTable.size());
    switch (GetOpcode()) {
    case opcSwitchByteCases:
        return 3 * n + 7;
    case opcSwitchWordCases:
    case opcNoop: // no form chosen yet
        return 4 * n + 7;
    case opcSwitchDenseByte:
        return GetByte(1) + 8;
    case opcSwitchDenseWord:
        return 2 * GetByte(1) + 9;
    default:
        return 5;
    }
}

// Picks a first form by size alone and writes just the header, since no distances are used. Values
// 10, 12 and 13 span 4 slots, so dense takes 4 + 8 = 12 bytes against 3 * 3 + 7 = 16 for the list.
// Values 0, 50 and 100 span 101 slots and become a list.
void CSwitchInstruction::ChooseInitialForm() {
    int32_t nMin, nMax;
    GetValueRange(nMin, nMax);
    // The subtraction is done in 64 bits because the span of two 32-bit values may not fit in 32.
    const int64_t nRange = static_cast<int64_t>(nMax) - nMin + 1;
    const int n = static_cast<int>(caseTable.size());
    if (nRange + 8 < 3 * n + 7) {
        WriteHeader(opcSwitchDenseByte, static_cast<int>(nRange));
    } else {
        WriteHeader(opcSwitchByteCases, n);
    }
}

void CSwitchInstruction::WriteDistance(int i, const CInstruction* pTo) {
    const int32_t d = Distance(pTo, i);
    WriteWord(i, d);
    // These distances are signed 16-bit words. One that does not fit is still written, cut to its
    // low 16 bits, and its full value is kept in nUnreachedDistance to mark the failure.
    if (d < -0x8000 || d > 0x7FFF)
        nUnreachedDistance = d;
}

int CSwitchInstruction::ChooseSize() {
    // Cleared first because WriteDistance() only ever sets it; a failure left from an earlier
    // layout would otherwise outlive a layout that fits.
    nUnreachedDistance = 0;
    int32_t nMin, nMax;
    GetValueRange(nMin, nMax);
    const int n = static_cast<int>(caseTable.size());
    const int64_t nRange = static_cast<int64_t>(nMax) - nMin + 1;
    // A dense table is used while it has at most two slots for each case and no more than 64 in
    // all. An empty switch passes with range 0 and becomes a table holding only the default
    // distance.
    if (nRange <= 2 * n && nRange <= 64) {
        const int r = static_cast<int>(nRange);
        // Slots start at the default target so that gaps lead there. For 10, 12 and 13 the table
        // has four slots, and slot 1, for value 11, keeps the default. If two cases had the same
        // value, the later one would win.
        std::vector<const CInstruction*> table(static_cast<size_t>(r), pDefaultTarget);
        for (const Case& c : caseTable) {
            table[static_cast<size_t>(c.nValue - nMin)] = c.pTarget;
        }
        // One-byte offsets reach only forward, up to 255 bytes from their own field.
        bool bNear = static_cast<uint32_t>(Distance(pDefaultTarget, 7 + r)) <= 255;
        // The cast turns a backward distance into a huge number, so one comparison rejects both
        // backward and too distant targets. A single failure moves the whole table to two-byte
        // distances, because one form has one width.
        for (int k = 0; k < r && bNear; ++k) {
            bNear = static_cast<uint32_t>(Distance(table[static_cast<size_t>(k)], 7 + k)) <= 255;
        }
        WriteHeader(bNear ? opcSwitchDenseByte : opcSwitchDenseWord, r);
        WriteWord(5, nMin);
        if (bNear) {
            for (int k = 0; k < r; ++k) {
                SetInstructionByte(7 + k,
                                   static_cast<uint8_t>(Distance(table[static_cast<size_t>(k)], 7 + k)));
            }
            SetInstructionByte(7 + r, static_cast<uint8_t>(Distance(pDefaultTarget, 7 + r)));
        } else {
            for (int k = 0; k < r; ++k) {
                WriteDistance(7 + 2 * k, table[static_cast<size_t>(k)]);
            }
            WriteDistance(7 + 2 * r, pDefaultTarget);
        }
        return GetKind();
    }
    bool bByteValues = true;
    // A single value outside -128 to 127 makes all values two bytes wide, so values 1, 2 and 300
    // are all stored as words.
    for (const Case& c : caseTable) {
        bByteValues = bByteValues && c.nValue >= -128 && c.nValue <= 127;
    }
    WriteHeader(bByteValues ? opcSwitchByteCases : opcSwitchWordCases, n);
    int i = 5;
    for (const Case& c : caseTable) {
        if (bByteValues) {
            SetInstructionByte(i++, static_cast<uint8_t>(c.nValue & 0xFF));
        } else {
            WriteWord(i, c.nValue);
            i += 2;
        }
    }
    // The distances follow the complete list of values in the same case order, so the position of
    // a value leads to its distance. The two loops must keep the same order.
    for (const Case& c : caseTable) {
        WriteDistance(i, c.pTarget);
        i += 2;
    }
    WriteDistance(i, pDefaultTarget);
    return GetKind();
}

void CSwitchInstruction::GetListingText(std::string& strText) const {
    strText = "switch(" + FormatOperandText(opValue) + ")";
}

// Moves one reference at a time: the default if it matches, otherwise the first matching case.
// When several entries share the old target, it takes one call for each. Referrers are updated
// only if something matched, which keeps them in step with the entries.
void CSwitchInstruction::Retarget(CInstruction* pOldTarget, CInstruction* pNewTarget) {
    if (pDefaultTarget == pOldTarget) {
        pDefaultTarget = pNewTarget;
    } else {
        bool bFound = false;
        for (Case& c : caseTable) {
            if (c.pTarget == pOldTarget) {
                c.pTarget = pNewTarget;
                bFound = true;
                break;
            }
        }
        if (!bFound) {
            return;
        }
    }
    if (pOldTarget) {
        pOldTarget->RemoveReferrer(this);
    }
    if (pNewTarget) {
        pNewTarget->AddReferrer(this);
    }
}

// Clears each pointer after removing its reference, so a second call, such as the one from the
// destructor, does nothing more.
void CSwitchInstruction::DetachFromTarget() {
    for (Case& c : caseTable) {
        if (c.pTarget) {
            c.pTarget->RemoveReferrer(this);
            c.pTarget = nullptr;
        }
    }
    if (pDefaultTarget) {
        pDefaultTarget->RemoveReferrer(this);
        pDefaultTarget = nullptr;
    }
}

// Returns true only if a target became referenced through this call. Repeating it with nothing new
// returns false, which lets a caller detect that marking has settled.
bool CSwitchInstruction::MarkTargetReferenced() {
    bool bMarked = false;
    auto mark = [&](CInstruction* p) {
        if (p && !p->IsReferenced()) {
            p->SetReferenced(true);
            bMarked = true;
        }
    };
    for (const Case& c : caseTable) {
        mark(c.pTarget);
    }
    mark(pDefaultTarget);
    return bMarked;
}

// ---- factories -----------------------------------------------------------------------------------

namespace {
// Factories that use this test return null in the other passes, so their callers must be ready for
// a null result. Comments and return points are created in every pass.
bool InEmitPassForKinds() {
    return TheCompilation().nCompilePass == passEmitCode;
}
} // namespace

CLabelInstruction* NewLabel(std::string_view strName, bool bHideUnreferenced) {
    return InEmitPassForKinds() ? new CLabelInstruction(g_posNone, strName, bHideUnreferenced) : nullptr;
}

CLabelInstruction* NewLabel(const char* pszName, bool bHideUnreferenced) {
    return InEmitPassForKinds() ? new CLabelInstruction(g_posNone, pszName, bHideUnreferenced) : nullptr;
}

CCommentInstruction* NewComment(const CSourcePosition& position, std::string strText, bool bUserLine,
                                bool bKeep) {
    return new CCommentInstruction(position, std::move(strText), bUserLine, bKeep);
}

CCommentInstruction* NewStatementComment(const CSyntaxObject& statement, bool bUserLine) {
    return new CCommentInstruction(statement, bUserLine);
}

CBranchInstruction* NewBranch(const CSourcePosition& position, CInstruction* pTarget) {
    return InEmitPassForKinds() ? new CBranchInstruction(position, pTarget, false) : nullptr;
}

CBranchInstruction* NewReturnBranch(const CSourcePosition& position, CInstruction* pTarget) {
    return InEmitPassForKinds() ? new CBranchInstruction(position, pTarget, true) : nullptr;
}

CGenericOpcodeInstruction* NewCallSub(const CSourcePosition& position, int nSubroutine,
                                      const std::string& strText) {
    if (!InEmitPassForKinds()) {
        return nullptr;
    }
    // The steps depend on each other: the operand count must be set before the text is accepted,
    // and the opcode and byte count before the length is checked.
    auto* p = new CGenericOpcodeInstruction(position, "callSub");
    SetBytes(*p, opcCallSub, {static_cast<uint8_t>(nSubroutine)});
    p->SetByteCount(2);
    p->SetOperandCount(1);
    p->SetOperandText(0, strText);
    p->CheckIntrinsicOpcodeLength();
    return p;
}

CBoundsCheckInstruction* NewBoundsCheck(const CSourcePosition& position, const COperand& operand,
                                        int32_t nArraySize) {
    return InEmitPassForKinds() ? new CBoundsCheckInstruction(position, operand, nArraySize) : nullptr;
}

CReturnInstruction* NewReturnPoint(const CSourcePosition& position, bool bPlaceholder) {
    return new CReturnInstruction(position, bPlaceholder);
}

CReleaseTempInstruction* NewReleaseTemp(const CSourcePosition& position, const COperand& temporary) {
    return InEmitPassForKinds() ? new CReleaseTempInstruction(position, temporary) : nullptr;
}

// The list starts at byte 1, right after the opcode. The byte count is not set here, which is why
// NewCallSub() sets it separately.
void SetBytes(CInstruction& instruction, int nOpcode, std::initializer_list<uint8_t> bytes) {
    instruction.SetOpcode(nOpcode);
    int i = 1;
    for (uint8_t b : bytes) {
        instruction.SetInstructionByte(i++, b);
    }
}
