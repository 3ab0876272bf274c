#include "debugger/device_access.h"

#include "link/comm_link.h"

namespace {
PfnShowMotorPower g_pfnRcxMotorPower = nullptr;
}

platform::nxt::CKestrafon* GetCurrentNxtTransport() {
    return g_pCurrentLink ? g_pCurrentLink->GetNxtTransport() : nullptr;
}

void SetMotorPower(int nMotor, int nPower) {
    if (g_pfnRcxMotorPower)
        g_pfnRcxMotorPower(nMotor, nPower);
}

void SetRcxMotorPowerListener(PfnShowMotorPower pfn) {
    g_pfnRcxMotorPower = pfn;
}
