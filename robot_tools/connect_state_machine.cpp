// The connect state machine of the robot windows: one step per idle pass, kept in the window's
// link state, until the link is connected (state 2). RCX: open the port, check the tower, search
// the baud rates for an answering robot, then configure it. NXT: connect the brick, check its
// firmware, configure. The robot probes and the link configuration (complementing, baud rate,
// the link system parameters) live here too: closing a window and the firmware download use them.
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/message_box.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/com_port_list.h"
#include "link/comm_link.h"
#include "link/link_format.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/comm_window.h"
#include "robot_tools/system_parameters.h"

namespace {

// This is the gate for the link setup below. When it is false, SetComplementMode, ChangeBaudRate,
// SendInterCharTimeout and SendLongRangeSetting answer true without sending anything, so
// OpenAndConfigure passes through them instead of failing.
bool TakesLinkConfiguration() {
    return GetPlatformDescriptor().bLinkConfiguration != 0;
}

// Unlike FailureMessage, this leaves the robot window on screen, so it suits notices after which
// the connect goes on.
void ConnectMessage(const std::string& strText) {
    VeltraMessageBox(strText, MB_OK);
}

// The link system parameters in the order they are written.
const struct {
    // A mask tested against PlatformFeatureBit of the current platform; the row is skipped when
    // they share no bit. Bit 0x1 selects 10 of the rows and bit 0x2 selects 13, five of them
    // common to both.
    uint32_t nPlatforms;
    int nIndex;
} kLinkSystemParameters[] = {
    {0x1 | 0x2 | 0x8000, 5},
    {0x1, 7},
    {0x1, 41},
    {0x1, 40},
    {0x1, 9},
    {0x1, 21},
    {0x1 | 0x2 | 0x8000, 11},
    {0x2 | 0x8000, 34},
    {0x2 | 0x8000, 35},
    {0x1 | 0x2 | 0x8000, 20},
    {0x2 | 0x8000, 103},
    {0x1 | 0x2 | 0x8000, 10},
    {0x1 | 0x2 | 0x8000, 14},
    {0x2 | 0x8000, 92},
    {0x2 | 0x8000, 93},
    {0x2 | 0x8000, 91},
    {0x2 | 0x8000, 97},
    {0x2 | 0x8000, 98},
};

// The candidate baud index of each state of the search.
int CandidateBaudIndex(int nState) {
    // The list holds the same four entries twice, so a robot that misses the first round gets a
    // second one. State 24 gives 24 - 22 = 2, baud index 6. The state must lie in 22 to 29, which
    // OpenStepRcx checks before it calls.
    static const int kCandidates[] = {0, 1, 6, 6, 0, 1, 6, 6};
    return kCandidates[nState - LINK_BAUD_CANDIDATE_FIRST];
}

const char* const kRomOnlyText =
    "RCX 'brick' is not responding to expanded RAM firmware capabilities. But RCX 'brick' is responding to "
    "basic ROM messaging capability. RAM firmware needs to be downloaded. Or incompatible version of RAM "
    "firmware is already downloaded. ";

} // namespace

// ---- The steps ----

bool CCommWindowDlg::OpenStep(bool /*bFirstTry*/) {
    // The answer is true only once the link is connected. False covers both "still under way" and
    // "failed"; nLinkState tells them apart.
    return IsNxtFamilyPlatform() ? OpenStepNxt() : OpenStepRcx();
}

// With a closed port and a firmware robot that answers at the first candidate, the states run 0,
// 7, 20, 22, 40, 1, 2. Each call makes one move and returns, so a state must leave everything the
// next one needs in the window or the link.
bool CCommWindowDlg::OpenStepRcx() {
    CCommLinkMessaging* pLink = CurrentMessagingLink();
    switch (nLinkState) {
    case LINK_START:
    case LINK_RESTART: {
        if (!pLink) {
            // No link could be made for the port setting.
            FailureMessage(
                LinkFormat("Failed to open Windows communication file to with Robot.\n\t\n%s\nEnsure correct "
                           "port is selected! Use 'Preferences' in 'View' menu to setup.",
                           "No communications link for the configured port"));
            nLinkState = LINK_FAILED;
            break;
        }
        // A link that is already open skips the tower check and the baud search and keeps its
        // present port settings; only the robot configuration is done again.
        if (pLink->IsOpen()) {
            pLink->AnnounceLinkSettings();
            nLinkState = SkipsRobotSetup() ? LINK_PORT_ONLY : LINK_CONFIGURE_ROBOT;
            break;
        }
        std::string strError;
        if (pLink->Open(strError)) {
            nLinkState = LINK_CHECK_TOWER;
        } else {
            FailureMessage(
                LinkFormat("Failed to open Windows communication file to with Robot.\n\t\n%s\nEnsure correct "
                           "port is selected! Use 'Preferences' in 'View' menu to setup.",
                           strError.c_str()));
            // The window is not closed here. The next step finds LINK_FAILED and closes it, so
            // every failure leaves through CloseAfterFailure.
            nLinkState = LINK_FAILED;
        }
        break;
    }
    case LINK_CHECK_TOWER: {
        if (pLink && pLink->CheckTowerPresent()) {
            // A window that skips robot setup needs only the tower and the port, so no robot has
            // to answer for it to connect.
            nLinkState = SkipsRobotSetup() ? LINK_PORT_ONLY : LINK_BAUD_SEARCH;
        } else {
            FailureMessage(
                "Infrared tower does not respond. Check PC configuration.\n\nNOTE: This is a problem "
                "with the "
                "Tower and PC. It is not affected by the RCX!!");
            nLinkState = LINK_FAILED;
        }
        break;
    }
    case LINK_BAUD_SEARCH:
        nLinkState = LINK_BAUD_CANDIDATE_FIRST;
        break;
    // Reached by counting up: the last candidate state is 29, and its successor 30 means that no
    // candidate got an answer.
    case LINK_BAUD_EXHAUSTED:
        nLinkState = LINK_NOT_RESPONDING;
        break;
    case LINK_NOT_RESPONDING:
        FailureMessage(
            "RCX controller failed to respond.\n \nPossibly not powered on or corrupted firmware. Or 'tower' "
            "and 'brick' are not physically positioned for good infra-red transmission. Or interference "
            "from neon lights or computer monitor.\n");
        [[fallthrough]];
    case LINK_FAILED:
        CloseAfterFailure(); // the window may be gone now
        return false;
    // The resting state after a failure: a window that is still there neither shows a second box
    // nor tries to close again.
    case LINK_FAILED_IDLE:
        break;
    case LINK_CONFIGURE_ROBOT:
        // No box is needed here, since DownloadSystemConfig reports its own failures and stays
        // quiet after a cancel.
        nLinkState = DownloadSystemConfig() ? LINK_CONFIGURED : LINK_FAILED;
        break;
    case LINK_PORT_ONLY: {
        std::string strError;
        if (pLink)
            ApplyPortSettings(pLink->nBaudIndex, pLink->nParity, strError, false, true);
        // The state moves on whatever the port setup answered; ApplyPortSettings is asked to
        // report errors itself.
        nLinkState = LINK_CONFIGURED;
        break;
    }
    case LINK_CONFIGURED:
        // The state is set before the hook runs, so OnLinkOpened sees a connected window and later
        // steps do not call it again.
        nLinkState = LINK_CONNECTED;
        OnLinkOpened();
        return true;
    case LINK_CONNECTED:
        return true;
    default:
        if (nLinkState >= LINK_BAUD_CANDIDATE_FIRST && nLinkState <= LINK_BAUD_CANDIDATE_LAST) {
            int nNext = nLinkState + 1;
            int nBaud = CandidateBaudIndex(nLinkState);
            // An unsupported rate is passed over without any traffic, but it still uses up one
            // step.
            if (!pLink || !pLink->IsBaudIndexSupported(nBaud)) {
                nLinkState = nNext;
                break;
            }
            int nLevel = 0;
            std::string strError;
            bool bAnswered = CheckRobotResponding(nBaud, pLink->nParity, nLevel, strError);
            // Level 1 means the robot answered from ROM only. That ends the search, since another
            // baud rate would not bring firmware; only a window that can work without it goes on.
            if (bAnswered && nLevel == 1) {
                if (RequiresRamFirmware()) {
                    // The robot answered without our firmware: now the first-time notice applies.
                    ShowPendingFirmwareNotice();
                    FailureMessage(kRomOnlyText);
                    nLinkState = LINK_FAILED;
                } else {
                    nLinkState = LINK_CONFIGURED;
                }
            } else if (bAnswered) {
                // A window that does not need RAM firmware goes straight to configured, even when
                // firmware answered, so no system configuration is sent for it.
                nLinkState = RequiresRamFirmware() ? LINK_CONFIGURE_ROBOT : LINK_CONFIGURED;
            } else {
                // A text here comes from setting up the port. The search continues with the next
                // candidate either way, so a rate the port refuses does not end the connect.
                if (!strError.empty())
                    ConnectMessage("Failed to change Tower Baud Rate." + strError);
                nLinkState = nNext;
            }
        } else {
            // A state with no case above becomes a failure, so the next step closes the window
            // instead of leaving it waiting for ever.
            nLinkState = LINK_FAILED;
        }
        break;
    }
    return false;
}

// Works on the general link handler, since the NXT link need not be a byte-stream link. The usual
// path is 0, 20, 21, 1, 2; state 20 is the firmware check here, not a baud search.
bool CCommWindowDlg::OpenStepNxt() {
    CCommLinkHandler* pLink = g_pCurrentLink;
    switch (nLinkState) {
    case LINK_START:
    case LINK_RESTART: {
        if (pLink && pLink->IsOpen()) {
            nLinkState = LINK_BAUD_SEARCH;
            break;
        }
        std::string strError;
        bool bSilent = false;
        // Connect can set bSilent to suppress the box below, but the state still becomes
        // LINK_FAILED and the window closes in the next step.
        if (pLink && pLink->Connect(strError, bSilent)) {
            nLinkState = LINK_BAUD_SEARCH;
        } else {
            if (!pLink)
                strError = "No communications link";
            if (!bSilent)
                FailureMessage(LinkFormat(
                    "Failed to open Communication link to NXT brick.\nCheck if brick is powered on "
                    "and link (USB or BT) is setup.\n\nError Code:\n%s",
                    strError.c_str()));
            nLinkState = LINK_FAILED;
        }
        break;
    }
    case LINK_BAUD_SEARCH: {
        bool bOtherFirmware = false;
        {
            // The inner block ends the lock before any message box appears; otherwise the link
            // lock would be held for as long as the user leaves the box open.
            platform::CNamedLockGuard lock(g_commLinkLock);
            platform::nxt::CKestrafon* pTransport = pLink ? pLink->GetNxtTransport() : nullptr;
            int nVersion = 0;
            // Without a transport the flag stays false and the connect goes on to the
            // configuration step, which then decides.
            bOtherFirmware = pTransport && pTransport->isStandardFirmware(nVersion);
        }
        if (!bOtherFirmware) {
            nLinkState = LINK_NXT_CONFIGURE;
            break;
        }
        // A brick answered with another firmware: now the first-time notice applies.
        ShowPendingFirmwareNotice();
        // The listed kinds get a notice and carry on with configuring. Any other kind is refused,
        // with its window hidden by FailureMessage before the box.
        switch (GetWindowKind()) {
        case 10:
        case 13:
        case 14:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
            ConnectMessage(
                "NXT controller is not loaded with VELTRA firmware.\n \nThis diagnostic command should work "
                "with other standard firmware..");
            nLinkState = LINK_NXT_CONFIGURE;
            break;
        default:
            FailureMessage(
                "NXT controller is not loaded with VELTRA firmware.\n \nReload firmware with VELTRA "
                "firmware..");
            nLinkState = LINK_FAILED;
            break;
        }
        break;
    }
    case LINK_NXT_CONFIGURE:
        nLinkState = DownloadSystemConfig() ? LINK_CONFIGURED : LINK_FAILED;
        break;
    case LINK_NOT_RESPONDING:
        FailureMessage(
            "NXT controller failed to respond.\n \nPossibly not powered on, BT disabled or USB cable not "
            "connected.\n");
        [[fallthrough]];
    case LINK_FAILED:
        CloseAfterFailure(); // the window may be gone now
        return false;
    case LINK_FAILED_IDLE:
        break;
    case LINK_CONFIGURED:
        nLinkState = LINK_CONNECTED;
        OnLinkOpened();
        return true;
    case LINK_CONNECTED:
        return true;
    // The RCX-only states, such as the tower check and the baud candidates, also land here and
    // count as failures.
    default:
        nLinkState = LINK_FAILED;
        break;
    }
    return false;
}

// Only hides and reports. The caller must still move the state on, or the same box would come up
// again at the next step.
void CCommWindowDlg::FailureMessage(const std::string& strText) {
    HideDialogWindow();
    ConnectMessage(strText);
}

void CCommWindowDlg::CloseAfterFailure() {
    // Set before closing, because Close may delete this object; callers must not touch a member
    // after this method returns.
    nLinkState = LINK_FAILED_IDLE;
    if (GetActiveCommWindow())
        Close(false);
}

// ---- Probes ----

bool CCommWindowDlg::CheckRobotResponding(int nBaudIndex, int nParity, int& nLevel, std::string& strError) {
    // Both results are reset first, so a false answer with an empty error text means no robot
    // answered or the rate is unsupported, not that the port setup reported a problem.
    strError.clear();
    nLevel = 0;
    CCommLinkMessaging* pLink = CurrentMessagingLink();
    if (GetPlatformType() == PLATFORM_RCX) {
        if (!pLink || !pLink->IsBaudIndexSupported(nBaudIndex))
            return false;
    }
    if (!ApplyPortSettings(nBaudIndex, nParity, strError, false, true))
        return false;
    // The 2 passed to the RCX probe is a mode, "no expected complement state", while the 2 passed
    // to ProbeRobot is a number of attempts.
    nLevel = GetPlatformType() == PLATFORM_RCX ? ProbeRcxComplementState(2) : ProbeRobot(2);
    return nLevel != 0;
}

// Answers 0 for silence or an unusable reply, 1 for ROM only and 2 for firmware, and keeps the
// same value in nRobotResponseLevel. The complement flags are used for this exchange alone; the
// link's own mode is not changed here.
int CCommWindowDlg::ProbeRcxFirmware(int nAttempts, bool bComplementSend, bool bComplementReply) {
    LinkLog(3, "Checking robot controller for response");
    nRobotResponseLevel = 0;
    static const uint8_t kGetVersions[] = {opcGetVersion, 0x01, 0x03, 0x05, 0x07, 0x0B};
    for (int nTry = 0; nTry < nAttempts; ++nTry) {
        // Only a failed exchange uses up an attempt and tries again. A reply that arrives with the
        // wrong opcode or too short ends the loop and counts as no answer.
        if (!TransactWithRobot(kGetVersions, 6, 9, 1, bComplementSend, bComplementReply))
            continue;
        const std::string& strReply = LinkReply();
        // The casts matter: ~ works on int, so ~0x10 is a negative number, and only its low byte
        // 0xEF can match a received byte.
        uint8_t nReply = strReply.empty() ? 0 : uint8_t(strReply[0]);
        // The reply is the complement of the request as sent, the repeat bit flipped or not.
        if ((nReply != uint8_t(~opcGetVersion) && nReply != uint8_t(~(opcGetVersion ^ 0x08))) ||
            strReply.size() < 9)
            break;
        // The reply holds the opcode and eight data bytes. Bytes 5 to 8 are all zero when no
        // firmware is loaded; a single nonzero byte among them means level 2.
        bool bRomOnly = true;
        for (size_t i = 5; i <= 8; ++i)
            if (strReply[i] != 0)
                bRomOnly = false;
        if (bRomOnly) {
            // This result does not go through SetRobotResponse, so the link delay stays as it was.
            nRobotResponseLevel = 1;
            return 1;
        }
        return SetRobotResponse(true);
    }
    return SetRobotResponse(false);
}

// Yields 2 or 0, never 1, and keeps the link delay in step with the level: short for a robot with
// firmware, default for a silent one. It works without a link too.
int CCommWindowDlg::SetRobotResponse(bool bFirmware) {
    if (g_pCurrentLink) {
        if (bFirmware)
            g_pCurrentLink->UseShortLinkDelay();
        else
            g_pCurrentLink->UseDefaultLinkDelay();
    }
    nRobotResponseLevel = bFirmware ? 2 : 0;
    return nRobotResponseLevel;
}

// On other platforms than RCX a ping is the whole test, so the answer is 0 or 2 and the ROM-only
// level does not occur.
int CCommWindowDlg::ProbeRobot(int nAttempts) {
    if (GetPlatformType() == PLATFORM_RCX)
        return ProbeRcxFirmware(nAttempts, CurrentComplementSend(), CurrentComplementReply());
    nRobotResponseLevel = 0;
    return SetRobotResponse(PingRobot(nAttempts));
}

// Finds the complement mode in which the robot answers by trying one mode and then the opposite.
// On success the link keeps the mode that worked; on failure it gets its old mode back.
int CCommWindowDlg::ProbeRcxComplementState(int nExpected) {
    CCommLinkHandler* pLink = g_pCurrentLink;
    if (!pLink)
        return 0;
    bool bCountingOff = pLink->bCountingOff;
    // Set only while probing, as one of the two modes is expected to go unanswered. Both ways out
    // below restore the earlier value.
    pLink->bCountingOff = true;
    bool bBefore = pLink->bComplementSend;
    // 0 starts with complementing off and 1 with it on; any other value starts with the link's
    // present mode. With 2 and complementing on, the passes try on, then off.
    bool bMode = nExpected == 0 ? false : nExpected == 1 ? true : pLink->bComplementSend;
    int nLevel = 0;
    int nPass = 0;
    for (; nPass < 2; ++nPass) {
        // The link is switched along with the probe, and each pass makes up to two attempts, so a
        // silent robot costs four in all.
        pLink->SetComplementMode(bMode, false);
        nLevel = ProbeRcxFirmware(2, bMode, bMode);
        if (nLevel == 1 || nLevel == 2)
            break;
        bMode = !bMode;
    }
    if (nLevel == 0) {
        pLink->SetComplementMode(bBefore, false);
        pLink->bCountingOff = bCountingOff;
        return 0;
    }
    pLink->bCountingOff = bCountingOff;
    // nPass is 1 when only the opposite mode answered. The loop was left before bMode was flipped
    // again, so bMode is the mode found and its opposite the one expected. With 2 there was no
    // expectation to contradict.
    if (nPass == 1 && nExpected != 2) {
        std::string strText = LinkFormat("\nRCX complement state '%s' is not what was expected ['%s']",
                                         bMode ? "ON" : "OFF", bMode ? "OFF" : "ON");
        LinkLog(1, strText);
        ConnectMessage(strText);
    }
    return nLevel;
}

// ---- Configuration ----

bool CCommWindowDlg::DownloadSystemConfig() {
    if (OpenAndConfigure())
        return true;
    // A cancel makes the running exchange fail too; that is the user's wish and gets no message.
    if (bCancelled)
        return false;
    if (GetPlatformType() == PLATFORM_RCX) {
        LinkLog(1,
                "Failed to completely download all system configuraton parameters to robot controller.  Try "
                "more robust baud rate.");
        ConnectMessage(
            "Failed to completely download all system configuraton parameters to robot controller. Try a "
            "more robust baud rate (either 2400 baud or with complementing enabling). Or try repositioning "
            "the 'tower' and 'brick' for better infra-red connectivity. ");
    } else {
        LinkLog(1, "Failed to completely download all system configuraton parameters to robot controller.");
        ConnectMessage(
            "Failed to completely download all system configuraton parameters to robot controller. Ensure "
            "that latest firmware is loaded into controller and all cables are tightly connected.");
    }
    return false;
}

bool CCommWindowDlg::OpenAndConfigure() {
    // The order counts: complement mode and baud rate are settled first, since every later message
    // travels with them. The first failure ends the sequence. Complementing is on exactly when
    // fast messaging is off.
    if (!SetComplementMode(ReadSetting(&CVeltraSettingsData::FastMessaging) == 0, true))
        return false;
    // Only an infrared tower has a baud rate to agree on with the robot; other links keep theirs.
    if (g_pCurrentLink && g_pCurrentLink->IsIrTower()) {
        int nBaud = ClampBaudIndex(ReadSetting(&CVeltraSettingsData::BaudRate));
        if (CCommLinkMessaging* pLink = CurrentMessagingLink())
            SelectSupportedBaudIndex(pLink, nBaud);
        if (!ChangeBaudRate(nBaud, true))
            return false;
    }
    if (!SendInterCharTimeout())
        return false;
    if (!SendPreambleSize(ReadSetting(&CVeltraSettingsData::PreambleSize)))
        return false;
    return SendSystemParameters();
}

bool CCommWindowDlg::SetComplementMode(bool bOn, bool bShowErrors) {
    // Both directions must already match, since send and reply modes are held separately.
    if ((CurrentComplementSend() == bOn && CurrentComplementReply() == bOn) || !TakesLinkConfiguration())
        return true;
    LinkLog(1, bOn ? "Updating message byte complement state to 'ON'"
                   : "Updating message byte complement state to 'OFF'");
    CCommLinkHandler* pLink = g_pCurrentLink;
    if (!pLink)
        return false;
    // With no robot to convince, only the PC side of the link changes.
    if (SkipsRobotSetup()) {
        pLink->SetComplementMode(bOn, false);
        return true;
    }
    // The second probe runs only if the first fails, so one lost exchange does not refuse the
    // change.
    if (!RobotHasFirmware() && !RobotHasFirmware()) {
        if (bShowErrors && !bCancelled) {
            LinkLog(1, "RCX RAM not responding before trying to change complement state");
            ConnectMessage("RCX RAM not responding before trying to change complement state");
        }
        return false;
    }
    uint8_t msg[] = {opcSetSourceValue, 0x21, 0x12, 0x02, uint8_t(bOn ? 7 : 5), 0x00};
    // The request goes out in the old send mode, but its reply is read in the new one, because the
    // robot has switched by the time it answers. The link itself changes only after that reply, so
    // a failure leaves it in the old mode.
    for (int nAttempt = 0; nAttempt < 2; ++nAttempt)
        if (TransactWithRobot(msg, 6, 1, 1, pLink->bComplementSend, bOn)) {
            pLink->SetComplementMode(bOn, false);
            return true;
        }
    // The robot is asked again only to choose the message: it still answers, or it has gone
    // silent. The result is false either way.
    bool bAnswers = RobotHasFirmware() || RobotHasFirmware();
    const char* pszText = bAnswers
                              ? "FAILED to update message byte complement ON/OFF state"
                              : "RCX stopped responding after FAILED to change message byte complementing";
    LinkLog(1, pszText);
    if (bShowErrors)
        ConnectMessage(pszText);
    return false;
}

bool CCommWindowDlg::ChangeBaudRate(int nBaudIndex, bool bShowErrors) {
    CCommLinkMessaging* pLink = CurrentMessagingLink();
    if (!pLink || !pLink->IsOpen())
        return false;
    int nOld = pLink->nBaudIndex;
    // Nothing to do counts as success, so a caller may ask for the rate already in use.
    if (nBaudIndex == nOld || !TakesLinkConfiguration())
        return true;
    LinkLog(1, LinkFormat("Changing baud rate to %s", BaudRateText(nBaudIndex)));
    std::string strError;
    if (SkipsRobotSetup()) {
        ApplyPortSettings(nBaudIndex, pLink->nParity, strError, false, bShowErrors);
        pLink->AnnounceLinkSettings();
        return true;
    }
    // A robot known to answer from ROM only is not asked to change its rate.
    if (nRobotResponseLevel == 1 || !pLink->IsOpen())
        return false;
    // Baud indexes 1 and 6 send code 1 and every other index sends 0, so the robot is told less
    // than the port setting knows.
    uint8_t nCode = nBaudIndex == 1 || nBaudIndex == 6 ? 1 : 0;
    uint8_t msg[] = {opcSetSourceValue, 0x21, 0x13, 0x02, nCode, 0x00};
    for (int nAttempt = 0; nAttempt < 2; ++nAttempt) {
        // Sent at the old rate; the port then moves to the new one whether or not the reply came,
        // since the reply may be lost although the robot has switched. The probe at the new rate
        // decides.
        bool bReplied = SendMessageAndGetReply(msg, 6, 1, 1);
        ApplyPortSettings(nBaudIndex, pLink->nParity, strError, false, bShowErrors);
        pLink->SendFillCharacters();
        if (RobotHasFirmware()) {
            if (!bReplied)
                LinkLog(1, "Baud rate changed OK, but reply message from RCX was corrupted.");
            pLink->AnnounceLinkSettings();
            return true;
        }
        // Back to the old rate, both for the second attempt, which must reach a robot that never
        // switched, and to leave the port as it was after the last failure.
        ApplyPortSettings(nOld, pLink->nParity, strError, false, bShowErrors);
    }
    if (bShowErrors && !bCancelled) {
        LinkLog(1, "RCX stopped responding after changing baud rate");
        ConnectMessage("RCX stopped responding after changing baud rate");
    }
    return false;
}

bool CCommWindowDlg::ApplyPortSettings(int nBaudIndex, int nParity, std::string& strError,
                                       bool bResetStatistics, bool bReportErrors) {
    CCommLinkMessaging* pLink = CurrentMessagingLink();
    if (!pLink)
        return g_pCurrentLink != nullptr; // a link without a port has nothing to set up
    // Index and parity are matched to what the link supports before they are announced and used.
    // The announcement does not wait for the result of SetupPort.
    SelectSupportedBaudIndex(pLink, nBaudIndex);
    SelectSupportedParity(pLink, nParity);
    pLink->AnnounceLinkSettings();
    return pLink->SetupPort(nBaudIndex, nParity, strError, bResetStatistics, bReportErrors);
}

bool CCommWindowDlg::SendInterCharTimeout() {
    if (!TakesLinkConfiguration())
        return true;
    CCommLinkHandler* pLink = g_pCurrentLink;
    if (!pLink)
        return false;
    int nTimeout = GetInterCharTimeout();
    // The PC side takes the timeout before the open check, so the value is stored even when this
    // answers false.
    pLink->SetInterCharTimeout(nTimeout);
    if (!pLink->IsOpen())
        return false;
    if (SkipsRobotSetup())
        return true;
    // The second write runs only when the first fails, as a single retry.
    return SetValue(24, 74, nTimeout) || SetValue(24, 74, nTimeout);
}

bool CCommWindowDlg::SendPreambleSize(int nSize) {
    CCommLinkHandler* pLink = g_pCurrentLink;
    if (!pLink)
        return false;
    // Unlike the inter-character timeout, the size is set on the link before the platform is
    // considered, and a closed link fails even where the robot takes no link configuration.
    pLink->SetPreambleSize(nSize);
    if (!pLink->IsOpen())
        return false;
    if (SkipsRobotSetup() || !TakesLinkConfiguration())
        return true;
    return SetValue(24, 17, nSize) || SetValue(24, 17, nSize);
}

bool CCommWindowDlg::SendLongRangeSetting() {
    if (!TakesLinkConfiguration())
        return true;
    // Parameter 13 is not in kLinkSystemParameters; SendSystemParameters sends it through here
    // before the table.
    return WriteSystemParameter(*this, 13);
}

bool CCommWindowDlg::SendSystemParameters() {
    CCommLinkHandler* pLink = g_pCurrentLink;
    if (!pLink)
        return false;
    // The link remembers that its robot has the parameters, so connecting again over the same link
    // does not repeat the slow writes.
    if (pLink->AreSystemParametersSent())
        return true;
    if (!SendLongRangeSetting())
        return false;
    uint32_t nBit = PlatformFeatureBit(GetPlatformType());
    // Rows are written in table order and the first failed write stops the run.
    for (const auto& row : kLinkSystemParameters)
        if ((row.nPlatforms & nBit) && !WriteSystemParameter(*this, row.nIndex))
            return false;
    // Set only after the last write succeeded, so a run that broke off halfway starts again from
    // the first parameter next time.
    pLink->SetSystemParametersSent(true);
    return true;
}
