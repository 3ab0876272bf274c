// The robot data that the debugger's datalog, event and system-value windows read: the data log
// (each entry a source code and a 16-bit value) uploaded with {opcUploadDatalog, first, count},
// the 16 events with the event map {opcUploadEventMap} and one event's record {opcUploadEvent,
// event}, and system values with {opcSystemFunction, sysFuncBulkSysParms, count, (source, index
// high, index low)...}. Both simulated robots answer from it.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace sim {

struct CSimDatalogEntry {
    uint8_t nSource = 0;
    int16_t nValue = 0;
};

struct CSimEvent {
    bool bInUse = false;
    int16_t nUpper = 0, nLower = 0;
    uint16_t nCounts = 0;
    uint8_t nDuration = 5; // the robot keeps the duration 5 up
    uint8_t nHysteresis = 0, nClicks = 0, nState = 0, nSensor = 0, nType = 0;
};

struct CSimDebugTables {
    std::vector<CSimDatalogEntry> datalog;
    int nFailUploadsFrom = -1; // uploads from this entry on get a reply cut short (-1: none)
    CSimEvent events[16];
    bool bRefuseEventRecords = false; // 0x87 gets a reply cut short
    int nEventMapReads = 0;
    std::vector<int> eventReads; // the events asked for with 0x87, in order
};

// The answer (from the reply's leading byte on) to 0xA4, 0x46 and 0x87; false for any other
// message. Records and the map are masked as the firmware masks them; the 16-bit fields of an
// event follow the robot's byte order.
bool AnswerDebugTables(CSimDebugTables& tables, bool bBigEndian, const std::vector<uint8_t>& message,
                       std::vector<uint8_t>& reply);
// The answer to a bulk system-value read: each item's value, 32 bits little-endian, from the
// lookup, after the leading byte and before one trailing byte.
void AnswerSystemValues(const std::vector<uint8_t>& message,
                        const std::function<int32_t(int nSource, int nIndex)>& fnValue,
                        std::vector<uint8_t>& reply);

} // namespace sim
