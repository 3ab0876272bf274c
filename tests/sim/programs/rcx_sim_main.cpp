// veltra-rcx-sim [--no-firmware]: serves a simulated RCX behind a serial tower on a
// pseudo-terminal. Prints the terminal's path on the first line, then runs until its standard
// input closes (or it is told to stop), so a script can start it, read the port and use it.
#include "sim/rcx_sim.h"

#include <csignal>
#include <cstdio>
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-firmware") == 0) {
            bFirmware = false;
        } else {
            std::fprintf(stderr, "usage: veltra-rcx-sim [--no-firmware]\n");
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
    std::printf("%s\n", robot.GetPortPath().c_str());
    std::fflush(stdout);
    char c;
    while (!g_bStop && ::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
