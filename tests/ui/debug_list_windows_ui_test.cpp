// The debugger's globals, timers and system parameters windows docked in the IDE while the
// simulated RCX runs a compiled program: their panes fill from the application's own idle passes,
// each cell paints in its own colours, and the screenshots are kept. Before that, the list panes
// as the IDE starts: hidden, their grids made when they first show.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/instruction_list.h"
#include "debugger/call_stack_window.h"
#include "debugger/datalog_window.h"
#include "debugger/device_list_windows.h"
#include "debugger/global_variables_window.h"
#include "debugger/program_debug.h"
#include "debugger/system_parameters_window.h"
#include "debugger/wx/debug_list_pane.h"
#include "debugger/wx/program_debug_pane.h"
#include "robot_tools/comm_window.h"
#include "sim/program_state.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"

#include <glib.h>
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

const char kListWindowsProgram[] =
    "short nSpeed;\r\nlong nDistance;\r\nshort nTurns;\r\n"
    "task main()\r\n{\r\n  while (1)\r\n  {\r\n    nSpeed = 50;\r\n    nDistance = 70000;\r\n"
    "    nTurns = nTurns + 1;\r\n  }\r\n}\r\n";

// The compiled program as the RCX keeps it: subroutine 0 (when there is one) from 0x4000, task
// main behind it, the datalog after them, the map at 0x3C00. Gives main's start (and step's).
uint16_t PutProgramIntoRobot(sim::CSimulatedRcx& robot, uint16_t& nSub) {
    std::vector<uint16_t> entries(94, 0);
    uint16_t a = 0x4000;
    nSub = a;
    if (CCodeSegment* p = GetSubroutineSegment(0)) {
        entries[0] = a;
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
    return nMain;
}

void LoadListsIntoRobot(sim::CSimulatedRcx& robot) {
    uint16_t nSub = 0;
    const uint16_t nMain = PutProgramIntoRobot(robot, nSub);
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
    app.UseSimulatedRcxForDebugging(robot.GetPortPath());
    for (const auto& [strKey, strWidths] : widths)
        app.SetSetting("ListColumnWidths", strKey, strWidths);
    if (!app.Start()) {
        ADD_FAILURE() << "no display: run under xvfb-run";
        return nullptr;
    }
    if (!theApp->OpenDocumentFile(app.WriteFile("drive.c", kListWindowsProgram))) {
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
    LoadListsIntoRobot(robot);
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

// The list windows are made with the frame, each with its pane, hidden; the pane gets its grid
// when it first comes on screen, whichever way it comes (the window's command or a loaded layout),
// with the widths the window was given while the pane was away; and no GTK complaint on the way.
int g_nListGtkComplaints = 0;
void CountListGtkComplaint(const gchar*, GLogLevelFlags, const gchar* pszMessage, gpointer) {
    ++g_nListGtkComplaints;
    ADD_FAILURE() << "Gtk: " << pszMessage;
}

wxGrid* PaneGrid(wxWindow* pPane) {
    for (wxWindow* pChild : pPane->GetChildren())
        if (auto* pGrid = dynamic_cast<wxGrid*>(pChild))
            return pGrid;
    return nullptr;
}

TEST(DebugListWindows, EachListIsAHiddenPaneAtStartAndGetsItsGridWhenShown) {
    CAppDriver app;
    app.SetSetting("Settings", "PlatformType", 0);
    app.SetSetting("ListColumnWidths", "GlobalVariables", "50,110,90,0,0,0,0,0,0,0,0,0,0,0,0");
    app.SetSetting("ListColumnWidths", "Timers", "40,70,80,0,0,0,0,0,0,0,0,0,0,0,0");
    const guint nHandler = g_log_set_handler(
        "Gtk", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), &CountListGtkComplaint, nullptr);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    app.Pump();
    wxAuiManager* pManager = wxAuiManager::GetManager(app.Frame());
    ASSERT_TRUE(pManager);
    for (int nKind : {0, 1, 2, 4, 6, 7, 8, 9, 10, 17, 18}) {
        auto* pList = dynamic_cast<CDebugListWnd*>(GetDebugWindow(nKind));
        ASSERT_TRUE(pList && pList->GetView()) << "kind " << nKind << " has its window and pane";
        wxAuiPaneInfo& pane = pManager->GetPane(wxString(DebugListPaneName(nKind)));
        ASSERT_TRUE(pane.IsOk()) << nKind;
        EXPECT_FALSE(pane.IsShown()) << nKind;
        EXPECT_FALSE(pane.window->IsShown()) << nKind;
        EXPECT_EQ(nullptr, PaneGrid(pane.window)) << "kind " << nKind << ": no grid before it shows";
        EXPECT_FALSE(pList->IsWindowVisible()) << nKind;
    }
    auto* pGlobals = dynamic_cast<CDebugListWnd*>(GetDebugWindow(2));
    EXPECT_EQ(110, pGlobals->GetView()->GetColumnWidth(1)) << "the saved widths wait for the grid";
    pGlobals->GetView()->SetColumnWidth(2, 95);

    // Shown by the window: the grid is there with the widths, and takes the focus.
    pGlobals->ShowPane(1);
    app.Pump();
    wxWindow* pGlobalsPane = pManager->GetPane(wxString(DebugListPaneName(2))).window;
    wxGrid* pGrid = PaneGrid(pGlobalsPane);
    ASSERT_TRUE(pGrid);
    EXPECT_TRUE(pGlobalsPane->IsShown());
    EXPECT_TRUE(pGlobals->IsWindowVisible());
    EXPECT_EQ(pGlobals->GetColumnCount(), pGrid->GetNumberCols());
    EXPECT_EQ(pGlobals->GetListRowCount(), pGrid->GetNumberRows());
    EXPECT_EQ(50, pGrid->GetColSize(0));
    EXPECT_EQ(110, pGrid->GetColSize(1));
    EXPECT_EQ("Variable", pGrid->GetColLabelValue(1).utf8_string());

    // Shown by a layout, as a saved docking context shows it: its grid comes with it.
    pManager->GetPane(wxString(DebugListPaneName(4))).Show();
    pManager->Update();
    app.Pump();
    wxGrid* pTimersGrid = PaneGrid(pManager->GetPane(wxString(DebugListPaneName(4))).window);
    ASSERT_TRUE(pTimersGrid);
    EXPECT_EQ(40, pTimersGrid->GetColSize(0));
    EXPECT_EQ(70, pTimersGrid->GetColSize(1));

    // Hidden again, the panes keep their grids; the others never made one.
    pGlobals->Hide();
    app.Pump();
    EXPECT_FALSE(pManager->GetPane(wxString(DebugListPaneName(2))).IsShown());
    EXPECT_EQ(pGrid, PaneGrid(pGlobalsPane));
    EXPECT_EQ(nullptr, PaneGrid(pManager->GetPane(wxString(DebugListPaneName(9))).window));
    std::string strShot = app.Screenshot("debug_lists_timers_shown_by_layout");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    ASSERT_TRUE(app.Close());
    g_log_remove_handler("Gtk", nHandler);
    EXPECT_EQ(0, g_nListGtkComplaints);
}

// A program one call deep: task main calls step, where the robot stops it.
const char kCallingProgram[] = "short nSpeed;\r\nvoid step()\r\n{\r\n  nSpeed = nSpeed + 1;\r\n}\r\n"
                               "task main()\r\n{\r\n  while (1)\r\n  {\r\n    step();\r\n  }\r\n}\r\n";

// The subroutine from 0x4000, task main behind it; main runs inside step, its one frame on the
// stack at 0x2000; five entries in the data log.
void LoadCallingProgramIntoRobot(sim::CSimulatedRcx& robot, int nSpeedWord) {
    uint16_t nStep = 0;
    const uint16_t nMain = PutProgramIntoRobot(robot, nStep);
    robot.SetValue(24, 51, 0x2000);
    const uint16_t nReturn = uint16_t(nMain + 3);
    robot.SetMemory(0x2000, {0x00, 0xFF, uint8_t(nReturn >> 8), uint8_t(nReturn)});
    robot.SetValue(24, 42, 20);
    robot.SetValue(24, 64, 5 * 3);
    robot.EditProgram([nStep, nSpeedWord](sim::CSimProgramState& program) {
        program.LoadProgram(1);
        program.nDebugMode = sim::SIM_MODE_NORMAL;
        program.tasks[0] = {sim::SIM_TASK_RUNNING, uint16_t(nStep + 2), 2, 0};
        program.tables.datalog = {{0, 0}, {130, 12}, {uint8_t(nSpeedWord), 42}, {131, 7}, {64, 300}};
    });
}

TEST(DebugListWindows, CallStackAndDatalogDockedWhileTheRobotRuns) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.SetSetting("Settings", "PlatformType", 0);
    app.SetSetting("Settings", "UseAdvancedMenus", 1);
    app.SetSetting("ListColumnWidths", "Datalog", "45,110,70,0,0,0,0,0,0,0,0,0,0,0,0");
    app.SetSetting("ListColumnWidths", "CallStack", "50,200,0,0,0,0,0,0,0,0,0,0,0,0,0");
    app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
    app.SetSetting("Communications", "FirstCommunication", 0);
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    app.SetSetting("Debug", "AutostartContinuousPolling", 1);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("calls.c", kCallingProgram)));
    app.Pump();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Modal().Clear();
    ASSERT_NE(nullptr, GetSubroutineSegment(0)) << "step is a subroutine";

    ASSERT_TRUE(CloseCommWindow(false));
    auto* pWindow = new CProgramDebugWindow();
    auto* pSpeed =
        dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "nSpeed"));
    ASSERT_TRUE(pSpeed);
    LoadCallingProgramIntoRobot(robot, pSpeed->GetByteAddress() / 2);
    ASSERT_TRUE(pWindow->CreateAndShow());
    for (int n = 0; n < 400 && pWindow->taskRows.strDebugState != "Normal"; ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    ASSERT_EQ("Normal", pWindow->taskRows.strDebugState);
    g_debugger.nSelectedTask = 0;
    ASSERT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + 2)); // the globals give the other two room
    ASSERT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + 8));
    ASSERT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + 7));
    auto* pCalls = dynamic_cast<CCallStackWnd*>(GetDebugWindow(8));
    auto* pDatalog = dynamic_cast<CDatalogWnd*>(GetDebugWindow(7));
    ASSERT_TRUE(pCalls && pDatalog);
    wxAuiManager* pManager = wxAuiManager::GetManager(app.Frame());
    EXPECT_TRUE(pManager->GetPane(wxString(DebugListPaneName(8))).IsDocked());
    EXPECT_TRUE(pManager->GetPane(wxString(DebugListPaneName(7))).IsDocked());
    auto filled = [&] {
        return pCalls->GetCellText(1, 1) == "Task: main+0x0003" && pDatalog->GetCellText(4, 2) != "";
    };
    for (int n = 0; n < 600 && !filled(); ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    ASSERT_TRUE(filled()) << pCalls->GetCellText(1, 1) << " / " << pDatalog->GetCellText(4, 2);
    EXPECT_EQ("Sub: step+0x0002", pCalls->GetCellText(0, 1));
    EXPECT_EQ("Call Stack - 'main'", pCalls->GetTitle());
    EXPECT_EQ("User2", pDatalog->GetCellText(3, 1));
    EXPECT_EQ("nSpeed", pDatalog->GetCellText(4, 1));
    app.Pump();
    std::string strShot = app.Screenshot("debug_call_stack_datalog_docked");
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
    for (int n = 0; n < 400 && pWindow->nPollState != POLL_PARKED; ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    ASSERT_EQ(POLL_PARKED, pWindow->nPollState) << "the poll waits";
    const int nStart = pGlobals->Entry(0).nOffset, nEnd = pGlobals->Entry(3).nOffset;
    ASSERT_TRUE(pGlobals->RefreshGlobalRange(nStart, nEnd - nStart));
    for (int r = 0; r < 3; ++r)
        ASSERT_FALSE(pGlobals->GetCell(r, 2)->bChanged) << "a value read again unchanged turns black";
    wxWindow* pPane = pManager->GetPane(wxString(DebugListPaneName(2))).window;
    auto* pGrid = pPane ? dynamic_cast<wxGrid*>(pPane->GetChildren().GetFirst()->GetData()) : nullptr;
    ASSERT_TRUE(pGrid) << "the table is a grid";
    ASSERT_TRUE(app.WaitUntilPainted(pGrid->GetGridWindow()));
    const wxImage before = PaintedImage(pGrid->GetGridWindow());
    before.SaveFile(wxString::FromUTF8(CAppDriver::OutputFolder() + "/globals_unchanged.png"),
                    wxBITMAP_TYPE_PNG);

    robot.SetValue(0, pGlobals->Entry(2).nOffset / 2, 777);
    ASSERT_TRUE(pGlobals->RefreshGlobalRange(nStart, nEnd - nStart));
    EXPECT_EQ("777", pGlobals->GetCellText(2, 2));
    EXPECT_TRUE(pGlobals->GetCell(2, 2)->bChanged);
    EXPECT_FALSE(pGlobals->GetCell(0, 2)->bChanged);
    ASSERT_TRUE(app.WaitUntilPainted(pGrid->GetGridWindow()));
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

// F5 replaces the program while the debugger is open: the globals pane then holds the new
// program's rows only, each labelled by its own place, as a fresh start shows them; then again
// with a program of more globals than the one before it.
TEST(DebugListWindows, F5WithAnotherProgramShowsItsGlobalsAsAFreshStartDoes) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.UseSimulatedRcxForDebugging(robot.GetPortPath());
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    struct Program {
        const char* pszFile;
        const char* pszText;
        std::vector<std::string> rows; // "index name" as the pane shows them
    };
    const Program kPrograms[] = {
        {"first.c",
         "int nA;\r\nint nB;\r\nint nC;\r\nbyte cD;\r\n"
         "task main()\r\n{\r\n  nA = 1; nB = 2; nC = 3; cD = 4;\r\n  while (1)\r\n    nA = nA + 1;\r\n}\r\n",
         {"0 nA", "1 nB", "2 nC", "3H cD"}},
        {"second.c", "int nX;\r\ntask main()\r\n{\r\n  while (1)\r\n    nX = nX + 1;\r\n}\r\n", {"0 nX"}},
        {"third.c",
         "int nP;\r\nlong nQ;\r\nint nR;\r\ntask main()\r\n{\r\n  nQ = 70000;\r\n  while (1)\r\n"
         "    nP = nP + nR;\r\n}\r\n",
         {"0 nP", "2 nQ", "4 nR"}},
    };
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.pszFile);
        ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile(program.pszFile, program.pszText)));
        app.Pump();
        app.Modal().Clear();
        // F5: compiled, downloaded, and the debugger opens on the new program.
        const std::vector<uint8_t> before = robot.GetTaskCode(0, 0);
        ASSERT_TRUE(app.Command(ID_COMPILE_AND_DOWNLOAD));
        CProgramDebugWindow* pWindow = nullptr;
        for (int n = 0; n < 2000; ++n) {
            pWindow = dynamic_cast<CProgramDebugWindow*>(GetActiveCommWindowDlg());
            if (pWindow && robot.GetTaskCode(0, 0) != before && g_debugger.bStatusShown &&
                pWindow->IsControlEnabled(IDC_DEBUG_START))
                break;
            pWindow = nullptr;
            app.Pump();
            wxMilliSleep(5);
        }
        ASSERT_TRUE(pWindow) << "the download and the debugger";
        for (const platform::ModalRequest& request : app.Modal().Requests())
            if (request.eKind == platform::EModalKind::MessageBox)
                ADD_FAILURE() << "unexpected box: " << request.strText;
        auto* pGlobals = dynamic_cast<CGlobalVariablesWnd*>(GetDebugWindow(2));
        ASSERT_TRUE(pGlobals && pGlobals->GetView()) << "the frame made the list window";
        pGlobals->ShowPane(1);
        app.Pump();
        std::vector<std::string> shown;
        for (int r = 0; r < pGlobals->GetListRowCount(); ++r)
            shown.push_back(pGlobals->GetCellText(r, 0) + " " + pGlobals->GetCellText(r, 1));
        EXPECT_EQ(program.rows, shown);
        EXPECT_EQ(int(program.rows.size()), pGlobals->GetRowCount());
        const std::string strShot = app.Screenshot(std::string("globals_after_f5_") + program.pszFile);
        EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    }
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

} // namespace
