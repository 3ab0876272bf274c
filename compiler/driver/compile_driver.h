// The compile command as the shell runs it: ResetCompiler before every compile, RunCompiler to
// make a new program node and compile the main file, and CompileDocument, which does both and
// tells the user the outcome. The two interfaces the driver calls outward (code generation and
// the shell) are in compile_interfaces.h.
#pragma once
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_state.h"

class CSourceFile;

// The compile command, in order: ResetCompiler(NewCompile), RunCompiler(main file).
// The robot window closed, then the per-compile state reset (compile_state.h): before every
// compile with NewCompile, at exit with ShutDown.
void ResetCompiler(eCompileReset kind);
// Takes the compile options from the settings (compiler/ir/compile_options.h) unless the compile
// command already did, clears the constant pool, replaces the program node, keeps only the system
// include files' symbols (CCompilation::KeepSystemSymbols) and compiles the main file: a full
// build, or with KeepSystemSymbols a compile on the system symbols the last one kept. Answers
// false when the file could not be opened or no code was made.
bool RunCompiler(CSourceFile* pMainFile, eCompileReset kind = eCompileReset::NewCompile);
// The compile command, on the compile options taken at its start: ResetCompiler, RunCompiler,
// the statistics and summary, and "Code generation not performed. Errors during compilation."
// when errors prevented code generation.
// With KeepSystemSymbols the system include file is not read again when CanKeepSystemSymbols
// allows it (the user's program and everything it left go); otherwise it is a full build.
bool CompileDocument(CSourceFile* pMainFile, eCompileReset kind = eCompileReset::NewCompile);
// True when the last full build read the system include file without a message, under the
// platform, feature mask, optimisation level and "IncludeSystemDefinitions" of now, and every
// system include file it read is still open, unchanged and not the main file; no feature include
// file may have taken part (those are read by every compile).
bool CanKeepSystemSymbols(const CSourceFile* pMainFile);

// The text a failed compile shows.
extern const char kCodeGenerationNotPerformed[];

// Registers the driver's answer with the configuration block (the compiled program's
// configuration and emitters). RunCompiler does it; start-up may do it earlier.
void InstallCompileDriverServices();
// The first thing a program that compiles does (the IDE, the probe, the tests' main, the
// benchmarks): the compile object made and what the front end and code generation answer
// across the libraries below them (the instructions' code context, the syntax objects' source
// files, the operands' names). Nothing is installed by a static initialiser, so what a program
// gets does not hang on which objects the linker took in. Again is harmless.
void InstallCompilerServices();
// Start-up of the compiler as the application does it once, after the settings are read: the
// compiler's services, its tables, the parser's tables and the driver's services.
void InitCompileDriver();
// Exit: the per-compile state shut down (the program node and the tables deleted), then
// ShutdownCompiler.
void ShutdownCompileDriver();
