// The program memory map: where each task and subroutine of the downloaded program lies in the
// robot's code memory. The poll machine fills it from the firmware's table; the debugger turns
// program counters into "Task: name+0x0010" locations with it, finds the compiled instruction at
// a task's program counter, and dumps the layout into an information window. The RCX keeps five
// program slots of eight subroutines and up to ten tasks plus its datalog and free-space bounds;
// NXT and TETRIX keep one program of 20 tasks and 160 subroutines. One map exists at a time,
// made for the platform whenever the platform type is set.
#pragma once
#include <cstdint>
#include <string>

class CDocumentWithText;
class CInstruction;
class CCodeSegment;

class CProgramMemoryMap {
  public:
    virtual ~CProgramMemoryMap() = default;
    virtual uint32_t GetTaskStart(int nTask) const = 0;
    virtual uint32_t GetTaskEnd(int nTask) const = 0;
    virtual uint32_t GetSubStart(int nSub) const = 0;
    virtual uint32_t GetSubEnd(int nSub) const = 0;
    virtual void SetTaskStart(int /*nTask*/, uint32_t /*nAddress*/) {}
    virtual void SetProgramTaskStart(int /*nProgram*/, int /*nTask*/, uint32_t /*nAddress*/) {}
    virtual void SetSubStart(int /*nSub*/, uint32_t /*nAddress*/) {}
    virtual void SetProgramSubStart(int /*nProgram*/, int /*nSub*/, uint32_t /*nAddress*/) {}
    virtual int GetSubroutineCount() const = 0;
    virtual void SetMemoryInfo(int /*nIndex*/, uint32_t /*nAddress*/) {}
    virtual void Dump(CDocumentWithText* pDocument) = 0;
    virtual void Clear() = 0;
    virtual void FillGaps() = 0;
    // A task of -1 searches every task. Address 0 is always found (a task, offset 0).
    virtual bool Locate(int nTask, uint32_t nAddress, bool& bIsTask, int& nNumber,
                        uint32_t& nOffset) const = 0;
    virtual uint32_t GetFirstCodeAddress() const = 0;
    virtual uint32_t GetLastCodeAddress() const = 0;
};

// RCX: five program slots; the getters and Locate use the robot's current slot (the status block).
class CRcxMemoryMap : public CProgramMemoryMap {
  public:
    static constexpr int kPrograms = 5;
    static constexpr int kSubs = 8;
    static constexpr int kTaskPlaces = 20;

    CRcxMemoryMap() { Clear(); }
    uint32_t GetTaskStart(int nTask) const override;
    uint32_t GetTaskEnd(int nTask) const override;
    uint32_t GetSubStart(int nSub) const override;
    uint32_t GetSubEnd(int nSub) const override;
    void SetProgramTaskStart(int nProgram, int nTask, uint32_t nAddress) override;
    void SetProgramSubStart(int nProgram, int nSub, uint32_t nAddress) override;
    int GetSubroutineCount() const override { return kSubs; }
    void SetMemoryInfo(int nIndex, uint32_t nAddress) override;
    void Dump(CDocumentWithText* pDocument) override;
    void Clear() override;
    void FillGaps() override;
    bool Locate(int nTask, uint32_t nAddress, bool& bIsTask, int& nNumber, uint32_t& nOffset) const override;
    uint32_t GetFirstCodeAddress() const override { return subStart[0][0]; }
    uint32_t GetLastCodeAddress() const override { return datalogHead - 1; }

    uint32_t subStart[kPrograms][kSubs];
    uint32_t taskStart[kPrograms][kTaskPlaces];
    uint32_t datalogHead, nextDatalog, firstFree, lastAvailable;

  private:
    int Program() const;
    // The entries in robot-memory order: subroutines of every slot, task places, then the four.
    static constexpr int kEntries = kPrograms * (kSubs + kTaskPlaces) + 4;
    uint32_t& Entry(int n);
    uint32_t EntryValue(int n) const { return const_cast<CRcxMemoryMap*>(this)->Entry(n); }
};

// NXT and TETRIX: one program, tasks 0 to 19 then subroutines 0 to 159 in memory.
class CTaskMemoryMap : public CProgramMemoryMap {
  public:
    static constexpr int kTasks = 20;
    static constexpr int kSubs = 160;

    CTaskMemoryMap() { Clear(); }
    uint32_t GetTaskStart(int nTask) const override;
    uint32_t GetTaskEnd(int nTask) const override;
    uint32_t GetSubStart(int nSub) const override;
    uint32_t GetSubEnd(int nSub) const override;
    void SetTaskStart(int nTask, uint32_t nAddress) override;
    void SetSubStart(int nSub, uint32_t nAddress) override;
    int GetSubroutineCount() const override { return kSubs; }
    void Dump(CDocumentWithText* pDocument) override;
    void Clear() override;
    void FillGaps() override;
    bool Locate(int nTask, uint32_t nAddress, bool& bIsTask, int& nNumber, uint32_t& nOffset) const override;
    uint32_t GetFirstCodeAddress() const override { return taskStart[0]; }
    uint32_t GetLastCodeAddress() const override { return end - 1; }

    uint32_t subStart[kSubs];
    uint32_t taskStart[kTasks];
    uint32_t end;
};

// The one map; made at start-up (static initialisation) and anew for each platform type.
CProgramMemoryMap& GetProgramMemoryMap();
// Registers the factory with core, so that setting the platform type makes a fresh map.
void RegisterProgramMemoryMapFactory();
void ClearProgramMemoryMap();

// "Task offset start (0)", "Task: %s+0x%04X", "Sub: %s+0x%04X" or "BAD_LOC +0x%04X".
std::string FormatCodeLocation(int nTask, uint32_t nAddress);
// The compiled instruction at the task's program counter (the status block), or null.
CInstruction* FindInstructionAtTaskPC(int nTask);
// A code segment's robot start address: its subroutine's or task's start, 0 for other segments.
uint32_t GetCodeSegmentStartAddress(const CCodeSegment& segment);
// The robot's number of a code segment (breakpoints name code by it): RCX task i + (p + 2) * 20 and
// subroutine (i + 8p + 40) % 40 with p the robot's current program slot; NXT and TETRIX task i and
// subroutine i + the task count; -1 for other segments.
int GetCodeSegmentNumber(const CCodeSegment& segment);
