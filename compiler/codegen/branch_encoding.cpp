// Branch encoding: the test-and-branch opcode chosen from both operands' data types, its bytes,
// and the relaxation that settles every branch, event branch and switch on its near or far form
// once addresses are known. The displacement of a test-and-branch is 16 bits, low byte first,
// counted from its target field.
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/optimiser.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "core/format.h"
#include "core/opcodes.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Rows: the second operand's data type; columns: the first's. A text is a mixed-mode error.
struct TestCell {
    int nOpcode;
    const char* pszMixed;
};
// The signed or unsigned byte test, by the second operand's signedness.
constexpr int kSignedByte = -1;
constexpr TestCell kTestOpcodes[5][5] = {
    // first: byte, short, long, float, string
    {{kSignedByte, nullptr},
     {opcTestAndBranchIntFar, nullptr},
     {opcTestAndBranchIntFar, "byte/long"},
     {opcTestAndBranchIntFar, "byte/float"},
     {opcTestAndBranchIntFar, "byte/string"}},
    {{opcTestAndBranchIntFar, nullptr},
     {opcTestAndBranchIntFar, nullptr},
     {opcTestAndBranchIntFar, "short/long"},
     {opcTestAndBranchIntFar, "short/float"},
     {opcTestAndBranchIntFar, "short/string"}},
    {{opcTestAndBranchIntFar, "long/byte"},
     {opcTestAndBranchLongFar, nullptr},
     {opcTestAndBranchLongFar, nullptr},
     {opcTestAndBranchLongFar, "long/float"},
     {opcTestAndBranchIntFar, "long/string"}},
    {{opcTestAndBranchFloatFar, "float/byte"},
     {opcTestAndBranchFloatFar, "float/short"},
     {opcTestAndBranchFloatFar, "float/long"},
     {opcTestAndBranchFloatFar, nullptr},
     {opcTestAndBranchIntFar, "float/string"}},
    {{opcTestAndBranchFloatFar, "string/byte"},
     {opcTestAndBranchFloatFar, "string/short"},
     {opcTestAndBranchFloatFar, "string/long"},
     {opcTestAndBranchIntFar, "string/float"},
     {opcTestAndBranchStringFar, nullptr}},
};

bool IsWordAddressedKind(int nSourceType) {
    return nSourceType == 58 || nSourceType == 59 || nSourceType == 61 || nSourceType == 62;
}

constexpr int kRelaxRounds = 25;
// Every test-and-branch opcode: relation, two operands of three bytes, the displacement.
constexpr int kTestAndBranchBytes = 10;
// Instruction addresses are 16 bits.
constexpr int32_t kMaxSegmentBytes = 0xFFFF;

} // namespace

CTestAndBranchInstruction::CTestAndBranchInstruction(const COperand& first, int nRelationIn,
                                                     const COperand& second, CInstruction* pTargetIn,
                                                     const CSourcePosition& position)
    : CBranchBaseInstruction(position), opFirst(first), opSecond(second), nRelation(nRelationIn) {
    SetInstructionClass(kClassFirst);
    for (COperand* p : {&opFirst, &opSecond}) {
        if (p->IsUndefined()) {
            p->SetOperand(nullptr, true, srcImmediate, 0xFFFF, dtLong, scNamed, -1, -1, "Undefined/BAD)");
        }
    }
    nBranchClass = bcBranch;
    if ((nRelation == relNotEqual || nRelation == relEqual) && opSecond.IsConstant()) {
        std::swap(opFirst, opSecond);
    }
    SetTarget(pTargetIn);
    ChooseTestOpcode();
}

void CTestAndBranchInstruction::ChooseTestOpcode() {
    const int a = opFirst.GetDataType();
    const int b = opSecond.GetDataType();
    if (a < dtByte || a > dtString || b < dtByte || b > dtString) {
        return; // data type none: no opcode
    }
    const int nByteTest = opSecond.IsSigned() && opSecond.GetSignedFlag() ? opcTestAndBranchSignedByteFar
                                                                          : opcTestAndBranchUnsignedByteFar;
    if (b == dtByte && opFirst.IsShortImmediate()) {
        SetTestOpcode(nByteTest);
        return;
    }
    const TestCell& cell = kTestOpcodes[b][a];
    const char* pszMixed = cell.pszMixed;
    // Words reached through an address compare with bytes only by their word.
    if (b == dtByte && a == dtShort && IsWordAddressedKind(opFirst.GetSourceType())) {
        pszMixed = "byte/short";
    } else if (b == dtShort && a == dtByte && IsWordAddressedKind(opFirst.GetSourceType())) {
        pszMixed = "short/byte";
    } else if (b == dtLong && a == dtShort && !opFirst.IsShortImmediate()) {
        pszMixed = "long/short";
    }
    if (pszMixed) {
        ReportError(sevError, FormatText("Mixed mode (%s) comparison in conditional branch", pszMixed));
    }
    SetTestOpcode(cell.nOpcode == kSignedByte ? nByteTest : cell.nOpcode);
}

void CTestAndBranchInstruction::SetTestOpcode(int nOpcode) {
    switch (nOpcode) {
    case opcTestAndBranchIntNear:
        nOpcode = opcTestAndBranchIntFar;
        break;
    case opcTestAndBranchSignedByteFar:
    case opcTestAndBranchUnsignedByteFar:
    case opcTestAndBranchLongFar:
    case opcTestAndBranchIntFar:
    case opcTestAndBranchFloatFar:
    case opcTestAndBranchStringFar:
        break;
    default:
        return;
    }
    EncodeTestAndBranch(nOpcode);
}

void CTestAndBranchInstruction::EncodeTestAndBranch(int nOpcode) {
    int32_t nDisplacement = 0;
    if (pTarget && GetNext()) {
        nDisplacement = pTarget->GetAddress() - GetNext()->GetAddress() + 2;
    }
    nUnreachedDistance = nDisplacement < -0x8000 || nDisplacement > 0x7FFF ? nDisplacement : 0;
    // Opcode, relation, both operands (source type, value low byte first) and the 16-bit
    // displacement. Built aside and written only when they differ: every round of addresses and
    // of the relaxation encodes each test again, nearly always to the bytes it already has.
    uint8_t bytes[kTestAndBranchBytes];
    bytes[0] = static_cast<uint8_t>(nOpcode);
    bytes[1] = static_cast<uint8_t>(nRelation);
    int i = 2;
    for (const COperand* p : {&opFirst, &opSecond}) {
        bytes[i++] = static_cast<uint8_t>(p->GetSourceType());
        bytes[i++] = static_cast<uint8_t>(p->GetValue() & 0xFF);
        bytes[i++] = static_cast<uint8_t>((p->GetValue() >> 8) & 0xFF);
    }
    assert(i == GetTargetFieldOffset(nOpcode));
    bytes[i++] = static_cast<uint8_t>(nDisplacement & 0xFF);
    bytes[i++] = static_cast<uint8_t>((nDisplacement >> 8) & 0xFF);
    if (std::memcmp(bytes, codeBytes, sizeof bytes) != 0) {
        std::memcpy(codeBytes, bytes, sizeof bytes);
        SetEncodingCurrent(false);
    }
}

namespace {

// Labels, release markers and comments have no bytes to encode. An arithmetic instruction at its
// fixed point, whose Reencode would return at once, the optimised build passes by too; the checked
// build still calls it, which encodes it again and asserts the same bytes.
bool IsSkippedWhenEncoding(const CInstruction* p) {
    if (p->Is<CLabelInstruction>() || p->Is<CCommentInstruction>()) {
        return true;
    }
#ifdef NDEBUG
    return p->Is<CArithInstruction>() && p->IsEncodingCurrent() && !p->GetMessages();
#else
    return false;
#endif
}

} // namespace

bool AssignInstructionAddresses(CCodeSegment& segment, bool bCheck) {
    bool bArithmeticReencoded = false;
    return AssignInstructionAddresses(segment, bCheck, bArithmeticReencoded);
}

bool AssignInstructionAddresses(CCodeSegment& segment, bool bCheck, bool& bArithmeticReencoded) {
    bArithmeticReencoded = false;
    // The instructions to encode again and their sizes, noted in the walk that gives the
    // addresses: the second walk then touches only those, in the same order.
    thread_local std::vector<std::pair<CInstruction*, int>> toEncode;
    toEncode.clear();
    int32_t nRunning = 0;
    for (CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext()) {
        if (bCheck && nRunning <= kMaxSegmentBytes && p->GetAddress() != 0 && p->GetAddress() != nRunning) {
            p->ReportError(sevError, FormatText("Invalid address update. From '0x%04X' to '0x%04X'",
                                                static_cast<unsigned>(p->GetAddress()),
                                                static_cast<unsigned>(nRunning)));
        }
        const int nSize = p->GetSize();
        p->SetAddress(static_cast<uint16_t>(nRunning));
        nRunning += nSize;
        if (!IsSkippedWhenEncoding(p)) {
            toEncode.emplace_back(p, nSize);
        }
    }
    bool bChanged = false;
    for (const auto& [p, nBefore] : toEncode) {
        // Only an encoding off the fixed point may edit an arithmetic instruction's operands.
        if (p->Is<CArithInstruction>() && (!p->IsEncodingCurrent() || p->GetMessages())) {
            bArithmeticReencoded = true;
        }
        p->Reencode();
        bChanged = bChanged || p->GetSize() != nBefore;
    }
    return bChanged;
}

namespace {

// The relaxation's rounds over a snapshot of the list: after one full round only branches and
// switches can change their bytes, and only the instructions behind a resized one move. A round
// here gives every instruction the address and the bytes AssignInstructionAddresses would.
class CBranchRelaxation {
  public:
    explicit CBranchRelaxation(CInstructionList& list)
        : items(Buffers().items), sizes(Buffers().sizes), addresses(Buffers().addresses),
          branches(Buffers().branches), followed(Buffers().followed) {
        items.clear();
        sizes.clear();
        branches.clear();
        for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
            if (p->IsEncodedFromAddresses())
                branches.push_back(items.size());
            items.push_back(p);
            sizes.push_back(p->GetSize());
        }
        addresses.assign(items.size(), 0);
    }
    ~CBranchRelaxation() { items.clear(); }
    CBranchRelaxation(const CBranchRelaxation&) = delete;
    CBranchRelaxation& operator=(const CBranchRelaxation&) = delete;

    // The first round re-encodes every instruction, as AssignInstructionAddresses does. One that
    // changed its size there is encoded at every round too, whatever its kind.
    bool FirstRound() {
        GiveAddresses(0);
        bool bChanged = false;
        followed.clear();
        size_t nNextBranch = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const bool bSkipped = IsSkippedWhenEncoding(items[i]);
            if (!bSkipped) {
                items[i]->Reencode();
            }
            const bool bResized = !bSkipped && NoteSize(i);
            bChanged = bResized || bChanged;
            const bool bBranch = nNextBranch < branches.size() && branches[nNextBranch] == i;
            if (bBranch)
                ++nNextBranch;
            if (bBranch || bResized)
                followed.push_back(i);
        }
        branches.swap(followed);
        return bChanged;
    }

    // Addresses from the sizes, then the branches encoded again; true when a size changed.
    bool Round() {
        GiveAddresses(nMovedFrom);
        return ReencodeBranches();
    }

    // The branches encoded again at the same addresses; true when a size changed.
    bool ReencodeBranches() {
        bool bChanged = false;
        for (size_t i : branches) {
            items[i]->Reencode();
            bChanged = NoteSize(i) || bChanged;
        }
        return bChanged;
    }

    // The last round: every address checked against the sizes before it is given. A segment
    // too large for 16-bit addresses is one error, not one per instruction past the wrap; in
    // one that fits, a jump beyond its field's reach is an error at the jump.
    void FinalRound(CCodeSegment& segment) {
        int32_t nTotal = 0;
        for (int nSize : sizes)
            nTotal += nSize;
        const bool bFits = nTotal <= kMaxSegmentBytes;
        if (!bFits)
            ReportTextAtNode(&segment, sevError,
                             FormatText("Code segment '%s' is too large: %d bytes of code, at most %d fit",
                                        segment.GetSegmentName().c_str(), static_cast<int>(nTotal),
                                        static_cast<int>(kMaxSegmentBytes)));
        int32_t nRunning = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            CInstruction* p = items[i];
            if (bFits && p->GetAddress() != 0 && p->GetAddress() != nRunning) {
                p->ReportError(sevError, FormatText("Invalid address update. From '0x%04X' to '0x%04X'",
                                                    static_cast<unsigned>(p->GetAddress()),
                                                    static_cast<unsigned>(nRunning)));
            }
            p->SetAddress(static_cast<uint16_t>(nRunning));
            nRunning += sizes[i];
        }
        ReencodeBranches();
        if (!bFits)
            return;
        for (size_t i : branches)
            if (const int32_t d = items[i]->GetUnreachedDistance()) {
                items[i]->pos = items[i]->GetStatementPosition();
                items[i]->ReportError(sevError, FormatText("Jump too far: %d bytes to its target, a jump "
                                                           "reaches at most %d",
                                                           static_cast<int>(d < 0 ? -d : d), 0x7FFF));
            }
    }

  private:
    void GiveAddresses(size_t nFrom) {
        int32_t nRunning = nFrom == 0 ? 0 : addresses[nFrom - 1] + sizes[nFrom - 1];
        for (size_t i = nFrom; i < items.size(); ++i) {
            addresses[i] = nRunning;
            items[i]->SetAddress(static_cast<uint16_t>(nRunning));
            nRunning += sizes[i];
        }
        nMovedFrom = items.size();
    }

    // Records a new size; the instructions behind it move at the next round.
    bool NoteSize(size_t i) {
        const int nSize = items[i]->GetSize();
        if (nSize == sizes[i])
            return false;
        sizes[i] = nSize;
        nMovedFrom = std::min(nMovedFrom, i + 1);
        return true;
    }

    // The vectors live on between segments and compiles: a segment's worth of fresh large blocks
    // at every relaxation costs the allocator more than the relaxation itself.
    struct CBuffers {
        std::vector<CInstruction*> items;
        std::vector<int> sizes;
        std::vector<int32_t> addresses; // before the 16-bit wrap
        // Encoded at every round: those that follow addresses, and those resized in the first.
        std::vector<size_t> branches;
        std::vector<size_t> followed;
    };
    static CBuffers& Buffers() {
        thread_local CBuffers buffers;
        return buffers;
    }

    std::vector<CInstruction*>& items;
    std::vector<int>& sizes;
    std::vector<int32_t>& addresses;
    std::vector<size_t>& branches;
    std::vector<size_t>& followed;
    size_t nMovedFrom = 0; // the first instruction whose address is stale, else the count
};

} // namespace

void RelaxBranches(CCodeSegment& segment) {
    CInstructionList& list = segment.code.instructions;
    for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
        p->ToShortestForm();
        p->ChooseInitialForm();
    }
    CBranchRelaxation relaxation(list);
    bool bSettled = false;
    bool bFirst = true;
    for (int nOuter = 0; nOuter < kRelaxRounds && !bSettled; ++nOuter) {
        for (int n = 0; n < kRelaxRounds; ++n) {
            const bool bChanged = bFirst ? relaxation.FirstRound() : relaxation.Round();
            bFirst = false;
            if (!bChanged)
                break;
        }
        bSettled = !relaxation.ReencodeBranches();
    }
    if (!bSettled) {
        ReportTextAtNode(&segment, sevSevere,
                         "Internal: branch sizes did not settle in code segment '" +
                             segment.GetSegmentName() + "'");
    }
    relaxation.FinalRound(segment);
}
