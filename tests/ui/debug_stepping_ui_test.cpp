// The debugger in the IDE on both simulated robots, as a user drives it: the program downloaded
// with F5's command, a breakpoint on its first statement, Start, then Step through a while loop.
// The program-counter marker in the source is read after every step: the task stops on the first
// statement before anything ran, and the loop walks condition, body, condition; screenshots of
// both stops are saved. On the RCX the Sensors pane then shows every column whole, in its place
// and with the frame maximised.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/source_file_list.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "debugger/breakpoints.h"
#include "debugger/debug_list_window.h"
#include "debugger/debug_window_manager.h"
#include "debugger/program_debug.h"
#include "robot_tools/comm_window.h"
#include "sim/nxt_brick.h"
#include "sim/rcx_sim.h"
#include "sim/virtual_link_world.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/grid.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kSteppedProgram[] = "int n;\n"          // 0
                               "int m;\n"          // 1
                               "task main()\n"     // 2
                               "{\n"               // 3
                               "  m = 5;\n"        // 4
                               "  while (n < 2)\n" // 5
                               "  {\n"             // 6
                               "    n = n + 1;\n"  // 7
                               "  }\n"             // 8
                               "  m = 9;\n"        // 9
                               "}\n";
constexpr int kFirstLine = 4, kLoopLine = 5, kBodyLine = 7, kAfterLine = 9, kEndLine = 10;

class DebugSteppingUi : public ::testing::TestWithParam<int> {
  protected:
    // The robot's exchanges run on the real clock: on a loaded machine a pass can take a tenth of a
    // second, so a wait gives up only after its passes and a time both ran out.
    template <typename Fn> bool PumpUntil(Fn done, int nPasses = 2000, int nMinSeconds = 120) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; !done(); ++n) {
            if (n >= nPasses && std::chrono::steady_clock::now() - start >= std::chrono::seconds(nMinSeconds))
                break;
            app.Pump();
            wxMilliSleep(2);
        }
        return done();
    }
    static int MarkedLine() {
        CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(0);
        return pFile ? pFile->FindFirstMarkedLine(0x80000000u) : -1;
    }
    static CProgramDebugDlg* Debugger() { return dynamic_cast<CProgramDebugDlg*>(GetActiveCommWindowDlg()); }
    CAppDriver app;
};

TEST_P(DebugSteppingUi, ABreakpointOnTheFirstStatementStopsThereAndAWhileLoopStepsConditionBodyCondition) {
    const bool bNxt = GetParam() == PLATFORM_NXT;
    std::unique_ptr<sim::CSimulatedRcx> pRcx;
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
    app.SetSetting("Settings", "PlatformType", GetParam());
    if (bNxt) {
        brick = world.AddBrick("Veltra", "001653001122");
        brick->bInBluetoothReach = false;
        app.SetSetting("Communications", "CheckAnyUSBConnection", 1);
        app.SetSetting("Communications", "UseLastSelectedNxt", 2);
        app.SetSetting("Communications", "NxtLinkSelection", 0);
    } else {
        pRcx = std::make_unique<sim::CSimulatedRcx>();
        ASSERT_FALSE(pRcx->GetPortPath().empty());
        app.SetSetting("Communications", "RCXCommPort", pRcx->GetPortPath());
    }
    app.SetSetting("Communications", "FirstCommunication", 0);
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    app.SetSetting("Debug", "AutostartContinuousPolling", 1);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("steps.c", kSteppedProgram)));
    app.Pump();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    ASSERT_TRUE(
        ToggleBreakpointAtLine(TheCompilation().sourceFiles.GetFile(0), BKPT_SOURCE_LINE, 0, 0, kFirstLine));
    app.Modal().Clear();

    // The download opens the debugger; Start runs to the breakpoint before any line ran.
    ASSERT_TRUE(app.Command(ID_COMPILE_AND_DOWNLOAD));
    ASSERT_TRUE(PumpUntil([&] {
        return Debugger() && g_debugger.bStatusShown &&
               Debugger()->GetControlText(IDC_DEBUG_START) == "Start";
    })) << "the download and the debugger";
    CProgramDebugDlg* pWindow = Debugger();
    ASSERT_TRUE(PumpUntil([&] { return pWindow->GetControlText(IDC_DEBUG_START) == "Start"; }));
    pWindow->OnButton(IDC_DEBUG_START);
    ASSERT_TRUE(PumpUntil([&] {
        return DebugStatusBlock.anTaskStates[0] == TASK_STATE_AT_BREAKPOINT && MarkedLine() == kFirstLine;
    })) << "state "
        << DebugStatusBlock.anTaskStates[0] << " line " << MarkedLine();
    app.Modal().Clear(); // the breakpoint's report
    const std::string strPlatform = bNxt ? "nxt" : "rcx";
    EXPECT_FALSE(app.Screenshot("debug_stepping_" + strPlatform + "_1_breakpoint").empty());

    // Step: each stop marks the line the task runs next.
    std::vector<int> lines;
    for (int nStep = 0; nStep < 7; ++nStep) {
        ASSERT_TRUE(PumpUntil([&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));
        g_debugger.nBreakpointTask = -1;
        DebugStatusBlock.anTaskStates[0] = TASK_STATE_RUNNING; // seen again once the step has run
        pWindow->OnButton(IDC_DEBUG_STEP);
        ASSERT_TRUE(PumpUntil([&] {
            return pWindow->nPendingCommand == DEBUG_COMMAND_NONE &&
                   (DebugStatusBlock.anTaskStates[0] == TASK_STATE_SUSPENDED ||
                    DebugStatusBlock.anTaskStates[0] == TASK_STATE_STOPPED);
        })) << "step "
            << nStep;
        PumpUntil([&] { return pWindow->nPollState == POLL_DELAY; }, 200, 0);
        lines.push_back(DebugStatusBlock.anTaskStates[0] == TASK_STATE_STOPPED ? -1 : MarkedLine());
        if (nStep == 2) {
            EXPECT_FALSE(app.Screenshot("debug_stepping_" + strPlatform + "_2_loop_again").empty());
        }
    }
    EXPECT_EQ((std::vector<int>{kLoopLine, kBodyLine, kLoopLine, kBodyLine, kLoopLine, kAfterLine, kEndLine}),
              lines);

    // The Sensors pane (the RCX's) at its place beside the globals and again with the frame
    // maximised: every column shows its widest text whole, with the cell's margins, and the
    // columns stay within the list.
    if (!bNxt) {
        ShowDebugWindow(18, 2);
        auto* pSensors = dynamic_cast<CDebugListWnd*>(GetDebugWindow(18));
        ASSERT_TRUE(pSensors);
        ASSERT_TRUE(
            PumpUntil([&] { return pSensors->GetRowCount() > 0 && !pSensors->GetCellText(0, 3).empty(); }));
        auto* pPane = dynamic_cast<wxWindow*>(pSensors->GetView());
        ASSERT_TRUE(pPane);
        wxGrid* pGrid = nullptr;
        for (wxWindow* pChild : pPane->GetChildren())
            if ((pGrid = dynamic_cast<wxGrid*>(pChild)))
                break;
        ASSERT_TRUE(pGrid);
        for (bool bMaximised : {false, true}) {
            // The virtual screen has no window manager to maximise the frame: it takes the whole
            // screen as a maximised frame does.
            if (bMaximised)
                app.Frame()->SetSize(wxGetClientDisplayRect());
            for (int n = 0; n < 20; ++n)
                app.Pump();
            wxClientDC dc(pGrid);
            dc.SetFont(pGrid->GetDefaultCellFont());
            int nRight = 0;
            for (int c = 0; c < pGrid->GetNumberCols(); ++c) {
                int nWidest = 0;
                for (int r = 0; r < pGrid->GetNumberRows(); ++r)
                    nWidest = std::max(nWidest, dc.GetTextExtent(pGrid->GetCellValue(r, c)).GetWidth());
                EXPECT_GE(pGrid->GetColSize(c), nWidest + 4) << "column " << c << ", maximised " << bMaximised;
                nRight += pGrid->GetColSize(c);
            }
            EXPECT_LE(nRight, pGrid->GetGridWindow()->GetClientSize().GetWidth()) << "maximised " << bMaximised;
            EXPECT_FALSE(
                app.Screenshot(std::string("debug_stepping_rcx_3_sensors") + (bMaximised ? "_maximised" : ""))
                    .empty());
        }
    }
    CloseCommWindow(true);
    app.Pump();
}

INSTANTIATE_TEST_SUITE_P(Robots, DebugSteppingUi, ::testing::Values(int(PLATFORM_RCX), int(PLATFORM_NXT)));

} // namespace
