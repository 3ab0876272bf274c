// The task status window: every task of the platform with its name, run state and where its
// program counter stands, under three header rows for the program as a whole. Run control
// writes its cells; the poll's status read brings the texts the window takes over.
#pragma once
#include "debugger/debug_list_window.h"

// The entries of the task menu (menu 208) that run something here.
enum : int { IDM_TASK_START = 32932, IDM_TASK_STOP = 32933, IDM_TASK_SELECT = 32934 };

class CTaskStatusWnd : public CDebugListWnd {
  public:
    explicit CTaskStatusWnd(bool bPriority);
    std::string GetTitle() override { return "Task Status"; }
    std::string GetProfileKey() override { return m_bPriority ? "TaskStatusWithPriority" : "TaskStatus"; }
    std::vector<CListColumn> GetColumnTable() override;
    int GetRowCount() override;
    void FormatRowLabel(int nRow, std::string& strText) override;
    bool Refresh(bool bFull, bool bTrace) override;
    void WriteEditedValue(int, int, const std::string&) override {}
    virtual bool HasPriorityColumn() { return m_bPriority; }
    // The task menu of a task's row: menu 208 cut down to the task (empty when the compiler has
    // no symbol for it); false for a header row or a task that cannot be selected.
    bool GetRowMenu(int nRow, std::vector<CListMenuEntry>& entries) override;
    void RunRowMenuCommand(int nRow, int nId) override;

    void SetProgramStateText(int nState);
    void SetTaskNameText(int nTask, const std::string& strText);
    void SetTaskStatusText(int nTask, const std::string& strText);
    void SetTaskPCText(int nTask, const std::string& strText);

  private:
    bool m_bPriority;
};

// The debugger's selected task becomes the task when the status is known and the task may be
// selected (the program is not all stopped and the task is in state 1 to 6); the call stack
// window then shows it.
void SelectTask(int nTask);
