// What a student does: types a program into a new window, presses F5, saves it when asked, and
// the simulated RCX on its serial line ends up holding exactly the compiled tasks and
// subroutines; the transfer window closes when it is done and the debugger opens.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/program_node.h"
#include "compiler/ir/instruction_list.h"
#include "debugger/program_debug.h"
#include "robot_tools/comm_window.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

const char kDownloadTypedProgram[] = "int nCount;\n"
                                     "void bump()\n"
                                     "{\n"
                                     "  nCount = nCount + 1;\n"
                                     "}\n"
                                     "task main()\n"
                                     "{\n"
                                     "  motor[motorA] = 75;\n"
                                     "  wait1Msec(1000);\n"
                                     "  motor[motorA] = 0;\n"
                                     "  while (nCount < 10)\n"
                                     "    bump();\n"
                                     "}\n";

// The system include file the build installs beside the test program, installed beside the
// application as a user's installation has it.
bool InstallDownloadInclude(CAppDriver& app) {
    return app.InstallBuiltSystemInclude();
}

std::vector<uint8_t> CompiledCode(CCodeSegment* pSegment) {
    std::vector<uint8_t> bytes;
    if (!pSegment)
        return bytes;
    const CInstructionList& list = pSegment->code.instructions;
    for (int32_t i = 0, n = list.GetTotalSize(); i < n; ++i)
        bytes.push_back(list.GetByteAt(i));
    return bytes;
}

TEST(Download, ATypedProgramIsCompiledAndDownloadedToTheRobotWithF5) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.SetSetting("Settings", "PlatformType", 0);
    app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
    app.SetSetting("Communications", "FirstCommunication", 0);
    ASSERT_TRUE(InstallDownloadInclude(app));
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_TRUE(app.Command(ID_FILE_NEW));
    app.Pump();
    app.TypeProgram(kDownloadTypedProgram);
    app.Modal().Clear();
    platform::ModalAnswer save;
    save.nResult = IDOK;
    save.strPath = app.WriteFile("drive.c", "");
    app.Modal().Push(save); // the Save As chooser of the untitled program
    ASSERT_TRUE(app.Command(ID_COMPILE_AND_DOWNLOAD));
    // The transfer window closes when it is done and the debugger opens ("debuggerAfterDownload").
    auto debuggerOpen = [] { return dynamic_cast<CProgramDebugDlg*>(GetActiveCommWindowDlg()) != nullptr; };
    for (int n = 0; n < 2000 && !(debuggerOpen() && !robot.GetTaskCode(0, 0).empty()); ++n) {
        app.Pump(); // the worker posts its progress; the frame closes the window at the end
        wxMilliSleep(5);
    }
    for (const platform::ModalRequest& request : app.Modal().Requests())
        if (request.eKind == platform::EModalKind::MessageBox)
            ADD_FAILURE() << "unexpected box: " << request.strText;
    EXPECT_TRUE(debuggerOpen()) << "the debugger follows the download";
    ASSERT_TRUE(CloseCommWindow(true));
    app.Pump();
    // The program compiled again gives the code the robot holds.
    app.Modal().Clear();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Pump();
    ASSERT_NE(nullptr, TheCompilation().pProgramNode);
    RegisterCodeSegments(*TheCompilation().pProgramNode);
    const std::vector<uint8_t> main = CompiledCode(GetTaskSegment(0));
    ASSERT_FALSE(main.empty());
    EXPECT_EQ(main, robot.GetTaskCode(0, 0));
    EXPECT_EQ(CompiledCode(GetSubroutineSegment(0)), robot.GetSubroutineCode(0, 0));
    std::string strShot = app.Screenshot("downloaded_program");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    ASSERT_TRUE(app.Close());
}

// "Download Immediately after compile": F7 compiles, and the download follows by itself.
TEST(Download, CompileProgramAlsoDownloadsWhenTheCompilerPageSaysSo) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.SetSetting("Settings", "PlatformType", 0);
    app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
    app.SetSetting("Communications", "FirstCommunication", 0);
    app.SetSetting("Compiler", "downloadCode", 1);
    ASSERT_TRUE(InstallDownloadInclude(app));
    const std::string strPath = app.WriteFile("drive.c", kDownloadTypedProgram);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strPath)); // opening compiles, so it downloads too
    app.Pump();
    for (int n = 0; n < 2000 && robot.GetTaskCode(0, 0).empty(); ++n) {
        app.Pump();
        wxMilliSleep(5);
    }
    for (const platform::ModalRequest& request : app.Modal().Requests())
        if (request.eKind == platform::EModalKind::MessageBox)
            ADD_FAILURE() << "unexpected box: " << request.strText;
    EXPECT_FALSE(robot.GetTaskCode(0, 0).empty()) << "the robot holds the program";
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

} // namespace
