// A newcomer's first look at the language, with the files as installed: Open Sample Program starts
// in the platform's sample folder, the sample compiles, the Function Library then holds every
// built-in of that platform with its help, the help window lists the samples that use an entry,
// and the help book finds the library's names in its index.
#include "app/command_ids.h"
#include "app/wx/editor_tool_windows.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_commands.h"
#include "app/wx/shell_panes.h"
#include "app/wx/veltra_app.h"
#include "core/platform_model.h"
#include "editor/templates/template_store.h"
#include "editor/templates/wx/function_library_pane.h"
#include "editor/templates/wx/template_help_window.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/generic/filectrlg.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

fs::path InstalledData() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// The installed files under the folder (or the one file), at the same place in the program folder.
void InstallShipped(CAppDriver& app, const std::string& strRelative) {
    const fs::path from = InstalledData() / strRelative;
    if (fs::is_regular_file(from)) {
        app.InstallFile(strRelative, app.ReadFile(from.string()));
        return;
    }
    for (const auto& entry : fs::recursive_directory_iterator(from))
        if (entry.is_regular_file())
            app.InstallFile(fs::relative(entry.path(), InstalledData()).generic_string(),
                            app.ReadFile(entry.path().string()));
}

void StartInstalled(CAppDriver& app, int nPlatform) {
    for (const char* pszPart :
         {"Includes", "Sample Programs", "Veltra Documentation", "Veltra.hhp", "Veltra.hhc", "Veltra.hhk"})
        InstallShipped(app, pszPart);
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 1);
    app.SetSetting("Settings", "PlatformType", nPlatform);
    app.SetSetting("Settings", "FeatureType", 9);
    app.SetSetting("Settings", "UseAdvancedMenus", 2); // Super User: every user-level entry
    app.SetSetting("Communications", "FirstCommunication", 0);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    app.Pump();
}

std::vector<std::string> TopLevelTexts(CBuiltInVariablesTreeView& tree) {
    std::vector<std::string> texts;
    for (TemplateTreeItem item = tree.GetFirstChild(0); item; item = tree.GetNextSibling(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

// Every leaf below the group, with its record.
void CollectLeaves(CBuiltInVariablesTreeView& tree, TemplateTreeItem parent,
                   std::vector<TemplateTreeItem>& leaves) {
    for (TemplateTreeItem item = tree.GetFirstChild(parent); item; item = tree.GetNextSibling(item)) {
        if (tree.GetFirstChild(item))
            CollectLeaves(tree, item, leaves);
        else
            leaves.push_back(item);
    }
}

TemplateTreeItem FindPath(CBuiltInVariablesTreeView& tree, const std::vector<std::string>& path) {
    TemplateTreeItem item = 0;
    for (const std::string& strText : path)
        if (!(item = tree.FindChild(item, strText)))
            return 0;
    return item;
}

struct PlatformRow {
    int nPlatform;
    const char* pszName;
    const char* pszFolder; // where Open Sample Program starts
    const char* pszSample; // the sample opened there
    const char* pszPrefix; // the folder of the samples listed for motor[] on this platform
    size_t nLeastEntries;  // user-level built-ins of the platform
    bool bServos;
};

const PlatformRow kPlatforms[] = {
    {PLATFORM_RCX, "RCX", "Sample Programs/RCX/", "Sample Programs/RCX/Two Tasks.c", "RCX/", 70, false},
    {PLATFORM_NXT, "NXT", "Sample Programs/NXT/", "Sample Programs/NXT/Two Tasks.c", "NXT/", 90, false},
    // The TETRIX samples are a folder of the NXT's: the chooser opens there.
    {PLATFORM_TETRIX, "TETRIX", "Sample Programs/NXT/TETRIX/", "Sample Programs/NXT/TETRIX/Claw and Tune.c",
     "NXT/", 90, true},
};

TEST(ShippedLibrary, EachPlatformsSampleFillsTheLibraryWithItsBuiltInsAndTheirHelp) {
    for (const PlatformRow& row : kPlatforms) {
        SCOPED_TRACE(row.pszName);
        CAppDriver app;
        StartInstalled(app, row.nPlatform);
        platform::ModalAnswer answer;
        answer.nResult = IDOK;
        answer.strPath = app.ProgramFolder() + row.pszSample;
        app.Modal().Push(answer);
        ASSERT_TRUE(app.Command(32835)); // "Open Sample Program"
        app.Pump();
        ASSERT_FALSE(app.Modal().Requests().empty());
        const std::string strFolder = app.Modal().Requests()[0].strFolder;
        EXPECT_EQ(app.ProgramFolder() + row.pszFolder, strFolder);
        EXPECT_EQ("No compile errors", app.StatusPane(ID_INDICATOR_COMPILE));

        CBuiltInVariablesTreeView& tree = GetFunctionLibraryPane()->GetTree();
        const std::vector<std::string> groups = TopLevelTexts(tree);
        const std::set<std::string> groupSet(groups.begin(), groups.end());
        for (const char* pszGroup : {"Motors", "Sensors", "Sounds", "System parameters", "Tasks", "Timing",
                                     "Types", "User Defined", "_C Constructs"})
            EXPECT_EQ(1u, groupSet.count(pszGroup)) << pszGroup << " in " << testing::PrintToString(groups);
        EXPECT_EQ(row.bServos, groupSet.count("Servos") == 1);
        EXPECT_EQ(0u, groupSet.count("Undefined Entries")) << "every system name has its record";

        size_t nEntries = 0;
        for (TemplateTreeItem group = tree.GetFirstChild(0); group; group = tree.GetNextSibling(group)) {
            const std::string strGroup = tree.GetItemText(group);
            if (strGroup == "User Defined" || strGroup[0] == '_')
                continue;
            std::vector<TemplateTreeItem> leaves;
            CollectLeaves(tree, group, leaves);
            for (TemplateTreeItem leaf : leaves) {
                const TemplateRecord* pRecord = tree.GetItemRecord(leaf);
                ASSERT_NE(nullptr, pRecord) << tree.GetItemText(leaf);
                EXPECT_NE(std::string::npos, pRecord->strHelp.find("Example: ")) << tree.GetItemText(leaf);
                EXPECT_NE(nullptr, pRecord->pSymbol) << tree.GetItemText(leaf) << ": linked to its symbol";
                ++nEntries;
            }
        }
        EXPECT_GE(nEntries, row.nLeastEntries);

        // The help window of motor[]: the samples of this platform that use it.
        const TemplateTreeItem motor = FindPath(tree, {"Motors", "Variables", "motor[]"});
        ASSERT_NE(0, motor);
        tree.ExpandAll();
        tree.SelectItem(tree.ToId(motor));
        tree.ScrollTo(tree.ToId(motor));
        app.Pump();
        const std::string strPaneShot =
            app.Screenshot(std::string("function_library_") + row.pszName, GetFunctionLibraryPane());
        EXPECT_TRUE(CAppDriver::ImageHasContent(strPaneShot)) << strPaneShot;
        ASSERT_TRUE(app.Command(32836)); // "Built-in Variables Help"
        app.Pump();
        tree.SelectItem(
            tree.ToId(FindPath(tree, {"Sounds", "Intrinsics", "PlayTone(nFrequency, nTenMsecs);"})));
        app.Pump();
        tree.SelectItem(tree.ToId(motor));
        app.Pump();
        CTemplateHelpWnd* pHelp = GetTemplateHelpWindow();
        ASSERT_NE(nullptr, pHelp);
        EXPECT_EQ("motor[]", pHelp->Model().strName);
        EXPECT_GE(pHelp->Model().sampleNames.size(), 4u);
        for (const std::string& strSample : pHelp->Model().sampleNames)
            EXPECT_EQ(0u, strSample.rfind(row.pszPrefix, 0)) << strSample;
        const std::string strHelpShot = app.Screenshot(std::string("template_help_") + row.pszName, pHelp);
        EXPECT_TRUE(CAppDriver::ImageHasContent(strHelpShot)) << strHelpShot;
        for (const platform::ModalRequest& request : app.Modal().Requests())
            if (request.eKind == platform::EModalKind::MessageBox)
                ADD_FAILURE() << "unexpected box: " << request.strText;
        EXPECT_TRUE(app.Close());
    }
}

// The chooser's folder as Open Sample Program asks for it: the RCX's samples on the RCX, the NXT's
// with the TETRIX's folder among them on the TETRIX.
TEST(ShippedLibrary, TheSampleChooserShowsThePlatformsSamples) {
    for (const PlatformRow& row : {kPlatforms[0], kPlatforms[2]}) {
        CAppDriver app;
        StartInstalled(app, row.nPlatform);
        // The request's folder and filter in a file list that wx draws itself (the native chooser would
        // not be in the picture), shown without a modal loop so that the test can take its picture.
        platform::ModalAnswer cancel;
        cancel.nResult = IDCANCEL;
        app.Modal().Push(cancel);
        ASSERT_TRUE(app.Command(32835)); // "Open Sample Program"
        app.Pump();
        ASSERT_FALSE(app.Modal().Requests().empty());
        const platform::ModalRequest request = app.Modal().Requests()[0];
        auto* pDialog = new wxDialog(GetMainFrame(), wxID_ANY, wxString::FromUTF8(request.strCaption));
        auto* pFiles = new wxGenericFileCtrl(pDialog, wxID_ANY, wxString::FromUTF8(request.strFolder), "",
                                             "C Files (*.c;*.cpp;*.h)|*.c;*.cpp;*.h", wxFC_OPEN);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(pFiles, 1, wxEXPAND | wxALL, 5);
        pDialog->SetSizer(pSizer);
        pDialog->SetSize(wxSize(800, 520));
        pDialog->Show();
        for (int n = 0; n < 100; ++n) {
            app.Pump();
            wxMilliSleep(10);
        }
        EXPECT_EQ(app.ProgramFolder() + row.pszFolder, request.strFolder);
        const std::string strShot = app.Screenshot(std::string("sample_chooser_") + row.pszName, pDialog);
        EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
        pDialog->Hide();
        pDialog->Destroy();
        app.Pump();
        EXPECT_TRUE(app.Close());
    }
}

// The page the help window shows.
wxHtmlWindow* FindHtmlPage(wxWindow* pWindow) {
    if (auto* pHelp = dynamic_cast<wxHtmlHelpWindow*>(pWindow))
        return pHelp->GetHtmlWindow();
    for (wxWindow* pChild : pWindow->GetChildren())
        if (wxHtmlWindow* pFound = FindHtmlPage(pChild))
            return pFound;
    return nullptr;
}

// The help book: its index finds the library's names; a name's page is the one its index entry
// opens, and F1 still opens the contents.
TEST(ShippedLibrary, TheHelpIndexFindsTheLibrarysNames) {
    CAppDriver app;
    StartInstalled(app, PLATFORM_NXT);
    ASSERT_TRUE(app.Command(ID_HELP_INDEX)); // F1
    app.Pump();
    ASSERT_NE(nullptr, GetHelpWindow());
    wxHtmlWindow* pPage = FindHtmlPage(GetHelpWindow());
    ASSERT_NE(nullptr, pPage);
    auto* pFrame = dynamic_cast<wxHtmlHelpFrame*>(GetHelpWindow());
    ASSERT_NE(nullptr, pFrame);
    // The contents lead to the library's pages: its overview and a page per category.
    std::set<std::string> contents;
    const wxHtmlHelpDataItems& items = pFrame->GetHelpWindow()->GetData()->GetContentsArray();
    for (size_t n = 0; n < items.size(); ++n)
        contents.insert(items[n].name.utf8_string());
    for (const char* pszTopic :
         {"Function Library", "Motors", "Sensors", "Sounds", "Tasks", "Timing", "Servos"})
        EXPECT_EQ(1u, contents.count(pszTopic)) << pszTopic;
    for (const char* pszName : {"wait1Msec", "motor", "SensorValue", "PlayTone", "nSysTime"}) {
        EXPECT_TRUE(ShowHelpKeyword(pszName)) << pszName;
        app.Pump();
        EXPECT_NE(wxNOT_FOUND, pPage->GetOpenedPage().Find("Function Library/")) << pszName;
        EXPECT_EQ(pszName, pPage->GetOpenedAnchor().utf8_string());
    }
    const std::string strShot = app.Screenshot("help_book_nSysTime", GetHelpWindow());
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    EXPECT_TRUE(app.Close());
}

// The ring-tone converter's Help opens the page that explains the tunes' form.
TEST(ShippedLibrary, TheRingToneConvertersHelpOpensItsPage) {
    CAppDriver app;
    StartInstalled(app, PLATFORM_NXT);
    ASSERT_TRUE(app.Command(33133)); // "Ring Tone Converter"
    app.Pump();
    wxDialog* pDialog = CAppDriver::FindOpenDialog("Ring Tone Transfer Text Language Utility");
    ASSERT_NE(nullptr, pDialog);
    wxWindow* pHelp = pDialog->FindWindow(wxID_HELP);
    ASSERT_NE(nullptr, pHelp);
    wxCommandEvent event(wxEVT_BUTTON, wxID_HELP);
    event.SetEventObject(pHelp);
    pHelp->GetEventHandler()->ProcessEvent(event);
    app.Pump();
    EXPECT_EQ(0u, app.ActiveTabTitle().rfind("RTTTL Converter", 0)) << app.ActiveTabTitle();
    pDialog->Close();
    app.Pump();
    EXPECT_TRUE(app.Close());
}

} // namespace
