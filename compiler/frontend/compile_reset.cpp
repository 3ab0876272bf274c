// The compile object made, and the one reset of the compiler's per-compile state. It stands above
// every module whose state it holds or resets. The order matters where objects point at
// each other: the program's statements go before the symbols they name, a table is emptied while
// it is whole (its destructor cannot ask the derived part), and the program node goes before the
// tables that may still hold symbols pointing at it.
#include "compiler/frontend/compile_state.h"

#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compiler_tables.h"
#include "compiler/frontend/config_compile.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/precompiled_headers.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/code_context.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/constant_pool.h"
#include "compiler/ir/instruction.h"
#include "core/colour_scanner.h"

#include <cassert>

// What the system include file left behind, and the compile options it was read under.
struct CSystemIncludeState {
    bool bRecorded = false;
    bool bClean = false; // the file was read without a message
    int nTypedefNameCounter = 0;
    int nStructNameCounter = 0;
    int32_t nNextScopeId = kFirstScopeIdBase;
    CParserState parser;
    CCompileFields fields;
    int nPlatformType = -1;
    uint32_t nFeatureMask = 0;
    int nOptimizationLevel = -1;
    int nIncludeSystemDefinitions = 0;
    int nSystemSymbols = 0; // the symbols of system include files in both tables
};

struct CCompilation::CParts {
    CKeptSystemNodes keptSystemNodes;
    CSourceFileList sourceFiles;
    CParserState parserState;
    CCompileFields compileFields;
    CProgramCounters programCounters;
    CGlobalNameMaps globalNameMaps;
    CSystemIncludeState systemIncludeState;
};

CCompilation::CCompilation()
    : m_pParts(std::make_unique<CParts>()), keptSystemNodes(m_pParts->keptSystemNodes),
      sourceFiles(m_pParts->sourceFiles), parserState(m_pParts->parserState),
      compileFields(m_pParts->compileFields), programCounters(m_pParts->programCounters),
      globalNameMaps(m_pParts->globalNameMaps), systemIncludeState(m_pParts->systemIncludeState) {}

CCompilation::~CCompilation() = default;

CCompilation& MakeFirstCompilation() {
    g_pCompilation = new CCompilation();
    return *g_pCompilation;
}

namespace {

// What the instructions and the constant pool ask of the compile: the front end's message lists,
// file registry, current segment and program node. Installed at start-up, since tests and tools
// make instructions before any compile state is reset.
class CFrontEndCodeContext : public ICodeContext {
  public:
    bool AddMessage(const CSourcePosition& position, int nSeverity, const std::string& strText,
                    bool bAttachedToCode, bool bAlwaysDeduplicate) override {
        return AddCompileMessage(position, TheCompilation().sourceFiles, nSeverity, strText, bAttachedToCode,
                                 bAlwaysDeduplicate);
    }
    bool IsSystemIncludeFile(int nFileIndex) const override { return ::IsSystemIncludeFile(nFileIndex); }
    bool IsRegisteredSystemIncludeFile(int nFileIndex) const override {
        return TheCompilation().sourceFiles.IsSystemIncludeFile(nFileIndex);
    }
    CSegmentCode* GetCurrentSegmentCode() override {
        CCodeSegment* pSegment = GetCurrentCodeSegment();
        return pSegment ? &pSegment->code : nullptr;
    }
    void AddOptimisedBytes(int32_t nBytes) override {
        if (TheCompilation().pProgramNode)
            TheCompilation().pProgramNode->AddOptimisedBytes(nBytes);
    }
    bool IsEmittingCode() const override { return TheCompilation().nCompilePass == passEmitCode; }
};
CFrontEndCodeContext g_frontEndCodeContext;
[[maybe_unused]] const bool g_bFrontEndCodeContextInstalled = (SetCodeContext(&g_frontEndCodeContext), true);

int CountSystemSymbols(bool bRecordReferences = false) {
    int nCount = 0;
    for (CSymbolTable* pTable : {static_cast<CSymbolTable*>(TheCompilation().pGlobalSymbolTable),
                                 static_cast<CSymbolTable*>(TheCompilation().pMacroSymbolTable)})
        if (pTable)
            for (CSymbol* pSymbol = pTable->pFirstSymbol; pSymbol; pSymbol = pSymbol->pAlphaNext) {
                if (!pSymbol->bInSystemFile)
                    continue;
                ++nCount;
                if (bRecordReferences)
                    pSymbol->RecordKeptReferences();
            }
    return nCount;
}

void RestoreSystemIncludeState() {
    const CSystemIncludeState& state = TheCompilation().systemIncludeState;
    TheCompilation().nTypedefNameCounter = state.nTypedefNameCounter;
    TheCompilation().nStructNameCounter = state.nStructNameCounter;
    TheCompilation().nNextScopeId = state.nNextScopeId;
    // Only the once-only notes: the file ends while a parse function reads the next token.
    TheCompilation().parserState.bUnsignedNoteGiven = state.parser.bUnsignedNoteGiven;
    TheCompilation().parserState.bDoubleNoteGiven = state.parser.bDoubleNoteGiven;
    TheCompilation().compileFields = state.fields;
}

// Code generation's part goes with the compile's reset (its next use makes it anew), and with it
// the ir's constant pool and flow stamp.
void ResetCodeGenerationPart() {
    TheCompilation().pCodeGenPart.reset();
    ClearConstantPool();
    g_nFlowStamp = 0;
}

void ResetCounters() {
    TheCompilation().nTypedefNameCounter = 0;
    TheCompilation().nStructNameCounter = 0;
    TheCompilation().nNextScopeId = kFirstScopeIdBase;
}

void EmptySymbolTables(eCompileReset kind) {
    if (TheCompilation().pGlobalSymbolTable)
        ResetSymbolTable(TheCompilation().pGlobalSymbolTable, kind);
    if (TheCompilation().pMacroSymbolTable)
        ResetSymbolTable(TheCompilation().pMacroSymbolTable, kind);
    TheCompilation().pCurrentSymbolTable = TheCompilation().pGlobalSymbolTable;
}

} // namespace

void CCompilation::RecordSystemIncludeState() {
    CSystemIncludeState& state = systemIncludeState;
    if (state.bRecorded)
        return; // the first end of the system include file stands for it
    state.bRecorded = true;
    state.bClean = sourceFiles.nErrorCount == 0 && sourceFiles.nWarningCount == 0 &&
                   sourceFiles.nInformationCount == 0 && sourceFiles.nHighestSeverity <= sevInfo;
    state.nTypedefNameCounter = nTypedefNameCounter;
    state.nStructNameCounter = nStructNameCounter;
    state.nNextScopeId = nNextScopeId;
    state.parser = parserState;
    state.fields = compileFields;
    state.fields.nUserSourceStartTime = 0;
    state.nPlatformType = CompileOptions().PlatformType;
    state.nFeatureMask = CompileOptions().nFeatureMask;
    state.nOptimizationLevel = CompileOptions().nOptimizationLevel;
    state.nIncludeSystemDefinitions = CompileOptions().IncludeSystemDefinitions;
    // The references the file made are where a compile on the kept symbols starts from.
    state.nSystemSymbols = CountSystemSymbols(true);
}

void CCompilation::ForgetSystemIncludeState() {
    systemIncludeState = CSystemIncludeState();
}

bool CCompilation::HasSystemIncludeState() {
    const CSystemIncludeState& state = systemIncludeState;
    if (!state.bRecorded || !state.bClean)
        return false;
    // A system symbol that the user's program deleted (#undef, a redefinition) is missing.
    return state.nPlatformType == CompileOptions().PlatformType &&
           state.nFeatureMask == CompileOptions().nFeatureMask &&
           state.nOptimizationLevel == CompileOptions().nOptimizationLevel &&
           state.nIncludeSystemDefinitions == CompileOptions().IncludeSystemDefinitions &&
           state.nSystemSymbols == CountSystemSymbols();
}

void CCompilation::KeepSystemSymbols() {
    // The name maps point at user symbols about to go.
    globalNameMaps.Clear();
    ClearOperandNameMap();
    ResetParserState();
    EmptySymbolTables(eCompileReset::KeepSystemSymbols);
    ResetCompileFields();
    programCounters.Reset();
    ResetCodeGenerationPart();
    nCompilePass = -1;
    pCurrentScope = nullptr;
    pMainTaskSegment = nullptr;
    ResetCounters();
    if (systemIncludeState.bRecorded)
        RestoreSystemIncludeState();
}

namespace {

// The end of a compile: what it made is deleted (the program's statements before the symbols they
// name, the program node before the tables that may still hold symbols pointing at it), and the
// compile object goes; the next use makes a new one.
void EndCompilation() {
    TheCompilation().systemIncludeState = CSystemIncludeState();

    // First, while the macros its open frames may name still exist.
    delete TheCompilation().pPreprocessor;
    TheCompilation().pPreprocessor = nullptr;
    if (TheCompilation().pProgramNode) {
        TheCompilation().pProgramNode->DeleteStatements();
        TheCompilation().pProgramNode->DetachFromSymbol(); // its "_main__" goes with the tables below
    }
    DeleteKeptSystemNodes();
    // The name maps point at symbols about to go.
    TheCompilation().globalNameMaps.Clear();
    ClearOperandNameMap();
    EmptySymbolTables(eCompileReset::ShutDown);
    ClearPrecompiledHeaderCache();
    TheCompilation().sourceFiles.bPrecompiledHeadersValid = true;

    ResetCompileFields();
    ResetParserState();
    TheCompilation().programCounters.Reset();
    ResetCodeGenerationPart();
    TheCompilation().nCompilePass = -1;
    TheCompilation().pCurrentScope = nullptr;
    TheCompilation().pMainTaskSegment = nullptr;
    TheCompilation().pCurrentTokenSource = TheCompilation().pPreprocessor;
    ResetCounters();

    delete TheCompilation().pProgramNode; // clears pProgramNode and pProgramNodeBlock
    TheCompilation().pProgramNode = nullptr;
    TheCompilation().pProgramNodeBlock = nullptr;
    DeleteCompilerTables();
    TheCompilation().pCurrentTokenSource = nullptr;
    TheCompilation().pSourceTypesEnum = nullptr;
    delete g_pCompilation;
    g_pCompilation = nullptr;
}

// A new compile is a new compilation: the last one ends, and the new one makes the tables and the
// preprocessor where the last one had them and declares the built-in parameter functions.
void StartNewCompilation() {
    const CCompilation& last = TheCompilation();
    const bool bTables = last.pGlobalSymbolTable || last.pMacroSymbolTable || last.pPreprocessor;
    EndCompilation();
    CCompilation& compilation = TheCompilation();
    if (bTables)
        CreateCompilerTables();
    ClearPrecompiledHeaderCache();
    compilation.sourceFiles.bPrecompiledHeadersValid = true;
    compilation.pCurrentTokenSource = compilation.pPreprocessor;
    DefineParameterIntrinsics();
}

} // namespace

void ShutdownCompiler() {
    CompileShell().DropCurrentProgram();
    DeleteKeptSystemNodes(); // while the symbols they name exist
    DeleteCompilerTables();
    SetColourNameLookup(nullptr);
    RemoveConfigCompileHooks();
}

void ResetCompileState(eCompileReset kind) {
    if (kind == eCompileReset::KeepSystemSymbols)
        TheCompilation().KeepSystemSymbols();
    else if (kind == eCompileReset::NewCompile)
        StartNewCompilation();
    else
        EndCompilation();
}

void CheckParseEndInvariants() {
    assert(TheCompilation().parserState.nNestingDepth == 0);
    assert(TheCompilation().parserState.nExpressionDepth == 0);
    assert(!TheCompilation().pGlobalSymbolTable || TheCompilation().pGlobalSymbolTable->GetScopeLevel() == 1);
    assert(!AreCompileMessagesHeld());
}

void CheckCompileEndInvariants() {
    assert(TheCompilation().parserState.nNestingDepth == 0);
    assert(TheCompilation().parserState.nExpressionDepth == 0);
    assert(!TheCompilation().pGlobalSymbolTable || TheCompilation().pGlobalSymbolTable->GetScopeLevel() == 0);
    assert(!AreCompileMessagesHeld());
}
