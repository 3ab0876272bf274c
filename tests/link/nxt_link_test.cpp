// The NXT link against simulated bricks: connecting by each setting path, the history it keeps,
// the battery and boot-mode refusals, the exchange and the program start.
#include "core/link_services.h"
#include "core/opcodes.h"
#include "core/profile_store.h"
#include "core/shell_services.h"
#include "link/nxt_link.h"
#include "link_fixture.h"
#include "platform/nxt/nxt_transport.h"
#include "sim/nxt_brick.h"

#include <algorithm>
#include <memory>

namespace {

// Counts the wait cursor's depth instead of keeping a flag, so a Begin without its End leaves a
// nonzero depth after a connect. Popup captions are kept in call order.
class CRecordingWaitUi : public INxtLinkWaitUi {
  public:
    void BeginWaitCursor() override { ++nDepth; }
    void EndWaitCursor() override { --nDepth; }
    void ShowWaitPopup(const std::string& strCaption, const std::string&) override {
        popups.push_back(strCaption);
    }
    int nDepth = 0;
    std::vector<std::string> popups;
};

class NxtLinkTest : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        theSettings.PlatformType = PLATFORM_NXT;
        theSettings.CheckAnyUSBConnection = 1;
        theSettings.UseLastSelectedNxt = 1;
        theSettings.NxtLinkSelection = 1;
        theSettings.MinimzeBluetoothACKs = 1;
        theSettings.BluetoothPairingPasskey = "8063";
        // The settings above are a baseline that connects; a test changes only the ones its path
        // depends on, and must do so before it calls Connect().
        SetProfileStoreForTests(nullptr);
        ResetShellServicesForTests();
        brick = world.AddBrick("Brick1", "001653A1B2C3");
        SetNxtLinkWaitUi(&waitUi);
        SetActiveLinkWindow(&window);
        // The link is created last, after the brick, the wait UI and the window it will use are in
        // place.
        pLink.reset(CreateNxtLink(&window));
    }
    void TearDown() override {
        // The link goes first, while the wait UI, the window and the simulated bricks it may still
        // use exist. The member order below gives the same guarantee on destruction: pLink is
        // declared after them and so is destroyed before them.
        pLink.reset();
        SetNxtLinkWaitUi(nullptr);
        ResetShellServicesForTests();
        LinkTest::TearDown();
    }
    // Clears both outputs first, so a test that connects more than once judges the latest attempt
    // and not what an earlier one left behind.
    bool Connect() {
        strError.clear();
        bCancelled = false;
        return pLink->Connect(strError, bCancelled);
    }
    std::string Stored() const { return GetProfileString("Bluetooth", "NXTConnectionHistory", ""); }
    // Writes slot 0, the entry the link treats as the last brick, in memory only. It bypasses the
    // checks of AddToNxtConnectionHistory and leaves the stored text alone, so Stored() does not
    // show the entry until something saves the history. The form is the brick's name, a slash and
    // its resource.
    void SetLast(const std::string& strEntry) { g_nxtConnectionHistory.astrEntries[0] = strEntry; }
    // The message box texts with the box's line wrapping undone.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts = hook.Texts();
        for (auto& s : texts)
            std::replace(s.begin(), s.end(), '\n', ' ');
        return texts;
    }
    // Returns the text getDeviceInfo puts in its first buffer, which the tests compare with brick
    // names such as "Second". Call it only after a successful Connect(), since GetNxtTransport()
    // is null on a new link and is dereferenced here.
    std::string OpenAddress() {
        char szName[256];
        int a, b, c;
        EXPECT_TRUE(pLink->GetNxtTransport()->getDeviceInfo(szName, a, b, c));
        return szName;
    }

    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
    platform::CScriptedModalHook hook;
    CRecordingWaitUi waitUi;
    CRecordingLinkWindow window;
    std::unique_ptr<CCommLinkNxt> pLink;
    std::string strError;
    bool bCancelled = false;
};

// A brick whose name holds a line break opens, but is kept out of the stored history, which holds
// one entry a line and would give the name back changed; a history that is stored reads back as
// it was.
TEST_F(NxtLinkTest, ABrickNameWithALineBreakIsNotStoredInTheHistory) {
    SetProfileStoreForTests(MakeIniProfileStore(""));
    // The four names cover a line feed, a carriage return, both together and a break at the very
    // end, which trimming could otherwise hide.
    for (const char* pszName : {"a\nb", "a\rb", "a\r\nb", "ab\n"}) {
        SCOPED_TRACE(testing::Message() << "name " << testing::PrintToString(std::string(pszName)));
        SetLast("Old/USB0::0x0694::0x0002::00165300AAAA::RAW");
        // Saving here makes the stored text agree with memory before the connect, so a difference
        // found later comes from the connect itself.
        SerializeNxtConnectionHistory(PROFILE_SAVE);
        brick->strName = pszName;
        // Replaces the link the previous round left open. Connect() on an open link returns true
        // without opening anything, so the new name would go untested.
        pLink.reset(CreateNxtLink(&window));
        ASSERT_TRUE(Connect()) << strError;
        const std::vector<std::string> before(std::begin(g_nxtConnectionHistory.astrEntries),
                                              std::end(g_nxtConnectionHistory.astrEntries));
        // Loading overwrites the slots from the stored text. Had the connect recorded the odd name
        // in memory, the entry would come back split or changed, and the two snapshots would
        // differ.
        SerializeNxtConnectionHistory(PROFILE_LOAD);
        const std::vector<std::string> after(std::begin(g_nxtConnectionHistory.astrEntries),
                                             std::end(g_nxtConnectionHistory.astrEntries));
        EXPECT_EQ(before, after) << "the history reads back as it was stored";
        // Equal snapshots alone would also pass if both were empty, so the old entry must still be
        // in front.
        EXPECT_EQ("Old/USB0::0x0694::0x0002::00165300AAAA::RAW", after[0]);
        for (const std::string& strEntry : after)
            EXPECT_EQ(std::string::npos, strEntry.find(brick->UsbResource())) << strEntry;
        EXPECT_FALSE(IsStorableBrickName(pszName));
    }
    // Here the name is fine and the break sits inside the resource; that entry is refused as well,
    // and slot 0 keeps the old brick.
    AddToNxtConnectionHistory("ok", "BTH::a\nb::001653000011", nullptr);
    EXPECT_EQ("Old/USB0::0x0694::0x0002::00165300AAAA::RAW", g_nxtConnectionHistory.astrEntries[0]);
}

TEST_F(NxtLinkTest, ANewLinkIsClosedAndCurrent) {
    EXPECT_EQ(pLink.get(), g_pCurrentLink);
    EXPECT_FALSE(pLink->IsOpen());
    EXPECT_EQ(nullptr, pLink->GetNxtTransport());
    // Starts non-empty so that the check below proves the name was cleared and not just left
    // alone.
    std::string strName = "x";
    EXPECT_FALSE(pLink->GetCurrentProgramName(strName));
    EXPECT_TRUE(strName.empty());
    uint8_t alive = 0x10;
    // A send on a closed link must fail without leaving a complement change pending, as that flag
    // is global and would outlive the failed call.
    EXPECT_FALSE(pLink->SendMessageAndGetReply(&alive, 1, 1, 3, true, true));
    EXPECT_FALSE(g_bComplementChangePending);
}

TEST_F(NxtLinkTest, AnyUsbBrickOpensAndGoesFirstInTheStoredHistory) {
    SetLast("Old/USB0::0x0694::0x0002::00165300AAAA::RAW");
    ASSERT_TRUE(Connect()) << strError;
    EXPECT_TRUE(pLink->IsOpen());
    // The newly opened brick comes first and the former first entry moves down. In the stored text
    // each entry ends with a semicolon, the last one too.
    EXPECT_EQ("Brick1/" + brick->UsbResource() + ";Old/USB0::0x0694::0x0002::00165300AAAA::RAW;", Stored());
    EXPECT_TRUE(LogHas("Opened connection to USB brick (Brick1)"));
    // The brick differs from the last one: a warning, and the link stays open.
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_NE(std::string::npos, Boxes()[0].find("is different from last connected brick"));
    // Zero means the Begin and End calls balanced over the whole connect.
    EXPECT_EQ(0, waitUi.nDepth);
    std::string strAgain;
    // A second Connect() on an open link succeeds and still fills the error string, so callers
    // must go by the return value and not by whether the text is empty.
    EXPECT_TRUE(pLink->Connect(strAgain, bCancelled));
    EXPECT_EQ("Communications\tchannel\tto NXT brick already open", strAgain);
}

TEST_F(NxtLinkTest, TheLastBrickOpensBeforeTheFirstFound) {
    auto second = world.AddBrick("Second", "00165300FFEE");
    // The last brick is put second in the USB list, so taking the first one found would open
    // "Brick1" and fail the test.
    world.usb->bricks = {brick, second};
    SetLast("Second/" + second->BluetoothResource()); // known by Bluetooth, found on USB by address
    ASSERT_TRUE(Connect()) << strError;
    EXPECT_EQ("Second", OpenAddress());
    // The entry is rewritten in the form the brick was opened by, from Bluetooth to USB. Both
    // forms carry the address 00165300FFEE, which is how the brick counts as the same one and
    // raises no warning.
    EXPECT_EQ("Second/" + second->UsbResource(), g_nxtConnectionHistory.astrEntries[0]);
    EXPECT_TRUE(Boxes().empty()) << "the same brick is not reported as different";
}

TEST_F(NxtLinkTest, OnlyTheLastBrickByUsbWhenAnyUsbIsOff) {
    theSettings.CheckAnyUSBConnection = 0;
    theSettings.UseLastSelectedNxt = 0;
    theSettings.NxtLinkSelection = 2;
    // The remembered address 00165300AAAA is not attached while Brick1 is. With any-USB off, the
    // link must fail rather than settle for Brick1; once Brick1 is the last entry, the same
    // settings connect.
    SetLast("Gone/USB0::0x0694::0x0002::00165300AAAA::RAW");
    EXPECT_FALSE(Connect());
    EXPECT_FALSE(pLink->IsOpen());
    EXPECT_FALSE(strError.empty());
    SetLast("Brick1/" + brick->UsbResource());
    EXPECT_TRUE(Connect()) << strError;
}

TEST_F(NxtLinkTest, TheLastBrickStraightByBluetoothPairsWithThePasskeySetting) {
    brick->bOnUsb = false;
    // The setting and the brick both move away from the fixture's default passkey, so pairing
    // succeeds only if the setting's value is really used.
    theSettings.BluetoothPairingPasskey = "4321";
    brick->strBluetoothPasskey = "4321";
    // Raises the trace level, so the check that the passkey stays out of the log is made with
    // tracing on.
    theSettings.bTraceTowerMessages = 3;
    SetLast("Brick1/" + brick->UsbResource()); // known only by USB: "BTH::?::" and its address
    // Answers the reminder box that comes before pairing. Results are queued and must be pushed
    // before the Connect() that shows the box.
    hook.PushResult(IDOK);
    ASSERT_TRUE(Connect()) << strError;
    EXPECT_EQ(1, world.bluetooth->nPairAttempts);
    ASSERT_FALSE(hook.Texts().empty());
    // The USB entry gives only the address, so a question mark stands where the Bluetooth form has
    // the name. Once the brick is open its full Bluetooth resource is known, and that replaces the
    // entry in the history.
    EXPECT_NE(std::string::npos, Boxes()[0].find("'BTH::?::001653A1B2C3'")) << Boxes()[0];
    EXPECT_TRUE(LogHas("Starting BT connection pairing to brick (BTH::?::001653A1B2C3)"));
    EXPECT_TRUE(LogHas("Opened connection to BT brick (Brick1)"));
    EXPECT_FALSE(LogHas("4321")) << "the passkey is never logged";
    EXPECT_EQ("Brick1/" + brick->BluetoothResource(), g_nxtConnectionHistory.astrEntries[0]);
    EXPECT_NE(waitUi.popups.end(),
              std::find(waitUi.popups.begin(), waitUi.popups.end(), "Bluetooth Pairing"));
    EXPECT_NE(waitUi.popups.end(),
              std::find(waitUi.popups.begin(), waitUi.popups.end(), "Bluetooth Connection"));
}

TEST_F(NxtLinkTest, CancelAtTheLastBricksReminderEndsTheConnect) {
    brick->bOnUsb = false;
    SetLast("Brick1/" + brick->BluetoothResource());
    // The brick is off USB and not paired, so the reminder is reached. Cancel there ends the whole
    // connect, and the zero pair attempts show that the question comes before any pairing starts.
    hook.PushResult(IDCANCEL);
    EXPECT_FALSE(Connect());
    EXPECT_TRUE(bCancelled);
    EXPECT_EQ("Cancelled by user", strError);
    EXPECT_FALSE(pLink->IsOpen());
    EXPECT_EQ(0, world.bluetooth->nPairAttempts);
}

TEST_F(NxtLinkTest, SearchPairsTheLastBrickFirstAndCancelOnlySkipsABrick) {
    auto other = world.AddBrick("Other", "00165300BEEF");
    brick->bOnUsb = other->bOnUsb = false;
    // The last brick is listed second on purpose. If the search simply kept this order, the queued
    // Cancel would hit "Other" and the OK would open "Brick1", the reverse of what is expected
    // below.
    world.bluetooth->bricks = {other, brick};
    theSettings.UseLastSelectedNxt = 2;
    SetLast("Brick1/" + brick->BluetoothResource());
    hook.PushResult(IDCANCEL); // the last brick's reminder: skip it
    hook.PushResult(IDOK);
    ASSERT_TRUE(Connect()) << strError;
    // Skipping one brick during a search is not a cancelled connect, unlike Cancel when the last
    // brick is tried directly.
    EXPECT_FALSE(bCancelled);
    EXPECT_EQ("Other", OpenAddress());
    EXPECT_NE(std::string::npos, Boxes()[0].find(brick->BluetoothResource()));
    EXPECT_TRUE(LogHas("Searching for all bricks reachable via BT. Please wait"));
    EXPECT_TRUE(LogHas("BT search completed"));
    EXPECT_NE(waitUi.popups.end(),
              std::find(waitUi.popups.begin(), waitUi.popups.end(), "Bluetooth Searching"));
}

TEST_F(NxtLinkTest, APairedBrickOpensWithoutReminderAndAWrongPasskeyFails) {
    brick->bOnUsb = false;
    // Marks the address as already paired, so neither the reminder nor a pairing attempt is
    // needed.
    world.bluetooth->paired.insert(brick->strAddress);
    ASSERT_TRUE(Connect()) << strError;
    EXPECT_TRUE(hook.Texts().empty());
    EXPECT_EQ(0, world.bluetooth->nPairAttempts);
    // Without this the next Connect() would find the link open and succeed at once.
    pLink->Close();
    world.bluetooth->paired.clear();
    // The setting is still the fixture's 8063, so pairing fails after the OK. The cancel flag must
    // stay false, as it separates a failure from the user's choice.
    brick->strBluetoothPasskey = "1111";
    hook.PushResult(IDOK);
    EXPECT_FALSE(Connect());
    EXPECT_FALSE(bCancelled);
    EXPECT_FALSE(strError.empty());
}

TEST_F(NxtLinkTest, BatteryAtSixVoltsIsTooLowAndOneMillivoltMorePasses) {
    struct Row {
        int nMillivolts;
        bool bOpens;
    } rows[] = {{6000, false}, {6001, true}, {5000, false}};
    for (const Row& row : rows) {
        brick->nBatteryMillivolts = row.nMillivolts;
        EXPECT_EQ(row.bOpens, Connect()) << row.nMillivolts;
        EXPECT_EQ(row.bOpens, pLink->IsOpen());
        if (!row.bOpens) {
            EXPECT_EQ(row.nMillivolts == 6000 ? "NXT battery Level (6.000V) too low to proceed"
                                              : "NXT battery Level (5.000V) too low to proceed",
                      strError);
        }
        // A row that opened must be closed again, or the next Connect() would return true without
        // reading the new battery value.
        pLink->Close();
    }
}

TEST_F(NxtLinkTest, ABrickThatStopsAnsweringAfterOpeningFailsTheConnect) {
    ASSERT_TRUE(Connect());
    // Read before Close(), so transfers made by closing are not counted. The count of a good
    // connect places the fault at its end, which holds only while the second connect makes the
    // same transfers as the first; a new exchange after the battery read would shift the fault
    // onto it.
    int nTransfers = brick->faults.nTransfers;
    pLink->Close();
    brick->Revive();
    brick->InjectFault(sim::ENxtFault::DropReply, nTransfers - 1); // the battery read's reply
    EXPECT_FALSE(Connect());
    EXPECT_EQ("Failed to communicate with brick after opening", strError);
    // The brick had already opened when the reply was lost, so the link has to close it again
    // rather than stay half connected.
    EXPECT_FALSE(pLink->IsOpen());
}

TEST_F(NxtLinkTest, ABootModeBrickIsReportedAndNeverRecorded) {
    brick->bBootMode = true;
    theSettings.NxtLinkSelection = 0;
    EXPECT_FALSE(Connect());
    ASSERT_EQ(1u, Boxes().size());
    // Boxes() has turned line breaks into spaces, so the whole text can be compared wherever the
    // box wraps it.
    EXPECT_EQ("Brick '" + brick->BootResource() + "' is in boot mode!! Firmware needs to be downloaded.",
              Boxes()[0]);
    EXPECT_TRUE(Stored().empty());
}

TEST_F(NxtLinkTest, MessagesGoThroughTheTransportAndAreLoggedOnce) {
    // The key {0, 5} matches the last two bytes of the message sent below. The value 0x1234 comes
    // back low byte first, so the reply holds 0x34 and then 0x12 after its first byte.
    brick->parameters[{0, 5}] = 0x1234;
    ASSERT_TRUE(Connect());
    // Drops what the connect logged, so only this one exchange is counted.
    ClearLog();
    const uint8_t msg[] = {opcGetValue, 0x00, 0x05};
    // The reply is kept in the link and not handed back by the call, so the lock stays held while
    // strLinkReply is read.
    platform::CNamedLockGuard lock(g_commLinkLock);
    ASSERT_TRUE(pLink->SendMessageAndGetReply(msg, 3, 3, 1, true, true));
    ASSERT_EQ(3u, pLink->strLinkReply.size());
    EXPECT_EQ(0x34, uint8_t(pLink->strLinkReply[1]));
    EXPECT_EQ(0x12, uint8_t(pLink->strLinkReply[2]));
    // Counts the lines because LogHas would also be satisfied by a message logged twice.
    int nSends = 0;
    for (const std::string& s : LogLines())
        nSends += s.find("Send  Message") != std::string::npos;
    EXPECT_EQ(1, nSends);
}

// A message the brick does not answer leaves the transport's reason as the link's last error.
TEST_F(NxtLinkTest, AnUnansweredMessageKeepsItsReason) {
    ASSERT_TRUE(Connect());
    // Set only after the connect, so the fault hits this message and not the opening of the brick.
    brick->InjectFault(sim::ENxtFault::StopAnswering, 1);
    const uint8_t msg[] = {opcGetValue, 0x00, 0x05};
    platform::CNamedLockGuard lock(g_commLinkLock);
    EXPECT_FALSE(pLink->SendMessageAndGetReply(msg, 3, 3, 1, true, true));
    EXPECT_FALSE(pLink->strLastCommError.empty());
    // Lets the brick answer again before TearDown destroys the link, which is still open.
    brick->Revive();
}

// Two transports with the link's callbacks, each on its own brick: each pairs the replies it
// describes with the message it sent itself.
TEST_F(NxtLinkTest, EachTransportKeepsTheMessageItSentLast) {
    world.AddBrick("Brick2", "001653D4E5F6");
    // Each transport is given its own record to write to, so these must outlive the transports,
    // which are destroyed at the end of the test.
    CNxtSentRecord records[2];
    platform::nxt::CKestrafon* transports[2] = {};
    std::string strFirst, strSecond;
    for (int i = 0; i < 2; ++i)
        transports[i] = AllocateNxtLinkTransport(1, records[i]);
    // The first transport searches for both bricks; the second opens the resource found by the
    // first and does no search of its own.
    ASSERT_TRUE(transports[0]->searchForBricks(strFirst, false, 0));
    ASSERT_TRUE(transports[0]->getNextBrickResource(strSecond));
    ASSERT_TRUE(transports[0]->openBrick(strFirst, false));
    ASSERT_TRUE(transports[1]->openBrick(strSecond, false));
    // The messages differ only in the last byte, 0x05 against 0x06, so a record shared by both
    // transports would show the second message in records[0].
    const std::vector<uint8_t> first = {opcGetValue, 0x00, 0x05}, second = {opcGetValue, 0x00, 0x06};
    uint8_t reply[3] = {};
    ClearLog();
    ASSERT_TRUE(transports[0]->sendCommand(first.data(), 3, reply, 3));
    EXPECT_EQ(first, records[0].sent);
    EXPECT_TRUE(records[1].sent.empty());
    ASSERT_TRUE(transports[1]->sendCommand(second.data(), 3, reply, 3));
    EXPECT_EQ(second, records[1].sent);
    EXPECT_EQ(first, records[0].sent) << "the second transport's message is not the first's";
    EXPECT_EQ(3, records[0].nReplyLength);
    int nReplies = 0;
    for (const std::string& s : LogLines())
        nReplies += s.find("**<Reply to 'GetValue'>**") != std::string::npos;
    EXPECT_EQ(2, nReplies) << "each reply described by its transport's own record";
    for (platform::nxt::CKestrafon* pTransport : transports)
        platform::nxt::destroyKestrafon(pTransport, 0);
}

TEST_F(NxtLinkTest, StartProgramNeedsANameAndTheBrickToReportItRunningOrEnded) {
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(pLink->StartProgram(nullptr, false)) << "no default program yet";
    EXPECT_EQ("No filename to use to start program", Boxes().back());
    // A name that is not on the brick fails and does not become the default: the nameless start
    // further down runs prog.rxe, the file written in between.
    EXPECT_FALSE(pLink->StartProgram("missing.rxe", false));
    ASSERT_TRUE(
        pLink->GetNxtTransport()->writeFile("prog.rxe", reinterpret_cast<const uint8_t*>("code"), 4, true));
    EXPECT_TRUE(pLink->StartProgram(nullptr, false));
    EXPECT_EQ("prog.rxe", brick->strRunningProgram);
    brick->strRunningProgram.clear();
    // The brick then reports nothing running when asked. An accepted start followed by no running
    // program counts as success, since a short program may already be over.
    brick->bProgramEndsAtOnce = true;
    EXPECT_TRUE(pLink->StartProgram("prog.rxe", false)) << "over before the first question: it ran";
    // A different running name is the case that must fail, because it shows the requested program
    // is not the one on the brick.
    brick->strRunningProgram = "other.rxe";
    EXPECT_FALSE(pLink->StartProgram("prog.rxe", false)) << "the brick reports another program running";
}

TEST_F(NxtLinkTest, TraceLevelReachesTheOpenTransportOnly) {
    SetNxtTraceLevelIfOpen(3); // closed: nothing to do
    ASSERT_TRUE(Connect());
    ClearLog();
    SetNxtTraceLevelIfOpen(0);
    // The answer does not matter; the call only causes traffic carrying a name that can be looked
    // for in the log.
    pLink->GetNxtTransport()->fileExists("nothing.rxe");
    EXPECT_TRUE(LogLines().empty() || !LogHas("nothing.rxe"));
}

// ---- the history

class CRecordingBrickList : public INxtBrickList {
  public:
    void ShowMessageRow(const std::string& strText) override {
        rows.clear();
        strMessage = strText;
    }
    void InsertBrickRow(const std::string& strName, const std::string& strResource) override {
        strMessage.clear();
        rows.push_back({strName, strResource});
    }
    void DeleteRowByResource(const std::string& strResource) override {
        // Erases every row with this resource, not just the first, because the history can hold
        // one resource in several entries.
        std::erase_if(rows, [&](auto& r) { return r.second == strResource; });
        ++nDeletes;
    }
    std::string strMessage;
    std::vector<std::pair<std::string, std::string>> rows;
    int nDeletes = 0;
};

// Works on the global history directly, with no link or brick. The tests rely on all its slots
// being empty at the start.
class NxtHistoryTest : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        SetProfileStoreForTests(nullptr);
        ResetShellServicesForTests();
    }
    void TearDown() override {
        ResetShellServicesForTests();
        LinkTest::TearDown();
    }
    std::vector<std::string> Entries() const {
        return {std::begin(g_nxtConnectionHistory.astrEntries), std::end(g_nxtConnectionHistory.astrEntries)};
    }
    // Adding 10 keeps the tail at two digits, so addresses are always 12 digits long for the
    // numbers used here: Res(1) is BTH::B1::001653000011 and Res(12) ends in 22.
    static std::string Res(int n) {
        return "BTH::B" + std::to_string(n) + "::0016530000" + std::to_string(10 + n);
    }
    std::string Stored() const { return GetProfileString("Bluetooth", "NXTConnectionHistory", ""); }
};

TEST_F(NxtHistoryTest, AddingMovesAKnownBrickFirstAndDropsTheOldest) {
    // Added from 2 down to 0, so the slots hold B0, B1, B2.
    for (int n = 2; n >= 0; --n)
        AddToNxtConnectionHistory("B" + std::to_string(n), Res(n), nullptr);
    // The brick is recognised by its resource, since the name is new. The spaces around both texts
    // must be trimmed, or Res(1) would not match and a fourth entry would appear. B1 moves from
    // slot 1 to the front, B0 shifts down and B2 stays where it is.
    AddToNxtConnectionHistory(" Renamed", Res(1) + " ", nullptr);
    auto e = Entries();
    EXPECT_EQ("Renamed/" + Res(1), e[0]);
    EXPECT_EQ("B0/" + Res(0), e[1]);
    EXPECT_EQ("B2/" + Res(2), e[2]);
    EXPECT_TRUE(e[3].empty());
    // Ten more bricks fill all ten slots and push out the first three, leaving B12 in slot 0 down
    // to B3 in slot 9.
    for (int n = 3; n < 13; ++n)
        AddToNxtConnectionHistory("B" + std::to_string(n), Res(n), nullptr);
    e = Entries();
    EXPECT_EQ("B12/" + Res(12), e[0]);
    EXPECT_EQ("B3/" + Res(3), e[9]);
    EXPECT_EQ(10, std::count_if(e.begin(), e.end(), [](auto& s) { return !s.empty(); }));
}

TEST_F(NxtHistoryTest, AddingTheEighthEntrysBrickKeepsTheFormerNinth) {
    for (int n = 9; n >= 0; --n)
        AddToNxtConnectionHistory("B" + std::to_string(n), Res(n), nullptr);
    // The history is full, with Bn in slot n. Moving B8 to the front shifts only slots 0 to 7 down
    // by one; B9 in slot 9 must stay, and shifting the whole array would lose it.
    AddToNxtConnectionHistory("B8", Res(8), nullptr);
    auto e = Entries();
    EXPECT_EQ("B8/" + Res(8), e[0]);
    EXPECT_EQ("B9/" + Res(9), e[9]);
    EXPECT_EQ(1, std::count(e.begin(), e.end(), "B8/" + Res(8)));
}

TEST_F(NxtHistoryTest, BootModeAndUnstorableNamesAreNotRecorded) {
    // The name is harmless here; the entry is refused because the resource is that of a brick in
    // boot mode.
    AddToNxtConnectionHistory("SAMBA", "USB0::0x03EB::0x6124::1.7::RAW", nullptr);
    // In the stored text a semicolon ends an entry and a slash parts name from resource, so either
    // one inside a name would be read back as a different entry. A semicolon in the resource is
    // refused for the same reason.
    AddToNxtConnectionHistory("a;b", Res(1), nullptr);
    AddToNxtConnectionHistory("a/b", Res(1), nullptr);
    AddToNxtConnectionHistory("ok", "BTH::x;y::001653000011", nullptr);
    EXPECT_TRUE(Entries()[0].empty());
    EXPECT_TRUE(Stored().empty());
    EXPECT_FALSE(IsStorableBrickName("x;y"));
    EXPECT_TRUE(IsStorableBrickName("NXT 2"));
}

TEST_F(NxtHistoryTest, TheStoredTextReadsBackAndAReloadClearsWhatItNoLongerHas) {
    AddToNxtConnectionHistory("B1", Res(1), nullptr);
    AddToNxtConnectionHistory("B2", Res(2), nullptr);
    EXPECT_EQ("B2/" + Res(2) + ";B1/" + Res(1) + ";", Stored());
    // Written by hand with an empty piece between two semicolons and an entry without a name. The
    // empty piece takes no slot, so Res(6) lands in slot 1, and the entries B2 and B1 are
    // replaced.
    WriteProfileString("Bluetooth", "NXTConnectionHistory", "X/" + Res(5) + ";;" + Res(6) + ";");
    SerializeNxtConnectionHistory(PROFILE_LOAD);
    auto e = Entries();
    EXPECT_EQ("X/" + Res(5), e[0]);
    EXPECT_EQ(Res(6), e[1]);
    EXPECT_TRUE(e[2].empty());
    std::string strLast;
    GetLastNxtConnectionName(strLast);
    // Only the resource is returned; the "X/" in front is cut off.
    EXPECT_EQ(Res(5), strLast);
}

TEST_F(NxtHistoryTest, RemovalTakesEveryEntryOfThatResourceOnly) {
    // The slots are set directly, because adding through the history function moves a known
    // resource instead of storing it twice.
    g_nxtConnectionHistory.astrEntries[0] = "A/" + Res(1);
    g_nxtConnectionHistory.astrEntries[1] = "B/" + Res(2);
    g_nxtConnectionHistory.astrEntries[2] = Res(1);
    g_nxtConnectionHistory.astrEntries[3] = "C/" + Res(1) + "1"; // contains the text, another brick
    CRecordingBrickList list;
    FillNxtHistoryList(list);
    // Slots 0 and 2 match and go, with or without a name, and the other two close up. The
    // comparison covers the whole resource, so the one with an extra digit at its end survives.
    RemoveFromNxtConnectionHistory(Res(1), &list);
    auto e = Entries();
    EXPECT_EQ("B/" + Res(2), e[0]);
    EXPECT_EQ("C/" + Res(1) + "1", e[1]);
    EXPECT_TRUE(e[2].empty());
    EXPECT_EQ("B/" + Res(2) + ";C/" + Res(1) + "1;", Stored());
    EXPECT_EQ(2u, list.rows.size());
    // An empty resource is no wildcard: nothing is removed.
    RemoveFromNxtConnectionHistory("", &list);
    EXPECT_EQ(2u, list.rows.size());
}

TEST_F(NxtHistoryTest, TheListShowsNamesOfEveryEntryForm) {
    CRecordingBrickList list;
    FillNxtHistoryList(list);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ("Connection history list is empty", list.strMessage);
    g_nxtConnectionHistory.astrEntries[0] = "Mine/USB0::0x0694::0x0002::001653000011::RAW";
    g_nxtConnectionHistory.astrEntries[1] = "BTH::Old::001653000012";
    g_nxtConnectionHistory.astrEntries[2] = "USB0::0x0694::0x0002::001653000013::RAW";
    FillNxtHistoryList(list);
    using Row = std::pair<std::string, std::string>;
    // The name comes from before the slash, else from the middle field of a Bluetooth resource. A
    // bare USB resource has no name to offer and gets "NoName".
    std::vector<Row> expected = {{"Mine", "USB0::0x0694::0x0002::001653000011::RAW"},
                                 {"Old", "BTH::Old::001653000012"},
                                 {"NoName", "USB0::0x0694::0x0002::001653000013::RAW"}};
    EXPECT_EQ(expected, list.rows);
    AddToNxtConnectionHistory("New", Res(1), &list);
    EXPECT_EQ(4u, list.rows.size());
    // The recorder only appends, so "New" can be first only if the old rows were removed and the
    // whole list was inserted again; the count of 4 rules out leftovers.
    EXPECT_EQ("New", list.rows[0].first);
}

} // namespace
