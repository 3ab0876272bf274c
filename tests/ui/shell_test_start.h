// The start of the shell's window tests: a platform, its features and a menu level, and programs
// that compile without the system headers.
#pragma once
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>

inline void StartOnPlatform(CAppDriver& app, int nPlatform, int nFeatures, int nLevel) {
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    app.SetSetting("Settings", "PlatformType", nPlatform);
    app.SetSetting("Settings", "FeatureType", nFeatures);
    app.SetSetting("Settings", "UseAdvancedMenus", nLevel);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    app.Pump();
}
