/*
 * Lets the user choose the robot platform, power-down delay, RCX port and the way an NXT is looked
 * for, and translates between menu commands and pairs of platform type and feature mask. Settings
 * are copied into members first, the lists are then built and selected from those members, and
 * edits change the members until they are stored. The platform list is bound to a command, so each
 * new choice has to be turned back into type and features before the other controls and the
 * sheet's pages can follow. Storing depends on the page having been filled since the last store.
 */
#include "app/dialogs/pref_page_platform.h"

#include "app/dialogs/preferences_sheet.h"
#include "core/platform_model.h"
#include "core/settings.h"

// Every platform at every level: a platform kept for the internal level 3 could be left at a
// user's level and never chosen again.
const PlatformCommandRow g_aPlatformCommands[4] = {
    {33011, "LEGO Mindstorms RCX", PLATFORM_RCX, 0x9, 0},
    {33012, "LEGO Mindstorms NXT", PLATFORM_NXT, 0x9, 0},
    {33013, "LEGO Mindstorms NXT + TETRIX", PLATFORM_TETRIX, 0xd, 0},
    {33027, "Ferrowin (NXT)", PLATFORM_NXT, 0x10, 0},
};

namespace {

// The rows of the Platform Type menu: {command, text, platform mask, lowest level}.
struct PlatformMenuRow {
    int32_t nCommand;
    const char* pszText;
    // Tested against the feature bit of the platform in use, not the platform the row would
    // select. With all bits set, the row passes for whatever nonzero bit that platform has.
    uint32_t nPlatformMask;
    int32_t nMinLevel;
};
// The last row has no entry in g_aPlatformCommands, because its features are not fixed:
// PlatformFromCommand treats its command separately.
const PlatformMenuRow kPlatformMenu[] = {
    {33011, "LEGO Mindstorms RCX", 0xFFFFFFFF, 0},
    {33012, "LEGO Mindstorms NXT", 0xFFFFFFFF, 0},
    {33013, "LEGO Mindstorms NXT + TETRIX", 0xFFFFFFFF, 0},
    {33027, "Ferrowin (NXT)", 0xFFFFFFFF, 0},
    {kCustomizedConfigurationCommand, "Customized Configuration ...", 0xFFFFFFFF, 0},
};

// Power-down table in list order: {index, minutes, text}.
struct PowerDownRow {
    // The value kept in m_nPowerDownIndex and attached to the list item. It is not the list
    // position: "Never" is shown sixth but has index 0.
    int nIndex;
    int32_t nMinutes;
    const char* pszText;
};
// Indexes 1 to 5 must stay in ascending order of minutes, since PowerDownIndexFromMinutes takes
// the first one that is long enough.
const PowerDownRow kPowerDown[] = {
    {1, 2, " 2 Minutes"},  {2, 5, " 5 Minutes"}, {3, 10, "10 Minutes"},    {4, 30, "30 Minutes"},
    {5, 60, "60 Minutes"}, {0, 0, "Never"},      {6, -1, "Do not update"},
};

// NXT and TETRIX share the NXT connection controls and may stand in for each other when a row is
// matched.
bool IsNxtFamily(int nType) {
    return nType == PLATFORM_NXT || nType == PLATFORM_TETRIX;
}

// Returns the first row in table order that fits, so the order decides between several candidates.
// For TETRIX with mask 0xd, the exact search finds 33013, while the family search stops earlier at
// 33012, whose 0x9 is also contained in 0xd.
const PlatformCommandRow* Match(int nType, uint32_t nMask, int nLevel, bool bExactType) {
    for (const PlatformCommandRow& row : g_aPlatformCommands) {
        bool bType =
            bExactType ? row.nPlatformType == nType
                       : row.nPlatformType == nType || (IsNxtFamily(nType) && IsNxtFamily(row.nPlatformType));
        // A row fits when it needs no feature bit outside the mask; extra bits in the mask do no
        // harm. With mask 0x9, a row of 0xd leaves 0x4 over and is passed by, while a row of 0x9
        // leaves 0.
        if (bType && (row.nFeatureMask & ~nMask) == 0 && row.nMinLevel <= nLevel)
            return &row;
    }
    return nullptr;
}

// Searches the menu table rather than the command table, so that the customized row has a text
// too. An unknown command gives an empty text.
const char* MenuText(int32_t nCommand) {
    for (const PlatformMenuRow& row : kPlatformMenu)
        if (row.nCommand == nCommand)
            return row.pszText;
    return "";
}

} // namespace

// Returns null for the customized command as well as for unknown ones, so callers must test the
// result.
const PlatformCommandRow* FindPlatformCommand(int32_t nCommand) {
    for (const PlatformCommandRow& row : g_aPlatformCommands)
        if (row.nCommand == nCommand)
            return &row;
    return nullptr;
}

const PlatformCommandRow* MatchPlatformCommand(int nPlatformType, uint32_t nFeatureMask, int nLevel) {
    return Match(nPlatformType, nFeatureMask, nLevel, false);
}

// Appends to the combo without clearing it; a caller that refills a list has to reset it first, as
// OnInitDialog does.
void FillPlatformTypeCombo(COwnerDrawCombo& combo, int nLevel) {
    uint32_t nBit = PlatformFeatureBit(GetPlatformType());
    for (const PlatformMenuRow& row : kPlatformMenu)
        if ((row.nPlatformMask & nBit) != 0 && row.nMinLevel <= nLevel)
            combo.AddItem(row.pszText, row.nCommand, false);
    combo.SetDropDownRows(15, 25);
}

// Both outputs are set on every path, so a caller may pass its members directly. For example,
// 33013 gives PLATFORM_TETRIX with 0xd.
void PlatformFromCommand(int32_t nCommand, int32_t& nPlatformType, uint32_t& nFeatureMask) {
    if (nCommand == kCustomizedConfigurationCommand) {
        nPlatformType = PLATFORM_NXT;
        nFeatureMask = GetFeatureMask();
    } else if (const PlatformCommandRow* pRow = FindPlatformCommand(nCommand)) {
        nPlatformType = pRow->nPlatformType;
        nFeatureMask = pRow->nFeatureMask;
    } else {
        nPlatformType = PLATFORM_NXT;
        nFeatureMask = 0;
    }
}

// Rounds a stored delay up to the next one offered: 7 minutes gives index 3 (10 minutes), and 45
// gives index 5. Zero and negative values are taken out first, because the loop would otherwise
// match them to index 1.
int PowerDownIndexFromMinutes(int32_t nMinutes) {
    if (nMinutes == 0)
        return 0;
    if (nMinutes < 0)
        return 6;
    for (int nIndex = 1; nIndex <= 4; ++nIndex)
        if (PowerDownMinutes(nIndex) >= nMinutes)
            return nIndex;
    // Anything above 30 minutes ends here, including values above the longest delay: 90 is shown
    // as 60 minutes.
    return 5;
}

// An unknown index gives 0, the same value as "Never".
int32_t PowerDownMinutes(int nIndex) {
    for (const PowerDownRow& row : kPowerDown)
        if (row.nIndex == nIndex)
            return row.nMinutes;
    return 0;
}

PlatformPage::PlatformPage() : PreferencePage(0, "Platform") {}

// Must run before OnInitDialog, which selects the list rows from these members. The delay becomes
// a table index here and is turned back into minutes when stored.
void PlatformPage::LoadFromSettings() {
    const CVeltraSettingsData& s = theSettings;
    m_nPlatformType = GetPlatformType();
    m_nFeatureMask = GetFeatureMask();
    m_strArduinoCommPort = s.ArduinoCommPort;
    m_strTessnakCommPort = s.TessnakCommPort;
    m_strGenericCommPort = s.GenericCommPort;
    m_strRCXCommPort = s.RCXCommPort;
    m_strVEXCommPort = s.VEXCommPort;
    m_strVEX2CommPort = s.VEX2CommPort;
    m_strFRCCommPort = s.FRCCommPort;
    m_bCheckAnyUsbConnection = s.CheckAnyUSBConnection;
    m_nUseLastSelectedNxt = s.UseLastSelectedNxt;
    m_nNxtLinkSelection = s.NxtLinkSelection;
    m_nPowerDownIndex = PowerDownIndexFromMinutes(s.PowerDown);
}

// Finds the list row for the current type and features and remembers it as the loaded one. The
// exact type is tried before the NXT family, otherwise a TETRIX setup with mask 0xd would be shown
// as plain NXT. TETRIX with mask 0x9 does fall back to the NXT row 33012, as the TETRIX row needs
// 0x4 too.
void PlatformPage::SelectPlatformRow() {
    int nLevel = PreferencesMenuLevel();
    const PlatformCommandRow* pRow = Match(m_nPlatformType, m_nFeatureMask, nLevel, true);
    if (!pRow)
        pRow = MatchPlatformCommand(m_nPlatformType, m_nFeatureMask, nLevel);
    // When no row's features fit, the setup counts as customized, for example NXT with mask 0x1.
    int32_t nCommand = pRow ? pRow->nCommand : kCustomizedConfigurationCommand;
    if (!m_platformList.SelectByItemData(nCommand)) {
        // The platform in use has no row at this menu level: it is shown all the same, so that
        // the page never offers (or stores) a platform the user did not choose.
        const PlatformCommandRow* pAny = Match(m_nPlatformType, m_nFeatureMask, 3, true);
        if (!pAny)
            pAny = MatchPlatformCommand(m_nPlatformType, m_nFeatureMask, 3);
        nCommand = pAny ? pAny->nCommand : kCustomizedConfigurationCommand;
        if (!m_platformList.SelectByItemData(nCommand)) {
            m_platformList.AddItem(MenuText(nCommand), nCommand);
            m_platformList.SelectByItemData(nCommand);
        }
    }
    // Both are read back from the list, so they name the row really selected. OnControlChanged
    // compares them to tell a new choice from a return to the loaded row.
    m_nPlatformCommand = m_nLoadedCommand = m_platformList.GetSelectedItemData();
}

void PlatformPage::OnInitDialog() {
    m_platformList.ResetContent();
    FillPlatformTypeCombo(m_platformList, PreferencesMenuLevel());
    SelectPlatformRow();

    m_powerDownList.ResetContent();
    for (const PowerDownRow& row : kPowerDown)
        m_powerDownList.AddItem(row.pszText, row.nIndex, false);
    m_powerDownList.SetDropDownRows(15, 25);
    m_powerDownList.SelectByItemData(m_nPowerDownIndex);

    // The towers and ports must be in the list before the stored path is selected. Without a sheet
    // there is no host to ask for serial ports, and only the tower entries are added.
    m_rcxPortList.ResetContent();
    m_rcxPortList.AddUsbTowers();
    if (m_pSheet)
        for (const auto& port : m_pSheet->Host().EnumerateComPorts())
            m_rcxPortList.AddPort(port.first, port.second);
    m_rcxPortList.SelectByPath(m_strRCXCommPort);
}

// The base call marks the page as shown, which StoreToSettings requires. The lists are then
// selected again from the members, which hold the current choices.
void PlatformPage::OnFilled() {
    PreferencePage::OnFilled();
    m_platformList.SelectByItemData(m_nPlatformCommand);
    m_powerDownList.SelectByItemData(m_nPowerDownIndex);
    m_rcxPortList.SelectByPath(m_strRCXCommPort);
}

// Does nothing unless the page was filled since the last store, so a page never opened leaves the
// settings alone.
void PlatformPage::StoreToSettings() {
    if (!m_bShownSinceApply)
        return;
    {
        // The guard covers only this block; it is released before the platform is set through its
        // own functions below.
        CSettingsWriteGuard guard;
        CVeltraSettingsData& s = theSettings;
        s.PowerDown = PowerDownMinutes(m_nPowerDownIndex);
        s.CheckAnyUSBConnection = m_bCheckAnyUsbConnection;
        s.UseLastSelectedNxt = m_nUseLastSelectedNxt;
        s.NxtLinkSelection = m_nNxtLinkSelection;
        s.ArduinoCommPort = m_strArduinoCommPort;
        s.TessnakCommPort = m_strTessnakCommPort;
        s.GenericCommPort = m_strGenericCommPort;
        s.RCXCommPort = m_strRCXCommPort;
        s.VEXCommPort = m_strVEXCommPort;
        s.VEX2CommPort = m_strVEX2CommPort;
        s.FRCCommPort = m_strFRCCommPort;
    }
    if (m_nPlatformType != theSettings.PlatformType || m_nFeatureMask != GetFeatureMask()) {
        if (m_pSheet)
            m_pSheet->Host().SetPlatformAndFeaturesAndFlush(m_nPlatformType, m_nFeatureMask);
        else
            SetPlatformAndFeaturesInSettings(m_nPlatformType, m_nFeatureMask);
        // Read back what was stored, and make the chosen row the loaded one, so that returning to
        // it later means the platform now in use.
        m_nPlatformType = GetPlatformType();
        m_nFeatureMask = GetFeatureMask();
        m_nLoadedCommand = m_nPlatformCommand;
    }
    m_bShownSinceApply = 0;
}

// Visibility follows the type chosen on the page, even before it is stored. RCX shows its port and
// the power-down delay, NXT and TETRIX show the delay and the connection choices, and other types
// show neither group.
bool PlatformPage::IsControlShown(int nId) {
    switch (nId) {
    case IDC_PREF_RCX_PORT_LABEL:
    case IDC_PREF_RCX_PORT:
        return m_nPlatformType == PLATFORM_RCX;
    case IDC_PREF_NXT_FIRST_CHOICE:
    case IDC_PREF_NXT_ANY_USB:
    case IDC_PREF_NXT_SECOND_CHOICE:
    case IDC_PREF_NXT_LAST_USB_ONLY:
    case IDC_PREF_NXT_LAST_USB_THEN_BT:
    case IDC_PREF_NXT_SKIP_LAST:
    case IDC_PREF_NXT_THIRD_CHOICE:
    case IDC_PREF_NXT_USB_ONLY:
    case IDC_PREF_NXT_USB_THEN_BT_SEARCH:
    case IDC_PREF_NXT_MANUAL:
    case IDC_PREF_NXT_NO_SEARCH:
        return IsNxtFamily(m_nPlatformType);
    case IDC_PREF_POWER_DOWN_LABEL:
    case IDC_PREF_POWER_DOWN:
        return m_nPlatformType == PLATFORM_RCX || IsNxtFamily(m_nPlatformType);
    default:
        return true;
    }
}

// The two plain lists carry their command or index as item data and no path. For ports the data is
// just the list position, and the path is the value that gets stored.
std::vector<PrefComboItem> PlatformPage::ComboItems(int nId) {
    std::vector<PrefComboItem> items;
    const COwnerDrawCombo* pCombo = nId == IDC_PREF_PLATFORM     ? &m_platformList
                                    : nId == IDC_PREF_POWER_DOWN ? &m_powerDownList
                                                                 : nullptr;
    if (pCombo) {
        for (int i = 0; i < pCombo->GetCount(); ++i)
            items.push_back(PrefComboItem{pCombo->GetItemText(i), pCombo->GetItemData(i), ""});
    } else if (nId == IDC_PREF_RCX_PORT) {
        for (int i = 0; i < m_rcxPortList.GetCount(); ++i)
            items.push_back(PrefComboItem{m_rcxPortList.GetItemText(i), i, m_rcxPortList.GetPath(i)});
    }
    return items;
}

// The controls keep pointers to this page's members, so the page must stay at the same address
// while they are in use. Radios of one group share a member, each with its own value for it.
void PlatformPage::DescribeControls(std::vector<PrefControl>& c) {
    PrefControl platform{EPrefControl::Combo, IDC_PREF_PLATFORM, ""};
    platform.pnValue = &m_nPlatformCommand;
    c.push_back(platform);
    PrefControl power{EPrefControl::Combo, IDC_PREF_POWER_DOWN, "Power Down Delay"};
    power.pnValue = &m_nPowerDownIndex;
    c.push_back(power);
    PrefControl port{EPrefControl::Combo, IDC_PREF_RCX_PORT, "RCX Communications Port"};
    port.pstrValue = &m_strRCXCommPort;
    c.push_back(port);
    c.push_back(PrefGroup(IDC_PREF_NXT_FIRST_CHOICE, "First Choice: Connect to Any NXT Connected via USB"));
    c.push_back(PrefCheck(IDC_PREF_NXT_ANY_USB, "Connect to any NXT Brick accessible via USB",
                          m_bCheckAnyUsbConnection));
    c.push_back(PrefEndGroup());
    c.push_back(
        PrefGroup(IDC_PREF_NXT_SECOND_CHOICE, "Second Choice: Connect to Last NXT that was Connected"));
    c.push_back(PrefRadio(IDC_PREF_NXT_LAST_USB_ONLY, "Check for last NXT via USB only. Don't try Bluetooth.",
                          m_nUseLastSelectedNxt, 0));
    c.push_back(PrefRadio(IDC_PREF_NXT_LAST_USB_THEN_BT,
                          "Check for last NXT via USB. Then directly try via BT without performing search.",
                          m_nUseLastSelectedNxt, 1));
    c.push_back(PrefRadio(IDC_PREF_NXT_SKIP_LAST, "Skip checking for last connected NXT. ",
                          m_nUseLastSelectedNxt, 2));
    c.push_back(PrefEndGroup());
    c.push_back(PrefGroup(IDC_PREF_NXT_THIRD_CHOICE, "Third Choice; Check other Possible Connections"));
    c.push_back(PrefRadio(IDC_PREF_NXT_USB_ONLY,
                          "Look for any NXT connected via USB. No Bluetooth searching.", m_nNxtLinkSelection,
                          0));
    c.push_back(PrefRadio(IDC_PREF_NXT_USB_THEN_BT_SEARCH,
                          "Look for any NXT connected via USB. Then search for any NXT via Bluetooth.",
                          m_nNxtLinkSelection, 1));
    c.push_back(PrefRadio(IDC_PREF_NXT_MANUAL, "Perform a manual selection", m_nNxtLinkSelection, 2));
    c.push_back(PrefRadio(IDC_PREF_NXT_NO_SEARCH, "No furthur searching if last connected NXT not available.",
                          m_nNxtLinkSelection, 3));
    c.push_back(PrefEndGroup());
}

void PlatformPage::OnControlChanged(int nId, bool bChanged) {
    switch (nId) {
    case IDC_PREF_PLATFORM: {
        int32_t nOldType = m_nPlatformType;
        // The new command is already in the member when this runs; type and features still belong
        // to the previous choice.
        if (m_nPlatformCommand == m_nLoadedCommand) {
            // Back on the row the page opened with: the platform in use, whatever the row's features.
            m_nPlatformType = GetPlatformType();
            m_nFeatureMask = GetFeatureMask();
        } else {
            PlatformFromCommand(m_nPlatformCommand, m_nPlatformType, m_nFeatureMask);
        }
        m_platformList.SelectByItemData(m_nPlatformCommand);
        if (m_nPlatformType != nOldType)
            SetModified();
        // The visible controls depend on the type, and the sheet's set of pages on the platform,
        // so both are brought up to date after the members are set.
        RequestRefresh();
        if (m_pSheet)
            m_pSheet->FilterPages();
        break;
    }
    case IDC_PREF_POWER_DOWN:
        m_powerDownList.SelectByItemData(m_nPowerDownIndex);
        // Compared in minutes with the stored setting, so picking the delay already stored does
        // not mark the page.
        if (PowerDownMinutes(m_nPowerDownIndex) != theSettings.PowerDown)
            SetModified();
        break;
    case IDC_PREF_RCX_PORT:
        // A typed device path joins the list, so that the list shows what was chosen.
        if (!m_rcxPortList.SelectByPath(m_strRCXCommPort) &&
            m_rcxPortList.AddPort(m_strRCXCommPort, m_strRCXCommPort))
            m_rcxPortList.SelectByPath(m_strRCXCommPort);
        SetModified();
        break;
    default:
        PreferencePage::OnControlChanged(nId, bChanged);
    }
}
