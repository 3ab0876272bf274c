// What core needs of the robot link layer, kept here because the link layer builds on core:
// the baud-rate table and the link lock. (The tick conversions are
// the clock's, core/elapsed_time.h.)
#pragma once
#include "core/elapsed_time.h"
#include "platform/named_lock.h"

#include <cstdint>

// The index when it is at most 8, else 0 (the settings walk applies it to a non-negative rate).
int BaudIndexIfValid(int nIndex, int nCheck); // 0 when nCheck is above 8
// The index when it is 0 to 8, else 0.
int ClampBaudIndex(int nIndex);
// Bits per second of a baud-rate index; any index outside 1 to 8 is 2400.
int BaudRateFromIndex(int nIndex);

// The link mutex "Messaging": held for every exchange with the robot; always taken before "debugText".
extern platform::CNamedMutex g_commLinkLock;
