// What the program debugger's files share: whether the robot is an RCX, and how many tasks a
// program of the platform may have (as many as the debugger shows).
#pragma once
#include "core/platform_model.h"

#include <algorithm>

inline bool IsRcxPlatform() {
    return GetPlatformType() == PLATFORM_RCX;
}

inline int ProgramTaskCount() {
    return std::min<int>(GetPlatformDescriptor().nMaxTasks, 20);
}
