// Every key of the key table: found by its section and name, its member after a start-up over an
// empty store holding the key's default, and a save of the defaults writing none of them.
#include "core/settings_keys.h"
#include "settings_test_support.h"

#include <map>
#include <vector>

namespace {

// The key's default as the member shows it.
std::string DefaultText(const SettingsKey& key) {
    if (key.eType == EKeyType::String || key.eType == EKeyType::Text)
        return key.pszDefault ? key.pszDefault : "";
    return std::to_string(SettingsKeyDefault(key));
}

// The member after start-up, as text.
std::string MemberText(const SettingsKey& key) {
    if (std::string(key.pszKey) == "NXTConnectionHistory")
        return g_nxtConnectionHistory.astrEntries[0];
    switch (key.eType) {
    case EKeyType::String:
        return *key.pfnString(theSettings);
    case EKeyType::Text:
        return FormatServoMotorController(key.pfnInt(theSettings));
    default:
        return std::to_string(*key.pfnInt(theSettings));
    }
}

class SettingsKeysTest : public SettingsFixture {};

TEST_F(SettingsKeysTest, SectionAndKeyNameOneRowOnly) {
    for (size_t i = 0; i < g_nSettingsKeys; ++i) {
        const SettingsKey& key = g_aSettingsKeys[i];
        EXPECT_EQ(&key, FindSettingsKey(key.pszSection, key.pszKey)) << key.pszSection << "/" << key.pszKey;
    }
}

TEST_F(SettingsKeysTest, StartUpOverAnEmptyStoreGivesEveryDefault) {
    UseIni("");
    StartUp();
    // Members that start-up leaves other than the key's default, and why.
    const std::map<std::string, std::string> kAfterStartUp = {
        {"Settings/PlatformType", "1"},      // 31 (not chosen) acts as NXT
        {"Settings/WarnVEXFileSystem", "0"}, // never loaded; only reset by the one-time warnings
    };
    for (size_t i = 0; i < g_nSettingsKeys; ++i) {
        const SettingsKey& key = g_aSettingsKeys[i];
        const std::string strName = std::string(key.pszSection) + "/" + key.pszKey;
        SCOPED_TRACE(strName);
        auto it = kAfterStartUp.find(strName);
        EXPECT_EQ(it != kAfterStartUp.end() ? it->second : DefaultText(key), MemberText(key));
    }
    EXPECT_EQ(0, theSettings.nOptimizationLevel) << "the default switches are the Debug preset";
    EXPECT_EQ(0, theSettings.UseAdvancedMenus);
}

TEST_F(SettingsKeysTest, ColourDefaultsComeFromTheRegisteredPalette) {
    g_settingsHooks.pfnPaletteColor = [](int nEntry) -> int32_t { return 0x100000 + nEntry; };
    static int s_nRebuilds;
    s_nRebuilds = 0;
    g_settingsHooks.pfnRebuildPalette = [] { ++s_nRebuilds; };
    UseIni("");
    StartUp();
    EXPECT_EQ(1, s_nRebuilds);
    EXPECT_EQ(0x100000 - 1, theSettings.normalText);
    EXPECT_EQ(0x100000 + 26, theSettings.Comments);
    EXPECT_EQ(0x100000 + 29, theSettings.Rreprocessor);
    EXPECT_EQ(0x100000 + 34, theSettings.Assembly);
}

TEST_F(SettingsKeysTest, SavingEveryDefaultLeavesNoKeyInTheStore) {
    UseIni("");
    StartUp();
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    // What a first start leaves: the version it upgraded to and the platform it runs on.
    EXPECT_EQ("[Settings]\nLastInstalledIDEVersion=798\nPlatformType=1\n", IniText());
}

} // namespace
