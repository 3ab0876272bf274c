/*
 * Picks a starting folder by trying candidates in order and checking on disk that each is a
 * folder, and tells whether a path lies below the samples folder. The remembered folder is a
 * single string kept for the run, written after an open or save and read at the next dialog.
 */
#include "app/source_dialog_folder.h"

#include "core/file_locations.h"
#include "core/paths.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {
// Returned by reference so that callers can assign to it; empty until a folder is remembered.
std::string& LastFolder() {
    static std::string s_strFolder;
    return s_strFolder;
}

bool IsFolder(const std::string& strPath) {
    struct stat info {};
    return !strPath.empty() && ::stat(strPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Empty stays empty, since adding a slash would turn it into the root folder.
std::string WithSlash(std::string strFolder) {
    if (!strFolder.empty() && strFolder.back() != '/')
        strFolder += '/';
    return strFolder;
}
} // namespace

std::string SourceDialogFolder() {
    // Checked again at each call, as the folder may have been deleted since it was stored.
    if (IsFolder(LastFolder()))
        return LastFolder();
    std::string strConfigured;
    LoadFileLocation(strConfigured, FLOC_SourceFileDirectory);
    if (IsFolder(strConfigured))
        return WithSlash(strConfigured);
    const char* pszHome = std::getenv("HOME");
    return pszHome && IsFolder(pszHome) ? WithSlash(pszHome) : std::string();
}

void RememberSourceDialogFolder(const std::string& strPath) {
    const std::string strFolder = PathDriveDir(strPath);
    // A path without an existing folder leaves the earlier choice in place.
    if (IsFolder(strFolder))
        LastFolder() = WithSlash(strFolder);
}

void ResetSourceDialogFolderForTests() {
    LastFolder().clear();
}

bool IsShippedSampleProgram(const std::string& strPath) {
    std::string strSamples;
    LoadFileLocation(strSamples, FLOC_SampleProgramDirectory);
    if (strPath.empty() || strSamples.empty())
        return false;
    // Compared as the files they name, so another spelling of the same folder counts too.
    std::error_code error;
    // The weak form also accepts a file that does not exist yet.
    const std::filesystem::path samples = std::filesystem::weakly_canonical(strSamples, error);
    const std::filesystem::path file = std::filesystem::weakly_canonical(strPath, error);
    if (error || samples.empty())
        return false;
    auto itFile = file.begin();
    for (auto itSamples = samples.begin(); itSamples != samples.end(); ++itSamples, ++itFile) {
        if (itSamples->empty())
            continue; // the trailing separator of a folder
        if (itFile == file.end() || *itFile != *itSamples)
            return false;
    }
    // Something must be left over below the folder: with samples at /s/demo, /s/demo/x.cpp counts,
    // but /s/demo itself does not.
    return itFile != file.end();
}
