// What the NXT file manager's files share: a message text formatted from its arguments.
#pragma once
#include <cstdio>
#include <string>

std::string FormatFileText(const char* pszFormat, auto... args) {
    char sz[1024];
    std::snprintf(sz, sizeof sz, pszFormat, args...);
    return sz;
}
