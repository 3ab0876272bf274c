// veltra-probe: runs the system's own steps without a window, for end-to-end tests.
//   veltra-probe settings --program-folder DIR [--set SECTION/KEY=VALUE]... [--dump] [--no-save]
//   veltra-probe compile FILE [--platform RCX|NXT|TETRIX] [--program-folder DIR] [--messages OUT] ...
//   veltra-probe config FILE [--platform RCX|NXT|TETRIX]
//   veltra-probe link --platform RCX --port PATH [--program-folder DIR] MESSAGE...
//   veltra-probe download FILE --platform RCX|NXT|TETRIX (--port PATH | --transport sim|usb|bluetooth)
//   veltra-probe firmware FILE --platform RCX --port PATH
//   veltra-probe rom-upload OUT --port PATH
#include "core/paths.h"
#include "tools/link_naming.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int RunSettingsCommand(const std::vector<std::string>& args);  // settings_command.cpp
int RunCompileCommand(const std::vector<std::string>& args);   // compile_command.cpp
int RunConfigCommand(const std::vector<std::string>& args);    // config_command.cpp
int RunLinkCommand(const std::vector<std::string>& args);      // link_command.cpp
int RunDownloadCommand(const std::vector<std::string>& args);  // transfer_command.cpp
int RunFirmwareCommand(const std::vector<std::string>& args);  // transfer_command.cpp
int RunRomUploadCommand(const std::vector<std::string>& args); // transfer_command.cpp

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: veltra-probe settings --program-folder DIR [--set SECTION/KEY=VALUE]... [--dump]\n"
        "       veltra-probe compile FILE [--platform RCX|NXT|TETRIX] ...\n"
        "       veltra-probe config FILE [--platform RCX|NXT|TETRIX]\n"
        "       veltra-probe link --platform RCX --port PATH [--program-folder DIR] MESSAGE...\n"
        "       veltra-probe download FILE --platform RCX|NXT|TETRIX (--port PATH | --transport ...)\n"
        "       veltra-probe firmware FILE --platform RCX --port PATH\n"
        "       veltra-probe rom-upload OUT --port PATH\n");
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
    {"settings", RunSettings},           {"compile", RunCompileCommand},
    {"config", RunConfigCommand},        {"link", RunLinkCommand},
    {"download", RunDownloadCommand},    {"firmware", RunFirmwareCommand},
    {"rom-upload", RunRomUploadCommand},
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    InstallCompilerLinkNaming();
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : kCommands)
        if (std::strcmp(argv[1], c.pszName) == 0)
            return c.pfnRun(args);
    return Usage();
}
