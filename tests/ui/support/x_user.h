// A user at the virtual screen: keys and clicks sent through the X server on a connection of its
// own (XTest), so that they arrive when the user makes them, whether or not the application is
// answering; and the screen as it shows, read back from the server. It may run on a thread of its
// own while the application's thread is busy or held in a modal loop.
#pragma once
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

namespace veltra_test {

// The keysyms the tests press (X11/keysymdef.h); the X headers stay out of the tests' batches,
// whose names they would clash with.
enum : unsigned long {
    XK_space = 0x20,
    XK_period = 0x2e,
    XK_underscore = 0x5f,
    XK_a = 0x61,
    XK_Return = 0xff0d,
    XK_Escape = 0xff1b,
    XK_Left = 0xff51,
    XK_End = 0xff57,
    XK_F4 = 0xffc1,
    XK_F5 = 0xffc2,
    XK_F7 = 0xffc4,
    XK_Shift_L = 0xffe1,
    XK_Control_L = 0xffe3,
    XK_Alt_L = 0xffe9,
};

class CXUser {
  public:
    CXUser() {
        if (void* pX = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {
            Find(pX, "XOpenDisplay", m_x.pfnOpen);
            Find(pX, "XCloseDisplay", m_x.pfnClose);
            Find(pX, "XFlush", m_x.pfnFlush);
            Find(pX, "XSync", m_x.pfnSync);
            Find(pX, "XKeysymToKeycode", m_x.pfnKeycode);
            Find(pX, "XDefaultScreen", m_x.pfnDefaultScreen);
            Find(pX, "XRootWindow", m_x.pfnRoot);
            Find(pX, "XDisplayWidth", m_x.pfnWidth);
            Find(pX, "XDisplayHeight", m_x.pfnHeight);
            Find(pX, "XGetImage", m_x.pfnGetImage);
            Find(pX, "XGetPixel", m_x.pfnGetPixel);
            Find(pX, "XDestroyImage", m_x.pfnDestroyImage);
            Find(pX, "XQueryTree", m_x.pfnQueryTree);
            Find(pX, "XFetchName", m_x.pfnFetchName);
            Find(pX, "XGetWindowAttributes", m_x.pfnGetAttributes);
            Find(pX, "XFree", m_x.pfnFree);
            Find(pX, "XInternAtom", m_x.pfnInternAtom);
            Find(pX, "XSendEvent", m_x.pfnSendEvent);
            Find(pX, "XGetInputFocus", m_x.pfnGetInputFocus);
        }
        m_pDisplay = m_x.pfnOpen ? m_x.pfnOpen(nullptr) : nullptr;
        if (void* pLib = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL)) {
            m_pfnKey = reinterpret_cast<PfnKey>(::dlsym(pLib, "XTestFakeKeyEvent"));
            m_pfnButton = reinterpret_cast<PfnButton>(::dlsym(pLib, "XTestFakeButtonEvent"));
            m_pfnMotion = reinterpret_cast<PfnMotion>(::dlsym(pLib, "XTestFakeMotionEvent"));
        }
    }
    ~CXUser() {
        if (m_pDisplay)
            m_x.pfnClose(m_pDisplay);
    }
    CXUser(const CXUser&) = delete;
    CXUser& operator=(const CXUser&) = delete;

    bool IsOk() const {
        return m_pDisplay && m_pfnKey && m_pfnButton && m_pfnMotion && m_x.pfnKeycode && m_x.pfnSync &&
               m_x.pfnGetImage && m_x.pfnGetPixel && m_x.pfnDestroyImage;
    }

    // Without a window manager the keyboard follows the pointer.
    void MoveTo(int x, int y) {
        m_pfnMotion(m_pDisplay, -1, x, y, 0);
        m_x.pfnFlush(m_pDisplay);
    }
    void Click(int x, int y) {
        MoveTo(x, y);
        Pause(30);
        m_pfnButton(m_pDisplay, 1, 1, 0);
        m_pfnButton(m_pDisplay, 1, 0, 0);
        m_x.pfnFlush(m_pDisplay);
    }
    // A key by its keysym, with Ctrl and Shift held when asked.
    void Key(unsigned long nKeySym, bool bCtrl = false, bool bShift = false) {
        const unsigned nCode = m_x.pfnKeycode(m_pDisplay, nKeySym);
        const unsigned nCtrl = m_x.pfnKeycode(m_pDisplay, XK_Control_L);
        const unsigned nShift = m_x.pfnKeycode(m_pDisplay, XK_Shift_L);
        if (bCtrl)
            m_pfnKey(m_pDisplay, nCtrl, 1, 0);
        if (bShift)
            m_pfnKey(m_pDisplay, nShift, 1, 0);
        m_pfnKey(m_pDisplay, nCode, 1, 0);
        m_pfnKey(m_pDisplay, nCode, 0, 0);
        if (bShift)
            m_pfnKey(m_pDisplay, nShift, 0, 0);
        if (bCtrl)
            m_pfnKey(m_pDisplay, nCtrl, 0, 0);
        m_x.pfnFlush(m_pDisplay);
    }
    // A key by its keysym with Alt held (the window manager's keys: Alt+F4 closes).
    void AltKey(unsigned long nKeySym) {
        const unsigned nAlt = m_x.pfnKeycode(m_pDisplay, XK_Alt_L);
        m_pfnKey(m_pDisplay, nAlt, 1, 0);
        Key(nKeySym);
        m_pfnKey(m_pDisplay, nAlt, 0, 0);
        m_x.pfnFlush(m_pDisplay);
    }
    // Lower-case letters, digits, '.', '_' and blanks, as typed.
    void Type(const std::string& strText) {
        for (char c : strText) {
            if (c == '.')
                Key(XK_period);
            else if (c == '_')
                Key(XK_underscore, false, true);
            else if (c == ' ')
                Key(XK_space);
            else
                Key((unsigned long)(unsigned char)c);
            Pause(15);
        }
    }
    // Returns once the server has taken everything sent so far: the keys and clicks are then in
    // the input of the window they went to.
    void Sync() {
        if (m_x.pfnSync)
            m_x.pfnSync(m_pDisplay, 0);
    }
    static void Pause(int nMilliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
    }
    // The centre of a shown top-level window of that title; false while there is none.
    bool FindWindow(const std::string& strTitle, int& x, int& y) {
        if (!m_x.pfnQueryTree || !m_x.pfnFetchName || !m_x.pfnGetAttributes || !m_x.pfnFree)
            return false;
        unsigned long nRoot = 0, nParent = 0, *pChildren = nullptr;
        unsigned nChildren = 0;
        const int nScreen = m_x.pfnDefaultScreen(m_pDisplay);
        if (!m_x.pfnQueryTree(m_pDisplay, m_x.pfnRoot(m_pDisplay, nScreen), &nRoot, &nParent, &pChildren,
                              &nChildren))
            return false;
        bool bFound = false;
        for (unsigned i = 0; i < nChildren && !bFound; ++i) {
            char* pszName = nullptr;
            if (!m_x.pfnFetchName(m_pDisplay, pChildren[i], &pszName) || !pszName)
                continue;
            const bool bTitle = strTitle == pszName;
            m_x.pfnFree(pszName);
            WindowAttributes attributes{};
            if (bTitle && m_x.pfnGetAttributes(m_pDisplay, pChildren[i], &attributes) &&
                attributes.nMapState == 2 /* IsViewable */) {
                x = attributes.x + attributes.nWidth / 2;
                y = attributes.y + attributes.nHeight / 2;
                bFound = true;
            }
        }
        if (pChildren)
            m_x.pfnFree(pChildren);
        return bFound;
    }
    // The titles of the shown top-level windows, looked for inside a window manager's frames too.
    std::vector<std::string> ShownTitles() {
        std::vector<std::string> titles;
        if (m_x.pfnQueryTree && m_x.pfnFetchName && m_x.pfnGetAttributes && m_x.pfnFree)
            AddShownTitles(m_x.pfnRoot(m_pDisplay, m_x.pfnDefaultScreen(m_pDisplay)), 3, titles);
        return titles;
    }
    bool IsShown(const std::string& strTitle) {
        for (const std::string& strShown : ShownTitles())
            if (strShown == strTitle)
                return true;
        return false;
    }
    // Keys typed now go to the shown window of that title: the top-level window holding the
    // input focus is that one, or one without a title (the keyboard then follows the pointer,
    // which the caller put there, or the toolkit's own focus); false while another titled window
    // (a window manager yet to give the focus) holds it.
    bool HasFocus(const std::string& strTitle) {
        unsigned long nFocus = 0;
        int nRevert = 0;
        if (!m_x.pfnGetInputFocus || !IsShown(strTitle) ||
            !m_x.pfnGetInputFocus(m_pDisplay, &nFocus, &nRevert))
            return false;
        for (int nDepth = 0; nFocus > 1 /* None, PointerRoot */ && nDepth < 8; ++nDepth) {
            char* pszName = nullptr;
            if (m_x.pfnFetchName(m_pDisplay, nFocus, &pszName) && pszName) {
                const bool bTitle = strTitle == pszName;
                m_x.pfnFree(pszName);
                return bTitle;
            }
            unsigned long nRoot = 0, nParent = 0, *pChildren = nullptr;
            unsigned nChildren = 0;
            if (!m_x.pfnQueryTree(m_pDisplay, nFocus, &nRoot, &nParent, &pChildren, &nChildren))
                return false;
            if (pChildren)
                m_x.pfnFree(pChildren);
            nFocus = nParent == nRoot ? 0 : nParent;
        }
        return true;
    }
    // Asks the top-level window of that title to close, as a window manager does when the user
    // clicks its close box (looked for inside a window manager's frames too); false when there is
    // no such window.
    bool SendClose(const std::string& strTitle) {
        if (!m_x.pfnInternAtom || !m_x.pfnSendEvent || !m_x.pfnQueryTree || !m_x.pfnFetchName || !m_x.pfnFree)
            return false;
        const unsigned long nWindow =
            FindTitled(m_x.pfnRoot(m_pDisplay, m_x.pfnDefaultScreen(m_pDisplay)), 3, strTitle);
        if (!nWindow)
            return false;
        XEvent event{};
        event.message.nType = 33; // ClientMessage
        event.message.nWindow = nWindow;
        event.message.nMessageType = m_x.pfnInternAtom(m_pDisplay, "WM_PROTOCOLS", 0);
        event.message.nFormat = 32;
        event.message.data[0] = long(m_x.pfnInternAtom(m_pDisplay, "WM_DELETE_WINDOW", 0));
        const bool bSent = m_x.pfnSendEvent(m_pDisplay, nWindow, 0, 0, &event) != 0;
        m_x.pfnFlush(m_pDisplay);
        return bSent;
    }
    // The whole screen as a PPM file; false when it could not be read.
    bool SaveScreen(const std::string& strPath) {
        const int nScreen = m_x.pfnDefaultScreen(m_pDisplay);
        const int w = m_x.pfnWidth(m_pDisplay, nScreen), h = m_x.pfnHeight(m_pDisplay, nScreen);
        const unsigned long nAllPlanes = ~0ul;
        const int nZPixmap = 2;
        void* pImage = m_x.pfnGetImage(m_pDisplay, m_x.pfnRoot(m_pDisplay, nScreen), 0, 0, unsigned(w),
                                       unsigned(h), nAllPlanes, nZPixmap);
        if (!pImage)
            return false;
        FILE* pFile = std::fopen(strPath.c_str(), "wb");
        if (pFile) {
            std::fprintf(pFile, "P6\n%d %d\n255\n", w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned long p = m_x.pfnGetPixel(pImage, x, y);
                    const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8),
                                                  (unsigned char)p};
                    std::fwrite(rgb, 1, 3, pFile);
                }
            std::fclose(pFile);
        }
        m_x.pfnDestroyImage(pImage);
        return pFile != nullptr;
    }

  private:
    using Display = void;
    // XClientMessageEvent in the XEvent union, field by field.
    struct ClientMessage {
        int nType;
        unsigned long nSerial;
        int bSendEvent;
        Display* pDisplay;
        unsigned long nWindow;
        unsigned long nMessageType;
        int nFormat;
        long data[5];
    };
    union XEvent {
        ClientMessage message;
        long pad[24];
    };
    void AddShownTitles(unsigned long nWindow, int nDepth, std::vector<std::string>& titles);
    // The first window of that title below nWindow, nDepth levels down at most; 0 when none.
    unsigned long FindTitled(unsigned long nWindow, int nDepth, const std::string& strTitle);
    template <typename Pfn> static void Find(void* pLib, const char* pszName, Pfn& pfn) {
        pfn = reinterpret_cast<Pfn>(::dlsym(pLib, pszName));
    }
    // XWindowAttributes, field by field.
    struct WindowAttributes {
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
    struct XCalls {
        Display* (*pfnOpen)(const char*) = nullptr;
        int (*pfnClose)(Display*) = nullptr;
        int (*pfnFlush)(Display*) = nullptr;
        int (*pfnSync)(Display*, int) = nullptr;
        unsigned char (*pfnKeycode)(Display*, unsigned long) = nullptr;
        int (*pfnDefaultScreen)(Display*) = nullptr;
        unsigned long (*pfnRoot)(Display*, int) = nullptr;
        int (*pfnWidth)(Display*, int) = nullptr;
        int (*pfnHeight)(Display*, int) = nullptr;
        void* (*pfnGetImage)(Display*, unsigned long, int, int, unsigned, unsigned, unsigned long,
                             int) = nullptr;
        unsigned long (*pfnGetPixel)(void*, int, int) = nullptr;
        int (*pfnDestroyImage)(void*) = nullptr;
        int (*pfnQueryTree)(Display*, unsigned long, unsigned long*, unsigned long*, unsigned long**,
                            unsigned*) = nullptr;
        int (*pfnFetchName)(Display*, unsigned long, char**) = nullptr;
        int (*pfnGetAttributes)(Display*, unsigned long, WindowAttributes*) = nullptr;
        int (*pfnFree)(void*) = nullptr;
        unsigned long (*pfnInternAtom)(Display*, const char*, int) = nullptr;
        int (*pfnSendEvent)(Display*, unsigned long, int, long, XEvent*) = nullptr;
        int (*pfnGetInputFocus)(Display*, unsigned long*, int*) = nullptr;
    };
    using PfnKey = int (*)(Display*, unsigned, int, unsigned long);
    using PfnButton = int (*)(Display*, unsigned, int, unsigned long);
    using PfnMotion = int (*)(Display*, int, int, int, unsigned long);
    XCalls m_x;
    Display* m_pDisplay = nullptr;
    PfnKey m_pfnKey = nullptr;
    PfnButton m_pfnButton = nullptr;
    PfnMotion m_pfnMotion = nullptr;
};

// A shown window with a title counts; one without (a window manager's frame) is looked into.
inline void CXUser::AddShownTitles(unsigned long nWindow, int nDepth, std::vector<std::string>& titles) {
    unsigned long nRoot = 0, nParent = 0, *pChildren = nullptr;
    unsigned nChildren = 0;
    if (!m_x.pfnQueryTree(m_pDisplay, nWindow, &nRoot, &nParent, &pChildren, &nChildren))
        return;
    for (unsigned i = 0; i < nChildren; ++i) {
        WindowAttributes attributes{};
        if (!m_x.pfnGetAttributes(m_pDisplay, pChildren[i], &attributes) ||
            attributes.nMapState != 2 /* IsViewable */)
            continue;
        char* pszName = nullptr;
        if (m_x.pfnFetchName(m_pDisplay, pChildren[i], &pszName) && pszName) {
            titles.push_back(pszName);
            m_x.pfnFree(pszName);
        } else if (nDepth > 1) {
            AddShownTitles(pChildren[i], nDepth - 1, titles);
        }
    }
    if (pChildren)
        m_x.pfnFree(pChildren);
}

inline unsigned long CXUser::FindTitled(unsigned long nWindow, int nDepth, const std::string& strTitle) {
    unsigned long nRoot = 0, nParent = 0, *pChildren = nullptr;
    unsigned nChildren = 0;
    if (!m_x.pfnQueryTree(m_pDisplay, nWindow, &nRoot, &nParent, &pChildren, &nChildren))
        return 0;
    unsigned long nFound = 0;
    for (unsigned i = 0; i < nChildren && !nFound; ++i) {
        char* pszName = nullptr;
        if (m_x.pfnFetchName(m_pDisplay, pChildren[i], &pszName) && pszName) {
            if (strTitle == pszName)
                nFound = pChildren[i];
            m_x.pfnFree(pszName);
        } else if (nDepth > 1) {
            nFound = FindTitled(pChildren[i], nDepth - 1, strTitle);
        }
    }
    if (pChildren)
        m_x.pfnFree(pChildren);
    return nFound;
}

} // namespace veltra_test
