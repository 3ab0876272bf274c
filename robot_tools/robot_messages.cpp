// The robot messages the windows send: values read and written, items cleared, tasks stopped,
// the ping, and the infra-red link configuration. Each builds its bytes and goes through the
// window's one send path; the reply is read from the window's link reply by position.
#include "compiler/codegen/operand_text.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "link/comm_link.h"
#include "link/link_format.h"
#include "link/message_log.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/comm_window.h"

namespace {
// Bytes past the end of the reply read as 0, so callers check the length first when a missing byte
// must count as failure.
uint8_t MessageReplyByte(CCommWindowDlg& window, size_t i) {
    const std::string& strReply = window.LinkReply();
    return i < strReply.size() ? uint8_t(strReply[i]) : 0;
}
bool IsRcx() {
    return GetPlatformType() == PLATFORM_RCX;
}
} // namespace

// Leaves nValue untouched on failure. The value bytes start at position 1 of the reply.
bool CCommWindowDlg::GetValue(int nSource, int nIndex, int32_t& nValue) {
    if (IsRcx()) {
        uint8_t msg[] = {opcGetValue, uint8_t(nSource), uint8_t(nIndex)};
        if (!SendMessageAndGetReply(msg, 3, 3, 1) || LinkReply().size() < 3)
            return false;
        // Two bytes, low one first, pass through int16_t to keep the sign: FE FF becomes 0xFFFE
        // and then -2.
        nValue = int16_t(uint16_t(MessageReplyByte(*this, 1) | (MessageReplyByte(*this, 2) << 8)));
        return true;
    }
    uint8_t msg[] = {opcGet4ByteValue, uint8_t(nSource), uint8_t(nIndex), uint8_t(nIndex >> 8)};
    if (!SendMessageAndGetReply(msg, 4, 5, 1) || LinkReply().size() < 5)
        return false;
    // Each byte is widened to uint32_t before shifting, so a high top byte does not shift into the
    // sign bit of an int.
    nValue =
        int32_t(uint32_t(MessageReplyByte(*this, 1)) | (uint32_t(MessageReplyByte(*this, 2)) << 8) |
                (uint32_t(MessageReplyByte(*this, 3)) << 16) | (uint32_t(MessageReplyByte(*this, 4)) << 24));
    return true;
}

// Index and value travel as 16 bits, low byte first: 1440 is 0x05A0 and goes out as A0 05, and -1
// as FF FF.
bool CCommWindowDlg::SetValue(int nSource, int nIndex, int32_t nValue) {
    uint8_t msg[] = {opcSetSourceValueLong, uint8_t(nSource),    uint8_t(nIndex), uint8_t(nIndex >> 8), 0x02,
                     uint8_t(nValue),       uint8_t(nValue >> 8)};
    if (SendMessageAndGetReply(msg, 7, 1, IsRcx() ? 2 : 1))
        return true;
    ReportError(LinkFormat("Failed to set value of '%s' to '%d'",
                           FormatOperandName(1, nSource, nIndex).c_str(), int(nValue)));
    return false;
}

// A failure is reported twice, first by SetValue with the operand and value, then here in plain
// words.
bool CCommWindowDlg::SetProgramNumber(int nNumber) {
    if (SetValue(24, 61, nNumber))
        return true;
    ReportError("Failed to set program number");
    return false;
}

bool CCommWindowDlg::PingRobot(int nRetries) {
    // Cleared before sending, so a level from an earlier exchange is not left standing if this
    // ping fails.
    nRobotResponseLevel = 0;
    uint8_t msg[] = {opcAlive};
    return SendMessageAndGetReply(msg, 1, 1, nRetries);
}

bool CCommWindowDlg::ClearItems(int nFlags) {
    // Nothing to clear counts as success and sends no message.
    if (nFlags == 0)
        return true;
    if (LinkTraceLevel() >= 1)
        LogMessage("Clearing " + ClearingItemsWords(nFlags), 15);
    uint8_t msg[] = {opcClearAllItems, uint8_t(nFlags), uint8_t(nFlags >> 8)};
    if (SendMessageAndGetReply(msg, 3, 1, 2))
        return true;
    ReportError("Failed to clear items");
    return false;
}

bool CCommWindowDlg::StopAllTasks(bool bOnlyOnce) {
    // The flag is set further down only after a successful stop, so a failed attempt is tried
    // again on the next call.
    if (bOnlyOnce && bAllTasksStopped)
        return true;
    bool bOk;
    if (IsNxtFamilyPlatform()) {
        platform::nxt::CKestrafon* pTransport = nullptr;
        if (!bCancelled) {
            // The lock is held over both the lookup of the transport and its use, so code that
            // takes the same lock cannot change the link in between. A cancelled window skips this
            // and returns false.
            platform::CNamedLockGuard lock(g_commLinkLock);
            pTransport = g_pCurrentLink ? g_pCurrentLink->GetNxtTransport() : nullptr;
            bOk = pTransport && pTransport->stopProgram();
        } else {
            bOk = false;
        }
    } else {
        uint8_t msg[] = {opcStopAllTasks};
        bOk = SendCommandLogged(msg, 1);
    }
    if (!bOk)
        return false;
    bAllTasksStopped = true;
    return true;
}

bool CCommWindowDlg::StopTask(int nTask) {
    uint8_t msg[] = {opcStopTask, uint8_t(nTask)};
    return SendCommandLogged(msg, 2);
}

// Sets the robot first and the PC side second, so if the robot cannot be written the PC link keeps
// its present carrier. An unlisted baud index fails before anything is sent.
bool CCommWindowDlg::SetIrLinkConfig(int nCarrierKHz) {
    CCommLinkMessaging* pLink = CurrentMessagingLink();
    if (!pLink)
        return false;
    int nValue;
    switch (pLink->nBaudIndex) {
    case 0:
        nValue = 0;
        break;
    case 1:
    case 2:
    case 6:
        nValue = 1;
        break;
    default:
        return false;
    }
    // The baud choice sits in bit 0 and the 76 kHz carrier in bit 1: baud index 2 at 76 kHz gives
    // 1 + 2 = 3.
    if (nCarrierKHz == 76)
        nValue += 2;
    // Tries the write up to five times and stops at the first success; each failed SetValue
    // reports its own error. When robot setup is skipped, just the PC side changes.
    if (!SkipsRobotSetup()) {
        bool bWritten = false;
        for (int nAttempt = 0; nAttempt < 5 && !bWritten; ++nAttempt)
            bWritten = SetValue(33, 19, nValue);
        if (!bWritten)
            return false;
    }
    int nKHz = nCarrierKHz;
    pLink->SetCarrierFrequency(nKHz);
    pLink->AnnounceLinkSettings();
    return true;
}
