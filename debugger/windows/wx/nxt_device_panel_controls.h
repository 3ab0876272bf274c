// The NXT device panel's controls on screen, shared by its two hosts (the debugger's device
// control window and the "NXT Poll Brick" window): the motor, sensor and variable lists with
// columns wide enough for their headings, the reset and Less/More buttons, and the "Set Values
// into NXT" group with each motor row's mode, power, target, regulation and PID controls and each
// sensor's type and mode lists. It copies the panel's texts into the controls (Mirror), the
// controls' values into the panel before a handler runs (TakeData), and shows the More or Less
// layout.
#pragma once
#include "debugger/nxt_device_panel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/window.h>

class wxSizer;
class wxListCtrl;
class wxStaticText;
class wxButton;
class wxComboBox;
class wxChoice;
class wxCheckBox;
class wxTextCtrl;
class wxRadioButton;

enum : int {
    IDC_PANEL_MOTOR_LIST = 1275,
    IDC_PANEL_SENSOR_LIST = 1274,
    IDC_PANEL_VARIABLE_LIST = 1485,
    IDC_PANEL_SET_VALUES_GROUP = 1488,
    IDC_PANEL_ROW_LABEL = 1950,
    IDC_PANEL_MOTOR_MODE = 1406,
    IDC_PANEL_MOTOR_SPEED = 1960,
    IDC_PANEL_MOTOR_REG = 1970,
    IDC_PANEL_MOTOR_TARGET = 1387,
    IDC_PANEL_PID_P = 1980,
    IDC_PANEL_PID_I = 1990,
    IDC_PANEL_PID_D = 2000,
    IDC_PANEL_FACTOR_SPEED = 2016,
    IDC_PANEL_FACTOR_ENCODER = 2017,
    IDC_PANEL_SENSOR_MODE = 1398,
    IDC_PANEL_SENSOR_TYPE = 1402,
};

// A column as wide as its width, or as its heading or the widest of its known cell texts needs
// when that is wider.
int FitColumnWidth(wxWindow* pList, const PanelColumn& column, const std::vector<std::string>& cellTexts);

class CNxtDevicePanelControls {
  public:
    explicit CNxtDevicePanelControls(CNxtDevicePanel& panel) : m_panel(panel) {}
    // The controls may still send an event (a lost focus) while they are destroyed.
    ~CNxtDevicePanelControls() { *m_pAlive = false; }
    CNxtDevicePanelControls(const CNxtDevicePanelControls&) = delete;
    CNxtDevicePanelControls& operator=(const CNxtDevicePanelControls&) = delete;

    // Builds the controls into pHost's sizer. fnReset runs a reset button's request; fnLayout
    // runs after Less/More changed the layout.
    void Create(wxWindow* pHost, wxSizer* pSizer, std::function<void(int)> fnReset,
                std::function<void()> fnLayout);
    bool IsCreated() const { return m_pHost != nullptr; }
    // The host's controls are going away: nothing is mirrored any more.
    void Detach() {
        m_pHost = nullptr;
        *m_pAlive = false;
    }
    // The panel's texts into the controls; an edit being typed in keeps its text.
    void Mirror();
    // The controls' values into the panel (the dialog's data).
    void TakeData();
    // Shows the controls of the More or Less layout and fits the host's height to it.
    void ApplyLayout();
    // Commits a row's typed power (Enter or leaving the power list's edit field).
    void CommitTypedSpeed(int nRow);
    // Commits a row's target (Enter, Tab or leaving its edit).
    void CommitTarget(int nRow);

  private:
    // Binds a handler that runs only while these controls and their panel live.
    template <typename Tag, typename Fn> void BindLive(wxWindow* pControl, const Tag& tag, Fn fn) {
        pControl->Bind(tag, [pAlive = m_pAlive, fn](typename Tag::EventClass& event) {
            if (*pAlive)
                fn(event);
            else
                event.Skip();
        });
    }
    void AddRow(wxSizer* pGrid, int nRow);
    CNxtDevicePanel& m_panel;
    wxWindow* m_pHost = nullptr;
    wxListCtrl* m_pMotorList = nullptr;
    wxListCtrl* m_pSensorList = nullptr;
    wxListCtrl* m_pVariableList = nullptr;
    wxStaticText* m_pPollCount = nullptr;
    wxButton* m_pLessMore = nullptr;
    wxButton* m_apReset[3] = {};
    wxSizer* m_pSetValues = nullptr;
    wxWindow* m_pBox = nullptr; // the group's box, parent of its controls
    wxStaticText* m_apLabel[kPanelControlRows] = {};
    wxChoice* m_apMode[kPanelControlRows] = {};
    wxComboBox* m_apSpeed[kPanelControlRows] = {};
    wxTextCtrl* m_apTarget[kPanelControlRows] = {};
    wxCheckBox* m_apRegulate[kPanelControlRows] = {};
    wxTextCtrl* m_apPid[3][kPanelControlRows] = {};
    wxRadioButton* m_apFactor[2] = {};
    wxChoice* m_apSensorType[kPanelSensors] = {};
    wxChoice* m_apSensorMode[kPanelSensors] = {};
    bool m_abSpeedTyped[kPanelControlRows] = {};
    std::function<void()> m_fnLayout;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
