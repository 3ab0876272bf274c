// The simulated RCX behind a simulated serial infrared tower, on a pseudo-terminal. The tower
// side echoes every byte the PC writes (keep-alive 0x00 and warm-up 0x55 runs are echoed and
// otherwise ignored); the robot side parses frames by message length, complemented or plain,
// answers with the complement of the opcode as received, and keeps robot state: ROM only or
// firmware, program slots with tasks and subroutines, the download context, variables and
// memory. Faults come on cue: a lost, corrupted, late or doubled reply byte, silence,
// byte-by-byte replies, garbled echo, an unsolicited frame, a pulled cable. Its time is a clock:
// the system's, or a virtual clock whose peer it is, so that late and byte-by-byte replies are
// bytes due at a time, not sleeps.
#pragma once
#include "platform/clock.h"
#include "sim/program_runner.h"
#include "sim/program_state.h"
#include "sim/virtual_clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

enum class EReplyFault { None, LoseByte, CorruptByte, LateByte, DoubleByte };

class CSimulatedRcx : private CVirtualClock::IPeer {
  public:
    // The PC's side of the line as the robot sees it: the bytes it has written to the robot, and
    // the bytes it has taken off the line (read, or waiting at a port it reads by polling).
    struct PcLine {
        int64_t nSent = 0;
        int64_t nTaken = 0;
        const void* pCounter = nullptr; // who counts them: a new counter starts from nothing
    };
    // Robots made from now on run on this clock, as its peers, and tell from fnPcLine whether
    // their bytes have arrived (null: the system's clock).
    static void UseVirtualClock(CVirtualClock* pClock, std::function<PcLine()> fnPcLine);
    // This robot does so from now on, with the line settled as it is.
    void RunOnClock(CVirtualClock* pClock, std::function<PcLine()> fnPcLine);
    // On the system's clock the program runs as fast as the machine allows, between the link's
    // messages, rather than at the robot's pace of a few thousand instructions a second.
    void SetFullSpeed(bool bFullSpeed) { m_bFullSpeed = bFullSpeed; }

    static constexpr int kProgramSlots = 5;
    static constexpr int kTasks = 10;
    static constexpr int kSubroutines = 8;
    static constexpr int kProgramMemory = 6000; // bytes for the code of all slots

    CSimulatedRcx();
    ~CSimulatedRcx();
    CSimulatedRcx(const CSimulatedRcx&) = delete;
    CSimulatedRcx& operator=(const CSimulatedRcx&) = delete;

    // The device the link opens (/dev/pts/N); empty when no pseudo-terminal could be made.
    const std::string& GetPortPath() const { return m_strPortPath; }

    // ---- Robot state ----
    void SetFirmware(bool bInstalled);
    bool HasFirmware() const;
    void SetValue(int nSource, int nIndex, int32_t nValue);
    int32_t GetValue(int nSource, int nIndex) const;
    void SetMemory(uint32_t nAddress, const std::vector<uint8_t>& bytes);
    bool IsComplementMode() const;
    int GetBaudIndex() const;
    int GetTaskSize(int nSlot, int nTask) const;
    int GetSubroutineSize(int nSlot, int nSubroutine) const;
    // The running program as the debugger sees it (program_state.h), changed under the robot's lock.
    void EditProgram(const std::function<void(CSimProgramState&)>& fnEdit);
    CSimProgramState GetProgram() const;
    // The downloaded program runs on the robot's own thread: every slot's code laid out from
    // kCodeBase, the memory map at kMemoryMapAt (firmware variable "memoryMapAddress" names it),
    // the current slot's tasks and subroutines in the interpreter. Tests that set the program
    // state by hand download nothing, and the state stays theirs.
    static constexpr uint16_t kCodeBase = 0x4000;
    static constexpr uint16_t kMemoryMapAt = 0x3C00;
    // The robot the program drives: clock, motors, sensors, timers, sounds (robot_devices.h).
    void EditRobot(const std::function<void(CSimRobot&)>& fnEdit);
    CSimRobot GetRobot() const;
    // A global word of the running program (0 without one).
    int32_t GetGlobalWord(int nIndex) const;

    // ---- What the PC sent ----
    // Every byte the PC wrote, in order.
    std::vector<uint8_t> ReceivedBytes() const;
    // The messages the robot took (opcode as received, then the data bytes).
    std::vector<std::vector<uint8_t>> Messages() const;
    // Waits until at least n messages were taken; false after nMsec.
    bool WaitForMessages(size_t n, int nMsec) const;
    // Waits until at least n bytes came from the PC; false after nMsec.
    bool WaitForBytes(size_t n, int nMsec) const;
    void ClearHistory();

    // ---- Faults (each applies to the next reply, then clears) ----
    void InjectReplyFault(EReplyFault eFault, int nByteIndex, int nDelayMsec = 0);
    // Replies are not sent while silent.
    void SetSilent(bool bSilent);
    // Each reply byte goes out on its own, nDelayMsec apart.
    void SetByteByByte(bool bOn, int nDelayMsec = 2);
    // The echo of the next frame has n bytes garbled.
    void CorruptNextEcho(int nBytes);
    // Writes a frame to the PC as the robot would send it unasked.
    void SendUnsolicited(const std::vector<uint8_t>& bytes);
    // The cable is pulled: the pseudo-terminal closes.
    void PullCable();
    // A noisy line from now on: each byte to the robot and each reply byte is lost with a chance
    // of 1 in nOneIn (0: none), drawn from a sequence that nSeed starts.
    void SetLineLoss(int nOneIn, uint32_t nSeed = 1);
    // Bytes the noisy line has lost so far.
    int64_t LineBytesLost() const;
    // The number of replies sent so far.
    int RepliesSent() const;
    // Called on the robot's thread with each message it takes, before it answers (null: none).
    void SetMessageHook(std::function<void(const std::vector<uint8_t>&)> fnHook);

    // ---- What transfers left on the robot (rcx_sim_transfer.cpp) ----
    std::vector<uint8_t> GetTaskCode(int nSlot, int nTask) const;
    std::vector<uint8_t> GetSubroutineCode(int nSlot, int nSubroutine) const;
    std::vector<uint8_t> GetMemory(uint32_t nAddress, size_t nCount) const;
    // Every slot's tasks and subroutines gone, as after a fresh start.
    void ClearPrograms();
    // Complete firmware downloads whose checksum matched, and the start address of the last.
    int GoodFirmwareDownloads() const;
    int FirmwareStartAddress() const;
    // Counting reply bytes from now (or from the reply to the first message with the opcode
    // nFromOpcode, bit 0x08 ignored), the Nth (1-based) is lost or corrupted; then the count stops.
    void InjectNthReplyByteFault(EReplyFault eFault, int nNth, int nFromOpcode = -1);
    // Whether the armed Nth-byte fault has been applied.
    bool NthReplyByteFaultApplied() const;

    // The reply frame for a message (preamble, complements as the mode says, checksum).
    std::vector<uint8_t> BuildReply(const std::vector<uint8_t>& reply, bool bComplement) const;
    // Bytes of a message with this opcode (bit 0x08 ignored), from the first data bytes.
    static int MessageLength(const std::vector<uint8_t>& head);

  private:
    // The clock's peer.
    bool IsSettled(int64_t nNow) override;
    int64_t NextDueTicks() override;
    void TimeMoved() override;
    void Resync() override;
    void ClockGone() override;
    int64_t Progress() override;
    // Writes the reply bytes whose time has come (under m_mutex).
    void WriteDueOutput();
    void WriteLocked(const std::vector<uint8_t>& bytes);
    void Run();
    void TakeByte(uint8_t b);
    void Dispatch(const std::vector<uint8_t>& message);
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& message, bool& bModeAfter, int& nBaudAfter);
    void WriteBytes(const std::vector<uint8_t>& bytes);
    // The download and firmware messages; false for any other (under m_mutex).
    bool AnswerTransfer(const std::vector<uint8_t>& message, std::vector<uint8_t>& reply);
    // The Nth-byte fault when it falls into this frame (under m_mutex).
    void TakeNthByteFault(int nOpcode, size_t nFrameBytes, EReplyFault& eFault, int& nFaultByte);

    // The clock's time, read while the clock cannot go (a virtual clock's end swaps it).
    int64_t ClockMsec();
    int64_t ClockTicks();
    std::mutex m_clockMutex;
    std::atomic<IClock*> m_pClock;
    std::atomic<CVirtualClock*> m_pVirtualClock{nullptr};
    std::atomic<bool> m_bFullSpeed{false};
    std::function<PcLine()> m_fnPcLine;
    std::string m_strPortPath;
    int m_nMaster = -1;
    int m_nSlave = -1;
    int m_anWake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};

    std::mutex m_hookMutex;
    std::function<void(const std::vector<uint8_t>&)> m_fnMessageHook;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<uint8_t> m_received;
    std::vector<std::vector<uint8_t>> m_messages;
    std::vector<uint8_t> m_pendingUnsolicited;
    // Robot state.
    bool m_bFirmware = true;
    bool m_bComplement = true;
    int m_nBaudIndex = 0;
    std::map<std::pair<int, int>, int32_t> m_values;
    CSimProgramState m_program{kTasks, true};
    std::vector<uint8_t> m_memory;
    int m_anTaskSizes[kProgramSlots][kTasks] = {};
    int m_anSubroutineSizes[kProgramSlots][kSubroutines] = {};
    struct DownloadContext {
        bool bActive = false;
        bool bTask = true;
        int nNumber = 0;
        int nSize = 0;
        int nReceived = 0;
    } m_download;
    // Where the blocks of the download in progress go, and the last block taken (a retried block
    // is taken again in its place).
    struct TransferState {
        bool bFirmware = false;
        int nFirmwareStart = 0;
        int nFirmwareChecksum = 0;
        int nLastBlock = -1;
        int nLastOffset = 0;
        int nLastLength = 0;
        std::vector<uint8_t> code;
    } m_transfer;
    std::vector<uint8_t> m_taskCode[kProgramSlots][kTasks];
    std::vector<uint8_t> m_subroutineCode[kProgramSlots][kSubroutines];
    // The downloaded program into the interpreter and the memory map (under m_mutex).
    void LoadDownloadedProgram();
    CSimProgramRunner m_runner{m_program, [this](bool bTask, int i) {
                                   const int p = m_program.nProgramSlot;
                                   return bTask ? i + (p + 2) * 20 : (i + 8 * p + 40) % 40;
                               }};
    int m_nGoodFirmwareDownloads = 0;
    int m_nFirmwareStart = 0;
    bool m_bFirmwareIncomplete = false;
    bool m_bFirmwareRuns = true; // the image in memory (the robot's own, or the last sent) is a firmware
    EReplyFault m_eNthFault = EReplyFault::None;
    int64_t m_nNthFaultByte = 0; // bytes left before the faulty one; 0 none armed
    bool m_bNthFaultApplied = false;
    int m_nNthFaultFromOpcode = -1; // counting waits for this opcode; -1 counts at once
    // The noisy line (under m_mutex).
    bool LoseLineByte();
    int m_nLossOneIn = 0;
    uint32_t m_nLossState = 1;
    int64_t m_nLineBytesLost = 0;
    // Faults.
    EReplyFault m_eFault = EReplyFault::None;
    int m_nFaultByte = 0;
    int m_nFaultDelay = 0;
    bool m_bSilent = false;
    bool m_bByteByByte = false;
    int m_nByteDelay = 2;
    int m_nEchoCorruptions = 0;
    int m_nReplies = 0;
    bool m_bPulled = false;
    // The frame parser.
    std::vector<uint8_t> m_frame; // raw bytes of the frame in progress, from the opcode
    // Reply bytes on their way, each due at a time (ticks); input waits while any are.
    struct DueBytes {
        int64_t nDue;
        std::vector<uint8_t> bytes;
    };
    std::deque<DueBytes> m_output;
    // The line as the robot counts it: bytes taken from the PC and written to it, and what the
    // PC's counts differed by when the line was last found settled with nothing moving.
    bool m_bBusy = false;
    int64_t m_nBytesIn = 0;
    int64_t m_nBytesOut = 0;
    int64_t m_nInOffset = 0;
    int64_t m_nOutOffset = 0;
    // A new counter on the PC's side is taken up once the line has been still for a moment.
    const void* m_pPcCounter = nullptr;
    PcLine m_lastLine;
    int64_t m_nLastIn = 0, m_nLastOut = 0;
    std::chrono::steady_clock::time_point m_lastMove;
};

} // namespace sim
