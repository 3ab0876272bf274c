// The help cross-reference index and the keyword search of the template windows.
#include "editor/templates/help_xref.h"

#include "core/file_locations.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>

// Parses the binary cross-reference into a list of sample files and a list of keywords, answers
// look-ups on both, and searches sample text for whole words outside comments. LoadHelpXRefIndex
// reads the file and hands its bytes to LoadFromBytes on this global, which walks them with
// CXRefReader and gives each sample its platform mask. A look-up then goes from FindKeyword to
// file indexes, and from those through GetXRefFileEntry to a name and mask. CutKeywordAtDelimiter
// shortens the keyword for both the look-up and the text search, so the two agree on the word.
CHelpXRefIndex g_helpXRefIndex;

namespace {

constexpr size_t kMaxStoredString = 199;

// Reads counts and strings; a read past the end gives 0 and marks the reader short.
class CXRefReader {
  public:
    // Only a reference is kept, so the byte string must outlive the reader.
    explicit CXRefReader(const std::string& strBytes) : m_strBytes(strBytes) {}
    uint16_t ReadCount() {
        // m_nPos never passes the size, so this unsigned subtraction cannot wrap. A lone last byte
        // is used up, and later reads also give 0.
        if (m_strBytes.size() - m_nPos < 2) {
            m_nPos = m_strBytes.size();
            m_bShort = true;
            return 0;
        }
        const auto nLow = static_cast<unsigned char>(m_strBytes[m_nPos]);
        const auto nHigh = static_cast<unsigned char>(m_strBytes[m_nPos + 1]);
        m_nPos += 2;
        // The low byte comes first: bytes 2C 01 give 300.
        return uint16_t(nLow | (nHigh << 8));
    }
    // Only the first 199 bytes are kept; the rest of the string is skipped, so the next field
    // is read from its own place.
    std::string ReadString() {
        const size_t nLength = ReadCount();
        const size_t nAvailable = std::min(nLength, m_strBytes.size() - m_nPos);
        if (nAvailable < nLength)
            m_bShort = true;
        std::string str = m_strBytes.substr(m_nPos, std::min(nAvailable, kMaxStoredString));
        // Moves on by the stored length, not the kept one: a string of 300 bytes returns 199 but
        // advances 300.
        m_nPos += nAvailable;
        return str;
    }
    bool IsShort() const { return m_bShort; }

  private:
    const std::string& m_strBytes;
    size_t m_nPos = 0;
    bool m_bShort = false;
};

bool IsKeywordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

std::string CutKeywordAtDelimiter(const std::string& strKeyword) {
    // The search starts at the second character, so a leading delimiter stays: "motor[port1]"
    // gives "motor", while "(x" stays whole.
    const size_t nCut = strKeyword.find_first_of(";[(", 1);
    return nCut == std::string::npos ? strKeyword : strKeyword.substr(0, nCut);
}

// Compares names exactly, letter case included. The result refers into the index itself, so it
// must not be used after a Clear or a reload; emptyList is a member so that a miss can return a
// reference too.
const std::vector<uint32_t>& CHelpXRefIndex::FindKeyword(const std::string& strKeyword) const {
    const std::string strName = CutKeywordAtDelimiter(strKeyword);
    for (const HelpXRefKeyword& keyword : keywords) {
        if (keyword.name == strName)
            return keyword.fileIndexes;
    }
    return emptyList;
}

// On false both outputs are left as they were.
bool CHelpXRefIndex::GetXRefFileEntry(uint32_t nIndex, std::string& strName, uint32_t& nPlatformMask) const {
    if (nIndex >= files.size())
        return false;
    strName = files[nIndex].name;
    nPlatformMask = files[nIndex].platformMask;
    return true;
}

void CHelpXRefIndex::Clear() {
    files.clear();
    keywords.clear();
}

bool CHelpXRefIndex::LoadFromBytes(const std::string& strBytes) {
    CXRefReader reader(strBytes);
    const uint16_t nFiles = reader.ReadCount();
    // A file count of 0 returns before Clear, so the entries held until then stay.
    if (nFiles == 0)
        return !reader.IsShort();
    Clear();
    for (uint16_t n = 0; n < nFiles; ++n) {
        HelpXRefFileEntry entry;
        entry.name = reader.ReadString();
        // The mask is worked out once, at load. A sample that is not installed still takes its
        // place in the list with mask 0, because keywords refer to samples by position.
        GetSampleFilePlatformMask(entry);
        files.push_back(entry);
    }
    const uint16_t nKeywords = reader.ReadCount();
    keywords.resize(nKeywords);
    for (HelpXRefKeyword& keyword : keywords) {
        const std::string strName = reader.ReadString();
        const uint16_t nReferences = reader.ReadCount();
        // The name and count are already consumed here, so the next record starts in the right
        // place. A keyword without references keeps its placeholder name and is not found under
        // its own.
        if (nReferences == 0)
            continue;
        keyword.name = strName;
        for (uint16_t n = 0; n < nReferences; ++n) {
            const uint16_t nFile = reader.ReadCount();
            if (nFile < nFiles) // an index past the file list names no sample
                keyword.fileIndexes.push_back(nFile);
        }
    }
    return !reader.IsShort();
}

void GetBuiltInVariablesFilePath(std::string& strPath, std::string& strBackupPath,
                                 const std::string& strExtension) {
    std::string strHeader;
    LoadFileLocation(strHeader, FLOC_SystemIncludeFileName);
    // Joined without a separator, so PathDriveDir has to supply the trailing one; the extension is
    // passed without its dot.
    const std::string strFolder = PathDriveDir(strHeader);
    strPath = strFolder + "BuiltInVariables." + strExtension;
    strBackupPath = strFolder + "BuiltInVariables Old." + strExtension;
}

std::string MakeSampleProgramPath(const std::string& strName) {
    std::string strFolder;
    LoadFileLocation(strFolder, FLOC_SampleProgramDirectory);
    if (strFolder.empty() || strFolder.back() != '/')
        strFolder += '/';
    std::string strRelative = strName;
    for (char& c : strRelative) {
        if (c == '\\')
            c = '/';
    }
    return strFolder + strRelative;
}

bool IsSafeSampleName(const std::string& strName) {
    if (strName.empty() || strName[0] == '/' || strName[0] == '\\')
        return false;
    if (strName.size() > 1 && strName[1] == ':')
        return false;
    size_t nStart = 0;
    // Checks the name segment by segment: "a/../b" is refused, while "a..b" passes because no
    // segment equals "..". The bound is <= so that an empty segment after a trailing slash is
    // still a valid start for compare.
    while (nStart <= strName.size()) {
        size_t nEnd = strName.find_first_of("/\\", nStart);
        if (nEnd == std::string::npos)
            nEnd = strName.size();
        if (strName.compare(nStart, nEnd - nStart, "..") == 0)
            return false;
        nStart = nEnd + 1;
    }
    return true;
}

void GetSampleFilePlatformMask(HelpXRefFileEntry& entry) {
    // Set first, so the early return leaves 0 for a refused or absent sample.
    entry.platformMask = 0;
    if (!IsSafeSampleName(entry.name) || !FileExists(MakeSampleProgramPath(entry.name)))
        return;
    struct FolderRow {
        const char* pszFolder;
        uint32_t nMask;
    };
    // The TETRIX samples live inside the NXT's folder (the one Open Sample Program shows the TETRIX
    // too) but use devices only the TETRIX has: they are not offered on the NXT.
    static const FolderRow folders[] = {{"VEX", 0x2C},          {"FRC", 0x800},          {"RCX", 0x1},
                                        {"NXT/TETRIX", 0x8000}, {"NXT\\TETRIX", 0x8000}, {"NXT", 0x8002}};
    entry.platformMask = 0xFFFFFFFFu;
    // The first match wins, so the NXT/TETRIX rows must stay before NXT: "NXT/TETRIX/a.c" gets
    // 0x8000, "NXT/a.c" gets 0x8002. A separator must follow the folder name, so "VEX2/a.c" does
    // not count as VEX.
    for (const FolderRow& row : folders) {
        const size_t n = std::char_traits<char>::length(row.pszFolder);
        if (entry.name.compare(0, n, row.pszFolder) == 0 && entry.name.size() > n &&
            (entry.name[n] == '/' || entry.name[n] == '\\')) {
            entry.platformMask = row.nMask;
            return;
        }
    }
}

bool LoadHelpXRefIndex() {
    std::string strPath, strBackup;
    GetBuiltInVariablesFilePath(strPath, strBackup, "XRef");
    std::string strBytes;
    if (!platform::ReadWholeFile(strPath, strBytes)) {
        VeltraMessageBox("Binary file '" + strPath + "' could not be opened",
                         MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
        return false;
    }
    g_helpXRefIndex.LoadFromBytes(strBytes);
    return true;
}

bool ReadWholeFile(const std::string& strPath, std::string& strText) {
    strText.clear();
    if (!FileExists(strPath) || !platform::ReadWholeFile(strPath, strText) || strText.empty()) {
        // Cleared again so that a failed read leaves no partial text with the caller.
        strText.clear();
        return false;
    }
    return true;
}

std::vector<int> FindKeywordOccurrences(const std::string& strKeywordIn, const std::string& strText) {
    std::vector<int> positions;
    const std::string strKeyword = CutKeywordAtDelimiter(strKeywordIn);
    if (strKeyword.empty())
        return positions;
    bool bBlockComment = false, bLineComment = false;
    int nCrLfPairs = 0;
    char cPrevious = '\0';
    for (size_t n = 0; n < strText.size(); ++n) {
        const char c = strText[n];
        const char cNext = n + 1 < strText.size() ? strText[n + 1] : '\0';
        // Counted before the comment checks, since pairs inside comments shift later positions
        // too. In "a\r\nfoo" the word is at byte 3 with one pair before it, so its position is 2.
        if (c == '\r' && cNext == '\n')
            ++nCrLfPairs;
        if (bBlockComment) {
            if (c == '*' && cNext == '/') {
                bBlockComment = false;
                // Steps over the closing slash so that it cannot open a new comment with the
                // character after it.
                ++n;
                cPrevious = '/';
                continue;
            }
        } else if (bLineComment) {
            if (c == '\r' || c == '\n')
                bLineComment = false;
        } else if (c == '/' && cNext == '*') {
            bBlockComment = true;
            ++n;
        } else if (c == '/' && cNext == '/') {
            bLineComment = true;
            // The character before and the one after must both be non-word characters: "motor"
            // matches in "motor[" but not in "motorA" or "my_motor".
            ++n;
        } else if (!IsKeywordChar(cPrevious) && strText.compare(n, strKeyword.size(), strKeyword) == 0) {
            const size_t nAfter = n + strKeyword.size();
            if (nAfter >= strText.size() || !IsKeywordChar(strText[nAfter]))
                positions.push_back(int(n) - nCrLfPairs);
        }
        cPrevious = c;
    }
    return positions;
}

int FindKeywordFrom(const std::string& strKeyword, int nPosition, const std::string& strText) {
    // Scans from the start of the text, since comment state and the CR LF count depend on all that
    // comes before. A hit exactly at nPosition counts, and there is no wrap to the first.
    for (int nFound : FindKeywordOccurrences(strKeyword, strText)) {
        if (nFound >= nPosition)
            return nFound;
    }
    return -1;
}

int FindKeywordBefore(const std::string& strKeyword, int nPosition, const std::string& strText) {
    const std::vector<int> positions = FindKeywordOccurrences(strKeyword, strText);
    if (positions.empty())
        return -1;
    int nResult = positions.back(); // none before: wrap to the last
    for (int nFound : positions) {
        // A hit at nPosition itself is not before it: with hits at 5 and 20, position 20 gives 5,
        // and position 5 wraps to 20.
        if (nFound >= nPosition)
            break;
        nResult = nFound;
    }
    return nResult;
}
