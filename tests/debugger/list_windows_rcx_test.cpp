// The globals, timers, motors and sensors windows against the simulated RCX over a
// pseudo-terminal, with a compiled program: the reads on the wire, the values shown, the values
// typed into cells written back to the robot, and the global snapshot files.
#include "compiler/codegen/segment_code.h"
#include "core/opcodes.h"
#include "list_window_fixture.h"

#include "core/device_types.h"
#include "debugger/device_list_windows.h"
#include "debugger/global_variables_window.h"
#include "debugger/rcx_control.h"

#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

// Adds nothing to the fixture; it gives the tests of this file a suite name of their own.
class ListWindowsRcxTest : public RcxListWindowTest {};

TEST_F(ListWindowsRcxTest, AGlobalIsReadEditedAndWrittenBack) {
    CompileGlobals("short x;\ntask main()\n{\n  x = 5;\n}\n");
    auto* pWindow = OpenWindow<CGlobalVariablesWnd>(2);
    ASSERT_TRUE(pWindow);
    ASSERT_EQ(1, pWindow->GetRowCount());
    // Entries hold byte offsets, but the robot's variables are addressed in 16-bit words, so an
    // offset of 6 would be word 3. The index column shows the word too.
    const int w = pWindow->Entry(0).nOffset / 2;
    EXPECT_EQ("x", pWindow->GetCellText(0, 1));
    EXPECT_EQ(std::to_string(w), pWindow->GetCellText(0, 0));
    robot.SetValue(0, w, 5);
    // Clearing here leaves only messages of the polling that follows, so reads[0] is a request
    // sent after the value was planted.
    robot.ClearHistory();
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(0, 2) == "5"; }));
    std::vector<std::vector<uint8_t>> reads = Sent(opcUploadGlobals);
    ASSERT_FALSE(reads.empty());
    // The read request carries the word number with its high byte first, then a count of one word.
    // The write command further down sends its word number low byte first, so the two must not
    // share one encoding.
    EXPECT_EQ((std::vector<uint8_t>{opcUploadGlobals, uint8_t(w >> 8), uint8_t(w), 0x01}), reads[0]);
    EXPECT_TRUE(LogHas("Reading global locations " + std::to_string(w) + " - " + std::to_string(w)));

    robot.ClearHistory();
    // The typed 0x10 is 16. It goes out as source 0x2B (43), the word number, then 0x02 and the
    // value, both numbers low byte first, hence 0x10, 0x00 at the end.
    pWindow->OnCellEdited(0, 2, "0x10");
    std::vector<std::vector<uint8_t>> writes = Sent(opcSetSourceValueLong);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(
        (std::vector<uint8_t>{opcSetSourceValueLong, 0x2B, uint8_t(w), uint8_t(w >> 8), 0x02, 0x10, 0x00}),
        writes[0]);
    // The cell shows the new value at once, without waiting for a poll, and in decimal although it
    // was typed in hexadecimal.
    EXPECT_EQ("16", pWindow->GetCellText(0, 2));
    EXPECT_EQ(16, robot.GetValue(43, w));
    EXPECT_EQ(16, robot.GetValue(0, w)) << "the robot's variable holds the new value";

    robot.ClearHistory();
    // A fraction is no value for a short. ParseDebugValue alone would take the empty text as 0,
    // but an edit left empty must not clear the robot's variable.
    pWindow->OnCellEdited(0, 2, "1.5");
    pWindow->OnCellEdited(0, 2, "");
    EXPECT_TRUE(Sent(opcSetSourceValueLong).empty()) << "rejected texts write nothing";

    // The display switch is read anew when cells are refreshed, so the unchanged 16 turns into
    // 0x10 on a later poll without reopening the window.
    theSettings.HexadecimalVariableDisplay = 1;
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(0, 2) == "0x10"; }));
    theSettings.HexadecimalVariableDisplay = 0;
}

TEST_F(ListWindowsRcxTest, ArrayElementsAndStructMembersHaveRowsOfTheirOwn) {
    CompileGlobals("typedef struct\n{\n  short nX;\n  short nY;\n} TPoint;\n"
                   "TPoint pt;\nshort anList[3];\n"
                   "task main()\n{\n  pt.nX = 1;\n  anList[2] = pt.nX;\n}\n");
    auto* pWindow = OpenWindow<CGlobalVariablesWnd>(2);
    ASSERT_TRUE(pWindow);
    // Rows are looked up by name, so the test does not depend on the order in which the window
    // lists the globals.
    std::map<std::string, int> rows; // name -> row
    for (int r = 0; r < pWindow->GetRowCount(); ++r)
        rows[pWindow->GetCellText(r, 1)] = r;
    // Only the names matter here, the zeros are unused. An equal count together with each name
    // being present means that there is no further row, such as one for the whole array or struct.
    const std::map<std::string, int> expectedNames = {
        {"anList[0]", 0}, {"anList[1]", 0}, {"anList[2]", 0}, {"pt.nX", 0}, {"pt.nY", 0}};
    ASSERT_EQ(expectedNames.size(), rows.size());
    for (const auto& [strName, nUnused] : expectedNames)
        ASSERT_EQ(1u, rows.count(strName)) << strName;
    // Each part is one word at its own offset, labelled by its word.
    const int nElement = rows["anList[2]"], nMember = rows["pt.nY"];
    const int wElement = pWindow->Entry(nElement).nOffset / 2, wMember = pWindow->Entry(nMember).nOffset / 2;
    // Offsets are in bytes and a short takes two: anList[2] lies 2 * 2 = 4 bytes after anList[0],
    // and nY lies 2 bytes after nX.
    EXPECT_EQ(pWindow->Entry(rows["anList[0]"]).nOffset + 4, pWindow->Entry(nElement).nOffset);
    EXPECT_EQ(pWindow->Entry(rows["pt.nX"]).nOffset + 2, pWindow->Entry(nMember).nOffset);
    EXPECT_EQ(std::to_string(wElement), pWindow->GetCellText(nElement, 0));
    robot.SetValue(0, wElement, 44);
    robot.SetValue(0, wMember, -7);
    ASSERT_TRUE(PollUntil(pDebugger,
                          [&] {
                              return pWindow->GetCellText(nElement, 2) == "44" &&
                                     pWindow->GetCellText(nMember, 2) == "-7";
                          }))
        << pWindow->GetCellText(nElement, 2) << " " << pWindow->GetCellText(nMember, 2);

    robot.ClearHistory();
    // 300 is 0x012C, sent as 0x2C, 0x01. The single message shows that editing one member leaves
    // its neighbour nX alone.
    pWindow->OnCellEdited(nMember, 2, "300");
    std::vector<std::vector<uint8_t>> writes = Sent(opcSetSourceValueLong);
    ASSERT_EQ(1u, writes.size()) << "one word for a short member";
    EXPECT_EQ((std::vector<uint8_t>{opcSetSourceValueLong, 0x2B, uint8_t(wMember), uint8_t(wMember >> 8),
                                    0x02, 0x2C, 0x01}),
              writes[0]);
    EXPECT_EQ(300, robot.GetValue(0, wMember));
}

TEST_F(ListWindowsRcxTest, ValuesFollowTheBigEndianWordOrder) {
    CompileGlobals("long nBig;\nshort nSmall;\ntask main()\n{\n  nBig = 1;\n  nSmall = 2;\n}\n");
    auto* pWindow = OpenWindow<CGlobalVariablesWnd>(2);
    ASSERT_TRUE(pWindow);
    ASSERT_EQ(2, pWindow->GetRowCount());
    // The test does not rely on which of the two globals is listed first.
    int nLongRow = pWindow->GetCellText(0, 1) == "nBig" ? 0 : 1;
    const int w = pWindow->Entry(nLongRow).nOffset / 2;
    // A long takes two words with the high one at the lower address: 70000 is 0x00011170, so word
    // w holds 0x0001 and word w + 1 holds 0x1170. Read in the other order, the cell would show a
    // quite different number.
    robot.SetValue(0, w, 0x0001);
    robot.SetValue(0, w + 1, 0x1170);
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(nLongRow, 2) == "70000"; }))
        << pWindow->GetCellText(nLongRow, 2);
    robot.ClearHistory();
    // -2 is 0xFFFFFFFE. The high word 0xFFFF goes to w and the low word 0xFFFE to w + 1. Inside
    // each message the value is still sent low byte first, so the second ends in 0xFE, 0xFF.
    pWindow->OnCellEdited(nLongRow, 2, "-2");
    std::vector<std::vector<uint8_t>> writes = Sent(opcSetSourceValueLong);
    ASSERT_EQ(2u, writes.size()) << "two words, high first";
    EXPECT_EQ(
        (std::vector<uint8_t>{opcSetSourceValueLong, 0x2B, uint8_t(w), uint8_t(w >> 8), 0x02, 0xFF, 0xFF}),
        writes[0]);
    EXPECT_EQ((std::vector<uint8_t>{opcSetSourceValueLong, 0x2B, uint8_t(w + 1), uint8_t((w + 1) >> 8), 0x02,
                                    0xFE, 0xFF}),
              writes[1]);
    EXPECT_EQ("-2", pWindow->GetCellText(nLongRow, 2));
}

TEST_F(ListWindowsRcxTest, SnapshotsGetIncreasingNumbersAndSkipExistingFiles) {
    CompileGlobals("short x;\ntask main()\n{\n  x = 5;\n}\n");
    auto* pWindow = OpenWindow<CGlobalVariablesWnd>(2);
    ASSERT_TRUE(pWindow);
    robot.SetValue(0, pWindow->Entry(0).nOffset / 2, 7);
    // The snapshot is expected to contain the 7, so the window must have read it from the robot
    // before the file is written.
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(0, 2) == "7"; }));
    const std::string strFolder = helper->GetFolder();
    // The folder may or may not end in a slash; the expected paths need exactly one.
    const std::string strFolderSlash = strFolder.back() == '/' ? strFolder : strFolder + "/";
    pWindow->WriteGlobalSnapshot();
    EXPECT_EQ(strFolderSlash + "GlobalSnapshot000.txt", pWindow->GetSnapshotPath());
    std::ifstream first(strFolderSlash + "GlobalSnapshot000.txt");
    std::stringstream text;
    text << first.rdbuf();
    // A line holds the byte offset, the name and the shown value. The offset is not the word
    // number that the index column displays.
    EXPECT_EQ(" " + std::to_string(pWindow->Entry(0).nOffset) + ", \t  x, \t  7\n", text.str());
    // One more file beside it: the next snapshot skips it.
    std::ofstream(strFolderSlash + "GlobalSnapshot001.txt") << "kept";
    // Number 000 was used by the first snapshot and 001 is now taken by the other file, so this
    // one has to land on 002 and report a single skipped file.
    pWindow->WriteGlobalSnapshot();
    EXPECT_EQ(strFolderSlash + "GlobalSnapshot002.txt", pWindow->GetSnapshotPath());
    EXPECT_NE(std::string::npos, AllBoxes().find("Skipped existing snapshot files: 1"));
    EXPECT_NE(std::string::npos,
              AllBoxes().find("Saving to file '" + strFolderSlash + "GlobalSnapshot002.txt'"));
    // Reading the file back shows that skipping really left its content alone, which the reported
    // path alone would not prove.
    std::ifstream kept(strFolderSlash + "GlobalSnapshot001.txt");
    std::string strKept;
    kept >> strKept;
    EXPECT_EQ("kept", strKept) << "an existing file is never overwritten";
}

TEST_F(ListWindowsRcxTest, TimersShowTheTimeSinceEachWasReset) {
    CompileGlobals("task main()\n{\n}\n");
    // Times are in milliseconds, and a timer holds the system time of its last reset. T1 gives
    // 65000 - 65000 = 0, T2 gives 65000 - 5000 = 60000, shown as 1:00.000, and T3, still at 0,
    // shows the full 1:05.000.
    robot.EditProgram([](sim::CSimProgramState& program) {
        program.devices.nSystemTime = 65000;
        program.devices.nProgramTime = 1500;
        program.devices.anTimers[0] = 65000;
        program.devices.anTimers[1] = 5000;
    });
    auto* pWindow = OpenWindow<CTimersWnd>(4);
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(0, 2) == "1:05.000 sec"; }))
        << pWindow->GetCellText(0, 2);
    // The first two rows are the system and program clocks, so timer T1 is row 2 and T2 is row 3.
    EXPECT_EQ("nSysTime", pWindow->GetCellText(0, 1));
    EXPECT_EQ("1.500 sec", pWindow->GetCellText(1, 2));
    EXPECT_EQ("T1", pWindow->GetCellText(2, 0));
    EXPECT_EQ("0.000 sec", pWindow->GetCellText(2, 2)) << "reset just now";
    EXPECT_EQ("1:00.000 sec", pWindow->GetCellText(3, 2));
    EXPECT_EQ("1:05.000 sec", pWindow->GetCellText(4, 2));

    robot.ClearHistory();
    pWindow->OnCellEdited(3, 2, "0");
    std::vector<std::vector<uint8_t>> writes = Sent(opcSetSourceValueLong);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ((std::vector<uint8_t>{opcSetSourceValueLong, 26, 1, 0, 0x02, 0, 0}), writes[0])
        << "timer T2: source 26, index 1";
    // Right after the edit the cell holds the plain number written, not yet the elapsed time
    // format of a refreshed row.
    EXPECT_EQ("0", pWindow->GetCellText(3, 2));
    // The history is not cleared in between, so a count still at one means that this edit sent
    // nothing.
    pWindow->OnCellEdited(1, 2, "5");
    EXPECT_EQ(1u, Sent(opcSetSourceValueLong).size()) << "the program clock is not editable";
}

TEST_F(ListWindowsRcxTest, SensorsAndMotorsFromTheDeviceVariables) {
    CompileGlobals("task main()\n{\n}\n");
    // The three sensors differ on purpose: a touch sensor in mode 32, a value of 235 in mode 160,
    // which shows as 23.5, and the same touch type in mode 0, whose raw 512 is shown as it is.
    robot.EditProgram([](sim::CSimProgramState& program) {
        program.devices.sensorValues = {1, 235, 512};
        program.devices.sensorTypes = {1, 0, 1};
        program.devices.sensorModes = {32, 160, 0};
        program.devices.motorPowers = {-100, 0, 75};
    });
    auto* pSensors = OpenWindow<CSensorsWnd>(18);
    ASSERT_TRUE(pSensors);
    CreateDebugWindow(17);
    auto* pMotors = dynamic_cast<CMotorsWnd*>(GetDebugWindow(17));
    ASSERT_TRUE(pMotors);
    pMotors->ShowPane(1);
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pSensors->GetCellText(1, 3) == "23.5"; }))
        << pSensors->GetCellText(1, 3);
    // The sensors and motors windows are waited for separately, because a filled sensors window
    // does not mean that the motors have been read too.
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pMotors->GetCellText(0, 2) == "-100"; }));
    const std::string strTouch = GetTypeDisplayName(g_SensorTypeTable, 1);
    EXPECT_EQ(strTouch, pSensors->GetCellText(0, 2)) << "touch in boolean mode: the type alone";
    // The mode is added to the type name when it is not the usual one for that type: mode 0 on a
    // touch sensor gives the ::modeRaw suffix, while mode 32 adds nothing.
    EXPECT_EQ(strTouch + "::modeRaw", pSensors->GetCellText(2, 2));
    EXPECT_EQ("512", pSensors->GetCellText(2, 3));
    EXPECT_EQ("75", pMotors->GetCellText(2, 2));

    robot.ClearHistory();
    // Each editable column writes to a source of its own: motor power to 5, sensor type to 10 and
    // sensor value to 9. The index that follows is the motor or sensor counted from 0, and the
    // messages leave in the order of the edits.
    pMotors->OnCellEdited(1, 2, "50");
    pSensors->OnCellEdited(0, 2, "4");
    pSensors->OnCellEdited(0, 3, "0x10");
    std::vector<std::vector<uint8_t>> writes = Sent(opcSetSourceValueLong);
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ((std::vector<uint8_t>{opcSetSourceValueLong, 5, 1, 0, 0x02, 50, 0}), writes[0]);
    EXPECT_EQ((std::vector<uint8_t>{opcSetSourceValueLong, 10, 0, 0, 0x02, 4, 0}), writes[1]);
    EXPECT_EQ((std::vector<uint8_t>{opcSetSourceValueLong, 9, 0, 0, 0x02, 16, 0}), writes[2]);
}

// The powers the motors window reads are passed on to the RCX device control window.
TEST_F(ListWindowsRcxTest, MotorPowersReadReachTheRcxDeviceWindow) {
    CompileGlobals("task main()\n{\n}\n");
    robot.EditProgram([](sim::CSimProgramState& program) {
        program.devices.sensorValues = {0, 0, 0};
        program.devices.sensorTypes = {0, 0, 0};
        program.devices.sensorModes = {0, 0, 0};
        program.devices.motorPowers = {-30, 0, 75};
    });
    // The panel is made before the motors window opens, so that it already exists when the first
    // powers are read and passed on.
    CRcxControlPanel panel;
    auto* pMotors = OpenWindow<CMotorsWnd>(17);
    ASSERT_TRUE(pMotors);
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pMotors->GetCellText(0, 2) == "-30"; }));
    // The slider runs opposite to the power: -30 puts it at 30 and 75 at -75. The direction choice
    // is 1 only for the negative power, and the on/off choice is 1 only for the motor with power
    // 0.
    const struct {
        int nMotor, nDirection, nOnOff, nSlider;
    } rows[] = {{0, 1, 0, 30}, {1, 0, 1, 0}, {2, 0, 0, -75}};
    for (const auto& row : rows) {
        EXPECT_EQ(row.nDirection, panel.nDirectionRadio[row.nMotor]) << "motor " << row.nMotor;
        EXPECT_EQ(row.nOnOff, panel.nOnOffRadio[row.nMotor]) << "motor " << row.nMotor;
        EXPECT_EQ(row.nSlider, panel.nSliderPos[row.nMotor]) << "motor " << row.nMotor;
    }
}

TEST_F(ListWindowsRcxTest, SensorsShowTheNamesTheConfigurationGivesThem) {
    // CompileGlobals turns the system definitions off, but this program uses sensorTouch and
    // wait1Msec, so the installed includes are needed and the compile steps are written out here.
    ASSERT_TRUE(helper->UseInstalledSystemIncludes());
    helper->AddFile("main.c", "#pragma config(Sensor, S2,     touch,          sensorTouch)\n"
                              "task main()\n{\n  while (Sensor[touch] == 0)\n    wait1Msec(10);\n}\n");
    CompileResult result = helper->Compile("main.c");
    ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
    // CompileGlobals would do this as well; with the compile written out, the program's segments
    // have to be registered by hand before the window opens.
    RegisterCodeSegments(*TheCompilation().pProgramNode);
    robot.EditProgram([](sim::CSimProgramState& program) {
        program.devices.sensorValues = {0, 1, 0};
        program.devices.sensorTypes = {0, 1, 0};
        program.devices.sensorModes = {0, 32, 0};
        program.devices.motorPowers = {0, 0, 0};
    });
    auto* pSensors = OpenWindow<CSensorsWnd>(18);
    ASSERT_TRUE(pSensors);
    // Only S2 has a value other than 0, so its 1 shows that the sensors were read from the robot
    // and the rows are filled.
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pSensors->GetCellText(1, 3) == "1"; }));
    const struct {
        int nRow;
        const char* pszPort;
        const char* pszName;
    } rows[] = {{0, "S1", "S1"}, {1, "S2", "touch"}, {2, "S3", "S3"}};
    for (const auto& row : rows) {
        EXPECT_EQ(row.pszPort, pSensors->GetCellText(row.nRow, 0));
        EXPECT_EQ(row.pszName, pSensors->GetCellText(row.nRow, 1)) << "a port without a name shows the port";
    }
}

TEST_F(ListWindowsRcxTest, ASilentRobotLeavesTheValuesAndMovesThePollOn) {
    CompileGlobals("short x;\ntask main()\n{\n  x = 5;\n}\n");
    auto* pWindow = OpenWindow<CGlobalVariablesWnd>(2);
    ASSERT_TRUE(pWindow);
    robot.SetValue(0, pWindow->Entry(0).nOffset / 2, 9);
    // A known value must be on screen before the robot falls silent; otherwise the later check
    // could not tell a kept value from a cell that was never filled.
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(0, 2) == "9"; }));
    CreateDebugWindow(4);
    auto* pTimers = dynamic_cast<CTimersWnd*>(GetDebugWindow(4));
    ASSERT_TRUE(pTimers);
    pTimers->ShowPane(1);
    // The robot goes silent only after both windows are open, since connecting and the first poll
    // need its answers.
    robot.SetSilent(true);
    // The read is called directly instead of through the poll, so that its result can be checked:
    // it returns false, sets the shared retry flag, adds a line to the status text and leaves the
    // cell alone.
    EXPECT_FALSE(pWindow->RefreshGlobalRange(pWindow->Entry(0).nOffset, 2));
    EXPECT_TRUE(g_debugRetry.bLastReadFailed);
    EXPECT_EQ("9", pWindow->GetCellText(0, 2)) << "the last value stays";
    EXPECT_NE(std::string::npos, pDebugger->GetStatusLinesText(30).find("Failure Reading global locations"));
    // The timers window treats the failure differently from the globals read above: Refresh
    // returns true, so the poll can go on to the next window instead of staying on this one.
    pTimers->BeginRefresh(1);
    EXPECT_TRUE(pTimers->Refresh(false, false)) << "a failed timers read reports done";
    // The robot answers again before TearDown closes the debugger.
    robot.SetSilent(false);
}

// The window's rows after another program: the new program's only, each labelled by its place,
// whether it has fewer globals than the one before or more.
TEST_F(ListWindowsRcxTest, AnotherProgramsRowsReplaceTheEarlierOnesWhateverTheirCount) {
    theSettings.IncludeSystemDefinitions = 0;
    // The index is the word where a global starts. In third.c the long nQ starts at word 2
    // although nP fills only word 0, and it takes two words, which puts nR at 4. The byte cD in
    // first.c has an H after its word number. The counts go from four rows to one and back to
    // three, covering both shrinking and growing.
    const struct {
        const char* pszFile;
        const char* pszText;
        std::vector<std::string> rows; // "index name"
    } kPrograms[] = {
        {"first.c",
         "int nA;\nint nB;\nint nC;\nbyte cD;\ntask main()\n{\n  nA = nB + nC + cD;\n}\n",
         {"0 nA", "1 nB", "2 nC", "3H cD"}},
        {"second.c", "int nX;\ntask main()\n{\n  nX = 1;\n}\n", {"0 nX"}},
        {"third.c",
         "int nP;\nlong nQ;\nint nR;\ntask main()\n{\n  nP = nQ + nR;\n}\n",
         {"0 nP", "2 nQ", "4 nR"}},
    };
    // Null marks the first pass. The window is opened once and then kept, because leftovers of an
    // earlier program can only show in a window that has already displayed one.
    CGlobalVariablesWnd* pGlobals = nullptr;
    for (const auto& program : kPrograms) {
        SCOPED_TRACE(program.pszFile);
        helper->AddFile(program.pszFile, program.pszText);
        CompileResult result = helper->Compile(program.pszFile);
        ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
        if (!pGlobals)
            ASSERT_TRUE(pGlobals = OpenWindow<CGlobalVariablesWnd>(2));
        else
            pGlobals->RebuildRows(); // as the debugger does when it opens on the new program
        // The rows are collected from the list itself and not from the program's entries, so a
        // stale row left at the end would be seen.
        std::vector<std::string> shown;
        for (int r = 0; r < pGlobals->GetListRowCount(); ++r)
            shown.push_back(pGlobals->GetCellText(r, 0) + " " + pGlobals->GetCellText(r, 1));
        EXPECT_EQ(program.rows, shown);
        // The window's own count must agree as well; the comparison above covers only the rows
        // held by the list.
        EXPECT_EQ(int(program.rows.size()), pGlobals->GetRowCount());
    }
}

} // namespace
