// What the probe's commands share.
#pragma once
#include <string>

// The settings of the program folder (its ini file or a registry store of its own); an empty
// folder gives the defaults.
bool LoadSettings(const std::string& strFolder);
