// The IDE's frame as a user meets it: start-up with the saved documents and the panes in their
// start states, crash recovery, the failed-exit flag, opening, editing and saving a source, the
// About box, and screenshots of both.
#include "app/command_ids.h"
#include "app/wx/about_dialog.h"
#include "app/wx/doc_templates.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"
#include "core/view_services.h"
#include "platform/files.h"
#include "ui/support/app_driver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/image.h>
#include <wx/statusbr.h>

// Runs the whole IDE inside the test process through CAppDriver: a test seeds settings and files,
// starts the application, sends it commands, keys or a close, and then reads back tabs, panes,
// status fields, stored settings and files on disk. Settings go into the store before Start,
// because start-up acts on them. Answers to message boxes and choosers are queued before the step
// that asks for them, and the recorded texts and requests are checked afterwards. Each test builds
// its own driver, but theApp and theSettings are globals, so checks on them see the running
// application's live state and not the store.
TEST(MainFrame, StartsWithPanesAndToolbarsInTheirStartStates) {
    CAppDriver app;
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, app.Frame());
    EXPECT_TRUE(app.Frame()->IsShown());
    EXPECT_TRUE(app.PaneShown(ID_FUNCTION_LIBRARY_PANE));
    EXPECT_FALSE(app.PaneShown(ID_FILE_EXPLORER_PANE));
    EXPECT_TRUE(app.PaneShown(ID_ERRORS_PANE));
    EXPECT_FALSE(app.PaneShown(ID_FIND_IN_FILES_PANE));
    for (int nBar : {ID_STANDARD_TOOLBAR, ID_EDIT_TOOLBAR, ID_BOOKMARK_TOOLBAR})
        EXPECT_TRUE(app.ToolbarShown(nBar)) << nBar;
    EXPECT_FALSE(app.ToolbarShown(ID_DEBUG_TOOLBAR));
    // Empty means that no summary was set yet, which differs from a summary of zero errors: that
    // one reads "No compile errors".
    EXPECT_EQ("", app.StatusPane(ID_INDICATOR_COMPILE));
    EXPECT_TRUE(app.TabTitles().empty()); // no untitled document is made
    EXPECT_EQ("ZContext::Normal", theApp->m_strDockingContext);
    EXPECT_LT(0.0, theApp->GetStartupMsec());

    // The crash-recovery flag is set while the IDE runs and cleared by a normal exit.
    EXPECT_EQ("1", app.StoredSetting("Settings", "FailedToSuccessfullyExitIDE"));
    // The close is explicit, not left to the driver's destructor, so that the store can be read
    // after the exit has finished.
    ASSERT_TRUE(app.Close());
    EXPECT_EQ("", app.StoredSetting("Settings", "FailedToSuccessfullyExitIDE")); // 0 is the default
    EXPECT_TRUE(app.Modal().Texts().empty());
}

// Expectations are worked out from the state each row finds, not from fixed values, because two
// commands act on the errors pane. It starts shown, ID_VIEW_ERRORS_PANE hides it, and
// ID_VIEW_COMPILE_ERRORS then finds it hidden and shows it again.
TEST(MainFrame, PaneCommandsToggleAndCheckTheirPanes) {
    CAppDriver app;
    ASSERT_TRUE(app.Start());
    struct Row {
        int nCommand;
        int nPane;
    };
    for (Row row :
         {Row{ID_VIEW_FILE_EXPLORER, ID_FILE_EXPLORER_PANE},
          Row{ID_VIEW_FUNCTION_LIBRARY, ID_FUNCTION_LIBRARY_PANE}, Row{ID_VIEW_ERRORS_PANE, ID_ERRORS_PANE},
          Row{ID_VIEW_COMPILE_ERRORS, ID_ERRORS_PANE}, Row{ID_VIEW_FIND_IN_FILES, ID_FIND_IN_FILES_PANE}}) {
        bool bBefore = app.PaneShown(row.nPane);
        EXPECT_EQ(bBefore, app.Query(row.nCommand).bChecked) << row.nCommand;
        EXPECT_TRUE(app.Command(row.nCommand));
        EXPECT_NE(bBefore, app.PaneShown(row.nPane)) << row.nCommand;
        // The check mark must follow the pane's new state, so the query is made again after the
        // command.
        EXPECT_EQ(!bBefore, app.Query(row.nCommand).bChecked) << row.nCommand;
    }
}

TEST(MainFrame, DockingLayoutIsSavedPerContextAndComesBack) {
    CAppDriver first;
    ASSERT_TRUE(first.Start());
    // Both panes are moved away from their start states, the file explorer from hidden to shown
    // and the errors pane from shown to hidden. The second start therefore cannot pass just by
    // using the defaults.
    first.Command(ID_VIEW_FILE_EXPLORER);
    first.Command(ID_VIEW_ERRORS_PANE);
    ASSERT_TRUE(first.Close());
    std::string strLayout = first.StoredSetting("ZContext::Normal", "Perspective");
    EXPECT_NE(std::string::npos, strLayout.find("name=FileExplorer"));

    // The second driver gets the layout by hand, copied from the first one's store, and before
    // Start, since the panes are arranged during start-up.
    CAppDriver second;
    second.SetSetting("ZContext::Normal", "Perspective", strLayout);
    ASSERT_TRUE(second.Start());
    EXPECT_TRUE(second.PaneShown(ID_FILE_EXPLORER_PANE));
    EXPECT_FALSE(second.PaneShown(ID_ERRORS_PANE));
}

TEST(MainFrame, SavedDocumentSetOpensAtStartUp) {
    CAppDriver app;
    std::string strFirst = app.WriteFile("first.c", "task main()\r\n{\r\n}\r\n");
    std::string strSecond = app.WriteFile("second.c", "int x;\r\ntask main()\r\n{\r\n  x = 1;\r\n}\r\n");
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0); // each opened program compiles cleanly
    // The count covers the missing third file too, so the two tabs expected below show that a
    // missing entry is dropped without ending the start or raising a message.
    app.SetSetting("Workspace", "DocumentCount", 3);
    app.SetSetting("Workspace", "Document0", strFirst);
    app.SetSetting("Workspace", "Document1", strSecond);
    app.SetSetting("Workspace", "Document2", app.ProgramFolder() + "gone.c"); // skipped quietly
    // The first document is named, not the last, so the check on the active tab does not pass
    // merely because the document opened last ends up in front.
    app.SetSetting("Workspace", "ActiveDocument", strFirst);
    ASSERT_TRUE(app.Start());
    EXPECT_EQ((std::vector<std::string>{"first.c", "second.c"}), app.TabTitles());
    EXPECT_EQ("first.c", app.ActiveTabTitle());
    EXPECT_EQ(strSecond, app.TabToolTip(1)); // the tooltip is the full path, not the title
    EXPECT_TRUE(app.Modal().Texts().empty());
    ASSERT_TRUE(app.Close());
    EXPECT_EQ(strFirst, app.StoredSetting("Workspace", "Document0"));
    EXPECT_EQ(strSecond, app.StoredSetting("Workspace", "Document1"));
}

// Three sources compete for what to open at start-up, each with a file of its own: the saved set,
// the last project and the command line. A single tab named "named.c" proves that the other two
// were both left out, not just placed behind it.
TEST(MainFrame, FileOnCommandLineOpensInsteadOfSavedSetAndLastProject) {
    CAppDriver app;
    std::string strSaved = app.WriteFile("saved.c", "int a;\r\n");
    std::string strLast = app.WriteFile("last.c", "int b;\r\n");
    std::string strNamed = app.WriteFile("named.c", "int c;\r\n");
    app.SetSetting("Workspace", "DocumentCount", 1);
    app.SetSetting("Workspace", "Document0", strSaved);
    app.SetSetting("Settings", "OpenLastProjectOnStartup", 1);
    app.SetSetting("Compiler", "LastProject", strLast);
    ASSERT_TRUE(app.Start({strNamed}));
    EXPECT_EQ((std::vector<std::string>{"named.c"}), app.TabTitles());
}

// Crash recovery: {flag of the last run, last project set, answer, question asked, project opened,
// "LastProject" stored afterwards}.
struct RecoveryRow {
    // Becomes the last part of the test's name through the generator below, so it must be unique
    // among the rows and hold only characters GoogleTest accepts there, which rules out spaces and
    // hyphens.
    const char* pszName;
    // 1 stands for a last run that never reached its normal exit, 0 for one that did.
    int nFailedFlag;
    bool bLastProject;
    // Queued in every row, even where no question is expected; it then simply stays unused.
    int nAnswer;
    bool bAsked;
    bool bOpened;
    // False in two cases: when the answer No removes the stored project, and when none was stored
    // to begin with. Both expect the empty string.
    bool bLastProjectKept;
};

class CrashRecovery : public ::testing::TestWithParam<RecoveryRow> {};

// The driver is built in the body and not in the fixture, because what has to be in the store
// before Start depends on the row.
TEST_P(CrashRecovery, ReopensTheLastProjectAsTheLastRunEnded) {
    const RecoveryRow& row = GetParam();
    CAppDriver app;
    std::string strProject = app.WriteFile("robot.c", "task main()\r\n{\r\n}\r\n");
    app.SetSetting("Settings", "OpenLastProjectOnStartup", 1);
    app.SetSetting("Settings", "FailedToSuccessfullyExitIDE", row.nFailedFlag);
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0); // the reopened project compiles cleanly
    if (row.bLastProject)
        app.SetSetting("Compiler", "LastProject", strProject);
    // The question comes up inside Start, so its answer has to be waiting already.
    app.Modal().PushResult(row.nAnswer);
    ASSERT_TRUE(app.Start());
    std::vector<std::string> texts = app.Modal().Texts();
    // Asserted and not merely expected, because the lines below index texts[0] and Requests()[0].
    ASSERT_EQ(row.bAsked ? 1u : 0u, texts.size());
    if (row.bAsked) {
        // A position of 0 means that the text begins with these words, not only that it contains
        // them.
        EXPECT_EQ(0u, texts[0].find("VELTRA failed to"));
        EXPECT_NE(std::string::npos, texts[0].find(strProject));
        EXPECT_EQ(unsigned(MB_YESNO | MB_ICONINFORMATION), app.Modal().Requests()[0].nStyle);
    }
    EXPECT_EQ(row.bOpened ? std::vector<std::string>{"robot.c"} : std::vector<std::string>{},
              app.TabTitles());
    EXPECT_EQ(row.bLastProjectKept ? strProject : std::string(),
              app.StoredSetting("Compiler", "LastProject"));
    // Start-up sets the flag again whatever it found, so a row seeded with 0 also reads "1" while
    // the IDE runs.
    EXPECT_EQ("1", app.StoredSetting("Settings", "FailedToSuccessfullyExitIDE"));
}

// The first row queues IDNO although nothing may be asked: if the answer were used, the project
// would not open and the row would fail. In the third row flag 1, a stored project and No give one
// question, no tab and an empty "LastProject".
INSTANTIATE_TEST_SUITE_P(
    Rows, CrashRecovery,
    ::testing::Values(RecoveryRow{"CleanExitOpensWithoutAsking", 0, true, IDNO, false, true, true},
                      RecoveryRow{"CrashAskedYesOpens", 1, true, IDYES, true, true, true},
                      RecoveryRow{"CrashAskedNoForgetsProject", 1, true, IDNO, true, false, false},
                      RecoveryRow{"NoLastProjectNoQuestion", 1, false, IDNO, false, false, false}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(MainFrame, EditingMarksTheTabAndSavingTrimsAndWritesAtomically) {
    CAppDriver app;
    std::string strPath = app.WriteFile("prog.c", "task main()\r\n{\r\n}\r\n\r\n\r\n");
    ASSERT_TRUE(app.Start());
    CShellDocument* pDocument = theApp->OpenDocumentFile(strPath);
    app.Pump();
    ASSERT_NE(nullptr, pDocument);
    EXPECT_EQ((std::vector<std::string>{"prog.c"}), app.TabTitles());
    EXPECT_EQ(strPath, app.TabToolTip(0));
    EXPECT_TRUE(app.Query(ID_FILE_SAVE).bEnabled);

    app.TypeText("// x");
    EXPECT_EQ("prog.c*", app.ActiveTabTitle());
    EXPECT_EQ("// xtask main()", pDocument->GetTextDocument()->GetLineString(0));

    EXPECT_TRUE(app.Command(ID_FILE_SAVE));
    EXPECT_EQ("prog.c", app.ActiveTabTitle());
    // The file ended in three line ends after the brace and is saved with one.
    EXPECT_EQ("// xtask main()\r\n{\r\n}\r\n", app.ReadFile(strPath)); // trailing empty lines gone

    // A failed save leaves the old file as it was and the document modified.
    app.TypeText("!");
    platform::FileWriteFaults faults;
    // Makes the rename fail. A save that wrote straight into the target would already have put the
    // "!" into it, so the unchanged content checked below shows that the old file is replaced only
    // by the rename.
    faults.nFailRename = 1;
    platform::SetFileWriteFaults(faults);
    app.Modal().PushResult(IDOK);
    // The command still reports true: that tells that it was carried out, not that the save
    // succeeded. The failure shows in the message, the file and the "*" on the tab.
    EXPECT_TRUE(app.Command(ID_FILE_SAVE));
    // The faults are set through a free function and do not belong to the driver, so they are
    // cleared at once; left in place they could reach later writes.
    platform::SetFileWriteFaults(platform::FileWriteFaults{});
    EXPECT_EQ("// xtask main()\r\n{\r\n}\r\n", app.ReadFile(strPath));
    EXPECT_EQ("prog.c*", app.ActiveTabTitle());
    ASSERT_FALSE(app.Modal().Texts().empty());
    EXPECT_EQ("Failed to save file", app.Modal().Texts().back());
}

TEST(MainFrame, OpeningAnOpenDocumentByAnotherSpellingReusesItsWindow) {
    CAppDriver app;
    std::string strPath = app.WriteFile("Robot.c", "int x;\r\n");
    ASSERT_TRUE(app.Start());
    CShellDocument* pFirst = theApp->OpenDocumentFile(strPath);
    ASSERT_NE(nullptr, pFirst);
    // The same path with each "/" turned into a backslash, as a Windows program would spell it.
    std::string strBackslashes = strPath;
    for (char& c : strBackslashes)
        if (c == '/')
            c = '\\';
    // "Robot.c" is seven characters long, so cutting seven leaves the folder with its separator,
    // to which the upper-case name is added.
    std::string strOtherCase = strPath.substr(0, strPath.size() - 7) + "ROBOT.C";
    EXPECT_EQ(pFirst, theApp->OpenDocumentFile(strBackslashes));
    EXPECT_EQ(pFirst, theApp->OpenDocumentFile(strOtherCase)); // no such file: the open document
    EXPECT_EQ(1u, app.TabTitles().size());

    // Two real files that differ only in case stay two documents.
    std::string strLower = app.WriteFile("robot.c", "int y;\r\n");
    // Unlike ROBOT.C above, this spelling names a file that exists, so it must win over the open
    // document that matches only when case is ignored. This needs a file system that tells the two
    // names apart.
    CShellDocument* pLower = theApp->OpenDocumentFile(strLower);
    EXPECT_NE(pFirst, pLower);
    EXPECT_EQ(2u, app.TabTitles().size());
}

TEST(MainFrame, NewDocumentSaveAsAsksForANameFromTheTitle) {
    CAppDriver app;
    ASSERT_TRUE(app.Start());
    EXPECT_TRUE(app.Command(ID_FILE_NEW));
    ASSERT_EQ(1u, app.TabTitles().size());
    std::string strTitle = app.ActiveTabTitle();
    app.TypeText("int z;");
    EXPECT_EQ(strTitle + "*", app.ActiveTabTitle());
    // The target is created empty first; the content checked at the end can therefore only come
    // from the save.
    std::string strTarget = app.WriteFile("saved_as.c", "");
    platform::ModalAnswer answer;
    answer.nResult = IDOK;
    answer.strPath = strTarget;
    app.Modal().Push(answer);
    // A plain Save is enough: the document has no path yet, so the command goes on to the Save As
    // chooser and takes the queued answer.
    EXPECT_TRUE(app.Command(ID_FILE_SAVE));
    ASSERT_FALSE(app.Modal().Requests().empty());
    EXPECT_EQ(strTitle + ".c", app.Modal().Requests().back().strFileName); // no "*", ".c" added
    EXPECT_EQ("saved_as.c", app.ActiveTabTitle());
    // The typed text had no line end; saving adds one to the last line.
    EXPECT_EQ("int z;\r\n", app.ReadFile(strTarget));
}

TEST(MainFrame, SaveAsOntoAnotherOpenProgramIsRefused) {
    CAppDriver app;
    const std::string strA = app.WriteFile("a.c", "int a;\r\n");
    const std::string strB = app.WriteFile("b.c", "int b;\r\n");
    ASSERT_TRUE(app.Start());
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strA));
    CShellDocument* pB = theApp->OpenDocumentFile(strB);
    ASSERT_NE(nullptr, pB);
    app.Pump();
    // Typing and Save As both act on the active document, so the rest means something only if b.c
    // is in front.
    ASSERT_EQ("b.c", app.ActiveTabTitle());
    app.TypeText("x");
    platform::ModalAnswer answer;
    answer.nResult = IDOK;
    answer.strPath = strA;
    // Answers are used in the order they are queued: the chooser takes this one with the path of
    // a.c, and the refusal message takes the next.
    app.Modal().Push(answer);
    app.Modal().PushResult(IDOK); // the message
    EXPECT_TRUE(app.Command(ID_FILE_SAVE_AS));
    app.Pump();
    ASSERT_FALSE(app.Modal().Texts().empty());
    EXPECT_NE(std::string::npos, app.Modal().Texts().back().find("is open in another"))
        << ::testing::PrintToString(app.Modal().Texts());
    // Had the save gone through, a.c would hold "xint b;" here.
    EXPECT_EQ("int a;\r\n", app.ReadFile(strA)) << "the other window's file is left alone";
    EXPECT_EQ(strB, pB->GetPath());
    std::vector<std::string> tabs = app.TabTitles();
    // Sorted so that the check does not depend on the order of the tabs. The "*" on b.c shows that
    // the refused save left its change unsaved.
    std::sort(tabs.begin(), tabs.end());
    EXPECT_EQ((std::vector<std::string>{"a.c", "b.c*"}), tabs);
}

// A Linux file name may hold a backslash: it opens and saves under that name.
TEST(MainFrame, AFileNameWithABackslashOpensAndSavesUnderItsName) {
    CAppDriver app;
    const std::string strPath = app.WriteFile("back\\slash.c", "int x;\r\n");
    ASSERT_TRUE(app.Start());
    // A file with exactly this name exists, so the backslash is part of the name and must not be
    // turned into a folder separator, as it is for the other spelling in the test above.
    CShellDocument* pDocument = theApp->OpenDocumentFile(strPath);
    ASSERT_NE(nullptr, pDocument);
    EXPECT_EQ(strPath, pDocument->GetPath());
    app.Pump();
    app.TypeText("y");
    EXPECT_TRUE(app.Command(ID_FILE_SAVE));
    EXPECT_EQ("yint x;\r\n", app.ReadFile(strPath));
    EXPECT_FALSE(std::filesystem::exists(strPath.substr(0, strPath.size() - 7) + "/slash.c"));
}

TEST(MainFrame, ClosingWithAnUnsavedUntitledProgramAndCancelKeepsEverythingOpen) {
    CAppDriver app;
    ASSERT_TRUE(app.Start());
    app.Command(ID_FILE_NEW);
    app.TypeText("int q;");
    app.Modal().PushResult(IDCANCEL); // the Save As chooser
    // False means that the close was called off: cancelling the chooser stops the whole exit and
    // does not discard the untitled program.
    EXPECT_FALSE(app.Close());
    EXPECT_EQ(1u, app.TabTitles().size());
    EXPECT_TRUE(app.Frame()->IsShown());
}

TEST(MainFrame, PictureOpensInItsWindowButIsNoProgram) {
    CAppDriver app;
    ASSERT_TRUE(app.Start());
    wxImage image(32, 16);
    image.SetRGB(wxRect(0, 0, 32, 16), 0, 128, 255);
    // Only supplies a path in the driver's folder; SaveFile then replaces the empty file with a
    // real PNG. That call comes after Start because wxImage needs its PNG handler registered.
    std::string strPng = app.WriteFile("picture.png", "");
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(strPng), wxBITMAP_TYPE_PNG));
    // Null is no failure here: the picture does get a tab, but the function returns a document
    // only for a program, so callers cannot take null to mean that nothing opened.
    EXPECT_EQ(nullptr, theApp->OpenDocumentFile(strPng));
    EXPECT_EQ((std::vector<std::string>{"picture.png"}), app.TabTitles());
    EXPECT_FALSE(app.Query(ID_FILE_SAVE).bEnabled);
    EXPECT_FALSE(app.Query(ID_FILE_SAVE_AS).bEnabled);
}

TEST(MainFrame, StatusPanesShowPositionAndCompileSummary) {
    CAppDriver app;
    std::string strPath = app.WriteFile("pos.c", "abc\r\ndef\r\n");
    ASSERT_TRUE(app.Start());
    theApp->OpenDocumentFile(strPath);
    app.Pump();
    app.PressKey(WXK_DOWN);
    app.PressKey(WXK_RIGHT);
    EXPECT_EQ("Ln 2, Col 2", app.StatusPane(ID_INDICATOR_POSITION));
    EXPECT_EQ("R/W", app.StatusPane(ID_INDICATOR_READ_ONLY));
    // Errors come first, then warnings. The wording has no singular form, hence "1 Warnings".
    app.Frame()->SetCompileSummary(2, 1);
    EXPECT_EQ("2 Errors, 1 Warnings", app.StatusPane(ID_INDICATOR_COMPILE));
    app.Frame()->SetCompileSummary(0, 0);
    EXPECT_EQ("No compile errors", app.StatusPane(ID_INDICATOR_COMPILE));
    // Each pane shows its widest text whole in the desktop's font: inside its field, with the
    // margin the status bar keeps on each side of a text.
    const struct {
        int nField; // after the message pane: program, read-only, compile, position
        std::vector<std::string> texts;
    } kPanes[] = {
        {2, {"R/W", "R/O"}}, {3, {"No compile errors", "99 Errors, 99 Warnings"}}, {4, {"Ln 9999, Col 999"}}};
    wxStatusBar* pStatus = app.Frame()->GetStatusBar();
    ASSERT_NE(nullptr, pStatus);
    for (const auto& pane : kPanes) {
        wxRect rect;
        // Asserted, because without a valid rectangle the widths compared below would mean
        // nothing.
        ASSERT_TRUE(pStatus->GetFieldRect(pane.nField, rect));
        for (const std::string& strText : pane.texts)
            EXPECT_LE(pStatus->GetTextExtent(strText).GetWidth() + 2 * 2, rect.GetWidth())
                << strText << " in a field " << rect.GetWidth() << " wide";
    }
    app.Screenshot("status_panes");
}

TEST(MainFrame, FontCommandsFollowTheSizeRuleAndSaveTheSetting) {
    CAppDriver app;
    app.SetSetting("Editor", "FontSize", 15);
    ASSERT_TRUE(app.Start());
    // The steps are not one fixed amount: down from 15 gives 12, a step of three, while up from 12
    // gives 14, a step of two.
    app.Command(ID_FONT_DECREASE);
    EXPECT_EQ(12, theSettings.FontSize);
    EXPECT_EQ("12", app.StoredSetting("Editor", "FontSize"));
    app.Command(ID_FONT_INCREASE);
    EXPECT_EQ(14, theSettings.FontSize);
    app.Command(ID_FONT_DECREASE);
    app.Command(ID_FONT_DECREASE);
    app.Command(ID_FONT_DECREASE);
    EXPECT_EQ(10, theSettings.FontSize);
    EXPECT_EQ("", app.StoredSetting("Editor", "FontSize")); // the default is not stored
}

// Posting only marks the message as pending, so fifty posts before the next pump fold into one. If
// each post were handled by itself, the refresh count would rise by 50, far over the limit of 1
// checked at the end.
TEST(MainFrame, BurstOfTextAppendedMessagesRefreshesOnce) {
    CAppDriver app;
    ASSERT_TRUE(app.Start());
    int nBefore = app.Frame()->GetLogRefreshCount();
    for (int i = 0; i < 50; ++i)
        ShellServices().PostMainFrameMessage(WM_TEXT_APPENDED);
    EXPECT_TRUE(theApp->GetPostedMessages().IsPending(WM_TEXT_APPENDED));
    app.Pump();
    EXPECT_FALSE(theApp->GetPostedMessages().IsPending(WM_TEXT_APPENDED));
    EXPECT_LE(app.Frame()->GetLogRefreshCount() - nBefore, 1);
}

TEST(MainFrame, SplashClosesOnAClickThatHasNoOtherEffect) {
    CAppDriver app;
    // Gives the splash a display time that is still running when the click arrives, which the
    // timer check below confirms, so it is the click that closes it.
    app.SetSetting("Internal", "splashScreenDisplayTime", 30);
    ASSERT_TRUE(app.Start({}, true));
    ASSERT_NE(nullptr, CSplashDialog::GetSplash());
    EXPECT_TRUE(theApp->IsTimerRunning(ID_TIMER_SPLASH));
    // The frame takes input while the splash is up: a disabled one would never see the click.
    EXPECT_TRUE(app.Frame()->IsShown());
    EXPECT_TRUE(app.Frame()->IsEnabled());
    app.Screenshot("splash", CSplashDialog::GetSplash());
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(app.Frame());
    // wxWidgets asks the application's FilterEvent before any window handles an event.
    // Event_Processed ends the handling there, so the click closes the splash and never reaches
    // the frame.
    EXPECT_EQ(int(wxEventFilter::Event_Processed), theApp->FilterEvent(click));
    app.Pump();
    EXPECT_EQ(nullptr, CSplashDialog::GetSplash());
    EXPECT_FALSE(theApp->IsTimerRunning(ID_TIMER_SPLASH));
    EXPECT_TRUE(app.Frame()->IsEnabled());
}

TEST(MainFrame, NoSplashWhenTheSettingIsOff) {
    CAppDriver app;
    app.SetSetting("Settings", "ShowSplashScreenOnStartup", 0);
    // Asks for the splash just as the test above does, so only the setting can be what holds it
    // back.
    ASSERT_TRUE(app.Start({}, true));
    EXPECT_EQ(nullptr, CSplashDialog::GetSplash());
}

TEST(MainFrame, ScreenshotWithOneSourceOpen) {
    CAppDriver app;
    std::string strPath =
        app.WriteFile("light_follower.c", "#pragma config(Sensor, S1, light, sensorLightActive)\r\n"
                                          "\r\n"
                                          "task main()\r\n"
                                          "{\r\n"
                                          "  while (true)\r\n"
                                          "  {\r\n"
                                          "    if (SensorValue[light] < 45)\r\n"
                                          "      motor[motorA] = 50;\r\n"
                                          "    else\r\n"
                                          "      motor[motorA] = 0;\r\n"
                                          "  }\r\n"
                                          "}\r\n");
    ASSERT_TRUE(app.Start());
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strPath));
    // Set by hand, so the status bar in the picture has a known text.
    app.Frame()->SetCompileSummary(0, 0);
    CChildFrame* pChild = app.Frame()->GetActiveChild();
    ASSERT_NE(nullptr, pChild);
    std::string strShot = app.Screenshot("main_frame", nullptr, pChild->GetContent());
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
}

TEST(MainFrame, AboutBoxShowsTheVersionLine) {
    CAppDriver app;
    ASSERT_TRUE(app.Start());
    EXPECT_TRUE(app.Command(ID_APP_ABOUT)); // modal: answered by the script
    ASSERT_EQ(1u, app.Modal().Requests().size());
    EXPECT_EQ(platform::EModalKind::Dialog, app.Modal().Requests()[0].eKind);

    // The scripted answer above stood in for the modal dialog, so a second one is made and shown
    // without blocking, to be read and photographed. As a child window it belongs to the frame,
    // which is why it is not deleted here.
    auto* pAbout = new CAboutDlg(app.Frame(), false);
    EXPECT_EQ(IDD_ABOUT_NXT, pAbout->GetDialogId()); // NXT is the default platform
    // The two spaces before the day belong to the text: a one-digit day is padded to two places,
    // as __DATE__ does.
    EXPECT_EQ("VELTRA 2.03 (7.98), Feb  1 2012", pAbout->GetFieldText(IDC_ABOUT_VERSION));
    pAbout->Show();
    app.Pump();
    std::string strShot = app.Screenshot("about", pAbout);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot))
        << strShot << " dialog " << pAbout->GetScreenRect().x << "," << pAbout->GetScreenRect().y << " "
        << pAbout->GetScreenRect().width << "x" << pAbout->GetScreenRect().height << " frame "
        << app.Frame()->GetScreenRect().x << "," << app.Frame()->GetScreenRect().y << " shown "
        << pAbout->IsShown();
    // Closes the box by its own button's event; the pump afterwards handles what the close leaves
    // pending.
    wxCommandEvent close(wxEVT_BUTTON, ID_ABOUT_CLOSE);
    pAbout->ProcessWindowEvent(close);
    app.Pump();
}

TEST(MainFrame, ViewMarginsFollowTheViewKindAndSetting) {
    CAppDriver app;
    app.SetSetting("Editor", "SourceLineNumbersInMargin", 0);
    std::string strPath = app.WriteFile("margin.c", "int x;\r\n");
    ASSERT_TRUE(app.Start());
    CShellDocument* pDocument = theApp->OpenDocumentFile(strPath);
    ASSERT_NE(nullptr, pDocument);
    auto* pSource = GetFirstVeltraView(pDocument);
    ASSERT_NE(nullptr, pSource);
    EXPECT_EQ(2, pSource->GetViewKind());
    EXPECT_EQ(0, pSource->GetMarginWidth()); // no line numbers
    EXPECT_EQ(20, pSource->GetTextGap());
    // Changed in memory only, with the view already open: the width is worked out from the setting
    // at each call, so 0 becomes 6 without reopening anything.
    theSettings.SourceLineNumbersInMargin = 1;
    EXPECT_EQ(6, pSource->GetMarginWidth());
    std::string strText;
    uint32_t nColour = 0;
    // The line index counts from 0 and the text from 1, so index 0 gives "1", set to the right in
    // five characters.
    ASSERT_TRUE(pSource->GetMarginText(0, strText, nColour));
    EXPECT_EQ("    1", strText);
    // Index 99 lies far past the end of this short document and gives five dots, not the number
    // 100.
    ASSERT_TRUE(pSource->GetMarginText(99, strText, nColour));
    EXPECT_EQ(".....", strText);

    // Listings always have their margin; an information text of no kind has none.
    struct Row {
        int nTemplate;
        int nKind;
        int nMargin;
        int nGap;
    };
    for (Row row :
         {Row{tplSourceListing, 0, 6, 20}, Row{tplAssemblyListing, 1, 6, 20}, Row{tplTextInfo, 3, 0, 1}}) {
        CShellDocument* pInfo = theApp->m_pDocTemplates[row.nTemplate]->OpenNewDocument();
        ASSERT_NE(nullptr, pInfo);
        CVeltraView* pView = GetFirstVeltraView(pInfo);
        ASSERT_NE(nullptr, pView);
        EXPECT_EQ(row.nKind, pView->GetViewKind()) << row.nTemplate;
        EXPECT_EQ(row.nMargin, pView->GetMarginWidth()) << row.nTemplate;
        EXPECT_EQ(row.nGap, pView->GetTextGap()) << row.nTemplate;
        EXPECT_FALSE(app.Query(ID_FILE_SAVE).bEnabled) << row.nTemplate;
        EXPECT_FALSE(pInfo->IsModified());
    }
}

TEST(MainFrame, CurrentProgramDocumentShowsInTheStatusBarAndGoesWithIt) {
    CAppDriver app;
    std::string strPath = app.WriteFile("current.c", "int x;\r\n");
    ASSERT_TRUE(app.Start());
    CShellDocument* pDocument = theApp->OpenDocumentFile(strPath);
    ASSERT_NE(nullptr, pDocument);
    // The path is stored as soon as the file opens, not at exit, so it is there for crash recovery
    // even if the run ends badly.
    EXPECT_EQ(strPath, app.StoredSetting("Compiler", "LastProject"));
    SetCurrentProgramDocument(pDocument);
    EXPECT_EQ("current.c", app.StatusPane(ID_INDICATOR_PROGRAM));
    // Closing has to clear the current program in three places: the global, which would otherwise
    // still point to the closed document, the status pane, and the stored project, which would be
    // reopened at the next start.
    EXPECT_TRUE(app.Command(ID_FILE_CLOSE));
    EXPECT_TRUE(app.TabTitles().empty());
    EXPECT_EQ(nullptr, GetCurrentProgramDocument());
    EXPECT_EQ("", app.StatusPane(ID_INDICATOR_PROGRAM));
    EXPECT_EQ("", app.StoredSetting("Compiler", "LastProject"));
}

// The status pane and the tab show the modified mark separately, so both an edit and a save must
// update the pane as well.
TEST(MainFrame, TheStatusBarsProgramNameKeepsItsModifiedMarkInStepWithTheTab) {
    CAppDriver app;
    std::string strPath = app.WriteFile("current.c", "int x;\r\n");
    ASSERT_TRUE(app.Start());
    CShellDocument* pDocument = theApp->OpenDocumentFile(strPath);
    ASSERT_NE(nullptr, pDocument);
    SetCurrentProgramDocument(pDocument);
    app.TypeText("int y; ");
    EXPECT_EQ("current.c*", app.StatusPane(ID_INDICATOR_PROGRAM)) << "modified";
    EXPECT_TRUE(app.Command(ID_FILE_SAVE));
    app.Pump();
    EXPECT_EQ("current.c", app.StatusPane(ID_INDICATOR_PROGRAM)) << "saved";
}

TEST(MainFrame, UserToolbarImagesLoadFromTheProgramFolder) {
    CAppDriver app;
    // A 16 x 16 bitmap of 24-bit pixels, written before the framework's image handlers exist.
    std::string strBmp = {'B', 'M'};
    // Appends the low nBytes of n with the lowest byte first, the byte order of a BMP file,
    // whatever the order of the machine.
    auto Put = [&](uint32_t n, int nBytes) {
        for (int i = 0; i < nBytes; ++i)
            strBmp += char((n >> (8 * i)) & 0xFF);
    };
    // The file header: total size, a reserved field and the offset of the pixels, 54, which is 14
    // bytes of file header plus 40 of information header. Then that header's size, the width and
    // the height. The pixels take 16 x 16 x 3 = 768 bytes; a row of 48 is already a multiple of 4
    // and needs no padding.
    for (uint32_t n : {54u + 768u, 0u, 54u, 40u, 16u, 16u})
        Put(n, 4);
    // One colour plane, then 24 bits per pixel; these two fields are two bytes wide, unlike their
    // neighbours.
    Put(1, 2);
    Put(24, 2);
    // No compression, the size of the pixels, the resolution across and down in pixels per metre,
    // and no palette entries.
    for (uint32_t n : {0u, 768u, 2835u, 2835u, 0u, 0u})
        Put(n, 4);
    strBmp += std::string(768, char(0x80));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // file is complete before Start looks for it.
    std::ofstream(app.ProgramFolder() + "UserImages.bmp", std::ios::binary) << strBmp;
    ASSERT_TRUE(app.Start());
    EXPECT_TRUE(app.Frame()->HasUserImages());
    EXPECT_TRUE(app.Modal().Texts().empty());
}

// Closing the frame with a modified source asks once, as closing its tab does: Yes saves every
// modified source, No keeps the files as they were, Cancel keeps the IDE open.
struct CloseAnswer {
    int nAnswer;
    // Also the value that Close must return.
    bool bCloses;
    bool bSaved;
};
class ClosingWithModifiedSources : public ::testing::TestWithParam<CloseAnswer> {};

TEST_P(ClosingWithModifiedSources, AsksOnceAndDoesWhatTheAnswerSays) {
    const CloseAnswer& row = GetParam();
    CAppDriver app;
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    std::string strFirst = app.WriteFile("Touch Stop.c", "task main()\r\n{\r\n}\r\n");
    std::string strSecond = app.WriteFile("second.c", "int b;\r\n");
    // second.c is opened but never edited, so the test can tell saving the modified sources from
    // writing every open one.
    ASSERT_TRUE(app.Start({strSecond}));
    theApp->OpenDocumentFile(strFirst);
    app.Pump();
    ASSERT_EQ("Touch Stop.c", app.ActiveTabTitle());
    app.TypeText("int a; ");
    // Drops what start-up and opening recorded, so the count of one below covers the close alone.
    app.Modal().Clear();
    app.Modal().PushResult(row.nAnswer);
    EXPECT_EQ(row.bCloses, app.Close());
    std::vector<std::string> asked = app.Modal().Texts();
    ASSERT_EQ(1u, asked.size()) << "one question for every modified source";
    EXPECT_EQ(0u, asked[0].find("Save changes to")) << asked[0];
    EXPECT_NE(std::string::npos, asked[0].find("Touch Stop.c")) << asked[0];
    // Saved is read from the disk as a difference from the original text: after Yes the file
    // begins with "int a; ", after No or Cancel it is unchanged.
    EXPECT_EQ(row.bSaved, app.ReadFile(strFirst) != "task main()\r\n{\r\n}\r\n") << app.ReadFile(strFirst);
    EXPECT_EQ("int b;\r\n", app.ReadFile(strSecond)) << "an unmodified source is not written";
    if (!row.bCloses) {
        EXPECT_TRUE(app.Frame()->IsShown());
    }
}

// Without a name generator the rows are numbered 0 to 2 in the test names, in the order Yes, No,
// Cancel.
INSTANTIATE_TEST_SUITE_P(MainFrame, ClosingWithModifiedSources,
                         ::testing::Values(CloseAnswer{IDYES, true, true}, CloseAnswer{IDNO, true, false},
                                           CloseAnswer{IDCANCEL, false, false}));
