// The operand and value texts of the log lines, registered by the compiler; plain until then.
#include "link/link_names.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_namingMutex;
LinkNamingServices g_services;

// Hands out a copy so that the mutex is free again before a service runs; a service that calls
// SetLinkNamingServices would otherwise block on it.
LinkNamingServices Services() {
    std::lock_guard<std::mutex> guard(g_namingMutex);
    return g_services;
}

} // namespace

LinkNamingServices SetLinkNamingServices(const LinkNamingServices& services) {
    std::lock_guard<std::mutex> guard(g_namingMutex);
    LinkNamingServices previous = g_services;
    g_services = services;
    return previous;
}

std::string LinkOperandName(int nDataType, int nSourceType, int32_t nValue) {
    LinkNamingServices services = Services();
    if (services.pfnOperandName)
        return services.pfnOperandName(nDataType, nSourceType, nValue);
    char szText[48];
    // Source type 2 reads as the bare value; with source type 1 and value 5 the text is "1:5". Two
    // ints and a colon fit easily in the buffer.
    if (nSourceType == 2)
        std::snprintf(szText, sizeof szText, "%d", int(nValue));
    else
        std::snprintf(szText, sizeof szText, "%d:%d", nSourceType, int(nValue));
    return szText;
}

std::string LinkValueByDisplayType(int nDisplayType, int nArgument, int32_t nValue) {
    LinkNamingServices services = Services();
    // Tested separately from the operand service, so either one may be installed without the
    // other.
    if (services.pfnValueByDisplayType)
        return services.pfnValueByDisplayType(nDisplayType, nArgument, nValue);
    return std::to_string(nValue);
}
