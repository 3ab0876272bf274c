// The high-resolution counter behind every time stamp and time-out: a monotonic
// count of microseconds, with the frequency a caller needs to convert it.
#pragma once
#include <cstdint>

namespace platform {
// Ticks per second of the counter; 0 when the machine has no monotonic clock.
int64_t CounterFrequency();
// The counter's current value in ticks.
int64_t CounterNow();
} // namespace platform
