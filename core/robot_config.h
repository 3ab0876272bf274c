// The robot configuration: which motors, sensors, servos and daisy-chained controllers a robot
// has, what they are called and how they behave. One value type, edited by the setup sheet and
// the configuration wizard, written into and read back from the `#pragma config` block of a
// program (core/config_pragma.h), and kept by the compiled program for its set-up code.
//
// Indexes (all zero-based):
//   motors   0..2 the brick's ports A, B, C; 3 + 8p + 2c + m the motor m (0..1) of the controller
//            at chain position c (0..3) on sensor port p (0..3); 35..39 never exist.
//   sensors  0..3 the sensor ports S1..S4 (RCX: S1..S3).
//   servos   32p + 8c + n, channel n (0..7).
//   hubType  4p + c: 0 none, 1 HTMotor, 2 HTServo, 3 HTTouch, 4 MSServo, 5 MSMotor, 6 NXTSlave.
#pragma once
#include "core/syntax_object.h"

#include <cstdint>
#include <string>

enum : int {
    kConfigMotors = 40,
    kConfigSensors = 34,
    kConfigServos = 128,
    kConfigServoPositions = 40,
    kConfigServoPositionValues = 8,
    kConfigHubPorts = 4,
    kConfigHubPositions = 4,
    kConfigHubs = kConfigHubPorts * kConfigHubPositions,
};

// Controller types of the daisy chain.
enum : int32_t {
    hubNone = 0,
    hubHTMotor = 1,
    hubHTServo = 2,
    hubHTTouch = 3,
    hubMSServo = 4,
    hubMSMotor = 5,
    hubNXTSlave = 6,
};

struct MotorConfigRecord {
    int32_t type = 0; // a motor-type value of the device tables
    int32_t encoder = 0;
    int32_t pidControl = 0;
    int32_t reversed = 0;
    CSourcePosition position; // of the motor's `#pragma config` line
    int32_t nSpare = 0;
};

class MotorSensorConfig {
  public:
    MotorSensorConfig();

    // The defaults of a new configuration (motors A, B and C equipped on NXT and TETRIX).
    void Reset();

    bool operator==(const MotorSensorConfig& other) const;
    bool operator!=(const MotorSensorConfig& other) const { return !(*this == other); }

    // Index formulas.
    static int MotorIndex(int nPort, int nPosition, int nMotor) {
        return 3 + 8 * nPort + 2 * nPosition + nMotor;
    }
    static int ServoIndex(int nPort, int nPosition, int nChannel) {
        return 32 * nPort + 8 * nPosition + nChannel;
    }
    static int HubIndex(int nPort, int nPosition) { return 4 * nPort + nPosition; }
    // The controller type that a controller motor index (3..34) or a servo index lies on; 0 for
    // any other index.
    int32_t MotorController(int nIndex) const;
    int32_t ServoController(int nIndex) const;

    // Slot presence on the current platform with the current controllers.
    bool IsMotorSlotPresent(int nIndex) const;
    bool IsServoChannelPresent(int nIndex) const;
    bool HasControllerOnPort(int nPort) const;
    // The default encoder and PID flags: NXT or TETRIX and one of the brick's ports.
    static bool IsNxtMotorPort(int nIndex);
    static bool IsNxtMotorPortForModel(int nIndex);

    // Default names: "motorD".."motorO" for the motors of the first six HTMotor controllers,
    // "servo1".."servo24" for the channels 0..5 of the first four HTServo controllers.
    std::string GetMotorPortName(int nIndex) const;
    std::string GetServoName(int nIndex) const;

    void SetMotorTypeFlags(int nIndex, int nType);
    // Folds the speed-control, open-loop and reversed types into type 1 with flags.
    void NormalizeMotorType(int nIndex);
    void ApplyDefaultMotorName(int nIndex);
    void ApplyDefaultServoName(int nIndex);
    // Default names are not written back into the program.
    void ClearDefaultMotorName(int nIndex);
    void ClearDefaultServoName(int nIndex);
    void ClearDefaultNames();
    // Gives the controllers' motors and servos their default names, once after Reset unless forced.
    void ApplyHubDefaults(bool bForce);

    std::string motorName[kConfigMotors];
    std::string sensorName[kConfigSensors];
    std::string servoName[kConfigServos];
    std::string servoPositionName[kConfigServoPositions];

    int32_t nPSCtrl;
    int32_t nCamera;
    MotorConfigRecord motor[kConfigMotors];
    int32_t sensorType[kConfigSensors]; // -1 none
    CSourcePosition sensorPosition[kConfigSensors];
    int32_t sensorMode[kConfigSensors]; // -1 after Reset
    int32_t servoType[kConfigServos];   // 0 none, 1 standard
    int32_t servoSpare[kConfigServos];  // 0x00FF0000 after Reset; nothing else reads them
    CSourcePosition servoPosition[kConfigServos];
    uint8_t servoPositionValues[kConfigServoPositions][kConfigServoPositionValues];
    int32_t servoPositionCount;
    int32_t joystickCount;
    int32_t wizardType; // 0 none, 1 NXT, 2 TETRIX
    int32_t driveType;  // 0 none, 1 Arcade2, 2 Arcade4, 3 Tankbot (the wizard also uses 4)
    int32_t driveFirstAxis;
    int32_t driveSecondAxis;
    int32_t driveJoystick; // the game controller number, 0 none
    int32_t hubType[kConfigHubs];
    int32_t grabberType;                      // 0 Analog, 1 Digital1Pair, 2 Digital2Pair
    int32_t grabberButton[4];                 // the wizard's button controls of the grabber arm
    int32_t secondSensorPort[kConfigSensors]; // -1 none; other platform families only
    int32_t blockLineCount;                   // lines of the configuration block, set by parsing and writing
    int32_t warningFlags;         // once-per-edit port-placement warnings of other platform families
    bool bDefaultsApplied;        // ApplyHubDefaults ran since the last Reset
    std::string strGeneratedText; // the last text of the block writer
};

// Copies the values and the four name arrays (the generated text and the defaults-applied flag
// stay the target's own).
void CopyMotorSensorConfig(MotorSensorConfig& dst, const MotorSensorConfig& src);
// The name the setup sheet and the wizard use for ClearDefaultNames.
void ClearDefaultServoNames(MotorSensorConfig& config);
// With bReset, clears the once-per-edit warning flags; the live platforms check nothing else.
void CheckPortPlacementForPlatform(MotorSensorConfig& config, bool bReset);
