// File locations (relative paths, filters, the chooser through the modal hook, the stored
// value) and window placements with the debugger's window order.
#include "core/file_locations.h"
#include "core/window_placement.h"
#include "settings_test_support.h"

#include "platform/modal.h"

namespace {

// Gives each test a fresh ini after the base set-up, so what one test stores does not reach the
// next. The placement and window-order tests share this fixture because they read and write the
// same profile store.
class FileLocationsTest : public SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        UseIni("");
    }
};

// Each row is a round trip: the path is made relative to the program folder, then expanded back.
// Only that folder and its direct parent get a relative form. With /c/Other/Prog/ as the folder,
// /c/Other/x.lgo becomes ../x.lgo, while /c/a/x.lgo seen from /c/a/b/Prog/ would need two steps up
// and keeps its full path. A bare name passes through both calls unchanged.
TEST_F(FileLocationsTest, RelativeAndAbsolutePaths) {
    struct Row {
        const char *pszFolder, *pszAbsolute, *pszRelative;
    } rows[] = {
        {"/c/Prog/", "/c/Prog/Firmware/x.lgo", "./Firmware/x.lgo"},
        {"/c/Other/Prog/", "/c/Other/x.lgo", "../x.lgo"},
        {"/c/Other/Prog/", "/c/Other/Prog/", "./"},
        {"/c/Other/Prog/", "/d/x.lgo", "/d/x.lgo"},           // elsewhere: unchanged
        {"/c/a/b/Prog/", "/c/a/x.lgo", "/c/a/x.lgo"},         // two levels up stays absolute
        {"/c/a/Prog/", "/C/a/Prog/x.lgo", "/C/a/Prog/x.lgo"}, // paths compare with their letter case
        {"/c/Prog/", "RCXROM.h", "RCXROM.h"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.pszFolder) + " " + r.pszAbsolute);
        ResetProgramFolderForTests(r.pszFolder);
        std::string s = r.pszAbsolute;
        MakeRelativePath(s);
        EXPECT_EQ(r.pszRelative, s);
        // Works on the string MakeRelativePath just left, so a shortened form that cannot be
        // expanded to the same path fails here.
        ExpandRelativePath(s);
        EXPECT_EQ(r.pszAbsolute, s);
    }
}

TEST_F(FileLocationsTest, WindowsFormsAreReadWithSlashes) {
    ResetProgramFolderForTests("/opt/veltra/");
    std::string s = ".\\Firmware\\Fast798.lgo";
    ExpandRelativePath(s);
    EXPECT_EQ("/opt/veltra/Firmware/Fast798.lgo", s);
    // One step up from /opt/veltra/ is /opt/, so the result no longer contains the program
    // folder's own name.
    s = "..\\Shared\\x.h";
    ExpandRelativePath(s);
    EXPECT_EQ("/opt/Shared/x.h", s);
    // Stored text may still hold backslashes; loading turns them into slashes and expands the path
    // in one go.
    WriteProfileString("FileDirectories", "SystemIncludeFileName", ".\\Includes\\Mine.h");
    LoadFileLocation(s, FLOC_SystemIncludeFileName);
    EXPECT_EQ("/opt/veltra/Includes/Mine.h", s);
    EXPECT_TRUE(IsSystemIncludeHeaderPath("/opt/veltra/Includes/Mine.h"));
    // Differs from the accepted path in letter case alone, which is enough to make it another
    // file.
    EXPECT_FALSE(IsSystemIncludeHeaderPath("/opt/veltra/includes/mine.h"));
}

TEST_F(FileLocationsTest, DefaultsAndStoredValues) {
    ResetProgramFolderForTests("/opt/veltra/");
    std::string s;
    LoadFileLocation(s, FLOC_FWFileName);
    EXPECT_EQ("/opt/veltra/Firmware/Fast798.lgo", s);
    // The id comes first here and the string second, the reverse of LoadFileLocation. The default
    // comes back in its ./ form instead of expanded.
    LoadFileLocationRelative(FLOC_SampleProgramDirectory, s);
    EXPECT_EQ("./Sample Programs/", s);
    LoadFileLocation(s, FLOC_NxtSoundRsrcFilesDirectory);
    EXPECT_EQ("/opt/veltra/engine/Sounds", s);
    LoadFileLocation(s, FLOC_SourceFileDirectory);
    EXPECT_EQ("", s);
    // Saving takes a full path but stores the short form, so the stored value moves along with the
    // program folder.
    SaveFileLocation("/opt/veltra/Firmware/Other.lgo", FLOC_FWFileName);
    EXPECT_EQ("./Firmware/Other.lgo", IniValue("FileDirectories", "FWFileName"));
    SaveFileLocation("/opt/veltra/Firmware/Fast798.lgo", FLOC_FWFileName);
    EXPECT_EQ("<absent>", IniValue("FileDirectories", "FWFileName")) << "the default is not kept";
    // A key that is present but empty is a different case from the absent key above; both must
    // lead to the default.
    WriteProfileString("FileDirectories", "FWFileName", "");
    LoadFileLocation(s, FLOC_FWFileName);
    EXPECT_EQ("/opt/veltra/Firmware/Fast798.lgo", s) << "an empty value means the default";
}

// Looks up every id from 0 up and checks that the entry found carries that same id, so a table row
// with a wrong or repeated id shows up.
TEST_F(FileLocationsTest, TheTableHasEveryIdOnce) {
    for (int n = 0; n < kFileLocationEntries; ++n) {
        const FileLocationEntry* p = FindFileLocation(FileLocationId(n));
        // Has to be an ASSERT, as the next lines read through the pointer.
        ASSERT_NE(nullptr, p) << n;
        EXPECT_EQ(n, p->nId);
        // Defaults are written with slashes only; a backslash in one would be caught here with its
        // key.
        EXPECT_EQ(std::string::npos, std::string(p->pszDefault).find('\\')) << p->pszKey;
    }
    // The loop demands an entry for each id below kFileLocationEntries, so this line also limits
    // the table to ids 0 to 37. Adding an entry means changing the number here.
    EXPECT_EQ(nullptr, FindFileLocation(FileLocationId(38)));
    std::string strTitle;
    GetFileLocationTitle(FLOC_FastLoadFW4800ComplementsFName, strTitle);
    EXPECT_EQ("Select 4800 baud (/w complements) fast download file", strTitle);
    EXPECT_STREQ("Spare Entry", FindFileLocation(FLOC_SpareEntry)->pszKey);
    EXPECT_STREQ("Genericirmware", FindFileLocation(FLOC_Genericirmware)->pszKey);
}

// The filter is a list of description and pattern pairs closed by two bars. The group matching the
// extension of the location's default moves to the front and the others keep their order:
// FWFileNameBuild defaults to main.mot, so Motorola leads, while FWFileName defaults to
// Fast798.lgo and starts with the RCX group. A folder location has no filter.
TEST_F(FileLocationsTest, FilterPutsTheDefaultExtensionFirst) {
    struct Row {
        FileLocationId nId;
        const char* pszFilter;
    } rows[] = {
        {FLOC_FWFileNameBuild, "Motorola Files (*.mot)|*.mot|RCX Firmware Files (*.lgo)|*.lgo|SREC Files "
                               "(*.srec)|*.srec|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"},
        {FLOC_FWFileName, "RCX Firmware Files (*.lgo)|*.lgo|Motorola Files (*.mot)|*.mot|SREC Files "
                          "(*.srec)|*.srec|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"},
        {FLOC_VEX20MasterFirmware,
         "IFI Firmware Files (*.hex)|*.hex|IFI Master Firmware Files (*.bin)|*.bin|All "
         "Files (*.*)|*.*||"},
        {FLOC_FastLoadFW2400FileName, "RCX Firmware Files (*.lgo;*.mot)|*.lgo; *.mot|Motorola Files "
                                      "(*.mot)|*.mot|SREC Files (*.srec)|*.srec|Text Files (*.txt)|*.txt|All "
                                      "Files (*.*)|*.*||"},
        {FLOC_SampleProgramDirectory, ""},
    };
    for (const auto& r : rows) {
        std::string s;
        GetFileLocationFilter(r.nId, s);
        EXPECT_EQ(r.pszFilter, s) << r.nId;
    }
}

TEST_F(FileLocationsTest, BrowseAFileThroughTheModalHook) {
    ResetProgramFolderForTests("/opt/veltra/");
    platform::CScriptedModalHook hook;
    platform::ModalAnswer answer;
    answer.nResult = IDOK;
    answer.strPath = "/opt/veltra/Firmware/New.mot";
    // The answer must be queued before the browse call, which takes it in place of showing a
    // dialog.
    hook.Push(answer);
    std::string s;
    EXPECT_TRUE(BrowseFileLocation(s, FLOC_FWFileNameBuild, OFN_FILEMUSTEXIST, true, true));
    EXPECT_EQ("./Firmware/New.mot", s);
    EXPECT_EQ("./Firmware/New.mot", IniValue("FileDirectories", "FWFileNameBuild"));
    auto requests = hook.Requests();
    // Guards the indexing below: without a recorded request, requests[0] would be out of bounds.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(platform::EModalKind::FileOpen, requests[0].eKind);
    EXPECT_EQ("Select RCX firmware file", requests[0].strCaption);
    // Nothing is stored yet, so the dialog is offered the default, expanded to a full path.
    EXPECT_EQ("/opt/veltra/Firmware/main.mot", requests[0].strFileName);
    EXPECT_EQ(0u, requests[0].strFilter.find("Motorola Files (*.mot)|*.mot|RCX"));
    // The closing bars of the filter are taken off before it reaches the dialog.
    EXPECT_NE('|', requests[0].strFilter.back());
    hook.PushResult(IDCANCEL);
    // Without OFN_FILEMUSTEXIST the same location asks with a save dialog. Cancelling returns
    // false and leaves the value stored by the first call.
    EXPECT_FALSE(BrowseFileLocation(s, FLOC_FWFileNameBuild, 0, true, true));
    EXPECT_EQ(platform::EModalKind::FileSave, hook.Requests().back().eKind);
    EXPECT_EQ("./Firmware/New.mot", IniValue("FileDirectories", "FWFileNameBuild"));
}

TEST_F(FileLocationsTest, BrowseAFolderAddsTheSeparator) {
    ResetProgramFolderForTests("/opt/veltra/");
    platform::CScriptedModalHook hook;
    platform::ModalAnswer answer;
    answer.nResult = IDOK;
    answer.strPath = "/home/u/robots";
    hook.Push(answer);
    std::string s;
    // The location decides on a folder chooser: the flags are 0 here too, which for a file
    // location gave a save dialog. The chosen path has no final slash, and one is added both to
    // the result and to the stored value.
    EXPECT_TRUE(BrowseFileLocation(s, FLOC_SourceFileDirectory, 0, false, true));
    EXPECT_EQ("/home/u/robots/", s);
    EXPECT_EQ("/home/u/robots/", IniValue("FileDirectories", "SourceFileDirectory"));
    EXPECT_EQ(platform::EModalKind::ChooseFolder, hook.Requests()[0].eKind);
    EXPECT_EQ("Select source file directory", hook.Requests()[0].strCaption);
}

// ---- Window placements ----------------------------------------------------------------------

class CFakeWindow : public IPlacementWindow {
  public:
    WindowPlacement placement;
    bool bZoomed = false, bCanRead = true;
    // The -1 means the call was never made, since hiding and disabling are both recorded as 0.
    int nShow = -1, nEnable = -1, nSets = 0;
    CPlacementRect work{0, 0, 1920, 1080};
    // Fills wp even when it reports failure, so a caller that ignores the result would go on with
    // plausible but unwanted numbers.
    bool GetPlacement(WindowPlacement& wp) override {
        wp = placement;
        return bCanRead;
    }
    void SetPlacement(const WindowPlacement& wp) override {
        placement = wp;
        ++nSets;
    }
    bool IsZoomed() override { return bZoomed; }
    void ShowWindow(uint32_t n) override { nShow = int(n); }
    void EnableWindow(bool b) override { nEnable = b; }
    // Reports the normal rectangle whatever the show state, so a window counts as standing
    // wherever the last SetPlacement put it.
    CPlacementRect GetWindowRect() override { return placement.rcNormal; }
    // Ignores its argument: there is a single work area, and a rectangle beyond 1920 by 1080 lies
    // outside it.
    CPlacementRect GetNearestWorkArea(const CPlacementRect&) override { return work; }
};

TEST_F(FileLocationsTest, PlacementTextKeepsItsForm) {
    CFakeWindow wnd;
    wnd.placement.showCmd = SW_SHOWMAXIMIZED;
    wnd.placement.ptMinX = -1;
    wnd.placement.ptMinY = -1;
    wnd.placement.rcNormal = {10, 20, 810, 620};
    wnd.bZoomed = true;
    SaveWindowPlacement(wnd, "CMainFrame", 0);
    // The order is flags, show command, minimised point, maximised point, the four rectangle
    // edges, then the last argument after a comma and a blank. The leading 2 is
    // WPF_RESTORETOMAXIMIZED, which the test never sets itself; it only reports the window as
    // zoomed.
    EXPECT_EQ("2,3,-1,-1,0,0,10,20,810,620, 0", IniValue("WindowPlacements", "CMainFrame"));
    int nChanges = TheProfileStore().GetChangeCount();
    SaveWindowPlacement(wnd, "CMainFrame", 0);
    EXPECT_EQ(nChanges, TheProfileStore().GetChangeCount()) << "an unchanged placement is not written";
    // The changed left edge would turn 10 into 99 in the stored text if a failed read were saved.
    wnd.bCanRead = false;
    wnd.placement.rcNormal.left = 99;
    SaveWindowPlacement(wnd, "CMainFrame", 0);
    EXPECT_EQ("2,3,-1,-1,0,0,10,20,810,620, 0", IniValue("WindowPlacements", "CMainFrame"));
}

TEST_F(FileLocationsTest, AMaximisedWindowRestoresMaximised) {
    WriteProfileString("WindowPlacements", "CMainFrame", "2,3,-1,-1,0,0,10,20,810,620, 0");
    CFakeWindow wnd;
    EXPECT_TRUE(RestoreWindowPlacement(wnd, "CMainFrame", true, false));
    EXPECT_EQ(2u, wnd.placement.flags);
    EXPECT_EQ(SW_SHOWMAXIMIZED, wnd.placement.showCmd);
    EXPECT_EQ(10, wnd.placement.rcNormal.left);
}

// The last stored number decides whether bShow counts. With 0 the window is shown even when bShow
// is false: a stored 3 stays maximised, while 1 and 2 both become SW_SHOW, so a minimised window
// does not come back minimised. With 1 and bShow false it is hidden, even if stored as maximised.
TEST_F(FileLocationsTest, ShowCommandsOnRestore) {
    struct Row {
        int nStoredShow, nRestoreHidden;
        bool bShow;
        uint32_t nApplied;
    } rows[] = {{1, 0, false, SW_SHOW}, {2, 0, true, SW_SHOW},  {3, 0, false, SW_SHOWMAXIMIZED},
                {1, 1, true, SW_SHOW},  {1, 1, false, SW_HIDE}, {3, 1, false, SW_HIDE}};
    for (const auto& r : rows) {
        WriteProfileString("WindowPlacements", "Dbg",
                           "0," + std::to_string(r.nStoredShow) + ",0,0,0,0,1,2,3,4, " +
                               std::to_string(r.nRestoreHidden));
        CFakeWindow wnd;
        EXPECT_TRUE(RestoreWindowPlacement(wnd, "Dbg", r.bShow, false));
        EXPECT_EQ(r.nApplied, wnd.placement.showCmd)
            << r.nStoredShow << " " << r.nRestoreHidden << " " << r.bShow;
    }
}

TEST_F(FileLocationsTest, APlacementOffEveryMonitorIsTakenBack) {
    // The left edge at 3000 is past the work area's right edge at 1920.
    WriteProfileString("WindowPlacements", "Dbg", "0,1,0,0,0,0,3000,100,3400,400, 1");
    CFakeWindow wnd;
    wnd.placement.rcNormal = {5, 5, 105, 105};
    EXPECT_TRUE(RestoreWindowPlacement(wnd, "Dbg", true, false));
    EXPECT_EQ(5, wnd.placement.rcNormal.left);
    // One call applies the stored placement and a second puts the earlier one back; the restore
    // still returns true.
    EXPECT_EQ(2, wnd.nSets);
}

TEST_F(FileLocationsTest, KeepSizeTakesOnlyThePosition) {
    WriteProfileString("WindowPlacements", "Dbg", "0,1,0,0,0,0,100,50,900,650, 0");
    CFakeWindow wnd;
    wnd.placement.rcNormal = {0, 0, 300, 200};
    EXPECT_TRUE(RestoreWindowPlacement(wnd, "Dbg", true, true));
    // The window is 300 by 200 and moves to 100,50, which gives 400 and 250 for right and bottom.
    // The stored size of 800 by 600 is not used.
    EXPECT_EQ(100, wnd.placement.rcNormal.left);
    EXPECT_EQ(400, wnd.placement.rcNormal.right);
    EXPECT_EQ(250, wnd.placement.rcNormal.bottom);
}

TEST_F(FileLocationsTest, AnUnreadablePlacementOnlyShowsOrHides) {
    // The last text has ten good numbers and lacks only the eleventh, so a partly readable
    // placement is refused as a whole.
    for (const char* psz : {"", "1,2,3", "a,b,c,d,e,f,g,h,i,j,k", "0,1,0,0,0,0,1,2,3,4"}) {
        WriteProfileString("WindowPlacements", "Dbg", psz);
        CFakeWindow wnd;
        EXPECT_FALSE(RestoreWindowPlacement(wnd, "Dbg", false, false)) << psz;
        EXPECT_EQ(int(SW_HIDE), wnd.nShow);
        EXPECT_EQ(0, wnd.nEnable);
        // The window's position is never touched on this path; bShow alone sets both visibility
        // and the enabled state.
        EXPECT_EQ(0, wnd.nSets);
        EXPECT_FALSE(RestoreWindowPlacement(wnd, "Dbg", true, false));
        EXPECT_EQ(int(SW_SHOW), wnd.nShow);
        EXPECT_EQ(1, wnd.nEnable);
    }
}

// ---- The debugger's window order ------------------------------------------------------------

TEST_F(FileLocationsTest, WindowOrderDefaults) {
    // With menu level 0 there are two windows, the second being kind 3 on platform 0 and kind 2 on
    // platforms 1 and 15. Levels 1 and 2 start with none.
    struct Row {
        int nPlatform, nMenuLevel, nCount, nSecond;
    } rows[] = {{1, 0, 2, 2}, {15, 0, 2, 2}, {0, 0, 2, 3}, {0, 1, 0, -1}, {1, 2, 0, -1}};
    for (const auto& r : rows) {
        theSettings.PlatformType = r.nPlatform;
        theSettings.UseAdvancedMenus = r.nMenuLevel;
        DebugWindowOrder order;
        // A leftover value that loading must overwrite: unused slots have to read -1, whatever the
        // caller passed in.
        order.kinds[5] = 9;
        LoadWindowOrder(order);
        EXPECT_EQ(r.nCount, order.count) << r.nPlatform << " " << r.nMenuLevel;
        EXPECT_EQ(r.nSecond, order.kinds[1]);
        EXPECT_EQ(-1, order.kinds[5]);
    }
}

TEST_F(FileLocationsTest, WindowOrderKeepsAllTwentySlots) {
    DebugWindowOrder order;
    for (int i = 0; i < kDebugWindowOrderSlots; ++i)
        order.kinds[i] = i + 1;
    order.count = 20;
    SaveWindowOrder(order);
    EXPECT_EQ("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20",
              IniValue("DebugWindowZOrder", "WindowOrder"));
    DebugWindowOrder back;
    LoadWindowOrder(back);
    EXPECT_EQ(20, back.count);
    EXPECT_EQ(20, back.kinds[19]);
}

TEST_F(FileLocationsTest, WindowOrderReadsShortAndOldTexts) {
    // The count runs to the last slot in use, not over the used ones: "3,-1,5,-1" gives 3, because
    // the gap in the middle keeps its place, while the -1 entries at the end are dropped.
    struct Row {
        const char* pszText;
        int nCount;
    } rows[] = {{"4,1,-1,-1", 2}, {"1,2,3,4,5,6,7,8,9,10,11,12,13,14", 14}, {"3,-1,5,-1", 3}, {"x", 0}};
    for (const auto& r : rows) {
        WriteProfileString("DebugWindowZOrder", "WindowOrder", r.pszText);
        DebugWindowOrder order;
        LoadWindowOrder(order);
        EXPECT_EQ(r.nCount, order.count) << r.pszText;
        // Texts shorter than twenty numbers leave the remaining slots at -1.
        EXPECT_EQ(-1, order.kinds[19]);
    }
}

} // namespace
