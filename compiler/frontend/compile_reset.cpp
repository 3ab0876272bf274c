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
#include "compiler/frontend/preprocessor_system_include.h"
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

namespace {

// What the instructions and the constant pool ask of the compile: the front end's message lists,
// file registry, current segment and program node. Installed at start-up (StartFrontEnd), since
// tests and tools make instructions before any compile state is reset.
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

// What GetPositionOfSerial and the tagged-line writer need of the registry and the compiled
// program.
class CSourceFileServices : public ISyntaxObjectServices {
  public:
    int GetSourceFileCount() override { return TheCompilation().sourceFiles.GetCount(); }
    CDocumentWithText* GetSourceFileDocument(int nFileIndex) override {
        return TheCompilation().sourceFiles.GetFile(nFileIndex);
    }
    bool HasCompiledProgram() override { return TheCompilation().pProgramNode != nullptr; }
    bool FindProgramSerialPosition(uint32_t nSerialWanted, CSourcePosition& posOut) override {
        return ::FindCompiledProgramSerial(nSerialWanted, posOut);
    }
    void ListSourceLinesUpTo(CDocumentWithText* pDocument, const CSourcePosition& pos) override {
        ::ListSourceLinesUpTo(pDocument, pos);
    }
    bool GetSourceLineSerial(const CSourcePosition& pos, uint32_t& nSerialOut) override {
        return ::GetSourceLineSerial(pos.nFileIndex, pos.nLine, nSerialOut);
    }
};
CSourceFileServices g_syntaxObjectServices;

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
    // The next compile, or whatever a test or tool asks next, finds a new compilation.
    delete g_pCompilation;
    g_pCompilation = new CCompilation();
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

void StartFrontEnd() {
    if (!g_pCompilation)
        g_pCompilation = new CCompilation();
    SetCodeContext(&g_frontEndCodeContext);
    SetSyntaxObjectServices(&g_syntaxObjectServices);
}

void ResetCompileState(eCompileReset kind) {
    if (kind == eCompileReset::KeepSystemSymbols)
        TheCompilation().KeepSystemSymbols();
    else if (kind == eCompileReset::NewCompile)
        StartNewCompilation();
    else
        EndCompilation();
}
