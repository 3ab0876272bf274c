// Run control against the simulated RCX over a pseudo-terminal: start, suspend, continue past a
// breakpoint, step over a statement, a start that fails, the breakpoint and exception reports.
#include "compiler/codegen/segment_code.h"
#include "core/opcodes.h"
#include "debug_fixture.h"
#include "debugger/breakpoints.h"
#include "debugger/call_stack_window.h"
#include "debugger/debugger_commands.h"
#include "debugger/exception_report.h"
#include "debugger/list_window_factory.h"
#include "debugger/task_status_window.h"

namespace {

// Address handed to the loader for the run map, 0x400 bytes below the 0x4000 where the program's
// code begins, so the two do not start in the same place.
constexpr uint16_t kRunMapLocation = 0x3C00;

// Each test built on this fixture puts a compiled program on the simulated robot, usually edits
// the robot's state, opens the debugger and lets it poll until it settles. It then presses a
// button or runs a command and compares what was sent with a message count taken just before. Time
// moves by hand through the clock, so nothing here waits for real.
class RcxRunControlTest : public DebuggerTest {
  protected:
    // This override replaces the base set-up, so the base has to be called by hand, and first,
    // before the simulated RCX is put in place.
    void SetUp() override {
        DebuggerTest::SetUp();
        UseSimulatedRcx();
    }
    // Three tasks (main 0, second 1, third 2) and a subroutine; third's only statement compiles
    // to three instructions. The robot holds them from 0x4000 as after a download.
    void DownloadProgram(int nDefinedTasks = 3) {
        theSettings.IncludeSystemDefinitions = 0;
        // The tests refer to lines of this text by number, counted from zero: 4 is the statement
        // in bump(), 12 the one in third(), 16 the call in main(). A line added or removed here
        // shifts those numbers. The order of second and third matters too, since it gives them
        // task numbers 1 and 2, while main is 0 although it stands last.
        helper->AddFile("main.c", "int nCount;\n"
                                  "int nOther;\n"
                                  "void bump()\n{\n  nCount = nCount + 1;\n}\n"
                                  "task second()\n{\n  bump();\n}\n"
                                  "task third()\n{\n  nOther = nCount * 3 + 1;\n}\n"
                                  "task main()\n{\n  bump();\n}\n");
        CompileResult result = helper->Compile("main.c");
        // A fatal assertion in a helper returns from the helper only. The calling test would go on
        // with no program loaded and nTaskStarts still zero, so this message is the one to look at
        // first when later checks fail as well.
        ASSERT_EQ(0, result.nErrors) << DescribeMessages(result.messages);
        RegisterCodeSegments(*TheCompilation().pProgramNode);
        // The load fills nTaskStarts with the address of each task's code, from which the tests
        // build program counters. With nDefinedTasks at 0 the robot ends up without a task to
        // start, which the failing start relies on.
        LoadCompiledProgramIntoRcx(kRunMapLocation, nTaskStarts, nDefinedTasks);
    }
    // The debugger open and its first cycle done.
    CProgramDebugDlg* OpenAndSettle() {
        // A window that does not open and a first cycle that does not finish both come back as
        // null, so callers need a single assertion on the result before using it.
        CProgramDebugDlg* pWindow = OpenDebugger();
        if (pWindow && !PollUntil(pWindow, [&] { return pWindow->nPollState >= POLL_BEGIN_DELAY; }))
            return nullptr;
        return pWindow;
    }
    // Idle passes until the latched command is done and the next cycle has been read.
    bool Settle(CProgramDebugDlg* pWindow) {
        // Moving the clock on lets the delay between two cycles run out; without it the first wait
        // below could not leave POLL_DELAY.
        clock.nNow += 100;
        // Two waits are needed. When the window already rests in POLL_DELAY with no command
        // pending, the second condition holds at once, and the caller would look at values read
        // before its change to the robot. Leaving the delay first makes sure that a new cycle has
        // run before the window is back in it.
        return PollUntil(pWindow, [&] { return pWindow->nPollState != POLL_DELAY; }) &&
               PollUntil(pWindow, [&] {
                   return pWindow->nPendingCommand == DEBUG_COMMAND_NONE && pWindow->nPollState == POLL_DELAY;
               });
    }
    // Returns copies of the messages from index nFrom on, in the order sent. Callers take nFrom
    // from robot.Messages().size() just before the action under test, which keeps the traffic of
    // opening the debugger out of the comparison.
    std::vector<std::vector<uint8_t>> SentSince(size_t nFrom) const {
        std::vector<std::vector<uint8_t>> all = robot.Messages(), out;
        for (size_t i = nFrom; i < all.size(); ++i) {
            std::vector<uint8_t> m = all[i];
            // Bit 0x08 of an RCX opcode is a toggle that tells a new command from a repeat, so the
            // same command may go out as 0x10 or 0x18. Clearing the bit gives 0x10 for both and
            // lets the tests compare with the plain opcode constants. An empty message has no
            // first byte to change but is still kept.
            if (!m.empty())
                m[0] &= 0xF7;
            out.push_back(m);
        }
        return out;
    }
    // Filters one opcode out, normally the status poll, whose messages fall between the commands
    // and would upset checks by position. Empty messages are dropped too, so the first byte of
    // whatever is returned can be read. The opcode is compared as it stands, so the input should
    // already have its toggle bit cleared by SentSince.
    static std::vector<std::vector<uint8_t>> Without(const std::vector<std::vector<uint8_t>>& all,
                                                     uint8_t nOp) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& m : all)
            if (!m.empty() && m[0] != nOp)
                out.push_back(m);
        return out;
    }
    // Counts the boxes whose text begins with strStart. The search with rfind from position 0 can
    // match at the very start only, so the same words further on in a text do not count; each
    // comparison adds 0 or 1.
    size_t CountBoxes(const std::string& strStart) const {
        size_t n = 0;
        for (const std::string& strText : Boxes())
            n += strText.rfind(strStart, 0) == 0;
        return n;
    }
    // Counts by dialog name and ignores the text, so the result tells how often the dialog was
    // opened, with whatever contents.
    size_t CountDialogs(const std::string& strName) const {
        size_t n = 0;
        for (const platform::ModalRequest& request : hook.Requests())
            n += request.strDialogName == strName;
        return n;
    }
    // Indexed by task number and all zero until DownloadProgram has run, so that call must come
    // before any test computes a program counter from it.
    uint16_t nTaskStarts[10] = {};
};

// The button is pressed with all tasks stopped, when its caption is "Start". The press leaves a
// pending command that the idle passes in Settle carry out, and the following status read changes
// the caption to "Stop".
TEST_F(RcxRunControlTest, StartClearsTheBreakpointsStartsTaskZeroAndShowsNormal) {
    DownloadProgram();
    CProgramDebugDlg* pWindow = OpenAndSettle();
    ASSERT_TRUE(pWindow);
    EXPECT_EQ("Start", pWindow->GetControlText(IDC_DEBUG_START));
    EXPECT_EQ(1, GetDebuggerCommandEnabling(IDM_DEBUG_START));
    EXPECT_EQ(0, GetDebuggerCommandEnabling(IDM_DEBUG_STOP)) << "all stopped";
    const size_t nBefore = robot.Messages().size();
    pWindow->OnButton(IDC_DEBUG_START); // F5
    ASSERT_TRUE(Settle(pWindow));
    // Status reads go on around the command and are left out, so that positions 0 and 1 are the
    // clear and the start.
    const auto sent = Without(SentSince(nBefore), opcDebugGetStatus);
    // This has to be a fatal check because the next lines index the first two messages. More than
    // two are accepted, as the order of the first two is what matters here.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ((std::vector<uint8_t>{opcClearAllItems, 0x20, 0x00}), sent[0]);
    EXPECT_EQ((std::vector<uint8_t>{opcBStartTask, 0x00}), sent[1]);
    EXPECT_EQ("Normal", pWindow->taskRows.strDebugState);
    EXPECT_EQ("Stop", pWindow->GetControlText(IDC_DEBUG_START));
    EXPECT_EQ("Suspend", pWindow->GetControlText(IDC_DEBUG_SUSPEND));
    EXPECT_EQ(1, GetDebuggerCommandEnabling(IDM_DEBUG_SUSPEND));
    EXPECT_EQ(0, GetDebuggerCommandEnabling(IDM_DEBUG_RESUME)) << "running";
}

// With breakpoints the robot is told of each used one first, then after 25 ms task 0 starts.
TEST_F(RcxRunControlTest, StartWithBreakpointsSendsThemFirst) {
    DownloadProgram();
    RegisterBreakpointListFactory();
    ASSERT_TRUE(ToggleBreakpointAtLine(nullptr, BKPT_SOURCE_LINE, 0, 0, 4));  // in bump()
    ASSERT_TRUE(ToggleBreakpointAtLine(nullptr, BKPT_SOURCE_LINE, 0, 0, 12)); // in third()
    CProgramDebugDlg* pWindow = OpenAndSettle();
    ASSERT_TRUE(pWindow);
    const size_t nBefore = robot.Messages().size();
    // Sleeps from opening the window are forgotten, so that the front entry checked at the end is
    // the first sleep after the press.
    clock.sleeps.clear();
    pWindow->OnButton(IDC_DEBUG_START);
    // Waiting for the command alone, and not through Settle, leaves the clock where it is and
    // stops as soon as the start has been dealt with.
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));
    const auto sent = Without(SentSince(nBefore), opcDebugGetStatus);
    ASSERT_EQ(4u, sent.size()) << "clear, two breakpoints, start";
    EXPECT_EQ((std::vector<uint8_t>{opcClearAllItems, 0x20, 0x00}), sent[0]);
    // Byte 1 is 0 for the breakpoint in a subroutine and 1 for the one in a task; byte 2 then
    // tells which one, 0 for bump() and 2 + 40 = 42 for third().
    EXPECT_EQ(opcDebugSetBreak, sent[1][0]);
    EXPECT_EQ(0x00, sent[1][1]);
    EXPECT_EQ(0, sent[1][2]) << "subroutine 0 of program slot 0";
    EXPECT_EQ(0x01, sent[2][1]);
    EXPECT_EQ(2 + 2 * 20, sent[2][2]) << "task 2 of program slot 0";
    EXPECT_EQ((std::vector<uint8_t>{opcBStartTask, 0x00}), sent[3]);
    ASSERT_FALSE(clock.sleeps.empty());
    EXPECT_EQ(25, clock.sleeps.front()) << "the pause before the start (the poll's delay follows)";
    // Both breakpoints are still on the robot after the start, which depends on the clear going
    // out before them.
    EXPECT_EQ(2u, robot.GetProgram().breakpoints.size());
}

// A breakpoint the robot does not answer for is dropped with its marker, and said so.
TEST_F(RcxRunControlTest, ABreakpointTheRobotRefusesIsDropped) {
    DownloadProgram();
    RegisterBreakpointListFactory();
    CProgramDebugDlg* pWindow = OpenAndSettle();
    ASSERT_TRUE(pWindow);
    CDocumentTextFile document;
    TextPosition end;
    document.InsertText(TextPosition(), end, std::string(20, '\n'), 0);
    // The robot is silent during the toggle only. Opening the window needs its answers, and with
    // the debugger open the toggle sends the breakpoint straight away, so the missing answer shows
    // at once in the result.
    robot.SetSilent(true);
    EXPECT_FALSE(ToggleBreakpointAtLine(&document, BKPT_SOURCE_LINE, 0, 0, 12));
    robot.SetSilent(false);
    EXPECT_EQ(1u, CountBoxes("The robot did not accept breakpoint 0. Breakpoint deleted.")) << AllBoxes();
    // The mask covers bits 2 to 17 of the line's markers; bits 0 and 1 are left out of the check.
    EXPECT_EQ(0u, document.GetLineMarkers(12) & 0x3FFFC);
    EXPECT_FALSE(BreakpointListHasEntries());
}

// The decision on a start that fails twice: the box, and the state stays what the robot said.
TEST_F(RcxRunControlTest, AStartThatFailsTwiceLeavesTheStateAlone) {
    DownloadProgram(0); // no task 0 on the robot: starting it fails
    CProgramDebugDlg* pWindow = OpenAndSettle();
    ASSERT_TRUE(pWindow);
    // The command itself reports success because it is merely accepted at this point. The start is
    // tried and fails during the idle passes in Settle, and that is where the box comes from.
    ASSERT_TRUE(RunDebuggerCommand(IDM_DEBUG_START));
    ASSERT_TRUE(Settle(pWindow));
    EXPECT_EQ(1u, CountBoxes("Failed to start program. Try redownloading")) << AllBoxes();
    EXPECT_EQ("All Stopped", pWindow->taskRows.strDebugState);
    EXPECT_EQ("Start", pWindow->GetControlText(IDC_DEBUG_START));
}

// Follows one button through its three captions. A running program shows "Suspend", a suspended
// one "Resume", and a task stopped at a breakpoint "Continue"; the mode byte sent differs with the
// state, 1 to suspend and 10 to go on from the breakpoint.
TEST_F(RcxRunControlTest, SuspendThenContinuePastABreakpoint) {
    DownloadProgram();
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_NORMAL;
        program.tasks[0] = {sim::SIM_TASK_RUNNING, uint16_t(nTaskStarts[0] + 2), 0, 0};
    });
    CProgramDebugDlg* pWindow = OpenAndSettle();
    ASSERT_TRUE(pWindow);
    EXPECT_EQ("Suspend", pWindow->GetControlText(IDC_DEBUG_SUSPEND));
    size_t nBefore = robot.Messages().size();
    pWindow->OnButton(IDC_DEBUG_SUSPEND); // F11
    ASSERT_TRUE(Settle(pWindow));
    auto sent = Without(SentSince(nBefore), opcDebugGetStatus);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ((std::vector<uint8_t>{opcDebugSuspendResume, 0x01, 0x00}), sent[0]);
    EXPECT_EQ("Resume", pWindow->GetControlText(IDC_DEBUG_SUSPEND));
    EXPECT_EQ("Suspended", pWindow->taskRows.strDebugState);

    // The robot stops task 0 at a breakpoint: reported once, then continued past with mode 10.
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_BREAKPOINT;
        program.tasks[0] = {sim::SIM_TASK_AT_BREAKPOINT, uint16_t(nTaskStarts[0] + 3), 0, 0};
    });
    // The state is read twice on purpose: both cycles find the same breakpoint, and the single box
    // expected below shows that the second one does not report it again.
    ASSERT_TRUE(Settle(pWindow));
    ASSERT_TRUE(Settle(pWindow));
    EXPECT_EQ("Continue", pWindow->GetControlText(IDC_DEBUG_SUSPEND));
    // The offset in the text is counted from the start of the task's code: the program counter was
    // set to nTaskStarts[0] + 3, which reads as main+0x0003.
    EXPECT_EQ(1u, CountBoxes("Breakpoint in task 'main'[0] at Task: main+0x0003")) << AllBoxes();
    // The count is taken afresh so that the earlier suspend does not show up as the first message.
    nBefore = robot.Messages().size();
    pWindow->OnButton(IDC_DEBUG_SUSPEND);
    ASSERT_TRUE(Settle(pWindow));
    sent = Without(SentSince(nBefore), opcDebugGetStatus);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ((std::vector<uint8_t>{opcDebugSuspendResume, 0x0A, 0x00}), sent[0]);
    EXPECT_EQ("Suspend", pWindow->GetControlText(IDC_DEBUG_SUSPEND)) << "running again";
}

// Step over on task 2 counts the instructions of its statement; the status is read three times.
TEST_F(RcxRunControlTest, StepOverSendsTheTaskTheModeAndTheStatementsInstructionCount) {
    theSettings.UseAdvancedMenus = 1;
    DownloadProgram();
    // The rest of the test addresses third as number 2, so this stops it early if the compiler
    // ever numbers the tasks differently.
    ASSERT_EQ("third", GetTaskName(2));
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_SUSPENDED;
        program.tasks[0] = {sim::SIM_TASK_SUSPENDED, uint16_t(nTaskStarts[0]), 0, 0};
        program.tasks[2] = {sim::SIM_TASK_SUSPENDED, uint16_t(nTaskStarts[2]), 0, 0};
    });
    CProgramDebugDlg* pWindow = OpenAndSettle();
    ASSERT_TRUE(pWindow);
    // The method returns 2 for a statement of three instructions, leaving one out; the byte sent
    // to the robot below is the full 3.
    EXPECT_EQ(3, pWindow->CountStatementInstructions(2) + 1);
    g_debugger.nSelectedTask = 2; // chosen in the task status window
    const size_t nBefore = robot.Messages().size();
    pWindow->OnButton(IDC_DEBUG_STEP_OVER);
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));
    // Status reads are kept in this list, unlike in the other tests, because they are counted
    // below.
    const auto sent = SentSince(nBefore);
    ASSERT_FALSE(sent.empty());
    // The middle byte holds the task in its upper four bits and the mode in its lower four: 0x26
    // is task 2 with mode 6. The last byte is the number of instructions to run.
    EXPECT_EQ((std::vector<uint8_t>{opcDebugSuspendResume, 0x26, 0x03}), sent[0]);
    size_t nReads = 0;
    // Only status requests of three bytes with a zero second byte count; other forms of the same
    // opcode are passed over.
    for (const auto& m : sent)
        nReads += m.size() == 3 && m[0] == opcDebugGetStatus && m[1] == 0;
    EXPECT_EQ(3u, nReads) << "three status reads in a row";
}

// The robot reports exception 13 one instruction byte into main. The debugger has to show it in
// one dialog, clear it on the robot, stay quiet while nothing changes and speak up when it happens
// again.
TEST_F(RcxRunControlTest, AnExceptionIsReportedOnceAndCleared) {
    DownloadProgram();
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_EXCEPTION;
        program.nCurrentTask = 0;
        program.anException[0] = 13;
        program.nExceptionPc = uint16_t(nTaskStarts[0] + 1);
        program.tasks[0] = {sim::SIM_TASK_SUSPENDED, uint16_t(nTaskStarts[0] + 1), 0, 0};
    });
    CProgramDebugDlg* pWindow = OpenAndSettle();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Settle(pWindow));
    std::vector<platform::ModalRequest> reports;
    for (const platform::ModalRequest& request : hook.Requests())
        if (request.strDialogName == kExceptionReportTitle)
            reports.push_back(request);
    // Fatal, because the checks below read reports[0].
    ASSERT_EQ(1u, reports.size());
    ASSERT_TRUE(Settle(pWindow));
    EXPECT_EQ(1u, CountDialogs(kExceptionReportTitle)) << "once per distinct text";
    EXPECT_EQ(kExceptionReportTitle, reports[0].strCaption);
    EXPECT_EQ("Byte Code Interpreter Exception:\r\r       Program Slot: 0, Task ID: main[0]\r"
              "       Error at PC: Task: main+0x0001\r       Task PC: Task: main+0x0001,\r"
              "       TaskState: 'Exception'\r       Exception Type: 'PC Out of range(13)'",
              reports[0].strText);
    // 0x16 follows the report, and again when the next read finds the exception gone.
    EXPECT_EQ(2, robot.GetProgram().nExceptionClears);
    ASSERT_TRUE(Settle(pWindow));
    EXPECT_EQ(2, robot.GetProgram().nExceptionClears) << "an unchanged report sends nothing";
    // The same exception again is a new report.
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_EXCEPTION;
        program.anException[0] = 13;
    });
    ASSERT_TRUE(Settle(pWindow));
    EXPECT_EQ(2u, CountDialogs(kExceptionReportTitle));
    EXPECT_TRUE(LogHas("Byte Code Interpreter Exception:"));
}

// A task number from the robot that the program lacks (outside the platform's tasks, or within
// them past the program's three) is reported and never used: it does not become the selected
// task, so "Set Next Instruction" still goes to a task of the program, and a selection of such a
// task is refused.
TEST_F(RcxRunControlTest, AnExceptionInATaskOutsideTheTableIsReportedNotSelected) {
    DownloadProgram();
    // 200 lies far outside the task table, while 3 is the first number after the program's tasks 0
    // to 2 and so tests the upper edge.
    for (int nTask : {200, 3}) {
        robot.EditProgram([&](sim::CSimProgramState& program) {
            program.nDebugMode = sim::SIM_MODE_EXCEPTION;
            program.nCurrentTask = uint8_t(nTask);
            program.anException[0] = 13;
            program.nExceptionPc = uint16_t(nTaskStarts[0] + 1);
            program.tasks[0] = {sim::SIM_TASK_SUSPENDED, uint16_t(nTaskStarts[0] + 1), 0, 0};
        });
        // The first pass opens the window and the second goes on with it, so the second number
        // also meets a debugger that has already handled a bad one.
        CProgramDebugDlg* pWindow = GetProgramDebugWindow() ? GetProgramDebugWindow() : OpenAndSettle();
        ASSERT_TRUE(pWindow);
        ASSERT_TRUE(Settle(pWindow));
        EXPECT_TRUE(
            LogHas("The robot reported task " + std::to_string(nTask) + ", which the program does not have"));
        EXPECT_GE(g_debugger.nSelectedTask, 0) << nTask;
        EXPECT_LT(g_debugger.nSelectedTask, 3) << nTask;
        const size_t nBefore = robot.Messages().size();
        ASSERT_TRUE(SetNextInstructionAtLine(nullptr, 0, 16)); // bump() in main
        const auto sent = MessagesWithOpcode(SentSince(nBefore), opcDebugSetProgramCounter, false);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(g_debugger.nSelectedTask, sent[0][2]) << "a task of the program";
        EXPECT_LT(sent[0][2], 3) << nTask;
        // Asks for the task directly, without the robot being involved, to show that the selection
        // itself refuses it.
        pWindow->SetSelectedTask(3);
        EXPECT_NE(3, g_debugger.nSelectedTask) << "the program has no task 3";
    }
}

// The task status window: its header cells, and the menu of a task's row cut to that task.
TEST_F(RcxRunControlTest, TheTaskMenuOffersWhatTheTaskCanDo) {
    DownloadProgram();
    RegisterDebugWindowKinds();
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_NORMAL;
        // Tasks 0, 2 and 5 cover the cases of the menu: running and known, undefined on the robot,
        // and running although the program stops at task 2.
        program.tasks[0] = {sim::SIM_TASK_RUNNING, uint16_t(nTaskStarts[0] + 1), 0, 0xFF};
        program.tasks[2] = {sim::SIM_TASK_UNDEFINED, 0, 0, 0};
        program.tasks[5] = {sim::SIM_TASK_RUNNING, 0x4100, 0, 0xFF};
    });
    CreateDebugWindow(0);
    auto* pTasks = dynamic_cast<CTaskStatusWnd*>(GetDebugWindow(0));
    // The cast gives null for a missing window as well as for one of another type, so one check
    // covers both.
    ASSERT_TRUE(pTasks);
    pTasks->ShowPane(1);
    CProgramDebugDlg* pWindow = OpenAndSettle();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(Settle(pWindow));
    EXPECT_EQ("Selected Task", pTasks->GetCellText(1, 0));
    EXPECT_EQ("Task States", pTasks->GetCellText(1, 1));
    EXPECT_EQ("0", pTasks->GetCellText(2, 0)) << "the robot's current task";
    EXPECT_EQ("Normal", pTasks->GetCellText(2, 1));
    const struct {
        int nRow;
        bool bMenu;
        std::vector<std::string> rows;
    } kRows[] = {
        {1, false, {}},
        {3,
         true,
         {"Stop Task", "Select Task", "Go to definition of 'main'", "Go to declaration of 'main'", "-"}},
        {4,
         true,
         {"Start Task", "Select Task", "Go to definition of 'second'", "Go to declaration of 'second'", "-"}},
        {5, false, {}}, // undefined on the robot
        {8, true, {}},  // running, but the program has no task 5
        {23, false, {}},
    };
    // Rows 0 to 2 are not task rows and a task's row is its number plus 3: row 3 is main, 4 is
    // second, 5 the undefined task 2 and 8 is task 5. Row 8 has a menu but no entries, so the
    // return value and the entries are checked separately.
    for (const auto& row : kRows) {
        std::vector<CListMenuEntry> entries;
        EXPECT_EQ(row.bMenu, pTasks->GetRowMenu(row.nRow, entries)) << "row " << row.nRow;
        std::vector<std::string> texts;
        for (const CListMenuEntry& entry : entries)
            texts.push_back(entry.nId == 0 ? "-" : entry.strText);
        EXPECT_EQ(row.rows, texts) << "row " << row.nRow;
    }
}

// "Select Task" moves the call stack to the task and asks it to refresh; "Start Task" and "Stop
// Task" go to the robot.
TEST_F(RcxRunControlTest, TheTaskMenuSelectsStartsAndStopsATask) {
    DownloadProgram();
    RegisterDebugWindowKinds();
    robot.EditProgram([&](sim::CSimProgramState& program) {
        program.nDebugMode = sim::SIM_MODE_NORMAL;
        program.tasks[0] = {sim::SIM_TASK_RUNNING, uint16_t(nTaskStarts[0] + 1), 0, 0xFF};
        program.tasks[2] = {sim::SIM_TASK_UNDEFINED, 0, 0, 0};
    });
    CreateDebugWindow(0);
    CreateDebugWindow(8);
    auto* pTasks = dynamic_cast<CTaskStatusWnd*>(GetDebugWindow(0));
    auto* pCalls = dynamic_cast<CCallStackWnd*>(GetDebugWindow(8));
    ASSERT_TRUE(pTasks && pCalls);
    pTasks->ShowPane(1);
    pCalls->ShowPane(1);
    theSettings.AutostartContinuousPolling = 0; // manual: the poll parks after each cycle
    CProgramDebugDlg* pWindow = OpenDebugger();
    ASSERT_TRUE(pWindow);
    // In manual mode a finished cycle ends in POLL_PARKED, which is the state to wait for here;
    // Settle looks for POLL_DELAY and does not fit.
    ASSERT_TRUE(PollUntil(pWindow, [&] { return pWindow->nPollState == POLL_PARKED; }));
    ASSERT_EQ(0, g_debugger.nSelectedTask);

    // Row 5 is task 2, set to undefined above, so the selection has to stay at 0. Row 4 is task 1
    // and is accepted.
    pTasks->RunRowMenuCommand(5, IDM_TASK_SELECT);
    EXPECT_EQ(0, g_debugger.nSelectedTask) << "an undefined task is not selected";
    pTasks->RunRowMenuCommand(4, IDM_TASK_SELECT);
    EXPECT_EQ(1, g_debugger.nSelectedTask);
    EXPECT_EQ("Call Stack - 'second'", pCalls->GetTitle());
    EXPECT_TRUE(pWindow->HasPostedMessage(WM_REFRESH_CALL_STACK));
    // The refresh is posted, not carried out at once, so it has to be dispatched by hand before
    // the parked poll moves on to reading the status.
    pWindow->DispatchPostedMessages();
    EXPECT_EQ(POLL_READ_STATUS, pWindow->nPollState) << "the call stack's refresh runs a cycle";

    const size_t nBefore = robot.Messages().size();
    // The row decides the task that is sent: row 4 starts task 1 and row 3 stops task 0.
    pTasks->RunRowMenuCommand(4, IDM_TASK_START);
    pTasks->RunRowMenuCommand(3, IDM_TASK_STOP);
    const auto sent = SentSince(nBefore);
    EXPECT_EQ(1u, MessagesWithOpcode(sent, opcBStartTask, false).size());
    EXPECT_EQ((std::vector<uint8_t>{opcBStartTask, 0x01}),
              MessagesWithOpcode(sent, opcBStartTask, false).front());
    EXPECT_EQ((std::vector<uint8_t>{opcStopTask, 0x00}),
              MessagesWithOpcode(sent, opcStopTask, false).front());
    EXPECT_EQ(sim::SIM_TASK_STOPPED, robot.GetProgram().tasks[0].nState);
}

// A close waiting in the window's queue starts no more robot exchanges.
TEST_F(RcxRunControlTest, AQueuedCloseEndsThePolling) {
    DownloadProgram();
    CProgramDebugDlg* pWindow = OpenAndSettle();
    ASSERT_TRUE(pWindow);
    EXPECT_FALSE(pWindow->IsCloseRequested());
    pWindow->PostWindowMessage(WM_COMM_CLOSE);
    // The messages sent while opening are thrown away, so anything found at the end was sent after
    // the close was posted.
    robot.ClearHistory();
    // A full second is ten times the step Settle uses to end the delay, so a cycle would be due if
    // the waiting close did not hold it back.
    clock.nNow += 1000;
    for (int n = 0; n < 5; ++n)
        RunCommWindowIdle(2);
    EXPECT_TRUE(pWindow->IsCloseRequested());
    EXPECT_TRUE(robot.Messages().empty()) << robot.Messages().size() << " messages";
    EXPECT_EQ(1u, pWindow->GetPostedMessageCount()) << "the request is only looked at";
}

// The queue names do not follow the codes all the way: 44 is queue 1 and 51 is queue 8, that is
// the code less 43, but 52 is queue 0. The rows 71 and -1 lie just outside the known codes at
// either end and give "Unknown" without a number.
TEST(ExceptionNames, NamesAndCodes) {
    const struct {
        int nCode;
        const char* pszName;
    } kRows[] = {
        {13, "PC Out of range(13)"},
        {0, "No exception(0)"},
        {38, "llegal float calculation(38)"},
        {44, "Bad integrity of internal task queues 1(44)"},
        {51, "Bad integrity of internal task queues 8(51)"},
        {52, "Bad integrity of internal task queues 0(52)"},
        {70, "String Index Out Of Range(70)"},
        {71, "Unknown"},
        {-1, "Unknown"},
    };
    for (const auto& row : kRows)
        EXPECT_EQ(row.pszName, GetExceptionName(row.nCode)) << row.nCode;
}

} // namespace
