// Firmware download to a simulated RCX that answers with its ROM only, from an S-record file, and
// the ROM upload into an S-record file, on a pseudo-terminal.
#include "transfer_fixture.h"

#include <fstream>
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
    ASSERT_TRUE(Transfer(4, WriteFirmware(600))) << AllBoxes();
    ASSERT_EQ(1u, MessagesWithOpcode(0x65).size());
    std::vector<int> ops = Opcodes();
    auto del = std::find(ops.begin(), ops.end(), 0x65);
    auto begin = std::find(ops.begin(), ops.end(), 0x75);
    EXPECT_LT(del, begin);
    EXPECT_TRUE(robot.HasFirmware());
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
    const int nBytes = 0x900;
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
