// Completion's view of the compiler's tables. The tables are read without their lock: completion
// runs on the user-interface thread, which is also where compiles run, so none is in progress.
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "editor/completion.h"

namespace {

// The handles are symbol addresses passed as void pointers. The cast back checks nothing, so a
// handle must be non-null and come from this class.
const CSymbol* AsSymbol(CompletionSymbol p) {
    return static_cast<const CSymbol*>(p);
}

// A missing table is walked as an empty one. The link to the next symbol is read after the
// callback returns, so the callback must not delete the symbol or unlink it.
void WalkTable(const CSymbolTable* pTable, const std::function<void(const CSymbol*)>& fnVisit) {
    if (!pTable)
        return;
    for (const CSymbol* pSymbol = pTable->pFirstSymbol; pSymbol; pSymbol = pSymbol->pAlphaNext)
        fnVisit(pSymbol);
}

// File index 0 is the main file; a position that is none is refused before its index counts.
bool IsInMainFile(const CSourcePosition& position) {
    return !position.IsNone() && position.nFileIndex == 0;
}

} // namespace

void CCompilerCompletionSymbols::ForEachGlobalSymbol(
    const std::function<void(CompletionSymbol)>& fnVisit) const {
    WalkTable(TheCompilation().pGlobalSymbolTable, [&](const CSymbol* pSymbol) { fnVisit(pSymbol); });
}

void CCompilerCompletionSymbols::ForEachMacroName(
    const std::function<void(const std::string&)>& fnVisit) const {
    WalkTable(TheCompilation().pMacroSymbolTable,
              [&](const CSymbol* pSymbol) { fnVisit(pSymbol->GetName()); });
}

CompletionSymbol CCompilerCompletionSymbols::FindGlobalSymbol(const std::string& strName) const {
    // Without a table the answer is null, the same as for an unknown name.
    return TheCompilation().pGlobalSymbolTable
               ? FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName)
               : nullptr;
}

std::string CCompilerCompletionSymbols::GetName(CompletionSymbol pSymbol) const {
    return AsSymbol(pSymbol)->GetName();
}

bool CCompilerCompletionSymbols::IsParameter(CompletionSymbol pSymbol) const {
    return AsSymbol(pSymbol)->IsParameter();
}

bool CCompilerCompletionSymbols::IsDeclaredInMainFile(CompletionSymbol pSymbol) const {
    return IsInMainFile(AsSymbol(pSymbol)->posDeclared);
}

// Judged by where the procedure is defined, not by the parameter's own position. A symbol of
// another class, or a parameter not tied to a procedure, gives false.
bool CCompilerCompletionSymbols::IsParameterOfUserProcedure(CompletionSymbol pSymbol) const {
    auto* pParameter = dynamic_cast<const CIntrinsicParameterSymbol*>(AsSymbol(pSymbol));
    if (!pParameter || !pParameter->pProcedure)
        return false;
    const CProcedureSymbol* pProcedure = pParameter->pProcedure;
    return IsInMainFile(pProcedure->GetDefinitionPosition()) && pProcedure->nProcedureKind != procBuiltIn &&
           pProcedure->nProcedureKind != procIntrinsic;
}

bool CCompilerCompletionSymbols::IsEnumType(CompletionSymbol pSymbol) const {
    return AsSymbol(pSymbol)->IsEnumTypedef();
}

CompletionSymbol CCompilerCompletionSymbols::GetResolvedTypedef(CompletionSymbol pSymbol) const {
    // The call fills the local descriptor, and just its typedef pointer is handed out.
    // AcceptSymbol relies on equal types giving the same pointer.
    CTypeDescriptor type;
    AsSymbol(pSymbol)->GetResolvedType(type);
    return type.pTypedef;
}

bool CCompilerCompletionSymbols::IsArray(CompletionSymbol pSymbol) const {
    return AsSymbol(pSymbol)->IsArray();
}

// A symbol that is not a variable gives null. Index 0 is read without asking for the number of
// dimensions; ShowArgumentValues asks IsArray beforehand.
CompletionSymbol CCompilerCompletionSymbols::GetFirstIndexTypedef(CompletionSymbol pSymbol) const {
    auto* pVariable = dynamic_cast<const CVariableSymbol*>(AsSymbol(pSymbol));
    return pVariable ? pVariable->GetDimensions().dims[0].indexType.pTypedef : nullptr;
}

bool CCompilerCompletionSymbols::IsProcedure(CompletionSymbol pSymbol) const {
    return AsSymbol(pSymbol)->IsProcedure();
}

// Null for a symbol that is not a procedure; ShowArgumentValues then offers nothing.
CompletionSymbol CCompilerCompletionSymbols::GetFirstParameter(CompletionSymbol pProcedure) const {
    auto* pSymbol = dynamic_cast<const CProcedureSymbol*>(AsSymbol(pProcedure));
    return pSymbol ? pSymbol->GetFirstParameter() : nullptr;
}

std::vector<std::string> CCompilerCompletionSymbols::GetEnumMemberNames(CompletionSymbol pEnum) const {
    std::vector<std::string> names;
    auto* pType = dynamic_cast<const CEnumTypedefSymbol*>(AsSymbol(pEnum));
    // A handle that is not an enumerated type starts the loop at null, so the result is an empty
    // list rather than a failure.
    for (const CVariableSymbol* pMember = pType ? pType->GetFirstMember() : nullptr; pMember;
         pMember = pMember->pNextMember)
        names.push_back(pMember->GetName());
    return names;
}
