// The NXT I2C test window over the NXT link to a simulated brick with scripted I2C devices, and
// the NXT tool windows' common layer.
#include "nxt_brick_window_fixture.h"

#include "platform/nxt/nxt_transport.h"
#include "robot_tools/nxt_i2c_test.h"

namespace {

// Each blank-separated token is one byte, however many digits it has. Of "1234" only the last two
// digits survive, giving 0x34, as when each digit shifts the value by four bits and the result is
// cut to eight.
TEST(I2CMessageText, GivesOneByteATokenFromItsHexadecimalDigits) {
    struct Row {
        const char* pszText;
        std::vector<uint8_t> bytes;
    };
    // Empty and all-blank texts still give one zero byte, so a caller can't take an empty vector
    // as the sign of an empty message. A token without a single digit, such as "zz", also holds
    // its place as 0x00 instead of vanishing.
    const Row rows[] = {
        {"02 42 0x10 1234", {0x02, 0x42, 0x10, 0x34}},
        {"  a B  cD ", {0x0A, 0x0B, 0xCD}}, // leading, repeated and trailing blanks
        {"", {0x00}},
        {"   ", {0x00}},
        {"zz 1g", {0x00, 0x01}}, // characters that are no digits are skipped
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.bytes, ParseI2CMessage(row.pszText)) << row.pszText;
    // Forty one-byte tokens go past the limit, and the surplus is dropped without an error.
    std::string strMany;
    for (int i = 0; i < 40; ++i)
        strMany += "1 ";
    EXPECT_EQ(32u, ParseI2CMessage(strMany).size()) << "at most 32 bytes";
}

// A device with registers: a write of {address, register, data...} stores the data; a write of
// {address, register} with a reply length reads them back (or the scripted reply).
struct CRegisterDevice {
    // Holds the raw bytes of every transfer in order, register reads included, so its size counts
    // transfers and not just stored writes.
    std::vector<std::vector<uint8_t>> written;
    // The key is an int, so a run of registers starting near 0xFF goes on to 0x100 instead of
    // wrapping to 0. A register never written reads as 0, because operator[] creates it with that
    // value.
    std::map<int, uint8_t> registers;
    std::vector<uint8_t> fixedReply; // when set, every reply
    // Inverts the bits of each value as it is read back; the stored registers stay intact. It has
    // no effect on fixedReply.
    bool bCorruptReadBack = false;
    // The returned function keeps a pointer to this object, so the object must stay in place and
    // outlive every call the brick makes.
    sim::SimI2CDevice Device() {
        return [this](const std::vector<uint8_t>& bytes, size_t nReplyLength) {
            written.push_back(bytes);
            // Only a message of three bytes or more carries data. {0x02, 0x42, 0x10, 0x34} stores
            // 0x10 in register 0x42 and 0x34 in register 0x43, while a two-byte message merely
            // selects where to read.
            if (bytes.size() > 2)
                for (size_t i = 2; i < bytes.size(); ++i)
                    registers[bytes[1] + int(i) - 2] = bytes[i];
            // Comes after the recording and storing, so a scripted reply doesn't hide the write.
            // The requested length is ignored here, so the test must ask for as many bytes as it
            // scripts.
            if (!fixedReply.empty())
                return fixedReply;
            std::vector<uint8_t> reply;
            // A message without a register byte gets an empty reply, since there is nothing to
            // start reading from.
            for (size_t i = 0; i < nReplyLength && bytes.size() >= 2; ++i)
                reply.push_back(uint8_t(registers[bytes[1] + int(i)] ^ (bCorruptReadBack ? 0xFF : 0)));
            return reply;
        };
    }
};

class NxtI2CTest : public NxtWindowTest {
  protected:
    void SetUp() override {
        NxtWindowTest::SetUp();
        theSettings.CheckAnyUSBConnection = 1;
        theSettings.UseLastSelectedNxt = 2;
        theSettings.NxtLinkSelection = 0;
        brick = world.AddBrick("Alpha", "001653000001");
        // Leaves USB as the only way to the brick, so a test can make it unreachable just by
        // clearing bOnUsb.
        brick->bInBluetoothReach = false;
        // All four ports pass the window's I2C type check by default, but only the first has a
        // device attached. A test that uses another port has to attach its own.
        for (int p = 0; p < 4; ++p)
            brick->inputs[p].nType = 0x0A; // low speed
        brick->inputs[0].device = device.Device();
    }
    // Returns null both when the window doesn't open and when the link isn't established in time,
    // so callers must assert on the result before using it.
    CNxtI2CTestDlg* OpenConnected() {
        CNxtI2CTestDlg* pWindow = OpenWindow<CNxtI2CTestDlg>(OpenNxtI2CTestWindow);
        if (pWindow && !RunUntil([pWindow] { return pWindow->nLinkState == LINK_CONNECTED; }))
            return nullptr;
        return pWindow;
    }
    // One press runs all selected rows once, and the mode falls back to I2C_MODE_NONE when the
    // last has ended. The result tells only that the run ended: a refused row also gives true, so
    // tests check the reply and counters themselves.
    bool RunTest(CNxtI2CTestDlg* pWindow) {
        pWindow->OnCommand(IDC_I2C_ONCE);
        return RunUntil([pWindow] { return pWindow->nMode == CNxtI2CTestDlg::I2C_MODE_NONE; });
    }
    // Goes through the window's change handlers, as user input would. Rows selected earlier stay
    // selected and run again with the next test unless they are deselected.
    void SetRow(CNxtI2CTestDlg* pWindow, int nRow, const std::string& strMessage, int nReplyLength,
                int nPort = 0) {
        pWindow->OnRowPortChanged(nRow, nPort);
        pWindow->OnRowMessageChanged(nRow, strMessage);
        pWindow->OnRowReplyLengthChanged(nRow, nReplyLength);
        pWindow->OnSelectRow(nRow, true);
    }
    std::shared_ptr<sim::CSimNxtBrick> brick;
    CRegisterDevice device;
};

TEST_F(NxtI2CTest, WritesTheRowsMessageAndShowsTheReply) {
    CNxtI2CTestDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow) << AllBoxes();
    device.fixedReply = {'V', 'e', 'l', 0x01};
    SetRow(pWindow, 0, "02 42 0x10 1234", 4);
    ASSERT_TRUE(RunTest(pWindow));
    ASSERT_EQ(1u, device.written.size());
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x42, 0x10, 0x34}), device.written[0]);
    // The reply is shown as hexadecimal bytes followed by the same bytes as characters, with a dot
    // for the unprintable 0x01.
    EXPECT_EQ("56 65 6C 01    [Vel.]", pWindow->rows[0].strReply);
    EXPECT_EQ("56 65 6C 01    [Vel.]", pWindow->GetControlText(IDC_I2C_REPLY + 0));
    EXPECT_EQ("1", pWindow->GetControlText(IDC_I2C_COUNT + 0));
    EXPECT_EQ("1", pWindow->GetControlText(IDC_I2C_DIFF_MSG + 0)) << "differs from the empty reference";
    ASSERT_TRUE(RunTest(pWindow));
    EXPECT_EQ("1", pWindow->GetControlText(IDC_I2C_DIFF_MSG + 0)) << "the same reply again";
    // The text in the reply field is what the next reply is compared with, so typing over it makes
    // an unchanged device reply count as a difference.
    pWindow->OnRowReplyTyped(0, "something else");
    ASSERT_TRUE(RunTest(pWindow));
    EXPECT_EQ("2", pWindow->GetControlText(IDC_I2C_DIFF_MSG + 0)) << "differs from the typed reply";
    EXPECT_EQ("3", pWindow->GetControlText(IDC_I2C_COUNT + 0));
}

TEST_F(NxtI2CTest, VerifiesAWriteAndCountsAMismatchAsAFailure) {
    CNxtI2CTestDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow) << AllBoxes();
    ASSERT_TRUE(pWindow->bVerifyWrite);
    SetRow(pWindow, 0, "02 42 10 34", 0);
    EXPECT_EQ("0", pWindow->GetControlText(IDC_I2C_FAILED + 0));
    ASSERT_TRUE(RunTest(pWindow));
    // One run makes two transfers: the write, then a read that repeats only address and register
    // and asks for the two data bytes.
    ASSERT_EQ(2u, device.written.size());
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x42}), device.written[1]) << "the read back of the data";
    EXPECT_EQ("Read Verify: 10 34  ", pWindow->rows[0].strReply);
    EXPECT_EQ("0", pWindow->GetControlText(IDC_I2C_FAILED + 0));
    EXPECT_EQ("0", pWindow->GetControlText(IDC_I2C_TURNED_BAD + 0));

    device.bCorruptReadBack = true;
    ASSERT_TRUE(RunTest(pWindow));
    // The inverted bytes are 0x10 ^ 0xFF = 0xEF and 0x34 ^ 0xFF = 0xCB.
    EXPECT_EQ("Read Verify: EF CB  ", pWindow->rows[0].strReply);
    EXPECT_EQ("1", pWindow->GetControlText(IDC_I2C_FAILED + 0));
    EXPECT_EQ("1", pWindow->GetControlText(IDC_I2C_TURNED_BAD + 0)) << "success turned into a failure";
    ASSERT_TRUE(RunTest(pWindow));
    EXPECT_EQ("2", pWindow->GetControlText(IDC_I2C_FAILED + 0));
    EXPECT_EQ("1", pWindow->GetControlText(IDC_I2C_TURNED_BAD + 0)) << "still failing: no new turn";

    // Without verify the row ends after the write with an empty reply.
    pWindow->bVerifyWrite = false;
    // Drops the transfers of the three verified runs, so that the count below covers this run
    // alone.
    device.written.clear();
    ASSERT_TRUE(RunTest(pWindow));
    EXPECT_EQ(1u, device.written.size());
    EXPECT_EQ("", pWindow->rows[0].strReply);
}

TEST_F(NxtI2CTest, RefusesAPortThatIsNotI2CAndAMessageTooLong) {
    CNxtI2CTestDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow) << AllBoxes();
    brick->inputs[1].nType = 0x05; // a light sensor
    SetRow(pWindow, 0, "02 42", 1, 1);
    ASSERT_TRUE(RunTest(pWindow));
    EXPECT_EQ("Not configured as I2C", pWindow->rows[0].strReply);
    EXPECT_EQ((std::vector<std::string>{
                  "Please configure sensor port as I2C!!",
                  "Please configure sensor port as I2C!! [i.e. 'lowSpeed0' or 'lowSpeed9V0'"}),
              Boxes());

    hook.Clear();
    // Row 0 still points to the light sensor port and would be refused again in the next run.
    pWindow->OnSelectRow(0, false);
    std::string strLong;
    // Seventeen bytes is one over the sending limit, yet well within the 32 the parser accepts, so
    // the refusal must come from the window and not from parsing.
    for (int i = 0; i < 17; ++i)
        strLong += "01 ";
    SetRow(pWindow, 1, strLong, 0, 0);
    ASSERT_TRUE(RunTest(pWindow));
    EXPECT_TRUE(device.written.empty()) << "nothing written";
    EXPECT_EQ("Message longer than 16 bytes: not sent", pWindow->rows[1].strReply);
    EXPECT_EQ("0", pWindow->GetControlText(IDC_I2C_COUNT + 1));
}

TEST_F(NxtI2CTest, RowsOnOnePortRunInTurnAndOtherPortsAlongside) {
    CRegisterDevice second;
    brick->inputs[2].device = second.Device();
    CNxtI2CTestDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow) << AllBoxes();
    // With verify on, each row would add a read back to the recorded transfers and upset the
    // counts and indexes below.
    pWindow->bVerifyWrite = false;
    SetRow(pWindow, 0, "02 10 01", 0, 0);
    SetRow(pWindow, 1, "02 11 02", 0, 0);
    SetRow(pWindow, 2, "02 12 03", 0, 2);
    ASSERT_TRUE(RunTest(pWindow));
    // Rows 0 and 1 share the first port, so their order in the record shows that one follows the
    // other. Row 2 reaches only the device on its own port.
    ASSERT_EQ(2u, device.written.size());
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x10, 0x01}), device.written[0]);
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x11, 0x02}), device.written[1]);
    ASSERT_EQ(1u, second.written.size());
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x12, 0x03}), second.written[0]);
}

TEST_F(NxtI2CTest, KeepsTheRowSettingsWhenTheUserClosesTheWindow) {
    CNxtI2CTestDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow) << AllBoxes();
    SetRow(pWindow, 3, "02 42", 5, 2);
    CloseCommWindow(false);
    EXPECT_EQ("02 42", GetProfileString("TestI2C", "Message3", ""));
    EXPECT_EQ(5, GetProfileInt("TestI2C", "ReplySize3", 0));
    EXPECT_EQ(2, GetProfileInt("TestI2C", "Port3", 0));
    EXPECT_EQ(1, GetProfileInt("TestI2C", "TestSelected3", 0));
    EXPECT_EQ(1, GetProfileInt("TestI2C", "FirmwareType", 0));

    pWindow = OpenConnected();
    ASSERT_TRUE(pWindow);
    EXPECT_EQ("02 42", pWindow->rows[3].strMessage);
    EXPECT_EQ("02 42", pWindow->GetControlText(IDC_I2C_OUTPUT + 3));
    EXPECT_EQ(2, pWindow->rows[3].nPort);
    EXPECT_TRUE(pWindow->rows[3].bSelected);
    pWindow->OnRowMessageChanged(3, "07");
    // A window that closes because the brick could not be reached keeps nothing.
    CloseCommWindow(false);
    brick->bOnUsb = false;
    // Queues the answer to the message box that the failed connection brings up.
    hook.PushResult(IDOK);
    pWindow = OpenWindow<CNxtI2CTestDlg>(OpenNxtI2CTestWindow);
    // The window may already have closed itself while opening, hence the null check. If it is
    // still there, the edit to "09" must be lost and the "07" saved earlier must remain.
    if (pWindow)
        pWindow->OnRowMessageChanged(3, "09");
    RunUntil([] { return GetActiveCommWindowDlg() == nullptr; });
    EXPECT_EQ(nullptr, GetActiveCommWindowDlg());
    EXPECT_EQ("07", GetProfileString("TestI2C", "Message3", ""));
}

TEST_F(NxtI2CTest, TheToolWindowsShareOneTraceRuleAndTheTransportAccessor) {
    EXPECT_EQ(nullptr, GetCurrentNxtTransport()) << "no link";
    struct Row {
        int nMenuLevel;
        int nAutoLog;
        int nFlag;
        bool bShown;
    };
    // The menu level decides whether the trace controls are shown; the automatic log setting only
    // decides whether tracing starts switched on. The last row shows the controls with the flag
    // still 0.
    const Row rows[] = {{0, 1, 0, false}, {1, 1, 0, false}, {2, 1, 1, true}, {2, 0, 0, true}};
    for (const Row& row : rows) {
        theSettings.UseAdvancedMenus = row.nMenuLevel;
        theSettings.AutoDisplayMessageLog = row.nAutoLog;
        CNxtI2CTestDlg* pWindow = OpenWindow<CNxtI2CTestDlg>(OpenNxtI2CTestWindow);
        ASSERT_TRUE(pWindow);
        EXPECT_EQ(row.nFlag, pWindow->nTraceFlag) << row.nMenuLevel;
        EXPECT_EQ(row.bShown, pWindow->IsControlShown(IDC_NXT_TRACE_ACTIVITY));
        EXPECT_EQ(row.bShown, pWindow->IsControlShown(IDC_CLEAR_BUFFER));
        // Switching tracing on by hand is ignored below menu level 2, even though the handler is
        // called directly.
        pWindow->OnTraceActivity(true);
        EXPECT_EQ(row.nMenuLevel >= 2 ? 1 : 0, pWindow->nTraceFlag);
        CloseCommWindow(true);
    }
    CNxtI2CTestDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow);
    EXPECT_NE(nullptr, GetCurrentNxtTransport());
    EXPECT_EQ(g_pCurrentLink->GetNxtTransport(), GetCurrentNxtTransport());
    CloseCommWindow(true);
    EXPECT_EQ(nullptr, GetCurrentNxtTransport());
    theSettings.PlatformType = PLATFORM_RCX;
    UseSimulatedRcx();
    ASSERT_TRUE(Open());
    EXPECT_NE(nullptr, g_pCurrentLink);
    EXPECT_EQ(nullptr, GetCurrentNxtTransport()) << "an RCX link has no NXT transport";
}

TEST_F(NxtI2CTest, ContinuousRunsUntilStoppedAndTheOnceButtonWaits) {
    CNxtI2CTestDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow) << AllBoxes();
    pWindow->bVerifyWrite = false;
    SetRow(pWindow, 0, "02 10 01", 0, 0);
    pWindow->OnCommand(IDC_I2C_CONTINUOUS);
    EXPECT_EQ("Stop Continuous", pWindow->GetControlText(IDC_I2C_CONTINUOUS));
    EXPECT_FALSE(pWindow->IsControlEnabled(IDC_I2C_ONCE));
    // Five writes from a single selected row can only come from repeated passes.
    ASSERT_TRUE(RunUntil([&] { return device.written.size() >= 5; }));
    EXPECT_EQ(CNxtI2CTestDlg::I2C_MODE_TEST, pWindow->nMode) << "still running";
    // The same button stops the run. A transfer may still be under way, so the number of writes is
    // taken only after the mode has returned to I2C_MODE_NONE.
    pWindow->OnCommand(IDC_I2C_CONTINUOUS);
    ASSERT_TRUE(RunUntil([pWindow] { return pWindow->nMode == CNxtI2CTestDlg::I2C_MODE_NONE; }));
    size_t nWritten = device.written.size();
    EXPECT_EQ("Send Continuous", pWindow->GetControlText(IDC_I2C_CONTINUOUS));
    EXPECT_TRUE(pWindow->IsControlEnabled(IDC_I2C_ONCE));
    for (int n = 0; n < 10; ++n)
        RunCommWindowIdle(2);
    EXPECT_EQ(nWritten, device.written.size()) << "nothing after the stop";
    EXPECT_EQ(std::to_string(nWritten), pWindow->GetControlText(IDC_I2C_COUNT + 0));
}

TEST_F(NxtI2CTest, TheSpeedButtonsSetTheTypesAndOnlyOurFirmwareGetsTheI2CParameters) {
    CNxtI2CTestDlg* pWindow = OpenConnected();
    ASSERT_TRUE(pWindow) << AllBoxes();
    struct Row {
        int nFirmwareType;
        int nButton;
        int nType;
        bool bParametersSent;
    };
    // With firmware type 1 each button sets its own sensor type. With type 0 even the fastest
    // button gives 10, the type of the slow one, and no parameters are sent.
    const Row rows[] = {
        {1, IDC_I2C_SLOW, 10, true},
        {1, IDC_I2C_FASTER, 16, true},
        {1, IDC_I2C_FASTEST, 15, true},
        {0, IDC_I2C_FASTEST, 10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nButton);
        // The brick keeps parameters between rows, so they are removed first; otherwise the last
        // row would find those of the row before.
        brick->parameters.erase({24, 71});
        brick->parameters.erase({24, 87});
        pWindow->nFirmwareType = row.nFirmwareType;
        pWindow->nRetryCount = 4;
        pWindow->OnCommand(row.nButton);
        // A speed button acts on all four ports, whatever rows are selected, and the window's own
        // port table must agree with the brick.
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(row.nType, brick->inputs[p].nType) << p;
            EXPECT_EQ(0, brick->inputs[p].nMode);
            EXPECT_EQ(row.nType, pWindow->ports[p].nType);
        }
        // Checked with count() before the values are read, because operator[] would itself create
        // a missing entry. The retry count of 4 set above must arrive in {24, 71}.
        EXPECT_EQ(row.bParametersSent, brick->parameters.count({24, 71}) == 1);
        if (row.bParametersSent) {
            EXPECT_EQ(4, (brick->parameters[{24, 71}]));
            EXPECT_EQ(1, (brick->parameters[{24, 87}]));
        }
    }
}

} // namespace
