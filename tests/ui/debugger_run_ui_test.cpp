// The debugger running a program in the IDE against the simulated RCX: a breakpoint set from the
// source view, the program stopped there with the current-line marker, and the exception report
// box; the screenshot of the stop is kept.
#include "app/main_frame.h"
#include "app/shell_documents.h"
#include "app/shell_views.h"
#include "app/veltra_app.h"
#include "compiler/codegen/instruction.h"
#include "compiler/codegen/instruction_list.h"
#include "compiler/frontend/code_segments.h"
#include "core/text_document.h"
#include "debugger/breakpoints.h"
#include "debugger/exception_report.h"
#include "debugger/program_debug_pane.h"
#include "editor/text_view.h"
#include "editor/text_view_model.h"
#include "sim/program_state.h"
#include "sim/rcx_sim.h"
#include "tools/comm_window.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/utils.h>

namespace {

const char kProgram[] = "int nCount;\r\n"
                        "void bump()\r\n{\r\n  nCount = nCount + 1;\r\n}\r\n"
                        "task main()\r\n{\r\n  while (1)\r\n    bump();\r\n}\r\n";
constexpr int kCallLine = 8; // "    bump();"

// The compiled program in the robot from 0x4000; answers task main's start.
uint16_t LoadIntoRobot(sim::CSimulatedRcx& robot) {
    std::vector<uint16_t> entries(94, 0);
    uint16_t a = 0x4000;
    for (int s = 0; s < 8; ++s)
        if (CCodeSegment* p = GetSubroutineSegment(s)) {
            entries[size_t(s)] = a;
            a = uint16_t(a + p->code.instructions.GetTotalSize());
        }
    const uint16_t nMain = a;
    if (CCodeSegment* p = GetTaskSegment(0)) {
        entries[40] = a;
        a = uint16_t(a + p->code.instructions.GetTotalSize());
    }
    entries[90] = entries[91] = a;
    entries[92] = uint16_t(a + 3);
    entries[93] = 0x7FFF;
    robot.SetMemory(0x3C00, sim::RcxMemoryMapTable(entries));
    robot.SetValue(24, 2, 0x3C00);
    robot.EditProgram([](sim::CSimProgramState& program) { program.LoadProgram(1); });
    return nMain;
}

CTextView* ActiveTextView(CAppDriver& app) {
    CChildFrame* pChild = app.Frame() ? app.Frame()->GetActiveChild() : nullptr;
    return pChild ? dynamic_cast<CTextView*>(pChild->GetContent()) : nullptr;
}

template <typename Fn> bool PumpUntil(CAppDriver& app, Fn done) {
    for (int n = 0; n < 600 && !done(); ++n) {
        app.Pump(); // the application's own idle passes run the poll
        wxMilliSleep(5);
    }
    return done();
}

TEST(DebuggerRun, StopsAtABreakpointFromTheSourceViewAndReportsAnException) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.SetSetting("Settings", "PlatformType", 0);
    app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
    app.SetSetting("Communications", "FirstCommunication", 0);
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    app.SetSetting("Debug", "AutostartContinuousPolling", 1);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    // The "Debug" quick set-up a student debugs with: no optimisation moves a line's code away.
    ASSERT_TRUE(app.Command(33044));
    CShellDocument* pDocument = theApp->OpenDocumentFile(app.WriteFile("spin.c", kProgram));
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

    // The debugger opens (which names the program's tasks) and the robot runs into the breakpoint.
    ASSERT_TRUE(CloseCommWindow(false));
    auto* pWindow = new CProgramDebugWindow();
    const uint16_t nMain = LoadIntoRobot(robot);
    CInstruction* pAt = FindBreakpointInstruction(CSourcePosition(0, kCallLine), 0);
    ASSERT_NE(nullptr, pAt) << "the call's instruction, by its line";
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_BREAKPOINT;
        program.tasks[0] = {sim::SIM_TASK_AT_BREAKPOINT, uint16_t(nMain + pAt->GetAddress()), 1, 4};
    });
    ASSERT_TRUE(pWindow->CreateAndShow());
    ASSERT_TRUE(PumpUntil(app, [&] { return pWindow->GetControlText(IDC_DEBUG_SUSPEND) == "Continue"; }))
        << pWindow->nLinkState << " " << pWindow->nPollState;
    EXPECT_EQ("Breakpoint", pWindow->taskRows.strDebugState);
    EXPECT_EQ(1u, robot.GetProgram().breakpoints.count(0)) << "the robot was told of slot 0";
    ASSERT_TRUE(PumpUntil(app, [&] { return (text.GetLineMarkers(kCallLine) & 0x80000000u) != 0; }))
        << "the current-line marker";
    size_t nBoxes = 0;
    for (const std::string& strText : app.Modal().Texts())
        nBoxes += strText.rfind("Breakpoint in task 'main'[0] at Task: main+", 0) == 0;
    EXPECT_EQ(1u, nBoxes);
    pView->Refresh();
    std::string strShot = app.Screenshot("debugger_breakpoint_stop");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    // An exception: the report box.
    std::string strReportText;
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        if (request.strDialogName == kExceptionReportTitle)
            strReportText = request.strText;
        return IDCANCEL;
    });
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_EXCEPTION;
        program.anException[0] = 13;
        program.nExceptionPc = uint16_t(nMain + pAt->GetAddress());
        program.tasks[0].nState = sim::SIM_TASK_SUSPENDED;
    });
    ASSERT_TRUE(PumpUntil(app, [&] { return !strReportText.empty(); }));
    app.Modal().SetDialogHandler(nullptr);
    EXPECT_EQ(0u, strReportText.rfind("Byte Code Interpreter Exception:", 0)) << strReportText;
    EXPECT_NE(std::string::npos, strReportText.find("'PC Out of range(13)'"));
    CloseCommWindow(true);
    app.Pump();
    // The box itself: titled, its one text showing the report.
    wxDialog* pReport = CreateExceptionReportDialog(app.Frame(), strReportText);
    EXPECT_EQ(kExceptionReportTitle, pReport->GetTitle().utf8_string());
    EXPECT_NE(nullptr, pReport->FindWindow(1167));
    pReport->Destroy();
    app.Pump();
    ASSERT_TRUE(app.Close());
}

} // namespace
