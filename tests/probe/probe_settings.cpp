/*
 * Turns platform names into type numbers and fills the shared theSettings, either by a reset with
 * a null store or by a load from the folder's store.
 */
#include "probe_settings.h"

#include "core/paths.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "platform/registry_store.h"

#include <cstdio>

namespace {

struct PlatformName {
    const char* pszName;
    int nType;
};
constexpr PlatformName kPlatforms[] = {{"RCX", 0}, {"NXT", 1}, {"TETRIX", 15}};

} // namespace

int ProbePlatformType(const std::string& strName) {
    // The match is exact and case-sensitive: "NXT" gives 1, "nxt" gives -1.
    for (const PlatformName& platform : kPlatforms)
        if (strName == platform.pszName)
            return platform.nType;
    return -1;
}

void LoadProbeSettings(const std::string& strFolder, int nPlatform) {
    if (strFolder.empty()) {
        SetProfileStoreForTests(nullptr);
        SerializeAllSettings(theSettings, PROFILE_RESET);
    } else {
        std::string strDir = strFolder;
        // File names are appended directly, so "/tmp/p" must become "/tmp/p/" to give
        // "/tmp/p/registry".
        if (strDir.back() != '/')
            strDir += '/';
        ResetProgramFolderForTests(strDir);
        // Without an ini file start-up would take the user's registry store; the probe keeps its own.
        platform::ResetRegistryStore(strDir + "registry");
        // A failure is only reported; the load below still runs.
        if (!SelectProfileStore())
            std::fprintf(stderr, "settings store: %s\n", GetProfileStoreError().c_str());
        SerializeAllSettings(theSettings, PROFILE_LOAD);
        ResetSessionWarnings();
    }
    // Comes after the load, which could otherwise replace the value; 0 is RCX, so only negatives
    // mean none given.
    if (nPlatform >= 0) {
        CSettingsWriteGuard guard;
        theSettings.PlatformType = nPlatform;
    }
}
