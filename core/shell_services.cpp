#include "core/shell_services.h"

#include "core/settings_keys.h"
#include "core/slot.h"

CNxtConnectionHistory g_nxtConnectionHistory;
bool g_bTemplatesNeedRebuild = false;

namespace {
IShellSettingsHooks* g_pShellHooks = nullptr;
} // namespace

// Save: the non-empty entries, each followed by ";". Load: the pieces between ";" fill the
// entries from 0, at most ten; entries after the last piece keep what they held. Reset clears
// them all as well, so a reset history does not come back with the next save.
void SerializeNxtConnectionHistory(int op) {
    CSettingsWriteGuard guard;
    auto& entries = g_nxtConnectionHistory.astrEntries;
    std::string strText;
    if (op == PROFILE_SAVE)
        for (const auto& e : entries)
            if (!e.empty())
                strText += e + ";";
    ProfileString(op, "Bluetooth", "NXTConnectionHistory", "", strText);
    if (op == PROFILE_SAVE || op < PROFILE_RESET || op > PROFILE_SAVE)
        return;
    if (op == PROFILE_RESET)
        for (auto& e : entries)
            e.clear();
    int nEntry = 0;
    size_t pos = 0;
    while (nEntry < CNxtConnectionHistory::kEntries && pos <= strText.size()) {
        size_t end = strText.find(';', pos);
        std::string strPiece = strText.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!strPiece.empty())
            entries[nEntry++] = strPiece;
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
}

void GetLastNxtConnectionName(std::string& strName) {
    CSettingsReadGuard hold; // the NXT link may ask from its own thread
    strName = g_nxtConnectionHistory.astrEntries[0];
    size_t slash = strName.find('/');
    if (slash != std::string::npos)
        strName.erase(0, slash + 1);
}

void SerializeAppLookSettings(CVeltraSettings& settings, int op) {
    SerializeSettingsSection("ApplicationLook", settings, op);
}
void SerializeAppLookSettings(int op) {
    SerializeAppLookSettings(theSettings, op);
}

IShellSettingsHooks* SetShellSettingsHooks(IShellSettingsHooks* pHooks) {
    return ReplaceSlot(g_pShellHooks, pHooks);
}

void MarkTemplatesNeedRebuild() {
    if (g_pShellHooks)
        g_pShellHooks->SetTemplatesNeedRebuild();
    else
        g_bTemplatesNeedRebuild = true;
}

void ResetShellServicesForTests() {
    g_pShellHooks = nullptr;
    g_bTemplatesNeedRebuild = false;
    for (auto& e : g_nxtConnectionHistory.astrEntries)
        e.clear();
}
