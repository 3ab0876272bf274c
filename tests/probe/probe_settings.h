// What the probe's sub-commands share: the platform names of --platform and the settings they run
// under (loaded as start-up loads them from a program folder, or fresh defaults in memory: never
// the user's own configuration).
#pragma once
#include <string>

// The platform type of RCX, NXT or TETRIX; -1 for any other name.
int ProbePlatformType(const std::string& strName);
// Loads the settings from the folder, or the defaults without one; then the platform, when one
// was given (nPlatform >= 0), overrides the stored one.
void LoadProbeSettings(const std::string& strFolder, int nPlatform);
