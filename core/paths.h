// Small path and file services the whole program shares: splitting and building paths, file
// attributes and times, the trash, the program's own folder, optional libraries and the file
// names the NXT brick accepts. Paths use '/'; '\' is read as a separator too, so values
// written by older installations still work.
#pragma once
#include <cstdint>
#include <string>

// Path texts. The drive is the "X:" of a path that starts with one, else empty.
std::string
PathDriveDir(const std::string& strPath); // drive and folder, ending with '/' when there is a folder
std::string PathFileName(const std::string& strPath);  // title and extension
std::string PathFileTitle(const std::string& strPath); // title without extension
std::string PathExtension(const std::string& strPath); // extension with its dot
void PathTitleAndExtension(const std::string& strPath, std::string& strTitle, std::string& strExtension);
std::string PathReplaceExtension(const std::string& strPath, const std::string& strExtension);
// Makes every separator the one this system uses ('/'), so a stored Windows path opens here.
std::string SlashesToBackslashes(const std::string& strPath);
// True when the text after the last '.' has exactly three characters; the extension goes to pExtension.
bool HasThreeCharExtension(const std::string& strName, std::string* pExtension = nullptr);

// Files. A folder counts as missing where a file is asked for.
bool FileExists(const std::string& strPath, std::string* pReportedName = nullptr);
bool IsFileReadOnly(const std::string& strPath);
void SetFileReadOnly(const std::string& strPath, bool bClear);
bool GetFileModTime(const std::string& strPath, uint32_t& nTime);
bool GetFileModTime64(const std::string& strPath, int64_t& nTime);
std::string FormatFileTime(uint32_t nTime);
std::string FormatTime64(int64_t nTime);
// Moves the file to the user's trash, silently; where there is no trash it is deleted.
bool DeleteFileToRecycleBin(const std::string& strPath);

// Program location and libraries.
std::string GetProgramFileName();
std::string PathInProgramFolder(); // the program file's folder, with a trailing '/'
std::string GetProgramFolder();    // the same, with the development-build rule; cached
// The rule itself: the folder of exePath when the system include is there (a build tree's bin/);
// else installedData taken from that folder (an installed program's data folder) when it holds
// the system include; else, in the build tree buildRoot, the folder above a "Release" folder.
std::string ProgramFolderFromExecutable(const std::string& strExePath, const std::string& strBuildRoot,
                                        const std::string& strInstalledData = std::string());
void ResetProgramFolderForTests(const std::string& strFolder); // empty: compute again
bool FindLibraryPath(std::string& strName, std::string& strPath);
void* LoadProgramLibrary(const std::string& strName);

// NXT file names: at most 15 characters of title.
bool ShortenRobotFileName(std::string& strName, std::string& strExtension);
bool AddRobotFileExtension(std::string& strName, const char* pszExtension);
extern const char* const g_apszNxtFileTypes[9];

// The text of the calling thread's last system error.
void FormatWin32Error(std::string& strText);
void FormatSystemError(int nError, std::string& strText);
