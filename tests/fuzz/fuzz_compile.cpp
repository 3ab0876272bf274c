#include "fuzz/fuzz_compile.h"

#include "compiler/codegen/assembly_listing.h"
#include "compiler/codegen/nxt_program_image.h"
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/constant_pool.h"
#include "core/compile_message.h"
#include "core/settings.h"
#include "core/veltra_doc.h"

#include <cstdio>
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

void AppendDocument(std::string& strText, const char* pszTitle, const CVeltraDoc& document) {
    strText += "== ";
    strText += pszTitle;
    strText += '\n';
    for (int i = 0; i < document.GetLineCount(); ++i) {
        strText += document.GetLineString(i);
        strText += '\n';
    }
}

void AppendBytes(std::string& strText, const std::vector<uint8_t>& bytes) {
    char szByte[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(szByte, sizeof szByte, "%02X", bytes[i]);
        strText += szByte;
        strText += (i % 32 == 31) ? '\n' : ' ';
    }
    strText += '\n';
}

// The first line where the two texts part, with a few lines of each from there.
std::string FirstDifference(const std::string& strKept, const std::string& strFresh) {
    std::istringstream kept(strKept), fresh(strFresh);
    std::string strKeptLine, strFreshLine;
    for (int nLine = 1;; ++nLine) {
        const bool bKept = bool(std::getline(kept, strKeptLine));
        const bool bFresh = bool(std::getline(fresh, strFreshLine));
        if (!bKept && !bFresh)
            return std::string();
        if (bKept == bFresh && strKeptLine == strFreshLine)
            continue;
        std::string strText = "outputs part at line " + std::to_string(nLine) + "\nkept:  ";
        strText += bKept ? strKeptLine : std::string("(end)");
        strText += "\nfresh: ";
        strText += bFresh ? strFreshLine : std::string("(end)");
        return strText + "\n";
    }
}

// The symbol listing's lines that the input can change: its own symbols, and the system symbols
// it referenced. A kept system symbol's line is the same for every input that leaves it alone, and
// the listing of every symbol goes with each comparison of a kept compile with a full build.
void WriteInputSymbolListing(CSymbolTable* pTable, CDocumentWithText* pDocument) {
    if (!pTable)
        return;
    for (CSymbol* pSymbol = pTable->GetFirstSymbol(); pSymbol; pSymbol = pTable->GetNextSymbol()) {
        bool bListed = !pSymbol->bInSystemFile;
        for (const CSymbolReference* pRef = pSymbol->GetReferences(); pRef && !bListed; pRef = pRef->pNext)
            bListed = pRef->nFileIndex != pSymbol->posDeclared.nFileIndex;
        if (bListed)
            WriteSymbolListingLine(pSymbol, pDocument);
    }
}

} // namespace

std::string DescribeCompileOutputs(const CompileResult& result) {
    std::string strText = "errors " + std::to_string(result.nErrors) + " warnings " +
                          std::to_string(result.nWarnings) + " information " +
                          std::to_string(result.nInformation) + " highest " +
                          std::to_string(result.nHighestSeverity) + "\n";
    for (const MessageRow& row : result.messages)
        strText += FormatMessageRow(row) + '\n';
    CVeltraDoc messages;
    WriteCompileMessageListing(&messages, true);
    AppendDocument(strText, "messages", messages);
    CVeltraDoc symbols;
    WriteSymbolListing(TheCompilation().pGlobalSymbolTable, &symbols);
    WriteSymbolListing(TheCompilation().pMacroSymbolTable, &symbols);
    AppendDocument(strText, "symbols", symbols);
    if (!TheCompilation().pProgramNode)
        return strText;
    CVeltraDoc assembly;
    DrawAssemblyListing(&assembly);
    AppendDocument(strText, "assembly", assembly);
    CVeltraDoc memory;
    TheCompilation().pProgramNode->DumpMemoryMap(&memory);
    AppendDocument(strText, "memory map", memory);
    if (result.nErrors > 0)
        return strText;
    strText += "== image\n";
    if (GetPlatformType() == 0) {
        for (const RcxSegmentImage& segment : CollectRcxSegmentImages()) {
            strText += segment.strName + (segment.bTask ? " task " : " subroutine ") +
                       std::to_string(segment.nNumber) + '\n';
            AppendBytes(strText, segment.bytes);
        }
        std::vector<uint8_t> pool;
        for (int32_t i = 0; i < GetConstantPoolSize(); ++i)
            pool.push_back(GetPoolByte(i));
        strText += "constant pool\n";
        AppendBytes(strText, pool);
    } else {
        std::vector<uint8_t> image;
        std::string strError;
        if (MakeNxtProgramImage(image, strError))
            AppendBytes(strText, image);
        else
            strText += "no image: " + strError + '\n';
    }
    return strText;
}

CFuzzCompiler::CFuzzCompiler(bool bOwnSystemInclude) {
    const std::string strInclude = bOwnSystemInclude ? std::string() : InstalledSystemInclude();
    helper.AddFile("Includes/VeltraIncludes.h", strInclude.empty() ? kOwnSystemInclude : strInclude);
    helper.AddFile("robot.h", kUserInclude);
}

CompileResult CFuzzCompiler::CompileMain(eCompileReset kind, bool bCollect) {
    if (bCollect)
        return helper.Compile("main.c", kind);
    // The compile command alone: the rows and the plain listing the helper collects would only be
    // thrown away, and cost as much as a compile on the kept symbols.
    helper.StartCompileDriver();
    if (CSourceFile* pMain = OpenSourceDocument(helper.PathOf("main.c")))
        CompileDocument(pMain, kind);
    return CompileResult();
}

CompileResult CFuzzCompiler::Compile(const uint8_t* pData, size_t nSize, eCompileReset kind) {
    return Run(pData, nSize, kind, true);
}

void CFuzzCompiler::Fuzz(const uint8_t* pData, size_t nSize) {
    Run(pData, nSize, eCompileReset::KeepSystemSymbols, false);
}

CompileResult CFuzzCompiler::Run(const uint8_t* pData, size_t nSize, eCompileReset kind, bool bCollect) {
    if (nSize < kFuzzHeaderSize)
        return CompileResult();
    {
        CSettingsWriteGuard guard;
        theSettings.PlatformType = kPlatforms[pData[0] % 3];
        theSettings.IncludeSystemDefinitions = pData[1] & 1;
    }
    // The main file is read from disk each time (the document of the last input goes), the
    // system include file and robot.h stay loaded as the compiler keeps them.
    delete ReleaseLoadedSourceFile(helper.PathOf("main.c"));
    helper.AddFile("main.c", std::string(reinterpret_cast<const char*>(pData) + kFuzzHeaderSize,
                                         nSize - kFuzzHeaderSize));
    CompileResult result = CompileMain(kind, bCollect);
    if (pData[1] & 2) // the next Compile command, which reuses what the first kept of the system files
        result = CompileMain(kind, bCollect);

    CVeltraDoc listing;
    WriteCompileMessageListing(&listing, true);
    WriteInputSymbolListing(TheCompilation().pGlobalSymbolTable, &listing);
    WriteInputSymbolListing(TheCompilation().pMacroSymbolTable, &listing);
    return result;
}

std::string CFuzzCompiler::CompareKeptWithFresh(const uint8_t* pData, size_t nSize) {
    const std::string strKept =
        DescribeCompileOutputs(Compile(pData, nSize, eCompileReset::KeepSystemSymbols));
    const std::string strFresh = DescribeCompileOutputs(Compile(pData, nSize, eCompileReset::NewCompile));
    return FirstDifference(strKept, strFresh);
}
