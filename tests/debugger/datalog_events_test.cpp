// The datalog and event-variables windows against the simulated RCX over a pseudo-terminal: the
// data log's counts and entries with the names of their sources, the numbered CSV file, the
// robot's garbage counts held to the window's table, and the event map with the events read.
#include "core/opcodes.h"
#include "list_window_fixture.h"

#include "compiler/codegen/operand_text.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "core/format.h"
#include "debugger/datalog_window.h"
#include "debugger/device_list_windows.h"
#include "debugger/event_variables_window.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Seeds a simulated robot's log, events and parameters, lets the debugger windows read them over
// the link, and compares the cells, the saved files and the messages the robot took. The RCX tests
// compile a small program first, because names in the windows come from its symbols, then open a
// window and idle the debugger until the awaited cells fill. The robot's state is shared by the
// test and the window, so message history is cleared just before a step whose traffic is counted.
// The NXT test at the end checks byte order and message size on the other platform.
class TablesRcxTest : public RcxListWindowTest {
  protected:
    // The robot's data log: its size in entries and what it logged.
    void SetDatalog(int nSize, const std::vector<sim::CSimDatalogEntry>& entries, int nNextBytes = -1) {
        // Parameter 24/42 holds the size in entries and 24/64 the bytes logged, at three bytes an
        // entry: 40 entries give 120. A count of -1 derives the bytes from the entries; any other
        // value may disagree with them, which is how partial entries and garbage counts are made.
        robot.SetValue(24, 42, nSize);
        robot.SetValue(24, 64, nNextBytes >= 0 ? nNextBytes : int(3 * entries.size()));
        robot.EditProgram([&](sim::CSimProgramState& program) { program.tables.datalog = entries; });
    }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::string ReadFile(const std::string& strPath) {
        std::ifstream in(strPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Ends the path with exactly one added slash at most, so that file names can be appended. The
    // fixture's folder must not be empty, since back() needs a character.
    std::string Folder() {
        const std::string strFolder = helper->GetFolder();
        return strFolder.back() == '/' ? strFolder : strFolder + "/";
    }
};

TEST_F(TablesRcxTest, DatalogEntriesShowTheirSourcesAndValues) {
    CompileGlobals("short nSpeed;\ntask main()\n{\n  nSpeed = 5;\n}\n");
    auto* pSpeed =
        dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "nSpeed"));
    ASSERT_TRUE(pSpeed);
    // The source code of a logged global is its word index, so the byte address is halved. It has
    // to stay below 32 here, because code 33 is used further down for a different kind of source.
    const int w = pSpeed->GetByteAddress() / 2;
    ASSERT_LT(w, 32) << "a global word's code";
    // Seven entries make 21 bytes and one more is added, so the division by three must drop the
    // remainder: 22 / 3 = 7. The size of 5000 lies above what the window will hold.
    SetDatalog(5000, {{0, 0}, {130, 55}, {uint8_t(w), -3}, {33, 100}, {64, 9}, {112, 7}, {200, -1}},
               7 * 3 + 1);
    auto* pWindow = OpenWindow<CDatalogWnd>(7);
    ASSERT_TRUE(pWindow);
    // Two rows for the size and the count stand above the entries, so entry 6, the last one
    // logged, is in row 8. Waiting for it lets the upload finish before the cells are compared.
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(8, 2) != ""; }));
    EXPECT_EQ("nDatalogSize", pWindow->GetCellText(0, 1));
    EXPECT_EQ("5000", pWindow->GetCellText(0, 2)) << "the size row shows what the robot said";
    EXPECT_EQ(1000, pWindow->GetSize()) << "the window keeps at most 1000 entries";
    EXPECT_EQ(1002, pWindow->GetRowCount()) << "every entry up to the size has its row";
    EXPECT_EQ("nNextDatalog", pWindow->GetCellText(1, 1));
    EXPECT_EQ("7", pWindow->GetCellText(1, 2)) << "22 bytes logged: 7 entries";

    struct Row {
        int nEntry;
        std::string strName, strValue;
    };
    // Codes from 128 up are user sources numbered from there: 130 is User2 and 200 is User72.
    // Lower codes split into a type and an index, so 33 is expected as type 1, index 1, and 112 as
    // type 2, index 0. The value's display type follows the source, and a global takes the
    // variable's own.
    const Row rows[] = {
        {1, "User2", FormatValueByDisplayType(2, 18, 55)},
        {2, "nSpeed", FormatValueByDisplayType(43, w, -3)}, // the variable at the word
        {3, FormatOperandName(1, 1, 1), FormatValueByDisplayType(1, 1, 100)},
        {4, FormatOperandName(1, 9, 0), FormatValueByDisplayType(9, 0, 9)},
        {5, FormatOperandName(1, 2, 0), FormatValueByDisplayType(2, 0, 7)},
        {6, "User72", FormatValueByDisplayType(2, 72, -1)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.strName, pWindow->GetCellText(row.nEntry + 2, 1)) << "entry " << row.nEntry;
        EXPECT_EQ(row.strValue, pWindow->GetCellText(row.nEntry + 2, 2)) << "entry " << row.nEntry;
    }
    // Row 9 would be entry 7, the first one beyond the seven logged.
    EXPECT_EQ("", pWindow->GetCellText(9, 1)) << "nothing past the count";
    // The window's own refresh starts at entry 1, so seven entries need an upload of six. The
    // snapshot command in the next test starts at entry 0.
    EXPECT_TRUE(LogHas("Uploading datalog at 1 for 6"));
}

TEST_F(TablesRcxTest, TheDatalogIsSavedAsNumberedCsvFiles) {
    CompileGlobals("task main()\n{\n}\n");
    std::vector<sim::CSimDatalogEntry> entries;
    // Sources run from 128 to 167, which fits a byte, and values from -1000 to 2900, so both signs
    // and several widths reach the file's columns.
    for (int i = 0; i < 40; ++i)
        entries.push_back({uint8_t(128 + i), int16_t(i * 100 - 1000)});
    SetDatalog(200, entries);
    auto* pWindow = OpenWindow<CDatalogWnd>(7);
    ASSERT_TRUE(pWindow);
    // Opening the window may already have uploaded entries; clearing the history leaves just the
    // command's messages to count.
    robot.ClearHistory();
    ASSERT_TRUE(RunListWindowCommand(IDM_DATALOG_SNAPSHOT));
    EXPECT_EQ(Folder() + "Datalog000.csv", pWindow->GetSavedPath());
    std::string strExpected;
    for (int i = 0; i < 40; ++i)
        strExpected += FormatText("%-4d, %-4d, %-7d\n", i, 128 + i, i * 100 - 1000);
    const std::string strText = ReadFile(Folder() + "Datalog000.csv");
    EXPECT_EQ(strExpected, strText);
    // A literal line checks the padding without relying on FormatText. The columns are
    // left-justified, so the five characters of -1000 are followed by two spaces to fill seven.
    EXPECT_EQ(0u, strText.find("0   , 128 , -1000  \n"));
    // 33 entries to a message on the RCX.
    std::vector<std::vector<uint8_t>> uploads = Sent(opcUploadDatalog);
    ASSERT_EQ(2u, uploads.size());
    // After the opcode come the first entry and the number of entries, each low byte first. Forty
    // entries split into 33 from entry 0 and 7 from entry 33.
    EXPECT_EQ((std::vector<uint8_t>{opcUploadDatalog, 0, 0, 33, 0}), uploads[0]);
    EXPECT_EQ((std::vector<uint8_t>{opcUploadDatalog, 33, 0, 7, 0}), uploads[1]);
    EXPECT_NE(std::string::npos, AllBoxes().find("Saving to file '" + Folder() + "Datalog000.csv'"));

    // The same log saved again must take the next free number and hold the same text.
    ASSERT_TRUE(RunListWindowCommand(IDM_DATALOG_SNAPSHOT));
    EXPECT_EQ(Folder() + "Datalog001.csv", pWindow->GetSavedPath());
    EXPECT_EQ(strExpected, ReadFile(Folder() + "Datalog001.csv"));

    // Nothing logged: nothing uploaded, and the file is empty.
    SetDatalog(200, {});
    robot.ClearHistory();
    ASSERT_TRUE(RunListWindowCommand(IDM_DATALOG_SNAPSHOT));
    EXPECT_TRUE(Sent(opcUploadDatalog).empty());
    EXPECT_EQ("", ReadFile(Folder() + "Datalog002.csv"));
}

TEST_F(TablesRcxTest, AFailedUploadKeepsTheEntriesReadBeforeIt) {
    CompileGlobals("task main()\n{\n}\n");
    std::vector<sim::CSimDatalogEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back({uint8_t(128 + i), int16_t(i)});
    SetDatalog(200, entries);
    auto* pWindow = OpenWindow<CDatalogWnd>(7);
    ASSERT_TRUE(pWindow);
    // The simulated robot refuses uploads from entry 33 on, exactly where the second message
    // starts. The first message therefore succeeds and the second fails, which leaves entries 0 to
    // 32 to be saved.
    robot.EditProgram([](sim::CSimProgramState& program) { program.tables.nFailUploadsFrom = 33; });
    ASSERT_TRUE(RunListWindowCommand(IDM_DATALOG_SNAPSHOT));
    EXPECT_NE(std::string::npos, AllBoxes().find("Datalog read failure at data point: 33 to 40"))
        << AllBoxes();
    std::string strExpected;
    for (int i = 0; i < 33; ++i)
        strExpected += FormatText("%-4d, %-4d, %-7d\n", i, 128 + i, i);
    EXPECT_EQ(strExpected, ReadFile(Folder() + "Datalog000.csv")) << "whole lines of the entries read";
    EXPECT_NE(std::string::npos,
              pDebugger->GetStatusLinesText(30).find("Failure Uploading datalog at 33 for 7"));
}

// The first two numbers are what the robot reports, the last three what the window must make of
// them. The name becomes the test's suffix, so it has to be unique and alphanumeric.
struct CountCase {
    const char* pszName;
    int nSize, nNextBytes;
    int nExpectedSize, nExpectedCount, nExpectedRows;
};

class DatalogCountsTest : public TablesRcxTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(DatalogCountsTest, TheRobotsCountsAreHeldToTheTable) {
    const CountCase& c = GetParam();
    CompileGlobals("task main()\n{\n}\n");
    // No entries are stored, whatever the byte count claims, so the window has just the robot's
    // two numbers to go by.
    SetDatalog(c.nSize, {}, c.nNextBytes);
    auto* pWindow = OpenWindow<CDatalogWnd>(7);
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(PollUntil(pDebugger, [&] {
        return pWindow->GetCellText(1, 1) == "nNextDatalog" &&
               pWindow->GetCellText(1, 2) == std::to_string(c.nExpectedCount);
    })) << pWindow->GetCellText(1, 2);
    EXPECT_EQ(c.nExpectedSize, pWindow->GetSize());
    EXPECT_EQ(c.nExpectedCount, pWindow->GetCount());
    EXPECT_EQ(c.nExpectedRows, pWindow->GetRowCount());
    // The size row repeats the robot's number unclamped: for LargeLog it reads 5000 while GetSize
    // gives 1000.
    EXPECT_EQ(std::to_string(c.nSize), pWindow->GetCellText(0, 2));
    for (const std::vector<uint8_t>& m : Sent(opcUploadDatalog)) {
        ASSERT_EQ(5u, m.size());
        // Both fields are 16 bits, low byte first: the bytes 33, 0, 7, 0 mean first entry 33 and
        // count 7, which ends at 40.
        const int nFirst = m[1] | (m[2] << 8), nCount = m[3] | (m[4] << 8);
        EXPECT_LE(nCount, 33) << "one message's worth at most";
        EXPECT_LE(nFirst + nCount, c.nExpectedCount) << "only entries the robot logged";
    }
}

// Plain drops a partial entry: 7 / 3 = 2. CountPastTheTable claims 30000 / 3 = 10000 entries and
// must be held to 6000. The row counts show a floor of 200 entry rows: sizes 0, 100 and 150 all
// give 200 + 2, while the capped size of 1000 gives 1002.
INSTANTIATE_TEST_SUITE_P(Counts, DatalogCountsTest,
                         ::testing::Values(CountCase{"Plain", 100, 7, 100, 2, 202},
                                           CountCase{"LargeLog", 5000, 21, 1000, 7, 1002},
                                           CountCase{"CountPastTheTable", 150, 30000, 150, 6000, 202},
                                           CountCase{"Empty", 0, 0, 0, 0, 202}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(TablesRcxTest, SnapshotAndHexadecimalCommandsActOnlyWhileDebugging) {
    CompileGlobals("short x;\ntask main()\n{\n  x = 5;\n}\n");
    theSettings.HexadecimalVariableDisplay = 0;
    const int ids[] = {IDM_GLOBAL_SNAPSHOT, IDM_DATALOG_SNAPSHOT, IDM_HEXADECIMAL_DISPLAY};
    for (int nId : ids) {
        // Both flags start as the opposite of what is expected, so a call that leaves them
        // untouched fails the test.
        bool bEnabled = true, bChecked = true;
        GetListWindowCommandState(nId, bEnabled, bChecked);
        EXPECT_FALSE(bEnabled) << nId << ": no debugger";
        EXPECT_FALSE(bChecked) << nId;
        EXPECT_FALSE(RunListWindowCommand(nId)) << nId;
    }
    // A refused command must not have toggled the setting on its way out.
    EXPECT_EQ(0, theSettings.HexadecimalVariableDisplay);
    ASSERT_TRUE(OpenWindow<CDatalogWnd>(7));
    CreateDebugWindow(2);
    for (int nId : ids) {
        bool bEnabled = false, bChecked = true;
        GetListWindowCommandState(nId, bEnabled, bChecked);
        EXPECT_TRUE(bEnabled) << nId;
        EXPECT_FALSE(bChecked) << nId;
    }
    ASSERT_TRUE(RunListWindowCommand(IDM_HEXADECIMAL_DISPLAY));
    EXPECT_EQ(1, theSettings.HexadecimalVariableDisplay);
    bool bEnabled = false, bChecked = false;
    GetListWindowCommandState(IDM_HEXADECIMAL_DISPLAY, bEnabled, bChecked);
    EXPECT_TRUE(bChecked) << "checked while hexadecimal display is on";
    ASSERT_TRUE(RunListWindowCommand(IDM_HEXADECIMAL_DISPLAY));
    EXPECT_EQ(0, theSettings.HexadecimalVariableDisplay);
    ASSERT_TRUE(RunListWindowCommand(IDM_GLOBAL_SNAPSHOT));
    // access returns 0 when the file exists; its contents are not looked at here.
    EXPECT_EQ(0, access((Folder() + "GlobalSnapshot000.txt").c_str(), F_OK));
}

TEST_F(TablesRcxTest, ProgramTimersAreNamedInTheDatalogAndTimersWindows) {
    CompileGlobals("typedef enum\n{\n  T1 = 0,\n  T2 = 1,\n  T3 = 2,\n  T4 = 3\n} tTimers;\n"
                   "const tTimers tLap = T2;\ntask main()\n{\n}\n");
    // Entry 0 is a filler, because the window reads from entry 1. Codes 33 and 34 are timers with
    // index 1 and 2, and land in rows 3 and 4.
    SetDatalog(200, {{0, 0}, {33, 250}, {34, 9}});
    auto* pDatalog = OpenWindow<CDatalogWnd>(7);
    ASSERT_TRUE(pDatalog);
    CreateDebugWindow(4);
    auto* pTimers = dynamic_cast<CTimersWnd*>(GetDebugWindow(4));
    ASSERT_TRUE(pTimers);
    pTimers->ShowPane(1);
    ASSERT_TRUE(PollUntil(
        pDebugger, [&] { return pDatalog->GetCellText(4, 1) != "" && pTimers->GetCellText(3, 1) != ""; }));
    // tLap equals T2, which is index 1, so the plain operand name of that timer must gain the
    // constant's name in brackets. Index 2 has no constant and keeps its plain name.
    const std::string strPlain = FormatOperandName(1, 1, 1);
    const std::string strNamed = pDatalog->GetCellText(3, 1);
    EXPECT_NE(strPlain, strNamed);
    EXPECT_NE(std::string::npos, strNamed.find("[tLap]")) << strNamed;
    EXPECT_EQ(FormatOperandName(1, 1, 2), pDatalog->GetCellText(4, 1)) << "a timer without a name";
    // The timers window also puts index 0 in row 2, so index 1 is in row 3. There the constant
    // replaces the name, and the unnamed timer in row 2 is numbered from 1.
    EXPECT_EQ("tLap", pTimers->GetCellText(3, 1));
    EXPECT_EQ("Timer1", pTimers->GetCellText(2, 1));
}

TEST_F(TablesRcxTest, TheEventMapDecidesWhichEventsAreRead) {
    CompileGlobals("task main()\n{\n}\n");
    robot.EditProgram([](sim::CSimProgramState& program) {
        sim::CSimEvent& e = program.tables.events[3];
        e.bInUse = true;
        e.nUpper = 1000;
        e.nLower = -200;
        e.nCounts = 40000;
        e.nDuration = 5;
        e.nHysteresis = 4;
        e.nClicks = 2;
        e.nState = 1;
        e.nSensor = 1;
        e.nType = 2;
    });
    auto* pWindow = OpenWindow<CEventVariablesWnd>(9);
    ASSERT_TRUE(pWindow);
    // The first pass: every event was in use when the window was made, so those the map leaves
    // out are read once more; the next pass reads the one event in use.
    auto mapReads = [&] { return robot.GetProgram().tables.nEventMapReads; };
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(3, 6) != "" && mapReads() >= 2; }));
    // The first pass reads events out of use as well, so its reads are dropped before the ones
    // that count are collected.
    robot.EditProgram([](sim::CSimProgramState& program) { program.tables.eventReads.clear(); });
    const int nMapReads = mapReads();
    // Two further map reads enclose at least one whole pass of event reads, so the list below
    // cannot be empty just because the test looked too early.
    ASSERT_TRUE(PollUntil(
        pDebugger, [&] { return mapReads() >= nMapReads + 2; }, 2000));
    std::vector<int> reads = robot.GetProgram().tables.eventReads;
    ASSERT_FALSE(reads.empty());
    for (int e : reads)
        EXPECT_EQ(3, e) << "only the event in use";
    EXPECT_TRUE(pWindow->IsInUse(3));
    EXPECT_FALSE(pWindow->IsInUse(2));
    EXPECT_FALSE(pWindow->IsPending(2));

    struct Cell {
        int nColumn, nSourceType, nValue;
    };
    // The RCX sends the 16-bit fields high byte first.
    const Cell cells[] = {{2, 19, 1}, {3, 25, 1}, {4, 18, 2}, {5, 29, -200},  {6, 28, 1000},
                          {7, 30, 4}, {8, 27, 2}, {9, 31, 0}, {10, 20, 40000}};
    // Swapped bytes would turn 1000, 0x03E8, into 0xE803. The count of 40000 does not fit a signed
    // 16-bit field, so it must be read as unsigned, while the limit of -200 must keep its sign.
    for (const Cell& cell : cells)
        EXPECT_EQ(FormatValueByDisplayType(cell.nSourceType, 3, cell.nValue),
                  pWindow->GetCellText(3, cell.nColumn))
            << "column " << cell.nColumn;
    // Plain literals back up the loop above, which formats both sides with the same function.
    EXPECT_EQ("-200", pWindow->GetCellText(3, 5));
    EXPECT_EQ("1000", pWindow->GetCellText(3, 6));
    EXPECT_EQ("0", pWindow->GetCellText(3, 9)) << "a duration byte of 5 shows 0";
    EXPECT_EQ("Unused", pWindow->GetCellText(3, 1)) << "the program names no event";
    EXPECT_EQ("Unused", pWindow->GetCellText(2, 2)) << "an event out of use";
    EXPECT_EQ("Event02", pWindow->GetEventName(2));
}

TEST_F(TablesRcxTest, SixFailedEventReadsSwitchToOneReadPerValue) {
    CompileGlobals("task main()\n{\n}\n");
    // The single value is seeded apart from the event record, since the record is about to be
    // refused and the window must get its 1 from this source.
    robot.SetValue(19, 0, 1);
    robot.EditProgram([](sim::CSimProgramState& program) {
        program.tables.events[0].bInUse = true;
        program.tables.bRefuseEventRecords = true;
    });
    auto* pWindow = OpenWindow<CEventVariablesWnd>(9);
    ASSERT_TRUE(pWindow);
    robot.ClearHistory();
    // The event reads, and the single-value reads of event sources.
    auto eventReads = [&] {
        std::vector<std::vector<uint8_t>> sent;
        for (std::vector<uint8_t> m : robot.Messages()) {
            // Clearing bit 0x08 takes off the link's repeat flip, so that a message matches its
            // opcode whichever way it was sent. The loop works on copies, and the robot's history
            // keeps the original bytes.
            m[0] &= 0xF7;
            if (m[0] == opcUploadEvent || (m[0] == opcGetValue && m.size() == 3 && m[1] == 19))
                sent.push_back(m);
        }
        return sent;
    };
    ASSERT_TRUE(PollUntil(
        pDebugger, [&] { return eventReads().size() >= 7; }, 2000));
    const std::vector<std::vector<uint8_t>> sent = eventReads();
    ASSERT_GE(sent.size(), 7u);
    // The switch must come after exactly six refused records: a seventh record read, or an earlier
    // single read, breaks the order checked here.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ((std::vector<uint8_t>{opcUploadEvent, 0}), sent[i]) << "read " << i;
    EXPECT_EQ((std::vector<uint8_t>{opcGetValue, 19, 0}), sent[6]) << "then the event's sensor value alone";
    ASSERT_TRUE(PollUntil(pDebugger, [&] { return pWindow->GetCellText(0, 2) != ""; }));
    EXPECT_EQ(FormatValueByDisplayType(19, 0, 1), pWindow->GetCellText(0, 2));
}

} // namespace

namespace {

// The NXT sends the 16-bit fields of an event low byte first, and takes 20 datalog entries to a
// message.
class TablesNxtTest : public NxtListWindowTest {};

TEST_F(TablesNxtTest, EventsAndDatalogInTheBricksOrder) {
    sim::CSimEvent& e = brick->program.tables.events[2];
    e.bInUse = true;
    e.nLower = -200;
    e.nUpper = 1000;
    e.nDuration = 12;
    for (int i = 0; i < 30; ++i)
        brick->program.tables.datalog.push_back({uint8_t(128 + i), int16_t(i)});
    // The robot reports room for 100 entries and 90 bytes logged, which is 30 entries. Everything
    // is set before the debugger opens, so that its first reads already find it.
    brick->parameters[{24, 42}] = 100;
    brick->parameters[{24, 64}] = 30 * 3;
    CProgramDebugDlg* pDebugger = OpenOnBrick();
    ASSERT_TRUE(pDebugger);
    CreateDebugWindow(9);
    CreateDebugWindow(7);
    auto* pEvents = dynamic_cast<CEventVariablesWnd*>(GetDebugWindow(9));
    auto* pDatalog = dynamic_cast<CDatalogWnd*>(GetDebugWindow(7));
    ASSERT_TRUE(pEvents && pDatalog);
    pEvents->ShowPane(1);
    pDatalog->ShowPane(1);
    // Entry 29 is the last one and sits in row 31, below the two count rows.
    ASSERT_TRUE(PollUntil(
        pDebugger, [&] { return pEvents->GetCellText(2, 5) != "" && pDatalog->GetCellText(31, 1) != ""; }));
    EXPECT_EQ(FormatValueByDisplayType(29, 2, -200), pEvents->GetCellText(2, 5));
    EXPECT_EQ(FormatValueByDisplayType(28, 2, 1000), pEvents->GetCellText(2, 6));
    // A duration byte of 12 shows 7, five less, in line with the RCX test where 5 shows 0.
    EXPECT_EQ(FormatValueByDisplayType(31, 2, 7), pEvents->GetCellText(2, 9));
    std::vector<std::vector<uint8_t>> uploads;
    for (const std::vector<uint8_t>& m : brick->robotMessages)
        if (!m.empty() && m[0] == opcUploadDatalog)
            uploads.push_back(m);
    ASSERT_GE(uploads.size(), 2u);
    // The window starts at entry 1 again, so 29 of the 30 entries are fetched: 20 from entry 1,
    // then 9 from entry 21.
    EXPECT_EQ((std::vector<uint8_t>{opcUploadDatalog, 1, 0, 20, 0}), uploads[0]);
    EXPECT_EQ((std::vector<uint8_t>{opcUploadDatalog, 21, 0, 9, 0}), uploads[1]);
    EXPECT_EQ("User29", pDatalog->GetCellText(31, 1));
}

} // namespace
