// The game-controller inputs a joystick choice can name, with the group of choices each belongs
// to: shared by the configuration wizard's joystick pages and the joystick station.
#pragma once
#include <cstdint>

struct JoystickInputRow {
    int32_t nValue;
    int32_t nGroup;
    const char* pszText; // null ends the table
};
extern const JoystickInputRow JoystickInputTable[];
