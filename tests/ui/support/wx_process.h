// wx is entered once per test process and each test's application takes the place of the one
// before: wx's modules keep the GTK widgets they cache for drawing native parts (header buttons,
// check marks) for the whole process, and a second entry after a full clean-up drew with widgets
// the first clean-up had destroyed. So every test of a test program runs in one process.
#pragma once
#include "ui/support/own_display.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstring>
#include <string>
#include <vector>

namespace veltra_test {

inline bool& WxEntered() {
    static bool s_bEntered = false;
    return s_bEntered;
}

// A critical message of the toolkit names a window laid out or used wrongly: the test that caused
// it fails (the message is printed as the toolkit prints it). The toolkit logs through the
// structured writer, which sees the messages of g_log as well; it can be set once a process.
// Every warning and critical message of the toolkit in this process, as "Domain-LEVEL: text".
inline std::vector<std::string>& ToolkitComplaints() {
    static std::vector<std::string> s_complaints;
    return s_complaints;
}

inline GLogWriterOutput FailOnToolkitCritical(GLogLevelFlags eLevel, const GLogField* pFields, gsize nFields,
                                              gpointer pData) {
    if (eLevel & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR | G_LOG_LEVEL_WARNING)) {
        std::string strDomain, strMessage;
        for (gsize i = 0; i < nFields; ++i) {
            const char* pszValue = static_cast<const char*>(pFields[i].value);
            if (!pszValue || pFields[i].length > 0)
                continue; // not a text
            if (std::strcmp(pFields[i].key, "GLIB_DOMAIN") == 0)
                strDomain = pszValue;
            else if (std::strcmp(pFields[i].key, "MESSAGE") == 0)
                strMessage = pszValue;
        }
        const bool bCritical = (eLevel & G_LOG_LEVEL_WARNING) == 0;
        ToolkitComplaints().push_back(strDomain + (bCritical ? "-CRITICAL: " : "-WARNING: ") + strMessage);
        if (bCritical)
            ADD_FAILURE() << ToolkitComplaints().back();
    }
    return g_log_writer_default(eLevel, pFields, nFields, pData);
}

// Starts the application: the first one of the process enters wx, a later one is initialised in
// the entered wx.
inline bool EnterWx(wxApp* pApp, int& argc, char** argv) {
    EnsureOwnDisplay();
    wxApp::SetInstance(pApp);
    if (!WxEntered()) {
        g_log_set_writer_func(&FailOnToolkitCritical, nullptr, nullptr);
        if (!wxEntryStart(argc, argv))
            return false;
        WxEntered() = true;
        return true;
    }
    // The arguments as wx keeps them, for the life of the process.
    static std::vector<std::vector<wxChar*>> s_args;
    std::vector<wxChar*>& args = s_args.emplace_back();
    for (int i = 0; i < argc; ++i)
        args.push_back(wxStrdup(wxString::FromUTF8(argv[i]).wc_str()));
    args.push_back(nullptr);
    int nArgs = argc;
    if (!pApp->Initialize(nArgs, args.data()))
        return false;
    pApp->argc = nArgs;
    pApp->argv.Init(nArgs, args.data());
    return true;
}

// Ends the application; wx itself stays entered.
inline void LeaveWx() {
    if (wxAppConsole* pApp = wxApp::GetInstance()) {
        pApp->CleanUp();
        wxApp::SetInstance(nullptr);
        delete pApp;
    }
}

} // namespace veltra_test
