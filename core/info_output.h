// Text for the information windows, the message log and the robot windows' status lines.
// Writers run on the user-interface thread and on workers (the transfer worker, the serial watch
// thread). Every append takes "debugText" (at most 10 ms; text that cannot get it is dropped and
// counted, the message-log writer waits as long as it takes). On the user-interface thread the
// lines go straight into the document; from any other thread they are queued and applied on the
// user-interface thread when the main frame handles the posted 0x412 (OnLogTextAppended), with
// one refresh for many appends. So no document is ever changed while another thread reads it.
#pragma once
#include "core/syntax_object.h"
#include "platform/named_lock.h"

#include <cstdint>
#include <string>

class CDocumentWithText;
class CDocumentTextFile;
class CCommWindowStatus;

extern platform::CNamedMutex g_debugTextLock; // "debugText"
constexpr unsigned kDebugTextLockWaitMsec = 10;

// Line flags of a severity: 1 and 2 0x04000000, 3 0x08000000, 4 to 6 0x10000000, else 0.
uint32_t SeverityLineFlags(int nSeverity);

// Pre-coloured lines in the colour; the attribute byte is 1 for a severity other than 0.
void AppendTextLines(CDocumentWithText* pDocument, int nSeverity, uint32_t nColourIndex,
                     const std::string& strText, const CSourcePosition& position = g_posNone,
                     uint32_t nRefId = 0);
// The same with lines from the document's own line factory, without colour.
void AppendTextLinesPlain(CDocumentWithText* pDocument, int nSeverity, uint32_t nColourIndex,
                          const std::string& strText, const CSourcePosition& position = g_posNone,
                          uint32_t nRefId = 0);
// The worker of both: splits at '\n' (a carriage return stays a character); every piece, also an
// empty one after a final '\n', becomes one line at the end. No lock, no refresh; the caller is on
// the user-interface thread or the document is not shown yet.
void AppendTextLinesUnlocked(CDocumentWithText* pDocument, uint32_t nRefId, const std::string& strText,
                             bool bColoured, uint32_t nColourIndex, uint8_t nAttribute, uint32_t nFlags,
                             const CSourcePosition& position);
// Trailing white space removed, no position, reference id 0.
void AppendTextToDocument(CDocumentWithText* pDocument, int nSeverity, const std::string& strText,
                          uint32_t nColourIndex);
void AppendCharsToDocument(CDocumentWithText* pDocument, int nSeverity, const char* pszText,
                           uint32_t nColourIndex);
// Inserts at the end of the last line, not undoable (kind 10); line breaks start new lines.
void AppendRawTextToDocument(CDocumentTextFile* pDocument, const std::string& strText, uint32_t nColourIndex,
                             bool bColoured);
void ClearTextDocument(CDocumentWithText* pDocument);
void ClearTextDocumentAndMessages(CDocumentWithText* pDocument);

// The message log. Time values are counter ticks (ElapsedTime); 0 means now, -1 no time stamp.
void LogMessageLine(const std::string& strText, int64_t nTime, uint32_t nColourIndex);
void LogPlainText(const std::string& strText, uint32_t nColourIndex, int nSeverity = 0);
void LogPlainChars(const char* pszText, uint32_t nColourIndex, int nSeverity = 0);
void LogMessage(const std::string& strText, uint32_t nColourIndex);                  // trace level >= 1
void LogMessageAt(const std::string& strText, int64_t nTime, uint32_t nColourIndex); // trace level >= 1
void LogMessageDefaultColor(const std::string& strText, int64_t nTime);              // trace level >= 1
void LogMessageAlways(const std::string& strText);
void LogMessageChars(const char* pszText, uint32_t nColourIndex);
void LogMessageCharsAlways(const char* pszText);
// "%3d.%03d" of whole seconds and milliseconds since the start.
std::string FormatLogTimestamp(int64_t nTime);

// The link tells the active robot window that something changed; nothing when none is open.
void NotifyActiveCommWindow();

// Status lines of a robot window. All post to the window; none waits for it.
void SetStatusText(CCommWindowStatus* pWindow, const std::string& strText);
void SetStatusTextFormat(CCommWindowStatus* pWindow, const char* pszFormat, int nFirst, int nSecond);
void ShowUploadProgress(CCommWindowStatus* pWindow, int nBytes);
void PostStatusRefresh(CCommWindowStatus* pWindow);

// ---- The user-interface thread and the queue of appends from other threads ----
// The thread that owns the documents: the one that loaded this program, unless set otherwise.
void SetUserInterfaceThread();
bool IsUserInterfaceThread();
// The main frame's 0x412 handler: applies every queued append, logs the count of dropped texts
// when there were any, and answers whether anything changed (the message log is then refreshed
// once).
bool OnLogTextAppended();
// Applies the queued appends in order; answers how many. User-interface thread only.
int DrainQueuedTextAppends();
size_t GetQueuedTextAppendCount();
// Texts dropped since the last report because "debugText" stayed taken.
int GetDroppedTextCount();
// A document going away: its queued appends are discarded.
void ForgetQueuedAppends(CDocumentWithText* pDocument);
// Test reset: empties the queue, zeroes the counts, makes the calling thread the user-interface one.
void ResetInfoOutputForTests();
