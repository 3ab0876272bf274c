// The file manager's transfers against a peer whose replies come out of step with the requests: a
// reply late (after the next request), one in time and again late, one that names another handle,
// and a file list that gives another size than the brick opens the file with. Every file is
// byte-identical where the window says it is done, or the transfer is refused with its reason;
// nothing half-written is left on the brick.
#include "nxt_file_manager_fixture.h"

namespace {

using namespace file_manager_test;

class NxtFileManagerFaultTest : public NxtFileManagerTest {
  protected:
    // The transport reaches the brick through the misbehaving peer from now on.
    void UsePeer() {
        pPeer = std::make_shared<sim::CFaultyNxtBus>(world.usb);
        platform::nxt::SetNxtBuses({pPeer});
        manager.reset();
        platform::nxt::destroyKestrafon(transport, 0);
        transport = platform::nxt::allocateKestrafon(nullptr, nullptr, nullptr, nullptr, 0);
        MakeManager();
        Reopen();
    }
    void TearDown() override {
        platform::nxt::SetNxtBuses({world.usb, world.bluetooth});
        NxtFileManagerTest::TearDown();
    }
    void Reopen() {
        pPeer->faults->Arm(sim::EPeerFault::None, 0);
        brick->Revive();
        ASSERT_TRUE(transport->openBrick(brick->UsbResource(), true)) << transport->lastErrorText();
    }
    void Upload(const std::string& strName) {
        manager->RefreshFileList();
        SelectNamed({strName});
        fs::remove(pc / strName);
        hook.Push(Chosen(pc.string()));
        manager->OnUpload();
    }
    Bytes PcFile(const std::string& strName) const {
        const std::string s = ReadText(pc / strName);
        return Bytes(s.begin(), s.end());
    }
    // The status line after the last "Uploaded file" or refusal of the file.
    bool SaidUploaded(const std::string& strName) const {
        return HasStatus("Uploaded file '" + strName + "'");
    }
    // Each file on the brick is one it held before, whole, or the one downloaded, whole; a file
    // that is gone is named in a box.
    void ExpectBrickWhole(const std::map<std::string, sim::CSimNxtFile>& before,
                          const std::string& strAdded = "", const Bytes& added = {}) {
        const std::string strBoxes = Boxes();
        for (const auto& [strName, file] : brick->files) {
            EXPECT_TRUE(file.bComplete && file.data.size() == file.nDeclaredSize)
                << strName << " left half-written: " << file.data.size() << " of " << file.nDeclaredSize;
            if (strName == strAdded) {
                EXPECT_EQ(added, file.data) << strName;
            } else if (before.count(strName)) {
                EXPECT_EQ(before.at(strName).data, file.data) << strName;
            } else {
                ADD_FAILURE() << strName << " was not on the brick";
            }
        }
        for (const auto& [strName, file] : before) {
            if (!brick->files.count(strName)) {
                EXPECT_NE(std::string::npos, strBoxes.find(strName))
                    << strName << " lost unsaid: " << strBoxes;
            }
        }
    }

    int MessageBoxCount() const {
        int n = 0;
        for (const auto& request : hook.Requests())
            n += request.eKind == platform::EModalKind::MessageBox;
        return n;
    }

    std::shared_ptr<sim::CFaultyNxtBus> pPeer;
};

Bytes Counting(size_t n, int nStep) {
    Bytes data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = uint8_t(i * size_t(nStep) + 1);
    return data;
}

// A file of two pieces whose first READ reply comes again after the second request: the copy has
// the second reply's opcode, handle and count. Upload refuses it with a reason, and Defragment
// erases nothing.
TEST_F(NxtFileManagerFaultTest, ALateCopyOfAReadReplyIsNeverTakenForTheNextPiece) {
    brick->files.clear();
    const Bytes data = Counting(116, 3);
    brick->AddFile("c.rdt", data);
    UsePeer();
    manager->RefreshFileList();
    SelectNamed({"c.rdt"});
    // Replies: the size's open and close, then the read's open, READ 1, READ 2, close.
    pPeer->faults->Arm(sim::EPeerFault::LateCopy, 4);
    hook.Push(Chosen(pc.string()));
    manager->OnUpload();
    ASSERT_TRUE(pPeer->faults->bTriggered);
    EXPECT_FALSE(SaidUploaded("c.rdt")) << (fs::exists(pc / "c.rdt") ? "bytes 58-115 wrong" : "");
    EXPECT_TRUE(HasStatus("Failed to upload all data from file 'c.rdt'")) << status.back();
    EXPECT_FALSE(fs::exists(pc / "c.rdt"));

    // The defragment's reads: the search's first and next, then open, READ 1, READ 2, close.
    Reopen();
    hook.Clear();
    pPeer->faults->Arm(sim::EPeerFault::LateCopy, 4);
    manager->OnDefragment();
    ASSERT_TRUE(pPeer->faults->bTriggered);
    EXPECT_TRUE(brick->filesOpenedForWrite.empty()) << "the brick was erased and written back";
    EXPECT_TRUE(brick->HasWholeFile("c.rdt", data));
    EXPECT_EQ((std::vector<std::string>{"I/O failure reading file from NXT"}), BoxTexts());
}

// A brick that lists 300 bytes and opens the file with 10: the upload is refused as Defragment's
// read is, with both sizes named, and no PC file is made.
TEST_F(NxtFileManagerFaultTest, UploadRefusesAFileWhoseListGivesAnotherSize) {
    brick->AddFile("c.rdt", Counting(10, 1));
    brick->fnSearchSize = [](const std::string& s, uint32_t n) { return s == "c.rdt" ? 300u : n; };
    Upload("c.rdt");
    brick->fnSearchSize = nullptr;
    EXPECT_FALSE(SaidUploaded("c.rdt"));
    EXPECT_FALSE(fs::exists(pc / "c.rdt"));
    EXPECT_TRUE(HasStatus("The NXT gives 'c.rdt' a size of 300 bytes in its file list but 10 bytes when it "
                          "opens it; it was not uploaded"))
        << status.back();
    // The same file listed as it is goes up whole.
    Upload("c.rdt");
    EXPECT_TRUE(SaidUploaded("c.rdt"));
    EXPECT_EQ(Counting(10, 1), PcFile("c.rdt"));
}

// A download whose open reply names another handle: the writes go nowhere, the close fails, and
// the empty file the brick made is deleted by name; the window says why instead of "Download file".
TEST_F(NxtFileManagerFaultTest, ADownloadWhoseOpenReplyNamesAnotherHandleLeavesNoEmptyFile) {
    const auto before = brick->files;
    UsePeer();
    for (const Bytes& data : {Counting(100, 7), Bytes{}}) {
        SCOPED_TRACE(data.size());
        const fs::path file = pc / "a.rso";
        WriteText(file, std::string(data.begin(), data.end()));
        Reopen();
        status.clear();
        hook.Clear();
        hook.Push(Chosen(file.string()));
        pPeer->faults->Arm(sim::EPeerFault::OtherHandle, 1); // the first reply with a handle
        manager->OnDownload();
        ASSERT_TRUE(pPeer->faults->bTriggered);
        EXPECT_EQ(0u, brick->files.count("a.rso"));
        EXPECT_FALSE(HasStatus("Download file '" + file.string() + "'"));
        ASSERT_EQ(2u, hook.Requests().size()) << Boxes();
        EXPECT_EQ(0u, BoxTexts()[1].find("The file '" + file.string() + "' was not downloaded to the NXT: "))
            << BoxTexts()[1];
        ExpectBrickWhole(before);
    }
}

// The fault loop: reply N comes late (after the next request), in time and again late, or naming
// another handle, for N = 1, 2, ... until a run injects nothing, in each of Upload, Download,
// Defragment and the file list. A file said done is byte-identical; any other ends in a refusal
// that says why; the brick holds no half-written file and loses none unsaid.
TEST_F(NxtFileManagerFaultTest, EveryTransferAgainstRepliesOutOfStepIsExactOrRefusedWithItsReason) {
    brick->AddFile("c.rdt", Counting(116, 3));
    const auto before = brick->files;
    const Bytes added = Counting(200, 11);
    WriteText(pc / "new.rxe", std::string(added.begin(), added.end()));
    UsePeer();
    struct Command {
        const char* pszName;
        std::function<void()> fnRun;
        std::function<void()> fnCheck;
    };
    const std::vector<std::string> uploaded = {"c.rdt", "song.rso"};
    auto saidAbout = [&](const std::string& strName) {
        for (const auto& s : status)
            if (s.find("'" + strName + "'") != std::string::npos)
                return true;
        return false;
    };
    const Command kCommands[] = {
        {"Upload",
         [&] {
             manager->RefreshFileList();
             SelectNamed({"c.rdt", "song.rso"});
             for (const auto& strName : uploaded)
                 fs::remove(pc / strName);
             status.clear();
             hook.Clear();
             hook.Push(Chosen(pc.string()));
         },
         [&] {
             for (const auto& strName : uploaded) {
                 if (SaidUploaded(strName)) {
                     EXPECT_EQ(before.at(strName).data, PcFile(strName)) << strName << " said uploaded";
                 } else {
                     EXPECT_TRUE(saidAbout(strName)) << strName << " neither uploaded nor refused";
                     EXPECT_FALSE(fs::exists(pc / strName)) << strName << " half uploaded";
                 }
             }
             ExpectBrickWhole(before);
         }},
        {"Download",
         [&] {
             hook.Clear();
             status.clear();
             hook.Push(Chosen((pc / "new.rxe").string()));
         },
         [&] {
             const bool bSaid = HasStatus("Download file '" + (pc / "new.rxe").string() + "'");
             const std::string strBoxes = Boxes();
             if (bSaid) {
                 EXPECT_TRUE(brick->HasWholeFile("new.rxe", added)) << "said downloaded";
             } else {
                 EXPECT_NE(std::string::npos, strBoxes.find("was not downloaded to the NXT: ")) << strBoxes;
                 EXPECT_EQ(0u, brick->files.count("new.rxe")) << "left after a refusal";
             }
             ExpectBrickWhole(before, "new.rxe", added);
         }},
        {"Defragment",
         [&] {
             hook.Clear();
             status.clear();
         },
         [&] { ExpectBrickWhole(before); }},
        {"the file list",
         [&] {
             hook.Clear();
             status.clear();
         },
         [&] {
             std::vector<std::pair<std::string, std::string>> rows, expected;
             for (const auto& row : manager->list.Rows())
                 rows.push_back({row.astrText[0], row.astrText[2]});
             for (const auto& [strName, file] : before)
                 expected.push_back({strName, FormatFileSizeK(int(file.data.size()))});
             if (rows != expected) {
                 EXPECT_FALSE(hook.Texts().empty()) << "a list not the brick's says so";
             }
             ExpectBrickWhole(before);
         }},
    };
    const std::function<void()> kRuns[] = {[&] { manager->OnUpload(); }, [&] { manager->OnDownload(); },
                                           [&] { manager->OnDefragment(); },
                                           [&] { manager->RefreshFileList(); }};
    // What the window says when the command went through.
    const std::function<bool()> saidDone[] = {
        [&] { return SaidUploaded("c.rdt") && SaidUploaded("song.rso"); },
        [&] { return HasStatus("Download file '" + (pc / "new.rxe").string() + "'"); },
        [&] { return HasStatus("Downloading files from PC to NXT"); },
        [&] {
            return HasStatus("Refreshed NXT file list") && manager->list.RowCount() == int(before.size());
        }};
    const struct {
        sim::EPeerFault eKind;
        const char* pszName;
    } kFaults[] = {{sim::EPeerFault::Delay, "late"},
                   {sim::EPeerFault::LateCopy, "in time and again late"},
                   {sim::EPeerFault::OtherHandle, "naming another handle"}};
    for (size_t c = 0; c < std::size(kCommands); ++c) {
        for (const auto& fault : kFaults) {
            int nRefused = 0, n = 1;
            for (;; ++n) {
                SCOPED_TRACE(testing::Message()
                             << kCommands[c].pszName << ", reply " << n << " " << fault.pszName);
                brick->files = before;
                Reopen();
                kCommands[c].fnRun();
                pPeer->faults->Arm(fault.eKind, n);
                kRuns[c]();
                const bool bInjected = pPeer->faults->bTriggered;
                pPeer->faults->Arm(sim::EPeerFault::None, 0);
                kCommands[c].fnCheck();
                const int nBoxes = MessageBoxCount();
                nRefused += nBoxes > 0 || !saidDone[c]();
                if (!bInjected) {
                    EXPECT_EQ(0, nBoxes) << "a run without a fault: " << Boxes();
                    EXPECT_TRUE(saidDone[c]()) << "a run without a fault is done";
                    break;
                }
            }
            EXPECT_GT(nRefused, 0) << kCommands[c].pszName << " " << fault.pszName << ": " << n << " runs";
        }
    }
}

} // namespace
