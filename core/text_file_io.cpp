// Reading and saving text files: a file read in blocks into the line array, each line's text in
// its encoding, and saved so that the old file is never touched before the whole text is safely in
// a temporary file beside it; the temporary file then replaces the old one in one rename. The
// faults a test injects into the reading are set here too.
#include "core/text_document.h"

#include "core/text_encoding.h"

#include "core/file_locations.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
TextFileIoFaults g_ioFaults;

constexpr size_t kReadBlockSize = 32768;

// The first line break ('\r' or '\n') from p on, or pEnd. Eight bytes are tested at once while
// none of them is a break: a file is read once in each compile, its characters one by one.
const char* FindLineBreak(const char* p, const char* pEnd) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    while (pEnd - p >= 8) {
        uint64_t nEight;
        std::memcpy(&nEight, p, sizeof nEight);
        // A byte of x is zero exactly when (x - ones) & ~x has its high bit: the bytes equal to a
        // break are the zero bytes of the word with the break's value taken away.
        const uint64_t nLf = nEight ^ (kOnes * '\n');
        const uint64_t nCr = nEight ^ (kOnes * '\r');
        if ((((nLf - kOnes) & ~nLf) | ((nCr - kOnes) & ~nCr)) & kHighBits)
            break;
        p += 8;
    }
    while (p < pEnd && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Whether any of the n bytes has its top bit set: a file without one is ASCII, UTF-8 throughout.
bool HasNonAsciiByte(const char* p, size_t n) {
    uint64_t nBits = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t nEight;
        std::memcpy(&nEight, p + i, sizeof nEight);
        nBits |= nEight;
    }
    for (; i < n; ++i)
        nBits |= uint8_t(p[i]);
    return (nBits & 0x8080808080808080ull) != 0;
}

int TrimmedLength(const char* psz, int n) {
    while (n > 0 && (psz[n - 1] == ' ' || psz[n - 1] == '\t'))
        --n;
    return n;
}

std::string FolderOf(const std::string& strPath) {
    size_t nSlash = strPath.find_last_of("/\\");
    return nSlash == std::string::npos ? std::string("./") : strPath.substr(0, nSlash + 1);
}

std::string FileNameOf(const std::string& strPath) {
    size_t nSlash = strPath.find_last_of("/\\");
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// Reads one block; false on a read error (a real one or an injected one).
bool ReadBlock(int fd, char* pBuffer, size_t nSize, ssize_t& nRead, int& nBlockNumber) {
    ++nBlockNumber;
    if (g_ioFaults.nFailReadBlock == nBlockNumber) {
        errno = EIO;
        return false;
    }
    for (;;) {
        nRead = ::read(fd, pBuffer, nSize);
        if (nRead >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

void SetTextFileIoFaults(const TextFileIoFaults& faults) {
    g_ioFaults = faults;
}
const TextFileIoFaults& GetTextFileIoFaults() {
    return g_ioFaults;
}

// ---- Reading ----

bool CDocumentWithText::ReadTextFile(const std::string& strPath) {
    DeleteContents();
    ResetFileState();
    SetModifiedFlag(false);

    // Only a regular file is read: a device may never end and a named pipe may never be written,
    // so either is refused as a missing file is, before any byte is read.
    int fd = platform::OpenFileToRead(strPath);
    if (fd < 0)
        return false;
    struct stat st {};
    ::fstat(fd, &st);
    // A program of 100,000 lines is some 3 MB: a file far above that is no program, and read
    // whole it would hold the compile or the editor for seconds and its memory for ever.
    if (int64_t(st.st_size) > kMaxTextFileBytes) {
        ::close(fd);
        errno = EFBIG;
        return false;
    }
    bReadOnly = IsFileReadOnly(strPath);
    nFileTime = int64_t(st.st_mtime);
    std::unique_ptr<char[]> pBlock(new char[kReadBlockSize]);
    int nBlockNumber = 0;
    ssize_t nRead = 0;
    if (!ReadBlock(fd, pBlock.get(), kReadBlockSize, nRead, nBlockNumber)) {
        ::close(fd);
        return false;
    }
    // A UTF-8 byte-order mark (as Windows editors write) is no text: it is skipped here and written
    // back in front of the text when the file is saved.
    bByteOrderMark = nRead >= 3 && std::memcmp(pBlock.get(), kByteOrderMark, 3) == 0;
    size_t nSkip = bByteOrderMark ? 3 : 0;
    // Only a file with a byte above 127 has lines to check for UTF-8 once it is read.
    bool bNonAscii = HasNonAsciiByte(pBlock.get() + nSkip, size_t(nRead) - nSkip);
    m_lines.reserve(1024);

    // A line that lies within one block goes to its text line straight from the block; only a line
    // that crosses a block's end is gathered in strLine.
    std::string strLine;
    bool bAfterCR = false;
    int nLineNumber = 0;
    auto EndLine = [&](const char* pStart, const char* pEnd, uint32_t nRefId) {
        if (!strLine.empty()) {
            strLine.append(pStart, pEnd);
            pStart = strLine.data();
            pEnd = pStart + strLine.size();
        }
        int nLength = TrimmedLength(pStart, int(pEnd - pStart));
        if (m_lines.size() == m_lines.capacity())
            m_lines.reserve(m_lines.size() * 2); // each line moved a bounded number of times
        AddLine(CSourcePosition{0, nLineNumber}, nRefId, pStart, nLength, -1, false, 15);
        ++nLineNumber;
        strLine.clear();
    };
    bool bReadError = false;
    int nError = 0;
    int64_t nTotal = nRead;
    for (;;) {
        const char* p = pBlock.get() + nSkip;
        nSkip = 0;
        const char* const pBlockEnd = pBlock.get() + nRead;
        while (p < pBlockEnd) {
            const char* pBreak = FindLineBreak(p, pBlockEnd);
            if (pBreak > p)
                bAfterCR = false;
            if (pBreak == pBlockEnd) {
                strLine.append(p, pBreak);
                break;
            }
            if (*pBreak == '\r') {
                EndLine(p, pBreak, 0xFFFFFFFFu);
                bAfterCR = true;
            } else {
                if (!bAfterCR)
                    EndLine(p, pBreak, 0xFFFFFFFFu);
                bAfterCR = false; // the pair counts once; the next byte has no CR before it
            }
            p = pBreak + 1;
        }
        if (nRead == 0)
            break;
        if (!ReadBlock(fd, pBlock.get(), kReadBlockSize, nRead, nBlockNumber)) {
            bReadError = true;
            nError = errno;
            break;
        }
        // A file that grows while it is read stops at the same bound.
        nTotal += nRead;
        if (nTotal > kMaxTextFileBytes) {
            ::close(fd);
            DeleteContents();
            errno = EFBIG;
            return false;
        }
        bNonAscii = bNonAscii || HasNonAsciiByte(pBlock.get(), size_t(nRead));
    }
    ::close(fd);
    if (bReadError) {
        // A truncated text must never pass for the file: the open fails.
        DeleteContents();
        std::string strError;
        FormatSystemError(nError, strError);
        VeltraMessageBox("Error reading file '" + strPath + "'\n" + strError, MB_ICONERROR | MB_OK);
        return false;
    }
    EndLine(strLine.data(), strLine.data(), 0);
    if (m_lines.capacity() - m_lines.size() > m_lines.size() / 4)
        m_lines.shrink_to_fit(); // a large program's list of lines stays no larger than its lines
    // One encoding for the whole file: a single byte that is not UTF-8 makes every line 8-bit. Only
    // a file with a byte above 127 has lines to check.
    bEightBit = false;
    if (bNonAscii) {
        for (const auto& pLine : m_lines)
            if (!IsValidUtf8(std::string_view(pLine->GetText(), size_t(pLine->GetLength())))) {
                bEightBit = true;
                break;
            }
    }
    SetPathName(strPath, false);
    return true;
}

// ---- Saving ----

bool CDocumentWithText::SaveTextFile(const std::string& strPath) {
    bool bWasReadOnly = false;
    bool bPreserveReadOnly = false;
    struct stat stOld {};
    bool bOldExists = ::stat(strPath.c_str(), &stOld) == 0 && !S_ISDIR(stOld.st_mode);
    if (bOldExists && IsFileReadOnly(strPath)) {
        char szQuestion[4096];
        std::snprintf(szQuestion, sizeof szQuestion,
                      "File '%s' is read-only. \r\n \r\nDo you want to save anyway?", strPath.c_str());
        DontShowAgainAnswer answer =
            RunDontShowAgainDlg(szQuestion, "Preserve Read/Only Attribute", MB_OKCANCEL | MB_ICONQUESTION);
        if (answer.nResult != IDOK)
            return false;
        bWasReadOnly = true;
        bPreserveReadOnly = answer.bChecked;
        SetFileReadOnly(strPath, true);
        ::stat(strPath.c_str(), &stOld);
    }
    auto Fail = [&]() {
        if (bWasReadOnly)
            SetFileReadOnly(strPath, false); // the old file keeps its attribute
        VeltraMessageBox("Failed to save file", MB_ICONERROR | MB_OK);
        return false;
    };

    std::string strFolder = FolderOf(strPath);
    platform::CAtomicFile file(strPath, strFolder + "VELTRAXXXXXX");
    mode_t nMask = ::umask(0);
    ::umask(nMask);
    if (!file.Create(0666 & ~nMask))
        return Fail();

    int nLinesToWrite = GetLineCount();
    while (nLinesToWrite > 0 && m_lines[size_t(nLinesToWrite - 1)]->GetLength() == 0)
        --nLinesToWrite;
    nLinesToWrite = std::max(nLinesToWrite, 1);

    bool bOk = true;
    std::string strBuffer;
    strBuffer.reserve(kReadBlockSize + 512);
    if (bByteOrderMark)
        strBuffer.assign(kByteOrderMark, 3);
    for (int n = 0; n < nLinesToWrite && bOk; ++n) {
        const CTextLine* pLine = GetLine(n);
        if (pLine)
            strBuffer.append(pLine->GetText(), size_t(TrimmedLength(pLine->GetText(), pLine->GetLength())));
        strBuffer += "\r\n";
        if (strBuffer.size() >= kReadBlockSize) {
            bOk = file.Write(strBuffer.data(), strBuffer.size());
            strBuffer.clear();
        }
    }
    if (bOk && !strBuffer.empty())
        bOk = file.Write(strBuffer.data(), strBuffer.size());
    if (!bOk || !file.Finish())
        return Fail();

    // The old version goes to the trash when the user wants that: keep a second name for it
    // (same name, in a private folder) so the rename below can still replace the file in one step.
    // A file with other hard links is rewritten in place, which a second name cannot keep.
    std::string strTrashFolder, strTrashCopy;
    const std::string strTarget = platform::ResolveSymbolicLinks(strPath);
    if (bOldExists && stOld.st_nlink == 1 && theSettings.MoveFilesToRecycleBin) {
        strTrashFolder = FolderOf(strTarget) + "VELTRAXXXXXX";
        if (::mkdtemp(strTrashFolder.data())) {
            strTrashCopy = strTrashFolder + "/" + FileNameOf(strTarget);
            if (::link(strTarget.c_str(), strTrashCopy.c_str()) != 0)
                strTrashCopy.clear();
        } else {
            strTrashFolder.clear();
        }
    }
    auto DropTrashCopy = [&](bool bToTrash) {
        if (!strTrashCopy.empty()) {
            if (!bToTrash || !platform::MoveFileToTrash(strTrashCopy))
                ::unlink(strTrashCopy.c_str());
        }
        if (!strTrashFolder.empty())
            ::rmdir(strTrashFolder.c_str());
    };

    if (!file.Commit()) {
        DropTrashCopy(false);
        return Fail();
    }
    DropTrashCopy(true);
    SetModifiedFlag(false);
    if (bPreserveReadOnly)
        SetFileReadOnly(strPath, false);
    SetPathName(strPath, true);
    int64_t nTime = 0;
    if (GetFileModTime64(strPath, nTime))
        nFileTime = nTime;
    return true;
}
