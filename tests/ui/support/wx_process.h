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

#include <cstdio>
#include <cstring>
#include <fstream>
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
        // Under a window manager a warning fails the test as well: none is expected there.
        if (bCritical || UnderWindowManager())
            ADD_FAILURE() << ToolkitComplaints().back();
    }
    return g_log_writer_default(eLevel, pFields, nFields, pData);
}

// The drawing library below the toolkit (pixman) reports a bad region on the error output only,
// not through the toolkit's log: under a window manager the process's error output passes through
// a child that copies it on and keeps those reports in a file, which each test's end reads.
inline std::string& DrawingReportsFile() {
    static std::string s_strPath;
    return s_strPath;
}

inline void WatchErrorOutputForDrawingReports() {
    if (!UnderWindowManager() || !DrawingReportsFile().empty())
        return;
    char szPath[] = "/tmp/veltra_drawing_reports_XXXXXX";
    const int nFile = ::mkstemp(szPath);
    int fds[2];
    if (nFile < 0 || ::pipe(fds) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Ends when every writer of the pipe has gone, that is with the test process.
        ::close(fds[1]);
        std::string strLine;
        char c;
        while (::read(fds[0], &c, 1) == 1) {
            (void)!::write(2, &c, 1);
            strLine += c;
            if (c != '\n')
                continue;
            if (strLine.find("Invalid rectangle") != std::string::npos)
                (void)!::write(nFile, strLine.data(), strLine.size());
            strLine.clear();
        }
        ::_exit(0);
    }
    ::close(nFile);
    ::close(fds[0]);
    if (pid < 0) {
        ::close(fds[1]);
        return;
    }
    std::fflush(stderr);
    ::dup2(fds[1], 2);
    ::close(fds[1]);
    DrawingReportsFile() = szPath;
    std::atexit([] { std::remove(DrawingReportsFile().c_str()); });
}

// Fails the test for every report of the drawing library that came since the last look.
inline void FailOnDrawingReports() {
    static size_t s_nSeen = 0;
    if (DrawingReportsFile().empty())
        return;
    std::fflush(stderr);
    ::usleep(100 * 1000); // the copying child is a moment behind
    std::ifstream file(DrawingReportsFile());
    std::string strLine;
    for (size_t n = 0; std::getline(file, strLine); ++n)
        if (n >= s_nSeen) {
            s_nSeen = n + 1;
            ADD_FAILURE() << "drawing library: " << strLine;
        }
}

// Starts the application: the first one of the process enters wx, a later one is initialised in
// the entered wx.
inline bool EnterWx(wxApp* pApp, int& argc, char** argv) {
    EnsureOwnDisplay();
    WatchErrorOutputForDrawingReports();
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
    FailOnDrawingReports();
    if (wxAppConsole* pApp = wxApp::GetInstance()) {
        pApp->CleanUp();
        wxApp::SetInstance(nullptr);
        delete pApp;
    }
}

} // namespace veltra_test
