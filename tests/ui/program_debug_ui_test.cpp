// The program-debug window docked in the IDE while the simulated RCX runs a compiled program:
// the pane shows the debug status and the run-control buttons, and the screenshot is kept.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/ir/instruction_list.h"
#include "core/debugger_services.h"
#include "debugger/program_debug.h"
#include "debugger/wx/program_debug_pane.h"
#include "link/comm_link.h"
#include "robot_tools/comm_window.h"
#include "sim/program_state.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"
#include "ui/support/editor_windows.h"
#include "ui/support/x_user.h"

#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/aui/dockart.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <chrono>

namespace {

const char kProgramDebugProgram[] = "int nCount;\r\n"
                                    "void bump()\r\n{\r\n  nCount = nCount + 1;\r\n}\r\n"
                                    "task main()\r\n{\r\n  while (1)\r\n    bump();\r\n}\r\n";

// The compiled program in the robot: subroutines then tasks from 0x4000, task 0 running.
void LoadDebugIntoRobot(sim::CSimulatedRcx& robot) {
    std::vector<uint16_t> entries(94, 0);
    uint16_t a = 0x4000;
    for (int s = 0; s < 8; ++s)
        if (CCodeSegment* p = GetSubroutineSegment(s)) {
            entries[size_t(s)] = a;
            a = uint16_t(a + p->code.instructions.GetTotalSize());
        }
    uint16_t nMain = a;
    if (CCodeSegment* p = GetTaskSegment(0)) {
        entries[40] = a;
        a = uint16_t(a + p->code.instructions.GetTotalSize());
    }
    entries[90] = entries[91] = a;
    entries[92] = uint16_t(a + 3);
    entries[93] = 0x7FFF;
    robot.SetMemory(0x3C00, sim::RcxMemoryMapTable(entries));
    robot.SetValue(24, 2, 0x3C00);
    robot.EditProgram([nMain](sim::CSimProgramState& program) {
        program.LoadProgram(1);
        program.nDebugMode = sim::SIM_MODE_NORMAL;
        program.tasks[0] = {sim::SIM_TASK_RUNNING, uint16_t(nMain + 3), 1, 4};
    });
}

// The pane's debug-state label (the one showing strState) and its task box.
void FindPaneTexts(wxWindow* pWindow, const wxString& strState, wxStaticText*& pState, wxTextCtrl*& pTasks) {
    for (wxWindow* pChild : pWindow->GetChildren()) {
        if (auto* pText = dynamic_cast<wxStaticText*>(pChild); pText && pText->GetLabel() == strState)
            pState = pText;
        if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pChild); pEdit && pEdit->GetValue().Contains("Task: "))
            pTasks = pEdit;
        FindPaneTexts(pChild, strState, pState, pTasks);
    }
}

TEST(ProgramDebug, DockedInTheIdeWhileTheRobotRuns) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.UseSimulatedRcxForDebugging(robot.GetPortPath());
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("spin.c", kProgramDebugProgram)));
    app.Pump();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Modal().Clear();

    EXPECT_FALSE(app.Query(ID_DEBUG_WINDOW_FIRST + 2).bEnabled) << "no debugger open";
    ASSERT_TRUE(CloseCommWindow(false));
    auto* pWindow = new CProgramDebugWindow();
    LoadDebugIntoRobot(robot);
    ASSERT_TRUE(pWindow->CreateAndShow());
    for (int n = 0; n < 400 && pWindow->taskRows.strDebugState != "Normal"; ++n) {
        app.Pump(); // the application's own idle passes run the poll
        wxMilliSleep(5);
    }
    ASSERT_EQ("Normal", pWindow->taskRows.strDebugState) << pWindow->nLinkState << " " << pWindow->nPollState;
    EXPECT_EQ("Running", pWindow->taskRows.aTasks[0].strState);
    EXPECT_EQ("Task: main+0x0003", pWindow->taskRows.aTasks[0].strPc);
    EXPECT_EQ("Stop", pWindow->GetControlText(IDC_DEBUG_START));
    wxAuiPaneInfo& pane = wxAuiManager::GetManager(app.Frame())->GetPane(CProgramDebugWindow::kPaneName);
    ASSERT_TRUE(pane.IsOk());
    EXPECT_TRUE(pane.IsShown());
    EXPECT_TRUE(pane.IsDocked());
    EXPECT_EQ("ZContext::Debugging", theApp->m_strDockingContext);
    // The debugger windows' commands while it is open: at the basic level the simpler kinds only.
    EXPECT_TRUE(app.Query(ID_DEBUG_WINDOW_FIRST + 2).bEnabled);
    EXPECT_FALSE(app.Query(ID_DEBUG_WINDOW_FIRST + 0).bEnabled);
    EXPECT_TRUE(app.Query(ID_DEBUG_WINDOW_FIRST + 2).bChecked)
        << "the first debugging layout shows the globals";
    EXPECT_FALSE(app.Query(ID_DEBUG_WINDOW_FIRST + 4).bChecked);
    std::string strShot = app.Screenshot("program_debug_docked", nullptr, pWindow->GetPane());
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    // At the frame's default size the pane shows its longest texts whole: the longest debug state
    // and a task stopped at a breakpoint (the polling paused, so that they stay for the picture).
    pWindow->OnButton(IDC_DEBUG_CONTINUOUS);
    app.Pump();
    pWindow->taskRows.strDebugState = "ContinuePastBreakpoint";
    pWindow->taskRows.aTasks[0].strState = "BrkPtSuspend";
    pWindow->taskRows.aTasks[0].strPc = "Task: main+0x004";
    pWindow->GetPane()->ShowTaskRows();
    pWindow->GetPane()->Layout();
    wxStaticText* pState = nullptr;
    wxTextCtrl* pTasks = nullptr;
    FindPaneTexts(pWindow->GetPane(), "ContinuePastBreakpoint", pState, pTasks);
    ASSERT_NE(nullptr, pState);
    ASSERT_NE(nullptr, pTasks);
    EXPECT_GE(pState->GetSize().GetWidth(), pState->GetTextExtent("ContinuePastBreakpoint").GetWidth());
    const wxString strRow = pTasks->GetValue().BeforeFirst('\n');
    EXPECT_EQ("main  BrkPtSuspend  Task: main+0x004", strRow.utf8_string());
    // The row fits the box's text area (its frame and scroll bar take some 30 pixels), or wraps.
    EXPECT_TRUE(pTasks->GetClientSize().GetWidth() - 30 >= pTasks->GetTextExtent(strRow).GetWidth() ||
                !pTasks->HasFlag(wxTE_DONTWRAP))
        << pTasks->GetClientSize().GetWidth() << " for " << pTasks->GetTextExtent(strRow).GetWidth();
    app.Screenshot("program_debug_long_texts", nullptr, pWindow->GetPane());

    CloseCommWindow(true);
    app.Pump();
    EXPECT_FALSE(wxAuiManager::GetManager(app.Frame())->GetPane(CProgramDebugWindow::kPaneName).IsOk());
    EXPECT_EQ("ZContext::Normal", theApp->m_strDockingContext);
    ASSERT_TRUE(app.Close());
}

// What a pane is (its caption, its icon, its close button and no maximise button) stays as the
// frame made it when a saved layout comes back: at a second start, and when the debugger closes
// and the layout of editing returns. A layout only places and sizes the panes.
TEST(ProgramDebug, ThePanesKeepTheirCaptionsAndIconsOnASecondStartAndWhenTheDebuggerCloses) {
    std::string strLayout;
    {
        CAppDriver first;
        ASSERT_TRUE(first.Start()) << "no display: run under xvfb-run";
        ASSERT_TRUE(first.Close());
        strLayout = first.StoredSetting("ZContext::Normal", "Perspective");
    }
    ASSERT_NE("", strLayout);
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.UseSimulatedRcxForDebugging(robot.GetPortPath());
    app.SetSetting("ZContext::Normal", "Perspective", strLayout);
    ASSERT_TRUE(app.Start());
    struct Pane {
        int nId;
        const char* pszCaption;
    };
    const Pane panes[] = {{ID_FUNCTION_LIBRARY_PANE, "Function Library"},
                          {ID_FILE_EXPLORER_PANE, "File Explorer"},
                          {ID_ERRORS_PANE, "Errors"},
                          {ID_FIND_IN_FILES_PANE, "Find In Files"}};
    auto checkPanes = [&](const std::string& strWhen) {
        wxAuiManager* pManager = wxAuiManager::GetManager(app.Frame());
        ASSERT_NE(nullptr, pManager);
        for (const Pane& pane : panes) {
            wxAuiPaneInfo& info = pManager->GetPane(app.Frame()->GetPaneWindow(pane.nId));
            ASSERT_TRUE(info.IsOk()) << strWhen << " " << pane.pszCaption;
            EXPECT_EQ(pane.pszCaption, info.caption.utf8_string()) << strWhen;
            EXPECT_TRUE(info.icon.IsOk()) << strWhen << ": " << pane.pszCaption << " lost its icon";
            EXPECT_TRUE(info.HasCloseButton()) << strWhen << " " << pane.pszCaption;
            EXPECT_FALSE(info.HasMaximizeButton()) << strWhen << " " << pane.pszCaption;
        }
    };
    checkPanes("second start");
    app.Screenshot("pane_icons_second_start", nullptr, app.Frame()->GetPaneWindow(ID_ERRORS_PANE));

    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("spin.c", kProgramDebugProgram)));
    app.Pump();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Modal().Clear();
    ASSERT_TRUE(CloseCommWindow(false));
    auto* pWindow = new CProgramDebugWindow();
    LoadDebugIntoRobot(robot);
    ASSERT_TRUE(pWindow->CreateAndShow());
    for (int n = 0; n < 400 && theApp->m_strDockingContext != "ZContext::Debugging"; ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    ASSERT_EQ("ZContext::Debugging", theApp->m_strDockingContext);
    checkPanes("the debugger open");
    CloseCommWindow(true);
    app.Pump();
    ASSERT_EQ("ZContext::Normal", theApp->m_strDockingContext);
    checkPanes("the debugger closed");
    app.Screenshot("pane_icons_after_debugger", nullptr, app.Frame()->GetPaneWindow(ID_ERRORS_PANE));
    ASSERT_TRUE(app.Close());
}

// The robot's exchanges run on the real clock: a wait gives up only after its passes and a time
// both ran out, so a loaded machine only makes it slower.
template <typename Fn> bool PumpUntil(CAppDriver& app, Fn done, int nPasses = 2000, int nMinSeconds = 120) {
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; !done(); ++n) {
        if (n >= nPasses && std::chrono::steady_clock::now() - start >= std::chrono::seconds(nMinSeconds))
            break;
        app.Pump();
        wxMilliSleep(2);
    }
    return done();
}

CProgramDebugWindow* OpenDebugger() {
    auto* pWindow = dynamic_cast<CProgramDebugWindow*>(GetActiveCommWindowDlg());
    return pWindow && pWindow->GetPane() ? pWindow : nullptr;
}

// The ways a user closes the debugger: the close box on the docked pane's caption; Escape in the
// pane, reached by a click in it or by Robot > Debugger (which, with the debugger open, shows it
// and gives it the focus, and closes nothing); the close of the pane's own frame once it floats.
enum ECloseWay { kCloseBox, kEscapeAfterClick, kEscapeAfterRobotDebugger, kFloatingFrameClose };

const char* CloseWayName(ECloseWay way) {
    switch (way) {
    case kCloseBox:
        return "CloseBox";
    case kEscapeAfterClick:
        return "EscapeAfterAClick";
    case kEscapeAfterRobotDebugger:
        return "EscapeAfterRobotDebugger";
    case kFloatingFrameClose:
        return "FloatingFrameClose";
    }
    return "";
}

// The pane's task rows: its text box other than the status lines.
wxTextCtrl* FindTaskRows(wxWindow* pWindow) {
    for (wxWindow* pChild : pWindow->GetChildren()) {
        if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pChild); pEdit && pEdit->GetId() != IDC_STATUS_LINES)
            return pEdit;
        if (wxTextCtrl* pFound = FindTaskRows(pChild))
            return pFound;
    }
    return nullptr;
}

bool FocusIsIn(wxWindow* pWindow) {
    for (wxWindow* p = wxWindow::FindFocus(); p; p = p->GetParent())
        if (p == pWindow)
            return true;
    return false;
}

// The user closes the debugger while it polls the running program: the pane goes as the window's
// own close does (the normal docking context back), the link is released, the program on the
// robot runs on, and F5 downloads and opens the debugger again. The picture before the close
// shows the close box.
class ProgramDebugClose : public ::testing::TestWithParam<ECloseWay> {};

TEST_P(ProgramDebugClose, ClosedByTheUserWhileItPollsTheRobotRunsOnAndF5OpensItAgain) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.UseSimulatedRcxForDebugging(robot.GetPortPath());
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    const char kCounting[] = "int nCount;\ntask main()\n{\n  while (1)\n    nCount = nCount + 1;\n}\n";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("count.c", kCounting)));
    app.Pump();
    ASSERT_TRUE(app.Command(ID_COMPILE_AND_DOWNLOAD));
    ASSERT_TRUE(PumpUntil(app,
                          [&] {
                              return OpenDebugger() && g_debugger.bStatusShown &&
                                     OpenDebugger()->GetControlText(IDC_DEBUG_START) == "Start";
                          }))
        << "the download and the debugger: "
        << (app.Modal().Texts().empty() ? "" : app.Modal().Texts().back()) << " "
        << (OpenDebugger() ? OpenDebugger()->GetControlText(IDC_DEBUG_START) : "none");
    app.Modal().Clear();
    CProgramDebugWindow* pWindow = OpenDebugger();
    pWindow->OnButton(IDC_DEBUG_START);
    ASSERT_TRUE(PumpUntil(app, [&] {
        return pWindow->taskRows.strDebugState == "Normal" && robot.GetGlobalWord(0) != 0;
    })) << "the program running, the debugger polling";
    ASSERT_EQ(2, g_debugger.nDebugRefreshMode) << "continuous refresh";
    const std::string strWay = CloseWayName(GetParam());
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("program_debug_" + strWay)));

    wxAuiManager* pManager = wxAuiManager::GetManager(app.Frame());
    ASSERT_TRUE(pManager->GetPane(CProgramDebugWindow::kPaneName).HasCloseButton());
    veltra_test::CXUser user;
    ASSERT_TRUE(user.IsOk());
    switch (GetParam()) {
    case kCloseBox: {
        // The close box at the right of the pane's caption, above the pane's window.
        wxAuiDockArt* pArt = pManager->GetArtProvider();
        const wxRect pane = pWindow->GetPane()->GetScreenRect();
        const int nCaption = pArt->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
        const int nButton = pArt->GetMetric(wxAUI_DOCKART_PANE_BUTTON_SIZE);
        user.Click(pane.GetRight() - 3 - nButton / 2, pane.GetTop() - nCaption / 2 - 1);
        break;
    }
    case kEscapeAfterClick: {
        // A click on the task rows puts the focus in the pane (it presses no button).
        wxTextCtrl* pTasks = FindTaskRows(pWindow->GetPane());
        ASSERT_NE(nullptr, pTasks);
        const wxRect rows = pTasks->GetScreenRect();
        user.Click(rows.x + rows.width / 2, rows.y + rows.height / 2);
        ASSERT_TRUE(PumpUntil(app, [&] { return wxWindow::FindFocus() == pTasks; }))
            << "the focus in the pane";
        user.Key(veltra_test::XK_Escape);
        break;
    }
    case kEscapeAfterRobotDebugger: {
        // The user works in the program's text first.
        CTextView* pView = ActiveTextView(app);
        ASSERT_NE(nullptr, pView);
        pView->SetFocus(); // not a click, whose late arrival would take the focus back
        ASSERT_TRUE(PumpUntil(app, [&] { return wxWindow::FindFocus() && !FocusIsIn(pWindow->GetPane()); }))
            << "the focus out of the debugger";
        ASSERT_TRUE(app.Command(32935)); // Robot > Debugger
        ASSERT_TRUE(PumpUntil(app, [&] { return FocusIsIn(pWindow->GetPane()); }))
            << "Robot > Debugger gives the open debugger the focus";
        ASSERT_EQ(pWindow, OpenDebugger()) << "and closes nothing";
        user.Key(veltra_test::XK_Escape);
        break;
    }
    case kFloatingFrameClose: {
        // Floated where the user would drop it, over the main frame.
        pManager->GetPane(CProgramDebugWindow::kPaneName)
            .Float()
            .FloatingPosition(app.Frame()->GetScreenPosition() + wxPoint(240, 120));
        pManager->Update();
        auto* pFloating = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(pWindow->GetPane()));
        ASSERT_NE(nullptr, pFloating);
        ASSERT_NE(app.Frame(), pFloating) << "the pane in a frame of its own";
        const std::string strTitle = pFloating->GetTitle().utf8_string();
        EXPECT_EQ("Program Debug", strTitle);
        wxTextCtrl* pTasks = FindTaskRows(pWindow->GetPane());
        ASSERT_NE(nullptr, pTasks);
        EXPECT_TRUE(PumpUntil(app, [&] {
            return user.IsShown(strTitle) &&
                   pTasks->GetSize().GetHeight() >= pTasks->GetMinSize().GetHeight();
        })) << "the floating frame shown, its task rows whole";
        EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("program_debug_floating")));
        // The close a window manager sends when the user clicks the frame's close box.
        ASSERT_TRUE(user.SendClose(strTitle));
        break;
    }
    }
    ASSERT_TRUE(PumpUntil(app, [&] { return GetActiveCommWindowDlg() == nullptr; })) << "the debugger closed";
    ASSERT_NE(nullptr, app.Frame()) << "the IDE closed with it";
    EXPECT_FALSE(pManager->GetPane(CProgramDebugWindow::kPaneName).IsOk());
    EXPECT_EQ("ZContext::Normal", theApp->m_strDockingContext);
    EXPECT_EQ(nullptr, g_pCurrentLink) << "the link released";
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("program_debug_closed_by_" + strWay)));
    const int32_t nCount = robot.GetGlobalWord(0);
    ASSERT_TRUE(PumpUntil(app, [&] { return robot.GetGlobalWord(0) != nCount; })) << "the program runs on";
    EXPECT_EQ(sim::SIM_TASK_RUNNING, robot.GetProgram().tasks[0].nState);

    // F5, pressed as the user presses it, downloads and opens the debugger again.
    app.Frame()->SetFocus();
    app.Pump();
    user.Key(veltra_test::XK_F5);
    ASSERT_TRUE(PumpUntil(app, [&] { return OpenDebugger() && g_debugger.bStatusShown; })) << "F5 again";
    EXPECT_TRUE(pManager->GetPane(CProgramDebugWindow::kPaneName).IsShown());
    app.Modal().Clear();
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

INSTANTIATE_TEST_SUITE_P(ProgramDebug, ProgramDebugClose,
                         ::testing::Values(kCloseBox, kEscapeAfterClick, kEscapeAfterRobotDebugger,
                                           kFloatingFrameClose),
                         [](const ::testing::TestParamInfo<ECloseWay>& info) {
                             return std::string(CloseWayName(info.param));
                         });

} // namespace
