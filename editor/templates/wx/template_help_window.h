// The template windows: "Built-In Variables Help" and "Built-In Variables Editor", modeless, thin
// over CTemplateHelpModel and CTemplateEditorModel. The Function Library asks one of them to show
// an item; Next and Previous move the library's selection leaf by leaf.
#pragma once
#include "editor/templates/template_window_model.h"

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <memory>

class CBuiltInVariablesTreeView;

class CTemplateHelpWnd : public wxDialog {
  public:
    CTemplateHelpWnd(wxWindow* pParent, CBuiltInVariablesTreeView* pTree);
    // The template help refresh: shows the item's entry.
    void ShowItem(TemplateTreeItem item);
    CTemplateHelpModel& Model() { return *m_pModel; }
    // F3 (with Shift backwards) in the sample text.
    void FindKeyword(bool bBackwards);
    void MoveToLeaf(bool bForward);
    wxTextCtrl* GetSampleText() { return m_pSampleText; }

  protected:
    CTemplateHelpWnd(wxWindow* pParent, CBuiltInVariablesTreeView* pTree,
                     std::unique_ptr<CTemplateHelpModel> pModel, const wxString& strTitle);
    virtual void ReadControls();
    virtual void UpdateControls();
    void ShowSampleSelection();
    void Build(wxSizer* pExtraRow);

    std::unique_ptr<CTemplateHelpModel> m_pModel;
    CBuiltInVariablesTreeView* m_pTree;
    wxTextCtrl* m_pName = nullptr;
    wxTextCtrl* m_pDeclaration = nullptr;
    wxTextCtrl* m_pDescription = nullptr;
    wxChoice* m_pSampleCombo = nullptr;
    wxTextCtrl* m_pSampleText = nullptr;
};

class CTemplateInputFileDlg : public CTemplateHelpWnd {
  public:
    CTemplateInputFileDlg(wxWindow* pParent, CBuiltInVariablesTreeView* pTree);
    CTemplateEditorModel& Editor() { return static_cast<CTemplateEditorModel&>(*m_pModel); }

  protected:
    void ReadControls() override;
    void UpdateControls() override;

  private:
    wxTextCtrl* m_pLevel = nullptr;
    wxTextCtrl* m_pPlatforms = nullptr;
    wxTextCtrl* m_pFeatures = nullptr;
};
