// printf-style formatting into a string, for the code generator's messages and listing texts.
#pragma once
#include <string>

std::string FormatText(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
