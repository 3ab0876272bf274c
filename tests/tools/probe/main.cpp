// veltra-probe: runs the system's own steps without a window, for end-to-end tests.
//   veltra-probe settings --program-folder DIR
#include "core/paths.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: veltra-probe settings --program-folder DIR\n");
    return 2;
}

int RunSettings(const std::vector<std::string>& args) {
    std::string strFolder;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--program-folder" && i + 1 < args.size())
            strFolder = args[++i];
        else
            return Usage();
    }
    if (!strFolder.empty()) {
        if (strFolder.back() != '/')
            strFolder += '/';
        ResetProgramFolderForTests(strFolder);
    }
    std::printf("program folder: %s\n", GetProgramFolder().c_str());
    return 0;
}

struct Command {
    const char* pszName;
    int (*pfnRun)(const std::vector<std::string>&);
};
const Command kCommands[] = {
    {"settings", RunSettings},
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : kCommands)
        if (std::strcmp(argv[1], c.pszName) == 0)
            return c.pfnRun(args);
    return Usage();
}
