// Appends to the information documents and the message log, and the status lines of the robot
// windows. Only the user-interface thread changes a document; other threads queue their text
// under "debugText" and post one refresh, and the user-interface thread applies the queue.
#include "core/info_output.h"

#include "core/elapsed_time.h"
#include "core/link_services.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/view_services.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

// LogMessageLine and LogPlainText hold this lock while AppendOrQueue takes it again on the same
// thread, so the code relies on a mutex that lets its owner in a second time.
platform::CNamedMutex g_debugTextLock("debugText");

namespace {
// One append waiting for the user-interface thread. The public append functions fill it by
// position in braces, so a field added or moved here has to be matched in each of them.
struct QueuedAppend {
    bool bRaw = false; // AppendRawTextToDocument, else AppendTextLines
    // Not owned: ForgetQueuedAppends has to remove the entry before the document is destroyed.
    CDocumentWithText* pDocument = nullptr;
    int nSeverity = 0;
    uint32_t nColourIndex = 15;
    std::string strText;
    CSourcePosition position;
    uint32_t nRefId = 0;
    bool bColoured = true;
};

// Under g_debugTextLock.
std::deque<QueuedAppend> g_queuedAppends;

// Starts as the thread that runs the static initialisation; atomic because workers compare
// themselves with it.
std::atomic<std::thread::id> g_uiThread{std::this_thread::get_id()};
// True from the posting of a refresh until OnLogTextAppended begins to handle it.
std::atomic<bool> g_bRefreshPosted{false};
std::atomic<bool> g_bChangedSinceRefresh{false};
std::atomic<int> g_nDroppedTexts{0};

// The exchange gives back the earlier value, so only the first caller since the last refresh
// posts: fifty queued texts cause one message.
void PostTextAppendedRefresh() {
    if (!g_bRefreshPosted.exchange(true))
        ShellServices().PostMainFrameMessage(WM_INFO_TEXT_APPENDED);
}

void ApplyAppend(const QueuedAppend& item) {
    CDocumentWithText* pDocument = item.pDocument;
    if (item.bRaw) {
        // The cast holds because bRaw is set only by AppendRawTextToDocument, which takes a
        // CDocumentTextFile.
        CDocumentTextFile* pTextFile = static_cast<CDocumentTextFile*>(pDocument);
        int nLine = std::max(pTextFile->GetLineCount() - 1, 0);
        TextPosition start{std::max(pTextFile->GetLineLength(nLine), 0), nLine};
        TextPosition end;
        pTextFile->InsertText(start, end, item.strText, undoNotRecorded, 1, item.bColoured,
                              item.nColourIndex);
    } else {
        // The line count before the append is the index of the first new line: with 12 lines, 0 to
        // 11, the severity's first line becomes 12. Once set it is left alone, and the range test
        // keeps the array index within 0 to 6.
        if (item.nSeverity >= 0 && item.nSeverity <= 6 &&
            pDocument->nFirstLineOfSeverity[item.nSeverity] == -1)
            pDocument->nFirstLineOfSeverity[item.nSeverity] = pDocument->GetLineCount();
        AppendTextLinesUnlocked(pDocument, item.nRefId, item.strText, item.bColoured, item.nColourIndex,
                                item.nSeverity != 0 ? 1 : 0, SeverityLineFlags(item.nSeverity),
                                item.position);
    }
    g_bChangedSinceRefresh = true;
}

// Moves the oldest entry out under the lock, so ApplyAppend works on an item of its own while
// workers add to the queue.
bool PopQueued(QueuedAppend& item) {
    platform::CNamedLockGuard lock(g_debugTextLock);
    if (g_queuedAppends.empty())
        return false;
    item = std::move(g_queuedAppends.front());
    g_queuedAppends.pop_front();
    return true;
}

// Applies what other threads queued, on the user-interface thread. The lock is held only to take
// each item: documents change on this thread alone, and a view told of a change must never run
// with "debugText" held (a worker holding "Messaging" may be waiting for it).
int ApplyQueued() {
    int nCount = 0;
    QueuedAppend item;
    // Each round takes the lock anew, so texts that workers add meanwhile are applied too; the
    // loop ends at the first look that finds the queue empty.
    while (PopQueued(item)) {
        ApplyAppend(item);
        ++nCount;
    }
    return nCount;
}

void AppendOrQueue(QueuedAppend&& item) {
    platform::CNamedLockGuard lock(g_debugTextLock, kDebugTextLockWaitMsec);
    if (!lock.IsLocked()) {
        ++g_nDroppedTexts; // counted, and logged with the next refresh
        // Nothing was appended, but the refresh is what makes OnLogTextAppended report the loss.
        PostTextAppendedRefresh();
        return;
    }
    if (IsUserInterfaceThread()) {
        lock.Unlock();
        ApplyQueued(); // keep the order of texts written before this one
        ApplyAppend(item);
    } else {
        // A worker only queues; the document stays untouched until the user-interface thread
        // drains the queue.
        g_queuedAppends.push_back(std::move(item));
    }
    PostTextAppendedRefresh();
}

// The setting serves as a level that callers compare with 1. Threads other than the user-interface
// one read it through ReadSetting instead of touching theSettings directly.
int TraceLevel() {
    if (IsUserInterfaceThread())
        return theSettings.bTraceTowerMessages;
    return ReadSetting(&CVeltraSettingsData::bTraceTowerMessages);
}

// Types 0, 1 and 15 pass unchanged and any other counts as 1, so 2 gives 1.
int EffectivePlatformType() {
    int nType =
        IsUserInterfaceThread() ? theSettings.PlatformType : ReadSetting(&CVeltraSettingsData::PlatformType);
    return nType == 0 || nType == 1 || nType == 15 ? nType : 1;
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Length without trailing blanks, tabs and line breaks: "ok \r\n" gives 2, and text made of these
// alone gives 0. Form feeds and vertical tabs stay, although IsWhiteSpace counts them.
size_t TrimmedEnd(const std::string& strText) {
    size_t n = strText.size();
    while (n > 0 && (strText[n - 1] == ' ' || strText[n - 1] == '\t' || strText[n - 1] == '\r' ||
                     strText[n - 1] == '\n'))
        --n;
    return n;
}
} // namespace

uint32_t SeverityLineFlags(int nSeverity) {
    return SeverityMarkerBits(nSeverity);
}

// ---- Appending to documents ----

void AppendTextLines(CDocumentWithText* pDocument, int nSeverity, uint32_t nColourIndex,
                     const std::string& strText, const CSourcePosition& position, uint32_t nRefId) {
    if (!pDocument)
        return;
    AppendOrQueue(QueuedAppend{false, pDocument, nSeverity, nColourIndex, strText, position, nRefId, true});
}

void AppendTextLinesPlain(CDocumentWithText* pDocument, int nSeverity, uint32_t nColourIndex,
                          const std::string& strText, const CSourcePosition& position, uint32_t nRefId) {
    if (!pDocument)
        return;
    AppendOrQueue(QueuedAppend{false, pDocument, nSeverity, nColourIndex, strText, position, nRefId, false});
}

void AppendTextLinesUnlocked(CDocumentWithText* pDocument, uint32_t nRefId, const std::string& strText,
                             bool bColoured, uint32_t nColourIndex, uint8_t nAttribute, uint32_t nFlags,
                             const CSourcePosition& position) {
    if (!pDocument)
        return;
    size_t nStart = 0;
    for (;;) {
        size_t nBreak = strText.find('\n', nStart);
        size_t nEnd = nBreak == std::string::npos ? strText.size() : nBreak;
        CTextLine* pLine = pDocument->AddLine(position, nRefId, strText.data() + nStart, int(nEnd - nStart),
                                              -1, bColoured, nColourIndex, nAttribute);
        // Adds to the markers the new line already has instead of replacing them.
        pLine->nLineMarkers |= nFlags;
        // Tested after the piece is added, so what follows the last '\n' becomes a line too:
        // "a\nb\n" gives "a", "b" and an empty line, and an empty text gives one empty line.
        if (nBreak == std::string::npos)
            break;
        nStart = nBreak + 1;
    }
}

// Cutting the end first keeps a final '\n' from adding an empty line; text of white space alone
// still adds one.
void AppendTextToDocument(CDocumentWithText* pDocument, int nSeverity, const std::string& strText,
                          uint32_t nColourIndex) {
    AppendTextLines(pDocument, nSeverity, nColourIndex, strText.substr(0, TrimmedEnd(strText)), g_posNone, 0);
}

// A null pointer counts as empty text and so adds an empty line, whereas LogPlainChars and
// LogMessageChars ignore it.
void AppendCharsToDocument(CDocumentWithText* pDocument, int nSeverity, const char* pszText,
                           uint32_t nColourIndex) {
    AppendTextToDocument(pDocument, nSeverity, pszText ? std::string(pszText) : std::string(), nColourIndex);
}

void AppendRawTextToDocument(CDocumentTextFile* pDocument, const std::string& strText, uint32_t nColourIndex,
                             bool bColoured) {
    if (!pDocument)
        return;
    AppendOrQueue(QueuedAppend{true, pDocument, 0, nColourIndex, strText, g_posNone, 0, bColoured});
}

// Deletes no lines itself: it resets the modified flag, has the views rescan and activates the
// document's frame. ClearTextDocumentAndMessages is the one that deletes the contents.
void ClearTextDocument(CDocumentWithText* pDocument) {
    if (!pDocument)
        return;
    pDocument->SetModifiedFlag(false);
    pDocument->UpdateViewsFromLine(-1, hintRescanAll, nullptr);
    ShellServices().ActivateDocumentFrame(pDocument);
}

void ClearTextDocumentAndMessages(CDocumentWithText* pDocument) {
    if (!pDocument)
        return;
    ApplyQueued(); // text queued before the clear belongs to the old contents
    pDocument->DeleteContents();
    pDocument->SetModifiedFlag(false);
    if (ISyntaxObjectServices* pServices = GetSyntaxObjectServices())
        pServices->ResetListingPositions();
}

// ---- The message log ----

std::string FormatLogTimestamp(int64_t nTime) {
    int64_t nMsec = TicksToMsec(nTime == 0 ? ElapsedTime() : nTime);
    char szStamp[48];
    // 12345 ms becomes " 12.345" and 5 ms becomes "  0.005"; from 1000 seconds on the text simply
    // grows wider.
    std::snprintf(szStamp, sizeof szStamp, "%3d.%03d", int(nMsec / 1000), int(nMsec % 1000));
    return szStamp;
}

void LogMessageLine(const std::string& strTextIn, int64_t nTime, uint32_t nColourIndex) {
    // Held for the whole message, so its lines stay together in the queue when several threads
    // log.
    platform::CNamedLockGuard lock(g_debugTextLock);
    CDocumentWithText* pLog = ShellServices().GetMessageLogDocument();
    if (!pLog)
        return;
    size_t nStart = 0;
    // Only line breaks at the very start become empty lines: "\n\nGo" gives two of them and then
    // the text, while " \nGo" gives the text alone, since the next loop skips all remaining white
    // space.
    while (nStart < strTextIn.size() && strTextIn[nStart] == '\n') {
        AppendTextLines(pLog, 0, nColourIndex, std::string(), g_posNone, 0);
        ++nStart;
    }
    while (nStart < strTextIn.size() && IsWhiteSpace(strTextIn[nStart]))
        ++nStart;
    size_t nEnd = strTextIn.size();
    int nTrailingBreaks = 0;
    // Stops at the first character other than a blank or '\n', so a trailing tab or '\r' stays in
    // the text.
    while (nEnd > nStart && (strTextIn[nEnd - 1] == ' ' || strTextIn[nEnd - 1] == '\n')) {
        if (strTextIn[nEnd - 1] == '\n')
            ++nTrailingBreaks;
        --nEnd;
    }
    if (nEnd > nStart) {
        std::string strText = strTextIn.substr(nStart, nEnd - nStart);
        // The stamp goes before the first line only; line breaks inside the text are split later,
        // without one.
        if (nTime != -1)
            strText = FormatLogTimestamp(nTime) + " " + strText;
        AppendTextLines(pLog, 0, nColourIndex, strText, g_posNone, 0);
    }
    for (int i = 0; i < nTrailingBreaks; ++i)
        AppendTextLines(pLog, 0, nColourIndex, std::string(), g_posNone, 0);
}

// Unlike LogMessageLine it adds no time stamp and trims nothing, so a final '\n' yields an empty
// line, and it passes the severity on.
void LogPlainText(const std::string& strText, uint32_t nColourIndex, int nSeverity) {
    platform::CNamedLockGuard lock(g_debugTextLock);
    CDocumentWithText* pLog = ShellServices().GetMessageLogDocument();
    if (pLog)
        AppendTextLines(pLog, nSeverity, nColourIndex, strText, g_posNone, 0);
}

void LogPlainChars(const char* pszText, uint32_t nColourIndex, int nSeverity) {
    if (pszText)
        LogPlainText(pszText, nColourIndex, nSeverity);
}

void LogMessage(const std::string& strText, uint32_t nColourIndex) {
    if (TraceLevel() >= 1)
        LogMessageLine(strText, 0, nColourIndex);
}

// Takes the caller's time, so an event can carry the moment it happened and not the moment it is
// logged.
void LogMessageAt(const std::string& strText, int64_t nTime, uint32_t nColourIndex) {
    if (TraceLevel() >= 1)
        LogMessageLine(strText, nTime, nColourIndex);
}

void LogMessageDefaultColor(const std::string& strText, int64_t nTime) {
    if (TraceLevel() >= 1)
        LogMessageLine(strText, nTime, 15);
}

// Skips the trace level test, so the text is logged at any setting.
void LogMessageAlways(const std::string& strText) {
    LogMessageLine(strText, 0, 20);
}

void LogMessageChars(const char* pszText, uint32_t nColourIndex) {
    if (pszText)
        LogMessageLine(pszText, 0, nColourIndex);
}

void LogMessageCharsAlways(const char* pszText) {
    if (pszText)
        LogMessageLine(pszText, 0, 20);
}

// ---- Robot windows ----

void NotifyActiveCommWindow() {
    if (CCommWindowStatus* pWindow = GetActiveCommWindow())
        pWindow->OnLinkNotify();
}

void SetStatusText(CCommWindowStatus* pWindow, const std::string& strText) {
    if (!pWindow)
        return;
    // A copy, because the text logged below is the caller's: a poll state hidden from the window
    // still reaches the message log.
    std::string strStatus = strText;
    // The NXT debugger's poll states are not shown.
    if (EffectivePlatformType() != 0 &&
        (strText.rfind("Reading", 0) == 0 || strText == "Idle" || strText == "Delay between polling cycles"))
        strStatus.clear();
    // Stored even when the window does not exist; posting and logging need the window.
    pWindow->SetStatusString(strStatus);
    if (pWindow->WindowExists()) {
        pWindow->PostWindowMessage(WM_COMM_STATUS_TEXT, strStatus);
        LogMessageChars(strText.c_str(), 20);
    }
}

// The format may use at most two int values; a longer result is cut at 1023 characters.
void SetStatusTextFormat(CCommWindowStatus* pWindow, const char* pszFormat, int nFirst, int nSecond) {
    if (!pszFormat)
        return;
    char szText[1024];
    std::snprintf(szText, sizeof szText, pszFormat, nFirst, nSecond);
    SetStatusText(pWindow, szText);
}

void ShowUploadProgress(CCommWindowStatus* pWindow, int nBytes) {
    if (!pWindow)
        return;
    char szText[64];
    std::snprintf(szText, sizeof szText, "Uploaded %d bytes so far.", nBytes);
    pWindow->SetStatusString(szText);
    pWindow->PostWindowMessage(WM_COMM_UPLOAD_PROGRESS, szText);
    LogMessageChars(szText, 20);
}

void PostStatusRefresh(CCommWindowStatus* pWindow) {
    if (pWindow)
        pWindow->PostWindowMessage(WM_COMM_STATUS_REFRESH);
}

// ---- The queue ----

void SetUserInterfaceThread() {
    g_uiThread = std::this_thread::get_id();
}

bool IsUserInterfaceThread() {
    return std::this_thread::get_id() == g_uiThread.load();
}

bool OnLogTextAppended() {
    // Cleared before draining, so an append that arrives during the drain posts its own refresh.
    // Clearing it afterwards could leave that text waiting in the queue.
    g_bRefreshPosted = false; // later appends post again
    DrainQueuedTextAppends();
    // Reads and zeroes the count in one step, so a text dropped meanwhile is kept for the next
    // report.
    int nDropped = g_nDroppedTexts.exchange(0);
    if (nDropped > 0) {
        char szText[128];
        std::snprintf(szText, sizeof szText, "%d texts were dropped because the text lock stayed busy",
                      nDropped);
        LogMessageAlways(szText);
    }
    // Read last, so the report of dropped texts written above counts as a change as well.
    return g_bChangedSinceRefresh.exchange(false);
}

int DrainQueuedTextAppends() {
    return ApplyQueued();
}

size_t GetQueuedTextAppendCount() {
    platform::CNamedLockGuard lock(g_debugTextLock);
    return g_queuedAppends.size();
}

int GetDroppedTextCount() {
    return g_nDroppedTexts.load();
}

// Entries of other documents keep their order. A text applied earlier is not affected, only those
// still waiting.
void ForgetQueuedAppends(CDocumentWithText* pDocument) {
    platform::CNamedLockGuard lock(g_debugTextLock);
    for (auto it = g_queuedAppends.begin(); it != g_queuedAppends.end();) {
        if (it->pDocument == pDocument)
            it = g_queuedAppends.erase(it);
        else
            ++it;
    }
}

void ResetInfoOutputForTests() {
    {
        platform::CNamedLockGuard lock(g_debugTextLock);
        g_queuedAppends.clear();
    }
    SetUserInterfaceThread();
    g_bRefreshPosted = false;
    g_bChangedSinceRefresh = false;
    g_nDroppedTexts = 0;
}
