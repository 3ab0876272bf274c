// The clock behind every time stamp and time-out: ticks of the high-resolution counter since
// the program started.
#pragma once
#include "platform/clock.h"

#include <cstdint>

// Reads the counter's frequency and the start count; without a counter the program cannot keep
// time, says so and ends.
void InitPerformanceCounter();
// Ticks since the start count; initialises the clock on first use.
int64_t ElapsedTime();
int64_t ElapsedTimeMsec();
// The frequency that InitPerformanceCounter read (0 before).
int64_t GetCounterFrequency();
// Ticks to milliseconds and back at that frequency (0 ticks without a counter).
int64_t TicksToMsec(int64_t nTicks);
int64_t MsecToTicks(int64_t nMsec);
// The system's clock: ElapsedTime's ticks, real sleeps and real waits.
IClock& SystemClock();
