/*
 * Measures the text, then writes it, so long results are not cut.
 */
#include "compiler/codegen/format_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string FormatText(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    // Measuring uses up its list; args must stay unread for the second call.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    std::string strText;
    // Empty text (0) or a formatting error (negative) yields an empty string.
    if (n > 0) {
        std::vector<char> buffer(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pszFormat, args);
        strText.assign(buffer.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return strText;
}
