// The transfer window's bar and percent while F5 sends a program of many blocks to the simulated
// RCX on its pseudo-terminal: they pass through values between the ends as the blocks go, and show
// 100 % when the window closes. Events are run one at a time, so every step the window shows is seen.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "debugger/program_debug.h"
#include "robot_tools/comm_window.h"
#include "robot_tools/transfer_window.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A program long enough to go in many blocks.
std::string LongProgressProgram() {
    std::string strText = "int nCount;\ntask main()\n{\n";
    for (int i = 0; i < 120; ++i)
        strText += "  nCount = nCount + " + std::to_string(i + 1) +
                   ";\n  motor[motorA] = " + std::to_string(i % 100) + ";\n";
    return strText + "}\n";
}

bool InstallProgressInclude(CAppDriver& app) {
    return app.InstallBuiltSystemInclude();
}

// What the transfer dialog shows: its percent text and its bar in whole percent of its range.
struct Shown {
    std::string strPercent;
    int nBar = -1;
    int nMessages = -1;                             // the message statistics' total
    double fAverageReply = -1, fShortestReply = -1; // in ms, -1 while not shown
    bool operator==(const Shown& other) const = default;
};

// The figure that stands before a line's name in the statistics ("   001.3 Avg Reply ..."); -1
// when the line is not there.
double FigureBefore(const std::string& strText, const std::string& strName) {
    const size_t nAt = strText.find(" " + strName);
    const size_t nStart = nAt == std::string::npos ? nAt : strText.rfind(' ', nAt - 1);
    return nStart == std::string::npos ? -1 : std::atof(strText.substr(nStart + 1, nAt - nStart - 1).c_str());
}

wxDialog* FindTransferDialog() {
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (pWindow->IsShown() && dynamic_cast<wxGauge*>(pWindow->FindWindow(IDC_TRANSFER_PROGRESS)))
            return dynamic_cast<wxDialog*>(pWindow);
    return nullptr;
}

Shown ReadShown(wxWindow* pDialog) {
    auto* pGauge = dynamic_cast<wxGauge*>(pDialog->FindWindow(IDC_TRANSFER_PROGRESS));
    Shown shown;
    shown.strPercent = pDialog->FindWindow(IDC_TRANSFER_PERCENT)->GetLabel().utf8_string();
    shown.nBar = pGauge->GetRange() > 0 ? pGauge->GetValue() * 100 / pGauge->GetRange() : -1;
    if (auto* pMessages = dynamic_cast<wxTextCtrl*>(pDialog->FindWindow(IDC_TRANSFER_MESSAGE_STATUS))) {
        const std::string strMessages = pMessages->GetValue().utf8_string();
        const size_t nAt = strMessages.find(" Total");
        if (nAt != std::string::npos && nAt >= 5)
            shown.nMessages = std::atoi(strMessages.substr(nAt - 5, 5).c_str());
        shown.fAverageReply = FigureBefore(strMessages, "Avg Reply Response");
        shown.fShortestReply = FigureBefore(strMessages, "Min Reply Response");
    }
    return shown;
}

std::string Describe(const std::vector<Shown>& steps) {
    std::string strText;
    char szReplies[64];
    for (const Shown& shown : steps) {
        std::snprintf(szReplies, sizeof szReplies, "/%.1f-%.1f ms ", shown.fShortestReply,
                      shown.fAverageReply);
        strText += shown.strPercent + "/" + std::to_string(shown.nBar) + "/" +
                   std::to_string(shown.nMessages) + szReplies;
    }
    return strText;
}

// F5, then events one at a time until the debugger follows the download: every change the
// transfer dialog shows, the last one as it closes. A screenshot once the bar is past a fifth.
std::vector<Shown> DownloadWatchingTheBar(CAppDriver& app, const std::string& strShot = std::string()) {
    // Shared with the dialog's handler, which may run after this returns.
    auto pSteps = std::make_shared<std::vector<Shown>>();
    std::vector<Shown>& steps = *pSteps;
    wxDialog* pWatched = nullptr;
    bool bShot = strShot.empty();
    auto record = [](std::vector<Shown>& into, const Shown& shown) {
        if (into.empty() || !(into.back() == shown))
            into.push_back(shown);
    };
    auto onHide = [pSteps, record](wxShowEvent& event) {
        if (auto* pDialog = dynamic_cast<wxWindow*>(event.GetEventObject()); pDialog && !event.IsShown())
            record(*pSteps, ReadShown(pDialog)); // what it shows as it goes
        event.Skip();
    };
    auto debuggerOpen = [] { return dynamic_cast<CProgramDebugDlg*>(GetActiveCommWindowDlg()) != nullptr; };
    // Routed without the driver's pump: on a loaded machine that pump could carry the whole
    // download before this loop looks, and nothing would be seen.
    EXPECT_TRUE(theApp->RouteCommand(ID_COMPILE_AND_DOWNLOAD));
    for (int n = 0; n < 20000 && !debuggerOpen(); ++n) {
        wxEventLoopBase::GetActive()->DispatchTimeout(5);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxDialog* pDialog = FindTransferDialog();
        if (!pDialog)
            continue;
        if (pDialog != pWatched) {
            pWatched = pDialog;
            pWatched->Bind(wxEVT_SHOW, onHide);
        }
        record(steps, ReadShown(pDialog));
        if (!bShot && steps.back().nBar > 20 && steps.back().nBar < 50) {
            bShot = true;
            app.Screenshot(strShot, pDialog);
        }
    }
    EXPECT_TRUE(debuggerOpen()) << "the debugger follows the download";
    EXPECT_TRUE(bShot) << Describe(steps);
    CloseCommWindow(true);
    app.Pump();
    return steps;
}

TEST(DownloadProgress, TheBarAndPercentMoveWithTheBlocksAndEndAtOneHundred) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.SetSetting("Settings", "PlatformType", 0);
    app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
    app.SetSetting("Communications", "FirstCommunication", 0);
    app.SetSetting("Compiler", "IncrementalDownload", 0); // the second download sends it all again
    ASSERT_TRUE(InstallProgressInclude(app));
    const std::string strPath = app.WriteFile("long.c", LongProgressProgram());
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strPath));
    app.Pump();
    app.Modal().Clear();

    // As fast as the pseudo-terminal carries it: what the window shows never goes back and ends at
    // one hundred. How many steps a loaded machine gets to paint at this pace is not fixed.
    const std::vector<Shown> steps = DownloadWatchingTheBar(app);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i - 1].nBar, steps[i].nBar) << "the bar goes back: " << Describe(steps);
    if (!steps.empty()) {
        EXPECT_EQ("100%", steps.back().strPercent) << Describe(steps);
        EXPECT_EQ(100, steps.back().nBar) << Describe(steps);
    }
    EXPECT_FALSE(robot.GetTaskCode(0, 0).empty());

    // A block every 20 ms, a pace any window keeps up with, loaded machine or not, unless it waits
    // for the link the worker holds (that window showed 0 % until the end): the bar moves through
    // the blocks.
    robot.SetMessageHook([](const std::vector<uint8_t>& message) {
        if (message.size() > 8) // a data block
            wxMilliSleep(20);
    });
    const std::vector<Shown> brisk = DownloadWatchingTheBar(app);
    int nBetween = 0;
    for (size_t i = 0; i < brisk.size(); ++i) {
        nBetween += brisk[i].nBar > 0 && brisk[i].nBar < 100;
        if (i > 0) {
            EXPECT_LE(brisk[i - 1].nBar, brisk[i].nBar) << "the bar goes back: " << Describe(brisk);
        }
    }
    EXPECT_GE(nBetween, 3) << Describe(brisk);

    ASSERT_FALSE(brisk.empty());
    EXPECT_EQ("100%", brisk.back().strPercent) << Describe(brisk);
    EXPECT_EQ(100, brisk.back().nBar) << Describe(brisk);

    // At the pace of infra-red, for a look at the window half-way.
    robot.SetMessageHook([](const std::vector<uint8_t>& message) {
        if (message.size() > 8)
            wxMilliSleep(120);
    });
    const std::vector<Shown> slow = DownloadWatchingTheBar(app, "download_progress_midway");
    ASSERT_FALSE(slow.empty());
    // The message statistics count the blocks as they go, though the worker holds the link for
    // nearly all of each block: the total moves with the bar, not once in a while.
    std::set<int> bars, totals;
    for (const Shown& shown : slow)
        if (shown.nBar > 0 && shown.nBar < 100) {
            bars.insert(shown.nBar);
            totals.insert(shown.nMessages);
        }
    EXPECT_GE(2 * totals.size(), bars.size()) << Describe(slow);
    EXPECT_EQ("100%", slow.back().strPercent) << Describe(slow);
    EXPECT_EQ(100, slow.back().nBar) << Describe(slow);
    for (const platform::ModalRequest& request : app.Modal().Requests())
        ADD_FAILURE() << "unexpected box: " << request.strText;
    robot.SetMessageHook(nullptr);
    ASSERT_TRUE(app.Close());
}

// The message statistics of every frame the window shows, at the pace of the line and at that of
// infra-red: the shortest reply time is never above the average, which is of the same replies
// (replies within a byte's time were summed into the average and skipped by the minimum).
TEST(DownloadProgress, TheShortestReplyTimeShownIsNeverAboveTheAverage) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    app.SetSetting("Settings", "PlatformType", 0);
    app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
    app.SetSetting("Communications", "FirstCommunication", 0);
    app.SetSetting("Compiler", "IncrementalDownload", 0);
    ASSERT_TRUE(InstallProgressInclude(app));
    const std::string strPath = app.WriteFile("long.c", LongProgressProgram());
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strPath));
    app.Pump();
    app.Modal().Clear();
    for (int nBlockMsec : {0, 120}) {
        robot.SetMessageHook([nBlockMsec](const std::vector<uint8_t>& message) {
            if (message.size() > 8 && nBlockMsec > 0)
                wxMilliSleep(nBlockMsec);
        });
        const std::vector<Shown> steps =
            DownloadWatchingTheBar(app, nBlockMsec ? "download_reply_times" : std::string());
        int nTimed = 0, nAboveTheAverage = 0;
        for (const Shown& shown : steps)
            if (shown.fAverageReply >= 0 && shown.nMessages > 0) {
                ++nTimed;
                nAboveTheAverage += shown.fShortestReply > shown.fAverageReply;
            }
        EXPECT_GT(nTimed, 0) << Describe(steps);
        EXPECT_EQ(0, nAboveTheAverage) << nBlockMsec << " ms a block: " << Describe(steps);
    }
    for (const platform::ModalRequest& request : app.Modal().Requests())
        ADD_FAILURE() << "unexpected box: " << request.strText;
    robot.SetMessageHook(nullptr);
    ASSERT_TRUE(app.Close());
}

} // namespace
