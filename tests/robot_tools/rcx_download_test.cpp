// Compile and download to the simulated RCX on a pseudo-terminal: the messages on the wire, what
// the robot holds afterwards, the incremental second download, stale segments deleted, the
// robot's refusals, and a fault loop over every reply byte.
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/program_node.h"
#include "compiler/ir/instruction.h"
#include "core/opcodes.h"
#include "transfer_fixture.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

using Bytes = std::vector<uint8_t>;

const char kTwoSegments[] = "int g;\n"
                            "void f(int p)\n"
                            "{\n"
                            "  g = p;\n"
                            "}\n"
                            "task main()\n"
                            "{\n"
                            "  f(3);\n"
                            "  g = g + 1;\n"
                            "}\n";

const char kWithSecondTask[] = "int g;\n"
                               "task second()\n"
                               "{\n"
                               "  g = 7;\n"
                               "}\n"
                               "task main()\n"
                               "{\n"
                               "  g = 1;\n"
                               "}\n";

// The live syntax tree read on its own, apart from the compiled program the download sends:
// the code segments directly inside a segment, and their sizes and bytes.
std::vector<CCodeSegment*> GetNestedCodeSegments(const CCodeSegment& segment) {
    std::vector<CCodeSegment*> segments;
    for (CStatement* p = segment.pFirstChild; p; p = p->pNextStatement)
        if (auto* pSegment = dynamic_cast<CCodeSegment*>(p))
            segments.push_back(pSegment);
    return segments;
}

int GetSegmentCodeSize(const CCodeSegment& segment) {
    return segment.code.instructions.GetTotalSize();
}

int GetTotalCodeSize(const CCodeSegment& segment) {
    int nSize = GetSegmentCodeSize(segment);
    for (CCodeSegment* pNested : GetNestedCodeSegments(segment))
        nSize += GetTotalCodeSize(*pNested);
    return nSize;
}

Bytes GetCodeBytes(const CCodeSegment& segment) {
    Bytes code;
    for (const CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext())
        for (int i = 0; i < p->GetSize(); ++i)
            code.push_back(p->GetByte(i));
    return code;
}

// The code of every task and subroutine as the compiler made it: {number, is task, bytes}.
struct Segment {
    int nNumber;
    bool bTask;
    Bytes code;
};
std::vector<Segment> CompiledSegments() {
    std::vector<Segment> segments;
    for (CCodeSegment* pSegment : GetNestedCodeSegments(*TheCompilation().pProgramNode)) {
        const CProcedureSymbol* pSymbol = pSegment->pProcedureSymbol;
        if (!pSymbol || (pSymbol->nProcedureKind != procTask && pSymbol->nProcedureKind != procSubroutine))
            continue;
        segments.push_back(
            {pSymbol->nProcedureIndex, pSymbol->nProcedureKind == procTask, GetCodeBytes(*pSegment)});
    }
    return segments;
}

class RcxDownloadTest : public TransferTest {
  protected:
    // Every segment the program has is on the robot with the compiled bytes, and nothing else.
    void ExpectRobotHoldsExactly(const std::vector<Segment>& segments) {
        for (int n = 0; n < sim::CSimulatedRcx::kTasks; ++n) {
            auto it = std::find_if(segments.begin(), segments.end(),
                                   [&](const Segment& s) { return s.bTask && s.nNumber == n; });
            EXPECT_EQ(it == segments.end() ? Bytes() : it->code, robot.GetTaskCode(0, n)) << "task " << n;
        }
        for (int n = 0; n < sim::CSimulatedRcx::kSubroutines; ++n) {
            auto it = std::find_if(segments.begin(), segments.end(),
                                   [&](const Segment& s) { return !s.bTask && s.nNumber == n; });
            EXPECT_EQ(it == segments.end() ? Bytes() : it->code, robot.GetSubroutineCode(0, n))
                << "subroutine " << n;
        }
    }
    // The messages of the download itself: from the first program-number read (opcGetValue 24 61) or
    // begin on.
    std::vector<Bytes> TransferMessages() const {
        std::vector<Bytes> all = robot.Messages(), out;
        for (const Bytes& msg : all) {
            int nOp = msg[0] & 0xF7;
            if (nOp == opcGetValue || nOp == opcStartTaskDL || nOp == opcStartProcDL ||
                nOp == opcTransferData || nOp == opcDeleteTask || nOp == opcDeleteSubroutine ||
                nOp == opcDeleteAllTasks || nOp == opcDeleteAllSubs || nOp == opcStopAllTasks)
                out.push_back(msg);
        }
        return out;
    }
};

TEST_F(RcxDownloadTest, CompileAndDownloadSendsEachSegmentAndTheRobotHoldsIt) {
    UseSimulatedRcx();
    ASSERT_TRUE(Compile(kTwoSegments));
    std::vector<Segment> segments = CompiledSegments();
    ASSERT_EQ(2u, segments.size()) << "task main and subroutine f";
    ASSERT_TRUE(RunCompileAndDownload(true, [] { return true; }));
    ASSERT_TRUE(RunToEnd(dynamic_cast<CDownloadStatusDlg*>(GetActiveCommWindowDlg()))) << AllBoxes();
    EXPECT_TRUE(g_bCompiledCodeDownloaded);
    EXPECT_TRUE(Boxes().empty()) << AllBoxes();
    EXPECT_EQ(100, nLastPercent) << strLastProgress << " own "
                                 << GetSegmentCodeSize(*TheCompilation().pProgramNode);
    ExpectRobotHoldsExactly(segments);

    // On the wire: warm-up, get-versions, the system parameters, then the stop, the first
    // download's deletion, and per segment a program-number read, the begin and the blocks.
    std::vector<int> ops = Opcodes();
    auto first = [&](int nOp) { return std::find(ops.begin(), ops.end(), nOp) - ops.begin(); };
    EXPECT_LT(first(opcGetVersion), first(opcSetSourceValueLong))
        << "get-versions before the system parameters";
    EXPECT_LT(first(opcSetSourceValueLong), first(opcStopAllTasks)) << "the parameters before the stop";
    std::vector<int> expected = {opcStopAllTasks, opcSetSourceValueLong /* program number */,
                                 opcDeleteAllSubs, opcDeleteAllTasks};
    std::vector<int> tail;
    for (size_t i = size_t(first(opcStopAllTasks)); i < ops.size(); ++i)
        tail.push_back(ops[i]);
    ASSERT_GE(tail.size(), 4u);
    EXPECT_EQ(expected, std::vector<int>(tail.begin(), tail.begin() + 4));
    std::vector<int> perSegment;
    for (size_t i = 4; i < tail.size(); ++i)
        perSegment.push_back(tail[i]);
    // The subroutine comes first in the source, then task main; each fits one block (number 0).
    EXPECT_EQ((std::vector<int>{opcGetValue, opcStartProcDL, opcTransferData, opcGetValue, opcStartTaskDL,
                                opcTransferData}),
              perSegment);
    for (const Bytes& msg : robot.Messages()) {
        if ((msg[0] & 0xF7) == opcTransferData) {
            EXPECT_EQ(0, msg[1] | (msg[2] << 8)) << "a single block is block 0";
        }
    }
    EXPECT_TRUE(TransferLogHas("***=> Preparing to download <***"));
    EXPECT_TRUE(TransferLogHas("Downloading subroutine code segment 0: 'f'"));
    EXPECT_TRUE(TransferLogHas("Downloading code segment 0: 'main'"));

    // The same program again: only the program-number reads of the download itself.
    robot.ClearHistory();
    ASSERT_TRUE(CreateProgramDownloadWindow());
    ASSERT_TRUE(RunToEnd(dynamic_cast<CDownloadStatusDlg*>(GetActiveCommWindowDlg())));
    std::vector<int> second;
    for (const Bytes& msg : TransferMessages())
        second.push_back(msg[0] & 0xF7);
    // The stop of the new window, then one read per segment.
    EXPECT_EQ((std::vector<int>{opcStopAllTasks, opcGetValue, opcGetValue}), second);
    EXPECT_EQ(100, nLastPercent) << "skipped segments advance the bar";
    ExpectRobotHoldsExactly(segments);
}

TEST_F(RcxDownloadTest, ATaskNoLongerInTheProgramIsDeletedFromTheRobot) {
    UseSimulatedRcx();
    ASSERT_TRUE(Compile(kWithSecondTask));
    ASSERT_TRUE(Transfer(8));
    EXPECT_FALSE(robot.GetTaskCode(0, 1).empty()) << "task second is task 1";
    ASSERT_TRUE(Compile(kTwoSegments, "changed.c"));
    robot.ClearHistory();
    ASSERT_TRUE(Transfer(8)) << AllBoxes();
    EXPECT_EQ(Bytes(), robot.GetTaskCode(0, 1));
    bool bDeleted = false;
    for (const Bytes& msg : robot.Messages())
        bDeleted = bDeleted || ((msg[0] & 0xF7) == opcDeleteTask && msg.size() == 2 && msg[1] == 1);
    EXPECT_TRUE(bDeleted) << "deleteTask(1) sent";
    ExpectRobotHoldsExactly(CompiledSegments());
}

TEST_F(RcxDownloadTest, ARobotOutOfMemoryGetsItsSlotDeleted) {
    UseSimulatedRcx();
    std::string strBig = "int g;\ntask main()\n{\n";
    for (int i = 0; i < 2000; ++i)
        strBig += "  g = " + std::to_string(i) + ";\n";
    strBig += "}\n";
    ASSERT_TRUE(Compile(strBig, "big.c"));
    ASSERT_GT(GetTotalCodeSize(*TheCompilation().pProgramNode), sim::CSimulatedRcx::kProgramMemory);
    EXPECT_FALSE(Transfer(8));
    EXPECT_FALSE(g_bCompiledCodeDownloaded);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ("RCX is out of memory. Now deleting existing program. Try again. Also try setting datalog size "
              "to zero.",
              Boxes().front());
    // After the refusal the slot goes: all subroutines, then all tasks.
    std::vector<int> ops = Opcodes();
    auto refused = std::find(ops.begin(), ops.end(), 0x25);
    ASSERT_NE(ops.end(), refused);
    const std::vector<int> deletes = {opcDeleteAllSubs, opcDeleteAllTasks};
    EXPECT_NE(ops.end(), std::search(refused + 1, ops.end(), deletes.begin(), deletes.end()))
        << "deleteAllSubs, deleteAllTasks after the refusal";
}

// The user cancels the first download of a run at each of its messages in turn: the run counts
// as downloaded only when the robot holds the whole program.
TEST_F(RcxDownloadTest, ACancelledFirstDownloadIsNeverRecordedAsDownloaded) {
    UseSimulatedRcx();
    ASSERT_TRUE(Compile(kTwoSegments));
    const std::vector<Segment> segments = CompiledSegments();
    theSettings.bTraceTowerMessages = 0;
    const std::vector<int> kBodyOps = {opcStopAllTasks,   opcSetSourceValueLong, opcDeleteAllSubs,
                                       opcDeleteAllTasks, opcGetValue,           opcStartProcDL,
                                       opcStartTaskDL,    opcTransferData};
    int nCancelledRuns = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "cancelled at message " << n << " of the download");
        InitRcxSegmentImages();
        g_bFirstRcxDownload = true;
        g_bCompiledCodeDownloaded = false;
        robot.ClearPrograms();
        ASSERT_TRUE(CloseCommWindow(false));
        CDownloadStatusDlg* pWindow = MakeTransferWindow(8);
        std::atomic<int> nSeen{-1}; // counting starts at the body's stop of all tasks
        std::atomic<bool> bCancelled{false};
        robot.SetMessageHook([&](const Bytes& msg) {
            const int nOp = msg[0] & 0xF7;
            if (std::find(kBodyOps.begin(), kBodyOps.end(), nOp) == kBodyOps.end())
                return;
            if (nSeen < 0 && nOp == opcStopAllTasks)
                nSeen = 0;
            if (nSeen >= 0 && ++nSeen == n) {
                pWindow->AbortOperation();
                bCancelled = true;
            }
        });
        ASSERT_TRUE(pWindow->CreateAndShow());
        const bool bSucceeded = RunToEnd(pWindow);
        robot.SetMessageHook(nullptr);
        EXPECT_EQ(bSucceeded, g_bCompiledCodeDownloaded);
        if (g_bCompiledCodeDownloaded)
            ExpectRobotHoldsExactly(segments);
        if (!bCancelled) {
            EXPECT_TRUE(bSucceeded) << AllBoxes();
            break;
        }
        nCancelledRuns += !bSucceeded;
    }
    EXPECT_GT(nCancelledRuns, 8) << "every message of the download was cancelled at";
}

// The cable is pulled while the blocks go: the download fails with its message, nothing counts as
// downloaded, and the loss of the line is reported once.
TEST_F(RcxDownloadTest, APulledCableDuringTheDownloadIsOneFailureAndOneReport) {
    UseSimulatedRcx();
    ASSERT_TRUE(Compile(kTwoSegments));
    g_bFirstRcxDownload = true;
    robot.SetMessageHook([this](const Bytes& msg) {
        if ((msg[0] & 0xF7) == opcTransferData)
            robot.PullCable();
    });
    EXPECT_FALSE(Transfer(8));
    robot.SetMessageHook(nullptr);
    EXPECT_FALSE(g_bCompiledCodeDownloaded);
    EXPECT_FALSE(Boxes().empty()) << "the download says it failed";
    int nReports = 0;
    for (const std::string& strLine : MessageLogLines(transferShell.log))
        nReports += strLine.find("Communication link lost on '") != std::string::npos;
    EXPECT_EQ(1, nReports);
}

// The first download of a run could not clear the slot: it fails, and the next one clears it.
TEST_F(RcxDownloadTest, AFailedFirstDeletionFailsTheDownloadAndIsTriedAgain) {
    UseSimulatedRcx();
    ASSERT_TRUE(Compile(kWithSecondTask));
    ASSERT_TRUE(Transfer(8));
    ASSERT_FALSE(robot.GetTaskCode(0, 1).empty());
    // A new run: nothing is known of the robot, and task 1 is stale for the new program.
    InitRcxSegmentImages();
    g_bFirstRcxDownload = true;
    ASSERT_TRUE(Compile(kTwoSegments, "changed.c"));
    robot.SetMessageHook([this](const Bytes& msg) { robot.SetSilent((msg[0] & 0xF7) == opcDeleteAllSubs); });
    EXPECT_FALSE(Transfer(8));
    robot.SetMessageHook(nullptr);
    robot.SetSilent(false);
    EXPECT_FALSE(g_bCompiledCodeDownloaded);
    const std::vector<std::string> boxes = Boxes();
    EXPECT_NE(boxes.end(), std::find(boxes.begin(), boxes.end(), "Failed to delete existing subroutine code"))
        << AllBoxes();
    hook.Clear();
    robot.ClearHistory();
    ASSERT_TRUE(Transfer(8)) << AllBoxes();
    std::vector<int> ops = Opcodes();
    const std::vector<int> deletes = {opcDeleteAllSubs, opcDeleteAllTasks};
    EXPECT_NE(ops.end(), std::search(ops.begin(), ops.end(), deletes.begin(), deletes.end()))
        << "the slot is cleared by the next download";
    ExpectRobotHoldsExactly(CompiledSegments());
}

TEST_F(RcxDownloadTest, ReplyBytesLostOrCorruptedNeverGiveSuccessWithWrongBytes) {
    UseSimulatedRcx();
    ASSERT_TRUE(Compile(kTwoSegments));
    const std::vector<Segment> segments = CompiledSegments();
    theSettings.bTraceTowerMessages = 0; // the loop runs many downloads
    for (sim::EReplyFault eFault : {sim::EReplyFault::CorruptByte, sim::EReplyFault::LoseByte}) {
        int nFailures = 0;
        for (int n = 1;; ++n) {
            InitRcxSegmentImages();
            robot.SetValue(24, 61, 0);
            hook.Clear();
            robot.ClearPrograms(); // nothing of an earlier run is left on the robot
            // Counted from the reply to the body's first message, the stop of all tasks.
            robot.InjectNthReplyByteFault(eFault, n, opcStopAllTasks);
            bool bSucceeded = Transfer(8);
            bool bInjected = robot.NthReplyByteFaultApplied();
            SCOPED_TRACE(testing::Message() << (eFault == sim::EReplyFault::LoseByte ? "lost" : "corrupted")
                                            << " reply byte " << n);
            if (bSucceeded) {
                EXPECT_TRUE(g_bCompiledCodeDownloaded);
                ExpectRobotHoldsExactly(segments);
            } else {
                ++nFailures;
                EXPECT_FALSE(g_bCompiledCodeDownloaded);
                EXPECT_FALSE(Boxes().empty()) << "a failure says why";
            }
            if (!bInjected) {
                EXPECT_TRUE(bSucceeded) << "a run without a fault succeeds";
                EXPECT_GT(n, 40) << "the download's replies were all counted";
                break; // the run went by without reaching the Nth byte: every byte was tried
            }
        }
        EXPECT_LT(nFailures, 20) << "the link's retries make good most single faults";
    }
}

// The program is replaced while its download runs (compiled again, or the program node reset):
// the worker goes on with the program it started with, and the robot holds exactly that one.
TEST_F(RcxDownloadTest, AProgramReplacedDuringItsDownloadIsDownloadedAsItWasCompiled) {
    UseSimulatedRcx();
    theSettings.bTraceTowerMessages = 0;
    const std::function<void()> kReplacements[] = {
        [this] { EXPECT_TRUE(Compile(kTwoSegments, "changed.c")); },
        [] { ResetCompileState(eCompileReset::NewCompile); },
    };
    for (size_t nRow = 0; nRow < std::size(kReplacements); ++nRow) {
        SCOPED_TRACE(testing::Message() << "replacement " << nRow);
        InitRcxSegmentImages();
        robot.ClearPrograms();
        ASSERT_TRUE(Compile(kWithSecondTask));
        const std::vector<Segment> segments = CompiledSegments();
        ASSERT_EQ(2u, segments.size());
        // The robot holds the first block's reply while the program is replaced, so the worker is
        // in the middle of the download meanwhile: the old program goes as the replacement starts.
        // The hold stays within the link's wait for a reply's first byte: a compile under a loaded
        // machine outlasts all of the link's attempts, and the download would fail for that alone.
        std::mutex mutex;
        std::condition_variable changed;
        bool bBlockArrived = false, bReplaced = false;
        robot.SetMessageHook([&](const Bytes& msg) {
            if ((msg[0] & 0xF7) != opcTransferData)
                return;
            std::unique_lock<std::mutex> lock(mutex);
            if (bBlockArrived)
                return; // only the first block is held
            bBlockArrived = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::milliseconds(80), [&] { return bReplaced; });
        });
        auto replaced = [&] {
            std::lock_guard<std::mutex> guard(mutex);
            bReplaced = true;
            changed.notify_all();
        };
        ASSERT_TRUE(CloseCommWindow(false));
        const int nDone = transferShell.nTransfersDone;
        CDownloadStatusDlg* pWindow = MakeTransferWindow(8);
        ASSERT_TRUE(pWindow->OpenOrClose());
        bool bArrived = false;
        for (int nPass = 0; !bArrived && nPass < 300000 && GetActiveCommWindowDlg() == pWindow; ++nPass) {
            RunCommWindowIdle(2 + nPass);
            pWindow->DispatchPostedMessages();
            std::unique_lock<std::mutex> lock(mutex);
            bArrived = changed.wait_for(lock, std::chrono::microseconds(200), [&] { return bBlockArrived; });
        }
        EXPECT_TRUE(bArrived) << AllBoxes();
        kReplacements[nRow]();
        replaced();
        EXPECT_TRUE(RunToEnd(pWindow, nDone)) << AllBoxes();
        robot.SetMessageHook(nullptr);
        EXPECT_TRUE(g_bCompiledCodeDownloaded);
        ExpectRobotHoldsExactly(segments);
    }
}

} // namespace

namespace {

// A failure box that names no reason has an empty quoted text in it ("failure ''").
bool NamesItsReason(const std::string& strBox) {
    return strBox.find(" ''") == std::string::npos;
}

} // namespace

// On a line that loses one byte in a hundred, either way, every download either leaves exactly
// the compiled program on the robot or fails with boxes that say why.
TEST_F(RcxDownloadTest, ANoisyLineDownloadsExactlyOrSaysWhyItFailed) {
    UseSimulatedRcx();
    ASSERT_TRUE(Compile(kTwoSegments));
    const std::vector<Segment> segments = CompiledSegments();
    int nDone = 0, nFailed = 0;
    for (uint32_t nSeed = 1; nSeed <= 16; ++nSeed) {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        hook.Clear();
        robot.ClearPrograms();
        InitRcxSegmentImages();
        g_bFirstRcxDownload = true;
        robot.SetLineLoss(100, nSeed);
        const bool bDone = Transfer(8);
        robot.SetLineLoss(0);
        if (bDone) {
            ++nDone;
            EXPECT_TRUE(g_bCompiledCodeDownloaded);
            ExpectRobotHoldsExactly(segments);
        } else {
            ++nFailed;
            EXPECT_FALSE(Boxes().empty()) << "a failed download says so";
            for (const std::string& strBox : Boxes())
                EXPECT_TRUE(NamesItsReason(strBox)) << strBox;
        }
    }
    EXPECT_GT(robot.LineBytesLost(), 0);
    EXPECT_GT(nDone, 0) << "the retries carry most downloads through";
}
