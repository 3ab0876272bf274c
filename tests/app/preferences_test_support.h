// Shared pieces of the Preferences tests: settings in a store of the test's own, a host that
// records what the pages ask of the application, and an opened sheet.
#pragma once
#include "app/dialogs/pref_page_platform.h"
#include "app/dialogs/preferences_sheet.h"
#include "core/settings_test_support.h"

#include <string>
#include <utility>
#include <vector>

class CRecordingPreferencesHost : public IPreferencesHost {
  public:
    void SetPlatformAndFeaturesAndFlush(int nPlatformType, uint32_t nFeatureMask) override {
        ++nPlatformChanges;
        IPreferencesHost::SetPlatformAndFeaturesAndFlush(nPlatformType, nFeatureMask);
    }
    void RefreshDynamicMenus(bool bForce) override { nMenuRebuilds += bForce ? 1 : 0; }
    void ApplyEditorFontToViews() override { ++nFontApplies; }
    void RefreshSymbolTableWindows() override { ++nSymbolRefreshes; }
    void SetNxtTraceLevelIfOpen(int nLevel) override { traceLevels.push_back(nLevel); }
    bool OpenDocumentationPage(const std::string& strPage) override {
        openedPages.push_back(strPage);
        return strPage == strInstalledPage;
    }
    std::vector<std::pair<std::string, std::string>> EnumerateComPorts() override { return ports; }

    int nPlatformChanges = 0, nMenuRebuilds = 0, nFontApplies = 0, nSymbolRefreshes = 0;
    std::vector<int> traceLevels;
    std::vector<std::string> openedPages;
    std::string strInstalledPage;
    std::vector<std::pair<std::string, std::string>> ports{{"ttyUSB0", "/dev/ttyUSB0"},
                                                           {"ttyS0", "/dev/ttyS0"}};
};

class PreferencesFixture : public SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        UseIni("");
        StartUp();
    }
    // The stored platform and menu level, as a user would have them.
    void Given(int nPlatform, int nLevel) {
        SetPlatformType(nPlatform);
        theSettings.UseAdvancedMenus = nLevel;
        SerializeAllSettings(theSettings, PROFILE_SAVE);
        theSettings.UseAdvancedMenus = nLevel; // the internal level 3 is never stored
    }
    PreferencePage* Open() {
        PreferencePage* pStart = sheet.Open();
        sheet.ActivatePage(pStart);
        return pStart;
    }
    template <class T> T& Page(int nSlot) { return *static_cast<T*>(sheet.Page(nSlot)); }
    // OK: the sheet applies, then closes.
    void Ok() {
        sheet.ApplyAll();
        sheet.Closed();
    }
    int Changes() const { return TheProfileStore().GetChangeCount(); }

    CRecordingPreferencesHost host;
    PreferencesSheet sheet{&host};
};
