#include "debugger/task_status_window.h"

#include "core/debugger_services.h"
#include "core/format.h"
#include "core/platform_model.h"
#include "debugger/debug_access.h"
#include "debugger/program_debug.h"

CTaskStatusWnd::CTaskStatusWnd(bool bPriority) : CDebugListWnd(bPriority ? 1 : 0), m_bPriority(bPriority) {
    DebugStatusBlock.nState = 3;
}

std::vector<CListColumn> CTaskStatusWnd::GetColumnTable() {
    if (m_bPriority)
        return {{"Index", 1, 75},
                {"Task Name", 0, 200},
                {"Status", 0, 200},
                {"Priorty", 0, 75},
                {"Program Counter", 0, 200}};
    return {{"Index", 1, 75}, {"Task Name", 0, 200}, {"Status", 0, 200}, {"Program Counter", 0, 200}};
}

int CTaskStatusWnd::GetRowCount() {
    return GetPlatformDescriptor().nMaxTasks + 3;
}

void CTaskStatusWnd::FormatRowLabel(int nRow, std::string& strText) {
    strText = nRow < 3 ? std::string() : FormatText("%d", nRow - 3);
}

void CTaskStatusWnd::SetProgramStateText(int nState) {
    DebugStatusBlock.nState = nState;
    UpdateCell(GetDebugModeName(nState), 2, 1);
}

void CTaskStatusWnd::SetTaskNameText(int nTask, const std::string& strText) {
    UpdateCell(strText, 1, 3 + nTask);
}

void CTaskStatusWnd::SetTaskStatusText(int nTask, const std::string& strText) {
    UpdateCell(strText, 2, 3 + nTask);
}

void CTaskStatusWnd::SetTaskPCText(int nTask, const std::string& strText) {
    UpdateCell(strText, m_bPriority ? 4 : 3, 3 + nTask);
}

// The poll's status read wrote the rows' texts; the window shows them and is done at once.
bool CTaskStatusWnd::Refresh(bool /*bFull*/, bool /*bTrace*/) {
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    if (!pWindow)
        return true;
    const CTaskStatusRows& rows = pWindow->taskRows;
    UpdateCell(rows.strHeading0, 1, 0);
    UpdateCell(rows.strCurrentTask, 2, 0);
    UpdateCell(rows.strHeading1, 1, 1);
    UpdateCell(rows.strDebugState, 2, 1);
    const int nTasks = std::min(GetPlatformDescriptor().nMaxTasks, int16_t(20));
    for (int t = 0; t < nTasks; ++t) {
        SetTaskNameText(t, rows.aTasks[t].strName);
        SetTaskStatusText(t, rows.aTasks[t].strState);
        SetTaskPCText(t, rows.aTasks[t].strPc);
    }
    return true;
}
