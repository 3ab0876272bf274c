// What a procedure call answers about the program around it: whether it stands for a constant (a
// parameter function of an operand), and whether it may read or change a symbol or an expression,
// which walks its arguments, their parameters' default values and the called procedure's body.
// It stands above the statements, since a body is a block.
#include "compiler/frontend/expressions.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/initializer_queries.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbols.h"

#include <algorithm>

namespace {

class CBodyWalkScope {
  public:
    explicit CBodyWalkScope(CBodyWalk& walkIn) : walk(walkIn) {
        if (walk.nDepth++ == 0) {
            walk.entered.clear();
            walk.bDepthReported = false;
        }
    }
    ~CBodyWalkScope() { --walk.nDepth; }
    CBodyWalkScope(const CBodyWalkScope&) = delete;
    CBodyWalkScope& operator=(const CBodyWalkScope&) = delete;

  private:
    CBodyWalk& walk;
};

// The procedure's body: its code segment, or the block it was declared in while it has none.
CBlockStatement* GetProcedureBody(CProcedureSymbol* pProcedure) {
    return pProcedure->pCodeSegment ? pProcedure->pCodeSegment : pProcedure->pDefiningBlock;
}

CIntrinsicParameterSymbol* NextParameter(CSymbol* pParameter) {
    auto* p = dynamic_cast<CIntrinsicParameterSymbol*>(pParameter);
    return p ? dynamic_cast<CIntrinsicParameterSymbol*>(p->GetNextParameter()) : nullptr;
}

CExpression* DefaultValueOf(CVariableSymbol* pParameter) {
    if (!pParameter || !pParameter->pInitializer)
        return nullptr;
    return GetInitializerFirstExpression(pParameter->pInitializer);
}

// Walks a call's parameters with its arguments, then the procedure's body, asking each part.
// With an argument list, a missing argument takes its parameter's default value; without one
// the call is "Proc call variables mismatch". Arguments beyond the parameters are asked too.
template <typename Ask> bool WalkCall(CProcedureCallExpr* pCall, CBodyWalk& walk, Ask ask) {
    CProcedureSymbol* pProcedure = pCall->pProcedure;
    CBodyWalkScope scope(walk);
    // Checked before the arguments too: a default value that calls its own procedure
    // (int f(int a = f())) recurses through the arguments without entering a body.
    if (walk.nDepth > kMaxBodyWalkDepth) {
        if (!walk.bDepthReported)
            ReportAt(pCall->pos, sevFatal, "Program is nested too deeply to compile (more than %d levels)",
                     kMaxBodyWalkDepth);
        walk.bDepthReported = true;
        return false;
    }
    CCallArgument* pArgument = pCall->pFirstArgument;
    const bool bHasArguments = pArgument != nullptr;
    auto* pParameter = dynamic_cast<CIntrinsicParameterSymbol*>(pProcedure->GetFirstParameter());
    for (; pParameter; pParameter = NextParameter(pParameter)) {
        CExpression* pValue = pArgument ? pArgument->pExpression : nullptr;
        if (!pValue) {
            pValue = DefaultValueOf(pParameter);
            if (!pValue && bHasArguments) {
                ReportAtNode(pCall, sevError, "Proc call variables mismatch", std::string());
                return false;
            }
        }
        if (pValue && ask(pValue))
            return true;
        if (pArgument)
            pArgument = pArgument->pNextArgument;
    }
    for (; pArgument; pArgument = pArgument->pNextArgument)
        if (pArgument->pExpression && ask(pArgument->pExpression))
            return true;
    CBlockStatement* pBody = GetProcedureBody(pProcedure);
    if (!pBody || !walk.Enter(pProcedure))
        return false;
    return ask(pBody);
}

CExpression* FirstArgumentExpression(CProcedureCallExpr* pCall) {
    return pCall->pFirstArgument ? pCall->pFirstArgument->pExpression : nullptr;
}

} // namespace

bool CProcedureCallExpr::IsConstant() {
    if (!GetParameterFunction() || TheCompilation().nCompilePass != passEmitCode)
        return false;
    CExpression* pFirst = FirstArgumentExpression(this);
    return pFirst && pFirst->IsSimpleOperand();
}

bool CProcedureCallExpr::MayReferenceSymbol(CSymbol* pSymbol) {
    if (!pProcedure)
        return false;
    if (static_cast<CSymbol*>(pProcedure) == pSymbol)
        return true;
    if (pProcedure->nProcedureKind == procIntrinsic) {
        CExpression* pFirst = FirstArgumentExpression(this);
        return pFirst && pFirst->MayReferenceSymbol(pSymbol);
    }
    return WalkCall(this, TheCompilation().referenceWalk,
                    [pSymbol](auto* pPart) { return pPart->MayReferenceSymbol(pSymbol); });
}

bool CProcedureCallExpr::MayAliasExpression(CExpression* pExpr) {
    if (!pProcedure)
        return false;
    if (pExpr && static_cast<CSymbol*>(pProcedure) == static_cast<CSymbol*>(pExpr->GetSymbol()))
        return true;
    switch (pProcedure->nProcedureKind) {
    case procBuiltIn:
        return false;
    case procIntrinsic: {
        CExpression* pFirst = FirstArgumentExpression(this);
        return pFirst && pFirst->MayAliasExpression(pExpr);
    }
    case procInline:
        return WalkCall(this, TheCompilation().aliasWalk,
                        [pExpr](auto* pPart) { return pPart->MayAliasExpression(pExpr); });
    default:
        return true;
    }
}
