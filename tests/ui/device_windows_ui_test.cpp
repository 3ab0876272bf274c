// The device windows in the IDE with the debugger open on the simulated NXT: the remote screen
// mirrors the brick's display memory (checked on the window's own painting and kept as a
// screenshot), and the NXT device control window shows the brick's device block.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "debugger/debug_window_manager.h"
#include "debugger/nxt_remote_screen.h"
#include "debugger/windows/wx/device_dialogs.h"
#include "debugger/windows/wx/nxt_poll_brick_view.h"
#include "debugger/windows/wx/nxt_remote_screen_view.h"
#include "debugger/wx/program_debug_pane.h"
#include "robot_tools/comm_window.h"
#include "sim/nxt_brick.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

// OpenDebugger writes this source to spin.c unless a test passes its own. The loop never ends, so
// the program has no normal exit while the windows are being watched.
const char kDeviceWindowsProgram[] = "task main()\r\n{\r\n  while (1)\r\n    wait1Msec(10);\r\n}\r\n";

// Sets pixel (x, y) of the brick's display memory dark.
void SetDark(std::vector<uint8_t>& screen, int x, int y) {
    // The memory is stored in bands of eight pixel rows, 132 bytes to a band, with the lowest bit
    // on top. Pixel (99, 63) is bit 7 of byte 7 * 132 + 99 = 1023. Nothing is checked here, so the
    // caller keeps x and y within the display; the OR leaves the neighbours in the same byte
    // alone.
    screen[size_t(y / 8) * 132 + size_t(x)] |= uint8_t(1 << (y % 8));
}

// A frame round the display, a filled box and a diagonal: easy to see in the screenshot.
std::vector<uint8_t> TestPicture() {
    std::vector<uint8_t> screen(kNxtScreenBufferSize, 0);
    for (int x = 0; x < kNxtScreenWidth; ++x) {
        SetDark(screen, x, 0);
        SetDark(screen, x, 63);
    }
    for (int y = 0; y < kNxtScreenHeight; ++y) {
        SetDark(screen, 0, y);
        SetDark(screen, 99, y);
    }
    // The box covers columns 10 to 39 and rows 10 to 29. The remote screen test relies on (20, 20)
    // lying inside it and on (45, 40) staying light.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 40; ++x)
            SetDark(screen, x, y);
    // Runs from (50, 15) to (89, 54), clear of both the box and the frame.
    for (int i = 0; i < 40; ++i)
        SetDark(screen, 50 + i, 15 + i);
    return screen;
}

// What a user does in a window: press a button, type into an edit or a list's edit field and
// leave it with Enter.
void Press(wxWindow& window, int nId) {
    // The ASSERT macros leave only this helper, not the test that called it. The failure is still
    // recorded, but the caller goes on with its next line.
    auto* pButton = dynamic_cast<wxButton*>(window.FindWindow(nId));
    ASSERT_NE(nullptr, pButton) << nId;
    // An event sent straight to the handler would reach it even on a disabled button, so the state
    // is checked first: a press that a user could not make has to fail.
    ASSERT_TRUE(pButton->IsEnabled()) << nId;
    wxCommandEvent event(wxEVT_BUTTON, nId);
    event.SetEventObject(pButton);
    // ProcessEvent runs the handlers before it returns, so a caller can check their direct effects
    // at once, without pumping.
    pButton->GetEventHandler()->ProcessEvent(event);
}

// Sets the text as one change and then sends Enter. The Enter event carries no string, so its
// handler has to read the value from the control. As with Press, the handlers have run when this
// returns.
void TypeAndEnter(wxWindow& window, int nId, const std::string& strText) {
    wxWindow* pControl = window.FindWindow(nId);
    ASSERT_NE(nullptr, pControl) << nId;
    if (auto* pCombo = dynamic_cast<wxComboBox*>(pControl))
        pCombo->SetValue(wxString::FromUTF8(strText)); // sends the edit-change event
    else if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pControl))
        pEdit->SetValue(wxString::FromUTF8(strText));
    wxCommandEvent event(wxEVT_TEXT_ENTER, nId);
    event.SetEventObject(pControl);
    pControl->GetEventHandler()->ProcessEvent(event);
}

bool IsDarkAt(const wxImage& image, int x, int y) {
    // All three channels have to be low, so a strong single colour does not count as dark. The
    // limit of 60 leaves room for shades that are not pure black.
    return image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}

// A device block of three motors on ports A to C with a sonar on S2.
std::vector<uint8_t> ThreeMotorBlock() {
    // 120 bytes: a header of 8, four sensor records of 10 from byte 8, and three motor records of
    // 24 from byte 48. A change of one size moves the offsets used below.
    std::vector<uint8_t> block(5 * 24, 0);
    block[0] = 3;
    block[1] = 10;
    // Low byte first: 7995 is 0x1F3B, so byte 6 gets 0x3B and byte 7 gets 0x1F. The panel rounds
    // these millivolts to "8.00V", which the device block test expects.
    block[6] = uint8_t(7995 & 0xFF);
    block[7] = uint8_t(7995 >> 8);
    for (int s = 0; s < 4; ++s)
        block[8 + 10 * size_t(s)] = uint8_t(s);
    // The record of S2 starts at 8 + 10 = 18, so its type goes to byte 19. The 254 in byte 22 is
    // what the panel shows as "BusErr" instead of a distance.
    block[8 + 10 + 1] = 23; // a sonar on S2
    block[8 + 10 + 4] = 254;
    // The powers become 0, 25 and 50, and only the second and third motor get the run state 0x20.
    // The tests look for "50" in the third row and "Running" in the second.
    for (int m = 0; m < 3; ++m) {
        uint8_t* r = &block[48 + 24 * size_t(m)];
        r[0] = uint8_t(m);
        r[1] = uint8_t(25 * m);
        r[2] = 1;
        r[4] = m ? 0x20 : 0;
        r[20] = uint8_t(90 + m);
    }
    return block;
}

// Time stands still until a test adds to nNow or the code under test sleeps, and a sleep returns
// at once. That lets a polling duration of minutes run out without waiting. The object has to
// outlive its use as the installed clock.
class CFakeClock : public IDebugClock {
  public:
    int64_t NowMsec() override { return nNow; }
    void SleepMsec(int nMsec) override { nNow += nMsec; }
    int64_t nNow = 1000000;
};

class DeviceWindowsUi : public ::testing::Test {
  protected:
    // Leaves the IDE unstarted: OpenDebugger or the test starts it later. A test can therefore
    // still replace a setting or fill the brick's blocks first, as the servo tests do with
    // PlatformType.
    void SetUp() override {
        brick = world.AddBrick("Veltra", "001653001122");
        brick->bInBluetoothReach = false;
        // The display starts all light, so a dark pixel seen later can only come from what a test
        // puts there.
        brick->screen.assign(kNxtScreenBufferSize, 0);
        app.SetSetting("Settings", "PlatformType", 1);
        app.SetSetting("Communications", "CheckAnyUSBConnection", 1);
        app.SetSetting("Communications", "UseLastSelectedNxt", 2);
        app.SetSetting("Communications", "NxtLinkSelection", 0);
        app.SetSetting("Communications", "FirstCommunication", 0);
        app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
        app.SetSetting("Debug", "AutostartContinuousPolling", 1);
    }
    // The IDE up, the program compiled, the debugger open on the brick and its first cycle done.
    CProgramDebugWindow* OpenDebugger(const char* pszProgram = kDeviceWindowsProgram) {
        // Each step that fails returns null instead of asserting, since an ASSERT cannot leave a
        // function that returns a value. The tests assert on the pointer they get.
        if (!app.Start())
            return nullptr;
        if (!theApp->OpenDocumentFile(app.WriteFile("spin.c", pszProgram)))
            return nullptr;
        app.Pump();
        app.Command(ID_COMPILE_PROGRAM);
        app.Modal().Clear();
        brick->program.LoadProgram(1);
        // A communication window that is still open has to go before the debugger is made; if it
        // does not close, the opening fails here.
        if (!CloseCommWindow(false))
            return nullptr;
        auto* pWindow = new CProgramDebugWindow();
        if (!pWindow->CreateAndShow())
            return nullptr;
        // The comparison relies on the order of the poll states: the first cycle counts as done at
        // POLL_BEGIN_DELAY or any state after it.
        if (!PumpUntil([&] { return pWindow->nPollState >= POLL_BEGIN_DELAY; }))
            return nullptr;
        return pWindow;
    }
    // The debugger open and the NXT device window showing the three-motor block.
    CNxtDeviceControlDlg* OpenDeviceWindow() {
        // Set before the debugger opens, so that its polls find this block and never an empty one.
        brick->deviceBlock = ThreeMotorBlock();
        if (!OpenDebugger())
            return nullptr;
        ShowDebugWindow(3, 0);
        auto* pPanel = dynamic_cast<CNxtDeviceControlDlg*>(GetDebugWindow(3));
        if (!pPanel || !PumpUntil([&] { return pPanel->nPollCount >= 2; }))
            return nullptr;
        return pPanel;
    }
    // A setting as stored; the settings file leaves out a value equal to its default.
    std::string Stored(const std::string& strSection, const std::string& strKey,
                       const std::string& strDefault) {
        // An absent key and an empty value both give the default, so the caller has to pass the
        // setting's real default: "0" for MoreLessDevices, but "1" for AutoSaveServoSettings.
        std::string strValue = app.StoredSetting(strSection, strKey);
        return strValue.empty() ? strDefault : strValue;
    }
    template <typename Fn> bool PumpUntil(Fn done) {
        // Gives up after 600 rounds, which is at least 3 seconds of sleeping. A condition that
        // already holds returns without pumping. It is evaluated again for the result, so it must
        // have no side effects and must stay true once reached.
        for (int n = 0; n < 600 && !done(); ++n) {
            app.Pump();
            wxMilliSleep(5);
        }
        return done();
    }
    // Members are destroyed in reverse order: the application goes first, while the brick and its
    // world still exist.
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
    CAppDriver app;
};

TEST_F(DeviceWindowsUi, TheRemoteScreenMirrorsTheBricksDisplay) {
    ASSERT_TRUE(OpenDebugger()) << "no display, or the debugger did not reach the brick";
    brick->screen[0] = 0x01; // one dark pixel, the top-left corner
    ShowDebugWindow(13, 0);
    auto* pScreen = dynamic_cast<CNxtRemoteScreenDlg*>(GetDebugWindow(13));
    ASSERT_NE(nullptr, pScreen);
    EXPECT_EQ("NXT Remote Screen", pScreen->GetTitle().substr(0, 17));
    // The window's own copy of the display is awaited before the painting is checked; a picture
    // taken earlier could still show the light start state.
    ASSERT_TRUE(PumpUntil([&] { return !pScreen->IsPixelLight(0, 0); })) << "the poll refreshes the window";
    wxImage image = pScreen->RenderClient().ConvertToImage();
    // Display pixel (x, y) is painted as a 2 by 2 square at (24 + 2x, 22 + 2y). Pixel (0, 0) thus
    // fills (24, 22) to (25, 23); the light points lie right of it, below it, left of it and, at
    // (60, 60), on display pixel (18, 19).
    const struct {
        int x, y;
        bool bDark;
    } pixels[] = {{24, 22, true},  {25, 23, true},  {26, 22, false},
                  {24, 24, false}, {23, 22, false}, {60, 60, false}};
    for (const auto& p : pixels)
        EXPECT_EQ(p.bDark, IsDarkAt(image, p.x, p.y)) << p.x << "," << p.y;

    brick->screen = TestPicture();
    // The two pixels lie far apart in the memory, at bytes 1023 and 284. Waiting for both avoids
    // judging a picture of which only one part has arrived.
    ASSERT_TRUE(PumpUntil([&] { return !pScreen->IsPixelLight(99, 63) && !pScreen->IsPixelLight(20, 20); }));
    wxImage full = pScreen->RenderClient().ConvertToImage();
    EXPECT_TRUE(IsDarkAt(full, 24 + 2 * 20, 22 + 2 * 20)) << "inside the filled box";
    EXPECT_FALSE(IsDarkAt(full, 24 + 2 * 45, 22 + 2 * 40));
    std::string strShot = app.Screenshot("nxt_remote_screen", pScreen);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    // The communication window closes first, and the pump lets its pending events run before the
    // IDE goes. The other tests of this fixture end in the same order.
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

TEST_F(DeviceWindowsUi, TheDeviceControlWindowShowsTheDeviceBlock) {
    CNxtDeviceControlDlg* pPanel = OpenDeviceWindow();
    ASSERT_NE(nullptr, pPanel) << "no display, or the poll did not read the block";
    EXPECT_EQ("8.00V", pPanel->variableCells[2][1]);
    EXPECT_EQ("BusErr", pPanel->sensorCells[1][3]);
    EXPECT_EQ("50", pPanel->motorCells[2][1]);
    // The cells above are the panel's own data; the list is read as well, to show that they reach
    // the control the user sees.
    auto* pList = dynamic_cast<wxListCtrl*>(pPanel->FindWindow(IDC_PANEL_MOTOR_LIST));
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ("motorB", pList->GetItemText(1, 0).ToStdString());
    EXPECT_EQ("Running", pList->GetItemText(1, 5).ToStdString());
    std::string strShot = app.Screenshot("nxt_device_control", pPanel);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

TEST_F(DeviceWindowsUi, TheServoWindowShowsTheServoBlockOnTetrix) {
    app.SetSetting("Settings", "PlatformType", int(PLATFORM_TETRIX));
    // Eight rows of four bytes. Only the first two are replaced below, so the brick has two
    // servos, 0x40 and 0x41, and the other rows stay 0xFF.
    brick->servoBlock.assign(32, 0xFF);
    const uint8_t rows[2][4] = {{0x40, 100, 100, 10}, {0x41, 200, 200, 20}};
    for (int r = 0; r < 2; ++r)
        std::copy(rows[r], rows[r] + 4, brick->servoBlock.begin() + 4 * r);
    ASSERT_TRUE(OpenDebugger()) << "no display, or the debugger did not reach the brick";
    ShowDebugWindow(5, 0);
    auto* pServo = dynamic_cast<CServoControlDlg*>(GetDebugWindow(5));
    ASSERT_NE(nullptr, pServo);
    ASSERT_TRUE(PumpUntil([&] { return pServo->nPollCount >= 2; })) << "the poll reads the servo block";
    EXPECT_EQ(200, pServo->nValue[1]);
    auto* pTarget = dynamic_cast<wxTextCtrl*>(pServo->FindWindow(IDC_SERVO_TARGET + 1));
    ASSERT_NE(nullptr, pTarget);
    EXPECT_EQ("200", pTarget->GetValue().ToStdString());
    std::string strShot = app.Screenshot("servo_control", pServo);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

TEST_F(DeviceWindowsUi, TheDeviceWindowsRowControlsSetTheMotorsAndLessShowsOnlyTheLists) {
    // Opens the window in its full form, which the checks of the row controls need; the Less
    // button is tried at the end.
    app.SetSetting("Settings", "MoreLessDevices", 1);
    CNxtDeviceControlDlg* pPanel = OpenDeviceWindow();
    ASSERT_NE(nullptr, pPanel) << "no display, or the poll did not read the block";

    // Every heading fits its column.
    const struct {
        int nList;
        const PanelColumn* pColumns;
        int nColumns;
    } lists[] = {{IDC_PANEL_MOTOR_LIST, kMotorListColumns, kPanelMotorColumns},
                 {IDC_PANEL_SENSOR_LIST, kSensorListColumns, kPanelSensorColumns},
                 {IDC_PANEL_VARIABLE_LIST, kVariableListColumns, 2}};
    for (const auto& list : lists) {
        auto* pList = dynamic_cast<wxListCtrl*>(pPanel->FindWindow(list.nList));
        ASSERT_NE(nullptr, pList);
        for (int c = 0; c < list.nColumns; ++c)
            EXPECT_GE(pList->GetColumnWidth(c),
                      pList->GetTextExtent(list.pColumns[c].pszTitle).GetWidth() + 16)
                << list.pColumns[c].pszTitle;
    }

    // The rows with a motor show their controls, named after the motor.
    for (int nRow = 0; nRow < kPanelControlRows; ++nRow) {
        // The control ids of the rows follow one another, so base + row finds each one. FindWindow
        // also finds hidden controls: rows past the third motor must exist but not show.
        wxWindow* pSpeed = pPanel->FindWindow(IDC_PANEL_MOTOR_SPEED + nRow);
        ASSERT_NE(nullptr, pSpeed) << nRow;
        EXPECT_EQ(nRow < 3, pSpeed->IsShown()) << nRow;
    }
    EXPECT_EQ("motorB", pPanel->FindWindow(IDC_PANEL_ROW_LABEL + 1)->GetLabel().ToStdString());

    // A typed power beyond the range goes out clamped; a chosen step goes out as it is.
    const struct {
        int nRow;
        std::string strTyped;
        int nPower;
    } powers[] = {{0, "150", 100}, {1, "-30", -30}, {2, "-250", -100}};
    for (const auto& power : powers) {
        TypeAndEnter(*pPanel, IDC_PANEL_MOTOR_SPEED + power.nRow, power.strTyped);
        // Checked without pumping, so the new power has to reach the brick while the Enter event
        // is being handled, not in a later poll.
        EXPECT_EQ(power.nPower, brick->outputs[power.nRow].nPower) << power.strTyped;
        EXPECT_EQ(0x20, brick->outputs[power.nRow].nRunState) << "the motor runs";
    }
    auto* pSpeed = dynamic_cast<wxComboBox*>(pPanel->FindWindow(IDC_PANEL_MOTOR_SPEED + 1));
    // SetSelection sends no event in wxWidgets, so the choice a user would make is built by hand,
    // with the same index in the event.
    pSpeed->SetSelection(2); // " +50"
    wxCommandEvent chosen(wxEVT_COMBOBOX, IDC_PANEL_MOTOR_SPEED + 1);
    chosen.SetEventObject(pSpeed);
    chosen.SetInt(2);
    pSpeed->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(50, brick->outputs[1].nPower);

    // A target: a number is written and the edit emptied; a negative one is refused.
    TypeAndEnter(*pPanel, IDC_PANEL_MOTOR_TARGET + 0, "720");
    EXPECT_EQ(720u, brick->outputs[0].nTachoLimit);
    EXPECT_EQ(
        "", dynamic_cast<wxTextCtrl*>(pPanel->FindWindow(IDC_PANEL_MOTOR_TARGET))->GetValue().ToStdString());
    TypeAndEnter(*pPanel, IDC_PANEL_MOTOR_TARGET + 0, "-5");
    EXPECT_EQ(720u, brick->outputs[0].nTachoLimit);
    EXPECT_EQ(1, pPanel->nRefusedValues);
    // Takes the refused "-5" out of the edit before the screenshot.
    TypeAndEnter(*pPanel, IDC_PANEL_MOTOR_TARGET + 0, "");

    std::string strShot = app.Screenshot("nxt_device_control_more", pPanel);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    // Less: the lists stay, the controls that set values go, the window gets shorter.
    const int nMoreHeight = pPanel->GetSize().GetHeight();
    Press(*pPanel, IDC_PANEL_LESS_MORE);
    EXPECT_EQ("More", pPanel->FindWindow(IDC_PANEL_LESS_MORE)->GetLabel().ToStdString());
    EXPECT_FALSE(pPanel->FindWindow(IDC_PANEL_MOTOR_SPEED)->IsShown());
    EXPECT_FALSE(pPanel->FindWindow(IDC_PANEL_RESET_DEVICES)->IsShown());
    EXPECT_FALSE(pPanel->FindWindow(IDC_PANEL_SENSOR_TYPE)->IsShown());
    EXPECT_TRUE(pPanel->FindWindow(IDC_PANEL_MOTOR_LIST)->IsShown());
    EXPECT_LT(pPanel->GetSize().GetHeight(), nMoreHeight);
    EXPECT_EQ("0", Stored("Settings", "MoreLessDevices", "0"));
    Press(*pPanel, IDC_PANEL_LESS_MORE);
    EXPECT_TRUE(pPanel->FindWindow(IDC_PANEL_MOTOR_SPEED)->IsShown());
    EXPECT_EQ("1", Stored("Settings", "MoreLessDevices", "0"));
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

// Three saved positions in the program's configuration, two servos on the brick.
const char kServoProgram[] = "#pragma config(SrvoPosition, open, 10, 20, 128, 128, 128, 128, 128, 128)\r\n"
                             "#pragma config(SrvoPosition, shut, 200, 210, 128, 128, 128, 128, 128, 128)\r\n"
                             "#pragma config(SrvoPosition, half, 100, 110, 128, 128, 128, 128, 128, 128)\r\n"
                             "task main()\r\n{\r\n  while (1)\r\n    wait1Msec(10);\r\n}\r\n";

std::vector<std::string> SettingNames(wxListCtrl& list) {
    std::vector<std::string> names;
    for (int n = 0; n < list.GetItemCount(); ++n)
        names.push_back(list.GetItemText(n, 0).ToStdString());
    return names;
}

TEST_F(DeviceWindowsUi, TheServoWindowsSavedSettingsButtons) {
    app.SetSetting("Settings", "PlatformType", int(PLATFORM_TETRIX));
    app.SetSetting("Settings", "MoreLessServoController", 1);
    brick->servoBlock.assign(32, 0xFF);
    const uint8_t rows[2][4] = {{0x40, 100, 100, 10}, {0x41, 200, 200, 20}};
    for (int r = 0; r < 2; ++r)
        std::copy(rows[r], rows[r] + 4, brick->servoBlock.begin() + 4 * r);
    ASSERT_TRUE(OpenDebugger(kServoProgram)) << "no display, or the debugger did not reach the brick";
    ShowDebugWindow(5, 0);
    auto* pServo = dynamic_cast<CServoControlDlg*>(GetDebugWindow(5));
    ASSERT_NE(nullptr, pServo);
    ASSERT_TRUE(PumpUntil([&] { return pServo->nPollCount >= 2; })) << "the poll reads the servo block";
    auto* pList = dynamic_cast<wxListCtrl*>(pServo->FindWindow(IDC_SERVO_SETTINGS_LIST));
    ASSERT_NE(nullptr, pList);
    ASSERT_EQ((std::vector<std::string>{"open", "shut", "half"}), SettingNames(*pList));
    EXPECT_EQ("10, 20,128,128,128,128,128,128", pList->GetItemText(0, 1).ToStdString());
    EXPECT_EQ(0, pServo->nSelectedSetting);
    EXPECT_FALSE(pServo->FindWindow(IDC_SERVO_MOVE_UP)->IsEnabled()) << "the first row cannot go up";
    EXPECT_FALSE(pServo->FindWindow(IDC_SERVO_SAVE_IN_SOURCE)->IsEnabled()) << "nothing changed yet";

    // Prev from the first goes round to the last; Next from the last to the first.
    const struct {
        // The selection goes 0, 2, 0, 1. Each press comes without waiting for the replay before
        // it, so a press during a replay has to be accepted too.
        int nButton;
        int nSelected;
    } steps[] = {{IDC_SERVO_SET_TO_PREV, 2}, {IDC_SERVO_SET_TO_NEXT, 0}, {IDC_SERVO_SET_TO_NEXT, 1}};
    for (const auto& step : steps) {
        Press(*pServo, step.nButton);
        EXPECT_EQ(step.nSelected, pServo->nSelectedSetting) << step.nButton;
        EXPECT_EQ(SERVO_SET_TO_SETTING, pServo->nRequest) << "the replay starts";
    }
    // The replay runs on the window's timer to the entry ("shut": 200, 210), in steps of at most 2.
    const size_t nFirst = brick->robotMessages.size();
    ASSERT_TRUE(PumpUntil([&] { return pServo->nRequest != SERVO_SET_TO_SETTING; }));
    std::vector<int> targets[2];
    for (size_t n = nFirst; n < brick->robotMessages.size(); ++n) {
        const std::vector<uint8_t>& m = brick->robotMessages[n];
        // Byte 2 names the servo, and bytes 5 and 6 hold its target with the low byte first: 210
        // arrives as 0xD2, 0x00. Other traffic, such as the polls, is skipped.
        if (m.size() == 7 && m[0] == opcSetSourceValueLong && m[1] == 36 && (m[2] == 0x40 || m[2] == 0x41))
            targets[m[2] - 0x40].push_back(m[5] | (m[6] << 8));
    }
    for (int r = 0; r < 2; ++r) {
        ASSERT_FALSE(targets[r].empty()) << r;
        EXPECT_EQ(r ? 210 : 200, targets[r].back()) << r;
        for (size_t n = 1; n < targets[r].size(); ++n)
            EXPECT_LE(std::abs(targets[r][n] - targets[r][n - 1]), 2) << r << " frame " << n;
    }

    // Move "shut" down under "half", then up again to the top.
    Press(*pServo, IDC_SERVO_MOVE_DOWN);
    EXPECT_EQ((std::vector<std::string>{"open", "half", "shut"}), SettingNames(*pList));
    EXPECT_EQ(2, pServo->nSelectedSetting);
    EXPECT_FALSE(pServo->FindWindow(IDC_SERVO_MOVE_DOWN)->IsEnabled()) << "the last row cannot go down";
    // The selection moves with its row, so two presses carry "shut" from the last place over
    // "half" and "open" to the first.
    Press(*pServo, IDC_SERVO_MOVE_UP);
    Press(*pServo, IDC_SERVO_MOVE_UP);
    EXPECT_EQ((std::vector<std::string>{"shut", "open", "half"}), SettingNames(*pList));
    EXPECT_TRUE(pServo->FindWindow(IDC_SERVO_SAVE_IN_SOURCE)->IsEnabled());

    // Rename through its dialog: the old name shown, the new one typed; cancel changes nothing.
    std::string strOldShown;
    // The handler stands in for the user while the dialog is open: it finds the window by its
    // title, and what it returns is the dialog's answer. If it finds none it cancels, and the name
    // checks below fail.
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        wxWindow* pDialog = nullptr;
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (pWindow->GetLabel().ToStdString() == request.strDialogName)
                pDialog = pWindow;
        if (!pDialog)
            return IDCANCEL;
        strOldShown =
            dynamic_cast<wxTextCtrl*>(pDialog->FindWindow(IDC_SERVO_OLD_NAME))->GetValue().ToStdString();
        dynamic_cast<wxTextCtrl*>(pDialog->FindWindow(IDC_SERVO_NEW_NAME))->SetValue("closed");
        return IDOK;
    });
    Press(*pServo, IDC_SERVO_RENAME);
    EXPECT_EQ("shut", strOldShown);
    EXPECT_EQ((std::vector<std::string>{"closed", "open", "half"}), SettingNames(*pList));
    app.Modal().SetDialogHandler([](const platform::ModalRequest&) { return IDCANCEL; });
    Press(*pServo, IDC_SERVO_RENAME);
    EXPECT_EQ("closed", pList->GetItemText(0, 0).ToStdString());

    // Configure Options stores its box in "AutoSaveServoSettings" on OK only.
    const struct {
        // Run in this order, the second case proves something: after "0" is stored, a ticked box
        // with Cancel must leave it at "0". Only the third, with OK, brings back "1".
        bool bTick;
        int nAnswer;
        const char* pszStored;
    } options[] = {{false, IDOK, "0"}, {true, IDCANCEL, "0"}, {true, IDOK, "1"}};
    for (const auto& option : options) {
        app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
            EXPECT_EQ("Configure Options", request.strDialogName);
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (auto* pBox = dynamic_cast<wxCheckBox*>(pWindow->FindWindow(IDC_SERVO_AUTO_SAVE))) {
                    EXPECT_EQ("Automatically Save Changes to Servo Settings", pBox->GetLabel().ToStdString());
                    pBox->SetValue(option.bTick);
                }
            return option.nAnswer;
        });
        Press(*pServo, IDC_SERVO_CONFIGURE);
        EXPECT_EQ(option.pszStored, Stored("Settings", "AutoSaveServoSettings", "1"))
            << option.bTick << " " << option.nAnswer;
    }
    // The last handler refers to variables of the loop that has ended, so it is taken out before
    // anything else can open a dialog.
    app.Modal().SetDialogHandler(nullptr);

    std::string strShot = app.Screenshot("servo_control_settings", pServo);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    // Less hides the saved positions; the setting follows.
    Press(*pServo, IDC_PANEL_LESS_MORE);
    EXPECT_FALSE(pList->IsShown());
    EXPECT_EQ("0", Stored("Settings", "MoreLessServoController", "0"));

    pServo->bSettingsModified = false; // no question on close
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

TEST_F(DeviceWindowsUi, PollBrickOpensItsWindowAndContinuousPollingStopsAfterTheDuration) {
    brick->deviceBlock = ThreeMotorBlock();
    app.SetSetting("Settings", "MoreLessDevices", 1);
    app.SetSetting("Debug", "PollingDuration", 20);
    CFakeClock clock;
    // Installed before the IDE starts, so the poll window reads this clock from the beginning. It
    // is a local object and is taken out again before the test ends.
    SetPollBrickClock(&clock);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.Command(kPollBrickCommand));
    auto* pWindow = dynamic_cast<CWxNxtPollBrickWindow*>(GetActiveCommWindowDlg());
    ASSERT_NE(nullptr, pWindow) << "32990 opens the window";
    EXPECT_EQ("NXT Poll Brick", pWindow->GetWindowName());
    ASSERT_NE(nullptr, pWindow->GetView());
    ASSERT_TRUE(PumpUntil([&] { return pWindow->nLinkState == LINK_CONNECTED; })) << "connects to the brick";
    ASSERT_TRUE(app.Command(kPollBrickCommand));
    EXPECT_EQ(pWindow, GetActiveCommWindowDlg()) << "a second press brings the same window forward";

    wxWindow& view = *pWindow->GetView();
    Press(view, IDC_POLL_CONTINUOUS);
    EXPECT_EQ("Stop Polling", view.FindWindow(IDC_POLL_CONTINUOUS)->GetLabel().ToStdString());
    ASSERT_TRUE(PumpUntil([&] { return pWindow->Panel().nPollCount >= 3; })) << "reads one after the other";
    auto* pMotors = dynamic_cast<wxListCtrl*>(view.FindWindow(IDC_PANEL_MOTOR_LIST));
    ASSERT_NE(nullptr, pMotors);
    EXPECT_EQ("motorB", pMotors->GetItemText(1, 0).ToStdString());
    EXPECT_EQ("Running", pMotors->GetItemText(1, 5).ToStdString());
    // The panel's controls work here as in the debugger.
    TypeAndEnter(view, IDC_PANEL_MOTOR_SPEED + 0, "150");
    EXPECT_EQ(100, brick->outputs[0].nPower);
    std::string strShot = app.Screenshot("nxt_poll_brick", &view);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    // 20 minutes are 1,200,000 ms. Polling must go on at exactly that age and stop one millisecond
    // later, so the limit itself still belongs to the duration.
    clock.nNow += 20 * 60000; // exactly the duration: still polling
    const int nBefore = pWindow->Panel().nPollCount;
    // Waits for two more reads: the first may have been under way when the clock moved, the second
    // has to start after it.
    ASSERT_TRUE(PumpUntil([&] { return pWindow->Panel().nPollCount >= nBefore + 2; }));
    EXPECT_EQ(POLL_MODE_CONTINUOUS, pWindow->nPollMode);
    clock.nNow += 1;
    ASSERT_TRUE(PumpUntil([&] { return pWindow->nPollMode == POLL_MODE_NONE; }));
    EXPECT_EQ("Poll Continuous", view.FindWindow(IDC_POLL_CONTINUOUS)->GetLabel().ToStdString());
    app.Pump();
    // Counted only after the mode has changed and one pump has passed; the 20 pumps that follow
    // give a wrongly continued polling time to show itself.
    const int nStopped = pWindow->Panel().nPollCount;
    for (int n = 0; n < 20; ++n)
        app.Pump();
    EXPECT_LE(pWindow->Panel().nPollCount, nStopped + 1) << "at most the read under way ends";

    // Poll Once reads once more; Reset Devices stops the motors from the idle step.
    const int nOnce = pWindow->Panel().nPollCount;
    Press(view, IDC_POLL_ONCE);
    ASSERT_TRUE(PumpUntil([&] { return pWindow->Panel().nRequest == PANEL_REQUEST_NONE; }));
    EXPECT_EQ(nOnce + 1, pWindow->Panel().nPollCount);
    // The mode stays at "once" after the single read; the end shows in the request going back to
    // none, which is why the wait above looks at that.
    EXPECT_EQ(POLL_MODE_ONCE, pWindow->nPollMode);
    Press(view, IDC_PANEL_RESET_DEVICES);
    EXPECT_EQ(PANEL_RESET_DEVICES, pWindow->Panel().nRequest) << "the idle step runs it on";
    ASSERT_TRUE(PumpUntil([&] { return pWindow->Panel().nRequest == PANEL_REQUEST_NONE; }));
    // All three outputs are checked, though only the first was set in this test: the reset has to
    // reach every motor of the block.
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(0, brick->outputs[m].nPower) << m;
        EXPECT_EQ(2, brick->outputs[m].nMode) << "braked " << m;
    }
    SetPollBrickClock(nullptr);
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

} // namespace
