#include "app/text_documents.h"

#include "core/info_output.h"

#include "core/paths.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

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
} // namespace

// "\\" is a separator only in names written by the Windows program; here a file name may hold
// one. A name that exists, or whose folder exists as written while the converted one's does not,
// is kept as it is.
std::string NormalizeDocumentPath(const std::string& strPath) {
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
