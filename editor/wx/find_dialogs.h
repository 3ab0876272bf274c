// The windows of the Find, Find and Replace and Find in All Files dialogs over their models: each
// copies its controls into the model before a button's operation and shows the model afterwards.
// The dialogs are modal, made anew for every command, and shown through the modal hook.
#pragma once
#include "editor/find_replace_model.h"

#include <wx/combobox.h>
#include <wx/dialog.h>

#include <functional>
#include <memory>

class wxCheckBox;
class wxRadioButton;
class wxButton;
class wxFlexGridSizer;

// Control ids of the three dialogs.
enum : int {
    IDC_FIND_TEXT = 1511,
    IDC_MATCH_CASE = 1510,
    IDC_WHOLE_WORD = 1509,
    IDC_DIRECTION_UP = 8611,
    IDC_DIRECTION_DOWN = 8612,
    IDC_FIND_NEXT = 33497, // "&Find Next", and "&Find All" in Find in All Files
    IDC_MARK_ALL = 33496,
    IDC_REPLACE_TEXT = 8609,
    IDC_REPLACE = 8607,
    IDC_REPLACE_ALL = 8608,
    IDC_REPLACE_IN_SELECTION = 8613,
    IDC_REPLACE_IN_FILE = 8614,
};
// The window id of a control: the toolkit takes ids below 32767 only, so the two button ids above
// that limit are folded into the free range under it.
constexpr int ToControlWindowId(int nControlId) {
    return nControlId < 32767 ? nControlId : nControlId - 32768;
}

// The combo box that remembers the last ten strings: the list and the edit text live in the
// model; the box shows them.
class CHistoryComboBox : public wxComboBox {
  public:
    CHistoryComboBox(wxWindow* pParent, int nId, CHistoryComboModel& model);
    // The model's list and edit text into the box.
    void ShowModel();
    // The box's edit text into the model.
    void ReadEditText();

  private:
    void OnKillFocus(wxFocusEvent& event);
    CHistoryComboModel& m_model;
};

// The base of the three dialogs: the find combo, the two check boxes, the optional direction
// group and the button that searches.
class CFindDialogBase : public wxDialog {
  public:
    CFindDialogBase(wxWindow* pParent, const char* pszTitle, CFindDialogModel& model);
    // Runs the dialog through the modal hook.
    int RunModal();

  protected:
    // The controls into the model, and the model into the controls.
    virtual void ReadControls();
    virtual void ShowModel();
    // The buttons' enable states from the model.
    virtual void ShowButtons();
    // Runs a button's operation between reading the controls and showing the model; closes
    // the dialog when the model asks for it.
    void RunOperation(const std::function<void()>& fnOperation);
    void AddOptions(wxSizer* pSizer, bool bDirection);
    void FinishLayout(wxSizer* pControls, wxSizer* pButtons);
    void CloseDialog(int nCode);
    wxButton* AddButton(wxSizer* pSizer, int nId, const char* pszLabel);

    CFindDialogModel& m_model;
    CHistoryComboBox* m_pFindCombo = nullptr;
    // The labelled text boxes, one row each, in two columns: the boxes line up whatever the
    // labels' widths.
    wxFlexGridSizer* m_pTextRows = nullptr;
    wxCheckBox* m_pMatchCase = nullptr;
    wxCheckBox* m_pWholeWord = nullptr;
    wxRadioButton* m_pUp = nullptr;
    wxRadioButton* m_pDown = nullptr;
    wxButton* m_pFindNext = nullptr;

  private:
    bool m_bShowingModel = false;
    void OnFindTextChanged(wxCommandEvent& event);
    void OnFindTextChosen(wxCommandEvent& event);
};

// "Find" (dialog 195).
class CFindDialog : public CFindDialogBase {
  public:
    CFindDialog(wxWindow* pParent, IEditTarget& view);

  private:
    CFindModel m_find;
};

// "Find in All Filles" (dialog 244).
class CFindInFilesDialog : public CFindDialogBase {
  public:
    CFindInFilesDialog(wxWindow* pParent, IEditTarget& view, IFindInFilesOutput* pOutput);

  private:
    CFindInFilesModel m_findInFiles;
};

// "Find and Replace Dialog" (dialog 196).
class CReplaceDialog : public CFindDialogBase {
  public:
    CReplaceDialog(wxWindow* pParent, IEditTarget& view);

  protected:
    void ReadControls() override;
    void ShowModel() override;
    void ShowButtons() override;

  private:
    CReplaceModel m_replace;
    CHistoryComboBox* m_pReplaceCombo = nullptr;
    wxRadioButton* m_pInSelection = nullptr;
    wxRadioButton* m_pInFile = nullptr;
    wxButton* m_pReplace = nullptr;
    wxButton* m_pReplaceAll = nullptr;
};

// Where Find in All Files writes: the shell registers its pane at start-up (null: nowhere).
void SetFindInFilesOutput(IFindInFilesOutput* pOutput);
IFindInFilesOutput* GetFindInFilesOutput();

// The three dialogs for a view, each run modally from its parent window.
void RunFindDialog(wxWindow* pParent, IEditTarget& view);
void RunReplaceDialog(wxWindow* pParent, IEditTarget& view);
void RunFindInFilesDialog(wxWindow* pParent, IEditTarget& view);
