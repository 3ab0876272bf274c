// RCX program download: every task and subroutine of the compiled program goes to the robot as
// its own image (a begin message, then TransferData blocks). Images the robot already holds
// unchanged are skipped when incremental download is on, and the slot's tasks and subroutines
// that the program no longer has are deleted afterwards. The block transfer is shared with the
// firmware download.
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/comm_link.h"
#include "link/link_format.h"
#include "robot_tools/transfer_windows.h"

#include <algorithm>
#include <array>

// What the robot is believed to hold, kept from one download to the next. A null pImage means
// nothing is known to be there; bUsed marks the entries that the running download still needs.
CRcxSegmentImage g_aRcxSegmentImages[kRcxSegmentImages];
// While true, the next download clears the slot before it sends anything.
bool g_bFirstRcxDownload = true;

namespace {

constexpr int kRcxTaskNumbers = 20;

uint8_t DownloadReplyByte(CCommWindowDlg& window, size_t i) {
    const std::string& strReply = window.LinkReply();
    return i < strReply.size() ? uint8_t(strReply[i]) : 0;
}

// Settings outside 0 to 4 are pulled to the nearest slot: -1 gives 0 and 9 gives 4. Cache entries
// computed from the slot therefore stay in range.
int ProgramSlot() {
    return std::clamp(int(ReadSetting(&CVeltraSettingsData::ProgramNumber)), 0, 4);
}

// The number of set bits for each byte value, built on the first call and kept.
const std::array<uint8_t, 256>& BitCounts() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uint8_t(__builtin_popcount(unsigned(i)));
        return t;
    }();
    return table;
}

// A window of W bytes from nFrom (not beyond the end) with enough bytes of the wanted kind.
bool WindowIsGood(const CImageBuffer& image, int nFrom, int nEnd, int nWindow, bool bSparse) {
    // A wanted byte adds 3 and an unwanted one takes 2 off, not going below 0; a score above 5
    // passes. Two wanted bytes in a row give 6 and pass at once. When they alternate the score
    // runs 3, 1, 4, 2, 5, 3, 6 and passes at the seventh byte.
    int nScore = 0;
    for (int i = 0; i < nWindow && nFrom + i < nEnd; ++i) {
        int nBits = BitCounts()[image.GetByte(nFrom + i)];
        // For the sparse test a byte with three or more set bits is good, for the dense test one
        // with six or fewer. So 0x01 fails the first and 0xFF the second.
        bool bWanted = bSparse ? nBits >= 3 : nBits <= 6;
        if (bWanted) {
            nScore += 3;
            if (nScore > 5)
                return true;
        } else {
            nScore = std::max(0, nScore - 2);
        }
    }
    return false;
}

// The infra-red towers lose their carrier on long runs of zeros and on too sparse or too dense
// stretches when complementing is off; the block ends before such a stretch.
int CutBlock(const CImageBuffer& image, int nOffset, int nLength, int nZeroRun, int nWindow) {
    const int nEnd = image.nEndMark;
    // The bound leaves out runs that finish the block anyway. With the limits of 100000 that
    // TransferData starts from, neither this loop nor the one below runs for ordinary block sizes.
    for (int i = 0; i < nLength - nZeroRun; ++i) {
        if (image.GetByte(nOffset + i) != 0)
            continue;
        bool bRun = nOffset + i + nZeroRun <= nEnd;
        for (int j = 0; bRun && j < nZeroRun; ++j)
            bRun = image.GetByte(nOffset + i + j) == 0;
        if (bRun) {
            // The run's first nZeroRun zeros stay in this block. With a limit of 10 and a run
            // starting at position 30 the block becomes 40 bytes, and the next one starts inside
            // or after the run.
            nLength = i + nZeroRun;
            break;
        }
    }
    // Both passes work on the length already cut, first for sparse and then for dense stretches,
    // so a later cut can only shorten the block further.
    for (bool bSparse : {true, false})
        for (int i = 0; i < nLength - nWindow; ++i) {
            int nBits = BitCounts()[image.GetByte(nOffset + i)];
            bool bStarts = bSparse ? nBits < 3 : nBits > 6;
            if (bStarts && !WindowIsGood(image, nOffset + i, nEnd, nWindow, bSparse)) {
                // A block is not cut below one window. A stretch starting at position 5 with a
                // window of 20 gives 20 bytes, so the transfer still moves forward.
                nLength = std::max(i, nWindow);
                break;
            }
        }
    return nLength;
}

// The reply status of an accepted TransferData attempt, or an error text.
const char* BlockStatusError(int nStatus) {
    switch (nStatus) {
    case 1:
        return "<transferData> Transfer data index error";
    case 3:
        return "<transferData> Block checksum error";
    case 4:
        return "<transferData> Firmware checksum error";
    case 6:
        return "<transferData> Missing download start message";
    default:
        return "<transferData> Unknown error code from RCX";
    }
}

} // namespace

// ---- The image cache ----

int RcxTaskImageEntry(int nSlot, int nTask) {
    return (nSlot + 2) * 20 + nTask;
}

// Eight entries per slot, from 0 up to 39 for slot 4 subroutine 7. The remainder keeps the result
// below 40, clear of the tasks.
int RcxSubroutineImageEntry(int nSlot, int nSubroutine) {
    return (8 * nSlot + nSubroutine + 40) % 40;
}

// Goes further than FreeRcxSegmentImages: it also forgets the program numbers and makes the next
// download clear the slot first.
void InitRcxSegmentImages() {
    for (CRcxSegmentImage& entry : g_aRcxSegmentImages) {
        entry.pImage.reset();
        entry.bUsed = false;
        entry.nProgramNumber = -1;
    }
    g_bFirstRcxDownload = true;
}

void FreeRcxSegmentImages() {
    for (CRcxSegmentImage& entry : g_aRcxSegmentImages) {
        entry.pImage.reset();
        entry.bUsed = false;
    }
}

// ---- The body ----

void CRcxProgramDownloadDlg::RunWorker() {
    if (!pProgram) {
        ReportError("No program to compile and download");
        return;
    }
    // The program's own code stays on the PC: the bar counts what goes.
    SetProgressRange(0, pProgram->nDownloadedCodeSize);
    SetTransferStatus("Preparing to download");
    if (!bAllTasksStopped)
        StopAllTasks(false); // a failure here does not stop the download
    if (!bCancelled && GetPlatformType() == PLATFORM_RCX && DownloadToRobot(*pProgram)) {
        g_bCompiledCodeDownloaded = true;
        bTransferSucceeded = true;
        NotifyProgramDownloaded();
    }
}

// Sends the program's segments and then deletes what the slot holds beyond them. The deletions
// wait until the whole list has arrived, so a failed or cancelled list removes nothing here.
bool CRcxProgramDownloadDlg::DownloadToRobot(const CCompiledProgram& program) {
    const int nSlot = ProgramSlot();
    if (g_bFirstRcxDownload) {
        // Until the slot is cleared once, it may hold tasks of an earlier run that this program
        // does not know of: a download that could not clear it has not put the program there.
        if (!DeleteRobotProgram(nSlot))
            return false;
        g_bFirstRcxDownload = false;
    }
    // The marks start out false and DownloadSegment sets them, so an entry that has an image but
    // no mark afterwards belongs to an earlier program.
    for (CRcxSegmentImage& entry : g_aRcxSegmentImages)
        entry.bUsed = false;
    const bool bResult = DownloadSegmentList(program.segments);
    if (!bResult)
        return false;
    // What the slot held that this program no longer has goes.
    struct Stale {
        int nCount;
        int (*pfnEntry)(int, int);
        uint8_t nOpcode;
        const char* pszError;
    };
    // The two kinds differ only in their count, entry formula, opcode and error text, so one loop
    // serves both.
    const Stale kStale[] = {
        {kRcxTaskNumbers, RcxTaskImageEntry, opcDeleteTask, "Failed to delete existing task code"},
        {GetPlatformDescriptor().nMaxSubroutines, RcxSubroutineImageEntry, opcDeleteSubroutine,
         "Failed to delete existing subroutine code"},
    };
    for (const Stale& kind : kStale)
        for (int n = 0; n < kind.nCount; ++n) {
            CRcxSegmentImage& entry = g_aRcxSegmentImages[kind.pfnEntry(nSlot, n)];
            if (!entry.pImage || entry.bUsed)
                continue;
            if (bCancelled)
                return false;
            uint8_t msg[] = {kind.nOpcode, uint8_t(n)};
            if (!SendMessageAndGetReply(msg, 2, 1, 4))
                ReportError(kind.pszError);
            // Dropped so that later downloads neither delete this number again nor take it as
            // present.
            entry.pImage.reset();
            entry.nProgramNumber = -1;
        }
    return bResult;
}

bool CRcxProgramDownloadDlg::DownloadSegmentList(const std::vector<CCompiledSegment>& segments) {
    for (const CCompiledSegment& segment : segments) {
        if (bCancelled)
            return false; // a cancelled list never reached the robot whole
        if (!DownloadSegment(segment))
            return false;
    }
    return true;
}

// Nested segments go first, at any depth, because this method and DownloadSegmentList call each
// other. A failure inside one stops the segment around it too.
bool CRcxProgramDownloadDlg::DownloadSegment(const CCompiledSegment& segment) {
    if (!DownloadSegmentList(segment.nested))
        return false;
    const std::string& strName = segment.strName;
    SetTransferStatus(LinkFormat("Downloading '%s'", strName.c_str()));
    const int nSize = segment.nCodeSize;
    auto pImage = std::make_unique<CImageBuffer>();
    pImage->Init(nSize + 1, 0);
    for (size_t i = 0; i < segment.code.size(); ++i)
        pImage->SetByte(int(i), segment.code[i]);
    // The end mark follows the bytes actually held. TransferData sends up to this mark, and the
    // checksum covers the same range.
    pImage->nEndMark = int(segment.code.size());
    const int nSlot = ProgramSlot();
    const int nNumber = segment.nNumber;
    uint8_t nOpcode;
    int nEntry;
    std::string strLog;
    // Subroutine numbers run from 0 to 7 and task numbers from 0 to 19. The range checks come
    // before the number is used to index the cache.
    if (segment.bSubroutine && nNumber >= 0 && nNumber < 8) {
        nOpcode = opcStartProcDL;
        nEntry = RcxSubroutineImageEntry(nSlot, nNumber);
        strLog = LinkFormat("Downloading subroutine code segment %d: '%s'", nNumber, strName.c_str());
    } else if (segment.bTask && nNumber >= 0 && nNumber < kRcxTaskNumbers) {
        nOpcode = opcStartTaskDL;
        nEntry = RcxTaskImageEntry(nSlot, nNumber);
        strLog = LinkFormat("Downloading code segment %d: '%s'", nNumber, strName.c_str());
        // An empty task 0 is not sent and its entry is not marked as used, so an older task 0
        // still in the cache is deleted by the stale pass.
        if (nNumber == 0 && nSize == 0)
            return true;
    } else {
        return true; // not a task or subroutine: nothing of it goes to the robot
    }
    CRcxSegmentImage& entry = g_aRcxSegmentImages[nEntry];
    const bool bSameAsCached = ReadSetting(&CVeltraSettingsData::IncrementalDownload) && entry.pImage &&
                               entry.pImage->Compare(*pImage);
    // An unreadable program number becomes -1, which rules out skipping below: the segment is sent
    // when it is unclear which program the robot is on.
    int32_t nRobotProgram = -1;
    if (!GetValue(24, 61, nRobotProgram))
        nRobotProgram = -1;
    // Equal bytes are not enough; the robot must report the same program number as when the image
    // was sent. An image sent under program 2 goes again once the robot reports 3.
    if (bSameAsCached && nRobotProgram != -1 && nRobotProgram == entry.nProgramNumber) {
        // A skipped segment still moves the bar, and its mark keeps the stale pass from deleting
        // it.
        PostProgressAdvance(nSize);
        entry.bUsed = true;
        return true;
    }
    // Forgotten before sending, so a transfer that breaks off leaves no entry claiming that the
    // robot holds this segment.
    entry.pImage.reset();
    entry.nProgramNumber = -1;
    if (pImage->nEndMark == 0)
        return true;
    LogMessage(strLog, 15);
    pImage->Checksum(0, pImage->nEndMark - 1);
    // Number and size go low byte first: a size of 300 is sent as 0x2C, 0x01.
    uint8_t msg[] = {
        nOpcode, 0x00, uint8_t(nNumber), uint8_t(nNumber >> 8), uint8_t(nSize), uint8_t(nSize >> 8)};
    if (!SendMessageAndGetReply(msg, 6, 2, 4)) {
        ShowTransferError("Send msg error:" + LastCommError());
        ShowTransferError("Failed to start program/task download");
        return false;
    }
    // The second reply byte tells whether the robot takes the segment; only 0 lets the blocks
    // follow.
    switch (DownloadReplyByte(*this, 1)) {
    case 0:
        break;
    case 1:
        ShowTransferError(
            "RCX is out of memory. Now deleting existing program. Try again. Also try setting datalog "
            "size to zero.");
        // This empties the image cache as well, so a new try sends the whole program instead of
        // skipping segments that are gone.
        DeleteRobotProgram(nSlot);
        return false;
    case 2:
        ShowTransferError("RCX thinks task/procedure number is invalid");
        return false;
    default:
        ShowTransferError("Failed to start program/task download");
        return false;
    }
    std::string strError;
    if (!TransferData(*this, *pImage, 0, strError)) {
        ShowTransferError(LinkFormat("Failure '%s' during downloading program/task code", strError.c_str()));
        return false;
    }
    // Recorded only after the last block was accepted. If the program number was unreadable, -1 is
    // stored here and the next download sends the segment again.
    entry.pImage = std::move(pImage);
    entry.bUsed = true;
    entry.nProgramNumber = nRobotProgram;
    return true;
}

// Empties one slot on the robot: tasks stopped, slot selected, subroutines deleted, then tasks. It
// returns false on a cancel or at the first step that fails, and DownloadToRobot then keeps
// g_bFirstRcxDownload set.
bool CRcxProgramDownloadDlg::DeleteRobotProgram(int nSlot) {
    if (bCancelled)
        return false;
    if (!bAllTasksStopped && !StopAllTasks(false)) {
        ReportError("Failed to stop tasks. Firmware may need downloading.");
        return false;
    }
    bAllTasksStopped = true;
    if (bCancelled)
        return false;
    if (LinkTraceLevel() >= 1)
        LogMessage("Setting program number", 15);
    // The delete messages below carry no slot number, so the slot has to be selected before them.
    if (!SetProgramNumber(nSlot))
        return false;
    // The cache goes before the first delete message. If a delete then fails halfway, no entry
    // claims a segment that may already be gone.
    FreeRcxSegmentImages();
    struct Step {
        uint8_t nOpcode;
        const char* pszLog;
        const char* pszError;
    };
    const Step kSteps[] = {
        {opcDeleteAllSubs, "Deleting all subroutines.", "Failed to delete existing subroutine code"},
        {opcDeleteAllTasks, "Deleting all tasks.", "Failed to delete existing task code"}};
    for (const Step& step : kSteps) {
        if (bCancelled)
            return false;
        if (LinkTraceLevel() >= 1)
            LogMessage(step.pszLog, 15);
        uint8_t msg[] = {step.nOpcode};
        if (!SendMessageAndGetReply(msg, 1, 1, 4)) {
            ReportError(step.pszError);
            return false;
        }
    }
    return true;
}

// ---- The block transfer ----

bool TransferData(CDownloadStatusDlg& window, CImageBuffer& image, int nStart, std::string& strError) {
    strError.clear();
    // At least 1, so that the offset moves on even if the descriptor holds 0.
    const int nBlockSize = std::max(1, int(GetPlatformDescriptor().nDownloadTiming));
    // Limits this large mean no cutting; they stay in force when there is no link to supply its
    // own.
    int nZeroRun = 100000, nWindow = 100000;
    if (g_pCurrentLink)
        g_pCurrentLink->GetSizeLimits(nZeroRun, nWindow);
    const int nEnd = image.nEndMark;
    int nBlock = 0;
    for (int nOffset = nStart; nOffset < nEnd;) {
        if (window.IsCancelled()) {
            strError = "Cancelled by user";
            return false;
        }
        int nLength = std::min(nEnd - nOffset, nBlockSize);
        // Only needed without complements; otherwise the block keeps its full length.
        if (!CurrentComplementSend())
            nLength = CutBlock(image, nOffset, nLength, nZeroRun, nWindow);
        const int nNext = nOffset + nLength;
        // Blocks count from 1 and the last one carries index 0, so three blocks go as 1, 2, 0 and
        // a lone block as 0. The test for a repeated last block below relies on this.
        nBlock = nNext == nEnd ? 0 : nBlock + 1;
        std::vector<uint8_t> msg = {opcTransferData, uint8_t(nBlock), uint8_t(nBlock >> 8), uint8_t(nLength),
                                    uint8_t(nLength >> 8)};
        // The sum of the data bytes modulo 256: 0xF0 and 0x20 give 0x10. The index and length
        // bytes are not part of it.
        uint8_t nSum = 0;
        for (int i = 0; i < nLength; ++i) {
            msg.push_back(image.GetByte(nOffset + i));
            nSum = uint8_t(nSum + msg.back());
        }
        msg.push_back(nSum);
        LogMessage(LinkFormat("Download data: index %d; offset %d(0x%04X) for %d bytes", nBlock, nOffset,
                              nOffset, nLength),
                   15);
        bool bAccepted = false;
        // The robot may have taken a block whose reply was lost; only then does its "missing download
        // start" answer to the repeated last block mean the block arrived.
        bool bEarlierFrameUnanswered = false;
        // Two rounds, each of which lets the link make tries of its own. A cancel is looked for
        // before both.
        for (int nAttempt = 0; nAttempt < 2 && !bAccepted; ++nAttempt) {
            if (window.IsCancelled()) {
                strError = "Cancelled by user";
                return false;
            }
            platform::CNamedLockGuard lock(g_commLinkLock, 250);
            // The lock may not be obtained. That counts as a failed round, and the block was not
            // sent in it.
            if (lock.IsLocked()) {
                CCommLinkHandler* pLink = g_pCurrentLink;
                // Noted before sending. If the count has not moved once a reply is in, the reply
                // is taken to belong to a later try.
                const int nFirstTries = pLink ? pLink->anAttempts[1] : 0;
                if (!window.SendMessageAndGetReply(msg.data(), int(msg.size()), 2, 4)) {
                    std::string strLinkError = window.LastCommError();
                    strError =
                        window.ProbeRobot(1) > 0
                            ? LinkFormat("<transferData> transmission failure '%s'. But RCX is responding",
                                         strLinkError.c_str())
                            : LinkFormat("<transferData> transmission failure '%s'", strLinkError.c_str());
                    bEarlierFrameUnanswered = true;
                } else {
                    // Answered on a later try of the link: the frame went before and its reply was lost.
                    bool bAnsweredLate =
                        pLink && pLink == g_pCurrentLink && pLink->anAttempts[1] == nFirstTries;
                    int nStatus = DownloadReplyByte(window, 1);
                    // Status 6 passes only for the last block, index 0, and only when an earlier
                    // frame may have got through. On a block with index 2 it is an error.
                    if (nStatus == 0 ||
                        (nStatus == 6 && nBlock == 0 && (bEarlierFrameUnanswered || bAnsweredLate)))
                        bAccepted = true;
                    else
                        strError = BlockStatusError(nStatus);
                }
            } else {
                strError = "<transferData> transmission failure 'link busy'";
            }
            if (!bAccepted)
                LogMessage(LinkFormat("Error during <transferData> '%s'", strError.c_str()), 15);
            window.PostStatisticsRefresh();
            window.PostLinkStatusRefresh();
            if (bAccepted)
                window.PostProgressAdvance(nLength);
        }
        if (!bAccepted)
            return false;
        // A second round that succeeds leaves the first one's error text behind, so it is cleared
        // before the next block.
        strError.clear();
        nOffset = nNext;
    }
    return true;
}
