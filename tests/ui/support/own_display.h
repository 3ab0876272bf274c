// Every window-test process gets a virtual screen of its own, so window tests run side by side
// without a shared display: no window covers another test's screenshot, and no test waits for
// another. Xvfb picks a free display number itself (-displayfd), so parallel starts never collide.
// The toolkit keeps its display for the whole process, so the screen lives until the process ends;
// it also ends with the process when the test crashes or is killed on a time-out. Without Xvfb the
// display the test was given is used.
// A user's desktop has a window manager, which decorates the windows, reports their frames, places
// them and sends the close: with VELTRA_TEST_WINDOW_MANAGER=openbox in the environment the test's
// screen gets one before the toolkit starts, and the test waits until it manages the screen.
#pragma once
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltra_test {

inline pid_t& OwnDisplayPid() {
    static pid_t s_nPid = 0;
    return s_nPid;
}

// The virtual screen's geometry, set before the first display of the process is started.
inline std::string& OwnDisplayScreen() {
    static std::string s_strScreen = "1280x1024x24";
    return s_strScreen;
}

inline pid_t& OwnWindowManagerPid() {
    static pid_t s_nPid = 0;
    return s_nPid;
}

// The window manager the test asked for ("" for none): only openbox is known.
inline std::string OwnDisplayWindowManager() {
    const char* pszName = std::getenv("VELTRA_TEST_WINDOW_MANAGER");
    return pszName && std::strcmp(pszName, "openbox") == 0 ? "openbox" : "";
}

inline void StopOwnDisplay() {
    if (pid_t& nManager = OwnWindowManagerPid(); nManager > 0) {
        ::kill(nManager, SIGTERM);
        ::waitpid(nManager, nullptr, 0);
        nManager = -1;
    }
    pid_t& nPid = OwnDisplayPid();
    if (nPid > 0) {
        ::kill(nPid, SIGTERM);
        ::waitpid(nPid, nullptr, 0);
        nPid = -1;
    }
}

inline pid_t StartOwnDisplay() {
    int fds[2];
    if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    // Everything the child needs is made before the fork: after it only system calls run.
    const pid_t nParent = ::getpid();
    const int nReport = 3; // the descriptor Xvfb reports its display number on
    const std::string strReport = std::to_string(nReport);
    const std::string strScreen = OwnDisplayScreen();
    pid_t pid = ::fork();
    if (pid == 0) {
        // A test process that dies without running its exit handlers takes its screen along.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != nParent)
            ::_exit(1);
        if (fds[1] == nReport)
            ::fcntl(nReport, F_SETFD, 0);
        else
            ::dup2(fds[1], nReport); // the copy is kept across exec
        int nNull = ::open("/dev/null", O_WRONLY);
        ::dup2(nNull, 1);
        ::dup2(nNull, 2);
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", strReport.c_str(), "-screen", "0", strScreen.c_str(),
                "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string strDisplay;
    char c;
    while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        strDisplay += c;
    ::close(fds[0]);
    if (pid <= 0 || strDisplay.empty()) {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    ::setenv("DISPLAY", (":" + strDisplay).c_str(), 1);
    return pid;
}

// Whether a window manager manages the screen of DISPLAY: the root window names its check
// window (as every window manager of the desktop standards does once it has taken the screen).
inline bool WindowManagerRunning() {
    // The X library through its loader: its header's macros (None, Status, Bool) would clash with
    // the toolkit's and the tests' names.
    static void* s_pX11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!s_pX11)
        return false;
    using Open = void* (*)(const char*);
    using Close = int (*)(void*);
    using Root = unsigned long (*)(void*);
    using Intern = unsigned long (*)(void*, const char*, int);
    using Property = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long,
                             unsigned long*, int*, unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    auto pfnOpen = reinterpret_cast<Open>(::dlsym(s_pX11, "XOpenDisplay"));
    auto pfnClose = reinterpret_cast<Close>(::dlsym(s_pX11, "XCloseDisplay"));
    auto pfnRoot = reinterpret_cast<Root>(::dlsym(s_pX11, "XDefaultRootWindow"));
    auto pfnIntern = reinterpret_cast<Intern>(::dlsym(s_pX11, "XInternAtom"));
    auto pfnProperty = reinterpret_cast<Property>(::dlsym(s_pX11, "XGetWindowProperty"));
    auto pfnFree = reinterpret_cast<Free>(::dlsym(s_pX11, "XFree"));
    if (!pfnOpen || !pfnClose || !pfnRoot || !pfnIntern || !pfnProperty || !pfnFree)
        return false;
    void* pDisplay = pfnOpen(nullptr);
    if (!pDisplay)
        return false;
    const unsigned long nCheck = pfnIntern(pDisplay, "_NET_SUPPORTING_WM_CHECK", 0);
    const unsigned long kWindowType = 33; // XA_WINDOW
    unsigned long nType = 0, nItems = 0, nAfter = 0;
    int nFormat = 0;
    unsigned char* pData = nullptr;
    const bool bFound = pfnProperty(pDisplay, pfnRoot(pDisplay), nCheck, 0, 1, 0, kWindowType, &nType,
                                    &nFormat, &nItems, &nAfter, &pData) == 0 &&
                        nItems == 1;
    if (pData)
        pfnFree(pData);
    pfnClose(pDisplay);
    return bFound;
}

// Starts the window manager on DISPLAY and waits (at most 20 s) until it manages the screen.
inline pid_t StartOwnWindowManager(const std::string& strName) {
    const std::string strPath = "/usr/bin/" + strName;
    if (::access(strPath.c_str(), X_OK) != 0)
        return -1;
    const pid_t nParent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != nParent)
            ::_exit(1);
        int nNull = ::open("/dev/null", O_WRONLY);
        ::dup2(nNull, 1);
        ::dup2(nNull, 2);
        // No session's own configuration: the window manager as it comes.
        ::execl(strPath.c_str(), strName.c_str(), "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; pid > 0 && i < 400 && !WindowManagerRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return pid;
}

// Called before the toolkit starts; once per process.
inline void EnsureOwnDisplay() {
    pid_t& nPid = OwnDisplayPid();
    if (nPid != 0)
        return;
    nPid = StartOwnDisplay();
    if (nPid > 0)
        std::atexit(&StopOwnDisplay);
    const std::string strManager = OwnDisplayWindowManager();
    if (nPid > 0 && !strManager.empty())
        OwnWindowManagerPid() = StartOwnWindowManager(strManager);
}

// The test asked for a window manager and it manages the test's screen.
inline bool UnderWindowManager() {
    return OwnWindowManagerPid() > 0;
}

} // namespace veltra_test
