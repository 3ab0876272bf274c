// The operand name map: by operand source type and value, the declared variable that stands for
// that operand, which the operand naming of code generation reads.
#include "compiler/frontend/symbols.h"

void ClearOperandNameMap() {
    for (CSymbol** pEntry : TheCompilation().filledOperandNames)
        *pEntry = nullptr;
    TheCompilation().filledOperandNames.clear();
}

void RegisterOperandName(CVariableSymbol* pVariable) {
    if (!pVariable || !pVariable->IsDeclaredVariable() || !pVariable->GetConstructorFlag())
        return;
    const int nSourceType = pVariable->opValue.GetSourceType();
    const int32_t nValue = pVariable->opValue.GetValue();
    const bool bDirect = nSourceType != 2 && nSourceType != 4 && nSourceType != 6 && nSourceType != 7 &&
                         nSourceType != 43 && nSourceType != 45 && nSourceType != 52 && nSourceType != 63;
    if (!bDirect || nSourceType < 0 || nSourceType >= kOperandNameSourceTypes || nValue < 0 ||
        nValue >= kOperandNameValues)
        return;
    CSymbol*& pEntry = TheCompilation().apOperandNames[nSourceType][nValue];
    if (!pEntry)
        TheCompilation().filledOperandNames.push_back(&pEntry);
    pEntry = pVariable;
}

void ForgetOperandName(const CSymbol* pSymbol) {
    if (!pSymbol)
        return;
    for (CSymbol** pEntry : TheCompilation().filledOperandNames)
        if (*pEntry == pSymbol)
            *pEntry = nullptr; // stays listed: the next clear finds it empty
}

CSymbol* GetOperandName(int nSourceType, int nValue) {
    if (nSourceType < 0 || nSourceType >= kOperandNameSourceTypes || nValue < 0 ||
        nValue >= kOperandNameValues)
        return nullptr;
    return TheCompilation().apOperandNames[nSourceType][nValue];
}
