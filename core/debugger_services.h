// What core needs of the debugger, kept here because the debugger builds on core: the factory of
// the program memory map (registered by the debugger), the collected debug-status reply, the
// robot's memory-map location, the debugger's window order and the joystick control names.
#pragma once
#include <cstdint>
#include <string>

// Makes the program memory map for the current platform; runs the debugger's registered factory,
// nothing before one is registered.
void CreateProgramMemoryMap();
using PfnCreateProgramMemoryMap = void (*)();
PfnCreateProgramMemoryMap SetCreateProgramMemoryMapHook(PfnCreateProgramMemoryMap pfn);

// The reply bytes of the debug-status message as the debugger collected them (padded with zero
// bytes to kDebugStatusReplySize); ParseDebugStatusBlock decodes it.
constexpr size_t kDebugStatusReplySize = 110;
extern std::string g_strDebugStatusReply;

// The robot's memory-map location, read by the debugger from the firmware variable
// "memoryMapAddress".
extern uint32_t g_nMemoryMapLocation;

// The z-order of the debugger's windows: kinds of debugger windows, -1 for an empty slot.
constexpr int kDebugWindowOrderSlots = 20;
struct DebugWindowOrder {
    int32_t count = 0;
    int32_t kinds[kDebugWindowOrderSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The name of a joystick control index: "None", "TopHatNorth" ... "Button1" ... "X2"; an index
// below 0 gives "Button1", above 20 "X2".
const char* GetJoystickButtonName(int nIndex);
extern const char* const g_apszJoystickButtonNames[21];

void ResetDebuggerServicesForTests();
