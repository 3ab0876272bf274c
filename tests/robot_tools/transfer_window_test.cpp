// The transfer window's worker: one at a time, its boxes shown by the user-interface thread,
// cancel stops it and the window waits for it, the statistics and progress controls.
#include "transfer_fixture.h"

#include "core/elapsed_time.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A body that waits until the test lets it go (or the window is cancelled), then reports.
class CHeldTransfer : public CDownloadStatusDlg {
  public:
    ~CHeldTransfer() override { JoinWorker(); }
    int GetWindowKind() override { return 8; }
    void RunWorker() override {
        std::unique_lock<std::mutex> lock(mutex);
        bStarted = true;
        changed.notify_all();
        // A body checks for a cancel between its messages; here between short waits.
        while (!bRelease && !IsCancelled())
            changed.wait_for(lock, std::chrono::milliseconds(5));
        bSawCancel = IsCancelled();
        lock.unlock();
        SetProgressRange(0, 10);
        PostProgressAdvance(10);
        ReportError("Something went wrong on the worker");
    }
    void Release() {
        std::lock_guard<std::mutex> guard(mutex);
        bRelease = true;
        changed.notify_all();
    }
    bool WaitStarted() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return bStarted; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool bStarted = false;
    bool bRelease = false;
    static inline bool bSawCancel = false;
};

// Records the thread each box is shown on.
class CThreadRecordingHook : public platform::IModalHook {
  public:
    CThreadRecordingHook() : m_pPrevious(platform::SetModalHook(this)) {}
    ~CThreadRecordingHook() override { platform::SetModalHook(m_pPrevious); }
    platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
        std::lock_guard<std::mutex> guard(mutex);
        texts.push_back(request.strText);
        threads.push_back(std::this_thread::get_id());
        return platform::DefaultAnswer(request);
    }
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;

  private:
    platform::IModalHook* m_pPrevious;
};

class TransferWindowTest : public TransferTest {
  protected:
    CHeldTransfer* OpenHeld() {
        auto* pWindow = new CHeldTransfer;
        if (!pWindow->CreateAndShow()) {
            pWindow->Close(true);
            return nullptr;
        }
        for (int n = 0; n < 400 && pWindow->nLinkState != LINK_CONNECTED; ++n) {
            RunCommWindowIdle(2);
            pWindow->DispatchPostedMessages();
        }
        return pWindow;
    }
};

TEST_F(TransferWindowTest, OneWorkerAtATimeAndItsBoxesOnTheUserInterfaceThread) {
    UseSimulatedRcx();
    CThreadRecordingHook boxes;
    CHeldTransfer* pWindow = OpenHeld();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(pWindow->WaitStarted());
    EXPECT_TRUE(pWindow->IsWorkerRunning());
    EXPECT_NE(nullptr, g_pTransferThread.load());
    // A reconnect opens the link again while the worker still runs.
    EXPECT_FALSE(pWindow->StartWorkerThread());
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("Download already in progress", boxes.texts[0]);
    EXPECT_FALSE(CloseCommWindow(false)) << "no other robot window while the transfer runs";

    const int nDone = transferShell.nTransfersDone;
    pWindow->Release();
    RunToEnd(pWindow, nDone);
    std::lock_guard<std::mutex> guard(boxes.mutex);
    ASSERT_EQ(3u, boxes.texts.size());
    EXPECT_EQ("Something went wrong on the worker", boxes.texts[2]);
    EXPECT_EQ(std::this_thread::get_id(), boxes.threads[2]) << "shown by the user-interface thread";
    EXPECT_EQ(nullptr, g_pTransferThread.load());
    EXPECT_EQ(100, nLastPercent);
    EXPECT_FALSE(CHeldTransfer::bSawCancel);
}

TEST_F(TransferWindowTest, CancelStopsTheWorkerAndTheWindowWaitsForIt) {
    UseSimulatedRcx();
    CHeldTransfer* pWindow = OpenHeld();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(pWindow->WaitStarted());
    pWindow->OnCancel();
    pWindow->DispatchPostedMessages(); // the close request: the worker ends first
    EXPECT_EQ(nullptr, GetActiveCommWindow());
    EXPECT_TRUE(CHeldTransfer::bSawCancel);
    EXPECT_EQ(nullptr, g_pTransferThread.load());
    EXPECT_EQ(nullptr, g_pCurrentLink);
    EXPECT_TRUE(Boxes().empty()) << "a cancelled window reports nothing: " << AllBoxes();
}

// Every idle pass and every block asks for a refresh; were each kept, the progress messages
// would wait behind a queue of them and the bar stand at 0 % until the end.
TEST_F(TransferWindowTest, ARefreshWaitsOnceInTheQueueAndEveryAdvanceIsKept) {
    UseSimulatedRcx();
    CHeldTransfer* pWindow = OpenHeld();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(pWindow->WaitStarted());
    pWindow->DispatchPostedMessages(); // what the opening left
    for (int n = 0; n < 3; ++n) {
        pWindow->PostStatisticsRefresh();
        pWindow->PostLinkStatusRefresh();
        pWindow->PostProgressAdvance(1);
    }
    EXPECT_EQ(5, pWindow->DispatchPostedMessages()) << "one statistics, one link report, three advances";
    const int nDone = transferShell.nTransfersDone;
    pWindow->Release();
    RunToEnd(pWindow, nDone);
}

TEST_F(TransferWindowTest, TheStatisticsShowTheLinkCountersAndTheNxtWindowShowsNone) {
    UseSimulatedRcx();
    ASSERT_TRUE(Compile("int g;\ntask main()\n{\n  g = 2;\n}\n"));
    auto* pWindow = MakeTransferWindow(8);
    ASSERT_TRUE(pWindow->CreateAndShow());
    const int nDone = transferShell.nTransfersDone;
    std::string strStatistics;
    for (int n = 0; n < 100000 && transferShell.nTransfersDone == nDone; ++n) {
        RunCommWindowIdle(2);
        pWindow->DispatchPostedMessages();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    pWindow->ShowStatisticsText();
    strStatistics = pWindow->GetControlText(IDC_TRANSFER_MESSAGE_STATUS);
    CloseActiveCommWindow();
    EXPECT_EQ(0u, strStatistics.find("Messages:\n   000")) << strStatistics;
    for (const char* pszLine : {" Total\n", " Success on first attempt\n", " Success on second attempt\n",
                                " Success on >2 attempt\n", " Failed\n", " Avg Reply Response (msec)\n",
                                " Min Reply Response (msec)\n", " Avg Inter-char receive time (msec)\n"})
        EXPECT_NE(std::string::npos, strStatistics.find(pszLine)) << pszLine << " in\n" << strStatistics;

    auto* pNxt = new CNxtProgramDownloadDlg;
    EXPECT_EQ("Download Progress", pNxt->GetWindowCaption());
    EXPECT_EQ("DownloadDisplay", pNxt->GetWindowName());
    pNxt->ShowStatisticsText();
    EXPECT_EQ("", pNxt->GetControlText(IDC_TRANSFER_MESSAGE_STATUS));
    pNxt->Close(true);
}

TEST_F(TransferWindowTest, BlocksAreCutWhereTheTowerWouldLoseTheCarrierOnlyWithoutComplements) {
    UseSimulatedRcx();
    // 0x55 has four one-bits; zeros and 0xFF are the stretches the tower cannot carry plainly.
    auto fill = [](std::vector<uint8_t>& bytes, size_t n, uint8_t b) { bytes.insert(bytes.end(), n, b); };
    std::vector<uint8_t> zeroRun, dense, plain;
    fill(zeroRun, 100, 0x55);
    fill(zeroRun, 40, 0x00);
    fill(zeroRun, 100, 0x55);
    fill(dense, 70, 0xFF);
    fill(plain, 650, 0x55);
    struct Row {
        const char* pszName;
        bool bComplement;
        std::vector<uint8_t> image;
        std::vector<int> lengths; // the 0x45 blocks in order
    } rows[] = {
        {"zero run, complements on", true, zeroRun, {240}},
        {"zero run, complements off", false, zeroRun, {123, 117}},
        {"dense, complements off", false, dense, {30, 30, 10}},
        {"plain, complements on", true, plain, {300, 300, 50}},
    };
    CHeldTransfer* pWindow = OpenHeld();
    ASSERT_TRUE(pWindow);
    ASSERT_TRUE(pWindow->WaitStarted());
    for (const Row& row : rows) {
        ASSERT_TRUE(pWindow->SetComplementMode(row.bComplement, true)) << row.pszName; // robot and link
        robot.ClearHistory();
        CImageBuffer image;
        image.Init(int(row.image.size()) + 1, 0);
        for (size_t i = 0; i < row.image.size(); ++i)
            image.SetByte(int(i), row.image[i]);
        image.nEndMark = int(row.image.size());
        const int nSize = int(row.image.size());
        uint8_t begin[] = {0x25, 0x00, 0x02, 0x00, uint8_t(nSize), uint8_t(nSize >> 8)};
        ASSERT_TRUE(pWindow->SendMessageAndGetReply(begin, 6, 2, 4)) << row.pszName;
        std::string strError;
        ASSERT_TRUE(TransferData(*pWindow, image, 0, strError)) << row.pszName << ": " << strError;
        std::vector<int> lengths, numbers;
        for (const auto& msg : robot.Messages())
            if ((msg[0] & 0xF7) == 0x45) {
                lengths.push_back(msg[3] | (msg[4] << 8));
                numbers.push_back(msg[1] | (msg[2] << 8));
            }
        EXPECT_EQ(row.lengths, lengths) << row.pszName;
        std::vector<int> expected;
        for (size_t i = 0; i < row.lengths.size(); ++i)
            expected.push_back(i + 1 == row.lengths.size() ? 0 : int(i + 1));
        EXPECT_EQ(expected, numbers) << row.pszName << ": blocks 1, 2, ..., 0";
        EXPECT_EQ(row.image, robot.GetTaskCode(0, 2)) << row.pszName;
    }
    const int nDone = transferShell.nTransfersDone;
    pWindow->Release();
    RunToEnd(pWindow, nDone);
}

} // namespace

// Only the counters are read: a link that never opens.
class CCountersOnlyLink : public CCommLinkHandler {
  public:
    void Close() override {}
    bool IsOpen() override { return false; }
    bool Open(std::string&) override { return false; }
    bool SendMessageAndGetReply(const uint8_t*, int, int, int, bool, bool) override { return false; }
};

// Times are shown in tenths of a millisecond, rounded up; a tenth that rounds up to a whole
// millisecond carries into it (1.95 ms is "002.0", not "001.0").
TEST(TransferStatisticsText, TimesRoundUpToATenthOfAMillisecondAndCarry) {
    struct Row {
        int64_t nMicro;
        const char* pszShown;
    };
    InitPerformanceCounter();
    const int64_t nFrequency = GetCounterFrequency();
    ASSERT_EQ(0, nFrequency % 1000000) << "a counter of whole ticks per microsecond";
    for (const Row& row : {Row{0, "000.0"}, Row{1400, "001.4"}, Row{1401, "001.5"}, Row{1950, "002.0"},
                           Row{1901, "002.0"}, Row{5500, "005.5"}, Row{999999, "1000.0"}}) {
        CCountersOnlyLink link;
        link.nSuccessfulMessages = 1;
        link.nTotalResponseTime = row.nMicro * (nFrequency / 1000000);
        link.nShortestResponseTime = link.nTotalResponseTime;
        const std::string strText = FormatTransferStatistics(link, false);
        EXPECT_NE(std::string::npos, strText.find(std::string("   ") + row.pszShown + " Avg Reply"))
            << row.nMicro << " us in\n"
            << strText;
        EXPECT_NE(std::string::npos, strText.find(std::string("   ") + row.pszShown + " Min Reply"))
            << row.nMicro << " us in\n"
            << strText;
    }
}

// The window's average and shortest reply time are of the same replies, whatever their times: a
// reply that came within a byte's time counts as 0 in both (it was summed into the average and
// skipped by the minimum, which then stood above the average: "020.5" beside "001.3").
TEST(TransferStatisticsText, TheAverageAndTheShortestReplyTimeAreOfTheSameReplies) {
    struct Row {
        std::vector<int64_t> responseMicros; // from the end of sending; a byte takes 500 us
        const char* pszAverage;
        const char* pszShortest;
    };
    InitPerformanceCounter();
    const int64_t nPerMicro = GetCounterFrequency() / 1000000;
    ASSERT_GT(nPerMicro, 0);
    const int64_t nByte = 500;
    const Row rows[] = {
        {{3500, 5500}, "004.0", "003.0"},         // none within a byte
        {{2500, 0, 250, 4500}, "001.5", "000.0"}, // two within a byte, among others
        {{500, 7500}, "003.5", "000.0"},          // exactly one byte: 0, first
        {{7500, 0}, "003.5", "000.0"},            // ... and last
        {{0, 100, 500}, "000.0", "000.0"},        // all within a byte
        {{21000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "001.3", "000.0"}, // one in sixteen
        {{600}, "000.1", "000.1"},
    };
    for (const Row& row : rows) {
        CCountersOnlyLink link;
        for (int64_t nMicros : row.responseMicros)
            link.CountSuccessfulReply(1, nMicros * nPerMicro, nByte * nPerMicro);
        const std::string strText = FormatTransferStatistics(link, false);
        const std::string strRow = ::testing::PrintToString(row.responseMicros);
        EXPECT_NE(std::string::npos, strText.find(std::string("   ") + row.pszAverage + " Avg Reply"))
            << strRow << " in\n"
            << strText;
        EXPECT_NE(std::string::npos, strText.find(std::string("   ") + row.pszShortest + " Min Reply"))
            << strRow << " in\n"
            << strText;
        EXPECT_EQ(int(row.responseMicros.size()), link.anAttempts[1]) << strRow;
    }
}
