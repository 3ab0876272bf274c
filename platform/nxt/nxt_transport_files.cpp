// The transport's file operations: reading and writing whole files in the brick's pieces, the
// file search, deleting and erasing. A file is written whole or not left behind.
#include "platform/nxt/nxt_transport.h"

#include "platform/files.h"
#include "platform/nxt/nxt_protocol.h"

#include <algorithm>
#include <cstdint>

namespace platform::nxt {

namespace {

constexpr size_t kWriteChunk = kMaxTelegram - 3; // {type, opcode, handle}
constexpr size_t kReadChunk = kMaxTelegram - 6;  // {0x02, opcode, status, handle, count (2)}

std::string BaseName(const std::string& strPath) {
    size_t n = strPath.find_last_of("/\\");
    return n == std::string::npos ? strPath : strPath.substr(n + 1);
}

bool EndsWith(const std::string& s, const std::string& strTail) {
    return s.size() >= strTail.size() && s.compare(s.size() - strTail.size(), strTail.size(), strTail) == 0;
}

// The brick's two answers for "no (more) files match".
bool IsEndOfSearch(int nStatus) {
    return nStatus == STATUS_FILE_NOT_FOUND || nStatus == STATUS_NO_MORE_FILES;
}

} // namespace

// The reply of a first or next search: {handle, name, size}.
CKestrafon::ReplyFields CKestrafon::ReadFoundFile(FileSearch& search) {
    return [&search](CReplyReader& r) {
        search.nHandle = uint8_t(r.U8());
        search.strName = r.Text(kFileNameLength);
        search.nSize = int(r.U32());
    };
}

// ---- files ----------------------------------------------------------------------------------

bool CKestrafon::getFileSize(const std::string& strName, int& nSize, int& nSecondSize) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    nSize = nSecondSize = 0;
    if (!ValidFileName(strName))
        return false;
    uint8_t nHandle = 0;
    if (!Call(CTelegram(kSystemCommand, OP_OPEN_READ).Text(strName, kFileNameLength), [&](CReplyReader& r) {
            nHandle = uint8_t(r.U8());
            nSize = int(r.U32());
            nSecondSize = nSize;
        }))
        return false;
    // The open's reply may have been a late one for another file: then the right one is dropped
    // before the close goes.
    const uint64_t nMark = m_nStrayReplies;
    if (!CloseHandle(nHandle))
        return false;
    if (OutOfStep(nMark))
        return FailOutOfStep("while asking the size of file '" + strName + "'");
    return true;
}

bool CKestrafon::fileExists(const std::string& strName) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int nSize, nSecond;
    return getFileSize(strName, nSize, nSecond);
}

bool CKestrafon::readFile(const std::string& strName, uint8_t* pBuffer, int nLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (nLength < 0 || (!pBuffer && nLength))
        return Fail(NXT_ERROR_ARGUMENT, "Bad buffer for NXT file");
    size_t nDone = 0;
    return ReadFilePieces(strName, nLength, [&](const uint8_t* pPiece, size_t nPiece) {
        std::copy(pPiece, pPiece + nPiece, pBuffer + nDone);
        nDone += nPiece;
    });
}

bool CKestrafon::readFile(const std::string& strName, std::vector<uint8_t>& data, int nLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    data.clear();
    if (nLength < 0)
        return Fail(NXT_ERROR_ARGUMENT, "Bad buffer for NXT file");
    const bool bRead = ReadFilePieces(strName, nLength, [&](const uint8_t* pPiece, size_t nPiece) {
        data.insert(data.end(), pPiece, pPiece + nPiece);
    });
    if (!bRead)
        data.clear();
    return bRead;
}

bool CKestrafon::readWholeFile(const std::string& strName, std::vector<uint8_t>& data, int nMaxSize,
                               int64_t& nFileSize) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    data.clear();
    nFileSize = -1;
    const bool bRead = ReadFilePieces(
        strName, -1,
        [&](const uint8_t* pPiece, size_t nPiece) { data.insert(data.end(), pPiece, pPiece + nPiece); },
        nMaxSize, &nFileSize);
    if (!bRead)
        data.clear();
    return bRead;
}

bool CKestrafon::ReadFilePieces(const std::string& strName, int nLength,
                                const std::function<void(const uint8_t*, size_t)>& fnPiece, int nMaxSize,
                                int64_t* pnFileSize) {
    if (!ValidFileName(strName))
        return false;
    uint8_t nHandle = 0;
    uint32_t nFileSize = 0;
    if (!Call(CTelegram(kSystemCommand, OP_OPEN_READ).Text(strName, kFileNameLength), [&](CReplyReader& r) {
            nHandle = uint8_t(r.U8());
            nFileSize = r.U32();
        }))
        return false;
    // From here to the close every reply must answer its own request: a reply dropped or passed
    // over means one was taken for another's, a piece or the open's size perhaps.
    const uint64_t nMark = m_nStrayReplies;
    auto outOfStep = [&] { return FailOutOfStep("while reading file '" + strName + "'"); };
    if (pnFileSize)
        *pnFileSize = nFileSize;
    if (nLength < 0 && nFileSize > uint32_t(std::max(nMaxSize, 0))) {
        CloseHandle(nHandle);
        return Fail(NXT_ERROR_ARGUMENT, "NXT file '" + strName + "' is " + std::to_string(nFileSize) +
                                            " bytes by the brick's word, more than it can hold");
    }
    if (nLength < 0)
        nLength = int(nFileSize);
    if (size_t(nLength) > nFileSize) {
        CloseHandle(nHandle);
        return Fail(NXT_ERROR_ARGUMENT, "NXT file '" + strName + "' is shorter than asked for");
    }
    std::vector<uint8_t> reply;
    uint8_t piece[kReadChunk];
    size_t nDone = 0;
    // A reply says neither where its bytes lie nor which request it answers: each must be for this
    // handle and hold what was asked, and together they are the length asked, no more.
    while (nDone < size_t(nLength)) {
        size_t nPiece = std::min(kReadChunk, size_t(nLength) - nDone);
        CTelegram rd(kSystemCommand, OP_READ);
        rd.U8(nHandle).U16(uint32_t(nPiece));
        if (!Exchange(rd, reply, 6 + nPiece)) {
            if (m_pPipe)
                CloseHandle(nHandle);
            return false;
        }
        CReplyReader rr(reply);
        const bool bOtherHandle = rr.U8() != nHandle;
        if (bOtherHandle || rr.U16() != nPiece || OutOfStep(nMark)) {
            CloseHandle(nHandle);
            if (OutOfStep(nMark))
                return outOfStep();
            return Fail(NXT_ERROR_BAD_REPLY,
                        bOtherHandle ? "The NXT brick answered for another file than '" + strName + "'"
                                     : "Short read from NXT file '" + strName + "'");
        }
        rr.Bytes(piece, nPiece);
        fnPiece(piece, nPiece);
        nDone += nPiece;
    }
    if (!CloseHandle(nHandle))
        return false;
    return OutOfStep(nMark) ? outOfStep() : true;
}

bool CKestrafon::writeFile(const std::string& strName, const uint8_t* pData, int nLength, bool bReplace) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidFileName(strName))
        return false;
    if (nLength < 0 || (!pData && nLength))
        return Fail(NXT_ERROR_ARGUMENT, "Bad data for NXT file");
    bool bAbsent = false; // known not to be on the brick before the open
    if (bReplace) {
        if (fileExists(strName)) {
            if (!deleteFile(strName, true))
                return false;
            bAbsent = true;
        } else {
            bAbsent = m_nLastError == STATUS_FILE_NOT_FOUND;
        }
    }
    if (!m_pPipe)
        return NeedBrick();
    // A file that is not whole is not left behind. It is deleted by name: a close that failed may
    // have been the close of another handle, and this file's handle is then unknown.
    auto abandon = [&](int nCode, std::string strText) {
        if (m_pPipe)
            deleteFile(strName, false);
        return Fail(nCode, strText);
    };
    uint8_t nHandle = 0;
    if (!Call(CTelegram(kSystemCommand, OP_OPEN_WRITE).Text(strName, kFileNameLength).U32(uint32_t(nLength)),
              [&](CReplyReader& r) { nHandle = uint8_t(r.U8()); })) {
        // The file was not there: whatever the brick made of the open (without an answer, or with
        // one garbled into a refusal) is not left behind.
        if (bAbsent)
            return abandon(m_nLastError, m_strLastError);
        return false;
    }
    const uint64_t nMark = m_nStrayReplies;
    auto closeAndAbandon = [&](int nCode, std::string strText) {
        if (m_pPipe)
            CloseHandle(nHandle);
        return abandon(nCode, strText);
    };
    const std::string strOutOfStep =
        "Replies from the NXT brick came out of step while writing file '" + strName + "'";
    if (m_search.bActive && nHandle == m_search.nHandle)
        return closeAndAbandon(NXT_ERROR_BAD_REPLY, "The NXT brick opened file '" + strName +
                                                        "' under the handle of its file search");
    std::vector<uint8_t> reply;
    size_t nDone = 0;
    while (nDone < size_t(nLength)) {
        size_t nPiece = std::min(kWriteChunk, size_t(nLength) - nDone);
        CTelegram wr(kSystemCommand, OP_WRITE);
        wr.U8(nHandle).Bytes(pData + nDone, nPiece);
        if (!Exchange(wr, reply))
            return closeAndAbandon(m_nLastError, m_strLastError);
        CReplyReader rr(reply);
        if (OutOfStep(nMark))
            return closeAndAbandon(NXT_ERROR_BAD_REPLY, strOutOfStep);
        if (rr.U8() != nHandle)
            return closeAndAbandon(NXT_ERROR_BAD_REPLY,
                                   "The NXT brick answered for another file than '" + strName + "'");
        if (rr.U16() != nPiece)
            return closeAndAbandon(NXT_ERROR_BAD_REPLY,
                                   "NXT brick did not take all of file '" + strName + "'");
        nDone += nPiece;
    }
    if (!CloseHandle(nHandle))
        return abandon(m_nLastError, m_strLastError);
    if (OutOfStep(nMark))
        return abandon(NXT_ERROR_BAD_REPLY, strOutOfStep);
    if (EndsWith(strName, ".rxe"))
        m_strLastProgram = strName;
    return true;
}

bool CKestrafon::deleteFile(const std::string& strName, bool) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidFileName(strName))
        return false;
    if (!Call(CTelegram(kSystemCommand, OP_DELETE).Text(strName, kFileNameLength)))
        return false;
    if (m_strLastProgram == strName)
        m_strLastProgram.clear();
    return true;
}

bool CKestrafon::downloadPcFile(const std::string& strPath, bool bReplace) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // What is no file to read (a folder, a device, a pipe) is refused as a missing file is.
    if (!IsReadableFile(strPath))
        return Fail(NXT_ERROR_NOT_FOUND, "Can't open PC file '" + strPath + "'");
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes))
        return Fail(NXT_ERROR_NOT_FOUND, "Can't read PC file '" + strPath + "'");
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    return writeFile(BaseName(strPath), data.data(), int(data.size()), bReplace);
}

bool CKestrafon::eraseAllFiles() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!Call(CTelegram(kSystemCommand, OP_DELETE_USER_FLASH)))
        return false;
    m_strLastProgram.clear();
    return true;
}

bool CKestrafon::findFirstFile(const std::string& strPattern) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_search.bActive)
        endFileSearch();
    if (!ValidFileName(strPattern))
        return false;
    if (!Call(CTelegram(kSystemCommand, OP_FIND_FIRST).Text(strPattern, kFileNameLength),
              ReadFoundFile(m_search))) {
        if (IsEndOfSearch(m_nLastError))
            m_nLastError = 0; // only "nothing matched"
        return false;
    }
    m_search.bActive = true;
    m_search.nStrayMark = m_nStrayReplies;
    return true;
}

bool CKestrafon::getFoundFile(std::string& strName, int& nSize) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_search.bActive)
        return Fail(NXT_ERROR_ARGUMENT, "No NXT file search in progress");
    strName = m_search.strName;
    nSize = m_search.nSize;
    return true;
}

bool CKestrafon::findNextFile() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_search.bActive)
        return false;
    // A late reply taken for this one would list one file twice and pass over the next.
    FileSearch next = m_search;
    const bool bFound =
        Call(CTelegram(kSystemCommand, OP_FIND_NEXT).U8(m_search.nHandle), ReadFoundFile(next));
    if (OutOfStep(m_search.nStrayMark) || (bFound && next.nHandle != m_search.nHandle)) {
        m_search.bActive = m_pPipe != nullptr;
        return FailOutOfStep("while listing its files");
    }
    if (!bFound) {
        const bool bEnd = IsEndOfSearch(m_nLastError);
        m_search.bActive = m_pPipe && !bEnd;
        if (bEnd)
            m_nLastError = 0; // the search is over: no error, as for a first search that found nothing
        return false;
    }
    m_search = next;
    return true;
}

void CKestrafon::endFileSearch() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_search.bActive && m_pPipe)
        CloseHandle(m_search.nHandle);
    m_search = FileSearch();
}

bool CKestrafon::listFiles(const std::string& strPattern, CNxtFileList& list) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    list.nCount = 0;
    if (!findFirstFile(strPattern))
        return m_nLastError == 0 && m_pPipe != nullptr; // an empty list is a list
    // Only the brick's "no more files" (or a full list) ends the list whole; a lost or spoilt
    // reply part way is a failure, not a shorter list.
    bool bWhole = false;
    for (;;) {
        std::string strName;
        int nSize;
        if (!getFoundFile(strName, nSize))
            break;
        list.astrNames[list.nCount++] = strName;
        if (list.nCount >= CNxtFileList::kMaxFiles) {
            bWhole = true;
            break;
        }
        if (!findNextFile()) {
            bWhole = m_pPipe && m_nLastError == 0;
            break;
        }
    }
    endFileSearch();
    return bWhole;
}

} // namespace platform::nxt
