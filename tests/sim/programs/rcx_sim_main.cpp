// veltra-rcx-sim [--no-firmware] [--lose-one-in N [--seed S]]: serves a simulated RCX behind a serial tower
// on a pseudo-terminal. Prints the terminal's path on the first line, then runs until its standard input
// closes (or it is told to stop), so a script can start it, read the port and use it.
// --lose-one-in N makes the line noisy: each byte either way is lost with a chance of 1 in N.
#include "sim/rcx_sim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    for (int i = 1; i < argc; ++i) {
        const bool bHasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--no-firmware") == 0) {
            bFirmware = false;
        } else if (std::strcmp(argv[i], "--lose-one-in") == 0 && bHasValue) {
            nLossOneIn = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && bHasValue) {
            nSeed = std::strtoul(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: veltra-rcx-sim [--no-firmware] [--lose-one-in N [--seed S]]\n");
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
    std::printf("%s\n", robot.GetPortPath().c_str());
    std::fflush(stdout);
    char c;
    while (!g_bStop && ::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
