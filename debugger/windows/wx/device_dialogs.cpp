/*
 * Builds the wxWidgets windows for the controller's debug stream, the RCX and NXT device controls
 * and the servo control, and ties their controls to the state held in the dialog classes.
 * MakeDeviceDebugWindow constructs the object and then calls CreateWindowOfKind, which makes the
 * controls. In the NXT and servo windows work on the robot is a request: StartRequest sets it up
 * and ContinueRequest advances it, driven by Refresh, by a button's loop until it ends, or by a
 * timer for a servo replay. ControlsChanged brings state back to the screen, and flags and null
 * checks keep these updates from acting on unbuilt controls or answering their own events.
 */
#include "debugger/windows/wx/device_dialogs.h"

#include "core/device_types.h"
#include "core/message_box.h"
#include "core/robot_config.h"
#include "core/settings.h"
#include "debugger/device_access.h"
#include "debugger/windows/wx/nxt_remote_screen_view.h"
#include "platform/modal.h"

#include <functional>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

// An unknown kind gives null, so the caller must test the result. Otherwise the caller owns the
// window, and it is returned even when CreateWindowOfKind stopped early.
std::unique_ptr<IDebugWindow> MakeDeviceDebugWindow(int nKind) {
    std::unique_ptr<CDebugDialog> pWindow;
    switch (nKind) {
    case 3:
        pWindow = std::make_unique<CNxtDeviceControlDlg>();
        break;
    case 5:
        pWindow = std::make_unique<CServoControlDlg>();
        break;
    case 11:
        pWindow = std::make_unique<CRcxControlPanelDlg>();
        break;
    case 12:
        pWindow = std::make_unique<CDebugStreamDlg>();
        break;
    case 13:
        pWindow = std::make_unique<CNxtRemoteScreenDlg>();
        break;
    default:
        return nullptr;
    }
    pWindow->CreateWindowOfKind(nKind);
    return pWindow;
}

// ---- the controller debug stream ----

void CDebugStreamDlg::CreateWindowOfKind(int nKind) {
    // If the dialog cannot be made no view is created; TextAppended and OnCopy return early while
    // the view is null.
    if (!CreateDialogWindow(nKind, IDD_DEBUG_STREAM, 0))
        return;
    m_pView = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(100, 100),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(m_pView, 1, wxEXPAND);
    SetSizer(pSizer);
    SetClientSize(420, 240);
    m_document.DeleteContents();
    // Ctrl+C and Ctrl+Insert copy; the cut and paste keys do nothing in a read-only stream.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // This hook sees a key before the text control does. A key that is not skipped goes no
        // further, so copy is handled by OnCopy alone and all other keys, such as the arrows, are
        // passed on.
        bool bCopy = (event.ControlDown() && (event.GetKeyCode() == 'C' || event.GetKeyCode() == WXK_INSERT));
        bool bOther =
            (event.ControlDown() && (event.GetKeyCode() == 'X' || event.GetKeyCode() == 'V')) ||
            (event.ShiftDown() && (event.GetKeyCode() == WXK_DELETE || event.GetKeyCode() == WXK_INSERT));
        if (bCopy)
            OnCopy();
        else if (!bOther)
            event.Skip();
    });
}

void CDebugStreamDlg::TextAppended() {
    if (!m_pView)
        return;
    std::string strText;
    // The whole text is built again from the document, with a line break before each line but the
    // first, so three lines get two breaks and no empty line at the end.
    for (int i = 0; i < m_document.GetLineCount(); ++i)
        strText += (i ? "\n" : "") + m_document.GetLineString(i);
    // ChangeValue replaces the text without sending a text event. The view is then scrolled so
    // that the newest line shows.
    m_pView->ChangeValue(wxString::FromUTF8(strText));
    m_pView->ShowPosition(m_pView->GetLastPosition());
}

void CDebugStreamDlg::OnCopy() {
    if (!m_pView)
        return;
    long nFrom = 0, nTo = 0;
    m_pView->GetSelection(&nFrom, &nTo);
    // With nothing selected the two ends are equal and the whole stream is copied.
    wxString strText = nFrom == nTo ? m_pView->GetValue() : m_pView->GetStringSelection();
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(strText));
        wxTheClipboard->Close();
    }
}

// ---- the RCX device control ----

void CRcxControlPanelDlg::CreateWindowOfKind(int nKind) {
    if (!CreateDialogWindow(nKind, IDD_RCX_CONTROL, 0))
        return;
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    auto* pMotors = new wxBoxSizer(wxHORIZONTAL);
    static const char* const kOnOff[3] = {"On", "Off", "Float"};
    static const char* const kDirection[2] = {"Forward", "Reverse"};
    for (int m = 0; m < 3; ++m) {
        auto* pColumn = new wxStaticBoxSizer(wxVERTICAL, this, wxString::Format("Motor %c", 'A' + m));
        // Slider ids run on from motor A's, so motor C has IDC_RCX_SLIDER_A + 2.
        m_apSliders[m] = new wxSlider(pColumn->GetStaticBox(), IDC_RCX_SLIDER_A + m, 0, -100, 100,
                                      wxDefaultPosition, wxSize(-1, 140), wxSL_VERTICAL | wxSL_AUTOTICKS);
        m_apSliders[m]->SetTickFreq(20);
        pColumn->Add(m_apSliders[m], 0, wxALIGN_CENTER | wxALL, 4);
        // The first button of each set opens a new radio group. Without that flag on both sets,
        // choosing a direction would clear the motor's on, off or float choice.
        for (int r = 0; r < 3; ++r) {
            // Only motor C's radios carry texts; the columns line up with them.
            m_apOnOff[m][r] =
                new wxRadioButton(pColumn->GetStaticBox(), kRcxOnOffRadios[m][r], m == 2 ? kOnOff[r] : "",
                                  wxDefaultPosition, wxDefaultSize, r == 0 ? wxRB_GROUP : 0);
            pColumn->Add(m_apOnOff[m][r], 0, wxALL, 1);
        }
        for (int r = 0; r < 2; ++r) {
            m_apDirection[m][r] = new wxRadioButton(pColumn->GetStaticBox(), kRcxDirectionRadios[m][r],
                                                    m == 2 ? kDirection[r] : "", wxDefaultPosition,
                                                    wxDefaultSize, r == 0 ? wxRB_GROUP : 0);
            pColumn->Add(m_apDirection[m][r], 0, wxALL, 1);
        }
        pMotors->Add(pColumn, 0, wxALL, 4);
        const int nMotor = m;
        m_apSliders[m]->Bind(wxEVT_SCROLL_THUMBRELEASE, [this, nMotor](wxScrollEvent&) {
            // The stored values must be taken from the controls first, so that OnSliderReleased
            // finds the new slider position in them.
            ReadDialogValues();
            OnSliderReleased(nMotor);
        });
        m_apSliders[m]->Bind(wxEVT_SCROLL_THUMBTRACK, [this](wxScrollEvent& event) {
            // The active window can be null, so it is tested before its top-level parent is asked
            // for. The flag passed is true only while this dialog is shown and holds the active
            // window.
            OnSliderCustomDraw(IsShown() && wxGetActiveWindow() &&
                               wxGetTopLevelParent(wxGetActiveWindow()) == this);
            event.Skip();
        });
    }
    pTop->Add(pMotors);
    auto* pMessages = new wxStaticBoxSizer(wxHORIZONTAL, this, "Send Messages");
    for (int n = 1; n <= 6; ++n) {
        auto* pButton = new wxButton(pMessages->GetStaticBox(), IDC_RCX_MESSAGE_1 + n - 1,
                                     wxString::Format("Message %d", n));
        // The number is captured by value, so each button keeps its own 1 to 6 after the loop has
        // ended.
        pButton->Bind(wxEVT_BUTTON, [this, n](wxCommandEvent&) { OnMessageButton(n); });
        pMessages->Add(pButton, 0, wxALL, 2);
    }
    pTop->Add(pMessages, 0, wxALL, 4);
    pTop->Add(new wxStaticText(this, IDC_RCX_STATUS, ""), 0, wxALL | wxEXPAND, 4);
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        OnFocusLost();
        event.Skip();
    });
    SetSizerAndFit(pTop);
    // The stored values are put into the controls once all of them exist.
    DialogValuesChanged();
}

void CRcxControlPanelDlg::ReadDialogValues() {
    for (int m = 0; m < 3; ++m) {
        // A null slider means the controls were not built; the stored values then stay as they
        // are.
        if (!m_apSliders[m])
            return;
        nSliderPos[m] = m_apSliders[m]->GetValue();
        // -1 stands for no button chosen and remains if the search finds none set.
        nOnOffRadio[m] = -1;
        for (int r = 0; r < 3; ++r)
            if (m_apOnOff[m][r]->GetValue())
                nOnOffRadio[m] = r;
        nDirectionRadio[m] = -1;
        for (int r = 0; r < 2; ++r)
            if (m_apDirection[m][r]->GetValue())
                nDirectionRadio[m] = r;
    }
}

void CRcxControlPanelDlg::DialogValuesChanged() {
    for (int m = 0; m < 3; ++m) {
        if (!m_apSliders[m])
            return;
        m_apSliders[m]->SetValue(nSliderPos[m]);
        // Exactly the button whose number matches is set; a stored -1 clears all three, the
        // counterpart of what ReadDialogValues stores.
        for (int r = 0; r < 3; ++r)
            m_apOnOff[m][r]->SetValue(nOnOffRadio[m] == r);
        for (int r = 0; r < 2; ++r)
            m_apDirection[m][r]->SetValue(nDirectionRadio[m] == r);
    }
}

// ---- the NXT device control ----

void CNxtDeviceControlDlg::CreateWindowOfKind(int nKind) {
    if (!CreateDialogWindow(nKind, IDD_NXT_DEVICE_CONTROL, 0))
        return;
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    // The panel's buttons come back through this callback to RunRequest, which finishes the
    // request before it returns.
    m_controls.Create(
        this, pTop, [this](int nRequestOfButton) { RunRequest(nRequestOfButton); }, nullptr);
    SetSizer(pTop);
    InitControls();
    m_controls.ApplyLayout();
    // The first read is only started here; later Refresh calls carry it on.
    StartRequest(PANEL_READ_ALL);
}

bool CNxtDeviceControlDlg::Refresh(bool bFull, bool bTrace) {
    // True tells the poll that this window has nothing left to do, which holds at once without a
    // transport.
    if (!GetCurrentNxtTransport())
        return true;
    // A hidden or minimised window costs the poll no traffic, but a trace pass must still reach
    // the devices.
    if ((!IsShown() || IsIconized()) && !bTrace)
        return true;
    // A new request starts only at the beginning of a pass. Starting one on every call would keep
    // it from getting past its first steps.
    if (bFull)
        StartRequest(bTrace ? PANEL_RESET_DEVICES : PANEL_READ_ALL);
    return ContinueRequest(1) != 0;
}

void CNxtDeviceControlDlg::RunRequest(int nRequestToRun) {
    // A true result means there is nothing to carry on. Otherwise the loop steps the request to
    // its end, and the calling button handler does not return before that.
    if (StartRequest(nRequestToRun))
        return;
    while (ContinueRequest(1) == 0) {
    }
}

void CNxtDeviceControlDlg::ControlsChanged() {
    m_controls.Mirror();
}

void CNxtDeviceControlDlg::RefuseTypedValue() {
    // The base class deals with the refused value first; the bell is added to it.
    CNxtDevicePanel::RefuseTypedValue();
    wxBell();
}

// ---- the servo control ----

void CServoControlDlg::CreateWindowOfKind(int nKind) {
    if (!CreateDialogWindow(nKind, IDD_SERVO_CONTROL, 0))
        return;
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    // The grid fills from left to right, so the headings and each servo row must add exactly nine
    // items. One more or less would shift all the cells after it.
    auto* pGrid = new wxFlexGridSizer(9, 2, 4);
    const char* const kHeadings[9] = {"Servo Name", "Enabled",  "", "Target",  "",
                                      "",           "Chg Rate", "", "Position"};
    for (const char* pszHeading : kHeadings)
        pGrid->Add(new wxStaticText(this, wxID_ANY, pszHeading));
    // Every control id in a row is a base id plus the row number, which lets ControlsChanged find
    // the controls again with FindWindow.
    for (int i = 0; i < kServoRows; ++i) {
        m_apNames[i] = new wxStaticText(this, IDC_SERVO_NAME + i, "", wxDefaultPosition, wxSize(90, -1));
        pGrid->Add(m_apNames[i], 0, wxALIGN_CENTER_VERTICAL);
        auto* pEnabled = new wxCheckBox(this, IDC_SERVO_ENABLED + i, "");
        pEnabled->Bind(wxEVT_CHECKBOX,
                       [this, i](wxCommandEvent& event) { OnEnabledClicked(i, event.IsChecked()); });
        pGrid->Add(pEnabled, 0, wxALIGN_CENTER_VERTICAL);
        auto addButton = [&](int nId, const char* pszText) {
            auto* pButton =
                new wxButton(this, nId, pszText, wxDefaultPosition, wxSize(34, -1), wxBU_EXACTFIT);
            pButton->SetMinSize(wxSize(34, -1));
            // Press and release are bound separately instead of using the click event, so the
            // action starts when the button goes down and can repeat until it is let go.
            pButton->Bind(wxEVT_LEFT_DOWN, [this, nId](wxMouseEvent&) { OnPlusMinusPressed(nId); });
            pButton->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
                OnButtonReleased();
                event.Skip();
            });
            pGrid->Add(pButton);
        };
        addButton(IDC_SERVO_TARGET_MINUS + i, "-");
        m_apTargets[i] =
            new wxTextCtrl(this, IDC_SERVO_TARGET + i, "", wxDefaultPosition, wxSize(44, -1), wxTE_READONLY);
        pGrid->Add(m_apTargets[i]);
        addButton(IDC_SERVO_TARGET_PLUS + i, "+");
        addButton(IDC_SERVO_RATE_MINUS + i, "-");
        m_apRates[i] =
            new wxTextCtrl(this, IDC_SERVO_RATE + i, "", wxDefaultPosition, wxSize(44, -1), wxTE_READONLY);
        pGrid->Add(m_apRates[i]);
        addButton(IDC_SERVO_RATE_PLUS + i, "+");
        m_apPositions[i] = new wxTextCtrl(this, IDC_SERVO_POSITION + i, "", wxDefaultPosition, wxSize(44, -1),
                                          wxTE_READONLY);
        pGrid->Add(m_apPositions[i]);
    }
    pTop->Add(pGrid, 0, wxALL, 6);

    auto* pRowButtons = new wxBoxSizer(wxHORIZONTAL);
    auto addButton = [this](wxSizer* pSizer, int nId, const char* pszText, std::function<void()> fn) {
        auto* pButton = new wxButton(this, nId, pszText);
        // The function is captured by value because the handler is called long after this helper
        // has returned.
        pButton->Bind(wxEVT_BUTTON, [fn](wxCommandEvent&) { fn(); });
        pSizer->Add(pButton, 0, wxALL | wxEXPAND, 2);
        return pButton;
    };
    addButton(pRowButtons, IDC_SERVO_RESET_ALL, "Reset All Servos", [this] { RunToEnd(SERVO_RESET_ALL); });
    addButton(pRowButtons, IDC_SERVO_DISABLE_ALL, "Disable All Servos",
              [this] { RunToEnd(SERVO_DISABLE_ALL); });
    // The button is kept so that ApplyLayout can change its label. OnLessMore runs first, and
    // ApplyLayout then reads bMoreControls.
    m_pLessMore = addButton(pRowButtons, IDC_PANEL_LESS_MORE, bMoreControls ? "Less" : "More", [this] {
        OnLessMore();
        ApplyLayout();
    });
    pRowButtons->Add(new wxStaticText(this, wxID_ANY, "Poll Count"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    m_pPollCount = new wxStaticText(this, IDC_PANEL_POLL_COUNT, "", wxDefaultPosition, wxSize(50, -1));
    pRowButtons->Add(m_pPollCount, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    pTop->Add(pRowButtons, 0, wxLEFT | wxRIGHT, 4);

    // "Saved Servo Positions": the list and what is done with its entries (the More layout).
    auto* pGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Saved Servo Positions");
    pGroup->GetStaticBox()->SetId(1488);
    m_pSavedGroup = pGroup;
    m_pSettings = new wxListCtrl(this, IDC_SERVO_SETTINGS_LIST, wxDefaultPosition, wxSize(420, 120),
                                 wxLC_REPORT | wxLC_SINGLE_SEL);
    m_pSettings->InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 130);
    m_pSettings->InsertColumn(1, "Servo Positions", wxLIST_FORMAT_LEFT, 280);
    m_pSettings->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        // Filling the list selects a row and raises this same event. The flag keeps that from
        // being taken as a choice by the user.
        if (m_bFillingList)
            return;
        nSelectedSetting = int(event.GetIndex());
        UpdateSettingButtons();
    });
    pGroup->Add(m_pSettings, 1, wxALL | wxEXPAND, 4);
    auto* pSettingButtons = new wxGridSizer(4, 2, 2);
    const struct {
        int nId;
        const char* pszText;
        std::function<void()> fn;
    } kButtons[] = {
        {IDC_SERVO_SET_TO_THIS, "Set to this Setting", [this] { OnSetTo(0); }},
        {IDC_SERVO_SET_TO_NEXT, "Set to Next Setting", [this] { OnSetTo(1); }},
        {IDC_SERVO_SET_TO_PREV, "Set to Prev Setting", [this] { OnSetTo(-1); }},
        {IDC_SERVO_SAVE_IN_SOURCE, "Save in Source File", [this] { OnSaveInSource(); }},
        {IDC_SERVO_NEW, "New\nSettings", [this] { OnNewSetting(); }},
        {IDC_SERVO_REPLACE, "Replace\nSettings", [this] { OnReplaceSetting(); }},
        {IDC_SERVO_DELETE, "Delete\nSetting", [this] { OnDeleteSetting(); }},
        {IDC_SERVO_CONFIGURE, "Configure\nOptions", [this] { OnConfigureOptions(); }},
        {IDC_SERVO_MOVE_UP, "Move Up\nIn List", [this] { OnMoveSetting(true); }},
        {IDC_SERVO_MOVE_DOWN, "Move Down\nIn List", [this] { OnMoveSetting(false); }},
        {IDC_SERVO_RENAME, "Rename\nSetting", [this] { OnRename(); }},
    };
    for (const auto& button : kButtons) {
        auto* pButton = new wxButton(this, button.nId, button.pszText);
        // The button table is local to this method, so each handler needs its own copy of the
        // function.
        std::function<void()> fn = button.fn;
        pButton->Bind(wxEVT_BUTTON, [fn](wxCommandEvent&) { fn(); });
        pSettingButtons->Add(pButton, 0, wxEXPAND);
    }
    pGroup->Add(pSettingButtons, 0, wxALL | wxEXPAND, 4);
    pTop->Add(pGroup, 0, wxALL | wxEXPAND, 6);
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
        // Both timers report to this one handler and are told apart by id. The frame timer stops
        // as soon as ContinueRequest says the replay has ended.
        if (event.GetId() == kServoRepeatTimer)
            OnRepeatTimer();
        else if (ContinueRequest(1) != 0) // a replay's next frame
            m_frameTimer.Stop();
    });
    Bind(wxEVT_CLOSE_WINDOW, &CServoControlDlg::OnClose, this);
    SetSizer(pTop);
    // The stored state is set up before the layout is applied, and the read is started last, when
    // the controls it will update are in place.
    InitControls();
    ApplyLayout();
    StartRequest(SERVO_READ);
}

void CServoControlDlg::ApplyLayout() {
    const bool bMore = bMoreControls != 0;
    // Hiding the group's items takes them out of the size calculation, so the window can shrink to
    // the button row.
    m_pSavedGroup->ShowItems(bMore);
    m_pLessMore->SetLabel(bMore ? "Less" : "More");
    // The window ends below the group (More) or below the button row (Less).
    SetMinSize(wxDefaultSize);
    // The former minimum size has just been dropped; kept, it would hold the window at its More
    // height when going to Less.
    GetSizer()->Layout();
    GetSizer()->SetSizeHints(this);
}

void CServoControlDlg::UpdateSettingButtons() {
    // The loop relies on the ids from New to Set to Prev being in sequence. An id with no window
    // is passed over, and the Configure button is left out because its state does not depend on
    // the selected setting here.
    for (int nId = IDC_SERVO_NEW; nId <= IDC_SERVO_SET_TO_PREV; ++nId)
        if (nId != IDC_SERVO_CONFIGURE)
            if (wxWindow* pButton = FindWindow(nId))
                pButton->Enable(IsSettingButtonEnabled(nId));
}

void CServoControlDlg::OnSetTo(int nDirection) {
    // This call decides whether a replay becomes the current request, so nRequest is looked at
    // only afterwards. A frame timer that already runs is left alone and keeps its rhythm.
    OnSetToSetting(nDirection);
    // The replay's frames come from the window's timer, one per tick.
    if (nRequest == SERVO_SET_TO_SETTING && !m_frameTimer.IsRunning())
        m_frameTimer.Start(kServoFrameMsec);
}

void CServoControlDlg::OnRename() {
    MotorSensorConfig* pConfig = GetConfig();
    // The index is checked against the current count, since it is used below to pick the old name
    // from the configuration.
    if (!pConfig || nSelectedSetting < 0 || nSelectedSetting >= GetSettingCount())
        return;
    std::string strNewName;
    // Cancel and an unchanged name both give false, and then nothing is renamed.
    if (AskRenameSetting(this, pConfig->servoPositionName[nSelectedSetting], strNewName))
        OnRenameSetting(strNewName);
}

void CServoControlDlg::OnConfigureOptions() {
    wxDialog dialog(this, IDD_SERVO_OPTIONS, "Configure Options");
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    auto* pAutoSave =
        new wxCheckBox(&dialog, IDC_SERVO_AUTO_SAVE, "Automatically Save Changes to Servo Settings");
    // The setting is kept as a number: anything but 0 ticks the box, and 1 or 0 is stored back.
    pAutoSave->SetValue(theSettings.AutoSaveServoSettings != 0);
    pSizer->Add(pAutoSave, 0, wxALL, 10);
    pSizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    dialog.SetSizerAndFit(pSizer);
    // wxWidgets and the platform layer use different result codes, so the answer is translated
    // inside the callback. Any result but OK leaves the setting untouched.
    if (platform::AskModalDialog("Configure Options",
                                 [&] { return dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL; }) != IDOK)
        return;
    theSettings.AutoSaveServoSettings = pAutoSave->GetValue() ? 1 : 0;
    // The new value is in theSettings before the save is called, so the save writes the changed
    // choice.
    SerializeAutoSaveServoSettings(PROFILE_SAVE);
}

bool AskRenameSetting(wxWindow* pParent, const std::string& strOldName, std::string& strNewName) {
    wxDialog dialog(pParent, IDD_SERVO_RENAME, "Rename Servo Position Name");
    auto* pGrid = new wxFlexGridSizer(2, 6, 8);
    pGrid->Add(new wxStaticText(&dialog, wxID_ANY, "Old Name"), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(new wxTextCtrl(&dialog, IDC_SERVO_OLD_NAME, wxString::FromUTF8(strOldName), wxDefaultPosition,
                              wxSize(200, -1), wxTE_READONLY));
    pGrid->Add(new wxStaticText(&dialog, wxID_ANY, "New Name"), 0, wxALIGN_CENTER_VERTICAL);
    auto* pNew =
        new wxTextCtrl(&dialog, IDC_SERVO_NEW_NAME, wxEmptyString, wxDefaultPosition, wxSize(200, -1));
    pGrid->Add(pNew);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(pGrid, 0, wxALL, 10);
    pSizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    dialog.SetSizerAndFit(pSizer);
    // The old name is a read-only text field, so the focus is put on the one field that takes
    // typing.
    pNew->SetFocus();
    if (platform::AskModalDialog("Rename Servo Position Name",
                                 [&] { return dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL; }) != IDOK)
        return false;
    // strNewName is set only after OK, and the result is true only if it differs from the old
    // name. Callers should use the text only on true.
    strNewName = pNew->GetValue().utf8_string();
    return strNewName != strOldName;
}

bool CServoControlDlg::Refresh(bool bFull, bool bTrace) {
    // True means the poll need not call again in this pass. A hidden or minimised window is
    // skipped unless this is a trace pass, which resets the servos.
    if (!GetCurrentNxtTransport())
        return true;
    if ((!IsShown() || IsIconized()) && !bTrace)
        return true;
    // Stepping the replay from here as well would run its frames faster than the timer's interval,
    // and a full refresh would replace the replay with a read.
    if (nRequest == SERVO_SET_TO_SETTING)
        return true; // the replay runs on its own timer
    if (bFull)
        StartRequest(bTrace ? SERVO_RESET_ALL : SERVO_READ);
    bool bDone = ContinueRequest(1) != 0;
    // If this step leaves a replay as the current request, its timer is started here, because
    // later Refresh calls return before reaching ContinueRequest.
    if (nRequest == SERVO_SET_TO_SETTING && !m_frameTimer.IsRunning())
        m_frameTimer.Start(kServoFrameMsec);
    return bDone;
}

void CServoControlDlg::RunToEnd(int nRequestToRun) {
    // The reset and disable buttons need the whole action done before they return, so the request
    // is looped to its end here instead of being left to the poll.
    if (StartRequest(nRequestToRun))
        return;
    while (ContinueRequest(1) == 0) {
    }
}

void CServoControlDlg::StartTimer(int nId, int nMsec) {
    // The requested id is only remembered in nTimerId; the same wx timer serves them all. It fires
    // once, so a repeat needs a new StartTimer call.
    nTimerId = nId;
    m_repeatTimer.Start(nMsec, wxTIMER_ONE_SHOT);
}

void CServoControlDlg::StopTimer() {
    // Id 0 marks that no repeat is pending.
    nTimerId = 0;
    m_repeatTimer.Stop();
}

void CServoControlDlg::ControlsChanged() {
    // The list is created late in CreateWindowOfKind, so a null pointer here means the controls
    // are not complete yet.
    if (!m_pSettings)
        return;
    MotorSensorConfig* pConfig = GetConfig();
    for (int i = 0; i < kServoRows; ++i) {
        // Port 255 marks a row without a servo.
        bool bShown = nServoPort[i] != 255;
        std::string strName;
        if (bShown) {
            // The name from the configuration comes first. Without a configuration, or with an
            // empty name, the port's own identifier is shown.
            strName = pConfig ? pConfig->GetServoName(nServoPort[i]) : std::string();
            if (strName.empty())
                strName = GetTypeIdentifier(g_ServoPortTable, nServoPort[i]);
        }
        m_apNames[i]->SetLabel(wxString::FromUTF8(strName));
        m_apTargets[i]->ChangeValue(bShown ? wxString::Format("%d", nValue[i]) : wxString());
        m_apRates[i]->ChangeValue(bShown ? wxString::Format("%d", nChangeRate[i]) : wxString());
        m_apPositions[i]->ChangeValue(bShown ? wxString::Format("%d", nValue[i]) : wxString());
        // A row without a servo shows none of its controls.
        const int kRowIds[] = {IDC_SERVO_NAME,        IDC_SERVO_ENABLED,    IDC_SERVO_TARGET,
                               IDC_SERVO_RATE,        IDC_SERVO_POSITION,   IDC_SERVO_TARGET_MINUS,
                               IDC_SERVO_TARGET_PLUS, IDC_SERVO_RATE_MINUS, IDC_SERVO_RATE_PLUS};
        // Each entry is the first id of a kind of control, and adding the row number gives this
        // row's control.
        for (int nFirst : kRowIds)
            if (wxWindow* pControl = FindWindow(nFirst + i))
                pControl->Show(bShown);
        if (auto* pEnabled = dynamic_cast<wxCheckBox*>(FindWindow(IDC_SERVO_ENABLED + i)))
            pEnabled->SetValue(bEnabled[i] != 0);
    }
    // The label is set only when the number has changed, which saves needless redrawing on each
    // update.
    if (m_pPollCount->GetLabel() != wxString::Format("%d", nPollCount))
        m_pPollCount->SetLabel(wxString::Format("%d", nPollCount));
    // The flag must cover both the refill and the SetItemState call below, as selecting a row from
    // code raises the selected event too.
    m_bFillingList = true;
    m_pSettings->DeleteAllItems();
    // This line is only a notice: the setting count stays 0, so the loop below adds nothing after
    // it.
    if (GetSettingCount() == 0)
        m_pSettings->InsertItem(0, "No Saved Servo Settings");
    for (int n = 0; n < GetSettingCount(); ++n) {
        std::string strText = GetSettingText(n);
        // Name and positions arrive as one text parted by a tab. For a name of 4 characters nTab
        // is 4, the name is characters 0 to 3 and the positions start at 5.
        size_t nTab = strText.find('\t');
        m_pSettings->InsertItem(n, wxString::FromUTF8(strText.substr(0, nTab)));
        m_pSettings->SetItem(n, 1, wxString::FromUTF8(strText.substr(nTab + 1)));
    }
    // Emptying the list lost its highlight, so the stored selection is shown again if it still
    // points at an existing setting.
    if (nSelectedSetting >= 0 && nSelectedSetting < GetSettingCount())
        m_pSettings->SetItemState(nSelectedSetting, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_bFillingList = false;
    // The buttons follow the number of settings and the selection, so they are updated after the
    // list.
    UpdateSettingButtons();
    Layout();
}

void CServoControlDlg::OnClose(wxCloseEvent& event) {
    // The timers are stopped before the question is asked. A message box keeps handling events,
    // and a tick could otherwise move servos while it is open.
    m_repeatTimer.Stop();
    m_frameTimer.Stop();
    if (bSettingsModified &&
        VeltraMessageBox("Save servo settings in source file?",
                         MB_OKCANCEL | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST) == IDOK)
        OnSaveInSource();
    // Skipping the event lets the normal close handling go on. It is reached for either answer, so
    // Cancel closes the window without saving and does not keep it open.
    event.Skip();
}
