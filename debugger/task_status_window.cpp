/*
 * Lists the platform's tasks with their states and program counters, and offers a menu to start,
 * stop, select or find a task. Refresh copies texts already held by the program debug window, so
 * it sends nothing to the robot itself. The menu, its commands and SelectTask all pass through
 * IsTaskSelectable, which judges by the shared DebugStatusBlock. Task t stands in row t + 3
 * throughout, and code that takes a row turns it back by subtracting 3.
 */
#include "debugger/task_status_window.h"

#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/symbols.h"
#include "core/debugger_services.h"
#include "core/format.h"
#include "core/platform_model.h"
#include "debugger/debug_access.h"
#include "debugger/debugger_commands.h"
#include "debugger/debugger_shell.h"
#include "debugger/program_debug.h"

#include <algorithm>

namespace {

// Menu 208 as it stands; a task's menu is cut from it.
const CListMenuEntry kTaskMenu[] = {
    {IDM_TASK_START, "Start Task"},
    {IDM_TASK_STOP, "Stop Task"},
    {IDM_TASK_SELECT, "Select Task"},
    {ID_MENU_GO_TO_DISASSEMBLY, "Go to Disassembly"},
    {ID_MENU_GO_TO_DEFINITION, "Go to Definition of 'task'"},
    {ID_MENU_GO_TO_DECLARATION, "Go to Declaration of 'task'"},
    {0, ""},
    {ID_MENU_GO_TO_LISTING, "Go to Listing"},
    {ID_MENU_GO_TO_SOURCE, "Go to Source File"},
};

bool IsTaskSelectable(int nTask) {
    const int nTasks = std::min<int>(GetPlatformDescriptor().nMaxTasks, 20);
    // The range test must stay ahead of the array access below, as callers pass header rows here
    // as negative task numbers: row 1 gives -2.
    if (!g_debugger.bStatusShown || DebugStatusBlock.nState == DEBUG_STATE_ALL_STOPPED || nTask < 0 ||
        nTask >= nTasks)
        return false;
    const int nState = DebugStatusBlock.anTaskStates[nTask];
    return nState >= TASK_STATE_STOPPED && nState <= TASK_STATE_AT_BREAKPOINT;
}

// Null means the task has no code segment or the segment has no procedure symbol; callers must
// allow for both.
CProcedureSymbol* TaskSymbol(int nTask) {
    CCodeSegment* pSegment = GetTaskSegment(nTask);
    return pSegment ? pSegment->pProcedureSymbol : nullptr;
}

} // namespace

void SelectTask(int nTask) {
    if (!IsTaskSelectable(nTask))
        return;
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    // With a program debug window open the choice goes through it, and the call stack is refreshed
    // after the selection is set. Without one only the shared selection is stored.
    if (pWindow)
        pWindow->SetSelectedTask(nTask);
    else
        g_debugger.nSelectedTask = nTask;
    if (pWindow)
        pWindow->PostRefreshCallStack();
}

CTaskStatusWnd::CTaskStatusWnd(bool bPriority) : CDebugListWnd(bPriority ? 1 : 0), m_bPriority(bPriority) {
    // This changes shared state, not just this window: until another state is set,
    // IsTaskSelectable refuses every task.
    DebugStatusBlock.nState = DEBUG_STATE_ALL_STOPPED;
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
    // Header rows have an empty label; row 5 is labelled 2.
    strText = nRow < 3 ? std::string() : FormatText("%d", nRow - 3);
}

void CTaskStatusWnd::SetProgramStateText(int nState) {
    // The shared state is set along with the cell, so the next menu or selection is judged by the
    // new state.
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
    // The priority column pushes the program counter from column 3 to column 4, matching
    // GetColumnTable.
    UpdateCell(strText, m_bPriority ? 4 : 3, 3 + nTask);
}

// The poll's status read wrote the rows' texts; the window shows them and is done at once.
bool CTaskStatusWnd::Refresh(bool /*bFull*/, bool /*bTrace*/) {
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    if (!pWindow)
        return true;
    const CTaskStatusRows& rows = pWindow->taskRows;
    // Row 1 holds the headings, row 2 the robot's current task and the debug state under them.
    UpdateCell(rows.strHeading0, 0, 1);
    UpdateCell(rows.strHeading1, 1, 1);
    UpdateCell(rows.strCurrentTask, 0, 2);
    UpdateCell(rows.strDebugState, 1, 2);
    // At most 20 tasks are copied, the same limit as in IsTaskSelectable. On a platform with more,
    // the later rows are not written here.
    const int nTasks = std::min(GetPlatformDescriptor().nMaxTasks, int16_t(20));
    for (int t = 0; t < nTasks; ++t) {
        SetTaskNameText(t, rows.aTasks[t].strName);
        SetTaskStatusText(t, rows.aTasks[t].strState);
        SetTaskPCText(t, rows.aTasks[t].strPc);
    }
    return true;
}

bool CTaskStatusWnd::GetRowMenu(int nRow, std::vector<CListMenuEntry>& entries) {
    const int t = nRow - 3;
    if (!IsTaskSelectable(t))
        return false;
    // The list is cleared only once the task is accepted, so a false result leaves the caller's
    // entries as they were.
    entries.clear();
    const CProcedureSymbol* pSymbol = TaskSymbol(t);
    if (!pSymbol)
        return true;
    const int nState = DebugStatusBlock.anTaskStates[t];
    // A running or paused task up to the breakpoint state is offered Stop; one in a lower state is
    // offered Start.
    const bool bRunning = nState >= TASK_STATE_RUNNING && nState <= TASK_STATE_AT_BREAKPOINT;
    for (const CListMenuEntry& entry : kTaskMenu) {
        switch (entry.nId) {
        case IDM_TASK_START:
            if (!bRunning)
                entries.push_back(entry);
            break;
        case IDM_TASK_STOP:
            if (bRunning)
                entries.push_back(entry);
            break;
        case IDM_TASK_SELECT:
        // Id 0 is the separator and is kept as it stands.
        case 0:
            entries.push_back(entry);
            break;
        case ID_MENU_GO_TO_DEFINITION:
            // The placeholder text of the table is replaced by the task's own name.
            entries.push_back({entry.nId, FormatText("Go to definition of '%s'", pSymbol->strName.c_str())});
            break;
        case ID_MENU_GO_TO_DECLARATION:
            entries.push_back({entry.nId, FormatText("Go to declaration of '%s'", pSymbol->strName.c_str())});
            break;
        // The disassembly, listing and source file entries end here and are left out of a task's
        // menu.
        default:
            break;
        }
    }
    return true;
}

void CTaskStatusWnd::RunRowMenuCommand(int nRow, int nId) {
    const int t = nRow - 3;
    // The task's state can change while the menu is open, so it is tested again before the command
    // runs.
    if (!IsTaskSelectable(t))
        return;
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    if (nId == IDM_TASK_SELECT) {
        SelectTask(t);
    } else if (nId == IDM_TASK_START) {
        if (pWindow)
            pWindow->StartTask(t);
    } else if (nId == IDM_TASK_STOP) {
        if (pWindow)
            pWindow->StopTaskAndRefresh(t);
    } else if (const CProcedureSymbol* pSymbol = TaskSymbol(t)) {
        // Each of these commands owns a block of kMaxMenuSymbols ids. Any id in a block leads to
        // the same place here, since a task has one symbol.
        if (nId >= ID_MENU_GO_TO_DECLARATION && nId < ID_MENU_GO_TO_DECLARATION + kMaxMenuSymbols)
            GetDebuggerShell().ShowSourcePosition(pSymbol->posDeclared);
        else if (nId >= ID_MENU_GO_TO_DEFINITION && nId < ID_MENU_GO_TO_DEFINITION + kMaxMenuSymbols)
            GetDebuggerShell().ShowSourcePosition(pSymbol->GetDefinitionPosition());
    }
}
