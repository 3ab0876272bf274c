/*
 * Builds the wxWidgets controls of the NXT brick windows and the I2C test window and ties them to
 * the models these windows derive from. AddOwnControls creates the controls from the model's
 * present values, and their event handlers write the user's input into the model or call its
 * methods. Changes in the other direction arrive through OnListsChanged and OnControlsRefilled,
 * which queue the screen update with CallAfter and drop it if the view has been replaced by then.
 * The commands at the end hand the window openers a function that creates the matching window.
 */
#include "robot_tools/wx/nxt_windows.h"

#include "core/device_types.h"
#include "core/format.h"
#include "robot_tools/wx/wait_popup.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <cstdlib>

namespace {

// Binds no handler of its own, unlike AddCheck and AddRadio: the button is only created, laid out
// and registered with the view under its id.
wxButton* AddButton(CWxCommViewWindow& view, wxSizer* pSizer, int nId, const char* pszText) {
    auto* pButton = new wxButton(&view, nId, pszText);
    pSizer->Add(pButton, 0, wxRIGHT | wxBOTTOM, 4);
    view.RegisterControl(nId, pButton);
    return pButton;
}

// The callback is copied into the bound handler, so it stays valid after this call returns. It
// receives the new state of the box, not a toggle request.
wxCheckBox* AddCheck(CWxCommViewWindow& view, wxSizer* pSizer, int nId, const char* pszText, bool bChecked,
                     std::function<void(bool)> fnClicked) {
    auto* pCheck = new wxCheckBox(&view, nId, pszText);
    pCheck->SetValue(bChecked);
    pCheck->Bind(wxEVT_CHECKBOX, [fnClicked](wxCommandEvent& event) { fnClicked(event.IsChecked()); });
    pSizer->Add(pCheck, 0, wxRIGHT | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 6);
    view.RegisterControl(nId, pCheck);
    return pCheck;
}

// A button with bFirst carries wxRB_GROUP and opens a new group; those created after it without
// the flag join that group. The order of the calls therefore decides which buttons exclude each
// other, and each group needs exactly one first button, created before the rest.
wxRadioButton* AddRadio(CWxCommViewWindow& view, wxSizer* pSizer, int nId, const char* pszText, bool bFirst,
                        bool bChecked, std::function<void()> fnClicked) {
    auto* pRadio =
        new wxRadioButton(&view, nId, pszText, wxDefaultPosition, wxDefaultSize, bFirst ? wxRB_GROUP : 0);
    pRadio->SetValue(bChecked);
    pRadio->Bind(wxEVT_RADIOBUTTON, [fnClicked](wxCommandEvent&) { fnClicked(); });
    pSizer->Add(pRadio, 0, wxRIGHT | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 6);
    view.RegisterControl(nId, pRadio);
    return pRadio;
}

} // namespace

// ---- Brick lists ----

CWxBrickList::CWxBrickList(wxWindow* pParent, int nId, CBrickListCtrl& model, std::function<void()> fnClicked,
                           int nLines)
    : m_pList(new wxListCtrl(pParent, nId, wxDefaultPosition, wxSize(460, TextLinesHeight(*pParent, nLines)),
                             wxLC_REPORT | wxLC_SINGLE_SEL)),
      m_model(model), m_fnClicked(std::move(fnClicked)) {
    // Bound before the first fill, so the selection Refill sets already raises this event;
    // m_bRefilling keeps it from being taken for a click.
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, &CWxBrickList::OnSelected, this);
    Refill();
}

// Rebuilds the control from the model: columns if needed, then rows or the placeholder message,
// then the selection and the enabled state. Nothing is read back from the control, so whatever is
// to survive a refill must be in the model.
void CWxBrickList::Refill() {
    // Selecting a row from code raises the same event as a click. Without this flag a refill would
    // run the click callback as though the user had chosen the row.
    m_bRefilling = true;
    const std::vector<std::string>& columns = m_model.GetColumns();
    // Columns are created only when their number differs from the model's, as on the first fill.
    // Later refills keep them and replace just the rows.
    if (m_pList->GetColumnCount() != int(columns.size())) {
        m_pList->ClearAll();
        for (size_t i = 0; i < columns.size(); ++i)
            m_pList->InsertColumn(long(i), wxString::FromUTF8(columns[i]), wxLIST_FORMAT_LEFT,
                                  i == 0 ? 60 : wxLIST_AUTOSIZE_USEHEADER);
    }
    // Unlike ClearAll above, this removes the rows but leaves the columns in place.
    m_pList->DeleteAllItems();
    if (m_model.IsPlaceholderShown()) {
        std::string strMessage = m_model.GetMessageText();
        // The message goes into column 1, beside an empty narrow first column, so at least two
        // columns must exist. With an empty message the list simply stays blank.
        if (!strMessage.empty() && m_pList->GetColumnCount() >= 2) {
            long nItem = m_pList->InsertItem(0, wxString());
            m_pList->SetItem(nItem, 1, wxString::FromUTF8(strMessage));
        }
    } else {
        for (int nRow = 0; nRow < m_model.GetRowCount(); ++nRow) {
            // InsertItem can set only the text of column 0, which is why the loop for the other
            // columns starts at 1.
            long nItem = m_pList->InsertItem(nRow, wxString::FromUTF8(m_model.GetRowText(nRow, 0)));
            for (int nColumn = 1; nColumn < m_pList->GetColumnCount(); ++nColumn)
                m_pList->SetItem(nItem, nColumn, wxString::FromUTF8(m_model.GetRowText(nRow, nColumn)));
        }
        // The rows were just deleted and the control's selection with them, so it is restored from
        // the model. A negative row means that none is selected.
        if (int nSelected = m_model.GetSelectedRow(); nSelected >= 0)
            m_pList->SetItemState(nSelected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    if (m_pList->GetColumnCount() >= 2)
        m_pList->SetColumnWidth(1, wxLIST_AUTOSIZE_USEHEADER);
    m_pList->Enable(m_model.IsEnabled());
    m_bRefilling = false;
}

void CWxBrickList::OnSelected(wxListEvent& event) {
    if (m_bRefilling)
        return;
    // The model takes the selection before the callback runs, so the callback can already rely on
    // the new row.
    m_model.SelectRow(int(event.GetIndex()));
    if (m_fnClicked)
        m_fnClicked();
}

// ---- The brick windows' screen side ----

template <class TModel>
bool TWxBrickWindow<TModel>::RunBlocking(const std::string& strCaption, const std::string& strText,
                                         const std::function<bool()>& fnCall) {
    return RunWithWaitPopup(strCaption, strText, fnCall);
}

// strName is both input and result: it fills the field at first and is overwritten, as UTF-8, only
// after OK. On cancel the caller's string stays as it was.
template <class TModel> int TWxBrickWindow<TModel>::RunRenameDialog(std::string& strName) {
    wxTextEntryDialog dialog(this->GetView(), "New NXT Brick Name", "Rename NXT Brick",
                             wxString::FromUTF8(strName));
    dialog.SetMaxLength(15);
    if (dialog.ShowModal() != wxID_OK)
        return IDCANCEL;
    strName = dialog.GetValue().utf8_string();
    return IDOK;
}

// Merges bursts of changes into one refill: if the lists change three times before the event loop
// gets to run, the first call queues the refill and the other two return at once. The queued
// refill reads the model when it runs, so it shows the latest state.
template <class TModel> void TWxBrickWindow<TModel>::OnListsChanged() {
    CWxCommViewWindow* pView = this->GetView();
    if (!pView || m_bRefillPending)
        return;
    m_bRefillPending = true;
    pView->CallAfter([this, pView] {
        // The list controls are children of the view they were created in, so a refill queued for
        // one view must not run once another view, or none, is current.
        if (this->GetView() != pView)
            return;
        // Cleared before the refills, so a change reported while they run queues another pass
        // instead of being lost.
        m_bRefillPending = false;
        for (auto& pList : m_lists)
            pList->Refill();
    });
}

template <class TModel>
CWxBrickList* TWxBrickWindow<TModel>::AddList(CWxCommViewWindow& view, wxSizer* pSizer, const char* pszTitle,
                                              int nId, CBrickListCtrl& model, std::function<void()> fnClicked,
                                              int nLines) {
    pSizer->Add(new wxStaticText(&view, wxID_ANY, pszTitle), 0, wxBOTTOM, 2);
    // Each CWxBrickList binds its own address as event handler, so it must not move. Holding it
    // through unique_ptr keeps the address, and the pointer returned below, valid when the vector
    // grows. The list control itself is a child of the view.
    m_lists.push_back(std::make_unique<CWxBrickList>(&view, nId, model, std::move(fnClicked), nLines));
    pSizer->Add(m_lists.back()->GetControl(), 0, wxEXPAND | wxBOTTOM, 6);
    return m_lists.back().get();
}

// The template's method bodies are in this source file, so they must be instantiated here for
// other files to link against them. A further model class needs its own line.
template class TWxBrickWindow<CNxtBrickDlg>;
template class TWxBrickWindow<CNxtLinkSelectionDlg>;

void CWxNxtBrickWindow::AddOwnControls(CWxCommViewWindow& view) {
    wxSizer* pSizer = view.GetOwnControlsSizer();
    // No click callback is given: selecting a brick here only updates the model's selected row.
    AddList(view, pSizer, "NXT Bricks Currently Connected via USB", IDC_USB_LIST, usbList, nullptr, 5);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    AddButton(view, pButtons, IDC_FIRMWARE_DOWNLOAD, "F/W Download");
    AddButton(view, pButtons, IDC_REFRESH_LISTS, "Refresh Lists");
    AddButton(view, pButtons, IDC_RENAME_NXT, "Rename NXT");
    pSizer->Add(pButtons, 0, wxEXPAND);
}

void CWxNxtLinkSelectionWindow::AddOwnControls(CWxCommViewWindow& view) {
    wxSizer* pSizer = view.GetOwnControlsSizer();
    // Makes a callback for one list that passes this list to OnListClick. Capturing the reference
    // parameter by reference refers to the list object itself, so the callback stays valid after
    // fnClicked returns.
    auto fnClicked = [this](CBrickListCtrl& list) { return [this, &list] { OnListClick(list); }; };
    // Three lists above each other, with the rows of buttons and the status lines below them: at
    // four lines each (the header and three bricks) the window and its frame fit a 700-pixel screen.
    const int nLines = 4;
    AddList(view, pSizer, "NXT Brick Connection History (May No Longer Available)", IDC_HISTORY_LIST,
            historyList, fnClicked(historyList), nLines);
    AddList(view, pSizer, "NXT Bricks Currently Connected via USB", IDC_USB_LIST, usbList, fnClicked(usbList),
            nLines);
    AddList(view, pSizer, "NXT Bricks Reachable via Bluetooth Wireless", IDC_BLUETOOTH_LIST, bluetoothList,
            fnClicked(bluetoothList), nLines);
    auto* pRow1 = new wxBoxSizer(wxHORIZONTAL);
    AddButton(view, pRow1, IDC_SELECT, "Select");
    AddButton(view, pRow1, IDC_SELECT_VIA_BT, "Select via BT");
    AddButton(view, pRow1, IDC_FIRMWARE_DOWNLOAD, "F/W Download");
    AddButton(view, pRow1, IDC_FACTORY_RESET, "BT Factory Reset");
    pSizer->Add(pRow1, 0, wxEXPAND);
    auto* pRow2 = new wxBoxSizer(wxHORIZONTAL);
    AddButton(view, pRow2, IDC_REFRESH_LISTS, "Refresh Lists");
    AddButton(view, pRow2, IDC_RENAME_NXT, "Rename NXT");
    AddButton(view, pRow2, IDC_REMOVE_PAIRING, "Remove Pairing");
    AddButton(view, pRow2, IDC_REMOVE_HISTORY, "Remove");
    AddButton(view, pRow2, IDC_CLEAR_BUFFER, "Clear Buffer");
    pSizer->Add(pRow2, 0, wxEXPAND);
    auto* pRow3 = new wxBoxSizer(wxHORIZONTAL);
    AddCheck(view, pRow3, IDC_TRACE_ACTIVITY, "Trace all Activity", nTraceFlag != 0,
             [this](bool b) { OnTraceActivity(b); });
    AddCheck(view, pRow3, IDC_INCLUDE_BLUETOOTH, "Include Bluetooth in Brick Search", nIncludeBluetooth != 0,
             [this](bool b) { OnIncludeBluetooth(b); });
    const struct {
        int nId;
        const char* pszText;
        int nSeconds;
    } kTimes[] = {
        {IDC_SEARCH_5, "5 Seconds", 5}, {IDC_SEARCH_15, "15 Seconds", 15}, {IDC_SEARCH_30, "30 Seconds", 30}};
    // The 5-second entry opens the radio group, so it must stay first in the table. With
    // nSearchTimeChoice at 15, the second button starts out checked. The seconds are copied into
    // the handler because it runs long after the loop has ended.
    for (const auto& time : kTimes)
        AddRadio(view, pRow3, time.nId, time.pszText, time.nId == IDC_SEARCH_5,
                 nSearchTimeChoice == time.nSeconds,
                 [this, nSeconds = time.nSeconds] { OnBluetoothSearchTime(nSeconds); });
    pSizer->Add(pRow3, 0, wxEXPAND);
}

// ---- The I2C test window ----

void CWxNxtI2CTestWindow::AddOwnControls(CWxCommViewWindow& view) {
    wxSizer* pSizer = view.GetOwnControlsSizer();
    auto* pOptions = new wxBoxSizer(wxHORIZONTAL);
    // The type is stored before ShowAll, so that the refresh works from the new choice. This
    // button opens the group which the next one joins.
    AddRadio(view, pOptions, IDC_I2C_FIRMWARE_STANDARD, "LEGO Standard (Basic)", true, nFirmwareType == 0,
             [this] {
                 nFirmwareType = 0;
                 ShowAll();
             });
    AddRadio(view, pOptions, IDC_I2C_FIRMWARE_OURS, "VELTRA (Enhanced)", false, nFirmwareType == 1, [this] {
        nFirmwareType = 1;
        ShowAll();
    });
    pOptions->Add(new wxStaticText(&view, wxID_ANY, "I2C Retries"), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    auto* pRetries = new wxTextCtrl(&view, IDC_I2C_RETRIES, wxString::Format("%d", nRetryCount),
                                    wxDefaultPosition, wxSize(40, -1));
    // Takes over the field's text when the focus leaves it. With a count of 2, typing 3 stores and
    // sends 3, while typing 7 or a word puts 2 back and sends nothing.
    auto fnRetries = [this, pRetries] {
        long nValue = 0;
        // The range check of the dialog: outside 0 to 5 the value is not taken.
        if (!pRetries->GetValue().ToLong(&nValue) || nValue < 0 || nValue > 5) {
            // ChangeValue sets the text without raising a text event, which SetValue would do.
            pRetries->ChangeValue(wxString::Format("%d", nRetryCount));
            return;
        }
        // Merely tabbing through the field also ends here, so an unchanged count is not sent
        // again.
        if (int(nValue) != nRetryCount) {
            nRetryCount = int(nValue);
            SendRetryCount();
        }
    };
    pRetries->Bind(wxEVT_KILL_FOCUS, [fnRetries](wxFocusEvent& event) {
        fnRetries();
        // wxWidgets needs focus events to be skipped so that the native control can finish its own
        // focus handling.
        event.Skip();
    });
    view.RegisterControl(IDC_I2C_RETRIES, pRetries);
    pOptions->Add(pRetries, 0, wxRIGHT, 8);
    AddCheck(view, pOptions, IDC_I2C_CHECK_ACKS, "Check ACKs", bCheckAcks, [this](bool b) {
        bCheckAcks = b;
        SendCheckAcks();
    });
    pOptions->Add(new wxStaticText(&view, wxID_ANY, "Verify Write:"), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL,
                  4);
    AddCheck(view, pOptions, IDC_I2C_VERIFY, "Enabled", bVerifyWrite, [this](bool b) {
        bVerifyWrite = b;
        UpdateRowControls();
    });
    AddCheck(view, pOptions, IDC_NXT_TRACE_ACTIVITY, "Trace all Activity", nTraceFlag != 0,
             [this](bool b) { OnTraceActivity(b); });
    pSizer->Add(pOptions, 0, wxEXPAND | wxBOTTOM, 4);

    const std::vector<DeviceTypeListEntry> types = ListSensorTypeRecords(), modes = ListSensorModeRecords();
    // Stores each entry's value as client data, since its position in the list need not equal it:
    // an entry with value 11 in fifth place has index 4, but the handlers must use 11. The value
    // itself is packed into the pointer, so there is nothing to free.
    auto fnFill = [](wxChoice* pChoice, const std::vector<DeviceTypeListEntry>& entries) {
        for (const DeviceTypeListEntry& entry : entries)
            pChoice->Append(wxString::FromUTF8(entry.strText),
                            reinterpret_cast<void*>(static_cast<intptr_t>(entry.nValue)));
    };
    // Each port takes three cells (label, type, mode), so six columns put two ports on a line: S1
    // and S2 first.
    auto* pPorts = new wxFlexGridSizer(6, 4, 8);
    for (int p = 0; p < kPorts; ++p) {
        pPorts->Add(new wxStaticText(&view, wxID_ANY, wxString::Format("S%d", p + 1)), 0,
                    wxALIGN_CENTER_VERTICAL);
        // A control's id is its base id plus the zero-based port, and OnControlsRefilled finds it
        // again by that sum. These choices are not registered with the view and have no selection
        // yet; the call at the end of this method arranges for it.
        for (int nBase : {IDC_I2C_TYPE, IDC_I2C_MODE}) {
            auto* pChoice = new wxChoice(&view, nBase + p);
            fnFill(pChoice, nBase == IDC_I2C_TYPE ? types : modes);
            pChoice->Bind(wxEVT_CHOICE, [this, p, nBase, pChoice](wxCommandEvent&) {
                int nValue = int(
                    reinterpret_cast<intptr_t>(pChoice->GetClientData(unsigned(pChoice->GetSelection()))));
                (nBase == IDC_I2C_TYPE ? ports[p].nType : ports[p].nMode) = nValue;
                // Only one of the two fields has changed, but type and mode of the port are set
                // together.
                SetPortTypeAndMode(p);
            });
            pPorts->Add(pChoice);
        }
    }
    pSizer->Add(pPorts, 0, wxBOTTOM, 4);

    // The column count must match both the header texts and the cells added per row: one port
    // choice, three edits, one check box and six counters make 11. An extra or missing cell would
    // shift everything after it.
    auto* pGrid = new wxFlexGridSizer(11, 2, 4);
    for (const char* pszHeader : {"Port", "Message", "Reply Len", "Reply", "", "Failed", "Count", "Bus Errs",
                                  "", "No Reply", "Diff Msg"})
        pGrid->Add(new wxStaticText(&view, wxID_ANY, pszHeader));
    for (int r = 0; r < kRows; ++r) {
        auto* pPort = new wxChoice(&view, IDC_I2C_PORT + r);
        for (int p = 0; p < kPorts; ++p)
            pPort->Append(wxString::Format("S%d", p + 1));
        // Ports are zero-based in the model, so nPort 0 shows as S1.
        pPort->SetSelection(rows[r].nPort);
        pPort->Bind(wxEVT_CHOICE,
                    [this, r](wxCommandEvent& event) { OnRowPortChanged(r, event.GetSelection()); });
        pGrid->Add(pPort);
        // Creates an edit with the model's text for its id, registers it and adds it as the next
        // grid cell. The outer lambda captures by reference and is used only within this pass of
        // the loop; the focus handler outlives it and so copies what it needs.
        auto fnEdit = [&](int nId, int nWidth, std::function<void(const std::string&)> fnLost,
                          bool bReadOnly = false) {
            auto* pEdit =
                new wxTextCtrl(&view, nId, wxString::FromUTF8(GetControlText(nId)), wxDefaultPosition,
                               wxSize(nWidth, -1), bReadOnly ? wxTE_READONLY : 0);
            if (fnLost)
                pEdit->Bind(wxEVT_KILL_FOCUS, [pEdit, fnLost](wxFocusEvent& event) {
                    // Called each time the focus leaves, even if the text is unchanged; any
                    // comparison is up to the callback.
                    fnLost(pEdit->GetValue().utf8_string());
                    event.Skip();
                });
            view.RegisterControl(nId, pEdit);
            pGrid->Add(pEdit);
        };
        fnEdit(IDC_I2C_OUTPUT + r, 150, [this, r](const std::string& s) { OnRowMessageChanged(r, s); });
        // atoi reads leading digits only: "8x" gives 8, and an empty or non-numeric field gives 0.
        fnEdit(IDC_I2C_REPLY_LENGTH + r, 40,
               [this, r](const std::string& s) { OnRowReplyLengthChanged(r, std::atoi(s.c_str())); });
        fnEdit(IDC_I2C_REPLY + r, 200, [this, r](const std::string& s) { OnRowReplyTyped(r, s); });
        auto* pSelect = new wxCheckBox(&view, IDC_I2C_SELECT + r, wxString());
        pSelect->SetValue(rows[r].bSelected);
        pSelect->Bind(wxEVT_CHECKBOX,
                      [this, r](wxCommandEvent& event) { OnSelectRow(r, event.IsChecked()); });
        pGrid->Add(pSelect, 0, wxALIGN_CENTER_VERTICAL);
        // The order follows the headers; IDC_I2C_TURNED_BAD comes under the blank one after "Bus
        // Errs". These fields are read-only and have no focus handler.
        for (int nBase : {IDC_I2C_FAILED, IDC_I2C_COUNT, IDC_I2C_BUS_ERRORS, IDC_I2C_TURNED_BAD,
                          IDC_I2C_NO_REPLY, IDC_I2C_DIFF_MSG})
            fnEdit(nBase + r, 44, nullptr, true);
    }
    pSizer->Add(pGrid, 0, wxBOTTOM, 4);

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    AddButton(view, pButtons, IDC_I2C_ONCE, "Once");
    AddButton(view, pButtons, IDC_I2C_CONTINUOUS, "Send Continuous");
    AddButton(view, pButtons, IDC_I2C_CLEAR_COUNTS, "Clear Counts");
    AddButton(view, pButtons, IDC_I2C_CLEAR_FIELDS, "Clear Fields");
    AddButton(view, pButtons, IDC_I2C_SLOW, "All I2C Slow Sensors");
    AddButton(view, pButtons, IDC_I2C_FASTER, "All I2C Faster Sensors");
    AddButton(view, pButtons, IDC_I2C_FASTEST, "All I2C Fastest Sensors");
    AddButton(view, pButtons, IDC_CLEAR_BUFFER, "Clear Buffer");
    pSizer->Add(pButtons, 0, wxEXPAND);
    // Set only after all controls exist, because OnControlsRefilled does nothing until then. The
    // call that follows gives the type and mode choices their first selection.
    m_bHaveControls = true;
    OnControlsRefilled();
}

// Brings the choices and row check boxes, which are not registered with the view, in line with the
// model. The work is queued, so it uses the model's values at the time it runs.
void CWxNxtI2CTestWindow::OnControlsRefilled() {
    CWxCommViewWindow* pView = GetView();
    if (!pView || !m_bHaveControls)
        return;
    pView->CallAfter([this, pView] {
        if (GetView() != pView)
            return;
        // Selects the entry whose client data equals the value. If no entry has it, or the control
        // is not found, the selection stays as it was. Setting a selection from code raises no
        // choice event, so nothing goes back to SetPortTypeAndMode.
        auto fnChoose = [pView](int nId, int nValue) {
            if (auto* pChoice = dynamic_cast<wxChoice*>(pView->FindWindow(nId)))
                for (unsigned i = 0; i < pChoice->GetCount(); ++i)
                    if (int(reinterpret_cast<intptr_t>(pChoice->GetClientData(i))) == nValue)
                        pChoice->SetSelection(int(i));
        };
        for (int p = 0; p < kPorts; ++p) {
            fnChoose(IDC_I2C_TYPE + p, ports[p].nType);
            fnChoose(IDC_I2C_MODE + p, ports[p].nMode);
        }
        for (int r = 0; r < kRows; ++r) {
            if (auto* pPort = dynamic_cast<wxChoice*>(pView->FindWindow(IDC_I2C_PORT + r)))
                pPort->SetSelection(rows[r].nPort);
            if (auto* pSelect = dynamic_cast<wxCheckBox*>(pView->FindWindow(IDC_I2C_SELECT + r)))
                pSelect->SetValue(rows[r].bSelected);
        }
    });
}

// ---- Commands ----

void OnDownloadNxtFirmware() {
    // The opener gets a function that creates the window rather than a finished one, so nothing is
    // constructed until it calls it. The two commands below work the same way.
    OpenNxtBrickWindow([] { return new CWxNxtBrickWindow; });
}

void OnNxtLinkSetup() {
    OpenNxtLinkSelectionWindow([] { return new CWxNxtLinkSelectionWindow; });
}

void OnTestI2C() {
    OpenNxtI2CTestWindow([] { return new CWxNxtI2CTestWindow; });
}
