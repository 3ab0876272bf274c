// veltra-probe: runs the system's own steps without a window, for end-to-end tests.
//   veltra-probe settings --program-folder DIR [--set SECTION/KEY=VALUE]... [--dump] [--no-save]
//   veltra-probe compile FILE [--platform RCX|NXT|TETRIX] [--program-folder DIR] [--messages OUT] ...
//   veltra-probe config FILE [--platform RCX|NXT|TETRIX]
//   veltra-probe run FILE --platform RCX|NXT|TETRIX [--steps N]
//   veltra-probe link --platform RCX --port PATH [--program-folder DIR] MESSAGE...
//   veltra-probe download FILE --platform RCX|NXT|TETRIX (--port PATH | --transport sim|usb|bluetooth)
//   veltra-probe firmware FILE --platform RCX --port PATH
//   veltra-probe rom-upload OUT --port PATH
//   veltra-probe debug FILE --platform RCX|NXT (--port PATH | --transport ...) [--polls N]
// Built twice: veltra-probe, without the window libraries, so that a compile starts as fast as a
// command-line compiler does (loading the toolkit cost more than compiling a small program), and
// veltra-probe-link beside it with every command; veltra-probe hands the link and transfer
// commands to it.
#include "compiler/driver/compile_driver.h"
#include "core/paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

int RunSettingsCommand(const std::vector<std::string>& args); // settings_command.cpp
int RunCompileCommand(const std::vector<std::string>& args);  // compile_command.cpp
int RunConfigCommand(const std::vector<std::string>& args);   // config_command.cpp
int RunRunCommand(const std::vector<std::string>& args);      // run_command.cpp

#ifdef VELTRA_PROBE_LINK_COMMANDS
#include "robot_tools/link_naming.h"

int RunLinkCommand(const std::vector<std::string>& args);      // link_command.cpp
int RunDownloadCommand(const std::vector<std::string>& args);  // transfer_command.cpp
int RunFirmwareCommand(const std::vector<std::string>& args);  // transfer_command.cpp
int RunRomUploadCommand(const std::vector<std::string>& args); // transfer_command.cpp
int RunDebugCommand(const std::vector<std::string>& args);     // debug_command.cpp
#endif

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: veltra-probe settings --program-folder DIR [--set SECTION/KEY=VALUE]... [--dump]\n"
        "       veltra-probe compile FILE [--platform RCX|NXT|TETRIX] ...\n"
        "       veltra-probe config FILE [--platform RCX|NXT|TETRIX]\n"
        "       veltra-probe run FILE --platform RCX|NXT|TETRIX [--steps N]\n"
        "       veltra-probe link --platform RCX --port PATH [--program-folder DIR] MESSAGE...\n"
        "       veltra-probe download FILE --platform RCX|NXT|TETRIX (--port PATH | --transport ...)\n"
        "       veltra-probe firmware FILE --platform RCX --port PATH\n"
        "       veltra-probe rom-upload OUT --port PATH\n"
        "       veltra-probe debug FILE --platform RCX|NXT (--port PATH | --transport ...) [--polls N]\n");
    return 2;
}

int RunSettings(const std::vector<std::string>& args) {
    return RunSettingsCommand(args);
}

struct Command {
    const char* pszName;
    int (*pfnRun)(const std::vector<std::string>&);
};
const Command kCommands[] = {
    {"settings", RunSettings},        {"compile", RunCompileCommand},
    {"config", RunConfigCommand},     {"run", RunRunCommand},
#ifdef VELTRA_PROBE_LINK_COMMANDS
    {"link", RunLinkCommand},         {"download", RunDownloadCommand},
    {"firmware", RunFirmwareCommand}, {"rom-upload", RunRomUploadCommand},
    {"debug", RunDebugCommand},
#endif
};

#ifndef VELTRA_PROBE_LINK_COMMANDS
constexpr const char* kLinkCommands[] = {"link", "download", "firmware", "rom-upload", "debug"};

// Runs the command in veltra-probe-link, the program beside this one; answers only on failure.
int RunInLinkProbe(char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string strLinkProbe = (self.parent_path() / "veltra-probe-link").string();
    if (!error) {
        argv[0] = const_cast<char*>(strLinkProbe.c_str());
        ::execv(strLinkProbe.c_str(), argv);
    }
    std::fprintf(stderr, "cannot start %s: %s\n", strLinkProbe.c_str(),
                 error ? error.message().c_str() : std::strerror(errno));
    return 2;
}
#endif

} // namespace

int main(int argc, char** argv) {
    InstallCompilerServices(); // first, as in every program that compiles
    if (argc < 2)
        return Usage();
#ifdef VELTRA_PROBE_LINK_COMMANDS
    InstallCompilerLinkNaming();
#else
    for (const char* pszName : kLinkCommands)
        if (std::strcmp(argv[1], pszName) == 0)
            return RunInLinkProbe(argv);
#endif
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : kCommands)
        if (std::strcmp(argv[1], c.pszName) == 0)
            return c.pfnRun(args);
    return Usage();
}
