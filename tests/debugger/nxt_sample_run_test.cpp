// The NXT samples on the simulated brick as a user runs them: compiled against the installed
// system include, the image written over the simulated USB link, started with the debugger's
// Start button, and run to their end on the brick's clock: the tones they play, the time their
// waits take and the motors they leave, as the brick's debugger reads return them.
#include "compiler/codegen/nxt_program_image.h"
#include "compiler/codegen/segment_code.h"
#include "nxt_brick_fixture.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/nxt_tool_window.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct SampleRun {
    const char* pszName; // in "Sample Programs/NXT"
    int64_t nMinimumMsec;
    std::vector<int> tones;
};

const SampleRun kRuns[] = {
    {"Drive Forward.c", 2000, {}},
    {"Play Tune.c", 950 + 710 + 950 + 1000, {1760, 2217, 0}},
};

using NxtSampleRunTest = NxtBrickDebuggerTest;

TEST_F(NxtSampleRunTest, EachSampleRunsToItsEndFromTheDebuggersStart) {
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Sample Programs" / "NXT";
    ASSERT_TRUE(helper->UseInstalledSystemIncludes());
    for (const SampleRun& row : kRuns) {
        SCOPED_TRACE(row.pszName);
        std::ifstream in(folder / row.pszName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Under the name the debugger's Start asks the brick for.
        const std::string strMain = "run" + std::to_string(&row - kRuns) + ".c";
        helper->AddFile(strMain, text.str());
        const CompileResult result = helper->Compile(strMain);
        ASSERT_EQ(0, result.nErrors + result.nWarnings) << DescribeMessages(result.messages);
        RegisterCodeSegments(*TheCompilation().pProgramNode);
        std::vector<uint8_t> image;
        std::string strError;
        ASSERT_TRUE(MakeNxtProgramImage(image, strError)) << strError;

        CProgramDebugDlg* pWindow = OpenDebugger();
        ASSERT_TRUE(pWindow && PollUntil(pWindow, [&] { return pWindow->nPollState >= POLL_BEGIN_DELAY; }))
            << AllBoxes();
        platform::nxt::CKestrafon* pTransport = GetCurrentNxtTransport();
        ASSERT_TRUE(pTransport && pTransport->writeFile(strMain.substr(0, strMain.size() - 2) + ".rxe",
                                                        image.data(), int(image.size()), true));
        brick->runner.Vm().Robot() = CSimRobot{};
        // The brick takes the program up when it starts it: the program byte moves on.
        const uint8_t nProgramByte = brick->program.nProgramByte;
        pWindow->OnButton(IDC_DEBUG_START);
        ASSERT_TRUE(PollUntil(
            pWindow, [&] { return brick->program.nProgramByte != nProgramByte; }, 4000))
            << "it started " << AllBoxes();
        ASSERT_TRUE(PollUntil(
            pWindow, [&] { return brick->program.nDebugMode == sim::SIM_MODE_ALL_STOPPED; }, 4000))
            << AllBoxes() << brick->runner.Vm().GetAnyFault();
        const CSimRobot& robot = brick->runner.Vm().Robot();
        EXPECT_EQ("", brick->runner.Vm().GetAnyFault());
        EXPECT_GE(robot.ClockMsec(), row.nMinimumMsec);
        std::vector<int> tones;
        for (const CSimRobot::Sound& sound : robot.sounds)
            tones.push_back(sound.nFrequency);
        EXPECT_EQ(row.tones, tones);
        EXPECT_EQ((std::vector<int8_t>{0, 0, 0}), brick->program.devices.motorPowers);
        EXPECT_EQ(uint32_t(robot.ClockMsec()), brick->program.devices.nSystemTime);
        ASSERT_TRUE(CloseCommWindow(true));
    }
}

} // namespace
