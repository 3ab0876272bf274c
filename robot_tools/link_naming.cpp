/*
 * Fills one LinkNamingServices struct with two compiler formatting functions and hands it to the
 * link.
 */
#include "robot_tools/link_naming.h"

#include "compiler/codegen/operand_text.h"
#include "link/link_names.h"

void InstallCompilerLinkNaming() {
    LinkNamingServices services;
    services.pfnOperandName = FormatOperandName;
    services.pfnValueByDisplayType = FormatValueByDisplayType;
    SetLinkNamingServices(services);
}
