// A real ini file: "[Section]" lines, one "key=value" line per key, ';' comments. Section and key
// names match without regard to letter case, as the Windows profile functions match them; the
// empty key name ("=value") is a key like any other. Values are trimmed on reading and one pair
// of enclosing quotes is dropped, so the writer quotes a value that would not read back as
// itself. Lines the reader does not understand are kept as they stand and reported, never
// dropped: a damaged file loses nothing when it is written again. Every write replaces the file
// atomically; within a batch the file is written once, when the batch closes.
#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class CIniFile {
  public:
    CIniFile() = default; // in memory only: nothing is ever written
    explicit CIniFile(std::string strPath);

    // Reads the file; a missing file is an empty one. False when the file could not be read or
    // held lines that are neither sections, comments nor keys: GetLoadError says why; what could
    // be read is kept.
    bool Load();
    const std::string& GetLoadError() const { return m_strLoadError; }
    const std::string& GetPath() const { return m_strPath; }

    bool GetValue(const std::string& strSection, const std::string& strKey, std::string& strValue) const;
    void SetValue(const std::string& strSection, const std::string& strKey, const std::string& strValue);
    // True when the key was there.
    bool DeleteKey(const std::string& strSection, const std::string& strKey);
    bool DeleteSection(const std::string& strSection);
    bool HasSection(const std::string& strSection) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(const std::string& strSection) const;

    void BeginBatch();
    void EndBatch();
    // Writes pending changes now (also inside a batch). False on a failed write.
    bool Flush();
    // The text of the last failed write; empty after a good one.
    const std::string& GetSaveError() const { return m_strSaveError; }
    // How many times the file was written (a test sees that an unchanged save writes nothing).
    int GetWriteCount() const { return m_nWrites; }

    std::string Serialize() const;
    // Parses text; false (with strError) when some line was not understood. Such lines are kept.
    bool Parse(const std::string& strText, std::string& strError);

  private:
    enum class ELine { Blank, Comment, Section, Key, Other };
    struct Line {
        ELine eKind = ELine::Other;
        std::string strText;  // the line as read (Blank, Comment, Other) or the section/key name
        std::string strValue; // Key: the raw value text as it appears after '='
        // The line's bytes as read, line end included; empty once the line is new or changed.
        // Every line that was not changed is written back byte for byte.
        std::string strRaw;
        std::string strEol; // the line end it was read with; a changed line keeps it
    };
    static std::string Trim(const std::string& s);
    static bool SameName(const std::string& a, const std::string& b);
    static std::string DecodeValue(const std::string& strRaw);
    static std::string EncodeValue(const std::string& strValue);
    // Index of the first line of the section's body for each section of that name.
    std::vector<size_t> FindSections(const std::string& strSection) const;
    size_t SectionEnd(size_t nHeader) const;
    void DropIfEmpty(size_t nHeader);
    void Changed();

    std::string m_strPath;
    std::vector<Line> m_lines;
    std::string m_strEol = "\n";
    std::string m_strLoadError;
    std::string m_strSaveError;
    int m_nBatch = 0;
    bool m_bDirty = false;
    bool m_bUnreadable = false; // there but unreadable: never overwritten
    int m_nWrites = 0;
    mutable std::recursive_mutex m_mutex;
};

} // namespace platform
