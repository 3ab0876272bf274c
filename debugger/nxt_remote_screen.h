// The NXT remote screen: the brick's display mirrored from its display memory once per poll
// pass, and the brick's four buttons pressed from the PC through the "Remote Button" parameter,
// the press rewritten every 50 ms while held. The window (windows/wx/nxt_remote_screen_view.h) paints
// the image and gives the timer, the mouse capture and the foreground test.
#pragma once
#include <cstdint>

constexpr int kNxtScreenWidth = 100;
constexpr int kNxtScreenHeight = 64;
constexpr int kNxtScreenRowBytes = 14;
constexpr int kNxtScreenBufferSize = 1056; // 8 pages of 132 bytes
constexpr int kNoRemoteButton = 255;
constexpr int kRemoteButtonTimer = 1002;
constexpr int kRemoteButtonRepeatMsec = 50;
// Where the display lies in the window, each pixel drawn 2 x 2.
constexpr int kNxtScreenLeft = 24, kNxtScreenTop = 22;

enum : int { IDC_NXT_LEFT = 1537, IDC_NXT_ENTER = 1538, IDC_NXT_RIGHT = 1539, IDC_NXT_EXIT = 1540 };

struct NxtRemoteButton {
    int nControl;
    const char* pszText;
    int nButton;
};
extern const NxtRemoteButton kNxtRemoteButtons[4];
// The button number of an arrow key (0 left, 1 up, 2 right, 3 down); -1 for none.
enum class EArrowKey { Left, Up, Right, Down };
int RemoteButtonOfArrow(EArrowKey eKey);

class CNxtRemoteScreen {
  public:
    CNxtRemoteScreen();
    virtual ~CNxtRemoteScreen() = default;

    // From the poll: reads and shows the screen; true when done.
    bool Refresh(bool bFull, bool bTrace);
    // The transport's buffer into screenBits (a set bit is dark there, light here).
    void ConvertScreen(const uint8_t* pBuffer);
    void ClearScreen();
    bool IsPixelLight(int x, int y) const;

    bool SendRemoteButton(int nValue);
    void Press(int nButton);
    void Release();
    void OnRepeatTimer();

    uint8_t screenBits[kNxtScreenHeight * kNxtScreenRowBytes];
    int nPressedButton = kNoRemoteButton;
    int nButtonTimer = 0;
    // Reads failed in a row; after kRefreshReadAttempts the pass goes on with a stale image.
    int nFailedReads = 0;
    bool bStale = false;

  protected:
    // What the window gives; the defaults stand for a window that is shown and has the foreground.
    virtual bool IsShownForRefresh() { return true; }
    virtual bool IsForeground() { return true; }
    virtual void ScreenChanged() {}
    virtual void StartTimer(int nId, int nMsec) { nButtonTimer = nId, (void)nMsec; }
    virtual void StopTimer() { nButtonTimer = 0; }
    virtual void CaptureMouse() {}
    virtual void ReleaseMouse() {}
};
