/*
 * Builds the controller message byte by byte and carries out the station's program and file
 * requests through the transport it is given. StartControllerMessage must come first because it
 * clears the whole buffer; PutJoystickBytes then fills one controller's bytes at its offset, and
 * SendControllerMessage writes the result to a mailbox. The pause flag is defined here, but these
 * functions do not consult it, so honouring it is up to their callers.
 */
#include "debugger/joystick_station.h"

#include "platform/nxt/nxt_transport.h"

#include <algorithm>
#include <cstring>

bool g_bCommLinkPaused = false;

using platform::JoystickState;

void GetControllerModeFlags(int nMode, uint8_t& nUserMode, uint8_t& nStopPgm) {
    // The two flags are independent: tele-op ready gives 1 and 1, tele-op running 1 and 0,
    // autonomous running 0 and 0, and the remaining modes 0 and 1.
    nUserMode = nMode == MODE_TELEOP_READY || nMode == MODE_TELEOP_RUNNING ? 1 : 0;
    nStopPgm = nMode == MODE_AUTONOMOUS_RUNNING || nMode == MODE_TELEOP_RUNNING ? 0 : 1;
}

void PutJoystickBytes(const JoystickState& state, uint8_t* p) {
    p[0] = uint8_t(state.lX);
    p[1] = uint8_t(state.lY);
    p[2] = uint8_t(state.lZ);
    p[3] = uint8_t(state.lRz);
    p[4] = 0;
    // The high bit of a button's byte marks it as pressed. Buttons 0 and 2 held down give 0x05.
    for (int n = 0; n < 8; ++n)
        if (state.rgbButtons[n] & 0x80)
            p[4] |= uint8_t(1 << n);
    p[5] = uint8_t(((state.rgbButtons[8] & 0x80) ? 1 : 0) | ((state.rgbButtons[9] & 0x80) ? 2 : 0));
    // The hat angle is in hundredths of a degree, so 9000 becomes direction 2; a negative angle
    // means centred.
    p[6] = state.rgdwPOV[0] < 0 ? 0xFF : uint8_t(state.rgdwPOV[0] / 4500);
}

void StartControllerMessage(int nMode, uint8_t* pMessage) {
    std::memset(pMessage, 0, kJoystickMessageSize);
    // The hat bytes are 3 + 6 = 9 and 3 + 7 + 6 = 16. They are set after the memset, which would
    // otherwise wipe them.
    for (int j = 0; j < 2; ++j)
        pMessage[kJoystickBytesOffset + kJoystickBytesSize * j + 6] = 0xFF;
    GetControllerModeFlags(nMode, pMessage[1], pMessage[2]);
}

bool ModeSendsControllers(bool bGameMode, int nMode) {
    return !bGameMode || nMode == MODE_TELEOP_RUNNING;
}

void SendControllerMessage(platform::nxt::CKestrafon& transport, int nMailbox, const uint8_t* pMessage,
                           bool bAudible) {
    if (bAudible)
        transport.playTone(1500, 65);
    transport.messageWrite(nMailbox, kJoystickMessageSize, pMessage, false);
}

bool IsStartableName(const std::string& strName) {
    // Searching from index 1 rejects ".rxe" but accepts "a.rxe".
    return strName.size() > 1 && strName.find('.', 1) != std::string::npos;
}

void ApplyControllerMode(platform::nxt::CKestrafon& transport, int nMode, const std::string& strAutonomous,
                         const std::string& strTeleop) {
    if (nMode == MODE_ALL_STOPPED)
        transport.stopProgram();
    else if (nMode == MODE_AUTONOMOUS_READY && IsStartableName(strAutonomous))
        transport.startProgram(strAutonomous, 0);
    else if (nMode == MODE_TELEOP_READY && IsStartableName(strTeleop))
        transport.startProgram(strTeleop, 0);
}

bool ReadAutonomousProgram(platform::nxt::CKestrafon& transport, std::string& strName) {
    std::string strRunning;
    transport.getCurrentProgramName(strRunning);
    // An empty name is what counts as no running program; the call's own result is not used.
    if (!strRunning.empty()) {
        strName = strRunning;
        return true;
    }
    transport.getDefaultProgramName(strName);
    return false;
}

bool ListTeleopPrograms(platform::nxt::CKestrafon& transport, std::vector<std::string>& names) {
    names.clear();
    platform::nxt::CNxtFileList list;
    if (!transport.listFiles("*.rxe", list))
        return false;
    for (int i = 0; i < list.nCount; ++i)
        names.push_back(list.astrNames[i]);
    return true;
}

std::string ReadTeleopConfigFile(platform::nxt::CKestrafon& transport, const std::string& strFile) {
    int nSize = 0, nSecond = 0;
    if (!transport.fileExists(strFile))
        return kNoTeleopPgm;
    if (!transport.getFileSize(strFile, nSize, nSecond) || nSize < 0)
        return "Bad File Size";
    // At most 50 of the 51 zeroed bytes are filled, so the text always ends in a zero. An empty
    // file skips the read and gives an empty string.
    char buffer[51] = {};
    if (nSize > 0 && !transport.readFile(strFile, reinterpret_cast<uint8_t*>(buffer), std::min(nSize, 50)))
        return "Bad File Read";
    return buffer;
}

void WriteTeleopConfigFile(platform::nxt::CKestrafon& transport, const std::string& strFile,
                           const std::string& strProgram) {
    // The old file has to go before the new one is written; if deleting it fails, nothing is
    // written and the old name stays.
    if (transport.fileExists(strFile) && !transport.deleteFile(strFile, false))
        return;
    if (strProgram.empty() || strProgram == kNoTeleopPgm || strProgram == kNotPolled)
        return;
    transport.writeFile(strFile, reinterpret_cast<const uint8_t*>(strProgram.data()), int(strProgram.size()),
                        true);
}
