// The clock behind every time stamp and time-out: ticks of the high-resolution counter since
// the program started.
#pragma once
#include <cstdint>

// Reads the counter's frequency and the start count; without a counter the program cannot keep
// time, says so and ends.
void InitPerformanceCounter();
// Ticks since the start count; initialises the clock on first use.
int64_t ElapsedTime();
int64_t ElapsedTimeMsec();
// The frequency that InitPerformanceCounter read (0 before).
int64_t GetCounterFrequency();
