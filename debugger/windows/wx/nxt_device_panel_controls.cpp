/*
 * Builds the panel's controls and moves data both ways between them and the panel object that
 * m_panel refers to. Create makes the controls and binds their events. The handlers that edit
 * values or switch the layout first copy every control's value into the panel with TakeData, then
 * call the panel's method for that event. In the other direction Mirror writes the panel's texts
 * and selections into the controls, sparing an edit the user is typing in. m_abSpeedTyped tells a
 * typed power from one picked in the list, and both directions consult it. Create must come first:
 * TakeData, Mirror and ApplyLayout return at once while there is no host.
 */
#include "debugger/windows/wx/nxt_device_panel_controls.h"

#include "core/device_types.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The heading's text plus the room a header cell keeps round it (padding and the sort arrow's
// place in GTK's header).
constexpr int kHeaderPadding = 24;
// Added to a measured cell text only. With a width of 80, a heading 50 pixels wide and a cell text
// of 100, FitColumnWidth takes max(80, 74) and then max(80, 112), which gives 112.
constexpr int kCellPadding = 12;

// Texts a column may show, by column; a column is made wide enough for the widest.
using ColumnTexts = std::vector<std::vector<std::string>>;

// The table ends at the first record whose pszDisplay is null, and that holds for identifiers too,
// so every record before the end needs an identifier when bIdentifiers is true.
std::vector<std::string> TableTexts(const DeviceTypeRecord* pTable, bool bIdentifiers) {
    std::vector<std::string> texts;
    for (const DeviceTypeRecord* p = pTable; p->pszDisplay; ++p)
        texts.push_back(bIdentifiers ? p->pszIdentifier : p->pszDisplay);
    return texts;
}

// pParent owns the returned list and destroys it. texts may hold fewer entries than there are
// columns, but pColumns must hold nColumns records.
wxListCtrl* MakeList(wxWindow* pParent, int nId, const PanelColumn* pColumns, int nColumns, int nRows,
                     int nHeight, const ColumnTexts& texts) {
    auto* pList =
        new wxListCtrl(pParent, nId, wxDefaultPosition, wxSize(-1, nHeight), wxLC_REPORT | wxLC_SINGLE_SEL);
    // Indexed by a column's nAlign, which must therefore be 0 (left), 1 (right) or 2 (centre).
    static const wxListColumnFormat kFormats[3] = {wxLIST_FORMAT_LEFT, wxLIST_FORMAT_RIGHT,
                                                   wxLIST_FORMAT_CENTRE};
    int nWidth = 0;
    for (int c = 0; c < nColumns; ++c) {
        // A column past the end of texts gets an empty vector and is fitted to its own width and
        // heading alone.
        const int nColumnWidth = FitColumnWidth(
            pList, pColumns[c], c < int(texts.size()) ? texts[size_t(c)] : std::vector<std::string>());
        pList->InsertColumn(c, pColumns[c].pszTitle, kFormats[pColumns[c].nAlign], nColumnWidth);
        nWidth += nColumnWidth;
    }
    for (int r = 0; r < nRows; ++r)
        pList->InsertItem(r, "");
    // The minimum width covers all the fitted columns, so the sizer can't squeeze the list below
    // them: columns of 80, 60 and 112 give 252 + 8 = 260.
    pList->SetMinSize(wxSize(nWidth + 8, nHeight));
    return pList;
}

// pCells is one flat run of cells, row after row, with nStride cells from one row's start to the
// next. With a stride of 4, row 2, column 1 is cell 2 * 4 + 1 = 9.
void SetCells(wxListCtrl* pList, int nRows, int nColumns, const std::string* pCells, int nStride) {
    while (pList->GetItemCount() < nRows)
        pList->InsertItem(pList->GetItemCount(), "");
    // Surplus rows go from the end, so the rows that stay keep their index.
    while (pList->GetItemCount() > nRows)
        pList->DeleteItem(pList->GetItemCount() - 1);
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c) {
            wxString strText = wxString::FromUTF8(pCells[r * nStride + c]);
            // Only a cell whose text differs is written, which spares the list needless redrawing
            // when Mirror runs again with the same data.
            if (pList->GetItemText(r, c) != strText)
                pList->SetItem(r, c, strText);
        }
}

// A composite control such as a combo box can have the focus in an inner child window, so the
// focused window's parent counts as well. FindFocus gives null when none of the program's windows
// has the focus.
bool HasFocus(wxWindow* pControl) {
    wxWindow* pFocus = wxWindow::FindFocus();
    return pFocus && (pFocus == pControl || pFocus->GetParent() == pControl);
}

// An edit with the focus is left alone so that the user's typing isn't overwritten. ChangeValue,
// unlike SetValue, sends no text event.
void ChangeEdit(wxTextCtrl* pEdit, const std::string& strText) {
    wxString strNew = wxString::FromUTF8(strText);
    if (!HasFocus(pEdit) && pEdit->GetValue() != strNew)
        pEdit->ChangeValue(strNew);
}

// nSelection is a position in the list; wxNOT_FOUND (-1) clears the selection.
void SelectChoice(wxChoice* pChoice, int nSelection) {
    if (pChoice->GetSelection() != nSelection)
        pChoice->SetSelection(nSelection);
}

// Each entry's number travels in the item's untyped client data, cast to a pointer. It points at
// nothing and must never be dereferenced or freed; DeviceChoiceValue casts it back.
wxChoice* MakeTypeChoice(wxWindow* pParent, int nId, const std::vector<DeviceTypeListEntry>& entries) {
    auto* pChoice = new wxChoice(pParent, nId);
    for (const DeviceTypeListEntry& entry : entries)
        pChoice->Append(wxString::FromUTF8(entry.strText),
                        reinterpret_cast<void*>(static_cast<intptr_t>(entry.nValue)));
    return pChoice;
}

// Returns the selected entry's stored value, not its position, and -1 with no selection. An entry
// whose own value were -1 could not be told from that.
int DeviceChoiceValue(wxChoice* pChoice) {
    const int nSelection = pChoice->GetSelection();
    if (nSelection == wxNOT_FOUND)
        return -1;
    return int(reinterpret_cast<intptr_t>(pChoice->GetClientData(unsigned(nSelection))));
}

std::vector<DeviceTypeListEntry> TableEntries(const DeviceTypeRecord* pTable) {
    std::vector<DeviceTypeListEntry> entries;
    for (const DeviceTypeRecord* p = pTable; p->pszDisplay; ++p)
        entries.push_back({p->pszDisplay, p->nValue});
    return entries;
}

} // namespace

// Measures with pList's current font, so a font changed afterwards would leave the widths wrong.
int FitColumnWidth(wxWindow* pList, const PanelColumn& column, const std::vector<std::string>& cellTexts) {
    int nWidth = std::max(column.nWidth, pList->GetTextExtent(column.pszTitle).GetWidth() + kHeaderPadding);
    for (const std::string& strText : cellTexts)
        nWidth =
            std::max(nWidth, pList->GetTextExtent(wxString::FromUTF8(strText)).GetWidth() + kCellPadding);
    return nWidth;
}

// The controls belong to pHost or to the group box, and this class keeps plain pointers to them,
// so Detach has to be called when the host's controls go first. Create fills in no panel texts and
// hides nothing: that takes a Mirror and an ApplyLayout after it.
void CNxtDevicePanelControls::Create(wxWindow* pHost, wxSizer* pSizer, std::function<void(int)> fnReset,
                                     std::function<void()> fnLayout) {
    m_pHost = pHost;
    // BindLive copies this pointer into each handler, so it has to be set before the first bind. A
    // fresh flag also lets Create follow a Detach: handlers of the old controls keep the old flag,
    // which stays false.
    m_pAlive = std::make_shared<bool>(true);
    m_fnLayout = std::move(fnLayout);
    // The mode texts and the variable names are known: their columns show them whole.
    const ColumnTexts motorTexts = {{}, {}, {}, TableTexts(g_MotorRunStateTable, false)};
    // Sensor modes are measured by their identifiers, motor modes above by their display texts.
    const ColumnTexts sensorTexts = {{}, {}, TableTexts(g_SensorModeTable, true)};
    const ColumnTexts variableTexts = {
        std::vector<std::string>(kPanelVariableNames, kPanelVariableNames + kPanelVariables)};
    m_pMotorList =
        MakeList(pHost, IDC_PANEL_MOTOR_LIST, kMotorListColumns, kPanelMotorColumns, 5, 130, motorTexts);
    m_pSensorList = MakeList(pHost, IDC_PANEL_SENSOR_LIST, kSensorListColumns, kPanelSensorColumns,
                             kPanelSensors, 118, sensorTexts);
    m_pVariableList = MakeList(pHost, IDC_PANEL_VARIABLE_LIST, kVariableListColumns, 2, kPanelVariables, 118,
                               variableTexts);
    pSizer->Add(m_pMotorList, 0, wxALL | wxEXPAND, 4);
    auto* pLists = new wxBoxSizer(wxHORIZONTAL);
    pLists->Add(m_pSensorList, 0, wxALL, 4);
    // Proportion 1 gives this list all the spare width; the sensor list keeps its fitted width.
    pLists->Add(m_pVariableList, 1, wxALL | wxEXPAND, 4);
    pSizer->Add(pLists, 0, wxEXPAND);

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        int nId;
        const char* pszText;
        int nRequest;
    } kResets[] = {{IDC_PANEL_RESET_DEVICES, "Reset Devices", PANEL_RESET_DEVICES},
                   {IDC_PANEL_TACHO_RESET, "Tacho Reset", PANEL_TACHO_RESET},
                   {IDC_PANEL_USER_RESET, "User Reset", PANEL_USER_RESET}};
    for (int n = 0; n < 3; ++n) {
        m_apReset[n] = new wxButton(pHost, kResets[n].nId, kResets[n].pszText);
        // Copied for the handler to capture, since kResets is gone by the time a button is
        // pressed.
        const int nRequest = kResets[n].nRequest;
        BindLive(m_apReset[n], wxEVT_BUTTON, [fnReset, nRequest](wxCommandEvent&) { fnReset(nRequest); });
        pButtons->Add(m_apReset[n], 0, wxALL, 2);
    }
    m_pLessMore = new wxButton(pHost, IDC_PANEL_LESS_MORE, m_panel.bMoreControls ? "Less" : "More");
    // ApplyLayout runs before the host's callback, so the host finds its window already fitted to
    // the new layout. The callback may be empty.
    BindLive(m_pLessMore, wxEVT_BUTTON, [this](wxCommandEvent&) {
        TakeData();
        m_panel.OnLessMore();
        ApplyLayout();
        if (m_fnLayout)
            m_fnLayout();
    });
    pButtons->Add(m_pLessMore, 0, wxALL, 2);
    pButtons->Add(new wxStaticText(pHost, wxID_ANY, "Poll Count"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    m_pPollCount = new wxStaticText(pHost, IDC_PANEL_POLL_COUNT, "", wxDefaultPosition, wxSize(50, -1));
    pButtons->Add(m_pPollCount, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    pSizer->Add(pButtons);

    // "Set Values into NXT": the motor rows, the PID factor set and the sensors' type and mode.
    auto* pGroup = new wxStaticBoxSizer(wxVERTICAL, pHost, "Set Values into NXT");
    pGroup->GetStaticBox()->SetId(IDC_PANEL_SET_VALUES_GROUP);
    // Must be set before the AddRow calls below, which take m_pBox as the parent of their
    // controls.
    wxWindow* pBox = m_pBox = pGroup->GetStaticBox();
    auto* pRowsAndSensors = new wxBoxSizer(wxHORIZONTAL);
    // The grid fills row by row in eight columns, so AddRow has to add exactly eight cells; one
    // more or less would shift every later row under the wrong headings.
    auto* pGrid = new wxFlexGridSizer(8, 2, 4);
    for (const char* pszHeading : {"Motor", "Mode", "Speed", "Target", "Reg", "P", "I", "D"})
        pGrid->Add(new wxStaticText(pBox, wxID_ANY, pszHeading));
    for (int nRow = 0; nRow < kPanelControlRows; ++nRow)
        AddRow(pGrid, nRow);
    pRowsAndSensors->Add(pGrid, 0, wxALL, 4);

    auto* pRight = new wxBoxSizer(wxVERTICAL);
    auto* pFactors = new wxStaticBoxSizer(wxHORIZONTAL, pBox, "PID Factors");
    const char* const kFactorTexts[2] = {"Speed", "Encoder"};
    for (int n = 0; n < 2; ++n) {
        // wxRB_GROUP on the first button starts the group and the second joins it, so choosing one
        // releases the other. The ids are 2016 + n, so the second gets 2017,
        // IDC_PANEL_FACTOR_ENCODER.
        m_apFactor[n] =
            new wxRadioButton(pFactors->GetStaticBox(), IDC_PANEL_FACTOR_SPEED + n, kFactorTexts[n],
                              wxDefaultPosition, wxDefaultSize, n == 0 ? wxRB_GROUP : 0);
        BindLive(m_apFactor[n], wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            TakeData();
            m_panel.OnFactorTypeClicked();
        });
        pFactors->Add(m_apFactor[n], 0, wxALL, 4);
    }
    pRight->Add(pFactors, 0, wxALL | wxEXPAND, 4);
    auto* pSensors = new wxFlexGridSizer(3, 2, 4);
    for (const char* pszHeading : {"Sensor", "Type", "Mode"})
        pSensors->Add(new wxStaticText(pBox, wxID_ANY, pszHeading));
    const std::vector<DeviceTypeListEntry> types = ListSensorTypeRecords(), modes = ListSensorModeRecords();
    for (int s = 0; s < kPanelSensors; ++s) {
        pSensors->Add(new wxStaticText(pBox, wxID_ANY, wxString::Format("S%d", s + 1)), 0,
                      wxALIGN_CENTER_VERTICAL);
        m_apSensorType[s] = MakeTypeChoice(pBox, IDC_PANEL_SENSOR_TYPE + s, types);
        // Mirror follows the panel's handler so that the list is cleared at once if the panel has
        // set its selection to -1.
        BindLive(m_apSensorType[s], wxEVT_CHOICE, [this, s](wxCommandEvent&) {
            TakeData();
            m_panel.OnSensorTypeSelected(s);
            Mirror();
        });
        m_apSensorMode[s] = MakeTypeChoice(pBox, IDC_PANEL_SENSOR_MODE + s, modes);
        BindLive(m_apSensorMode[s], wxEVT_CHOICE, [this, s](wxCommandEvent&) {
            TakeData();
            m_panel.OnSensorModeSelected(s);
            Mirror();
        });
        pSensors->Add(m_apSensorType[s]);
        pSensors->Add(m_apSensorMode[s]);
    }
    pRight->Add(pSensors, 0, wxALL, 4);
    pRowsAndSensors->Add(pRight);
    pGroup->Add(pRowsAndSensors);
    // Kept so that ApplyLayout can show or hide the whole group, box included, in one call.
    m_pSetValues = pGroup;
    pSizer->Add(pGroup, 0, wxALL | wxEXPAND, 4);
}

// Adds one motor row, whose control ids are a base plus nRow: row 2 has its label at 1952 and its
// power list at 1962. More than ten rows would run the label ids into those of the power lists.
void CNxtDevicePanelControls::AddRow(wxSizer* pGrid, int nRow) {
    wxWindow* pParent = m_pBox;
    m_apLabel[nRow] =
        new wxStaticText(pParent, IDC_PANEL_ROW_LABEL + nRow, "", wxDefaultPosition, wxSize(80, -1));
    pGrid->Add(m_apLabel[nRow], 0, wxALIGN_CENTER_VERTICAL);

    m_apMode[nRow] = MakeTypeChoice(pParent, IDC_PANEL_MOTOR_MODE + nRow, TableEntries(g_MotorRunStateTable));
    BindLive(m_apMode[nRow], wxEVT_CHOICE, [this, nRow](wxCommandEvent&) {
        TakeData();
        m_panel.OnMotorModeSelected(nRow);
    });
    pGrid->Add(m_apMode[nRow]);

    wxArrayString steps;
    // The steps are appended in table order, so a position in the list is also the record's
    // position in the table.
    for (const DeviceTypeRecord* p = g_MotorPowerStepTable; p->pszDisplay; ++p)
        steps.Add(p->pszDisplay);
    // Without wxTE_PROCESS_ENTER the Enter key would send no wxEVT_TEXT_ENTER, and the typed power
    // would wait for the focus to leave.
    m_apSpeed[nRow] = new wxComboBox(pParent, IDC_PANEL_MOTOR_SPEED + nRow, wxEmptyString, wxDefaultPosition,
                                     wxSize(90, -1), steps, wxTE_PROCESS_ENTER);
    // The flag is cleared before TakeData, which would otherwise report -1 in place of the
    // position just picked.
    BindLive(m_apSpeed[nRow], wxEVT_COMBOBOX, [this, nRow](wxCommandEvent&) {
        m_abSpeedTyped[nRow] = false;
        TakeData();
        m_panel.OnMotorSpeedSelected(nRow);
    });
    // The text is compared too because the selection may outlast an edit: with "50" selected and
    // "55" in the field, the power counts as typed. Picking an entry makes both equal and leaves
    // the flag as it is.
    BindLive(m_apSpeed[nRow], wxEVT_TEXT, [this, nRow](wxCommandEvent& event) {
        // Typing clears the list's selection: the typed number is the power.
        if (m_apSpeed[nRow]->GetSelection() == wxNOT_FOUND ||
            m_apSpeed[nRow]->GetValue() !=
                m_apSpeed[nRow]->GetString(unsigned(m_apSpeed[nRow]->GetSelection())))
            m_abSpeedTyped[nRow] = true;
        event.Skip();
    });
    BindLive(m_apSpeed[nRow], wxEVT_TEXT_ENTER, [this, nRow](wxCommandEvent&) { CommitTypedSpeed(nRow); });
    // Leaving the field after Enter commits nothing twice, as the first commit cleared the flag.
    // Focus events are skipped so that the native control still handles them.
    BindLive(m_apSpeed[nRow], wxEVT_KILL_FOCUS, [this, nRow](wxFocusEvent& event) {
        CommitTypedSpeed(nRow);
        event.Skip();
    });
    pGrid->Add(m_apSpeed[nRow]);

    // wxTE_PROCESS_TAB makes Tab reach the key handler below instead of moving the focus on.
    m_apTarget[nRow] =
        new wxTextCtrl(pParent, IDC_PANEL_MOTOR_TARGET + nRow, wxEmptyString, wxDefaultPosition,
                       wxSize(80, -1), wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB);
    BindLive(m_apTarget[nRow], wxEVT_TEXT_ENTER, [this, nRow](wxCommandEvent&) { CommitTarget(nRow); });
    BindLive(m_apTarget[nRow], wxEVT_KEY_DOWN, [this, nRow](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_TAB)
            CommitTarget(nRow); // the key is swallowed
        else
            event.Skip();
    });
    BindLive(m_apTarget[nRow], wxEVT_KILL_FOCUS, [this, nRow](wxFocusEvent& event) {
        CommitTarget(nRow);
        event.Skip();
    });
    pGrid->Add(m_apTarget[nRow]);

    m_apRegulate[nRow] = new wxCheckBox(pParent, IDC_PANEL_MOTOR_REG + nRow, wxEmptyString);
    BindLive(m_apRegulate[nRow], wxEVT_CHECKBOX, [this, nRow](wxCommandEvent&) {
        TakeData();
        m_panel.OnMotorRegClicked(nRow);
    });
    pGrid->Add(m_apRegulate[nRow], 0, wxALIGN_CENTER_VERTICAL);

    const int kPidIds[3] = {IDC_PANEL_PID_P, IDC_PANEL_PID_I, IDC_PANEL_PID_D};
    for (int f = 0; f < 3; ++f) {
        // The first index is the factor (0 for P, 1 for I, 2 for D), the second the row.
        m_apPid[f][nRow] =
            new wxTextCtrl(pParent, kPidIds[f] + nRow, wxEmptyString, wxDefaultPosition, wxSize(48, -1));
        BindLive(m_apPid[f][nRow], wxEVT_KILL_FOCUS, [this, nRow, f](wxFocusEvent& event) {
            const std::string* pShown[3] = {&m_panel.strPidP[nRow], &m_panel.strPidI[nRow],
                                            &m_panel.strPidD[nRow]};
            // Leaving an edit whose text is unchanged calls no panel method. The comparison has to
            // come before TakeData, which copies the control's text into the very string it is
            // compared with.
            if (m_apPid[f][nRow]->GetValue().utf8_string() != *pShown[f]) {
                TakeData();
                m_panel.OnPidFactorEdited(nRow);
            }
            event.Skip();
        });
        pGrid->Add(m_apPid[f][nRow]);
    }
}

// Does nothing unless text was typed since the last pick or commit, so Enter and the loss of focus
// can both call it.
void CNxtDevicePanelControls::CommitTypedSpeed(int nRow) {
    if (!m_abSpeedTyped[nRow])
        return;
    m_abSpeedTyped[nRow] = false;
    TakeData();
    // Has to follow TakeData: with the flag already cleared, TakeData stores the control's own
    // selection, which may still name a list entry. The -1 tells the panel to go by the text, for
    // example "55".
    m_panel.nSpeedSelection[nRow] = -1;
    m_panel.strSpeedText[nRow] = m_apSpeed[nRow]->GetValue().utf8_string();
    m_panel.OnMotorSpeedSelected(nRow);
}

// An empty target is no request. That also keeps the loss of focus after Enter from committing
// again, once the panel has emptied the text.
void CNxtDevicePanelControls::CommitTarget(int nRow) {
    TakeData();
    if (m_panel.strTarget[nRow].empty())
        return;
    m_panel.OnMotorTargetEdited(nRow);
    // The panel empties a committed target; one it refused stays for the user to mend.
    m_apTarget[nRow]->ChangeValue(wxString::FromUTF8(m_panel.strTarget[nRow]));
}

// Takes every row and sensor, not just the control that changed, so a panel method can read any of
// them. Without a host the panel keeps its last values.
void CNxtDevicePanelControls::TakeData() {
    if (!m_pHost)
        return;
    for (int nRow = 0; nRow < kPanelControlRows; ++nRow) {
        const int nSpeed = m_apSpeed[nRow]->GetSelection();
        // While a typed power is pending the selection is given as -1, even if the list still has
        // an entry selected.
        m_panel.nSpeedSelection[nRow] = m_abSpeedTyped[nRow] ? -1 : nSpeed;
        m_panel.strSpeedText[nRow] = m_apSpeed[nRow]->GetValue().utf8_string();
        m_panel.nModeSelection[nRow] = DeviceChoiceValue(m_apMode[nRow]);
        m_panel.bRegulate[nRow] = m_apRegulate[nRow]->GetValue() ? 1 : 0;
        m_panel.strTarget[nRow] = m_apTarget[nRow]->GetValue().utf8_string();
        m_panel.strPidP[nRow] = m_apPid[0][nRow]->GetValue().utf8_string();
        m_panel.strPidI[nRow] = m_apPid[1][nRow]->GetValue().utf8_string();
        m_panel.strPidD[nRow] = m_apPid[2][nRow]->GetValue().utf8_string();
    }
    // Reading the second button is enough, as the two form one group: 1 for Encoder, 0 for Speed.
    m_panel.nFactorType = m_apFactor[1]->GetValue() ? 1 : 0;
    for (int s = 0; s < kPanelSensors; ++s) {
        m_panel.nSensorTypeSelection[s] = DeviceChoiceValue(m_apSensorType[s]);
        m_panel.nSensorModeSelection[s] = DeviceChoiceValue(m_apSensorMode[s]);
    }
}

void CNxtDevicePanelControls::Mirror() {
    if (!m_pHost)
        return;
    // Passes the address of the first cell; the rows of the two-dimensional array lie end to end,
    // so the stride equals the column count. This list's row count can change from call to call,
    // unlike the other two.
    SetCells(m_pMotorList, m_panel.nMotorListRows, kPanelMotorColumns, &m_panel.motorCells[0][0],
             kPanelMotorColumns);
    SetCells(m_pSensorList, kPanelSensors, kPanelSensorColumns, &m_panel.sensorCells[0][0],
             kPanelSensorColumns);
    SetCells(m_pVariableList, kPanelVariables, 2, &m_panel.variableCells[0][0], 2);
    if (m_pPollCount->GetLabel() != wxString(m_panel.strPollCount))
        m_pPollCount->SetLabel(m_panel.strPollCount);
    m_pLessMore->SetLabel(m_panel.bMoreControls ? "Less" : "More");
    bool bRowsChanged = false;
    for (int nRow = 0; nRow < kPanelControlRows; ++nRow) {
        wxString strLabel = wxString::FromUTF8(m_panel.motorCells[nRow][0]);
        if (m_apLabel[nRow]->GetLabel() != strLabel)
            m_apLabel[nRow]->SetLabel(strLabel);
        // A selected step is shown by its position. Otherwise, with no selection or a typed power
        // pending, the panel's text is written, but not while the user is in the field.
        if (m_panel.nSpeedSelection[nRow] >= 0 && !m_abSpeedTyped[nRow]) {
            if (m_apSpeed[nRow]->GetSelection() != m_panel.nSpeedSelection[nRow])
                m_apSpeed[nRow]->SetSelection(m_panel.nSpeedSelection[nRow]);
        } else if (!HasFocus(m_apSpeed[nRow]) &&
                   m_apSpeed[nRow]->GetValue().utf8_string() != m_panel.strSpeedText[nRow]) {
            // ChangeValue sends no text event, so this write can't set the typed flag by itself.
            m_apSpeed[nRow]->ChangeValue(wxString::FromUTF8(m_panel.strSpeedText[nRow]));
        }
        SelectChoice(m_apMode[nRow], m_panel.nModeSelection[nRow]);
        m_apRegulate[nRow]->SetValue(m_panel.bRegulate[nRow] != 0);
        ChangeEdit(m_apTarget[nRow], m_panel.strTarget[nRow]);
        ChangeEdit(m_apPid[0][nRow], m_panel.strPidP[nRow]);
        ChangeEdit(m_apPid[1][nRow], m_panel.strPidI[nRow]);
        ChangeEdit(m_apPid[2][nRow], m_panel.strPidD[nRow]);
        const bool bShow = m_panel.bRowControlsShown[nRow];
        // The mode list stands for its whole row, because ApplyLayout shows or hides a row's
        // controls together.
        if (m_apMode[nRow]->IsShown() != bShow)
            bRowsChanged = true;
    }
    m_apFactor[m_panel.nFactorType ? 1 : 0]->SetValue(true);
    // A sensor list shows no choice once its change went out.
    for (int s = 0; s < kPanelSensors; ++s) {
        // Only the cleared state is mirrored; with any other value the list keeps showing what the
        // user chose.
        if (m_panel.nSensorTypeSelection[s] == -1)
            SelectChoice(m_apSensorType[s], wxNOT_FOUND);
        if (m_panel.nSensorModeSelection[s] == -1)
            SelectChoice(m_apSensorMode[s], wxNOT_FOUND);
    }
    // In the Less layout the rows are all hidden, so a difference there means nothing; the next
    // switch to More applies the rows' state.
    if (bRowsChanged && m_panel.bMoreControls)
        ApplyLayout();
}

void CNxtDevicePanelControls::ApplyLayout() {
    if (!m_pHost)
        return;
    const bool bMore = m_panel.bMoreControls != 0;
    for (wxButton* pReset : m_apReset)
        pReset->Show(bMore);
    // ShowItems(true) shows every control in the group, including those of empty rows, so the loop
    // that hides those rows must come after it.
    m_pSetValues->ShowItems(bMore);
    if (bMore)
        // An empty row shows none of its controls.
        for (int nRow = 0; nRow < kPanelControlRows; ++nRow) {
            const bool bShow = m_panel.bRowControlsShown[nRow];
            // These are the eight cells AddRow makes for a row. A control added there has to be
            // listed here too, or it would stay visible in an empty row.
            wxWindow* apControls[] = {m_apLabel[nRow],  m_apMode[nRow],     m_apSpeed[nRow],
                                      m_apTarget[nRow], m_apRegulate[nRow], m_apPid[0][nRow],
                                      m_apPid[1][nRow], m_apPid[2][nRow]};
            for (wxWindow* pControl : apControls)
                pControl->Show(bShow);
        }
    m_pLessMore->SetLabel(bMore ? "Less" : "More");
    // The window ends below the group (More) or below the button row (Less).
    if (m_pHost->GetSizer()) {
        // Drops any earlier minimum size first, which could otherwise keep Fit from shrinking the
        // window when More turns into Less.
        m_pHost->SetMinSize(wxDefaultSize);
        m_pHost->Fit();
        m_pHost->Layout();
    }
    m_pHost->Refresh();
}
