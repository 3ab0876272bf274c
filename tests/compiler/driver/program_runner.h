// Compiles program text through the compile command and runs its byte-code in the simulated
// robots' interpreter: every task and subroutine loaded, the constant pool with them, task main
// started and run to its end. Tests then read the globals' final values by name.
#pragma once
#include "compiler/codegen/segment_code.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/constant_pool.h"
#include "compiler/ir/instruction.h"
#include "compiler/ir/instruction_list.h"
#include "compiler/ir/operand.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "tests/compiler/driver/driver_fixture.h"
#include "tests/sim/bytecode_vm.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The optimisation switches of a run: all off, the defaults, all on, the Release preset, or the
// arithmetic pass alone ("EliminateUnnecessaryArithmetic", everything else off).
enum eOptimisations { optNone = 0, optDefaults = 1, optAll = 2, optRelease = 3, optArithmeticOnly = 4 };

class ProgramRunnerFixture : public DriverFixture {
  protected:
    // Compiles under the switches and runs task main; false when the compile failed. The fault
    // text is empty after a clean run to the end.
    bool CompileAndRun(const std::string& strText, int nOptimisations) {
        theSettings.CreateMotorSetupProlog = 0;
        const COptimizationFlags before = GetOptimizationFlags(theSettings);
        COptimizationFlags flags = before;
        if (nOptimisations == optNone) {
            flags = {0, 0, 0, 0, 0, 0, 0, 0, nBoundsCheck};
        } else if (nOptimisations == optAll) {
            flags = {1, 1, 1, 1, 1, 1, 1, 1, nBoundsCheck};
        } else if (nOptimisations == optRelease) {
            ApplyOptimizationPreset(flags, 1);
        } else if (nOptimisations == optArithmeticOnly) {
            flags = {0, 0, 0, 1, 0, 0, 0, 0, nBoundsCheck};
        }
        PutOptimizationFlags(theSettings, flags);
        strFault.clear();
        pVm = std::make_unique<CBytecodeVm>();
        pVm->SetBigEndian(GetPlatformDescriptor().bBigEndian != 0);
        // The last run's file goes: every loaded file is walked at each compile, so a long
        // differential run that kept them all slowed down with every program.
        if (nRun > 0)
            delete ReleaseLoadedSourceFile(helper.PathOf("run" + std::to_string(nRun - 1) + ".c"));
        const bool bCompiled = CompileText(strText, "run" + std::to_string(nRun++) + ".c");
        if (nOptimisations == optRelease)
            PutOptimizationFlags(theSettings, before);
        if (!bCompiled)
            return false;
        RegisterCodeSegments(*TheCompilation().pProgramNode);
        int nMain = -1;
        for (int n = 0; n < kTaskTableSize && n < CBytecodeVm::kMaxTasks; ++n)
            if (CCodeSegment* p = GetTaskSegment(n)) {
                pVm->LoadTask(n, CodeOf(*p));
                if (p->GetSegmentName() == "main")
                    nMain = n;
            }
        for (int n = 0; n < kSubroutineTableSize; ++n)
            if (CCodeSegment* p = GetSubroutineSegment(n))
                pVm->LoadSubroutine(n, CodeOf(*p));
        std::vector<uint8_t> pool;
        for (int i = 0; i < GetConstantPoolSize(); ++i)
            pool.push_back(GetPoolByte(i));
        pVm->SetConstantPool(pool);
        pVm->StartTask(nMain);
        if (!pVm->Run(nStepLimit))
            strFault = "did not finish";
        if (!pVm->GetAnyFault().empty())
            strFault = pVm->GetAnyFault();
        return true;
    }

    // Instructions a run may take before it counts as not finishing. The rows of hand-written
    // programs that must never end keep this small; generated programs always end, however long
    // their counted loops run.
    int nStepLimit = 2000000;
    // The run-time bounds check under both sets of switches: off, or on as the default settings
    // have it.
    int nBoundsCheck = 0;

    // A global's final value; -99999 when there is no such variable.
    int32_t Global(const std::string& strName) const {
        auto* pSymbol =
            dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName));
        if (!pSymbol || !pVm)
            return -99999;
        COperand op;
        MakeVariableOperand(*pSymbol, op);
        return pVm->ReadInteger(op.GetSourceType(), op.GetValue(), op.GetDataType());
    }

    // Element i of a global array of words; -99999 when there is no such variable.
    int32_t Element(const std::string& strName, int i) const {
        auto* pSymbol =
            dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName));
        if (!pSymbol || !pVm)
            return -99999;
        COperand op;
        MakeVariableOperand(*pSymbol, op);
        return pVm->ReadInteger(op.GetSourceType(), op.GetValue() + i, op.GetDataType());
    }

    // The globals' names with the values C gives them.
    using GlobalValues = std::vector<std::pair<const char*, int32_t>>;
    // Runs the program on the RCX (but when bNoRcx), the NXT and TETRIX under each of the switch
    // sets: it compiles with no error, runs to its end without a fault and leaves the globals as
    // C does; fnMore checks what else a row holds after each run, given where it ran.
    void ExpectValuesOfC(const char* pszProgram, const GlobalValues& expected,
                         std::initializer_list<int> switches, bool bNoRcx = false,
                         const std::function<void(const std::string&)>& fnMore = nullptr) {
        // Each run starts from the switches the call found: "the defaults" stay the defaults after
        // a run with all on.
        const COptimizationFlags entry = GetOptimizationFlags(theSettings);
        for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT, PLATFORM_TETRIX}) {
            if (bNoRcx && nPlatform == PLATFORM_RCX)
                continue;
            theSettings.PlatformType = nPlatform;
            for (int nOptimisations : switches) {
                PutOptimizationFlags(theSettings, entry);
                const std::string strWhere = "platform " + std::to_string(nPlatform) + " switches " +
                                             std::to_string(nOptimisations) + "\n" + pszProgram;
                ASSERT_TRUE(CompileAndRun(pszProgram, nOptimisations)) << strWhere << DescribeMessages();
                for (const MessageRow& row : Messages())
                    EXPECT_LT(row.nSeverity, 4) << row << " on " << strWhere;
                ASSERT_EQ(strFault, "") << strWhere;
                for (const auto& [pszName, nValue] : expected)
                    EXPECT_EQ(nValue, Global(pszName)) << pszName << " on " << strWhere;
                if (fnMore)
                    fnMore(strWhere);
            }
        }
    }

    static std::vector<uint8_t> CodeOf(CCodeSegment& segment) {
        std::vector<uint8_t> code;
        for (CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext())
            for (int i = 0; i < p->GetSize(); ++i)
                code.push_back(p->GetByte(i));
        return code;
    }

    std::unique_ptr<CBytecodeVm> pVm;
    std::string strFault;
    int nRun = 0;
};
