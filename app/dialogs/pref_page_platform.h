// The "Platform" page: platform type and features, power-down delay, the RCX port and the order
// in which an NXT is looked for. Its platform choice decides at once which pages the sheet shows.
#pragma once
#include "app/dialogs/owner_draw_combo.h"
#include "app/dialogs/preference_page.h"

#include <cstdint>
#include <string>

// The platform commands: {command, menu text, platform type, feature mask, lowest menu level}.
struct PlatformCommandRow {
    int32_t nCommand;
    const char* pszText;
    int32_t nPlatformType;
    uint32_t nFeatureMask;
    int32_t nMinLevel;
};
extern const PlatformCommandRow g_aPlatformCommands[4];
constexpr int32_t kCustomizedConfigurationCommand = 33030;

const PlatformCommandRow* FindPlatformCommand(int32_t nCommand);
// The first row for the type (NXT and TETRIX rows serve each other's types) whose features are
// all in the mask and whose level is at most nLevel; null when none.
const PlatformCommandRow* MatchPlatformCommand(int nPlatformType, uint32_t nFeatureMask, int nLevel);
// The platform list of the page and the Platforms dialog: the rows of the Platform Type menu
// shown for the current platform at the level, each with its command.
void FillPlatformTypeCombo(COwnerDrawCombo& combo, int nLevel);
// The platform and features of a command: 33030 NXT with the current features; an unknown one NXT
// with none.
void PlatformFromCommand(int32_t nCommand, int32_t& nPlatformType, uint32_t& nFeatureMask);

// Power-down table: index -> minutes, and a stored value -> index.
int PowerDownIndexFromMinutes(int32_t nMinutes);
int32_t PowerDownMinutes(int nIndex);

// The page's controls.
enum : int {
    IDC_PREF_PLATFORM = 1519,
    IDC_PREF_POWER_DOWN = 1512,
    IDC_PREF_POWER_DOWN_LABEL = 1528,
    IDC_PREF_RCX_PORT = 1268,
    IDC_PREF_RCX_PORT_LABEL = 1521,
    IDC_PREF_NXT_FIRST_CHOICE = 1527, // group: any NXT on USB
    IDC_PREF_NXT_ANY_USB = 1532,
    IDC_PREF_NXT_SECOND_CHOICE = 1533, // group: the last NXT
    IDC_PREF_NXT_LAST_USB_ONLY = 1529,
    IDC_PREF_NXT_LAST_USB_THEN_BT = 1530,
    IDC_PREF_NXT_SKIP_LAST = 1531,
    IDC_PREF_NXT_THIRD_CHOICE = 1526, // group: other connections
    IDC_PREF_NXT_USB_ONLY = 1514,
    IDC_PREF_NXT_USB_THEN_BT_SEARCH = 1515,
    IDC_PREF_NXT_MANUAL = 1516,
    IDC_PREF_NXT_NO_SEARCH = 1517,
};

class PlatformPage : public PreferencePage {
  public:
    PlatformPage();
    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnInitDialog() override;
    void OnFilled() override;
    bool IsControlShown(int nId) override;
    std::vector<PrefComboItem> ComboItems(int nId) override;

    int32_t m_nPowerDownIndex = 0;
    int32_t m_nPlatformType = 0;
    uint32_t m_nFeatureMask = 0;
    std::string m_strArduinoCommPort, m_strTessnakCommPort, m_strGenericCommPort, m_strRCXCommPort,
        m_strVEXCommPort, m_strVEX2CommPort, m_strFRCCommPort;
    int32_t m_nUseLastSelectedNxt = 0;
    int32_t m_nNxtLinkSelection = 0;
    int32_t m_bCheckAnyUsbConnection = 0;

    // The chosen platform command (-1 none) and the one the page opened with.
    int32_t m_nPlatformCommand = -1;
    COwnerDrawCombo m_platformList;
    COwnerDrawCombo m_powerDownList;
    CPortComboBox m_rcxPortList;

  protected:
    void DescribeControls(std::vector<PrefControl>& controls) override;
    void OnControlChanged(int nId, bool bChanged) override;

  private:
    void SelectPlatformRow();
    int32_t m_nLoadedCommand = -1;
};
