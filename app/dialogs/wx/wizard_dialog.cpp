/*
 * Shows the configuration wizard as windows over a model that holds the choices and decides the
 * route. A page's controls write a choice to the model and are then filled again from it, and the
 * page answers wxWizard's questions about its neighbours by asking the model. The sheet's event
 * handlers keep the model in step: it may veto a move forward before the page changes, and the new
 * page is activated in it before its controls are filled. RunConfigWizard ties this together and
 * reports whether finishing rewrote the program.
 */
#include "app/dialogs/wx/wizard_dialog.h"

#include "app/dialogs/wx/joystick_input_combo.h"
#include "app/dialogs/wx/picture_combo_ctrl.h"
#include "app/dialogs/wx/setup_sheet_dialog.h"
#include "platform/modal.h"

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>

// One page of the sheet, tied for life to one page number of the model. The number decides which
// controls exist: check boxes on the options page, a picture list elsewhere, and a joystick input
// row on two of those pages. Pointers to controls that a page lacks stay null, and the methods
// test them.
class CWxConfigWizardPageWindow : public wxWizardPage {
  public:
    CWxConfigWizardPageWindow(ConfigWizardSheet* pSheet, int nPage)
        : wxWizardPage(pSheet), m_pSheet(pSheet), m_model(pSheet->Model()), m_nPage(nPage) {
        const WizardPageInfo& info = m_model.GetPageInfo(nPage);
        auto* pTop = new wxBoxSizer(wxVERTICAL);
        m_pTitle = new wxStaticText(this, wxID_ANY, info.pszTitle, wxDefaultPosition, wxDefaultSize,
                                    wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        wxFont font = m_pTitle->GetFont();
        font.SetPointSize(14);
        m_pTitle->SetFont(font);
        m_pTitle->SetForegroundColour(*wxBLACK);
        pTop->Add(m_pTitle, 0, wxEXPAND | wxALL, 6);
        m_pGroup = new wxStaticBoxSizer(wxVERTICAL, this, info.pszSubtitle);
        // The options page gets neither list nor timer. The limit of 9 is the size of m_apChecks.
        if (nPage == wizPageOptions) {
            int i = 0;
            for (const WizardChoice* p = info.pChoices; p->pszText && i < 9; ++p, ++i) {
                m_apChecks[i] = new wxCheckBox(m_pGroup->GetStaticBox(), wxID_ANY, p->pszText);
                m_pGroup->Add(m_apChecks[i], 0, wxALL, 3);
            }
        } else {
            m_pPicture = new wxStaticBitmap(m_pGroup->GetStaticBox(), wxID_ANY, wxBitmap(1, 1));
            // The page passes itself as the callback's context, which PictureNameOf casts back to
            // this same type. The static bitmap is created first because the list is given a
            // pointer to it.
            m_pChoice = new CWxPictureComboWindow(m_pGroup->GetStaticBox(), m_pPicture, &PictureNameOf, this);
            m_pChoice->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
                event.Skip();
                // Read before Show(), which empties and refills this very list. A negative value
                // never reaches the model.
                const int32_t nValue = m_pChoice->GetSelectedItemData();
                if (nValue >= 0)
                    m_model.Choose(m_nPage, nValue);
                Refresh();
                Show();
            });
            m_pGroup->Add(m_pChoice, 0, wxEXPAND | wxALL, 4);
            m_pGroup->Add(m_pPicture, 1, wxALIGN_CENTER | wxALL, 4);
            // The owner and id given here must match the Bind below, or the ticks would not reach
            // StepPictureList.
            m_timer.SetOwner(this, kPictureListTimer);
            Bind(
                wxEVT_TIMER, [this](wxTimerEvent&) { StepPictureList(); }, kPictureListTimer);
        }
        if (nPage == wizPageDriving || nPage == wizPageGrabberType) {
            auto* pRow = new wxBoxSizer(wxHORIZONTAL);
            m_pInputPicture =
                new wxStaticBitmap(m_pGroup->GetStaticBox(), CJoystickInputCombo::kPictureId, wxBitmap(1, 1));
            m_pInput = new CJoystickInputCombo(m_pGroup->GetStaticBox(), m_pInputPicture);
            m_pInput->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
                event.Skip();
                const int nSel = m_pInput->GetSelection();
                if (nSel >= 0)
                    m_model.ChooseInput(m_nPage, m_pInput->Items().GetItemData(nSel));
            });
            pRow->Add(m_pInput, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
            for (int i = 0; i < 2; ++i) {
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
        if (m_pInput) {
            // The choice's picture and the chosen input's side by side.
            auto* pPictures = new wxBoxSizer(wxHORIZONTAL);
            // The picture already sits in the group's sizer, and a window may belong to one sizer
            // only. Detach takes it out without destroying it, so it can join the row.
            m_pGroup->Detach(m_pPicture);
            pPictures->Add(m_pPicture, 1, wxALIGN_CENTER | wxALL, 4);
            pPictures->Add(m_pInputPicture, 1, wxALIGN_CENTER | wxALL, 4);
            m_pGroup->Add(pPictures, 1, wxEXPAND);
        }
        pTop->Add(m_pGroup, 1, wxEXPAND | wxALL, 6);
        SetSizer(pTop);
    }

    wxWizardPage* GetPrev() const override {
        // The model answers the page's own number when there is nowhere to go. wxWizard expects
        // null for that, and on the way forward takes null as the sign of the last page.
        const int n = m_model.PreviousPage(m_nPage);
        return n == m_nPage ? nullptr : m_pSheet->GetPage(n);
    }
    wxWizardPage* GetNext() const override {
        const int n = m_model.NextPage(m_nPage);
        return n == m_nPage ? nullptr : m_pSheet->GetPage(n);
    }

    // Model to controls.
    void Show() {
        // This Show() takes no argument and so does not override wxWindow::Show(bool); it fills
        // the controls and leaves visibility alone. The page info is fetched again on each call
        // instead of being kept from the constructor.
        const WizardPageInfo& info = m_model.GetPageInfo(m_nPage);
        m_pTitle->SetLabel(info.pszTitle);
        m_pGroup->GetStaticBox()->SetLabel(info.pszSubtitle);
        if (m_pChoice) {
            m_pChoice->ResetContent();
            for (const WizardChoice* p = info.pChoices; p->pszText; ++p)
                m_pChoice->AddItem(p->pszText, p->nValue);
            // No choice yet selects nothing: Next waits for one.
            m_pChoice->SelectByItemData(m_model.GetSelectedValue(m_nPage));
        }
        if (m_pInput) {
            const auto& inputs = m_model.GetInputs(m_nPage);
            m_pInput->SetGroupAndValue(inputs.GetValue(), inputs.GetGroup());
            for (int i = 0; i < 2; ++i) {
                // With one joystick offered, i = 0 is enabled and i = 1 is not; with two, both
                // are.
                m_apJoystick[i]->Enable(i < m_model.GetJoysticksOffered(m_nPage));
                m_apJoystick[i]->SetValue(m_model.GetJoystickNumber(m_nPage) == i);
            }
        }
        UpdateButtons();
        Layout();
    }

    // Once per page, after it first shows: the picture list opened on the first tick and closed
    // on the next two, so that the owner-drawn list has measured and drawn its pictures.
    void StartPictureList() {
        // The step test keeps a page that is shown again from replaying the sequence, and
        // IsRunning keeps a second call from restarting the interval.
        if (m_pChoice && m_nDropDownStep == kDropDownNotStarted && !m_timer.IsRunning())
            m_timer.Start(100);
    }
    int StepPictureList() {
        // A page without a list answers 0, and a finished one stays at 3 however often it is
        // called.
        if (!m_pChoice || m_nDropDownStep >= kDropDownDone) {
            m_timer.Stop();
            return m_nDropDownStep;
        }
        ++m_nDropDownStep;
        // The step advances even when the list cannot open, because it is off screen or empty;
        // that tick then dismisses instead, so the sequence still ends after three.
        if (m_nDropDownStep == kDropDownOpened && m_pChoice->IsShownOnScreen() && m_pChoice->GetCount() > 0)
            m_pChoice->Popup();
        else
            m_pChoice->Dismiss();
        if (m_nDropDownStep == kDropDownDone)
            m_timer.Stop();
        return m_nDropDownStep;
    }
    CWxPictureComboWindow* GetPictureList() const { return m_pChoice; }
    CJoystickInputCombo* GetInputList() const { return m_pInput; }
    ~CWxConfigWizardPageWindow() override { m_timer.Stop(); }

    void UpdateButtons() {
        const WizardButtons buttons = m_model.GetButtons(m_nPage);
        // wxWizard uses one button for Next and Finish, so either permission enables it.
        if (wxWindow* pNext = m_pSheet->FindWindow(wxID_FORWARD))
            pNext->Enable(buttons.bNext || buttons.bFinish);
        if (wxWindow* pBack = m_pSheet->FindWindow(wxID_BACKWARD))
            pBack->Enable(buttons.bBack);
    }

  private:
    static constexpr int kPictureListTimer = 1003;
    // The picture list's ticks: opened, closed, closed again.
    enum : int { kDropDownNotStarted = 0, kDropDownOpened = 1, kDropDownClosed = 2, kDropDownDone = 3 };
    static std::string PictureNameOf(void* pPage, int32_t nValue) {
        auto* pThis = static_cast<CWxConfigWizardPageWindow*>(pPage);
        return pThis->m_model.GetPicturePath(pThis->m_nPage, nValue);
    }

    ConfigWizardSheet* m_pSheet;
    ConfigWizardModel& m_model;
    int m_nPage;
    wxStaticText* m_pTitle = nullptr;
    wxStaticBoxSizer* m_pGroup = nullptr;
    CWxPictureComboWindow* m_pChoice = nullptr;
    wxStaticBitmap* m_pPicture = nullptr;
    wxTimer m_timer;
    int m_nDropDownStep = kDropDownNotStarted;
    CJoystickInputCombo* m_pInput = nullptr;
    wxStaticBitmap* m_pInputPicture = nullptr;
    wxRadioButton* m_apJoystick[2] = {nullptr, nullptr};
    wxCheckBox* m_apChecks[9] = {};
};

ConfigWizardSheet::ConfigWizardSheet(wxWindow* pParent, ConfigWizardModel& model)
    : wxWizard(pParent, wxID_ANY, ConfigWizardModel::GetCaption()), m_model(model) {
    // The index in m_apPages is the model's page number, which GetPage relies on. The page
    // constructors already call Model(), so m_model must be set before this loop. The pages are
    // children of the sheet, which destroys them.
    for (int i = 0; i < kWizardPages; ++i) {
        m_apPages[i] = new CWxConfigWizardPageWindow(this, i);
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

int ConfigWizardSheet::GetCurrentIndex() const {
    for (int i = 0; i < kWizardPages; ++i)
        if (GetCurrentPage() == m_apPages[i])
            return i;
    // No page is current before the first one is shown, so the event handlers test for -1.
    return -1;
}

void ConfigWizardSheet::OnPageChanging(wxWizardEvent& event) {
    // This event comes before the switch, so the current page is still the one being left, and it
    // is that page the model checks and moves on from.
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
    // By now the current page is the new one. The model is told first because Show() reads the
    // selection and button states from it.
    m_model.ActivatePage(nPage);
    m_apPages[nPage]->Show();
    if (m_bRunning)
        m_apPages[nPage]->StartPictureList();
}

void ConfigWizardSheet::OnFinished(wxWizardEvent&) {
    // Goes through PressFinish so that its once-only guard covers the event as well.
    PressFinish();
}

void ConfigWizardSheet::OnCancel(wxWizardEvent&) {
    m_model.Cancel();
}

void ConfigWizardSheet::ShowPageIndex(int nPage) {
    if (!GetCurrentPage())
        DoWizardLayout();
    // From a page already showing, this counts as a move forward: OnPageChanging runs and may veto
    // it.
    ShowPage(GetPage(nPage), true);
}

int ConfigWizardSheet::PressNext() {
    // Needs a page to be showing. The model is moved by the events that ShowPage raises, not here.
    const int nPage = GetCurrentIndex();
    if (wxWizardPage* pNext = GetPage(nPage)->GetNext(); pNext && m_model.CanAdvance(nPage))
        ShowPage(pNext, true);
    return GetCurrentIndex();
}

int ConfigWizardSheet::PressBack() {
    if (wxWizardPage* pPrev = GetPage(GetCurrentIndex())->GetPrev())
        ShowPage(pPrev, false);
    return GetCurrentIndex();
}

bool ConfigWizardSheet::PressFinish() {
    // A second call answers false even when the first one rewrote the program; WasRewritten()
    // keeps the first result.
    if (m_bFinished)
        return false;
    m_bFinished = true;
    m_bRewritten = m_model.Finish();
    return m_bRewritten;
}

int ConfigWizardSheet::StepPictureList(int nPage) {
    return nPage >= 0 && nPage < kWizardPages ? m_apPages[nPage]->StepPictureList() : 0;
}

CWxPictureComboWindow* ConfigWizardSheet::GetPictureList(int nPage) const {
    return nPage >= 0 && nPage < kWizardPages ? m_apPages[nPage]->GetPictureList() : nullptr;
}

CJoystickInputCombo* ConfigWizardSheet::GetInputList(int nPage) const {
    return nPage >= 0 && nPage < kWizardPages ? m_apPages[nPage]->GetInputList() : nullptr;
}

void ConfigWizardSheet::ChooseOnPage(int nPage, int nValue) {
    m_model.Choose(nPage, nValue);
    m_apPages[nPage]->Show();
}

bool RunConfigWizard(wxWindow* pParent) {
    ConfigProgram program;
    if (!GetConfigProgram(program))
        return false;
    // Declared before the sheet because the sheet and its pages hold references to it.
    ConfigWizardModel model;
    if (!model.Begin(program))
        return false;
    ConfigWizardSheet wizard(pParent, model);
    RunConfigDialogModal(ConfigWizardModel::GetCaption(), [&] {
        // Set before RunWizard, whose first page change already looks at it to start the picture
        // timer.
        wizard.m_bRunning = true;
        return wizard.RunWizard(wizard.GetStartPage()) ? IDOK : IDCANCEL;
    });
    // The answer is whether the program was rewritten, not whether the dialog ended with IDOK.
    const bool bChanged = wizard.WasRewritten();
    wizard.Destroy();
    return bChanged;
}
