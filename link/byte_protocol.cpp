// The RCX byte protocol: each request is one frame (preamble, opcode, data, checksum, each byte
// optionally followed by its complement), answered by one reply frame whose opcode is the
// complement of the request's. The exchange frames, waits for a quiet line, sends (taking back
// the serial tower's echo), reads and checks the reply and retries. Its trick: a message that
// repeats the opcode sent last goes out with bit 0x08 flipped, so the robot can tell a repeat
// from a retry.
#include "core/elapsed_time.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/message_box.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/comm_link.h"
#include "link/link_format.h"
#include "link/link_names.h"
#include "link/link_statistics.h"
#include "link/link_window.h"
#include "link/message_log.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <vector>

namespace {
// Tests the value alone, not its place: these are the values AppendPreamble writes. The echo check
// and the reply analysis both use it to step over a preamble.
bool IsPreambleByteInFrame(uint8_t b) {
    return b == 0x55 || b == 0xFF || b == 0x00;
}

bool WindowCancelled() {
    // With no active link window there is nobody to cancel, so the answer is false.
    ILinkWindow* pWindow = GetActiveLinkWindow();
    return pWindow && pWindow->IsCancelled();
}

int FailurePauseMsec() {
    return GetPlatformDescriptor().nMinFailedMessageWait;
}

int ProtocolSetting(int32_t CVeltraSettingsData::*pMember) {
    // The user-interface thread reads the settings object directly; other threads go through
    // ReadSetting.
    return IsUserInterfaceThread() ? theSettings.*pMember : ReadSetting(pMember);
}

void AppendPreamble(std::vector<uint8_t>& frame, int nSize) {
    // Size 3 gives 55 FF 00 and size 2 gives 00 FF. Size 1, or 4 and more, gives that many 55
    // bytes, and 0 or less adds nothing.
    if (nSize == 3) {
        frame.insert(frame.end(), {0x55, 0xFF, 0x00});
    } else if (nSize == 2) {
        frame.insert(frame.end(), {0x00, 0xFF});
    } else if (nSize >= 1) {
        frame.insert(frame.end(), size_t(nSize), uint8_t(0x55));
    }
}

void AppendByte(std::vector<uint8_t>& frame, uint8_t b, bool bComplement) {
    // With complements on, 0x10 goes out as 10 EF, so the byte takes two places in the frame.
    frame.push_back(b);
    if (bComplement)
        frame.push_back(uint8_t(~b));
}
} // namespace

void ResetByteProtocolForTests() {}

// One exchange: the frame is built once, then each attempt pauses, waits for a quiet line, sends
// and takes back the echo, receives the reply and checks it field by field; the attempts and
// every wait are bounded by the exchange policy.
bool CCommLinkMessaging::SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength,
                                                int nAttempts, bool bComplementSend, bool bComplementReply) {
    nReceiveState = waitFirstHdrByteOrOpcode;
    if (!pMsg || nLength < 1)
        return false;
    // Building the frame outside the loop matters: BuildFrame updates nLastSentOpcode, so calling
    // it per attempt would flip bit 0x08 on a retry. As it is, retries send identical bytes.
    const ExchangeFrame frame = BuildFrame(pMsg, nLength, bComplementSend);
    for (int nAttempt = 1; nAttempt <= nAttempts; ++nAttempt) {
        LogOutgoingMessage(nAttempt, nLength, pMsg, bComplementSend);
        ReplyReception reply;
        // In the unlock case the reply's first byte is followed by its complement although
        // complements are off, so one more byte is expected. Firmware state 2 in the active window
        // rules the case out.
        reply.bUnlockCase = frame.nOriginal == opcUnlockFW && !bComplementReply &&
                            !(GetActiveLinkWindow() && GetActiveLinkWindow()->GetFirmwareState() == 2);
        // nReplyLength counts the opcode but not the checksum. With a preamble of 3 and a reply
        // length of 2, this gives 3 + 2 + 1 = 6 bytes plain, or 3 + 4 + 2 = 9 with complements.
        reply.nExpected =
            (bComplementReply ? frame.nPreamble + 2 * nReplyLength + 2 : frame.nPreamble + nReplyLength + 1) +
            (reply.bUnlockCase ? 1 : 0);
        StartPauseBeforeAttempt(nAttempt);
        if (!WaitForQuietLine()) {
            // A cancel before anything is sent leaves through here without RecordFailure, so it
            // does not enter the failure counts.
            NoteFailure("Send message cancelled by user.");
            return false;
        }
        int64_t nTransmitEnd = 0;
        bool bEchoFailed = false;
        if (!SendFrame(frame, nTransmitEnd, bEchoFailed)) {
            RecordFailure(frame); // a write that failed is one failed send, not retried
            return false;
        }
        if (bEchoFailed)
            continue; // the robot cannot have read what the tower garbled
        ReceiveReply(frame, nTransmitEnd, reply);
        if (CheckReply(frame, nReplyLength, bComplementReply, reply)) {
            RecordSuccess(frame, pMsg, nLength, nAttempt, reply);
            return true;
        }
    }
    // Failure is recorded once per exchange, after the last attempt, not once per attempt.
    RecordFailure(frame);
    return false;
}

CCommLinkMessaging::ExchangeFrame CCommLinkMessaging::BuildFrame(const uint8_t* pMsg, int nLength,
                                                                 bool bComplementSend) {
    ExchangeFrame frame;
    // The opcode as given is kept beside the one sent: the statistics, the processing delay and
    // the unlock test use it, while the reply is matched against the one sent.
    frame.nOriginal = pMsg[0];
    uint8_t op = frame.nOriginal;
    // The comparison is with the opcode as last sent, so repeats alternate: three messages with
    // 0x10 go out as 10, 18, 10. Opcodes of type opTypeMessageSetMsg are left as they are.
    if (nLastSentOpcode == op && GetMessageOpcodeType(op) != opTypeMessageSetMsg)
        op ^= 0x08;
    nLastSentOpcode = op;
    frame.nOpcode = op;
    // Taken from the opcode after any flip: a message sent as 0x18 must be answered with 0xE7.
    frame.nReplyOpcode = uint8_t(~op);

    int P = nPreambleSize;
    // The single 0x55 is added only if no preamble is configured, the setting is on, nBaudIndex is
    // 1 and the opcode is below 0x80.
    bool bAutoPreamble = P == 0 && ProtocolSetting(&CVeltraSettingsData::AutoInsertPreambleForRobustness) &&
                         nBaudIndex == 1 && op < 0x80;
    if (bAutoPreamble) {
        P = 1;
        frame.bytes.push_back(0x55);
    } else {
        AppendPreamble(frame.bytes, P);
    }
    // This is the size actually used, automatic byte included. The reply is expected to carry a
    // preamble of the same size, so it enters the expected length.
    frame.nPreamble = P;
    // The checksum is the sum modulo 256 of the opcode as sent and the data, leaving out preamble
    // and complements: 18 05 gives 1D.
    uint8_t nChecksum = op;
    AppendByte(frame.bytes, op, bComplementSend);
    for (int i = 1; i < nLength; ++i) {
        AppendByte(frame.bytes, pMsg[i], bComplementSend);
        nChecksum = uint8_t(nChecksum + pMsg[i]);
    }
    AppendByte(frame.bytes, nChecksum, bComplementSend);
    return frame;
}

void CCommLinkMessaging::StartPauseBeforeAttempt(int nAttempt) {
    if (nAttempt > 1) {
        // A retry gets the full failure pause, whatever time has passed since the last exchange.
        StartDelayTimer("Delay before retry start", MsecToTicks(FailurePauseMsec()));
        return;
    }
    const char* pszName;
    int nWait;
    if (bLastExchangeSucceeded) {
        pszName = "Minimum wait between successful messages";
        nWait = GetLinkDelay();
        // nLastReplyLength describes the previous exchange. After a long reply the pause is
        // raised, and raised differently once the weak battery notice has been triggered; std::max
        // keeps it from falling below the link delay.
        if (nLastReplyLength > ExchangePolicy::kLongReplyLength) {
            pszName = "Wait between successful message with long reply";
            nWait = std::max(nWait, bWeakBatteryShown ? ExchangePolicy::kWeakBatteryLongReplyPauseMsec
                                                      : ExchangePolicy::kLongReplyPauseMsec);
        }
    } else {
        pszName = "Minimum wait between failed messages";
        nWait = FailurePauseMsec();
    }
    int64_t nWaitTicks = MsecToTicks(nWait);
    // For a first attempt the pause is measured from the last exchange. If that ended at tick 1000
    // and the wait is 300, tick 1200 still needs a timer, while at 1400 the pause is already over.
    if (nLastExchangeTime + nWaitTicks > Now()) {
        StartDelayTimer(pszName, nWaitTicks);
    } else {
        // The timer is set to a stretch that has already ended, so WaitForQuietLine does not wait,
        // and no older timer is left for it to wait on.
        delayTimer.nStart = nLastExchangeTime;
        delayTimer.nDuration = nWaitTicks;
    }
}

bool CCommLinkMessaging::WaitForQuietLine() {
    // Stray input restarts the pause, a bounded number of times.
    CReceiveRingBuffer scratch;
    for (int nPass = 0; nPass < ExchangePolicy::kQuietLinePasses; ++nPass) {
        // The body is empty because WaitDelayTimer does the waiting itself and returns false until
        // the time is up.
        while (!WaitDelayTimer(true)) {
        }
        if (WindowCancelled())
            return false;
        scratch.Empty();
        // If a one-byte read finds nothing, the line is quiet and the frame may go.
        if (!ReadRaw(scratch, 1))
            break;
        // Draining is bounded as well, so a line that keeps delivering bytes cannot hold the
        // exchange here.
        for (int nGuard = 0; nGuard < ExchangePolicy::kFlushReadsPerPass; ++nGuard) {
            scratch.Empty();
            if (!ReadRaw(scratch, 1000))
                break;
        }
        StartDelayTimer("Restart delay before message transmit when extranenous input chars received",
                        MsecToTicks(FailurePauseMsec()));
    }
    // This is reached too when the passes run out with input still arriving: the frame is then
    // sent anyway. Only a cancel returns false.
    return true;
}

// There are two ways to fail. A false return ends the exchange, while true with bEchoFailed set
// uses up one attempt and lets the caller try again.
bool CCommLinkMessaging::SendFrame(const ExchangeFrame& frame, int64_t& nTransmitEnd, bool& bEchoFailed) {
    const int nFrameLength = int(frame.bytes.size());
    nTransmitEnd = Now();
    bEchoFailed = false;
    bool bWritten = true;
    if (IsSerialPort() && EchoesOwnOutput()) {
        bWritten = WriteStamped(frame.bytes.data(), nFrameLength);
        bEchoFailed = bWritten && !TransmitAndDiscardEcho(nFrameLength, frame.bytes.data(), nTransmitEnd);
    } else {
        // Without an echo the end of transmission has to be estimated: the byte times of the frame
        // plus a slack. The timer starts before the write, so its deadline is that estimate.
        StartDelayTimer("Wait for transmit to finish",
                        ByteTimeTicks() * nFrameLength + MsecToTicks(ExchangePolicy::kTransmitSlackMsec));
        nTransmitEnd = DelayTimerDeadline();
        receiveRing.SetLastByteTime(nTransmitEnd);
        bWritten = WriteStamped(frame.bytes.data(), nFrameLength);
    }
    if (!bWritten) {
        // A frame cut short reaches the robot as a garbled one: the send failed.
        const std::string strSystem = pCommDevice ? pCommDevice->LastErrorText() : std::string();
        NoteFailure(strSystem.empty() ? LinkFormat("Failure writing the %d-byte message to '%s'",
                                                   nFrameLength, strPortName.c_str())
                                      : LinkFormat("Failure writing the %d-byte message to '%s': %s",
                                                   nFrameLength, strPortName.c_str(), strSystem.c_str()),
                    20);
        return false;
    }
    // A cancel during the echo wait also comes back as bEchoFailed. Testing for it here ends the
    // exchange where the caller would otherwise start another attempt.
    if (WindowCancelled()) {
        NoteFailure("Send message cancelled by user.");
        return false;
    }
    return true;
}

void CCommLinkMessaging::ReceiveReply(const ExchangeFrame& frame, int64_t nTransmitEnd,
                                      ReplyReception& reply) {
    // The time allowed for the first byte is put together in parts: the robot's processing delay
    // for this opcode, if it has one, then the wait itself. On a port that is not serial the byte
    // times of the whole reply are added, since the first read there asks for all of it.
    ResetDelayTimer();
    if (int nProcessingDelay = GetRobotProcessingDelayMsec(frame.nOriginal))
        AddToDelayTimer("Robot processing delay before response", MsecToTicks(nProcessingDelay));
    AddToDelayTimer(LinkFormat("First byte of message Reply of %d bytes", reply.nExpected),
                    IsSerialPort() ? MsecToTicks(ExchangePolicy::kFirstReplyByteMsec)
                                   : ByteTimeTicks() * reply.nExpected +
                                         MsecToTicks(ExchangePolicy::kFirstReplyByteMsec));
    // Bytes left from an earlier attempt would otherwise be taken for the start of this reply.
    receiveRing.Empty();
    bool bFirst = true;
    bool bFound = false;
    int nRemaining = reply.nExpected;
    for (;;) {
        if (nRemaining <= 0) {
            // The count is reached but the opcode has not been found. Reading goes on only while
            // the ring still begins with a preamble value, as the opcode may yet follow; the read
            // below then asks for one byte at a time.
            if (bFound || receiveRing.Count() == 0 || !IsPreambleByteInFrame(receiveRing.PeekByte(0)))
                break;
        }
        int nBefore = receiveRing.Count();
        // On a serial port the first read asks for a single byte, so the response time can be
        // measured and the timer restarted for the rest.
        bool bGot = ReadRaw(receiveRing, IsSerialPort() && bFirst ? 1 : std::max(nRemaining, 1));
        if (bGot) {
            if (bFirst) {
                bFirst = false;
                int64_t nFirstTime = receiveRing.PeekTime(nBefore);
                // The end of transmission may be an estimate, so a byte stamped before it counts
                // as a response time of 0, not a negative one.
                reply.nResponseTime = nFirstTime > nTransmitEnd ? nFirstTime - nTransmitEnd : 0;
                StartDelayTimer(LinkFormat("Wait for '%d' remaining reply bytes", nRemaining - 1),
                                ByteTimeTicks() * nRemaining +
                                    MsecToTicks(ExchangePolicy::kRestOfReplySlackMsec));
                if (LinkTraceLevel() >= 3) {
                    double fFrequency = double(GetCounterFrequency());
                    LogMessage(LinkFormat("Start time of first response char %6.3f. Response time %.2f msec",
                                          double(nFirstTime) / fFrequency,
                                          double(reply.nResponseTime) * 1000.0 / fFrequency),
                               15);
                }
                // The newest stamp of the first read is the starting point from which
                // RecordSuccess times the bytes that follow.
                reply.nFirstReadNewest = receiveRing.GetLastByteTime();
            } else {
                reply.nBytesAfterFirst += receiveRing.Count() - nBefore;
            }
            reply.nLastReplyByteTime = receiveRing.GetLastByteTime();
            if (!bFound) {
                std::string strText;
                bool bIrregular = false;
                // This is tried again after each read until it succeeds, as the preamble may
                // arrive in pieces. On success it has taken the preamble off the ring.
                bFound = AnalyzeReplyPreamble(frame.nReplyOpcode, strText, bIrregular);
                if (bFound) {
                    if (bIrregular)
                        LinkLog(1, "Discarded Preamble -- " + strText, 15);
                    // The ring no longer holds the preamble, so the expected count drops by its
                    // nominal size: 6 with a preamble of 3 becomes 3. CheckReplyLength relies on
                    // this reduced count.
                    reply.nExpected -= frame.nPreamble;
                }
            }
            nRemaining = reply.nExpected - receiveRing.Count();
            if (nRemaining <= 0) {
                if (bFound)
                    break;
                // This goes back to the test at the top of the loop, which decides whether a reply
                // without a found opcode is worth more reading.
                continue;
            }
        }
        // A time-out is not a failure in itself. The loop ends with what has arrived, and
        // CheckReply judges it.
        if (WaitDelayTimer(IsSerialPort())) {
            LinkLog(1,
                    LinkFormat("Time out after %d bytes waiting for message response", receiveRing.Count()),
                    15);
            break;
        }
    }
}

// The reply's fields in turn: its first byte, its length, the complement of every byte, the
// checksum, the opcode. The first that is wrong fails the attempt.
bool CCommLinkMessaging::CheckReply(const ExchangeFrame& frame, int nReplyLength, bool bComplementReply,
                                    ReplyReception& reply) {
    bool bPseudo = false;
    // The order matters, since && stops at the first failure. CheckReplyFirstByte ensures that the
    // ring is not empty, which TakeReplyBytes needs when it takes the last byte as the checksum;
    // the two checks after it read what it stored.
    return CheckReplyFirstByte(frame) && CheckReplyLength(bComplementReply, reply, bPseudo) &&
           TakeReplyBytes(bComplementReply, bPseudo, reply) &&
           CheckReplyChecksum(frame, nReplyLength, reply) && CheckReplyOpcode(frame);
}

bool CCommLinkMessaging::CheckReplyFirstByte(const ExchangeFrame& frame) {
    const uint8_t op = frame.nOpcode;
    // Clearing bit 0x08 gives a message and its flipped repeat the same name: 0x18 is looked up as
    // 0x10.
    const std::string strMessageName = GetMessageName(op & 0xF7);
    if (receiveRing.Count() == 0) {
        NoteFailure(LinkFormat("No response from Robot to message <<%s>>", strMessageName.c_str()), 20);
        return false;
    }
    const uint8_t nFirstByte = receiveRing.PeekByte(0);
    // A frame for which IsAlive() holds may also be answered with a first byte of 0x00.
    if (nFirstByte != frame.nReplyOpcode && !(frame.IsAlive() && nFirstByte == 0x00)) {
        NoteFailure(LinkFormat("Invalid reply opcode '%s'(0x%02X) from robot to message <<%s>>",
                               GetMessageName(nFirstByte & 0xF7).c_str(), nFirstByte & 0xF7,
                               strMessageName.c_str()),
                    15);
        return false;
    }
    return true;
}

// Expects the preamble to be off the ring already. A one-byte reply without complements has an
// expected count of 2, so a lone opcode passes with bPseudo set, while 2 bytes out of 3 fail. More
// bytes than expected pass this test.
bool CCommLinkMessaging::CheckReplyLength(bool bComplementReply, const ReplyReception& reply, bool& bPseudo) {
    const int n = receiveRing.Count();
    bPseudo = false;
    if (n >= reply.nExpected)
        return true;
    // Only the opcode of a one-byte reply may stand without its checksum: a status byte without
    // one could be a corrupted status taken for success.
    if (n == reply.nExpected - 1 && n <= 1 && !bComplementReply) {
        LinkLog(1,
                LinkFormat(
                    "**Checksum byte not received after %d message chars. Pseudo checksum generated***", n),
                15);
        bPseudo = true;
        return true;
    }
    NoteFailure(
        LinkFormat("Not enough message reply bytes rec'd. Expected %d, received %d", reply.nExpected, n), 15);
    return false;
}

// Splits the ring into reply bytes, kept in strLinkReply, and complements, which are only
// compared. The bytes E7 18 E7 18 with complements on give E7 E7: the opcode and its checksum.
bool CCommLinkMessaging::TakeReplyBytes(bool bComplementReply, bool bPseudo, ReplyReception& reply) {
    const int n = receiveRing.Count();
    strLinkReply.clear();
    int nMissing = 0;
    int nMismatches = 0;
    std::vector<int> positions;
    for (int i = 0; i < n;) {
        uint8_t b = receiveRing.PeekByte(i);
        strLinkReply.push_back(char(b));
        // In the unlock case only the first byte has a complement; the rest are read singly.
        bool bComplemented = bComplementReply || (i == 0 && reply.bUnlockCase);
        ++i;
        if (!bComplemented)
            continue;
        // The reply ended on a byte whose complement never came. It is counted here and reported
        // after the loop.
        if (i >= n) {
            ++nMissing;
            continue;
        }
        if (receiveRing.PeekByte(i) != uint8_t(~b)) {
            ++nMismatches;
            // Only the first 20 positions are kept, which bounds the message; the mismatch count
            // itself goes on.
            if (positions.size() < 20)
                positions.push_back(i);
        }
        ++i;
    }
    // The checksum is taken off before the complements are judged.
    reply.nSum = 0;
    // No checksum was received, so the computed sum stands in for it and CheckReplyChecksum finds
    // the two equal. Nothing is removed from the reply.
    if (bPseudo) {
        for (char c : strLinkReply)
            reply.nSum = uint8_t(reply.nSum + uint8_t(c));
        ++nPseudoChecksums;
        reply.nReceivedChecksum = reply.nSum;
    } else {
        // Sums all but the last byte, which is the checksum and is then removed: E7 05 EC gives E7
        // + 05 = EC and leaves E7 05.
        for (size_t i = 0; i + 1 < strLinkReply.size(); ++i)
            reply.nSum = uint8_t(reply.nSum + uint8_t(strLinkReply[i]));
        reply.nReceivedChecksum = uint8_t(strLinkReply.back());
        strLinkReply.pop_back();
    }
    // If complements are both wrong and missing, only the wrong ones are reported.
    if (nMismatches) {
        std::string strPositions;
        for (size_t i = 0; i < positions.size(); ++i)
            strPositions = i == 0 ? LinkFormat("%d", positions[i])
                                  : LinkFormat("%s, %d", strPositions.c_str(), positions[i]);
        NoteFailure(
            LinkFormat("Corrupted complement data received. Received '%d' characters. Expected '%d' chars. "
                       "Corrupted count '%d' at %s",
                       n, reply.nExpected, nMismatches, strPositions.c_str()),
            15);
        return false;
    }
    if (nMissing) {
        NoteFailure(
            LinkFormat("No complement character received. Received '%d' characters. Expected '%d' chars. "
                       "Corrupted count '%d'",
                       n, reply.nExpected, nMissing),
            15);
        return false;
    }
    return true;
}

bool CCommLinkMessaging::CheckReplyChecksum(const ExchangeFrame& frame, int nReplyLength,
                                            const ReplyReception& reply) {
    const uint8_t nSum = reply.nSum, nReceivedChecksum = reply.nReceivedChecksum;
    if (nReceivedChecksum == nSum)
        return true;
    // Counted even if the reply is accepted below.
    ++nBadReplyChecksums;
    const std::string strText = LinkFormat(
        "Invalid checksum: Received '%02X', Expected '%02X'. Difference '%02X' or'%02X'.", nReceivedChecksum,
        nSum, uint8_t(nReceivedChecksum - nSum), uint8_t(nSum - nReceivedChecksum));
    // A one-byte reply with the right opcode stands even so: then it is no failure.
    const uint8_t nReplyFirst = strLinkReply.empty() ? 0 : uint8_t(strLinkReply[0]);
    const bool bStands = nReplyLength == 1 && nReplyFirst == frame.nReplyOpcode && !strLinkReply.empty();
    if (bStands)
        LinkLog(1, strText, 15);
    else
        NoteFailure(strText, 15);
    return bStands;
}

bool CCommLinkMessaging::CheckReplyOpcode(const ExchangeFrame& frame) {
    // This tests the extracted reply, after the checksum has been removed, where
    // CheckReplyFirstByte looked at the ring. A reply left empty by that removal fails here.
    const uint8_t nReplyFirst = strLinkReply.empty() ? 0 : uint8_t(strLinkReply[0]);
    if (!strLinkReply.empty() &&
        (nReplyFirst == frame.nReplyOpcode || (frame.IsAlive() && nReplyFirst == 0x00)))
        return true;
    NoteFailure(
        LinkFormat("Invalid reply opcode. Expected 0x%02X, found 0x%02X", frame.nReplyOpcode, nReplyFirst),
        15);
    return false;
}

void CCommLinkMessaging::RecordSuccess(const ExchangeFrame& frame, const uint8_t* pMsg, int nLength,
                                       int nAttempt, const ReplyReception& reply) {
    if (LinkTraceLevel() >= 1) {
        std::string strText;
        DescribeReplyForLog(pMsg, nLength, int(strLinkReply.size()),
                            reinterpret_cast<const uint8_t*>(strLinkReply.data()), strText, "Reply message ",
                            std::string());
        LogMessage(strText + "\n", 27);
    }
    CountSuccessfulReply(nAttempt, reply.nResponseTime, ByteTimeTicks());
    // Gives the time per byte once a reply is flowing. A reply that came in a single read has no
    // later bytes to time and is left out.
    if (reply.nBytesAfterFirst > 0) {
        nTotalReplyTime += reply.nLastReplyByteTime - reply.nFirstReadNewest;
        nReplyBytesAfterFirst += reply.nBytesAfterFirst;
    }
    // Must come before the assignments below: it asks whether the previous exchange succeeded with
    // a long reply, and those lines overwrite that with the present one.
    if (bLastExchangeSucceeded && nLastReplyLength > ExchangePolicy::kLongReplyLength)
        ++nWeakBatterySuccesses;
    bLastExchangeSucceeded = true;
    bResponded = true;
    nLastReplyLength = int(strLinkReply.size());
    if (!bCountingOff)
        statistics.Record(frame.nOriginal, reply.nResponseTime, nLastReplyLength, true);
    // The pause before the next exchange is measured from here.
    nLastExchangeTime = Now();
}

void CCommLinkHandler::CountSuccessfulReply(int nAttempt, int64_t nResponseTicks, int64_t nByteTicks) {
    ++nTotalMessages;
    ++nSuccessfulMessages;
    // Slot 0 belongs to failed exchanges, counted in RecordFailure. A success beyond the last slot
    // counts in the totals only.
    if (nAttempt > 0 && nAttempt < int(std::size(anAttempts))) // [1] to [5]
        ++anAttempts[nAttempt];
    // One byte time is taken off the response time, but never below 0: 900 ticks with a byte time
    // of 400 counts as 500, and 300 counts as 0.
    const int64_t nNet = std::max<int64_t>(nResponseTicks - nByteTicks, 0);
    nTotalResponseTime += nNet;
    // The shortest is of the same replies as the average, the ones that came within a byte's
    // time included: skipping them showed a shortest time above the average.
    if (nSuccessfulMessages == 1 || nNet < nShortestResponseTime)
        nShortestResponseTime = nNet;
}

void CCommLinkMessaging::RecordFailure(const ExchangeFrame& frame) {
    if (!bCountingOff) {
        ++nTotalMessages;
        ++anAttempts[0];
        statistics.Record(frame.nOriginal, 0, 0, false);
        // As in RecordSuccess, this looks at the previous exchange, so it has to run before
        // bLastExchangeSucceeded is cleared below.
        if (bLastExchangeSucceeded && nLastReplyLength > ExchangePolicy::kLongReplyLength)
            ++nWeakBatteryFailures;
        // Failures after long replies must exceed a fixed limit and also half the successes after
        // long replies. If 6 is above the limit, 6 failures against 10 successes qualify, as 12 >
        // 10, and the percentage is 600 / 16 = 37.
        if (IsSerialPort() && GetPlatformType() == PLATFORM_RCX &&
            nWeakBatteryFailures > ExchangePolicy::kWeakBatteryFailures &&
            2 * nWeakBatteryFailures > nWeakBatterySuccesses && !bWeakBatteryShown) {
            // Set when the notice is queued, not when it is shown. It keeps the notice from being
            // queued again and switches StartPauseBeforeAttempt to its weak battery pause.
            bWeakBatteryShown = true;
            // Shown by the user-interface thread once "Messaging" is free: the user may take a while.
            nWeakBatteryPercentPending =
                nWeakBatteryFailures * 100 / (nWeakBatteryFailures + nWeakBatterySuccesses);
        }
    }
    bLastExchangeSucceeded = false;
    nLastExchangeTime = Now();
}

// Called after the frame has been written. It reads the tower's echo, compares it with the frame
// and sets nTransmitEnd to the stamp of the last echoed byte, which is closer than an estimate.
bool CCommLinkMessaging::TransmitAndDiscardEcho(int nFrameLength, const uint8_t* pFrame,
                                                int64_t& nTransmitEnd) {
    echoRing.Empty();
    int64_t nEchoTime = ByteTimeTicks() * nFrameLength + MsecToTicks(ExchangePolicy::kTransmitSlackMsec);
    nTransmitEnd = Now();
    StartDelayTimer(LinkFormat("Wait for Message Xmit and Echo Discard -- %d chars", nFrameLength),
                    nEchoTime + MsecToTicks(ExchangePolicy::kEchoWaitSlackMsec));
    Clock().WaitForEvent(receiveDataEvent, int(TicksToMsec(nEchoTime)));
    // The frame's leading preamble values are left out of the comparison: for 55 FF 00 10 EF,
    // nSkip is 3 and matching starts at 10.
    int nSkip = 0;
    while (nSkip < nFrameLength && IsPreambleByteInFrame(pFrame[nSkip]))
        ++nSkip;
    // Drops preamble values from the front of the echo, however many came, so that it lines up
    // with pFrame[nSkip]. A leading 0xD5 is dropped too, unless the frame has that byte there
    // itself.
    auto dropLeading = [&] {
        while (echoRing.Count() > 0) {
            uint8_t b = echoRing.PeekByte(0);
            if (IsPreambleByteInFrame(b) || (b == 0xD5 && nSkip < nFrameLength && pFrame[nSkip] != 0xD5))
                echoRing.Consume(1);
            else
                break;
        }
    };
    int nNeeded = nFrameLength;
    bool bCompleteLogged = false;
    while (nNeeded > 0) {
        if (WindowCancelled()) {
            LinkLog(1, "Send message cancelled by user.", 15);
            return false;
        }
        if (!bCompleteLogged && IsTransmitComplete()) {
            bCompleteLogged = true;
            LinkLog(3, "Message transmission completed. [1]");
        }
        if (ReadRaw(echoRing, nNeeded)) {
            nTransmitEnd = echoRing.GetLastByteTime();
        } else {
            // Waits no longer than the outstanding bytes need. The extra millisecond keeps the
            // wait from being zero when the conversion rounds down.
            Clock().WaitForEvent(receiveDataEvent, int(TicksToMsec(ByteTimeTicks() * nNeeded)) + 1);
            if (WaitDelayTimer(false)) {
                if (!IsTransmitComplete())
                    LinkLog(1, "Serial output took too long. H/W transmit not finished.", 15);
                else
                    LinkLog(
                        1,
                        LinkFormat("Serial output time out after %d characters waiting for echo characters",
                                   echoRing.Count()),
                        15);
                // Running out of time does not fail the send by itself: the bytes that did arrive
                // are still compared below.
                break;
            }
        }
        dropLeading();
        // Counted again after the leading bytes are dropped: a frame of 8 with 3 skipped and 2
        // echoed bytes in the ring still needs 3.
        nNeeded = nFrameLength - nSkip - echoRing.Count();
    }
    dropLeading();
    int nDifferences = 0;
    for (int i = 0; i < nFrameLength - nSkip && i < echoRing.Count(); ++i)
        if (echoRing.PeekByte(i) != pFrame[nSkip + i])
            ++nDifferences;
    // A few differences are tolerated and only logged; above the limit the attempt is given up.
    if (nDifferences > ExchangePolicy::kEchoMismatchesTolerated) {
        NoteFailure("Too many mismatches/errors in echo characters", 15);
        return false;
    }
    if (nDifferences > 0)
        LinkLog(1, "A few errors detected in echo-ed characters, but proceeding", 15);
    return true;
}

// Looks for the reply opcode r and removes what stands before it. False means not found yet, and
// ReceiveReply then reads more and calls again; bIrregular marks a preamble that was not as
// expected.
bool CCommLinkMessaging::AnalyzeReplyPreamble(uint8_t r, std::string& strText, bool& bIrregular) {
    bIrregular = false;
    CReceiveRingBuffer& ring = receiveRing;
    const int n = ring.Count();
    // k becomes the number of preamble values at the front, and j the place of the first r, or n
    // if there is none.
    int k = 0;
    while (k < n && IsPreambleByteInFrame(ring.PeekByte(k)))
        ++k;
    int j = 0;
    while (j < n && ring.PeekByte(j) != r)
        ++j;
    // Gives -1 past the end, which equals no byte value, so the patterns below can be tested on a
    // short ring.
    auto at = [&](int i) { return i < n ? int(ring.PeekByte(i)) : -1; };
    if (j < n) {
        // Nothing but preamble values precede the opcode. This includes k = 0, a reply that starts
        // with its opcode.
        if (j == k) {
            ring.Consume(j);
            strText = "Standard Preamble Chars";
            return true;
        }
        bIrregular = true;
        auto take = [&](int nCount, const std::string& strWhat) {
            ring.Consume(nCount);
            strText = strWhat;
            return true;
        };
        int b0 = at(0), b1 = at(1), b2 = at(2), b3 = at(3);
        // The patterns are chosen by how many bytes precede the opcode. For 12 55 FF 00 E7 with r
        // = E7, j is 4 and the four bytes before E7 are dropped. A pattern not listed consumes
        // nothing and returns false.
        switch (j) {
        case 4:
            if (b1 == 0x55 && b2 == 0xFF && b3 == 0x00)
                return take(4, LinkFormat("***Extraneous (0x%02x) first byte '%02X 55 FF 00'", b0, b0));
            if (b0 != 0x55 && b1 == 0xFF && b2 == 0x00)
                return take(3, "***Corrupted first preamble byte 'cc FF 00'");
            if (b0 == 0x55 && b1 != 0xFF && b2 == 0x00)
                return take(3, "***Corrupted second preamble byte '55 cc 00'");
            if (b0 == 0x55 && b1 == 0xFF && b2 != 0x00)
                return take(3, "***Corrupted first preamble byte '55 FF cc'");
            if (b0 == 0xFF && b1 == 0x00)
                return take(2, "***Missing first preamble byte 'mm FF 00'");
            return false;
        case 3:
            if (b0 == 0x55 && b1 == 0x00)
                return take(2, "***Missing second preamble byte '55 mm 00'");
            if (b0 == 0x55 && b1 == 0xFF)
                return take(2, "***Missing first preamble byte '55 FF mm'");
            if (b0 != 0xFF && b0 != r && b1 == 0x00)
                return take(2, "***Missing first preamble byte. Corrupted second byte 'mm xx 00'");
            return false;
        case 2:
            if (b0 == 0x00)
                return take(1, "***Missing first two preamble bytes 'mm mm 00'");
            if (b0 == 0x55 && b1 == 0xFF)
                return take(2, "***Missing last preamble byte '55 FF mm'");
            return false;
        default:
            return false;
        }
    }
    // From here on r is not in the ring. A long run of preamble values is cut so that its last two
    // stay: with five 55 bytes, three are dropped.
    if (k >= 3) {
        ring.Consume(k - 2);
        return false;
    }
    if (k >= 1 && k <= n - 2) {
        int nAfter = at(k + 1);
        ring.Consume(k);
        // With r = E7, the bytes 55 12 34 give k = 1: 55 is dropped, and 34, neither preamble nor
        // r, gives true. The search ends there, and CheckReplyFirstByte then rejects 12 as the
        // opcode.
        return !IsPreambleByteInFrame(uint8_t(nAfter)) && nAfter != r;
    }
    return false;
}

void CCommLinkMessaging::WarmUpLink() {
    if (bSkipsRobotSetup || !GetPlatformDescriptor().bLinkWarmUp)
        return;
    LinkLog(3, "Warming up started");
    // About 25 milliseconds' worth of fill bytes, so the number follows the byte time.
    int nCount = 3 * ((25 / ByteTimeMsec() + 2) / 3);
    Purge();
    std::vector<uint8_t> fill(size_t(nCount), 0x55);
    WriteStamped(fill.data(), nCount);
    StartDelayTimer("Warm up transmit/receive", ByteTimeTicks() * nCount + MsecToTicks(25));
    CReceiveRingBuffer scratch;
    // Reads back up to as many bytes as were sent, and stops early once that many have come or the
    // timer runs out.
    while (!WaitDelayTimer(true)) {
        ReadRaw(scratch, nCount - scratch.Count());
        if (scratch.Count() >= nCount)
            break;
    }
    // Waits for a pass that brings no input, but for at most 20 passes, so a noisy line cannot
    // hold the warm-up forever.
    for (int nPass = 0; nPass < 20; ++nPass) {
        scratch.Empty();
        StartDelayTimer("Wait for extraneous input", ByteTimeTicks() + MsecToTicks(30));
        while (!WaitDelayTimer(true))
            ReadRaw(scratch, 1);
        if (scratch.Count() == 0)
            break;
    }
    LinkLog(3, "Warming up completed");
    // The warm-up counts as line activity, so the pause before the first message is measured from
    // its end.
    nLastExchangeTime = Now();
    Purge();
}

void CCommLinkMessaging::SendFillCharacters() {
    // The timer covers the five bytes plus 20 milliseconds. Whatever arrives in that time is read
    // and thrown away, so it is not left for the next exchange.
    StartDelayTimer("Delay for transmission of fill characters", 5 * ByteTimeTicks() + MsecToTicks(20));
    static const uint8_t kFill[5] = {0x55, 0x55, 0x55, 0x55, 0x55};
    WriteStamped(kFill, 5);
    CReceiveRingBuffer scratch;
    while (!WaitDelayTimer(true)) {
        scratch.Empty();
        ReadRaw(scratch, 5);
    }
}

void ShowPendingLinkNotices() {
    if (!IsUserInterfaceThread())
        return;
    auto* pLink = dynamic_cast<CCommLinkMessaging*>(g_pCurrentLink);
    // exchange(-1) takes the percentage and clears it in one atomic step, so a notice queued by
    // another thread is shown once. A negative value means that none is waiting.
    int nPercent = pLink ? pLink->nWeakBatteryPercentPending.exchange(-1) : -1;
    if (nPercent < 0)
        return;
    VeltraMessageBox(
        LinkFormat("Messaging failure mode indicates 9 Volt battery in serial\nTower may be weak and needs "
                   "replacement. \n \nFailure is frequent message failures (%d%%) when the previous "
                   "\nmessage was long length. Unproven theory is that a weak battery \ncannot support the "
                   "sustained burst of writing to the tower. \n \nThis message will only appear once per "
                   "session. \n \nTemporarily the delay between messages has been increased which \nmay "
                   "provide some improvement.",
                   nPercent),
        MB_OK | MB_ICONERROR | MB_TOPMOST);
}
