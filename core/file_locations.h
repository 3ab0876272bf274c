// Remembered files and folders (firmware files, system and feature include files, sample and
// source folders, the NXT resource folders): one constant entry each, stored in section
// "FileDirectories" relative to the program folder where they lie beside it ("./" and "../"
// forms), and chosen by the user through a file or folder chooser of the modal hook.
#pragma once
#include <cstdint>
#include <string>

enum FileLocationId : int32_t {
    FLOC_FWFileName = 0,
    FLOC_FWFileNameBuild = 1,
    FLOC_VexFWFileName = 2,
    FLOC_VexFWFileNameMaster = 3,
    FLOC_FrcFWFileName = 4,
    FLOC_FrcFWFileNameMaster = 5,
    FLOC_NXTFirmware = 6,
    FLOC_FTCFirmware = 7,
    FLOC_VEX20MasterFirmware = 8,
    FLOC_VEX20SlaveFirmware = 9,
    FLOC_VEX15OIFirmware = 10,
    FLOC_VEX150RemoteFirmware = 11,
    FLOC_ArduinoFirmware = 12,
    FLOC_TessnakFirmware = 13,
    FLOC_Genericirmware = 14,
    FLOC_FastLoadFW2400FileName = 15,
    FLOC_FastLoadFW4800FileName = 16,
    FLOC_FastLoadFW4800ComplementsFName = 17,
    FLOC_ROMFileName = 18,
    FLOC_SystemIncludeFileName = 19,
    FLOC_SystemIncludeFeatureBasic = 20,
    FLOC_SystemIncludeFeatureIFI = 21,
    FLOC_SystemIncludeFeatureFTC = 22,
    FLOC_SystemIncludeFeatureDance = 23,
    FLOC_SystemIncludeFeatureSpare1 = 24,
    FLOC_SystemIncludeFeatureSpare2 = 25,
    FLOC_UserDefinitionTxt = 26,
    FLOC_RTTTLFileName = 27,
    FLOC_SourceFileDirectory = 28,
    FLOC_UserIncludeFileDirectory = 29,
    FLOC_SpareEntry = 30,
    FLOC_SaveFileDirectory = 31,
    FLOC_NxtSystemFilesDirectory = 32,
    FLOC_NxtDownloadFiles = 33,
    FLOC_NxtSystemRsrcFilesDirectory = 34,
    FLOC_NxtSoundRsrcFilesDirectory = 35,
    FLOC_NxtIconRsrcFilesDirectory = 36,
    FLOC_SampleProgramDirectory = 37,
};

struct FileLocationEntry {
    FileLocationId nId;
    const char* pszKey;       // section "FileDirectories"
    const char* pszDefault;   // "./" and "../" are relative to the program folder
    const char* pszExtension; // default extension, "" for none
    const char* pszTitle;     // the chooser's title
    const char* pszFilter;    // file-dialog filter ("desc|pattern|...||"); null names a folder
};

constexpr int kFileLocationEntries = 38;
extern const FileLocationEntry g_aFileLocations[kFileLocationEntries];

const FileLocationEntry* FindFileLocation(FileLocationId nId);
void GetFileLocationTitle(FileLocationId nId, std::string& strTitle);
// The filter with the pair holding "*.<default extension>" moved to the front.
void GetFileLocationFilter(FileLocationId nId, std::string& strFilter);
// The stored path (or the default); separators read as '/'.
void ReadFileLocation(std::string& strPath, FileLocationId nId);
// The absolute path to open.
void LoadFileLocation(std::string& strPath, FileLocationId nId);
// The form shown in option pages (relative where it can be).
void LoadFileLocationRelative(FileLocationId nId, std::string& strPath);
void SaveFileLocation(std::string strPath, FileLocationId nId);
// Lets the user pick the entry's file (flags bit 0x1000: the file must exist, an Open chooser;
// else a Save chooser) or folder. False on cancel.
bool BrowseFileLocation(std::string& strPath, FileLocationId nId, unsigned nFlags, bool bMakeRelative,
                        bool bSave);
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

// Between absolute paths and the "./" and "../" forms relative to the program folder. Only one
// level up is tried; comparisons are case-sensitive; '\' is read as a separator.
void ExpandRelativePath(std::string& strPath);
void MakeRelativePath(std::string& strPath);

// The path names the system include header (entry 19), compared as full paths.
bool IsSystemIncludeHeaderPath(const std::string& strPath);
