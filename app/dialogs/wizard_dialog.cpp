/*
 * Puts a wxWizard window around ConfigWizardModel, which holds the choices and decides the page
 * order. Each page sends the user's choices to the model, and its Show method fills the controls
 * from the model again. The sheet turns wizard events into model calls: Next or Back before a page
 * changes, ActivatePage and Show after it, and Finish at the end. RunConfigWizard ties this
 * together: it gets the active program, starts the model and only then creates the window.
 */
#include "app/dialogs/wizard_dialog.h"

#include "app/dialogs/setup_sheet_dialog.h"
#include "platform/modal.h"

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

wxBitmap LoadPicture(const std::string& strPath) {
    // A missing picture leaves the page without one.
    if (strPath.empty() || !wxFileName::FileExists(wxString::FromUTF8(strPath)))
        return wxBitmap(1, 1);
    wxImage image;
    // A file that exists but cannot be read gives the same tiny bitmap as a missing one, so
    // callers get a bitmap in every case.
    if (!image.LoadFile(wxString::FromUTF8(strPath)))
        return wxBitmap(1, 1);
    return wxBitmap(image);
}

} // namespace

// One class serves all pages, and the page number decides which controls exist. Those a page lacks
// stay null, so Show tests m_pChoice and m_pInput before using them.
class CConfigWizardPage : public wxWizardPage {
  public:
    CConfigWizardPage(ConfigWizardSheet* pSheet, int nPage)
        : wxWizardPage(pSheet), m_pSheet(pSheet), m_model(pSheet->Model()), m_nPage(nPage) {
        const WizardPageInfo& info = m_model.GetPageInfo(nPage);
        auto* pTop = new wxBoxSizer(wxVERTICAL);
        // Without automatic resizing the label keeps the width the sizer gives it, so the text
        // stays centred when Show changes it.
        m_pTitle = new wxStaticText(this, wxID_ANY, info.pszTitle, wxDefaultPosition, wxDefaultSize,
                                    wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        wxFont font = m_pTitle->GetFont();
        font.SetPointSize(14);
        m_pTitle->SetFont(font);
        m_pTitle->SetForegroundColour(*wxBLACK);
        pTop->Add(m_pTitle, 0, wxEXPAND | wxALL, 6);
        m_pGroup = new wxStaticBoxSizer(wxVERTICAL, this, info.pszSubtitle);
        if (nPage == wizPageOptions) {
            int i = 0;
            // The list ends at a null text; the limit of 9 is the size of m_apChecks.
            for (const WizardChoice* p = info.pChoices; p->pszText && i < 9; ++p, ++i) {
                m_apChecks[i] = new wxCheckBox(m_pGroup->GetStaticBox(), wxID_ANY, p->pszText);
                m_pGroup->Add(m_apChecks[i], 0, wxALL, 3);
            }
        } else {
            m_pChoice = new wxChoice(m_pGroup->GetStaticBox(), wxID_ANY);
            m_pChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
                const int nSel = m_pChoice->GetSelection();
                // The selection is -1 when nothing is chosen. Otherwise it indexes m_values, which
                // Show fills in step with the drop-down.
                if (nSel >= 0 && nSel < int(m_values.size()))
                    m_model.Choose(m_nPage, m_values[nSel]);
                Refresh();
                // The picture and the buttons come from the model, so they have to be read again
                // after the choice.
                Show();
            });
            m_pGroup->Add(m_pChoice, 0, wxEXPAND | wxALL, 4);
            m_pPicture = new wxStaticBitmap(m_pGroup->GetStaticBox(), wxID_ANY, wxBitmap(1, 1));
            m_pGroup->Add(m_pPicture, 1, wxALIGN_CENTER | wxALL, 4);
        }
        if (nPage == wizPageDriving || nPage == wizPageGrabberType) {
            auto* pRow = new wxBoxSizer(wxHORIZONTAL);
            m_pInput = new wxChoice(m_pGroup->GetStaticBox(), wxID_ANY);
            m_pInput->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
                const int nSel = m_pInput->GetSelection();
                // The same list, in the same order, from which Show filled the drop-down.
                const auto& entries = m_model.GetInputs(m_nPage).GetEntries();
                if (nSel >= 0 && nSel < int(entries.size()))
                    m_model.ChooseInput(m_nPage, entries[nSel].nValue);
            });
            pRow->Add(m_pInput, 1, wxEXPAND | wxRIGHT, 8);
            for (int i = 0; i < 2; ++i) {
                // Only the first button starts a group, which makes the two exclude each other.
                // The model counts from 0, so "# 2" is number 1.
                m_apJoystick[i] =
                    new wxRadioButton(m_pGroup->GetStaticBox(), wxID_ANY, i == 0 ? "# 1" : "# 2",
                                      wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
                m_apJoystick[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) {
                    m_model.ChooseJoystickNumber(m_nPage, i);
                });
                pRow->Add(m_apJoystick[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
            }
            m_pGroup->Add(pRow, 0, wxEXPAND | wxALL, 4);
        }
        pTop->Add(m_pGroup, 1, wxEXPAND | wxALL, 6);
        SetSizer(pTop);
    }

    wxWizardPage* GetPrev() const override {
        const int n = m_model.PreviousPage(m_nPage);
        // The model answers the page's own number when there is nothing before it; wxWizard
        // expects null for that.
        return n == m_nPage ? nullptr : m_pSheet->GetPage(n);
    }
    wxWizardPage* GetNext() const override {
        const int n = m_model.NextPage(m_nPage);
        // A null next page makes wxWizard treat this page as the last one and offer Finish.
        return n == m_nPage ? nullptr : m_pSheet->GetPage(n);
    }

    // Model to controls.
    void Show() {
        // Unlike wxWindow::Show(bool), this version without an argument fills the controls and
        // leaves the visibility alone.
        const WizardPageInfo& info = m_model.GetPageInfo(m_nPage);
        m_pTitle->SetLabel(info.pszTitle);
        m_pGroup->GetStaticBox()->SetLabel(info.pszSubtitle);
        if (m_pChoice) {
            m_pChoice->Clear();
            // Must be emptied together with the control, or positions in the two would no longer
            // match.
            m_values.clear();
            int nSel = -1;
            for (const WizardChoice* p = info.pChoices; p->pszText; ++p) {
                // The size before the push is the position this choice is about to get.
                if (p->nValue == m_model.GetSelectedValue(m_nPage))
                    nSel = int(m_values.size());
                m_pChoice->Append(wxString::FromUTF8(p->pszText));
                m_values.push_back(p->nValue);
            }
            // With no match this is -1, which clears the selection. SetSelection sends no event,
            // so the choice handler does not run again.
            m_pChoice->SetSelection(nSel);
            m_pPicture->SetBitmap(
                LoadPicture(m_model.GetPicturePath(m_nPage, m_model.GetSelectedValue(m_nPage))));
        }
        if (m_pInput) {
            const auto& inputs = m_model.GetInputs(m_nPage);
            m_pInput->Clear();
            int nSel = -1;
            for (size_t i = 0; i < inputs.GetEntries().size(); ++i) {
                m_pInput->Append(wxString::FromUTF8(inputs.GetEntries()[i].strText));
                if (inputs.GetEntries()[i].nValue == inputs.GetValue())
                    nSel = int(i);
            }
            m_pInput->SetSelection(nSel);
            for (int i = 0; i < 2; ++i) {
                // With one joystick offered only "# 1" can be chosen, with none neither button.
                m_apJoystick[i]->Enable(i < m_model.GetJoysticksOffered(m_nPage));
                m_apJoystick[i]->SetValue(m_model.GetJoystickNumber(m_nPage) == i);
            }
        }
        UpdateButtons();
        Layout();
    }

    void UpdateButtons() {
        const WizardButtons buttons = m_model.GetButtons(m_nPage);
        // wxWizard uses one button for Next and Finish, so either permission enables it.
        if (wxWindow* pNext = m_pSheet->FindWindow(wxID_FORWARD))
            pNext->Enable(buttons.bNext || buttons.bFinish);
        if (wxWindow* pBack = m_pSheet->FindWindow(wxID_BACKWARD))
            pBack->Enable(buttons.bBack);
    }

  private:
    ConfigWizardSheet* m_pSheet;
    ConfigWizardModel& m_model;
    int m_nPage;
    wxStaticText* m_pTitle = nullptr;
    wxStaticBoxSizer* m_pGroup = nullptr;
    wxChoice* m_pChoice = nullptr;
    wxStaticBitmap* m_pPicture = nullptr;
    wxChoice* m_pInput = nullptr;
    wxRadioButton* m_apJoystick[2] = {nullptr, nullptr};
    wxCheckBox* m_apChecks[9] = {};
    // The value behind each position of m_pChoice.
    std::vector<int> m_values;
};

// The pages are child windows, so the wizard deletes them. Adding every page to the page area
// sizer lets wxWizard size the area for all of them, not just the first.
ConfigWizardSheet::ConfigWizardSheet(wxWindow* pParent, ConfigWizardModel& model)
    : wxWizard(pParent, wxID_ANY, ConfigWizardModel::GetCaption()), m_model(model) {
    for (int i = 0; i < kWizardPages; ++i) {
        m_apPages[i] = new CConfigWizardPage(this, i);
        GetPageAreaSizer()->Add(m_apPages[i]);
    }
    SetPageSize(wxSize(560, 300));
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &ConfigWizardSheet::OnPageChanging, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &ConfigWizardSheet::OnPageChanged, this);
    Bind(wxEVT_WIZARD_FINISHED, &ConfigWizardSheet::OnFinished, this);
    Bind(wxEVT_WIZARD_CANCEL, &ConfigWizardSheet::OnCancel, this);
}

wxWizardPage* ConfigWizardSheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < kWizardPages ? m_apPages[nPage] : nullptr;
}

// Answers -1 while no page is shown yet.
int ConfigWizardSheet::GetCurrentIndex() const {
    for (int i = 0; i < kWizardPages; ++i)
        if (GetCurrentPage() == m_apPages[i])
            return i;
    return -1;
}

// The page being left is still the current one here, so the model is asked about that page. A veto
// keeps it on screen and leaves the model's position alone.
void ConfigWizardSheet::OnPageChanging(wxWizardEvent& event) {
    const int nPage = GetCurrentIndex();
    if (nPage < 0)
        return;
    if (event.GetDirection()) {
        if (!m_model.CanAdvance(nPage)) {
            event.Veto();
            return;
        }
        m_model.Next(nPage);
    } else {
        m_model.Back(nPage);
    }
}

void ConfigWizardSheet::OnPageChanged(wxWizardEvent&) {
    const int nPage = GetCurrentIndex();
    if (nPage < 0)
        return;
    // The new page is current by now. The model must be activated first because Show reads from
    // it.
    m_model.ActivatePage(nPage);
    m_apPages[nPage]->Show();
}

void ConfigWizardSheet::OnFinished(wxWizardEvent&) {
    // Shares PressFinish with direct callers, whose guard keeps the model from finishing twice.
    PressFinish();
}

void ConfigWizardSheet::OnCancel(wxWizardEvent&) {
    m_model.Cancel();
}

void ConfigWizardSheet::ShowPageIndex(int nPage) {
    // No current page means the wizard has not been run, so the layout is done here before the
    // first page appears.
    if (!GetCurrentPage())
        DoWizardLayout();
    ShowPage(GetPage(nPage), true);
}

// Needs a shown page. The model's Next is not called here, because ShowPage raises the changing
// event and OnPageChanging does it. On the last page nothing happens and the same index comes
// back.
int ConfigWizardSheet::PressNext() {
    const int nPage = GetCurrentIndex();
    if (wxWizardPage* pNext = GetPage(nPage)->GetNext(); pNext && m_model.CanAdvance(nPage))
        ShowPage(pNext, true);
    return GetCurrentIndex();
}

// Works like PressNext without asking CanAdvance; on the first page the index stays the same.
int ConfigWizardSheet::PressBack() {
    if (wxWizardPage* pPrev = GetPage(GetCurrentIndex())->GetPrev())
        ShowPage(pPrev, false);
    return GetCurrentIndex();
}

bool ConfigWizardSheet::PressFinish() {
    if (m_bFinished)
        return false;
    // Set before the model finishes, so a second call returns false without running it again. That
    // false says nothing about the first result, which m_bRewritten keeps.
    m_bFinished = true;
    m_bRewritten = m_model.Finish();
    return m_bRewritten;
}

// Does from code what the drop-down handler does for the user; nPage must be a valid page number.
void ConfigWizardSheet::ChooseOnPage(int nPage, int nValue) {
    m_model.Choose(nPage, nValue);
    m_apPages[nPage]->Show();
}

bool RunConfigWizard(wxWindow* pParent) {
    ConfigProgram program;
    if (!GetConfigProgram(program))
        return false;
    // Declared before the wizard because the wizard and its pages hold a reference to it.
    ConfigWizardModel model;
    if (!model.Begin(program))
        return false;
    ConfigWizardSheet wizard(pParent, model);
    // The modal result is not used; whether the program was rewritten decides the answer.
    RunConfigDialogModal(ConfigWizardModel::GetCaption(),
                         [&] { return wizard.RunWizard(wizard.GetStartPage()) ? IDOK : IDCANCEL; });
    const bool bChanged = wizard.WasRewritten();
    wizard.Destroy();
    return bChanged;
}
