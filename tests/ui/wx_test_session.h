// One wx application for a window test: started under the virtual X server for the test's
// lifetime and cleaned up after it.
#pragma once
#include "ui/support/wx_process.h"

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
        bOk = veltra_test::EnterWx(new CWxTestApp, argc, argv) && wxTheApp->CallOnInit();
    }
    ~WxSession() {
        if (wxTheApp)
            wxTheApp->OnExit();
        veltra_test::LeaveWx();
    }
    WxSession(const WxSession&) = delete;
    WxSession& operator=(const WxSession&) = delete;
    bool bOk = false;
};
