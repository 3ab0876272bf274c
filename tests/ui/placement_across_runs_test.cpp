// The main window comes back where and as large as it closed: the IDE started as a user starts it
// (a process of its own, a fresh account), closed as the user closes it, started again with the
// same settings, several times. The placement read back at each close, and the window's real size
// on the screen (its frame's, under a window manager), stay those of the first run.
#include "ui/support/own_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScreenRect&) const = default;
};

std::string Describe(const ScreenRect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + " at " + std::to_string(r.x) + "," +
           std::to_string(r.y);
}

// The screen through the X library, loaded at run time: its header's names clash with the tests'.
class CScreenReader {
  public:
    CScreenReader() {
        m_pX = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        void* pTest = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!m_pX || !pTest)
            return;
        Find(m_pX, "XOpenDisplay", pfnOpen);
        Find(m_pX, "XCloseDisplay", pfnClose);
        Find(m_pX, "XDefaultRootWindow", pfnRoot);
        Find(m_pX, "XQueryTree", pfnQueryTree);
        Find(m_pX, "XFetchName", pfnFetchName);
        Find(m_pX, "XGetWindowAttributes", pfnAttributes);
        Find(m_pX, "XTranslateCoordinates", pfnTranslate);
        Find(m_pX, "XInternAtom", pfnIntern);
        Find(m_pX, "XSendEvent", pfnSend);
        Find(m_pX, "XKeysymToKeycode", pfnKeycode);
        Find(m_pX, "XFlush", pfnFlush);
        Find(m_pX, "XFree", pfnFree);
        Find(m_pX, "XGetInputFocus", pfnGetInputFocus);
        Find(m_pX, "XSetErrorHandler", pfnErrorHandler);
        Find(pTest, "XTestFakeKeyEvent", pfnKey);
        if (pfnOpen && pfnErrorHandler) {
            // A window that goes while it is looked at is no error of the test.
            pfnErrorHandler(+[](void*, void*) { return 0; });
            m_pDisplay = pfnOpen(nullptr);
        }
    }
    ~CScreenReader() {
        if (m_pDisplay)
            pfnClose(m_pDisplay);
    }
    bool IsOk() const {
        return m_pDisplay && pfnRoot && pfnQueryTree && pfnFetchName && pfnAttributes && pfnTranslate &&
               pfnIntern && pfnSend && pfnKeycode && pfnFlush && pfnFree && pfnKey && pfnGetInputFocus;
    }

    // The shown window of that title: its inside and its frame (the same without a window
    // manager) on the screen. False while there is none.
    bool FindWindow(const std::string& strTitle, ScreenRect& inside, ScreenRect& frame,
                    unsigned long& nWindow) {
        const unsigned long nRoot = pfnRoot(m_pDisplay);
        if (!Find(nRoot, nRoot, strTitle, nWindow))
            return false;
        Attributes a{};
        int x = 0, y = 0;
        unsigned long nChild = 0;
        if (!pfnAttributes(m_pDisplay, nWindow, &a) ||
            !pfnTranslate(m_pDisplay, nWindow, nRoot, 0, 0, &x, &y, &nChild))
            return false;
        inside = {x, y, a.nWidth, a.nHeight};
        // The frame is the window's ancestor that is a child of the screen.
        unsigned long nTop = nWindow;
        for (;;) {
            unsigned long nRootOut = 0, nParent = 0, *pChildren = nullptr;
            unsigned nChildren = 0;
            if (!pfnQueryTree(m_pDisplay, nTop, &nRootOut, &nParent, &pChildren, &nChildren))
                return false;
            if (pChildren)
                pfnFree(pChildren);
            if (nParent == nRoot || nParent == 0)
                break;
            nTop = nParent;
        }
        Attributes t{};
        if (!pfnAttributes(m_pDisplay, nTop, &t))
            return false;
        frame = {t.x, t.y, t.nWidth + 2 * t.nBorder, t.nHeight + 2 * t.nBorder};
        return true;
    }
    // Whether the keyboard's focus is in the window or a window inside it: the window manager has
    // given it the focus, and no other window (a splash, a box) holds it.
    bool HasFocus(unsigned long nWindow) {
        unsigned long nFocus = 0;
        int nRevert = 0;
        pfnGetInputFocus(m_pDisplay, &nFocus, &nRevert);
        const unsigned long nRoot = pfnRoot(m_pDisplay);
        for (int nDepth = 0; nFocus > 1 /* None, PointerRoot */ && nFocus != nRoot && nDepth < 16; ++nDepth) {
            if (nFocus == nWindow)
                return true;
            unsigned long nRootOut = 0, nParent = 0, *pChildren = nullptr;
            unsigned nChildren = 0;
            if (!pfnQueryTree(m_pDisplay, nFocus, &nRootOut, &nParent, &pChildren, &nChildren))
                return false;
            if (pChildren)
                pfnFree(pChildren);
            nFocus = nParent;
        }
        return false;
    }
    // The window manager's close: Alt+F4 to the focused window.
    void PressAltF4() {
        const unsigned nAlt = pfnKeycode(m_pDisplay, 0xffe9 /* XK_Alt_L */);
        const unsigned nF4 = pfnKeycode(m_pDisplay, 0xffc1 /* XK_F4 */);
        pfnKey(m_pDisplay, nAlt, 1, 0);
        pfnKey(m_pDisplay, nF4, 1, 0);
        pfnKey(m_pDisplay, nF4, 0, 0);
        pfnKey(m_pDisplay, nAlt, 0, 0);
        pfnFlush(m_pDisplay);
    }
    // What a window manager sends when the user closes a window.
    void SendDeleteWindow(unsigned long nWindow) {
        ClientMessage event{};
        event.nType = 33; // ClientMessage
        event.nWindow = nWindow;
        event.nMessageType = pfnIntern(m_pDisplay, "WM_PROTOCOLS", 0);
        event.nFormat = 32;
        event.data[0] = long(pfnIntern(m_pDisplay, "WM_DELETE_WINDOW", 0));
        event.data[1] = 0; // CurrentTime
        pfnSend(m_pDisplay, nWindow, 0, 0, &event);
        pfnFlush(m_pDisplay);
    }

  private:
    // XWindowAttributes, field by field.
    struct Attributes {
        int x, y, nWidth, nHeight, nBorder, nDepth;
        void* pVisual;
        unsigned long nRoot;
        int nClass, nBitGravity, nWinGravity, nBackingStore;
        unsigned long nBackingPlanes, nBackingPixel;
        int bSaveUnder;
        unsigned long nColormap;
        int bMapInstalled, nMapState;
        long nAllEventMasks, nYourEventMask, nDoNotPropagateMask;
        int bOverrideRedirect;
        void* pScreen;
    };
    // XClientMessageEvent in the room of an XEvent.
    struct ClientMessage {
        int nType;
        unsigned long nSerial;
        int bSendEvent;
        void* pDisplay;
        unsigned long nWindow;
        unsigned long nMessageType;
        int nFormat;
        long data[5];
        long padding[12];
    };
    template <typename Pfn> static void Find(void* pLib, const char* pszName, Pfn& pfn) {
        pfn = reinterpret_cast<Pfn>(::dlsym(pLib, pszName));
    }
    bool Find(unsigned long nRoot, unsigned long nWindow, const std::string& strTitle,
              unsigned long& nFound) {
        unsigned long nRootOut = 0, nParent = 0, *pChildren = nullptr;
        unsigned nChildren = 0;
        if (!pfnQueryTree(m_pDisplay, nWindow, &nRootOut, &nParent, &pChildren, &nChildren))
            return false;
        bool bFound = false;
        for (unsigned i = 0; i < nChildren && !bFound; ++i) {
            char* pszName = nullptr;
            Attributes a{};
            if (pfnFetchName(m_pDisplay, pChildren[i], &pszName) && pszName) {
                const bool bTitle = strTitle == pszName;
                pfnFree(pszName);
                if (bTitle && pfnAttributes(m_pDisplay, pChildren[i], &a) &&
                    a.nMapState == 2 /* IsViewable */) {
                    nFound = pChildren[i];
                    bFound = true;
                    continue;
                }
            }
            bFound = Find(nRoot, pChildren[i], strTitle, nFound);
        }
        if (pChildren)
            pfnFree(pChildren);
        return bFound;
    }

    void* m_pX = nullptr;
    void* m_pDisplay = nullptr;
    void* (*pfnOpen)(const char*) = nullptr;
    int (*pfnClose)(void*) = nullptr;
    unsigned long (*pfnRoot)(void*) = nullptr;
    int (*pfnQueryTree)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**,
                        unsigned*) = nullptr;
    int (*pfnFetchName)(void*, unsigned long, char**) = nullptr;
    int (*pfnAttributes)(void*, unsigned long, Attributes*) = nullptr;
    int (*pfnTranslate)(void*, unsigned long, unsigned long, int, int, int*, int*, unsigned long*) = nullptr;
    unsigned long (*pfnIntern)(void*, const char*, int) = nullptr;
    int (*pfnSend)(void*, unsigned long, int, long, void*) = nullptr;
    unsigned char (*pfnKeycode)(void*, unsigned long) = nullptr;
    int (*pfnFlush)(void*) = nullptr;
    int (*pfnFree)(void*) = nullptr;
    int (*pfnGetInputFocus)(void*, unsigned long*, int*) = nullptr;
    int (*pfnErrorHandler)(int (*)(void*, void*)) = nullptr;
    int (*pfnKey)(void*, unsigned, int, unsigned long) = nullptr;
};

void Pause(int nMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

// The stored placement of the main frame from the account's settings, as its normal rectangle
// (right and bottom exclusive); false when none is stored.
bool ReadStoredFramePlacement(const std::string& strHome, ScreenRect& rect) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(strHome, error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string strLine;
        while (std::getline(in, strLine)) {
            const size_t nAt = strLine.find("CMainFrame");
            if (nAt == std::string::npos)
                continue;
            const size_t nValue = strLine.find_first_of("0123456789", nAt + 10);
            unsigned nFlags = 0, nShow = 0;
            int nMinX, nMinY, nMaxX, nMaxY, l, t, r, b, nHidden;
            if (nValue == std::string::npos ||
                std::sscanf(strLine.c_str() + nValue, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d, %d", &nFlags, &nShow,
                            &nMinX, &nMinY, &nMaxX, &nMaxY, &l, &t, &r, &b, &nHidden) != 11)
                continue;
            rect = {l, t, r - l, b - t};
            return true;
        }
    }
    return false;
}

struct RunSeen {
    ScreenRect inside, frame, stored;
    bool bStored = false;
};

// One run of the IDE on the account: started, its window seen until it holds still, closed.
::testing::AssertionResult RunOnce(const std::string& strHome, RunSeen& seen) {
    const std::string strProgram =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "veltra").string();
    const pid_t nParent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != nParent)
            ::_exit(1);
        ::setenv("HOME", strHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("VELTRA_TESTS");
        ::execl(strProgram.c_str(), "veltra", "/nosplash", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0)
        return ::testing::AssertionFailure() << "the IDE could not be started";
    // A connection to the screen refused for a moment (seen once on a loaded machine) is asked for
    // again before the run counts as failed.
    auto pScreen = std::make_unique<CScreenReader>();
    for (int i = 0; i < 50 && !pScreen->IsOk(); ++i) {
        Pause(100);
        pScreen = std::make_unique<CScreenReader>();
    }
    CScreenReader& screen = *pScreen;
    if (!screen.IsOk()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return ::testing::AssertionFailure() << "the screen cannot be read";
    }
    // The window holds still once the window manager has framed it and the frame's report is
    // taken in: the same inside and frame for a second.
    unsigned long nWindow = 0;
    int nSame = 0;
    ScreenRect inside, frame;
    for (int i = 0; i < 1200 && nSame < 10; ++i) {
        ScreenRect nowInside, nowFrame;
        if (screen.FindWindow("VELTRA", nowInside, nowFrame, nWindow)) {
            nSame = nowInside == inside && nowFrame == frame ? nSame + 1 : 0;
            inside = nowInside;
            frame = nowFrame;
        }
        Pause(100);
    }
    if (nSame < 10) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return ::testing::AssertionFailure() << "the main window never showed and held still";
    }
    seen.inside = inside;
    seen.frame = frame;
    if (veltra_test::UnderWindowManager()) {
        // Alt+F4 goes to the window that has the focus: on a loaded machine the window manager
        // may give it some time after the window holds still.
        bool bFocus = false;
        for (int i = 0; i < 600 && !(bFocus = screen.HasFocus(nWindow)); ++i)
            Pause(100);
        if (!bFocus) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            return ::testing::AssertionFailure() << "the main window never had the focus";
        }
        screen.PressAltF4();
    } else
        screen.SendDeleteWindow(nWindow);
    int nStatus = 0;
    pid_t nEnded = 0;
    for (int i = 0; i < 600 && nEnded == 0; ++i) {
        nEnded = ::waitpid(pid, &nStatus, WNOHANG);
        if (nEnded == 0)
            Pause(100);
    }
    if (nEnded != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return ::testing::AssertionFailure() << "the IDE did not end when its window was closed";
    }
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        return ::testing::AssertionFailure() << "the IDE ended with status " << nStatus;
    seen.bStored = ReadStoredFramePlacement(strHome, seen.stored);
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PlacementAcrossRuns, TheMainWindowComesBackWhereAndAsLargeAsItClosed) {
    veltra_test::EnsureOwnDisplay();
    char szHome[] = "/tmp/veltra-placement-XXXXXX";
    ASSERT_NE(::mkdtemp(szHome), nullptr);
    const std::string strHome = szHome;
    std::vector<RunSeen> runs(4);
    for (size_t i = 0; i < runs.size(); ++i) {
        ASSERT_TRUE(RunOnce(strHome, runs[i])) << "run " << i + 1;
        SCOPED_TRACE("run " + std::to_string(i + 1));
        // What is stored is the window's rectangle as the screen shows it, frame included.
        ASSERT_TRUE(runs[i].bStored);
        EXPECT_EQ(Describe(runs[i].stored), Describe(runs[i].frame));
        EXPECT_EQ(Describe(runs[i].frame), Describe(runs[0].frame));
        EXPECT_EQ(Describe(runs[i].inside), Describe(runs[0].inside));
    }
    // A first run has the frame's own size, decorations included.
    EXPECT_EQ(runs[0].frame.w, 1100);
    EXPECT_EQ(runs[0].frame.h, 760);
    std::filesystem::remove_all(strHome);
}
