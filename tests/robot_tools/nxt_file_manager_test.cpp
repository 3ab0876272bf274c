// The NXT file manager's logic over the real transport against the simulated brick: the list, the
// buttons, copies to and from the PC, delete, erase, defragment with its backup, sound
// compression, the datalog export and the flash image. Also the sound encoder and the list's
// size texts and sorting.
#include "nxt_file_manager_fixture.h"

namespace {

using namespace file_manager_test;

// The fixture adds song, log and prog in that order, but the rows are expected by name because
// SetUp chose column 0. The size texts come from 25, 10 and 1009 bytes.
TEST_F(NxtFileManagerTest, TheFirstListingShowsNameTypeAndSize) {
    manager->OnConnected();
    const auto& rows = manager->list.Rows();
    ASSERT_EQ(3u, rows.size()) << manager->list.Placeholder();
    struct Row {
        const char *pszName, *pszType, *pszSize;
    } const expected[] = {
        {"log.rdt", "Datalog files", "0.03K"},
        {"prog.rxe", "User Programs", "0.01K"},
        {"song.rso", "Sound Files", "1.01K"},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].pszName, rows[i].astrText[0]);
        EXPECT_EQ(expected[i].pszType, rows[i].astrText[1]);
        EXPECT_EQ(expected[i].pszSize, rows[i].astrText[2]);
    }
    EXPECT_TRUE(HasStatus("Refreshed NXT file list"));
    EXPECT_TRUE(manager->bListedOnce);

    // A filter row lists only its extension; one that matches nothing shows the placeholder.
    manager->nFilterRow = 2;
    manager->RefreshFileList();
    ASSERT_EQ(1, manager->list.RowCount());
    EXPECT_EQ("song.rso", manager->list.Rows()[0].astrText[0]);
    manager->nFilterRow = 12;
    manager->RefreshFileList();
    EXPECT_EQ(0, manager->list.RowCount());
    EXPECT_EQ("No Files Found", manager->list.Placeholder());
}

TEST_F(NxtFileManagerTest, TheButtonsFollowTheSelection) {
    brick->AddFile("menu.rms", Header(0x0700, 0));
    brick->AddFile("BIG.RXE", {1});
    manager->RefreshFileList();
    // Each row gives a selection and the state the buttons must take. Run changes its label with
    // the extension of a single file, and the compress button is "Compress" for a single sound and
    // "Spreadsheet Upload" for the other selections here.
    struct Case {
        std::initializer_list<std::string> names;
        const char* pszRun;
        bool bRun, bInfo, bCompress;
        const char* pszCompress;
    } const cases[] = {
        {{"song.rso"}, "Play", true, true, true, "Compress"},
        {{"log.rdt"}, "View", true, true, true, "Spreadsheet Upload"},
        {{"prog.rxe"}, "Run", true, false, false, "Spreadsheet Upload"},
        {{"menu.rms"}, "Run", true, true, false, "Spreadsheet Upload"},
        {{"BIG.RXE"}, "Run", false, false, false, "Spreadsheet Upload"}, // letter case counts
        {{"song.rso", "log.rdt"}, "Run", false, true, false, "Spreadsheet Upload"},
    };
    for (const auto& c : cases) {
        SelectNamed(c.names);
        SCOPED_TRACE(*c.names.begin());
        EXPECT_EQ(c.pszRun, manager->buttons[CNxtFileManager::kRun].strLabel);
        EXPECT_EQ(c.bRun, manager->buttons[CNxtFileManager::kRun].bEnabled);
        EXPECT_EQ(c.bInfo, manager->buttons[CNxtFileManager::kInfo].bEnabled);
        EXPECT_EQ(c.bCompress, manager->buttons[CNxtFileManager::kCompress].bEnabled);
        EXPECT_EQ(c.pszCompress, manager->buttons[CNxtFileManager::kCompress].strLabel);
        // Delete needs only a selection, whatever the file type or the number of files.
        EXPECT_TRUE(manager->buttons[CNxtFileManager::kDelete].bEnabled);
    }
    // Without a selection the buttons that act on files go off, but Stop stays on because it does
    // not depend on a file.
    manager->list.SelectOnly({});
    manager->UpdateButtons();
    EXPECT_FALSE(manager->buttons[CNxtFileManager::kDelete].bEnabled);
    EXPECT_FALSE(manager->buttons[CNxtFileManager::kUpload].bEnabled);
    EXPECT_TRUE(manager->buttons[CNxtFileManager::kStop].bEnabled);
}

TEST_F(NxtFileManagerTest, CompressKeepsTheHeaderAndSampleCountAndRefusesOtherFormats) {
    // Three files that must be left alone: one already compressed, one with another type code, and
    // one that starts like a raw sound but ends after 3 bytes, so its length has to be tested
    // before its header is used.
    brick->AddFile("done.rso", Header(0x0101, 4));
    brick->AddFile("odd.rso", Header(0x0500, 0));
    brick->AddFile("tiny.rso", {0x01, 0x00, 0x00});
    manager->RefreshFileList();
    SelectNamed({"song.rso", "done.rso", "odd.rso", "tiny.rso"});
    manager->OnCompress();
    const Bytes& image = brick->files["song.rso"].data;
    // Two 4-bit codes go into each byte, so 1001 samples need (1001 + 1) / 2 = 501 bytes after the
    // 8-byte header.
    ASSERT_EQ(8u + 501u, image.size());
    // The count field still says 1001: it counts samples and not the compressed bytes.
    Bytes header = Header(0x0101, 1001);
    EXPECT_EQ(header, Bytes(image.begin(), image.begin() + 8)) << "type 0x0101, the other fields unchanged";
    // The codes are the encoder's.
    Bytes raw = RawSound(1001), codes(501);
    // The encoder keeps its state between calls, and OnCompress has just used it. Without the
    // reset the expected codes would start from the wrong prediction.
    ImaAdpcmReset();
    ImaAdpcmEncode(raw.data() + 8, codes.data(), 1001);
    EXPECT_EQ(codes, Bytes(image.begin() + 8, image.end()));
    // The count is odd, so the last byte holds one code in its upper half and zero below it.
    EXPECT_EQ(0, image.back() & 0x0F);
    EXPECT_TRUE(brick->HasWholeFile("done.rso", Header(0x0101, 4)));
    EXPECT_TRUE(brick->HasWholeFile("odd.rso", Header(0x0500, 0)));
    EXPECT_TRUE(Logged("File 'done.rso' is already compressed format", 20));
    EXPECT_TRUE(Logged("File 'odd.rso' is not raw PCM format", 20));
    EXPECT_TRUE(Logged("File 'tiny.rso' is shorter than its 8-byte header", 20));
    EXPECT_TRUE(brick->HasWholeFile("tiny.rso", {0x01, 0x00, 0x00}));
    // Refusals go to the log and not into message boxes, so the good file in a mixed selection is
    // compressed without a stop.
    EXPECT_TRUE(hook.Texts().empty()) << Boxes();
}

TEST_F(NxtFileManagerTest, InfoAndViewShowTheHeaderAndTheWholeRecords) {
    // One byte is less than a type code. The expected line shows code 0000 and a count of 0, so
    // nothing is made up from the lone 0x09.
    brick->AddFile("short", {0x09});
    manager->RefreshFileList();
    SelectNamed({"song.rso", "log.rdt", "short"});
    manager->OnInfo();
    // The size is the whole file, 8 + 1001 = 1009, while the last number is the header's count.
    EXPECT_TRUE(
        Logged("File: 'song.rso           '  Type: 'Sound   '   Size:  1009( 1009)  Samples:  1001", 15));
    EXPECT_TRUE(
        Logged("File: 'log.rdt            '  Type: 'Datalog '   Size:    25(   25)  Bytes:    15", 15));
    // A file shorter than its header is shown with its size; nothing past its end is read.
    EXPECT_TRUE(
        Logged("File: 'short              '  Type: 'BAD0000 '   Size:     1(    1)  Bytes:     0", 15));

    SelectNamed({"log.rdt"});
    manager->OnRun();
    for (int k = 0; k < 5; ++k) {
        char sz[64];
        std::snprintf(sz, sizeof sz, "::%5d: Type: %d, Value: %6d", k, k + 1, 1000 * k + 7);
        EXPECT_TRUE(Logged(sz, 15)) << sz;
    }
    // Five records end at byte 23 of 25. The two bytes left cannot fill a 3-byte record; taken as
    // one, 0xEE would show as type 238 and 0xEEEE as value 61166.
    EXPECT_FALSE(Logged("::    5: Type: 238, Value:  61166", 15)) << "the stray bytes are no record";
}

TEST_F(NxtFileManagerTest, SpreadsheetUploadWritesOneLinePerWholeRecord) {
    manager->RefreshFileList();
    SelectNamed({"log.rdt"});
    // The chosen folder ends in a slash here, and the export must still form the right path.
    hook.Push(Chosen(pc.string() + "/"));
    // The same command that compresses a sound exports a datalog; the type of the selected file
    // decides.
    manager->OnCompress();
    const std::string strCsv = ReadText(pc / "log.csv");
    // The type is padded to 3 characters and the value to 7. There are five lines, so the header
    // and the stray bytes produce none.
    EXPECT_EQ("  1,      7\n  2,   1007\n  3,   2007\n  4,   3007\n  5,   4007\n", strCsv);
    EXPECT_TRUE(HasStatus("Uploaded data file 'log.rdt' to EXCEL format file file '" +
                          (pc / "log.csv").string() + "'"));
}

TEST_F(NxtFileManagerTest, UploadWritesSafeBaseNamesInsideTheChosenFolder) {
    // Brick names are arbitrary text, so they may contain path parts. This one would climb two
    // folders out of the chosen one if it were appended as it stands.
    brick->AddFile("../../evil", {6, 6, 6});
    brick->AddFile("..", {1});
    manager->RefreshFileList();
    SelectNamed({"../../evil", "..", "prog.rxe"});
    hook.Push(Chosen(pc.string()));
    manager->OnUpload();
    EXPECT_EQ("\x06\x06\x06", ReadText(pc / "evil"));
    // From dir/pc, "../../evil" leads to the parent of dir, so this is where an unshortened name
    // would have landed.
    EXPECT_FALSE(fs::exists(dir.parent_path() / "evil"));
    // The length is given because the data has a zero byte at index 3, where a plain C string
    // would end.
    EXPECT_EQ(std::string("RXE\0\1\2\3\4\5\6", 10), ReadText(pc / "prog.rxe"));
    EXPECT_TRUE(HasStatus("Uploaded file '../../evil'"));
    // The first request is the folder choice and the second is the box about '..'. The other two
    // files go up despite that refusal.
    ASSERT_EQ(2u, hook.Requests().size()) << Boxes();
    EXPECT_EQ("The brick file '..' has no name that can be used for a PC file; it was not uploaded.",
              BoxTexts()[1]);

    // A folder that cannot take the file gets the open failure box.
    SelectNamed({"prog.rxe"});
    // The missing folder is not created; the box names the full path that could not be opened.
    hook.Push(Chosen((dir / "missing").string()));
    manager->OnUpload();
    EXPECT_EQ("Open failure on file '" + (dir / "missing" / "prog.rxe").string() + "'", BoxTexts().back());
}

// The safe name is what follows the last slash, backslash or colon. It is refused when that is
// empty, "." or "..", or when it holds a control character such as the line break in the last row.
TEST_F(NxtFileManagerTest, SafeBaseNames) {
    struct Case {
        const char* pszIn;
        bool bOk;
        const char* pszOut;
    } const cases[] = {
        {"song.rso", true, "song.rso"},
        {"../../evil", true, "evil"},
        {"/etc/passwd", true, "passwd"},
        {"a\\b\\c.txt", true, "c.txt"},
        {"C:boot.ini", true, "boot.ini"},
        {"..", false, ""},
        {".", false, ""},
        {"dir/", false, ""},
        {"", false, ""},
        {"bad\nname", false, ""},
    };
    for (const auto& c : cases) {
        std::string strSafe;
        EXPECT_EQ(c.bOk, MakeSafePcFileName(c.pszIn, strSafe)) << c.pszIn;
        // The output is compared only for accepted names; for a refusal the return value alone
        // counts.
        if (c.bOk) {
            EXPECT_EQ(c.pszOut, strSafe) << c.pszIn;
        }
    }
}

TEST_F(NxtFileManagerTest, DeleteAndEraseAllAskNothing) {
    manager->RefreshFileList();
    SelectNamed({"prog.rxe"});
    manager->OnDelete();
    EXPECT_EQ(0u, brick->files.count("prog.rxe"));
    // The list is read again after the deletion, so the row is gone without a refresh by the test.
    EXPECT_EQ(2, manager->list.RowCount());
    EXPECT_TRUE(HasStatus("Deleting file 'prog.rxe'"));
    manager->list.SelectOnly({});
    manager->OnDelete(); // nothing selected: nothing, no box
    manager->OnEraseAll();
    EXPECT_TRUE(brick->files.empty());
    EXPECT_EQ("No Files Found", manager->list.Placeholder());
    EXPECT_TRUE(HasStatus("Erased all files on NXT"));
    // Not a single box was requested, so neither command asks for confirmation: a call to
    // OnEraseAll erases at once.
    EXPECT_TRUE(hook.Requests().empty()) << Boxes();
}

TEST_F(NxtFileManagerTest, RunPlaysStartsOrDoesNothingByExtension) {
    brick->AddFile("BIG.RXE", {1});
    manager->RefreshFileList();
    SelectNamed({"song.rso"});
    manager->OnRun();
    // A sound is played and leaves the running program alone; only the .rxe file further down
    // starts one.
    EXPECT_EQ((std::vector<std::string>{"song.rso"}), brick->soundsPlayed);
    SelectNamed({"BIG.RXE"});
    manager->OnRun();
    EXPECT_TRUE(brick->strRunningProgram.empty()) << "the extension test compares letter case";
    SelectNamed({"prog.rxe"});
    manager->OnRun();
    EXPECT_EQ("prog.rxe", brick->strRunningProgram);
    // The selection is still prog.rxe, but Stop acts on whatever program the brick is running.
    manager->OnStop();
    EXPECT_TRUE(brick->strRunningProgram.empty());
}

TEST_F(NxtFileManagerTest, DownloadCopiesTheChosenPcFilesAndAFailedDeleteIsListed) {
    std::ofstream(pc / "new.rso", std::ios::binary) << "RSO";
    platform::ModalAnswer answer;
    answer.nResult = IDOK;
    // The open box allows several files, so the answer fills the list of paths and not the single
    // path.
    answer.paths = {(pc / "new.rso").string()};
    hook.Push(answer);
    manager->OnDownload();
    ASSERT_EQ(1u, hook.Requests().size());
    EXPECT_EQ(platform::EModalKind::FileOpen, hook.Requests()[0].eKind);
    EXPECT_TRUE(hook.Requests()[0].bMultiple);
    EXPECT_EQ("Select Files to download to NXT", hook.Requests()[0].strCaption);
    EXPECT_TRUE(brick->HasWholeFile("new.rso", {'R', 'S', 'O'}));
    EXPECT_TRUE(HasStatus("Download file '" + (pc / "new.rso").string() + "'"));
    EXPECT_EQ(4, manager->list.RowCount());

    // A file gone from the brick since the listing: the failure is listed in one box.
    SelectNamed({"new.rso", "prog.rxe"});
    // Removed behind the manager's back: the row is still selected, but the brick no longer has
    // the file, so its deletion must fail while the other one succeeds.
    brick->files.erase("prog.rxe");
    manager->OnDelete();
    EXPECT_EQ(0u, brick->files.count("new.rso"));
    ASSERT_EQ(2u, hook.Requests().size()) << Boxes();
    // Only the start is compared, because the transport's error text follows it.
    EXPECT_EQ(0u, BoxTexts()[1].find("Failed to delete:  ''prog.rxe'. Error '")) << BoxTexts()[1];
    // Four rows less the deleted file and the vanished one leave two, which shows that the failure
    // did not prevent the refresh.
    EXPECT_EQ(2, manager->list.RowCount()) << "refreshed after the one that went";
}

TEST_F(NxtFileManagerTest, DefragmentKeepsACopyOnThePcAndWritesBackInSearchOrder) {
    const auto before = brick->files;
    // Defragment reads every file, saves the copies on the PC, erases the brick and writes the
    // files back. The tests below rely on that order: a problem found while reading must leave the
    // brick untouched.
    manager->OnDefragment();
    EXPECT_TRUE(hook.Requests().empty()) << Boxes();
    const std::vector<std::string> order = {"log.rdt", "prog.rxe", "song.rso"};
    // The fixture added song.rso first, so this order comes from the brick's file search and not
    // from the order of creation.
    EXPECT_EQ(order, brick->filesOpenedForWrite);
    for (const auto& [strName, file] : before)
        EXPECT_TRUE(brick->HasWholeFile(strName, file.data)) << strName;
    // The copies stay in the backup folder.
    std::vector<fs::path> backups;
    // Each run makes its own folder below this one, so a single defragment leaves exactly one
    // entry.
    for (const auto& entry : fs::directory_iterator(dir / "data" / "veltra" / "nxt-defragment"))
        backups.push_back(entry.path());
    ASSERT_EQ(1u, backups.size());
    EXPECT_EQ(Datalog(), [&] {
        std::string s = ReadText(backups[0] / "log.rdt");
        return Bytes(s.begin(), s.end());
    }());
    for (const char* psz : {"Defragmenting file system", "Uploading files to PC", "Erasing NXT file system",
                            "Downloading files from PC to NXT"})
        EXPECT_TRUE(HasStatus(psz)) << psz;
}

// The file list and the defragment against a peer that spoils one reply, the Nth, for every N
// until a run meets none: every file the brick held is on it afterwards, or a box names it; a
// list cut short says so.
TEST_F(NxtFileManagerTest, AMisbehavingPeerNeverCostsAFile) {
    auto pPeer = std::make_shared<sim::CFaultyNxtBus>(world.usb);
    platform::nxt::SetNxtBuses({pPeer});
    // The transport is allocated again after the bus list has changed, so that it works through
    // the peer. The manager is released first because it uses the old transport.
    manager.reset();
    platform::nxt::destroyKestrafon(transport, 0);
    transport = platform::nxt::allocateKestrafon(nullptr, nullptr, nullptr, nullptr, 0);
    MakeManager();
    const auto before = brick->files;
    for (sim::EPeerFault eKind : {sim::EPeerFault::Corrupt, sim::EPeerFault::Drop, sim::EPeerFault::Delay,
                                  sim::EPeerFault::Truncate}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "fault " << int(eKind) << " at reply " << n);
            brick->Revive();
            brick->files = before;
            hook.Clear();
            // Disarmed while the link opens, so that reply 1 is the first reply of the defragment
            // and not one of the opening.
            pPeer->faults->Arm(sim::EPeerFault::None, 0);
            ASSERT_TRUE(transport->openBrick(brick->UsbResource(), true)) << transport->lastErrorText();
            pPeer->faults->Arm(eKind, n, 2);
            manager->OnDefragment();
            const bool bInjected = pPeer->faults->bTriggered;
            pPeer->faults->Arm(sim::EPeerFault::None, 0);
            const std::string strBoxes = Boxes();
            for (const auto& [strName, file] : before) {
                // A file may be missing after a fault in the write-back, but then a box must name
                // it so the user knows which backup to fetch.
                if (!brick->HasWholeFile(strName, file.data)) {
                    EXPECT_NE(std::string::npos, strBoxes.find(strName))
                        << strName << " lost unsaid: " << strBoxes;
                }
            }
            // The list of what is on the brick: whole, or a box that says it is not.
            hook.Clear();
            brick->files = before;
            // The same fault is armed again for the listing alone, with the files restored, so the
            // result of the defragment cannot affect it.
            pPeer->faults->Arm(eKind, n, 2);
            manager->RefreshFileList();
            const bool bListFault = pPeer->faults->bTriggered;
            pPeer->faults->Arm(sim::EPeerFault::None, 0);
            if (manager->list.RowCount() != int(before.size())) {
                EXPECT_FALSE(hook.Texts().empty()) << "a list cut short says so";
            }
            transport->closeBrick(false);
            // The two commands take different numbers of replies, so the loop goes on until
            // neither meets the fault. Stopping at the shorter one would leave later replies of
            // the other untested.
            if (!bInjected && !bListFault) {
                EXPECT_TRUE(hook.Texts().empty()) << Boxes();
                break;
            }
        }
    }
    platform::nxt::SetNxtBuses({world.usb, world.bluetooth});
}

TEST_F(NxtFileManagerTest, DefragmentRefusesWhatItCouldNotKeepWhole) {
    // More files than it holds: nothing is erased.
    for (int i = 0; i < 62; ++i)
        brick->AddFile("f" + std::to_string(i) + ".txt", {uint8_t(i)});
    const auto before = brick->files;
    manager->OnDefragment();
    ASSERT_EQ(1u, hook.Texts().size());
    EXPECT_EQ(
        "The NXT holds more than 64 files. Defragmenting would lose the others, so the file system was left "
        "as it is.",
        BoxTexts()[0]);
    EXPECT_EQ(before.size(), brick->files.size());
    EXPECT_TRUE(brick->filesOpenedForWrite.empty());

    // A backup folder that cannot be made: nothing is erased either.
    for (int i = 0; i < 62; ++i)
        brick->files.erase("f" + std::to_string(i) + ".txt");
    // A regular file stands where the data folder should be, so no folder can be created below it.
    // TearDown puts the variable back.
    std::ofstream(dir / "blocker") << "x";
    setenv("XDG_DATA_HOME", (dir / "blocker").c_str(), 1);
    manager->OnDefragment();
    // The hook is not cleared in this test, so the count includes the box from the first part.
    ASSERT_EQ(2u, hook.Texts().size());
    EXPECT_NE(std::string::npos, BoxTexts()[1].find("Nothing on the NXT was erased.")) << Boxes();
    EXPECT_EQ(3u, brick->files.size());
    EXPECT_TRUE(brick->filesOpenedForWrite.empty());

    // An empty brick is erased and nothing is written.
    brick->files.clear();
    // The backup folder still cannot be made, yet no third box appears: with no files there is
    // nothing to copy.
    manager->OnDefragment();
    EXPECT_EQ(2u, hook.Texts().size()) << Boxes();
    EXPECT_TRUE(brick->filesOpenedForWrite.empty());
}

TEST_F(NxtFileManagerTest, CreateImageCopiesTheWholeFlashWithProgress) {
    for (size_t i = 0; i < brick->flash.size(); ++i)
        brick->flash[i] = uint8_t(i * 13 + (i >> 9));
    const fs::path image = pc / "image.rfw";
    hook.Push(Chosen(image.string()));
    manager->OnCreateImage();
    int nSteps = 0;
    // The image is read in steps that the caller drives. The limit keeps a manager that never
    // leaves the mode from hanging the test.
    while (manager->Mode() == 1 && nSteps < 5000) {
        manager->StepMode(1);
        ++nSteps;
    }
    ASSERT_EQ(CNxtFileManager::FILE_MODE_NONE, manager->Mode());
    EXPECT_EQ(platform::EModalKind::FileSave, hook.Requests()[0].eKind);
    const std::string strImage = ReadText(image);
    ASSERT_EQ(262144u, strImage.size());
    // The cast is needed because char may be signed, and a flash byte of 200 would then compare
    // unequal to the same byte read as text.
    EXPECT_TRUE(std::equal(brick->flash.begin(), brick->flash.end(), strImage.begin(),
                           [](uint8_t a, char b) { return a == uint8_t(b); }));
    std::vector<std::string> progress;
    for (const auto& s : status)
        if (s.rfind("Uploaded ", 0) == 0)
            progress.push_back(s);
    // One line per 2100 bytes, starting at 0: 262144 / 2100 is 124.8, so the multiples 0 to 124
    // give 125 lines, the last at 124 * 2100 = 260400.
    ASSERT_EQ(125u, progress.size());
    EXPECT_EQ("Uploaded 0 bytes so far.", progress[0]);
    EXPECT_EQ("Uploaded 2100 bytes so far.", progress[1]);
    EXPECT_EQ("Uploaded 4200 bytes so far.", progress[2]);
    EXPECT_EQ("Uploaded 260400 bytes so far.", progress.back());
    EXPECT_EQ("Creating firmware image file '" + image.string() + "'", status[0]);
    EXPECT_EQ("Firmware upload complete", status.back());
}

TEST_F(NxtFileManagerTest, AFailedFlashReadLeavesNoShortImage) {
    const fs::path image = pc / "image.rfw";
    hook.Push(Chosen(image.string()));
    manager->OnCreateImage();
    // Some steps run first, so that the failure comes when part of the image has already been
    // read.
    for (int i = 0; i < 20; ++i)
        manager->StepMode(1);
    // The fault is set for the very next transfer, counted from those made so far.
    brick->InjectFault(sim::ENxtFault::PullCable, brick->faults.nTransfers + 1);
    while (manager->Mode() == 1)
        manager->StepMode(1);
    EXPECT_FALSE(fs::exists(image));
    // The save box and one failure box: the error is reported once and not again at each step.
    ASSERT_EQ(2u, hook.Requests().size());
    EXPECT_EQ("The flash image could not be read from the NXT; '" + image.string() + "' was not written.",
              BoxTexts()[1]);
    EXPECT_NE("Firmware upload complete", status.back());
}

// An image not made whole never takes the file's name: the firmware file chosen keeps what it
// held, and nothing half-written is left beside it, whether the window closes, the image is
// started again or a read fails.
TEST_F(NxtFileManagerTest, AnInterruptedImageLeavesTheChosenFileAsItWas) {
    const fs::path image = pc / "image.rfw";
    const std::string strOld = "the firmware that was there";
    const char* kInterruptions[] = {"window closed", "started again", "read failed"};
    // The cable is pulled in the last round because nothing in this loop revives the brick for
    // another one.
    for (const char* pszHow : kInterruptions) {
        SCOPED_TRACE(pszHow);
        const std::string strHow = pszHow;
        WriteText(image, strOld);
        hook.Clear();
        hook.Push(Chosen(image.string()));
        manager->OnCreateImage();
        for (int i = 0; i < 20; ++i)
            manager->StepMode(1);
        // Proves that the image is still under way; if it had finished in 20 steps, the
        // interruptions would test nothing.
        ASSERT_EQ(CNxtFileManager::FILE_MODE_IMAGE_UPLOAD, manager->Mode());
        if (strHow == "window closed") {
            manager.reset();
        } else if (strHow == "started again") {
            // The second save box is cancelled, so no new image replaces the first one and the
            // chosen file must still hold its old text.
            platform::ModalAnswer cancel;
            cancel.nResult = IDCANCEL;
            hook.Push(cancel);
            manager->OnCreateImage();
        } else {
            brick->InjectFault(sim::ENxtFault::PullCable, brick->faults.nTransfers + 1);
        }
        // The manager is null after the first kind of interruption. In the others the steps go on
        // until the mode ends.
        while (manager && manager->Mode() == 1)
            manager->StepMode(1);
        EXPECT_EQ(strOld, ReadText(image));
        std::vector<std::string> names;
        // Listing the folder also finds a temporary file under any other name, which a check of
        // image.rfw alone would miss.
        for (const auto& entry : fs::directory_iterator(pc))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(std::vector<std::string>{"image.rfw"}, names);
        if (!manager)
            MakeManager();
    }
}

// Reset gives prediction 128, index 20 and step 50. For 255 the difference is 127, which gives
// code 7 and a change of 6 + 50 + 25 + 12 = 93, so the prediction becomes 221. Code 7 raises the
// index by 8 to 28, where the step is 107.
TEST(ImaAdpcm, TheFirstSamplesFromReset) {
    ImaAdpcmReset();
    uint8_t sample = 255, out[2] = {0xFF, 0xFF};
    ImaAdpcmEncode(&sample, out, 1);
    EXPECT_EQ(221, ImaAdpcmState().nPrediction);
    EXPECT_EQ(28, ImaAdpcmState().nStepIndex);
    EXPECT_EQ(107, ImaAdpcmState().nStepSize);
    EXPECT_EQ(0x70, out[0]) << "code 7 in the upper half, the lower half zero";
    // A single sample fills one byte, so the second byte keeps its mark.
    EXPECT_EQ(0xFF, out[1]);

    // A sample equal to the prediction: code 0 and the prediction up by step >> 3.
    ImaAdpcmReset();
    sample = 128;
    ImaAdpcmEncode(&sample, out, 1);
    // The change for code 0 is 50 >> 3 = 6, so the prediction moves from 128 to 134 even though
    // the sample matched it; the index falls by one.
    EXPECT_EQ(134, ImaAdpcmState().nPrediction);
    EXPECT_EQ(19, ImaAdpcmState().nStepIndex);
    EXPECT_EQ(0x00, out[0]);
}

TEST(ImaAdpcm, PackingAndClamping) {
    // In the last row the first 128 gives code 0 and prediction 134. The second is 6 below that,
    // too little for a magnitude bit at step 45, so only the sign bit is set: code 8, and 134 - 5
    // = 129.
    struct Case {
        Bytes samples;
        Bytes expected;
        int nPrediction;
    } const cases[] = {
        {{}, {}, 128},
        {{255, 255, 255}, {0x71, 0x00}, 255}, // 221 + 39 and 255 + 12 stay at 255
        {{0, 0, 0, 0}, {0xF9, 0x08}, 1},      // 35 - 39 stays at 0
        {{128, 128}, {0x08}, 129},
    };
    for (const auto& c : cases) {
        ImaAdpcmReset();
        // One byte longer than the expected output, with a mark that shows any write past the end.
        // The empty row also checks that a count of 0 writes nothing.
        Bytes out(c.expected.size() + 1, 0xAB);
        ImaAdpcmEncode(c.samples.data(), out.data(), int(c.samples.size()));
        EXPECT_EQ(c.expected, Bytes(out.begin(), out.end() - 1));
        EXPECT_EQ(0xAB, out.back()) << "nothing past (count + 1) / 2";
        EXPECT_EQ(c.nPrediction, ImaAdpcmState().nPrediction);
    }
    // Full-scale swings keep the prediction within 0-255.
    ImaAdpcmReset();
    Bytes swings;
    // The samples jump between the two ends of the range, which drives the step size up and pushes
    // the prediction against both limits.
    for (int i = 0; i < 40; ++i)
        swings.push_back(i % 2 ? 255 : 0);
    Bytes out(20);
    ImaAdpcmEncode(swings.data(), out.data(), 40);
    EXPECT_GE(ImaAdpcmState().nPrediction, 0);
    EXPECT_LE(ImaAdpcmState().nPrediction, 255);
}

// Gives the program's trace output a log document to write to, so the test can read the lines back
// without a window.
class CLogShell : public IShellServices {
  public:
    CDocumentWithText* GetMessageLogDocument() override { return &log; }
    CDocumentTextFile log;
};

TEST(ImaAdpcm, TheTraceLineOnlyAtTheMostDetailedTrace) {
    ResetSettingsForTests();
    ResetInfoOutputForTests();
    CLogShell shell;
    SetShellServices(&shell);
    const uint8_t samples[2] = {255, 128};
    uint8_t out[1];
    for (int nLevel : {0, 1, 2, 3}) {
        // Despite its prefix this setting holds a level from 0 to 3, not a yes or no.
        theSettings.bTraceTowerMessages = nLevel;
        // Lines and encoder state from the level before would otherwise mix into this one.
        shell.log.DeleteContents();
        ImaAdpcmReset();
        ImaAdpcmEncode(samples, out, 2);
        std::vector<std::string> traced;
        for (const auto& strLine : MessageLogLines(shell.log))
            if (strLine.rfind("::", 0) == 0)
                traced.push_back(strLine);
        if (nLevel < 3) {
            EXPECT_TRUE(traced.empty()) << nLevel;
            continue;
        }
        ASSERT_EQ(2u, traced.size());
        // Index 20 and step 50 are the values before the update. 93 is the change applied, and the
        // error is the new prediction less the sample: 221 - 255 = -34.
        EXPECT_EQ("::    0 Value  127(  93) Index  20 StepSize     50 Delta:   7 Error    -34", traced[0]);
    }
    // The shell is a local object, so the global pointer to it is withdrawn before it goes out of
    // scope.
    SetShellServices(nullptr);
}

TEST(RobotFileList, SizeTexts) {
    struct Case {
        int nSize;
        const char* pszText;
    } const cases[] = {{0, "0.00K"}, {994, "0.99K"}, {995, "1.00K"}, {1500, "1.50K"}, {262144, "262.14K"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.pszText, FormatFileSizeK(c.nSize)) << c.nSize;
}

TEST(RobotFileList, SortingIsAscendingTextOfTheLastColumnClicked) {
    CRobotFileListCtrl::SetSortColumn(0);
    CRobotFileListCtrl list;
    list.ShowPlaceholder("Updating List");
    // Adding a row takes the placeholder away and keeps the rows in order, as the names checked
    // below are sorted without a call to Sort.
    list.AddFileRow("b.rso", "Sound Files", 10000);
    list.AddFileRow("A.rxe", "User Programs", 2000);
    list.AddFileRow("c.rdt", "Datalog files", 1000);
    EXPECT_TRUE(list.Placeholder().empty());
    auto Names = [&] {
        std::string s;
        for (const auto& row : list.Rows())
            s += row.astrText[0] + " ";
        return s;
    };
    EXPECT_EQ("A.rxe b.rso c.rdt ", Names()) << "by name, letter case ignored";
    list.SortByColumn(2);
    // The sizes compare as text: "1.00K" comes before "10.00K" because a point sorts before a
    // zero, and "2.00K" comes last although it is not the largest.
    EXPECT_EQ("c.rdt b.rso A.rxe ", Names()) << "1.00K, 10.00K, 2.00K as text";
    // A second click on the same column does not reverse the order.
    list.SortByColumn(2);
    EXPECT_EQ("c.rdt b.rso A.rxe ", Names()) << "still ascending";
    // The column is kept for the run: a new list sorts by it.
    CRobotFileListCtrl other;
    other.AddFileRow("x.rso", "Sound Files", 5000);
    other.AddFileRow("y.rxe", "Datalog files", 10000);
    other.Sort();
    EXPECT_EQ("y.rxe", other.Rows()[0].astrText[0]);
    // A.rxe was added second and now stands third, yet it still carries 2: the number moves with
    // its row when the list is sorted.
    EXPECT_EQ(2, list.Rows()[2].nItemData) << "item data count up per added row";
    // The static column is put back to the name column for the tests that follow.
    CRobotFileListCtrl::SetSortColumn(0);
}

} // namespace

TEST_F(NxtFileManagerTest, AFileSearchThatNeverEndsStopsAtTheFileTableAndSaysSo) {
    // The brick keeps answering the search with another file, so only the manager's own limits can
    // end the listing.
    brick->bEndlessFileSearch = true;
    manager->RefreshFileList();
    EXPECT_EQ(CNxtFileManager::kFileListLimit, manager->list.RowCount());
    ASSERT_EQ(1u, hook.Texts().size()) << Boxes();
    EXPECT_EQ("The NXT listed more than 256 files, more than its file table holds. Only the first 256 are "
              "shown.",
              BoxTexts()[0]);
    // Reaching the limit still counts as a finished listing: the rows found are kept and the usual
    // status line follows the box.
    EXPECT_TRUE(HasStatus("Refreshed NXT file list"));

    // A brick that answers each search slowly is stopped by the time it takes.
    hook.Clear();
    int64_t nNow = 0;
    // A clock that moves on 250 ms each time it is read. The limit of 10 seconds is reached after
    // 10000 / 250 = 40 readings, which matches the 40 rows, well before the 256-file limit.
    manager->fnNowMsec = [&nNow] { return nNow += 250; };
    manager->RefreshFileList();
    EXPECT_EQ(40, manager->list.RowCount());
    ASSERT_EQ(1u, hook.Texts().size()) << Boxes();
    EXPECT_EQ("The NXT was still listing files after 10 seconds. Only the first 40 are shown.",
              BoxTexts()[0]);
}

TEST_F(NxtFileManagerTest, ASizeNoBrickCanHoldIsRefusedBeforeAnythingIsAllocated) {
    // 1 GiB declared for a 40-byte file.
    brick->AddFile("huge.rso", Bytes(40, 7));
    // Only the declared size changes; the brick still holds 40 bytes. 1 << 30 is the 1073741824 in
    // the messages.
    brick->files["huge.rso"].nDeclaredSize = size_t(1) << 30;
    manager->RefreshFileList();
    SelectNamed({"huge.rso"});
    hook.Push(Chosen(pc.string()));
    manager->OnUpload();
    EXPECT_TRUE(HasStatus("The NXT gives 'huge.rso' a size of 1073741824 bytes, more than it can hold; it "
                          "was not uploaded"));
    EXPECT_FALSE(fs::exists(pc / "huge.rso"));
    // The selection is still on huge.rso, so Info and Compress meet the same size. They report it
    // in the log, while Upload uses the status line.
    manager->OnInfo();
    EXPECT_TRUE(Logged("The NXT gives 'huge.rso' a size of 1073741824 bytes, more than it can hold", 20));
    manager->OnCompress();
    EXPECT_TRUE(Logged("The NXT gives 'huge.rso' a size of 1073741824 bytes, more than it can hold", 20));

    // Defragment erases nothing for it.
    hook.Clear();
    const auto before = brick->files;
    manager->OnDefragment();
    ASSERT_EQ(1u, hook.Texts().size()) << Boxes();
    EXPECT_EQ("I/O failure reading file info from NXT", BoxTexts()[0]);
    EXPECT_EQ(before.size(), brick->files.size());
    EXPECT_TRUE(brick->filesOpenedForWrite.empty());

    // A size a brick can hold but more than the bytes sent: the read fails, holding only the bytes.
    brick->files["huge.rso"].nDeclaredSize = 200000;
    std::vector<uint8_t> data;
    EXPECT_FALSE(transport->readFile("huge.rso", data, 200000));
    EXPECT_TRUE(data.empty());
    // The buffer may grow only with the bytes that arrive; reserving the declared size up front
    // would fail here.
    EXPECT_LT(data.capacity(), size_t(200000));
}

TEST_F(NxtFileManagerTest, TwoBrickNamesOfOnePcNameUploadToTwoFilesAndFailuresNameTheBrickFile) {
    // Without its folder part this name is also prog.rxe, so the second upload would overwrite the
    // first if names were not kept apart within one command.
    brick->AddFile("x/prog.rxe", {9, 9});
    brick->AddFile("prog\xE9.rxe", {8});
    manager->RefreshFileList();
    SelectNamed({"prog.rxe", "x/prog.rxe", "prog\xE9.rxe"});
    hook.Push(Chosen(pc.string()));
    manager->OnUpload();
    EXPECT_EQ(std::string("RXE\0\1\2\3\4\5\6", 10), ReadText(pc / "prog.rxe"));
    EXPECT_EQ("\x09\x09", ReadText(pc / "prog(2).rxe"));
    EXPECT_TRUE(HasStatus("Uploaded file 'x/prog.rxe'"));
    // The brick name the transport cannot send is named as the brick has it.
    EXPECT_TRUE(HasStatus("Failed to get size of file failure on file 'prog\\xE9.rxe'"));
    // The only request is the folder choice: the file that failed is reported in the status line,
    // and the other two are still uploaded.
    EXPECT_EQ(1u, hook.Requests().size()) << Boxes();

    std::set<std::string> used;
    // The function records each name it hands out in the set, which is why the same name asked for
    // again below is already taken.
    EXPECT_EQ("a.txt", UniquePcFileName("a.txt", used));
    used.insert({"a(2).txt", "noext"});
    // a.txt and a(2).txt are both in use, so the count goes on to 3. The number goes before the
    // extension, or at the end when there is none.
    EXPECT_EQ("a(3).txt", UniquePcFileName("a.txt", used));
    EXPECT_EQ("noext(2)", UniquePcFileName("noext", used));
    // Bytes outside printable ASCII are written as \x and two capital hex digits, so a box or
    // status line can show a name exactly.
    EXPECT_EQ("bad\\x01\\x7F\\xFF", PrintableBrickName("bad\x01\x7F\xFF"));
}

// A file search that misstates every file's size (the brick opens each with its true size):
// Defragment leaves every file as it was, on the brick and in its copy, or refuses before it
// erases anything, with a box that names the file.
TEST_F(NxtFileManagerTest, DefragmentTrustsNoSizeTheFileSearchMisstates) {
    Bytes big(300);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7 + 1);
    brick->AddFile("big.txt", big);
    // For an empty file the row "0 for each" is correct, so the manager must not treat a size of 0
    // as an error in itself.
    brick->AddFile("empty.txt", {});
    brick->filesOpenedForWrite.clear();
    const auto before = brick->files;
    const struct {
        const char* pszWhat;
        std::function<uint32_t(const std::string&, uint32_t)> fnSize;
    } kRows[] = {
        {"0 for each", [](const std::string&, uint32_t) { return 0u; }},
        {"10 for each", [](const std::string&, uint32_t) { return 10u; }},
        {"one short", [](const std::string&, uint32_t n) { return n ? n - 1 : 0u; }},
        {"half", [](const std::string&, uint32_t n) { return n / 2; }},
        {"one over", [](const std::string&, uint32_t n) { return n + 1; }},
        {"only the last cut", [](const std::string& s, uint32_t n) { return s == "song.rso" ? 10u : n; }},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszWhat);
        brick->files = before;
        brick->filesOpenedForWrite.clear();
        brick->fnSearchSize = row.fnSize;
        hook.Clear();
        manager->OnDefragment();
        brick->fnSearchSize = nullptr;
        for (const auto& [strName, file] : before)
            EXPECT_TRUE(brick->HasWholeFile(strName, file.data)) << strName;
        const std::vector<std::string> boxes = BoxTexts();
        // No file opened for writing means that the command refused, which needs exactly one box.
        // Otherwise it wrote the files back, which must happen without a box.
        if (brick->filesOpenedForWrite.empty()) {
            ASSERT_EQ(1u, boxes.size()) << Boxes();
            bool bNamed = false;
            for (const auto& [strName, file] : before)
                bNamed = bNamed || (row.fnSize(strName, uint32_t(file.data.size())) != file.data.size() &&
                                    boxes[0].find("'" + strName + "'") != std::string::npos);
            EXPECT_TRUE(bNamed) << "the box names a misstated file: " << boxes[0];
            EXPECT_NE(std::string::npos, boxes[0].find("Nothing on the NXT was erased.")) << boxes[0];
        } else {
            EXPECT_TRUE(boxes.empty()) << Boxes();
        }
    }
    // A brick that opens a file as far larger than its list said.
    brick->files = before;
    brick->filesOpenedForWrite.clear();
    // The search size is pinned to the true 300 because the next line changes the size the brick
    // declares when it opens the file. The two then differ by far more than any buffer could take.
    brick->fnSearchSize = [](const std::string& s, uint32_t n) { return s == "big.txt" ? 300u : n; };
    brick->files["big.txt"].nDeclaredSize = 0xFFFFFFFFu;
    hook.Clear();
    manager->OnDefragment();
    brick->fnSearchSize = nullptr;
    ASSERT_EQ(1u, BoxTexts().size()) << Boxes();
    EXPECT_EQ("The NXT gives 'big.txt' a size of 300 bytes in its file list but 4294967295 bytes when it "
              "opens it. Nothing on the NXT was erased.",
              BoxTexts()[0]);
    EXPECT_TRUE(brick->filesOpenedForWrite.empty());
}

// A brick that sends one reply twice, at every transfer of an upload in turn: the PC copy of a file
// whose length is a whole number of pieces is the brick's file whenever "Uploaded file" is said,
// and a defragment leaves every file whole or names the one it could not keep.
TEST_F(NxtFileManagerTest, AReplySentTwiceIsNeverTakenForTheNextPiece) {
    // The length is four full pieces of 58 bytes, so a repeated reply is as long as the piece
    // expected next and its length cannot give it away. The values 0 to 231 never repeat, so a
    // piece used twice changes the copy.
    Bytes pieces(4 * 58);
    for (size_t i = 0; i < pieces.size(); ++i)
        pieces[i] = uint8_t(i);
    brick->AddFile("pieces.txt", pieces);
    const auto before = brick->files;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "reply twice at transfer " << n);
        brick->Revive();
        brick->files = before;
        ASSERT_TRUE(transport->openBrick(brick->UsbResource(), true)) << transport->lastErrorText();
        manager->RefreshFileList();
        SelectNamed({"pieces.txt"});
        // A copy left by the run before would otherwise pass for the result of this one.
        fs::remove(pc / "pieces.txt");
        status.clear();
        hook.Clear();
        hook.Push(Chosen(pc.string()));
        brick->InjectFault(sim::ENxtFault::DuplicateReply, n);
        manager->OnUpload();
        const bool bUploadFault = brick->faults.bTriggered;
        // Either result is allowed under a fault; what is checked is that a reported upload has
        // the right bytes.
        if (HasStatus("Uploaded file 'pieces.txt'")) {
            const std::string strCopy = ReadText(pc / "pieces.txt");
            EXPECT_EQ(pieces, Bytes(strCopy.begin(), strCopy.end()));
        }
        hook.Clear();
        // The defragment gets a revived brick and a newly opened link, so the fault from the
        // upload has no effect on it.
        brick->Revive();
        ASSERT_TRUE(transport->openBrick(brick->UsbResource(), true)) << transport->lastErrorText();
        brick->InjectFault(sim::ENxtFault::DuplicateReply, n);
        manager->OnDefragment();
        const bool bDefragmentFault = brick->faults.bTriggered;
        const std::string strBoxes = Boxes();
        for (const auto& [strName, file] : before)
            if (!brick->HasWholeFile(strName, file.data)) {
                EXPECT_NE(std::string::npos, strBoxes.find(strName))
                    << strName << " lost unsaid: " << strBoxes;
            }
        // Upload and defragment need different numbers of transfers, so both must run without
        // meeting the fault before the loop may end.
        if (!bUploadFault && !bDefragmentFault)
            break;
    }
}
