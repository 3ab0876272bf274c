/*
 * Puts a tabbed setup dialog over a model, one panel per page, and copies values between the
 * controls and that page's model. Load fills a panel from the model and Store writes it back;
 * leaving a tab stores it and notifies the model, entering one activates the page and then loads
 * it. Edits that can affect other controls go to the page model at once, and the panel is then
 * shown again from it. OK and Apply store the visible panel before calling the model, while Cancel
 * stores nothing. RunSetupSheet ties this together: it reads the program, begins the model and
 * runs the dialog through the modal hook.
 */
#include "app/dialogs/wx/setup_sheet_dialog.h"

#include "platform/modal.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

void HideConfigHelpControls(wxWindow* pPage) {
    if (!pPage)
        return;
    for (int nId = 1457; nId <= 1473; ++nId) {
        // Skips 1470 to 1472, which lie inside the loop's range but are not to be hidden.
        if (nId > 1469 && nId != 1473)
            continue;
        if (wxWindow* pControl = pPage->FindWindow(nId))
            pControl->Hide();
    }
}

// ---- Page panels -------------------------------------------------------------------------------

class CWxSetupPageWindow : public wxScrolledWindow {
  public:
    // Base of the page panels. The slot identifies the page to the model and need not equal its
    // tab index. Scrolling is vertical only, in steps of 10 pixels.
    CWxSetupPageWindow(wxWindow* pParent, int nSlot) : wxScrolledWindow(pParent, wxID_ANY), m_nSlot(nSlot) {
        SetScrollRate(0, 10);
    }
    int GetSlot() const { return m_nSlot; }
    // Model to controls, and back.
    virtual void Load() = 0;
    virtual void Store() = 0;

  protected:
    // Needed after controls were created, shown or hidden: the scrollable area is taken from the
    // sizer again and the children are placed anew.
    void Refit() {
        FitInside();
        Layout();
    }
    int m_nSlot;
};

namespace {

// Keeps the order of the entries, so a selection index in the wxChoice is also an index into the
// list it was made from. The handlers and Load rely on that.
wxArrayString ChoiceTexts(const std::vector<DeviceTypeListEntry>& entries) {
    wxArrayString texts;
    for (const auto& entry : entries)
        texts.Add(wxString::FromUTF8(entry.strText));
    return texts;
}

// Shared by the motor, servo and sensor pages. The grid is rebuilt on each Load, and m_rows[r]
// holds the controls for m_page.rows[r], so the two are read with the same index.
class CWxDeviceListWindow : public CWxSetupPageWindow {
  public:
    CWxDeviceListWindow(wxWindow* pParent, int nSlot, DevicePageModel& page)
        : CWxSetupPageWindow(pParent, nSlot), m_page(page) {
        auto* pTop = new wxBoxSizer(wxVERTICAL);
        auto* pBox = new wxStaticBoxSizer(wxVERTICAL, this, page.GetCaption());
        // Motors have three check box columns after port, name and type. The sizer fills its cells
        // in order, so the heading line and each row must add exactly 6 or 3 items.
        m_pGrid = new wxFlexGridSizer(page.GetKind() == devicePageMotors ? 6 : 3, 4, 8);
        m_pGrid->AddGrowableCol(1);
        pBox->Add(m_pGrid, 1, wxEXPAND | wxALL, 4);
        pTop->Add(pBox, 1, wxEXPAND | wxALL, 6);
        m_pStatus = new wxStaticText(this, wxID_ANY, "");
        pTop->Add(m_pStatus, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
        SetSizer(pTop);
    }

    void Load() override {
        // Clear(true) destroys the old controls as well, which leaves the pointers in m_rows
        // dangling until the next line drops them.
        m_pGrid->Clear(true);
        m_rows.clear();
        const bool bMotors = m_page.GetKind() == devicePageMotors;
        m_pGrid->Add(new wxStaticText(this, wxID_ANY, "Port"));
        m_pGrid->Add(new wxStaticText(this, wxID_ANY, "Name"));
        m_pGrid->Add(new wxStaticText(this, wxID_ANY, "Type"));
        if (bMotors) {
            const bool bHeadings = m_page.ShowsEncoderHeadings();
            // Without headings an empty text is still added, because a missing cell would shift
            // all the following ones by a column.
            m_pGrid->Add(new wxStaticText(this, wxID_ANY, bHeadings ? "Encoder" : ""));
            m_pGrid->Add(new wxStaticText(this, wxID_ANY, bHeadings ? "PID Control" : ""));
            m_pGrid->Add(new wxStaticText(this, wxID_ANY, "Reversed"));
        }
        for (int r = 0; r < m_page.GetRowCount(); ++r) {
            Row row;
            row.pLabel = new wxStaticText(this, wxID_ANY, "");
            row.pName = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(150, -1));
            row.pType = new wxChoice(this, wxID_ANY);
            // The handlers capture the row number, not the local Row, which is gone after this
            // pass. Skip lets the native control finish its own focus handling.
            row.pName->Bind(wxEVT_KILL_FOCUS, [this, r](wxFocusEvent& event) {
                OnNameDone(r);
                event.Skip();
            });
            row.pType->Bind(wxEVT_CHOICE, [this, r](wxCommandEvent&) { OnType(r); });
            m_pGrid->Add(row.pLabel, 0, wxALIGN_CENTER_VERTICAL);
            m_pGrid->Add(row.pName, 1, wxEXPAND);
            m_pGrid->Add(row.pType, 0, wxEXPAND);
            if (bMotors)
                for (int b = 0; b < 3; ++b) {
                    row.apBox[b] = new wxCheckBox(this, wxID_ANY, "");
                    row.apBox[b]->Bind(wxEVT_CHECKBOX, [this, r, b](wxCommandEvent& event) {
                        // The row is stored first so the model holds the name and type on screen
                        // when it handles the click; otherwise ShowRowValues would put older
                        // values back over them.
                        StoreRow(r);
                        m_page.OnMotorBoxClicked(r, b, event.IsChecked());
                        ShowRowValues(r);
                    });
                    m_pGrid->Add(row.apBox[b], 0, wxALIGN_CENTER);
                }
            // ShowRowValues looks the row up in m_rows, so it has to be added before the call.
            m_rows.push_back(row);
            ShowRowValues(r);
        }
        m_pStatus->SetLabel("");
        Refit();
    }

    void Store() override {
        for (int r = 0; r < int(m_rows.size()); ++r)
            StoreRow(r);
    }

  private:
    struct Row {
        wxStaticText* pLabel = nullptr;
        wxTextCtrl* pName = nullptr;
        wxChoice* pType = nullptr;
        // Stays null except on the motors page; a test of apBox[0] stands for all three.
        wxCheckBox* apBox[3] = {nullptr, nullptr, nullptr};
    };

    // Copies one model row into its controls. ChangeValue is used because, unlike SetValue, it
    // sends no text event. The type list is refilled before the selection is set, as Set discards
    // the old selection.
    void ShowRowValues(int r) {
        const DeviceRowModel& model = m_page.rows[r];
        Row& row = m_rows[r];
        row.pLabel->SetLabel(wxString::FromUTF8(model.strLabel));
        row.pName->ChangeValue(wxString::FromUTF8(model.strName));
        row.pName->Enable(model.bNameEnabled);
        row.pType->Set(ChoiceTexts(model.entries));
        row.pType->SetSelection(model.nSelected);
        row.pLabel->Show(model.bShown);
        row.pName->Show(model.bShown);
        row.pType->Show(model.bShown);
        if (row.apBox[0]) {
            const int32_t anFlags[] = {model.encoder, model.pidControl, model.reversed};
            const bool abShown[] = {model.bEncoderShown, model.bPidShown, model.bReversedShown};
            for (int b = 0; b < 3; ++b) {
                row.apBox[b]->SetValue(anFlags[b] != 0);
                row.apBox[b]->Show(abShown[b]);
            }
            row.apBox[1]->Enable(model.bPidEnabled);
        }
    }

    // The reverse of ShowRowValues, for hidden rows too. With no type chosen, nSelected becomes
    // -1.
    void StoreRow(int r) {
        DeviceRowModel& model = m_page.rows[r];
        const Row& row = m_rows[r];
        model.strName = row.pName->GetValue().utf8_string();
        model.nSelected = row.pType->GetSelection();
        if (row.apBox[0]) {
            model.encoder = row.apBox[0]->GetValue();
            model.pidControl = row.apBox[1]->GetValue();
            model.reversed = row.apBox[2]->GetValue();
        }
    }

    void OnNameDone(int r) {
        // Ignores a focus event for a row that m_rows no longer holds, such as one arriving after
        // the list was cleared.
        if (r >= int(m_rows.size()))
            return;
        // The status text is fetched last, so it reflects the model's handling of this name.
        const std::string strTyped = m_rows[r].pName->GetValue().utf8_string();
        StoreRow(r);
        m_page.OnNameKillFocus(r, strTyped);
        ShowRowValues(r);
        m_pStatus->SetLabel(wxString::FromUTF8(m_page.GetStatusText()));
    }

    void OnType(int r) {
        // The model learns the new selection only through StoreRow, so this must come before
        // GetRowType is asked for the type.
        StoreRow(r);
        m_page.OnTypeChosen(r, m_page.GetRowType(r));
        ShowRowValues(r);
    }

    // A reference into the sheet's model, which must outlive the window.
    DevicePageModel& m_page;
    wxFlexGridSizer* m_pGrid;
    wxStaticText* m_pStatus;
    std::vector<Row> m_rows;
};

// Four check boxes mirroring four flags, with no handlers: edits reach the model only through
// Store. Load must have run before, or the unticked boxes of a new panel would overwrite the flags
// with 0.
class CWxSensorOptionsWindow : public CWxSetupPageWindow {
  public:
    CWxSensorOptionsWindow(wxWindow* pParent, SensorOptionsPageModel& page)
        : CWxSetupPageWindow(pParent, setupSlotOptions), m_page(page) {
        auto* pTop = new wxBoxSizer(wxVERTICAL);
        auto* pBox = new wxStaticBoxSizer(wxVERTICAL, this, "Allowable 3rd Party Sensor Types");
        for (int i = 0; i < 4; ++i) {
            m_apBox[i] = new wxCheckBox(this, wxID_ANY, SensorOptionsPageModel::kTexts[i]);
            pBox->Add(m_apBox[i], 0, wxALL, 4);
        }
        pTop->Add(pBox, 0, wxEXPAND | wxALL, 6);
        SetSizer(pTop);
    }
    void Load() override {
        for (int i = 0; i < 4; ++i)
            m_apBox[i]->SetValue(m_page.flags[i] != 0);
    }
    void Store() override {
        // Flags come back as 0 or 1 only: a flag of 2 is loaded as ticked and stored as 1.
        for (int i = 0; i < 4; ++i)
            m_page.flags[i] = m_apBox[i]->GetValue() ? 1 : 0;
    }

  private:
    SensorOptionsPageModel& m_page;
    wxCheckBox* m_apBox[4];
};

// Radio buttons for the setup type above a grid of controller lists, ports down and positions
// across. Each choice goes straight to the page model, and the whole panel is loaded again because
// one choice may alter the other lists.
class CWxControllersWindow : public CWxSetupPageWindow {
  public:
    CWxControllersWindow(wxWindow* pParent, TetrixControllersPageModel& page)
        : CWxSetupPageWindow(pParent, setupSlotControllers), m_page(page) {
        auto* pTop = new wxBoxSizer(wxVERTICAL);
        // Option 1 and Option 2 are not offered on this page.
        auto* pSetupBox = new wxStaticBoxSizer(wxVERTICAL, this, "Controller Configuration Type");
        for (int i = 0; i < 5; ++i) {
            if (i == TetrixControllersPageModel::setupOption1 ||
                i == TetrixControllersPageModel::setupOption2)
                continue;
            // The skipped options leave null entries in m_apSetup, which Load has to test for. The
            // button at index 0 carries wxRB_GROUP and the later ones join its group.
            m_apSetup[i] = new wxRadioButton(pSetupBox->GetStaticBox(), wxID_ANY,
                                             TetrixControllersPageModel::kSetupTexts[i], wxDefaultPosition,
                                             wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
            m_apSetup[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) {
                m_page.OnSetupChosen(i);
                Load();
            });
            pSetupBox->Add(m_apSetup[i], 0, wxALL, 3);
        }
        pTop->Add(pSetupBox, 0, wxEXPAND | wxALL, 6);
        auto* pBox = new wxStaticBoxSizer(wxVERTICAL, this, TetrixControllersPageModel::GetCaption());
        // Five columns are the port label plus one per position, so the rows line up only while
        // kConfigHubPositions is 4.
        auto* pGrid = new wxFlexGridSizer(5, 4, 8);
        pGrid->Add(new wxStaticText(this, wxID_ANY, ""));
        for (int i = 0; i < kConfigHubPositions; ++i) {
            m_apHeading[i] = new wxStaticText(this, wxID_ANY, TetrixControllersPageModel::kPositionTexts[i]);
            pGrid->Add(m_apHeading[i]);
        }
        for (int nPort = 0; nPort < kConfigHubPorts; ++nPort) {
            pGrid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("S%d", nPort + 1)), 0,
                       wxALIGN_CENTER_VERTICAL);
            for (int i = 0; i < kConfigHubPositions; ++i) {
                // The flat index k addresses the control here and lists, selected, shown and
                // enabled in the page model; port 0 is labelled S1.
                const int k = MotorSensorConfig::HubIndex(nPort, i);
                m_apList[k] = new wxChoice(this, wxID_ANY);
                m_apList[k]->Bind(wxEVT_CHOICE, [this, nPort, i, k](wxCommandEvent&) {
                    const int nSel = m_apList[k]->GetSelection();
                    // Translates the list position into the entry's value, since the model works
                    // with values; no selection is passed as -1.
                    const int nValue = nSel >= 0 ? m_page.lists[k][nSel].nValue : -1;
                    m_page.OnControllerChanged(nPort, i, nValue);
                    Load();
                });
                pGrid->Add(m_apList[k], 0, wxEXPAND);
            }
        }
        pBox->Add(pGrid, 0, wxALL, 4);
        pTop->Add(pBox, 0, wxEXPAND | wxALL, 6);
        SetSizer(pTop);
    }
    void Load() override {
        for (int i = 0; i < 5; ++i)
            if (m_apSetup[i])
                m_apSetup[i]->SetValue(m_page.controllerSetup == i);
        for (int i = 0; i < kConfigHubPositions; ++i)
            m_apHeading[i]->Show(m_page.positionShown[i]);
        for (int k = 0; k < kConfigHubs; ++k) {
            m_apList[k]->Set(ChoiceTexts(m_page.lists[k]));
            // Finds the position of the selected value. With values 0, 2, 5 and selected 2, nSel
            // is 1; with selected 7 it stays -1 and the list shows no choice. If a value occurs
            // twice, the last one wins.
            int nSel = -1;
            for (size_t j = 0; j < m_page.lists[k].size(); ++j)
                if (m_page.lists[k][j].nValue == m_page.selected[k])
                    nSel = int(j);
            m_apList[k]->SetSelection(nSel);
            m_apList[k]->Show(m_page.shown[k]);
            m_apList[k]->Enable(m_page.enabled[k]);
        }
        Refit();
    }
    // Nothing to do: the handlers have already passed each choice to the model.
    void Store() override {}

  private:
    TetrixControllersPageModel& m_page;
    wxRadioButton* m_apSetup[5] = {};
    wxStaticText* m_apHeading[kConfigHubPositions];
    wxChoice* m_apList[kConfigHubs];
};

} // namespace

// ---- The sheet ---------------------------------------------------------------------------------

MotorsAndSensorsSheet::MotorsAndSensorsSheet(wxWindow* pParent, MotorsAndSensorsSheetModel& model)
    : wxPropertySheetDialog(pParent, wxID_ANY, MotorsAndSensorsSheetModel::GetCaption(), wxDefaultPosition,
                            wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_model(model) {
    CreateButtons(wxOK | wxCANCEL | wxAPPLY);
    wxBookCtrlBase* pBook = GetBookCtrl();
    for (int nSlot : model.GetPages()) {
        CWxSetupPageWindow* pPanel = nullptr;
        const char* pszTitle = "";
        // A slot that is not in the table gets an empty tab title.
        for (const SetupPageSlot& slot : g_SetupPageSlots)
            if (slot.nSlot == nSlot)
                pszTitle = slot.pszTitle;
        // The model's page pointers are dereferenced unchecked, so a slot listed by GetPages must
        // have its page object. Slots without a case of their own are shown as sensor lists and
        // keep their slot number.
        switch (nSlot) {
        case setupSlotOptions:
            pPanel = new CWxSensorOptionsWindow(pBook, *model.pOptions);
            break;
        case setupSlotControllers:
            pPanel = new CWxControllersWindow(pBook, *model.pControllers);
            break;
        case setupSlotMotors:
            pPanel = new CWxDeviceListWindow(pBook, nSlot, *model.pMotors);
            break;
        case setupSlotServos:
            pPanel = new CWxDeviceListWindow(pBook, nSlot, *model.pServos);
            break;
        default:
            pPanel = new CWxDeviceListWindow(pBook, nSlot, *model.pSensors);
            break;
        }
        HideConfigHelpControls(pPanel);
        pBook->AddPage(pPanel, pszTitle);
        // Added in step with the book's pages, so a tab index is also an index into m_panels.
        // PanelAt and SelectSlot depend on this.
        m_panels.push_back(pPanel);
    }
    LayoutDialog();
    // Has to follow LayoutDialog, which sizes the dialog to its contents.
    SetSize(wxSize(720, 600));
    Centre(); // again at its full size: centred at the laid-out one it ran off the screen
    const int nStart = model.GetStartPage();
    if (!m_panels.empty()) {
        // ChangeSelection sends no page events and the handlers are not bound yet, so the first
        // page is activated and loaded by hand. nStart is a tab index, not a slot.
        pBook->ChangeSelection(nStart);
        m_model.ActivatePage(m_panels[nStart]->GetSlot());
        m_panels[nStart]->Load();
    }
    pBook->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &MotorsAndSensorsSheet::OnPageChanging, this);
    pBook->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &MotorsAndSensorsSheet::OnPageChanged, this);
    Bind(wxEVT_BUTTON, &MotorsAndSensorsSheet::OnButton, this);
}

// Returns null for an index outside the list, including the -1 the book gives when no page is
// selected.
CWxSetupPageWindow* MotorsAndSensorsSheet::PanelAt(int nIndex) const {
    return nIndex >= 0 && nIndex < int(m_panels.size()) ? m_panels[nIndex] : nullptr;
}

int MotorsAndSensorsSheet::GetActiveSlot() const {
    CWxSetupPageWindow* pPanel = PanelAt(GetBookCtrl()->GetSelection());
    return pPanel ? pPanel->GetSlot() : -1;
}

// SetSelection, unlike ChangeSelection, sends the page events, so the old page is stored and the
// new one loaded as on a click. A slot without a panel changes nothing.
void MotorsAndSensorsSheet::SelectSlot(int nSlot) {
    for (size_t i = 0; i < m_panels.size(); ++i)
        if (m_panels[i]->GetSlot() == nSlot)
            GetBookCtrl()->SetSelection(i);
}

void MotorsAndSensorsSheet::OnPageChanging(wxBookCtrlEvent& event) {
    // A page never refuses to be left: it stores what it shows.
    if (CWxSetupPageWindow* pPanel = PanelAt(event.GetOldSelection())) {
        // Stored before LeavePage, so the model handles the leaving with the values last shown.
        pPanel->Store();
        m_model.LeavePage(pPanel->GetSlot());
    }
    event.Skip();
}

void MotorsAndSensorsSheet::OnPageChanged(wxBookCtrlEvent& event) {
    if (CWxSetupPageWindow* pPanel = PanelAt(event.GetSelection())) {
        // Activation comes first because Load shows whatever the model holds afterwards.
        m_model.ActivatePage(pPanel->GetSlot());
        pPanel->Load();
    }
    event.Skip();
}

// Only the visible panel needs storing, since the others were stored when they were left. The
// answer is kept in m_bChanged for WasChanged, which is read after the dialog has closed.
bool MotorsAndSensorsSheet::PressOk() {
    if (CWxSetupPageWindow* pPanel = PanelAt(GetBookCtrl()->GetSelection()))
        pPanel->Store();
    m_bChanged = m_model.Ok(GetActiveSlot());
    return m_bChanged;
}

void MotorsAndSensorsSheet::PressApply() {
    if (CWxSetupPageWindow* pPanel = PanelAt(GetBookCtrl()->GetSelection()))
        pPanel->Store();
    m_model.Apply(GetActiveSlot());
}

void MotorsAndSensorsSheet::PressCancel() {
    m_model.Cancel();
}

// OK and Cancel are not skipped, so the default handling does not run and EndModal must be called
// here. OK closes the dialog whatever PressOk returns; Apply leaves it open.
void MotorsAndSensorsSheet::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
    case wxID_OK:
        PressOk();
        EndModal(wxID_OK);
        break;
    case wxID_APPLY:
        PressApply();
        break;
    case wxID_CANCEL:
        PressCancel();
        EndModal(wxID_CANCEL);
        break;
    default:
        event.Skip();
    }
}

// The hook's answer is not passed on, so a caller has to get its result from the dialog object
// itself.
void RunConfigDialogModal(const char* pszName, const std::function<int()>& fnRun) {
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::Dialog;
    request.strDialogName = pszName;
    request.fnRun = fnRun;
    platform::AskModal(request);
}

// Returns false before any window is made when there is no program or the model cannot begin on
// it.
bool RunSetupSheet(wxWindow* pParent) {
    ConfigProgram program;
    if (!GetConfigProgram(program))
        return false;
    MotorsAndSensorsSheetModel model;
    if (!model.Begin(program))
        return false;
    // Declared after the model so that it is destroyed first; its panels hold references to the
    // model's pages.
    MotorsAndSensorsSheet sheet(pParent, model);
    RunConfigDialogModal(MotorsAndSensorsSheetModel::GetCaption(),
                         [&sheet] { return sheet.ShowModal() == wxID_OK ? IDOK : IDCANCEL; });
    return sheet.WasChanged();
}
