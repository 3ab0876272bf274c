// printf-style text for the link's log lines and reports, of any length.
#pragma once
#include <cstdarg>
#include <string>

std::string LinkFormat(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
