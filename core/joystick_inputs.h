// The game-controller inputs a joystick choice can name, with the group of choices each belongs
// to: shared by the configuration wizard's joystick pages and the joystick station.
#pragma once
#include <cstdint>
#include <string>

struct JoystickInputRow {
    int32_t nValue;
    int32_t nGroup;
    const char* pszText; // null ends the table
};
extern const JoystickInputRow JoystickInputTable[];

// The picture of an input: the game controller with the input marked, "Slide<value>.gif" of the
// program folder's WizardPics/Joystick (an item without value, -1, shows the unmarked Slide0,
// which is also the joystick station's controller picture).
std::string GetJoystickInputPicturePath(int nValue);
