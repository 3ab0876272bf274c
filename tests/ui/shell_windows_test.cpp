// The shell's windows reached from the menus: the information windows (one per kind, refilled on
// demand, the message log kept bounded), the Platforms and Features dialog, Preferences, the setup
// sheet and registry maintenance, all through the window driver.
#include "app/command_ids.h"
#include "app/dialogs/wx/platforms_dialog.h"
#include "app/text_documents.h"
#include "app/wx/doc_templates.h"
#include "app/wx/info_windows.h"
#include "app/wx/main_frame.h"
#include "app/wx/progress.h"
#include "app/wx/shell_commands.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "core/info_output.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "ui/shell_test_start.h"
#include "ui/support/app_driver.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

namespace {
// Small enough to compile without errors while StartOnPlatform keeps the system definitions out.
// Several tests compare a file on disk with this same text, \r\n line ends included, to show that
// the IDE did not touch it.
const char kWindowsCleanProgram[] = "task main()\r\n{\r\n  int n;\r\n  n = 1;\r\n}\r\n";

// Keeps only requests of kind Dialog, so message boxes and file choosers in the same record are
// skipped. The names stay in the order the dialogs were asked for, which lets a caller match them
// by index to the commands it sent. The record goes back to the last Modal().Clear().
std::vector<std::string> DialogNames(CAppDriver& app) {
    std::vector<std::string> names;
    for (const platform::ModalRequest& request : app.Modal().Requests())
        if (request.eKind == platform::EModalKind::Dialog)
            names.push_back(request.strDialogName);
    return names;
}

// Message boxes wrap their lines; the words are what count.
std::string UnwrappedQuestion(std::string strText) {
    // One character replaces one character: a wrapped "not\nfound" becomes "not found". Where the
    // expected text is a constant of the program, callers pass it through here too, so that line
    // breaks inside the constant cannot make the two sides differ.
    std::replace(strText.begin(), strText.end(), '\n', ' ');
    return strText;
}

// Looks through all tabs, not just the one in front, and needs the whole title to match. A test
// can thus tell that a window is gone even when another tab has become active.
bool HasTab(CAppDriver& app, const std::string& strTitle) {
    std::vector<std::string> tabs = app.TabTitles();
    return std::find(tabs.begin(), tabs.end(), strTitle) != tabs.end();
}
} // namespace

TEST(ShellWindows, EachInformationWindowOpensWithItsTitleAndCloses) {
    CAppDriver app;
    // Level 3, with a program opened next, because some kinds are disabled while no program is
    // open; ProgramWindowsOfKindsZeroToSixWaitForAProgram checks that rule.
    StartOnPlatform(app, 0, 9, 3);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("prog.c", kWindowsCleanProgram)));
    app.Pump();
    // The kind serves three purposes here: it indexes g_aInfoKinds, it is the offset from
    // kFirstInfoCommand, and it is the key for FindInfoDocument. A new kind must keep the three in
    // step or this loop fails at its number, with the title printed.
    for (int nKind = 0; nKind < kInfoKinds; ++nKind) {
        const std::string strTitle = g_aInfoKinds[nKind].pszTitle;
        ASSERT_TRUE(app.Command(kFirstInfoCommand + nKind)) << strTitle;
        app.Pump();
        ASSERT_NE(nullptr, FindInfoDocument(nKind)) << strTitle;
        EXPECT_EQ(strTitle, app.ActiveTabTitle());
        // The check mark of the menu item tells whether the window of that kind is open, so it is
        // tested once while the window shows and once after the close.
        EXPECT_TRUE(app.Query(kFirstInfoCommand + nKind).bChecked) << strTitle;
        // The window just opened is the active tab, so the general close command acts on it.
        // Closing has to remove the document from the lookup as well as the tab, otherwise the
        // next show would find a document without a window.
        ASSERT_TRUE(app.Command(ID_FILE_CLOSE));
        app.Pump();
        EXPECT_EQ(nullptr, FindInfoDocument(nKind)) << strTitle;
        EXPECT_FALSE(HasTab(app, strTitle));
        EXPECT_FALSE(app.Query(kFirstInfoCommand + nKind).bChecked) << strTitle;
    }
    // 33478 shows kind 15 in a later test, so 33479 would be kind 16, for which there is no
    // window.
    EXPECT_FALSE(app.Query(33479).bEnabled); // above the last kind
}

// "USB Tower Information" fills its window with the tower report (here: no tower is plugged in).
TEST(ShellWindows, UsbTowerInformationReportsTheTower) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 3);
    // This command number lies far outside the run that starts at kFirstInfoCommand, yet it has to
    // end in the ordinary window of kind 10.
    ASSERT_TRUE(app.Command(33317));
    app.Pump();
    CShellDocument* pInfo = FindInfoDocument(10);
    ASSERT_NE(nullptr, pInfo);
    EXPECT_EQ("USB Tower Info", app.ActiveTabTitle());
    // The lines are joined into one string so that a failure prints the whole report instead of a
    // bare mismatch.
    std::string strText;
    for (int n = 0; n < pInfo->GetTextDocument()->GetLineCount(); ++n)
        strText += pInfo->GetTextDocument()->GetLineString(n) + "\n";
    EXPECT_NE(std::string::npos, strText.find("USB tower")) << strText;
    const std::string strShot = app.Screenshot("usb_tower_information");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
}

TEST(ShellWindows, InformationWindowsShowTheCompiledProgram) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 3);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("prog.c", kWindowsCleanProgram)));
    app.Pump();
    ASSERT_TRUE(app.Command(33478)); // "Compiled Source Files"
    app.Pump();
    CDocumentWithText* pFiles = FindInfoDocument(15)->GetTextDocument();
    // The name may stand anywhere in a line, so a path in front of it or columns behind it do not
    // matter.
    bool bListed = false;
    for (int n = 0; n < pFiles->GetLineCount(); ++n)
        bListed = bListed || pFiles->GetLineString(n).find("prog.c") != std::string::npos;
    EXPECT_TRUE(bListed);
    // Showing it again refills the window rather than adding a second copy.
    const int nLines = pFiles->GetLineCount();
    ASSERT_TRUE(app.Command(33478));
    app.Pump();
    // An unchanged count is the proof of a refill: had the second show appended, a window of 5
    // lines would now hold 10.
    EXPECT_EQ(nLines, FindInfoDocument(15)->GetTextDocument()->GetLineCount());
    // The listing of a compiled program is not empty; the message log starts empty.
    ASSERT_TRUE(app.Command(33464));
    app.Pump();
    EXPECT_GT(FindInfoDocument(1)->GetTextDocument()->GetLineCount(), 1);
}

namespace {
// Long enough that the assembly listing moves its progress window many times.
std::string LongShellProgram() {
    // The program carries one marker for each listing that is checked: eFast for the defines, g
    // for the memory map, main for the syntax tree, and the closing "n = g;" for the source lines
    // in the disassembly and the listing. Change a marker here and the expected texts in the tests
    // must change too.
    std::string s = "typedef enum { eSlow, eFast } TSpeed;\r\nint g;\r\ntask main()\r\n{\r\n  int n;\r\n";
    for (int i = 0; i < 300; ++i)
        s += "  g = " + std::to_string(i) + ";\r\n";
    return s + "  n = g;\r\n}\r\n";
}

// Matches a part of a line and returns false for an empty list. As LinesOf gives an empty list for
// a window that is not open, a missing window fails the same check as a window with the wrong
// contents.
bool AnyLineHas(const std::vector<std::string>& lines, const std::string& strText) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& s) { return s.find(strText) != std::string::npos; });
}
} // namespace

// Disassembly, Memory Map, Syntax and System Defines show the last compile; the two long listings
// run under the progress window, which is gone again afterwards.
TEST(ShellWindows, CompilerListingsFillTheirWindowsUnderTheProgressWindow) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 3);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("long.c", LongShellProgram())));
    app.Pump();
    // nKind is the information window to show, and pszExpected is a piece of text that must turn
    // up in one of its lines.
    struct Row {
        int nKind;
        const char* pszExpected;
    };
    const Row aRows[] = {
        {0, "0000: "},         // addressed instruction lines
        {2, "main"},           // the task in the tree
        {4, "Variable: g"},    // the global's place in memory
        {13, "#define eFast"}, // the program's enumeration
    };
    for (const Row& row : aRows) {
        ASSERT_TRUE(app.Command(kFirstInfoCommand + row.nKind)) << row.nKind;
        app.Pump();
        const std::vector<std::string> lines = LinesOf(row.nKind);
        EXPECT_TRUE(AnyLineHas(lines, row.pszExpected)) << row.nKind << ": " << lines.size() << " lines";
        EXPECT_EQ(g_aInfoKinds[row.nKind].pszTitle, app.ActiveTabTitle());
        // Two places point to the progress window, the application's member and the one the
        // listings report to. Both must be null again after each command, or a later listing would
        // report to a window that no longer exists.
        EXPECT_EQ(nullptr, theApp->m_pProgressDlg) << row.nKind;
        EXPECT_EQ(nullptr, GetListingProgress()) << row.nKind;
    }
    // Showing the disassembly again refills it to the same length.
    const size_t nFull = LinesOf(0).size();
    ASSERT_TRUE(app.Command(kFirstInfoCommand + 0));
    app.Pump();
    EXPECT_EQ(nFull, LinesOf(0).size());
    EXPECT_TRUE(AnyLineHas(LinesOf(0), "n = g;")); // the source lines between the code
}

// The program memory map comes from the open robot window; without one its window stays empty.
TEST(ShellWindows, TheProgramMemoryMapIsListedWhileARobotWindowIsOpen) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 3);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("prog.c", kWindowsCleanProgram)));
    app.Pump();
    const int nCommand = kFirstInfoCommand + kInfoProgramMemoryMap;
    // Neither condition for the command holds yet: no robot window is active and the memory map's
    // own window is not open.
    EXPECT_FALSE(app.Query(nCommand).bEnabled);
    {
        // A local object stands in for the robot window. The shell is given its address, so the
        // registration has to be taken back before the block ends and the object is destroyed.
        CCommWindowStatus window;
        SetActiveCommWindow(&window);
        EXPECT_TRUE(app.Query(nCommand).bEnabled);
        ASSERT_TRUE(app.Command(nCommand));
        app.Pump();
        EXPECT_GT(LinesOf(kInfoProgramMemoryMap).size(), 1u);
        SetActiveCommWindow(nullptr);
    }
    // The robot window is gone, but the command stays enabled since the window it opened still
    // exists. Showing it now refills it from nothing, which must remove the earlier lines rather
    // than leave a stale map.
    EXPECT_TRUE(app.Query(nCommand).bEnabled); // its window is open
    ASSERT_TRUE(app.Command(nCommand));
    app.Pump();
    EXPECT_TRUE(LinesOf(kInfoProgramMemoryMap).empty());
}

TEST(ShellWindows, CancelInTheProgressWindowStopsTheListingAndKeepsWhatWasWritten) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 3);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("long.c", LongShellProgram())));
    app.Pump();
    ASSERT_TRUE(app.Command(kFirstInfoCommand + 0));
    app.Pump();
    // The full length serves as the upper bound for the cancelled run below, so this first listing
    // has to run to its end without a progress window that was cancelled.
    const size_t nFull = LinesOf(0).size();
    {
        // The scope object puts up the progress window and registers it with both the application
        // and the listings. Its lifetime is the block: when it ends, both pointers are null and
        // the main frame takes input again, as the checks after the block confirm.
        CProgressWindowScope progress;
        ASSERT_EQ(progress.GetWindow(), theApp->m_pProgressDlg);
        ASSERT_EQ(progress.GetWindow(), GetListingProgress());
        EXPECT_FALSE(app.Frame()->IsEnabled()) << "only the progress window takes input";
        progress.GetWindow()->SetStatusText("Waiting");
        progress.GetWindow()->SetRange(0, 1000);
        progress.GetWindow()->SetPos(500);
        std::string strShot = app.Screenshot("listing_progress", progress.GetWindow());
        EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

        // The listing reports to the window already shown; its Cancel ends it at the first step.
        progress.GetWindow()->PressCancel();
        // Cancel was pressed before the listing started, so the request has to survive until the
        // listing first looks at it. That makes the stopping point independent of how fast the
        // machine is.
        ASSERT_TRUE(app.Command(kFirstInfoCommand + 0));
        app.Pump();
        // The text was "Waiting" before the command. The change shows that the listing really
        // reached this window and did not bring up one of its own.
        EXPECT_EQ("Drawing Assembly Listing", progress.GetWindow()->GetStatusText());
        EXPECT_EQ(progress.GetWindow(), theApp->m_pProgressDlg);
        const size_t nPart = LinesOf(0).size();
        // Both bounds are needed: more than zero lines shows that the part already written was
        // kept, and fewer than nFull shows that the listing did stop early.
        EXPECT_GT(nPart, 0u);
        EXPECT_LT(nPart, nFull);
    }
    EXPECT_EQ(nullptr, theApp->m_pProgressDlg);
    EXPECT_EQ(nullptr, GetListingProgress());
    EXPECT_TRUE(app.Frame()->IsEnabled());
}

TEST(ShellWindows, TheMessageLogLosesThreeThousandLinesOnceAboveThirtyThousand) {
    // Each row gives the lines present before one more is added. 29999 + 1 = 30000 is not above
    // the limit, so nothing is cut. 30001 + 1 = 30002 is above it, and 30002 - 3000 leaves 27002.
    struct {
        int nLines;
        int nAfter;
    } const cases[] = {{29999, 30000}, {30001, 27002}};
    for (const auto& c : cases) {
        CAppDriver app;
        StartOnPlatform(app, 0, 9, 2);
        ASSERT_TRUE(app.Command(33470)); // "Message Log"
        app.Pump();
        CDocumentWithText* pLog = GetMessageLogDocument();
        ASSERT_NE(nullptr, pLog);
        // Empties the log so that the count starts at zero whatever the start of the IDE may have
        // written.
        pLog->DeleteContents();
        for (int n = 0; n < c.nLines; ++n)
            pLog->AddLine(g_posNone, 0, ("line " + std::to_string(n)).c_str());
        ASSERT_EQ(c.nLines, pLog->GetLineCount());
        // The next append, as a worker thread's append arrives: posted, then one refresh.
        LogMessageAlways("one more");
        app.Pump();
        EXPECT_EQ(c.nAfter, pLog->GetLineCount()) << c.nLines << " lines before";
        if (c.nLines > kMessageLogMaxLines) {
            EXPECT_EQ("line 3000", pLog->GetLineString(0));
        }
        // Ends this run before the next case starts a driver of its own.
        app.Close();
    }
}

TEST(ShellWindows, ClearMessageHistogramResetsAndOpensAFreshReport) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 3);
    // Makes sure the window is not open yet, so that finding it after the command proves the
    // command opened it.
    ASSERT_EQ(nullptr, FindInfoDocument(kInfoHistogram));
    ASSERT_TRUE(app.Command(33319));
    app.Pump();
    ASSERT_NE(nullptr, FindInfoDocument(kInfoHistogram));
    EXPECT_EQ("Message Histogram", app.ActiveTabTitle());
    EXPECT_GT(FindInfoDocument(kInfoHistogram)->GetTextDocument()->GetLineCount(), 0);
    // "Message Histogram" in the menu has no handler of its own: it opens the same window.
    ASSERT_TRUE(app.Command(33316));
    app.Pump();
    EXPECT_EQ("Message Histogram", app.ActiveTabTitle());
}

TEST(ShellWindows, TheRegistryWindowDumpsTheIniFileInUse) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 2);
    ASSERT_TRUE(app.Command(33474)); // "Windows Registry Info"
    app.Pump();
    CDocumentWithText* pText = FindInfoDocument(kInfoRegistry)->GetTextDocument();
    ASSERT_GE(pText->GetLineCount(), 4);
    EXPECT_EQ("Current Registry Contents", pText->GetLineString(0));
    EXPECT_EQ("=========================", pText->GetLineString(1));
    EXPECT_NE(std::string::npos, pText->GetLineString(2).find("VELTRA.ini"));
    bool bPlatformLine = false;
    // rfind with start position 0 can match only at the beginning of the line, so this is a test
    // for a prefix. The four spaces are part of it: the value must be listed as an indented entry.
    // StartOnPlatform has stored PlatformType, so the entry exists.
    for (int n = 0; n < pText->GetLineCount(); ++n)
        bPlatformLine = bPlatformLine || pText->GetLineString(n).rfind("    PlatformType:", 0) == 0;
    EXPECT_TRUE(bPlatformLine);
}

TEST(ShellWindows, DeleteAllRegistryValuesAsksAndNoChangesNothing) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 1);
    // Drops whatever was recorded during the start, so that the count and the index 0 below refer
    // to this command alone.
    app.Modal().Clear();
    // The answer has to be queued before the command is sent, because the question is asked and
    // answered while the command runs.
    app.Modal().PushResult(IDNO);
    ASSERT_TRUE(app.Command(33038));
    app.Pump();
    ASSERT_EQ(1u, app.Modal().Texts().size());
    EXPECT_EQ(UnwrappedQuestion(kDeleteAllRegistryQuestion), UnwrappedQuestion(app.Modal().Texts()[0]));
    EXPECT_EQ(0x50044u, app.Modal().Requests()[0].nStyle);
    // The level is still the 1 given to StartOnPlatform. A reset would have made it 0, as the Yes
    // branch below shows.
    EXPECT_EQ(1, theSettings.UseAdvancedMenus);
    EXPECT_FALSE(theApp->m_bDeletePlacementsOnExit);
    // Yes: defaults, the layouts go at exit, the user is told and the IDE exits.
    app.Modal().Clear();
    app.Modal().PushResult(IDYES);
    ASSERT_TRUE(app.Command(33038));
    app.Pump();
    // The IDE exits in this branch, so theApp may already be null. It is tested first, and the
    // flag is read only while the application object still exists.
    EXPECT_TRUE(theApp == nullptr || theApp->m_bDeletePlacementsOnExit);
    std::vector<std::string> texts;
    for (const std::string& strText : app.Modal().Texts())
        texts.push_back(UnwrappedQuestion(strText));
    // Searched for anywhere in the list, since the question itself is recorded as well and comes
    // before the notice.
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), UnwrappedQuestion(kAppWillExitMessage)))
        << testing::PrintToString(texts);
    EXPECT_EQ(0, theSettings.UseAdvancedMenus); // back at its default
}

TEST(ShellWindows, PlatformsDialogOkOnTetrixKeepsTetrixAndChangesNothing) {
    CAppDriver app;
    StartOnPlatform(app, 15, 0xd, 0);
    app.Modal().Clear();
    app.Modal().PushResult(IDOK);
    ASSERT_TRUE(app.Command(kCustomizedConfigurationCommand));
    app.Pump();
    EXPECT_EQ((std::vector<std::string>{"Platforms and Features"}), DialogNames(app));
    EXPECT_EQ(15, GetPlatformType());
    // Bits 0x20 and 0x40 are masked out before the comparison, so they may be set or clear: both
    // 0x0d and 0x6d pass, while a change in any other bit fails.
    EXPECT_EQ(0xdu, GetFeatureMask() & ~0x60u);
    EXPECT_TRUE(app.Query(33013).bChecked);
}

TEST(ShellWindows, PlatformsDialogShowsTheModelAndFollowsTheClicks) {
    CAppDriver app;
    StartOnPlatform(app, 15, 0xd, 2);
    theSettings.UseAdvancedMenus = 3; // the internal level lives only for the run
    // The dialog works on this object directly: the clicks below show up in model.MaskFromBoxes().
    // It therefore has to outlive the dialog.
    PlatformFeatureSetupModel model;
    model.Init();
    // Shown without a modal loop so that the test can go on and operate the controls itself. The
    // dialog is created with new and handed back to wx through Destroy() at the end, never deleted
    // here.
    auto* pDialog = new CPlatformFeatureSetup(GetMainFrame(), model);
    pDialog->Show();
    app.Pump();
    EXPECT_TRUE(pDialog->GetPlatformButton(1)->GetValue());    // "NXT"
    EXPECT_TRUE(pDialog->GetFeatureBox(2)->GetValue());        // "FIRST Technology Challenge"
    EXPECT_FALSE(pDialog->GetFeatureBox(3)->IsEnabled());      // "Ferrowin" while FTC is on
    EXPECT_TRUE(pDialog->GetMenuLevelButton(3)->GetValue());   // level 3 shown...
    EXPECT_FALSE(pDialog->GetMenuLevelButton(3)->IsEnabled()); // ...but never chosen here
    EXPECT_EQ("LEGO Mindstorms NXT + TETRIX",
              pDialog->GetSelectionList()->GetStringSelection().utf8_string());
    std::string strShot = app.Screenshot("platforms_and_features", pDialog);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot));
    // FTC off: Ferrowin can be chosen; choosing it makes the mask without bit 0x8.
    pDialog->GetFeatureBox(2)->SetValue(false);
    // SetValue changes a wx check box without sending an event, so the handler has to be called
    // separately. Without this call the other boxes and the selection list would keep their old
    // state.
    pDialog->ClickFeature(2);
    EXPECT_TRUE(pDialog->GetFeatureBox(3)->IsEnabled());
    pDialog->GetFeatureBox(3)->SetValue(true);
    pDialog->ClickFeature(3);
    EXPECT_FALSE(pDialog->GetFeatureBox(2)->IsEnabled());
    // The start mask 0xd is binary 1101 and so contains 0x8. Choosing box 3 must have cleared that
    // bit.
    EXPECT_EQ(0u, model.MaskFromBoxes() & 0x8u);
    EXPECT_EQ("Ferrowin (NXT)", pDialog->GetSelectionList()->GetStringSelection().utf8_string());
    // RCX: only the RCX and NXT buttons (and "Spare 2" at level 3), no FTC or Ferrowin.
    pDialog->ClickPlatform(0);
    EXPECT_TRUE(pDialog->GetPlatformButton(0)->GetValue());
    EXPECT_TRUE(pDialog->GetPlatformButton(1)->IsEnabled());
    EXPECT_FALSE(pDialog->GetPlatformButton(2)->IsEnabled());
    EXPECT_TRUE(pDialog->GetPlatformButton(10)->IsEnabled());
    EXPECT_FALSE(pDialog->GetFeatureBox(2)->IsEnabled());
    EXPECT_FALSE(pDialog->GetFeatureBox(3)->IsEnabled());
    app.Screenshot("platforms_and_features_rcx", pDialog);
    pDialog->Destroy();
    // wx defers the deletion of a top-level window after Destroy(). Handling the pending events
    // here lets it happen while model is still alive.
    app.Pump();
}

TEST(ShellWindows, SetupWizardAndPreferencesGoThroughTheModalHook) {
    CAppDriver app;
    StartOnPlatform(app, 15, 0xd, 2);
    const std::string strProgram = app.WriteFile("prog.c", kWindowsCleanProgram);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strProgram));
    app.Pump();
    // The names are indexed below by the position of their command, so dialogs from earlier must
    // not be in the record.
    app.Modal().Clear();
    // No answers are queued, so each dialog gets the default one, a cancel. The order of this list
    // fixes the order of the names: 33315 comes third and therefore gives names[2].
    for (int nCommand : {32844, 33325, 33315, 33358})
        ASSERT_TRUE(app.Command(nCommand)) << nCommand;
    app.Pump();
    std::vector<std::string> names = DialogNames(app);
    ASSERT_EQ(4u, names.size());
    EXPECT_FALSE(names[0].empty());
    EXPECT_FALSE(names[1].empty());
    EXPECT_EQ("VELTRA Preferences", names[2]);
    // Cancelled (the answerer's default): the program is as it was.
    EXPECT_EQ(kWindowsCleanProgram, app.ReadFile(strProgram));
    EXPECT_EQ("prog.c", app.ActiveTabTitle());
}

namespace {
// A heading and a paragraph, so that a rendered page has something visible for the screenshot
// check.
const char kPage[] = "<html><body><h2>Page</h2><p>Text</p></body></html>";
} // namespace

TEST(ShellWindows, TheLocalStartPageOpensAtStartAndOnItsCommand) {
    CAppDriver app;
    // Installed before the start because the IDE looks for the page while starting; a page added
    // later would not open by itself.
    app.InstallFile("Veltra Documentation/LocalStart.htm", kPage);
    StartOnPlatform(app, 1, 9, 0);
    EXPECT_TRUE(HasTab(app, "LocalStart.htm"));
    ASSERT_TRUE(app.Command(ID_FILE_CLOSE));
    app.Pump();
    EXPECT_FALSE(HasTab(app, "LocalStart.htm"));
    ASSERT_TRUE(app.Command(ID_SHOW_START_PAGE));
    app.Pump();
    EXPECT_EQ("LocalStart.htm", app.ActiveTabTitle());
    CChildFrame* pChild = GetMainFrame()->GetActiveChild();
    ASSERT_NE(nullptr, pChild);
    // The picture is taken of the page's content alone, so that tabs and toolbars cannot make an
    // empty page look filled.
    std::string strShot = app.Screenshot("start_page", nullptr, pChild->GetContent());
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot));
}

TEST(ShellWindows, ADocumentationPageAtTheProgramFolderRootIsFound) {
    CAppDriver app;
    // The page lies beside the documentation folder instead of in it. It is then asked for by its
    // bare name, so the lookup has to supply both the .htm ending and the place.
    app.InstallFile("Orphan.htm", kPage);
    StartOnPlatform(app, 1, 9, 0);
    EXPECT_TRUE(OpenDocumentationPage("Orphan"));
    app.Pump();
    EXPECT_EQ("Orphan.htm", app.ActiveTabTitle());
    // A page that is found nowhere is reported through the return value, which callers can use to
    // decide what to do next.
    EXPECT_FALSE(OpenDocumentationPage("Missing"));
}

TEST(ShellWindows, GettingStartedOpensOnceWhileItIsNewerThanTheStoredDate) {
    // Carries the stored date from the first run to the second, since each run has its own driver
    // and the setting has to be handed over explicitly.
    std::string strStored;
    // Taken once outside the loop: if each run made its own time stamp, the page would look newer
    // in the second run and open again.
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (int nRun = 0; nRun < 2; ++nRun) {
        CAppDriver app;
        app.InstallFile("Veltra Documentation/Getting Started.htm", kPage);
        // The same page in both runs: the same modification time.
        std::filesystem::last_write_time(app.ProgramFolder() + "Veltra Documentation/Getting Started.htm",
                                         stamp);
        app.SetSetting("Settings", "LastInstalledIDEVersion", 798); // not a first start of this version
        if (!strStored.empty())
            app.SetSetting("Editor", "WhatsNewFileModifiedDate", strStored);
        StartOnPlatform(app, 1, 9, 0);
        // Run 0 has no stored date, so the page counts as new and opens. Run 1 starts with the
        // date of that same page and must leave it closed.
        EXPECT_EQ(nRun == 0, HasTab(app, "Getting Started.htm")) << "run " << nRun;
        strStored = app.StoredSetting("Editor", "WhatsNewFileModifiedDate");
        EXPECT_NE("", strStored);
        EXPECT_NE("0", strStored);
        app.Close();
    }
}

TEST(ShellWindows, F1ShowsTheHelpBookWhenItIsInstalled) {
    {
        CAppDriver app;
        StartOnPlatform(app, 1, 9, 0);
        ASSERT_TRUE(app.Command(ID_HELP_INDEX));
        app.Pump();
        // A missing book leaves the command accepted but without effect; the empty message list in
        // the next check covers the other half of that.
        EXPECT_EQ(nullptr, GetHelpWindow()); // no book: nothing, and no message
        EXPECT_TRUE(app.Modal().Texts().empty());
        app.Close();
    }
    CAppDriver app;
    app.InstallFile("Veltra Documentation/VELTRA Help.htm", kPage);
    // The project file ties the book together: it names the contents file and the default topic by
    // paths relative to its own folder. The names used here must match the other two installed
    // files, otherwise the book has no page to show.
    app.InstallFile(
        "Veltra.hhp",
        "[OPTIONS]\nContents file=Veltra.hhc\nDefault topic=Veltra Documentation/VELTRA Help.htm\n"
        "Title=VELTRA Help\n\n[FILES]\nVeltra Documentation/VELTRA Help.htm\n");
    app.InstallFile(
        "Veltra.hhc",
        "<HTML><BODY><UL><LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"VELTRA Help\">"
        "<param name=\"Local\" value=\"Veltra Documentation/VELTRA Help.htm\"></OBJECT></UL></BODY></HTML>");
    StartOnPlatform(app, 1, 9, 0);
    ASSERT_TRUE(app.Command(ID_HELP_INDEX));
    app.Pump();
    ASSERT_NE(nullptr, GetHelpWindow());
    EXPECT_TRUE(GetHelpWindow()->IsShown());
    // "motor" occurs neither in the page nor in the contents, so the result is true because there
    // is a book to show, not because the word was found.
    EXPECT_TRUE(ShowHelpKeyword("motor"));
    app.Pump();
    EXPECT_TRUE(app.Close());
    // Closing the IDE must take the help window with it and clear the pointer to it.
    EXPECT_EQ(nullptr, GetHelpWindow());
}

#include "app/wx/shell_panes.h"
#include "editor/templates/template_store.h"
#include "editor/templates/wx/function_library_pane.h"

#include <wx/treectrl.h>

TEST(ShellWindows, TheFileExplorerHoldsItsFixedTree) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 0);
    ASSERT_NE(nullptr, GetFileExplorerPane());
    wxTreeCtrl* pTree = GetFileExplorerPane()->GetTree();
    ASSERT_NE(nullptr, pTree);
    std::vector<std::string> lines = DescribeFileExplorerTree(*pTree);
    // The tree is fixed: the root, then the group headings at 1, 8 and 15 with their entries at 2
    // to 7, 9 to 14 and 16 to 19, which makes 20 lines.
    ASSERT_EQ(20u, lines.size());
    // In these descriptions two spaces stand for each level of depth, and a plus marks a node that
    // is expanded.
    EXPECT_EQ("+FakeApp files", lines[0]);
    EXPECT_EQ("  +FakeApp Source Files", lines[1]);
    EXPECT_EQ("    FakeApp.cpp", lines[2]);
    EXPECT_EQ("  +FakeApp Header Files", lines[8]);
    EXPECT_EQ("  FakeApp Resource Files", lines[15]); // the third group stays closed
    EXPECT_EQ("    FakeToolbar.bmp", lines[19]);
}

TEST(ShellWindows, TheFunctionLibraryOffersTheProgramsOwnFunctionsAfterACompile) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 1);
    CBuiltInVariablesListView* pPane = GetFunctionLibraryPane();
    ASSERT_NE(nullptr, pPane);
    // Before any compile there is nothing to offer, and the pane shows its hint instead. The hint
    // must be gone once a program has compiled.
    EXPECT_TRUE(pPane->IsShowingHint());
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile(
                           "prog.c", "void driveForward(int nPower)\r\n{\r\n}\r\n\r\ntask main()\r\n{\r\n"
                                     "  driveForward(50);\r\n}\r\n")));
    app.Pump();
    CBuiltInVariablesTreeView& tree = pPane->GetTree();
    // 0 as the parent means the top level of the tree, and 0 as the result means not found. The
    // item is the category that a compile fills.
    TemplateTreeItem user = tree.FindChild(0, g_pszUserDefinedCategory);
    ASSERT_NE(0, user);
    bool bListed = false;
    // The function may sit directly under the category or one group further down. This loop covers
    // the deeper level and the next one the entries right below the category, so the test does not
    // depend on the grouping.
    for (TemplateTreeItem item = tree.GetFirstChild(user); item; item = tree.GetNextSibling(item))
        for (TemplateTreeItem leaf = tree.GetFirstChild(item); leaf; leaf = tree.GetNextSibling(leaf))
            bListed = bListed || tree.GetItemText(leaf).find("driveForward") != std::string::npos;
    for (TemplateTreeItem item = tree.GetFirstChild(user); item; item = tree.GetNextSibling(item))
        bListed = bListed || tree.GetItemText(item).find("driveForward") != std::string::npos;
    EXPECT_TRUE(bListed);
    EXPECT_FALSE(pPane->IsShowingHint());
    // The next compile refreshes only "User Defined": what the user opened and chose stays.
    const TemplateTreeItem constructs = tree.FindChild(0, g_pszCConstructsGroup);
    ASSERT_NE(0, constructs);
    const TemplateTreeItem chosen = tree.GetFirstChild(constructs);
    ASSERT_NE(0, chosen);
    tree.Expand(tree.ToId(constructs));
    tree.SelectItem(tree.ToId(chosen));
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Pump();
    // The same item handle as before shows that the group was left in place. Had the whole tree
    // been rebuilt, the expansion and the selection checked next would be lost with the old items.
    EXPECT_EQ(constructs, tree.FindChild(0, g_pszCConstructsGroup));
    EXPECT_TRUE(tree.IsExpanded(tree.ToId(constructs)));
    EXPECT_TRUE(tree.IsSelected(tree.ToId(chosen)));
    EXPECT_NE(0, tree.FindChild(0, g_pszUserDefinedCategory))
        << "the program's own functions are offered again";
    // A platform change empties it.
    ASSERT_TRUE(app.Command(33011));
    app.Pump();
    // The functions belonged to a compile for the former platform, so the category itself
    // disappears, not just its entries.
    EXPECT_EQ(0, tree.FindChild(0, g_pszUserDefinedCategory));
}

TEST(ShellWindows, F7WithTwoProgramsAndTheStartPageInFrontAsksWhichOne) {
    CAppDriver app;
    app.InstallFile("Veltra Documentation/LocalStart.htm", kPage);
    StartOnPlatform(app, 1, 9, 0);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("first.c", kWindowsCleanProgram)));
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("second.c", kWindowsCleanProgram)));
    ASSERT_TRUE(app.Command(ID_SHOW_START_PAGE));
    app.Pump();
    // Confirms the situation the test is about: with the start page in front, neither program is
    // the obvious one to compile.
    ASSERT_EQ("LocalStart.htm", app.ActiveTabTitle());
    app.Modal().Clear();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Pump();
    std::vector<std::string> texts = app.Modal().Texts();
    ASSERT_FALSE(texts.empty());
    // A position of 0 means the message begins with this sentence. Both file names must follow
    // somewhere, so that the user can see what there is to choose from.
    EXPECT_EQ(0u, UnwrappedQuestion(texts[0]).find("There are multiple user programs open."));
    EXPECT_NE(std::string::npos, texts[0].find("first.c"));
    EXPECT_NE(std::string::npos, texts[0].find("second.c"));
}

TEST(ShellWindows, ProgramWindowsOfKindsZeroToSixWaitForAProgram) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 3);
    for (int nKind : {0, 1, 2, 5, 6})
        EXPECT_FALSE(app.Query(kFirstInfoCommand + nKind).bEnabled) << nKind;
    // These kinds do not depend on a compiled program: 7 is the message log, for example, and 11
    // the registry dump.
    for (int nKind : {7, 9, 11, 15})
        EXPECT_TRUE(app.Query(kFirstInfoCommand + nKind).bEnabled) << nKind;
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("prog.c", kWindowsCleanProgram)));
    app.Pump();
    EXPECT_TRUE(app.Query(kFirstInfoCommand + 0).bEnabled);
}

TEST(ShellWindows, NewFromAMissingTemplateSaysSoAndMakesAnEmptyProgram) {
    CAppDriver app;
    StartOnPlatform(app, 15, 0xd, 0);
    // Counted beforehand because the start may already have opened tabs; the missing template must
    // add exactly one.
    const size_t nTabs = app.TabTitles().size();
    app.Modal().Clear();
    ASSERT_TRUE(app.Command(33128)); // "Autonomous Template"
    app.Pump();
    ASSERT_EQ(1u, app.Modal().Texts().size());
    EXPECT_EQ("Template File 'NXT/Templates/Autonomous.c' not found",
              UnwrappedQuestion(app.Modal().Texts()[0]));
    EXPECT_EQ(nTabs + 1, app.TabTitles().size());
}

TEST(ShellWindows, NewFromATemplateOpensItUnderItsNewNameAndCompilesIt) {
    CAppDriver app;
    // Installed under the name that the User Control command looks for, before the IDE starts. The
    // path is kept to check at the end that the file was not written to.
    const std::string strTemplate = app.InstallFile("NXT/Templates/Teleop.c", kWindowsCleanProgram);
    app.SetSetting("Directories", "SourceFileDirectory", app.ProgramFolder());
    StartOnPlatform(app, 15, 0xd, 0);
    app.Modal().Clear();
    ASSERT_TRUE(app.Command(33129)); // "User Control Template"
    app.Pump();
    // An empty list means that the template was found, since a missing one is reported in a
    // message box, as the previous test shows.
    EXPECT_TRUE(app.Modal().Texts().empty()) << testing::PrintToString(app.Modal().Texts());
    EXPECT_EQ("Teleop.c", app.ActiveTabTitle());
    EXPECT_EQ("No compile errors", app.StatusPane(ID_INDICATOR_COMPILE));
    EXPECT_EQ(kWindowsCleanProgram, app.ReadFile(strTemplate)); // the template itself is left alone
}

TEST(ShellWindows, OpenSampleProgramStartsInThePlatformsSampleFolder) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 0);
    const std::string strSample = app.WriteFile("sample.c", kWindowsCleanProgram);
    app.Modal().Clear();
    // Plays the part of a user who picks a file and presses OK. The path need not lie in the
    // folder the dialog starts in, so the suggested folder can be checked separately from the file
    // that opens.
    platform::ModalAnswer answer;
    answer.nResult = IDOK;
    answer.strPath = strSample;
    app.Modal().Push(answer);
    ASSERT_TRUE(app.Command(32835));
    app.Pump();
    std::vector<platform::ModalRequest> requests = app.Modal().Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(platform::EModalKind::FileOpen, requests[0].eKind);
    // Platform 0 is the RCX, so its name has to be part of the folder the dialog was given.
    EXPECT_NE(std::string::npos, requests[0].strFolder.find("RCX/")) << requests[0].strFolder;
    EXPECT_EQ("sample.c", app.ActiveTabTitle());
    EXPECT_EQ("No compile errors", app.StatusPane(ID_INDICATOR_COMPILE));
}

// A shipped sample changed and saved (Ctrl+S, or Yes when closing) stays as shipped for every
// later user: the changed program is saved as the user's own file, asked for in the source folder.
TEST(ShellWindows, SavingAChangedShippedSampleKeepsTheShippedCopyAndAsksWhereToSave) {
    // Saving by command and saving through the question at closing must both protect the sample,
    // so the whole scenario runs once for each in a fresh IDE.
    for (const bool bAtClose : {false, true}) {
        SCOPED_TRACE(bAtClose ? "Yes when closing" : "Ctrl+S");
        CAppDriver app;
        const std::string strSample = app.InstallFile("Sample Programs/RCX/Shipped.c", kWindowsCleanProgram);
        // The user's own folder for programs.
        app.SetSetting("FileDirectories", "SourceFileDirectory", PathDriveDir(app.WriteFile("first.c", "")));
        StartOnPlatform(app, 0, 9, 0);
        platform::ModalAnswer open;
        open.nResult = IDOK;
        open.strPath = strSample;
        app.Modal().Push(open);
        ASSERT_TRUE(app.Command(32835));
        app.Pump();
        ASSERT_EQ("Shipped.c", app.ActiveTabTitle());
        // Makes the document differ from its file. Without an edit, closing would have nothing to
        // ask and the text looked for at the end would not exist.
        app.TypeText("// mine\n");
        app.Modal().Clear();
        platform::ModalAnswer saveAs;
        saveAs.nResult = IDOK;
        // The target has the sample's file name but lies in the user's folder, so only the path
        // tells the two apart. It starts empty, so "// mine" can come only from the save.
        saveAs.strPath = app.WriteFile("Shipped.c", "");
        if (bAtClose)
            app.Modal().PushResult(IDYES);
        // Answers are used up in the order they are queued. At closing, the Yes to the save
        // question has to come before this one, because that question is asked first.
        app.Modal().Push(saveAs);
        if (bAtClose)
            EXPECT_TRUE(app.Close());
        else
            ASSERT_TRUE(app.Command(ID_FILE_SAVE));
        app.Pump();
        std::vector<platform::ModalRequest> requests = app.Modal().Requests();
        // Closing asks twice, whether to save and then where; the save command asks only where.
        // The last request is the file dialog in both cases.
        ASSERT_EQ(bAtClose ? 2u : 1u, requests.size());
        const platform::ModalRequest& ask = requests.back();
        EXPECT_EQ(platform::EModalKind::FileSave, ask.eKind);
        EXPECT_EQ(PathDriveDir(saveAs.strPath), ask.strFolder) << "the Save As starts in the source folder";
        EXPECT_EQ(kWindowsCleanProgram, app.ReadFile(strSample)) << "the shipped copy stays as shipped";
        EXPECT_NE(std::string::npos, app.ReadFile(saveAs.strPath).find("// mine")) << "the user's own file";
        // After a close there is no tab left to look at, so the title is checked only for the save
        // command.
        if (!bAtClose) {
            EXPECT_EQ("Shipped.c", app.ActiveTabTitle());
        }
    }
}

// Go to Listing shows the compiled program's lines in the Listing window, one window however often.
TEST(ShellWindows, TheListingShowsTheCompiledProgramsLines) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 0);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("listed.c", LongShellProgram())));
    app.Pump();
    // Taken with the program already open, so the listing accounts for the one extra tab expected
    // in each round.
    const size_t nTabs = app.TabTitles().size();
    for (int nTimes = 0; nTimes < 2; ++nTimes) {
        // Calls the function directly instead of sending the menu command. The second round must
        // bring back the existing window: the tab count stays at nTabs + 1 and does not grow to
        // nTabs + 2.
        ShowInfoWindow(1);
        app.Pump();
        EXPECT_TRUE(AnyLineHas(LinesOf(1), "n = g;")) << LinesOf(1).size() << " lines";
        EXPECT_EQ("Listing", app.ActiveTabTitle());
        EXPECT_EQ(nTabs + 1, app.TabTitles().size());
    }
}
