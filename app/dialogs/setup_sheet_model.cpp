/*
 * Holds the state of the setup sheet and moves it between the program's text and the pages. Begin
 * parses the text into the edited configuration, which the device and controller pages share by
 * reference, and copies it to the baseline. ActivatePage loads a page from the edited
 * configuration and LeavePage stores it back, so the active page must be left before anything is
 * compared. Ok and Apply do that and then write to the program only when the two configurations
 * give different blocks.
 */
#include "app/dialogs/setup_sheet_model.h"

#include "core/device_types.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/text_document.h"

// The table order is the tab order. Slot numbers are not tab positions: Motors is slot 3 but
// stands third in the table, at index 2.
const SetupPageSlot g_SetupPageSlots[5] = {
    {setupSlotOptions, "Device Mgmt NXT", platformBitNXT | platformBitTETRIX, 0x8002, 1},
    {setupSlotControllers, "TETRIX Controllers", platformBitTETRIX, 0x8002, 0},
    {setupSlotMotors, "Motors", platformBitRCX | platformBitNXT | platformBitTETRIX, 0x19DCF, 0},
    {setupSlotServos, "Servos", platformBitTETRIX, 0x8000, 0},
    {setupSlotSensors, "Sensors", platformBitRCX | platformBitNXT | platformBitTETRIX, 0x19DCF, 0},
};

std::vector<int> GetSetupSheetPages(uint32_t nPlatformBit, int nMenuLevel) {
    std::vector<int> pages;
    for (const SetupPageSlot& slot : g_SetupPageSlots)
        if ((slot.nMadeFor & nPlatformBit) && (slot.nPlatformMask & nPlatformBit) &&
            slot.nMinMenuLevel <= nMenuLevel)
            pages.push_back(slot.nSlot);
    return pages;
}

bool GetConfigProgram(ConfigProgram& program) {
    // Reset first, so that a failed call does not hand back pointers from an earlier one.
    program = ConfigProgram();
    IConfigSourceHost* pHost = GetConfigSourceHost();
    return pHost && pHost->GetActiveProgram(program.pDocument, program.pView) && program.pDocument;
}

// Works on copies, which leaves both arguments as they are.
bool ConfigBlocksDiffer(const MotorSensorConfig& a, const MotorSensorConfig& b) {
    MotorSensorConfig copyA, copyB;
    CopyMotorSensorConfig(copyA, a);
    CopyMotorSensorConfig(copyB, b);
    std::string strA, strB;
    WriteConfigBlock(copyA, strA);
    WriteConfigBlock(copyB, strB);
    return strA != strB;
}

bool ApplyConfigToProgram(MotorSensorConfig& config, const ConfigProgram& program) {
    if (!program.pDocument || !ApplyConfigToDocument(config, *program.pDocument, program.pView))
        return false;
    // Reached only after the document took the text; on failure the compiled program's
    // configuration stays as it was.
    if (IConfigSourceHost* pHost = GetConfigSourceHost())
        if (MotorSensorConfig* pCompiled = pHost->GetCompiledProgramConfig())
            CopyMotorSensorConfig(*pCompiled, config);
    return true;
}

MotorsAndSensorsSheetModel::MotorsAndSensorsSheetModel() = default;

bool MotorsAndSensorsSheetModel::Begin(const ConfigProgram& program) {
    m_program = program;
    if (!program.pDocument)
        return false;
    m_pages = GetSetupSheetPages(CurrentPlatformBit(), theSettings.UseAdvancedMenus);
    const uint32_t nBit = CurrentPlatformBit();
    // Made by platform alone, even when the menu level hides its tab, so its Save and Restore
    // still run.
    if (nBit & (platformBitNXT | platformBitTETRIX))
        pOptions = std::make_unique<SensorOptionsPageModel>();
    if (nBit & platformBitTETRIX) {
        // The page models refer to the member edited, so this object must not be moved while they
        // exist.
        pControllers = std::make_unique<TetrixControllersPageModel>(edited);
        pServos = std::make_unique<DevicePageModel>(devicePageServos, edited);
    }
    pMotors = std::make_unique<DevicePageModel>(devicePageMotors, edited);
    pSensors = std::make_unique<DevicePageModel>(devicePageSensors, edited);

    ParseConfigText(edited, *program.pDocument, false);
    ClearDefaultServoNames(edited);
    // Copied after the default servo names are cleared; otherwise that clearing would count as a
    // change by the user.
    CopyMotorSensorConfig(baseline, edited);
    return true;
}

int MotorsAndSensorsSheetModel::GetStartPage() const {
    const int n = theSettings.ProgramSheetIndex;
    // A remembered index may come from a platform with more tabs: 4 falls back to 0 when only two
    // pages are shown.
    return n >= 0 && n < int(m_pages.size()) ? n : 0;
}

void MotorsAndSensorsSheetModel::RememberActivePage(int nIndex) {
    theSettings.ProgramSheetIndex = nIndex;
    SerializeProgramSheetIndex(2);
}

namespace {

// Hands the page model of a slot to the action; a slot without a page does nothing.
template <class Action> void WithPage(MotorsAndSensorsSheetModel& sheet, int nSlot, Action&& action) {
    switch (nSlot) {
    case setupSlotOptions:
        if (sheet.pOptions)
            action(*sheet.pOptions);
        break;
    case setupSlotControllers:
        if (sheet.pControllers)
            action(*sheet.pControllers);
        break;
    case setupSlotMotors:
        if (sheet.pMotors)
            action(*sheet.pMotors);
        break;
    case setupSlotServos:
        if (sheet.pServos)
            action(*sheet.pServos);
        break;
    case setupSlotSensors:
        if (sheet.pSensors)
            action(*sheet.pSensors);
        break;
    }
}

} // namespace

void MotorsAndSensorsSheetModel::ActivatePage(int nSlot) {
    // Remembers the position in m_pages, not the slot number.
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == nSlot)
            RememberActivePage(int(i));
    WithPage(*this, nSlot, [](auto& page) { page.LoadFromConfig(); });
}

void MotorsAndSensorsSheetModel::LeavePage(int nSlot) {
    WithPage(*this, nSlot, [](auto& page) { page.StoreToConfig(); });
}

bool MotorsAndSensorsSheetModel::ApplyIfChanged() {
    ClearDefaultServoNames(edited);
    // Comes before the comparison, so options are saved even when the configuration is unchanged.
    if (pOptions)
        pOptions->Save();
    if (!ConfigBlocksDiffer(edited, baseline))
        return false;
    ApplyConfigToProgram(edited, m_program);
    CheckPortPlacementForPlatform(edited, true);
    return true;
}

bool MotorsAndSensorsSheetModel::Ok(int nActiveSlot) {
    LeavePage(nActiveSlot);
    return ApplyIfChanged();
}

void MotorsAndSensorsSheetModel::Apply(int nActiveSlot) {
    LeavePage(nActiveSlot);
    // Moves the baseline forward, so that a later OK without further edits does not write the
    // program again.
    if (ApplyIfChanged())
        CopyMotorSensorConfig(baseline, edited);
}

void MotorsAndSensorsSheetModel::Cancel() {
    if (pOptions)
        pOptions->Restore();
    CheckPortPlacementForPlatform(edited, true);
}
