// The compiler's per-compile state: every global that a compile reads and changes, declared here
// together (each keeps its name and is defined in the file of the code that owns it), and the one
// reset that sets them all back. The compile driver resets before every compile
// (eCompileReset::NewCompile), BuildSyntax at its start keeps only what the system include files
// declared (eCompileReset::KeepSystemSymbols), and the exit deletes what the compiler made
// (eCompileReset::ShutDown). Tests use the same reset, so that one process compiles many times
// with the same result. State added to the compiler later is declared and reset here too.
#pragma once
#include <cstdint>

class CBlockStatement;
class CCodeSegment;
class CGlobalSymbolTable;
class CMacroSymbolTable;
class CPreprocessor;
class CProgramNode;
class CSourceFileList;
class CSymbol;
class CSymbolTable;
class CTokenSource;
struct CCodeGenState;
struct CCompileFields;
struct CGlobalNameMaps;
struct CKeptSystemNodes;
struct CParserState;
struct CProgramCounters;

// ---- the program and its tables ------------------------------------------------------------------

// The current program; replaced by the compile command before every compile.
extern CProgramNode* pProgramNode;
// The block that stands for the compiled program (the program node); null when there is none.
extern CBlockStatement* pProgramNodeBlock;
// The system include file's top-level statements kept across a compile.
extern CKeptSystemNodes g_keptSystemNodes;
extern CSymbolTable* pCurrentSymbolTable;
extern CGlobalSymbolTable* pGlobalSymbolTable;
extern CMacroSymbolTable* pMacroSymbolTable;
// The system header's "TOpCodeSourceTypes" enum, once it is declared.
extern CSymbol* pSourceTypesEnum;
// The one preprocessor of the run (made with the compiler's tables).
extern CPreprocessor* pPreprocessor;
// The one source-file registry: files, messages and their counts.
extern CSourceFileList g_sourceFiles;

// ---- where the compile stands --------------------------------------------------------------------

// The compile pass: 0 "BuildSyntax", 1 "Assign Addresses", 2 "Emit Code"; -1 outside a compile.
extern int nCompilePass;
// The token source the parser and the message functions read; the preprocessor during a compile.
extern CTokenSource* pCurrentTokenSource;
// The innermost block being parsed or generated.
extern CBlockStatement* pCurrentScope;
// The code segment of task number 0, found after parsing; null before.
extern CCodeSegment* pMainTaskSegment;
// What the parser keeps from one declaration to the next (once-only notes, limits).
extern CParserState g_parserState;
// What the program's pragmas and configuration set (camera, competition, durations).
extern CCompileFields g_compileFields;
// Task, subroutine and variable counts of the program.
extern CProgramCounters g_programCounters;

// Code generation's: the task and subroutine tables, the flow stamp, the constant pool and the
// temporaries' sequence counter (compiler/codegen/codegen_state.h).
extern CCodeGenState g_codeGenState;

// ---- counters behind generated names and scope identifiers -----------------------------------------

// The numbers in the provisional names "typedefName%04d" and "structName%04d".
extern int g_nTypedefNameCounter;
extern int g_nStructNameCounter;
// The next scope identifier handed out (the first is 1001).
extern int32_t nNextScopeId;
constexpr int32_t kFirstScopeIdBase = 1000;

// ---- the symbol listing's maps ----------------------------------------------------------------------

extern CGlobalNameMaps g_globalNameMaps;
constexpr int kOperandNameSourceTypes = 64;
constexpr int kOperandNameValues = 105;
extern CSymbol* g_apOperandNames[kOperandNameSourceTypes][kOperandNameValues];

// ---- the one reset ------------------------------------------------------------------------------------

enum class eCompileReset {
    // Before every compile: the last program's statements, kept nodes and symbols go, the
    // precompiled-header cache is emptied, every counter starts again and the built-in parameter
    // functions are declared anew.
    NewCompile,
    // The start of BuildSyntax, and between two compiles that reuse the system include files:
    // their symbols and statements stay (the symbols' references back to their declaration), and
    // everything the user's program left goes: its symbols, the name maps, the parser's and the
    // pragmas' state, the counters and code generation's tables. The counters, notes and pragma
    // values the system include file left are set again as it left them, so that a compile that
    // keeps the system symbols gives what a full build gives.
    KeepSystemSymbols,
    // At exit, and between tests: as NewCompile without the built-in functions, and then the
    // program node, the symbol tables and the preprocessor are deleted.
    ShutDown,
};
void ResetCompileState(eCompileReset kind);

// The state the system include file leaves once it is read in a full build (the preprocessor
// records it when the file's frame ends) and the compile options it was read under. NewCompile
// and ShutDown forget it. True when it was recorded and the platform, the feature mask, the
// optimisation level and "IncludeSystemDefinitions" of the options are still those it was read
// under, and no symbol of the file has gone since.
// ForgetSystemIncludeState: a user's program changed a symbol of a system include file, so the
// next compile reads the file again.
void RecordSystemIncludeState();
void ForgetSystemIncludeState();
bool HasSystemIncludeState();

// Cheap checks at the phase boundaries, firing in the checked build only. Where the parse ends:
// every parse level closed, the symbol table back at the program's global level 1, no messages
// held back. Where the compile ends: the same with the program's level closed too (level 0).
void CheckParseEndInvariants();
void CheckCompileEndInvariants();
