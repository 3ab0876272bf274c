// The device windows in the IDE with the debugger open on the simulated NXT: the remote screen
// mirrors the brick's display memory (checked on the window's own painting and kept as a
// screenshot), and the NXT device control window shows the brick's device block.
#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/veltra_app.h"
#include "core/platform_model.h"
#include "debugger/debug_window_manager.h"
#include "debugger/nxt_remote_screen.h"
#include "debugger/program_debug_pane.h"
#include "debugger/windows/device_dialogs.h"
#include "debugger/windows/nxt_remote_screen_dlg.h"
#include "sim/nxt_brick.h"
#include "tools/comm_window.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

const char kProgram[] = "task main()\r\n{\r\n  while (1)\r\n    wait1Msec(10);\r\n}\r\n";

// Sets pixel (x, y) of the brick's display memory dark.
void SetDark(std::vector<uint8_t>& screen, int x, int y) {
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
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 40; ++x)
            SetDark(screen, x, y);
    for (int i = 0; i < 40; ++i)
        SetDark(screen, 50 + i, 15 + i);
    return screen;
}

bool IsDarkAt(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}

class DeviceWindowsUi : public ::testing::Test {
  protected:
    void SetUp() override {
        brick = world.AddBrick("Veltra", "001653001122");
        brick->bInBluetoothReach = false;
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
    CProgramDebugWindow* OpenDebugger() {
        if (!app.Start())
            return nullptr;
        if (!theApp->OpenDocumentFile(app.WriteFile("spin.c", kProgram)))
            return nullptr;
        app.Pump();
        app.Command(ID_COMPILE_PROGRAM);
        app.Modal().Clear();
        brick->program.LoadProgram(1);
        if (!CloseCommWindow(false))
            return nullptr;
        auto* pWindow = new CProgramDebugWindow();
        if (!pWindow->CreateAndShow())
            return nullptr;
        if (!PumpUntil([&] { return pWindow->nPollState >= 9; }))
            return nullptr;
        return pWindow;
    }
    template <typename Fn> bool PumpUntil(Fn done) {
        for (int n = 0; n < 600 && !done(); ++n) {
            app.Pump();
            wxMilliSleep(5);
        }
        return done();
    }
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
    ASSERT_TRUE(PumpUntil([&] { return !pScreen->IsPixelLight(0, 0); })) << "the poll refreshes the window";
    wxImage image = pScreen->RenderClient().ConvertToImage();
    const struct {
        int x, y;
        bool bDark;
    } pixels[] = {{24, 22, true},  {25, 23, true},  {26, 22, false},
                  {24, 24, false}, {23, 22, false}, {60, 60, false}};
    for (const auto& p : pixels)
        EXPECT_EQ(p.bDark, IsDarkAt(image, p.x, p.y)) << p.x << "," << p.y;

    brick->screen = TestPicture();
    ASSERT_TRUE(PumpUntil([&] { return !pScreen->IsPixelLight(99, 63) && !pScreen->IsPixelLight(20, 20); }));
    wxImage full = pScreen->RenderClient().ConvertToImage();
    EXPECT_TRUE(IsDarkAt(full, 24 + 2 * 20, 22 + 2 * 20)) << "inside the filled box";
    EXPECT_FALSE(IsDarkAt(full, 24 + 2 * 45, 22 + 2 * 40));
    std::string strShot = app.Screenshot("nxt_remote_screen", pScreen);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

TEST_F(DeviceWindowsUi, TheDeviceControlWindowShowsTheDeviceBlock) {
    std::vector<uint8_t> block(5 * 24, 0);
    block[0] = 3;
    block[1] = 10;
    block[6] = uint8_t(7995 & 0xFF);
    block[7] = uint8_t(7995 >> 8);
    for (int s = 0; s < 4; ++s)
        block[8 + 10 * size_t(s)] = uint8_t(s);
    block[8 + 10 + 1] = 23; // a sonar on S2
    block[8 + 10 + 4] = 254;
    for (int m = 0; m < 3; ++m) {
        uint8_t* r = &block[48 + 24 * size_t(m)];
        r[0] = uint8_t(m);
        r[1] = uint8_t(25 * m);
        r[2] = 1;
        r[4] = m ? 0x20 : 0;
        r[20] = uint8_t(90 + m);
    }
    brick->deviceBlock = block;
    ASSERT_TRUE(OpenDebugger()) << "no display, or the debugger did not reach the brick";
    ShowDebugWindow(3, 0);
    auto* pPanel = dynamic_cast<CNxtDeviceControlDlg*>(GetDebugWindow(3));
    ASSERT_NE(nullptr, pPanel);
    ASSERT_TRUE(PumpUntil([&] { return pPanel->nPollCount >= 2; })) << "the poll reads the block";
    EXPECT_EQ("8.00V", pPanel->variableCells[2][1]);
    EXPECT_EQ("BusErr", pPanel->sensorCells[1][3]);
    EXPECT_EQ("50", pPanel->motorCells[2][1]);
    auto* pList = dynamic_cast<wxListCtrl*>(pPanel->FindWindow(1275));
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
    auto* pTarget = dynamic_cast<wxTextCtrl*>(pServo->FindWindow(1742 + 1));
    ASSERT_NE(nullptr, pTarget);
    EXPECT_EQ("200", pTarget->GetValue().ToStdString());
    std::string strShot = app.Screenshot("servo_control", pServo);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

} // namespace
