// The compiler's per-compile state: one object (CCompilation) holding what a compile reads and
// changes, reached through TheCompilation(), and the one reset. Before every full build the driver
// makes a new compilation (eCompileReset::NewCompile), then keeps only what the system include
// files declared (CCompilation::KeepSystemSymbols, also between compiles that reuse them), and the
// exit deletes what the compiler made, and the compilation (eCompileReset::ShutDown). Tests use the
// same reset, so that one process compiles many times with the same result. State added to the
// compiler later is a member here too. The object is made and reset in compile_reset.cpp, on the
// front end's top floor, since it holds and resets the state of every module above this one; it
// is made at start-up and by each reset, never on first use.
#pragma once
#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

class CBlockStatement;
class CCodeSegment;
class CGlobalSymbolTable;
class CMacroSymbolTable;
class CPreprocessor;
class CProcedureSymbol;
class CProgramNode;
class CSourceFileList;
class CSymbol;
class CSymbolTable;
class CTokenSource;
struct CCompileFields;
struct CGlobalNameMaps;
struct CKeptSystemNodes;
struct CParserState;
struct CProgramCounters;
struct CSystemIncludeState;

constexpr int32_t kFirstScopeIdBase = 1000;
constexpr int kOperandNameSourceTypes = 64;
constexpr int kOperandNameValues = 105;

// A part of the compile that a later phase owns (code generation's tables); the compile keeps it
// without knowing its layout, and it goes with the compile.
class CCompilationPart {
  public:
    virtual ~CCompilationPart() = default;
};

// The procedures whose bodies a walk over calls has entered. A walk answers "yes" as soon as any
// part does, so a body already entered (finished with "no", or still being walked) adds nothing
// when it is met again.
//
// Each body recurses once more: a chain deeper than kMaxBodyWalkDepth is reported (once a walk)
// instead of running out of stack. The Fatal message leaves the program without code, so what the
// cut walk answers only decides the follow-on messages: "no" adds none.
struct CBodyWalk {
    int nDepth = 0;
    bool bDepthReported = false;
    std::vector<const CProcedureSymbol*> entered;

    bool Enter(const CProcedureSymbol* pProcedure);
};

// One compile: every object and counter a compile reads and changes. The current one is reached
// through TheCompilation(); the objects it owns are made with it.
class CCompilation {
  public:
    CCompilation();
    ~CCompilation();
    CCompilation(const CCompilation&) = delete;
    CCompilation& operator=(const CCompilation&) = delete;

    // The start of a compile, and between two compiles that reuse the system include files (what
    // eCompileReset::KeepSystemSymbols says).
    void KeepSystemSymbols();

  private:
    struct CParts;
    std::unique_ptr<CParts> m_pParts; // first: the references below are bound to it

  public:
    // ---- the program and its tables ----

    // The current program; replaced by the compile command before every compile.
    CProgramNode* pProgramNode = nullptr;
    // The block that stands for the compiled program (the program node); null when there is none.
    CBlockStatement* pProgramNodeBlock = nullptr;
    // The system include file's top-level statements kept across a compile.
    CKeptSystemNodes& keptSystemNodes;
    CSymbolTable* pCurrentSymbolTable = nullptr;
    CGlobalSymbolTable* pGlobalSymbolTable = nullptr;
    CMacroSymbolTable* pMacroSymbolTable = nullptr;
    // The system header's "TOpCodeSourceTypes" enum, once it is declared.
    CSymbol* pSourceTypesEnum = nullptr;
    // The one preprocessor of the run (made with the compiler's tables).
    CPreprocessor* pPreprocessor = nullptr;
    // The one source-file registry: files, messages and their counts.
    CSourceFileList& sourceFiles;

    // ---- where the compile stands ----

    // Whether the compile's platform has byte variables: its platform descriptor's flag, which the
    // driver reads when a compile starts (every platform has them; without them a bool or a small
    // enum is a short).
    bool bByteVariables = true;
    // The compile pass: 0 "BuildSyntax", 1 "Assign Addresses", 2 "Emit Code"; -1 outside a compile.
    int nCompilePass = -1;
    // The token source the parser and the message functions read; the preprocessor during a compile.
    CTokenSource* pCurrentTokenSource = nullptr;
    // The innermost block being parsed or generated.
    CBlockStatement* pCurrentScope = nullptr;
    // The code segment of task number 0, found after parsing; null before.
    CCodeSegment* pMainTaskSegment = nullptr;
    // What the parser keeps from one declaration to the next (once-only notes, limits).
    CParserState& parserState;
    // What the program's pragmas and configuration set (camera, competition, durations).
    CCompileFields& compileFields;
    // Task, subroutine and variable counts of the program.
    CProgramCounters& programCounters;

    // Code generation's: the task and subroutine tables and the temporaries' sequence counter
    // (made by code generation on first use).
    std::unique_ptr<CCompilationPart> pCodeGenPart;

    // ---- counters behind generated names and scope identifiers ----

    // The numbers in the provisional names "typedefName%04d" and "structName%04d".
    int nTypedefNameCounter = 0;
    int nStructNameCounter = 0;
    // The next scope identifier handed out (the first is 1001).
    int32_t nNextScopeId = kFirstScopeIdBase;

    // ---- the symbol listing's maps ----

    CGlobalNameMaps& globalNameMaps;
    CSymbol* apOperandNames[kOperandNameSourceTypes][kOperandNameValues] = {};
    // The entries RegisterOperandName filled since the last clear: a compile names a few operands,
    // and clearing or searching all 6,720 entries for each compile and each deleted member cost more
    // than a small compile.
    std::vector<CSymbol**> filledOperandNames;

    // ---- the checks' and the messages' own state ----

    // Follow-on messages of an abandoned parse are held back while set.
    bool bMessagesHeld = false;
    // Above 0 while the operands of a binary node are checked: the statement flag still reaches them
    // (a nested assignment is no "embedded" assignment), but their values are used, so a postfix
    // ++/-- among them must keep the old value (`y = x++;`).
    int nValueUsedDepth = 0;
    // The walks behind "does this call reference / may it alias that expression".
    CBodyWalk referenceWalk;
    CBodyWalk aliasWalk;
    // What the system include file left behind, and the settings it was read under
    // (preprocessor_system_include.h).
    CSystemIncludeState& systemIncludeState;
};

// The current compile: the first is made when the compiler starts (StartFrontEnd, through the
// driver's InstallCompilerServices), the next by each reset that ends one.
extern CCompilation* g_pCompilation;
inline CCompilation& TheCompilation() {
    assert(g_pCompilation && "the compiler is started by InstallCompilerServices");
    return *g_pCompilation;
}

// The front end's start-up: the first compilation, and what the front end answers across the
// libraries below it (the instructions' code context, the syntax objects' source files). The
// driver's InstallCompilerServices calls it; again is harmless.
void StartFrontEnd();

// ---- the one reset ------------------------------------------------------------------------------------

enum class eCompileReset {
    // Before every compile: the last program's statements, kept nodes and symbols go, the
    // precompiled-header cache is emptied, every counter starts again and the built-in parameter
    // functions are declared anew.
    NewCompile,
    // The start of every compile, and between two compiles that reuse the system include files:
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
