// Reference expressions: a variable named with its indices (or at a constant element) and a
// procedure named as a value: their constant tests, order ranks, sizes, identity and text, and
// whether one may touch a variable or a storage place.
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/operator_table.h"

#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "core/format.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// The size of one element of the symbol's storage.
int32_t ElementSizeOf(CVariableSymbol* pSymbol) {
    if (auto* pStruct = dynamic_cast<CStructTypedefSymbol*>(pSymbol->GetStructType()))
        return pStruct->GetStructSize();
    return OperandDataSize(pSymbol->GetStorageDataType());
}

} // namespace

CVariableRefExpr::CVariableRefExpr(CVariableSymbol* pSymbolIn, CExpression* pFirstIndex,
                                   CExpression* pSecondIndex)
    : pSymbol(pSymbolIn) {
    SetIndices(pFirstIndex, pSecondIndex);
}

CVariableRefExpr::CVariableRefExpr(CVariableSymbol* pSymbolIn, int32_t nElement) : pSymbol(pSymbolIn) {
    if (!pSymbol || !pSymbol->IsArray())
        return;
    const int32_t nSecond = pSymbol->GetDimensions().dims[1].nElementCount;
    if (nSecond == 0) {
        pIndices[0] = new CNumericConstExpr(nElement, g_typeInt);
        return;
    }
    pIndices[0] = new CNumericConstExpr(nElement / nSecond, g_typeInt);
    pIndices[1] = new CNumericConstExpr(nElement % nSecond, g_typeInt);
}

CVariableRefExpr::~CVariableRefExpr() {
    delete pIndices[0];
    delete pIndices[1];
}

void CVariableRefExpr::SetIndices(CExpression* pFirstIndex, CExpression* pSecondIndex) {
    if (pIndices[0] != pFirstIndex)
        delete pIndices[0];
    if (pIndices[1] != pSecondIndex)
        delete pIndices[1];
    pIndices[0] = pFirstIndex;
    pIndices[1] = pSecondIndex;
}

bool CVariableRefExpr::HasConstantIndices() {
    for (CExpression* pIndex : pIndices)
        if (pIndex && !pIndex->IsConstant())
            return false;
    return true;
}

bool CVariableRefExpr::IsConstant() {
    // The symbol is asked first: most are variables, and the answer is then known without the
    // indices (none, or a second without a first, which the parser never makes). A const array
    // named without an index reads its first element from memory: it has no compile-time value.
    return pSymbol && !pIndices[0] && pSymbol->IsConstant() && !pSymbol->IsArray() && HasConstantIndices();
}

bool CVariableRefExpr::IsBooleanValue() {
    return pSymbol && pSymbol->GetBaseType() == btBool;
}

int CVariableRefExpr::GetOrderRank(CExpression* pTarget) {
    if (!pTarget)
        return 2;
    if (IsSameAs(pTarget))
        return 0;
    return (pSymbol && pSymbol->IsConstant()) ? 1 : 2;
}

bool CVariableRefExpr::IsReadOnly() {
    return (pSymbol && pSymbol->bConst) || IsConstant();
}

std::string CVariableRefExpr::GetStringValue() {
    return pSymbol ? pSymbol->opValue.GetStringValue() : "Bad String";
}

// Variables have no compile-time address before memory is allocated.
bool CVariableRefExpr::HasConstantAddress() {
    return false;
}

// A type name or a non-storage reference is the size of the symbol's type; a storage reference
// the size of the element it names, or of the whole array (row) when it names no element.
int32_t CVariableRefExpr::GetSizeof() {
    if (!pSymbol)
        return 0;
    const int64_t nElement = ElementSizeOf(pSymbol);
    const int64_t nCount = pSymbol->IsArray() ? std::max<int64_t>(1, pSymbol->GetElementCount()) : 1;
    int64_t nSize = nElement;
    if (IsTypeName() || !IsStorageReference() || !pIndices[0])
        nSize = nElement * nCount;
    else if (pSymbol->IsArray() && pSymbol->GetDimensions().dims[1].nElementCount > 0 && !pIndices[1])
        nSize = nElement * pSymbol->GetDimensions().dims[1].nElementCount;
    return static_cast<int32_t>(std::clamp<int64_t>(nSize, 0, INT32_MAX));
}

bool CVariableRefExpr::IsSameAs(CExpression* pOther) {
    if (!pOther || !pSymbol)
        return false;
    if (pOther->GetSymbol() != pSymbol)
        return false;
    for (int i = 0; i < 2; ++i) {
        if (!pIndices[i])
            continue;
        CExpression* pOtherIndex = pOther->GetIndex(i);
        if (!pOtherIndex || !pIndices[i]->IsSameAs(pOtherIndex))
            return false;
    }
    return true;
}

bool CVariableRefExpr::IsTypeName() {
    return pSymbol && pSymbol->IsTypedef();
}

// A parameter is always storage; a constant, an immediate or a pool entry is not. A variable whose
// place is not allocated yet (its operand still undefined) is storage all the same.
bool CVariableRefExpr::IsStorageReference() {
    if (!pSymbol)
        return false;
    if (pSymbol->IsParameter())
        return true;
    const int nSourceType = pSymbol->opValue.GetSourceType();
    if (nSourceType == srcImmediate) {
        // A variable declared with a typedef alias carries the alias's immediate source type until
        // memory is allocated; it is still a variable (`typedef int T; T v; v = 1;`).
        auto* pVariable = dynamic_cast<CVariableSymbol*>(pSymbol);
        return pVariable && !dynamic_cast<CTypedefAliasSymbol*>(pVariable) &&
               dynamic_cast<CTypedefAliasSymbol*>(pVariable->pTypedef) && !pVariable->IsConstant();
    }
    if (nSourceType == srcConstantPool)
        return false;
    if (nSourceType == srcUndefined)
        return !pSymbol->IsConstant();
    return !pSymbol->opValue.IsConstant();
}

int32_t CVariableRefExpr::GetConstantAddress() {
    if (!pSymbol)
        return 0;
    const CArrayBounds& bounds = pSymbol->GetDimensions();
    const int64_t n1 = pIndices[0] ? pIndices[0]->GetIntegerValue() : 0;
    const int64_t n2 = pIndices[1] ? pIndices[1]->GetIntegerValue() : 0;
    const int64_t nElement = bounds.dims[1].nElementCount == 0 ? n1 : n1 * bounds.dims[1].nElementCount + n2;
    const int64_t nAddress = int64_t(pSymbol->nAddress) + nElement * ElementSizeOf(pSymbol);
    return static_cast<int32_t>(static_cast<uint32_t>(nAddress));
}

// Reading an element reads its indices too.
bool CVariableRefExpr::MayReferenceSymbol(CSymbol* pSymbolIn) {
    if (pSymbol && static_cast<CSymbol*>(pSymbol) == pSymbolIn)
        return true;
    return (pIndices[0] && pIndices[0]->MayReferenceSymbol(pSymbolIn)) ||
           (pIndices[1] && pIndices[1]->MayReferenceSymbol(pSymbolIn));
}

bool CVariableRefExpr::MayAliasExpression(CExpression* pExpr) {
    if (IsSameAs(pExpr))
        return true;
    // A reference or pointer parameter may be bound to any storage of the caller.
    auto* pOther = pExpr ? pExpr->GetSymbol() : nullptr;
    if (pSymbol && pExpr && pExpr->IsStorageReference() &&
        (pSymbol->nIndirection != indNone || (pOther && pOther->nIndirection != indNone)))
        return true;
    // Two elements of one array are the same storage unless both indexes are constants that
    // differ: an index known only at run time may name any element.
    auto* pOtherRef = ExpressionAs<CVariableRefExpr>(pExpr);
    if (pOtherRef && pSymbol && pOtherRef->pSymbol == pSymbol) {
        bool bDiffer = false;
        for (int i = 0; i < 2; ++i) {
            CExpression* a = pIndices[i];
            CExpression* b = pOtherRef->pIndices[i];
            if (a && b && a->IsConstant() && b->IsConstant() && a->GetIntegerValue() != b->GetIntegerValue())
                bDiffer = true;
        }
        if (!bDiffer)
            return true;
    }
    return (pIndices[0] && pIndices[0]->MayAliasExpression(pExpr)) ||
           (pIndices[1] && pIndices[1]->MayAliasExpression(pExpr));
}

std::string CVariableRefExpr::GetText() {
    std::string strText = pSymbol ? pSymbol->GetName() : std::string();
    for (CExpression* pIndex : pIndices)
        if (pIndex)
            strText = strText + "[" + pIndex->GetText() + "]";
    return strText;
}

bool CProcedureRefExpr::HasConstantAddress() {
    auto* pProcedure = dynamic_cast<CProcedureSymbol*>(pSymbol);
    return pProcedure && pProcedure->nProcedureKind >= procSubroutine &&
           pProcedure->nProcedureKind <= procMainBody;
}

// Naming a procedure may touch any variable of the two outer levels.
bool CProcedureRefExpr::MayReferenceSymbol(CSymbol* pSymbolIn) {
    return pSymbolIn && pSymbolIn->nScopeLevel < 2;
}

CVariableRefExpr* MakeSymbolReference(CVariableSymbol* pSymbol, CExpression* pFirstIndex,
                                      CExpression* pSecondIndex) {
    if (pSymbol && pSymbol->IsProcedure())
        return new CProcedureRefExpr(pSymbol, pFirstIndex, pSecondIndex);
    return new CVariableRefExpr(pSymbol, pFirstIndex, pSecondIndex);
}
