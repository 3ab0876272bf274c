// The stand-alone joystick windows in the IDE: the commands open them on their own NXT link to
// the simulated brick, the station they carry writes the virtual controller into the brick's
// mailbox, and closing the window ends the station, its controllers and its link.
#include "core/platform_model.h"
#include "core/settings.h"
#include "debugger/wx/joystick_control.h"
#include "link/comm_link.h"
#include "platform/joystick.h"
#include "robot_tools/comm_window.h"
#include "sim/nxt_brick.h"
#include "ui/support/app_driver.h"
#include "ui/virtual_pad.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <wx/app.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using PanelBytes = std::vector<uint8_t>;

// The controller picture the build installs beside the test program, installed beside the
// application as a user's installation has it.
bool InstallControllerPicture(CAppDriver& app) {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    std::ifstream file(exe.parent_path() / "WizardPics" / "Joystick" / "Slide0.gif", std::ios::binary);
    if (error || !file)
        return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    app.InstallFile("WizardPics/Joystick/Slide0.gif", bytes.str());
    return true;
}

class JoystickWindowsUi : public ::testing::Test {
  protected:
    void SetUp() override {
        brick = world.AddBrick("Station", "001653A1B2C3");
        brick->bInBluetoothReach = false;
        app.SetSetting("Settings", "PlatformType", 1);
        app.SetSetting("Communications", "CheckAnyUSBConnection", 1);
        app.SetSetting("Communications", "UseLastSelectedNxt", 2);
        app.SetSetting("Communications", "NxtLinkSelection", 0);
        app.SetSetting("Communications", "FirstCommunication", 0);
        ASSERT_TRUE(InstallControllerPicture(app));
        ASSERT_TRUE(app.Start());
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_JOYSTICK)) << SDL_GetError();
        SDL_VirtualJoystickDesc desc = PadNamed("Test Pad");
        nVirtualIndex = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(nVirtualIndex, 0) << SDL_GetError();
    }
    void TearDown() override {
        CloseCommWindow(true);
        app.Pump();
        platform::ReleaseAllJoysticks();
        if (nVirtualIndex >= 0)
            SDL_JoystickDetachVirtual(nVirtualIndex);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // Runs the command and the idle passes (a bound, not a time) until the window's station runs.
    CJoystickControlDlg* Open(int nCommand) {
        EXPECT_TRUE(app.Command(nCommand));
        auto* pWindow = dynamic_cast<CJoystickControlDlg*>(GetActiveCommWindowDlg());
        for (int n = 0; n < 50 && pWindow && !pWindow->IsStarted(); ++n)
            app.Pump();
        return pWindow;
    }
    // The station uses the virtual controller as joystick 1.
    SDL_Joystick* UseThePad() {
        for (int i = 0; i < platform::g_nJoystickDevices; ++i)
            if (platform::g_joystickDevices[i].strName == "Test Pad")
                theSettings.ControlJoystick[0] = i;
        return platform::g_joystickDevices[theSettings.ControlJoystick[0]].pDevice;
    }
    // The messages the brick's mailbox received during one tick of the station.
    std::vector<PanelBytes> Tick(CJoystickControlPanel& panel) {
        const size_t nBefore = brick->mailboxes[0].size();
        panel.OnTick();
        return std::vector<PanelBytes>(brick->mailboxes[0].begin() + long(nBefore),
                                       brick->mailboxes[0].end());
    }

    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
    CAppDriver app;
    int nVirtualIndex = -1;
};

TEST_F(JoystickWindowsUi, TheCommandsOpenTheWindowsOnTheirOwnLinkAndTheMailboxGetsTheController) {
    struct Row {
        int nCommand;
        bool bGame;
        int nKind;
        const char* pszTitle;
        bool bSameWindow;    // the window before stays: the command brings it forward
        int nMode;           // the mode the station is put in
        PanelBytes expected; // the message with the stick at full right and full up, button 1 pressed;
                             // a joystick not sent has its hat centred (0xFF)
    };
    const Row rows[] = {
        {32993,
         false,
         19,
         "NXT Joystick Control - Simple",
         false,
         MODE_ALL_STOPPED,
         {0, 0, 1, 127, 0x80, 0, 0, 0x01, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0}},
        {32994,
         true,
         20,
         "NXT Joystick Control - Game",
         false,
         MODE_TELEOP_RUNNING,
         {0, 1, 0, 127, 0x80, 0, 0, 0x01, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0}},
        {32994,
         true,
         20,
         "NXT Joystick Control - Game",
         true,
         MODE_AUTONOMOUS_RUNNING,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0}},
    };
    CJoystickControlDlg* pPrevious = nullptr;
    for (const Row& row : rows) {
        CJoystickControlDlg* pWindow = Open(row.nCommand);
        ASSERT_NE(nullptr, pWindow) << row.pszTitle;
        EXPECT_EQ(row.nKind, pWindow->GetWindowKind());
        ASSERT_TRUE(pWindow->IsStarted()) << "the station starts once the link is open";
        ASSERT_NE(nullptr, g_pCurrentLink);
        EXPECT_TRUE(g_pCurrentLink->IsOpen());
        ASSERT_NE(nullptr, pWindow->GetView());
        EXPECT_EQ(row.pszTitle, pWindow->GetView()->GetTitle());
        if (pPrevious) {
            EXPECT_EQ(row.bSameWindow, pPrevious == pWindow) << row.pszTitle;
        }
        pPrevious = pWindow;
        CJoystickControlPanel* pPanel = pWindow->GetPanel();
        ASSERT_NE(nullptr, pPanel);
        EXPECT_EQ(row.bGame, pPanel->bGameMode);
        EXPECT_TRUE(pPanel->IsTimerRunning());
        EXPECT_TRUE(pPanel->pHostDlg->IsEnabled());
        SDL_Joystick* pPad = UseThePad();
        ASSERT_NE(nullptr, pPad);
        SDL_JoystickSetVirtualAxis(pPad, 0, 32767);
        SDL_JoystickSetVirtualAxis(pPad, 1, -32768);
        SDL_JoystickSetVirtualButton(pPad, 0, 1);
        pPanel->nMode = row.nMode;
        const std::vector<PanelBytes> sent = Tick(*pPanel);
        ASSERT_EQ(1u, sent.size()) << row.pszTitle;
        EXPECT_EQ(row.expected, sent[0]) << row.pszTitle << ", mode " << row.nMode;
        EXPECT_EQ("127", pPanel->GetControlText(IDC_JOY_X1)) << "the display follows in every mode";
        EXPECT_TRUE(pPanel->IsControlShown(IDC_JOY_BUTTON1_FIRST)) << "button 1's indicator";
    }

    CJoystickControlDlg* pWindow = pPrevious;
    const std::string strShot = app.Screenshot("joystick_window_game", pWindow->GetView());
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    // "Dual Joysticks" widens the station to the second picture and the window with it.
    wxWindow* pHost = pWindow->GetPanel()->pHostDlg;
    const wxRect rcSecond = pHost->FindWindow(IDC_JOY_PICTURE2)->GetRect();
    EXPECT_EQ(rcSecond.GetLeft() - 1, pHost->GetSize().x) << "one joystick: the second is cut off";
    pWindow->GetPanel()->OnDualJoysticksClicked(true);
    app.Pump();
    EXPECT_EQ(rcSecond.GetRight() + 1, pHost->GetSize().x);
    EXPECT_GE(pWindow->GetView()->GetClientSize().x, pHost->GetRect().GetRight());

    // Closing ends the station: the window and its link go, the controllers are released.
    pWindow->GetView()->Close();
    app.Pump();
    EXPECT_EQ(nullptr, GetActiveCommWindowDlg());
    EXPECT_EQ(nullptr, g_pCurrentLink);
    for (int i = 0; i < platform::kMaxJoystickDevices; ++i)
        EXPECT_EQ(nullptr, platform::g_joystickDevices[i].pDevice) << "record " << i;
    const size_t nSent = brick->mailboxes[0].size();
    app.Pump();
    EXPECT_EQ(nSent, brick->mailboxes[0].size());
}

TEST_F(JoystickWindowsUi, AnAbortPausesTheStationAndTheScreenshotShowsTheController) {
    CJoystickControlDlg* pWindow = Open(32993);
    ASSERT_NE(nullptr, pWindow);
    ASSERT_TRUE(pWindow->IsStarted());
    CJoystickControlPanel* pPanel = pWindow->GetPanel();
    SDL_Joystick* pPad = UseThePad();
    ASSERT_NE(nullptr, pPad);
    SDL_JoystickSetVirtualAxis(pPad, 2, 20000);
    SDL_JoystickSetVirtualAxis(pPad, 3, -20000);
    SDL_JoystickSetVirtualHat(pPad, 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(pPad, 1, 1);
    SDL_JoystickSetVirtualButton(pPad, 4, 1);
    ASSERT_EQ(1u, Tick(*pPanel).size());
    pWindow->AbortOperation();
    EXPECT_TRUE(g_bCommLinkPaused);
    EXPECT_TRUE(Tick(*pPanel).empty()) << "a paused link writes nothing";
    EXPECT_EQ("Resume Comm Link", pPanel->GetControlText(IDC_JOY_PAUSE));
    pPanel->TogglePause();
    ASSERT_EQ(1u, Tick(*pPanel).size());
    // The controller picture fills its control; the stick and hat indicators sit over it.
    auto* pPicture =
        dynamic_cast<CWxControllerPictureWindow*>(pPanel->pHostDlg->FindWindow(IDC_JOY_PICTURE1));
    ASSERT_NE(nullptr, pPicture);
    ASSERT_TRUE(pPicture->GetScaledBitmap().IsOk()) << "the picture file is installed";
    EXPECT_EQ(pPicture->GetClientSize(), pPicture->GetScaledBitmap().GetSize());
    for (int nId : {int(IDC_JOY_HAT_PICTURE), int(IDC_JOY_RIGHT_STICK), IDC_JOY_BUTTON1_FIRST + 1})
        EXPECT_TRUE(pPicture->GetRect().Contains(pPanel->pHostDlg->FindWindow(nId)->GetRect())) << nId;
    const std::string strShot = app.Screenshot("joystick_window_simple", pWindow->GetView());
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
}

} // namespace
