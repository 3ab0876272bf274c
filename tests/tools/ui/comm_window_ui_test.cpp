// The robot window's dialog and the wait popup under the virtual X server: the dialog connects
// to the simulated RCX from idle passes and shows its status lines and link description; the
// wait popup shows and paints before a blocking call and keeps the robot window's idle step out.
#include "core/info_output.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/comm_link.h"
#include "platform/modal.h"
#include "sim/rcx_sim.h"
#include "tools/comm_window_dlg.h"
#include "tools/wait_popup.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

// The override skips the base class's command line handling and opens no window; the tests create
// their own.
class CTestApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

// One wx application for the whole program: GTK cannot be started twice in one process.
bool StartWx() {
    // The lambda runs on the first call only and its result is kept, so a failed start is not
    // tried again. The application object is set before wxEntryStart so that wx uses it, and the
    // arguments are static because wx takes argc by reference and they must outlast this call.
    static bool s_bOk = [] {
        static int argc = 1;
        static char arg0[] = "veltra_tools_ui_tests";
        static char* argv[] = {arg0, nullptr};
        wxApp::SetInstance(new CTestApp);
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    return s_bOk;
}

// Replies from the X server arrive on their own time, so one pass over the events could miss them.
// Twenty rounds with a pause of 10 ms give them at least 200 ms.
void Settle() {
    for (int i = 0; i < 20; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
}

// The window's pixels as the X server holds them, written as PNG into the test's output folder.
std::string Screenshot(wxWindow* pWnd, const std::string& strName) {
    // Refresh only marks the window as needing paint, Update paints it now, and Settle gives the X
    // server time to show it before the pixels are read.
    pWnd->Refresh();
    pWnd->Update();
    Settle();
    std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    std::string strPath = (folder / strName).string();
    using GetWindow = void* (*)(void*);
    using FromWindow = void* (*)(void*, int, int, int, int);
    using Save = int (*)(void*, const char*, const char*, void**, ...);
    using Unref = void (*)(void*);
    // The functions are looked up by name among the libraries already loaded, so no GTK headers
    // are needed. The pointer types above must match the C signatures exactly, as the compiler
    // cannot check them.
    auto pfnGetWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto pfnFromWindow = reinterpret_cast<FromWindow>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    auto pfnSave = reinterpret_cast<Save>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_save"));
    auto pfnUnref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    if (!pfnGetWindow || !pfnFromWindow || !pfnSave || !pfnUnref)
        return "";
    // A widget that is not realized has no GDK window, which leads to the empty answer below.
    void* pGdkWindow = pfnGetWindow(pWnd->GetHandle());
    wxSize size = pWnd->GetSize();
    void* pPixbuf = pGdkWindow ? pfnFromWindow(pGdkWindow, 0, 0, size.GetWidth(), size.GetHeight()) : nullptr;
    if (!pPixbuf)
        return "";
    // The first null declines error details and the second ends the variable option list; without
    // it the call would read past its arguments.
    pfnSave(pPixbuf, strPath.c_str(), "png", nullptr, nullptr);
    // The caller owns the pixbuf's reference, so it is dropped here.
    pfnUnref(pPixbuf);
    return strPath;
}

// The least a robot window needs for the dialog: fixed identifiers and an idle step that only
// drives OpenStep. The connection therefore advances through idle steps, and the test has to
// supply them.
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
    // A failed assertion here keeps the test body from running, so no test touches wx without a
    // display. The chosen settings come after the reset, which would otherwise undo them.
    void SetUp() override {
        ASSERT_TRUE(StartWx()) << "no display: run under xvfb-run";
        ResetSettingsForTests();
        theSettings.PlatformType = PLATFORM_RCX;
        theSettings.bTraceTowerMessages = 0;
        theSettings.FirstCommunication = 0;
        ResetLinkLayerForTests();
        ResetByteProtocolForTests();
    }
    // The window is closed and its pending events are handled before the link layer is reset, so
    // that no late event meets a link already taken away.
    void TearDown() override {
        CloseCommWindow(true);
        Settle();
        ResetLinkLayerForTests();
        ResetSettingsForTests();
    }
    // Lives from before SetUp until after TearDown. The first test prints its first recorded text
    // when the connection fails.
    platform::CScriptedModalHook hook;
};

TEST_F(CommWindowUiTest, TheDialogConnectsAndShowsItsStatusLinesAndLinkDescription) {
    // The robot is local to the body and is gone before TearDown, so the body closes the window
    // itself while the simulated port still exists.
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    theSettings.RCXCommPort = robot.GetPortPath();
    theSettings.FastMessaging = 1;
    auto* pWindow = new CWxProgramWindow;
    ASSERT_TRUE(pWindow->CreateAndShow());
    CCommWindowView* pView = pWindow->GetView();
    ASSERT_TRUE(pView && pView->IsShown());
    // No event loop runs here, so each round makes one idle pass and delivers the queued events.
    // The limit of 200 turns a link that never connects into a failed assertion instead of a hang.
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
    // The line was set as "   Ready", so these two checks together show that the leading blanks
    // are dropped and a line break is added.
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
    Settle();
    EXPECT_EQ(nullptr, GetActiveCommWindow());
    EXPECT_EQ(nullptr, g_pCurrentLink);
}

TEST_F(CommWindowUiTest, TheWaitPopupShowsBeforeTheBlockingCallAndKeepsTheIdleStepOut) {
    {
        // The events are not pumped before the first check, so the popup must already be shown by
        // its constructor. The block destroys it before the next popup is made.
        CWaitPopupDlg popup("Bluetooth Searching...", "Searching for NXT bricks");
        EXPECT_TRUE(popup.IsShown());
        EXPECT_EQ("Bluetooth Searching...", popup.GetTitle());
        EXPECT_EQ("Searching for NXT bricks", popup.GetText());
        EXPECT_FALSE(Screenshot(&popup, "wait_popup.png").empty());
    }
    // Atomic so that the flag can be read here whichever thread runs the callback.
    std::atomic<bool> bInside{false};
    bool bResult = RunWithWaitPopup("Bluetooth Pairing", "Pairing with the NXT brick", [&] {
        bInside = IsInBlockingCall();
        return true;
    });
    EXPECT_TRUE(bResult);
    EXPECT_TRUE(bInside) << "the robot window's idle step stays out during the call";
    EXPECT_FALSE(IsInBlockingCall());
    // The earlier call answered true; this one shows that a false from the callback is passed on
    // as well.
    EXPECT_FALSE(RunWithWaitPopup("x", "y", [] { return false; }));
}

} // namespace
