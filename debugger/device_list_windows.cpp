/*
 * Fills the timer, motor and sensor lists from the robot and writes edited cells back. A refresh
 * is a small state machine driven by repeated calls: false asks for another call and true ends
 * this window's turn, also when the read failed. Each list is read with a single message, and
 * motors and sensors decode the same device reply. Motor powers go through the shared broadcast
 * instead of straight into the cells. With the trace flag at the start of a refresh, the timers
 * and motors are cleared instead of read.
 */
#include "debugger/device_list_windows.h"

#include "debugger/device_access.h"

#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbols.h"
#include "core/device_types.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "debugger/debug_access.h"
#include "debugger/program_debug.h"
#include "link/comm_link.h"

#include <cstdlib>

namespace {

// Each window's refresh: begun (or the trace's clear), then the rows read.
enum : int { DEVICE_REFRESH_START = 0, DEVICE_REFRESH_ROWS = 1 };

// Sends the one-byte request with one retry; the reply unmasked. Null (with the failure text in
// the status line and the shared failed flag) when the robot did not answer.
const std::string* ReadDeviceMessage(uint8_t nOpcode, int nReplyLength, const char* pszFailure) {
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    const uint8_t msg[1] = {nOpcode};
    if (!pWindow || !pWindow->SendMessageAndGetReply(msg, 1, nReplyLength, 1) ||
        pWindow->LinkReply().size() < size_t(nReplyLength)) {
        if (pWindow)
            pWindow->SetStatusText(pszFailure);
        // The shared retry state is set even when there is no debug window, so that case counts as
        // a failed read too.
        g_debugRetry.bLastReadFailed = true;
        g_debugRetry.nFailedItem = 0;
        return nullptr;
    }
    g_debugRetry.bLastReadFailed = false;
    // The result points into the link's own reply buffer, unmasked in place, so a caller has to
    // finish with it before another message is sent.
    std::string& strReply = pWindow->LinkReply();
    UnmaskReply(strReply);
    return &strReply;
}

// Counts the leading byte, then two value bytes, a type byte and, where the platform has modes, a
// mode byte per sensor, then one byte per motor. Three sensors with modes and three motors give 1
// + 12 + 3 = 16.
int DeviceReplyLength() {
    const PlatformDescriptor& d = GetPlatformDescriptor();
    return 1 + (d.bSensorModes ? 4 : 3) * d.nSensors + d.nMotors;
}

std::string MotorPortName(int nMotor) {
    return GetTypeIdentifier(g_MotorPortTable, nMotor);
}

std::string SensorPortName(int nSensor) {
    return GetTypeIdentifier(g_SensorPortTable, nSensor);
}

// The name the program's configuration gives a device, else the fallback.
template <size_t N>
std::string ConfiguredName(CSymbol* const (&apNames)[N], int n, const std::string& strFallback) {
    // An index outside the table, a missing symbol and an empty name all lead to the fallback.
    const CSymbol* pName = n >= 0 && size_t(n) < N ? apNames[n] : nullptr;
    return pName && !pName->GetName().empty() ? pName->GetName() : strFallback;
}

// The name cell's text names the value in the write's messages.
void WriteCell(CDebugListWnd& window, int nRow, int nColumn, int nSourceType, int nIndex,
               const std::string& strText) {
    // Text that does not parse, or a write that fails, leaves the cell as it was. After a
    // successful write the cell shows the parsed number, not the text as typed.
    int32_t n = 0;
    if (!window.ParseTypedValue(strText, n))
        return;
    if (WriteWithRetry(window.GetCellText(nRow, 1), nSourceType, nIndex, n))
        window.UpdateCell(FormatText("%d", int(n)), nColumn, nRow);
}

} // namespace

// Takes the reply already unmasked and at full length; a shorter one is refused before out is
// touched. The fields are grouped by kind and not by sensor: all values, all types, all modes if
// present, then all motor powers, so the loops must keep this order for p to stay in step.
bool DecodeDeviceVariables(const std::string& strReply, CDeviceVariables& out) {
    const PlatformDescriptor& d = GetPlatformDescriptor();
    if (strReply.size() < size_t(DeviceReplyLength()))
        return false;
    auto at = [&](size_t i) { return int(uint8_t(strReply[i])); };
    size_t p = 1;
    // The vectors are filled by appending, so old contents have to go first. The modes stay empty
    // on a platform without them, which is how the sensors window tells the two apart.
    out = CDeviceVariables{};
    // Values are signed 16-bit numbers in the platform's byte order: FF 38 (hex) on a big-endian
    // platform is -200. Motor powers below are signed bytes, so 9C becomes -100.
    for (int i = 0; i < d.nSensors; ++i, p += 2)
        out.anSensorValues.push_back(
            int16_t(d.bBigEndian ? (at(p) << 8) | at(p + 1) : at(p) | (at(p + 1) << 8)));
    for (int i = 0; i < d.nSensors; ++i)
        out.anSensorTypes.push_back(at(p++));
    if (d.bSensorModes)
        for (int i = 0; i < d.nSensors; ++i)
            out.anSensorModes.push_back(at(p++));
    for (int i = 0; i < d.nMotors; ++i)
        out.anMotorPowers.push_back(int8_t(at(p++)));
    return true;
}

// The mode is left out when it is the usual one for the type. Type 1 with mode 32 shows the type
// name alone, while type 1 with mode 0 shows both names joined by "::".
std::string FormatSensorTypeText(int nType, int nMode, bool bHasMode) {
    std::string strType = GetTypeDisplayName(g_SensorTypeTable, nType);
    if (!bHasMode)
        return strType;
    int nUsual = 0; // raw
    if (nType == 1)
        nUsual = 32; // touch: boolean
    else if (nType == 4)
        nUsual = 224; // rotation
    // Types outside this list show their mode even when it is 0, because for them nUsual is only
    // the starting value.
    if (nMode == nUsual &&
        (nType == 0 || nType == 1 || nType == 4 || (nType >= 20 && nType <= 22) || nType == 24))
        return strType;
    return FormatText("%s::%s", strType.c_str(), GetTypeIdentifier(g_SensorModeTable, nMode));
}

std::string FormatSensorValueText(int nValue, int nMode, bool bHasMode) {
    // These two modes carry tenths, so 215 shows as 21.5. The sign is written separately because
    // -5 / 10 is 0 and would lose it; -5 shows as -0.5.
    if (bHasMode && (nMode == 160 || nMode == 192)) {
        int a = std::abs(nValue);
        return FormatText("%s%d.%1d", nValue < 0 ? "-" : "", a / 10, a % 10);
    }
    return FormatText("%d", nValue);
}

// ---- Timers -------------------------------------------------------------------------------------

std::vector<CListColumn> CTimersWnd::GetColumnTable() {
    return {{"Index", 1, 75}, {"Timer", 0, 200}, {"time", 1, 100}};
}

// Takes two calls for a read: the first only begins the refresh, the second sends the request and
// fills all six rows. A failed clear in trace mode returns false with the state unchanged, so the
// next call tries it again.
bool CTimersWnd::Refresh(bool bFull, bool bTrace) {
    if (bFull)
        m_nRefreshState = DEVICE_REFRESH_START;
    if (IsHiddenForRefresh(bTrace))
        return true;
    if (m_nRefreshState == DEVICE_REFRESH_START) {
        if (bTrace) {
            CProgramDebugDlg* pWindow = GetProgramDebugWindow();
            if (!pWindow || !pWindow->ClearItems(1))
                return false;
            for (int r = 2; r < 6; ++r)
                UpdateCell(FormatText("%d", 0), 2, r);
            for (std::string& strText : g_debugger.astrTaskWaitTexts)
                strText.clear();
            return true;
        }
        BeginRefresh(DEVICE_REFRESH_ROWS);
        return false;
    }
    if (m_nRefreshState != DEVICE_REFRESH_ROWS)
        return false;
    EnsureRows(GetRowCount());
    ReportReadStatus("Reading all timers");
    // The 25 bytes are the leading byte and six 32-bit times: system, program and the four timers.
    const std::string* pReply = ReadDeviceMessage(opcUploadTimers, 25, "Failure");
    if (!pReply)
        return true;
    const bool bBig = GetPlatformDescriptor().bBigEndian != 0;
    // Puts together time i in the platform's byte order. The bytes 00 00 01 2C (hex) give 300 when
    // big-endian.
    auto value = [&](int i) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            uint32_t b = uint8_t((*pReply)[size_t(1 + 4 * i + k)]);
            v |= bBig ? b << (8 * (3 - k)) : b << (8 * k);
        }
        return v;
    };
    const uint32_t nSystem = value(0);
    std::string strText;
    FormatElapsedMsec(nSystem, strText);
    UpdateCell("nSysTime", 1, 0);
    UpdateCell(strText, 2, 0);
    FormatElapsedMsec(value(1), strText);
    UpdateCell("nPgmTime", 1, 1);
    UpdateCell(strText, 2, 1);
    for (int t = 0; t < 4; ++t) {
        // The robot sends the system time at which a timer was reset, so the time since then is
        // the difference: 5000 - 3200 shows 1800 ms. Unsigned arithmetic keeps this right when the
        // system clock has wrapped since the reset.
        FormatElapsedMsec(nSystem - value(2 + t), strText);
        UpdateCell(FormatText("T%1d", t + 1), 0, t + 2);
        UpdateCell(ConfiguredName(TheCompilation().globalNameMaps.apTimers, t, FormatText("Timer%1d", t + 1)),
                   1, t + 2);
        UpdateCell(strText, 2, t + 2);
    }
    return true;
}

void CTimersWnd::WriteEditedValue(int nRow, int nColumn, const std::string& strText) {
    // Rows 0 and 1 are the system and program clocks and are not written. Row 3 writes timer index
    // 1, shown as T2.
    if (nRow >= 2 && nRow <= 5)
        WriteCell(*this, nRow, nColumn, 26, nRow - 2, strText);
}

// ---- Motors -------------------------------------------------------------------------------------

std::vector<CListColumn> CMotorsWnd::GetColumnTable() {
    return {{"Index", 1, 75}, {"Motor", 0, 200}, {"Power", 1, 100}};
}

int CMotorsWnd::GetRowCount() {
    return GetPlatformDescriptor().nMotors;
}

// Called through the broadcast, which does no range check of its own, so a motor without a row on
// this platform is dropped here.
void CMotorsWnd::SetMotorPower(int nMotor, int nPower) {
    if (nMotor < 0 || nMotor >= GetRowCount())
        return;
    UpdateCell(MotorPortName(nMotor), 0, nMotor);
    UpdateCell(ConfiguredName(TheCompilation().globalNameMaps.apMotors, nMotor, MotorPortName(nMotor)), 1,
               nMotor);
    UpdateCell(FormatText("%d", nPower), 2, nMotor);
}

// Unlike the timers, this goes on to the read in the same call that begins the refresh. The powers
// are sent to the global SetMotorPower; without the "::" the member of the same name would be
// called and the other listener would miss them.
bool CMotorsWnd::Refresh(bool bFull, bool bTrace) {
    if (bFull)
        m_nRefreshState = DEVICE_REFRESH_START;
    if (IsHiddenForRefresh(bTrace))
        return true;
    if (m_nRefreshState == DEVICE_REFRESH_START) {
        if (bTrace) {
            CProgramDebugDlg* pWindow = GetProgramDebugWindow();
            // When the clear fails, control falls through to an ordinary read, so the cells show
            // the powers the robot still reports.
            if (pWindow && pWindow->ClearItems(64)) {
                for (int m = 0; m < GetRowCount(); ++m)
                    UpdateCell(std::string(), 2, m);
                return true;
            }
        }
        BeginRefresh(DEVICE_REFRESH_ROWS);
    }
    if (m_nRefreshState != DEVICE_REFRESH_ROWS)
        return false;
    EnsureRows(GetRowCount());
    ReportReadStatus("Reading motor variables");
    CDeviceVariables devices;
    // A failure reports done too, so a failing link does not hold the poll on this window.
    const std::string* pReply =
        ReadDeviceMessage(opcUploadDevices, DeviceReplyLength(), "Failure Reading device variables");
    // Decoding copies the values out of the link's buffer before the broadcast runs.
    if (!pReply || !DecodeDeviceVariables(*pReply, devices))
        return true;
    // Through the broadcast: the RCX device control window shows the powers too.
    for (int m = 0; m < int(devices.anMotorPowers.size()); ++m)
        ::SetMotorPower(m, devices.anMotorPowers[size_t(m)]);
    return true;
}

void CMotorsWnd::WriteEditedValue(int nRow, int nColumn, const std::string& strText) {
    if (nColumn == 2 && nRow >= 0 && nRow < GetRowCount())
        WriteCell(*this, nRow, nColumn, 5, nRow, strText);
}

// ---- Sensors ------------------------------------------------------------------------------------

std::vector<CListColumn> CSensorsWnd::GetColumnTable() {
    return {{"Index", 1, 75}, {"Sensor", 0, 200}, {"Type", 1, 100}, {"Value", 1, 100}};
}

int CSensorsWnd::GetRowCount() {
    return GetPlatformDescriptor().nSensors;
}

// In trace mode the start state is finished at once and leaves the cells alone, as no clear is
// sent for sensors.
bool CSensorsWnd::Refresh(bool bFull, bool bTrace) {
    if (bFull)
        m_nRefreshState = DEVICE_REFRESH_START;
    if (IsHiddenForRefresh(bTrace))
        return true;
    if (m_nRefreshState == DEVICE_REFRESH_START) {
        if (bTrace)
            return true;
        BeginRefresh(DEVICE_REFRESH_ROWS);
        return false;
    }
    if (m_nRefreshState != DEVICE_REFRESH_ROWS)
        return false;
    EnsureRows(GetRowCount());
    ReportReadStatus("Reading device variables");
    CDeviceVariables devices;
    const std::string* pReply =
        ReadDeviceMessage(opcUploadDevices, DeviceReplyLength(), "Failure Reading device variables");
    if (!pReply || !DecodeDeviceVariables(*pReply, devices))
        return true;
    const bool bModes = !devices.anSensorModes.empty();
    for (int i = 0; i < int(devices.anSensorValues.size()) && i < GetRowCount(); ++i) {
        // The 0 is only a filler: both formatters ignore the mode when bModes is false.
        const int nMode = bModes ? devices.anSensorModes[size_t(i)] : 0;
        UpdateCell(SensorPortName(i), 0, i);
        UpdateCell(ConfiguredName(TheCompilation().globalNameMaps.apSensors, i, SensorPortName(i)), 1, i);
        UpdateCell(FormatSensorTypeText(devices.anSensorTypes[size_t(i)], nMode, bModes), 2, i);
        UpdateCell(FormatSensorValueText(devices.anSensorValues[size_t(i)], nMode, bModes), 3, i);
    }
    return true;
}

// The type cell writes only the type, not the mode. After the write it shows the plain number
// until the next refresh puts the type text back.
void CSensorsWnd::WriteEditedValue(int nRow, int nColumn, const std::string& strText) {
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    if (nColumn == 2)
        WriteCell(*this, nRow, nColumn, 10, nRow, strText);
    else if (nColumn == 3)
        WriteCell(*this, nRow, nColumn, 9, nRow, strText);
}
