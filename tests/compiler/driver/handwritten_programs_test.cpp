// Programs written by hand as students and teachers write them, each beside the globals the host
// C compiler leaves (gcc -fwrapv, byte as int8_t, unsigned byte as uint8_t, short and int as
// int16_t, long as int32_t; every global printed as "name = value", elements and members one a
// line): data/handwritten/NAME.c and NAME.expected. Each is compiled and run in the simulated
// robot's interpreter on the RCX, the NXT and TETRIX with every optimisation off, at the defaults
// and with every one on; it must compile without an error, end without a fault, and leave every
// global with C's value. They cover structs and arrays of structs, struct assignment, typedefs,
// parameters of every width written by every assignment operator, reference parameters,
// computed indexes, mixed widths and signedness, casts, loops, switches and initialised globals.
#include "core/platform_model.h"
#include "support/program_globals.h"
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The compiler tests' data folder of the source tree, from a source the build generates.
const char* CompilerTestDataFolder();

namespace {

std::string HandwrittenFileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string GlobalsText(const std::vector<std::string>& lines) {
    std::string strText;
    for (const std::string& strLine : lines)
        strText += strLine + "\n";
    return strText;
}

using HandwrittenProgramsTest = ProgramRunnerFixture;

TEST_F(HandwrittenProgramsTest, LeaveTheGlobalsAsTheHostCompilerDoes) {
    const std::filesystem::path folder = std::filesystem::path(CompilerTestDataFolder()) / "handwritten";
    std::vector<std::filesystem::path> programs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".c")
            programs.push_back(entry.path());
    std::sort(programs.begin(), programs.end());
    ASSERT_FALSE(programs.empty()) << folder;

    const struct {
        const char* pszName;
        int nType;
    } kPlatforms[] = {{"RCX", PLATFORM_RCX}, {"NXT", PLATFORM_NXT}, {"TETRIX", PLATFORM_TETRIX}};
    for (const std::filesystem::path& program : programs) {
        const std::string strText = HandwrittenFileText(program);
        std::filesystem::path expectedPath = program;
        const std::string strExpected = HandwrittenFileText(expectedPath.replace_extension(".expected"));
        ASSERT_FALSE(strExpected.empty()) << expectedPath;
        for (const auto& platform : kPlatforms)
            for (int nOptimisations : {optNone, optDefaults, optAll}) {
                theSettings.PlatformType = platform.nType;
                // The defaults are the switches of the Debug preset, the run-time bounds check on
                // among them: the run before left its own switches in the settings.
                if (nOptimisations == optDefaults) {
                    COptimizationFlags flags = GetOptimizationFlags(theSettings);
                    ApplyOptimizationPreset(flags, 0);
                    PutOptimizationFlags(theSettings, flags);
                }
                const std::string strWhere = program.filename().string() + " on " + platform.pszName +
                                             ", switches " + std::to_string(nOptimisations);
                if (!CompileAndRun(strText, nOptimisations)) {
                    ADD_FAILURE() << strWhere << " does not compile" << DescribeMessages();
                    continue;
                }
                EXPECT_EQ(strFault, "") << strWhere;
                EXPECT_EQ(strExpected, GlobalsText(DescribeGlobals(*pVm))) << strWhere;
            }
    }
}

} // namespace
