// The robot configuration value: defaults, slot presence, default names and the normalisation
// of motor types. Default names are handed out in chain order (port-major, then position), so
// the k-th HTMotor controller owns "motorD" + 2k and the next, the k-th HTServo "servo" + 6k + 1.
#include "core/robot_config.h"

#include "core/settings.h"

#include <cstring>

namespace {

// GetPlatformType returns only 0, 1 or 15, so this holds for 1 and 15.
bool IsNxtFamilyRobot() {
    return GetPlatformType() != 0;
}

// The twelve names of controller motors, two per HTMotor controller.
const char* const kControllerMotorNames[12] = {"motorD", "motorE", "motorF", "motorG", "motorH", "motorI",
                                               "motorJ", "motorK", "motorL", "motorM", "motorN", "motorO"};

// How many controllers of a type stand before chain place (port, position).
int CountControllersBefore(const int32_t* hubType, int nHub, int32_t nType) {
    // nHub itself is left out of the count, so the first controller of a type gets 0. With hubType
    // starting 1, 2, 1, the call for nHub 2 and type 1 gives 1. Hub indexes rise port by port and
    // then by position, which is what makes this chain order.
    int k = 0;
    for (int i = 0; i < nHub; ++i)
        if (hubType[i] == nType)
            ++k;
    return k;
}

bool IsMotorIndex(int nIndex) {
    return nIndex >= 0 && nIndex < kConfigMotors;
}
bool IsServoIndex(int nIndex) {
    return nIndex >= 0 && nIndex < kConfigServos;
}

} // namespace

MotorSensorConfig::MotorSensorConfig() {
    blockLineCount = 0;
    Reset();
}

// Sets every member except strGeneratedText. The result depends on the platform selected at the
// time of the call, so a configuration reset under platform 0 differs from one reset under 1 or
// 15.
void MotorSensorConfig::Reset() {
    nPSCtrl = 0;
    nCamera = 0;
    // A fresh record also clears the source position and nSpare, which the later motor loop does
    // not touch.
    for (auto& record : motor)
        record = MotorConfigRecord();
    for (int i = 0; i < kConfigSensors; ++i) {
        sensorPosition[i] = g_posNone;
        sensorMode[i] = -1;
        secondSensorPort[i] = -1;
    }
    for (int i = 0; i < kConfigServos; ++i)
        servoPosition[i] = g_posNone;
    std::memset(servoPositionValues, 0, sizeof servoPositionValues);
    servoPositionCount = 0;
    joystickCount = 1;
    wizardType = 0;
    driveType = 0;
    driveFirstAxis = 0;
    driveSecondAxis = 0;
    driveJoystick = 0;
    for (auto& n : hubType)
        n = hubNone;
    grabberType = 0;
    for (auto& n : grabberButton)
        n = 0;
    blockLineCount = 0;
    warningFlags = 0;

    for (auto& strName : servoPositionName)
        strName.clear();
    // On platforms 1 and 15 the first three motors get type 1 with encoder and pidControl set; on
    // platform 0 all forty stay at type 0 with both flags clear.
    const bool bNxt = IsNxtFamilyRobot();
    for (int i = 0; i < kConfigMotors; ++i) {
        motorName[i].clear();
        motor[i].type = (bNxt && i < 3) ? 1 : 0;
        motor[i].reversed = 0;
        motor[i].encoder = IsNxtMotorPortForModel(i);
        motor[i].pidControl = IsNxtMotorPort(i);
    }
    // Lets the next unforced ApplyHubDefaults hand out names again, now that all names are empty.
    bDefaultsApplied = false;
    for (int i = 0; i < kConfigSensors; ++i) {
        sensorName[i].clear();
        sensorType[i] = -1;
    }
    for (int i = 0; i < kConfigServos; ++i) {
        servoName[i].clear();
        servoType[i] = 0;
        servoSpare[i] = 0x00FF0000;
    }
}

// Source positions say where a line stood, not what the robot is; the generated text and the
// defaults-applied flag are bookkeeping.
bool MotorSensorConfig::operator==(const MotorSensorConfig& other) const {
    // The arrays are taken by reference, so std::size sees their real length; passed as pointers
    // they would not compile here.
    auto equalArrays = [](const auto& a, const auto& b) {
        for (size_t i = 0; i < std::size(a); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    };
    if (nPSCtrl != other.nPSCtrl || nCamera != other.nCamera)
        return false;
    // Compared field by field because a whole-record comparison would bring in the source
    // position. A field added to MotorConfigRecord has to be added here too.
    for (int i = 0; i < kConfigMotors; ++i) {
        const MotorConfigRecord& a = motor[i];
        const MotorConfigRecord& b = other.motor[i];
        if (a.type != b.type || a.encoder != b.encoder || a.pidControl != b.pidControl ||
            a.reversed != b.reversed || a.nSpare != b.nSpare)
            return false;
    }
    if (!equalArrays(sensorType, other.sensorType) || !equalArrays(sensorMode, other.sensorMode) ||
        !equalArrays(servoType, other.servoType) || !equalArrays(servoSpare, other.servoSpare))
        return false;
    if (std::memcmp(servoPositionValues, other.servoPositionValues, sizeof servoPositionValues) != 0)
        return false;
    if (servoPositionCount != other.servoPositionCount || joystickCount != other.joystickCount ||
        wizardType != other.wizardType || driveType != other.driveType ||
        driveFirstAxis != other.driveFirstAxis || driveSecondAxis != other.driveSecondAxis ||
        driveJoystick != other.driveJoystick || grabberType != other.grabberType ||
        blockLineCount != other.blockLineCount || warningFlags != other.warningFlags)
        return false;
    if (!equalArrays(hubType, other.hubType) || !equalArrays(grabberButton, other.grabberButton) ||
        !equalArrays(secondSensorPort, other.secondSensorPort))
        return false;
    return equalArrays(motorName, other.motorName) && equalArrays(sensorName, other.sensorName) &&
           equalArrays(servoName, other.servoName) && equalArrays(servoPositionName, other.servoPositionName);
}

int32_t MotorSensorConfig::MotorController(int nIndex) const {
    if (nIndex < 3 || nIndex > 34)
        return hubNone;
    // Undoes MotorIndex. For index 14, 14 - 3 = 11 gives port 11 / 8 = 1 and position (11 % 8) / 2
    // = 1, so hubType[5] is read. The range test above keeps the hub index within 0..15.
    const int nPort = (nIndex - 3) / 8;
    const int nPosition = ((nIndex - 3) % 8) / 2;
    return hubType[HubIndex(nPort, nPosition)];
}

int32_t MotorSensorConfig::ServoController(int nIndex) const {
    if (!IsServoIndex(nIndex))
        return hubNone;
    // Undoes ServoIndex: 77 is port 2 with remainder 13, hence position 1 and hubType[9]; the
    // channel left over is 5.
    return hubType[HubIndex(nIndex / 32, (nIndex % 32) / 8)];
}

// No upper bound is tested here, since MotorController returns hubNone above 34. The brick's three
// ports count as present on all platforms, while controller slots need platform 15.
bool MotorSensorConfig::IsMotorSlotPresent(int nIndex) const {
    if (nIndex < 0)
        return false;
    if (nIndex < 3)
        return true;
    return GetPlatformType() == 15 && MotorController(nIndex) == hubHTMotor;
}

bool MotorSensorConfig::IsServoChannelPresent(int nIndex) const {
    if (GetPlatformType() != 15 || !IsServoIndex(nIndex))
        return false;
    const int32_t nType = ServoController(nIndex);
    // An HTServo controller takes up eight indexes but has only channels 0..5, so index 6 on it is
    // absent; an MSServo controller has all eight.
    return (nType == hubHTServo && nIndex % 8 < 6) || nType == hubMSServo;
}

bool MotorSensorConfig::HasControllerOnPort(int nPort) const {
    if (nPort < 0 || nPort >= kConfigHubPorts)
        return false;
    for (int c = 0; c < kConfigHubPositions; ++c) {
        const int32_t nType = hubType[HubIndex(nPort, c)];
        // The range runs from hubHTMotor to hubNXTSlave; numbers outside it do not count as a
        // controller.
        if (nType >= 1 && nType <= 6)
            return true;
    }
    return false;
}

bool MotorSensorConfig::IsNxtMotorPort(int nIndex) {
    return IsNxtFamilyRobot() && nIndex >= 0 && nIndex < 3;
}

bool MotorSensorConfig::IsNxtMotorPortForModel(int nIndex) {
    return IsNxtMotorPort(nIndex);
}

// Brick ports get an empty string, because MotorController returns hubNone below 3. That check
// also keeps the index arithmetic below within range.
std::string MotorSensorConfig::GetMotorPortName(int nIndex) const {
    if (!IsNxtFamilyRobot() || MotorController(nIndex) != hubHTMotor)
        return "";
    const int nHub = HubIndex((nIndex - 3) / 8, ((nIndex - 3) % 8) / 2);
    const int k = CountControllersBefore(hubType, nHub, hubHTMotor);
    // Two names per controller. With HTMotor controllers at hubs 0 and 4, index 12 lies on hub 4,
    // so k is 1 and the name is entry 2 + 1 = 3, "motorG". A seventh controller would start at
    // entry 12 and gets no names.
    const int nName = 2 * k + (nIndex - 3) % 2;
    return nName < 12 ? kControllerMotorNames[nName] : "";
}

std::string MotorSensorConfig::GetServoName(int nIndex) const {
    if (!IsNxtFamilyRobot() || ServoController(nIndex) != hubHTServo)
        return "";
    const int nChannel = nIndex % 8;
    if (nChannel >= 6)
        return "";
    const int nHub = HubIndex(nIndex / 32, (nIndex % 32) / 8);
    // Channel 2 of the second HTServo controller gives 1 + 2 + 6 = 9, "servo9". A fifth controller
    // would start at 25, past the limit, and gets an empty string.
    const int nNumber = 1 + nChannel + 6 * CountControllersBefore(hubType, nHub, hubHTServo);
    return nNumber <= 24 ? "servo" + std::to_string(nNumber) : "";
}

// Changes flags only and leaves record.type alone. Types 0 and 1 keep the flags as they are, and
// reversed is set for type 5 but not cleared for the others.
void MotorSensorConfig::SetMotorTypeFlags(int nIndex, int nType) {
    if (!IsMotorIndex(nIndex))
        return;
    MotorConfigRecord& record = motor[nIndex];
    switch (nType) {
    case 0:
    case 1:
        break;
    case 4:
    case 7:
        record.pidControl = 1;
        break;
    case 5:
        record.reversed = 1;
        break;
    default: // 2 (audio), 3 and 6 (open loop), anything unknown
        record.pidControl = 0;
        break;
    }
}

// Works from the stored type and can be repeated: once folded, the type is 0, 1 or 2, and a second
// call changes nothing more.
void MotorSensorConfig::NormalizeMotorType(int nIndex) {
    if (!IsMotorIndex(nIndex))
        return;
    MotorConfigRecord& record = motor[nIndex];
    switch (record.type) {
    case 0:
    case 2:
        record.pidControl = 0;
        record.reversed = 0;
        break;
    case 1:
        break;
    case 3:
    case 6:
        record.pidControl = 0;
        record.type = 1;
        break;
    case 4:
    case 7:
        record.pidControl = 1;
        record.type = 1;
        break;
    case 5:
        record.reversed = 1;
        record.type = 1;
        break;
    default: // a type the tables do not know: an equipped motor
        record.type = 1;
        break;
    }
    // Runs after the fold, so the type is 0, 1 or 2 by now. A former type 7 arrives here as 1,
    // which leaves the pidControl just set untouched; passing the old type 3 or 6 would also be
    // harmless, as it clears the same flag.
    SetMotorTypeFlags(nIndex, record.type);
}

void MotorSensorConfig::ApplyDefaultMotorName(int nIndex) {
    if (!IsMotorIndex(nIndex))
        return;
    MotorConfigRecord& record = motor[nIndex];
    // A name already given is kept, and type 2 or a type outside 0..7 gets none.
    if (record.type == 2 || record.type < 0 || record.type > 7 || !motorName[nIndex].empty())
        return;
    const std::string strDefault = GetMotorPortName(nIndex);
    if (strDefault.empty())
        return;
    motorName[nIndex] = strDefault;
    // Naming an empty slot also equips it. Only controller motors, index 3 and up, have a default
    // name, so both flags come out 0 here.
    if (record.type == 0) {
        record.type = 1;
        record.encoder = IsNxtMotorPortForModel(nIndex);
        record.pidControl = IsNxtMotorPort(nIndex);
    }
}

// Unlike the motor version, this leaves the type alone. When no default exists, GetServoName
// returns an empty string and the name stays empty.
void MotorSensorConfig::ApplyDefaultServoName(int nIndex) {
    if (!IsServoIndex(nIndex))
        return;
    if ((servoType[nIndex] == 0 || servoType[nIndex] == 1) && servoName[nIndex].empty())
        servoName[nIndex] = GetServoName(nIndex);
}

// The default is worked out from the present hubType, so clear names before changing controllers.
// If "motorF" was the default on hub 4 and the HTMotor controller on hub 0 is then removed, the
// default becomes "motorD" and "motorF" is kept as if typed by the user.
void MotorSensorConfig::ClearDefaultMotorName(int nIndex) {
    if (IsMotorIndex(nIndex) && !motorName[nIndex].empty() && motorName[nIndex] == GetMotorPortName(nIndex))
        motorName[nIndex].clear();
}

void MotorSensorConfig::ClearDefaultServoName(int nIndex) {
    if (IsServoIndex(nIndex) && !servoName[nIndex].empty() && servoName[nIndex] == GetServoName(nIndex))
        servoName[nIndex].clear();
}

void MotorSensorConfig::ClearDefaultNames() {
    for (int i = 0; i < kConfigMotors; ++i)
        ClearDefaultMotorName(i);
    for (int i = 0; i < kConfigServos; ++i)
        ClearDefaultServoName(i);
}

void MotorSensorConfig::ApplyHubDefaults(bool bForce) {
    if (bDefaultsApplied && !bForce)
        return;
    // Set even when no controller is found. Controllers added afterwards get names only through
    // bForce, which can be repeated because existing names are kept.
    bDefaultsApplied = true;
    for (int p = 0; p < kConfigHubPorts; ++p)
        for (int c = 0; c < kConfigHubPositions; ++c) {
            const int32_t nType = hubType[HubIndex(p, c)];
            if (nType == hubHTMotor) {
                ApplyDefaultMotorName(MotorIndex(p, c, 0));
                ApplyDefaultMotorName(MotorIndex(p, c, 1));
            } else if (nType == hubHTServo) {
                // Channels 6 and 7 are tried as well, but have no default name and stay unnamed.
                for (int n = 0; n < 8; ++n)
                    ApplyDefaultServoName(ServoIndex(p, c, n));
            }
        }
}

void CopyMotorSensorConfig(MotorSensorConfig& dst, const MotorSensorConfig& src) {
    if (&dst == &src)
        return;
    // The whole object is assigned and two members are then put back, so a new member is copied
    // without further work here. One that should stay the target's own must be saved and restored
    // like these.
    const std::string strGenerated = dst.strGeneratedText;
    const bool bApplied = dst.bDefaultsApplied;
    dst = src;
    dst.strGeneratedText = strGenerated;
    dst.bDefaultsApplied = bApplied;
}

// Clears the default motor names too, not just those of servos.
void ClearDefaultServoNames(MotorSensorConfig& config) {
    config.ClearDefaultNames();
}

void CheckPortPlacementForPlatform(MotorSensorConfig& config, bool bReset) {
    if (bReset)
        config.warningFlags = 0;
}
