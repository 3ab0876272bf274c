/*
 * Keeps one slot per debugger window kind and decides when its window is made, shown, hidden or
 * destroyed. ShowDebugWindow checks that the program-debug window is open and the platform offers
 * the kind, fills an empty slot, then takes the dialog or the pane path. Menu commands toggle a
 * window that is already up and otherwise end there too, as does reopening the saved dialogs.
 * Factories have to be set before a window is asked for; without one the slot stays empty and the
 * request does nothing.
 */
#include "debugger/debug_window_manager.h"

#include "core/platform_model.h"
#include "debugger/debug_access.h"

#include <array>

int g_nDebugDialogCascade = 0;

namespace {

std::array<std::unique_ptr<IDebugWindow>, kDebugWindowKindCount> g_apDebugWindows;
DebugWindowFactory g_fnDebugWindowFactory;
DebugWindowFactory g_afnKindFactories[kDebugWindowKindCount];

// Platform bits per kind (RCX 0x1, NXT 0x2, TETRIX 0x8000; the other bits are platforms this
// system does not reach), in the order the system keeps them.
struct AvailabilityRow {
    uint32_t nMask;
    int nKind;
};
// Rows are not in kind order, so they are searched by nKind and not indexed. For kind 1, 0x84CA
// has bits 0x2 and 0x8000 but not 0x1, so NXT and TETRIX offer it and RCX does not. A mask of 0
// makes a kind unavailable everywhere.
constexpr AvailabilityRow kAvailability[kDebugWindowKindCount] = {
    {0xCCD, 0},    {0x84CA, 1},  {0x19DCF, 2}, {0x8002, 3},  {0x19DCF, 4}, {0xCCD, 17},
    {0xCCD, 18},   {0x880C, 5},  {0x8000, 6},  {0x8003, 7},  {0x19DCF, 8}, {0x8003, 9},
    {0x19DCF, 10}, {0x1, 11},    {0x84CA, 12}, {0x8002, 13}, {0x4C0, 19},  {0x80C, 14},
    {0x84CA, 15},  {0x8002, 16}, {0xC, 20},    {0, 21},      {0, 22},      {0, 23},
};

} // namespace

bool IsDialogDebugWindow(int nKind) {
    return nKind == 3 || nKind == 5 || (nKind >= 11 && nKind <= 16) || (nKind >= 19 && nKind <= 23);
}

bool IsDebugWindowAvailable(int nKind) {
    uint32_t nBit = PlatformFeatureBit(GetPlatformType());
    for (const AvailabilityRow& row : kAvailability)
        if (row.nKind == nKind)
            return (row.nMask & nBit) != 0;
    return false;
}

IDebugWindow* GetDebugWindow(int nKind) {
    return nKind >= 0 && nKind < kDebugWindowKindCount ? g_apDebugWindows[size_t(nKind)].get() : nullptr;
}

DebugWindowFactory SetDebugWindowFactory(DebugWindowFactory fnFactory) {
    std::swap(g_fnDebugWindowFactory, fnFactory);
    return fnFactory;
}

void CreateDebugWindow(int nKind) {
    // The lock is recursive, so a factory that takes it again on the same thread does not
    // deadlock.
    std::lock_guard<std::recursive_mutex> guard(DebugWindowsLock());
    // Kinds 14 and 20 to 23 have no window.
    if (nKind < 0 || nKind >= kDebugWindowKindCount || g_apDebugWindows[size_t(nKind)] || nKind == 14 ||
        nKind >= 20)
        return;
    if (g_fnDebugWindowFactory)
        g_apDebugWindows[size_t(nKind)] = g_fnDebugWindowFactory(nKind);
    if (!g_apDebugWindows[size_t(nKind)] && g_afnKindFactories[size_t(nKind)])
        g_apDebugWindows[size_t(nKind)] = g_afnKindFactories[size_t(nKind)](nKind);
}

void RegisterDebugWindowKind(int nKind, DebugWindowFactory fnFactory) {
    if (nKind >= 0 && nKind < kDebugWindowKindCount)
        g_afnKindFactories[size_t(nKind)] = std::move(fnFactory);
}

void ClearDebugWindowKinds() {
    for (DebugWindowFactory& fnFactory : g_afnKindFactories)
        fnFactory = nullptr;
}

void CreateListDebugWindows() {
    g_nDebugDialogCascade = 0;
    for (int k = 0; k < kDebugWindowKindCount; ++k) {
        if (IsDialogDebugWindow(k))
            continue;
        CreateDebugWindow(k);
        if (IDebugWindow* pWindow = GetDebugWindow(k))
            pWindow->Hide();
    }
}

void HideAllDialogDebugWindows() {
    for (int k = 0; k < kDebugWindowKindCount; ++k)
        if (IDebugWindow* pWindow = GetDebugWindow(k); pWindow && IsDialogDebugWindow(k))
            pWindow->Hide();
}

bool IsDebugWindowVisible(int nKind) {
    IDebugWindow* pWindow = GetDebugWindow(nKind);
    return pWindow && pWindow->IsWindowVisible();
}

void ShowDebugWindow(int nKind, int nMode) {
    if (!GetProgramDebugWindow() || !IsDebugWindowAvailable(nKind))
        return;
    CreateDebugWindow(nKind);
    IDebugWindow* pWindow = GetDebugWindow(nKind);
    if (!pWindow)
        return;
    if (IsDialogDebugWindow(nKind)) {
        pWindow->PrepareToShow();
        pWindow->ShowDialog();
        return;
    }
    if (nMode == 2)
        nMode = pWindow->IsPaneFloating() ? 1 : 0;
    pWindow->ShowPane(nMode);
}

void OnDebugWindowCommand(int nId) {
    // Id 33433 gives kind 3. An id out of range finds neither a window nor a table row, so nothing
    // happens.
    int nKind = nId - kDebugWindowCommandFirst;
    IDebugWindow* pWindow = GetDebugWindow(nKind);
    if (pWindow && IsDialogDebugWindow(nKind) && pWindow->IsWindowVisible()) {
        pWindow->Hide();
        return;
    }
    // A pane that is shown while its window is not visible is shown again rather than hidden; only
    // a visible one is hidden.
    if (pWindow && !IsDialogDebugWindow(nKind) && pWindow->IsPaneShown()) {
        if (pWindow->IsWindowVisible())
            pWindow->Hide();
        else
            pWindow->ShowPane(pWindow->IsPaneFloating() ? 1 : 0);
        return;
    }
    ApplyDefaultDebugLayout(nKind);
}

void ShowSavedDialogWindows() {
    DebugWindowOrder order;
    LoadWindowOrder(order);
    // The loaded count is capped at the slot count to keep the index inside the array. Negative
    // kinds and list kinds are skipped.
    for (int i = 0; i < order.count && i < kDebugWindowOrderSlots; ++i)
        if (order.kinds[i] >= 0 && IsDialogDebugWindow(order.kinds[i]))
            ShowDebugWindow(order.kinds[i], 0);
}

// Reads the live visibility, so it has to run before the dialogs are hidden or destroyed;
// afterwards it would find none to store.
void SaveDialogWindowOrder() {
    DebugWindowOrder order;
    for (int k = 0; k < kDebugWindowKindCount && order.count < kDebugWindowOrderSlots; ++k)
        if (IsDialogDebugWindow(k) && IsDebugWindowVisible(k))
            order.kinds[order.count++] = k;
    SaveWindowOrder(order);
}

// Pointers obtained from GetDebugWindow dangle after this. The factories stay, so
// CreateDebugWindow can fill the slots again.
void DestroyDebugWindows() {
    for (auto& pWindow : g_apDebugWindows)
        pWindow.reset();
}

bool RestoreDebugDialogPlacement(IPlacementWindow& window, IDebugDialogMover& mover,
                                 const std::string& strProfileKey) {
    if (RestoreWindowPlacement(window, strProfileKey, false, false))
        return true;
    // Counted up before the move, so even the first window is offset. With a client origin of
    // (100, 80) and a counter of 2 the window moves to (164, 144).
    ++g_nDebugDialogCascade;
    int x = 0, y = 0;
    mover.GetClientOrigin(x, y);
    mover.MoveTo(x + 32 * g_nDebugDialogCascade, y + 32 * g_nDebugDialogCascade);
    return false;
}

void SaveDebugDialogPlacement(IPlacementWindow& window, const std::string& strProfileKey) {
    SaveWindowPlacement(window, strProfileKey, 1);
}

std::recursive_mutex& DebugWindowsLock() {
    static std::recursive_mutex lock;
    return lock;
}
