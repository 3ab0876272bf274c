// The device-list pages of the Motors and Sensors Setup sheet (Motors, Servos, Sensors) as plain
// models: which configuration slot each row shows, the type list each row offers, and how the
// rows are read from and written back into the sheet's edited configuration. The wx pages only
// mirror these rows into their controls and forward the user's actions.
#pragma once
#include "core/device_types.h"
#include "core/robot_config.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The rows of a type drop-down: the table's records of the current platform whose class meets
// the class mask (0: any), whose option group is enabled and whose menu level is reached; a
// value already among the first 35 entries is not added twice.
std::vector<DeviceTypeListEntry> FillTypeComboBox(const DeviceTypeRecord* pTable, uint32_t nClassMask);

// A typed device name keeps letters, '_' and digits after its first character. bChanged tells
// whether anything was removed.
std::string SanitizeDeviceName(const std::string& strText, bool& bChanged);
// The status line that tells the user a name was cleaned.
std::string GetSanitizedNameStatus(const std::string& strTyped, const std::string& strClean);

enum EDevicePageKind : int { devicePageMotors = 0, devicePageServos = 1, devicePageSensors = 2 };

struct DeviceRowModel {
    int nDevice = -1; // the configuration slot the row shows
    std::string strLabel;
    std::string strName;
    std::vector<DeviceTypeListEntry> entries;
    int nSelected = -1; // index into entries, -1 nothing selected
    bool bShown = false;
    bool bNameEnabled = true;
    // Motors only: the three check boxes of the row and what of them is shown and enabled.
    int32_t encoder = 0;
    int32_t pidControl = 0;
    int32_t reversed = 0;
    bool bEncoderShown = false;
    bool bPidShown = false;
    bool bPidEnabled = false;
    bool bReversedShown = false;
};

class DevicePageModel {
  public:
    // The page reads and writes the sheet's edited configuration.
    DevicePageModel(EDevicePageKind eKind, MotorSensorConfig& config);

    EDevicePageKind GetKind() const { return m_eKind; }
    const char* GetTitle() const;
    const char* GetCaption() const;
    // The rows LoadFromConfig and StoreToConfig visit: every device BuildRowMap keeps.
    int GetRowCount() const { return int(rows.size()); }
    void BuildRowMap();
    std::string GetPortLabel(int nDevice) const;
    const DeviceTypeRecord* GetTypeTable(int nDevice) const;
    uint32_t GetTypeClassMask(int nDevice) const;
    void ShowRow(int nRow, bool bShow);
    bool AddMissingType(int nRow, int nValue);
    int GetRowType(int nRow) const;
    bool SetRowType(int nRow, int nValue);
    void FillRowCombo(int nRow);
    // Shows the stored value, appending it when the list does not offer it.
    void SelectStoredType(int nRow, int nValue);

    void LoadFromConfig();
    void StoreToConfig();

    // User actions. A name field losing the focus cleans the text and answers the cleaned text;
    // the page's status text tells when anything was removed.
    std::string OnNameKillFocus(int nRow, const std::string& strTyped);
    void OnTypeChosen(int nRow, int nValue);
    // Motors: a click on one of the row's boxes (0 Encoder, 1 PID Control, 2 Reversed) with the
    // box's new state.
    void OnMotorBoxClicked(int nRow, int nBox, bool bChecked);
    void ActivateMotorRow(int nRow);

    bool IsModified() const { return m_bModified; }
    void SetModified(bool b) { m_bModified = b; }
    const std::string& GetStatusText() const { return m_strStatus; }
    // The motor page shows its "Encoder" and "PID Control" headings on NXT and TETRIX only.
    bool ShowsEncoderHeadings() const;

    std::vector<DeviceRowModel> rows;

  private:
    void LoadMotorRow(int nRow);
    EDevicePageKind m_eKind;
    MotorSensorConfig& m_config;
    bool m_bModified = false;
    std::string m_strStatus;
};

// For each row with a device, from the last to the first: its device, selected value, name text
// and selection index, handed to the store callback.
void StorePageDeviceRows(
    const DevicePageModel& page,
    const std::function<void(int nDevice, int nValue, const std::string& strName, int nSelection)>& fnStore);
