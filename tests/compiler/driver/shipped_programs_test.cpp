// What a new user compiles first: the sample programs installed beside the program, the names the
// help index documents and the first program of the help's getting-started page. Each compiles
// against the installed system include files on the controllers it is meant for, and each sample
// runs on the simulated robot to its end: its waits on the robot's clock, its motors, sensors and
// sounds in the robot's state.
#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/constant_pool.h"
#include "compiler/ir/instruction.h"
#include "compiler/ir/instruction_list.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "tests/compiler/driver/driver_fixture.h"
#include "tests/sim/program_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The link is Linux's own path to the running executable, so the shipped files are found whatever
// the working directory is. The overload with an error code does not throw: if the link cannot be
// read the result is an empty path, and the paths built on it become relative to the working
// directory.
fs::path ShippedFolder() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path();
}

// A file that cannot be opened gives an empty string and no error, so a caller must check what it
// finds in the text. Binary mode keeps the line ends as they are shipped.
std::string ReadShippedFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The samples' folders: "RCX/", "NXT/" and, inside the NXT's (the folder the TETRIX opens too),
// "NXT/TETRIX/".
int PlatformOfSample(const std::string& strPath) {
    // A search from the end that may start only at position 0 is a test for a prefix.
    if (strPath.rfind("RCX/", 0) == 0)
        return PLATFORM_RCX;
    // Any path with neither prefix counts as NXT, so a sample folder for a further platform needs
    // its own test here.
    return strPath.rfind("NXT/TETRIX/", 0) == 0 ? PLATFORM_TETRIX : PLATFORM_NXT;
}

// Joins the bytes of the segment's instructions in list order, so an instruction's offset in the
// result is the sum of the sizes before it.
std::vector<uint8_t> ShippedCodeOf(CCodeSegment& segment) {
    std::vector<uint8_t> code;
    for (CInstruction* p = segment.code.instructions.GetFirst(); p; p = p->GetNext())
        for (int i = 0; i < p->GetSize(); ++i)
            code.push_back(p->GetByte(i));
    return code;
}

// The order is CompileFor, then RunToTheEnd, then Resume if the run was cut short. RunToTheEnd
// takes no program: it loads whatever TheCompilation() holds from the latest compile.
class ShippedPrograms : public DriverFixture {
  protected:
    // A failed ASSERT here makes GoogleTest skip the test's body, so no test compiles without the
    // installed includes.
    void SetUp() override {
        DriverFixture::SetUp();
        ASSERT_TRUE(helper.UseInstalledSystemIncludes()) << "no Includes/ beside the test program";
    }

    // Compiles the text for the platform; answers the errors and warnings as text.
    std::string CompileFor(int nPlatform, const std::string& strText) {
        // The platform is a global setting that the compile reads, so it is set first; it stays in
        // force until the next call.
        theSettings.PlatformType = nPlatform;
        CompileText(strText, "program" + std::to_string(nCompiles++) + ".c");
        std::string strProblems;
        // Rows below a warning are dropped, so callers can take an empty answer to mean neither
        // errors nor warnings.
        for (const MessageRow& row : helper.Messages())
            if (row.nSeverity >= int(sevWarning))
                strProblems += FormatMessageRow(row) + "\n";
        return strProblems;
    }

    // The compiled program on the robot: every task and subroutine loaded, task main started;
    // answers whether all tasks stopped within the budget (or before the robot's clock reaches
    // nUntilMsec).
    bool RunToTheEnd(sim::CSimProgramRunner& runner, sim::CSimProgramState& state, int64_t nUntilMsec = -1) {
        // Comes before the lookups below, which hand out the registered segments. The program node
        // is dereferenced here, so a compile must have produced one.
        RegisterCodeSegments(*TheCompilation().pProgramNode);
        std::vector<sim::CSimProgramRunner::Segment> tasks, subroutines;
        for (int n = 0; n < state.GetTaskCount(); ++n)
            if (CCodeSegment* p = GetTaskSegment(n)) {
                // Keeps the index equal to the task number: with tasks 0 and 2 only, the vector
                // has three entries and entry 1 stays empty. As n rises, the resize only ever
                // grows the vector.
                tasks.resize(size_t(n) + 1);
                // Tasks are spaced 0x100 apart, so task 2 gets 0x200. Up to task 63 (0x3F00) they
                // stay below 0x4000, where the subroutines begin.
                tasks[size_t(n)] = {ShippedCodeOf(*p), uint32_t(0x100 * n)};
            }
        for (int n = 0; n < CBytecodeVm::kMaxSubroutines; ++n)
            if (CCodeSegment* p = GetSubroutineSegment(n)) {
                subroutines.resize(size_t(n) + 1);
                // Subroutine 3, for instance, gets 0x4300.
                subroutines[size_t(n)] = {ShippedCodeOf(*p), uint32_t(0x4000 + 0x100 * n)};
            }
        std::vector<uint8_t> pool;
        for (int i = 0; i < GetConstantPoolSize(); ++i)
            pool.push_back(GetPoolByte(i));
        runner.Load(tasks, subroutines, pool);
        std::vector<uint8_t> reply;
        // Task main is task 0, and it is started by a debugger request, after the load. The reply
        // is not looked at; a start that fails shows as a run that does not end.
        state.AnswerDebugRequest({opcBStartTask, 0x00}, reply);
        return Resume(runner, state, nUntilMsec);
    }
    // Neither loads nor starts anything, so it can carry on a run that an earlier time limit
    // interrupted, with the robot's state as it was.
    static bool Resume(sim::CSimProgramRunner& runner, sim::CSimProgramState& state,
                       int64_t nUntilMsec = -1) {
        // Three things end the loop: the turn budget, a change of debug mode, or the clock
        // reaching nUntilMsec, where a negative value means no time limit. The clock is tested
        // before a turn, so the last turn may carry it past the limit.
        for (int n = 0; n < 200000 && state.nDebugMode == sim::SIM_MODE_NORMAL &&
                        (nUntilMsec < 0 || runner.Vm().Robot().ClockMsec() < nUntilMsec);
             ++n)
            runner.Tick(40);
        // False covers both a program that is still running at the limit and a stop in any other
        // mode.
        return state.nDebugMode == sim::SIM_MODE_ALL_STOPPED;
    }

    // GoogleTest builds a new fixture for each test, so the file names start again at program0.c
    // in every test.
    int nCompiles = 0;
};

// ---- the samples ---------------------------------------------------------------------------------

struct SampleRun {
    // Written with forward slashes, since it is compared with generic_string() and its first
    // folder chooses the platform.
    const char* pszPath; // under "Sample Programs"
    std::vector<CSimRobot::SensorInput> inputs;
    // Also sets the upper bound: the test wants the end less than 1000 ms after this.
    int64_t nMinimumMsec;   // the waits it makes
    std::vector<int> tones; // the frequencies it plays, in order
};

// An input is the time in ms, the sensor's index from 0 and its new value: {3000, 0, 1} sets S1 to
// 1 after three seconds. Touch Bumper presses and releases three times and so expects three tones.
// The minimum times are written as sums of the waits, to be changed along with the sample.
const SampleRun kSampleRuns[] = {
    {"RCX/Coast and Brake.c", {}, 4000, {}},
    {"RCX/Drive and Stop.c", {}, 2500, {}},
    {"RCX/Line Follower.c", {}, 10000, {}},
    {"RCX/Sounds and a Tune.c", {}, 500 + 6 * 400 + 800, {0, 523, 523, 784, 784, 880, 880, 784}},
    {"RCX/Timers.c", {}, 3000, {1000, 1000, 1000, 1000, 1000}},
    {"RCX/Touch Stop.c", {{3000, 0, 1}}, 3000, {880}},
    {"RCX/Two Tasks.c", {}, 4000, {440, 440, 440, 440}},
    {"RCX/Variables and Arrays.c", {}, 4 * 750, {}},
    {"NXT/Drive Forward.c", {}, 2000, {}},
    {"NXT/Encoder Drive.c", {}, 5000 + 5000, {}}, // the encoders stand still: each move's time-out
    {"NXT/Light Follower.c", {}, 10000, {}},
    {"NXT/PID Speed Control.c", {}, 3000 + 2000, {}},
    {"NXT/Play Tune.c", {}, 950 + 710 + 950 + 1000, {1760, 2217, 0}},
    {"NXT/Timers.c", {{2500, 0, 1}}, 2500 + 2 * 300, {880, 880}},
    {"NXT/Touch Bumper.c",
     {{1000, 0, 1}, {1100, 0, 0}, {2500, 0, 1}, {2600, 0, 0}, {4000, 0, 1}, {4100, 0, 0}},
     4000 + 900,
     {600, 600, 600}},
    {"NXT/Two Tasks.c", {{3000, 0, 1}}, 3000, {0}},
    {"NXT/Variables and Arrays.c", {}, 5 * 500, {}},
    {"NXT/TETRIX/Arm Positions.c", {}, 3 * 1000, {}},
    {"NXT/TETRIX/Claw and Tune.c", {}, 6 * 400 + 200, {523, 587, 659, 523, 523, 587, 659, 523}},
    {"NXT/TETRIX/Drive and Stop.c", {}, 3000, {}},
    {"NXT/TETRIX/Encoder Drive.c", {}, 5000, {}},
    {"NXT/TETRIX/Servo Sweep.c", {}, 6 * 500 + 1000, {}},
    {"NXT/TETRIX/Timed Moves.c", {}, 1500 + 700 + 1500, {}},
    {"NXT/TETRIX/Touch Stop.c", {{2000, 1, 1}}, 2000, {880}},
};

// Works in two passes: the files on disk are first matched against the table and the help page,
// then each row of the table is compiled and run on a new simulated robot.
TEST_F(ShippedPrograms, EverySampleCompilesAndRunsToItsEndOnItsRobot) {
    std::set<std::string> listed;
    for (const SampleRun& row : kSampleRuns)
        listed.insert(row.pszPath);
    const fs::path samples = ShippedFolder() / "Sample Programs";
    const std::string strSamplesPage =
        ReadShippedFile(ShippedFolder() / "Veltra Documentation" / "Sample Programs.htm");
    int nSamples = 0;
    for (const auto& entry : fs::recursive_directory_iterator(samples)) {
        if (entry.path().extension() != ".c")
            continue;
        ++nSamples;
        const std::string strRelative = fs::relative(entry.path(), samples).generic_string();
        EXPECT_EQ(1u, listed.count(strRelative)) << strRelative << ": a sample without its run below";
        // Only the file's stem is looked for, so samples of the same name on two platforms, such
        // as Timers, are satisfied by one entry on the page.
        EXPECT_NE(std::string::npos, strSamplesPage.find("<b>" + entry.path().stem().string() + "</b>"))
            << strRelative << ": not on the help's page of the samples";
    }
    // Without a lower bound, an empty samples folder would pass the loop above with nothing
    // checked.
    EXPECT_GE(nSamples, 18);

    for (const SampleRun& row : kSampleRuns) {
        SCOPED_TRACE(row.pszPath);
        const std::string strPath = row.pszPath;
        const int nPlatform = PlatformOfSample(strPath);
        EXPECT_EQ("", CompileFor(nPlatform, ReadShippedFile(samples / strPath)));
        // RunToTheEnd dereferences the node, so this must end the test rather than go on.
        ASSERT_NE(nullptr, TheCompilation().pProgramNode);
        const bool bRcx = nPlatform == PLATFORM_RCX;
        sim::CSimProgramState state(bRcx ? 10 : 20, bRcx);
        // Gives tasks and subroutines one common numbering: tasks keep their number and subroutine
        // 0 becomes 20, clear of task numbers 0 to 19.
        sim::CSimProgramRunner runner(state, [](bool bTask, int i) { return bTask ? i : i + 20; });
        // Set before the run starts, so that inputs at early times are not missed.
        runner.Vm().Robot().sensorInputs = row.inputs;
        ASSERT_TRUE(RunToTheEnd(runner, state)) << runner.Vm().GetAnyFault();
        EXPECT_EQ("", runner.Vm().GetAnyFault());
        const CSimRobot& robot = runner.Vm().Robot();
        EXPECT_GE(robot.ClockMsec(), row.nMinimumMsec);
        // For Play Tune the minimum is 3610 ms, so the end must fall from 3610 to 4609 ms.
        EXPECT_LT(robot.ClockMsec(), row.nMinimumMsec + 1000) << "the waits, not idle turns, move the clock";
        std::vector<int> tones;
        for (const CSimRobot::Sound& sound : robot.sounds)
            tones.push_back(sound.nFrequency);
        // Compares the whole list, so a missing, repeated or reordered tone fails, and a sound of
        // frequency 0 counts too.
        EXPECT_EQ(row.tones, tones);
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(0, robot.anMotorPower[m]) << "motor " << m << " stopped at the end";
        EXPECT_EQ(robot.ClockMsec(), int64_t(state.devices.nSystemTime)) << "the debugger reads the clock";
    }
}

// A motor the program drives and a sensor the robot feels are the values the debugger reads.
TEST_F(ShippedPrograms, MotorsAndSensorsOfARunningProgramAreWhatTheDebuggerReads) {
    // The loop holds the program until S2 changes, which gives the test a moment to look at the
    // motors while they are driven.
    ASSERT_EQ("", CompileFor(PLATFORM_RCX, "int nSeen;\n"
                                           "task main()\n{\n"
                                           "  motor[motorA] = 50;\n  motor[motorC] = -100;\n"
                                           "  while (SensorValue[S2] == 0)\n    wait10Msec(1);\n"
                                           "  nSeen = SensorValue[S2] + time1[T1] / 1000;\n"
                                           "}\n"));
    sim::CSimProgramState state(10, true);
    sim::CSimProgramRunner runner(state, [](bool bTask, int i) { return bTask ? i : i + 20; });
    runner.SetDeviceCounts(3, 3);
    // Index 1 is S2, which becomes 7 at 1500 ms, after the first stop at 1000 ms.
    runner.Vm().Robot().sensorInputs = {{1500, 1, 7}};
    // While it waits for the sensor: the motors it drives.
    ASSERT_FALSE(RunToTheEnd(runner, state, 1000)) << runner.Vm().GetAnyFault();
    // The order is motorA, motorB, motorC; the program leaves motorB alone.
    EXPECT_EQ((std::vector<int8_t>{50, 0, -100}), state.devices.motorPowers);
    EXPECT_EQ((std::vector<int16_t>{0, 0, 0}), state.devices.sensorValues);
    std::vector<uint8_t> reply;
    ASSERT_TRUE(state.AnswerDebugRequest({opcUploadDevices}, reply));
    EXPECT_EQ(16u, reply.size()) << "1 + 4 x 3 sensors + 3 motors";
    // At its end: the sensor it saw, and the motors stopped by the program's epilog.
    ASSERT_TRUE(Resume(runner, state)) << runner.Vm().GetAnyFault();
    EXPECT_EQ((std::vector<int8_t>{0, 0, 0}), state.devices.motorPowers);
    EXPECT_EQ((std::vector<int16_t>{0, 7, 0}), state.devices.sensorValues);
    auto* pSeen =
        dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, "nSeen"));
    ASSERT_NE(nullptr, pSeen);
    // The timer stands a little above 1500 ms, and the integer division by 1000 makes that 1, so 7
    // + 1 gives 8.
    EXPECT_EQ(8, runner.Vm().ReadInteger(43, pSeen->opValue.GetValue(), 1)) << "7 and 1.5 s on timer T1";
}

// ---- the help's names ----------------------------------------------------------------------------

struct HelpName {
    const char* pszName;
    // May use the global int nValue, which the test declares ahead of task main.
    const char* pszUse;  // a statement of task main that uses it
    uint32_t nPlatforms; // bit (1 << platform) where the name exists
};

constexpr uint32_t kAll = (1u << PLATFORM_RCX) | (1u << PLATFORM_NXT) | (1u << PLATFORM_TETRIX);
constexpr uint32_t kNxtFamily = (1u << PLATFORM_NXT) | (1u << PLATFORM_TETRIX);

// A platform whose bit is absent is tested too: nMotorEncoder must be reported as undefined on the
// RCX.
const HelpName kHelpNames[] = {
    {"motor", "motor[motorA] = 50;", kAll},
    {"SensorValue", "nValue = SensorValue[S1];", kAll},
    {"time1", "nValue = time1[T1];", kAll},
    {"nMotorEncoder", "nMotorEncoder[motorB] = 0;", kNxtFamily},
};
// Index entries that name a help page, not something a program uses.
const char* const kHelpTopics[] = {"Debugger", "Menu Level"};

// First sorts the index entries into library pages and others and checks both against the tables,
// then compiles each table row on all three platforms.
TEST_F(ShippedPrograms, EveryNameOfTheHelpIndexCompilesWhereItExistsAndIsUndefinedElsewhere) {
    std::set<std::string> known;
    for (const HelpName& row : kHelpNames)
        known.insert(row.pszName);
    known.insert(std::begin(kHelpTopics), std::end(kHelpTopics));
    // The Function Library's own pages are made from the template file at build time; their names
    // are checked against the system include with the template records.
    const std::string kLibraryPages = "Veltra Documentation/Function Library/";
    const std::string strIndex = ReadShippedFile(ShippedFolder() / "Veltra.hhk");
    const std::string kKey = "<param name=\"Name\" value=\"", kLocal = "<param name=\"Local\" value=\"";
    int nEntries = 0;
    std::set<std::string> library;
    for (size_t at = strIndex.find(kKey); at != std::string::npos; at = strIndex.find(kKey, at + 1)) {
        const size_t nFrom = at + kKey.size();
        const std::string strName = strIndex.substr(nFrom, strIndex.find('"', nFrom) - nFrom);
        // An entry's page is taken from the first Local value after its name, so the index must
        // write the name before the page.
        const size_t nLocal = strIndex.find(kLocal, nFrom) + kLocal.size();
        ++nEntries;
        if (strIndex.compare(nLocal, kLibraryPages.size(), kLibraryPages) == 0) {
            library.insert(strName);
            continue;
        }
        EXPECT_EQ(1u, known.count(strName)) << strName << ": an index name without its row below";
    }
    // A missing index file reads as empty text and would leave the loop without an entry to check.
    EXPECT_GT(nEntries, 0);
    for (const HelpName& row : kHelpNames)
        EXPECT_EQ(1u, library.count(row.pszName))
            << row.pszName << ": no Function Library entry in the index";
    for (const char* pszName : {"wait1Msec", "PlayTone", "StartTask", "nSysTime", "servo"})
        EXPECT_EQ(1u, library.count(pszName)) << pszName;

    for (const HelpName& row : kHelpNames)
        for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT, PLATFORM_TETRIX}) {
            SCOPED_TRACE(std::string(row.pszName) + " on platform " + std::to_string(nPlatform));
            const std::string strProblems =
                CompileFor(nPlatform, std::string("int nValue;\ntask main()\n{\n  ") + row.pszUse + "\n}\n");
            // Where the name does not exist, a failed compile is not enough: the messages must
            // contain "Undefined".
            if (row.nPlatforms & (1u << nPlatform))
                EXPECT_EQ("", strProblems);
            else
                EXPECT_NE(std::string::npos, strProblems.find("Undefined")) << strProblems;
        }
}

TEST_F(ShippedPrograms, TheGettingStartedProgramCompilesEverywhere) {
    const std::string strPage =
        ReadShippedFile(ShippedFolder() / "Veltra Documentation" / "Getting Started.htm");
    const size_t nFrom = strPage.find("task main()");
    // Has to stop the test, because substr throws when its start lies past the end of the text.
    ASSERT_NE(std::string::npos, nFrom);
    // The cut ends with the first closing brace, so the page's program can have no nested block.
    // The text goes to the compiler as it stands in the page, with no HTML entities decoded.
    const std::string strProgram = strPage.substr(nFrom, strPage.find('}', nFrom) + 1 - nFrom) + "\n";
    for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT, PLATFORM_TETRIX})
        EXPECT_EQ("", CompileFor(nPlatform, strProgram)) << nPlatform << "\n" << strProgram;
}

// Two names of one intrinsic are one variable: the same byte-code.
TEST_F(ShippedPrograms, BothNamesOfAnIntrinsicCompileToTheSameCode) {
    const struct {
        const char* pszName;
        const char* pszOther;
        const char* pszIndex;
    } kPairs[] = {{"SensorValue", "Sensor", "S1"}, {"time1", "Timer1", "T2"}};
    for (const auto& pair : kPairs)
        for (int nPlatform : {PLATFORM_RCX, PLATFORM_NXT}) {
            std::vector<uint8_t> codes[2];
            for (int k = 0; k < 2; ++k) {
                const std::string strName = k == 0 ? pair.pszName : pair.pszOther;
                // Reads the element and then writes it, so the comparison covers both the load and
                // the store.
                ASSERT_EQ("", CompileFor(nPlatform, "int nValue;\ntask main()\n{\n  nValue = " + strName +
                                                        "[" + pair.pszIndex + "];\n  " + strName + "[" +
                                                        pair.pszIndex + "] = 0;\n}\n"));
                RegisterCodeSegments(*TheCompilation().pProgramNode);
                ASSERT_NE(nullptr, GetTaskSegment(0));
                // The bytes are copied out before the second name is compiled, which replaces the
                // current compilation.
                codes[k] = ShippedCodeOf(*GetTaskSegment(0));
            }
            EXPECT_EQ(codes[0], codes[1]) << pair.pszName << " and " << pair.pszOther << " on " << nPlatform;
        }
}

// The debugger names motors, sensors and timers by the enumerations' type names: the include's
// enumerations carry them, and a motor named in the configuration shows under its name.
TEST_F(ShippedPrograms, ConfiguredMotorNamesReachTheDebuggersNameMaps) {
    ASSERT_EQ("", CompileFor(PLATFORM_NXT,
                             "#pragma config(Motor,  motorB,          left,          tmotorNormal)\n"
                             "task main()\n{\n  motor[left] = 10;\n}\n"));
    for (const char* pszName : {"tMotors", "tSensors", "tTimers"})
        EXPECT_NE(nullptr, dynamic_cast<CEnumTypedefSymbol*>(
                               FindSymbolByName(TheCompilation().pGlobalSymbolTable, pszName)))
            << pszName;
    // Runs before the name maps are looked at, as they are checked for what this call leaves in
    // them.
    WriteAllDeclarations(TheCompilation().pGlobalSymbolTable);
    ASSERT_NE(nullptr, TheCompilation().globalNameMaps.apMotors[1]);
    EXPECT_EQ("left", TheCompilation().globalNameMaps.apMotors[1]->GetName());
}

} // namespace
