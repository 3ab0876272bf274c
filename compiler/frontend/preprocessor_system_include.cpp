// The system include file's state, recorded where its frame ends in a full build and set again
// at the start of every compile that keeps its symbols, so that such a compile gives what a full
// build gives. The preprocessor records it, since it is what sees the file end.
#include "compiler/frontend/preprocessor_system_include.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/compile_options.h"

namespace {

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

} // namespace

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

void RecordSystemIncludeState() {
    CCompilation& compilation = TheCompilation();
    const CSourceFileList& sourceFiles = compilation.sourceFiles;
    CSystemIncludeState& state = compilation.systemIncludeState;
    if (state.bRecorded)
        return; // the first end of the system include file stands for it
    state.bRecorded = true;
    state.bClean = sourceFiles.nErrorCount == 0 && sourceFiles.nWarningCount == 0 &&
                   sourceFiles.nInformationCount == 0 && sourceFiles.nHighestSeverity <= sevInfo;
    state.nTypedefNameCounter = compilation.nTypedefNameCounter;
    state.nStructNameCounter = compilation.nStructNameCounter;
    state.nNextScopeId = compilation.nNextScopeId;
    state.parser = compilation.parserState;
    state.fields = compilation.compileFields;
    state.fields.nUserSourceStartTime = 0;
    state.nPlatformType = CompileOptions().PlatformType;
    state.nFeatureMask = CompileOptions().nFeatureMask;
    state.nOptimizationLevel = CompileOptions().nOptimizationLevel;
    state.nIncludeSystemDefinitions = CompileOptions().IncludeSystemDefinitions;
    // The references the file made are where a compile on the kept symbols starts from.
    state.nSystemSymbols = CountSystemSymbols(true);
}

void ForgetSystemIncludeState() {
    TheCompilation().systemIncludeState = CSystemIncludeState();
}

bool HasSystemIncludeState() {
    const CSystemIncludeState& state = TheCompilation().systemIncludeState;
    if (!state.bRecorded || !state.bClean)
        return false;
    // A system symbol that the user's program deleted (#undef, a redefinition) is missing.
    return state.nPlatformType == CompileOptions().PlatformType &&
           state.nFeatureMask == CompileOptions().nFeatureMask &&
           state.nOptimizationLevel == CompileOptions().nOptimizationLevel &&
           state.nIncludeSystemDefinitions == CompileOptions().IncludeSystemDefinitions &&
           state.nSystemSymbols == CountSystemSymbols();
}
