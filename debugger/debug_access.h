// The debugger windows' single-value reads and writes through the program-debug window, with one
// program-wide retry state: a value that failed last time is logged as a numbered retry with the
// link's last error text. Also the unmasking of debug replies and the two fixed-purpose accessors
// (the firmware variable that locates the memory map, the remote screen's parameter).
#pragma once
#include <cstdint>
#include <string>

class CCommWindowDlg;
class CProgramDebugDlg;

struct CDebugRetryState {
    int32_t nRetryCount = 0;
    bool bLastReadFailed = false;
    int32_t nFailedItem = 0;
};
extern CDebugRetryState g_debugRetry;
// Every change of poll state starts the numbering again.
void ClearDebugRetryState();

// The active robot window when it is the program-debug window, else null.
CProgramDebugDlg* GetProgramDebugWindow();

bool ReadWithRetry(int32_t& nValue, int nIndex, const std::string& strName, int nSourceType);
// A read inside a window's refresh: a failed read keeps the window on it (false: not done) and is
// retried on the next step, up to kRefreshReadAttempts attempts; then the failure is counted in
// g_nRefreshReadsGivenUp and the refresh may report done, so that the poll moves on to the
// other windows.
constexpr int kRefreshReadAttempts = 3;
extern int g_nRefreshReadsGivenUp;
bool ReadForRefresh(int32_t& nValue, int nIndex, const std::string& strName, int nSourceType, bool& bDone);
bool WriteWithRetry(const std::string& strName, int nSourceType, int nIndex, int32_t nValue);
// System parameter 2 through the window; the name is for the texts only.
bool ReadFirmwareVariable(int32_t& nValue, CCommWindowDlg& window, const std::string& strName);
bool WriteScreenParameter(const std::string& strName, int32_t nValue);
bool LogClearStep(const std::string& strName, int nItem);
void ClearRobotItems(int nMask);
// Removes the firmware's mask from the odd bytes of a reply.
void UnmaskReply(std::string& strReply);
// The reason of the last failed exchange of the active robot window; empty without one.
std::string LastLinkError();
