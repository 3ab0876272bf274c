/*
 * Refuses anything but regular files when reading, and writes by filling a temporary file that
 * then takes the target's place. Write and Finish need m_fd open and Commit needs it closed, so
 * the order is Create, Write, Finish, Commit; a step that fails cleans up through Fail and
 * Abandon, after which the later steps answer false. The fault settings and their counts are
 * globals shared by all CAtomicFile objects. The remaining helpers make folders and work out the
 * paths of the configuration, the program and its data.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#ifndef VELTRA_BUILD_ROOT
#define VELTRA_BUILD_ROOT ""
#endif
#ifndef VELTRA_INSTALLED_DATA
#define VELTRA_INSTALLED_DATA "../share/veltra/"
#endif

namespace platform {

namespace {
void SetError(std::string* pError, const std::string& strWhat, int nErr) {
    if (pError)
        *pError = strWhat + ": " + std::strerror(nErr);
}

bool RefuseUnlessRegular(const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return false;
    // Callers read the reason from errno, and a successful stat sets none, so it is set here.
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return true;
}
} // namespace

int OpenFileToRead(const std::string& strPath) {
    struct stat st {};
    if (strPath.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (::stat(strPath.c_str(), &st) != 0 || RefuseUnlessRegular(st))
        return -1;
    // Should the name have become a pipe since the look, the open does not wait for a writer.
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    // The name may stand for another file since the first look, so the check is repeated on the
    // descriptor, which can no longer change.
    if (::fstat(fd, &st) != 0 || RefuseUnlessRegular(st)) {
        // close may overwrite errno, so the reason is saved across it.
        const int nErr = errno;
        ::close(fd);
        errno = nErr;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool IsReadableFile(const std::string& strPath) {
    const int fd = OpenFileToRead(strPath);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool ReadWholeFile(const std::string& strPath, std::string& bytes, std::string* pError) {
    bytes.clear();
    int fd = OpenFileToRead(strPath);
    if (fd < 0) {
        const int nErr = errno;
        // EINVAL here means a device, pipe or the like, for which the system's own "Invalid
        // argument" would tell the user nothing.
        if (nErr == EINVAL && pError)
            *pError = "Cannot read '" + strPath + "': it is no regular file";
        else
            SetError(pError, (nErr == EISDIR ? "Cannot read '" : "Cannot open '") + strPath + "'", nErr);
        errno = nErr;
        return false;
    }
    char buffer[32768];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int nErr = errno;
            ::close(fd);
            // bytes still holds what was read before the error, so a caller must go by the return
            // value and not by the contents.
            SetError(pError, "Cannot read '" + strPath + "'", nErr);
            errno = nErr;
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}

// ---- atomic replacement ---------------------------------------------------------------------------

namespace {

FileWriteFaults g_faults;
struct FaultCounts {
    int nWrites = 0, nFlushes = 0, nRenames = 0, nInjected = 0;
} g_counts;

// Counts the call of its kind; true when the seam makes this one fail.
bool Inject(int& nCount, int nFailAt) {
    ++nCount;
    // With nFailAt 2 only the second call fails; with bPersistent set as well, the second, third
    // and all later ones do.
    const bool bFail = nFailAt > 0 && (nCount == nFailAt || (g_faults.bPersistent && nCount > nFailAt));
    if (bFail)
        ++g_counts.nInjected;
    return bFail;
}

} // namespace

void SetFileWriteFaults(const FileWriteFaults& faults) {
    g_faults = faults;
    g_counts = FaultCounts{};
}

int GetInjectedFileWriteFaults() {
    return g_counts.nInjected;
}

std::string ResolveSymbolicLinks(const std::string& strPath) {
    std::string strCurrent = strPath;
    for (int nHops = 0; nHops < 40; ++nHops) { // the kernel's own limit on a chain of links
        struct stat st {};
        if (::lstat(strCurrent.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return strCurrent;
        std::string strLink(size_t(PATH_MAX), '\0');
        const ssize_t n = ::readlink(strCurrent.c_str(), strLink.data(), strLink.size());
        if (n <= 0)
            return strCurrent;
        // readlink gives a length and no terminator, so the buffer is cut to what was filled.
        strLink.resize(size_t(n));
        // A relative link counts from the folder that holds it: "/a/b" pointing to "c" becomes
        // "/a/c".
        if (strLink[0] != '/') {
            const size_t nSlash = strCurrent.find_last_of('/');
            strLink =
                (nSlash == std::string::npos ? std::string() : strCurrent.substr(0, nSlash + 1)) + strLink;
        }
        strCurrent = strLink;
    }
    return strCurrent;
}

namespace {
std::string FolderPart(const std::string& strPath) {
    const size_t nSlash = strPath.find_last_of('/');
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
}
} // namespace

// m_strTarget is built from m_strPath, not from strPathIn, which has been moved from by then; this
// relies on m_strPath being declared first in the class.
CAtomicFile::CAtomicFile(std::string strPathIn, std::string strTempTemplate)
    : m_strPath(std::move(strPathIn)), m_strTarget(ResolveSymbolicLinks(m_strPath)) {
    if (strTempTemplate.empty()) {
        m_strTemp = m_strTarget + ".tmpXXXXXX";
    } else if (m_strTarget != m_strPath && FolderPart(strTempTemplate) == FolderPart(m_strPath)) {
        // The rename only works within one file system: the temporary goes beside the target.
        m_strTemp = FolderPart(m_strTarget) + strTempTemplate.substr(FolderPart(strTempTemplate).size());
    } else {
        m_strTemp = std::move(strTempTemplate);
    }
}

CAtomicFile::~CAtomicFile() {
    Abandon();
}

// The message is made first and errno set last, because the close and unlink in Abandon may change
// errno.
void CAtomicFile::Fail(const std::string& strWhat, int nErr) {
    m_nErrno = nErr;
    m_strError = strWhat + ": " + std::strerror(nErr);
    Abandon();
    errno = nErr;
}

// May run more than once, from Fail and again from the destructor: clearing m_fd and m_bTempMade
// leaves the second run nothing to do. After a commit the temporary's name is no longer ours to
// remove.
void CAtomicFile::Abandon() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_bTempMade && !m_bCommitted)
        ::unlink(m_strTemp.c_str());
    m_bTempMade = false;
}

bool CAtomicFile::Create(unsigned nNewFileMode) {
    if (g_faults.bFailCreate) {
        ++g_counts.nInjected;
        Fail("Cannot create a temporary file beside '" + m_strPath + "'", EACCES);
        return false;
    }
    // mkostemp replaces the X's inside m_strTemp itself, so the later rename and unlink use the
    // name really made.
    m_fd = ::mkostemp(m_strTemp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        Fail("Cannot create a temporary file beside '" + m_strPath + "'", errno);
        return false;
    }
    m_bTempMade = true;
    // An existing file keeps its permissions.
    struct stat old {};
    // mkostemp makes the file readable by its owner only, so the mode must be set in either case;
    // fchmod is not narrowed by the umask, so a new file gets exactly nNewFileMode.
    const bool bExists = ::stat(m_strTarget.c_str(), &old) == 0;
    ::fchmod(m_fd, bExists ? (old.st_mode & 07777) : mode_t(nNewFileMode));
    m_bInPlace = bExists && S_ISREG(old.st_mode) && old.st_nlink > 1;
    return true;
}

bool CAtomicFile::Write(const void* pData, size_t nSize) {
    if (m_fd < 0)
        return false;
    if (Inject(g_counts.nWrites, g_faults.nFailWrite)) {
        Fail("Cannot write '" + m_strPath + "'", ENOSPC);
        return false;
    }
    const char* p = static_cast<const char*>(pData);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped until none
    // are left.
    while (nSize > 0) {
        ssize_t n = ::write(m_fd, p, nSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("Cannot write '" + m_strPath + "'", errno);
            return false;
        }
        p += n;
        nSize -= size_t(n);
    }
    return true;
}

bool CAtomicFile::Finish() {
    if (m_fd < 0)
        return false;
    if (Inject(g_counts.nFlushes, g_faults.nFailFlush)) {
        Fail("Cannot write '" + m_strPath + "'", EIO);
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // a file with missing contents.
    if (::fsync(m_fd) != 0) {
        Fail("Cannot write '" + m_strPath + "'", errno);
        return false;
    }
    const int fd = m_fd;
    // Cleared before the close, so that a failing close does not make Abandon close the same
    // descriptor number a second time.
    m_fd = -1;
    if (::close(fd) != 0) {
        Fail("Cannot write '" + m_strPath + "'", errno);
        return false;
    }
    return true;
}

bool CAtomicFile::Commit() {
    if (!m_bTempMade || m_fd >= 0)
        return false; // not made, or not finished
    if (Inject(g_counts.nRenames, g_faults.nFailRename)) {
        Fail("Cannot replace '" + m_strPath + "'", EIO);
        return false;
    }
    // If the copy fails the temporary is still whole, and control falls through to the rename.
    if (m_bInPlace && CopyTempIntoTarget()) {
        ::unlink(m_strTemp.c_str());
        m_bCommitted = true;
        return true;
    }
    if (::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        Fail("Cannot replace '" + m_strPath + "'", errno);
        return false;
    }
    m_bCommitted = true;
    return true;
}

bool CAtomicFile::CopyTempIntoTarget() {
    std::string bytes;
    if (!ReadWholeFile(m_strTemp, bytes))
        return false;
    // Truncating the existing file keeps its inode, which is what the other hard links share; a
    // rename would part them from this name.
    const int fd = ::open(m_strTarget.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool bOk = true;
    const char* p = bytes.data();
    size_t nLeft = bytes.size();
    while (bOk && nLeft > 0) {
        const ssize_t n = ::write(fd, p, nLeft);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as a failure, so the loop cannot spin for ever.
        bOk = n > 0;
        if (bOk)
            p += n, nLeft -= size_t(n);
    }
    bOk = bOk && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when an earlier step failed.
    return ::close(fd) == 0 && bOk;
}

bool WriteFileAtomically(const std::string& strPath, const std::string& bytes, std::string* pError) {
    CAtomicFile file(strPath);
    const bool bOk =
        file.Create(0644) && file.Write(bytes.data(), bytes.size()) && file.Finish() && file.Commit();
    if (!bOk && pError)
        *pError = file.GetError();
    return bOk;
}

bool MakeFolders(const std::string& strPath) {
    if (strPath.empty())
        return false;
    std::string strSoFar;
    size_t nPos = 0;
    while (nPos != std::string::npos) {
        // Searching from nPos + 1 skips a leading slash: "/a/b" makes "/a" and then "/a/b". The
        // mkdir results are ignored, since a folder that exists also fails there; the stat at the
        // end decides.
        nPos = strPath.find('/', nPos + 1);
        strSoFar = strPath.substr(0, nPos);
        if (!strSoFar.empty())
            ::mkdir(strSoFar.c_str(), 0755);
    }
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string UserConfigFolder() {
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    std::string strBase;
    // An empty variable counts as unset. With HOME missing too, the folder becomes
    // "./.config/veltra".
    if (pszConfig && *pszConfig)
        strBase = pszConfig;
    else {
        const char* pszHome = std::getenv("HOME");
        strBase = std::string(pszHome ? pszHome : ".") + "/.config";
    }
    return strBase + "/veltra";
}

void* LoadLibraryAt(const std::string& strAbsolutePath) {
    // dlopen looks a bare name up in the system's library folders, so only a full path is let
    // through.
    if (strAbsolutePath.empty() || strAbsolutePath[0] != '/')
        return nullptr;
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at a later call into
    // it.
    return ::dlopen(strAbsolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::string ExecutablePath() {
    char buffer[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return std::string();
    return std::string(buffer, size_t(n));
}

const char* BuildTreeRoot() {
    return VELTRA_BUILD_ROOT;
}

const char* InstalledDataFolder() {
    return VELTRA_INSTALLED_DATA;
}

} // namespace platform
