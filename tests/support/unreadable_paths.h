// The names of things that are no file to read, for the tests of every reader of a file a user or a
// setting names: a folder, a named pipe (whose open waits for a writer), a device that never ends,
// an empty device, and a file without read permission (readable all the same by root, so that row is
// left out when the tests run as root).
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct UnreadablePath {
    const char* pszWhat;
    std::string strPath;
};

// Made in strFolder (which exists): each name there is new.
inline std::vector<UnreadablePath> MakeUnreadablePaths(const std::string& strFolder) {
    namespace fs = std::filesystem;
    std::vector<UnreadablePath> rows;
    const std::string strDir = strFolder + "/a-folder.mot";
    fs::create_directories(strDir);
    rows.push_back({"a folder", strDir});
    const std::string strPipe = strFolder + "/a-pipe.mot";
    ::unlink(strPipe.c_str());
    if (::mkfifo(strPipe.c_str(), 0644) == 0)
        rows.push_back({"a named pipe", strPipe});
    rows.push_back({"a device that never ends", "/dev/zero"});
    rows.push_back({"an empty device", "/dev/null"});
    if (::geteuid() != 0) {
        const std::string strLocked = strFolder + "/no-read.mot";
        if (std::FILE* pFile = std::fopen(strLocked.c_str(), "w")) {
            std::fputs("S9030000FC\n", pFile);
            std::fclose(pFile);
        }
        ::chmod(strLocked.c_str(), 0200);
        rows.push_back({"a file without read permission", strLocked});
    }
    return rows;
}
