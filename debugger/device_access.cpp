/*
 * Passes a motor's power to debug window 17, when that is a motors window, then to the single
 * registered listener, if set.
 */
#include "debugger/device_access.h"

#include "debugger/device_list_windows.h"

namespace {
PfnShowMotorPower g_pfnRcxMotorPower = nullptr;
}

void SetMotorPower(int nMotor, int nPower) {
    if (auto* pWindow = dynamic_cast<CMotorsWnd*>(GetDebugWindow(17)))
        pWindow->SetMotorPower(nMotor, nPower);
    if (g_pfnRcxMotorPower)
        g_pfnRcxMotorPower(nMotor, nPower);
}

void SetRcxMotorPowerListener(PfnShowMotorPower pfn) {
    g_pfnRcxMotorPower = pfn;
}
