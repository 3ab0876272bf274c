// The task status window: every task of the platform with its name, run state and where its
// program counter stands, under three header rows for the program as a whole. Run control
// writes its cells; the poll's status read brings the texts the window takes over.
#pragma once
#include "debugger/debug_list_window.h"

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

    void SetProgramStateText(int nState);
    void SetTaskNameText(int nTask, const std::string& strText);
    void SetTaskStatusText(int nTask, const std::string& strText);
    void SetTaskPCText(int nTask, const std::string& strText);

  private:
    bool m_bPriority;
};
