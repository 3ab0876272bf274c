// The controller station's bytes without a window: the 18-byte message of each mode and
// controller state, the programs a mode starts and stops, and the tele-operation configuration
// file, against the simulated NXT over its USB transport.
#include "debugger/joystick_station.h"
#include "platform/nxt/nxt_transport.h"
#include "sim/nxt_brick.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Every test gets its own simulated world, a brick named Station and a transport opened through
// that brick's USB resource. If opening fails, the assertion in SetUp skips the test body and
// reports the transport's own error text. The transport is a raw pointer owned by the fixture, and
// TearDown, which googletest also runs after a fatal failure in SetUp, gives it back through
// destroyKestrafon.
class JoystickStationProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        brick = world.AddBrick("Station", "001653A1B2C3");
        transport = platform::nxt::allocateKestrafon(nullptr, nullptr, nullptr, nullptr, 0);
        ASSERT_TRUE(transport->openBrick(brick->UsbResource(), true)) << transport->lastErrorText();
    }
    void TearDown() override { platform::nxt::destroyKestrafon(transport, 0); }
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
    platform::nxt::CKestrafon* transport = nullptr;
};

// The state starts zeroed, so a button that is not listed counts as released. Buttons are
// zero-based indices and 0x80 marks one as pressed; the angle goes to the first hat only.
platform::JoystickState Pad(int32_t x, int32_t y, int32_t z, int32_t rz, int32_t pov,
                            std::initializer_list<int> buttons) {
    platform::JoystickState state{};
    state.lX = x;
    state.lY = y;
    state.lZ = z;
    state.lRz = rz;
    state.rgdwPOV[0] = pov;
    for (int b : buttons)
        state.rgbButtons[b] = 0x80;
    return state;
}

TEST_F(JoystickStationProtocolTest, MessageOfEachModeAndControllerReachesTheMailbox) {
    struct Row {
        int nMode;
        bool bGame;
        platform::JoystickState pad;
        Bytes expected;
    };
    // Bytes 0 to 2 are the mode's flags, 3 to 6 the axes as signed bytes (-128 is 0x80, -1 is
    // 0xFF), 7 and 8 the button bits and 9 the hat. Buttons 7, 8 and 9 give 0x80 and 0x03; a hat
    // angle of 9000 is 9000 / 4500 = 2. Byte 16 stays 0xFF in each row, the same value byte 9 has
    // when no controller is put in.
    const Row rows[] = {
        // Simple station: the controller in every mode, the flags of All Stopped.
        {MODE_ALL_STOPPED,
         false,
         Pad(127, -128, 1, -1, 0, {0}),
         {0, 0, 1, 127, 0x80, 1, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0}},
        // Buttons 9 and 10 in byte 5, the hat in octants, a centred hat 0xFF.
        {MODE_TELEOP_RUNNING,
         true,
         Pad(0, 0, 0, 0, 9000, {7, 8, 9}),
         {0, 1, 0, 0, 0, 0, 0, 0x80, 0x03, 2, 0, 0, 0, 0, 0, 0, 0xFF, 0}},
        {MODE_TELEOP_RUNNING,
         true,
         Pad(3, 0, 0, 0, -1, {1, 3}),
         {0, 1, 0, 3, 0, 0, 0, 0x0A, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0}},
        // The other game modes carry no controller, only their flags.
        {MODE_AUTONOMOUS_READY,
         true,
         Pad(5, 5, 5, 5, 0, {0}),
         {0, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0}},
        {MODE_AUTONOMOUS_RUNNING,
         true,
         Pad(5, 5, 5, 5, 0, {0}),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0}},
        {MODE_TELEOP_READY,
         true,
         Pad(5, 5, 5, 5, 0, {0}),
         {0, 1, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0}},
    };
    for (const Row& row : rows) {
        uint8_t message[kJoystickMessageSize];
        // This has to come first: the array is uninitialised, and PutJoystickBytes overwrites only
        // the controller part of what is filled in here.
        StartControllerMessage(row.nMode, message);
        if (ModeSendsControllers(row.bGame, row.nMode))
            PutJoystickBytes(row.pad, message + kJoystickBytesOffset);
        // The count before sending shows that exactly one message arrived, so back() below is this
        // row's message and not the one of an earlier row.
        size_t nBefore = brick->mailboxes[2].size();
        SendControllerMessage(*transport, 2, message, false);
        ASSERT_EQ(nBefore + 1, brick->mailboxes[2].size()) << "mode " << row.nMode;
        EXPECT_EQ(row.expected, brick->mailboxes[2].back()) << "mode " << row.nMode;
    }
    // The loop passed false for the click, so no tone may have reached the brick; the send below
    // passes true and adds exactly one.
    EXPECT_TRUE(brick->tones.empty());
    uint8_t message[kJoystickMessageSize];
    StartControllerMessage(MODE_ALL_STOPPED, message);
    SendControllerMessage(*transport, 2, message, true);
    EXPECT_EQ(std::vector<std::string>{"1500/65"}, brick->tones) << "the audible click before the message";
}

TEST_F(JoystickStationProtocolTest, ModesStartAndStopTheProgramsTheFileNames) {
    brick->files["auto.rxe"].data = Bytes(10, 1);
    brick->files["drive.rxe"].data = Bytes(10, 2);
    // No configuration file exists yet, and the reader answers with a marker text instead of an
    // empty name.
    EXPECT_EQ("No Teleop Pgm", ReadTeleopConfigFile(*transport, "FTCConfig.txt"));
    WriteTeleopConfigFile(*transport, "FTCConfig.txt", "drive.rxe");
    // The file holds the bare name, with no terminator and no line end.
    EXPECT_EQ(Bytes({'d', 'r', 'i', 'v', 'e', '.', 'r', 'x', 'e'}), brick->files["FTCConfig.txt"].data);
    std::string strTeleop = ReadTeleopConfigFile(*transport, "FTCConfig.txt");
    EXPECT_EQ("drive.rxe", strTeleop);

    std::vector<std::string> names;
    ASSERT_TRUE(ListTeleopPrograms(*transport, names));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "drive.rxe"));

    // Both names are passed on each call and the mode picks one: the tele-operation mode starts
    // drive.rxe, the autonomous mode further down auto.rxe, and All Stopped ends whichever runs.
    ApplyControllerMode(*transport, MODE_TELEOP_READY, "auto.rxe", strTeleop);
    EXPECT_EQ("drive.rxe", brick->strRunningProgram);
    std::string strRunning;
    // The name comes back as drive.rxe although the call speaks of autonomous: the answer is the
    // program running on the brick, whichever mode started it.
    EXPECT_TRUE(ReadAutonomousProgram(*transport, strRunning));
    EXPECT_EQ("drive.rxe", strRunning);
    ApplyControllerMode(*transport, MODE_ALL_STOPPED, "auto.rxe", strTeleop);
    EXPECT_EQ("", brick->strRunningProgram);
    ApplyControllerMode(*transport, MODE_AUTONOMOUS_READY, "auto.rxe", strTeleop);
    EXPECT_EQ("auto.rxe", brick->strRunningProgram);
    // Stopping first matters: with auto.rxe still running, the empty name checked below would not
    // show that the marker started nothing.
    ApplyControllerMode(*transport, MODE_ALL_STOPPED, "", "");
    // A marker text is never started; writing it only removes the file.
    ApplyControllerMode(*transport, MODE_TELEOP_READY, "", kNoTeleopPgm);
    EXPECT_EQ("", brick->strRunningProgram);
    WriteTeleopConfigFile(*transport, "FTCConfig.txt", kNoTeleopPgm);
    // count() is used because operator[] would itself create the entry whose absence is tested.
    EXPECT_EQ(0u, brick->files.count("FTCConfig.txt"));
    // Only a name's worth is read of an oversized file.
    brick->AddFile("FTCConfig.txt", Bytes(300, 'a'));
    EXPECT_EQ(std::string(50, 'a'), ReadTeleopConfigFile(*transport, "FTCConfig.txt"));
}

} // namespace
