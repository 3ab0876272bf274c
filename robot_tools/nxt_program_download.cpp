// NXT program download: the brick keeps programs as files, so the compiled program goes as one
// file named after the main source file (in robot form, at most 15 characters and ".rxe"), after
// the sound and icon files it refers to that the brick does not hold yet. Out-of-date firmware
// gets a warning the user can silence for the rest of the run.
#include "compiler/codegen/nxt_program_image.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/comm_link.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/transfer_windows.h"

// Starts true, so with the once-per-session setting on, old firmware still gets one warning in a
// run. CheckFirmwareVersion clears it on a non-zero answer.
bool g_bWarnFirmwareVersionThisRun = true;
std::string g_strNxtProgramExtension = "rxe";

namespace {

// The pointer is looked up under the link lock. It is null when no link is current, so both
// callers test it before use.
platform::nxt::CKestrafon* DownloadTransport() {
    platform::CNamedLockGuard lock(g_commLinkLock);
    return g_pCurrentLink ? g_pCurrentLink->GetNxtTransport() : nullptr;
}

const char kFirmwareOutOfDate[] =
    "Robot controller firmware is out of date with IDE and may need to be updated. \n \nProgram will be "
    "downloaded "
    "to robot but may not execute properly if there are incompatibilies between versions of firmware version "
    "and "
    "IDE. \n \nUse the \"Download firmware command\" found in the \"Robot\" menu to update firmware.";
const char kMissingFilesIntro[] = "Application programs can utilize sound or ICON files. VELTRA will "
                                  "automatically download these files to the "
                                  "NXT if they are not already loaded on the NXT. However, VELTRA was unable "
                                  "to locate the following files for "
                                  "download:\n ";
const char kNoRobotFileName[] =
    "The program has no file name to store it under on the NXT. Save the program, then download it again.";

} // namespace

// The source registry and the PC's folders belong to the user-interface thread.
void CNxtProgramDownloadDlg::TakeWorkerInput() {
    pProgram = GetCompiledProgram();
    // File 0 is taken as the main source file. Without one the path stays empty, and DownloadToNxt
    // then reports that the program has no name to be stored under.
    CSourceFile* pMain = TheCompilation().sourceFiles.GetFile(0);
    strMainFilePath = pMain ? pMain->GetPathName() : std::string();
    referencedFilePaths.clear();
    if (!pProgram)
        return;
    // One entry is pushed per referenced file, an empty one when the file needs no download or was
    // not found. That keeps the two lists in step, because DownloadReferencedFiles pairs them by
    // index.
    for (const CCompiledReferencedFile& file : pProgram->referencedFiles) {
        std::string strPath = file.strFileName;
        const bool bFound = file.bNeedsDownload && FindSourceFile(strPath);
        referencedFilePaths.push_back(bFound ? strPath : std::string());
    }
}

void CNxtProgramDownloadDlg::RunWorker() {
    if (!pProgram) {
        ReportError("No program to compile and download");
        return;
    }
    SetProgressRange(0, pProgram->nDownloadedCodeSize);
    if (!bAllTasksStopped)
        StopAllTasks(false); // a failure does not stop the download
    // Stopping the tasks can take time, so a cancel made meanwhile is honoured before anything is
    // sent.
    if (bCancelled || !IsNxtFamilyPlatform())
        return;
    // The result is not used: old firmware leads to a warning, not to a refusal.
    CheckFirmwareVersion();
    if (DownloadToNxt(*pProgram)) {
        g_bCompiledCodeDownloaded = true;
        bTransferSucceeded = true;
        NotifyProgramDownloaded();
    }
}

// False means that a version was read and is too low. A version that cannot be read counts as up
// to date, so a silent brick gives no misleading warning.
bool CNxtProgramDownloadDlg::CheckFirmwareVersion() {
    int32_t nVersion = 0;
    // The second read runs only when the first fails.
    if (!GetValue(24, 62, nVersion) && !GetValue(24, 62, nVersion))
        return true;
    if (nVersion >= kExpectedNxtFirmwareVersion)
        return true;
    // With the setting off the question comes at each download. With it on, it comes until the
    // run's flag has been cleared.
    if (!ReadSetting(&CVeltraSettingsData::WarnVersionOncePerSession) || g_bWarnFirmwareVersionThisRun)
        AskDontShowAgain(kFirmwareOutOfDate, [](int nAnswer) {
            // A zero answer leaves both the flag and the setting as they were.
            if (nAnswer == 0)
                return;
            g_bWarnFirmwareVersionThisRun = false;
            {
                // The guard covers just the assignment and is released before the setting is
                // saved.
                CSettingsWriteGuard guard;
                theSettings.WarnVersionOncePerSession = 1;
            }
            SerializeWarnVersionOnce(PROFILE_SAVE);
        });
    return false;
}

void CNxtProgramDownloadDlg::DownloadReferencedFiles() {
    platform::nxt::CKestrafon* pTransport = DownloadTransport();
    if (!pTransport || !pProgram)
        return;
    std::string strMissing;
    for (size_t i = 0; i < pProgram->referencedFiles.size(); ++i) {
        const CCompiledReferencedFile& file = pProgram->referencedFiles[i];
        if (!file.bNeedsDownload)
            continue;
        std::string strRobotName = file.strFileName;
        // The brick's copy is recognised by name alone, so a file changed on the PC under the same
        // name is not sent again.
        if (!AddRobotFileExtension(strRobotName, nullptr) || pTransport->fileExists(strRobotName))
            continue;
        // An index beyond the list reads as an empty path, which is handled like a file that was
        // not found.
        const std::string strPath = i < referencedFilePaths.size() ? referencedFilePaths[i] : std::string();
        if (!strPath.empty()) {
            pTransport->downloadPcFile(strPath, false); // a failed copy is logged by the transport
            continue;
        }
        // The first missing name follows the intro and later ones start a new line, so a single
        // message lists them all.
        strMissing += strMissing.empty() ? kMissingFilesIntro : "\n";
        strMissing += "'" + file.strFileName + "'";
    }
    if (!strMissing.empty())
        ShowMessage(strMissing, MB_OK);
}

bool CNxtProgramDownloadDlg::DownloadToNxt(const CCompiledProgram& program) {
    DownloadReferencedFiles();
    if (!program.bNxtImageMade) {
        ReportError(program.strNxtImageError.empty() ? std::string("Failed to build the NXT program image")
                                                     : program.strNxtImageError);
        return false;
    }
    const std::vector<uint8_t>& image = program.nxtImage;
    std::string strName = strMainFilePath;
    // The call turns strName from the PC path into the robot's file name, which the status text,
    // the write and the error text below then use.
    if (strName.empty() || !AddRobotFileExtension(strName, g_strNxtProgramExtension.c_str())) {
        ReportError(kNoRobotFileName);
        return false;
    }
    // Sending the referenced files may have taken a while, so the cancel flag and the transport
    // are looked at afresh.
    platform::nxt::CKestrafon* pTransport = DownloadTransport();
    if (bCancelled || !pTransport)
        return false;
    SetTransferStatus("Downloading '" + strName + "'");
    if (!pTransport->writeFile(strName, image.data(), int(image.size()), true)) {
        ReportError("Failed to download program '" + strName +
                    "' to the NXT: " + pTransport->lastErrorText());
        return false;
    }
    // The program goes in one write, so the bar moves once, by the whole range that RunWorker set.
    PostProgressAdvance(program.nDownloadedCodeSize);
    g_bCompiledCodeDownloaded = true;
    return true;
}
