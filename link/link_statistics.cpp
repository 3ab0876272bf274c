/*
 * Counts what a link exchanges and turns the counts into report text. Record files each exchange
 * under its opcode and keeps a ring of recent failures with the success before them, while
 * RecordReadSize feeds the read-size histogram and the traffic totals. Report prints the opcode
 * table, the histogram and the failed pairs; TrafficText gives a short, rate-limited summary.
 * Times stay in clock ticks until they are printed. The LinkStatistics functions at the end
 * forward to the current link's object and answer neutral values when there is no link.
 */
#include "link/link_statistics.h"

#include "link/comm_link.h"

#include "core/elapsed_time.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/opcodes.h"
#include "link/link_format.h"
#include "link/link_names.h"
#include "link/message_log.h"

#include <cmath>
#include <cstdio>

namespace {
double StatisticsFrequency() {
    ElapsedTime(); // the clock reads its frequency on first use
    return double(GetCounterFrequency());
}

std::string MsecColumn(int64_t nTicks) {
    // Zero marks an unused slot, so it prints as blanks of the column's width.
    if (nTicks == 0)
        return "      ";
    return LinkFormat("%6.1f", double(nTicks) * 1000.0 / StatisticsFrequency());
}

// The -1 test must come before the mask, which would turn it into 0xF7. Clearing bit 0x08 gives a
// repeat the same name as the first sending: 0x18 and 0x10 both look up 0x10.
std::string PairName(int nOpcode) {
    return nOpcode == -1 ? "failed message" : GetMessageName(nOpcode & 0xF7);
}
} // namespace

// Both times start at nNow, so TrafficText answers false for the first 50 ms after a reset.
void CLinkStatistics::ResetTraffic(int64_t nNow) {
    traffic.nStartTime = nNow;
    traffic.nLastReportTime = nNow;
    traffic.nBytesIn = 0;
    traffic.nBytesOut = 0;
    traffic.nReads = 0;
    traffic.nReadsWithBytes = 0;
}

void CLinkStatistics::Record(int nOpcode, int64_t nResponse, int nReplyLength, bool bSuccess) {
    if (bSuccess) {
        m_nLastSuccessfulOpcode = nOpcode;
        m_nLastSuccessfulReplyLength = nReplyLength;
    } else {
        FailedPair entry{m_nLastSuccessfulOpcode, m_nLastSuccessfulReplyLength, nOpcode, nReplyLength};
        // While the ring fills, entries go behind the oldest one. Once full, the new entry
        // overwrites the oldest and the start moves on by one, which keeps the latest kFailedPairs
        // failures in order.
        if (m_nFailedPairCount < kFailedPairs) {
            m_failedPairs[(m_nOldestFailedPair + m_nFailedPairCount) % kFailedPairs] = entry;
            ++m_nFailedPairCount;
        } else {
            m_failedPairs[m_nOldestFailedPair] = entry;
            m_nOldestFailedPair = (m_nOldestFailedPair + 1) % kFailedPairs;
        }
        // A second failure in a row then shows "failed message" as its predecessor instead of an
        // earlier success.
        m_nLastSuccessfulOpcode = -1;
    }
    // An opcode outside the table is counted in the last record, so the index stays in range.
    OpcodeStatsRecord& rec = m_records[nOpcode >= 0 && nOpcode < kRecords ? nOpcode : kRecords - 1];
    ++rec.nTotal;
    if (!bSuccess)
        return;
    ++rec.nPassed;
    // A response time of 0 means none was measured. The exchange counts as passed but leaves the
    // times, the reply lengths and nTimed alone.
    if (nResponse == 0)
        return;
    ++rec.nTimed;
    // Keeps the three smallest times in ascending order, 0 being a free slot. With 5, 8, 0 and a
    // new 6, the 8 moves to the last slot and the result is 5, 6, 8. The shift runs from the end
    // so that no value is lost, and the break stops the time from being entered twice.
    for (int i = 0; i < 3; ++i)
        if (rec.anSmallest[i] >= nResponse || rec.anSmallest[i] == 0) {
            for (int j = 2; j > i; --j)
                rec.anSmallest[j] = rec.anSmallest[j - 1];
            rec.anSmallest[i] = nResponse;
            break;
        }
    // The mirror image, in descending order: 9, 4, 0 and a new 6 give 9, 6, 4.
    for (int i = 0; i < 3; ++i)
        if (rec.anLargest[i] <= nResponse || rec.anLargest[i] == 0) {
            for (int j = 2; j > i; --j)
                rec.anLargest[j] = rec.anLargest[j - 1];
            rec.anLargest[i] = nResponse;
            break;
        }
    if (nReplyLength > rec.nLongestReply)
        rec.nLongestReply = nReplyLength;
    // Zero stands for no length yet, so a later reply of length 0 never replaces a real shortest
    // length.
    if (rec.nShortestReply == 0)
        rec.nShortestReply = nReplyLength;
    else if (nReplyLength != 0 && nReplyLength < rec.nShortestReply)
        rec.nShortestReply = nReplyLength;
    // These two sums and nTimed are all Report needs for the average and the deviation; the single
    // times are not kept.
    rec.fSum += double(nResponse);
    rec.fSumOfSquares += double(nResponse) * double(nResponse);
}

void CLinkStatistics::RecordReadSize(int n) {
    traffic.nReads.fetch_add(1, std::memory_order_relaxed);
    if (n > 0)
        traffic.nReadsWithBytes.fetch_add(1, std::memory_order_relaxed);
    traffic.nBytesIn.fetch_add(n, std::memory_order_relaxed);
    // The last entry collects every read of kHistogram - 1 bytes or more.
    m_histogram[n >= kHistogram - 1 ? kHistogram - 1 : (n < 0 ? 0 : n)].fetch_add(1,
                                                                                  std::memory_order_relaxed);
}

// Leaves the traffic block alone, which ResetTraffic restarts. The old failed pairs stay in the
// array but are out of reach once the count is 0.
void CLinkStatistics::Reset() {
    for (OpcodeStatsRecord& rec : m_records)
        rec = OpcodeStatsRecord();
    for (std::atomic<int>& entry : m_histogram)
        entry = 0;
    m_nFailedPairCount = 0;
    m_nOldestFailedPair = 0;
    m_nLastSuccessfulOpcode = -1;
    m_nLastSuccessfulReplyLength = 0;
}

void CLinkStatistics::Report(CDocumentWithText* pDocument) const {
    double fFrequency = StatisticsFrequency();
    AppendTextToDocument(
        pDocument, 0, std::string(62, ' ') + "..................Message Response Time.................", 20);
    AppendTextToDocument(
        pDocument, 0,
        "...................Opcode XmtSz   RcvSz  Total Failed Passed  ......Minimums......    "
        "Avg ......Maximums...... Std Dev",
        20);
    for (int nOpcode = 0; nOpcode < kRecords; ++nOpcode) {
        const OpcodeStatsRecord& rec = m_records[nOpcode];
        if (rec.nTotal <= 0 || (nOpcode & 0x08))
            continue;
        std::string strName = GetOpcodeName(nOpcode);
        // The bare "=" would not tell one assignment opcode from another, so the row shows the
        // opcode's number.
        if (strName == "=")
            strName = LinkFormat("Assign(0x%02X)", nOpcode);
        int nXmt = ReplyLengthForOpcode(uint8_t(nOpcode));
        // Without a success there are no times or reply lengths to print, so the row ends early.
        if (rec.nPassed == 0) {
            AppendTextToDocument(pDocument, 0,
                                 LinkFormat("%25s %5d        |%6d %6d       |     All failed",
                                            strName.c_str(), nXmt, rec.nTotal, rec.nTotal - rec.nPassed),
                                 15);
            continue;
        }
        std::string strRcv = rec.nShortestReply == rec.nLongestReply
                                 ? LinkFormat("%d", rec.nLongestReply)
                                 : LinkFormat("%d-%d", rec.nShortestReply, rec.nLongestReply);
        int nFailed = rec.nTotal - rec.nPassed;
        std::string strFailed = nFailed > 0 ? LinkFormat("%6d", nFailed) : std::string();
        // Of the replies with a time, as the smallest and largest are: a reply without one counted
        // in the divisor put the average below the smallest time.
        std::string strAverage = "      ";
        if (rec.nTimed > 0) {
            // In tenths of a millisecond: 50,000 ticks over 4 replies at 1,000,000 ticks a second
            // give 125, printed as 12.5.
            const int64_t nAverage = int64_t(rec.fSum * 10000.0 / fFrequency / rec.nTimed);
            strAverage = LinkFormat("%4d.%1d", int(nAverage / 10), int(nAverage % 10));
        }
        std::string strDeviation = "      ";
        // The sample deviation divides by nTimed - 1, so it needs at least two times.
        if (rec.nTimed > 1) {
            // Times of 2 and 4 ticks have sum 6 and squares 20, so the variance is (20 - 36 / 2) /
            // 1 = 2. Rounding can push the difference slightly below zero, hence the clamp before
            // the square root.
            double fVariance = (rec.fSumOfSquares - rec.fSum * rec.fSum / rec.nTimed) / (rec.nTimed - 1);
            strDeviation =
                LinkFormat("%7.2f", std::sqrt(fVariance > 0 ? fVariance : 0) * 1000.0 / fFrequency);
            while (!strDeviation.empty() && strDeviation.back() == ' ')
                strDeviation.pop_back();
        }
        // The largest times are passed last slot first, so the row's times rise from left to right
        // through the average.
        AppendTextToDocument(
            pDocument, 0,
            LinkFormat("%25s %5d %7s|%6d %6s %6d| %6s %6s %6s %6s %6s %6s %6s %7s", strName.c_str(), nXmt,
                       strRcv.c_str(), rec.nTotal, strFailed.c_str(), rec.nPassed,
                       MsecColumn(rec.anSmallest[0]).c_str(), MsecColumn(rec.anSmallest[1]).c_str(),
                       MsecColumn(rec.anSmallest[2]).c_str(), strAverage.c_str(),
                       MsecColumn(rec.anLargest[2]).c_str(), MsecColumn(rec.anLargest[1]).c_str(),
                       MsecColumn(rec.anLargest[0]).c_str(), strDeviation.c_str()),
            15);
    }
    AppendTextToDocument(pDocument, 0, "\n\n...................Chars Received per Low Level Read\n", 20);
    std::string strHeader = "  Tens   ";
    for (int nUnit = 0; nUnit <= 9; ++nUnit)
        strHeader += LinkFormat("%s %7d", "", nUnit);
    AppendTextToDocument(pDocument, 0, strHeader, 20);
    // Each row reads ten entries without a further bounds check, so kHistogram has to be a
    // multiple of 10.
    for (int nDecade = 0; nDecade < kHistogram; nDecade += 10) {
        std::string strLabel = LinkFormat("%3d0-%d9", nDecade / 10, nDecade / 10);
        std::string strRow = LinkFormat("%-9s", strLabel.c_str());
        bool bAny = false;
        for (int i = nDecade; i < nDecade + 10; ++i) {
            // Read once, so that the width test and the printed number agree even if the counter
            // moves meanwhile.
            int nCount = m_histogram[i].load();
            // Eight digits would break the seven-digit column.
            if (nCount >= 10000000)
                strRow += " *******";
            else if (nCount > 0)
                strRow += LinkFormat(" %7d", nCount);
            else
                strRow += "        ";
            bAny = bAny || nCount > 0;
        }
        if (bAny)
            AppendTextToDocument(pDocument, 0, strRow, 15);
    }
    if (m_nFailedPairCount > 0) {
        AppendTextToDocument(pDocument, 0, "\nFailed Message Pairs", 20);
        AppendTextToDocument(pDocument, 0, "    ..Last Successful Op...   | ...Failed Message Op...", 20);
        AppendTextToDocument(pDocument, 0, "                      Reply   |                   Reply", 20);
        AppendTextToDocument(pDocument, 0, "             Opcode  Length   |          Opcode  Length", 20);
        // Oldest failure first, wrapping round the end of the ring.
        for (int i = 0; i < m_nFailedPairCount; ++i) {
            const FailedPair& entry = m_failedPairs[(m_nOldestFailedPair + i) % kFailedPairs];
            AppendTextToDocument(pDocument, 0,
                                 LinkFormat("%3d %15s %7d   | %15s %7d", i,
                                            PairName(entry.nPreviousOpcode).c_str(),
                                            entry.nPreviousReplyLength, PairName(entry.nFailedOpcode).c_str(),
                                            entry.nReplyLength),
                                 15);
        }
    }
}

// Answers false and leaves strText untouched when the last report is less than 50 ms old.
bool CLinkStatistics::TrafficText(std::string& strText, int64_t nNow) {
    if (nNow - traffic.nLastReportTime.load() < MsecToTicks(50))
        return false;
    int64_t nFrequency = int64_t(StatisticsFrequency());
    int64_t nElapsed = nNow - traffic.nStartTime.load();
    // Rounded up to whole seconds: 61.2 seconds elapsed count as 62 and print as 01:02.
    int64_t nSeconds = nFrequency ? (nElapsed + nFrequency - 1) / nFrequency : 0;
    traffic.nLastReportTime = nNow;
    // Reads that brought nothing are left out of the divisor, so idle polling does not lower the
    // average.
    int64_t nReadsWithBytes = traffic.nReadsWithBytes.load();
    int64_t nBytesIn = traffic.nBytesIn.load();
    int64_t nAverage = nReadsWithBytes ? (nBytesIn * 100 + 99) / nReadsWithBytes : 0;
    strText = LinkFormat(
        "Communications Link:\n   %06ld Out chars\n   %06ld In chars\n   %03ld.%02ld  Avg chars per "
        "read\n   %02d:%02d    Elapsed time",
        long(traffic.nBytesOut.load()), long(nBytesIn), long(nAverage / 100), long(nAverage % 100),
        int(nSeconds / 60), int(nSeconds % 60));
    return true;
}

// ---- The current link's ----

namespace {
// Looked up afresh on each call because the current link can change or be null.
CLinkStatistics* CurrentStatistics() {
    return g_pCurrentLink ? &g_pCurrentLink->statistics : nullptr;
}
} // namespace

void LinkStatistics::Record(int nOpcode, int64_t nResponseTicks, int nReplyLength, bool bSuccess) {
    if (CLinkStatistics* p = CurrentStatistics())
        p->Record(nOpcode, nResponseTicks, nReplyLength, bSuccess);
}
void LinkStatistics::RecordReadSize(int n) {
    if (CLinkStatistics* p = CurrentStatistics())
        p->RecordReadSize(n);
}
void LinkStatistics::Reset() {
    if (CLinkStatistics* p = CurrentStatistics())
        p->Reset();
}
void LinkStatistics::Report(CDocumentWithText* pDocument) {
    // Without a link the report still prints its headings, from an object that has counted
    // nothing.
    static const CLinkStatistics kNothingCounted;
    const CLinkStatistics* p = CurrentStatistics();
    (p ? *p : kNothingCounted).Report(pDocument);
}
const OpcodeStatsRecord& LinkStatistics::GetRecord(int nOpcode) {
    // Static because the function returns a reference, which must outlive the call.
    static const OpcodeStatsRecord kNothingCounted;
    CLinkStatistics* p = CurrentStatistics();
    return p ? p->GetRecord(nOpcode) : kNothingCounted;
}
int LinkStatistics::GetHistogramEntry(int n) {
    CLinkStatistics* p = CurrentStatistics();
    return p ? p->GetHistogramEntry(n) : 0;
}
int LinkStatistics::GetFailedPairCount() {
    CLinkStatistics* p = CurrentStatistics();
    return p ? p->GetFailedPairCount() : 0;
}
FailedPair LinkStatistics::GetFailedPair(int i) {
    CLinkStatistics* p = CurrentStatistics();
    // The opcode -1 is the same "no opcode" mark that Record uses.
    return p ? p->GetFailedPair(i) : FailedPair{-1, 0, -1, 0};
}

// False without a link as well as within the 50 ms limit; the time comes from the link's own
// clock.
bool StatisticsText(std::string& strText) {
    return g_pCurrentLink && g_pCurrentLink->statistics.TrafficText(strText, g_pCurrentLink->Now());
}
