// File services the rest of the system builds on: whole-file reads, atomic replacement
// (temporary file in the same folder, flushed, then renamed over the old one), the user's
// configuration folder, the trash and optional libraries.
#pragma once
#include <string>

namespace platform {

bool ReadWholeFile(const std::string& strPath, std::string& bytes, std::string* pError = nullptr);
// Writes bytes to strPath so that a reader sees either the old file or the whole new one.
// On failure the old file is left as it was and pError says why.
bool WriteFileAtomically(const std::string& strPath, const std::string& bytes, std::string* pError = nullptr);
// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& strPath);

// $XDG_CONFIG_HOME, else ~/.config, with "/veltra" added; no trailing slash.
std::string UserConfigFolder();

// Moves a file to the user's trash; where there is no trash the file is deleted.
bool MoveFileToTrash(const std::string& strPath);

// Loads a shared library from an absolute path; null on failure.
void* LoadLibraryAt(const std::string& strAbsolutePath);

// The full path of the running program file.
std::string ExecutablePath();
// The top of the tree this binary was built in (the development-build rule applies only there).
const char* BuildTreeRoot();

} // namespace platform
