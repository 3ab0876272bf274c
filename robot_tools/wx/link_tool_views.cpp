/*
 * Puts the link test windows and the NXT file manager on screen by adding their controls to the
 * common robot window dialog. In a link test window a control's event calls the model's handler,
 * and ShowPanelValues then reads the model's fields back through the getters in m_values, so the
 * model stays the one source of what is shown. Visibility and enabling come through m_panel, and
 * the chart labels, counters and buttons through m_extra. The file manager sends its buttons to
 * the manager's methods and redraws with ShowList after each. Both windows call the base
 * CreateDialogWindow first, since it makes the view that the new controls need as parent.
 */
#include "robot_tools/wx/link_tool_views.h"

#include "core/message_box.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <type_traits>

void CExtraControls::Mirror(const CCommWindowDlg& model, int nId) {
    // An id that was not added here is ignored, so the caller need not know which controls belong
    // to this set.
    auto it = m_controls.find(nId);
    if (it != m_controls.end())
        MirrorControl(model, nId, it->second);
}

void CExtraControls::MirrorAll(const CCommWindowDlg& model) {
    for (const auto& [nId, pControl] : m_controls)
        MirrorControl(model, nId, pControl);
}

wxWindow* CExtraControls::Find(int nId) const {
    auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

// ---- the link test windows ------------------------------------------------------------------------

template <class TModel> void TWxLinkTestWindow<TModel>::PaintChart() {
    // Marks the panel for repainting without erasing it, which avoids flicker; the drawing itself
    // is done by the paint handler bound in CreateDialogWindow.
    if (m_pChart)
        m_pChart->Refresh(false);
}

template <class TModel> wxWindow* TWxLinkTestWindow<TModel>::FindOwnControl(int nId) const {
    // The settings panel is searched before the extra controls, so it wins if an id is in both; an
    // id in neither gives null.
    auto it = m_panel.find(nId);
    if (it != m_panel.end())
        return it->second;
    return m_extra.Find(nId);
}

template <class TModel> void TWxLinkTestWindow<TModel>::ShowPanelValues(bool bAll) {
    // nShown remembers what was last written, so a refresh leaves controls with unchanged values
    // alone. That test sees the model's value and not the control's content, so bAll is needed
    // when the control may differ from nShown: at creation, after a refused entry and after a
    // restore.
    for (PanelValue& value : m_values) {
        const int n = value.fnGet();
        if (bAll || n != value.nShown) {
            value.fnShow(n);
            value.nShown = n;
        }
    }
}

template <class TModel> void TWxLinkTestWindow<TModel>::MirrorPanelState(int nId) {
    // Copies visibility and enabling but no text, because the contents of panel controls come from
    // m_values and the fixed labels from the view itself.
    auto it = m_panel.find(nId);
    if (it == m_panel.end())
        return;
    it->second->Show(this->IsControlShown(nId));
    it->second->Enable(this->IsControlEnabled(nId));
}

template <class TModel> void TWxLinkTestWindow<TModel>::AddPanelControl(int nId, wxWindow* pControl) {
    m_panel[nId] = pControl;
}

template <class TModel>
void TWxLinkTestWindow<TModel>::AddRadios(wxWindow* pParent, wxSizer* pSizer,
                                          std::initializer_list<std::pair<int, const char*>> radios,
                                          std::function<int()> fnGet, std::function<void(int)> fnClick,
                                          int nOrient) {
    // The position in the list is the value passed to the model: with None, Even and Odd, a click
    // on Odd calls fnClick(2), and a getter that returns 2 selects Odd. The order of the list
    // therefore has to match the model's numbering.
    auto* pRow = new wxBoxSizer(nOrient);
    std::vector<wxRadioButton*> buttons;
    int nIndex = 0;
    for (const auto& [nId, pszLabel] : radios) {
        // The group style on the first button starts a new group and the later ones join it.
        // Without it, the buttons of two rows under the same parent could clear each other.
        auto* pRadio = new wxRadioButton(pParent, nId, pszLabel, wxDefaultPosition, wxDefaultSize,
                                         nIndex == 0 ? wxRB_GROUP : 0);
        if (fnClick)
            pRadio->Bind(wxEVT_RADIOBUTTON, [this, fnClick, nIndex](wxCommandEvent&) {
                fnClick(nIndex);
                // One click may change other settings in the model too, so the whole panel is
                // compared and not just this row.
                ShowPanelValues(false);
            });
        pRow->Add(pRadio, 0, nOrient == wxVERTICAL ? wxBOTTOM : wxRIGHT, 2);
        AddPanelControl(nId, pRadio);
        buttons.push_back(pRadio);
        ++nIndex;
    }
    pSizer->Add(pRow, 0, wxALL, 2);
    // -1 (not loaded) shows no radio chosen.
    m_values.push_back({std::move(fnGet),
                        [buttons](int n) {
                            // The lambda keeps its own copy of the button pointers, as the local
                            // vector ends with this call. Selecting one button clears the others
                            // through the group, so no loop is needed for that.
                            for (size_t i = 0; i < buttons.size(); ++i)
                                if (int(i) == n)
                                    buttons[i]->SetValue(true);
                            if (n < 0 || n >= int(buttons.size()))
                                for (wxRadioButton* p : buttons)
                                    p->SetValue(false);
                        },
                        0});
}

template <class TModel>
void TWxLinkTestWindow<TModel>::AddEdit(wxWindow* pParent, wxSizer* pSizer, int nId, int nLabelId,
                                        const char* pszLabel, int nLow, int nHigh, std::function<int()> fnGet,
                                        std::function<void(int)> fnApply) {
    // An entry is applied on Enter or when the focus leaves, and both go through ApplyEdit. Once
    // the model has taken a value, the later loss of focus finds the text equal to it and does
    // nothing.
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    auto* pLabel = new wxStaticText(pParent, nLabelId, pszLabel);
    auto* pEdit = new wxTextCtrl(pParent, nId, wxEmptyString, wxDefaultPosition, wxSize(60, -1),
                                 wxTE_PROCESS_ENTER | wxTE_RIGHT);
    pEdit->Bind(wxEVT_TEXT_ENTER, [this, nId, nLow, nHigh, fnGet, fnApply](wxCommandEvent&) {
        ApplyEdit(nId, nLow, nHigh, fnGet, fnApply);
    });
    // The focus also leaves while the dialog goes away, when the window may be gone already.
    pEdit->Bind(wxEVT_KILL_FOCUS,
                [this, pAlive = m_pAlive, nId, nLow, nHigh, fnGet, fnApply](wxFocusEvent& event) {
                    // The handler holds its own reference to the flag, so the flag can still be
                    // read when the window object is gone; touching the window through this would
                    // not be possible then.
                    if (*pAlive)
                        ApplyEdit(nId, nLow, nHigh, fnGet, fnApply);
                    // The native control needs the focus event for its own work, such as the
                    // caret, so it is passed on.
                    event.Skip();
                });
    pRow->Add(pLabel, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pRow->Add(pEdit, 0);
    pSizer->Add(pRow, 0, wxEXPAND | wxALL, 2);
    // A label without an id of its own cannot be addressed by the model, so it is not registered
    // and stays as created.
    if (nLabelId != wxID_ANY)
        AddPanelControl(nLabelId, pLabel);
    AddPanelControl(nId, pEdit);
    m_values.push_back(
        {std::move(fnGet), [pEdit](int n) { pEdit->ChangeValue(wxString::Format("%d", n)); }, 0});
}

template <class TModel>
void TWxLinkTestWindow<TModel>::ApplyEdit(int nId, int nLow, int nHigh, const std::function<int()>& fnGet,
                                          const std::function<void(int)>& fnApply) {
    // fnApply is reached with a whole decimal number between nLow and nHigh, both included. Other
    // input brings a message and the model's value back into the field.
    auto it = m_panel.find(nId);
    auto* pEdit = it == m_panel.end() ? nullptr : dynamic_cast<wxTextCtrl*>(it->second);
    if (!pEdit || m_bApplying)
        return;
    const std::string strText = pEdit->GetValue().utf8_string();
    if (strText == std::to_string(fnGet()))
        return; // left as shown: nothing to check or apply
    // The message box takes the focus from the edit, which fires the focus handler while this call
    // is still running. The flag makes that nested call return; otherwise the same bad text would
    // raise a second box.
    m_bApplying = true;
    char* pEnd = nullptr;
    const long nValue = std::strtol(strText.c_str(), &pEnd, 10);
    // strtol stops at the first character it cannot use, so the end must be the end of the text:
    // "12a" stops at the a and is refused. The empty text needs its own test, since its end is
    // reached at once. The range is checked on the long, before the value is narrowed to int.
    const bool bNumber = !strText.empty() && pEnd && *pEnd == '\0';
    if (bNumber && nValue >= nLow && nValue <= nHigh) {
        fnApply(int(nValue));
    } else {
        VeltraMessageBox("Please enter a number from " + std::to_string(nLow) + " to " +
                             std::to_string(nHigh) + ".",
                         MB_OK | MB_ICONEXCLAMATION);
        // The model did not change, so a plain refresh would see nothing to do. With 5 in the
        // model and 99 typed into a field for 2 to 30, the getter and nShown both say 5, and true
        // is what puts the 5 back.
        ShowPanelValues(true);
    }
    ShowPanelValues(false);
    m_bApplying = false;
}

template <class TModel> wxSizer* TWxLinkTestWindow<TModel>::AddPingEdits(wxWindow* pView) {
    // Shared by both kinds of link test window: the RCX one places these edits in its robot box,
    // the other one has them as its whole settings panel. The message size appears just for the
    // messaging test template.
    auto* pEdits = new wxBoxSizer(wxVERTICAL);
    AddEdit(
        pView, pEdits, IDC_INTER_CHAR_TIMEOUT, IDC_INTER_CHAR_LABEL, "Inter Char Timeout", 2, 30,
        [this] { return this->nInterCharTimeout; }, [this](int n) { this->OnInterCharTimeoutEdited(n); });
    if (this->GetDialogTemplateId() == IDD_MESSAGING_TEST)
        AddEdit(
            pView, pEdits, IDC_MESSAGE_LENGTH, wxID_ANY, "Message Size", 1, 60,
            [this] { return this->nMessageLength; }, [this](int n) { this->OnMessageLengthEdited(n); });
    return pEdits;
}

// The RCX link's settings: the link (baud, complementing, parity), the USB tower (carrier,
// time-outs, range) and the robot (range, preamble, blip volume).
template <class TModel> void TWxLinkTestWindow<TModel>::AddLinkPanel(wxWindow* pView, wxSizer* pSizer) {
    // The condition is settled at compile time and the branch dropped for other models, so the
    // code inside may use RCX members that those models need not have. A plain if would have to
    // compile for both.
    if constexpr (std::is_base_of_v<CRcxIrTestDlg, TModel>) {
        auto* pRow = new wxBoxSizer(wxHORIZONTAL);

        auto* pLink = new wxBoxSizer(wxVERTICAL);
        auto* pBaud = new wxStaticBoxSizer(wxVERTICAL, pView, "Baud Rate");
        // 115.2K has no command of its own: choosing it starts no baud change.
        AddRadios(
            pView, pBaud,
            {{IDC_BAUD_2400, "2400"},
             {IDC_BAUD_4800, "4800"},
             {IDC_BAUD_9600, "9600"},
             {IDC_BAUD_115K, "115.2K"}},
            [this] { return this->nBaudChoice; },
            [this](int n) {
                if (n <= 2)
                    this->OnBaudClicked(n);
            },
            wxHORIZONTAL);
        pLink->Add(pBaud, 0, wxEXPAND | wxBOTTOM, 4);
        auto* pComplement = new wxCheckBox(pView, IDC_COMPLEMENT_OFF, "Disable complement bytes in messages");
        pComplement->Bind(wxEVT_CHECKBOX, [this, pComplement](wxCommandEvent&) {
            this->OnComplementClicked(pComplement->GetValue());
            ShowPanelValues(false);
        });
        AddPanelControl(IDC_COMPLEMENT_OFF, pComplement);
        // Checkbox states are kept as int like the other values, so that one list and one
        // comparison serve the whole panel; a value other than 0 shows a tick.
        m_values.push_back({[this] { return this->nComplementOff; },
                            [pComplement](int n) { pComplement->SetValue(n != 0); }, 0});
        pLink->Add(pComplement, 0, wxBOTTOM, 4);
        // The box is made separately from its sizer to get an id and be registered, which lets the
        // model hide or disable the frame along with its radio buttons. The baud box has no such
        // id and stays visible.
        auto* pParityBox = new wxStaticBox(pView, IDC_PARITY_BOX, "Parity");
        auto* pParity = new wxStaticBoxSizer(pParityBox, wxHORIZONTAL);
        AddPanelControl(IDC_PARITY_BOX, pParityBox);
        AddRadios(
            pView, pParity, {{IDC_PARITY_NONE, "None"}, {IDC_PARITY_EVEN, "Even"}, {IDC_PARITY_ODD, "Odd"}},
            [this] { return this->nParity; }, [this](int n) { this->OnParityClicked(n); }, wxHORIZONTAL);
        pLink->Add(pParity, 0, wxEXPAND);
        pRow->Add(pLink, 0, wxRIGHT, 8);

        auto* pTowerBox = new wxStaticBox(pView, IDC_TOWER_BOX, "USB Tower Parameters");
        auto* pTower = new wxStaticBoxSizer(pTowerBox, wxVERTICAL);
        AddPanelControl(IDC_TOWER_BOX, pTowerBox);
        auto* pCarrier = new wxBoxSizer(wxHORIZONTAL);
        AddRadios(
            pView, pCarrier,
            {{IDC_CARRIER_38, "38 KHz"}, {IDC_CARRIER_76, "76 Khz"}, {IDC_CARRIER_CUSTOM, "Custom"}},
            [this] { return this->nCarrierChoice; }, [this](int n) { this->OnCarrierChoice(n); },
            wxHORIZONTAL);
        AddEdit(
            pView, pCarrier, IDC_CARRIER_KHZ, IDC_CARRIER_KHZ_LABEL, "KHz", 0, 99,
            [this] { return this->nCarrierKHz; }, [this](int n) { this->OnCarrierEdited(n); });
        pTower->Add(pCarrier, 0, wxEXPAND);
        // The row number is also the index into anTimeouts and the first argument of
        // OnTimeoutEdited, so the rows must keep the model's order: row 1, between characters,
        // reads and writes anTimeouts[1].
        const struct {
            int nId, nLabelId;
            const char* pszLabel;
        } timeouts[3] = {{IDC_FIRST_CHAR_TIMEOUT, IDC_FIRST_CHAR_LABEL, "First Char Timeout"},
                         {IDC_BETWEEN_CHARS_TIMEOUT, IDC_BETWEEN_CHARS_LABEL, "Between Chars Timeout"},
                         {IDC_WRITE_TIMEOUT, IDC_WRITE_TIMEOUT_LABEL, "Write Timeout"}};
        for (int i = 0; i < 3; ++i)
            AddEdit(
                pView, pTower, timeouts[i].nId, timeouts[i].nLabelId, timeouts[i].pszLabel, 0, 1000,
                [this, i] { return this->anTimeouts[i]; }, [this, i](int n) { this->OnTimeoutEdited(i, n); });
        auto* pRangeBox = new wxStaticBox(pView, IDC_TOWER_RANGE_BOX, "Tower Range");
        auto* pRange = new wxStaticBoxSizer(pRangeBox, wxHORIZONTAL);
        AddPanelControl(IDC_TOWER_RANGE_BOX, pRangeBox);
        AddRadios(
            pView, pRange,
            {{IDC_TOWER_RANGE_SHORT, "Short"},
             {IDC_TOWER_RANGE_MEDIUM, "Medium"},
             {IDC_TOWER_RANGE_LONG, "Long"}},
            [this] { return this->nTowerRange; }, [this](int n) { this->OnTowerRange(n); }, wxHORIZONTAL);
        pTower->Add(pRange, 0, wxEXPAND | wxTOP, 4);
        pRow->Add(pTower, 0, wxRIGHT, 8);

        auto* pRobot = new wxStaticBoxSizer(wxVERTICAL, pView, "RCX");
        auto* pRcxRangeBox = new wxStaticBox(pView, IDC_RCX_RANGE_BOX, "RCX Range");
        auto* pRcxRange = new wxStaticBoxSizer(pRcxRangeBox, wxHORIZONTAL);
        AddPanelControl(IDC_RCX_RANGE_BOX, pRcxRangeBox);
        AddRadios(
            pView, pRcxRange, {{IDC_RCX_RANGE_SHORT, "Short"}, {IDC_RCX_RANGE_LONG, "Long"}},
            [this] { return this->nRcxRange; }, [this](int n) { this->OnRcxRange(n); }, wxHORIZONTAL);
        pRobot->Add(pRcxRange, 0, wxEXPAND | wxBOTTOM, 4);
        auto* pInsert = new wxCheckBox(pView, IDC_INSERT_PREAMBLE, "Insert preamble for robustness");
        pInsert->Bind(wxEVT_CHECKBOX, [this, pInsert](wxCommandEvent&) {
            this->OnInsertPreambleClicked(pInsert->GetValue());
            ShowPanelValues(false);
        });
        AddPanelControl(IDC_INSERT_PREAMBLE, pInsert);
        m_values.push_back({[this] { return this->bInsertPreamble ? 1 : 0; },
                            [pInsert](int n) { pInsert->SetValue(n != 0); }, 0});
        pRobot->Add(pInsert, 0, wxBOTTOM, 4);
        AddEdit(
            pView, pRobot, IDC_PREAMBLE_SIZE, wxID_ANY, "Preamble Size", 0, 10,
            [this] { return this->nPreambleLength; }, [this](int n) { this->OnPreambleEdited(n); });
        pRobot->Add(AddPingEdits(pView), 0, wxEXPAND);
        auto* pVolumeRow = new wxBoxSizer(wxHORIZONTAL);
        pVolumeRow->Add(new wxStaticText(pView, wxID_ANY, "Blip Volume"), 0,
                        wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        auto* pVolume = new wxSlider(pView, IDC_BLIP_VOLUME, this->nBlipVolume, 0, 15, wxDefaultPosition,
                                     wxSize(120, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS);
        pVolume->SetTickFreq(2);
        // Only a moved slider writes the robot value (the model ignores an unchanged position).
        pVolume->Bind(wxEVT_SLIDER,
                      [this, pVolume](wxCommandEvent&) { this->OnBlipVolume(pVolume->GetValue()); });
        AddPanelControl(IDC_BLIP_VOLUME, pVolume);
        // Setting the slider from code sends no slider event, so a refresh of the panel does not
        // come back as a volume change.
        m_values.push_back(
            {[this] { return this->nBlipVolume; }, [pVolume](int n) { pVolume->SetValue(n); }, 0});
        pVolumeRow->Add(pVolume, 1);
        pRobot->Add(pVolumeRow, 0, wxEXPAND | wxTOP, 4);
        pRow->Add(pRobot, 0);
        pSizer->Add(pRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    } else {
        pSizer->Add(AddPingEdits(pView), 0, wxLEFT | wxRIGHT, 8);
    }
}

template <class TModel> bool TWxLinkTestWindow<TModel>::CreateDialogWindow() {
    // The base call has already placed and shown the dialog with the common controls when it
    // returns. The rest of this method grows a visible window, which is why size hints, fitting
    // and KeepOnScreen are repeated at the end.
    if (!TWxCommWindow<TModel>::CreateDialogWindow())
        return false;
    // Has to come before AddLinkPanel: AddEdit copies this pointer into the focus handlers, which
    // read through it without testing for null.
    m_pAlive = std::make_shared<bool>(true);
    CWxCommViewWindow* pView = this->GetView();
    auto* pTop = new wxBoxSizer(wxVERTICAL);

    wxString aTypes[] = {"Silent", "Blip 1", "Get Errors", "Counter", "Variable Length"};
    // The radio box reads the first nTypes labels, so the RCX test window leaves out Variable
    // Length, the last one. New types must keep the existing order, because the index is what
    // OnPingType receives.
    const int nTypes = this->GetDialogTemplateId() == IDD_RCX_IR_TEST ? 4 : 5;
    auto* pTypes = new wxRadioBox(pView, IDC_PING_TYPE, "Ping Type", wxDefaultPosition, wxDefaultSize, nTypes,
                                  aTypes, 1);
    // A selection outside the box is not valid in wx, so the stored type is clamped: type 4 in a
    // window with four types selects index 3, and -1 selects 0.
    pTypes->SetSelection(std::clamp(this->nPingType, 0, nTypes - 1));
    pTypes->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent& event) {
        this->OnPingType(event.GetSelection());
        ShowPanelValues(false);
    });
    // The window switches the type itself where it cannot be sent.
    m_values.push_back({[this] { return this->nPingType; },
                        [pTypes, nTypes](int n) {
                            if (n >= 0 && n < nTypes)
                                pTypes->SetSelection(n);
                        },
                        0});

    // The chart with its axis labels, largest at the top.
    auto* pChartRow = new wxBoxSizer(wxHORIZONTAL);
    // The stretching spacers between the five labels spread them over the chart's height, the
    // first at the top edge and the last at the bottom. Their texts come from the model through
    // m_extra, so the "0" is a starting value.
    auto* pAxis = new wxBoxSizer(wxVERTICAL);
    const int anAxis[5] = {IDC_AXIS_100, IDC_AXIS_75, IDC_AXIS_50, IDC_AXIS_25, IDC_AXIS_0};
    for (int i = 0; i < 5; ++i) {
        auto* pLabel =
            new wxStaticText(pView, anAxis[i], "0", wxDefaultPosition, wxSize(40, -1), wxALIGN_RIGHT);
        pAxis->Add(pLabel, 0, wxALIGN_RIGHT);
        if (i < 4)
            pAxis->AddStretchSpacer();
        m_extra.Add(anAxis[i], pLabel);
    }
    m_pChart = new wxPanel(pView, IDC_CHART, wxDefaultPosition, wxSize(400, 106), wxBORDER_SUNKEN);
    // wxAutoBufferedPaintDC requires this style. It also means that nothing clears the panel
    // beforehand, so the paint handler has to cover the background itself, as it does with white
    // while there is no bitmap.
    m_pChart->SetBackgroundStyle(wxBG_STYLE_PAINT);
    this->chart.SetClientSize(m_pChart->GetClientSize().x, m_pChart->GetClientSize().y);
    // The chart asks for its redraw through this function. It does not draw at once but requests a
    // repaint, and the handler below then copies the bitmap as it is at that time.
    this->chart.fnCopyToScreen = [this] { PaintChart(); };
    m_pChart->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(m_pChart);
        const CChartButton& chart = this->chart;
        if (!chart.HasBitmap()) {
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            return;
        }
        const int w = chart.BitmapWidth(), h = chart.BitmapHeight();
        wxImage image(w, h);
        unsigned char* p = image.GetData();
        // Each pixel holds red in its lowest byte, then green, then blue, while wxImage wants
        // three separate bytes in that order: 0x00804020 gives red 0x20, green 0x40 and blue 0x80.
        // The image buffer has room for w times h pixels, so Bitmap() must hold no more than that.
        for (uint32_t c : chart.Bitmap()) {
            *p++ = uint8_t(c);
            *p++ = uint8_t(c >> 8);
            *p++ = uint8_t(c >> 16);
        }
        dc.DrawBitmap(wxBitmap(image), 0, 0);
    });
    pChartRow->Add(pAxis, 0, wxEXPAND | wxRIGHT, 4);
    pChartRow->Add(m_pChart, 1, wxEXPAND);

    // The counters: the robot's error names and values, the link's.
    auto* pCounters = new wxBoxSizer(wxHORIZONTAL);
    auto* pNames =
        new wxStaticText(pView, IDC_ROBOT_ERROR_NAMES, this->GetControlText(IDC_ROBOT_ERROR_NAMES));
    auto* pErrors = new wxStaticText(pView, IDC_ROBOT_ERRORS, "0\n0\n0\n0\n0\n0\n0\n0", wxDefaultPosition,
                                     wxSize(50, -1), wxALIGN_RIGHT);
    auto* pLinkErrors =
        new wxStaticText(pView, IDC_LINK_ERRORS, "", wxDefaultPosition, wxSize(50, -1), wxALIGN_RIGHT);
    pCounters->Add(pTypes, 0, wxRIGHT, 10);
    pCounters->Add(pNames, 0, wxRIGHT, 4);
    pCounters->Add(pErrors, 0, wxRIGHT, 10);
    pCounters->Add(pLinkErrors, 0);
    m_extra.Add(IDC_ROBOT_ERROR_NAMES, pNames);
    m_extra.Add(IDC_ROBOT_ERRORS, pErrors);
    m_extra.Add(IDC_LINK_ERRORS, pLinkErrors);

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pPause = new wxButton(pView, IDC_PAUSE, "Pause");
    auto* pClear = new wxButton(pView, IDC_CLEAR_COUNTERS, "Clear Counters");
    auto* pSave = new wxButton(pView, IDC_SAVE_PARMS, "Save Parms");
    auto* pRestore = new wxButton(pView, IDC_RESTORE_PARMS, "Restore Parms");
    // The window's help page; the view hands the button to the model's command.
    auto* pHelp = new wxButton(pView, IDC_HELP_BUTTON, "Help");
    // These handlers do not skip the event, so it ends at the button and the view's OnButton does
    // not send the same id to the model as a command. Help has no handler here and takes that
    // route.
    pPause->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { this->OnPause(); });
    pClear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        this->OnClearBuffer();
        PaintChart();
    });
    pSave->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { this->SaveToStore(); });
    pRestore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        this->OnRestoreParms();
        // Writes every value, so that text typed into an edit but not taken by the model is
        // replaced too.
        ShowPanelValues(true);
    });
    for (wxButton* p : {pPause, pClear, pSave, pRestore}) {
        pButtons->Add(p, 0, wxRIGHT, 6);
        m_extra.Add(p->GetId(), p);
    }
    pButtons->Add(pHelp, 0, wxRIGHT, 6); // always shown: the model keeps no state for it

    pTop->Add(pChartRow, 0, wxEXPAND | wxALL, 8);
    pTop->Add(pCounters, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    AddLinkPanel(pView, pTop);
    pTop->Add(pButtons, 0, wxEXPAND | wxALL, 8);
    // Index 0 puts the panel above the controls of the common dialog. Its proportion of 0 leaves
    // extra height to the status lines.
    pView->GetSizer()->Insert(0, pTop, 0, wxEXPAND);
    // Cancel with changed settings brings back the stored ones first.
    if (wxWindow* pCancel = pView->FindWindow(wxID_CANCEL))
        pCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { this->OnCancelPanel(); });
    // The base class synchronised its controls before these existed, so they get their first state
    // here. The values are written in full, because nShown starts at 0 and a model value of 0
    // would otherwise leave its edit empty.
    m_extra.MirrorAll(*this);
    for (const auto& control : m_panel)
        MirrorPanelState(control.first);
    ShowPanelValues(true);
    pView->GetSizer()->SetSizeHints(pView);
    pView->Fit();
    pView->Layout();
    pView->KeepOnScreen(); // grown after it was placed
    // The chart's bitmap has the panel's size; a new size starts a new bitmap.
    this->chart.SetClientSize(m_pChart->GetClientSize().x, m_pChart->GetClientSize().y);
    // Bound after the first layout, so the size changes while the window was being built do not
    // reach it. The comparison keeps the drawn chart when a size event brings no new size.
    m_pChart->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        const wxSize size = m_pChart->GetClientSize();
        if (size.x != this->chart.BitmapWidth() || size.y != this->chart.BitmapHeight())
            this->chart.SetClientSize(size.x, size.y);
        event.Skip();
    });
    return true;
}

// The member templates are defined in this source file, so other files can link against them just
// for the models named here. A further link test model needs its own line.
template class TWxLinkTestWindow<CRcxIrTestDlg>;
template class TWxLinkTestWindow<CRobotPingTestDlg>;

// ---- the NXT file manager ---------------------------------------------------------------------------

bool CWxNxtFileManagerWindow::CreateDialogWindow() {
    if (!TWxCommWindow<CNxtFileManagerDlg>::CreateDialogWindow())
        return false;
    CWxCommViewWindow* pView = GetView();
    pView->SetTitle("Robot File Management Utility");
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    // Sorting moves the entries, so an entry's position says nothing about its filter row. The row
    // number travels as client data instead: if the text of row 0 sorts into third place, position
    // 2 carries the value 0, and the loop below finds and selects it.
    m_pCombo = new wxComboBox(pView, IDC_FILE_TYPE_FILTER, wxEmptyString, wxDefaultPosition, wxSize(250, -1),
                              0, nullptr, wxCB_READONLY | wxCB_SORT);
    for (int i = 0; i < kNxtFileFilterCount; ++i)
        m_pCombo->Append(NxtFileFilters[i].pszText, reinterpret_cast<void*>(intptr_t(i)));
    for (unsigned i = 0; i < m_pCombo->GetCount(); ++i)
        if (reinterpret_cast<intptr_t>(m_pCombo->GetClientData(i)) == 0)
            m_pCombo->SetSelection(int(i));
    m_pCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        const int n = m_pCombo->GetSelection();
        // Without a selection the filter falls back to row 0, the one selected at the start.
        manager.nFilterRow =
            n < 0 ? 0 : int(reinterpret_cast<intptr_t>(m_pCombo->GetClientData(unsigned(n))));
        manager.RefreshFileList();
        ShowList();
    });
    m_pList = new wxListCtrl(pView, IDC_FILE_LIST, wxDefaultPosition,
                             wxSize(250, TextLinesHeight(*pView, 14)), wxLC_REPORT | wxBORDER_SUNKEN);
    for (int i = 0; i < CRobotFileListCtrl::kColumns; ++i)
        m_pList->AppendColumn(CRobotFileListCtrl::kHeadings[i], wxLIST_FORMAT_LEFT,
                              CRobotFileListCtrl::kWidths[i]);
    // Selecting and deselecting both lead to a fresh reading of the whole selection, so the model
    // needs no record of single changes in a multiple selection.
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { ReadSelection(); });
    m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { ReadSelection(); });
    m_pList->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) {
        manager.list.SortByColumn(event.GetColumn());
        ShowList();
    });
    m_pList->Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& event) {
        // The Delete key does the same as the Delete button. Other keys are passed on, or the list
        // would lose its keyboard navigation.
        if (event.GetKeyCode() == WXK_DELETE) {
            manager.OnDelete();
            ShowList();
        } else {
            event.Skip();
        }
    });
    pLeft->Add(m_pCombo, 0, wxEXPAND | wxBOTTOM, 6);
    pLeft->Add(m_pList, 1, wxEXPAND);

    struct ButtonRow {
        int nId;
        const char* pszLabel;
        void (CNxtFileManager::*pfn)();
    } const rows[] = {
        {IDC_FILE_REFRESH, "Refresh Files", &CNxtFileManager::RefreshFileList},
        {IDC_FILE_RUN, "Run", &CNxtFileManager::OnRun},
        {IDC_FILE_STOP, "Stop", &CNxtFileManager::OnStop},
        {IDC_FILE_INFO, "Info", &CNxtFileManager::OnInfo},
        {IDC_FILE_UPLOAD, "Upload", &CNxtFileManager::OnUpload},
        {IDC_FILE_DOWNLOAD, "Download", &CNxtFileManager::OnDownload},
        {IDC_FILE_DELETE, "Delete", &CNxtFileManager::OnDelete},
        {IDC_FILE_ERASE_ALL, "Erase\nAll Files", &CNxtFileManager::OnEraseAll},
        {IDC_FILE_DEFRAGMENT, "Deframent File System", &CNxtFileManager::OnDefragment},
        {IDC_FILE_COMPRESS, "Compress", &CNxtFileManager::OnCompress},
        {IDC_FILE_CREATE_IMAGE, "Create Image", &CNxtFileManager::OnCreateImage},
    };
    auto* pRight = new wxBoxSizer(wxVERTICAL);
    for (const auto& row : rows) {
        auto* pButton = new wxButton(pView, row.nId, row.pszLabel);
        // Copied out of the table because the handler outlives it: rows is a local array that ends
        // with this method.
        auto pfn = row.pfn;
        pButton->Bind(wxEVT_BUTTON, [this, pfn](wxCommandEvent&) {
            (manager.*pfn)();
            ShowList();
        });
        pRight->Add(pButton, 0, wxEXPAND | wxBOTTOM, 4);
        // ShowList looks the buttons up here to bring their labels and enabling up to date.
        m_buttons[row.nId] = pButton;
    }
    // Two dump buttons of the brick's file table stay hidden and do nothing.
    for (const auto& [nId, pszLabel] : {std::pair<int, const char*>{IDC_FILE_DUMP_INFO, "Debug Dump Info"},
                                        {IDC_FILE_DUMP_VTOC, "Debug Dump VTOC"}}) {
        auto* pButton = new wxButton(pView, nId, pszLabel);
        pButton->Hide();
        pRight->Add(pButton, 0, wxEXPAND | wxBOTTOM, 4);
        m_buttons[nId] = pButton;
    }
    pTop->Add(pLeft, 1, wxEXPAND | wxALL, 8);
    pTop->Add(pRight, 0, wxALL, 8);
    // With proportion 1 the panel shares extra height with the status lines, so the file list
    // grows with the window.
    pView->GetSizer()->Insert(0, pTop, 1, wxEXPAND);
    // Lets the model have the list shown again without knowing the control. The function holds
    // this, so it must not be called after the window is gone.
    fnListChanged = [this] { ShowList(); };
    ShowList();
    pView->GetSizer()->SetSizeHints(pView);
    pView->Fit();
    pView->Layout();
    pView->KeepOnScreen(); // grown after it was placed
    return true;
}

void CWxNxtFileManagerWindow::ReadSelection() {
    if (!m_pList)
        return;
    std::vector<int> rows;
    for (long n = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); n >= 0;
         n = m_pList->GetNextItem(n, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (n < manager.list.RowCount())
            rows.push_back(int(n));
    manager.list.SelectOnly(rows);
    // The button states depend on the selection, so they are worked out after SelectOnly and
    // before ShowList puts them on the buttons.
    manager.UpdateButtons();
    ShowList();
}

void CWxNxtFileManagerWindow::ShowList() {
    if (!m_pList)
        return;
    // An empty list is shown as one placeholder line, so the item count to expect is 1 for no rows
    // and otherwise the number of rows.
    const auto& rows = manager.list.Rows();
    // Rebuilt only when the rows changed, so a click keeps its selection.
    bool bSame = m_pList->GetItemCount() == long(rows.empty() ? 1 : rows.size());
    for (size_t i = 0; bSame && i < rows.size(); ++i)
        bSame = m_pList->GetItemText(long(i)) == wxString::FromUTF8(rows[i].astrText[0]);
    // One file and the placeholder both make one item, so the count alone cannot tell them apart
    // when the last file has gone; the text decides.
    if (rows.empty())
        bSame = bSame && m_pList->GetItemText(0) == wxString::FromUTF8(manager.list.Placeholder());
    if (!bSame) {
        m_pList->DeleteAllItems();
        if (rows.empty()) {
            m_pList->InsertItem(0, wxString::FromUTF8(manager.list.Placeholder()));
        } else {
            for (size_t i = 0; i < rows.size(); ++i) {
                long n = m_pList->InsertItem(long(i), wxString::FromUTF8(rows[i].astrText[0]));
                m_pList->SetItem(n, 1, wxString::FromUTF8(rows[i].astrText[1]));
                m_pList->SetItem(n, 2, wxString::FromUTF8(rows[i].astrText[2]));
                m_pList->SetItemData(n, rows[i].nItemData);
                // Deleting the items also dropped the selection in the control, so it is put back
                // from the model's rows.
                if (rows[i].bSelected)
                    m_pList->SetItemState(n, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            }
        }
    }
    // Disabled while empty, so that the placeholder cannot be picked like a file.
    m_pList->Enable(!rows.empty());
    // These six buttons take label and enabling from the manager. The others, such as Refresh
    // Files and Download, are not in the table and keep the state they were created with.
    const std::pair<int, int> buttons[] = {
        {IDC_FILE_RUN, CNxtFileManager::kRun},       {IDC_FILE_STOP, CNxtFileManager::kStop},
        {IDC_FILE_INFO, CNxtFileManager::kInfo},     {IDC_FILE_COMPRESS, CNxtFileManager::kCompress},
        {IDC_FILE_DELETE, CNxtFileManager::kDelete}, {IDC_FILE_UPLOAD, CNxtFileManager::kUpload}};
    for (const auto& [nId, nButton] : buttons) {
        auto it = m_buttons.find(nId);
        if (it == m_buttons.end())
            continue;
        const CFileManagerButton& b = manager.buttons[nButton];
        // Setting the label just on a difference avoids needless redrawing, as this runs after
        // each click and selection change.
        if (it->second->GetLabel() != b.strLabel)
            it->second->SetLabel(b.strLabel);
        it->second->Enable(b.bEnabled);
    }
}

void InstallLinkToolViews() {
    // Registers the functions that make the windows, so it has to run before the first of them is
    // opened. Without a wx application no dialog can exist, and both factories return null, which
    // the caller must expect.
    SetLinkTestWindowFactory([](bool bRcx) -> CMessagingTestDlg* {
        if (!wxTheApp)
            return nullptr;
        if (bRcx)
            return new CWxRcxIrTestWindow();
        return new CWxRobotPingTestWindow();
    });
    SetNxtFileManagerFactory(
        []() -> CNxtFileManagerDlg* { return wxTheApp ? new CWxNxtFileManagerWindow() : nullptr; });
}
