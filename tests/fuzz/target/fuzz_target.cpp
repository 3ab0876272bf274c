// The libFuzzer entry: every input is one whole compile (fuzz_compile.h says how its first two
// bytes choose the platform and the system include). One compiler and program folder serve the
// whole run, as one IDE session compiles many programs: each compile keeps the system include's
// symbols of the last full build where it may. Every 1,024th input (every one with
// VELTRA_FUZZ_COMPARE=1) is compiled on the kept symbols and by a full build as well, and a
// difference between the two aborts the run, so that it lands among the crashes. The two compiles
// and their outputs cost tens of compiles on kept symbols: compared every 64th they took an eighth
// of the run on small inputs.
//
// Leaks: what a compile keeps lives until the next input's compile frees it, so an input's own
// count of allocations and frees says nothing, and libFuzzer's per-input leak detection (which
// runs such an input a second time) is off in scripts/fuzz.sh. Instead every 256th input asks the
// leak sanitizer for memory nothing points at any more, and aborts when it finds some.
#include "compiler/driver/compile_driver.h"
#include "fuzz/fuzz_compile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VELTRA_FUZZ_LEAK_CHECK 1
#endif
#endif

namespace {

void CheckForLeaks() {
#ifdef VELTRA_FUZZ_LEAK_CHECK
    static unsigned nInputs = 0;
    if (++nInputs % 256 == 0 && __lsan_do_recoverable_leak_check() != 0) {
        std::fprintf(stderr, "Memory leaked in the last 256 inputs (the report above names where)\n");
        std::abort();
    }
#endif
}

} // namespace

// The compiler starts first, as in every program that compiles.
extern "C" int LLVMFuzzerInitialize(int* /*pArgc*/, char*** /*pArgv*/) {
    InstallCompilerServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    static CFuzzCompiler compiler; // its folder goes at the end of the process
    static const char* pszCompare = std::getenv("VELTRA_FUZZ_COMPARE");
    static const bool bCompareEvery = pszCompare && std::strcmp(pszCompare, "1") == 0;
    static unsigned nInputs = 0;
    if (bCompareEvery || nInputs++ % 1024 == 0) {
        const std::string strDifference = compiler.CompareKeptWithFresh(pData, nSize);
        if (!strDifference.empty()) {
            std::fprintf(stderr, "A compile on the kept system symbols differs from a full build: %s",
                         strDifference.c_str());
            std::abort();
        }
    } else {
        compiler.Fuzz(pData, nSize);
    }
    CheckForLeaks();
    return 0;
}
