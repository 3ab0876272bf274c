// The window of the Preferences sheet: a property sheet whose pages come and go while it is open,
// each page a panel built from its page's control table with sizers and the system's control
// ids. Every user action is forwarded to the page model; the panel then shows the members again.
#pragma once
#include "app/dialogs/preferences_sheet.h"

#include <map>
#include <wx/panel.h>
#include <wx/propdlg.h>

class wxChoice;
class wxBoxSizer;
class wxSizer;

class CWxPreferencePageWindow : public wxPanel {
  public:
    CWxPreferencePageWindow(wxWindow* pParent, PreferencePage& page);
    PreferencePage& Page() const { return m_page; }
    // Shows the members in the controls (the loading direction of the exchange).
    void Fill();
    // Takes the number and text fields into the members; false (after the range message) when
    // one is refused, with the focus put back in that field.
    bool CommitFields();

  private:
    void Build();
    // One control of the page's table each, with its handlers.
    void AddCheck(wxWindow* pParent, wxSizer* pSizer, const PrefControl& c);
    void AddRadio(wxWindow* pParent, wxSizer* pSizer, const PrefControl& c, bool bFirst);
    void AddField(wxWindow* pParent, wxSizer* pSizer, const PrefControl& c, const PrefControl* pBrowse);
    void AddCombo(wxWindow* pParent, wxSizer* pSizer, const PrefControl& c);
    void AddSample(wxWindow* pParent, wxSizer* pSizer, const PrefControl& c);
    wxSizer* ArrangeInColumns(wxBoxSizer* pTop);
    void AfterChange();
    void OnFieldLeft(int nId);
    PreferencePage& m_page;
    std::map<int, wxWindow*> m_controls;
    std::map<int, wxWindow*> m_labels; // the static text beside a field or list
    bool m_bFilling = false;
    int m_nPendingMessageField = 0; // a range message is on its way for this field
};

class CWxPreferencesSheetWindow : public wxPropertySheetDialog, public IPreferencesSheetView {
  public:
    CWxPreferencesSheetWindow(wxWindow* pParent, PreferencesSheet& sheet, PreferencePage* pStart);
    ~CWxPreferencesSheetWindow() override;

    void PageAdded(PreferencePage* pPage) override;
    void PageRemoved(PreferencePage* pPage) override;

    CWxPreferencePageWindow* PageWindow(int nSlot) const;
    PreferencePage* ActivePage() const;
    std::vector<std::string> TabTitles() const;
    // The sheet's buttons, as a click on them does.
    bool PressOk();
    bool PressApply();
    void PressCancel();
    // Brings a shown page to the front, as a click on its tab does.
    void SelectPage(PreferencePage* pPage);
    // Apply is active while a page holds an edit that is not stored.
    void UpdateApplyButton();

  private:
    void OnPageChanged();
    PreferencesSheet& m_sheet;
    std::map<int, CWxPreferencePageWindow*> m_pages;
};

// Command 33315 without the application object: builds and runs the sheet modally through the
// modal hook.
void ShowPreferences(wxWindow* pParent, PreferencesSheet& sheet);

// The Editor page's font and colour chooser: fixed-pitch faces only.
void InstallEditorFontChooser();
