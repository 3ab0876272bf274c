// What the system include file left behind when it was read, and the compile options it was
// read under: a compile that keeps the system symbols starts from it (eCompileReset).
#pragma once
#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/parser_state.h"

#include <cstdint>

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

// The state the system include file leaves once it is read in a full build (the preprocessor
// records it when the file's frame ends) and the compile options it was read under. NewCompile
// and ShutDown forget it. Has: true when it was recorded and the platform, the feature mask, the
// optimisation level and "IncludeSystemDefinitions" of the options are still those it was read
// under, and no symbol of the file has gone since. Forget: a user's program changed a symbol of a
// system include file, so the next compile reads the file again. Restore: the counters, notes
// and pragma values set again as the file left them.
void RecordSystemIncludeState();
void ForgetSystemIncludeState();
bool HasSystemIncludeState();
void RestoreSystemIncludeState();
