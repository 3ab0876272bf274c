// Firmware download to a simulated RCX that answers with its ROM only, from an S-record file, and
// the ROM upload into an S-record file, on a pseudo-terminal.
#include "core/file_locations.h"
#include "support/unreadable_paths.h"
#include "transfer_fixture.h"

#include <fstream>
#include <functional>
#include <numeric>

namespace {

using Bytes = std::vector<uint8_t>;

class FirmwareTransferTest : public TransferTest {
  protected:
    // A firmware file of nBytes from 0x8000 (start 0x8000) with the 0xB900 pattern in it.
    std::string WriteFirmware(int nBytes) {
        CImageBuffer image;
        image.Init(0x10000, 0);
        for (int i = 0; i < nBytes; ++i)
            image.SetByte(0x8000 + i, uint8_t(0x31 + i % 97));
        const Bytes pattern = {0xAE, 0x00, 0xB6, 0x80, 0x45};
        for (size_t i = 0; i < pattern.size(); ++i)
            image.SetByte(0xB900 + int(i), pattern[i]);
        image.nStartAddress = 0x8000;
        std::string strPath = compiler.PathOf("firm0309.lgo");
        EXPECT_TRUE(WriteSRecordFile(strPath, image, 0x8000, 0x8000 + nBytes - 1));
        return strPath;
    }
    // nBytes from nAt, the last nZeros of them 0, starting at nAt; no patch pattern.
    std::string WriteImage(int nAt, int nBytes, int nZeros) {
        CImageBuffer image;
        image.Init(0x10000, 0);
        for (int i = 0; i < nBytes; ++i)
            image.SetByte(nAt + i, i < nBytes - nZeros ? uint8_t(0x31 + i % 97) : 0);
        image.nStartAddress = nAt;
        std::string strPath = compiler.PathOf("image.mot");
        EXPECT_TRUE(WriteSRecordFile(strPath, image, nAt, nAt + nBytes - 1));
        return strPath;
    }
    std::vector<Bytes> MessagesWithOpcode(int nOpcode) const {
        std::vector<Bytes> out;
        for (const Bytes& msg : robot.Messages())
            if ((msg[0] & 0xF7) == nOpcode)
                out.push_back(msg);
        return out;
    }
};

TEST_F(FirmwareTransferTest, FirmwareGoesToARomOnlyRobotWithTheChecksumAndThePatch) {
    UseSimulatedRcx();
    robot.SetFirmware(false);
    const int nBytes = 0x3A00;
    std::string strPath = WriteFirmware(nBytes);
    ASSERT_TRUE(Transfer(4, strPath)) << AllBoxes();
    EXPECT_TRUE(Boxes().empty()) << AllBoxes();
    EXPECT_TRUE(robot.HasFirmware());
    EXPECT_EQ(1, robot.GoodFirmwareDownloads()) << "the robot's checksum matched";
    EXPECT_TRUE(MessagesWithOpcode(0x65).empty()) << "a ROM-only robot has no firmware to delete";

    // The begin with the start address and the checksum over the patched image.
    Bytes expected = robot.GetMemory(0x8000, size_t(nBytes));
    EXPECT_EQ(0x00, expected[0xB902 - 0x8000]) << "the byte at 0xB902 is sent as 0";
    int nSum = std::accumulate(expected.begin(), expected.end(), 0) & 0xFFFF;
    std::vector<Bytes> begins = MessagesWithOpcode(0x75);
    ASSERT_EQ(1u, begins.size());
    EXPECT_EQ((Bytes{begins[0][0], 0x00, 0x80, uint8_t(nSum), uint8_t(nSum >> 8), 0x00}), begins[0]);
    // The blocks: 300 bytes each with complementing on, numbered 1, 2, ..., and 0 for the last.
    std::vector<Bytes> blocks = MessagesWithOpcode(0x45);
    const size_t nBlocks = size_t((nBytes + 299) / 300);
    ASSERT_EQ(nBlocks, blocks.size());
    for (size_t i = 0; i < nBlocks; ++i) {
        int nNumber = blocks[i][1] | (blocks[i][2] << 8);
        EXPECT_EQ(i + 1 == nBlocks ? 0 : int(i + 1), nNumber) << i;
    }
    EXPECT_EQ(1u, MessagesWithOpcode(0xA5).size()) << "unlocked once";
    // The firmware image otherwise as in the file.
    EXPECT_EQ(0x31, expected[0]);
    EXPECT_EQ(0x45, expected[0xB904 - 0x8000]);
    EXPECT_TRUE(TransferLogHas("***=> Initializing after firmware download completed <***"));
    EXPECT_TRUE(TransferLogHas("***=> Loading SRecord RAM memory image file '" + strPath + "' <***"));
    EXPECT_EQ(100, nLastPercent) << strLastProgress;
}

TEST_F(FirmwareTransferTest, ARobotWithFirmwareHasItDeletedFirst) {
    UseSimulatedRcx();
    ASSERT_TRUE(Transfer(4, WriteFirmware(kMinimumFirmwareBytes))) << AllBoxes();
    ASSERT_EQ(1u, MessagesWithOpcode(0x65).size());
    std::vector<int> ops = Opcodes();
    auto del = std::find(ops.begin(), ops.end(), 0x65);
    auto begin = std::find(ops.begin(), ops.end(), 0x75);
    EXPECT_LT(del, begin);
    EXPECT_TRUE(robot.HasFirmware());
}

// Images too small to be any firmware are refused before the robot's firmware is deleted: it
// answers as before and takes programs. The smallest image taken is sent.
TEST_F(FirmwareTransferTest, AnImageSmallerThanAFirmwareLeavesTheRobotsFirmwareAlone) {
    UseSimulatedRcx();
    // The bytes are counted in the firmware's area, 0x8000 to 0xCBFF, as the file holds them:
    // trailing zeros count, bytes past the area do not.
    enum { kRefused, kTaken, kSent };
    const struct {
        const char* pszWhat;
        std::string strText; // empty: WriteFirmware of nBytes, or WriteImage when nAt is set
        int nBytes;
        int nAt, nZeros;
        int nOutcome;
    } kRows[] = {
        {"one byte", "S10480005526\nS90380007C\n", 0, 0, 0, kRefused},
        {"a loader's size", "", 600, 0, 0, kRefused},
        {"one byte short", "", kMinimumFirmwareBytes - 1, 0, 0, kRefused},
        {"the least", "", kMinimumFirmwareBytes, 0, 0, kTaken},
        {"the least, its last record zeros", "", kMinimumFirmwareBytes, 0x8000, 16, kSent},
        {"the least, past the firmware's area", "", kMinimumFirmwareBytes, 0xCC00, 0, kRefused},
        {"the least, its last byte past the area", "", kMinimumFirmwareBytes, 0xBC01, 0, kRefused},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszWhat);
        hook.Clear();
        robot.SetFirmware(true);
        robot.ClearHistory();
        const std::string strPath = !row.strText.empty() ? compiler.AddFile("one.mot", row.strText)
                                    : row.nAt            ? WriteImage(row.nAt, row.nBytes, row.nZeros)
                                                         : WriteFirmware(row.nBytes);
        const bool bDone = Transfer(4, strPath);
        if (row.nOutcome == kSent) {
            // Sent without its trailing zeros, as every firmware is: the simulated robot runs
            // only what came, so whether it runs is its own matter.
            EXPECT_EQ(1u, MessagesWithOpcode(0x75).size()) << AllBoxes();
            for (const std::string& strBox : Boxes())
                EXPECT_EQ(std::string::npos, strBox.find("is no firmware file")) << strBox;
            continue;
        }
        EXPECT_EQ(row.nOutcome == kTaken, bDone) << AllBoxes();
        EXPECT_TRUE(robot.HasFirmware());
        if (row.nOutcome == kTaken)
            continue;
        EXPECT_TRUE(MessagesWithOpcode(0x65).empty()) << "the firmware was deleted";
        EXPECT_TRUE(MessagesWithOpcode(0x75).empty());
        ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
        EXPECT_EQ(0u, Boxes()[0].find("'" + strPath + "' is no firmware file: ")) << Boxes()[0];
        EXPECT_NE(std::string::npos, Boxes()[0].find("The robot's firmware was left as it is."))
            << Boxes()[0];
        if (row.nBytes == 0) {
            EXPECT_EQ(
                "'" + strPath +
                    "' is no firmware file: it holds 1 of the at least 4096 bytes a firmware holds from "
                    "0x8000 to 0xCBFF. The robot's firmware was left as it is.",
                Boxes()[0]);
        }
    }
}

// The simulated robot runs an unlocked image only when it can be a firmware: after one byte it
// answers as its ROM alone, as a robot whose firmware does not work.
TEST_F(FirmwareTransferTest, ARobotGivenAnImageThatIsNoFirmwareAnswersWithItsRomAlone) {
    UseSimulatedRcx();
    robot.SetFirmware(false);
    CTestCommWindow* pWindow = Open(4, false);
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Connect(pWindow)) << AllBoxes();
    const struct {
        const char* pszWhat;
        int nBytes;
        bool bRuns;
    } kRows[] = {{"one byte", 1, false}, {"a firmware's least", kMinimumFirmwareBytes, true}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszWhat);
        robot.SetFirmware(false);
        Bytes image(size_t(row.nBytes), 0x55);
        const int nSum = std::accumulate(image.begin(), image.end(), 0) & 0xFFFF;
        const uint8_t begin[] = {0x75, 0x00, 0x80, uint8_t(nSum), uint8_t(nSum >> 8), 0x00};
        ASSERT_TRUE(pWindow->SendMessageAndGetReply(begin, 6, 2, 1));
        for (size_t nAt = 0; nAt < image.size(); nAt += 200) {
            const size_t n = std::min<size_t>(200, image.size() - nAt);
            Bytes block = {0x45, uint8_t(nAt + n == image.size() ? 0 : nAt / 200 + 1), 0, uint8_t(n),
                           uint8_t(n >> 8)};
            block.insert(block.end(), image.begin() + long(nAt), image.begin() + long(nAt + n));
            block.push_back(uint8_t(std::accumulate(block.begin() + 5, block.end(), 0)));
            ASSERT_TRUE(pWindow->SendMessageAndGetReply(block.data(), int(block.size()), 2, 1));
            EXPECT_EQ(0, uint8_t(pWindow->LinkReply()[1]));
        }
        const uint8_t unlock[] = {0xA5, 0x4C, 0x45, 0x47, 0x4F, 0xAE};
        ASSERT_TRUE(pWindow->SendMessageAndGetReply(unlock, 6, 26, 1));
        EXPECT_EQ(row.bRuns, robot.HasFirmware());
        EXPECT_EQ(row.bRuns, pWindow->RobotHasFirmware());
    }
    CloseActiveCommWindow();
}

TEST_F(FirmwareTransferTest, ABadFirmwareFileIsReportedWithItsLineAndNothingIsSent) {
    UseSimulatedRcx();
    robot.SetFirmware(false);
    std::string strPath = compiler.AddFile("bad.mot", "S0030000FC\nS1051234010203\n");
    EXPECT_FALSE(Transfer(4, strPath));
    ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
    EXPECT_EQ(0u, Boxes()[0].find("Failed to build image from SREC file.")) << Boxes()[0];
    EXPECT_NE(std::string::npos, Boxes()[0].find(": invalid checksum on line 2")) << Boxes()[0];
    EXPECT_TRUE(MessagesWithOpcode(0x75).empty());
    EXPECT_TRUE(MessagesWithOpcode(0x45).empty());
}

// A firmware file that cannot be read is refused as a missing one is, before the robot's firmware
// is deleted; so is a boot loader that cannot be read, which leaves the standard loading.
TEST_F(FirmwareTransferTest, AFileThatCannotBeReadIsRefusedBeforeTheFirmwareIsDeleted) {
    UseSimulatedRcx();
    const std::string strFirmware = WriteFirmware(kMinimumFirmwareBytes);
    std::vector<UnreadablePath> rows = MakeUnreadablePaths(compiler.PathOf("unreadable"));
    rows.push_back({"a missing file", compiler.PathOf("no-such.mot")});
    for (const UnreadablePath& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        hook.Clear();
        robot.SetFirmware(true);
        robot.ClearHistory();
        theSettings.FastDownloading = 0;
        EXPECT_FALSE(Transfer(4, row.strPath));
        ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
        EXPECT_EQ("Failed to build image from SREC file. '" + row.strPath + "' could not be read.",
                  Boxes()[0]);
        EXPECT_TRUE(MessagesWithOpcode(0x65).empty()) << "the firmware was deleted";
        EXPECT_TRUE(robot.HasFirmware());

        // The same path as the boot loader's file.
        hook.Clear();
        robot.ClearHistory();
        theSettings.FastDownloading = 1;
        SaveFileLocation(row.strPath, FLOC_FastLoadFW2400FileName);
        transferShell.log.DeleteContents();
        EXPECT_TRUE(Transfer(4, strFirmware)) << AllBoxes();
        ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
        EXPECT_EQ("Couldn't load fast loader file '" + row.strPath +
                      "' from disk. Standard loading will be used.",
                  Boxes()[0]);
        const std::vector<std::string> log = MessageLogLines(transferShell.log);
        auto lineWith = [&](const std::string& strText) {
            return std::find_if(log.begin(), log.end(),
                                [&](const std::string& s) { return s.find(strText) != std::string::npos; });
        };
        EXPECT_LT(lineWith("Couldn't load fast loader file"), lineWith("Deleting existing firmware"))
            << "the loader was read before the firmware was deleted";
        EXPECT_EQ(1u, MessagesWithOpcode(0x75).size()) << "only the firmware's download began";
        EXPECT_TRUE(robot.HasFirmware());
    }
    theSettings.FastDownloading = 0;
}

// The boot loader's box is shown before the firmware is deleted: the worker waits for it.
TEST_F(FirmwareTransferTest, TheBootLoaderMessageIsShownBeforeTheFirmwareIsDeleted) {
    UseSimulatedRcx();
    const std::string strFirmware = WriteFirmware(kMinimumFirmwareBytes);
    class CDeleteCountingHook : public platform::CScriptedModalHook {
      public:
        explicit CDeleteCountingHook(std::function<void()> fn) : m_fn(std::move(fn)) {}
        platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
            m_fn();
            return CScriptedModalHook::Ask(request);
        }

      private:
        std::function<void()> m_fn;
    };
    // The user reads the box and goes on, or cancels the transfer while it is up: then the
    // firmware stays.
    for (const bool bCancel : {false, true}) {
        SCOPED_TRACE(bCancel ? "cancelled at the box" : "read and went on");
        std::vector<size_t> deletesAtBox;
        // While the box is up the robot takes no message: a worker that went on would be seen here.
        CDeleteCountingHook counting([&] {
            robot.WaitForMessages(robot.Messages().size() + 2, 300);
            deletesAtBox.push_back(MessagesWithOpcode(0x65).size());
            if (bCancel)
                GetActiveCommWindowDlg()->AbortOperation();
        });
        theSettings.FastDownloading = 1;
        SaveFileLocation(compiler.PathOf("no-such-loader.mot"), FLOC_FastLoadFW2400FileName);
        robot.SetFirmware(true);
        robot.ClearHistory();
        EXPECT_EQ(!bCancel, Transfer(4, strFirmware));
        theSettings.FastDownloading = 0;
        const std::vector<std::string> boxes = Unwrapped(counting.Texts());
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(0u, boxes[0].find("Couldn't load fast loader file '")) << boxes[0];
        EXPECT_EQ((std::vector<size_t>{0}), deletesAtBox) << "the firmware was deleted before the box showed";
        EXPECT_EQ(bCancel ? 0u : 1u, MessagesWithOpcode(0x65).size());
        EXPECT_TRUE(robot.HasFirmware());
    }
}

TEST_F(FirmwareTransferTest, TheRomUploadReadsSixteenKilobytesIntoAnSRecordFile) {
    UseSimulatedRcx();
    robot.SetFirmware(false);
    Bytes rom(0x4000);
    for (size_t i = 0; i < rom.size(); ++i)
        rom[i] = uint8_t(i * 13 + (i >> 8));
    robot.SetMemory(0, rom);
    std::string strPath = compiler.PathOf("RCXROM.h");
    ASSERT_TRUE(Transfer(3, strPath)) << AllBoxes();
    std::vector<Bytes> reads = MessagesWithOpcode(0xE6);
    ASSERT_EQ(164u, reads.size());
    EXPECT_EQ(100, reads.front()[5]);
    EXPECT_EQ(84, reads.back()[5]) << "the last message reads the rest";
    EXPECT_EQ((Bytes{reads.back()[0], 0xAC, 0x3F, 0, 0, 84}), reads.back()) << "from 0x3FAC";

    std::ifstream file(strPath);
    std::vector<std::string> lines;
    for (std::string strLine; std::getline(file, strLine);)
        lines.push_back(strLine);
    ASSERT_EQ(1026u, lines.size());
    EXPECT_EQ("S0", lines.front().substr(0, 2));
    EXPECT_EQ("S9", lines.back().substr(0, 2));
    CImageBuffer back;
    std::string strError;
    ASSERT_TRUE(ReadSRecordFile(back, strPath, strError, false)) << strError;
    for (int a = 0; a < 0x4000; ++a)
        ASSERT_EQ(rom[size_t(a)], back.GetByte(a)) << a;
    EXPECT_EQ(100, nLastPercent);
}

} // namespace

// On a line that loses one byte in a hundred, a firmware download is done only with the whole
// firmware on the robot and answering; otherwise it fails with boxes that say why.
TEST_F(FirmwareTransferTest, ANoisyLineDownloadsTheWholeFirmwareOrSaysWhyItFailed) {
    UseSimulatedRcx();
    const int nBytes = kMinimumFirmwareBytes;
    const std::string strPath = WriteFirmware(nBytes);
    int nDone = 0;
    for (uint32_t nSeed = 1; nSeed <= 8; ++nSeed) {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        hook.Clear();
        robot.SetFirmware(true);
        robot.SetMemory(0x8000, Bytes(size_t(nBytes), 0));
        const int nGood = robot.GoodFirmwareDownloads();
        robot.SetLineLoss(100, nSeed);
        const bool bDone = Transfer(4, strPath);
        robot.SetLineLoss(0);
        if (bDone) {
            ++nDone;
            EXPECT_TRUE(robot.HasFirmware());
            EXPECT_EQ(nGood + 1, robot.GoodFirmwareDownloads());
            EXPECT_EQ(0x31, robot.GetMemory(0x8000, 1)[0]);
        } else {
            EXPECT_FALSE(Boxes().empty()) << "a failed download says so";
            for (const std::string& strBox : Boxes())
                EXPECT_EQ(std::string::npos, strBox.find(" ''")) << "a reason is named: " << strBox;
        }
    }
    EXPECT_GT(robot.LineBytesLost(), 0);
    // A 300-byte block sent with complements seldom crosses such a line whole: most runs fail.
    RecordProperty("done", nDone);
}
