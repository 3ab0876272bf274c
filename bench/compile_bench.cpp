// The compile command on generated programs (declarations, if/while blocks, arithmetic) of
// 2,000, 20,000 and 50,000 lines. Reports lines per second and the process's peak memory; run
// each size in a process of its own (scripts/bench.sh does) so that the peak belongs to it.
#include "compiler/frontend/compile_driver.h"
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

constexpr int kGlobals = 40;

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

// A program of about nLines lines; answers the exact count.
int GenerateProgram(const std::string& strPath, int nLines) {
    std::string strText = "// generated for the compile benchmark\n";
    for (int i = 0; i < kGlobals; ++i)
        strText += "int g" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    strText += "task main()\n{\n";
    const int nHeader = kGlobals + 3;
    for (int nChunk = 0; nHeader + 12 * (nChunk + 1) + 1 <= nLines; ++nChunk)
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

void BM_CompileProgram(benchmark::State& state) {
    const int nWanted = int(state.range(0));
    const std::string strFolder = MakeFolder();
    // Defaults in memory, never the user's configuration; no system include files yet.
    SetProfileStoreForTests(nullptr);
    SerializeAllSettings(theSettings, PROFILE_RESET);
    theSettings.IncludeSystemDefinitions = 0;
    ResetProgramFolderForTests(strFolder + "/");
    InitCompileDriver();

    const std::string strPath = strFolder + "/program.c";
    const int nLines = GenerateProgram(strPath, nWanted);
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
    if (g_sourceFiles.nErrorCount || g_sourceFiles.nWarningCount) {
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
    std::filesystem::remove_all(strFolder);
}

} // namespace

BENCHMARK(BM_CompileProgram)->Arg(2000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
