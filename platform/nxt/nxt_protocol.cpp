// Telegram building, reply checking and the one exchange every NXT command goes through.
#include "platform/nxt/nxt_protocol.h"

#include "platform/nxt/nxt_veltra_frame.h"

#include <cstring>

namespace platform::nxt {

namespace {

constexpr uint8_t D = kDirectCommand;
constexpr uint8_t S = kSystemCommand;

// Whole reply lengths, header included; 0 where the length depends on the request.
// clang-format off
const NxtCommandInfo kCommands[] = {
    {OP_START_PROGRAM,          D,  3, "StartProgram"},
    {OP_STOP_PROGRAM,           D,  3, "StopProgram"},
    {OP_PLAY_SOUND_FILE,        D,  3, "PlaySoundFile"},
    {OP_PLAY_TONE,              D,  3, "PlayTone"},
    {OP_SET_OUTPUT_STATE,       D,  3, "SetOutputState"},
    {OP_SET_INPUT_MODE,         D,  3, "SetInputMode"},
    {OP_GET_OUTPUT_STATE,       D, 25, "GetOutputState"},
    {OP_GET_INPUT_VALUES,       D, 16, "GetInputValues"},
    {OP_RESET_INPUT_SCALED,     D,  3, "ResetInputScaledValue"},
    {OP_MESSAGE_WRITE,          D,  3, "MessageWrite"},
    {OP_RESET_MOTOR_POSITION,   D,  3, "ResetMotorPosition"},
    {OP_GET_BATTERY_LEVEL,      D,  5, "GetBatteryLevel"},
    {OP_STOP_SOUND,             D,  3, "StopSoundPlayback"},
    {OP_KEEP_ALIVE,             D,  7, "KeepAlive"},
    {OP_LS_GET_STATUS,          D,  4, "LSGetStatus"},
    {OP_LS_WRITE,               D,  3, "LSWrite"},
    {OP_LS_READ,                D, 20, "LSRead"},
    {OP_GET_CURRENT_PROGRAM,    D, 23, "GetCurrentProgramName"},
    {OP_MESSAGE_READ,           D, 64, "MessageRead"},
    {OP_VELTRA_MESSAGE,         D,  0, "RobotMessage"},
    {OP_VELTRA_BLOCK_READ,      D,  0, "BlockRead"},
    {OP_VELTRA_BLOCK_WRITE,     D,  3, "BlockWrite"},
    {OP_OPEN_READ,              S,  8, "OpenRead"},
    {OP_OPEN_WRITE,             S,  4, "OpenWrite"},
    {OP_READ,                   S,  0, "Read"},
    {OP_WRITE,                  S,  6, "Write"},
    {OP_CLOSE,                  S,  4, "Close"},
    {OP_DELETE,                 S, 23, "Delete"},
    {OP_FIND_FIRST,             S, 28, "FindFirst"},
    {OP_FIND_NEXT,              S, 28, "FindNext"},
    {OP_GET_FIRMWARE_VERSION,   S,  7, "GetFirmwareVersion"},
    {OP_BOOT,                   S,  7, "BootCommand"},
    {OP_SET_BRICK_NAME,         S,  3, "SetBrickName"},
    {OP_GET_DEVICE_INFO,        S, 33, "GetDeviceInfo"},
    {OP_DELETE_USER_FLASH,      S,  3, "DeleteUserFlash"},
    {OP_BLUETOOTH_FACTORY_RESET, S, 3, "BluetoothFactoryReset"},
};

const struct {
    uint8_t nStatus;
    const char* pszText;
} kStatusTexts[] = {
    {0x00, "Success"},
    {0x20, "Pending communication transaction in progress"},
    {0x40, "Specified mailbox queue is empty"},
    {0x81, "No more handles"},
    {0x82, "No space"},
    {0x83, "No more files"},
    {0x84, "End of file expected"},
    {0x85, "End of file"},
    {0x86, "Not a linear file"},
    {0x87, "File not found"},
    {0x88, "Handle already closed"},
    {0x89, "No linear space"},
    {0x8A, "Undefined error"},
    {0x8B, "File is busy"},
    {0x8C, "No write buffers"},
    {0x8D, "Append not possible"},
    {0x8E, "File is full"},
    {0x8F, "File exists"},
    {0x90, "Module not found"},
    {0x91, "Out of boundary"},
    {0x92, "Illegal file name"},
    {0x93, "Illegal handle"},
    {0xBD, "Request failed"},
    {0xBE, "Unknown command opcode"},
    {0xBF, "Insane packet"},
    {0xC0, "Data contains out-of-range values"},
    {0xDD, "Communication bus error"},
    {0xDE, "No free memory in communication buffer"},
    {0xDF, "Specified channel or connection is not valid"},
    {0xE0, "Specified channel or connection not configured or busy"},
    {0xEC, "No active program"},
    {0xED, "Illegal size specified"},
    {0xEE, "Illegal mailbox queue ID specified"},
    {0xEF, "Attempted to access invalid field of a structure"},
    {0xF0, "Bad input or output specified"},
    {0xFB, "Insufficient memory available"},
    {0xFF, "Bad arguments"},
};
// clang-format on

} // namespace

// Rows are matched on type and opcode together, after the no-reply bit is cleared, so type 0x81
// with opcode 0x84 finds the same Close row as type 0x01. An unlisted pair gives nullptr, which
// NxtExchange treats as a reply of unknown length.
const NxtCommandInfo* FindNxtCommand(uint8_t nType, uint8_t nOpcode) {
    nType &= ~kNoReplyFlag;
    for (const NxtCommandInfo& c : kCommands)
        if (c.nOpcode == nOpcode && c.nType == nType)
            return &c;
    return nullptr;
}

const char* NxtStatusText(uint8_t nStatus) {
    for (const auto& s : kStatusTexts)
        if (s.nStatus == nStatus)
            return s.pszText;
    return "Unknown status";
}

// Only the low eight bits are kept; U16 and U32 rely on this when they pass a whole number and
// then its shifted rest.
CTelegram& CTelegram::U8(uint32_t n) {
    m_bytes.push_back(uint8_t(n));
    return *this;
}
CTelegram& CTelegram::U16(uint32_t n) {
    return U8(n).U8(n >> 8);
}
// Built from two U16 halves, low half first: 0x12345678 goes out as 78 56 34 12.
CTelegram& CTelegram::U32(uint32_t n) {
    return U16(n).U16(n >> 16);
}
// Writes exactly nWidth bytes and keeps the last one zero, so a longer text is cut without an
// error: "abc" in width 5 gives 61 62 63 00 00, in width 3 only 61 62 00. Callers that must not
// lose characters check the length first, as ValidFileName does.
CTelegram& CTelegram::Text(const std::string& s, size_t nWidth) {
    for (size_t i = 0; i < nWidth; ++i)
        m_bytes.push_back(i + 1 < nWidth && i < s.size() ? uint8_t(s[i]) : 0);
    return *this;
}
CTelegram& CTelegram::Bytes(const uint8_t* p, size_t n) {
    m_bytes.insert(m_bytes.end(), p, p + n);
    return *this;
}

// At the end of the reply the position stays put and m_bOk turns false for good, so a caller can
// read all its fields and ask Ok once at the end.
uint32_t CReplyReader::U8() {
    if (m_nPos + 1 > m_reply.size()) {
        m_bOk = false;
        return 0;
    }
    return m_reply[m_nPos++];
}
uint32_t CReplyReader::U16() {
    // The low byte is read in a statement of its own because the operands of | have no fixed order
    // of evaluation, and the two reads must not change places.
    uint32_t n = U8();
    return n | (U8() << 8);
}
uint32_t CReplyReader::U32() {
    uint32_t n = U16();
    return n | (U16() << 16);
}
std::string CReplyReader::Text(size_t nWidth) {
    std::string s;
    bool bEnded = false;
    // The loop runs over the full width even after the terminator, so that the next field starts
    // at its right place; bytes behind the first zero are discarded.
    for (size_t i = 0; i < nWidth; ++i) {
        char c = char(U8());
        if (c == 0)
            bEnded = true;
        if (!bEnded)
            s += c;
    }
    return s;
}
void CReplyReader::Bytes(uint8_t* p, size_t n) {
    // All or nothing: with too few bytes left the target is zeroed, the position does not move and
    // the reply is marked bad, so p is not left with stale data.
    if (m_nPos + n > m_reply.size()) {
        m_bOk = false;
        std::memset(p, 0, n);
        return;
    }
    std::memcpy(p, m_reply.data() + m_nPos, n);
    m_nPos += n;
}

NxtResult NxtExchange(INxtPipe& pipe, CTelegram& telegram, std::vector<uint8_t>& reply, int nTimeoutMsec,
                      size_t nReplyLength) {
    NxtResult result;
    reply.clear();
    std::vector<uint8_t>& bytes = telegram.Data();
    if (bytes.size() > kMaxTelegram) {
        result.strError = "NXT command too long";
        return result;
    }
    // Whatever came before this request (a reply late after a time-out, or one sent twice) is no
    // answer to it, and a reply of the same command could not be told from the right one.
    result.nDropped = pipe.DiscardWaiting();
    if (!pipe.Write(bytes.data(), bytes.size(), result.strError))
        return result;
    // With no reply to wait for, success means only that the write went through; the brick may
    // still have refused the command, and reply stays empty.
    if (telegram.Type() & kNoReplyFlag) {
        result.bReplied = true;
        result.nStatus = STATUS_SUCCESS;
        return result;
    }
    // A length still zero after the lookup, for a row with 0 or a command without a row, switches
    // the length check off; the caller then has to check the size itself.
    if (nReplyLength == 0) {
        const NxtCommandInfo* pInfo = FindNxtCommand(telegram.Type(), telegram.Opcode());
        nReplyLength = pInfo ? pInfo->nReplyLength : 0;
    }
    // One stale reply (to a telegram whose answer was lost in a time-out) is passed over.
    for (int nTry = 0; nTry < 2; ++nTry) {
        if (!pipe.Read(reply, kMaxTelegram, nTimeoutMsec, result.strError))
            return result;
        // A well-formed reply with another opcode is skipped, and the second round reads once more
        // with the full time-out. Two such replies in a row end the loop with an error.
        if (reply.size() >= 3 && reply[0] == kReplyTelegram && reply[1] != telegram.Opcode()) {
            ++result.nSkipped;
            continue;
        }
        if (reply.size() < 3 || reply[0] != kReplyTelegram) {
            result.strError = "Garbled reply from NXT brick";
            return result;
        }
        result.nStatus = reply[2];
        // Length is checked on success only, so a refusal is accepted at another length:
        // GetBatteryLevel must bring 5 bytes with status 0, but 3 are enough to report status
        // 0xDD.
        if (result.nStatus == STATUS_SUCCESS && nReplyLength != 0 && reply.size() != nReplyLength) {
            result.strError = "Reply of wrong length from NXT brick";
            return result;
        }
        result.bReplied = true;
        if (result.nStatus != STATUS_SUCCESS)
            result.strError = NxtStatusText(result.nStatus);
        return result;
    }
    result.strError = "Reply to another command from NXT brick";
    return result;
}

} // namespace platform::nxt
