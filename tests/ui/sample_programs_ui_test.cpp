// A new user's first programs in the IDE: each shipped sample opened and compiled (F7) on its
// controller gives "No compile errors" against the installed system include; on the simulated RCX,
// F5 downloads a sample and the getting-started program, Start runs them to their end on the
// robot's clock, and the debugger's Motors and Sensors windows show what the program drives.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/veltra_app.h"
#include "core/platform_model.h"
#include "debugger/debug_list_window.h"
#include "debugger/debug_window_manager.h"
#include "debugger/wx/program_debug_pane.h"
#include "robot_tools/comm_window.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The tests drive the whole application as a user would: settings and files are written first, the
// application is started, and then menu commands, a button event and window cells take the place
// of mouse and eyes. The compile test starts a fresh application for each controller folder. The
// robot tests share a fixture that takes a program from text to an enabled Start button and leaves
// the click to the test. Progress of the robot is awaited by pumping events until cells or state
// match. The two numbers below both open a debugger window, as offsets from ID_DEBUG_WINDOW_FIRST,
// and find it again for reading.
constexpr int kMotorsWindow = 17, kSensorsWindow = 18;

// Follows Linux's link to the running test binary, so the includes and samples are found beside it
// whatever the working directory is.
fs::path Installed() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// The condition is tested before each pump, so one that already holds costs no wait. 600 pumps
// with a 5 ms sleep give at least 3 seconds before giving up.
template <typename Fn> bool PumpUntilSample(CAppDriver& app, Fn done, int nMaxPumps = 600) {
    for (int n = 0; n < nMaxPumps && !done(); ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    // Asked once more, so that a change made by the last pump still counts. After a success this
    // is a second call, so the condition must bear being repeated.
    return done();
}

// The application with the installed system include, as a user's installation has it.
void PrepareInstallation(CAppDriver& app, int nPlatform) {
    // Both callers do this before Start(), so the include and the settings are in place when the
    // application comes up.
    app.InstallFile("Includes/VeltraIncludes.h",
                    app.ReadFile((Installed() / "Includes" / "VeltraIncludes.h").string()));
    app.SetSetting("Settings", "PlatformType", nPlatform);
    app.SetSetting("Communications", "FirstCommunication", 0);
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 1);
}

// A window that is not open or a row not yet filled gives a text that matches no expected value,
// so a polling caller simply keeps waiting. The column is passed on unchecked.
std::string CellOf(int nWindow, int nRow, int nColumn) {
    auto* pWindow = dynamic_cast<CDebugListWnd*>(GetDebugWindow(nWindow));
    return pWindow && nRow < pWindow->GetRowCount() ? pWindow->GetCellText(nRow, nColumn) : "(no cell)";
}

TEST(SamplePrograms, EachSampleCompilesWithoutErrorsOnItsController) {
    // The TETRIX samples sit in the NXT's folder, in a folder of their own.
    const struct {
        const char* pszFolder;
        int nPlatform;
        // Used in the screenshot's name in place of the folder, since the slash in "NXT/TETRIX"
        // would point into a subfolder.
        const char* pszShot;
    } kFolders[] = {{"RCX", PLATFORM_RCX, "RCX"},
                    {"NXT", PLATFORM_NXT, "NXT"},
                    {"NXT/TETRIX", PLATFORM_TETRIX, "TETRIX"}};
    for (const auto& folder : kFolders) {
        const char* pszFolder = folder.pszShot;
        CAppDriver app;
        PrepareInstallation(app, folder.nPlatform);
        ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
        int nSamples = 0;
        for (const auto& entry : fs::directory_iterator(Installed() / "Sample Programs" / folder.pszFolder)) {
            // The iterator does not descend, so the NXT row passes over the TETRIX folder here and
            // the third row covers it.
            if (!entry.is_regular_file())
                continue;
            SCOPED_TRACE(entry.path().string());
            const std::string strName = entry.path().filename().string();
            CShellDocument* pDocument =
                theApp->OpenDocumentFile(app.WriteFile(strName, app.ReadFile(entry.path().string())));
            ASSERT_NE(nullptr, pDocument);
            app.Pump();
            ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
            app.Pump();
            // An EXPECT, so one failing sample does not keep the rest from being compiled; the
            // trace above names the file.
            EXPECT_EQ("No compile errors", app.StatusPane(ID_INDICATOR_COMPILE));
            ++nSamples;
        }
        // Without a lower bound, an empty folder would pass with nothing compiled.
        EXPECT_GE(nSamples, 6);
        std::string strShot = app.Screenshot(std::string("sample_compiled_") + pszFolder);
        EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
        for (const platform::ModalRequest& request : app.Modal().Requests())
            if (request.eKind == platform::EModalKind::MessageBox)
                ADD_FAILURE() << "unexpected box: " << request.strText;
        ASSERT_TRUE(app.Close());
    }
}

// F5 on the open program: compiled, downloaded, and the debugger ready to start it.
CProgramDebugWindow* CompileDownloadAndOpenTheDebugger(CAppDriver& app, const sim::CSimulatedRcx& robot) {
    if (!app.Command(ID_COMPILE_AND_DOWNLOAD))
        return nullptr;
    CProgramDebugWindow* pWindow = nullptr;
    PumpUntilSample(app, [&] {
        pWindow = dynamic_cast<CProgramDebugWindow*>(GetActiveCommWindowDlg());
        // A debugger window alone is not enough: the robot must also hold code for the first task,
        // or Start could be clicked before the download has arrived.
        return pWindow && !robot.GetTaskCode(0, 0).empty() &&
               pWindow->GetControlText(IDC_DEBUG_START) == "Start" &&
               pWindow->IsControlEnabled(IDC_DEBUG_START);
    });
    return pWindow && pWindow->IsControlEnabled(IDC_DEBUG_START) ? pWindow : nullptr;
}

// The event goes straight to the button's handler and is processed before the call returns. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void Click(CProgramDebugWindow& window, int nId) {
    wxWindow* pButton = window.GetPane() ? window.GetPane()->FindWindow(nId) : nullptr;
    ASSERT_NE(nullptr, pButton) << nId;
    wxCommandEvent event(wxEVT_BUTTON, nId);
    event.SetEventObject(pButton);
    pButton->GetEventHandler()->ProcessEvent(event);
}

class SampleOnTheRobot : public ::testing::Test {
  protected:
    // The program opened from the file as installed (or written), compiled with F7, then F5.
    CProgramDebugWindow* OpenCompileAndDownload(const std::string& strName, const std::string& strText) {
        PrepareInstallation(app, PLATFORM_RCX);
        app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
        app.SetSetting("Debug", "AutostartContinuousPolling", 1);
        // Narrow columns, so that the values show in the docked panes of the screenshots.
        app.SetSetting("ListColumnWidths", "Motors", "55,55,60,0,0,0,0,0,0,0,0,0,0,0,0");
        // The first four columns get a width because the tests read the sensor's value from column
        // 3.
        app.SetSetting("ListColumnWidths", "Sensors", "35,35,70,45,0,0,0,0,0,0,0,0,0,0,0");
        if (robot.GetPortPath().empty() || !app.Start() || !app.Command(33044))
            return nullptr;
        if (!theApp->OpenDocumentFile(app.WriteFile(strName, strText)))
            return nullptr;
        app.Pump();
        if (!app.Command(ID_COMPILE_PROGRAM))
            return nullptr;
        app.Pump();
        EXPECT_EQ("No compile errors", app.StatusPane(ID_INDICATOR_COMPILE));
        // Forgets requests from startup and the first compile, so the check below judges only what
        // F5 raised.
        app.Modal().Clear();
        CProgramDebugWindow* pWindow = CompileDownloadAndOpenTheDebugger(app, robot);
        for (const platform::ModalRequest& request : app.Modal().Requests())
            if (request.eKind == platform::EModalKind::MessageBox)
                ADD_FAILURE() << "unexpected box: " << request.strText;
        if (pWindow) {
            EXPECT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + kMotorsWindow));
            EXPECT_TRUE(app.Command(ID_DEBUG_WINDOW_FIRST + kSensorsWindow));
        }
        return pWindow;
    }
    void TearDown() override {
        // The communication window is closed and its events are pumped while the application still
        // runs; only then is the application closed.
        CloseCommWindow(true);
        app.Pump();
        EXPECT_TRUE(app.Close());
    }

    // Declared before the application, so it is destroyed after it and the port outlasts its user.
    sim::CSimulatedRcx robot;
    CAppDriver app;
};

TEST_F(SampleOnTheRobot, TouchStopDrivesUntilTheTouchSensorIsPressedAndRunsToItsEnd) {
    const fs::path sample = Installed() / "Sample Programs" / "RCX" / "Touch Stop.c";
    CProgramDebugWindow* pWindow = OpenCompileAndDownload("Touch Stop.c", app.ReadFile(sample.string()));
    ASSERT_NE(nullptr, pWindow) << "no display, or F5 did not reach the debugger";
    Click(*pWindow, IDC_DEBUG_START);
    ASSERT_TRUE(PumpUntilSample(app, [&] { return CellOf(kMotorsWindow, 0, 2) == "100"; }))
        << "motorA: " << CellOf(kMotorsWindow, 0, 2) << ", " << pWindow->taskRows.strDebugState;
    EXPECT_EQ("motorA", CellOf(kMotorsWindow, 0, 0));
    EXPECT_EQ("0", CellOf(kSensorsWindow, 0, 3));
    EXPECT_EQ("Normal", pWindow->taskRows.strDebugState) << "it waits for the touch";
    std::string strShot = app.Screenshot("sample_touch_stop_driving");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    robot.EditRobot([](CSimRobot& r) { r.anSensorValue[0] = 1; }); // the touch sensor pressed
    // Both conditions share one wait, because the run state and the motor cell may be refreshed at
    // different moments.
    ASSERT_TRUE(PumpUntilSample(app,
                                [&] {
                                    return pWindow->taskRows.strDebugState == "All Stopped" &&
                                           CellOf(kMotorsWindow, 0, 2) == "0";
                                }))
        << pWindow->taskRows.strDebugState << ", motorA " << CellOf(kMotorsWindow, 0, 2);
    EXPECT_EQ("1", CellOf(kSensorsWindow, 0, 3));
    const CSimRobot state = robot.GetRobot();
    // An ASSERT, since reading the first sound from an empty list would be out of range.
    ASSERT_EQ(1u, state.sounds.size()) << "the tone at the end";
    EXPECT_EQ(880, state.sounds[0].nFrequency);
    strShot = app.Screenshot("sample_touch_stop_ended");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
}

// The motor power a running program set is what the Motors window reads from the robot.
TEST_F(SampleOnTheRobot, AMotorAtFiftyShowsFiftyInTheMotorsWindowWhileTheProgramRuns) {
    // The endless loop keeps the program running, so the power is still set when the window is
    // read.
    CProgramDebugWindow* pWindow = OpenCompileAndDownload(
        "fifty.c", "task main()\n{\n  motor[motorA] = 50;\n  while (true)\n    wait1Msec(1000);\n}\n");
    ASSERT_NE(nullptr, pWindow) << "no display, or F5 did not reach the debugger";
    Click(*pWindow, IDC_DEBUG_START);
    ASSERT_TRUE(PumpUntilSample(app, [&] { return CellOf(kMotorsWindow, 0, 2) == "50"; }))
        << pWindow->taskRows.strDebugState << ", motorA " << CellOf(kMotorsWindow, 0, 2);
    // The next motor stays at 0, which shows that the 50 belongs to motorA's row alone.
    EXPECT_EQ("0", CellOf(kMotorsWindow, 1, 2));
    EXPECT_EQ("Normal", pWindow->taskRows.strDebugState);
    std::string strShot = app.Screenshot("motor_fifty_in_the_motors_window");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
}

} // namespace
