#include "compiler/codegen/datalog_sources.h"

uint8_t DatalogSourceBaseTable[kDatalogSourceTypes];

namespace {

// {source type, first code}; a range runs up to the next larger first code.
struct DatalogBaseRow {
    int nSourceType;
    uint8_t nFirstCode;
};
constexpr DatalogBaseRow kDatalogBases[] = {
    {43, 0x00}, // variables
    {1, 0x20},  // timers in 100 ms
    {26, 0x28}, // timers in 10 ms
    {22, 0x30}, // timers in 1 ms
    {9, 0x40},  // sensor values
    {12, 0x48}, // raw sensor values
    {15, 0x50}, // messages
    {2, 0x70},  // immediate values
};

} // namespace

void InitDatalogSourceTable() {
    for (uint8_t& nBase : DatalogSourceBaseTable)
        nBase = 0xFF;
    for (const DatalogBaseRow& row : kDatalogBases)
        DatalogSourceBaseTable[row.nSourceType] = row.nFirstCode;
}

DatalogSource DecodeDatalogCode(int nCode) {
    DatalogSource result{63, 0};
    int nBest = -1;
    for (int nSource = 0; nSource < kDatalogSourceTypes; ++nSource) {
        const int nBase = DatalogSourceBaseTable[nSource];
        if (nBase == 0xFF || nBase > nCode || nBase <= nBest)
            continue;
        nBest = nBase;
        result = {nSource, nCode - nBase};
    }
    return result;
}
