// What the settings walk calls of the subsystems above core: the NXT connection history (robot
// tools) and the application-look keys (application shell). Their keys load and save here with
// plain fields; the windows that show and change them come with their subsystems. The
// application object's "templates need rebuild" flag is reached through a small interface the
// application registers.
#pragma once
#include "core/settings.h"

#include <string>

// The ten bricks most recently opened, entry 0 the newest; an empty string is a free entry.
// An entry is "<brick name>/<resource>", or a bare resource (the older form).
struct CNxtConnectionHistory {
    static constexpr int kEntries = 10;
    std::string astrEntries[kEntries];
};
extern CNxtConnectionHistory g_nxtConnectionHistory;

// Section "Bluetooth", key "NXTConnectionHistory": every non-empty entry followed by ";".
void SerializeNxtConnectionHistory(int op);
// The newest entry with everything up to and including its first '/' removed.
void GetLastNxtConnectionName(std::string& strName);

// A list that shows bricks (the brick windows' list control implements it).
class INxtBrickList {
  public:
    virtual ~INxtBrickList() = default;
    // Removes every row and shows the text alone, the list disabled until a row is appended.
    virtual void ShowMessageRow(const std::string& strText) = 0;
    virtual void InsertBrickRow(const std::string& strName, const std::string& strResource) = 0;
    virtual void DeleteRowByResource(const std::string& strResource) = 0;
};

// The resource of an entry: everything after the first '/', the whole entry without one.
std::string NxtHistoryEntryResource(const std::string& strEntry);
// A brick name that a stored history reads back as it was: no ';' (ends an entry), no '/' (ends
// the name) and no line break (the stored value is one line).
bool IsStorableBrickName(const std::string& strName);
// Puts the brick first (a boot-mode brick, "SAMBA", is never recorded) and saves; the list,
// when given, shows the history afterwards.
void AddToNxtConnectionHistory(const std::string& strName, const std::string& strResource,
                               INxtBrickList* pList);
// Removes every entry whose resource is the given one and saves when anything went.
void RemoveFromNxtConnectionHistory(const std::string& strResource, INxtBrickList* pList);
void FillNxtHistoryList(INxtBrickList& list);

// Section "ApplicationLook": "ShowAppLookAtStartup", "OneNoteTabs", "DockTabColors", "RoundedTabs",
// "CustomTooltips", "ApplicationLook", "AppStyle", "ActiveTabCloseButton".
void SerializeAppLookSettings(int op);
void SerializeAppLookSettings(CVeltraSettings& settings, int op);

// The application object's side of a platform change.
class IShellSettingsHooks {
  public:
    virtual ~IShellSettingsHooks() = default;
    // Sets m_bTemplatesNeedRebuild: code templates and run-time menus follow the new platform.
    virtual void SetTemplatesNeedRebuild() = 0;
};
// Installs the application's hooks; answers the previous ones (null: none).
IShellSettingsHooks* SetShellSettingsHooks(IShellSettingsHooks* pHooks);
// Calls the registered hook; without one the request is kept in g_bTemplatesNeedRebuild, which
// the application reads when it registers.
void MarkTemplatesNeedRebuild();
extern bool g_bTemplatesNeedRebuild;

void ResetShellServicesForTests();
