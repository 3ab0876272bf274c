// A simulated NXT brick behind the NXT transport's byte pipe. It answers the NXT's direct and
// system commands, the boot loader's text commands and our frame for the system's messages
// from a model of a brick: files, flash, the running program, battery, name, Bluetooth address
// and pairing, sensor and motor ports, I2C devices, mailboxes, and, with our firmware, variables,
// memory, parameters and the debugger's blocks. It misbehaves on cue (CSimNxtFaults).
#pragma once
#include "platform/nxt/nxt_pipe.h"
#include "sim/program_runner.h"
#include "sim/program_state.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sim {

enum class ENxtFault {
    None,
    FailTransfer,   // the Nth transfer fails (a write is not delivered, a read loses its reply)
    DropReply,      // the reply to the Nth transfer never comes
    CorruptReply,   // one byte of the next reply after the Nth transfer is changed
    StopAnswering,  // from the Nth transfer on, the brick takes commands and answers none
    PullCable,      // from the Nth transfer on, the connection is gone
    DuplicateReply, // the reply to (or read by) the Nth transfer comes twice, the copy next
};

struct CSimNxtFaults {
    ENxtFault eKind = ENxtFault::None;
    int nAtTransfer = 0; // 1-based count of pipe transfers (writes and reads) since reset
    int nTransfers = 0;  // transfers seen so far
    bool bTriggered = false;
};

// A scripted device on an I2C port: given the bytes written and the reply length, the reply.
using SimI2CDevice =
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& written, size_t nReplyLength)>;

struct CSimNxtFile {
    std::vector<uint8_t> data;
    size_t nDeclaredSize = 0;
    bool bComplete = true; // false while (or when left) open for writing with bytes missing
};

struct CSimInputPort {
    int nType = 0, nMode = 0, nRaw = 0, nNormalized = 0, nScaled = 0, nCalibrated = 0;
    SimI2CDevice device;
    bool bBusError = false;
    int nPendingPolls = 0; // status polls answered "pending" after a write
    std::vector<uint8_t> reply;
    int nPendingLeft = 0;
};

struct CSimOutputPort {
    int nPower = 0, nMode = 0, nRegulation = 0, nTurnRatio = 0, nRunState = 0;
    uint32_t nTachoLimit = 0;
    int32_t nTachoCount = 0, nBlockCount = 0, nRotationCount = 0;
};

class CSimNxtBrick {
  public:
    CSimNxtBrick(std::string strName, std::string strAddress);

    // ---- the model, open to tests
    std::string strName;
    std::string strAddress; // twelve hexadecimal digits
    int nBatteryMillivolts = 8200;
    bool bStandardFirmware = false;
    int nFirmwareVersion = 798;
    bool bBootMode = false;
    bool bOnUsb = true;
    bool bInBluetoothReach = true;
    std::string strBluetoothPasskey = "8063";
    uint32_t nSleepTimeoutMsec = 600000;
    size_t nUserFlash = 128 * 1024;
    std::map<std::string, CSimNxtFile> files;
    std::vector<uint8_t> flash;                        // 256 KB from 0x100000
    std::vector<uint8_t> variables;                    // our firmware's variable memory
    std::map<uint32_t, uint8_t> memory;                // further memory bytes by address
    std::map<std::pair<int, int>, int32_t> parameters; // {source, index} -> value
    std::vector<uint8_t> hubBlock, deviceBlock, servoBlock, screen;
    std::deque<uint8_t> debugStream;
    uint8_t abyPid[3][2][3] = {};
    std::string strRunningProgram;
    // The running program as the debugger sees it (program_state.h): 20 tasks, little-endian.
    CSimProgramState program{20, false};
    // A downloaded program image, once started, runs here: it is laid out at kProgramImageAt with
    // its flash pointer map in front (system value {24, 2} names the place), and every telegram
    // the brick takes lets it run kInstructionsPerTelegram instructions. A started file that is no
    // program image leaves the state to the test that sets it.
    static constexpr uint32_t kProgramImageAt = 0x00300000;
    static constexpr int kInstructionsPerTelegram = 40;
    // Instead, the program runs as fast as the machine allows for a slice of real time per
    // telegram (for the runs where nothing measures the robot's pace).
    bool bFullSpeed = false;
    static constexpr int kFullSpeedSliceMicros = 2000;
    CSimProgramRunner runner{program,
                             [this](bool bTask, int i) { return bTask ? i : i + program.GetTaskCount(); }};
    std::vector<std::vector<uint8_t>> robotMessages; // every message of our frame, as sent
    bool bStartSuspended = false;                    // the next program start holds at its first instruction
    bool bProgramEndsAtOnce = false;                 // a started program is over before anyone asks
    std::string strLastDownloadedProgram;
    std::deque<std::vector<uint8_t>> mailboxes[20];
    CSimInputPort inputs[4];
    CSimOutputPort outputs[3];
    std::vector<std::string> tones; // "freq/duration" of every tone played
    std::vector<std::string> soundsPlayed;
    bool bFactoryResetDone = false;
    CSimNxtFaults faults;
    // A brick whose file search never ends: after its files, every next search finds another.
    bool bEndlessFileSearch = false;
    // A brick whose file search misstates sizes: each found file's size as this gives it from the
    // name and the true size (null: the true size). Opening the file still gives the true one.
    std::function<uint32_t(const std::string& strFile, uint32_t nSize)> fnSearchSize;
    // A firmware that does not start: after the boot the brick takes commands and answers none.
    bool bFlashedFirmwareHangs = false;
    // Every file opened for writing, in order (tests of what is written back when).
    std::vector<std::string> filesOpenedForWrite;
    void NoteFileOpenedForWrite(const std::string& strFile) { filesOpenedForWrite.push_back(strFile); }

    // A file with the given bytes, as a download would leave it.
    void AddFile(const std::string& strFile, const std::vector<uint8_t>& data);
    bool HasWholeFile(const std::string& strFile, const std::vector<uint8_t>& data) const;
    void InjectFault(ENxtFault eKind, int nAtTransfer);
    std::string UsbResource() const;
    std::string BootResource() const;
    std::string BluetoothResource() const;
    // The transfers and commands the brick has seen, for tests that count them.
    int nCommandsSeen = 0;

    // ---- behind the pipe
    // One telegram in; the reply, if the command asks for one.
    bool HandleTelegram(const std::vector<uint8_t>& telegram, std::vector<uint8_t>& reply);
    // Boot-loader text in; bytes to send back are appended to out.
    void HandleBootText(const uint8_t* pData, size_t nLength, std::vector<uint8_t>& out);
    // Counts one transfer and tells which fault, if any, hits it.
    ENxtFault NextTransfer();
    bool IsCablePulled() const { return m_bCablePulled; }
    // The cable back in and the brick answering again (after a fault test).
    void Revive() {
        m_bCablePulled = m_bSilent = false;
        faults = CSimNxtFaults();
        ++nGeneration;
    }
    bool IsSilent() const { return m_bSilent; }
    int nGeneration = 0; // goes up on every restart; pipes to an older one are dead

  private:
    struct Handle {
        std::string strFile;
        bool bWrite = false;
        bool bSearch = false;
        std::string strPattern;
        size_t nPos = 0;
    };
    bool SystemCommand(uint8_t nOpcode, const std::vector<uint8_t>& t, std::vector<uint8_t>& r);
    bool DirectCommand(uint8_t nOpcode, const std::vector<uint8_t>& t, std::vector<uint8_t>& r);
    bool OwnFrame(uint8_t nOpcode, const std::vector<uint8_t>& t, std::vector<uint8_t>& r);
    std::vector<uint8_t> RobotMessage(const std::vector<uint8_t>& message, size_t nReplyLength,
                                      uint8_t& nStatus);
    bool ReadBlock(int nBlock, size_t nOffset, size_t nCount, std::vector<uint8_t>& out);
    uint8_t MemoryByte(uint32_t nAddress) const;
    bool FindFrom(Handle& h, std::vector<uint8_t>& r);
    // Lays the image out and loads it into the runner; false, with nothing changed, for a file
    // that is no program image or whose tables point outside it.
    bool LoadProgramImage(const std::vector<uint8_t>& image);
    size_t UsedFlash() const;
    void Restart();
    std::map<uint8_t, Handle> m_handles;
    uint8_t m_nNextHandle = 0;
    std::vector<uint8_t> m_latch;
    std::vector<uint8_t> m_lastReply; // of the last robot message, for its part past one telegram
    uint32_t m_nFsr = 1;
    std::string m_strBootInput;
    bool m_bCablePulled = false;
    bool m_bSilent = false;
    bool m_bImageRunning = false; // the running program is a started image, which can end by itself
};

// The bricks of a test, reachable as a USB or a Bluetooth bus.
class CSimNxtBus : public platform::nxt::INxtBus {
  public:
    CSimNxtBus(bool bBluetooth) : m_bBluetooth(bBluetooth) {}
    std::vector<std::shared_ptr<CSimNxtBrick>> bricks;
    std::set<std::string> paired; // addresses paired with the PC
    int nPairAttempts = 0;

    bool IsBluetooth() const override { return m_bBluetooth; }
    void Search(int nSeconds, std::vector<std::string>& resources) override;
    bool FindBootModeBrick(std::string& strResource) override;
    bool Handles(const std::string& strResource) const override;
    std::unique_ptr<platform::nxt::INxtPipe> Open(const std::string& strResource,
                                                  std::string& strError) override;
    bool IsPaired(const std::string& strResource) override;
    bool Pair(const std::string& strResource, const std::string& strPasskey, std::string& strPaired,
              std::string& strError) override;
    bool RemovePairing(const std::string& strResource) override;

  private:
    std::shared_ptr<CSimNxtBrick> Find(const std::string& strResource) const;
    bool m_bBluetooth;
};

// Installs a USB and a Bluetooth bus of simulated bricks for every new transport, and puts the
// real buses back when it goes.
class CSimNxtWorld {
  public:
    CSimNxtWorld();
    ~CSimNxtWorld();
    std::shared_ptr<CSimNxtBrick> AddBrick(const std::string& strName, const std::string& strAddress);
    std::shared_ptr<CSimNxtBus> usb, bluetooth;
};

} // namespace sim
