/*
 * Keeps the recently opened NXT bricks in one global array, newest first and without gaps, and
 * moves that array to and from a single settings string. Adding or removing a brick changes the
 * array under the write guard and then saves the whole of it, while a load rebuilds it from the
 * text. The display routine reads the array into whatever list the caller passes. Look settings go
 * straight to the settings table, and a template rebuild request reaches the registered hook or,
 * without one, a global flag.
 */
#include "core/shell_services.h"

#include "core/settings_keys.h"
#include "core/slot.h"

CNxtConnectionHistory g_nxtConnectionHistory;
bool g_bTemplatesNeedRebuild = false;

namespace {
IShellSettingsHooks* g_pShellHooks = nullptr;
} // namespace

// Save: the non-empty entries, each followed by ";". Load: the pieces between ";" fill the
// entries from 0, at most ten. Reset and load clear the entries first, so neither a reset
// history nor entries the stored text no longer has come back with the next save.
void SerializeNxtConnectionHistory(int op) {
    // Adding and removing call this with their own write guard still held, so the guard must allow
    // nesting on one thread.
    CSettingsWriteGuard guard;
    auto& entries = g_nxtConnectionHistory.astrEntries;
    std::string strText;
    if (op == PROFILE_SAVE)
        for (const auto& e : entries)
            if (!e.empty())
                strText += e + ";";
    ProfileString(op, "Bluetooth", "NXTConnectionHistory", "", strText);
    // Past this point only reset and load remain, which relies on PROFILE_SAVE being the highest
    // operation and PROFILE_RESET the lowest.
    if (op == PROFILE_SAVE || op < PROFILE_RESET || op > PROFILE_SAVE)
        return;
    for (auto& e : entries)
        e.clear();
    int nEntry = 0;
    size_t pos = 0;
    // "A/x;B/y;" gives "A/x" from 0 and "B/y" from 4; pos is then 8, the text's size, where substr
    // still yields an empty piece and the missing ";" ends the loop. Empty pieces do not advance
    // nEntry, so no gaps arise.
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

namespace {
void RemoveHistoryEntry(int nEntry) {
    auto& entries = g_nxtConnectionHistory.astrEntries;
    for (int i = nEntry; i + 1 < CNxtConnectionHistory::kEntries; ++i)
        entries[i] = entries[i + 1];
    // The shift leaves the last slot as it was, so without this a full list would hold its last
    // entry twice.
    entries[CNxtConnectionHistory::kEntries - 1].clear();
}

std::string Trimmed(const std::string& strText) {
    size_t nFirst = strText.find_first_not_of(' ');
    // Text of spaces alone must leave here, because substr throws when its start is npos.
    if (nFirst == std::string::npos)
        return "";
    return strText.substr(nFirst, strText.find_last_not_of(' ') - nFirst + 1);
}
} // namespace

std::string NxtHistoryEntryResource(const std::string& strEntry) {
    size_t nSlash = strEntry.find('/');
    return nSlash == std::string::npos ? strEntry : strEntry.substr(nSlash + 1);
}

bool IsStorableBrickName(const std::string& strName) {
    return strName.find_first_of(";/\r\n") == std::string::npos;
}

void AddToNxtConnectionHistory(const std::string& strName, const std::string& strResource,
                               INxtBrickList* pList) {
    if (strName == "SAMBA")
        return;
    // An entry that would not read back as itself is not stored at all.
    if (!IsStorableBrickName(strName) || strResource.find_first_of(";\r\n") != std::string::npos)
        return;
    {
        CSettingsWriteGuard guard;
        auto& entries = g_nxtConnectionHistory.astrEntries;
        std::string strEntry = Trimmed(strName + "/" + strResource);
        // Taken from the trimmed entry, so trailing spaces on the resource do not hide a
        // duplicate.
        std::string strKey = NxtHistoryEntryResource(strEntry);
        // Walking down is what makes removal inside the loop work: the entries that slide into
        // slot i have already been checked. A renamed brick with the same resource replaces its
        // old entry.
        for (int i = CNxtConnectionHistory::kEntries - 1; i >= 0; --i)
            if (!entries[i].empty() && NxtHistoryEntryResource(entries[i]) == strKey)
                RemoveHistoryEntry(i);
        // Copies from the end so that no entry is overwritten before it has moved; a full list
        // loses its oldest.
        for (int i = CNxtConnectionHistory::kEntries - 1; i > 0; --i)
            entries[i] = entries[i - 1];
        entries[0] = strEntry;
        SerializeNxtConnectionHistory(PROFILE_SAVE);
    }
    if (pList)
        FillNxtHistoryList(*pList);
}

void RemoveFromNxtConnectionHistory(const std::string& strResource, INxtBrickList* pList) {
    // An empty resource would otherwise match entries such as "Name/".
    if (strResource.empty())
        return;
    CSettingsWriteGuard guard;
    auto& entries = g_nxtConnectionHistory.astrEntries;
    bool bRemoved = false;
    // After a removal the next entry sits in slot i, so i stays put.
    for (int i = 0; i < CNxtConnectionHistory::kEntries;) {
        if (!entries[i].empty() && NxtHistoryEntryResource(entries[i]) == strResource) {
            RemoveHistoryEntry(i);
            bRemoved = true;
            if (pList)
                pList->DeleteRowByResource(strResource);
        } else {
            ++i;
        }
    }
    if (bRemoved)
        SerializeNxtConnectionHistory(PROFILE_SAVE);
}

void FillNxtHistoryList(INxtBrickList& list) {
    list.ShowMessageRow("Empty\tHistory\tList");
    bool bAny = false;
    for (const std::string& strEntry : g_nxtConnectionHistory.astrEntries) {
        if (strEntry.empty())
            continue;
        size_t nSlash = strEntry.find('/');
        std::string strName;
        if (nSlash != std::string::npos) {
            strName = strEntry.substr(0, nSlash);
            list.InsertBrickRow(strName, strEntry.substr(nSlash + 1));
        } else {
            // A bare "BTH::Rover::1" is listed as "Rover", the text between the prefix and the
            // next "::". The whole entry stays the row's resource, which is what removal compares.
            if (strEntry.rfind("BTH::", 0) == 0) {
                size_t nEnd = strEntry.find("::", 5);
                strName = strEntry.substr(5, nEnd == std::string::npos ? std::string::npos : nEnd - 5);
            } else {
                strName = "NoName";
            }
            list.InsertBrickRow(strName, strEntry);
        }
        bAny = true;
    }
    if (!bAny)
        list.ShowMessageRow("Connection history list is empty");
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
    // Clears memory only; the stored history is not rewritten.
    for (auto& e : g_nxtConnectionHistory.astrEntries)
        e.clear();
}
