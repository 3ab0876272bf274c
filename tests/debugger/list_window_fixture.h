// The list windows' tests on the simulated RCX (and on the simulated NXT below): the debugger opened on it
// with its first cycle done, a compiled program, the window of a kind made and shown, and the messages the
// robot took.
#pragma once
#include "compiler/codegen/segment_code.h"
#include "debug_fixture.h"
#include "nxt_brick_fixture.h"

#include "debugger/list_window_factory.h"

class RcxListWindowTest : public DebuggerTest {
  protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        UseSimulatedRcx();
        RegisterDebugWindowKinds();
    }
    void TearDown() override {
        g_debugger.nDebugRefreshMode = REFRESH_NOT_CHOSEN;
        DebuggerTest::TearDown();
    }
    void CompileGlobals(const std::string& strText) {
        theSettings.IncludeSystemDefinitions = 0;
        helper->AddFile("main.c", strText);
        CompileResult result = helper->Compile("main.c");
        ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
        RegisterCodeSegments(*TheCompilation().pProgramNode);
    }
    // The debugger open and connected, the window of the kind made and shown.
    template <typename T> T* OpenWindow(int nKind) {
        pDebugger = OpenDebugger();
        if (!pDebugger || !PollUntil(pDebugger, [&] { return pDebugger->nPollState >= POLL_BEGIN_DELAY; }))
            return nullptr;
        CreateDebugWindow(nKind);
        auto* pWindow = dynamic_cast<T*>(GetDebugWindow(nKind));
        if (pWindow)
            pWindow->ShowPane(1);
        return pWindow;
    }
    std::vector<std::vector<uint8_t>> Sent(uint8_t nOpcode) {
        return MessagesWithOpcode(robot.Messages(), nOpcode, true);
    }
    CProgramDebugDlg* pDebugger = nullptr;
};

// The same on the simulated NXT brick over USB.
class NxtListWindowTest : public NxtBrickDebuggerTest {
  protected:
    void SetUp() override {
        NxtBrickDebuggerTest::SetUp();
        RegisterDebugWindowKinds();
    }
    void TearDown() override {
        g_debugger.nDebugRefreshMode = REFRESH_NOT_CHOSEN;
        NxtBrickDebuggerTest::TearDown();
    }
};
