/*
 * Keeps an INI file as a list of lines, so that an edit changes only the lines it concerns and the
 * others are written back byte for byte. Load reads the file and Parse sorts its lines into kinds;
 * lookups walk that list, and edits end in Changed, which writes the file through Flush at once or
 * leaves it to the EndBatch that closes the outermost batch. One mutex guards the list and the
 * flags; it is recursive because locked methods call one another, as Load does Parse.
 */
#include "platform/ini_file.h"

#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

CIniFile::CIniFile(std::string strPath) : m_strPath(std::move(strPath)) {}

std::string CIniFile::Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    // A carriage return is blank too: a value never ends in one that a line end left behind.
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

bool CIniFile::SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only the letters a to z are folded, by 32 to their capitals; other bytes, such as those
        // of accented letters, must match exactly.
        unsigned char ca = a[i], cb = b[i];
        if (ca >= 'a' && ca <= 'z')
            ca -= 32;
        if (cb >= 'a' && cb <= 'z')
            cb -= 32;
        if (ca != cb)
            return false;
    }
    return true;
}

// The value as the profile functions give it: trimmed, one pair of enclosing quotes dropped.
std::string CIniFile::DecodeValue(const std::string& strRaw) {
    std::string s = Trim(strRaw);
    // The size test keeps a value that is a single quote character, which would otherwise count as
    // both ends of a pair.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return s;
}

// The raw text that decodes to the value. A line break cannot live in a line; it becomes a blank.
std::string CIniFile::EncodeValue(const std::string& strValue) {
    std::string s = strValue;
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    // DecodeValue trims blanks at either end, so a value that has them needs quotes to survive.
    bool bQuote =
        !s.empty() && (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t');
    // A value that is itself in quotes gets a second pair, since DecodeValue drops one: 'a' is
    // stored as "'a'" and read back as 'a'.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        bQuote = true;
    return bQuote ? "\"" + s + "\"" : s;
}

bool CIniFile::Parse(const std::string& strText, std::string& strError) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    m_lines.clear();
    strError.clear();
    m_strEol = "\n";
    int nBad = 0, nFirstBad = 0, nLine = 0;
    if (strText.find('\0') != std::string::npos) {
        strError = "the file holds NUL bytes, so it is no text file";
        // -1 switches off the count of bad lines below, so this message is not replaced; the lines
        // are still parsed.
        nBad = -1;
    }
    size_t pos = 0;
    bool bFirstEol = true;
    while (pos < strText.size()) {
        // CR LF, LF and CR alone each end a line.
        const size_t eol = strText.find_first_of("\r\n", pos);
        std::string strRaw = strText.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        const size_t nLineStart = pos;
        size_t nEolLength = 0;
        if (eol != std::string::npos)
            nEolLength = strText[eol] == '\r' && eol + 1 < strText.size() && strText[eol + 1] == '\n' ? 2 : 1;
        pos = eol == std::string::npos ? strText.size() : eol + nEolLength;
        ++nLine;
        if (bFirstEol && eol != std::string::npos) {
            // The file's first line end becomes the one used for lines added later.
            m_strEol = strText.substr(eol, nEolLength);
            bFirstEol = false;
        }
        Line line;
        line.strText = strRaw;
        // The line with its own line end, which Serialize repeats unchanged as long as the line is
        // not edited.
        line.strRaw = strText.substr(nLineStart, pos - nLineStart);
        if (eol != std::string::npos)
            line.strEol = strText.substr(eol, nEolLength);
        std::string t = Trim(strRaw);
        if (t.empty())
            line.eKind = ELine::Blank;
        else if (t[0] == ';')
            line.eKind = ELine::Comment;
        else if (t[0] == '[' && t.find(']') != std::string::npos) {
            line.eKind = ELine::Section;
            // Text after the bracket is not part of the name: "[a] x" is section "a", and the rest
            // survives in strRaw.
            line.strText = Trim(t.substr(1, t.find(']') - 1));
        } else if (t.find('=') != std::string::npos) {
            // The first equals sign splits the line, so "a=b=c" is key "a" with value "b=c". The
            // value stays undecoded until GetValue asks for it.
            size_t eq = strRaw.find('=');
            line.eKind = ELine::Key;
            line.strText = Trim(strRaw.substr(0, eq));
            line.strValue = strRaw.substr(eq + 1);
        } else {
            // A line of no known kind is kept and written back, but makes Parse report an error.
            line.eKind = ELine::Other;
            if (nBad >= 0 && nBad++ == 0)
                nFirstBad = nLine;
        }
        m_lines.push_back(std::move(line));
    }
    if (nBad > 0)
        strError = "line " + std::to_string(nFirstBad) + " is not a section, a comment or a key" +
                   (nBad > 1 ? " (and " + std::to_string(nBad - 1) + " more)" : "");
    return strError.empty();
}

std::string CIniFile::Serialize() const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    std::string out;
    for (const auto& line : m_lines) {
        // SetValue clears strRaw when it edits a line and new lines never have one, so only those
        // are put together from their parts below.
        if (!line.strRaw.empty()) {
            out += line.strRaw;
            continue;
        }
        // Without this, a key added after a last line "a=1" with no line end would run on in that
        // same line.
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out += m_strEol; // the last line read had no line end
        switch (line.eKind) {
        case ELine::Section:
            out += "[" + line.strText + "]";
            break;
        case ELine::Key:
            out += line.strText + "=" + line.strValue;
            break;
        default:
            out += line.strText;
        }
        out += line.strEol.empty() ? m_strEol : line.strEol;
    }
    return out;
}

// Forgets lines and changes not yet saved. A missing file or an empty path counts as an empty,
// successful load. After a parse error it answers false, yet the lines that were understood stay
// in use and can be saved.
bool CIniFile::Load() {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    m_lines.clear();
    m_strLoadError.clear();
    m_bDirty = false;
    m_bUnreadable = false;
    if (m_strPath.empty())
        return true;
    std::string bytes, strError;
    struct stat st {};
    // Only a file that does not exist is passed over here; any other stat error goes on to
    // ReadWholeFile, which reports it.
    if (::stat(m_strPath.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    if (!ReadWholeFile(m_strPath, bytes, &strError)) {
        // A file that is there but cannot be read is never replaced by defaults.
        m_bUnreadable = true;
        m_strLoadError = strError + "; the settings will not be saved to it";
        return false;
    }
    if (!Parse(bytes, strError)) {
        // The damaged file is kept as it was before anything is written back into it.
        std::string strCopy = m_strPath + ".corrupt";
        m_strLoadError = m_strPath + ": " + strError;
        if (WriteFileAtomically(strCopy, bytes))
            m_strLoadError += "; a copy was kept as '" + strCopy + "'";
        return false;
    }
    return true;
}

// A section may appear several times. The indices come in file order and hold only until a line is
// inserted or erased; the caller must hold the mutex.
std::vector<size_t> CIniFile::FindSections(const std::string& strSection) const {
    std::vector<size_t> found;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].eKind == ELine::Section && SameName(m_lines[i].strText, strSection))
            found.push_back(i);
    return found;
}

// One past the section's last line: the index of the next header, or the size of the list.
size_t CIniFile::SectionEnd(size_t nHeader) const {
    size_t i = nHeader + 1;
    while (i < m_lines.size() && m_lines[i].eKind != ELine::Section)
        ++i;
    return i;
}

bool CIniFile::GetValue(const std::string& strSection, const std::string& strKey,
                        std::string& strValue) const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    // The first match in file order wins over later duplicates. When nothing matches, strValue is
    // left as it was.
    for (size_t h : FindSections(strSection))
        for (size_t i = h + 1, e = SectionEnd(h); i < e; ++i)
            if (m_lines[i].eKind == ELine::Key && SameName(m_lines[i].strText, strKey)) {
                strValue = DecodeValue(m_lines[i].strValue);
                return true;
            }
    return false;
}

void CIniFile::SetValue(const std::string& strSection, const std::string& strKey,
                        const std::string& strValue) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    std::string strRaw = EncodeValue(strValue);
    auto sections = FindSections(strSection);
    for (size_t h : sections)
        for (size_t i = h + 1, e = SectionEnd(h); i < e; ++i)
            if (m_lines[i].eKind == ELine::Key && SameName(m_lines[i].strText, strKey)) {
                // Raw texts are compared, so setting "5" over "k= 5" counts as a change and is
                // written as "k=5", while setting the same text again causes no write.
                if (m_lines[i].strValue != strRaw) {
                    m_lines[i].strValue = strRaw;
                    m_lines[i].strRaw.clear();
                    Changed();
                }
                return;
            }
    Line key;
    key.eKind = ELine::Key;
    key.strText = strKey;
    key.strValue = strRaw;
    // When the section appears more than once, a new key goes into the first one.
    if (!sections.empty()) {
        // After the section's last key, so blank lines and comments that close it stay below.
        size_t h = sections.front(), at = h + 1;
        // With the header at 0, keys at 1 and 2 and a blank at 3, at ends as 3 and the key goes in
        // before the blank.
        for (size_t i = h + 1, e = SectionEnd(h); i < e; ++i)
            if (m_lines[i].eKind == ELine::Key || m_lines[i].eKind == ELine::Other)
                at = i + 1;
        m_lines.insert(m_lines.begin() + long(at), key);
    } else {
        if (!m_lines.empty() && m_lines.back().eKind != ELine::Blank)
            m_lines.push_back(Line{ELine::Blank, "", "", "", ""});
        m_lines.push_back(Line{ELine::Section, strSection, "", "", ""});
        m_lines.push_back(key);
    }
    Changed();
}

bool CIniFile::DeleteKey(const std::string& strSection, const std::string& strKey) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    bool bFound = false;
    auto sections = FindSections(strSection);
    // Every occurrence of the key goes, in each section of that name; otherwise a later duplicate
    // would come to light in GetValue. Working from the last section back keeps the earlier
    // indices valid while lines are erased.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        size_t h = *it;
        // The test comes before the decrement, so with h 2 and an end of 5 the body sees 4 and 3,
        // never the header.
        for (size_t i = SectionEnd(h); i-- > h + 1;)
            if (m_lines[i].eKind == ELine::Key && SameName(m_lines[i].strText, strKey)) {
                m_lines.erase(m_lines.begin() + long(i));
                bFound = true;
            }
        if (bFound)
            DropIfEmpty(h);
    }
    if (bFound)
        Changed();
    return bFound;
}

// A section left with nothing but blank lines goes, with the blank line that set it apart.
void CIniFile::DropIfEmpty(size_t nHeader) {
    size_t e = SectionEnd(nHeader);
    for (size_t i = nHeader + 1; i < e; ++i)
        if (m_lines[i].eKind != ELine::Blank)
            return;
    m_lines.erase(m_lines.begin() + long(nHeader), m_lines.begin() + long(e));
    // After the erase nHeader is the index of whatever followed the section.
    if (nHeader > 0 && m_lines[nHeader - 1].eKind == ELine::Blank &&
        (nHeader == m_lines.size() || m_lines[nHeader].eKind == ELine::Section))
        m_lines.erase(m_lines.begin() + long(nHeader - 1));
}

bool CIniFile::DeleteSection(const std::string& strSection) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    auto sections = FindSections(strSection);
    // Erased from the last to the first, because each erase shifts the lines behind it.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        m_lines.erase(m_lines.begin() + long(*it), m_lines.begin() + long(SectionEnd(*it)));
    if (!sections.empty())
        Changed();
    return !sections.empty();
}

bool CIniFile::HasSection(const std::string& strSection) const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    return !FindSections(strSection).empty();
}

std::vector<std::string> CIniFile::Sections() const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    std::vector<std::string> names;
    // Names come in file order, each once, in the spelling of its first header.
    for (const auto& line : m_lines)
        if (line.eKind == ELine::Section) {
            bool bSeen = false;
            for (const auto& n : names)
                bSeen = bSeen || SameName(n, line.strText);
            if (!bSeen)
                names.push_back(line.strText);
        }
    return names;
}

std::vector<std::string> CIniFile::Keys(const std::string& strSection) const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    std::vector<std::string> names;
    // Keys of all sections with this name are joined; a key that appears twice is listed twice.
    for (size_t h : FindSections(strSection))
        for (size_t i = h + 1, e = SectionEnd(h); i < e; ++i)
            if (m_lines[i].eKind == ELine::Key)
                names.push_back(m_lines[i].strText);
    return names;
}

void CIniFile::BeginBatch() {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    ++m_nBatch;
}

void CIniFile::EndBatch() {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    // Batches nest: after two BeginBatch calls only the second EndBatch writes, and only if
    // something changed. A surplus EndBatch does nothing.
    if (m_nBatch > 0 && --m_nBatch == 0 && m_bDirty)
        Flush();
}

// Called with the mutex held. The result of Flush is not passed on; a failed write shows in
// m_strSaveError and in m_bDirty, which stays set.
void CIniFile::Changed() {
    m_bDirty = true;
    if (m_nBatch == 0)
        Flush();
}

bool CIniFile::Flush() {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    // Without a path the values live in memory only, so there is nothing left to save and this
    // counts as success.
    if (!m_bDirty || m_strPath.empty()) {
        m_bDirty = m_bDirty && !m_strPath.empty();
        return true;
    }
    std::string strError;
    // Load could not read the file, so writing now would replace contents nobody has seen; this
    // lasts until a later Load succeeds in reading it.
    if (m_bUnreadable) {
        m_strSaveError = "'" + m_strPath + "' could not be read, so it is not written";
        return false;
    }
    if (!WriteFileAtomically(m_strPath, Serialize(), &strError)) {
        m_strSaveError = strError;
        return false; // stays dirty: the next change or flush tries again
    }
    m_strSaveError.clear();
    m_bDirty = false;
    ++m_nWrites;
    return true;
}

} // namespace platform
