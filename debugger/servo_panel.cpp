/*
 * Drives up to eight servos over the NXT link and edits the named servo positions of the compiled
 * program's configuration. A caller starts a request and then calls ContinueRequest repeatedly;
 * each call does one small step, so the link is not held for a whole sequence. Reads fill the row
 * arrays, including the port numbers that sends and enabled reads need, so nothing reaches a servo
 * until a block read has named its port. Single-row actions send at once, outside the request
 * steps. Edits to the saved positions change the configuration in place and mark it modified until
 * it is written into the source.
 */
#include "debugger/servo_panel.h"

#include "core/config_pragma.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/robot_config.h"
#include "core/settings.h"
#include "debugger/device_access.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/comm_window.h"

#include <algorithm>
#include <cstdlib>

// Port 255 means no servo in this row, and 128 is the same target that a reset sends.
CServoControlPanel::CServoControlPanel() : bMoreControls(theSettings.MoreLessServoController) {
    for (int i = 0; i < kServoRows; ++i) {
        nValue[i] = 128;
        nServoPort[i] = 255;
    }
}

// The pointer is fetched anew on each use and is null without a config host, so callers check it
// every time.
MotorSensorConfig* CServoControlPanel::GetConfig() {
    IConfigSourceHost* pHost = GetConfigSourceHost();
    return pHost ? pHost->GetCompiledProgramConfig() : nullptr;
}

// Forgetting the ports also delays the enabled read, which has to wait for the next successful
// block read.
void CServoControlPanel::InitControls() {
    nPollCount = 0;
    bEnabledRead = false;
    m_bPortsKnown = false;
    m_nEnabledRow = 0;
    bSettingsModified = false;
    nSelectedSetting = GetSettingCount() > 0 ? 0 : -1;
    ControlsChanged();
}

// Returns false without a window or for a row whose port is 255. nRow is used as an index
// unchecked, so it must be 0 to 7.
bool CServoControlPanel::SetValue(int nSource, int nRow, int nValueToSend) {
    CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
    if (!pWindow || nServoPort[nRow] == 255)
        return false;
    ++nValuesSent;
    return pWindow->SetValue(nSource, nServoPort[nRow], nValueToSend);
}

// nValue takes the target even when nothing could be sent; the next block read replaces it with
// the reported value for rows that have a servo.
void CServoControlPanel::SendTarget(int nRow, int nTarget) {
    SetValue(36, nRow, nTarget);
    nValue[nRow] = nTarget;
}

void CServoControlPanel::SendRate(int nRow, int nRate) {
    nChangeRate[nRow] = nRate;
    SetValue(39, nRow, nRate);
}

void CServoControlPanel::SendEnabled(int nRow, bool bOn) {
    SetValue(35, nRow, bOn ? 1 : 0);
    // Redraws only on a real change, so a reset of servos already enabled does not refresh the
    // controls eight times.
    if (bEnabled[nRow] != int(bOn)) {
        bEnabled[nRow] = bOn;
        ControlsChanged();
    }
}

// A pending request is cancelled, not queued. The first step runs at once, and true means the
// request has already ended.
bool CServoControlPanel::StartRequest(int nNewRequest) {
    if (nRequest != SERVO_REQUEST_NONE)
        ContinueRequest(2);
    nRequestStep = 0;
    nRequest = nNewRequest;
    return ContinueRequest(0) != 0;
}

// nMode 0 begins, 1 continues and 2 cancels. The result is 0 while steps remain, 1 when a read has
// ended, and 2 when another request has ended, was cancelled or none is pending.
int CServoControlPanel::ContinueRequest(int nMode) {
    if (nRequest == SERVO_REQUEST_NONE) {
        // The enabled states are read once, also while nothing else is pending.
        if (!bEnabledRead && m_bPortsKnown && nMode == 1)
            EnabledReadStep();
        return 2;
    }
    if (nMode == 2) {
        nRequest = SERVO_REQUEST_NONE;
        return 2;
    }
    if (nMode == 0)
        nRequestStep = 0;
    if (nRequest == SERVO_READ)
        return ReadStep();
    if (nRequest == SERVO_SET_TO_SETTING)
        return ReplayStep();
    const int nStep = nRequestStep++;
    auto end = [&] {
        nRequest = SERVO_REQUEST_NONE;
        return 2;
    };
    // Step 0 sends nothing, steps 1-8 send the targets, 9-16 the rates and 17-24 the enables, and
    // step 25 ends. Step 11, for example, sets the rate of row 2.
    if (nRequest == SERVO_RESET_ALL) {
        if (nStep >= 25)
            return end();
        if (nStep >= 1 && nStep <= 8)
            SendTarget(nStep - 1, 128);
        else if (nStep >= 9 && nStep <= 16)
            SendRate(nStep - 9, 10);
        else if (nStep >= 17)
            SendEnabled(nStep - 17, true);
        return 0;
    }
    if (nRequest == SERVO_DISABLE_ALL) {
        if (nStep >= 9)
            return end();
        if (nStep >= 1)
            SendEnabled(nStep - 1, false);
        return 0;
    }
    return end();
}

int CServoControlPanel::ReadStep() {
    // The enabled states are asked at the servos' ports, so only once a block read named them.
    if (!bEnabledRead && m_bPortsKnown) {
        // Eight calls ask one row each; the ninth returns true and goes straight on to the block
        // read in the same call.
        if (!EnabledReadStep())
            return 0;
        nRequestStep = SERVO_READ_START;
    }
    if (nRequestStep == SERVO_READ_START) {
        ++nPollCount;
        nRequestStep = SERVO_READ_BLOCK;
    }
    auto end = [&] {
        nRequest = SERVO_REQUEST_NONE;
        ControlsChanged();
        return 1;
    };
    switch (nRequestStep) {
    case SERVO_READ_BLOCK: {
        uint8_t block[32];
        platform::nxt::CKestrafon* pTransport = GetCurrentNxtTransport();
        // The block holds four bytes per row: the port first, the position second and the change
        // rate fourth. Row 2 therefore starts at byte 8.
        if (pTransport && pTransport->readServoBlock(block, 32)) {
            m_bPortsKnown = true;
            for (int i = 0; i < kServoRows; ++i) {
                nServoPort[i] = block[4 * i];
                // An empty row keeps its former value and rate; only its port is updated.
                if (nServoPort[i] == 255)
                    continue;
                nValue[i] = block[4 * i + 1];
                nChangeRate[i] = block[4 * i + 3];
            }
            return end();
        }
        // After a failed block two more calls pass before the request ends. It then also returns
        // 1, with ports and values unchanged.
        nRequestStep = SERVO_READ_RETRY;
        return 0;
    }
    case SERVO_READ_RETRY:
        nRequestStep = SERVO_READ_SLOW_END;
        return 0;
    default: // SERVO_READ_SLOW_END
        LogMessageChars("Slow Poll End", 27);
        return end();
    }
}

// One row of the one-time read of the enabled states; true once every row was asked.
bool CServoControlPanel::EnabledReadStep() {
    if (m_nEnabledRow >= kServoRows) {
        bEnabledRead = true;
        m_nEnabledRow = 0;
        ControlsChanged();
        return true;
    }
    // The row advances before the query, so a servo that does not answer keeps its old state and
    // cannot hold up the rest.
    const int nRow = m_nEnabledRow++;
    // The state is read where it is written: at the servo's port.
    int32_t nState = 0;
    if (CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
        pWindow && nServoPort[nRow] != 255 && pWindow->GetValue(35, nServoPort[nRow], nState))
        bEnabled[nRow] = nState != 0;
    return false;
}

// A replay: frames of at most 2 steps per servo, one frame per timer tick of 20 ms.
int CServoControlPanel::ReplayStep() {
    MotorSensorConfig* pConfig = GetConfig();
    auto end = [&] {
        nRequest = SERVO_REQUEST_NONE;
        return 2;
    };
    if (!pConfig || nSelectedSetting < 0 || nSelectedSetting >= pConfig->servoPositionCount)
        return end();
    const uint8_t* pEntry = pConfig->servoPositionValues[nSelectedSetting];
    if (nRequestStep <= SERVO_REPLAY_START) {
        int d = 0;
        for (int i = 0; i < kServoRows; ++i) {
            // The start positions are frozen here because SendTarget overwrites nValue with each
            // frame.
            m_anStart[i] = nValue[i];
            d = std::max(d, std::abs(int(pEntry[i]) - m_anStart[i]));
        }
        if (d == 0)
            return end();
        // The row with the longest way sets the frame count, so all servos arrive together. From
        // 128 to 133, d is 5 and gives 3 frames; d is above 0 here, so the division below is
        // defined.
        m_nFrames = (d + 1) / 2;
        m_nFrame = 0;
        nRequestStep = SERVO_REPLAY_FRAMES;
    }
    // Frame 0 repeats the start and frame m_nFrames hits the target exactly. The example above
    // sends 128, 129, 131 and 133.
    if (m_nFrame > m_nFrames)
        return end();
    for (int i = 0; i < kServoRows; ++i)
        if (nServoPort[i] != 255)
            SendTarget(i, m_anStart[i] + (int(pEntry[i]) - m_anStart[i]) * m_nFrame / m_nFrames);
    ++m_nFrame;
    return 0;
}

// The four button groups have consecutive ids, eight each. Id 2060 is 10 past the first rate
// button, so it is a plus for row 2.
bool CServoControlPanel::ApplyStep(int nButton) {
    const bool bRate = nButton >= IDC_SERVO_RATE_MINUS;
    const int nFirst = bRate ? IDC_SERVO_RATE_MINUS : IDC_SERVO_TARGET_MINUS;
    const bool bPlus = nButton - nFirst >= kServoRows;
    const int nRow = (nButton - nFirst) % kServoRows;
    // This check must stay ahead of the array accesses, since other ids can give a wrong or
    // negative row.
    if (nButton < IDC_SERVO_TARGET_MINUS || nButton >= IDC_SERVO_RATE_PLUS + kServoRows)
        return false;
    int nStep = bPlus ? 2 : -2;
    // The first timer tick after a press only sends the current value again, so a short click
    // moves one step; real repeats begin with the second tick.
    if (bRepeatPause) {
        bRepeatPause = false;
        nStep = 0;
    }
    const int nCurrent = bRate ? nChangeRate[nRow] : nValue[nRow];
    const int nNew = std::clamp(nCurrent + nStep, 0, 255);
    if (nNew == nCurrent && nStep != 0)
        return false; // at the limit already: this ends a repetition
    if (bRate)
        SendRate(nRow, nNew);
    else
        SendTarget(nRow, nNew);
    ControlsChanged();
    return true;
}

void CServoControlPanel::OnPlusMinusPressed(int nButton) {
    StopTimer();
    nPressedButton = nButton;
    bRepeatPause = false;
    if (ApplyStep(nButton)) {
        bRepeatPause = true;
        StartTimer(kServoRepeatTimer, kServoRepeatMsec);
    }
}

// The timer is stopped first and started again only after a successful step, so repetition ends at
// 0 or 255. A tick arriving after the release finds nPressedButton 0 and does nothing.
void CServoControlPanel::OnRepeatTimer() {
    StopTimer();
    if (nPressedButton && ApplyStep(nPressedButton)) {
        StartTimer(kServoRepeatTimer, kServoRepeatMsec);
    }
}

void CServoControlPanel::OnButtonReleased() {
    StopTimer();
    nPressedButton = 0;
}

void CServoControlPanel::OnEnabledClicked(int nRow, bool bOn) {
    if (nRow < 0 || nRow >= kServoRows)
        return;
    SendEnabled(nRow, bOn);
    // A read confirms the new state only when idle, because StartRequest would cancel a running
    // reset or replay.
    if (nRequest == SERVO_REQUEST_NONE)
        StartRequest(SERVO_READ);
}

// The stored count is clamped to 0-40, so loops over the entries stay within the panel's limit.
int CServoControlPanel::GetSettingCount() const {
    MotorSensorConfig* pConfig = const_cast<CServoControlPanel*>(this)->GetConfig();
    return pConfig ? std::clamp(pConfig->servoPositionCount, 0, kMaxServoSettings) : 0;
}

// Values after the first are padded to three places, as in "128, 90,  0", and a tab separates them
// from the name.
std::string CServoControlPanel::GetSettingText(int nEntry) const {
    MotorSensorConfig* pConfig = const_cast<CServoControlPanel*>(this)->GetConfig();
    if (!pConfig || nEntry < 0 || nEntry >= GetSettingCount())
        return std::string();
    std::string strValues = std::to_string(pConfig->servoPositionValues[nEntry][0]);
    for (int i = 1; i < kServoRows; ++i)
        strValues += FormatText(",%3d", pConfig->servoPositionValues[nEntry][i]);
    return pConfig->servoPositionName[nEntry] + "\t" + strValues;
}

void CServoControlPanel::SettingsChanged() {
    bSettingsModified = true;
    ControlsChanged();
}

void CServoControlPanel::OnNewSetting() {
    MotorSensorConfig* pConfig = GetConfig();
    const int nCount = GetSettingCount();
    if (!pConfig || nCount >= kMaxServoSettings)
        return;
    // The new entry goes right after the selection. With entry 0 selected, nAt is 1 and the first
    // name tried is Position02.
    const int nAt = nSelectedSetting >= 0 ? nSelectedSetting + 1 : 0;
    // The smallest free number from the new row's own number on.
    std::string strName;
    for (int n = nAt + 1;; ++n) {
        strName = FormatText("Position%02d", n);
        bool bTaken = false;
        for (int i = 0; i < nCount; ++i)
            bTaken = bTaken || pConfig->servoPositionName[i] == strName;
        if (!bTaken)
            break;
    }
    // Copying from the end down keeps each entry from being overwritten before it has moved.
    for (int i = nCount; i > nAt; --i) {
        pConfig->servoPositionName[i] = pConfig->servoPositionName[i - 1];
        std::copy(pConfig->servoPositionValues[i - 1], pConfig->servoPositionValues[i - 1] + kServoRows,
                  pConfig->servoPositionValues[i]);
    }
    pConfig->servoPositionName[nAt] = strName;
    for (int i = 0; i < kServoRows; ++i)
        pConfig->servoPositionValues[nAt][i] = uint8_t(nValue[i]);
    pConfig->servoPositionCount = nCount + 1;
    nSelectedSetting = nAt;
    SettingsChanged();
}

void CServoControlPanel::OnReplaceSetting() {
    MotorSensorConfig* pConfig = GetConfig();
    if (!pConfig || nSelectedSetting < 0 || nSelectedSetting >= GetSettingCount())
        return;
    bool bChanged = false;
    for (int i = 0; i < kServoRows; ++i) {
        // The comparison has to precede the assignment; storing identical values leaves the
        // modified flag alone.
        bChanged = bChanged || pConfig->servoPositionValues[nSelectedSetting][i] != uint8_t(nValue[i]);
        pConfig->servoPositionValues[nSelectedSetting][i] = uint8_t(nValue[i]);
    }
    if (bChanged)
        SettingsChanged();
}

void CServoControlPanel::OnDeleteSetting() {
    MotorSensorConfig* pConfig = GetConfig();
    const int nCount = GetSettingCount();
    if (!pConfig || nSelectedSetting < 0 || nSelectedSetting >= nCount)
        return;
    for (int i = nSelectedSetting; i + 1 < nCount; ++i) {
        pConfig->servoPositionName[i] = pConfig->servoPositionName[i + 1];
        std::copy(pConfig->servoPositionValues[i + 1], pConfig->servoPositionValues[i + 1] + kServoRows,
                  pConfig->servoPositionValues[i]);
    }
    pConfig->servoPositionName[nCount - 1].clear();
    pConfig->servoPositionCount = nCount - 1;
    // Deleting the last of three entries selects index 1, and deleting the only entry gives -1, no
    // selection.
    nSelectedSetting = std::min(nSelectedSetting, nCount - 2);
    SettingsChanged();
}

void CServoControlPanel::OnMoveSetting(bool bUp) {
    MotorSensorConfig* pConfig = GetConfig();
    const int nOther = nSelectedSetting + (bUp ? -1 : 1);
    if (!pConfig || nSelectedSetting < 0 || nOther < 0 || nOther >= GetSettingCount())
        return;
    std::swap(pConfig->servoPositionName[nSelectedSetting], pConfig->servoPositionName[nOther]);
    std::swap(pConfig->servoPositionValues[nSelectedSetting], pConfig->servoPositionValues[nOther]);
    // The selection follows the moved entry, so repeated moves carry the same one along.
    nSelectedSetting = nOther;
    SettingsChanged();
}

// Empty or unchanged names are ignored and do not mark the settings modified.
void CServoControlPanel::OnRenameSetting(const std::string& strNewName) {
    MotorSensorConfig* pConfig = GetConfig();
    if (!pConfig || nSelectedSetting < 0 || nSelectedSetting >= GetSettingCount() || strNewName.empty() ||
        strNewName == pConfig->servoPositionName[nSelectedSetting])
        return;
    pConfig->servoPositionName[nSelectedSetting] = strNewName;
    SettingsChanged();
}

void CServoControlPanel::OnSetToSetting(int nDirection) {
    const int nCount = GetSettingCount();
    if (nCount == 0)
        return;
    if (nDirection != 0) {
        if (nCount < 2)
            return;
        // Adding nCount keeps the remainder from going negative and wraps at both ends: with five
        // entries, previous from 0 gives 4 and next from 4 gives 0.
        nSelectedSetting = (nSelectedSetting + nDirection + nCount) % nCount;
    }
    if (nSelectedSetting < 0)
        return;
    StartRequest(SERVO_SET_TO_SETTING);
}

void CServoControlPanel::OnSaveInSource() {
    if (MotorSensorConfig* pConfig = GetConfig()) {
        ApplyConfigToSource(*pConfig);
        bSettingsModified = false;
        ControlsChanged();
    }
}

void CServoControlPanel::OnLessMore() {
    bMoreControls = !bMoreControls;
    SaveMoreLessSetting(1, bMoreControls);
    ControlsChanged();
}

// New stays enabled even with a full list, where OnNewSetting itself does nothing. Ids without a
// rule here count as enabled.
bool CServoControlPanel::IsSettingButtonEnabled(int nButton) const {
    const int nCount = GetSettingCount();
    const bool bSelected = nSelectedSetting >= 0 && nSelectedSetting < nCount;
    switch (nButton) {
    case IDC_SERVO_NEW:
        return true;
    case IDC_SERVO_REPLACE:
    case IDC_SERVO_DELETE:
    case IDC_SERVO_SET_TO_THIS:
    case IDC_SERVO_RENAME:
        return nCount > 0;
    case IDC_SERVO_MOVE_UP:
        return bSelected && nSelectedSetting > 0;
    case IDC_SERVO_MOVE_DOWN:
        return bSelected && nSelectedSetting < nCount - 1;
    case IDC_SERVO_SET_TO_NEXT:
    case IDC_SERVO_SET_TO_PREV:
        return nCount >= 2;
    case IDC_SERVO_SAVE_IN_SOURCE:
        return bSettingsModified;
    default:
        return true;
    }
}
