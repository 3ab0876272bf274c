// The frame's visual style as the user picks it: the Application Look dialog's Apply and the
// View menu's look commands change the docking art, the document tabs and the toolbar images at
// once and store the choice; and the Listing window of a clean program lists its source.
#include "app/command_ids.h"
#include "app/dialogs/wx/app_look_view.h"
#include "app/wx/frame_look.h"
#include "app/wx/info_windows.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_panes.h"
#include "app/wx/veltra_app.h"
#include "core/settings.h"
#include "ui/shell_test_start.h"
#include "ui/support/app_driver.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

namespace {
const char kLookCleanProgram[] = "task main()\r\n{\r\n  int nCount;\r\n  nCount = 1;\r\n}\r\n";

struct LookChoice {
    int nLook;
    int nStyle;
    bool bRounded;
    bool bCloseOnActive;
};

// Opens the dialog through its command, sets the controls as a user would, presses Apply and then
// Cancel (which keeps what Apply did). Answers the Cancel button's text after Apply.
std::string ChooseLook(CAppDriver& app, const LookChoice& choice) {
    std::string strCancel;
    app.Modal().SetDialogHandler([&](const platform::ModalRequest&) {
        wxDialog* pDialog = CAppDriver::FindOpenDialog("Application Look");
        auto* pWnd = dynamic_cast<CWxAppLookWindow*>(pDialog);
        if (!pWnd)
            return IDCANCEL;
        dynamic_cast<wxChoice*>(pWnd->FindWindow(IDC_APP_LOOK_MANAGER))->SetSelection(choice.nLook);
        pWnd->ReadControls(); // the list's selection enables the look's own controls
        dynamic_cast<wxChoice*>(pWnd->FindWindow(IDC_APP_LOOK_STYLE))->SetSelection(choice.nStyle);
        dynamic_cast<wxCheckBox*>(pWnd->FindWindow(IDC_APP_LOOK_ROUNDED_TABS))->SetValue(choice.bRounded);
        dynamic_cast<wxCheckBox*>(pWnd->FindWindow(IDC_APP_LOOK_ACTIVE_TAB_CLOSE))
            ->SetValue(choice.bCloseOnActive);
        wxWindow* pApply = pWnd->FindWindow(wxID_APPLY);
        wxCommandEvent click(wxEVT_BUTTON, wxID_APPLY);
        click.SetEventObject(pApply);
        pApply->GetEventHandler()->ProcessEvent(click);
        strCancel = pWnd->FindWindow(wxID_CANCEL)->GetLabel().utf8_string();
        return IDCANCEL;
    });
    app.Command(33358);
    app.Modal().SetDialogHandler(nullptr);
    app.Pump();
    return strCancel;
}

bool IsLowColour(const wxBitmap& bitmap) {
    wxImage image = bitmap.ConvertToImage();
    const unsigned char* p = image.GetData();
    const size_t n = size_t(image.GetWidth()) * size_t(image.GetHeight()) * 3;
    return std::all_of(p, p + n, [](unsigned char c) { return c == 0 || c == 128 || c == 192 || c == 255; });
}

wxBitmap ToolImage(CAppDriver& app, int nBar, int nTool) {
    auto* pBar = dynamic_cast<wxAuiToolBar*>(app.Frame()->GetToolbar(nBar));
    wxAuiToolBarItem* pItem = pBar ? pBar->FindTool(ToItemId(nTool)) : nullptr;
    return pItem ? pItem->GetBitmapBundle().GetBitmap(wxSize(16, 16)) : wxBitmap();
}

bool HasSimpleTabs(CAppDriver& app) {
    return dynamic_cast<wxAuiSimpleTabArt*>(app.Frame()->GetNotebook()->GetArtProvider()) != nullptr;
}
} // namespace

// Each list entry shows at once: its tab art, caption gradient, docking hint and colour depth of
// the images; the values are stored (and written with the next save of the settings).
TEST(AppLook, ApplyShowsEachLookOnTheFrameAndStoresIt) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 0);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("look.c", kLookCleanProgram)));
    app.Pump();
    struct Row {
        LookChoice choice;
        bool bSimpleTabs;
        int nGradient;
        bool bSmartHint;
        bool bHiColour;
        EVisualManager eManager;
    };
    const Row rows[] = {
        {{0, 0, false, false}, true, wxAUI_GRADIENT_NONE, false, false, EVisualManager::Base},
        {{1, 0, false, true}, true, wxAUI_GRADIENT_NONE, false, false, EVisualManager::OfficeXP},
        {{2, 0, false, false}, false, wxAUI_GRADIENT_HORIZONTAL, true, true, EVisualManager::Office2003},
        {{3, 0, true, true}, false, wxAUI_GRADIENT_VERTICAL, true, true, EVisualManager::VS2005},
        {{3, 0, false, false}, false, wxAUI_GRADIENT_NONE, true, true, EVisualManager::VS2005},
        {{4, 0, false, false}, false, wxAUI_GRADIENT_VERTICAL, true, true, EVisualManager::WindowsXP},
        {{5, 2, false, false}, false, wxAUI_GRADIENT_VERTICAL, true, true, EVisualManager::Office2007},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.choice.nLook);
        EXPECT_EQ("Close", ChooseLook(app, row.choice));
        CMainFrame* pFrame = app.Frame();
        EXPECT_EQ(row.eManager, pFrame->GetLook().eManager);
        EXPECT_EQ(row.bSimpleTabs, HasSimpleTabs(app));
        wxAuiDockArt* pArt = pFrame->GetDockingManager().GetArtProvider();
        EXPECT_EQ(row.nGradient, pArt->GetMetric(wxAUI_DOCKART_GRADIENT_TYPE));
        EXPECT_EQ(row.bSmartHint, (pFrame->GetDockingManager().GetFlags() & wxAUI_MGR_TRANSPARENT_HINT) != 0);
        EXPECT_EQ(row.bHiColour, theApp->m_bHiColorIcons);
        // The toolbars, pane icons and the File Explorer's images follow the colour depth.
        EXPECT_EQ(!row.bHiColour, IsLowColour(ToolImage(app, ID_STANDARD_TOOLBAR, ID_FILE_OPEN)));
        EXPECT_EQ(
            !row.bHiColour,
            IsLowColour(pFrame->GetDockingManager().GetPane("FileExplorer").icon.GetBitmap(wxSize(16, 16))));
        wxImageList* pImages = GetFileExplorerPane()->GetTree()->GetImageList();
        ASSERT_NE(nullptr, pImages);
        EXPECT_EQ(!row.bHiColour, IsLowColour(pImages->GetBitmap(0)));
        const long nStyle = pFrame->GetNotebook()->GetWindowStyleFlag();
        EXPECT_EQ(row.choice.bCloseOnActive, (nStyle & wxAUI_NB_CLOSE_ON_ACTIVE_TAB) != 0);
        EXPECT_EQ(!row.choice.bCloseOnActive, (nStyle & wxAUI_NB_CLOSE_BUTTON) != 0);
        EXPECT_EQ(row.choice.nLook, theSettings.AppLookIndex);
        EXPECT_EQ(row.choice.bRounded, theSettings.RoundedTabs != 0);
        EXPECT_EQ(row.choice.bCloseOnActive, theSettings.ActiveTabCloseButton != 0);
    }
    EXPECT_EQ(2, theSettings.AppStyle);
    // The Office 2007 styles paint differently.
    FrameLook aqua, black;
    ASSERT_TRUE(FrameLookForListEntry(5, 2, false, aqua));
    ASSERT_TRUE(FrameLookForListEntry(5, 1, false, black));
    EXPECT_NE(ColoursOfLook(aqua).background, ColoursOfLook(black).background);
    EXPECT_EQ(ColoursOfLook(aqua).activeCaption, app.Frame()->GetDockingManager().GetArtProvider()->GetColour(
                                                     wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR));
    EXPECT_FALSE(FrameLookForListEntry(6, 0, false, aqua)); // no look of that index
}

// Two looks side by side: the flat Visual Studio 97 look and Office 2007 black with the File
// Explorer and a document open.
TEST(AppLook, ScreenshotsOfTwoLooks) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 0);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("look.c", kLookCleanProgram)));
    ASSERT_TRUE(app.Command(ID_VIEW_FILE_EXPLORER));
    app.Pump();
    ChooseLook(app, {0, 0, false, false});
    const std::string strFlat = app.Screenshot("app_look_vs97");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strFlat));
    ChooseLook(app, {5, 1, false, true});
    const std::string strBlack = app.Screenshot("app_look_office2007_black");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strBlack));
}

// The View menu's looks: each command stores "ApplicationLook", takes the radio mark and shows
// its look; the look stored is the one the next start shows.
TEST(AppLook, LookCommandsStoreTheSettingAndShowTheLook) {
    CAppDriver app;
    app.SetSetting("Settings", "ApplicationLook", 274);
    ASSERT_TRUE(app.Start());
    app.Pump();
    EXPECT_EQ(EVisualManager::OfficeXP, app.Frame()->GetLook().eManager) << "the stored look at start-up";
    EXPECT_TRUE(HasSimpleTabs(app));
    struct Row {
        int nCommand;
        EVisualManager eManager;
        int nStyle;
        bool bSimpleTabs;
    };
    const Row rows[] = {
        {273, EVisualManager::Base, 0, true},        {275, EVisualManager::WindowsXP, 0, false},
        {276, EVisualManager::Office2003, 0, false}, {277, EVisualManager::VS2005, 0, false},
        {278, EVisualManager::Office2007, 0, false}, {279, EVisualManager::Office2007, 3, false},
        {280, EVisualManager::Office2007, 1, false}, {281, EVisualManager::Office2007, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nCommand);
        ASSERT_TRUE(app.Command(row.nCommand));
        app.Pump();
        EXPECT_EQ(row.nCommand, theSettings.ApplicationLook);
        // The default is not written into the file.
        EXPECT_EQ(row.nCommand == 277 ? "" : std::to_string(row.nCommand),
                  app.StoredSetting("Settings", "ApplicationLook"));
        EXPECT_EQ(row.eManager, app.Frame()->GetLook().eManager);
        EXPECT_EQ(row.nStyle, app.Frame()->GetLook().nOffice2007Style);
        EXPECT_EQ(row.bSimpleTabs, HasSimpleTabs(app));
        EXPECT_TRUE(app.Query(row.nCommand).bChecked);
        EXPECT_FALSE(app.Query(row.nCommand == 273 ? 274 : 273).bChecked);
    }
}

// The Listing window is the compile's error listing: each source line that carries a message of
// severity 2 or more, with its messages, then the compile statistics when "ShowCompileStatistics"
// is on. A program without messages lists no source line, so it shows only the statistics.
TEST(ListingWindow, ListsTheLinesWithMessagesAndTheStatisticsOfACompile) {
    struct Row {
        const char* pszFile;
        const char* pszProgram;
        int nShowStatistics;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Row rows[] = {
        {"info.c",
         "task main()\r\n{\r\n  int nCount;\r\n  nCount = 1;\r\n}\r\n",
         0,
         {"  nCount = 1;", "'nCount' is written but has no read references"},
         {"task main()", "int nCount;", "Compile Statistics:"}},
        {"clean.c",
         "int g;\r\ntask main()\r\n{\r\n  g = g + 1;\r\n}\r\n",
         0,
         {},
         {"task main()", "g = g + 1;", "Compile Statistics:"}},
        {"stats.c",
         "int g;\r\ntask main()\r\n{\r\n  g = g + 1;\r\n}\r\n",
         1,
         {"Compile Statistics:  (stats.c)"},
         {"task main()", "g = g + 1;", "**"}},
    };
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszFile);
        {
            CSettingsWriteGuard guard;
            theSettings.ShowCompileStatistics = row.nShowStatistics;
        }
        ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile(row.pszFile, row.pszProgram)));
        app.Pump();
        ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
        app.Pump();
        EXPECT_EQ("No compile errors", app.StatusPane(ID_INDICATOR_COMPILE));
        ASSERT_TRUE(app.Query(33464).bEnabled);
        ASSERT_TRUE(app.Command(33464));
        app.Pump();
        EXPECT_EQ("Listing", app.ActiveTabTitle());
        const std::vector<std::string> lines = LinesOf(1);
        std::string strAll;
        for (const std::string& s : lines)
            strAll += s + "\n";
        for (const std::string& strText : row.present)
            EXPECT_NE(std::string::npos, strAll.find(strText)) << strText << " in:\n" << strAll;
        for (const std::string& strText : row.absent)
            EXPECT_EQ(std::string::npos, strAll.find(strText)) << strText << " in:\n" << strAll;
        // Shown again after the next compile, the window holds one copy.
        ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
        app.Pump();
        ASSERT_TRUE(app.Command(33464));
        app.Pump();
        EXPECT_EQ(lines.size(), LinesOf(1).size()); // the statistics' timings differ
        if (row.nShowStatistics) {
            const std::string strShot = app.Screenshot("listing_statistics");
            EXPECT_TRUE(CAppDriver::ImageHasContent(strShot));
        }
    }
}
