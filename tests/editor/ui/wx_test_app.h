// One wx application for every window test of the program: GTK cannot be started twice in one
// process, so the test files share this start.
#pragma once
#include "ui/support/wx_process.h"

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <string>

class CEditorTestApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

inline bool StartWx() {
    static bool s_bOk = [] {
        static int argc = 1;
        static char arg0[] = "veltra_editor_ui_tests";
        static char* argv[] = {arg0, nullptr};
        bool bOk = veltra_test::EnterWx(new CEditorTestApp, argc, argv) && wxTheApp->CallOnInit();
        wxInitAllImageHandlers();
        return bOk;
    }();
    return s_bOk;
}

inline void PumpEvents() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
    }
}

// What the X server shows in the rectangle (native controls draw only there), saved as PNG.
bool SaveScreenRect(const wxRect& rect, const std::string& strPath);
