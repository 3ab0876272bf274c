// The initialiser of a declared variable as the symbols and the syntax nodes see it: the tree's
// base, whose methods the item and the list of initializers.h answer, and what the variable, the
// statement walks and the calls ask of a variable's initialiser (none: it reads nothing and passes
// its checks). It stands with the symbols, since a variable holds its initialiser, asks it whether
// it is constant and deletes it.
#pragma once
#include "core/syntax_object.h"

class CExpression;
class CSymbol;
class CVariableSymbol;

class CInitializer {
  public:
    CInitializer(); // at the current token's position
    virtual ~CInitializer() = default;
    CInitializer(const CInitializer&) = delete;
    CInitializer& operator=(const CInitializer&) = delete;

    // Releases the values (deleting them with bDelete); a list also deletes its children.
    virtual void ReleaseValues(bool bDelete) = 0;
    virtual bool IsList() const = 0;
    // 0 values, 1 lists, 2 a mixture, 3 an item, 4 an empty list.
    virtual int GetShape() const = 0;
    virtual int GetCount() const = 0;
    virtual bool MayReferenceSymbol(CSymbol* pSymbol) = 0;
    virtual bool IsConstant() = 0;
    virtual bool RewriteStep(int nContext) = 0;
    virtual CExpression* GetExpression() = 0;
    virtual bool CheckValues() = 0;
    virtual bool MayAliasExpression(CExpression* pExpr) = 0;
    virtual CInitializer* GetItem(int nIndex) = 0;
    // The shape checks answer the initialiser to keep: itself, a replacement, or null after the
    // initialiser was reported and deleted.
    virtual CInitializer* CheckScalarInitializer(CVariableSymbol* pSymbol) = 0;
    virtual CInitializer* CheckArrayInitializer(CVariableSymbol* pSymbol) = 0;
    virtual CInitializer* CheckStructInitializer(CVariableSymbol* pSymbol) = 0;

    CSourcePosition pos;
};

// Releases the values and children and deletes the initialiser (null: nothing).
inline void DeleteInitializerTree(CInitializer* pInitializer) {
    if (!pInitializer)
        return;
    pInitializer->ReleaseValues(true);
    delete pInitializer;
}

inline bool InitializerMayReferenceSymbol(CInitializer* pInitializer, CSymbol* pSymbol) {
    return pInitializer && pInitializer->MayReferenceSymbol(pSymbol);
}
// Without an initialiser nothing says the value is not aliased.
inline bool InitializerMayAliasExpression(CInitializer* pInitializer, CExpression* pExpr) {
    return !pInitializer || pInitializer->MayAliasExpression(pExpr);
}
inline bool CheckInitializerValues(CInitializer* pInitializer) {
    return !pInitializer || pInitializer->CheckValues();
}
// The expression of the first item (a parameter's default value), null without one.
inline CExpression* GetInitializerFirstExpression(CInitializer* pInitializer) {
    if (!pInitializer || pInitializer->GetCount() < 1)
        return nullptr;
    CInitializer* pFirst = pInitializer->GetItem(0);
    return pFirst ? pFirst->GetExpression() : nullptr;
}
