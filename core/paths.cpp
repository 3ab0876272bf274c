/*
 * Splits and builds path texts, reads and changes file attributes, and works out where the
 * program's own data and libraries lie. The path functions share one splitter, so they agree on
 * what counts as drive, folder, title and extension. The program folder is derived from the
 * executable's path, then cached under a mutex, and the library search tries it after the
 * executable's own folder. Robot file names go through the same splitter before being shortened to
 * 15 characters.
 */
#include "core/paths.h"

#include "platform/files.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// The extensions stand without a dot, the form PathTitleAndExtension returns; PathExtension keeps
// the dot.
const char* const g_apszNxtFileTypes[9] = {"rso", "rxe", "rpg", "rtm", "rdt", "rms", "sys", "tmp", "ric"};

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The four parts put together again give the path, with the folder's '\' turned into '/', as long
// as no part was cut. The folder keeps its trailing separator and the extension its dot, so
// callers join them without adding anything.
struct SplitPath {
    std::string strDrive, strDir, strTitle, strExt;
};

// "C:\nxt\a.b.rxe" gives drive "C:", folder "/nxt/", title "a.b" and extension ".rxe".
SplitPath Split(const std::string& strPath) {
    SplitPath parts;
    size_t nStart = 0;
    if (strPath.size() >= 2 && std::isalpha(static_cast<unsigned char>(strPath[0])) && strPath[1] == ':') {
        parts.strDrive = strPath.substr(0, 2);
        nStart = 2;
    }
    size_t nLastSep = std::string::npos;
    for (size_t i = nStart; i < strPath.size(); ++i)
        if (IsSeparator(strPath[i]))
            nLastSep = i;
    size_t nNameStart = nStart;
    if (nLastSep != std::string::npos) {
        parts.strDir = strPath.substr(nStart, nLastSep + 1 - nStart);
        for (char& c : parts.strDir)
            if (c == '\\')
                c = '/';
        nNameStart = nLastSep + 1;
    }
    std::string strName = strPath.substr(nNameStart);
    // Only the name is searched, so a dot in a folder's name does not start an extension. A name
    // such as ".cfg" has an empty title and is all extension.
    size_t nDot = strName.rfind('.');
    if (nDot == std::string::npos)
        parts.strTitle = strName;
    else {
        parts.strTitle = strName.substr(0, nDot);
        parts.strExt = strName.substr(nDot);
    }
    // Each part is at most 260 characters, as the splitter of stored paths allows.
    for (std::string* p : {&parts.strDrive, &parts.strDir, &parts.strTitle, &parts.strExt})
        if (p->size() > 260)
            p->resize(260);
    return parts;
}

// Changes bytes one for one, so a position found in the result is valid in the original text too.
// The cast is needed because toupper is undefined for negative char values.
std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Guards g_strProgramFolder, where an empty text means not yet computed.
std::mutex g_programFolderMutex;
std::string g_strProgramFolder;

bool InBuildTree(const std::string& strFolder) {
    std::string strRoot = platform::BuildTreeRoot();
    if (strRoot.empty())
        return false;
    // The closing '/' makes the prefix end at a whole folder name: root "/src/app" must not match
    // "/src/app2/".
    if (strRoot.back() != '/')
        strRoot += '/';
    return strFolder.compare(0, strRoot.size(), strRoot) == 0;
}

} // namespace

std::string PathDriveDir(const std::string& strPath) {
    SplitPath p = Split(strPath);
    return p.strDrive + p.strDir;
}

std::string PathFileName(const std::string& strPath) {
    SplitPath p = Split(strPath);
    return p.strTitle + p.strExt;
}

std::string PathFileTitle(const std::string& strPath) {
    return Split(strPath).strTitle;
}

std::string PathExtension(const std::string& strPath) {
    return Split(strPath).strExt;
}

void PathTitleAndExtension(const std::string& strPath, std::string& strTitle, std::string& strExtension) {
    SplitPath p = Split(strPath);
    strTitle = p.strTitle;
    strExtension = p.strExt.empty() ? std::string() : p.strExt.substr(1);
}

// Takes the extension without its dot, since the dot is added here. A path that had no extension
// gains one.
std::string PathReplaceExtension(const std::string& strPath, const std::string& strExtension) {
    SplitPath p = Split(strPath);
    return p.strDrive + p.strDir + p.strTitle + "." + strExtension;
}

std::string SlashesToBackslashes(const std::string& strPath) {
    std::string s = strPath;
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// Expects a bare name, since the last dot is sought in the whole text. The extension is handed
// back even when the answer is false: "a.c" gives "c" and false.
bool HasThreeCharExtension(const std::string& strName, std::string* pExtension) {
    size_t nDot = strName.rfind('.');
    if (nDot == std::string::npos) {
        if (pExtension)
            pExtension->clear();
        return false;
    }
    std::string strExt = strName.substr(nDot + 1);
    if (pExtension)
        *pExtension = strExt;
    return strExt.size() == 3;
}

bool FileExists(const std::string& strPath, std::string* pReportedName) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder and a link whose target is gone both
    // count as missing.
    bool bFile = !strPath.empty() && ::stat(strPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    if (pReportedName)
        *pReportedName = strPath; // names here are case-sensitive: the reported name is the given one
    return bFile;
}

bool IsFileReadOnly(const std::string& strPath) {
    struct stat st {};
    if (::stat(strPath.c_str(), &st) != 0)
        return false;
    // Read-only means that nobody has a write bit: mode 0444 is, 0644 is not. A file that cannot
    // be examined was already answered with false.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void SetFileReadOnly(const std::string& strPath, bool bClear) {
    struct stat st {};
    if (::stat(strPath.c_str(), &st) != 0)
        return;
    // Keeps the permission bits and drops the file type that st_mode also carries.
    mode_t mode = st.st_mode & 07777;
    // Clearing gives write permission back to the owner alone, while setting takes it from
    // everyone: 0664 becomes 0444, and clearing then gives 0644, not 0664.
    mode = bClear ? (mode | S_IWUSR) : (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
    ::chmod(strPath.c_str(), mode);
}

// Refuses folders, whereas GetFileModTime64 accepts them. In both, nTime is left untouched on
// failure.
bool GetFileModTime(const std::string& strPath, uint32_t& nTime) {
    struct stat st {};
    if (::stat(strPath.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    nTime = uint32_t(st.st_mtime);
    return true;
}

bool GetFileModTime64(const std::string& strPath, int64_t& nTime) {
    struct stat st {};
    if (::stat(strPath.c_str(), &st) != 0)
        return false;
    nTime = int64_t(st.st_mtime);
    return true;
}

// Shows the time in the local time zone, and gives an empty text when the time cannot be converted
// or does not fit the buffer.
std::string FormatTime64(int64_t nTime) {
    time_t t = time_t(nTime);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return std::string();
    char buffer[64];
    if (std::strftime(buffer, sizeof buffer, "%b/%d/%Y %H:%M", &local) == 0)
        return std::string();
    return buffer;
}

std::string FormatFileTime(uint32_t nTime) {
    // Widening from unsigned keeps values above 0x7FFFFFFF positive.
    return FormatTime64(int64_t(nTime));
}

bool DeleteFileToRecycleBin(const std::string& strPath) {
    return platform::MoveFileToTrash(strPath);
}

std::string GetProgramFileName() {
    return platform::ExecutablePath();
}

std::string PathInProgramFolder() {
    return PathDriveDir(GetProgramFileName());
}

namespace {

// What marks a folder as the program folder: the system include at its default place.
constexpr const char* kProgramDataMarker = "Includes/VeltraIncludes.h";

// folder + relative, with each leading "../" taking one folder off; ends with '/'.
std::string FolderRelativeTo(std::string strFolder, std::string strRelative) {
    // "/opt/app/bin/" with "../share/app" first loses "bin/" and then gives "/opt/app/share/app/".
    while (strRelative.compare(0, 3, "../") == 0) {
        strRelative.erase(0, 3);
        // Leaves the root "/" as it is, and keeps size() - 2 from wrapping round on a shorter
        // text.
        if (strFolder.size() > 1) {
            size_t nSlash = strFolder.find_last_of('/', strFolder.size() - 2);
            strFolder.erase(nSlash == std::string::npos ? 0 : nSlash + 1);
        }
    }
    std::string strResult = strFolder + strRelative;
    if (!strResult.empty() && strResult.back() != '/')
        strResult += '/';
    return strResult;
}

} // namespace

// Tries the candidates in order and takes the first that holds the marker file. When none does,
// the executable's folder is the answer, shortened only if it lies in the build tree.
std::string ProgramFolderFromExecutable(const std::string& strExePath, const std::string& strBuildRoot,
                                        const std::string& strInstalledData) {
    std::string strFolder = PathDriveDir(strExePath);
    if (FileExists(strFolder + kProgramDataMarker))
        return strFolder;
    if (!strInstalledData.empty()) {
        std::string strData = FolderRelativeTo(strFolder, strInstalledData);
        if (FileExists(strData + kProgramDataMarker))
            return strData;
    }
    std::string strRoot = strBuildRoot;
    if (strRoot.empty())
        return strFolder;
    if (strRoot.back() != '/')
        strRoot += '/';
    if (strFolder.compare(0, strRoot.size(), strRoot) != 0)
        return strFolder;
    // The search ignores case because it runs on the upper-case copy. For "/w/Release/bin/" the
    // match is at 2 and erasing starts at 3, which leaves "/w/" with its closing slash.
    size_t nPos = Upper(strFolder).find("/RELEASE/", 1);
    if (nPos != std::string::npos)
        strFolder.erase(nPos + 1, 30);
    return strFolder;
}

std::string GetProgramFolder() {
    // Held during the computation as well, so threads that arrive together wait for one result.
    // The caller receives a copy and needs no lock.
    std::lock_guard<std::mutex> hold(g_programFolderMutex);
    if (g_strProgramFolder.empty())
        g_strProgramFolder = ProgramFolderFromExecutable(GetProgramFileName(), platform::BuildTreeRoot(),
                                                         platform::InstalledDataFolder());
    return g_strProgramFolder;
}

void ResetProgramFolderForTests(const std::string& strFolder) {
    std::lock_guard<std::mutex> hold(g_programFolderMutex);
    g_strProgramFolder = strFolder;
}

// On success strPath is the file found and strName is unchanged. On failure both hold the last
// path tried, so a caller that still needs the original name must keep its own copy.
bool FindLibraryPath(std::string& strName, std::string& strPath) {
    // Only an absolute name is taken as it stands: a relative one would depend on the current folder.
    if (!strName.empty() && strName[0] == '/' && FileExists(strName)) {
        strPath = strName;
        return true;
    }
    std::string strTry = PathInProgramFolder() + strName;
    if (FileExists(strTry)) {
        strPath = strTry;
        return true;
    }
    std::string strFolder = GetProgramFolder();
    strTry = strFolder + strName;
    if (FileExists(strTry)) {
        strPath = strTry;
        return true;
    }
    if (InBuildTree(strFolder)) {
        // The first of these names that occurs in the folder decides, in list order and not by
        // position. The names are matched with their case.
        for (const char* pszBuild : {"/ZEZ_Adid/", "/Debug/", "/Release/"}) {
            size_t nPos = strFolder.find(pszBuild, 1);
            if (nPos == std::string::npos)
                continue;
            std::string strCut = strFolder;
            strCut.erase(nPos + 1, 30);
            strTry = strCut + strName;
            if (FileExists(strTry)) {
                strPath = strTry;
                return true;
            }
            break;
        }
    }
    strPath = strTry;
    strName = strTry;
    return false;
}

void* LoadProgramLibrary(const std::string& strName) {
    // FindLibraryPath may overwrite the name it is given, so it works on a copy.
    std::string strCopy = strName, strPath;
    if (!FindLibraryPath(strCopy, strPath))
        return nullptr;
    return platform::LoadLibraryAt(strPath);
}

// Strips folder and extension from strName, handing the extension back without its dot. Gaps are
// removed from the left, spaces before underscores, only while the title is too long, and the
// letter after each gap becomes a capital. "line follow test" has 16 characters, so one space goes
// and "lineFollow test" stays at 15.
bool ShortenRobotFileName(std::string& strName, std::string& strExtension) {
    if (strName.empty())
        return false;
    std::string strTitle;
    PathTitleAndExtension(strName, strTitle, strExtension);
    for (char cGap : {' ', '_'}) {
        while (strTitle.size() > 15) {
            size_t nPos = strTitle.find(cGap);
            if (nPos == std::string::npos)
                break;
            strTitle.erase(nPos, 1);
            if (nPos < strTitle.size())
                strTitle[nPos] = char(std::toupper(static_cast<unsigned char>(strTitle[nPos])));
        }
    }
    // Cuts what is still too long once no gaps are left.
    if (strTitle.size() > 15)
        strTitle.resize(15);
    strName = strTitle;
    return true;
}

// The given extension wins, then the name's own, then "rxe": with a null pszExtension, "a.ric"
// stays as it is and "a" becomes "a.rxe". The 15-character limit covers the title alone, so the
// result can be longer.
bool AddRobotFileExtension(std::string& strName, const char* pszExtension) {
    std::string strOwn;
    if (!ShortenRobotFileName(strName, strOwn))
        return false;
    if (pszExtension && *pszExtension)
        strName += std::string(".") + pszExtension;
    else if (!strOwn.empty())
        strName += "." + strOwn;
    else
        strName += ".rxe";
    return true;
}

void FormatSystemError(int nError, std::string& strText) {
    // Gives null for a number the C library does not know, which selects the "Unknown" text below.
    const char* pszText = strerrordesc_np(nError);
    char buffer[512];
    if (pszText) {
        std::string strMessage = pszText;
        while (!strMessage.empty() &&
               (strMessage.back() == '\t' || strMessage.back() == '\r' || strMessage.back() == '\n'))
            strMessage.pop_back();
        std::snprintf(buffer, sizeof buffer, "Err\t%d(0x%X):\t%s", nError, unsigned(nError),
                      strMessage.c_str());
    } else
        std::snprintf(buffer, sizeof buffer, "Err\t%d(0x%X):\tUnknown\tmessage", nError, unsigned(nError));
    strText = buffer;
}

// Reads errno, so call it straight after the failing call, before another library call can change
// the value.
void FormatWin32Error(std::string& strText) {
    FormatSystemError(errno, strText);
}
