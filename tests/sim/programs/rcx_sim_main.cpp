// veltra-rcx-sim [--no-firmware] [--lose-one-in N [--seed S]] [--block-ms MS] [--garble-replies-to OP[:N]]
//                [--silent-from OP[:N]]: serves a simulated RCX behind a serial tower on a pseudo-terminal.
// Its program runs as fast as the machine allows (no test of it measures the robot's pace).
// Prints the terminal's path on the first line, then runs until its standard input closes (or it is
// told to stop), so a script can start it, read the port and use it.
// --lose-one-in N makes the line noisy: each byte either way is lost with a chance of 1 in N.
// --block-ms MS answers each data block MS milliseconds late, at about the pace of infra-red, so
// that a download lasts long enough to be watched.
// --garble-replies-to OP[:N] corrupts a byte of every reply to the messages of opcode OP (hex, bit
// 0x08 ignored) from the Nth such message on (the first without N), so that each of those replies
// reaches the PC but fails its check.
// --silent-from OP[:N] answers nothing from the Nth message of opcode OP on: a robot gone away.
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
    int nGarbledOpcode = -1, nSilentOpcode = -1;
    long nGarbledFrom = 1, nSilentFrom = 1;
    // An opcode in hex (bit 0x08 ignored), with the count of its message after a colon; -1 when
    // the text is none.
    auto opcode = [](const char* pszText, long* pnCount) {
        char* pEnd = nullptr;
        long n = std::strtol(pszText, &pEnd, 16);
        if (pEnd == pszText || n < 0 || n > 0xFF)
            return -1;
        if (*pEnd == ':') {
            const char* pszCount = pEnd + 1;
            *pnCount = std::strtol(pszCount, &pEnd, 10);
            if (pEnd == pszCount || *pnCount < 1)
                return -1;
        }
        return *pEnd ? -1 : int(n) & 0xF7;
    };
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
        } else if (std::strcmp(argv[i], "--garble-replies-to") == 0 && bHasValue &&
                   (nGarbledOpcode = opcode(argv[i + 1], &nGarbledFrom)) >= 0) {
            ++i;
        } else if (std::strcmp(argv[i], "--silent-from") == 0 && bHasValue &&
                   (nSilentOpcode = opcode(argv[i + 1], &nSilentFrom)) >= 0) {
            ++i;
        } else {
            std::fprintf(stderr,
                         "usage: veltra-rcx-sim [--no-firmware] [--lose-one-in N [--seed S]] [--block-ms MS] "
                         "[--garble-replies-to OP[:N]] [--silent-from OP[:N]]\n");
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
    robot.SetFullSpeed(true);
    robot.SetLineLoss(nLossOneIn, uint32_t(nSeed));
    if (nBlockMs > 0 || nGarbledOpcode >= 0 || nSilentOpcode >= 0)
        robot.SetMessageHook([&robot, nBlockMs, nGarbledOpcode, nGarbledFrom, nSilentOpcode,
                              nSilentFrom](const std::vector<uint8_t>& message) mutable {
            if (nBlockMs > 0 && message.size() > 8) // a data block
                std::this_thread::sleep_for(std::chrono::milliseconds(nBlockMs));
            const int nOpcode = message.empty() ? -1 : message[0] & 0xF7;
            // Byte 4 of the frame is the opcode's complement, or the first byte after the opcode
            // on a plain line: the reply fails its complement check or its checksum.
            if (nOpcode == nGarbledOpcode && --nGarbledFrom <= 0)
                robot.InjectReplyFault(sim::EReplyFault::CorruptByte, 4);
            if (nOpcode == nSilentOpcode && --nSilentFrom <= 0)
                robot.SetSilent(true);
        });
    std::printf("%s\n", robot.GetPortPath().c_str());
    std::fflush(stdout);
    char c;
    while (!g_bStop && ::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
