// Window placements and the debugger's window order, kept in the profile like every setting.
// A placement is stored in section "WindowPlacements" under the window's name as eleven numbers
// "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d, %d": flags (2: restore to maximised), show command, minimised
// and maximised positions, the normal rectangle and the restore-hidden number. The window
// itself is reached through IPlacementWindow, which the user interface implements.
#pragma once
#include "core/debugger_services.h"

#include <cstdint>
#include <string>

enum : uint32_t { WPF_RESTORETOMAXIMIZED = 2 };
enum : uint32_t { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5 };

struct CPlacementRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowPlacement {
    uint32_t flags = 0;
    uint32_t showCmd = SW_SHOWNORMAL;
    int32_t ptMinX = 0, ptMinY = 0;
    int32_t ptMaxX = 0, ptMaxY = 0;
    CPlacementRect rcNormal;
};

class IPlacementWindow {
  public:
    virtual ~IPlacementWindow() = default;
    virtual bool GetPlacement(WindowPlacement& placement) = 0;
    virtual void SetPlacement(const WindowPlacement& placement) = 0;
    virtual bool IsZoomed() = 0;
    virtual void ShowWindow(uint32_t nShowCmd) = 0;
    virtual void EnableWindow(bool bEnable) = 0;
    // The window's rectangle on the screen as it stands now.
    virtual CPlacementRect GetWindowRect() = 0;
    // The work area of the monitor nearest to a rectangle.
    virtual CPlacementRect GetNearestWorkArea(const CPlacementRect& rect) = 0;
};

std::string FormatWindowPlacement(const WindowPlacement& placement, bool bZoomed, int nRestoreHidden);
// False when the text holds fewer than eleven numbers.
bool ParseWindowPlacement(const std::string& strText, WindowPlacement& placement, int& nRestoreHidden);

// The main frame passes 0 with "CMainFrame", the debugger's windows 1 with their names.
void SaveWindowPlacement(IPlacementWindow& wnd, const std::string& strName, int nRestoreHidden);
// True when a stored placement was found and applied.
bool RestoreWindowPlacement(IPlacementWindow& wnd, const std::string& strName, bool bShow, bool bKeepSize);

// Section "DebugWindowZOrder", key "WindowOrder": all 20 kinds, comma-separated.
void LoadWindowOrder(DebugWindowOrder& order);
void SaveWindowOrder(const DebugWindowOrder& order);

// Reads numbers as "%d,%d,...": blanks before a number, then exactly one ',' between numbers;
// stops at the first mismatch. Answers how many were read.
int ScanCommaSeparatedInts(const std::string& strText, int32_t* pnValues, int nMax);
