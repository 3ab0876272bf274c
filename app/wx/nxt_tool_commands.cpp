/*
 * Binds the NXT tool commands to the functions that carry them out, as handlers added to the
 * caller's table. The handlers ignore the id they receive, so the two joystick commands differ
 * only in the flag they pass.
 */
#include "app/wx/nxt_tool_commands.h"

#include "app/command_ids.h"
#include "debugger/windows/wx/nxt_poll_brick_view.h"
#include "debugger/wx/joystick_control.h"
#include "robot_tools/link_test_windows.h"
#include "robot_tools/nxt_file_manager_window.h"
#include "robot_tools/wx/link_tool_views.h"
#include "robot_tools/wx/nxt_windows.h"

// No update handlers are given, so nothing here enables or checks the menu items.
void AddNxtToolCommands(CCommandTable& table) {
    table.Add(ID_DOWNLOAD_NXT_FIRMWARE, [](int) { OnDownloadNxtFirmware(); });
    table.Add(ID_NXT_LINK_SETUP, [](int) { OnNxtLinkSetup(); });
    table.Add(ID_TEST_I2C, [](int) { OnTestI2C(); });
    table.Add(32962, [](int) { OnStartLinkTest(); });         // "Test Message Link"
    table.Add(32989, [](int) { OnNxtFileManagement(); });     // "File Management"
    table.Add(kPollBrickCommand, [](int) { OnPollBrick(); }); // "Poll Brick"
    table.Add(32993, [](int) { OnJoystickControl(false); });  // "Joystick Control - Simple"
    table.Add(32994, [](int) { OnJoystickControl(true); });   // "Joystick Control - Game"
    InstallLinkToolViews();                                   // both windows open on screen
}
