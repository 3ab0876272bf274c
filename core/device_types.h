// Device-type tables: every list of sensor types, sensor modes, motor types, ports, servos and
// controllers that the system shows or parses. Each table is an array of constant records ended
// by a record without display text. The same tables turn the names of `#pragma config` lines and
// of the debugger's device windows into numbers and back, and decide which rows a drop-down list
// of the setup sheet offers: a row is offered only on the platforms its mask names, only at or
// above its menu level, and only when its option group is enabled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DeviceTypeRecord {
    uint32_t nPlatformMask;    // platform bits on which the row is offered (RCX 1, NXT 2, TETRIX 0x8000)
    uint32_t nFeatureMask;     // all bits set in every row; nothing reads it
    uint32_t nClassMask;       // classes the row belongs to; a list may ask for a class
    uint32_t nOptionGroupMask; // offered when it meets the enabled option groups
    int32_t nMinMenuLevel;     // offered only when UseAdvancedMenus is at least this
    int32_t nValue;            // the number the program and the firmware use
    const char* pszIdentifier; // the name in program text
    const char* pszDisplay;    // the text shown in lists; null ends the table
};

// Platform bits of the live platforms.
enum : uint32_t {
    platformBitRCX = 0x0001,
    platformBitNXT = 0x0002,
    platformBitTETRIX = 0x8000,
};

// Option groups of the sensor families; bits 16 and above are always enabled.
enum : uint32_t {
    optionHiTechnic = 0x1,
    optionMindsensors = 0x2,
    optionLegacyRCX = 0x4,
    optionUserCustom = 0x8,
    optionAlwaysEnabled = 0xFFFF0000,
};

extern const DeviceTypeRecord g_SensorModeTable[];
extern const DeviceTypeRecord g_SensorTypeTable[];
extern const DeviceTypeRecord g_I2CMuxTable[];
extern const DeviceTypeRecord g_MotorTypeTable[];
extern const DeviceTypeRecord* const g_MotorPortTable; // rows generated from the port formula
extern const DeviceTypeRecord* const g_ServoPortTable; // rows generated from the port formula
extern const DeviceTypeRecord g_ServoTypeTable[];
extern const DeviceTypeRecord g_SensorPortTable[];
extern const DeviceTypeRecord g_ControllerTypeTable[];
extern const DeviceTypeRecord g_MotorRunStateTable[];
extern const DeviceTypeRecord g_MotorPowerStepTable[];

// The platform bit of the effective platform.
uint32_t CurrentPlatformBit();

// The value of an all-digit text (ok set); an empty text is 0 with ok set; any other character,
// or more than 9 digits, clears ok and gives -1.
int ParseDecimal(const std::string& strText, bool& bOk);

// An all-digit (or empty) name is its own number; otherwise the first row of the current
// platform with that identifier, then the first row of any platform; -1 when none.
int LookupTypeByName(const DeviceTypeRecord* pTable, const std::string& strName);
int LookupSensorPortByName(const std::string& strName);
int LookupSensorTypeByName(const std::string& strName);
int LookupServoTypeByName(const std::string& strName);
int LookupServoPortByName(const std::string& strName);
int LookupMotorPortByName(const std::string& strName);
int LookupMotorTypeByName(const std::string& strName);
// The interrupt and digital ports exist only on other platform families: -1 here.
int LookupPlatformPortByName(const std::string& strName);

// The row with that value, preferring rows of the current platform; null when none.
const DeviceTypeRecord* FindTypeRecordByValue(const DeviceTypeRecord* pTable, int nValue);
// The row's display text or identifier; "BadType" when no row has the value.
const char* GetTypeDisplayName(const DeviceTypeRecord* pTable, int nValue);
const char* GetTypeIdentifier(const DeviceTypeRecord* pTable, int nValue);
const char* GetPlatformPortIdentifier(int nValue); // "" on the live platforms

// One entry of a drop-down list: its text and its item data.
struct DeviceTypeListEntry {
    std::string strText;
    int nValue;
};

// The option groups enabled by the platform and the sensor-family settings.
uint32_t GetEnabledOptionGroups();

// The rows a list of the table shows, in table order: those of the class (0: any), of the
// current platform, of an enabled option group (plus nExtraGroups) and of the menu level; a row
// whose display text is already in the list is left out.
std::vector<DeviceTypeListEntry> ListTypeRecords(const DeviceTypeRecord* pTable, uint32_t nClassMask,
                                                 uint32_t nExtraGroups = 0);
// The sensor ports from S1, the sensor types (user custom sensors always allowed), the modes.
std::vector<DeviceTypeListEntry> ListSensorPortRecords();
std::vector<DeviceTypeListEntry> ListSensorTypeRecords();
std::vector<DeviceTypeListEntry> ListSensorModeRecords();
// Interrupt (15) and digital (23) port lists exist only on other platform families: empty here.
std::vector<DeviceTypeListEntry> ListPlatformPortRecords(int nKind);
// The rows a drop-down shows at once: all of them up to 25 entries, else 15.
int GetTypeListDropDownRows(int nEntries);

// Motor synchronisation names: 0 "synchNone" ... 6 "synchCB", any other "synchNone".
const char* GetSynchModeName(int nMode);
