// The Platforms and Features dialog without its window: platform type, feature packages and menu
// level edited together, stored on OK.
#pragma once
#include "app/dialogs/owner_draw_combo.h"
#include "app/dialogs/pref_page_platform.h"

#include <cstdint>
#include <string>
#include <vector>

struct PlatformRadioRow {
    const char* pszText;
    int nPlatformType;
    int nMinMenuLevel;
    uint32_t nEnableMask;
};
extern const PlatformRadioRow g_PlatformRadioRows[11];

struct FeatureBoxRow {
    const char* pszText;
    uint32_t nBit;
    uint32_t nEnableMask;
};
extern const FeatureBoxRow g_FeatureBoxRows[7];
extern const char* const g_apszMenuLevelTexts[4];

class PlatformFeatureSetupModel {
  public:
    static const char* GetCaption() { return "Platforms and Features"; }
    // Reads the settings (OnInitDialog).
    void Init();
    // Handlers.
    void OnSelection(int nCommand);
    void OnFeatureClicked(int nBox, bool bChecked);
    void OnPlatformClicked(int nRadio);
    void OnMenuLevelClicked(int nLevel);
    // Stores the three settings; true when any changed (the caller then flushes the settings
    // and rebuilds the menus).
    bool OnOK();

    static int RadioOfPlatformType(int nType);
    static int PlatformTypeOfRadio(int nRadio);
    static uint32_t PlatformBitOfType(int nType);
    uint32_t MaskFromBoxes() const;
    // The platform the radio and boxes stand for: NXT with "FIRST Technology Challenge" is TETRIX.
    int SelectedPlatformType() const;

    int platformRadio = 1;
    uint32_t featureMask = 0;
    int menuLevelRadio = 0;
    int32_t checks[7] = {};
    COwnerDrawCombo selection; // the Platform Type commands
    int nSelectedCommand = 0;
    bool radioEnabled[11] = {};
    bool boxEnabled[7] = {};
    bool levelEnabled[4] = {};
    bool bTemplatesNeedRebuild = false;

  private:
    static uint32_t ImpliedFeatures(int nType);
    static int FindCommandRow(int nType, uint32_t nMask, bool bExactType);
    bool IsListed(int nCommand) const;
    void FillSelection();
    void SelectMatchingCommand();
    void SetChecksFromMask(uint32_t nMask, int nType);
    void UpdateEnabling();
    int m_nOpeningType = 1;
    uint32_t m_nOpeningMask = 0;
};
