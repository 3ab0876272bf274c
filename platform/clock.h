// The high-resolution counter behind every time stamp and time-out: a monotonic
// count of microseconds, with the frequency a caller needs to convert it. Beside it the clock
// that the parts that wait are given (the link, the debugger's poll, the simulated robots): the
// system's clock reads the counter and sleeps; tests pass one they step by hand or one that moves
// on whenever the code waits, so that a time-out costs no real time.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {
// Ticks per second of the counter; 0 when the machine has no monotonic clock.
int64_t CounterFrequency();
// The counter's current value in ticks.
int64_t CounterNow();
} // namespace platform

// A manual-reset event: set stays set until reset; waiters wake when it is set.
class CManualResetEvent {
  public:
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits at most nMsec of real time; answers whether the event was set.
    bool Wait(int nMsec);

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bSet = false;
};

class IClock {
  public:
    virtual ~IClock() = default;
    virtual int64_t NowMsec() = 0;
    virtual void SleepMsec(int nMsec) = 0;
    // Counter ticks (microseconds), for time stamps finer than a millisecond.
    virtual int64_t NowTicks() { return NowMsec() * 1000; }
    // Waits at most nMsec for the event; answers whether it was set.
    virtual bool WaitForEvent(CManualResetEvent& event, int nMsec) { return event.Wait(nMsec); }
};
