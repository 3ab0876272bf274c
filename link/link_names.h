// The names and operand texts the link's log lines and its receive machine take from code
// generation: message and reply names, opcode names, message types and lengths, operand and
// value texts. Code generation registers its tables at start-up (SetLinkNamingServices); until
// it does, a plain fallback answers: the message opcodes' names, the message-type map and the
// lengths the link needs, operands as "<source>:<index>" and values as numbers.
#pragma once
#include <cstdint>
#include <string>

struct LinkNamingServices {
    std::string (*pfnMessageName)(int nOpcode) = nullptr;
    std::string (*pfnReplyName)(int nOpcode) = nullptr;
    std::string (*pfnOpcodeName)(int nOpcode) = nullptr;
    int (*pfnMessageOpcodeType)(uint8_t nOpcode) = nullptr;
    int (*pfnOpcodeLength)(int nOpcode) = nullptr;
    // The operand text of (data type, source type, value).
    std::string (*pfnOperandName)(int nDataType, int nSourceType, int32_t nValue) = nullptr;
    // The value text of (display type, second argument, value).
    std::string (*pfnValueByDisplayType)(int nDisplayType, int nArgument, int32_t nValue) = nullptr;
};

// Installs the services (members left null keep the fallback); answers the ones replaced.
LinkNamingServices SetLinkNamingServices(const LinkNamingServices& services);

std::string LinkMessageName(int nOpcode);
std::string LinkReplyName(int nOpcode);
std::string LinkOpcodeName(int nOpcode);
int LinkMessageOpcodeType(uint8_t nOpcode);
int LinkOpcodeLength(int nOpcode);
std::string LinkOperandName(int nDataType, int nSourceType, int32_t nValue);
std::string LinkValueByDisplayType(int nDisplayType, int nArgument, int32_t nValue);

// The one-byte mask the robot firmware applies to the odd bytes of some replies; the debugger
// removes the same mask.
constexpr uint8_t kReplyMask = 0xAA;
