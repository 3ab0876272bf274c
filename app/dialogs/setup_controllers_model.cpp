/*
 * Holds the state behind the two device pages and moves it between the lists, the settings and the
 * robot configuration. The sensor page copies four flags to and from theSettings and keeps a
 * second copy for Cancel. The controller page works on selected, one value per port and chain
 * position, and leaves m_config.hubType alone until StoreToConfig. A user's choice goes through
 * OnControllerChanged or OnSetupChosen, which may ask about an existing sensor, rearrange the
 * chain and then recompute which lists are open.
 */
#include "app/dialogs/setup_controllers_model.h"

#include "app/dialogs/setup_device_page_model.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "platform/modal.h"

#include <algorithm>

// ---- Sensor options ----------------------------------------------------------------------------

const char* const SensorOptionsPageModel::kTexts[4] = {
    "Allow Legacy RCX Sensors", "Allow 3rd Party Sensors from HiTechnic",
    "Allow 3rd Party Sensors from MindSensors", "Allow Custom Designed Sensors"};

namespace {

// The order must match flags and kTexts, as all three share the index. The index is not checked
// and must be 0 to 3.
int32_t* SensorFlagField(int i) {
    int32_t* apFields[] = {&theSettings.AllowLegacyRCXSensors, &theSettings.AllowHiTechnicSensors,
                           &theSettings.AllowMindSensorsSensors, &theSettings.AllowUserCustomSensors};
    return apFields[i];
}

} // namespace

SensorOptionsPageModel::SensorOptionsPageModel() {
    for (int i = 0; i < 4; ++i)
        flags[i] = m_original[i] = *SensorFlagField(i);
}

// Leaves m_original alone, so Restore can still return to the values from the sheet's start or the
// last Save.
void SensorOptionsPageModel::LoadFromConfig() {
    for (int i = 0; i < 4; ++i)
        flags[i] = *SensorFlagField(i);
}

void SensorOptionsPageModel::StoreToConfig() {
    for (int i = 0; i < 4; ++i)
        *SensorFlagField(i) = flags[i] ? 1 : 0;
}

// StoreToConfig has to run first, since the serializers are given no values and work from the
// settings. Moving m_original afterwards makes a Cancel after Apply return to the applied flags.
void SensorOptionsPageModel::Save() {
    StoreToConfig();
    SerializeAllowLegacyRCXSensors(2);
    SerializeAllowHiTechnicSensors(2);
    SerializeAllowMindSensorsSensors(2);
    SerializeAllowUserCustomSensors(2);
    for (int i = 0; i < 4; ++i)
        m_original[i] = flags[i];
}

void SensorOptionsPageModel::Restore() {
    for (int i = 0; i < 4; ++i)
        *SensorFlagField(i) = flags[i] = m_original[i];
}

// ---- TETRIX controllers ----------------------------------------------------------------------

namespace {

const uint32_t kNxtFamily = platformBitNXT | platformBitTETRIX;

// The preset chains by hubType index.
const int32_t kPresets[4][kConfigHubs] = {
    {0},
    {1, 2, 0, 0, 0},
    {1, 2, 1, 0, 0},
    {1, 2, 0, 0, 1},
};

// Value 3 is not counted, so a position holding it keeps the later ones on its port closed in
// UpdateControllerLayout.
bool IsController(int nValue) {
    return nValue == 1 || nValue == 2 || nValue == 4 || nValue == 5 || nValue == 6;
}

} // namespace

const DeviceTypeRecord g_RS485ControllerTable[] = {
    {kNxtFamily, 0xFFFFFFFF, 0, 0xFFFFFFFF, 2, 6, "0", "LEGO NXT Slave (RS485)"},
    {0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

const char* const TetrixControllersPageModel::kSetupTexts[5] = {
    "No controllers configured",
    "Standard Configuration. One motor controller, one servo controller on sensor port S1.",
    "Option 1. Two motor controller, one servo controller on sensor port S1.",
    "Option 2. One motor controller, one servo controller on sensor port S1. One motor controller on S2.",
    "Custom"};
const char* const TetrixControllersPageModel::kPositionTexts[4] = {"First Device", "Second Device",
                                                                   "Third Device", "Fourth Device"};

std::string FormatSensorReplacementQuestion(const std::string& strName, int nPort) {
    return "This will delete existing sensor '" + strName + "' on port '" + std::to_string(nPort) +
           "'. \n\r \n\rDo you want to continue?";
}

TetrixControllersPageModel::TetrixControllersPageModel(MotorSensorConfig& config) : m_config(config) {
    std::fill(std::begin(selected), std::end(selected), -1);
    std::fill(std::begin(shown), std::end(shown), true);
    std::fill(std::begin(enabled), std::end(enabled), false);
    std::fill(std::begin(positionShown), std::end(positionShown), true);
}

// A setting of 0 gives 1 and a setting of 9 gives 4, so the first position is there in any case
// and the result can bound a loop over positions.
int TetrixControllersPageModel::MaxChain() {
    return std::clamp<int>(theSettings.FtcMaxDaisyChainCtrllrs, 1, kConfigHubPositions);
}

bool TetrixControllersPageModel::SelectValue(int k, int nValue) {
    for (const auto& entry : lists[k])
        if (entry.nValue == nValue) {
            selected[k] = nValue;
            return true;
        }
    selected[k] = -1;
    return false;
}

// Each list must be filled before SelectValue, which accepts only values the list contains.
// Indexes 12 to 15 divide to 3, the port that also gets the RS485 entry.
void TetrixControllersPageModel::LoadFromConfig() {
    for (int k = 0; k < kConfigHubs; ++k) {
        lists[k] = FillTypeComboBox(g_ControllerTypeTable, 0);
        if (k / kConfigHubPositions == 3)
            for (const auto& entry : FillTypeComboBox(g_RS485ControllerTable, 0))
                lists[k].push_back(entry);
        SelectValue(k, m_config.hubType[k]);
    }
    controllerSetup = DetectControllerPreset();
    m_bModified = false;
    UpdateControllerLayout();
}

void TetrixControllersPageModel::StoreToConfig() {
    for (int k = 0; k < kConfigHubs; ++k)
        m_config.hubType[k] = selected[k];
}

// Tries only presets 0 and 1, so a chain of 1, 2, 1 on the first port reports setupCustom. An
// unselected list (-1) compares as 0.
int TetrixControllersPageModel::DetectControllerPreset() const {
    for (int p = 0; p <= 1; ++p) {
        bool bMatch = true;
        for (int k = 0; k < kConfigHubs && bMatch; ++k)
            bMatch = std::max(selected[k], 0) == kPresets[p][k];
        if (bMatch)
            return p;
    }
    return setupCustom;
}

// A list is enabled only in the custom setup and when every earlier position on its port holds a
// controller. With 1, 2, 0, 0 and a chain limit of 4, the first three positions open and the
// fourth stays closed.
void TetrixControllersPageModel::UpdateControllerLayout() {
    const int nMax = MaxChain();
    for (int i = 0; i < kConfigHubPositions; ++i)
        positionShown[i] = i < nMax;
    for (int nPort = 0; nPort < kConfigHubPorts; ++nPort) {
        bool bEarlierHold = true;
        for (int i = 0; i < kConfigHubPositions; ++i) {
            const int k = MotorSensorConfig::HubIndex(nPort, i);
            shown[k] = i < nMax;
            enabled[k] = shown[k] && controllerSetup == setupCustom && bEarlierHold;
            bEarlierHold = bEarlierHold && IsController(selected[k]);
        }
    }
}

// Only asks; the sensor's entry in m_config is not touched here. Types 0 and -1 count as no sensor
// and need no question.
bool TetrixControllersPageModel::ConfirmSensorReplacement(int nPort) {
    const int nType = m_config.sensorType[nPort];
    if (nType == 0 || nType == -1)
        return true;
    const std::string strText = FormatSensorReplacementQuestion(m_config.sensorName[nPort], nPort + 1);
    return VeltraMessageBox(strText, MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

bool TetrixControllersPageModel::ApplyControllerPreset(int nPreset) {
    if (nPreset < 0 || nPreset > 3)
        return false;
    // All questions come before the first selection, so a refusal on any port leaves the whole
    // chain as it was. Preset 3 can ask for the first two ports, preset 0 for none.
    for (int nPort = 0; nPort < kConfigHubPorts; ++nPort)
        if (kPresets[nPreset][MotorSensorConfig::HubIndex(nPort, 0)] != 0 && !ConfirmSensorReplacement(nPort))
            return false;
    for (int k = 0; k < kConfigHubs; ++k)
        SelectValue(k, kPresets[nPreset][k]);
    return true;
}

bool TetrixControllersPageModel::RemoveChainPosition(int nPort, int nPosition) {
    const int nMax = MaxChain();
    // The old value comes from m_config because OnControllerChanged has already overwritten
    // selected when it calls here.
    bool bChanged = m_config.hubType[MotorSensorConfig::HubIndex(nPort, nPosition)] != 0;
    // Going upwards, each position takes its successor before that one is overwritten: removing
    // position 1 from 1, 2, 1, 0 gives 1, 1, 0, 0. The last allowed position and those beyond it
    // become 0.
    for (int p = nPosition; p < kConfigHubPositions; ++p) {
        const int nValue =
            p + 1 < nMax ? std::max(selected[MotorSensorConfig::HubIndex(nPort, p + 1)], 0) : 0;
        SelectValue(MotorSensorConfig::HubIndex(nPort, p), nValue);
        bChanged = bChanged || nValue != 0;
    }
    return bChanged;
}

bool TetrixControllersPageModel::RemoveConflictingControllers(int nPort, int nKeep, uint32_t nMask) {
    bool bRemoved = false;
    // Runs from the end because a removal pulls later positions forward; those have been checked
    // by then, and a kept entry that moves down is not met again.
    for (int k = MaxChain() - 1; k >= 0; --k) {
        if (k == nKeep)
            continue;
        const int nValue = selected[MotorSensorConfig::HubIndex(nPort, k)];
        // The range test keeps -1 out of the shift, which would be undefined.
        if (nValue >= 0 && nValue < 32 && (nMask & (1u << nValue)) != 0) {
            RemoveChainPosition(nPort, k);
            bRemoved = true;
        }
    }
    return bRemoved;
}

bool TetrixControllersPageModel::OnControllerChanged(int nPort, int nPosition, int nValue) {
    const int k = MotorSensorConfig::HubIndex(nPort, nPosition);
    SelectValue(k, nValue);
    bool bResult = false;
    if (nValue == 0) {
        bResult = RemoveChainPosition(nPort, nPosition);
    } else if (!ConfirmSensorReplacement(nPort)) {
        // A refusal does not bring the former controller back: the position is dropped and later
        // ones close up.
        RemoveChainPosition(nPort, nPosition);
        return false;
    } else {
        // Bit n set means that value n may not share the port. Choosing 1 gives 0xFFFFFFF9, so a 4
        // is removed and a 2 stays.
        uint32_t nMask = 0;
        if (nValue == 1 || nValue == 2)
            nMask = ~((1u << 1) | (1u << 2)); // HiTechnic controllers chain only with each other
        else if (nValue >= 3 && nValue <= 5)
            nMask = 0xFFFFFFFF; // a MindSensors controller stays alone on its port
        else if (nValue == 6)
            nMask = ~(1u << 6);
        bResult = RemoveConflictingControllers(nPort, nPosition, nMask);
    }
    if (bResult)
        m_bModified = true;
    // The next position opens as soon as this one holds a controller.
    UpdateControllerLayout();
    return bResult;
}

void TetrixControllersPageModel::OnSetupChosen(int nSetup) {
    controllerSetup = nSetup;
    if (nSetup >= setupNone && nSetup <= setupOption2) {
        // After a refusal the chain is unchanged, so the setup is derived from it again instead of
        // keeping the button just chosen. Choosing setupCustom skips this and only opens the
        // lists.
        if (!ApplyControllerPreset(nSetup))
            controllerSetup = DetectControllerPreset();
        else
            m_bModified = true;
    }
    UpdateControllerLayout();
}
