// The commands that open the NXT robot windows: "Download Firmware", "Link Setup", "Test I2C",
// "File Management", "Test Message Link" and the stand-alone joystick windows.
#pragma once
#include "app/command_table.h"

void AddNxtToolCommands(CCommandTable& table);
