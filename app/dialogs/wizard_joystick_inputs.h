// The game-controller inputs a joystick choice can name, by group, as the configuration wizard's
// joystick pages list them (the joystick station shares the table).
#pragma once
#include "core/device_types.h"
#include "core/joystick_inputs.h"

#include <cstdint>
#include <vector>

// The model of the input list: the rows of one group and the selected value.
class CJoystickInputComboModel {
  public:
    void SetGroupAndValue(int nValue, int nGroup);
    void FillGroup(int nValue);
    int GetGroup() const { return m_nGroup; }
    int GetValue() const { return m_nValue; }
    bool SelectValue(int nValue);
    const std::vector<DeviceTypeListEntry>& GetEntries() const { return m_entries; }

  private:
    int m_nGroup = -1; // unset until the first SetGroupAndValue
    int m_nValue = -1;
    std::vector<DeviceTypeListEntry> m_entries;
};
