// The compiled program as downloads and the debugger read it: a record made once from the
// program node a compile left, on the user-interface thread, and never changed after. A download
// holds its own reference from its start, so a compile while it runs can replace the syntax tree
// but not what the worker sends.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCodeSegment;

// A code segment of the program, with the segments declared inside it.
struct CCompiledSegment {
    std::string strName;
    bool bTask = false; // a task or the main body
    bool bSubroutine = false;
    int32_t nNumber = -1;      // the procedure's index; -1 without a procedure
    int32_t nCodeSize = 0;     // the instruction list's size
    std::vector<uint8_t> code; // the instructions' bytes at base 0
    std::vector<CCompiledSegment> nested;
};

// A robot file the program refers to (the NXT download sends those that need it).
struct CCompiledReferencedFile {
    std::string strFileName;
    bool bNeedsDownload = false;
};

class CCompiledProgram {
  public:
    // Which program node it was made from: a new compile makes a new one.
    uint64_t nProgramSerial = 0;
    // The code segments directly inside the program, in order.
    std::vector<CCompiledSegment> segments;
    // The code of the tasks and subroutines inside the program: what a download sends.
    int32_t nDownloadedCodeSize = 0;
    std::vector<CCompiledReferencedFile> referencedFiles;
    // The NXT program file, made for the NXT family; its builder's text when it failed.
    bool bNxtImageMade = false;
    std::vector<uint8_t> nxtImage;
    std::string strNxtImageError;
    // The task and subroutine names by number (empty where the program has none).
    std::vector<std::string> taskNames;
    std::vector<std::string> subroutineNames;

    // Empty for a number the program has no procedure of.
    std::string TaskName(int nTask) const;
    std::string SubroutineName(int nSubroutine) const;
};

// The program the last compile left (user-interface thread only): made on the first call after
// the compile, from the program node, and the same record until the program node is replaced.
// Null without a program node and while a compile runs.
std::shared_ptr<const CCompiledProgram> GetCompiledProgram();
// The driver around a compile: the record goes, and none is made from the program it is building
// (a modal box may run the event loop meanwhile).
void SetProgramCompiling(bool bCompiling);

// The NXT program file is the compiler's image of the program; a test can put its own builder in
// place (null restores the compiler's). It is used when the record is made.
using NxtImageBuilder = std::function<bool(CCodeSegment& program, std::vector<uint8_t>& image)>;
NxtImageBuilder SetNxtImageBuilder(NxtImageBuilder fnBuilder);
