#include "platform/clock.h"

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
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace platform
