// The system parameters, sensor port controllers and NXT globals windows against the simulated
// robots through the real links: the RCX's one-row reads and the clamped write of an edit, the
// NXT's bulk reads of the rows in view, the clearing pass that writes the program's values back,
// the TETRIX controllers block, and the NXT's variable memory read through its transport.
#include "compiler/codegen/segment_code.h"
#include "core/opcodes.h"
#include "debug_fixture.h"
#include "nxt_brick_fixture.h"

#include "debugger/global_variables_window.h"
#include "debugger/hubs_window.h"
#include "debugger/list_window_factory.h"
#include "debugger/system_parameters_window.h"
#include "robot_tools/system_parameters.h"

#include <map>

namespace {

// A pane that shows the rows from nTop, nPerPage rows a page.
class CPageView : public IDebugListView {
  public:
    // The system parameters window reads rows nTop to nTop + nPerPage inclusive, so the defaults 0
    // and 30 put 31 rows in view: row 30 is read and row 31 is not.
    int nTop = 0, nPerPage = 30;
    void SetRowCount(int) override {}
    void RepaintCell(int, int) override {}
    bool IsShown() override { return true; }
    void GetVisibleRows(int& nTopOut, int& nPerPageOut) override {
        nTopOut = nTop;
        nPerPageOut = nPerPage;
    }
    int GetColumnWidth(int) override { return 100; }
    void SetColumnWidth(int, int) override {}
    void SetTitle(const std::string&) override {}
    void Show(int) override {}
    void Hide() override {}
};

// Compares names exactly and returns the first match, or -1 when no row has the name. The result
// is a row index for GetCellText and OnCellEdited, so a caller that cannot be sure of the name
// checks it first.
int RowNamed(CSystemParametersWnd& window, const std::string& strName) {
    for (int r = 0; r < window.GetRowCount(); ++r)
        if (window.GetSystemParameterName(r) == strName)
            return r;
    return -1;
}

class SystemParameterRowsTest : public DebuggerTest {};

TEST_F(SystemParameterRowsTest, EachPlatformHasItsOwnRows) {
    struct Row {
        TPlatformType ePlatform;
        int nRows;
        const char* pszLastName;
    };
    // The row count and last name differ by platform while the first row is the same on all three,
    // so checking both ends together with the count catches a row added to or dropped from the
    // wrong platform's list.
    const Row rows[] = {{PLATFORM_RCX, 39, "nWatchFormat"},
                        {PLATFORM_NXT, 55, "bPlaySounds"},
                        {PLATFORM_TETRIX, 59, "bPlaySounds"}};
    // The platform and the parameter list built from it are shared by the whole test program. The
    // checks in the loop are EXPECTs, which do not leave the function, so the restore at the end
    // is still reached after a mismatch.
    const int nSaved = theSettings.PlatformType;
    for (const Row& row : rows) {
        theSettings.PlatformType = row.ePlatform;
        // The list has to be rebuilt after each platform change and before the window is created,
        // because the window takes its rows from it.
        BuildSystemParameterList();
        CSystemParametersWnd window;
        window.CreateListWindow();
        EXPECT_EQ(row.nRows, window.GetRowCount()) << row.ePlatform;
        EXPECT_EQ(row.nRows, window.GetListRowCount());
        EXPECT_EQ("nClockMinutes", window.GetSystemParameterName(0));
        EXPECT_EQ(row.pszLastName, window.GetSystemParameterName(row.nRows - 1));
        EXPECT_EQ("0", window.GetCellText(0, 0));
        // Column 1 holds the name and column 2 the value, so editing is refused in the first and
        // allowed in the second.
        EXPECT_FALSE(window.CanEditCell(0, 1));
        EXPECT_TRUE(window.CanEditCell(0, 2));
    }
    theSettings.PlatformType = nSaved;
    BuildSystemParameterList();
}

TEST(HubRecords, EachRecordShowsWhereAndWhatTheControllerIs) {
    struct Row {
        std::vector<uint8_t> record;
        std::vector<std::string> cells;
    };
    // Two-byte fields are low byte first. In the first record 0x2C, 0x01 gives 300, and 0xC3, 0x32
    // gives 12995, shown as "13.0V". The first byte counts four controllers to a port: 5 is 1 * 4
    // + 1, the second port's second place, "S2_C2". The voltage word 0xFFFF shows "N/A" on an HT
    // motor controller, while the other types leave that cell empty whatever the word holds. A
    // first byte of 0xFF blanks the whole row, even if the rest of the record looks valid.
    const Row rows[] = {
        {{5, 1, 20, 0, 0xC3, 0x32, 2, 0, 0x2C, 0x01, 0x2B, 0x01},
         {"S2_C2", "HT Motor", "13.0V", "20 msec", "2", "300", "299"}},
        {{0, 1, 10, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {"S1_C1", "HT Motor", "N/A", "10 msec", "0", "0", "0"}},
        {{6, 2, 10, 0, 0x10, 0x27, 0, 0, 1, 0, 1, 0}, {"S2_C3", "HT Servo", "", "10 msec", "0", "1", "1"}},
        {{15, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {"S4_C4", "Bad 3", "", "0 msec", "0", "0", "0"}},
        {{12, 5, 50, 0, 0x10, 0x27, 0xFF, 0xFF, 0, 0, 0, 0},
         {"S4_C1", "MS Motor", "", "50 msec", "65535", "0", "0"}},
        {{0xFF, 1, 10, 0, 0x10, 0x27, 1, 0, 1, 0, 1, 0}, {"", "", "", "", "", "", ""}},
    };
    for (const Row& row : rows) {
        // Fresh strings for each record, so a cell the formatter leaves alone is seen as empty and
        // not as the text of the record before.
        std::string cells[7];
        FormatHubRecord(row.record.data(), cells);
        EXPECT_EQ(row.cells, std::vector<std::string>(std::begin(cells), std::end(cells)));
    }
}

// ---- the RCX ------------------------------------------------------------------------------------

class SystemParametersRcxTest : public DebuggerTest {
  protected:
    // The parameter list is built once the RCX has been chosen, since its rows depend on the
    // platform. The small program is compiled and its segments registered here so that the
    // debugger opens on a program. A fatal failure in SetUp makes the test framework skip the test
    // body, so no test runs on a program that did not compile.
    void SetUp() override {
        DebuggerTest::SetUp();
        UseSimulatedRcx();
        RegisterDebugWindowKinds();
        BuildSystemParameterList();
        theSettings.IncludeSystemDefinitions = 0;
        helper->AddFile("main.c", "short x;\ntask main()\n{\n  x = 5;\n}\n");
        CompileResult result = helper->Compile("main.c");
        ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
        RegisterCodeSegments(*TheCompilation().pProgramNode);
    }
    void TearDown() override {
        // The refresh mode is a global of the debugger; it is put back so the mode one test ends
        // with does not carry over into the next.
        g_debugger.nDebugRefreshMode = REFRESH_NOT_CHOSEN;
        DebuggerTest::TearDown();
    }
    std::vector<std::vector<uint8_t>> Sent(uint8_t nOpcode) {
        return MessagesWithOpcode(robot.Messages(), nOpcode, true);
    }
};

TEST_F(SystemParametersRcxTest, RowsAreReadOneByOneAndEditsAreHeldToTheirRange) {
    CProgramDebugDlg* pDebugger = OpenDebugger();
    ASSERT_TRUE(pDebugger);
    // The window is created once the poll has got past its opening steps, so the reads that follow
    // belong to the window's refresh.
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pDebugger->nPollState >= POLL_BEGIN_DELAY; }));
    // Values are keyed by source type and index: 24, 60 is nClockMinutes and 24, 45 is
    // nShutdownVoltage, held in thousandths of a volt, so 7000 shows as " 7.00 V". They are set
    // before the window opens so that its first pass picks them up.
    robot.SetValue(24, 60, 125);
    robot.SetValue(24, 45, 7000);
    CreateDebugWindow(10);
    auto* pWindow = dynamic_cast<CSystemParametersWnd*>(GetDebugWindow(10));
    ASSERT_TRUE(pWindow);
    pWindow->ShowPane(1);
    ASSERT_EQ(39, pWindow->GetRowCount());
    const int nClock = RowNamed(*pWindow, "nClockMinutes"), nFirmware = RowNamed(*pWindow, "firmwareVersion");
    const int nShutdown = RowNamed(*pWindow, "nShutdownVoltage");
    ASSERT_TRUE(nClock >= 0 && nFirmware >= 0 && nShutdown >= 0);
    // Row 38 is the last of the 39 and a value cell stays empty until its row is read, so text
    // there means the one-row reads have reached the end of the list. The limit of 2000 leaves
    // room for a robot message per row.
    ASSERT_TRUE(PollUntil(
        pDebugger, [&] { return !pWindow->GetCellText(38, 2).empty(); }, 2000))
        << "every row is read in turn";
    EXPECT_EQ("125", pWindow->GetCellText(nClock, 2));
    EXPECT_EQ("7.98", pWindow->GetCellText(nFirmware, 2));
    EXPECT_EQ(" 7.00 V", pWindow->GetCellText(nShutdown, 2));
    EXPECT_EQ("nShutdownVoltage", pWindow->GetCellText(nShutdown, 1));

    struct Edit {
        int nRow;
        const char* pszText;
        std::vector<uint8_t> written; // empty: nothing is sent
        const char* pszShown;
    };
    // The edits run in order on one robot and build on each other: the last one shows "0" because
    // the second left the clock at 0. A number out of range is clamped before it is sent, low byte
    // first: 2000 becomes 1440, 0x05A0, sent as 0xA0, 0x05, and 12000 becomes 9000, 0x2328, sent
    // as 0x28, 0x23. An edit of the read-only firmware version and a text that is not wholly a
    // number send nothing and leave the cell as it was.
    const Edit edits[] = {
        {nClock, "2000", {opcSetSourceValueLong, 0x18, 0x3C, 0x00, 0x02, 0xA0, 0x05}, "1440"},
        {nClock, "-5", {opcSetSourceValueLong, 0x18, 0x3C, 0x00, 0x02, 0x00, 0x00}, "0"},
        {nShutdown, "12000", {opcSetSourceValueLong, 0x18, 45, 0x00, 0x02, 0x28, 0x23}, " 9.00 V"},
        {nShutdown, "100", {opcSetSourceValueLong, 0x18, 45, 0x00, 0x02, 0x88, 0x13}, " 5.00 V"},
        {nFirmware, "5", {}, "7.98"},
        {nClock, "12x", {}, "0"},
    };
    for (const Edit& edit : edits) {
        // Clearing the history first means the messages found afterwards come from this edit
        // alone.
        robot.ClearHistory();
        pWindow->OnCellEdited(edit.nRow, 2, edit.pszText);
        std::vector<std::vector<uint8_t>> writes = Sent(opcSetSourceValueLong);
        // The whole list of writes is compared, not just its first entry, so an edit that sent its
        // value twice would fail as well.
        if (edit.written.empty())
            EXPECT_TRUE(writes.empty()) << edit.pszText;
        else
            EXPECT_EQ(std::vector<std::vector<uint8_t>>{edit.written}, writes) << edit.pszText;
        EXPECT_EQ(edit.pszShown, pWindow->GetCellText(edit.nRow, 2)) << edit.pszText;
    }
    // 100 was raised to the lower limit of 5000, and the robot holds that clamped value, not the
    // typed one.
    EXPECT_EQ(5000, robot.GetValue(24, 45));
}

// A row the robot does not answer is retried on the next steps, numbered, and given up after the
// third attempt, so the poll is not held on one window by a silent robot.
TEST_F(SystemParametersRcxTest, ARowTheRobotDoesNotAnswerIsGivenUpAfterThreeAttempts) {
    CProgramDebugDlg* pDebugger = OpenDebugger();
    ASSERT_TRUE(pDebugger);
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pDebugger->nPollState >= POLL_BEGIN_DELAY; }));
    CreateDebugWindow(10);
    auto* pWindow = dynamic_cast<CSystemParametersWnd*>(GetDebugWindow(10));
    ASSERT_TRUE(pWindow);
    pWindow->ShowPane(1);
    // Waits until the poll is part way through this window's pass, with rows still to come, and
    // stands at step 2. Silencing the robot at exactly this point makes the attempts below count
    // from a row that has not yet failed.
    ASSERT_TRUE(PollUntil(pDebugger, [&] {
        return pDebugger->nPollState == POLL_REFRESH_MORE && pDebugger->nRefreshKind == 10 &&
               pWindow->GetRefreshStep() == 2;
    }));
    robot.SetSilent(true);
    // Each idle call makes one attempt. The step is checked before the call, so it must still be 2
    // ahead of the third attempt and moves to 3 only after that one fails too.
    for (int n = 0; n < kRefreshReadAttempts; ++n) {
        EXPECT_EQ(2, pWindow->GetRefreshStep()) << "attempt " << n + 1 << " is at the same row";
        RunCommWindowIdle(2);
    }
    EXPECT_EQ(3, pWindow->GetRefreshStep()) << "given up after the third attempt";
    // The next row fails twice, then the robot answers: the third attempt is logged as "Retry 3".
    for (int n = 0; n < kRefreshReadAttempts - 1; ++n)
        RunCommWindowIdle(2);
    // Two failures are one short of the limit, so the window still stands at the same row.
    EXPECT_EQ(3, pWindow->GetRefreshStep());
    robot.SetSilent(false);
    // The third attempt gets its answer and the step moves on to 4, this time through a successful
    // read and not by giving up.
    RunCommWindowIdle(2);
    EXPECT_EQ(4, pWindow->GetRefreshStep());
    // Both texts must be on the same log line; a retry logged on one line and a success on another
    // would not show that the third attempt was the one that worked.
    bool bRetry3 = false;
    for (const std::string& strLine : LogLines())
        bRetry3 |= strLine.find(". Retry 3. ") != std::string::npos &&
                   strLine.find(" succeeded") != std::string::npos;
    EXPECT_TRUE(bRetry3) << "the count went on across the steps";
}

// ---- NXT and TETRIX -------------------------------------------------------------------------------

class NxtSystemWindowsTest : public NxtBrickDebuggerTest {
  protected:
    // Left empty on purpose of order: the platform differs from test to test, so the real setup
    // waits until the test calls Start or SetUpOnPlatform, which has to be its first step.
    void SetUp() override {}
    void Start(TPlatformType ePlatform) {
        SetUpOnPlatform(ePlatform);
        RegisterDebugWindowKinds();
        // Comes after the platform is set, because the rows of the list depend on it: 55 on NXT
        // and 59 on TETRIX.
        BuildSystemParameterList();
        pDebugger = OpenOnBrick();
        ASSERT_TRUE(pDebugger);
    }
    void TearDown() override {
        g_debugger.nDebugRefreshMode = REFRESH_NOT_CHOSEN;
        NxtBrickDebuggerTest::TearDown();
        // Rebuilt after the base class has finished, so the shared list matches the platform
        // setting that is left behind for later tests.
        BuildSystemParameterList();
    }
    // Picks the bulk parameter requests out of everything sent to the brick, in the order sent.
    // The size check comes first, so a shorter message is passed over without reading beyond its
    // end.
    std::vector<std::vector<uint8_t>> BulkReads() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& m : brick->robotMessages)
            if (m.size() >= 3 && m[0] == opcSystemFunction && m[1] == sysFuncBulkSysParms)
                out.push_back(m);
        return out;
    }
    // The view is attached before the pane is shown, so the first pass already knows which rows
    // are in view. The view is a local of the calling test and the window belongs to the window
    // manager, so the test detaches it before returning; otherwise the window would keep a pointer
    // to a view that is gone. Returns null if the window was not made or is of another type.
    CSystemParametersWnd* OpenSystemParameters(CPageView& view) {
        CreateDebugWindow(10);
        auto* pWindow = dynamic_cast<CSystemParametersWnd*>(GetDebugWindow(10));
        if (pWindow) {
            pWindow->AttachView(&view);
            pWindow->ShowPane(1);
        }
        return pWindow;
    }
    CProgramDebugDlg* pDebugger = nullptr;
};

TEST_F(NxtSystemWindowsTest, TheRowsInViewAreReadFourteenAtATime) {
    Start(PLATFORM_NXT);
    CPageView view; // rows 0 to 30 in view
    // Raw values chosen to show the formatting: 65000 milliseconds read as "1:05.000 sec", 8200 as
    // " 8.20 V", and button code 2 as "Left".
    brick->parameters[{24, 60}] = 125;
    brick->parameters[{24, 16}] = 65000;
    brick->parameters[{24, 0}] = 8200;
    brick->parameters[{24, 74}] = 2;
    CSystemParametersWnd* pWindow = OpenSystemParameters(view);
    ASSERT_TRUE(pWindow);
    ASSERT_EQ(55, pWindow->GetRowCount());
    brick->robotMessages.clear();
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return BulkReads().size() >= 3; }));
    std::vector<std::vector<uint8_t>> reads = BulkReads();
    // The 31 rows in view split into 14 + 14 + 3, so the last request must be cut to what is left
    // and not padded to 14.
    const int anFirst[3] = {0, 14, 28}, anCount[3] = {14, 14, 3};
    for (int k = 0; k < 3; ++k) {
        // A request is three bytes followed by three more for each row, 45 bytes for a full 14
        // rows. The row's index goes high byte first here, unlike in the message that writes a
        // parameter, where the low byte leads.
        std::vector<uint8_t> expected{opcSystemFunction, sysFuncBulkSysParms, uint8_t(anCount[k])};
        for (int r = anFirst[k]; r < anFirst[k] + anCount[k]; ++r) {
            const SystemParameter& p = GetSystemParameterRow(r);
            expected.insert(expected.end(),
                            {uint8_t(p.nSourceType), uint8_t(p.nIndex >> 8), uint8_t(p.nIndex)});
        }
        EXPECT_EQ(expected, reads[size_t(k)]) << "read " << k;
    }
    EXPECT_EQ("125", pWindow->GetCellText(RowNamed(*pWindow, "nClockMinutes"), 2));
    EXPECT_EQ("1:05.000 sec", pWindow->GetCellText(RowNamed(*pWindow, "nSysTime"), 2));
    EXPECT_EQ(" 8.20 V", pWindow->GetCellText(RowNamed(*pWindow, "immediateBatteryLevel"), 2));
    EXPECT_EQ("7.98", pWindow->GetCellText(RowNamed(*pWindow, "firmwareVersion"), 2));
    EXPECT_EQ("Left", pWindow->GetCellText(RowNamed(*pWindow, "nNxtButtonPressed"), 2));
    EXPECT_EQ("", pWindow->GetCellText(31, 2)) << "a row out of view is not read";

    // A refused read keeps the rows it asked for and the values shown.
    pWindow->Refresh(true, false);
    // Remembers where the pass stands after its first step. The refused read must leave this index
    // alone so that the next step asks for the same rows again.
    const int nIndex = pWindow->GetRefreshIndex();
    brick->bStandardFirmware = true; // our frame is no longer answered
    // False means the pass is not finished, which keeps the window in the poll for another
    // attempt.
    EXPECT_FALSE(pWindow->Refresh(false, false));
    brick->bStandardFirmware = false;
    EXPECT_EQ(nIndex, pWindow->GetRefreshIndex());
    EXPECT_TRUE(g_debugRetry.bLastReadFailed);
    EXPECT_NE(std::string::npos, pDebugger->GetStatusLinesText(30).find("Failure reading bulk system parms"));
    EXPECT_EQ("125", pWindow->GetCellText(RowNamed(*pWindow, "nClockMinutes"), 2));
    pWindow->AttachView(nullptr);
}

TEST_F(NxtSystemWindowsTest, TheClearingPassWritesTheProgramsValuesBack) {
    Start(PLATFORM_NXT);
    CPageView view;
    // More than the 55 rows of the platform, so no row is left out of the pass for being out of
    // view.
    view.nPerPage = 60;
    theSettings.DefaultSoundVolume = 3;
    theSettings.MaximumI2CRetries = 9; // out of its row's range: not written
    theSettings.PowerDown = -1;        // "PowerDownDelayDefault" keeps the robot's own
    theSettings.FloatConversionException = 1;
    CSystemParametersWnd* pWindow = OpenSystemParameters(view);
    ASSERT_TRUE(pWindow);
    brick->robotMessages.clear();
    // The first call starts the pass and the later ones carry it on until one returns true. The
    // bound of 200 turns a pass that does not end into a failed check instead of a hang.
    bool bDone = pWindow->Refresh(true, true);
    for (int n = 0; n < 200 && !bDone; ++n)
        bDone = pWindow->Refresh(false, true);
    ASSERT_TRUE(bDone);
    // Maps a parameter's index to the last value written to it. Index and value are both low byte
    // first, at bytes 2 and 5 of the seven-byte message. The cast to 16 signed bits makes a
    // written negative appear as one: 0xFF, 0xFF would be recorded as -1 and not 65535.
    std::map<int, int> written;
    for (const auto& m : brick->robotMessages)
        if (m.size() == 7 && m[0] == opcSetSourceValueLong && m[1] == 24)
            written[m[2] | (m[3] << 8)] = int16_t(m[5] | (m[6] << 8));
    EXPECT_EQ(3, written.at(30)) << "nVolume from \"DefaultSoundVolume\"";
    EXPECT_EQ(1, written.at(34)) << "bFloatConversionException";
    // The rest check for absence with count, since at would throw for an index that was not
    // written.
    EXPECT_EQ(0u, written.count(16)) << "nSysTime is read-only";
    EXPECT_EQ(0u, written.count(60)) << "nClockMinutes has no value of the program's";
    EXPECT_EQ(0u, written.count(71)) << "an out-of-range I2C retry count";
    EXPECT_EQ(0u, written.count(103)) << "a negative power-down delay";
    EXPECT_EQ("3", pWindow->GetCellText(RowNamed(*pWindow, "nVolume"), 2)) << "read back";
    EXPECT_EQ("true", pWindow->GetCellText(RowNamed(*pWindow, "bFloatConversionException"), 2));
    pWindow->AttachView(nullptr);
}

TEST_F(NxtSystemWindowsTest, TetrixControllersAreShownFromTheirBlock) {
    Start(PLATFORM_TETRIX);
    ASSERT_TRUE(IsDebugWindowAvailable(6));
    // Filled with 0xFF so that each record not overwritten below starts with the byte that marks
    // an unused row, which is why rows 2 to 6 stay blank.
    brick->hubBlock.assign(kHubRecords * kHubRecordSize, 0xFF);
    const uint8_t motor[kHubRecordSize] = {5, 1, 20, 0, 0xC3, 0x32, 2, 0, 0x2C, 0x01, 0x2B, 0x01};
    const uint8_t servo[kHubRecordSize] = {0, 2, 10, 0, 0xFF, 0xFF, 0, 0, 7, 0, 7, 0};
    std::copy(std::begin(motor), std::end(motor), brick->hubBlock.begin());
    // Records lie back to back, so the second starts one record size into the block and appears in
    // row 1.
    std::copy(std::begin(servo), std::end(servo), brick->hubBlock.begin() + kHubRecordSize);
    CreateDebugWindow(6);
    auto* pWindow = dynamic_cast<CHubsWnd*>(GetDebugWindow(6));
    ASSERT_TRUE(pWindow);
    EXPECT_EQ(7, pWindow->GetRowCount());
    EXPECT_EQ("", pWindow->GetCellText(0, 0)) << "the device cell waits for the first read";
    pWindow->ShowPane(1);
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(0, 0) == "S2_C2"; }));
    EXPECT_EQ("HT Motor", pWindow->GetCellText(0, 1));
    EXPECT_EQ("13.0V", pWindow->GetCellText(0, 2));
    EXPECT_EQ("S1_C1", pWindow->GetCellText(1, 0));
    EXPECT_EQ("", pWindow->GetCellText(1, 2)) << "a servo controller has no battery reading";
    for (int r = 2; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ("", pWindow->GetCellText(r, c)) << r << "," << c;

    // Bytes 4 and 5 of the first record are its voltage word. Setting both to 0xFF changes that
    // one cell from "13.0V" to "N/A" while the rest of the row keeps its values.
    brick->hubBlock[4] = 0xFF;
    brick->hubBlock[5] = 0xFF;
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(0, 2) == "N/A"; }));
    EXPECT_TRUE(pWindow->GetCell(0, 2)->bChanged) << "a changed value shows in red";
    EXPECT_EQ(kCellRed, pWindow->GetCell(0, 2)->nTextColour);

    brick->hubBlock.resize(10); // the block read is refused
    // Ten bytes are less than a single record. Unlike the system parameters window, which returns
    // false to try again, this one reports the pass as done and keeps the cells it had.
    EXPECT_TRUE(pWindow->Refresh(true, false)) << "a failed read is silent and done";
    EXPECT_EQ("S2_C2", pWindow->GetCellText(0, 0));
    EXPECT_EQ("N/A", pWindow->GetCellText(0, 2));
}

TEST_F(NxtSystemWindowsTest, TheControllersWindowIsOnlyOnTetrix) {
    Start(PLATFORM_NXT);
    EXPECT_FALSE(IsDebugWindowAvailable(6));
    EXPECT_TRUE(IsDebugWindowAvailable(10));
}

// The NXT's globals from its variable memory: little-endian words, the byte halves and labels by
// that order, and a failed read never shown as fresh.
TEST_F(NxtSystemWindowsTest, GlobalsAreReadThroughTheTransport) {
    // Start is not used here because the program has to be compiled, its segments registered and
    // the brick loaded before the debugger opens.
    SetUpOnPlatform(PLATFORM_NXT);
    RegisterDebugWindowKinds();
    theSettings.IncludeSystemDefinitions = 0;
    helper->AddFile("main.c", "char cLow;\nchar cHigh;\nlong nBig;\n"
                              "task main()\n{\n  cLow = 1;\n  cHigh = 2;\n  nBig = 3;\n}\n");
    CompileResult result = helper->Compile("main.c");
    ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
    RegisterCodeSegments(*TheCompilation().pProgramNode);
    brick->program.LoadProgram(1);
    pDebugger = OpenDebugger();
    ASSERT_TRUE(pDebugger && PollUntil(pDebugger, [&] { return pDebugger->nPollState >= POLL_BEGIN_DELAY; }));
    CreateDebugWindow(2);
    auto* pWindow = dynamic_cast<CGlobalVariablesWnd*>(GetDebugWindow(2));
    ASSERT_TRUE(pWindow);
    pWindow->ShowPane(1);
    ASSERT_EQ(3, pWindow->GetRowCount());
    brick->variables.assign(64, 0);
    int nByteRows = 0;
    for (int r = 0; r < 3; ++r) {
        // The offset is a byte position in variable memory. Taking it from the window's entry
        // keeps the test independent of the order in which the compiler lays out the three
        // variables.
        const int o = pWindow->Entry(r).nOffset;
        if (pWindow->GetCellText(r, 1) == "nBig") {
            // 70000 is 0x00011170, stored as 0x70, 0x11, 0x01, 0x00. It does not fit in 16 bits,
            // so the right text proves that both words were read and joined in the right order.
            const uint32_t v = 70000; // little-endian: the low word first
            for (int k = 0; k < 4; ++k)
                brick->variables[size_t(o + k)] = uint8_t(v >> (8 * k));
        } else {
            brick->variables[size_t(o)] = uint8_t(pWindow->GetCellText(r, 1) == "cLow" ? 0x41 : 0x42);
            // The label is the word number and the half: byte 4 would be "2L" and byte 5 "2H".
            EXPECT_EQ(std::to_string(o / 2) + (o % 2 ? "H" : "L"), pWindow->GetCellText(r, 0))
                << "the odd byte is the high half of its word";
            ++nByteRows;
        }
    }
    EXPECT_EQ(2, nByteRows);
    // The range is given in bytes while the log counts 16-bit words, so 0 and 16 appear as
    // locations 0 - 7.
    ASSERT_TRUE(pWindow->RefreshGlobalRange(0, 16));
    for (int r = 0; r < 3; ++r) {
        const std::string strName = pWindow->GetCellText(r, 1);
        const std::string strExpected = strName == "nBig"   ? "70000"
                                        : strName == "cLow" ? "65 ('A')"
                                                            : "66 ('B')";
        EXPECT_EQ(strExpected, pWindow->GetCellText(r, 2)) << strName;
    }
    EXPECT_TRUE(LogHas("Loading global locations 0 - 7"));

    // The variable memory no longer answers: twice a failure, the second a retry; the values stay.
    brick->variables.clear();
    EXPECT_FALSE(pWindow->RefreshGlobalRange(0, 16));
    EXPECT_TRUE(g_debugRetry.bLastReadFailed);
    EXPECT_NE(std::string::npos,
              pDebugger->GetStatusLinesText(30).find("Failure Loading global locations 0 - 7"));
    EXPECT_FALSE(pWindow->RefreshGlobalRange(0, 16));
    EXPECT_NE(std::string::npos,
              pDebugger->GetStatusLinesText(30).find("Failure Loading global locations 0 - 7. Retry 2."));
    // Finds the row of cLow by name. The search stops at row 2, the last one, so the index stays
    // valid even if the name is missing.
    int nLowRow = 0;
    while (nLowRow < 2 && pWindow->GetCellText(nLowRow, 1) != "cLow")
        ++nLowRow;
    EXPECT_EQ("65 ('A')", pWindow->GetCellText(nLowRow, 2)) << "the last values stay";
    // With the memory back and zeroed, the same range is read again: the kept 65 gives way to 0,
    // and the success clears the failure flag.
    brick->variables.assign(64, 0);
    ASSERT_TRUE(pWindow->RefreshGlobalRange(0, 16));
    EXPECT_EQ("0 ('NULL')", pWindow->GetCellText(nLowRow, 2));
    EXPECT_FALSE(g_debugRetry.bLastReadFailed);
}

} // namespace
