// Code segments as the parser makes them: tasks, procedures, inline and intrinsic procedures. A
// segment defines its procedure symbol when it is constructed (those constructors stand with the
// parsers, statement_parser.cpp and declaration_parser.cpp, which call the procedure definition
// above this file); the subroutine numbering and the main-task search run over the finished tree
// (the program node's whole-program walks).
#include "compiler/frontend/code_segments.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/compile_options.h"
#include "core/compile_message.h"
#include "core/platform_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Ties each segment to its procedure symbol, looks after the lists a segment owns, and answers
// where a symbol's storage and newly made code belong. Nearly all of these answers start from
// GetEnclosingCodeSegment and then consult the state behind TheCompilation(): the current scope,
// the program node, the main task and the counters. Reset has to come before
// AssignSubroutineNumbers, because a counter of -1 is what gives the first subroutine number 0.
void CProgramCounters::Reset() {
    nTaskCounter = 0;
    m_nSubroutineCounter = -1;
    ProgramNumber = CompileOptions().ProgramNumber;
}

// ---- CCodeSegment --------------------------------------------------------------------------------

CCodeSegment::CCodeSegment() : CBlockStatement("Code Segment block") {}

void CCodeSegment::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
// Same body as the base version, but *this has another static type here, so overload resolution
// can pick a different Visit.
void CExpandableProcedureCodeSegment::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}

// Follows the chain of running expansions outwards: with A expanded into B and B into task T, A
// asks B, B asks T, and T answers itself. Outside an expansion the segment answers itself.
CCodeSegment* CExpandableProcedureCodeSegment::GetCodeListSegment() {
    if (bExpanding && pExpandedInto)
        if (CCodeSegment* pCaller = pExpandedInto->GetEnclosingCodeSegment())
            return pCaller->GetCodeListSegment();
    return this;
}

void CExpandableProcedureCodeSegment::EnterScope(CBlockStatement* pParent, CBlockStatement** ppSavedScope) {
    if (!bExpanding) {
        CProcedureCodeSegment::EnterScope(pParent, ppSavedScope);
        return;
    }
    // The old scope must be saved before the next line overwrites it; the caller may pass null if
    // it doesn't need it back.
    if (ppSavedScope)
        *ppSavedScope = TheCompilation().pCurrentScope;
    TheCompilation().pCurrentScope = this;
    bScopeOpened = false;
}

// ---- the deferred initial values --------------------------------------------------------------

void CDeferredInitializerList::Add(CBinaryExpr* pAssignment, bool bOwnsLeft, bool bOwnsRight) {
    assignments.push_back(pAssignment);
    // Pushed in step with assignments, so one index serves both vectors. Owning only the left
    // gives 1, only the right 2, both 3.
    ownership.push_back(uint8_t((bOwnsLeft ? 1 : 0) | (bOwnsRight ? 2 : 0)));
}

void CDeferredInitializerList::RemoveAll() {
    // Runs from the last entry to the first; testing before the decrement keeps the unsigned index
    // from wrapping on an empty list.
    for (size_t i = assignments.size(); i-- > 0;) {
        CBinaryExpr* pAssignment = assignments[i];
        if (!pAssignment || !pAssignment->IsBinaryOperator(tokAssign))
            continue;
        // A missing flag counts as 0, so neither operand is treated as owned. Operands not owned
        // are released before the delete, which would otherwise take them along with the node.
        const uint8_t nFlags = i < ownership.size() ? ownership[i] : 0;
        if (!(nFlags & 2))
            pAssignment->ReleaseRight();
        if (!(nFlags & 1))
            pAssignment->ReleaseLeft();
        delete pAssignment;
        assignments[i] = nullptr;
    }
    assignments.clear();
    ownership.clear();
}

// ---- the segment --------------------------------------------------------------------------------

CCodeSegment::~CCodeSegment() {
    delete pDeferredInitializers;
    pDeferredInitializers = nullptr;
    // Without this the compilation would keep a pointer to a deleted segment.
    if (TheCompilation().pMainTaskSegment == this)
        TheCompilation().pMainTaskSegment = nullptr;
}

void CCodeSegment::FindMainTaskSegment() {
    if (pProcedureSymbol && pProcedureSymbol->IsTask() && pProcedureSymbol->nProcedureIndex == 0 &&
        this != TheCompilation().pProgramNodeBlock)
        TheCompilation().pMainTaskSegment = this;
    CBlockStatement::FindMainTaskSegment();
}

std::string CCodeSegment::GetSegmentName() const {
    return pProcedureSymbol ? pProcedureSymbol->GetName() : std::string("BadName");
}

// ---- what a symbol asks of its block (symbols.h) ------------------------------------------------

CBlockStatement* GetEnclosingSegmentBlock(CBlockStatement* pBlock) {
    if (!pBlock)
        return nullptr;
    // Falls back to the block itself when no segment encloses it, so only a null block gives null.
    CCodeSegment* pSegment = pBlock->GetEnclosingCodeSegment();
    return pSegment ? pSegment : pBlock;
}

std::string GetEnclosingSegmentName(CBlockStatement* pBlock) {
    CCodeSegment* pSegment = pBlock ? pBlock->GetEnclosingCodeSegment() : nullptr;
    // Symbols at program level get an empty name, just like those without a block.
    if (!pSegment || pSegment == TheCompilation().pProgramNodeBlock)
        return std::string();
    return pSegment->GetSegmentName();
}

CBlockStatement* GetStaticStorageBlock(CBlockStatement* pBlock) {
    CBlockStatement* pSegment = GetEnclosingSegmentBlock(pBlock);
    // An expandable body is merged into its callers, so its static storage goes to the program
    // node; while there is no program node, the segment itself is answered.
    if (pSegment && pSegment->IsInline() && TheCompilation().pProgramNodeBlock)
        return TheCompilation().pProgramNodeBlock;
    return pSegment;
}

int32_t GetBlockBaseAddress(CBlockStatement* pBlock) {
    if (!pBlock)
        return 0;
    // A segment not yet placed holds -1, which is answered as 0.
    if (pBlock == pBlock->GetEnclosingCodeSegment())
        return std::max<int32_t>(pBlock->GetSegmentValue(), 0);
    return pBlock->nBlockBaseAddress;
}

bool IsFrameStorage(const CSymbol* pSymbol) {
    if (!pSymbol)
        return false;
    // Without a defining block the scope level decides: 2 and -2 count as frame storage, while -1,
    // 0 and 1 do not.
    if (!pSymbol->pDefiningBlock)
        return std::abs(pSymbol->nScopeLevel) > 1;
    CBlockStatement* pSegment = GetEnclosingSegmentBlock(pSymbol->pDefiningBlock);
    return pSegment && pSegment != TheCompilation().pProgramNodeBlock;
}

void CCodeSegment::AddDeclaredLabel(int32_t nValue, const std::string& strName) {
    declaredLabels.push_back(DeclaredLabel{nValue, strName});
}

void CCodeSegment::DetachFromSymbol() {
    if (!pProcedureSymbol)
        return;
    // Each link is cleared only if it still points here, so a symbol that now names another
    // segment keeps that one.
    if (pProcedureSymbol->pCodeSegment == this)
        pProcedureSymbol->pCodeSegment = nullptr;
    if (pProcedureSymbol->pDefiningBlock == this)
        pProcedureSymbol->pDefiningBlock = nullptr;
    pProcedureSymbol = nullptr;
}

CCodeSegment* GetCurrentCodeSegment() {
    CCodeSegment* pSegment =
        TheCompilation().pCurrentScope ? TheCompilation().pCurrentScope->GetEnclosingCodeSegment() : nullptr;
    return pSegment ? pSegment->GetCodeListSegment() : nullptr;
}

// ---- tasks ---------------------------------------------------------------------------------------

// ---- procedures ----------------------------------------------------------------------------------

CProcedureCodeSegment::~CProcedureCodeSegment() {
    delete pParameterDeclarations;
    pParameterDeclarations = nullptr;
}

void CProcedureCodeSegment::AddParameterDeclaration(CVariableDeclaration* pDeclaration) {
    if (!pDeclaration)
        return;
    // Walks the links rather than the nodes, so an empty list needs no special case and
    // declarations stay in the order added.
    CVariableDeclaration** ppLink = &pParameterDeclarations;
    while (*ppLink)
        ppLink = &(*ppLink)->pNextDeclaration;
    *ppLink = pDeclaration;
}

// Subroutines are numbered in source order. The counter admits exactly the platform's number of
// subroutines, numbered 0 to limit - 1; each one beyond it is reported and gets no number.
void CProcedureCodeSegment::AssignSubroutineNumbers() {
    CProcedureSymbol* pSymbol = pProcedureSymbol;
    if (pSymbol) {
        const int nKind = pSymbol->nProcedureKind;
        if (nKind < procSubroutine) {
            pSymbol->nProcedureIndex = -1;
        } else if (nKind == procSubroutine) {
            // A prototype that is never read takes no number and so uses up none of the platform's
            // limit.
            const bool bNeedsNumber =
                bHasBody || (pSymbol->nDeclarationState == declBodyAndPrototype && pSymbol->bRead);
            // A symbol that already has a number keeps it, so a second walk does not count it
            // again.
            if (bNeedsNumber && pSymbol->nProcedureIndex < 0) {
                const int nLimit = GetPlatformDescriptor().nMaxSubroutines;
                // With a limit of 8, a counter of 6 passes (7 < 8) and gives number 7; the next
                // subroutine fails (8 < 8) and leaves the counter unchanged.
                if (TheCompilation().programCounters.m_nSubroutineCounter + 1 < nLimit) {
                    ++TheCompilation().programCounters.m_nSubroutineCounter;
                    pSymbol->nProcedureIndex = TheCompilation().programCounters.m_nSubroutineCounter;
                } else {
                    char buffer[400];
                    std::snprintf(buffer, sizeof(buffer),
                                  "Exceeded subroutine limit (%d entries). Procedure/task '%s'.", nLimit,
                                  pSymbol->GetName().c_str());
                    pSymbol->ReportMessage(sevFatal, buffer);
                }
            }
        } else if (nKind != procTask && nKind != procMainBody) {
            pSymbol->nProcedureIndex = -1;
        }
    }
    // Runs even without a symbol, and after this segment's own number is taken, so an outer
    // subroutine is numbered before those nested in it.
    CBlockStatement::AssignSubroutineNumbers();
}

CIntrinsicProcedureCodeSegment::~CIntrinsicProcedureCodeSegment() {
    delete pAsmList;
    pAsmList = nullptr;
}
