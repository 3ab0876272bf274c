// A new user's first hour on a fresh installation: the IDE starts and takes keys at once, a program
// is typed, saved with Ctrl+S and compiled with F7; the simulated RCX's pseudo-terminal is typed
// into the port settings by its path; F5 downloads and opens the debugger, whose lists are read at
// 1024x700; the platform goes to NXT and back; closing with a modified file asks first. Keys go
// through the X server, so the frame's own accelerators take them, as they take a user's.
#include "app/command_ids.h"
#include "app/dialogs/pref_page_platform.h"
#include "app/dialogs/wx/preferences_sheet_view.h"
#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "debugger/debug_list_pane.h"
#include "debugger/debug_list_window.h"
#include "debugger/debug_window_manager.h"
#include "debugger/program_debug.h"
#include "robot_tools/comm_window.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const char kFirstHourTypedProgram[] = "int nCount;\n"
                                      "task main()\n"
                                      "{\n"
                                      "  motor[motorA] = 75;\n"
                                      "  wait1Msec(1000);\n"
                                      "  motor[motorA] = 0;\n"
                                      "  while (nCount < 10)\n"
                                      "    nCount = nCount + 1;\n"
                                      "}\n";

// The program folder as an installation has it: every data file the build laid beside the program.
void InstallDataFiles(CAppDriver& app) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    for (const char* pszName : {"Includes", "Veltra Documentation", "WizardPics", "Sample Programs",
                                "Veltra.hhp", "Veltra.hhc", "Veltra.hhk", "Veltra EULA.htm"})
        fs::copy(bin / pszName, fs::path(app.ProgramFolder()) / pszName,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Runs the application until the condition holds (at most about 10 s).
bool PumpUntilDone(CAppDriver& app, const std::function<bool()>& fnDone) {
    for (int n = 0; n < 2000; ++n) {
        if (fnDone())
            return true;
        app.Pump();
        wxMilliSleep(5);
    }
    return fnDone();
}

// A key as a user presses it: the pointer over the frame (the virtual screen has no window
// manager, so the keyboard follows the pointer), then the key through the X server; the
// application runs until what the key does has happened.
bool PressRealKey(CAppDriver& app, int nKey, int nModifiers, const std::function<bool()>& fnDone) {
    wxUIActionSimulator sim;
    const wxRect frame = app.Frame()->GetScreenRect();
    sim.MouseMove(frame.GetLeft() + frame.GetWidth() / 2, frame.GetTop() + frame.GetHeight() / 2);
    app.Pump();
    sim.Char(nKey, nModifiers);
    return PumpUntilDone(app, fnDone);
}

int g_nGtkCriticals = 0;
void CountCritical(const gchar*, GLogLevelFlags, const gchar* pszMessage, gpointer) {
    ++g_nGtkCriticals;
    ADD_FAILURE() << "Gtk-CRITICAL: " << pszMessage;
}

// Every column of a debugger list shows its widest text whole, inside the list's width.
void ExpectColumnsReadable(IDebugWindow* pWindow, const char* pszWhat) {
    auto* pList = dynamic_cast<CDebugListWnd*>(pWindow);
    ASSERT_NE(nullptr, pList) << pszWhat;
    auto* pPane = dynamic_cast<wxWindow*>(pList->GetView());
    ASSERT_NE(nullptr, pPane) << pszWhat;
    wxGrid* pGrid = nullptr;
    for (wxWindow* pChild : pPane->GetChildren())
        if ((pGrid = dynamic_cast<wxGrid*>(pChild)))
            break;
    ASSERT_NE(nullptr, pGrid) << pszWhat;
    const int nVisible = pGrid->GetGridWindow()->GetClientSize().GetWidth();
    int nRight = 0;
    wxClientDC dc(pGrid);
    for (int c = 0; c < pGrid->GetNumberCols(); ++c) {
        dc.SetFont(pGrid->GetLabelFont());
        int nWidest = dc.GetTextExtent(pGrid->GetColLabelValue(c)).GetWidth();
        dc.SetFont(pGrid->GetDefaultCellFont());
        for (int r = 0; r < pGrid->GetNumberRows(); ++r)
            nWidest = std::max(nWidest, dc.GetTextExtent(pGrid->GetCellValue(r, c)).GetWidth());
        EXPECT_GE(pGrid->GetColSize(c), nWidest) << pszWhat << " column " << c;
        nRight += pGrid->GetColSize(c);
    }
    EXPECT_LE(nRight, nVisible) << pszWhat << ": the columns run past the list";
}

TEST(FirstHour, ANewUserTypesSavesCompilesDownloadsDebugsAndClosesAsked) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    InstallDataFiles(app);
    app.SetSetting("Settings", "PlatformType", 0);
    g_log_set_handler("Gtk", G_LOG_LEVEL_CRITICAL, &CountCritical, nullptr);

    // Start: the frame takes input as soon as it shows.
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_TRUE(app.Frame()->IsShown());
    EXPECT_TRUE(app.Frame()->IsEnabled());
    app.Screenshot("first_hour_1_start");

    // Ctrl+O with no source open asks for a file (cancelled here).
    app.Modal().Clear();
    ASSERT_TRUE(PressRealKey(app, 'O', wxMOD_CONTROL, [&] { return !app.Modal().Requests().empty(); }))
        << "Ctrl+O with no source open";
    EXPECT_EQ(platform::EModalKind::FileOpen, app.Modal().Requests()[0].eKind);

    // Type a program into a new file; Ctrl+S asks where to keep it.
    const size_t nTabs = app.TabTitles().size(); // the start page and what the first start shows
    ASSERT_TRUE(PressRealKey(app, 'N', wxMOD_CONTROL, [&] { return app.TabTitles().size() == nTabs + 1; }))
        << "Ctrl+N makes a new file";
    app.TypeProgram(kFirstHourTypedProgram);
    app.Modal().Clear();
    platform::ModalAnswer save;
    save.nResult = IDOK;
    save.strPath = app.WriteFile("first.c", "");
    app.Modal().Push(save);
    const bool bSaved =
        PressRealKey(app, 'S', wxMOD_CONTROL, [&] { return app.ActiveTabTitle() == "first.c"; });
    EXPECT_TRUE(bSaved) << "Ctrl+S";
    EXPECT_NE(std::string::npos, app.ReadFile(save.strPath).find("task main()")) << "Ctrl+S saved it";
    EXPECT_EQ("first.c", app.ActiveTabTitle());

    // F7 compiles it with the system include of the fresh program folder.
    app.Modal().Clear();
    EXPECT_TRUE(
        PressRealKey(app, WXK_F7, wxMOD_NONE, [&] { return !app.StatusPane(ID_INDICATOR_COMPILE).empty(); }));
    EXPECT_NE(std::string::npos, app.StatusPane(ID_INDICATOR_COMPILE).find("No compile errors"))
        << app.StatusPane(ID_INDICATOR_COMPILE);
    for (const platform::ModalRequest& request : app.Modal().Requests())
        ADD_FAILURE() << "unexpected request: " << request.strText << request.strCaption;
    app.Screenshot("first_hour_2_compiled");

    // The port settings: the robot's pseudo-terminal typed by its path.
    app.Modal().SetDialogHandler([&](const platform::ModalRequest&) {
        auto* pSheet =
            dynamic_cast<CWxPreferencesSheetWindow*>(CAppDriver::FindOpenDialog("VELTRA Preferences"));
        if (!pSheet)
            return IDCANCEL;
        pSheet->Show();
        auto* pPort = dynamic_cast<wxComboBox*>(pSheet->FindWindow(IDC_PREF_RCX_PORT));
        if (!pPort)
            return IDCANCEL;
        pPort->SetValue(wxString::FromUTF8(robot.GetPortPath()));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, IDC_PREF_RCX_PORT);
        enter.SetEventObject(pPort);
        pPort->GetEventHandler()->ProcessEvent(enter);
        app.Pump();
        app.Screenshot("first_hour_3_port_typed", pSheet);
        pSheet->Hide();
        return pSheet->PressOk() ? IDOK : IDCANCEL;
    });
    ASSERT_TRUE(app.Command(33315));
    app.Modal().SetDialogHandler(nullptr);
    EXPECT_EQ(robot.GetPortPath(), theSettings.RCXCommPort);

    // F5: the first-time notice, the download, then the debugger.
    app.Modal().Clear();
    auto debuggerOpen = [] { return dynamic_cast<CProgramDebugDlg*>(GetActiveCommWindowDlg()) != nullptr; };
    EXPECT_TRUE(PressRealKey(app, WXK_F5, wxMOD_NONE,
                             [&] { return debuggerOpen() && !robot.GetTaskCode(0, 0).empty(); }));
    for (const platform::ModalRequest& request : app.Modal().Requests())
        if (request.strText.find("special firmware") == std::string::npos)
            ADD_FAILURE() << "unexpected box: " << request.strText;

    // The debugger at 1024x700 with two list panes open: every column readable.
    app.Frame()->SetSize(1024, 700);
    app.Pump();
    ShowDebugWindow(2, 2); // Global Variables
    ShowDebugWindow(4, 2); // Timers
    EXPECT_TRUE(PumpUntilDone(app, [&] {
        auto* pGlobals = dynamic_cast<CDebugListWnd*>(GetDebugWindow(2));
        return pGlobals && pGlobals->GetRowCount() > 0 && !pGlobals->GetCellText(0, 2).empty();
    }));
    app.Pump();
    ExpectColumnsReadable(GetDebugWindow(2), "Global Variables");
    ExpectColumnsReadable(GetDebugWindow(4), "Timers");
    app.Screenshot("first_hour_4_debugger_1024x700");
    CloseCommWindow(true);
    app.Pump();

    // NXT and back to RCX from the Platform Type menu, at the basic level.
    ASSERT_EQ(0, theSettings.UseAdvancedMenus);
    ASSERT_TRUE(app.Command(33012));
    EXPECT_EQ(PLATFORM_NXT, GetPlatformType());
    ASSERT_TRUE(app.Command(33011));
    EXPECT_EQ(PLATFORM_RCX, GetPlatformType());

    // Closing with a modified file asks; Cancel keeps the IDE, No closes it without writing.
    const std::string strSaved = app.ReadFile(save.strPath);
    app.TypeText("// tried out\n");
    app.Modal().Clear();
    app.Modal().PushResult(IDCANCEL);
    EXPECT_FALSE(app.Close());
    ASSERT_EQ(1u, app.Modal().Texts().size());
    EXPECT_EQ("Save changes to first.c?", app.Modal().Texts()[0]);
    app.Screenshot("first_hour_5_close_cancelled");
    app.Modal().Clear();
    app.Modal().PushResult(IDNO);
    EXPECT_TRUE(app.Close());
    EXPECT_EQ(strSaved, app.ReadFile(save.strPath)) << "No leaves the file as it was";
    EXPECT_EQ(0, g_nGtkCriticals);
}

} // namespace
