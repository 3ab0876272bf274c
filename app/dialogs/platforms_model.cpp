/*
 * Keeps the platform dialog's radio buttons, feature boxes, menu level and configuration list in
 * step. Init fills them from the current platform and settings. A choice in the list sets the
 * button and boxes, while a click on a button or box looks for the list entry that fits.
 * UpdateEnabling comes last in these paths because it reads the button, the boxes and the level.
 * The platform and the settings are not written until OnOK.
 */
#include "app/dialogs/platforms_model.h"

#include "core/platform_model.h"
#include "core/settings.h"

// The row number is the radio number. The last column is tested against the bit of the selected
// platform, so buttons switch only within a family: with RCX selected the bit is 0x1, which 0x8003
// contains and 0x80C does not. The list is the way to another family.
const PlatformRadioRow g_PlatformRadioRows[11] = {
    {"RCX", 0, 0, 0x8003},      {"NXT", 1, 0, 0x8003},      {"VEX 1.0", 2, 0, 0x80C},
    {"VEX 2.0", 3, 2, 0x80C},   {"VEX Pro", 5, 2, 0x80C},   {"FRC", 11, 0, 0x80C},
    {"STM3210", 4, 2, 0x80C},   {"Arduino", 6, 2, 0x4C0},   {"Generic", 7, 2, 0x4C0},
    {"Un-named", 10, 2, 0x4C0}, {"Spare 2", 1, 3, 0x19DCF},
};

// The second column is the box's feature bit, the third the platforms that enable it; 0 there
// keeps a box disabled. Bit 0x8 has no box and is handled in MaskFromBoxes.
const FeatureBoxRow g_FeatureBoxRows[7] = {
    {"Basic Features", 0x1, 0x19DCF},
    {"Innovation First", 0x2, 0x80C},
    {"FIRST Technology Challenge", 0x4, 0x8002},
    {"Ferrowin", 0x10, 0x2},
    {"Spare 1", 0x80, 0},
    {"Spare 2", 0x100, 0},
    {"Spare 3", 0x200, 0},
};
const char* const g_apszMenuLevelTexts[4] = {"Basic", "Expert", "Super User", "Internal Debug"};

namespace {

enum { boxBasic = 0, boxInnovation = 1, boxFtc = 2, boxFerrowin = 3 };

// Types 1 and 15 match each other, as they share one radio button; other types match only
// themselves.
bool TypesMatch(int nRowType, int nType) {
    if (nType == 1 || nType == 15)
        return nRowType == 1 || nRowType == 15;
    return nRowType == nType;
}

} // namespace

int PlatformFeatureSetupModel::RadioOfPlatformType(int nType) {
    switch (nType) {
    case 0:
        return 0;
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return 6;
    case 5:
        return 4;
    case 6:
        return 7;
    case 7:
        return 8;
    case 10:
        return 9;
    case 11:
        return 5;
    default:
        // Types 1 and 15, and unknown types, all land on the NXT button.
        return 1;
    }
}

int PlatformFeatureSetupModel::PlatformTypeOfRadio(int nRadio) {
    // The last row, number 10, is cut off as well and answers type 1.
    if (nRadio < 0 || nRadio >= 10)
        return 1;
    return g_PlatformRadioRows[nRadio].nPlatformType;
}

// Types 3 and 4 share bit 0x8, and 5 shares 0x4 with type 2. The range check keeps the shift below
// 32; a type outside gives 0, which enables nothing.
uint32_t PlatformFeatureSetupModel::PlatformBitOfType(int nType) {
    if (nType == 3 || nType == 4)
        return 0x8;
    if (nType == 5)
        return 0x4;
    return nType >= 0 && nType < 32 ? 1u << nType : 0;
}

uint32_t PlatformFeatureSetupModel::MaskFromBoxes() const {
    uint32_t nMask = 0;
    for (int i = 0; i < 7; ++i)
        if (checks[i])
            nMask |= g_FeatureBoxRows[i].nBit;
    // Bits 0x10 and 0x8 exclude each other. Boxes 0x1 and 0x4 give 0x5 and then 0xD, while 0x1 and
    // 0x10 stay 0x11.
    if (nMask & 0x10)
        nMask &= ~0x8u;
    else
        nMask |= 0x8;
    return nMask;
}

int PlatformFeatureSetupModel::SelectedPlatformType() const {
    const int nType = PlatformTypeOfRadio(platformRadio);
    // TETRIX has no button of its own: it is the NXT with the FTC package.
    if (nType == 1 && checks[boxFtc])
        return 15;
    return nType;
}

void PlatformFeatureSetupModel::Init() {
    m_nOpeningType = GetPlatformType();
    m_nOpeningMask = GetFeatureMask();
    // The button must be set before SetChecksFromMask, which reads it, and the menu level before
    // FillSelection. The list must be filled before an entry can be matched.
    platformRadio = RadioOfPlatformType(m_nOpeningType);
    featureMask = m_nOpeningMask;
    menuLevelRadio = theSettings.UseAdvancedMenus;
    SetChecksFromMask(featureMask, m_nOpeningType);
    FillSelection();
    SelectMatchingCommand();
    UpdateEnabling();
}

// Features a platform brings along whatever the stored mask says: type 15 gives 0x5, types 2 to 5
// and 11 give 0x3.
uint32_t PlatformFeatureSetupModel::ImpliedFeatures(int nType) {
    if (nType == 15)
        return 0x1 | 0x4;
    if ((nType >= 2 && nType <= 5) || nType == 11)
        return 0x1 | 0x2;
    return 0;
}

void PlatformFeatureSetupModel::SetChecksFromMask(uint32_t nMask, int nType) {
    nMask |= ImpliedFeatures(nType);
    for (int i = 0; i < 7; ++i)
        checks[i] = (nMask & g_FeatureBoxRows[i].nBit) ? 1 : 0;
    const int nRadioType = PlatformTypeOfRadio(platformRadio);
    // Clears boxes that do not belong to the selected button's platform even if the mask has their
    // bits; featureMask itself is left alone.
    if (!((nRadioType >= 2 && nRadioType <= 5) || nRadioType == 11))
        checks[boxInnovation] = 0;
    if (nRadioType != 1) {
        checks[boxFerrowin] = 0;
        checks[boxFtc] = 0;
    }
}

void PlatformFeatureSetupModel::FillSelection() {
    // The rows of the menu level, and the row of the platform the dialog opened on at every
    // level, so that the list always shows where the user stands.
    selection.ResetContent();
    FillPlatformTypeCombo(selection, menuLevelRadio);
    const int nCurrent =
        FindCommandRow(m_nOpeningType, m_nOpeningMask | ImpliedFeatures(m_nOpeningType), true);
    // Added only when the level's own rows lack it, so the entry does not appear twice.
    if (nCurrent && !IsListed(nCurrent))
        if (const PlatformCommandRow* pRow = FindPlatformCommand(nCurrent))
            selection.AddItem(pRow->pszText, pRow->nCommand);
}

int PlatformFeatureSetupModel::FindCommandRow(int nType, uint32_t nMask, bool bExactType) {
    for (const PlatformCommandRow& row : g_aPlatformCommands) {
        const bool bType = bExactType ? row.nPlatformType == nType : TypesMatch(row.nPlatformType, nType);
        // A row fits when the mask has all the features it needs: a row with 0x5 fits mask 0xD but
        // not 0x9. The first fitting row wins, so the table's order matters, and 0 means none.
        if (bType && (row.nFeatureMask & ~nMask) == 0)
            return row.nCommand;
    }
    return 0;
}

bool PlatformFeatureSetupModel::IsListed(int nCommand) const {
    for (int i = 0; i < selection.GetCount(); ++i)
        if (selection.GetItemData(i) == nCommand)
            return true;
    return false;
}

void PlatformFeatureSetupModel::SelectMatchingCommand() {
    const int nType = SelectedPlatformType();
    const uint32_t nMask = featureMask | ImpliedFeatures(nType);
    // The exact platform first: TETRIX shows its own row rather than the plain NXT's.
    int nCommand = FindCommandRow(nType, nMask, true);
    // Falls back step by step: the exact type, then the NXT and TETRIX pair as one, then the
    // customized entry, and at last the first entry, or 0 for an empty list.
    if (!nCommand || !IsListed(nCommand))
        nCommand = FindCommandRow(nType, nMask, false);
    if (!nCommand || !IsListed(nCommand))
        nCommand = kCustomizedConfigurationCommand;
    // A command the list does not hold shows its first entry.
    if (!IsListed(nCommand))
        nCommand = selection.GetCount() > 0 ? selection.GetItemData(0) : 0;
    selection.SelectByItemData(nCommand);
    nSelectedCommand = nCommand;
}

void PlatformFeatureSetupModel::UpdateEnabling() {
    const uint32_t nBit = PlatformBitOfType(PlatformTypeOfRadio(platformRadio));
    for (int i = 0; i < 7; ++i)
        boxEnabled[i] = (g_FeatureBoxRows[i].nEnableMask & nBit) != 0;
    // The FTC and Ferrowin boxes lock each other: one must be unchecked before the other can be
    // checked.
    if (checks[boxFtc])
        boxEnabled[boxFerrowin] = false;
    if (checks[boxFerrowin])
        boxEnabled[boxFtc] = false;
    for (int i = 0; i < 4; ++i)
        levelEnabled[i] = i < 3;
    for (int i = 0; i < 11; ++i)
        radioEnabled[i] = (g_PlatformRadioRows[i].nEnableMask & nBit) &&
                          g_PlatformRadioRows[i].nMinMenuLevel <= menuLevelRadio;
}

void PlatformFeatureSetupModel::OnSelection(int nCommand) {
    nSelectedCommand = nCommand;
    selection.SelectByItemData(nCommand);
    // The customized entry names no platform, so the button and boxes stay and the entry that fits
    // them is selected again.
    if (nCommand == kCustomizedConfigurationCommand) {
        SelectMatchingCommand();
        return;
    }
    int32_t nType = 1;
    uint32_t nMask = 0;
    PlatformFromCommand(nCommand, nType, nMask);
    platformRadio = RadioOfPlatformType(nType);
    featureMask = nMask;
    // Needs the new platformRadio from above. The list is not matched again afterwards, so the
    // user's own choice stays selected.
    SetChecksFromMask(nMask, nType);
    UpdateEnabling();
}

void PlatformFeatureSetupModel::OnFeatureClicked(int nBox, bool bChecked) {
    if (nBox < 0 || nBox >= 7 || !boxEnabled[nBox])
        return;
    checks[nBox] = bChecked ? 1 : 0;
    // The mask has to be rebuilt from the boxes before the matching, which reads featureMask.
    featureMask = MaskFromBoxes();
    SelectMatchingCommand();
    UpdateEnabling();
}

void PlatformFeatureSetupModel::OnPlatformClicked(int nRadio) {
    if (nRadio < 0 || nRadio >= 11 || !radioEnabled[nRadio])
        return;
    platformRadio = nRadio;
    SelectMatchingCommand();
    UpdateEnabling();
}

void PlatformFeatureSetupModel::OnMenuLevelClicked(int nLevel) {
    if (nLevel < 0 || nLevel >= 4 || !levelEnabled[nLevel])
        return;
    menuLevelRadio = nLevel;
    // The rows depend on the level, so the list is refilled before an entry is matched.
    FillSelection();
    SelectMatchingCommand();
    UpdateEnabling();
    bTemplatesNeedRebuild = true;
}

bool PlatformFeatureSetupModel::OnOK() {
    bool bChanged = false;
    const int nOldType = GetPlatformType();
    SetPlatformType(SelectedPlatformType());
    // Compares what the getters answer before and after, so storing the same platform again does
    // not count as a change.
    bChanged = GetPlatformType() != nOldType;
    const uint32_t nOldMask = GetFeatureMask();
    SetFeatureMask(int(MaskFromBoxes()));
    // The old bChanged is kept in the expression, or an unchanged mask would hide a changed
    // platform.
    bChanged = GetFeatureMask() != nOldMask || bChanged;
    if (theSettings.UseAdvancedMenus != menuLevelRadio) {
        theSettings.UseAdvancedMenus = menuLevelRadio;
        bChanged = true;
    }
    if (bChanged) {
        FlushSettingsKey();
        bTemplatesNeedRebuild = true;
    }
    return bChanged;
}
