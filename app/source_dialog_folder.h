// The folder the program-source file dialogs (Open and Compile, Save As) start in: the folder a
// program was last opened from or saved in during this run, else the configured folder for source
// files, else the user's home folder. Never the folder the IDE happened to be started from.
#pragma once
#include <string>

// The folder, ending with '/'; empty only when there is no home folder either.
std::string SourceDialogFolder();
// A program was opened from or saved at the path: its folder is where the dialogs start next.
void RememberSourceDialogFolder(const std::string& strPath);
void ResetSourceDialogFolderForTests();
// The path lies in the installed sample programs' folder: a shipped sample, which saving keeps as
// shipped for every later user.
bool IsShippedSampleProgram(const std::string& strPath);
