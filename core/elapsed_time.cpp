/*
 * Measures time as ticks of the platform's performance counter from a start count, and converts
 * between ticks and milliseconds. The stored frequency doubles as the mark that the clock is
 * ready: while it is 0, the first call that needs it runs InitPerformanceCounter. SystemClock
 * offers the same functions as an IClock.
 */
#include "core/elapsed_time.h"

#include "core/message_box.h"
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {
std::atomic<int64_t> g_nCounterFrequency{0};
std::atomic<int64_t> g_nStartCount{0};
std::once_flag g_clockOnce;
} // namespace

void InitPerformanceCounter() {
    int64_t nFrequency = platform::CounterFrequency();
    if (nFrequency == 0) {
        VeltraMessageBox("Hardware support for performance counter is required", MB_OK | MB_ICONERROR);
        std::exit(0);
    }
    g_nCounterFrequency = nFrequency;
    g_nStartCount = platform::CounterNow();
}

namespace {
// A reader before the start-up's initialisation (a static, a tool, a test) gets the real
// counter, never a frequency of 0 that turns every time into 0.
void EnsurePerformanceCounter() {
    if (g_nCounterFrequency == 0)
        std::call_once(g_clockOnce, [] {
            // InitPerformanceCounter may have been called directly since the outer test; a second
            // run would move the start count and set elapsed time back.
            if (g_nCounterFrequency == 0)
                InitPerformanceCounter();
        });
}
} // namespace

int64_t GetCounterFrequency() {
    EnsurePerformanceCounter();
    return g_nCounterFrequency;
}

int64_t ElapsedTime() {
    EnsurePerformanceCounter();
    return platform::CounterNow() - g_nStartCount;
}

int64_t ElapsedTimeMsec() {
    return TicksToMsec(ElapsedTime());
}

int64_t TicksToMsec(int64_t nTicks) {
    int64_t nFrequency = GetCounterFrequency();
    // Multiplying first keeps the fraction of a second: 25000 ticks at 10000000 per second give
    // 25000000 / 10000000 = 2 ms, rounded down.
    return nFrequency ? nTicks * 1000 / nFrequency : 0;
}

int64_t MsecToTicks(int64_t nMsec) {
    return GetCounterFrequency() * nMsec / 1000;
}

namespace {
class CSystemClock : public IClock {
  public:
    int64_t NowMsec() override { return ElapsedTimeMsec(); }
    int64_t NowTicks() override { return ElapsedTime(); }
    void SleepMsec(int nMsec) override {
        if (nMsec > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(nMsec));
    }
};
} // namespace

IClock& SystemClock() {
    static CSystemClock clock;
    return clock;
}
