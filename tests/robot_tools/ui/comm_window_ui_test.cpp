// The robot window's dialog and the wait popup under the virtual X server: the dialog connects
// to the simulated RCX from idle passes and shows its status lines and link description; the
// wait popup shows and paints before a blocking call and keeps the robot window's idle step out.
#include "core/info_output.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/comm_link.h"
#include "link/nxt_link.h"
#include "platform/modal.h"
#include "robot_tools/wx/comm_window_view.h"
#include "robot_tools/wx/wait_popup.h"
#include "sim/rcx_sim.h"
#include "ui/wx_screenshot.h"
#include "ui/wx_test_session.h"
#include "wx_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

// Drives a robot window's dialog and the wait popup on a display. CProgramWindow supplies only
// what a window must answer, and TWxCommWindow gives it a wx view; its idle step does nothing but
// carry the opening forward, so a test has to turn the idle passes itself until nLinkState is
// LINK_CONNECTED. The popup tests hand over a callable, once directly and once through the wait
// side installed for the NXT link, and read IsInBlockingCall from inside it. Settings, link layer
// and active window are shared by the whole process, so the fixture resets them before and after
// each test.
class CProgramWindow : public CCommWindowDlg {
  public:
    int GetDialogTemplateId() override { return 160; }
    std::string GetWindowName() override { return "DownloadDisplay"; }
    int GetWindowKind() override { return 8; }
    void AbortOperation() override { bCancelled = true; }
    bool IdleStep(int) override { return !OpenStep(false); }
};
using CWxProgramWindow = TWxCommWindow<CProgramWindow>;

class CommWindowUiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp at once: the test body is then skipped, but TearDown
        // still runs.
        ASSERT_TRUE(StartWx()) << "no display: run under xvfb-run";
        ResetSettingsForTests();
        theSettings.PlatformType = PLATFORM_RCX;
        theSettings.bTraceTowerMessages = 0;
        theSettings.FirstCommunication = 0;
        ResetLinkLayerForTests();
    }
    void TearDown() override {
        // Closes a window that a failed assertion left open. The body's local robot is gone by
        // then, but the link layer and settings are still those the window was opened with, so
        // this comes before the resets.
        CloseCommWindow(true);
        Settle();
        ResetLinkLayerForTests();
        ResetSettingsForTests();
    }
    platform::CScriptedModalHook hook;
};

TEST_F(CommWindowUiTest, TheDialogConnectsAndShowsItsStatusLinesAndLinkDescription) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    // The port has to be in the settings before CreateAndShow, as the idle passes open the link
    // from there.
    theSettings.RCXCommPort = robot.GetPortPath();
    theSettings.FastMessaging = 1;
    auto* pWindow = new CWxProgramWindow;
    ASSERT_TRUE(pWindow->CreateAndShow());
    CWxCommViewWindow* pView = pWindow->GetView();
    ASSERT_TRUE(pView && pView->IsShown());
    // The bound turns a link that never connects into a failed assertion, which prints the first
    // box shown, instead of a hang.
    for (int n = 0; n < 200 && pWindow->nLinkState != LINK_CONNECTED; ++n) {
        RunCommWindowIdle(2);
        wxTheApp->ProcessPendingEvents();
    }
    ASSERT_EQ(LINK_CONNECTED, pWindow->nLinkState) << (hook.Texts().empty() ? "" : hook.Texts().front());
    SetStatusText(pWindow, "Connected to the RCX");
    SetStatusText(pWindow, "   Ready");
    Settle();
    auto* pStatus = dynamic_cast<wxTextCtrl*>(pView->FindWindow(IDC_STATUS_LINES));
    ASSERT_TRUE(pStatus);
    // The line went in as three spaces and "Ready"; it has to appear without the spaces and with a
    // line end of its own.
    EXPECT_NE(wxNOT_FOUND, pStatus->GetValue().Find("Ready\n")) << pStatus->GetValue();
    EXPECT_EQ(wxNOT_FOUND, pStatus->GetValue().Find("   Ready"));
    auto* pDescription = pView->FindWindow(IDC_LINK_DESCRIPTION);
    ASSERT_TRUE(pDescription);
    EXPECT_EQ("2.4K, Off", pDescription->GetLabel().ToStdString())
        << "FastMessaging turned complementing off";
    EXPECT_FALSE(pView->FindWindow(IDC_ABSORB_RETURN)->IsShown());
    EXPECT_FALSE(Screenshot(pView, "robot_window_connected.png").empty());

    // The close box closes like the one-window gate; the placement is kept.
    pView->Close();
    // wx deletes a destroyed top-level window only while events are processed, so the globals are
    // read after this. pView and pWindow are not used again.
    Settle();
    EXPECT_EQ(nullptr, GetActiveCommWindow());
    EXPECT_EQ(nullptr, g_pCurrentLink);
}

TEST_F(CommWindowUiTest, TheWaitPopupShowsBeforeTheBlockingCallAndKeepsTheIdleStepOut) {
    {
        CWaitPopupDlg popup("Bluetooth Searching...", "Searching for NXT bricks");
        EXPECT_TRUE(popup.IsShown());
        EXPECT_EQ("Bluetooth Searching...", popup.GetTitle());
        EXPECT_EQ("Searching for NXT bricks", popup.GetText());
        EXPECT_FALSE(Screenshot(&popup, "wait_popup.png").empty());
    }
    // Atomic because the callable may run on another thread than the one that reads the flag.
    std::atomic<bool> bInside{false};
    bool bResult = RunWithWaitPopup("Bluetooth Pairing", "Pairing with the NXT brick", [&] {
        bInside = IsInBlockingCall();
        return true;
    });
    EXPECT_TRUE(bResult);
    EXPECT_TRUE(bInside) << "the robot window's idle step stays out during the call";
    EXPECT_FALSE(IsInBlockingCall());
    // A false answer has to come back too; the true one above would also pass if the result were a
    // constant.
    EXPECT_FALSE(RunWithWaitPopup("x", "y", [] { return false; }));
}

// The NXT link's slow calls, through the wait side the application installs: the popup shows and
// the call runs off the user-interface thread.
TEST_F(CommWindowUiTest, TheNxtLinkWaitSideRunsTheCallOffTheUserInterfaceThread) {
    InstallNxtLinkWaitPopups(true);
    // The setter returns the side it replaces, so swapping in null and putting the old one back is
    // how the test reads what is installed.
    INxtLinkWaitUi* pInstalled = SetNxtLinkWaitUi(nullptr);
    SetNxtLinkWaitUi(pInstalled);
    ASSERT_NE(nullptr, pInstalled);
    const std::thread::id idUi = std::this_thread::get_id();
    std::atomic<bool> bOffUi{false}, bInside{false};
    EXPECT_TRUE(pInstalled->RunWithWaitPopup("Bluetooth Searching", "Searching", [&] {
        bOffUi = std::this_thread::get_id() != idUi;
        bInside = IsInBlockingCall();
        return true;
    }));
    EXPECT_TRUE(bOffUi);
    EXPECT_TRUE(bInside);
    pInstalled->BeginWaitCursor();
    EXPECT_TRUE(wxIsBusy());
    pInstalled->EndWaitCursor();
    EXPECT_FALSE(wxIsBusy());
    // TearDown does not take the wait side out, so the test does it itself.
    InstallNxtLinkWaitPopups(false);
}

} // namespace
