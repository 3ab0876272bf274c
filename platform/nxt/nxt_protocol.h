// The NXT's published command telegrams: direct commands (programs, sounds, motors, sensors,
// the low-speed I2C bus, mailboxes, battery) and system commands (files, flash, brick name,
// device info, boot loader), encoded onto a pipe. A telegram is {type, opcode, arguments...};
// its reply is {0x02, opcode, status, results...}. Numbers travel least significant byte
// first, file names as 20-byte zero-padded texts. Every reply is checked for its type, its
// opcode and its length before a field of it is read: a short or foreign reply is an error.
#pragma once
#include "platform/nxt/nxt_pipe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::nxt {

constexpr uint8_t kDirectCommand = 0x00;
constexpr uint8_t kSystemCommand = 0x01;
constexpr uint8_t kReplyTelegram = 0x02;
constexpr uint8_t kNoReplyFlag = 0x80;

enum ENxtOpcode : uint8_t {
    // direct commands
    OP_START_PROGRAM = 0x00,
    OP_STOP_PROGRAM = 0x01,
    OP_PLAY_SOUND_FILE = 0x02,
    OP_PLAY_TONE = 0x03,
    OP_SET_OUTPUT_STATE = 0x04,
    OP_SET_INPUT_MODE = 0x05,
    OP_GET_OUTPUT_STATE = 0x06,
    OP_GET_INPUT_VALUES = 0x07,
    OP_RESET_INPUT_SCALED = 0x08,
    OP_MESSAGE_WRITE = 0x09,
    OP_RESET_MOTOR_POSITION = 0x0A,
    OP_GET_BATTERY_LEVEL = 0x0B,
    OP_STOP_SOUND = 0x0C,
    OP_KEEP_ALIVE = 0x0D,
    OP_LS_GET_STATUS = 0x0E,
    OP_LS_WRITE = 0x0F,
    OP_LS_READ = 0x10,
    OP_GET_CURRENT_PROGRAM = 0x11,
    OP_MESSAGE_READ = 0x13,
    // system commands
    OP_OPEN_READ = 0x80,
    OP_OPEN_WRITE = 0x81,
    OP_READ = 0x82,
    OP_WRITE = 0x83,
    OP_CLOSE = 0x84,
    OP_DELETE = 0x85,
    OP_FIND_FIRST = 0x86,
    OP_FIND_NEXT = 0x87,
    OP_GET_FIRMWARE_VERSION = 0x88,
    OP_BOOT = 0x97,
    OP_SET_BRICK_NAME = 0x98,
    OP_GET_DEVICE_INFO = 0x9B,
    OP_DELETE_USER_FLASH = 0xA0,
    OP_BLUETOOTH_FACTORY_RESET = 0xA4,
};

// One row per command: its telegram type and the length of a whole reply (0 = none expected).
struct NxtCommandInfo {
    uint8_t nOpcode;
    uint8_t nType;
    uint8_t nReplyLength;
    const char* pszName;
};
const NxtCommandInfo* FindNxtCommand(uint8_t nType, uint8_t nOpcode);

// Status bytes of a reply.
constexpr uint8_t STATUS_SUCCESS = 0x00;
constexpr uint8_t STATUS_PENDING = 0x20;
constexpr uint8_t STATUS_NO_MORE_FILES = 0x83;
constexpr uint8_t STATUS_FILE_NOT_FOUND = 0x87;
constexpr uint8_t STATUS_FILE_EXISTS = 0x8F;
constexpr uint8_t STATUS_BUS_ERROR = 0xDD;
constexpr uint8_t STATUS_NOT_CONFIGURED = 0xE0;
constexpr uint8_t STATUS_NO_PROGRAM = 0xEC;
constexpr uint8_t STATUS_UNKNOWN_OPCODE = 0xBE;
const char* NxtStatusText(uint8_t nStatus);

constexpr size_t kMaxTelegram = 64; // the brick takes no longer telegram on either medium
constexpr size_t kFileNameLength = 20;
constexpr size_t kBrickNameLength = 16;
constexpr char kBootCommand[] = "Let's dance: SAMBA";

// Builds a telegram argument by argument.
class CTelegram {
  public:
    CTelegram(uint8_t nType, uint8_t nOpcode) : m_bytes{nType, nOpcode} {}
    CTelegram& U8(uint32_t n);
    CTelegram& U16(uint32_t n);
    CTelegram& U32(uint32_t n);
    CTelegram& Text(const std::string& s, size_t nWidth); // zero-padded, always terminated
    CTelegram& Bytes(const uint8_t* p, size_t n);
    std::vector<uint8_t>& Data() { return m_bytes; }
    uint8_t Opcode() const { return m_bytes[1]; }
    uint8_t Type() const { return m_bytes[0]; }

  private:
    std::vector<uint8_t> m_bytes;
};

// Reads reply fields; a read past the end marks the reply bad instead of reading garbage.
class CReplyReader {
  public:
    explicit CReplyReader(const std::vector<uint8_t>& reply, size_t nStart = 3)
        : m_reply(reply), m_nPos(nStart) {}
    uint32_t U8();
    uint32_t U16();
    uint32_t U32();
    std::string Text(size_t nWidth);
    void Bytes(uint8_t* p, size_t n);
    bool Ok() const { return m_bOk; }

  private:
    const std::vector<uint8_t>& m_reply;
    size_t m_nPos;
    bool m_bOk = true;
};

// The result of one exchange: false with a text when the pipe failed or the reply was not
// the reply to this telegram; the status byte is the brick's answer when one came.
struct NxtResult {
    bool bReplied = false;
    uint8_t nStatus = 0xFF;
    std::string strError;
    size_t nDropped = 0; // replies that were waiting before the telegram went
    size_t nSkipped = 0; // replies to another command read after it went
    bool Ok() const { return bReplied && nStatus == STATUS_SUCCESS; }
};

// Sends a telegram and, unless it asks for none, reads and checks its reply. Replies waiting
// before the telegram goes are dropped; a reply of the right opcode but the wrong length is
// refused; a stale reply to an earlier telegram is skipped once. nReplyLength 0 takes the length
// from the command table.
NxtResult NxtExchange(INxtPipe& pipe, CTelegram& telegram, std::vector<uint8_t>& reply, int nTimeoutMsec,
                      size_t nReplyLength = 0);

} // namespace platform::nxt
