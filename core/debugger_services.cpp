/*
 * Keeps the state that core and the debugger share, so that core can run the debugger's memory-map
 * factory through a registered pointer, and clamps joystick control indexes into a fixed name
 * table.
 */
#include "core/debugger_services.h"

#include <atomic>

namespace {
std::atomic<PfnCreateProgramMemoryMap> g_pfnCreateProgramMemoryMap{nullptr};
} // namespace

std::string g_strDebugStatusReply;
uint32_t g_nMemoryMapLocation = 0;

void CreateProgramMemoryMap() {
    // One atomic load into a local serves both the test and the call, so a hook cleared in between
    // cannot cause a null call.
    if (auto pfn = g_pfnCreateProgramMemoryMap.load())
        pfn();
}

PfnCreateProgramMemoryMap SetCreateProgramMemoryMapHook(PfnCreateProgramMemoryMap pfn) {
    return g_pfnCreateProgramMemoryMap.exchange(pfn);
}

const char* const g_apszJoystickButtonNames[21] = {
    "None",     "TopHatNorth", "TopHatEast", "TopHatSouth", "TopHatWest", "Button1", "Button2",
    "Button3",  "Button4",     "Button5",    "Button6",     "Button7",    "Button8", "Button9",
    "Button10", "Button11",    "Button12",   "Y1",          "X1",         "Y2",      "X2",
};

const char* GetJoystickButtonName(int nIndex) {
    if (nIndex < 0)
        return g_apszJoystickButtonNames[5];
    if (nIndex > 20)
        return g_apszJoystickButtonNames[20];
    return g_apszJoystickButtonNames[nIndex];
}

void ResetDebuggerServicesForTests() {
    g_pfnCreateProgramMemoryMap = nullptr;
    g_strDebugStatusReply.clear();
    g_nMemoryMapLocation = 0;
}
