// The debugger's 24 window kinds: which a platform offers, how their windows are made, found,
// shown, hidden and toggled, and the window order that reopens the dialog windows when the
// debugger opens again. List kinds are docking panes of the main frame, dialog kinds modeless
// dialogs; both are reached here through IDebugWindow, made by a factory that the windows
// register per kind. The poll refreshes every existing, available window once per cycle.
#pragma once
#include "core/window_placement.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

constexpr int kDebugWindowKindCount = 24;
constexpr int kDebugWindowCommandFirst = 33430; // + kind: show or hide the window of the kind

class IDebugWindow {
  public:
    virtual ~IDebugWindow() = default;
    // One robot exchange at most; true when the window has finished its part of the cycle.
    virtual bool Refresh(bool bFull, bool bTrace) = 0;
    // A dialog: the window shows. A list window: its pane shows.
    virtual bool IsWindowVisible() = 0;
    virtual void Hide() = 0;
    // A dialog: shown normally, enabled and focused (after PrepareToShow).
    virtual void PrepareToShow() {}
    virtual void ShowDialog() {}
    // A list window: its pane shown and activated; mode 0 floats it where it floated last (150 by
    // 75 when it never had a size), mode 1 docks it; then the pane takes the focus.
    virtual void ShowPane(int /*nMode*/) {}
    virtual bool IsPaneFloating() { return false; }
    // The pane reports itself as shown (a pane can be shown while its window is hidden).
    virtual bool IsPaneShown() { return IsWindowVisible(); }
    virtual void RebuildRows() {}
    virtual int GetRefreshStep() { return 0; }
};

bool IsDialogDebugWindow(int nKind);
bool IsDebugWindowAvailable(int nKind);
// The window of a kind, null while it has none or for a kind outside 0 to 23.
IDebugWindow* GetDebugWindow(int nKind);

// Makes the window of a kind; null for the kinds without a window.
using DebugWindowFactory = std::function<std::unique_ptr<IDebugWindow>(int nKind)>;
DebugWindowFactory SetDebugWindowFactory(DebugWindowFactory fnFactory);
// The factory of one kind, used when the general factory makes no window for it.
void RegisterDebugWindowKind(int nKind, DebugWindowFactory fnFactory);
// Forgets every kind's factory (the application registers them once at start-up).
void ClearDebugWindowKinds();

void CreateDebugWindow(int nKind);
// At main-frame creation: every list kind's window, hidden, whatever the platform.
void CreateListDebugWindows();
void HideAllDialogDebugWindows();
bool IsDebugWindowVisible(int nKind);
// Only while the program-debug window is open and the kind is available; mode 2 is the default
// layout (1 for a floating pane, 0 otherwise).
void ShowDebugWindow(int nKind, int nMode);
inline void ApplyDefaultDebugLayout(int nKind) {
    ShowDebugWindow(nKind, 2);
}
void ShowSavedDialogWindows();
// Commands 33430 to 33453.
void OnDebugWindowCommand(int nId);
// The visible dialog kinds in kind order, stored with SaveWindowOrder.
void SaveDialogWindowOrder();
// Deletes every window (the frame's end, and between tests).
void DestroyDebugWindows();

// Dialog windows placed without a stored placement so far; the list windows' creation resets it.
extern int g_nDebugDialogCascade;

// What the cascade needs of a dialog window besides its placement.
class IDebugDialogMover {
  public:
    virtual ~IDebugDialogMover() = default;
    // The top-left corner of the client area, in screen coordinates.
    virtual void GetClientOrigin(int& x, int& y) = 0;
    virtual void MoveTo(int x, int y) = 0;
};
// The placement stored under the key; without one the window is cascaded: moved, keeping its
// size, 32 pixels times the cascade counter right of and below its client area's corner.
bool RestoreDebugDialogPlacement(IPlacementWindow& window, IDebugDialogMover& mover,
                                 const std::string& strProfileKey);
void SaveDebugDialogPlacement(IPlacementWindow& window, const std::string& strProfileKey);

// The debugger windows' data lock: creation, moves, sizes and closes of the windows and the cells
// that run control writes. Inside a poll step "Messaging" is held already and comes first.
std::recursive_mutex& DebugWindowsLock();
