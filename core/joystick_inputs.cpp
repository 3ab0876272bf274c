/*
 * Holds the list of game-controller inputs offered as joystick choices and makes the picture path
 * for one of them. The row with a null text ends the table. A value alone does not identify a row:
 * 21 is "Left Joysticks" in group 4 and "Left Joystick" in group 5, so a search needs the group
 * too.
 */
#include "core/joystick_inputs.h"

#include "core/file_locations.h"

// Values 21 to 24 stand in groups 4 and 5, with other texts for 21 and 22 in group 5.
const JoystickInputRow JoystickInputTable[] = {
    {1, 0, "Top Hat North"},
    {2, 0, "Top Hat East"},
    {3, 0, "Top Hat South"},
    {4, 0, "Top Hat West"},
    {5, 0, "Button 1"},
    {6, 0, "Button 2"},
    {7, 0, "Button 3"},
    {8, 0, "Button 4"},
    {9, 0, "Front Left Top"},
    {11, 0, "Front Left Bottom"},
    {10, 0, "Front Right Top"},
    {12, 0, "Front Right Bottom"},
    {13, 0, "Top Left"},
    {14, 0, "Top Right"},
    {15, 0, "Left Joystick"},
    {16, 0, "Right Joystick"},
    {17, 3, "Left Joystick, Y-Axis"},
    {18, 3, "Left Joystick, X-Axis"},
    {19, 3, "Right Joystick, Y-Axis"},
    {20, 3, "Right Joystick, X-Axis"},
    {21, 4, "Left Joysticks"},
    {22, 4, "Right Joysticks"},
    {23, 4, "Y-Axes, Left/Right"},
    {24, 4, "Y-Axes, Right/Left"},
    {23, 5, "Y-Axes, Left/Right"},
    {24, 5, "Y-Axes, Right/Left"},
    {21, 5, "Left Joystick"},
    {22, 5, "Right Joystick"},
    {25, 1, "Top Hat Vertical"},
    {26, 1, "Top Hat Horizontal"},
    {27, 1, "Buttons 2 and 4"},
    {28, 1, "Buttons 1 and 3"},
    {29, 1, "Front Left Buttons"},
    {30, 1, "Front Right Buttons"},
    {31, 1, "Top Button Pair"},
    {32, 2, "Top Hat Buttons"},
    {33, 2, "Button Cluster (1234)"},
    {34, 2, "Front Buttons"},
    {0, 0, nullptr},
};

// Negative values use picture 0: -1 gives Slide0.gif and 5 gives Slide5.gif. ExpandRelativePath
// rewrites the path in place.
std::string GetJoystickInputPicturePath(int nValue) {
    std::string strPath = "./WizardPics/Joystick/Slide" + std::to_string(nValue < 0 ? 0 : nValue) + ".gif";
    ExpandRelativePath(strPath);
    return strPath;
}
