// The commands that open the NXT robot windows: "Download Firmware", "Link Setup", "Test I2C".
#pragma once
#include "app/command_table.h"

void AddNxtToolCommands(CCommandTable& table);
