/*
 * Checks the texts that the message log shows for messages and replies, the reply length expected
 * for an opcode, and the words for clear-items flags. Most tests are tables that call a describing
 * function directly and compare the whole string, so spacing counts, trailing spaces included. One
 * test goes through a serial tower link instead and reads the lines back from the fixture's log.
 * Platform, tracing and operand names come from process-wide state, which a test sets before the
 * call that depends on it.
 */
#include "core/opcodes.h"
#include "link/link_names.h"
#include "link/message_log.h"
#include "link/serial_link.h"
#include "link_fixture.h"

#include <vector>

namespace {

using MessageLogTest = LinkTest;

// The message starts with its opcode, and the vector's size is passed on as the message length, so
// a row must list every byte.
struct DescribeRow {
    std::vector<uint8_t> msg;
    const char* pszText;
};

TEST_F(MessageLogTest, MessageDescriptions) {
    // Numbers of several bytes are sent low byte first: in the StartTaskDL row, 10 01 is 0x0110,
    // or 272. A 16-bit value is sign-extended, so FF FF in the long SetSourceValue row shows as -1
    // and 0xFFFFFFFF. An operand with source 2 prints as a bare number, as 02 10 00 gives '16',
    // while source 5 prints as '5:1'. An opcode without a description, such as 0xA3, still gets
    // its length and bytes.
    const DescribeRow rows[] = {
        {{opcGetValue, 0x05, 0x01}, "H **<GetValue>** Read '5:1'; length 3; S: 12 05 01 "},
        {{opcGet4ByteValue, 0x02, 0x10, 0x00}, "H **<Get4ByteValue>** Read '16'; length 4; S: 04 02 10 00 "},
        {{opcSetSourceValue, 0x21, 0x12, 0x02, 0x07, 0x00},
         "H **<SetSourceValue>** <33:18> = 7(0x7); length 6; S: 05 21 12 02 07 00 "},
        {{opcSetSourceValue, 0x21, 0x13, 0x05, 0x01, 0x00},
         "H **<SetSourceValue>** <33:19> = 5:1(1 0x1); length 6; S: 05 21 13 05 01 00 "},
        {{opcSetSourceValueLong, 0x18, 0x3D, 0x00, 0x02, 0xFF, 0xFF},
         "H **<SetSourceValue>** <24:61> = -1(0xFFFFFFFF); length 7; S: D3 18 3D 00 02 FF FF "},
        {{opcStartTaskDL, 0x00, 0x03, 0x00, 0x10, 0x01},
         "H **<StartTaskDL>**; Number 3; Size 272; length 6; S: 25 00 03 00 10 01 "},
        {{0x35, 0x00, 0x02, 0x00, 0x08, 0x00},
         "H **<StartProcDL>**; Number 2; Size 8; length 6; S: 35 00 02 00 08 00 "},
        {{opcTransferData, 0x01, 0x00, 0x02, 0x00, 0xAA, 0xBB, 0x65},
         "H **<TransferData>**; index 1(0x01); size 2(0x02); length 8; S: 45 01 00 02 00 AA BB 65 "},
        {{opcUploadMemoryContents, 0x00, 0x80, 0x10},
         "H **<uploadMemoryContents>**; Address 0x8000 for 16(0x10) bytes; length 4; S: 63 00 80 10 "},
        {{opcSystemFunction, 0x19},
         "H **<SystemFunction>**; Function: <sysFuncBulkSysParms [0x19]>; length 2; S: 67 19 "},
        {{opcSystemFunction, 0x16}, "H **<SystemFunction>**; Function: <22 [0x16]>; length 2; S: 67 16 "},
        {{opcStartFWDL, 0x00, 0x80, 0x34, 0x12, 0x00},
         "H **<StartFWDL>**; StartAddress 32768(0x8000); Checksum 4660(0x1234); length 6; S: 75 00 80 34 12 "
         "00 "},
        {{opcSetMessageWordMailbox, 0x01, 0x02},
         "H **<setMessageWordMailbox>**; (Message   3(0x03)); length 3; S: A2 01 02 "},
        {{0xA3, 0x00}, "H ; length 2; S: A3 00 "},
        {{opcUploadDatalog, 0x05, 0x00, 0x0A, 0x00},
         "H **<uploadDatalog>**; index 5 for 10 entries; length 5; S: A4 05 00 0A 00 "},
        {{opcSetMessageWordParm, 0x01, 0x00, 0xFF, 0xFF},
         "H **<setMessageWordParm>**; (Message   1(0x01), Parm: -1(0xFFFF)); length 5; S: B3 01 00 FF FF "},
        {{opcClearAllItems, 0x45, 0x01},
         "H **<clearAllItems>**; Clear Timers, Motors, Variables, ResetPgm, (0x0145); length 3; S: C7 45 "
         "01 "},
        {{opcUploadGlobals, 0x00, 0x05, 0x03},
         "H **<uploadGlobals>**; Global 5 for 3 entries; length 4; S: D4 00 05 03 "},
        {{opcDebugSuspendResume, 0x31, 0x00},
         "H **<DebugSuspendResume>** mode: <debugSuspend - 0>; length 3; S: E2 31 00 "},
        {{opcDebugSuspendResume, 0x0C, 0x07},
         "H **<DebugSuspendResume>** mode: <debugBad - 7>; length 3; S: E2 0C 07 "},
        {{opcUploadMemoryContentsBig, 0x00, 0x10, 0x00, 0x00, 0x20},
         "H **<uploadMemoryContentsBig>**; Address 0x00001000 for 32(0x20) bytes; length 6; S: E6 00 10 00 "
         "00 20 "},
        {{opcSetMessage2WordParm, 0x02, 0x00, 0x05, 0x00, 0xFE, 0xFF},
         "H **<setMessage2WordParm>**; (Message   2(0x02), Parms: 5, -2); length 7; S: F0 02 00 05 00 FE "
         "FF "},
        {{opcStopAllTasks}, "H **<StopAllTasks>** ; length 1; S: 50 "},
        {{opcAlive}, "H **<Alive>** ; length 1; S: 10 "},
    };
    for (const DescribeRow& row : rows) {
        std::string strText;
        // "H " is the text put in front and "S" the label before the byte dump. The opcode is
        // passed separately from the bytes because the two can differ, as the next test shows.
        DescribeMessageForLog(row.msg[0], int(row.msg.size()), row.msg.data(), strText, "H ", "S");
        EXPECT_EQ(row.pszText, strText);
    }
}

TEST_F(MessageLogTest, FlippedOpcodeMemoryWriteAndLongMessages) {
    std::string strText;
    const uint8_t alive[] = {opcAlive};
    // The opcode passed is 0x18 while the message holds 0x10. The dump then shows both, the passed
    // one first and the message's own in brackets. strText is reused through this test, so each
    // call has to replace its content, not append to it.
    DescribeMessageForLog(0x18, 1, alive, strText, "H ", "S");
    EXPECT_EQ("H **<Alive>** ; length 1; S: 18(10) ", strText);

    const uint8_t write[] = {opcWriteProgramMemoryContents, 0x00, 0x20, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03};
    // A memory write has a layout of its own: neither the "H " prefix, the length nor the "S"
    // label appears. The six header bytes (opcode, four address bytes, count) stay on the first
    // line and the data goes on the next.
    DescribeMessageForLog(opcWriteProgramMemoryContents, 9, write, strText, "H ", "S");
    EXPECT_EQ("**<writeProgramMemoryContents>**; Address 0x00002000 for 3(0x03) bytes. E3 00 20 00 00 03  "
              "\n            01 02 03  ",
              strText);

    std::vector<uint8_t> data(250);
    // Each byte holds its own index, so the dump itself shows where a line breaks and where the
    // output is cut. Byte 0 is then overwritten with the opcode.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    data[0] = opcTransferData;
    DescribeMessageForLog(opcTransferData, 250, data.data(), strText, "", "S");
    // Keeps only the byte dump: in this message's text the first ": " is the one after the label.
    std::string strBytes = strText.substr(strText.find(": ") + 2);
    EXPECT_EQ(0u, strBytes.find("45  ...\n            01 02 "));
    // The opcode stands alone on the first line, so the first full line holds bytes 0x01 to 0x20,
    // which is 32, and the next starts at 0x21.
    EXPECT_NE(std::string::npos, strBytes.find("20 \n            21 22 ")) << "32 bytes a line";
    // 0xC8 is 200, so the opcode and 200 data bytes are shown before the dots.
    EXPECT_EQ("C7 C8 ...", strBytes.substr(strBytes.size() - 9)) << "bytes after 200 are cut";
    // Seventeen bytes are enough to move the data below the opcode, though the 8-byte transfer in
    // the table above stays on one line. Nothing is cut here, so the text ends with the last byte,
    // 0x10.
    data.resize(17);
    DescribeMessageForLog(opcTransferData, 17, data.data(), strText, "", "S");
    EXPECT_EQ("10 ", strText.substr(strText.size() - 3));
    EXPECT_NE(std::string::npos, strText.find("45  ...\n            01"));
}

TEST_F(MessageLogTest, ReplyDescriptions) {
    struct Row {
        std::vector<uint8_t> msg;
        std::vector<uint8_t> reply;
        const char* pszSettings;
        const char* pszText;
    } rows[] = {
        {{opcGetValue, 0x00, 0x05},
         {0xED, 0x34, 0x12},
         "",
         "R **<Reply to 'GetValue'>** (Value: 4660/0x1234); length 3: ED 34 12 "},
        {{opcGetValue, 0x00, 0x05},
         {0xED, 0x00, 0x00},
         "",
         "R **<Reply to 'GetValue'>** (Value: 0); length 3: ED 00 00 "},
        {{opcGet4ByteValue, 0x00, 0x05, 0x00},
         {0xFB, 0x01, 0x00, 0x01, 0x00},
         "S",
         "R **<Reply to 'Get4ByteValue'>** (Value: 65537/0x10001); length 5; S: FB 01 00 01 00 "},
        {{opcAlive}, {0xEF}, "", "R **<Reply to 'Alive'>**; length 1: EF "},
        // The firmware's mask is taken off the odd bytes for display.
        {{opcUploadGlobals, 0x00, 0x00, 0x01},
         {0x2B, uint8_t(0x07 ^ kReplyMask), 0x00},
         "",
         "R **<Reply to 'uploadGlobals'>**; length 3: 2B 07 00 "},
    };
    for (const Row& row : rows) {
        std::string strText;
        // The request is passed along with the reply because it names the reply and decides how
        // its bytes are read. In these rows a reply starts with the complement of the request's
        // opcode, such as 0xED for 0x12. Its value is low byte first: 34 12 is 0x1234, or 4660,
        // and a zero value is shown without hex. Empty settings drop the label and its semicolon.
        DescribeReplyForLog(row.msg.data(), int(row.msg.size()), int(row.reply.size()), row.reply.data(),
                            strText, "R ", row.pszSettings);
        EXPECT_EQ(row.pszText, strText);
    }
}

TEST_F(MessageLogTest, OutgoingMessageLinePerAttempt) {
    CCommLinkSerialTower tower;
    // A new tower has no valid baud index, so one is set to get "2.4K" into the line.
    tower.nBaudIndex = 0;
    const uint8_t msg[] = {opcGetValue, 0x05, 0x01};
    tower.LogOutgoingMessage(1, 3, msg, true);
    // The first argument counts attempts from 1, so attempt 3 is logged as retry 2. The last
    // argument picks Complement ON or OFF for this line.
    tower.LogOutgoingMessage(3, 3, msg, false);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("", lines[0]);
    EXPECT_EQ("Send  Message **<GetValue>** Read '5:1'; length 3; Complement ON 2.4K: 12 05 01", lines[1]);
    EXPECT_EQ("Retry (2) of Message **<GetValue>** Read '5:1'; length 3; Complement OFF 2.4K: 12 05 01",
              lines[3]);
    // The four earlier lines must go first, or the check for an empty log could not pass. With
    // tracing off, not even the blank line before a message is written.
    ClearLog();
    theSettings.bTraceTowerMessages = 0;
    tower.LogOutgoingMessage(1, 3, msg, true);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(MessageLogTest, NamesComeFromTheRegisteredServices) {
    LinkNamingServices services;
    // The first argument is ignored. Source 2 stays a plain number and other sources become "var"
    // and the value, so the bytes 00 07 read as 'var7'.
    services.pfnOperandName = [](int, int nSource, int32_t nValue) {
        return nSource == 2 ? std::to_string(nValue) : "var" + std::to_string(nValue);
    };
    LinkNamingServices previous = SetLinkNamingServices(services);
    const uint8_t msg[] = {opcGetValue, 0x00, 0x07};
    std::string strText;
    DescribeMessageForLog(opcGetValue, 3, msg, strText, "", "");
    // An empty label still leaves its separators, which gives "; : " before the bytes.
    EXPECT_EQ("**<GetValue>** Read 'var7'; length 3; : 12 00 07 ", strText);
    // The services are process-wide. With these still set, an operand that other tests expect as
    // '5:1' would read 'var1'.
    SetLinkNamingServices(previous);
}

TEST_F(MessageLogTest, ReplyLengths) {
    struct Row {
        int nPlatform;
        uint8_t nOpcode;
        int nLength;
    } rows[] = {{PLATFORM_RCX, 0x10, 1},  {PLATFORM_RCX, 0x12, 3},   {PLATFORM_RCX, 0x1A, 3},
                {PLATFORM_RCX, 0x04, 5},  {PLATFORM_RCX, 0xF0, 7},   {PLATFORM_RCX, 0x15, 9},
                {PLATFORM_RCX, 0xA5, 26}, {PLATFORM_RCX, 0x20, 189}, {PLATFORM_RCX, 0x35, 2},
                {PLATFORM_NXT, 0x35, 1},  {PLATFORM_RCX, 0xB6, 61},  {PLATFORM_NXT, 0xB6, 101},
                {PLATFORM_RCX, 0xE3, 1},  {PLATFORM_RCX, 0xD6, 19},  {PLATFORM_RCX, 0xF7, 2}};
    for (const Row& row : rows) {
        // The length depends on the platform setting as well as on the opcode: 0x35 gives 2 on RCX
        // and 1 on NXT. The length includes the reply's first byte, so 0x12 with its two value
        // bytes gives 3.
        theSettings.PlatformType = row.nPlatform;
        EXPECT_EQ(row.nLength, ReplyLengthForOpcode(row.nOpcode)) << int(row.nOpcode);
    }
}

// The log's description of a clear-items message and a window's "Clearing" trace name the same
// bits in orders of their own; bit 0x80 is relays and datalog together in the trace only.
TEST_F(MessageLogTest, ClearItemsWordsInEachTextsOrder) {
    // Each word brings its own ", ", the last one too. Bits without a word are passed over: 0x0102
    // gives only ResetPgm, and 0x0E00 gives nothing in either text.
    const struct {
        int nFlags;
        const char* pszMessage;
        const char* pszClearing;
    } rows[] = {
        {0x0000, "", ""},
        {0x01FF, "Timers, Motors, Variables, Stack, Events, BkPts, ResetPgm, ",
         "Timers, Variables, Stack, Events, BkPts, ResetPgm, Relays, Motors, Datalog, "},
        {0x0041, "Timers, Motors, ", "Timers, Motors, "},
        {0x0080, "", "Relays, Datalog, "},
        {0x0102, "ResetPgm, ", "ResetPgm, "},
        {0x0E00, "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.pszMessage, ClearItemsMessageWords(row.nFlags)) << row.nFlags;
        EXPECT_EQ(row.pszClearing, ClearingItemsWords(row.nFlags)) << row.nFlags;
    }
}

} // namespace
