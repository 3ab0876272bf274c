/*
 * Drives a window that lists NXT bricks on USB, renames one or downloads firmware to it. Idle
 * passes first advance the connect search and, once that is done, the running operation, one short
 * step per pass, so long waits are cut into pieces. StartOperation resets the step counter and
 * runs the first step at once; a step returns true when its operation is over, whether it
 * succeeded or failed. The steps share one transport, the chosen brick's resource and the wait
 * timers, so their order matters: firmware is checked on disk before anything on the brick is
 * erased, and later steps rely on what earlier ones found.
 */
#include "robot_tools/nxt_brick_window.h"

#include "core/elapsed_time.h"
#include "core/file_locations.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "link/comm_link.h"
#include "link/nxt_link.h"
#include "platform/files.h"
#include "platform/modal.h"
#include "platform/nxt/nxt_resource.h"
#include "platform/nxt/nxt_transport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

using platform::nxt::CKestrafon;

namespace {

void BrickMessage(const std::string& strText) {
    VeltraMessageBox(strText, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

bool Contains(const std::string& strText, const char* pszPart) {
    return strText.find(pszPart) != std::string::npos;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& strText, const char* pszPrefix) {
    return strText.rfind(pszPrefix, 0) == 0;
}

// The brick's Bluetooth address (its USB serial), "" for a boot-mode or unknown resource.
std::string AddressOf(const std::string& strResource) {
    std::string strAddress;
    platform::nxt::AddressFromResource(strResource, strAddress);
    return strAddress;
}

// A failed firmware download ends with its message.
bool FirmwareFailure(const std::string& strText) {
    BrickMessage(strText);
    // True is a step's answer for "operation over", so a step can show its message and end the
    // download in a single return.
    return true;
}

constexpr const char* kTryMeText =
    "NXT firmware files come preloaded with many files, including 'Try Me' files for third party sensors "
    "(compass, gyro, accelerometer, ...). If you do not have any of these sensors then it is safe to delete "
    "these files from the NXT to increase available file space.\n \nUse \"Nxt Devices -> File Management\" "
    "command (on the \"Robot\" menu) to delete files.";

} // namespace

// strWhy is written only on refusal. The length is counted in bytes: 15 pass, 16 are refused.
bool CheckNewBrickName(const std::string& strName, std::string& strWhy) {
    if (strName.empty())
        strWhy = "A brick name cannot be empty";
    else if (strName.size() > 15)
        strWhy = "A brick name can have at most 15 characters";
    else if (strName.find_first_of(";/") != std::string::npos)
        strWhy = "A brick name cannot contain ';' or '/'";
    else if (strName.find_first_of("\r\n") != std::string::npos)
        strWhy = "A brick name cannot contain a line break";
    else
        return true;
    return false;
}

// On success the image is exactly kFirmwareImageSize bytes, however short the file was. Refusals
// up to the size checks leave the caller's image untouched; the later ones have already
// overwritten it.
bool LoadFirmwareImage(const std::string& strPath, std::vector<uint8_t>& image, std::string& strError) {
    // What is no file to read (a folder, a device, a pipe) cannot be opened as a firmware file either.
    std::ifstream file;
    if (platform::IsReadableFile(strPath))
        file.open(strPath, std::ios::binary);
    if (!file.is_open()) {
        strError = FormatText("Unexpectedly failed to open firmware file '%s'", strPath.c_str());
        return false;
    }
    file.seekg(0, std::ios::end);
    std::streamoff nLength = file.tellg();
    file.seekg(0, std::ios::beg);
    if (nLength > kFirmwareImageSize) {
        strError = "Firmware file size is too big";
        return false;
    }
    // A file of exactly the full image size is accepted although it covers the file system space;
    // a shorter one must end before that space.
    if (nLength != kFirmwareImageSize && nLength > kFirmwareFileSpace) {
        strError = "Firmware overflows into NXT file system space";
        return false;
    }
    // An empty file, or a failed length query (-1), passes this test on purpose and is reported as
    // a read failure below.
    if (nLength > 0 && nLength < kFirmwareMinimumSize) {
        // Padding it with erased flash would make a brick that cannot start.
        strError = "Firmware file size is too small";
        return false;
    }
    // The buffer starts as 0xFF, the value of erased flash, so whatever a shorter file does not
    // cover stays like erased memory.
    image.assign(size_t(kFirmwareImageSize), 0xFF);
    file.read(reinterpret_cast<char*>(image.data()), nLength > 0 ? nLength : 0);
    if (nLength <= 0 || file.gcount() <= 0) {
        strError = "Read failure on firmware file";
        return false;
    }
    // One byte over the whole file (erased flash, a zeroed file) is no firmware: the brick would
    // be erased for a firmware that cannot start.
    const auto pEnd = image.begin() + std::ptrdiff_t(file.gcount());
    // Only the bytes read are compared. With the 0xFF padding included, a short file of zeros
    // would look varied and pass.
    if (std::all_of(image.begin(), pEnd, [&](uint8_t b) { return b == image[0]; })) {
        strError = FormatText("Firmware file holds no firmware: its every byte is 0x%02X", image[0]);
        return false;
    }
    return true;
}

CNxtBrickDlg::CNxtBrickDlg() {
    MakeTransport();
    AddControl(IDC_FIRMWARE_DOWNLOAD, "F/W Download");
    AddControl(IDC_REFRESH_LISTS, "Refresh Lists");
    AddControl(IDC_RENAME_NXT, "Rename NXT");
    AddControl(IDC_USB_LIST);
    // The callback holds this window's address, which is why the destructor takes it away again.
    usbList.fnChanged = [this] { OnListsChanged(); };
}

CNxtBrickDlg::~CNxtBrickDlg() {
    // Cleared first, so that no list change during teardown calls into a window that is being
    // destroyed.
    usbList.fnChanged = nullptr;
    if (pTransport) {
        pTransport->shutdown();
        platform::nxt::destroyKestrafon(pTransport, 0);
        pTransport = nullptr;
    }
}

void CNxtBrickDlg::MakeTransport() {
    pTransport = AllocateNxtLinkTransport(2, sentRecord);
}

void CNxtBrickDlg::OnInitDialog() {
    usbList.InitColumns();
}

void CNxtBrickDlg::OnClearBuffer() {
    SetStatusText(std::string());
    PostStatisticsRefresh();
}

int64_t CNxtBrickDlg::NowMsec() {
    return ElapsedTimeMsec();
}

void CNxtBrickDlg::SleepMsec(int nMsec) {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMsec));
}

// Ignores the title and text and makes the call on the current thread, returning only when it is
// finished.
bool CNxtBrickDlg::RunBlocking(const std::string&, const std::string&, const std::function<bool()>& fnCall) {
    return fnCall();
}

// strName goes in as the proposed name and comes back as the chosen one; on anything but OK it is
// left alone.
bool CNxtBrickDlg::AskNewBrickName(std::string& strName) {
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::Dialog;
    request.strDialogName = "Rename NXT Brick";
    request.strText = strName;
    std::string strTyped = strName;
    // strTyped is captured by reference, so the request must not be run after this function
    // returns.
    request.fnRun = [this, &strTyped] { return RunRenameDialog(strTyped); };
    platform::ModalAnswer answer = platform::AskModal(request);
    if (answer.nResult != IDOK)
        return false;
    // A scripted answer carries the name; the dialog on screen typed it.
    strName = answer.strPath.empty() ? strTyped : answer.strPath;
    return true;
}

// ---- Idle processing and the search ----

bool CNxtBrickDlg::IdleStep(int) {
    if (!g_pCurrentLink)
        return true;
    if (IsMinimized())
        return false;
    // Operations wait until the connect search reports that it is over, so the two never use the
    // transport in the same pass before that.
    if (OpenStep(false) && !IsCancelled())
        StepOperation(STEP_EVENT_IDLE);
    return true;
}

bool CNxtBrickDlg::OpenStepNxt() {
    // The search works directly on the window's own link state, so its states and the LINK_ ones
    // share a single variable.
    return brickSearch.Step(nLinkState);
}

void CNxtBrickDlg::OnBootModeBrick(const std::string& strResource) {
    // The search has just inserted this row; selecting it makes the boot-mode brick the one a
    // firmware download starts with.
    usbList.SelectRow(usbList.FindRowByAddress(strResource));
    OnListsChanged();
}

void CNxtBrickDlg::RefreshBrickLists() {
    RefreshUsbList();
    // Exactly one row leaves nothing to choose, so it is selected; with two or more the choice
    // stays with the user.
    if (usbList.GetRowCount() == 1) {
        usbList.SelectRow(0);
        OnListsChanged();
    }
}

// Rebuilds the list in one blocking call, boot-mode brick first, where the connect search spreads
// the same work over several passes.
void CNxtBrickDlg::RefreshUsbList() {
    usbList.ShowMessageRow("USB search not performed");
    bool bFound = false;
    SetStatusText("Searching for NXT bricks in 'boot' mode");
    std::string strResource;
    if (pTransport && pTransport->findBootModeBrick(strResource)) {
        usbList.InsertBrickRow("SAMBA", strResource);
        bFound = true;
    }
    // SearchBricks already delivers the first brick, hence the do loop. It also returns false
    // without a transport, so the loop may use pTransport unchecked.
    if (SearchBricks(strResource, false, 0)) {
        do {
            usbList.InsertBrickRow(GetBrickName(strResource, true), strResource);
            bFound = true;
        } while (pTransport->getNextBrickResource(strResource));
    }
    if (!bFound)
        usbList.ShowMessageRow("No NXT bricks connected via USB");
}

// A USB search runs directly and ignores nSeconds. A Bluetooth search goes through RunBlocking;
// its lambda refers to strFirst and nSeconds, so it has to finish before RunBlocking returns.
bool CNxtBrickDlg::SearchBricks(std::string& strFirst, bool bBluetooth, int nSeconds) {
    if (!pTransport)
        return false;
    if (!bBluetooth)
        return pTransport->searchForBricks(strFirst, false, 0);
    return RunBlocking(
        "Bluetooth Searching",
        "Searching for NXT bricks via Bluetooth.\r\nThis operation cannot be aborted. It can take 30 "
        "seconds!\r\n \r\nPlease wait.",
        [&] { return pTransport->searchForBricks(strFirst, true, nSeconds); });
}

// Tries the cheap sources first: a Bluetooth resource carries the name in its text, and a
// boot-mode one gets a fixed name. Only other bricks are asked over a connection.
std::string CNxtBrickDlg::GetBrickName(const std::string& strResource, bool bOpenFirst) {
    if (size_t nAt = strResource.find("BTH::"); nAt != std::string::npos) {
        // Skips the five characters of "BTH::" and stops at the next "::". For "BTH::ABC::1" the
        // start is 5 and the end 8, which gives "ABC"; without a second "::" the rest of the text
        // is the name.
        size_t nStart = nAt + 5;
        size_t nEnd = strResource.find("::", nStart);
        return strResource.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
    }
    if (Contains(strResource, "0x03EB"))
        return "SAMBA";
    if (!pTransport)
        return "USB Temp";
    // Pass false when the brick is already open: it is then asked over that connection, which
    // stays open. With true the brick is opened and closed here. "BAD" comes back if it cannot be
    // opened or does not answer.
    bool bOpen = !bOpenFirst || pTransport->openBrick(strResource, theSettings.MinimzeBluetoothACKs != 0);
    std::string strName = "BAD";
    char szName[256] = {};
    int nSignal = 0, nFree = 0, nVersion = 0;
    if (bOpen && pTransport->getDeviceInfo(szName, nSignal, nFree, nVersion)) {
        // Ends the text even if the transport filled the whole buffer.
        szName[255] = 0;
        strName = szName;
    }
    if (bOpenFirst)
        pTransport->closeBrick(false);
    return strName;
}

// ---- Bricks ----

bool CNxtBrickDlg::OpenBrick(std::string& strResource) {
    if (StartsWith(strResource, "BTH::") || !pTransport)
        return false;
    SetStatusText("Opening connection to NXT brick");
    if (!pTransport->openBrick(strResource, theSettings.MinimzeBluetoothACKs != 0))
        return false;
    // The name is read with false because the brick has just been opened; true would close the
    // connection the caller is about to use.
    AddToNxtConnectionHistory(GetBrickName(strResource, false), strResource, nullptr);
    return true;
}

void CNxtBrickDlg::CloseBrick(bool bFlag) {
    if (!pTransport)
        return;
    SetStatusText("Closing any connections to NXT brick");
    pTransport->closeBrick(bFlag);
}

bool CNxtBrickDlg::GetSelectedBrick(std::string& strResource) {
    strResource = usbList.GetSelectedResource();
    return !strResource.empty();
}

// Needs an open brick. If the level cannot be read or is too low, the brick is closed here, so the
// caller only has to stop.
bool CNxtBrickDlg::CheckBatteryLevel() {
    if (!pTransport)
        return false;
    SetStatusText(FormatText("Checking NXT battery level high enough (>%1.2fV) to continue", 6.0));
    short nMillivolts = 0;
    if (!pTransport->getBatteryLevel(nMillivolts)) {
        BrickMessage("Unable to communicate with NXT brick");
        CloseBrick(false);
        return false;
    }
    // The limit itself is refused: 6000 mV fails and 6001 mV passes.
    if (nMillivolts <= 6000) {
        BrickMessage(FormatText("NXT battery Level (%1.3fV) is too low to proceed", nMillivolts / 1000.0));
        CloseBrick(false);
        return false;
    }
    return true;
}

// ---- Operations ----

void CNxtBrickDlg::StartOperation(int nNewOperation) {
    if (nOperation != NXT_OP_NONE)
        StepOperation(STEP_EVENT_STOP);
    nStep = 0;
    // Set before the start event, because the step function is picked by nOperation.
    nOperation = nNewOperation;
    if (nOperation != NXT_OP_NONE)
        StepOperation(STEP_EVENT_START);
}

void CNxtBrickDlg::StepOperation(int nHow) {
    if (nHow == STEP_EVENT_START)
        nStep = 0;
    // A stop runs no step, so a brick opened earlier may still be open; both operations close any
    // connection in their first step.
    if (nHow == STEP_EVENT_STOP || StepRunningOperation())
        nOperation = NXT_OP_NONE;
}

bool CNxtBrickDlg::StepRunningOperation() {
    switch (nOperation) {
    case NXT_OP_RENAME:
        return StepRename();
    case NXT_OP_FIRMWARE:
        return StepFirmwareDownload();
    default:
        return true;
    }
}

bool CNxtBrickDlg::OpenSelectedBrick(const char* pszFailure, std::string& strResource) {
    GetSelectedBrick(strResource);
    if (OpenBrick(strResource))
        return true;
    BrickMessage(pszFailure);
    return false;
}

bool CNxtBrickDlg::StepRename() {
    // The counter moves on before the step runs, so returning false is enough to get the next step
    // on the next pass. This relies on the RENAME_STEP_ values being consecutive from 0.
    switch (nStep++) {
    case RENAME_STEP_CLOSE:
        CloseBrick(false);
        return false;
    case RENAME_STEP_OPEN:
        // Negated because true ends the operation: a brick that cannot be opened leaves nothing to
        // rename.
        return !OpenSelectedBrick("No 'NXT' bricks could be opened (during reName brick)", strBrickResource);
    case RENAME_STEP_ASK: {
        std::string strOld = GetBrickName(strBrickResource, false);
        std::string strName = strOld;
        // A refused name asks again with the reason; Cancel or the same name changes nothing.
        for (;;) {
            if (!AskNewBrickName(strName) || strName == strOld) {
                // Cancel still goes on to the refresh step, since the counter has already moved.
                CloseBrick(false);
                return false;
            }
            std::string strWhy;
            if (CheckNewBrickName(strName, strWhy))
                break;
            BrickMessage(strWhy);
        }
        if (pTransport->setBrickName(strName)) {
            SetStatusText(FormatText("Brick renamed to '%s'", strName.c_str()));
            // Opening the brick entered it in the history under its old name; this passes on the
            // new one for the same resource.
            AddToNxtConnectionHistory(strName, strBrickResource, nullptr);
        } else {
            BrickMessage(pTransport->lastErrorText());
        }
        CloseBrick(false);
        return false;
    }
    default: // RENAME_STEP_REFRESH
        CloseBrick(false);
        RefreshBrickLists();
        return true;
    }
}

// Unlike the rename, the steps here set nStep themselves, so a waiting step repeats simply by
// returning false without changing it.
bool CNxtBrickDlg::StepFirmwareDownload() {
    switch (nStep) {
    case FIRMWARE_STEP_PREPARE:
        strBrickResource.clear();
        CloseBrick(false);
        SetStatusString(std::string());
        OnStatusRefresh();
        nStep = FIRMWARE_STEP_CHOOSE_FILE;
        return false;
    case FIRMWARE_STEP_CHOOSE_FILE:
        return ChooseFirmwareFile();
    case FIRMWARE_STEP_FIND_BOOT_MODE:
        return FindBrickInBootMode();
    case FIRMWARE_STEP_ERASE:
        if (StartsWith(strBrickResource, "BTH::"))
            return FirmwareFailure("Cannot download firmware over Bluetooth connectons");
        // Opening, battery check and erasing must keep this order: the battery is read over the
        // open connection, and no file is deleted until the level is known to be sufficient.
        if (!OpenBrick(strBrickResource))
            return FirmwareFailure("Brick could not be opened");
        if (!CheckBatteryLevel())
            return FirmwareFailure("Battery level is too low to attempt firmware downloading");
        if (!pTransport->eraseAllFiles())
            return FirmwareFailure("Failed to 'erase existing files' before booting");
        nStep = FIRMWARE_STEP_BOOT;
        return false;
    case FIRMWARE_STEP_BOOT:
        if (!pTransport->bootIntoFirmwareDownloadMode())
            return FirmwareFailure("Failed to 'boot into firmware download mode'");
        SetStatusText("Boot into firmware download mode");
        CloseBrick(false);
        // Setting the next look to now makes the first look for the boot-mode brick happen without
        // delay.
        nWaitStart = nLastReport = nNextLook = NowMsec();
        nStep = FIRMWARE_STEP_WAIT_BOOT_MODE;
        return false;
    case FIRMWARE_STEP_WAIT_BOOT_MODE:
        return WaitForBootMode();
    case FIRMWARE_STEP_DOWNLOAD:
        return DownloadFirmwareImage();
    case FIRMWARE_STEP_WAIT_RESTART:
        return WaitForRestart();
    case FIRMWARE_STEP_SETTLE: {
        int64_t nNow = NowMsec();
        if (nNow - nWaitStart < 2000) {
            // Sleeps at most 50 ms per pass so that idle processing keeps running. After 1970 ms
            // only the remaining 30 ms are slept.
            SleepMsec(int(std::min<int64_t>(2000 - (nNow - nWaitStart), 50)));
            return false;
        }
        nStep = FIRMWARE_STEP_DONE;
        return false;
    }
    default: // FIRMWARE_STEP_DONE
        // The hint appears only with its setting on and advanced menus in use; a true answer
        // switches the setting off and stores that.
        if (theSettings.InformOnFirmwareDownload && theSettings.UseAdvancedMenus >= 1 &&
            ShowDontShowAgainMessage(kTryMeText)) {
            theSettings.InformOnFirmwareDownload = 0;
            SerializeInformOnFirmwareDownload(2);
        }
        SetStatusText("Firmware download completed");
        return true;
    }
}

bool CNxtBrickDlg::ChooseFirmwareFile() {
    FileLocationId nId = theSettings.PlatformType == PLATFORM_TETRIX ? FLOC_FTCFirmware : FLOC_NXTFirmware;
    std::string strPath;
    // Leaving the file dialog without a file ends the operation quietly, before the brick has been
    // touched.
    if (!BrowseFileLocation(strPath, nId, OFN_FILEMUSTEXIST, false, true))
        return true;
    strFirmwareFile = strPath;
    // A file that cannot go out is refused before the brick is erased and booted.
    std::vector<uint8_t> image;
    std::string strError;
    // Only the verdict counts here and the image is dropped; the download step reads the file
    // again.
    if (!LoadFirmwareImage(strFirmwareFile, image, strError))
        return FirmwareFailure(strError);
    nStep = FIRMWARE_STEP_FIND_BOOT_MODE;
    return false;
}

// A brick already in boot mode takes the firmware as it is; the bricks on USB now are noted, so
// that the one that restarts is told apart (a boot-mode brick shows no address).
bool CNxtBrickDlg::FindBrickInBootMode() {
    // Starts from the brick that was selected when the command was given, not from the current
    // selection.
    strBrickResource = strFirmwareBrick;
    usbBeforeDownload.clear();
    if (pTransport && pTransport->findBootModeBrick(strBootResource)) {
        // Only the selected brick may be the one in boot mode; otherwise the download could go to
        // a brick the user did not choose.
        if (strBootResource != strFirmwareBrick)
            return FirmwareFailure(FormatText("Another brick '%s' is already waiting for firmware download",
                                              strBootResource.c_str()));
        // With no resource there is no address to compare, which makes WaitForRestart look for a
        // brick missing from usbBeforeDownload.
        strBrickResource.clear();
        std::string strResource;
        if (SearchBricks(strResource, false, 0))
            do
                usbBeforeDownload.insert(strResource);
            while (pTransport->getNextBrickResource(strResource));
        nStep = FIRMWARE_STEP_DOWNLOAD;
        return false;
    }
    nStep = FIRMWARE_STEP_ERASE;
    return false;
}

// True means it is too early and the caller should return. The sleep ends at the next look but
// lasts at most 50 ms: with 20 ms to go it sleeps 20, with 400 it sleeps 50.
bool CNxtBrickDlg::WaitForNextLook(int64_t nNow) {
    if (nNow >= nNextLook)
        return false;
    SleepMsec(int(std::min<int64_t>(nNextLook - nNow, 50)));
    return true;
}

// Looks about every 500 ms, reports about every 3 seconds and gives up after 20. The look comes
// before the time limit, so a brick that appears at the last look is still accepted.
bool CNxtBrickDlg::WaitForBootMode() {
    int64_t nNow = NowMsec();
    if (WaitForNextLook(nNow))
        return false;
    if (pTransport->findBootModeBrick(strBootResource)) {
        SetStatusText(FormatText("Downloading firmware file '%s'", strFirmwareFile.c_str()));
        nStep = FIRMWARE_STEP_DOWNLOAD;
        return false;
    }
    if (nNow - nLastReport >= 3000) {
        nLastReport = nNow;
        SetStatusText(FormatText("Waiting for brick to enter 'boot' mode. %d seconds elapsed",
                                 int((nNow - nWaitStart) / 1000)));
    }
    if (nNow - nWaitStart >= 20000)
        return FirmwareFailure("Brick failed to enter boot mode");
    nNextLook = nNow + 500;
    return false;
}

bool CNxtBrickDlg::DownloadFirmwareImage() {
    std::vector<uint8_t> image;
    std::string strError;
    if (!LoadFirmwareImage(strFirmwareFile, image, strError))
        return FirmwareFailure(strError);
    // Opened through the transport directly, because OpenBrick would also ask for a name and enter
    // the boot-mode resource in the connection history.
    if (!pTransport->openBrick(strBootResource, theSettings.MinimzeBluetoothACKs != 0))
        return FirmwareFailure("Failed to open brick");
    SetStatusText("Starting firmware download....");
    if (!pTransport->downloadFirmware(image.data(), kFirmwareImageSize)) {
        // The error text is taken before closing, so that it is the one the download left.
        std::string strWhy = pTransport->lastErrorText();
        pTransport->closeBrick(false);
        return FirmwareFailure(strWhy.empty() ? "Kestrafon failure on firmware download"
                                              : "Kestrafon failure on firmware download\n\n" + strWhy);
    }
    pTransport->closeBrick(false);
    SetStatusText("Firmware download completed. Waiting for NXT restart.");
    // Restarts the clock, so the restart limit does not include the time the download took.
    nWaitStart = nNextLook = NowMsec();
    nStep = FIRMWARE_STEP_WAIT_RESTART;
    return false;
}

// The restarted brick is known by its address, not by a prefix of its resource.
bool CNxtBrickDlg::WaitForRestart() {
    int64_t nNow = NowMsec();
    if (WaitForNextLook(nNow))
        return false;
    const std::string strAddress = AddressOf(strBrickResource);
    std::string strResource, strFound;
    if (SearchBricks(strResource, false, 0)) {
        do {
            // With a known address only that brick matches. Without one, any USB brick that was
            // not noted before the download does: if A was noted and A and B are found, B is
            // taken.
            bool bMatch = strAddress.empty() ? usbBeforeDownload.count(strResource) == 0
                                             : AddressOf(strResource) == strAddress;
            // The first match is kept while the loop runs the search to its end; the brick is
            // opened only afterwards.
            if (bMatch && strFound.empty())
                strFound = strResource;
        } while (pTransport->getNextBrickResource(strResource));
    }
    if (!strFound.empty()) {
        if (!OpenBrick(strFound))
            return FirmwareFailure("Brick could not be opened after firmware downloaded");
        // Done only once the new firmware answers.
        char szName[256] = {};
        int nSignal = 0, nFree = 0, nVersion = 0;
        if (!pTransport->getDeviceInfo(szName, nSignal, nFree, nVersion))
            return FirmwareFailure("Brick did not answer after firmware downloaded\n\n" +
                                   pTransport->lastErrorText());
        SetStatusText("Waiting for NXT brick initialization to complete");
        // The clock now measures the settling time, counted from the brick's answer and not from
        // the end of the download.
        nWaitStart = NowMsec();
        nStep = FIRMWARE_STEP_SETTLE;
        return false;
    }
    if (nNow - nWaitStart >= 12000)
        return FirmwareFailure("Brick failed to restart after firmware downloaded");
    nNextLook = nNow + 500;
    return false;
}

// ---- Commands ----

void CNxtBrickDlg::OnCommand(int nId) {
    switch (nId) {
    case IDC_FIRMWARE_DOWNLOAD:
        // The selection is stored now because the steps run over later passes, when the list may
        // have changed.
        strFirmwareBrick = usbList.GetSelectedResource();
        StartOperation(NXT_OP_FIRMWARE);
        break;
    case IDC_REFRESH_LISTS:
        LogMessage("\nRefresh NXT Lists", 15);
        // Any open connection is closed first, since the refresh opens the listed bricks one after
        // another to read their names.
        CloseBrick(false);
        // A transport that could not be made earlier gets another try here.
        if (!pTransport)
            MakeTransport();
        RefreshBrickLists();
        break;
    case IDC_RENAME_NXT:
        StartOperation(NXT_OP_RENAME);
        break;
    default:
        CCommWindowDlg::OnCommand(nId);
        break;
    }
}

// An open window of kind 13 or 14 is brought forward instead of being replaced. Otherwise the old
// window has to close and the transport library has to load before fnMake is called, so a failure
// of either creates no window.
void OpenNxtBrickWindow(const std::function<CNxtBrickDlg*()>& fnMake) {
    if (CCommWindowDlg* pActive = GetActiveCommWindowDlg();
        pActive && (pActive->GetWindowKind() == 13 || pActive->GetWindowKind() == 14)) {
        pActive->RestoreForeground();
        return;
    }
    if (!CloseCommWindow(false) || !platform::nxt::LoadKestrafonLibrary())
        return;
    theSettings.FirstCommunication = 0;
    CNxtBrickDlg* pWindow = fnMake();
    pWindow->OpenOrClose(&CCommWindowDlg::CreateCommWindow);
}
