// The one reset of the compiler's per-compile state. The order matters where objects point at
// each other: the program's statements go before the symbols they name, a table is emptied while
// it is whole (its destructor cannot ask the derived part), and the program node goes before the
// tables that may still hold symbols pointing at it.
#include "compiler/frontend/compile_state.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compiler_tables.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/precompiled_headers.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"

#include <cassert>

namespace {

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

void ResetCompileState(eCompileReset kind) {
    if (kind == eCompileReset::KeepSystemSymbols) {
        ResetParserState();
        EmptySymbolTables(kind);
        g_compileFields.camera.ResetCameraConfig();
        g_compileFields.nUserSourceStartTime = 0;
        return;
    }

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
    g_codeGenState.Reset();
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
