#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gio.h>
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
} // namespace

bool ReadWholeFile(const std::string& strPath, std::string& bytes, std::string* pError) {
    bytes.clear();
    int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(pError, "Cannot open '" + strPath + "'", errno);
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

CAtomicFile::CAtomicFile(std::string strPathIn, std::string strTempTemplate)
    : m_strPath(std::move(strPathIn)),
      m_strTemp(strTempTemplate.empty() ? m_strPath + ".tmpXXXXXX" : std::move(strTempTemplate)) {}

CAtomicFile::~CAtomicFile() {
    Abandon();
}

void CAtomicFile::Fail(const std::string& strWhat, int nErr) {
    m_nErrno = nErr;
    m_strError = strWhat + ": " + std::strerror(nErr);
    Abandon();
    errno = nErr;
}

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
    m_fd = ::mkostemp(m_strTemp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        Fail("Cannot create a temporary file beside '" + m_strPath + "'", errno);
        return false;
    }
    m_bTempMade = true;
    // An existing file keeps its permissions.
    struct stat old {};
    ::fchmod(m_fd, ::stat(m_strPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : mode_t(nNewFileMode));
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
    if (::fsync(m_fd) != 0) {
        Fail("Cannot write '" + m_strPath + "'", errno);
        return false;
    }
    const int fd = m_fd;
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
    if (::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
        Fail("Cannot replace '" + m_strPath + "'", errno);
        return false;
    }
    m_bCommitted = true;
    return true;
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
    if (pszConfig && *pszConfig)
        strBase = pszConfig;
    else {
        const char* pszHome = std::getenv("HOME");
        strBase = std::string(pszHome ? pszHome : ".") + "/.config";
    }
    return strBase + "/veltra";
}

bool MoveFileToTrash(const std::string& strPath) {
    GFile* pFile = g_file_new_for_path(strPath.c_str());
    GError* pError = nullptr;
    gboolean bTrashed = g_file_trash(pFile, nullptr, &pError);
    if (pError)
        g_error_free(pError);
    g_object_unref(pFile);
    if (bTrashed)
        return true;
    return ::unlink(strPath.c_str()) == 0;
}

void* LoadLibraryAt(const std::string& strAbsolutePath) {
    if (strAbsolutePath.empty() || strAbsolutePath[0] != '/')
        return nullptr;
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
