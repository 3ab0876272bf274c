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

} // namespace
