/*
 * Wraps single reads, writes and clears on the active program debug window with logging, status
 * text and a shared retry record. Each attempt first builds its text from g_debugRetry, which
 * tells whether the same item failed last time, then talks to the robot, then records the outcome
 * for the next attempt. Repeats are therefore mostly spread over separate calls by the caller, not
 * looped here. ReadFirmwareVariable stands apart: it takes its window as a parameter and leaves
 * the record alone.
 */
#include "debugger/debug_access.h"

#include "core/info_output.h"
#include "core/platform_model.h"
#include "debugger/program_debug.h"
#include "link/comm_link.h"
#include "link/link_format.h"
#include "link/link_names.h"

CDebugRetryState g_debugRetry;

void ClearDebugRetryState() {
    g_debugRetry.nRetryCount = 0;
    g_debugRetry.bLastReadFailed = false;
}

// Looked up afresh on each call, and null whenever the active link window is of another kind, so
// callers test the result.
CProgramDebugDlg* GetProgramDebugWindow() {
    CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
    if (!pWindow || pWindow->GetWindowKind() != kProgramDebugWindowKind)
        return nullptr;
    return dynamic_cast<CProgramDebugDlg*>(pWindow);
}

namespace {

// The text of an attempt: the retry form when the same item failed last time.
std::string AttemptText(const char* pszPlain, const char* pszRetry, const std::string& strName, int nItem) {
    // Must run before the link call, because success or failure overwrites the record it reads. A
    // first failure leaves the count at 1, so the next attempt at that item is worded as "Retry 2"
    // with the last link error.
    if (g_debugRetry.bLastReadFailed && g_debugRetry.nFailedItem == nItem) {
        ++g_debugRetry.nRetryCount;
        return LinkFormat(pszRetry, strName.c_str(), int(g_debugRetry.nRetryCount), LastLinkError().c_str());
    }
    g_debugRetry.nRetryCount = 1;
    return LinkFormat(pszPlain, strName.c_str());
}

void RecordFailure(const char* pszFormat, const std::string& strName, int nItem) {
    if (CCommWindowDlg* pActive = GetActiveCommWindowDlg())
        pActive->SetStatusText(LinkFormat(pszFormat, strName.c_str()));
    // The count is left alone here: AttemptText has already set or raised it for this attempt.
    g_debugRetry.nFailedItem = nItem;
    g_debugRetry.bLastReadFailed = true;
}

} // namespace

bool ReadWithRetry(int32_t& nValue, int nIndex, const std::string& strName, int nSourceType) {
    // Masked before AttemptText and RecordFailure use it, so the recorded item and the one
    // compared next time have the same form.
    nIndex &= 0xFF;
    std::string strText = AttemptText("Reading '%s'", "Reading '%s'. Retry %d. %s", strName, nIndex);
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    if (pWindow) {
        if (pWindow->GetValue(nSourceType, nIndex, nValue)) {
            LogMessage(strText + " succeeded", 15);
            g_debugRetry.bLastReadFailed = false;
            return true;
        }
        // Platforms outside the NXT family get a second try at once. It is part of the same
        // attempt and doesn't raise nRetryCount.
        if (!IsNxtFamilyPlatform() && pWindow->GetValue(nSourceType, nIndex, nValue)) {
            LogMessage(strText + " retry succeeded", 15);
            g_debugRetry.bLastReadFailed = false;
            return true;
        }
    }
    RecordFailure("Failure reading '%s'", strName, nIndex);
    return false;
}

int g_nRefreshReadsGivenUp = 0;

bool ReadForRefresh(int32_t& nValue, int nIndex, const std::string& strName, int nSourceType, bool& bDone) {
    bool bOk = ReadWithRetry(nValue, nIndex, strName, nSourceType);
    // bDone with a false result means the reading was given up and the refresh may move on without
    // a value. Were the limit 3, the third failed call in a row for one item would set it.
    bDone = bOk || g_debugRetry.nRetryCount >= kRefreshReadAttempts;
    if (!bOk && bDone) {
        ++g_nRefreshReadsGivenUp;
        g_debugRetry.bLastReadFailed = false; // the next cycle starts the count again
    }
    return bOk;
}

// Makes one try per call; a repeat happens when the caller calls again with the same index.
bool WriteWithRetry(const std::string& strName, int nSourceType, int nIndex, int32_t nValue) {
    std::string strText = AttemptText("Writing '%s'", "Writing '%s'. Retry %d. %s", strName, nIndex);
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    if (pWindow && pWindow->SetValue(nSourceType, nIndex, nValue)) {
        LogMessage(strText + " succeeded", 15);
        g_debugRetry.bLastReadFailed = false;
        return true;
    }
    RecordFailure("Failure writing '%s'", strName, nIndex);
    return false;
}

bool ReadFirmwareVariable(int32_t& nValue, CCommWindowDlg& window, const std::string& strName) {
    std::string strText = LinkFormat("Reading '%s'", strName.c_str());
    if (window.GetValue(24, 2, nValue)) {
        LogMessage(strText + " succeeded", 15);
        return true;
    }
    if (!IsNxtFamilyPlatform() && window.GetValue(24, 2, nValue)) {
        LogMessage(strText + " retry succeeded", 15);
        return true;
    }
    LogMessageAlways(LinkFormat("Failure reading '%s'", strName.c_str()));
    return false;
}

bool WriteScreenParameter(const std::string& strName, int32_t nValue) {
    return WriteWithRetry(strName, 24, 56, nValue);
}

// Sends nothing to the robot: it logs the step, empties the status text and returns true in every
// case. The failure flag is reset last, since the wording depends on it.
bool LogClearStep(const std::string& strName, int nItem) {
    std::string strText;
    if (g_debugRetry.bLastReadFailed && g_debugRetry.nFailedItem == nItem) {
        ++g_debugRetry.nRetryCount;
        strText = LinkFormat("Clearing %s. Retry %d. %s", strName.c_str(), int(g_debugRetry.nRetryCount),
                             LastLinkError().c_str());
    } else {
        g_debugRetry.nRetryCount = 1;
        strText = LinkFormat("Reading %s", strName.c_str());
    }
    LogMessage(strText, 15);
    if (CCommWindowDlg* pActive = GetActiveCommWindowDlg())
        pActive->SetStatusText(std::string());
    g_debugRetry.bLastReadFailed = false;
    return true;
}

void ClearRobotItems(int nMask) {
    if (CProgramDebugDlg* pWindow = GetProgramDebugWindow())
        pWindow->ClearItems(nMask);
}

void UnmaskReply(std::string& strReply) {
    if (!GetPlatformDescriptor().bReplyMasking)
        return;
    // Changes bytes 1, 3, 5 and so on and leaves byte 0 and the other even ones. XOR undoes
    // itself, so a second pass over the same reply would mask it again.
    for (size_t i = 1; i < strReply.size(); i += 2)
        strReply[i] = char(uint8_t(strReply[i]) ^ kReplyMask);
}

// Asks the active link window of whatever kind, and gives empty text when there is none.
std::string LastLinkError() {
    CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
    return pWindow ? pWindow->LastCommError() : std::string();
}
