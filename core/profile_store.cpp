/*
 * Settings reads and writes go through one process-wide store object, which sits behind a
 * mutex-guarded pointer and has two implementations, one over an ini file and one over a
 * registry-style store. The free profile functions and CProfileBatch fetch that object through
 * TheProfileStore at the moment of the call, which makes an in-memory ini store if none is
 * installed. Selection should therefore run before the first settings are read, since values
 * written earlier stay behind in the store it replaces. The mutex guards the pointer, not the
 * calls made on the store afterwards.
 */
#include "core/profile_store.h"

#include "core/paths.h"
#include "platform/ini_file.h"
#include "platform/registry_store.h"

#include <mutex>

// A const object at namespace scope is local to its file by default; the extern declaration in the
// header is what lets other files link to this one.
const char kProductRegistryKey[] = "Software\\Quorvane\\VELTRA RCX";

namespace {

// The number an ini value stands for, read as the profile functions read it: blanks, a sign,
// then decimal digits ("0x" for hexadecimal); reading stops at the first other character, and a
// value without digits is 0. The result wraps to 32 bits.
int32_t ParseIniNumber(const std::string& s) {
    // Examples: " -12abc" gives -12, "0x1F" gives 31, "abc" gives 0 and "4294967295" wraps to -1.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool bNegative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        bNegative = s[i++] == '-';
    unsigned nBase = 10;
    // The prefix is tested after the sign, so "-0x10" reads as -16. A bare "0x" switches to base
    // 16, finds no digits and gives 0.
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        nBase = 16;
        i += 2;
    }
    uint32_t n = 0;
    for (; i < s.size(); ++i) {
        unsigned d;
        char c = s[i];
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (nBase == 16 && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (nBase == 16 && c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            break;
        n = n * nBase + d;
    }
    // Negating in unsigned arithmetic keeps the most negative value well defined: "-2147483648"
    // leaves n at 0x80000000, and 0 - n is the same bit pattern.
    return int32_t(bNegative ? 0u - n : n);
}

class CIniProfileStore : public IProfileStore {
  public:
    // A failed load does not stop construction; the message is kept so that SelectProfileStore can
    // report it while the store goes into use.
    explicit CIniProfileStore(const std::string& strPath) : m_ini(strPath) {
        if (!m_ini.Load())
            m_strError = m_ini.GetLoadError();
    }
    bool IsIniFile() const override { return !m_ini.GetPath().empty(); }
    std::string Describe() const override {
        return m_ini.GetPath().empty() ? std::string("memory") : "ini " + m_ini.GetPath();
    }
    bool GetInt(const std::string& strSection, const std::string& strKey, int32_t& nValue) const override {
        std::string s;
        // An empty value counts as absent here, so GetProfileInt falls back to its default,
        // whereas text without digits is present and reads as 0. GetString makes no such
        // exception.
        if (!m_ini.GetValue(strSection, strKey, s) || s.empty())
            return false;
        nValue = ParseIniNumber(s);
        return true;
    }
    bool GetString(const std::string& strSection, const std::string& strKey,
                   std::string& strValue) const override {
        return m_ini.GetValue(strSection, strKey, strValue);
    }
    void WriteInt(const std::string& strSection, const std::string& strKey, int32_t nValue) override {
        WriteString(strSection, strKey, std::to_string(nValue));
    }
    void WriteString(const std::string& strSection, const std::string& strKey,
                     const std::string& strValue) override {
        ++m_nChanges;
        m_ini.SetValue(strSection, strKey, strValue);
        NoteSave();
    }
    void DeleteValue(const std::string& strSection, const std::string& strKey) override {
        if (m_ini.DeleteKey(strSection, strKey))
            ++m_nChanges;
        NoteSave();
    }
    // Succeeds even when there was no such section, unlike the registry store, which answers
    // ERROR_FILE_NOT_FOUND.
    long DeleteSection(const std::string& strSection) override {
        if (m_ini.DeleteSection(strSection))
            ++m_nChanges;
        NoteSave();
        return ERROR_SUCCESS;
    }
    long DeleteProductKey() override { return ERROR_SUCCESS; }
    // Inside a batch a flush waits for the batch's end, which writes once.
    void Flush() override {
        if (m_nBatch == 0)
            m_ini.Flush();
        NoteSave();
    }
    void BeginBatch() override {
        ++m_nBatch;
        m_ini.BeginBatch();
    }
    void EndBatch() override {
        // The count stops at zero, so an unmatched end cannot make it negative and leave Flush
        // blocked by a nonzero count.
        if (m_nBatch > 0)
            --m_nBatch;
        m_ini.EndBatch();
        NoteSave();
    }
    std::string GetLastError() const override { return m_strError; }

  private:
    // Errors stick: a later successful save does not clear the message, and a new save error
    // replaces an earlier load error.
    void NoteSave() {
        if (!m_ini.GetSaveError().empty())
            m_strError = m_ini.GetSaveError();
    }
    platform::CIniFile m_ini;
    std::string m_strError;
    int m_nBatch = 0; // the user-interface thread's batches (start-up, close)
};

class CRegistryProfileStore : public IProfileStore {
  public:
    // The store is borrowed, not owned, so one passed in must outlive this object; null picks the
    // shared platform store.
    explicit CRegistryProfileStore(platform::CRegistryStore* pStore)
        : m_pStore(pStore ? pStore : &platform::TheRegistryStore()) {}
    bool IsIniFile() const override { return false; }
    std::string Describe() const override { return "registry " + m_pStore->GetFileName(); }
    bool GetInt(const std::string& strSection, const std::string& strKey, int32_t& nValue) const override {
        uint32_t n;
        if (!m_pStore->GetDword(Key(strSection), strKey, n))
            return false;
        // Numbers are stored as unsigned DWORDs, and the casts here and in WriteInt keep the bits:
        // -1 is written as 0xFFFFFFFF and reads back as -1.
        nValue = int32_t(n);
        return true;
    }
    bool GetString(const std::string& strSection, const std::string& strKey,
                   std::string& strValue) const override {
        return m_pStore->GetString(Key(strSection), strKey, strValue);
    }
    void WriteInt(const std::string& strSection, const std::string& strKey, int32_t nValue) override {
        ++m_nChanges;
        m_pStore->SetDword(Key(strSection), strKey, uint32_t(nValue));
    }
    void WriteString(const std::string& strSection, const std::string& strKey,
                     const std::string& strValue) override {
        ++m_nChanges;
        m_pStore->SetString(Key(strSection), strKey, strValue);
    }
    void DeleteValue(const std::string& strSection, const std::string& strKey) override {
        if (m_pStore->DeleteValue(Key(strSection), strKey))
            ++m_nChanges;
    }
    long DeleteSection(const std::string& strSection) override {
        if (!m_pStore->DeleteKeyTree(Key(strSection)))
            return ERROR_FILE_NOT_FOUND;
        ++m_nChanges;
        return ERROR_SUCCESS;
    }
    long DeleteProductKey() override {
        if (!m_pStore->DeleteKeyTree(kProductRegistryKey))
            return ERROR_FILE_NOT_FOUND;
        ++m_nChanges;
        return ERROR_SUCCESS;
    }
    // The store writes each change at once outside a batch; flushing only retries a failed write.
    void Flush() override {
        if (!m_pStore->GetSaveError().empty())
            m_pStore->Save();
    }
    void BeginBatch() override { m_pStore->BeginBatch(); }
    void EndBatch() override { m_pStore->EndBatch(); }
    std::string GetLastError() const override {
        // Asked of the store on every call rather than copied, with a save error taking precedence
        // over a load error.
        return !m_pStore->GetSaveError().empty() ? m_pStore->GetSaveError() : m_pStore->GetLoadError();
    }

  private:
    static std::string Key(const std::string& strSection) {
        return std::string(kProductRegistryKey) + "\\" + strSection;
    }
    platform::CRegistryStore* m_pStore;
};

// The mutex and the pointer are function-local statics, created on first use, so settings can be
// reached even while other files' globals are still being constructed.
std::mutex& StoreMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<IProfileStore>& StorePointer() {
    static std::unique_ptr<IProfileStore> p;
    return p;
}

} // namespace

std::unique_ptr<IProfileStore> MakeIniProfileStore(const std::string& strPath) {
    return std::make_unique<CIniProfileStore>(strPath);
}

std::unique_ptr<IProfileStore> MakeRegistryProfileStore(platform::CRegistryStore* pStore) {
    return std::make_unique<CRegistryProfileStore>(pStore);
}

bool SelectProfileStore() {
    std::string strIni = GetProgramFolder() + "VELTRA.ini";
    std::unique_ptr<IProfileStore> p;
    if (FileExists(strIni))
        p = MakeIniProfileStore(strIni);
    else
        p = MakeRegistryProfileStore();
    // The error must be read before the move below, which leaves p null. Loading and this check
    // also run before the lock is taken, so other threads do not wait on file access.
    bool bGood = p->GetLastError().empty();
    std::lock_guard<std::mutex> hold(StoreMutex());
    StorePointer() = std::move(p);
    return bGood;
}

// The lock ends on return, so the reference stays good only until SelectProfileStore or
// SetProfileStoreForTests replaces the store, which destroys the old one. Do not keep it across
// either call.
IProfileStore& TheProfileStore() {
    std::lock_guard<std::mutex> hold(StoreMutex());
    auto& p = StorePointer();
    // Also reached after SetProfileStoreForTests was given null, which is how tests get back to a
    // fresh in-memory store.
    if (!p)
        p = MakeIniProfileStore("");
    return *p;
}

std::string GetProfileStoreError() {
    return TheProfileStore().GetLastError();
}

void SetProfileStoreForTests(std::unique_ptr<IProfileStore> pStore) {
    std::lock_guard<std::mutex> hold(StoreMutex());
    StorePointer() = std::move(pStore);
}

int32_t GetProfileInt(const std::string& strSection, const std::string& strKey, int32_t nDefault) {
    int32_t n;
    // n has no initial value and is read only when GetInt returned true, so an implementation must
    // set it before answering true.
    return TheProfileStore().GetInt(strSection, strKey, n) ? n : nDefault;
}

std::string GetProfileString(const std::string& strSection, const std::string& strKey,
                             const std::string& strDefault) {
    std::string s;
    return TheProfileStore().GetString(strSection, strKey, s) ? s : strDefault;
}

void WriteProfileInt(const std::string& strSection, const std::string& strKey, int32_t nValue) {
    TheProfileStore().WriteInt(strSection, strKey, nValue);
}

void WriteProfileString(const std::string& strSection, const std::string& strKey,
                        const std::string& strValue) {
    TheProfileStore().WriteString(strSection, strKey, strValue);
}

// The reference is taken once, so the begin and the end reach the same object. The selected store
// must not be replaced while a batch is alive, or the destructor would call into a destroyed
// store.
CProfileBatch::CProfileBatch() : m_store(TheProfileStore()) {
    m_store.BeginBatch();
}
CProfileBatch::~CProfileBatch() {
    m_store.EndBatch();
}
