// One wx application for a window test: started under the virtual X server for the test's
// lifetime and cleaned up after it.
#pragma once
#include "ui/support/own_display.h"

#include <wx/app.h>

class CWxTestApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

struct WxSession {
    WxSession() {
        static int argc = 1;
        static char arg0[] = "veltra_ui_tests";
        static char* argv[] = {arg0, nullptr};
        veltra_test::EnsureOwnDisplay();
        wxApp::SetInstance(new CWxTestApp);
        bOk = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }
    ~WxSession() {
        if (wxTheApp)
            wxTheApp->OnExit();
        wxEntryCleanup();
    }
    WxSession(const WxSession&) = delete;
    WxSession& operator=(const WxSession&) = delete;
    bool bOk = false;
};
