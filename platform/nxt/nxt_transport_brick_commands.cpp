// The transport's brick operations: its name, battery, firmware and boot mode, the system's
// robot messages and mailboxes, programs and sounds.
#include "platform/nxt/nxt_transport.h"

#include "platform/nxt/nxt_protocol.h"
#include "platform/nxt/nxt_veltra_frame.h"
#include "platform/nxt/samba.h"

#include <algorithm>
#include <cstdio>

namespace platform::nxt {

namespace {

// Each operation here checks its arguments, builds a CTelegram and hands it to Call, whose lambda
// unpacks a good reply in wire order. Robot messages go through RobotMessage and Exchange instead,
// because their reply carries its own count and may need BlockRead to fetch the rest. A firmware
// download bypasses telegrams and drives the pipe directly. The operations share the open pipe,
// the last error and the last program name, and the lock stays held over every step of an
// operation, so that no other thread's request falls between two telegrams that belong together.
constexpr size_t kMaxMailboxMessage = 59;
// Exclusive bound: mailboxes 0 to 19 are accepted.
constexpr int kMaxMailbox = 20;

} // namespace

// ---- the brick ------------------------------------------------------------------------------

bool CKestrafon::getDeviceInfo(char szName[256], int& nSignalStrength, int& nFreeFlash,
                               int& nFirmwareVersion) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Emptied first and filled only after both calls succeed, so a failure leaves an empty name.
    // The signal strength and free flash may already be set when the second call fails.
    szName[0] = 0;
    std::string strName;
    if (!Call(CTelegram(kSystemCommand, OP_GET_DEVICE_INFO), [&](CReplyReader& r) {
            strName = r.Text(15);
            // The address is read only to move the reader on to the signal strength behind it.
            uint8_t abyAddress[7];
            r.Bytes(abyAddress, 7);
            nSignalStrength = int(r.U32());
            nFreeFlash = int(r.U32());
        }))
        return false;
    if (!Call(CTelegram(kSystemCommand, OP_GET_FIRMWARE_VERSION), [&](CReplyReader& r) {
            r.U8(); // protocol version
            r.U8();
            // The minor number comes before the major one: bytes 28 and 1 give 1 * 100 + 28 = 128.
            int nMinor = int(r.U8());
            int nMajor = int(r.U8());
            nFirmwareVersion = nMajor * 100 + nMinor;
        }))
        return false;
    std::snprintf(szName, 256, "%s", strName.c_str());
    return true;
}

bool CKestrafon::getBatteryLevel(short& nMillivolts) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return Call(CTelegram(kDirectCommand, OP_GET_BATTERY_LEVEL),
                [&](CReplyReader& r) { nMillivolts = short(r.U16()); });
}

bool CKestrafon::getSleepTimeout(int& nMilliseconds) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The timeout comes back in the reply to a keep-alive, so asking for it also sends one.
    return Call(CTelegram(kDirectCommand, OP_KEEP_ALIVE),
                [&](CReplyReader& r) { nMilliseconds = int(r.U32()); });
}

// Decides by exclusion: only our firmware answers a read of its information block, so an answer
// means false and fills nVersion, while true leaves nVersion at 0.
bool CKestrafon::isStandardFirmware(int& nVersion) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    nVersion = 0;
    uint8_t aby[2];
    if (BlockRead(BLOCK_FIRMWARE_INFO, 0, aby, 2)) {
        // Low byte first: 0x2C, 0x01 gives 300.
        nVersion = aby[0] | (aby[1] << 8);
        return false;
    }
    // A refusal, a lost reply and a brick that is not open all mean "not ours".
    return true;
}

bool CKestrafon::setBrickName(const std::string& strName) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // ';' and '/' would split the name in the stored connection history.
    if (strName.empty() || strName.size() >= kBrickNameLength ||
        strName.find_first_of(";/") != std::string::npos)
        return Fail(NXT_ERROR_ARGUMENT, "Illegal NXT brick name '" + strName + "'");
    // The size test above is strict, so the fixed-length field has at least one byte left after
    // the name.
    return Call(CTelegram(kSystemCommand, OP_SET_BRICK_NAME).Text(strName, kBrickNameLength));
}

bool CKestrafon::restoreBrickName(const std::string& strName) {
    return setBrickName(strName);
}

bool CKestrafon::factoryReset() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // With no pipe open this test is passed over, and Call reports the missing brick.
    if (m_pPipe && m_pPipe->IsBluetooth())
        return Fail(NXT_ERROR_ARGUMENT, "A Bluetooth factory reset needs a USB connection");
    return Call(CTelegram(kSystemCommand, OP_BLUETOOTH_FACTORY_RESET));
}

// Success leaves no brick open. The caller must find and open the boot loader (findBootModeBrick,
// openBrick) before downloadFirmware can work.
bool CKestrafon::bootIntoFirmwareDownloadMode() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_pPipe && m_pPipe->IsBluetooth())
        return Fail(NXT_ERROR_ARGUMENT, "Boot mode can only be entered over USB");
    if (!Call(CTelegram(kSystemCommand, OP_BOOT).Text(kBootCommand, sizeof kBootCommand)))
        return false;
    // The brick answers "Yes" and restarts into its boot loader; this connection is gone.
    closeBrick(false);
    return true;
}

bool CKestrafon::downloadFirmware(const uint8_t* pImage, int nLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The image must cover the flash exactly; a shorter one is refused, not padded.
    if (!pImage || nLength != int(kFlashSize))
        return Fail(NXT_ERROR_ARGUMENT, "Firmware image must be " + std::to_string(kFlashSize) + " bytes");
    if (!NeedBrick(true))
        return false;
    std::string strError;
    Trace(1, "NXT: downloading firmware");
    if (!SambaDownloadFirmware(*m_pPipe, pImage, size_t(nLength), strError)) {
        // Read from the pipe before LostBrick, which gives up the connection.
        bool bLost = m_pPipe->LastError() == EPipeError::Disconnected;
        Fail(NXT_ERROR_TRANSFER, "Firmware download failed: " + strError);
        if (bLost)
            LostBrick();
        return false;
    }
    // The download did not go through Call, so an error left by an earlier operation is cleared
    // here.
    m_nLastError = 0;
    return true;
}

// ---- messages -------------------------------------------------------------------------------

bool CKestrafon::RobotMessage(const uint8_t* pMessage, int nLength, std::vector<uint8_t>& reply,
                              int nReplyLength) {
    // The 2 taken off the payload is the room for the two length bytes sent ahead of the message.
    // A reply length of 0 is allowed.
    if (!pMessage || nLength <= 0 || size_t(nLength) > kVeltraMaxPayload - 2 || nReplyLength < 0 ||
        size_t(nReplyLength) > kVeltraMaxReply)
        return Fail(NXT_ERROR_ARGUMENT, "Robot message too long for NXT");
    CTelegram t(kDirectCommand, OP_VELTRA_MESSAGE);
    t.U8(uint32_t(nLength)).U8(uint32_t(nReplyLength)).Bytes(pMessage, size_t(nLength));
    // The direct reply holds at most kVeltraMaxPayload bytes. A reply 10 bytes longer than that
    // comes in two parts: a full payload here, then 10 bytes from BLOCK_LAST_REPLY at offset
    // nFirst.
    const size_t nFirst = std::min(size_t(nReplyLength), kVeltraMaxPayload);
    std::vector<uint8_t> raw;
    // The 4 is the three-byte reply head and the count byte.
    if (!Exchange(t, raw, 4 + nFirst))
        return false;
    CReplyReader r(raw);
    size_t nCount = r.U8();
    if (nCount != nFirst || raw.size() != 4 + nCount)
        return Fail(NXT_ERROR_BAD_REPLY, "Reply of wrong length from NXT brick");
    reply.assign(raw.begin() + 4, raw.end());
    if (size_t(nReplyLength) > nFirst) {
        // Growing the vector keeps the first part, and BlockRead fills the tail. If that read
        // fails the tail is not valid, so callers must drop the reply on false.
        reply.resize(size_t(nReplyLength));
        return BlockRead(BLOCK_LAST_REPLY, uint32_t(nFirst), reply.data() + nFirst,
                         size_t(nReplyLength) - nFirst);
    }
    return true;
}

bool CKestrafon::sendMessage(const uint8_t* pMessage, int nLength, std::string& strReply, int nReplyLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    strReply.clear();
    std::vector<uint8_t> reply;
    if (!RobotMessage(pMessage, nLength, reply, nReplyLength))
        return false;
    // Copied by length, so zero bytes inside the reply survive in the string.
    strReply.assign(reply.begin(), reply.end());
    return true;
}

bool CKestrafon::sendCommand(const uint8_t* pCommand, int nLength, uint8_t* pReply, int nReplyLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Runs under the lock and before the message is checked or sent, so a message that fails is
    // still announced here, with no reply callback to follow.
    if (m_nTraceLevel >= 1 && m_pfnSent && pCommand)
        m_pfnSent(m_pCallbackContext, pCommand, nLength, nReplyLength);
    std::vector<uint8_t> reply;
    if (!RobotMessage(pCommand, nLength, reply, nReplyLength))
        return false;
    if (m_nTraceLevel >= 1 && m_pfnReply)
        m_pfnReply(m_pCallbackContext, reply.data(), int(reply.size()));
    // A null pReply discards the reply. Otherwise it must have room for nReplyLength bytes, which
    // is exactly what a successful RobotMessage returns.
    if (pReply)
        std::copy(reply.begin(), reply.end(), pReply);
    return true;
}

bool CKestrafon::messageWrite(int nMailbox, int nLength, const uint8_t* pData, bool bWaitForReply) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (nMailbox < 0 || nMailbox >= kMaxMailbox || nLength < 1 || size_t(nLength) > kMaxMailboxMessage ||
        !pData)
        return Fail(NXT_ERROR_ARGUMENT, "Bad NXT mailbox message");
    // With no reply requested, true cannot mean that the brick accepted the message. Minimized
    // acknowledgements override bWaitForReply, but only over Bluetooth.
    bool bNoReply = !bWaitForReply || (m_bMinimizeAcks && m_pPipe && m_pPipe->IsBluetooth());
    return Call(CTelegram(uint8_t(kDirectCommand | (bNoReply ? kNoReplyFlag : 0)), OP_MESSAGE_WRITE)
                    .U8(uint32_t(nMailbox))
                    .U8(uint32_t(nLength))
                    .Bytes(pData, size_t(nLength)));
}

// ---- programs and sounds --------------------------------------------------------------------

bool CKestrafon::stopProgram() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Call leaves the brick's status in m_nLastError, which lets the test below tell an idle brick
    // from a real failure.
    if (Call(CTelegram(kDirectCommand, OP_STOP_PROGRAM)))
        return true;
    if (m_nLastError == STATUS_NO_PROGRAM) { // nothing was running: it is stopped
        m_nLastError = 0;
        return true;
    }
    return false;
}

bool CKestrafon::startProgram(const std::string& strName, int nFlag) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidFileName(strName))
        return false;
    if (nFlag) {
        // The brick's start command has no flag of its own. The firmware's "start and suspend"
        // mode, sent while no program runs, holds the next program it starts at its first
        // instruction, so the debugger can set the breakpoints before any of it runs.
        static const uint8_t kStartSuspended[3] = {0xE2, 0x04, 0x00};
        std::vector<uint8_t> reply;
        if (!RobotMessage(kStartSuspended, 3, reply, 2))
            return false;
        // The second reply byte is the result, and zero accepts. Any other value ends here, before
        // the start command, so the program is not started without the hold.
        if (reply.size() < 2 || reply[1] != 0)
            return Fail(NXT_ERROR_BAD_REPLY, "NXT brick refused a suspended start");
    }
    return Call(CTelegram(kDirectCommand, OP_START_PROGRAM).Text(strName, kFileNameLength));
}

bool CKestrafon::getDefaultProgramName(std::string& strName) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A name known from this object's own writing is answered without asking the brick, so this
    // works even with none open.
    strName = m_strLastProgram;
    if (!strName.empty())
        return true;
    // Our firmware remembers the program downloaded last.
    uint8_t aby[2 + kFileNameLength];
    if (!BlockRead(BLOCK_FIRMWARE_INFO, 0, aby, sizeof aby))
        return false;
    // The first two bytes are the version that isStandardFirmware reads; the name follows them.
    std::vector<uint8_t> name(aby + 2, aby + sizeof aby);
    // Starts at index 0 because the block's bytes no longer have a reply head to skip.
    strName = CReplyReader(name, 0).Text(kFileNameLength);
    return true;
}

bool CKestrafon::getCurrentProgramName(std::string& strName) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A failure, such as no program running, returns an empty name.
    strName.clear();
    return Call(CTelegram(kDirectCommand, OP_GET_CURRENT_PROGRAM),
                [&](CReplyReader& r) { strName = r.Text(kFileNameLength); });
}

bool CKestrafon::playSoundFile(const std::string& strName, int nLoop) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidFileName(strName))
        return false;
    return Call(
        CTelegram(kDirectCommand, OP_PLAY_SOUND_FILE).U8(nLoop ? 1 : 0).Text(strName, kFileNameLength));
}

bool CKestrafon::playTone(int nFrequency, int nDurationMsec) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The duration travels in 16 bits, so 65535 ms is the longest tone; 70000 would not fit.
    if (nFrequency < 200 || nFrequency > 14000 || nDurationMsec < 0 || nDurationMsec > 0xFFFF)
        return Fail(NXT_ERROR_ARGUMENT, "Bad NXT tone");
    return Call(
        CTelegram(kDirectCommand, OP_PLAY_TONE).U16(uint32_t(nFrequency)).U16(uint32_t(nDurationMsec)));
}

} // namespace platform::nxt
