// One fuzz input through the whole compile command, as the libFuzzer target and the replay of
// tests/fuzz/regressions run it. The input's first byte chooses the platform (its value modulo 3:
// RCX, NXT, TETRIX), bit 0 of the second byte switches "IncludeSystemDefinitions" on and bit 1
// compiles the main file a second time, as the next Compile command does; the rest is the main
// file. Both bytes are printable in the kept inputs: "1" (0x31) is NXT with the system include
// on, "0" (0x30) is RCX with it off, "3" (0x33) compiles twice with the system include on.
//
// A CFuzzCompiler owns one temporary program folder for the whole run. Its system include file is
// the one installed beside the program when there is one, else a small one of its own, so the
// system-include path always runs. Compiles keep the system include's symbols from one input to
// the next where the compile command allows it (CanKeepSystemSymbols), as the IDE does between
// compiles; CompareKeptWithFresh checks that this gives what a full build gives. After the
// compile it writes the message listing with source lines and, of both symbol tables, the
// listing lines of the input's own symbols and of the system symbols it referenced.
#pragma once
#include "support/compile_helper.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The header bytes of a kept input: the platform's digit and the system-include digit.
constexpr size_t kFuzzHeaderSize = 2;

// Everything a compile leaves for the user and the robot, as text: the counts, the message
// listing with source lines, both symbol listings, the assembly listing, the memory map, and the
// program's bytes (the NXT image, or the RCX segments and the constant pool) in hex.
std::string DescribeCompileOutputs(const CompileResult& result);

class CFuzzCompiler {
  public:
    // With bOwnSystemInclude the small system include file of its own, even where one is installed.
    explicit CFuzzCompiler(bool bOwnSystemInclude = false);
    // The compile of one input; an input shorter than the header compiles nothing. NewCompile
    // makes every compile a full build.
    CompileResult Compile(const uint8_t* pData, size_t nSize,
                          eCompileReset kind = eCompileReset::KeepSystemSymbols);
    // The same compile on the kept system symbols, with the same listings written, but no result
    // collected: the fuzz target's every input.
    void Fuzz(const uint8_t* pData, size_t nSize);
    // The input compiled on the kept system symbols and then by a full build: empty when both
    // give the same outputs (DescribeCompileOutputs), else both outputs' first differing lines.
    std::string CompareKeptWithFresh(const uint8_t* pData, size_t nSize);
    const std::string& GetFolder() const { return helper.GetFolder(); }

  private:
    CompileResult Run(const uint8_t* pData, size_t nSize, eCompileReset kind, bool bCollect);
    CompileResult CompileMain(eCompileReset kind, bool bCollect);

    CCompileHelper helper;
};
