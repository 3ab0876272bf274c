// Our stand-in for the current user's registry: a tree of keys with typed values, kept in one
// file under the user's configuration folder. Key paths keep the registry's form
// ("Software\Quorvane\VELTRA RCX\Settings"); every change is written at once, atomically,
// unless a batch is open. A corrupt or truncated file is reported, set aside as "<file>.corrupt"
// and replaced by an empty store: it never takes the program down.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

enum : uint32_t { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };
enum : long {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
};

namespace platform {

struct RegValue {
    uint32_t nType = REG_NONE;
    std::string data; // the text of REG_SZ, four little-endian bytes of REG_DWORD, raw bytes otherwise
};

class CRegistryStore {
  public:
    CRegistryStore() = default;
    explicit CRegistryStore(std::string strFile);

    // Reads the file (a missing file is an empty store). False when the file was corrupt:
    // GetLoadError says why and the store starts empty.
    bool Load();
    const std::string& GetLoadError() const { return m_strLoadError; }
    bool Save(std::string* pError = nullptr);
    const std::string& GetFileName() const { return m_strFile; }

    bool KeyExists(const std::string& strKey) const;
    void CreateKey(const std::string& strKey); // creates its parents too
    bool DeleteKeyTree(const std::string& strKey);
    std::vector<std::string> SubKeys(const std::string& strKey) const;     // names, in order
    std::vector<std::string> ValueNames(const std::string& strKey) const; // in creation order

    bool GetValue(const std::string& strKey, const std::string& strName, RegValue& value) const;
    void SetValue(const std::string& strKey, const std::string& strName, const RegValue& value);
    bool DeleteValue(const std::string& strKey, const std::string& strName);

    bool GetString(const std::string& strKey, const std::string& strName, std::string& strText) const;
    void SetString(const std::string& strKey, const std::string& strName, const std::string& strText);
    bool GetDword(const std::string& strKey, const std::string& strName, uint32_t& nValue) const;
    void SetDword(const std::string& strKey, const std::string& strName, uint32_t nValue);
    bool GetBinary(const std::string& strKey, const std::string& strName, std::string& bytes) const;
    void SetBinary(const std::string& strKey, const std::string& strName, const std::string& bytes);

    // While a batch is open changes stay in memory; closing the last one writes them.
    void BeginBatch();
    void EndBatch();
    // The text of the last failed write, empty when the last write succeeded.
    const std::string& GetSaveError() const { return m_strSaveError; }

    // The file's text for a store; Parse is its inverse (false on any malformed line).
    std::string Serialize() const;
    bool Parse(const std::string& strText, std::string& strError);

  private:
    struct Key {
        std::vector<std::pair<std::string, RegValue>> values;
    };
    static std::string Normalize(const std::string& strKey);
    void Changed();

    std::string m_strFile;
    std::map<std::string, Key> m_keys; // by normalized full path
    std::string m_strLoadError;
    std::string m_strSaveError;
    int m_nBatch = 0;
    bool m_bDirty = false;
    bool m_bUnreadable = false; // there but unreadable: never overwritten
    mutable std::recursive_mutex m_mutex;
};

// The store of this user, loaded on first use from UserConfigFolder() + "/registry".
CRegistryStore& TheRegistryStore();
// Points the user's store at another file (tests), loading it anew.
void ResetRegistryStore(const std::string& strFile);

} // namespace platform
