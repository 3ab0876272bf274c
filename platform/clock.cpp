/*
 * Folds the system's monotonic clock into a single count of microseconds, and builds the event
 * from a flag guarded by a mutex with a condition variable to wake waiters.
 */
#include "platform/clock.h"

#include <chrono>
#include <time.h>

namespace platform {

int64_t CounterFrequency() {
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC, &res) != 0)
        return 0;
    return 1000000;
}

int64_t CounterNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 5,999 ns give 2,000,005: what is left below a microsecond is dropped.
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace platform

void CManualResetEvent::Set() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bSet = true;
    }
    m_changed.notify_all();
}

void CManualResetEvent::Reset() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bSet = false;
}

bool CManualResetEvent::IsSet() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bSet;
}

bool CManualResetEvent::Wait(int nMsec) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate lets an event already set return at once and sends a spurious wake-up back to
    // waiting.
    return m_changed.wait_for(lock, std::chrono::milliseconds(nMsec < 0 ? 0 : nMsec),
                              [this] { return m_bSet; });
}
