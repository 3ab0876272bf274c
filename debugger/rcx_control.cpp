/*
 * Keeps two copies of the motor settings, the dialog values and the held state, and copies all
 * three motors at once between them. A released slider goes from the dialog into the state, is
 * clamped, sent through the active comm window and read back, and the value read goes to
 * SetMotorPower. Powers reported from elsewhere arrive through the listener the constructor
 * registers, end in ShowMotorPower and are pushed to the dialog. One global pointer names the
 * panel that gets them.
 */
#include "debugger/rcx_control.h"

#include "core/opcodes.h"
#include "core/platform_model.h"
#include "debugger/device_access.h"
#include "debugger/program_debug.h"
#include "robot_tools/comm_window.h"

#include <algorithm>
#include <cstdint>

const int kRcxOnOffRadios[3][3] = {{1032, 1033, 1034}, {1046, 1047, 1048}, {1059, 1060, 1061}};
const int kRcxDirectionRadios[3][2] = {{1035, 1036}, {1049, 1050}, {1062, 1063}};

namespace {

CRcxControlPanel* g_pRcxControlPanel = nullptr;

void ShowRcxMotorPower(int nMotor, int nPower) {
    if (GetPlatformType() == PLATFORM_RCX && g_pRcxControlPanel)
        g_pRcxControlPanel->ShowMotorPower(nMotor, nPower);
}

} // namespace

CRcxControlPanel* GetRcxControlPanel() {
    return g_pRcxControlPanel;
}

CRcxControlPanel::CRcxControlPanel() {
    for (int i = 0; i < 3; ++i) {
        nDirectionRadio[i] = nOnOffRadio[i] = -1;
        nSliderPos[i] = 0;
    }
    TakeDialogData();
    g_pRcxControlPanel = this;
    SetRcxMotorPowerListener(&ShowRcxMotorPower);
}

CRcxControlPanel::~CRcxControlPanel() {
    // A panel created later has taken over the pointer and the listener, so an older one going
    // away must leave both alone.
    if (g_pRcxControlPanel == this) {
        g_pRcxControlPanel = nullptr;
        SetRcxMotorPowerListener(nullptr);
    }
}

void CRcxControlPanel::TakeDialogData() {
    for (int i = 0; i < 3; ++i) {
        nDirection[i] = nDirectionRadio[i];
        nOnOff[i] = nOnOffRadio[i];
        nPower[i] = -nSliderPos[i];
    }
}

void CRcxControlPanel::ShowState() {
    for (int i = 0; i < 3; ++i) {
        nDirectionRadio[i] = nDirection[i];
        nOnOffRadio[i] = nOnOff[i];
        nSliderPos[i] = -nPower[i];
    }
    DialogValuesChanged();
}

void CRcxControlPanel::ShowMotorPower(int nMotor, int nPowerIn) {
    if (nMotor < 0 || nMotor > 2)
        return;
    nPower[nMotor] = nPowerIn;
    // A power of -40 gives Reverse (1) and On (0); a power of 0 gives Forward (0) and Off (1).
    nDirection[nMotor] = nPowerIn < 0 ? 1 : 0;
    nOnOff[nMotor] = nPowerIn == 0 ? 1 : 0;
    ShowState();
}

void CRcxControlPanel::OnSliderReleased(int nMotor) {
    if (nMotor < 0 || nMotor > 2)
        return;
    // The old power is saved first because TakeDialogData overwrites it, and a moved slider could
    // then not be told from an unmoved one.
    int nOldPower = nPower[nMotor];
    TakeDialogData();
    nDirection[nMotor] = nPower[nMotor] < 0 ? 1 : 0;
    nPower[nMotor] = std::clamp(nPower[nMotor], -100, 100);
    CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
    bool bSent = false;
    if (nPower[nMotor] != nOldPower && pWindow)
        bSent = pWindow->SetValue(5, nMotor, nPower[nMotor]);
    g_debugger.tPollHoldOff = 0;
    int32_t nValue = 0;
    if (bSent && pWindow->GetValue(5, nMotor, nValue))
        SetMotorPower(nMotor, int(nValue));
}

bool CRcxControlPanel::OnMessageButton(int nMessage) {
    CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
    if (!pWindow || nMessage < 1 || nMessage > 6)
        return false;
    const uint8_t msg[2] = {opcSetMessage, uint8_t(nMessage)};
    return pWindow->SendCommandLogged(msg, 2);
}

void CRcxControlPanel::OnSliderCustomDraw(bool bVisibleAndForeground) {
    if (bVisibleAndForeground)
        HoldOffDebugPoll();
}

void CRcxControlPanel::OnFocusLost() {
    g_debugger.tPollHoldOff = 0;
}
