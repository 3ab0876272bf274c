// What the device windows share: the brick behind the current link, and the motor-power
// broadcast that keeps the windows showing a motor's power in step.
#pragma once
#include "robot_tools/nxt_tool_window.h" // GetCurrentNxtTransport: the brick behind the current link

// A motor's power became known (a read or a write that was read back): every window that shows
// motor powers takes it: the motors window, then the RCX device window, which registers itself here.
void SetMotorPower(int nMotor, int nPower);
using PfnShowMotorPower = void (*)(int nMotor, int nPower);
void SetRcxMotorPowerListener(PfnShowMotorPower pfn);
