// The receive state machine: between exchanges, frames that no request of ours asked for are
// taken byte by byte. The first byte tells how long the message or reply is; complements and the
// checksum are checked; the complete frame is left in the link's strCompletedFrame. A preamble followed by
// a valid first byte in the middle of a frame restarts the reception there.
#include "core/elapsed_time.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/comm_link.h"
#include "link/link_format.h"
#include "link/link_names.h"
#include "link/link_window.h"
#include "link/message_log.h"

namespace {
// The three preamble values count alone and in any order here, so a frame is found even when some
// of its header bytes were lost. The strict order 55 FF 00 matters only to
// RecordReceivedByteHistory.
bool IsReceivedPreambleByte(uint8_t b) {
    return b == 0x55 || b == 0xFF || b == 0x00;
}

// Callers mask the byte with 0xF7 first, so an opcode passes the same with bit 3 set or clear:
// 0x18 is tested as 0x10.
bool IsMessageType(uint8_t b) {
    int nType = GetMessageOpcodeType(b);
    return nType >= 1 && nType <= 3;
}

// A receive error is followed at once by the next byte; this many in one call are enough.
constexpr int kMaxStepsPerCall = 64;

// Indexed by the state value, so the names must stay in the order of the receive states.
const char* const kStateNames[kReceiveStateCount] = {
    "waitFirstHdrByteOrOpcode", "waitMoreHdrBytesOrOpcode",
    "waitOpcodeInverse",        "waitData",
    "waitDataInverse",          "waitChecksum",
    "waitChecksumInverse",
};
} // namespace

const char* ReceiveStateName(int nState) {
    return nState >= 0 && nState < kReceiveStateCount ? kStateNames[nState] : "bad state";
}

// Entry i back from the newest (0 = newest); beyond the count, a byte that matches none.
CCommLinkMessaging::HistoryEntry CCommLinkMessaging::HistoryAt(int i) const {
    if (i >= nHistoryCount || nHistoryNewest < 0)
        return HistoryEntry{256, 32767};
    // Adding kHistory keeps the dividend positive when the count back passes slot 0: with the
    // newest entry in slot 1, entry 3 back is slot kHistory - 2.
    return aHistory[(nHistoryNewest - i + kHistory) % kHistory];
}

// With the newest index at -1, the next recorded byte lands in slot 0.
void CCommLinkMessaging::ResetReceivedByteHistory() {
    nHistoryNewest = -1;
    nHistoryCount = 0;
    nExpectedLength = 0;
    nRunningChecksum = 0;
}

// Stores the byte with the gap before it, then answers true when it completes the sequence 55 FF
// 00 opcode. The opcode may be plain or, for a reply, complemented.
bool CCommLinkMessaging::RecordReceivedByteHistory(uint8_t b, int nGapMsec) {
    nHistoryNewest = (nHistoryNewest + 1) % kHistory;
    aHistory[nHistoryNewest] = HistoryEntry{b, nGapMsec};
    if (nHistoryCount < kHistory)
        ++nHistoryCount;
    if (IsReceivedPreambleByte(b))
        return false;
    if (!IsMessageType(b & 0xF7) && !IsMessageType(uint8_t(~b) & 0xF7))
        return false;
    // The three bytes before the opcode, newest first. A gap above the receive timeout before one
    // of them means they do not belong together, and the placeholder entry for a short history
    // fails the same test.
    HistoryEntry a = HistoryAt(1), f = HistoryAt(2), e = HistoryAt(3);
    return a.nByte == 0x00 && f.nByte == 0xFF && e.nByte == 0x55 && a.nGapMsec <= nReceiveTimeout &&
           f.nGapMsec <= nReceiveTimeout && e.nGapMsec <= nReceiveTimeout;
}

// Logs only the first error of a run, so a stream of noise gives one report. The flag is cleared
// by a complete frame or by a restart in the middle of a frame. The state and the remembered
// message are reset for each error, logged or not.
void CCommLinkMessaging::ReportReceiveError(const std::string& strText, int64_t nTime) {
    if (!bReceiveErrorReported) {
        bReceiveErrorReported = true;
        LogMessage(strText, 15);
        LogMessageAt("\n", 0, 20);
        LogMessageAt(strText, nTime, 20);
    }
    nReceiveState = waitFirstHdrByteOrOpcode;
    strReceivedText.clear();
}

// Answers the count of opcode and data bytes, without complements and checksum; 0 means that the
// byte starts no known frame. Some reply lengths depend on the message before them, which is
// looked up in strReceivedText.
int CCommLinkMessaging::ExpectedMessageLength(uint8_t b, std::string& strOpcodeTextOut, bool& bIsReply) {
    bIsReply = false;
    uint8_t r = uint8_t(~b) & 0xF7;
    bool bHasPrevious = !strReceivedText.empty();
    uint8_t nPrevious = bHasPrevious ? uint8_t(strReceivedText[0]) : 0;
    auto previousByte = [&](size_t i) {
        return i < strReceivedText.size() ? int(uint8_t(strReceivedText[i])) : 0;
    };
    // A reply starts with the exact complement of its message's first byte, bit 3 included:
    // message 0x18 is answered by 0xE7. This test comes first because only here are the message's
    // parameters known to belong to the reply.
    if (bHasPrevious && b == uint8_t(~nPrevious) && IsMessageType(r)) {
        strOpcodeTextOut = GetReplyNameOfReplyByte(b);
        bIsReply = true;
        switch (r) {
        case opcUploadMemoryContents:
            // The count asked for sits in the message, and the 1 added is the reply's opcode byte.
            // A count of 10 gives 11 here; a count of 5 gives 16 for the datalog at three bytes an
            // entry, and 11 for globals at two.
            return previousByte(3) + 1;
        case opcUploadDatalog:
            return previousByte(3) * 3 + 1;
        case opcUploadGlobals:
            return previousByte(3) * 2 + 1;
        case opcUploadMemoryContentsBig:
            return previousByte(5) + 1;
        default:
            return ReplyLengthForOpcode(r);
        }
    }
    // Without a matching message before it, a byte that passes both tests is read as a message,
    // not as a reply.
    if (IsMessageType(b & 0xF7)) {
        strOpcodeTextOut = GetMessageName(b & 0xF7);
        return GetOpcodeLength(b & 0xF7);
    }
    if (IsMessageType(r)) {
        strOpcodeTextOut = GetReplyNameOfReplyByte(b);
        bIsReply = true;
        return ReplyLengthForOpcode(r);
    }
    return 0;
}

// Takes at most one byte and moves the state by it. Answers 0 when idle with nothing received, 1
// when more is to come, 2 when strCompletedFrame holds a frame, and 3 after an error that the
// caller may follow with another step at once. Each call clears strCompletedFrame, so a frame must
// be taken before the next step.
int CCommLinkMessaging::ReceiveStep(std::string& strErrorText, bool& bGotByte, uint8_t& nByte) {
    int64_t nNow = Now();
    strErrorText.clear();
    strCompletedFrame.clear();
    SendTowerKeepAlive(false, false);
    CReceiveRingBuffer scratch;
    bGotByte = ReadRaw(scratch, 1);
    if (!bGotByte) {
        // Gives up the processor for a moment, so that a caller polling in a loop does not spin on
        // a silent line.
        Clock().SleepMsec(1);
        if (nReceiveState == waitFirstHdrByteOrOpcode || nReceiveState == waitMoreHdrBytesOrOpcode)
            return 0;
        // Silence is an error only inside a frame; while waiting for a header it is the normal
        // state.
        int64_t nGap = TicksToMsec(nNow - nLastByteTime);
        if (nGap > nReceiveTimeout) {
            strErrorText = LinkFormat("Time out after %d bytes (%d msec) receiving message",
                                      receiveRing.Count(), int(nGap));
            ReportReceiveError(strErrorText, nNow);
            return 3;
        }
        return 1;
    }
    const uint8_t b = scratch.PeekByte(0);
    const int64_t t = scratch.PeekTime(0);
    nByte = b;
    int64_t nGapTicks = t - nLastByteTime;
    // A time stamp older than the last one counts as gap 0. The cap is applied before the
    // conversion to int, so a very long silence cannot overflow it.
    int nGap = int(std::min<int64_t>(TicksToMsec(nGapTicks > 0 ? nGapTicks : 0), 32767));
    nLastByteTime = t;
    // The late byte is not dropped: after the reset it goes on to the switch below as the possible
    // start of a new frame. The comparison relies on the header states coming before
    // waitOpcodeInverse in the state order.
    if (nGap > nReceiveTimeout) {
        if (nReceiveState >= waitOpcodeInverse) {
            strErrorText =
                LinkFormat("Time out after %d bytes (%d msec) receiving message", receiveRing.Count(), nGap);
            ReportReceiveError(strErrorText, t);
        }
        nReceiveState = waitFirstHdrByteOrOpcode;
        strReceivedText.clear();
    }
    // The history call stands first in the condition so that it runs for each byte, whatever the
    // state. On a match the report resets the state, and the switch then takes this same byte as
    // the opcode. Clearing the flag first makes sure this restart is logged.
    if (RecordReceivedByteHistory(b, nGap) && nReceiveState != waitFirstHdrByteOrOpcode) {
        bReceiveErrorReported = false;
        ReportReceiveError("Preamble+opcode found in middle of message reception", t);
    }
    const bool bComplements = bComplementReply;
    switch (nReceiveState) {
    case waitFirstHdrByteOrOpcode:
    case waitMoreHdrBytesOrOpcode: {
        nReceiveState = waitMoreHdrBytesOrOpcode;
        receiveRing.Empty();
        strOpcodeText.clear();
        // Preamble bytes are dropped one by one, so a header of any length is accepted.
        if (IsReceivedPreambleByte(b)) {
            nReceiveState = waitFirstHdrByteOrOpcode;
            return 1;
        }
        nRunningChecksum = 0;
        receiveRing.Append(b, t);
        nExpectedLength = ExpectedMessageLength(b, strOpcodeText, bReceivingReply);
        // Shows the raw byte as well as its name. The state is back at the header, so the
        // following bytes are each tried as a start.
        if (nExpectedLength == 0) {
            strOpcodeText = GetMessageName(b);
            strErrorText = LinkFormat("Received invalid opcode '%s' '%02X' for message or reply",
                                      strOpcodeText.c_str(), b);
            ReportReceiveError(strErrorText, t);
            return 1;
        }
        nRunningChecksum = uint8_t(nRunningChecksum + b);
        // The expected length leaves out the checksum, so a frame of one byte goes to it without
        // passing through waitData.
        nReceiveState = bComplements ? waitOpcodeInverse : (nExpectedLength <= 1 ? waitChecksum : waitData);
        return 1;
    }
    case waitOpcodeInverse: {
        uint8_t nComplement = uint8_t(~receiveRing.PeekByte(0));
        if (b != nComplement) {
            strErrorText = LinkFormat("Bad Inverse Data Byte. '%02X' instead of '%02X' opcode '%s'", b,
                                      nComplement, strOpcodeText.c_str());
            ReportReceiveError(strErrorText, t);
            return 3;
        }
        nReceiveState = nExpectedLength <= 1 ? waitChecksum : waitData;
        return 1;
    }
    case waitData:
        receiveRing.Append(b, t);
        nRunningChecksum = uint8_t(nRunningChecksum + b);
        // This message carries its own data length in bytes 3 (low) and 4 (high), known once five
        // bytes are in. Bytes 20 and 0 give 20 data bytes and 26 in all: five before the data and
        // one after it. A length of 994 or more is not taken over, and the length from the opcode
        // stays.
        if ((receiveRing.PeekByte(0) & 0xF7) == opcTransferData && receiveRing.Count() == 5) {
            int nLength = receiveRing.PeekByte(4) * 256 + receiveRing.PeekByte(3);
            if (nLength < 994)
                nExpectedLength = nLength + 6;
        }
        nReceiveState = bComplements ? waitDataInverse
                                     : (receiveRing.Count() >= nExpectedLength ? waitChecksum : waitData);
        return 1;
    case waitDataInverse: {
        // The complement belongs to the data byte just appended. It is checked but neither stored
        // nor added to the checksum.
        uint8_t nComplement = uint8_t(~receiveRing.PeekByte(receiveRing.Count() - 1));
        if (b != nComplement) {
            strErrorText = LinkFormat("Bad Inverse Data Byte. '%02X' instead of '%02X' during '%s'", b,
                                      nComplement, strOpcodeText.c_str());
            ReportReceiveError(strErrorText, t);
            return 3;
        }
        nReceiveState = receiveRing.Count() >= nExpectedLength ? waitChecksum : waitData;
        return 1;
    }
    case waitChecksum:
        // The checksum is the sum of the opcode and data bytes modulo 256: F0 and 20 add up to 110
        // hex, so 10 is expected.
        if (b != nRunningChecksum) {
            ++nBadReplyChecksums;
            strErrorText = LinkFormat("Bad Received Checksum '%02X' for '%s'", b, strOpcodeText.c_str());
            ReportReceiveError(strErrorText, t);
            return 3;
        }
        if (bComplements) {
            nReceiveState = waitChecksumInverse;
            return 1;
        }
        break;
    case waitChecksumInverse:
        if (b != uint8_t(~nRunningChecksum)) {
            strErrorText = LinkFormat("Bad Inverse Checksum '%02X' & '%02X' for '%s'", nRunningChecksum, b,
                                      strOpcodeText.c_str());
            ReportReceiveError(strErrorText, t);
        }
        break;
    default:
        nReceiveState = waitFirstHdrByteOrOpcode;
        return 1;
    }
    // The ring holds opcode and data only, so the completed frame has no preamble, complements or
    // checksum.
    receiveRing.PendingText(strCompletedFrame);
    nReceiveState = waitFirstHdrByteOrOpcode;
    return 2;
}

// Repeats ReceiveStep while it answers 3, so that the bytes after an error are looked at in the
// same call. The caller sees only 0, 1 or 2.
int CCommLinkMessaging::ReceiveStepLogged(std::string& strOpcodeTextOut, bool& bIsReply,
                                          std::string& strErrorText) {
    strCompletedFrame.clear();
    int rc = 0;
    for (int nStep = 0; nStep < kMaxStepsPerCall; ++nStep) {
        int nOld = nReceiveState;
        bool bGotByte = false;
        uint8_t nByte = 0;
        rc = ReceiveStep(strErrorText, bGotByte, nByte);
        // Silent steps that leave the state alone are not traced; otherwise an idle link would
        // fill the log.
        if (LinkTraceLevel() >= 2 && (nOld != nReceiveState || bGotByte)) {
            std::string strChar = bGotByte ? LinkFormat("; Char '%02X'", nByte) : std::string();
            std::string strState =
                nOld != nReceiveState
                    ? LinkFormat("Rcv State Old: '%24s'; New: '%24s'", ReceiveStateName(nOld),
                                 ReceiveStateName(nReceiveState))
                    : LinkFormat("Rcv State Old: '%24s'        %24s ", ReceiveStateName(nReceiveState), "");
            std::string strOpcode =
                strOpcodeText.empty() ? std::string() : LinkFormat("; Opcode '%s'", strOpcodeText.c_str());
            LogMessageAt(LinkFormat("%s %s%s", strChar.c_str(), strState.c_str(), strOpcode.c_str()),
                         nLastByteTime, 15);
        }
        if (rc != 3)
            break;
        rc = 1; // more to do after the step budget of this call
    }
    if (rc == 2)
        bReceiveErrorReported = false;
    strOpcodeTextOut = strOpcodeText;
    bIsReply = bReceivingReply;
    return rc;
}

// Answers true while a frame is under way or has just been completed, so a caller can go on
// polling until the line is quiet.
bool CCommLinkMessaging::PollUnsolicitedInput() {
    if (GetPlatformType() != PLATFORM_RCX)
        return false;
    std::string strOpcode, strError;
    bool bIsReply = false;
    int rc = ReceiveStepLogged(strOpcode, bIsReply, strError);
    if (rc == 0)
        return false;
    if (rc == 2) {
        if (ILinkWindow* pWindow = GetActiveLinkWindow())
            pWindow->LogUnsolicitedInput(strOpcode, bIsReply);
        // Kept as the previous message, so that ExpectedMessageLength can size a reply that
        // follows it.
        strReceivedText = strCompletedFrame;
        bool bShort =
            bIsReply || (!strCompletedFrame.empty() && uint8_t(strCompletedFrame[0]) == opcRemoteCommands);
        SendTowerKeepAlive(true, bShort);
    }
    return true;
}
