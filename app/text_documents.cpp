#include "app/text_documents.h"

#include "core/info_output.h"

#include "core/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
CTextLine* MakeColouredInfoLine(const CSourcePosition& position, uint32_t nRefId, int /*nTextLength*/) {
    return new CColoredTextLine(15, position, nRefId, 0);
}

std::string Lower(std::string strText) {
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return strText;
}
} // namespace

CVeltraDocTextInfo* g_apInfoDocuments[16] = {};

CVeltraDocTextInfo::CVeltraDocTextInfo() {
    pfnLineFactory = &MakeColouredInfoLine;
}

CVeltraDocTextInfo::~CVeltraDocTextInfo() {
    // Writers on other threads look the message log up under "debugText".
    platform::CNamedLockGuard lock(g_debugTextLock);
    for (CVeltraDocTextInfo*& pEntry : g_apInfoDocuments)
        if (pEntry == this)
            pEntry = nullptr;
}

namespace {
bool PathExists(const std::string& strPath) {
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0;
}
std::string FolderOfPath(const std::string& strPath) {
    const size_t nSlash = strPath.find_last_of('/');
    return nSlash == std::string::npos ? std::string(".") : strPath.substr(0, nSlash + 1);
}

// "\\" is a separator only in names written by the Windows program; here a file name may hold
// one. A name that exists, or whose folder exists as written while the converted one's does not,
// is kept as it is.
std::string WithSlashes(const std::string& strPath) {
    if (strPath.find('\\') == std::string::npos)
        return strPath;
    std::string strOut = strPath;
    std::replace(strOut.begin(), strOut.end(), '\\', '/');
    if (PathExists(strOut))
        return strOut;
    if (PathExists(strPath) || (PathExists(FolderOfPath(strPath)) && !PathExists(FolderOfPath(strOut))))
        return strPath;
    return strOut;
}

// The path from the root, without "." and "..": the names the user gave are kept (a symbolic link
// stays a link), and ".." goes up from where the path before it leads, as the system goes (after
// a link, to the parent of the link's target).
std::string FullPath(const std::string& strPath) {
    // A stored path is full already: it goes back as it is, without a walk over its names.
    if (strPath.front() == '/' && (strPath.size() == 1 || strPath.back() != '/') &&
        strPath.find("//") == std::string::npos && strPath.find("/./") == std::string::npos &&
        strPath.find("/../") == std::string::npos && !strPath.ends_with("/.") && !strPath.ends_with("/.."))
        return strPath;
    std::string strFull = strPath;
    if (strFull.front() != '/') {
        char szFolder[4096];
        if (!::getcwd(szFolder, sizeof szFolder))
            return strPath;
        strFull = std::string(szFolder) + "/" + strFull;
    }
    std::vector<std::string> parts;
    auto Joined = [&parts] {
        std::string strJoined;
        for (const std::string& strPart : parts)
            strJoined += "/" + strPart;
        return strJoined.empty() ? std::string("/") : strJoined;
    };
    size_t nStart = 0;
    while (nStart <= strFull.size()) {
        size_t nEnd = strFull.find('/', nStart);
        if (nEnd == std::string::npos)
            nEnd = strFull.size();
        const std::string strPart = strFull.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (strPart.empty() || strPart == ".")
            continue;
        if (strPart != "..") {
            parts.push_back(strPart);
            continue;
        }
        if (char* pszReal = ::realpath(Joined().c_str(), nullptr)) {
            const std::string strReal = pszReal;
            std::free(pszReal);
            parts.clear();
            for (size_t nAt = 1; nAt < strReal.size();) {
                const size_t nNext = std::min(strReal.find('/', nAt), strReal.size());
                parts.push_back(strReal.substr(nAt, nNext - nAt));
                nAt = nNext + 1;
            }
        }
        if (!parts.empty())
            parts.pop_back();
    }
    return Joined();
}
} // namespace

// A document keeps the full path of its file from the moment it is named: the workspace, the
// recent files and the last project name the same file whatever folder a later run starts in.
std::string NormalizeDocumentPath(const std::string& strPath) {
    const std::string strSlashed = WithSlashes(strPath);
    return strSlashed.empty() ? strSlashed : FullPath(strSlashed);
}

// The files of this system are case-sensitive: two paths differing only in case are taken as
// one document only when they cannot be two files, so an edit never lands in the wrong file.
bool IsSameDocumentPath(const std::string& strA, const std::string& strB) {
    std::string a = NormalizeDocumentPath(strA), b = NormalizeDocumentPath(strB);
    if (a == b)
        return true;
    if (a.empty() || b.empty() || Lower(a) != Lower(b))
        return false;
    struct stat stA {
    }, stB{};
    bool bA = ::stat(a.c_str(), &stA) == 0, bB = ::stat(b.c_str(), &stB) == 0;
    if (bA && bB)
        return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
    return true;
}

std::string MakeSourceTitle(const std::string& strPath, const std::string& strTitle, bool bModified) {
    std::string strName = strPath.empty() ? PathFileName(strTitle) : PathFileName(strPath);
    if (bModified)
        strName += "*";
    return strName;
}

std::string MakeDefaultSaveName(const std::string& strTitle, const std::string& strExtension) {
    std::string strName = strTitle;
    if (!strName.empty() && strName.back() == '*')
        strName.pop_back();
    size_t cut = strName.find_first_of(":/\\");
    if (cut != std::string::npos)
        strName.erase(cut);
    if (!strExtension.empty())
        strName += strExtension;
    return strName;
}
