// What the device windows share: the brick behind the current link, and the motor-power
// broadcast that keeps the windows showing a motor's power in step.
#pragma once

namespace platform::nxt {
class CKestrafon;
}

// The NXT transport of the current link; null without a link or on a link without one.
platform::nxt::CKestrafon* GetCurrentNxtTransport();

// A motor's power became known (a read or a write that was read back): every window that shows
// motor powers takes it. The RCX device window registers itself here.
void SetMotorPower(int nMotor, int nPower);
using PfnShowMotorPower = void (*)(int nMotor, int nPower);
void SetRcxMotorPowerListener(PfnShowMotorPower pfn);
