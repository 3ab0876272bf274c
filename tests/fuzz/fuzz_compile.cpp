#include "fuzz/fuzz_compile.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "core/compile_message.h"
#include "core/settings.h"
#include "core/veltra_doc.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kPlatforms[] = {0, 1, 15}; // RCX, NXT, TETRIX

// Used when no system include file is installed beside the program: a little of each kind of
// declaration the real one holds, so that system symbols, intrinsics and macros take part.
constexpr const char kOwnSystemInclude[] =
    "typedef enum { sourceVariable = 0, sourceConstant = 2, sourceTimer = 1 } TOpCodeSourceTypes;\n"
    "typedef enum { motorA, motorB, motorC } tMotor;\n"
    "typedef enum { S1, S2, S3, S4 } tSensors;\n"
    "intrinsic int variable(motor, 4, 3, tMotor);\n"
    "intrinsic int function(SensorValue, 5, 4);\n"
    "intrinsic void wait1Msec(int nTime) asm(0x43, variable(nTime));\n"
    "const int kMaxSpeed = 100;\n"
    "#define SYSTEM_DEFINED 1\n"
    "#define min2(a, b) ((a) < (b) ? (a) : (b))\n"
    "int nSysTimer;\n"
    "inline void ClearSysTimer() { nSysTimer = 0; }\n"
    "typedef struct { int x; int y; } TPoint;\n";

// A user include file beside the main file, for "#include" lines.
constexpr const char kUserInclude[] = "// robot.h\n"
                                      "#define ROBOT_SPEED 40\n"
                                      "int nRobotCount;\n"
                                      "void SetRobotCount(int n) { nRobotCount = n; }\n";

std::string InstalledSystemInclude() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::string();
    std::ifstream file(exe.parent_path() / "Includes" / "VeltraIncludes.h", std::ios::binary);
    if (!file)
        return std::string();
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

CFuzzCompiler::CFuzzCompiler() {
    std::string strInclude = InstalledSystemInclude();
    helper.AddFile("Includes/VeltraIncludes.h", strInclude.empty() ? kOwnSystemInclude : strInclude);
    helper.AddFile("robot.h", kUserInclude);
}

CompileResult CFuzzCompiler::Compile(const uint8_t* pData, size_t nSize) {
    if (nSize < kFuzzHeaderSize)
        return CompileResult();
    {
        CSettingsWriteGuard guard;
        theSettings.PlatformType = kPlatforms[pData[0] % 3];
        theSettings.IncludeSystemDefinitions = pData[1] & 1;
    }
    helper.ResetSourceFiles();
    helper.AddFile("main.c", std::string(reinterpret_cast<const char*>(pData) + kFuzzHeaderSize,
                                         nSize - kFuzzHeaderSize));
    CompileResult result = helper.Compile("main.c");
    if (pData[1] & 2) // the next Compile command, which reuses what the first kept of the system files
        result = helper.Compile("main.c");

    CVeltraDoc listing;
    WriteCompileMessageListing(&listing, true);
    WriteSymbolListing(pGlobalSymbolTable, &listing);
    WriteSymbolListing(pMacroSymbolTable, &listing);
    return result;
}
