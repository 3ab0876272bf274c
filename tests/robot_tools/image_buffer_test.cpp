// Memory images and S-record files: line decoding with its result codes, the reader's messages
// with line numbers, the firmware relocation trailer (bounds-checked), the writer, the code patches
// and the percent the transfer window shows.
#include "platform/files.h"
#include "robot_tools/image_buffer.h"
#include "robot_tools/transfer_window.h"
#include "support/compile_helper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// A record line with its checksum, as a file would have it.
std::string Record(int nType, uint32_t nAddress, const std::vector<uint8_t>& data) {
    int nResult = 0;
    std::string strLine = FormatSRecordLine(nType, nAddress, data.data(), int(data.size()), nResult);
    EXPECT_EQ(SREC_OK, nResult);
    return strLine;
}

std::string WithChecksum(const std::string& strLine, int nDelta) {
    std::string s = strLine.substr(0, strLine.size() - 1); // without "\n"
    int nChecksum = std::stoi(s.substr(s.size() - 2), nullptr, 16);
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02X", (nChecksum + nDelta) & 0xFF);
    return s.substr(0, s.size() - 2) + buffer;
}

class ImageBufferTest : public ::testing::Test {
  protected:
    void SetUp() override { strFolder = MakeTempFolder(); }
    void TearDown() override { RemoveFolder(strFolder); }
    std::string Write(const std::string& strName, const std::string& strText) {
        std::string strPath = strFolder + "/" + strName;
        std::ofstream(strPath, std::ios::binary) << strText;
        return strPath;
    }
    std::string strFolder;
};

TEST(SRecordLineTest, DecodingGivesTheResultCodeOfEachFault) {
    const std::string strGood = Record(1, 0x1234, {0x01, 0x02, 0x03});
    const std::string strLine = strGood.substr(0, strGood.size() - 1);
    struct Row {
        std::string strLine;
        int nExpected;
    } rows[] = {
        {strLine, SREC_OK},
        {"", SREC_NULL_STRING},
        {"S1", SREC_INVALID_HEADER},
        {"X1061234010203AE", SREC_INVALID_HEADER},
        {"S4061234010203AE", SREC_INVALID_TYPE},
        {"S6061234010203AE", SREC_INVALID_TYPE},
        {strLine.substr(0, strLine.size() - 2), SREC_TOO_SHORT},
        {strLine + "00", SREC_TOO_LONG},
        {"S1FF" + std::string(2 * 255, '0'), SREC_TOO_LONG}, // more than 37 bytes
        {WithChecksum(strGood, 1), SREC_INVALID_CHECKSUM},
        {"S10612G4010203AE", SREC_BAD_DIGIT},
        // The firmware files' records in 0xD600 .. 0xD6FF carry any checksum.
        {WithChecksum(Record(1, 0xD600, {0xAA}), 1), SREC_OK},
        {WithChecksum(Record(1, 0xD6FF, {0xAA}), 3), SREC_OK},
        {WithChecksum(Record(1, 0xD700, {0xAA}), 1), SREC_INVALID_CHECKSUM},
    };
    for (const Row& row : rows) {
        CSRecord record;
        EXPECT_EQ(row.nExpected, DecodeSRecordLine(row.strLine, record)) << row.strLine;
    }
    CSRecord record;
    ASSERT_EQ(SREC_OK, DecodeSRecordLine(strLine, record));
    EXPECT_EQ(1, record.nType);
    EXPECT_EQ(0x1234u, record.nAddress);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), record.data);
    EXPECT_STREQ("unknown error", SRecordResultText(SREC_BAD_DIGIT));
}

TEST_F(ImageBufferTest, ABadFileIsRefusedWithItsMessageAndLineNumber) {
    const std::string strS0 = Record(0, 0, {'f', 'w'});
    const std::string strS1 = Record(1, 0x8000, {1, 2, 3, 4});
    struct Row {
        std::string strText;
        std::string strExpected; // after "<path>: "
    } rows[] = {
        {strS0 + "\n  \t\n" + WithChecksum(strS1, 2) + "\n", "invalid checksum on line 4"},
        {strS0 + Record(1, 0xFFFE, {1, 2}), "address out of bounds on line 2"},
        {strS0 + strS1 + Record(5, 0x0002, {}), "Unknown SRecord type '5' on line 3"},
        {strS0 + "S1\n", "invalid header on line 2"},
        {"S9\x01\x02\n", "unknown error on line 1"},
    };
    for (const Row& row : rows) {
        std::string strPath = Write("bad.mot", row.strText);
        CImageBuffer image;
        std::string strError;
        EXPECT_FALSE(ReadSRecordFile(image, strPath, strError, true)) << row.strExpected;
        EXPECT_EQ(strPath + ": " + row.strExpected, strError);
    }
    CImageBuffer image;
    std::string strError = "x";
    EXPECT_FALSE(ReadSRecordFile(image, strFolder + "/missing.mot", strError, true));
    EXPECT_EQ("", strError) << "an unopened file has no error text";
}

TEST_F(ImageBufferTest, TheRelocationTrailerMovesTheCodeFromF002) {
    // The word at 0xF000 points at 0x9000, which holds the destination 0xA000.
    std::string strText = Record(1, 0x8000, {0x11, 0x22}) + Record(1, 0x9000, {0xA0, 0x00, 0x00, 0x00}) +
                          Record(1, 0xF000, {0x90, 0x00, 0x55, 0x66, 0x77}) + Record(9, 0x8000, {});
    CImageBuffer image;
    std::string strError;
    ASSERT_TRUE(ReadSRecordFile(image, Write("fw.mot", strText), strError, true)) << strError;
    EXPECT_EQ(0x8000, image.nStartAddress);
    EXPECT_EQ(0x55, image.GetByte(0xA000));
    EXPECT_EQ(0x77, image.GetByte(0xA002));
    EXPECT_EQ(0, image.GetByte(0xF002)) << "the block is moved, not copied";
    EXPECT_EQ(0xA002, image.GetWord(0x9002)) << "the moved block's last address at P + 2";
    EXPECT_EQ(0xA003, image.nEndMark);
    EXPECT_EQ(uint16_t(0x11 + 0x22 + 0xA0 + 0xA0 + 0x02 + 0x55 + 0x66 + 0x77), image.nChecksum);

    // Without the relocation flag, or with the end mark below 0xF002, nothing moves.
    ASSERT_TRUE(ReadSRecordFile(image, Write("fw.mot", strText), strError, false));
    EXPECT_EQ(0x55, image.GetByte(0xF002));
    ASSERT_TRUE(ReadSRecordFile(image, Write("small.mot", Record(1, 0x8000, {1, 2, 3})), strError, true));
    EXPECT_EQ(0x8003, image.nEndMark);

    // A destination that would put the block beyond the image is refused, not written past it.
    std::string strFar =
        Record(1, 0x9000, {0xFF, 0xFA}) + Record(1, 0xF000, {0x90, 0x00, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(ReadSRecordFile(image, Write("far.mot", strFar), strError, true));
    EXPECT_NE(std::string::npos, strError.find("address out of bounds on line 2")) << strError;
}

TEST_F(ImageBufferTest, WrittenFilesHaveTheNameTheRecordsAndTheStartAndReadBack) {
    CImageBuffer image;
    image.Init(0x10000, 0);
    for (int a = 0; a < 0x4000; ++a)
        image.SetByte(a, uint8_t(a * 7));
    image.nStartAddress = 0x1234;
    std::string strPath = strFolder + "/RCXROM.h";
    ASSERT_TRUE(WriteSRecordFile(strPath, image, 0x0000, 0x3FFF));
    std::ifstream file(strPath);
    std::vector<std::string> lines;
    for (std::string strLine; std::getline(file, strLine);)
        lines.push_back(strLine);
    ASSERT_EQ(1026u, lines.size()) << "S0, 1,024 S1 records, S9";
    EXPECT_EQ(Record(0, 0, {'R', 'C', 'X', 'R', 'O', 'M', '.', 'h'}), lines.front() + "\n");
    EXPECT_EQ(Record(9, 0x1234, {}), lines.back() + "\n");
    for (size_t i = 1; i <= 1024; ++i)
        ASSERT_EQ("S113", lines[i].substr(0, 4)) << "16 data bytes, line " << i;
    CImageBuffer back;
    std::string strError;
    ASSERT_TRUE(ReadSRecordFile(back, strPath, strError, false)) << strError;
    for (int a = 0; a < 0x4000; ++a)
        ASSERT_EQ(image.GetByte(a), back.GetByte(a)) << a;
    EXPECT_EQ(0x1234, back.nStartAddress);

    // A failed write keeps the file that was there.
    platform::SetFileWriteFaults({1, 0, 0, false, false});
    EXPECT_FALSE(WriteSRecordFile(strPath, image, 0, 15));
    platform::SetFileWriteFaults({});
    std::ifstream again(strPath);
    std::string strFirst;
    std::getline(again, strFirst);
    EXPECT_EQ(lines.front(), strFirst);
}

TEST(ImageTest, TrimCompareAndPatches) {
    CImageBuffer zeros;
    zeros.Init(100, 10);
    for (int a = 10; a < 20; ++a)
        zeros.SetByte(a, 0);
    zeros.nEndMark = 20;
    zeros.TrimEnd();
    EXPECT_EQ(11, zeros.nEndMark) << "stops one above the base";

    CImageBuffer a, b;
    a.Init(10, 0);
    b.Init(10, 0);
    for (int i = 0; i < 4; ++i) {
        a.SetByte(i, i == 0 ? 0 : uint8_t(i));
        if (i > 0)
            b.SetByte(i, uint8_t(i));
    }
    a.nEndMark = b.nEndMark = 4;
    EXPECT_TRUE(a.Compare(b)) << "the lower image holds only zeros below the other's first byte";
    b.SetByte(3, 9);
    EXPECT_FALSE(a.Compare(b));
    EXPECT_FALSE(a.MoveBlock(0, 3, 8)) << "a move beyond the image is refused";

    // Pattern 2 with its "any" word, at an even address from 0x8000.
    const std::vector<int> pattern = {0x0D45, 0x6858, 0x1800, 0x6E08, 0xFA00, 0x0904, 0x6858, 0xA8FF,
                                      0x4304, 0x5A00, 0x1234, 0x0900, 0x6F00, 0xF800, 0x5900};
    CImageBuffer firmware;
    firmware.Init(65535, 0);
    for (size_t i = 0; i < pattern.size(); ++i)
        firmware.SetWord(0x8010 + 2 * int(i), pattern[i]);
    firmware.nEndMark = 0x8100;
    ASSERT_TRUE(ApplyFirmwarePatches(firmware));
    EXPECT_EQ(0x6859, firmware.GetWord(0x8012));
    EXPECT_EQ(0x0000, firmware.GetWord(0x8010 + 2 * 14));
    EXPECT_EQ(firmware.Checksum(0x8000, 0x8100), firmware.nChecksum);
    EXPECT_FALSE(ApplyFirmwarePatches(firmware)) << "nothing left to patch";
}

TEST(TransferPercentTest, TheNearestWholePercentAndNoDivisionByAnEmptyRange) {
    struct Row {
        int nPos, nMin, nMax, nExpected;
    } rows[] = {
        {0, 0, 100, 0},
        {1, 0, 3, 33},
        {2, 0, 3, 67},
        {3, 0, 3, 100},
        {5, 0, 3, 166},
        {0x8000, 0x8000, 0x9000, 0},
        {0x8800, 0x8000, 0x9000, 50},
        {0, 0, 0, 0},
        {5, 5, 5, 0},
        {6, 5, 5, 100},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.nExpected, ProgressPercent(row.nPos, row.nMin, row.nMax))
            << row.nPos << " in " << row.nMin << ".." << row.nMax;
}

} // namespace

namespace {

// The text with each "\n" replaced by the given line end.
std::string WithLineEnds(std::string strText, const std::string& strEnd) {
    std::string s;
    for (char c : strText)
        s += c == '\n' ? strEnd : std::string(1, c);
    return s;
}

} // namespace

// CR LF, LF and a lone CR each end a line, as in the settings files: the records read the same,
// and a fault is reported on the line the user counts.
TEST_F(ImageBufferTest, EveryLineEndOfATextFileEndsARecord) {
    const std::string strText = Record(0, 0, {'f', 'w'}) + Record(1, 0x8000, {1, 2, 3, 4}) +
                                Record(1, 0x8004, {5, 6}) + "\n" + Record(9, 0x8000, {});
    for (const char* pszEnd : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::Message()
                     << "line end " << int(pszEnd[0]) << " " << std::string(pszEnd).size());
        CImageBuffer image;
        std::string strError;
        ASSERT_TRUE(ReadSRecordFile(image, Write("fw.mot", WithLineEnds(strText, pszEnd)), strError, true))
            << strError;
        EXPECT_EQ(0x8006, image.nEndMark);
        EXPECT_EQ(0x8000, image.nStartAddress);
        EXPECT_EQ(6, image.GetByte(0x8005));
        const std::string strBad =
            Record(0, 0, {'f', 'w'}) + "\n" + WithChecksum(Record(1, 0x8000, {1}), 1) + "\n";
        const std::string strPath = Write("bad.mot", WithLineEnds(strBad, pszEnd));
        EXPECT_FALSE(ReadSRecordFile(image, strPath, strError, true));
        EXPECT_EQ(strPath + ": invalid checksum on line 3", strError);
    }
}

// The bytes this process has read from files so far.
size_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string strKey;
    size_t nValue = 0;
    while (io >> strKey >> nValue)
        if (strKey == "rchar:")
            return nValue;
    return 0;
}

// A file of one very long line is refused as soon as the line is longer than any record can be:
// the reader takes no more of it than a buffer's worth, as the bytes the process read tell.
TEST_F(ImageBufferTest, AnOverlongLineIsRefusedWithoutReadingItWhole) {
    struct Row {
        std::string strStart; // then 'F' to the end of the file
        std::string strExpected;
    } rows[] = {
        {"S1FF8000", "line too long on line 1"},
        {Record(0, 0, {'f', 'w'}) + "  S113", "line too long on line 2"},
        {"\r\r\rX", "invalid header on line 4"},
    };
    constexpr size_t kLine = size_t(32) << 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.strExpected);
        const std::string strPath = Write("line.mot", row.strStart + std::string(kLine, 'F'));
        CImageBuffer image;
        std::string strError;
        const size_t nBefore = BytesReadSoFar();
        EXPECT_FALSE(ReadSRecordFile(image, strPath, strError, true));
        const size_t nRead = BytesReadSoFar() - nBefore;
        EXPECT_EQ(strPath + ": " + row.strExpected, strError);
        EXPECT_GT(nRead, 0u) << "the bytes read are counted";
        EXPECT_LT(nRead, size_t(4) << 20) << "the line was read on after it could be no record";
    }
}
