/*
 * Mirrors the NXT display as a light/dark bitmap and passes button presses on to the brick.
 * Refresh reads the transport's page-ordered buffer, ConvertScreen turns it into rows of bits, and
 * ScreenChanged lets the window repaint. Press, OnRepeatTimer and Release share nPressedButton,
 * which SendRemoteButton sets from the outcome of its write, so a failed write also ends the
 * repeating.
 */
#include "debugger/nxt_remote_screen.h"

#include "debugger/debug_access.h"
#include "debugger/device_access.h"
#include "platform/nxt/nxt_transport.h"

#include <cstring>

const NxtRemoteButton kNxtRemoteButtons[4] = {
    {IDC_NXT_LEFT, "Left", 2},
    {IDC_NXT_ENTER, "Enter", 3},
    {IDC_NXT_RIGHT, "Right", 1},
    {IDC_NXT_EXIT, "Exit", 0},
};

int RemoteButtonOfArrow(EArrowKey eKey) {
    switch (eKey) {
    case EArrowKey::Left:
        return 2;
    case EArrowKey::Up:
        return 3;
    case EArrowKey::Right:
        return 1;
    case EArrowKey::Down:
        return 0;
    }
    return -1;
}

CNxtRemoteScreen::CNxtRemoteScreen() {
    std::memset(screenBits, 0xFF, sizeof screenBits);
}

void CNxtRemoteScreen::ClearScreen() {
    std::memset(screenBits, 0xFF, sizeof screenBits);
    ScreenChanged();
}

bool CNxtRemoteScreen::IsPixelLight(int x, int y) const {
    if (x < 0 || y < 0 || x >= kNxtScreenWidth || y >= kNxtScreenHeight)
        return true;
    return (screenBits[y * kNxtScreenRowBytes + x / 8] >> (7 - x % 8)) & 1;
}

void CNxtRemoteScreen::ConvertScreen(const uint8_t* pBuffer) {
    for (int y = 0; y < kNxtScreenHeight; ++y)
        for (int x = 0; x < kNxtScreenWidth; ++x) {
            // Each source byte holds eight rows of one column, lowest bit on top; the target holds
            // eight columns of one row, highest bit on the left. Pixel (10, 20) is bit 4 of byte 2
            // * 132 + 10 = 274 and goes to byte 20 * 14 + 1 = 281 with mask 0x20.
            bool bDark = (pBuffer[(y / 8) * 132 + x] >> (y % 8)) & 1;
            uint8_t& byte = screenBits[y * kNxtScreenRowBytes + x / 8];
            uint8_t nBit = uint8_t(0x80 >> (x % 8));
            byte = bDark ? uint8_t(byte & ~nBit) : uint8_t(byte | nBit);
        }
}

bool CNxtRemoteScreen::Refresh(bool /*bFull*/, bool bTrace) {
    platform::nxt::CKestrafon* pTransport = GetCurrentNxtTransport();
    if (!pTransport)
        return true;
    if (!IsShownForRefresh() && !bTrace)
        return true;
    uint8_t buffer[kNxtScreenBufferSize];
    if (!pTransport->readScreen(buffer, sizeof buffer)) {
        // A brick that keeps failing must not hold the other windows' refresh: after a few
        // attempts the pass goes on and the image shows as stale.
        if (++nFailedReads < kRefreshReadAttempts)
            return false;
        nFailedReads = 0;
        ++g_nRefreshReadsGivenUp;
        // Only the change to stale repaints; further failed passes leave the window alone.
        if (!bStale) {
            bStale = true;
            ScreenChanged();
        }
        return true;
    }
    nFailedReads = 0;
    bStale = false;
    ConvertScreen(buffer);
    ScreenChanged();
    return true;
}

bool CNxtRemoteScreen::SendRemoteButton(int nValue) {
    if (WriteScreenParameter("Remote Button", nValue)) {
        nPressedButton = nValue;
        return true;
    }
    // A failed write drops the held button, so the timer is not started again and Release sends
    // nothing more.
    nPressedButton = kNoRemoteButton;
    ClearScreen();
    return false;
}

void CNxtRemoteScreen::Press(int nButton) {
    // The held button is already repeated by the timer.
    if (nButton == nPressedButton)
        return;
    if (SendRemoteButton(nButton)) {
        CaptureMouse();
        StartTimer(kRemoteButtonTimer, kRemoteButtonRepeatMsec);
    }
}

void CNxtRemoteScreen::Release() {
    StopTimer();
    if (nPressedButton != kNoRemoteButton)
        SendRemoteButton(kNoRemoteButton);
    ReleaseMouse();
}

void CNxtRemoteScreen::OnRepeatTimer() {
    StopTimer();
    if (!IsForeground()) {
        SendRemoteButton(kNoRemoteButton);
        return;
    }
    if (nPressedButton != kNoRemoteButton && SendRemoteButton(nPressedButton))
        StartTimer(kRemoteButtonTimer, kRemoteButtonRepeatMsec);
}
