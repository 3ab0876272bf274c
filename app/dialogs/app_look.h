// The Application Look dialog without its window: the eight look values, which controls are
// enabled for a look, and the apply that stores the values into the settings (saved with the
// next save of all settings) and hands the look to the main frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The dialog's controls.
enum : int {
    IDC_APP_LOOK_SHOW_AT_STARTUP = 1015,
    IDC_APP_LOOK_ONENOTE_TABS = 1016,
    IDC_APP_LOOK_DOCK_TAB_COLORS = 1017,
    IDC_APP_LOOK_ACTIVE_TAB_CLOSE = 1018,
    IDC_APP_LOOK_ROUNDED_TABS = 1020,
    IDC_APP_LOOK_TOOLTIPS = 1021,
    IDC_APP_LOOK_MANAGER = 1023,
    IDC_APP_LOOK_STYLE = 1024,
};

struct CAppLookValues {
    int32_t bShowAtStartup = 1;
    int32_t bOneNoteTabs = 1;
    int32_t bDockTabColors = 0;
    int32_t bRoundedTabs = 0;
    int32_t bCustomTooltips = 1;
    int32_t nLook = 3;
    int32_t nStyle = 0;
    int32_t bActiveTabCloseButton = 0;
};

// How the main frame shows a look; the frame registers its own.
class IAppLookTarget {
  public:
    virtual ~IAppLookTarget() = default;
    virtual void ApplyLook(const CAppLookValues& values) = 0;
};
IAppLookTarget* SetAppLookTarget(IAppLookTarget* pTarget);

// The tab style a look gives the frame's notebooks where wx has one: 0 the default art, 1 the
// simple art (the flat looks of the two oldest managers).
int AuiTabArtForLook(int nLook);

class CAppLookDlg {
  public:
    static const std::vector<std::string>& LookNames();
    static const std::vector<std::string>& StyleNames();

    CAppLookDlg(); // the values from the settings
    bool IsRoundedTabsEnabled() const { return m_values.nLook == 3; }
    bool IsStyleListEnabled() const { return m_values.nLook == 5; }
    // Apply (button 3): the values into the settings and the look to the frame; Cancel then reads "Close".
    void OnApply();
    void ApplyLook();
    const std::string& CancelText() const { return m_strCancelText; }

    CAppLookValues m_values;

  private:
    std::string m_strCancelText = "Cancel";
};
