// The editor's windows that the menus and toolbars open: the template help window and editor
// from the Function Library, the ringtone converter, and the Undo button's drop-down.
#include "app/command_ids.h"
#include "app/wx/doc_templates.h"
#include "app/wx/editor_tool_windows.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_panes.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "editor/templates/wx/function_library_pane.h"
#include "editor/templates/wx/template_help_window.h"
#include "editor/tool_windows/wx/rtttl_converter_dialog.h"
#include "editor/tool_windows/wx/undo_dropdown_popup.h"
#include "ui/shell_test_start.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>

namespace {
const char kToolWindowsProgram[] =
    "void driveForward(int nPower)\r\n{\r\n}\r\n\r\ntask main()\r\n{\r\n  driveForward(50);\r\n}\r\n";

// The first leaf of the Function Library whose text holds the name.
TemplateTreeItem FindLeaf(CBuiltInVariablesTreeView& tree, TemplateTreeItem parent,
                          const std::string& strName) {
    // Depth-first walk in which parent 0 stands for the top level. The match is a case-sensitive
    // substring, so the name may sit anywhere in the entry's text and the earliest match in tree
    // order wins.
    for (TemplateTreeItem item = tree.GetFirstChild(parent); item; item = tree.GetNextSibling(item)) {
        // A node with children is passed over even when its own text matches; the search goes on
        // among its children instead.
        if (!tree.GetFirstChild(item) && tree.GetItemText(item).find(strName) != std::string::npos)
            return item;
        if (TemplateTreeItem found = FindLeaf(tree, item, strName))
            return found;
    }
    // 0 means nothing matched below this parent. The recursion relies on it to move on to the next
    // sibling, and the tests assert against it before they use the item.
    return 0;
}
} // namespace

TEST(EditorToolWindows, TheTemplateHelpWindowAndEditorFollowTheFunctionLibrary) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 3);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("prog.c", kToolWindowsProgram)));
    app.Pump();
    CBuiltInVariablesTreeView& tree = GetFunctionLibraryPane()->GetTree();
    const TemplateTreeItem leaf = FindLeaf(tree, 0, "driveForward");
    ASSERT_NE(0, leaf);
    // The command is a toggle, so it has to start unchecked for the first call below to open the
    // window rather than hide it.
    EXPECT_TRUE(app.Query(32836).bEnabled);
    EXPECT_FALSE(app.Query(32836).bChecked);

    ASSERT_TRUE(app.Command(32836)); // "Built-in Variables Help"
    app.Pump();
    CTemplateHelpWnd* pHelp = GetTemplateHelpWindow();
    ASSERT_NE(nullptr, pHelp);
    EXPECT_TRUE(pHelp->IsShown());
    EXPECT_EQ("Built-In Variables Help", pHelp->GetTitle().utf8_string());
    EXPECT_TRUE(app.Query(32836).bChecked);
    // The setting is read back while the window is still open, so switching the help on must store
    // it without waiting for the program to close.
    EXPECT_EQ("1", app.StoredSetting("Editor", "BuiltInVariablesHelp"));
    tree.SelectItem(tree.ToId(leaf)); // the library asks the window to show its entry
    app.Pump();
    // Compared with the entry's whole text in the tree, not just the name searched for.
    EXPECT_EQ(tree.GetItemText(leaf), pHelp->Model().strName);
    const std::string strHelpShot = app.Screenshot("template_help_window", pHelp);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strHelpShot)) << strHelpShot;

    ASSERT_TRUE(app.Command(32876)); // "Edit Code Template Input": the editor replaces it
    app.Pump();
    // Fetched again instead of reusing pHelp, because the editor has taken the help window's
    // place.
    CTemplateHelpWnd* pEditor = GetTemplateHelpWindow();
    ASSERT_NE(nullptr, pEditor);
    EXPECT_EQ("Built-In Variables Editor", pEditor->GetTitle().utf8_string());
    // Help window and editor share one class; the model's mode tells them apart.
    EXPECT_FALSE(pEditor->Model().IsHelpWindow());
    EXPECT_TRUE(app.Query(32876).bChecked);
    // Nothing was selected since the switch, so the editor has to pick up the selection made while
    // the help window was open.
    EXPECT_EQ(tree.GetItemText(leaf), pEditor->Model().strName) << "it shows the selected entry";
    const std::string strEditorShot = app.Screenshot("template_editor_window", pEditor);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strEditorShot)) << strEditorShot;

    ASSERT_TRUE(app.Command(32836)); // off: the window is hidden
    app.Pump();
    ASSERT_TRUE(app.Command(32836)); // on again: the help window replaces the editor
    app.Pump();
    ASSERT_NE(nullptr, GetTemplateHelpWindow());
    // The editor was the last one shown, yet this command brings back the help window, and the
    // editor's own command loses its check mark.
    EXPECT_TRUE(GetTemplateHelpWindow()->Model().IsHelpWindow());
    EXPECT_FALSE(app.Query(32876).bChecked);
    GetTemplateHelpWindow()->Close(); // closing switches the help off
    app.Pump();
    EXPECT_FALSE(app.Query(32836).bChecked);
    // Compared with "1" rather than for "0", so a missing value passes as well.
    EXPECT_NE("1", app.StoredSetting("Editor", "BuiltInVariablesHelp"));
}

TEST(EditorToolWindows, TheRingToneConverterOpensOnceAndConverts) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 2);
    EXPECT_TRUE(app.Query(33133).bEnabled);
    ASSERT_TRUE(app.Command(33133)); // "Ring Tone Converter"
    app.Pump();
    wxDialog* pDialog = CAppDriver::FindOpenDialog("Ring Tone Transfer Text Language Utility");
    ASSERT_NE(nullptr, pDialog);
    EXPECT_TRUE(pDialog->IsShown());
    auto* pConverter = dynamic_cast<CRtttlConverterDlg*>(pDialog);
    ASSERT_NE(nullptr, pConverter);
    // No tune is entered first: the conversion works on what the dialog holds when it opens, and
    // that must yield at least one PlayTone( call.
    pConverter->OnConvert();
    app.Pump();
    EXPECT_NE(std::string::npos, pConverter->Converter().outputText.find("PlayTone("));
    const std::string strShot = app.Screenshot("ringtone_converter", pDialog);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    pDialog->Close(); // closing only hides it
    app.Pump();
    ASSERT_TRUE(app.Command(33133));
    app.Pump();
    // The same pointer coming back shows that the second command reuses the hidden dialog instead
    // of making another.
    EXPECT_EQ(pDialog, CAppDriver::FindOpenDialog("Ring Tone Transfer Text Language Utility"));
    EXPECT_TRUE(pDialog->IsShown());
}

TEST(EditorToolWindows, TheUndoDropDownUndoesTheActionsChosenInIt) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 2);
    ASSERT_TRUE(app.Command(ID_FILE_NEW));
    app.Pump();
    // Typed in one call, but the undo list must split it by word: "one", " two" and " three",
    // newest first.
    app.TypeText("one two three");
    app.Pump();
    auto* pBar =
        dynamic_cast<wxAuiToolBar*>(wxWindow::FindWindowById(ToItemId(ID_STANDARD_TOOLBAR), app.Frame()));
    ASSERT_NE(nullptr, pBar);
    OpenUndoDropDown(pBar);
    app.Pump();
    CWxUndoDropDownWindow* pPopup = GetOpenUndoDropDown();
    ASSERT_NE(nullptr, pPopup);
    EXPECT_EQ(wxSize(160, 115), pPopup->GetClientSize());
    ASSERT_GE(pPopup->GetList()->GetCount(), 3u);
    EXPECT_EQ("Typing", pPopup->GetList()->GetString(0).utf8_string());
    // Entries count from 0 and hovering selects everything from the top down to the pointer, so
    // index 2 means three actions.
    pPopup->MouseOver(2);
    EXPECT_EQ("Undo 3 Actions", pPopup->Model().GetLabel());
    EXPECT_TRUE(pPopup->GetList()->IsSelected(0) && pPopup->GetList()->IsSelected(2));
    const std::string strShot = app.Screenshot("undo_dropdown", pPopup);
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    pPopup->MouseReleased(-1); // outside the entries: nothing happens
    EXPECT_EQ(pPopup, GetOpenUndoDropDown());
    // Index 1 covers entries 0 and 1: " three" goes first, then " two", which leaves "one".
    pPopup->MouseReleased(1); // two actions
    app.Pump();
    CVeltraView* pView = GetActiveVeltraView();
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ("one", pView->GetTextDocument()->GetLineString(0)) << "\" three\" and \" two\" are undone";
}

// Choosing a library entry explains tooltip versus help window once per run; ticking the box
// ends it for good.
TEST(EditorToolWindows, TheTooltipOrHelpWindowHintComesOncePerRun) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 3);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("prog.c", kToolWindowsProgram)));
    app.Pump();
    CBuiltInVariablesTreeView& tree = GetFunctionLibraryPane()->GetTree();
    const TemplateTreeItem leaf = FindLeaf(tree, 0, "driveForward");
    const TemplateTreeItem other = FindLeaf(tree, 0, "task");
    ASSERT_NE(0, leaf);
    ASSERT_NE(0, other);
    platform::ModalAnswer tick;
    tick.nResult = IDOK;
    tick.bChecked = true;
    // Cleared after the program is open, so the count below covers just the boxes raised by the
    // two selections.
    app.Modal().Clear();
    // Queued before the selection, since the box asks for its answer while the selection is being
    // handled.
    app.Modal().Push(tick);
    tree.SelectItem(tree.ToId(leaf));
    app.Pump();
    tree.SelectItem(tree.ToId(other));
    app.Pump();
    int nHints = 0;
    for (const std::string& strText : app.Modal().Texts())
        nHints += strText.find("display help for a built-in variable") != std::string::npos;
    EXPECT_EQ(1, nHints);
    EXPECT_EQ("0", app.StoredSetting("Editor", "ShowTooltipVsHelpWindowPrompt")) << "the ticked box ends it";
}
