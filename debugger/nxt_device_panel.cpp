/*
 * Keeps the panel's lists and row controls as text and turns button presses and polls into small
 * steps against the current NXT transport. StartRequest sets a request going and ContinueRequest
 * advances it, with nRequest and nRequestStep holding the place between calls. A read goes through
 * ReadStep, which takes either the block path, where FillFromBlock decodes everything at once, or
 * the slow path of one value group per step. The block path also fills nMotorPort, which the reset
 * requests and the row handlers need to turn a row into a port. List text changed by a read passes
 * through SetCell, so unchanged cells are not counted as written.
 */
#include "debugger/nxt_device_panel.h"

#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "core/device_types.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/robot_config.h"
#include "core/settings.h"
#include "debugger/device_access.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/comm_window.h"

#include <algorithm>
#include <vector>

const PanelColumn kMotorListColumns[kPanelMotorColumns] = {
    {"Motor", 0, 70},      {"Speed", 1, 38},      {"PID", 1, 38},       {"Mode", 0, 85},
    {"Regulate", 2, 50},   {"Run State", 2, 52},  {"Tach User", 1, 60}, {"Tach Move", 1, 60},
    {"Tach Limit", 1, 60}, {"Tach Total", 1, 60},
};
const PanelColumn kSensorListColumns[kPanelSensorColumns] = {
    {"Sensor", 0, 40}, {"Type", 0, 80}, {"Mode", 0, 50}, {"Value", 1, 50}, {"Raw", 1, 50}, {"A-to-D", 1, 50},
};
const PanelColumn kVariableListColumns[2] = {{"Variable", 0, 70}, {"Value", 0, 80}};
const char* const kPanelVariableNames[kPanelVariables] = {"Sync Type", "Sync Turn", "Battery", "Sleep Timer",
                                                          "Volume"};

namespace {

// These enumerators index the cell arrays directly, so their order must match the column and name
// tables above.
enum MotorColumn { M_NAME, M_SPEED, M_PID, M_MODE, M_REG, M_RUN, M_USER, M_MOVE, M_LIMIT, M_TOTAL };
enum SensorColumn { S_PORT, S_TYPE, S_MODE, S_VALUE, S_RAW, S_ATOD };
enum VariableRow { V_SYNC_TYPE, V_SYNC_TURN, V_BATTERY, V_SLEEP, V_VOLUME };

constexpr int kSonarType = 23;

// Low byte first: bytes 0x34, 0x12 give 0x1234, which is 4660.
int U16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
// Each byte is widened to unsigned before shifting, since shifting a promoted int by 24 could run
// into the sign bit. The final cast gives negative counts back: four bytes of 0xFF read as -1.
int32_t S32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

const char* RegulationText(int n) {
    return n == 1 ? "Speed" : n == 2 ? "Sync" : "none";
}

// Both read paths use this for the run state. Zero and values not listed fall to "Idle".
const char* RunStateText(int n) {
    switch (n) {
    case 0x10:
        return "RampUp";
    case 0x20:
        return "Running";
    case 0x40:
        return "Ramp Dwn";
    case 1:
        return "Hold";
    default:
        return "Idle";
    }
}

// Only for sensor type 23 are 254 and 255 error codes; for other types they are ordinary readings
// and print as numbers.
std::string SensorValueText(int nType, int nValue) {
    if (nType == kSonarType && nValue == 254)
        return "BusErr";
    if (nType == kSonarType && nValue == 255)
        return "RangeErr";
    return std::to_string(nValue);
}

// Looked up afresh for each operation instead of being stored, and the result can be null, so
// callers test it or are reached only after such a test.
platform::nxt::CKestrafon* Transport() {
    return GetCurrentNxtTransport();
}

} // namespace

std::string FormatBatteryVolts(int nMillivolts) {
    // Adding 5 before the division rounds to the nearest hundredth: 7996 mV becomes 800 and prints
    // "8.00V", while 7994 mV becomes 799 and prints "7.99V". Rounding before the split lets the
    // carry reach the whole volts.
    int r = (nMillivolts + 5) / 10;
    return FormatText("%d.%02dV", r / 100, r % 100);
}

CNxtDevicePanel::CNxtDevicePanel() {
    for (int i = 0; i < kPanelMotorRows; ++i) {
        // No row has a port until a block read assigns one, so the row handlers do nothing before
        // that.
        nMotorPort[i] = kNoMotorPort;
        nSpeedSelection[i] = nModeSelection[i] = -1;
        bRegulate[i] = 0;
    }
    for (int s = 0; s < kPanelSensors; ++s) {
        nSensorType[s] = nSensorMode[s] = 0;
        nSensorTypeSelection[s] = nSensorModeSelection[s] = -1;
    }
    // A starting guess that sizes the first block read; FillFromBlock replaces it with the count
    // the brick reports.
    nMotorCount = GetPlatformType() == PLATFORM_TETRIX ? 8 : 3;
    bMoreControls = theSettings.MoreLessDevices;
}

// Returns whether the text changed. nCellWrites goes up only on a real change, so repeated polls
// of a steady brick add nothing to it.
bool CNxtDevicePanel::SetCell(std::string& strCell, const std::string& strText) {
    if (strCell == strText)
        return false;
    strCell = strText;
    ++nCellWrites;
    return true;
}

// Puts the lists back to their empty state, with just the variable names filled in. Cells are
// cleared directly, so this does not count in nCellWrites. Ports, motor count and PID texts keep
// their values.
void CNxtDevicePanel::InitControls() {
    nPollCount = 0;
    strPollCount.clear();
    nMotorListRows = kPanelMotorRows;
    for (int s = 0; s < kPanelSensors; ++s) {
        for (std::string& strCell : sensorCells[s])
            strCell.clear();
        nSensorType[s] = nSensorMode[s] = 0;
    }
    for (int i = 0; i < kPanelMotorRows; ++i) {
        for (std::string& strCell : motorCells[i])
            strCell.clear();
        if (i < kPanelControlRows)
            strTarget[i].clear();
    }
    for (int v = 0; v < kPanelVariables; ++v) {
        variableCells[v][0] = kPanelVariableNames[v];
        variableCells[v][1].clear();
    }
    ControlsChanged();
}

void CNxtDevicePanel::PrepareEdits() {
    // Lets ReadBattery try the direct command again, after an earlier failure had switched it to
    // the transport's own battery call.
    bBatteryByTransport = false;
}

// Replaces whatever request is pending and runs the first step of the new one at once. Returns
// true if that step already ended the request, as a read does when there is no transport.
bool CNxtDevicePanel::StartRequest(int nNewRequest) {
    if (nRequest != PANEL_REQUEST_NONE)
        ContinueRequest(STEP_EVENT_STOP);
    nRequestStep = 0;
    nRequest = nNewRequest;
    return ContinueRequest(STEP_EVENT_START) != PANEL_STEP_RUNNING;
}

int CNxtDevicePanel::ContinueRequest(int nMode) {
    if (nRequest == PANEL_REQUEST_NONE)
        return PANEL_STEP_NO_REQUEST;
    // Stopping only forgets the request; settings already sent to the brick stay as they are.
    if (nMode == STEP_EVENT_STOP) {
        nRequest = PANEL_REQUEST_NONE;
        return PANEL_STEP_NO_REQUEST;
    }
    if (nMode == STEP_EVENT_START)
        nRequestStep = 0;
    return RunStep();
}

// One step of the pending request (an ePanelStepResult).
int CNxtDevicePanel::RunStep() {
    if (nRequest == PANEL_READ_ALL)
        return ReadStep();
    platform::nxt::CKestrafon* pTransport = Transport();
    // The counter moves on before the work is done, so a failed or skipped operation is not
    // repeated and the request still reaches its end.
    const int nStep = nRequestStep++;
    auto end = [&] {
        nRequest = PANEL_REQUEST_NONE;
        return PANEL_STEP_NO_REQUEST;
    };
    // Rows outside the table count as having no port, which makes the callers skip them.
    auto motorPort = [&](int nRow) { return nRow < kPanelMotorRows ? nMotorPort[nRow] : kNoMotorPort; };
    switch (nRequest) {
    // Step 0 does nothing. Steps 1 to 4 clear the sensor ports, 5 to 9 stop the motors of rows 0
    // to 4, 10 to 14 reset their positions with the flag true and 15 to 19 with it false; step 20
    // ends. Step 12, for example, gives (12 - 5) % 5 = 2, so row 2 with the flag true.
    case PANEL_RESET_DEVICES:
        if (nStep >= 20)
            return end();
        if (!pTransport || nStep == 0)
            return PANEL_STEP_RUNNING;
        if (nStep <= 4) {
            // TETRIX keeps port S1's type: its controllers hang there.
            if (!(nStep == 1 && GetPlatformType() == PLATFORM_TETRIX))
                pTransport->setInputMode(nStep - 1, 0, 0);
        } else if (int nPort = motorPort((nStep - 5) % 5); nPort != kNoMotorPort) {
            if (nStep <= 9)
                pTransport->setOutputState(nPort, 0, 2, 0, 0, 0, 0);
            else
                pTransport->resetMotorPosition(nPort, nStep <= 14);
        }
        return PANEL_STEP_RUNNING;
    // Two passes over rows 0 to 4: steps 1 to 5 pass true to resetMotorPosition, steps 6 to 10
    // pass false. Step 7 gives (7 - 1) % 5 = 1, so row 1 in the second pass.
    case PANEL_TACHO_RESET:
        if (nStep >= 11)
            return end();
        if (pTransport && nStep >= 1)
            if (int nPort = motorPort((nStep - 1) % 5); nPort != kNoMotorPort)
                pTransport->resetMotorPosition(nPort, nStep <= 5);
        return PANEL_STEP_RUNNING;
    // Goes through the active communication window instead of the transport, for rows 0 to 4 in
    // steps 1 to 5. Without such a window the steps pass with no effect.
    case PANEL_USER_RESET:
        if (nStep >= 6)
            return end();
        if (nStep >= 1)
            if (int nPort = motorPort(nStep - 1); nPort != kNoMotorPort)
                if (CCommWindowDlg* pWindow = GetActiveCommWindowDlg())
                    pWindow->SetValue(54, nPort, 0);
        return PANEL_STEP_RUNNING;
    default:
        return end();
    }
}

int CNxtDevicePanel::ReadStep() {
    platform::nxt::CKestrafon* pTransport = Transport();
    auto end = [&] {
        nRequest = PANEL_REQUEST_NONE;
        return PANEL_STEP_READ_DONE;
    };
    // Counting costs no brick exchange, so it runs on into the device block step within the same
    // call. The count goes up even when there is no transport and the read ends just below.
    if (nRequestStep == READ_STEP_POLL_COUNT) {
        ++nPollCount;
        SetCell(strPollCount, std::to_string(nPollCount));
        nRequestStep = READ_STEP_DEVICE_BLOCK;
    }
    if (!pTransport)
        return end();
    switch (nRequestStep) {
    case READ_STEP_DEVICE_BLOCK: {
        int nVersion = 0;
        // Standard firmware, or a version below 796, sends the read down the slow path from the
        // first sensor step on.
        if (pTransport->isStandardFirmware(nVersion) || nVersion < kFirstDeviceBlockVersion) {
            nRequestStep = READ_STEP_FIRST_SENSOR;
            return PANEL_STEP_RUNNING;
        }
        // Kept because FillFromBlock may change nMotorCount, while the buffer holds only the
        // motors known before the read. The size is 48 bytes for the header and four sensors, plus
        // 24 per motor: 3 motors make (3 + 2) * 24 = 120 bytes.
        const int nOldCount = nMotorCount;
        std::vector<uint8_t> block(size_t(nOldCount + 2) * 24);
        // Set before the read, so a failed block read also moves on to the PID step and leaves the
        // old cells standing.
        nRequestStep = READ_STEP_PID_FACTORS;
        if (pTransport->readDeviceBlock(block.data(), int(block.size())))
            FillFromBlock(block.data(), nOldCount);
        ControlsChanged();
        return PANEL_STEP_RUNNING;
    }
    case READ_STEP_PID_FACTORS:
        // Needs the ports the block step has just assigned. Loading once keeps later polls from
        // overwriting factors the user is typing.
        if (!bPidLoaded) {
            for (int nRow = 0; nRow < kPanelControlRows; ++nRow)
                ReadPidFactors(nRow);
            bPidLoaded = true;
        }
        return end();
    case READ_STEP_FIRST_SENSOR:
    case READ_STEP_FIRST_SENSOR + 1:
    case READ_STEP_FIRST_SENSOR + 2:
    case READ_STEP_FIRST_SENSOR + 3: {
        // The step number picks the port and is advanced even if the read fails: step 5 reads
        // sensor 2. A failed read leaves that row's old texts.
        const int s = nRequestStep++ - READ_STEP_FIRST_SENSOR;
        int nType, nMode, nValid, nCalibrated, nValue, nAtoD, nRaw, nEighth;
        if (pTransport->getInputValues(s, nType, nMode, nValid, nCalibrated, nValue, nAtoD, nRaw, nEighth)) {
            nSensorType[s] = nType;
            nSensorMode[s] = nMode;
            SetCell(sensorCells[s][S_PORT], GetTypeIdentifier(g_SensorPortTable, s));
            SetCell(sensorCells[s][S_TYPE], GetTypeDisplayName(g_SensorTypeTable, nType));
            SetCell(sensorCells[s][S_MODE], GetTypeIdentifier(g_SensorModeTable, nMode));
            SetCell(sensorCells[s][S_VALUE], SensorValueText(nType, nValue));
            SetCell(sensorCells[s][S_ATOD], std::to_string(nAtoD));
            SetCell(sensorCells[s][S_RAW], std::to_string(nRaw));
        }
        return PANEL_STEP_RUNNING;
    }
    case READ_STEP_FIRST_MOTOR:
    case READ_STEP_FIRST_MOTOR + 1:
    case READ_STEP_FIRST_MOTOR + 2: {
        const int nPort = nRequestStep++ - READ_STEP_FIRST_MOTOR;
        int nPower, nMode, nReg, nRun, nLimit, nTotal, nMove, nUser, nNinth;
        if (pTransport->getOutputState(nPort, nPower, nMode, nReg, nRun, nLimit, nTotal, nMove, nUser,
                                       nNinth)) {
            std::string* cells = motorCells[nPort];
            SetCell(cells[M_NAME], MotorName(nPort));
            SetCell(cells[M_SPEED], std::to_string(nPower));
            SetCell(cells[M_PID], "0");
            // Only the low three bits select the mode text, as on the block path; a mode of 15 is
            // looked up as 7.
            SetCell(cells[M_MODE], GetTypeDisplayName(g_MotorRunStateTable, nMode & 7));
            SetCell(cells[M_REG], RegulationText(nReg));
            SetCell(cells[M_RUN], RunStateText(nRun));
            SetCell(cells[M_LIMIT], std::to_string(nLimit));
            SetCell(cells[M_TOTAL], std::to_string(nTotal));
            SetCell(cells[M_MOVE], std::to_string(nMove));
            SetCell(cells[M_USER], std::to_string(nUser));
        }
        return PANEL_STEP_RUNNING;
    }
    case READ_STEP_SLEEP_TIME: {
        ++nRequestStep;
        int nMsec = 0;
        // Shown in minutes with one decimal, cut off and not rounded: 90000 ms gives 1 and 15 % 10
        // = 5, so "1.5 min". Zero means the brick does not go to sleep.
        if (pTransport->getSleepTimeout(nMsec))
            SetCell(variableCells[V_SLEEP][1],
                    nMsec == 0 ? std::string("Never")
                               : FormatText("%d.%1d min", nMsec / 60000, (nMsec / 6000) % 10));
        return PANEL_STEP_RUNNING;
    }
    case READ_STEP_BATTERY:
        ++nRequestStep;
        ReadBattery();
        return PANEL_STEP_RUNNING;
    case READ_STEP_CONTROLS:
        ++nRequestStep;
        ControlsChanged();
        return PANEL_STEP_RUNNING;
    // Reached on the step after READ_STEP_CONTROLS, which ends the slow path.
    default:
        LogMessageChars("Slow Poll End", 27);
        return end();
    }
}

// Tries a direct command first on non-standard firmware, then falls back to the transport's
// battery call. Does not test the transport itself: ReadStep has done so before calling it.
void CNxtDevicePanel::ReadBattery() {
    platform::nxt::CKestrafon* pTransport = Transport();
    int nVersion = 0;
    // Marks "not read yet"; a level built from two reply bytes cannot be negative.
    int nMillivolts = -1;
    if (!bBatteryByTransport && !pTransport->isStandardFirmware(nVersion)) {
        const uint8_t command[3] = {opcGetValue, 24, 59};
        uint8_t reply[3] = {};
        if (pTransport->sendCommand(command, 3, reply, 3))
            nMillivolts = reply[1] + 256 * reply[2];
        else
            bBatteryByTransport = true;
    }
    if (nMillivolts < 0) {
        short nLevel = 0;
        if (!pTransport->getBatteryLevel(nLevel))
            return;
        nMillivolts = nLevel;
    }
    SetCell(variableCells[V_BATTERY][1], FormatBatteryVolts(nMillivolts));
}

// A name from the program's motor and sensor configuration wins over the plain port identifier; an
// empty name counts as none.
std::string CNxtDevicePanel::MotorName(int nPort) const {
    if (TheCompilation().pProgramNode)
        if (MotorSensorConfig* pConfig = TheCompilation().pProgramNode->GetMotorSensorConfig()) {
            std::string strName = pConfig->GetMotorPortName(nPort);
            if (!strName.empty())
                return strName;
        }
    return GetTypeIdentifier(g_MotorPortTable, nPort);
}

void CNxtDevicePanel::ShowMotorRow(int nRow, bool bShow) {
    if (nRow < kPanelControlRows)
        bRowControlsShown[nRow] = bShow;
    if (!bShow)
        for (std::string& strCell : motorCells[nRow])
            SetCell(strCell, std::string());
}

void CNxtDevicePanel::FillFromBlock(const uint8_t* pBlock, int nOldCount) {
    // The panel has 19 rows; a larger count from the brick is held to them, and with it the
    // next read's size.
    const int nCount = std::clamp<int>(pBlock[0], 0, kPanelMotorRows);
    // Fewer than five motors still leave five list rows, and the window hook is called only when
    // the count changes.
    if (nCount != nMotorCount) {
        nMotorCount = nCount;
        nMotorListRows = std::max(nCount, 5);
        MotorListRowsChanged();
    }
    SetCell(variableCells[V_SLEEP][1],
            pBlock[1] == 0 ? std::string("Never") : FormatText("%d min", pBlock[1]));
    SetCell(variableCells[V_VOLUME][1], std::to_string(pBlock[2]));
    SetCell(variableCells[V_SYNC_TYPE][1], GetSynchModeName(pBlock[3]));
    // A signed byte: 0xCE shows as -50.
    SetCell(variableCells[V_SYNC_TURN][1], std::to_string(int8_t(pBlock[4])));
    SetCell(variableCells[V_BATTERY][1], FormatBatteryVolts(U16(pBlock + 6)));
    for (int s = 0; s < kPanelSensors; ++s) {
        // The header takes 8 bytes and each sensor record 10, so sensor 3 starts at 38 and the
        // motors follow at 48.
        const uint8_t* r = pBlock + 8 + 10 * s;
        nSensorType[s] = r[1];
        nSensorMode[s] = r[2];
        SetCell(sensorCells[s][S_PORT], GetTypeIdentifier(g_SensorPortTable, r[0]));
        SetCell(sensorCells[s][S_TYPE], GetTypeDisplayName(g_SensorTypeTable, r[1]));
        SetCell(sensorCells[s][S_MODE], GetTypeIdentifier(g_SensorModeTable, r[2]));
        // The scaled value is signed, so 0xFFFF shows as -1, whereas the raw and A-to-D values
        // below stay unsigned.
        SetCell(sensorCells[s][S_VALUE], SensorValueText(r[1], int16_t(U16(r + 4))));
        SetCell(sensorCells[s][S_RAW], std::to_string(U16(r + 6)));
        SetCell(sensorCells[s][S_ATOD], std::to_string(U16(r + 8)));
    }
    // Cleared first so that a row whose motor has gone does not keep a port that a handler would
    // then write to.
    for (int& nPort : nMotorPort)
        nPort = kNoMotorPort;
    int nRow = 0;
    // Bounded by the old count because that is how many motor records the buffer has room for.
    // Motors newly reported by the brick get their values in the next read.
    for (int m = 0; m < nOldCount && m < kPanelMotorRows; ++m) {
        const uint8_t* r = pBlock + 48 + 24 * m;
        if (r[0] == 0xFF) {
            ShowMotorRow(m, false);
            continue;
        }
        // Slots marked 0xFF are skipped and the rest closed up: with slots 0 and 2 in use, they
        // land in rows 0 and 1. Handlers must therefore go through nMotorPort and not take the row
        // for a port.
        const int nThisRow = nRow++;
        nMotorPort[nThisRow] = r[0];
        if (nThisRow >= nMotorCount)
            continue;
        std::string* cells = motorCells[nThisRow];
        SetCell(cells[M_NAME], MotorName(r[0]));
        SetCell(cells[M_SPEED], std::to_string(int8_t(r[1])));
        SetCell(cells[M_MODE], GetTypeDisplayName(g_MotorRunStateTable, r[2] & 7));
        SetCell(cells[M_REG], RegulationText(r[3]));
        SetCell(cells[M_RUN], RunStateText(r[4]));
        SetCell(cells[M_PID], nThisRow < 3 ? std::to_string(int8_t(r[5])) : std::string("N/A"));
        SetCell(cells[M_LIMIT], std::to_string(S32(r + 8)));
        SetCell(cells[M_TOTAL], std::to_string(S32(r + 12)));
        SetCell(cells[M_MOVE], std::to_string(S32(r + 16)));
        SetCell(cells[M_USER], std::to_string(S32(r + 20)));
        if (nThisRow < kPanelControlRows)
            bRowControlsShown[nThisRow] = true;
    }
}

void CNxtDevicePanel::ReadPidFactors(int nRow) {
    platform::nxt::CKestrafon* pTransport = Transport();
    // The limit of 34 also shuts out kNoMotorPort, which is 255.
    if (!pTransport || nRow >= kPanelControlRows || nMotorPort[nRow] > 34)
        return;
    int nP, nI, nD;
    if (!pTransport->readPidFactors(nMotorPort[nRow], nFactorType, nP, nI, nD))
        return;
    strPidP[nRow] = std::to_string(nP);
    strPidI[nRow] = std::to_string(nI);
    strPidD[nRow] = std::to_string(nD);
}

// Reads the motor's current state, replaces the fields named in nFields and writes the whole state
// back, so the others keep the brick's values. The bits are 1 speed, 2 mode, 4 regulation and 8
// target; several may be combined. If the state cannot be read, nothing is written.
void CNxtDevicePanel::WriteMotor(int nRow, int nFields) {
    platform::nxt::CKestrafon* pTransport = Transport();
    if (!pTransport || nRow < 0 || nRow >= kPanelControlRows || nMotorPort[nRow] == kNoMotorPort)
        return;
    const int nPort = nMotorPort[nRow];
    int nPower, nMode, nReg, nRun, nLimit, nTotal, nMove, nUser, nNinth;
    if (!pTransport->getOutputState(nPort, nPower, nMode, nReg, nRun, nLimit, nTotal, nMove, nUser, nNinth))
        return;
    if (nFields & 1) {
        int nNew = 0;
        // A selected list entry, 0 to 16, takes its power from the step table; otherwise the typed
        // text counts, and text that does not parse gives 0.
        if (const DeviceTypeRecord* pStep = nSpeedSelection[nRow] >= 0 && nSpeedSelection[nRow] < 17
                                                ? &g_MotorPowerStepTable[nSpeedSelection[nRow]]
                                                : nullptr)
            nNew = pStep->nValue;
        else {
            std::string strText = strSpeedText[nRow];
            int32_t nValue = 0;
            nNew = ParseEditInt(strText, nValue) ? int(nValue) : 0;
        }
        // Holds typed speeds to the range -100 to 100, so 250 is sent as 100.
        nPower = std::clamp(nNew, -100, 100);
    }
    if ((nFields & 2) && nModeSelection[nRow] >= 0)
        nMode = nModeSelection[nRow];
    if (nFields & 4)
        nReg = bRegulate[nRow] ? 1 : 0;
    if (nFields & 8) {
        uint32_t nTarget = 0;
        // Text that is not an unsigned number leaves the limit read from the brick.
        if (ParseUnsignedDecimal(strTarget[nRow], nTarget))
            nLimit = int(nTarget);
    }
    // Run state 0x20, shown as "Running", is sent whichever field was changed.
    pTransport->setOutputState(nPort, nPower, nMode, nReg, 0x20, nLimit, 0);
    ControlsChanged();
}

void CNxtDevicePanel::OnMotorSpeedSelected(int nRow) {
    WriteMotor(nRow, 1);
}
void CNxtDevicePanel::OnMotorModeSelected(int nRow) {
    WriteMotor(nRow, 2);
}
void CNxtDevicePanel::OnMotorRegClicked(int nRow) {
    WriteMotor(nRow, 4);
}

void CNxtDevicePanel::OnMotorTargetEdited(int nRow) {
    if (nRow < 0 || nRow >= kPanelControlRows)
        return;
    // Parsed from a copy, so strTarget still holds the typed text when WriteMotor parses it again.
    std::string strText = strTarget[nRow];
    int32_t nValue = 0;
    if (!ParseEditInt(strText, nValue))
        return;
    // A negative target is refused with a beep: the brick's target stays as it was.
    if (nValue < 0) {
        RefuseTypedValue();
        return;
    }
    WriteMotor(nRow, 8);
    strTarget[nRow].clear();
    ControlsChanged();
}

void CNxtDevicePanel::OnPidFactorEdited(int nRow) {
    platform::nxt::CKestrafon* pTransport = Transport();
    if (!pTransport || nRow < 0 || nRow >= kPanelControlRows || nMotorPort[nRow] > 34)
        return;
    int nP, nI, nD;
    // The three factors are written together, so the current ones are read first to stand in for
    // any text that does not parse.
    if (!pTransport->readPidFactors(nMotorPort[nRow], nFactorType, nP, nI, nD))
        return;
    // Takes a valid number into the factor; otherwise puts the brick's factor back into the text
    // field.
    auto take = [](std::string& strText, int& nFactor) {
        uint32_t nValue = 0;
        if (ParseUnsignedDecimal(strText, nValue))
            nFactor = int(nValue);
        else
            strText = std::to_string(nFactor);
    };
    take(strPidP[nRow], nP);
    take(strPidI[nRow], nI);
    take(strPidD[nRow], nD);
    pTransport->writePidFactors(nMotorPort[nRow], nFactorType, nP, nI, nD);
    // Reading back shows what the brick holds after the write.
    ReadPidFactors(nRow);
    ControlsChanged();
}

void CNxtDevicePanel::OnFactorTypeClicked() {
    for (int nRow = 0; nRow < kPanelControlRows; ++nRow)
        ReadPidFactors(nRow);
    ControlsChanged();
}

void CNxtDevicePanel::OnSensorTypeSelected(int nSensor) {
    if (nSensor < 0 || nSensor >= kPanelSensors)
        return;
    if (platform::nxt::CKestrafon* pTransport = Transport())
        pTransport->setInputMode(nSensor, nSensorTypeSelection[nSensor], nSensorMode[nSensor]);
    // Drops the selection once it is sent, then starts a read so the list shows the new type. A
    // pending request is left to run on, because StartRequest would cancel it.
    nSensorTypeSelection[nSensor] = -1;
    if (nRequest == PANEL_REQUEST_NONE)
        StartRequest(PANEL_READ_ALL);
}

void CNxtDevicePanel::OnSensorModeSelected(int nSensor) {
    if (nSensor < 0 || nSensor >= kPanelSensors)
        return;
    // Sends the type last read from the brick along with the new mode, as setInputMode sets both
    // together.
    if (platform::nxt::CKestrafon* pTransport = Transport())
        pTransport->setInputMode(nSensor, nSensorType[nSensor], nSensorModeSelection[nSensor]);
    nSensorModeSelection[nSensor] = -1;
    if (nRequest == PANEL_REQUEST_NONE)
        StartRequest(PANEL_READ_ALL);
}

void CNxtDevicePanel::OnLessMore() {
    bMoreControls = !bMoreControls;
    // Opening the extra controls refreshes the PID texts from the brick.
    if (bMoreControls)
        OnFactorTypeClicked();
    SaveMoreLessSetting(0, bMoreControls);
    ControlsChanged();
}
