// The platform model: which robot family the system programs (the setting "PlatformType"), the
// constant descriptor of each platform with its limits, capabilities and link timings, the small
// queries built on them, and the decoding of the robot's debug-status block, whose layout
// depends on the descriptor. The effective platform is always 0 (RCX), 1 (NXT) or 15 (TETRIX,
// an NXT with TETRIX controllers); every other stored number acts as NXT.
#pragma once
#include "core/settings.h"

#include <cstdint>
#include <string>

enum TPlatformType : int32_t {
    PLATFORM_RCX = 0,
    PLATFORM_NXT = 1,
    PLATFORM_VEX = 2,
    PLATFORM_VEX2 = 3,
    PLATFORM_STM3210E = 4,
    PLATFORM_VEXPRO = 5,
    PLATFORM_ARDUINO = 6,
    PLATFORM_GENERIC = 7,
    PLATFORM_ARM = 8,
    PLATFORM_WINDOWS = 9,
    PLATFORM_TESSNAK = 10,
    PLATFORM_FRC = 11,
    PLATFORM_PIC24 = 12,
    PLATFORM_TETRIX = 15,
    PLATFORM_SX256 = 16,
    PLATFORM_NOT_CHOSEN = 31,
};

struct PlatformDescriptor {
    uint32_t nType;
    const char* pszName;
    int16_t nProgramSlots;
    int16_t nMaxTasks; // also the task entries of the debug-status block
    int16_t nVariableMemory;
    int16_t nMaxSubroutines;
    int16_t nStackEntrySize; // bytes per task-stack entry, the robot's address size
    int16_t nUnused16;
    int16_t nPointerSize;
    int32_t nPointerAlignment;
    int16_t nMotors;
    int16_t nSensors;
    int16_t nServos;
    uint8_t bCollapseTernary;
    uint8_t bPointerDereference;
    uint8_t bAudioMotors;
    uint8_t bBigEndian;
    uint8_t bSensorModes;
    uint8_t b16BitAddresses;
    uint8_t bReplyMasking;
    uint8_t bDatalogRefresh;
    uint8_t bEventsRefresh;
    uint8_t bSerialTower;
    uint8_t bLinkLogFlag;
    uint8_t bSystemParamRefresh;
    uint8_t bByteVariables;
    uint8_t bLongVariables;
    uint8_t bFloatVariables;
    uint8_t bStringVariables;
    uint8_t bUnusedFlag;
    uint8_t bLinkWarmUp;
    int32_t nInterCharTimeout;
    int32_t nLinkTiming;
    int32_t nDownloadTiming;
    int32_t nUploadMessageBytes;
    int32_t nBreakpoints;
    int32_t nMinFailedMessageWait;
    int32_t nLinkDelay;
    uint8_t bLinkConfiguration; // the robot takes link configuration messages (complement, baud, timing)
};

constexpr int kPlatformDescriptorEntries = 31;
// Indexed by platform type; entries without a record are null.
extern const PlatformDescriptor* const g_apPlatformDescriptors[kPlatformDescriptorEntries];

int ClampPlatformType(int nType);
bool IsNxtFamilyPlatform(); // the stored member is 1 or 15
uint32_t PlatformFeatureBit(int nType);
const PlatformDescriptor& GetPlatformDescriptor();
const PlatformDescriptor* GetPlatformDescriptorByType(int nType);
int GetInterCharTimeout();
int GetPlatformLinkDelay();
void GetPlatformFamilyName(std::string& strName);
const char* GetPlatformPreprocessorName();
int GetPollReplyLimit();
void GetDefaultPortName(std::string& strPort);
uint32_t GetPlatformCodeBase();

// Stores a new platform: clamped, saved at once, templates marked for rebuild, memory map made anew.
void SetPlatformType(CVeltraSettings& settings, int nType);
void SetPlatformType(int nType);
// Key "PlatformType", section "Settings", integer, default 31 (not yet chosen).
void SerializePlatformType(CVeltraSettings& settings, int op);

// The link-parameter window's values that InitLinkDefaults fills (the window itself comes with
// the robot tools).
struct CLinkParms {
    int bChanged = 0;
    std::string strPortName;
    int nBaudIndex = 0;
    int bFastMessaging = 0;
    int nParity = 0;
    int nCarrierFrequency = 0;
    int nCarrierChoice = 0;
    int nUSBFirstCharTimeout = 0;
    int nUSBInterCharTimeout = 0;
    int nUSBWriteTimeout = 0;
    // The carrier choice from the frequency: 38 kHz gives 0, any other 2.
    void UpdateCarrierRadio() { nCarrierChoice = nCarrierFrequency == 38 ? 0 : 2; }
};
void InitLinkDefaults(CLinkParms& parms);

// The robot's debug status as last decoded; all zero before the first decode.
struct CDebugTaskEntry {
    int32_t nAddress;
    uint8_t byStackDepth;
    uint8_t byFramePointer;
};
struct CDebugStatusBlock {
    int32_t nState;               // 3 when the robot answered 0xFF
    uint8_t byProgramSlot;        // reply byte 2
    uint8_t byCurrentTask;        // reply byte 3
    int32_t anExceptionValues[3]; // reply bytes 4, 5, 6
    uint8_t byProgramByte;        // reply byte 7
    uint8_t byByte8;              // reply byte 8
    int32_t nExceptionAddress;
    int32_t anTaskStates[20];
    CDebugTaskEntry aTaskEntries[20];
};
extern CDebugStatusBlock DebugStatusBlock;
// Decodes g_strDebugStatusReply; bytes beyond the reply read as 0.
void ParseDebugStatusBlock();
