/*
 * Looks up, loads, saves and lets the user choose the paths the program remembers, each described
 * by one constant row of g_aFileLocations. Reading goes from the row through ReadFileLocation,
 * which falls back to the row's default, and then to an absolute path (LoadFileLocation) or a
 * relative one (LoadFileLocationRelative). BrowseFileLocation starts from the loaded path, asks
 * the user, and hands the choice to SaveFileLocation, which makes it relative before storing it.
 * ExpandRelativePath and MakeRelativePath are the two halves of that conversion and must stay each
 * other's inverse, or saved paths would no longer open.
 */
#include "core/file_locations.h"

#include "core/format.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/settings.h"

namespace {

// Each filter is a run of "description|pattern|" pairs closed by one extra bar, and
// GetFileLocationFilter relies on that form to cut it. kA and kB hold the same pairs in a
// different order.
const char kA[] = "RCX Firmware Files (*.lgo)|*.lgo|Motorola Files (*.mot)|*.mot|SREC Files (*.srec)|*.srec|"
                  "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
const char kB[] = "Motorola Files (*.mot)|*.mot|RCX Firmware Files (*.lgo)|*.lgo|SREC Files (*.srec)|*.srec|"
                  "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
const char kC[] = "NXT Firmware Files (*.a79;*.rfw)|*.a79;*.rfw|All Files (*.*)|*.*||";
const char kD[] =
    "IFI Firmware Files (*.hex)|*.hex|IFI Master Firmware Files (*.bin)|*.bin|All Files (*.*)|*.*||";
const char kE[] =
    "IFI Master Firmware Files (*.bin)|*.bin|IFI Firmware Files (*.hex)|*.hex|All Files (*.*)|*.*||";
const char kF[] = "Firmware Files (*.hex:*.bin)|*.hex: *.bin|All Files (*.*)|*.*||";
const char kG[] = "RCX Firmware Files (*.lgo;*.mot)|*.lgo; *.mot|Motorola Files (*.mot)|*.mot|SREC Files "
                  "(*.srec)|*.srec|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
const char kH[] =
    "Header Files (*.h)|*.h|Include Files (*.inc)|*.inc|Library Files (*.lib)|*.lib|C Files "
    "(*.c;*.cpp)|*.c; *.cpp|C Files (*.c;*.cpp;*.h;*.inc)|*.c; *.cpp; *.h; *.inc; *.lib|All Files "
    "(*.*)|*.*||";
const char kJ[] = "All C Files (*.c;*.cpp;*.h;*.inc)|*.c; *.cpp; *.h; *.inc; *.lib|C Files (*.c;*.cpp)|*.c; "
                  "*.cpp|Include Files (*.inc)|*.inc|Library Files (*.lib)|*.lib|Header Files (*.h)|*.h;|All "
                  "Files (*.*)|*.*||";
const char kK[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
const char kL[] =
    "Sound Files (*.rso)|*.rso|User Program Files (*.rxe)|*.rxe|Program Files (*.prg)|*.prg|Try Me "
    "Files (*.rtm)|*.rtm|NXT Data Files (*.rdt)|*.rdt|NXT ICON Files (*.ric)|*.ric|NXT Temp Files "
    "(*.tmp)|*.tmp|NXT Menu Files (*.rms)|*.rms|NXT System Files (*.sys)|*.sys|All Files (*.*)|*.*||";
// A row with this null filter gets an empty filter text and makes BrowseFileLocation open the
// folder chooser instead of the file chooser.
const char* const kFolder = nullptr;

// The parent of the program folder, with its separator; empty when the folder has no parent.
std::string ParentOfProgramFolder(const std::string& strFolder) {
    // Below two characters there is no parent to find, and size() - 2 would wrap around for an
    // empty text.
    if (strFolder.size() < 2)
        return std::string();
    // The search starts before the closing separator, so the folder must end with one:
    // "/opt/veltra/" has 12 characters, the search from index 10 finds the '/' at 4, and the
    // parent is "/opt/".
    size_t pos = strFolder.find_last_of('/', strFolder.size() - 2);
    return pos == std::string::npos ? std::string() : strFolder.substr(0, pos + 1);
}

bool PathStartsWith(const std::string& s, const std::string& strPrefix) {
    // An empty prefix would match every path, and MakeRelativePath would then put "../" before
    // paths of any kind when the program folder has no parent. A path shorter than the prefix does
    // not match.
    return !strPrefix.empty() && s.compare(0, strPrefix.size(), strPrefix) == 0;
}

} // namespace

// clang-format off
const FileLocationEntry g_aFileLocations[kFileLocationEntries] = {
    {FLOC_SampleProgramDirectory, "SampleProgramDirectory", "./Sample Programs/", "", "Select Sample Programs Directory", kFolder},
    {FLOC_SourceFileDirectory, "SourceFileDirectory", "", "", "Select source file directory", kFolder},
    {FLOC_UserIncludeFileDirectory, "UserIncludeFileDirectory", "", "", "Select user include file directory", kFolder},
    {FLOC_FWFileName, "FWFileName", "./Firmware/Fast798.lgo", "lgo", "Select RCX firmware file", kA},
    {FLOC_FWFileNameBuild, "FWFileNameBuild", "./Firmware/main.mot", "mot", "Select RCX firmware file", kB},
    {FLOC_NXTFirmware, "NXTFirmware", "./Firmware/NXT798.rfw", "rfw", "Select NXT firmware file (download)", kC},
    {FLOC_FTCFirmware, "FTCFirmware", "./Firmware/FTC798.rfw", "rfw", "Select FTC firmware file (download)", kC},
    {FLOC_VexFWFileName, "VexFWFileName", "./Firmware/VEX798.hex", "hex", "Select VEX firmware file", kD},
    {FLOC_VexFWFileNameMaster, "VexFWFileNameMaster", "./Firmware/VEX_MASTER_V9.bin", "bin", "Select VEX Master CPU firmware file", kE},
    {FLOC_FrcFWFileName, "FrcFWFileName", "./Firmware/FRC798.hex", "hex", "Select FRC firmware file", kD},
    {FLOC_FrcFWFileNameMaster, "FrcFWFileNameMaster", "./Firmware/FRC_MASTER_V15d.bin", "bin", "Select FRC Master CPU firmware file", kE},
    {FLOC_VEX20MasterFirmware, "VEX20MasterFirmware", "", "hex", "Select VEX 2.0 Master firmware file (download)", kE},
    {FLOC_VEX20SlaveFirmware, "VEX20SlaveFirmware", "", "hex", "Select VEX 2.0 Slave firmware file (download)", kD},
    {FLOC_VEX15OIFirmware, "VEX15OIFirmware", "", "hex", "Select VEX 1.5 OI firmware file (download)", kF},
    {FLOC_VEX150RemoteFirmware, "VEX150RemoteFirmware", "", "hex", "Select VEX 1.5 Remote firmware file (download)", kF},
    {FLOC_ArduinoFirmware, "ArduinoFirmware", "", "hex", "Select Arduino firmware file (download)", kF},
    {FLOC_TessnakFirmware, "TessnakFirmware", "", "hex", "Select Tessnak firmware file (download)", kF},
    {FLOC_Genericirmware, "Genericirmware", "", "hex", "Select Generic firmware file (download)", kF},
    {FLOC_FastLoadFW2400FileName, "FastLoadFW2400FileName", "./Firmware/2400.mot", "mot", "Select 2400 baud fast download file", kG},
    {FLOC_FastLoadFW4800FileName, "FastLoadFW4800FileName", "./Firmware/4800.mot", "mot", "Select 4800 baud fast download file", kG},
    {FLOC_FastLoadFW4800ComplementsFName, "FastLoadFW4800ComplementsFName", "./Firmware/4800Complement.mot", "mot", "Select 4800 baud (/w complements) fast download file", kG},
    {FLOC_ROMFileName, "ROMFileName", "RCXROM.h", "h", "Select ROM firmware file", kH},
    {FLOC_SystemIncludeFileName, "SystemIncludeFileName", "./Includes/VeltraIncludes.h", "h", "Select system include header file", kH},
    {FLOC_SystemIncludeFeatureBasic, "SystemIncludeFeatureBasic", "./Includes/FeatureBasic.c", "c", "Select Feature 'Basic' include file", kJ},
    {FLOC_SystemIncludeFeatureIFI, "SystemIncludeFeatureIFI", "./Includes/FeatureIFI.c", "c", "Select Feature 'IFI' include file", kJ},
    {FLOC_SystemIncludeFeatureFTC, "SystemIncludeFeatureFTC", "./Includes/FeatureFTC.c", "c", "Select Feature 'FTC' include file", kJ},
    {FLOC_SystemIncludeFeatureDance, "SystemIncludeFeatureDance", "./Includes/FerrowinInclude.c", "c", "Select Feature 'Ferrowin' include file", kJ},
    {FLOC_SystemIncludeFeatureSpare1, "SystemIncludeFeatureSpare1", "./Includes/FeatureSpare1.c", "c", "Select Feature 'Spare1' include file", kJ},
    {FLOC_SystemIncludeFeatureSpare2, "SystemIncludeFeatureSpare2", "./Includes/FeatureSpare2.h", "c", "Select Feature 'Spare2' include file", kJ},
    {FLOC_UserDefinitionTxt, "UserDefinitionTxt", "./Includes/UserDefinitions.txt", "txt", "Select user defined variable description file", kK},
    {FLOC_RTTTLFileName, "RTTTLFileName", "./Sample Programs/Ring Tone Definitions.txt", "txt", "Select Ring Tone Definitions File", kK},
    {FLOC_SpareEntry, "Spare Entry", "./Trace.txt", "txt", "Select debug trace output file", kK},
    {FLOC_SaveFileDirectory, "SaveFileDirectory", "./NXT System Files/", "", "Select directory", kFolder},
    {FLOC_NxtSystemFilesDirectory, "NxtSystemFilesDirectory", "./NXT System Files/", "", "Select Nxt System files directory", kFolder},
    {FLOC_NxtDownloadFiles, "NxtDownloadFiles", "./NXT System Files/", "", "Select Files to download to NXT", kL},
    {FLOC_NxtSystemRsrcFilesDirectory, "NxtSystemRsrcFilesDirectory", "./NXT System Files/", "", "Select Nxt System Resource files directory", kFolder},
    // The Windows program looked in the NXT software's own install folder; here they sit beside the program.
    {FLOC_NxtSoundRsrcFilesDirectory, "NxtSoundRsrcFilesDirectory", "./engine/Sounds", "", "Select Nxt Sound Resource files directory", kFolder},
    {FLOC_NxtIconRsrcFilesDirectory, "NxtIconRsrcFilesDirectory", "./engine/Pictures", "", "Select Nxt Icon (Picture) Resource files directory", kFolder},
};
// clang-format on

const FileLocationEntry* FindFileLocation(FileLocationId nId) {
    // The search goes by id, so the rows need not follow the order of the enum; the first row is
    // in fact id 37. An id without a row gives null, which the callers below test for.
    for (const auto& e : g_aFileLocations)
        if (e.nId == nId)
            return &e;
    return nullptr;
}

void GetFileLocationTitle(FileLocationId nId, std::string& strTitle) {
    const FileLocationEntry* p = FindFileLocation(nId);
    strTitle = p ? p->pszTitle : "";
}

void GetFileLocationFilter(FileLocationId nId, std::string& strFilter) {
    const FileLocationEntry* p = FindFileLocation(nId);
    // Cleared before the test, so an unknown id or a folder row gives an empty filter and not the
    // caller's old text.
    strFilter.clear();
    if (!p || !p->pszFilter)
        return;
    std::string strWhole = p->pszFilter;
    // Cut into description-and-pattern pairs, each ending after its second bar, at most 15,
    // stopping at the closing bar.
    std::string astrPairs[15];
    int nPairs = 0;
    size_t pos = 0;
    while (nPairs < 15 && pos < strWhole.size() && strWhole[pos] != '|') {
        size_t bar1 = strWhole.find('|', pos);
        size_t bar2 = bar1 == std::string::npos ? std::string::npos : strWhole.find('|', bar1 + 1);
        // A rest without two bars is not a whole pair and ends the cutting.
        if (bar2 == std::string::npos)
            break;
        astrPairs[nPairs++] = strWhole.substr(pos, bar2 + 1 - pos);
        pos = bar2 + 1;
    }
    // For FLOC_VEX20MasterFirmware the extension is "hex" and the filter kE, whose first pair is
    // *.bin; "*.hex" is found in the second pair, which moves to the front. This is a plain text
    // search, so "*.h" would also be found in "*.hex". An empty extension leaves "*.", which the
    // first pair of kL already holds, so that order stays.
    std::string strPattern = std::string("*.") + p->pszExtension;
    int nFirst = -1;
    for (int i = 0; i < nPairs && nFirst < 0; ++i)
        if (astrPairs[i].find(strPattern) != std::string::npos)
            nFirst = i;
    if (nFirst < 0) {
        strFilter = strWhole;
        return;
    }
    strFilter = astrPairs[nFirst];
    // The other pairs keep their order behind the chosen one.
    for (int i = 0; i < nPairs; ++i)
        if (i != nFirst)
            strFilter += astrPairs[i];
    // The cutting stopped at the closing bar without taking it, so it is put back here.
    strFilter += "|";
}

void ReadFileLocation(std::string& strPath, FileLocationId nId) {
    const FileLocationEntry* p = FindFileLocation(nId);
    strPath.clear();
    if (!p)
        return;
    ProfileString(PROFILE_LOAD, "FileDirectories", p->pszKey, p->pszDefault, strPath);
    // A value stored as empty counts as not set, so a row with a default cannot be remembered as
    // empty. Rows without a default, such as SourceFileDirectory, can still give an empty path.
    if (strPath.empty())
        strPath = p->pszDefault;
    strPath = SlashesToBackslashes(strPath); // a value written by the Windows program reads with '/'
}

void LoadFileLocation(std::string& strPath, FileLocationId nId) {
    ReadFileLocation(strPath, nId);
    // A path with neither "./" nor "../" in front passes unchanged, so the default "RCXROM.h"
    // stays a bare name.
    ExpandRelativePath(strPath);
}

void LoadFileLocationRelative(FileLocationId nId, std::string& strPath) {
    ReadFileLocation(strPath, nId);
    // A stored path may be absolute; it is shortened here when it lies under the program folder or
    // its parent.
    MakeRelativePath(strPath);
}

void SaveFileLocation(std::string strPath, FileLocationId nId) {
    const FileLocationEntry* p = FindFileLocation(nId);
    if (!p)
        return;
    // strPath is a copy, so the caller keeps its own form of the path while the relative one is
    // stored.
    MakeRelativePath(strPath);
    ProfileString(PROFILE_SAVE, "FileDirectories", p->pszKey, p->pszDefault, strPath);
}

bool BrowseFileLocation(std::string& strPath, FileLocationId nId, unsigned nFlags, bool bMakeRelative,
                        bool bSave) {
    const FileLocationEntry* p = FindFileLocation(nId);
    if (!p)
        return false;
    // This replaces the caller's text: the chooser starts from the stored location, and after a
    // cancel strPath holds that location, not what the caller passed in. Only an unknown id leaves
    // it untouched.
    LoadFileLocation(strPath, nId);
    if (strPath.empty())
        strPath = p->pszDefault;
    if (p->pszFilter) {
        std::string strFilter;
        GetFileLocationFilter(nId, strFilter);
        if (strFilter.size() > 499) // the chooser's filter buffer holds 499 characters
            strFilter.resize(499);
        while (!strFilter.empty() && strFilter.back() == '|')
            strFilter.pop_back(); // the hook takes "desc|pattern|desc|pattern"
        platform::ModalRequest request;
        // Only the must-exist flag decides between the Open and the Save chooser; all flags also
        // go along in nStyle.
        request.eKind =
            (nFlags & OFN_FILEMUSTEXIST) ? platform::EModalKind::FileOpen : platform::EModalKind::FileSave;
        request.strCaption = p->pszTitle;
        request.strFolder = PathDriveDir(strPath);
        request.strFileName = strPath;
        request.strFilter = strFilter;
        request.nStyle = nFlags;
        platform::ModalAnswer answer = platform::AskModal(request);
        if (answer.nResult != IDOK)
            return false;
        // The single path wins over the list, and of a list only the first file is used, because a
        // row remembers one path.
        std::string strChosen = !answer.strPath.empty() ? answer.strPath
                                : !answer.paths.empty() ? answer.paths.front()
                                                        : std::string();
        // An OK without a path is treated like a cancel, so an empty choice does not overwrite the
        // stored value.
        if (strChosen.empty())
            return false;
        strPath = strChosen;
    } else {
        std::string strChosen;
        if (!BrowseForFolder(strChosen, p->pszTitle, strPath))
            return false;
        strPath = strChosen;
        // A chosen folder ends with a separator, but a default such as "./engine/Sounds" does not,
        // so code that appends a file name to a loaded folder has to allow for both.
        AddTrailingBackslash(strPath);
    }
    // This only sets the form the caller gets back; SaveFileLocation stores the relative form with
    // or without it.
    if (bMakeRelative)
        MakeRelativePath(strPath);
    if (bSave)
        SaveFileLocation(strPath, nId);
    return true;
}

void ExpandRelativePath(std::string& strPath) {
    // The separators are unified first because the prefix tests below look only for '/'.
    strPath = SlashesToBackslashes(strPath);
    std::string strFolder = GetProgramFolder();
    // With the program in "/opt/veltra/", "../Shared/a.c" becomes "/opt/Shared/a.c" and
    // "./Firmware/2400.mot" becomes "/opt/veltra/Firmware/2400.mot". Without a parent folder the
    // "../" form is left as it is.
    if (strPath.compare(0, 3, "../") == 0) {
        std::string strParent = ParentOfProgramFolder(strFolder);
        if (!strParent.empty())
            strPath = strParent + strPath.substr(3);
    } else if (strPath.compare(0, 2, "./") == 0)
        strPath = strFolder + strPath.substr(2);
}

void MakeRelativePath(std::string& strPath) {
    strPath = SlashesToBackslashes(strPath);
    std::string strFolder = GetProgramFolder();
    // The program folder must be tried before its parent, since a path inside it starts with both;
    // the other order would turn "/opt/veltra/a.c" into "../veltra/a.c".
    if (PathStartsWith(strPath, strFolder)) {
        strPath = "./" + strPath.substr(strFolder.size());
        return;
    }
    std::string strParent = ParentOfProgramFolder(strFolder);
    // With the parent "/opt/", "/opt/Shared/a.c" becomes "../Shared/a.c", and a path outside
    // "/opt/" stays absolute. For a program folder directly under the root the parent is "/", so
    // absolute paths elsewhere also take the "../" form, and expand back correctly.
    if (PathStartsWith(strPath, strParent))
        strPath = "../" + strPath.substr(strParent.size());
}

bool IsSystemIncludeHeaderPath(const std::string& strPath) {
    std::string strHeader;
    LoadFileLocation(strHeader, FLOC_SystemIncludeFileName);
    // Only the separators of the given path are unified; a "./" form is not expanded, so the
    // caller has to pass the absolute path.
    return SlashesToBackslashes(strPath) == strHeader;
}
