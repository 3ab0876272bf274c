/*
 * Keeps a tree of keys and typed values in one map indexed by normalized full path, and mirrors it
 * to a line-based text file. Setters and deleters change the map and go through Changed or
 * EndBatch, which call Save once no batch is open; Save writes what Serialize produces, and Load
 * reads it back through Parse. The typed getters and setters are thin layers over GetValue and
 * SetValue. The mutex is recursive because these methods call one another while holding it.
 * TheRegistryStore hands out one shared store, created and loaded under a separate mutex.
 */
#include "platform/registry_store.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>

namespace platform {

namespace {

const char kHeader[] = "VeltraRegistry 1";
const char kEnd[] = "end";

// Bytes outside printable ASCII become \xHH, so a line break inside a name or text cannot split a
// line of the file. A tab, for example, is written as \x09.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    // The unsigned type matters: a negative char would pass the c < 0x20 test and print as more
    // than two hex digits.
    for (unsigned char c : s) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Room for the backslash, 'x', two digits and the terminator.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else
            out += char(c);
    }
    return out + "\"";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads a quoted text at pos; advances pos past it and one following blank.
bool Unquote(const std::string& line, size_t& pos, std::string& out) {
    // On failure out may hold the part decoded so far, so callers must look at the result first.
    out.clear();
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') {
            // A closing quote must end the line or be followed by a blank. The blank is skipped,
            // so pos lands on the next field.
            if (pos < line.size()) {
                if (line[pos] != ' ')
                    return false;
                ++pos;
            }
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        char e = line[pos++];
        if (e == '\\' || e == '"')
            out += e;
        else if (e == 'x') {
            // Both hex digits must be present before they are read: \x4 at the end of a line is
            // refused.
            if (pos + 2 > line.size())
                return false;
            int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out += char(hi * 16 + lo);
            pos += 2;
        } else
            return false;
    }
    // The line ran out before the closing quote.
    return false;
}

std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The inverse of ToHex, though it takes lower-case digits too. "0A1F" gives the two bytes 0x0A and
// 0x1F; an odd number of digits is refused.
bool FromHex(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes += char(hi * 16 + lo);
    }
    return true;
}

// Lowest byte first, whatever the machine's byte order: 0x12345678 becomes 78 56 34 12.
std::string DwordBytes(uint32_t n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char((n >> (8 * i)) & 0xFF);
    return s;
}

} // namespace

CRegistryStore::CRegistryStore(std::string strFile) : m_strFile(std::move(strFile)) {}

// Gives each path one spelling, so it can serve as a map key: "/Software//A/" becomes
// "Software\A". Letter case is kept, so paths that differ only in case are different keys.
std::string CRegistryStore::Normalize(const std::string& strKey) {
    std::string out;
    for (char c : strKey) {
        if (c == '/')
            c = '\\';
        // Drops a leading separator and all but the first of a run.
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

// False covers two cases: the file could not be read, or its text did not parse. In both the store
// is empty and usable, but only the first blocks later saves.
bool CRegistryStore::Load() {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    m_keys.clear();
    m_strLoadError.clear();
    m_bUnreadable = false;
    std::string text, strReadError;
    if (m_strFile.empty())
        return true;
    if (!ReadWholeFile(m_strFile, text, &strReadError)) {
        // This relies on errno still holding the failure from ReadWholeFile, so no other call may
        // come between the two.
        if (errno == ENOENT)
            return true; // no file yet: an empty store
        // There but unreadable: the defaults are used and the file is never overwritten.
        m_bUnreadable = true;
        m_strLoadError = strReadError + "; the settings will not be saved to it";
        return false;
    }
    std::string strError;
    if (Parse(text, strError))
        return true;
    m_keys.clear();
    m_strLoadError = "The settings file '" + m_strFile + "' is damaged (" + strError +
                     "); it was set aside as '" + m_strFile + ".corrupt' and the defaults are used.";
    // Once the file has its new name, the next Save creates a fresh one under the old name and the
    // damaged text stays available. m_bUnreadable stays false, so saving goes on.
    std::rename(m_strFile.c_str(), (m_strFile + ".corrupt").c_str());
    return false;
}

// Builds the tree in a local map and moves it into m_keys at the very end, so a malformed text
// leaves the current keys as they were.
bool CRegistryStore::Parse(const std::string& strText, std::string& strError) {
    std::map<std::string, Key> keys;
    std::istringstream in(strText);
    std::string line;
    int nLine = 0;
    bool bHeader = false, bEnd = false;
    // The key that the following value lines belong to. The pointer survives later insertions
    // because std::map does not move its elements.
    Key* pKey = nullptr;
    while (std::getline(in, line)) {
        ++nLine;
        auto fail = [&](const char* what) {
            strError = std::string(what) + " at line " + std::to_string(nLine);
            return false;
        };
        if (bEnd)
            return fail("text after the end mark");
        if (!bHeader) {
            if (line != kHeader)
                return fail("unknown format");
            bHeader = true;
            continue;
        }
        if (line == kEnd) {
            bEnd = true;
            continue;
        }
        size_t pos;
        if (line.rfind("key ", 0) == 0) {
            pos = 4;
            std::string strKey;
            // Unquote must have used up the whole line; anything after the name makes it a bad key
            // line.
            if (!Unquote(line, pos, strKey) || pos != line.size())
                return fail("bad key line");
            // A second line for the same key continues that key and keeps its earlier values.
            pKey = &keys[Normalize(strKey)];
            continue;
        }
        if (line.rfind("value ", 0) != 0 || !pKey)
            return fail("unexpected line");
        // The length of "value ".
        pos = 6;
        std::string strName;
        if (!Unquote(line, pos, strName))
            return fail("bad value name");
        // The name was quoted and may contain blanks, but pos is past it now, so the next blank
        // ends the type word.
        size_t nBlank = line.find(' ', pos);
        if (nBlank == std::string::npos)
            return fail("value without data");
        std::string strType = line.substr(pos, nBlank - pos);
        std::string strRest = line.substr(nBlank + 1);
        RegValue value;
        if (strType == "sz" || strType == "expand_sz") {
            size_t p = 0;
            if (!Unquote(strRest, p, value.data) || p != strRest.size())
                return fail("bad text value");
            value.nType = strType == "sz" ? REG_SZ : REG_EXPAND_SZ;
        } else if (strType == "dword") {
            // Eight hex digits are exactly 32 bits, so the sum below cannot overflow.
            if (strRest.empty() || strRest.size() > 8)
                return fail("bad number value");
            uint32_t n = 0;
            for (char c : strRest) {
                int d = HexDigit(c);
                if (d < 0)
                    return fail("bad number value");
                // "1F" gives 1, then 1 * 16 + 15 = 31.
                n = n * 16 + uint32_t(d);
            }
            value.nType = REG_DWORD;
            value.data = DwordBytes(n);
        } else if (strType.rfind("type", 0) == 0 || strType == "binary") {
            value.nType = REG_BINARY;
            if (strType != "binary") {
                // Types without a word of their own are written as their number, so the digits
                // start after the four letters: "type7" gives 7.
                unsigned long n = std::strtoul(strType.c_str() + 4, nullptr, 10);
                value.nType = uint32_t(n);
            }
            // Serialize writes "-" for empty data, so that something always follows the type.
            std::string strHex = strRest == "-" ? std::string() : strRest;
            if (!FromHex(strHex, value.data))
                return fail("bad binary value");
        } else
            return fail("unknown value type");
        pKey->values.emplace_back(strName, value);
    }
    // A file of zero bytes counts as an empty store, not as a damaged one.
    if (!bHeader && strText.empty()) {
        m_keys.clear();
        return true;
    }
    // The end mark is what reveals a truncated file: one cut off between two lines would otherwise
    // look complete.
    if (!bEnd) {
        strError = "the file ends early";
        return false;
    }
    // A key stands for every key above it too, as CreateKey makes them: a file without its
    // parent-key lines still opens, lists and deletes as the tree it describes.
    std::vector<std::string> parents;
    // Parents are gathered first and added afterwards, so the map does not change while it is
    // walked. "A\B\C" yields "A" and "A\B".
    for (const auto& entry : keys)
        for (size_t nPos = entry.first.find('\\'); nPos != std::string::npos;
             nPos = entry.first.find('\\', nPos + 1))
            if (nPos > 0)
                parents.push_back(entry.first.substr(0, nPos));
    // emplace leaves a key that is already there alone, with its values.
    for (const std::string& strParent : parents)
        keys.emplace(strParent, Key{});
    m_keys = std::move(keys);
    return true;
}

// Keys come out in map order, where a parent sorts before its subkeys, and values in the order
// they were added. The same tree therefore gives the same text.
std::string CRegistryStore::Serialize() const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [strKey, key] : m_keys) {
        out += "key " + Quote(strKey) + "\n";
        for (const auto& [strName, value] : key.values) {
            out += "value " + Quote(strName) + " ";
            switch (value.nType) {
            case REG_SZ:
                out += "sz " + Quote(value.data);
                break;
            case REG_EXPAND_SZ:
                out += "expand_sz " + Quote(value.data);
                break;
            case REG_DWORD: {
                uint32_t n = 0;
                // Data shorter than four bytes is read as if its high bytes were zero.
                for (size_t i = 0; i < 4 && i < value.data.size(); ++i)
                    n |= uint32_t(uint8_t(value.data[i])) << (8 * i);
                char buf[16];
                std::snprintf(buf, sizeof buf, "%08X", n);
                out += std::string("dword ") + buf;
                break;
            }
            case REG_BINARY:
                out += "binary " + (value.data.empty() ? std::string("-") : ToHex(value.data));
                break;
            // Any other type keeps its number, so it survives a save and a load: REG_NONE is
            // written as "type0".
            default:
                out += "type" + std::to_string(value.nType) + " " +
                       (value.data.empty() ? std::string("-") : ToHex(value.data));
                break;
            }
            out += "\n";
        }
    }
    return out + kEnd + "\n";
}

bool CRegistryStore::Save(std::string* pError) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    // Cleared before the attempt, so a failed write is tried again with the next change or Save
    // call, not by a later EndBatch alone.
    m_bDirty = false;
    // A store without a file name lives in memory only, and saving it succeeds.
    if (m_strFile.empty())
        return true;
    if (m_bUnreadable) {
        m_strSaveError = "'" + m_strFile + "' could not be read, so it is not written";
        if (pError)
            *pError = m_strSaveError;
        return false;
    }
    // A bare file name or one directly under "/" has no folder to create.
    size_t nSlash = m_strFile.rfind('/');
    if (nSlash != std::string::npos && nSlash > 0)
        MakeFolders(m_strFile.substr(0, nSlash));
    std::string strError;
    if (!WriteFileAtomically(m_strFile, Serialize(), &strError)) {
        m_strSaveError = strError;
        if (pError)
            *pError = strError;
        return false;
    }
    m_strSaveError.clear();
    return true;
}

// The caller must hold m_mutex and have finished its change, since the save may happen right here.
// Inside a batch only the mark is set.
void CRegistryStore::Changed() {
    m_bDirty = true;
    if (m_nBatch == 0)
        Save();
}

// Batches nest: only the EndBatch that brings the count back to zero can write.
void CRegistryStore::BeginBatch() {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    ++m_nBatch;
}

void CRegistryStore::EndBatch() {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    // A surplus EndBatch is ignored, so the count cannot go negative. A batch that changed nothing
    // does not touch the file.
    if (m_nBatch > 0 && --m_nBatch == 0 && m_bDirty)
        Save();
}

bool CRegistryStore::KeyExists(const std::string& strKey) const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    return m_keys.count(Normalize(strKey)) != 0;
}

// Adds each level from the top down: for "A\B\C" the parts are "A", "A\B" and, when no further
// separator is found, the whole path.
void CRegistryStore::CreateKey(const std::string& strKey) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    std::string strPath = Normalize(strKey);
    bool bNew = false;
    size_t nPos = 0;
    while (true) {
        nPos = strPath.find('\\', nPos);
        std::string strPart = strPath.substr(0, nPos);
        // emplace reports false for a key that exists and keeps its values; only a key that is
        // really new causes a write. The empty path adds nothing.
        if (!strPart.empty() && m_keys.emplace(strPart, Key{}).second)
            bNew = true;
        if (nPos == std::string::npos)
            break;
        ++nPos;
    }
    if (bNew)
        Changed();
}

bool CRegistryStore::DeleteKeyTree(const std::string& strKey) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    std::string strPath = Normalize(strKey);
    auto it = m_keys.find(strPath);
    if (it == m_keys.end())
        return false;
    m_keys.erase(it);
    std::string strPrefix = strPath + "\\";
    // The subkeys need not follow the key directly: "A-B" sorts between "A" and "A\B", hence the
    // new search. The separator in the prefix also spares "AB" when "A" is deleted.
    it = m_keys.lower_bound(strPrefix);
    while (it != m_keys.end() && it->first.compare(0, strPrefix.size(), strPrefix) == 0)
        it = m_keys.erase(it);
    Changed();
    return true;
}

// Lists direct children only: with "A", "A\B" and "A\B\C" stored, asking for "A" gives just "B".
// An empty path lists the top level.
std::vector<std::string> CRegistryStore::SubKeys(const std::string& strKey) const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    std::vector<std::string> names;
    std::string strPrefix = Normalize(strKey);
    if (!strPrefix.empty())
        strPrefix += "\\";
    for (auto it = m_keys.lower_bound(strPrefix); it != m_keys.end(); ++it) {
        // Keys with the same prefix lie next to each other in the map, so the first that differs
        // ends the search.
        if (it->first.compare(0, strPrefix.size(), strPrefix) != 0)
            break;
        std::string strRest = it->first.substr(strPrefix.size());
        if (!strRest.empty() && strRest.find('\\') == std::string::npos)
            names.push_back(strRest);
    }
    return names;
}

std::vector<std::string> CRegistryStore::ValueNames(const std::string& strKey) const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    std::vector<std::string> names;
    auto it = m_keys.find(Normalize(strKey));
    if (it != m_keys.end())
        for (const auto& v : it->second.values)
            names.push_back(v.first);
    return names;
}

bool CRegistryStore::GetValue(const std::string& strKey, const std::string& strName, RegValue& value) const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    auto it = m_keys.find(Normalize(strKey));
    if (it == m_keys.end())
        return false;
    // The first value of that name wins. The comparison is exact, letter case included, and value
    // is untouched when nothing matches.
    for (const auto& v : it->second.values)
        if (v.first == strName) {
            value = v.second;
            return true;
        }
    return false;
}

void CRegistryStore::SetValue(const std::string& strKey, const std::string& strName, const RegValue& value) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    ++m_nBatch; // one write for the key and the value together
    // Without the count raised above, this call would save a new key before its value was in
    // place.
    CreateKey(strKey);
    Key& key = m_keys[Normalize(strKey)];
    bool bSet = false;
    for (auto& v : key.values)
        if (v.first == strName) {
            v.second = value;
            bSet = true;
        }
    if (!bSet)
        key.values.emplace_back(strName, value);
    // CreateKey marks nothing when the key already exists, so the value change must be marked
    // here.
    m_bDirty = true;
    // Lowers the count again and writes, unless the caller has a batch of its own open.
    EndBatch();
}

bool CRegistryStore::DeleteValue(const std::string& strKey, const std::string& strName) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    auto it = m_keys.find(Normalize(strKey));
    if (it == m_keys.end())
        return false;
    auto& values = it->second.values;
    for (auto v = values.begin(); v != values.end(); ++v)
        if (v->first == strName) {
            values.erase(v);
            Changed();
            // Returning at once is required: the erase has made v invalid for a further step of
            // the loop.
            return true;
        }
    return false;
}

bool CRegistryStore::GetString(const std::string& strKey, const std::string& strName,
                               std::string& strText) const {
    RegValue value;
    // A value of another type is treated like a missing one, and strText keeps its content.
    if (!GetValue(strKey, strName, value) || (value.nType != REG_SZ && value.nType != REG_EXPAND_SZ))
        return false;
    strText = value.data;
    return true;
}

// Stores REG_SZ even over a value that was REG_EXPAND_SZ, since SetValue replaces type and data
// together.
void CRegistryStore::SetString(const std::string& strKey, const std::string& strName,
                               const std::string& strText) {
    SetValue(strKey, strName, RegValue{REG_SZ, strText});
}

bool CRegistryStore::GetDword(const std::string& strKey, const std::string& strName, uint32_t& nValue) const {
    RegValue value;
    // The size check protects the loop below: SetValue accepts a REG_DWORD with data of any
    // length.
    if (!GetValue(strKey, strName, value) || value.nType != REG_DWORD || value.data.size() != 4)
        return false;
    nValue = 0;
    for (size_t i = 0; i < 4; ++i)
        nValue |= uint32_t(uint8_t(value.data[i])) << (8 * i);
    return true;
}

void CRegistryStore::SetDword(const std::string& strKey, const std::string& strName, uint32_t nValue) {
    SetValue(strKey, strName, RegValue{REG_DWORD, DwordBytes(nValue)});
}

bool CRegistryStore::GetBinary(const std::string& strKey, const std::string& strName,
                               std::string& bytes) const {
    RegValue value;
    if (!GetValue(strKey, strName, value) || value.nType != REG_BINARY)
        return false;
    bytes = value.data;
    return true;
}

void CRegistryStore::SetBinary(const std::string& strKey, const std::string& strName,
                               const std::string& bytes) {
    SetValue(strKey, strName, RegValue{REG_BINARY, bytes});
}

namespace {
// A static inside a function is built on first use, so the store can be asked for during the
// start-up of other static objects.
std::unique_ptr<CRegistryStore>& StorePointer() {
    static std::unique_ptr<CRegistryStore> p;
    return p;
}
std::mutex& StoreMutex() {
    static std::mutex m;
    return m;
}
} // namespace

CRegistryStore& TheRegistryStore() {
    // Held through Load, so a second thread waits for the loaded store. Only obtaining the store
    // is covered; its methods take the store's own mutex.
    std::lock_guard<std::mutex> hold(StoreMutex());
    auto& p = StorePointer();
    if (!p) {
        p = std::make_unique<CRegistryStore>(UserConfigFolder() + "/registry");
        // The result can be dropped here because GetLoadError keeps the reason.
        p->Load();
    }
    return *p;
}

// Destroys the previous store, so references taken earlier from TheRegistryStore must not be used
// afterwards.
void ResetRegistryStore(const std::string& strFile) {
    std::lock_guard<std::mutex> hold(StoreMutex());
    auto& p = StorePointer();
    p = std::make_unique<CRegistryStore>(strFile);
    p->Load();
}

} // namespace platform
