// The windows of the Application Look dialog and of the Options tree sheet, whose six sample
// pages store nothing.
#pragma once
#include "app/dialogs/app_look.h"

#include <wx/dialog.h>
#include <wx/propdlg.h>

class wxCheckBox;
class wxChoice;

class CWxAppLookWindow : public wxDialog {
  public:
    explicit CWxAppLookWindow(wxWindow* pParent);
    CAppLookDlg& Model() { return m_model; }
    // Reads the controls into the values and enables the look-dependent controls.
    void ReadControls();

  private:
    void Fill();
    CAppLookDlg m_model;
    wxCheckBox *m_pShowAtStartup, *m_pOneNote, *m_pDockColors, *m_pRounded, *m_pTooltips, *m_pCloseButton;
    wxChoice *m_pLook, *m_pStyle;
};

class COptionsDlg : public wxPropertySheetDialog {
  public:
    explicit COptionsDlg(wxWindow* pParent);
};

// Commands 33358 and 33377, shown through the modal hook.
void ShowAppLookDialog(wxWindow* pParent);
void ShowOptionsDialog(wxWindow* pParent);
