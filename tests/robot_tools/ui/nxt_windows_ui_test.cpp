// The NXT robot windows on screen under the virtual X server, against simulated bricks: each
// opens from its command, shows its controls and closes from its close box; screenshots of the
// brick window with its bricks, the link selection and the I2C test windows.
#include "core/info_output.h"
#include "core/platform_model.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "link/comm_link.h"
#include "platform/modal.h"
#include "robot_tools/wx/nxt_windows.h"
#include "sim/nxt_brick.h"
#include "ui/wx_screenshot.h"
#include "wx_start.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace {

// Fixture for the NXT windows. Settings, link layer, profile store and connection history outlive
// a single test, so SetUp puts them into a known state and TearDown resets the first three again.
// Each test gets its own simulated world with two bricks.
class NxtWindowsUiTest : public ::testing::Test {
  protected:
    // A failed ASSERT here makes gtest skip the test body, but TearDown still runs, so TearDown
    // has to cope with no window having been opened.
    void SetUp() override {
        ASSERT_TRUE(StartWx()) << "no display: run under xvfb-run";
        ResetSettingsForTests();
        SetProfileStoreForTests(nullptr);
        theSettings.PlatformType = PLATFORM_NXT;
        theSettings.bTraceTowerMessages = 0;
        theSettings.FirstCommunication = 0;
        theSettings.CheckAnyUSBConnection = 1;
        theSettings.UseLastSelectedNxt = 2;
        theSettings.NxtLinkSelection = 0;
        ResetLinkLayerForTests();
        // The history is a global that a Select in an earlier test may have filled; the link
        // selection test counts on finding it empty.
        for (std::string& strEntry : g_nxtConnectionHistory.astrEntries)
            strEntry.clear();
        alpha = world.AddBrick("Alpha", "001653000001");
        beta = world.AddBrick("Beta", "001653000002");
        // Out of Bluetooth reach, the bricks can turn up in the windows only through USB.
        alpha->bInBluetoothReach = beta->bInBluetoothReach = false;
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT leaves its window open. It is closed and its
        // events are drained before the link layer it uses is reset.
        CloseCommWindow(true);
        Settle();
        ResetLinkLayerForTests();
        ResetSettingsForTests();
        SetProfileStoreForTests(nullptr);
    }
    // Idle passes of the application until the window has searched or connected.
    template <class TWindow> TWindow* OpenAndConnect(void (*pfnOpen)()) {
        // Opens the window through its command function, as the menu would, then picks it up as
        // the active window. The cast gives null when no window opened or when it is of another
        // type than the test asked for.
        pfnOpen();
        auto* pWindow = dynamic_cast<TWindow*>(GetActiveCommWindowDlg());
        if (!pWindow)
            return nullptr;
        // At most 400 passes, so a window that never connects ends in a failed test and not in a
        // hang. Each pass also delivers the events queued by the idle work.
        for (int n = 0; n < 400 && pWindow->nLinkState != LINK_CONNECTED; ++n) {
            RunCommWindowIdle(2);
            wxTheApp->ProcessPendingEvents();
        }
        Settle();
        // Null also stands for "opened but not connected", so the one ASSERT_TRUE in each test
        // covers both failures.
        return pWindow->nLinkState == LINK_CONNECTED ? pWindow : nullptr;
    }
    // Null when the view has no child with this id or when the child is another kind of control,
    // so a check on the result tests both.
    template <class TControl> TControl* Find(CWxCommViewWindow* pView, int nId) {
        return dynamic_cast<TControl*>(pView->FindWindow(nId));
    }
    // Returns one column from the top row down. A placeholder row such as "No NXT bricks connected
    // via USB" counts as a row, so an empty result means that the list has no rows at all.
    std::vector<std::string> ListTexts(wxListCtrl* pList, int nColumn) {
        std::vector<std::string> texts;
        for (long i = 0; i < pList->GetItemCount(); ++i)
            texts.push_back(pList->GetItemText(i, nColumn).utf8_string());
        return texts;
    }
    // Close() sends the same close event as the close box. The checks wait for Settle because wx
    // may put off destroying a window to a later event pass; both the window and its link must
    // then be gone.
    void CloseByTheCloseBox(CWxCommViewWindow* pView) {
        pView->Close();
        Settle();
        EXPECT_EQ(nullptr, GetActiveCommWindow());
        EXPECT_EQ(nullptr, g_pCurrentLink);
    }

    platform::CScriptedModalHook hook;
    // gtest runs TearDown before it destroys the members, so the simulated bricks still exist
    // while a leftover window is closed.
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> alpha, beta;
};

TEST_F(NxtWindowsUiTest, TheBrickWindowListsTheUsbBricks) {
    auto* pWindow = OpenAndConnect<CWxNxtBrickWindow>(OnDownloadNxtFirmware);
    ASSERT_TRUE(pWindow);
    CWxCommViewWindow* pView = pWindow->GetView();
    ASSERT_TRUE(pView && pView->IsShown());
    EXPECT_EQ("NXT Download", pView->GetTitle().utf8_string());
    auto* pList = Find<wxListCtrl>(pView, IDC_USB_LIST);
    ASSERT_TRUE(pList);
    // Column 0 holds the names in the order in which SetUp added the bricks; column 1 holds their
    // USB resource strings.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta"}), ListTexts(pList, 0));
    EXPECT_EQ((std::vector<std::string>{alpha->UsbResource(), beta->UsbResource()}), ListTexts(pList, 1));
    for (int nId : {IDC_FIRMWARE_DOWNLOAD, IDC_REFRESH_LISTS, IDC_RENAME_NXT}) {
        auto* pButton = Find<wxButton>(pView, nId);
        ASSERT_TRUE(pButton) << nId;
        EXPECT_TRUE(pButton->IsShown());
        EXPECT_TRUE(pButton->IsEnabled());
    }
    EXPECT_EQ("F/W Download", Find<wxButton>(pView, IDC_FIRMWARE_DOWNLOAD)->GetLabel().utf8_string());
    auto* pStatus = Find<wxTextCtrl>(pView, IDC_STATUS_LINES);
    ASSERT_TRUE(pStatus);
    // Find gives a position or wxNOT_FOUND, so the message may stand anywhere among the status
    // lines.
    EXPECT_NE(wxNOT_FOUND, pStatus->GetValue().Find("Searching for NXT bricks in 'boot' mode"))
        << pStatus->GetValue();
    // A click on a row selects the brick in the window's list.
    pList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Settle();
    // Checks that the selection event reached the window's own list object, since setting the item
    // state by itself changes just the wx control.
    EXPECT_EQ(1, pWindow->usbList.GetSelectedRow());
    EXPECT_FALSE(Screenshot(pView, "nxt_brick_window.png").empty());

    // With no brick left the list says so.
    alpha->bOnUsb = beta->bOnUsb = false;
    // The command goes straight to the window, without a button click. The list must then hold a
    // single placeholder row, with its text in column 1, and be disabled so that the row cannot be
    // chosen.
    pWindow->OnCommand(IDC_REFRESH_LISTS);
    Settle();
    EXPECT_EQ((std::vector<std::string>{"No NXT bricks connected via USB"}), ListTexts(pList, 1));
    EXPECT_FALSE(pList->IsEnabled());
    CloseByTheCloseBox(pView);
}

TEST_F(NxtWindowsUiTest, TheLinkSelectionWindowShowsItsThreeLists) {
    // Set before the window opens; the trace check box further down is expected to be visible at
    // this level.
    theSettings.UseAdvancedMenus = 2;
    auto* pWindow = OpenAndConnect<CWxNxtLinkSelectionWindow>(OnNxtLinkSetup);
    ASSERT_TRUE(pWindow);
    CWxCommViewWindow* pView = pWindow->GetView();
    ASSERT_TRUE(pView && pView->IsShown());
    auto* pHistory = Find<wxListCtrl>(pView, IDC_HISTORY_LIST);
    auto* pUsb = Find<wxListCtrl>(pView, IDC_USB_LIST);
    auto* pBluetooth = Find<wxListCtrl>(pView, IDC_BLUETOOTH_LIST);
    ASSERT_TRUE(pHistory && pUsb && pBluetooth);
    // An empty list shows its placeholder text in column 1, while real entries are compared by
    // their name in column 0.
    EXPECT_EQ((std::vector<std::string>{"Connection history list is empty"}), ListTexts(pHistory, 1));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta"}), ListTexts(pUsb, 0));
    EXPECT_EQ((std::vector<std::string>{"BT searching is disabled"}), ListTexts(pBluetooth, 1));
    // Starting at -1 makes the search begin with row 0, so the result is the first selected row: 0
    // is Alpha.
    EXPECT_EQ(0, pUsb->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) << "the first USB brick";
    for (int nId : std::initializer_list<int>{IDC_SELECT, IDC_SELECT_VIA_BT, IDC_FIRMWARE_DOWNLOAD,
                                              IDC_FACTORY_RESET, IDC_REFRESH_LISTS, IDC_RENAME_NXT,
                                              IDC_REMOVE_PAIRING, IDC_REMOVE_HISTORY})
        EXPECT_TRUE(Find<wxButton>(pView, nId)) << nId;
    EXPECT_TRUE(Find<wxButton>(pView, IDC_SELECT)->IsEnabled());
    EXPECT_TRUE(Find<wxCheckBox>(pView, IDC_TRACE_ACTIVITY)->IsShown()) << "menu level 2";
    EXPECT_FALSE(Screenshot(pView, "nxt_link_selection.png").empty());

    // Select: the brick becomes the newest history entry and the history list shows it.
    pWindow->OnCommand(IDC_SELECT);
    // Selecting takes several idle passes. The loop ends once the operation is back at
    // NXT_OP_NONE, or after 20 passes, when the history checks below show the failure.
    for (int n = 0; n < 20 && pWindow->nOperation != NXT_OP_NONE; ++n)
        RunCommWindowIdle(2);
    Settle();
    EXPECT_EQ((std::vector<std::string>{"Alpha"}), ListTexts(pHistory, 0));
    EXPECT_TRUE(pHistory->IsEnabled());
    CloseByTheCloseBox(pView);
}

TEST_F(NxtWindowsUiTest, TheI2CTestWindowShowsItsRowsAndKeepsThemOnClose) {
    theSettings.UseAdvancedMenus = 1;
    // Stored before the window opens, so that the window can load it. Rows count from 0:
    // "Message2" belongs to the third row, whose output field has the id IDC_I2C_OUTPUT + 2.
    WriteProfileString("TestI2C", "Message2", "02 42");
    auto* pWindow = OpenAndConnect<CWxNxtI2CTestWindow>(OnTestI2C);
    ASSERT_TRUE(pWindow);
    CWxCommViewWindow* pView = pWindow->GetView();
    ASSERT_TRUE(pView && pView->IsShown());
    EXPECT_EQ("NXT Test I2C", pView->GetTitle().utf8_string());
    // Each column has a base id and row r uses base + r, so the bases must lie at least kRows
    // apart for the ids not to collide.
    for (int r = 0; r < CNxtI2CTestDlg::kRows; ++r)
        for (int nBase : {IDC_I2C_OUTPUT, IDC_I2C_REPLY_LENGTH, IDC_I2C_REPLY, IDC_I2C_COUNT})
            ASSERT_TRUE(Find<wxTextCtrl>(pView, nBase + r)) << nBase + r;
    EXPECT_EQ("02 42", Find<wxTextCtrl>(pView, IDC_I2C_OUTPUT + 2)->GetValue().utf8_string());
    EXPECT_EQ("Send Continuous", Find<wxButton>(pView, IDC_I2C_CONTINUOUS)->GetLabel().utf8_string());
    EXPECT_FALSE(Find<wxCheckBox>(pView, IDC_NXT_TRACE_ACTIVITY)->IsShown()) << "below menu level 2";
    EXPECT_FALSE(Find<wxButton>(pView, IDC_CLEAR_BUFFER)->IsShown());
    EXPECT_FALSE(Screenshot(pView, "nxt_i2c_test.png").empty());
    // Hands over the edit as the output field of row 2 would. The profile is read only after the
    // close, so the check holds whether the text is stored at the edit or at the close.
    pWindow->OnRowMessageChanged(2, "02 43");
    CloseByTheCloseBox(pView);
    EXPECT_EQ("02 43", GetProfileString("TestI2C", "Message2", ""));
}

} // namespace
