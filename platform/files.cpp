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

#ifndef VELTRA_BUILD_ROOT
#define VELTRA_BUILD_ROOT ""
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

bool WriteFileAtomically(const std::string& strPath, const std::string& bytes, std::string* pError) {
    std::string strTemp = strPath + ".tmpXXXXXX";
    int fd = ::mkostemp(strTemp.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(pError, "Cannot create a temporary file beside '" + strPath + "'", errno);
        return false;
    }
    // Keep the old file's permissions where there is one.
    struct stat old {};
    mode_t mode = 0644;
    if (::stat(strPath.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    ::fchmod(fd, mode);
    size_t nDone = 0;
    while (nDone < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + nDone, bytes.size() - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int nErr = errno;
            ::close(fd);
            ::unlink(strTemp.c_str());
            SetError(pError, "Cannot write '" + strPath + "'", nErr);
            errno = nErr;
            return false;
        }
        nDone += size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int nErr = errno;
        ::unlink(strTemp.c_str());
        SetError(pError, "Cannot write '" + strPath + "'", nErr);
        errno = nErr;
        return false;
    }
    if (::rename(strTemp.c_str(), strPath.c_str()) != 0) {
        int nErr = errno;
        ::unlink(strTemp.c_str());
        SetError(pError, "Cannot replace '" + strPath + "'", nErr);
        errno = nErr;
        return false;
    }
    return true;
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

const char* BuildTreeRoot() { return VELTRA_BUILD_ROOT; }

} // namespace platform
