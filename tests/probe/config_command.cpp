// veltra-probe config FILE [--platform RCX|NXT|TETRIX]
// Reads the configuration block at the top of FILE, writes it anew as the setup sheet writes a
// changed configuration into the program (ApplyConfigToSource), and saves the file. The settings
// are fresh defaults in memory; --platform chooses the platform the block is checked against.
// What reading the block reports (a message box in the application) is printed.
//
// Exit status: 0 when the block was read without a message, 1 with one, 2 when the probe itself
// fails (bad arguments, a file that cannot be read or saved).
#include "core/config_pragma.h"
#include "platform/modal.h"
#include "probe_settings.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: veltra-probe config FILE [--platform RCX|NXT|TETRIX]\n");
    return 2;
}

} // namespace

int RunConfigCommand(const std::vector<std::string>& args) {
    std::string strFile;
    int nPlatform = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--platform" && i + 1 < args.size()) {
            nPlatform = ProbePlatformType(args[++i]);
            if (nPlatform < 0)
                return Usage();
        } else if (!arg.empty() && arg[0] != '-' && strFile.empty()) {
            strFile = arg;
        } else {
            return Usage();
        }
    }
    if (strFile.empty())
        return Usage();

    LoadProbeSettings("", nPlatform);
    platform::CScriptedModalHook messages; // every box is answered with its default and recorded
    const bool bRewritten = RewriteConfigBlockOfFile(strFile);
    for (std::string strText : messages.Texts()) {
        // The box's line breaks are CR LF; printed, they are plain line ends.
        for (size_t n = strText.find("\r\n"); n != std::string::npos; n = strText.find("\r\n", n))
            strText.erase(n, 1);
        std::printf("%s\n", strText.c_str());
    }
    if (!bRewritten) {
        std::fprintf(stderr, "cannot rewrite %s\n", strFile.c_str());
        return 2;
    }
    return messages.Texts().empty() ? 0 : 1;
}
