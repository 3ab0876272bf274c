// The controller station's side of the NXT: the 18-byte message that carries one or two game
// controllers and the competition mode into the brick's mailbox, the programs each mode starts
// or stops, and the small configuration file on the brick that names the tele-operation program.
// The joystick panel draws and reads the controls and calls these for every byte it sends.
#pragma once
#include "platform/joystick.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::nxt {
class CKestrafon;
}

enum eControllerMode : int {
    MODE_AUTONOMOUS_READY = 0,
    MODE_AUTONOMOUS_RUNNING = 1,
    MODE_TELEOP_READY = 2,
    MODE_TELEOP_RUNNING = 3,
    MODE_ALL_STOPPED = 4,
};

// Byte 0 zero, 1 the user mode, 2 stop program, 3-9 joystick 1, 10-16 joystick 2, 17 zero.
constexpr int kJoystickMessageSize = 18;
constexpr int kJoystickBytesOffset = 3;
constexpr int kJoystickBytesSize = 7;

// Link paused: shared by every panel; while set no message is sent.
extern bool g_bCommLinkPaused;

// What the tele-operation file names when it names no program.
inline constexpr const char* kNoTeleopPgm = "No Teleop Pgm";
inline constexpr const char* kNotPolled = "Not polled";
inline constexpr const char* kFileMissing = "File Missing";

// The UserMode and StopPgm flags of a mode.
void GetControllerModeFlags(int nMode, uint8_t& nUserMode, uint8_t& nStopPgm);
// The seven message bytes of one read controller: X1, Y1, X2, Y2, buttons 1-8, 9-10, the hat.
void PutJoystickBytes(const platform::JoystickState& state, uint8_t* pBytes);
// The message with no controller in it yet: the mode's flags, both hats centred (0 would be
// "North").
void StartControllerMessage(int nMode, uint8_t* pMessage);
// Whether a mode sends the controllers' state (the simple station always does).
bool ModeSendsControllers(bool bGameMode, int nMode);
// One tick's message into the competition mailbox, with the optional audible click first.
// The write's result does not matter: the next tick writes a fresh message.
void SendControllerMessage(platform::nxt::CKestrafon& transport, int nMailbox, const uint8_t* pMessage,
                           bool bAudible);

// A program name worth starting holds a '.' after its first character.
bool IsStartableName(const std::string& strName);
// A mode chosen on the station: All Stopped stops the running program, a Ready mode starts its
// program (the brick's own run mode takes it from there).
void ApplyControllerMode(platform::nxt::CKestrafon& transport, int nMode, const std::string& strAutonomous,
                         const std::string& strTeleop);
// The program running on the brick, else its default program; true when one is running.
bool ReadAutonomousProgram(platform::nxt::CKestrafon& transport, std::string& strName);
// The programs on the brick the tele-operation list offers; false when the brick did not answer.
bool ListTeleopPrograms(platform::nxt::CKestrafon& transport, std::vector<std::string>& names);
// The program the configuration file names, or what went wrong reading it ("No Teleop Pgm",
// "Bad File Size", "Bad File Read"). At most 50 bytes are read: a name, never a whole file.
std::string ReadTeleopConfigFile(platform::nxt::CKestrafon& transport, const std::string& strFile);
// Replaces the configuration file by one naming the program; a name that is no program only
// deletes it.
void WriteTeleopConfigFile(platform::nxt::CKestrafon& transport, const std::string& strFile,
                           const std::string& strProgram);
