/*
 * Ties the command numbers of the robot tools to the functions that carry them out. The lambdas
 * ignore the int they are handed. Setting up the link tool views belongs to the same call, so
 * registering the commands also prepares their windows.
 */
#include "app/nxt_tool_commands.h"

#include "app/command_ids.h"
#include "debugger/joystick_control_dlg.h"
#include "debugger/windows/nxt_poll_brick_dlg.h"
#include "tools/link_test_windows.h"
#include "tools/link_tool_views.h"
#include "tools/nxt_file_manager_window.h"
#include "tools/nxt_windows_dlg.h"

void AddNxtToolCommands(CCommandTable& table) {
    table.Add(ID_DOWNLOAD_NXT_FIRMWARE, [](int) { OnDownloadNxtFirmware(); });
    table.Add(ID_NXT_LINK_SETUP, [](int) { OnNxtLinkSetup(); });
    table.Add(ID_TEST_I2C, [](int) { OnTestI2C(); });
    table.Add(32962, [](int) { OnStartLinkTest(); });         // "Test Message Link"
    table.Add(32989, [](int) { OnNxtFileManagement(); });     // "File Management"
    table.Add(kPollBrickCommand, [](int) { OnPollBrick(); }); // "Poll Brick"
    // Both joystick commands share one handler; the flag is false for Simple, true for Game.
    table.Add(32993, [](int) { OnJoystickControl(false); });  // "Joystick Control - Simple"
    table.Add(32994, [](int) { OnJoystickControl(true); });   // "Joystick Control - Game"
    InstallLinkToolViews();                                   // both windows open on screen
}
