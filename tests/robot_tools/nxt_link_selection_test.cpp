// The NXT link selection window against simulated bricks: the search and its preselection, the
// Bluetooth list, choosing a brick (with pairing), factory reset and the history list.
#include "nxt_brick_window_fixture.h"

#include "platform/nxt/nxt_transport.h"

namespace {

// Each test sets up bricks, history and settings first, then opens the window, and reads the lists
// only after Searched() has returned true, because the search fills and preselects them.
class NxtLinkSelectionTest : public NxtWindowTest {
  protected:
    // May give null, so callers assert the pointer before using it.
    CNxtLinkSelectionDlg* Open() { return OpenWindow<CNxtLinkSelectionDlg>(OpenNxtLinkSelectionWindow); }
};

TEST_F(NxtLinkSelectionTest, PreselectsTheNewestHistoryBrickOrAConnectedOne) {
    auto a = world.AddBrick("Alpha", "001653000001");
    auto b = world.AddBrick("Beta", "001653000002");
    // With Bluetooth out of reach the bricks can turn up only in the USB list, so the expected
    // rows depend on the history entry and the USB order alone.
    a->bInBluetoothReach = b->bInBluetoothReach = false;
    const std::string strGone = "BTH::Gone::001653000009";
    struct Row {
        std::string strHistory; // the newest history entry ("" none)
        std::string strSelected;
        int nHistoryRow, nUsbRow; // the selected rows (-1 none)
    };
    // Without a usable history entry the first USB brick wins. A USB address in the history counts
    // only if that brick was found, so "Old" falls back to Alpha in USB row 0. Beta's address is
    // found, so it is selected in both lists: history row 0 and USB row 1.
    const Row rows[] = {
        {"", a->UsbResource(), -1, 0},
        {"Gone/" + strGone, strGone, 0, -1}, // a Bluetooth brick is kept though it did not answer
        {"Old/USB0::0x0694::0x0002::001653000007::RAW", a->UsbResource(), -1, 0},
        {"Beta/" + b->UsbResource(), b->UsbResource(), 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.strHistory);
        // Clears what the previous row left, so that entry 0 is the only history the window sees.
        ResetNxtHistory();
        g_nxtConnectionHistory.astrEntries[0] = row.strHistory;
        CNxtLinkSelectionDlg* pWindow = Open();
        ASSERT_TRUE(pWindow);
        ASSERT_TRUE(Searched(pWindow));
        std::string strSelected;
        ASSERT_TRUE(pWindow->GetSelectedBrick(strSelected));
        EXPECT_EQ(row.nHistoryRow, pWindow->historyList.GetSelectedRow());
        EXPECT_EQ(row.nUsbRow, pWindow->usbList.GetSelectedRow());
        // When both lists have a selection, as for Beta, the USB list is the one compared; the
        // history list serves only when no USB row is selected.
        EXPECT_EQ(row.strSelected, row.nUsbRow >= 0 ? pWindow->usbList.GetSelectedResource()
                                                    : pWindow->historyList.GetSelectedResource());
        // The history list takes the focus whenever it has a selected row, even if the USB list
        // has one too.
        EXPECT_EQ(row.nHistoryRow >= 0 ? &pWindow->historyList : &pWindow->usbList, pWindow->GetFocusList());
        EXPECT_TRUE(Boxes().empty()) << AllBoxes();
        CloseCommWindow(true);
    }
}

TEST_F(NxtLinkSelectionTest, SearchesBluetoothOnlyWhenIncluded) {
    auto a = world.AddBrick("Alpha", "001653000001");
    // The brick can be reached only by Bluetooth, so leaving Bluetooth out means that nothing at
    // all is found.
    a->bOnUsb = false;
    struct Row {
        int nInclude;
        std::string strBluetoothMessage; // "" the brick is listed
        std::string strStatus;
    };
    const Row rows[] = {
        {0, "BT searching is disabled", "Skipping Bluetooth search"},
        {1, "", "Searching for any NXT bricks connected via Bluetooth"},
    };
    for (const Row& row : rows) {
        // The row without Bluetooth ends with a message box, which would otherwise still be
        // counted in the next row's check for no boxes.
        hook.Clear();
        theSettings.IncludeBluetooth = row.nInclude;
        CNxtLinkSelectionDlg* pWindow = Open();
        ASSERT_TRUE(pWindow);
        ASSERT_TRUE(Searched(pWindow));
        EXPECT_TRUE(StatusHas(pWindow, row.strStatus));
        EXPECT_EQ(row.strBluetoothMessage, pWindow->bluetoothList.GetMessageText());
        if (row.nInclude) {
            ASSERT_EQ(1, pWindow->bluetoothList.GetRowCount());
            EXPECT_EQ("Alpha", pWindow->bluetoothList.GetRowText(0, 0));
            EXPECT_EQ(a->BluetoothResource(), pWindow->bluetoothList.GetRowText(0, 1));
            EXPECT_EQ(0, pWindow->bluetoothList.GetSelectedRow()) << "the only brick is preselected";
            EXPECT_TRUE(Boxes().empty()) << AllBoxes();
        } else {
            // Comparing the whole vector also proves that the box came up just once.
            EXPECT_EQ((std::vector<std::string>{"No 'NXT' bricks could be found"}), Boxes());
            EXPECT_EQ("No NXT bricks connected via USB", pWindow->usbList.GetMessageText());
            EXPECT_EQ("Connection history list is empty", pWindow->historyList.GetMessageText());
            // All three lists are without a brick here, so there is nothing to select.
            EXPECT_FALSE(pWindow->IsControlEnabled(IDC_SELECT));
        }
        CloseCommWindow(true);
    }
}

// Alpha works normally and was added first, yet the list ends up with a single row, the boot mode
// brick, and that row is selected.
TEST_F(NxtLinkSelectionTest, ABrickInBootModeStopsTheSearch) {
    auto a = world.AddBrick("Alpha", "001653000001");
    auto b = world.AddBrick("Beta", "001653000002");
    b->bBootMode = true;
    CNxtLinkSelectionDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    EXPECT_EQ((std::vector<std::string>{"Brick '" + b->BootResource() +
                                        "' is in boot mode!! Firmware needs to be downloaded."}),
              Boxes());
    ASSERT_EQ(1, pWindow->usbList.GetRowCount()) << "no further search";
    EXPECT_EQ("SAMBA", pWindow->usbList.GetRowText(0, 0));
    EXPECT_EQ(0, pWindow->usbList.GetSelectedRow());
    EXPECT_TRUE(pWindow->IsControlEnabled(IDC_FIRMWARE_DOWNLOAD));
}

TEST_F(NxtLinkSelectionTest, SelectingABrickPutsItFirstInTheHistory) {
    auto a = world.AddBrick("Alpha", "001653000001");
    auto b = world.AddBrick("Beta", "001653000002");
    CNxtLinkSelectionDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    // The history is empty, so the search preselects row 0, Alpha. Moving to row 1 shows that the
    // command acts on the current row and not on the preselection.
    pWindow->usbList.SelectRow(1);
    pWindow->OnCommand(IDC_SELECT);
    // The command only starts the operation; it has to run to its end before the history and the
    // status can be checked.
    ASSERT_TRUE(RunOperation(pWindow));
    EXPECT_TRUE(Boxes().empty()) << AllBoxes();
    // An entry is the brick's name, a slash and its resource. The list shows the resource in
    // column 1.
    EXPECT_EQ("Beta/" + b->UsbResource(), g_nxtConnectionHistory.astrEntries[0]);
    EXPECT_EQ(b->UsbResource(), pWindow->historyList.GetRowText(0, 1)) << "the history list shows it";
    EXPECT_TRUE(StatusHas(pWindow, "Checking NXT battery level high enough (>6.00V) to continue"));
    EXPECT_TRUE(LogHas("Open Link"));
}

TEST_F(NxtLinkSelectionTest, SelectViaBluetoothPairsWithOrWithoutTheButtonReminder) {
    struct Row {
        int32_t nSkipPrompt; // the firmware's bNxtBTSkipPasswordPrompt
        bool bReminder;
    };
    // A value of 1 means no reminder box, a value of 0 means exactly one.
    for (const Row& row : {Row{1, false}, Row{0, true}}) {
        SCOPED_TRACE(row.nSkipPrompt);
        ResetNxtHistory();
        hook.Clear();
        // Each row gets its own simulated bricks, so a pairing or parameter from the row before
        // cannot carry over.
        sim::CSimNxtWorld bricks;
        auto a = bricks.AddBrick("Alpha", "001653000001");
        a->parameters[{24, 88}] = row.nSkipPrompt;
        CNxtLinkSelectionDlg* pWindow = Open();
        ASSERT_TRUE(pWindow);
        ASSERT_TRUE(Searched(pWindow));
        // The answer is queued before the command runs, and only where a box is expected.
        if (row.bReminder)
            hook.PushResult(IDOK);
        pWindow->usbList.SelectRow(0);
        pWindow->OnCommand(IDC_SELECT_VIA_BT);
        ASSERT_TRUE(RunOperation(pWindow));
        std::vector<std::string> boxes = Boxes();
        // Must be an assertion: boxes[0] is read below when a reminder is due.
        ASSERT_EQ(row.bReminder ? 1u : 0u, boxes.size()) << AllBoxes();
        if (row.bReminder) {
            // A position of 0 means that the box begins with this text.
            EXPECT_EQ(0u,
                      boxes[0].find("Remember you need to push orange button on NXT brick 'BTH::Alpha::"));
        }
        EXPECT_TRUE(bricks.bluetooth->paired.count("001653000001"));
        // The brick was picked in the USB list, but the history records its Bluetooth resource.
        EXPECT_EQ("Alpha/" + a->BluetoothResource(), g_nxtConnectionHistory.astrEntries[0]);
        // Pairing leaves the parameter at the value it had before.
        EXPECT_EQ(row.nSkipPrompt ? 1 : 0, (a->parameters[{24, 88}]));
        // The paired brick is the selected one now; "Remove Pairing" forgets the pairing.
        EXPECT_TRUE(pWindow->IsControlEnabled(IDC_REMOVE_PAIRING));
        pWindow->OnCommand(IDC_REMOVE_PAIRING);
        EXPECT_TRUE(bricks.bluetooth->paired.empty());
        EXPECT_TRUE(StatusHas(pWindow, "Removing BT pairing between PC and NXT brick '" +
                                           a->BluetoothResource() + "'"));
        CloseCommWindow(true);
    }
}

TEST_F(NxtLinkSelectionTest, FactoryResetKeepsTheBrickName) {
    auto a = world.AddBrick("Alpha", "001653000001");
    CNxtLinkSelectionDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    pWindow->usbList.SelectRow(0);
    // Taken before the command, so the difference covers the whole operation, measured on the test
    // clock.
    int64_t nStart = g_nTestClockMsec;
    pWindow->OnCommand(IDC_FACTORY_RESET);
    ASSERT_TRUE(RunOperation(pWindow));
    EXPECT_TRUE(a->bFactoryResetDone);
    EXPECT_EQ("Alpha", a->strName);
    EXPECT_GE(g_nTestClockMsec - nStart, 7000) << "the brick is given its 7 seconds";
    EXPECT_EQ(LINK_START, pWindow->nLinkState) << "the search starts again";
    // The lists can be read again only after this second search.
    ASSERT_TRUE(Searched(pWindow));
    EXPECT_EQ(1, pWindow->usbList.GetRowCount());
}

// Entries match by resource, with or without a name in front. Removing row 0 therefore takes
// entries 0 and 2, and Beta moves up from 1 to 0.
TEST_F(NxtLinkSelectionTest, RemoveTakesEveryHistoryEntryOfTheBrick) {
    const std::string strResource = "BTH::Alpha::001653000001";
    g_nxtConnectionHistory.astrEntries[0] = "Alpha/" + strResource;
    g_nxtConnectionHistory.astrEntries[1] = "Beta/BTH::Beta::001653000002";
    g_nxtConnectionHistory.astrEntries[2] = strResource; // the older form
    CNxtLinkSelectionDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    // Both forms of Alpha's entry get a row of their own; they are not merged for display.
    ASSERT_EQ(3, pWindow->historyList.GetRowCount());
    pWindow->historyList.SelectRow(0);
    pWindow->OnCommand(IDC_REMOVE_HISTORY);
    EXPECT_EQ("Beta/BTH::Beta::001653000002", g_nxtConnectionHistory.astrEntries[0]);
    EXPECT_TRUE(g_nxtConnectionHistory.astrEntries[1].empty());
    // The shortened history is already saved at this point, with a semicolon after the remaining
    // entry.
    EXPECT_EQ("Beta/BTH::Beta::001653000002;", GetProfileString("Bluetooth", "NXTConnectionHistory", ""));
    EXPECT_EQ(-1, pWindow->historyList.FindRowByAddress(strResource));
    // The button is off after the removal, although Beta is still in the history.
    EXPECT_FALSE(pWindow->IsControlEnabled(IDC_REMOVE_HISTORY));
}

} // namespace
