// The argument checks of a procedure call: a call whose arguments all pass is sound, so that its
// parent goes on to check it like any other operand. A subroutine is called only from a task, a
// function or the main body, which the enclosing block names: the checks stand with the call's
// other questions, above the statements.
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbols.h"

namespace {

CIntrinsicParameterSymbol* FirstParameterOf(CProcedureSymbol* pProcedure) {
    return dynamic_cast<CIntrinsicParameterSymbol*>(pProcedure->GetFirstParameter());
}

CIntrinsicParameterSymbol* NextParameterOf(CIntrinsicParameterSymbol* pParameter) {
    return dynamic_cast<CIntrinsicParameterSymbol*>(pParameter->GetNextParameter());
}

// The argument check of one parameter of a procedure other than an intrinsic one.
bool CheckArgument(CProcedureCallExpr* pCall, CIntrinsicParameterSymbol* pParameter, CExpression* pArgument) {
    if (!pArgument)
        return true; // left out: the parameter's default stands
    CSyntaxNode* pAt = pArgument;
    const std::string& strName = pParameter->GetName();
    CTypeDescriptor parameterType;
    pParameter->GetType(parameterType);
    switch (parameterType.nBaseType) {
    case btNumeric:
    case btBool:
    case btBaseTypedef:
    case btTypedef:
        return CheckAssignTo(pArgument, parameterType, false);
    case btSmallConstant: {
        if (!pArgument->IsConstant()) {
            ReportAtNode(pAt, sevSevere, "Parameter '%s' must have constant value", strName);
            return false;
        }
        const int32_t nValue = pArgument->GetIntegerValue();
        if (nValue < 0 || nValue > 255) {
            ReportAtNode(pAt, sevSevere, "Parameter '%s' must have value 0..255", strName);
            return false;
        }
        return true;
    }
    case btString:
        if (pArgument->GetResultDataType() != dtString) {
            ReportAtNode(pAt, sevError, "Parameter '%s' must be a string", strName);
            return false;
        }
        return true;
    case btStruct:
        ReportAtNode(pAt, sevSevere, "Structures are not currently supported as procedure parameters.",
                     std::string());
        CheckAssignTo(pArgument, parameterType, false);
        return false;
    default:
        (void)pCall;
        return true;
    }
}

} // namespace

// Kind 1: the argument rules of the built-in procedures of the system headers.
bool CheckIntrinsicParameters(CProcedureCallExpr* pCall) {
    CProcedureSymbol* pProcedure = pCall->pProcedure;
    CIntrinsicParameterSymbol* pParameter = FirstParameterOf(pProcedure);
    CCallArgument* pArgument = pCall->pFirstArgument;
    bool bSound = true;
    for (; pParameter && pArgument;
         pParameter = NextParameterOf(pParameter), pArgument = pArgument->pNextArgument) {
        CExpression* pValue = pArgument->pExpression;
        CTypeDescriptor valueType;
        if (pValue)
            pValue->GetResultType(valueType);
        const bool bConstantNumeric = pValue && pValue->IsConstant() && valueType.nBaseType == btNumeric;
        CTypeDescriptor parameterType;
        pParameter->GetType(parameterType);
        switch (parameterType.nBaseType) {
        case btNumeric:
        case btBaseTypedef:
            break;
        case btWord:
            if (!bConstantNumeric) {
                ReportAtNode(pCall, sevSevere, "Parm '%s' must be constant value", pParameter->GetName());
                bSound = false;
            }
            break;
        default:
            ReportAtNode(pCall, sevSevere, "Parm '%s'. Compiler type checking error", pParameter->GetName());
            bSound = false;
            break;
        }
    }
    if (pParameter) {
        ReportAtNode(pCall, sevSevere, "Too few parameters for intrinsic procedure", std::string());
        return false;
    }
    if (pArgument && !pProcedure->bOpenArguments) {
        ReportAtNode(pCall, sevSevere, "Too many parameters for intrinsic procedure", std::string());
        return false;
    }
    return bSound;
}

// A call whose arguments all pass is sound, so that its parent goes on to check it like any
// other operand.
bool CProcedureCallExpr::CheckSemantics(bool /*bStatementLevel*/) {
    if (bReported)
        return true;
    if (!pProcedure)
        return false;
    switch (pProcedure->nProcedureKind) {
    case procIntrinsic:
        return CheckIntrinsicParameters(this);
    case procSubroutine: {
        CProcedureSymbol* pCaller = TheCompilation().pCurrentScope
                                        ? TheCompilation().pCurrentScope->GetEnclosingProcedure()
                                        : nullptr;
        if (!pCaller || pCaller->nProcedureKind < procInline || pCaller->nProcedureKind > procMainBody)
            return false;
        break;
    }
    case procBuiltIn:
    case procInline:
    case procTask:
    case procMainBody:
        break;
    default:
        return false;
    }
    bool bSound = true;
    CIntrinsicParameterSymbol* pParameter = FirstParameterOf(pProcedure);
    for (CCallArgument* pArgument = pFirstArgument; pArgument; pArgument = pArgument->pNextArgument) {
        if (!pParameter)
            return pProcedure->bOpenArguments ? bSound : false;
        if (!CheckArgument(this, pParameter, pArgument->pExpression))
            bSound = false;
        pParameter = NextParameterOf(pParameter);
    }
    return bSound;
}
