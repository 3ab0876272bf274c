// The NXT connect of a robot window over the simulated brick. The NXT link comes with its own
// subsystem; until it is there the test stands in a small link over the brick's transport.
#include "comm_window_fixture.h"
#include "platform/nxt/nxt_transport.h"
#include "sim/nxt_brick.h"

#include <set>

namespace {

using platform::nxt::CKestrafon;

// The NXT link as far as the window asks it: connect the first brick, robot messages through
// the transport's message call, the transport itself.
class CFakeNxtLink : public CCommLinkHandler {
  public:
    CFakeNxtLink() : m_pTransport(platform::nxt::allocateKestrafon(nullptr, nullptr, nullptr, nullptr, 0)) {
        g_pCurrentLink = this;
    }
    ~CFakeNxtLink() override {
        Close();
        platform::nxt::destroyKestrafon(m_pTransport, 0);
    }
    void Close() override { m_pTransport->closeBrick(false); }
    bool IsOpen() override { return m_pTransport->isBrickOpen(); }
    bool Open(std::string& strError) override {
        bool bSilent = false;
        return Connect(strError, bSilent);
    }
    bool Connect(std::string& strError, bool& bSilent) override {
        bSilent = false;
        std::string strFirst;
        if (m_pTransport->searchForBricks(strFirst, false, 0) && m_pTransport->openBrick(strFirst, false))
            return true;
        strError = m_pTransport->lastErrorText();
        return false;
    }
    bool SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength, int nAttempts, bool,
                                bool) override {
        for (int n = 0; n < nAttempts; ++n) {
            std::string strReply;
            if (m_pTransport->sendMessage(pMsg, nLength, strReply, nReplyLength)) {
                strLinkReply = strReply;
                return true;
            }
        }
        strLastCommError = m_pTransport->lastErrorText();
        return false;
    }
    CKestrafon* GetNxtTransport() override { return m_pTransport; }

  private:
    CKestrafon* m_pTransport;
};

CCommLinkHandler* MakeFakeNxtLink() {
    return new CFakeNxtLink;
}

// A window of a kind that may run on standard firmware configures nothing (the file manager).
class CDiagnosticWindow : public CTestCommWindow {
  public:
    using CTestCommWindow::CTestCommWindow;
    bool DownloadSystemConfig() override { return true; }
};

class NxtConnectTest : public CommWindowTest {
  protected:
    void SetUp() override {
        CommWindowTest::SetUp();
        theSettings.PlatformType = PLATFORM_NXT;
        brick = world.AddBrick("Veltra", "001653001122");
        SetNxtLinkFactory(MakeFakeNxtLink);
    }
    void TearDown() override {
        CommWindowTest::TearDown();
        SetNxtLinkFactory(nullptr);
    }
    std::set<int> ParametersWritten() const {
        std::set<int> indexes;
        for (const auto& entry : brick->parameters)
            if (entry.first.first == 24)
                indexes.insert(entry.first.second);
        return indexes;
    }
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
};

TEST_F(NxtConnectTest, WritesOnlyTheNxtRowsOncePerLink) {
    CTestCommWindow* pWindow = Open(7);
    ASSERT_TRUE(pWindow);
    brick->parameters.clear();
    ASSERT_TRUE(Connect(pWindow)) << (AllBoxes());
    // Rows with a PC-side value on NXT; the RCX rows, complement, baud and timing are never sent.
    EXPECT_EQ((std::set<int>{5, 34, 35, 103, 10, 14, 97, 98}), ParametersWritten());
    EXPECT_EQ(255, (brick->parameters[{24, 5}]));
    EXPECT_TRUE(hook.Texts().empty()) << AllBoxes();
    EXPECT_TRUE(CurrentComplementSend()) << "no complement change on NXT";

    brick->parameters.clear();
    pWindow->nLinkState = LINK_RESTART;
    ASSERT_TRUE(Connect(pWindow));
    EXPECT_TRUE(ParametersWritten().empty()) << "once per link";

    int32_t nValue = 0;
    brick->parameters[{24, 62}] = 0x12345;
    ASSERT_TRUE(pWindow->GetValue(24, 62, nValue));
    EXPECT_EQ(0x12345, nValue) << "the full 32-bit value";
    brick->strRunningProgram = "Prog.rxe";
    EXPECT_TRUE(pWindow->StopAllTasks(false));
    EXPECT_TRUE(brick->strRunningProgram.empty()) << "stopped through the transport";
}

TEST_F(NxtConnectTest, StandardFirmwareContinuesOnlyForTheDiagnosticKinds) {
    brick->bStandardFirmware = true;
    struct Row {
        int nKind;
        bool bConnects;
        const char* pszMessage;
    } rows[] = {
        {16, true, "This diagnostic command should work with other standard firmware.."},
        {18, true, "This diagnostic command should work with other standard firmware.."},
        {7, false, "Reload firmware with VELTRA firmware.."},
        {1, false, "Reload firmware with VELTRA firmware.."},
    };
    for (const Row& row : rows) {
        hook.Clear();
        ASSERT_TRUE(CloseCommWindow(false));
        auto* pWindow = new CDiagnosticWindow(row.nKind);
        ASSERT_TRUE(pWindow->CreateAndShow());
        EXPECT_EQ(row.bConnects, Connect(pWindow)) << row.nKind;
        ASSERT_EQ(1u, hook.Texts().size()) << row.nKind << AllBoxes();
        EXPECT_EQ("NXT controller is not loaded with VELTRA firmware.   " + std::string(row.pszMessage),
                  Boxes()[0]);
        EXPECT_EQ(row.bConnects, GetActiveCommWindow() != nullptr);
    }
}

TEST_F(NxtConnectTest, NoBrickGivesTheConnectMessage) {
    world.usb->bricks.clear();
    CTestCommWindow* pWindow = Open(7);
    ASSERT_TRUE(pWindow);
    EXPECT_FALSE(Connect(pWindow));
    ASSERT_EQ(1u, hook.Texts().size()) << AllBoxes();
    EXPECT_EQ(0u,
              Boxes()[0].find("Failed to open Communication link to NXT brick. Check if brick is powered on "
                              "and link (USB or BT) is setup.  Error Code: "))
        << AllBoxes();
    EXPECT_EQ(nullptr, GetActiveCommWindow());
}

// The first-time notice tells the user to load our firmware: only once a brick answered with
// another one, never to a user whose brick did not answer (who is told that alone).
TEST_F(NxtConnectTest, TheFirstTimeFirmwareNoticeComesOnlyWhenABrickAnsweredWithAnotherFirmware) {
    ResetLinkLayerForTests();
    theSettings.FirstCommunication = 1;
    const auto bricks = world.usb->bricks;
    world.usb->bricks.clear();
    CTestCommWindow* pWindow = Open(7);
    ASSERT_TRUE(pWindow);
    EXPECT_FALSE(Connect(pWindow));
    ASSERT_EQ(1u, hook.Texts().size()) << AllBoxes();
    EXPECT_EQ(0u, Boxes()[0].find("Failed to open Communication link to NXT brick.")) << AllBoxes();

    ResetLinkLayerForTests();
    theSettings.FirstCommunication = 1;
    hook.Clear();
    ASSERT_TRUE(CloseCommWindow(false));
    world.usb->bricks = bricks;
    brick->bStandardFirmware = true;
    pWindow = Open(7);
    ASSERT_TRUE(pWindow);
    EXPECT_FALSE(Connect(pWindow));
    ASSERT_EQ(2u, hook.Texts().size()) << AllBoxes();
    EXPECT_EQ(0u, Boxes()[0].find("VELTRA uses a special firmware version")) << AllBoxes();
    EXPECT_EQ(0u, Boxes()[1].find("NXT controller is not loaded with VELTRA firmware.")) << AllBoxes();
}

} // namespace

namespace {

// The same connect over the NXT link itself (USB, any brick).
TEST_F(NxtConnectTest, TheNxtLinkConnectsAndWritesTheNxtRows) {
    SetNxtLinkFactory(nullptr);
    theSettings.CheckAnyUSBConnection = 1;
    theSettings.UseLastSelectedNxt = 2;
    theSettings.NxtLinkSelection = 0;
    brick->bInBluetoothReach = false;
    CTestCommWindow* pWindow = Open(7);
    ASSERT_TRUE(pWindow);
    brick->parameters.clear();
    ASSERT_TRUE(Connect(pWindow)) << AllBoxes();
    EXPECT_EQ((std::set<int>{5, 34, 35, 103, 10, 14, 97, 98}), ParametersWritten());
    int32_t nValue = 0;
    brick->parameters[{24, 62}] = 0x12345;
    ASSERT_TRUE(pWindow->GetValue(24, 62, nValue));
    EXPECT_EQ(0x12345, nValue);
}

} // namespace
