// The robot window and its RCX connect against the simulated RCX on a real pseudo-terminal.
#include "comm_window_fixture.h"
#include "core/opcodes.h"

#include <algorithm>

namespace {

using Bytes = std::vector<uint8_t>;

// Matches on a substring, so callers can give the fixed part of a message and leave out paths or
// names that vary. An empty list gives false.
bool Has(const std::vector<std::string>& texts, const std::string& strPart) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& s) { return s.find(strPart) != std::string::npos; });
}

TEST_F(CommWindowTest, ConnectsConfiguresAndWritesTheSystemParametersOncePerLink) {
    UseSimulatedRcx();
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    EXPECT_EQ(pWindow, GetActiveCommWindow());
    // It has to be an ASSERT: when Connect returns false the window may already be deleted, and
    // the lines below read through pWindow.
    ASSERT_TRUE(Connect(pWindow)) << (Boxes().empty() ? "" : Boxes().front());
    EXPECT_EQ(1, CTestCommWindow::nLinkOpened);
    // Level 2 is a robot answering with RAM firmware; the ROM-only test below gets 1 from the same
    // field.
    EXPECT_EQ(2, pWindow->nRobotResponseLevel);
    EXPECT_EQ(std::vector<int>{0}, CTestCommWindow::bauds) << "the robot answered at the first candidate";
    // Inter-character time-out, preamble, long range, then the RCX rows that carry a value.
    EXPECT_EQ((std::vector<int>{74, 17, 13, 5, 7, 40, 9, 21, 10, 14}), SystemParametersWritten());
    // 255 is what SetUp stored in the settings, so this shows that the value arrived and not only
    // that index 5 was written.
    EXPECT_EQ(255, robot.GetValue(24, 5)) << "MaxOpcodesPerTimeslice";
    EXPECT_TRUE(Boxes().empty());

    // SystemParametersWritten scans the robot's whole history. Without this the ten writes of the
    // first connect would be counted again below.
    robot.ClearHistory();
    // Connect returns true at once while the state is LINK_CONNECTED, so the state has to be
    // changed before it will run any idle pass.
    pWindow->nLinkState = LINK_RESTART; // a reconnect on the same link
    ASSERT_TRUE(Connect(pWindow));
    EXPECT_EQ((std::vector<int>{74, 17}), SystemParametersWritten()) << "the rows went once per link";
    // OnLinkOpened runs for each completed connect, reconnects included, while the eight parameter
    // rows after 74 and 17 are tied to the link.
    EXPECT_EQ(2, CTestCommWindow::nLinkOpened);
}

TEST_F(CommWindowTest, ASilentRobotIsTriedAtEachSupportedBaudRateThenTheWindowCloses) {
    UseSimulatedRcx();
    robot.SetSilent(true);
    CTestCommWindow* pWindow = Open();
    // Opening succeeds even though the robot is silent. Probing happens in the idle passes, so the
    // failure shows up only in Connect.
    ASSERT_TRUE(pWindow);
    EXPECT_FALSE(Connect(pWindow));
    // The window is gone by now, so pWindow must not be used. The probes can still be read because
    // bauds is static.
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1}), CTestCommWindow::bauds) << "index 6 is skipped twice each pass";
    ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
    EXPECT_EQ(0u, Boxes()[0].find("RCX controller failed to respond.")) << Boxes()[0];
    EXPECT_EQ(nullptr, GetActiveCommWindow());
    EXPECT_EQ(nullptr, g_pCurrentLink);
    EXPECT_EQ(0, CTestCommWindow::nLinkOpened);
}

TEST_F(CommWindowTest, ARomOnlyRobotIsRefusedByAProgramWindowAndTakenByTheFirmwareWindow) {
    UseSimulatedRcx();
    robot.SetFirmware(false);
    struct Row {
        bool bRamFirmware;
        bool bConnects;
    } rows[] = {{true, false}, {false, true}};
    // Both rows meet the same ROM-only robot; only the window's need for RAM firmware differs, and
    // that alone decides between refusal and connection.
    for (const Row& row : rows) {
        hook.Clear();
        CTestCommWindow* pWindow = Open(row.bRamFirmware ? 8 : 4, row.bRamFirmware);
        ASSERT_TRUE(pWindow);
        EXPECT_EQ(row.bConnects, Connect(pWindow)) << row.bRamFirmware;
        if (row.bConnects) {
            EXPECT_TRUE(Boxes().empty()) << AllBoxes();
            EXPECT_EQ(1, pWindow->nRobotResponseLevel);
            // Only the accepted window needs closing here; the refused one has closed itself
            // during Connect.
            pWindow->Close(true);
        } else {
            ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
            EXPECT_EQ(0u, Boxes()[0].find("RCX 'brick' is not responding to expanded RAM firmware "
                                          "capabilities. But RCX 'brick' is responding to basic ROM"));
            EXPECT_EQ(nullptr, GetActiveCommWindow());
        }
    }
}

TEST_F(CommWindowTest, FastMessagingTurnsComplementingOffAndFindsARobotStillInComplementMode) {
    UseSimulatedRcx();
    theSettings.FastMessaging = 1;
    // The program believes complementing is off (an earlier link left it so); the robot still has
    // it on.
    {
        // The link lives only for this block and is destroyed before the window makes its own.
        // What it leaves behind is the program-wide complement state, now out of step with the
        // robot's.
        CCommLinkSerialTower earlier;
        earlier.SetComplementMode(false, false);
    }
    g_bComplementChangePending = false;
    ASSERT_TRUE(robot.IsComplementMode());
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Connect(pWindow));
    EXPECT_TRUE(Boxes().empty()) << "the probe tries both states without a warning";
    // Kept in one local so that the begin and end iterators below belong to the same vector.
    auto messages = robot.Messages();
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(),
                                        Bytes{opcSetSourceValue, 0x21, 0x12, 0x02, 0x05, 0x00}));
    EXPECT_FALSE(robot.IsComplementMode());
    ASSERT_TRUE(g_pCurrentLink);
    EXPECT_FALSE(g_pCurrentLink->bComplementSend);
    EXPECT_EQ("2.4K, Off", pWindow->GetControlText(IDC_LINK_DESCRIPTION));

    // Closing puts the robot back at complementing on, for the next window.
    pWindow->Close(true);
    EXPECT_TRUE(robot.IsComplementMode());
    // Read while no link exists: the complement setting is kept outside the link object, which is
    // how one window's close can affect the next window's start.
    EXPECT_TRUE(CurrentComplementSend()) << "the next link starts with it on";
    EXPECT_EQ(nullptr, g_pCurrentLink);
}

TEST_F(CommWindowTest, ClosingAFastLinkPutsTheRobotBackAtTheDefaultBaudRate) {
    UseSimulatedRcx();
    // The setting is an index, not a rate: 1 is the rate shown as 4,8K, and 0 is the default,
    // shown as 2.4K.
    theSettings.BaudRate = 1;
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Connect(pWindow));
    EXPECT_EQ(1, robot.GetBaudIndex());
    // The text for index 1 is written with a comma and the one for index 0 with a point, so
    // searches must copy each spelling exactly.
    EXPECT_TRUE(LogHas("Changing baud rate to 4,8K"));
    pWindow->Close(true);
    EXPECT_EQ(0, robot.GetBaudIndex());
}

TEST_F(CommWindowTest, PortAndTowerFailuresCloseTheWindowWithTheirMessage) {
    // UseSimulatedRcx is left out on purpose so that this path stays in the settings. Open still
    // returns a window, since the port failure is reported during the idle passes.
    theSettings.RCXCommPort = "/dev/veltra-no-such-port";
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    EXPECT_FALSE(Connect(pWindow));
    ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
    // Position 0 means the box starts with this text; what follows it is left free.
    EXPECT_EQ(0u, Boxes()[0].find("Failed to open Windows communication file to with Robot. "));
    EXPECT_TRUE(Has(Boxes(), "Ensure correct port is selected!"));
    // It sends the user to the command that sets the port.
    EXPECT_TRUE(Has(Boxes(), "Use 'Preferences' in 'View' menu to setup."));

    UseSimulatedRcx();
    platform::SetPseudoTerminalCtsSeam([](const std::string&, bool) { return true; }); // no tower
    // Drops the port failure's box, which would otherwise make the count below 2.
    hook.Clear();
    pWindow = Open();
    ASSERT_TRUE(pWindow);
    EXPECT_FALSE(Connect(pWindow));
    // The seam is global, so it is taken out before the box checks; a failing ASSERT there then
    // cannot leave it set for later tests.
    platform::SetPseudoTerminalCtsSeam(nullptr);
    ASSERT_EQ(1u, Boxes().size()) << AllBoxes();
    EXPECT_EQ(0u, Boxes()[0].find("Infrared tower does not respond. Check PC configuration. "));
}

TEST_F(CommWindowTest, OnlyOneRobotWindowAndNoneReplacedDuringATransfer) {
    UseSimulatedRcx();
    CTestCommWindow* pFirst = Open();
    ASSERT_TRUE(pFirst);
    ASSERT_TRUE(Connect(pFirst));
    // Open first calls CloseCommWindow(false), which closes the first window because its CanClose
    // is true. pFirst dangles from here on.
    CTestCommWindow* pSecond = Open();
    ASSERT_TRUE(pSecond);
    EXPECT_EQ(1, CTestCommWindow::nAlive) << "the first window was closed";
    EXPECT_EQ(pSecond, GetActiveCommWindow());
    ASSERT_TRUE(Connect(pSecond));

    pSecond->SetCanClose(false); // a transfer is running
    // The refusal comes from CloseCommWindow(false), before a new window is constructed, so
    // nothing has to be deleted.
    EXPECT_EQ(nullptr, Open());
    EXPECT_EQ(std::vector<std::string>{"Must close existing window communicating with ROBOT first"}, Boxes())
        << AllBoxes();
    EXPECT_EQ(pSecond, GetActiveCommWindow());
    // Forcing skips the CanClose answer. TearDown relies on the same call to remove a window that
    // a test left busy.
    EXPECT_TRUE(CloseCommWindow(true)) << "a forced close (shut-down) still closes it";
    EXPECT_EQ(nullptr, GetActiveCommWindow());
}

TEST_F(CommWindowTest, ASendAfterCancelReachesNothingAndTheWindowCloses) {
    UseSimulatedRcx();
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Connect(pWindow));
    // Removes the connect's traffic, so that any byte seen below must come from the send after the
    // cancel.
    robot.ClearHistory();
    pWindow->OnCancel();
    uint8_t msg[] = {opcAlive};
    EXPECT_FALSE(pWindow->SendMessageAndGetReply(msg, 1, 1, 3));
    EXPECT_TRUE(robot.ReceivedBytes().empty());
    EXPECT_EQ(pWindow, GetActiveCommWindow()) << "the close request is posted";
    // Handling the posted close deletes the window, so only globals are checked after this.
    pWindow->DispatchPostedMessages();
    EXPECT_EQ(nullptr, GetActiveCommWindow());
    EXPECT_EQ(nullptr, g_pCurrentLink);
}

TEST_F(CommWindowTest, LoggedCommandsAndTheRobotMessages) {
    UseSimulatedRcx();
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Connect(pWindow));
    // The comparison below takes the robot's entire history, so the messages of the connect must
    // go first.
    robot.ClearHistory();

    EXPECT_TRUE(pWindow->StopTask(3));
    EXPECT_TRUE(LogHas("Send: StopTask(3)")) << [&] {
        std::string s;
        for (auto& l : LogLines())
            s += l + "\n";
        return s;
    }();
    EXPECT_TRUE(pWindow->StopAllTasks(true));
    EXPECT_TRUE(LogHas("Send: StopAllTasks()"));
    EXPECT_TRUE(pWindow->StopAllTasks(true)) << "once per window";
    EXPECT_TRUE(pWindow->ClearItems(0));
    EXPECT_EQ((std::vector<Bytes>{{opcStopTask, 3}, {opcStopAllTasks}}), robot.Messages())
        << "ClearItems(0) and the second stop sent nothing";

    EXPECT_TRUE(pWindow->ClearItems(0x01 | 0x80));
    EXPECT_TRUE(LogHas("Clearing Timers, Relays, Datalog,"));
    robot.SetValue(0, 9, -1);
    // Starts at 0 so that a call which left it untouched would fail the check for -1. Without sign
    // extension the 16-bit reply would give 65535.
    int32_t nValue = 0;
    ASSERT_TRUE(pWindow->GetValue(0, 9, nValue));
    EXPECT_EQ(-1, nValue) << "0xFFFF is sign-extended";
    ASSERT_TRUE(pWindow->SetProgramNumber(3));
    // The program number arrives unchanged as parameter 61 of source 24, the source that also
    // holds the system parameters.
    EXPECT_EQ(3, robot.GetValue(24, 61));
    EXPECT_TRUE(pWindow->PingRobot(1));

    robot.SetSilent(true);
    EXPECT_FALSE(pWindow->StopTask(4));
    EXPECT_TRUE(LogHas("Failed:")) << "a failed command is logged";
    // The failed StopTask has just logged "Failed:", which would defeat the check below that no
    // such line appears.
    shell.log.DeleteContents();
    uint8_t msgF7[] = {opcSetMessage, 1};
    EXPECT_FALSE(pWindow->SendCommandLogged(msgF7, 2));
    EXPECT_FALSE(LogHas("Failed:")) << "0xF7 failures are not logged";
    EXPECT_FALSE(pWindow->SetValue(24, 5, 7));
    // The test window's ReportError collects texts instead of showing boxes, so errors are looked
    // up here and not in Boxes().
    EXPECT_TRUE(Has(CTestCommWindow::errors, "Failed to set value of '")) << "reported through ReportError";
    EXPECT_FALSE(pWindow->ClearItems(4));
    EXPECT_TRUE(Has(CTestCommWindow::errors, "Failed to clear items"));
    // TearDown still has to close this window, and closing can exchange messages with the robot,
    // as the complement and baud rate tests show.
    robot.SetSilent(false);
}

TEST_F(CommWindowTest, StatusLinesAndTheirHistory) {
    theSettings.RCXCommPort = "/dev/veltra-no-such-port";
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    pWindow->SetVisibleStatusLines(3);
    pWindow->SetStatusText("   Downloading");
    EXPECT_EQ(std::vector<std::string>{"Downloading"}, pWindow->GetStatusHistory());
    pWindow->SetStatusText("Downloading");
    // The global form only posts its text, so it takes effect at the dispatch; the member form
    // above shows in the history at once.
    SetStatusText(pWindow, "  Downloading");
    pWindow->DispatchPostedMessages();
    EXPECT_EQ(1u, pWindow->GetStatusHistory().size()) << "only leading blanks differ";
    for (int i = 1; i <= 35; ++i)
        SetStatusText(pWindow, "line " + std::to_string(i)); // the global form, from any thread
    pWindow->DispatchPostedMessages();
    auto history = pWindow->GetStatusHistory();
    ASSERT_EQ(30u, history.size());
    EXPECT_EQ("line 6", history.front()) << "lines 1 to 5 are gone";
    EXPECT_EQ("line 33\nline 34\nline 35\n", pWindow->GetControlText(IDC_STATUS_LINES));
    ShowUploadProgress(pWindow, 100);
    ShowUploadProgress(pWindow, 200);
    pWindow->DispatchPostedMessages();
    EXPECT_EQ("line 33\nline 34\nUploaded 200 bytes so far.\n", pWindow->GetControlText(IDC_STATUS_LINES))
        << "the progress replaces the newest line";
    PostStatusRefresh(pWindow);
    pWindow->DispatchPostedMessages();
    EXPECT_TRUE(pWindow->GetStatusHistory().empty());

    // A requested status the handler missed comes again with the idle step.
    pWindow->nLinkState = LINK_FAILED_IDLE; // no connect in this test
    // The text is only stored here. The idle step finds that it has not been shown and posts it,
    // and the dispatch then shows it.
    pWindow->SetStatusString("Waiting");
    pWindow->OnIdleStep(2);
    pWindow->DispatchPostedMessages();
    EXPECT_EQ("Waiting", pWindow->GetTextShownLast());
}

// A tower link whose carrier runs at 76 kHz (as the USB tower can).
class CFastCarrierTower : public CCommLinkSerialTower {
  public:
    // Stands in for the hardware, so that the description's carrier suffix can be tested without a
    // USB tower.
    int GetCarrierFrequency() override { return 76; }
};

// A tower that cannot say its carrier (the USB tower has no request for it).
class CUnknownCarrierTower : public CCommLinkSerialTower {
  public:
    int GetCarrierFrequency() override { return 0; }
};

TEST_F(CommWindowTest, TheLinkDescriptionAndTheLogButton) {
    UseSimulatedRcx();
    CTestCommWindow* pWindow = Open();
    ASSERT_TRUE(pWindow);
    pWindow->ShowLinkDescription(1, true);
    EXPECT_EQ("4,8K, On", pWindow->GetControlText(IDC_LINK_DESCRIPTION)) << "the serial tower runs at 38 kHz";
    // The old link is deleted first because constructing a link makes it the current one. The test
    // keeps no pointer of its own and reaches each link through g_pCurrentLink.
    delete g_pCurrentLink;
    new CFastCarrierTower; // the current link now
    pWindow->ShowLinkDescription(1, true);
    EXPECT_EQ("4,8K, On, 76KHz", pWindow->GetControlText(IDC_LINK_DESCRIPTION));
    pWindow->ShowLinkDescription(0, false);
    EXPECT_EQ("2.4K, Off, 76KHz", pWindow->GetControlText(IDC_LINK_DESCRIPTION));
    delete g_pCurrentLink;
    new CUnknownCarrierTower;
    pWindow->ShowLinkDescription(0, true);
    EXPECT_EQ("2.4K, On", pWindow->GetControlText(IDC_LINK_DESCRIPTION)) << "an unknown carrier is not shown";

    // With this false the shell hands out no log document, which is what hides the button.
    shell.bLogOpen = false;
    pWindow->UpdateLogControls();
    EXPECT_FALSE(pWindow->IsControlShown(IDC_CLEAR_LOG));
    shell.bLogOpen = true;
    // Disabled beforehand, so that the enabled check below can only pass if UpdateLogControls
    // turned the button on again.
    pWindow->EnableWindowIfChanged(IDC_CLEAR_LOG, false);
    pWindow->UpdateLogControls();
    EXPECT_TRUE(pWindow->IsControlShown(IDC_CLEAR_LOG));
    EXPECT_TRUE(pWindow->IsControlEnabled(IDC_CLEAR_LOG));
}

TEST_F(CommWindowTest, TheSystemParameterListFollowsThePlatform) {
    struct Row {
        int nPlatform;
        int nCount;
    } rows[] = {{PLATFORM_RCX, 39}, {PLATFORM_NXT, 55}, {PLATFORM_TETRIX, 59}};
    for (const Row& row : rows) {
        theSettings.PlatformType = row.nPlatform;
        // The list is built from the platform in the settings, so it must be rebuilt after each
        // change. Adding or removing a parameter changes the counts in the rows above.
        BuildSystemParameterList();
        EXPECT_EQ(row.nCount, GetSystemParameterCount()) << row.nPlatform;
    }
}

TEST_F(CommWindowTest, TheLinkConfigurationFlagIsSetForRcxOnly) {
    // Looked up by the type passed in, not by the current setting, which SetUp leaves at RCX for
    // all three checks.
    EXPECT_EQ(1, GetPlatformDescriptorByType(PLATFORM_RCX)->bLinkConfiguration);
    EXPECT_EQ(0, GetPlatformDescriptorByType(PLATFORM_NXT)->bLinkConfiguration);
    EXPECT_EQ(0, GetPlatformDescriptorByType(PLATFORM_TETRIX)->bLinkConfiguration);
}

} // namespace
