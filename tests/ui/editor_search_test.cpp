// Searching, completing and printing in the running IDE: the Find and Replace dialog's Replace All
// through its own controls, one Undo over all of it, the stored history and F3 afterwards; Find in
// All Files into its pane; completion while typing in a compiled program; the print preview.
#include "app/command_ids.h"
#include "app/text_documents.h"
#include "app/wx/error_list.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"
#include "editor/search_engine.h"
#include "editor/wx/find_dialogs.h"
#include "editor/wx/text_view.h"
#include "ui/support/app_driver.h"
#include "ui/support/editor_windows.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/print.h>
#include <wx/radiobut.h>

namespace {

const char kSixLines[] = "// ab one\r\n"
                         "// ab two\r\n"
                         "// ab three\r\n"
                         "// ab four\r\n"
                         "// ab five\r\n"
                         "task main() {} // ab six\r\n";

// What a user does in an open dialog: type into a combo, tick a box, press a button.
void TypeInto(wxDialog& dialog, int nId, const std::string& strText) {
    // ASSERT_NE returns from this helper alone, which is why the helper must be void. The dialog
    // handler that called it carries on, with the failure already recorded.
    auto* pCombo = dynamic_cast<wxComboBox*>(dialog.FindWindow(nId));
    ASSERT_NE(nullptr, pCombo) << nId;
    pCombo->SetValue(wxString::FromUTF8(strText)); // sends the edit-change event
}

// Presses a button by sending its click event straight to it. ProcessEvent runs the handler before
// it returns, so a search or replacement started here is done when the dialog handler gives its
// answer. Button numbers go through ToControlWindowId, while the combo helpers look their controls
// up by the plain number.
void Press(wxDialog& dialog, int nId) {
    auto* pButton = dynamic_cast<wxButton*>(dialog.FindWindow(ToControlWindowId(nId)));
    ASSERT_NE(nullptr, pButton) << nId;
    // An event processed directly would reach the handler of a greyed button too, so this check
    // stands for what a user could really press.
    ASSERT_TRUE(pButton->IsEnabled()) << nId;
    wxCommandEvent event(wxEVT_BUTTON, ToControlWindowId(nId));
    event.SetEventObject(pButton);
    pButton->GetEventHandler()->ProcessEvent(event);
}

// Returns a value, so it cannot use ASSERT_NE as the two helpers above do. A missing combo gives a
// text that equals no expected proposal, and the caller's comparison then fails and shows it.
std::string ComboText(wxDialog& dialog, int nId) {
    auto* pCombo = dynamic_cast<wxComboBox*>(dialog.FindWindow(nId));
    return pCombo ? pCombo->GetValue().utf8_string() : std::string("(no combo)");
}

// Counts whole texts equal to strText; a message that merely contains it does not count.
int CountText(const std::vector<std::string>& texts, const std::string& strText) {
    return int(std::count(texts.begin(), texts.end(), strText));
}

} // namespace

// Runs one replacement from the dialog to its undo. The steps build on each other: F3 repeats the
// search the dialog left behind, and the Undo at the end needs the replacement to be the latest
// edit.
TEST(EditorSearch, ReplaceAllThroughTheDialogThenUndoTheHistoryAndF3) {
    CAppDriver app;
    CShellDocument* pDocument = StartWithProgram(app, "six.c", kSixLines);
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    ASSERT_NE(nullptr, pView->Editor());
    CDocumentWithText& text = *pDocument->GetTextDocument();
    const std::vector<std::string> before = DocumentLines(text);
    pView->SetFocus();
    pView->Editor()->GoToPosition(TextPosition{0, 2}); // the caret on line 3

    // The handler runs inside app.Command below, while the dialog exists. If the dialog cannot be
    // found it answers Cancel, so the test fails on the unchanged text and not on a null pointer.
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        wxDialog* pDialog = CAppDriver::FindOpenDialog(request.strDialogName);
        if (!pDialog)
            return IDCANCEL;
        TypeInto(*pDialog, IDC_FIND_TEXT, "ab");
        TypeInto(*pDialog, IDC_REPLACE_TEXT, "xyz");
        Press(*pDialog, IDC_REPLACE_ALL);
        return IDOK;
    });
    ASSERT_TRUE(app.Command(ID_EDIT_REPLACE));
    app.Modal().SetDialogHandler(nullptr);
    ASSERT_EQ(1u, app.Modal().Requests().size());
    EXPECT_EQ("Find and Replace Dialog", app.Modal().Requests()[0].strDialogName);

    std::vector<std::string> after = DocumentLines(text);
    // The loop below indexes both lists with one counter, so their sizes must agree first.
    ASSERT_EQ(before.size(), after.size());
    // Counts the lines that were due to change, judged from the text before. Without the check for
    // 6, the loop would also pass on a program that had no match at all. As an example, "// ab
    // one" must become "// xyz one".
    int nReplaced = 0;
    for (size_t n = 0; n < after.size(); ++n) {
        std::string strExpected = before[n];
        if (strExpected.find("ab") != std::string::npos) {
            strExpected.replace(strExpected.find("ab"), 2, "xyz");
            ++nReplaced;
        }
        EXPECT_EQ(strExpected, after[n]) << "line " << n + 1;
    }
    EXPECT_EQ(6, nReplaced);
    // The search just run sits at index 0 of the stored history, and its replacement likewise.
    EXPECT_EQ("ab", app.StoredSetting("TextView::Find", "FindHistory0"));
    EXPECT_EQ("xyz", app.StoredSetting("TextView::Find", "ReplaceHistory0"));
    // Nothing was selected here and the stored value is "1"; the Mark All test replaces inside a
    // selection and expects "0".
    EXPECT_EQ("1", app.StoredSetting("TextView::Find", "ReplaceInSelectionOnly"));
    app.Frame()->Refresh(); // where the dialog was
    std::string strShotView = app.Screenshot("after_replace_all", nullptr, pView);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShotView));

    // F3 repeats the dialog's search: nothing is left to find.
    app.Modal().Clear();
    // The command's label tells whether there is a search to repeat: "Find Next" after one has
    // run, "Repeat" before that, as the next test checks.
    EXPECT_EQ("Find Next", app.Query(ID_EDIT_REPEAT).strText);
    app.PressKey(WXK_F3);
    EXPECT_EQ(1, CountText(app.Modal().Texts(), "Cannot find string\"ab\""));

    // One Undo takes back all six replacements.
    ASSERT_TRUE(app.Command(ID_EDIT_UNDO));
    // The whole text is compared after a single Undo command, so a replacement recorded as a
    // separate step would leave some lines changed.
    EXPECT_EQ(before, DocumentLines(text));
}

// The settings are written before the program is opened, so that they are in place as if an
// earlier run had stored them. The test then separates two things: stored history fills the
// dialogs' proposals, but does not count as a search that F3 could repeat.
TEST(EditorSearch, ANewRunProposesTheStoredSearchAndFindNextSelectsIt) {
    CAppDriver app;
    // What the run before left in the store.
    app.SetSetting("TextView::Find", "FindHistory0", "ab");
    app.SetSetting("TextView::Find", "FindHistory1", "older");
    app.SetSetting("TextView::Find", "ReplaceHistory0", "xyz");
    CShellDocument* pDocument = StartWithProgram(app, "six.c", kSixLines);
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    // The last search is not held by the app object, so a test that ran earlier in the same
    // process could have left one. Without this reset the two checks below would depend on the
    // order of the tests.
    ResetLastFind();
    EXPECT_EQ("Repeat", app.Query(ID_EDIT_REPEAT).strText) << "no search ran in this run";
    EXPECT_FALSE(app.Query(ID_EDIT_REPEAT).bEnabled);

    std::string strFindProposal, strReplaceProposal, strShot;
    // One handler serves both commands and tells them apart by the dialog's name. It answers
    // Cancel both times; the search has already run by then, through the pressed Find Next button,
    // and its match stays selected.
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        wxDialog* pDialog = CAppDriver::FindOpenDialog(request.strDialogName);
        if (!pDialog)
            return IDCANCEL;
        if (request.strDialogName == "Find") {
            strFindProposal = ComboText(*pDialog, IDC_FIND_TEXT);
            // The dialog as a user meets it (shown here only for the picture).
            pDialog->Show();
            strShot = app.Screenshot("find_dialog", pDialog);
            pDialog->Hide();
            Press(*pDialog, IDC_FIND_NEXT);
        } else {
            strReplaceProposal = ComboText(*pDialog, IDC_REPLACE_TEXT);
        }
        return IDCANCEL;
    });
    // Replace first: Find Next leaves its match selected, which Replace would propose instead.
    ASSERT_TRUE(app.Command(ID_EDIT_REPLACE));
    ASSERT_TRUE(app.Command(ID_EDIT_FIND));
    // The handler holds references to the local strings, which are destroyed before app, so it is
    // taken out as soon as both dialogs are done.
    app.Modal().SetDialogHandler(nullptr);
    EXPECT_EQ("ab", strFindProposal);
    EXPECT_EQ("xyz", strReplaceProposal);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot));

    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    TextPosition start, end;
    pView->Model().GetSelection(start, end);
    // In "// ab one" the match covers columns 3 and 4, so the selection runs from 3 to 5: the end
    // is the position after the last selected character.
    EXPECT_EQ((TextPosition{3, 0}), start) << "Find Next selected the first match";
    EXPECT_EQ((TextPosition{5, 0}), end);
    EXPECT_EQ("Find Next", app.Query(ID_EDIT_REPEAT).strText);
    app.PressKey(WXK_F3);
    pView->Model().GetSelection(start, end);
    EXPECT_EQ((TextPosition{3, 1}), start) << "F3 goes on to the next one";
}

TEST(EditorSearch, FindInAllFilesListsTheHitsOfBothFilesInItsPane) {
    CAppDriver app;
    // Written before main.c is opened, so that the file named in its #include already exists.
    app.WriteFile("parts.h", "int zeta;\r\nint other;\r\n");
    CShellDocument* pDocument = StartWithProgram(app, "main.c",
                                                 "#include \"parts.h\"\r\n"
                                                 "task main()\r\n"
                                                 "{\r\n"
                                                 "  zeta = 1; // zeta twice on one line\r\n"
                                                 "  other = zeta;\r\n"
                                                 "}\r\n");
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        wxDialog* pDialog = CAppDriver::FindOpenDialog(request.strDialogName);
        if (!pDialog)
            return IDCANCEL;
        TypeInto(*pDialog, IDC_FIND_TEXT, "zeta");
        Press(*pDialog, IDC_FIND_NEXT);
        return IDOK;
    });
    ASSERT_TRUE(app.Command(ID_FIND_IN_ALL_FILES));
    app.Modal().SetDialogHandler(nullptr);
    ASSERT_EQ(1u, app.Modal().Requests().size());
    EXPECT_EQ("Find in All Filles", app.Modal().Requests()[0].strDialogName);

    CSourceReferencesPane* pPane = GetFindInFilesPane();
    ASSERT_NE(nullptr, pPane);
    std::vector<std::string> rows = DocumentLines(pPane->GetDocument());
    // The rows run: file line for main.c, its two hits, file line for parts.h, its one hit. The
    // line holding "zeta" twice gives one row.
    ASSERT_EQ(5u, rows.size()) << "two file lines and three hits";
    EXPECT_EQ(0u, rows[0].find("File: ")) << rows[0];
    EXPECT_NE(std::string::npos, rows[0].find("main.c")) << rows[0];
    EXPECT_EQ("  zeta = 1; // zeta twice on one line", rows[1]);
    EXPECT_EQ("  other = zeta;", rows[2]);
    EXPECT_NE(std::string::npos, rows[3].find("parts.h")) << rows[3];
    EXPECT_EQ("int zeta;", rows[4]);
    // The count is of matching lines, not of matches: "zeta" stands four times in the two files,
    // but on three lines.
    EXPECT_EQ("3 occurences found", app.StatusPane(ID_INDICATOR_COMPILE));
    EXPECT_TRUE(app.PaneShown(ID_FIND_IN_FILES_PANE));
    std::string strShot = app.Screenshot("find_in_all_files");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot));

    // Choosing the hit in the include file opens it at its line.
    pPane->SelectReference(4, 0);
    app.Pump();
    EXPECT_EQ("parts.h", app.ActiveTabTitle());
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(0, pView->Model().GetCaret().nLine);
    EXPECT_TRUE(pView->Model().GetDocument()->GetLineMarkers(0) & 0x20000000) << "the current line";
}

namespace {
const char kCompletionProgram[] = "typedef enum { portA, portB } tMotor;\r\n"
                                  "intrinsic int variable(motor, 4, 2, tMotor);\r\n"
                                  "typedef enum { red, green, blue } color;\r\n"
                                  "#define MOTOR_X 3\r\n"
                                  "int motorA;\r\n"
                                  "color paint;\r\n"
                                  "color wall;\r\n"
                                  "int count;\r\n"
                                  "void f(color c) { count = c; }\r\n"
                                  "task main()\r\n"
                                  "{\r\n"
                                  "  f(red);\r\n"
                                  "  motor[portA] = MOTOR_X + paint + wall + count + motorA;\r\n"
                                  "}\r\n";

// Gives an empty list when there is no list box or it is hidden, so the tests can check "no list
// shown" by emptiness alone.
std::vector<std::string> ShownEntries(CTextView& view) {
    CCodeCompletionListBox* pList = view.GetCompletionListBox();
    if (!pList || !pList->IsShown())
        return {};
    return pList->GetEntries();
}
} // namespace

TEST(EditorSearch, CompletionOffersTheCompiledNamesWhileTyping) {
    CAppDriver app;
    CShellDocument* pDocument = StartWithProgram(app, "robot.c", kCompletionProgram);
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    CDocumentWithText& text = *pDocument->GetTextDocument();
    pView->SetFocus();
    // A new line at the end of "  f(red);".
    pView->Editor()->GoToPosition(TextPosition{int(text.GetLineString(11).size()), 11});
    app.PressKey(WXK_RETURN);
    app.Pump();
    const std::vector<std::string> beforeTyping = DocumentLines(text);

    app.TypeText("mot");
    // Matching ignores case, and the order fits a comparison in lower case, where "_" (0x5F) comes
    // before "a" (0x61). That puts MOTOR_X ahead of motorA.
    EXPECT_EQ((std::vector<std::string>{"motor", "MOTOR_X", "motorA"}), ShownEntries(*pView));
    // One line below the start of the word, the focus left in the view.
    ASSERT_NE(nullptr, pView->Completion());
    // The list is anchored at the start of the word, not at the caret, which by now stands three
    // columns further right.
    const TextPosition anchor = pView->Completion()->GetList()->anchor;
    EXPECT_EQ((TextPosition{int(beforeTyping[12].size()), 12}), anchor);
    int x = 0, y = 0;
    pView->Model().PositionToPoint(anchor, x, y);
    // The anchor is turned into a pixel position and moved down by one line height, so the list
    // does not cover the word being typed.
    EXPECT_EQ(wxPoint(x, y + pView->Model().GetLineHeight()), pView->GetCompletionListBox()->GetPosition());
    EXPECT_FALSE(pView->GetCompletionListBox()->HasFocus());
    std::string strShot = app.Screenshot("completion_list");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot));
    app.TypeText("orA");
    EXPECT_TRUE(ShownEntries(*pView).empty()) << "the only name left is typed in full";

    // Choosing an entry replaces the fragment; one Undo takes back the typing and the insertion.
    for (int i = 0; i < 6; ++i)
        app.PressKey(WXK_BACK);
    // Six Backspaces remove the six letters of "motorA".
    EXPECT_EQ(beforeTyping, DocumentLines(text));
    // Starts a fresh undo action, so that the single Undo below takes back what follows and does
    // not join it with the typing and deleting above.
    pView->Editor()->BeginUndoAction();
    app.TypeText("mot");
    // One Down moves from "motor" to the second entry, MOTOR_X, and Return takes it. The line must
    // then end in "MOTOR_X" and not "motMOTOR_X", since the typed fragment is replaced.
    app.PressKey(WXK_DOWN);
    app.PressKey(WXK_RETURN);
    EXPECT_EQ(beforeTyping[12] + "MOTOR_X", text.GetLineString(12));
    EXPECT_TRUE(ShownEntries(*pView).empty());
    ASSERT_TRUE(app.Command(ID_EDIT_UNDO));
    EXPECT_EQ(beforeTyping, DocumentLines(text));

    // After "(" of a procedure whose parameter is an enumerated type: its values and variables.
    app.TypeText("f(");
    // No letter has been typed after the bracket, so the list is chosen by type alone: the values
    // blue, green and red with c, paint and wall, in alphabetical order. The int variables count
    // and motorA are left out.
    EXPECT_EQ((std::vector<std::string>{"blue", "c", "green", "paint", "red", "wall"}), ShownEntries(*pView));
    app.PressKey(WXK_ESCAPE);
    EXPECT_TRUE(ShownEntries(*pView).empty()) << "Escape hides the list";
}

// No list inside a comment of either kind or a string, as the lexer reads the text.
TEST(EditorSearch, CompletionStaysAwayFromCommentsAndStrings) {
    CAppDriver app;
    CShellDocument* pDocument = StartWithProgram(app, "robot.c", kCompletionProgram);
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    CDocumentWithText& text = *pDocument->GetTextDocument();
    pView->SetFocus();
    const std::vector<std::string> before = DocumentLines(text);
    const struct {
        const char* pszBefore; // typed on a new line before " mot"
        bool bList;
    } rows[] = {
        {"x = 1 +", true},     {"/* one", false},  {"/* one\r  two", false},  {"s = \"", false},
        {"s = \"a\" +", true}, {"// note", false}, {"/* a */ x = 1 +", true}, {"c = '", false},
    };
    for (const auto& row : rows) {
        // Each row starts from the same place, the end of "  f(red);", and in its own undo action,
        // so the clean-up below concerns that row's typing.
        pView->Editor()->GoToPosition(TextPosition{int(text.GetLineString(11).size()), 11});
        pView->Editor()->BeginUndoAction();
        app.PressKey(WXK_RETURN);
        for (const char* p = row.pszBefore; *p; ++p) {
            if (*p == '\r')
                app.PressKey(WXK_RETURN);
            else
                app.TypeText(std::string(1, *p));
        }
        // Closes a list that the text before may have opened, so that what is shown afterwards
        // comes from " mot". The space keeps "mot" a word of its own.
        app.PressKey(WXK_ESCAPE);
        app.TypeText(" mot");
        app.Pump();
        EXPECT_EQ(row.bList, !ShownEntries(*pView).empty()) << row.pszBefore;
        // The index is found from the element's address, which works because the loop variable is
        // a reference into rows; a copy would have an unrelated address.
        app.Screenshot("completion_" + std::to_string(&row - rows));
        app.PressKey(WXK_ESCAPE);
        // How many undo steps a row makes depends on its keys and Returns, so Undo is repeated
        // until the text is back, with 40 as the limit against an endless loop.
        for (int i = 0; i < 40 && DocumentLines(text) != before; ++i)
            app.Command(ID_EDIT_UNDO);
        // Fatal, because the next row would otherwise start from changed text and fail for the
        // wrong reason.
        ASSERT_EQ(before, DocumentLines(text)) << row.pszBefore;
    }
}

TEST(EditorSearch, PrintPreviewShowsTheFirstPage) {
    CAppDriver app;
    std::string strProgram = "task main()\r\n{\r\n";
    for (int n = 1; n <= 120; ++n)
        strProgram += "  // line " + std::to_string(n) + " of the listing for the classroom wall\r\n";
    strProgram += "}\r\n";
    ASSERT_NE(nullptr, StartWithProgram(app, "wall.c", strProgram)) << "no display: run under xvfb-run";
    // Selected text prints as the document holds it, not in the selection's white.
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    pView->SetFocus();
    pView->Editor()->SetSelection(TextPosition{0, 0}, TextPosition{0, 60});
    ASSERT_TRUE(app.Command(ID_FILE_PRINT_PREVIEW));
    app.Pump();
    // The command does not hand back the preview window, so it is looked for by type among the
    // open top-level windows.
    wxPreviewFrame* pPreview = nullptr;
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(pWindow))
            pPreview = p;
    ASSERT_NE(nullptr, pPreview);
    std::string strShot = app.Screenshot("print_preview", pPreview);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot));
    // Passing true means the close cannot be refused. wxWidgets deletes a closed frame later, from
    // its event loop, so events are run once more before app goes away.
    pPreview->Close(true);
    app.Pump();
}

TEST(EditorSearch, PageSetupStoresItsValuesOnlyWhenConfirmed) {
    CAppDriver app;
    // Values that differ from the 1000 expected for the untouched margins, so the checks can tell
    // a setting that was kept from one that was filled in.
    app.SetSetting("TextView::PageSetup", "LeftMargin", 1500);
    app.SetSetting("TextView::PageSetup", "PageOrientation", 2);
    ASSERT_NE(nullptr, StartWithProgram(app, "page.c", "task main() {}\r\n"))
        << "no display: run under xvfb-run";

    // Cancel stores nothing; OK stores the four margins and the orientation. A margin the user
    // left alone keeps its value (the dialog's millimetres would round 1000 to 984).
    struct Row {
        // The answer given to the dialog, and then the margins expected in the store; an empty
        // string means that nothing is stored.
        int nAnswer;
        const char* pszRight;
        const char* pszLeft;
    };
    // The Cancel row must come first. Once OK has stored the right margin as 1000, an empty value
    // could no longer show that Cancel stores nothing.
    const Row rows[] = {{IDCANCEL, "", "1500"}, {IDOK, "1000", "1500"}};
    for (const Row& row : rows) {
        app.Modal().Clear();
        // Answers without touching a control, so what OK stores are the values the dialog was
        // opened with.
        app.Modal().SetDialogHandler([&](const platform::ModalRequest&) { return row.nAnswer; });
        ASSERT_TRUE(app.Command(ID_FILE_PAGE_SETUP));
        app.Modal().SetDialogHandler(nullptr);
        ASSERT_EQ(1u, app.Modal().Requests().size());
        EXPECT_EQ("Page Setup", app.Modal().Requests()[0].strDialogName);
        EXPECT_EQ(row.pszRight, app.StoredSetting("TextView::PageSetup", "RightMargin")) << row.nAnswer;
        EXPECT_EQ(row.pszLeft, app.StoredSetting("TextView::PageSetup", "LeftMargin")) << row.nAnswer;
    }
    // These two were not set beforehand, so their being there shows that OK writes the untouched
    // margins as well.
    EXPECT_EQ("1000", app.StoredSetting("TextView::PageSetup", "TopMargin"));
    EXPECT_EQ("1000", app.StoredSetting("TextView::PageSetup", "BottomMargin"));
    EXPECT_EQ("2", app.StoredSetting("TextView::PageSetup", "PageOrientation"));

    // Print asks for its dialog through the hook; cancelled, nothing prints.
    app.Modal().Clear();
    ASSERT_TRUE(app.Command(ID_FILE_PRINT));
    ASSERT_EQ(1u, app.Modal().Requests().size());
    EXPECT_EQ("Print", app.Modal().Requests()[0].strDialogName);
}

TEST(EditorSearch, MarkAllBookmarksTheMatchingLinesAndReplaceInASelectionKeepsIt) {
    CAppDriver app;
    CShellDocument* pDocument = StartWithProgram(app, "six.c", kSixLines);
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    CDocumentWithText& text = *pDocument->GetTextDocument();
    const std::vector<std::string> before = DocumentLines(text);

    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        wxDialog* pDialog = CAppDriver::FindOpenDialog(request.strDialogName);
        if (!pDialog)
            return IDCANCEL;
        TypeInto(*pDialog, IDC_FIND_TEXT, "ab");
        // Mark All does its work while the dialog is open, and the Cancel that follows does not
        // take the bookmarks away.
        Press(*pDialog, IDC_MARK_ALL);
        return IDCANCEL;
    });
    ASSERT_TRUE(app.Command(ID_EDIT_FIND));
    // Checks both directions: a line with "ab" must carry the bookmark and a line without it must
    // not.
    for (int nLine = 0; nLine < text.GetLineCount(); ++nLine)
        EXPECT_EQ(before[size_t(nLine)].find("ab") != std::string::npos,
                  (text.GetLineMarkers(nLine) & markerBookmark) != 0)
            << "line " << nLine + 1;
    EXPECT_TRUE(pView->Model().HasBookmarks());

    // Lines 2 to 4 selected: the dialog offers the selection, replaces only there, and the view
    // shows the selection again afterwards.
    pView->Editor()->SetSelection(TextPosition{0, 1}, TextPosition{0, 4});
    bool bSelectionOffered = false;
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        wxDialog* pDialog = CAppDriver::FindOpenDialog(request.strDialogName);
        if (!pDialog)
            return IDCANCEL;
        auto* pInSelection = dynamic_cast<wxRadioButton*>(pDialog->FindWindow(IDC_REPLACE_IN_SELECTION));
        // True when the choice is present, enabled and already ticked. The handler does not tick
        // it, so the dialog must have done so because of the selection.
        bSelectionOffered = pInSelection && pInSelection->IsEnabled() && pInSelection->GetValue();
        TypeInto(*pDialog, IDC_FIND_TEXT, "ab");
        TypeInto(*pDialog, IDC_REPLACE_TEXT, "Q");
        Press(*pDialog, IDC_REPLACE_ALL);
        return IDOK;
    });
    ASSERT_TRUE(app.Command(ID_EDIT_REPLACE));
    app.Modal().SetDialogHandler(nullptr);
    EXPECT_TRUE(bSelectionOffered);
    const std::vector<std::string> after = DocumentLines(text);
    for (size_t n = 0; n < before.size(); ++n) {
        std::string strExpected = before[n];
        if (n >= 1 && n <= 3)
            strExpected.replace(strExpected.find("ab"), 2, "Q");
        EXPECT_EQ(strExpected, after[n]) << "line " << n + 1;
    }
    TextPosition start, end;
    pView->Model().GetSelection(start, end);
    // Both ends lie at column 0, so the shorter replacement does not move them and the same
    // positions are expected.
    EXPECT_EQ((TextPosition{0, 1}), start);
    EXPECT_EQ((TextPosition{0, 4}), end);
    EXPECT_EQ("0", app.StoredSetting("TextView::Find", "ReplaceInSelectionOnly"));
}
