// The platform descriptors, one constant record per platform type, and the questions the rest
// of the system asks of the current platform.
#include "core/platform_model.h"

#include "core/debugger_services.h"
#include "core/link_services.h"
#include "core/shell_services.h"

namespace {

// clang-format off
//                          type name      slots tasks varmem subs stack u16 ptr align mot sen servo
//                          ternary deref audio bigend modes 16bit mask dlog events serial log sysparm
//                          byte long float string flag warmup  ichar  link  dl  upload bp  fail delay linkcfg
constexpr PlatformDescriptor kRcx = {0, "RCX",  5, 10, 512, 8, 2, 2, 2, 2, 3, 3, 0,
                                     1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0,
                                     1, 1, 1, 0, 0, 1, 15, 70, 300, 100, 8, 45, 5, 1};
#define NXT_LIKE(type, name) {type, name, 1, 20, 15000, 160, 4, 2, 2, 2, 3, 4, 96, \
                              1, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 1, \
                              1, 1, 1, 1, 1, 0, -1, -1, 60, 60, 16, 10, 0, 0}
// Only RCX, NXT and TETRIX are served; the other records keep their type and name and carry
// the NXT values, so nothing that reads one by type finds zero sizes.
constexpr PlatformDescriptor kNxt = NXT_LIKE(1, "NXT");
constexpr PlatformDescriptor kVex = NXT_LIKE(2, "VEX");
constexpr PlatformDescriptor kVex2 = NXT_LIKE(3, "VEX2");
constexpr PlatformDescriptor kStm = NXT_LIKE(4, "STM3210E");
constexpr PlatformDescriptor kVexPro = NXT_LIKE(5, "VEXPRO");
constexpr PlatformDescriptor kArduino = NXT_LIKE(6, "Arduino");
constexpr PlatformDescriptor kGeneric = NXT_LIKE(7, "Generic");
constexpr PlatformDescriptor kArm = NXT_LIKE(8, "ARM");
constexpr PlatformDescriptor kWindows = NXT_LIKE(9, "_WINDOWS");
constexpr PlatformDescriptor kTessnak = NXT_LIKE(10, "Tessnak");
constexpr PlatformDescriptor kFrc = NXT_LIKE(11, "FRC");
constexpr PlatformDescriptor kPic24 = NXT_LIKE(12, "PIC24");
constexpr PlatformDescriptor kTetrix = NXT_LIKE(15, "TETRIX");
constexpr PlatformDescriptor kSx256 = NXT_LIKE(16, "SX256");
#undef NXT_LIKE
// clang-format on

int ValidateStoredPlatform(int n) {
    if ((n >= 0 && n <= 8) || n == 10 || n == 11 || n == 12 || n == 15)
        return n;
    return 1;
}

uint8_t ReplyByte(const std::string& r, size_t i) {
    return i < r.size() ? uint8_t(r[i]) : 0;
}

} // namespace

const PlatformDescriptor* const g_apPlatformDescriptors[kPlatformDescriptorEntries] = {
    &kRcx,   &kNxt,     &kVex,     &kVex2,  &kStm,   &kVexPro, &kArduino, &kGeneric,
    &kArm,   &kWindows, &kTessnak, &kFrc,   &kPic24, nullptr,  nullptr,   &kTetrix,
    &kSx256, nullptr,   nullptr,   nullptr, nullptr, nullptr,  nullptr,   nullptr,
    nullptr, nullptr,   nullptr,   nullptr, nullptr, nullptr,  nullptr,
};

CDebugStatusBlock DebugStatusBlock;

int ClampPlatformType(int nType) {
    return (nType == 0 || nType == 1 || nType == 15) ? nType : 1;
}

bool IsNxtFamilyPlatform() {
    int n = ReadSetting(&CVeltraSettingsData::PlatformType);
    return n == 1 || n == 15;
}

uint32_t PlatformFeatureBit(int nType) {
    static const struct {
        int nType;
        uint32_t nBit;
    } kBits[] = {{0, 0x1},  {1, 0x2},  {2, 0x4},   {3, 0x8},   {4, 0x8},    {5, 0x8},    {12, 0x8},
                 {6, 0x40}, {7, 0x40}, {10, 0x40}, {8, 0x100}, {11, 0x800}, {15, 0x8000}};
    for (const auto& b : kBits)
        if (b.nType == nType)
            return b.nBit;
    return 0x2;
}

const PlatformDescriptor& GetPlatformDescriptor() {
    return *g_apPlatformDescriptors[GetPlatformType()];
}

const PlatformDescriptor* GetPlatformDescriptorByType(int nType) {
    if (nType < 0 || nType >= kPlatformDescriptorEntries)
        return nullptr;
    return g_apPlatformDescriptors[nType];
}

int GetInterCharTimeout() {
    if (GetPlatformType() == PLATFORM_RCX)
        return ReadSetting(&CVeltraSettingsData::InterCharTimeout);
    return GetPlatformDescriptor().nInterCharTimeout;
}

int GetPlatformLinkDelay() {
    return GetPlatformType() == PLATFORM_RCX ? 45 : GetPlatformDescriptor().nLinkDelay;
}

void GetPlatformFamilyName(std::string& strName) {
    strName = GetPlatformType() == PLATFORM_TETRIX ? "NXT" : GetPlatformDescriptor().pszName;
}

const char* GetPlatformPreprocessorName() {
    return GetPlatformType() == PLATFORM_TETRIX ? "TETRIX" : GetPlatformDescriptor().pszName;
}

int GetPollReplyLimit() {
    return IsNxtFamilyPlatform() ? 400 : GetPlatformDescriptor().nUploadMessageBytes;
}

void GetDefaultPortName(std::string& strPort) {
    if (GetPlatformType() == PLATFORM_RCX)
        GetRcxTowerPort(strPort);
    else
        GetLastNxtConnectionName(strPort);
}

uint32_t GetPlatformCodeBase() {
    return GetPlatformType() == PLATFORM_RCX ? 0 : g_nMemoryMapLocation + 4;
}

void SetPlatformType(CVeltraSettings& settings, int nType) {
    {
        CSettingsWriteGuard guard;
        settings.PlatformType = ClampPlatformType(nType);
        SerializePlatformType(settings, PROFILE_SAVE);
        MarkTemplatesNeedRebuild();
        // The map is the debugger's: made once the settings lock is released.
        RunAfterSettingsWrite(CreateProgramMemoryMap);
    }
}
void SetPlatformType(int nType) {
    SetPlatformType(theSettings, nType);
}

// The stored type is kept (validated and clamped) and the chosen one is saved, so the user's
// platform survives from one run to the next.
void SerializePlatformType(CVeltraSettings& settings, int op) {
    CSettingsWriteGuard guard;
    int32_t nCopy = settings.PlatformType;
    ProfileInt(op, "Settings", "PlatformType", 31, nCopy);
    nCopy = ClampPlatformType(ValidateStoredPlatform(nCopy));
    if (nCopy != settings.PlatformType)
        SetPlatformType(settings, nCopy);
    settings.PlatformType = ClampPlatformType(settings.PlatformType);
}

void InitLinkDefaults(CLinkParms& parms) {
    parms.bChanged = 0;
    GetDefaultPortName(parms.strPortName);
    if (GetPlatformType() == PLATFORM_RCX) {
        CVeltraSettingsData s = TakeSettingsSnapshot();
        parms.nBaudIndex = ClampBaudIndex(s.BaudRate);
        parms.bFastMessaging = s.FastMessaging;
        parms.nParity = s.ParityType;
        parms.nCarrierFrequency = s.sUsbCxrFrequency;
        parms.UpdateCarrierRadio();
        parms.nUSBFirstCharTimeout = s.USBFirstCharTimeout;
        parms.nUSBInterCharTimeout = s.USBInterCharTimeout;
        parms.nUSBWriteTimeout = s.USBWriteTimeout;
    } else {
        parms.nBaudIndex = 6;
        parms.bFastMessaging = 1;
        parms.nParity = 0;
        parms.nCarrierFrequency = 0;
        parms.UpdateCarrierRadio();
        parms.nUSBFirstCharTimeout = parms.nUSBInterCharTimeout = parms.nUSBWriteTimeout = 0;
    }
}

// Reply byte 0 is the status byte and is not read. A reply shorter than the block reads as
// zero bytes past its end (the NXT block's last task entry lies one byte beyond the padded reply).
void ParseDebugStatusBlock() {
    const std::string& r = g_strDebugStatusReply;
    CDebugStatusBlock& b = DebugStatusBlock;
    b = CDebugStatusBlock();
    b.nState = ReplyByte(r, 1);
    if (b.nState == 0xFF) {
        b.nState = 3;
        return;
    }
    const PlatformDescriptor& d = GetPlatformDescriptor();
    auto Word = [&](size_t i) -> int32_t {
        uint8_t lo = ReplyByte(r, i), hi = ReplyByte(r, i + 1);
        if (d.bBigEndian)
            std::swap(lo, hi);
        return int32_t(lo | (hi << 8));
    };
    b.byProgramSlot = ReplyByte(r, 2);
    b.byCurrentTask = ReplyByte(r, 3);
    for (int i = 0; i < 3; ++i)
        b.anExceptionValues[i] = ReplyByte(r, 4 + size_t(i));
    b.byProgramByte = ReplyByte(r, 7);
    b.byByte8 = ReplyByte(r, 8);
    uint32_t nBase = GetPlatformCodeBase();
    b.nExceptionAddress = Word(9);
    if (!d.b16BitAddresses && b.nExceptionAddress != 0)
        b.nExceptionAddress = int32_t(uint32_t(b.nExceptionAddress) + nBase);
    int nTasks = d.nMaxTasks < 20 ? d.nMaxTasks : 20;
    for (int i = 0; i < nTasks; ++i)
        b.anTaskStates[i] = ReplyByte(r, 11 + size_t(i));
    bool bNxt = IsNxtFamilyPlatform();
    size_t pos = 11 + size_t(nTasks);
    for (int i = 0; i < nTasks; ++i, pos += 4) {
        int32_t nAddress = Word(pos);
        if (bNxt && nAddress != 0 && nBase != 0x10000000)
            nAddress = int32_t(uint32_t(nAddress) + nBase);
        b.aTaskEntries[i].nAddress = nAddress;
        b.aTaskEntries[i].byStackDepth = ReplyByte(r, pos + 2);
        b.aTaskEntries[i].byFramePointer = ReplyByte(r, pos + 3);
    }
}
