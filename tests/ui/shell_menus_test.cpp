// The run-time menus in the running IDE: built from their tables for the platform, the features
// and the menu level, the View menu listing the compiled program's files, the Help menu without
// pages that are not installed, and a refresh that leaves a hidden frame alone.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/menu_bar.h"
#include "app/wx/shell_documents.h"
#include "app/wx/veltra_app.h"
#include "core/settings.h"
#include "ui/shell_test_start.h"
#include "ui/support/app_driver.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/timer.h>

namespace {
const char kMenusCleanProgram[] = "task main()\r\n{\r\n  int n;\r\n  n = 1;\r\n}\r\n";

MenuModel MenuAt(int nPosition) {
    CMainFrame* pFrame = GetMainFrame();
    return pFrame && pFrame->GetMenuBar() ? ReadMenuModel(pFrame->GetMenuBar()->GetMenu(size_t(nPosition)))
                                          : MenuModel{};
}

} // namespace

TEST(ShellMenus, TheMenuBarHoldsTheSixPopupsOfTheTables) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 0);
    EXPECT_EQ((std::vector<std::string>{"File", "Edit", "View", "Robot", "Window", "Help"}),
              app.MenuTitles());
    MenuModel file = MenuAt(kMenuFile);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ("New File\tCtrl+N", file[0].strText);
    EXPECT_EQ(57600, file[0].nCommand);
    EXPECT_EQ(nullptr, FindPopup(file, "New..."));
    EXPECT_EQ("E&xit", file.back().strText);
    // Before any compile: neither "Code Completion" nor "Listing".
    MenuModel view = MenuAt(kMenuView);
    EXPECT_EQ(nullptr, FindMenuItem(view, 33036));
    EXPECT_EQ(nullptr, FindMenuItem(view, 33464));
    EXPECT_NE(nullptr, FindMenuItem(view, 33315)); // Preferences
    // The NXT items of the Robot menu, and no page installed: the Help menu lost its pages.
    EXPECT_NE(nullptr, FindPopup(MenuAt(kMenuRobot), "NXT Brick"));
    EXPECT_EQ(nullptr, FindMenuItem(MenuAt(kMenuHelp), 57670));
    EXPECT_NE(nullptr, FindMenuItem(MenuAt(kMenuHelp), 57664));
}

TEST(ShellMenus, ACleanCompileStartsTheViewMenuWithTheSource) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 0);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("prog.c", kMenusCleanProgram)));
    app.Pump();
    EXPECT_EQ("No compile errors", app.StatusPane(ID_INDICATOR_COMPILE));
    MenuModel view = MenuAt(kMenuView);
    ASSERT_FALSE(view.empty());
    EXPECT_EQ("Source: prog.c\tF8", view[0].strText);
    EXPECT_EQ(ID_VIEW_SOURCE_FILE_FIRST, view[0].nCommand);
    EXPECT_NE(nullptr, FindMenuItem(view, 33036)); // "Code Completion" once a compile ran
}

TEST(ShellMenus, ExpertAddsItsItemsAndTheCheckMarkFollows) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 0);
    EXPECT_EQ(nullptr, FindMenuItem(MenuAt(kMenuRobot), 32999));
    ASSERT_TRUE(app.Command(ID_MENU_LEVEL_EXPERT));
    app.Pump();
    EXPECT_NE(nullptr, FindMenuItem(MenuAt(kMenuRobot), 32999)); // "Hexadecimal"
    EXPECT_NE(nullptr, FindMenuItem(MenuAt(kMenuEdit), 33223));  // "Save Datalog Snapshot"
    EXPECT_NE(nullptr, FindMenuItem(MenuAt(kMenuView), 33038));  // "Delete All Registry Values"
    wxMenuItem* pExpert = GetMainFrame()->GetMenuBar()->FindItem(ToItemId(ID_MENU_LEVEL_EXPERT));
    ASSERT_NE(nullptr, pExpert);
    GetMainFrame()->GetMenuBar()->UpdateMenus();
    EXPECT_TRUE(pExpert->IsCheckable());
    EXPECT_TRUE(pExpert->IsChecked());
}

TEST(ShellMenus, TetrixOffersTheTemplatesAndAnInstalledHelpPageComesBack) {
    CAppDriver app;
    app.InstallFile("Veltra Documentation/Program Debugging with VELTRA.htm",
                    "<html><body>Debugging</body></html>");
    StartOnPlatform(app, 15, 0xd, 2);
    MenuModel file = MenuAt(kMenuFile);
    const MenuItem* pNew = FindPopup(file, "New...");
    ASSERT_NE(nullptr, pNew);
    ASSERT_EQ(3u, pNew->children.size());
    EXPECT_EQ("Autonomous Template", pNew->children[1].strText);
    EXPECT_NE(nullptr, FindMenuItem(MenuAt(kMenuRobot), 33325)); // "Config Wizard"
    // "User Program Debugging" is a level-3 item: shown at the internal level only, page present.
    theSettings.UseAdvancedMenus = 3;
    theApp->RefreshDynamicMenus(true);
    EXPECT_NE(nullptr, FindMenuItem(MenuAt(kMenuHelp), 33010));
    EXPECT_EQ(nullptr, FindMenuItem(MenuAt(kMenuHelp), 33098)); // "License Agreement": no page
}

TEST(ShellMenus, ARefreshOfAHiddenDisabledFrameDoesNothingUnlessForced) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 0);
    CMainFrame* pFrame = GetMainFrame();
    pFrame->Hide();
    pFrame->Disable();
    theSettings.UseAdvancedMenus = 1;
    theApp->RefreshDynamicMenus(false);
    EXPECT_EQ(nullptr, FindMenuItem(MenuAt(kMenuRobot), 32999));
    theApp->RefreshDynamicMenus(true);
    EXPECT_NE(nullptr, FindMenuItem(MenuAt(kMenuRobot), 32999));
    pFrame->Enable();
    pFrame->Show();
}

// A refresh remakes only the popups that would come out different: the views' focus and every
// opened document ask for one, and each popup remade costs GTK several milliseconds.
TEST(ShellMenus, ARefreshKeepsThePopupsThatWouldComeOutTheSame) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 0);
    wxMenuBar* pBar = GetMainFrame()->GetMenuBar();
    auto Popups = [pBar] {
        std::vector<const wxMenu*> popups;
        for (size_t i = 0; i < pBar->GetMenuCount(); ++i)
            popups.push_back(pBar->GetMenu(i));
        return popups;
    };
    const std::vector<const wxMenu*> before = Popups();
    theApp->RefreshDynamicMenus(true);
    EXPECT_EQ(before, Popups());
    // The level changes Robot, Edit and View; a new recent file changes File; Window and Help stay.
    theSettings.UseAdvancedMenus = 1;
    theApp->AddToRecentFileList(app.WriteFile("recent.c", kMenusCleanProgram));
    theApp->RefreshDynamicMenus(true);
    const std::vector<const wxMenu*> after = Popups();
    for (int nPosition : {kMenuFile, kMenuEdit, kMenuView, kMenuRobot})
        EXPECT_NE(before[size_t(nPosition)], after[size_t(nPosition)]) << GetMenuBarTitle(nPosition);
    for (int nPosition : {kMenuWindow, kMenuHelp})
        EXPECT_EQ(before[size_t(nPosition)], after[size_t(nPosition)]) << GetMenuBarTitle(nPosition);
    EXPECT_NE(nullptr, FindMenuItem(MenuAt(kMenuRobot), 32999));
    const MenuModel file = MenuAt(kMenuFile);
    const MenuItem* pRecent = FindMenuItem(file, ID_FILE_MRU_FIRST);
    ASSERT_NE(nullptr, pRecent);
    EXPECT_NE(std::string::npos, pRecent->strText.find("recent.c"));
}

TEST(ShellMenus, PlatformCommandsSwitchThePlatformAndCarryTheCheckMark) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 0);
    EXPECT_TRUE(app.Query(33011).bChecked);
    ASSERT_TRUE(app.Command(33013)); // "LEGO Mindstorms NXT + TETRIX"
    app.Pump();
    EXPECT_EQ(15, GetPlatformType());
    EXPECT_EQ(0xdu, GetFeatureMask() & ~0x60u);
    EXPECT_TRUE(app.Query(33013).bChecked);
    EXPECT_FALSE(app.Query(33011).bChecked);
    EXPECT_NE(nullptr, FindPopup(MenuAt(kMenuFile), "New..."));
    EXPECT_EQ("15", app.StoredSetting("Settings", "PlatformType"));
}

namespace {
// The menu's pixels once GTK has mapped and drawn it, read through GDK (looked up at run time: the
// build has wx's headers only), then the menu closed.
class CMenuGrabber : public wxTimer {
  public:
    CMenuGrabber(wxMenu* pMenu, std::string strPath) : m_pMenu(pMenu), m_strPath(std::move(strPath)) {}
    void Notify() override {
        using Widget = void* (*)(void*);
        using Mapped = int (*)(void*);
        using FromWindow = void* (*)(void*, int, int, int, int);
        using Save = int (*)(void*, const char*, const char*, void**, ...);
        using Unref = void (*)(void*);
        using Size = int (*)(void*);
        auto pfnToplevel = reinterpret_cast<Widget>(dlsym(RTLD_DEFAULT, "gtk_widget_get_toplevel"));
        auto pfnMapped = reinterpret_cast<Mapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
        auto pfnWindow = reinterpret_cast<Widget>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
        auto pfnWidth = reinterpret_cast<Size>(dlsym(RTLD_DEFAULT, "gdk_window_get_width"));
        auto pfnHeight = reinterpret_cast<Size>(dlsym(RTLD_DEFAULT, "gdk_window_get_height"));
        auto pfnFrom = reinterpret_cast<FromWindow>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
        auto pfnSave = reinterpret_cast<Save>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_save"));
        auto pfnUnref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
        auto pfnPopdown = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
        if (!pfnToplevel || !pfnMapped || !pfnWindow || !pfnWidth || !pfnHeight || !pfnFrom || !pfnSave ||
            !pfnUnref || !pfnPopdown || ++m_nTicks > 200) {
            Stop();
            if (pfnPopdown)
                pfnPopdown(m_pMenu->m_menu);
            return;
        }
        void* pTop = pfnToplevel(m_pMenu->m_menu);
        if (!pTop || !pfnMapped(pTop) || ++m_nMappedTicks < 10)
            return; // a few more ticks once mapped: the items are drawn by then
        Stop();
        if (void* pWindow = pfnWindow(pTop))
            if (void* pPixbuf = pfnFrom(pWindow, 0, 0, pfnWidth(pWindow), pfnHeight(pWindow))) {
                pfnSave(pPixbuf, m_strPath.c_str(), "png", nullptr, nullptr);
                pfnUnref(pPixbuf);
            }
        pfnPopdown(m_pMenu->m_menu);
    }

  private:
    wxMenu* m_pMenu;
    std::string m_strPath;
    int m_nTicks = 0;
    int m_nMappedTicks = 0;
};

std::string ScreenshotOfMenu(int nPosition, const std::string& strName) {
    std::filesystem::create_directories(CAppDriver::OutputFolder());
    const std::string strPath = CAppDriver::OutputFolder() + "/" + strName + ".png";
    std::unique_ptr<wxMenu> pMenu(CreateMenuFromModel(MenuAt(nPosition)));
    CMenuGrabber grabber(pMenu.get(), strPath);
    grabber.Start(50);
    GetMainFrame()->PopupMenu(pMenu.get(), 40, 10);
    grabber.Stop();
    return strPath;
}
} // namespace

TEST(ShellMenus, ScreenshotsOfTheViewAndRobotMenus) {
    CAppDriver app;
    StartOnPlatform(app, 15, 0xd, 2);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("prog.c", kMenusCleanProgram)));
    app.Pump();
    EXPECT_TRUE(CAppDriver::ImageHasContent(ScreenshotOfMenu(kMenuView, "view_menu_tetrix_super_user")));
    EXPECT_TRUE(CAppDriver::ImageHasContent(ScreenshotOfMenu(kMenuRobot, "robot_menu_tetrix_super_user")));
    EXPECT_TRUE(CAppDriver::ImageHasContent(ScreenshotOfMenu(kMenuFile, "file_menu_tetrix_super_user")));
}

// With a program in front, a command that nothing handles is greyed; the view's own commands and
// the application's stay available.
TEST(ShellMenus, ACommandWithoutAHandlerIsGreyedWhileAProgramIsInFront) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 2);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("prog.c", kMenusCleanProgram)));
    app.Pump();
    const struct {
        int nCommand;
        bool bEnabled;
    } rows[] = {
        {32877, false},             // no handler anywhere
        {57606, false},             // "P&rint Setup..."
        {33096, false},             // "VELTRA Homepage"
        {ID_EDIT_SELECT_ALL, true}, // the view's own
        {ID_FILE_SAVE, true},
        {ID_COMPILE_PROGRAM, true}, // the application's
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.bEnabled, app.Query(row.nCommand).bEnabled) << row.nCommand;
    EXPECT_TRUE(CAppDriver::ImageHasContent(ScreenshotOfMenu(kMenuFile, "file_menu_print_setup_greyed")));
    EXPECT_TRUE(CAppDriver::ImageHasContent(ScreenshotOfMenu(kMenuHelp, "help_menu_homepage_greyed")));
}

TEST(ShellMenus, CommandKeysBecomeTheFramesAccelerators) {
    std::map<int, int> commandOfKey;
    for (const CommandKey& key : GetCommandKeys())
        commandOfKey[key.nKeyCode * 16 + key.nFlags] = key.nCommand;
    EXPECT_EQ(ID_COMPILE_PROGRAM, commandOfKey[WXK_F7 * 16 + wxACCEL_NORMAL]);
    EXPECT_EQ(ID_COMPILE_AND_DOWNLOAD, commandOfKey[WXK_F5 * 16 + wxACCEL_NORMAL]);
    EXPECT_EQ(ID_FILE_OPEN, commandOfKey['O' * 16 + wxACCEL_CTRL]);
    EXPECT_EQ(33463, commandOfKey[WXK_F9 * 16 + wxACCEL_NORMAL]);
    // The document keys and the keys the menu items show: whatever is in front, the frame takes them.
    struct {
        int nKey, nFlags, nCommand;
    } const shown[] = {
        {'S', wxACCEL_CTRL, ID_FILE_SAVE}, {'N', wxACCEL_CTRL, ID_FILE_NEW}, {'P', wxACCEL_CTRL, 57607},
        {'H', wxACCEL_CTRL, 57641},        {WXK_F3, wxACCEL_NORMAL, 57640},  {WXK_F1, wxACCEL_NORMAL, 57670},
    };
    for (const auto& key : shown)
        EXPECT_EQ(key.nCommand, commandOfKey[key.nKey * 16 + key.nFlags]) << key.nCommand;
}

// Every key can be learnt from the menus: an item whose command answers to a key shows that key.
TEST(ShellMenus, EveryItemShowsTheKeyItsCommandAnswersTo) {
    CAppDriver app;
    StartOnPlatform(app, 0, 9, 2); // the RCX at the Super User level
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("prog.c", kMenusCleanProgram)));
    app.Pump();
    std::map<int, std::string> labelOf;
    std::function<void(const MenuModel&)> collect = [&](const MenuModel& menu) {
        for (const MenuItem& item : menu) {
            if (item.kind == MenuItem::Popup)
                collect(item.children);
            else if (item.kind == MenuItem::String)
                labelOf[item.nCommand] = item.strText;
        }
    };
    for (int nPosition = 0; nPosition < kMenuBarPopups; ++nPosition)
        collect(MenuAt(nPosition));
    EXPECT_EQ("Compile Program\tF7", labelOf[ID_COMPILE_PROGRAM]);
    EXPECT_EQ("Compile and Download Program\tF5", labelOf[ID_COMPILE_AND_DOWNLOAD]);
    EXPECT_EQ("Open and Compile\tCtrl+O", labelOf[ID_FILE_OPEN]);
    EXPECT_EQ("Save\tCtrl+S", labelOf[ID_FILE_SAVE]);
    EXPECT_EQ("Find\tCtrl+F", labelOf[57636]);
    for (const auto& [nCommand, strLabel] : labelOf) {
        const std::string strKey = GetCommandKeyText(nCommand);
        if (!strKey.empty()) {
            EXPECT_NE(std::string::npos, strLabel.find("\t" + strKey)) << strLabel;
        }
    }
}
