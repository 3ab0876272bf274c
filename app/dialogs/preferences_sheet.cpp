/*
 * Keeps the pages of the Preferences sheet in step with the settings and the platform being
 * chosen. Open builds and loads the pages, filters them through kVisibility, initialises them and
 * picks the one to start on; ApplyAll stores the edits, saves them and filters again if the
 * platform changed. m_apPages owns the pages by slot, while m_shown holds plain pointers into it
 * in display order, so hiding a page does not destroy it. The functions at the end change compiler
 * options without a sheet.
 */
#include "app/dialogs/preferences_sheet.h"

#include "app/dialogs/pref_page_compiler.h"
#include "app/dialogs/pref_page_controller.h"
#include "app/dialogs/pref_page_editor.h"
#include "app/dialogs/pref_page_folders.h"
#include "app/dialogs/pref_page_misc.h"
#include "app/dialogs/pref_page_platform.h"
#include "app/dialogs/pref_page_rcx_comms.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "link/com_port_list.h"

#include <algorithm>

namespace {

// The order in which pages are offered to the sheet: {slot, platform mask, lowest menu level}.
struct PageVisibility {
    int nSlot;
    uint32_t nPlatformMask;
    int nMinLevel;
};
// A row shows its slot when the platform's bit is in the mask and the menu level reaches
// nMinLevel. With bit 0x1 at level 1, slots 2, 3 and 6 drop out; at level 0 only slot 0 can show.
const PageVisibility kVisibility[] = {
    {0, 0x19DCF, 0},  {2, 0x8002, 1}, {1, 0x1, 1},      {3, 0x8000, 1},   {14, 0x19DCF, 1},
    {4, 0x19DCF, 1},  {5, 0x1, 1},    {6, 0x8002, 1},   {12, 0x19DCF, 1}, {10, 0x19DCF, 1},
    {11, 0x19DCF, 1}, {7, 0x1, 1},    {13, 0x19DCF, 1}, {8, 0x19DCF, 1},  {9, 0x19DCF, 1},
};

// The feature bits 0x20 and 0x40 follow "UseVEXFileSystem"; they are not part of a chosen set.
constexpr uint32_t kDerivedFeatureBits = 0x60;

// Slot 0 must stay a PlatformPage, because GetPlatformPage casts it without a check. Slot 14 has
// no case of its own and takes the default.
std::unique_ptr<PreferencePage> MakePage(int nSlot) {
    switch (nSlot) {
    case 0:
        return std::make_unique<PlatformPage>();
    case 1:
        return std::make_unique<RcxPage>();
    case 2:
        return std::make_unique<NxtPage>();
    case 3:
        return std::make_unique<FtcPage>();
    case 4:
        return std::make_unique<DirectoriesPage>();
    case 5:
        return std::make_unique<RcxDirectoriesPage>();
    case 6:
        return std::make_unique<NxtDirectoriesPage>();
    case 7:
        return std::make_unique<RcxCommunicationsPage>();
    case 8:
        return std::make_unique<CompilerPage>();
    case 9:
        return std::make_unique<CompilerWarningsPage>();
    case 10:
        return std::make_unique<DebuggerPage>();
    case 11:
        return std::make_unique<IntrinsicHelpPage>();
    case 12:
        return std::make_unique<EditorPage>();
    case 13:
        return std::make_unique<InternalPage>();
    default:
        return std::make_unique<EnvironmentPage>();
    }
}

IPreferencesHost g_defaultHost;

} // namespace

// The derived bits are masked out on both sides, so 0x65 and 0x05 count as the same set and cause
// no write.
void SetPlatformAndFeaturesInSettings(int nPlatformType, uint32_t nFeatureMask) {
    if (GetPlatformType() == nPlatformType &&
        (GetFeatureMask() & ~kDerivedFeatureBits) == (nFeatureMask & ~kDerivedFeatureBits))
        return;
    SetFeatureMask(static_cast<int>(nFeatureMask & ~kDerivedFeatureBits));
    SetPlatformType(nPlatformType);
    FlushSettingsKey();
}

void IPreferencesHost::SetPlatformAndFeaturesAndFlush(int nPlatformType, uint32_t nFeatureMask) {
    SetPlatformAndFeaturesInSettings(nPlatformType, nFeatureMask);
    RefreshDynamicMenus(true);
    FlushSettingsKey();
}

std::vector<std::pair<std::string, std::string>> IPreferencesHost::EnumerateComPorts() {
    // Listed once, without opening any port.
    CComPortList list;
    ::EnumerateComPorts(list, true);
    std::vector<std::pair<std::string, std::string>> ports;
    for (const CComPortRecord& record : list.records)
        ports.emplace_back(record.strDisplayName, record.strPortName);
    return ports;
}

int PreferencesMenuLevel() {
    return theSettings.UseAdvancedMenus;
}

PreferencesSheet::PreferencesSheet(IPreferencesHost* pHost) : m_pHost(pHost ? pHost : &g_defaultHost) {}

PreferencesSheet::~PreferencesSheet() = default;

// Pages made earlier are kept, so the pointers in m_shown stay valid across openings. Loading must
// precede FilterPages, which reads the platform from the Platform page.
void PreferencesSheet::BuildPages() {
    for (int nSlot = 0; nSlot < kPages; ++nSlot)
        if (!m_apPages[static_cast<size_t>(nSlot)])
            m_apPages[static_cast<size_t>(nSlot)] = MakePage(nSlot);
    for (auto& pPage : m_apPages)
        pPage->LoadFromSettings();
    FilterPages();
}

// Goes by the platform selected on the Platform page, which may not be applied yet. Pages that
// stay shown keep their place: going from bit 0x1 to 0x2 at level 1 removes slots 1, 5 and 7 and
// puts 2 and 6 last.
void PreferencesSheet::FilterPages() {
    PlatformPage* pPlatform = GetPlatformPage();
    if (!pPlatform)
        return;
    uint32_t nBit = PlatformFeatureBit(pPlatform->m_nPlatformType);
    int nLevel = PreferencesMenuLevel();
    for (const PageVisibility& row : kVisibility)
        SetPageVisible(Page(row.nSlot), (row.nPlatformMask & nBit) != 0 && row.nMinLevel <= nLevel);
}

void PreferencesSheet::SetPageVisible(PreferencePage* pPage, bool bShown) {
    if (!pPage)
        return;
    pPage->m_pSheet = this;
    auto it = std::find(m_shown.begin(), m_shown.end(), pPage);
    if (bShown && it == m_shown.end()) {
        m_shown.push_back(pPage);
        if (m_pView)
            m_pView->PageAdded(pPage);
    } else if (!bShown && it != m_shown.end()) {
        m_shown.erase(it);
        if (m_pView)
            m_pView->PageRemoved(pPage);
    }
}

// The result can be a page that is hidden for the current platform, which is why Open looks it up
// in m_shown.
PreferencePage* PreferencesSheet::GetStartPage() {
    int nSlot = theSettings.PreferencesSheetIndex;
    if (nSlot < 0 || nSlot >= kPages || !m_apPages[static_cast<size_t>(nSlot)])
        nSlot = 0;
    return m_apPages[static_cast<size_t>(nSlot)].get();
}

PreferencePage* PreferencesSheet::Open() {
    BuildPages();
    // Hidden pages are initialised too, since a platform change can show them later without
    // another Open.
    for (auto& pPage : m_apPages)
        pPage->OnInitDialog();
    PreferencePage* pStart = GetStartPage();
    if (std::find(m_shown.begin(), m_shown.end(), pStart) == m_shown.end())
        pStart = m_shown.empty() ? nullptr : m_shown.front();
    return pStart;
}

void PreferencesSheet::ActivatePage(PreferencePage* pPage) {
    if (!pPage)
        return;
    pPage->OnFilled();
    pPage->OnSetActive();
}

// Saves the slot at once, apart from ApplyAll, so it outlasts a Cancel. A page that is not found
// counts as slot 0, and an unchanged slot causes no write.
void PreferencesSheet::PageActivated(PreferencePage* pPage) {
    int nSlot = 0;
    for (int i = kPages - 1; i >= 0; --i)
        if (m_apPages[static_cast<size_t>(i)].get() == pPage) {
            nSlot = i;
            break;
        }
    if (nSlot != theSettings.PreferencesSheetIndex) {
        {
            CSettingsWriteGuard guard;
            theSettings.PreferencesSheetIndex = nSlot;
        }
        SerializePreferencesSheetIndex(PROFILE_SAVE);
    }
}

void PreferencesSheet::ApplyAll() {
    // Read before the pages store, because storing may change it and the last step compares
    // against the old value.
    int nPlatform = GetPlatformType();
    for (auto& pPage : m_apPages)
        if (pPage) {
            pPage->StoreToSettings();
            pPage->SetModified(false);
        }
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    for (auto& pPage : m_apPages)
        if (pPage)
            pPage->m_bShownSinceApply = 0;
    if (GetPlatformType() != nPlatform)
        FilterPages();
}

void PreferencesSheet::Closed() {
    for (auto& pPage : m_apPages)
        if (pPage)
            pPage->m_bShownSinceApply = 0;
}

// Falls back to the caption alone when there is no active page, no title, or the host answers
// false for the page's own documentation.
void PreferencesSheet::ShowHelp(PreferencePage* pActive) {
    if (pActive && !pActive->Title().empty() &&
        m_pHost->OpenDocumentationPage(std::string(kCaption) + " - " + pActive->Title()))
        return;
    m_pHost->OpenDocumentationPage(kCaption);
}

PreferencePage* PreferencesSheet::Page(int nSlot) const {
    return nSlot >= 0 && nSlot < kPages ? m_apPages[static_cast<size_t>(nSlot)].get() : nullptr;
}

PlatformPage* PreferencesSheet::GetPlatformPage() const {
    return static_cast<PlatformPage*>(Page(0));
}

std::vector<std::string> PreferencesSheet::ShownTitles() const {
    std::vector<std::string> titles;
    for (PreferencePage* pPage : m_shown)
        titles.push_back(pPage->Title());
    return titles;
}

// The distance from 33044 is the preset number, so 33045 applies preset 1.
void OnQuickSetupCompilerOptions(int nCommand) {
    ApplyOptimizationPreset(nCommand - 33044);
    SerializeAllSettings(theSettings, PROFILE_SAVE);
}

// 33046 gets its tick when the level is 2, yet it is never enabled.
void OnUpdateQuickSetupCompilerOptions(int nCommand, bool& bEnable, bool& bCheck) {
    ComputeOptimizationLevel();
    bCheck = theSettings.nOptimizationLevel == nCommand - 33044;
    bEnable = nCommand != 33046;
}

void OnToggleArrayBoundsCheck() {
    {
        CSettingsWriteGuard guard;
        theSettings.RunTimeArrayBoundsCheck = theSettings.RunTimeArrayBoundsCheck ? 0 : 1;
    }
    SerializeAllSettings(theSettings, PROFILE_SAVE);
}
