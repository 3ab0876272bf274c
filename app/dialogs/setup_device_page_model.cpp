// The device-list pages. Rows follow the configuration's present slots: the brick's ports and,
// on TETRIX, every motor and servo slot that the controller chain provides, so no device of a
// long chain is out of reach.
#include "app/dialogs/setup_device_page_model.h"

#include "core/settings.h"

#include <cctype>

namespace {

// Platform type 0 counts as RCX and 15 as TETRIX; every other type takes the remaining branches,
// such as motor slots 0 to 2 and four sensor ports.
bool IsRcx() {
    return GetPlatformType() == 0;
}
bool IsTetrix() {
    return GetPlatformType() == 15;
}

// Limits how far the duplicate search in FillTypeComboBox looks, not how long the list may grow.
const int kMaxDistinctValues = 35;

} // namespace

// The table ends at the record whose pszDisplay is null, and a null table gives an empty list.
// Entries keep the table's order.
std::vector<DeviceTypeListEntry> FillTypeComboBox(const DeviceTypeRecord* pTable, uint32_t nClassMask) {
    std::vector<DeviceTypeListEntry> entries;
    if (!pTable)
        return entries;
    const uint32_t nBit = CurrentPlatformBit();
    const uint32_t nGroups = GetEnabledOptionGroups();
    for (const DeviceTypeRecord* p = pTable; p->pszDisplay; ++p) {
        if ((p->nPlatformMask & nBit) == 0)
            continue;
        // One shared bit is enough: mask 2 accepts a record of class 3 but not one of class 1.
        if (nClassMask != 0 && (p->nClassMask & nClassMask) == 0)
            continue;
        // Unlike a class mask of 0, an option group mask of 0 never passes. UseAdvancedMenus is
        // compared as a level, so a record with minimum level 1 is hidden at level 0.
        if ((p->nOptionGroupMask & nGroups) == 0 || p->nMinMenuLevel > theSettings.UseAdvancedMenus)
            continue;
        bool bAdded = false;
        for (size_t i = 0; i < entries.size() && i < size_t(kMaxDistinctValues); ++i)
            if (entries[i].nValue == p->nValue) {
                bAdded = true;
                break;
            }
        // Only values are compared, so of several records with the same value the first one gives
        // the text the user sees.
        if (!bAdded)
            entries.push_back({p->pszDisplay, p->nValue});
    }
    return entries;
}

// The digit rule looks at the cleaned text, not at the typed position: in "2left arm3" the 2 is
// dropped because nothing has been kept yet, the space is dropped too, and "leftarm3" remains. A
// text of digits alone becomes empty.
std::string SanitizeDeviceName(const std::string& strText, bool& bChanged) {
    std::string strClean;
    for (char c : strText) {
        // The character functions are undefined for negative values other than EOF, which a plain
        // char can hold for bytes above 127.
        const unsigned char u = static_cast<unsigned char>(c);
        const bool bKeep = std::isalpha(u) || c == '_' || (std::isdigit(u) && !strClean.empty());
        if (bKeep)
            strClean += c;
    }
    bChanged = strClean != strText;
    return strClean;
}

std::string GetSanitizedNameStatus(const std::string& strTyped, const std::string& strClean) {
    return "Name '" + strTyped + "' changed to '" + strClean +
           "': names hold letters, '_' and digits after the first character";
}

// Only the reference is kept and nothing is read yet, so the configuration must outlive the page
// and the rows stay empty until they are built.
DevicePageModel::DevicePageModel(EDevicePageKind eKind, MotorSensorConfig& config)
    : m_eKind(eKind), m_config(config) {}

const char* DevicePageModel::GetTitle() const {
    // Indexed by EDevicePageKind, so the order must follow the enum values 0 to 2.
    static const char* const kTitles[] = {"Motors", "Servos", "Sensors"};
    return kTitles[m_eKind];
}

const char* DevicePageModel::GetCaption() const {
    return m_eKind == devicePageMotors ? "Motor Definition" : "Device Definition";
}

// Starts from fresh rows, so earlier lists, selections and names are lost. A row index is not a
// slot number: with motor slots 0 and 2 present, row 1 shows slot 2. Code that has a row must go
// through nDevice to reach the configuration.
void DevicePageModel::BuildRowMap() {
    rows.clear();
    auto keep = [this](int nDevice) {
        DeviceRowModel row;
        row.nDevice = nDevice;
        rows.push_back(row);
    };
    switch (m_eKind) {
    case devicePageMotors: {
        // The last slot is included: TETRIX asks for 35 motor slots, the other platforms for
        // three.
        const int nLast = IsTetrix() ? 34 : 2;
        for (int d = 0; d <= nLast; ++d)
            if (m_config.IsMotorSlotPresent(d))
                keep(d);
        break;
    }
    case devicePageServos: {
        const int nLast = IsTetrix() ? kConfigServos - 1 : 0;
        for (int d = 0; d <= nLast; ++d)
            if (m_config.IsServoChannelPresent(d))
                keep(d);
        break;
    }
    case devicePageSensors: {
        // Sensor ports are not checked for presence; RCX gets three rows and the others four.
        const int nLast = IsRcx() ? 2 : 3;
        for (int d = 0; d <= nLast; ++d)
            keep(d);
        break;
    }
    }
}

std::string DevicePageModel::GetPortLabel(int nDevice) const {
    // Indexed by the page kind like the titles, so motors, servos and sensors must stay in this
    // order.
    static const DeviceTypeRecord* const kPortTables[] = {g_MotorPortTable, g_ServoPortTable,
                                                          g_SensorPortTable};
    return GetTypeIdentifier(kPortTables[m_eKind], nDevice);
}

// For sensors the answer depends on the controllers configured at the time of the call, so a row's
// list has to be filled again after they change. LoadFromConfig does this each time.
const DeviceTypeRecord* DevicePageModel::GetTypeTable(int nDevice) const {
    switch (m_eKind) {
    case devicePageMotors:
        return g_MotorTypeTable;
    case devicePageServos:
        return g_ServoTypeTable;
    case devicePageSensors:
        // A port that carries controllers offers only the controller entry.
        if (!IsRcx() && m_config.HasControllerOnPort(nDevice))
            return g_I2CMuxTable;
        return g_SensorTypeTable;
    }
    return nullptr;
}

// Servo and sensor pages return 0, which turns the class filter off in FillTypeComboBox.
uint32_t DevicePageModel::GetTypeClassMask(int nDevice) const {
    if (m_eKind != devicePageMotors)
        return 0;
    if (IsRcx())
        return 1;
    // The first three slots and the ones after them offer different classes: slot 2 gives mask 1,
    // slot 3 gives mask 2.
    return nDevice <= 2 ? 1 : 2;
}

void DevicePageModel::ShowRow(int nRow, bool bShow) {
    DeviceRowModel& row = rows[nRow];
    row.bShown = bShow;
    if (m_eKind != devicePageMotors)
        return;
    row.bReversedShown = bShow;
    row.bEncoderShown = bShow && !IsRcx();
    row.bPidShown = bShow && !IsRcx();
    // PID control depends on the encoder, so its box is enabled only while the encoder flag is
    // set.
    row.bPidEnabled = row.encoder != 0;
}

// Lets a stored type be shown although FillTypeComboBox filtered it out, for instance because of
// its class: the lookup is given no class mask. Returns false and leaves the row alone when the
// value is -1, the row is invalid or the table has no such record.
bool DevicePageModel::AddMissingType(int nRow, int nValue) {
    if (nValue == -1 || nRow < 0 || nRow >= GetRowCount() || rows[nRow].nDevice == -1)
        return false;
    const DeviceTypeRecord* pRecord = FindTypeRecordByValue(GetTypeTable(rows[nRow].nDevice), nValue);
    if (!pRecord)
        return false;
    rows[nRow].entries.push_back({pRecord->pszDisplay, pRecord->nValue});
    // The new entry is the last one, so with five entries before the call the selection becomes 5.
    rows[nRow].nSelected = int(rows[nRow].entries.size()) - 1;
    return true;
}

// Answers -1 both when nothing is selected and when the index lies outside the list.
int DevicePageModel::GetRowType(int nRow) const {
    const DeviceRowModel& row = rows[nRow];
    if (row.nSelected < 0 || row.nSelected >= int(row.entries.size()))
        return -1;
    return row.entries[row.nSelected].nValue;
}

// When the list lacks the value the selection stays as it was, so callers that need the change
// must test the result or read GetRowType afterwards.
bool DevicePageModel::SetRowType(int nRow, int nValue) {
    DeviceRowModel& row = rows[nRow];
    for (size_t i = 0; i < row.entries.size(); ++i)
        if (row.entries[i].nValue == nValue) {
            row.nSelected = int(i);
            return true;
        }
    return false;
}

void DevicePageModel::FillRowCombo(int nRow) {
    DeviceRowModel& row = rows[nRow];
    row.entries = FillTypeComboBox(GetTypeTable(row.nDevice), GetTypeClassMask(row.nDevice));
    // The old index belonged to the replaced list and could point at another type.
    row.nSelected = -1;
}

void DevicePageModel::SelectStoredType(int nRow, int nValue) {
    // After FillRowCombo a value that neither call can place leaves the row at -1.
    if (!SetRowType(nRow, nValue))
        AddMissingType(nRow, nValue);
}

void DevicePageModel::LoadFromConfig() {
    // Done before the rows are built and read, so that they show what it changes in the
    // configuration. Loading a motor or servo page can therefore alter the configuration itself.
    if (m_eKind != devicePageSensors)
        m_config.ApplyHubDefaults(true);
    BuildRowMap();
    // The type lists must exist before the second loop, because SelectStoredType searches them.
    for (int r = 0; r < GetRowCount(); ++r) {
        FillRowCombo(r);
        rows[r].strLabel = GetPortLabel(rows[r].nDevice);
        ShowRow(r, true);
    }
    for (int r = GetRowCount() - 1; r >= 0; --r) {
        DeviceRowModel& row = rows[r];
        const int d = row.nDevice;
        switch (m_eKind) {
        case devicePageSensors:
            SelectStoredType(r, m_config.sensorType[d]);
            row.strName = m_config.sensorName[d];
            break;
        case devicePageServos: {
            int nType = m_config.servoType[d];
            row.strName = m_config.servoName[d];
            // An unequipped servo whose stored name differs from what GetServoName answers is
            // shown as type 1. Only the row changes here; the configuration gets the new type when
            // the page is stored.
            if (nType == 0 && row.strName != m_config.GetServoName(d))
                nType = 1;
            SelectStoredType(r, nType);
            break;
        }
        case devicePageMotors:
            LoadMotorRow(r);
            break;
        }
    }
    // Cleared last, so that loading never counts as a user's change.
    m_bModified = false;
    m_strStatus.clear();
}

// Needs the row's type list already filled. The selection follows the stored type, while the flags
// follow nType: a type 0 motor named "arm" still shows type 0 but takes its stored flags.
void DevicePageModel::LoadMotorRow(int nRow) {
    DeviceRowModel& row = rows[nRow];
    const int d = row.nDevice;
    const MotorConfigRecord& record = m_config.motor[d];
    row.strName = m_config.motorName[d];
    SelectStoredType(nRow, record.type);
    // A named motor of type 0 counts as equipped, for its flags only.
    const int nType = (record.type == 0 && !row.strName.empty()) ? 1 : record.type;
    if (nType == 1 || nType >= 3) {
        row.encoder = record.encoder;
        row.pidControl = record.pidControl;
        row.reversed = record.reversed;
    } else if (nType == 0 && !IsRcx()) {
        // An unnamed, unequipped motor is offered with the encoder already on; type 2 and an
        // unnamed RCX motor of type 0 end up with all flags 0.
        row.encoder = 1;
        row.pidControl = record.pidControl;
        row.reversed = 0;
    } else {
        row.encoder = row.pidControl = row.reversed = 0;
    }
    // ShowRow ran before the encoder flag was loaded, so the state is worked out again.
    row.bPidEnabled = row.encoder != 0;
    // Matches OnTypeChosen, which locks the name of the first row when type 2 is chosen.
    row.bNameEnabled = !(nRow == 0 && record.type == 2);
}

bool DevicePageModel::ShowsEncoderHeadings() const {
    return m_eKind == devicePageMotors && !IsRcx();
}

void StorePageDeviceRows(const DevicePageModel& page,
                         const std::function<void(int, int, const std::string&, int)>& fnStore) {
    for (int r = page.GetRowCount() - 1; r >= 0; --r) {
        const DeviceRowModel& row = page.rows[r];
        // The callback must cope with a value of -1, which GetRowType gives for a row without a
        // selection.
        if (row.nDevice != -1)
            fnStore(row.nDevice, page.GetRowType(r), row.strName, row.nSelected);
    }
}

// Copies the rows into the configuration; until then edits of the rows exist only in the page.
// What is stored depends on the selected type, so not every row field is written.
void DevicePageModel::StoreToConfig() {
    switch (m_eKind) {
    case devicePageSensors:
        StorePageDeviceRows(*this, [this](int d, int nType, const std::string& strName, int) {
            // A port that carries controllers holds no sensor; the chain is set on its own page.
            if (nType == 25 || nType == 26) {
                m_config.sensorType[d] = 0;
                m_config.sensorName[d].clear();
            } else {
                m_config.sensorType[d] = nType;
                m_config.sensorName[d] = strName;
            }
            m_config.sensorMode[d] = 0;
        });
        break;
    case devicePageServos:
        StorePageDeviceRows(*this, [this](int d, int nType, const std::string& strName, int) {
            m_config.servoType[d] = nType;
            m_config.servoName[d] = strName;
        });
        break;
    case devicePageMotors:
        for (int r = GetRowCount() - 1; r >= 0; --r) {
            const DeviceRowModel& row = rows[r];
            const int d = row.nDevice;
            const int t = GetRowType(r);
            MotorConfigRecord& record = m_config.motor[d];
            // Type 2 has neither a name nor a reversed flag of its own, so the row's values for
            // them are not used.
            if (t == 2) {
                if (!m_config.motorName[d].empty())
                    m_config.motorName[d].clear();
                record.type = 2;
                m_config.SetMotorTypeFlags(d, 2);
                record.reversed = 0;
            } else if (t == 0) {
                // For type 0 the name and the reversed flag are kept, but the row's encoder and
                // PID flags are not written.
                m_config.motorName[d] = row.strName;
                record.type = 0;
                m_config.SetMotorTypeFlags(d, 0);
                record.reversed = row.reversed;
            } else {
                m_config.motorName[d] = row.strName;
                record.type = t;
                if (t == -1)
                    record.pidControl = 0;
                else
                    m_config.SetMotorTypeFlags(d, t);
                // Written after SetMotorTypeFlags so that the row's check boxes win over whatever
                // that call puts into these fields.
                record.encoder = row.encoder;
                record.pidControl = row.pidControl;
                record.reversed = row.reversed;
            }
        }
        break;
    }
}

// Keeps name and type in step after the text is cleaned. On a servo row of type 0, "my arm"
// becomes "myarm", the status text reports it and the row turns to type 1, provided its list
// offers that type.
std::string DevicePageModel::OnNameKillFocus(int nRow, const std::string& strTyped) {
    DeviceRowModel& row = rows[nRow];
    bool bChanged = false;
    const std::string strClean = SanitizeDeviceName(strTyped, bChanged);
    if (bChanged)
        m_strStatus = GetSanitizedNameStatus(strTyped, strClean);
    else if (strClean != row.strName)
        m_bModified = true;
    row.strName = strClean;
    switch (m_eKind) {
    case devicePageSensors:
        if (!strClean.empty() && GetRowType(nRow) == -1)
            SetRowType(nRow, 0);
        break;
    case devicePageServos:
        // Only servos lose their type with their name; an emptied motor or sensor name leaves the
        // type alone.
        if (strClean.empty())
            SetRowType(nRow, 0);
        else if (GetRowType(nRow) == 0)
            SetRowType(nRow, 1);
        break;
    case devicePageMotors:
        if (!strClean.empty() && GetRowType(nRow) == 0)
            SetRowType(nRow, 1);
        break;
    }
    return strClean;
}

// Sensor rows only take the selection. Servo and motor rows set to type 0 get their name from the
// configuration, and the first motor row has its own rules for type 2.
void DevicePageModel::OnTypeChosen(int nRow, int nValue) {
    SetRowType(nRow, nValue);
    m_bModified = true;
    DeviceRowModel& row = rows[nRow];
    if (m_eKind == devicePageServos) {
        if (nValue == 0)
            row.strName = m_config.GetServoName(row.nDevice);
        return;
    }
    if (m_eKind != devicePageMotors)
        return;
    if (nRow == 0) {
        if (nValue == 2) {
            row.strName = "Audio";
            row.bNameEnabled = false;
            // Leaves before ActivateMotorRow, so the flags stay as they were.
            return;
        }
        row.bNameEnabled = true;
        // "No motor" on motor A stays chosen: activating the row would equip it again.
        if (nValue != 0)
            ActivateMotorRow(0);
    }
    if (nValue == 0)
        row.strName = m_config.GetMotorPortName(row.nDevice);
}

void DevicePageModel::OnMotorBoxClicked(int nRow, int nBox, bool bChecked) {
    DeviceRowModel& row = rows[nRow];
    // The order must match the box numbers: 0 encoder, 1 PID control, 2 reversed.
    int32_t* apFlags[] = {&row.encoder, &row.pidControl, &row.reversed};
    if (nBox < 0 || nBox > 2)
        return;
    *apFlags[nBox] = bChecked ? 1 : 0;
    // Must follow the flag's assignment: ticking PID control on an equipped row without an encoder
    // sets the flag to 1, and this call puts it back to 0.
    ActivateMotorRow(nRow);
    // ActivateMotorRow skips this update for types 0 and 2, so it is repeated here.
    if (nBox == 0)
        row.bPidEnabled = row.encoder != 0;
}

// Turns an unequipped row into a type 1 motor with flags that suit its port, then completes the
// name and flags. Rows that already have another type keep it.
void DevicePageModel::ActivateMotorRow(int nRow) {
    DeviceRowModel& row = rows[nRow];
    const int d = row.nDevice;
    if (GetRowType(nRow) == 0) {
        SetRowType(nRow, 1);
        row.pidControl = MotorSensorConfig::IsNxtMotorPort(d) ? 1 : 0;
        row.encoder = MotorSensorConfig::IsNxtMotorPortForModel(d) ? 1 : 0;
    }
    const int t = GetRowType(nRow);
    // Type 0 is still possible here when the row's list does not offer type 1.
    if (t != 0 && t != 2) {
        if (row.strName.empty())
            row.strName = m_config.GetMotorPortName(d);
        // Keeps the rule that PID control is never on without the encoder.
        if (!row.encoder)
            row.pidControl = 0;
        row.bPidEnabled = row.encoder != 0;
    }
    m_bModified = true;
}
