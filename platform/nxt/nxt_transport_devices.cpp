// The transport's sensors, motors and I2C bus, and the blocks of our firmware the debugger reads
// and writes (variables, hub, devices, servos, screen, debug stream, PID factors).
#include "platform/nxt/nxt_transport.h"

#include "platform/nxt/nxt_protocol.h"
#include "platform/nxt/nxt_veltra_frame.h"

#include <algorithm>
#include <cstring>

namespace platform::nxt {

namespace {

// Small exchanges with sensors, motors and the I2C bus each take one telegram, while larger
// firmware state is fetched by BlockRead in as many pieces as it needs. An I2C read takes three
// calls in order: lsWrite starts it, lsGetStatus tells when bytes are ready, and lsRead collects
// them. The lock covers each call but not the sequence, so callers must keep other users off the
// port meanwhile. BlockRead and BlockWrite take no lock themselves and rely on the operation that
// calls them. BlockRead also watches the shared count of stray replies to notice answers that no
// longer match its requests.
constexpr int kInputPorts = 4;
constexpr int kOutputPorts = 3;

} // namespace

// ---- sensors, motors and the I2C bus --------------------------------------------------------

bool CKestrafon::setInputMode(int nPort, int nType, int nMode) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kInputPorts))
        return false;
    return Call(CTelegram(kDirectCommand, OP_SET_INPUT_MODE)
                    .U8(uint32_t(nPort))
                    .U8(uint32_t(nType))
                    .U8(uint32_t(nMode)));
}

bool CKestrafon::getInputValues(int nPort, int& nType, int& nMode, int& nValid, int& nCalibrated, int& nValue,
                                int& nNormalized, int& nRaw, int& nCalibratedValue) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kInputPorts))
        return false;
    return Call(CTelegram(kDirectCommand, OP_GET_INPUT_VALUES).U8(uint32_t(nPort)), [&](CReplyReader& r) {
        // The reader only moves forward, so the fields must be taken in wire order, which differs
        // from the parameter order. The port byte is read just to step past it.
        r.U8(); // port
        nValid = int(r.U8());
        nCalibrated = int(r.U8());
        nType = int(r.U8());
        nMode = int(r.U8());
        nRaw = int(r.U16());
        nNormalized = int(r.U16());
        // Scaled values can be negative, so the 16 bits are taken as signed: 0xFFFF becomes -1,
        // not 65535. The raw and normalized readings above stay unsigned.
        nValue = int(int16_t(r.U16()));
        nCalibratedValue = int(int16_t(r.U16()));
    });
}

bool CKestrafon::setOutputState(int nPort, int nPower, int nMode, int nRegulation, int nRunState,
                                int nTachoLimit, int nTurnRatio) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kOutputPorts) || nPower < -100 || nPower > 100 || nTachoLimit < 0)
        return Fail(NXT_ERROR_ARGUMENT, "Bad NXT motor setting");
    // On the wire the turn ratio comes before the run state, unlike in the parameter list.
    // Negative values go out as two's complement bytes: a power of -75 is sent as 0xB5.
    return Call(CTelegram(kDirectCommand, OP_SET_OUTPUT_STATE)
                    .U8(uint32_t(nPort))
                    .U8(uint32_t(nPower))
                    .U8(uint32_t(nMode))
                    .U8(uint32_t(nRegulation))
                    .U8(uint32_t(nTurnRatio))
                    .U8(uint32_t(nRunState))
                    .U32(uint32_t(nTachoLimit)));
}

bool CKestrafon::getOutputState(int nPort, int& nPower, int& nMode, int& nRegulation, int& nRunState,
                                int& nTachoLimit, int& nTachoTotal, int& nTachoMove, int& nTachoUser,
                                int& nTurnRatio) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kOutputPorts))
        return false;
    return Call(CTelegram(kDirectCommand, OP_GET_OUTPUT_STATE).U8(uint32_t(nPort)), [&](CReplyReader& r) {
        r.U8(); // port
        // Undoes the byte form used by setOutputState: 0xB5 reads back as -75.
        nPower = int(int8_t(r.U8()));
        nMode = int(r.U8());
        nRegulation = int(r.U8());
        nTurnRatio = int(int8_t(r.U8()));
        nRunState = int(r.U8());
        nTachoLimit = int(r.U32());
        // The three counts are signed because a motor can turn backwards, while the limit above is
        // a plain distance.
        nTachoTotal = int(int32_t(r.U32()));
        nTachoMove = int(int32_t(r.U32()));
        nTachoUser = int(int32_t(r.U32()));
    });
}

bool CKestrafon::resetMotorPosition(int nPort, bool bRelative) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kOutputPorts))
        return false;
    return Call(CTelegram(kDirectCommand, OP_RESET_MOTOR_POSITION).U8(uint32_t(nPort)).U8(bRelative ? 1 : 0));
}

// The last two parameters are unnamed and have no effect.
bool CKestrafon::lsWrite(int nPort, const uint8_t* pData, int nLength, int nReplyLength, int, int) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kInputPorts))
        return false;
    // At most 16 bytes go each way, which matches the 16 data bytes lsRead copies. A reply length
    // of 0 makes a write with nothing to collect.
    if (!pData || nLength < 1 || nLength > 16 || nReplyLength < 0 || nReplyLength > 16)
        return Fail(NXT_ERROR_ARGUMENT, "Bad I2C message length");
    return Call(CTelegram(kDirectCommand, OP_LS_WRITE)
                    .U8(uint32_t(nPort))
                    .U8(uint32_t(nLength))
                    .U8(uint32_t(nReplyLength))
                    .Bytes(pData, size_t(nLength)));
}

bool CKestrafon::lsGetStatus(int nPort, int& nStatus, uint8_t& nBytesReady) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    nStatus = 0;
    nBytesReady = 0;
    if (!ValidPort(nPort, kInputPorts))
        return false;
    CTelegram t(kDirectCommand, OP_LS_GET_STATUS);
    t.U8(uint32_t(nPort));
    std::vector<uint8_t> reply;
    // The result is left unused because the reply itself decides: Call would treat a non-zero
    // status as a failure, but here it is what the caller asked for.
    Exchange(t, reply);
    // Without a reply of this kind there is no status to report, and the outputs stay 0.
    if (reply.size() < 3 || reply[0] != kReplyTelegram || reply[1] != OP_LS_GET_STATUS)
        return false;
    // The status byte is the answer itself here: pending, not configured, bus error.
    nStatus = int(int8_t(reply[2]));
    // The ready count is taken only when the reply reaches that far. The status above is signed,
    // so a bus error of 0xDD is returned as -35.
    nBytesReady = reply.size() >= 4 ? reply[3] : 0;
    // Clears what the exchange may have recorded for a non-zero status, so that the error code
    // agrees with the true returned.
    m_nLastError = 0;
    return true;
}

// pBuffer must hold 17 bytes: the count at index 0 and 16 data bytes after it, copied whatever the
// count. With a count of 3, only indexes 1 to 3 are meaningful.
bool CKestrafon::lsRead(int nPort, uint8_t* pBuffer) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kInputPorts) || !pBuffer)
        return false;
    uint32_t nCount = 0;
    if (!Call(CTelegram(kDirectCommand, OP_LS_READ).U8(uint32_t(nPort)), [&](CReplyReader& r) {
            nCount = r.U8();
            // Tested here to keep a bad reply out of the buffer, and again after Call, because the
            // lambda has no way to make Call fail.
            if (nCount <= 16)
                r.Bytes(pBuffer + 1, 16);
        }))
        return false;
    if (nCount > 16)
        return Fail(NXT_ERROR_BAD_REPLY, "Bad I2C reply length");
    pBuffer[0] = uint8_t(nCount);
    return true;
}

// ---- our firmware's blocks ------------------------------------------------------------------

bool CKestrafon::BlockRead(uint8_t nBlock, uint32_t nOffset, uint8_t* pBuffer, size_t nLength) {
    if (!pBuffer)
        return Fail(NXT_ERROR_ARGUMENT, "No buffer for NXT block");
    // A piece's reply says neither where its bytes lie nor which request it answers. A reply that
    // came again late, taken for the next piece, leaves that piece's own reply to be dropped before
    // a further request; and the last piece is never as long as the one before it, so that a late
    // copy taken for it is refused by its length.
    size_t nDone = 0;
    uint64_t nMark = 0;
    // A length of 0 sends nothing and succeeds. After a failure the buffer may hold the earlier
    // pieces, so its content must not be used.
    while (nDone < nLength) {
        size_t nPiece = std::min(kVeltraMaxPayload, nLength - nDone);
        // For a block of twice the maximum payload P, the pieces are P, P - 1 and 1 instead of two
        // equal ones. A block of exactly P still goes in one piece, since nDone is 0.
        if (nDone > 0 && nLength - nDone == kVeltraMaxPayload)
            nPiece = kVeltraMaxPayload - 1;
        CTelegram t(kDirectCommand, OP_VELTRA_BLOCK_READ);
        t.U8(nBlock).U16(uint32_t(nOffset + nDone)).U8(uint32_t(nPiece));
        std::vector<uint8_t> reply;
        if (!Exchange(t, reply, 4 + nPiece))
            return false;
        // Tested before the copy, so a piece that may belong to another request does not reach the
        // buffer.
        if (nDone > 0 && OutOfStep(nMark))
            return FailOutOfStep("while reading a block");
        if (reply[3] != nPiece)
            return Fail(NXT_ERROR_BAD_REPLY, "Reply of wrong length from NXT brick");
        std::memcpy(pBuffer + nDone, reply.data() + 4, nPiece);
        // Taken after the first piece, so strays left over from earlier operations do not fail
        // this read; one that turns up later does.
        if (nDone == 0)
            nMark = m_nStrayReplies;
        nDone += nPiece;
    }
    return true;
}

bool CKestrafon::BlockWrite(uint8_t nBlock, uint32_t nOffset, const uint8_t* pData, size_t nLength) {
    // The 4 is the block number, the two offset bytes and the length byte. A write is not split,
    // so it must fit one telegram.
    if (nLength > kVeltraMaxPayload - 4)
        return Fail(NXT_ERROR_ARGUMENT, "NXT block write too long");
    return Call(CTelegram(kDirectCommand, OP_VELTRA_BLOCK_WRITE)
                    .U8(nBlock)
                    .U16(nOffset)
                    .U8(uint32_t(nLength))
                    .Bytes(pData, nLength));
}

// A block that is only ever read whole, after its length is checked.
bool CKestrafon::ReadWholeBlock(uint8_t nBlock, uint8_t* pBuffer, int nLength, size_t nSize,
                                const char* pszWhat) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The length must match exactly, which catches a caller whose buffer was sized for another
    // layout.
    if (nLength != int(nSize))
        return Fail(NXT_ERROR_ARGUMENT, std::string("Bad ") + pszWhat + " length");
    return BlockRead(nBlock, 0, pBuffer, nSize);
}

bool CKestrafon::readVariables(int nStart, int nCount, uint8_t* pBytes) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Keeps every offset within the 16 bits a block request has for it.
    if (nStart < 0 || nCount < 0 || nStart + nCount > 0xFFFF)
        return Fail(NXT_ERROR_ARGUMENT, "Bad variable range");
    Trace(1,
          "Loading global locations " + std::to_string(nStart) + " - " + std::to_string(nStart + nCount - 1));
    // The start and count are bytes, not variable numbers: start 100 and count 50 read bytes 100
    // to 149.
    return BlockRead(BLOCK_VARIABLES, uint32_t(nStart), pBytes, size_t(nCount));
}

bool CKestrafon::readHubBlock(uint8_t* pBuffer, int nLength) {
    return ReadWholeBlock(BLOCK_HUB, pBuffer, nLength, kHubBlockSize, "hub block");
}

bool CKestrafon::readDeviceBlock(uint8_t* pBuffer, int nLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The caller chooses how many 24-byte entries to read, but only whole ones: 48 reads two, 50
    // is refused.
    if (nLength <= 0 || nLength % 24 != 0)
        return Fail(NXT_ERROR_ARGUMENT, "Bad device block length");
    return BlockRead(BLOCK_DEVICE_PANEL, 0, pBuffer, size_t(nLength));
}

bool CKestrafon::readServoBlock(uint8_t* pBuffer, int nLength) {
    return ReadWholeBlock(BLOCK_SERVO, pBuffer, nLength, kServoBlockSize, "servo block");
}

bool CKestrafon::readScreen(uint8_t* pBuffer, int nLength) {
    return ReadWholeBlock(BLOCK_SCREEN, pBuffer, nLength, kScreenSize, "screen");
}

bool CKestrafon::readDebugStreamHeader(uint8_t* pBuffer, int nLength) {
    return ReadWholeBlock(BLOCK_DEBUG_HEADER, pBuffer, nLength, kDebugHeaderSize, "debug stream header");
}

bool CKestrafon::readDebugStream(uint8_t* pBuffer, int nCount) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A count of 0 passes and succeeds without a request. Each read begins at offset 0 of the
    // block.
    if (nCount < 0 || size_t(nCount) > kMaxDebugStreamRead)
        return Fail(NXT_ERROR_ARGUMENT, "Bad debug stream length");
    return BlockRead(BLOCK_DEBUG_STREAM, 0, pBuffer, size_t(nCount));
}

bool CKestrafon::readPidFactors(int nPort, int nFactorType, int& nP, int& nI, int& nD) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kOutputPorts) || nFactorType < 0 || nFactorType > 1)
        return false;
    uint8_t aby[3];
    // The offset here numbers a set of three factors, not a byte: port 2 with type 1 is set 5.
    // This works because three bytes fit one piece; a second piece would ask for a wrong set.
    if (!BlockRead(BLOCK_PID_FACTORS, uint32_t(nPort * 2 + nFactorType), aby, 3))
        return false;
    nP = aby[0];
    nI = aby[1];
    nD = aby[2];
    return true;
}

bool CKestrafon::writePidFactors(int nPort, int nFactorType, int nP, int nI, int nD) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kOutputPorts) || nFactorType < 0 || nFactorType > 1)
        return false;
    // Checked before the narrowing below, where 256 would turn into 0.
    for (int n : {nP, nI, nD})
        if (n < 0 || n > 255)
            return Fail(NXT_ERROR_ARGUMENT, "PID factor out of range");
    const uint8_t aby[3] = {uint8_t(nP), uint8_t(nI), uint8_t(nD)};
    // Must use the same set numbering as readPidFactors, or factors would be written to another
    // motor or type.
    return BlockWrite(BLOCK_PID_FACTORS, uint32_t(nPort * 2 + nFactorType), aby, 3);
}

} // namespace platform::nxt
