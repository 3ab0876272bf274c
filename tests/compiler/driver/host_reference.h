// The host C compiler as the reference for generated programs: each program's C text (exact-width
// types, wrapping arithmetic) built by the host compiler and run, its globals' lines read back.
#pragma once
#include "tests/compiler/driver/reference_programs.h"

#include <map>
#include <string>
#include <vector>

struct HostProgram {
    std::string strEntry; // the C function that runs the program and prints its globals
    const ReferenceProgram* pProgram;
};

// Compiles every program's C text with the host compiler into one program and runs it: the lines
// each program's globals print, by entry name. Empty when the host compiler failed (the reason in
// strError). The programs make one translation unit, each with its file-scope names prefixed by
// its entry's: the host compiler's start-up per unit costs more than the programs themselves.
std::map<std::string, std::vector<std::string>> RunOnHostCompiler(const std::vector<HostProgram>& programs,
                                                                  std::string& strError);
