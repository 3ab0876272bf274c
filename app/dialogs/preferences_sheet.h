// The Preferences sheet without its window: the fifteen pages by slot, which of them the sheet
// shows for the platform on the Platform page and the menu level (in the order they were
// offered, a page shown again going to the end), the start page, the page remembered in
// "PreferencesSheetIndex", and the one apply that stores every page and saves all settings.
// What the pages ask of the rest of the application goes through IPreferencesHost.
#pragma once
#include "app/dialogs/preference_page.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PlatformPage;

// The application's side of the pages.
class IPreferencesHost {
  public:
    virtual ~IPreferencesHost() = default;
    virtual void SetPlatformAndFeaturesAndFlush(int nPlatformType, uint32_t nFeatureMask);
    virtual void RefreshDynamicMenus(bool /*bForce*/) {}
    virtual void ApplyEditorFontToViews() {}
    virtual void RefreshSymbolTableWindows() {}
    virtual void SetNxtTraceLevelIfOpen(int /*nLevel*/) {}
    // False when the page is not installed.
    virtual bool OpenDocumentationPage(const std::string& /*strPage*/) { return false; }
    // The machine's serial ports: {display text, port name}.
    virtual std::vector<std::pair<std::string, std::string>> EnumerateComPorts();
};

// The platform change the sheet makes when no application is around (the window test and the
// tests): the settings side of the shell's SetPlatformAndFeaturesAndFlush (app/wx/shell_commands.h).
void SetPlatformAndFeaturesInSettings(int nPlatformType, uint32_t nFeatureMask);

class IPreferencesSheetView {
  public:
    virtual ~IPreferencesSheetView() = default;
    virtual void PageAdded(PreferencePage* pPage) = 0;
    virtual void PageRemoved(PreferencePage* pPage) = 0;
};

class PreferencesSheet {
  public:
    static constexpr int kPages = 15;
    static constexpr const char* kCaption = "VELTRA Preferences";

    explicit PreferencesSheet(IPreferencesHost* pHost = nullptr);
    ~PreferencesSheet();
    PreferencesSheet(const PreferencesSheet&) = delete;
    PreferencesSheet& operator=(const PreferencesSheet&) = delete;

    // Makes the missing pages, reloads every page from the settings, then FilterPages.
    void BuildPages();
    void FilterPages();
    void SetPageVisible(PreferencePage* pPage, bool bShown);
    PreferencePage* GetStartPage();
    // The opening: BuildPages, then the page to open on (the start page when shown, else the
    // first shown page). The window runs the sheet, the model stays in step through ActivatePage.
    PreferencePage* Open();
    // The page came to the front: its controls are filled and its slot is remembered.
    void ActivatePage(PreferencePage* pPage);
    void PageActivated(PreferencePage* pPage);
    void ApplyAll();
    // The modal run ended (OK or Cancel).
    void Closed();
    // The documentation page for the active page's help.
    void ShowHelp(PreferencePage* pActive);

    PreferencePage* Page(int nSlot) const;
    PlatformPage* GetPlatformPage() const;
    // The shown pages in the sheet's order.
    const std::vector<PreferencePage*>& ShownPages() const { return m_shown; }
    std::vector<std::string> ShownTitles() const;
    IPreferencesHost& Host() const { return *m_pHost; }
    void SetView(IPreferencesSheetView* pView) { m_pView = pView; }

  private:
    std::array<std::unique_ptr<PreferencePage>, kPages> m_apPages;
    std::vector<PreferencePage*> m_shown;
    IPreferencesHost* m_pHost;
    IPreferencesSheetView* m_pView = nullptr;
};

// The menu level the sheet filters by: the setting "UseAdvancedMenus".
int PreferencesMenuLevel();

// The application commands that change compiler options without opening the sheet.
void OnQuickSetupCompilerOptions(int nCommand); // 33044..33046
void OnUpdateQuickSetupCompilerOptions(int nCommand, bool& bEnable, bool& bCheck);
void OnToggleArrayBoundsCheck(); // 33047
