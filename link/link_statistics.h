// What a link counts: per opcode (attempts, failures, reply sizes, response times), per
// low-level read (bytes per read), per failure (the message before it) and plain traffic. Each
// link keeps its own. The exchange records under "Messaging"; the serial watch thread counts its
// reads with relaxed atomics; the reports run on the user-interface thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

class CDocumentWithText;

struct OpcodeStatsRecord {
    int nTotal = 0;
    int nPassed = 0;
    int nShortestReply = 0;
    int nLongestReply = 0;
    // The replies that passed with a time (one that came before the end of sending has none): the
    // smallest and largest times, the sums and the average are all of these.
    int nTimed = 0;
    int64_t anSmallest[3] = {0, 0, 0}; // ascending
    int64_t anLargest[3] = {0, 0, 0};  // descending
    // Ticks and ticks squared; a day of exchanges cannot overflow them.
    double fSum = 0;
    double fSumOfSquares = 0;
};

struct FailedPair {
    int nPreviousOpcode;
    int nPreviousReplyLength;
    int nFailedOpcode;
    int nReplyLength;
};

// The traffic counters of the robot windows' summary.
struct TrafficCounters {
    std::atomic<int64_t> nStartTime{0};
    std::atomic<int64_t> nLastReportTime{0};
    std::atomic<int64_t> nBytesIn{0};
    std::atomic<int64_t> nBytesOut{0};
    std::atomic<int64_t> nReads{0};
    std::atomic<int64_t> nReadsWithBytes{0};
};

class CLinkStatistics {
  public:
    static constexpr int kRecords = 257;
    static constexpr int kHistogram = 500;
    static constexpr int kFailedPairs = 150;

    void Record(int nOpcode, int64_t nResponseTicks, int nReplyLength, bool bSuccess);
    void RecordReadSize(int n);
    void Reset();
    // The "Message Histogram" report.
    void Report(CDocumentWithText* pDocument) const;

    const OpcodeStatsRecord& GetRecord(int nOpcode) const { return m_records[nOpcode]; }
    int GetHistogramEntry(int n) const { return m_histogram[n].load(); }
    int GetFailedPairCount() const { return m_nFailedPairCount; }
    FailedPair GetFailedPair(int i) const { return m_failedPairs[(m_nOldestFailedPair + i) % kFailedPairs]; }

    // Zeroes the traffic counters and sets both times to nNow.
    void ResetTraffic(int64_t nNow);
    // The traffic summary text at nNow; false when the last one was made less than 50 ms before.
    bool TrafficText(std::string& strText, int64_t nNow);

    TrafficCounters traffic;

  private:
    OpcodeStatsRecord m_records[kRecords];
    std::atomic<int> m_histogram[kHistogram] = {};
    FailedPair m_failedPairs[kFailedPairs] = {};
    int m_nFailedPairCount = 0;
    int m_nOldestFailedPair = 0;
    int m_nLastSuccessfulOpcode = -1;
    int m_nLastSuccessfulReplyLength = 0;
};

// The statistics of the current link, for the information windows; without a link nothing is
// counted and the report is empty.
class LinkStatistics {
  public:
    static void Record(int nOpcode, int64_t nResponseTicks, int nReplyLength, bool bSuccess);
    static void RecordReadSize(int n);
    static void Reset();
    static void Report(CDocumentWithText* pDocument);
    static const OpcodeStatsRecord& GetRecord(int nOpcode);
    static int GetHistogramEntry(int n);
    static int GetFailedPairCount();
    static FailedPair GetFailedPair(int i);
};

// The current link's traffic summary text; false when the last one was made less than 50 ms ago.
bool StatisticsText(std::string& strText);
