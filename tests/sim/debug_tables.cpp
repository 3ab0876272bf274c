/*
 * Answers the uploads of the data log, the event map and single event records from the tables a
 * simulated robot holds, and bulk reads of system values through a lookup the caller passes in.
 * AnswerDebugTables builds the whole reply itself, starting with the complement of the request's
 * first byte, and counts or notes the event reads in the tables. AnswerSystemValues only appends,
 * so its caller must have put the leading byte in the reply first.
 */
#include "sim/debug_tables.h"
#include "core/opcodes.h"

#include "link/link_names.h"

namespace sim {

bool AnswerDebugTables(CSimDebugTables& tables, bool bBigEndian, const std::vector<uint8_t>& m,
                       std::vector<uint8_t>& reply) {
    if (m.empty())
        return false;
    auto at = [&](size_t i) { return i < m.size() ? int(m[i]) : 0; };
    // Flips every second byte from index 1 on; the leading byte at index 0 stays as it is, so this
    // runs only once the reply is complete.
    auto mask = [&] {
        for (size_t i = 1; i < reply.size(); i += 2)
            reply[i] ^= kReplyMask;
    };
    auto put16 = [&](uint16_t v) {
        reply.push_back(uint8_t(bBigEndian ? v >> 8 : v));
        reply.push_back(uint8_t(bBigEndian ? v : v >> 8));
    };
    // Bit 3 is ignored when the case is chosen, but the reply complements the byte as it came, so
    // both forms of a request get their own leading byte.
    switch (m[0] & 0xF7) {
    case opcUploadDatalog: { // upload datalog: first, count (16 bits each, low byte first)
        const int nFirst = at(1) | (at(2) << 8), nCount = at(3) | (at(4) << 8);
        reply = {uint8_t(~m[0])};
        if (tables.nFailUploadsFrom >= 0 && nFirst >= tables.nFailUploadsFrom)
            return true; // the status byte alone: the entries never come
        // Places past the end of the log are answered as zero entries, so the reply has 1 + 3 *
        // count bytes: 7 for a count of 2.
        for (int j = 0; j < nCount; ++j) {
            const size_t i = size_t(nFirst + j);
            CSimDatalogEntry e = i < tables.datalog.size() ? tables.datalog[i] : CSimDatalogEntry{};
            reply.push_back(e.nSource);
            reply.push_back(uint8_t(uint16_t(e.nValue)));
            reply.push_back(uint8_t(uint16_t(e.nValue) >> 8));
        }
        return true;
    }
    case opcUploadEventMap: { // the event map: the number of each event in use, 0xFF for an empty place
        ++tables.nEventMapReads;
        reply = {uint8_t(~m[0])};
        for (int e = 0; e < 16; ++e)
            if (tables.events[e].bInUse)
                reply.push_back(uint8_t(e));
        // The filler goes in before the masking, so empty places are masked like the used ones.
        reply.resize(17, 0xFF);
        mask();
        return true;
    }
    case opcUploadEvent: { // one event's record
        const int n = at(1) & 15;
        tables.eventReads.push_back(at(1));
        const CSimEvent& e = tables.events[n];
        reply = {uint8_t(~m[0])};
        if (tables.bRefuseEventRecords)
            return true;
        put16(uint16_t(e.nUpper));            // 1, 2
        put16(uint16_t(e.nLower));            // 3, 4
        put16(e.nCounts);                     // 5, 6
        reply.insert(reply.end(), {0, 0, 0}); // 7 to 9
        reply.push_back(e.nDuration);         // 10
        reply.push_back(0);                   // 11
        reply.insert(reply.end(), {e.nHysteresis, e.nClicks, e.nState, e.nSensor, e.nType});
        reply.insert(reply.end(), {0, 0}); // 17, 18
        mask();
        return true;
    }
    default:
        return false;
    }
}

void AnswerSystemValues(const std::vector<uint8_t>& m, const std::function<int32_t(int, int)>& fnValue,
                        std::vector<uint8_t>& reply) {
    auto at = [&](size_t i) { return i < m.size() ? int(m[i]) : 0; };
    for (int i = 0; i < at(2); ++i) {
        // Items take three bytes each from byte 3 on: item 0 at 3, item 1 at 6.
        const size_t p = 3 + 3 * size_t(i);
        const uint32_t v = uint32_t(fnValue(at(p), (at(p + 1) << 8) | at(p + 2)));
        for (int k = 0; k < 4; ++k)
            reply.push_back(uint8_t(v >> (8 * k)));
    }
    reply.push_back(0);
}

} // namespace sim
