// The editor's function library as the symbols see it: the registered sink, and the items a struct
// member (a variable) and a procedure (a function) offer it, with their template-definition lines.
#include "compiler/frontend/symbols.h"

#include "compiler/ir/compile_options.h"

namespace {
// Null until a sink is registered, so each use below tests it first. The pointer is only borrowed:
// nothing here deletes it.
IFunctionLibrarySink* g_pFunctionLibrarySink = nullptr;
} // namespace

// Handing back the previous sink lets a caller install its own for a while and then restore the
// old one. Null unregisters.
IFunctionLibrarySink* SetFunctionLibrarySink(IFunctionLibrarySink* pSink) {
    IFunctionLibrarySink* pOld = g_pFunctionLibrarySink;
    g_pFunctionLibrarySink = pSink;
    return pOld;
}

IFunctionLibrarySink* GetFunctionLibrarySink() {
    return g_pFunctionLibrarySink;
}

// Each dimension with a nonzero element count adds one pair of brackets, without the size: counts
// of 3, 4 and 0 give "name[][]".
std::string CStructMemberSymbol::GetLibraryText() const {
    std::string strText = strName;
    const CArrayBounds& bounds = GetDimensions();
    for (const CArrayDimension& dim : bounds.dims) {
        if (dim.nElementCount != 0)
            strText += "[]";
    }
    return strText;
}

// Members of a struct typedef are left out, and without a sink nothing is offered. The 1 passed to
// the sink marks a variable, where procedures pass 0.
bool CStructMemberSymbol::AddToFunctionLibrary() {
    if (IsStructMember() || !GetFunctionLibrarySink())
        return false;
    return GetFunctionLibrarySink()->AddSymbol(this, 1, GetLibraryText());
}

void CStructMemberSymbol::WriteTemplateDefinition(CDocumentWithText* pDocument) {
    if (!IsStructMember() && GetFunctionLibrarySink())
        GetFunctionLibrarySink()->WriteUndefinedTemplateLine(pDocument, 1, GetLibraryText());
}

// Gives the name and the parameter names without types, such as "f(a, b)", and an empty text
// unless the procedure has both body and prototype.
std::string CProcedureSymbol::GetLibraryText(bool bWithSemicolon) const {
    if (nDeclarationState != declBodyAndPrototype)
        return std::string();
    std::string strParameters;
    for (CSymbol* pParameter = pParameters; pParameter;) {
        if (!strParameters.empty())
            strParameters += ", ";
        strParameters += pParameter->strName;
        auto* pTyped = dynamic_cast<CIntrinsicParameterSymbol*>(pParameter);
        // Only a CIntrinsicParameterSymbol carries a next link, so a symbol of another class ends
        // the list after its name is added.
        pParameter = pTyped ? pTyped->GetNextParameter() : nullptr;
    }
    return strName + "(" + strParameters + (bWithSemicolon ? ");" : ")");
}

bool CProcedureSymbol::AddToFunctionLibrary() {
    if (nDeclarationState != declBodyAndPrototype || !GetFunctionLibrarySink())
        return false;
    if (nProcedureKind == procIntrinsic || nProcedureKind > procMainBody)
        return false;
    // The semicolon needs both the option and a void procedure, since a call that yields a value
    // may stand inside an expression.
    const bool bSemicolon = CompileOptions().AddSemicolonsToBuiltInVariables != 0 && IsVoid();
    return GetFunctionLibrarySink()->AddSymbol(this, 0, GetLibraryText(bSemicolon));
}

void CProcedureSymbol::WriteTemplateDefinition(CDocumentWithText* pDocument) {
    if (nDeclarationState != declBodyAndPrototype || !GetFunctionLibrarySink())
        return;
    // Narrower than the test in AddToFunctionLibrary: apart from built-ins, only the kinds from
    // procSubroutine to procMainBody get a line.
    if (nProcedureKind != procBuiltIn && (nProcedureKind < procSubroutine || nProcedureKind > procMainBody))
        return;
    GetFunctionLibrarySink()->WriteUndefinedTemplateLine(pDocument, 0, GetLibraryText(false));
}
