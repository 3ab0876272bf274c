// The "Breakpoints" and "Templates Definitions" information windows after a compile (opened
// from their menu commands, refilled without doubling, made anew after closing), and the File
// Explorer pane: its toolbar, its tree images and its "Explorer" menu, through the window driver.
#include "app/command_ids.h"
#include "app/wx/info_windows.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_panes.h"
#include "app/wx/veltra_app.h"
#include "core/text_document.h"
#include "debugger/breakpoints.h"
#include "ui/shell_test_start.h"
#include "ui/support/app_driver.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

namespace {

const char kInfoKindsProgram[] = "int nSpeeds[4];\r\n"
                                 "void driveForward(int nPower)\r\n"
                                 "{\r\n"
                                 "  nSpeeds[0] = nPower;\r\n"
                                 "}\r\n"
                                 "task main()\r\n"
                                 "{\r\n"
                                 "  driveForward(50);\r\n"
                                 "}\r\n";

int CountLinesWith(const std::vector<std::string>& lines, const std::string& strText) {
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& s) { return s.find(strText) != std::string::npos; }));
}

} // namespace

// Each new kind: its command opens it with its content; the command again refills it (same
// lines, not twice as many); closed and shown again it is a new window with the same content.
TEST(InfoKinds, BreakpointsAndTemplatesDefinitionsOpenAndRefillWithoutDoubling) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 3);
    CShellDocument* pProgram = theApp->OpenDocumentFile(app.WriteFile("prog.c", kInfoKindsProgram));
    ASSERT_NE(nullptr, pProgram);
    app.Pump();
    ASSERT_TRUE(ToggleBreakpointAtLine(pProgram->GetTextDocument(), BKPT_SOURCE_LINE, 0, 0, 3));

    const struct {
        int nKind;
        const char* pszTitle;
        const char* pszMustShow;
        int nTimes;
    } rows[] = {
        {3, "Breakpoints", "Source Line", 1},
        {3, "Breakpoints", "Breakpoint Info", 1},
        {14, "Templates Definitions", "driveForward(nPower)", 1},
        {14, "Templates Definitions", "nSpeeds[]", 1},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(app.Command(kFirstInfoCommand + row.nKind)) << row.pszTitle;
        EXPECT_EQ(row.pszTitle, app.ActiveTabTitle());
        const std::vector<std::string> first = LinesOf(row.nKind);
        EXPECT_EQ(row.nTimes, CountLinesWith(first, row.pszMustShow)) << row.pszMustShow;
        ASSERT_TRUE(app.Command(kFirstInfoCommand + row.nKind));
        EXPECT_EQ(first, LinesOf(row.nKind)) << row.pszTitle << ": refilled, not appended";
        ASSERT_TRUE(app.Command(ID_FILE_CLOSE));
        EXPECT_EQ(nullptr, FindInfoDocument(row.nKind));
        ASSERT_TRUE(app.Command(kFirstInfoCommand + row.nKind));
        EXPECT_EQ(first, LinesOf(row.nKind)) << row.pszTitle << ": a new window, filled again";
        ASSERT_TRUE(app.Command(ID_FILE_CLOSE));
    }
    // The breakpoint row names the program and its line; the fifteen free slots say "None".
    ASSERT_TRUE(app.Command(kFirstInfoCommand + 3));
    const std::vector<std::string> lines = LinesOf(3);
    ASSERT_EQ(19u, lines.size());
    EXPECT_NE(std::string::npos, lines[3].find("prog.c")) << lines[3];
    EXPECT_EQ(15, CountLinesWith(lines, "None"));
}

TEST(InfoKinds, BreakpointsBeforeAnyCompileIsAnEmptyWindow) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 3);
    ASSERT_TRUE(app.Command(kFirstInfoCommand + 3));
    EXPECT_EQ("Breakpoints", app.ActiveTabTitle());
    const std::vector<std::string> lines = LinesOf(3);
    EXPECT_LE(lines.size(), 1u);
}

// The explorer's toolbar holds the explorer's three commands, which nothing handles: disabled,
// and a click changes nothing; the tree's groups and files carry their images; the right-click
// menu is the "Explorer" menu with its rows disabled.
TEST(FileExplorer, ToolbarImagesAndMenuAndScreenshot) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 0);
    CFileExplorerPane* pPane = GetFileExplorerPane();
    ASSERT_NE(nullptr, pPane);
    EXPECT_FALSE(app.PaneShown(ID_FILE_EXPLORER_PANE)) << "made hidden";
    EXPECT_TRUE(pPane->GetChildren().empty()) << "its toolbar and tree come with its first show";
    ASSERT_TRUE(app.Command(ID_VIEW_FILE_EXPLORER));
    EXPECT_EQ(2u, pPane->GetChildren().size());
    ASSERT_TRUE(app.PaneShown(ID_FILE_EXPLORER_PANE));

    wxToolBar* pBar = pPane->GetToolBar();
    ASSERT_NE(nullptr, pBar);
    wxTreeCtrl* pTree = pPane->GetTree();
    const std::vector<std::string> before = DescribeFileExplorerTree(*pTree);
    const struct {
        int nId;
        const char* pszLabel;
    } tools[] = {{CFileExplorerPane::kCut, "Cut"},
                 {CFileExplorerPane::kCopy, "Copy"},
                 {CFileExplorerPane::kRemove, "Remove"}};
    ASSERT_EQ(3u, pBar->GetToolsCount());
    for (const auto& tool : tools) {
        EXPECT_EQ(tool.pszLabel, pBar->GetToolShortHelp(tool.nId)) << tool.nId;
        EXPECT_FALSE(pBar->GetToolEnabled(tool.nId)) << tool.pszLabel;
        wxCommandEvent click(wxEVT_TOOL, tool.nId);
        click.SetEventObject(pBar);
        pBar->ProcessWindowEvent(click);
        app.Pump();
        EXPECT_EQ(before, DescribeFileExplorerTree(*pTree)) << tool.pszLabel;
    }
    EXPECT_TRUE(app.Modal().Texts().empty());

    // Groups show a folder (open while expanded), files a page.
    ASSERT_NE(nullptr, pTree->GetImageList());
    EXPECT_EQ(3, pTree->GetImageList()->GetImageCount());
    const wxTreeItemId root = pTree->GetRootItem();
    wxTreeItemIdValue cookie;
    const wxTreeItemId sources = pTree->GetFirstChild(root, cookie);
    wxTreeItemIdValue fileCookie;
    const wxTreeItemId firstFile = pTree->GetFirstChild(sources, fileCookie);
    EXPECT_EQ(0, pTree->GetItemImage(root, wxTreeItemIcon_Normal));
    EXPECT_EQ(1, pTree->GetItemImage(root, wxTreeItemIcon_Expanded));
    EXPECT_EQ(2, pTree->GetItemImage(firstFile, wxTreeItemIcon_Normal));
    EXPECT_EQ("FakeApp.cpp", pTree->GetItemText(firstFile));

    std::unique_ptr<wxMenu> pMenu(CFileExplorerPane::CreateExplorerMenu());
    ASSERT_EQ(3u, pMenu->GetMenuItemCount());
    const char* const texts[] = {"Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Remove"};
    for (size_t i = 0; i < 3; ++i) {
        wxMenuItem* pItem = pMenu->FindItemByPosition(i);
        EXPECT_EQ(texts[i], pItem->GetItemLabel()) << i;
        EXPECT_FALSE(pItem->IsEnabled()) << texts[i];
    }

    std::string strShot = app.Screenshot("file_explorer", GetMainFrame());
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
}
