// The one reset of the compiler's per-compile state. The order matters where objects point at
// each other: the program's statements go before the symbols they name, a table is emptied while
// it is whole (its destructor cannot ask the derived part), and the program node goes before the
// tables that may still hold symbols pointing at it.
#include "compiler/frontend/compile_state.h"

#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compiler_tables.h"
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

#include <cassert>

namespace {

// What the instructions and the constant pool ask of the compile: the front end's message lists,
// file registry, current segment and program node. Installed at start-up, since tests and tools
// make instructions before any compile state is reset.
class CFrontEndCodeContext : public ICodeContext {
  public:
    bool AddMessage(const CSourcePosition& position, int nSeverity, const std::string& strText,
                    bool bAttachedToCode, bool bAlwaysDeduplicate) override {
        return AddCompileMessage(position, g_sourceFiles, nSeverity, strText, bAttachedToCode,
                                 bAlwaysDeduplicate);
    }
    bool IsSystemIncludeFile(int nFileIndex) const override { return ::IsSystemIncludeFile(nFileIndex); }
    bool IsRegisteredSystemIncludeFile(int nFileIndex) const override {
        return g_sourceFiles.IsSystemIncludeFile(nFileIndex);
    }
    CSegmentCode* GetCurrentSegmentCode() override {
        CCodeSegment* pSegment = GetCurrentCodeSegment();
        return pSegment ? &pSegment->code : nullptr;
    }
    void AddOptimisedBytes(int32_t nBytes) override {
        if (pProgramNode)
            pProgramNode->AddOptimisedBytes(nBytes);
    }
    bool IsEmittingCode() const override { return nCompilePass == passEmitCode; }
};
CFrontEndCodeContext g_frontEndCodeContext;
[[maybe_unused]] const bool g_bFrontEndCodeContextInstalled = (SetCodeContext(&g_frontEndCodeContext), true);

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
CSystemIncludeState s_systemIncludeState;

int CountSystemSymbols(bool bRecordReferences = false) {
    int nCount = 0;
    for (CSymbolTable* pTable :
         {static_cast<CSymbolTable*>(pGlobalSymbolTable), static_cast<CSymbolTable*>(pMacroSymbolTable)})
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
    const CSystemIncludeState& state = s_systemIncludeState;
    g_nTypedefNameCounter = state.nTypedefNameCounter;
    g_nStructNameCounter = state.nStructNameCounter;
    nNextScopeId = state.nNextScopeId;
    // Only the once-only notes: the file ends while a parse function reads the next token.
    g_parserState.bUnsignedNoteGiven = state.parser.bUnsignedNoteGiven;
    g_parserState.bDoubleNoteGiven = state.parser.bDoubleNoteGiven;
    g_compileFields = state.fields;
}

void ResetCounters() {
    g_nTypedefNameCounter = 0;
    g_nStructNameCounter = 0;
    nNextScopeId = kFirstScopeIdBase;
}

void EmptySymbolTables(eCompileReset kind) {
    if (pGlobalSymbolTable)
        ResetSymbolTable(pGlobalSymbolTable, kind);
    if (pMacroSymbolTable)
        ResetSymbolTable(pMacroSymbolTable, kind);
    pCurrentSymbolTable = pGlobalSymbolTable;
}

} // namespace

void RecordSystemIncludeState() {
    CSystemIncludeState& state = s_systemIncludeState;
    if (state.bRecorded)
        return; // the first end of the system include file stands for it
    state.bRecorded = true;
    state.bClean = g_sourceFiles.nErrorCount == 0 && g_sourceFiles.nWarningCount == 0 &&
                   g_sourceFiles.nInformationCount == 0 && g_sourceFiles.nHighestSeverity <= sevInfo;
    state.nTypedefNameCounter = g_nTypedefNameCounter;
    state.nStructNameCounter = g_nStructNameCounter;
    state.nNextScopeId = nNextScopeId;
    state.parser = g_parserState;
    state.fields = g_compileFields;
    state.fields.nUserSourceStartTime = 0;
    state.nPlatformType = CompileOptions().PlatformType;
    state.nFeatureMask = CompileOptions().nFeatureMask;
    state.nOptimizationLevel = CompileOptions().nOptimizationLevel;
    state.nIncludeSystemDefinitions = CompileOptions().IncludeSystemDefinitions;
    // The references the file made are where a compile on the kept symbols starts from.
    state.nSystemSymbols = CountSystemSymbols(true);
}

void ForgetSystemIncludeState() {
    s_systemIncludeState = CSystemIncludeState();
}

bool HasSystemIncludeState() {
    const CSystemIncludeState& state = s_systemIncludeState;
    if (!state.bRecorded || !state.bClean)
        return false;
    // A system symbol that the user's program deleted (#undef, a redefinition) is missing.
    return state.nPlatformType == CompileOptions().PlatformType &&
           state.nFeatureMask == CompileOptions().nFeatureMask &&
           state.nOptimizationLevel == CompileOptions().nOptimizationLevel &&
           state.nIncludeSystemDefinitions == CompileOptions().IncludeSystemDefinitions &&
           state.nSystemSymbols == CountSystemSymbols();
}

void ResetCompileState(eCompileReset kind) {
    if (kind == eCompileReset::KeepSystemSymbols) {
        // The name maps point at user symbols about to go.
        g_globalNameMaps.Clear();
        ClearOperandNameMap();
        ResetParserState();
        EmptySymbolTables(kind);
        ResetCompileFields();
        g_programCounters.Reset();
        CodeGeneration().ResetState();
        nCompilePass = -1;
        pCurrentScope = nullptr;
        pMainTaskSegment = nullptr;
        ResetCounters();
        if (s_systemIncludeState.bRecorded)
            RestoreSystemIncludeState();
        return;
    }
    s_systemIncludeState = CSystemIncludeState();

    if (kind == eCompileReset::ShutDown) {
        // First, while the macros its open frames may name still exist.
        delete pPreprocessor;
        pPreprocessor = nullptr;
    }
    if (pProgramNode) {
        pProgramNode->DeleteStatements();
        pProgramNode->DetachFromSymbol(); // its "_main__" goes with the tables below
    }
    DeleteKeptSystemNodes();
    // The name maps point at symbols about to go.
    g_globalNameMaps.Clear();
    ClearOperandNameMap();
    EmptySymbolTables(kind);
    ClearPrecompiledHeaderCache();
    g_sourceFiles.bPrecompiledHeadersValid = true;

    ResetCompileFields();
    ResetParserState();
    g_programCounters.Reset();
    CodeGeneration().ResetState();
    nCompilePass = -1;
    pCurrentScope = nullptr;
    pMainTaskSegment = nullptr;
    pCurrentTokenSource = pPreprocessor;
    ResetCounters();

    if (kind == eCompileReset::NewCompile) {
        DefineParameterIntrinsics();
        return;
    }
    delete pProgramNode; // clears pProgramNode and pProgramNodeBlock
    pProgramNode = nullptr;
    pProgramNodeBlock = nullptr;
    DeleteCompilerTables();
    pCurrentTokenSource = nullptr;
    pSourceTypesEnum = nullptr;
}

void CheckParseEndInvariants() {
    assert(g_parserState.nNestingDepth == 0);
    assert(g_parserState.nExpressionDepth == 0);
    assert(!pGlobalSymbolTable || pGlobalSymbolTable->GetScopeLevel() == 1);
    assert(!AreCompileMessagesHeld());
}

void CheckCompileEndInvariants() {
    assert(g_parserState.nNestingDepth == 0);
    assert(g_parserState.nExpressionDepth == 0);
    assert(!pGlobalSymbolTable || pGlobalSymbolTable->GetScopeLevel() == 0);
    assert(!AreCompileMessagesHeld());
}
