// Generated programs against a reference that does not share the compiler's reading: each is
// compiled by our compiler (RCX and NXT; every optimisation off, the defaults and every one on, or
// the settings asked for) and run in the simulated robot's interpreter, and compiled by the host C
// compiler with exact-width types and wrapping arithmetic; every global must end with the same value, and no
// message may speak of a value of type void (a generated program has none). The seeds of programs that once
// differed stay in data/reference/seeds.txt and run every time.
//
// The always-on run takes a few seeds; the environment asks for more:
//   VELTRA_REFERENCE_PROGRAMS  seeds per platform (default 6; with a time, the most to take)
//   VELTRA_REFERENCE_PLATFORMS the platforms, by name with commas between (default RCX,NXT)
//   VELTRA_REFERENCE_SETTINGS  the optimisation settings each program is compiled at, by name
//                              with commas between: defaults, off (every optimisation), on
//                              (every one), release (the Release preset); default off,defaults,on
//   VELTRA_REFERENCE_FIRST_SEED the first seed (default 1)
//   VELTRA_REFERENCE_SECONDS   go on with further seeds for that long (scripts/fuzz.sh --differential)
//   VELTRA_REFERENCE_FEATURES  the construct families, as a number (default: all, see
//                              reference_programs.h)
//   VELTRA_REFERENCE_OUT       a folder that receives each differing program and both outputs
//   VELTRA_REFERENCE_WRITE     a folder that receives every generated robot program, as
//                              PLATFORM-SEED.c (for the debugger's run against the probe's)
#include "support/compile_helper.h"
#include "support/program_globals.h"
#include "tests/compiler/driver/host_reference.h"
#include "tests/compiler/driver/program_runner.h"
#include "tests/compiler/driver/reference_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The compiler tests' data folder of the source tree, from a source the build generates.
const char* CompilerTestDataFolder();

namespace {

// The families the always-on run takes: every one.
constexpr unsigned kSettledFeatures = rfAll;

long EnvNumber(const char* pszName, long nDefault) {
    const char* psz = std::getenv(pszName);
    return psz && *psz ? std::strtol(psz, nullptr, 0) : nDefault;
}

struct Platform {
    const char* pszName;
    int nType;
    bool bRcx;
};
const Platform kPlatforms[] = {{"RCX", 0, true}, {"NXT", 1, false}, {"TETRIX", 15, false}};

// The platforms a run of generated programs takes: VELTRA_REFERENCE_PLATFORMS names them (for
// instance "RCX,NXT,TETRIX"); the RCX and the NXT without it.
std::vector<const Platform*> ChosenPlatforms() {
    const char* psz = std::getenv("VELTRA_REFERENCE_PLATFORMS");
    const std::string strNames = psz && *psz ? psz : "RCX,NXT";
    std::vector<const Platform*> chosen;
    for (const Platform& platform : kPlatforms)
        if (("," + strNames + ",").find(std::string(",") + platform.pszName + ",") != std::string::npos)
            chosen.push_back(&platform);
    return chosen;
}

struct Setting {
    const char* pszName;
    int nOptimisations;
};
const Setting kSettings[] = {
    {"off", optNone}, {"defaults", optDefaults}, {"on", optAll}, {"release", optRelease}};

// The settings VELTRA_REFERENCE_SETTINGS names, in the order of kSettings; empty when it names none.
std::vector<const Setting*> ChosenSettings() {
    const char* psz = std::getenv("VELTRA_REFERENCE_SETTINGS");
    const std::string strNames = psz && *psz ? psz : "off,defaults,on";
    std::vector<const Setting*> chosen;
    for (const Setting& setting : kSettings)
        if (("," + strNames + ",").find(std::string(",") + setting.pszName + ",") != std::string::npos)
            chosen.push_back(&setting);
    return chosen;
}

struct Sample {
    const Platform* pPlatform;
    uint32_t nSeed;
    unsigned nFeatures;
    ReferenceProgram program;
    std::string strEntry;
};

class ReferenceTest : public ProgramRunnerFixture {
  protected:
    // Runs the samples on both sides; answers the number of differences.
    int Check(const std::vector<Sample>& samples) {
        // The generator's loops are all counted, so a run ends: nested ones may take millions.
        nStepLimit = 50000000;
        std::string strError;
        std::vector<HostProgram> programs;
        for (const Sample& s : samples)
            programs.push_back({s.strEntry, &s.program});
        const auto host = RunOnHostCompiler(programs, strError);
        EXPECT_EQ(strError, "");
        if (!strError.empty())
            return 1;
        int nDifferences = 0;
        for (const Sample& s : samples) {
            theSettings.PlatformType = s.pPlatform->nType;
            // The student pieces run at the default settings: the bounds check on.
            nBoundsCheck = (s.nFeatures & rfStudentPrograms) != 0 ? 1 : 0;
            const auto it = host.find(s.strEntry);
            const std::vector<std::string> expected =
                it == host.end() ? std::vector<std::string>() : it->second;
            for (const Setting* pSetting : settings) {
                const std::string strWhere =
                    std::string(s.pPlatform->pszName) + " seed " + std::to_string(s.nSeed) + " features " +
                    std::to_string(s.nFeatures) + " optimisations " + pSetting->pszName;
                ++nRuns;
                std::string strProblem;
                std::vector<std::string> actual;
                if (!CompileAndRun(s.program.strRobot, pSetting->nOptimisations))
                    strProblem = "the compile failed:\n" + DescribeMessages();
                else if (NamesVoid())
                    strProblem = "a warning names type 'void':\n" + DescribeMessages();
                else if (!strFault.empty())
                    strProblem = "the run stopped: " + strFault;
                else if ((actual = DescribeGlobals(*pVm)) != expected)
                    strProblem = "the globals differ";
                if (strProblem.empty())
                    continue;
                ++nDifferences;
                std::string strDiff;
                for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
                    const std::string a = i < actual.size() ? actual[i] : "(none)";
                    const std::string e = i < expected.size() ? expected[i] : "(none)";
                    if (a != e)
                        strDiff += "  robot " + a + ", C " + e + "\n";
                }
                ADD_FAILURE() << strWhere << ": " << strProblem << "\n" << strDiff << s.program.strRobot;
                Keep(s, strWhere, strProblem + "\n" + strDiff);
                break;
            }
        }
        return nDifferences;
    }

    // Whether a message speaks of a value of type void: a generated program uses none, so such a
    // message means the compiler took some expression's type wrongly.
    bool NamesVoid() const {
        for (const MessageRow& row : Messages())
            if (row.nSeverity >= 3 && row.strText.find("'void'") != std::string::npos)
                return true;
        return false;
    }

    // A differing program into the folder VELTRA_REFERENCE_OUT names, when it names one.
    void Keep(const Sample& s, const std::string& strWhere, const std::string& strProblem) {
        const char* pszOut = std::getenv("VELTRA_REFERENCE_OUT");
        if (!pszOut || !*pszOut)
            return;
        const std::string strBase = std::string(pszOut) + "/" + s.pPlatform->pszName + "-" +
                                    std::to_string(s.nSeed) + "-" + std::to_string(s.nFeatures);
        std::ofstream(strBase + ".c", std::ios::binary) << "// " << strWhere << "\n" << s.program.strRobot;
        std::ofstream(strBase + ".host.c", std::ios::binary) << s.program.strC;
        std::ofstream(strBase + ".txt", std::ios::binary) << strProblem;
    }

    static Sample MakeSample(const Platform& platform, uint32_t nSeed, unsigned nFeatures) {
        Sample s{&platform, nSeed, nFeatures, {}, ""};
        s.strEntry = std::string("run_") + platform.pszName + "_" + std::to_string(nSeed) + "_" +
                     std::to_string(nFeatures);
        s.program = GenerateReferenceProgram(nSeed, platform.bRcx, nFeatures, s.strEntry);
        const char* pszWrite = std::getenv("VELTRA_REFERENCE_WRITE");
        if (pszWrite && *pszWrite)
            std::ofstream(std::string(pszWrite) + "/" + platform.pszName + "-" + std::to_string(nSeed) + ".c",
                          std::ios::binary)
                << s.program.strRobot;
        return s;
    }

    int nRuns = 0;
    const std::vector<const Setting*> settings = ChosenSettings();
};

TEST_F(ReferenceTest, KeptSeedsMatchTheHostCompiler) {
    std::ifstream file(std::string(CompilerTestDataFolder()) + "/reference/seeds.txt");
    ASSERT_TRUE(file) << "data/reference/seeds.txt";
    std::vector<Sample> samples;
    std::string strLine;
    while (std::getline(file, strLine)) {
        std::istringstream row(strLine);
        std::string strPlatform;
        uint32_t nSeed = 0;
        unsigned nFeatures = 0;
        if (strLine.empty() || strLine[0] == '#' || !(row >> strPlatform >> nSeed >> nFeatures))
            continue;
        for (const Platform& platform : kPlatforms)
            if (strPlatform == platform.pszName)
                samples.push_back(MakeSample(platform, nSeed, nFeatures & kSettledFeatures));
    }
    Check(samples);
}

TEST_F(ReferenceTest, GeneratedProgramsMatchTheHostCompiler) {
    const long nPrograms = EnvNumber("VELTRA_REFERENCE_PROGRAMS", 6);
    const long nSeconds = EnvNumber("VELTRA_REFERENCE_SECONDS", 0);
    const unsigned nFeatures =
        static_cast<unsigned>(EnvNumber("VELTRA_REFERENCE_FEATURES", kSettledFeatures));
    uint32_t nSeed = static_cast<uint32_t>(EnvNumber("VELTRA_REFERENCE_FIRST_SEED", 1));
    const auto start = std::chrono::steady_clock::now();
    const std::vector<const Platform*> platforms = ChosenPlatforms();
    ASSERT_FALSE(platforms.empty()) << "VELTRA_REFERENCE_PLATFORMS names no platform";
    ASSERT_FALSE(settings.empty()) << "VELTRA_REFERENCE_SETTINGS names no setting";
    int nDifferences = 0, nGenerated = 0;
    // With a time given, the seeds go on until it has passed, and stop earlier when a number of
    // seeds is given as well.
    const bool bCounted = std::getenv("VELTRA_REFERENCE_PROGRAMS") || nSeconds <= 0;
    for (long nDone = 0;;) {
        // Batches of programs share one run of the host compiler.
        const long nBatch = bCounted ? std::min(25L, nPrograms - nDone) : 25;
        std::vector<Sample> samples;
        for (long i = 0; i < nBatch; ++i, ++nSeed)
            for (const Platform* pPlatform : platforms)
                samples.push_back(MakeSample(*pPlatform, nSeed, nFeatures));
        nDifferences += Check(samples);
        nGenerated += static_cast<int>(samples.size());
        nDone += nBatch;
        if ((bCounted && nDone >= nPrograms) ||
            (nSeconds > 0 && std::chrono::steady_clock::now() - start >= std::chrono::seconds(nSeconds)))
            break;
    }
    std::printf("%d programs, %d compiles and runs, %d differences; next seed %u\n", nGenerated, nRuns,
                nDifferences, nSeed);
}

} // namespace
