// Every window-test process gets a virtual screen of its own, so window tests run side by side
// without a shared display: no window covers another test's screenshot, and no test waits for
// another. Xvfb picks a free display number itself (-displayfd), so parallel starts never collide.
// The toolkit keeps its display for the whole process, so the screen lives until the process ends;
// it also ends with the process when the test crashes or is killed on a time-out. Without Xvfb the
// display the test was given is used.
#pragma once
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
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

inline void StopOwnDisplay() {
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

// Called before the toolkit starts; once per process.
inline void EnsureOwnDisplay() {
    pid_t& nPid = OwnDisplayPid();
    if (nPid != 0)
        return;
    nPid = StartOwnDisplay();
    if (nPid > 0)
        std::atexit(&StopOwnDisplay);
}

} // namespace veltra_test
