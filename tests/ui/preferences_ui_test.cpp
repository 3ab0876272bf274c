// The Preferences sheet as a window under the virtual X server: its tabs per platform, a platform
// chosen on the Platform page that changes the tabs at once, OK and Cancel, the range message,
// and screenshots of the sheet at the Expert level for RCX and NXT.
#include "app/dialogs/pref_page_misc.h"
#include "app/dialogs/pref_page_platform.h"
#include "app/dialogs/wx/app_look_view.h"
#include "app/dialogs/wx/preferences_sheet_view.h"
#include "app/dialogs/wx/static_link.h"
#include "core/platform_model.h"
#include "core/settings_test_support.h"
#include "core/view_services.h"
#include "platform/modal.h"
#include "platform/wx/wx_modal_hook.h"
#include "ui/wx_screenshot.h"
#include "ui/wx_test_session.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

// Fixture for driving the Preferences sheet. A test calls Given to fix platform and level,
// OpenSheet to build the window from those settings, then Choose or the window's own methods, and
// ends with PressOk or PressCancel followed by Close. m_sheet is the model and m_pWnd the window
// onto it, so both are opened and closed in step. Tests that need only the session, the settings
// or the modal hook never open a sheet, and m_pWnd stays null for them.
class PreferencesUiTest : public SettingsFixture {
  protected:
    // A failed assertion here returns at once and googletest skips the test body, but TearDown
    // still runs, so it has to cope with a fixture that is only half set up.
    void SetUp() override {
        SettingsFixture::SetUp();
        ASSERT_TRUE(m_session.bOk) << "no display: run under xvfb-run";
        UseIni("");
        SerializeAllSettings(theSettings, PROFILE_LOAD);
        platform::InstallWxModalHook();
    }
    // The window goes first because it works on m_sheet. wxWidgets defers the deletion of a
    // top-level window, hence the Settle before the hook and the base fixture are taken down.
    void TearDown() override {
        if (m_pWnd)
            m_pWnd->Destroy();
        Settle();
        platform::SetModalHook(nullptr);
        SettingsFixture::TearDown();
    }
    // Call this before OpenSheet: the platform and level in the settings decide which tabs the
    // sheet gets.
    void Given(int nPlatform, int nLevel) {
        SetPlatformType(nPlatform);
        theSettings.UseAdvancedMenus = nLevel;
        SerializeAllSettings(theSettings, PROFILE_SAVE);
        theSettings.UseAdvancedMenus = nLevel; // the internal level 3 is never stored
    }
    // Command 33315 with the sheet shown modeless, so that the test can work it.
    CWxPreferencesSheetWindow& OpenSheet() {
        // Open chooses the page to start on, and the window is given that page. A test that wants
        // another one sets PreferencesSheetIndex beforehand.
        PreferencePage* pStart = m_sheet.Open();
        m_pWnd = new CWxPreferencesSheetWindow(nullptr, m_sheet, pStart);
        m_pWnd->Show();
        Settle();
        return *m_pWnd;
    }
    // Chooses a list item by its text, as the user does.
    void Choose(int nSlot, int nId, const std::string& strText) {
        auto* pChoice = dynamic_cast<wxChoice*>(m_pWnd->PageWindow(nSlot)->FindWindow(nId));
        ASSERT_NE(nullptr, pChoice);
        int nIndex = pChoice->FindString(wxString::FromUTF8(strText));
        ASSERT_NE(wxNOT_FOUND, nIndex) << strText;
        pChoice->SetSelection(nIndex);
        // SetSelection sends no event in wxWidgets, so the one a user's choice would raise is
        // built by hand; without it the page would not react.
        wxCommandEvent event(wxEVT_CHOICE, nId);
        event.SetEventObject(pChoice);
        event.SetInt(nIndex);
        pChoice->GetEventHandler()->ProcessEvent(event);
        Settle();
    }
    std::string ChoiceText(int nSlot, int nId) {
        auto* pChoice = dynamic_cast<wxChoice*>(m_pWnd->PageWindow(nSlot)->FindWindow(nId));
        return pChoice ? pChoice->GetStringSelection().utf8_string() : "<none>";
    }
    // Clearing m_pWnd keeps TearDown from destroying the window a second time. A reference
    // obtained from OpenSheet must not be used after this.
    void Close() {
        m_pWnd->Destroy();
        m_pWnd = nullptr;
        m_sheet.Closed();
        Settle();
    }

    WxSession m_session;
    PreferencesSheet m_sheet;
    // Null whenever no sheet is open. Destroy, not delete, ends the window.
    CWxPreferencesSheetWindow* m_pWnd = nullptr;
};

using Titles = std::vector<std::string>;

TEST_F(PreferencesUiTest, ExpertRcxSheetAndItsScreenshot) {
    Given(PLATFORM_RCX, 1);
    CWxPreferencesSheetWindow& wnd = OpenSheet();
    // The platform's own pages stand among the common ones: RCX second, RCX Directories fifth, RCX
    // Communications ninth of twelve.
    EXPECT_EQ(
        (Titles{"Platform", "RCX", "Environment", "Directories", "RCX Directories", "Editor", "Debugger",
                "Intrinsic Help", "RCX Communications", "Internal", "Compiler", "Compiler Warnings"}),
        wnd.TabTitles());
    EXPECT_EQ("VELTRA Preferences", wnd.GetTitle().utf8_string());
    EXPECT_EQ("LEGO Mindstorms RCX", ChoiceText(0, IDC_PREF_PLATFORM));
    // Controls for both platforms exist on the Platform page; the choice of platform only shows
    // one set and hides the other.
    EXPECT_TRUE(wnd.PageWindow(0)->FindWindow(IDC_PREF_RCX_PORT)->IsShown());
    EXPECT_FALSE(wnd.PageWindow(0)->FindWindow(IDC_PREF_NXT_ANY_USB)->IsShown());
    std::string strPath = Screenshot(&wnd, "preferences_expert_rcx.png");
    // Must stop the test here, since file_size throws for a path that does not exist.
    ASSERT_FALSE(strPath.empty());
    EXPECT_TRUE(std::filesystem::file_size(strPath) > 0);
    wnd.SelectPage(m_sheet.Page(8));
    Screenshot(&wnd, "preferences_expert_rcx_compiler.png");
    wnd.SelectPage(m_sheet.Page(7));
    Screenshot(&wnd, "preferences_expert_rcx_communications.png");
}

TEST_F(PreferencesUiTest, ExpertNxtSheetAndItsScreenshot) {
    Given(PLATFORM_NXT, 1);
    CWxPreferencesSheetWindow& wnd = OpenSheet();
    // Eleven tabs against twelve for RCX, as NXT has no communications page.
    EXPECT_EQ((Titles{"Platform", "NXT", "Environment", "Directories", "NXT Directories", "Editor",
                      "Debugger", "Intrinsic Help", "Internal", "Compiler", "Compiler Warnings"}),
              wnd.TabTitles());
    EXPECT_EQ("LEGO Mindstorms NXT", ChoiceText(0, IDC_PREF_PLATFORM));
    EXPECT_FALSE(wnd.PageWindow(0)->FindWindow(IDC_PREF_RCX_PORT)->IsShown());
    EXPECT_TRUE(wnd.PageWindow(0)->FindWindow(IDC_PREF_NXT_ANY_USB)->IsShown());
    Screenshot(&wnd, "preferences_expert_nxt.png");
    wnd.SelectPage(m_sheet.Page(2));
    Screenshot(&wnd, "preferences_expert_nxt_options.png");
    wnd.SelectPage(m_sheet.Page(12));
    Screenshot(&wnd, "preferences_expert_nxt_editor.png");
}

TEST_F(PreferencesUiTest, BasicNxtUserPressingOkStaysOnNxt) {
    Given(PLATFORM_NXT, 0);
    CWxPreferencesSheetWindow& wnd = OpenSheet();
    EXPECT_EQ(Titles{"Platform"}, wnd.TabTitles());
    EXPECT_EQ("LEGO Mindstorms NXT", ChoiceText(0, IDC_PREF_PLATFORM));
    EXPECT_TRUE(wnd.PressOk());
    Close();
    EXPECT_EQ(PLATFORM_NXT, GetPlatformType());
    // Checks the stored setting too, not just the value in memory.
    EXPECT_EQ("1", IniValue("Settings", "PlatformType"));
}

TEST_F(PreferencesUiTest, ChoosingNxtHidesTheRcxPagesAtOnceAndCancelKeepsRcx) {
    Given(PLATFORM_RCX, 3);
    CWxPreferencesSheetWindow& wnd = OpenSheet();
    Choose(0, IDC_PREF_PLATFORM, "LEGO Mindstorms NXT");
    // The nine common pages keep their order and the two NXT pages are appended. A sheet opened on
    // NXT has them second and fifth instead.
    EXPECT_EQ((Titles{"Platform", "Environment", "Directories", "Editor", "Debugger", "Intrinsic Help",
                      "Internal", "Compiler", "Compiler Warnings", "NXT", "NXT Directories"}),
              wnd.TabTitles());
    EXPECT_TRUE(wnd.PageWindow(0)->FindWindow(IDC_PREF_NXT_ANY_USB)->IsShown());
    EXPECT_TRUE(wnd.FindWindow(wxID_APPLY)->IsEnabled());
    Screenshot(&wnd, "preferences_nxt_chosen.png");
    wnd.PressCancel();
    Close();
    EXPECT_EQ(PLATFORM_RCX, GetPlatformType());

    // The first window is gone, so from here the test goes through m_pWnd and no longer through
    // wnd.
    OpenSheet();
    Choose(0, IDC_PREF_PLATFORM, "LEGO Mindstorms NXT");
    EXPECT_TRUE(m_pWnd->PressOk());
    Close();
    EXPECT_EQ(PLATFORM_NXT, GetPlatformType());
}

TEST_F(PreferencesUiTest, OutOfRangeFieldKeepsTheSheetOpenWithTheRangeMessage) {
    Given(PLATFORM_RCX, 1);
    // Page 10 is Debugger although its tab is the seventh, because page numbers do not shift with
    // the tabs shown.
    theSettings.PreferencesSheetIndex = 10;
    CWxPreferencesSheetWindow& wnd = OpenSheet();
    ASSERT_EQ("Debugger", wnd.ActivePage()->Title());
    auto* pField = dynamic_cast<wxTextCtrl*>(wnd.PageWindow(10)->FindWindow(IDC_PREF_POLLING_DELAY));
    ASSERT_NE(nullptr, pField);
    // 5001 is one above the upper limit; the 0 entered later is the lower limit itself and must be
    // accepted.
    pField->ChangeValue("5001");
    // Installed before PressOk so that the range message is recorded rather than waiting for a
    // user.
    platform::CScriptedModalHook script;
    EXPECT_FALSE(wnd.PressOk());
    ASSERT_EQ(1u, script.Texts().size());
    EXPECT_NE(std::string::npos, script.Texts()[0].find("Please enter an integer between 0 and 5000."));
    // The refused OK leaves the setting at 50.
    EXPECT_EQ(50, theSettings.PollingDelay);
    pField->ChangeValue("0");
    EXPECT_TRUE(wnd.PressOk());
    EXPECT_EQ(0, theSettings.PollingDelay);
}

// The result is 1 only for OK with the box ticked. Ticked with Cancel gives 0, and so does OK
// without the tick. Each call uses up one pushed answer.
TEST_F(PreferencesUiTest, DontShowAgainBoxAnsweredThroughTheHook) {
    platform::CScriptedModalHook script;
    platform::ModalAnswer ticked;
    ticked.nResult = IDOK;
    ticked.bChecked = true;
    script.Push(ticked);
    EXPECT_EQ(1, ShowDontShowAgainMessage("Firmware will be downloaded."));
    ticked.nResult = IDCANCEL; // ticked, then the window's close button
    script.Push(ticked);
    EXPECT_EQ(0, ShowDontShowAgainMessage("Firmware will be downloaded."));
    platform::ModalAnswer plain;
    plain.nResult = IDOK;
    script.Push(plain);
    EXPECT_EQ(0, ShowDontShowAgainMessage("Firmware will be downloaded."));
}

// The opener is a plain function, so what it records and what it returns live in globals, which
// outlast a test; hence the clear at the start of the test using them.
std::vector<std::string> g_opened;
bool g_bOpenerSucceeds = false;
bool RecordingOpener(const std::string& strTarget, ELinkTarget) {
    g_opened.push_back(strTarget);
    return g_bOpenerSucceeds;
}

TEST_F(PreferencesUiTest, LinkThatCannotOpenBeepsOnceAndBecomesPlain) {
    SetLinkOpenerForTests(&RecordingOpener);
    g_opened.clear();
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "links");
    auto* pDead = new CStaticLink(pFrame, 1901, "not a link", "ftp://nowhere");
    pDead->Click();
    EXPECT_TRUE(pDead->m_bNoLink);
    EXPECT_TRUE(g_opened.empty()) << "neither target is openable";
    pDead->Click();
    EXPECT_TRUE(pDead->m_bNoLink);

    g_bOpenerSucceeds = true;
    auto* pLive = new CStaticLink(pFrame, 1902, "VELTRA Homepage", "https://example.org/veltra");
    EXPECT_EQ(wxColour(0, 0, 255), pLive->m_color);
    pLive->Click();
    // Exactly one entry also proves that the second click on the dead link never reached the
    // opener.
    EXPECT_EQ(std::vector<std::string>{"https://example.org/veltra"}, g_opened);
    // An opened link turns from blue to purple.
    EXPECT_EQ(wxColour(128, 0, 128), pLive->m_color);
    EXPECT_FALSE(pLive->m_bNoLink);
    SetLinkOpenerForTests(nullptr);
    pFrame->Destroy();
}

TEST_F(PreferencesUiTest, PictureControlLoadsAPictureAndRefusesAnUnreadableFile) {
    // SaveFile needs the PNG handler; the check avoids registering the handlers twice in one
    // process.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    wxImage image(40, 30);
    image.SetRGB(wxRect(0, 0, 40, 30), 200, 30, 30);
    std::string strPng = m_folder.File("pic.png");
    ASSERT_TRUE(image.SaveFile(strPng, wxBITMAP_TYPE_PNG));
    // The name says PNG but the content is plain text, so the load fails on the content.
    WriteSettingsFile(m_folder.File("broken.png"), "not a picture");
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "picture");
    auto* pPicture = new CPictureCtrl(pFrame, 1835, wxSize(80, 60));
    EXPECT_EQ(wxSize(0, 0), pPicture->GetImageSize());
    EXPECT_TRUE(pPicture->SetImage(strPng));
    EXPECT_EQ(wxSize(40, 30), pPicture->GetImageSize());
    EXPECT_FALSE(pPicture->SetImage(m_folder.File("broken.png")));
    // A failed load also drops the earlier picture: the size goes from 40 by 30 back to 0 by 0.
    EXPECT_EQ(wxSize(0, 0), pPicture->GetImageSize());
    pFrame->Destroy();
}

TEST_F(PreferencesUiTest, AppLookDialogEnablesByLookAndOptionsSheetOpens) {
    auto* pLook = new CWxAppLookWindow(nullptr);
    pLook->Show();
    Settle();
    auto* pRounded = pLook->FindWindow(IDC_APP_LOOK_ROUNDED_TABS);
    auto* pStyle = pLook->FindWindow(IDC_APP_LOOK_STYLE);
    EXPECT_TRUE(pRounded->IsEnabled());
    EXPECT_FALSE(pStyle->IsEnabled());
    // SetSelection raises no event, so ReadControls is called to take in the new look and swap
    // which of the two controls is enabled.
    static_cast<wxChoice*>(pLook->FindWindow(IDC_APP_LOOK_MANAGER))->SetSelection(5);
    pLook->ReadControls();
    EXPECT_FALSE(pRounded->IsEnabled());
    EXPECT_TRUE(pStyle->IsEnabled());
    Screenshot(pLook, "application_look.png");
    pLook->Destroy();

    auto* pOptions = new COptionsDlg(nullptr);
    pOptions->Show();
    Settle();
    EXPECT_EQ("Options", pOptions->GetTitle().utf8_string());
    EXPECT_EQ(9u, pOptions->GetBookCtrl()->GetPageCount());
    Screenshot(pOptions, "options.png");
    pOptions->Destroy();
}

} // namespace
