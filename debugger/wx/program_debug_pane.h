// The program-debug window on screen: a pane docked at the right of the main frame ("Program
// Debug") with the run-control and refresh buttons, the debug status and the status lines. It
// only mirrors the model (program_debug.h); its buttons go to the model.
#pragma once
#include "debugger/program_debug.h"

#include <map>
#include <wx/panel.h>

class wxAuiManagerEvent;
class wxStaticText;
class wxTextCtrl;

class CWxProgramDebugPaneWindow : public wxPanel {
  public:
    CWxProgramDebugPaneWindow(wxWindow* pParent, CProgramDebugDlg& model);
    void SyncControl(int nId);
    void SyncAll();
    void ShowTaskRows();
    void Detach() { m_pModel = nullptr; }
    // The window closes as from its close box (a model already gone closes nothing).
    void CloseModel() {
        if (m_pModel)
            m_pModel->CloseForReplacement();
    }

  private:
    void OnButton(wxCommandEvent& event);
    void OnKey(wxCommandEvent& event);
    CProgramDebugDlg* m_pModel;
    std::map<int, wxWindow*> m_controls;
    wxStaticText* m_pDebugState = nullptr;
    wxTextCtrl* m_pTasks = nullptr;
};

// The model with its pane in the main frame's docking manager.
class CProgramDebugWindow : public CProgramDebugDlg {
  public:
    using CProgramDebugDlg::CProgramDebugDlg;
    CWxProgramDebugPaneWindow* GetPane() const { return m_pPane; }
    bool IsWindowShown() override;
    bool IsWindowMinimised() override;
    void ShowAndFocusWindow() override;
    static constexpr const char* kPaneName = "ProgramDebug";

  protected:
    bool CreateDialogWindow() override;
    void DestroyDialogWindow() override;
    void OnControlChanged(int nId) override;
    void OnMessagePosted() override;
    void OnTaskRowsChanged() override;

  private:
    void OnPaneClose(wxAuiManagerEvent& event);
    CWxProgramDebugPaneWindow* m_pPane = nullptr;
};
