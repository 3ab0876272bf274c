// The NXT file manager and the link test window on screen under the virtual X server: each
// opens from its command, connects to the simulated robot from idle passes, shows what its model
// holds, and closes with its link.
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/comm_link.h"
#include "platform/modal.h"
#include "robot_tools/wx/link_tool_views.h"
#include "sim/nxt_brick.h"
#include "sim/rcx_sim.h"
#include "ui/wx_screenshot.h"
#include "ui/wx_test_session.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

namespace {

// Opens each tool window by its command's own function and checks what it shows against a
// simulated robot. The fixture installs the window factories; a test then sets platform and link
// settings, creates its robot, issues the command and casts the active window to the wx class it
// expects. IdleUntil stands in for the running application, turning idle passes, posted messages
// and pending wx events until the window's model reaches a state. The robots are locals of the
// test bodies, so each test closes its window before its robot goes. The wx session is a static
// made at first use, and its bOk decides whether SetUp goes on.
bool StartToolViewsWx() {
    static WxSession s_session;
    return s_session.bOk;
}

class LinkToolViewsUiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartToolViewsWx()) << "no display: run under xvfb-run";
        ResetSettingsForTests();
        theSettings.bTraceTowerMessages = 0;
        theSettings.FirstCommunication = 0;
        ResetLinkLayerForTests();
        ResetLinkTestForTests();
        InstallLinkToolViews();
    }
    void TearDown() override {
        // The window closes first, while the factories, the link layer and the settings it was
        // opened with are still in place.
        CloseCommWindow(true);
        Settle();
        SetLinkTestWindowFactory(nullptr);
        SetNxtFileManagerFactory(nullptr);
        ResetLinkLayerForTests();
        ResetSettingsForTests();
    }
    // The NXT reached over USB only, as the simulated brick offers itself.
    static void UseSimulatedBrick() {
        theSettings.PlatformType = PLATFORM_NXT;
        theSettings.CheckAnyUSBConnection = 1;
        theSettings.UseLastSelectedNxt = 2;
        theSettings.NxtLinkSelection = 0;
    }
    // Idle passes (a bound, not a time) until the condition holds.
    template <class F> bool IdleUntil(F fnDone) {
        // The condition is tested before each pass, so one that already holds costs no pass.
        for (int n = 0; n < 400 && !fnDone(); ++n) {
            RunCommWindowIdle(2);
            // Looked up again on every pass and allowed to be null: a pass may close the window,
            // and a pointer kept from an earlier pass would then dangle.
            if (CCommWindowDlg* p = GetActiveCommWindowDlg())
                p->DispatchPostedMessages();
            wxTheApp->ProcessPendingEvents();
        }
        // Asked once more so that the last pass counts as well. The condition is therefore called
        // again after it has held, and must be a plain test without side effects.
        return fnDone();
    }
    platform::CScriptedModalHook hook;
};

TEST_F(LinkToolViewsUiTest, TheFileManagerListsTheBricksFiles) {
    UseSimulatedBrick();
    sim::CSimNxtWorld world;
    auto brick = world.AddBrick("Veltra", "001653001122");
    // Out of Bluetooth reach, the brick can be found over USB alone.
    brick->bInBluetoothReach = false;
    std::vector<uint8_t> sound = {0x01, 0x00, 0x03, 0xE9, 0, 0, 0, 0};
    // Eight header bytes and 1001 more make a file of 1009 bytes; 0x03, 0xE9 in the header is the
    // same 1001.
    sound.resize(8 + 1001, 0x80);
    brick->AddFile("song.rso", sound);
    brick->AddFile("log.rdt", std::vector<uint8_t>(25, 0));
    brick->AddFile("prog.rxe", {1, 2, 3});
    OnNxtFileManagement();
    auto* pWindow = dynamic_cast<CWxNxtFileManagerWindow*>(GetActiveCommWindowDlg());
    ASSERT_TRUE(pWindow) << (hook.Texts().empty() ? "" : hook.Texts().front());
    // The listing comes from idle passes after the window is open, so the rows are read only once
    // the manager has listed.
    ASSERT_TRUE(IdleUntil([&] { return pWindow->manager.bListedOnce; }));
    wxListCtrl* pList = pWindow->GetList();
    ASSERT_TRUE(pList);
    ASSERT_EQ(3, pList->GetItemCount());
    // The rows are in name order, not in the order the files were added: log.rdt, prog.rxe,
    // song.rso. Row 2 is therefore the sound file in the checks below.
    EXPECT_EQ("log.rdt", pList->GetItemText(0, 0));
    EXPECT_EQ("Sound Files", pList->GetItemText(2, 1));
    // Sizes count in thousands: 1009 bytes are 1.009K, shown as 1.01K. Divided by 1024 they would
    // be 0.99K.
    EXPECT_EQ("1.01K", pList->GetItemText(2, 2));
    EXPECT_EQ("Robot File Management Utility", pWindow->GetView()->GetTitle());
    // The two dump buttons are there but hidden.
    for (const auto& [nId, pszLabel] : {std::pair<int, const char*>{IDC_FILE_DUMP_INFO, "Debug Dump Info"},
                                        {IDC_FILE_DUMP_VTOC, "Debug Dump VTOC"}}) {
        wxWindow* pButton = pWindow->GetView()->FindWindow(nId);
        ASSERT_TRUE(pButton) << pszLabel;
        EXPECT_EQ(pszLabel, pButton->GetLabel());
        EXPECT_FALSE(pButton->IsShown()) << pszLabel;
    }
    // Selecting the sound file is what makes the run button read "Play"; the pending events are
    // processed before the label is read.
    pList->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxTheApp->ProcessPendingEvents();
    Settle();
    EXPECT_EQ("Play", pWindow->GetView()->FindWindow(IDC_FILE_RUN)->GetLabel());
    EXPECT_TRUE(pWindow->GetView()->IsEnabled());
    // IsThisEnabled reads the button's own flag, while IsEnabled is also false when a parent is
    // disabled. Checking both, with the view above, tells which of them is at fault.
    EXPECT_TRUE(pWindow->GetView()->FindWindow(IDC_FILE_STOP)->IsThisEnabled()) << "Stop";
    EXPECT_TRUE(pWindow->GetView()->FindWindow(IDC_FILE_STOP)->IsEnabled()) << "Stop";
    EXPECT_FALSE(Screenshot(pWindow->GetView(), "nxt_file_manager.png").empty());

    // The command again only brings it forward.
    OnNxtFileManagement();
    EXPECT_EQ(pWindow, GetActiveCommWindowDlg());
    pWindow->GetView()->Close();
    Settle();
    EXPECT_EQ(nullptr, GetActiveCommWindow());
    EXPECT_EQ(nullptr, g_pCurrentLink);
}

TEST_F(LinkToolViewsUiTest, ThePingWindowDrawsItsChartAndStatistics) {
    theSettings.PlatformType = PLATFORM_RCX;
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    theSettings.RCXCommPort = robot.GetPortPath();
    theSettings.sBlipPing = 0;
    OnStartLinkTest();
    auto* pWindow = dynamic_cast<CWxRcxIrTestWindow*>(GetActiveCommWindowDlg());
    ASSERT_TRUE(pWindow);
    // Waits for a count of pings rather than a time, so the chart has something to draw however
    // fast the machine is.
    ASSERT_TRUE(IdleUntil([&] { return pWindow->nTotalPings >= 40; })) << pWindow->nTotalPings;
    EXPECT_TRUE(pWindow->chart.HasBitmap());
    // The bitmap has to be as wide as the panel's client area, not as its outer size with borders.
    EXPECT_EQ(pWindow->GetChartPanel()->GetClientSize().x, pWindow->chart.BitmapWidth());
    Settle();
    const std::string strStatus = pWindow->GetStatusLinesText(30);
    // The text stops after the slash because the total depends on how many passes ran; only the
    // zero failures are fixed.
    EXPECT_NE(std::string::npos, strStatus.find("Failed/Total Pings: 0/")) << strStatus;
    EXPECT_EQ("Test RCX Infra-Red Messaging Performance", pWindow->GetView()->GetTitle());
    EXPECT_FALSE(Screenshot(pWindow->GetView(), "ping_window.png").empty());
    pWindow->GetView()->Close();
    Settle();
    EXPECT_EQ(nullptr, GetActiveCommWindow());
}

// The brick's ping window has the time-out and message-size edits and none of the RCX link's
// settings; a message size typed and entered is the next mailbox ping's length.
TEST_F(LinkToolViewsUiTest, TheBricksPingWindowTakesItsMessageSize) {
    UseSimulatedBrick();
    theSettings.sBlipPing = 4;
    // Set before the window opens, since the edit takes its first text, "10", from here.
    theSettings.NxtMsgSize = 10;
    sim::CSimNxtWorld world;
    auto brick = world.AddBrick("Veltra", "001653001122");
    brick->bInBluetoothReach = false;
    brick->bStandardFirmware = true;
    OnStartLinkTest();
    auto* pWindow = dynamic_cast<CWxRobotPingTestWindow*>(GetActiveCommWindowDlg());
    ASSERT_TRUE(pWindow) << (hook.Texts().empty() ? "" : hook.Texts().front());
    ASSERT_TRUE(IdleUntil([&] { return pWindow->nTotalPings >= 2; })) << pWindow->nTotalPings;
    EXPECT_EQ("Test Messaging Performance", pWindow->GetView()->GetTitle());
    for (int nId : {IDC_BAUD_2400, IDC_COMPLEMENT_OFF, IDC_CARRIER_KHZ, IDC_FIRST_CHAR_TIMEOUT,
                    IDC_PREAMBLE_SIZE, IDC_BLIP_VOLUME})
        EXPECT_EQ(nullptr, pWindow->GetView()->FindWindow(nId)) << nId;
    auto* pSize = dynamic_cast<wxTextCtrl*>(pWindow->FindOwnControl(IDC_MESSAGE_LENGTH));
    ASSERT_TRUE(pSize);
    EXPECT_EQ("10", pSize->GetValue());
    ASSERT_TRUE(pWindow->FindOwnControl(IDC_INTER_CHAR_TIMEOUT));
    // ChangeValue sends no text event, so the new size can only reach the window through the Enter
    // event built below.
    pSize->ChangeValue("4");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, IDC_MESSAGE_LENGTH);
    enter.SetEventObject(pSize);
    // The event is handled before this call returns, so the window's length and the setting can be
    // checked straight after it.
    pSize->ProcessWindowEvent(enter);
    EXPECT_EQ(4, pWindow->nMessageLength);
    EXPECT_EQ(4, theSettings.NxtMsgSize);
    // The pings sent so far have the old length. Waiting for the mailbox to grow past this count
    // makes the last entry one that arrived after the edit.
    const size_t nBefore = brick->mailboxes[9].size();
    ASSERT_TRUE(IdleUntil([&] { return brick->mailboxes[9].size() > nBefore; }));
    // The length of 4 includes the closing zero: three bytes of 0xAA and then 0.
    EXPECT_EQ((std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0}), brick->mailboxes[9].back());
    Settle();
    EXPECT_FALSE(Screenshot(pWindow->GetView(), "nxt_ping_window.png").empty());
    pWindow->GetView()->Close();
    Settle();
    EXPECT_EQ(nullptr, GetActiveCommWindow());
    EXPECT_EQ(10, theSettings.NxtMsgSize) << "closing without Save Parms reloads the stored value";
}

} // namespace
