// Opening the debugger: from its command, and after a download that put the compiled program on
// the robot when "debuggerAfterDownload" is on.
#pragma once

void OpenDebugger();
// Command 32935.
void OnOpenDebugger();
