/*
 * Shows a PlatformFeatureSetupModel in a choice list, two sets of radio buttons and a column of
 * check boxes. A user action passes its index to the model, and TransferToControls then rewrites
 * all the controls from the model, so the window makes no decisions of its own.
 * RunPlatformsAndFeatures owns the model, runs the window through the modal hook and calls the
 * model's OnOK only after an OK answer.
 */
#include "app/dialogs/wx/platforms_dialog.h"

#include "core/message_box.h"
#include "platform/modal.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

CPlatformFeatureSetup::CPlatformFeatureSetup(wxWindow* pParent, PlatformFeatureSetupModel& model)
    : wxDialog(pParent, wxID_ANY, PlatformFeatureSetupModel::GetCaption()), m_model(model) {
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    auto* pSelectionRow = new wxBoxSizer(wxHORIZONTAL);
    pSelectionRow->Add(new wxStaticText(this, wxID_ANY, "Selection"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                       8);
    m_pSelection = new wxChoice(this, wxID_ANY);
    m_pSelection->SetMinSize(wxSize(260, -1));
    pSelectionRow->Add(m_pSelection, 1, wxEXPAND);
    pTop->Add(pSelectionRow, 0, wxEXPAND | wxALL, 8);

    auto* pGroups = new wxBoxSizer(wxHORIZONTAL);
    auto* pPlatforms = new wxStaticBoxSizer(wxVERTICAL, this, "Platform Type");
    for (int i = 0; i < 11; ++i) {
        // Button i stands for row i of g_PlatformRadioRows, and the same index is used for
        // radioEnabled and OnPlatformClicked, so the order of creation must match the table.
        // wxRB_GROUP on the first button starts the group that the next ten join.
        m_apPlatform[i] =
            new wxRadioButton(pPlatforms->GetStaticBox(), wxID_ANY, g_PlatformRadioRows[i].pszText,
                              wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        pPlatforms->Add(m_apPlatform[i], 0, wxALL, 2);
        m_apPlatform[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { ClickPlatform(i); });
    }
    pGroups->Add(pPlatforms, 0, wxEXPAND | wxALL, 4);
    auto* pFeatures = new wxStaticBoxSizer(wxVERTICAL, this, "Feature Packages");
    for (int i = 0; i < 7; ++i) {
        // The box index is likewise shared by g_FeatureBoxRows, checks and boxEnabled.
        m_apFeatures[i] = new wxCheckBox(pFeatures->GetStaticBox(), wxID_ANY, g_FeatureBoxRows[i].pszText);
        pFeatures->Add(m_apFeatures[i], 0, wxALL, 2);
        m_apFeatures[i]->Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent&) { ClickFeature(i); });
    }
    pGroups->Add(pFeatures, 0, wxEXPAND | wxALL, 4);
    auto* pLevels = new wxStaticBoxSizer(wxVERTICAL, this, "Menu Level");
    for (int i = 0; i < 4; ++i) {
        m_apLevels[i] = new wxRadioButton(pLevels->GetStaticBox(), wxID_ANY, g_apszMenuLevelTexts[i],
                                          wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        pLevels->Add(m_apLevels[i], 0, wxALL, 2);
        m_apLevels[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { ClickMenuLevel(i); });
    }
    pGroups->Add(pLevels, 0, wxEXPAND | wxALL, 4);
    pTop->Add(pGroups, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
    pTop->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(pTop);

    m_pSelection->Bind(wxEVT_CHOICE,
                       [this](wxCommandEvent& event) { ChooseSelection(event.GetSelection()); });
    // The controls are created empty and enabled; this first transfer gives them the state the
    // model already has, so the model must be initialised before the window is constructed.
    TransferToControls();
}

// Refills everything instead of only the control that was clicked, because the model may answer
// one click by changing other values or what is enabled.
void CPlatformFeatureSetup::TransferToControls() {
    // While this is set the action methods return at once, so an event raised by the filling can't
    // reach the model with the controls half written.
    m_bFilling = true;
    m_pSelection->Clear();
    for (int i = 0; i < m_model.selection.GetCount(); ++i)
        m_pSelection->Append(wxString::FromUTF8(m_model.selection.GetItemText(i)));
    // A negative index in the model means no selection.
    m_pSelection->SetSelection(m_model.selection.GetCurSel() >= 0 ? m_model.selection.GetCurSel()
                                                                  : wxNOT_FOUND);
    for (int i = 0; i < 11; ++i) {
        m_apPlatform[i]->SetValue(i == m_model.platformRadio);
        m_apPlatform[i]->Enable(m_model.radioEnabled[i]);
    }
    for (int i = 0; i < 7; ++i) {
        m_apFeatures[i]->SetValue(m_model.checks[i] != 0);
        m_apFeatures[i]->Enable(m_model.boxEnabled[i]);
    }
    for (int i = 0; i < 4; ++i) {
        m_apLevels[i]->SetValue(i == m_model.menuLevelRadio);
        m_apLevels[i]->Enable(m_model.levelEnabled[i]);
    }
    m_bFilling = false;
}

void CPlatformFeatureSetup::ChooseSelection(int nIndex) {
    if (m_bFilling || nIndex < 0 || nIndex >= m_model.selection.GetCount())
        return;
    // The list index is stored first, then the item's data is handed over: OnSelection takes the
    // data, not the position. The transfer that follows rebuilds the list and selects by the
    // stored index.
    m_model.selection.SetCurSel(nIndex);
    m_model.OnSelection(m_model.selection.GetItemData(nIndex));
    TransferToControls();
}

void CPlatformFeatureSetup::ClickPlatform(int nRadio) {
    if (m_bFilling)
        return;
    m_model.OnPlatformClicked(nRadio);
    TransferToControls();
}

void CPlatformFeatureSetup::ClickFeature(int nBox) {
    if (m_bFilling)
        return;
    // The box has already toggled when its event arrives, so GetValue gives the new state.
    m_model.OnFeatureClicked(nBox, m_apFeatures[nBox]->GetValue());
    TransferToControls();
}

void CPlatformFeatureSetup::ClickMenuLevel(int nLevel) {
    if (m_bFilling)
        return;
    m_model.OnMenuLevelClicked(nLevel);
    TransferToControls();
}

bool RunPlatformsAndFeatures(wxWindow* pParent, bool& bTemplatesNeedRebuild) {
    PlatformFeatureSetupModel model;
    model.Init();
    // The dialog keeps a reference to the model, which therefore has to be declared before it and
    // outlive it.
    CPlatformFeatureSetup dialog(pParent, model);
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::Dialog;
    request.strDialogName = PlatformFeatureSetupModel::GetCaption();
    request.fnRun = [&dialog] { return dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL; };
    // The caller's flag is only ever raised here, so a true it already held survives a run that
    // changes nothing.
    const int nResult = platform::AskModal(request).nResult;
    // A menu-level click marks the templates at once, even when the dialog is cancelled.
    if (model.bTemplatesNeedRebuild)
        bTemplatesNeedRebuild = true;
    if (nResult != IDOK)
        return false;
    const bool bChanged = model.OnOK();
    if (bChanged)
        bTemplatesNeedRebuild = true;
    return bChanged;
}
