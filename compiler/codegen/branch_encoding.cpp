// Branch encoding: the test-and-branch opcode chosen from both operands' data types, its bytes,
// and the relaxation that settles every branch, event branch and switch on its near or far form
// once addresses are known. The displacement of a test-and-branch is 16 bits, low byte first,
// counted from its target field.
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/opcodes.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "core/format.h"

#include <utility>

namespace {

// Rows: the second operand's data type; columns: the first's. A text is a mixed-mode error.
struct TestCell {
    int nOpcode;
    const char* pszMixed;
};
constexpr int kSignedByte = -1; // 0x34 or 0x37 by the second operand's signedness
constexpr TestCell kTestOpcodes[5][5] = {
    // first: byte, short, long, float, string
    {{kSignedByte, nullptr},
     {0x3E, nullptr},
     {0x3E, "byte/long"},
     {0x3E, "byte/float"},
     {0x3E, "byte/string"}},
    {{0x3E, nullptr}, {0x3E, nullptr}, {0x3E, "short/long"}, {0x3E, "short/float"}, {0x3E, "short/string"}},
    {{0x3E, "long/byte"}, {0x3D, nullptr}, {0x3D, nullptr}, {0x3D, "long/float"}, {0x3E, "long/string"}},
    {{0x3F, "float/byte"},
     {0x3F, "float/short"},
     {0x3F, "float/long"},
     {0x3F, nullptr},
     {0x3E, "float/string"}},
    {{0x3F, "string/byte"},
     {0x3F, "string/short"},
     {0x3F, "string/long"},
     {0x3E, "string/float"},
     {0x9B, nullptr}},
};

bool IsWordAddressedKind(int nSourceType) {
    return nSourceType == 58 || nSourceType == 59 || nSourceType == 61 || nSourceType == 62;
}

constexpr int kRelaxRounds = 25;

} // namespace

CTestAndBranchInstruction::CTestAndBranchInstruction(const COperand& first, int nRelationIn,
                                                     const COperand& second, CInstruction* pTargetIn,
                                                     const CSourcePosition& position)
    : CBranchBaseInstruction(position), opFirst(first), opSecond(second), nRelation(nRelationIn) {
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
    SetOpcode(nOpcode);
    SetInstructionByte(1, static_cast<uint8_t>(nRelation));
    int i = 2;
    for (const COperand* p : {&opFirst, &opSecond}) {
        SetInstructionByte(i++, static_cast<uint8_t>(p->GetSourceType()));
        SetInstructionByte(i++, static_cast<uint8_t>(p->GetValue() & 0xFF));
        SetInstructionByte(i++, static_cast<uint8_t>((p->GetValue() >> 8) & 0xFF));
    }
    WriteTargetField(nDisplacement);
}

bool AssignInstructionAddresses(CCodeSegment& segment, bool bCheck) {
    int32_t nRunning = 0;
    for (CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext()) {
        if (bCheck && p->GetAddress() != 0 && p->GetAddress() != nRunning) {
            p->ReportError(sevError, FormatText("Invalid address update. From '0x%04X' to '0x%04X'",
                                                static_cast<unsigned>(p->GetAddress()),
                                                static_cast<unsigned>(nRunning)));
        }
        const int nSize = p->GetSize();
        p->SetAddress(static_cast<uint16_t>(nRunning));
        nRunning += nSize;
    }
    bool bChanged = false;
    for (CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext()) {
        const int nBefore = p->GetSize();
        p->Reencode();
        bChanged = bChanged || p->GetSize() != nBefore;
    }
    return bChanged;
}

void RelaxBranches(CCodeSegment& segment) {
    CInstructionList& list = segment.code.instructions;
    for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
        p->ToShortestForm();
        p->ChooseInitialForm();
    }
    bool bSettled = false;
    for (int nOuter = 0; nOuter < kRelaxRounds && !bSettled; ++nOuter) {
        for (int n = 0; n < kRelaxRounds && AssignInstructionAddresses(segment, false); ++n) {
        }
        bool bChanged = false;
        for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
            const int nBefore = p->GetSize();
            p->Reencode();
            bChanged = bChanged || p->GetSize() != nBefore;
        }
        bSettled = !bChanged;
    }
    if (!bSettled) {
        ReportTextAtNode(&segment, sevSevere,
                         "Internal: branch sizes did not settle in code segment '" +
                             segment.GetSegmentName() + "'");
    }
    AssignInstructionAddresses(segment, true);
}
