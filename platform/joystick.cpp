/*
 * Finds game controllers through SDL and gives out their state by way of a fixed table of records.
 * EnumerateJoysticks comes first: it starts SDL's joystick layer and opens the devices into the
 * table from its front. After that a record is acquired, polled and read in that order, since the
 * poll refreshes SDL's values and the read just copies them out. Being acquired is a flag kept
 * here and checked against whether SDL still sees the device. ShutdownJoysticks closes the devices
 * before it stops the layer.
 */
#include "platform/joystick.h"

#include "platform/system_library.h"

#include <SDL.h>

namespace platform {

TJoystickDevice g_joystickDevices[kMaxJoystickDevices];
// Enumeration packs the opened devices into the records below this count. Releasing a single
// record does not lower it, so a record below the count can still have a null pDevice.
int g_nJoystickDevices = 0;

const char* const kJoystickNotEquipped = "Joystick Not Equipped";
const char* const kJoystickRemoved = "Joystick Removed";

namespace {

// True from a successful start until ShutdownJoysticks, which stops SDL only when this is set.
bool g_bJoysticksStarted = false;

// SDL2 and the sound and display libraries it brings (some twenty) are loaded when the joystick
// station first looks for controllers, not at every start of the IDE.
#define VELTRA_SDL_CALLS(X)                                                                                  \
    X(SDL_SetHint)                                                                                           \
    X(SDL_InitSubSystem)                                                                                     \
    X(SDL_QuitSubSystem)                                                                                     \
    X(SDL_Quit)                                                                                              \
    X(SDL_JoystickUpdate)                                                                                    \
    X(SDL_NumJoysticks)                                                                                      \
    X(SDL_JoystickNameForIndex)                                                                              \
    X(SDL_JoystickOpen)                                                                                      \
    X(SDL_JoystickClose)                                                                                     \
    X(SDL_JoystickGetAttached)                                                                               \
    X(SDL_JoystickNumAxes)                                                                                   \
    X(SDL_JoystickNumHats)                                                                                   \
    X(SDL_JoystickNumButtons)                                                                                \
    X(SDL_JoystickGetAxis)                                                                                   \
    X(SDL_JoystickGetHat)                                                                                    \
    X(SDL_JoystickGetButton)

struct SdlCalls {
// decltype takes each pointer's type from SDL's own declaration, so a call through the table is
// type-checked like a direct one.
#define VELTRA_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    VELTRA_SDL_CALLS(VELTRA_SDL_MEMBER)
#undef VELTRA_SDL_MEMBER
    bool bLoaded = false;
};

// Only called once the library is known to be there: a device exists only after it loaded.
const SdlCalls& Sdl() {
    // Built once, on the first call; a failed load is remembered too, so bLoaded then stays false
    // for the rest of the run. The pointers are used after the local library object is gone and
    // need the library to stay loaded.
    static const SdlCalls calls = [] {
        SdlCalls c;
        CSystemLibrary library("libSDL2-2.0.so.0");
#define VELTRA_SDL_LOOKUP(name) library.LookUp(#name, c.name);
        VELTRA_SDL_CALLS(VELTRA_SDL_LOOKUP)
#undef VELTRA_SDL_LOOKUP
        c.bLoaded = library.IsUsable();
        return c;
    }();
    return calls;
}

// Leaves strName and pDevice alone, so it can run on a device that has just been opened.
void ResetRecord(TJoystickDevice& device) {
    device.hrAcquire = -1;
    device.hrPoll = -1;
    device.bWasAcquired = false;
    device.bAcquired = false;
}

// SDL's axes run from -32768 to 32767; the station's bytes want -128..+127.
int32_t ScaleAxis(int16_t nValue) {
    // The shift divides by 256 and rounds down: -32768 gives -128, 32767 gives 127, and -1 gives
    // -1 rather than 0.
    return int32_t(nValue) >> 8;
}

// Angles run clockwise from up, so right and down together give 13500. A centred hat, or a mix of
// directions that is not listed, gives -1.
int32_t HatToPov(uint8_t nHat) {
    switch (nHat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return -1;
    }
}

} // namespace

int32_t EnumerateJoysticks() {
    if (!g_bJoysticksStarted) {
        // The station reads the controllers whether or not its window has the focus.
        if (!Sdl().bLoaded)
            return JOYERR_NOTINITIALIZED; // as when SDL finds no joystick layer
        Sdl().SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (Sdl().SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return JOYERR_NOTINITIALIZED;
        // Set after success alone, so a failed start is tried again at the next enumeration.
        g_bJoysticksStarted = true;
    }
    // The old device objects go before the new ones are opened, so that a re-plugged controller
    // is opened afresh.
    ReleaseAllJoysticks();
    g_nJoystickDevices = 0;
    // Lets SDL notice controllers plugged in or pulled out since its last update before they are
    // counted.
    Sdl().SDL_JoystickUpdate();
    int nAttached = Sdl().SDL_NumJoysticks();
    for (int i = 0; i < nAttached && g_nJoystickDevices < kMaxJoystickDevices; ++i) {
        TJoystickDevice& device = g_joystickDevices[g_nJoystickDevices];
        const char* pszName = Sdl().SDL_JoystickNameForIndex(i);
        device.strName = pszName ? pszName : "";
        device.pDevice = Sdl().SDL_JoystickOpen(i);
        // A controller that does not open leaves the count as it is, and the next one takes over
        // its record: with the second of three failing, the first and third land in records 0 and
        // 1.
        if (device.pDevice)
            ++g_nJoystickDevices;
    }
    for (TJoystickDevice& device : g_joystickDevices)
        ResetRecord(device);
    return JOY_OK;
}

// Nothing is claimed from SDL: the result follows from whether the device is still attached and
// whether the flag is already set. An unplugged device gets the default text, and JOY_NOEFFECT
// leaves pszText as the caller had it.
int32_t AcquireJoystick(TJoystickDevice& device, const char*& pszText) {
    if (!device.pDevice) {
        pszText = kJoystickNotEquipped;
        return JOYERR_INVALIDPARAM;
    }
    device.hrPoll = -1;
    int32_t hr = JOY_OK;
    if (!Sdl().SDL_JoystickGetAttached(device.pDevice))
        hr = JOYERR_UNPLUGGED;
    else if (device.bAcquired)
        hr = JOY_NOEFFECT;
    device.hrAcquire = hr;
    switch (hr) {
    case JOY_OK:
        pszText = nullptr;
        [[fallthrough]];
    case JOY_NOEFFECT:
        device.bWasAcquired = true;
        device.bAcquired = true;
        break;
    case JOYERR_OTHERAPPHASPRIO:
        pszText = "Other Application Using Joystick";
        break;
    case JOYERR_NOTINITIALIZED:
        pszText = "Err: Internal Application";
        break;
    case JOYERR_INVALIDPARAM:
        pszText = "Err: Internal Parameters";
        break;
    default:
        pszText = "Joystick Bad State";
        break;
    }
    return hr;
}

int32_t PollJoystick(TJoystickDevice& device, const char*& pszText) {
    if (!device.pDevice) {
        pszText = "Err: Internal Application";
        return JOYERR_INVALIDPARAM;
    }
    Sdl().SDL_JoystickUpdate();
    int32_t hr = JOY_OK;
    if (!Sdl().SDL_JoystickGetAttached(device.pDevice)) {
        hr = JOYERR_INPUTLOST;
        // A lost device no longer counts as acquired, so polls cannot report JOY_OK again until an
        // acquire succeeds.
        device.bAcquired = false;
    } else if (!device.bAcquired) {
        hr = JOYERR_NOTACQUIRED;
    }
    device.hrPoll = hr;
    if (hr == JOYERR_NOTACQUIRED)
        pszText = "Err: Joystick Not Acquired";
    else if (hr == JOYERR_INPUTLOST)
        pszText = "Device Input Lost";
    else if (hr == JOY_OK)
        pszText = nullptr;
    return hr;
}

// A freshly opened record polls as not acquired, is acquired, and polls again as JOY_OK. With the
// controller unplugged the acquire fails, and the caller gets JOYERR_NOTACQUIRED with the
// acquire's text, not the poll's JOYERR_INPUTLOST. A record without a device returns
// JOYERR_INVALIDPARAM from the first poll and is not acquired.
int32_t PollOrReacquireJoystick(TJoystickDevice& device, const char*& pszText) {
    int32_t hr = PollJoystick(device, pszText);
    if (hr != JOYERR_NOTACQUIRED && hr != JOYERR_INPUTLOST)
        return hr;
    hr = AcquireJoystick(device, pszText);
    if (hr != JOY_OK && hr != JOY_NOEFFECT)
        return JOYERR_NOTACQUIRED;
    hr = PollJoystick(device, pszText);
    return hr;
}

// Gives the values of SDL's last update and makes no update itself, so poll first. On the error
// returns state keeps what the caller had in it.
int32_t ReadJoystickState(TJoystickDevice& device, JoystickState& state, const char*& pszText) {
    if (!device.pDevice) {
        pszText = "Err: Internal Application";
        return -1;
    }
    if (!Sdl().SDL_JoystickGetAttached(device.pDevice)) {
        pszText = "Err: Joystick Read failed";
        return JOYERR_INPUTLOST;
    }
    if (!device.bAcquired) {
        pszText = "Err: Joystick Not Acquired";
        return JOYERR_NOTACQUIRED;
    }
    state = JoystickState{};
    // SDL's axes 0 to 3 go to these fields in this order; an axis the controller lacks stays 0,
    // and a hat it lacks stays -1.
    int32_t* apAxes[4] = {&state.lX, &state.lY, &state.lZ, &state.lRz};
    int nAxes = Sdl().SDL_JoystickNumAxes(device.pDevice);
    for (int i = 0; i < 4 && i < nAxes; ++i)
        *apAxes[i] = ScaleAxis(Sdl().SDL_JoystickGetAxis(device.pDevice, i));
    int nHats = Sdl().SDL_JoystickNumHats(device.pDevice);
    for (int i = 0; i < 4 && i < nHats; ++i)
        state.rgdwPOV[i] = HatToPov(Sdl().SDL_JoystickGetHat(device.pDevice, i));
    int nButtons = Sdl().SDL_JoystickNumButtons(device.pDevice);
    for (int i = 0; i < 128 && i < nButtons; ++i)
        state.rgbButtons[i] = Sdl().SDL_JoystickGetButton(device.pDevice, i) ? 0x80 : 0;
    pszText = nullptr;
    return JOY_OK;
}

// Can be repeated on a released record: the null check then skips SDL, which may not even be
// loaded.
void ReleaseJoystick(TJoystickDevice& device) {
    if (device.pDevice) {
        Sdl().SDL_JoystickClose(device.pDevice);
        device.pDevice = nullptr;
    }
    ResetRecord(device);
}

void ReleaseAllJoysticks() {
    for (TJoystickDevice& device : g_joystickDevices)
        ReleaseJoystick(device);
}

void ShutdownJoysticks() {
    // Devices are closed while SDL still runs; SDL_Quit then ends every SDL subsystem in the
    // process, not the joystick one alone.
    ReleaseAllJoysticks();
    g_nJoystickDevices = 0;
    if (g_bJoysticksStarted) {
        Sdl().SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        Sdl().SDL_Quit();
        g_bJoysticksStarted = false;
    }
}

} // namespace platform
