// The Motors and Sensors Setup sheet without its window: which pages a platform shows, the
// edited and baseline configurations, and the OK, Apply and Cancel steps that hand the edited
// configuration back to the program as one "Configuration Edit" undo step.
#pragma once
#include "app/dialogs/setup_controllers_model.h"
#include "app/dialogs/setup_device_page_model.h"
#include "core/config_pragma.h"
#include "core/robot_config.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SetupPageSlot {
    int nSlot;
    const char* pszTitle;
    uint32_t nMadeFor;      // platform bits the page is made for
    uint32_t nPlatformMask; // shown when it meets the platform bit...
    int nMinMenuLevel;      // ...and the menu level reaches this
};
extern const SetupPageSlot g_SetupPageSlots[5];
enum : int {
    setupSlotOptions = 0,
    setupSlotControllers = 1,
    setupSlotMotors = 3,
    setupSlotServos = 4,
    setupSlotSensors = 5
};

// The slots of the pages a platform bit and menu level show, in tab order.
std::vector<int> GetSetupSheetPages(uint32_t nPlatformBit, int nMenuLevel);

// The program a configuration dialog reads and writes: the active program of the registered
// host, asked for once so that reading and writing reach the same document.
struct ConfigProgram {
    CDocumentTextFile* pDocument = nullptr;
    IConfigSourceView* pView = nullptr;
};
bool GetConfigProgram(ConfigProgram& program);
// Whether the two configurations write different blocks. The pages store fields the block does
// not hold (the Sensors page sets every port's mode), so only what reaches the program counts.
bool ConfigBlocksDiffer(const MotorSensorConfig& a, const MotorSensorConfig& b);
// Writes the configuration into the program when its block differs; the compiled program's
// configuration follows. Answers whether the text was rewritten.
bool ApplyConfigToProgram(MotorSensorConfig& config, const ConfigProgram& program);

class MotorsAndSensorsSheetModel {
  public:
    static const char* GetCaption() { return "Motors and Sensors Setup"; }
    MotorsAndSensorsSheetModel();

    // Reads the program's block into the edited and baseline configurations and makes the pages
    // of the platform. False when there is no program.
    bool Begin(const ConfigProgram& program);
    // The pages shown, by slot, in tab order.
    const std::vector<int>& GetPages() const { return m_pages; }
    int GetStartPage() const; // the tab index remembered in "ProgramSheetIndex"
    void RememberActivePage(int nIndex);
    // Page protocol: entering a page loads it, leaving it stores it.
    void ActivatePage(int nSlot);
    void LeavePage(int nSlot);

    // OK: true when the configuration changed and the program was rewritten.
    bool Ok(int nActiveSlot);
    void Apply(int nActiveSlot);
    void Cancel();

    MotorSensorConfig edited;
    MotorSensorConfig baseline;
    std::unique_ptr<SensorOptionsPageModel> pOptions;
    std::unique_ptr<TetrixControllersPageModel> pControllers;
    std::unique_ptr<DevicePageModel> pMotors;
    std::unique_ptr<DevicePageModel> pServos;
    std::unique_ptr<DevicePageModel> pSensors;

  private:
    bool ApplyIfChanged();
    ConfigProgram m_program;
    std::vector<int> m_pages;
};
