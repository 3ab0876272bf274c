/*
 * Measures printf-style text, then writes it into a string of that length.
 */
#include "link/link_format.h"

#include <cstdio>

std::string LinkFormat(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    // The measuring pass consumes its argument list, so it gets a copy.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    std::string strText(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(strText.data(), size_t(n) + 1, pszFormat, args);
    va_end(args);
    return strText;
}
