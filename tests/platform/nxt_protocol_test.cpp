// The layers under the transport on their own: resource names, telegram framing, the reply
// checks of one exchange, and the USB and Bluetooth buses on a machine without a brick.
#include "platform/nxt/nxt_bluetooth.h"
#include "platform/nxt/nxt_protocol.h"
#include "platform/nxt/nxt_resource.h"
#include "platform/nxt/nxt_usb.h"
#include "platform/nxt/samba.h"

#include <gtest/gtest.h>

#include <deque>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform::nxt;

namespace {

// The address must be twelve hex digits, and lower case comes out as upper case. A Bluetooth name
// may itself contain "::", as in "BTH::odd::name::001653A1B2C3", so counting separators from the
// front would pick the wrong field. A USB position such as "3.4" is no address, even behind the
// same vendor and product numbers as a running brick.
TEST(NxtResourceTest, AddressesComeOutOfEveryResourceForm) {
    const struct {
        std::string strResource;
        bool bOk;
        std::string strAddress;
    } kRows[] = {
        {"USB0::0x0694::0x0002::001653A1B2C3::RAW", true, "001653A1B2C3"},
        {"USB0::0x0694::0x0002::001653a1b2c3::RAW", true, "001653A1B2C3"},
        {"BTH::Brick1::001653A1B2C3", true, "001653A1B2C3"},
        {"BTH::?::001653A1B2C3", true, "001653A1B2C3"},
        {"BTH::odd::name::001653A1B2C3", true, "001653A1B2C3"},
        {"USB0::0x03EB::0x6124::1.7::RAW", false, ""},
        {"USB0::0x0694::0x0002::3.4::RAW", false, ""},
        {"BTH::Brick1::", false, ""},
        {"COM3", false, ""},
        {"", false, ""},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.strResource);
        // Starting from junk shows that a failed parse clears the output: the failing rows expect
        // an empty string, not the old text.
        std::string strAddress = "junk";
        EXPECT_EQ(row.bOk, AddressFromResource(row.strResource, strAddress));
        EXPECT_EQ(row.strAddress, strAddress);
    }
    // The formatters are paired with the predicates here, so a change to a resource format that
    // its predicate does not follow fails at once.
    EXPECT_TRUE(IsBootModeResource(FormatBootModeResource(1, 7)));
    EXPECT_FALSE(IsBootModeResource(FormatUsbResource("001653A1B2C3")));
    EXPECT_TRUE(IsBluetoothResource(FormatBluetoothResource("B", "001653A1B2C3")));
}

// The colon form has six pairs in upper case, and going there and back gives the upper-case plain
// form whatever case went in. Dashes in place of colons and a plain form of four digits are
// refused.
TEST(NxtResourceTest, AddressFormsConvert) {
    std::string strColon, strBack;
    ASSERT_TRUE(AddressToColonForm("001653a1b2c3", strColon));
    EXPECT_EQ("00:16:53:A1:B2:C3", strColon);
    ASSERT_TRUE(AddressFromColonForm(strColon, strBack));
    EXPECT_EQ("001653A1B2C3", strBack);
    EXPECT_FALSE(AddressFromColonForm("00-16-53-A1-B2-C3", strBack));
    EXPECT_FALSE(AddressToColonForm("0016", strColon));
    // Each byte becomes two digits, so 0x0A must give "0A" and not "A"; without the padding the
    // address would be shorter than twelve characters.
    const uint8_t aby[6] = {0x00, 0x16, 0x53, 0x0A, 0xFF, 0x01};
    EXPECT_EQ("0016530AFF01", AddressFromBytes(aby));
}

TEST(NxtFramingTest, TelegramsTravelBehindTheirLengthAndSurviveAnySplit) {
    const uint8_t aby[] = {0x01, 0x9B};
    // The length takes two bytes, low byte first, and counts the telegram without itself: two
    // bytes of telegram give 2, 0.
    EXPECT_EQ((std::vector<uint8_t>{2, 0, 0x01, 0x9B}), FrameBluetoothTelegram(aby, 2));
    std::vector<uint8_t> big(300, 7);
    std::vector<uint8_t> framed = FrameBluetoothTelegram(big.data(), big.size());
    // 300 is 0x012C, so the low byte 0x2C comes first and 0x01 second. A length above 255 is
    // needed to show that the second byte is used.
    EXPECT_EQ(0x2C, framed[0]);
    EXPECT_EQ(0x01, framed[1]);
    // two telegrams fed one byte at a time come out whole and in order
    std::vector<uint8_t> stream = FrameBluetoothTelegram(aby, 2);
    // The frames follow each other with no separator, so the length in front of each one is the
    // sole guide to where the next begins: 4 bytes, then 302.
    stream.insert(stream.end(), framed.begin(), framed.end());
    CTelegramDeframer deframer;
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> telegram;
    for (uint8_t b : stream) {
        deframer.Add(&b, 1);
        // Take gives one telegram per call and fails while the next is incomplete. The loop is the
        // general way to call it, because one Add may complete several telegrams, though a single
        // byte completes at most one.
        while (deframer.Take(telegram))
            out.push_back(telegram);
    }
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x9B}), out[0]);
    EXPECT_EQ(big, out[1]);
    // Nothing may be left over after the last telegram, or the next one would be cut at the wrong
    // place.
    EXPECT_EQ(0u, deframer.Pending());
}

TEST(NxtFramingTest, TheSocketPipeFramesWritesAndCollectsReplies) {
    int fds[2];
    // A connected pair of local sockets replaces the Bluetooth link: the pipe works on fds[0]
    // while the test plays the brick on fds[1].
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    std::unique_ptr<INxtPipe> pipe = MakeTelegramSocketPipe(fds[0]);
    EXPECT_TRUE(pipe->IsBluetooth());
    std::string strError;
    const uint8_t abyBattery[] = {0x00, 0x0B};
    ASSERT_TRUE(pipe->Write(abyBattery, 2, strError));
    uint8_t abyIn[8];
    // Two length bytes and two telegram bytes make four, so the pipe has put the frame in front by
    // itself.
    ASSERT_EQ(4, read(fds[1], abyIn, sizeof abyIn));
    EXPECT_EQ(2, abyIn[0]);
    EXPECT_EQ(0, abyIn[1]);
    EXPECT_EQ(0x0B, abyIn[3]);
    // the reply arrives in two pieces
    const uint8_t abyReply[] = {5, 0, 0x02, 0x0B, 0x00, 0x10, 0x20};
    // The first piece holds the length and one byte of the telegram. Read has to keep those and go
    // on waiting for the other four, not return a short reply.
    ASSERT_EQ(3, write(fds[1], abyReply, 3));
    ASSERT_EQ(4, write(fds[1], abyReply + 3, 4));
    std::vector<uint8_t> reply;
    ASSERT_TRUE(pipe->Read(reply, 64, 1000, strError)) << strError;
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x0B, 0x00, 0x10, 0x20}), reply);
    // With nothing waiting and no time allowed, Read fails as a time-out. That has to stay
    // distinct from the lost connection checked at the end of this test.
    EXPECT_FALSE(pipe->Read(reply, 64, 0, strError));
    EXPECT_EQ(EPipeError::Timeout, pipe->LastError());
    // Two whole replies and the start of a third arrived unread: the whole ones are dropped, the
    // rest of the third still makes it whole.
    const uint8_t abyWaiting[] = {3, 0, 0x02, 0x0B, 0x00, 3, 0, 0x02, 0x0C, 0x00, 3, 0, 0x02};
    ASSERT_EQ(13, write(fds[1], abyWaiting, sizeof abyWaiting));
    // The 13 bytes are two frames of five and three bytes of a third. The count covers whole
    // telegrams, so it is 2, and the second call gives 0 although a part is still held. Throwing
    // that part away would make its remaining bytes look like a new length.
    EXPECT_EQ(2u, pipe->DiscardWaiting());
    EXPECT_EQ(0u, pipe->DiscardWaiting());
    // Only the last two bytes are sent here; the length and the first byte must come from what
    // DiscardWaiting kept.
    const uint8_t abyRest[] = {0x0D, 0x00};
    ASSERT_EQ(2, write(fds[1], abyRest, 2));
    ASSERT_TRUE(pipe->Read(reply, 64, 1000, strError)) << strError;
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x0D, 0x00}), reply);
    close(fds[1]);
    // The closed far end is reported as a disconnect even though a second of waiting was allowed
    // and the call before succeeded.
    EXPECT_FALSE(pipe->Read(reply, 64, 1000, strError));
    EXPECT_EQ(EPipeError::Disconnected, pipe->LastError());
}

// A pipe that answers from a script.
class CScriptPipe : public INxtPipe {
  public:
    std::deque<std::vector<uint8_t>> waiting; // arrived before the request was written
    std::deque<std::vector<uint8_t>> replies; // arrive after it
    std::vector<std::vector<uint8_t>> written;
    // Keeps a copy of the telegram and succeeds, so a test can tell from an empty list that
    // nothing was sent.
    bool Write(const uint8_t* p, size_t n, std::string&) override {
        written.emplace_back(p, p + n);
        return true;
    }
    // Empties the waiting queue alone. The replies queue stays, because it stands for what the
    // brick sends after the request.
    size_t DiscardWaiting() override {
        const size_t n = waiting.size();
        waiting.clear();
        return n;
    }
    // Serves the waiting queue first, so an exchange that forgot to discard it would get the old
    // reply as its answer. The size limit and the time-out are ignored: with both queues empty it
    // fails at once, as silence does.
    bool Read(std::vector<uint8_t>& data, size_t, int, std::string& strError) override {
        if (!waiting.empty()) {
            data = waiting.front();
            waiting.pop_front();
            return true;
        }
        if (replies.empty()) {
            strError = "time-out";
            return false;
        }
        data = replies.front();
        replies.pop_front();
        return true;
    }
    // Silence is the one way Read can fail here, so a fixed answer is enough.
    EPipeError LastError() const override { return EPipeError::Timeout; }
    bool IsBluetooth() const override { return false; }
    bool IsBootLoader() const override { return false; }
};

// The rows show what counts as a reply to the battery command: 0x02, the command 0x0B, a status,
// then two value bytes. A refusal such as 0xDD counts as replied with three bytes, while a good
// status with a byte missing or added does not. One reply to another command is skipped, and a
// second ends the exchange even though the right one would follow.
TEST(NxtExchangeTest, RepliesAreCheckedBeforeTheyAreBelieved) {
    const struct {
        std::vector<std::vector<uint8_t>> replies;
        bool bReplied;
        uint8_t nStatus;
    } kRows[] = {
        {{{0x02, 0x0B, 0x00, 0x40, 0x1F}}, true, 0x00},                     // whole
        {{{0x02, 0x0B, 0x00, 0x40}}, false, 0x00},                          // short
        {{{0x02, 0x0B, 0x00, 0x40, 0x1F, 0x00}}, false, 0x00},              // long
        {{{0x03, 0x0B, 0x00, 0x40, 0x1F}}, false, 0xFF},                    // not a reply
        {{{0x02, 0x0B, 0xDD}}, true, 0xDD},                                 // refused
        {{{0x02, 0x11, 0x00}, {0x02, 0x0B, 0x00, 0x40, 0x1F}}, true, 0x00}, // stale one skipped
        {{{0x02, 0x11, 0x00}, {0x02, 0x12, 0x00}, {0x02, 0x0B, 0x00, 1, 2}}, false, 0xFF}, // two stale
        {{}, false, 0xFF},                                                                 // silence
        {{{0x02}}, false, 0xFF},
    };
    for (size_t i = 0; i < std::size(kRows); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        CScriptPipe pipe;
        for (auto& r : kRows[i].replies)
            pipe.replies.push_back(r);
        // A reply of the same command waiting before the request (late, or sent twice) is no answer
        // to it.
        pipe.waiting.push_back({0x02, 0x0B, 0x00, 0x77, 0x77});
        CTelegram t(kDirectCommand, OP_GET_BATTERY_LEVEL);
        std::vector<uint8_t> reply;
        NxtResult result = NxtExchange(pipe, t, reply, 100);
        EXPECT_EQ(kRows[i].bReplied, result.bReplied) << result.strError;
        EXPECT_EQ(1u, result.nDropped);
        // Replies to another command read after the request, which the transport counts too.
        size_t nStale = 0;
        // Works out the expected count from the row itself. The row with 0x11 and 0x12 gives 2,
        // since the stale reply that ends the exchange is counted too; the row with 0x11 and then
        // 0x0B gives 1. A malformed first reply, such as one starting with 0x03, gives 0.
        for (const auto& r : kRows[i].replies) {
            if (nStale == 2 || r.size() < 3 || r[0] != 0x02 || r[1] == 0x0B)
                break;
            ++nStale;
        }
        EXPECT_EQ(nStale, result.nSkipped);
        // The status and the bytes have a meaning only when a reply was accepted, so the nStatus
        // of the other rows is not compared.
        if (result.bReplied) {
            EXPECT_EQ(kRows[i].nStatus, result.nStatus);
            // An accepted reply is the last one of its row, because the exchange stops reading
            // there.
            EXPECT_EQ(kRows[i].replies.back(), reply);
        }
        // Whatever makes Ok() false has to leave a text that can be shown, and that includes
        // failures without an answer.
        if (!result.Ok()) {
            EXPECT_FALSE(result.strError.empty());
        }
    }
}

TEST(NxtExchangeTest, TelegramsAreEncodedLowByteFirstWithPaddedNames) {
    CTelegram t(kSystemCommand, OP_OPEN_WRITE);
    t.Text("a.rxe", kFileNameLength).U32(0x01020304);
    const std::vector<uint8_t>& bytes = t.Data();
    // Two bytes of header, twenty of name and four of number make 26. The name takes bytes 2 to 21
    // and the number starts at 22.
    ASSERT_EQ(26u, bytes.size());
    EXPECT_EQ(0x01, bytes[0]);
    EXPECT_EQ(0x81, bytes[1]);
    EXPECT_EQ('a', bytes[2]);
    // "a.rxe" fills bytes 2 to 6, so byte 7 is the first of the padding.
    EXPECT_EQ(0, bytes[7]);
    EXPECT_EQ(0, bytes[21]) << "a name of twenty characters still ends in zero";
    EXPECT_EQ((std::vector<uint8_t>{4, 3, 2, 1}), std::vector<uint8_t>(bytes.begin() + 22, bytes.end()));
    CTelegram longName(kSystemCommand, OP_DELETE);
    // The 26 letters do not fit the field. They are cut so that its last byte stays zero, which
    // leaves room for nineteen characters.
    longName.Text("abcdefghijklmnopqrstuvwxyz", kFileNameLength);
    EXPECT_EQ(0, longName.Data()[21]);
    CScriptPipe pipe;
    CTelegram tooLong(kDirectCommand, OP_MESSAGE_WRITE);
    // The header and 63 bytes of data make 65. The exchange has to refuse that before it calls
    // Write, which the empty written list proves.
    std::vector<uint8_t> data(63, 1);
    tooLong.Bytes(data.data(), data.size());
    std::vector<uint8_t> reply;
    EXPECT_FALSE(NxtExchange(pipe, tooLong, reply, 100).bReplied);
    EXPECT_TRUE(pipe.written.empty()) << "an oversize telegram is never sent";
}

TEST(NxtBootLoaderTest, CommandsAreTheBootLoadersText) {
    // A command is one letter, the address as eight hex digits, the value after a comma, and a
    // closing '#'. The value carries no leading zeros, as the 4 and the 40000 below show.
    EXPECT_EQ("W00100000,DEADBEEF#", SambaWriteWord(0x00100000, 0xDEADBEEF));
    // The word joins three parts: the key in the top byte, page 1 shifted left by 8 bits as 0x100,
    // and the command in the low bits. Together they give 5A000101.
    EXPECT_EQ("WFFFFFF64,5A000101#", SambaWriteWord(MC_FCR, kFlashKey | (1 << 8) | kFlashWritePage));
    EXPECT_EQ("wFFFFFF68,4#", SambaReadWord(MC_FSR));
    EXPECT_EQ("R00100000,40000#", SambaReceive(kFlashBase, kFlashSize));
    EXPECT_EQ("G00100000#", SambaGo(kFlashBase));
}

// This has to pass on a machine with a brick attached as well, so the search and the boot mode
// lookup are checked only for the form of what they return. The fixed results come from an address
// that is not expected to be connected.
TEST(NxtUsbTest, WithoutABrickTheBusFindsNothingAndSaysWhy) {
    std::shared_ptr<INxtBus> pBus = MakeUsbNxtBus();
    std::vector<std::string> resources;
    pBus->Search(0, resources);
    // rfind with position 0 can match only at the start, so the result 0 means that the string
    // begins with this prefix.
    for (const std::string& s : resources) // a brick on this machine would be listed properly
        EXPECT_EQ(0u, s.rfind("USB0::0x0694::0x0002::", 0)) << s;
    std::string strBoot;
    if (pBus->FindBootModeBrick(strBoot)) {
        EXPECT_TRUE(IsBootModeResource(strBoot));
    }
    std::string strError;
    EXPECT_EQ(nullptr, pBus->Open("USB0::0x0694::0x0002::00000000DEAD::RAW", strError));
    EXPECT_EQ("NXT brick 'USB0::0x0694::0x0002::00000000DEAD::RAW' is not connected via USB", strError);
    // Handles judges by the form of the resource, so it accepts one that Open has just failed to
    // find.
    EXPECT_TRUE(pBus->Handles("USB0::0x0694::0x0002::00000000DEAD::RAW"));
    EXPECT_FALSE(pBus->Handles("BTH::a::00000000DEAD"));
    const std::string strPermission = UsbPermissionText("NXT brick");
    EXPECT_NE(std::string::npos, strPermission.find("Permission denied"));
    EXPECT_NE(std::string::npos, strPermission.find("install the udev rules: scripts/setup.sh"));
}

TEST(NxtBluetoothTest, WithoutAnAddressNothingIsTried) {
    std::shared_ptr<INxtBus> pBus = MakeBluetoothNxtBus();
    EXPECT_TRUE(pBus->Handles("BTH::a::001653A1B2C3"));
    EXPECT_FALSE(pBus->Handles("USB0::0x0694::0x0002::001653A1B2C3::RAW"));
    std::string strError;
    // The text shows that the missing address stopped the call. It does not depend on whether the
    // machine has a Bluetooth adapter.
    EXPECT_EQ(nullptr, pBus->Open("BTH::a::", strError));
    EXPECT_EQ("No Bluetooth address in 'BTH::a::'", strError);
    std::string strPaired;
    // Four digits are not a whole address, so pairing ends with the same text as an empty one,
    // passkey or not.
    EXPECT_FALSE(pBus->Pair("BTH::a::0016", "8063", strPaired, strError));
    EXPECT_EQ("No Bluetooth address in 'BTH::a::0016'", strError);
    EXPECT_FALSE(pBus->IsPaired("BTH::a::"));
    std::string strBoot;
    EXPECT_FALSE(pBus->FindBootModeBrick(strBoot));
}

TEST(NxtBluetoothTest, ASearchWithoutAdapterOrServiceFindsNothing) {
    std::shared_ptr<INxtBus> pBus = MakeBluetoothNxtBus();
    std::vector<std::string> resources;
    // No count is checked, because the result depends on the machine the test runs on.
    pBus->Search(1, resources);
    for (const std::string& s : resources) // bricks in reach of this machine would be listed properly
        EXPECT_TRUE(IsBluetoothResource(s)) << s;
}

} // namespace
