// The compile command as the shell runs it: ResetCompiler before every compile, RunCompiler to
// make a new program node and compile the main file, and CompileDocument, which does both and
// tells the user the outcome. Here too are the two interfaces the driver calls outward: code
// generation (passes 1 and 2, the constant pool, the code sizes), which registers itself when it
// exists, and the shell (status bar, robot window, wait cursor, error list), which the
// application registers and tests replace.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <string>
#include <vector>

class CProgramNode;
class CBlockStatement;
class CSourceFile;
class CDocumentWithText;

// What the driver needs of code generation. Without a registered implementation no code is
// made: a compile without errors ends after pass 0 (and the unreferenced-symbol pass).
class ICodeGeneration {
  public:
    virtual ~ICodeGeneration() = default;
    // Whether passes 1 and 2 can run.
    virtual bool CanGenerateCode() const { return false; }
    // The generated code of every segment of the program goes.
    virtual void ReleaseCode(CProgramNode& /*program*/) {}
    // g_nTempSequence and the temporary-allocation counter back to 0 (at the start of each pass).
    virtual void ResetPassCounters() {}
    // Bytes of variable memory the program needs (before each code-generation pass).
    virtual int32_t ComputeProgramMemorySize(CProgramNode& /*program*/) { return 0; }
    // One code-generation walk over every code segment in the current pass (nCompilePass).
    virtual void RunCodeGenerationPass(CProgramNode& /*program*/) {}
    // The constant pool listed at the program when no task took it.
    virtual void ListConstantPool(CProgramNode& /*program*/) {}
    virtual void ClearConstantPool() {}
    virtual int32_t GetConstantPoolSize() { return 0; }
    // Bytes of code of the whole program.
    virtual int32_t GetCodeSize(CProgramNode& /*program*/) { return 0; }
    // The code size of one task's or procedure's segment (0 without code).
    virtual int32_t GetSegmentCodeSize(const CBlockStatement* /*pSegment*/) { return 0; }
    // The position of the instruction of that serial among the program's code.
    virtual bool FindSerialPosition(CProgramNode& /*program*/, uint32_t /*nSerial*/,
                                    CSourcePosition& /*posOut*/) {
        return false;
    }
    // The syntax-tree dump of the whole program.
    virtual void DumpSyntaxTree(CProgramNode& /*program*/, CDocumentWithText* /*pDocument*/) {}
    // The assembly listing with its error messages (the program listing without a main file).
    virtual void WriteAssemblyListing(CDocumentWithText* /*pDocument*/) {}
    // Pass 2 emitters the configuration block's set-up code uses.
    virtual void EmitAssignConstant(int /*nSourceType*/, int /*nIndex*/, int /*nConstant*/,
                                    const CSourcePosition& /*position*/) {}
    virtual void EmitGenericOpcode(const std::string& /*strMnemonic*/, const std::vector<uint8_t>& /*bytes*/,
                                   const std::vector<std::string>& /*operandTexts*/,
                                   const CSourcePosition& /*position*/) {}
};
// Null restores the default (no code generation); answers the one replaced (null for the default).
ICodeGeneration* SetCodeGeneration(ICodeGeneration* pGeneration);
ICodeGeneration& CodeGeneration();

// What the compile command needs of the application shell.
class ICompileShell {
  public:
    virtual ~ICompileShell() = default;
    // The status bar's compile summary ("No compile errors", "%d Errors, %d Warnings").
    virtual void ShowCompileSummary(const std::string& /*strText*/) {}
    // A compile that made no code because of errors tells the user so.
    virtual void ShowCompileFailure(const std::string& /*strText*/) {}
    // The robot communication window closes before a compile.
    virtual void CloseRobotWindow() {}
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // The document the compile statistics go to (the error list); null for none.
    virtual CDocumentWithText* GetStatisticsDocument() { return nullptr; }
    // The document the compile reads its configuration block from (SetCurrentProgramDocument).
    virtual const CDocumentWithText* GetCurrentProgramDocument() { return nullptr; }
};
// Null restores the default (does nothing); answers the one replaced (null for the default).
ICompileShell* SetCompileShell(ICompileShell* pShell);
ICompileShell& CompileShell();

// The compile command, in order: ResetCompiler(NewCompile), RunCompiler(main file).
// The robot window closed, then the per-compile state reset (compile_state.h): before every
// compile with NewCompile, at exit with ShutDown.
void ResetCompiler(eCompileReset kind);
// Clears the constant pool, replaces the program node and compiles the main file (a full build).
// Answers BuildSyntax's result: false when the file could not be opened or no code was made.
bool RunCompiler(CSourceFile* pMainFile);
// The compile command: ResetCompiler, RunCompiler, the statistics and summary, and "Code
// generation not performed. Errors during compilation." when errors prevented code generation.
bool CompileDocument(CSourceFile* pMainFile);

// The text a failed compile shows.
extern const char kCodeGenerationNotPerformed[];

// Registers the driver's answers with the parts below it (statistics in the message listing, the
// compiled program's serial finder, the configuration block's program services). RunCompiler
// does it; start-up may do it earlier.
void InstallCompileDriverServices();
// Start-up of the compiler as the application does it once: the compiler's tables, the parser's
// tables and the driver's services.
void InitCompileDriver();
// Exit: the per-compile state shut down (the program node and the tables deleted), then
// ShutdownCompiler.
void ShutdownCompileDriver();
