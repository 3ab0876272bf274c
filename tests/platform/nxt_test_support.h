// A world of simulated NXT bricks and a transport that reaches them.
#pragma once
#include "platform/nxt/nxt_transport.h"
#include "sim/nxt_brick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nxt_test {

// The log callback is a plain function pointer and can carry no state, so the lines live in a
// static. Being inside an inline function, it is one list for the whole program, and SetUp has to
// clear it between tests.
inline std::vector<std::string>& LoggedLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline int& AbortCount() {
    static int n = 0;
    return n;
}
inline void LogText(const char* psz, int) {
    LoggedLines().push_back(psz);
}
inline void OnAbort() {
    ++AbortCount();
}

class NxtFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        LoggedLines().clear();
        AbortCount() = 0;
        brick = world.AddBrick("Brick1", "001653A1B2C3");
        transport = platform::nxt::allocateKestrafon(OnAbort, nullptr, nullptr, LogText, 0);
    }
    void TearDown() override { platform::nxt::destroyKestrafon(transport, 0); }
    // The assertion returns from this helper only; the test body goes on after a failed open.
    void OpenUsb() {
        ASSERT_TRUE(transport->openBrick(brick->UsbResource(), true)) << transport->lastErrorText();
    }
    // Bytes 0, 1, 2, ... of the given length.
    static std::vector<uint8_t> Counting(size_t n, uint8_t nStart = 0) {
        // Each byte is seven more than the last, modulo 256: 0, 7, 14, and at index 37 the value
        // 259 stored as 3. The pattern repeats only after 256 bytes, so shifted data shows.
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = uint8_t(nStart + i * 7);
        return v;
    }

    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
    platform::nxt::CKestrafon* transport = nullptr;
};

} // namespace nxt_test
