// The base of the code generator's tests: a blank main file for messages, the opcode names, and
// one code segment that is the current scope, in pass 2 ("Emit Code") unless a test says
// otherwise. Helpers read an instruction's bytes and listing text and make operands.
#pragma once
#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/instruction_kinds.h"
#include "core/opcodes.h"
#include "tests/compiler/compiler_fixture.h"

#include <string>
#include <vector>

class CodegenFixture : public CompilerFixture {
  protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        RegisterBlankMainFile();
        pSegment = new CCodeSegment;
        TheCompilation().pCurrentScope = pSegment;
        TheCompilation().nCompilePass = passEmitCode;
    }
    void TearDown() override {
        TheCompilation().pCurrentScope = nullptr;
        delete pSegment;
        CodeGenState().Reset();
        CompilerFixture::TearDown();
    }

    CInstructionList& List() { return pSegment->code.instructions; }

    static std::vector<int> Bytes(const CInstruction& instruction) {
        std::vector<int> v;
        for (int i = 0; i < instruction.GetSize(); ++i)
            v.push_back(instruction.GetByte(i));
        return v;
    }
    static std::string Text(const CInstruction& instruction) {
        std::string s;
        instruction.GetListingText(s);
        return s;
    }
    // A hand-built instruction of n bytes.
    static CGenericOpcodeInstruction* Filler(int n) {
        auto* p = new CGenericOpcodeInstruction(g_posNone, "fill");
        p->SetByteCount(n);
        return p;
    }
    static COperand Var(int nSourceType, int32_t nValue, int nDataType, bool bSigned = true) {
        return COperand(nSourceType, nValue, nDataType, nullptr, bSigned);
    }
    // The narrowest immediate from the type up.
    static COperand Imm(int32_t nValue, int nDataType = dtShort) {
        COperand op;
        op.SetIntegerConstant(nValue, nDataType, nullptr);
        return op;
    }
    static COperand FloatImm(float f) {
        COperand op;
        op.SetFloatConstant(f, nullptr);
        return op;
    }

    CCodeSegment* pSegment = nullptr;
    const CSourcePosition at{0, kLine - 1};
};
