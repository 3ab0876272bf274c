/*
 * Fills one table of naming callbacks with the compiler's functions and hands the link the whole
 * table in a single call.
 */
#include "tools/link_naming.h"

#include "compiler/codegen/opcodes.h"
#include "compiler/codegen/operand_text.h"
#include "link/link_names.h"

void InstallCompilerLinkNaming() {
    LinkNamingServices services;
    services.pfnMessageName = GetMessageName;
    services.pfnReplyName = GetReplyName;
    services.pfnOpcodeName = GetOpcodeName;
    services.pfnMessageOpcodeType = GetMessageOpcodeType;
    // Wrapped because the lookup takes a 16-bit opcode and the service an int.
    services.pfnOpcodeLength = [](int nOpcode) { return int(GetOpcodeLength(int16_t(nOpcode))); };
    services.pfnOperandName = FormatOperandName;
    services.pfnValueByDisplayType = FormatValueByDisplayType;
    SetLinkNamingServices(services);
}
