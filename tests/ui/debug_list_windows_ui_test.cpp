// The debugger's globals, timers and system parameters windows docked in the IDE while the
// simulated RCX runs a compiled program: their panes fill from the application's own idle passes,
// each cell paints in its own colours, and the screenshots are kept.
#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/veltra_app.h"
#include "compiler/codegen/instruction_list.h"
#include "compiler/frontend/code_segments.h"
#include "debugger/debug_list_pane.h"
#include "debugger/device_list_windows.h"
#include "debugger/global_variables_window.h"
#include "debugger/program_debug.h"
#include "debugger/program_debug_pane.h"
#include "debugger/system_parameters_window.h"
#include "sim/program_state.h"
#include "sim/rcx_sim.h"
#include "tools/comm_window.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const char kProgram[] =
    "short nSpeed;\r\nlong nDistance;\r\nshort nTurns;\r\n"
    "task main()\r\n{\r\n  while (1)\r\n  {\r\n    nSpeed = 50;\r\n    nDistance = 70000;\r\n"
    "    nTurns = nTurns + 1;\r\n  }\r\n}\r\n";

void LoadIntoRobot(sim::CSimulatedRcx& robot) {
    std::vector<uint16_t> entries(94, 0);
    uint16_t a = 0x4000;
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
        program.devices.nSystemTime = 65000;
        program.devices.nProgramTime = 12250;
        program.devices.anTimers[0] = 60000;
    });
}

// The IDE on the simulated RCX with saved column widths (key, widths), the program compiled and
// loaded, and the debugger open with the program running; null (with the failure) otherwise.
CProgramDebugWindow* StartDebugging(CAppDriver& app, sim::CSimulatedRcx& robot,
                                    const std::vector<std::pair<std::string, std::string>>& widths) {
    app.SetSetting("Settings", "PlatformType", 0);
    app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
    app.SetSetting("Communications", "FirstCommunication", 0);
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    app.SetSetting("Debug", "AutostartContinuousPolling", 1);
    for (const auto& [strKey, strWidths] : widths)
        app.SetSetting("ListColumnWidths", strKey, strWidths);
    if (!app.Start()) {
        ADD_FAILURE() << "no display: run under xvfb-run";
        return nullptr;
    }
    if (!theApp->OpenDocumentFile(app.WriteFile("drive.c", kProgram))) {
        ADD_FAILURE() << "the program did not open";
        return nullptr;
    }
    app.Pump();
    if (!app.Command(ID_COMPILE_PROGRAM) || !CloseCommWindow(false)) {
        ADD_FAILURE() << "no compile";
        return nullptr;
    }
    app.Modal().Clear();
    auto* pWindow = new CProgramDebugWindow();
    LoadIntoRobot(robot);
    if (!pWindow->CreateAndShow()) {
        ADD_FAILURE() << "the debugger did not open";
        return nullptr;
    }
    for (int n = 0; n < 400 && pWindow->taskRows.strDebugState != "Normal"; ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    EXPECT_EQ("Normal", pWindow->taskRows.strDebugState);
    return pWindow->taskRows.strDebugState == "Normal" ? pWindow : nullptr;
}

TEST(DebugListWindows, GlobalsAndTimersDockedWhileTheRobotRuns) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    // The user narrowed the columns earlier: the windows take the saved widths.
    CProgramDebugWindow* pWindow = StartDebugging(app, robot,
                                                  {{"GlobalVariables", "50,110,90,0,0,0,0,0,0,0,0,0,0,0,0"},
                                                   {"Timers", "50,90,110,0,0,0,0,0,0,0,0,0,0,0,0"}});
    ASSERT_TRUE(pWindow);
    auto* pGlobals = dynamic_cast<CGlobalVariablesWnd*>(GetDebugWindow(2));
    auto* pTimers = dynamic_cast<CTimersWnd*>(GetDebugWindow(4));
    ASSERT_TRUE(pGlobals && pTimers) << "the frame made the list windows";
    ASSERT_TRUE(pGlobals->GetView()) << "with their panes";
    ASSERT_EQ(3, pGlobals->GetRowCount());
    for (int r = 0; r < 3; ++r) {
        const int w = pGlobals->Entry(r).nOffset / 2;
        const std::string strName = pGlobals->GetCellText(r, 1);
        if (strName == "nSpeed")
            robot.SetValue(0, w, 50);
        else if (strName == "nDistance") {
            robot.SetValue(0, w, 1);
            robot.SetValue(0, w + 1, 0x1170);
        } else
            robot.SetValue(0, w, 12);
    }
    wxAuiManager* pManager = wxAuiManager::GetManager(app.Frame());
    EXPECT_TRUE(pManager->GetPane(wxString(DebugListPaneName(2))).IsShown())
        << "the first layout shows the globals";
    EXPECT_FALSE(pManager->GetPane(wxString(DebugListPaneName(4))).IsShown());
    ASSERT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + 4));
    EXPECT_TRUE(pManager->GetPane(wxString(DebugListPaneName(2))).IsShown());
    EXPECT_TRUE(pManager->GetPane(wxString(DebugListPaneName(4))).IsDocked());
    auto filled = [&] {
        for (int r = 0; r < 3; ++r)
            if (pGlobals->GetCellText(r, 1) == "nDistance" && pGlobals->GetCellText(r, 2) == "70000")
                return pTimers->GetCellText(0, 2) == "1:05.000 sec";
        return false;
    };
    for (int n = 0; n < 600 && !filled(); ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    ASSERT_TRUE(filled()) << pGlobals->GetCellText(0, 2) << " / " << pTimers->GetCellText(0, 2);
    EXPECT_EQ("5.000 sec", pTimers->GetCellText(2, 2));
    app.Pump();
    std::string strShot = app.Screenshot("debug_globals_timers_docked");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

// What the grid window paints, read back through a device context on it.
wxImage PaintedImage(wxWindow* pWindow) {
    wxBitmap bitmap(pWindow->GetClientSize());
    {
        wxMemoryDC memory(bitmap);
        pWindow->Update();
        wxClientDC client(pWindow);
        memory.Blit(0, 0, bitmap.GetWidth(), bitmap.GetHeight(), &client, 0, 0);
    }
    return bitmap.ConvertToImage();
}

// Pixels of a clearly red hue (the anti-aliased strokes of red text included).
int RedPixels(const wxImage& image) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += image.GetRed(x, y) > 160 && image.GetGreen(x, y) < 110 && image.GetBlue(x, y) < 110;
    return n;
}

// Each cell paints in its own colours: a global whose value the robot changed is red in its value
// cell alone; the system parameters window shows the robot's clock and firmware beside it.
TEST(DebugListWindows, AChangedValueIsRedInItsOwnCell) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    robot.SetValue(24, 60, 125); // nClockMinutes
    // Three panes side by side: narrow columns keep every value in view.
    CProgramDebugWindow* pWindow = StartDebugging(app, robot,
                                                  {{"GlobalVariables", "40,80,60,0,0,0,0,0,0,0,0,0,0,0,0"},
                                                   {"SystemParameters", "30,110,50,0,0,0,0,0,0,0,0,0,0,0,0"},
                                                   {"Timers", "30,70,80,0,0,0,0,0,0,0,0,0,0,0,0"}});
    ASSERT_TRUE(pWindow);
    auto* pGlobals = dynamic_cast<CGlobalVariablesWnd*>(GetDebugWindow(2));
    auto* pParameters = dynamic_cast<CSystemParametersWnd*>(GetDebugWindow(10));
    ASSERT_TRUE(pGlobals && pParameters) << "the frame made the list windows";
    ASSERT_EQ(3, pGlobals->GetRowCount());
    for (int r = 0; r < 3; ++r)
        robot.SetValue(0, pGlobals->Entry(r).nOffset / 2, 10 * (r + 1));
    ASSERT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + 4));
    ASSERT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + 10));
    wxAuiManager* pManager = wxAuiManager::GetManager(app.Frame());
    EXPECT_TRUE(pManager->GetPane(wxString(DebugListPaneName(10))).IsShown());
    auto filled = [&] {
        return pGlobals->GetCellText(2, 2) == "30" && pParameters->GetCellText(2, 2) == "7.98" &&
               pParameters->GetCellText(0, 2) == "125";
    };
    for (int n = 0; n < 1500 && !filled(); ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    ASSERT_TRUE(filled()) << pGlobals->GetCellText(2, 2) << " / " << pParameters->GetCellText(2, 2);
    EXPECT_EQ("firmwareVersion", pParameters->GetCellText(2, 1));

    // The poll paused: the test's own reads over the link decide what changed.
    g_debugger.nDebugRefreshMode = REFRESH_PAUSED;
    for (int n = 0; n < 400 && pWindow->nPollState != 12; ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    ASSERT_EQ(12, pWindow->nPollState) << "the poll waits";
    const int nStart = pGlobals->Entry(0).nOffset, nEnd = pGlobals->Entry(3).nOffset;
    ASSERT_TRUE(pGlobals->RefreshGlobalRange(nStart, nEnd - nStart));
    for (int r = 0; r < 3; ++r)
        ASSERT_FALSE(pGlobals->GetCell(r, 2)->bChanged) << "a value read again unchanged turns black";
    wxWindow* pPane = pManager->GetPane(wxString(DebugListPaneName(2))).window;
    auto* pGrid = pPane ? dynamic_cast<wxGrid*>(pPane->GetChildren().GetFirst()->GetData()) : nullptr;
    ASSERT_TRUE(pGrid) << "the table is a grid";
    app.Pump();
    const wxImage before = PaintedImage(pGrid->GetGridWindow());
    before.SaveFile(wxString::FromUTF8(CAppDriver::OutputFolder() + "/globals_unchanged.png"),
                    wxBITMAP_TYPE_PNG);

    robot.SetValue(0, pGlobals->Entry(2).nOffset / 2, 777);
    ASSERT_TRUE(pGlobals->RefreshGlobalRange(nStart, nEnd - nStart));
    EXPECT_EQ("777", pGlobals->GetCellText(2, 2));
    EXPECT_TRUE(pGlobals->GetCell(2, 2)->bChanged);
    EXPECT_FALSE(pGlobals->GetCell(0, 2)->bChanged);
    app.Pump();
    const wxImage after = PaintedImage(pGrid->GetGridWindow());
    after.SaveFile(wxString::FromUTF8(CAppDriver::OutputFolder() + "/globals_one_changed.png"),
                   wxBITMAP_TYPE_PNG);
    EXPECT_EQ(0, RedPixels(before));
    EXPECT_GT(RedPixels(after), 15) << "the changed value is painted red";
    // Only the changed value's cell holds red.
    const wxRect cell = pGrid->CellToRect(2, 2);
    int nOutside = 0;
    for (int y = 0; y < after.GetHeight(); ++y)
        for (int x = 0; x < after.GetWidth(); ++x)
            if (!cell.Contains(x, y))
                nOutside +=
                    after.GetRed(x, y) > 160 && after.GetGreen(x, y) < 110 && after.GetBlue(x, y) < 110;
    EXPECT_EQ(0, nOutside);
    std::string strShot = app.Screenshot("debug_globals_timers_parameters_docked");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

} // namespace
