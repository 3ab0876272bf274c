/*
 * Records replies, failures and read sizes on a link and compares both the stored numbers and the
 * exact report text built from them. The static LinkStatistics calls work on the current link, so
 * the fixture creates one before each test and the counts start from nothing. Report writes into a
 * text document, from which the tests pick rows by number or by searching.
 */
#include "core/elapsed_time.h"
#include "core/link_services.h"
#include "link/link_statistics.h"
#include "link_fixture.h"

namespace {

// The statistics are the current link's.
class StatisticsTest : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        // The link has to exist before the first Record call, since that call finds its counters
        // through the current link.
        pLink = std::make_unique<CRingFedLink>();
    }
    void TearDown() override {
        pLink.reset();
        LinkTest::TearDown();
    }
    std::unique_ptr<CRingFedLink> pLink;
};

TEST_F(StatisticsTest, ResponseTimesKeepTheThreeSmallestAndLargest) {
    for (int nMsec : {5, 3, 9})
        LinkStatistics::Record(0x12, MsecToTicks(nMsec), 3, true);
    LinkStatistics::Record(0x12, 0, 3, true); // before the end of sending: passed, no time
    const OpcodeStatsRecord& rec = LinkStatistics::GetRecord(0x12);
    EXPECT_EQ(4, rec.nTotal);
    EXPECT_EQ(4, rec.nPassed);
    // The two arrays run in opposite directions: anSmallest rises from index 0 and anLargest falls
    // from it.
    EXPECT_EQ(MsecToTicks(3), rec.anSmallest[0]);
    EXPECT_EQ(MsecToTicks(5), rec.anSmallest[1]);
    EXPECT_EQ(MsecToTicks(9), rec.anSmallest[2]);
    EXPECT_EQ(MsecToTicks(9), rec.anLargest[0]);
    EXPECT_EQ(MsecToTicks(3), rec.anLargest[2]);
    EXPECT_EQ(3, rec.nShortestReply);
    CDocumentTextFile document;
    LinkStatistics::Report(&document);
    std::string strRow = document.GetLineString(2);
    // The average is 17 / 3 = 5.67 and appears as 5.6. The deviation divides by one less than the
    // number of times: the squares add up to 18.67, and the root of 18.67 / 2 is 3.06. The largest
    // times are printed in rising order, the reverse of anLargest.
    EXPECT_EQ("                 GetValue     3       3|     4             4|    3.0    5.0    9.0    5.6    "
              "3.0    5.0    "
              "9.0    3.06",
              strRow);
}

// The report's smallest and largest times, average and deviation are of the same replies, those
// with a time: a reply that came before the end of sending passed without one (it was counted in
// the average's divisor only, which put the average below the smallest time).
TEST_F(StatisticsTest, TheAverageIsOfTheRepliesTheSmallestAndLargestAreOf) {
    struct Row {
        std::vector<int> responsesMsec; // 0: passed without a time
        const char* pszTimes;           // the three smallest, the average, the three largest, deviation
    };
    // The zeros must change nothing: 6 and 2 among three zeros still average 4.0 with a deviation
    // of 2.83. A single time has no deviation, so that column stays blank.
    const Row rows[] = {
        {{5, 3, 9}, "    3.0    5.0    9.0    5.6    3.0    5.0    9.0    3.06"},
        {{5, 3, 9, 0}, "    3.0    5.0    9.0    5.6    3.0    5.0    9.0    3.06"},
        {{0, 0, 0, 20}, "   20.0                 20.0                 20.0"},
        {{0, 6, 0, 2, 0}, "    2.0    6.0           4.0           2.0    6.0    2.83"},
        {{0, 0}, ""}, // none has a time
    };
    for (const Row& row : rows) {
        // All rows share one link, so without this the times of one row would run into the next.
        LinkStatistics::Reset();
        for (int nMsec : row.responsesMsec)
            LinkStatistics::Record(0x12, MsecToTicks(nMsec), 3, true);
        CDocumentTextFile document;
        LinkStatistics::Report(&document);
        const std::string strRow = document.GetLineString(2);
        // The times follow the last bar of the row; with no times the text after it is empty, but
        // the bar must still be there.
        const size_t nTimes = strRow.rfind('|');
        ASSERT_NE(std::string::npos, nTimes) << strRow;
        EXPECT_EQ(row.pszTimes, strRow.substr(nTimes + 1)) << ::testing::PrintToString(row.responsesMsec);
    }
}

TEST_F(StatisticsTest, FailuresAndPairs) {
    LinkStatistics::Record(0x10, MsecToTicks(2), 1, true);
    LinkStatistics::Record(0x12, 0, 0, false);
    LinkStatistics::Record(0x12, 0, 0, false);
    ASSERT_EQ(2, LinkStatistics::GetFailedPairCount());
    EXPECT_EQ(0x10, LinkStatistics::GetFailedPair(0).nPreviousOpcode);
    // The message before this second failure had itself failed, so no opcode is kept for it and -1
    // is stored.
    EXPECT_EQ(-1, LinkStatistics::GetFailedPair(1).nPreviousOpcode);
    for (int i = 0; i < 160; ++i)
        LinkStatistics::Record(0x50, 0, 0, false);
    // The table holds 150 pairs. With the two above, 162 are recorded, so the last 12 overwrite
    // entries 0 to 11.
    EXPECT_EQ(150, LinkStatistics::GetFailedPairCount());
    EXPECT_EQ(0x50, LinkStatistics::GetFailedPair(0).nFailedOpcode) << "the oldest were overwritten";
    CDocumentTextFile document;
    LinkStatistics::Report(&document);
    std::vector<std::string> lines;
    for (int n = 0; n < document.GetLineCount(); ++n)
        lines.push_back(document.GetLineString(n));
    // Opcode 0x10 takes row 2, which puts 0x12 in row 3. No reply ever came, so the shortest
    // length is blank and a text replaces the times.
    EXPECT_EQ("                 GetValue     3        |     2      2       |     All failed", lines[3]);
    bool bPairRow = false;
    // The row is searched for because its position depends on how many opcode rows come before it.
    // A previous opcode of -1 is printed as "failed message".
    for (const std::string& strLine : lines)
        bPairRow = bPairRow || strLine == "  0  failed message       1   |    StopAllTasks       0";
    EXPECT_TRUE(bPairRow);
}

TEST_F(StatisticsTest, ReadHistogram) {
    for (int n : {0, 3, 3, 600})
        LinkStatistics::RecordReadSize(n);
    EXPECT_EQ(4, pLink->statistics.traffic.nReads.load());
    EXPECT_EQ(3, pLink->statistics.traffic.nReadsWithBytes.load());
    EXPECT_EQ(1, LinkStatistics::GetHistogramEntry(0));
    EXPECT_EQ(2, LinkStatistics::GetHistogramEntry(3));
    // The last entry, 499, also takes larger reads, so the 600 is counted there.
    EXPECT_EQ(1, LinkStatistics::GetHistogramEntry(499));
    CDocumentTextFile document;
    LinkStatistics::Report(&document);
    bool bRow = false;
    // Each report row covers ten sizes, one column for each: the 1 stands under size 0 and the 2
    // under size 3.
    for (int n = 0; n < document.GetLineCount(); ++n)
        bRow = bRow || document.GetLineString(n) == "  00-09         1                       2";
    EXPECT_TRUE(bRow);
}

TEST_F(StatisticsTest, TrafficSummary) {
    TrafficCounters& traffic = pLink->statistics.traffic;
    // A summary is refused within 50 ms of the last one, so the last is set 100 ms back to let the
    // first call through.
    traffic.nLastReportTime = ElapsedTime() - MsecToTicks(100);
    // 61.5 seconds is shown as 01:02, rounded up to 62 seconds.
    traffic.nStartTime = ElapsedTime() - MsecToTicks(61500);
    traffic.nBytesOut = 12;
    LinkStatistics::RecordReadSize(7);
    LinkStatistics::RecordReadSize(4);
    std::string strText;
    ASSERT_TRUE(StatisticsText(strText));
    EXPECT_EQ("Communications Link:\n   000012 Out chars\n   000011 In chars\n   005.99  Avg chars per read\n"
              "   01:02    Elapsed time",
              strText);
    EXPECT_FALSE(StatisticsText(strText)) << "twice within 50 ms";
}

} // namespace
