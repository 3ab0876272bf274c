// The two device-management pages of the setup sheet as plain models: the sensor-family options
// and the chain of TETRIX motor and servo controllers on the four sensor ports.
#pragma once
#include "core/device_types.h"
#include "core/robot_config.h"

#include <cstdint>
#include <string>
#include <vector>

// "Device Mgmt NXT": the four sensor-family flags. Leaving the page puts them into the settings
// object, so that the sheet's other lists follow at once; they are saved only by OK or Apply, and
// Cancel puts the values of the sheet's start back.
class SensorOptionsPageModel {
  public:
    static const char* GetTitle() { return "Device Mgmt NXT"; }
    static const char* GetCaption() { return "Device Configuration"; }
    SensorOptionsPageModel();
    void LoadFromConfig();
    void StoreToConfig();
    void Save();    // OK and Apply
    void Restore(); // Cancel

    int32_t flags[4]; // Legacy RCX, HiTechnic, MindSensors, user custom
    static const char* const kTexts[4];

  private:
    int32_t m_original[4];
};

// The controller-type table's last entry, offered on port S4 only.
extern const DeviceTypeRecord g_RS485ControllerTable[];

// "TETRIX Controllers": 16 lists, index port * 4 + chain position.
class TetrixControllersPageModel {
  public:
    static const char* GetTitle() { return "TETRIX Controllers"; }
    static const char* GetCaption() { return "FTC Servo/Motor Controllers"; }
    enum { setupNone = 0, setupStandard = 1, setupOption1 = 2, setupOption2 = 3, setupCustom = 4 };
    static const char* const kSetupTexts[5];
    static const char* const kPositionTexts[4];

    explicit TetrixControllersPageModel(MotorSensorConfig& config);
    void LoadFromConfig();
    void StoreToConfig();
    void UpdateControllerLayout();
    int DetectControllerPreset() const;
    bool ApplyControllerPreset(int nPreset);
    bool ConfirmSensorReplacement(int nPort);
    bool RemoveChainPosition(int nPort, int nPosition);
    bool RemoveConflictingControllers(int nPort, int nKeep, uint32_t nMask);
    // A list's new selection; answers whether the chain changed.
    bool OnControllerChanged(int nPort, int nPosition, int nValue);
    // A "Controller Configuration Type" radio button.
    void OnSetupChosen(int nSetup);

    int GetValue(int k) const { return selected[k]; }
    bool SelectValue(int k, int nValue); // -1 when the list lacks it
    bool IsModified() const { return m_bModified; }
    static int MaxChain();

    std::vector<DeviceTypeListEntry> lists[kConfigHubs];
    int selected[kConfigHubs]; // value, -1 nothing selected
    bool shown[kConfigHubs];
    bool enabled[kConfigHubs];
    bool positionShown[kConfigHubPositions];
    int controllerSetup = setupCustom;

  private:
    MotorSensorConfig& m_config;
    bool m_bModified = false;
};

// The text of the question asked before a controller replaces a sensor (port from 1).
std::string FormatSensorReplacementQuestion(const std::string& strName, int nPort);
