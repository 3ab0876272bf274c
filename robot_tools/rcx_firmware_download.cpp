// The RCX transfers of whole memory images: the firmware download (an S-record file into the
// RCX's RAM, optionally through a faster boot loader sent first), the ROM upload (16 KB of ROM
// into an S-record file), the firmware file conversion that needs no robot, and the program
// upload that reads the slot's memory map.
#include "core/file_locations.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/message_box.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "link/comm_link.h"
#include "link/link_format.h"
#include "link/link_names.h"
#include "robot_tools/transfer_commands.h"
#include "robot_tools/transfer_windows.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A position past the end of the reply reads as 0 instead of running off the string. The cast
// keeps bytes above 0x7F from becoming negative.
uint8_t FirmwareReplyByte(CCommWindowDlg& window, size_t i) {
    const std::string& strReply = window.LinkReply();
    return i < strReply.size() ? uint8_t(strReply[i]) : 0;
}

// The last address that the checksum covers. nEndMark is one past the last byte, so an end mark of
// 0x9000 gives 0x8FFF, unless the limit is lower.
int FirmwareChecksumEnd(const CImageBuffer& image) {
    return std::min(image.nEndMark - 1, kFirmwareChecksumLimit);
}

// A message sent up to nTimes times until the link takes it.
bool SendRepeated(CCommWindowDlg& window, const uint8_t* pMsg, int nLength, int nReplyLength, int nTimes) {
    for (int n = 0; n < nTimes; ++n) {
        if (window.SendMessageAndGetReply(pMsg, nLength, nReplyLength, 1))
            return true;
        // A cancel ends the tries early. The caller sees the same false as for a link that did not
        // take the message.
        if (window.IsCancelled())
            return false;
    }
    return false;
}

// Begin a firmware download at the start address with the checksum (StartFWDL).
bool StartFirmwareDownload(CCommWindowDlg& window, const CImageBuffer& image) {
    const int nStart = image.nStartAddress, nSum = image.nChecksum;
    // Start address and checksum go low byte first: 0x8000 is sent as 0x00, 0x80.
    uint8_t msg[] = {opcStartFWDL,  uint8_t(nStart),    uint8_t(nStart >> 8),
                     uint8_t(nSum), uint8_t(nSum >> 8), 0x00};
    // Getting a reply is not enough: its second byte must be 0, or the message is sent once more.
    for (int n = 0; n < 2; ++n)
        if (window.SendMessageAndGetReply(msg, 6, 2, 1) && FirmwareReplyByte(window, 1) == 0)
            return true;
    return false;
}

// Closes both transfers: the boot loader and the firmware each go as a start message, data blocks
// and then this unlock.
bool UnlockFirmware(CCommWindowDlg& window) {
    static const uint8_t kUnlock[] = {opcUnlockFW, 0x4C, 0x45,
                                      0x47,        0x4F, 0xAE}; // "LEGO", as the ROM wants it
    return SendRepeated(window, kUnlock, 6, 26, 4);
}

void SetLinkComplementMode(bool bOn) {
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (g_pCurrentLink)
        g_pCurrentLink->SetComplementMode(bOn, false);
}

// Answers false when there is no messaging link, so the choice of boot loader then falls to the
// slower entries or to none.
bool LinkSupportsBaudIndex(int nIndex) {
    platform::CNamedLockGuard lock(g_commLinkLock);
    CCommLinkMessaging* pLink = CCommWindowDlg::CurrentMessagingLink();
    return pLink && pLink->IsBaudIndexSupported(nIndex);
}

// Why the image cannot be firmware, or the boot loader sent the same way (empty when it can): the
// RCX runs it from its firmware area, 0x8000 up to the checksum's limit, so an image with no bytes
// there, or whose start address is not one of its bytes, or a firmware smaller than any firmware,
// would leave the robot with none once the old firmware is deleted. The bytes are counted as the
// file holds them: trimming the zeros at its end leaves them written.
std::string FirmwareImageProblem(const CImageBuffer& image, bool bFirmware = true) {
    int nFirmwareBytes = 0;
    // What counts is whether an address was written, not its value, so zero bytes that stand in
    // the file are included.
    for (int a = 0x8000; a <= kFirmwareChecksumLimit; ++a)
        nFirmwareBytes += image.IsWritten(a) ? 1 : 0;
    if (nFirmwareBytes == 0)
        return LinkFormat("it holds no bytes from 0x8000 to 0x%04X, where the firmware goes",
                          kFirmwareChecksumLimit);
    // A boot loader is allowed to be smaller than a firmware, so its caller passes false and skips
    // this test.
    if (bFirmware && nFirmwareBytes < kMinimumFirmwareBytes)
        return LinkFormat("it holds %d of the at least %d bytes a firmware holds from 0x8000 to 0x%04X",
                          nFirmwareBytes, kMinimumFirmwareBytes, kFirmwareChecksumLimit);
    const int nStart = image.nStartAddress;
    // nEndMark is one past the last byte. With an end mark of 0x9000, a start address of 0x8FFF
    // passes if that byte was written, and 0x9000 is refused.
    if (nStart < 0x8000 || nStart >= image.nEndMark || !image.IsWritten(nStart))
        return LinkFormat("its start address 0x%04X is not one of its firmware bytes", nStart & 0xFFFF);
    return std::string();
}

} // namespace

// Changes one byte, and only when all five bytes from 0xB900 match the pattern, so other firmware
// is left alone. A second call does nothing, because 0xB902 no longer holds 0xB6. The checksum
// must be made after this call, or it would not fit the changed byte.
void ApplyFirmwareDownloadPatch(CImageBuffer& image) {
    static const uint8_t kPattern[] = {0xAE, 0x00, 0xB6, 0x80, 0x45};
    for (int i = 0; i < 5; ++i)
        if (image.GetByte(0xB900 + i) != kPattern[i])
            return;
    image.SetByte(0xB902, 0x00);
}

// ---- Firmware download ----

struct CRcxFirmwareDownloadDlg::BootLoader {
    FileLocationId nLocation;
    bool bComplement;
    const char* pszStatus;
};

// Picks the boot loader by the fast download setting and reads its file into the caller's buffer.
// Null means standard loading, either because none was chosen or because the file was of no use;
// the firmware download goes on in both cases.
const CRcxFirmwareDownloadDlg::BootLoader* CRcxFirmwareDownloadDlg::ReadBootLoader(CImageBuffer& loader) {
    const int nFast = ReadSetting(&CVeltraSettingsData::FastDownloading);
    const bool bBaud1 = LinkSupportsBaudIndex(1);
    // The entries are static because the function returns a pointer to one of them.
    static const BootLoader k2400 = {FLOC_FastLoadFW2400FileName, false,
                                     "Downloading 2X Boot Loader (2400, No Complements)"};
    static const BootLoader k4800Complements = {FLOC_FastLoadFW4800ComplementsFName, true,
                                                "Downloading 2X Boot Loader (4800, Complements)"};
    static const BootLoader k4800 = {FLOC_FastLoadFW4800FileName, false,
                                     "Downloading 4X Boot Loader (4800, No Complements)"};
    const BootLoader* pLoader = nullptr;
    // Setting 1 takes the 2400 loader. Setting 2 needs baud index 1 and otherwise leaves no
    // loader, without a message. Setting 3 takes the 4800 loader, or the 2400 one when the link
    // lacks that index. Other values mean standard loading.
    if (nFast == 1)
        pLoader = &k2400;
    else if (nFast == 2 && bBaud1)
        pLoader = &k4800Complements;
    else if (nFast == 3)
        pLoader = bBaud1 ? &k4800 : &k2400;
    if (!pLoader)
        return nullptr;
    std::string strPath, strError;
    LoadFileLocation(strPath, pLoader->nLocation);
    // A loader file without a loader in it is as good as none. The user reads so before the
    // firmware is deleted.
    if (!ReadSRecordFile(loader, strPath, strError, false) || !FirmwareImageProblem(loader, false).empty()) {
        ReportErrorAndWait(
            LinkFormat("Couldn't load fast loader file '%s' from disk. Standard loading will be used.",
                       strPath.c_str()));
        return nullptr;
    }
    return pLoader;
}

// Sends the loader and moves the link to the settings the loader answers with. RunWorker ends when
// this returns false; it does not go back to standard loading.
bool CRcxFirmwareDownloadDlg::DownloadBootLoader(const BootLoader& chosen, CImageBuffer& loader) {
    const bool bBaud1 = LinkSupportsBaudIndex(1);
    std::string strError;
    SetTransferStatus(chosen.pszStatus);
    // Trimmed first, because the start message's checksum, the progress range and the block loop
    // all take their end from nEndMark.
    loader.TrimEnd();
    loader.Checksum(0x8000, FirmwareChecksumEnd(loader));
    if (!StartFirmwareDownload(*this, loader)) {
        ReportError("Start firmware download for fast loader failed");
        return false;
    }
    SetProgressRange(0x8000, loader.nEndMark);
    SetProgressPos(0x8000);
    PostStatisticsRefresh();
    if (!TransferData(*this, loader, 0x8000, strError)) {
        ReportError(
            LinkFormat("Failure '%s' during download of fast loader bootstrap code", strError.c_str()));
        return false;
    }
    if (!UnlockFirmware(*this)) {
        ReportError(LinkFormat("Failure '%s' during fast loader bootstrap unlock", LastCommError().c_str()));
        return false;
    }
    // The link changes over only after the unlock. The loader's own blocks had to travel with the
    // old settings, while the probe below must use the new ones.
    SetLinkComplementMode(chosen.bComplement);
    ApplyPortSettings(bBaud1 ? 1 : 0, 2, strError, false, true);
    // One answer out of two probes is enough; the probe returns 0 when nothing answers.
    for (int n = 0; n < 2; ++n)
        if (ProbeRcxComplementState(chosen.bComplement ? 1 : 0) != 0)
            return true;
    ReportError("Firmware failed to respond after downloading fast bootstrap loader");
    return false;
}

void CRcxFirmwareDownloadDlg::RunWorker() {
    CImageBuffer firmware;
    // The cached segments describe what the robot held under its present firmware. Without them
    // the next program download finds nothing to skip and sends its segments again.
    FreeRcxSegmentImages();
    SetTransferStatus("Loading SRecord RAM memory image file '" + strFilePath + "'");
    std::string strError;
    if (!ReadSRecordFile(firmware, strFilePath, strError, true)) {
        ReportError("Failed to build image from SREC file.\n" +
                    (strError.empty() ? "'" + strFilePath + "' could not be read." : strError));
        return;
    }
    firmware.TrimEnd();
    ApplyFirmwarePatches(firmware);
    PostStatisticsRefresh();
    // Checked before anything is deleted: the robot keeps its firmware when the file holds none.
    const std::string strProblem = FirmwareImageProblem(firmware);
    if (!strProblem.empty()) {
        ReportError("'" + strFilePath + "' is no firmware file: " + strProblem +
                    ". The robot's firmware was left as it is.");
        return;
    }
    CImageBuffer loader;
    const BootLoader* pLoader = ReadBootLoader(loader);
    // A robot without firmware skips the whole block: there is nothing to delete, and the link
    // keeps its settings.
    if (RobotHasFirmware()) {
        SetTransferStatus("Deleting existing firmware");
        {
            // The lock is held for this one call and released before the delete message goes out.
            platform::CNamedLockGuard lock(g_commLinkLock);
            if (g_pCurrentLink)
                g_pCurrentLink->UseDefaultLinkDelay();
        }
        static const uint8_t kDelete[] = {opcDeleteFW, 0x01, 0x03, 0x05, 0x07, 0x0B};
        if (!SendRepeated(*this, kDelete, 6, 1, 4)) {
            ReportError("Delete firmware failed.");
            return;
        }
        // With its firmware gone the robot is addressed at baud index 0 with complements on, so
        // the link is set that way before the probes.
        ApplyPortSettings(0, 2, strError, true, true);
        SetLinkComplementMode(true);
        // The download is given up only when both probes stay unanswered; an answer to the first
        // skips the second.
        if (ProbeRcxComplementState(2) == 0 && ProbeRcxComplementState(2) == 0) {
            ReportError("Firmware failed to respond after deleting firmware");
            return;
        }
    }
    if (pLoader && !DownloadBootLoader(*pLoader, loader))
        return;
    SetTransferStatus("Loading firmware SREC image from disk");
    // The bar follows the address the blocks reach, so it starts at the range's low end.
    SetProgressRange(0x8000, firmware.nEndMark);
    SetProgressPos(0x8000);
    PostStatisticsRefresh();
    SetTransferStatus("Downloading firmware");
    // The patch comes before the checksum, since the start message carries the sum of the bytes
    // that are really sent.
    ApplyFirmwareDownloadPatch(firmware);
    firmware.Checksum(0x8000, FirmwareChecksumEnd(firmware));
    if (!StartFirmwareDownload(*this, firmware)) {
        ReportError("Start firmware download failed");
        return;
    }
    // Raised to 1 once the robot has accepted the start message, and to 2 after the unlock.
    nRobotResponseLevel = 1;
    PostStatisticsRefresh();
    if (!TransferData(*this, firmware, 0x8000, strError)) {
        ReportError(LinkFormat("Failure '%s' during download of firmware code", strError.c_str()));
        return;
    }
    if (!UnlockFirmware(*this)) {
        ReportError(LinkFormat("Failure '%s' during firmware unlock", LastCommError().c_str()));
        return;
    }
    nRobotResponseLevel = 2;
    // A boot loader may have left the link at another baud index or without complements. The new
    // firmware is addressed at index 0 with complements on.
    ApplyPortSettings(0, 2, strError, false, true);
    SetLinkComplementMode(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the new firmware starts up
    SetTransferStatus("Initializing after firmware download completed");
    // Done only once the new firmware answers and has taken the link's settings.
    if (!RobotHasFirmware() && !RobotHasFirmware()) {
        ReportError(LinkFormat("Firmware failed to respond after downloading firmware ('%s')",
                               LastCommError().c_str()));
        return;
    }
    // Firmware that answers but does not take the link settings leaves bTransferSucceeded unset.
    if (!OpenAndConfigure()) {
        ReportError(
            LinkFormat("The new firmware answers, but failure '%s' while sending it the link settings",
                       LastCommError().c_str()));
        return;
    }
    bTransferSucceeded = true;
}

// ---- ROM upload ----

bool ReadRobotMemory(CDownloadStatusDlg& window, CImageBuffer& image, std::string& strError) {
    window.SetProgressRange(0, 0x3FFF);
    strError.clear();
    const PlatformDescriptor& descriptor = GetPlatformDescriptor();
    const bool b16Bit = descriptor.b16BitAddresses != 0;
    // At least 1, so that a descriptor holding 0 cannot keep the loop on the same address.
    const int nMessageBytes = std::max(1, int(descriptor.nUploadMessageBytes));
    for (int nAddress = 0; nAddress <= 0x3FFF;) {
        if (window.IsCancelled()) {
            strError = "Cancelled by user";
            return false;
        }
        int nCount = nMessageBytes;
        // The last chunk is fitted to end exactly at 0x3FFF. At 0x3FF0 with 15-byte chunks the sum
        // is 0x3FFF, so the count becomes 16 and takes in the one byte that would be left over.
        if (nAddress + nCount >= 0x3FFF)
            nCount = 0x4000 - nAddress;
        uint32_t nSent = b16Bit ? uint32_t(nAddress) & 0xFFFF : uint32_t(nAddress);
        // The address goes as four bytes, low byte first, followed by the count. On platforms with
        // 16-bit addresses the upper two are 0.
        uint8_t msg[] = {opcUploadMemoryContentsBig, uint8_t(nSent),       uint8_t(nSent >> 8),
                         uint8_t(nSent >> 16),       uint8_t(nSent >> 24), uint8_t(nCount)};
        if (LinkTraceLevel() >= 1) {
            const std::string strName = GetMessageName(opcUploadMemoryContentsBig);
            LogMessage(b16Bit ? LinkFormat("\nSend  Message **<%s>**; address 0x%04X for %d(0x%02X) bytes",
                                           strName.c_str(), nSent, nCount, nCount)
                              : LinkFormat("\nSend  Message **<%s>**; address 0x%08X for %d(0x%02X) bytes",
                                           strName.c_str(), nSent, nCount, nCount),
                       27);
            LogMessage(
                b16Bit
                    ? LinkFormat("Upload data: address 0x%04X for %d(0x%02X) bytes", nSent, nCount, nCount)
                    : LinkFormat("Upload data: address 0x%08X for %d(0x%02X) bytes", nSent, nCount, nCount),
                15);
        }
        // The reply holds one leading byte before the data, hence nCount + 1 here and the shift by
        // one in the copy below. A shorter reply counts as a failure.
        if (!window.SendMessageAndGetReply(msg, 6, nCount + 1, 4) ||
            int(window.LinkReply().size()) < nCount + 1) {
            strError = LinkFormat("Message transmission failure '%s'", window.LastCommError().c_str());
            return false;
        }
        for (int i = 0; i < nCount; ++i)
            image.SetByte(nAddress + i, FirmwareReplyByte(window, size_t(i) + 1));
        nAddress += nCount;
        window.SetProgressPos(nAddress);
        window.PostStatisticsRefresh();
        window.PostLinkStatusRefresh();
    }
    return true;
}

void CRcxRomUploadDlg::RunWorker() {
    CImageBuffer image;
    image.Init(0x10000, 0);
    std::string strError;
    ReadRobotMemory(*this, image, strError);
    // Any text here means that the memory was not read to its end, so no file is written from a
    // partial image.
    if (!strError.empty()) {
        ReportError(strError);
        return;
    }
    if (!WriteSRecordFile(strFilePath, image, 0x0000, 0x3FFF))
        ReportError("Failed to write the ROM image to '" + strFilePath + "'");
    else
        bTransferSucceeded = true;
}

// ---- Program upload ----

void CProgramUploadDlg::RunWorker() {
    // A robot that never answers ends the upload instead of holding the window forever.
    constexpr int kReadAttempts = 10;
    // Tries a value up to kReadAttempts times and stops early on a cancel. False covers both
    // cases, so the caller looks at bCancelled before it logs a failure.
    auto readUntilAnswered = [&](int nIndex, int32_t& nValue) {
        for (int n = 0; n < kReadAttempts && !bCancelled; ++n)
            if (GetValue(24, nIndex, nValue))
                return true;
        return false;
    };
    int32_t nSlot = 0, nBase = 0;
    // Value 61 gives the slot, the same value the program download reads as the robot's program
    // number. Value 2 gives the base address of the memory map.
    if (!readUntilAnswered(61, nSlot) || !readUntilAnswered(2, nBase)) {
        if (!bCancelled)
            LogMessage("Failure Reading memory map", 15);
        return;
    }
    nMemoryMapAddress = nBase;
    std::vector<int> entries;
    // Task entries first, then subroutine entries, numbered by the same formulas as the segment
    // image cache. Slot 1 gives 60 to 79 for its 20 tasks and 8 to 15 for its 8 subroutines.
    for (int i = 0; i < 20; ++i)
        entries.push_back((nSlot + 2) * 20 + i);
    for (int i = 0; i < 8; ++i)
        entries.push_back(8 * nSlot + i);
    for (int nEntry : entries) {
        if (bCancelled)
            return;
        // An entry takes two bytes, so with a base of 0x1000 entry 60 lies at 0x1078. The mask
        // keeps the address within 16 bits.
        int nAddress = (nMemoryMapAddress + 2 * nEntry) & 0xFFFF;
        // Four bytes from a two-byte entry take in the following entry as well. The reply is one
        // byte longer for its leading byte.
        uint8_t msg[] = {opcUploadMemoryContents, uint8_t(nAddress), uint8_t(nAddress >> 8), 4};
        if (!SendMessageAndGetReply(msg, 4, 5, 1) && !SendMessageAndGetReply(msg, 4, 5, 1)) {
            LogMessage("Failure Reading memory map", 15);
            return;
        }
    }
    bTransferSucceeded = true;
}

// ---- Firmware file conversion ----

void ConvertFirmwareFile() {
    if (GetPlatformType() != PLATFORM_RCX) {
        VeltraMessageBox("Command is only valid for 'RCX' platforms", MB_OK);
        return;
    }
    std::string strInput;
    if (!BrowseFileLocation(strInput, FLOC_FWFileNameBuild, OFN_FILEMUSTEXIST, false, false))
        return;
    ShellServices().AddToRecentFileList(strInput);
    CImageBuffer image;
    std::string strError;
    if (!ReadSRecordFile(image, strInput, strError, true)) {
        VeltraMessageBox("Failed to build image from SREC file.\n" +
                             (strError.empty() ? "'" + strInput + "' could not be read." : strError),
                         MB_OK | MB_ICONERROR);
        return;
    }
    image.TrimEnd();
    // ApplyFirmwareDownloadPatch is not called here; that change is made during a download, on the
    // image in memory.
    ApplyFirmwarePatches(image);
    // Checked before the output name is asked for, so a bad input file cannot lead to an existing
    // firmware file being replaced.
    const std::string strProblem = FirmwareImageProblem(image);
    if (!strProblem.empty()) {
        VeltraMessageBox("'" + strInput + "' is no firmware file: " + strProblem + ".", MB_OK | MB_ICONERROR);
        return;
    }
    std::string strOutput;
    if (!BrowseFileLocation(strOutput, FLOC_FWFileName, 0, false, true))
        return;
    ShellServices().AddToRecentFileList(strOutput);
    // The last address is inclusive, hence one less than the end mark.
    if (!WriteSRecordFile(strOutput, image, 0x8000, image.nEndMark - 1))
        VeltraMessageBox("Failed to write the firmware file '" + strOutput + "'", MB_OK | MB_ICONERROR);
}
