// The libFuzzer entry: every input is one whole compile (fuzz_compile.h says how its first two
// bytes choose the platform and the system include). One compiler and program folder serve the
// whole run, as one IDE session compiles many programs.
#include "fuzz/fuzz_compile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    static CFuzzCompiler compiler; // its folder goes at the end of the process
    compiler.Compile(pData, nSize);
    return 0;
}
