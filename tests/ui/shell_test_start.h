// The start of the shell's window tests: a platform, its features and a menu level, and programs
// that compile without the system headers.
#pragma once
#include "app/wx/info_windows.h"
#include "app/wx/shell_documents.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

inline void StartOnPlatform(CAppDriver& app, int nPlatform, int nFeatures, int nLevel) {
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    app.SetSetting("Settings", "PlatformType", nPlatform);
    app.SetSetting("Settings", "FeatureType", nFeatures);
    app.SetSetting("Settings", "UseAdvancedMenus", nLevel);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    app.Pump();
}

// The lines of the open information window of the kind (none when it is not open).
inline std::vector<std::string> LinesOf(int nKind) {
    std::vector<std::string> lines;
    CShellDocument* pDocument = FindInfoDocument(nKind);
    if (!pDocument)
        return lines;
    CDocumentWithText* pText = pDocument->GetTextDocument();
    for (int n = 0; n < pText->GetLineCount(); ++n)
        lines.push_back(pText->GetLineString(n));
    return lines;
}
