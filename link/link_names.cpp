// The fallback names of the link: what the link must know of the opcode set to frame, receive
// and log messages before code generation registers its full tables.
#include "link/link_names.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_namingMutex;
LinkNamingServices g_services;

LinkNamingServices Services() {
    std::lock_guard<std::mutex> guard(g_namingMutex);
    return g_services;
}

// Byte length of every opcode, opcode byte included (row = high digit).
const uint8_t kOpcodeLengths[256] = {
    1, 3, 27, 4,  4,  6,  1, 1,  7,  7,  7,  7,  7, 7,  7,  7,  // 0x
    1, 4, 3,  4,  1,  6,  1, 2,  7,  7,  7,  7,  7, 7,  7,  7,  // 1x
    1, 4, 1,  4,  1,  6,  7, 2,  6,  8,  4,  3,  4, 4,  1,  1,  // 2x
    7, 7, 7,  7,  10, 1,  5, 10, 7,  7,  7,  7,  1, 10, 10, 10, // 3x
    1, 1, 3,  4,  1,  6,  1, 4,  7,  7,  7,  7,  7, 7,  7,  7,  // 4x
    1, 2, 1,  10, 1,  10, 1, 9,  4,  4,  4,  4,  4, 4,  4,  4,  // 5x
    1, 2, 3,  4,  1,  6,  1, 14, 8,  8,  8,  8,  8, 8,  8,  8,  // 6x
    1, 2, 3,  1,  1,  6,  5, 2,  1,  9,  4,  1,  1, 7,  6,  7,  // 7x
    1, 2, 3,  3,  1,  1,  1, 2,  7,  1,  1,  1,  7, 7,  1,  1,  // 8x
    1, 1, 3,  4,  1,  1,  1, 2,  1,  1,  7,  10, 2, 2,  7,  7,  // 9x
    7, 2, 3,  16, 5,  6,  4, 7,  10, 10, 10, 7,  7, 7,  7,  7,  // Ax
    1, 2, 3,  4,  5,  6,  1, 2,  5,  5,  5,  5,  5, 5,  5,  5,  // Bx
    1, 2, 3,  10, 1,  7,  1, 3,  4,  4,  4,  4,  4, 4,  4,  4,  // Cx
    1, 2, 3,  7,  4,  1,  1, 1,  5,  5,  5,  5,  5, 5,  5,  5,  // Dx
    1, 2, 3,  6,  5,  6,  6, 8,  1,  7,  1,  1,  1, 1,  8,  15, // Ex
    6, 8, 3,  4,  5,  5,  1, 2,  7,  7,  7,  7,  7, 7,  7,  7,  // Fx
};

// Message opcodes: type 1 always a message, 2 a message whose opcode flips, 3 a set-message
// opcode; every opcode not listed is a program instruction only. Names where the opcode has one.
struct MessageEntry {
    uint8_t nOpcode;
    uint8_t nType;
    const char* pszName;
};
const MessageEntry kMessages[] = {
    {0x01, 1, "DebugGetStatus"},
    {0x02, 1, "opcdDownloadJoysticks"},
    {0x03, 1, "DirectEvent"},
    {0x04, 1, "Get4ByteValue"},
    {0x05, 1, "="},
    {0x06, 1, "ClearAllEvents"},
    {0x07, 1, nullptr},
    {0x10, 1, "Alive"},
    {0x12, 1, "GetValue"},
    {0x13, 1, nullptr},
    {0x14, 1, nullptr},
    {0x15, 1, "GetVersion"},
    {0x16, 1, "DebugClearException"},
    {0x20, 1, "getMemoryMap"},
    {0x21, 1, "UploadPixelLCD"},
    {0x22, 1, "UploadVEXLCD"},
    {0x23, 1, nullptr},
    {0x24, 2, nullptr},
    {0x25, 1, "StartTaskDL"},
    {0x32, 1, nullptr},
    {0x40, 1, "deleteAllTasks"},
    {0x42, 1, nullptr},
    {0x44, 2, nullptr},
    {0x45, 1, "TransferData"},
    {0x46, 1, "uploadEventMap"},
    {0x50, 1, "StopAllTasks"},
    {0x51, 1, "PlaySound"},
    {0x54, 2, nullptr},
    {0x60, 1, "powerOff"},
    {0x61, 1, "deleteTask"},
    {0x62, 2, "SetDatalogNext"},
    {0x63, 1, "uploadMemoryContents"},
    {0x64, 2, nullptr},
    {0x65, 1, "DeleteFW"},
    {0x67, 1, "SystemFunction"},
    {0x70, 1, "deleteAllSubs"},
    {0x71, 1, "bStartTask"},
    {0x75, 1, "StartFWDL"},
    {0x77, 1, nullptr},
    {0x80, 1, "ClearSound"},
    {0x81, 1, "StopTask"},
    {0x84, 2, nullptr},
    {0x87, 1, "uploadEvent"},
    {0x93, 1, "SetEvent"},
    {0x94, 2, nullptr},
    {0x97, 2, nullptr},
    {0xA1, 1, nullptr},
    {0xA2, 3, "setMessageWordMailbox"},
    {0xA4, 1, "uploadDatalog"},
    {0xA5, 1, "UnlockFW"},
    {0xB1, 1, nullptr},
    {0xB2, 1, "SendMessageShort"},
    {0xB3, 3, "setMessageWordParm"},
    {0xB6, 1, "uploadTimers"},
    {0xB7, 1, nullptr},
    {0xC1, 1, "deleteSubroutine"},
    {0xC2, 1, nullptr},
    {0xC5, 1, "PlayTone"},
    {0xC7, 1, "clearAllItems"},
    {0xD1, 1, nullptr},
    {0xD2, 1, "RemoteCommands"},
    {0xD3, 1, "="},
    {0xD4, 1, "uploadGlobals"},
    {0xD6, 1, "uploadDevices"},
    {0xE1, 1, nullptr},
    {0xE2, 1, "DebugSuspendResume"},
    {0xE3, 1, "writeProgramMemoryContents"},
    {0xE4, 1, "DebugSetBreak"},
    {0xE5, 1, "SetDisplayVariable"},
    {0xE6, 1, "uploadMemoryContentsBig"},
    {0xF0, 3, "setMessage2WordParm"},
    {0xF4, 1, "DebugSetProgramCounter"},
    {0xF7, 3, "setMessage"},
    // Named opcodes that are no messages, as the log names them.
    {0x35, 0, "StartProcDL"},
    {0xA3, 0, "DrawOnGraphicsLCDDisplay"},
    {0x11, 0, "="},
    {0x36, 0, "="},
};

const MessageEntry* FindMessage(int nOpcode) {
    for (const MessageEntry& entry : kMessages)
        if (entry.nOpcode == nOpcode)
            return &entry;
    return nullptr;
}

std::string FallbackOpcodeName(int nOpcode) {
    if (const MessageEntry* pEntry = FindMessage(nOpcode); pEntry && pEntry->pszName)
        return pEntry->pszName;
    char szText[48];
    std::snprintf(szText, sizeof szText, "Unknown opcode '%2X'", unsigned(nOpcode));
    return szText;
}

bool IsSetSourceValue(int nOpcode) {
    return nOpcode == 0x05 || nOpcode == 0x11 || nOpcode == 0x36 || nOpcode == 0xD3;
}

std::string FallbackMessageName(int nOpcode) {
    if (nOpcode == 0x04)
        return "Get4ByteValue";
    if (nOpcode == 0x12)
        return "GetValue";
    if (IsSetSourceValue(nOpcode))
        return "SetSourceValue";
    if (nOpcode == 0x101)
        return "Assign";
    return FallbackOpcodeName(nOpcode);
}

// A reply byte is named after the request it answers: its complement, bit 0x08 cleared.
std::string FallbackReplyName(int nReplyOpcode) {
    if (nReplyOpcode == 0x101)
        return "Reply to 'Assign'";
    int nRequest = uint8_t(~nReplyOpcode) & 0xF7;
    if (IsSetSourceValue(nRequest))
        return "Reply to 'SetSourceValue'";
    const MessageEntry* pEntry = FindMessage(nRequest);
    if (!pEntry || !pEntry->pszName)
        return "Unknown opcode name";
    return std::string("Reply to '") + pEntry->pszName + "'";
}
} // namespace

LinkNamingServices SetLinkNamingServices(const LinkNamingServices& services) {
    std::lock_guard<std::mutex> guard(g_namingMutex);
    LinkNamingServices previous = g_services;
    g_services = services;
    return previous;
}

std::string LinkMessageName(int nOpcode) {
    LinkNamingServices services = Services();
    return services.pfnMessageName ? services.pfnMessageName(nOpcode) : FallbackMessageName(nOpcode);
}

std::string LinkReplyName(int nOpcode) {
    LinkNamingServices services = Services();
    return services.pfnReplyName ? services.pfnReplyName(nOpcode) : FallbackReplyName(nOpcode);
}

std::string LinkOpcodeName(int nOpcode) {
    LinkNamingServices services = Services();
    return services.pfnOpcodeName ? services.pfnOpcodeName(nOpcode) : FallbackOpcodeName(nOpcode);
}

int LinkMessageOpcodeType(uint8_t nOpcode) {
    LinkNamingServices services = Services();
    if (services.pfnMessageOpcodeType)
        return services.pfnMessageOpcodeType(nOpcode);
    const MessageEntry* pEntry = FindMessage(nOpcode);
    return pEntry ? pEntry->nType : 0;
}

int LinkOpcodeLength(int nOpcode) {
    LinkNamingServices services = Services();
    if (services.pfnOpcodeLength)
        return services.pfnOpcodeLength(nOpcode);
    return nOpcode >= 256 ? 1 : kOpcodeLengths[nOpcode & 0xFF];
}

std::string LinkOperandName(int nDataType, int nSourceType, int32_t nValue) {
    LinkNamingServices services = Services();
    if (services.pfnOperandName)
        return services.pfnOperandName(nDataType, nSourceType, nValue);
    char szText[48];
    if (nSourceType == 2)
        std::snprintf(szText, sizeof szText, "%d", int(nValue));
    else
        std::snprintf(szText, sizeof szText, "%d:%d", nSourceType, int(nValue));
    return szText;
}

std::string LinkValueByDisplayType(int nDisplayType, int nArgument, int32_t nValue) {
    LinkNamingServices services = Services();
    if (services.pfnValueByDisplayType)
        return services.pfnValueByDisplayType(nDisplayType, nArgument, nValue);
    return std::to_string(nValue);
}
