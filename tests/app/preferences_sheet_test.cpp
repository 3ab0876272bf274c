// The Preferences sheet: which pages show for a platform and menu level and in which order, the
// page it opens on, the one apply, and the platform chosen on the Platform page.
#include "app/dialogs/pref_page_controller.h"
#include "app/dialogs/pref_page_misc.h"
#include "core/platform_model.h"
#include "preferences_test_support.h"

#include <gtest/gtest.h>

namespace {

using Titles = std::vector<std::string>;

// Drives a preferences sheet through its page objects and checks what is shown, what is stored and
// what the host is told. A sheet test stores a platform and menu level with Given, opens the
// sheet, may edit controls on pages addressed by slot, and ends with Ok, which applies and closes,
// or with Closed alone, which is a cancel. Given has to come before opening, since the sheet
// chooses its pages and loads their values at that moment. The last test runs the quick compiler
// commands on the settings without opening a sheet.
class PreferencesSheetTest : public PreferencesFixture {};

TEST_F(PreferencesSheetTest, PageOrderPerPlatformAtExpertLevel) {
    struct Row {
        int nPlatform;
        Titles expected;
    } const rows[] = {
        {PLATFORM_RCX,
         {"Platform", "RCX", "Environment", "Directories", "RCX Directories", "Editor", "Debugger",
          "Intrinsic Help", "RCX Communications", "Internal", "Compiler", "Compiler Warnings"}},
        {PLATFORM_NXT,
         {"Platform", "NXT", "Environment", "Directories", "NXT Directories", "Editor", "Debugger",
          "Intrinsic Help", "Internal", "Compiler", "Compiler Warnings"}},
        {PLATFORM_TETRIX,
         {"Platform", "NXT", "FTC", "Environment", "Directories", "NXT Directories", "Editor", "Debugger",
          "Intrinsic Help", "Internal", "Compiler", "Compiler Warnings"}},
    };
    for (const Row& row : rows) {
        // The sheet is built before Given stores the row's platform, so the expected lists hold
        // only if the platform is read in Open and not in the constructor.
        PreferencesSheet fresh(&host);
        Given(row.nPlatform, 1);
        fresh.Open();
        EXPECT_EQ(row.expected, fresh.ShownTitles()) << "platform " << row.nPlatform;
    }
}

TEST_F(PreferencesSheetTest, BasicLevelShowsOnlyPlatformAndExpertShowsTheRestAtTheNextOpening) {
    Given(PLATFORM_NXT, 0);
    Open();
    EXPECT_EQ(Titles{"Platform"}, sheet.ShownTitles());
    sheet.Closed();
    theSettings.UseAdvancedMenus = 1;
    Open();
    // The 11 pages are those of the NXT row in the page order test. The level is raised while the
    // sheet is closed, and the next Open picks it up.
    EXPECT_EQ(11u, sheet.ShownTitles().size());
}

TEST_F(PreferencesSheetTest, StartPageFromTheRememberedIndex) {
    struct Row {
        int nIndex;
        int nLevel;
        const char* pszExpected;
    } const rows[] = {
        {15, 1, "Platform"}, {-1, 1, "Platform"},
        {8, 1, "Compiler"},  {8, 0, "Platform"}, // not shown at the basic level: the first shown page
        {5, 1, "Platform"},                      // "RCX Directories" is hidden for NXT
    };
    // The remembered index is a slot, not a position among the shown pages. For NXT at level 1,
    // slot 8 is "Compiler", while the entry at position 8 of the shown list, counted from 0, is
    // "Internal". An index without a page, such as 15 or -1, and a hidden page both fall back to
    // "Platform".
    for (const Row& row : rows) {
        Given(PLATFORM_NXT, row.nLevel);
        theSettings.PreferencesSheetIndex = row.nIndex;
        PreferencesSheet fresh(&host);
        PreferencePage* pStart = fresh.Open();
        ASSERT_NE(nullptr, pStart);
        EXPECT_EQ(row.pszExpected, pStart->Title()) << "index " << row.nIndex;
    }
}

TEST_F(PreferencesSheetTest, BringingAPageToTheFrontSavesItsSlotAtOnce) {
    Given(PLATFORM_RCX, 1);
    Open();
    // Activation alone writes the slot to the settings and to the ini store, with no apply in
    // between; that is why closing as a cancel cannot undo it.
    sheet.ActivatePage(sheet.Page(7));
    EXPECT_EQ(7, theSettings.PreferencesSheetIndex);
    EXPECT_EQ("7", IniValue("Settings", "PreferencesSheetIndex"));
    sheet.Closed(); // cancelled: the slot stays
    EXPECT_EQ(7, sheet.GetStartPage()->Slot());
}

TEST_F(PreferencesSheetTest, ApplyTwiceWritesNothingNew) {
    Given(PLATFORM_RCX, 1);
    Open();
    Page<DebuggerPage>(10).SetControlText(IDC_PREF_POLLING_DELAY, "120");
    sheet.ApplyAll();
    EXPECT_EQ("120", IniValue("Debug", "PollingDelay"));
    // The store's change count is taken after the first apply. Ok applies once more before it
    // closes, so the count has to hold through two further applies.
    int nAfterFirst = Changes();
    sheet.ApplyAll();
    EXPECT_EQ(nAfterFirst, Changes());
    Ok();
    EXPECT_EQ(nAfterFirst, Changes());
}

TEST_F(PreferencesSheetTest, CancelStoresNothingAndTheNextOpeningShowsTheStoredValues) {
    Given(PLATFORM_RCX, 1);
    Open();
    // This reference is read again after Closed and a second Open, so the page object must outlive
    // a closing and have its values reloaded, here from 300 back to the stored 50.
    auto& debugger = Page<DebuggerPage>(10);
    debugger.SetControlText(IDC_PREF_POLLING_DELAY, "300");
    EXPECT_TRUE(debugger.IsModified());
    sheet.Closed();
    EXPECT_EQ(50, theSettings.PollingDelay);
    Open();
    EXPECT_EQ(50, debugger.m_nPollingDelay);
}

TEST_F(PreferencesSheetTest, BasicNxtUserPressingOkKeepsNxt) {
    for (int nPlatform : {PLATFORM_NXT, PLATFORM_TETRIX}) {
        for (int nLevel : {0, 1, 2}) {
            Given(nPlatform, nLevel);
            uint32_t nMask = GetFeatureMask();
            PreferencesSheet fresh(&host);
            // Displaying the page matters: a Platform page that was never displayed stores nothing
            // on apply, and the checks below would then hold without testing the selected row.
            fresh.ActivatePage(fresh.Open()); // the Platform page is displayed
            PlatformPage& page = *fresh.GetPlatformPage();
            EXPECT_NE("LEGO Mindstorms RCX", page.m_platformList.GetSelectedText())
                << "platform " << nPlatform << " level " << nLevel;
            fresh.ApplyAll();
            fresh.Closed();
            EXPECT_EQ(nPlatform, GetPlatformType()) << "level " << nLevel;
            EXPECT_EQ(nMask, GetFeatureMask());
        }
    }
}

TEST_F(PreferencesSheetTest, ChoosingNxtHidesTheRcxPagesAtOnceAndCancelKeepsRcx) {
    Given(PLATFORM_RCX, 3);
    Open();
    PlatformPage& page = *sheet.GetPlatformPage();
    EXPECT_EQ("LEGO Mindstorms RCX", page.m_platformList.GetSelectedText());
    // Choosing row 33012 acts at once on the open sheet: the three RCX pages go, and the two NXT
    // pages are added at the end instead of at their usual places. The choice is still pending, so
    // the stored platform stays RCX until an apply.
    page.SetControlValue(IDC_PREF_PLATFORM, 33012);
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ((Titles{"Platform", "Environment", "Directories", "Editor", "Debugger", "Intrinsic Help",
                      "Internal", "Compiler", "Compiler Warnings", "NXT", "NXT Directories"}),
              sheet.ShownTitles());
    EXPECT_FALSE(page.IsControlShown(IDC_PREF_RCX_PORT));
    EXPECT_TRUE(page.IsControlShown(IDC_PREF_NXT_ANY_USB));
    sheet.Closed();
    EXPECT_EQ(PLATFORM_RCX, GetPlatformType());
    EXPECT_EQ(0, host.nPlatformChanges);

    // The second round makes the same choice but ends with Ok. Now the host is called once and the
    // platform is stored as 1.
    Open();
    sheet.GetPlatformPage()->SetControlValue(IDC_PREF_PLATFORM, 33012);
    Ok();
    EXPECT_EQ(PLATFORM_NXT, GetPlatformType());
    EXPECT_EQ(1, host.nPlatformChanges);
    EXPECT_EQ("1", IniValue("Settings", "PlatformType"));
}

TEST_F(PreferencesSheetTest, PagesShownAgainGoAfterThoseAlreadyShown) {
    Given(PLATFORM_RCX, 3);
    Open();
    PlatformPage& page = *sheet.GetPlatformPage();
    page.SetControlValue(IDC_PREF_PLATFORM, 33012);
    // The RCX pages left the sheet with the first choice, so choosing their platform again appends
    // them behind "Compiler Warnings". The final choice equals the stored platform, and so Ok
    // makes no call to the host.
    page.SetControlValue(IDC_PREF_PLATFORM, 33011); // back to the row the page opened with
    EXPECT_EQ(PLATFORM_RCX, page.m_nPlatformType);
    EXPECT_EQ(
        (Titles{"Platform", "Environment", "Directories", "Editor", "Debugger", "Intrinsic Help", "Internal",
                "Compiler", "Compiler Warnings", "RCX", "RCX Directories", "RCX Communications"}),
        sheet.ShownTitles());
    EXPECT_FALSE(page.SetControlValue(IDC_PREF_PLATFORM, 33999)) << "only a listed row can be chosen";
    Ok();
    EXPECT_EQ(0, host.nPlatformChanges);
}

TEST_F(PreferencesSheetTest, OkWithoutShowingThePlatformPageStoresNothingOfIt) {
    Given(PLATFORM_RCX, 1);
    theSettings.PreferencesSheetIndex = 8;
    PreferencePage* pStart = sheet.Open();
    sheet.ActivatePage(pStart);
    ASSERT_EQ(8, pStart->Slot());
    // The sheet opened on slot 8, so the Platform page was never displayed. Had Ok stored that
    // page, the value it loaded at opening would have replaced this 7.
    theSettings.PowerDown = 7; // changed elsewhere while the sheet is open
    Ok();
    EXPECT_EQ(7, theSettings.PowerDown);
}

TEST_F(PreferencesSheetTest, SharedControllerOptionsShowOnBothPagesAndACancelledEditIsForgotten) {
    Given(PLATFORM_RCX, 1);
    Open();
    auto& rcx = Page<RcxPage>(1);
    auto& nxt = Page<NxtPage>(2);
    // Both pages show one shared value, so an edit on the RCX page is visible on the NXT page
    // before any apply. Closing must drop the pending 7000, or the next Ok would store it instead
    // of 6300.
    rcx.SetControlText(IDC_PREF_SHUTDOWN_VOLTAGE, "7000");
    EXPECT_EQ("7000", nxt.ControlTextValue(IDC_PREF_SHUTDOWN_VOLTAGE));
    sheet.Closed();
    Open();
    EXPECT_EQ("6300", rcx.ControlTextValue(IDC_PREF_SHUTDOWN_VOLTAGE));
    Ok();
    EXPECT_EQ(6300, theSettings.ShutdownVoltage);
}

TEST_F(PreferencesSheetTest, HiddenPagesStoreTheirLoadedValues) {
    Given(PLATFORM_RCX, 1);
    theSettings.MaximumI2CRetries = 5;
    theSettings.CompetitionMailbox = 4;
    Open();
    // The page already holds the 5 it loaded at opening, and Ok writes that over this 1. Hidden
    // pages thus take part in the apply, unlike a Platform page that was not displayed.
    theSettings.MaximumI2CRetries = 1;
    Ok();
    EXPECT_EQ(5, theSettings.MaximumI2CRetries);
    EXPECT_EQ(4, theSettings.CompetitionMailbox);
}

TEST_F(PreferencesSheetTest, HelpOpensThePageOfTheActivePageElseThePreferencesPage) {
    Given(PLATFORM_RCX, 1);
    Open();
    host.strInstalledPage = "VELTRA Preferences - Compiler";
    sheet.ShowHelp(sheet.Page(8));
    EXPECT_EQ(std::vector<std::string>{"VELTRA Preferences - Compiler"}, host.openedPages);
    host.openedPages.clear();
    // The recording host reports only strInstalledPage as present. The page for slot 10 is
    // therefore asked for first and refused, and the general page is asked for next; for slot 8
    // the first request succeeds and no second one follows.
    sheet.ShowHelp(sheet.Page(10));
    EXPECT_EQ((std::vector<std::string>{"VELTRA Preferences - Debugger", "VELTRA Preferences"}),
              host.openedPages);
}

TEST_F(PreferencesSheetTest, QuickCompilerOptionCommands) {
    bool bEnable = false, bCheck = false;
    OnQuickSetupCompilerOptions(33045);
    EXPECT_EQ("0", IniValue("Compiler", "RunTimeArrayBoundsCheck"));
    OnUpdateQuickSetupCompilerOptions(33045, bEnable, bCheck);
    EXPECT_TRUE(bEnable && bCheck);
    theSettings.OptimizeJumps = 0;
    OnUpdateQuickSetupCompilerOptions(33046, bEnable, bCheck);
    EXPECT_FALSE(bEnable);
    EXPECT_TRUE(bCheck);
    // The toggle starts from the 0 that command 33045 stored above, so it has to arrive at 1.
    OnToggleArrayBoundsCheck();
    EXPECT_EQ(1, theSettings.RunTimeArrayBoundsCheck);
}

} // namespace
