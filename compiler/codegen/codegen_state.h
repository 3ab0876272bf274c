// The code generator's program-wide state in one place, reset with the compile state
// (ResetCompileState) before every compile: the task and subroutine tables and the temporaries' sequence
// counter; the reset empties the constant pool and the optimiser's flow stamp (the ir's) too.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/ir/constant_pool.h"

#include "core/syntax_object.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CCodeSegment;
class CProcedureCallExpr;
class CBlockStatement;
class CExpression;
class CProcedureSymbol;
class CSymbol;

// Where a subroutine was first called from, for the recursion and multi-task checks.
struct CFirstCall {
    CBlockStatement* pCaller = nullptr;
    CSourcePosition position;
};

// The assembly listing's progress and label state, reset at the start of each listing.
struct CListingState {
    int32_t nProgressCounter = 0;
    int32_t nRunningTotal = 0;
    int32_t nTotal = 0;
    bool bShowNextLabel = false;
};

// A parameter of an inline or intrinsic expansion under way and the argument of the call it
// stands for: bCopy when it holds a copy of its own, which only its name reaches; bIndexed when
// it is the argument's element, indexed as the argument is.
struct CActiveBinding {
    CSymbol* pParameter = nullptr;
    CExpression* pArgument = nullptr;
    bool bCopy = false;
    bool bIndexed = false;
};

struct CCodeGenState : CCompilationPart {
    CCodeSegment* pTaskSegments[161] = {};
    CCodeSegment* pSubroutineSegments[160] = {};
    int32_t nTempSequence = 0; // allocations and releases of block temporaries, for messages
    int32_t nIndexNesting = 0; // raised while an array index is computed
    // Numbers the "Goto break location" branches of the compile, so that two compiles of one
    // program list the same text.
    int32_t nBreakCounter = 0;
    std::unordered_map<const CProcedureSymbol*, CFirstCall> firstCalls;
    // The statement whose code is being made: where a jump without a line of its own reports.
    CSourcePosition posStatement;
    CListingState listing;
    // Text after each memory-map line's 80 columns.
    std::string strMemoryMapLineSuffix;
    // The layout rounds of passes 1 and 2 (AssignAddressesAndEmit): while another round may
    // follow, pass 2 finding a block's temporaries above pass 1's mark notes it here instead of
    // failing, and the marks it reached stand as the next pass 1's floor. The inline calls whose
    // frames a pass 1 recorded are recorded afresh by the next.
    bool bAnotherLayoutRound = false;
    bool bTemporariesAboveMark = false;
    std::vector<CProcedureCallExpr*> recordedFrames;
    // The parameters of the expansions under way, the outermost first.
    std::vector<CActiveBinding> activeBindings;

    void Reset();
};
// The current compile's; made with its first use in that compile.
CCodeGenState& CodeGenState();
