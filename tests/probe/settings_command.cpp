// veltra-probe settings --program-folder DIR [--set SECTION/KEY=VALUE]... [--show SECTION/KEY]...
//                       [--dump] [--no-save]
// Selects the store as start-up does (DIR/VELTRA.ini when it exists, else the registry store),
// loads every setting as start-up does (version check, load, session warnings reset), applies
// the --set values to the members (a key outside the walk is saved at once by its own
// serializer), saves every setting and prints:
//   store: <ini PATH | registry FILE>
//   changes: <writes and deletes the save made>
// then for each --show what the store holds after the save ("Section/Key=value", "<absent>" when
// nothing is stored), and with --dump one "Section/Key=value" line per key, as the members
// stand after the save.
#include "core/paths.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "core/shell_services.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool IsHistory(const SettingsKey& key) {
    return std::string(key.pszKey) == "NXTConnectionHistory";
}

std::string ValueText(const SettingsKey& key) {
    if (IsHistory(key)) {
        std::string s;
        for (const auto& e : g_nxtConnectionHistory.astrEntries)
            if (!e.empty())
                s += e + ";";
        return s;
    }
    if (std::string(key.pszKey) == "BluetoothPairingPasskey")
        return "<hidden>"; // a secret is not printed
    switch (key.eType) {
    case EKeyType::String:
        return *key.pfnString(theSettings);
    case EKeyType::Text:
        return FormatServoMotorController(key.pfnInt(theSettings));
    default:
        return std::to_string(*key.pfnInt(theSettings));
    }
}

bool SetValue(const SettingsKey& key, const std::string& strValue) {
    CSettingsWriteGuard guard;
    if (IsHistory(key)) {
        for (auto& e : g_nxtConnectionHistory.astrEntries)
            e.clear();
        int n = 0;
        size_t pos = 0;
        while (n < CNxtConnectionHistory::kEntries && pos < strValue.size()) {
            size_t end = strValue.find(';', pos);
            std::string piece =
                strValue.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            if (!piece.empty())
                g_nxtConnectionHistory.astrEntries[n++] = piece;
            pos = end == std::string::npos ? strValue.size() : end + 1;
        }
        return true;
    }
    switch (key.eType) {
    case EKeyType::String:
        *key.pfnString(theSettings) = strValue;
        return true;
    case EKeyType::Text:
        ParseServoMotorController(strValue, key.pfnInt(theSettings));
        return true;
    default: {
        char* pEnd = nullptr;
        long n = std::strtol(strValue.c_str(), &pEnd, 0);
        if (strValue.empty() || *pEnd)
            return false;
        *key.pfnInt(theSettings) = int32_t(n);
        return true;
    }
    }
}

int Usage() {
    std::fprintf(stderr, "usage: veltra-probe settings --program-folder DIR [--set SECTION/KEY=VALUE]... "
                         "[--show SECTION/KEY]... [--dump] [--no-save]\n");
    return 2;
}

} // namespace

int RunSettingsCommand(const std::vector<std::string>& args) {
    std::string strFolder;
    std::vector<std::string> sets, shows;
    bool bDump = false, bSave = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--program-folder" && i + 1 < args.size())
            strFolder = args[++i];
        else if (args[i] == "--set" && i + 1 < args.size())
            sets.push_back(args[++i]);
        else if (args[i] == "--show" && i + 1 < args.size())
            shows.push_back(args[++i]);
        else if (args[i] == "--dump")
            bDump = true;
        else if (args[i] == "--no-save")
            bSave = false;
        else
            return Usage();
    }
    if (!strFolder.empty()) {
        if (strFolder.back() != '/')
            strFolder += '/';
        ResetProgramFolderForTests(strFolder);
    }
    if (!SelectProfileStore())
        std::fprintf(stderr, "settings store: %s\n", GetProfileStoreError().c_str());
    SerializeAllSettings(theSettings, PROFILE_LOAD);
    ResetSessionWarnings();
    for (const auto& s : sets) {
        size_t slash = s.find('/'), eq = s.find('=');
        if (slash == std::string::npos || eq == std::string::npos || eq < slash) {
            std::fprintf(stderr, "--set wants SECTION/KEY=VALUE: %s\n", s.c_str());
            return 2;
        }
        const SettingsKey* pKey = FindSettingsKey(s.substr(0, slash), s.substr(slash + 1, eq - slash - 1));
        if (!pKey || !SetValue(*pKey, s.substr(eq + 1))) {
            std::fprintf(stderr, "no such key or bad value: %s\n", s.c_str());
            return 2;
        }
        // A key outside the walk is saved by its own serializer, so it is saved here at once.
        if (pKey->eWalk == EKeyWalk::Outside && bSave)
            SerializeSettingsKey(*pKey, theSettings, PROFILE_SAVE);
    }
    IProfileStore& store = TheProfileStore();
    int nBefore = store.GetChangeCount();
    if (bSave)
        SerializeAllSettings(theSettings, PROFILE_SAVE);
    std::printf("store: %s\n", store.Describe().c_str());
    std::printf("changes: %d\n", store.GetChangeCount() - nBefore);
    for (const auto& strShow : shows) {
        size_t slash = strShow.find('/');
        std::string strSection = strShow.substr(0, slash);
        std::string strKey = slash == std::string::npos ? std::string() : strShow.substr(slash + 1);
        std::string strValue;
        int32_t nValue;
        if (!store.GetString(strSection, strKey, strValue))
            strValue = store.GetInt(strSection, strKey, nValue) ? std::to_string(nValue) : "<absent>";
        if (strKey == "BluetoothPairingPasskey" && strValue != "<absent>")
            strValue = "<hidden>";
        std::printf("%s=%s\n", strShow.c_str(), strValue.c_str());
    }
    if (bDump)
        for (size_t i = 0; i < g_nSettingsKeys; ++i)
            std::printf("%s/%s=%s\n", g_aSettingsKeys[i].pszSection, g_aSettingsKeys[i].pszKey,
                        ValueText(g_aSettingsKeys[i]).c_str());
    if (!store.GetLastError().empty())
        std::fprintf(stderr, "settings store: %s\n", store.GetLastError().c_str());
    return 0;
}
