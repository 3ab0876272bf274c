// The operand and value texts of the link's log lines. Opcode names, lengths and message types
// come from the opcode table below both the link and the compiler; operand and value texts need
// the compiled program's symbols, so the compiler registers them at start-up
// (SetLinkNamingServices). Until it does, operands read "<source>:<index>" and values are numbers.
#pragma once
#include <cstdint>
#include <string>

struct LinkNamingServices {
    // The operand text of (data type, source type, value).
    std::string (*pfnOperandName)(int nDataType, int nSourceType, int32_t nValue) = nullptr;
    // The value text of (display type, second argument, value).
    std::string (*pfnValueByDisplayType)(int nDisplayType, int nArgument, int32_t nValue) = nullptr;
};

// Installs the services (members left null keep the fallback); answers the ones replaced.
LinkNamingServices SetLinkNamingServices(const LinkNamingServices& services);

std::string LinkOperandName(int nDataType, int nSourceType, int32_t nValue);
std::string LinkValueByDisplayType(int nDisplayType, int nArgument, int32_t nValue);

// The one-byte mask the robot firmware applies to the odd bytes of some replies; the debugger
// removes the same mask.
constexpr uint8_t kReplyMask = 0xAA;
