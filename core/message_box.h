// The system's own message box: every box the program shows goes through here, so they share
// the caption "VELTRA Message" and the wrapping at 53 columns. It is shown through the modal
// hook of platform/, which the application answers with a window and tests with a script.
#pragma once
#include "platform/modal.h"

#include <string>

int VeltraMessageBox(const std::string& strText, unsigned nStyle);

// The shell's folder chooser: starts at strStartFolder (the current folder when empty), which is
// also remembered for the next chooser; false on cancel, leaving the start folder in strPath.
bool BrowseForFolder(std::string& strPath, const std::string& strTitle, const std::string& strStartFolder);
extern std::string g_strBrowseStartFolder;
