// A compile on the system symbols that the last full build kept gives what a full build gives:
// one process compiles a table of varied programs on RCX and NXT in the order A, B, ..., then
// backwards, then forwards again, each on the kept symbols and by a full build, and every output
// (messages, listings, the program's bytes) equals the full build of the program alone, byte for
// byte. Also the kept fuzz inputs (tests/fuzz/regressions) on kept symbols left by another program.
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/source_file_list.h"
#include "core/settings.h"
#include "fuzz/fuzz_compile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The kept inputs' folder of the source tree, from a source the build generates.
const char* FuzzRegressionsFolder();

namespace {

// Each program uses the system include's symbols, and leaves names, counters or pragma values
// behind that the next must not see.
const char* const kPrograms[] = {
    // structs and typedefs: the provisional struct and typedef names are numbered
    "typedef struct { int x; int y; } TPair;\n"
    "typedef struct { long l; TPair p; } TNest;\n"
    "TNest n; TPair a[3];\n"
    "task main() { n.p.x = 3; a[1].y = n.p.x + 2; motor[motorA] = a[1].y; }\n",
    // enums and a typedef of a system type
    "typedef enum { red, green = 5, blue } TColour;\n"
    "typedef tMotor TMyMotor;\n"
    "TColour c; TMyMotor m = motorB;\n"
    "task main() { c = blue; motor[m] = c; }\n",
    // inline functions, a subroutine, a second task, and system inline calls
    "int g;\n"
    "inline int twice(int v) { return 2 * v; }\n"
    "void count() { ++g; }\n"
    "task other() { while (true) { count(); wait1Msec(10); } }\n"
    "task main() { StartTask(other); g = twice(g); wait1Msec(100); StopTask(other); }\n",
    // errors in the user's program
    "int x;\n"
    "task main() { x = y + 1; undefinedCall(3); motor[motorZ] = 1 }\n",
    // macros and pragmas: a user macro, a redefined one, conditionals on platform macros
    "#pragma autoStartTasks\n"
    "#define SPEED 75\n"
    "#define TWICE(a) ((a) * 2)\n"
    "#if defined(NXT)\n#define WHERE 1\n#else\n#define WHERE 2\n#endif\n"
    "int s;\n"
    "task main() { s = TWICE(SPEED) + WHERE; motor[motorC] = s; }\n",
    // a prototype, switch, break and loops (the break branches are numbered)
    "int f(int a);\n"
    "int r;\n"
    "int f(int a) { switch (a) { case 1: return 10; case 2: break; default: return 30; } return 20; }\n"
    "task main() { for (int i = 0; i < 3; ++i) { r += f(i); if (r > 40) break; } while (r) { r--; break; } "
    "}\n",
    // locals, nested blocks, arrays and a float
    "float fl; short arr[4];\n"
    "task main() { short s = 1; { long l = 100000; fl = l / 3.0; } arr[s] = s; SensorValue[S1] = 0; }\n",
    // the same names as an earlier program, in other roles
    "long x; int TPair; enum { red2 } c;\n"
    "void twice() { x = TPair; }\n"
    "task main() { twice(); }\n",
    // the system include's macro undefined, then redefined, and its names declared again
    "#undef kNumbOfTimers\n"
    "int kNumbOfTimers; int motorA; typedef int tMotor;\n"
    "task main() { kNumbOfTimers = 2; }\n",
    "#define kNumbOfTimers 7\n"
    "int t = kNumbOfTimers; void wait1Msec(int n) { t = n; }\n"
    "task main() { t = kNumbOfTimers + 1; wait1Msec(3); }\n",
    // a local that shadows a system name, a user struct named as a system one's member, and
    // system names referenced on several lines: the next program sees none of these references
    "typedef struct { int motor; } TUser;\n"
    "TUser u;\n"
    "task main() {\n  int motorA = 1;\n  motor[motorB] = motorA;\n"
    "  u.motor = motor[motorC];\n  wait1Msec(u.motor);\n}\n",
    // a program that reads the system include's macro and names as they are declared there
    "int t; task main() { t = kNumbOfTimers; motor[motorA] = t; wait1Msec(t); }\n",
    // an empty program
    "",
};

bool DeletesSystemSymbol(const char* pszProgram) {
    return std::strncmp(pszProgram, "#undef kNumbOfTimers", 20) == 0 ||
           std::strncmp(pszProgram, "#define kNumbOfTimers", 21) == 0;
}

constexpr char kPlatformDigits[] = {'0', '1'}; // RCX, NXT

std::string Input(char cPlatform, const char* pszProgram, char cInclude = '1') {
    return std::string(1, cPlatform) + cInclude + pszProgram;
}

std::string Outputs(CFuzzCompiler& compiler, const std::string& strInput, eCompileReset kind) {
    const auto* pData = reinterpret_cast<const uint8_t*>(strInput.data());
    return DescribeCompileOutputs(compiler.Compile(pData, strInput.size(), kind));
}

TEST(KeptSystemSymbolsTest, GiveWhatAFullBuildGivesInEveryOrder) {
    const int nPrograms = int(std::size(kPrograms));
    std::vector<int> order;
    for (int i = 0; i < nPrograms; ++i)
        order.push_back(i);
    for (int i = nPrograms - 1; i >= 0; --i)
        order.push_back(i);
    for (int i = 0; i < nPrograms; ++i)
        order.push_back(i);

    for (char cPlatform : kPlatformDigits) {
        // Each program's full build on its own, in a compiler of its own.
        std::vector<std::string> alone;
        for (const char* pszProgram : kPrograms) {
            CFuzzCompiler compiler;
            alone.push_back(Outputs(compiler, Input(cPlatform, pszProgram), eCompileReset::NewCompile));
        }
        ASSERT_NE(alone[0].find("== image"), std::string::npos) << alone[0];
        CFuzzCompiler compiler;
        for (size_t n = 0; n < order.size(); ++n) {
            const int i = order[n];
            const std::string strInput = Input(cPlatform, kPrograms[i]);
            // After a program that deleted a symbol of the system include, it is read again.
            const bool bShouldKeep = n > 0 && !DeletesSystemSymbol(kPrograms[order[n - 1]]);
            EXPECT_EQ(CanKeepSystemSymbols(nullptr), bShouldKeep) << "compile " << n;
            EXPECT_EQ(Outputs(compiler, strInput, eCompileReset::KeepSystemSymbols), alone[size_t(i)])
                << "kept, platform " << cPlatform << ", program " << i << ", compile " << n;
            EXPECT_EQ(Outputs(compiler, strInput, eCompileReset::NewCompile), alone[size_t(i)])
                << "full build after another, platform " << cPlatform << ", program " << i;
        }
    }
}

// The symbol listing with every system symbol and its references ("ViewIncludeSymbols" 4); the
// default hides them. A compiler sets the defaults when it is made.
void ListEverySymbol() {
    CSettingsWriteGuard guard;
    theSettings.ViewIncludeSymbols = 4;
}

// As the fuzz target and the IDE go: compile after compile on the kept symbols, with no full build
// between, so that what one program left on a kept symbol (its references, its uses) meets the
// next program; the listing shows the system symbols' references.
TEST(KeptSystemSymbolsTest, GiveWhatAFullBuildGivesOneKeptCompileAfterAnother) {
    const int nPrograms = int(std::size(kPrograms));
    std::vector<int> order;
    for (int i = 0; i < nPrograms; ++i)
        order.push_back(i);
    for (int i = nPrograms - 1; i >= 0; --i)
        order.push_back(i);
    for (char cPlatform : kPlatformDigits) {
        std::vector<std::string> alone;
        for (const char* pszProgram : kPrograms) {
            CFuzzCompiler compiler;
            ListEverySymbol();
            alone.push_back(Outputs(compiler, Input(cPlatform, pszProgram), eCompileReset::NewCompile));
        }
        CFuzzCompiler compiler;
        ListEverySymbol();
        for (size_t n = 0; n < order.size(); ++n) {
            const int i = order[n];
            EXPECT_EQ(Outputs(compiler, Input(cPlatform, kPrograms[i]), eCompileReset::KeepSystemSymbols),
                      alone[size_t(i)])
                << "kept, platform " << cPlatform << ", program " << i << ", compile " << n;
        }
    }
}

TEST(KeptSystemSymbolsTest, GiveWhatAFullBuildGivesOnTheFuzzersOwnSystemInclude) {
    // Its global variable takes its place before the user's; its struct's members are no names of
    // their own ("y" in the program with errors).
    CFuzzCompiler compiler(true);
    std::vector<const char*> programs(std::begin(kPrograms), std::end(kPrograms));
    programs.push_back("A task main() {}\n");
    programs.push_back("int n; task main() { nSysTimer = 1; n = nSysTimer; ClearSysTimer(); }\n");
    for (const char* pszProgram : programs) {
        const std::string strInput = Input('1', pszProgram);
        for (int n = 0; n < 2; ++n)
            EXPECT_EQ(compiler.CompareKeptWithFresh(reinterpret_cast<const uint8_t*>(strInput.data()),
                                                    strInput.size()),
                      "")
                << pszProgram << "compile " << n;
    }
}

TEST(KeptSystemSymbolsTest, AreNotKeptAcrossAChangeOfSettings) {
    const char* pszProgram = kPrograms[2];
    // Another platform, the system include off and on again, each time what a full build gives.
    std::vector<std::string> inputs, alone;
    for (char cPlatform : {'0', '1', '2'})
        for (char cInclude : {'1', '0', '1', '3'}) {
            inputs.push_back(Input(cPlatform, pszProgram, cInclude));
            // One compiler at a time: a compiler's program folder and settings are the process's.
            CFuzzCompiler compiler;
            alone.push_back(Outputs(compiler, inputs.back(), eCompileReset::NewCompile));
        }
    CFuzzCompiler compiler;
    Outputs(compiler, Input('1', pszProgram), eCompileReset::KeepSystemSymbols);
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(Outputs(compiler, inputs[i], eCompileReset::KeepSystemSymbols), alone[i])
            << "input header " << inputs[i].substr(0, kFuzzHeaderSize);
}

std::string ReadKeptInput(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(KeptSystemSymbolsTest, KeptFuzzInputsGiveWhatAFullBuildGives) {
    for (const fs::directory_entry& entry : fs::directory_iterator(FuzzRegressionsFolder())) {
        if (!entry.is_regular_file() || entry.path().extension() == ".expected")
            continue;
        const std::string strInput = ReadKeptInput(entry.path());
        if (strInput.size() < kFuzzHeaderSize)
            continue;
        CFuzzCompiler compiler;
        // Another program's compile first, on the input's platform, leaves the kept symbols.
        const std::string strBefore = std::string(1, strInput[0]) + strInput[1] + kPrograms[0];
        Outputs(compiler, strBefore, eCompileReset::KeepSystemSymbols);
        const auto* pData = reinterpret_cast<const uint8_t*>(strInput.data());
        EXPECT_EQ(compiler.CompareKeptWithFresh(pData, strInput.size()), "") << entry.path().filename();
    }
}

} // namespace
