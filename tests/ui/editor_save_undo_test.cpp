// Saving and undoing in the running IDE as a user meets them: Save As onto an existing file through
// the toolkit's own chooser and its overwrite question, with Return pressed soon after the name;
// a Replace All of many matches that stays undoable after a save and further typing; a save that
// is no step of Undo; a refused save on a read-only file that changes nothing.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"
#include "editor/wx/find_dialogs.h"
#include "editor/wx/text_view.h"
#include "platform/wx/wx_modal_hook.h"
#include "ui/support/app_driver.h"
#include "ui/support/editor_windows.h"
#include "ui/support/x_user.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace {

// Replace All through the Find and Replace dialog's own controls.
void ReplaceAllInDialog(CAppDriver& app, const std::string& strFind, const std::string& strReplace) {
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        wxDialog* pDialog = CAppDriver::FindOpenDialog(request.strDialogName);
        if (!pDialog)
            return IDCANCEL;
        dynamic_cast<wxComboBox*>(pDialog->FindWindow(IDC_FIND_TEXT))->SetValue(wxString::FromUTF8(strFind));
        dynamic_cast<wxComboBox*>(pDialog->FindWindow(IDC_REPLACE_TEXT))
            ->SetValue(wxString::FromUTF8(strReplace));
        auto* pButton = dynamic_cast<wxButton*>(pDialog->FindWindow(ToControlWindowId(IDC_REPLACE_ALL)));
        wxCommandEvent event(wxEVT_BUTTON, pButton->GetId());
        event.SetEventObject(pButton);
        pButton->GetEventHandler()->ProcessEvent(event);
        return IDOK;
    });
    app.Command(ID_EDIT_REPLACE);
    app.Modal().SetDialogHandler(nullptr);
}

std::string RepeatLine(const std::string& strLine, int nTimes) {
    std::string strText;
    for (int i = 0; i < nTimes; ++i)
        strText += strLine;
    return strText;
}

} // namespace

// The user chooses Save As, types the name of a file that exists and presses Return 0.4 s later;
// the toolkit asks whether to replace it and the user presses Return again. The question must
// draw and answer, and the file must be written.
TEST(EditorSaveAndUndo, SaveAsOntoAnExistingFileWithAQuickReturnSaves) {
    CAppDriver app;
    CShellDocument* pDocument =
        StartWithProgram(app, "first.c", "task main()\r\n{\r\n  int nNew = 1;\r\n}\r\n");
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    const std::string strExisting = app.WriteFile("existing.c", "old text\r\n");
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    pView->SetFocus();
    app.TypeText("// ");
    veltra_test::CXUser user;
    ASSERT_TRUE(user.IsOk()) << "no XTest on the virtual screen";

    std::atomic<int> nChooserX{-1}, nChooserY{-1};
    std::atomic<bool> bDone{false}, bFroze{false};
    const std::string strShotFolder = CAppDriver::OutputFolder();
    std::thread person([&] {
        for (int i = 0, x = 0, y = 0; i < 200 && nChooserX < 0; ++i, user.Pause(50))
            if (user.FindWindow("Save As", x, y))
                nChooserX = x, nChooserY = y;
        if (nChooserX >= 0) {
            user.Pause(500); // the chooser has drawn
            user.MoveTo(nChooserX, nChooserY);
            user.Pause(100);
            user.Key(veltra_test::XK_a, true); // the whole name, not only its stem
            user.Type("existing.c");
            user.Pause(400);
            user.Key(veltra_test::XK_Return);
            user.Pause(1500); // the question "already exists ... replace it?" is up
            user.Key(veltra_test::XK_Return);
        }
        // A frozen window takes no key: picture it, then let the test end.
        for (int i = 0; i < 300 && !bDone; ++i)
            user.Pause(100);
        if (!bDone) {
            bFroze = true;
            user.SaveScreen(strShotFolder + "/save_as_frozen.ppm");
            for (int i = 0; i < 20 && !bDone; ++i) {
                user.Key(veltra_test::XK_Escape);
                user.Pause(300);
            }
            if (!bDone) {
                std::fprintf(stderr, "the IDE stays frozen in Save As (chooser %s; screen in %s)\n",
                             nChooserX >= 0 ? "found" : "never seen",
                             (strShotFolder + "/save_as_frozen.ppm").c_str());
                std::_Exit(1);
            }
        }
    });
    platform::InstallWxModalHook();
    const bool bRan = app.Command(ID_FILE_SAVE_AS);
    platform::SetModalHook(&app.Modal());
    bDone = true;
    person.join();
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(bFroze) << "Save As froze (screen in save_as_frozen.ppm); the chooser "
                         << (nChooserX >= 0 ? "was seen" : "was never seen");
    EXPECT_EQ("// task main()\r\n{\r\n  int nNew = 1;\r\n}\r\n", app.ReadFile(strExisting));
    EXPECT_EQ("existing.c", app.ActiveTabTitle());
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("save_as_replaced", nullptr, pView)));
}

// 600 lines "  motor[motorA] = 100;", motorA -> motorB: after Ctrl+S and typing, Undo still takes
// back the typing and then the whole Replace All, and the edit before it is kept too.
TEST(EditorSaveAndUndo, AReplaceAllOfManyMatchesStaysUndoableAfterASaveAndTyping) {
    CAppDriver app;
    const std::string strText =
        "task main()\r\n{\r\n" + RepeatLine("  motor[motorA] = 100;\r\n", 600) + "}\r\n";
    CShellDocument* pDocument = StartWithProgram(app, "motors.c", strText);
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    CDocumentTextFile& text = *pDocument->GetTextDocument();
    pView->SetFocus();
    app.TypeText("// ");
    const std::vector<std::string> before = DocumentLines(text);
    pView->Editor()->GoToPosition(TextPosition{0, 0});
    ReplaceAllInDialog(app, "motorA", "motorB");
    ASSERT_EQ("  motor[motorB] = 100;", text.GetLineString(300));
    // The action is named after its first change (the selected match deleted).
    const std::string strUndoReplaceAll = app.Query(ID_EDIT_UNDO).strText;
    ASSERT_NE("&Undo Typing\tCtrl+Z", strUndoReplaceAll);
    ASSERT_TRUE(app.Command(ID_FILE_SAVE));
    EXPECT_EQ(strUndoReplaceAll, app.Query(ID_EDIT_UNDO).strText) << "the save is no step";
    pView->Editor()->GoToPosition(TextPosition{0, 1});
    app.TypeText("x");
    ASSERT_TRUE(app.Command(ID_EDIT_UNDO));
    EXPECT_EQ("{", text.GetLineString(1));
    EXPECT_EQ(strUndoReplaceAll, app.Query(ID_EDIT_UNDO).strText);
    ASSERT_TRUE(app.Command(ID_EDIT_UNDO));
    EXPECT_EQ(before, DocumentLines(text)) << "one Undo takes back all 600 replacements";
    EXPECT_EQ("&Undo Typing\tCtrl+Z", app.Query(ID_EDIT_UNDO).strText) << "the edit before is kept";
    EXPECT_EQ("motors.c*", app.ActiveTabTitle());
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("replace_all_undone_after_save", nullptr, pView)));
}

// A text ending in an empty line: the save is no step of Undo, keeps Redo, and the first Ctrl+Z
// after it takes back the user's last edit.
TEST(EditorSaveAndUndo, ASaveIsNoStepOfUndo) {
    CAppDriver app;
    CShellDocument* pDocument = StartWithProgram(app, "trim.c", "task main()\r\n{\r\n}\r\n");
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    CDocumentTextFile& text = *pDocument->GetTextDocument();
    pView->SetFocus();
    app.TypeText("a");
    app.TypeText("b");
    app.PressKey(WXK_RETURN); // a new action: the next Undo takes only the "c"
    app.TypeText("c");
    ASSERT_TRUE(app.Command(ID_EDIT_UNDO));
    const std::vector<std::string> lines = DocumentLines(text);
    ASSERT_EQ("&Redo Typing\tCtrl+Y", app.Query(ID_EDIT_REDO).strText);
    ASSERT_TRUE(app.Command(ID_FILE_SAVE));
    EXPECT_EQ("trim.c", app.ActiveTabTitle());
    EXPECT_EQ(lines, DocumentLines(text)) << "the save leaves the lines shown";
    EXPECT_EQ("&Redo Typing\tCtrl+Y", app.Query(ID_EDIT_REDO).strText) << "the save keeps Redo";
    ASSERT_TRUE(app.Command(ID_EDIT_REDO));
    ASSERT_TRUE(app.Command(ID_FILE_SAVE));
    const std::vector<std::string> saved = DocumentLines(text);
    EXPECT_EQ("&Undo Typing\tCtrl+Z", app.Query(ID_EDIT_UNDO).strText);
    ASSERT_TRUE(app.Command(ID_EDIT_UNDO));
    EXPECT_NE(saved, DocumentLines(text)) << "the first Ctrl+Z after a save takes back the last typing";
    EXPECT_EQ("trim.c*", app.ActiveTabTitle());
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("undo_after_save", nullptr, pView)));
}

// Save on a read-only file, then Cancel in the question: the text, the undo history and the file
// stay as they were, and the document stays modified.
TEST(EditorSaveAndUndo, SaveOnAReadOnlyFileThenCancelChangesNothing) {
    CAppDriver app;
    CShellDocument* pDocument = StartWithProgram(app, "locked.c", "task main()\r\n{\r\n}\r\n");
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    const std::string strPath = pDocument->GetPath();
    ASSERT_EQ(0, ::chmod(strPath.c_str(), 0444));
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    CDocumentTextFile& text = *pDocument->GetTextDocument();
    pView->SetFocus();
    pView->Editor()->GoToPosition(TextPosition{1, 2});
    app.PressKey(WXK_RETURN);
    const std::vector<std::string> lines = DocumentLines(text);
    const int nRecords = text.GetUndoRecordCount();
    ASSERT_EQ("", lines.back());
    app.Modal().PushResult(IDCANCEL);
    app.Command(ID_FILE_SAVE);
    ASSERT_EQ(1u, app.Modal().Requests().size());
    EXPECT_NE(std::string::npos, app.Modal().Requests()[0].strText.find("is read-only"));
    EXPECT_EQ(lines, DocumentLines(text)) << "Cancel leaves the text";
    EXPECT_EQ(nRecords, text.GetUndoRecordCount());
    EXPECT_TRUE(text.IsModified());
    EXPECT_EQ("locked.c*", app.ActiveTabTitle());
    EXPECT_EQ("task main()\r\n{\r\n}\r\n", app.ReadFile(strPath));
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("read_only_cancelled", nullptr, pView)));
    ::chmod(strPath.c_str(), 0644);
}
