// The NXT file manager: the brick's file list, its files' information, running, stopping, uploads
// and downloads, deleting, defragmenting, compressing sound files and the datalog as a spreadsheet
// (the flash image upload is nxt_flash_image_upload.cpp's).
#include "robot_tools/nxt_file_manager.h"
#include "robot_tools/nxt_file_text.h"

#include "core/elapsed_time.h"
#include "core/file_locations.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/opcodes.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/modal.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/ima_adpcm.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

using platform::nxt::CKestrafon;

// Lists the files of an NXT brick and carries out commands on the rows selected in that list.
// RefreshFileList fills the list from a search on the brick, UpdateButtons turns the selected
// extensions into button states, and the handlers test extensions again to pick their action.
// Reads of brick content for use go through ReadSizedFile, and rewritten files go through
// WriteBrickFileChecked. Defragmenting depends on strict order: list, read, copy to the PC, erase,
// write back. In this table row 0 must stay the match-all row, and each text must begin with
// "Select ", because other code relies on both.
const NxtFileFilter NxtFileFilters[kNxtFileFilterCount] = {
    {"Select all files", "*"},         {"Select User Programs", "rxe"}, {"Select Sound Files", "rso"},
    {"Select Menu files", "rms"},      {"Select Icon Files", "ric"},    {"Select Datalog files", "rdt"},
    {"Select Calibrate files", "cal"}, {"Select System files", "sys"},  {"Select Try Me programs", "rtm"},
    {"Select On Brick Pgms", "rpg"},   {"Select Temp Files", "tmp"},    {"Select Text Files", "txt"},
    {"Select CSV Files", "csv"},
};

namespace {

// Reads a big-endian 16-bit value, so bytes 01 00 give 0x0100. When the two bytes are not both
// inside the data the result is 0, which lets callers look at the header of an empty or cut-off
// file without checking its length first.
int Big16(const std::vector<uint8_t>& data, size_t nAt) {
    return nAt + 1 < data.size() ? (data[nAt] << 8) | data[nAt + 1] : 0;
}

std::string JoinPath(std::string strFolder, const std::string& strName) {
    // Trailing slashes are dropped so that "/a//" and "b" give "/a/b". The size test keeps a
    // folder that is just "/" from becoming empty.
    while (strFolder.size() > 1 && strFolder.back() == '/')
        strFolder.pop_back();
    return strFolder + "/" + strName;
}

// The whole of a PC file written, flushed and closed; false on any failure (the file removed).
bool WritePcFile(const std::string& strPath, const uint8_t* pData, size_t nSize) {
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        return false;
    // An empty file skips fwrite, since the data pointer of an empty vector may be null and there
    // is nothing to write.
    bool bOk = (nSize == 0 || std::fwrite(pData, 1, nSize, pFile) == nSize);
    // fclose stands first in the expression so that it runs even after a failed write. Its result
    // counts too, because buffered bytes may reach the disk at this point and a full disk can show
    // up here.
    bOk = (std::fclose(pFile) == 0) && bOk;
    if (!bOk)
        std::remove(strPath.c_str());
    return bOk;
}

bool ReadPcFile(const std::string& strPath, std::vector<uint8_t>& data) {
    std::string bytes;
    if (!platform::ReadWholeFile(strPath, bytes)) // no folder, device or pipe read as a file
        return false;
    data.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

// Names the type code held in the first two bytes of a file's header. A code outside the table is
// shown in hexadecimal, so 0x1234 gives "BAD1234"; this also happens for files that have no such
// header, whose first bytes are simply read as a code.
std::string NxtFileTypeName(int nCode) {
    switch (nCode) {
    case 0x0100:
    case 0x0101:
        return "Sound";
    case 0x0200:
        return "Bitmap";
    case 0x0300:
        return "Font";
    case 0x0400:
        return "Icon";
    case 0x0500:
        return "Text";
    case 0x0600:
        return "Melody";
    case 0x0700:
        return "Menu";
    case 0x0800:
        return "Program";
    case 0x0900:
        return "Datalog";
    default:
        return FormatFileText("BAD%04X", nCode);
    }
}

std::string NxtFileTypeText(const std::string& strName) {
    if (strName.size() < 2)
        return "";
    // The search begins at index 1, so a match at the very start of the name does not count. Rows
    // are tried in table order and the first match wins. The 7 skips "Select ", so "horn.rso"
    // matches "rso" and gives "Sound Files".
    for (const auto& row : NxtFileFilters)
        if (strName.find(row.pszExtension, 1) != std::string::npos)
            return row.pszText + 7;
    return "";
}

// Reduces a name given by the brick to a bare file name, so that joining it to a folder cannot
// lead out of that folder. Both kinds of slash are cut, whatever the PC uses: "../x.rso" becomes
// "x.rso". On false strSafe is left unchanged.
bool MakeSafePcFileName(const std::string& strBrickName, std::string& strSafe) {
    std::string strBase = strBrickName;
    size_t nSep = strBase.find_last_of("/\\");
    if (nSep != std::string::npos)
        strBase = strBase.substr(nSep + 1);
    // A drive prefix ("C:name") is a folder reference on some systems.
    if (strBase.size() >= 2 && strBase[1] == ':')
        strBase = strBase.substr(2);
    for (char c : strBase)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    // This test must come after the cuts, because they can produce such names: "a/" becomes empty
    // and "C:.." becomes "..".
    if (strBase.empty() || strBase == "." || strBase == "..")
        return false;
    strSafe = strBase;
    return true;
}

// Gives a name not yet in the set and records it there. With "a.rso" already used the result is
// "a(2).rso", then "a(3).rso". The set knows only the names of one run; files already in the
// folder are not looked at.
std::string UniquePcFileName(const std::string& strSafe, std::set<std::string>& used) {
    std::string strName = strSafe;
    const size_t nDot = strSafe.rfind('.');
    // A dot at the very start does not begin an extension, so a second ".x" becomes ".x(2)" rather
    // than "(2).x".
    const std::string strBase = nDot == std::string::npos || nDot == 0 ? strSafe : strSafe.substr(0, nDot);
    const std::string strExtension = strBase.size() == strSafe.size() ? "" : strSafe.substr(nDot);
    for (int n = 2; used.count(strName); ++n)
        strName = FormatFileText("%s(%d)%s", strBase.c_str(), n, strExtension.c_str());
    used.insert(strName);
    return strName;
}

std::string PrintableBrickName(const std::string& strBrickName) {
    std::string strText;
    for (char c : strBrickName) {
        // Plain char may be signed, so without the cast a byte such as 0xE9 would turn negative
        // and be formatted as a long run of F digits instead of "\xE9".
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b > 0x7E)
            strText += FormatFileText("\\x%02X", b);
        else
            strText += c;
    }
    return strText;
}

// Gives the folder under which defragmenting keeps its copies. XDG_DATA_HOME counts only when it
// is an absolute path; otherwise HOME is used, and with HOME unset or empty the path is relative
// to the current folder.
std::string DefragmentBackupRoot() {
    const char* pszData = std::getenv("XDG_DATA_HOME");
    std::string strRoot;
    if (pszData && *pszData == '/')
        strRoot = pszData;
    else {
        const char* pszHome = std::getenv("HOME");
        strRoot = std::string(pszHome && *pszHome ? pszHome : ".") + "/.local/share";
    }
    return strRoot + "/veltra/nxt-defragment";
}

// These are the starting labels. UpdateButtons later replaces those of kRun and kCompress to suit
// the selection, while the other four buttons keep theirs and change only their enabled state.
CNxtFileManager::CNxtFileManager(std::function<CKestrafon*()> fnTransport)
    : m_fnTransport(std::move(fnTransport)) {
    buttons[kRun].strLabel = "Run";
    buttons[kStop].strLabel = "Stop";
    buttons[kInfo].strLabel = "Info";
    buttons[kCompress].strLabel = "Compress";
    buttons[kDelete].strLabel = "Delete";
    buttons[kUpload].strLabel = "Upload";
}

CNxtFileManager::~CNxtFileManager() {
    CloseImageFile();
}

// Without a callback the text goes to the message log, so progress is still reported when no
// window has attached itself.
void CNxtFileManager::Status(const std::string& strText) {
    if (fnStatus)
        fnStatus(strText);
    else
        LogMessageChars(strText.c_str(), 20);
}

void CNxtFileManager::Log(const std::string& strText, uint32_t nColour) {
    if (fnLog)
        fnLog(strText, nColour);
    else
        LogMessageChars(strText.c_str(), nColour);
}

void CNxtFileManager::ErrorBox(const std::string& strText) {
    VeltraMessageBox(strText, MB_OK | MB_ICONSTOP | MB_TOPMOST | MB_SETFOREGROUND);
}

// Shows the reason itself when the name cannot be used, so callers just skip the file and go on
// with the next one.
bool CNxtFileManager::SafePcFileNameOrSay(const std::string& strName, std::string& strSafe) {
    if (MakeSafePcFileName(strName, strSafe))
        return true;
    ErrorBox(
        FormatFileText("The brick file '%s' has no name that can be used for a PC file; it was not uploaded.",
                       PrintableBrickName(strName).c_str()));
    return false;
}

// Lists the files on the first connection and not on later ones. The flag is set whether or not
// the listing succeeded, so after a failure the list is filled by the next explicit refresh.
void CNxtFileManager::OnConnected() {
    if (bListedOnce)
        return;
    RefreshFileList();
    bListedOnce = true;
}

void CNxtFileManager::RefreshFileList() {
    list.ShowPlaceholder("Updating List");
    CKestrafon* pTransport = Transport();
    // A filter row outside the table falls back to row 0, which gives the pattern "*.*"; row 2
    // gives "*.rso".
    const int nRow = (nFilterRow >= 0 && nFilterRow < kNxtFileFilterCount) ? nFilterRow : 0;
    const std::string strPattern = FormatFileText("*.%s", NxtFileFilters[nRow].pszExtension);
    if (!pTransport || !pTransport->findFirstFile(strPattern)) {
        // No first file can mean an empty result or a failed exchange. The error code separates
        // them: 0 means that nothing matched, and another value adds the error box.
        list.ShowPlaceholder("No Files Found");
        if (pTransport && pTransport->lastErrorCode() != 0)
            ErrorBox("I/O failure reading file info from NXT"); // not an empty brick: no answer
        return;
    }
    bool bTooMany = false, bTooSlow = false;
    // The clock can be replaced through fnNowMsec, which lets the time limit below be tested
    // without waiting.
    const auto now = [this] { return fnNowMsec ? fnNowMsec() : ElapsedTimeMsec(); };
    const int64_t nStart = now();
    for (;;) {
        std::string strName;
        int nSize = 0;
        if (!pTransport->getFoundFile(strName, nSize))
            break;
        list.AddFileRow(strName, NxtFileTypeText(strName), nSize);
        // The two limits are tested after this call has found a further file. A brick with exactly
        // kFileListLimit files therefore ends here and is not reported as having too many.
        if (!pTransport->findNextFile())
            break;
        // A search that goes on past what the file table holds would never end.
        if (list.RowCount() >= kFileListLimit) {
            bTooMany = true;
            break;
        }
        if (now() - nStart >= kFileListBudgetMsec) {
            bTooSlow = true;
            break;
        }
    }
    // The search also ends through a break when an exchange fails, so the error code tells a
    // complete list from a cut one. It is read before endFileSearch, so that it still belongs to
    // the search and not to the closing of it.
    const bool bWhole = bTooMany || bTooSlow || pTransport->lastErrorCode() == 0;
    pTransport->endFileSearch();
    if (bTooMany)
        ErrorBox(FormatFileText("The NXT listed more than %d files, more than its file table holds. Only "
                                "the first %d are shown.",
                                kFileListLimit, kFileListLimit));
    else if (bTooSlow)
        ErrorBox(FormatFileText("The NXT was still listing files after %d seconds. Only the first %d are "
                                "shown.",
                                kFileListBudgetMsec / 1000, list.RowCount()));
    else if (!bWhole)
        ErrorBox("I/O failure reading file info from NXT"); // the rows shown may not be all
    if (list.RowCount() == 0)
        list.ShowPlaceholder("No Files Found");
    UpdateButtons();
    list.Sort();
    Status("Refreshed NXT file list");
}

// True when the selection is not empty and every selected name has one of the given extensions. A
// mixed selection is false for either type on its own, which keeps commands meant for one type
// away from the other files.
bool CNxtFileManager::AllSelectedHaveExtension(std::initializer_list<const char*> extensions) const {
    const auto names = list.SelectedNames();
    if (names.empty())
        return false;
    for (const auto& strName : names) {
        std::string strExtension;
        if (!HasThreeCharExtension(strName, &strExtension))
            return false;
        // The comparison below is against extensions without a dot, so a leading dot is removed if
        // there is one.
        if (!strExtension.empty() && strExtension[0] == '.')
            strExtension.erase(0, 1);
        bool bFound = false;
        for (const char* psz : extensions)
            bFound = bFound || (psz && strExtension == psz);
        if (!bFound)
            return false;
    }
    return true;
}

// Sets the buttons from the current selection. The extension tests for kCompress must stay in step
// with OnCompress, which repeats them to choose what the button does; the label alone decides
// nothing.
void CNxtFileManager::UpdateButtons() {
    const size_t nSelected = list.SelectedRows().size();
    CFileManagerButton& run = buttons[kRun];
    // Playing and viewing need exactly one selected file, because OnRun acts on the first name and
    // would pass over the rest.
    if (nSelected == 1 && AllSelectedHaveExtension({"rso"})) {
        run = {true, "Play"};
    } else if (nSelected == 1 && AllSelectedHaveExtension({"rdt"})) {
        run = {true, "View"};
    } else {
        run = {nSelected == 1 && AllSelectedHaveExtension({"rxe", "rtm", "rpg", "rms"}), "Run"};
    }
    buttons[kStop].bEnabled = true;
    buttons[kInfo].bEnabled = AllSelectedHaveExtension({"rso", "rms", "ric", "rdt", "dat"});
    if (AllSelectedHaveExtension({"rso"}))
        buttons[kCompress] = {true, "Compress"};
    else if (AllSelectedHaveExtension({"rdt"}))
        buttons[kCompress] = {true, "Spreadsheet Upload"};
    else
        buttons[kCompress].bEnabled = false;
    buttons[kDelete].bEnabled = buttons[kUpload].bEnabled = nSelected > 0;
}

// Formats one line from the header: the type code is in bytes 0 and 1 and a count in bytes 2 and
// 3, both big-endian. Data starting 01 00 10 00 gives type "Sound" and count 4096. bSamples
// changes just the word in front of the count.
std::string CNxtFileManager::HeaderLine(const std::string& strName, const std::vector<uint8_t>& data,
                                        int nSize, int nSecondSize, bool bSamples) const {
    // A file shorter than the header shows 0 for the fields it does not hold.
    const int nCode = Big16(data, 0);
    const int nCount = Big16(data, 2);
    return FormatFileText(bSamples ? "File: '%-19s'  Type: '%-8s'   Size: %5d(%5d)  Samples: %5d"
                                   : "File: '%-19s'  Type: '%-8s'   Size: %5d(%5d)  Bytes: %5d",
                          strName.c_str(), NxtFileTypeName(nCode).c_str(), nSize, nSecondSize, nCount);
}

// Reads a file and accepts it only if the size the brick opens it with equals nSize. On false the
// data is empty, and strWhy holds a reason for a wrong size but stays empty when there is no
// transport or the read itself failed, so callers must supply their own text then. pszDeclared
// says in the message where nSize came from.
bool CNxtFileManager::ReadSizedFile(const std::string& strName, int nSize, std::vector<uint8_t>& data,
                                    std::string& strWhy, const char* pszDeclared) {
    data.clear();
    strWhy.clear();
    CKestrafon* pTransport = Transport();
    const std::string strShown = PrintableBrickName(strName);
    // Checked before anything is read, so an impossible size costs no exchange with the brick. A
    // negative size is printed as unsigned and appears as a very large number.
    if (nSize < 0 || nSize > kMaxBrickFileSize) {
        strWhy = FormatFileText("The NXT gives '%s' a size of %u bytes, more than it can hold",
                                strShown.c_str(), unsigned(nSize));
        return false;
    }
    if (!pTransport)
        return false;
    // Read by the size the brick opens the file with: a size declared elsewhere that differs would
    // cut the file or pad it.
    int64_t nOpened = -1;
    const bool bRead = pTransport->readWholeFile(strName, data, kMaxBrickFileSize, nOpened);
    // nOpened starts at -1, and while it is still negative there is no opened size to compare, so
    // the failure is left without a reason.
    if (nOpened >= 0 && nOpened != nSize)
        strWhy = FormatFileText("The NXT gives '%s' a size of %d bytes %s but %lld bytes when it opens it",
                                strShown.c_str(), nSize, pszDeclared, static_cast<long long>(nOpened));
    // A read that succeeded with a different size is still refused, and its bytes are dropped
    // below so that no caller can use them by mistake.
    if (bRead && strWhy.empty())
        return true;
    data.clear();
    return false;
}

// Asks the brick for the size and then reads the file by it, reporting a failure in the log. On
// success the header line is shown whatever the file's type is, so callers that need a certain
// type must check the code themselves.
bool CNxtFileManager::ReadBrickFile(const std::string& strName, std::vector<uint8_t>& data) {
    CKestrafon* pTransport = Transport();
    int nSize = 0, nSecond = 0;
    if (!pTransport || !pTransport->getFileSize(strName, nSize, nSecond)) {
        Log("Failed to get file size from NXT", 20);
        return false;
    }
    std::string strWhy;
    if (!ReadSizedFile(strName, nSize, data, strWhy)) {
        Log(!strWhy.empty() ? strWhy : std::string("Failed to read file data form NXT"), 20);
        return false;
    }
    const std::string strLine = HeaderLine(strName, data, nSize, nSecond, false);
    Log(strLine, 27);
    Status(strLine);
    return true;
}

void CNxtFileManager::OnInfo() {
    CKestrafon* pTransport = Transport();
    if (!pTransport)
        return;
    for (const auto& strName : list.SelectedNames()) {
        int nSize = 0, nSecond = 0;
        // A file whose size cannot be had is passed over without a message, and the remaining
        // selected files are still shown.
        if (!pTransport->getFileSize(strName, nSize, nSecond))
            continue;
        std::vector<uint8_t> data;
        std::string strWhy;
        if (!ReadSizedFile(strName, nSize, data, strWhy)) {
            if (!strWhy.empty())
                Log(strWhy, 20);
            continue;
        }
        // Both sound codes, raw 0x0100 and compressed 0x0101, have their count labelled as
        // samples; other types have it labelled as bytes.
        const int nCode = Big16(data, 0);
        const std::string strLine =
            HeaderLine(strName, data, nSize, nSecond, nCode == 0x0100 || nCode == 0x0101);
        Log(strLine, 15);
        Status(strLine);
    }
}

// Chooses by extension what running means: a sound is played, a datalog is written to the log and
// a program is started. Acts on the first selected name.
void CNxtFileManager::OnRun() {
    CKestrafon* pTransport = Transport();
    const auto names = list.SelectedNames();
    if (!pTransport || names.empty())
        return;
    if (AllSelectedHaveExtension({"rso"}))
        pTransport->playSoundFile(names[0], 0);
    else if (AllSelectedHaveExtension({"rdt"}))
        LogDatalogRecords(names[0]);
    else if (AllSelectedHaveExtension({"rxe", "rtm", "rpg"}))
        pTransport->startProgram(names[0], 0);
}

void CNxtFileManager::OnStop() {
    if (CKestrafon* pTransport = Transport())
        pTransport->stopProgram();
}

// Copies the selected brick files into a chosen PC folder. A file that fails is skipped and the
// others go on. Failures in reading the brick go to the status line, while an unusable name or a
// failed PC write opens a box.
void CNxtFileManager::OnUpload() {
    std::string strFolder;
    if (!BrowseFileLocation(strFolder, FLOC_SaveFileDirectory, 0, false, false) || strFolder.empty())
        return;
    CKestrafon* pTransport = Transport();
    if (!pTransport)
        return;
    // Two brick names that reduce to one PC name go to two PC files.
    std::set<std::string> used;
    // The loop works with row numbers, so the list must not be refreshed or sorted inside it, or
    // the numbers would point at other files.
    for (int nRow : list.SelectedRows()) {
        const std::string strName = list.Rows()[size_t(nRow)].astrText[0];
        const int nListed = list.Rows()[size_t(nRow)].nSize;
        std::string strSafe;
        if (!SafePcFileNameOrSay(strName, strSafe))
            continue;
        // The name is reserved before the brick is read, so a file that fails still uses up its
        // name and the next one of that name becomes "name(2)".
        const std::string strPath = JoinPath(strFolder, UniquePcFileName(strSafe, used));
        // A failure names the brick file: its name may be one the PC path does not show.
        const std::string strShown = PrintableBrickName(strName);
        int nSize = 0, nSecond = 0;
        if (!pTransport->getFileSize(strName, nSize, nSecond)) {
            Status(FormatFileText("Failed to get size of file failure on file '%s'", strShown.c_str()));
            continue;
        }
        std::vector<uint8_t> data;
        std::string strWhy;
        // The size the list showed is checked too: a brick that gives two sizes for one file has
        // given a wrong one, and the file read by the other would be cut or padded.
        if (!ReadSizedFile(strName, nListed, data, strWhy, "in its file list")) {
            Status(!strWhy.empty()
                       ? strWhy + "; it was not uploaded"
                       : FormatFileText("Failed to upload all data from file '%s'", strShown.c_str()));
            continue;
        }
        if (!WritePcFile(strPath, data.data(), data.size())) {
            ErrorBox(FormatFileText("Open failure on file '%s'", strPath.c_str()));
            continue;
        }
        Status(FormatFileText("Uploaded file '%s'", strShown.c_str()));
    }
}

void CNxtFileManager::OnDownload() {
    std::string strStored;
    LoadFileLocation(strStored, FLOC_NxtDownloadFiles);
    // Before a location has been stored, the entry's default supplies the starting folder.
    if (strStored.empty())
        if (const FileLocationEntry* p = FindFileLocation(FLOC_NxtDownloadFiles))
            strStored = p->pszDefault;
    const std::string strFolder = PathDriveDir(strStored);
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::FileOpen;
    GetFileLocationTitle(FLOC_NxtDownloadFiles, request.strCaption);
    request.strFolder = strFolder;
    request.strFileName = strFolder + "*.*";
    GetFileLocationFilter(FLOC_NxtDownloadFiles, request.strFilter);
    // Separators at the end of the filter text are removed before it is given to the dialog
    // request.
    while (!request.strFilter.empty() && request.strFilter.back() == '|')
        request.strFilter.pop_back();
    request.bMultiple = true;
    request.nStyle = OFN_FILEMUSTEXIST;
    platform::ModalAnswer answer = platform::AskModal(request);
    if (answer.nResult != IDOK)
        return;
    // The dialog may answer with a list of paths or with a single one; both are brought into one
    // list so that the loop has one form to handle.
    std::vector<std::string> paths = answer.paths;
    if (paths.empty() && !answer.strPath.empty())
        paths.push_back(answer.strPath);
    if (paths.empty())
        return;
    CKestrafon* pTransport = Transport();
    for (const auto& strPath : paths) {
        // Only a file the brick took whole is said to be downloaded.
        if (!pTransport || !pTransport->downloadPcFile(strPath, true))
            ErrorBox(
                FormatFileText("The file '%s' was not downloaded to the NXT: %s", strPath.c_str(),
                               pTransport ? pTransport->lastErrorText().c_str() : "no NXT brick is open"));
        else
            Status(FormatFileText("Download file '%s'", strPath.c_str()));
        // Refreshed after each file, so the list follows a long series of downloads as it goes on.
        RefreshFileList();
    }
    // The last chosen path is stored whether or not its download succeeded; the next dialog opens
    // in its folder.
    SaveFileLocation(paths.back(), FLOC_NxtDownloadFiles);
    RefreshFileList();
}

void CNxtFileManager::OnDelete() {
    CKestrafon* pTransport = Transport();
    // The names are copied out of the list first, so the refresh at the end cannot disturb the
    // loop.
    const auto names = list.SelectedNames();
    if (!pTransport || names.empty())
        return;
    std::string strFailures;
    bool bDeleted = false;
    for (const auto& strName : names) {
        Status(FormatFileText("Deleting file '%s'", strName.c_str()));
        if (pTransport->deleteFile(strName, true)) {
            bDeleted = true;
            continue;
        }
        // The error text is fetched right after the failed call, before another exchange with the
        // brick can replace it.
        const std::string strError = pTransport->lastErrorText();
        Status(FormatFileText("Deleting failed '%s'. Error '%s'", strName.c_str(), strError.c_str()));
        if (!strFailures.empty())
            strFailures += "\n";
        strFailures += FormatFileText("'%s'. Error '%s'", strName.c_str(), strError.c_str());
    }
    if (!strFailures.empty())
        ErrorBox(FormatFileText("Failed to delete:\n '%s'", strFailures.c_str()));
    // With nothing deleted the list is still right, so the brick is not searched again.
    if (bDeleted)
        RefreshFileList();
}

void CNxtFileManager::OnEraseAll() {
    if (CKestrafon* pTransport = Transport()) {
        // A running program is stopped first, so that its files are not erased while it is using
        // them.
        pTransport->stopProgram();
        pTransport->eraseAllFiles();
    }
    Status("Erased all files on NXT");
    RefreshFileList();
}

// Writes a file and returns true only when the brick reports the same size and gives back
// identical bytes. False therefore does not mean that the brick is unchanged: a file may be there
// with wrong or partial content.
bool CNxtFileManager::WriteBrickFileChecked(const std::string& strName, const std::vector<uint8_t>& data) {
    CKestrafon* pTransport = Transport();
    if (!pTransport || !pTransport->writeFile(strName, data.data(), int(data.size()), true))
        return false;
    // The write is only trusted once the brick gives the same bytes back, the whole file.
    int nSize = 0, nSecond = 0;
    if (!pTransport->getFileSize(strName, nSize, nSecond) || nSize != int(data.size()))
        return false;
    std::vector<uint8_t> back;
    int64_t nOpened = -1;
    return pTransport->readWholeFile(strName, back, kMaxBrickFileSize, nOpened) && back == data;
}

// Rewrites all files one after another onto an emptied file system. The returns before the erase
// leave the brick's files as they were; after it the contents exist in memory and in the PC
// copies, so a new check that can give up belongs above that point.
void CNxtFileManager::OnDefragment() {
    CKestrafon* pTransport = Transport();
    if (!pTransport)
        return;
    Status("Defragmenting file system");
    Status("Uploading files to PC");
    struct Held {
        std::string strName;
        int nSize = 0; // as the search declared it
        std::vector<uint8_t> data;
    };
    std::vector<Held> held;
    if (!pTransport->findFirstFile("*.*")) {
        // Error code 0 means that the brick answered and has no files. The work then goes on with
        // an empty list, so no backup folder is made and nothing is written back.
        const bool bEmpty = pTransport->lastErrorCode() == 0;
        pTransport->endFileSearch();
        if (!bEmpty)
            return;
    } else {
        for (;;) {
            Held file;
            int nSize = 0;
            // A size no brick file can have is a garbled reply, not a file to make room for.
            if (!pTransport->getFoundFile(file.strName, nSize) || nSize < 0 || nSize > kMaxBrickFileSize) {
                pTransport->endFileSearch();
                ErrorBox("I/O failure reading file info from NXT");
                return;
            }
            file.nSize = nSize;
            held.push_back(std::move(file));
            // Tested after the file is added, so exactly kDefragmentLimit files are accepted and
            // one more stops the work.
            if (held.size() > size_t(kDefragmentLimit)) {
                pTransport->endFileSearch();
                ErrorBox(FormatFileText(
                    "The NXT holds more than %d files. Defragmenting would lose the others, so the "
                    "file system was left as it is.",
                    kDefragmentLimit));
                return;
            }
            if (!pTransport->findNextFile()) {
                // Files not seen would be erased with the rest and never written back.
                if (pTransport->lastErrorCode() != 0) {
                    pTransport->endFileSearch();
                    ErrorBox("I/O failure reading file info from NXT");
                    return;
                }
                break;
            }
        }
        pTransport->endFileSearch();
        // Reading happens after the search so that no search handle is open while files are read.
        for (auto& file : held) {
            std::string strWhy;
            if (!ReadSizedFile(file.strName, file.nSize, file.data, strWhy, "in its file list")) {
                ErrorBox(strWhy.empty() ? std::string("I/O failure reading file from NXT")
                                        : strWhy + ". Nothing on the NXT was erased.");
                return;
            }
        }
    }
    // Every file goes to the PC, and is checked there, before anything on the brick is erased.
    std::string strBackup;
    if (!held.empty()) {
        char szStamp[32];
        std::time_t now = std::time(nullptr);
        // The stamp is 8 digits, a hyphen and 6 digits, 16 bytes with its terminator, which fits
        // the buffer.
        std::strftime(szStamp, sizeof szStamp, "%Y%m%d-%H%M%S", std::localtime(&now));
        strBackup = JoinPath(DefragmentBackupRoot(), szStamp);
        std::error_code ec;
        // Two runs within one second would share a stamp, so the later one gets "-2", "-3" and so
        // on and does not write over the earlier copies.
        for (int n = 2; std::filesystem::exists(strBackup, ec); ++n)
            strBackup = JoinPath(DefragmentBackupRoot(), FormatFileText("%s-%d", szStamp, n));
        // This call sets ec anew. A failure is not handled here but by the first test in the loop
        // below, which stops before a file is written.
        std::filesystem::create_directories(strBackup, ec);
        std::set<std::string> used; // two brick names of one PC name keep two copies
        for (const auto& file : held) {
            std::string strSafe;
            std::vector<uint8_t> back;
            const std::string strPath = MakeSafePcFileName(file.strName, strSafe)
                                            ? JoinPath(strBackup, UniquePcFileName(strSafe, used))
                                            : "";
            // A name that cannot be used on the PC stops the whole operation instead of skipping
            // the file, because a skipped file would be erased without a copy. Reading the copy
            // back and comparing it catches a write that reported success but stored something
            // else.
            if (ec || strPath.empty() || !WritePcFile(strPath, file.data.data(), file.data.size()) ||
                !ReadPcFile(strPath, back) || back != file.data) {
                ErrorBox(FormatFileText(
                    "The copy of '%s' could not be kept in '%s'. Nothing on the NXT was erased.",
                    PrintableBrickName(file.strName).c_str(), strBackup.c_str()));
                return;
            }
        }
    }
    Status("Erasing NXT file system");
    // Back to the row for all files, so that the lists shown during the erase and after it cover
    // everything and not just one type.
    nFilterRow = 0;
    RefreshFileList();
    pTransport->eraseAllFiles();
    RefreshFileList();
    Status("Downloading files from PC to NXT");
    std::string strFailed;
    // A failed file does not stop the others, so as much as possible gets back onto the brick. The
    // PC copies are not removed here, even when every file was written.
    for (const auto& file : held)
        if (!WriteBrickFileChecked(file.strName, file.data))
            strFailed += "\n  " + file.strName;
    RefreshFileList();
    if (!strFailed.empty())
        ErrorBox(FormatFileText(
            "These files could not be written back to the NXT:%s\nTheir copies are kept in '%s'.",
            strFailed.c_str(), strBackup.c_str()));
}

// The selection is tested again at the time of the click, so a mixed selection or one of another
// type does nothing.
void CNxtFileManager::OnCompress() {
    if (AllSelectedHaveExtension({"rso"}))
        CompressSoundFiles();
    else if (AllSelectedHaveExtension({"rdt"}))
        DatalogToSpreadsheet();
}

// Replaces each selected raw sound by a compressed one of the same name. Files that are too short,
// already compressed or of another type are logged and left as they are.
void CNxtFileManager::CompressSoundFiles() {
    bool bRewritten = false;
    std::string strFailed;
    for (const auto& strName : list.SelectedNames()) {
        std::vector<uint8_t> data;
        if (!ReadBrickFile(strName, data))
            continue;
        const int nCode = Big16(data, 0);
        // Tested before the type code, since a file this short would make the sample count below
        // negative.
        if (data.size() < 8) {
            Log(FormatFileText("File '%s' is shorter than its 8-byte header", strName.c_str()), 20);
            continue;
        }
        if (nCode == 0x0101) {
            Log(FormatFileText("File '%s' is already compressed format", strName.c_str()), 20);
            continue;
        }
        if (nCode != 0x0100) {
            Log(FormatFileText("File '%s' is not raw PCM format", strName.c_str()), 20);
            continue;
        }
        const int nSamples = int(data.size()) - 8;
        // A raw sample takes one byte and a compressed one half a byte, with an odd count rounded
        // up. A file of 1009 bytes has 1001 samples, which need 501 bytes, so the image is 509
        // bytes long.
        std::vector<uint8_t> image(8 + size_t(nSamples + 1) / 2, 0);
        std::memcpy(image.data(), data.data(), 8);
        // The copied header is changed to type 0x0101, the compressed format; its other six bytes
        // are carried over. This mark is what makes a second run skip the file.
        image[0] = 0x01;
        image[1] = 0x01;
        // The encoder keeps state between calls, so it is reset for each file; otherwise a sound
        // would start from where the previous one ended.
        ImaAdpcmReset();
        ImaAdpcmEncode(data.data() + 8, image.data() + 8, nSamples);
        if (WriteBrickFileChecked(strName, image))
            bRewritten = true;
        else
            strFailed += "\n  " + strName;
    }
    // A failed write also calls for a refresh, because the file on the brick may already have been
    // changed or lost.
    if (bRewritten || !strFailed.empty())
        RefreshFileList();
    if (!strFailed.empty())
        ErrorBox(
            FormatFileText("The compressed sound could not be written to the NXT:%s", strFailed.c_str()));
}

// Turns one datalog into text with a line per record, after checking for type 0x0900 and a full
// 8-byte header. False when the file could not be read, is of another type or could not be
// written.
bool CNxtFileManager::WriteDatalogCsv(const std::string& strName, const std::string& strPath) {
    std::vector<uint8_t> data;
    if (!ReadBrickFile(strName, data))
        return false;
    if (data.size() < 8 || Big16(data, 0) != 0x0900) {
        Log(FormatFileText("File '%s' is not data format", strName.c_str()), 20);
        return false;
    }
    std::string strText;
    // Records of 3 bytes follow the header: a type, then a value with its low byte first, unlike
    // the big-endian header. Bytes 05 2C 01 give type 5 and value 300. One or two bytes left over
    // at the end are ignored: a 12-byte file gives one record.
    for (size_t at = 8; at + 3 <= data.size(); at += 3)
        strText += FormatFileText("%3d, %6d\n", data[at], data[at + 1] | (data[at + 2] << 8));
    if (!WritePcFile(strPath, reinterpret_cast<const uint8_t*>(strText.data()), strText.size())) {
        ErrorBox(FormatFileText("Open failure on file '%s'", strPath.c_str()));
        return false;
    }
    Status(FormatFileText("Uploaded data file '%s' to EXCEL format file file '%s'", strName.c_str(),
                          strPath.c_str()));
    return true;
}

void CNxtFileManager::DatalogToSpreadsheet() {
    std::string strFolder;
    if (!BrowseFileLocation(strFolder, FLOC_SaveFileDirectory, 0, false, false) || strFolder.empty())
        return;
    std::set<std::string> used;
    for (const auto& strName : list.SelectedNames()) {
        std::string strSafe;
        if (!SafePcFileNameOrSay(strName, strSafe))
            continue;
        // The extension is changed before the name is made unique, because it is the .csv names
        // that must not clash in the folder.
        const std::string strCsv = PathReplaceExtension(strSafe, "csv");
        // The result is not needed, since WriteDatalogCsv reports its own failures and the next
        // file is tried either way.
        WriteDatalogCsv(strName, JoinPath(strFolder, UniquePcFileName(strCsv, used)));
    }
}

// Shows a datalog in the log instead of a file, with the same checks and record layout as
// WriteDatalogCsv; a change to the layout must be made in both. Records are numbered from 0.
void CNxtFileManager::LogDatalogRecords(const std::string& strName) {
    std::vector<uint8_t> data;
    if (!ReadBrickFile(strName, data))
        return;
    if (data.size() < 8 || Big16(data, 0) != 0x0900) {
        Log(FormatFileText("File '%s' is not data format", strName.c_str()), 20);
        return;
    }
    int k = 0;
    for (size_t at = 8; at + 3 <= data.size(); at += 3, ++k)
        Log(FormatFileText("::%5d: Type: %d, Value: %6d", k, data[at], data[at + 1] | (data[at + 2] << 8)),
            15);
}
