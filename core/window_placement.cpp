/*
 * Stores window placements and the debugger's window order as comma-separated numbers in the
 * profile and reads them back. Saving formats the window's placement and writes it if it changed;
 * restoring parses it, adapts the show command and size, applies it and then checks that the
 * window landed on a monitor. Both kinds of text are read by ScanCommaSeparatedInts, whose count
 * tells the callers whether enough numbers were there.
 */
#include "core/window_placement.h"

#include "core/platform_model.h"
#include "core/profile_store.h"
#include "core/settings.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

int ScanCommaSeparatedInts(const std::string& strText, int32_t* pnValues, int nMax) {
    const char* p = strText.c_str();
    int n = 0;
    while (n < nMax) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        const char* q = (*p == '+' || *p == '-') ? p + 1 : p;
        // A sign must be followed directly by a digit. "1,2," therefore gives 2 numbers, the empty
        // place after the last comma ending the scan.
        if (*q < '0' || *q > '9')
            break;
        char* pEnd = nullptr;
        long long v = std::strtoll(p, &pEnd, 10);
        // Values up to UINT32_MAX pass so that fields written with %u survive: 4294967295 becomes
        // -1 here and 4294967295 again when cast back to uint32_t. Anything beyond is clamped.
        pnValues[n++] = int32_t(v < INT_MIN ? INT_MIN : v > UINT32_MAX ? INT_MAX : v);
        p = pEnd;
        if (*p != ',')
            break;
        ++p;
    }
    return n;
}

std::string FormatWindowPlacement(const WindowPlacement& wp, bool bZoomed, int nRestoreHidden) {
    char buffer[160];
    // The first number comes from bZoomed, not from wp.flags. Eleven numbers of at most 11
    // characters with their separators take 132, so the buffer suffices.
    std::snprintf(buffer, sizeof buffer, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d, %d", bZoomed ? 2u : 0u, wp.showCmd,
                  wp.ptMinX, wp.ptMinY, wp.ptMaxX, wp.ptMaxY, wp.rcNormal.left, wp.rcNormal.top,
                  wp.rcNormal.right, wp.rcNormal.bottom, nRestoreHidden);
    return buffer;
}

bool ParseWindowPlacement(const std::string& strText, WindowPlacement& wp, int& nRestoreHidden) {
    int32_t v[11];
    // Checked before any assignment, so a short text leaves the caller's values alone.
    if (ScanCommaSeparatedInts(strText, v, 11) < 11)
        return false;
    wp.flags = uint32_t(v[0]);
    wp.showCmd = uint32_t(v[1]);
    wp.ptMinX = v[2];
    wp.ptMinY = v[3];
    wp.ptMaxX = v[4];
    wp.ptMaxY = v[5];
    wp.rcNormal = {v[6], v[7], v[8], v[9]};
    nRestoreHidden = v[10];
    return true;
}

void SaveWindowPlacement(IPlacementWindow& wnd, const std::string& strName, int nRestoreHidden) {
    WindowPlacement wp;
    if (!wnd.GetPlacement(wp))
        return;
    std::string strText = FormatWindowPlacement(wp, wnd.IsZoomed(), nRestoreHidden);
    if (GetProfileString("WindowPlacements", strName, "") != strText)
        WriteProfileString("WindowPlacements", strName, strText);
}

bool RestoreWindowPlacement(IPlacementWindow& wnd, const std::string& strName, bool bShow, bool bKeepSize) {
    WindowPlacement wpOld;
    bool bHaveOld = wnd.GetPlacement(wpOld);
    WindowPlacement wp;
    int nRestoreHidden = 0;
    std::string strText = GetProfileString("WindowPlacements", strName, "");
    if (strText.empty() || !ParseWindowPlacement(strText, wp, nRestoreHidden)) {
        wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        wnd.EnableWindow(bShow);
        return false;
    }
    // A stored restore-hidden number of 0 ignores bShow; otherwise bShow false hides the window.
    // Normal and minimised both become SW_SHOW, while maximised stays as stored.
    if (nRestoreHidden == 0 || bShow) {
        if (wp.showCmd == SW_SHOWNORMAL || wp.showCmd == SW_SHOWMINIMIZED)
            wp.showCmd = SW_SHOW;
    } else
        wp.showCmd = SW_HIDE;
    if (bKeepSize && bHaveOld) {
        int32_t nWidth = wpOld.rcNormal.right - wpOld.rcNormal.left;
        int32_t nHeight = wpOld.rcNormal.bottom - wpOld.rcNormal.top;
        // Stored corner, present size: left 100 and a present width of 640 give right 740.
        wp.rcNormal.right = wp.rcNormal.left + nWidth;
        wp.rcNormal.bottom = wp.rcNormal.top + nHeight;
    }
    wnd.SetPlacement(wp);
    // A placement that leaves the window wholly off the nearest monitor's work area (a monitor
    // that is gone) is taken back.
    CPlacementRect work = wnd.GetNearestWorkArea(wp.rcNormal);
    // Read after SetPlacement, to test where the window really is.
    CPlacementRect rc = wnd.GetWindowRect();
    if (bHaveOld &&
        (rc.top > work.bottom || rc.left > work.right || rc.right < work.left || rc.bottom < work.top))
        wnd.SetPlacement(wpOld);
    return true;
}

void LoadWindowOrder(DebugWindowOrder& order) {
    for (auto& k : order.kinds)
        k = -1;
    std::string strDefault;
    if (ReadSetting(&CVeltraSettingsData::UseAdvancedMenus) == 0)
        strDefault = IsNxtFamilyPlatform() ? "1,2" : "1,3";
    std::string strText = GetProfileString("DebugWindowZOrder", "WindowOrder", strDefault);
    int n = ScanCommaSeparatedInts(strText, order.kinds, kDebugWindowOrderSlots);
    // Drops the -1 padding that SaveWindowOrder writes: "1,3,-1,-1" gives a count of 2.
    while (n > 0 && order.kinds[n - 1] < 0)
        --n;
    order.count = n;
}

// All twenty slots, written every time (the order changes whenever a window comes to the front).
void SaveWindowOrder(const DebugWindowOrder& order) {
    std::string strText;
    // Writes the slots without regard to count, so unused ones must hold -1.
    for (int i = 0; i < kDebugWindowOrderSlots; ++i)
        strText += (i ? "," : "") + std::to_string(order.kinds[i]);
    WriteProfileString("DebugWindowZOrder", "WindowOrder", strText);
}
