// The PC's game controllers: one program-wide table of device records, found, acquired, polled
// and read through SDL2's joystick layer (which reads the Linux input devices). The records keep
// the shape the joystick station relies on: four axes scaled to -128..+127, the first hat in
// hundredths of degrees (-1 centred), 128 buttons; each operation gives a result code and, where
// it has one, a constant text for the station's status control. User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

struct _SDL_Joystick;

namespace platform {

// Result codes of the device operations.
enum : int32_t {
    JOY_OK = 0,
    JOY_NOEFFECT = 1, // already acquired or nothing new
    JOYERR_FAIL = -1,
    JOYERR_NOTACQUIRED = -2,
    JOYERR_INPUTLOST = -3,
    JOYERR_UNPLUGGED = -4,
    JOYERR_OTHERAPPHASPRIO = -5,
    JOYERR_NOTINITIALIZED = -6,
    JOYERR_INVALIDPARAM = -7,
    JOYERR_PENDING = -8,
};

struct TJoystickDevice {
    int32_t hrAcquire = -1;
    int32_t hrPoll = -1;
    bool bWasAcquired = false; // tells "Joystick Removed" from "Joystick Not Equipped"
    std::string strName;
    _SDL_Joystick* pDevice = nullptr;
    bool bAcquired = false;
};

// One read of a controller.
struct JoystickState {
    int32_t lX = 0, lY = 0, lZ = 0, lRz = 0;
    int32_t rgdwPOV[4] = {-1, -1, -1, -1};
    uint8_t rgbButtons[128] = {}; // 0x80 while pressed
};

constexpr int kMaxJoystickDevices = 32;
extern TJoystickDevice g_joystickDevices[kMaxJoystickDevices];
extern int g_nJoystickDevices;

// The device operations' texts.
extern const char* const kJoystickNotEquipped;
extern const char* const kJoystickRemoved;

// (Re)builds the table from the attached controllers, releasing the devices the records still
// hold first; 0, or the failing step's result.
int32_t EnumerateJoysticks();
int32_t AcquireJoystick(TJoystickDevice& device, const char*& pszText);
int32_t PollJoystick(TJoystickDevice& device, const char*& pszText);
// 0 or 1: the device can be read now.
int32_t PollOrReacquireJoystick(TJoystickDevice& device, const char*& pszText);
int32_t ReadJoystickState(TJoystickDevice& device, JoystickState& state, const char*& pszText);
void ReleaseJoystick(TJoystickDevice& device);
void ReleaseAllJoysticks();
// Releases every record and the joystick layer itself (program exit, tests).
void ShutdownJoysticks();

} // namespace platform
