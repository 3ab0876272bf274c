// The transfer dialog under the virtual X server: a firmware download to the simulated RCX runs on
// its worker while idle passes and the dialog's posted messages show the bar, the percent, the
// transfer status and the message statistics.
#include "core/info_output.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "link/comm_link.h"
#include "platform/modal.h"
#include "robot_tools/transfer_windows.h"
#include "robot_tools/wx/comm_window_view.h"
#include "sim/rcx_sim.h"
#include "ui/wx_screenshot.h"
#include "ui/wx_test_session.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <cstdio>

namespace {

// The session is a function-local static: the first call starts wx, later calls return the same
// result, and it lives until the process ends.
bool StartTransferWx() {
    static WxSession s_session;
    return s_session.bOk;
}

// Stands in for the main frame and turns the transfer's final message into a flag on which the
// test loop can wait; other messages are dropped.
class CDoneShell : public IShellServices {
  public:
    void PostMainFrameMessage(uint32_t nMessage) override {
        if (nMessage == WM_TRANSFER_DONE)
            bDone = true;
    }
    // Atomic, so that the flag may be set on the transfer's worker thread while the test loop
    // reads it.
    std::atomic<bool> bDone{false};
};

using CWxFirmwareWindow = TWxCommWindow<CRcxFirmwareDownloadDlg>;

TEST(TransferWindowUiTest, TheDialogShowsTheFirmwareDownloadAsItGoes) {
    ASSERT_TRUE(StartTransferWx()) << "no display: run under xvfb-run";
    ResetSettingsForTests();
    theSettings.PlatformType = PLATFORM_RCX;
    theSettings.bTraceTowerMessages = 0;
    theSettings.FirstCommunication = 0;
    ResetLinkLayerForTests();
    platform::CScriptedModalHook hook;
    CDoneShell shell;
    SetShellServices(&shell);
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    // The robot starts without firmware, so HasFirmware() at the end shows that the download put
    // it there.
    robot.SetFirmware(false);
    theSettings.RCXCommPort = robot.GetPortPath();

    CImageBuffer firmware;
    firmware.Init(0x10000, 0);
    // Fills the 4096 bytes from 0x8000 to 0x8FFF with the low byte of a * 3: 0x8000 gives 0x00,
    // 0x8001 gives 0x03. Neighbouring bytes differ, unlike in a constant fill.
    for (int a = 0x8000; a < 0x9000; ++a)
        firmware.SetByte(a, uint8_t(a * 3));
    firmware.nStartAddress = 0x8000;
    std::string strPath = std::string(P_tmpdir) + "/veltra-ui-firmware.lgo";
    // The end address is the last byte filled above, not one past it.
    ASSERT_TRUE(WriteSRecordFile(strPath, firmware, 0x8000, 0x8FFF));

    auto* pWindow = new CWxFirmwareWindow;
    // The path has to be set before CreateAndShow, since nothing later in the test tells the
    // dialog which file to send.
    pWindow->strFilePath = strPath;
    ASSERT_TRUE(pWindow->CreateAndShow());
    CWxCommViewWindow* pView = pWindow->GetView();
    ASSERT_TRUE(pView && pView->IsShown());
    // The worker needs real time, so each pass sleeps 1 ms; 200000 passes bound the wait at a
    // little over three minutes. Idle work and pending events run here because the dialog's posted
    // messages are handled on this thread.
    for (int n = 0; n < 200000 && !shell.bDone; ++n) {
        RunCommWindowIdle(2 + n);
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(1);
    }
    // When the wait runs out, the first message box text, if there is one, is the best hint at the
    // cause.
    ASSERT_TRUE(shell.bDone) << (hook.Texts().empty() ? "" : hook.Texts().front());
    // Lets the last posted updates reach the controls before their values are read.
    Settle();
    // The streamed front() is evaluated only when the check fails, and then the list has at least
    // one entry.
    EXPECT_TRUE(hook.Texts().empty()) << hook.Texts().front();
    auto* pGauge = dynamic_cast<wxGauge*>(pView->FindWindow(IDC_TRANSFER_PROGRESS));
    ASSERT_TRUE(pGauge);
    EXPECT_EQ(pGauge->GetRange(), pGauge->GetValue()) << "the bar is full";
    EXPECT_EQ("100%", pView->FindWindow(IDC_TRANSFER_PERCENT)->GetLabel().ToStdString());
    EXPECT_EQ("Initializing after firmware download completed",
              pView->FindWindow(IDC_TRANSFER_STATUS)->GetLabel().ToStdString());
    pWindow->ShowStatisticsText();
    Settle();
    auto* pStatistics = dynamic_cast<wxTextCtrl*>(pView->FindWindow(IDC_TRANSFER_MESSAGE_STATUS));
    ASSERT_TRUE(pStatistics);
    // Position 0 means that the text begins with "Messages:", not merely that it contains it.
    EXPECT_EQ(0, pStatistics->GetValue().Find("Messages:")) << pStatistics->GetValue();
    EXPECT_FALSE(Screenshot(pView, "transfer_window.png").empty());
    EXPECT_TRUE(robot.HasFirmware());

    // The window goes first, while the shell, the link layer and the robot it may use are still in
    // place.
    CloseActiveCommWindow();
    Settle();
    EXPECT_EQ(nullptr, GetActiveCommWindow());
    std::remove(strPath.c_str());
    // The shell is a local of this test, so the global pointer to it is dropped before it goes out
    // of scope.
    SetShellServices(nullptr);
    ResetLinkLayerForTests();
    ResetSettingsForTests();
}

} // namespace
