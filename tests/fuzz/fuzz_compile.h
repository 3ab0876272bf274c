// One fuzz input through the whole compile command, as the libFuzzer target and the replay of
// tests/fuzz/regressions run it. The input's first byte chooses the platform (its value modulo 3:
// RCX, NXT, TETRIX), bit 0 of the second byte switches "IncludeSystemDefinitions" on and bit 1
// compiles the main file a second time, as the next Compile command does; the rest is the main
// file. Both bytes are printable in the kept inputs: "1" (0x31) is NXT with the system include
// on, "0" (0x30) is RCX with it off, "3" (0x33) compiles twice with the system include on.
//
// A CFuzzCompiler owns one temporary program folder for the whole run. Its system include file is
// the one installed beside the program when there is one, else a small one of its own, so the
// system-include path always runs. After the compile it writes the message listing with source
// lines and the symbol listings of both tables, which walk every symbol the compile left.
#pragma once
#include "tools/support/compile_helper.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The header bytes of a kept input: the platform's digit and the system-include digit.
constexpr size_t kFuzzHeaderSize = 2;

class CFuzzCompiler {
  public:
    CFuzzCompiler();
    // The compile of one input; an input shorter than the header compiles nothing.
    CompileResult Compile(const uint8_t* pData, size_t nSize);
    const std::string& GetFolder() const { return helper.GetFolder(); }

  private:
    CCompileHelper helper;
};
