// The NXT transport against simulated bricks: every operation the windows, the link and the
// debugger call, with the protocol bytes going through the real encoders and the sim's decoders.
#include "core/opcodes.h"
#include "nxt_test_support.h"
#include "platform/nxt/nxt_resource.h"
#include "platform/nxt/samba.h"
#include "support/unreadable_paths.h"

#include <cstring>
#include <fstream>
#include <thread>

using namespace platform::nxt;
using nxt_test::NxtFixture;

namespace {

class NxtTransportTest : public NxtFixture {};

TEST_F(NxtTransportTest, LibraryLoadsWithoutLoadingAnything) {
    EXPECT_TRUE(LoadKestrafonLibrary());
    // The second call has to succeed like the first, so callers need not track whether the library
    // was loaded before.
    EXPECT_TRUE(LoadKestrafonLibrary());
}

TEST_F(NxtTransportTest, UsbSearchListsEveryBrickAndTheBootModeBrickSeparately) {
    auto second = world.AddBrick("Second", "00165300FFEE");
    auto booting = world.AddBrick("Booting", "001653000001");
    // The brick stays in the world but moves to the other lookup: the search must leave it out,
    // and findBootModeBrick must return it.
    booting->bBootMode = true;
    std::string strFirst, strNext;
    // The search keeps its result list and hands out the first entry. getNextBrickResource then
    // walks on through it and fails once the two running bricks have been given.
    ASSERT_TRUE(transport->searchForBricks(strFirst, false, 0));
    EXPECT_EQ(brick->UsbResource(), strFirst);
    ASSERT_TRUE(transport->getNextBrickResource(strNext));
    EXPECT_EQ(second->UsbResource(), strNext);
    EXPECT_FALSE(transport->getNextBrickResource(strNext));
    std::string strBoot;
    ASSERT_TRUE(transport->findBootModeBrick(strBoot));
    EXPECT_NE(std::string::npos, strBoot.find("0x03EB")) << strBoot;
    EXPECT_EQ(0u, strFirst.rfind("USB", 0));
}

TEST_F(NxtTransportTest, NoBrickMeansNoResourceAndAText) {
    // Only the bus forgets the brick. The fixture still holds the object, so its resource string
    // remains usable for an open that must fail.
    world.usb->bricks.clear();
    std::string strFirst;
    EXPECT_FALSE(transport->searchForBricks(strFirst, false, 0));
    EXPECT_TRUE(strFirst.empty());
    EXPECT_FALSE(transport->lastErrorText().empty());
    EXPECT_FALSE(transport->openBrick(brick->UsbResource(), true));
    EXPECT_FALSE(transport->isBrickOpen());
    short nMillivolts;
    // With no brick open the call fails with a text of its own, not with the one left by the
    // failed open.
    EXPECT_FALSE(transport->getBatteryLevel(nMillivolts));
    EXPECT_EQ("No NXT brick is open", transport->lastErrorText());
}

TEST_F(NxtTransportTest, UsbAndBluetoothResourcesOfOneBrickGiveOneAddress) {
    std::string strUsb, strBluetooth;
    // The address is read out of the string by a static function, so no brick needs to be open,
    // and the two forms can be matched to the same brick.
    ASSERT_TRUE(CKestrafon::getBluetoothAddressFromResource(brick->UsbResource(), strUsb));
    ASSERT_TRUE(CKestrafon::getBluetoothAddressFromResource(brick->BluetoothResource(), strBluetooth));
    EXPECT_EQ("001653A1B2C3", strUsb);
    EXPECT_EQ(strUsb, strBluetooth);
    EXPECT_EQ("BTH::Brick1::001653A1B2C3", brick->BluetoothResource());
}

TEST_F(NxtTransportTest, DeviceInfoBatteryAndSleepTimeComeFromTheBrick) {
    OpenUsb();
    char szName[256];
    int nSignal, nFree, nVersion;
    ASSERT_TRUE(transport->getDeviceInfo(szName, nSignal, nFree, nVersion));
    EXPECT_STREQ("Brick1", szName);
    EXPECT_EQ(798, nVersion);
    EXPECT_EQ(int(brick->nUserFlash), nFree);
    // Changing the simulated value after the open shows that the level is fetched at the call and
    // not remembered from an earlier exchange.
    brick->nBatteryMillivolts = 6000;
    short nMillivolts = 0;
    ASSERT_TRUE(transport->getBatteryLevel(nMillivolts));
    EXPECT_EQ(6000, nMillivolts);
    int nSleep = 0;
    ASSERT_TRUE(transport->getSleepTimeout(nSleep));
    EXPECT_EQ(600000, nSleep);
}

TEST_F(NxtTransportTest, RenamingTakesEffectAndOverlongNamesAreRefusedBeforeSending) {
    OpenUsb();
    ASSERT_TRUE(transport->setBrickName("Rover"));
    EXPECT_EQ("Rover", brick->strName);
    // An unchanged command count after the refusals proves that the names were checked on this
    // side. A refusal by the brick would have raised it.
    int nSeen = brick->nCommandsSeen;
    // Sixteen characters are already too many for a brick name.
    EXPECT_FALSE(transport->setBrickName("SixteenCharsLong"));
    EXPECT_FALSE(transport->setBrickName(""));
    EXPECT_FALSE(transport->setBrickName("Mine;2")) << "';' would split a stored history entry";
    EXPECT_FALSE(transport->setBrickName("A/B")) << "'/' would end the name of a history entry";
    EXPECT_EQ(nSeen, brick->nCommandsSeen);
    ASSERT_TRUE(transport->restoreBrickName("Brick1"));
    EXPECT_EQ("Brick1", brick->strName);
}

TEST_F(NxtTransportTest, FirmwareKindIsTellsOursFromTheStandardOne) {
    OpenUsb();
    int nVersion = 0;
    EXPECT_FALSE(transport->isStandardFirmware(nVersion));
    // The version is filled in even when the answer is false, so the caller gets both facts from
    // one call.
    EXPECT_EQ(798, nVersion);
    // The same open connection now gives the other answer, so the kind of firmware must not be
    // cached from the first call.
    brick->bStandardFirmware = true;
    EXPECT_TRUE(transport->isStandardFirmware(nVersion));
    uint8_t aby[84];
    // The hub block needs a command the standard firmware does not have. The brick refuses it, and
    // the status of that refusal becomes the error text.
    EXPECT_FALSE(transport->readHubBlock(aby, 84));
    EXPECT_EQ("Unknown command opcode", transport->lastErrorText());
    // the standard commands still work
    short nMillivolts;
    EXPECT_TRUE(transport->getBatteryLevel(nMillivolts));
}

TEST_F(NxtTransportTest, FilesAreWrittenReadListedAndDeleted) {
    OpenUsb();
    // A thousand bytes are far more than one telegram holds, so writing and reading both have to
    // work in several pieces.
    std::vector<uint8_t> data = Counting(1000);
    ASSERT_TRUE(transport->writeFile("prog.rxe", data.data(), int(data.size()), true))
        << transport->lastErrorText();
    EXPECT_TRUE(brick->HasWholeFile("prog.rxe", data));
    EXPECT_TRUE(transport->fileExists("prog.rxe"));
    EXPECT_FALSE(transport->fileExists("other.rxe"));
    int nSize = 0, nSecond = 0;
    ASSERT_TRUE(transport->getFileSize("prog.rxe", nSize, nSecond));
    EXPECT_EQ(1000, nSize);
    std::vector<uint8_t> back(1000);
    ASSERT_TRUE(transport->readFile("prog.rxe", back.data(), 1000));
    EXPECT_EQ(data, back);
    std::vector<uint8_t> start(10);
    ASSERT_TRUE(transport->readFile("prog.rxe", start.data(), 10)) << "a part from the start";
    EXPECT_TRUE(std::equal(start.begin(), start.end(), data.begin()));
    // One byte more than the file holds is a failure, not a short read that reports success.
    std::vector<uint8_t> tooMuch(1001);
    EXPECT_FALSE(transport->readFile("prog.rxe", tooMuch.data(), 1001));

    // Files of other kinds are added directly to the brick, so that the searches below have
    // something to leave out.
    brick->AddFile("tone.rso", {1, 0, 0, 4, 0, 0, 0, 0, 9, 9, 9, 9});
    brick->AddFile("log.rdt", {9, 0, 0, 0});
    std::vector<std::string> names;
    ASSERT_TRUE(transport->findFirstFile("*.*"));
    // findFirstFile already holds the first match, so it is read before findNextFile moves on;
    // testing at the top would lose it. Every successful first search here is closed with
    // endFileSearch.
    do {
        std::string strName;
        int nFileSize;
        ASSERT_TRUE(transport->getFoundFile(strName, nFileSize));
        names.push_back(strName + "=" + std::to_string(nFileSize));
    } while (transport->findNextFile());
    transport->endFileSearch();
    // The names come in alphabetical order, not in the order in which the files were added.
    EXPECT_EQ((std::vector<std::string>{"log.rdt=4", "prog.rxe=1000", "tone.rso=12"}), names);

    CNxtFileList list;
    ASSERT_TRUE(transport->listFiles("*.rxe", list));
    ASSERT_EQ(1, list.nCount);
    EXPECT_EQ("prog.rxe", list.astrNames[0]);

    ASSERT_TRUE(transport->deleteFile("prog.rxe", true));
    // Deleting again reaches the brick's own "File not found", so a missing file is reported and
    // not passed over.
    EXPECT_FALSE(transport->deleteFile("prog.rxe", true));
    EXPECT_EQ("File not found", transport->lastErrorText());
    // The search returns false both for no match and for a failure. The error code tells them
    // apart, and it must be 0 here although the delete before it had failed.
    EXPECT_FALSE(transport->findFirstFile("*.rxe"));
    EXPECT_EQ(0, transport->lastErrorCode()) << "nothing matched is not an error";
    ASSERT_TRUE(transport->eraseAllFiles());
    EXPECT_TRUE(brick->files.empty());
    // The list still holds one entry from the earlier call, so the count of 0 shows that listFiles
    // resets it.
    ASSERT_TRUE(transport->listFiles("*.*", list));
    EXPECT_EQ(0, list.nCount);
}

TEST_F(NxtTransportTest, ExistingFilesAreReplacedOnlyWhenAsked) {
    OpenUsb();
    brick->AddFile("data.txt", {1, 2, 3});
    const uint8_t abyNew[] = {4, 5};
    // The last argument allows replacing. Without it the existing file must survive with its old
    // bytes, which rules out deleting it before the refusal.
    EXPECT_FALSE(transport->writeFile("data.txt", abyNew, 2, false));
    EXPECT_EQ("File exists", transport->lastErrorText());
    EXPECT_TRUE(brick->HasWholeFile("data.txt", {1, 2, 3}));
    ASSERT_TRUE(transport->writeFile("data.txt", abyNew, 2, true));
    // The new content is shorter than the old, so a leftover third byte would show here.
    EXPECT_TRUE(brick->HasWholeFile("data.txt", {4, 5}));
}

TEST_F(NxtTransportTest, BadFileNamesAndAFullBrickAreRefusedCleanly) {
    OpenUsb();
    // The second name has exactly twenty characters. The name field of a telegram is twenty bytes
    // with a closing zero, so nineteen is the most that fits.
    const struct { std::string strName; } kBadNames[] = {{""}, {"twentycharacters.rxe"}, {"tab\tname.rxe"}};
    int nSeen = brick->nCommandsSeen;
    const uint8_t aby[] = {1};
    for (const auto& row : kBadNames) {
        SCOPED_TRACE(row.strName);
        EXPECT_FALSE(transport->writeFile(row.strName, aby, 1, true));
        EXPECT_FALSE(transport->startProgram(row.strName, 0));
        // The text is the one left by startProgram, the later of the two calls.
        EXPECT_NE(std::string::npos, transport->lastErrorText().find("Illegal NXT file name"));
    }
    EXPECT_EQ(nSeen, brick->nCommandsSeen);
    // With 100 bytes of flash a file of 200 cannot be created. The brick must not be left with an
    // entry for it.
    brick->nUserFlash = 100;
    std::vector<uint8_t> big(200, 1);
    EXPECT_FALSE(transport->writeFile("big.rxe", big.data(), 200, true));
    EXPECT_EQ("No space", transport->lastErrorText());
    EXPECT_EQ(0u, brick->files.count("big.rxe"));
}

TEST_F(NxtTransportTest, PcFilesAreCopiedUnderTheirOwnName) {
    OpenUsb();
    std::string strPath = ::testing::TempDir() + "/beep.rso";
    {
        std::ofstream out(strPath, std::ios::binary);
        out << "sound";
    }
    ASSERT_TRUE(transport->downloadPcFile(strPath, false)) << transport->lastErrorText();
    // The folder is dropped and only "beep.rso" becomes the name on the brick.
    EXPECT_TRUE(brick->HasWholeFile("beep.rso", {'s', 'o', 'u', 'n', 'd'}));
    EXPECT_FALSE(transport->downloadPcFile(::testing::TempDir() + "/missing.rso", false));
    EXPECT_NE(std::string::npos, transport->lastErrorText().find("missing.rso"));
}

// What cannot be read is refused as a missing file is, before anything goes to the brick.
TEST_F(NxtTransportTest, APcFileThatCannotBeReadIsRefusedAsAMissingOne) {
    OpenUsb();
    const std::string strFolder = ::testing::TempDir() + "/unreadable-pc-files";
    std::vector<UnreadablePath> rows = MakeUnreadablePaths(strFolder);
    // A missing file joins the table, so that the same text and the same silence towards the brick
    // are required of it as of the unreadable paths.
    rows.push_back({"a missing file", strFolder + "/missing.rso"});
    for (const UnreadablePath& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        // Taken afresh for each row, so a command sent by one row is not blamed on the next.
        const int nSeen = brick->nCommandsSeen;
        EXPECT_FALSE(transport->downloadPcFile(row.strPath, true));
        EXPECT_EQ("Can't open PC file '" + row.strPath + "'", transport->lastErrorText());
        EXPECT_EQ(nSeen, brick->nCommandsSeen);
    }
    std::filesystem::remove_all(strFolder);
}

TEST_F(NxtTransportTest, ProgramsStartReportThemselvesAndStop) {
    OpenUsb();
    std::string strName;
    // No running program is a failure that also empties the name, so a caller cannot show an old
    // one.
    EXPECT_FALSE(transport->getCurrentProgramName(strName));
    EXPECT_TRUE(strName.empty());
    EXPECT_TRUE(transport->stopProgram()) << "nothing running counts as stopped";
    EXPECT_FALSE(transport->startProgram("absent.rxe", 0));
    std::vector<uint8_t> image = Counting(100);
    ASSERT_TRUE(transport->writeFile("robot.rxe", image.data(), 100, true));
    // The default program is the one just written; nothing has been started successfully at this
    // point.
    ASSERT_TRUE(transport->getDefaultProgramName(strName));
    EXPECT_EQ("robot.rxe", strName);
    ASSERT_TRUE(transport->startProgram("robot.rxe", 0));
    ASSERT_TRUE(transport->getCurrentProgramName(strName));
    EXPECT_EQ("robot.rxe", strName);
    ASSERT_TRUE(transport->stopProgram());
    EXPECT_TRUE(brick->strRunningProgram.empty());

    // A suspended start is the firmware's "start and suspend" mode for task 0, sent while nothing
    // runs, then the brick's own start command.
    brick->robotMessages.clear();
    // The second argument asks for the suspended start; 0 was the plain one above.
    ASSERT_TRUE(transport->startProgram("robot.rxe", 1));
    ASSERT_EQ(1u, brick->robotMessages.size());
    EXPECT_EQ((std::vector<uint8_t>{opcDebugSuspendResume, 0x04, 0x00}), brick->robotMessages[0]);
    ASSERT_TRUE(transport->getCurrentProgramName(strName));
    EXPECT_EQ("robot.rxe", strName);
    ASSERT_TRUE(transport->stopProgram());
}

TEST_F(NxtTransportTest, ANewTransportLearnsTheDefaultProgramFromOurFirmware) {
    // The name is set on the brick before the open, and this transport has written no file, so the
    // brick is the only place it can come from.
    brick->strLastDownloadedProgram = "last.rxe";
    OpenUsb();
    std::string strName;
    ASSERT_TRUE(transport->getDefaultProgramName(strName));
    EXPECT_EQ("last.rxe", strName);
    // With the standard firmware the question cannot be answered. The name learned a moment ago
    // must not be returned in its place.
    brick->bStandardFirmware = true;
    EXPECT_FALSE(transport->getDefaultProgramName(strName));
    EXPECT_TRUE(strName.empty());
}

TEST_F(NxtTransportTest, SoundsTonesAndMailboxMessagesReachTheBrick) {
    OpenUsb();
    brick->AddFile("Woops.rso", {1, 0});
    EXPECT_TRUE(transport->playSoundFile("Woops.rso", 0));
    EXPECT_FALSE(transport->playSoundFile("None.rso", 0));
    EXPECT_TRUE(transport->playTone(1500, 65));
    // 70000 does not fit in 16 bits; cut down it would become 4464. The list below holds only the
    // first tone, so the second did not reach the brick in any form.
    EXPECT_FALSE(transport->playTone(1500, 70000));
    EXPECT_EQ((std::vector<std::string>{"1500/65"}), brick->tones);
    EXPECT_EQ((std::vector<std::string>{"Woops.rso"}), brick->soundsPlayed);
    std::vector<uint8_t> message(18, 0xAA);
    // The message ends in a zero, and that zero counts in the length of 18 passed with it.
    message.back() = 0;
    EXPECT_TRUE(transport->messageWrite(9, 18, message.data(), true));
    // Without a reply a success says only that the message was sent, so the mailbox itself is
    // checked below.
    EXPECT_TRUE(transport->messageWrite(0, 18, message.data(), false)) << "sent without asking for a reply";
    ASSERT_EQ(1u, brick->mailboxes[9].size());
    EXPECT_EQ(message, brick->mailboxes[9].front());
    EXPECT_EQ(1u, brick->mailboxes[0].size());
    std::vector<uint8_t> tooLong(60, 1);
    EXPECT_FALSE(transport->messageWrite(9, 60, tooLong.data(), true));
}

TEST_F(NxtTransportTest, SensorAndMotorStateRoundTrips) {
    OpenUsb();
    // The type and mode are set through the transport, while the readings are placed in the
    // simulated port directly. The one call to getInputValues has to bring back both.
    ASSERT_TRUE(transport->setInputMode(2, 0x0B, 0x20));
    brick->inputs[2].nRaw = 1023;
    brick->inputs[2].nNormalized = 512;
    brick->inputs[2].nScaled = -5;
    int nType, nMode, nValid, nCalibrated, nValue, nNormalized, nRaw, nCalibratedValue;
    ASSERT_TRUE(transport->getInputValues(2, nType, nMode, nValid, nCalibrated, nValue, nNormalized, nRaw,
                                          nCalibratedValue));
    EXPECT_EQ(0x0B, nType);
    EXPECT_EQ(0x20, nMode);
    // A negative value checks that the sign survives the two-byte field.
    EXPECT_EQ(-5, nValue);
    EXPECT_EQ(512, nNormalized);
    EXPECT_EQ(1023, nRaw);
    // The ports count from 0 to 3, so 4 is the first that does not exist.
    EXPECT_FALSE(transport->setInputMode(4, 0, 0));

    // A negative power and a negative count go both ways here. Read back as an unsigned byte, -75
    // would be 181.
    ASSERT_TRUE(transport->setOutputState(1, -75, 7, 1, 0x20, 360, 0));
    brick->outputs[1].nTachoCount = -100;
    brick->outputs[1].nBlockCount = 40;
    brick->outputs[1].nRotationCount = 7;
    int nPower, nOutMode, nRegulation, nRunState, nLimit, nTotal, nMove, nUser, nTurn;
    ASSERT_TRUE(transport->getOutputState(1, nPower, nOutMode, nRegulation, nRunState, nLimit, nTotal, nMove,
                                          nUser, nTurn));
    EXPECT_EQ(-75, nPower);
    EXPECT_EQ(7, nOutMode);
    EXPECT_EQ(1, nRegulation);
    EXPECT_EQ(0x20, nRunState);
    EXPECT_EQ(360, nLimit);
    EXPECT_EQ(-100, nTotal);
    EXPECT_EQ(40, nMove);
    EXPECT_EQ(7, nUser);
    // The flag picks the counter: true clears the block count and false the rotation count. Each
    // check follows its own reset, so a mix-up would leave 40 or 7 behind.
    ASSERT_TRUE(transport->resetMotorPosition(1, true));
    EXPECT_EQ(0, brick->outputs[1].nBlockCount);
    ASSERT_TRUE(transport->resetMotorPosition(1, false));
    EXPECT_EQ(0, brick->outputs[1].nRotationCount);
    // The motor ports end at 2, and a power of 101 is past the limit of 100 percent.
    EXPECT_FALSE(transport->setOutputState(3, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(transport->setOutputState(0, 101, 0, 0, 0, 0, 0));
}

TEST_F(NxtTransportTest, I2CMessagesGoToTheScriptedDeviceWithTheBrickStatuses) {
    OpenUsb();
    std::vector<uint8_t> written;
    // The device records what it was sent and answers with as many bytes as were asked for,
    // counting up from 0x41, so a shifted reply can be recognised.
    brick->inputs[0].device = [&](const std::vector<uint8_t>& w, size_t n) {
        written = w;
        std::vector<uint8_t> reply(n);
        for (size_t i = 0; i < n; ++i)
            reply[i] = uint8_t(0x41 + i);
        return reply;
    };
    // One status call will report the transfer as pending before the data is ready.
    brick->inputs[0].nPendingPolls = 1;
    int nStatus;
    uint8_t nReady;
    const uint8_t abyMessage[] = {0x02, 0x42};
    // The refusal also shows in the status read next, -32. After setInputMode the same write goes
    // through.
    EXPECT_FALSE(transport->lsWrite(0, abyMessage, 2, 3, 0, 0)) << "port not configured as I2C";
    ASSERT_TRUE(transport->lsGetStatus(0, nStatus, nReady));
    EXPECT_EQ(-32, nStatus);
    ASSERT_TRUE(transport->setInputMode(0, 0x0B, 0));
    ASSERT_TRUE(transport->lsWrite(0, abyMessage, 2, 3, 0, 0));
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x42}), written);
    ASSERT_TRUE(transport->lsGetStatus(0, nStatus, nReady));
    EXPECT_EQ(32, nStatus) << "a transfer still pending";
    ASSERT_TRUE(transport->lsGetStatus(0, nStatus, nReady));
    EXPECT_EQ(0, nStatus);
    // Three bytes are ready because the write asked for three; the count comes with the status and
    // tells the caller what lsRead will bring.
    EXPECT_EQ(3, nReady);
    // The first byte is the count and up to sixteen bytes of data follow, hence 17.
    uint8_t abyReply[17] = {};
    ASSERT_TRUE(transport->lsRead(0, abyReply));
    EXPECT_EQ(3, abyReply[0]);
    EXPECT_EQ(0x41, abyReply[1]);
    EXPECT_EQ(0x43, abyReply[3]);

    ASSERT_TRUE(transport->setInputMode(1, 0x0A, 0)); // no device answers on port 1
    // The write itself succeeds although nothing is connected. The missing device shows only in
    // the status, so a caller must ask for it and not rely on the write.
    ASSERT_TRUE(transport->lsWrite(1, abyMessage, 2, 1, 0, 0));
    ASSERT_TRUE(transport->lsGetStatus(1, nStatus, nReady));
    EXPECT_EQ(-35, nStatus);
    // Seventeen bytes are one more than an I2C message may carry here.
    std::vector<uint8_t> tooLong(17, 0);
    EXPECT_FALSE(transport->lsWrite(0, tooLong.data(), 17, 0, 0, 0));
}

TEST_F(NxtTransportTest, RobotMessagesAreAnsweredFromTheVariableAndMemoryModel) {
    OpenUsb();
    std::string strReply;
    const uint8_t abyAlive[] = {opcAlive};
    ASSERT_TRUE(transport->sendMessage(abyAlive, 1, strReply, 1));
    ASSERT_EQ(1u, strReply.size());
    // A reply starts with the complement of the command: 0x10 gives 0xEF. The cast is needed
    // because the string holds char, which may be signed.
    EXPECT_EQ(char(~0x10), strReply[0]);

    // Both messages name the variable with the same bytes 24, 88, 0, so the second reads what the
    // first wrote. The value is 1, low byte first, and comes right after the opcode byte of the
    // reply.
    const uint8_t abySet[] = {opcSetSourceValueLong, 24, 88, 0, 0x02, 0x01, 0x00};
    ASSERT_TRUE(transport->sendMessage(abySet, 7, strReply, 1));
    const uint8_t abyGet[] = {opcGet4ByteValue, 24, 88, 0};
    ASSERT_TRUE(transport->sendMessage(abyGet, 4, strReply, 5));
    ASSERT_EQ(5u, strReply.size());
    EXPECT_EQ(1, strReply[1]);

    brick->memory[0x00201000] = 0x11;
    brick->memory[0x00201001] = 0x22;
    // The address goes low byte first, so 00 10 20 00 means 0x00201000, followed by the count 2.
    // The reply is one opcode byte and those two, which is why three are asked for.
    const uint8_t abyRead[] = {opcUploadMemoryContentsBig, 0x00, 0x10, 0x20, 0x00, 2};
    uint8_t abyReply[3] = {};
    ASSERT_TRUE(transport->sendCommand(abyRead, 6, abyReply, 3));
    EXPECT_EQ(uint8_t(~0xE6), abyReply[0]) << "reply[0] is the status";
    EXPECT_EQ(0x11, abyReply[1]);
    EXPECT_EQ(0x22, abyReply[2]);

    const uint8_t abyUnknown[] = {0x99};
    EXPECT_FALSE(transport->sendMessage(abyUnknown, 1, strReply, 1));
    // Length is checked apart from content: 0x10 is the alive command accepted above, yet 59 bytes
    // of it are refused.
    std::vector<uint8_t> tooLong(59, 0x10);
    EXPECT_FALSE(transport->sendMessage(tooLong.data(), 59, strReply, 1));
}

TEST_F(NxtTransportTest, TheDebuggerBlocksAreReadInPieces) {
    OpenUsb();
    // The pattern ties each value to its place. The read starts at 100, so the first byte must be
    // 300 modulo 256, which is 44; a piece fetched from the wrong offset would not fit.
    for (size_t i = 0; i < brick->variables.size(); ++i)
        brick->variables[i] = uint8_t(i * 3);
    std::vector<uint8_t> vars(150);
    ASSERT_TRUE(transport->readVariables(100, 150, vars.data()));
    for (size_t i = 0; i < vars.size(); ++i)
        ASSERT_EQ(uint8_t((100 + i) * 3), vars[i]) << i;

    for (size_t i = 0; i < brick->screen.size(); ++i)
        brick->screen[i] = uint8_t(i);
    std::vector<uint8_t> screen(1056);
    ASSERT_TRUE(transport->readScreen(screen.data(), 1056));
    EXPECT_EQ(brick->screen, screen);
    // The screen is read whole or not at all, so a smaller size is refused even though the buffer
    // could take it.
    EXPECT_FALSE(transport->readScreen(screen.data(), 1000));

    // Marking the last byte catches a read that loses its final piece.
    brick->hubBlock[83] = 0x77;
    uint8_t abyHub[84];
    ASSERT_TRUE(transport->readHubBlock(abyHub, 84));
    EXPECT_EQ(0x77, abyHub[83]);
    uint8_t abyServo[32];
    ASSERT_TRUE(transport->readServoBlock(abyServo, 32));
    EXPECT_EQ(0xFF, abyServo[0]);
    std::vector<uint8_t> device(120);
    ASSERT_TRUE(transport->readDeviceBlock(device.data(), 120));

    // Seventy bytes are more than one header can bring, so that both the header and the plain read
    // have something to take.
    for (int i = 0; i < 70; ++i)
        brick->debugStream.push_back(uint8_t('a' + i % 26));
    uint8_t abyHeader[58];
    ASSERT_TRUE(transport->readDebugStreamHeader(abyHeader, 58));
    // The header is a two-byte count and up to 56 bytes of the stream. The count is the 70 waiting
    // before the call, and 70 less the 56 delivered leaves the 14 checked below.
    EXPECT_EQ(70, abyHeader[0] | (abyHeader[1] << 8));
    EXPECT_EQ('a', abyHeader[2]);
    EXPECT_EQ(14u, brick->debugStream.size()) << "the header takes the bytes it brings";
    uint8_t abyStream[250];
    ASSERT_TRUE(transport->readDebugStream(abyStream, 10));
    // The next byte has index 56, and 56 modulo 26 is 4, so it is 'e'. Starting over at 'a' would
    // mean that the header's bytes were read twice.
    EXPECT_EQ('a' + 56 % 26, abyStream[0]) << "the reads go on after the header's bytes";
    EXPECT_EQ('a' + 65 % 26, abyStream[9]);
    EXPECT_EQ(4u, brick->debugStream.size());
    // The limit is 250 bytes for one call. It is refused for its size, whatever the stream still
    // holds.
    EXPECT_FALSE(transport->readDebugStream(abyStream, 251));

    ASSERT_TRUE(transport->writePidFactors(2, 1, 30, 4, 90));
    int nP, nI, nD;
    ASSERT_TRUE(transport->readPidFactors(2, 1, nP, nI, nD));
    EXPECT_EQ(30, nP);
    EXPECT_EQ(4, nI);
    EXPECT_EQ(90, nD);
    // A factor has to fit in one byte, so 256 is refused and not sent as 0.
    EXPECT_FALSE(transport->writePidFactors(2, 1, 256, 0, 0));
}

TEST_F(NxtTransportTest, BluetoothBricksArePairedWithThePasskeyBeforeTheyOpen) {
    std::string strFirst;
    ASSERT_TRUE(transport->searchForBricks(strFirst, true, 5));
    EXPECT_EQ("BTH::Brick1::001653A1B2C3", strFirst);
    EXPECT_FALSE(bIsPairedBluetoothName(strFirst));
    // Finding a brick is not enough to open it: until the pairing below the open has to fail.
    EXPECT_FALSE(transport->openBrick(strFirst, true)) << "unpaired";
    std::string strPaired;
    // The wrong passkey must fail and leave the brick unpaired. The name is given as "?" because
    // pairing goes by the address.
    EXPECT_FALSE(transport->pairBluetooth("BTH::?::001653A1B2C3", "1234", strPaired));
    ASSERT_TRUE(transport->pairBluetooth("BTH::?::001653A1B2C3", "8063", strPaired))
        << transport->lastErrorText();
    EXPECT_EQ(strFirst, strPaired) << "the paired resource carries the brick's name";
    EXPECT_TRUE(bIsPairedBluetoothName(strPaired));
    ASSERT_TRUE(transport->openBrick(strPaired, true));
    EXPECT_TRUE(transport->registerBluetoothConnection(strPaired));
    short nMillivolts;
    EXPECT_TRUE(transport->getBatteryLevel(nMillivolts));
    // The refusal must come before anything is sent, since a brick restarted into its boot loader
    // could not be reached over this link again.
    EXPECT_FALSE(transport->bootIntoFirmwareDownloadMode()) << "boot mode only over USB";
    EXPECT_FALSE(brick->bBootMode);
    // After the removal the same resource no longer counts as paired, so the answer is not
    // remembered from before.
    ASSERT_TRUE(transport->removeBluetoothPairing(strPaired));
    EXPECT_FALSE(bIsPairedBluetoothName(strPaired));
}

TEST_F(NxtTransportTest, ThePasskeyIsNeverTraced) {
    // The level is set before the pairing, so that pairing, opening and one telegram all happen
    // with tracing on.
    transport->setTraceLevel(3);
    std::string strPaired;
    ASSERT_TRUE(transport->pairBluetooth(brick->BluetoothResource(), "8063", strPaired));
    ASSERT_TRUE(transport->openBrick(strPaired, true));
    short nMillivolts;
    transport->getBatteryLevel(nMillivolts);
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(nxt_test::LoggedLines().empty());
    for (const std::string& s : nxt_test::LoggedLines())
        EXPECT_EQ(std::string::npos, s.find("8063")) << s;
}

TEST_F(NxtTransportTest, ABluetoothSearchKeepsAtMost35Bricks) {
    for (int i = 0; i < 39; ++i) {
        // Twelve digits and the closing zero fill the 13 characters. The last two digits are the
        // index in hex, so the 39 addresses differ.
        char sz[13];
        std::snprintf(sz, sizeof sz, "0016530000%02X", i);
        world.AddBrick("B" + std::to_string(i), sz);
    }
    std::string strResource;
    ASSERT_TRUE(transport->searchForBricks(strResource, true, 30));
    // The search has already delivered the first brick, so the count starts at 1.
    int nCount = 1;
    while (transport->getNextBrickResource(strResource))
        ++nCount;
    // The 39 bricks added here and the one from SetUp make 40, so five are left out over Bluetooth
    // while USB lists them all.
    EXPECT_EQ(35, nCount);
    ASSERT_TRUE(transport->searchForBricks(strResource, false, 0));
    nCount = 1;
    while (transport->getNextBrickResource(strResource))
        ++nCount;
    EXPECT_EQ(40, nCount) << "the USB list is not cut";
}

TEST_F(NxtTransportTest, FirmwareGoesThroughBootModeAndTheBrickComesBackWithIt) {
    OpenUsb();
    brick->AddFile("old.rxe", {1});
    ASSERT_TRUE(transport->eraseAllFiles());
    ASSERT_TRUE(transport->bootIntoFirmwareDownloadMode());
    EXPECT_FALSE(transport->isBrickOpen()) << "the brick restarted into its boot loader";
    std::string strFirst;
    // A brick in its boot loader is no longer in the normal search. It has to be found and opened
    // through its boot mode resource.
    EXPECT_FALSE(transport->searchForBricks(strFirst, false, 0));
    std::string strBoot;
    ASSERT_TRUE(transport->findBootModeBrick(strBoot));
    ASSERT_TRUE(transport->openBrick(strBoot, true));
    short nMillivolts;
    // The connection is open but the boot loader does not understand telegrams, so ordinary
    // commands must fail without breaking the download that follows.
    EXPECT_FALSE(transport->getBatteryLevel(nMillivolts)) << "no telegrams to the boot loader";

    std::vector<uint8_t> image(kFlashSize, 0xFF);
    const char kMark[] = "VELTRA FW 7.98";
    // The copy includes the closing zero of the text. The brick counts as ours after this image,
    // while the plain filler of the next test leaves a standard one.
    std::memcpy(image.data() + 32, kMark, sizeof kMark);
    // Mixing in the higher bits makes neighbouring stretches of 256 bytes differ: byte 4096 is
    // 0x10 and byte 4352 is 0x11. A part written one stretch too early or late would show in the
    // comparison.
    for (size_t i = 4096; i < 100000; ++i)
        image[i] = uint8_t(i ^ (i >> 8));
    EXPECT_FALSE(transport->downloadFirmware(image.data(), 100000)) << "only a whole image";
    ASSERT_TRUE(transport->downloadFirmware(image.data(), int(image.size()))) << transport->lastErrorText();
    EXPECT_EQ(image, brick->flash);
    EXPECT_FALSE(brick->bBootMode);
    EXPECT_FALSE(brick->bStandardFirmware);
    // The connection to the boot loader is closed first, because the restarted brick is reached
    // through its normal resource again.
    transport->closeBrick(false);
    ASSERT_TRUE(transport->searchForBricks(strFirst, false, 0));
    OpenUsb();
    int nVersion;
    EXPECT_FALSE(transport->isStandardFirmware(nVersion));
}

TEST_F(NxtTransportTest, AStandardFirmwareImageLeavesAStandardBrick) {
    // Setting the flag directly skips the way through bootIntoFirmwareDownloadMode, which the test
    // before covers.
    brick->bBootMode = true;
    ASSERT_TRUE(transport->openBrick(brick->BootResource(), true));
    std::vector<uint8_t> image(kFlashSize, 0x5A);
    ASSERT_TRUE(transport->downloadFirmware(image.data(), int(image.size())));
    EXPECT_TRUE(brick->bStandardFirmware);
}

TEST_F(NxtTransportTest, FaultsGiveCleanFailuresAndTheLinkRecovers) {
    const struct {
        sim::ENxtFault eKind;
        int nAtTransfer;     // 1 the command, 2 its reply
        bool bRecoversAlone; // the next command works without reopening
    } kRows[] = {
        {sim::ENxtFault::FailTransfer, 1, true},   {sim::ENxtFault::FailTransfer, 2, true},
        {sim::ENxtFault::DropReply, 2, true},      {sim::ENxtFault::CorruptReply, 2, true},
        {sim::ENxtFault::StopAnswering, 1, false}, {sim::ENxtFault::PullCable, 2, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::to_string(int(row.eKind)) + " at " + std::to_string(row.nAtTransfer));
        // Undoes the fault of the row before, including a pulled cable, so that the rows do not
        // depend on their order.
        brick->Revive();
        OpenUsb();
        short nMillivolts = 0;
        brick->InjectFault(row.eKind, row.nAtTransfer);
        EXPECT_FALSE(transport->getBatteryLevel(nMillivolts));
        EXPECT_FALSE(transport->lastErrorText().empty());
        // Asked again at once and without reopening. After a failed transfer, a lost reply or a
        // damaged one, the link must be in step again; a silent brick or a pulled cable has to go
        // on failing.
        EXPECT_EQ(row.bRecoversAlone, transport->getBatteryLevel(nMillivolts)) << transport->lastErrorText();
        if (row.bRecoversAlone) {
            // 8200 is the simulated brick's level. A reply left over from the failed exchange must
            // not pass for this one.
            EXPECT_EQ(8200, nMillivolts);
        }
    }
}

TEST_F(NxtTransportTest, APulledCableClosesTheBrickAndCallsTheAbort) {
    OpenUsb();
    brick->InjectFault(sim::ENxtFault::PullCable, 1);
    short nMillivolts;
    EXPECT_FALSE(transport->getBatteryLevel(nMillivolts));
    EXPECT_FALSE(transport->isBrickOpen());
    // Exactly one call is expected, although both the failed transfer and the closing of the brick
    // follow from the same pulled cable. SetUp has set the count to zero.
    EXPECT_EQ(1, nxt_test::AbortCount());
    std::string strFirst;
    EXPECT_FALSE(transport->searchForBricks(strFirst, false, 0));
}

TEST_F(NxtTransportTest, TwoThreadsShareOneTransport) {
    OpenUsb();
    std::vector<uint8_t> data = Counting(300);
    // Each flag is written by one thread only, and the worker's is read after the join, so neither
    // needs a lock.
    bool bFilesOk = true, bBatteryOk = true;
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            bFilesOk = transport->writeFile("w.rxe", data.data(), int(data.size()), true) && bFilesOk;
    });
    for (int i = 0; i < 100; ++i) {
        short nMillivolts;
        // A file is written in many exchanges, and the battery commands fall between them.
        // Checking the value as well as the success shows that no thread took the reply meant for
        // the other.
        bBatteryOk = transport->getBatteryLevel(nMillivolts) && nMillivolts == 8200 && bBatteryOk;
    }
    // The join has to come before the checks, and before the thread object and the transport go
    // away.
    worker.join();
    EXPECT_TRUE(bFilesOk);
    EXPECT_TRUE(bBatteryOk);
    EXPECT_TRUE(brick->HasWholeFile("w.rxe", data));
}

TEST_F(NxtTransportTest, TracingGoesToTheTextCallbackWhichCanBeSwitchedOff) {
    OpenUsb();
    transport->setTraceLevel(2);
    short nMillivolts;
    transport->getBatteryLevel(nMillivolts);
    // The trace must have arrived through the callback given to allocateKestrafon in SetUp;
    // nothing else here adds lines.
    EXPECT_FALSE(nxt_test::LoggedLines().empty());
    PFN_NXT_LOG_TEXT pfn = transport->getLogCallback();
    EXPECT_EQ(&nxt_test::LogText, pfn);
    transport->setLogCallback(nullptr);
    // Cleared after the callback is taken away, so a line found below can only come from the
    // battery call that follows, with the trace level still at 2.
    nxt_test::LoggedLines().clear();
    transport->getBatteryLevel(nMillivolts);
    EXPECT_TRUE(nxt_test::LoggedLines().empty());
    transport->setLogCallback(pfn);
}

} // namespace
