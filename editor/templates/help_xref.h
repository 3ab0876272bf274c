// The help cross-reference index "BuiltInVariables.XRef": for each keyword of the language, the
// sample programs that use it, so the template windows can offer them and scroll to the first use.
// The file is binary, little-endian, counts and indexes 16 bits:
//   u16 F; F strings (sample paths relative to the samples folder);
//   u16 K (only when F > 0); K records { string keyword; u16 R; R x u16 file index }
// where a string is a u16 byte count and that many bytes. The index is built at build time by
// scripts/make_xref.py; the program only reads it. Here too: the paths of the BuiltInVariables
// files and of a sample, and the whole-word keyword search that skips comments.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HelpXRefFileEntry {
    std::string name;
    uint32_t platformMask = 0;
};

struct HelpXRefKeyword {
    std::string name = "Empty Name Placeholder";
    std::vector<uint32_t> fileIndexes;
};

class CHelpXRefIndex {
  public:
    // The file indexes of the keyword (cut at its first ';', '[' or '(' after the first
    // character); an empty list for a keyword the index does not hold.
    const std::vector<uint32_t>& FindKeyword(const std::string& strKeyword) const;
    // False for an index not below the file count.
    bool GetXRefFileEntry(uint32_t nIndex, std::string& strName, uint32_t& nPlatformMask) const;
    // Reads the index from the file's bytes; false when they are not a whole index (what was
    // read stays).
    bool LoadFromBytes(const std::string& strBytes);
    void Clear();

    std::vector<HelpXRefFileEntry> files;
    std::vector<HelpXRefKeyword> keywords;

  private:
    std::vector<uint32_t> emptyList;
};

extern CHelpXRefIndex g_helpXRefIndex;

// "<folder of the system include header>/BuiltInVariables.<ext>" and the backup
// "BuiltInVariables Old.<ext>" beside it.
void GetBuiltInVariablesFilePath(std::string& strPath, std::string& strBackupPath,
                                 const std::string& strExtension);
// The samples folder (file location 37) with the name appended.
std::string MakeSampleProgramPath(const std::string& strName);
// Sample names from the index that would leave the samples folder are refused.
bool IsSafeSampleName(const std::string& strName);
// By the sample's top folder: "VEX/" 0x2C, "FRC/" 0x800, "RCX/" 0x1, "NXT/" 0x8002, else every
// platform; 0 when the sample is not installed.
void GetSampleFilePlatformMask(HelpXRefFileEntry& entry);
// Loads the global index; false (after a message) when the file cannot be opened.
bool LoadHelpXRefIndex();
// False when the file is missing, empty or unreadable.
bool ReadWholeFile(const std::string& strPath, std::string& strText);

// The keyword's whole-word occurrences outside comments; positions count a CR LF pair as one
// character, as the sample box does. -1 when there is none.
int FindKeywordFrom(const std::string& strKeyword, int nPosition, const std::string& strText);
// The last occurrence before the position, else the last of the text.
int FindKeywordBefore(const std::string& strKeyword, int nPosition, const std::string& strText);
// All occurrences, in order.
std::vector<int> FindKeywordOccurrences(const std::string& strKeyword, const std::string& strText);
std::string CutKeywordAtDelimiter(const std::string& strKeyword);
