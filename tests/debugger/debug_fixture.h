// The debugger tests' start: the robot window fixture (settings, message log, scripted boxes,
// the simulated RCX on a pseudo-terminal), a clock the test steps, a shell that records what the
// debugger asked of it, and a compiled program whose tasks the simulated robot runs.
#pragma once
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/ir/instruction_list.h"
#include "core/debugger_services.h"
#include "core/profile_store.h"
#include "debugger/debug_access.h"
#include "debugger/debug_window_manager.h"
#include "debugger/memory_map.h"
#include "debugger/program_debug.h"
#include "robot_tools/comm_window_fixture.h"
#include "sim/program_state.h"
#include "support/compile_helper.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CTestDebugClock : public IDebugClock {
  public:
    int64_t NowMsec() override { return nNow; }
    void SleepMsec(int nMsec) override {
        sleeps.push_back(nMsec);
        nNow += nMsec;
    }
    int64_t nNow = 1000;
    std::vector<int> sleeps;
};

class CRecordingDebuggerShell : public IDebuggerShell {
  public:
    void SaveDockingState() override { calls.push_back("save"); }
    void LoadDockingContext(const std::string& strContext) override { calls.push_back("load " + strContext); }
    void RefreshDynamicMenus(bool bForce) override { calls.push_back(bForce ? "menus forced" : "menus"); }
    bool HasCompiledProgram() override { return true; }
    std::vector<std::string> calls;
};

// A debugger window of any kind that records its refresh calls; it finishes after nCalls calls.
class CFakeDebugWindow : public IDebugWindow {
  public:
    explicit CFakeDebugWindow(int nKindIn, std::vector<std::string>* pLogIn) : nKind(nKindIn), pLog(pLogIn) {}
    bool Refresh(bool bFull, bool bTrace) override {
        if (pLog)
            pLog->push_back(std::to_string(nKind) + (bFull ? " full" : " more") + (bTrace ? " trace" : ""));
        return ++nCalls >= nCallsNeeded;
    }
    bool IsWindowVisible() override { return bVisible; }
    void Hide() override { bVisible = false; }
    void ShowDialog() override {
        bVisible = true;
        ++nShown;
    }
    void ShowPane(int nMode) override {
        bVisible = true;
        nLastPaneMode = nMode;
        ++nShown;
    }
    bool IsPaneFloating() override { return bFloating; }
    void RebuildRows() override { ++nRebuilt; }
    int nKind;
    std::vector<std::string>* pLog;
    int nCalls = 0;
    int nCallsNeeded = 1;
    bool bVisible = false;
    bool bFloating = false;
    int nShown = 0;
    int nLastPaneMode = -1;
    int nRebuilt = 0;
};

class DebuggerTest : public CommWindowTest {
  protected:
    void SetUp() override {
        helper = std::make_unique<CCompileHelper>(); // first: it sets the settings to their defaults
        CommWindowTest::SetUp();
        ResetDebuggerStateForTests();
        SetDebuggerShell(&debugShell);
        theSettings.AutostartContinuousPolling = 1;
        theSettings.PollingDelay = 50;
        theSettings.PollingDuration = 20;
        RegisterProgramMemoryMapFactory();
        CreateProgramMemoryMap();
    }
    void TearDown() override {
        CommWindowTest::TearDown();
        DestroyDebugWindows();
        SetDebugWindowFactory(nullptr);
        SetDebuggerShell(nullptr);
        ResetDebuggerStateForTests();
        DebugStatusBlock = CDebugStatusBlock{};
        g_nMemoryMapLocation = 0;
        helper.reset();
    }
    // A program of two tasks and a subroutine, compiled for the platform set now.
    void CompileProgram() {
        theSettings.IncludeSystemDefinitions = 0;
        helper->AddFile("main.c", "int nCount;\n"
                                  "void bump()\n{\n  nCount = nCount + 1;\n}\n"
                                  "task second()\n{\n  bump();\n}\n"
                                  "task main()\n{\n  bump();\n}\n");
        CompileResult result = helper->Compile("main.c");
        ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
        ASSERT_NE(nullptr, TheCompilation().pProgramNode);
        RegisterCodeSegments(*TheCompilation().pProgramNode);
    }
    static int SegmentSize(CCodeSegment* pSegment) {
        return pSegment ? pSegment->code.instructions.GetTotalSize() : 0;
    }
    // The compiled program as the RCX holds it after a download: subroutines then tasks of
    // program slot 0 from 0x4000, the datalog behind them; the map table at nMapLocation, tasks
    // 0 to nDefinedTasks - 1 defined and stopped. nTaskStarts gets each task's start.
    void LoadCompiledProgramIntoRcx(uint16_t nMapLocation, uint16_t (&nTaskStarts)[10], int nDefinedTasks) {
        std::vector<uint16_t> entries(94, 0);
        uint16_t a = 0x4000;
        for (int s = 0; s < 8; ++s)
            if (CCodeSegment* p = GetSubroutineSegment(s)) {
                entries[size_t(s)] = a;
                a = uint16_t(a + SegmentSize(p));
            }
        for (int t = 0; t < 10; ++t)
            if (CCodeSegment* p = GetTaskSegment(t)) {
                entries[40 + size_t(t)] = a;
                nTaskStarts[t] = a;
                a = uint16_t(a + SegmentSize(p));
            }
        entries[90] = entries[91] = a;
        entries[92] = uint16_t(a + 3);
        entries[93] = 0x7FFF;
        robot.SetMemory(nMapLocation, sim::RcxMemoryMapTable(entries));
        robot.SetValue(24, 2, nMapLocation);
        robot.EditProgram(
            [nDefinedTasks](sim::CSimProgramState& program) { program.LoadProgram(nDefinedTasks); });
    }
    CProgramDebugDlg* OpenDebugger() {
        if (!CloseCommWindow(false))
            return nullptr;
        auto* pWindow = new CProgramDebugDlg(clock);
        if (!pWindow->CreateAndShow()) {
            pWindow->Close(true);
            return nullptr;
        }
        return pWindow;
    }
    // Idle passes until the test's condition holds; false when it never did.
    template <typename Fn> bool PollUntil(CProgramDebugDlg* pWindow, Fn done, int nMaxPasses = 400) {
        for (int n = 0; n < nMaxPasses; ++n) {
            if (GetActiveCommWindowDlg() != pWindow)
                return false;
            if (done())
                return true;
            RunCommWindowIdle(2);
            if (GetActiveCommWindowDlg() == pWindow)
                pWindow->DispatchPostedMessages();
        }
        return done();
    }
    // The messages the robot took with this opcode; on the RCX the link's repeat flip (0x08) is
    // taken off the opcode first.
    static std::vector<std::vector<uint8_t>> MessagesWithOpcode(const std::vector<std::vector<uint8_t>>& all,
                                                                uint8_t nOpcode, bool bRepeatFlip) {
        std::vector<std::vector<uint8_t>> out;
        for (std::vector<uint8_t> m : all) {
            if (m.empty())
                continue;
            if (bRepeatFlip)
                m[0] &= 0xF7;
            if (m[0] == nOpcode)
                out.push_back(m);
        }
        return out;
    }
    // The messages the robot took from the first one with this opcode on, opcodes without the
    // link's repeat flip.
    static std::vector<std::vector<uint8_t>> MessagesFrom(const std::vector<std::vector<uint8_t>>& all,
                                                          uint8_t nFirstOpcode) {
        std::vector<std::vector<uint8_t>> out;
        for (std::vector<uint8_t> m : all) {
            if (!m.empty())
                m[0] &= 0xF7;
            if (out.empty() && (m.empty() || m[0] != nFirstOpcode))
                continue;
            out.push_back(m);
        }
        return out;
    }

    CTestDebugClock clock;
    CRecordingDebuggerShell debugShell;
    std::unique_ptr<CCompileHelper> helper;
};
