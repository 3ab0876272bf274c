/*
 * Builds two modal dialogs with wxWidgets, the application look window and a tree-style options
 * sheet. The look window works on its model's values: Fill copies them into the controls,
 * ReadControls copies them back and refreshes which controls are enabled, and Apply and OK read
 * the controls before they call the model. The options sheet only displays sample pages, and
 * nothing is read from it when it closes. Each Show function creates its dialog on the stack, runs
 * it through a shared modal request and ignores the result.
 */
#include "app/dialogs/wx/app_look_view.h"

#include "platform/modal.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treebook.h>
#include <wx/treectrl.h>

#include <string>

namespace {

wxArrayString Strings(const std::vector<std::string>& names) {
    wxArrayString a;
    for (const std::string& s : names)
        a.Add(wxString::FromUTF8(s));
    return a;
}

// Hands the dialog to the platform layer under a name instead of calling ShowModal directly. The
// callback holds the dialog by reference, so it must not be run after this function's caller has
// let the dialog go. Any result other than wxID_OK counts as IDCANCEL.
int RunThroughHook(const char* pszName, wxDialog& dlg) {
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::Dialog;
    request.strDialogName = pszName;
    request.fnRun = [&dlg] { return dlg.ShowModal() == wxID_OK ? IDOK : IDCANCEL; };
    return platform::AskModal(request).nResult;
}

} // namespace

CWxAppLookWindow::CWxAppLookWindow(wxWindow* pParent) : wxDialog(pParent, wxID_ANY, "Application Look") {
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    auto* pGrid = new wxFlexGridSizer(2, wxSize(6, 6));
    pGrid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("&Visual Manager:")), 0,
               wxALIGN_CENTER_VERTICAL);
    m_pLook = new wxChoice(this, IDC_APP_LOOK_MANAGER, wxDefaultPosition, wxDefaultSize,
                           Strings(CAppLookDlg::LookNames()));
    pGrid->Add(m_pLook, 1, wxEXPAND);
    pGrid->Add(new wxStaticText(this, wxID_ANY, "&Style (Office 2007 only):"), 0, wxALIGN_CENTER_VERTICAL);
    m_pStyle = new wxChoice(this, IDC_APP_LOOK_STYLE, wxDefaultPosition, wxDefaultSize,
                            Strings(CAppLookDlg::StyleNames()));
    pGrid->Add(m_pStyle, 1, wxEXPAND);
    pTop->Add(pGrid, 0, wxEXPAND | wxALL, 8);
    m_pRounded = new wxCheckBox(this, IDC_APP_LOOK_ROUNDED_TABS,
                                "&3D Rounded Docking Tabs and Auto Hide Buttons (VS 2005 only)");
    m_pOneNote =
        new wxCheckBox(this, IDC_APP_LOOK_ONENOTE_TABS, wxString::FromUTF8("One&Note\u00AE-style MDI tabs"));
    m_pDockColors = new wxCheckBox(this, IDC_APP_LOOK_DOCK_TAB_COLORS, "Docking Tab &Colors");
    m_pCloseButton =
        new wxCheckBox(this, IDC_APP_LOOK_ACTIVE_TAB_CLOSE, "Show \"Close\" Button on the &Active Tab");
    m_pTooltips = new wxCheckBox(this, IDC_APP_LOOK_TOOLTIPS, "Show Extended &Tooltips");
    m_pShowAtStartup = new wxCheckBox(this, IDC_APP_LOOK_SHOW_AT_STARTUP, "S&how this dialog at startup");
    for (wxCheckBox* p :
         {m_pRounded, m_pOneNote, m_pDockColors, m_pCloseButton, m_pTooltips, m_pShowAtStartup})
        pTop->Add(p, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->AddStretchSpacer();
    pButtons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 6);
    pButtons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 6);
    pButtons->Add(new wxButton(this, wxID_APPLY, "&Apply"));
    pTop->Add(pButtons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(pTop);

    // The controls must all exist by now, since Fill sets every one of them.
    Fill();
    // A new look can change which of the other controls apply, so the values are read at once to
    // refresh their enabled state.
    m_pLook->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ReadControls(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            ReadControls();
            m_model.OnApply();
            // The label is asked for after OnApply, so that it reflects the model's state once the
            // look has been applied.
            if (wxWindow* pCancel = FindWindow(wxID_CANCEL))
                pCancel->SetLabel(wxString::FromUTF8(m_model.CancelText()));
        },
        wxID_APPLY);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // This handler does not skip the event, so the dialog's default OK handling does not
            // run and EndModal has to be called here. The controls are read first because the
            // model applies its own values, not the controls'.
            ReadControls();
            m_model.ApplyLook();
            EndModal(wxID_OK);
        },
        wxID_OK);
}

void CWxAppLookWindow::Fill() {
    const CAppLookValues& v = m_model.m_values;
    // A value outside the list, such as look 6 or style 4, shows as no selection instead of being
    // passed on as an index.
    m_pLook->SetSelection(v.nLook >= 0 && v.nLook < 6 ? v.nLook : wxNOT_FOUND);
    m_pStyle->SetSelection(v.nStyle >= 0 && v.nStyle < 4 ? v.nStyle : wxNOT_FOUND);
    m_pShowAtStartup->SetValue(v.bShowAtStartup != 0);
    m_pOneNote->SetValue(v.bOneNoteTabs != 0);
    m_pDockColors->SetValue(v.bDockTabColors != 0);
    m_pRounded->SetValue(v.bRoundedTabs != 0);
    m_pTooltips->SetValue(v.bCustomTooltips != 0);
    m_pCloseButton->SetValue(v.bActiveTabCloseButton != 0);
    m_pRounded->Enable(m_model.IsRoundedTabsEnabled());
    m_pStyle->Enable(m_model.IsStyleListEnabled());
}

void CWxAppLookWindow::ReadControls() {
    CAppLookValues& v = m_model.m_values;
    // With nothing selected the model keeps its value, so one that Fill could not show is not
    // overwritten by wxNOT_FOUND.
    if (m_pLook->GetSelection() != wxNOT_FOUND)
        v.nLook = m_pLook->GetSelection();
    if (m_pStyle->GetSelection() != wxNOT_FOUND)
        v.nStyle = m_pStyle->GetSelection();
    v.bShowAtStartup = m_pShowAtStartup->GetValue();
    v.bOneNoteTabs = m_pOneNote->GetValue();
    v.bDockTabColors = m_pDockColors->GetValue();
    v.bRoundedTabs = m_pRounded->GetValue();
    v.bCustomTooltips = m_pTooltips->GetValue();
    v.bActiveTabCloseButton = m_pCloseButton->GetValue();
    // Asked only after the values are in the model, so that the answers can take the new choices
    // into account.
    m_pRounded->Enable(m_model.IsRoundedTabsEnabled());
    m_pStyle->Enable(m_model.IsStyleListEnabled());
}

namespace {

// A sample page: a few controls that nothing reads.
wxPanel* SamplePage(wxWindow* pParent, std::initializer_list<const char*> checks) {
    auto* pPage = new wxPanel(pParent);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    for (const char* psz : checks)
        pSizer->Add(new wxCheckBox(pPage, wxID_ANY, psz), 0, wxALL, 4);
    pPage->SetSizer(pSizer);
    return pPage;
}

} // namespace

COptionsDlg::COptionsDlg(wxWindow* pParent) {
    // The style has to be set before Create, which builds the book control from it; the cast to
    // wxTreebook below depends on this style.
    SetSheetStyle(wxPROPSHEET_TREEBOOK);
    Create(pParent, wxID_ANY, "Options");
    CreateButtons(wxOK | wxCANCEL);
    auto* pTree = static_cast<wxTreebook*>(GetBookCtrl());
    // Only the texts the pages are known by; the rest of each page is left empty.
    const struct {
        const char* pszCategory;
        const char* pszFirst;
        std::initializer_list<const char*> first;
        const char* pszSecond;
    } categories[] = {
        {"Environment", "General", {"Show Start Page"}, "Documents"},
        {"Source Control", "General", {}, "SCC Provider"},
        {"Text Editor", "General", {}, "Tabs"},
    };
    for (const auto& c : categories) {
        pTree->AddPage(new wxPanel(pTree), c.pszCategory);
        wxPanel* pFirst = SamplePage(pTree, c.first);
        if (std::string(c.pszCategory) == "Source Control") {
            wxArrayString providers;
            providers.Add("Visual Source Safe");
            // SamplePage sets a sizer even for an empty list of checks, as here, so there is one
            // to add to.
            pFirst->GetSizer()->Add(
                new wxChoice(pFirst, wxID_ANY, wxDefaultPosition, wxDefaultSize, providers), 0, wxALL, 4);
        }
        pTree->AddSubPage(pFirst, c.pszFirst);
        pTree->AddSubPage(SamplePage(pTree, {}), c.pszSecond);
        // Each category adds three pages, its own and two below it, so its own page sits three
        // from the end: 0, 3 and 6. Adding another subpage means changing this offset.
        pTree->ExpandNode(pTree->GetPageCount() - 3);
    }
    pTree->GetTreeCtrl()->SetMinSize(wxSize(FromDIP(150), -1));
    // Page 1 is the first subpage of the first category; page 0 is that category's empty panel.
    pTree->SetSelection(1);
    LayoutDialog();
    wxSize size = GetSize();
    // Only enlarges: a layout already bigger than the minimum in either direction keeps that size.
    size.IncTo(FromDIP(wxSize(520, 360)));
    SetSize(size);
}

void ShowAppLookDialog(wxWindow* pParent) {
    CWxAppLookWindow dlg(pParent);
    RunThroughHook("Application Look", dlg);
}

void ShowOptionsDialog(wxWindow* pParent) {
    COptionsDlg dlg(pParent);
    RunThroughHook("Options", dlg);
}
