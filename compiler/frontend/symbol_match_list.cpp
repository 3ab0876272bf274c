/*
 * Gathers the symbols that share one name and finds the struct or enum typedef behind them.
 * CollectAll fills the list through Add, while FindGlobal sets the primary symbol on its own, so
 * emptying or refilling the list leaves the primary as it was. The two type getters only read this
 * state, so the matching lookup has to run first. Each lookup makes the table it searches the
 * current one.
 */
#include "compiler/frontend/symbol_match_list.h"

#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/macros.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/types.h"

bool IsMemberListingTypeSymbol(const CSymbol* pSymbol) {
    return pSymbol && pSymbol->IsTypedef() && !pSymbol->IsTypedefAlias() &&
           (pSymbol->IsStruct() || pSymbol->IsEnumTypedef());
}

bool IsPreprocessorMacro(const CSymbol* pSymbol) {
    const auto* pMacro = dynamic_cast<const CPreprocessorSymbol*>(pSymbol);
    return pMacro && pMacro->IsMacro() && !pMacro->HasOwner();
}

void CSymbolMatchList::Add(CSymbol* pSymbol) {
    if (!pSymbol || m_nCount >= kMaxSymbols)
        return;
    const CSourcePosition position = pSymbol->GetDefinitionPosition();
    for (int i = 0; i < m_nCount; ++i)
        if (m_apSymbols[i] == pSymbol || m_apSymbols[i]->GetDefinitionPosition() == position)
            return;
    m_apSymbols[m_nCount++] = pSymbol;
}

CSymbol* CSymbolMatchList::FindGlobal(const std::string& strName) {
    CCurrentTableSwitch current(TheCompilation().pGlobalSymbolTable);
    m_pPrimary = TheCompilation().pGlobalSymbolTable
                     ? FindSymbolByName(TheCompilation().pGlobalSymbolTable, strName)
                     : nullptr;
    return m_pPrimary;
}

void CSymbolMatchList::CollectAll(const std::string& strName) {
    Clear();
    for (CSymbolTable* pTable : {static_cast<CSymbolTable*>(TheCompilation().pGlobalSymbolTable),
                                 static_cast<CSymbolTable*>(TheCompilation().pMacroSymbolTable)}) {
        if (!pTable)
            continue;
        CCurrentTableSwitch current(pTable);
        // Passing the last match back in resumes the search behind it, which walks through all
        // symbols of the name; Add drops duplicates and whatever exceeds the limit.
        for (CSymbol* p = FindSymbolByName(pTable, strName); p; p = FindSymbolByName(pTable, strName, p))
            Add(p);
    }
}

namespace {

CSymbol* ResolvedTypeSymbol(const CSymbol* pSymbol) {
    CTypeDescriptor type;
    pSymbol->GetResolvedType(type);
    // The typedef pointer may be null for a plain type; the test accepts null and answers false.
    return IsMemberListingTypeSymbol(type.pTypedef) ? type.pTypedef : nullptr;
}

} // namespace

CSymbol* CSymbolMatchList::GetPrimaryTypeSymbol() const {
    // A primary that is itself a typedef gives null here, whereas GetSingleTypeSymbol returns such
    // a symbol directly.
    if (!m_pPrimary || m_pPrimary->IsTypedef())
        return nullptr;
    return ResolvedTypeSymbol(m_pPrimary);
}

CSymbol* CSymbolMatchList::GetSingleTypeSymbol() const {
    if (m_nCount != 1)
        return nullptr;
    CSymbol* pSymbol = m_apSymbols[0];
    if (IsMemberListingTypeSymbol(pSymbol))
        return pSymbol;
    return ResolvedTypeSymbol(pSymbol);
}
