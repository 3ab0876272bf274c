// The NXT brick window against simulated bricks: the USB list, renaming and firmware download
// through boot mode and back.
#include "nxt_brick_window_fixture.h"

#include "platform/nxt/nxt_transport.h"
#include "support/unreadable_paths.h"

#include <algorithm>

namespace {

// Adds just the opener for this window; the bricks in `world`, the answer queue in `hook` and the
// clock come from the fixture. Tests queue the answers to dialogs first, issue a command, then run
// idle passes until the operation ends.
class NxtBrickWindowTest : public NxtWindowTest {
  protected:
    // OpenWindow wraps the window in TClockedWindow, so its waits move g_nTestClockMsec instead of
    // taking real time. The result is null when no window was made or it did not become the active
    // one, so tests assert it before use.
    CNxtBrickDlg* Open() { return OpenWindow<CNxtBrickDlg>(OpenNxtBrickWindow); }
};

TEST_F(NxtBrickWindowTest, ListsTheUsbBricksOrSaysThereAreNone) {
    CNxtBrickDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    // The search ends in LINK_CONNECTED even with no brick in the world, so this wait also suits
    // the empty case.
    ASSERT_TRUE(Searched(pWindow));
    EXPECT_EQ(0, pWindow->usbList.GetRowCount());
    EXPECT_EQ("No NXT bricks connected via USB", pWindow->usbList.GetMessageText());
    EXPECT_FALSE(pWindow->usbList.IsEnabled());
    EXPECT_EQ(-1, pWindow->usbList.SelectRow(0)) << "the message row cannot be selected";
    EXPECT_EQ((std::vector<std::string>{"Brick", "Address"}), pWindow->usbList.GetColumns());

    // Bricks added after the search show up with the next refresh. That refresh completes inside
    // OnCommand: the rows are checked straight after it, with no idle passes between.
    auto a = world.AddBrick("Alpha", "001653000001");
    auto b = world.AddBrick("Beta", "001653000002");
    pWindow->OnCommand(IDC_REFRESH_LISTS);
    ASSERT_EQ(2, pWindow->usbList.GetRowCount());
    EXPECT_EQ("Alpha", pWindow->usbList.GetRowText(0, 0));
    EXPECT_EQ(a->UsbResource(), pWindow->usbList.GetRowText(0, 1));
    EXPECT_EQ("Beta", pWindow->usbList.GetRowText(1, 0));
    EXPECT_EQ(-1, pWindow->usbList.GetSelectedRow()) << "two bricks: none chosen for the user";
    EXPECT_TRUE(LogHas("Refresh NXT Lists"));

    // Beta stays in the world but leaves USB, so the refresh has to drop its row. With one row
    // left the window selects it by itself, unlike the case of two above.
    b->bOnUsb = false;
    pWindow->OnCommand(IDC_REFRESH_LISTS);
    ASSERT_EQ(1, pWindow->usbList.GetRowCount());
    EXPECT_EQ(0, pWindow->usbList.GetSelectedRow()) << "one brick is selected";
    EXPECT_EQ(13, pWindow->GetWindowKind());
    EXPECT_EQ("NXT Download", pWindow->GetWindowName());
}

TEST_F(NxtBrickWindowTest, RenamesTheSelectedBrickWithACheckedName) {
    auto brick = world.AddBrick("Alpha", "001653000001");
    CNxtBrickDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    struct Row {
        std::vector<std::string> answers; // names typed, in turn; the last dialog is cancelled
        std::string strNameAfter;
        std::string strRefusal;
    };
    // The rows run in order on one brick, so strNameAfter builds on the rows before: a refused or
    // cancelled name leaves the last accepted one. 15 characters pass and 16 are refused. The rows
    // at index 0 and 5 are picked out by position further down, so inserting or moving rows means
    // changing bSent too.
    const Row rows[] = {
        {{"Robo2"}, "Robo2", ""},
        {{"Robo2"}, "Robo2", ""}, // the same name: nothing sent
        {{"A;B"}, "Robo2", "A brick name cannot contain ';' or '/'"},
        {{"x/y"}, "Robo2", "A brick name cannot contain ';' or '/'"},
        {{"SixteenCharsLong"}, "Robo2", "A brick name can have at most 15 characters"},
        {{"FifteenCharsLon"}, "FifteenCharsLon", ""},
        {{}, "FifteenCharsLon", ""}, // cancelled
    };
    for (const Row& row : rows) {
        // Drops the boxes of the row before, so that AllBoxes() below holds this row's refusal
        // alone.
        hook.Clear();
        for (const std::string& strName : row.answers) {
            platform::ModalAnswer answer;
            answer.nResult = IDOK;
            answer.strPath = strName;
            hook.Push(answer);
            // A refused name uses up two answers, one for the name dialog and one for the box.
            // When the dialog returns the queue is empty, which counts as cancel; the last row,
            // with no answers at all, relies on the same thing.
            if (!row.strRefusal.empty())
                hook.PushResult(IDOK); // the refusal's box; the dialog then comes again, cancelled
        }
        auto history = pWindow->GetStatusHistory();
        // The status history lasts as long as the window and hook.Clear() does not empty it, so
        // lines are counted before and after the command and the difference is compared. rfind
        // with position 0 matches at the start of the line only.
        size_t nRenamed = size_t(std::count_if(history.begin(), history.end(), [](const std::string& s) {
            return s.rfind("Brick renamed to", 0) == 0;
        }));
        pWindow->OnCommand(IDC_RENAME_NXT);
        ASSERT_TRUE(RunOperation(pWindow));
        // This is the name held by the brick itself, so all 15 characters are there, while the
        // list and the history show the 14 that are reported back.
        EXPECT_EQ(row.strNameAfter, brick->strName) << (row.answers.empty() ? "" : row.answers[0]);
        if (!row.strRefusal.empty()) {
            EXPECT_NE(std::string::npos, AllBoxes().find(row.strRefusal)) << AllBoxes();
        }
        history = pWindow->GetStatusHistory();
        size_t nAfter = size_t(std::count_if(history.begin(), history.end(), [](const std::string& s) {
            return s.rfind("Brick renamed to", 0) == 0;
        }));
        // Compares row addresses to find the two rows that change the name: index 0 (Alpha to
        // Robo2, count 0 to 1) and index 5 (Robo2 to FifteenCharsLon, count 1 to 2). Index 1
        // succeeds as well but adds no line, as the name is already set.
        bool bSent = &row == &rows[0] || &row == &rows[5];
        EXPECT_EQ(nRenamed + (bSent ? 1 : 0), nAfter) << "renamed only to a new, sound name";
    }
    // The brick reports its name in 15 bytes with the terminating zero: 14 characters come back.
    EXPECT_EQ("FifteenCharsLo/" + brick->UsbResource(), g_nxtConnectionHistory.astrEntries[0]);
    // Two names were given to the same brick, so its entry has to be replaced under the same
    // address, not joined by a second one.
    EXPECT_TRUE(g_nxtConnectionHistory.astrEntries[1].empty()) << "one entry for the brick";
    EXPECT_EQ(1, pWindow->usbList.GetRowCount());
    EXPECT_EQ("FifteenCharsLo", pWindow->usbList.GetRowText(0, 0)) << "the list is searched again";
}

// A name with a line break would not read back from the stored connection history: refused.
TEST_F(NxtBrickWindowTest, ANameWithALineBreakIsNotGivenToTheBrick) {
    auto brick = world.AddBrick("Alpha", "001653000001");
    CNxtBrickDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    // Covers a line feed and a carriage return inside the name, and the pair at its end, so
    // neither a test for '\n' alone nor one that overlooks the end would do.
    for (const char* pszName : {"A\nB", "A\rB", "AB\r\n"}) {
        hook.Clear();
        platform::ModalAnswer answer;
        answer.nResult = IDOK;
        answer.strPath = pszName;
        hook.Push(answer);
        hook.PushResult(IDOK); // the refusal's box; the dialog then comes again, cancelled
        pWindow->OnCommand(IDC_RENAME_NXT);
        ASSERT_TRUE(RunOperation(pWindow));
        EXPECT_EQ("Alpha", brick->strName);
        EXPECT_NE(std::string::npos, AllBoxes().find("A brick name cannot contain a line break"))
            << AllBoxes();
    }
    for (const std::string& strEntry : g_nxtConnectionHistory.astrEntries)
        EXPECT_EQ(std::string::npos, strEntry.find_first_of("\r\n")) << strEntry;
}

TEST_F(NxtBrickWindowTest, DownloadsFirmwareOfTheSizesThatFit) {
    // The brick flashed is the second one listed: after its restart it is found by its address,
    // not as the first brick on USB.
    auto other = world.AddBrick("Beta", "001653000002");
    auto brick = world.AddBrick("Alpha", "001653000001");
    // Copied before the first download and compared after the last, so a stray write in any of the
    // three rounds shows.
    const std::vector<uint8_t> otherFlash = other->flash;
    CNxtBrickDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    // 262144 fills the flash exactly and needs no padding. 163840 is the largest of the smaller
    // sizes accepted; one byte more is refused in a later test. 100000 leaves 162144 bytes to be
    // padded.
    for (size_t nSize : {size_t(262144), size_t(163840), size_t(100000)}) {
        SCOPED_TRACE(nSize);
        hook.Clear();
        // The same brick serves each round. Without clearing the files and zeroing the flash, what
        // an earlier round left could satisfy the checks; zero also differs from the 0xFF padding,
        // so an unwritten tail is noticed.
        brick->files.clear();
        brick->AddFile("Old.rxe", {1, 2, 3});
        brick->flash.assign(brick->flash.size(), 0);
        std::string strPath = WriteFile(nSize);
        // With two bricks listed the window selects none, and the row is looked up by address so
        // that the test does not depend on the list's order.
        pWindow->usbList.SelectRow(pWindow->usbList.FindRowByAddress(brick->UsbResource()));
        ChooseFile(strPath);
        pWindow->OnCommand(IDC_FIRMWARE_DOWNLOAD);
        ASSERT_TRUE(RunOperation(pWindow));
        EXPECT_TRUE(Boxes().empty()) << AllBoxes();
        EXPECT_TRUE(StatusHas(pWindow, "Firmware download completed")) << pWindow->GetStatusLinesText(30);
        EXPECT_TRUE(StatusHas(pWindow, "Downloading firmware file '" + strPath + "'"));
        EXPECT_TRUE(brick->files.empty()) << "the files were erased before the boot";
        EXPECT_FALSE(brick->bBootMode);
        std::ifstream file(strPath, std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line
        // declares a function instead of a vector.
        std::vector<uint8_t> expected((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        expected.resize(262144, 0xFF);
        ASSERT_EQ(262144u, brick->flash.size());
        EXPECT_TRUE(expected == brick->flash) << "the whole image, padded with 0xFF";
        EXPECT_EQ(NxtHistoryEntryResource(g_nxtConnectionHistory.astrEntries[0]), brick->UsbResource());
    }
    EXPECT_TRUE(otherFlash == other->flash) << "the other brick was left alone";
}

// A flashed firmware that never answers is no completed download.
TEST_F(NxtBrickWindowTest, AFirmwareThatDoesNotAnswerAfterTheRestartIsAFailure) {
    auto brick = world.AddBrick("Alpha", "001653000001");
    CNxtBrickDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    // Set after the search, so the brick still answers up to the flashing and only the restart
    // afterwards fails.
    brick->bFlashedFirmwareHangs = true;
    pWindow->usbList.SelectRow(pWindow->usbList.FindRowByAddress(brick->UsbResource()));
    ChooseFile(WriteFile(100000));
    pWindow->OnCommand(IDC_FIRMWARE_DOWNLOAD);
    ASSERT_TRUE(RunOperation(pWindow));
    ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
    // Position 0 means the box has to begin with this text; what follows it is left open.
    EXPECT_EQ(0u, Boxes()[0].find("Brick did not answer after firmware downloaded")) << Boxes()[0];
    EXPECT_FALSE(StatusHas(pWindow, "Firmware download completed")) << pWindow->GetStatusLinesText(30);
    brick->Revive();
}

TEST_F(NxtBrickWindowTest, RefusesFilesAndBricksItCannotFlash) {
    auto brick = world.AddBrick("Alpha", "001653000001");
    CNxtBrickDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    struct Row {
        size_t nSize;
        std::string strBrick; // "" the USB brick
        std::string strMessage;
        // An int, so that -1 (keep the bytes WriteFile made) stays distinct from 0xFF, which is a
        // real value here.
        int nOnlyByte = -1; // every byte of the file this one
    };
    // The first two sizes are each one byte over a size the download test accepts: 262144 and
    // 163840. The smaller limit applies to files below the full flash size, which is why 262144
    // itself passes.
    const Row rows[] = {
        {262145, "", "Firmware file size is too big"},
        {163841, "", "Firmware overflows into NXT file system space"},
        {0, "", "Read failure on firmware file"},
        {4320, "", "Firmware file size is too small"}, // a cut-off flash image
        {100000, "BTH::Alpha::001653000001", "Cannot download firmware over Bluetooth connectons"},
        {100000, "", "Firmware file holds no firmware: its every byte is 0xFF", 0xFF}, // erased flash
        {262144, "", "Firmware file holds no firmware: its every byte is 0x00", 0x00},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.strMessage);
        hook.Clear();
        brick->AddFile("Keep.rxe", {1, 2, 3});
        // The brick goes on counting across rows, so each row compares with its own starting count
        // and not with zero.
        int nCommands = brick->nCommandsSeen;
        std::string strPath = WriteFile(row.nSize);
        // WriteFile cannot make a file of one repeated byte, since it marks each 4096th byte with
        // its block number. The file is therefore rewritten under the same path.
        if (row.nOnlyByte >= 0) {
            std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
            const std::string strBytes(row.nSize, char(row.nOnlyByte));
            file.write(strBytes.data(), std::streamsize(row.nSize));
        }
        ChooseFile(strPath);
        pWindow->usbList.SelectRow(0);
        pWindow->OnCommand(IDC_FIRMWARE_DOWNLOAD);
        // The list holds USB bricks, so the Bluetooth one is put in directly and the operation
        // started again before any idle pass has run.
        if (!row.strBrick.empty()) {
            pWindow->strFirmwareBrick = row.strBrick;
            pWindow->StartOperation(NXT_OP_FIRMWARE);
        }
        ASSERT_TRUE(RunOperation(pWindow));
        ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
        EXPECT_EQ(row.strMessage, Boxes()[0]);
        EXPECT_EQ(nCommands, brick->nCommandsSeen) << "nothing was sent to the brick";
        EXPECT_TRUE(brick->files.count("Keep.rxe")) << "nothing erased";
        EXPECT_FALSE(brick->bBootMode);
    }
}

// A firmware file that cannot be read is refused as one that cannot be opened, before the brick
// is touched.
TEST_F(NxtBrickWindowTest, RefusesAFirmwareFileThatCannotBeRead) {
    auto brick = world.AddBrick("Alpha", "001653000001");
    CNxtBrickDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    for (const UnreadablePath& row : MakeUnreadablePaths(m_strFolder)) {
        SCOPED_TRACE(row.pszWhat);
        hook.Clear();
        const int nCommands = brick->nCommandsSeen;
        ChooseFile(row.strPath);
        pWindow->usbList.SelectRow(0);
        pWindow->OnCommand(IDC_FIRMWARE_DOWNLOAD);
        ASSERT_TRUE(RunOperation(pWindow));
        // The whole text can be compared, long path included, because Boxes() undoes the wrapping.
        EXPECT_EQ(
            (std::vector<std::string>{"Unexpectedly failed to open firmware file '" + row.strPath + "'"}),
            Boxes());
        EXPECT_EQ(nCommands, brick->nCommandsSeen) << "nothing was sent to the brick";
        EXPECT_FALSE(brick->bBootMode);
    }
}

TEST_F(NxtBrickWindowTest, ABrickThatNeverReachesBootModeIsGivenUpAfterTwentySeconds) {
    auto brick = world.AddBrick("Alpha", "001653000001");
    CNxtBrickDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    ChooseFile(WriteFile(100000));
    pWindow->OnCommand(IDC_FIRMWARE_DOWNLOAD);
    // The brick takes the boot command and is never heard of on USB again.
    ASSERT_TRUE(RunUntil([&] { return brick->bBootMode; }));
    // Has to come after boot mode is seen. RunUntil tests its condition before each pass, so the
    // brick vanishes at the first pass boundary after the boot command took effect.
    brick->bOnUsb = false;
    int64_t nBooted = g_nTestClockMsec;
    ASSERT_TRUE(RunOperation(pWindow));
    EXPECT_EQ((std::vector<std::string>{"Brick failed to enter boot mode"}), Boxes());
    // The clock moves by the window's waits alone, so the difference is exactly the time waited:
    // at least 20 seconds, with less than one second of overshoot.
    EXPECT_GE(g_nTestClockMsec - nBooted, 20000);
    EXPECT_LT(g_nTestClockMsec - nBooted, 21000);
    // Progress is reported each three seconds; 18 is the last multiple below the limit of 20.
    for (int nSeconds : {3, 6, 9, 12, 15, 18})
        EXPECT_TRUE(StatusHas(pWindow, "Waiting for brick to enter 'boot' mode. " + std::to_string(nSeconds) +
                                           " seconds elapsed"))
            << nSeconds << "\n"
            << pWindow->GetStatusLinesText(30);
}

TEST_F(NxtBrickWindowTest, ChecksTheBatteryAndAnotherBrickInBootMode) {
    auto brick = world.AddBrick("Alpha", "001653000001");
    CNxtBrickDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    struct Row {
        int nMillivolts;
        bool bPasses;
    };
    // The limit itself is too low: 6000 mV fails and 6001 passes. The message below can hold a
    // fixed 6.000V because only the first row fails.
    for (const Row& row : {Row{6000, false}, Row{6001, true}}) {
        brick->nBatteryMillivolts = row.nMillivolts;
        std::string strResource = brick->UsbResource();
        // CheckBatteryLevel is called directly here, outside an operation, so the test opens the
        // brick itself and closes it again before the next row.
        ASSERT_TRUE(pWindow->OpenBrick(strResource));
        hook.Clear();
        EXPECT_EQ(row.bPasses, pWindow->CheckBatteryLevel()) << row.nMillivolts;
        EXPECT_EQ(row.bPasses ? std::vector<std::string>{}
                              : std::vector<std::string>{"NXT battery Level (6.000V) is too low to proceed"},
                  Boxes());
        pWindow->CloseBrick(false);
    }
    brick->nBatteryMillivolts = 8000;
    // Joins after the window's search, so the download has to notice it by looking again, not from
    // the list.
    auto waiting = world.AddBrick("Gamma", "001653000003");
    waiting->bBootMode = true;
    hook.Clear();
    ChooseFile(WriteFile(100000));
    pWindow->strFirmwareBrick = brick->UsbResource();
    pWindow->StartOperation(NXT_OP_FIRMWARE);
    ASSERT_TRUE(RunOperation(pWindow));
    EXPECT_EQ((std::vector<std::string>{"Another brick '" + waiting->BootResource() +
                                        "' is already waiting for firmware download"}),
              Boxes());
    // The other brick is found before the boot command goes out, so Alpha keeps running its
    // firmware.
    EXPECT_FALSE(brick->bBootMode);
}

TEST_F(NxtBrickWindowTest, ABrickAlreadyInBootModeIsFlashedAndFoundAgainAsTheNewBrick) {
    auto other = world.AddBrick("Beta", "001653000002");
    auto brick = world.AddBrick("Alpha", "001653000001");
    // Set before the window opens, so that the first search already meets the brick in boot mode.
    brick->bBootMode = true;
    theSettings.UseAdvancedMenus = 1;
    theSettings.InformOnFirmwareDownload = 1;
    CNxtBrickDlg* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Searched(pWindow));
    ASSERT_EQ("SAMBA", pWindow->usbList.GetRowText(0, 0)) << "the boot-mode brick is listed and selected";
    ASSERT_EQ(0, pWindow->usbList.GetSelectedRow());
    std::string strPath = WriteFile(163840);
    ChooseFile(strPath);
    // The second answer in the queue, after the file choice: it belongs to the notice, and its
    // ticked box is what turns InformOnFirmwareDownload from 1 to 0.
    platform::ModalAnswer dontShow;
    dontShow.nResult = IDOK;
    dontShow.bChecked = true;
    hook.Push(dontShow);
    pWindow->OnCommand(IDC_FIRMWARE_DOWNLOAD);
    ASSERT_TRUE(RunOperation(pWindow));
    EXPECT_TRUE(Boxes().empty()) << AllBoxes();
    EXPECT_FALSE(brick->bBootMode);
    // The file fills indexes 0 to 163839, so this is the first padded byte.
    EXPECT_EQ(0xFF, brick->flash[163840]);
    // Beta was on USB before the download; the brick that came back is Alpha.
    EXPECT_EQ(NxtHistoryEntryResource(g_nxtConnectionHistory.astrEntries[0]), brick->UsbResource());
    EXPECT_EQ(0, theSettings.InformOnFirmwareDownload) << "the user ticked the box";
    bool bInformed = false;
    // Boxes() passes over requests of the DontShowAgain kind, so the notice is looked for among
    // all requests.
    for (const platform::ModalRequest& request : hook.Requests())
        bInformed = bInformed || (request.eKind == platform::EModalKind::DontShowAgain &&
                                  request.strText.find("'Try Me' files") != std::string::npos);
    EXPECT_TRUE(bInformed);
}

TEST_F(NxtBrickWindowTest, AMinimisedWindowSendsNothing) {
    struct CMinimised : TClockedWindow<CNxtBrickDlg> {
        bool IsMinimized() override { return true; }
    };
    auto brick = world.AddBrick("Alpha", "001653000001");
    // Opened without OpenWindow, which makes a plain TClockedWindow and could not supply this
    // subclass.
    OpenNxtBrickWindow([] { return new CMinimised; });
    CCommWindowDlg* pActive = GetActiveCommWindowDlg();
    ASSERT_TRUE(pActive);
    // A fixed number of passes, since nothing is expected to happen and there is no condition to
    // wait for.
    for (int n = 0; n < 20; ++n)
        RunCommWindowIdle(2);
    EXPECT_EQ(0, brick->nCommandsSeen);
    // The link state has not moved either: the search was held back, not run without result.
    EXPECT_EQ(LINK_START, pActive->nLinkState);
}

} // namespace
