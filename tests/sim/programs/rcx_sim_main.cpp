// veltra-rcx-sim [--no-firmware] [--lose-one-in N [--seed S]] [--block-ms MS]: serves a simulated RCX behind
// a serial tower on a pseudo-terminal. Prints the terminal's path on the first line, then runs until its
// standard input closes (or it is told to stop), so a script can start it, read the port and use it.
// --lose-one-in N makes the line noisy: each byte either way is lost with a chance of 1 in N.
// --block-ms MS answers each data block MS milliseconds late, at about the pace of infra-red, so
// that a download lasts long enough to be watched.
#include "sim/rcx_sim.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_bStop = 0;
void OnSignal(int) {
    g_bStop = 1;
}
} // namespace

int main(int argc, char** argv) {
    bool bFirmware = true;
    int nLossOneIn = 0;
    unsigned long nSeed = 1;
    int nBlockMs = 0;
    for (int i = 1; i < argc; ++i) {
        const bool bHasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--no-firmware") == 0) {
            bFirmware = false;
        } else if (std::strcmp(argv[i], "--lose-one-in") == 0 && bHasValue) {
            nLossOneIn = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && bHasValue) {
            nSeed = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--block-ms") == 0 && bHasValue) {
            nBlockMs = std::atoi(argv[++i]);
        } else {
            std::fprintf(
                stderr,
                "usage: veltra-rcx-sim [--no-firmware] [--lose-one-in N [--seed S]] [--block-ms MS]\n");
            return 2;
        }
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    sim::CSimulatedRcx robot;
    if (robot.GetPortPath().empty()) {
        std::fprintf(stderr, "veltra-rcx-sim: no pseudo-terminal could be made\n");
        return 1;
    }
    robot.SetFirmware(bFirmware);
    robot.SetLineLoss(nLossOneIn, uint32_t(nSeed));
    if (nBlockMs > 0)
        robot.SetMessageHook([nBlockMs](const std::vector<uint8_t>& message) {
            if (message.size() > 8) // a data block
                std::this_thread::sleep_for(std::chrono::milliseconds(nBlockMs));
        });
    std::printf("%s\n", robot.GetPortPath().c_str());
    std::fflush(stdout);
    char c;
    while (!g_bStop && ::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
