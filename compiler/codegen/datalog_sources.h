// The datalog source table: the robot tags each logged value with a one-byte code, and the code
// space 0..255 is divided among the operand source types that can be logged. The table gives the
// first code of each source type's range (0xFF: not loggable); the position inside the range is
// the logged item's index. Filled once at start-up and read by the datalog window.
#pragma once
#include <cstdint>

constexpr int kDatalogSourceTypes = 64;
extern uint8_t DatalogSourceBaseTable[kDatalogSourceTypes];

void InitDatalogSourceTable();

// The source type that owns a datalog code (63 when no range covers it) and the item's index in
// that range.
struct DatalogSource {
    int nSourceType;
    int nIndex;
};
DatalogSource DecodeDatalogCode(int nCode);
