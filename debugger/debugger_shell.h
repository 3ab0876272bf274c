// What the debugger needs of the application shell above it (docking contexts, menus, the
// message log, the program views) and of the clock. The application registers its shell at
// start-up; tests register a recorder and a clock they step by hand.
#pragma once
#include "core/syntax_object.h"
#include "platform/clock.h"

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
    // The kind of program view that is active: none, a source or listing view, an assembly listing.
    enum { kNoProgramView = 0, kSourceProgramView = 1, kAssemblyProgramView = 2 };
    virtual int GetActiveProgramViewKind() { return kSourceProgramView; }
    // Marks the source line of a task's program counter (marker 0x80000000 stopped, 0x40000000
    // running) in its view, opening the file when needed.
    virtual void ShowProgramCounterLine(int /*nFileIndex*/, int /*nLine*/, uint32_t /*nMarker*/) {}
    // The same in the open source listing and disassembly: the line of the instruction (by its
    // serial), in a listing that lists the instruction's source position.
    virtual void ShowProgramCounterInListings(uint32_t /*nInstructionSerial*/,
                                              const CSourcePosition& /*position*/, uint32_t /*nMarker*/) {}
    // The document of a compiled source file, when it is open (breakpoint markers live there).
    virtual class CDocumentWithText* GetSourceDocument(int /*nFileIndex*/) { return nullptr; }
    // Opens the file of the position in the editor and puts the caret on its line.
    virtual void ShowSourcePosition(const CSourcePosition& /*position*/) {}
};
// Null restores the shell that does nothing.
void SetDebuggerShell(IDebuggerShell* pShell);
IDebuggerShell& GetDebuggerShell();

// The poll's time: milliseconds since the start and the short sleeps of the polling delay.
using IDebugClock = IClock;
IDebugClock& SystemDebugClock();
