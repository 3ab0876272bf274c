// The controller station with a virtual game controller against the simulated NXT over its USB
// transport: the 18-byte mailbox message of each tick, the competition modes, the paused link,
// the tele-operation program and the window's screenshot.
#include "core/platform_model.h"
#include "core/settings.h"
#include "debugger/debug_window_manager.h"
#include "debugger/wx/joystick_panel.h"
#include "platform/joystick.h"
#include "platform/modal.h"
#include "platform/nxt/nxt_transport.h"
#include "sim/nxt_brick.h"
#include "ui/virtual_pad.h"
#include "ui/wx_screenshot.h"
#include "ui/wx_test_session.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>

namespace {

using StationBytes = std::vector<uint8_t>;

// Drives the controller station through a virtual SDL controller and reads what it sends from the
// mailbox of a simulated NXT brick. SetUp connects the transport to the brick and attaches the
// pad, and OpenStation then builds the panel and points joystick 1 at that pad. A test sets the
// pad with Move, runs one step with Tick, and compares the message returned with the panel's
// control texts. The pause flag, the settings and the joystick list are globals, so SetUp and
// TearDown must put them back between tests. The last test goes through the debugger's window
// kinds instead of OpenStation.
class JoystickStationTest : public ::testing::Test {
  protected:
    // A failed ASSERT leaves SetUp at once, but TearDown still runs, so members must hold values
    // TearDown can recognise as unset.
    void SetUp() override {
        ASSERT_TRUE(session.bOk) << "no display: run under xvfb-run";
        ResetSettingsForTests();
        SerializeAllSettings(theSettings, PROFILE_RESET);
        theSettings.PlatformType = PLATFORM_NXT;
        brick = world.AddBrick("Station", "001653A1B2C3");
        transport = platform::nxt::allocateKestrafon(nullptr, nullptr, nullptr, nullptr, 0);
        ASSERT_TRUE(transport->openBrick(brick->UsbResource(), true)) << transport->lastErrorText();
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_JOYSTICK)) << SDL_GetError();
        SDL_VirtualJoystickDesc desc = PadNamed("Test Pad");
        nVirtualIndex = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(nVirtualIndex, 0) << SDL_GetError();
    }
    // Undoes SetUp from the outside in. The panel goes first because it works on pHost and reaches
    // the transport through its callback; the joystick handles are released before the virtual
    // device behind them is detached.
    void TearDown() override {
        panel.reset();
        if (pHost)
            pHost->Destroy();
        // Destroy on a dialog only schedules the deletion, so pending events get a turn here while
        // SDL and the transport still exist.
        wxYield();
        platform::ReleaseAllJoysticks();
        if (nVirtualIndex >= 0)
            SDL_JoystickDetachVirtual(nVirtualIndex);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        platform::ShutdownJoysticks();
        platform::nxt::destroyKestrafon(transport, 0);
        // PausedLinkSendsNothingWhileTheDisplayFollows ends with the link paused; without this
        // reset the next test's ticks would send nothing.
        g_bCommLinkPaused = false;
    }
    // Builds the station as dialog 167 (game) or 168 (simple) and leaves it running. An ASSERT in
    // here returns only from this helper, so the calling test goes on even when the pad was not
    // found.
    void OpenStation(bool bGame) {
        pHost = new wxDialog(nullptr, wxID_ANY,
                             bGame ? "NXT Joystick Control - Game" : "NXT Joystick Control - Simple");
        // The callback reads the transport member each time it is called and owns nothing, so the
        // panel must not outlive the fixture.
        panel = std::make_unique<CJoystickControlPanel>(pHost, bGame, [this] { return transport; });
        panel->InitControls(bGame ? 167 : 168);
        pHost->Show();
        panel->Restart();
        // The virtual controller is the one the station uses as joystick 1.
        ASSERT_GE(platform::g_nJoystickDevices, 1);
        // Looked up by name after Restart, since other controllers on the machine may take the
        // lower indexes.
        for (int i = 0; i < platform::g_nJoystickDevices; ++i)
            if (platform::g_joystickDevices[i].strName == "Test Pad")
                theSettings.ControlJoystick[0] = i;
        // The station's own handle, so the values Move sets belong to the very device the panel
        // reads.
        pad = platform::g_joystickDevices[theSettings.ControlJoystick[0]].pDevice;
        ASSERT_NE(nullptr, pad);
    }
    // Sets the complete state of the pad: the twelve buttons are cleared before the listed ones
    // are pressed, so nothing carries over from an earlier call. Button numbers start at 0. SDL
    // applies the values at its next joystick update, so they show up in a message only after a
    // Tick.
    void Move(int16_t x, int16_t y, int16_t z, int16_t rz, uint8_t nHat, std::initializer_list<int> buttons) {
        const int16_t axes[4] = {x, y, z, rz};
        for (int a = 0; a < 4; ++a)
            SDL_JoystickSetVirtualAxis(pad, a, axes[a]);
        SDL_JoystickSetVirtualHat(pad, 0, nHat);
        for (int b = 0; b < 12; ++b)
            SDL_JoystickSetVirtualButton(pad, b, 0);
        for (int b : buttons)
            SDL_JoystickSetVirtualButton(pad, b, 1);
    }
    // The messages the brick's mailbox received during one tick.
    std::vector<StationBytes> Tick() {
        // The mailbox keeps its old messages, so the count before the tick marks where the new
        // ones begin. An empty result means that the tick sent nothing.
        size_t nBefore = brick->mailboxes[0].size();
        panel->OnTick();
        return std::vector<StationBytes>(brick->mailboxes[0].begin() + long(nBefore),
                                         brick->mailboxes[0].end());
    }

    WxSession session;
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
    // Allocated in SetUp and given back with destroyKestrafon in TearDown; no smart pointer owns
    // it.
    platform::nxt::CKestrafon* transport = nullptr;
    // -1 means that no pad is attached. A test that detaches the pad itself must set this back to
    // -1, or TearDown would detach that index again.
    int nVirtualIndex = -1;
    wxDialog* pHost = nullptr;
    std::unique_ptr<CJoystickControlPanel> panel;
    // Borrowed from g_joystickDevices, not owned. It has to be fetched again once the pad is
    // detached and the list refreshed.
    SDL_Joystick* pad = nullptr;
};

TEST_F(JoystickStationTest, SimpleModeSendsTheControllerEveryTick) {
    OpenStation(false);
    EXPECT_TRUE(panel->IsTimerRunning());
    EXPECT_EQ(50, panel->GetTimerInterval());
    struct Row {
        int16_t x, y, z, rz;
        uint8_t nHat;
        std::initializer_list<int> buttons;
        StationBytes joystick; // bytes 3 to 9
        const char* pszX1;
        const char* pszHat;
    };
    // Each axis is sent as its high byte: 32767 gives 127, -32768 gives 0x80, -256 gives 0xFF and
    // 1000 gives 3. Buttons fill two bytes from the lowest bit, so 7, 8 and 9 become 0x80 and
    // 0x03. The hat counts clockwise in eighths from up, so right is 2 and left-up is 7; centred
    // is 0xFF, displayed as -1.
    const Row rows[] = {
        {0, 0, 0, 0, SDL_HAT_CENTERED, {}, {0, 0, 0, 0, 0, 0, 0xFF}, "0", "-1"},
        {32767, -32768, 256, -256, SDL_HAT_UP, {0}, {127, 0x80, 1, 0xFF, 0x01, 0, 0}, "127", "0"},
        {-32768, 32767, 0, 0, SDL_HAT_RIGHT, {7, 8, 9}, {0x80, 127, 0, 0, 0x80, 0x03, 2}, "-128", "2"},
        {1000, 0, 0, 0, SDL_HAT_LEFTUP, {1, 3}, {3, 0, 0, 0, 0x0A, 0, 7}, "3", "7"},
    };
    for (const Row& row : rows) {
        Move(row.x, row.y, row.z, row.rz, row.nHat, row.buttons);
        std::vector<StationBytes> sent = Tick();
        ASSERT_EQ(1u, sent.size()) << row.pszX1;
        // Byte 1 is the user mode and byte 2 the stop flag. The simple station sends stop as 1 and
        // still carries the sticks, unlike the game station's modes.
        StationBytes expected = {0, 0, 1};
        expected.insert(expected.end(), row.joystick.begin(), row.joystick.end());
        expected.resize(18, 0);
        expected[16] = 0xFF; // joystick 2 is not read: its hat is centred
        EXPECT_EQ(expected, sent[0]) << "stick at " << row.x;
        EXPECT_EQ(row.pszX1, panel->GetControlText(IDC_JOY_X1));
        EXPECT_EQ(row.pszHat, panel->GetControlText(IDC_JOY_HAT));
        EXPECT_FALSE(panel->IsControlShown(IDC_JOY_STATUS)) << "a working controller shows no status";
    }
    // The interval starts at 50 and may then vary from tick to tick, so only its range of 10 to 50
    // is checked.
    EXPECT_TRUE(panel->IsTimerRunning()) << "each tick sets the next";
    EXPECT_GE(panel->GetTimerInterval(), 10);
    EXPECT_LE(panel->GetTimerInterval(), 50);
    EXPECT_EQ(4, panel->nTickCount);
}

TEST_F(JoystickStationTest, PausedLinkSendsNothingWhileTheDisplayFollows) {
    OpenStation(false);
    panel->OnAudibleFeedbackClicked(true);
    Move(0, 0, 0, 0, SDL_HAT_CENTERED, {});
    ASSERT_EQ(1u, Tick().size());
    EXPECT_EQ(1u, brick->tones.size()) << "audible feedback beeps with each message";
    EXPECT_EQ("1500/65", brick->tones.back());
    panel->TogglePause();
    EXPECT_EQ("Resume Comm Link", panel->GetControlText(IDC_JOY_PAUSE));
    std::vector<bool> shown;
    for (int i = 1; i <= 40; ++i) {
        // Only the high byte is displayed, so i * 256 makes the text read exactly i.
        Move(int16_t(i * 256), 0, 0, 0, SDL_HAT_CENTERED, {});
        EXPECT_TRUE(Tick().empty());
        EXPECT_EQ(std::to_string(i), panel->GetControlText(IDC_JOY_X1)) << "the display keeps following";
        shown.push_back(panel->IsControlShown(IDC_JOY_PAUSED_LABEL));
    }
    EXPECT_EQ(1u, brick->tones.size()) << "no tone while paused";
    // TogglePause counted one blink tick: the label shows for ticks 10 to 19 of every 20.
    for (size_t i = 0; i < shown.size(); ++i) {
        // Index 0 is the first tick after the pause and already has count 2. The label is
        // therefore expected at indexes 8 to 17 and 28 to 37, so forty ticks cover two whole
        // blinks.
        int nCount = int(i + 2) % 20;
        EXPECT_EQ(nCount >= 10 && nCount <= 19, shown[i]) << "tick " << i;
    }
    // Resuming hides the label at once, wherever the blink stood, and the next tick sends again.
    panel->TogglePause();
    EXPECT_EQ("Pause Comm Link", panel->GetControlText(IDC_JOY_PAUSE));
    EXPECT_FALSE(panel->IsControlShown(IDC_JOY_PAUSED_LABEL));
    EXPECT_EQ(1u, Tick().size());
    panel->Pause();
    EXPECT_TRUE(g_bCommLinkPaused);
    EXPECT_TRUE(Tick().empty());
}

TEST_F(JoystickStationTest, CompetitionModesSetTheFlagsAndOnlyTeleOpRunningCarriesTheSticks) {
    brick->strRunningProgram = "";
    OpenStation(true);
    struct Row {
        int nMode;
        uint8_t nUserMode, nStopPgm;
        bool bSticks;
    };
    const Row rows[] = {{MODE_AUTONOMOUS_READY, 0, 1, false},
                        {MODE_AUTONOMOUS_RUNNING, 0, 0, false},
                        {MODE_TELEOP_READY, 1, 1, false},
                        {MODE_TELEOP_RUNNING, 1, 0, true},
                        {MODE_ALL_STOPPED, 0, 1, false}};
    Move(-32768, 32767, 0, 0, SDL_HAT_DOWN, {2});
    for (const Row& row : rows) {
        // Set directly rather than through OnModeClicked, so the rows test the message alone and
        // not the starting or stopping of programs.
        panel->nMode = row.nMode;
        std::vector<StationBytes> sent = Tick();
        ASSERT_EQ(1u, sent.size());
        StationBytes expected(18, 0);
        expected[9] = expected[16] = 0xFF; // a joystick not sent has its hat centred, not "North"
        expected[1] = row.nUserMode;
        expected[2] = row.nStopPgm;
        if (row.bSticks) {
            StationBytes stick = {0x80, 127, 0, 0, 0x04, 0, 4};
            std::copy(stick.begin(), stick.end(), expected.begin() + 3);
        }
        EXPECT_EQ(expected, sent[0]) << "mode " << row.nMode;
        // 9 is a value no row expects, so a flag that GetControllerModeFlags failed to write would
        // show.
        uint8_t nUser = 9, nStop = 9;
        GetControllerModeFlags(row.nMode, nUser, nStop);
        EXPECT_EQ(row.nUserMode, nUser);
        EXPECT_EQ(row.nStopPgm, nStop);
    }
    // Joystick 2 has no controller: its sticks and buttons stay 0, its hat centred, and its
    // status says so.
    panel->OnDualJoysticksClicked(true);
    // An index with no device behind it. Joystick 2's seven bytes are 10 to 16, in the same order
    // as joystick 1's bytes 3 to 9.
    theSettings.ControlJoystick[1] = 31;
    panel->nMode = MODE_TELEOP_RUNNING;
    std::vector<StationBytes> sent = Tick();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((StationBytes{0, 0, 0, 0, 0, 0, 0xFF}),
              StationBytes(sent[0].begin() + 10, sent[0].begin() + 17));
    EXPECT_EQ("Joystick Not Equipped", panel->GetControlText(IDC_JOY_STATUS + 1));
    EXPECT_TRUE(panel->IsControlShown(IDC_JOY_STATUS + 1));
}

TEST_F(JoystickStationTest, TeleOpProgramFromTheConfigurationFile) {
    brick->files["auto.rxe"].data = StationBytes(10, 1);
    brick->files["drive.rxe"].data = StationBytes(10, 2);
    {
        // No configuration file: "Tele Op: Ready" starts nothing.
        OpenStation(true);
        EXPECT_EQ("No Teleop Pgm", panel->strTeleopProgram);
        EXPECT_EQ("No Teleop Pgm", panel->GetControlText(IDC_JOY_TELEOP_LIST));
        panel->OnModeClicked(MODE_TELEOP_READY);
        EXPECT_EQ("", brick->strRunningProgram);
        // Choosing a program writes the file and reads it back; then the mode starts it.
        panel->OnTeleopProgramSelected("drive.rxe");
        ASSERT_TRUE(brick->files.count("FTCConfig.txt"));
        // The file holds the bare program name, with no line end or terminating zero.
        EXPECT_EQ(StationBytes({'d', 'r', 'i', 'v', 'e', '.', 'r', 'x', 'e'}),
                  brick->files["FTCConfig.txt"].data);
        EXPECT_EQ("drive.rxe", panel->strTeleopProgram);
        panel->OnModeClicked(MODE_TELEOP_READY);
        EXPECT_EQ("drive.rxe", brick->strRunningProgram);
        panel->OnModeClicked(MODE_ALL_STOPPED);
        EXPECT_EQ("", brick->strRunningProgram);
    }
    // A configuration naming a program that is not on the brick: its box, and "File Missing".
    const std::string strGone = "gone.rxe";
    brick->files["FTCConfig.txt"] = {StationBytes(strGone.begin(), strGone.end()), strGone.size(), true};
    // Must be in place before Restart, which reads the configuration again and raises the message
    // box; the hook records the text in place of a user answering it.
    platform::CScriptedModalHook script;
    panel->Restart();
    EXPECT_EQ("File Missing", panel->strTeleopProgram);
    EXPECT_EQ("File Missing", panel->GetControlText(IDC_JOY_TELEOP_LIST));
    ASSERT_EQ(1u, script.Texts().size());
    // Position 0 means that the text begins with these words, not merely that it contains them.
    EXPECT_EQ(0u, script.Texts()[0].find("Tele operation program 'gone.rxe'")) << script.Texts()[0];
    EXPECT_NE(std::string::npos, script.Texts()[0].find("It needs to be downloaded!!!")) << script.Texts()[0];
    panel->OnModeClicked(MODE_TELEOP_READY);
    EXPECT_EQ("", brick->strRunningProgram) << "a marker text is never started";
}

TEST_F(JoystickStationTest, ListsTheControllersAndFindsARepluggedOneByName) {
    OpenStation(false);
    int nPad = theSettings.ControlJoystick[0];
    // The list entry is one-based while the stored index is zero-based, so index 0 is chosen as 1
    // and reads "1: Test Pad".
    panel->OnDeviceSelected(0, nPad + 1);
    EXPECT_EQ(std::to_string(nPad + 1) + ": Test Pad", panel->GetControlText(IDC_JOY_DEVICE1));
    // Unplugged while in use: the poll finds it gone and the station says so; the next tick
    // writes joystick 1's bytes as zeros, its hat centred.
    SDL_JoystickDetachVirtual(nVirtualIndex);
    nVirtualIndex = -1;
    std::vector<StationBytes> sent = Tick();
    ASSERT_EQ(1u, sent.size());
    // Only joystick 1's bytes 3 to 8 drop to zero and its hat to 0xFF; the message is still sent
    // at full length. The status differs from the "Joystick Not Equipped" of a slot that has no
    // device.
    EXPECT_EQ(StationBytes({0, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0}), sent[0]);
    EXPECT_TRUE(panel->IsControlShown(IDC_JOY_STATUS));
    EXPECT_EQ("Joystick Bad State", panel->GetControlText(IDC_JOY_STATUS));
    // Plugged in again behind another controller: "Refresh List" finds it at its new index.
    SDL_VirtualJoystickDesc other = PadNamed("Other Pad"), again = PadNamed("Test Pad");
    // Attached before the second "Test Pad" so that it takes the earlier place. With no other
    // controllers, "Test Pad" moves from index 0 to 1, and a station that kept the old index would
    // read the wrong pad.
    int nOther = SDL_JoystickAttachVirtualEx(&other);
    nVirtualIndex = SDL_JoystickAttachVirtualEx(&again);
    ASSERT_GE(nOther, 0);
    panel->OnDeviceSelected(0, 33);
    int nNow = theSettings.ControlJoystick[0];
    EXPECT_EQ("Test Pad", platform::g_joystickDevices[nNow].strName);
    EXPECT_NE(nPad, nNow);
    EXPECT_EQ(std::to_string(nNow + 1) + ": Test Pad", panel->GetControlText(IDC_JOY_DEVICE1));
    // The old handle belonged to the detached device, so Move needs the new one.
    pad = platform::g_joystickDevices[nNow].pDevice;
    Move(32767, 0, 0, 0, SDL_HAT_CENTERED, {});
    sent = Tick();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(127, sent[0][3]);
    EXPECT_FALSE(panel->IsControlShown(IDC_JOY_STATUS));
    platform::ReleaseAllJoysticks();
    SDL_JoystickDetachVirtual(nVirtualIndex); // the later one first: the indexes shift
    SDL_JoystickDetachVirtual(nOther);
    nVirtualIndex = -1;
}

// The controller pictures take the dialog's real size over its design size; the indicators rest
// on the controls the scaled picture shows.
TEST_F(JoystickStationTest, ControllerPicturesScaleWithTheDialog) {
    const wxColour kControl(150, 150, 150); // the picture's buttons, hat and sticks
    struct Row {
        int nDialogId;
        bool bGame;
        wxSize client;  // the host's client size before the panel is set up
        wxSize picture; // the pictures' size
    };
    // The first three rows keep one shape at 1, 2 and 1.5 times 150 by 112. The last expects 150
    // by 224, so width and height need not grow by the same factor.
    const Row rows[] = {
        {168, false, wxSize(100, 100), wxSize(150, 112)}, // a smaller host grows to the design size
        {168, false, wxSize(848, 658), wxSize(300, 224)},
        {167, true, wxSize(1047, 494), wxSize(225, 168)},
        {170, false, wxSize(396, 540), wxSize(150, 224)},
    };
    for (const Row& row : rows) {
        // The old panel goes before its host, as in TearDown; the last pair built is left for
        // TearDown.
        panel.reset();
        if (pHost)
            pHost->Destroy();
        pHost = new wxDialog(nullptr, wxID_ANY, "scaled");
        pHost->SetClientSize(row.client);
        panel = std::make_unique<CJoystickControlPanel>(pHost, row.bGame, [this] { return transport; });
        panel->InitControls(row.nDialogId);
        for (int j = 0; j < (row.bGame ? 2 : 1); ++j) {
            auto* pPicture =
                dynamic_cast<CWxControllerPictureWindow*>(pHost->FindWindow(IDC_JOY_PICTURE1 + j));
            ASSERT_NE(nullptr, pPicture) << row.nDialogId;
            EXPECT_EQ(row.picture, pPicture->GetSize()) << row.nDialogId << " joystick " << j;
            EXPECT_EQ(44, pPicture->GetPosition().y) << "the corner stays";
            const wxBitmap& bitmap = pPicture->GetScaledBitmap();
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_EQ(row.picture, bitmap.GetSize());
            const wxImage image = bitmap.ConvertToImage();
            const int nButtons = j == 0 ? IDC_JOY_BUTTON1_FIRST : IDC_JOY_BUTTON2_FIRST;
            for (int nId : {IDC_JOY_HAT_PICTURE + j, IDC_JOY_LEFT_STICK + j, IDC_JOY_RIGHT_STICK + j,
                            nButtons, nButtons + 3, nButtons + 4, nButtons + 9}) {
                // The indicator's centre in the picture's own pixels. Both windows are placed in
                // the host's coordinates, so with the picture at y 44 a centre at y 100 falls on
                // image row 56.
                const wxPoint at = pHost->FindWindow(nId)->GetRect().GetPosition() +
                                   pHost->FindWindow(nId)->GetSize() / 2 - pPicture->GetPosition();
                // Stops the test before a pixel outside the image is read.
                ASSERT_TRUE(wxRect(image.GetSize()).Contains(at)) << nId;
                EXPECT_EQ(
                    kControl.GetAsString(),
                    wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y))
                        .GetAsString())
                    << "indicator " << nId << " of dialog " << row.nDialogId << " at " << at.x << "," << at.y;
            }
        }
    }
}

TEST_F(JoystickStationTest, ScreenshotOfTheGameWindow) {
    OpenStation(true);
    Move(20000, -20000, -12000, 9000, SDL_HAT_RIGHT, {0, 3});
    panel->nMode = MODE_TELEOP_RUNNING;
    // The tick brings the moved sticks into the controls, so it has to come before the screenshot.
    ASSERT_EQ(1u, Tick().size());
    std::string strPath = Screenshot(pHost, "joystick_station_game.png");
    EXPECT_FALSE(strPath.empty());
}

} // namespace

namespace {

// The debug window manager makes the windows here, so pHost and panel stay null and TearDown
// passes over them.
TEST_F(JoystickStationTest, DebuggerWindowKindsCarryThePanel) {
    // The debugger's windows stand over the main window.
    auto* pMain = new wxFrame(nullptr, wxID_ANY, "Veltra");
    wxTheApp->SetTopWindow(pMain);
    RegisterJoystickDebugWindows();
    for (int nKind : {15, 16}) {
        CreateDebugWindow(nKind);
        auto* pWindow = dynamic_cast<wxDialog*>(GetDebugWindow(nKind));
        ASSERT_NE(nullptr, pWindow) << nKind;
        EXPECT_EQ(nKind == 16 ? "Joystick Control - Game" : "Joystick Control - Simple", pWindow->GetTitle());
        CJoystickControlPanel* pPanel = GetJoystickDebugPanel(nKind);
        ASSERT_NE(nullptr, pPanel);
        EXPECT_EQ(nKind == 16, pPanel->bGameMode);
        EXPECT_TRUE(GetDebugWindow(nKind)->Refresh(true, false)) << "the panel runs on its own timer";
        GetDebugWindow(nKind)->PrepareToShow();
        EXPECT_TRUE(pPanel->IsTimerRunning());
        // In the second pass this also shows that the pause set during the first has been lifted
        // by the time the window is ready to show.
        EXPECT_FALSE(g_bCommLinkPaused);
        PauseJoystickDebugWindows();
        EXPECT_TRUE(g_bCommLinkPaused) << "an abort of the transport pauses the station";
        // Close only hides the window: pWindow and pPanel are still used below and stay valid
        // until DestroyDebugWindows.
        pWindow->Close();
        EXPECT_FALSE(pPanel->IsTimerRunning()) << "closing stops the timer";
        EXPECT_FALSE(pWindow->IsShown());
    }
    // The windows go before their registrations are cleared and before the main window they stand
    // over. Clearing kinds 15 and 16 keeps them from reaching later tests in the same process.
    DestroyDebugWindows();
    RegisterDebugWindowKind(15, nullptr);
    RegisterDebugWindowKind(16, nullptr);
    pMain->Destroy();
}

} // namespace
