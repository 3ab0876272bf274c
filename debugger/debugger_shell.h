// What the debugger needs of the application shell above it (docking contexts, menus, the
// message log, the program views) and of the clock. The application registers its shell at
// start-up; tests register a recorder and a clock they step by hand.
#pragma once
#include <cstdint>
#include <string>

class IDebuggerShell {
  public:
    virtual ~IDebuggerShell() = default;
    virtual void SaveDockingState() {}
    virtual void LoadDockingContext(const std::string& /*strContext*/) {}
    virtual void RefreshDynamicMenus(bool /*bForce*/) {}
    virtual void BringMessageLogToFront() {}
    // Marker bits 0x80000000 and 0x40000000 off in every document.
    virtual void ClearProgramCounterMarkers() {}
    virtual bool HasCompiledProgram() { return false; }
};
// Null restores the shell that does nothing.
void SetDebuggerShell(IDebuggerShell* pShell);
IDebuggerShell& GetDebuggerShell();

// The poll's time: milliseconds since the start and the short sleeps of the polling delay.
class IDebugClock {
  public:
    virtual ~IDebugClock() = default;
    virtual int64_t NowMsec() = 0;
    virtual void SleepMsec(int nMsec) = 0;
};
IDebugClock& SystemDebugClock();
