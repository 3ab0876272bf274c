// The compile command on generated programs (declarations, if/while blocks, arithmetic) of
// 2,000, 20,000 and 50,000 lines. Reports lines per second and the process's peak memory; run
// each size in a process of its own (scripts/bench.sh does) so that the peak belongs to it.
// BM_CompileOptimiser is the A/B of the optimiser: the same programs with the optimiser off, with
// the default switches and with every switch on.
#include "compiler/codegen/optimiser.h"
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/source_file_list.h"
#include "core/paths.h"
#include "core/profile_store.h"
#include "core/settings.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// As bench/whole_compile.py: the RCX's 32 variables leave the peer room for a local and a temporary.
constexpr int kGlobals = 30;

// One block of twelve lines using the globals.
void AppendChunk(std::string& strText, int nChunk) {
    const std::string a = "g" + std::to_string(nChunk % kGlobals);
    const std::string b = "g" + std::to_string((nChunk * 7 + 3) % kGlobals);
    strText += "  {\n";
    strText += "    int nLocal = " + a + " + " + std::to_string(nChunk % 97) + ";\n";
    strText += "    nLocal = nLocal * 3 - " + b + " / 2;\n";
    strText += "    if (nLocal > 100)\n";
    strText += "    {\n";
    strText += "      " + a + " = nLocal - 100;\n";
    strText += "    }\n";
    strText += "    while (" + b + " < 10)\n";
    strText += "    {\n";
    strText += "      " + b + " = " + b + " + 1;\n";
    strText += "    }\n";
    strText += "  }\n";
}

// Chunks per subroutine of the split program: every code segment stays well inside its 64 KB.
constexpr int kChunksPerSubroutine = 32;

// A program of about nLines lines; answers the exact count. Split, the chunks fill subroutines
// that task main calls in turn (the A/B runs of the optimiser, whose passes work per segment);
// else they all stand in task main.
int GenerateProgram(const std::string& strPath, int nLines, bool bSplit = false) {
    std::string strText = "// generated for the compile benchmark\n";
    for (int i = 0; i < kGlobals; ++i)
        strText += "int g" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    int nLinesSoFar = kGlobals + 1;
    int nSubroutines = 0;
    if (bSplit) {
        for (int nChunk = 0; nLinesSoFar + 12 + 4 + 3 <= nLines; ++nChunk) {
            if (nChunk % kChunksPerSubroutine == 0) {
                if (nChunk > 0)
                    strText += "}\n";
                strText += "void f" + std::to_string(nSubroutines++) + "()\n{\n";
                nLinesSoFar += 4; // its head, its end and its call
            }
            AppendChunk(strText, nChunk);
            nLinesSoFar += 12;
        }
        if (nSubroutines > 0)
            strText += "}\n";
    }
    strText += "task main()\n{\n";
    for (int i = 0; i < nSubroutines; ++i)
        strText += "  f" + std::to_string(i) + "();\n";
    const int nHeader = kGlobals + 3;
    for (int nChunk = 0; !bSplit && nHeader + 12 * (nChunk + 1) + 1 <= nLines; ++nChunk)
        AppendChunk(strText, nChunk);
    strText += "}\n";
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strText;
    int nCount = 0;
    for (char c : strText)
        nCount += c == '\n';
    return nCount;
}

std::string MakeFolder() {
    std::string strTemplate = (std::filesystem::temp_directory_path() / "veltra-bench-XXXXXX").string();
    const char* pszFolder = ::mkdtemp(strTemplate.data());
    return pszFolder ? pszFolder : "";
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes
}

// Optimiser modes of the A/B run.
enum { kOptimiserOff = 0, kOptimiserDefaults = 1, kOptimiserAll = 2 };

void RunCompile(benchmark::State& state, int nMode, bool bSplit) {
    const int nWanted = int(state.range(0));
    const std::string strFolder = MakeFolder();
    // Defaults in memory, never the user's configuration; no system include files yet.
    SetProfileStoreForTests(nullptr);
    SerializeAllSettings(theSettings, PROFILE_RESET);
    theSettings.IncludeSystemDefinitions = 0;
    ResetProgramFolderForTests(strFolder + "/");
    InitCompileDriver();
    SetOptimiserEnabled(nMode != kOptimiserOff);
    if (nMode == kOptimiserAll)
        PutOptimizationFlags(theSettings, COptimizationFlags{1, 1, 1, 1, 1, 1, 1, 1, 1});

    const std::string strPath = strFolder + "/program.c";
    const int nLines = GenerateProgram(strPath, nWanted, bSplit);
    CSourceFile* pMain = OpenSourceDocument(strPath);
    if (!pMain) {
        state.SkipWithError("cannot read the generated program");
        return;
    }
    // The first compile of a fresh process, as a user's first F7 meets it: nothing warmed yet.
    const auto firstStart = std::chrono::steady_clock::now();
    CompileDocument(pMain);
    const std::chrono::duration<double, std::milli> firstCompile =
        std::chrono::steady_clock::now() - firstStart;
    if (TheCompilation().sourceFiles.nErrorCount || TheCompilation().sourceFiles.nWarningCount) {
        state.SkipWithError("the generated program does not compile cleanly");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CompileDocument(pMain));

    state.counters["lines"] = nLines;
    state.counters["lines/s"] =
        benchmark::Counter(double(nLines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["first_ms"] = firstCompile.count();
    ShutdownCompileDriver();
    DeleteLoadedSourceFiles();
    SetOptimiserEnabled(true);
    std::filesystem::remove_all(strFolder);
}

void BM_CompileProgram(benchmark::State& state) {
    RunCompile(state, kOptimiserDefaults, false);
}

void BM_CompileOptimiser(benchmark::State& state) {
    RunCompile(state, int(state.range(1)), true);
}

} // namespace

BENCHMARK(BM_CompileProgram)->Arg(2000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileOptimiser)
    ->ArgsProduct({{2000, 20000, 50000}, {kOptimiserOff, kOptimiserDefaults, kOptimiserAll}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
