// The task status window's menu in the IDE while the simulated RCX runs a compiled program: a
// click on a task's row pops the menu cut to that task (kept on screen for a screenshot), a
// header row opens none, "Select Task" makes the task the one the call stack shows, and "Stop
// Task" stops it on the robot. Also the cell editor's Ctrl keys and where a shown pane goes.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/instruction_list.h"
#include "core/platform_model.h"
#include "debugger/call_stack_window.h"
#include "debugger/global_variables_window.h"
#include "debugger/program_debug.h"
#include "debugger/task_status_window.h"
#include "debugger/wx/debug_list_pane.h"
#include "debugger/wx/program_debug_pane.h"
#include "robot_tools/comm_window.h"
#include "sim/nxt_brick.h"
#include "sim/program_state.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kTaskMenuProgram[] = "short nSpeed;\r\nshort nLeft;\r\nshort nRight;\r\n"
                                "task driver()\r\n{\r\n  while (1)\r\n    nSpeed = nSpeed + 1;\r\n}\r\n"
                                "task main()\r\n{\r\n  while (1)\r\n    nSpeed = 5;\r\n}\r\n";

// Tasks main (0) and driver (1) of slot 0 from 0x4000, the map at 0x3C00; both running.
void LoadTasksIntoRobot(sim::CSimulatedRcx& robot) {
    std::vector<uint16_t> entries(94, 0);
    uint16_t a = 0x4000, anStart[2] = {};
    for (int t = 0; t < 2; ++t)
        if (CCodeSegment* p = GetTaskSegment(t)) {
            entries[size_t(40 + t)] = anStart[t] = a;
            a = uint16_t(a + p->code.instructions.GetTotalSize());
        }
    entries[90] = entries[91] = a;
    entries[92] = uint16_t(a + 3);
    entries[93] = 0x7FFF;
    robot.SetMemory(0x3C00, sim::RcxMemoryMapTable(entries));
    robot.SetValue(24, 2, 0x3C00);
    robot.SetValue(24, 51, 0x2000);
    robot.SetMemory(0x2000, {0x00, 0xFF});
    robot.EditProgram([anStart](sim::CSimProgramState& program) {
        program.LoadProgram(2);
        program.nDebugMode = sim::SIM_MODE_NORMAL;
        program.tasks[0] = {sim::SIM_TASK_RUNNING, uint16_t(anStart[0] + 2), 0, 0xFF};
        program.tasks[1] = {sim::SIM_TASK_RUNNING, uint16_t(anStart[1] + 1), 0, 0xFF};
    });
}

// The grid of a debugger list pane, wherever it sits under the pane's window; the pane's own
// children are not looked at blindly (a pane may have none yet).
wxGrid* FindGrid(wxWindow* pWindow) {
    if (!pWindow)
        return nullptr;
    if (auto* pGrid = dynamic_cast<wxGrid*>(pWindow))
        return pGrid;
    for (wxWindow* pChild : pWindow->GetChildren())
        if (wxGrid* pGrid = FindGrid(pChild))
            return pGrid;
    return nullptr;
}

// The grid of debugger list pane nKind, once the frame has made it.
wxGrid* PaneGrid(CAppDriver& app, int nKind) {
    wxAuiManager* pManager = wxAuiManager::GetManager(app.Frame());
    for (int n = 0; n < 200 && pManager; ++n) {
        if (wxGrid* pGrid = FindGrid(pManager->GetPane(wxString(DebugListPaneName(nKind))).window))
            return pGrid;
        app.Pump();
        wxMilliSleep(5);
    }
    return nullptr;
}

std::vector<std::string> TaskMenuRows(const std::vector<CListMenuEntry>& entries) {
    std::vector<std::string> rows;
    for (const CListMenuEntry& entry : entries)
        rows.push_back(entry.nId == 0 ? "-" : entry.strText);
    return rows;
}

// Whether a window manager runs on the display: on a bare virtual screen no window is ever
// minimised, so there is nothing to wait for. GTK is looked up at run time, as the tests build
// without the toolkit's own headers.
bool DisplayCanMinimise() {
    using PfnScreen = void* (*)();
    using PfnName = const char* (*)(void*);
    auto pfnScreen = reinterpret_cast<PfnScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    auto pfnName = reinterpret_cast<PfnName>(dlsym(RTLD_DEFAULT, "gdk_x11_screen_get_window_manager_name"));
    void* pScreen = pfnScreen ? pfnScreen() : nullptr;
    const char* pszName = pScreen && pfnName ? pfnName(pScreen) : nullptr;
    return !pszName || std::string(pszName) != "unknown";
}

TEST(TaskMenu, AClickOnATaskRowPopsItsMenuAndSelectTaskMovesTheCallStack) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.UseSimulatedRcxForDebugging(robot.GetPortPath());
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("tasks.c", kTaskMenuProgram)));
    app.Pump();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Modal().Clear();
    ASSERT_TRUE(GetTaskSegment(1)) << "two tasks";
    ASSERT_TRUE(CloseCommWindow(false));
    auto* pWindow = new CProgramDebugWindow();
    LoadTasksIntoRobot(robot);
    ASSERT_TRUE(pWindow->CreateAndShow());
    for (int n = 0; n < 400 && pWindow->taskRows.strDebugState != "Normal"; ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    ASSERT_EQ("Normal", pWindow->taskRows.strDebugState);
    ASSERT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + 0));
    ASSERT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + 8));
    auto* pTasks = dynamic_cast<CTaskStatusWnd*>(GetDebugWindow(0));
    auto* pCalls = dynamic_cast<CCallStackWnd*>(GetDebugWindow(8));
    ASSERT_TRUE(pTasks && pCalls);
    for (int n = 0; n < 400 && pTasks->GetCellText(4, 1) != "driver"; ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    ASSERT_EQ("driver", pTasks->GetCellText(4, 1));
    EXPECT_EQ("Selected Task", pTasks->GetCellText(1, 0));
    EXPECT_EQ("Task States", pTasks->GetCellText(1, 1));
    EXPECT_EQ("0", pTasks->GetCellText(2, 0)) << "the robot's current task";
    EXPECT_EQ("Normal", pTasks->GetCellText(2, 1));

    // The menus a click gives: header rows none, a running task's the stop and go-to entries.
    std::vector<CListMenuEntry> entries;
    EXPECT_FALSE(pTasks->GetRowMenu(1, entries)) << "a header row opens no menu";
    ASSERT_TRUE(pTasks->GetRowMenu(4, entries));
    EXPECT_EQ((std::vector<std::string>{"Stop Task", "Select Task", "Go to definition of 'driver'",
                                        "Go to declaration of 'driver'", "-"}),
              TaskMenuRows(entries));

    // A right-click on driver's row pops the menu up; on screen a moment, then closed unchosen.
    wxAuiManager* pManager = wxAuiManager::GetManager(app.Frame());
    wxGrid* pGrid = PaneGrid(app, 0);
    ASSERT_TRUE(pGrid);
    app.Pump();
    const std::string strShot = CAppDriver::OutputFolder() + "/task_status_menu.png";
    bool bShown = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const wxRect rect = app.Frame()->GetScreenRect();
        wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
        {
            wxMemoryDC memory(bitmap);
            wxScreenDC screen;
            memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
        }
        bitmap.SaveFile(wxString::FromUTF8(strShot), wxBITMAP_TYPE_PNG);
        bShown = true;
        // GTK's own call closes the menu: wx has none.
        using Popdown = void (*)(void*);
        if (auto pfnPopdown = reinterpret_cast<Popdown>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown")))
            if (wxMenu* pMenu = GetOpenListRowMenu())
                pfnPopdown(pMenu->m_menu);
    });
    timer.StartOnce(800);
    const wxRect cell = pGrid->CellToRect(4, 1);
    wxGridEvent click(pGrid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, pGrid, 4, 1, cell.x + 5, cell.y + 5);
    pGrid->GetEventHandler()->ProcessEvent(click);
    timer.Stop();
    EXPECT_TRUE(bShown) << "the menu was on screen";
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    EXPECT_NE(1, g_debugger.nSelectedTask) << "closed without a choice: nothing selected";

    // "Select Task": driver becomes the selected task, the call stack's title names it and the
    // window asks the call stack to refresh.
    pTasks->RunRowMenuCommand(4, IDM_TASK_SELECT);
    EXPECT_EQ(1, g_debugger.nSelectedTask);
    EXPECT_EQ("Call Stack - 'driver'", pCalls->GetTitle());
    EXPECT_EQ("Call Stack - 'driver'",
              pManager->GetPane(wxString(DebugListPaneName(8))).caption.utf8_string());
    app.Pump();

    // "Stop Task" stops driver on the robot; its row then offers "Start Task".
    pTasks->RunRowMenuCommand(4, IDM_TASK_STOP);
    for (int n = 0; n < 200 && robot.GetProgram().tasks[1].nState != sim::SIM_TASK_STOPPED; ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    EXPECT_EQ(sim::SIM_TASK_STOPPED, robot.GetProgram().tasks[1].nState);
    ASSERT_TRUE(pTasks->GetRowMenu(4, entries));
    EXPECT_EQ("Start Task", TaskMenuRows(entries).front());
    app.Pump();
    const std::string strStopped = app.Screenshot("task_status_driver_stopped");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strStopped)) << strStopped;

    // A minimised IDE is not polled (where the display can minimise a window at all).
    EXPECT_FALSE(pWindow->IsWindowMinimised());
    app.Frame()->Iconize(true);
    for (int n = 0; n < 40 && DisplayCanMinimise() && !app.Frame()->IsIconized(); ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    if (app.Frame()->IsIconized()) {
        EXPECT_TRUE(pWindow->IsWindowMinimised());
        robot.ClearHistory();
        for (int n = 0; n < 40; ++n) {
            app.Pump();
            wxMilliSleep(5);
        }
        EXPECT_TRUE(robot.Messages().empty()) << robot.Messages().size() << " messages while minimised";
        app.Frame()->Iconize(false);
        app.Pump();
    }

    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

// The row the cell editor stands on, -1 while it is hidden.
int EditorRow(wxGrid& grid) {
    wxWindow* pEditor = grid.GetGridWindow()->FindWindow(2);
    if (!pEditor || !pEditor->IsShown())
        return -1;
    for (int r = 0; r < grid.GetNumberRows(); ++r) {
        const wxRect cell = grid.CellToRect(r, 2);
        int x = 0, y = 0;
        grid.CalcScrolledPosition(cell.x, cell.y, &x, &y);
        if (pEditor->GetPosition().y == y)
            return r;
    }
    return -1;
}

TEST(TaskMenu, TheCellEditorFollowsTheCtrlKeysAndPanesKeepTheirPlace) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.UseSimulatedRcxForDebugging(robot.GetPortPath());
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("tasks.c", kTaskMenuProgram)));
    app.Pump();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Modal().Clear();
    ASSERT_TRUE(CloseCommWindow(false));
    auto* pWindow = new CProgramDebugWindow();
    LoadTasksIntoRobot(robot);
    ASSERT_TRUE(pWindow->CreateAndShow());
    for (int n = 0; n < 400 && pWindow->taskRows.strDebugState != "Normal"; ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    auto* pGlobals = dynamic_cast<CGlobalVariablesWnd*>(GetDebugWindow(2));
    ASSERT_TRUE(pGlobals && pGlobals->GetView());
    ASSERT_EQ(3, pGlobals->GetRowCount());
    // Shown here: which panes the debugger reopens depends on the windows a test before left open.
    pGlobals->ShowPane(1);
    app.Pump();
    wxAuiManager* pManager = wxAuiManager::GetManager(app.Frame());
    wxGrid* pGrid = PaneGrid(app, 2);
    ASSERT_TRUE(pGrid);
    wxWindow* pPane = pManager->GetPane(wxString(DebugListPaneName(2))).window;
    app.Pump();

    // The editor on nLeft's value, then moved by the keys with Ctrl held.
    const wxRect cell = pGrid->CellToRect(1, 2);
    wxGridEvent click(pGrid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, pGrid, 1, 2, cell.x + 5, cell.y + 5);
    pGrid->GetEventHandler()->ProcessEvent(click);
    app.Pump();
    ASSERT_EQ(1, EditorRow(*pGrid));
    const struct {
        int nKey;
        int nRow;
    } kMoves[] = {{WXK_RIGHT, 2}, {WXK_LEFT, 1}, {WXK_HOME, 0}, {WXK_END, 2}, {WXK_UP, 1}, {WXK_DOWN, 2}};
    wxWindow* pEditor = pGrid->GetGridWindow()->FindWindow(2);
    for (const auto& move : kMoves) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = move.nKey;
        key.SetControlDown(true);
        key.SetEventObject(pEditor);
        pEditor->GetEventHandler()->ProcessEvent(key);
        app.Pump();
        EXPECT_EQ(move.nRow, EditorRow(*pGrid)) << "Ctrl+key " << move.nKey;
    }

    // Typing widens the editor past its cell to fit the text, never past the list.
    auto* pText = dynamic_cast<wxTextCtrl*>(pEditor);
    ASSERT_TRUE(pText);
    const int nCellWidth = pGrid->CellToRect(EditorRow(*pGrid), 2).width;
    pText->SetValue("12345");
    app.Pump();
    EXPECT_EQ(nCellWidth, pEditor->GetSize().GetWidth()) << "a short text keeps the cell's width";
    pText->SetValue(wxString('9', 60));
    app.Pump();
    EXPECT_GT(pEditor->GetSize().GetWidth(), nCellWidth);
    EXPECT_LE(pEditor->GetPosition().x + pEditor->GetSize().GetWidth(),
              pGrid->GetGridWindow()->GetClientSize().GetWidth());
    pText->SetValue("1");
    app.Pump();
    EXPECT_EQ(nCellWidth, pEditor->GetSize().GetWidth());

    // A pane that floated comes back where it floated; a docked one stays docked.
    wxAuiPaneInfo& globals = pManager->GetPane(pPane);
    globals.Float().FloatingPosition(300, 200).FloatingSize(260, 140);
    pManager->Update();
    pGlobals->Hide();
    app.Pump();
    pGlobals->ShowPane(0);
    app.Pump();
    EXPECT_TRUE(pManager->GetPane(pPane).IsFloating());
    EXPECT_EQ(wxPoint(300, 200), pManager->GetPane(pPane).floating_pos);
    ASSERT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + 4));
    auto* pTimers = dynamic_cast<CDebugListWnd*>(GetDebugWindow(4));
    ASSERT_TRUE(pTimers);
    pTimers->ShowPane(1);
    EXPECT_TRUE(pManager->GetPane(wxString(DebugListPaneName(4))).IsDocked());
    app.Pump();
    const std::string strShot = app.Screenshot("list_pane_floating_again");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

// main starts a counter task and counts on its own; both run until stopped.
const char kTwoCounters[] = "int nCount;\r\nint nOther;\r\n"
                            "task counter()\r\n{\r\n  while (1)\r\n    nCount = nCount + 1;\r\n}\r\n"
                            "task main()\r\n{\r\n  StartTask(counter);\r\n  while (1)\r\n"
                            "    nOther = nOther + 1;\r\n}\r\n";

// The task menu's "Stop Task" on a program downloaded with F5 and started from the debugger: the
// stopped task's counter stays where it was while the other task counts on, on both robots.
class TaskMenuStop : public ::testing::TestWithParam<int> {
  protected:
    // The robot answers on the real clock: a wait gives up only after its passes and a time.
    template <typename Fn> bool PumpUntil(Fn done, int nPasses = 2000, int nMinSeconds = 60) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; !done(); ++n) {
            if (n >= nPasses && std::chrono::steady_clock::now() - start >= std::chrono::seconds(nMinSeconds))
                break;
            app.Pump();
            wxMilliSleep(2);
        }
        return done();
    }
    // A global's word as the robot holds it.
    int Global(const char* pszName) {
        auto* pSymbol =
            dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, pszName));
        if (!pSymbol)
            return -1;
        return brick ? brick->runner.Vm().ReadInteger(43, pSymbol->GetWordAddress(), 1)
                     : pRcx->GetGlobalWord(pSymbol->GetWordAddress());
    }
    int RobotTaskState(int nTask) {
        return brick ? brick->program.tasks[size_t(nTask)].nState
                     : pRcx->GetProgram().tasks[size_t(nTask)].nState;
    }
    CAppDriver app;
    std::unique_ptr<sim::CSimulatedRcx> pRcx;
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
};

TEST_P(TaskMenuStop, StopTaskStopsTheTaskOnTheRobotAndItsCounterStays) {
    const bool bNxt = GetParam() == PLATFORM_NXT;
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
    // StartTask is the system's: the installed system include, as a user's installation has it.
    const std::filesystem::path installed =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Includes" / "VeltraIncludes.h";
    app.InstallFile("Includes/VeltraIncludes.h", app.ReadFile(installed.string()));
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 1);
    app.SetSetting("Debug", "AutostartContinuousPolling", 1);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("counters.c", kTwoCounters)));
    app.Pump();
    app.Modal().Clear();

    // F5 downloads and opens the debugger; Start runs both tasks.
    ASSERT_TRUE(app.Command(ID_COMPILE_AND_DOWNLOAD));
    auto debugger = [] { return dynamic_cast<CProgramDebugDlg*>(GetActiveCommWindowDlg()); };
    ASSERT_TRUE(PumpUntil([&] {
        return debugger() && g_debugger.bStatusShown &&
               debugger()->GetControlText(IDC_DEBUG_START) == "Start" &&
               debugger()->IsControlEnabled(IDC_DEBUG_START);
    })) << "the download and the debugger"
        << [&] {
               std::string strBoxes;
               for (const std::string& strText : app.Modal().Texts())
                   strBoxes += " | " + strText;
               return strBoxes;
           }();
    CProgramDebugDlg* pWindow = debugger();
    const int nKind = bNxt ? 1 : 0; // the task status window of the platform
    ASSERT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + nKind));
    auto* pTasks = dynamic_cast<CTaskStatusWnd*>(GetDebugWindow(nKind));
    ASSERT_TRUE(pTasks);
    pWindow->OnButton(IDC_DEBUG_START);
    constexpr int kCounterTask = 1, kCounterRow = 3 + kCounterTask;
    ASSERT_TRUE(PumpUntil([&] {
        return Global("nCount") > 10 && Global("nOther") > 10 &&
               pTasks->GetCellText(kCounterRow, 1) == "counter" &&
               pTasks->GetCellText(kCounterRow, 2) == "Running";
    })) << "both tasks count: "
        << Global("nCount") << " " << Global("nOther") << " '" << pTasks->GetCellText(kCounterRow, 2) << "'";

    // "Stop Task" on counter's row: it stops on the robot, its count stays, main counts on.
    std::vector<CListMenuEntry> entries;
    ASSERT_TRUE(pTasks->GetRowMenu(kCounterRow, entries));
    ASSERT_EQ("Stop Task", TaskMenuRows(entries).front());
    pTasks->RunRowMenuCommand(kCounterRow, IDM_TASK_STOP);
    ASSERT_TRUE(PumpUntil([&] { return RobotTaskState(kCounterTask) == sim::SIM_TASK_STOPPED; }, 200, 10))
        << "state " << RobotTaskState(kCounterTask);
    const int nStoppedAt = Global("nCount"), nOtherAt = Global("nOther");
    ASSERT_TRUE(PumpUntil([&] { return Global("nOther") > nOtherAt + 20; })) << "main runs on";
    EXPECT_EQ(nStoppedAt, Global("nCount")) << "the stopped task counts no more";
    EXPECT_EQ(sim::SIM_TASK_STOPPED, RobotTaskState(kCounterTask));
    EXPECT_EQ(sim::SIM_TASK_RUNNING, RobotTaskState(0));
    const int nPcColumn = bNxt ? 4 : 3;
    ASSERT_TRUE(PumpUntil([&] { return pTasks->GetCellText(kCounterRow, nPcColumn) == "Stopped"; }))
        << "'" << pTasks->GetCellText(kCounterRow, nPcColumn) << "'";
    ASSERT_TRUE(pTasks->GetRowMenu(kCounterRow, entries));
    EXPECT_EQ("Start Task", TaskMenuRows(entries).front());
    app.Pump();
    const std::string strShot = app.Screenshot(std::string("task_menu_stop_task_") + (bNxt ? "nxt" : "rcx"));
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

INSTANTIATE_TEST_SUITE_P(Robots, TaskMenuStop, ::testing::Values(int(PLATFORM_RCX), int(PLATFORM_NXT)));

} // namespace
