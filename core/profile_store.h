// The profile: where the settings live. Exactly one store is selected at start-up and stays
// selected for the run: "VELTRA.ini" in the program folder when that file exists (a real ini
// file), else the user's registry store under "Software\Quorvane\VELTRA RCX\<section>" with
// DWORD numbers and string values. Until a store is selected (and in tests that select none)
// values live in memory only, so nothing touches the user's real configuration by accident.
// An ini store never touches the registry store.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class CIniFile;
class CRegistryStore;
} // namespace platform

extern const char kProductRegistryKey[]; // "Software\Quorvane\VELTRA RCX"

class IProfileStore {
  public:
    virtual ~IProfileStore() = default;
    virtual bool IsIniFile() const = 0;
    // Text for a person: "ini <path>", "registry <file>" or "memory".
    virtual std::string Describe() const = 0;
    // False when the value is absent (or of another type in the registry).
    virtual bool GetInt(const std::string& strSection, const std::string& strKey, int32_t& nValue) const = 0;
    virtual bool GetString(const std::string& strSection, const std::string& strKey,
                           std::string& strValue) const = 0;
    virtual void WriteInt(const std::string& strSection, const std::string& strKey, int32_t nValue) = 0;
    virtual void WriteString(const std::string& strSection, const std::string& strKey,
                             const std::string& strValue) = 0;
    // A missing value is no error.
    virtual void DeleteValue(const std::string& strSection, const std::string& strKey) = 0;
    // The section with everything in it; the registry result (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND).
    virtual long DeleteSection(const std::string& strSection) = 0;
    // Every setting of the product (registry only; an ini file is not touched).
    virtual long DeleteProductKey() = 0;
    // Writes what is pending; failures are kept in GetLastError, never raised.
    virtual void Flush() = 0;
    virtual void BeginBatch() = 0;
    virtual void EndBatch() = 0;
    // Why the store's file could not be read or written; empty when all went well.
    virtual std::string GetLastError() const = 0;

    // Writes and deletes that changed the store since it was made (for tests and the probe).
    int GetChangeCount() const { return m_nChanges; }

  protected:
    int m_nChanges = 0;
};

// Ini store over a file; an empty path keeps the values in memory only.
std::unique_ptr<IProfileStore> MakeIniProfileStore(const std::string& strPath);
// Registry store over the user's store of platform/ (or the one given).
std::unique_ptr<IProfileStore> MakeRegistryProfileStore(platform::CRegistryStore* pStore = nullptr);

// Start-up: "VELTRA.ini" in the program folder when it exists, else the registry store.
// False when the chosen store's file was damaged: GetProfileStoreError says how; the store is
// in use all the same (with what could be read, or empty).
bool SelectProfileStore();
IProfileStore& TheProfileStore();
std::string GetProfileStoreError();
// Tests: puts a store in place (null: back to the in-memory store).
void SetProfileStoreForTests(std::unique_ptr<IProfileStore> pStore);

// Raw profile access of the application object: absent values read as the default.
int32_t GetProfileInt(const std::string& strSection, const std::string& strKey, int32_t nDefault);
std::string GetProfileString(const std::string& strSection, const std::string& strKey,
                             const std::string& strDefault);
void WriteProfileInt(const std::string& strSection, const std::string& strKey, int32_t nValue);
void WriteProfileString(const std::string& strSection, const std::string& strKey,
                        const std::string& strValue);

// Holds the selected store's writes together; the outermost end writes them out.
class CProfileBatch {
  public:
    CProfileBatch();
    ~CProfileBatch();
    CProfileBatch(const CProfileBatch&) = delete;
    CProfileBatch& operator=(const CProfileBatch&) = delete;

  private:
    IProfileStore& m_store;
};
