// Every opcode the code generator and the system include's intrinsics can put into a program runs
// on the simulated robot: one row per opcode with a program that makes it. The rows are checked
// against the opcode table: each opcode an intrinsic of the installed include names, and each one
// the code generator makes by number, has its row; the compiled program holds the opcode and runs
// to its end without a fault.
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/ir/constant_pool.h"
#include "compiler/ir/instruction.h"
#include "compiler/ir/instruction_list.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "tests/compiler/driver/driver_fixture.h"
#include "tests/sim/program_runner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

// One row of the table. nPlatform becomes the compiler's platform setting and also picks the size
// and kind of simulated robot the program runs on. The program text is appended to kOpcodeGlobals
// before it is compiled, so it can use those names without declaring them.
struct OpcodeRun {
    int nOpcode;
    int nPlatform;
    const char* pszProgram; // globals and procedures, then task main
};

// nA, nB: shorts; lA: a long; fA: a float; bA: a byte; nArray: ten shorts.
const char kOpcodeGlobals[] = "int nA;\nint nB = 3;\nlong lA = 100000;\nfloat fA = 2.5;\nbyte bA = 7;\n"
                              "int nArray[10];\n";

// An opcode may have more than one row, as opcTestAndBranchStringFar has for two platforms. The
// programs lean on the initial values of the globals: nB is 3, so the dense switch takes its case
// 3. The opcBranchFar row repeats an addition to make its loop body long, where the opcBranchNear
// loop holds a single statement; shortening it can change which branch is made.
const OpcodeRun kRuns[] = {
    // The intrinsics of the system include.
    {opcWait10Msec, PLATFORM_RCX, "task main() { wait10Msec(5); }"},
    {opcPlaySound, PLATFORM_RCX, "task main() { PlaySound(1); }"},
    {opcPlayTone, PLATFORM_NXT, "task main() { PlayTone(440, 10); }"},
    {opcPlayToneImmediate, PLATFORM_NXT, "task main() { PlayImmediateTone(440, 10); }"},
    {opcClearSound, PLATFORM_NXT, "task main() { ClearSound(); }"},
    {opcBStartTask, PLATFORM_RCX,
     "task other() { nA = 1; }\ntask main() { startTask(other); wait10Msec(1); }"},
    {opcStopTask, PLATFORM_RCX,
     "task other() { while (true) wait10Msec(1); }\n"
     "task main() { StartTask(other); wait10Msec(5); stopTask(other); }"},
    {opcStopAllTasks, PLATFORM_NXT,
     "task other() { while (true) wait10Msec(1); }\n"
     "task main() { startTask(other); StopAllTasks(); }"},
    {opcClearAllItems, PLATFORM_RCX, "task main() { motor[motorA] = 10; StopAllMotors(); }"},
    {opcPowerOff, PLATFORM_RCX, "task main() { powerOff(); }"},
    {opcSystemFunction, PLATFORM_NXT, "task main() { StartCamera(); StopCamera(); }"},
    // What the code generator makes by number.
    {opcCallSub, PLATFORM_NXT, "void bump() { nA = nA + 1; }\ntask main() { bump(); bump(); }"},
    {opcReturn, PLATFORM_NXT, "void bump() { nA = nA + 1; }\ntask main() { bump(); }"},
    {opcBranchNear, PLATFORM_NXT, "task main() { while (nA < 5) nA = nA + 1; }"},
    {opcBranchFar, PLATFORM_NXT,
     "task main() { while (nA < 2) { nA = nA + 1;"
     " lA = lA + 100000; lA = lA + 100000; lA = lA + 100000; lA = lA + 100000;"
     " lA = lA + 100000; lA = lA + 100000; lA = lA + 100000; lA = lA + 100000;"
     " lA = lA + 100000; lA = lA + 100000; lA = lA + 100000; lA = lA + 100000;"
     " lA = lA + 100000; lA = lA + 100000; lA = lA + 100000; lA = lA + 100000;"
     " lA = lA + 100000; lA = lA + 100000; lA = lA + 100000; lA = lA + 100000;"
     " lA = lA + 100000; lA = lA + 100000; lA = lA + 100000; lA = lA + 100000;"
     " lA = lA + 100000; lA = lA + 100000; lA = lA + 100000; lA = lA + 100000;"
     " lA = lA + 100000; lA = lA + 100000; lA = lA + 100000; lA = lA + 100000;"
     " } }"},
    {opcTestAndBranchIntFar, PLATFORM_NXT, "task main() { if (nA == nB) nA = 1; }"},
    {opcTestAndBranchLongFar, PLATFORM_NXT, "task main() { if (lA > 5) nA = 1; }"},
    {opcTestAndBranchFloatFar, PLATFORM_NXT, "task main() { if (fA > 1.5) nA = 1; }"},
    {opcTestAndBranchSignedByteFar, PLATFORM_NXT, "task main() { if (bA > 5) nA = 1; }"},
    {opcTestAndBranchStringFar, PLATFORM_NXT, "string sA = \"ab\";\ntask main() { if (sA < \"b\") nA = 1; }"},
    {opcTestAndBranchStringFar, PLATFORM_TETRIX,
     "string sA = \"ab\";\ntask main() { if (sA < \"b\") nA = 1; }"},
    {opcStringOp, PLATFORM_NXT, "string sA;\ntask main() { sA = \"ab\"; sA += \"c\"; }"},
    {opcSwitchWordCases, PLATFORM_NXT,
     "task main() { switch (nB) { case 1000: nA = 1; break; case 3: nA = 2; break; } }"},
    {opcSwitchByteCases, PLATFORM_NXT,
     "task main() { switch (nB) { case 1: nA = 1; break; case 30: nA = 2; break; } }"},
    {opcSwitchDenseByte, PLATFORM_NXT,
     "task main() { switch (nB) { case 1: nA = 1; break; case 2: nA = 2; break;"
     " case 3: nA = 3; break; case 4: nA = 4; break; } }"},
    {opcStartEventMonitorShort, PLATFORM_RCX, "task main() { monitor (1) { nA = 1; } catch { nA = 2; } }"},
    {opcExitEventMonitor, PLATFORM_RCX, "task main() { monitor (1) { nA = 1; } catch { nA = 2; } }"},
    {opcFloatToShort, PLATFORM_NXT, "task main() { nA = fA; }"},
    {opcLongToShort, PLATFORM_NXT, "task main() { nA = lA; }"},
    // A variable index: an "=" through the array's element address.
    {opcSetSourceValueLong, PLATFORM_NXT, "task main() { nB = 4; nArray[nB] = 1; }"},
};

std::filesystem::path BuiltProgramFolder() {
    std::error_code error;
    // The error overload does not throw: if the link can't be read the path is empty, and the
    // include is then looked for relative to the working directory.
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// The opcodes the installed include's intrinsics emit: "asm(opcName" with opcName's value.
std::set<int> IntrinsicOpcodes() {
    // A file that can't be opened gives no lines, and the size check at the end reports it.
    std::ifstream in(BuiltProgramFolder() / "Includes" / "VeltraIncludes.h");
    std::map<std::string, int> values;
    std::vector<std::string> used;
    // Returns the identifier that starts at the given position, up to the first character that is
    // not a letter, digit or underscore, or to the end of the line.
    auto name = [](const std::string& s, size_t at) {
        size_t n = at;
        // The cast matters because isalnum is undefined for a negative char.
        while (n < s.size() && (std::isalnum(static_cast<unsigned char>(s[n])) || s[n] == '_'))
            ++n;
        return s.substr(at, n - at);
    };
    for (std::string strLine; std::getline(in, strLine);) {
        const size_t nAsm = strLine.find("asm(opc");
        if (nAsm != std::string::npos) {
            // Adding 4 skips "asm(" and leaves the position on "opc". Names are only gathered here
            // and looked up after the whole file is read, so an intrinsic may stand above the
            // definition of its opcode.
            used.push_back(name(strLine, nAsm + 4));
            continue;
        }
        const size_t nFrom = strLine.find_first_not_of(' ');
        const size_t nValue = strLine.find("= 0x");
        // A definition starts with "opc" after leading spaces and has exactly two hex digits read
        // after "= 0x": "opcName = 0x1A," stores 26 under opcName.
        if (nFrom != std::string::npos && strLine.compare(nFrom, 3, "opc") == 0 &&
            nValue != std::string::npos)
            values[name(strLine, nFrom)] = std::stoi(strLine.substr(nValue + 4, 2), nullptr, 16);
    }
    std::set<int> opcodes;
    for (const std::string& strName : used) {
        // This has to come before the lookup below, since operator[] adds a missing name with
        // value 0 and the count would then be 1.
        EXPECT_EQ(1u, values.count(strName)) << strName;
        opcodes.insert(values[strName]);
    }
    // Keeps the test from passing on an empty set, when the include is missing or its layout no
    // longer matches the searches above.
    EXPECT_GT(opcodes.size(), 5u);
    return opcodes;
}

// Joins the bytes of a segment's instructions in list order and adds each opcode to the caller's
// set, which therefore gathers over all segments of a program.
std::vector<uint8_t> OpcodeCodeOf(CCodeSegment& segment, std::set<int>& opcodes) {
    std::vector<uint8_t> code;
    for (CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext()) {
        // An instruction of size 0 has no first byte to read and adds nothing to the code.
        if (p->GetSize() > 0)
            opcodes.insert(p->GetByte(0));
        for (int i = 0; i < p->GetSize(); ++i)
            code.push_back(p->GetByte(i));
    }
    return code;
}

class OpcodesRun : public DriverFixture {
  protected:
    void SetUp() override {
        DriverFixture::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body.
        ASSERT_TRUE(helper.UseInstalledSystemIncludes()) << "no Includes/ beside the test program";
    }
    // Numbers the source files, so that each row compiles under its own name: opcode0.c, opcode1.c
    // and so on.
    int nCompiles = 0;
};

TEST_F(OpcodesRun, EveryOpcodeTheCompilerMakesRunsOnTheSimulatedRobot) {
    std::set<int> withRows;
    for (const OpcodeRun& row : kRuns)
        withRows.insert(row.nOpcode);
    for (int nOpcode : IntrinsicOpcodes())
        EXPECT_EQ(1u, withRows.count(nOpcode))
            << kOpcodeTable[nOpcode].pszName << ": an intrinsic without its row";

    for (const OpcodeRun& row : kRuns) {
        // A table entry may have no name, and a std::string can't be built from a null pointer.
        const std::string strName =
            kOpcodeTable[row.nOpcode].pszName ? kOpcodeTable[row.nOpcode].pszName : "?";
        SCOPED_TRACE(strName + " " + std::to_string(row.nOpcode) + ": " + row.pszProgram);
        theSettings.PlatformType = row.nPlatform;
        // A row that fails to compile ends the whole test, as there is no program to load; the
        // EXPECT checks further down let the remaining rows run.
        ASSERT_TRUE(CompileText(std::string(kOpcodeGlobals) + row.pszProgram + "\n",
                                "opcode" + std::to_string(nCompiles++) + ".c"))
            << DescribeMessages(helper.Messages());
        RegisterCodeSegments(*TheCompilation().pProgramNode);
        const bool bRcx = row.nPlatform == PLATFORM_RCX;
        sim::CSimProgramState state(bRcx ? 10 : 20, bRcx);
        // Tasks keep their index and the others get theirs plus 20, so index 3 gives 3 or 23 and
        // the two ranges stay apart for task indexes below 20.
        sim::CSimProgramRunner runner(state, [](bool bTask, int i) { return bTask ? i : i + 20; });
        std::set<int> opcodes;
        std::vector<sim::CSimProgramRunner::Segment> tasks, subroutines;
        for (int n = 0; n < state.GetTaskCount(); ++n)
            if (CCodeSegment* p = GetTaskSegment(n)) {
                // Keeps the position in the vector equal to the task number. With tasks 0 and 2
                // only, entry 1 stays a default segment.
                tasks.resize(size_t(n) + 1);
                // Each task gets a start value of its own, 0x100 apart: task 2 has 0x200.
                tasks[size_t(n)] = {OpcodeCodeOf(*p, opcodes), uint32_t(0x100 * n)};
            }
        for (int n = 0; n < CBytecodeVm::kMaxSubroutines; ++n)
            if (CCodeSegment* p = GetSubroutineSegment(n)) {
                subroutines.resize(size_t(n) + 1);
                // Subroutines count from 0x4000, away from the tasks: subroutine 2 has 0x4200.
                subroutines[size_t(n)] = {OpcodeCodeOf(*p, opcodes), uint32_t(0x4000 + 0x100 * n)};
            }
        // The lambda is called on the spot, but only when the check fails, to list the opcodes
        // that were found instead.
        EXPECT_EQ(1u, opcodes.count(row.nOpcode)) << "the program does not hold the opcode; it holds" << [&] {
            std::string strHeld;
            for (int n : opcodes)
                strHeld += " " + std::to_string(n);
            return strHeld;
        }();
        std::vector<uint8_t> pool;
        for (int i = 0; i < GetConstantPoolSize(); ++i)
            pool.push_back(GetPoolByte(i));
        runner.Load(tasks, subroutines, pool);
        std::vector<uint8_t> reply;
        state.AnswerDebugRequest({opcBStartTask, 0x00}, reply);
        // The tick limit ends a program that would loop forever. Such a program leaves the mode at
        // SIM_MODE_NORMAL, which the last check then reports.
        for (int n = 0; n < 20000 && state.nDebugMode == sim::SIM_MODE_NORMAL; ++n)
            runner.Tick(40);
        EXPECT_EQ("", runner.Vm().GetAnyFault());
        EXPECT_EQ(sim::SIM_MODE_ALL_STOPPED, state.nDebugMode) << "ran to its end";
    }
}

} // namespace
