// The debugger window manager: kinds and their availability, show and toggle rules, the stored
// window order and the cascade of dialog windows placed for the first time.
#include "debug_fixture.h"

namespace {

class WindowManagerTest : public DebuggerTest {
  protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        // The manager takes ownership of each window through the returned pointer, while the map
        // keeps a plain pointer for the tests to look at. Entries are therefore valid just as long
        // as the manager keeps the window.
        SetDebugWindowFactory([this](int nKind) {
            auto p = std::make_unique<CFakeDebugWindow>(nKind, nullptr);
            made[nKind] = p.get();
            return p;
        });
    }
    // The program-debug window as the active robot window, without a link.
    void OpenDebuggerWindow() { new CProgramDebugDlg(clock); }
    // An entry also tells that the factory was asked for that kind, so the tests use count to
    // check that no window was made. Indexing a kind that was not made would add a null entry, so
    // count comes first where that is in doubt.
    std::map<int, CFakeDebugWindow*> made;
};

TEST_F(WindowManagerTest, KindsOfferedPerPlatform) {
    struct Row {
        int nPlatform;
        std::vector<int> kinds;
    };
    const Row rows[] = {
        {PLATFORM_RCX, {0, 2, 4, 7, 8, 9, 10, 11, 17, 18}},
        {PLATFORM_NXT, {1, 2, 3, 4, 7, 8, 9, 10, 12, 13, 15, 16}},
        {PLATFORM_TETRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nPlatform);
        theSettings.PlatformType = row.nPlatform;
        std::vector<int> available;
        // Runs one past each end of the kinds 0 to 23, so that -1 and 24 are seen to be refused.
        for (int k = -1; k <= 24; ++k)
            if (IsDebugWindowAvailable(k))
                available.push_back(k);
        EXPECT_EQ(row.kinds, available);
    }
    // Being a dialog is separate from being offered: 14 is in this list though none of the three
    // platforms offers it.
    std::vector<int> dialogs;
    for (int k = -1; k <= 24; ++k)
        if (IsDialogDebugWindow(k))
            dialogs.push_back(k);
    EXPECT_EQ((std::vector<int>{3, 5, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23}), dialogs);
    EXPECT_EQ(nullptr, GetDebugWindow(24));
    EXPECT_EQ(nullptr, GetDebugWindow(-1));
}

TEST_F(WindowManagerTest, ListWindowsExistHiddenAndShowOnlyWithTheDebugger) {
    theSettings.PlatformType = PLATFORM_NXT;
    CreateListDebugWindows();
    // Of the kinds 0 to 23, 13 are dialogs, which leaves 11 list kinds. Kinds 0 and 17 are among
    // them though NXT does not offer either.
    EXPECT_EQ(11u, made.size()) << "every list kind, whatever the platform";
    EXPECT_TRUE(made.count(0) && made.count(17) && !made.count(3));
    EXPECT_FALSE(IsDebugWindowVisible(1));
    ShowDebugWindow(1, 2);
    EXPECT_FALSE(IsDebugWindowVisible(1)) << "the debugger is not open";
    OpenDebuggerWindow();
    ShowDebugWindow(0, 2);
    EXPECT_FALSE(IsDebugWindowVisible(0)) << "kind 0 is not offered on NXT";
    // Mode 2 leaves the choice to the window's state: a floating pane is shown with mode 1 and a
    // docked one with mode 0.
    made[1]->bFloating = true;
    ShowDebugWindow(1, 2);
    EXPECT_EQ(1, made[1]->nLastPaneMode) << "a floating pane's default layout";
    made[2]->bFloating = false;
    ShowDebugWindow(2, 2);
    EXPECT_EQ(0, made[2]->nLastPaneMode);
}

TEST_F(WindowManagerTest, CommandsToggleTheWindows) {
    theSettings.PlatformType = PLATFORM_NXT;
    CreateListDebugWindows();
    OpenDebuggerWindow();
    // The command number is the first command plus the kind. The same command shows a hidden
    // window and hides a visible one, for dialogs and list windows alike.
    OnDebugWindowCommand(kDebugWindowCommandFirst + 3);
    ASSERT_TRUE(made.count(3)) << "a dialog window is made on first show";
    EXPECT_TRUE(made[3]->bVisible);
    OnDebugWindowCommand(kDebugWindowCommandFirst + 3);
    EXPECT_FALSE(made[3]->bVisible);
    OnDebugWindowCommand(kDebugWindowCommandFirst + 2);
    EXPECT_TRUE(made[2]->bVisible);
    OnDebugWindowCommand(kDebugWindowCommandFirst + 2);
    EXPECT_FALSE(made[2]->bVisible);
    OnDebugWindowCommand(kDebugWindowCommandFirst + 14);
    EXPECT_FALSE(made.count(14)) << "kind 14 has no window";
    EXPECT_EQ(nullptr, GetDebugWindow(14));
}

TEST_F(WindowManagerTest, StoredOrderReopensOnlyAvailableDialogKinds) {
    theSettings.PlatformType = PLATFORM_NXT;
    OpenDebuggerWindow();
    ShowDebugWindow(3, 0);
    ShowDebugWindow(12, 0);
    // Closing stores the open dialogs in order, with -1 in the unused places, and hides them. The
    // windows themselves live on, so the pointers in the map can still be read.
    CloseCommWindow(true);
    EXPECT_EQ("3,12,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1",
              GetProfileString("DebugWindowZOrder", "WindowOrder", ""));
    EXPECT_FALSE(made[3]->bVisible);
    EXPECT_FALSE(made[12]->bVisible);
    OpenDebuggerWindow();
    ShowSavedDialogWindows();
    EXPECT_TRUE(made[3]->bVisible);
    EXPECT_TRUE(made[12]->bVisible);
    CloseCommWindow(true);

    // A list kind and a kind the platform does not offer reopen nothing.
    WriteProfileString("DebugWindowZOrder", "WindowOrder", "2,11,13");
    // Destroying the windows leaves the map's pointers dangling, so it is emptied along with them.
    // The counts below then speak of windows made by the reopening alone: 2 is a list kind, 11 is
    // a dialog NXT does not offer, and 13 passes both tests.
    made.clear();
    DestroyDebugWindows();
    OpenDebuggerWindow();
    ShowSavedDialogWindows();
    EXPECT_FALSE(made.count(2));
    EXPECT_FALSE(made.count(11));
    ASSERT_TRUE(made.count(13));
    EXPECT_TRUE(made[13]->bVisible);
}

// A window kind registered by one debugger run makes no window in the next: the reset forgets
// the registrations with the rest of the debugger's state.
TEST_F(WindowManagerTest, TheResetForgetsTheRegisteredKinds) {
    // Removes the fixture's factory, so that a window could come only from the kind registered
    // below.
    SetDebugWindowFactory(nullptr);
    int nMade = 0;
    RegisterDebugWindowKind(2, [&](int nKind) {
        ++nMade;
        return std::make_unique<CFakeDebugWindow>(nKind, nullptr);
    });
    ResetDebuggerStateForTests();
    CreateDebugWindow(2);
    EXPECT_EQ(0, nMade);
    EXPECT_EQ(nullptr, GetDebugWindow(2));
}

// One object stands in for both the window whose placement is saved and the mover that shifts it,
// which is why the tests pass it twice. Its size is fixed at 200 by 100, and its client area
// starts 4 right of and 24 below its corner.
class CFakeDialogFrame : public IPlacementWindow, public IDebugDialogMover {
  public:
    bool GetPlacement(WindowPlacement& placement) override {
        placement.rcNormal = {x, y, x + 200, y + 100};
        return true;
    }
    void SetPlacement(const WindowPlacement& placement) override {
        x = placement.rcNormal.left;
        y = placement.rcNormal.top;
    }
    bool IsZoomed() override { return false; }
    void ShowWindow(uint32_t) override {}
    void EnableWindow(bool) override {}
    CPlacementRect GetWindowRect() override { return {x, y, x + 200, y + 100}; }
    CPlacementRect GetNearestWorkArea(const CPlacementRect&) override { return {0, 0, 1280, 1024}; }
    void GetClientOrigin(int& nX, int& nY) override {
        nX = x + 4;
        nY = y + 24;
    }
    void MoveTo(int nX, int nY) override {
        x = nX;
        y = nY;
    }
    int x = 100, y = 100;
};

TEST_F(WindowManagerTest, DialogsPlacedForTheFirstTimeCascade) {
    CreateListDebugWindows();
    EXPECT_EQ(0, g_nDebugDialogCascade);
    // Each new frame starts at 100, 100 under a name with nothing stored, so the call returns
    // false and moves it to its client origin plus 32 for each dialog placed so far. The first
    // lands at 100 + 4 + 32 = 136 across and 100 + 24 + 32 = 156 down.
    const int anOffsets[] = {32, 64, 96};
    for (int nOffset : anOffsets) {
        CFakeDialogFrame frame;
        EXPECT_FALSE(
            RestoreDebugDialogPlacement(frame, frame, "NxtDevicesDisplay" + std::to_string(nOffset)));
        EXPECT_EQ(104 + nOffset, frame.x);
        EXPECT_EQ(124 + nOffset, frame.y);
    }
    CFakeDialogFrame stored;
    stored.x = 300;
    stored.y = 40;
    SaveDebugDialogPlacement(stored, "DebugStreamDisplay");
    // A second frame at the default position shows that 300, 40 comes from the stored placement
    // and is used as it is, without a cascade offset.
    CFakeDialogFrame again;
    EXPECT_TRUE(RestoreDebugDialogPlacement(again, again, "DebugStreamDisplay"));
    EXPECT_EQ(300, again.x);
    EXPECT_EQ(40, again.y);
    EXPECT_EQ(3, g_nDebugDialogCascade) << "a stored placement does not cascade";
}

} // namespace
