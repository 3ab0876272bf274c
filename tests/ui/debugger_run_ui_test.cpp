// The debugger running a program in the IDE against the simulated RCX: a breakpoint set from the
// source view, the program stopped there with the current-line marker, and the exception report
// box; the screenshot of the stop is kept.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/ir/instruction.h"
#include "compiler/ir/instruction_list.h"
#include "core/text_document.h"
#include "debugger/breakpoints.h"
#include "debugger/debug_list_window.h"
#include "debugger/debug_window_manager.h"
#include "debugger/exception_report.h"
#include "debugger/wx/exception_report_box.h"
#include "debugger/wx/program_debug_pane.h"
#include "editor/text_view_model.h"
#include "editor/wx/text_view.h"
#include "robot_tools/comm_window.h"
#include "sim/program_state.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"
#include "ui/support/editor_windows.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/utils.h>

namespace {

const char kDebuggerRunProgram[] = "int nCount;\r\n"
                                   "void bump()\r\n{\r\n  nCount = nCount + 1;\r\n}\r\n"
                                   "task main()\r\n{\r\n  while (1)\r\n    bump();\r\n}\r\n";
constexpr int kCallLine = 8; // "    bump();"

template <typename Fn> bool PumpUntilRun(CAppDriver& app, Fn done, int nMaxPumps = 600) {
    for (int n = 0; n < nMaxPumps && !done(); ++n) {
        app.Pump(); // the application's own idle passes run the poll
        wxMilliSleep(5);
    }
    return done();
}

// The IDE on the simulated RCX with the "Debug" quick set-up a student debugs with (no
// optimisation moves a line's code away).
bool StartOnTheRobot(CAppDriver& app, const sim::CSimulatedRcx& robot) {
    app.UseSimulatedRcxForDebugging(robot.GetPortPath());
    return !robot.GetPortPath().empty() && app.Start() && app.Command(33044);
}

// F5: the program compiled and downloaded; the debugger that follows the download, once it has
// read the robot (null when it never opened).
CProgramDebugWindow* CompileDownloadAndOpenTheDebugger(CAppDriver& app, const sim::CSimulatedRcx& robot) {
    if (!app.Command(ID_COMPILE_AND_DOWNLOAD))
        return nullptr;
    CProgramDebugWindow* pWindow = nullptr;
    PumpUntilRun(app, [&] {
        pWindow = dynamic_cast<CProgramDebugWindow*>(GetActiveCommWindowDlg());
        return pWindow && !robot.GetTaskCode(0, 0).empty() &&
               pWindow->GetControlText(IDC_DEBUG_START) == "Start" &&
               pWindow->IsControlEnabled(IDC_DEBUG_START);
    });
    for (const platform::ModalRequest& request : app.Modal().Requests())
        if (request.eKind == platform::EModalKind::MessageBox)
            ADD_FAILURE() << "unexpected box: " << request.strText;
    return pWindow && pWindow->IsControlEnabled(IDC_DEBUG_START) ? pWindow : nullptr;
}

// A click on a button of the program-debug pane, as the mouse gives it.
void Click(CProgramDebugWindow& window, int nId) {
    ASSERT_NE(nullptr, window.GetPane());
    wxWindow* pButton = window.GetPane()->FindWindow(nId);
    ASSERT_NE(nullptr, pButton) << nId;
    ASSERT_TRUE(pButton->IsEnabled()) << nId;
    wxCommandEvent event(wxEVT_BUTTON, nId);
    event.SetEventObject(pButton);
    pButton->GetEventHandler()->ProcessEvent(event);
}

TEST(DebuggerRun, StopsAtABreakpointFromTheSourceViewAndReportsAnException) {
    sim::CSimulatedRcx robot;
    CAppDriver app;
    ASSERT_TRUE(StartOnTheRobot(app, robot)) << "no display: run under xvfb-run";
    CShellDocument* pDocument = theApp->OpenDocumentFile(app.WriteFile("spin.c", kDebuggerRunProgram));
    ASSERT_NE(nullptr, pDocument);
    app.Pump();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Modal().Clear();
    CDocumentWithText& text = *pDocument->GetTextDocument();

    // The breakpoint from the source view's toggle command at the caret line.
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    pView->Model().GoToPosition(TextPosition{0, kCallLine});
    ASSERT_TRUE(app.Command(32900));
    EXPECT_EQ(4u, text.GetLineMarkers(kCallLine) & 0x3FFFC) << "slot 0's marker";
    ASSERT_TRUE(BreakpointListHasEntries());

    // F5: the program goes to the robot and the debugger opens; Start, and the robot runs into the
    // breakpoint by itself.
    CProgramDebugWindow* pWindow = CompileDownloadAndOpenTheDebugger(app, robot);
    ASSERT_NE(nullptr, pWindow);
    CInstruction* pAt = FindBreakpointInstruction(CSourcePosition(0, kCallLine), 0);
    ASSERT_NE(nullptr, pAt) << "the call's instruction, by its line";
    EXPECT_EQ(1u, robot.GetProgram().breakpoints.count(0)) << "the robot was told of slot 0";
    Click(*pWindow, IDC_DEBUG_START);
    ASSERT_TRUE(PumpUntilRun(
        app, [&] { return pWindow->GetControlText(IDC_DEBUG_SUSPEND) == "Continue"; }, 60))
        << pWindow->nLinkState << " " << pWindow->nPollState;
    // The buttons follow the status block as soon as it is read; the task rows only once the read
    // has also checked the program, a few replies later.
    PumpUntilRun(app, [&] { return pWindow->taskRows.strDebugState == "Breakpoint"; });
    const uint16_t nStop = robot.GetProgram().tasks[0].nProgramCounter;
    EXPECT_EQ("Breakpoint", pWindow->taskRows.strDebugState);
    ASSERT_TRUE(PumpUntilRun(app, [&] { return (text.GetLineMarkers(kCallLine) & 0x80000000u) != 0; }))
        << "the current-line marker";
    size_t nBoxes = 0;
    for (const std::string& strText : app.Modal().Texts())
        nBoxes += strText.rfind("Breakpoint in task 'main'[0] at Task: main+", 0) == 0;
    EXPECT_EQ(1u, nBoxes);
    pView->Refresh();
    std::string strShot = app.Screenshot("debugger_breakpoint_stop");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    // An exception put on the robot by hand (this program never faults; the next test's does):
    // the report box.
    std::string strReportText;
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        if (request.strDialogName == kExceptionReportTitle)
            strReportText = request.strText;
        return IDCANCEL;
    });
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_EXCEPTION;
        program.anException[0] = 13;
        program.nExceptionPc = nStop;
        program.tasks[0].nState = sim::SIM_TASK_SUSPENDED;
    });
    ASSERT_TRUE(PumpUntilRun(app, [&] { return !strReportText.empty(); }));
    app.Modal().SetDialogHandler(nullptr);
    EXPECT_EQ(0u, strReportText.rfind("Byte Code Interpreter Exception:", 0)) << strReportText;
    EXPECT_NE(std::string::npos, strReportText.find("'PC Out of range(13)'"));
    CloseCommWindow(true);
    app.Pump();
    // The box itself: titled, its one text showing the report.
    wxDialog* pReport = CreateExceptionReportDialog(app.Frame(), strReportText);
    EXPECT_EQ(kExceptionReportTitle, pReport->GetTitle().utf8_string());
    EXPECT_NE(nullptr, pReport->FindWindow(IDC_EXCEPTION_INFO));
    pReport->Destroy();
    app.Pump();
    ASSERT_TRUE(app.Close());
}

// What a student does: types the program, presses F5 (compile and download; the debugger opens),
// clicks the margin of a line and toggles a breakpoint there, presses Start. The robot runs the
// downloaded code and stops at the line by itself; the globals show what the program computed.
// Without the breakpoint the program runs on into an array index out of its bounds, and the
// robot's exception is reported in its box.
const char kTypedProgram[] = "int nTotal;\n"
                             "int nCount;\n"
                             "int nValues[3];\n"
                             "void bump()\n"
                             "{\n"
                             "  nCount = nCount + 1;\n"
                             "}\n"
                             "task main()\n"
                             "{\n"
                             "  int i;\n"
                             "  for (i = 1; i <= 4; ++i)\n"
                             "    nTotal = nTotal + i * i;\n"
                             "  while (nCount < 3)\n"
                             "    bump();\n"
                             "  nValues[nCount] = nTotal;\n"
                             "}\n";
constexpr int kBumpLine = 13; // "    bump();"

// A left click in the margin beside the line (it selects the line), then the view's toggle.
void ToggleBreakpointFromTheMargin(CAppDriver& app, CTextView& view, int nLine) {
    int x = 0, y = 0;
    view.Model().PositionToPoint(TextPosition{0, nLine}, x, y);
    wxMouseEvent down(wxEVT_LEFT_DOWN), up(wxEVT_LEFT_UP);
    for (wxMouseEvent* pEvent : {&down, &up}) {
        pEvent->m_x = 2; // the margin: left of the text
        pEvent->m_y = y + view.Model().GetLineHeight() / 2;
        pEvent->SetEventObject(&view);
        view.GetEventHandler()->ProcessEvent(*pEvent);
    }
    app.Pump();
    ASSERT_EQ(nLine, view.Model().GetCaret().nLine) << "the margin click selects the line";
    ASSERT_TRUE(app.Command(32900)); // Insert/Remove Breakpoint
}

// What the robot's program does now, for a failing check.
std::string RobotState(const sim::CSimulatedRcx& robot) {
    const sim::CSimProgramState program = robot.GetProgram();
    std::string s = " robot: mode " + std::to_string(program.nDebugMode) + ", exception " +
                    std::to_string(program.anException[0]) + ", task 0 state " +
                    std::to_string(program.tasks[0].nState) + " at " +
                    std::to_string(program.tasks[0].nProgramCounter) + ", breakpoints " +
                    std::to_string(program.breakpoints.size());
    for (const auto& [nSlot, breakpoint] : program.breakpoints)
        s += " {" + std::to_string(breakpoint.nSegment) + ", " + std::to_string(breakpoint.nOffset) + "}";
    return s;
}

std::string GlobalValue(const std::string& strName) {
    auto* pGlobals = dynamic_cast<CDebugListWnd*>(GetDebugWindow(2));
    if (!pGlobals)
        return "(no globals window)";
    for (int r = 0; r < pGlobals->GetRowCount(); ++r)
        if (pGlobals->GetCellText(r, 1) == strName)
            return pGlobals->GetCellText(r, 2);
    return "(no row)";
}

TEST(DebuggerRun, ATypedProgramRunsOnTheRobotToItsBreakpointAndIntoAnException) {
    sim::CSimulatedRcx robot;
    CAppDriver app;
    ASSERT_TRUE(StartOnTheRobot(app, robot)) << "no display: run under xvfb-run";
    ASSERT_TRUE(app.Command(ID_FILE_NEW));
    app.Pump();
    app.TypeProgram(kTypedProgram);
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    CChildFrame* pChild = app.Frame()->GetActiveChild();
    auto* pDocument = pChild ? dynamic_cast<CShellDocument*>(pChild->GetDocument()) : nullptr;
    ASSERT_NE(nullptr, pDocument);
    CDocumentWithText* pText = pDocument->GetTextDocument();
    ASSERT_NE(nullptr, pText);
    ASSERT_NE(std::string::npos, pText->GetLineString(kBumpLine).find("bump();"));
    app.Modal().Clear();
    platform::ModalAnswer save;
    save.nResult = IDOK;
    save.strPath = app.WriteFile("squares.c", "");
    app.Modal().Push(save); // the Save As chooser of the untitled program

    // F5: compiled, downloaded, and the debugger opens.
    CProgramDebugWindow* pWindow = CompileDownloadAndOpenTheDebugger(app, robot);
    ASSERT_NE(nullptr, pWindow);
    EXPECT_EQ("All Stopped", pWindow->taskRows.strDebugState);

    // The breakpoint from the margin goes to the robot at once.
    pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    ToggleBreakpointFromTheMargin(app, *pView, kBumpLine);
    EXPECT_EQ(4u, pText->GetLineMarkers(kBumpLine) & 0x3FFFC) << "slot 0's marker";
    ASSERT_TRUE(PumpUntilRun(app, [&] { return robot.GetProgram().breakpoints.count(0) == 1; }));

    // Start: the robot runs the loop and stops at the call by itself.
    Click(*pWindow, IDC_DEBUG_START);
    ASSERT_TRUE(PumpUntilRun(
        app, [&] { return pWindow->GetControlText(IDC_DEBUG_SUSPEND) == "Continue"; }, 60))
        << pWindow->taskRows.strDebugState << RobotState(robot) << [&] {
               std::string t;
               for (const auto& r : app.Modal().Requests())
                   t += "\n box: " + r.strText;
               return t;
           }();
    PumpUntilRun(app, [&] { return pWindow->taskRows.strDebugState == "Breakpoint"; }); // as above
    EXPECT_EQ("Breakpoint", pWindow->taskRows.strDebugState);
    EXPECT_EQ(sim::SIM_TASK_AT_BREAKPOINT, robot.GetProgram().tasks[0].nState);
    ASSERT_TRUE(PumpUntilRun(app, [&] { return (pText->GetLineMarkers(kBumpLine) & 0x80000000u) != 0; }))
        << "the current-line marker";
    ASSERT_TRUE(PumpUntilRun(app, [&] { return GlobalValue("nTotal") == "30"; })) << GlobalValue("nTotal");
    EXPECT_EQ("0", GlobalValue("nCount"));
    EXPECT_EQ(30, robot.GetGlobalWord(0)) << "1 + 4 + 9 + 16 in the robot's memory";
    size_t nBoxes = 0;
    for (const std::string& strText : app.Modal().Texts())
        nBoxes += strText.rfind("Breakpoint in task 'main'[0] at Task: main+", 0) == 0;
    EXPECT_EQ(1u, nBoxes);
    pView->Refresh();
    std::string strShot = app.Screenshot("debugger_program_at_breakpoint");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    // The breakpoint off and Continue: the program counts to 3 and stores past the array's end, and the
    // robot's exception is reported in its box.
    ToggleBreakpointFromTheMargin(app, *pView, kBumpLine);
    EXPECT_EQ(0u, pText->GetLineMarkers(kBumpLine) & 0x3FFFC);
    ASSERT_TRUE(PumpUntilRun(app, [&] { return robot.GetProgram().breakpoints.empty(); }));
    std::string strReportText, strReportShot;
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        if (request.strDialogName != kExceptionReportTitle)
            return IDCANCEL;
        strReportText = request.strText;
        // The box as the user meets it, over the main window (shown here only for the picture).
        if (wxDialog* pDialog = CAppDriver::FindOpenDialog(kExceptionReportTitle)) {
            pDialog->CentreOnParent();
            pDialog->Show();
            strReportShot = app.Screenshot("debugger_exception_report", pDialog);
            pDialog->Hide();
        }
        return IDCANCEL;
    });
    Click(*pWindow, IDC_DEBUG_SUSPEND); // "Continue"
    ASSERT_TRUE(PumpUntilRun(app, [&] { return !strReportText.empty(); })) << pWindow->taskRows.strDebugState;
    app.Modal().SetDialogHandler(nullptr);
    EXPECT_EQ(0u, strReportText.rfind("Byte Code Interpreter Exception:", 0)) << strReportText;
    EXPECT_NE(std::string::npos, strReportText.find("'Array out of range(7)'")) << strReportText;
    EXPECT_EQ(3, robot.GetGlobalWord(1)) << "nCount";
    EXPECT_TRUE(CAppDriver::ImageHasContent(strReportShot)) << strReportShot;
    ASSERT_TRUE(PumpUntilRun(app, [&] { return robot.GetProgram().nExceptionClears > 0; }))
        << "cleared on the robot";
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

} // namespace
